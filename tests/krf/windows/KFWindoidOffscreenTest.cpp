// A windoid drawn into an offscreen: its silhouette for the shadow (content a solid
// block, no shadow), its whole picture, and the windoid left as it was.
#include <gtest/gtest.h>

#include <memory>

#include "KROffscreen.h"
#include "KRRegion.h"
#include "parts/KFNodePart.h"
#include "support/KFTestDesktop.h"
#include "support/KRUIImageFile.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidoffscreentest {

// Pure green tells the part's own drawing from the silhouette's black block: both are opaque, but
// only the drawing has a green channel, and neither has any red.
const TKRColorRGB16 kGreen(0, 0xFFFF, 0);

// Fills itself green.
class GreenPart : public TKFLeafPart {
public:
    void DrawContent(IKRGraphicContext* context, const TKRRect&) override
    {
        TKRRect local;
        GetLocalBounds(local);
        context->FillRectWithColor(local, kGreen);
        // Asks the windoid, from inside the drawing, what it covers at that moment. Both regions
        // must be empty for the flag to become false. Without a window set the question is
        // skipped.
        if (window) {
            TKRRegion opaque, covered;
            window->ComputeVisibleRect(opaque, covered);
            coveredWhileDrawn = !opaque.IsEmpty() || !covered.IsEmpty();
        }
    }
    // Not counted: the windoid already holds this part among its children, and a reference back
    // would tie the two together.
    TKFWindoidPart* window = nullptr;
    // Starts as true, so the test's check for false can pass only if the part was really drawn
    // with its window set.
    bool coveredWhileDrawn = true;
};

// An offscreen factory that fails for every size, used to drive the path on which no picture can
// be made.
TKROffscreen* NoOffscreen(int32_t, int32_t, uint32_t, int32_t, int32_t, bool, bool)
{
    return nullptr;
}

class WindoidOffscreen : public testing::Test {
protected:
    void SetUp() override
    {
        // Deferred updates keep the invalidated region pending, so a test can read it before and
        // after a rendering.
        desktop->SetDeferredUpdates(true);
        TKRWindowInfo info;
        info.bounds = TKRRect(100, 80, 300, 200);
        TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
        windoid->RefreshKind();
        windoid->SetHasTitleBar(false);
        TKRCountedPtr<GreenPart> green;
        TKRCountedPtrOut<GreenPart>(&green).AdoptNew(new GreenPart);
        windoid->AddChild(green);
        green->window = windoid;
        green->SetOpaque(true);
        // The local variable hides the member of the same name, hence the explicit this.
        this->green = green;
        TKRRect content;
        windoid->GetContent()->GetLocalBounds(content);
        green->SetBounds(content, false, false);
        // The shadow places itself: twice its radius round the rest, moved by its offset.
        windoid->GetShadow(shadow);
        windoid->Show(true, false);
        windoid->AddContentPartAt(shadow, windoid, false);
        // Fitting comes after the shadow was added, so that the windoid's bounds take it in. The
        // invalidation after it leaves a pending region for the first test to compare.
        windoid->FitToChildren(true);
        windoid->Invalidate();
    }
    void TearDown() override
    {
        windoid->Close();
        KFClearWindowList();
    }
    // Checks one pixel of a picture, with the point in the picture's own coordinates. A black
    // block is opaque but not green, the part's drawing is both, and a place where nothing was
    // drawn is neither.
    void Expect(const char* what, TKROffscreen* offscreen, const TKRPoint& at, bool opaque,
                bool green)
    {
        SCOPED_TRACE(what);
        TKRPixelColor pixel{};
        offscreen->GetPixel(at.x, at.y, pixel);
        EXPECT_EQ(pixel.alpha != 0, opaque);
        EXPECT_EQ(pixel.green != 0, green);
        EXPECT_EQ(pixel.red, 0);
    }

    KRUIImageFile memory; // memory offscreens
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop;
    // The counted members stand after the desktop and the monitors, and members are destroyed in
    // reverse order, so the windoid and its parts are released while the desktop still exists.
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKRCountedPtr<TKFShadowAdornment> shadow;
    TKRCountedPtr<GreenPart> green;
};

