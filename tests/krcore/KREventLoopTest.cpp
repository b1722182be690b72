// The nestable event loop, the dispatcher and the message-range hooks.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include "KREventLoop.h"
#include "KRPlatform.h"
#include "TWIN_KRPlatformEvent.h"
#include "support/KRDispatchWindow.h"
#include "support/KRScriptedInput.h"

namespace {

// Runs the event loop on test windows and checks the order of delivery, the nesting of loops, the
// message hooks and the answers about default processing. A test can post a marker event, act from
// the recorder's callback when the marker arrives inside the running loop, and end the loop by
// setting done. Record is the handler given to the loops: it logs an event first and then passes
// it to that callback. The message queue, the idle timer and the main frame window outlive a test,
// so the fixture drains the queue, stops the timer and restores the frame.
constexpr UINT_PTR kSafetyTimer = 77;
// Markers count up from here and lie clear of the kinds expected from platform messages, such as
// 0, 19, 22 or 40.
constexpr uint32_t kFirstMarker = 1001;

// Holds copies of the event's fields, because the loop deletes a posted event after delivering it.
struct Seen {
    uint32_t kind;
    UINT message;
    WPARAM wParam;
    void* window;
    uint32_t depth;
};

// The handler of a test loop: records every event, lets the test act on it, and ends
// its loop when the safety timer fires so that no fault can hold the run.
struct Recorder {
    std::vector<Seen> seen;
    std::function<void(TKREvent*)> onEvent;
    bool done = false;
    // The loop writes this through the pointer Run passes: true while it runs, false once it has
    // returned.
    bool running = false;
    bool timedOut = false;
};

void Record(TKREvent* event, void* userData)
{
    auto* r = static_cast<Recorder*>(userData);
    // A plain posted TKREvent is not a platform event, so the cast gives null and its message and
    // wParam are logged as 0.
    auto* platform = dynamic_cast<TWIN_KRPlatformEvent*>(event);
    const UINT message = platform ? platform->record.message : 0;
    const WPARAM wParam = platform ? platform->record.wParam : 0;
    // Logged before the callback runs, so a callback that dispatches another message finds that
    // newer event at the back.
    r->seen.push_back({event->kind, message, wParam, event->window, KRGetEventLoopDepth()});
    // Painted as the framework would, or the window asks again and again, and its
    // paint messages come before any timer's.
    if (event->kind == 22 && event->window) {
        auto* window = static_cast<TKRPlatformWindow*>(event->window);
        TKRRect area;
        window->BeginPaint(area);
        window->EndPaint();
    }
    // Returns before the callback, so a test never acts on the safety timer; Run reports the
    // timeout afterwards.
    if (message == WM_TIMER && wParam == kSafetyTimer) {
        r->timedOut = true;
        r->done = true;
        return;
    }
    if (r->onEvent)
        r->onEvent(event);
}

// Counts its deletions, so that a test sees the loop delete what it delivered.
struct CountedEvent : TKREvent {
    CountedEvent(uint32_t kind, int* deletions) : TKREvent(kind), fDeletions(deletions) {}
    // The counter belongs to the test, so it can still be read after the event is gone.
    ~CountedEvent() override { ++*fDeletions; }
    int* fDeletions;
};

// Drops what waits; a paint message stays until its window is validated.
void Drain()
{
    MSG m;
    // Without the validation this would never end, since PeekMessageW does not remove a WM_PAINT
    // and would find the same one again.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_PAINT)
            ValidateRect(m.hwnd, nullptr);
}

class EventLoop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(fWindow.Get(), nullptr);
        ASSERT_NE(fOther.Get(), nullptr);
        fPlatform = fAdopted.Add(fWindow.Get());
        fOtherPlatform = fAdopted.Add(fOther.Get());
        fOldFrame = KRGetMainFrameWindow();
        KRStopEventTimer();
        Drain();
        // The timer is periodic: if nested loops hang, one tick ends the inner loop and a later
        // tick the outer one.
        SetTimer(fWindow.Get(), kSafetyTimer, 10000, nullptr);
    }
    void TearDown() override
    {
        KillTimer(fWindow.Get(), kSafetyTimer);
        KRSetMainFrameWindow(fOldFrame);
        KRStopEventTimer();
        Drain();
    }

    // The loop watches the recorder's own done flag, so a callback ends its loop by setting it. A
    // test that nests loops needs one recorder for each.
    void Run(Recorder& r, TKRPlatformWindow* modal = nullptr)
    {
        KRRunEventLoopUntil(Record, &r, &r.done, &r.running, modal);
        EXPECT_FALSE(r.timedOut) << "the loop ran until the safety timer";
    }

    KRScriptedInput fInput;
    KRDispatchWindow fWindow{L"KRTestLoopWindow"};
    KRDispatchWindow fOther{L"KRTestLoopOther", 320, 50};
    // Not added to fAdopted, so this is a window without a TKRPlatformWindow; the mouse activation
    // test needs one.
    KRDispatchWindow fPlain{L"KRTestLoopPlain", 540, 50};
    // Declared after the windows, so it is destroyed before them.
    KRAdoptedWindows fAdopted;
    TKRPlatformWindow* fPlatform = nullptr;
    HWND fOldFrame = nullptr;
    TKRPlatformWindow* fOtherPlatform = nullptr;
};

