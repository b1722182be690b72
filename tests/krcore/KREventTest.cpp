/*
 * Checks events and their payloads, the queue of posted events, the wait for a mouse change, key
 * state, double-byte composition and the period of the loop's timer. Tests that need input put a
 * KRScriptedInput on the stack: while it lives, its lists answer for the buttons, position,
 * modifiers, keys and clock, and its counters record what was read. When it goes out of scope the
 * system answers again, which two tests use on purpose. The event queue, the pending lead byte and
 * the thread's keyboard state outlive a single test, so a test that changes them must leave them
 * as it found them.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "KRCursor.h"
#include "KRDynamicString.h"
#include "KREvent.h"
#include "KRFile.h"
#include "KRIdleTimer.h"
#include "KRPlatform.h"
#include "KRThreads.h"
#include "support/KRScriptedInput.h"

namespace {

// ---- events and their payload

TEST(Events, NewEventsCarryTheirDefaults)
{
    TKREvent e(77);
    EXPECT_EQ(e.kind, 77u);
    EXPECT_EQ(e.window, nullptr);
    EXPECT_EQ(e.changesMenus, 0);
    EXPECT_EQ(e.priority, 64);
    EXPECT_EQ(e.family, 0u);
    EXPECT_EQ(e.coalescing, 0u);
    EXPECT_TRUE(e.DeleteWhenDone());
    EXPECT_TRUE(e.QueryFlag2());
    EXPECT_FALSE(e.QueryFlag3());

    // Kind 0 and family 1 set this apart from the plain event above, which keeps the kind it was
    // given and has family 0.
    TKRPlatformEvent p;
    EXPECT_EQ(p.kind, 0u);
    EXPECT_EQ(p.family, 1u);
    EXPECT_EQ(p.priority, 64);
    EXPECT_EQ(p.coalescing, 0u);
    EXPECT_EQ(p.window, nullptr);
    EXPECT_EQ(p.time, 0u);
    EXPECT_EQ(p.where, TKRPoint(0, 0));
    EXPECT_EQ(p.globalWhere, TKRPoint(0, 0));
    EXPECT_EQ(p.modifiers, KRModifierState());
    EXPECT_EQ(p.character, 0);
    EXPECT_EQ(p.keyCode, 0);
    EXPECT_EQ(p.clickCount, 0);
    EXPECT_EQ(p.command, 0u);
    EXPECT_EQ(p.eventData, nullptr);
    EXPECT_EQ(p.wheelDelta, 0);
    EXPECT_FALSE(p.QueryFlag5());
    EXPECT_TRUE(p.DeleteWhenDone());
}

struct CountedData : TKREventData {
    explicit CountedData(int* c) : deletions(c) {}
    ~CountedData() override { ++*deletions; }
    // Points at a counter in the test, because the count is read after the payload itself is gone.
    int* deletions;
};

TEST(Events, APlatformEventDeletesItsDataOnce)
{
    // Declared outside both blocks so that it outlives the events. A second deletion of the
    // payload would show as 2.
    int deletions = 0;
    {
        auto* p = new TKRPlatformEvent;
        p->eventData = new CountedData(&deletions);
        TKREvent* asBase = p;
        delete asBase; // through the base's virtual destructor
    }
    EXPECT_EQ(deletions, 1);
    {
        TKRPlatformEvent empty; // nothing to delete
    }
    EXPECT_EQ(deletions, 1);
}

// A copy or a move would hand the one payload to two events, and both destructors
// would delete it.
static_assert(!std::is_copy_constructible<TKRPlatformEvent>::value, "events are not copied");
static_assert(!std::is_copy_assignable<TKRPlatformEvent>::value, "events are not copied");
static_assert(!std::is_move_constructible<TKRPlatformEvent>::value, "events are not moved");
static_assert(!std::is_move_assignable<TKRPlatformEvent>::value, "events are not moved");

// Release answers the count left after its own decrement, so a matching AddRef first makes the
// answer the count as it stood before the call: with two holders it goes 2, 3, 2 and gives 2.
uint32_t References(IKRFile* file)
{
    file->AddRef();
    return file->Release();
}

TEST(Events, OpenFilesDataKeepsItsOwnReferenceToEachFileInOrder)
{
    const char* const paths[] = {"C:\\docs\\first.dat", "C:\\docs\\second.dat",
                                 "C:\\docs\\third.dat"};
    // Holds one reference to each file for the whole test. Without it the files would be gone once
    // the event is deleted, and the last counts could not be read.
    TKRCountedPtr<IKRFile> kept[3];
    TKRCountedPtrArray<IKRFile> list;
    for (int i = 0; i < 3; ++i) {
        KRNewFile(&kept[i]);
        ASSERT_EQ(kept[i]->SetPathName(paths[i], false), KRErr(0));
        ASSERT_TRUE(list.Append(kept[i]));
        // One reference from kept and one from the list. The event's data adds the third below.
        ASSERT_EQ(References(kept[i]), 2u);
    }

    auto* event = new TKRPlatformEvent;
    event->eventData = new TKROpenFilesEventData(list);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(References(kept[i]), 3u) << i;

    // The caller's list can go; the event's copy still names the files in order.
    list.Clear();
    // The event knows its payload by the base type. The downcast holds because the data was made
    // as TKROpenFilesEventData a few lines above.
    auto* data = static_cast<TKROpenFilesEventData*>(event->eventData);
    ASSERT_EQ(data->files.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(data->files[i], kept[i].Get());
        TKRDynamicString path;
        ASSERT_EQ(data->files[i]->GetPathName(path), KRErr(0));
        EXPECT_STREQ(path.GetCString(), paths[i]);
        // Back to two, kept and the event's data, since the cleared list has dropped its share.
        EXPECT_EQ(References(kept[i]), 2u);
    }

    delete event; // deletes the data, which releases every file
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(References(kept[i]), 1u) << i;
}

TEST(Events, OpenFilesDataFromAnEmptyListHoldsNoFiles)
{
    TKRCountedPtrArray<IKRFile> none;
    TKROpenFilesEventData data(none);
    EXPECT_EQ(data.files.GetCount(), 0u);
}

TEST(Events, ModifierRecordsAreEqualOnlyWhenAllEightBytesAre)
{
    KRModifierState a, b;
    EXPECT_EQ(sizeof(KRModifierState), 8u);
    EXPECT_TRUE(a == b);
    // Setting one raw byte at a time covers the whole record without naming its fields. A fresh
    // record in each round keeps the difference to a single byte.
    for (int byte = 0; byte < 8; ++byte) {
        KRModifierState c;
        reinterpret_cast<uint8_t*>(&c)[byte] = 1;
        EXPECT_FALSE(a == c) << "byte " << byte;
        EXPECT_TRUE(a != c) << "byte " << byte;
    }
}

// ---- the posted-event queue

struct Tagged : TKREvent {
    // The counter belongs to the test and must outlive the queued events, which add to it when
    // they are deleted.
    Tagged(uint32_t k, int* d) : TKREvent(k), deaths(d) {}
    ~Tagged() override { ++*deaths; }
    int* deaths;
};

TEST(PostedEvents, TheOldestComesOutFirstAndNullIsRefused)
{
    // The queue is shared with the rest of the program. An event left in it would come out before
    // kind 1 and upset the order checked below.
    ASSERT_EQ(KRCountPostedEvents(), 0u);
    // A queued null could not be told from the null that KRTakePostedEvent gives for an empty
    // queue.
    EXPECT_FALSE(KRPostEvent(nullptr));
    int deaths = 0;
    for (uint32_t k = 1; k <= 3; ++k)
        ASSERT_TRUE(KRPostEvent(new Tagged(k, &deaths)));
    EXPECT_EQ(KRCountPostedEvents(), 3u);
    for (uint32_t k = 1; k <= 3; ++k) {
        TKREvent* e = KRTakePostedEvent();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind, k);
        // Taking an event hands it over, so the caller deletes it. The final count of three shows
        // that the queue deletes none of them itself.
        delete e;
    }
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(KRTakePostedEvent(), nullptr);
}

// ---- the mouse-tracking wait

TEST(MouseWait, ReleasedButtonsAnswerFalseWithoutReadingTheMouse)
{
    // With no button script the first poll finds the buttons released. The wait then ends before
    // the position or modifiers are looked at.
    KRScriptedInput in;
    TKRPoint where(5, 5);
    KRModifierState mods;
    EXPECT_FALSE(KRWaitForMouseChange(&where, &mods, 10, nullptr));
    EXPECT_EQ(in.buttonReads, 1);
    EXPECT_EQ(in.positionReads, 0);
    EXPECT_EQ(in.modifierReads, 0);
}

TEST(MouseWait, AMoveEndsTheWaitOnlyBeyondTheTolerance)
{
    // Each axis is measured by itself and must differ by more than the tolerance. With 3, a move
    // of (3, -3) keeps waiting, while (4, 0) ends the wait although y has not moved.
    struct Case {
        int32_t dx, dy;
        bool ends;
    } cases[] = {
        {3, 3, false}, {-3, -3, false}, {3, -3, false}, {4, 0, true},
        {0, 4, true},  {-4, 0, true},   {0, -4, true},  {4, 4, true},
    };
    const TKRPoint tolerance(3, 3);
    for (const Case& c : cases) {
        KRScriptedInput in;
        in.buttons = {true, true, true}; // three polls, then released
        const TKRPoint start(100, 200);
        // One entry is enough for several polls, as the last position goes on answering once the
        // list has run out.
        in.positions = {TKRPoint(start.x + c.dx, start.y + c.dy)};
        // Carries the reference position in and the new one out. It changes when a move ends the
        // wait and stays as it was when the buttons are released.
        TKRPoint where = start;
        const bool done = KRWaitForMouseChange(&where, nullptr, 0, &tolerance);
        EXPECT_EQ(done, c.ends) << c.dx << "," << c.dy;
        if (c.ends) {
            EXPECT_EQ(where, TKRPoint(start.x + c.dx, start.y + c.dy));
            EXPECT_EQ(in.positionReads, 1); // ended on the first poll
        } else {
            EXPECT_EQ(where, start);
            EXPECT_EQ(in.positionReads, 3);
        }
    }
}

TEST(MouseWait, WithoutAToleranceAnyDifferenceEndsTheWait)
{
    KRScriptedInput in;
    in.buttons = {true, true, true, true};
    // The first two readings equal the start and keep the wait going. The third differs by one in
    // y, which is enough when no tolerance is given.
    in.positions = {TKRPoint(10, 10), TKRPoint(10, 10), TKRPoint(10, 11)};
    TKRPoint where(10, 10);
    EXPECT_TRUE(KRWaitForMouseChange(&where, nullptr, 0, nullptr));
    EXPECT_EQ(where, TKRPoint(10, 11));
    EXPECT_EQ(in.positionReads, 3);
}

TEST(MouseWait, ButtonBytesAloneDoNotEndTheWaitOnModifiers)
{
    KRScriptedInput in;
    KRModifierState held;
    held.leftButton = 1;
    KRModifierState rightToo = held;
    rightToo.rightButton = 1;
    KRModifierState shifted = rightToo;
    shifted.shift = 1;
    shifted.flag = 7;
    in.buttons = {true, true, true, true, true};
    // The second and third readings differ from the first by the right button alone and are passed
    // over. The fourth also changes shift and flag, which ends the wait while the button script
    // still has a poll left.
    in.modifiers = {held, rightToo, rightToo, shifted};
    KRModifierState given = held;
    EXPECT_TRUE(KRWaitForMouseChange(nullptr, &given, 0, nullptr));
    EXPECT_EQ(in.modifierReads, 4);
    EXPECT_EQ(given, shifted); // all eight current bytes
    // A null position pointer means the mouse position is not read at all.
    EXPECT_EQ(in.positionReads, 0);
}

TEST(MouseWait, TheTimeOutCountsTicksAndZeroMeansNone)
{
    // In the third row the clock wraps: five steps from 0xFFFFFFFE give 3, and 3 - 0xFFFFFFFE is 5
    // in 32-bit unsigned arithmetic. A comparison against start + timeout would go wrong there.
    struct Case {
        uint32_t start, step, timeout;
        int polls; // button reads that answer down
        bool done;
    } cases[] = {
        {1000, 1, 0, 50, false},       // no limit: ends when the buttons go up
        {1000, 1, 5, 50, true},        // runs out
        {0xFFFFFFFE, 1, 5, 50, true},  // across the wrap
        {0xFFFFFFF0, 0, 5, 20, false}, // a clock that stands still never runs out
        {1000, 100, 200, 50, true},
    };
    for (const Case& c : cases) {
        KRScriptedInput in;
        in.now = c.start;
        in.tickStep = c.step;
        in.buttons.assign(static_cast<size_t>(c.polls), true);
        TKRPoint where(1, 1);
        // The mouse stays where it started, so nothing but the clock or the buttons can end this
        // wait.
        in.positions = {where};
        EXPECT_EQ(KRWaitForMouseChange(&where, nullptr, c.timeout, nullptr), c.done)
            << c.start << " +" << c.step << " limit " << c.timeout;
        // With limit 200 and step 100, two steps reach 200, which is not yet more than the limit.
        // The third reaches 300 and ends the wait, as 200 / 100 + 1 = 3. The row with step 0 does
        // not finish by time, so the division has no zero divisor.
        if (c.done) {
            // Ends at the first poll where more than timeout ticks have passed.
            const uint32_t polls = c.timeout / c.step + 1;
            EXPECT_EQ(static_cast<uint32_t>(in.buttonReads), polls);
        } else {
            // The extra read is the one that finds the buttons released.
            EXPECT_EQ(in.buttonReads, c.polls + 1);
        }
    }
}

TEST(MouseWait, AScriptedSourceGivesTheStillDownStateAndTakesTheCursorMoves)
{
    POINT before = {0, 0};
    ASSERT_TRUE(GetCursorPos(&before));
    {
        KRScriptedInput in;
        in.buttons = {true, false};
        EXPECT_TRUE(KRIsStillDown());
        EXPECT_FALSE(KRIsStillDown());
        EXPECT_EQ(in.buttonReads, 2);
        // Offset from the real position, so that a move passed on to the system would show in the
        // comparison below.
        const TKRPoint target(before.x + 7, before.y + 9);
        KRSetCursorPosition(target);
        EXPECT_EQ(in.cursorMoves, std::vector<TKRPoint>({target}));
        POINT after = {0, 0};
        ASSERT_TRUE(GetCursorPos(&after));
        EXPECT_EQ(after.x, before.x) << "a scripted warp leaves the system cursor";
        EXPECT_EQ(after.y, before.y);
    }
    // Without the script the system's cursor moves.
    KRSetCursorPosition(TKRPoint(23, 29));
    TKRPoint where(0, 0);
    KRGetMousePosition(&where);
    EXPECT_EQ(where, TKRPoint(23, 29));
}

TEST(KeysDown, AScriptDrivesTheKeyAndTheSystemAnswersCapsLockByItsLight)
{
    {
        KRScriptedInput in;
        in.keysDown = {32};
        EXPECT_TRUE(KRIsKeyDown(32));
        EXPECT_FALSE(KRIsKeyDown(13));
        in.keysDown.clear();
        EXPECT_FALSE(KRIsKeyDown(32));
    }
    // Without the script: Caps Lock reads its toggle state, which the thread's
    // keyboard state sets without the key being held; space is not held.
    BYTE saved[256];
    ASSERT_TRUE(GetKeyboardState(saved));
    BYTE state[256];
    std::memcpy(state, saved, sizeof state);
    // In the Windows keyboard state the low bit is the toggle and 0x80 means held. The value 0x01
    // therefore lights Caps Lock without pressing it.
    state[VK_CAPITAL] = 0x01;
    ASSERT_TRUE(SetKeyboardState(state));
    const bool light = KRIsKeyDown(VK_CAPITAL);
    state[VK_CAPITAL] = 0x00;
    ASSERT_TRUE(SetKeyboardState(state));
    const bool dark = KRIsKeyDown(VK_CAPITAL);
    // Both answers are already in locals, so the thread gets its own keyboard state back before
    // they are judged.
    SetKeyboardState(saved);
    EXPECT_TRUE(light);
    EXPECT_FALSE(dark);
    EXPECT_FALSE(KRIsKeyDown(VK_SPACE));
}

// ---- double-byte composition

TEST(DoubleByte, ALeadByteWaitsForItsTrailByte)
{
    // An answer of 0 marks a lead byte that was kept back: the event's kind then turns to
    // KREventKindEmpty. The casts in the table are needed because 0x8140 does not fit a signed
    // 16-bit value; it becomes -32448.
    struct Step {
        int16_t character;
        uint32_t kindAfter;
        int16_t answer;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"lead then trail", {{0x81, KREventKindEmpty, 0}, {0x40, 19, int16_t(0x8140)}}},
        {"two ordinary", {{'a', 19, 'a'}, {'b', 19, 'b'}}},
        {"trail takes only its low byte",
         {{0x82, KREventKindEmpty, 0}, {0x1A0, 19, int16_t(0x82A0)}}},
        {"lead, trail, ordinary",
         {{0x81, KREventKindEmpty, 0}, {0x81, 19, int16_t(0x8181)}, {'c', 19, 'c'}}},
        {"lead in a wide character's low byte",
         {{0x181, KREventKindEmpty, 0}, {0x41, 19, int16_t(0x8141)}}},
    };
    for (const Case& c : cases) {
        KRScriptedInput in;
        in.leadBytes = {0x81, 0x82};
        // The pending byte lives outside the events. One left over from an earlier case would turn
        // the first character here into a trail byte.
        KRSetPendingLeadByte(0);
        for (const Step& s : c.steps) {
            // A new event for each step shows that the lead byte passes from one event to the
            // next. 0x82 followed by 0x1A0 gives 0x82A0, as only the low byte A0 is taken.
            TKRPlatformEvent e;
            e.kind = 19;
            e.character = s.character;
            EXPECT_EQ(e.ComposeDoubleByteCharacter(), s.answer) << c.name;
            EXPECT_EQ(e.kind, s.kindAfter) << c.name;
            if (s.answer != 0) {
                EXPECT_EQ(e.character, s.answer) << c.name;
            }
        }
    }
    KRSetPendingLeadByte(0);
}

// ---- the loop's timer period

bool KeepTimer(KRIdleTimer*, void*) { return true; }

// Returns after one increment, so the thread is finished after its first run and no longer counts
// as ready.
void SpinOnce(uint32_t, void* parameter) { ++*static_cast<int*>(parameter); }

TEST(IdleWork, TheLoopTimerIsOneWhileThreadsAreReadyElseTheSmallestPeriod)
{
    KRScriptedInput in;
    in.now = 500;
    KRInitThreads();
    KRRunIdleWork(); // settle the remembered state
    auto* timer = new KRIdleTimer(4, KeepTimer, nullptr);
    KRRunIdleWork();
    EXPECT_EQ(KRGetIdlePeriod(), 4u);

    int runs = 0;
    KRCreateThread("w", nullptr, 1000, SpinOnce, &runs, nullptr);
    ASSERT_TRUE(KRHasReadyThreads());
    KRRunIdleWork(); // starts the timer at 1, then runs the thread
    EXPECT_EQ(KRGetIdlePeriod(), 1u);
    EXPECT_EQ(runs, 1);
    ASSERT_FALSE(KRHasReadyThreads());
    // The thread has ended, so the period goes back from 1 to that of the idle timer.
    KRRunIdleWork();
    EXPECT_EQ(KRGetIdlePeriod(), 4u);

    // Taken out before it is deleted, so that the next idle run does not meet a freed timer.
    timer->Remove();
    delete timer;
    KRRunIdleWork();
    // With neither a ready thread nor an idle timer the period is 10.
    EXPECT_EQ(KRGetIdlePeriod(), 10u);
    KRShutdownThreads();

    // The restarted timer reaches this thread's queue.
    MSG msg;
    // Windows makes WM_TIMER messages when the queue is asked and a timer is due, so the loop
    // keeps asking. The limit of two seconds stops it from hanging when none comes.
    const DWORD until = GetTickCount() + 2000;
    bool sawTimer = false;
    while (!sawTimer && GetTickCount() < until) {
        if (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            sawTimer = true;
        else
            Sleep(5);
    }
    EXPECT_TRUE(sawTimer);
}

} // namespace
