// The tile store: it owns the memory of every tile of every channel. It hands tiles out
// locked, shares one read-only block among tiles of one constant value, keeps older
// versions of tiles so that changes can be taken back, keeps tile memory under a budget
// by writing unlocked tiles to a scratch file and reading them back on demand, and
// serves threads other than the main one through lock caches of their own.
//
// A store has clients (each image's, or a lone channel's): a client holds its tiles in
// the order they were last used, and the purge walks the clients in the order they were
// made. Versions belong to the store: one number for all its clients.
//
// The code is split by concern: TileStore.cpp (tiles, locks, fills and versions),
// TileStoreMemory.cpp (pools, the budget, the purge and the scratch file) and
// TileStoreCache.cpp (the per-thread lock caches).
#pragma once

#include <cstdint>
#include <vector>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRRect.h"
#include "sharedimplementation/ScratchFile.h"

struct KRCriticalSection;
class TKRLocalStorageKey;
class TKRTile;
class TKRTileLockCache;
class TKRTileRecord;
class TKRTileStore;
class TKRTileStoreClient;

// State flags of a tile record.
enum : uint32_t {
    KRTilePresent = 0x1,      // the samples are in memory
    KRTileInScratch = 0x2,    // a copy is in the scratch file
    KRTileChanged = 0x4,      // changed since it was last written
    KRTileConstant = 0x10,    // one 32-bit value throughout (the record's value)
    KRTileNotValid = 0x20,    // the owner must rebuild the content
    KRTileShared = 0x40,      // the memory is a shared constant block
    KRTileNeverPurged = 0x80, // stays in memory
    KRTileDestroying = 0x200, // freed when its last lock goes
    // The store's own: memory a writer alone took, nothing read or filled into it; it goes
    // again when the tile comes back unchanged, so the content stays what it was. Other
    // locks meanwhile share the writer's memory as it is.
    KRTileUnfilled = 0x400,
};

// Lock flags.
enum : uint32_t {
    KRTileLockRead = 1,
    KRTileLockWrite = 2,
};

// Versions: the current one, and the version that keeps a tile out of the history.
constexpr uint32_t KRTileCurrentVersion = 0xFFFFFFFF;
constexpr uint32_t KRTileOutsideHistory = 0xFFFFFFFE;
// A success code: the tile is locked, but its content must be rebuilt.
constexpr KRErr KRTileNeedsRebuild = 0x40001;
// The values whose tiles share the two process-wide blocks, and the blocks' size.
constexpr uint32_t KRTileZeroValue = 0;
constexpr uint32_t KRTileFullValue = 0x40004000;
constexpr uint32_t KRSharedTileBlockSize = 0x8000;
// Purging a tile that does not qualify.
constexpr KRErr KRErrTileNotPurgeable = 5;
// The text of a failed scratch write: string 1 of this list, severity 2.
constexpr int16_t KRScratchFailureStringList = 9005;
constexpr int32_t KRScratchFailureSeverity = 2;

// What a lock answers. It belongs to the tile's record and lives as long as it does.
struct TKRTileHandle {
    TKRRect rect;
    void* data;
    int32_t rowBytes;
    TKRTileRecord* record;
};

// What the owner of tiles hears from the store.
class IKRTileOwner {
public:
    // The tile's content changed behind the owner's back (a version was taken back).
    virtual void TileChanged(uint32_t index) = 0;
    // The current version moved across the versions of the owner's client.
    virtual void VersionCrossed() = 0;
    // The store frees every tile: the owner forgets its tiles.
    virtual void StoreGoingAway() = 0;

protected:
    ~IKRTileOwner() = default;
};

// One version of one tile.
class TKRTileRecord {
public:
    KR_CLASS_ALLOCATION

    TKRTile* tile = nullptr;
    void* data = nullptr; // own memory, a shared block or null
    uint32_t size = 0;
    uint32_t taken = 0; // bytes of own memory counted against the budget
    bool pooled = false;
    uint32_t scratchOffset = KRNoScratchOffset;
    uint32_t flags = 0;
    uint32_t value = 0;
    uint32_t version = 0;
    TKRTileRecord* older = nullptr;
    volatile int32_t locks = 0;
    // The client's list of unlocked records with memory, least recently used first.
    TKRTileRecord* lruPrev = nullptr;
    TKRTileRecord* lruNext = nullptr;
    bool inLRU = false;
    TKRTileHandle handle = {};
};

