// The base window's drawing into a memory offscreen: a tree that fails to draw records
// its error twice and then not again until a pass succeeds, its update rectangle
// erased; the veil over a highlighted window that is not active, only inside the
// update rectangle and the window.
#include <gtest/gtest.h>

#include "KRColorScheme.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "support/KFFakeWindow.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPaintingContext.h"
#include "windows/KFBaseWindow.h"

namespace {

// The same code is thrown by the failing part and looked for in the global error list, so a match
// shows the exception's own code was recorded.
constexpr KRErr kDrawingFailure = KRErrBadFormat;
constexpr uint32_t kWhite = 0xFFFFFF;

// A leaf part whose drawing fails while told so.
class FailingPart : public TKFLeafPart {
public:
    // Adopting gives the new object's first reference to the local counted pointer, so the part
    // lives as long as the test or a parent holds it.
    static TKRCountedPtr<FailingPart> Make()
    {
        TKRCountedPtr<FailingPart> part;
        TKRCountedPtrOut<FailingPart>(&part).AdoptNew(new FailingPart);
        return part;
    }
    void DrawContent(IKRGraphicContext*, const TKRRect&) override
    {
        // The flag is read at each draw, so a test can turn the failure off and on between passes
        // over the same tree.
        if (fails)
            throw TKRException(kDrawingFailure);
    }
    bool fails = true;
};

// A window drawing itself shows its own rectangle; it resets the clip to it first, as
// windows on platform windows do.
class DrawnWindow : public KFFakeWindow {
public:
    static TKRCountedPtr<DrawnWindow> Make(const TKRRect& bounds)
    {
        TKRWindowInfo info;
        info.bounds = bounds;
        TKRCountedPtr<DrawnWindow> window;
        TKRCountedPtrOut<DrawnWindow>(&window).AdoptNew(new DrawnWindow(info));
        // Set directly instead of calling Show, so none of the first-showing work (preferences,
        // placement) runs and the bounds stay as given.
        window->shown = true;
        return window;
    }
    explicit DrawnWindow(const TKRWindowInfo& info) : KFFakeWindow(info) {}
    void ClipGraphicContext(IKRGraphicContext* context) override
    {
        context->ResetClip();
        TKRRect bounds;
        GetLocalBounds(bounds);
        context->ClipToRect(bounds);
    }
};

class WindowDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        TKRCountedPtrOut<KRPaintingContext>(&fContext).AdoptNew(new KRPaintingContext(fPixels));
        // The error list is global, so it is emptied before and after each test; the counts
        // expected below start from zero.
        KFGetDrawingErrors().SetCount(0);
        fPixels.Fill32(kWhite);
    }
    void TearDown() override
    {
        KFGetDrawingErrors().SetCount(0);
        KFClearWindowList();
    }
    // The pixels of the rectangle all hold the value, those around it do not.
    ::testing::AssertionResult Holds(const TKRRect& r, uint32_t value)
    {
        // Fails at the first pixel where being inside the rectangle and having the value disagree.
        // An empty rectangle contains no point, so Holds(empty, v) asserts that no pixel at all
        // has the value v.
        for (int32_t y = 0; y < fPixels.GetHeight(); ++y)
            for (int32_t x = 0; x < fPixels.GetWidth(); ++x) {
                const bool inside = r.Contains(TKRPoint(x, y));
                // The top byte is masked off, so the comparison is on the 24 colour bits alone.
                const uint32_t pixel = fPixels.Pixel32(x, y) & 0xFFFFFF;
                if (inside != (pixel == value))
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << pixel;
            }
        return ::testing::AssertionSuccess();
    }

    KRMemoryOffscreen fPixels{120, 100};
    TKRCountedPtr<KRPaintingContext> fContext;
};

