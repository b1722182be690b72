// Drags into the visual editor through the framework's drag-and-drop action under the
// scripted mouse: the selection moved, re-parented or copied, and parts dragged from a
// part hierarchy; where they land, what one Undo takes back, what is left of the source.
#include "QMVisualEditorTestSupport.h"
#include "editors/visual/QMPartBoundsActions.h"
#include "editors/visual/QMPartDragDrop.h"
#include "editors/visual/QMPartTreeActions.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "parts/KFDragDrop.h"
#include "support/QMSampleFile.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDesktopWindow.h"

namespace qmwindowparteditordragtest {

using namespace qmtest;

std::string Bounds(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return KRRecordingContext::Text(r);
}

// What a part hierarchy window answers: itself to 20003.
class HierarchyStandIn : public TKFNodePart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != QMFindHierarchyMessage)
            return TKFNodePart::HandleMessage(code, sender, data);
        *reinterpret_cast<TKFResponder**>(data) = this;
        return 1;
    }
};

class VisualDrags : public VisualEditorFixture {
protected:
    void SetUp() override
    {
        VisualEditorFixture::SetUp();
        desktop->Get()->AddWindowToLayer(KFLayerDocument, window.Get());
        TKRCountedPtrOut<HierarchyStandIn>(&hierarchy).AdoptNew(new HierarchyStandIn);
    }
    void TearDown() override
    {
        if (other) {
            desktop->Get()->RemoveWindow(other.Get());
            other->Close();
            other = nullptr;
        }
        desktop->Get()->RemoveWindow(window.Get());
        hierarchy = nullptr;
        VisualEditorFixture::TearDown();
    }

    // A second editor window of the test tree beside the first, on the screen from x 600.
    TKFNodePart* OpenOther()
    {
        TKRCountedPtrOut<InvalidationWindow>(&other).AdoptNew(new InvalidationWindow);
        other->SetNextResponder(app);
        const std::string tree = VisualTestTree();
        other->LoadData(tree.data(), uint32_t(tree.size()));
        TKRRect frame;
        other->GetBoundsInParent(frame);
        frame.Offset(600 - frame.left, 0);
        other->SetBounds(frame, false, false);
        other->SetShown(true, false);
        desktop->Get()->AddWindowToLayer(KFLayerDocument, other.Get());
        return static_cast<TKFNodePart*>(other->GetEditedRoot());
    }
    // The screen point of a point of another window's root.
    static TKRPoint ScreenOf(TKFLeafPart* root, const TKRPoint& inRoot)
    {
        TKRPoint p = inRoot;
        root->LocalToScreenPoint(p);
        return p;
    }

    // The posted drag run: the button held over each screen point, released at the last,
    // the copy key down throughout when asked.
    bool RunPostedDrag(const std::vector<TKRPoint>& path, bool copy = false)
    {
        if (app->fDeferredActions.GetCount() != 1)
            return false;
        auto* drag = dynamic_cast<TKFDragAndDropAction*>(app->fDeferredActions[0]);
        if (!drag)
            return false;
        app->fDeferredActions.RemoveElements(0, 1);
        Script(path, copy);
        drag->Dispatch();
        Perform();
        return true;
    }
    void Script(const std::vector<TKRPoint>& path, bool copy)
    {
        pump.input.buttonReads = pump.input.positionReads = pump.input.modifierReads = 0;
        pump.input.buttons.assign(path.size(), true);
        pump.input.buttons.push_back(false);
        pump.input.positions = path;
        KRModifierState modifiers;
        modifiers.control = copy;
        pump.input.modifiers.assign(1, modifiers);
    }
    // The part of the selection pressed at from and released at to (root coordinates).
    bool DragSelection(int32_t id, const TKRPoint& from, const TKRPoint& to, bool copy = false)
    {
        window->StartSelectionDrag(Part(id), InWindow(from));
        EXPECT_EQ(window->GetSelection().GetCount(), 0u) << "the item holds the selection";
        return RunPostedDrag({Screen(from), Screen(to), Screen(to)}, copy);
    }
    // Parts dragged as a hierarchy window drags them, from the source, released over the
    // screen point.
    void DragParts(const TKRCountedPtrArray<TKFLeafPart>& parts, TKFResponder* source,
                   const TKRPoint& screen)
    {
        TKRCountedPtr<TKFPartDropCandidate> item;
        KFNewPartDropCandidate(item, &parts, dynamic_cast<IKFPart*>(source));
        TKRPlatformEvent press;
        press.globalWhere = Screen(TKRPoint(1, 1));
        const TKRRect start(press.globalWhere.x, press.globalWhere.y, press.globalWhere.x + 20,
                            press.globalWhere.y + 10);
        auto* drag = new TKFDragAndDropAction(item.Get(), &press, start, start, true);
        Script({press.globalWhere, screen, screen}, false);
        app->TrackMouseAction(press.globalWhere, 1, 1, drag);
        Perform();
    }

