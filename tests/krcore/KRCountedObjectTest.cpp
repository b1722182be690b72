/*
 * Checks the reference counting of two counted bases, TKRCountedObject and TKRSMPCountedObject,
 * through one probe template that reports its deletion in an int owned by the test. Both bases
 * must start with a count of one, refuse QueryInterface and leave a known pattern in fields no
 * constructor sets. The SMP base alone is also driven from two threads at once, released together
 * by an event, and must end with its count intact.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "support/KRExecutionMode.h"

namespace {

// Counts its deletions so a test sees exactly when the object went.
template <class Base> class TCountedProbe : public Base {
public:
    explicit TCountedProbe(int* deletions) : fDeletions(deletions) {}
    ~TCountedProbe() override { ++*fDeletions; }

    int* fDeletions;
    uint32_t fUnset; // the constructor leaves it alone
};

using TPlainProbe = TCountedProbe<TKRCountedObject>;
using TSMPProbe = TCountedProbe<TKRSMPCountedObject>;

const KRInterfaceId kAnyId = {{0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978}};
const KRInterfaceId kZeroId = {{0, 0, 0, 0}};

template <class Probe> void ExpectCountLifecycle()
{
    int deletions = 0;
    Probe* p = new Probe(&deletions);
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(p->AddRef(), 2u);
    EXPECT_EQ(p->Release(), 1u);
    EXPECT_EQ(deletions, 0);
    // The object is gone after this call, so only the counter outside it is read.
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(deletions, 1);
}

TEST(CountedObject, CountStartsAtOneAndTheLastReleaseDeletes)
{
    ExpectCountLifecycle<TPlainProbe>();
    ExpectCountLifecycle<TSMPProbe>();
}

TEST(CountedObject, QueryInterfaceAnswersNoInterfaceAndLeavesTheSlot)
{
    int deletions = 0;
    TPlainProbe* asked = new TPlainProbe(&deletions);
    TSMPProbe* smp = new TSMPProbe(&deletions);
    TPlainProbe* held = new TPlainProbe(&deletions);
    TKRCountedPtr<IKRUnknown> slot;
    // Assignment takes a second reference, so the Release below leaves the slot as sole owner.
    // deletions is declared before slot and so outlives it, which matters because the slot's
    // destructor deletes held and the probe then writes to deletions.
    slot = held;
    held->Release(); // the slot owns it now
    for (const KRInterfaceId& id : {kAnyId, kZeroId}) {
        EXPECT_EQ(static_cast<uint32_t>(asked->QueryInterface(id, &slot)), 0x80014002u);
        EXPECT_EQ(static_cast<uint32_t>(smp->QueryInterface(id, &slot)), 0x80014002u);
        EXPECT_EQ(slot.Get(), held);
        EXPECT_EQ(held->GetRefCount(), 1u);
    }
    asked->Release();
    smp->Release();
    EXPECT_EQ(deletions, 2);
}

TEST(CountedObject, ClassAllocationFillsUnsetFields)
{
    const uint8_t pattern[4] = {0xFE, 0xCA, 0x1D, 0xAC};
    int deletions = 0;
    TPlainProbe* plain = new TPlainProbe(&deletions);
    TSMPProbe* smp = new TSMPProbe(&deletions);
    uint8_t bytes[4];
    std::memcpy(bytes, const_cast<const uint32_t*>(&plain->fUnset), 4);
    EXPECT_EQ(std::memcmp(bytes, pattern, 4), 0);
    std::memcpy(bytes, const_cast<const uint32_t*>(&smp->fUnset), 4);
    EXPECT_EQ(std::memcmp(bytes, pattern, 4), 0);
    // The fields the constructors set are not the fill.
    EXPECT_EQ(plain->GetRefCount(), 1u);
    EXPECT_EQ(plain->fDeletions, &deletions);
    plain->Release();
    smp->Release();

    // The plain base's array form fills the same way.
    struct TRecord : TKRObject {
        uint32_t a, b;
    };
    TRecord* records = new TRecord[3];
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(records);
    // The pattern repeats every four bytes from the first element and runs on across element
    // borders, so raw[5] must be pattern[1], 0xCA.
    for (std::size_t i = 0; i < sizeof(TRecord) * 3; ++i)
        ASSERT_EQ(raw[i], pattern[i % 4]) << i;
    delete[] records;
}

struct StressShared {
    TSMPProbe* object;
    HANDLE start;
    int rounds;
};

DWORD WINAPI StressThread(LPVOID param)
{
    auto* shared = static_cast<StressShared*>(param);
    WaitForSingleObject(shared->start, INFINITE);
    // Each round takes and returns two references. The test keeps its own reference meanwhile, so
    // with correct counting the count moves between 1 and 5 and cannot reach zero here.
    for (int i = 0; i < shared->rounds; ++i) {
        shared->object->AddRef();
        shared->object->AddRef();
        shared->object->Release();
        shared->object->Release();
    }
    return 0;
}

TEST(CountedObject, TwoThreadsNeverLoseACountAndDeleteOnce)
{
    KR_SKIP_WHEN_EMULATED("two workers alive at once");
    int deletions = 0;
    // The event is manual-reset and starts unsignalled: one SetEvent lets both workers go, and a
    // worker that arrives late still finds it set.
    StressShared shared{new TSMPProbe(&deletions), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                        20000};
    ASSERT_NE(shared.start, nullptr);
    HANDLE threads[2];
    for (HANDLE& t : threads) {
        t = CreateThread(nullptr, 0, StressThread, &shared, 0, nullptr);
        ASSERT_NE(t, nullptr);
    }
    SetEvent(shared.start);
    // A lost count would either delete the object early or leave it above 1.
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 120000), WAIT_OBJECT_0)
        << "stress threads did not finish";
    for (HANDLE t : threads)
        CloseHandle(t);
    CloseHandle(shared.start);
    EXPECT_EQ(deletions, 0);
    // Each thread made 40000 AddRef and 40000 Release calls, so only the reference from creation
    // is left.
    EXPECT_EQ(shared.object->GetRefCount(), 1u);
    EXPECT_EQ(shared.object->Release(), 0u);
    EXPECT_EQ(deletions, 1);
}

} // namespace
