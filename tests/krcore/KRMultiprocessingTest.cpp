#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"
#include "KRSystemThreadWin.h"
#include "KRThreads.h"
#include "support/KRExecutionMode.h"
#include "support/KRJoinThread.h"

namespace {

// ---- items that record what happened to them

struct Record {
    int executed = 0;
    int deleted = 0;
    DWORD thread = 0;
    std::vector<int>* order = nullptr;
};

class Remote : public TKRSMPRemoteInstructions {
public:
    Remote(Record* r, uint32_t result, bool throws = false)
        : fRecord(r), fResult(result), fThrows(throws)
    {
    }
    ~Remote() override { ++fRecord->deleted; }
    uint32_t Execute() override
    {
        ++fRecord->executed;
        fRecord->thread = GetCurrentThreadId();
        if (fThrows)
            KR_THROW(KRErrBadParameter);
        return fResult;
    }
    Record* fRecord;
    uint32_t fResult;
    bool fThrows;
};

class Async : public TKRAsyncInstructions {
public:
    Async(Record* r, int tag, bool throws = false) : fRecord(r), fTag(tag), fThrows(throws) {}
    ~Async() override { ++fRecord->deleted; }
    void Execute() override
    {
        ++fRecord->executed;
        if (fRecord->order)
            fRecord->order->push_back(fTag);
        if (fThrows)
            KR_THROW(KRErrBadParameter);
        if (onRun)
            onRun();
    }
    Record* fRecord;
    int fTag;
    bool fThrows;
    std::function<void()> onRun;
};

// ---- semaphores

TEST(Semaphores, ATryTakesAFreeSemaphoreAndAWaitRunsOut)
{
    KRSemaphore* s = KRNewSemaphore(1, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(KRSemaphoreBusy(s));
    const DWORD before = GetTickCount();
    EXPECT_FALSE(KRWaitForSemaphore(s, 60));
    EXPECT_GE(GetTickCount() - before, 40u);
    KRReleaseSemaphore(s);
    EXPECT_FALSE(KRSemaphoreBusy(s)); // was free, now taken
    EXPECT_TRUE(KRSemaphoreBusy(s));
    KRReleaseSemaphore(s);
    EXPECT_TRUE(KRWaitForSemaphore(s, KRWaitForever));
    KRFreeSemaphore(s);
    KRFreeSemaphore(nullptr);
}

TEST(Semaphores, AZeroTimeOutOnATakenSemaphoreAnswersAtOnce)
{
    KRSemaphore* s = KRNewSemaphore(2, 0);
    ASSERT_NE(s, nullptr);
    const DWORD before = GetTickCount();
    EXPECT_FALSE(KRWaitForSemaphore(s, 0));
    EXPECT_LT(GetTickCount() - before, 1000u);
    KRReleaseSemaphore(s);
    EXPECT_TRUE(KRWaitForSemaphore(s, 0));
    KRFreeSemaphore(s);
}

// Semaphores (and worker threads) are made with attributes that let child processes
// inherit their handles.
TEST(Semaphores, MadeWithInheritableAttributes)
{
    SECURITY_ATTRIBUTES a;
    std::memset(&a, 0xCD, sizeof a);
    KRInitSecurityAttributes(a);
    EXPECT_EQ(a.nLength, 12u);
    EXPECT_EQ(a.lpSecurityDescriptor, nullptr);
    EXPECT_TRUE(a.bInheritHandle);

    KRSemaphore* s = KRNewSemaphore(1, 1);
    ASSERT_NE(s, nullptr);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(KRGetSemaphoreHandle(s), &flags));
    EXPECT_TRUE(flags & HANDLE_FLAG_INHERIT);
    KRFreeSemaphore(s);
}

TEST(ThreadPrimitives, PriorityCodes)
{
    const struct {
        int32_t code, priority;
    } cases[] = {{1, 0}, {2, 0}, {0, -2}, {3, -2}, {-1, -2}, {100, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(KRMapThreadPriority(c.code), c.priority) << c.code;
}

TEST(ThreadPrimitives, InterlockedExchangeAnswersTheOldValue)
{
    volatile int32_t value = 17;
    EXPECT_EQ(KRInterlockedExchange(&value, -4), 17);
    EXPECT_EQ(value, -4);
    EXPECT_EQ(KRInterlockedExchange(&value, INT32_MIN), -4);
    EXPECT_EQ(value, INT32_MIN);
}

// ---- running without a queue, and the asynchronous queue

TEST(RemoteInstructions, WithoutAQueueTheyRunAtOnceHere)
{
    Record r;
    EXPECT_EQ((new Remote(&r, 7))->Run(true, false, nullptr), 7u);
    EXPECT_EQ(r.executed, 1);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_EQ(r.thread, GetCurrentThreadId());

    Record kept;
    Remote stays(&kept, 9);
    stays.deleteAfterRun = 0;
    TKRSMPRemoteQueue q;
    EXPECT_EQ(stays.Run(false, false, &q), 9u); // a queue but not asked to use it
    EXPECT_EQ(kept.executed, 1);
    EXPECT_EQ(kept.deleted, 0);
    EXPECT_EQ(KRGetRemoteQueue(), nullptr); // the main thread is no worker
}

TEST(AsyncQueue, ItemsRunInPostingOrderAndLaterPostsWaitForTheNextPass)
{
    std::vector<int> order;
    Record r;
    r.order = &order;
    TKRAsyncQueue q;
    q.RunAll(); // nothing to do
    auto* first = new Async(&r, 1);
    first->Post(&q);
    (new Async(&r, 2))->Post(&q);
    Async kept(&r, 3);
    kept.deleteAfterRun = 0;
    kept.Post(&q);
    first->onRun = [&] { (new Async(&r, 4))->Post(&q); };
    q.RunAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.deleted, 2); // the kept one is alive
    EXPECT_EQ(q.GetCount(), 1u);
    q.RunAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(r.deleted, 3);
    EXPECT_EQ(q.GetCount(), 0u);
}

TEST(AsyncQueue, PostingWithoutAQueueGoesToTheGlobalOneOrNowhere)
{
    ASSERT_EQ(KRGetAsyncQueue(), nullptr);
    Record r;
    Async orphan(&r, 1);
    orphan.deleteAfterRun = 0;
    orphan.Post(nullptr); // nowhere: stays with the caller
    TKRAsyncQueue global;
    KRSetAsyncQueue(&global);
    EXPECT_EQ(global.GetCount(), 0u);
    (new Async(&r, 2))->Post(nullptr);
    EXPECT_EQ(global.GetCount(), 1u);
    global.RunAll();
    KRSetAsyncQueue(nullptr);
    EXPECT_EQ(r.executed, 1);
    EXPECT_EQ(r.deleted, 1);
}

TEST(AsyncQueue, AThrowingItemEndsThePassAndNothingLeaks)
{
    std::vector<int> order;
    Record r;
    r.order = &order;
    TKRAsyncQueue q;
    (new Async(&r, 1))->Post(&q);
    (new Async(&r, 2, true))->Post(&q);
    (new Async(&r, 3))->Post(&q);
    Async kept(&r, 4);
    kept.deleteAfterRun = 0;
    kept.Post(&q);
    try {
        q.RunAll();
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2})); // the rest are not run
    EXPECT_EQ(r.deleted, 3);                    // but those the queue owned are freed
    EXPECT_EQ(q.GetCount(), 0u);
}

