// The edit text drawn through the anti-aliased context into a memory offscreen: the
// background of 'ColB', the selection on the scheme's selection colour while the window
// is active and outlined in it while it is not, the caret in the text colour, a disabled
// field at 0.4 transparency with the context opaque again afterwards, and the frame in
// role 4. The selected text is blanks, so no glyph covers the pixels looked at; the
// places looked at come from the layout as the canvas measures it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "KFEditTextLayoutTestSupport.h"
#include "TKRAAGraphicContext.h"
#include "parts/KFSchemeColor.h"
#include "support/KRMemoryOffscreen.h"

namespace kfedittextdrawingtest {

using namespace kfedittexttest;
using namespace kfeditlayout;

constexpr int32_t kW = 60, kH = 20;

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// Each channel within the tolerance of the colour mixed over black at the share.
bool Near(uint32_t pixel, uint32_t colour, double share = 1.0, int tolerance = 3)
{
    for (int shift : {16, 8, 0}) {
        const int got = int((pixel >> shift) & 0xFF);
        const int want = int(((colour >> shift) & 0xFF) * share + 0.5);
        if (std::abs(got - want) > tolerance)
            return false;
    }
    return true;
}

class EditTextDrawing : public EditTextStage {
protected:
    // The field of four blanks in a holder of the canvas's size at the window's top left,
    // drawn whole into a black canvas.
    void Draw(TKFEditTextPart* field)
    {
        offscreen.Fill32(0x000000);
        KRNewAAGraphicContext(&offscreen, &canvas);
        ASSERT_TRUE(canvas);
        field->DrawContent(canvas, TKRRect(0, 0, kW, kH));
        EXPECT_EQ(canvas->GetTransparency(), 0.0f) << "opaque afterwards";
    }
    uint32_t At(int32_t x, int32_t y) const { return offscreen.Pixel32(x, y) & 0xFFFFFF; }
    uint32_t At(const TKRPoint& p) const { return At(p.x, p.y); }
    // The run's rectangle as the canvas measures it.
    TKRRect Run(TKFEditTextPart* field, uint32_t from, uint32_t to)
    {
        TKRRect run;
        EXPECT_TRUE(field->GetLineRect(canvas, run, 1, from, to, false, true));
        EXPECT_GT(run.right - run.left, 2) << "blanks of some width";
        return run;
    }

