// Placing base windows without a desktop window: the screen area is the main frame's
// client area (the whole desktop for window kind 1), here a frame of the test's own
// size. Centring, keeping a window inside the area, zooming, the resize limits, the
// default positions in the document area, staggering and the first showing.
#include <gtest/gtest.h>

#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <string>

#include "KRPlatformWindow.h"
#include "TWIN_KRPlatformEvent.h"
#include "core/KFCode.h"
#include "core/KFOwner.h"
#include "support/KFFakeWindow.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestWindow.h"
#include "windows/KFBaseWindow.h"

namespace {

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// The main frame, of the given client size, for as long as it lives.
class ScreenArea {
public:
    ScreenArea(int width, int height)
        : fFrame(L"KFPlacementFrame", DefWindowProcW, 0, WS_POPUP, 0, 0, width, height),
          fBefore(KRGetMainFrameWindow())
    {
        KRSetMainFrameWindow(fFrame.Get());
    }
    ~ScreenArea() { KRSetMainFrameWindow(fBefore); }
    ScreenArea(const ScreenArea&) = delete;
    ScreenArea& operator=(const ScreenArea&) = delete;
    bool Made() const { return fFrame.Get() != nullptr; }

private:
    KRTestWindow fFrame;
    HWND fBefore;
};

// A dialog window (kind 2: placed on the main frame) at the rectangle.
TKRCountedPtr<KFFakeWindow> WindowAt(const TKRRect& bounds)
{
    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = bounds;
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window, info);
    return window;
}

TKRRect ClientRectOf(TKFBaseWindow* window)
{
    TKRRect r;
    window->GetClientRect(r);
    return r;
}

TKRRect BoundsOf(TKFBaseWindow* window)
{
    TKRRect r;
    window->GetBoundsInParent(r);
    return r;
}

// Tests on a main frame of the size.
template <int Width, int Height> class OnScreen : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fArea.Made()); }
    void TearDown() override { KFClearWindowList(); }

    ScreenArea fArea{Width, Height};
};

using Placement = OnScreen<200, 150>;
// The document area of a 400 by 300 frame: (74, 70, 379, 214).
using DefaultPositions = OnScreen<400, 300>;

TEST_F(Placement, AWindowMadeFromARecordTakesItsBounds)
{
    TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(30, 40, 130, 90));
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(30, 40, 130, 90)));
    EXPECT_EQ(R(window->GetWindowInfo().bounds), R(TKRRect(30, 40, 130, 90)));
    TKRRect local;
    window->GetLocalContentBounds(local);
    EXPECT_EQ(R(local), R(TKRRect(0, 0, 100, 50)));
    window->Close();
}

TEST_F(Placement, CentringUsesHalfTheSpaceLeftTruncated)
{
    TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(3, 7, 104, 58)); // 101 by 51
    window->Center(true, false);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(49, 7, 150, 58)));
    window->Center(false, true);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(49, 49, 150, 100)));
    EXPECT_EQ(R(window->GetWindowInfo().bounds), R(TKRRect(49, 49, 150, 100)));
    window->Close();
}

TEST_F(Placement, WindowsOfKindOneAreCentredOnTheWholeDesktop)
{
    RECT desktop;
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
    TKRWindowInfo info; // kind 1
    info.bounds = TKRRect(0, 0, 100, 60);
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window, info);
    window->Center(true, true);
    const TKRRect placed = BoundsOf(window);
    EXPECT_EQ(placed.left, (desktop.right - 100) / 2);
    EXPECT_EQ(placed.top, (desktop.bottom - 60) / 2);
    window->Close();
}