    TKRCountedPtr<InvalidationWindow> other;
    TKRCountedPtr<HierarchyStandIn> hierarchy;
};

TEST_F(VisualDrags, ReleasedInPlaceThePartsGoBackWithNoAction)
{
    Select({11, 12});
    ASSERT_TRUE(DragSelection(12, TKRPoint(60, 45), TKRPoint(60, 45)));
    EXPECT_EQ(Children(root), "11 12 13 small") << "each after its old anchor";
    EXPECT_EQ(Bounds(Part(11)), "[10 10 90 30]");
    EXPECT_EQ(Bounds(Part(12)), "[50 40 130 60]");
    EXPECT_EQ(window->CountHistory(), 0u);
    EXPECT_EQ(window->GetDropHighlight(), nullptr) << "the highlight goes with the drop";
}

TEST_F(VisualDrags, IntoASiblingContainerThePartIsReparentedAndUndoneAfterItsOldSibling)
{
    Select({12});
    TKFLeafPart* moved = Part(12);
    ASSERT_TRUE(DragSelection(12, TKRPoint(60, 45), TKRPoint(100, 120)));
    EXPECT_EQ(Children(root), "11 13 small");
    EXPECT_EQ(Children(Part(13)), "14 12");
    EXPECT_EQ(moved->GetParentLeafPtr(), Part(13));
    // Moved by (40, 75) on the screen: in the container's coordinates from (90, 115).
    EXPECT_EQ(Bounds(moved), "[80 35 160 55]");
    ASSERT_EQ(window->CountHistory(), 1u);
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMMovePartsCommand);
    ASSERT_EQ(window->GetSelection().GetCount(), 1u);
    EXPECT_EQ(window->GetSelection()[0].part.Get(), moved);
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
    EXPECT_EQ(Bounds(moved), "[50 40 130 60]");
    window->DoCommand(KFRedoCommand);
    Perform();
    EXPECT_EQ(Children(Part(13)), "14 12");
    EXPECT_EQ(Bounds(moved), "[80 35 160 55]");
}

TEST_F(VisualDrags, TwoPartsReparentedKeepTheirOrderThroughRedo)
{
    Select({12, 11});
    ASSERT_TRUE(DragSelection(11, TKRPoint(20, 20), TKRPoint(40, 100)));
    EXPECT_EQ(Children(Part(13)), "14 12 11") << "entry order";
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
    window->DoCommand(KFRedoCommand);
    Perform();
    EXPECT_EQ(Children(Part(13)), "14 12 11");
}

// A part over a container, dropped where it lies, goes into the container without moving
// on the screen: Undo must give it back its bounds in the root.
TEST_F(VisualDrags, ReparentedInPlaceUndoGivesTheOldBoundsBack)
{
    Part(11)->SetBounds(TKRRect(100, 100, 140, 120), false, false);
    Select({11});
    ASSERT_TRUE(DragSelection(11, TKRPoint(110, 110), TKRPoint(110, 110)));
    ASSERT_EQ(Part(11)->GetParentLeafPtr(), Part(13));
    EXPECT_EQ(Bounds(Part(11)), "[90 20 130 40]");
    ASSERT_EQ(window->CountHistory(), 1u);
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Part(11)->GetParentLeafPtr(), root);
    EXPECT_EQ(Bounds(Part(11)), "[100 100 140 120]");
}

