// The list part's drawing into a recording context: the background, only the cells
// that meet the update, the selection's colour or the owner's kind 1 messages of a
// custom-draw list, the context each message holds, and the cursor line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFListTestSupport.h"
#include "KRGlobals.h"
#include "parts/KFSchemeColor.h"
#include "support/KRRecordingContext.h"

namespace kflistpartdrawingtest {

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }
std::string C(const TKRColorRGB16& c) { return KRRecordingContext::Text(c); }

const TKRColorRGB16& Background() { return KFSchemeRoleColor(22); }
const TKRColorRGB16& Selection() { return KFSchemeRoleColor(17); }

// The background colour set last before each erase of the rectangle.
std::vector<std::string> BackColoursOfErases(const KRRecordingContext& context, const TKRRect& rect)
{
    std::vector<std::string> colours;
    std::string back = "none";
    const std::string erase = "EraseRect(" + R(rect) + ")";
    const std::string set = "SetBackColor(";
    for (const std::string& call : context.Calls()) {
        if (call.compare(0, set.size(), set) == 0)
            back = call.substr(set.size(), call.size() - set.size() - 1);
        else if (call == erase)
            colours.push_back(back);
    }
    return colours;
}

class ListDrawing : public KFListFixture {
protected:
    void SetUp() override
    {
        KFListFixture::SetUp();
        // Colours of their own, so that the roles cannot be mistaken for each other.
        savedScheme = g_KRColorScheme;
        g_KRColorScheme.SetBackgroundColor(TKRColorRGB16(0x8000, 0x9000, 0xA000));
        g_KRColorScheme.SetHighlightColor(TKRColorRGB16(0x1000, 0x2000, 0xF000));
        ASSERT_NE(C(Background()), C(Selection()));
    }
    void TearDown() override
    {
        g_KRColorScheme = savedScheme;
        KFListFixture::TearDown();
    }
    TKRRect Cell(int32_t cell)
    {
        TKRRect r;
        list->GetCellRect(cell, r);
        return r;
    }

    TKRColorScheme savedScheme;
    KFTestContext context;
};

TEST_F(ListDrawing, AnUpdateOverThreeCellsOfAThousandDrawsThoseThreeOnly)
{
    ASSERT_EQ(list->InsertCells(0, 1000, false), KRNoErr);
    const TKRColorRGB16 before(1, 2, 3);
    context.SetBackColor(before);
    context.ClearCalls();
    const TKRRect update(0, 165, 200, 208);
    list->DrawContent(&context, update);

    ASSERT_EQ(owner->messages.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const KFSeenListMessage& m = owner->messages[size_t(i)];
        EXPECT_EQ(m.kind, KFListDrawCell);
        EXPECT_EQ(m.cell, 10 + i);
        EXPECT_EQ(R(m.cellRect), R(Cell(10 + i)));
        EXPECT_EQ(m.argument.selected, 0);
        EXPECT_EQ(m.context, &context);
        EXPECT_EQ(C(m.backColor), C(Background()));
        EXPECT_EQ(BackColoursOfErases(context, Cell(10 + i)),
                  std::vector<std::string>{C(Background())});
    }
    // The record held the context for the call.
    const uint32_t after = context.AddRef() - 1;
    context.Release();
    EXPECT_EQ(owner->messages[0].contextReferences, after + 1);
    // The update first, then each cell clipped to its part of the update, in root
    // coordinates, and the clip put back after it.
    EXPECT_EQ(BackColoursOfErases(context, update), std::vector<std::string>{C(Background())});
    const std::string unlimited = "ClipToRect([-32767 -32767 32767 32767])";
    EXPECT_EQ(context.CallsNamed("ClipToRect"),
              (std::vector<std::string>{"ClipToRect([10 185 210 196])", unlimited,
                                        "ClipToRect([10 196 210 212])", unlimited,
                                        "ClipToRect([10 212 210 228])", unlimited}));
    // The context's colours are as they were.
    TKRColorRGB16 back;
    context.GetBackColor(back);
    EXPECT_EQ(back, before);
}

