/*
 * Serves small requests from pages divided into equal blocks, one block size per class, and larger
 * ones straight from the platform heap. Both kinds carry a header whose tag tells KRFreeToPools
 * how a block was obtained, so freeing needs no size. Pages and the manager come from
 * KRHeapAllocate, where an allocation hook may refuse memory or ask for another try. The tables
 * live in one KRMemMgr made on first use, and once KREnableThreadSafeMemory has run a lock per
 * class guards its page list. The global new and delete operators at the end take the same path.
 */
#include "KRMemMgr.h"

#include <cstring>
#include <new>

#include "KRException.h"
#include "KRMemFill.h"
#include "KRMemMgrInternal.h"
#include "KRPlatform.h"
#include "KRProgramEntry.h"
#include "KRThreadLocal.h"

namespace {

// All constant-initialised, so the manager works for static constructors run
// before main.
KRMemMgr* g_manager = nullptr;
// Created by the first HeapAllocateOnce. While it is null, freeing does nothing and the size and
// ownership queries answer 0 and false.
void* g_heap = nullptr;
// Published only once all 100 sections exist (thread-safe mode).
KRCriticalSection** g_classLocks = nullptr;
KRAllocationHook g_hook = nullptr;
void* g_hookUser = nullptr;
// The blocker value before thread-safe mode (one thread), then a thread-local key.
void* g_blockerValue = nullptr;
TKRLocalStorageKey* g_blockerKey = nullptr;
bool g_pageLocking = false;
// Fault injection (KRMemFailAllocationAt).
bool g_countAllocations = false;
// Counts up only while g_countAllocations is set, and stays readable after the counting stops.
uint32_t g_countedAllocations = 0;
uint32_t g_failAllocationAt = 0;

// KRMemInitManager fills sizes up to class 39. Classes 40 to 49 exist with block size 0, so the
// first class added by KRAddSizeClass is number 50.
constexpr int kDefinedClasses = 50;
constexpr int kHookAttempts = 4;

// Valid only for a block in use, whose offset is its own distance from the page start. In a free
// block the same field links to the next free block, so the subtraction would not reach the page
// head.
KRMemMgrBlock* PageOf(KRBlockHeader* h)
{
    return reinterpret_cast<KRMemMgrBlock*>(reinterpret_cast<uint8_t*>(h) - h->offset);
}

KRBlockHeader* HeaderAt(KRMemMgrBlock* page, int offset)
{
    return reinterpret_cast<KRBlockHeader*>(reinterpret_cast<uint8_t*>(page) + offset);
}

// The header sits directly in front of the address handed to the caller, so p must be exactly that
// address and not null.
KRBlockHeader* HeaderOf(const void* p)
{
    return static_cast<KRBlockHeader*>(const_cast<void*>(p)) - 1;
}

// Does nothing before thread-safe mode. This function and LeaveClass read g_classLocks separately,
// so the mode must not change while another thread is between the two calls, or an enter and its
// leave would not match.
void EnterClass(int c)
{
    if (KRCriticalSection** locks = g_classLocks)
        KREnterCriticalSection(locks[c]);
}

void LeaveClass(int c)
{
    if (KRCriticalSection** locks = g_classLocks)
        KRLeaveCriticalSection(locks[c]);
}

// Pops the head of the page's free list. The caller holds the class lock. The list is linked by
// offsets from the page start, and 0 ends it because the page head lies there and no block can.
KRBlockHeader* TakeFromPage(KRMemMgrBlock* page)
{
    if (page->firstFree == 0)
        return nullptr;
    KRBlockHeader* h = HeaderAt(page, page->firstFree);
    if (h->tag != KRPoolBlockFree) {
        // A damaged free list: this page serves no more allocations.
        page->firstFree = 0;
        return nullptr;
    }
    // The offset field changes its meaning here: it held the next free block and now becomes the
    // block's own position, which PageOf needs when the block is freed. The link must be read
    // before it is overwritten.
    const int16_t own = page->firstFree;
    page->firstFree = h->offset;
    h->offset = own;
    h->tag = KRPoolBlockInUse;
    page->inUse += 1;
    return h;
}

// Called with the class lock held; leaves it while the page is obtained.
KRMemMgrBlock* AddPage(KRMemMgr* m, int c)
{
    // KRHeapAllocate may call the allocation hook, which therefore runs without the class lock.
    // Other threads can change the class meanwhile, so nothing read from its page list before this
    // point may be relied on afterwards.
    LeaveClass(c);
    auto* page = static_cast<KRMemMgrBlock*>(KRHeapAllocate(KRMemPageSize));
    if (page) {
        const int size = m->blockSize[c];
        const int stride = size + KRMemBlockHeaderSize;
        page->next = nullptr;
        page->previous = nullptr;
        page->firstFree = KRMemPageHeadSize;
        page->reserved = 0;
        page->pageSize = KRMemPageSize;
        page->inUse = 0;
        page->sizeClass = static_cast<uint16_t>(c);
        page->blockSize = static_cast<int16_t>(size);
        page->firstBlock = HeaderAt(page, KRMemPageHeadSize);
        page->limit = reinterpret_cast<uint8_t*>(page) + KRMemPageSize - size - 4;
        // Links the blocks in address order. Block k lies at KRMemPageHeadSize + k * stride and
        // names block k + 1 as its successor; the last one stores 0 to end the list.
        const int count = KRMemBlocksPerPage(size);
        for (int k = 0; k < count; ++k) {
            KRBlockHeader* h = HeaderAt(page, KRMemPageHeadSize + k * stride);
            h->tag = KRPoolBlockFree;
            h->sizeClass = static_cast<uint8_t>(c);
            h->offset =
                static_cast<int16_t>(k + 1 < count ? KRMemPageHeadSize + (k + 1) * stride : 0);
        }
    }
    // The lock is taken again even when no page was obtained, because the caller leaves it on
    // every path.
    EnterClass(c);
    if (!page)
        return nullptr;
    // The end of the list is searched only now, since another thread may have appended a page
    // while the lock was open.
    if (!m->firstPage[c]) {
        m->firstPage[c] = page;
    } else {
        KRMemMgrBlock* last = m->firstPage[c];
        while (last->next)
            last = last->next;
        last->next = page;
        page->previous = last;
    }
    return page;
}

// Tries the page that served last, then every page of the class from the front, and finally a new
// page. Returns null only when no page could be obtained; the caller turns that into an exception.
KRBlockHeader* TakeBlock(KRMemMgr* m, int c)
{
    EnterClass(c);
    m->allocationCount[c] += 1;
    KRBlockHeader* h = nullptr;
    if (m->currentPage[c])
        h = TakeFromPage(m->currentPage[c]);
    if (!h) {
        // A class without pages gets its first one here, and the loop below then finds it. If that
        // fails, the loop has nothing to visit and AddPage is tried once more further down.
        if (!m->firstPage[c])
            AddPage(m, c);
        for (KRMemMgrBlock* page = m->firstPage[c]; page && !h; page = page->next) {
            h = TakeFromPage(page);
            if (h)
                m->currentPage[c] = page;
        }
    }
    if (!h) {
        if (KRMemMgrBlock* page = AddPage(m, c)) {
            h = TakeFromPage(page);
            m->currentPage[c] = page;
        }
    }
    // FreeSmallBlock overwrites the whole header with the fill pattern and restores only the tag
    // and the offset, so the class must be written again for a reused block.
    if (h)
        h->sizeClass = static_cast<uint8_t>(c);
    LeaveClass(c);
    return h;
}

// An in-use pool header must lead to a page head that agrees with it: an offset on
// the page's block grid, the same class and a head that points at itself (and, under
// the lock, a page linked into its class's list). Anything else is not ours.
bool IsConsistentPoolBlock(const KRMemMgr* m, KRBlockHeader* h)
{
    // The offset is checked before the page head is read, because PageOf depends on it.
    const int offset = h->offset;
    if (offset < static_cast<int>(KRMemPageHeadSize) || (offset & 3) != 0)
        return false;
    KRMemMgrBlock* page = PageOf(h);
    const int c = h->sizeClass;
    // The class is compared with classCount first, since it then indexes the size table. Requiring
    // a positive block size also rejects classes that have a number but no size.
    if (c >= m->classCount || page->pageSize != KRMemPageSize || page->sizeClass != c ||
        page->blockSize != static_cast<int16_t>(m->blockSize[c]) || page->blockSize <= 0 ||
        page->firstBlock != HeaderAt(page, KRMemPageHeadSize) || page->inUse <= 0)
        return false;
    const int stride = page->blockSize + KRMemBlockHeaderSize;
    // The last condition matches KRMemBlocksPerPage: a block must end strictly before the end of
    // the page.
    return (offset - static_cast<int>(KRMemPageHeadSize)) % stride == 0 &&
           offset + stride < static_cast<int>(KRMemPageSize);
}

// Under the class lock: the page must be linked into its class's list.
bool IsLinkedPage(const KRMemMgr* m, const KRMemMgrBlock* page)
{
    return page->previous ? page->previous->next == page : m->firstPage[page->sizeClass] == page;
}

// Puts the block at the front of its page's free list, so it is the next one taken from that page.
// The header must already have passed IsConsistentPoolBlock, because the page is found through it.
void FreeSmallBlock(KRMemMgr* m, KRBlockHeader* h)
{
    KRMemMgrBlock* page = PageOf(h);
    const int c = page->sizeClass;
    EnterClass(c);
    // The lock is released before the throw, since nothing else would release it and the class
    // would stay blocked.
    if (!IsLinkedPage(m, page)) {
        LeaveClass(c);
        KR_THROW(KRErrBadParameter);
    }
    // The fill below covers the header too, so the block's own offset must be saved first.
    const int16_t own = h->offset;
    KRFillMemory32(KRFreedBlockFill, h, page->blockSize + KRMemBlockHeaderSize);
    h->tag = KRPoolBlockFree;
    h->offset = page->firstFree;
    page->firstFree = own;
    page->inUse -= 1;
    // The first page of a class is kept even when empty, so a class in use does not fetch and
    // return a page over and over. Other empty pages are unlinked and given back.
    if (page->inUse <= 0 && page != m->firstPage[c]) {
        // Cleared whichever page was current. It may be the one about to be released, and if not,
        // the next TakeBlock merely searches the list again.
        m->currentPage[c] = nullptr;
        if (page->previous)
            page->previous->next = page->next;
        if (page->next)
            page->next->previous = page->previous;
        KRHeapFree(page);
    }
    LeaveClass(c);
}

void* BlockerValue()
{
    return g_blockerKey ? KRGetLocalStorageValue(g_blockerKey) : g_blockerValue;
}

void SetBlockerValue(void* value)
{
    if (g_blockerKey)
        KRSetLocalStorageValue(g_blockerKey, value);
    else
        g_blockerValue = value;
}

// One attempt on the platform heap, without the hook. If the heap cannot be created the result is
// null, and the next call tries to create it again.
void* HeapAllocateOnce(std::size_t size)
{
    if (!g_heap)
        g_heap = KRPlatformHeapCreate(KRMemHeapInitialSize);
    if (!g_heap)
        return nullptr;
    return KRPlatformHeapAlloc(g_heap, size);
}

} // namespace

