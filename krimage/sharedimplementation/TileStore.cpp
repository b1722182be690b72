// The tile store: clients, tiles, locks, fills and versions.
#include "sharedimplementation/TileStore.h"

#include <cstring>
#include <utility>
#include <vector>

#include "KRCriticalSectionLock.h"
#include "KRException.h"
#include "KRMemFill.h"
#include "KRPlatform.h"
#include "KRThreadLocal.h"

namespace {

// The two blocks read locks of constant tiles share.
const uint32_t* SharedBlock(bool full)
{
    // The block has 0x8000 / 4 = 8192 words. Being const and shared, it may only be handed to
    // readers.
    static const uint32_t zeros[KRSharedTileBlockSize / 4] = {};
    // The lambda fills the words once, at the first call that reaches this line; later calls only
    // read the pointer.
    static const uint32_t* const fulls = [] {
        static uint32_t words[KRSharedTileBlockSize / 4];
        for (uint32_t& word : words)
            word = KRTileFullValue;
        return words;
    }();
    return full ? fulls : zeros;
}

// Both conditions matter: a constant tile of 16384 bytes holding 0 qualifies, while one of 65536
// bytes would run past the end of the block, and one holding any value but these two has no block
// that matches it.
bool SharesBlock(const TKRTileRecord* record)
{
    return (record->flags & KRTileConstant) && record->size <= KRSharedTileBlockSize &&
           (record->value == KRTileZeroValue || record->value == KRTileFullValue);
}

// The owners to tell once the store's lock is left.
using OwnerCalls = std::vector<std::pair<IKRTileOwner*, uint32_t>>;

// Keeps the owners in the order they are first met, each once, so that an owner of many tiles
// hears a store-wide event a single time. Tiles without an owner add nothing.
void AddOwner(std::vector<IKRTileOwner*>& owners, IKRTileOwner* owner)
{
    if (!owner)
        return;
    for (IKRTileOwner* known : owners)
        if (known == owner)
            return;
    owners.push_back(owner);
}

} // namespace

const void* KRGetSharedZeroBlock() { return SharedBlock(false); }
const void* KRGetSharedFullBlock() { return SharedBlock(true); }

// ---- clients

TKRTileStoreClient::TKRTileStoreClient(TKRTileStore* store)
    : fStore(store), fFirstTile(nullptr), fTileCount(0), fLRUFirst(nullptr), fLRULast(nullptr),
      fLowest(store->fVersion), fHighest(store->fVersion), fNext(nullptr)
{
}

TKRTileStoreClient::~TKRTileStoreClient()
{
    // The member fStore is released only after this body, so the store and its lock outlive the
    // guard below.
    TKRTileStore* store = fStore.Get();
    // FreeTile takes the same lock again on this thread, here and in Close, so the lock has to be
    // re-entrant.
    TKRCriticalSectionLock hold(store->fLock);
    // Tiles an owner left behind; a locked record lives on until its last lock goes.
    while (fFirstTile)
        store->FreeTile(fFirstTile);
    // The store's list holds plain pointers to its clients, so a client must unlink itself before
    // its memory goes.
    TKRTileStoreClient** link = &store->fFirstClient;
    while (*link && *link != this)
        link = &(*link)->fNext;
    if (*link)
        *link = fNext;
}

uint32_t TKRTileStoreClient::BeginChange() { return fStore->BeginChange(); }
void TKRTileStoreClient::EndChange() { fStore->EndChange(); }
void TKRTileStoreClient::DiscardBefore(uint32_t version) { fStore->DiscardBefore(version); }
void TKRTileStoreClient::RevertTo(uint32_t version) { fStore->RevertTo(version); }
uint32_t TKRTileStoreClient::GetCurrentVersion() { return fStore->GetCurrentVersion(); }
void TKRTileStoreClient::SetCurrentVersion(uint32_t version) { fStore->SetCurrentVersion(version); }

// ---- the store

