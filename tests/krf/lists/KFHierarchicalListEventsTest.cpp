// The hierarchical list's hit test and clicks: the four areas of a row, what a click in
// each does, the selection messages and the double click, the expander tracked with a
// scripted mouse in a window, and the drag a press on a text starts once the mouse
// moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFHierarchicalListTestSupport.h"
#include "lists/KFHierarchicalListDragDrop.h"
#include "parts/KFDragDrop.h"
#include "parts/KFPartDragger.h"
#include "support/KFTestDesktop.h"
#include "support/KRScriptedInput.h"

namespace kfhierarchicallisteventstest {

using namespace kfhlisttest;

// Top(Open(Leaf Deep(Bottom)) Shut(Hid) Empty), Open and Deep expanded, every text
// measured; Leaf cannot have children, Empty can but has none.
const std::vector<Line> kTree = {
    {0, {"Top"}},    {1, {"Open", "col1"}}, {2, {"Leaf"}, false}, {2, {"Deep"}},
    {3, {"Bottom"}}, {1, {"Shut"}},         {2, {"Hid"}},         {1, {"Empty"}},
};
// Rows: Top 0, Open 1, Leaf 2, Deep 3, Bottom 4, Shut 5, Empty 6.

class HierarchicalListEvents : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        owner = MakeOwner();
        list = List(300);
        owner->AddChild(list);
        TKRArray<int32_t> starts;
        starts.Append(25);
        starts.Append(150);
        list->SetColumnStarts(starts);
        Build(list, kTree);
        for (const char* name : {"Top", "Open", "Deep"})
            Named(list, name)->expanded = 1;
        list->UpdateSize();
        Measure(list);
    }
    uint32_t Id(const char* name) { return Named(list, name)->identifier; }
    // The middle of a row, at x.
    static TKRPoint At(int32_t x, int32_t row) { return TKRPoint(x, 18 * row + 9); }

    TKRCountedPtr<Owner> owner;
    TKRCountedPtr<TKFHierarchicalListPart> list;
};

// ---- the hit test

TEST_F(HierarchicalListEvents, PointsFindTheirItemAndArea)
{
    const struct {
        const char* name;
        TKRPoint point;
        const char* item; // null: no item
        int32_t area;
        int32_t detail;
    } cases[] = {
        // Expanders stand at x 3, whatever the depth; the expanded image is 10 x 6 at
        // row y + 6, the collapsed one 6 x 10 at row y + 4.
        {"an expanded item's expander", TKRPoint(3, 18 + 6), "Open", KFHierarchicalAreaExpander, 0},
        {"its last pixel", TKRPoint(12, 18 + 11), "Open", KFHierarchicalAreaExpander, 0},
        {"just below it", TKRPoint(12, 18 + 12), "Open", KFHierarchicalAreaIndent, 2},
        {"a collapsed item's", TKRPoint(8, 5 * 18 + 13), "Shut", KFHierarchicalAreaExpander, 0},
        // No triangle is drawn, yet the collapsed one's place toggles it.
        {"childless but can have children", TKRPoint(5, 6 * 18 + 8), "Empty",
         KFHierarchicalAreaExpander, 0},
        {"a leaf has no expander", TKRPoint(5, 2 * 18 + 8), "Leaf", KFHierarchicalAreaIndent, 4},
        // Depth 2: the indent zone reaches 45, the text "Leaf" 28 wide from 45.
        {"the indent's end", TKRPoint(45, 2 * 18 + 8), "Leaf", KFHierarchicalAreaIndent, 0},
        {"the text's first pixel", TKRPoint(46, 2 * 18 + 8), "Leaf", KFHierarchicalAreaText, 0},
        {"its last", TKRPoint(72, 2 * 18 + 8), "Leaf", KFHierarchicalAreaText, 0},
        {"past it", TKRPoint(73, 2 * 18 + 8), "Leaf", KFHierarchicalAreaRow, 0},
        {"two levels left", TKRPoint(25, 2 * 18 + 8), "Leaf", KFHierarchicalAreaIndent, 2},
        {"a row's top edge", TKRPoint(60, 3 * 18), "Deep", KFHierarchicalAreaText, 0},
        {"the row above's last line", TKRPoint(60, 3 * 18 - 1), "Leaf", KFHierarchicalAreaText, 0},
        {"a deeper label's whole width", TKRPoint(55 + 41, 4 * 18 + 8), "Bottom",
         KFHierarchicalAreaText, 0},
        {"the second column", TKRPoint(160, 18 + 9), "Open", KFHierarchicalAreaText, 1},
        {"between the columns", TKRPoint(100, 18 + 9), "Open", KFHierarchicalAreaRow, 0},
        {"the last row", TKRPoint(299, 6 * 18 + 17), "Empty", KFHierarchicalAreaRow, 0},
        {"below the last row", TKRPoint(60, 7 * 18), nullptr, 0, 0},
        {"above the first", TKRPoint(60, -1), nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t row = -5, area = -5, detail = -5;
        THierarchicalListItem* item = list->FindItemAt(c.point, row, area, detail);
        if (!c.item) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Name(item), c.item);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(detail, c.detail);
        int32_t itemRow = -1;
        ASSERT_TRUE(list->GetItemRow(item->identifier, itemRow));
        EXPECT_EQ(row, itemRow);
    }
}