TEST_F(Placement, PlacingKeepsTheWindowInsideTheRevealedArea)
{
    // The area is 200 by 150; 10 all round is kept free.
    const struct {
        TKRRect start;
        bool whole;
        bool fit;
        TKRRect placed;
    } cases[] = {
        {TKRRect(20, 30, 120, 90), true, false, TKRRect(20, 30, 120, 90)},
        {TKRRect(150, 100, 250, 160), true, false, TKRRect(90, 80, 190, 140)},
        {TKRRect(150, 100, 250, 160), false, false, TKRRect(150, 100, 250, 160)},
        {TKRRect(195, 145, 295, 205), false, false, TKRRect(190, 140, 290, 200)},
        {TKRRect(-50, -20, 50, 40), true, false, TKRRect(10, 10, 110, 70)},
        {TKRRect(-20, 5, 280, 205), true, false, TKRRect(10, 10, 310, 210)},
        {TKRRect(-20, 5, 280, 205), true, true, TKRRect(10, 10, 190, 140)},
        {TKRRect(20, 30, 120, 90), true, true, TKRRect(20, 30, 120, 90)},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<KFFakeWindow> window = WindowAt(c.start);
        window->SetResizeLimits(TKRRect(1, 1, 32767, 32767));
        window->PlaceWindow(c.whole, c.fit, false);
        EXPECT_EQ(R(ClientRectOf(window)), R(c.placed)) << R(c.start) << c.whole << c.fit;
        EXPECT_EQ(R(BoundsOf(window)), R(c.placed));
        EXPECT_EQ(window->platformBoundsSets, c.start == c.placed ? 0
                                              : c.fit             ? 2
                                                                  : 1)
            << "moved, then sized";
        window->Close();
    }
}

TEST_F(Placement, ZoomingFillsTheAreaWithinTheMaximumAndUnzoomingGoesBack)
{
    TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(100, 100, 150, 140));
    window->ZoomWindow(0);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(100, 100, 150, 140))) << "no size saved yet";
    window->ZoomWindow(2);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(100, 100, 150, 140))) << "not a zoom state";
    EXPECT_EQ(window->GetUserSize(), TKRPoint(0, 0));

    window->ZoomWindow(1);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(10, 10, 190, 140)));
    EXPECT_EQ(window->GetUserSize(), TKRPoint(50, 40));
    EXPECT_EQ(window->GetUserPosition(), TKRPoint(100, 100));
    EXPECT_EQ(window->GetZoomedSize(), TKRPoint(180, 130));
    EXPECT_EQ(window->GetZoomedPosition(), TKRPoint(10, 10));

    window->ZoomWindow(0);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(100, 100, 150, 140)));

    window->SetResizeLimits(TKRRect(20, 20, 120, 90));
    window->ZoomWindow(1);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(70, 50, 190, 140))) << "at most 120 by 90";
    window->Close();
}

TEST_F(Placement, TheResizeLimitsKeepTheEdgeThatWasNotDragged)
{
    TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(100, 50, 200, 100));
    window->SetResizeLimits(TKRRect(20, 30, 150, 120));
    const struct {
        TKRRect wanted;
        TKRRect got;
    } cases[] = {
        {TKRRect(195, 50, 200, 100), TKRRect(180, 50, 200, 100)}, // left edge dragged
        {TKRRect(100, 50, 105, 100), TKRRect(100, 50, 120, 100)}, // right edge dragged
        {TKRRect(100, 90, 200, 100), TKRRect(100, 70, 200, 100)}, // top edge dragged
        {TKRRect(100, 50, 200, 60), TKRRect(100, 50, 200, 80)},   // bottom edge dragged
        {TKRRect(0, 50, 200, 100), TKRRect(50, 50, 200, 100)},    // too wide from the left
        {TKRRect(100, 50, 400, 300), TKRRect(100, 50, 250, 170)}, // too large
    };
    for (const auto& c : cases) {
        TKRRect r = c.wanted;
        window->ConstrainRect(TKRRect(100, 50, 200, 100), r);
        EXPECT_EQ(R(r), R(c.got)) << R(c.wanted);
    }
    // Setting the bounds keeps them too; a move alone is not constrained.
    window->SetBounds(TKRRect(195, 50, 200, 100), false, false);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(180, 50, 200, 100)));
    window->SetBounds(TKRRect(0, 0, 20, 50), false, false);
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(0, 0, 20, 50)));
    EXPECT_EQ(window->GetMaximumSize(), TKRPoint(150, 120));
    window->Close();
}

// A window below its least width whose height alone changes (a fit to its children,
// read smaller than its limits) keeps its position: kept at its right edge, it moved
// left by the difference at every fit.
TEST_F(Placement, AnAxisWhoseEdgesStayedKeepsItsPosition)
{
    TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(100, 50, 110, 100));
    window->SetResizeLimits(TKRRect(20, 30, 150, 120));
    TKRRect r(100, 50, 110, 60);
    window->ConstrainRect(TKRRect(100, 50, 110, 100), r);
    EXPECT_EQ(R(r), R(TKRRect(100, 50, 120, 80)));
    r = TKRRect(100, 50, 200, 60);
    window->ConstrainRect(TKRRect(100, 50, 200, 100), r);
    EXPECT_EQ(R(r), R(TKRRect(100, 50, 200, 80))) << "the bottom edge dragged, as before";
    window->Close();
}

