// A node part that shows one of a list of parts at a time, or none. Each switched part
// is also a child of the switcher; all but the shown one are hidden and disabled. The
// part to show is chosen by index, through IKFPartSwitcher or through the part's 'in32'
// value. The list is the program's: only the children are stored in part records, so
// the switcher has no tokens of its own.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "parts/KFNodePart.h"

class IKFPartSwitcher : public IKRUnknown {
public:
    virtual IKFPart* GetPart() = 0;
    virtual int32_t GetPartCount() = 0;
    // Every switched part is detached and closed, then the given ones come in hidden
    // and disabled; none is shown.
    virtual void SetSwitchedParts(const TKRArray<IKFPart*>& parts) = 0;
    // An index past the end appends the part.
    virtual void InsertSwitchedPart(int32_t index, IKFPart* part) = 0;
    virtual void RemoveSwitchedParts(int32_t first, int32_t count) = 0;
    // Indices outside the list and the shown index change nothing.
    virtual void SwitchTo(int32_t index) = 0;
    // Null while none is shown.
    virtual IKFPart* GetCurrentPart() = 0;

protected:
    ~IKFPartSwitcher() = default;
};

class TKFPartSwitcher : public TKFNodePart, public IKFPartSwitcher {
public:
    static const char kClassName[];

    TKFPartSwitcher();
    static void Create(TKRCountedPtr<TKFPartSwitcher>& out);
    ~TKFPartSwitcher() override;

    // ---- the main table
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // ---- IKFPart: 'in32' is the shown index
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- the responder side
    // The list empties; the parts stay children until the node lets them go.
    void Disconnect() override;

    // ---- IKFPartSwitcher
    IKFPart* GetPart() override { return AsPart(); }
    int32_t GetPartCount() override { return static_cast<int32_t>(fParts.GetCount()); }
    void SetSwitchedParts(const TKRArray<IKFPart*>& parts) override;
    void InsertSwitchedPart(int32_t index, IKFPart* part) override;
    void RemoveSwitchedParts(int32_t first, int32_t count) override;
    void SwitchTo(int32_t index) override;
    IKFPart* GetCurrentPart() override;

    // ---- plain members
    int32_t GetCurrentIndex() const { return fCurrentIndex; }
    IKFPart* GetSwitchedPart(uint32_t index) const
    {
        return index < fParts.GetCount() ? fParts[index] : nullptr;
    }

private:
    // A child of the switcher, hidden and disabled.
    void Adopt(IKFPart* part);
    static void Hide(IKFPart* part);

    TKRCountedPtrArray<IKFPart> fParts;
    int32_t fCurrentIndex;
};
