#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRCountedBlock.h"
#include "KRException.h"
#include "KRThreadLocal.h"

namespace {

using ByteBlock = TKRCountedBlock<unsigned char>;

// Records every construction and destruction in order, with the element's value.
std::string g_events;

struct TTracked {
    TTracked() : value(7) { g_events += 'C'; }
    ~TTracked() { g_events += 'D'; }
    int32_t value;
};

TEST(CountedBlock, EmptyBlockHasNoStorageAndTouchesNoElement)
{
    g_events.clear();
    TKRCountedPtr<TKRCountedBlock<TTracked>> cell;
    KRNewCountedBlock<TTracked>(&cell, 0, 1);
    ASSERT_NE(cell.Get(), nullptr);
    EXPECT_EQ(cell->GetStorage(), nullptr);
    EXPECT_EQ(cell->GetCount(), 0);
    EXPECT_EQ(cell->GetRefCount(), 1u);
    cell = nullptr;
    EXPECT_EQ(g_events, "");
}

TEST(CountedBlock, EveryElementIsConstructedAndDestroyedOnce)
{
    g_events.clear();
    TKRCountedPtr<TKRCountedBlock<TTracked>> cell;
    KRNewCountedBlock<TTracked>(&cell, 5, 0);
    EXPECT_EQ(g_events, "CCCCC");
    EXPECT_EQ(cell->GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cell->GetStorage()[i].value, 7) << i;
    cell = nullptr;
    EXPECT_EQ(g_events, "CCCCCDDDDD");
}

// The zero fill runs after the elements are constructed and clears what they set.
TEST(CountedBlock, ZeroFillClearsEveryByteAfterConstruction)
{
    struct Case {
        uint8_t zeroFill;
        int32_t expected;
    };
    for (const Case& c : {Case{0, 7}, Case{1, 0}}) {
        TKRCountedPtr<TKRCountedBlock<TTracked>> cell;
        KRNewCountedBlock<TTracked>(&cell, 3, c.zeroFill);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cell->GetStorage()[i].value, c.expected) << int(c.zeroFill) << " " << i;
    }
}

// Byte, pointer and value-slot elements start as zero even without the zero fill: the
// storage is recycled memory that was written over first.
TEST(CountedBlock, ElementsStartAsZeroOnDirtyMemory)
{
    for (int32_t n : {1, 3, 4, 17, 100, 1024}) {
        {
            TKRCountedPtr<ByteBlock> dirty;
            KRNewCountedBlock<unsigned char>(&dirty, n, 0);
            for (int32_t i = 0; i < n; ++i)
                dirty->GetStorage()[i] = 0xFF;
        }
        TKRCountedPtr<ByteBlock> bytes;
        KRNewCountedBlock<unsigned char>(&bytes, n, 0);
        int nonzero = 0;
        for (int32_t i = 0; i < n; ++i)
            nonzero += bytes->GetStorage()[i] != 0;
        EXPECT_EQ(nonzero, 0) << n;

        TKRCountedPtr<TKRCountedBlock<TKRLocalStorageData>> slots;
        KRNewCountedBlock<TKRLocalStorageData>(&slots, n, 0);
        TKRCountedPtr<TKRCountedBlock<KRLocalStorageDestructor>> pointers;
        KRNewCountedBlock<KRLocalStorageDestructor>(&pointers, n, 0);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(slots->GetStorage()[i].value, nullptr) << n << " " << i;
            EXPECT_EQ(pointers->GetStorage()[i], nullptr) << n << " " << i;
        }
    }
}

// The factory releases what the cell holds before the new block exists.
TEST(CountedBlock, FactoryReleasesTheOldBlockFirst)
{
    g_events.clear();
    TKRCountedPtr<TKRCountedBlock<TTracked>> cell;
    KRNewCountedBlock<TTracked>(&cell, 2, 0);
    TKRCountedPtr<TKRCountedBlock<TTracked>>* answer = KRNewCountedBlock<TTracked>(&cell, 1, 0);
    EXPECT_EQ(answer, &cell);
    EXPECT_EQ(g_events, "CCDDC");
    EXPECT_EQ(cell->GetCount(), 1);
    EXPECT_EQ(cell->GetRefCount(), 1u);

    // A block that another holder keeps survives the factory's release.
    g_events.clear();
    TKRCountedPtr<TKRCountedBlock<TTracked>> keeper(cell.Get());
    KRNewCountedBlock<TTracked>(&cell, 1, 0);
    EXPECT_EQ(g_events, "C");
    EXPECT_EQ(keeper->GetRefCount(), 1u);
    EXPECT_NE(keeper.Get(), cell.Get());
}