// One tile of an owner across its versions; the newest record first.
class TKRTile {
public:
    KR_CLASS_ALLOCATION

    TKRTileStore* store = nullptr;
    TKRTileStoreClient* client = nullptr;
    IKRTileOwner* owner = nullptr;
    uint32_t index = 0;
    uint32_t size = 0;
    int32_t rowBytes = 0;
    TKRTileRecord* head = nullptr;
    TKRScratchFile* scratch = nullptr; // counted; null: the store's own
    uint32_t records = 0;
    bool freed = false;
    TKRTile* prev = nullptr; // in the client's list
    TKRTile* next = nullptr;
};

class TKRTileStoreClient : public TKRSMPCountedObject {
public:
    TKRTileStore* GetStore() const { return fStore; }

    // What an image's storage interface forwards (the store's versions).
    uint32_t BeginChange();
    void EndChange();
    void DiscardBefore(uint32_t version);
    void RevertTo(uint32_t version);
    uint32_t GetCurrentVersion();
    void SetCurrentVersion(uint32_t version);

    // The versions the client's records have held (first and last).
    uint32_t GetLowestVersion() const { return fLowest; }
    uint32_t GetHighestVersion() const { return fHighest; }
    uint32_t CountTiles() const { return fTileCount; }

protected:
    ~TKRTileStoreClient() override;

private:
    friend class TKRTileStore;
    explicit TKRTileStoreClient(TKRTileStore* store);

    TKRCountedPtr<TKRTileStore> fStore;
    TKRTile* fFirstTile;
    uint32_t fTileCount;
    TKRTileRecord* fLRUFirst;
    TKRTileRecord* fLRULast;
    uint32_t fLowest;
    uint32_t fHighest;
    TKRTileStoreClient* fNext; // in the store's list
};

class TKRTileStore : public TKRSMPCountedObject {
public:
    // The budget in bytes; in plain mode nothing is paged, every block comes from the
    // heap and no thread gets a lock cache.
    static void Create(TKRCountedPtr<TKRTileStore>& out, uint32_t budget, bool plain = false);

    void NewClient(TKRCountedPtr<TKRTileStoreClient>& out);

    // ---- tiles
    // A tile without memory holding the constant 0. Version KRTileCurrentVersion takes
    // the current one; notValid marks the record for rebuilding.
    TKRTile* NewTile(TKRTileStoreClient* client, IKRTileOwner* owner, uint32_t index, uint32_t size,
                     int32_t rowBytes, uint32_t version, TKRScratchFile* scratch, bool notValid);
    // Frees every record of the tile; a locked one when its last lock goes.
    void FreeTile(TKRTile* tile);
    // Flags KRTileLockRead and KRTileLockWrite. A read takes the newest record not newer
    // than the version; a write takes the current version, made from the newest one.
    // 0 or KRTileNeedsRebuild with the tile locked; KRErrNoImplementation for a version
    // older than every record; KRErrCannotCreate without memory.
    KRErr LockTile(TKRTile* tile, uint32_t flags, uint32_t version, TKRTileHandle*& out);
    // Hands the lock back (null ignored).
    void UnlockTile(TKRTileHandle* handle);
    // The tile holds the value: constant, and its memory filled when it has any.
    void FillTile(TKRTile* tile, uint32_t value);
    // Changed (written at the next purge), no longer constant, valid again.
    void MarkChanged(TKRTileRecord* record);
    // The newest record is no longer taken for constant.
    void ClearConstant(TKRTile* tile);
    void SetNeverPurged(TKRTile* tile, bool never);
    // Whether the newest record is constant, and its value.
    bool GetConstant(TKRTile* tile, uint32_t& value);
    uint32_t GetFlags(TKRTile* tile);
    int32_t GetLockCount(TKRTile* tile);
    uint32_t CountRecords(TKRTile* tile);

    // ---- versions
    uint32_t BeginChange();
    void EndChange();
    uint32_t GetCurrentVersion();
    // Told to the clients whose versions the move crosses, once it is made.
    void SetCurrentVersion(uint32_t version);
    void RevertTo(uint32_t version);
    void DiscardBefore(uint32_t version);
    int32_t GetNesting() const { return fNesting; }

