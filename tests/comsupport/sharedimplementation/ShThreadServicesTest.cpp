// The thread services: a component's runnable on a system thread (one worker at a time,
// each joined before the next), its priority, its release also after a throw; the
// synchronisation objects; a releasing key; work queues; cooperative threads and their
// kill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRCountedObject.h"
#include "KRException.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"
#include "KRThreads.h"
#include "KRUnknownInterface.h"
#include "comsupport/ShTestWorkers.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShThreadServices.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KRExecutionMode.h"

namespace {

// Keeps what it saw when it ran; may store an object in a key, send an item to its
// thread's queue, or throw.
class Runnable : public TKRSMPCountedObject, public IShRunnable {
public:
    // Both bases declare the three reference operations. Forwarding them to the counted base gives
    // the object one count, whichever base pointer a caller holds.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRSMPCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }
    // Records the run first and acts afterwards, with the throw last, so a runnable told to fail
    // still shows its count, thread and priority.
    void Run() override
    {
        KRInterlockedIncrement(&runs);
        thread = ShTestThreadId();
        priority = ShTestThreadPriority();
        // Without a service set, the null test alone makes this false, so the value says something
        // only when the test has set cooperative.
        onMaster = cooperative && cooperative->IsOnMasterThread();
        if (key) {
            // The key is handed a reference of its own. Run does not give it back, so the count
            // later shows whether the key did.
            stored->AddRef();
            key->SetValue(stored);
        }
        if (sendToQueue) {
            // The item reaches its runnable through a plain C++ reference, so the runnable must
            // outlive it. The answer of Execute comes back as the result of Run and lands in sent.
            auto* item = new Item(*this);
            sent = item->Run(true, false, KRGetRemoteQueue());
        }
        if (fails)
            throw TKRException(KRErrFailed);
    }

    // Runs on the thread that serves the queue.
    class Item : public TKRSMPRemoteInstructions {
    public:
        explicit Item(Runnable& owner) : fOwner(owner) {}
        // Writes into the runnable from the serving thread. The answer 41 differs from the initial
        // 0 of sent, so it shows that the result travelled back to the worker.
        uint32_t Execute() override
        {
            fOwner.servedOn = ShTestThreadId();
            return 41;
        }

    private:
        Runnable& fOwner;
    };

    volatile int32_t runs = 0;
    uint32_t thread = 0;
    // Starts at a value that no priority case expects, so a runnable that did not run cannot pass
    // for one with normal priority 0.
    int32_t priority = 99;
    bool fails = false;
    IShCooperativeThreads* cooperative = nullptr;
    // Starts as true because the test expects false, so only a real run can produce the expected
    // value.
    bool onMaster = true;
    IShThreadLocalKey* key = nullptr;
    IKRUnknown* stored = nullptr;
    bool sendToQueue = false;
    uint32_t sent = 0;
    uint32_t servedOn = 0;
};

// The returned pointer holds the only reference. The tests rely on that: a count of 1 later means
// that the services have given back what they took.
TKRCountedPtr<Runnable> MakeRunnable()
{
    TKRCountedPtr<Runnable> runnable;
    TKRCountedPtrOut<Runnable>(&runnable).AdoptNew(new Runnable);
    return runnable;
}

class ShThreads : public testing::Test {
protected:
    void SetUp() override
    {
        // The two globals are read only after this call has set them up. The fixture keeps them as
        // raw pointers, valid until TearDown releases the utilities.
        ShCreateHostUtilities();
        threads = gShThreadServices;
        cooperative = gShCooperativeThreads;
        ASSERT_NE(threads, nullptr);
        ASSERT_NE(cooperative, nullptr);
    }
    void TearDown() override { ShReleaseHostUtilities(); }
    // Starts the runnable on a system thread of the default queue and waits until it
    // and its thread are gone.
    uint32_t RunOnWorker(Runnable* runnable, int32_t selector, ShTestWorkers& workers)
    {
        // A zero id means that no thread was started, so tracking and joining are left out. After
        // JoinAll the worker is gone, and the runnable's plain fields can be read here without a
        // lock.
        const uint32_t id = threads->StartThread(runnable, 0, nullptr, selector, 0);
        EXPECT_NE(id, 0u);
        if (id) {
            workers.Track(id);
            EXPECT_TRUE(ShTestWorkers::ServeUntilDone());
            EXPECT_TRUE(workers.JoinAll());
        }
        return id;
    }

