// The part hierarchy window of a visual editor window over the small test tree (a root
// with 11, 12, a container 13 holding 14, and 'AAAB'): opening it, its rows and depths,
// collapsing under the scripted mouse, the selection it hands the editor, the column
// stops and its record, the drop places a drag of its rows finds and what a drop does,
// the drag item's flavours, closing, and the rebuild after an edit.
#include <algorithm>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRUIImage.h"
#include "core/KFCode.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMPartDragDrop.h"
#include "lists/KFScrollPart.h"
#include "parts/KFDragDrop.h"
#include "quillmark/editors/visual/QMVisualEditorTestSupport.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDesktopWindow.h"

namespace qmparthierarchytest {

using namespace qmtest;

// What a listener of the hierarchy window hears.
class Listener : public TKFNodePart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        codes.push_back(code);
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    std::vector<uint32_t> codes;
};

void ReadTokensInto(TKFLeafPart* part, const std::string& tokens)
{
    TextInput in(tokens, KRTranscoderMacRoman);
    part->ReadAll(*in);
}

bool Listens(TKFResponder* to, TKFResponder* who)
{
    const TKRArray<TKFResponder*>& listeners = to->GetListeners();
    for (uint32_t i = 0; i < listeners.GetCount(); ++i)
        if (listeners[i] == who)
            return true;
    return false;
}

std::string WrittenTokens(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderMacRoman);
    part->WriteTokens(out);
    return WrittenText(out);
}

class Hierarchy : public VisualEditorFixture {
protected:
    void SetUp() override
    {
        VisualEditorFixture::SetUp();
        desktop->Get()->AddWindowToLayer(KFLayerDocument, window.Get());
        window->SetName(TKRDynamicString("Wind 128"));
        window->DoCommand(QMOpenHierarchyCommand);
        hierarchy = dynamic_cast<TQMPartHierarchyWindow*>(window->FindHierarchyWindow());
        ASSERT_NE(hierarchy, nullptr);
        list = hierarchy->GetHierarchyPart();
        ASSERT_NE(list, nullptr);
        if (!hierarchy->GetParentLeafPtr())
            desktop->Get()->AddWindowToLayer(KFLayerDocument, hierarchy);
    }
    void TearDown() override
    {
        desktop->Get()->RemoveWindow(window.Get());
        VisualEditorFixture::TearDown();
    }

    std::string Name(TKFLeafPart* part)
    {
        if (part == root)
            return "root";
        const int32_t id = part->GetPartID();
        return id == kSmallPartID ? "small" : std::to_string(id);
    }
    // The rows as "id:depth".
    std::string Rows()
    {
        std::vector<QMHierarchyRow> rows;
        list->GetRows(rows);
        std::string out;
        for (const QMHierarchyRow& row : rows)
            out += (out.empty() ? "" : " ") + Name(row.part) + ":" + std::to_string(row.depth);
        return out;
    }
    std::string EditorSelection()
    {
        std::string out;
        for (uint32_t i = 0; i < window->GetSelection().GetCount(); ++i)
            out += (out.empty() ? "" : " ") + Name(window->GetSelection()[i].part.Get());
        return out;
    }
    std::string ListSelection()
    {
        std::string out;
        for (uint32_t i = 0; i < list->GetSelected().GetCount(); ++i)
            out += (out.empty() ? "" : " ") + Name(list->GetSelected()[i]);
        return out;
    }
    std::string Stops()
    {
        std::string out;
        for (uint32_t i = 0; i < list->GetColumnStops().GetCount(); ++i)
            out += (out.empty() ? "" : " ") + std::to_string(list->GetColumnStops()[i]);
        return out;
    }
    int32_t Height()
    {
        TKRPoint size;
        list->GetSize(size);
        return size.y;
    }
    TKRPoint ScreenOf(const TKRPoint& inList)
    {
        TKRPoint p = inList;
        list->LocalToScreenPoint(p);
        return p;
    }
    // A press on the list (its coordinates) with the button held over the moves (list
    // coordinates), then released.
    void Press(const TKRPoint& at, const std::vector<TKRPoint>& moves = {}, bool shift = false)
    {
        pump.input.buttonReads = pump.input.positionReads = 0;
        pump.input.buttons.assign(moves.size(), true);
        pump.input.positions.clear();
        for (const TKRPoint& p : moves)
            pump.input.positions.push_back(ScreenOf(p));
        TKRPlatformEvent event;
        event.clickCount = 1;
        event.modifiers.shift = shift;
        TKFFlagPair result;
        list->HandleMouseDown(result, at, &event);
        EXPECT_TRUE(result.IsHandled());
    }
    // The tracker or drag a press posted, run over the path (list coordinates) and
    // released at its last point.
    template <class Action> bool RunPosted(const std::vector<TKRPoint>& path)
    {
        if (app->fDeferredActions.GetCount() != 1)
            return false;
        auto* action = dynamic_cast<Action*>(app->fDeferredActions[0]);
        if (!action)
            return false;
        app->fDeferredActions.RemoveElements(0, 1);
        pump.input.buttonReads = pump.input.positionReads = pump.input.modifierReads = 0;
        pump.input.buttons.assign(path.size(), true);
        pump.input.buttons.push_back(false);
        pump.input.positions.clear();
        for (const TKRPoint& p : path)
            pump.input.positions.push_back(ScreenOf(p));
        pump.input.modifiers.assign(1, KRModifierState());
        action->Dispatch();
        Perform();
        return true;
    }
    static TKRPoint OnRow(int32_t row, int32_t y = 10, int32_t x = 40)
    {
        return TKRPoint(x, row * QMHierarchyRowHeight + y);
    }

