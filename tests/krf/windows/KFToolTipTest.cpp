// Tool tips: when a request is shown and hidden against scripted ticks and mouse, how
// the tip window is loaded through the registry switch, how it resizes for a text, and
// where it is kept on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "KFToolTipTestSupport.h"
#include "KRCursor.h"
#include "KRException.h"
#include "KRSharedResource.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KRStringListBytes.h"
#include "support/KRUIImageBytes.h"
#include "toolbars/KFToolbarPart.h"

namespace kftooltiptest {

// Runs tool tip requests through the behaviour, the application in front of it and the tip window,
// with ticks and mouse positions supplied by the test. A request names a text, a start tick, a
// part and a point; the test then moves the clock and calls HandleIdle, the pass at which a
// waiting tip may appear and a shown one may go. Later tests load the window through two
// registrations of one class name, of which just one is enabled at rest. The last group skips
// requests and hands rectangles straight to KeepOnScreen under scripted monitors.
TKRRect ClientOf(TKFToolTipWindow* window)
{
    TKRRect rect;
    window->GetClientRect(rect);
    return rect;
}

// Depends on the scripted mouse position, so call it after the mouse has been placed. The point
// that KRGetCursorRect also fills in is dropped.
TKRRect CursorRect()
{
    TKRRect rect;
    TKRPoint point;
    KRGetCursorRect(rect, point);
    return rect;
}

// The rest is 30 ticks and has to be exceeded: a request timed 1000 still waits at 1030, where
// exactly 30 have gone by, and shows at 1031. Nothing changes between the two checks but the
// clock.
TEST_F(ToolTipTest, ARequestShowsAtTheFirstPassPastItsRestAndNotAtIt)
{
    behavior->ShowToolTip(TKRDynamicString("Help"), 1000, part, kNoPoint);
    ASSERT_NE(behavior->GetTipWindow(), nullptr);
    EXPECT_TRUE(behavior->IsTipPending());
    EXPECT_EQ(behavior->GetHotRect(), kPartRect);
    EXPECT_EQ(behavior->GetTipPart(), part.Get());

    input.now = 1030;
    behavior->HandleIdle(1);
    EXPECT_FALSE(behavior->IsTipShown()) << "at t + 30";
    EXPECT_TRUE(behavior->IsTipPending());
    input.now = 1031;
    behavior->HandleIdle(1);
    EXPECT_TRUE(behavior->IsTipShown());
    EXPECT_FALSE(behavior->IsTipPending());
    EXPECT_EQ(KFText(behavior->GetTipWindow()->GetTextPart()->GetTitle()), "Help");
    // Centred under the part, and below the cursor, which rests over the part's bottom.
    const TKRRect tip = ClientOf(behavior->GetTipWindow());
    // The part ends at y 140 while the mouse stands at y 120, so the cursor picture may reach
    // lower than the part; the tip starts at whichever bottom is lower.
    EXPECT_EQ(tip.top, std::max(kPartRect.bottom, CursorRect().bottom));
    EXPECT_EQ((tip.left + tip.right) / 2, (kPartRect.left + kPartRect.right) / 2);

    // The mouse leaves the part: hidden at the next pass, and no tip part.
    MoveMouse(TKRPoint(500, 400));
    // Leaving the part has no effect by itself in this test; the pass compares the mouse with the
    // hot rectangle, here the part's bounds, and (500, 400) lies outside it.
    behavior->HandleIdle(1);
    EXPECT_FALSE(behavior->IsTipShown());
    EXPECT_TRUE(behavior->HasNoTipPart());
}

// The elapsed time is now minus start, taken modulo 2^32, so a request made just before the tick
// count wraps still waits its normal 30 ticks.
TEST_F(ToolTipTest, TheWaitComparesUnsignedAcrossTheTopOfTheCount)
{
    input.now = 0xFFFFFFF0u;
    behavior->ShowToolTip(TKRDynamicString("Help"), 0xFFFFFFF0u, part, kNoPoint);
    input.now = 5; // the count wrapped: 21 ticks later, short of the rest
    behavior->HandleIdle(1);
    EXPECT_FALSE(behavior->IsTipShown());
    // From 0xFFFFFFF0 it is 16 ticks to the wrap, and 15 more make 31, the first count past the
    // rest.
    input.now = 0x0Fu;
    behavior->HandleIdle(1);
    EXPECT_TRUE(behavior->IsTipShown());
}

// With tips off the request stops at the application: nothing is pending, and the window isn't
// even loaded. With tips on, text, time, part and point arrive unchanged.
TEST_F(ToolTipTest, TheApplicationPassesRequestsOnlyWhileTipsAreOn)
{
    app->AddBehavior(behavior.get());
    app->fWindowSettings.showToolTips = 0;
    app->ShowToolTip(TKRDynamicString("Tip"), 500, part, kNoPoint, true);
    EXPECT_FALSE(behavior->IsTipPending());
    EXPECT_EQ(behavior->GetTipWindow(), nullptr);

    app->fWindowSettings.showToolTips = 1;
    app->ShowToolTip(TKRDynamicString("Tip"), 500, part, TKRPoint(120, 45), false);
    EXPECT_TRUE(behavior->IsTipPending());
    EXPECT_EQ(KFText(behavior->GetTipText()), "Tip");
    EXPECT_EQ(behavior->GetRequestTime(), 500u);
    EXPECT_EQ(behavior->GetTipPart(), part.Get());
    EXPECT_EQ(behavior->GetTipPoint(), TKRPoint(120, 45));
    // The behaviour is taken out before the last two calls, which must cope with having no
    // behaviour to pass the request or the hiding to.
    app->RemoveBehavior(behavior.get());
    app->ShowToolTip(TKRDynamicString("Tip"), 500, part, kNoPoint, true); // no behaviour
    app->HideToolTip(false);
}

TEST_F(ToolTipTest, AnImmediateRequestShowsOnlyOnceTheTickAdvanced)
{
    app->AddBehavior(behavior.get());
    // Dating the request 30 ticks back uses up the rest at once, but 30 is not yet past it. One
    // more tick makes 31, and the next pass shows the tip.
    app->ShowToolTip(TKRDynamicString("Now"), input.now - 30, part, kNoPoint, true);
    EXPECT_FALSE(behavior->IsTipShown()) << "the tick has not advanced since the request";
    EXPECT_TRUE(behavior->IsTipPending());
    input.now += 1;
    behavior->HandleIdle(1);
    EXPECT_TRUE(behavior->IsTipShown());

    // The application's own request from the mouse-over tracking times the same way.
    app->HideToolTip(true);
    // Hiding with true moves the request time up to the current tick, where the request had
    // carried one 31 ticks older.
    EXPECT_EQ(behavior->GetRequestTime(), input.now) << "timing restarts now";
    EXPECT_FALSE(behavior->IsTipShown());
    app->RemoveBehavior(behavior.get());
}

// The mouse-over tracking asks the part under the mouse for the tip at the point: a
// plain part gives its help text and leaves the place to the tip, a toolbar the tip of
// the tool under the mouse below that tool; no help hides the tip.
TEST_F(ToolTipTest, TheMouseOverTrackingAsksThePartUnderTheMouseForItsTip)
{
    constexpr int16_t kToolImage = 700;
    constexpr int16_t kHelpList = 701;
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), kToolImage, kruimage::GreyImage(20, 20, 100));
    b.Add(FourCC("STR#"), kHelpList, KRStringListBytes({"The part's help"}));
    TKRResourceFile* file = KROpenResourceImage(tmp / "tools.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    app->SetResourceFiles(file);
    TKRCountedPtr<TKFToolbarPart> bar;
    TKRCountedPtrOut<TKFToolbarPart>(&bar).AdoptNew(new TKFToolbarPart(false));
    // Undone however the test ends: the fixture frees the behaviour.
    using Self = std::remove_pointer_t<decltype(this)>;
    struct Cleanup {
        // Typed as the test's own generated class, because protected fixture members can be
        // reached only through that class and not through a plain ToolTipTest pointer.
        Self* test;
        TKFToolbarPart* bar;
        // The mouse-over part is cleared first so it doesn't go on naming a bar that is being
        // closed. As cleanup is declared after the counted pointer bar, it runs while that pointer
        // still holds the toolbar, also when an ASSERT returns early.
        ~Cleanup()
        {
            KFSetMouseOverPart(nullptr);
            (*test->desktop)->RemoveWindoid(KFLayerDocument, bar);
            bar->Close();
            test->app->RemoveBehavior(test->behavior.get());
            KRReleaseAllSharedResources();
        }
    } cleanup{this, bar.Get()};
    app->AddBehavior(behavior.get());

    const int16_t ids[6] = {kToolImage, 0, 0, 0, 0, 0};
    TKRString255 brush, pen;
    brush.SetCString("Brush");
    pen.SetCString("Pen");
    // The key 'b' is appended to the tip in upper case, giving "Brush (B)"; the pen's key is 0, so
    // its tip is the bare name.
    bar->AddTool(1, 5, ids, 'b', brush, -1, false, false, -1);
    bar->AddTool(2, 5, ids, 0, pen, -1, false, false, -1);
    bar->SetPosition(TKRPoint(100, 300), false, false);
    (*desktop)->AddWindoid(KFLayerDocument, bar);
    TTopTool* tools[2] = {(*bar->GetGroups()[0])[0], (*bar->GetGroups()[0])[1]};
    // If both tools shared one frame, the two cases would test the same place and the second would
    // prove nothing.
    ASSERT_NE(tools[0]->frame, tools[1]->frame);

    struct {
        const char* name;
        int tool; // the tool under the mouse, -1 for a point beside the tools
        const char* text;
    } const cases[] = {
        {"the first tool", 0, "Brush (B)"},
        {"the second tool", 1, "Pen"},
        {"beside the tools", -1, nullptr},
    };
    // The case beside the tools comes last, so there is a pending tip for it to hide. The points
    // are built in the toolbar's coordinates and then turned into screen points, which is what the
    // tracking is given.
    for (const auto& c : cases) {
        TKRPoint at(500, 5);
        if (c.tool >= 0) {
            const TKRRect& f = tools[c.tool]->frame;
            at = TKRPoint(f.left + 3, f.top + 3);
        }
        bar->LocalToScreenPoint(at);
        KFSetMouseOverPart(bar);
        app->UpdateToolTip(&at, false);
        if (!c.text) {
            EXPECT_EQ(behavior->GetTipPart(), nullptr) << c.name << ": the tip is hidden";
            continue;
        }
        ASSERT_TRUE(behavior->IsTipPending()) << c.name;
        EXPECT_EQ(KFText(behavior->GetTipText()), c.text) << c.name;
        EXPECT_EQ(behavior->GetTipPart(), bar.Get()) << c.name;
        const TKRRect& f = tools[c.tool]->frame;
        // The tip's point is the middle of the tool's bottom edge: a frame from x 10 to 30 gives x
        // 20. It follows the tool and not the mouse, which is only 3 pixels inside the frame's
        // corner.
        TKRPoint below(f.left + (f.right - f.left) / 2, f.bottom);
        bar->LocalToScreenPoint(below);
        EXPECT_EQ(behavior->GetTipPoint(), below) << c.name << ": below the tool";
        EXPECT_EQ(behavior->GetRequestTime(), input.now) << c.name;
    }

    // The plain part now replaces the toolbar under the mouse. Its help is string 1 of the list,
    // the only one there, so the index counts from 1.
    KFSetMouseOverPart(part);
    part->GetPartInfo().helpListID = kHelpList;
    part->GetPartInfo().helpIndex = 1;
    app->UpdateToolTip(nullptr, true);
    ASSERT_TRUE(behavior->IsTipPending());
    EXPECT_EQ(KFText(behavior->GetTipText()), "The part's help");
    EXPECT_EQ(behavior->GetTipPart(), part.Get());
    // The true passed to UpdateToolTip dates the request 30 ticks back, where the toolbar cases
    // passed false and got the current tick.
    EXPECT_EQ(behavior->GetRequestTime(), input.now - 30) << "at once";
    part->GetPartInfo().helpListID = -1;
    app->UpdateToolTip(nullptr, false);
    EXPECT_EQ(behavior->GetTipPart(), nullptr) << "a part without help hides the tip";
}