TEST_F(VisualDrags, OnALeafTheDropGoesIntoItsContainerAndNeverIntoADraggedPart)
{
    Select({11});
    // Over label 14, inside container 13.
    ASSERT_TRUE(DragSelection(11, TKRPoint(20, 20), TKRPoint(30, 95)));
    EXPECT_EQ(Children(Part(13)), "14 11");
    // The container dragged a little lies under the mouse itself, yet stays in the root.
    Select({13});
    ASSERT_TRUE(DragSelection(13, TKRPoint(100, 130), TKRPoint(104, 132)));
    EXPECT_EQ(Part(13)->GetParentLeafPtr(), root);
    EXPECT_EQ(Children(root), "12 13 small");
    EXPECT_EQ(Bounds(Part(13)), "[14 82 154 142]");
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMMovePartsCommand);
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Bounds(Part(13)), "[10 80 150 140]");
}

TEST_F(VisualDrags, WithTheCopyKeyClonesLandAndTheSourceStays)
{
    Select({11});
    TKFLeafPart* source = Part(11);
    ASSERT_TRUE(DragSelection(11, TKRPoint(20, 20), TKRPoint(30, 40), true));
    EXPECT_EQ(Children(root), "11 12 13 small 11");
    TKRCountedPtrArray<TKFLeafPart>& children = root->GetChildren();
    EXPECT_EQ(children[0], source);
    EXPECT_EQ(Bounds(source), "[10 10 90 30]");
    EXPECT_NE(children[4], source);
    EXPECT_EQ(Bounds(children[4]), "[20 30 100 50]");
    ASSERT_EQ(window->CountHistory(), 1u);
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMDuplicatePartsCommand);
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
}

TEST_F(VisualDrags, IntoAnotherEditorWindowClonesLandThereAndTheSourceStays)
{
    TKFNodePart* otherRoot = OpenOther();
    ASSERT_NE(otherRoot, nullptr);
    Select({12});
    TKFLeafPart* source = Part(12);
    window->StartSelectionDrag(source, InWindow(TKRPoint(60, 45)));
    const TKRPoint over = ScreenOf(otherRoot, TKRPoint(200, 20));
    ASSERT_TRUE(RunPostedDrag({Screen(TKRPoint(60, 45)), over, over}));
    EXPECT_EQ(Children(root), "11 12 13 small");
    EXPECT_EQ(source->GetParentLeafPtr(), root);
    EXPECT_EQ(Bounds(source), "[50 40 130 60]");
    EXPECT_EQ(window->CountHistory(), 0u);
    EXPECT_EQ(Children(otherRoot), "11 12 13 small 12");
    ASSERT_EQ(other->CountHistory(), 1u);
    EXPECT_EQ(other->GetUndoAction()->GetCommand(), QMDuplicatePartsCommand);
}

TEST_F(VisualDrags, PartsFromThisWindowsHierarchyArePlacedInOrderAndUndone)
{
    window->AddListener(hierarchy.Get());
    hierarchy->AddListener(window.Get());
    // In and against the tree's order: each goes back after its own old anchor, even
    // when that anchor is one of the parts moved.
    const struct {
        std::vector<int32_t> dragged;
        const char* container;
    } rows[] = {
        {{12, 11, kSmallPartID}, "12 11 small 14"},
        {{11, 12, kSmallPartID}, "11 12 small 14"},
    };
    for (const auto& row : rows) {
        const TKRRect onScreen = QMScreenBounds(Part(12));
        TKRCountedPtrArray<TKFLeafPart> parts;
        for (int32_t id : row.dragged)
            parts.Append(Part(id));
        DragParts(parts, hierarchy.Get(), Screen(TKRPoint(100, 120)));
        EXPECT_EQ(Children(Part(13)), row.container) << "the first first, the others after it";
        EXPECT_EQ(Children(root), "13");
        EXPECT_EQ(KRRecordingContext::Text(QMScreenBounds(Part(12))),
                  KRRecordingContext::Text(onScreen))
            << "where it was on the screen";
        ASSERT_EQ(window->CountHistory(), 1u);
        EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMReparentPartsCommand);
        window->DoCommand(KFUndoCommand);
        Perform();
        EXPECT_EQ(Children(root), "11 12 13 small") << row.container;
        EXPECT_EQ(Children(Part(13)), "14");
        EXPECT_EQ(Bounds(Part(12)), "[50 40 130 60]");
        window->ClearHistory();
    }
    window->RemoveListener(hierarchy.Get());
    hierarchy->RemoveListener(window.Get());
}