TEST_F(EventLoop, PostedEventsComeInOrderBeforeAnEarlierMessage)
{
    // Posted first but expected third: both events of the loop's own queue overtake it.
    ASSERT_TRUE(PostMessageW(fWindow.Get(), WM_APP + 1, 0, 0));
    int deletions = 0;
    ASSERT_TRUE(KRPostEvent(new CountedEvent(kFirstMarker, &deletions)));
    ASSERT_TRUE(KRPostEvent(new CountedEvent(kFirstMarker + 1, &deletions)));
    Recorder r;
    uint32_t timeInEvent = 0;
    r.onEvent = [&](TKREvent* e) {
        auto* p = dynamic_cast<TWIN_KRPlatformEvent*>(e);
        if (p && p->record.message == WM_APP + 1) {
            EXPECT_EQ(p->record.time, KRGetLastMessageTime());
            EXPECT_EQ(KRGetLastMessageTime(), static_cast<uint32_t>(GetMessageTime()));
            timeInEvent = p->time;
            r.done = true;
        }
    };
    Run(r);
    ASSERT_GE(r.seen.size(), 3u);
    EXPECT_EQ(r.seen[0].kind, kFirstMarker);
    EXPECT_EQ(r.seen[1].kind, kFirstMarker + 1);
    EXPECT_EQ(r.seen[2].message, static_cast<UINT>(WM_APP + 1));
    EXPECT_EQ(r.seen[2].window, static_cast<void*>(fPlatform));
    // The event's time is the message time in milliseconds divided by 16, so 1600 would give 100.
    EXPECT_EQ(timeInEvent, KRGetLastMessageTime() >> 4);
    // Posting hands the event over: the loop deletes each one after delivery, and the test must
    // not.
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(KRCountPostedEvents(), 0u);
}

TEST_F(EventLoop, ALoopStartedDoneReturnsAtOnceAndStillRunsItsTimer)
{
    // Starting and stopping leaves only the period behind. The unusual 3 lets the later 10 prove
    // that the loop itself started the timer.
    KRStartEventTimer(3);
    KRStopEventTimer();
    ASSERT_EQ(KRGetIdlePeriod(), 3u);
    int deletions = 0;
    KRPostEvent(new CountedEvent(kFirstMarker, &deletions));
    Recorder r;
    r.done = true;
    // Set the wrong way round on purpose, so that false afterwards shows the loop wrote it.
    r.running = true;
    Run(r, fPlatform);
    EXPECT_TRUE(r.seen.empty());
    EXPECT_FALSE(r.running);
    EXPECT_EQ(KRGetIdlePeriod(), 10u) << "the outermost loop starts the timer";
    EXPECT_FALSE(KRIsEventTimerRunning()) << "and stops it at its end";
    EXPECT_EQ(KRGetEventLoopDepth(), 0u);
    EXPECT_EQ(KRGetModalWindow(), nullptr);
    EXPECT_EQ(KRCountPostedEvents(), 1u) << "a loop that does not run delivers nothing";
    // Taking an event passes it to the caller, who must delete it. This also keeps it from
    // reaching the next test's loop.
    delete KRTakePostedEvent();
    EXPECT_EQ(deletions, 1);
}

