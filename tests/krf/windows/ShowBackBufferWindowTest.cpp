// The back-buffer window on a fake platform window over a stand-in desktop: where it is
// placed for the rectangles it is given, in both program forms, what it does without a
// platform window or a desktop, and where the presses on it go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "core/KFEditorBuild.h"
#include "parts/KFLayerPart.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "windows/ShowBackBufferWindow.h"

namespace showbackbufferwindowtest {

// The desktop's client area on the screen.
const TKRRect kDesktop(100, 50, 900, 650);

// A part that logs the presses that reach it.
class PressPart : public TKFLeafPart {
public:
    // The log is kept by reference, so the vector must outlive the part; in the test it is
    // declared first and so destroyed last.
    explicit PressPart(std::vector<std::string>& log) : fLog(log) {}
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*) override
    {
        // The point is in the part's own coordinates: a press at screen (150, 200) is (50, 150) on
        // the desktop and, in a part placed at (0, 100), is logged as "50,50".
        fLog.push_back(std::to_string(point.x) + "," + std::to_string(point.y));
        result = TKFFlagPair(true, true);
    }

private:
    std::vector<std::string>& fLog;
};

// Gives each test a window over a fake platform window but no desktop. A test that needs one makes
// a KFStandInDesktop of its own, which is gone again before TearDown runs.
class BackBufferWindow : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // The raw pointer serves to read what the window asked of its platform window. Nothing in
        // the fixture deletes it, and it must not be used once the window is gone.
        platform = new KFFakePlatformWindow(TKRWindowInfo());
        TShowBackBufferWindow::Create(window, TKRWindowInfo(), platform);
    }
    void TearDown() override
    {
        window = nullptr;
        ApplicationTest::TearDown();
    }
    // The downcast holds because SetUp fills the pointer through TShowBackBufferWindow::Create. It
    // takes no reference, so calling it does not change the counts the tests compare.
    TShowBackBufferWindow* Object() { return static_cast<TShowBackBufferWindow*>(window.Get()); }

    KFScopedMonitors monitors{kDesktop};
    KFFakePlatformWindow* platform = nullptr; // the window's
    TKRCountedPtr<IShowBackBufferWindow> window;
};

