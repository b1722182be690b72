// Mouse actions through the application's tracking driver, the mouse read from a
// script: points, thresholds, hand-overs, pinning, autoscrolling, the perpetual mouse
// and the reports of a failing drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRCursor.h"
#include "lists/KFScrollPart.h"
#include "parts/KFMouseAction.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFTestActions.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRScriptedInput.h"
#include "support/KRStringListBytes.h"
#include "windows/KFDesktopWindow.h"

namespace {

// Runs scripted mouse drags through the application's tracking loop and compares the logged steps
// with expected text. A test fills the script with button states and screen positions, then passes
// a TestDrag to Track, or calls Dispatch for the perpetual mouse. The loop polls the script and
// calls back into the drag, which writes to the fixture's log; Take hands those lines over and
// empties the log. Logged points are local to the drag's part, so its screen origin has been
// subtracted. A test that runs several drags resets the script's read counters between them.
std::string P(const TKRPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Logs its steps and feedback; can hand over to another action, fail, or ask for the
// perpetual mouse and a hidden cursor.
class TestDrag : public TKFMouseAction {
public:
    // The start point is in the part's own coordinates, and 901 is the command number under which
    // the menu bar is later asked for a text. The log is held by reference and must outlive the
    // action, since the destructor still writes to it.
    TestDrag(const std::string& name, TestLog& log, TKFLeafPart* part, const TKRPoint& start,
             TKFActionResponder* owner = nullptr, TKFScrollPart* scroller = nullptr,
             bool pin = false)
        : TKFMouseAction(901, owner, false, false, nullptr, part, scroller, &start, pin),
          fName(name), fLog(log)
    {
    }
    ~TestDrag() override { fLog.push_back(fName + " deleted"); }

    // Logs before it decides anything, so a step that throws still leaves its line. Failure comes
    // first, then keep, then the hand-over; what remains goes to the base class, which at phase 2
    // drops the action when the last point lies outside the part.
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override
    {
        fLog.push_back(fName + " track " + std::to_string(phase) + " " + P(first) + " " +
                       P(previous) + " " + P(current) + (moved ? " moved" : ""));
        // One entry for each call: whether this action was the registered tracking action at that
        // moment. After a hand-over the replacement has to find itself registered here.
        trackingSeen.push_back(KFGetTrackingMouseAction() == this);
        if (failAtPhase == phase)
            throw TKRException(KRErrBadFormat);
        if (keep)
            return this;
        if (handOverAtPhase == phase && handOverTo) {
            // Cleared before returning, so the replacement is handed over once. From then on it
            // belongs to the tracking loop and whoever receives the loop's result.
            TKFMouseAction* next = handOverTo;
            handOverTo = nullptr;
            return next;
        }
        return TKFMouseAction::TrackMouse(phase, first, previous, current, moved);
    }
    // An undraw carries the phase of the step about to run, not of the draw it removes: "draw 0"
    // is followed by "undraw 1", or by "undraw 2" when the button is already up.
    void TrackFeedback(int32_t phase, const TKRPoint&, const TKRPoint&, const TKRPoint& current,
                       bool, bool on) override
    {
        fLog.push_back(fName + (on ? " draw " : " undraw ") + std::to_string(phase) + " " +
                       P(current));
    }
    void MarkFinished() override
    {
        fLog.push_back(fName + " finished");
        TKFMouseAction::MarkFinished();
    }
    // Has to be called before tracking starts, because these are requests that the application's
    // plain tracking setting can still cancel.
    void AskForPerpetualMouse(bool hide)
    {
        SetUsePerpetualMouse(true);
        SetHideCursor(hide);
    }

    std::string fName;
    TestLog& fLog;
    bool keep = false; // past the hit test
    int32_t failAtPhase = -1;
    int32_t handOverAtPhase = -1;
    TKFMouseAction* handOverTo = nullptr;
    std::vector<bool> trackingSeen;
};

// Keeps a log of its own, apart from the drag's, so scrolling calls can be compared without the
// track and draw lines. The delta is a fixed (0, 10) whatever the point, which makes a scroll easy
// to recognise.
class TestScroller : public TKFScrollPart {
public:
    bool ScrollBy(const TKRPoint& delta, bool reportUpdate, bool updateBars) override
    {
        log.push_back("scroll " + P(delta) + (reportUpdate || updateBars ? " flags" : ""));
        return true;
    }
    bool UpdateScrollBars() override
    {
        log.push_back("bars");
        return false;
    }
    void GetAutoScrollDelta(const TKRPoint& point, TKRPoint& delta) override
    {
        log.push_back("delta for " + P(point));
        delta = TKRPoint(0, 10);
    }
    TestLog log;
};

// Counts the system's cursor hides and shows.
struct CursorCounter {
    // fCalls is declared before fBefore, so the table is complete when its address is installed
    // here. The reset afterwards already goes through the counting functions.
    CursorCounter() : fBefore(KRSetCursorSystemCalls(&fCalls)) { KRResetCursorVisibility(); }
    ~CursorCounter()
    {
        // The reset runs while the counting table is still installed; the former table goes back
        // last, before fCalls disappears with this object.
        KRResetCursorVisibility();
        KRSetCursorSystemCalls(fBefore);
    }
    // Answers like a display count, 0 for a visible cursor and -1 for a hidden one.
    static int32_t Show(bool visible)
    {
        (visible ? shows : hides) += 1;
        return visible ? 0 : -1;
    }
    static KRCursorHandle Load(KRStandardCursor) { return nullptr; }
    static KRCursorHandle Set(KRCursorHandle) { return nullptr; }
    static KRCursorHandle Current() { return nullptr; }
    // Static because the call table holds plain functions with no object to count in. The totals
    // therefore outlive a counter and must be zeroed before a measurement.
    static inline int hides = 0;
    static inline int shows = 0;

private:
    KRCursorSystemCalls fCalls{Load, Set, Current, Show};
    const KRCursorSystemCalls* fBefore;
};

// A window at (100, 50) on the screen; part a at (30, 20) in it, 100 x 80; part b at
// (150, 20). A point of a is at screen + (130, 70), one of b at screen + (250, 70).
class MouseTracking : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KFFakeWindowPart::Create(window, TKRPoint(300, 200));
        window->Adopted()->client = TKRRect(100, 50, 400, 250);
        a = Part(window, TKRRect(30, 20, 130, 100));
        b = Part(window, TKRRect(150, 20, 250, 100));
        CursorCounter::hides = CursorCounter::shows = 0;
    }
    void TearDown() override
    {
        // The desktop window is global and would otherwise carry over into the next test.
        KFSetDesktopWindow(nullptr);
        // The window holds the application as its next responder.
        a = b = nullptr;
        window->Close();
        window = nullptr;
        ApplicationTest::TearDown();
    }

