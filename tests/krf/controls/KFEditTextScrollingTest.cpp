// Fields of several lines: one that fills a scroll part asks it (message 8) to show the
// caret as the text runs past the view's edge, two thirds across the view, and grows
// with its text; Up and Down keep their column across short lines; Page up and Page
// down move by the parent's height in lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFEditTextLayoutTestSupport.h"
#include "lists/KFScrollPart.h"
#include "parts/KFContainerMessages.h"

namespace kfedittextscrollingtest {

using namespace kfedittexttest;
using namespace kfeditlayout;

constexpr int16_t kUp = 30;
constexpr int16_t kDown = 31;
constexpr int16_t kLeft = 28;
constexpr int16_t kPageUp = 11;
constexpr int16_t kPageDown = 12;

// Notes every reveal request before it scrolls.
class RevealLog : public TKFScrollPart {
public:
    using TKFScrollPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageRevealRect && data) {
            const auto* request = reinterpret_cast<const KFRevealRequest*>(data);
            requests.push_back(*request->rect);
            horizontalEnds.push_back(request->horizontalEnd);
            verticalEnds.push_back(request->verticalEnd);
            senders.push_back(sender);
        }
        return TKFScrollPart::HandleMessage(code, sender, data);
    }
    std::vector<TKRRect> requests;
    std::vector<int32_t> horizontalEnds;
    std::vector<int32_t> verticalEnds;
    std::vector<TKFResponder*> senders;
};

class EditTextScrolling : public EditTextStage {
protected:
    // A field of several lines filling a scroll part of 200 x 100 at (0, 0).
    TKFEditTextPart* InScroller(const std::string& text)
    {
        TKRCountedPtrOut<RevealLog>(&scroller).AdoptNew(new RevealLog);
        scroller->SetBounds(TKRRect(0, 0, 200, 100), false, false);
        window->AddChild(scroller);
        TKRCountedPtr<TKFEditTextPart> field = ReadField("MLin 1\r\n", text);
        scroller->AddChild(field);
        field->SetBounds(TKRRect(0, 0, 200, 100), false, false);
        field->FitToText();
        fields.push_back(field);
        return field.Get();
    }
    void TearDown() override
    {
        scroller = nullptr;
        EditTextStage::TearDown();
    }
    static int32_t Width(TKFLeafPart* part)
    {
        TKRPoint size;
        part->GetSize(size);
        return size.x;
    }

    TKRCountedPtr<RevealLog> scroller;
};

TEST_F(EditTextScrolling, TypingPastTheRightEdgeScrollsTheCaretTwoThirdsAcross)
{
    // The first line makes the content wide; the typing happens on the second.
    TKFEditTextPart* field = InScroller(std::string(100, 'w') + "\r");
    EXPECT_TRUE(field->IsFillParent());
    EXPECT_EQ(Width(field), 100 * kCharWidth + 4) << "fitted to its widest line";
    field->SetSelection(101, 101, 101, false);
    scroller->requests.clear();
    // 28 characters end at 198, within the view less its 2-pixel sides.
    for (int i = 0; i < 28; ++i)
        Press(field, 'x');
    EXPECT_TRUE(scroller->requests.empty());
    EXPECT_EQ(scroller->GetScrollOffset(), TKRPoint(0, 0));

    Press(field, 'x');
    ASSERT_EQ(scroller->requests.size(), 1u);
    // The caret's place (2 + 29 x 7 = 205) two thirds into the request, the width of
    // the view less its sides (196) wide, as high as its line.
    const int32_t c = 205, w = 196;
    EXPECT_EQ(scroller->requests[0], TKRRect(c - 2 * w / 3, 16, c + w / 3, 30));
    EXPECT_EQ(scroller->horizontalEnds[0], 0);
    EXPECT_EQ(scroller->verticalEnds[0], 0) << "the caret is at the start";
    EXPECT_EQ(scroller->senders[0], field->AsResponder());
    // The scroller shows the request's end at its right edge: the caret at 135 of 200.
    EXPECT_EQ(scroller->GetScrollOffset(), TKRPoint(c + w / 3 - 200, 0));
    TKRPoint caret(c, 20);
    field->LocalToRootPoint(caret);
    EXPECT_EQ(caret.x, 135);

    // Home brings the start back into view.
    Press(field, 1);
    EXPECT_EQ(scroller->GetScrollOffset(), TKRPoint(0, 0));
}

TEST_F(EditTextScrolling, OnlyAFieldThatFillsItsParentAsksToBeRevealed)
{
    TKRCountedPtrOut<RevealLog>(&scroller).AdoptNew(new RevealLog);
    scroller->SetBounds(TKRRect(0, 0, 200, 100), false, false);
    window->AddChild(scroller);
    TKRCountedPtr<TKFEditTextPart> field = ReadField("", std::string(60, 'x'));
    scroller->AddChild(field);
    field->SetBounds(TKRRect(0, 0, 500, 20), false, false);
    fields.push_back(field);
    ASSERT_FALSE(field->IsFillParent());
    field->Select(60, 60, 60);
    EXPECT_TRUE(scroller->requests.empty());
    EXPECT_EQ(scroller->GetScrollOffset(), TKRPoint(0, 0));
}