// Classes 1 to 8 hold 4 to 32 bytes in steps of 4. The loop starts at class 12 with 40, 48, 56 and
// 64, goes on with 80, 96, 112 and 128, and reaches 4096 at class 39. Classes 0 and 9 to 11 keep
// size 0. The numbering must agree with the formula in KRGetSizeClass.
void KRMemInitManager(KRMemMgr* m)
{
    std::memset(m, 0, sizeof(*m));
    for (int c = 1; c <= 8; ++c)
        m->blockSize[c] = static_cast<uint16_t>(4 * c);
    // Four sizes per power of two from 40 to 4096.
    int index = 12;
    for (int base = 32; base < 4096; base *= 2)
        for (int step = 1; step <= 4; ++step)
            m->blockSize[index++] = static_cast<uint16_t>(base + step * base / 4);
    m->blockSize[KRMemMaxClasses] = 0xFFFF;
    m->classCount = kDefinedClasses;
}

// The manager comes from KRHeapAllocate and not from KRAllocate, which would need a manager
// already. The global is set only after the tables are filled.
KRMemMgr* KRMemGetManager()
{
    if (!g_manager) {
        auto* m = static_cast<KRMemMgr*>(KRHeapAllocate(sizeof(KRMemMgr)));
        if (!m)
            throw TKRException(KRErrOutOfMemory);
        KRMemInitManager(m);
        g_manager = m;
    }
    return g_manager;
}

