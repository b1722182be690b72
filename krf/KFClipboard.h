// The framework clipboard as the application sees it: emptied when the application
// closes and told when the application is activated or deactivated. The clippings,
// their flavours and the exchange with the system's clipboard join it later; until
// then both operations do nothing.
#pragma once

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class IKFClipboard : public IKRUnknown {
public:
    virtual void Clear() = 0;

protected:
    ~IKFClipboard() = default;
};

class TKFClipboard : public TKRCountedObject, public IKFClipboard {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }

    void Clear() override {}
    // With checkClipboard clear nothing is exchanged with the system's clipboard.
    virtual void SetApplicationActive(bool active, bool checkClipboard);

    IKFClipboard* AsInterface() { return this; }
};

// A new empty clipboard into out (what out held is released).
void KFNewClipboard(TKRCountedPtr<TKFClipboard>& out);