    // Creates a part of the given class, already held by a counted pointer when it joins its
    // parent. The rectangle is in the parent's coordinates.
    template <class T = TKFLeafPart> TKRCountedPtr<T> Part(TKFLeafPart* parent, const TKRRect& r)
    {
        TKRCountedPtr<T> part;
        TKRCountedPtrOut<T>(&part).AdoptNew(new T);
        part->SetParent(parent);
        part->SetBounds(r, false, false);
        return part;
    }
    // Starts from the action's own initial point with a threshold of one pixel each way. The loop
    // deletes an action it drops or replaces; a non-null result belongs to the caller, which
    // deletes it.
    TKFMouseAction* Track(TKFMouseAction* action)
    {
        return app->TrackMouseAction(action->GetInitialPoint(), 1, 1, action);
    }
    TestLog Take()
    {
        TestLog taken = log;
        log.clear();
        return taken;
    }

    KRScriptedInput input;
    TestLog log;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TKFLeafPart> a;
    TKRCountedPtr<TKFLeafPart> b;
};

TEST_F(MouseTracking, AClickWithoutMovingEndsAtThePreviousPointAndAnswersTheHitTest)
{
    // One poll at the press point, then the button is up.
    input.buttons = {true, false};
    input.positions = {TKRPoint(140, 80)};
    TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10));
    EXPECT_EQ(Track(drag), drag);
    // Phases 0 and 2 report "moved" though the mouse stood still; at phase 1 the flag is missing
    // because the polled point equals the previous one. The release reads no new position, so
    // phase 2 repeats 10,10.
    EXPECT_EQ(Take(), TestLog({"d track 0 10,10 10,10 10,10 moved", "d draw 0 10,10",
                               "d undraw 1 10,10", "d track 1 10,10 10,10 10,10", "d draw 1 10,10",
                               "d undraw 2 10,10", "d track 2 10,10 10,10 10,10 moved"}));
    EXPECT_FALSE(drag->IsThresholdPassed());
    EXPECT_EQ(drag->GetThreshold(), TKRPoint(1, 1));
    EXPECT_EQ(drag->trackingSeen, std::vector<bool>({true, true, true}));
    EXPECT_EQ(KFGetTrackingMouseAction(), nullptr);
    EXPECT_FALSE(app->IsTrackingMouse());
    delete drag;
}

