// The list part driven by scripted mouse, keys and clock: plain, shift and control
// presses with their tracking, double clicks, the drag out of a drag-and-drop list and
// the reordering drag with its drop line, the arrows, Home and End, a reveal in a
// scroll part, the key focus, the blink and the mouse cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KFListTestSupport.h"
#include "KRCursor.h"
#include "lists/KFScrollPart.h"
#include "parts/KFPartDragger.h"
#include "support/KRRecordingContext.h"

namespace kflistparteventstest {

// Feeds presses, keys, ticks and mouse positions to a list part and checks its selection, cursor
// position, drawing and the messages its owner receives. Most tests share a fixture that fills the
// list with 20 cells; a press loads the scripted button and position reads first, then dispatches
// one mouse down that plays them through to the release. The tables run their cases on one list,
// so each case puts modes, enabled cells and selection back before it acts. Recorded messages and
// rectangles are cleared after the setup and before the action, since the setup produces them too.
// Cells are 16 pixels high, or 19 apart with the cursor line shown, and the list starts at (10,
// 20) in root coordinates, which is where the expected rectangles come from.
std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// The base fixture supplies the list, its owner, the window and the scripted input. The helpers
// here take local points, and cell numbers stand for the middles of those cells.
class ListEvents : public KFListFixture {
protected:
    void SetUp() override
    {
        KFListFixture::SetUp();
        // Twenty cells of 16 pixels make 320, but the owner is 200 high, so cell 12 (192 to 208)
        // is cut off and cell 13 is the first one wholly out of sight. Cell 15 serves as the
        // hidden cell in the tests below.
        ASSERT_EQ(list->InsertCells(0, 20, false), KRNoErr); // cells 0 to 12 can be seen
    }
    // A press at the local point, with the mouse held over the cells given (their
    // middles) and then released.
    TKFFlagPair Press(const TKRPoint& point, const std::vector<int32_t>& over = {},
                      bool shift = false, bool control = false, int16_t clicks = 1)
    {
        std::vector<TKRPoint> where;
        // The scripted mouse answers in screen coordinates while the press point stays local, so
        // the cells' middles are converted here and the press point is not.
        for (int32_t cell : over) {
            const TKRPoint m = Middle(cell);
            where.push_back(Screen(m.x, m.y));
        }
        return PressAlong(point, where, shift, control, clicks);
    }
    // The same with the mouse at the screen points given.
    TKFFlagPair PressAlong(const TKRPoint& point, const std::vector<TKRPoint>& where,
                           bool shift = false, bool control = false, int16_t clicks = 1)
    {
        // The read counters go back to 0 so that this press plays its script from the start, not
        // from where the last one stopped.
        input.buttonReads = 0;
        input.positionReads = 0;
        // One button read that finds it down for each position; after those the button counts as
        // released. With no positions the press is a plain click: three cells in the list mean
        // three reads held, then the release.
        input.buttons.assign(where.size(), true);
        input.positions = where;
        TKRPlatformEvent event;
        event.modifiers.shift = shift;
        event.modifiers.control = control;
        event.clickCount = clicks;
        TKFFlagPair result;
        list->DispatchMouseDown(result, point, &event);
        return result;
    }
    // Returns whether the key was taken by anyone. A key the list passes on and the owner takes
    // gives true as well, so tests look at the owner's keys to tell the two apart.
    bool Key(int16_t character, bool control = false)
    {
        TKRPlatformEvent event;
        event.character = character;
        event.modifiers.control = control;
        return list->HandleCommandKey(&event);
    }
    std::vector<KFSeenListMessage> Kind(int32_t kind) { return owner->MessagesOfKind(kind); }
};

// Three cells are deselected and one selected, yet the owner hears of one change only. Multiple
// selection has to be on before SelectOnly can leave three cells selected.
TEST_F(ListEvents, APlainClickSelectsTheCellAloneAndTakesTheFocus)
{
    list->SetMultipleSelection(true);
    SelectOnly({1, 5, 7});
    owner->Clear();
    const TKFFlagPair result = Press(Middle(2));
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond());
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
    EXPECT_EQ(list->GetCursorPosition(), 2);
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 1);
    EXPECT_EQ(KFGetFirstResponderPtr(), list->AsResponder());
    // The window is asked to draw at once before the mouse is tracked.
    ASSERT_FALSE(window->updateRects.empty());
    // Checked as the last update request, since earlier ones may come from the selection's own
    // drawing.
    EXPECT_EQ(R(window->updateRects.back()), R(KFUpdateNowRect));
}

