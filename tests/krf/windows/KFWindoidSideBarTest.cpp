// The windoid's side bar: its place left of the content, its tab, what it covers, and
// that it swallows clicks.
#include <gtest/gtest.h>

#include "KRRegion.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KRRecordingContext.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// Checks a windoid's side bar both inside a floating windoid and standing alone. The fixture gives
// a fake window a recording context, so what the bar draws can be read back as text. Windoid()
// builds a windoid in that window, turns its side bar on and returns the bar, which fWindoid keeps
// alive. Tests that need a bar without a windoid make it from the class registry or put it
// straight into the window, where its tab keeps the half-height form.
class SideBar : public testing::Test {
protected:
    void SetUp() override
    {
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        KFFakeWindowPart::Create(fWindow, TKRPoint(800, 600));
        fWindow->context = fContext;
    }
    void TearDown() override
    {
        // Only some tests build a windoid, so the pointer may be null; one that exists leaves the
        // window while both are still held.
        if (fWindoid)
            fWindow->RemoveChild(fWindoid);
        fWindoid = nullptr;
        fWindow = nullptr;
        KFClearWindowList();
    }
    TKFSideBarAdornment* Windoid()
    {
        TKRWindowInfo info;
        info.bounds = TKRRect(100, 80, 300, 180);
        TKFWindoidPart::Create(fWindoid, info, KFWindoidKindFloating);
        fWindow->AddChild(fWindoid);
        fWindoid->SetHasSideBar(true);
        return fWindoid->GetSideBar();
    }

    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TKFWindoidPart> fWindoid;
};

TEST_F(SideBar, IsRegisteredAndBeforeAnyLayoutItsTabReachesHalfItsHeight)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFSideBarAdornment"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    found[0]->GetFactory()(&part);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFSideBarAdornment");

    auto* bar = static_cast<TKFSideBarAdornment*>(part.Get());
    bar->SetBounds(TKRRect(10, 20, 25, 120), false, false);
    // In the bar's own coordinates: the bar is 15 wide and 100 high, so the tab starts 15 above
    // it, ends at 30, twice its width, and its bottom is 100 / 2 = 50.
    EXPECT_EQ(bar->GetTabRect(), TKRRect(0, -15, 30, 50));
    // Outside a windoid a layout keeps the bounds and the tab.
    TKRRect local(0, 0, 15, 100);
    bar->ParentBoundsChanged(local, local, false);
    TKRRect bounds;
    bar->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(10, 20, 25, 120));
    EXPECT_EQ(bar->GetTabRect(), TKRRect(0, -15, 30, 50));
}

TEST_F(SideBar, LiesLeftOfTheContentAsHighAsItAndItsTabReachesTheBottom)
{
    TKFSideBarAdornment* bar = Windoid();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetParentLeafPtr(), fWindoid.Get());
    TKRRect client;
    fWindoid->GetClientRect(client);
    EXPECT_EQ(client, TKRRect(100, 80, 300, 180));
    TKRRect screen;
    bar->GetLocalBounds(screen);
    bar->LocalToScreenRect(screen);
    // The bar's right edge is the content's left edge, 100, and its width of 15 puts the left edge
    // at 85.
    EXPECT_EQ(screen, TKRRect(85, 80, 100, 180));
    // Laid out by a windoid, the tab's bottom is the full height of 100 and no longer half of it.
    EXPECT_EQ(bar->GetTabRect(), TKRRect(0, -15, 30, 100));
}

TEST_F(SideBar, TheTabIsFilledByActivityAndOutlinedWithRadiusFourteen)
{
    TKFSideBarAdornment* bar = Windoid();
    std::vector<std::string> fills[2];
    for (const bool active : {false, true}) {
        fWindoid->SetActiveState(active);
        ASSERT_EQ(bar->CanBeTarget(), active);
        // The calls made while the windoid was built or activated must go, or the counts below
        // would cover more than one draw.
        fContext->ClearCalls();
        bar->DrawContent(fContext.Get(), TKRRect(0, 0, 15, 100));
        fills[active] = fContext->CallsNamed("FillRoundRectWithColor");
        ASSERT_EQ(fills[active].size(), 1u);
        EXPECT_EQ(fills[active][0].rfind("FillRoundRectWithColor([0 -15 30 100], ", 0), 0u);
        // The colour stands between the rectangle and the radius, so the two ends are checked
        // apart and the colours are compared after the loop.
        EXPECT_NE(fills[active][0].find(", 14)"), std::string::npos) << fills[active][0];
        EXPECT_EQ(fContext->CallsNamed("FrameRoundRect"),
                  std::vector<std::string>{"FrameRoundRect([0 -15 30 100], 14)"});
        const std::vector<std::string> pens = fContext->CallsNamed("SetPen");
        ASSERT_FALSE(pens.empty());
        EXPECT_EQ(pens[0].rfind("SetPen(4, 0, 1, ", 0), 0u) << pens[0];
        EXPECT_EQ(fContext->Count("SetDefaultPen"), 1);
    }
    EXPECT_NE(fills[0][0], fills[1][0]) << "'MALi' inactive, 'MjAc' active";
}

TEST_F(SideBar, CoversOnlyItsTabWithinItsVisibleRectangleAndSwallowsClicks)
{
    TKRCountedPtr<TKFSideBarAdornment> bar;
    TKFSideBarAdornment::Create(bar);
    fWindow->AddChild(bar);
    bar->SetBounds(TKRRect(10, 20, 25, 120), false, false);
    TKRRect visible;
    bar->GetVisibleRectInRoot(visible);
    ASSERT_EQ(visible, TKRRect(10, 20, 25, 120));

    TKRRegion opaque, covered;
    bar->AddCoverage(opaque, covered);
    EXPECT_TRUE(opaque.IsEmpty());
    TKRRect bounds;
    covered.GetBounds(bounds);
    // The tab (0, -15, 30, 50) lies at (10, 5, 40, 70) in the window; cut to the visible (10, 20,
    // 25, 120) that leaves (10, 20, 25, 70).
    EXPECT_EQ(bounds, TKRRect(10, 20, 25, 70)) << "the tab reaches half the bar";

    TKFFlagPair result;
    bar->HandleMouseDown(result, TKRPoint(3, 3), nullptr);
    // Both flags of the pair are set, although the click came without an event.
    EXPECT_EQ(result.GetBits(), 3u);
    fWindow->RemoveChild(bar);
}

} // namespace
