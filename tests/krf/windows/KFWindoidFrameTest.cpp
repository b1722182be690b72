// The windoid's frame: one pixel round the content, the title bar of a dialog above
// it, and the strips a resize redraws.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// Clears the window list after each test, so that no window one test leaves there is met by the
// next.
class Frame : public testing::Test {
protected:
    void TearDown() override { KFClearWindowList(); }
};

TEST_F(Frame, IsRegisteredAndLiesOnePixelRoundTheContentUnderTheDialogsTitleBar)
{
    // The adornment must be registered under its name exactly once, and the part its factory makes
    // must give that same name back.
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFFrameAdornment"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    found[0]->GetFactory()(&part);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFFrameAdornment");
    EXPECT_FALSE(part->IsPersistent());

    TKRWindowInfo info;
    info.bounds = TKRRect(50, 60, 250, 160);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindDialog);
    TKRCountedPtr<TKFFrameAdornment> frame;
    windoid->GetFrame(frame);
    ASSERT_EQ(frame->GetParentLeafPtr(), windoid.Get());
    // GetClientRect answers in screen coordinates while the frame's bounds are in the windoid's
    // own, so the client is converted before the two are compared. A client of 200 x 100 then
    // expects a frame of 202 x 102.
    TKRRect client;
    windoid->GetClientRect(client);
    windoid->ScreenToLocalRect(client);
    TKRRect bounds;
    frame->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds,
              TKRRect(client.left - 1, client.top - 1, client.right + 1, client.bottom + 1));

    TKRCountedPtr<TKFTitleBarAdornment> bar;
    windoid->GetTitleBar(bar);
    TKRRect barBounds;
    bar->GetBoundsInParent(barBounds);
    // The title bar takes its left and right from the frame, not from the client, and its bottom
    // is the frame's top, so the two meet without a gap or an overlap.
    EXPECT_EQ(barBounds, TKRRect(bounds.left, bounds.top - 23, bounds.right, bounds.top));
}

TEST_F(Frame, AResizeKeepingTheCornerRedrawsThreePixelStripsAndAMoveRedrawsAll)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(400, 300));
    TKRCountedPtr<TKFFrameAdornment> frame;
    TKFFrameAdornment::Create(frame);
    window->AddChild(frame);
    frame->SetBounds(TKRRect(10, 10, 110, 60), false, false);
    window->passOrder = {frame.Get()};
    window->MarkVisibilityStale();

    // The fake window's list keeps growing, so it is emptied before each step to hold that step's
    // rectangles alone.
    window->invalidated.clear();
    frame->SetBounds(TKRRect(10, 10, 130, 60), true, false);
    // The strip ends at the smaller of the old and the new edge. Growing the right edge from 110
    // to 130 redraws 107 to 110, where the old border stood; lowering the bottom from 60 to 50
    // below redraws 47 to 50, where the new one stands.
    EXPECT_EQ(window->invalidated, std::vector<TKRRect>{TKRRect(107, 10, 110, 60)});

    window->invalidated.clear();
    frame->SetBounds(TKRRect(10, 10, 130, 50), true, false);
    EXPECT_EQ(window->invalidated, std::vector<TKRRect>{TKRRect(10, 47, 130, 50)});

    window->invalidated.clear();
    // Here the top left corner moves by 10 while the size stays 120 x 40, so both the old and the
    // new place must be redrawn. They are searched for, since neither their order nor further
    // rectangles matter.
    frame->SetBounds(TKRRect(20, 10, 140, 50), true, false);
    const std::vector<TKRRect>& all = window->invalidated;
    EXPECT_NE(std::find(all.begin(), all.end(), TKRRect(10, 10, 130, 50)), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), TKRRect(20, 10, 140, 50)), all.end());
    window->RemoveChild(frame);
}

} // namespace
