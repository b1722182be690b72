// Part draggers and sizers, driven one TrackMouse per phase as the tracking cycle
// does: what moves, which edges follow, the limits, the pin to the screen and the
// windoid sizer's outline.
#include <gtest/gtest.h>

#include "KRException.h"
#include "core/KFApplication.h"
#include "parts/KFLayerPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartDragger.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"
#include "windows/KFWindoidPart.h"

namespace {

// One begin step at first, a step to the point, the feedback shown, an end step.
void Drag(TKFPartDragger& dragger, const TKRPoint& from, const TKRPoint& to)
{
    // The current point goes in by reference and a tracking step may change it, so each point gets
    // its own variable. The previous point stays at the start through every step here.
    TKRPoint first = from, previous = from, current = from;
    dragger.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
    dragger.TrackFeedback(TKFMouseAction::kBegin, first, previous, current, false, true);
    current = to;
    dragger.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
    dragger.TrackFeedback(TKFMouseAction::kContinue, first, previous, current, true, true);
    // The end step comes at the same point as the continue step, so it brings no movement of its
    // own. What a test reads afterwards is the place the continue step led to.
    dragger.TrackMouse(TKFMouseAction::kEnd, first, previous, current, true);
}

class PartDraggers : public testing::Test {
protected:
    void SetUp() override
    {
        TKFNodePart::Create(parent);
        parent->SetBounds(TKRRect(0, 0, 400, 300), false, false);
        TKFNodePart::Create(part);
        part->SetBounds(TKRRect(100, 100, 150, 140), false, false);
        parent->AddChild(part);
    }
    // The parent holds its child, and the child's link to its parent counts as a reference as
    // well. Taking the part out breaks that ring, so both can go when the fixture's two pointers
    // do.
    void TearDown() override { parent->RemoveChild(part); }
    TKRRect Bounds()
    {
        TKRRect bounds;
        part->GetBoundsInParent(bounds);
        return bounds;
    }
    TKRCountedPtr<TKFNodePart> parent;
    TKRCountedPtr<TKFNodePart> part;
};

TEST_F(PartDraggers, ANullPartIsRefusedBeforeItIsUsed)
{
    try {
        TKFPartDragger dragger(nullptr, TKRPoint(0, 0), false);
        // Reached only if the constructor raised nothing. FAIL also returns from the test, so the
        // sizer below is then not tried at all.
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    try {
        TKFWindoidSizer sizer(nullptr, TKRPoint(0, 0), 8, false);
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
}

TEST_F(PartDraggers, AFreePartFollowsTheMouseAndAStuckOneNever)
{
    TKFPartDragger dragger(part, TKRPoint(10, 10), false);
    // The anchor (10, 10) is the spot inside the part that the mouse holds. At (130, 95) the top
    // left corner therefore lands at (120, 85), and the size of 50 by 40 gives 170 and 125 for the
    // other two edges.
    Drag(dragger, TKRPoint(110, 110), TKRPoint(130, 95));
    EXPECT_EQ(Bounds(), TKRRect(120, 85, 170, 125));

    TKFConstraints left;
    left.stickLeft = 1;
    part->SetConstraints(left);
    TKRRect before = Bounds();
    TKFPartDragger stuck(part, TKRPoint(10, 10), false);
    // The press is again 10 in from the corner, which is now at (120, 85). One stuck edge is
    // enough to hold the part on both axes: without it the corner would go to (190, 190).
    Drag(stuck, TKRPoint(130, 95), TKRPoint(200, 200));
    EXPECT_EQ(Bounds(), before);
}

TEST_F(PartDraggers, ADragThatNeverLeavesTheAnchorComputesNothing)
{
    // Edge bit 8 is the right edge. The two zero points at the end are the minimum and the maximum
    // size, which set no limit here.
    TKFPartSizer sizer(part, TKRPoint(0, 0), 8, false, TKRPoint(0, 0), TKRPoint(0, 0));
    TKRPoint first(100, 100), previous = first, current = first;
    sizer.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
    // The moved flag stays false even in the continue step, and that is what separates this run
    // from Drag, which passes true. The new bounds must still equal the start bounds after the end
    // step.
    sizer.TrackMouse(TKFMouseAction::kContinue, first, previous, current, false);
    sizer.TrackMouse(TKFMouseAction::kEnd, first, previous, current, false);
    EXPECT_EQ(sizer.GetNewBounds(), sizer.GetStartBounds());
}

TEST_F(PartDraggers, LeftAndRightTogetherSlideAndTheLeftIsCorrectedFirst)
{
    TKFPartSizer slide(part, TKRPoint(0, 0), 4 | 8, false, TKRPoint(0, 0), TKRPoint(0, 0));
    // Bits 4 and 8 are the left and right edges. Both follow the mouse by 10, so 100 and 150
    // become 110 and 160 and the width stays 50.
    Drag(slide, TKRPoint(100, 100), TKRPoint(110, 100));
    EXPECT_EQ(Bounds(), TKRRect(110, 100, 160, 140));

    // Width 50 below the minimum 80: the left edge gives way.
    TKFPartSizer limited(part, TKRPoint(0, 0), 4 | 8, false, TKRPoint(80, 10),
                         TKRPoint(500, 500));
    // Starting from 110 and 160, both edges first move by 5 to 115 and 165. The width of 50 is
    // short of 80, so the right edge stays at 165 and the left one goes back to 165 - 80 = 85. The
    // height of 40 is within its limits.
    Drag(limited, TKRPoint(100, 100), TKRPoint(105, 100));
    EXPECT_EQ(Bounds(), TKRRect(85, 100, 165, 140));
}

// The minimum and maximum are judged as a pair over both axes. In the last case only the heights
// conflict, 10 against 5, yet the width of 550 also passes its maximum of 300 unchecked. In the
// second case the pair is valid, so the same drag is cut to 300 by 200.
TEST_F(PartDraggers, TheLimitsApplyOnlyWhenTheMinimumIsAtMostTheMaximum)
{
    struct Case {
        TKRPoint minimum, maximum;
        TKRPoint to;
        TKRRect expected;
    };
    // The part is (100, 100, 150, 140); the bottom-right corner is dragged.
    const Case cases[] = {
        // A positive minimum with no maximum: no limit at all.
        {TKRPoint(100, 50), TKRPoint(0, 0), TKRPoint(90, 90), TKRRect(100, 100, 140, 130)},
        // Only the maximum.
        {TKRPoint(0, 0), TKRPoint(300, 200), TKRPoint(600, 500), TKRRect(100, 100, 400, 300)},
        {TKRPoint(0, 0), TKRPoint(300, 200), TKRPoint(90, 90), TKRRect(100, 100, 140, 130)},
        // Minimum height above the maximum height: none.
        {TKRPoint(10, 10), TKRPoint(300, 5), TKRPoint(600, 500), TKRRect(100, 100, 650, 540)},
    };
    for (const Case& c : cases) {
        // The cases share one part, so each begins by putting it back; otherwise a size left by
        // the case before would shift every expected edge.
        part->SetBounds(TKRRect(100, 100, 150, 140), false, false);
        TKFPartSizer sizer(part, TKRPoint(0, 0), 2 | 8, false, c.minimum, c.maximum);
        TKRPoint first(100, 100), previous = first, current = first;
        sizer.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
        current = c.to;
        sizer.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
        // Read after the continue step, without an end step: the limits already hold while the
        // drag is under way, not just when it finishes.
        EXPECT_EQ(sizer.GetNewBounds(), c.expected) << c.to.x;
    }
}

class DesktopDraggers : public testing::Test {
protected:
    void TearDown() override { KFClearWindowList(); }
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop;
};

TEST_F(DesktopDraggers, TheMouseIsPinnedInsideTheScreen)
{
    TKRCountedPtr<TKFNodePart> part;
    TKFNodePart::Create(part);
    part->SetBounds(TKRRect(100, 100, 150, 140), false, false);
    // The part has to belong to a desktop layer here, unlike the parts of the fixture above, which
    // have only a plain parent.
    desktop->GetLayer(KFLayerTool)->AddWindow(part, false);
    TKFPartDragger dragger(part, TKRPoint(0, 0), false);
    TKRPoint first(100, 100), previous = first, current = first;
    dragger.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
    // A point outside the 800 by 600 screen on both axes. The step writes the pinned point back
    // into this variable, which is how the caller learns of it.
    current = TKRPoint(900, 700);
    dragger.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
    EXPECT_EQ(current, TKRPoint(799, 599));
    // Only the mouse is kept on the screen, at its last pixel (799, 599). With the anchor at (0,
    // 0) the part's corner goes there, and its 50 by 40 body may hang over the edge to 849 and
    // 639.
    EXPECT_EQ(dragger.GetNewBounds(), TKRRect(799, 599, 849, 639));
    desktop->GetLayer(KFLayerTool)->RemoveWindow(part);
}

} // namespace

namespace {

// A resizable floating windoid without a title bar, shown on a stand-in desktop whose
// actions go up to the application's queue.
class ShownWindoidTest : public ApplicationTest {
protected:
    ShownWindoidTest(const TKRRect& screen, const TKRRect& desktopClient, const TKRRect& bounds)
        : monitors{screen}, desktop{desktopClient}, fBounds(bounds)
    {
    }
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // The windoid posts its drag and resize actions through the desktop. This link carries
        // them on to the application, where the tests count and run them, so it must be made
        // before any request is sent.
        desktop->SetNextResponder(app);
        TKRWindowInfo info;
        info.bounds = fBounds;
        info.resizable = 1;
        TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
        windoid->SetHasTitleBar(false);
        windoid->RefreshKind();
        windoid->Show(true, false);
    }
    // The windoid leaves its layer and is closed while the desktop is still linked to the
    // application. That link is then cut before the base class tears down, because the desktop is
    // a member and lives longer than this method.
    void TearDown() override
    {
        desktop->RemoveWindoidFromItsLayer(windoid);
        windoid->Close();
        desktop->SetNextResponder(nullptr);
        windoid = nullptr;
        ApplicationTest::TearDown();
        KFClearWindowList();
    }
    TKRRect Client()
    {
        TKRRect client;
        windoid->GetClientRect(client);
        return client;
    }
    KFScopedMonitors monitors;
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFWindoidPart> windoid;

private:
    TKRRect fBounds;
};

class WindoidSizing : public ShownWindoidTest {
protected:
    WindoidSizing()
        : ShownWindoidTest(TKRRect(0, 0, 800, 600), TKRRect(0, 0, 800, 600),
                           TKRRect(100, 100, 300, 200))
    {
    }
};

TEST_F(WindoidSizing, WithoutLiveDraggingAnOutlineFollowsAndTheWindoidReturnsAtItsNewSize)
{
    // With live dragging off, the sizer hides the windoid and moves an outline in its place.
    app->GetDisplayOptions().liveDrag = 0;
    // The outline is drawn on the screen context of the desktop's window and not in the windoid,
    // so the calls are collected from there.
    KRRecordingContext* screen =
        static_cast<KFFakeDesktopPlatformWindow*>(KFFakePlatformOf(desktop.Get()))->Screen();
    {
        // The sizer has a block of its own because its destructor is part of what is tested: the
        // windoid comes back only when the sizer goes. The anchor (200, 100) is the bottom right
        // corner of the 200 by 100 windoid.
        TKFWindoidSizer sizer(windoid, TKRPoint(200, 100), 2 | 8, false);
        TKRPoint first(300, 200), previous = first, current = first;
        sizer.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
        EXPECT_TRUE(sizer.IsOutlineMode());
        EXPECT_FALSE(windoid->IsShown());
        EXPECT_EQ(sizer.GetOutlineFrame(), TKRRect(100, 100, 300, 200));
        current = TKRPoint(330, 220);
        sizer.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
        sizer.TrackFeedback(TKFMouseAction::kContinue, first, previous, current, true, true);
        sizer.TrackMouse(TKFMouseAction::kEnd, first, previous, current, true);
        sizer.MarkFinished();

        // The whole drag records two frames, the new one first and the starting one second. The
        // count is asserted so that the two index reads below cannot run past the end.
        const std::vector<std::string> frames = screen->CallsNamed("FrameRect");
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], "FrameRect([100 100 330 220])");
        EXPECT_EQ(frames[1], "FrameRect([100 100 300 200])");
        const std::vector<std::string> pens = screen->CallsNamed("SetPen");
        ASSERT_FALSE(pens.empty());
        // Searching backwards from position 0 can match only at the very start, so this compares
        // the first three pen arguments and leaves the rest open.
        EXPECT_EQ(pens[0].rfind("SetPen(3, 1, 2, ", 0), 0u) << pens[0];
        // Finishing alone does not bring the windoid back; the sizer is still alive here.
        EXPECT_FALSE(windoid->IsShown());
    }
    EXPECT_TRUE(windoid->IsShown());
    EXPECT_EQ(Client(), TKRRect(100, 100, 330, 220));
}