TEST_F(WindowDrawing, ATreeThatFailsEveryPassRecordsTwoErrorsUntilAPassSucceeds)
{
    TKRCountedPtr<DrawnWindow> window = DrawnWindow::Make(TKRRect(0, 0, 100, 80));
    TKRCountedPtr<FailingPart> part = FailingPart::Make();
    part->SetSize(TKRPoint(50, 50), false, false);
    window->AddChild(part);
    // Twenty by twenty pixels, within the part's 50 by 50 size, so drawing the update has to reach
    // the failing part.
    const TKRRect update(10, 20, 30, 40);
    // Erased in the background of the window's colour role.
    const uint32_t erased = KRPaintingContext::Pixel(g_KRColorScheme.GetRoleColor(22));
    // Were the erase colour white, the check of the erased pixels could not tell an erase from the
    // untouched offscreen.
    ASSERT_NE(erased, kWhite);
    TKRColorRGB16 other(0x1111, 0x2222, 0x3333);
    ASSERT_NE(KRPaintingContext::Pixel(other), erased);
    // The context starts with a back colour that is neither white nor the expected one, so the
    // erase passes only if drawing sets the role's colour itself.
    fContext->SetBackColor(other);

    // The recorded count is a running total, the erase count belongs to one pass because the calls
    // are cleared before it. Passes one and two each add an error and erase once; passes three and
    // four add nothing and erase nothing.
    const struct {
        uint32_t recorded;
        int erased;
    } passes[] = {{1, 1}, {2, 1}, {2, 0}, {2, 0}};
    for (const auto& pass : passes) {
        fContext->ClearCalls();
        window->DrawInContext(fContext, update);
        EXPECT_EQ(KFGetDrawingErrors().GetCount(), pass.recorded);
        EXPECT_EQ(fContext->Count("EraseRect"), pass.erased);
    }
    // The last two passes did not erase, so these are still the pixels left by the second one.
    EXPECT_TRUE(Holds(update, erased)) << "erased while errors are recorded";
    for (uint32_t i = 0; i < KFGetDrawingErrors().GetCount(); ++i)
        EXPECT_EQ(KFGetDrawingErrors()[i], kDrawingFailure);

    part->fails = false;
    // A pass that succeeds sets the window's own count back to 0 but leaves the two global
    // entries, which is why the next failure makes three.
    window->DrawInContext(fContext, update);
    EXPECT_EQ(window->GetDrawingErrorCount(), 0);
    part->fails = true;
    window->DrawInContext(fContext, update);
    EXPECT_EQ(KFGetDrawingErrors().GetCount(), 3u) << "recorded again after a clean pass";
    // Compacting keeps the three entries, although the part threw the same code for each of them.
    KFCompactDrawingErrors();
    EXPECT_EQ(KFGetDrawingErrors().GetCount(), 3u);
    window->Close();
}

TEST_F(WindowDrawing, TheVeilCoversOnlyTheUpdateOfAHighlightedInactiveWindow)
{
    // A mix of the veil grey and white lies strictly between the two, so a veiled pixel cannot be
    // mistaken for the white background.
    const uint32_t veiled = KRPaintingContext::Blend(0xDDDDDD, kWhite, 0.6f);
    TKRCountedPtr<DrawnWindow> window = DrawnWindow::Make(TKRRect(0, 0, 100, 80));

    window->DrawInContext(fContext, TKRRect(10, 10, 30, 30));
    EXPECT_TRUE(Holds(TKRRect(0, 0, 0, 0), veiled)) << "not highlighted";

    // Highlighted and active together: activity alone must now be what holds the veil back.
    window->SetHighlighted(true);
    window->SetActiveState(true);
    window->DrawInContext(fContext, TKRRect(10, 10, 30, 30));
    EXPECT_TRUE(Holds(TKRRect(0, 0, 0, 0), veiled)) << "active";

    window->SetActiveState(false);
    window->DrawInContext(fContext, TKRRect(10, 10, 30, 30));
    EXPECT_TRUE(Holds(TKRRect(10, 10, 30, 30), veiled));
    EXPECT_EQ(fContext->GetTransparency(), 0.0f) << "the opacity is given back";

    // The veil of the previous pass is still in the pixels and would break the check of the new
    // rectangle.
    fPixels.Fill32(kWhite);
    // The update reaches 10 pixels past the right and bottom edges of the 100 by 80 window;
    // clipped to it, 90,70,100,80 remains.
    window->DrawInContext(fContext, TKRRect(90, 70, 110, 90));
    EXPECT_TRUE(Holds(TKRRect(90, 70, 100, 80), veiled)) << "only inside the window";

    fPixels.Fill32(kWhite);
    // The window is still highlighted and inactive, so being hidden is the one reason left for
    // drawing no veil.
    window->shown = false;
    window->DrawInContext(fContext, TKRRect(10, 10, 30, 30));
    EXPECT_TRUE(Holds(TKRRect(0, 0, 0, 0), veiled)) << "hidden";
    window->Close();
}

} // namespace