// One drag from (10, 10) of part a, with the expected end point worked out by subtracting (130,
// 70): the screen point (400, 95) becomes (270, 25), past the part's width of 100.
struct EndCase {
    const char* name;
    std::vector<TKRPoint> positions; // screen
    bool kept;                       // the hit test accepts the last point
    TKRPoint current;                // in a
};

TEST_F(MouseTracking, TheEndStepAnswersTheHitTestOnTheLastPoint)
{
    const EndCase cases[] = {
        {"released inside", {TKRPoint(150, 90), TKRPoint(160, 95)}, true, TKRPoint(30, 25)},
        {"released outside", {TKRPoint(150, 90), TKRPoint(400, 95)}, false, TKRPoint(270, 25)},
        // The threshold is 1: a move of one pixel is a drag.
        {"one pixel", {TKRPoint(141, 80)}, true, TKRPoint(11, 10)},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The read counters are the script's position; without the reset the second case would
        // continue where the first one stopped.
        input.buttonReads = input.positionReads = 0;
        // Only pressed reads are scripted, so the drag ends once they run out, at the last
        // position given.
        input.buttons.assign(c.positions.size(), true);
        input.positions = c.positions;
        TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10));
        TKFMouseAction* result = Track(drag);
        const TestLog steps = Take();
        ASSERT_FALSE(steps.empty());
        if (c.kept) {
            EXPECT_EQ(result, drag);
            EXPECT_EQ(drag->GetCurrentPoint(), c.current);
            EXPECT_TRUE(drag->IsThresholdPassed());
            delete drag;
            Take();
        } else {
            EXPECT_EQ(result, nullptr);
            // The drag is already deleted here, so this branch looks at the log alone and leaves
            // the pointer untouched.
            EXPECT_EQ(steps.back(), "d deleted") << "the driver lets the dropped action go";
            EXPECT_EQ(steps[steps.size() - 2],
                      "d track 2 10,10 " + P(c.current) + " " + P(c.current) + " moved");
        }
    }
}