TEST_F(WindoidSizing, RequestsToDragOrResizeAreRefusedWhenTheStateForbidsThem)
{
    // Maximized: no drag; not resizable: no sizer; both still handled.
    windoid->SetDisplayState(KFWindoidStateMaximized);
    const TKRRect maximized = Client();
    KFWindoidRequest drag{KFWindoidRequestDrag, 0, TKRPoint(120, 120), nullptr};
    EXPECT_EQ(windoid->HandleMessage(KFWindoidRequestMessage, windoid,
                                     reinterpret_cast<intptr_t>(&drag)),
              1);
    // The message was answered with 1, so it counts as handled, but no action was queued. The
    // return value alone therefore does not tell a refusal from a started drag.
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    EXPECT_EQ(Client(), maximized);

    // The same record is sent again after the state change, so the single action queued below is
    // due to the state and nothing else.
    windoid->SetDisplayState(KFWindoidStateNormal);
    EXPECT_EQ(windoid->HandleMessage(KFWindoidRequestMessage, windoid,
                                     reinterpret_cast<intptr_t>(&drag)),
              1);
    EXPECT_EQ(app->CountDeferredActions(), 1u);
}

TEST_F(WindoidSizing, ADecorationDragsFromItsBackgroundOnlyWithAlt)
{
    windoid->SetKind(KFWindoidKindDecoration);
    TKRPlatformEvent plain;
    TKFFlagPair result;
    windoid->HandleMouseDown(result, TKRPoint(50, 50), &plain);
    EXPECT_FALSE(result.IsHandled());
    EXPECT_EQ(app->CountDeferredActions(), 0u);

    TKRPlatformEvent withAlt;
    withAlt.modifiers.alt = 1;
    windoid->HandleMouseDown(result, TKRPoint(50, 50), &withAlt);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(app->CountDeferredActions(), 1u);

    windoid->SetContentMoveMode(0);
    // The result still says handled from the call before, so the check below passes only if this
    // call clears it. With the content move mode at 0, even Alt starts no drag.
    windoid->HandleMouseDown(result, TKRPoint(50, 50), &withAlt);
    EXPECT_FALSE(result.IsHandled());
}

} // namespace