// A press counts as handled even when it selects nothing, so it does not go on to another part.
// Each step starts from cell 3 selected and expects it untouched.
TEST_F(ListEvents, APressThatCannotSelectIsTakenAndChangesNothing)
{
    SelectOnly({3});
    // Neither selection mode.
    list->SetSingleSelection(false);
    EXPECT_TRUE(Press(Middle(5)).IsHandled());
    EXPECT_EQ(Selected(), std::vector<int32_t>{3});
    // Outside the part.
    list->SetSingleSelection(true);
    // The 20 cells end at 320, so y 400 is below the list.
    EXPECT_TRUE(Press(TKRPoint(20, 400)).IsHandled());
    EXPECT_EQ(Selected(), std::vector<int32_t>{3});
    // A disabled cell and one out of sight: not selected either.
    list->SetCellEnabled(4, false);
    // Cell 4 is in sight but disabled; cell 15 is enabled but its middle, at 248, lies below the
    // owner's 200 pixels.
    Press(Middle(4));
    Press(Middle(15));
    EXPECT_EQ(Selected(), std::vector<int32_t>{3});
    // An empty list.
    list->RemoveCells(0, -1, false);
    // With no cells there is nothing under the point to find, and the press must still come back
    // handled.
    EXPECT_TRUE(Press(TKRPoint(5, 5)).IsHandled());
}

// One press: the modes and selection before it, the modifiers, the cell pressed, the cells the
// mouse passes while held, and the selection expected after the release.
struct PressCase {
    const char* name;
    bool multiple, disjoint;
    std::vector<int32_t> before;
    std::vector<int32_t> disabled;
    bool shift, control;
    int32_t cell;
    std::vector<int32_t> over; // while the button is held
    std::vector<int32_t> after;
};

TEST_F(ListEvents, ShiftExtendsControlTogglesAndAPlainPressTracks)
{
    // Shift works from an anchor: with 6 selected, a press on 8 gives 6 to 8, and dragging over 7,
    // 5 and 4 turns the range round to 4 to 6. Control takes its direction from the first cell:
    // with 5, 6, 7 and 9 selected, pressing 5 turns it off, so 6 and 7 go off too and 9 remains.
    // Going back over a cell does not toggle it again, as the path 6, 7, 6 shows.
    const PressCase cases[] = {
        // A cell inside the range that is not selected: the range ends there.
        {"shift on a gap inside 3-6 shrinks the range to it",
         true,
         false,
         {3, 4, 6},
         {},
         true,
         false,
         5,
         {},
         {3, 4, 5}},
        {"shift before 3-6 extends it to the cell",
         true,
         false,
         {3, 4, 5, 6},
         {},
         true,
         false,
         1,
         {},
         {1, 2, 3, 4, 5, 6}},
        {"shift after 3-6 extends it",
         true,
         false,
         {3, 4, 5, 6},
         {},
         true,
         false,
         8,
         {},
         {3, 4, 5, 6, 7, 8}},
        {"shift on a selected cell clears all",
         true,
         false,
         {3, 4, 5, 6},
         {},
         true,
         false,
         4,
         {},
         {}},
        {"shift on a cell out of sight clears all", true, false, {3}, {}, true, false, 15, {}, {}},
        {"shift with nothing selected takes the cell",
         true,
         false,
         {},
         {},
         true,
         false,
         4,
         {},
         {4}},
        {"shift dragged down and back",
         true,
         false,
         {},
         {},
         true,
         false,
         3,
         {4, 5, 6, 5, 4},
         {3, 4}},
        {"shift dragged across the anchor",
         true,
         false,
         {6},
         {},
         true,
         false,
         8,
         {7, 5, 4},
         {4, 5, 6}},
        {"shift passes a disabled cell by",
         true,
         false,
         {2},
         {4},
         true,
         false,
         6,
         {},
         {2, 3, 5, 6}},
        {"shift without multiple selection is a plain click",
         false,
         false,
         {3},
         {},
         true,
         false,
         5,
         {},
         {5}},
        {"control toggles a cell on", true, true, {2}, {}, false, true, 4, {}, {2, 4}},
        {"control toggles a cell off", true, true, {2, 4}, {}, false, true, 4, {}, {2}},
        {"control dragged turns the cells passed on",
         true,
         true,
         {},
         {},
         false,
         true,
         5,
         {6, 7, 6},
         {5, 6, 7}},
        {"control dragged turns the cells passed off",
         true,
         true,
         {5, 6, 7, 9},
         {},
         false,
         true,
         5,
         {6, 7},
         {9}},
        {"control passes a disabled cell by", true, true, {}, {6}, false, true, 5, {6, 7}, {5, 7}},
        {"control without disjoint selection is a plain click",
         true,
         false,
         {2},
         {},
         false,
         true,
         4,
         {},
         {4}},
        {"a plain press in a multiple selection",
         true,
         false,
         {1, 2, 3},
         {},
         false,
         false,
         5,
         {},
         {5}},
        {"the selection follows a plain press", false, false, {}, {}, false, false, 2, {3, 4}, {4}},
        // The cell left is the one deselected, whatever lay between.
        {"over a disabled cell", true, false, {}, {3}, false, false, 2, {3, 4}, {4}},
        {"out of sight and back", true, false, {}, {}, false, false, 2, {15, 5}, {5}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        list->SetMultipleSelection(c.multiple);
        list->SetDisjointSelection(c.disjoint);
        // The case before may have left cells disabled, so all are enabled before the selection is
        // made; this case's own disabled cells follow only after it.
        for (int32_t i = 0; i < list->GetCellCount(); ++i)
            list->SetCellEnabled(i, true);
        SelectOnly(c.before);
        for (int32_t cell : c.disabled)
            list->SetCellEnabled(cell, false);
        owner->Clear();
        EXPECT_TRUE(Press(Middle(c.cell), c.over, c.shift, c.control).IsHandled());
        EXPECT_EQ(Selected(), c.after);
        // Holds for the cases that end with nothing selected as well: clearing the selection with
        // shift is also a change the owner is told of.
        EXPECT_EQ(owner->Count(KFPartMessageValueChanged) > 0, true);
        EXPECT_TRUE(owner->messages.empty()) << "no cell message";
    }
}

// A drag over several cells changes the selection step by step, but the owner should see one
// change per gesture, not one per cell.
TEST_F(ListEvents, TheRangeAndTogglePressesBroadcastOnceAtTheirEnd)
{
    list->SetMultipleSelection(true);
    list->SetDisjointSelection(true);
    SelectOnly({3});
    owner->Clear();
    // Shift on 6 extends the range from 3, and the drag takes it on to 8.
    Press(Middle(6), {7, 8}, true, false);
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 1);
    owner->Clear();
    Press(Middle(10), {11, 12}, false, true);
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 1);
    // The control drag adds 10 to 12 to the range of the first press. Cell 9 was in neither
    // gesture and stays out.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 10, 11, 12}));
}

