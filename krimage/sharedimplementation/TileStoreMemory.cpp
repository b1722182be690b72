// The tile store's memory: pools by size class, the budget, the purge that pages
// unlocked tiles out to the scratch file, and the message of a failed scratch write.
#include <cstring>

#include "KRCriticalSectionLock.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "sharedimplementation/ShUtilities.h"
#include "sharedimplementation/TileStore.h"

namespace {

// Pooled blocks are whole multiples of this, and the quotient of block size and class is the index
// into fPools. TakeMemory rounds up, so a pooled size of 1 to 4096 uses index 1 and 65535 uses
// index 16.
constexpr uint32_t kPoolClass = 4096;
constexpr uint32_t kLargestPooled = 65535;
constexpr uint32_t kSmallestChunk = 65536;
constexpr uint32_t kBlocksPerChunk = 8;

// Turns the two exhaustion codes into null, so that TakeMemory can purge and ask again; every
// other exception passes through to the caller.
void* HeapTake(uint32_t size)
{
    try {
        return KRAllocate(size);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory && e.GetCode() != KRErrHeapExhausted)
            throw;
        return nullptr;
    }
}

// All 32-bit words alike: first against last and middle, then all of them.
bool AllWordsEqual(const void* data, uint32_t size, uint32_t& value)
{
    // Sizes of up to eight bytes, or not made of whole words, count as not uniform, so such a
    // changed tile is written out instead. At 12 bytes there are three words, and words 2 and 1
    // are tested against word 0 before the loop.
    if (size <= 8 || size % 4 != 0)
        return false;
    const auto* words = static_cast<const uint32_t*>(data);
    const uint32_t count = size / 4;
    const uint32_t first = words[0];
    if (words[count - 1] != first || words[count / 2] != first)
        return false;
    for (uint32_t i = 1; i < count; ++i)
        if (words[i] != first)
            return false;
    value = first;
    return true;
}

} // namespace

// Takes a block off the class's free list, refilling an empty list with a chunk first. The block
// must be a nonzero multiple of kPoolClass. A null result means that the list was empty and the
// heap refused the chunk.
void* TKRTileStore::PoolTake(uint32_t block)
{
    Pool& pool = fPools[block / kPoolClass];
    if (!pool.free) {
        // A chunk of at least 64 KiB and eight blocks, cut into blocks.
        uint32_t count = (kSmallestChunk + block - 1) / block;
        // The minimum takes effect for blocks above 8192 bytes: 4096 gives 16 blocks in 64 KiB,
        // while 12288 gives 6, raised to 8, which makes a chunk of 96 KiB.
        if (count < kBlocksPerChunk)
            count = kBlocksPerChunk;
        auto* chunk = static_cast<uint8_t*>(HeapTake(count * block));
        if (!chunk)
            return nullptr;
        pool.chunks.push_back(chunk);
        // Going from the last block to the first leaves the lowest address at the head of the
        // list. The link lies in the first bytes of the free block itself, so it is overwritten
        // once the block is in use.
        for (uint32_t i = count; i > 0; --i) {
            uint8_t* b = chunk + (i - 1) * block;
            *reinterpret_cast<void**>(b) = pool.free;
            pool.free = b;
        }
    }
    void* b = pool.free;
    pool.free = *static_cast<void**>(b);
    return b;
}

// Only here do chunks go back to the heap; GiveMemory returns blocks to their lists. Blocks still
// held by records go with their chunks, so no record may use its pooled data afterwards.
void TKRTileStore::FreePools()
{
    for (Pool& pool : fPools) {
        for (void* chunk : pool.chunks)
            KRFree(chunk);
        pool.chunks.clear();
        pool.free = nullptr;
    }
}

bool TKRTileStore::TakeMemory(TKRTileRecord* record)
{
    // An empty tile still gets four bytes, because taken must be nonzero for GiveMemory to
    // recognise memory it has to return.
    const uint32_t size = record->size ? record->size : 4;
    const bool pooled = !fPlain && size <= kLargestPooled;
    const uint32_t block = pooled ? (size + kPoolClass - 1) / kPoolClass * kPoolClass : size;
    // Asks the purge only for the excess: with 100000 in use, a block of 8192 and a budget of
    // 104000, that is 4192. The result is not looked at, so the budget is exceeded rather than the
    // request refused when too little can go. The 64-bit sum keeps the comparison from wrapping.
    if (!fPlain && uint64_t(fInUse) + block > fBudget)
        Purge(static_cast<uint32_t>(uint64_t(fInUse) + block - fBudget));
    void* data = pooled ? PoolTake(block) : HeapTake(block);
    if (!data && !fPlain) {
        // The system refused: give it everything that can go and ask once more.
        Purge(0xFFFFFFFF);
        // For a pooled size this can succeed though the heap is still exhausted, since the purge
        // may have put blocks of the same class on the free list.
        data = pooled ? PoolTake(block) : HeapTake(block);
    }
    if (!data)
        return false;
    record->data = data;
    record->taken = block;
    record->pooled = pooled;
    // Counts the rounded block and not the tile's size; GiveMemory subtracts the same figure from
    // taken, which keeps the total exact.
    fInUse += block;
    return true;
}

