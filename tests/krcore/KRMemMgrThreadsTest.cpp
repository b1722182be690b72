// The memory manager's thread-safe mode with real system threads. Every wait has a
// time-out: a thread that does not finish fails the test and is ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "KRThreadLocal.h"
#include "support/KRExecutionMode.h"

namespace {

constexpr DWORD kWatchdog = 180000;

struct TChurnResult {
    uint32_t seed = 0;
    uint8_t signature = 0;
    int rounds = 0;
    int badNewFills = 0;   // a new block not filled with the object pattern
    int badSignatures = 0; // a live block written over by someone else
    int blocks = 0;
    bool ownBlockerSeen = false;
    bool othersBlockerSeen = true;
    bool finished = false;
};

// The bytes KRNewBlock leaves: the pattern in whole words, its low byte after them.
bool HasNewObjectFill(const uint8_t* p, std::size_t size)
{
    const uint8_t pattern[4] = {0xFE, 0xCA, 0x1D, 0xAC};
    const std::size_t whole = size / 4 * 4;
    for (std::size_t i = 0; i < size; ++i)
        if (p[i] != (i < whole ? pattern[i % 4] : 0xFE))
            return false;
    return true;
}

// Allocates and frees blocks of random sizes (pool classes and now and then the
// heap), checks each new block's fill, marks it with this thread's signature and checks
// that the mark is whole when the block is freed.
void Churn(TChurnResult& r)
{
    struct Live {
        uint8_t* p;
        std::size_t size;
    };
    std::vector<Live> live(150, Live{nullptr, 0});
    uint32_t seed = r.seed;
    for (int i = 0; i < r.rounds; ++i) {
        seed = seed * 1103515245u + 12345u;
        Live& slot = live[(seed >> 8) % live.size()];
        if (slot.p) {
            for (std::size_t k = 0; k < slot.size; ++k)
                if (slot.p[k] != r.signature) {
                    ++r.badSignatures;
                    break;
                }
            KRFree(slot.p);
        }
        seed = seed * 1103515245u + 12345u;
        const std::size_t size =
            (seed >> 28) == 0 ? 4097 + (seed >> 8) % 3000 : 1 + (seed >> 12) % 700;
        slot.p = static_cast<uint8_t*>(KRNewBlock(size));
        slot.size = size;
        ++r.blocks;
        if (!HasNewObjectFill(slot.p, size))
            ++r.badNewFills;
        for (std::size_t k = 0; k < size; ++k)
            slot.p[k] = r.signature;
    }
    for (Live& slot : live)
        KRFree(slot.p);
}

DWORD WINAPI ChurnThread(void* parameter)
{
    auto* r = static_cast<TChurnResult*>(parameter);
    // A worker with a table of its own has its own blocker value.
    KRCreateThreadLocalTable();
    r->othersBlockerSeen = KRGetAllocationHookBlockerValue() != 0;
    {
        TKRAllocationHookBlocker blocker;
        r->ownBlockerSeen = KRGetAllocationHookBlockerValue() == 1;
        Churn(*r);
    }
    if (KRGetAllocationHookBlockerValue() != 0)
        r->ownBlockerSeen = false;
    KRDeleteThreadLocalTable();
    r->finished = true;
    return 0;
}

// Every page of every class agrees with its blocks' tags.
void ExpectWholePools()
{
    const KRMemMgr* m = KRMemGetManager();
    for (int c = 1; c < m->classCount; ++c) {
        for (const KRMemMgrBlock* page = m->firstPage[c]; page; page = page->next) {
            ASSERT_EQ(page->sizeClass, c);
            if (page->next) {
                ASSERT_EQ(page->next->previous, page) << c;
            }
            const int n = KRMemBlocksPerPage(page->blockSize);
            int used = 0, free = 0;
            for (int k = 0; k < n; ++k) {
                const auto* h = reinterpret_cast<const KRBlockHeader*>(
                    reinterpret_cast<const uint8_t*>(page) + KRMemPageHeadSize +
                    k * (page->blockSize + KRMemBlockHeaderSize));
                used += h->tag == KRPoolBlockInUse;
                free += h->tag == KRPoolBlockFree;
            }
            ASSERT_EQ(used, page->inUse) << c;
            ASSERT_EQ(used + free, n) << c;
        }
    }
}

// Runs the churn on the main thread and on workers at once, in thread-safe mode.
void RunStress(int workers, int rounds)
{
    ASSERT_LE(workers, 7);
    KREnableThreadSafeMemory();
    ASSERT_TRUE(KRIsThreadSafeMemory());
    KRCriticalSection** locks = KRMemGetClassLocks();
    ASSERT_NE(locks, nullptr);
    for (int c = 0; c < KRMemMaxClasses; ++c)
        ASSERT_NE(locks[c], nullptr);
    TChurnResult results[8];
    HANDLE threads[8] = {};
    {
        TKRAllocationHookBlocker blocker;
        for (int i = 0; i <= workers; ++i) {
            results[i].seed = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
            results[i].signature = static_cast<uint8_t>(0x11 * (i + 1));
            results[i].rounds = rounds;
        }
        for (int i = 1; i <= workers; ++i) {
            threads[i] = CreateThread(nullptr, 0, ChurnThread, &results[i], 0, nullptr);
            ASSERT_NE(threads[i], nullptr);
        }
        Churn(results[0]);
        results[0].finished = true;
        EXPECT_EQ(KRGetAllocationHookBlockerValue(), 1u) << "the main thread's own blocker";
        const DWORD wait =
            WaitForMultipleObjects(static_cast<DWORD>(workers), threads + 1, TRUE, kWatchdog);
        if (wait == WAIT_TIMEOUT) {
            ADD_FAILURE() << "a worker did not finish in time";
            for (int i = 1; i <= workers; ++i)
                TerminateThread(threads[i], 1);
        }
        for (int i = 1; i <= workers; ++i)
            CloseHandle(threads[i]);
        // The handles are signalled a moment before the system threads are gone; let
        // them go before any later test starts a thread.
        Sleep(100);
    }
    for (int i = 0; i <= workers; ++i) {
        EXPECT_TRUE(results[i].finished) << i;
        EXPECT_EQ(results[i].blocks, rounds) << i;
        EXPECT_EQ(results[i].badNewFills, 0) << i;
        EXPECT_EQ(results[i].badSignatures, 0) << i;
        if (i > 0) {
            EXPECT_TRUE(results[i].ownBlockerSeen) << i;
            EXPECT_FALSE(results[i].othersBlockerSeen) << i;
        }
    }
    ExpectWholePools();
    KRLeaveThreadSafeMemory();
    EXPECT_FALSE(KRIsThreadSafeMemory());
    EXPECT_EQ(KRGetAllocationHookBlockerValue(), 0u);
}

// The main thread and one worker contend for the same classes.
TEST(MemMgrThreads, ThreadSafeModeKeepsBlocksAndPoolsWholeWithTwoThreads) { RunStress(1, 20000); }

TEST(MemMgrThreads, ThreadSafeModeKeepsBlocksAndPoolsWholeWithFiveThreads)
{
    KR_SKIP_WHEN_EMULATED("four workers alive at once");
    RunStress(4, 20000);
}

// The smallest case of that limit: two workers alive at once, each waiting for the
// main thread once. It needs no part of the library.
DWORD WINAPI WaitOnce(void* parameter)
{
    return WaitForSingleObject(static_cast<HANDLE>(parameter), kWatchdog) == WAIT_OBJECT_0 ? 0 : 1;
}

TEST(EmulatorLimits, TwoWorkersAliveAtOnce)
{
    KR_SKIP_WHEN_EMULATED("two workers alive at once");
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[2];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, WaitOnce, go, 0, nullptr);
    SetEvent(go);
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, kWatchdog), WAIT_OBJECT_0);
    for (HANDLE t : threads) {
        DWORD code = 99;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(t);
    }
    CloseHandle(go);
}

} // namespace
