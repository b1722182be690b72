// Objects built from resources and shared by everyone who asks for the same resource:
// the object records its key (type, id, recorded resource file) and the memory it
// holds, and a process-wide cache keeps one reference to each registered object so
// that the next user gets the same one. Purging drops the objects only the cache
// still holds. The cache belongs to the user-interface thread and takes no lock.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class TKRResourceFile;

// Every type at once, for KRPurgeSharedResources.
constexpr uint32_t KRPurgeAllTypes = 0x70726741; // 'prgA'

class TKRSharedResource : public TKRCountedObject {
public:
    // Loaded, with no key.
    TKRSharedResource();
    // Not loaded until the subclass has read its resource.
    TKRSharedResource(int16_t id, uint32_t type, bool purgeable);
    ~TKRSharedResource() override;

    // Frees what can go while the object is in use; the bytes freed. Nothing here.
    virtual uint32_t Purge();

    // Stores the size and enters the object in the cache list of its type. When the
    // cache cannot take it the object is left out and marked not loaded.
    void Register(uint32_t size);

    bool IsLoaded() const { return fLoaded; }
    void SetLoaded(bool loaded) { fLoaded = loaded; }
    uint32_t GetFileIndex() const { return fFileIndex; }
    void SetFileIndex(uint32_t index) { fFileIndex = index; }
    int16_t GetResourceID() const { return fID; }
    uint32_t GetResourceType() const { return fType; }
    uint32_t GetSize() const { return fSize; }
    bool IsPurgeable() const { return fPurgeable; }
    void SetPurgeable(bool purgeable) { fPurgeable = purgeable; }

private:
    bool fLoaded;
    uint32_t fFileIndex; // the recorded index of the file, KRNoRecordIndex when unknown
    int16_t fID;
    uint32_t fType;
    uint32_t fSize;
    bool fPurgeable;
    bool fSpare; // kept clear
};

// The registered objects of one type, first registered first.
class TKRSharedResourceList : public TKRObject {
public:
    explicit TKRSharedResourceList(uint32_t type) : fType(type) {}

    uint32_t GetType() const { return fType; }
    uint32_t GetCount() const { return fObjects.GetCount(); }
    TKRSharedResource* GetAt(uint32_t index) const { return fObjects[index]; }
    TKRCountedPtrArray<TKRSharedResource>& Objects() { return fObjects; }

private:
    uint32_t fType;
    TKRCountedPtrArray<TKRSharedResource> fObjects;
};

// out is emptied, then receives the first registered object of the type and id, of
// the file's recorded index when a file is given.
void KRFindSharedResource(int16_t id, uint32_t type, TKRCountedPtr<TKRSharedResource>* out,
                          TKRResourceFile* file);
// The same for each file of the calling thread's chain, from its current file on,
// until one is found.
void KRFindSharedResourceInChain(int16_t id, uint32_t type, TKRCountedPtr<TKRSharedResource>* out);
// The cache's list of the type, or null.
TKRSharedResourceList* KRFindSharedResourceList(uint32_t type);
// Drops the objects of the type (KRPurgeAllTypes: every type) that only the cache
// holds and answers the bytes freed; bytesWanted 0 sets no limit. Unless
// keepPurgeable, purgeable objects in use are asked to purge what they can.
uint32_t KRPurgeSharedResources(uint32_t bytesWanted, uint32_t type, bool keepPurgeable);
// Destroys the whole cache; objects held elsewhere live on.
void KRReleaseAllSharedResources();