// Only the second click of the pair is sent here. That click reports the cell and leaves the
// selection alone, which is why 1 stays selected although 3 was pressed.
TEST_F(ListEvents, ADoubleClickSendsKind3ThenValueChanged)
{
    SelectOnly({1});
    owner->Clear();
    Press(Middle(3), {}, false, false, 2);
    std::vector<uint32_t> codes;
    // The owner also receives codes that do not matter here, so just these two are kept, in the
    // order they arrived.
    for (uint32_t code : owner->codes)
        if (code == KFPartMessageList || code == KFPartMessageValueChanged)
            codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{KFPartMessageList, KFPartMessageValueChanged}));
    ASSERT_EQ(Kind(KFListCellDoubleClicked).size(), 1u);
    EXPECT_EQ(Kind(KFListCellDoubleClicked)[0].cell, 3);
    EXPECT_EQ(Selected(), std::vector<int32_t>{1}) << "the first click selects";
}

// With the cursor line shown, five cells take 95 pixels, so y 150 is inside the filled list but
// under its last cell. Such a click moves the line only and broadcasts nothing.
TEST_F(ListEvents, AClickBelowTheLastCellMovesTheCursorLineToTheEnd)
{
    list->RemoveCells(0, -1, false);
    list->InsertCells(0, 5, false);
    list->SetShowsCursorLine(true);
    list->SetFillParent(true); // the list fills the owner's 200 pixels
    SelectOnly({2});
    list->SelectCell(1, true, false);
    SelectOnly({2});
    // The cursor stands apart from the selected cell, so the click has an old line to erase at
    // position 1 and a selection it could wrongly disturb.
    EXPECT_EQ(list->GetCursorPosition(), 1);
    // Taking the focus invalidates the whole part. It is done before the rectangles are cleared,
    // or the press would add that one to the two lines expected.
    KFSetFirstResponder(list);
    window->invalidated.clear();
    owner->Clear();
    Press(TKRPoint(20, 150));
    EXPECT_EQ(list->GetCursorPosition(), 5);
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 0);
    // The old line and the new one.
    ASSERT_EQ(window->invalidated.size(), 2u);
    // A position's line starts at 19 times its number: position 1 gives 20 + 19 = 39 and position
    // 5 gives 20 + 95 = 115, each 3 pixels high.
    EXPECT_EQ(R(window->invalidated[0]), R(TKRRect(10, 39, 210, 42)));
    EXPECT_EQ(R(window->invalidated[1]), R(TKRRect(10, 115, 210, 118)));
}

// Position n is the gap above cell n, so the lower half of cell n gives n + 1. The half that
// counts is the one under the mouse at the release, not at the press.
TEST_F(ListEvents, AClickPutsTheCursorLineAboveOrBelowTheCellItEndsOn)
{
    list->SetShowsCursorLine(true);
    // Showing the line makes room for it at each cell, so the height is fitted again before the
    // cells' rectangles are read.
    list->AdjustHeightToCells();
    TKRRect two, five;
    list->GetCellRect(2, two);
    list->GetCellRect(5, five);
    // Upper half of 2, no move: above 2.
    Press(TKRPoint(20, two.top + 2));
    EXPECT_EQ(list->GetCursorPosition(), 2);
    // Lower half of 2: below it.
    Press(TKRPoint(20, two.bottom - 2));
    EXPECT_EQ(list->GetCursorPosition(), 3);
    // Dragged to the lower half of 5: below 5.
    PressAlong(TKRPoint(20, two.top + 2), {Screen(20, five.bottom - 1)});
    EXPECT_EQ(list->GetCursorPosition(), 6);
    EXPECT_EQ(Selected(), std::vector<int32_t>{5});
}