TEST_F(VisualDrags, TheHierarchysDropMessagePlacesThePartsAfterTheTarget)
{
    QMReparentRequest request;
    request.parts.Append(Part(kSmallPartID));
    request.parts.Append(Part(11));
    request.target = Part(12);
    request.into = 0;
    window->HandleMessage(QMHierarchyReparentMessage, hierarchy.Get(),
                          reinterpret_cast<intptr_t>(&request));
    Perform();
    EXPECT_EQ(Children(root), "12 small 11 13");
    window->DoCommand(KFUndoCommand);
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
    // Into a part of its own branch: nothing moves.
    request.parts.Clear();
    request.parts.Append(Part(13));
    request.target = Part(14);
    request.into = 1;
    window->HandleMessage(QMHierarchyReparentMessage, hierarchy.Get(),
                          reinterpret_cast<intptr_t>(&request));
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
    EXPECT_EQ(Children(Part(13)), "14");
}

// A place the tree cannot take (a container after its own last child, as the hierarchy
// offers it; into its own child; into a leaf) is refused before anything happens: no
// step in the history, the waiting Redo kept, the resource not marked changed.
TEST_F(VisualDrags, ARefusedPlaceRecordsNothingAndLeavesTheResourceUnchanged)
{
    const auto send = [&](TQMWindowPartEditorInterface* to, TKFLeafPart* part, TKFLeafPart* target,
                          bool into) {
        QMReparentRequest request;
        request.parts.Append(part);
        request.target = target;
        request.into = into ? 1 : 0;
        to->HandleMessage(QMHierarchyReparentMessage, hierarchy.Get(),
                          reinterpret_cast<intptr_t>(&request));
        Perform();
    };
    send(window.Get(), Part(kSmallPartID), Part(12), false);
    ASSERT_EQ(Children(root), "11 12 small 13");
    window->DoCommand(KFUndoCommand);
    Perform();
    ASSERT_EQ(window->CountHistory(), 1u);
    TKFAction* redo = window->GetRedoAction();
    ASSERT_NE(redo, nullptr);
    const struct {
        const char* name;
        int32_t part, target;
        bool into;
    } rows[] = {
        {"a container after its own last child", 13, 14, false},
        {"a container into its own child", 13, 14, true},
        {"a part into a leaf", 11, 12, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        send(window.Get(), Part(row.part), Part(row.target), row.into);
        EXPECT_EQ(Children(root), "11 12 13 small");
        EXPECT_EQ(Children(Part(13)), "14");
        EXPECT_EQ(window->CountHistory(), 1u);
        EXPECT_EQ(window->GetRedoAction(), redo) << "the Redo still waits";
        EXPECT_EQ(window->GetUndoAction(), nullptr);
    }

    // In an editor of a resource: nothing to undo and nothing changed.
    const std::string tree = VisualTestTree();
    ResourceFileBuilder b;
    b.Add(records::Code("Node"), 128, Bytes(tree.begin(), tree.end()));
    ASSERT_NE(OpenFile(b), nullptr);
    QMEditor* editor = OpenEditor(records::Code("Node"), 128);
    ASSERT_NE(editor, nullptr);
    auto* edited = EditorWindow<TQMWindowPartEditorInterface>(editor);
    ASSERT_NE(edited, nullptr);
    auto* editedRoot = static_cast<TKFNodePart*>(edited->GetEditedRoot());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        send(edited, editedRoot->FindPartByIDPtr(row.part, nullptr),
             editedRoot->FindPartByIDPtr(row.target, nullptr), row.into);
        EXPECT_EQ(edited->CountHistory(), 0u);
        EXPECT_EQ(editor->GetChangeCount(), 0u);
        EXPECT_EQ(Children(editedRoot), "11 12 13 small");
    }
    EXPECT_TRUE(CloseEditor(editor));
    CloseDocument();
}