    TQMPartHierarchyWindow* hierarchy = nullptr;
    TQMPartHierarchyPart* list = nullptr;
};

TEST_F(Hierarchy, OpensOnceLinkedTitledAndPlacedWithARowPerPart)
{
    EXPECT_EQ(Rows(), "root:0 11:1 12:1 13:1 14:2 small:1");
    EXPECT_EQ(Height(), 6 * QMHierarchyRowHeight);
    TKRPoint size;
    list->GetSize(size);
    EXPECT_EQ(Stops(), "0 " + std::to_string(size.x / 2) + " " + std::to_string(size.x / 2 + 20))
        << "laid out with a root";
    EXPECT_EQ(std::string(hierarchy->GetName().GetCString()), "Hierarchy for Wind 128");
    TKRRect bounds;
    hierarchy->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.left, 400);
    EXPECT_EQ(bounds.top, 400);
    EXPECT_EQ(bounds.bottom - bounds.top, 500);
    EXPECT_TRUE(hierarchy->IsShown());
    // Each listens to the other; the list was read from the window's record.
    EXPECT_TRUE(Listens(window.Get(), hierarchy));
    EXPECT_TRUE(Listens(hierarchy, window.Get()));
    EXPECT_EQ(list->GetPartID(), int32_t(QMPartHierarchyPartID));
    window->DoCommand(QMOpenHierarchyCommand);
    EXPECT_EQ(window->FindHierarchyWindow(), hierarchy) << "the second command opens none";
    // Rows and parts both ways, and nothing past the rows.
    int32_t depth = 0;
    EXPECT_EQ(list->GetPartAtRow(4, &depth), Part(14));
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(list->GetPartAtRow(6, &depth), nullptr);
    EXPECT_EQ(depth, -1);
    EXPECT_EQ(list->GetPartAtRow(-1), nullptr);
    EXPECT_EQ(list->GetRowOfPart(Part(kSmallPartID)), 5);
    // The disclosure icons are program resources.
    for (int16_t id : {12100, 12101, 12102, 12103}) {
        TKRSaveResourceFile saved;
        KRSetCurrentResourceFile(app->GetResourceFiles());
        TKRCountedPtr<TKRUIImage> image;
        KRGetUIImageByID(id, &image, 1.0f, 1.0f, KRNoTintIndex);
        EXPECT_NE(image, nullptr) << id;
    }
}

