// The collapsible list: a stacking part that keeps an ordered list of collapsible parts
// among its children, so that the sections stand one under the other and the column
// is stacked again whenever one opens, closes, comes or goes. The list holds no
// references: the parts live as its children. It reads and writes no tokens of its own.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFStackingPart.h"

class IKFCollapsibleListPart : public IKRUnknown {
public:
    // Index 0 (or an empty list) puts the part first among all children; 1 to the count
    // after the section before it; a larger index appends it after the last section.
    virtual void InsertCollapsiblePart(IKFCollapsiblePart* part, int32_t index) = 0;
    // Also a part that is not in the list leaves the children.
    virtual void RemoveCollapsiblePart(IKFCollapsiblePart* part) = 0;
    virtual void RemoveCollapsiblePartAt(int32_t index) = 0;
    // -1 when absent.
    virtual int32_t IndexOfCollapsiblePart(IKFCollapsiblePart* part) = 0;
    // Null outside 0 .. count - 1.
    virtual IKFCollapsiblePart* GetCollapsiblePart(int32_t index) = 0;
    virtual int32_t CountCollapsibleParts() = 0;

protected:
    ~IKFCollapsibleListPart() = default;
};

class TKFCollapsibleListPart : public IKFCollapsibleListPart, public TKFStackingPart {
public:
    static const char kClassName[];

    TKFCollapsibleListPart();
    static void Create(TKRCountedPtr<TKFCollapsibleListPart>& out);
    // The sections still listed no longer name this list as theirs.
    ~TKFCollapsibleListPart() override;

    // The list behind an interface pointer (every list interface is this class's).
    static TKFCollapsibleListPart* FromInterface(IKFCollapsibleListPart* list)
    {
        return static_cast<TKFCollapsibleListPart*>(list);
    }
    IKFCollapsibleListPart* AsList() { return this; }

    // ---- counting: the stacking part's
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IKFCollapsibleListPart
    void InsertCollapsiblePart(IKFCollapsiblePart* part, int32_t index) override;
    void RemoveCollapsiblePart(IKFCollapsiblePart* part) override;
    void RemoveCollapsiblePartAt(int32_t index) override;
    int32_t IndexOfCollapsiblePart(IKFCollapsiblePart* part) override;
    IKFCollapsiblePart* GetCollapsiblePart(int32_t index) override;
    int32_t CountCollapsibleParts() override;

    // ---- the list's own table
    // The first section whose content part it is, or null.
    virtual IKFCollapsiblePart* FindByContentPart(IKFPart* part);
    // Both redraw; an index outside the list does nothing.
    virtual void SetPartCollapseState(int32_t index, int32_t state);
    virtual void TogglePart(int32_t index);

    // ---- overrides
    const char* GetClassName() override;
    // A click no section took is the list's.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // A section that leaves the children leaves the list too.
    void RemoveChild(TKFLeafPart* part) override;
    void Disconnect() override;

    // ---- plain members
    void SetAllCollapseStates(int32_t state);
    // For a part that is a child already: it joins the list at its end; nothing moves.
    void RegisterCollapsiblePart(IKFCollapsiblePart* part);

private:
    // The listed sections forget this list.
    void ReleaseSections();
    int32_t IndexOf(TKFCollapsiblePart* part) const;

    TKRArray<TKFCollapsiblePart*> fParts;
};
