// Placing windows with a desktop window: the document layer and area come from the
// desktop, the monitors under a window's corners decide where it is kept, and the
// stagger points are kept in the desktop's coordinates.
#include <gtest/gtest.h>

#include "support/KFTestDesktop.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

// Adds the windoid to the desktop's document layer before showing it, so it is already placed
// among its siblings when it appears. The caller gets a counted reference, and a test that makes
// several takes each off the desktop itself.
TKRCountedPtr<TKFWindoidPart> DocumentWindoid(TKFDesktopWindow* desktop, const TKRRect& bounds)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindDocument);
    desktop->AddWindoid(KFWindoidKindDocument, windoid);
    windoid->SetShown(true, true);
    return windoid;
}

TKRRect ClientRectOf(TKFWindoidPart* windoid)
{
    TKRRect r;
    windoid->GetClientRect(r);
    return r;
}

} // namespace

TEST(DesktopPlacement, TheDocumentLayerIsTheDesktopsWorkAreaOnTheScreen)
{
    KFScopedMonitors monitors{TKRRect(0, 0, 1600, 1200)};
    KFStandInDesktop desktop(TKRRect(100, 50, 1300, 1050));
    TKRRect bounds;
    EXPECT_TRUE(KFGetDocumentLayerBounds(bounds, 3));
    EXPECT_EQ(bounds, TKRRect(100, 50, 1300, 1050));
    // The area is taken from the layer's rectangle: 100 + 74 = 174 on the left, 50 + 70 = 120 at
    // the top, 1050 - 86 = 964 at the bottom. The right edge is 174 + 1024 = 1198, as the width is
    // capped.
    KFGetDocumentArea(bounds, 3);
    EXPECT_EQ(bounds, TKRRect(174, 120, 1198, 964)) << "inset, at most 1024 wide";
    auto windoid = DocumentWindoid(desktop.Get(), TKRRect(0, 0, 100, 100));
    windoid->GetAvailableScreenArea(bounds);
    EXPECT_EQ(bounds, TKRRect(100, 50, 1300, 1050));

    TKRCountedPtr<IKRGraphicContext> context;
    KFGetDesktopDrawingContext(context);
    EXPECT_EQ(
        context.Get(),
        static_cast<IKRGraphicContext*>(
            static_cast<KFFakeDesktopPlatformWindow*>(KFFakePlatformOf(desktop.Get()))->Screen()))
        << "feedback goes to the desktop's platform window";
}

TEST(DesktopPlacement, AWindowIsKeptOnTheMonitorsUnderItsCorners)
{
    // The monitors share the edge x = 800, so a window from 700 to 900 has corners on both and
    // stays where it is.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600), TKRRect(800, 0, 1600, 600)};
    KFStandInDesktop desktop(TKRRect(0, 0, 1600, 600));
    struct {
        const char* name;
        TKRRect before;
        bool documentArea;
        TKRRect after;
    } const cases[] = {
        {"on one monitor", TKRRect(100, 100, 300, 300), false, TKRRect(100, 100, 300, 300)},
        {"across both", TKRRect(700, 100, 900, 300), false, TKRRect(700, 100, 900, 300)},
        {"below its monitor", TKRRect(100, 500, 300, 700), false, TKRRect(100, 390, 300, 590)},
        {"left of every monitor", TKRRect(-50, 100, 150, 300), false, TKRRect(10, 100, 210, 300)},
        {"off every monitor", TKRRect(1700, 700, 1800, 800), false, TKRRect(1490, 490, 1590, 590)},
        {"off every monitor, document area", TKRRect(1700, 700, 1800, 800), true,
         TKRRect(988, 404, 1088, 504)},
        {"above the document area", TKRRect(20, 20, 120, 120), true, TKRRect(84, 80, 184, 180)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto windoid = DocumentWindoid(desktop.Get(), TKRRect(0, 0, 10, 10));
        windoid->SetPlatformBounds(c.before, false, false);
        // Placement works from the current position, so a row means nothing unless the window
        // really starts at its rectangle.
        ASSERT_EQ(ClientRectOf(windoid), c.before);
        windoid->PlaceWindow(true, false, c.documentArea);
        EXPECT_EQ(ClientRectOf(windoid), c.after);
        // Each row leaves the layer as it found it, so no window of an earlier row is there for
        // the next.
        desktop->RemoveWindoid(KFWindoidKindDocument, windoid);
    }
}

TEST(DesktopPlacement, StaggerPointsMoveWithTheDesktopAndStartAColumnAtItsEdge)
{
    KFScopedMonitors monitors{TKRRect(0, 0, 1600, 1200)};
    KFStandInDesktop desktop(TKRRect(100, 50, 900, 650));
    // The arguments are the column's origin, the next point and the step.
    TKFBaseWindow::SetStaggerState(TKRPoint(200, 100), TKRPoint(200, 100), TKRPoint(10, 10));
    EXPECT_EQ(TKFBaseWindow::TakeNextStaggerPoint(), TKRPoint(200, 100));
    // Moving the desktop 50 to the right carries the stored point along: 200 + 10 + 50 = 260
    // across, 100 + 10 = 110 down.
    KFFakePlatformOf(desktop.Get())->client = TKRRect(150, 50, 950, 650);
    EXPECT_EQ(TKFBaseWindow::TakeNextStaggerPoint(), TKRPoint(260, 110))
        << "kept in the desktop's coordinates";

    KFFakePlatformOf(desktop.Get())->client = TKRRect(100, 50, 900, 650);
    auto windoid = DocumentWindoid(desktop.Get(), TKRRect(0, 0, 100, 100));
    TKFBaseWindow::SetStaggerState(TKRPoint(300, 100), TKRPoint(400, 200), TKRPoint(10, 10));
    // The stagger point takes the window's corner, its title bar's above the content.
    auto windowRect = [&] {
        TKRRect rect;
        windoid->GetLocalBounds(rect);
        windoid->LocalToScreenRect(rect);
        return rect;
    };
    windoid->StaggerWindow();
    EXPECT_EQ(windowRect(), TKRRect(400, 200, 500, 323));
    EXPECT_EQ(ClientRectOf(windoid), TKRRect(400, 223, 500, 323));
    // From 850,600 the window would reach 950,723, past the desktop's 900,650. The point falls
    // back to the origin's y, one step right of its x: 300 + 10 = 310, 100.
    TKFBaseWindow::SetStaggerState(TKRPoint(300, 100), TKRPoint(850, 600), TKRPoint(10, 10));
    windoid->StaggerWindow();
    EXPECT_EQ(windowRect(), TKRRect(310, 100, 410, 223))
        << "past the desktop's corner: a new column right of the last one's origin";
    // The stagger state is static and outlives this desktop, so it is set back to zero points for
    // whatever runs next.
    TKFBaseWindow::SetStaggerState(TKRPoint(0, 0), TKRPoint(0, 0), TKRPoint(10, 10));
}