TEST_F(EditTextScrolling, AFieldThatFillsItsScrollerGrowsWithItsText)
{
    TKFEditTextPart* field = InScroller("ab");
    EXPECT_EQ(Width(field), 200) << "as wide as the view while its text is narrower";
    field->SetSelection(2, 2, 2, false);
    for (int i = 0; i < 40; ++i)
        Press(field, 'x');
    EXPECT_EQ(Width(field), 42 * kCharWidth + 4);
    EXPECT_EQ(scroller->GetContentBounds().right, 42 * kCharWidth + 4);
    // A line more for each line break, and one more after a break at the end.
    TKRPoint size;
    field->GetSize(size);
    EXPECT_EQ(size.y, 100);
    for (int i = 0; i < 7; ++i)
        Press(field, 13);
    field->GetSize(size);
    EXPECT_EQ(size.y, 9 * kLineHeight + 4);
    EXPECT_EQ(field->GetMinHeight(), 9 * kLineHeight + 4);
    // The caret on its new last line is in view.
    EXPECT_GT(scroller->GetScrollOffset().y, 0);
    TKRPoint bottom, top;
    field->GetCaretPoints(&context, bottom, top);
    field->LocalToRootPoint(bottom);
    EXPECT_LE(bottom.y, 100);
}

TEST_F(EditTextScrolling, UpAndDownKeepTheColumnAcrossShortLines)
{
    TKFEditTextPart* field = Place("MLin 1\r\n", "abcdef\rxy\rabcdef", TKRRect(0, 0, 100, 100));
    field->SetSelection(5, 5, 5, false);
    const struct {
        int16_t key;
        uint32_t caret;
    } steps[] = {{kDown, 9}, {kDown, 15}, {kUp, 9}, {kUp, 5}};
    for (const auto& step : steps) {
        Press(field, step.key);
        EXPECT_EQ(SelectionOf(field), (Selection{step.caret, step.caret, step.caret}))
            << "key " << step.key;
        EXPECT_EQ(field->GetGoalColumn(), 1 + 5 * kCharWidth);
    }
    // Shift extends; another key forgets the column.
    Press(field, kDown, Shift());
    EXPECT_EQ(SelectionOf(field), (Selection{5, 9, 9}));
    Press(field, kLeft);
    EXPECT_EQ(field->GetGoalColumn(), -1);
    EXPECT_EQ(SelectionOf(field), (Selection{8, 8, 8}));
    Press(field, kUp);
    EXPECT_EQ(SelectionOf(field), (Selection{1, 1, 1})) << "the new column";

    // At the first and the last position a selection collapses unless shift is down.
    field->SetSelection(0, 0, 3, false);
    Press(field, kUp, Shift());
    EXPECT_EQ(SelectionOf(field), (Selection{0, 0, 3}));
    Press(field, kUp);
    EXPECT_EQ(SelectionOf(field), (Selection{0, 0, 0}));
    field->SetSelection(12, 16, 16, false);
    Press(field, kDown);
    EXPECT_EQ(SelectionOf(field), (Selection{16, 16, 16}));
}

TEST_F(EditTextScrolling, PagesMoveByTheParentsHeightInLines)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += (i ? "\rrow" : "row") + std::to_string(i % 10);
    // 100 / 14: seven lines a page. Line n starts at 5 (n - 1).
    TKFEditTextPart* field = Place("MLin 1\r\n", text, TKRRect(0, 0, 100, 100));
    const struct {
        const char* name;
        uint32_t from;
        int16_t key;
        uint32_t to;
    } cases[] = {
        {"page up on the first page", 12, kPageUp, 0},
        {"page up from line 9 to line 2", 42, kPageUp, 5},
        {"page down from line 3 to line 10", 12, kPageDown, 45},
        {"page down to the last line but one", 57, kPageDown, 90},
        {"page down past the end", 72, kPageDown, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->SetSelection(c.from, c.from, c.from, false);
        EXPECT_TRUE(Press(field, c.key));
        EXPECT_EQ(SelectionOf(field), (Selection{c.to, c.to, c.to}));
    }
    // Shift plays no part; one line has no pages.
    field->SetSelection(12, 12, 14, false);
    Press(field, kPageDown, Shift());
    EXPECT_EQ(SelectionOf(field), (Selection{45, 45, 45}));
    TKFEditTextPart* single = Place("", "abc", TKRRect(0, 120, 100, 140));
    EXPECT_FALSE(single->HandleTextKey(kPageDown, Modifiers()));
}

} // namespace kfedittextscrollingtest