// A repeated request for the same part and point is dropped whole: even its new text and time are
// ignored, so steady mouse tracking doesn't make a shown tip flicker or wait again.
TEST_F(ToolTipTest, TheSamePartAndPointChangeNothingAndANewPointReplacesAndRetimes)
{
    const TKRPoint point(260, 130);
    behavior->ShowToolTip(TKRDynamicString("Help"), 1000, part, point);
    input.now = 1040;
    behavior->HandleIdle(1);
    ASSERT_TRUE(behavior->IsTipShown());

    // A request without a point counts as the same place too, and the x value alone marks it: the
    // third entry has a real y of 10 and is still treated as having no point.
    for (const TKRPoint& same : {point, kNoPoint, TKRPoint(KFToolTipNoPoint, 10)}) {
        behavior->ShowToolTip(TKRDynamicString("Other"), 1040, part, same);
        EXPECT_TRUE(behavior->IsTipShown());
        EXPECT_EQ(behavior->GetRequestTime(), 1000u);
        EXPECT_EQ(KFText(behavior->GetTipText()), "Help");
    }

    MoveMouse(TKRPoint(210, 105));
    const TKRPoint moved(700, 500);
    behavior->ShowToolTip(TKRDynamicString("Help"), 1040, part, moved);
    EXPECT_FALSE(behavior->IsTipShown()) << "hidden until its new rest is over";
    EXPECT_TRUE(behavior->IsTipPending());
    EXPECT_EQ(behavior->GetRequestTime(), 1040u);
    EXPECT_EQ(behavior->GetTipPoint(), moved);
    // The window already stands at its new place while hidden: its top is at the given y and its
    // middle at the given x, whatever the mouse position.
    const TKRRect replaced = ClientOf(behavior->GetTipWindow());
    EXPECT_EQ(replaced.top, moved.y);
    EXPECT_EQ(replaced.left, moved.x - (replaced.right - replaced.left) / 2);
}