// A press on cell 3, held at one offset for a number of button reads, and whether that drags the
// cell out.
struct DragOutCase {
    const char* name;
    int buttonReads; // reads that find the button down
    TKRPoint offset; // where the mouse is held, from the press point
    bool dragged;
};

TEST_F(ListEvents, APressHeldOrMovedOutOfItsSquareDragsTheCellOut)
{
    list->SetDragAndDrop(true);
    // Two ways to start the drag: 31 ticks held, or leaving a square around the press. The square
    // is half-open: 8 up is still inside and 9 is out, while 7 to the right is inside and 8 is
    // already out.
    const DragOutCase cases[] = {
        {"held still for 31 ticks", 31, TKRPoint(0, 0), true},
        {"released after 30 ticks", 30, TKRPoint(0, 0), false},
        {"moved 8 to the right", 2, TKRPoint(8, 0), true},
        {"moved 7 to the right", 2, TKRPoint(7, 0), false},
        {"moved 9 up", 2, TKRPoint(0, -9), true},
        {"moved 8 up", 2, TKRPoint(0, -8), false},
        {"moved 7 down and left", 5, TKRPoint(-7, 7), false},
    };
    const TKRPoint press = Middle(3);
    for (const DragOutCase& c : cases) {
        SCOPED_TRACE(c.name);
        owner->Clear();
        input.now = 1000;
        // The clock moves on by itself during the press, so the number of button reads decides how
        // many ticks it lasts.
        input.tickStep = 1;
        const TKRPoint held(press.x + c.offset.x, press.y + c.offset.y);
        PressAlong(press, std::vector<TKRPoint>(size_t(c.buttonReads), Screen(held.x, held.y)));
        input.tickStep = 0;
        const std::vector<KFSeenListMessage> out = Kind(KFListCellDraggedOut);
        ASSERT_EQ(out.size(), c.dragged ? 1u : 0u);
        if (!c.dragged)
            continue;
        EXPECT_EQ(out[0].cell, 3);
        EXPECT_EQ(R(out[0].cellRect), R(TKRRect(0, 48, 200, 64)));
        // The script gave the mouse in screen coordinates; the message carries it in the list's
        // own.
        EXPECT_EQ(out[0].argument.mouse.x, held.x);
        EXPECT_EQ(out[0].argument.mouse.y, held.y);
    }
    // Without the option a long press only selects.
    list->SetDragAndDrop(false);
    owner->Clear();
    input.tickStep = 1;
    // Forty reads are well past the 31 ticks that drag the cell out when the option is on.
    PressAlong(press, std::vector<TKRPoint>(40, Screen(press.x, press.y)));
    input.tickStep = 0;
    EXPECT_TRUE(Kind(KFListCellDraggedOut).empty());
}

// The list does not reorder itself: it sends the cell and its new position, and the selection
// stays on cell 2 until the owner acts.
TEST_F(ListEvents, DraggingACellToAnotherPositionDrawsTheDropLineAndSendsKind2)
{
    list->SetDragCells(true);
    KFTestContext context;
    window->context = &context;
    // A pen unlike the drop line's, so that the check further down can tell whether it was put
    // back. The calls are cleared next, to keep this SetPen out of the list.
    context.SetPen(4, 1, 1, TKRColorRGB16(5, 6, 7));
    context.ClearCalls();

    Press(Middle(2), {3, 4, 5});
    const std::vector<KFSeenListMessage> moved = Kind(KFListCellMoved);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].cell, 2);
    EXPECT_EQ(moved[0].argument.position, 5);
    EXPECT_EQ(Selected(), std::vector<int32_t>{2}) << "the selection stays";
    // Inverting, solid, 2 wide, black; each line drawn twice, along the bottoms of the
    // cells passed less 2, and the pen put back.
    const std::vector<std::string> pens = context.CallsNamed("SetPen");
    // Searched for and not compared as a whole, because putting the old pen back records a SetPen
    // too.
    EXPECT_NE(std::find(pens.begin(), pens.end(), "SetPen(3, 0, 2, rgb(0000,0000,0000))"),
              pens.end());
    // Cells 3, 4 and 5 end at 64, 80 and 96, which less 2 gives 62, 78 and 94. The pen inverts, so
    // drawing a line a second time restores what was under it before the next one appears.
    EXPECT_EQ(context.CallsNamed("DrawLine"),
              (std::vector<std::string>{"DrawLine(0, 62, 198, 62)", "DrawLine(0, 62, 198, 62)",
                                        "DrawLine(0, 78, 198, 78)", "DrawLine(0, 78, 198, 78)",
                                        "DrawLine(0, 94, 198, 94)", "DrawLine(0, 94, 198, 94)"}));
    uint32_t mode = 0, pattern = 0, width = 0;
    TKRColorRGB16 colour;
    context.GetPen(mode, pattern, width, colour);
    EXPECT_EQ(mode, 4u);
    EXPECT_EQ(pattern, 1u);
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(colour, TKRColorRGB16(5, 6, 7));

    // Upwards the line runs along the tops.
    owner->Clear();
    context.ClearCalls();
    Press(Middle(5), {4, 3});
    ASSERT_EQ(Kind(KFListCellMoved).size(), 1u);
    EXPECT_EQ(Kind(KFListCellMoved)[0].argument.position, 3);
    // Cells 4 and 3 start at 64 and 48. Going up, the line marks the edge above the cell, where
    // the dragged cell would land.
    EXPECT_EQ(context.CallsNamed("DrawLine"),
              (std::vector<std::string>{"DrawLine(0, 64, 198, 64)", "DrawLine(0, 64, 198, 64)",
                                        "DrawLine(0, 48, 198, 48)", "DrawLine(0, 48, 198, 48)"}));

    // Back over the starting cell: nothing moves.
    owner->Clear();
    Press(Middle(2), {3, 4, 2});
    EXPECT_TRUE(Kind(KFListCellMoved).empty());
    // The context is a local of this test, so the window must let go of it before the test
    // returns.
    window->context = nullptr;
}