    KRMemoryOffscreen offscreen{kW, kH};
    TKRCountedPtr<TKRGraphicContext> canvas;
    const uint32_t background = Pixel(KFSchemeRoleColor(27));
    const uint32_t selection = Pixel(KFSchemeRoleColor(KFEditTextSelectionRole));
    const uint32_t text = Pixel(KFSchemeRoleColor(KFEditTextTextRole));
    const uint32_t frame = Pixel(KFSchemeRoleColor(KFEditTextFrameRole));
};

TEST_F(EditTextDrawing, AnActiveSelectionLiesOnTheSelectionColour)
{
    TKFEditTextPart* field = Place("", "    ", TKRRect(0, 0, kW, kH));
    window->SetActiveState(true);
    ASSERT_TRUE(field->CanBeTarget());
    field->SetSelection(1, 3, 3, false);
    Draw(field);
    // The run of the two selected blanks, and the blanks on either side.
    const TKRRect run = Run(field, 1, 3);
    const TKRRect before = Run(field, 0, 1);
    const TKRRect after = Run(field, 3, 4);
    const int32_t v = (run.top + run.bottom) / 2;
    EXPECT_TRUE(Near(At((run.left + run.right) / 2, v), selection))
        << std::hex << At((run.left + run.right) / 2, v);
    EXPECT_TRUE(Near(At(run.left, run.top), selection)) << std::hex << At(run.left, run.top);
    EXPECT_TRUE(Near(At(run.right - 1, run.bottom - 1), selection));
    EXPECT_TRUE(Near(At(before.left, v), background)) << std::hex << At(before.left, v);
    EXPECT_TRUE(Near(At(after.right - 1, v), background)) << std::hex << At(after.right - 1, v);
    EXPECT_TRUE(Near(At(run.left, run.top - 1), background)) << "above the line";
    EXPECT_TRUE(Near(At(kW - 5, v), background)) << "right of the text";
}

TEST_F(EditTextDrawing, AnInactiveSelectionIsOutlined)
{
    TKFEditTextPart* field = Place("", "    ", TKRRect(0, 0, kW, kH));
    window->SetActiveState(false);
    field->SetSelection(1, 3, 3, false);
    Draw(field);
    const TKRRect run = Run(field, 1, 3);
    const int32_t h = (run.left + run.right) / 2, v = (run.top + run.bottom) / 2;
    EXPECT_TRUE(Near(At(h, v), background)) << "inside " << std::hex << At(h, v);
    // Its edges: left and right on the line, top where it starts, bottom where it ends.
    for (const TKRPoint& edge : {TKRPoint(run.left, v), TKRPoint(run.right - 1, v),
                                 TKRPoint(h, run.top), TKRPoint(h, run.bottom - 1)})
        EXPECT_TRUE(Near(At(edge), selection, 1.0, 40))
            << edge.x << "," << edge.y << " " << std::hex << At(edge);
    EXPECT_TRUE(Near(At(run.left - 2, v), background)) << std::hex << At(run.left - 2, v);
}

TEST_F(EditTextDrawing, TheCaretIsDrawnInTheTextColourWhileActiveAndVisible)
{
    TKFEditTextPart* field = Place("", "    ", TKRRect(0, 0, kW, kH));
    field->SetSelection(2, 2, 2, false);
    ASSERT_TRUE(field->IsCaretActive());
    Draw(field);
    TKRPoint bottom, top;
    field->GetCaretPoints(canvas, bottom, top);
    const TKRPoint middle(top.x, (top.y + bottom.y) / 2);
    EXPECT_TRUE(Near(At(middle), text, 1.0, 40)) << std::hex << At(middle);
    EXPECT_TRUE(Near(At(middle.x + 3, middle.y), background));
    field->SetCaretVisible(false);
    Draw(field);
    EXPECT_TRUE(Near(At(middle), background)) << "blinked off " << std::hex << At(middle);
}

TEST_F(EditTextDrawing, ADisabledFieldIsDrawnAtFourTenthsTransparency)
{
    TKFEditTextPart* field = Place("", "    ", TKRRect(0, 0, kW, kH));
    field->SetEnabled(false);
    Draw(field);
    // Over black, six tenths of the colour, evenly over the field.
    for (const TKRPoint& p : {TKRPoint(kW - 5, 10), TKRPoint(5, 10), TKRPoint(30, 2)})
        EXPECT_TRUE(Near(At(p), background, 0.6)) << p.x << "," << p.y << " " << std::hex << At(p);
    EXPECT_TRUE(Near(At(0, 10), frame, 0.6, 40)) << std::hex << At(0, 10);
    field->SetEnabled(true);
    Draw(field);
    EXPECT_TRUE(Near(At(kW - 5, 10), background)) << std::hex << At(kW - 5, 10);
}

TEST_F(EditTextDrawing, TheFrameIsDrawnInRoleFourWithinTheParent)
{
    TKFEditTextPart* field = Place("", "    ", TKRRect(0, 0, kW, kH));
    Draw(field);
    for (const TKRPoint& edge :
         {TKRPoint(0, 10), TKRPoint(kW - 1, 10), TKRPoint(30, 0), TKRPoint(30, kH - 1)})
        EXPECT_TRUE(Near(At(edge), frame, 1.0, 40))
            << edge.x << "," << edge.y << " " << std::hex << At(edge);
    EXPECT_TRUE(Near(At(30, 1), background)) << std::hex << At(30, 1);
    // Limited to the parent: a field wider than its holder is framed at the holder's edge.
    field->SetBounds(TKRRect(0, 0, kW + 20, kH), false, false);
    Draw(field);
    EXPECT_TRUE(Near(At(kW - 1, 10), frame, 1.0, 40)) << std::hex << At(kW - 1, 10);
    // A background of its own colour.
    field->SetBackground(KFFillAttributes(0xFFFF, 0, 0, 0));
    Draw(field);
    EXPECT_TRUE(Near(At(kW - 5, 10), 0xFF0000)) << std::hex << At(kW - 5, 10);
}

} // namespace kfedittextdrawingtest