TEST_F(Hierarchy, CollapsingThroughTheIconHidesTheBranchAndMovesTheRowsBelowUp)
{
    const TKRPoint icon(10, 3 * QMHierarchyRowHeight + 10);
    auto* scroller = dynamic_cast<TKFScrollPart*>(list->GetParentLeafPtr());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->GetContentBounds().bottom, 6 * QMHierarchyRowHeight);
    // Released off the icon: nothing changes, and the pressed row goes.
    Press(icon);
    ASSERT_TRUE(RunPosted<QMHierarchyDisclosureTracker>({icon, TKRPoint(60, 70)}));
    EXPECT_EQ(Rows(), "root:0 11:1 12:1 13:1 14:2 small:1");
    EXPECT_EQ(list->GetPressedRow(), -1);
    Press(icon);
    ASSERT_TRUE(RunPosted<QMHierarchyDisclosureTracker>({icon, icon}));
    EXPECT_TRUE(list->IsCollapsed(Part(13)));
    EXPECT_EQ(Rows(), "root:0 11:1 12:1 13:1 small:1");
    EXPECT_EQ(list->GetRowOfPart(Part(kSmallPartID)), 4);
    EXPECT_EQ(list->GetRowOfPart(Part(14)), -1);
    EXPECT_EQ(Height(), 5 * QMHierarchyRowHeight);
    // The window's scroller follows the list's height.
    EXPECT_EQ(scroller->GetContentBounds().bottom, 5 * QMHierarchyRowHeight);
    // The root collapsed leaves its own row alone.
    list->ToggleCollapsed(root);
    EXPECT_EQ(Rows(), "root:0");
    list->ToggleCollapsed(root);
    Press(icon);
    ASSERT_TRUE(RunPosted<QMHierarchyDisclosureTracker>({icon, icon}));
    EXPECT_EQ(Rows(), "root:0 11:1 12:1 13:1 14:2 small:1") << "pressed again it opens";
    // The icon column of a leaf's row, or past the rows, starts nothing.
    Press(TKRPoint(10, 1 * QMHierarchyRowHeight + 10));
    Press(TKRPoint(10, 9 * QMHierarchyRowHeight));
    EXPECT_EQ(app->fDeferredActions.GetCount(), 0u);
    EXPECT_EQ(list->GetSelected().GetCount(), 0u);
}

TEST_F(Hierarchy, ARowsListTallerThanTheWindowScrollsByTheWheel)
{
    auto* scroller = dynamic_cast<TKFScrollPart*>(list->GetParentLeafPtr());
    ASSERT_NE(scroller, nullptr);
    // A window two rows high over the six rows.
    TKRRect bounds;
    scroller->GetBoundsInParent(bounds);
    bounds.bottom = bounds.top + 2 * QMHierarchyRowHeight;
    scroller->SetBounds(bounds, true, true);
    TKFTypedValue wheel = {KFValueTypeInt32, -3 * QMHierarchyRowHeight};
    EXPECT_EQ(
        scroller->HandleMessage(KFPartMessageWheel, nullptr, reinterpret_cast<intptr_t>(&wheel)),
        1);
    EXPECT_EQ(scroller->GetScrollOffset().y, QMHierarchyRowHeight);
    wheel.value = 300 * QMHierarchyRowHeight;
    scroller->HandleMessage(KFPartMessageWheel, nullptr, reinterpret_cast<intptr_t>(&wheel));
    EXPECT_EQ(scroller->GetScrollOffset().y, 0);
}

TEST_F(Hierarchy, ClicksSelectRowsAndTheEditorFollows)
{
    Press(OnRow(2));
    EXPECT_EQ(ListSelection(), "12");
    EXPECT_EQ(EditorSelection(), "12");
    Press(OnRow(4), {}, true);
    EXPECT_EQ(ListSelection(), "12 14");
    EXPECT_EQ(EditorSelection(), "12 14") << "Shift adds, and both are selected in the editor";
    Press(OnRow(2), {}, true);
    EXPECT_EQ(EditorSelection(), "14") << "Shift on a selected row takes it away";
    Press(OnRow(1));
    EXPECT_EQ(EditorSelection(), "11") << "a plain click replaces";
    EXPECT_EQ(app->fDeferredActions.GetCount(), 0u) << "released unmoved: no drag";
    Press(OnRow(8));
    EXPECT_EQ(ListSelection(), "");
    EXPECT_EQ(EditorSelection(), "");
    // The editor's own selection reaches the list.
    Select({13, 11});
    EXPECT_EQ(ListSelection(), "13 11");
    window->SelectPart(Part(12), true);
    EXPECT_EQ(ListSelection(), "12");
    window->SelectPart(Part(14), false);
    window->SelectPart(Part(12), false);
    EXPECT_EQ(ListSelection(), "14");
    // The arrows with the command key are taken and change nothing.
    for (uint8_t arrow = 28; arrow <= 31; ++arrow) {
        TKRPlatformEvent key;
        key.character = arrow;
        EXPECT_TRUE(list->HandleCommandKey(&key)) << int(arrow);
    }
    EXPECT_EQ(ListSelection(), "14");
    EXPECT_EQ(EditorSelection(), "14");
}

