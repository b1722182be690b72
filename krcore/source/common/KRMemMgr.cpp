#include "KRMemMgr.h"

#include <cstring>
#include <new>

#include "KRException.h"
#include "KRMemFill.h"
#include "KRMemMgrInternal.h"
#include "KRPlatform.h"

namespace {

KRMemMgr* g_manager = nullptr;
void* g_heap = nullptr;
// Published only once all 100 sections exist (thread-safe mode).
KRCriticalSection** g_classLocks = nullptr;

constexpr int kDefinedClasses = 50;

void InitManager(KRMemMgr* m)
{
    std::memset(m, 0, sizeof(*m));
    for (int c = 1; c <= 8; ++c)
        m->blockSize[c] = static_cast<int16_t>(4 * c);
    // Four sizes per power of two from 40 to 4096.
    int index = 12;
    for (int base = 32; base < 4096; base *= 2)
        for (int step = 1; step <= 4; ++step)
            m->blockSize[index++] = static_cast<int16_t>(base + step * base / 4);
    m->blockSize[KRMemMaxClasses] = static_cast<int16_t>(0xFFFF);
    m->classCount = kDefinedClasses;
}

KRMemMgrBlock* PageOf(KRBlockHeader* h)
{
    return reinterpret_cast<KRMemMgrBlock*>(reinterpret_cast<uint8_t*>(h) - h->offset);
}

KRBlockHeader* HeaderAt(KRMemMgrBlock* page, int16_t offset)
{
    return reinterpret_cast<KRBlockHeader*>(reinterpret_cast<uint8_t*>(page) + offset);
}

void EnterClass(int c)
{
    if (KRCriticalSection** locks = KRMemGetClassLocks())
        KREnterCriticalSection(locks[c]);
}

void LeaveClass(int c)
{
    if (KRCriticalSection** locks = KRMemGetClassLocks())
        KRLeaveCriticalSection(locks[c]);
}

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
        // A block exists while it ends strictly before the end of the page.
        int offset = KRMemPageHeadSize;
        while (true) {
            KRBlockHeader* h = HeaderAt(page, static_cast<int16_t>(offset));
            const int nextOffset = offset + stride;
            const bool hasNext = nextOffset + stride < static_cast<int>(KRMemPageSize);
            h->tag = KRPoolBlockFree;
            h->sizeClass = static_cast<uint8_t>(c);
            h->offset = static_cast<int16_t>(hasNext ? nextOffset : 0);
            if (!hasNext)
                break;
            offset = nextOffset;
        }
    }
    EnterClass(c);
    if (!page)
        return nullptr;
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

KRBlockHeader* TakeBlock(KRMemMgr* m, int c)
{
    EnterClass(c);
    m->allocationCount[c] += 1;
    KRBlockHeader* h = nullptr;
    if (m->currentPage[c])
        h = TakeFromPage(m->currentPage[c]);
    if (!h) {
        if (!m->firstPage[c])
            AddPage(m, c);
        for (KRMemMgrBlock* page = m->firstPage[c]; page && !h; page = page->next) {
            h = TakeFromPage(page);
            if (h)
                m->currentPage[c] = page;
        }
    }
    if (!h) {
        KRMemMgrBlock* page = AddPage(m, c);
        if (page) {
            h = TakeFromPage(page);
            m->currentPage[c] = page;
        }
    }
    if (h)
        h->sizeClass = static_cast<uint8_t>(c);
    LeaveClass(c);
    return h;
}

void FreeSmallBlock(KRMemMgr* m, KRBlockHeader* h)
{
    KRMemMgrBlock* page = PageOf(h);
    const int c = page->sizeClass;
    EnterClass(c);
    const int16_t own = h->offset;
    KRFillMemory32(h, KRFreedBlockFill, page->blockSize + KRMemBlockHeaderSize);
    h->tag = KRPoolBlockFree;
    h->offset = page->firstFree;
    page->firstFree = own;
    page->inUse -= 1;
    if (page->inUse <= 0 && page != m->firstPage[c]) {
        m->currentPage[c] = nullptr;
        if (page->previous)
            page->previous->next = page->next;
        if (page->next)
            page->next->previous = page->previous;
        KRHeapFree(page);
    }
    LeaveClass(c);
}

} // namespace

KRMemMgr* KRMemGetManager()
{
    if (!g_manager) {
        auto* m = static_cast<KRMemMgr*>(KRHeapAllocate(sizeof(KRMemMgr)));
        if (!m)
            throw TKRException(KRErrOutOfMemory);
        InitManager(m);
        g_manager = m;
    }
    return g_manager;
}

KRMemMgr* KRMemPeekManager() { return g_manager; }

KRCriticalSection** KRMemGetClassLocks() { return g_classLocks; }