TEST_F(MouseTracking, AReplacementTakesThePointsThroughScreenCoordinates)
{
    input.buttons = {true, true, false};
    input.positions = {TKRPoint(150, 90), TKRPoint(260, 80)};
    TestDrag* first = new TestDrag("a", log, a, TKRPoint(10, 10));
    TestDrag* second = new TestDrag("b", log, b, TKRPoint(0, 0));
    // The hand-over happens on the first poll, (150, 90) on the screen. That is (20, 20) in a and
    // (-100, 20) in b, the point at which the replacement is first drawn.
    first->handOverAtPhase = 1;
    first->handOverTo = second;
    EXPECT_EQ(Track(first), second);
    const TestLog steps = Take();
    // The first point (10, 10) of a is (140, 80) on the screen and (-110, 10) in b;
    // the second read, (260, 80), is (10, 10) in b.
    const TestLog expected = {"a track 0 10,10 10,10 10,10 moved",
                              "a draw 0 10,10",
                              "a undraw 1 10,10",
                              "a track 1 10,10 10,10 20,20 moved",
                              "b draw 1 -100,20",
                              "a deleted",
                              "b undraw 1 -100,20",
                              "b track 1 -110,10 -100,20 10,10 moved",
                              "b draw 1 10,10",
                              "b undraw 2 10,10",
                              "b track 2 -110,10 10,10 10,10 moved"};
    EXPECT_EQ(steps, expected);
    // The (0, 0) the replacement was built with is overwritten by the first drag's start,
    // converted from a to b.
    EXPECT_EQ(second->GetFirstPoint(), TKRPoint(-110, 10));
    EXPECT_EQ(second->GetPhase(), 2);
    EXPECT_EQ(second->GetThreshold(), TKRPoint(1, 1));
    EXPECT_EQ(second->trackingSeen, std::vector<bool>({true, true}));
    delete second;
}

// With pinning on, a point is limited to the part's last pixel inside. Part a is 100 x 80, so
// (2000, 2000) gives (99, 79), and the hit test at the end accepts it.
TEST_F(MouseTracking, PinningKeepsThePointInsideThePart)
{
    struct {
        TKRPoint screen;
        TKRPoint pinned;
    } const cases[] = {
        {TKRPoint(2000, 2000), TKRPoint(99, 79)}, // right - 1, bottom - 1
        {TKRPoint(-50, -50), TKRPoint(0, 0)},
        {TKRPoint(180, 70), TKRPoint(50, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(P(c.screen));
        input.buttonReads = input.positionReads = 0;
        input.buttons = {true};
        input.positions = {c.screen};
        TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10), nullptr, nullptr, true);
        TKFMouseAction* result = Track(drag);
        EXPECT_EQ(drag->GetCurrentPoint(), c.pinned);
        EXPECT_EQ(result, drag) << "a pinned point stays in the part";
        delete drag;
        Take();
    }
}

TEST_F(MouseTracking, AnInactiveApplicationOnlyWaitsForTheButton)
{
    app->fActive = 0;
    input.buttons = {true, true, false};
    input.positions = {TKRPoint(200, 90)};
    TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10));
    EXPECT_EQ(Track(drag), drag);
    // There is no phase 1 at all: the loop polls the button three times, reads no position, and
    // goes from the first draw straight to the end step at the start point.
    EXPECT_EQ(Take(), TestLog({"d track 0 10,10 10,10 10,10 moved", "d draw 0 10,10",
                               "d undraw 2 10,10", "d track 2 10,10 10,10 10,10 moved"}));
    EXPECT_EQ(input.buttonReads, 3);
    EXPECT_EQ(input.positionReads, 0);
    delete drag;
}

TEST_F(MouseTracking, AutoscrollingOnlyWhileThePointMoves)
{
    // The scroller at (0, 0), 200 x 150, in the window; the part at (20, 20) in it. A
    // point of the part is at screen + (120, 70).
    TKRCountedPtr<TestScroller> scroller = Part<TestScroller>(window, TKRRect(0, 0, 200, 150));
    TKRCountedPtr<TKFLeafPart> inner = Part(scroller, TKRRect(20, 20, 120, 120));
    // Inside, then below the scroller three times without moving, then inside again.
    input.buttons = {true, true, true, true, true};
    input.positions = {TKRPoint(130, 80), TKRPoint(130, 230), TKRPoint(130, 230),
                       TKRPoint(130, 230), TKRPoint(140, 80)};
    // The scroller is passed to the action explicitly, although it is also the parent of the part
    // being dragged.
    TestDrag* drag = new TestDrag("d", log, inner, TKRPoint(10, 10), nullptr, scroller);
    // Only what the drag asks of the scroller from here on.
    scroller->log.clear();
    EXPECT_EQ(Track(drag), drag);
    // Local (10, 160) is (30, 180) in the root and the scroller.
    EXPECT_EQ(scroller->log, TestLog({"delta for 30,180", "scroll 0,10", "bars"}));
    delete drag;
}

