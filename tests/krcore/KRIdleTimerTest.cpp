/*
 * Drives the idle timers and KRDelay on a scripted clock, so due times and the wrap of the 32-bit
 * tick count can be tested without waiting. The fixture installs ScriptedTick before a test and
 * puts the old source back afterwards. Timers register themselves when constructed and must be
 * removed before they are deleted, unless their callback answers false, in which case the run
 * deletes them. TearDown checks that no timer is left for the next test.
 */
#include <gtest/gtest.h>

#include "KRIdleTimer.h"

namespace {

uint32_t g_now = 0;
uint32_t g_step = 0; // added after every read
uint32_t g_reads = 0;
uint32_t ScriptedTick()
{
    ++g_reads;
    uint32_t t = g_now;
    // A step above zero lets a loop that polls the clock come to an end; with 0 time stands still
    // between reads.
    g_now += g_step;
    return t;
}

class IdleTimers : public testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000;
        g_step = 0;
        g_reads = 0;
        fOld = KRSetTickSource(ScriptedTick);
        // Reading the flag clears it, so a change left by an earlier test is not taken for this
        // one's.
        KRTakeIdlePeriodChanged();
    }
    void TearDown() override
    {
        EXPECT_FALSE(KRHasIdleTimers());
        EXPECT_EQ(KRGetIdleTimersNextDue(), KRNoTimerDue);
        KRSetTickSource(fOld);
    }
    KRTickSource fOld = nullptr;
};

struct Calls {
    int count = 0;
    bool keep = true;
};

bool Count(KRIdleTimer*, void* data)
{
    auto* c = static_cast<Calls*>(data);
    ++c->count;
    return c->keep;
}

TEST_F(IdleTimers, SmallestPeriodFollowsRegistrationAndRemoval)
{
    auto* clock = new KRIdleTimer(58, Count, nullptr);
    EXPECT_EQ(KRGetSmallestIdlePeriod(), 10u); // never above 10
    EXPECT_FALSE(KRTakeIdlePeriodChanged());
    auto* fast = new KRIdleTimer(5, Count, nullptr);
    EXPECT_EQ(KRGetSmallestIdlePeriod(), 5u);
    EXPECT_TRUE(KRTakeIdlePeriodChanged());
    fast->Remove();
    delete fast;
    EXPECT_EQ(KRGetSmallestIdlePeriod(), 10u);
    EXPECT_TRUE(KRTakeIdlePeriodChanged());
    EXPECT_TRUE(KRHasIdleTimers());
    clock->Remove();
    delete clock;
    EXPECT_FALSE(KRHasIdleTimers());
}

TEST_F(IdleTimers, FireOnlyAfterTheDueTickAndDropThoseAnsweringFalse)
{
    Calls keep, once;
    once.keep = false;
    auto* a = new KRIdleTimer(3, Count, &keep); // due 1003
    auto* b = new KRIdleTimer(5, Count, &once); // due 1005
    EXPECT_EQ(KRGetIdleTimersNextDue(), 1003u);
    g_now = 1003;
    KRRunIdleTimers(); // equal to the next due: nothing
    EXPECT_EQ(keep.count, 0);
    g_now = 1004;
    KRRunIdleTimers();
    EXPECT_EQ(keep.count, 1);
    EXPECT_EQ(once.count, 0);
    // The next due time counts from the tick of the run, 1004 + 3, not from the missed due time
    // 1003.
    EXPECT_EQ(a->nextDue, 1007u);
    EXPECT_EQ(KRGetIdleTimersNextDue(), 1005u);
    g_now = 1006;
    KRRunIdleTimers(); // b answers false: removed and deleted in this pass
    EXPECT_EQ(once.count, 1);
    EXPECT_EQ(keep.count, 1);
    g_now = 1020;
    KRRunIdleTimers();
    EXPECT_EQ(once.count, 1);
    // From 1007 to 1020 several periods have passed, yet the timer fires once; missed periods are
    // not made up.
    EXPECT_EQ(keep.count, 2);
    (void)b;
    a->Remove();
    delete a;
}

TEST_F(IdleTimers, DueTimesSurviveTheTickCountWrapping)
{
    Calls c;
    g_now = 0xFFFFFFF0;
    auto* t = new KRIdleTimer(0x20, Count, &c); // due 0x10, after the wrap
    // A plain comparison would find 0xFFFFFFFF greater than 0x10 and fire too early; the signed
    // distance is what counts.
    g_now = 0xFFFFFFFF;
    KRRunIdleTimers();
    EXPECT_EQ(c.count, 0);
    g_now = 0x10;
    KRRunIdleTimers();
    EXPECT_EQ(c.count, 0);
    g_now = 0x11;
    KRRunIdleTimers();
    EXPECT_EQ(c.count, 1);
    t->Remove();
    delete t;
}

TEST_F(IdleTimers, DelayCountsTicksAcrossTheWrap)
{
    const uint32_t starts[] = {0, 500, 0xFFFFFFFD, 0xFFFFFFFF};
    for (uint32_t start : starts) {
        g_now = start;
        g_step = 1;
        g_reads = 0;
        KRDelay(6);
        // One read for the start, then one per tick until six have passed.
        EXPECT_EQ(g_reads, 7u) << start;
        EXPECT_EQ(g_now - start, 7u) << start;
    }
    g_reads = 0;
    KRDelay(0);
    // Even a delay of nothing reads the start and then compares once.
    EXPECT_EQ(g_reads, 2u);
}

} // namespace
