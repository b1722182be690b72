// The mouse in an edit text, pressed and dragged on a script (buttons and screen
// positions, one of each per poll of the tracking loop): a double click selects a word
// and a drag then extends it by words, shift extends the old selection from its far
// end, a plain click collapses it, a number field selects itself whole on a double
// click, and the word bounds of a text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KFEditTextLayoutTestSupport.h"
#include "controls/KFEditTextSelectMouseAction.h"
#include "lists/KFScrollPart.h"

namespace kfedittextmousetest {

using namespace kfedittexttest;
using namespace kfeditlayout;

class EditTextMouse : public EditTextStage {
protected:
    // Presses the field at the local point and runs the tracking over the local path,
    // the button held for one poll at each; the action that tracked, or null.
    bool Click(TKFEditTextPart* field, const TKRPoint& press, const std::vector<TKRPoint>& path,
               int16_t clicks = 1, bool shift = false)
    {
        // The script reads on from these counts.
        input.buttonReads = input.positionReads = 0;
        input.buttons.assign(path.size(), true);
        input.positions.clear();
        for (const TKRPoint& p : path)
            input.positions.push_back(OnScreen(field, p));
        TKRPlatformEvent event;
        event.clickCount = clicks;
        event.modifiers.shift = shift;
        TKFFlagPair result;
        field->HandleMouseDown(result, press, &event);
        EXPECT_TRUE(result.IsHandled());
        if (app->fDeferredActions.GetCount() == 0)
            return false;
        EXPECT_EQ(app->fDeferredActions.GetCount(), 1u);
        auto* action = dynamic_cast<TKFEditTextSelectMouseAction*>(app->fDeferredActions[0]);
        EXPECT_NE(action, nullptr);
        if (!action)
            return false;
        lastMode = action->GetMode();
        EXPECT_EQ(action->GetCommand(), KFEditTextSelectCommand);
        app->fDeferredActions.RemoveElements(0, 1);
        window->updateRects.clear();
        action->Dispatch();
        return true;
    }
    // Just right of character i's left edge, on a left-justified line of a field 20 high.
    static TKRPoint At(uint32_t i) { return TKRPoint(2 + 7 * int32_t(i) + 1, 10); }