// Without a part the given point (0, 0) gives way to the mouse position, and the hot rectangle
// reaches 5 pixels from it each way, 400 becoming 395 to 405. The request then stays pending, even
// 4000 ticks later.
TEST_F(ToolTipTest, ARequestWithoutAPartNeverShows)
{
    MoveMouse(TKRPoint(400, 300));
    behavior->ShowToolTip(TKRDynamicString("Free"), 1000, nullptr, TKRPoint(0, 0));
    EXPECT_EQ(behavior->GetTipPoint(), TKRPoint(400, 300)) << "the mouse position";
    EXPECT_EQ(behavior->GetHotRect(), TKRRect(395, 295, 405, 305));
    EXPECT_TRUE(behavior->HasNoTipPart());
    input.now = 5000;
    behavior->HandleIdle(1);
    EXPECT_FALSE(behavior->IsTipShown());
    EXPECT_TRUE(behavior->IsTipPending());
}

// Time 0 is a special value, not an old time: the clock stands at 1000, so an ordinary request
// dated 0 would be long past its rest and show at this pass.
TEST_F(ToolTipTest, TimeZeroOnlyPreparesTheWindow)
{
    behavior->ShowToolTip(TKRDynamicString("Ready"), 0, part, kNoPoint);
    ASSERT_NE(behavior->GetTipWindow(), nullptr);
    EXPECT_FALSE(behavior->IsTipPending());
    EXPECT_TRUE(behavior->HasNoTipPart());
    behavior->HandleIdle(1);
    EXPECT_FALSE(behavior->IsTipShown());
}