// An item that was made unable to have children and then given some shows the
// collapsed triangle: that is where it opens.
TEST_F(HierarchicalListEvents, ADrawnTriangleOpensAlsoWhereChildrenWereNotExpected)
{
    TKRCountedPtr<TKFHierarchicalListPart> other = List();
    other->AppendItem(Texts({"root"}), true, false);
    other->AppendItem(Texts({"Closed"}), false, false);
    other->AppendItem(Texts({"inner"}), false, true);
    other->GetRoot()->expanded = 1;
    other->UpdateSize();
    KRRecordingContext context;
    other->DrawContent(&context, TKRRect(0, 0, 0, 0));
    EXPECT_EQ(ImageDestinations(context), std::vector<std::string>({"[3 6 13 12]", "[3 22 9 32]"}));
    EXPECT_TRUE(Click(other, TKRPoint(5, 18 + 8)).IsHandled());
    EXPECT_TRUE(Named(other, "Closed")->expanded);
    TKRPoint size;
    other->GetSize(size);
    EXPECT_EQ(size.y, 3 * 18);
}

// An item whose texts were never drawn has no text to hit.
TEST_F(HierarchicalListEvents, AnUnmeasuredTextIsNotHit)
{
    list->AppendItem(Texts({"New"}), false, false);
    list->UpdateSize();
    int32_t row = 0, area = 0, detail = 0;
    THierarchicalListItem* item = list->FindItemAt(At(45, 7), row, area, detail);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Name(item), "New");
    EXPECT_EQ(area, KFHierarchicalAreaRow);
}

// ---- clicks without a window

TEST_F(HierarchicalListEvents, ClicksOnTheIndentOrTheRowAreTakenAndChangeNothing)
{
    const std::string before = Outline(list);
    for (const TKRPoint& point : {At(20, 2), At(100, 2), At(250, 1)}) {
        const TKFFlagPair result = Click(list, point);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond());
    }
    EXPECT_EQ(Outline(list), before);
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);
    EXPECT_TRUE(owner->messages.empty());
    const TKFFlagPair below = Click(list, At(60, 7));
    EXPECT_FALSE(below.IsHandled());
    EXPECT_FALSE(below.GetSecond());
    TKRCountedPtr<TKFHierarchicalListPart> empty = List();
    EXPECT_FALSE(Click(empty, At(60, 0)).IsHandled());
}