// ---- a remote queue on one thread: the hand-over steps and their time-outs

TEST(RemoteQueue, AnAsynchronousSendIsTakenAndServedInOrder)
{
    TKRSMPRemoteQueue q;
    Record r;
    EXPECT_EQ(q.Send(new Remote(&r, 5), true), 0u);
    TKRSMPRemoteInstructions* item = nullptr;
    q.ProcessOne(false);
    EXPECT_EQ(r.executed, 1);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_FALSE(q.TakeItem(&item, false)); // nothing left
    // The slot is free again: the next send does not wait.
    const DWORD before = GetTickCount();
    EXPECT_EQ(q.Send(new Remote(&r, 6), true), 0u);
    EXPECT_LT(GetTickCount() - before, 1000u);
    q.ProcessOne(true);
    EXPECT_EQ(r.executed, 2);
}

TEST(RemoteQueue, AThrowingItemFreesTheSlotAndPassesACopyOn)
{
    TKRSMPRemoteQueue q;
    Record r;
    q.Send(new Remote(&r, 1, true), true);
    try {
        q.ProcessOne(false);
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    EXPECT_EQ(r.deleted, 1);
    uint32_t old = KRSetRemoteWaitLimit(500);
    EXPECT_NO_THROW(q.Send(new Remote(&r, 2), true)); // the slot was given back
    KRSetRemoteWaitLimit(old);
    q.ProcessOne(false);
    EXPECT_EQ(r.executed, 2);
}

TEST(RemoteQueue, AnUnansweredSendFailsAfterTheWaitLimitAndTakesItsItemBack)
{
    TKRSMPRemoteQueue q;
    Record r;
    Remote item(&r, 1);
    item.deleteAfterRun = 0;
    const uint32_t old = KRSetRemoteWaitLimit(200);
    const DWORD before = GetTickCount();
    try {
        q.Send(&item, false); // nobody serves this queue
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrFailed);
    }
    EXPECT_GE(GetTickCount() - before, 150u);
    TKRSMPRemoteInstructions* taken = nullptr;
    EXPECT_FALSE(q.TakeItem(&taken, false)); // taken back
    // And the slot is free for the next sender.
    EXPECT_NO_THROW(q.Send(new Remote(&r, 2), true));
    q.ProcessOne(false);
    KRSetRemoteWaitLimit(old);
    EXPECT_EQ(r.executed, 1);
}