TKRTileStore::TKRTileStore(uint32_t budget, bool plain)
    : fLock(KRNewCriticalSection()), fBudget(budget), fInUse(0), fPlain(plain),
      fReportedFailure(false), fVersion(1), fNesting(0), fFirstClient(nullptr),
      fCacheLimit(KRDefaultLockCacheLimit), fCacheKey(nullptr)
{
    // Class i serves blocks of i * 4096 bytes: class 3 has 12288 and class 16 has 65536.
    for (uint32_t i = 0; i < kPoolCount; ++i)
        fPools[i].blockSize = i * 4096;
}

TKRTileStore::~TKRTileStore()
{
    // Each client holds a counted pointer to the store, so no client is left by now. The lock is
    // freed last.
    FreeCaches();
    FreePools();
    KRFreeCriticalSection(fLock);
}

void TKRTileStore::Create(TKRCountedPtr<TKRTileStore>& out, uint32_t budget, bool plain)
{
    TKRCountedPtrOut<TKRTileStore>(&out).AdoptNew(new TKRTileStore(budget, plain));
}

void TKRTileStore::NewClient(TKRCountedPtr<TKRTileStoreClient>& out)
{
    // Held across the constructor too, which reads the current version as the start of the
    // client's version range.
    TKRCriticalSectionLock hold(fLock);
    auto* client = new TKRTileStoreClient(this);
    // Walks to the end so that the list stays in the order the clients were made, which the purge
    // relies on.
    TKRTileStoreClient** link = &fFirstClient;
    while (*link)
        link = &(*link)->fNext;
    *link = client;
    TKRCountedPtrOut<TKRTileStoreClient>(&out).AdoptNew(client);
}

// ---- records and the lists

TKRTileRecord* TKRTileStore::NewRecord(TKRTile* tile, uint32_t version)
{
    // The record is not linked into the tile yet: the caller sets its older link and the tile's
    // head once nothing can fail any more. It is counted in the tile from here on, though, so a
    // record given up must go through DestroyRecord.
    auto* record = new TKRTileRecord;
    record->tile = tile;
    record->size = tile->size;
    record->version = version;
    // The way back from a handle to its record; unlocking ignores a handle where this is null.
    record->handle.record = record;
    ++tile->records;
    return record;
}

// Adds at the recently used end. A record of a freed tile has no client and stays off the lists.
void TKRTileStore::LRUAdd(TKRTileRecord* record)
{
    TKRTileStoreClient* client = record->tile->client;
    if (!client || record->inLRU)
        return;
    record->lruPrev = client->fLRULast;
    record->lruNext = nullptr;
    if (client->fLRULast)
        client->fLRULast->lruNext = record;
    else
        client->fLRUFirst = record;
    client->fLRULast = record;
    record->inLRU = true;
}

// Finds the list's ends through the tile's client, so it must run before that pointer is cleared
// or the client goes.
void TKRTileStore::LRURemove(TKRTileRecord* record)
{
    if (!record->inLRU)
        return;
    TKRTileStoreClient* client = record->tile->client;
    if (record->lruPrev)
        record->lruPrev->lruNext = record->lruNext;
    else if (client)
        client->fLRUFirst = record->lruNext;
    if (record->lruNext)
        record->lruNext->lruPrev = record->lruPrev;
    else if (client)
        client->fLRULast = record->lruPrev;
    record->lruPrev = record->lruNext = nullptr;
    record->inLRU = false;
}

// The record must already be out of the tile's chain. When it was the last one of a freed tile the
// tile is deleted as well, so callers must touch neither afterwards unless they hold a count in
// tile->records, as FreeTile does.
void TKRTileStore::DestroyRecord(TKRTileRecord* record)
{
    TKRTile* tile = record->tile;
    LRURemove(record);
    GiveMemory(record);
    if (record->scratchOffset != KRNoScratchOffset) {
        TKRScratchFile* file = tile->scratch ? tile->scratch : fScratch.Get();
        if (file)
            file->Free(record->scratchOffset, record->size);
    }
    delete record;
    --tile->records;
    if (tile->freed && tile->records == 0) {
        if (tile->scratch)
            tile->scratch->Release();
        delete tile;
    }
}