TEST_F(ListDrawing, SelectedCellsAreFilledWithTheSelectionColour)
{
    list->InsertCells(0, 4, false);
    list->SetMultipleSelection(true);
    list->SelectCell(1, true, false);
    list->SelectCell(3, true, false);
    owner->Clear();
    context.ClearCalls();
    list->DrawContent(&context, TKRRect(0, 0, 200, 64));
    for (int32_t cell = 0; cell < 4; ++cell) {
        const bool selected = cell == 1 || cell == 3;
        EXPECT_EQ(BackColoursOfErases(context, Cell(cell)),
                  std::vector<std::string>{C(selected ? Selection() : Background())})
            << cell;
    }
    ASSERT_EQ(owner->messages.size(), 4u);
    for (const KFSeenListMessage& m : owner->messages) {
        EXPECT_EQ(m.kind, KFListDrawCell);
        EXPECT_EQ(m.argument.selected, m.cell == 1 || m.cell == 3) << m.cell;
    }
    EXPECT_EQ(C(owner->messages[1].backColor), C(Selection()));
}

TEST_F(ListDrawing, ACustomDrawListLeavesTheSelectionToItsOwner)
{
    list->InsertCells(0, 4, false);
    list->SetMultipleSelection(true);
    list->SetCustomDraw(true);
    list->SelectCell(1, true, false);
    list->SelectCell(3, true, false);
    owner->Clear();
    context.ClearCalls();
    list->DrawContent(&context, TKRRect(0, 0, 200, 64));
    // Every cell in the background colour.
    for (int32_t cell = 0; cell < 4; ++cell)
        EXPECT_EQ(BackColoursOfErases(context, Cell(cell)),
                  std::vector<std::string>{C(Background())})
            << cell;
    // Kind 1 right after kind 0 for each selected cell.
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (const KFSeenListMessage& m : owner->messages)
        seen.push_back({m.kind, m.cell});
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{
                        {0, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}, {1, 3}}));
    const KFSeenListMessage& selection = owner->messages[2];
    EXPECT_EQ(R(selection.cellRect), R(Cell(1)));
    EXPECT_EQ(selection.argument.selected, 1);
    EXPECT_EQ(C(selection.backColor), C(Background()));
    EXPECT_EQ(selection.context, &context);
}

TEST_F(ListDrawing, OneCellIsDrawnOnItsOwnOnlyWhenItCanBeSeen)
{
    list->InsertCells(0, 20, false); // the owner shows cells 0 to 12
    list->SelectCell(2, true, false);
    owner->Clear();
    list->DrawCellAt(&context, 2);
    ASSERT_EQ(owner->messages.size(), 1u);
    EXPECT_EQ(owner->messages[0].cell, 2);
    EXPECT_EQ(BackColoursOfErases(context, Cell(2)), std::vector<std::string>{C(Selection())});
    EXPECT_EQ(context.CallsNamed("ClipToRect"),
              (std::vector<std::string>{"ClipToRect([10 52 210 68])",
                                        "ClipToRect([-32767 -32767 32767 32767])"}));
    owner->Clear();
    list->DrawCellAt(&context, 15);
    list->DrawCellAt(&context, 20);
    EXPECT_TRUE(owner->messages.empty());

    // The owner's selection only for a custom-draw list.
    list->DrawCustomCellAt(&context, 2, true);
    EXPECT_TRUE(owner->messages.empty());
    list->SetCustomDraw(true);
    list->DrawCustomCellAt(&context, 2, true);
    ASSERT_EQ(owner->messages.size(), 1u);
    EXPECT_EQ(owner->messages[0].kind, KFListDrawSelection);
    EXPECT_EQ(C(owner->messages[0].backColor), C(Background()));
}

TEST_F(ListDrawing, AShownCursorLineIsBlack)
{
    list->SetShowsCursorLine(true);
    list->InsertCells(0, 3, false);
    list->SelectCell(1, true, false);
    window->SetActiveState(true);
    const TKRRect line(0, 19, 200, 22);
    EXPECT_EQ(R(list->GetCursorLineRect()), R(line));
    const std::string black = "FillRectWithColor(" + R(line) + ", rgb(0000,0000,0000))";

    // Hidden: no line.
    list->DrawContent(&context, TKRRect(0, 0, 200, 57));
    EXPECT_EQ(context.Count("FillRectWithColor"), 0);
    // Shown by the blink: drawn after the cells.
    input.now = list->GetBlinkReference() + 3;
    list->BlinkCursorLine(1);
    ASSERT_TRUE(list->IsCursorShown());
    context.ClearCalls();
    list->DrawContent(&context, TKRRect(0, 0, 200, 57));
    EXPECT_EQ(context.CallsNamed("FillRectWithColor"), std::vector<std::string>{black});
    // Without the cursor line the phase is not drawn.
    list->SetShowsCursorLine(false);
    context.ClearCalls();
    list->DrawContent(&context, TKRRect(0, 0, 200, 57));
    EXPECT_EQ(context.Count("FillRectWithColor"), 0);
}

} // namespace kflistpartdrawingtest
