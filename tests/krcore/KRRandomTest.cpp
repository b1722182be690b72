// The per-thread seed: set, released, and its key made once when two threads draw
// their first number at the same time.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "KRMemMgr.h"
#include "KRProgramEntry.h"
#include "KRThreadLocal.h"
#include "support/KRJoinThread.h"

namespace {

TEST(RandomSeed, TheNextValueFollowsTheSeedAndAReleasedKeyStartsAgain)
{
    const struct {
        uint32_t seed;
        uint32_t next;
    } cases[] = {
        {1, 1103515245u + 12345u},
        {0, 12345u},
        {0xFFFFFFFFu, 0xFFFFFFFFu * 1103515245u + 12345u},
    };
    for (const auto& c : cases) {
        KRSetRandomSeed(c.seed);
        EXPECT_EQ(KRRandom(), c.next) << c.seed;
    }
    KRSetRandomSeed(777);
    KRReleaseRandomKey();
    EXPECT_EQ(KRRandom(), 12345u) << "a new key holds no seed";
    EXPECT_EQ(KRRandom(), 12345u * 1103515245u + 12345u);
}

constexpr int kRounds = 1000;

// Each round the main thread releases the key and both threads draw two numbers at
// once, so both look for the key before either has made it.
struct FirstDraws {
    std::atomic<int> round{0};
    std::atomic<int> done{0};
    uint32_t values[kRounds + 1][2] = {};
};

DWORD WINAPI DrawEachRound(void* parameter)
{
    auto* draws = static_cast<FirstDraws*>(parameter);
    KRCreateThreadLocalTable();
    for (int r = 1; r <= kRounds; ++r) {
        const DWORD start = GetTickCount();
        while (draws->round.load() != r)
            if (GetTickCount() - start > 20000)
                break;
        draws->values[r][0] = KRRandom();
        draws->values[r][1] = KRRandom();
        draws->done.store(r);
    }
    KRDeleteThreadLocalTable();
    return 0;
}

TEST(RandomSeed, TwoThreadsMakingTheKeyAtOnceBothKeepTheirSeed)
{
    // Both threads make keys, as a program's threads do once it has switched the memory
    // manager to its thread-safe mode.
    KREnableThreadSafeMemory();
    const uint32_t second = 12345u * 1103515245u + 12345u;
    FirstDraws draws;
    HANDLE thread = CreateThread(nullptr, 0, DrawEachRound, &draws, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    int lost = 0;
    for (int r = 1; r <= kRounds; ++r) {
        KRReleaseRandomKey();
        draws.round.store(r);
        const uint32_t mine[2] = {KRRandom(), KRRandom()};
        const DWORD start = GetTickCount();
        while (draws.done.load() != r && GetTickCount() - start < 20000)
            Sleep(0);
        if (mine[0] != 12345u || mine[1] != second || draws.values[r][0] != 12345u ||
            draws.values[r][1] != second)
            ++lost;
    }
    ASSERT_TRUE(KRJoinThread(thread));
    EXPECT_EQ(lost, 0) << "rounds in which a thread lost its seed to a second key";
    EXPECT_EQ(draws.done.load(), kRounds);
}

} // namespace