// The caller unlinks the record from the tile first and saves the older link if it still needs it,
// since that is cleared here. A locked record is only marked; UnlockHere destroys it when the
// count reaches 0.
void TKRTileStore::DropRecord(TKRTileRecord* record)
{
    record->older = nullptr;
    if (record->locks > 0)
        record->flags |= KRTileDestroying;
    else
        DestroyRecord(record);
}

// The range only widens here: a client made at version 3 that gets a record at 5 has the range 3
// to 5. SetCurrentVersion uses it to skip clients a move can't concern.
void TKRTileStore::NoteVersion(TKRTileStoreClient* client, uint32_t version)
{
    if (!client || version >= KRTileOutsideHistory)
        return;
    if (version < client->fLowest)
        client->fLowest = version;
    if (version > client->fHighest)
        client->fHighest = version;
}

// ---- tiles

TKRTile* TKRTileStore::NewTile(TKRTileStoreClient* client, IKRTileOwner* owner, uint32_t index,
                               uint32_t size, int32_t rowBytes, uint32_t version,
                               TKRScratchFile* scratch, bool notValid)
{
    // The tile is linked into the client's list under this store's lock, so a client of another
    // store is refused.
    if (!client || client->fStore.Get() != this)
        KR_THROW(KRErrBadParameter);
    TKRCriticalSectionLock hold(fLock);
    auto* tile = new TKRTile;
    tile->store = this;
    tile->client = client;
    tile->owner = owner;
    tile->index = index;
    tile->size = size;
    tile->rowBytes = rowBytes;
    // The tile keeps its own count on the file, given back where the tile is deleted.
    tile->scratch = scratch;
    if (scratch)
        scratch->AddRef();
    // Resolved under the lock, so the record gets the version that is current as it is linked in.
    const uint32_t v = version == KRTileCurrentVersion ? fVersion : version;
    TKRTileRecord* record = NewRecord(tile, v);
    // The value is still 0, so a new tile costs no sample memory; a read lock of one up to 32768
    // bytes gets the shared zero block.
    record->flags = KRTileConstant | (notValid ? uint32_t(KRTileNotValid) : 0u);
    tile->head = record;
    tile->next = client->fFirstTile;
    if (client->fFirstTile)
        client->fFirstTile->prev = tile;
    client->fFirstTile = tile;
    ++client->fTileCount;
    NoteVersion(client, v);
    return tile;
}

void TKRTileStore::ForgetTile(TKRTile* tile)
{
    TKRTileStoreClient* client = tile->client;
    if (!client)
        return;
    if (tile->prev)
        tile->prev->next = tile->next;
    else
        client->fFirstTile = tile->next;
    if (tile->next)
        tile->next->prev = tile->prev;
    tile->prev = tile->next = nullptr;
    --client->fTileCount;
}

// Takes the tile away from its client at once, but the tile itself stays while a locked record
// needs it for its size, scratch file and count.
void TKRTileStore::FreeTile(TKRTile* tile)
{
    if (!tile)
        return;
    TKRCriticalSectionLock hold(fLock);
    // A tile kept alive by a locked record can be freed again without harm.
    if (tile->freed)
        return;
    // Records off the client's list first: the client may go before a lock does.
    for (TKRTileRecord* r = tile->head; r; r = r->older)
        LRURemove(r);
    ForgetTile(tile);
    tile->client = nullptr;
    tile->freed = true;
    TKRTileRecord* record = tile->head;
    // Without a head the tile can't be locked, filled or queried any more.
    tile->head = nullptr;
    // The last record destroyed takes the tile along: hold one count meanwhile.
    ++tile->records;
    while (record) {
        TKRTileRecord* older = record->older;
        DropRecord(record);
        record = older;
    }
    // With two records, one of them locked, the count goes 2, 3 with the hold, 2 after the
    // unlocked one is destroyed and 1 here: the tile stays, and the last unlock deletes it.
    --tile->records;
    if (tile->records == 0) {
        if (tile->scratch)
            tile->scratch->Release();
        delete tile;
    }
}