KRMemMgr* KRMemPeekManager() { return g_manager; }

// Blocks of the forgotten pools stay where they are; they are never given back.
void KRForgetMemoryPools() { g_manager = nullptr; }

KRCriticalSection** KRMemGetClassLocks() { return g_classLocks; }

int KRMemBlocksPerPage(int blockSize)
{
    // The first block always exists; a further one only while it ends strictly
    // before the end of the page.
    const int stride = blockSize + static_cast<int>(KRMemBlockHeaderSize);
    int count = 1;
    while (static_cast<int>(KRMemPageHeadSize) + (count + 1) * stride <
           static_cast<int>(KRMemPageSize))
        ++count;
    return count;
}

// Calculates the class without looking at the table. At level 6, a size of 50 gives (49 >> 3) + 24
// - 16 = 14, the class of 56-byte blocks. Size 32 at level 5 gives (31 >> 2) + 1 = 8. The size
// must be neither 0, which would wrap in size - 1, nor too large for the int16_t cast;
// KRAllocateFromPools sorts out both cases first.
int KRGetSizeClass(std::size_t size)
{
    const int level = KRSizeClassOf(static_cast<int16_t>(size));
    if (level <= 5)
        return static_cast<int>(((size - 1) >> 2) + 1);
    return static_cast<int>(((size - 1) >> (level - 3)) + 4 * level - 16);
}