TEST_F(WindoidOffscreen, TheSilhouetteIsASolidBlockWithoutTheShadowAndChangesNothing)
{
    TKRRect before;
    windoid->GetBoundsInParent(before);
    TKRRegion pendingBefore;
    desktop->GetPendingRegion(pendingBefore);
    // An empty region here would make the comparison after the rendering prove nothing.
    ASSERT_FALSE(pendingBefore.IsEmpty());
    TKRRect pendingBounds;
    pendingBefore.GetBounds(pendingBounds);
    TKRRect content;
    windoid->GetContent()->GetBoundsInParent(content);
    TKRRect local;
    windoid->GetLocalBounds(local);

    std::unique_ptr<TKROffscreen> picture(windoid->RenderToOffscreen(true));
    ASSERT_NE(picture, nullptr);
    // The shadow reaches twice its radius beyond the rest on each side, so both sides together add
    // four radii to the width and to the height. With a radius of 5 that would be 20 pixels.
    const int32_t shadowRim = 4 * shadow->GetBlurRadius();
    EXPECT_EQ(picture->GetWidth(), local.right - local.left - shadowRim) << "the shadow left out";
    EXPECT_EQ(picture->GetHeight(), local.bottom - local.top - shadowRim);
    // The content's centre, moved by the windoid's local corner so that it counts from the
    // picture's top left pixel.
    const TKRPoint middle((content.left + content.right) / 2 - local.left,
                          (content.top + content.bottom) / 2 - local.top);
    Expect("the content, a black block", picture.get(), middle, true, false);

    TKRRect after;
    windoid->GetBoundsInParent(after);
    EXPECT_EQ(after, before);
    // The silhouette leaves the shadow out and replaces the content's drawing, so both must be
    // found shown again afterwards.
    EXPECT_TRUE(windoid->GetContent()->IsShown());
    EXPECT_TRUE(shadow->IsShown());
    TKRRegion pendingAfter;
    desktop->GetPendingRegion(pendingAfter);
    TKRRect afterBounds;
    pendingAfter.GetBounds(afterBounds);
    // Only the bounding boxes of the two pending regions are compared, not their shapes.
    EXPECT_EQ(afterBounds, pendingBounds) << "the rendering's invalidations are forgotten";
    EXPECT_TRUE(desktop->IsVisibilityStale());

    // Rendering a second time from the same windoid also shows that the silhouette left nothing
    // behind: the full width is back and the content draws itself again.
    std::unique_ptr<TKROffscreen> whole(windoid->RenderToOffscreen(false));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), local.right - local.left);
    Expect("the content's own drawing", whole.get(), middle, true, true);
    EXPECT_FALSE(green->coveredWhileDrawn) << "the windoid covers nothing while it renders";
    TKRRegion opaque, covered;
    windoid->ComputeVisibleRect(opaque, covered);
    EXPECT_FALSE(opaque.IsEmpty() && covered.IsEmpty()) << "and covers its place again afterwards";
    Expect("the shadow's corner, where nothing draws", whole.get(),
           TKRPoint(local.right - 4, local.bottom - 4), false, false);
}

TEST_F(WindoidOffscreen, AFailedPictureIsNullAndLeavesTheWindoidAsItWas)
{
    TKRRect before;
    windoid->GetBoundsInParent(before);
    const KRGraphicsFactories none = {NoOffscreen, nullptr};
    const KRGraphicsFactories* saved = KRSetGraphicsFactories(&none);
    TKROffscreen* picture = windoid->RenderToOffscreen(true);
    // Put back before any check, because the factories are set globally and the table is a local
    // of this test. Left in place, it would make later offscreens fail and then dangle.
    KRSetGraphicsFactories(saved);
    EXPECT_EQ(picture, nullptr);
    TKRRect after;
    windoid->GetBoundsInParent(after);
    EXPECT_EQ(after, before) << "not left at the layer's corner";
    EXPECT_TRUE(windoid->GetContent()->IsShown());
    EXPECT_TRUE(shadow->IsShown());
    // With the factories restored the same call must succeed, so the failure before it left no
    // state that blocks a rendering.
    std::unique_ptr<TKROffscreen> again(windoid->RenderToOffscreen(true));
    EXPECT_NE(again, nullptr) << "a later picture still draws";
}

} // namespace kfwindoidoffscreentest