// ---- keys

struct ArrowCase {
    const char* name;
    bool single, multiple;
    std::vector<int32_t> before; // selected in order, the cursor at the last
    std::vector<int32_t> disabled;
    // Character 30 is the up arrow and 31 the down arrow.
    int16_t key;
    std::vector<int32_t> after;
    // The cursor moves by one position even where the selection jumps: from 2 over the disabled 3
    // and 4 the selection goes to 5 and the cursor to 3.
    int32_t cursor;
    // Zero where the selection stays the same, even if the cursor moved, as on the last cell,
    // where it goes from 19 to 20.
    int broadcasts;
};

TEST_F(ListEvents, TheArrowsMoveTheSelectionByOneEnabledCell)
{
    const ArrowCase cases[] = {
        {"down with nothing selected", true, false, {}, {}, 31, {0}, 1, 1},
        {"down from 2", true, false, {2}, {}, 31, {3}, 3, 1},
        {"up from 2", true, false, {2}, {}, 30, {1}, 1, 1},
        {"down over a disabled cell", true, false, {2}, {3, 4}, 31, {5}, 3, 1},
        {"up on the first cell", true, false, {0}, {}, 30, {0}, 0, 0},
        {"up onto disabled cells only", true, false, {2}, {0, 1}, 30, {2}, 2, 0},
        {"down on the last cell puts the cursor below it", true, false, {19}, {}, 31, {19}, 20, 0},
        {"up from the first of several", false, true, {5, 7, 9}, {}, 30, {4}, 8, 1},
        {"neither selection mode", false, false, {2}, {}, 31, {2}, 2, 0},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Single selection is on while the case is set up, so that cells can be selected even for
        // the case with neither mode; the case's own value follows once the selection stands.
        list->SetSingleSelection(true);
        list->SetMultipleSelection(c.multiple);
        for (int32_t i = 0; i < list->GetCellCount(); ++i)
            list->SetCellEnabled(i, true);
        list->SetAllSelected(false, false);
        // Selecting and deselecting cell 0 leaves nothing selected but brings the cursor to 0,
        // where the case with an empty selection starts.
        list->SelectCell(0, true, false);
        list->SelectCell(0, false, false); // the cursor at 0
        for (int32_t cell : c.before)
            list->SelectCell(cell, true, false);
        list->SetSingleSelection(c.single);
        for (int32_t cell : c.disabled)
            list->SetCellEnabled(cell, false);
        owner->Clear();
        window->invalidated.clear();
        // An arrow is taken even when it changes nothing, and the next check shows that it did not
        // reach the owner.
        EXPECT_TRUE(Key(c.key)) << "taken";
        EXPECT_TRUE(owner->keys.empty());
        EXPECT_EQ(Selected(), c.after);
        EXPECT_EQ(list->GetCursorPosition(), c.cursor);
        EXPECT_EQ(owner->Count(KFPartMessageValueChanged), c.broadcasts);
        // Every cell that changed is drawn again.
        for (int32_t cell : c.before) {
            // A cell that is still the whole selection, or a key that changed nothing, needs no
            // redraw. The others are looked up in root coordinates, as the window records them.
            if (c.after != std::vector<int32_t>{cell} && c.broadcasts) {
                TKRRect r;
                list->GetCellRect(cell, r);
                list->LocalToRootRect(r);
                bool found = false;
                for (const TKRRect& i : window->invalidated)
                    found = found || R(i) == R(r);
                EXPECT_TRUE(found) << "cell " << cell;
            }
        }
    }
}

