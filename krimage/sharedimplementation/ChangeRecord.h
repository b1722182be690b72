// The data of the pixel and visibility changes of images and channels: the rectangle that
// changed, the image or channel, and a mask of the channels concerned.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "sharedimplementation/ImageInterfaces.h"

class TKRChangeRecord : public TKRSMPCountedObject, public IKRChangeRecord {
public:
    static void Create(TKRCountedPtr<TKRChangeRecord>& out, const TKRRect& rect,
                       IKRUnknown* subject, uint32_t mask);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    void GetRect(TKRRect& out) override { out = fRect; }
    uint32_t GetChannelMask() override { return fMask; }
    IKRUnknown* GetSubject() override { return fSubject.Get(); }
    bool Accepts(uint32_t kind, uint32_t mask) override;

    IKRChangeRecord* AsRecord() { return this; }

private:
    TKRChangeRecord(const TKRRect& rect, IKRUnknown* subject, uint32_t mask);

    TKRRect fRect;
    TKRCountedPtr<IKRUnknown> fSubject;
    uint32_t fMask;
};

// The rectangle a change's data holds, when it is a change record.
bool KRChangeRect(IKRUnknown* data, TKRRect& out);