// The chain runs from newest to oldest, so the first record not above the wanted version is the
// right one. With records 5, 3 and 1, version 4 gives 3 and version 0 gives null. A tile outside
// the history has one answer for every version.
TKRTileRecord* TKRTileStore::RecordFor(TKRTile* tile, uint32_t version)
{
    TKRTileRecord* record = tile->head;
    if (!record || record->version >= KRTileOutsideHistory)
        return record;
    const uint32_t wanted = version == KRTileCurrentVersion ? fVersion : version;
    while (record && record->version > wanted)
        record = record->older;
    return record;
}

// Copy on write: gives the record a change at the current version may write to. With the current
// version 4 and records 6 and 3, record 6 is dropped and a new record 4 goes on top of 3, which
// stays as it was for reads of the older version. The tile must have a head.
KRErr TKRTileStore::WritableRecord(TKRTile* tile, bool copySamples, TKRTileRecord*& out)
{
    TKRTileRecord* head = tile->head;
    out = head;
    if (head->version >= KRTileOutsideHistory)
        return KRNoErr;
    // Records newer than the current version are what an undo left: a change drops them.
    while (head->version > fVersion && head->older) {
        TKRTileRecord* newer = head;
        head = head->older;
        tile->head = head;
        DropRecord(newer);
    }
    out = head;
    // Already made for this change, so further locks and fills write to the same record. A lone
    // record newer than the current version also ends here, since the loop above never drops the
    // last one.
    if (head->version >= fVersion)
        return KRNoErr;
    TKRTileRecord* record = NewRecord(tile, fVersion);
    record->flags = head->flags & (KRTileConstant | KRTileNotValid);
    record->value = head->value;
    // A constant record needs no copy, as its value was taken over above; FillTile asks for none
    // because it overwrites everything.
    if (copySamples && !(head->flags & KRTileConstant)) {
        // The older version's samples come along; it stays locked while they are copied.
        KRInterlockedIncrement(&head->locks);
        // Off the list and locked, the older record can't be chosen for purging when memory is
        // taken for the new one.
        LRURemove(head);
        KRErr status = MakePresent(head, KRTileLockRead);
        if (status >= 0) {
            if (TakeMemory(record)) {
                std::memcpy(record->data, head->data, record->size);
                // The new record has no copy in the scratch file, so it counts as changed and must
                // be written before its memory can go.
                record->flags |= KRTilePresent | KRTileChanged;
            } else {
                status = KRErrCannotCreate;
            }
        }
        TKRTileHandle* pin = &head->handle;
        // Drops the pin; unless others hold locks, this also puts the older record back on the
        // client's list.
        UnlockHere(pin);
        if (status < 0) {
            // The new record was never linked, so the tile keeps its older head.
            DestroyRecord(record);
            return status;
        }
    }
    record->older = head;
    tile->head = record;
    NoteVersion(tile->client, fVersion);
    out = record;
    return KRNoErr;
}