TEST_F(EventLoop, AnInnerLoopPutsBackTheOuterHandlerUserDataAndModalWindow)
{
    Recorder outer, inner;
    KRPostEvent(new TKREvent(kFirstMarker));
    outer.onEvent = [&](TKREvent* e) {
        // The probe sent below comes back to this callback with another kind; without this check
        // it would start the nested loops again.
        if (e->kind != kFirstMarker)
            return;
        EXPECT_TRUE(outer.running);
        EXPECT_EQ(KRGetEventLoopDepth(), 1u);
        EXPECT_EQ(KRGetModalWindow(), fPlatform);
        EXPECT_TRUE(KRIsEventTimerRunning());
        // Posted before the inner loop starts, so it waits in the queue and is delivered to the
        // inner handler, not to this one.
        KRPostEvent(new TKREvent(kFirstMarker + 1));
        inner.onEvent = [&](TKREvent* ie) {
            if (ie->kind != kFirstMarker + 1)
                return;
            EXPECT_TRUE(inner.running);
            EXPECT_EQ(KRGetEventLoopDepth(), 2u);
            EXPECT_EQ(KRGetModalWindow(), fOtherPlatform);
            inner.done = true;
        };
        Run(inner, fOtherPlatform);
        EXPECT_FALSE(inner.running);
        EXPECT_EQ(KRGetEventLoopDepth(), 1u);
        EXPECT_EQ(KRGetModalWindow(), fPlatform);
        EXPECT_TRUE(KRIsEventTimerRunning()) << "an inner loop leaves the timer running";
        // An inner loop started done does not stop it either.
        Recorder doneAlready;
        doneAlready.done = true;
        Run(doneAlready);
        EXPECT_TRUE(KRIsEventTimerRunning());
        // The outer handler and its user data are installed again.
        TKRPlatformEvent probe;
        probe.kind = kFirstMarker + 2;
        EXPECT_TRUE(KRCallFrameworkHandler(&probe));
        outer.done = true;
    };
    Run(outer, fPlatform);
    // Exactly the first marker and the probe: what the inner loop delivered went to its own
    // recorder, and the outer loop ended after this callback.
    ASSERT_EQ(outer.seen.size(), 2u);
    EXPECT_EQ(outer.seen[1].kind, kFirstMarker + 2);
    EXPECT_EQ(outer.seen[1].depth, 1u);
    ASSERT_FALSE(inner.seen.empty());
    EXPECT_EQ(inner.seen.back().kind, kFirstMarker + 1);
    EXPECT_EQ(KRGetModalWindow(), nullptr);
    EXPECT_FALSE(KRIsEventTimerRunning());
    TKRPlatformEvent late;
    EXPECT_FALSE(KRCallFrameworkHandler(&late)) << "no handler once every loop ended";
}

TEST_F(EventLoop, QuitInAnInnerLoopEndsOnlyThatLoop)
{
    Recorder outer, inner;
    KRPostEvent(new TKREvent(kFirstMarker));
    outer.onEvent = [&](TKREvent* e) {
        if (e->kind == kFirstMarker) {
            // The inner recorder has no callback to set its flag, so apart from the safety timer
            // only this quit message can end its loop.
            PostQuitMessage(0);
            Run(inner);
            EXPECT_TRUE(inner.done) << "the quit message set the inner loop's flag";
            EXPECT_FALSE(outer.done);
            // Delivered only if the quit message was used up by the inner loop and the outer one
            // still runs.
            KRPostEvent(new TKREvent(kFirstMarker + 1));
        } else if (e->kind == kFirstMarker + 1) {
            outer.done = true;
        }
    };
    Run(outer);
    ASSERT_FALSE(outer.seen.empty());
    EXPECT_EQ(outer.seen.back().kind, kFirstMarker + 1) << "the outer loop went on";
}

// A hook that records the messages it sees and answers its verdict.
struct HookState {
    std::vector<UINT> messages;
    // What the hook returns: 1 asks for default processing, 0 refuses it.
    uint8_t answer = 1;
    bool swallow = false;
};

uint8_t RecordingHook(const MSG* record, TWIN_KRPlatformEvent* event, void* userData)
{
    auto* s = static_cast<HookState*>(userData);
    s->messages.push_back(record->message);
    // Sets the top bit and keeps the kind below it: 22 becomes 0x80000016. The dispatcher then
    // skips the handler and default processing, whatever the hook returns.
    if (s->swallow)
        event->kind |= 0x80000000u;
    return s->answer;
}