void TKRTileStore::GiveMemory(TKRTileRecord* record)
{
    // A zero taken marks a record without memory, so a second call changes nothing.
    if (!record->taken)
        return;
    if (record->pooled) {
        Pool& pool = fPools[record->taken / kPoolClass];
        *static_cast<void**>(record->data) = pool.free;
        pool.free = record->data;
    } else {
        KRFree(record->data);
    }
    fInUse -= record->taken;
    record->taken = 0;
    record->data = nullptr;
    record->flags &= ~KRTilePresent;
}

uint32_t TKRTileStore::Purge(uint32_t bytes)
{
    TKRCriticalSectionLock hold(fLock);
    uint32_t freed = 0;
    // Goes client by client, each from the least recently used end, so the first clients give up
    // their tiles before later ones are asked. The total may exceed the request by part of a
    // block, or fall short when tiles are locked, shared, never purged or cannot be written.
    for (TKRTileStoreClient* c = fFirstClient; c && freed < bytes; c = c->fNext) {
        TKRTileRecord* record = c->fLRUFirst;
        while (record && freed < bytes) {
            // Read before the purge, because PurgeRecord takes the record out of this list.
            TKRTileRecord* next = record->lruNext;
            if (record->locks == 0 && record->data && !(record->flags & KRTileShared) &&
                !(record->flags & KRTileNeverPurged))
                freed += PurgeRecord(record);
            record = next;
        }
    }
    return freed;
}

// Purges one tile at once. A tile that is null, locked, without memory, shared or never purged
// raises KRErrTileNotPurgeable, but a failed scratch write only returns 0.
uint32_t TKRTileStore::PurgeTile(TKRTile* tile)
{
    TKRCriticalSectionLock hold(fLock);
    TKRTileRecord* record = tile ? tile->head : nullptr;
    if (!record || record->locks != 0 || !record->data || (record->flags & KRTileShared) ||
        (record->flags & KRTileNeverPurged))
        KR_THROW(KRErrTileNotPurgeable);
    return PurgeRecord(record);
}

uint32_t TKRTileStore::PurgeRecord(TKRTileRecord* record)
{
    const bool valid = !(record->flags & KRTileNotValid);
    uint32_t value = 0;
    if (valid && AllWordsEqual(record->data, record->size, value)) {
        // One value throughout needs no copy: the next lock fills it in again.
        record->flags |= KRTileConstant;
        // With the changed flag gone, the write below is skipped and the memory is released
        // straight away.
        record->flags &= ~(KRTileChanged | KRTileInScratch);
        record->value = value;
        if (record->scratchOffset != KRNoScratchOffset) {
            // Uses fScratch as it is rather than GetScratchFile, so that giving up a range does
            // not create a file.
            TKRScratchFile* file = record->tile->scratch ? record->tile->scratch : fScratch.Get();
            if (file)
                file->Free(record->scratchOffset, record->size);
            record->scratchOffset = KRNoScratchOffset;
        }
    }
    // A tile whose write failed keeps its memory and stays changed: its samples exist
    // nowhere else.
    if (valid && (record->flags & KRTileChanged) && !WriteToScratch(record))
        return 0;
    // Read now, since GiveMemory sets taken to zero.
    const uint32_t freed = record->taken;
    LRURemove(record);
    GiveMemory(record);
    return freed;
}

// Writes the samples to the tile's own scratch file, or to the store's. Purge and PurgeTile
// already hold fLock when GetScratchFile takes it again, so the lock must admit the thread that
// owns it.
bool TKRTileStore::WriteToScratch(TKRTileRecord* record)
{
    TKRScratchFile* file = record->tile->scratch ? record->tile->scratch : GetScratchFile();
    if (record->scratchOffset != KRNoScratchOffset) {
        // The old range goes first and its offset is cleared, so a failed write leaves the record
        // pointing at no range; the changed flag stays set until the write has succeeded.
        file->Free(record->scratchOffset, record->size);
        record->scratchOffset = KRNoScratchOffset;
        record->flags &= ~KRTileInScratch;
    }
    uint32_t offset = KRNoScratchOffset;
    if (file->Write(record->data, record->size, offset) != KRNoErr) {
        ReportScratchFailure();
        return false;
    }
    record->scratchOffset = offset;
    record->flags |= KRTileInScratch;
    record->flags &= ~KRTileChanged;
    return true;
}

void TKRTileStore::ReportScratchFailure()
{
    // Once a run: later failures are silent. Shown later on the main thread.
    if (fReportedFailure)
        return;
    fReportedFailure = true;
    if (!gShUtilities)
        return;
    TKRDynamicString message;
    KRGetIndexedStringCurrent(message, KRScratchFailureStringList, 1);
    const TKRDynamicString empty;
    gShUtilities->AsUtilities()->PostMessage(KRScratchFailureSeverity, message, empty, empty,
                                             empty);
}

// Makes the store's file on first need; testing and creating under one lock keeps two threads from
// each making one.
TKRScratchFile* TKRTileStore::GetScratchFile()
{
    TKRCriticalSectionLock hold(fLock);
    if (!fScratch)
        TKRScratchFile::Create(fScratch);
    return fScratch.Get();
}

void TKRTileStore::SetScratchFile(TKRScratchFile* file)
{
    TKRCriticalSectionLock hold(fLock);
    fScratch = file;
}
