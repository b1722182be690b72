#include "KRCountedObject.h"

#include "KRPlatform.h"

KRErr TKRCountedObject::QueryInterface(const KRInterfaceId&, void*) { return KRErrNoInterface; }

uint32_t TKRCountedObject::AddRef() { return ++fRefCount; }

uint32_t TKRCountedObject::Release()
{
    // Read the count before the object may be gone; touch nothing after delete.
    const uint32_t count = --fRefCount;
    if (count == 0)
        delete this;
    return count;
}

TKRCountedObject::~TKRCountedObject() {}

KRErr TKRSMPCountedObject::QueryInterface(const KRInterfaceId&, void*) { return KRErrNoInterface; }

uint32_t TKRSMPCountedObject::AddRef()
{
    return static_cast<uint32_t>(KRInterlockedIncrement(&fRefCount));
}

uint32_t TKRSMPCountedObject::Release()
{
    // Only the thread whose decrement reached 0 deletes.
    const int32_t count = KRInterlockedDecrement(&fRefCount);
    if (count == 0)
        delete this;
    return static_cast<uint32_t>(count);
}

TKRSMPCountedObject::~TKRSMPCountedObject() {}

int32_t TKRSMPCountedObject::DropReference() { return KRInterlockedDecrement(&fRefCount); }