int KRGetSizeClass(std::size_t size)
{
    int level = 1;
    while ((std::size_t(1) << level) < size)
        ++level;
    if (level <= 5)
        return static_cast<int>(((size - 1) >> 2) + 1);
    return static_cast<int>(((size - 1) >> (level - 3)) + 4 * level - 16);
}

int KRGetClassBlockSize(int sizeClass)
{
    if (sizeClass < 0 || sizeClass >= KRMemMaxClasses)
        return 0;
    return static_cast<uint16_t>(KRMemGetManager()->blockSize[sizeClass]);
}

void* KRHeapAllocate(std::size_t size)
{
    if (!g_heap)
        g_heap = KRPlatformHeapCreate(5242880);
    if (!g_heap)
        return nullptr;
    return KRPlatformHeapAlloc(g_heap, size);
}

void KRHeapFree(void* p)
{
    if (p && g_heap)
        KRPlatformHeapFree(g_heap, p);
}

std::size_t KRHeapBlockSize(const void* p)
{
    return g_heap ? KRPlatformHeapSize(g_heap, p) : 0;
}

void* KRAllocate(std::size_t size)
{
    KRMemMgr* m = KRMemGetManager();
    if (size == 0)
        return nullptr;
    if (size > KRMemLargestPoolBlock) {
        if (size > SIZE_MAX - KRMemBlockHeaderSize)
            throw TKRException(KRErrOutOfMemory);
        auto* h = static_cast<KRBlockHeader*>(KRHeapAllocate(size + KRMemBlockHeaderSize));
        if (!h)
            throw TKRException(KRErrOutOfMemory);
        h->tag = KRHeapBlockInUse;
        h->sizeClass = 0;
        h->offset = 0;
        return h + 1;
    }
    KRBlockHeader* h = TakeBlock(m, KRGetSizeClass(size));
    if (!h)
        throw TKRException(KRErrOutOfMemory);
    return h + 1;
}

void KRFree(void* p)
{
    if (!p)
        return;
    KRBlockHeader* h = static_cast<KRBlockHeader*>(p) - 1;
    switch (h->tag) {
    case KRPoolBlockInUse:
        FreeSmallBlock(KRMemGetManager(), h);
        break;
    case KRHeapBlockInUse:
        h->tag = KRHeapBlockFree;
        KRHeapFree(h);
        break;
    default:
        // Already free, or not one of ours: nothing to give back.
        break;
    }
}

std::size_t KRGetBlockSize(const void* p)
{
    if (!p)
        return 0;
    const KRBlockHeader* h = static_cast<const KRBlockHeader*>(p) - 1;
    if (h->tag == KRHeapBlockInUse)
        return KRHeapBlockSize(h) - KRMemBlockHeaderSize;
    if (h->tag == KRPoolBlockInUse)
        return static_cast<uint16_t>(KRMemGetManager()->blockSize[h->sizeClass]);
    return 0;
}

void* KRReallocate(void* p, std::size_t newSize)
{
    if (newSize == 0) {
        KRFree(p);
        return nullptr;
    }
    if (p) {
        const uint8_t tag = (static_cast<KRBlockHeader*>(p) - 1)->tag;
        if (tag != KRHeapBlockInUse && tag != KRPoolBlockInUse)
            throw TKRException(KRErrOutOfMemory);
    }
    void* fresh = KRAllocate(newSize);
    if (p) {
        const std::size_t old = KRGetBlockSize(p);
        const std::size_t n = old < newSize ? old : newSize;
        if (n)
            KRCopyMemory(fresh, p, n);
        KRFree(p);
    }
    return fresh;
}

void* KRAllocateZeroed(std::size_t count, std::size_t size)
{
    if (count == 0 || size == 0)
        return nullptr;
    // The product of two sizes from outside can wrap: fail rather than hand out less.
    if (count > SIZE_MAX / size)
        throw TKRException(KRErrOutOfMemory);
    void* p = KRAllocate(count * size);
    std::memset(p, 0, count * size);
    return p;
}

void* KRNewBlock(std::size_t size)
{
    void* p = KRAllocate(size);
    if (p)
        KRFillMemory32(p, KRNewObjectFill, size);
    return p;
}

void KRDeleteBlock(void* p) { KRFree(p); }

void* KRNewBlockChecked(std::size_t size) { return KRNewBlock(size ? size : 1); }

// The program's allocation operators.
void* operator new(std::size_t size) { return KRNewBlockChecked(size); }
void* operator new[](std::size_t size) { return KRNewBlockChecked(size); }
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
void operator delete(void* p) noexcept { KRDeleteBlock(p); }
void operator delete[](void* p) noexcept { KRDeleteBlock(p); }
void operator delete(void* p, std::size_t) noexcept { KRDeleteBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { KRDeleteBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { KRDeleteBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { KRDeleteBlock(p); }