// Returns 0 for a class outside the table as well as for a class that has no size.
int KRGetClassBlockSize(int sizeClass)
{
    KRMemMgr* m = KRMemGetManager();
    if (sizeClass < 0 || sizeClass >= m->classCount)
        return 0;
    return m->blockSize[sizeClass];
}

// Returns the new class number, or -1 when the table is full or the block too large. Ordinary
// allocations are not affected, because KRGetSizeClass does not consult the table.
int KRAddSizeClass(int32_t blockSize)
{
    KRMemMgr* m = KRMemGetManager();
    // The table has room for KRMemMaxClasses classes, and a page must hold a block.
    if (m->classCount >= KRMemMaxClasses || blockSize > static_cast<int32_t>(KRMemLargestPoolBlock))
        return -1;
    const int c = m->classCount;
    m->blockSize[c] = static_cast<uint16_t>(blockSize > 0 ? blockSize : 0);
    m->classCount = static_cast<int16_t>(c + 1);
    return c;
}

// The hook sees each result, null included. Answer 0 accepts it as it is, 1 frees it and tries
// again, and other answers free it and give null. A hook that keeps answering 1 is called four
// times before the request fails.
void* KRHeapAllocate(std::size_t size)
{
    if (!g_hook || BlockerValue())
        return HeapAllocateOnce(size);
    for (int attempt = 1;; ++attempt) {
        void* p = HeapAllocateOnce(size);
        const int32_t answer = g_hook(p, size, g_hookUser);
        if (answer == 0)
            return p;
        KRHeapFree(p);
        if (answer != 1 || attempt >= kHookAttempts)
            return nullptr;
    }
}

void KRHeapFree(void* p)
{
    if (p && g_heap)
        KRPlatformHeapFree(g_heap, p);
}

std::size_t KRHeapBlockSize(const void* p) { return g_heap ? KRPlatformHeapSize(g_heap, p) : 0; }

bool KRHeapOwns(const void* p) { return g_heap && KRPlatformHeapOwns(g_heap, p); }

void KRSetAllocationHook(KRAllocationHook hook, void* user)
{
    g_hook = hook;
    g_hookUser = user;
}