TEST_F(EventLoop, HooksSeeTheirRangeNewestFirstAndDecideDefaultProcessing)
{
    Recorder r;
    KRPostEvent(new TKREvent(kFirstMarker));
    r.onEvent = [&](TKREvent* e) {
        if (e->kind != kFirstMarker)
            return;
        HWND w = fWindow.Get();
        HookState all;
        KRAddMessageHook(RecordingHook, 0, 65535, &all);
        // WM_NULL is 0 and so tests the lower end of the hook's range.
        const UINT messages[] = {WM_APP + 3, WM_SETTEXT, WM_USER + 9, WM_NULL, WM_PAINT};
        // WM_SETTEXT gets a real string because default processing reads its lParam as a pointer.
        for (UINT m : messages)
            SendMessageW(w, m, 0, m == WM_SETTEXT ? reinterpret_cast<LPARAM>(L"x") : 0);
        EXPECT_EQ(all.messages, std::vector<UINT>(std::begin(messages), std::end(messages)));

        // Starts at a value other than 0, so the check below shows that the dispatcher wrote it.
        int32_t result = 9;
        // The classification keeps WM_PAINT from default processing; a hook says yes.
        all.answer = 0;
        EXPECT_FALSE(KRDispatchPlatformMessage(&result, w, WM_PAINT, 0, 0));
        all.answer = 1;
        EXPECT_TRUE(KRDispatchPlatformMessage(&result, w, WM_PAINT, 0, 0));
        EXPECT_EQ(result, 0);

        // The newest hook whose range holds the message runs, and only that one.
        HookState paint;
        KRAddMessageHook(RecordingHook, WM_PAINT, WM_PAINT, &paint);
        all.messages.clear();
        // WM_PAINT lies in both ranges and goes to the newer hook alone; WM_APP lies only in the
        // older hook's range.
        KRDispatchPlatformMessage(&result, w, WM_PAINT, 0, 0);
        KRDispatchPlatformMessage(&result, w, WM_APP, 0, 0);
        EXPECT_EQ(paint.messages, std::vector<UINT>{WM_PAINT});
        EXPECT_EQ(all.messages, std::vector<UINT>{WM_APP});

        // A hook that marks the kind swallows the message: no handler, no default.
        paint.swallow = true;
        paint.answer = 1;
        const size_t before = r.seen.size();
        EXPECT_FALSE(KRDispatchPlatformMessage(&result, w, WM_PAINT, 0, 0));
        EXPECT_EQ(r.seen.size(), before);

        // Removing a hook that is not there changes nothing; removing one lets the
        // older hook see its messages again.
        KRRemoveMessageHook(RecordingHook, &r);
        KRRemoveMessageHook(RecordingHook, &paint);
        all.messages.clear();
        paint.messages.clear();
        KRDispatchPlatformMessage(&result, w, WM_PAINT, 0, 0);
        EXPECT_TRUE(paint.messages.empty());
        EXPECT_EQ(all.messages, std::vector<UINT>{WM_PAINT});
        // The hook's user data is a local of this callback, so the hook must be gone before the
        // callback returns.
        KRRemoveMessageHook(RecordingHook, &all);
        all.messages.clear();
        KRDispatchPlatformMessage(&result, w, WM_PAINT, 0, 0);
        EXPECT_TRUE(all.messages.empty());
        r.done = true;
    };
    Run(r);
}

