// The edit text's layout on a recording context of 7-pixel characters and 14-pixel
// lines: line rectangles by justification, points to indexes and the caret's place,
// what the drawing draws (one line 3 pixels below the top of a 20-pixel part, only the
// lines that meet the update), and what edits, selection changes and the blink
// invalidate in a fake window that records every rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KFEditTextLayoutTestSupport.h"
#include "KRException.h"
#include "support/StreamTestSupport.h"

namespace kfedittextlayouttest {

using namespace kfedittexttest;
using namespace kfeditlayout;

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

std::string Justified(uint32_t justification)
{
    return "Just " + std::to_string(justification) + "\r\n";
}

class EditTextLayout : public EditTextStage {};

TEST_F(EditTextLayout, TheLineHeightIsTheFontsLinePlusTwo)
{
    TKFEditTextPart* field = Place("", "ab", TKRRect(0, 0, 100, 20));
    EXPECT_EQ(field->GetLineHeight(&context), kLineHeight);
}

TEST_F(EditTextLayout, LineRectanglesByJustificationRunAndKind)
{
    const struct {
        const char* name;
        std::string info;
        std::string text;
        int32_t height;
        uint32_t line;
        uint32_t start, end; // the run or the given range
        bool useGiven, run;
        bool exists;
        TKRRect rect;
    } cases[] = {
        // One line of a 20-pixel part lies 3 pixels below its top: 20/2 - 14/2.
        {"left", "", "ab", 20, 1, 0, 0, false, false, true, TKRRect(2, 3, 16, 17)},
        {"centred", Justified(2), "ab", 20, 1, 0, 0, false, false, true, TKRRect(43, 3, 57, 17)},
        {"right", Justified(4), "ab", 20, 1, 0, 0, false, false, true, TKRRect(84, 3, 98, 17)},
        {"a run, left", "", "ab", 20, 1, 1, 2, false, true, true, TKRRect(9, 3, 16, 17)},
        {"a run, centred", Justified(2), "ab", 20, 1, 1, 2, false, true, true,
         TKRRect(50, 3, 57, 17)},
        {"a run, right", Justified(4), "ab", 20, 1, 0, 1, false, true, true,
         TKRRect(84, 3, 91, 17)},
        {"several lines: the first", "MLin 1\r\n", "ab\rcd", 60, 1, 0, 0, false, false, true,
         TKRRect(2, 2, 16, 16)},
        {"the second a line lower", "MLin 1\r\n", "ab\rcdef", 60, 2, 0, 0, false, false, true,
         TKRRect(2, 16, 30, 30)},
        {"no third line", "MLin 1\r\n", "ab\rcd", 60, 3, 0, 0, false, false, false,
         TKRRect(0, 0, 0, 0)},
        {"a given range leaves its line break out", "MLin 1\r\n", "ab\rcd", 60, 1, 0, 3, true,
         false, true, TKRRect(2, 2, 16, 16)},
        {"a run over the line break", "MLin 1\r\n", "ab\rcd", 60, 1, 1, 3, false, true, true,
         TKRRect(9, 2, 16, 16)},
        {"an empty text, left", "", "", 20, 1, 0, 0, false, false, true, TKRRect(2, 3, 3, 17)},
        {"an empty text, centred", Justified(2), "", 20, 1, 0, 0, false, false, true,
         TKRRect(50, 3, 51, 17)},
        {"an empty text, right", Justified(4), "", 20, 1, 0, 0, false, false, true,
         TKRRect(97, 3, 98, 17)},
        {"an empty text never above the top", "", "", 10, 1, 0, 0, false, false, true,
         TKRRect(2, 0, 3, 14)},
        {"a text centred above the top", "", "ab", 10, 1, 0, 0, false, false, true,
         TKRRect(2, -2, 16, 12)},
        {"an empty text of several lines", "MLin 1\r\n", "", 60, 1, 0, 0, false, false, true,
         TKRRect(2, 2, 3, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKFEditTextPart* field = Place(c.info, c.text, TKRRect(0, 0, 100, c.height));
        TKRRect rect(0, 0, 0, 0);
        uint32_t start = c.start, end = c.end;
        EXPECT_EQ(field->GetLineRect(&context, rect, c.line, start, end, c.useGiven, c.run),
                  c.exists);
        if (c.exists) {
            EXPECT_EQ(R(rect), R(c.rect));
        }
    }
    // Without a given range the line's own is handed back.
    TKFEditTextPart* field = Place("MLin 1\r\n", "ab\rcdef", TKRRect(0, 0, 100, 60));
    TKRRect rect;
    uint32_t start = 9, end = 9;
    ASSERT_TRUE(field->GetLineRect(&context, rect, 2, start, end, false, false));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 7u);
}

TEST_F(EditTextLayout, PointsToIndexesAndTheCaretByJustification)
{
    struct Hit {
        TKRPoint point;
        uint32_t index;
    };
    struct Caret {
        uint32_t index;
        int32_t h, top, bottom;
    };
    const struct {
        const char* name;
        std::string info;
        std::string text;
        int32_t height;
        std::vector<Hit> hits;
        std::vector<Caret> carets;
    } cases[] = {
        // "abc" is 21 pixels wide: the line lies at 2, 39 or 77. An offset one pixel in
        // from the point picks the nearest character edge, never past the last character.
        {"left",
         "",
         "abc",
         20,
         {{{1, 10}, 0},
          {{2, 10}, 0},
          {{5, 10}, 1},
          {{12, 10}, 2},
          {{20, 10}, 2},
          {{23, 10}, 3},
          {{99, 10}, 3}},
         {{0, 1, 3, 16}, {1, 8, 3, 16}, {3, 22, 3, 16}}},
        {"centred",
         Justified(2),
         "abc",
         20,
         {{{38, 10}, 0}, {{39, 10}, 0}, {{42, 10}, 1}, {{49, 10}, 2}, {{57, 10}, 2}, {{60, 10}, 3}},
         {{0, 38, 3, 16}, {2, 52, 3, 16}, {3, 59, 3, 16}}},
        {"right",
         Justified(4),
         "abc",
         20,
         {{{76, 10}, 0}, {{77, 10}, 0}, {{80, 10}, 1}, {{87, 10}, 2}, {{95, 10}, 2}, {{98, 10}, 3}},
         {{0, 76, 3, 16}, {1, 83, 3, 16}, {3, 97, 3, 16}}},
        // Lines of 14 pixels from 2 below the top.
        {"several lines, left",
         "MLin 1\r\n",
         "ab\rcdef",
         60,
         {{{5, 1}, 0},
          {{5, 5}, 1},
          {{20, 5}, 2},
          {{1, 20}, 3},
          {{5, 20}, 4},
          {{40, 20}, 7},
          {{5, 45}, 7},
          {{5, 60}, 7}},
         {{0, 1, 2, 15}, {2, 15, 2, 15}, {3, 1, 16, 29}, {5, 15, 16, 29}}},
        {"several lines, centred",
         "MLin 1\r\n" + Justified(2),
         "ab\rcdef",
         60,
         {{{43, 5}, 0}, {{47, 5}, 1}, {{36, 20}, 3}, {{50, 20}, 5}},
         {{2, 56, 2, 15}, {5, 49, 16, 29}}},
        {"several lines, right",
         "MLin 1\r\n" + Justified(4),
         "ab\rcdef",
         60,
         {{{84, 5}, 0}, {{97, 5}, 1}, {{98, 5}, 2}, {{70, 20}, 3}, {{77, 20}, 4}},
         {{0, 83, 2, 15}, {7, 97, 16, 29}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKFEditTextPart* field = Place(c.info, c.text, TKRRect(0, 0, 100, c.height));
        for (const Hit& hit : c.hits)
            EXPECT_EQ(field->GetCharIndexAtPoint(&context, hit.point), hit.index)
                << "(" << hit.point.x << ", " << hit.point.y << ")";
        for (const Caret& caret : c.carets) {
            field->SetSelection(caret.index, caret.index, caret.index, false);
            TKRPoint bottom, top;
            field->GetCaretPoints(&context, bottom, top);
            EXPECT_EQ(top, TKRPoint(caret.h, caret.top)) << "caret " << caret.index;
            EXPECT_EQ(bottom, TKRPoint(caret.h, caret.bottom)) << "caret " << caret.index;
        }
    }
}

TEST_F(EditTextLayout, ACentredEmptyFieldHasItsCaretInTheMiddle)
{
    TKFEditTextPart* field = Place(Justified(2), "", TKRRect(0, 0, 100, 20));
    TKRPoint bottom, top;
    field->GetCaretPoints(&context, bottom, top);
    // The one-pixel line at the centre (50); the caret's line one to its left.
    EXPECT_EQ(top, TKRPoint(49, 3));
    EXPECT_EQ(bottom, TKRPoint(49, 16));
}

TEST_F(EditTextLayout, ThePointOfACharacterIsItsLeftEdgeAtMidLine)
{
    TKFEditTextPart* field = Place("MLin 1\r\n", "ab\rcdef", TKRRect(0, 0, 100, 60));
    TKRPoint point;
    field->GetCharPoint(&context, 5, point);
    EXPECT_EQ(point, TKRPoint(16, 23));
    field->GetCharPoint(&context, 0, point);
    EXPECT_EQ(point, TKRPoint(2, 9));
}

// ---- drawing, recorded

TEST_F(EditTextLayout, OneLineIsDrawnThreePixelsBelowTheTopOfATwentyPixelPart)
{
    TKFEditTextPart* field = Place("", "ab", TKRRect(10, 20, 110, 40));
    context.ClearCalls();
    field->DrawContent(&context, TKRRect(0, 0, 100, 20));
    const std::vector<std::string> texts = context.CallsNamed("DrawTextInRect");
    ASSERT_EQ(texts.size(), 1u);
    // The text's rectangle from 2 to 16, with a line's height of room on the right.
    EXPECT_EQ(texts[0],
              "DrawTextInRect(" + R(TKRRect(2, 3, 16 + kLineHeight, 17)) + ", \"ab\", 1, 4)");
    // In the text's colour, framed in role 4, opaque.
    EXPECT_EQ(context.Count("FrameRect"), 1);
    EXPECT_EQ(context.CallsNamed("FrameRect")[0], "FrameRect(" + R(TKRRect(0, 0, 100, 20)) + ")");
    EXPECT_EQ(context.CallsNamed("SetTransparency").front(), "SetTransparency(0)");
}

TEST_F(EditTextLayout, OnlyTheLinesThatMeetTheUpdateAreDrawn)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += (i ? "\rline" : "line") + std::to_string(i);
    TKFEditTextPart* field = Place("MLin 1\r\n", text, TKRRect(0, 0, 100, 150));
    context.ClearCalls();
    // Lines 3 and 4 lie at 30 to 44 and 44 to 58.
    field->DrawContent(&context, TKRRect(0, 31, 100, 57));
    const std::vector<std::string> texts = context.CallsNamed("DrawTextInRect");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "DrawTextInRect(" + R(TKRRect(2, 30, 37 + kLineHeight, 44)) + ", \"line2\", 1, 4)");
    EXPECT_EQ(texts[1],
              "DrawTextInRect(" + R(TKRRect(2, 44, 37 + kLineHeight, 58)) + ", \"line3\", 1, 4)");
}

TEST_F(EditTextLayout, ASelectionSplitsItsLineIntoThreeRuns)
{
    TKFEditTextPart* field = Place("", "abcd", TKRRect(0, 0, 100, 20));
    field->SetSelection(1, 3, 3, false);
    context.ClearCalls();
    field->DrawContent(&context, TKRRect(0, 0, 100, 20));
    const std::vector<std::string> texts = context.CallsNamed("DrawTextInRect");
    ASSERT_EQ(texts.size(), 3u);
    const int32_t room = kLineHeight;
    EXPECT_EQ(texts[0], "DrawTextInRect(" + R(TKRRect(2, 3, 9 + room, 17)) + ", \"a\", 1, 4)");
    EXPECT_EQ(texts[1], "DrawTextInRect(" + R(TKRRect(9, 3, 23 + room, 17)) + ", \"bc\", 1, 4)");
    EXPECT_EQ(texts[2], "DrawTextInRect(" + R(TKRRect(23, 3, 30 + room, 17)) + ", \"d\", 1, 4)");
    // Each run's own rectangle is erased first.
    const std::vector<std::string> erased = context.CallsNamed("EraseRect");
    for (const TKRRect& run : {TKRRect(2, 3, 9, 17), TKRRect(9, 3, 23, 17), TKRRect(23, 3, 30, 17)})
        EXPECT_NE(std::find(erased.begin(), erased.end(), "EraseRect(" + R(run) + ")"),
                  erased.end())
            << R(run);
}

TEST_F(EditTextLayout, DrawnWithoutAParentItRaisesABadParameter)
{
    TKRCountedPtr<TKFEditTextPart> loose = ReadField("", "ab");
    loose->SetBounds(TKRRect(0, 0, 100, 20), false, false);
    const RaisedError raised = Raised([&] { loose->DrawContent(&context, TKRRect(0, 0, 10, 10)); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, "krf/KFEditTextPart");
    // Hidden, it draws nothing and needs nothing.
    loose->SetShown(false, false);
    context.ClearCalls();
    loose->DrawContent(&context, TKRRect(0, 0, 10, 10));
    EXPECT_TRUE(context.Calls().empty());
}

TEST_F(EditTextLayout, AValueSetOnAFieldThatIsNotEditingShowsNoCaret)
{
    TKFEditTextPart* field = Place("", "abcdef", TKRRect(0, 0, 100, 20));
    field->SetSelection(2, 4, 4, false);
    field->SetValueAsString(TKRDynamicString("ab"), false);
    EXPECT_EQ(SelectionOf(field), (Selection{2, 2, 2})) << "limited to the new text";
    EXPECT_FALSE(field->IsCaretActive());
    context.ClearCalls();
    field->DrawContent(&context, TKRRect(0, 0, 100, 20));
    EXPECT_EQ(context.Count("DrawLine"), 0) << "no caret drawn";
    // Editing, the caret shows where the selection is empty.
    KFSetFirstResponder(field->AsResponder());
    field->SetSelection(1, 1, 1, false);
    EXPECT_TRUE(field->IsCaretActive());
    context.ClearCalls();
    field->DrawContent(&context, TKRRect(0, 0, 100, 20));
    EXPECT_EQ(context.CallsNamed("DrawLine"), std::vector<std::string>({"DrawLine(8, 16, 8, 3)"}));
}

TEST_F(EditTextLayout, WithoutAParentARevealRaisesAndTheFitWaitsForAContext)
{
    TKRCountedPtr<TKFEditTextPart> loose = ReadField("MLin 1\r\n", "ab\rcd");
    ASSERT_TRUE(loose->IsFillParent());
    const RaisedError raised = Raised([&] { loose->RevealRange(0, 0, true); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, "krf/KFEditTextPart");
    // No drawing context: the fit is left for later.
    loose->FitToText();
    EXPECT_FALSE(loose->IsLaidOut());
    EXPECT_EQ(loose->GetMinWidth(), 0);
    // In a window it measures its text: the widest line and a margin of 2 all round.
    TKFEditTextPart* placed = Place("MLin 1\r\n", "ab\rcdef", TKRRect(0, 0, 10, 10));
    placed->FitToText();
    EXPECT_TRUE(placed->IsLaidOut());
    EXPECT_EQ(placed->GetMinWidth(), 4 * kCharWidth + 4);
    EXPECT_EQ(placed->GetMinHeight(), 2 * kLineHeight + 4);
    TKRPoint size;
    placed->GetSize(size);
    EXPECT_EQ(size, TKRPoint(4 * kCharWidth + 4, 2 * kLineHeight + 4)) << "above its holder's size";
    // One line of its own never resizes itself.
    TKFEditTextPart* single = Place("", "abcdefghijklmnopqrstuvwxyz", TKRRect(0, 50, 40, 70));
    single->FitToText();
    EXPECT_TRUE(single->IsLaidOut());
    single->GetSize(size);
    EXPECT_EQ(size, TKRPoint(40, 20));
}

// ---- invalidation

TEST_F(EditTextLayout, ATypedCharacterInvalidatesTheOldCaretAndOneCharacter)
{
    TKFEditTextPart* field = Place("", "ab", TKRRect(10, 20, 110, 40));
    field->SetSelection(2, 2, 2, false);
    window->invalidated.clear();
    Press(field, 'c');
    EXPECT_EQ(FieldText(field), "abc");
    // The caret at 2 (its line at 15, a pixel either side, to the line's bottom), then
    // the new character from 16 to 23 and the pixel after the line's end.
    const std::vector<TKRRect> expected = {InWindow(field, TKRRect(14, 3, 16, 17)),
                                           InWindow(field, TKRRect(16, 3, 24, 17))};
    EXPECT_EQ(window->invalidated, expected);
}

TEST_F(EditTextLayout, ALineBreakInvalidatesFromItsPlaceToTheEnd)
{
    TKFEditTextPart* field = Place("MLin 1\r\n", "ab\rcd", TKRRect(10, 20, 110, 80));
    field->SetSelection(1, 1, 1, false);
    window->invalidated.clear();
    Press(field, 13);
    EXPECT_EQ(FieldText(field), "a\rb\rcd");
    // Across the part from the first line's top through the third line.
    const std::vector<TKRRect> expected = {InWindow(field, TKRRect(7, 2, 9, 16)),
                                           InWindow(field, TKRRect(0, 2, 100, 44))};
    EXPECT_EQ(window->invalidated, expected);
}

TEST_F(EditTextLayout, ASelectionChangeInvalidatesOnlyTheDifferences)
{
    TKFEditTextPart* field = Place("", "abcdef", TKRRect(10, 20, 110, 40));
    field->SetSelection(1, 1, 3, false);
    window->invalidated.clear();
    field->Select(1, 5, 5);
    // The end from 3 to 5 and the caret where it was.
    std::vector<TKRRect> expected = {InWindow(field, TKRRect(23, 3, 37, 17)),
                                     InWindow(field, TKRRect(7, 3, 9, 17))};
    EXPECT_EQ(window->invalidated, expected);

    // From a line's start the range reaches the part's left edge.
    window->invalidated.clear();
    field->Select(0, 5, 5);
    expected = {InWindow(field, TKRRect(0, 3, 9, 17))};
    EXPECT_EQ(window->invalidated, expected);

    window->invalidated.clear();
    field->SetSelection(2, 2, 2, false);
    EXPECT_TRUE(window->invalidated.empty()) << "without redraw";
}

TEST_F(EditTextLayout, TheBlinkShowsTheCaret32TicksHides32AndInvalidatesOnlyItsRectangle)
{
    TKFEditTextPart* field = Place("", "abc", TKRRect(10, 20, 110, 40));
    window->SetActiveState(true);
    input.now = 1000;
    field->SetSelection(3, 3, 3, false);
    // A caret move without shift restarts the period.
    Press(field, 28);
    ASSERT_EQ(SelectionOf(field), (Selection{2, 2, 2}));
    ASSERT_EQ(field->GetLastBlinkTick(), 1000u);
    ASSERT_TRUE(field->IsCaretActive());
    const TKRRect caret = InWindow(field, TKRRect(14, 3, 16, 17));
    std::string phases;
    for (uint32_t t = 1000; t <= 1000 + KFEditTextBlinkPeriod + 1; ++t) {
        input.now = t;
        window->invalidated.clear();
        window->redrawn.clear();
        EXPECT_TRUE(field->DoIdle(0, &context));
        if (t == 1000 + KFEditTextBlinkPeriod) {
            // The period ends: a new one starts from here, nothing is drawn.
            EXPECT_TRUE(window->invalidated.empty());
            EXPECT_EQ(field->GetLastBlinkTick(), t);
            phases += '|';
            continue;
        }
        EXPECT_EQ(window->invalidated, std::vector<TKRRect>({caret})) << t;
        EXPECT_EQ(window->redrawn, std::vector<TKFLeafPart*>({field})) << t;
        phases += field->IsCaretVisible() ? 'v' : '-';
    }
    EXPECT_EQ(phases, std::string(32, 'v') + std::string(32, '-') + "|v");
    // Phase 2 never blinks, nor does a caret of an inactive window.
    input.now = 2000;
    field->SetCaretVisible(true);
    window->invalidated.clear();
    field->DoIdle(2, &context);
    EXPECT_TRUE(window->invalidated.empty());
    window->SetActiveState(false);
    window->invalidated.clear();
    field->DoIdle(0, &context);
    EXPECT_TRUE(window->invalidated.empty());
}

} // namespace kfedittextlayouttest