TEST_F(VisualDrags, PartsFromAnotherWindowsHierarchyAreClonedAndStayInTheirTree)
{
    TKFNodePart* otherRoot = OpenOther();
    ASSERT_NE(otherRoot, nullptr);
    other->AddListener(hierarchy.Get());
    TKFLeafPart* theirs = otherRoot->FindPartByIDPtr(12, nullptr);
    TKRCountedPtrArray<TKFLeafPart> parts;
    parts.Append(theirs);
    DragParts(parts, hierarchy.Get(), Screen(TKRPoint(200, 20)));
    EXPECT_EQ(Children(root), "11 12 13 small 12");
    EXPECT_NE(root->GetChildren()[4], theirs);
    EXPECT_EQ(Children(otherRoot), "11 12 13 small") << "the source put back";
    EXPECT_EQ(theirs->GetParentLeafPtr(), otherRoot);
    EXPECT_EQ(Bounds(theirs), "[50 40 130 60]");
    EXPECT_EQ(other->CountHistory(), 0u);
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMDuplicatePartsCommand);
    other->RemoveListener(hierarchy.Get());
}

TEST_F(VisualDrags, ThePalettesCopiesAreAddedThemselves)
{
    TKRCountedPtr<TQMPartPalette> palette;
    TKRCountedPtrOut<TQMPartPalette>(&palette).AdoptNew(new TQMPartPalette);
    TKRCountedPtr<TKFStaticTextPart> made;
    TKFStaticTextPart::Create(made);
    made->SetPartID(77);
    made->SetBounds(TKRRect(0, 0, 40, 20), false, false);
    palette->AddChild(made.Get());
    TKRCountedPtrArray<TKFLeafPart> parts;
    parts.Append(made.Get());
    DragParts(parts, palette.Get(), Screen(TKRPoint(200, 20)));
    EXPECT_EQ(Children(root), "11 12 13 small 77");
    EXPECT_EQ(root->GetChildren()[4], made.Get());
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMAddPartsCommand);
    palette->Close();
}

// The drop target the window offers for a point (root coordinates) and a drag.
TEST_F(VisualDrags, TheTargetIsTheContainerUnderTheMouseOutsideTheDraggedParts)
{
    TKRCountedPtrArray<TKFLeafPart> none, container;
    container.Append(Part(13));
    TKRCountedPtr<TKFPartDropCandidate> plain, holding;
    KFNewPartDropCandidate(plain, &none, nullptr);
    // Not taken out of the tree: the target must still leave it out.
    KFNewPartDropCandidate(holding, &container, nullptr);
    TKRCountedPtr<TKFDropCandidate> text;
    KFNewDropCandidate(text);
    text->AddFlavor(KFCode("text"));
    const struct {
        TKFDropCandidate* drag;
        TKRPoint at;
        int32_t target; // 0 the root, -1 none
    } rows[] = {
        {plain.Get(), TKRPoint(20, 20), 0},    // over a leaf of the root
        {plain.Get(), TKRPoint(30, 95), 13},   // over a leaf of the container
        {plain.Get(), TKRPoint(100, 130), 13}, // over the container itself
        {plain.Get(), TKRPoint(290, 190), 0},  // over the root alone
        {holding.Get(), TKRPoint(30, 95), 0},  // the dragged container is passed over
        {text.Get(), TKRPoint(20, 20), -1},    // neither 'PSel' nor 'PDrg'
        {plain.Get(), TKRPoint(305, 100), -1}, // outside the root
    };
    for (const auto& row : rows) {
        uint32_t flavor = 0;
        TKRCountedPtr<TKFDropArea> area;
        bool accept = true;
        window->FindDropTarget(InWindow(row.at), nullptr, row.drag, flavor, &area, accept);
        auto* target = dynamic_cast<QMPartDropCandidate*>(area.Get());
        if (row.target < 0) {
            EXPECT_EQ(area, nullptr) << row.at.x << "," << row.at.y;
            continue;
        }
        ASSERT_NE(target, nullptr) << row.at.x << "," << row.at.y;
        EXPECT_EQ(target->GetTarget(), row.target == 0 ? root : Part(row.target))
            << row.at.x << "," << row.at.y;
        EXPECT_EQ(flavor, KFFlavorDraggedParts);
        EXPECT_TRUE(target->CanAccept(row.drag, flavor, row.at));
    }
    // The selection's own item is taken as 'PSel'.
    Select({11});
    TKRCountedPtr<QMSelectionDragItem> item;
    TKRCountedPtrOut<QMSelectionDragItem>(&item).AdoptNew(
        new QMSelectionDragItem(window.Get(), window->GetSelection()));
    uint32_t flavor = 0;
    TKRCountedPtr<TKFDropArea> area;
    bool accept = true;
    window->OfferDropArea(InWindow(TKRPoint(20, 20)), item.Get(), flavor, &area, accept);
    EXPECT_EQ(flavor, QMFlavorSelection);
    ASSERT_NE(area, nullptr);
    void* data = nullptr;
    EXPECT_EQ(item->GetFlavorData(QMFlavorSelection, 0, data), 0);
    EXPECT_EQ(data, item.Get());
    // Two targets of one window are two owners, so the drag changes its highlight.
    TKRCountedPtr<TKFDropArea> other;
    window->FindDropTarget(InWindow(TKRPoint(30, 95)), nullptr, item.Get(), flavor, &other, accept);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(area->HasSameOwner(other.Get()));
    other->DropAreaHighlight(true);
    EXPECT_EQ(window->GetDropHighlight(), Part(13));
    other->DropAreaHighlight(false);
    EXPECT_EQ(window->GetDropHighlight(), nullptr);
}

