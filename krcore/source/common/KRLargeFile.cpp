// The common part of the large file: the counted object's three operations.
#include "KRLargeFile.h"

#include "KRCoreInterfaceIDs.h"
#include "KRErrors.h"

KRErr TKRLargeFile::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Every other id is left to the base, together with its slot.
    if (id != g_KRLargeFileInterfaceID)
        return TKRCountedObject::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is cast unchecked, so for this id the caller must pass a TKRCountedPtr to
    // IKRLargeFile.
    KRAssignCountedRef<IKRLargeFile>(static_cast<TKRCountedPtr<IKRLargeFile>*>(slot)->GetCell(),
                                     this);
    return KRNoErr;
}

// No separate count is kept here: both calls forward to the base's.
uint32_t TKRLargeFile::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKRLargeFile::Release() { return TKRCountedObject::Release(); }