namespace {

// A windoid away from the screen's corner on a desktop that is itself away from it,
// dragged and grown through its own requests and the application's tracking loop, the
// mouse polled from a script as a person moves it.
class TrackedWindoidDrags : public ShownWindoidTest {
protected:
    // The desktop's client area starts at (70, 30) instead of the screen's corner, so a mix-up of
    // screen and desktop coordinates would show as an error of that size.
    TrackedWindoidDrags()
        : ShownWindoidTest(TKRRect(0, 0, 1280, 1024), TKRRect(70, 30, 1270, 1010),
                           TKRRect(400, 300, 640, 460))
    {
    }
    void SetUp() override
    {
        ShownWindoidTest::SetUp();
        app->fActive = 1;
    }
    // The windoid asked for the request at the screen point, then the mouse led from
    // there by the offset in ten steps and let go; the posted action runs as the
    // application runs it.
    void Request(int32_t request, uint32_t edges, const TKRPoint& press, const TKRPoint& by)
    {
        // What moving the windoid posts on the way does not concern the next drag.
        app->DropQueued();
        KFWindoidRequest record{request, edges, press, nullptr};
        windoid->HandleMessage(KFWindoidRequestMessage, windoid,
                               reinterpret_cast<intptr_t>(&record));
        // A failed assertion leaves only this helper, not the test that called it. The caller then
        // goes on to compare bounds that no drag has changed.
        ASSERT_EQ(app->CountDeferredActions(), 1u);
        input.positions.clear();
        input.positionReads = 0;
        input.buttonReads = 0;
        // Eleven points, the press itself included. Multiplying before dividing makes the last one
        // exact: 150 gives 45 at step 3 and the full 150 at step 10.
        for (int32_t step = 0; step <= 10; ++step)
            input.positions.push_back(
                TKRPoint(press.x + by.x * step / 10, press.y + by.y * step / 10));
        // The button reads as down 12 times, once more than there are positions, and as up the
        // 13th time, so the release comes after the last point and ends the tracking.
        input.buttons.assign(input.positions.size() + 1, true);
        input.buttons.push_back(false);
        app->RunDeferredActions();
    }