TEST_F(ToolTipTest, TheTipPartIsHeldWhileItIsTheTipsPart)
{
    const uint32_t before = part->GetRefCount();
    // The behaviour takes one count on the part for the request and gives it back on hiding, so
    // the count must return to exactly its earlier value.
    behavior->ShowToolTip(TKRDynamicString("Help"), 1000, part, kNoPoint);
    EXPECT_EQ(part->GetRefCount(), before + 1) << "a part freed meanwhile is never read";
    behavior->HideToolTip(false);
    EXPECT_EQ(part->GetRefCount(), before);
    EXPECT_TRUE(behavior->HasNoTipPart());
}

TEST_F(ToolTipTest, TheTextResizesTheTipAboutItsCentreNoWiderThan300)
{
    Screen()->charWidth = 10;
    // An empty text at time 0 gets the window loaded without leaving a request that could show.
    behavior->ShowToolTip(TKRDynamicString(""), 0, part, kNoPoint);
    TKFToolTipWindow* window = behavior->GetTipWindow();
    ASSERT_NE(window, nullptr);
    struct {
        const char* text;
        int32_t width; // of the tip before and after
    } cases[] = {
        {"twenty characters...", 200},
        {"forty characters, which are 400 pixels.", 300},
    };
    // Each case starts again from an empty text and a tip 100 wide, from x 300 to 400, so the
    // outcome doesn't depend on the case before.
    for (const auto& c : cases) {
        window->GetTextPart()->SetTitle(TKRDynamicString(""));
        window->SetPlatformBounds(TKRRect(300, 300, 400, 320), false, false);
        window->SetText(TKRDynamicString(c.text));
        const TKRRect rect = ClientOf(window);
        // The text's width is added to the tip's own 100, and the limit of 300 holds for the text
        // alone. At 10 pixels a character the first text needs 200, so the tip spans 200 to 500;
        // the second is cut to 300 and the tip spans 150 to 550. Both keep the centre at 350.
        EXPECT_EQ(rect.right - rect.left, 100 + c.width) << c.text;
        EXPECT_EQ(rect.left + rect.right, 700) << "about its centre: " << c.text;
        EXPECT_EQ(rect.bottom - rect.top, 20) << "one line high, as before: " << c.text;
        EXPECT_EQ(KFText(window->GetTextPart()->GetTitle()), c.text);
    }
}

