// The common part of the large file: the counted object's three operations.
#include "KRLargeFile.h"

KRErr TKRLargeFile::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKRCountedObject::QueryInterface(id, slot);
}

uint32_t TKRLargeFile::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKRLargeFile::Release() { return TKRCountedObject::Release(); }