// Gives a record its memory and content for a lock. Callers raise the lock count first and call
// UnlockHere if this fails. KRTileNeedsRebuild is positive, so it passes the callers' tests for
// failure and the tile stays locked.
KRErr TKRTileStore::MakePresent(TKRTileRecord* record, uint32_t flags)
{
    const bool write = (flags & KRTileLockWrite) != 0;
    const KRErr answer = (record->flags & KRTileNotValid) ? KRTileNeedsRebuild : KRNoErr;
    if (record->data) {
        // Writing into a shared block would change every other tile that reads it.
        if (!(write && (record->flags & KRTileShared)))
            return answer;
        // A writer needs memory of its own; readers keep the block they were given.
        record->data = nullptr;
        record->flags &= ~(KRTileShared | KRTilePresent);
    }
    // A writer never gets here with a shared block, so it goes on to take memory of its own.
    if (!write && SharesBlock(record)) {
        record->data = const_cast<uint32_t*>(SharedBlock(record->value == KRTileFullValue));
        record->flags |= KRTileShared | KRTilePresent;
        return answer;
    }
    if (!TakeMemory(record))
        return KRErrCannotCreate;
    if (!(flags & KRTileLockRead)) {
        // A writer alone fills the whole tile itself: nothing is read or filled in. What
        // the record held stays its content until the writer says it changed the tile.
        record->flags |= KRTilePresent | KRTileUnfilled;
        return answer;
    }
    // A lock that reads needs real content, even when it writes too.
    const KRErr filled = FillIn(record);
    if (filled != KRNoErr) {
        // Memory left behind would pass for content at the next lock, which returns early when
        // data is set.
        GiveMemory(record);
        return filled;
    }
    record->flags |= KRTilePresent;
    // What was just read back or filled in can be produced again, so a purge need not write it.
    record->flags &= ~KRTileChanged;
    return answer;
}

// A scratch copy counts only for a record that is valid and not constant; otherwise it is out of
// date. Everything else is filled with the value, including a record that ClearConstant changed
// before it had samples.
KRErr TKRTileStore::FillIn(TKRTileRecord* record)
{
    if (!(record->flags & (KRTileNotValid | KRTileConstant)) && (record->flags & KRTileInScratch)) {
        TKRScratchFile* file = record->tile->scratch ? record->tile->scratch : fScratch.Get();
        return file ? file->Read(record->scratchOffset, record->data, record->size)
                    : KRErrFileNotFound;
    }
    KRFillMemory32(record->value, record->data, static_cast<int32_t>(record->size));
    return KRNoErr;
}

KRErr TKRTileStore::LockTile(TKRTile* tile, uint32_t flags, uint32_t version, TKRTileHandle*& out)
{
    // The main thread and plain stores go straight to the record; other threads go through their
    // own cache when they have one.
    if (!fPlain && !KRIsMainThread())
        if (TKRTileLockCache* cache = ThreadCache())
            return CacheLock(cache, tile, flags, version, out);
    return LockHere(tile, flags, version, out);
}

void TKRTileStore::UnlockTile(TKRTileHandle* handle)
{
    if (!handle || !handle->record)
        return;
    // A handle the cache does not take is unlocked directly.
    if (!fPlain && !KRIsMainThread())
        if (TKRTileLockCache* cache = ThreadCache())
            if (CacheUnlock(cache, handle))
                return;
    UnlockHere(handle);
}

// The version matters to reads only; a write goes to the current version whatever is passed. On
// failure the handle stays null and no lock is kept.
KRErr TKRTileStore::LockHere(TKRTile* tile, uint32_t flags, uint32_t version, TKRTileHandle*& out)
{
    out = nullptr;
    TKRCriticalSectionLock hold(fLock);
    if (!tile || tile->freed || !tile->head)
        return KRErrBadParameter;
    TKRTileRecord* record;
    if (flags & KRTileLockWrite) {
        const KRErr status = WritableRecord(tile, true, record);
        if (status < 0)
            return status;
    } else {
        record = RecordFor(tile, version);
        if (!record)
            return KRErrNoImplementation;
    }
    // Locked and off the list before memory is taken, since making room may purge unlocked
    // records.
    KRInterlockedIncrement(&record->locks);
    LRURemove(record);
    const KRErr status = MakePresent(record, flags);
    if (status < 0) {
        TKRTileHandle* pin = &record->handle;
        UnlockHere(pin);
        return status;
    }
    // Set anew at each lock, because the memory may have been purged and taken again elsewhere
    // since the last one.
    record->handle.data = record->data;
    record->handle.rowBytes = tile->rowBytes;
    out = &record->handle;
    return status;
}