    KRScriptedInput input;
};

TEST_F(TrackedWindoidDrags, ADraggedWindoidLandsByTheMouseOffset)
{
    struct Case {
        const char* name;
        TKRPoint by;
        bool live;
    } const cases[] = {
        {"left and up", TKRPoint(-200, -120), true},
        {"right and down", TKRPoint(150, 90), true},
        {"left and up in outline", TKRPoint(-200, -120), false},
    };
    // The windoid is not put back between cases. It goes from (400, 300) to (200, 180), then (350,
    // 270), then (150, 150), staying on the screen all the way, so the pinning does not take part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->GetDisplayOptions().liveDrag = c.live;
        const TKRRect before = Client();
        Request(KFWindoidRequestDrag, 0, TKRPoint(before.left + 30, before.top + 20), c.by);
        TKRRect expected = before;
        expected.Offset(c.by.x, c.by.y);
        EXPECT_EQ(Client(), expected);
    }
}

TEST_F(TrackedWindoidDrags, TheGrowBoxGrowsTheWindoidByTheMouseOffset)
{
    struct Case {
        const char* name;
        uint32_t edges;
        TKRPoint by;
        bool live;
        TKRRect change; // added to the client's left, top, right and bottom
    } const cases[] = {
        {"bottom right", KFWindoidEdgeBottom | KFWindoidEdgeRight, TKRPoint(80, 60), true,
         TKRRect(0, 0, 80, 60)},
        {"bottom right in outline", KFWindoidEdgeBottom | KFWindoidEdgeRight, TKRPoint(80, 60),
         false, TKRRect(0, 0, 80, 60)},
        {"top left", KFWindoidEdgeTop | KFWindoidEdgeLeft, TKRPoint(-40, -30), true,
         TKRRect(-40, -30, 0, 0)},
        {"shrunk", KFWindoidEdgeBottom | KFWindoidEdgeRight, TKRPoint(-50, -20), true,
         TKRRect(0, 0, -50, -20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->GetDisplayOptions().liveDrag = c.live;
        const TKRRect before = Client();
        // The press is 2 pixels inside the corner that the edges name. The windoid must still
        // change by exactly the mouse offset, so the corner may not jump to the mouse when the
        // drag begins.
        const TKRPoint corner((c.edges & KFWindoidEdgeLeft) ? before.left + 2 : before.right - 2,
                              (c.edges & KFWindoidEdgeTop) ? before.top + 2 : before.bottom - 2);
        Request(KFWindoidRequestResize, c.edges, corner, c.by);
        // Each case is measured against the size the one before left. The first takes the right
        // and bottom edges from 640 and 460 to 720 and 520, and the next grows from there.
        EXPECT_EQ(Client(),
                  TKRRect(before.left + c.change.left, before.top + c.change.top,
                          before.right + c.change.right, before.bottom + c.change.bottom));
    }
}

} // namespace