TEST_F(Hierarchy, TheDropPlaceFollowsTheRowItsHalfAndTheDraggedBranch)
{
    TKRCountedPtrArray<TKFLeafPart> small, container;
    small.Append(Part(kSmallPartID));
    container.Append(Part(13));
    const struct {
        const TKRCountedPtrArray<TKFLeafPart>* dragged;
        TKRPoint at;
        int32_t row, depth; // row -1: no place
        bool into;
    } rows[] = {
        {&small, OnRow(2, 4), 1, 1, false},       // upper half: after the row above, a leaf
        {&small, OnRow(2, 14), 2, 1, false},      // lower half of a leaf's row
        {&small, OnRow(3, 14), 3, 2, true},       // a container: into it, one deeper
        {&small, OnRow(4, 4), 3, 1, true},        // upper half below a container: into it
        {&small, OnRow(0, 4), 0, 1, true},        // the first row has no row above
        {&small, OnRow(5, 14), -1, 0, false},     // the dragged part itself
        {&small, OnRow(7, 4), -1, 0, false},      // past the rows
        {&container, OnRow(4, 4), -1, 0, false},  // its own child
        {&container, OnRow(4, 14), -1, 0, false}, // its own child's lower half
        {&container, OnRow(3, 14), -1, 0, false}, // itself
        {&container, OnRow(5, 4), 4, 2, false},   // below its child: after the child
    };
    for (const auto& row : rows) {
        TKRCountedPtr<TKFDropArea> area;
        QMHierarchyDropCandidate::Find(list, row.at, *row.dragged, &area);
        auto* place = dynamic_cast<QMHierarchyDropCandidate*>(area.Get());
        if (row.row < 0) {
            EXPECT_EQ(area, nullptr) << row.at.y;
            continue;
        }
        ASSERT_NE(place, nullptr) << row.at.y;
        EXPECT_EQ(place->GetRow(), row.row) << row.at.y;
        EXPECT_EQ(place->GetDepth(), row.depth) << row.at.y;
        EXPECT_EQ(place->IsInto(), row.into) << row.at.y;
    }
    // The highlight is the drop line, gone when it goes off.
    QMHierarchyDropCandidate place(list, 3, 2, true);
    place.DropAreaHighlight(true);
    EXPECT_EQ(list->GetInsertionRow(), 3);
    EXPECT_EQ(list->GetInsertionDepth(), 2);
    place.DropAreaHighlight(false);
    EXPECT_EQ(list->GetInsertionRow(), -1);

    // Dropped at a shallower depth than its row's, the place is after the row's ancestor
    // at that depth: 11 after 13 rather than after 14.
    TKRCountedPtrArray<TKFLeafPart> eleven;
    eleven.Append(Part(11));
    TKRCountedPtr<QMHierarchyDragItem> item;
    TKRCountedPtrOut<QMHierarchyDragItem>(&item).AdoptNew(
        new QMHierarchyDragItem(hierarchy, eleven, TKRDynamicString("TKFStaticTextPart"),
                                TKRRect(0, 0, 10, 10), {}, TKRTextStyle()));
    QMHierarchyDropCandidate shallower(list, 4, 1, false);
    EXPECT_TRUE(shallower.CanAccept(item.Get(), KFFlavorDraggedParts, OnRow(4)));
    shallower.DropAreaAccept(item.Get(), KFFlavorDraggedParts, true, OnRow(4));
    Perform();
    EXPECT_EQ(Children(root), "12 13 11 small");
    EXPECT_EQ(Children(Part(13)), "14");
}