// Only the last unlock does any work. The order counts: a shared block is let go first, so that it
// is never freed or listed as the record's own memory; then unwritten memory goes; then the record
// is destroyed or listed for purging. The handle is part of the record, so it may be gone on
// return.
void TKRTileStore::UnlockHere(TKRTileHandle* handle)
{
    TKRCriticalSectionLock hold(fLock);
    TKRTileRecord* record = handle->record;
    if (KRInterlockedDecrement(&record->locks) > 0)
        return;
    // One unlock too many must not leave the count negative, or the next lock would not count as
    // one.
    if (record->locks < 0)
        record->locks = 0;
    if (record->flags & KRTileShared) {
        record->data = nullptr;
        record->flags &= ~(KRTileShared | KRTilePresent);
    }
    if (record->flags & KRTileUnfilled) {
        // Handed back unwritten: the content is still what the record held before.
        record->flags &= ~KRTileUnfilled;
        GiveMemory(record);
    }
    if (record->flags & KRTileDestroying)
        DestroyRecord(record);
    else if (record->data)
        LRUAdd(record);
}

// Sets the value without reading old samples back. An unlocked tile without memory stays without
// it.
void TKRTileStore::FillTile(TKRTile* tile, uint32_t value)
{
    TKRCriticalSectionLock hold(fLock);
    if (!tile || tile->freed || !tile->head)
        return;
    TKRTileRecord* record;
    if (WritableRecord(tile, false, record) < 0)
        return;
    record->flags |= KRTileConstant;
    record->flags &= ~(KRTileChanged | KRTileNotValid);
    record->value = value;
    if (record->scratchOffset != KRNoScratchOffset) {
        TKRScratchFile* file = tile->scratch ? tile->scratch : fScratch.Get();
        if (file)
            file->Free(record->scratchOffset, record->size);
        // The region may be handed to another tile now; a stale offset would make DestroyRecord
        // free it a second time.
        record->scratchOffset = KRNoScratchOffset;
    }
    record->flags &= ~KRTileInScratch;
    if (record->flags & KRTileShared) {
        // Readers keep the block they hold; the next lock looks again.
        record->data = nullptr;
        record->flags &= ~(KRTileShared | KRTilePresent);
    } else if (record->data) {
        // Memory the record already has is brought in line with the value. It is real content now,
        // so the last unlock must not throw it away as unwritten.
        KRFillMemory32(value, record->data, static_cast<int32_t>(record->size));
        record->flags &= ~KRTileUnfilled;
    }
}

// Must be called while the tile is still locked: with KRTileUnfilled still set, the last unlock
// would give back a writer's memory along with what was written.
void TKRTileStore::MarkChanged(TKRTileRecord* record)
{
    if (!record)
        return;
    TKRCriticalSectionLock hold(fLock);
    record->flags |= KRTileChanged;
    record->flags &= ~(KRTileConstant | KRTileNotValid | KRTileUnfilled);
}

// The value stays in the record, and FillIn still uses it if the tile has no samples yet.
void TKRTileStore::ClearConstant(TKRTile* tile)
{
    TKRCriticalSectionLock hold(fLock);
    if (tile && tile->head)
        tile->head->flags &= ~KRTileConstant;
}

// The mark sits on the newest record, not on the tile.
void TKRTileStore::SetNeverPurged(TKRTile* tile, bool never)
{
    TKRCriticalSectionLock hold(fLock);
    if (!tile || !tile->head)
        return;
    if (never)
        tile->head->flags |= KRTileNeverPurged;
    else
        tile->head->flags &= ~KRTileNeverPurged;
}

// The value is left untouched when the answer is false.
bool TKRTileStore::GetConstant(TKRTile* tile, uint32_t& value)
{
    TKRCriticalSectionLock hold(fLock);
    if (!tile || !tile->head || !(tile->head->flags & KRTileConstant))
        return false;
    value = tile->head->value;
    return true;
}