// A window root keeps its parts in its content part, below the title bar: every drop over
// the window goes there, so a dragged label stays in the content where it is dropped.
TEST_F(VisualDrags, OverAWindowRootTheTargetIsItsContentNeverItsFrame)
{
    TKRCountedPtrOut<InvalidationWindow>(&other).AdoptNew(new InvalidationWindow);
    other->SetNextResponder(app);
    const std::vector<uint8_t> record = qmsample::WindowRecord();
    other->LoadData(record.data(), uint32_t(record.size()));
    other->SetShown(true, false);
    desktop->Get()->AddWindowToLayer(KFLayerDocument, other.Get());
    auto* frame = dynamic_cast<TKFBaseWindow*>(other->GetEditedRoot());
    ASSERT_NE(frame, nullptr);
    TKFLeafPart* content = frame->GetContentPartRaw();
    TKFLeafPart* label = frame->FindPartByIDPtr(qmsample::kLabelPartID, nullptr);
    ASSERT_NE(content, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->GetParentLeafPtr(), content);

    TKRCountedPtrArray<TKFLeafPart> dragged;
    dragged.Append(label);
    TKRCountedPtr<TKFPartDropCandidate> drag;
    KFNewPartDropCandidate(drag, &dragged, nullptr);
    const struct {
        const char* where;
        TKFLeafPart* over;
        TKRPoint at; // in the part's own coordinates
    } rows[] = {
        {"the dragged label", label, TKRPoint(60, 10)},
        {"the label moved right", label, TKRPoint(80, 10)},
        {"the content alone", content, TKRPoint(280, 190)},
        {"the window's frame", frame, TKRPoint(3, 3)},
    };
    for (const auto& row : rows) {
        TKRPoint at = row.at;
        row.over->LocalToScreenPoint(at);
        other->ScreenToLocalPoint(at);
        uint32_t flavor = 0;
        TKRCountedPtr<TKFDropArea> area;
        bool accept = true;
        other->FindDropTarget(at, nullptr, drag.Get(), flavor, &area, accept);
        auto* target = dynamic_cast<QMPartDropCandidate*>(area.Get());
        ASSERT_NE(target, nullptr) << row.where;
        EXPECT_EQ(target->GetTarget(), content) << row.where;
    }
}

// A selection that holds the root too drags only its other parts: the root stays the
// window's and its selected children are no longer counted inside a selected part.
TEST_F(VisualDrags, TheRootInTheSelectionStaysWhereItIs)
{
    Select({12});
    window->SelectPart(root, false);
    ASSERT_EQ(window->GetSelection().GetCount(), 2u);
    ASSERT_TRUE(DragSelection(12, TKRPoint(60, 45), TKRPoint(70, 50)));
    EXPECT_EQ(window->GetEditedRoot(), root);
    EXPECT_NE(root->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(Bounds(Part(12)), "[60 45 140 65]");
    EXPECT_EQ(Children(root), "11 12 13 small");
    // The root alone: nothing to drag, the selection kept.
    Select({});
    window->SelectPart(root, true);
    window->StartSelectionDrag(root, InWindow(TKRPoint(290, 190)));
    EXPECT_EQ(app->fDeferredActions.GetCount(), 0u);
    EXPECT_EQ(window->GetSelection().GetCount(), 1u);
}

} // namespace qmwindowparteditordragtest
