// The edit button: its raised and pressed frames in a 32-bit offscreen, the drawing
// buffer made at the first drawing before the value is drawn, and a click that opens the
// editor only when released inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFButtonTestSupport.h"
#include "controls/KFEditButtonPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPixelCanvas.h"
#include "support/KRRecordingContext.h"

namespace kfeditbuttonparttest {

using namespace kfbuttontest;

// Counts the value drawings and the editors opened, with the messages seen by then.
class CountingEditButton : public TKFEditButtonPart {
public:
    void DrawValue(IKRGraphicContext*, const TKRRect&) override
    {
        ++values;
        // Keeps the buffer as it stood at this moment, so a test can compare it with the buffer
        // found after the drawing. A null here would mean the value was drawn before the buffer
        // was made.
        offscreenWhenDrawn = GetValueOffscreen();
    }
    void OpenEditor() override
    {
        ++editors;
        // The log is copied, not pointed at, because it may go on growing after the editor opens.
        // Tests that leave codesSeen null skip this.
        if (codesSeen)
            codesAtOpen = *codesSeen;
    }
    // Without a window the look changes without a redraw.
    void DrawFrame(IKRGraphicContext* context, bool pressed)
    {
        SetPressed(pressed);
        TKRRect bounds;
        GetLocalBounds(bounds);
        DrawContent(context, bounds);
    }