// No cell lies above 0, so the selection stays, but the cursor is at 1 and still has one step to
// go. The table above covers the same key with the cursor already at 0.
TEST_F(ListEvents, UpFromTheFirstCellWithTheCursorBelowItPutsTheCursorAbove)
{
    list->SetShowsCursorLine(true);
    list->AdjustHeightToCells();
    TKRRect zero;
    list->GetCellRect(0, zero);
    Press(TKRPoint(20, zero.bottom - 2)); // selects 0, the cursor below it
    ASSERT_EQ(list->GetCursorPosition(), 1);
    // The press redraws as well; clearing here leaves just the key's own redraw to count.
    window->redrawn.clear();
    EXPECT_TRUE(Key(30));
    EXPECT_EQ(list->GetCursorPosition(), 0);
    EXPECT_EQ(Selected(), std::vector<int32_t>{0});
    // A taken key shows the cursor line at once.
    EXPECT_TRUE(list->IsCursorShown());
    ASSERT_EQ(window->redrawn.size(), 1u);
    EXPECT_EQ(window->redrawn[0], list.Get());
}

// Characters 1 and 4 are Home and End. End goes to 20, the position below the last of the 20
// cells, not to cell 19.
TEST_F(ListEvents, HomeAndEndMoveTheCursorLineOnly)
{
    list->SelectCell(6, true, false);
    EXPECT_TRUE(Key(1));
    EXPECT_EQ(list->GetCursorPosition(), 0);
    EXPECT_TRUE(Key(4));
    EXPECT_EQ(list->GetCursorPosition(), 20);
    EXPECT_EQ(Selected(), std::vector<int32_t>{6});
    EXPECT_TRUE(owner->keys.empty());
    EXPECT_FALSE(list->IsCursorShown()) << "no cursor line to show";
}

TEST_F(ListEvents, ControlKeysOtherKeysAndAnEmptyListPassTheKeyOn)
{
    list->SelectCell(2, true, false);
    owner->Clear();
    EXPECT_TRUE(Key(31, true));
    EXPECT_TRUE(Key('a'));
    EXPECT_TRUE(Key(1, true));
    // Key returned true because the owner took these, so its log is what shows that the list
    // passed them on.
    EXPECT_EQ(owner->keys, (std::vector<int16_t>{31, 'a', 1}));
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
    EXPECT_EQ(list->GetCursorPosition(), 2);
    list->RemoveCells(0, -1, false);
    owner->Clear();
    // An arrow that the list would take with cells in it goes to the owner once there are none.
    EXPECT_TRUE(Key(31));
    EXPECT_EQ(owner->keys, std::vector<int16_t>{31});
}

// Builds its own window and scroll part, since the list has to sit in a view that can scroll.
class ListInScrollPart : public ApplicationTest {};

TEST_F(ListInScrollPart, TheDownArrowScrollsTheNewCellIntoView)
{
    {
        TKRCountedPtr<KFFakeWindowPart> window;
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        TKRCountedPtr<TKFScrollPart> scroll;
        TKFScrollPart::Create(scroll);
        // The view is 80 pixels high, five cells of 16, so cell 4 is the last in sight and cell 5
        // the first below it.
        scroll->SetBounds(TKRRect(10, 20, 110, 100), false, false); // a view of 5 cells
        window->AddChild(scroll);
        TKRCountedPtr<TKFListPart> list;
        TKFListPart::Create(list);
        // The list must keep its own height and not fill the view: it starts at 0 and grows to 320
        // as the cells come in, taking the scroll part's content with it.
        list->SetFillParent(false);
        list->SetBounds(TKRRect(0, 0, 100, 0), false, false);
        scroll->AddChild(list);
        // Filled once in the scroll part: the content grows with it.
        list->InsertCells(0, 20, false);
        EXPECT_EQ(R(scroll->GetContentBounds()), R(TKRRect(0, 0, 100, 320)));
        list->SelectCell(4, true, false);
        EXPECT_TRUE(list->IsCellVisible(4));
        EXPECT_FALSE(list->IsCellVisible(5));
        TKRPlatformEvent down;
        down.character = 31;
        EXPECT_TRUE(list->HandleCommandKey(&down));
        EXPECT_EQ(list->IsCellSelected(5), true);
        // Cell 5 runs from 80 to 96, 16 below the view's end, so the view scrolls by just that
        // much and cell 0 leaves it at the top.
        EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 16));
        EXPECT_TRUE(list->IsCellVisible(5));
        EXPECT_FALSE(list->IsCellVisible(0));
        // Up again onto a cell in view: nothing scrolls.
        TKRPlatformEvent up;
        up.character = 30;
        list->HandleCommandKey(&up);
        EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(0, 16));
        window->Close();
    }
}