uint32_t TKRTileStore::GetFlags(TKRTile* tile)
{
    TKRCriticalSectionLock hold(fLock);
    return tile && tile->head ? tile->head->flags : 0;
}

// Counts locks on the newest record only; older versions may have locks of their own.
int32_t TKRTileStore::GetLockCount(TKRTile* tile)
{
    TKRCriticalSectionLock hold(fLock);
    return tile && tile->head ? tile->head->locks : 0;
}

// Counts the chain only. A dropped record that is still locked is no longer in it, though
// tile->records includes it.
uint32_t TKRTileStore::CountRecords(TKRTile* tile)
{
    TKRCriticalSectionLock hold(fLock);
    uint32_t count = 0;
    for (TKRTileRecord* r = tile ? tile->head : nullptr; r; r = r->older)
        ++count;
    return count;
}

// ---- versions

uint32_t TKRTileStore::BeginChange()
{
    TKRCriticalSectionLock hold(fLock);
    if (fNesting == 0) {
        // What an undo left above the current version goes before the new one starts.
        for (TKRTileStoreClient* c = fFirstClient; c; c = c->fNext)
            for (TKRTile* t = c->fFirstTile; t; t = t->next) {
                // Not passed on: no owner is told of the records dropped here.
                bool changed = false;
                RevertTile(t, fVersion, changed);
            }
        // With the current version 7 and an undone record 8, the loop above drops 8 before the
        // number 8 is given out again; otherwise the new change would find the old samples under
        // its own version. Nested calls share the outermost one's version.
        ++fVersion;
    }
    ++fNesting;
    return fVersion;
}

void TKRTileStore::EndChange()
{
    TKRCriticalSectionLock hold(fLock);
    // An end without a begin is ignored. The version stays, so the change remains current.
    if (fNesting > 0)
        --fNesting;
}

uint32_t TKRTileStore::GetCurrentVersion()
{
    TKRCriticalSectionLock hold(fLock);
    return fVersion;
}

// Drops records newer than the version, but never the last one, so a tile always keeps a record.
// The flag is only ever set here; callers clear it first.
void TKRTileStore::RevertTile(TKRTile* tile, uint32_t version, bool& changed)
{
    TKRTileRecord* head = tile->head;
    if (!head || head->version >= KRTileOutsideHistory)
        return;
    while (head->version > version && head->older) {
        TKRTileRecord* newer = head;
        head = head->older;
        tile->head = head;
        DropRecord(newer);
        changed = true;
    }
}

// Drops the records but leaves the current version alone; moving it is up to SetCurrentVersion.
// Each changed tile is reported separately, with its index.
void TKRTileStore::RevertTo(uint32_t version)
{
    OwnerCalls calls;
    {
        TKRCriticalSectionLock hold(fLock);
        for (TKRTileStoreClient* c = fFirstClient; c; c = c->fNext)
            for (TKRTile* t = c->fFirstTile; t; t = t->next) {
                bool changed = false;
                RevertTile(t, version, changed);
                if (changed && t->owner)
                    calls.emplace_back(t->owner, t->index);
            }
    }
    // Outside the lock, so an owner that waits for another thread here does not hold up that
    // thread's use of the store.
    for (const auto& call : calls)
        call.first->TileChanged(call.second);
}

// Makes the version the oldest one that can still be read. With records 5, 3, 2 and 1 and version
// 4, record 5 is kept as newer, 3 is kept as what version 4 shows, and 2 and 1 go.
void TKRTileStore::DiscardBefore(uint32_t version)
{
    TKRCriticalSectionLock hold(fLock);
    for (TKRTileStoreClient* c = fFirstClient; c; c = c->fNext)
        for (TKRTile* t = c->fFirstTile; t; t = t->next) {
            TKRTileRecord* record = t->head;
            if (!record || record->version >= KRTileOutsideHistory)
                continue;
            // Keep the newest record not newer than the version and everything above it.
            while (TKRTileRecord* older = record->older) {
                // The older record is out of reach only if the one above it already answers for
                // the version; with 5 above 3, version 4 still needs 3.
                if (older->version < version && record->version <= version) {
                    record->older = older->older;
                    DropRecord(older);
                } else {
                    record = older;
                }
            }
            // The oldest record kept takes the new lower bound: in the example 3 becomes 4, so a
            // read of version 3 now finds nothing.
            if (record->version < version)
                record->version = version;
        }
}