void KRGetAllocationHook(KRAllocationHook* hook, void** user)
{
    if (hook)
        *hook = g_hook;
    if (user)
        *user = g_hookUser;
}

void KRSetMemoryCallback(KRMemoryCallback) {}

// Switches the hook off for the lifetime of the object. Blockers may be nested: each restores the
// value it found, so the hook returns when the outermost one ends. In thread-safe mode this
// concerns the current thread only.
TKRAllocationHookBlocker::TKRAllocationHookBlocker() : fPrevious(BlockerValue())
{
    SetBlockerValue(reinterpret_cast<void*>(1));
}

TKRAllocationHookBlocker::~TKRAllocationHookBlocker() { SetBlockerValue(fPrevious); }

uintptr_t KRGetAllocationHookBlockerValue() { return reinterpret_cast<uintptr_t>(BlockerValue()); }

// Must run while no other thread uses the manager, since allocations made before the locks are
// published take none.
void KREnableThreadSafeMemory()
{
    if (g_classLocks)
        return;
    TKRLocalStorageKey* key = KRNewLocalStorageKey();
    // Carries the blocker value of the calling thread over, so a TKRAllocationHookBlocker alive
    // across the switch keeps working.
    KRSetLocalStorageValue(key, g_blockerValue);
    g_blockerKey = key;
    auto** locks = static_cast<KRCriticalSection**>(KRAllocate(KRMemMaxClasses * sizeof(void*)));
    for (int c = 0; c < KRMemMaxClasses; ++c)
        locks[c] = KRNewCriticalSection();
    // Published only now: a half-made array must never be entered.
    g_classLocks = locks;
}

// Returns to the mode for one thread. Only the calling thread's blocker value survives, and no
// other thread may be inside the manager.
void KRLeaveThreadSafeMemory()
{
    KRCriticalSection** locks = g_classLocks;
    if (!locks)
        return;
    if (TKRLocalStorageKey* key = g_blockerKey) {
        g_blockerValue = KRGetLocalStorageValue(key);
        g_blockerKey = nullptr;
        KRFreeLocalStorageKey(key);
    }
    // Must be cleared before the sections are freed: the KRFree below goes through EnterClass,
    // which would otherwise enter a section that no longer exists.
    g_classLocks = nullptr;
    for (int c = 0; c < KRMemMaxClasses; ++c)
        KRFreeCriticalSection(locks[c]);
    KRFree(locks);
}

bool KRIsThreadSafeMemory() { return g_classLocks != nullptr; }

// Restarts the count and makes the nth request of non-zero size throw. With nth = 3, two requests
// succeed, the third throws and the fourth succeeds again. With nth = 0 the requests are just
// counted.
void KRMemFailAllocationAt(uint32_t nth)
{
    g_countedAllocations = 0;
    g_failAllocationAt = nth;
    g_countAllocations = true;
}

uint32_t KRMemCountedAllocations() { return g_countedAllocations; }

void KRMemStopFailingAllocations()
{
    g_countAllocations = false;
    g_failAllocationAt = 0;
}

// Returns null only for size 0; every other failure is thrown.
void* KRAllocateFromPools(KRMemMgr* m, std::size_t size)
{
    if (size == 0)
        return nullptr;
    if (g_countAllocations && ++g_countedAllocations == g_failAllocationAt)
        throw TKRException(KRErrOutOfMemory);
    if (size > KRMemLargestPoolBlock) {
        // Adding the header to a size near SIZE_MAX would wrap and give a tiny block.
        if (size > SIZE_MAX - KRMemBlockHeaderSize)
            throw TKRException(KRErrOutOfMemory);
        auto* h = static_cast<KRBlockHeader*>(KRHeapAllocate(size + KRMemBlockHeaderSize));
        if (!h)
            throw TKRException(KRErrOutOfMemory);
        h->tag = KRHeapBlockInUse;
        // KRFreeToPools requires both fields to be 0 in a heap block and refuses it otherwise.
        h->sizeClass = 0;
        h->offset = 0;
        return h + 1;
    }
    KRBlockHeader* h = TakeBlock(m, KRGetSizeClass(size));
    if (!h)
        throw TKRException(KRErrOutOfMemory);
    return h + 1;
}

