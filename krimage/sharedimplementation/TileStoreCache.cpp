// The lock caches of threads other than the main one. A cache keeps the tiles its thread
// locked locked in the store after the thread hands them back, so that locking them again
// needs no trip through the store's lock; once the bytes it holds exceed the store's
// limit, it lets go of the least recently used tiles its thread no longer holds.
#include <vector>

#include "KRCriticalSectionLock.h"
#include "KRThreadLocal.h"
#include "sharedimplementation/TileStore.h"

namespace {

constexpr uint32_t kBytesPerBucket = 16384;

} // namespace

class TKRTileLockCache {
public:
    KR_CLASS_ALLOCATION

    TKRTileLockCache(TKRTileStore* store, uint32_t limit)
        : fStore(store), fLimit(limit), fBytes(0), fOldest(nullptr), fNewest(nullptr),
          fBuckets(limit / kBytesPerBucket ? limit / kBytesPerBucket : 1, nullptr)
    {
    }
    ~TKRTileLockCache()
    {
        // The thread is done: every tile goes back, held or not.
        while (fOldest)
            Drop(fOldest);
    }
    TKRTileLockCache(const TKRTileLockCache&) = delete;
    TKRTileLockCache& operator=(const TKRTileLockCache&) = delete;

    KRErr Lock(TKRTile* tile, uint32_t flags, uint32_t version, TKRTileHandle*& out)
    {
        const uint32_t bucket = Bucket(tile);
        for (Entry* e = fBuckets[bucket]; e; e = e->next) {
            if (e->tile == tile && e->version == version && (e->flags & flags) == flags) {
                ++e->uses;
                MakeNewest(e);
                out = &e->record->handle;
                return KRNoErr;
            }
        }
        const KRErr status = fStore->LockHere(tile, flags, version, out);
        // A tile to rebuild goes back to the store directly once it is written.
        if (status != KRNoErr)
            return status;
        auto* e =
            new Entry{tile, out->record, flags, version, 1, fBuckets[bucket], nullptr, nullptr};
        fBuckets[bucket] = e;
        Append(e);
        fBytes += tile->size;
        Trim();
        return KRNoErr;
    }

    bool Unlock(TKRTileHandle* handle)
    {
        TKRTileRecord* record = handle->record;
        for (Entry* e = fBuckets[Bucket(record->tile)]; e; e = e->next) {
            if (e->record == record && e->uses > 0) {
                --e->uses;
                Trim();
                return true;
            }
        }
        return false;
    }

    uint32_t GetBytes() const { return fBytes; }

private:
    struct Entry {
        TKRTile* tile;
        TKRTileRecord* record;
        uint32_t flags;
        uint32_t version;
        int32_t uses; // the thread's locks not handed back
        Entry* next;  // in the bucket
        Entry* older;
        Entry* newer;
    };

    // The sum of the key's four bytes, modulo the table size.
    uint32_t Bucket(const TKRTile* tile) const
    {
        const auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tile));
        const uint32_t sum =
            (key & 0xFF) + ((key >> 8) & 0xFF) + ((key >> 16) & 0xFF) + (key >> 24);
        return sum % static_cast<uint32_t>(fBuckets.size());
    }

    void Append(Entry* e)
    {
        e->older = fNewest;
        e->newer = nullptr;
        if (fNewest)
            fNewest->newer = e;
        else
            fOldest = e;
        fNewest = e;
    }

    void Unlink(Entry* e)
    {
        if (e->older)
            e->older->newer = e->newer;
        else
            fOldest = e->newer;
        if (e->newer)
            e->newer->older = e->older;
        else
            fNewest = e->older;
    }

    void MakeNewest(Entry* e)
    {
        Unlink(e);
        Append(e);
    }

    void Drop(Entry* e)
    {
        Unlink(e);
        Entry** link = &fBuckets[Bucket(e->tile)];
        while (*link != e)
            link = &(*link)->next;
        *link = e->next;
        fBytes -= e->tile->size;
        TKRTileHandle* handle = &e->record->handle;
        delete e;
        fStore->UnlockHere(handle);
    }

    void Trim()
    {
        Entry* e = fOldest;
        while (fBytes > fLimit && e) {
            Entry* newer = e->newer;
            if (e->uses == 0)
                Drop(e);
            e = newer;
        }
    }

    TKRTileStore* fStore;
    uint32_t fLimit;
    uint32_t fBytes;
    Entry* fOldest;
    Entry* fNewest;
    std::vector<Entry*> fBuckets;
};

namespace {

void DestroyCache(TKRLocalStorageData* slot)
{
    delete static_cast<TKRTileLockCache*>(slot->value);
    slot->value = nullptr;
}

} // namespace

TKRTileLockCache* TKRTileStore::ThreadCache()
{
    if (!KRHasThreadLocalTable())
        return nullptr;
    {
        TKRCriticalSectionLock hold(fLock);
        if (!fCacheKey)
            fCacheKey = KRNewLocalStorageKeyWithDestructor(&DestroyCache);
    }
    auto* cache = static_cast<TKRTileLockCache*>(KRGetLocalStorageValue(fCacheKey));
    if (cache)
        return cache;
    cache = new TKRTileLockCache(this, fCacheLimit);
    KRSetLocalStorageValue(fCacheKey, cache);
    if (KRGetLocalStorageValue(fCacheKey) != cache) {
        // The thread keeps no values: it locks through the store.
        delete cache;
        return nullptr;
    }
    return cache;
}

KRErr TKRTileStore::CacheLock(TKRTileLockCache* cache, TKRTile* tile, uint32_t flags,
                              uint32_t version, TKRTileHandle*& out)
{
    return cache->Lock(tile, flags, version, out);
}

bool TKRTileStore::CacheUnlock(TKRTileLockCache* cache, TKRTileHandle* handle)
{
    return cache->Unlock(handle);
}

uint32_t TKRTileStore::GetThreadCacheBytes()
{
    if (!fCacheKey || !KRHasThreadLocalTable())
        return 0;
    auto* cache = static_cast<TKRTileLockCache*>(KRGetLocalStorageValue(fCacheKey));
    return cache ? cache->GetBytes() : 0;
}

void TKRTileStore::FreeCaches()
{
    TKRLocalStorageKey* key = fCacheKey;
    fCacheKey = nullptr;
    // Every thread's cache hands its locks back while the store still stands.
    KRFreeLocalStorageKey(key);
}