// The window's resource yields two different classes depending on who loads it: a general load
// gets a plain windoid, while the behaviour gets its tip window because the registrations are
// switched for the length of its own load.
TEST_F(ToolTipTest, TheTipWindowIsMadeOnlyByTheBehavioursOwnLoad)
{
    TKRCountedPtr<TKFLeafPart> elsewhere;
    KFLoadPartFromResource(KFCode("Wind"), KFToolTipWindowID, &elsewhere, false);
    ASSERT_NE(elsewhere.Get(), nullptr);
    EXPECT_EQ(dynamic_cast<TKFToolTipWindow*>(elsewhere.Get()), nullptr);
    EXPECT_STREQ(elsewhere->GetClassName(), "TKFWindoidPart");
    static_cast<TKFBaseWindow*>(elsewhere.Get())->Close();

    behavior->ShowToolTip(TKRDynamicString("Help"), 1000, part, kNoPoint);
    ASSERT_NE(behavior->GetTipWindow(), nullptr);
    EXPECT_STREQ(behavior->GetTipWindow()->GetClassName(), "TKFToolTipWindow");
    EXPECT_NE(behavior->GetTipWindow()->GetTextPart(), nullptr) << "'TTxt' kept";
    // The switch must be back in its resting state after the load, or the next general load of
    // this class name would make a tip window.
    EXPECT_FALSE(KFToolTipWindowRegistration().IsEnabled());
    EXPECT_TRUE(KFToolTipAsWindoidRegistration().IsEnabled());

    // Holding a count keeps the first window alive, so an equal address afterwards can't be a new
    // window that reused freed memory.
    TKRCountedPtr<TKFToolTipWindow> before(behavior->GetTipWindow());
    behavior->ShowToolTip(TKRDynamicString("Again"), 1100, nullptr, TKRPoint(50, 50));
    EXPECT_EQ(behavior->GetTipWindow(), before.Get()) << "loaded once and kept";
}

// Two entries share one class name, so the enabled flag alone decides which is used. The order
// found matters to this test: the tip window's own entry first and switched off, the windoid's
// second and switched on.
TEST(ToolTipRegistry, TheTipsClassNameIsRegisteredTwiceOneEnabled)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRDynamicString("TKFToolTipWindow"), found);
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[0], &KFToolTipWindowRegistration());
    EXPECT_EQ(found[1], &KFToolTipAsWindoidRegistration());
    EXPECT_FALSE(found[0]->IsEnabled());
    EXPECT_TRUE(found[1]->IsEnabled());
}

// Gives the same tests a damaged window resource. SetUp asks for the record through the virtual
// call, so the cut one is already in the resource file when the test body starts.
class ToolTipBrokenWindow : public ToolTipTest {
protected:
    // A record whose part block is cut short.
    std::string WindowRecord() override { return KFToolTipWindowRecord().substr(0, 40); }
};

// The exception leaves in the middle of the load, while the registrations are switched, so they
// have to be restored on that way out as well. No half-made window may remain as the tip window.
TEST_F(ToolTipBrokenWindow, AThrowingLoadPutsBothRegistrationsBack)
{
    EXPECT_THROW(behavior->ShowToolTip(TKRDynamicString("Help"), 1000, part, kNoPoint),
                 TKRException);
    EXPECT_EQ(behavior->GetTipWindow(), nullptr);
    EXPECT_FALSE(KFToolTipWindowRegistration().IsEnabled());
    EXPECT_TRUE(KFToolTipAsWindoidRegistration().IsEnabled());
}