TEST_F(Hierarchy, ARowDraggedOntoTheUpperHalfOfTheRowBelowGoesAfterTheRowAbove)
{
    Press(OnRow(5), {OnRow(5, 12)});
    EXPECT_EQ(ListSelection(), "small");
    const TKRPoint over = OnRow(2, 4);
    ASSERT_TRUE(RunPosted<TKFDragAndDropAction>({OnRow(5, 12), over, over}));
    EXPECT_EQ(Children(root), "11 small 12 13");
    ASSERT_EQ(window->CountHistory(), 1u);
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMReparentPartsCommand);
    EXPECT_EQ(Rows(), "root:0 11:1 small:1 12:1 13:1 14:2") << "rebuilt after the edit";
    EXPECT_EQ(list->GetInsertionRow(), -1);
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
    EXPECT_EQ(Rows(), "root:0 11:1 12:1 13:1 14:2 small:1");
    // Into a container's row: the first child.
    Press(OnRow(1), {OnRow(1, 12)});
    const TKRPoint into = OnRow(3, 14);
    ASSERT_TRUE(RunPosted<TKFDragAndDropAction>({OnRow(1, 12), into, into}));
    EXPECT_EQ(Children(Part(13)), "11 14");
    // A container dragged over its own child finds nowhere to go.
    window->ClearHistory();
    Press(OnRow(2), {OnRow(2, 12)});
    ASSERT_EQ(Rows(), "root:0 12:1 13:1 11:2 14:2 small:1");
    // The drag shows the container's row and the rows under it, each a label's width
    // from its name column, relative to their union; the pressed row gives the label.
    ASSERT_EQ(app->fDeferredActions.GetCount(), 1u);
    auto* drag = dynamic_cast<TKFDragAndDropAction*>(app->fDeferredActions[0]);
    ASSERT_NE(drag, nullptr);
    auto* item = dynamic_cast<QMHierarchyDragItem*>(drag->GetCandidate());
    ASSERT_NE(item, nullptr);
    const std::vector<TKRRect>& rects = item->GetRowRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_EQ(rects[1].left - rects[0].left, QMHierarchyIndent);
    EXPECT_EQ(rects[1].top - rects[0].top, QMHierarchyRowHeight);
    EXPECT_EQ(rects[2].top - rects[1].top, QMHierarchyRowHeight);
    EXPECT_GT(rects[0].right, rects[0].left) << "as wide as the class name";
    EXPECT_EQ(KRRecordingContext::Text(item->GetLabelRect()), KRRecordingContext::Text(rects[0]));
    EXPECT_EQ(item->GetSourceWindow(), static_cast<TKFLeafPart*>(hierarchy));
    const TKRPoint child = OnRow(3, 14);
    ASSERT_TRUE(RunPosted<TKFDragAndDropAction>({OnRow(2, 12), child, child}));
    EXPECT_EQ(Children(Part(13)), "11 14");
    EXPECT_EQ(window->CountHistory(), 0u);
}

TEST_F(Hierarchy, RowsDraggedIntoTheEditorWindowGoIntoTheContainerUnderTheMouse)
{
    Press(OnRow(5), {OnRow(5, 12)});
    // Over container 13 in the editor window, away from its label.
    TKRPoint over(100, 120);
    root->LocalToScreenPoint(over);
    list->ScreenToLocalPoint(over);
    ASSERT_TRUE(RunPosted<TKFDragAndDropAction>({OnRow(5, 12), over, over}));
    EXPECT_EQ(Children(Part(13)), "small 14") << "the first child of the container";
    EXPECT_EQ(Children(root), "11 12 13");
    ASSERT_EQ(window->CountHistory(), 1u);
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMReparentPartsCommand);
    EXPECT_EQ(Rows(), "root:0 11:1 12:1 13:1 small:2 14:2");
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
}