// ---- real workers and the main queue's server (every wait has a watchdog)

class Workers : public testing::Test {
protected:
    void SetUp() override
    {
        // Workers allocate beside the main thread.
        fWasThreadSafe = KRIsThreadSafeMemory();
        if (!fWasThreadSafe)
            KREnableThreadSafeMemory();
        KRInitThreads();
        fOldLimit = KRSetRemoteWaitLimit(20000);
    }
    void TearDown() override
    {
        KRSetRemoteWaitLimit(fOldLimit);
        EXPECT_EQ(KRPeekMainRemoteQueue(), nullptr);
        KRShutdownThreads();
        // The workers' last steps (freeing their start records) end before the
        // allocator goes back to its single-threaded mode.
        for (HANDLE h : fThreads)
            EXPECT_TRUE(KRJoinThread(h));
        if (!fWasThreadSafe)
            KRLeaveThreadSafeMemory();
    }
    uint32_t Start(KRSystemThreadBody body, void* parameter, TKRSMPRemoteQueue* queue,
                   int32_t priority, uint8_t* abort)
    {
        const uint32_t id = KRCreateSystemThread(0, body, parameter, queue, priority, abort);
        if (id)
            if (HANDLE h = OpenThread(SYNCHRONIZE, FALSE, id))
                fThreads.push_back(h);
        return id;
    }
    std::vector<HANDLE> fThreads;
    bool fWasThreadSafe = false;
    // Serves the main queue on this thread until its server has deleted it.
    static bool ServeUntilQueueGone(uint32_t milliseconds = 60000)
    {
        const DWORD until = GetTickCount() + milliseconds;
        while (KRPeekMainRemoteQueue()) {
            if (static_cast<int32_t>(GetTickCount() - until) > 0)
                return false;
            KRRunReadyThreads();
            Sleep(0);
        }
        return true;
    }
    uint32_t fOldLimit = 0;
};

struct Job {
    int sends = 1;
    uint32_t base = 0;
    bool async = false;
    std::vector<uint32_t> results;
    Record record;
    TKRSMPRemoteQueue* seenQueue = nullptr;
    DWORD workerThread = 0;
    uint32_t idGiven = 0;
    bool killed = false;
    volatile LONG started = 0;
    int priority = 99;
};

void SendingBody(uint32_t id, void* parameter)
{
    auto* job = static_cast<Job*>(parameter);
    job->idGiven = id;
    job->workerThread = GetCurrentThreadId();
    job->priority = GetThreadPriority(GetCurrentThread());
    job->seenQueue = KRGetRemoteQueue();
    for (int i = 0; i < job->sends; ++i) {
        auto* item = new Remote(&job->record, job->base + static_cast<uint32_t>(i));
        job->results.push_back(item->Run(true, job->async, KRGetRemoteQueue()));
    }
}

TEST_F(Workers, ASynchronousSendComesBackThroughTheMainThread)
{
    TKRSMPRemoteQueue* q = KRGetMainRemoteQueue();
    Job job;
    job.sends = 3;
    job.base = 40;
    uint8_t abort = 0;
    const uint32_t id = Start(SendingBody, &job, q, 1, &abort);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(q->GetPending(), 1);
    ASSERT_TRUE(ServeUntilQueueGone()) << "the worker never finished";
    EXPECT_EQ(job.idGiven, id);
    EXPECT_EQ(job.workerThread, id);
    EXPECT_EQ(job.seenQueue, q);
    EXPECT_EQ(job.results, (std::vector<uint32_t>{40, 41, 42}));
    EXPECT_EQ(job.record.executed, 3);
    EXPECT_EQ(job.record.deleted, 3);
    EXPECT_EQ(job.record.thread, GetCurrentThreadId()); // executed on the main thread
}