TEST_F(BackBufferWindow, IsTheFakeWindowsClientAndAnswersItsOwnInterface)
{
    EXPECT_EQ(window->GetPlatformWindow(), platform);
    EXPECT_EQ(window->GetNativeHandle(), platform->GetNativeHandle());
    // The cast picks the IMyKFWindow base: an object with several bases can have a different
    // address for each, so the pointers must be of the same type to be compared.
    EXPECT_EQ(KFFindWindowOfPlatformWindow(platform), static_cast<IMyKFWindow*>(Object()));
    EXPECT_EQ(Object()->GetRefCount(), 1u) << "the out pointer holds the first reference";
    TKRCountedPtr<IShowBackBufferWindow> again;
    EXPECT_EQ(window->QueryInterface(g_IShowBackBufferWindowID, &again), KRNoErr);
    EXPECT_EQ(again.Get(), window.Get());
    EXPECT_EQ(Object()->GetRefCount(), 2u);
    TKRRect bounds(1, 1, 1, 1);
    window->GetBounds(bounds);
    EXPECT_TRUE(bounds.IsEmpty()) << "nothing set yet";
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(BackBufferWindow, TheSameRectangleTwiceMovesOnceAndAnEmptyOneChangesNothing)
{
    KFStandInDesktop desktop(kDesktop);
    const TKRRect rect(200, 100, 300, 180);
    window->SetBufferBounds(rect);
    window->SetBufferBounds(rect);
    EXPECT_EQ(platform->moves, std::vector<TKRRect>({rect}));
    EXPECT_TRUE(window->IsVisible());

    // Left and right are both 400, so the width is zero. Such a rectangle must leave the stored
    // bounds, the shown part and the visible flag as they were.
    window->SetBufferBounds(TKRRect(400, 400, 400, 500));
    TKRRect bounds;
    window->GetBounds(bounds);
    EXPECT_EQ(bounds, rect);
    EXPECT_EQ(Object()->GetShownRect(), rect);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(platform->moves.size(), 1u);
}

TEST_F(BackBufferWindow, AHalfOverlappingRectangleIsShownOverTheOverlapOnly)
{
    KFStandInDesktop desktop(kDesktop);
    // The desktop spans 100 to 900 across and 50 to 650 down, so of this rectangle 100 to 250 and
    // 600 to 650 remain. GetBounds gives back the whole, GetShownRect and the platform window only
    // that part.
    const TKRRect rect(50, 600, 250, 700);
    window->SetBufferBounds(rect);
    TKRRect bounds;
    window->GetBounds(bounds);
    EXPECT_EQ(bounds, rect) << "the whole rectangle";
    EXPECT_EQ(Object()->GetShownRect(), TKRRect(100, 600, 250, 650));
    EXPECT_EQ(platform->moves, std::vector<TKRRect>({TKRRect(100, 600, 250, 650)}));

    // Wholly outside: no longer visible, and the window stays where it was.
    window->SetBufferBounds(TKRRect(0, 0, 50, 40));
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(platform->moves.size(), 1u);
}

TEST_F(BackBufferWindow, BringToTopOnlyWhileVisibleAndTheZOrderCalls)
{
    KFStandInDesktop desktop(kDesktop);
    window->BringToTop();
    EXPECT_TRUE(platform->zOrder.empty()) << "the flag is clear";
    window->SetBufferBounds(TKRRect(200, 100, 300, 180));
    window->BringToTop();
    int other = 0;
    window->PlaceBehind(&other);
    // Set by hand so that the check after ResetPosition proves a hide, not just a flag that was
    // still false.
    platform->visible = true;
    window->ResetPosition();
    EXPECT_EQ(platform->zOrder, std::vector<std::string>({"top", "behind", "back"}));
    EXPECT_FALSE(platform->visible);
    window->Show(true, false);
    EXPECT_TRUE(platform->visible);
    EXPECT_EQ(platform->activations, 0);
}

TEST_F(BackBufferWindow, WithoutADesktopTheRectanglesAreKeptAndTheFlagStays)
{
    const TKRRect rect(200, 100, 300, 180);
    window->SetBufferBounds(rect);
    TKRRect bounds;
    window->GetBounds(bounds);
    EXPECT_EQ(bounds, rect);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(platform->moves.empty());

    TKRPlatformEvent press;
    press.kind = 1;
    press.globalWhere = TKRPoint(7, 8);
    press.where = TKRPoint(1, 2);
    EXPECT_FALSE(Object()->HandlePlatformEvent(&press));
    EXPECT_EQ(press.where, TKRPoint(1, 2));
    TKRPoint point(7, 8);
    Object()->ScreenToLocalPoint(point);
    EXPECT_EQ(point, TKRPoint(7, 8));
    TKRCountedPtr<TKFLeafPart> part;
    TKRCountedPtrOut<TKFLeafPart>(&part).AdoptNew(new TKFLeafPart);
    // Starts out holding a part, so the null checked afterwards shows that FindMouseTarget clears
    // its target when there is no desktop to search.
    TKRCountedPtr<TKFLeafPart> target(part);
    EXPECT_FALSE(Object()->FindMouseTarget(point, nullptr, target));
    EXPECT_EQ(target.Get(), nullptr);
    window->CopyFromBuffer();
    window->Update(TKRRect(0, 0, 10, 10));
}

TEST(BackBufferWindowAlone, WithoutAPlatformWindowEveryCallIsHarmless)
{
    // The second row passes an object that exists but was made as not created; the checks expect
    // it to count as no platform window, just like null.
    struct {
        const char* name;
        KFFakePlatformWindow* platform;
    } cases[] = {
        {"none made", nullptr},
        {"not created", new KFFakePlatformWindow(TKRWindowInfo(), false)},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<IShowBackBufferWindow> window;
        TShowBackBufferWindow::Create(window, TKRWindowInfo(), c.platform);
        EXPECT_EQ(window->GetNativeHandle(), nullptr) << c.name;
        EXPECT_EQ(window->GetPlatformWindow(), nullptr) << c.name;
        window->Show(true, true);
        window->ResetPosition();
        window->PlaceBehind(nullptr);
        window->BringToTop();
        window->CopyFromBuffer();
    }
}

TEST_F(BackBufferWindow, TheEditorFormClipsFirstAndNeedsADesktop)
{
    KFScopedEditorBuild editor(true);
    // Unlike the other form, which stores the rectangle, the editor form throws when there is no
    // desktop to clip to.
    try {
        window->SetBufferBounds(TKRRect(200, 100, 300, 180));
        ADD_FAILURE() << "no desktop: no error";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_EQ(e.GetLine(), 129);
        EXPECT_STREQ(e.GetSourceFile(), "krf/ShowBackBufferWindow");
    }

    KFStandInDesktop desktop(kDesktop);
    window->SetBufferBounds(TKRRect(50, 600, 250, 700));
    EXPECT_EQ(platform->moves, std::vector<TKRRect>({TKRRect(100, 600, 250, 650)}));
    // Another rectangle with the same part on the desktop: nothing changes.
    window->SetBufferBounds(TKRRect(0, 600, 250, 800));
    TKRRect bounds;
    window->GetBounds(bounds);
    // Both rectangles clip to (100, 600, 250, 650). The editor form goes by the clipped part, so
    // the second is dropped and the first stays stored.
    EXPECT_EQ(bounds, TKRRect(50, 600, 250, 700));
    EXPECT_EQ(platform->moves.size(), 1u);
    window->SetBufferBounds(TKRRect(0, 0, 0, 0));
    EXPECT_EQ(platform->moves.size(), 1u);
    EXPECT_TRUE(window->IsVisible());
    // Wholly outside: the flag clears and the window stays.
    window->SetBufferBounds(TKRRect(0, 0, 50, 40));
    window->GetBounds(bounds);
    // An outside rectangle is stored even though it moves nothing, whereas the empty one above was
    // ignored altogether.
    EXPECT_EQ(bounds, TKRRect(0, 0, 50, 40));
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(platform->moves.size(), 1u);
}

TEST_F(BackBufferWindow, PressesReachTheDesktopAtTheSameScreenPointAndAreNotTaken)
{
    KFStandInDesktop desktop(kDesktop);
    std::vector<std::string> log;
    TKRCountedPtr<PressPart> part;
    TKRCountedPtrOut<PressPart>(&part).AdoptNew(new PressPart(log));
    part->SetBounds(TKRRect(0, 100, 400, 400), false, false);
    desktop->AddWindoid(KFLayerDocument, part);

    // Kinds 1 to 3 go on to the desktop with their point rewritten; the others must leave it
    // alone. The return value is false for both groups.
    struct {
        uint32_t kind;
        bool forwarded;
    } cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {14, false}, {22, false}};
    for (const auto& c : cases) {
        TKRPlatformEvent press;
        press.kind = c.kind;
        press.globalWhere = TKRPoint(150, 200);
        // The marker (-1, -1) shows whether the point was rewritten: 150 - 100 and 200 - 50 give
        // (50, 150) for a forwarded event.
        press.where = TKRPoint(-1, -1);
        EXPECT_FALSE(Object()->HandlePlatformEvent(&press)) << c.kind;
        EXPECT_EQ(press.where, c.forwarded ? TKRPoint(50, 150) : TKRPoint(-1, -1)) << c.kind;
    }
    EXPECT_EQ(log, std::vector<std::string>({"50,50"})) << "the left press reaches the part";
    // The paint is answered: the system's update area is taken, or it would come back
    // at once for ever.
    EXPECT_EQ(platform->paintsBegun, 1);
    EXPECT_EQ(platform->paintsEnded, 1);

    TKRPoint point(150, 200);
    Object()->ScreenToLocalPoint(point);
    EXPECT_EQ(point, TKRPoint(50, 150));
    TKRCountedPtr<TKFLeafPart> target, direct;
    // The same search is made on the desktop directly, so the check does not depend on which part
    // is found, only on the window giving the same answer.
    const bool found = Object()->FindMouseTarget(point, nullptr, target);
    EXPECT_EQ(found, desktop->FindMouseTarget(point, nullptr, direct));
    EXPECT_NE(target.Get(), nullptr);
    EXPECT_EQ(target.Get(), direct.Get()) << "the desktop's own answer";
    desktop->RemoveWindoid(KFLayerDocument, part);
}

} // namespace showbackbufferwindowtest