// ---- focus, blink and cursor

TEST_F(ListEvents, GainingTheFocusRedrawsAndLosingItHidesTheCursorLine)
{
    struct FocusCase {
        const char* name;
        bool cursorLine, single;
        int32_t idle;
        // Cell 4 is at 20 + 64 = 84 without the cursor line. With it, four cells of 19 and the
        // line's 3 pixels give 20 + 76 + 3 = 99. Without single selection the whole visible part
        // is drawn again.
        TKRRect lost; // what losing the focus invalidates first, root coordinates
    };
    const FocusCase cases[] = {
        {"single selection with the cursor line", true, true, 10, TKRRect(10, 99, 210, 115)},
        {"single selection", false, true, KFNeverIdle, TKRRect(10, 84, 210, 100)},
        {"multiple selection only", false, false, KFNeverIdle, TKRRect(10, 20, 210, 220)},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        list->SetShowsCursorLine(c.cursorLine);
        // Showing the cursor line sets the interval by itself, so it is switched off again here;
        // the 10 expected below then comes from gaining the focus.
        list->SetIdleInterval(KFNeverIdle);
        list->AdjustHeightToCells();
        list->SetSingleSelection(c.single);
        list->SetMultipleSelection(!c.single);
        SelectOnly({4});
        window->invalidated.clear();
        owner->Clear();
        KFSetFirstResponder(list);
        EXPECT_EQ(list->GetIdleInterval(), c.idle);
        ASSERT_FALSE(window->invalidated.empty());
        EXPECT_EQ(R(window->invalidated[0]), R(TKRRect(10, 20, 210, 220))) << "the whole part";
        EXPECT_EQ(owner->Count(KFBringToFrontMessage), 1);
        // Shown, then the focus goes.
        Key(31);
        Key(30);
        EXPECT_EQ(list->IsCursorShown(), c.cursorLine);
        window->invalidated.clear();
        KFSetFirstResponder(nullptr);
        EXPECT_FALSE(list->IsCursorShown());
        ASSERT_FALSE(window->invalidated.empty());
        EXPECT_EQ(R(window->invalidated[0]), R(c.lost));
        // A shown cursor line adds one more rectangle to the selection's.
        EXPECT_EQ(window->invalidated.size(), c.cursorLine ? 2u : 1u);
    }
}

// Ticks since the period began, whether the call redraws the list, and whether the line is shown
// after it.
struct BlinkCase {
    uint32_t elapsed;
    bool drawn;
    bool shown;
};