TEST_F(MouseTracking, ThePerpetualMouseWarpsToTheCentreAndEndsAtTheStart)
{
    TKRCountedPtr<LoggingResponder> owner = LoggingResponder::Make("owner", log);
    // Performed by its owner, the action is finished, which stops the mouse; dropped
    // by the hit test, it is deleted, and the mouse stops as it goes.
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "performed" : "dropped");
        input.buttonReads = input.positionReads = 0;
        input.cursorMoves.clear();
        // The press at (140, 80) on the screen; then within the area, past its right
        // edge (795), and on from the centre (400, 300) where the cursor was moved.
        input.buttons = {true, true, true};
        input.positions = {TKRPoint(790, 80), TKRPoint(800, 80), TKRPoint(420, 300)};
        TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10), owner);
        // The last local point, x = 690, is outside the part, so without keep the hit test drops
        // the action and the owner does not get to perform it.
        drag->keep = kept;
        drag->AskForPerpetualMouse(false);
        // Dispatch runs the whole course, tracking, performing and deleting, so the pointer must
        // not be used after this call.
        drag->Dispatch();
        const TestLog steps = Take();
        // Virtual positions 790, 800, 820: local 660, 670, 690.
        EXPECT_NE(std::find(steps.begin(), steps.end(), "d track 1 10,10 660,10 670,10 moved"),
                  steps.end());
        EXPECT_NE(std::find(steps.begin(), steps.end(), "d track 2 10,10 690,10 690,10 moved"),
                  steps.end());
        // The first move is the warp at the edge: from then on 400 is added to x and 220 taken
        // from y, so (420, 300) counts as (820, 80). The second puts the cursor back where the
        // press was.
        EXPECT_EQ(input.cursorMoves,
                  std::vector<TKRPoint>({TKRPoint(400, 300), TKRPoint(140, 80)}));
        ASSERT_GE(steps.size(), 2u);
        EXPECT_EQ(steps.back(), "d deleted");
        EXPECT_EQ(steps[steps.size() - 2] == "d finished", kept);
    }
    owner->Disconnect();
}

TEST_F(MouseTracking, ThePerpetualMouseAreaIsTheDesktopInsetByFive)
{
    struct {
        const char* name;
        TKRRect desktop; // empty: none
        TKRRect area;
    } const cases[] = {
        {"no desktop", TKRRect(0, 0, 0, 0), TKRRect(5, 5, 795, 595)},
        {"a desktop", TKRRect(-100, 0, 1180, 1024), TKRRect(-95, 5, 1175, 1019)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFDesktopWindow> desktop;
        // An empty rectangle leaves the pointer null, so the perpetual mouse has to find its area
        // without a desktop window. It then comes out as 800 x 600 less 5 on each side.
        if (!c.desktop.IsEmpty())
            KFCreateTestDesktop(desktop, c.desktop);
        KFSetDesktopWindow(desktop);
        TKRCountedPtr<IKFPerpetualMouse> mouse;
        KFCreatePerpetualMouse(mouse);
        ASSERT_TRUE(mouse);
        const TKRPoint start(400, 300);
        mouse->StartTracking(&start, false);
        // The bounds are not part of the interface, so the cast relies on the factory making a
        // TKFPerpetualMouse. They are read after StartTracking and before StopTracking.
        EXPECT_EQ(static_cast<TKFPerpetualMouse*>(mouse.Get())->GetCore().bounds, c.area);
        mouse->StopTracking();
        KFSetDesktopWindow(nullptr);
        if (desktop)
            desktop->Close();
    }
}

TEST_F(MouseTracking, PlainMouseTrackingDropsThePerpetualMouseAndTheHiddenCursor)
{
    CursorCounter cursor;
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "not plain");
        app->fWindowSettings.plainMouseTracking = plain;
        input.buttonReads = 0;
        input.buttons = {true, false};
        input.positions = {TKRPoint(140, 80)};
        // Zeroed after the counter was installed, so calls made by its own reset, or by the
        // previous round, are not counted.
        CursorCounter::hides = CursorCounter::shows = 0;
        TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10));
        drag->AskForPerpetualMouse(true);
        TKFMouseAction* result = Track(drag);
        ASSERT_EQ(result, drag);
        EXPECT_EQ(drag->UsesPerpetualMouse(), !plain);
        EXPECT_EQ(drag->HidesCursor(), !plain);
        EXPECT_EQ(drag->GetPerpetualMouse() != nullptr, !plain);
        EXPECT_EQ(CursorCounter::hides, plain ? 0 : 1);
        // Called directly because Track returns the kept action unfinished. Finishing releases the
        // perpetual mouse and shows the cursor while the action still exists, so both can be
        // checked before the delete.
        drag->MarkFinished();
        EXPECT_EQ(drag->GetPerpetualMouse(), nullptr);
        EXPECT_EQ(CursorCounter::shows, plain ? 0 : 1) << "finishing shows the cursor again";
        delete drag;
        Take();
    }
}