    int values = 0;
    int editors = 0;
    TKROffscreen* offscreenWhenDrawn = nullptr;
    const std::vector<uint32_t>* codesSeen = nullptr;
    std::vector<uint32_t> codesAtOpen;
};

TEST(EditButtonLook, RaisedWhenEnabledAndSunkenWhenPressed)
{
    const std::string key = "vldx.";
    // Paired with the key by position: 'v' is 'BkVL', 'l' is 'BkLi', 'd' is 'BkDa', 'x' black and
    // '.' white. No expected row holds an 'x', so a black pixel anywhere in them fails the
    // comparison.
    const uint32_t colours[5] = {KRPixelCanvas::Of(KFSchemeColor(KFCode("BkVL"))),
                                 KRPixelCanvas::Of(KFSchemeColor(KFCode("BkLi"))),
                                 KRPixelCanvas::Of(KFSchemeColor(KFCode("BkDa"))), 0x000000,
                                 0xFFFFFF};
    TKRCountedPtr<CountingEditButton> button;
    TKRCountedPtrOut<CountingEditButton>(&button).AdoptNew(new CountingEditButton);
    button->SetSize(TKRPoint(8, 6), false, false);
    {
        // One column and one row larger than the 8 by 6 button, so the last character of each row
        // shows that nothing is drawn past its right edge.
        KRPixelCanvas canvas(9, 7);
        button->DrawFrame(canvas.Context(), false);
        // Light top and left, a 'BkLi' line inside the bottom and right, dark outside.
        EXPECT_EQ(canvas.Row(0, 0, 9, key, colours), "vvvvvvv..");
        EXPECT_EQ(canvas.Row(2, 0, 9, key, colours), "v.....ld.");
        EXPECT_EQ(canvas.Row(4, 0, 9, key, colours), "v" + std::string(6, 'l') + "d.");
        // The bottom line takes both corners, x 0 to 7, while the light top line above stops at x
        // 6 and leaves its right corner undrawn.
        EXPECT_EQ(canvas.Row(5, 0, 9, key, colours), "dddddddd.");
    }
    {
        KRPixelCanvas canvas(9, 7);
        button->DrawFrame(canvas.Context(), true);
        EXPECT_EQ(canvas.Row(0, 0, 9, key, colours), "ddddddd..");
        // Pressed, the edges swap colours and the 'BkLi' line moves from inside the right (x 6) to
        // inside the left (x 1).
        EXPECT_EQ(canvas.Row(2, 0, 9, key, colours), "dl.....v.");
        // Here the dark left edge keeps the corner at x 0 and the light bottom line starts at x 1,
        // unlike the raised frame, whose bottom line covers the corner.
        EXPECT_EQ(canvas.Row(5, 0, 9, key, colours), "dvvvvvvv.");
    }
}

// Memory offscreens that count their deletions, with recording contexts on them.
class CountedOffscreen : public KRMemoryOffscreen {
public:
    CountedOffscreen(int32_t width, int32_t height, uint32_t depth)
        : KRMemoryOffscreen(width, height, depth)
    {
    }
    ~CountedOffscreen() override { ++deleted; }
    // Shared by all instances, so a test has to set it to 0 before it counts.
    static inline int deleted = 0;
};

// Has the signature the factory table asks for; only the size and the depth matter here, and the
// other four arguments are ignored.
TKROffscreen* NewCountedOffscreen(int32_t width, int32_t height, uint32_t depth, int32_t, int32_t,
                                  bool, bool)
{
    return new CountedOffscreen(width, height, depth);
}

const KRGraphicsFactories kCountingFactories = {NewCountedOffscreen, KRNewRecordingDeviceContext};

TEST(EditButtonLook, TheBufferIsMadeAtTheFirstDrawingAndTheValueDrawnThen)
{
    // The factories are global to the process. They are replaced before the button can draw, and
    // the earlier ones go back at the end of the test.
    const KRGraphicsFactories* before = KRSetGraphicsFactories(&kCountingFactories);
    CountedOffscreen::deleted = 0;
    TKRCountedPtr<CountingEditButton> button;
    TKRCountedPtrOut<CountingEditButton>(&button).AdoptNew(new CountingEditButton);
    button->SetSize(TKRPoint(30, 12), false, false);
    // Setting the size alone makes no buffer; only the drawing below does.
    EXPECT_EQ(button->GetValueOffscreen(), nullptr);
    KRPixelCanvas canvas(30, 12);
    button->DrawFrame(canvas.Context(), false);
    TKROffscreen* offscreen = button->GetValueOffscreen();
    ASSERT_NE(offscreen, nullptr);
    EXPECT_EQ(offscreen->GetWidth(), 30);
    EXPECT_EQ(offscreen->GetHeight(), 12);
    EXPECT_EQ(offscreen->GetDepth(), 32u);
    EXPECT_NE(button->GetOffscreenContext(), nullptr);
    EXPECT_EQ(button->GetOffscreenBounds(), TKRRect(0, 0, 30, 12));
    EXPECT_EQ(button->values, 1);
    // The pointer noted inside DrawValue equals the one read afterwards, which proves the order:
    // first the buffer, then the value.
    EXPECT_EQ(button->offscreenWhenDrawn, offscreen);
    button->DrawFrame(canvas.Context(), false);
    EXPECT_EQ(button->GetValueOffscreen(), offscreen) << "kept";
    button->Disconnect();
    EXPECT_EQ(button->GetValueOffscreen(), nullptr);
    EXPECT_EQ(button->GetOffscreenContext(), nullptr);
    EXPECT_EQ(CountedOffscreen::deleted, 1) << "the buffer is freed, not only forgotten";
    KRSetGraphicsFactories(before);
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class EditButtonClicks : public ButtonClicks {};

TEST_F(EditButtonClicks, AReleaseInsideReportsTrueAndThenOpensTheEditor)
{
    TKRCountedPtr<LookButton<CountingEditButton>> button = Button<CountingEditButton>();
    button->codesSeen = &fChain->codes;
    // Both logs are emptied after the button is set up, so that what they hold below comes from
    // the click alone.
    fChain->codes.clear();
    fWindow->redrawn.clear();
    Click(button, {kInside, kOutside, kInsideToo});
    EXPECT_EQ(button->editors, 1);
    EXPECT_EQ(fChain->codes, std::vector<uint32_t>({KFPartMessageTracking}));
    EXPECT_EQ(button->codesAtOpen, fChain->codes) << "the message comes first";
    EXPECT_FALSE(button->IsPressed());
    // Each change of look is drawn at once: in, out, in, released.
    EXPECT_EQ(fWindow->redrawn.size(), 4u);

    // The editor count is not reset and has to stay at 1, whereas the message log is emptied and
    // has to stay empty.
    fChain->codes.clear();
    Click(button, {kInside, kOutside});
    EXPECT_EQ(button->editors, 1) << "released outside";
    EXPECT_TRUE(fChain->codes.empty());
}

} // namespace kfeditbuttonparttest