// Limits whose maximum lies below their minimum, or below zero: the minimum holds, and
// no size comes out negative.
TEST_F(Placement, AMaximumBelowItsMinimumIsTheMinimum)
{
    TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(100, 50, 200, 100));
    const struct {
        TKRRect limits;
        TKRRect got;
    } cases[] = {
        {TKRRect(20, 20, 32767, -1), TKRRect(100, 50, 400, 70)},
        {TKRRect(40, 30, 10, 5), TKRRect(100, 50, 140, 80)},
        {TKRRect(-5, -5, -1, -1), TKRRect(100, 50, 100, 50)},
    };
    for (const auto& c : cases) {
        window->SetResizeLimits(c.limits);
        TKRRect r(100, 50, 400, 300);
        window->ConstrainRect(TKRRect(100, 50, 200, 100), r);
        EXPECT_EQ(R(r), R(c.got)) << R(c.limits);
    }
    window->Close();
}

TEST_F(DefaultPositions, TheFlagsPlaceTheWindowAtTheDocumentArea)
{
    TKRRect area;
    KFGetDocumentArea(area, KRWindowKindDialog);
    ASSERT_EQ(R(area), R(TKRRect(74, 70, 379, 214)));
    const struct {
        uint32_t flags;
        TKRRect start;
        TKRRect placed;
    } cases[] = {
        {0x1 | 0x8, TKRRect(5, 5, 105, 55), TKRRect(74, 164, 174, 214)},
        {0x100, TKRRect(5, 5, 105, 55), TKRRect(74, 70, 379, 214)},
        {0x100 | 0x1, TKRRect(5, 5, 105, 55), TKRRect(74, 5, 174, 55)},
        {0x2 | 0x4, TKRRect(5, 5, 105, 55), TKRRect(279, 70, 379, 120)},
        {0x1 | 0x2 | 0x4 | 0x8, TKRRect(5, 5, 105, 55), TKRRect(74, 70, 379, 214)},
        // The bands outside: narrow windows are centred in them, wide ones put beside.
        {0x10, TKRRect(5, 5, 55, 35), TKRRect(11, 5, 61, 35)},
        {0x10, TKRRect(5, 5, 105, 55), TKRRect(-26, 5, 74, 55)},
        {0x20, TKRRect(5, 5, 55, 35), TKRRect(5, 30, 55, 60)},
        {0x20, TKRRect(5, 5, 105, 55), TKRRect(5, 20, 105, 70)},
        {0x80, TKRRect(5, 5, 55, 35), TKRRect(5, 219, 55, 249)},
        {0x80, TKRRect(5, 5, 105, 55), TKRRect(5, 238, 105, 288)},
        {0x40, TKRRect(5, 5, 55, 35), TKRRect(403, 5, 453, 35)},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<KFFakeWindow> window = WindowAt(c.start);
        window->SetResizeLimits(TKRRect(1, 1, 32767, 32767));
        window->SetActivePositionFlags(c.flags);
        window->ApplyDefaultPosition();
        EXPECT_EQ(R(BoundsOf(window)), R(c.placed)) << std::hex << c.flags;
        window->Close();
    }
    // The offset moves the result, unless the window fills the area.
    TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(5, 5, 105, 55));
    window->SetPositionOffset(TKRPoint(3, -4));
    window->SetActivePositionFlags(0x1 | 0x8);
    window->ApplyDefaultPosition();
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(77, 160, 177, 210)));
    window->SetActivePositionFlags(0x100);
    window->ApplyDefaultPosition();
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(74, 70, 379, 214)));
    window->SetActivePositionFlags(0);
    window->SetBounds(TKRRect(5, 5, 105, 55), false, false);
    window->ApplyDefaultPosition();
    EXPECT_EQ(R(BoundsOf(window)), R(TKRRect(5, 5, 105, 55))) << "no flags, no move";
    window->Close();
}

