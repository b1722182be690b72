/*
 * Tests a pooled allocator from its size-class table up to the system blocks beneath it. Requests
 * up to 4096 bytes come from 16 KiB pages of equal-sized blocks and larger ones from the heap; a
 * 4-byte header before each block tells the free path which applies. PrivateManager tests work on
 * their own fManager, while the others use the process-wide manager and must put back whatever
 * they change, such as added classes or the allocation hook. Many checks read headers and page
 * heads directly, so they depend on that exact layout.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "support/KRPrivateMemManager.h"

namespace {

// Out of line, so the compiler does not read the header as outside the object.
__attribute__((noinline)) KRBlockHeader* Header(void* p)
{
    return reinterpret_cast<KRBlockHeader*>(reinterpret_cast<uintptr_t>(p) - 4);
}
__attribute__((noinline)) uint8_t* Opaque(void* p) { return static_cast<uint8_t*>(p); }

// Walks the class's linked list of pages; a class that has no page yet counts as 0.
int PageCount(const KRMemMgr& m, int c)
{
    int n = 0;
    for (const KRMemMgrBlock* page = m.firstPage[c]; page; page = page->next)
        ++n;
    return n;
}

class PrivateManager : public KRPrivateMemManagerTest {};

// Returns 0 when f does not throw, so 0 in an expectation means the call went through quietly.
// Exceptions of other types are not caught here.
uint32_t ExpectThrowCode(void (*f)(void*), void* p)
{
    try {
        f(p);
    } catch (const TKRException& e) {
        return static_cast<uint32_t>(e.GetCode());
    }
    return 0;
}

TEST(MemMgrClasses, LookupGivesTheSmallestClassThatHoldsTheRequest)
{
    // The index is the class number. Zeros at 0 and 9 to 11 are gaps that hold no size, which is
    // why size 33 jumps from class 8 (32 bytes) to class 12 (40 bytes).
    const int sizes[] = {0,   4,   8,   12,  16,  20,  24,   28,   32,   0,    0,    0,    40,   48,
                         56,  64,  80,  96,  112, 128, 160,  192,  224,  256,  320,  384,  448,  512,
                         640, 768, 896, 1024, 1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096};
    for (int c = 0; c < 40; ++c)
        EXPECT_EQ(KRGetClassBlockSize(c), sizes[c]) << c;
    for (int c = 40; c < 50; ++c)
        EXPECT_EQ(KRGetClassBlockSize(c), 0) << c;
    EXPECT_EQ(KRMemGetManager()->blockSize[KRMemMaxClasses], 0xFFFF);
    for (std::size_t size = 1; size <= 4096; ++size) {
        const int c = KRGetSizeClass(size);
        ASSERT_GE(KRGetClassBlockSize(c), static_cast<int>(size)) << size;
        // Every smaller class that has a size must be too small for the request; gaps are skipped
        // because their 0 says nothing about fit.
        for (int smaller = 1; smaller < c; ++smaller)
            if (KRGetClassBlockSize(smaller)) {
                ASSERT_LT(KRGetClassBlockSize(smaller), static_cast<int>(size)) << size;
            }
    }
    EXPECT_EQ(KRGetSizeClass(1), 1);
    EXPECT_EQ(KRGetSizeClass(4), 1);
    EXPECT_EQ(KRGetSizeClass(33), 12);
    EXPECT_EQ(KRGetSizeClass(400), 26);
    EXPECT_EQ(KRGetSizeClass(4096), 39);
}

TEST(MemMgrClasses, BlocksPerPage)
{
    // A page has a 32-byte head and each block costs its size plus 4. For 4-byte blocks 32 + 2044
    // * 8 is exactly 16384, and the total must stay below that, so 2043 fit. For 4096, three
    // blocks end at 12332 and a fourth would end at 16432.
    EXPECT_EQ(KRMemBlocksPerPage(4), 2043);
    EXPECT_EQ(KRMemBlocksPerPage(4096), 3);
    for (int c = 1; c < 40; ++c) {
        const int size = KRGetClassBlockSize(c);
        if (!size)
            continue;
        const int n = KRMemBlocksPerPage(size);
        EXPECT_LT(32 + n * (size + 4), 16384) << size;
        EXPECT_GE(32 + (n + 1) * (size + 4), 16384) << size;
    }
}

TEST_F(PrivateManager, APageOfFourByteBlocksServes2043Allocations)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 2043; ++i)
        blocks.push_back(KRAllocateFromPools(&fManager, 4));
    EXPECT_EQ(PageCount(fManager, 1), 1);
    KRMemMgrBlock* first = fManager.firstPage[1];
    EXPECT_EQ(first->inUse, 2043);
    // Free blocks are linked by their offset from the page head, so 0 means that none is left.
    EXPECT_EQ(first->firstFree, 0);
    EXPECT_EQ(first->pageSize, 16384u);
    EXPECT_EQ(first->blockSize, 4);
    EXPECT_EQ(first->sizeClass, 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first->firstBlock), reinterpret_cast<uint8_t*>(first) + 32);
    // The limit is where the last block ends: 32 + 2043 * 8 = 16376.
    EXPECT_EQ(static_cast<uint8_t*>(first->limit), reinterpret_cast<uint8_t*>(first) + 16384 - 8);
    // Blocks come in address order from offset 32 with a stride of 8.
    for (int i = 0; i < 2043; ++i) {
        KRBlockHeader* h = Header(blocks[i]);
        ASSERT_EQ(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(first) + 32 + 8 * i);
        ASSERT_EQ(h->tag, KRPoolBlockInUse);
        ASSERT_EQ(h->sizeClass, 1);
        ASSERT_EQ(h->offset, 32 + 8 * i);
    }
    // One byte also falls in class 1, whose only page is full, so this request must open a second
    // page.
    blocks.push_back(KRAllocateFromPools(&fManager, 1));
    EXPECT_EQ(PageCount(fManager, 1), 2);
    EXPECT_EQ(fManager.allocationCount[1], 2044u);

    // Emptying the second page gives it back; emptying the first keeps it.
    KRFreeToPools(&fManager, blocks.back());
    blocks.pop_back();
    EXPECT_EQ(PageCount(fManager, 1), 1);
    // The released page was the last to serve this class, so the manager must not keep pointing at
    // it.
    EXPECT_EQ(fManager.currentPage[1], nullptr);
    for (void* p : blocks)
        KRFreeToPools(&fManager, p);
    EXPECT_EQ(PageCount(fManager, 1), 1);
    EXPECT_EQ(fManager.firstPage[1], first);
    EXPECT_EQ(first->inUse, 0);
}

TEST_F(PrivateManager, APageOf4096ByteBlocksHoldsThree)
{
    void* a[4];
    for (void*& p : a)
        p = KRAllocateFromPools(&fManager, 4096);
    EXPECT_EQ(PageCount(fManager, 39), 2);
    // Three blocks fill the first page, so a[3] sits alone on the page linked after it.
    EXPECT_EQ(fManager.firstPage[39]->inUse, 3);
    EXPECT_EQ(fManager.firstPage[39]->next->inUse, 1);
    // Freeing a block of the first page leaves the second page, which still has one.
    KRFreeToPools(&fManager, a[0]);
    EXPECT_EQ(PageCount(fManager, 39), 2);
    KRFreeToPools(&fManager, a[3]);
    EXPECT_EQ(PageCount(fManager, 39), 1);
    KRFreeToPools(&fManager, a[1]);
    KRFreeToPools(&fManager, a[2]);
    EXPECT_EQ(PageCount(fManager, 39), 1);
}

TEST_F(PrivateManager, ADoubleFreeLeavesThePoolUnchanged)
{
    void* p = KRAllocateFromPools(&fManager, 20);
    // q keeps the in-use count at 1 after the first free, so a second decrement for p would be
    // visible.
    void* q = KRAllocateFromPools(&fManager, 20);
    KRFreeToPools(&fManager, p);
    KRMemMgrBlock before = *fManager.firstPage[5];
    // Four header bytes and the 20-byte payload, so the comparison covers the whole block.
    uint8_t bytes[24];
    std::memcpy(bytes, Header(p), sizeof bytes);
    KRFreeToPools(&fManager, p);
    EXPECT_EQ(0, std::memcmp(&before, fManager.firstPage[5], sizeof before));
    EXPECT_EQ(0, std::memcmp(bytes, Header(p), sizeof bytes));
    KRFreeToPools(&fManager, q);
}

TEST_F(PrivateManager, ADamagedFreeListRetiresThePage)
{
    void* p = KRAllocateFromPools(&fManager, 8);
    KRMemMgrBlock* page = fManager.firstPage[2];
    // p takes the slot at offset 32 and the stride is 12, so the next free header lies at 44.
    auto* next = reinterpret_cast<KRBlockHeader*>(reinterpret_cast<uint8_t*>(page) + page->firstFree);
    // Zero is neither the free tag nor an in-use tag, so the allocator can tell that the list is
    // damaged. It then drops the rest of that page's list and serves q from a new page.
    next->tag = 0x00;
    void* q = KRAllocateFromPools(&fManager, 8);
    EXPECT_EQ(page->firstFree, 0);
    EXPECT_EQ(PageCount(fManager, 2), 2);
    EXPECT_NE(reinterpret_cast<uint8_t*>(q) - reinterpret_cast<uint8_t*>(page), 44);
    KRFreeToPools(&fManager, q);
    KRFreeToPools(&fManager, p);
}

TEST(MemMgrBlocks, HeadersAndFillsShowInRealAllocations)
{
    EXPECT_EQ(KRAllocate(0), nullptr);
    // 4096 and 4097 lie on either side of the pool limit, so the two blocks must carry different
    // tags.
    void* pool = KRAllocate(4096);
    EXPECT_EQ(Header(pool)->tag, KRPoolBlockInUse);
    EXPECT_EQ(Header(pool)->sizeClass, 39);
    void* heap = KRAllocate(4097);
    const uint8_t heapHeader[] = {0xA1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(Header(heap), heapHeader, 4));
    EXPECT_GE(KRGetBlockSize(heap), 4097u);
    KRFree(heap);
    KRFree(pool);

    // The usable size is that of the class, so 33 bytes report 40.
    void* p33 = KRAllocate(33);
    EXPECT_EQ(KRGetBlockSize(p33), 40u);
    KRFree(p33);

    // A new object reads FE CA 1D AC repeated; once freed its block reads ED A5 CE DE
    // with the free tag and the pattern's second byte where the class was.
    struct Object {
        uint32_t words[9];
    };
    // Without parentheses or braces the object's words are not initialized, so the allocator's
    // fill stays readable.
    auto* object = new Object;
    uint8_t* bytes = Opaque(object);
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ(bytes[i], (0xAC1DCAFEu >> (8 * (i % 4))) & 0xFF) << i;
    KRBlockHeader* h = Header(bytes);
    EXPECT_EQ(h->tag, KRPoolBlockInUse);
    EXPECT_EQ(h->sizeClass, KRGetSizeClass(36));
    delete object;
    EXPECT_EQ(h->tag, KRPoolBlockFree);
    EXPECT_EQ(h->sizeClass, 0xA5);
    // The object has 36 bytes but its class holds 40, and the free pattern covers the whole block.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(bytes[i], (0xDECEA5EDu >> (8 * (i % 4))) & 0xFF) << i;

    auto* array = new uint8_t[5000];
    // At 5000 bytes the array is past the pool limit. The fill still reaches its end: index 4996
    // is a multiple of 4 and reads FE, 4999 reads AC.
    EXPECT_EQ(Header(Opaque(array))->tag, KRHeapBlockInUse);
    EXPECT_EQ(array[4999], 0xAC);
    EXPECT_EQ(array[4996], 0xFE);
    delete[] array;
}

TEST(MemMgrBlocks, ReallocateCopiesTheSmallerSize)
{
    struct Case {
        std::size_t from, to, copied;
    };
    // The third number is the least that must survive: the smaller of the old usable size and the
    // new request. Growing 50 to 100 keeps 56, because a 50-byte request gets a 56-byte block.
    const Case cases[] = {{100, 50, 50}, {50, 100, 56}, {8, 8, 8}, {5000, 6000, 5000}, {40, 5000, 40}};
    for (const Case& c : cases) {
        auto* p = static_cast<uint8_t*>(KRAllocate(c.from));
        const std::size_t usable = KRGetBlockSize(p);
        for (std::size_t i = 0; i < usable; ++i)
            p[i] = static_cast<uint8_t>(i + 1);
        auto* q = static_cast<uint8_t*>(KRReallocate(p, c.to));
        const std::size_t size = KRGetBlockSize(q);
        // Mark what the copy did not reach, then count the copied prefix.
        std::size_t copied = 0;
        // Counting stops at the first mismatch. Bytes beyond the copy may match by chance, so the
        // test asks for at least the expected count.
        while (copied < size && q[copied] == static_cast<uint8_t>(copied + 1))
            ++copied;
        EXPECT_GE(copied, c.copied) << c.from << " -> " << c.to;
        KRFree(q);
    }
    EXPECT_EQ(KRReallocate(KRAllocate(10), 0), nullptr);
    // The first word stands where a header would be; its low byte, 0x78, is no known tag.
    uint32_t foreign[4] = {0x12345678, 0, 0, 0};
    try {
        KRReallocate(foreign + 1, 10);
        ADD_FAILURE() << "a foreign block was reallocated";
    } catch (const TKRException& e) {
        EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010002u);
    }
}

TEST(MemMgrBlocks, ZeroedAllocationRefusesAnOverflowingProduct)
{
    EXPECT_EQ(KRAllocateZeroed(0, 10), nullptr);
    EXPECT_EQ(KRAllocateZeroed(10, 0), nullptr);
    auto* p = static_cast<uint8_t*>(KRAllocateZeroed(7, 9));
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ(p[i], 0);
    KRFree(p);
    // The first product is 0x100010000; cut to 32 bits it would look like a modest request for
    // 0x10000 bytes.
    const std::size_t overflowing[][2] = {{0x10000, 0x10001}, {SIZE_MAX, 2}, {3, SIZE_MAX / 2}};
    for (const auto& c : overflowing) {
        try {
            KRAllocateZeroed(c[0], c[1]);
            ADD_FAILURE() << c[0] << " x " << c[1];
        } catch (const TKRException& e) {
            EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010002u);
        }
    }
}

TEST(MemMgrBlocks, AlignedBlocksWorkForEveryAcceptedAlignment)
{
    for (int k = 0; k <= KRMemMaxAlignShift; ++k) {
        // The argument is a shift, not an alignment: k = 0 means 2 bytes and k = 3 means 16.
        const std::size_t alignment = std::size_t(2) << k;
        for (std::size_t size : {1u, 7u, 100u, 3000u, 9000u}) {
            auto* p = static_cast<uint8_t*>(KRAllocateAligned(size, k));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << k << " " << size;
            std::memset(p, 0x11, size);
            KRFreeAligned(p);
        }
        // The block really goes back: a pool block carries the free tag afterwards.
        auto* p = static_cast<uint8_t*>(KRAllocateAligned(8, k));
        // The byte before an aligned pointer holds the distance back to the real block. A 0 there
        // means the distance is in the four bytes before it, as it must be when it exceeds 255.
        uint32_t distance = p[-1];
        if (!distance)
            std::memcpy(&distance, p - 5, 4);
        uint8_t* block = p - distance;
        // Noted before the free, since freeing changes the tag; only a pool block's header is read
        // again afterwards.
        const bool pool = Header(block)->tag == KRPoolBlockInUse;
        KRFreeAligned(p);
        if (pool) {
            EXPECT_EQ(Header(block)->tag, KRPoolBlockFree) << k;
        }
    }
    EXPECT_EQ(KRAllocateAligned(0, 3), nullptr);
    KRFreeAligned(nullptr);
    for (int k : {-1, KRMemMaxAlignShift + 1}) {
        try {
            KRAllocateAligned(16, k);
            ADD_FAILURE() << k;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        }
    }
    // Alignment above the default makes new and delete use the aligned operators.
    struct alignas(256) Wide {
        uint8_t bytes[300];
    };
    auto* w = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 256, 0u);
    EXPECT_EQ(w->bytes[0], 0xFE);
    delete w;
}

TEST(MemMgrFaults, InconsistentHeadersAreRefusedAndNothingIsCorrupted)
{
    // A block that is not one of ours is a bad argument (0x80010005), not a lack of
    // memory.
    void (*free)(void*) = KRFree;
    // A pointer into the middle of a live block: its "tag" is payload.
    auto* live = static_cast<uint8_t*>(KRNewBlock(64));
    // The bytes at live + 4 are taken as the header, and the fill pattern puts FE in the tag's
    // place.
    EXPECT_EQ(ExpectThrowCode(free, live + 8), 0x80010005u);

    // Real pool blocks with one header byte altered.
    struct Alteration {
        const char* what;
        int byte;
        int delta;
    };
    // A 64-byte block has a stride of 68, so an offset moved by 4 matches no block start. The
    // negative delta is only a marker: the offset is then set to 2, which lies inside the 32-byte
    // page head.
    const Alteration alterations[] = {
        {"class byte", 1, 1}, {"offset off the grid", 2, 4}, {"offset below the head", 2, -32}};
    for (const Alteration& a : alterations) {
        auto* p = static_cast<uint8_t*>(KRAllocate(64));
        KRBlockHeader* h = Header(p);
        const KRBlockHeader saved = *h;
        if (a.byte == 1)
            h->sizeClass = static_cast<uint8_t>(h->sizeClass + a.delta);
        else
            h->offset = static_cast<int16_t>(a.delta < 0 ? 2 : h->offset + a.delta);
        // The page is found through the saved offset, since the altered one may point elsewhere.
        const KRMemMgrBlock* page = reinterpret_cast<KRMemMgrBlock*>(reinterpret_cast<uint8_t*>(h) - saved.offset);
        const int32_t inUse = page->inUse;
        EXPECT_EQ(ExpectThrowCode(free, p), 0x80010005u) << a.what;
        EXPECT_EQ(page->inUse, inUse) << a.what;
        *h = saved;
        KRFree(p);
    }

    // Fake headers in a buffer of our own: a pool tag whose page head is garbage, a
    // heap tag on memory the heap never gave out, and a tag that is no tag at all.
    auto* buffer = static_cast<uint8_t*>(KRAllocate(20000));
    std::memset(buffer, 0x33, 20000);
    // Tag, class 5 and a little-endian offset of 64, so the supposed page head is at buffer +
    // 7936, amid the 0x33 bytes.
    const uint8_t poolFake[] = {0xA3, 5, 64, 0};
    std::memcpy(buffer + 8000, poolFake, 4);
    EXPECT_EQ(ExpectThrowCode(free, buffer + 8004), 0x80010005u);
    const uint8_t heapFake[] = {0xA1, 0, 0, 0};
    std::memcpy(buffer + 9000, heapFake, 4);
    EXPECT_EQ(ExpectThrowCode(free, buffer + 9004), 0x80010005u);
    // The header here is plain 0x33 filler, which is no tag.
    EXPECT_EQ(ExpectThrowCode(free, buffer + 10004), 0x80010005u);
    // A block already tagged free is ignored.
    const uint8_t freeFake[] = {0xF3, 5, 0, 0};
    std::memcpy(buffer + 11000, freeFake, 4);
    EXPECT_EQ(ExpectThrowCode(free, buffer + 11004), 0u);
    KRFree(buffer);

    // delete cannot throw: it leaves a foreign block alone.
    uint32_t stack[4] = {0x77777777, 1, 2, 3};
    operator delete(Opaque(stack + 1));
    EXPECT_EQ(stack[1], 1u);

    // The refused frees must not have filled or released this block.
    EXPECT_EQ(live[0], 0xFE);
    KRFree(live);
}

TEST(MemMgrClasses, AddingAClassPastTheTableEndIsRefused)
{
    KRMemMgr* m = KRMemGetManager();
    const int16_t count = m->classCount;
    const uint16_t sentinel = m->blockSize[KRMemMaxClasses];
    std::vector<int> added;
    // The first request, -5, is stored as size 0 yet still uses up a class number. The remaining
    // slots are then filled with valid sizes until the table is full.
    for (int i = count; i < KRMemMaxClasses; ++i)
        added.push_back(KRAddSizeClass(i == count ? -5 : 24));
    ASSERT_EQ(added.size(), static_cast<std::size_t>(KRMemMaxClasses - count));
    EXPECT_EQ(added.front(), count);
    EXPECT_EQ(added.back(), KRMemMaxClasses - 1);
    EXPECT_EQ(m->blockSize[count], 0);
    EXPECT_EQ(KRAddSizeClass(32), -1);
    EXPECT_EQ(m->classCount, KRMemMaxClasses);
    EXPECT_EQ(m->blockSize[KRMemMaxClasses], sentinel);
    // Put the table back as it was for the rest of the program.
    for (int i = count; i < KRMemMaxClasses; ++i)
        m->blockSize[i] = 0;
    m->classCount = count;
    // The table has room again, so this refusal is due to the size, which is above the 4096-byte
    // limit.
    EXPECT_EQ(KRAddSizeClass(5000), -1);
}

int32_t g_hookCalls = 0;
int32_t g_hookAnswer = 0;
// Records the block even when the answer will refuse it, so user must point to a writable pointer.
int32_t CountingHook(void* block, std::size_t, void* user)
{
    ++g_hookCalls;
    *static_cast<void**>(user) = block;
    return g_hookAnswer;
}

int32_t IgnoredCallback(std::size_t) { return 1; }

TEST(MemMgrHook, TheHookDecidesAndTheBlockerSilencesIt)
{
    struct Case {
        int32_t answer;
        int32_t calls;
        bool block;
    };
    // Answer 0 keeps the block. Answer 1 asks for another try, and after four calls the allocation
    // gives up; 2 and -1 fail at once.
    const Case cases[] = {{0, 1, true}, {1, 4, false}, {2, 1, false}, {-1, 1, false}};
    for (const Case& c : cases) {
        void* seen = nullptr;
        g_hookCalls = 0;
        g_hookAnswer = c.answer;
        KRSetAllocationHook(CountingHook, &seen);
        void* p = KRHeapAllocate(100);
        KRSetAllocationHook(nullptr, nullptr);
        EXPECT_EQ(g_hookCalls, c.calls) << c.answer;
        EXPECT_EQ(p != nullptr, c.block) << c.answer;
        EXPECT_NE(seen, nullptr);
        if (p)
            KRHeapFree(p);
    }
    void* seen = nullptr;
    g_hookCalls = 0;
    // With this answer a working hook would make every allocation fail, so a non-null block proves
    // that it was silenced.
    g_hookAnswer = 2;
    KRSetAllocationHook(CountingHook, &seen);
    void* p = nullptr;
    {
        TKRAllocationHookBlocker blocker;
        p = KRHeapAllocate(100);
        EXPECT_EQ(KRGetAllocationHookBlockerValue(), 1u);
        {
            TKRAllocationHookBlocker inner;
            // The value is a flag rather than a nesting count, so it stays 1.
            EXPECT_EQ(KRGetAllocationHookBlockerValue(), 1u);
        }
        // The inner one puts back the outer one's value, not 0.
        EXPECT_EQ(KRGetAllocationHookBlockerValue(), 1u);
        void* q = KRHeapAllocate(100);
        EXPECT_NE(q, nullptr);
        KRHeapFree(q);
    }
    KRAllocationHook hook = nullptr;
    void* user = nullptr;
    KRGetAllocationHook(&hook, &user);
    KRSetAllocationHook(nullptr, nullptr);
    EXPECT_EQ(hook, &CountingHook);
    EXPECT_EQ(user, &seen);
    EXPECT_EQ(g_hookCalls, 0);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(KRGetAllocationHookBlockerValue(), 0u);
    KRHeapFree(p);

    // Setting this callback must not install an allocation hook.
    KRSetMemoryCallback(IgnoredCallback);
    KRGetAllocationHook(&hook, &user);
    EXPECT_EQ(hook, nullptr);
}

TEST(MemMgrSystem, VirtualLockedAndHandleBlocks)
{
    EXPECT_EQ(KRVirtualAllocate(0), nullptr);
    auto* v = static_cast<uint8_t*>(KRVirtualAllocate(100000));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(KRGetVirtualBlockSize(v), 100000u);
    // The word before the block stores the total size, including its own 4 bytes.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(v)[-1], 100004u);
    v[99999] = 7;
    KRVirtualFree(v);
    MEMORY_BASIC_INFORMATION info;
    // Querying does not touch the memory, so it works on a released address. MEM_FREE shows the
    // range was released, not merely decommitted.
    VirtualQuery(v - 4, &info, sizeof info);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
    KRVirtualFree(nullptr);

    auto* locked = static_cast<uint8_t*>(KRAllocateLockedPages(8192));
    ASSERT_NE(locked, nullptr);
    locked[8191] = 1;
    // The size is passed again here, and it matches the one allocated.
    KRFreeLockedPages(locked, 8192);
    KRFreeLockedPages(nullptr, 10);

    void* h = KRHandleAllocate(100);
    ASSERT_NE(h, nullptr);
    EXPECT_GE(KRHandleSize(h), 100u);
    auto* bytes = static_cast<uint8_t*>(KRHandleLock(h));
    EXPECT_EQ(bytes[99], 0);
    bytes[0] = 9;
    KRHandleUnlock(h);
    EXPECT_EQ(KRHandleResize(h, 5000), 0);
    EXPECT_GE(KRHandleSize(h), 5000u);
    // Resizing may move the block, so it is locked again for a fresh address instead of using
    // bytes. The 9 shows that the contents were carried over.
    EXPECT_EQ(static_cast<uint8_t*>(KRHandleLock(h))[0], 9);
    KRHandleUnlock(h);
    KRHandleFree(h);
    EXPECT_EQ(KRHandleSize(nullptr), 0u);
    EXPECT_EQ(KRHandleResize(nullptr, 10), -1);
    KRHandleUnlock(nullptr);

    auto* fixed = static_cast<uint8_t*>(KRLockedHandleAllocate(300));
    ASSERT_NE(fixed, nullptr);
    // GlobalHandle finds the handle from the address, so the caller needs to keep only the
    // pointer.
    EXPECT_NE(GlobalHandle(fixed), nullptr);
    fixed[299] = 3;
    KRLockedHandleFree(fixed);
}

} // namespace