TEST_F(HierarchicalListEvents, WithoutAContextTheExpanderTogglesAtOnce)
{
    TKRPoint size;
    list->GetSize(size);
    EXPECT_EQ(size.y, 7 * 18);
    EXPECT_TRUE(Click(list, TKRPoint(5, 5 * 18 + 8)).IsHandled()); // Shut
    EXPECT_TRUE(Named(list, "Shut")->expanded);
    list->GetSize(size);
    EXPECT_EQ(size.y, 8 * 18);
    // Empty can have children: toggled though it shows no triangle.
    EXPECT_TRUE(Click(list, TKRPoint(5, 7 * 18 + 8)).IsHandled());
    EXPECT_TRUE(Named(list, "Empty")->expanded);
    list->GetSize(size);
    EXPECT_EQ(size.y, 8 * 18);
    EXPECT_TRUE(Click(list, TKRPoint(5, 18 + 8)).IsHandled()); // Open
    EXPECT_FALSE(Named(list, "Open")->expanded);
    list->GetSize(size);
    EXPECT_EQ(size.y, 5 * 18);
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);
    EXPECT_TRUE(owner->messages.empty()) << "no selection changed";
}

TEST_F(HierarchicalListEvents, TextClicksSelectAndTellTheOwner)
{
    KRScriptedInput input; // the button is up: no drag
    const struct {
        const char* name;
        std::vector<const char*> before;
        TKRPoint point;
        int16_t count;
        bool shift, control;
        std::vector<std::string> selected;
        std::vector<std::string> messages;
    } cases[] = {
        {"a plain click", {}, At(60, 3), 1, false, false, {"Deep"}, {"5"}},
        {"again on the selected", {"Deep"}, At(60, 3), 1, false, false, {"Deep"}, {}},
        {"shift with nothing selected", {}, At(60, 3), 1, true, false, {}, {"5"}},
        {"shift extends", {"Open"}, At(60, 3), 1, true, false, {"Open", "Leaf", "Deep"}, {"5"}},
        {"control adds", {"Open"}, At(50, 2), 1, false, true, {"Open", "Leaf"}, {"5"}},
        {"a double click", {}, At(60, 3), 2, false, false, {"Deep"}, {"5", "20 3"}},
        {"a double click on the selected",
         {"Deep"},
         At(60, 3),
         2,
         false,
         false,
         {"Deep"},
         {"20 3"}},
        {"a double click with shift is a click",
         {"Open"},
         At(60, 3),
         2,
         true,
         false,
         {"Open", "Leaf", "Deep"},
         {"5"}},
        {"a double click with control is a click", {}, At(60, 3), 2, false, true, {"Deep"}, {"5"}},
        {"three clicks are none", {}, At(60, 3), 3, false, false, {"Deep"}, {"5"}},
        {"the second column", {}, At(160, 1), 2, false, false, {"Open"}, {"5", "20 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->DeselectAll();
        for (const char* name : c.before)
            list->SelectItem(Named(list, name));
        owner->messages.clear();
        TKRCountedPtr<Listener> listener = Listener::Make();
        list->AddListener(listener);
        const TKFFlagPair result = Click(list, c.point, c.count, c.shift, c.control);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_EQ(SelectedNames(list), c.selected);
        EXPECT_EQ(owner->messages, c.messages);
        // The listeners hear the same.
        int twenties = 0;
        for (const std::string& m : c.messages)
            twenties += m.rfind("20", 0) == 0;
        EXPECT_EQ(static_cast<int>(listener->items.size()), twenties);
        EXPECT_EQ(listener->valueChanges, static_cast<int>(c.messages.size()) - twenties);
        list->RemoveListener(listener);
        EXPECT_TRUE(owner->posted.empty()) << "no drag while the button is up";
    }
}

// ---- in a window: the expander tracked, invalidation and the drag

class HierarchicalListInWindow : public HierarchicalListEvents {
protected:
    void SetUp() override
    {
        HierarchicalListEvents::SetUp();
        // The window's client area at (100, 50) on the screen, the owner at (10, 20)
        // in it: local (x, y) is (110 + x, 70 + y) on the screen.
        window = Window(TKRPoint(100, 50), &context);
        owner->SetPosition(TKRPoint(10, 20), false, false);
        window->AddChild(owner);
    }
    static TKRPoint Screen(const TKRPoint& local) { return TKRPoint(110 + local.x, 70 + local.y); }
    // The button held for the points (screen), then released.
    void Hold(std::initializer_list<TKRPoint> local)
    {
        input.buttons.clear();
        input.positions.clear();
        for (const TKRPoint& p : local) {
            input.buttons.push_back(true);
            input.positions.push_back(Screen(p));
        }
        input.buttons.push_back(false);
        input.buttonReads = input.positionReads = 0;
    }

    KRScriptedInput input;
    KFTestContext context;
    TKRCountedPtr<KFFakeWindowPart> window;
};

TEST_F(HierarchicalListInWindow, TheExpanderFollowsTheMouseUntilTheButtonGoesUp)
{
    // Shut, row 5: collapsed 6 x 10 at (3, 94); collapsed pressed 6 x 8 at (3, 95);
    // expanded pressed 8 x 6 at (3, 96).
    const TKRPoint press(5, 5 * 18 + 8);
    const struct {
        const char* name;
        std::vector<TKRPoint> held;
        bool toggled;
        std::vector<std::string> images;
    } cases[] = {
        {"released inside",
         {press, TKRPoint(6, 5 * 18 + 9)},
         true,
         {"[3 95 9 103]", "[3 96 11 102]"}},
        {"released outside", {TKRPoint(40, 5 * 18 + 8)}, false, {"[3 95 9 103]", "[3 94 9 104]"}},
        {"out and back in",
         {TKRPoint(40, 95), press},
         true,
         {"[3 95 9 103]", "[3 94 9 104]", "[3 95 9 103]", "[3 96 11 102]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Named(list, "Shut")->expanded = 0;
        list->UpdateSize();
        input.buttons.assign(c.held.size(), true);
        input.buttons.push_back(false);
        input.positions.clear();
        for (const TKRPoint& p : c.held)
            input.positions.push_back(Screen(p));
        input.buttonReads = input.positionReads = 0;
        context.ClearCalls();
        window->invalidated.clear();
        EXPECT_TRUE(Click(list, press).IsHandled());
        EXPECT_EQ(Named(list, "Shut")->expanded != 0, c.toggled);
        EXPECT_EQ(ImageDestinations(context), c.images);
        // Drawn at the part's place in the window, its clip put back after.
        EXPECT_NE(context.CallsNamed("SetOrigin").size(), 0u);
        TKRPoint size;
        list->GetSize(size);
        EXPECT_EQ(size.y, (c.toggled ? 8 : 7) * 18);
        // The pressed look does not stay: the row is drawn again.
        bool row = false;
        for (const TKRRect& r : window->invalidated)
            row = row || r == TKRRect(10, 20 + 5 * 18, 310, 20 + 6 * 18);
        EXPECT_TRUE(row);
    }
}

TEST_F(HierarchicalListInWindow, ControlAtThePressGivesTheBranchTheNewState)
{
    // Open collapses with control down: Deep, which has children, collapses too; the
    // leaves keep their bytes.
    Named(list, "Leaf")->expanded = 1;
    const TKRPoint press(5, 18 + 8);
    Hold({press});
    TKRPlatformEvent event;
    event.clickCount = 1;
    event.modifiers.control = 1;
    TKFFlagPair result;
    list->HandleMouseDown(result, press, &event);
    EXPECT_FALSE(Named(list, "Open")->expanded);
    EXPECT_FALSE(Named(list, "Deep")->expanded);
    EXPECT_TRUE(Named(list, "Leaf")->expanded);
    // And back open, the whole branch with it.
    Hold({press});
    list->HandleMouseDown(result, press, &event);
    EXPECT_TRUE(Named(list, "Open")->expanded);
    EXPECT_TRUE(Named(list, "Deep")->expanded);
    // Released outside: nothing, also with control.
    Hold({TKRPoint(100, 100)});
    list->HandleMouseDown(result, press, &event);
    EXPECT_TRUE(Named(list, "Open")->expanded);
    EXPECT_TRUE(Named(list, "Deep")->expanded);
    // Without control only the item.
    Hold({press});
    Click(list, press);
    EXPECT_FALSE(Named(list, "Open")->expanded);
    EXPECT_TRUE(Named(list, "Deep")->expanded);
}

TEST_F(HierarchicalListInWindow, AClickDrawsThePendingUpdatesBeforeItWaits)
{
    Hold({});
    window->updateRects.clear();
    window->invalidated.clear();
    Click(list, At(60, 3));
    ASSERT_FALSE(window->updateRects.empty());
    EXPECT_EQ(window->updateRects.back(), KFUpdateNowRect);
    // The clicked row was invalidated first.
    ASSERT_FALSE(window->invalidated.empty());
    EXPECT_EQ(window->invalidated.front(), TKRRect(10, 20 + 54, 310, 20 + 72));
    // The selected row is drawn at once, highlighted.
    EXPECT_EQ(context.Count("HighlightRect"), 1);
}

TEST_F(HierarchicalListInWindow, APressOnATextStartsADragOnceTheMouseMoves)
{
    KFStandInDesktop desktop(TKRRect(0, 0, 1000, 800));
    list->SelectItem(Named(list, "Leaf"));
    // Control adds Deep to Leaf.
    const TKRPoint press = At(60, 3);
    input.buttons = {true, true, true};
    input.positions = {Screen(press), Screen(press), Screen(TKRPoint(61, press.y))};
    TKRPlatformEvent event;
    event.clickCount = 1;
    event.modifiers.control = 1;
    TKFFlagPair result;
    list->HandleMouseDown(result, press, &event);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(input.buttonReads, 3) << "it waited until the mouse moved";
    // The list lets go of its selection while the items travel.
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);
    EXPECT_FALSE(Named(list, "Leaf")->selected);
    ASSERT_EQ(owner->posted.size(), 1u);
    auto* drag = dynamic_cast<TKFDragAndDropAction*>(owner->posted[0].get());
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->IsStarted()) << "shown from the start";
    auto* candidate = dynamic_cast<THierarchicalListDropCandidate*>(drag->GetCandidate());
    ASSERT_NE(candidate, nullptr);
    EXPECT_EQ(Ids(candidate->GetDraggedItems()), std::vector<uint32_t>({Id("Leaf"), Id("Deep")}));
    EXPECT_EQ(candidate->GetSourceList(), list.Get());
    // Held by the action and, as its child, by the desktop: the list kept none.
    EXPECT_EQ(candidate->GetRefCount(), 2u);
    EXPECT_EQ(candidate->GetParentLeafPtr(), desktop.Get());
    EXPECT_TRUE(candidate->IsShown());
    // Over the pressed row on the screen.
    TKRRect bounds;
    candidate->GetBoundsInParent(bounds);
    desktop->LocalToScreenRect(bounds);
    EXPECT_EQ(bounds, TKRRect(110, 70 + 54, 410, 70 + 72));
    owner->posted.clear();
}

TEST_F(HierarchicalListInWindow, ReleasedBeforeTheMouseMovesNoDragStarts)
{
    KFStandInDesktop desktop(TKRRect(0, 0, 1000, 800));
    const TKRPoint press = At(60, 3);
    input.buttons = {true, true, false};
    input.positions = {Screen(press), Screen(press)};
    Click(list, press);
    EXPECT_TRUE(owner->posted.empty());
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"Deep"}));
}

} // namespace kfhierarchicallisteventstest