TEST_F(Hierarchy, TheDragItemLeavesThePartsInTheirTreeAndGivesTheirIDs)
{
    TKRCountedPtrArray<TKFLeafPart> parts;
    parts.Append(Part(12));
    parts.Append(Part(kSmallPartID));
    TKRCountedPtr<QMHierarchyDragItem> item;
    TKRCountedPtrOut<QMHierarchyDragItem>(&item).AdoptNew(new QMHierarchyDragItem(
        hierarchy, parts, TKRDynamicString("TKFTextButtonPart"), TKRRect(0, 0, 50, 16),
        {TKRRect(0, 0, 50, 16), TKRRect(0, 40, 30, 56)}, TKRTextStyle()));
    item->DragStarted();
    EXPECT_EQ(Children(root), "11 12 13 small") << "still in the tree";
    void* data = nullptr;
    ASSERT_EQ(item->GetFlavorData(KFFlavorPartIDs, 0, data), 0);
    auto* ids = static_cast<TKRArray<uint32_t>*>(data);
    ASSERT_EQ(ids->GetCount(), 2u);
    EXPECT_EQ((*ids)[0], 12u);
    EXPECT_EQ((*ids)[1], uint32_t(kSmallPartID));
    // A list the length of the parts is handed out as it is; another is built again.
    (*ids)[0] = 99;
    item->GetFlavorData(KFFlavorPartIDs, 0, data);
    EXPECT_EQ((*ids)[0], 99u);
    item->GetParts().RemoveElements(1, 1);
    item->GetFlavorData(KFFlavorPartIDs, 0, data);
    ASSERT_EQ(ids->GetCount(), 1u);
    EXPECT_EQ((*ids)[0], 12u);
    ASSERT_EQ(item->GetFlavorData(KFFlavorDraggedParts, 0, data), 0);
    EXPECT_EQ(static_cast<TKRCountedPtrArray<TKFLeafPart>*>(data)->GetCount(), 1u);
    IKRUnknown* source = nullptr;
    item->GetSource(source);
    EXPECT_EQ(dynamic_cast<void*>(source), dynamic_cast<void*>(hierarchy));
    item->DragEnded(false);
    EXPECT_EQ(Children(root), "11 12 13 small");
    // Drawn: the label, then every dragged row framed in red.
    KRRecordingContext context;
    item->DrawContent(&context, TKRRect(0, 0, 50, 56));
    const std::vector<std::string> frames = context.CallsNamed("FrameRect");
    EXPECT_NE(std::find(frames.begin(), frames.end(), "FrameRect([0 0 50 16])"), frames.end());
    EXPECT_NE(std::find(frames.begin(), frames.end(), "FrameRect([0 40 30 56])"), frames.end());
    EXPECT_NE(context.Names().find("SetPenColor FrameRect FrameRect"), std::string::npos)
        << context.Names();
    EXPECT_NE(std::find(context.Calls().begin(), context.Calls().end(),
                        "SetPenColor(rgb(ffff,0000,0000))"),
              context.Calls().end());
    const std::vector<std::string> texts = context.CallsNamed("DrawTextInRect");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"TKFTextButtonPart\""), std::string::npos);
    // A drag of another window's rows finds no place in this list.
    TKRCountedPtr<TKFPartDropCandidate> foreign;
    KFNewPartDropCandidate(foreign, &parts, window->AsPart());
    uint32_t flavor = 0;
    bool accept = true;
    TKRCountedPtr<TKFDropArea> area;
    list->OfferDropArea(OnRow(1, 14), foreign.Get(), flavor, &area, accept);
    EXPECT_EQ(area, nullptr);
    list->OfferDropArea(OnRow(1, 14), item.Get(), flavor, &area, accept);
    EXPECT_NE(area, nullptr);
    EXPECT_EQ(flavor, KFFlavorDraggedParts);
}