TEST_F(ListEvents, TheCursorLineBlinksThirtyTwoTicksOnAndThirtyTwoOff)
{
    list->SetShowsCursorLine(true);
    EXPECT_EQ(list->GetIdleInterval(), 10);
    window->SetActiveState(true);
    // Well past a full period, so the next call starts a new one at a known time and the cases can
    // count from there.
    const uint32_t start = list->GetBlinkReference() + 500;
    input.now = start;
    list->BlinkCursorLine(1); // elapsed 500: the period starts again now
    ASSERT_EQ(list->GetBlinkReference(), start);
    // Shown for 0 to 31 and hidden for 32 to 63. At 64 the first call only starts the next period
    // and draws nothing; the second, at the same tick, finds 0 elapsed and shows the line. So 95
    // is tick 31 of the new period and 96 is tick 32. Calls inside a phase redraw even when
    // nothing flips.
    const BlinkCase cases[] = {
        {0, true, true},   {1, true, true},   {31, true, true},   {32, true, false},
        {40, true, false}, {63, true, false}, {64, false, false}, {64, true, true},
        {95, true, true},  {96, true, false},
    };
    for (const BlinkCase& c : cases) {
        SCOPED_TRACE(c.elapsed);
        input.now = start + c.elapsed;
        window->redrawn.clear();
        window->invalidated.clear();
        list->BlinkCursorLine(1);
        EXPECT_EQ(list->IsCursorShown(), c.shown);
        EXPECT_EQ(window->redrawn.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(window->invalidated.size(), c.drawn ? 1u : 0u);
    }
    EXPECT_EQ(list->GetBlinkReference(), start + 64);

    // Through the idle hook, with the window's context.
    KFTestContext context;
    window->context = &context;
    // Ten ticks into the period that began at start + 64, which is in its shown half.
    input.now = start + 64 + 10;
    window->redrawn.clear();
    EXPECT_FALSE(list->HandleIdle(1));
    EXPECT_TRUE(list->IsCursorShown());
    EXPECT_EQ(window->redrawn.size(), 1u);
    window->context = nullptr;
}

// Each case spoils a single condition and undoes it afterwards, so that a blink held back can be
// put down to that condition alone.
TEST_F(ListEvents, TheBlinkRestsAtTheEndOfAnIdlePeriodAndInAPartThatCannotShowIt)
{
    list->SetShowsCursorLine(true);
    window->SetActiveState(true);
    // Five ticks into the period the line would be shown, so the clock is not what keeps it
    // hidden.
    input.now = list->GetBlinkReference() + 5;
    struct Rest {
        const char* name;
        int32_t phase;
        void (*set)(KFFakeWindowPart& window, TKFListPart& list);
        void (*undo)(KFFakeWindowPart& window, TKFListPart& list);
    };
    const Rest rests[] = {
        {"phase 2", 2, [](KFFakeWindowPart&, TKFListPart&) {},
         [](KFFakeWindowPart&, TKFListPart&) {}},
        {"no cursor line", 1,
         [](KFFakeWindowPart&, TKFListPart& l) { l.SetShowsCursorLine(false); },
         [](KFFakeWindowPart&, TKFListPart& l) { l.SetShowsCursorLine(true); }},
        {"disabled", 1, [](KFFakeWindowPart&, TKFListPart& l) { l.SetEnabled(false); },
         [](KFFakeWindowPart&, TKFListPart& l) { l.SetEnabled(true); }},
        {"hidden", 1, [](KFFakeWindowPart&, TKFListPart& l) { l.SetShown(false, false); },
         [](KFFakeWindowPart&, TKFListPart& l) { l.SetShown(true, false); }},
        {"an inactive window", 1,
         [](KFFakeWindowPart& w, TKFListPart&) { w.SetActiveState(false); },
         [](KFFakeWindowPart& w, TKFListPart&) { w.SetActiveState(true); }},
    };
    for (const Rest& r : rests) {
        SCOPED_TRACE(r.name);
        r.set(*window, *list);
        window->redrawn.clear();
        list->BlinkCursorLine(r.phase);
        EXPECT_FALSE(list->IsCursorShown());
        EXPECT_TRUE(window->redrawn.empty());
        r.undo(*window, *list);
    }
    // And with all of them undone it blinks.
    list->BlinkCursorLine(1);
    EXPECT_TRUE(list->IsCursorShown());
}

// The system's cursor calls, counted.
struct CursorCalls {
    std::vector<KRStandardCursor> loads;
    int sets = 0;
};
// The table below holds plain function pointers, which cannot capture, so the counters are reached
// through this global. It has to point at a live CursorCalls while the table is installed.
CursorCalls* g_cursorCalls = nullptr;
const KRCursorSystemCalls kCountingCursorCalls = {
    [](KRStandardCursor which) {
        g_cursorCalls->loads.push_back(which);
        // A made-up handle that is not null, so that the load counts as a success.
        return reinterpret_cast<KRCursorHandle>(uintptr_t(0x100 + int(which)));
    },
    [](KRCursorHandle) {
        ++g_cursorCalls->sets;
        return KRCursorHandle(nullptr);
    },
    []() { return KRCursorHandle(nullptr); },
    [](bool) { return int32_t(0); },
};

TEST_F(ListEvents, ThePointingHandStandsOverAVisibleCellOnly)
{
    CursorCalls calls;
    g_cursorCalls = &calls;
    const KRCursorSystemCalls* before = KRSetCursorSystemCalls(&kCountingCursorCalls);
    struct CursorCase {
        TKRPoint point;
        bool arrow;
    };
    // Cell 12 is only partly in sight and still gets the hand; cell 15 is hidden, and y -20 is
    // above the list.
    const CursorCase cases[] = {
        {Middle(2), false}, {Middle(12), false}, {Middle(15), true}, {TKRPoint(20, -20), true}};
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.point.y);
        // Assigned in place, so g_cursorCalls keeps pointing at the same object.
        calls = CursorCalls();
        list->MouseMoved(c.point, nullptr);
        list->MouseEntered(c.point, nullptr);
        // The hand is a cursor resource the tests do not have; the arrow is the system's.
        EXPECT_EQ(calls.loads, c.arrow ? (std::vector<KRStandardCursor>{KRStandardCursor::Arrow,
                                                                        KRStandardCursor::Arrow})
                                       : std::vector<KRStandardCursor>{});
    }
    // The system's own calls go back first, and the global is cleared last, because calls ends
    // with this test.
    KRSetCursorSystemCalls(before);
    KRDisposeCursors();
    g_cursorCalls = nullptr;

    // The mouse is the list's where a selection can be made.
    EXPECT_TRUE(list->HasCursorAt(Middle(2), nullptr));
    EXPECT_FALSE(list->HasCursorAt(TKRPoint(20, 400), nullptr));
    // Either selection mode is enough for the list to claim the mouse: with both off it declines
    // even over a visible cell, and multiple selection alone brings it back.
    list->SetSingleSelection(false);
    EXPECT_FALSE(list->HasCursorAt(Middle(2), nullptr));
    list->SetMultipleSelection(true);
    EXPECT_TRUE(list->HasCursorAt(Middle(2), nullptr));
}

} // namespace kflistparteventstest
