/*
 * Keeps shared objects in a global cache with one list for each type, so that they can be found
 * again by id and file. An object enters through Register, and lookups hand it out through counted
 * pointers. An object with a reference count of one is taken to be held by the cache alone, and a
 * purge drops it. Lookups search only what is registered and load nothing.
 */
#include "KRSharedResource.h"

#include "KRException.h"
#include "KRGlobals.h"
#include "KRResourceFile.h"

TKRSharedResource::TKRSharedResource()
    : fLoaded(true), fFileIndex(KRNoRecordIndex), fID(0), fType(0), fSize(0), fPurgeable(false),
      fSpare(false)
{
}

TKRSharedResource::TKRSharedResource(int16_t id, uint32_t type, bool purgeable)
    : fLoaded(false), fFileIndex(KRNoRecordIndex), fID(id), fType(type), fSize(0),
      fPurgeable(purgeable), fSpare(false)
{
}

TKRSharedResource::~TKRSharedResource() {}

// The base object has no memory to give back, so a purge pass adds nothing for it.
uint32_t TKRSharedResource::Purge() { return 0; }

// Returns no result: a failure shows only as fLoaded being false, which the caller has to check.
// The list for a type is made when its first object arrives.
void TKRSharedResource::Register(uint32_t size)
{
    fSize = size;
    TKRArray<TKRSharedResourceList*>& cache = g_KRSharedResources;
    // Growth answers false or raises KRErrOutOfMemory; either way the object stays out.
    try {
        TKRSharedResourceList* list = KRFindSharedResourceList(fType);
        if (!list) {
            list = new TKRSharedResourceList(fType);
            if (!cache.Append(list)) {
                delete list;
                fLoaded = false;
                return;
            }
        }
        if (!list->Objects().Append(this))
            fLoaded = false;
    } catch (const TKRException&) {
        fLoaded = false;
    }
}

TKRSharedResourceList* KRFindSharedResourceList(uint32_t type)
{
    const TKRArray<TKRSharedResourceList*>& cache = g_KRSharedResources;
    for (uint32_t i = 0; i < cache.GetCount(); ++i)
        if (cache[i]->GetType() == type)
            return cache[i];
    return nullptr;
}

// Without a file the first object registered with this id is taken, whichever file it came from.
void KRFindSharedResource(int16_t id, uint32_t type, TKRCountedPtr<TKRSharedResource>* out,
                          TKRResourceFile* file)
{
    TKRCountedPtrOut<TKRSharedResource> cell(out);
    const TKRSharedResourceList* list = KRFindSharedResourceList(type);
    if (!list)
        return;
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        TKRSharedResource* object = list->GetAt(i);
        if (object->GetResourceID() != id)
            continue;
        if (file && object->GetFileIndex() != file->GetRecordIndex())
            continue;
        cell.Assign(object);
        return;
    }
}

void KRFindSharedResourceInChain(int16_t id, uint32_t type, TKRCountedPtr<TKRSharedResource>* out)
{
    *out = nullptr;
    // Starts at the current file and stops at the first match, so an object there hides one with
    // the same id further along the chain.
    for (TKRResourceFile* file = KRGetCurrentResourceFile(); file && !out->Get();
         file = file->GetNext())
        KRFindSharedResource(id, type, out, file);
}

// A bytesWanted of zero sets no limit. With keepPurgeable, objects still in use elsewhere are not
// asked to free memory.
uint32_t KRPurgeSharedResources(uint32_t bytesWanted, uint32_t type, bool keepPurgeable)
{
    TKRArray<TKRSharedResourceList*>& cache = g_KRSharedResources;
    uint32_t total = 0;
    bool finished = false;
    for (uint32_t i = 0; i < cache.GetCount() && !finished; ++i) {
        TKRSharedResourceList* list = cache[i];
        if (type != KRPurgeAllTypes && list->GetType() != type)
            continue;
        // From the last registered: a removal moves nothing still to be visited.
        for (uint32_t j = list->GetCount(); j > 0 && !finished; --j) {
            TKRSharedResource* object = list->GetAt(j - 1);
            if (object->GetRefCount() == 1) {
                // The size is added before the removal, since that may destroy the object.
                total += object->GetSize();
                list->Objects().RemoveElements(j - 1, 1);
                continue;
            }
            if (!keepPurgeable && object->IsPurgeable())
                total += object->Purge();
            if (bytesWanted != 0 && total >= bytesWanted)
                finished = true;
        }
        // A type has just one list, so the remaining ones need no look.
        if (type != KRPurgeAllTypes)
            finished = true;
    }
    return total;
}

void KRReleaseAllSharedResources()
{
    TKRArray<TKRSharedResourceList*>& cache = g_KRSharedResources;
    // Emptied before the lists go, so a destructor that looks at the cache finds none.
    TKRArray<TKRSharedResourceList*> lists;
    lists.Swap(cache);
    for (uint32_t i = 0; i < lists.GetCount(); ++i)
        delete lists[i];
}