    uint32_t lastMode = 0;
};

TEST_F(EditTextMouse, ADoubleClickSelectsAWordAndADragExtendsItByWords)
{
    TKFEditTextPart* field = Place("", "one two", TKRRect(10, 20, 110, 40));
    ASSERT_TRUE(Click(field, At(5), {At(5)}, 2));
    EXPECT_EQ(lastMode, KFEditTextSelectWords);
    EXPECT_EQ(SelectionOf(field), (Selection{4, 7, 7}));
    // Each step has the window draw what it invalidated at once.
    EXPECT_FALSE(window->updateRects.empty());
    EXPECT_EQ(window->updateRects.back(), TKRRect(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN));

    // Dragged left into the first word, both words from its start.
    ASSERT_TRUE(Click(field, At(5), {At(5), At(1)}, 2));
    EXPECT_EQ(SelectionOf(field), (Selection{0, 0, 7}));
    // And back right of the word: the double-clicked word stays selected.
    ASSERT_TRUE(Click(field, At(5), {At(1), At(6)}, 2));
    EXPECT_EQ(SelectionOf(field), (Selection{4, 7, 7}));
}

TEST_F(EditTextMouse, ShiftExtendsFromTheFarEndAndAPlainClickCollapses)
{
    TKFEditTextPart* field = Place("", "one two", TKRRect(10, 20, 110, 40));
    field->SetSelection(4, 7, 7, false);
    ASSERT_TRUE(Click(field, At(1), {At(1)}, 1, true));
    EXPECT_EQ(lastMode, KFEditTextSelectCharacters + KFEditTextSelectExtend);
    EXPECT_EQ(SelectionOf(field), (Selection{1, 1, 7})) << "from its end";
    // After the start, from its start.
    field->SetSelection(1, 3, 3, false);
    ASSERT_TRUE(Click(field, At(5), {At(5)}, 1, true));
    EXPECT_EQ(SelectionOf(field), (Selection{1, 5, 5}));

    ASSERT_TRUE(Click(field, At(3), {At(3)}));
    EXPECT_EQ(lastMode, KFEditTextSelectCharacters);
    EXPECT_EQ(SelectionOf(field), (Selection{3, 3, 3}));
    EXPECT_TRUE(field->IsCaretActive());
    // A drag selects characters either way from the press.
    ASSERT_TRUE(Click(field, At(3), {At(3), At(5)}));
    EXPECT_EQ(SelectionOf(field), (Selection{3, 5, 5}));
    ASSERT_TRUE(Click(field, At(3), {At(3), At(1)}));
    EXPECT_EQ(SelectionOf(field), (Selection{1, 1, 3}));
    EXPECT_FALSE(field->IsCaretActive());
}

TEST_F(EditTextMouse, ADragInvalidatesOnlyWhatTheSelectionGainsAndLoses)
{
    TKFEditTextPart* field = Place("", "abcdef", TKRRect(10, 20, 110, 40));
    field->SetSelection(2, 2, 2, false);
    window->invalidated.clear();
    EXPECT_TRUE(field->TrackSelection(&context, 2, 4, KFEditTextSelectCharacters, true));
    // The end from 2 to 4 and the caret it leaves at 2.
    std::vector<TKRRect> expected = {InWindow(field, TKRRect(16, 3, 30, 17)),
                                     InWindow(field, TKRRect(14, 3, 16, 17))};
    EXPECT_EQ(window->invalidated, expected);
    window->invalidated.clear();
    EXPECT_TRUE(field->TrackSelection(&context, 2, 3, KFEditTextSelectCharacters, true));
    expected = {InWindow(field, TKRRect(23, 3, 30, 17)), InWindow(field, TKRRect(28, 3, 30, 17))};
    EXPECT_EQ(window->invalidated, expected);
    window->invalidated.clear();
    EXPECT_FALSE(field->TrackSelection(&context, 2, 3, KFEditTextSelectCharacters, true));
    EXPECT_TRUE(window->invalidated.empty()) << "nothing changed";
}

TEST_F(EditTextMouse, ADoubleClickInANumberFieldSelectsItWhole)
{
    TKFEditTextPart* number = Place("TxtK 1\r\n", "1234", TKRRect(10, 20, 110, 40));
    number->SetSelection(1, 1, 1, false);
    EXPECT_FALSE(Click(number, At(1), {At(1)}, 2));
    EXPECT_EQ(SelectionOf(number), (Selection{0, 4, 4}));
    // One click still tracks.
    EXPECT_TRUE(Click(number, At(1), {At(1)}));
    EXPECT_EQ(SelectionOf(number), (Selection{1, 1, 1}));
}

TEST_F(EditTextMouse, TheActionTracksWithTheEnclosingScroller)
{
    TKRCountedPtr<TKFScrollPart> scroller;
    TKFScrollPart::Create(scroller);
    scroller->SetBounds(TKRRect(0, 0, 200, 100), false, false);
    window->AddChild(scroller);
    TKFEditTextPart* field = Place("", "abc", TKRRect(10, 10, 110, 30), scroller);
    TKRPlatformEvent event;
    event.clickCount = 1;
    std::unique_ptr<TKFEditTextSelectMouseAction> action(
        field->MakeSelectAction(TKRPoint(5, 5), &event));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->GetScroller(), scroller.Get());
    EXPECT_EQ(action->GetTrackedPart(), field);
    EXPECT_EQ(action->GetEditText(), field);
    EXPECT_EQ(action->GetWordStart(), 1u);
    EXPECT_EQ(action->GetWordEnd(), 1u);
    EXPECT_EQ(action->GetInitialPoint(), TKRPoint(5, 5));
}

TEST_F(EditTextMouse, WordBoundsStopAtBlanksAndLineBreaks)
{
    TKFEditTextPart* field = Place("MLin 1\r\n", "one two\rthree", TKRRect(10, 20, 110, 80));
    const struct {
        uint32_t index, start, end;
    } cases[] = {
        {0, 0, 2},   {2, 0, 2},   {3, 4, 6}, // a blank starts the next word
        {5, 4, 6},   {7, 8, 12},  {8, 8, 12},
        {12, 8, 12}, {13, 8, 12}, {14, 13, 13}, // past the end: the length
    };
    for (const auto& c : cases) {
        uint32_t start = 99, end = 99;
        field->GetWordBounds(c.index, start, end);
        EXPECT_EQ(start, c.start) << "index " << c.index;
        EXPECT_EQ(end, c.end) << "index " << c.index;
    }
    TKFEditTextPart* empty = Place("", "", TKRRect(10, 100, 110, 120));
    uint32_t start = 9, end = 9;
    empty->GetWordBounds(0, start, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

} // namespace kfedittextmousetest