// Decides by the header's tag alone, then checks the rest of the header before touching any list
// or the heap.
void KRFreeToPools(KRMemMgr* m, void* p)
{
    if (!p)
        return;
    KRBlockHeader* h = HeaderOf(p);
    switch (h->tag) {
    // A block that is not one of ours is a bad argument, not a lack of memory.
    case KRPoolBlockInUse:
        if (!IsConsistentPoolBlock(m, h))
            KR_THROW(KRErrBadParameter);
        FreeSmallBlock(m, h);
        break;
    case KRHeapBlockInUse:
        if (h->sizeClass != 0 || h->offset != 0 || !KRHeapOwns(h))
            KR_THROW(KRErrBadParameter);
        // The tag has to change before the release, because afterwards the memory belongs to the
        // platform heap.
        h->tag = KRHeapBlockFree;
        KRHeapFree(h);
        break;
    case KRPoolBlockFree:
    case KRHeapBlockFree:
        // Already free: nothing to give back.
        break;
    default:
        KR_THROW(KRErrBadParameter);
    }
}

void* KRAllocate(std::size_t size) { return KRAllocateFromPools(KRMemGetManager(), size); }

void KRFree(void* p)
{
    if (p)
        KRFreeToPools(KRMemGetManager(), p);
}

// For a pool block this is the size of its class, not the size asked for: a request of 50 bytes
// reports 56. Free blocks and unknown tags give 0.
std::size_t KRGetBlockSize(const void* p)
{
    if (!p)
        return 0;
    const KRBlockHeader* h = HeaderOf(p);
    if (h->tag == KRHeapBlockInUse)
        return KRHeapBlockSize(h) - KRMemBlockHeaderSize;
    if (h->tag == KRPoolBlockInUse) {
        const KRMemMgr* m = KRMemGetManager();
        return h->sizeClass < m->classCount ? m->blockSize[h->sizeClass] : 0;
    }
    return 0;
}

// Moves the contents to a new block even when the old one would be large enough. The new block is
// obtained first, so if that throws, p is still valid and unchanged.
void* KRReallocateRaw(void* p, std::size_t newSize)
{
    if (newSize == 0) {
        KRFree(p);
        return nullptr;
    }
    void* fresh = KRAllocate(newSize);
    if (p) {
        const std::size_t old = KRGetBlockSize(p);
        // Growing a block requested with 50 bytes to 100 copies 56 bytes, the whole block of its
        // class; shrinking copies newSize.
        const std::size_t n = old < newSize ? old : newSize;
        if (n)
            KRCopyMemory(fresh, p, static_cast<int32_t>(n));
        KRFree(p);
    }
    return fresh;
}

// Refuses a block that is not in use before anything is allocated. KRReallocateRaw would copy
// nothing from it and return a fresh block.
void* KRReallocate(void* p, std::size_t newSize)
{
    if (p && newSize != 0) {
        const uint8_t tag = HeaderOf(p)->tag;
        if (tag != KRHeapBlockInUse && tag != KRPoolBlockInUse)
            throw TKRException(KRErrOutOfMemory);
    }
    return KRReallocateRaw(p, newSize);
}

void* KRAllocateZeroed(std::size_t count, std::size_t size)
{
    if (count == 0 || size == 0)
        return nullptr;
    // The product of two sizes from outside can wrap: fail rather than hand out less.
    if (count > SIZE_MAX / size || count * size > INT32_MAX)
        throw TKRException(KRErrOutOfMemory);
    // Cannot be null here, since neither factor is 0 and KRAllocate throws on failure. The limit
    // of INT32_MAX above keeps the length within the fill's int32_t.
    void* p = KRAllocate(count * size);
    KRFillMemory32(0, p, static_cast<int32_t>(count * size));
    return p;
}

void* KRNewBlock(std::size_t size)
{
    void* p = KRAllocate(size);
    if (p)
        KRFillMemory32(KRNewObjectFill, p, static_cast<int32_t>(size));
    return p;
}