TEST_F(Hierarchy, IDsFromAAAAShowAsCharactersAndRowsDrawNameIDAndIcon)
{
    const struct {
        int32_t id;
        const char* text;
    } ids[] = {
        {0x41414141, "AAAA"}, {0x41414140, "1094795584"}, {12, "12"},
        {-5, "-5"},           {0x50494473, "PIDs"},
    };
    for (const auto& row : ids)
        EXPECT_EQ(std::string(TQMPartHierarchyPart::IDText(row.id).GetCString()), row.text);
    Part(kSmallPartID)->SetPartID(0x41414141);
    list->AddSelected(Part(11));
    KRRecordingContext context;
    {
        TKRSaveResourceFile saved;
        KRSetCurrentResourceFile(app->GetResourceFiles());
        list->DrawContent(&context, TKRRect(0, 0, 1000, 1000));
    }
    std::string texts;
    for (const std::string& call : context.CallsNamed("DrawTextInRect"))
        texts += call + "\n";
    EXPECT_NE(texts.find("\"AAAA\""), std::string::npos) << texts;
    EXPECT_NE(texts.find("\"TKFStaticTextPart\""), std::string::npos) << texts;
    // The selected name on the selection colour, 2 past its text (7 a character).
    const int32_t width = 7 * int32_t(std::string("TKFStaticTextPart").size());
    const std::string fill = "FillRectWithColor(" +
                             KRRecordingContext::Text(TKRRect(35, 20, 35 + width + 2, 40)) +
                             ", rgb(0000,0000,ffff))";
    EXPECT_EQ(context.Count("FillRectWithColor"), 1);
    const auto filled = std::find(context.Calls().begin(), context.Calls().end(), fill);
    ASSERT_NE(filled, context.Calls().end()) << context.Names();
    // Its name in white over the blue, the text colour back for what follows.
    std::vector<std::string> after;
    for (auto call = filled + 1; call != context.Calls().end(); ++call)
        if (call->rfind("SetTextColor(", 0) == 0 || call->rfind("DrawTextInRect(", 0) == 0)
            after.push_back(*call);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0], "SetTextColor(rgb(ffff,ffff,ffff))");
    EXPECT_EQ(after[1].rfind("DrawTextInRect(", 0), 0u) << after[1];
    EXPECT_NE(after[1].find("\"TKFStaticTextPart\""), std::string::npos) << after[1];
    EXPECT_EQ(after[2].rfind("SetTextColor(", 0), 0u) << after[2];
    EXPECT_NE(after[2], after[0]);
    // Two containers with children get icons; the column lines after the first stop.
    EXPECT_EQ(context.Count("DrawLine"), 2);
}

TEST_F(Hierarchy, StopsDraggedSnapBackAtTheNextLayoutUnlessTheRecordFixedThem)
{
    const std::string laidOut = Stops();
    const int32_t second = list->GetColumnStops()[1];
    const TKRPoint divider(second, 10);
    Press(divider);
    ASSERT_TRUE(RunPosted<QMHierarchyColumnTracker>({TKRPoint(second + 30, 10)}));
    EXPECT_EQ(list->GetColumnStops()[1], second + 30);
    EXPECT_EQ(list->GetColumnStops()[2], second + 50) << "the later stop moves as far";
    // Never left of the stop before it.
    Press(TKRPoint(second + 30, 10));
    ASSERT_TRUE(RunPosted<QMHierarchyColumnTracker>({TKRPoint(-40, 10)}));
    EXPECT_EQ(list->GetColumnStops()[1], 0);
    list->Relayout();
    EXPECT_EQ(Stops(), laidOut);

    // Read from a record, they stay through every layout and are written back.
    TKRCountedPtr<TQMPartHierarchyPart> part;
    TQMPartHierarchyPart::Create(part);
    EXPECT_TRUE(part->DrawsColumnLines());
    const std::string tokens = "NClm 3\r\nCSrt 25,180,240\r\nDrwL 0\r\n";
    ReadTokensInto(part.Get(), tokens);
    EXPECT_TRUE(part->HasFixedColumns());
    EXPECT_FALSE(part->DrawsColumnLines());
    part->SetRoot(root);
    part->Relayout();
    ASSERT_EQ(part->GetColumnStops().GetCount(), 3u);
    EXPECT_EQ(part->GetColumnStops()[1], 180);
    const std::string written = WrittenTokens(part.Get());
    EXPECT_NE(written.find("NClm 3\r\nCSrt 25,180,240\r\nDrwL 0\r\n"), std::string::npos)
        << written;
    // No stops: no 'NClm' or 'CSrt', still 'DrwL'.
    TKRCountedPtr<TQMPartHierarchyPart> plain;
    TQMPartHierarchyPart::Create(plain);
    const std::string bare = WrittenTokens(plain.Get());
    EXPECT_EQ(bare.find("NClm"), std::string::npos);
    EXPECT_NE(bare.find("DrwL 1"), std::string::npos);
    // Malformed stops are refused with an error, never read past.
    const struct {
        const char* tokens;
        KRErr code; // 0: any error
    } bad[] = {
        {"NClm -1\r\n", KRErrBadFormat},
        {"NClm 3\r\nCSrt 5,6\r\n", 0},
    };
    for (const auto& row : bad) {
        TKRCountedPtr<TQMPartHierarchyPart> broken;
        TQMPartHierarchyPart::Create(broken);
        const RaisedError raised = Raised([&] { ReadTokensInto(broken.Get(), row.tokens); });
        EXPECT_NE(raised.code, 0) << row.tokens;
        if (row.code != 0) {
            EXPECT_EQ(raised.code, row.code) << row.tokens;
        }
    }
}