    IShThreadServices* threads = nullptr;
    IShCooperativeThreads* cooperative = nullptr;
};

TEST_F(ShThreads, ARunnableRunsOnItsOwnThreadAndIsReleased)
{
    ShTestWorkers workers;
    EXPECT_EQ(threads->StartThread(nullptr, 0, nullptr, 0, 0), 0u);
    TKRCountedPtr<Runnable> runnable = MakeRunnable();
    const uint32_t id = RunOnWorker(runnable, 0, workers);
    EXPECT_EQ(runnable->runs, 1);
    EXPECT_EQ(runnable->thread, id);
    EXPECT_NE(runnable->thread, ShTestThreadId());
    EXPECT_EQ(runnable->GetRefCount(), 1u) << "released once it had run";
    // Asked after the worker has been joined, so a true answer does not mean that a worker is
    // still running.
    EXPECT_TRUE(threads->HasThreads());
}

TEST_F(ShThreads, ThePrioritySelectorChoosesTheThreadsPriority)
{
    ShTestWorkers workers;
    // Selector 0 leaves the priority a new thread has: normal.
    const struct {
        int32_t selector;
        int32_t priority;
    } cases[] = {{0, 0}, {3, -2}, {1, 0}, {7, -2}};
    // Each case uses a fresh runnable, whose priority starts at 99 again, and joins its thread
    // before the next one starts. Selectors 3 and 7 both expect -2.
    for (const auto& c : cases) {
        TKRCountedPtr<Runnable> runnable = MakeRunnable();
        RunOnWorker(runnable, c.selector, workers);
        EXPECT_EQ(runnable->priority, c.priority) << c.selector;
    }
}

TEST_F(ShThreads, ARunnableThatThrowsIsStillReleased)
{
    KR_SKIP_WHEN_EMULATED("an exception raised while a second thread lives ends the process");
    ShTestWorkers workers;
    TKRCountedPtr<Runnable> runnable = MakeRunnable();
    // The throw is the last step of Run, so runs is still 1 afterwards. The count of 1 then shows
    // that the release also happens on the path of the exception.
    runnable->fails = true;
    RunOnWorker(runnable, 0, workers);
    EXPECT_EQ(runnable->runs, 1);
    EXPECT_EQ(runnable->GetRefCount(), 1u);
}

TEST_F(ShThreads, AReleasingKeyFreesWhatAThreadLeftInItWhenTheThreadsValuesGo)
{
    ShTestWorkers workers;
    // The two passes differ only in the kind of key, so a different count at the end comes from
    // the key alone.
    for (const bool releasing : {true, false}) {
        TKRCountedPtr<IShThreadLocalKey> key;
        EXPECT_EQ(releasing ? threads->NewReleasingThreadLocalKey(&key)
                            : threads->NewThreadLocalKey(&key),
                  KRNoErr);
        ASSERT_NE(key.Get(), nullptr);
        TKRCountedPtr<Runnable> stored = MakeRunnable();
        TKRCountedPtr<Runnable> runnable = MakeRunnable();
        runnable->key = key;
        // The cast names the base that leads to IKRUnknown. An AddRef through it still reaches the
        // object's single count, because Runnable forwards its overrides.
        runnable->stored = static_cast<IShRunnable*>(stored.Get());
        RunOnWorker(runnable, 0, workers);
        // The count is 1 from MakeRunnable and 2 after the AddRef in Run. The releasing key brings
        // it back to 1 when the thread ends, while the plain key leaves it at 2.
        EXPECT_EQ(stored->GetRefCount(), releasing ? 1u : 2u) << releasing;
        EXPECT_EQ(key->GetValue(), nullptr) << "the main thread's value is its own";
        // Balances the AddRef made in Run, which the plain key does not undo. Without this the
        // stored object would outlive the test.
        if (!releasing)
            stored->Release();
    }
}

TEST_F(ShThreads, WaitUntilEmptyServesTheQueueUntilItsWorkerIsDone)
{
    ShTestWorkers workers;
    TKRCountedPtr<IShWorkQueue> queue;
    EXPECT_EQ(threads->NewWorkQueue(&queue, nullptr), KRNoErr);
    ASSERT_NE(queue.Get(), nullptr);
    TKRCountedPtr<Runnable> runnable = MakeRunnable();
    runnable->sendToQueue = true;
    const uint32_t id = threads->StartThread(runnable, 0, queue, 0, 0);
    ASSERT_NE(id, 0u);
    workers.Track(id);
    // Stands in for the ServeUntilDone of RunOnWorker: the worker's item has to be executed by
    // this very call, which servedOn then proves.
    queue->WaitUntilEmpty();
    EXPECT_EQ(runnable->runs, 1);
    EXPECT_EQ(runnable->sent, 41u) << "the worker's item was served";
    EXPECT_EQ(runnable->servedOn, ShTestThreadId()) << "on the thread that waited";
    // The join comes before the last count is read, so the worker can no longer hold a reference
    // at that moment.
    EXPECT_TRUE(workers.JoinAll());
    EXPECT_EQ(runnable->GetRefCount(), 1u);
}

TEST_F(ShThreads, WorkItemsRunHereWithoutAQueue)
{
    TKRCountedPtr<Runnable> runnable = MakeRunnable();
    // Runs the item on the calling thread before it returns, so the fields can be checked at once.
    // The result is 0 for a null runnable too, so only runs tells the two apart.
    EXPECT_EQ(threads->RunWorkItem(runnable, false, true), 0u);
    EXPECT_EQ(runnable->runs, 1);
    EXPECT_EQ(runnable->thread, ShTestThreadId());
    EXPECT_EQ(runnable->GetRefCount(), 1u) << "the item gave its reference back";
    EXPECT_EQ(threads->RunWorkItem(nullptr, false, false), 0u);
}

TEST_F(ShThreads, SemaphoresCountersAndCriticalSections)
{
    TKRCountedPtr<IShSemaphore> semaphore;
    // The last argument is the starting count: with 0 the first Wait finds nothing. The count then
    // goes to 1 with Signal, to 0 with the taking Wait, and the next Wait fails again.
    EXPECT_EQ(threads->NewSemaphore(&semaphore, 2, 0), KRNoErr);
    ASSERT_NE(semaphore.Get(), nullptr);
    const uint32_t before = KRGetMilliseconds();
    EXPECT_FALSE(semaphore->Wait(false)) << "empty: not taken";
    EXPECT_LT(KRGetMilliseconds() - before, 1000u) << "and no wait";
    semaphore->Signal();
    EXPECT_TRUE(semaphore->Wait(false));
    EXPECT_FALSE(semaphore->Wait(false));
    semaphore->Signal();
    // This Wait may block, so the Signal before it is required. Without it the test would hang
    // here.
    EXPECT_TRUE(semaphore->Wait(true));

    TKRCountedPtr<IShCounter> counter;
    EXPECT_EQ(threads->NewCounter(&counter), KRNoErr);
    EXPECT_EQ(counter->GetValue(), 0);
    // SetValue answers the counter itself, while Increment and Decrement answer the new value: 5
    // becomes 6, then 5, then 4.
    EXPECT_EQ(counter->SetValue(5), counter.Get());
    EXPECT_EQ(counter->Increment(), 6);
    EXPECT_EQ(counter->Decrement(), 5);
    EXPECT_EQ(counter->Decrement(), 4);

    TKRCountedPtr<IShCriticalSection> section;
    EXPECT_EQ(threads->NewCriticalSection(&section), KRNoErr);
    // The same thread enters twice, so the section must be re-entrant, and each Enter is paired
    // with its own Leave.
    section->Enter();
    section->Enter();
    section->Leave();
    section->Leave();
    EXPECT_EQ(threads->NewCriticalSection(nullptr), KRErrInvalidArgument);
}

TEST_F(ShThreads, EachObjectAnswersItsOwnIdentifierAndTheIdentity)
{
    TKRCountedPtr<IShSemaphore> semaphore;
    TKRCountedPtr<IShCounter> counter;
    TKRCountedPtr<IShCriticalSection> section;
    TKRCountedPtr<IShThreadLocalKey> key;
    TKRCountedPtr<IShWorkQueue> queue;
    threads->NewSemaphore(&semaphore, 1, 1);
    threads->NewCounter(&counter);
    threads->NewCriticalSection(&section);
    threads->NewThreadLocalKey(&key);
    threads->NewWorkQueue(&queue, nullptr);
    const struct {
        IKRUnknown* object;
        KRInterfaceId id;
    } objects[] = {{semaphore.Get(), IID_IShSemaphore},
                   {counter.Get(), IID_IShCounter},
                   {section.Get(), IID_IShCriticalSection},
                   {key.Get(), IID_IShThreadLocalKey},
                   {queue.Get(), IID_IShWorkQueue}};
    for (const auto& o : objects) {
        TKRCountedPtr<IKRUnknown> own, identity, other;
        EXPECT_EQ(o.object->QueryInterface(o.id, &own), KRNoErr);
        EXPECT_EQ(own.Get(), o.object);
        EXPECT_EQ(o.object->QueryInterface(IID_IUnknown, &identity), KRNoErr);
        EXPECT_NE(identity.Get(), nullptr);
        // Asks each object for the identifiers of the other four, 20 refusals in all. The shared
        // slot must still be null after them.
        for (const auto& p : objects)
            if (p.object != o.object) {
                EXPECT_EQ(o.object->QueryInterface(p.id, &other), KRErrNoInterface);
            }
        EXPECT_EQ(other.Get(), nullptr);
    }
}

TEST_F(ShThreads, AKilledCooperativeThreadReleasesItsRunnableOnceInAll)
{
    EXPECT_TRUE(cooperative->IsOnMasterThread()) << "no cooperative threads yet";
    ShTestWorkers layer;
    EXPECT_EQ(cooperative->StartCooperativeThread(nullptr, 0), 0u);

    // Killed before it ran: the service gives the runnable back.
    TKRCountedPtr<Runnable> waiting = MakeRunnable();
    const uint32_t id = cooperative->StartCooperativeThread(waiting, 0);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(cooperative->IsThreadAlive(id));
    // One reference belongs to the test and one to the service. The runnable has not run yet,
    // because nothing has given the cooperative threads a turn.
    EXPECT_EQ(waiting->GetRefCount(), 2u);
    EXPECT_EQ(cooperative->KillCooperativeThread(id), KRNoErr);
    EXPECT_FALSE(cooperative->IsThreadAlive(id));
    EXPECT_EQ(waiting->runs, 0);
    EXPECT_EQ(waiting->GetRefCount(), 1u);
    // Killing an id that is already dead still answers success, so a caller need not ask first
    // whether the thread is alive.
    EXPECT_EQ(cooperative->KillCooperativeThread(id), KRNoErr);
    EXPECT_EQ(waiting->GetRefCount(), 1u) << "not released twice";

    // One that ran to its end gave its runnable back itself; the kill releases nothing.
    TKRCountedPtr<Runnable> finished = MakeRunnable();
    // Lets Run ask which thread it is on. Without it onMaster would become false anyway and the
    // check below would prove nothing.
    finished->cooperative = cooperative;
    const uint32_t ran = cooperative->StartCooperativeThread(finished, 0);
    ASSERT_NE(ran, 0u);
    // Each pass gives the ready threads a turn. The limit of 100 turns a thread that does not end
    // into a failed assertion instead of a hang.
    for (int i = 0; i < 100 && cooperative->IsThreadAlive(ran); ++i)
        KRRunReadyThreads();
    ASSERT_FALSE(cooperative->IsThreadAlive(ran));
    EXPECT_EQ(finished->runs, 1);
    EXPECT_FALSE(finished->onMaster) << "a created thread is not the program's own line";
    EXPECT_TRUE(cooperative->IsOnMasterThread());
    EXPECT_EQ(finished->GetRefCount(), 1u);
    EXPECT_EQ(cooperative->KillCooperativeThread(ran), KRNoErr);
    EXPECT_EQ(finished->GetRefCount(), 1u);
    // Zero is also what a refused start answers, so asking about such a result must simply give
    // false.
    EXPECT_FALSE(cooperative->IsThreadAlive(0));
    EXPECT_FALSE(cooperative->IsThreadAlive(1));
}

} // namespace