TEST(DocumentArea, IsAtMost1024ByThe1024)
{
    const struct {
        int width;
        int height;
        TKRRect area;
    } cases[] = {
        {2000, 1500, TKRRect(74, 70, 1098, 1094)},
        {1119, 1180, TKRRect(74, 70, 1098, 1094)},
        {1118, 1179, TKRRect(74, 70, 1097, 1093)},
    };
    for (const auto& c : cases) {
        ScreenArea screen(c.width, c.height);
        ASSERT_TRUE(screen.Made());
        TKRRect area;
        KFGetDocumentArea(area, KRWindowKindDocument);
        EXPECT_EQ(R(area), R(c.area)) << c.width << "x" << c.height;
    }
}

TEST_F(Placement, StaggeredWindowsStepDownAndRightFromTheStaggerPoint)
{
    TKFBaseWindow::SetStaggerState(TKRPoint(30, 40), TKRPoint(30, 40), TKRPoint(10, 10));
    TKRCountedPtr<KFFakeWindow> first = WindowAt(TKRRect(0, 0, 50, 40));
    TKRCountedPtr<KFFakeWindow> second = WindowAt(TKRRect(100, 90, 150, 130));
    first->StaggerWindow();
    second->StaggerWindow();
    EXPECT_EQ(R(BoundsOf(first)), R(TKRRect(30, 40, 80, 80)));
    EXPECT_EQ(R(BoundsOf(second)), R(TKRRect(40, 50, 90, 90)));
    EXPECT_EQ(TKFBaseWindow::TakeNextStaggerPoint(), TKRPoint(50, 60));

    // A new column starts one step right of the last column's origin.
    TKFBaseWindow::SetStaggerState(TKRPoint(100, 50), TKRPoint(130, 80), TKRPoint(10, 10));
    EXPECT_EQ(TKFBaseWindow::StartNewStaggerColumn(), TKRPoint(110, 50));
    EXPECT_EQ(TKFBaseWindow::TakeNextStaggerPoint(), TKRPoint(120, 60));
    EXPECT_EQ(TKFBaseWindow::StartNewStaggerColumn(), TKRPoint(120, 50));
    first->Close();
    second->Close();
}

// The first showing reads the preference record, then applies the position flags,
// centres, and places the window inside the area unless told not to.
TEST_F(Placement, TheFirstShowingAppliesTheRecordThenCentresThenPlaces)
{
    // 'dfps' 0x40: right of the document area (74, 70, 179, 64 of the 200 by 150 frame).
    // Staggering comes last, after the placement when there is one; the stagger
    // point is (20, 30) each time.
    const struct {
        bool force;
        bool centre;
        bool stagger;
        TKRRect shown;
    } cases[] = {
        {false, false, false, TKRRect(203, 5, 253, 35)},
        {false, true, false, TKRRect(75, 60, 125, 90)},
        {true, false, false, TKRRect(140, 10, 190, 40)},
        {false, true, true, TKRRect(20, 30, 70, 60)},
        {true, false, true, TKRRect(20, 30, 70, 60)},
    };
    for (const auto& c : cases) {
        TKFBaseWindow::SetStaggerState(TKRPoint(20, 30), TKRPoint(20, 30), TKRPoint(10, 10));
        TKRCountedPtr<TKFOwner> owner;
        TKRCountedPtrOut<TKFOwner>(&owner).AdoptNew(new TKFOwner);
        TKRCountedPtr<KFFakeWindow> window = WindowAt(TKRRect(5, 5, 55, 35));
        window->prefsOwner = owner;
        window->SetPrefsKey(KFCode("plac"), 0);
        window->WriteDefaultPrefs(TKRDynamicString(" {\r\ndfps 64\r\n}"));
        window->SetForcesPlacement(c.force);
        window->SetCenters(c.centre, c.centre);
        window->SetStaggers(c.stagger);
        window->Show(true, false);
        EXPECT_EQ(window->prefsReadCount, 1);
        EXPECT_EQ(window->GetDefaultPositionFlags(), 0x40u);
        EXPECT_EQ(R(BoundsOf(window)), R(c.shown)) << c.force << c.centre << c.stagger;
        window->Show(false, false);
        window->Show(true, false);
        EXPECT_EQ(window->prefsReadCount, 1) << "once only";
        window->Close();
        owner->Disconnect();
    }
}

} // namespace