TEST(CountedBlock, SharedBlockLivesUntilTheLastHolderLetsGo)
{
    g_events.clear();
    TKRCountedPtr<TKRCountedBlock<TTracked>> a;
    KRNewCountedBlock<TTracked>(&a, 2, 0);
    TKRCountedPtr<TKRCountedBlock<TTracked>> b(a.Get());
    EXPECT_EQ(a->GetRefCount(), 2u);
    a->GetStorage()[1].value = 42;
    a = nullptr;
    EXPECT_EQ(g_events, "CC");
    EXPECT_EQ(b->GetStorage()[1].value, 42);
    EXPECT_EQ(b->GetRefCount(), 1u);
    b = nullptr;
    EXPECT_EQ(g_events, "CCDD");
}

TEST(CountedBlock, QueryInterfaceAnswersNoInterfaceForEveryId)
{
    TKRCountedPtr<ByteBlock> cell;
    KRNewCountedBlock<unsigned char>(&cell, 4, 1);
    const KRInterfaceId ids[] = {
        {{0, 0, 0, 0}},
        {{0x00000000, 0x00000000, 0x000000C0, 0x46000000}}, // the unknown interface
        {{0x83EA30CF, 0x49147D91, 0x659E9EAA, 0x3E27016C}},
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
    };
    for (const KRInterfaceId& id : ids) {
        TKRCountedPtr<IKRUnknown> out;
        EXPECT_EQ(cell->QueryInterface(id, &out), KRErrNoInterface);
        EXPECT_EQ(out.Get(), nullptr);
    }
    EXPECT_EQ(cell->GetRefCount(), 1u);
}

// A count that cannot be stored fails with the cell emptied, and the block held
// there before is gone.
TEST(CountedBlock, BadCountsFailAndLeaveTheCellNull)
{
    struct Case {
        int32_t count;
        KRErr code;
    };
    const Case cases[] = {
        {-1, KRErrBadParameter},
        {INT32_MIN, KRErrBadParameter},
        {INT32_MAX, KRErrOutOfMemory},
        {0x40000000, KRErrOutOfMemory}, // 4 GiB of value slots
    };
    for (const Case& c : cases) {
        g_events.clear();
        TKRCountedPtr<TKRCountedBlock<TTracked>> cell;
        KRNewCountedBlock<TTracked>(&cell, 1, 0);
        KRErr code = 0;
        try {
            KRNewCountedBlock<TTracked>(&cell, c.count, 0);
        } catch (const TKRException& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, c.code) << c.count;
        EXPECT_EQ(cell.Get(), nullptr) << c.count;
        EXPECT_EQ(g_events, "CD") << c.count;
    }
}

} // namespace

namespace {

int32_t RejectEverything(void*, std::size_t, void*) { return 2; }

// Storage too large for the pools comes from the heap, which the hook can refuse: the
// cell was emptied first and stays empty.
TEST(CountedBlock, StorageFailureLeavesTheCellNull)
{
    g_events.clear();
    TKRCountedPtr<TKRCountedBlock<TTracked>> cell;
    KRNewCountedBlock<TTracked>(&cell, 1, 0);
    KRSetAllocationHook(RejectEverything, nullptr);
    KRErr code = 0;
    try {
        KRNewCountedBlock<TTracked>(&cell, 2000, 0);
    } catch (const TKRException& e) {
        code = e.GetCode();
    }
    KRSetAllocationHook(nullptr, nullptr);
    EXPECT_EQ(code, KRErrOutOfMemory);
    EXPECT_EQ(cell.Get(), nullptr);
    EXPECT_EQ(g_events, "CD") << "no element of the failed block was made";
}

} // namespace