// ---- keeping the tip on the screen

struct ScreenCase {
    const char* name;
    // Holds one or two monitors: the loop reads the second whenever the size is not 1.
    std::vector<TKRRect> monitors;
    TKRRect desktop;
    TKRPoint mouse;
    // Where the tip would like to be; KeepOnScreen changes the rectangle it is given, so the test
    // works on a copy.
    TKRRect rect;
    TKRRect expected; // (0, 0, 0, 0): just below the cursor
};

class ToolTipScreen : public ApplicationTest {};

TEST_F(ToolTipScreen, KeepOnScreenMovesTheTipOffTheCursorAndOntoTheMonitor)
{
    const TKRRect one(0, 0, 800, 600);
    const TKRRect two(800, 0, 1600, 600);
    // The tip is moved and never resized: 750 to 850 on a monitor ending at 800 goes back by 50.
    // The mouse picks the monitor, so with the mouse at x 1000 a tip starting at 750 moves right
    // to 800. When neither the mouse nor a corner lies on a monitor, the desktop is the limit, and
    // 900 comes back to 800.
    const ScreenCase cases[] = {
        {"past the right edge", {one}, one, {100, 100}, {750, 200, 850, 220}, {700, 200, 800, 220}},
        {"past the left edge", {one}, one, {100, 100}, {-30, 200, 70, 220}, {0, 200, 100, 220}},
        {"past the top", {one}, one, {400, 400}, {200, -10, 300, 10}, {200, 0, 300, 20}},
        {"past the bottom", {one}, one, {100, 100}, {200, 590, 300, 610}, {200, 580, 300, 600}},
        {"second monitor, past its right", {one, two}, {0, 0, 1600, 600}, {1000, 100},
         {1550, 200, 1650, 220}, {1500, 200, 1600, 220}},
        {"second monitor, reaching into the first", {one, two}, {0, 0, 1600, 600}, {1000, 100},
         {750, 200, 850, 220}, {800, 200, 900, 220}},
        {"no monitor under the mouse or the corners", {TKRRect(0, 0, 400, 300)}, one,
         {500, 400}, {700, 500, 900, 520}, {600, 500, 800, 520}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KFScopedMonitors> monitors;
        if (c.monitors.size() == 1)
            monitors.reset(new KFScopedMonitors({c.monitors[0]}));
        else
            monitors.reset(new KFScopedMonitors({c.monitors[0], c.monitors[1]}));
        KFStandInDesktop desktop(c.desktop);
        KRScriptedInput input;
        input.positions = {c.mouse};
        TKRCountedPtr<TKFToolTipWindow> window;
        TKFToolTipWindow::Create(window);
        TKRRect rect = c.rect;
        window->KeepOnScreen(rect);
        EXPECT_EQ(rect, c.expected);
        window->Close();
    }
}

TEST_F(ToolTipScreen, ATipOverTheCursorGoesBelowItOrAboveItAtTheMonitorsBottom)
{
    KFScopedMonitors monitors({TKRRect(0, 0, 800, 600)});
    KFStandInDesktop desktop(TKRRect(0, 0, 800, 600));
    KRScriptedInput input;
    TKRCountedPtr<TKFToolTipWindow> window;
    TKFToolTipWindow::Create(window);

    input.positions = {TKRPoint(400, 300)};
    const TKRRect cursor = CursorRect();
    // An empty cursor rectangle could not overlap the tip, and the checks below would then say
    // nothing about avoiding it.
    ASSERT_GT(cursor.bottom, cursor.top);
    TKRRect rect(380, 290, 480, 310);
    window->KeepOnScreen(rect);
    EXPECT_EQ(rect, TKRRect(380, cursor.bottom, 480, cursor.bottom + 20)) << "below the cursor";

    // Below the cursor leaves the monitor: pushed up, then above the cursor.
    input.positions = {TKRPoint(400, 590)};
    rect = TKRRect(380, 590, 480, 610);
    window->KeepOnScreen(rect);
    // Pushed up onto the monitor the tip would cover y 580 to 600 and so the mouse at 590; ending
    // at 590 instead, its height of 20 puts the top at 570.
    EXPECT_EQ(rect, TKRRect(380, 570, 480, 590));

    window->Close();
    window = nullptr;
}

} // namespace kftooltiptest