void KRDeleteBlock(void* p) { KRFree(p); }

// operator new must return a usable address even for size 0, for which KRAllocate gives null, so
// one byte is requested.
void* KRNewBlockChecked(std::size_t size) { return KRNewBlock(size ? size : 1); }

namespace {

// A block of size bytes at an address that is a multiple of alignment (a power of two
// of at least 2). Up to 128 the distance from the block's start fits the byte before
// the address. Beyond, that byte is 0 and the distance is the 32-bit word before it,
// so every alignment frees right.
void* AllocateAlignedBlock(std::size_t size, std::size_t alignment)
{
    const bool wide = alignment > 128;
    const std::size_t reserve = wide ? 5 : 1;
    if (alignment > SIZE_MAX / 2 || size > SIZE_MAX - alignment - reserve)
        throw TKRException(KRErrOutOfMemory);
    auto* block = static_cast<uint8_t*>(KRAllocate(size + alignment + reserve));
    // Starting reserve bytes in leaves room for the stored distance. With alignment 16 and a block
    // at 0x1004, start is 0x1005, aligned is 0x1010 and the distance is 12. In the narrow case the
    // distance runs from 1 to 128, so it is never 0 and that value can mark the wide form.
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) + reserve;
    const uintptr_t aligned = (start + alignment - 1) & ~(uintptr_t(alignment) - 1);
    auto* p = reinterpret_cast<uint8_t*>(aligned);
    const uint32_t distance = static_cast<uint32_t>(p - block);
    if (wide) {
        p[-1] = 0;
        std::memcpy(p - 5, &distance, 4);
    } else {
        p[-1] = static_cast<uint8_t>(distance);
    }
    return p;
}

} // namespace

// The alignment is 2 << k: k = 0 gives 2 and k = 3 gives 16.
void* KRAllocateAligned(std::size_t size, int k)
{
    if (k < 0 || k > KRMemMaxAlignShift)
        throw TKRException(KRErrBadParameter);
    if (size == 0)
        return nullptr;
    return AllocateAlignedBlock(size, std::size_t(2) << k);
}

void* KRNewAlignedBlock(std::size_t size, std::size_t alignment)
{
    // The allocation operators' alignments are powers of two; anything else is a
    // bad argument.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        KR_THROW(KRErrBadParameter);
    void* p = AllocateAlignedBlock(size ? size : 1, alignment < 2 ? 2 : alignment);
    KRFillMemory32(KRNewObjectFill, p, static_cast<int32_t>(size));
    return p;
}

void KRDeleteAlignedBlock(void* p) { KRFreeAligned(p); }

// The address must come from AllocateAlignedBlock, since the bytes in front of it are read as the
// distance. With 12 stored before 0x1010, the block at 0x1004 is freed.
void KRFreeAligned(void* p)
{
    if (!p)
        return;
    auto* q = static_cast<uint8_t*>(p);
    uint32_t distance = q[-1];
    if (distance == 0)
        std::memcpy(&distance, q - 5, 4);
    KRFree(q - distance);
}

// Keeps the total length in the 4 bytes before the returned address, so KRVirtualFree needs no
// size. A request of 100 stores 104, and the address lies 4 bytes past the start of the region.
void* KRVirtualAllocate(std::size_t size)
{
    if (size == 0 || size > SIZE_MAX - 4)
        return nullptr;
    auto* block = static_cast<uint32_t*>(KRPlatformVirtualAllocate(size + 4));
    if (!block)
        return nullptr;
    block[0] = static_cast<uint32_t>(size + 4);
    return block + 1;
}

void KRVirtualFree(void* p)
{
    if (!p)
        return;
    uint32_t* block = static_cast<uint32_t*>(p) - 1;
    KRPlatformVirtualFree(block, block[0]);
}

std::size_t KRGetVirtualBlockSize(const void* p)
{
    return p ? static_cast<const uint32_t*>(p)[-1] - 4 : 0;
}

