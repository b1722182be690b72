#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRThreadLocal.h"
#include "KRThreadLocalInternal.h"

namespace {

// Each test starts the layer afresh, with the program's own layer set aside.
class ThreadLocal : public testing::Test {
protected:
    void SetUp() override
    {
        fSaved = KRSetAsideThreadLocalState();
        KRInitMultiprocessing(false);
    }
    void TearDown() override { KRRestoreThreadLocalState(fSaved); }

    static const KRThreadLocalState& State() { return KRGetThreadLocalState(); }
    static int32_t KeyCount() { return State().keyTable->inUse.GetCount(); }
    static std::vector<int32_t> FreeKeys()
    {
        const TKRArray<int32_t>& list = *State().freeKeys;
        return std::vector<int32_t>(list.GetStorage(), list.GetStorage() + list.GetCount());
    }

    KRThreadLocalState fSaved;
};

// Destructor calls, in order: the value each was handed.
std::vector<void*> g_destroyed;
void RecordValue(TKRLocalStorageData* slot) { g_destroyed.push_back(slot->value); }

struct Throwing {};
void ThrowingDestructor(TKRLocalStorageData*) { throw Throwing(); }

TEST_F(ThreadLocal, KeysComeOutInOrderAfterTheStart)
{
    ASSERT_NE(KRGetRemoteQueueKey(), nullptr);
    ASSERT_NE(KRGetAbortFlagKey(), nullptr);
    EXPECT_EQ(KRGetRemoteQueueKey()->GetIndex(), 0);
    EXPECT_EQ(KRGetAbortFlagKey()->GetIndex(), 1);
    TKRLocalStorageKey* k2 = KRNewLocalStorageKey();
    TKRLocalStorageKey* k3 = KRNewLocalStorageKeyWithDestructor(RecordValue);
    EXPECT_EQ(k2->GetIndex(), 2);
    EXPECT_EQ(k3->GetIndex(), 3);
    EXPECT_EQ(KeyCount(), 4);
    EXPECT_EQ(State().keyTable->destructors.GetCount(), 4);
    EXPECT_EQ(State().keyTable->mainTable.values.GetCount(), 4);
    EXPECT_EQ(State().keyTable->destructors[3], &RecordValue);
    EXPECT_EQ(State().keyTable->destructors[2], nullptr);
    EXPECT_EQ(State().tableList->GetCount(), 1u);
    EXPECT_EQ((*State().tableList)[0], &State().keyTable->mainTable);
    EXPECT_TRUE(KRHasThreadLocalTable());
    KRFreeLocalStorageKey(k3);
    KRFreeLocalStorageKey(k2);
    KRFreeLocalStorageKey(nullptr);
}

// Each row: keys to free (in order) out of keys 0..5, the key count afterwards, the
// free list afterwards, and the index the next key gets.
TEST_F(ThreadLocal, FreedKeysTrimTheEndAndStaleEntriesAreDropped)
{
    struct Case {
        std::vector<int> release;
        int32_t countAfter;
        std::vector<int32_t> freeAfter;
        int32_t next;
        std::vector<int32_t> freeAtEnd;
    };
    const Case cases[] = {
        {{5}, 5, {5}, 5, {}},
        {{3}, 6, {3}, 3, {}},
        {{4}, 6, {4}, 4, {}},
        {{4, 5}, 4, {4, 5}, 4, {}},
        {{5, 4}, 4, {5, 4}, 4, {}},
        {{2, 3}, 6, {2, 3}, 3, {2}},
        {{3, 5, 4}, 3, {3, 5, 4}, 3, {}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        std::vector<TKRLocalStorageKey*> keys = {KRGetRemoteQueueKey(), KRGetAbortFlagKey()};
        for (int i = 2; i < 6; ++i)
            keys.push_back(KRNewLocalStorageKey());
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(keys[i]->GetIndex(), i);
        for (int r : c.release) {
            KRFreeLocalStorageKey(keys[r]);
            keys[r] = nullptr;
        }
        EXPECT_EQ(KeyCount(), c.countAfter) << c.release.size();
        EXPECT_EQ(State().keyTable->destructors.GetCount(), c.countAfter);
        EXPECT_EQ(State().keyTable->mainTable.values.GetCount(), c.countAfter);
        EXPECT_EQ(FreeKeys(), c.freeAfter);
        TKRLocalStorageKey* next = KRNewLocalStorageKey();
        EXPECT_EQ(next->GetIndex(), c.next);
        EXPECT_EQ(FreeKeys(), c.freeAtEnd);
        EXPECT_EQ(State().keyTable->inUse[c.next], 1);
        KRFreeLocalStorageKey(next);
        for (TKRLocalStorageKey* k : keys)
            if (k && k != KRGetRemoteQueueKey() && k != KRGetAbortFlagKey())
                KRFreeLocalStorageKey(k);
    }
}

TEST_F(ThreadLocal, FreeListGrowsByAFixedStep)
{
    TKRLocalStorageKey* k = KRNewLocalStorageKey();
    TKRLocalStorageKey* keep = KRNewLocalStorageKey();
    KRFreeLocalStorageKey(k);
    const TKRArray<int32_t>& list = *State().freeKeys;
    EXPECT_EQ(list.GetFlags() & KRArrayProportional, 0u);
    EXPECT_EQ(list.GetFlags() & KRArrayStepMask, 1u / 16 + 32);
    EXPECT_EQ(list.GetGrowStep(), 32u);
    KRFreeLocalStorageKey(keep);
}

TEST_F(ThreadLocal, ValuesAndDestructorsOnTheMainThread)
{
    g_destroyed.clear();
    int a = 0, b = 0;
    TKRLocalStorageKey* plain = KRNewLocalStorageKey();
    TKRLocalStorageKey* counted = KRNewLocalStorageKeyWithDestructor(RecordValue);
    TKRLocalStorageKey* unset = KRNewLocalStorageKeyWithDestructor(RecordValue);
    TKRLocalStorageKey* last = KRNewLocalStorageKey();
    EXPECT_EQ(KRGetLocalStorageValue(plain), nullptr);
    KRSetLocalStorageValue(plain, &a);
    KRSetLocalStorageValue(counted, &b);
    EXPECT_EQ(KRGetLocalStorageValue(plain), &a);
    EXPECT_EQ(KRGetLocalStorageValue(counted), &b);
    EXPECT_EQ(State().keyTable->mainTable.values[counted->GetIndex()].value, &b);

    KRFreeLocalStorageKey(unset); // its value is 0: never handed over
    EXPECT_TRUE(g_destroyed.empty());
    KRFreeLocalStorageKey(counted);
    EXPECT_EQ(g_destroyed, std::vector<void*>{&b});
    KRFreeLocalStorageKey(plain);
    EXPECT_EQ(g_destroyed.size(), 1u);

    // A new key on a freed index starts at 0.
    TKRLocalStorageKey* again = KRNewLocalStorageKey();
    EXPECT_EQ(KRGetLocalStorageValue(again), nullptr);
    KRFreeLocalStorageKey(again);
    KRFreeLocalStorageKey(last);
}

// An exception from a destructor passes to the caller: that index stays taken, the
// key lock is left, and further keys work.
TEST_F(ThreadLocal, DestructorExceptionPassesToTheCaller)
{
    int v = 0;
    TKRLocalStorageKey* k = KRNewLocalStorageKeyWithDestructor(ThrowingDestructor);
    KRSetLocalStorageValue(k, &v);
    bool thrown = false;
    try {
        KRFreeLocalStorageKey(k);
    } catch (const Throwing&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    TKRLocalStorageKey* next = KRNewLocalStorageKey();
    EXPECT_EQ(next->GetIndex(), 3);
    KRFreeLocalStorageKey(next);
}

// A key object that was never made by the layer, or whose index the table does not
// hold, reads null and its writes go nowhere.
TEST_F(ThreadLocal, KeysOutsideTheTableReadNullAndWriteNothing)
{
    TKRLocalStorageKey* real = KRNewLocalStorageKey();
    int v = 0;
    KRSetLocalStorageValue(real, &v);
    const int32_t indices[] = {
        -1, -1024, 3, 1024, 1 << 20, INT32_MAX, INT32_MIN, static_cast<int32_t>(KRFreedBlockFill)};
    for (int32_t index : indices) {
        int32_t fake = index; // a key object is its index
        auto* key = reinterpret_cast<TKRLocalStorageKey*>(&fake);
        EXPECT_EQ(KRGetLocalStorageValue(key), nullptr) << index;
        KRSetLocalStorageValue(key, &v);
        EXPECT_EQ(KRGetLocalStorageValue(key), nullptr) << index;
    }
    EXPECT_EQ(KRGetLocalStorageValue(nullptr), nullptr);
    KRSetLocalStorageValue(nullptr, &v);
    EXPECT_EQ(KRGetLocalStorageValue(real), &v);
    EXPECT_EQ(State().keyTable->mainTable.values.GetCount(), 3);
    KRFreeLocalStorageKey(real);

    // A freed key's memory reads as the freed-block fill: a negative index.
    TKRLocalStorageKey* freed = KRNewLocalStorageKey();
    TKRLocalStorageKey* keep = KRNewLocalStorageKey();
    KRSetLocalStorageValue(keep, &v);
    KRFreeLocalStorageKey(freed);
    KRSetLocalStorageValue(freed, &v);
    EXPECT_EQ(KRGetLocalStorageValue(freed), nullptr);
    EXPECT_EQ(KRGetLocalStorageValue(keep), &v);
    KRFreeLocalStorageKey(keep);
}

TEST(ThreadLocalNotStarted, NothingIsStoredBeforeTheStart)
{
    const KRThreadLocalState saved = KRSetAsideThreadLocalState();
    EXPECT_FALSE(KRHasThreadLocalTable());
    EXPECT_EQ(KRGetAbortFlag(), nullptr);
    TKRLocalStorageKey* early = KRNewLocalStorageKey();
    EXPECT_EQ(early->GetIndex(), -1);
    int v = 0;
    KRSetLocalStorageValue(early, &v);
    EXPECT_EQ(KRGetLocalStorageValue(early), nullptr);
    KRCreateThreadLocalTable();
    EXPECT_FALSE(KRHasThreadLocalTable());
    KRDeleteThreadLocalTable();
    KRFreeLocalStorageKey(early);
    KRRestoreThreadLocalState(saved);
    EXPECT_TRUE(KRHasThreadLocalTable()) << "the program's layer is back";
}

TEST_F(ThreadLocal, StopReleasesTheTwoKeysAndAStartTakesUpTheTable)
{
    int flag = 0;
    KRSetLocalStorageValue(KRGetAbortFlagKey(), &flag);
    EXPECT_EQ(KRGetAbortFlag(), reinterpret_cast<uint8_t*>(&flag));
    KRShutdownMultiprocessing();
    EXPECT_EQ(KRGetRemoteQueueKey(), nullptr);
    EXPECT_EQ(KRGetAbortFlag(), nullptr);
    EXPECT_FALSE(KRHasThreadLocalTable());
    ASSERT_NE(State().keyTable, nullptr) << "the key table stays";
    EXPECT_EQ(KeyCount(), 0);
    EXPECT_EQ(FreeKeys(), (std::vector<int32_t>{0, 1}));
    KRInitMultiprocessing(false);
    EXPECT_EQ(KRGetRemoteQueueKey()->GetIndex(), 0);
    EXPECT_EQ(KRGetAbortFlagKey()->GetIndex(), 1);
    EXPECT_TRUE(KRHasThreadLocalTable());
    EXPECT_EQ(KRGetAbortFlag(), nullptr);
    EXPECT_EQ(State().tableList->GetCount(), 1u);
}

// A real system thread that runs the jobs it is handed one at a time. Every wait has
// a time-out: a thread that does not answer fails the test and is ended.
class TWorker {
public:
    TWorker()
        : fGo(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          fDone(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          fThread(CreateThread(nullptr, 0, Main, this, 0, nullptr))
    {
    }
    ~TWorker()
    {
        if (fThread) {
            fJob = nullptr;
            SetEvent(fGo);
            if (WaitForSingleObject(fThread, kWait) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "worker did not end";
                TerminateThread(fThread, 1);
            }
            CloseHandle(fThread);
            // The handle is signalled a moment before the system thread is gone; the
            // emulator breaks when the next worker starts inside that moment.
            Sleep(kSettle);
        }
        CloseHandle(fGo);
        CloseHandle(fDone);
    }
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;

    // True when the job ran to its end on the worker.
    bool Run(std::function<void()> job)
    {
        if (!fThread)
            return false;
        fJob = std::move(job);
        fFailed = false;
        SetEvent(fGo);
        if (WaitForSingleObject(fDone, kWait) != WAIT_OBJECT_0) {
            TerminateThread(fThread, 1);
            CloseHandle(fThread);
            fThread = nullptr;
            return false;
        }
        return !fFailed;
    }

private:
    static constexpr DWORD kWait = 60000;
    static constexpr DWORD kSettle = 100;

    static DWORD WINAPI Main(void* parameter)
    {
        auto* self = static_cast<TWorker*>(parameter);
        for (;;) {
            if (WaitForSingleObject(self->fGo, kWait) != WAIT_OBJECT_0)
                return 1;
            if (!self->fJob)
                return 0;
            try {
                self->fJob();
            } catch (...) {
                self->fFailed = true;
            }
            SetEvent(self->fDone);
        }
    }

    HANDLE fGo;
    HANDLE fDone;
    std::function<void()> fJob;
    bool fFailed = false;
    HANDLE fThread;
};

// One worker at a time: under the emulator a third live thread breaks the process
// (see the build notes).
TEST_F(ThreadLocal, ValuesBelongToEachSystemThread)
{
    g_destroyed.clear();
    int mainValue = 0, w1Value = 0, w2Value = 0, late = 0;
    TKRLocalStorageKey* a = KRNewLocalStorageKeyWithDestructor(RecordValue);
    KRSetLocalStorageValue(a, &mainValue);

    // A thread without a table reads null and its writes are dropped.
    {
        TWorker stranger;
        bool had = true;
        void* read = &late;
        ASSERT_TRUE(stranger.Run([&] {
            had = KRHasThreadLocalTable();
            KRSetLocalStorageValue(a, &late);
            read = KRGetLocalStorageValue(a);
        }));
        EXPECT_FALSE(had);
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(KRGetLocalStorageValue(a), &mainValue);
    }

    TKRLocalStorageKey* b = nullptr;
    {
        TWorker w1;
        void* read = &late;
        ASSERT_TRUE(w1.Run([&] {
            KRCreateThreadLocalTable();
            read = KRGetLocalStorageValue(a);
            KRSetLocalStorageValue(a, &w1Value);
        }));
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(KRGetLocalStorageValue(a), &mainValue);
        ASSERT_EQ(State().tableList->GetCount(), 2u);
        EXPECT_EQ((*State().tableList)[0], &State().keyTable->mainTable);

        // A key made while a worker table exists grows it by one zero slot.
        b = KRNewLocalStorageKeyWithDestructor(RecordValue);
        for (uint32_t t = 0; t < 2; ++t)
            EXPECT_EQ((*State().tableList)[t]->values.GetCount(), b->GetIndex() + 1) << t;
        void* readA = nullptr;
        ASSERT_TRUE(w1.Run([&] {
            read = KRGetLocalStorageValue(b);
            KRSetLocalStorageValue(b, &late);
            readA = KRGetLocalStorageValue(a);
        }));
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(readA, &w1Value);
        EXPECT_EQ(KRGetLocalStorageValue(b), nullptr);

        // Its end hands each of its non-null values to the key's destructor once and
        // leaves the main thread's values alone.
        ASSERT_TRUE(w1.Run([&] {
            KRDeleteThreadLocalTable();
            read = KRGetLocalStorageValue(a);
        }));
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(g_destroyed, (std::vector<void*>{&w1Value, &late}));
        EXPECT_EQ(State().tableList->GetCount(), 1u);
        EXPECT_EQ(KRGetLocalStorageValue(a), &mainValue);
    }

    {
        TWorker w2;
        void* read = nullptr;
        ASSERT_TRUE(w2.Run([&] {
            KRCreateThreadLocalTable();
            KRSetLocalStorageValue(a, &w2Value);
            read = KRGetLocalStorageValue(a);
        }));
        EXPECT_EQ(read, &w2Value);
        EXPECT_EQ((*State().tableList)[1]->values.GetCount(), KeyCount());

        // Freeing a key hands the value of every registered thread to the destructor;
        // the worker's end then finds nothing left of it.
        g_destroyed.clear();
        KRFreeLocalStorageKey(a);
        EXPECT_EQ(g_destroyed, (std::vector<void*>{&mainValue, &w2Value}));
        EXPECT_EQ(KeyCount(), b->GetIndex() + 1) << "no trim while a worker takes part";
        g_destroyed.clear();
        ASSERT_TRUE(w2.Run([&] { KRDeleteThreadLocalTable(); }));
        EXPECT_TRUE(g_destroyed.empty());
        EXPECT_EQ(State().tableList->GetCount(), 1u);
    }
    KRFreeLocalStorageKey(b);
}

// The main table lives inside the key table: ending it is refused.
TEST_F(ThreadLocal, TheMainTableIsNeverDeleted)
{
    TKRLocalStorageKey* k = KRNewLocalStorageKey();
    int v = 0;
    KRSetLocalStorageValue(k, &v);
    KRDeleteThreadLocalTable();
    KRCreateThreadLocalTable();
    EXPECT_TRUE(KRHasThreadLocalTable());
    EXPECT_EQ(KRGetLocalStorageValue(k), &v);
    EXPECT_EQ(State().tableList->GetCount(), 1u);
    KRFreeLocalStorageKey(k);
}

} // namespace

namespace {

// The processor count reads the environment, 16 characters of it at most; the forced
// flag raises it to 2.
TEST(ThreadSupport, ProcessorCountFromTheEnvironment)
{
    char saved[64] = {};
    const DWORD had = GetEnvironmentVariableA("NUMBER_OF_PROCESSORS", saved, sizeof saved);
    struct Case {
        const char* text; // null: the variable is missing
        bool forced;
        int32_t count;
    };
    const Case cases[] = {
        {"4", false, 4},    {"12", false, 12}, {"1", false, 1},  {nullptr, false, 1},
        {"x", false, 1},    {"3a", false, 1},  {"-2", false, 1}, {"1", true, 2},
        {nullptr, true, 2}, {"2", true, 2},    {"3", true, 3},   {"16", true, 16},
        {"8", false, 8},    {"2x", false, 1},  {"4", true, 4},   {"", false, 1},
    };
    const Case lengths[] = {
        {"0000000000000016", false, 16},
        {"00000000000000016", false, 1},
        {"9999999999999999", false, INT32_MAX},
    };
    auto check = [](const Case& c) {
        SetEnvironmentVariableA("NUMBER_OF_PROCESSORS", c.text);
        KRSetForceMultiprocessor(c.forced);
        EXPECT_EQ(KRGetProcessorCount(), c.count) << (c.text ? c.text : "(none)") << c.forced;
    };
    for (const Case& c : cases)
        check(c);
    for (const Case& c : lengths)
        check(c);
    KRSetForceMultiprocessor(false);
    SetEnvironmentVariableA("NUMBER_OF_PROCESSORS", had ? saved : nullptr);
}

// The start records the count only when multiprocessing is wanted.
TEST(ThreadSupport, StartRecordsTheProcessorCount)
{
    char saved[64] = {};
    const DWORD had = GetEnvironmentVariableA("NUMBER_OF_PROCESSORS", saved, sizeof saved);
    SetEnvironmentVariableA("NUMBER_OF_PROCESSORS", "6");
    for (bool wanted : {true, false}) {
        const KRThreadLocalState aside = KRSetAsideThreadLocalState();
        KRInitMultiprocessing(wanted);
        EXPECT_EQ(KRGetSMPProcessorCount(), wanted ? 6 : 0);
        EXPECT_TRUE(KRIsMainThread());
        KRRestoreThreadLocalState(aside);
    }
    SetEnvironmentVariableA("NUMBER_OF_PROCESSORS", had ? saved : nullptr);
}

} // namespace