    // ---- memory
    uint32_t GetBudget() const { return fBudget; }
    void SetBudget(uint32_t budget) { fBudget = budget; }
    uint32_t GetBytesInUse() const { return fInUse; }
    bool IsPlain() const { return fPlain; }
    // Frees at least the bytes, least recently used first; the bytes freed.
    uint32_t Purge(uint32_t bytes);
    // Pages the newest record out; KRErrTileNotPurgeable (thrown) when it is locked,
    // without own memory or never purged. The bytes freed: 0 when the write failed.
    uint32_t PurgeTile(TKRTile* tile);
    // The file tiles without one of their own page to, made on first use.
    TKRScratchFile* GetScratchFile();
    void SetScratchFile(TKRScratchFile* file);
    // Every tile freed, the owners told first.
    void Close();

    // ---- other threads
    uint32_t GetLockCacheLimit() const { return fCacheLimit; }
    void SetLockCacheLimit(uint32_t bytes) { fCacheLimit = bytes; }
    // Bytes the calling thread's cache holds (0 without one).
    uint32_t GetThreadCacheBytes();

    KRCriticalSection* GetLock() const { return fLock; }

protected:
    ~TKRTileStore() override;

private:
    friend class TKRTileStoreClient;
    friend class TKRTileLockCache;

    struct Pool {
        void* free = nullptr; // blocks linked through their first word
        std::vector<void*> chunks;
        uint32_t blockSize = 0;
    };
    static constexpr uint32_t kPoolCount = 17; // classes 1 to 16 of 4096 bytes

    TKRTileStore(uint32_t budget, bool plain);

    // Under the lock.
    KRErr LockHere(TKRTile* tile, uint32_t flags, uint32_t version, TKRTileHandle*& out);
    void UnlockHere(TKRTileHandle* handle);
    TKRTileRecord* RecordFor(TKRTile* tile, uint32_t version);
    KRErr WritableRecord(TKRTile* tile, bool copySamples, TKRTileRecord*& out);
    KRErr MakePresent(TKRTileRecord* record, uint32_t flags);
    // The record's content into its memory: read back, or its value.
    KRErr FillIn(TKRTileRecord* record);
    TKRTileRecord* NewRecord(TKRTile* tile, uint32_t version);
    void DropRecord(TKRTileRecord* record);
    void DestroyRecord(TKRTileRecord* record);
    void ForgetTile(TKRTile* tile);
    void NoteVersion(TKRTileStoreClient* client, uint32_t version);
    void RevertTile(TKRTile* tile, uint32_t version, bool& changed);
    void LRUAdd(TKRTileRecord* record);
    void LRURemove(TKRTileRecord* record);

    // TileStoreMemory.cpp
    bool TakeMemory(TKRTileRecord* record);
    void GiveMemory(TKRTileRecord* record);
    void* PoolTake(uint32_t block);
    uint32_t PurgeRecord(TKRTileRecord* record);
    bool WriteToScratch(TKRTileRecord* record);
    void ReportScratchFailure();
    void FreePools();

    // TileStoreCache.cpp
    TKRTileLockCache* ThreadCache();
    KRErr CacheLock(TKRTileLockCache* cache, TKRTile* tile, uint32_t flags, uint32_t version,
                    TKRTileHandle*& out);
    bool CacheUnlock(TKRTileLockCache* cache, TKRTileHandle* handle);
    void FreeCaches();

    KRCriticalSection* fLock;
    uint32_t fBudget;
    uint32_t fInUse;
    bool fPlain;
    bool fReportedFailure;
    uint32_t fVersion;
    int32_t fNesting;
    TKRTileStoreClient* fFirstClient;
    TKRCountedPtr<TKRScratchFile> fScratch;
    Pool fPools[kPoolCount];
    uint32_t fCacheLimit;
    TKRLocalStorageKey* fCacheKey;
};

// The process-wide store: made on first use with the default budget, released when the
// program ends; another in its place (null: the next use makes a new one).
constexpr uint32_t KRDefaultTileBudget = 256u << 20;
constexpr uint32_t KRDefaultLockCacheLimit = 1u << 20;
TKRTileStore* KRGetTileStore();
void KRSetTileStore(TKRTileStore* store);

// Hands a locked tile back to its store, marked changed first when asked; a handle
// without a record (a shared constant tile) is left alone.
void KRReleaseTileHandle(TKRTileHandle* handle, bool changed);

// The two process-wide read-only blocks of KRSharedTileBlockSize bytes.
const void* KRGetSharedZeroBlock();
const void* KRGetSharedFullBlock();