TEST_F(EventLoop, WithoutAHandlerOnlyTheSwallowedMessagesSkipDefaultProcessing)
{
    HWND w = fWindow.Get();
    struct Case {
        UINT message;
        WPARAM wParam;
        bool defaultProcessing;
    };
    // No loop runs here, so there is no handler. WM_PAINT then goes to default processing, while
    // the next test, with a handler, expects the opposite.
    const Case cases[] = {
        {WM_ERASEBKGND, 0, false}, {WM_GETMINMAXINFO, 0, false}, {WM_PAINT, 0, true},
        {WM_CLOSE, 0, true},       {WM_NCCALCSIZE, 0, true},     {WM_APP, 0, true},
    };
    for (const Case& c : cases) {
        int32_t result = 5;
        EXPECT_EQ(KRDispatchPlatformMessage(&result, w, c.message, c.wParam, 0),
                  c.defaultProcessing)
            << c.message;
        EXPECT_EQ(result, 0) << c.message;
    }
    // Alt is scripted as held, so the system key message is translated as Alt+A.
    fInput.keysDown = {VK_MENU};
    int32_t result = 0;
    EXPECT_TRUE(KRDispatchPlatformMessage(&result, w, WM_SYSKEYDOWN, 'A', 1));
    HDC dc = GetDC(w);
    // 0 tells Windows that the background was not erased; the message was swallowed before default
    // processing could erase it.
    EXPECT_EQ(SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ReleaseDC(w, dc);
}

TEST_F(EventLoop, WithAHandlerTheClassificationDecides)
{
    Recorder r;
    KRPostEvent(new TKREvent(kFirstMarker));
    r.onEvent = [&](TKREvent* e) {
        if (e->kind != kFirstMarker)
            return;
        HWND w = fWindow.Get();
        int32_t result = 5;
        const size_t before = r.seen.size();
        EXPECT_FALSE(KRDispatchPlatformMessage(&result, w, WM_ERASEBKGND, 0, 0));
        EXPECT_EQ(r.seen.size(), before) << "a swallowed message makes no event";
        EXPECT_FALSE(KRDispatchPlatformMessage(&result, w, WM_PAINT, 0, 0));
        EXPECT_EQ(r.seen.back().kind, 22u);
        EXPECT_TRUE(KRDispatchPlatformMessage(&result, w, WM_CLOSE, 0, 0));
        // WM_CLOSE does both: it makes an event of kind 9 and still asks for default processing.
        EXPECT_EQ(r.seen.back().kind, 9u);
        // This adds no event, so the newest one logged is still that of WM_CLOSE.
        EXPECT_TRUE(KRDispatchPlatformMessage(&result, w, WM_NCCALCSIZE, 0, 0));
        EXPECT_EQ(r.seen.back().kind, 9u) << "no event for WM_NCCALCSIZE";
        r.done = true;
    };
    Run(r);
}

TEST_F(EventLoop, MouseActivationOfAnotherWindowIsRefusedWhileAModalWindowIsSet)
{
    Recorder r;
    KRPostEvent(new TKREvent(kFirstMarker));
    r.onEvent = [&](TKREvent* e) {
        if (e->kind != kFirstMarker)
            return;
        // The three windows differ in one point each: fOther is adopted but not modal and is
        // refused, fWindow is the modal one, and fPlain was never adopted. The last two are left
        // alone with kind 40. MA_NOACTIVATEANDEAT also discards the click.
        MSG m = {};
        m.message = WM_MOUSEACTIVATE;
        m.hwnd = fOther.Get();
        TWIN_KRPlatformEvent other(m, false);
        EXPECT_EQ(other.kind, 32u);
        EXPECT_EQ(other.result, MA_NOACTIVATEANDEAT);
        EXPECT_EQ(other.defaultProcessing, 0);
        m.hwnd = fWindow.Get();
        TWIN_KRPlatformEvent modal(m, false);
        EXPECT_EQ(modal.kind, 40u);
        m.hwnd = fPlain.Get();
        TWIN_KRPlatformEvent plain(m, false);
        EXPECT_EQ(plain.kind, 40u);
        // Through the window procedure the refusal is its answer.
        EXPECT_EQ(
            SendMessageW(fOther.Get(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(fOther.Get()), 0),
            MA_NOACTIVATEANDEAT);
        r.done = true;
    };
    Run(r, fPlatform);
}

TEST_F(EventLoop, WithIdlePeriodZeroAnEmptyQueueGivesOneEmptyEvent)
{
    // Stores the period 0 without leaving a timer running. With 0 the pump polls and returns
    // instead of waiting for a message.
    KRStartEventTimer(0);
    KRStopEventTimer();
    Drain();
    Recorder r;
    bool done = false;
    KRPumpOneMessage(Record, &r, &done);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].kind, 40u);
    EXPECT_EQ(r.seen[0].window, nullptr);
    EXPECT_EQ(r.seen[0].message, 0u);
    EXPECT_FALSE(done);
    // The quit message ends the polling loop too instead of being lost.
    PostQuitMessage(0);
    KRPumpOneMessage(Record, &r, &done);
    EXPECT_TRUE(done);
    // The quit message sets the flag but makes no event, so the count stays at 1.
    EXPECT_EQ(r.seen.size(), 1u);

    // With a period other than 0 the pump waits for a message, so the quit message is posted
    // before the call. This also leaves 10 as the period for later tests.
    KRStartEventTimer(10);
    KRStopEventTimer();
    done = false;
    PostQuitMessage(0);
    KRPumpOneMessage(Record, &r, &done);
    EXPECT_TRUE(done) << "the waiting pump ends at the quit message";
    EXPECT_EQ(r.seen.size(), 1u);
}