TEST_F(Hierarchy, ClosingSays20004AndTheEditorLetsGo)
{
    TKRCountedPtr<Listener> listener;
    TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
    hierarchy->AddListener(listener.Get());
    TKRCountedPtr<TQMPartHierarchyWindow> held(hierarchy);
    // As the close box asks: closed, not only hidden.
    hierarchy->PostCloseAction();
    Perform();
    EXPECT_TRUE(held->IsClosed());
    EXPECT_NE(std::find(listener->codes.begin(), listener->codes.end(),
                        uint32_t(QMHierarchyClosingMessage)),
              listener->codes.end());
    EXPECT_EQ(window->FindHierarchyWindow(), nullptr);
    EXPECT_FALSE(Listens(window.Get(), held.Get()));
    TKFResponder* answer = nullptr;
    held->HandleMessage(QMFindHierarchyMessage, window.Get(), reinterpret_cast<intptr_t>(&answer));
    EXPECT_EQ(answer, nullptr) << "a closed window answers nothing";
    // The editor opens a new one.
    window->DoCommand(QMOpenHierarchyCommand);
    auto* again = dynamic_cast<TQMPartHierarchyWindow*>(window->FindHierarchyWindow());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, held.Get());
    hierarchy = again;
}

TEST_F(Hierarchy, TheEditorClosingClosesItShowingNoTree)
{
    TKRCountedPtr<TQMPartHierarchyWindow> held(hierarchy);
    TKRCountedPtr<TQMPartHierarchyPart> shown(list);
    desktop->Get()->RemoveWindow(window.Get());
    window->Close();
    window = nullptr;
    EXPECT_TRUE(held->IsClosed());
    EXPECT_EQ(shown->GetRoot(), nullptr);
    EXPECT_EQ(held->GetListeners().GetCount(), 0u);
}

TEST_F(Hierarchy, AnEditRebuildsItAndKeepsTheCollapsedContainers)
{
    list->ToggleCollapsed(Part(13));
    Select({12});
    window->DeleteSelection();
    Perform();
    EXPECT_EQ(Rows(), "root:0 11:1 13:1 small:1");
    EXPECT_TRUE(list->IsCollapsed(Part(13)));
    EXPECT_EQ(Height(), 4 * QMHierarchyRowHeight);
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Rows(), "root:0 11:1 12:1 13:1 small:1");
    EXPECT_TRUE(list->IsCollapsed(Part(13)));
    // The list's selection is the editor's after the rebuild.
    EXPECT_EQ(ListSelection(), EditorSelection());
    // The drop's message from the list reaches the editor as a re-parent.
    QMReparentRequest request;
    request.parts.Append(Part(kSmallPartID));
    request.target = Part(11);
    request.into = 0;
    hierarchy->HandleMessage(QMHierarchyDropMessage, list, reinterpret_cast<intptr_t>(&request));
    Perform();
    EXPECT_EQ(Children(root), "11 small 12 13");
    EXPECT_EQ(Rows(), "root:0 11:1 small:1 12:1 13:1");
    // From anyone else it is taken and does nothing.
    request.target = Part(13);
    hierarchy->HandleMessage(QMHierarchyDropMessage, window.Get(),
                             reinterpret_cast<intptr_t>(&request));
    Perform();
    EXPECT_EQ(Children(root), "11 small 12 13");
}

} // namespace qmparthierarchytest