// A priority code other than 1 and 2 runs the worker at the lowest priority from
// its first instruction.
TEST_F(Workers, AWorkerRunsAtItsMappedPriority)
{
    Job job;
    uint8_t abort = 0;
    ASSERT_NE(Start(SendingBody, &job, KRGetMainRemoteQueue(), 3, &abort), 0u);
    ASSERT_TRUE(ServeUntilQueueGone());
    EXPECT_EQ(job.priority, THREAD_PRIORITY_LOWEST);
}

TEST_F(Workers, AsynchronousSendsAnswerZeroAndRunLater)
{
    Job job;
    job.sends = 2;
    job.base = 7;
    job.async = true;
    uint8_t abort = 0;
    ASSERT_NE(Start(SendingBody, &job, KRGetMainRemoteQueue(), 0, &abort), 0u);
    ASSERT_TRUE(ServeUntilQueueGone());
    EXPECT_EQ(job.results, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(job.record.executed, 2);
    EXPECT_EQ(job.record.thread, GetCurrentThreadId());
}

TEST_F(Workers, WithTheLastWorkerGoneTheNextRequestMakesANewQueue)
{
    // A server that finds no worker deletes its queue at once.
    TKRSMPRemoteQueue* first = KRGetMainRemoteQueue();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(KRHasReadyThreads()); // the server
    ASSERT_TRUE(ServeUntilQueueGone(10000));
    EXPECT_FALSE(KRHasReadyThreads());

    Job job;
    uint8_t abort = 0;
    TKRSMPRemoteQueue* second = KRGetMainRemoteQueue();
    EXPECT_TRUE(KRHasReadyThreads()); // a new server
    ASSERT_NE(Start(SendingBody, &job, second, 0, &abort), 0u);
    ASSERT_TRUE(ServeUntilQueueGone());
    EXPECT_EQ(job.record.executed, 1);
}

// Two workers contend for the queue's lock.
TEST_F(Workers, TwoWorkersSendingTogetherAreServedOneAfterTheOther)
{
    KR_SKIP_WHEN_EMULATED("two workers alive at once");
    TKRSMPRemoteQueue* q = KRGetMainRemoteQueue();
    Job a, b;
    a.sends = b.sends = 20;
    a.base = 100;
    b.base = 200;
    uint8_t abort = 0;
    ASSERT_NE(Start(SendingBody, &a, q, 0, &abort), 0u);
    ASSERT_NE(Start(SendingBody, &b, q, 0, &abort), 0u);
    EXPECT_EQ(q->GetPending(), 2);
    ASSERT_TRUE(ServeUntilQueueGone());
    std::vector<uint32_t> wantA, wantB;
    for (uint32_t i = 0; i < 20; ++i) {
        wantA.push_back(100 + i);
        wantB.push_back(200 + i);
    }
    EXPECT_EQ(a.results, wantA); // each sender got its own item's result
    EXPECT_EQ(b.results, wantB);
}

struct RawSender {
    TKRSMPRemoteQueue* queue;
    Remote* item;
    uint32_t result = 0;
};

DWORD WINAPI SendFromRawThread(void* p)
{
    auto* s = static_cast<RawSender*>(p);
    try {
        s->result = s->queue->Send(s->item, false);
    } catch (const TKRException&) {
        return 1;
    }
    return 0;
}

// No worker is registered, but a sender is inside the queue: the server must keep the
// queue until that sender has left it.
TEST_F(Workers, TheServerKeepsTheQueueWhileASenderIsInsideIt)
{
    TKRSMPRemoteQueue* q = KRGetMainRemoteQueue();
    Record first, second;
    q->Send(new Remote(&first, 1), true); // the slot is taken until the server runs
    RawSender s = {q, new Remote(&second, 77)};
    HANDLE t = CreateThread(nullptr, 0, SendFromRawThread, &s, 0, nullptr);
    ASSERT_NE(t, nullptr);
    const DWORD until = GetTickCount() + 30000;
    while (!q->HasSendersInside() && static_cast<int32_t>(GetTickCount() - until) < 0)
        Sleep(1);
    ASSERT_TRUE(q->HasSendersInside());
    EXPECT_EQ(q->GetPending(), 0);
    ASSERT_TRUE(ServeUntilQueueGone());
    DWORD code = 99;
    ASSERT_TRUE(KRJoinThread(t, 30000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(s.result, 77u);
    EXPECT_EQ(first.executed, 1);
    EXPECT_EQ(second.executed, 1);
    EXPECT_EQ(second.thread, GetCurrentThreadId());
}

class Slow : public Remote {
public:
    using Remote::Remote;
    uint32_t Execute() override
    {
        Sleep(600); // longer than the wait limit of the test
        return Remote::Execute();
    }
};

// Serves q on this thread until an item has run or the time runs out.
void ServeOne(TKRSMPRemoteQueue& q, const Record& r, int before)
{
    const DWORD until = GetTickCount() + 30000;
    while (r.executed == before && static_cast<int32_t>(GetTickCount() - until) < 0)
        q.ProcessOne(true);
}

TEST(RemoteQueue, ALostHandOverFailsBothSidesAndTheNextSendGetsItsOwnResult)
{
    const bool wasThreadSafe = KRIsThreadSafeMemory();
    KREnableThreadSafeMemory(); // the senders raise, and exceptions allocate
    TKRSMPRemoteQueue q;
    const uint32_t old = KRSetRemoteWaitLimit(300);
    Record slow;
    RawSender first = {&q, new Slow(&slow, 5)};
    HANDLE t = CreateThread(nullptr, 0, SendFromRawThread, &first, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // The sender gives up while the item runs; the receiver then waits in vain for the
    // sender to take the result, and fails too.
    try {
        ServeOne(q, slow, 0);
        ADD_FAILURE() << "the receiver did not fail";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrFailed);
    }
    DWORD code = 99;
    ASSERT_TRUE(KRJoinThread(t, 30000, &code));
    EXPECT_EQ(code, 1u); // the sender failed
    EXPECT_EQ(slow.executed, 1);
    EXPECT_EQ(slow.deleted, 1);

    // What the lost hand-over left behind does not answer for the next one.
    KRSetRemoteWaitLimit(20000);
    Record r;
    RawSender second = {&q, new Remote(&r, 31)};
    t = CreateThread(nullptr, 0, SendFromRawThread, &second, 0, nullptr);
    ASSERT_NE(t, nullptr);
    ServeOne(q, r, 0);
    ASSERT_TRUE(KRJoinThread(t, 30000, &code));
    KRSetRemoteWaitLimit(old);
    if (!wasThreadSafe)
        KRLeaveThreadSafeMemory();
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(second.result, 31u);
}

TEST_F(Workers, DrainServesAQueueUntilItsWorkersHaveLeftIt)
{
    auto* q = new TKRSMPRemoteQueue;
    Job job;
    job.sends = 3;
    job.base = 60;
    uint8_t abort = 0;
    ASSERT_NE(Start(SendingBody, &job, q, 0, &abort), 0u);
    q->Drain();
    EXPECT_EQ(q->GetPending(), 0);
    EXPECT_FALSE(q->HasSendersInside());
    delete q;
    EXPECT_EQ(job.results, (std::vector<uint32_t>{60, 61, 62}));
}

TEST_F(Workers, AnEndedWorkerStaysPendingUntilTheMainThreadServesItsEnd)
{
    TKRSMPRemoteQueue* q = KRGetMainRemoteQueue();
    Job job;
    job.sends = 0;
    uint8_t abort = 0;
    ASSERT_NE(Start(SendingBody, &job, q, 0, &abort), 0u);
    Sleep(500); // the body is long done; its end waits in the slot
    EXPECT_EQ(q->GetPending(), 1);
    EXPECT_EQ(KRPeekMainRemoteQueue(), q);
    ASSERT_TRUE(ServeUntilQueueGone());
}

void AbortableBody(uint32_t, void* parameter)
{
    auto* job = static_cast<Job*>(parameter);
    InterlockedExchange(&job->started, 1);
    const DWORD until = GetTickCount() + 30000;
    try {
        while (static_cast<int32_t>(GetTickCount() - until) < 0) {
            KRYieldThread(0);
            Sleep(1);
        }
    } catch (const TKRException& e) {
        job->killed = e.GetCode() == KRErrThreadKilled;
        throw; // the worker still reports its end
    }
}

TEST_F(Workers, TheAbortFlagStopsAWorkerAtItsNextYield)
{
    Job job;
    uint8_t abort = 0;
    ASSERT_NE(Start(AbortableBody, &job, KRGetMainRemoteQueue(), 0, &abort), 0u);
    const DWORD until = GetTickCount() + 30000;
    while (!job.started && static_cast<int32_t>(GetTickCount() - until) < 0) {
        KRRunReadyThreads();
        Sleep(1);
    }
    ASSERT_TRUE(job.started);
    abort = 1;
    ASSERT_TRUE(ServeUntilQueueGone());
    EXPECT_TRUE(job.killed);
}

} // namespace
