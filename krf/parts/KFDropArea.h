// Drop areas: how a part accepts dragged data. A drop area serves one owner part, which
// lists it; the drag-and-drop action asks the areas under the mouse whether they take
// the candidate, highlights the current one and hands it the drop. The base area takes
// nothing; the parts that take drops make their own.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRRect.h"

class IKFPart;
class TKFDropCandidate;
class TKFLeafPart;

class IKFDropArea : public IKRUnknown {
public:
    // The area leaves its old owner's list and joins the new one's (null: no owner).
    virtual void SetOwnerPart(IKFPart* part) = 0;
    virtual bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) = 0;

protected:
    ~IKFDropArea() = default;
};

class TKFDropArea : public TKRCountedObject, public IKFDropArea {
public:
    // Joins the owner's list when there is an owner.
    explicit TKFDropArea(TKFLeafPart* owner);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Leaves the owner's list.
    ~TKFDropArea() override;
    // The area becomes (true) or stops being (false) the drag's current target.
    virtual void DropAreaHighlight(bool on);
    virtual bool HasSameOwner(TKFDropArea* other);
    // The drop; the point is in the owner's local coordinates.
    virtual void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                                const TKRPoint& point);
    virtual TKFLeafPart* GetOwnerPart();

    void SetOwnerPart(IKFPart* part) override;
    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;

    // Forgets the owner without touching any list (the owner is going away).
    void ClearOwnerPart() { fOwnerPart = nullptr; }

private:
    TKFLeafPart* fOwnerPart; // not counted: the part outlives its areas or clears them
};
