/*
 * Exercises the cooperative thread calls through a gtest fixture that starts the thread system
 * before each test and shuts it down afterwards. A test creates threads with a body and a pointer
 * to a struct on its own stack; the body records what it sees there, and the test checks the
 * record after giving way with KRRunReadyThreads or RunUntilGone. The shared ints, bools and
 * strings have no locks, because the tests count on control moving only at calls into the thread
 * system. Those structs must outlive their threads, so tests set a stop flag or kill, then make
 * sure the ids are gone before they return.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRThreads.h"

namespace {

class CooperativeThreads : public testing::Test {
protected:
    void SetUp() override
    {
        // Both words are read before KRInitThreads, so TearDown compares against the state from
        // before the thread system existed.
        fBase = KRGetStackBaseWord();
        fLimit = KRGetStackLimitWord();
        KRInitThreads();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves TearDown at once, so KRShutdownThreads is not called from any
        // thread but the primary.
        ASSERT_TRUE(KRIsPrimaryThread());
        // A suspended thread is not ready and would not show up here, so a test that suspends one
        // has to resume or kill it itself.
        EXPECT_FALSE(KRHasReadyThreads());
        KRShutdownThreads();
        // The primary is back on the system stack with its own words.
        EXPECT_EQ(KRGetStackBaseWord(), fBase);
        EXPECT_EQ(KRGetStackLimitWord(), fLimit);
    }

    // Gives way until none of the ids names a thread; a bound keeps a fault from
    // hanging the run.
    static bool RunUntilGone(std::initializer_list<uint32_t> ids, int bound = 100000)
    {
        // The ids are looked up before each yield, so ids that are already gone give true without
        // a switch.
        for (int i = 0; i < bound; ++i) {
            bool any = false;
            for (uint32_t id : ids)
                any = any || KRThreadExists(id);
            if (!any)
                return true;
            KRRunReadyThreads();
        }
        return false;
    }

    void* fBase = nullptr;
    void* fLimit = nullptr;
};

// ---- ids, names, stacks

struct StackProbe {
    uint32_t id = 0;
    bool ran = false;
    // Starts as the opposite of what the test expects, so a body that never wrote it would fail
    // the check.
    bool primaryInside = true;
    char* local = nullptr;
    void* tibBase = nullptr;
    void* tibLimit = nullptr;
    // Starts non-null because the test expects null; a null default would pass even if the body
    // never stored the word.
    void* tibChain = reinterpret_cast<void*>(1);
    uint32_t currentId = 0;
    std::string currentName;
};

// Contains no yield, so once the thread gets its first turn it fills the whole probe before the
// primary looks at it.
void ProbeBody(uint32_t id, void* parameter)
{
    auto* p = static_cast<StackProbe*>(parameter);
    char here = 0;
    p->id = id;
    p->ran = true;
    p->primaryInside = KRIsPrimaryThread();
    // The address of a local shows which stack the body runs on. It is only compared with the
    // limits later and never read through, since the local dies with the body.
    p->local = &here;
    p->tibBase = KRGetStackBaseWord();
    p->tibLimit = KRGetStackLimitWord();
    p->tibChain = KRGetExceptionChainWord();
    p->currentId = g_KRMasterThread->GetCurrent()->GetId();
    p->currentName = g_KRMasterThread->GetCurrent()->GetName();
}

// Ids are handed out in sequence: with a master id of 2 the primary has 3 and the first created
// thread 4.
TEST_F(CooperativeThreads, MasterPrimaryAndCreatedThreadsTakeConsecutiveIds)
{
    TKRMasterThread* master = g_KRMasterThread;
    ASSERT_NE(master, nullptr);
    EXPECT_STREQ(master->GetName(), "main");
    EXPECT_STREQ(master->GetPrimary()->GetName(), "pr");
    EXPECT_GE(master->GetId(), 2u);
    EXPECT_EQ(master->GetPrimary()->GetId(), master->GetId() + 1);
    EXPECT_TRUE(KRIsPrimaryThread());
    EXPECT_EQ(master->GetCurrent(), master->GetPrimary());
    // The master's stack of 8192 is raised to the minimum.
    EXPECT_EQ(master->GetStackSize(), KRMinimumThreadStack);
    EXPECT_TRUE(master->OwnsStack());

    StackProbe probe;
    // The null memory argument makes the system supply the stack, and the 1000 bytes asked for are
    // raised to KRMinimumThreadStack, as the base and limit check below shows.
    uint32_t id = KRCreateThread("probe", nullptr, 1000, ProbeBody, &probe, nullptr);
    EXPECT_EQ(id, master->GetId() + 2);
    EXPECT_TRUE(KRThreadExists(id));
    EXPECT_EQ(KRGetThreadParameter(id), &probe);
    // Creation runs the thread only up to its first switch.
    EXPECT_FALSE(probe.ran);
    EXPECT_TRUE(KRHasReadyThreads());
    ASSERT_TRUE(RunUntilGone({id}));
    ASSERT_TRUE(probe.ran);
    EXPECT_EQ(probe.id, id);
    EXPECT_FALSE(probe.primaryInside);
    EXPECT_EQ(probe.currentId, id);
    EXPECT_EQ(probe.currentName, "probe");
    // The body ran on its own stack, and the information block said so.
    char* limit = static_cast<char*>(probe.tibLimit);
    char* base = static_cast<char*>(probe.tibBase);
    EXPECT_EQ(base - limit, KRMinimumThreadStack);
    EXPECT_TRUE(probe.local > limit && probe.local < base);
    EXPECT_EQ(probe.tibChain, nullptr);
    EXPECT_FALSE(KRThreadExists(id));
    // Once the thread has ended, its id gives null and not the old pointer to the probe.
    EXPECT_EQ(KRGetThreadParameter(id), nullptr);
}

TEST_F(CooperativeThreads, OwnStackIsTheMinimumPlusSlackAndIsFreedWithTheThread)
{
    StackProbe probe;
    // The count rises by one for the stack of the new thread and must be back at this value when
    // the thread is gone.
    int32_t before = KRPlatformVirtualCount();
    uint32_t id = KRCreateThread("", nullptr, 1000, ProbeBody, &probe, nullptr);
    EXPECT_EQ(KRPlatformVirtualCount(), before + 1);
    TKRThread* t = g_KRMasterThread->FindThreadById(id);
    ASSERT_NE(t, nullptr);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(t->GetStackLimit(), &info, sizeof(info)), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    // VirtualQuery reports the run of like pages that starts at the given address, so asking at
    // the stack limit measures the whole committed stack with its slack.
    EXPECT_EQ(info.RegionSize, static_cast<SIZE_T>(KRMinimumThreadStack + KRThreadStackSlack));
    // Copied while the thread still exists; after RunUntilGone only this address is used, never t.
    void* stack = t->GetStackLimit();
    ASSERT_TRUE(RunUntilGone({id}));
    EXPECT_EQ(KRPlatformVirtualCount(), before);
    // Querying a freed address is allowed, because VirtualQuery reports on the page without
    // touching it.
    ASSERT_NE(VirtualQuery(stack, &info, sizeof(info)), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
}

TEST_F(CooperativeThreads, CallerStackMemoryMustHoldTheMinimum)
{
    // The block is larger than the 49152 byte minimum, so the refusal below depends on the size
    // passed in and not on the memory behind it.
    void* memory = VirtualAlloc(nullptr, 65536, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(memory, nullptr);
    StackProbe probe;
    try {
        KRCreateThread("small", memory, KRMinimumThreadStack - 1, ProbeBody, &probe, nullptr);
        ADD_FAILURE() << "a stack of 49151 bytes was accepted";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrStackTooSmall);
    }
    // A refused creation must not leave a half-made thread in the ready list.
    EXPECT_FALSE(KRHasReadyThreads());

    // Exactly the minimum is accepted: 49151 bytes fail above, 49152 pass here.
    uint32_t id = KRCreateThread("given", memory, KRMinimumThreadStack, ProbeBody, &probe, nullptr);
    // A second thread on the same memory is refused and left in no list.
    StackProbe other;
    try {
        KRCreateThread("twin", memory, KRMinimumThreadStack, ProbeBody, &other, nullptr);
        ADD_FAILURE() << "two threads shared a stack";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrGeneric);
    }
    ASSERT_TRUE(RunUntilGone({id}));
    EXPECT_TRUE(probe.ran);
    EXPECT_FALSE(other.ran);
    EXPECT_EQ(probe.tibLimit, memory);
    // The base follows from the size passed to KRCreateThread, 49152, and not from the 65536 bytes
    // of the block.
    EXPECT_EQ(static_cast<char*>(probe.tibBase), static_cast<char*>(memory) + 49152);
    // Memory the caller gave stays the caller's.
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(memory, &info, sizeof(info)), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    // The release has to come after RunUntilGone, since until then the block is the stack of a
    // live thread.
    VirtualFree(memory, 0, MEM_RELEASE);
}

// ---- turn order

struct TurnLog {
    // One letter per turn, appended by whichever thread is running, so the string is the order in
    // which turns were taken.
    std::string turns;
    bool stop = false;
};

struct Turner {
    TurnLog* log;
    char mark;
};

void TurnBody(uint32_t, void* parameter)
{
    auto* t = static_cast<Turner*>(parameter);
    // The flag is tested again after each switch back, so a thread ends on its next turn after
    // stop is set, without adding another mark.
    while (!t->log->stop) {
        t->log->turns += t->mark;
        KRRunReadyThreads();
    }
}

TEST_F(CooperativeThreads, ReadyThreadsAlternateUntilThePrimaryDeadlinePasses)
{
    TurnLog log;
    Turner a{&log, 'A'}, b{&log, 'B'};
    uint32_t ia = KRCreateThread("A", nullptr, 0x10000, TurnBody, &a, nullptr);
    uint32_t ib = KRCreateThread("B", nullptr, 0x10000, TurnBody, &b, nullptr);
    EXPECT_EQ(ib, ia + 1);
    EXPECT_TRUE(log.turns.empty());
    // This one call can cover many turns of A and B before the primary runs again.
    KRRunReadyThreads();
    // Back on the primary: the others took turns in list order meanwhile.
    std::string seen = log.turns;
    // How long the string gets depends on timing, so only a minimum length and the order are
    // checked: A at even places, B at odd ones, as in ABAB.
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], i % 2 ? 'B' : 'A') << seen;
    log.stop = true;
    EXPECT_TRUE(RunUntilGone({ia, ib}));
}

TEST_F(CooperativeThreads, YieldGivesWayOnceASliceIsUsedAndNeverInsideNoSwitch)
{
    TurnLog log;
    Turner a{&log, 'A'};
    uint32_t ia = KRCreateThread("A", nullptr, 0x10000, TurnBody, &a, nullptr);
    struct Yielder {
        TurnLog* log;
        std::string afterFirst, afterNoSwitch;
        KRErr unbalanced = 0;
    } y{&log, {}, {}, 0};
    // The lambda captures nothing; everything it shares with the test goes through p.
    auto body = [](uint32_t, void* p) {
        auto* y = static_cast<Yielder*>(p);
        // The first yield always gives way: the slice deadline starts at 0.
        std::size_t before = y->log->turns.size();
        KRYieldThread(1000);
        // The marks added since before were written by A while this thread was away, so a text
        // that is not empty proves a switch took place.
        y->afterFirst = y->log->turns.substr(before);
        // From here to KREndNoSwitch neither call in the loop may switch. A is ready the whole
        // time, so a single switch would add an A to the log.
        KRBeginNoSwitch();
        before = y->log->turns.size();
        for (int i = 0; i < 5; ++i) {
            KRYieldThread(0);
            KRRunReadyThreads();
        }
        y->afterNoSwitch = y->log->turns.substr(before);
        KREndNoSwitch();
        try {
            // This second end has no begin to match it and must throw; it is caught here so that
            // the body can still return normally.
            KREndNoSwitch();
        } catch (const TKRException& e) {
            y->unbalanced = e.GetCode();
        }
    };
    uint32_t iy = KRCreateThread("Y", nullptr, 0x10000, body, &y, nullptr);
    EXPECT_TRUE(RunUntilGone({iy}));
    EXPECT_FALSE(y.afterFirst.empty());
    EXPECT_EQ(y.afterNoSwitch, "");
    EXPECT_EQ(y.unbalanced, KRErrUnbalancedNoSwitch);
    // A had to keep running until Y was gone, since both checks on Y rely on A being there to take
    // turns.
    log.stop = true;
    EXPECT_TRUE(RunUntilGone({ia}));
    // On the primary, outside any thread body, the no-switch calls do nothing.
    KRBeginNoSwitch();
    KREndNoSwitch();
}

// ---- suspend, resume, kill

struct Counter {
    int turns = 0;
    bool stop = false;
    KRErr caught = 0;
    bool finishedNormally = false;
};

// A kill reaches the body as an exception out of KRRunReadyThreads. The handler records the code
// and throws it on, so a killed thread has caught set and finishedNormally still false.
void CountBody(uint32_t, void* parameter)
{
    auto* c = static_cast<Counter*>(parameter);
    try {
        while (!c->stop) {
            ++c->turns;
            KRRunReadyThreads();
        }
        c->finishedNormally = true;
    } catch (const TKRException& e) {
        c->caught = e.GetCode();
        throw;
    }
}

bool AnswerFalse(void*) { return false; }
bool AnswerTrue(void*) { return true; }

TEST_F(CooperativeThreads, SuspendedThreadsWaitUntilResumed)
{
    Counter c;
    uint32_t id = KRCreateThread("c", nullptr, 0x10000, CountBody, &c, nullptr);
    TKRThread* t = g_KRMasterThread->FindThreadById(id);
    for (int i = 0; i < 3; ++i)
        KRRunReadyThreads();
    ASSERT_GT(c.turns, 0);

    // When the predicate answers false, the thread stays in the ready list and the call returns
    // false.
    EXPECT_FALSE(KRSuspendThreadIf(id, AnswerFalse, nullptr));
    EXPECT_EQ(g_KRMasterThread->WaitingIndex(t), -1);
    EXPECT_GE(g_KRMasterThread->ReadyIndex(t), 0);

    KRSuspendThread(id);
    EXPECT_EQ(g_KRMasterThread->ReadyIndex(t), -1);
    EXPECT_EQ(g_KRMasterThread->WaitingIndex(t), 0);
    EXPECT_FALSE(KRHasReadyThreads());
    // No switch happens between the suspension and this line, so the five yields below must leave
    // the number exactly as it is.
    int frozen = c.turns;
    for (int i = 0; i < 5; ++i)
        KRRunReadyThreads();
    EXPECT_EQ(c.turns, frozen);
    EXPECT_TRUE(KRThreadExists(id));

    KRResumeThread(id);
    EXPECT_TRUE(KRHasReadyThreads());
    for (int i = 0; i < 3; ++i)
        KRRunReadyThreads();
    EXPECT_GT(c.turns, frozen);

    EXPECT_TRUE(KRSuspendThreadIf(id, AnswerTrue, nullptr));
    EXPECT_EQ(g_KRMasterThread->WaitingIndex(t), 0);
    // Setting stop is not enough for a suspended thread; it has to be resumed to get the turn in
    // which it sees the flag.
    KRResumeThread(id);
    c.stop = true;
    EXPECT_TRUE(RunUntilGone({id}));
    EXPECT_TRUE(c.finishedNormally);
}

TEST_F(CooperativeThreads, AThreadSuspendingItselfGoesOnWhenResumed)
{
    struct Self {
        int stage = 0;
    } s;
    auto body = [](uint32_t id, void* p) {
        auto* s = static_cast<Self*>(p);
        s->stage = 1;
        // The call gives up the turn and returns only after KRResumeThread, so stage stays at 1
        // through all the yields of the primary before that.
        KRSuspendThread(id);
        s->stage = 2;
    };
    uint32_t id = KRCreateThread("self", nullptr, 0x10000, body, &s, nullptr);
    for (int i = 0; i < 4; ++i)
        KRRunReadyThreads();
    EXPECT_EQ(s.stage, 1);
    EXPECT_TRUE(KRThreadExists(id));
    KRResumeThread(id);
    EXPECT_TRUE(RunUntilGone({id}));
    EXPECT_EQ(s.stage, 2);
}

TEST_F(CooperativeThreads, KillEndsReadyAndWaitingThreadsBeforeItReturns)
{
    Counter running, waiting, unstarted;
    uint32_t ir = KRCreateThread("r", nullptr, 0x10000, CountBody, &running, nullptr);
    uint32_t iw = KRCreateThread("w", nullptr, 0x10000, CountBody, &waiting, nullptr);
    // Both threads need to have had a turn, so that each is inside its try block, stopped in
    // KRRunReadyThreads, when the kill comes.
    for (int i = 0; i < 3; ++i)
        KRRunReadyThreads();
    KRSuspendThread(iw);

    EXPECT_TRUE(KRKillThread(ir, 7));
    // Checked without any yield in between: the kill itself runs the thread to its end before
    // returning.
    EXPECT_FALSE(KRThreadExists(ir));
    EXPECT_EQ(running.caught, KRErrThreadKilled);
    EXPECT_FALSE(running.finishedNormally);

    EXPECT_TRUE(KRKillThread(iw, 8));
    EXPECT_FALSE(KRThreadExists(iw));
    EXPECT_EQ(waiting.caught, KRErrThreadKilled);

    // A thread killed before its first turn never enters its body.
    uint32_t iu = KRCreateThread("u", nullptr, 0x10000, CountBody, &unstarted, nullptr);
    // The answer is false although the thread is gone afterwards, unlike the two kills above of
    // threads that had already run.
    EXPECT_FALSE(KRKillThread(iu, 9));
    EXPECT_FALSE(KRThreadExists(iu));
    EXPECT_EQ(unstarted.turns, 0);
}

TEST_F(CooperativeThreads, BadKillRequestsAnswerFalseOrThrowInTheCaller)
{
    TKRMasterThread* master = g_KRMasterThread;
    // The master has an id of its own but counts as no thread for KRKillThread or KRThreadExists;
    // the other ids belong to none.
    for (uint32_t id : {0u, 1u, master->GetId(), 0xFFFFFFF0u})
        EXPECT_FALSE(KRKillThread(id, 0)) << id;
    EXPECT_FALSE(KRThreadExists(0));
    EXPECT_FALSE(KRThreadExists(1));
    EXPECT_FALSE(KRThreadExists(master->GetId()));

    struct Own {
        KRErr caught = 0;
        bool after = false;
    } own;
    auto body = [](uint32_t id, void* p) {
        auto* o = static_cast<Own*>(p);
        try {
            // A thread that kills itself gets the exception out of this very call, so the next
            // line is not reached. The handler swallows it and the thread ends by returning.
            KRKillThread(id, 1);
            o->after = true;
        } catch (const TKRException& e) {
            o->caught = e.GetCode();
        }
    };
    uint32_t id = KRCreateThread("own", nullptr, 0x10000, body, &own, nullptr);
    EXPECT_TRUE(RunUntilGone({id}));
    EXPECT_EQ(own.caught, KRErrThreadKilled);
    EXPECT_FALSE(own.after);
}

// ---- exceptions inside threads

void ThrowDeep(int depth)
{
    if (depth < 0)
        return;
    // The throw comes from depth + 1 nested calls, 21 frames for ThrowDeep(20), so unwinding has
    // to walk a good part of the thread's stack.
    if (depth == 0)
        KR_THROW(KRErrBadParameter);
    ThrowDeep(depth - 1);
}

struct Thrower {
    // 0 returns from the body normally, 1 leaves it by a TKRException and 2 by a standard
    // exception.
    int kind = 0;
    int caughtInside = 0;
    int turns = 0;
};

void ThrowerBody(uint32_t, void* parameter)
{
    auto* t = static_cast<Thrower*>(parameter);
    for (int round = 0; round < 3; ++round) {
        try {
            // Yielding inside the try block lets other threads throw and catch while this handler
            // is still open, which would show handlers mixed up between stacks.
            KRRunReadyThreads();
            ThrowDeep(20);
        } catch (const TKRException& e) {
            if (e.GetCode() == KRErrBadParameter)
                ++t->caughtInside;
        }
        ++t->turns;
    }
    KRRunReadyThreads();
    // Leaving the body by an exception ends only this thread.
    if (t->kind == 1)
        KR_THROW(KRErrFailed);
    if (t->kind == 2)
        throw std::runtime_error("not ours");
}

TEST_F(CooperativeThreads, ExceptionsStayInsideTheirThread)
{
    Thrower quiet{0}, core{1}, foreign{2};
    Counter bystander;
    uint32_t ib = KRCreateThread("by", nullptr, 0x10000, CountBody, &bystander, nullptr);
    uint32_t i0 = KRCreateThread("t0", nullptr, 0x10000, ThrowerBody, &quiet, nullptr);
    uint32_t i1 = KRCreateThread("t1", nullptr, 0x10000, ThrowerBody, &core, nullptr);
    uint32_t i2 = KRCreateThread("t2", nullptr, 0x10000, ThrowerBody, &foreign, nullptr);
    // The primary's own handlers are untouched by the others'.
    int primaryCaught = 0;
    // The primary throws and catches between the turns of the others, and each of its ten throws
    // must land in its own handler.
    for (int i = 0; i < 10; ++i) {
        try {
            KRRunReadyThreads();
            ThrowDeep(5);
        } catch (const TKRException&) {
            ++primaryCaught;
        }
    }
    EXPECT_TRUE(RunUntilGone({i0, i1, i2}));
    EXPECT_EQ(primaryCaught, 10);
    for (Thrower* t : {&quiet, &core, &foreign}) {
        EXPECT_EQ(t->caughtInside, 3);
        EXPECT_EQ(t->turns, 3);
    }
    EXPECT_TRUE(KRThreadExists(ib));
    // By now two threads have died of an exception; the bystander must still be getting turns.
    int seen = bystander.turns;
    KRRunReadyThreads();
    EXPECT_GT(bystander.turns, seen);
    bystander.stop = true;
    EXPECT_TRUE(RunUntilGone({ib}));
    EXPECT_TRUE(bystander.finishedNormally);
}

// ---- context savers and time

class CountingSaver : public TKRThreadContextSaver {
public:
    explicit CountingSaver(int* live, int* total) : fLive(live), fTotal(total) {}
    // Adding 1000 puts deletion and balance in one number: 1000 at the end means no context held
    // and one deletion, 1001 a context never freed, 2000 a second deletion.
    ~CountingSaver() override { *fLive += 1000; }
    void* AllocateContext() override
    {
        ++*fLive;
        ++*fTotal;
        return fInner.AllocateContext();
    }
    void FreeContext(void* context) override
    {
        --*fLive;
        fInner.FreeContext(context);
    }

private:
    int* fLive;
    int* fTotal;
    // Does the real work; this class only counts the calls passed on to it.
    TKRStandardThreadContextSaver fInner;
};

TEST_F(CooperativeThreads, EverySwitchAwayIsBracketedByTheSaver)
{
    int live = 0, total = 0;
    struct Probe {
        int* live;
        int liveInside[3];
        bool savedNullInside = true;
    } p{&live, {}, true};
    auto body = [](uint32_t id, void* q) {
        auto* p = static_cast<Probe*>(q);
        for (int i = 0; i < 3; ++i) {
            KRRunReadyThreads();
            // The context taken when the thread was switched out has been freed by the time it
            // runs again, so the count seen from inside is 0.
            p->liveInside[i] = *p->live;
        }
        p->savedNullInside = g_KRMasterThread->FindThreadById(id)->GetSavedContext() == nullptr;
    };
    uint32_t id =
        KRCreateThread("saved", nullptr, 0x10000, body, &p, new CountingSaver(&live, &total));
    // Switched out after creation: one context is held.
    EXPECT_EQ(live, 1);
    EXPECT_NE(g_KRMasterThread->FindThreadById(id)->GetSavedContext(), nullptr);
    EXPECT_TRUE(RunUntilGone({id}));
    for (int v : p.liveInside)
        EXPECT_EQ(v, 0);
    EXPECT_TRUE(p.savedNullInside);
    // One context for the switch after creation and one for each of the three yields make four.
    EXPECT_GE(total, 4);
    // Balanced, and the saver was deleted with its thread.
    EXPECT_EQ(live, 1000);
}

TEST_F(CooperativeThreads, SamplingTimesLeavesTheLastIntervalInBothPairs)
{
    Counter c;
    uint32_t id = KRCreateThread("c", nullptr, 0x10000, CountBody, &c, nullptr);
    TKRThread* primary = g_KRMasterThread->GetPrimary();
    // Let some ticks pass while the primary waits for its turn.
    uint32_t start = KRGetTickCount();
    // The unsigned difference stays right even if the tick count wraps, and the bound ends the
    // loop if the clock stands still.
    for (int i = 0; i < 1000000 && KRGetTickCount() - start < 4; ++i)
        KRRunReadyThreads();
    ASSERT_GE(KRGetTickCount() - start, 4u);
    uint32_t waited = primary->GetWaitTime();
    EXPECT_GT(waited, 0u);
    primary->SampleTimes(); // first sample: the totals so far
    EXPECT_EQ(primary->GetWaitTime(), waited);
    primary->SampleTimes(); // nothing switched since
    // A sample leaves the time since the sample before it, and no switch lies between these two.
    EXPECT_EQ(primary->GetWaitTime(), 0u);
    EXPECT_EQ(primary->GetRunTime(), 0u);
    c.stop = true;
    EXPECT_TRUE(RunUntilGone({id}));
    // The call answers with the value it was given.
    EXPECT_EQ(KRSetThreadTimeSlice(3), 3u);
    EXPECT_EQ(KRSetThreadTimeSlice(1), 1u);
}

// ---- no stack left behind

TEST_F(CooperativeThreads, AThousandThreadsLeaveNoStackBehind)
{
    int32_t before = KRPlatformVirtualCount();
    int ran = 0;
    auto body = [](uint32_t, void* p) {
        // One yield makes sure each thread has been switched out and back in before it ends, so
        // the stack freed is one that has been in real use.
        KRRunReadyThreads();
        ++*static_cast<int*>(p);
    };
    for (int i = 0; i < 1000; ++i) {
        uint32_t id = KRCreateThread("", nullptr, KRMinimumThreadStack, body, &ran, nullptr);
        // Waiting here keeps one thread alive at a time, and the small bound stops the test at the
        // first thread that does not end.
        ASSERT_TRUE(RunUntilGone({id}, 100)) << i;
    }
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(KRPlatformVirtualCount(), before);
}

} // namespace