// The result also decides whether KRAllocateLockedPages really locks. Until a call here succeeds,
// its pages are returned without being locked.
bool KRSetWorkingSetSize(std::size_t* minimum, std::size_t* maximum)
{
    g_pageLocking = KRPlatformSetWorkingSetSize(minimum, maximum);
    return g_pageLocking;
}

void* KRAllocateLockedPages(std::size_t size)
{
    if (size == 0)
        return nullptr;
    void* p = KRPlatformVirtualAllocate(size);
    if (!p)
        return nullptr;
    if (g_pageLocking && !KRPlatformLockPages(p, size)) {
        KRPlatformVirtualFree(p, size);
        return nullptr;
    }
    return p;
}

// No length is stored with these pages, so the caller must pass the size used for the allocation.
void KRFreeLockedPages(void* p, std::size_t size)
{
    if (!p)
        return;
    if (g_pageLocking)
        KRPlatformUnlockPages(p, size);
    KRPlatformVirtualFree(p, size);
}

void* KRHandleAllocate(std::size_t size) { return KRPlatformHandleAllocate(size); }
void* KRHandleLock(void* handle) { return handle ? KRPlatformHandleLock(handle) : nullptr; }

void KRHandleUnlock(void* handle)
{
    if (handle)
        KRPlatformHandleUnlock(handle);
}

void KRHandleFree(void* handle)
{
    if (handle)
        KRPlatformHandleFree(handle);
}

std::size_t KRHandleSize(void* handle) { return handle ? KRPlatformHandleSize(handle) : 0; }

// Returns 0 on success and -1 for a null handle or a failed resize.
int32_t KRHandleResize(void* handle, std::size_t size)
{
    return handle && KRPlatformHandleResize(handle, size) ? 0 : -1;
}

// Failure is thrown here, whereas KRHandleAllocate passes on whatever the platform returns.
void* KRLockedHandleAllocate(std::size_t size)
{
    void* p = KRPlatformFixedHandleAllocate(size);
    if (!p)
        throw TKRException(KRErrOutOfMemory);
    return p;
}

void KRLockedHandleFree(void* address)
{
    if (address)
        KRPlatformFixedHandleFree(address);
}

// The program's allocation operators. The delete forms cannot throw: a block that
// KRFree refuses (not one of ours) is left alone.
namespace {

void DeleteQuietly(void* p) noexcept
{
    // An exception leaving a noexcept function would end the program through std::terminate.
    try {
        KRDeleteBlock(p);
    } catch (...) {
    }
}

void* NewAligned(std::size_t size, std::align_val_t alignment)
{
    return KRNewAlignedBlock(size, static_cast<std::size_t>(alignment));
}

void DeleteAlignedQuietly(void* p) noexcept
{
    try {
        KRFreeAligned(p);
    } catch (...) {
    }
}

} // namespace

void* operator new(std::size_t size) { return KRNewBlockChecked(size); }
void* operator new[](std::size_t size) { return KRNewBlockChecked(size); }
// The nothrow form must report failure as null, so the exception from KRAllocate is caught here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return KRNewBlockChecked(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept
{
    return operator new(size, t);
}
void operator delete(void* p) noexcept { DeleteQuietly(p); }
void operator delete[](void* p) noexcept { DeleteQuietly(p); }
// The size is ignored in the sized forms, since the block's header already tells how to free it.
void operator delete(void* p, std::size_t) noexcept { DeleteQuietly(p); }
void operator delete[](void* p, std::size_t) noexcept { DeleteQuietly(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { DeleteQuietly(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { DeleteQuietly(p); }

void* operator new(std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return NewAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t& t) noexcept
{
    return operator new(size, a, t);
}
// Aligned blocks need their own delete: the address is not the start of the block, so KRFree would
// look for a header in the wrong place.
void operator delete(void* p, std::align_val_t) noexcept { DeleteAlignedQuietly(p); }
void operator delete[](void* p, std::align_val_t) noexcept { DeleteAlignedQuietly(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { DeleteAlignedQuietly(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { DeleteAlignedQuietly(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteAlignedQuietly(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteAlignedQuietly(p);
}