// Moves between versions without dropping records, so a move back can be followed by one forward
// until a new change begins.
void TKRTileStore::SetCurrentVersion(uint32_t version)
{
    std::vector<IKRTileOwner*> owners;
    {
        TKRCriticalSectionLock hold(fLock);
        const uint32_t old = fVersion;
        // Stored before anyone is told: a listener that redraws reads the new version.
        fVersion = version;
        if (old == version)
            return;
        const uint32_t low = old < version ? old : version;
        const uint32_t high = old < version ? version : old;
        for (TKRTileStoreClient* c = fFirstClient; c; c = c->fNext) {
            // Skips clients whose range the move does not touch. For a range of 3 to 5, a move
            // from 6 to 8 is skipped, while one from 5 to 6 is told.
            if (high < c->fLowest || low > c->fHighest)
                continue;
            for (TKRTile* t = c->fFirstTile; t; t = t->next)
                AddOwner(owners, t->owner);
        }
    }
    for (IKRTileOwner* owner : owners)
        owner->VersionCrossed();
}

// Owners hear of it first, outside the lock, and may free their own tiles then; the second pass
// frees what is left.
void TKRTileStore::Close()
{
    std::vector<IKRTileOwner*> owners;
    {
        TKRCriticalSectionLock hold(fLock);
        for (TKRTileStoreClient* c = fFirstClient; c; c = c->fNext)
            for (TKRTile* t = c->fFirstTile; t; t = t->next)
                AddOwner(owners, t->owner);
    }
    for (IKRTileOwner* owner : owners)
        owner->StoreGoingAway();
    TKRCriticalSectionLock hold(fLock);
    // FreeTile unlinks the tile, so the first one is a new one each time round. The clients
    // themselves stay.
    for (TKRTileStoreClient* c = fFirstClient; c; c = c->fNext)
        while (c->fFirstTile)
            FreeTile(c->fFirstTile);
    // Last, because destroying records gives their regions back to this file.
    fScratch = nullptr;
}

void KRReleaseTileHandle(TKRTileHandle* handle, bool changed)
{
    if (!handle || !handle->record)
        return;
    // Read before unlocking, which may delete both the record and the tile.
    TKRTileStore* store = handle->record->tile->store;
    // Marked while the lock is held, or memory taken by a write-only lock would be given back as
    // unwritten.
    if (changed)
        store->MarkChanged(handle->record);
    store->UnlockTile(handle);
}

// ---- the process-wide store

namespace {

// Released when the program ends, and the scratch file with it.
struct TGlobalStore {
    TKRCountedPtr<TKRTileStore> store;
    ~TGlobalStore()
    {
        // The member is released after this body, so the store is still alive while it closes.
        if (store)
            store->Close();
    }
};

TGlobalStore& GlobalStore()
{
    // Made at the first call, so it is ready even for code that runs while other globals are being
    // built.
    static TGlobalStore global;
    return global;
}

} // namespace

TKRTileStore* KRGetTileStore()
{
    TGlobalStore& global = GlobalStore();
    if (!global.store)
        TKRTileStore::Create(global.store, KRDefaultTileBudget);
    // The pointer carries no count for the caller; one that keeps it past a KRSetTileStore needs
    // its own.
    return global.store.Get();
}

// The former store is released without Close; clients that still point to it keep it alive.
void KRSetTileStore(TKRTileStore* store) { GlobalStore().store = store; }
