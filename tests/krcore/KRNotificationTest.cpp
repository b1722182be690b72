/*
 * Exercises change delivery through the manager from KRGetChangeManager: a change is posted to a
 * channel and its listeners write "name:kind" into a shared Log, whose joined text each test
 * compares. The fixture gives a test a newly numbered channel, and afterwards checks that
 * suspensions are balanced and the queue is empty, since the manager is shared by the tests.
 * Listeners live outside the channels' reference counting, so they must be taken off a channel
 * before they die, mostly by a Listening scope. Later tests add worker threads, whose posts are
 * queued for a flush and whose removals wait for a running delivery.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "KRChangeNotification.h"
#include "KRCriticalSectionLock.h"
#include "KRException.h"
#include "support/KRJoinThread.h"

namespace {

// Every channel id a test registers is its own; the manager lives for the program.
int32_t NextId()
{
    // Incremented before use, so the first id is 7001. The counter has no lock; it is called from
    // the thread that runs the tests.
    static int32_t id = 7000;
    return ++id;
}

// One Log is shared by the listeners of a test, so the order of its lines is the order of calls
// across listeners. Two entries "A:1" and "B:1" join to "A:1 B:1"; an empty log joins to an empty
// string.
struct Log {
    std::vector<std::string> lines;
    std::string Joined() const
    {
        std::string s;
        for (const std::string& l : lines)
            s += (s.empty() ? "" : " ") + l;
        return s;
    }
};

// Not counted by the channels; lives on the test's stack.
class Listener final : public IChangeListener {
public:
    // The log is borrowed and must outlive the listener, so tests declare it first.
    Listener(const char* name, Log* log) : fName(name), fLog(log) {}
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrNoInterface; }
    // The constant counts mean that no Release can destroy a listener; its lifetime is that of the
    // variable, or of the explicit delete in the removal test.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    // Everything is recorded before onChange runs, so a hook that throws or posts again still
    // finds its own call in the log. The tests with throwing and reposting hooks rely on this
    // order.
    void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override
    {
        lastChannel = channel;
        lastData = data;
        lastThread = GetCurrentThreadId();
        fLog->lines.push_back(fName + ":" + std::to_string(kind));
        if (onChange)
            onChange(this, kind);
    }

    std::string fName;
    Log* fLog;
    // Plain pointers without a reference: good for comparing identity, not for use after the
    // delivery.
    IChangeChannel* lastChannel = nullptr;
    IKRUnknown* lastData = nullptr;
    DWORD lastThread = 0;
    std::function<void(Listener*, uint32_t)> onChange;
};

// A payload without content; the tests look at its address and its reference count.
class Data : public TKRCountedObject {};

// Listeners on a channel for one scope: added in the given order, removed at its end,
// also when an assertion ends the test early (they live on the test's stack).
class Listening {
public:
    // The initializer list is copied into a vector because its backing array ends with the
    // declaration, while the destructor still needs the pointers. Declare the object after the
    // listeners and the channel pointer, so that it is destroyed before them.
    Listening(IChangeChannel* channel, std::initializer_list<Listener*> listeners)
        : fChannel(channel), fListeners(listeners)
    {
        for (Listener* l : fListeners)
            fChannel->AddListener(l);
    }
    ~Listening()
    {
        for (Listener* l : fListeners)
            fChannel->RemoveListener(l);
    }
    // A copy would remove the same listeners a second time, and possibly earlier than the scope
    // intends.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    IChangeChannel* fChannel;
    std::vector<Listener*> fListeners;
};

class ChangeNotification : public testing::Test {
protected:
    void SetUp() override
    {
        fManager = KRGetChangeManager();
        ASSERT_NE(fManager, nullptr);
        // The queue belongs to the shared manager, so an entry left by an earlier test would
        // otherwise be counted in this one.
        fManager->ClearPending();
        fManager->GetChannel(&fChannel, NextId());
        ASSERT_NE(fChannel.Get(), nullptr);
    }
    void TearDown() override
    {
        // The counts are read through the concrete class. They are checked before ClearPending, so
        // a leftover entry is reported first and then kept from the next test.
        auto* m = static_cast<TChangeManager*>(fManager);
        EXPECT_EQ(m->GetSuspendCount(), 0);
        EXPECT_EQ(m->CountPending(), 0u);
        fManager->ClearPending();
    }
    IChangeManager* fManager = nullptr;
    TKRCountedPtr<IChangeChannel> fChannel;
};

TEST_F(ChangeNotification, ListenersHearChangesInTheOrderTheyWereAdded)
{
    Log log;
    Listener a("A", &log), b("B", &log);
    Listening on(fChannel, {&a, &b});
    fChannel->AddListener(nullptr); // ignored
    TKRCountedPtr<IKRUnknown> data;
    TKRCountedPtrOut<IKRUnknown>(&data).AdoptNew(new Data);
    const uint32_t bindingsChanged = 0x426E4368; // 'BnCh'
    // With nothing suspended, the post delivers on the calling thread before it returns, so the
    // log can be checked right away.
    fManager->PostChange(fChannel, bindingsChanged, data);
    // The listener logs the kind in decimal, so the expected text is built with the same
    // conversion.
    const std::string k = std::to_string(bindingsChanged);
    EXPECT_EQ(log.Joined(), "A:" + k + " B:" + k);
    EXPECT_EQ(a.lastChannel, fChannel.Get());
    EXPECT_EQ(b.lastData, data.Get());
    EXPECT_EQ(a.lastThread, GetCurrentThreadId());
}

TEST_F(ChangeNotification, AChangePostedDuringDeliveryFollowsIt)
{
    Log log;
    Listener a("A", &log), b("B", &log);
    // Kind 2 comes back to this same hook; the test for kind 1 stops it from posting without end.
    // Delivering the nested post at once would give "A:1 A:2 B:2 B:1" instead of letting B hear 1
    // first.
    a.onChange = [this](Listener*, uint32_t kind) {
        if (kind == 1)
            fManager->PostChange(fChannel, 2, nullptr);
    };
    Listening on(fChannel, {&a, &b});
    fManager->PostChange(fChannel, 1, nullptr);
    EXPECT_EQ(log.Joined(), "A:1 B:1 A:2 B:2");
}

TEST_F(ChangeNotification, SuspendedChangesArriveAfterTheLastResumeInPostingOrder)
{
    Log log;
    Listener a("A", &log);
    Listening onFirst(fChannel, {&a});
    TKRCountedPtr<IChangeChannel> other;
    fManager->GetChannel(&other, NextId());
    // The same listener sits on both channels, so one log shows the order across channels and not
    // just within one.
    Listening onOther(other, {&a});

    fManager->SuspendNotifications();
    fManager->SuspendNotifications();
    fManager->PostChange(fChannel, 1, nullptr);
    fManager->PostChange(other, 2, nullptr);
    fManager->PostChange(fChannel, 3, nullptr);
    fManager->FlushPending(); // suspended: no effect
    // Suspensions nest: two were made, so this resume leaves one and nothing may arrive yet. The
    // second resume delivers 1, 2, 3 in posting order, though 2 went to another channel.
    fManager->ResumeNotifications();
    EXPECT_TRUE(log.lines.empty());
    fManager->ResumeNotifications();
    EXPECT_EQ(log.Joined(), "A:1 A:2 A:3");
}

TEST_F(ChangeNotification, QueuedEntriesHoldTheirDataUntilDelivered)
{
    Log log;
    Listener a("A", &log);
    Listening on(fChannel, {&a});
    auto* raw = new Data;
    TKRCountedPtr<IKRUnknown> data;
    // The pointer takes over the reference the object was created with, so the count is 1 here.
    // The queued entry adds one, making 2, and gives it back once delivered. The raw pointer stays
    // usable because data still holds the object.
    TKRCountedPtrOut<IKRUnknown>(&data).AdoptNew(raw);
    fManager->SuspendNotifications();
    fManager->PostChange(fChannel, 9, data);
    EXPECT_EQ(raw->GetRefCount(), 2u);
    fManager->ResumeNotifications();
    EXPECT_EQ(log.Joined(), "A:9");
    EXPECT_EQ(raw->GetRefCount(), 1u);
}

TEST_F(ChangeNotification, ChangesWithoutListenersOrChannelAreDropped)
{
    // Suspended on purpose: an accepted change would stay in the queue and be counted, so a count
    // of 0 shows it was dropped when posted.
    fManager->SuspendNotifications();
    fManager->PostChange(fChannel, 1, nullptr); // no listener
    fManager->PostChange(nullptr, 1, nullptr);
    fManager->PostChangeToID(-12345, 1, nullptr);
    EXPECT_EQ(static_cast<TChangeManager*>(fManager)->CountPending(), 0u);
    fManager->ResumeNotifications();
}

TEST_F(ChangeNotification, PostingToAnIdFindsTheRegisteredChannel)
{
    Log log;
    Listener a("A", &log);
    Listening on(fChannel, {&a});
    fManager->PostChangeToID(fChannel->GetID(), 4, nullptr);
    EXPECT_EQ(log.Joined(), "A:4");
}

TEST_F(ChangeNotification, ChannelsAreFoundByIdAndAnonymousOnesNever)
{
    const int32_t id = NextId();
    TKRCountedPtr<IChangeChannel> first, second, found;
    // FindChannel does not create a channel: the id is still unknown here. GetChannel creates it
    // on the first call and returns the same object on the second.
    fManager->FindChannel(&found, id);
    EXPECT_EQ(found.Get(), nullptr);
    fManager->GetChannel(&first, id);
    fManager->GetChannel(&second, id);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetID(), id);
    fManager->FindChannel(&found, id);
    EXPECT_EQ(found.Get(), first.Get());
    fManager->FindChannel(&found, NextId()); // unknown: the slot is emptied
    EXPECT_EQ(found.Get(), nullptr);

    TKRCountedPtr<IChangeChannel> anon1, anon2;
    // The anonymous id gives a new channel on each call, and that channel reports -1, so the id
    // cannot lead back to it.
    fManager->GetChannel(&anon1, KRAnonymousChannel);
    fManager->GetChannel(&anon2, KRAnonymousChannel);
    ASSERT_NE(anon1.Get(), nullptr);
    EXPECT_NE(anon1.Get(), anon2.Get());
    EXPECT_EQ(anon1->GetID(), -1);
    // Filled again first, because an empty slot could not show whether the next call left it alone
    // or emptied it.
    found = first.Get();
    fManager->FindChannel(&found, KRAnonymousChannel); // leaves the slot alone
    EXPECT_EQ(found.Get(), first.Get());
    // Only the caller holds an anonymous channel.
    EXPECT_EQ(static_cast<TChangeChannel*>(anon1.Get())->GetRefCount(), 1u);
}

TEST_F(ChangeNotification, InterfacesAnswerTheirIdentifiers)
{
    TKRCountedPtr<IChangeChannel> asChannel;
    EXPECT_EQ(fChannel->QueryInterface(KRIID_IChangeChannel, &asChannel), KRNoErr);
    EXPECT_EQ(asChannel.Get(), fChannel.Get());
    TKRCountedPtr<IChangeManager> asManager;
    EXPECT_EQ(fChannel->QueryInterface(KRIID_IChangeManager, &asManager), KRErrNoInterface);
    // The slot is filled here for the first time; the channel refused this identifier just before.
    EXPECT_EQ(fManager->QueryInterface(KRIID_IChangeManager, &asManager), KRNoErr);
    EXPECT_EQ(asManager.Get(), fManager);
    EXPECT_EQ(fManager->QueryInterface(KRIID_IChangeChannel, &asChannel), KRErrNoInterface);
}

TEST_F(ChangeNotification, CancelRemovesOnlyThatChannelsEntries)
{
    Log log;
    Listener a("A", &log);
    TKRCountedPtr<IChangeChannel> other;
    fManager->GetChannel(&other, NextId());
    Listening onFirst(fChannel, {&a});
    Listening onOther(other, {&a});
    fManager->SuspendNotifications();
    fManager->PostChange(other, 1, nullptr);
    fManager->PostChange(fChannel, 2, nullptr);
    fManager->PostChange(fChannel, 3, nullptr); // two in a row
    fManager->PostChange(other, 4, nullptr);
    fManager->PostChange(fChannel, 5, nullptr);
    // Takes out 2, 3 and 5, and leaves 1 and 4 in their order. When 2 is erased, 3 moves into its
    // place, so a loop that steps on after erasing would miss it.
    fManager->CancelPendingFor(fChannel);
    fManager->ResumeNotifications();
    EXPECT_EQ(log.Joined(), "A:1 A:4");
}

TEST_F(ChangeNotification, RemovingAListenerRemovesEveryOccurrence)
{
    Log log;
    Listener a("A", &log), b("B", &log);
    fChannel->AddListener(&a);
    fChannel->AddListener(&b);
    // Adding a listener twice is allowed and gets it called twice, at both positions. A single
    // RemoveListener then drops both entries.
    fChannel->AddListener(&a);
    fManager->PostChange(fChannel, 1, nullptr);
    EXPECT_EQ(log.Joined(), "A:1 B:1 A:1");
    fChannel->RemoveListener(&a);
    log.lines.clear();
    fManager->PostChange(fChannel, 2, nullptr);
    EXPECT_EQ(log.Joined(), "B:2");
    fChannel->RemoveListener(&b);
    log.lines.clear();
    fManager->PostChange(fChannel, 3, nullptr);
    EXPECT_TRUE(log.lines.empty());
}

// Listeners removed while a delivery runs are not called afterwards, and nobody is
// skipped or called twice.
TEST_F(ChangeNotification, RemovalsDuringDeliveryNeitherSkipNorRepeat)
{
    // The names are list positions. In "an earlier one", listener 2 removes 0 while position 2 is
    // being called: the list shrinks to 1 2 3, and a plain index moving on to 3 would skip
    // listener 3. In "a later one", 1 removes 2 before its turn, so the first delivery already
    // reads "0 1 3".
    struct Case {
        const char* name;
        int remover;      // index of the listener that removes
        int removed;      // index of the listener it removes
        const char* log;  // the first delivery
        const char* next; // the delivery after it
    } cases[] = {
        {"itself", 1, 1, "0 1 2 3", "0 2 3"},
        {"an earlier one", 2, 0, "0 1 2 3", "1 2 3"},
        {"a later one", 1, 2, "0 1 3", "0 1 3"},
        {"the next one", 0, 1, "0 2 3", "0 2 3"},
        {"the first, itself", 0, 0, "0 1 2 3", "1 2 3"},
        {"the last, itself", 3, 3, "0 1 2 3", "0 1 2"},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IChangeChannel> ch;
        fManager->GetChannel(&ch, KRAnonymousChannel);
        Log log;
        std::vector<Listener*> ls;
        for (int i = 0; i < 4; ++i)
            ls.push_back(new Listener(std::to_string(i).c_str(), &log));
        // Limits the removal to the first delivery, so the second one shows just the list that it
        // left behind.
        bool once = true;
        // Removal does not delete the listener, so a hook that takes off its own listener can
        // still finish. The deletes come at the end of each case.
        ls[c.remover]->onChange = [&](Listener*, uint32_t) {
            if (once)
                ch->RemoveListener(ls[c.removed]);
            once = false;
        };
        for (Listener* l : ls)
            ch->AddListener(l);
        // Cuts off the kind, so "0:1 1:1" becomes "0 1" and one table serves both deliveries.
        auto names = [&log] {
            std::string s;
            for (const std::string& l : log.lines)
                s += (s.empty() ? "" : " ") + l.substr(0, l.find(':'));
            return s;
        };
        fManager->PostChange(ch, 1, nullptr);
        EXPECT_EQ(names(), c.log) << c.name;
        log.lines.clear();
        fManager->PostChange(ch, 2, nullptr);
        EXPECT_EQ(names(), c.next) << c.name;
        // One of the four is already off the channel, so this also removes a listener that is no
        // longer there.
        for (Listener* l : ls) {
            ch->RemoveListener(l);
            delete l;
        }
    }
}

TEST_F(ChangeNotification, AThrowingListenerEndsTheDeliveryAndGivesBackTheSuspension)
{
    Log log;
    Listener a("A", &log), b("B", &log);
    bool throwNow = true;
    a.onChange = [&](Listener*, uint32_t) {
        if (throwNow)
            KR_THROW(KRErrFailed);
    };
    Listening on(fChannel, {&a, &b});
    auto* m = static_cast<TChangeManager*>(fManager);

    EXPECT_THROW(fManager->PostChange(fChannel, 1, nullptr), TKRException);
    EXPECT_EQ(log.Joined(), "A:1");
    // A suspension left behind by the throw would make later posts wait in the queue instead of
    // being delivered.
    EXPECT_EQ(m->GetSuspendCount(), 0);

    // A flush interrupted at its first entry drops the rest at the next flush.
    log.lines.clear();
    fManager->SuspendNotifications();
    fManager->PostChange(fChannel, 2, nullptr);
    fManager->PostChange(fChannel, 3, nullptr);
    EXPECT_THROW(fManager->ResumeNotifications(), TKRException);
    EXPECT_EQ(m->GetSuspendCount(), 0);
    EXPECT_EQ(log.Joined(), "A:2");
    throwNow = false;
    log.lines.clear();
    fManager->FlushPending();
    EXPECT_TRUE(log.lines.empty());
    // Ordinary delivery works again after both interruptions, and B, cut off each time by A's
    // exception, is reached.
    fManager->PostChange(fChannel, 4, nullptr);
    EXPECT_EQ(log.Joined(), "A:4 B:4");
}

// ---- other system threads (each wait has a time-out, so a fault fails, never hangs)

struct WorkerPost {
    // Borrowed pointers; the fixture holds the channel while the worker uses it.
    IChangeManager* manager;
    IChangeChannel* channel;
};

DWORD WINAPI PostFromWorker(void* p)
{
    auto* w = static_cast<WorkerPost*>(p);
    w->manager->PostChange(w->channel, 11, nullptr);
    return 0;
}

TEST_F(ChangeNotification, AWorkersChangeWaitsForAFlushOnTheFlushingThread)
{
    Log log;
    Listener a("A", &log);
    Listening on(fChannel, {&a});
    WorkerPost w = {fManager, fChannel};
    HANDLE t = CreateThread(nullptr, 0, PostFromWorker, &w, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // Joining first means the post has finished, so an empty log shows that the change was queued
    // and not merely late. It also makes the log readable without a lock.
    ASSERT_TRUE(KRJoinThread(t));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(static_cast<TChangeManager*>(fManager)->CountPending(), 1u);
    fManager->FlushPending();
    EXPECT_EQ(log.Joined(), "A:11");
    EXPECT_EQ(a.lastThread, GetCurrentThreadId());
}

struct Remover {
    IChangeChannel* channel;
    IChangeListener* listener;
    HANDLE go;
    // Set by the worker and read in the hook on the test's thread while both run, hence the
    // interlocked write and the volatile field.
    volatile LONG removed;
};

DWORD WINAPI RemoveFromWorker(void* p)
{
    auto* r = static_cast<Remover*>(p);
    if (WaitForSingleObject(r->go, 30000) != WAIT_OBJECT_0)
        return 1;
    r->channel->RemoveListener(r->listener);
    // Set after RemoveListener has returned, so 0 seen during the delivery means the removal had
    // not completed. A wait that times out returns 1 and leaves it unset.
    InterlockedExchange(&r->removed, 1);
    return 0;
}

TEST_F(ChangeNotification, ARemovalOnAnotherThreadWaitsForTheRunningDelivery)
{
    Log log;
    Listener a("A", &log), b("B", &log);
    // A manual-reset event, initially unset. It stays signalled, so the worker gets through even
    // if it reaches its wait after the hook has set it.
    Remover r = {fChannel, &b, CreateEventW(nullptr, TRUE, FALSE, nullptr), 0};
    ASSERT_NE(r.go, nullptr);
    // Starts at -1 so that a hook that never ran cannot pass for a reading of 0.
    LONG removedDuringDelivery = -1;
    a.onChange = [&](Listener*, uint32_t) {
        SetEvent(r.go);
        Sleep(300); // the worker is now waiting for the channel's lock
        removedDuringDelivery = r.removed;
    };
    fChannel->AddListener(&a);
    fChannel->AddListener(&b);
    HANDLE t = CreateThread(nullptr, 0, RemoveFromWorker, &r, 0, nullptr);
    ASSERT_NE(t, nullptr);
    fManager->PostChange(fChannel, 1, nullptr);
    // The worker returns 0 or 1, so 99 would show that no exit code was stored.
    DWORD code = 99;
    ASSERT_TRUE(KRJoinThread(t, 30000, &code));
    CloseHandle(r.go);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(removedDuringDelivery, 0);
    EXPECT_EQ(log.Joined(), "A:1 B:1");
    log.lines.clear();
    // The hook signals an event that is closed by now, so it must go before the next post.
    a.onChange = nullptr;
    fManager->PostChange(fChannel, 2, nullptr);
    EXPECT_EQ(log.Joined(), "A:2"); // b was removed and is never called again
    // No Listening scope is used here, so a is taken off by hand before it leaves the stack; the
    // worker already removed b.
    fChannel->RemoveListener(&a);
}

TEST(CriticalSectionLock, LeavesTheSectionWhenAnExceptionPasses)
{
    KRCriticalSection* cs = KRNewCriticalSection();
    try {
        // The lock's destructor runs while the exception unwinds this block, and that is what
        // leaves the section.
        TKRCriticalSectionLock lock(cs);
        KR_THROW(KRErrFailed);
    } catch (const TKRException&) {
    }
    // Another thread can take it only if this one left it.
    struct Try {
        static DWORD WINAPI Run(void* p)
        {
            KREnterCriticalSection(static_cast<KRCriticalSection*>(p));
            KRLeaveCriticalSection(static_cast<KRCriticalSection*>(p));
            return 0;
        }
    };
    // If the section were still held, Run would block on entering it and the join would fail.
    HANDLE t = CreateThread(nullptr, 0, Try::Run, cs, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(KRJoinThread(t));
    TKRCriticalSectionLock none(nullptr); // a null section is fine
    KRFreeCriticalSection(cs);
}

} // namespace