TEST_F(EventLoop, OneInputEventTakesKeysBeforeTheMouseAndSkipsTheWindowProcedures)
{
    Recorder r;
    KRPostEvent(new TKREvent(kFirstMarker));
    r.onEvent = [&](TKREvent* e) {
        if (e->kind != kFirstMarker)
            return;
        HookState hook;
        KRAddMessageHook(RecordingHook, 0, 65535, &hook);
        // The mouse message is posted first, yet the first call below must return the key.
        PostMessageW(fWindow.Get(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
        PostMessageW(fWindow.Get(), WM_KEYDOWN, VK_LEFT, 1);
        const size_t before = r.seen.size();
        // Each call delivers one event to the loop's handler directly, which is why the hook on
        // the whole message range stays empty.
        KRHandleOneInputEvent();
        ASSERT_EQ(r.seen.size(), before + 1);
        EXPECT_EQ(r.seen.back().kind, 19u);
        EXPECT_EQ(r.seen.back().message, static_cast<UINT>(WM_KEYDOWN));
        KRHandleOneInputEvent();
        ASSERT_EQ(r.seen.size(), before + 2);
        EXPECT_EQ(r.seen.back().kind, 26u);
        KRHandleOneInputEvent();
        EXPECT_EQ(r.seen.size(), before + 2) << "nothing waits";
        EXPECT_TRUE(hook.messages.empty()) << "no window procedure saw them";
        KRRemoveMessageHook(RecordingHook, &hook);
        // Its key-up, so that no key stays pending for later tests.
        TWIN_KRPlatformEvent up(MSG{fWindow.Get(), WM_KEYUP, VK_LEFT, 1, 0, {0, 0}}, false);
        r.done = true;
    };
    Run(r);
}

TEST_F(EventLoop, TheTimerIsTimerOneOfTheMainFrame)
{
    // The loop puts its timer on the main frame window, so this must be set before Run; TearDown
    // restores the former frame.
    KRSetMainFrameWindow(fOther.Get());
    Recorder r;
    r.onEvent = [&](TKREvent* e) {
        auto* p = dynamic_cast<TWIN_KRPlatformEvent*>(e);
        if (p && p->record.message == WM_TIMER && p->record.hwnd == fOther.Get() &&
            p->record.wParam == 1) {
            EXPECT_EQ(p->kind, 0u);
            r.done = true;
        }
    };
    Run(r);
    EXPECT_FALSE(KRIsEventTimerRunning());
    // Leaves time for a timer that was still running to tick, so that the empty queue below means
    // something.
    Sleep(30);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, fOther.Get(), WM_TIMER, WM_TIMER, PM_REMOVE))
        << "the loop's end stops the frame's timer";
    // Started by the framework's idle work, it keeps its idle period.
    KRStartEventTimer(1);
    EXPECT_TRUE(KRIsEventTimerRunning());
    // The period stays 1 as passed, whereas starting an outermost loop sets it to 10.
    EXPECT_EQ(KRGetIdlePeriod(), 1u);
    // Polls for up to two seconds, since a timer can tick later than its period asks.
    const DWORD until = GetTickCount() + 2000;
    bool ticked = false;
    while (!ticked && GetTickCount() < until) {
        if (PeekMessageW(&m, fOther.Get(), WM_TIMER, WM_TIMER, PM_REMOVE))
            ticked = m.wParam == 1;
        else
            Sleep(2);
    }
    EXPECT_TRUE(ticked);
    KRStopEventTimer();
    // Stopping keeps the stored period, so this pair puts it back to 10 without leaving a timer on
    // the window.
    KRStartEventTimer(10);
    KRStopEventTimer();
}

} // namespace