class TrackingFailure : public MouseTracking {
protected:
    void SetUp() override
    {
        MouseTracking::SetUp();
        std::vector<std::string> errors;
        for (int i = 1; i <= 32; ++i)
            errors.push_back("E" + std::to_string(i));
        ResourceFileBuilder builder;
        // Error texts are named by position, so a message containing "E12" shows that the twelfth
        // string was picked. The sixth string of the other list is the alert's pattern: ^1 takes
        // the command's text, ^0 the error's and ^2 its number.
        builder.Add(FourCC("STR#"), -128, KRStringListBytes(errors));
        builder.Add(FourCC("STR#"), 10005,
                    KRStringListBytes({"1", "2", "3", "4", "5", "Could not ^1. ^0 [^2]"}));
        OpenResources(builder);
        input.buttons = {true, false};
        input.positions = {TKRPoint(150, 90)};
    }
    KFRecordingAlertPresenter alerts;
};

TEST_F(TrackingFailure, ACommandWithAMenuTextIsReported)
{
    TKRCountedPtr<RecordingMenuBar> bar;
    TKRCountedPtrOut<RecordingMenuBar>(&bar).AdoptNew(new RecordingMenuBar);
    // The key must match the command number TestDrag passes to its base class; this text is what
    // turns the failure into an alert.
    bar->texts[901] = "Drag Things";
    TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10));
    drag->failAtPhase = 1;
    // A reported failure does not reach the caller as an exception. The result is null, and the
    // action has already been finished and deleted.
    EXPECT_EQ(Track(drag), nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Could not Drag Things. E12 [-2147418076]");
    const TestLog steps = Take();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(TestLog(steps.end() - 2, steps.end()), TestLog({"d finished", "d deleted"}));
    EXPECT_EQ(KFGetTrackingMouseAction(), nullptr);
    EXPECT_FALSE(app->IsTrackingMouse());
}

TEST_F(TrackingFailure, WithoutAMenuTextTheErrorIsRaisedAfterTheActionWent)
{
    TestDrag* drag = new TestDrag("d", log, a, TKRPoint(10, 10));
    // No menu bar is made here, so command 901 has no text, and the exception goes on to the
    // caller instead of into an alert.
    drag->failAtPhase = 2;
    try {
        Track(drag);
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
        // The log is taken inside the handler to show that the action was finished and deleted
        // before the exception arrived.
        const TestLog steps = Take();
        ASSERT_GE(steps.size(), 2u);
        EXPECT_EQ(TestLog(steps.end() - 2, steps.end()), TestLog({"d finished", "d deleted"}));
    }
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(KFGetTrackingMouseAction(), nullptr);
    EXPECT_FALSE(app->IsTrackingMouse());
}

} // namespace
