// The explorer itself and its tree pane: linking the panes, the pane's layout, mouse
// and the hover expansion while a drag rests on a collapsed row. The pane's drawing is
// in ComponentTreeExplorerDrawing, the area pane in ComponentTreeExplorerArea.
#include "comsupportui/ComponentTreeExplorerPart.h"

#include <algorithm>

#include "KREvent.h"
#include "KRException.h"
#include "KRIdleTimer.h"
#include "KRResourceFile.h"
#include "comsupportui/ComponentTreeDrawingSupport.h"
#include "comsupportui/ComponentTreePart.h"
#include "comsupportui/ComponentTreePartDragDrop.h"
#include "core/KFCode.h"
#include "lists/KFScrollPart.h"
#include "lists/KFSplitBarPart.h"
#include "parts/KFScalableImage.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShServices.h"

namespace {

constexpr int32_t kExpanderWidth = 10;
constexpr int32_t kButtonWidth = 10;
constexpr int32_t kInsertBand = 3;
constexpr uint32_t kSelectionChanged = 5122;
constexpr uint32_t kSplitBarID = KFCode("TExS");

} // namespace

// ---- the explorer

const char TComponentTreeExplorerPart::kClassName[] = "TComponentTreeExplorerPart";

// Both large images must load or construction throws. The panes and the split bar stay null until
// ReadSubParts finds them, so the methods here test the links before use.
TComponentTreeExplorerPart::TComponentTreeExplorerPart()
    : TComponentTreePartCommon(false), fTreePane(nullptr), fAreaPane(nullptr), fSplitBar(nullptr),
      fTreePaneID(KFCode("TExT")), fAreaPaneID(KFCode("TExA"))
{
    KRGetUIImageByID(KRExplorerLargePendingImageID, &fLargePendingImage, 1.0f, 1.0f, KRNoTintIndex);
    if (!fLargePendingImage)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoLargePending);
    KRGetUIImageByID(KRExplorerLargeNoneImageID, &fLargeNoneImage, 1.0f, 1.0f, KRNoTintIndex);
    if (!fLargeNoneImage)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoLargeNone);
    SetLargePreviewSize(KRExplorerLargePreviewSize);
}

TComponentTreeExplorerPart::~TComponentTreeExplorerPart() { fEditService = nullptr; }

void TComponentTreeExplorerPart::Create(TKRCountedPtr<TComponentTreeExplorerPart>& out)
{
    TKRCountedPtrOut<TComponentTreeExplorerPart>(&out).AdoptNew(new TComponentTreeExplorerPart);
}

// May run on an explorer that is already linked, hence DropLinks before the search. All three
// parts are looked up and checked for their kind before the first link is set, so a throw leaves
// the explorer without links instead of half linked.
void TComponentTreeExplorerPart::ReadSubParts(TKRiostream& stream)
{
    TComponentTreePartCommon::ReadSubParts(stream);
    DropLinks();
    auto find = [&](uint32_t id, int32_t line) {
        TKFLeafPart* part = FindPartByIDPtr(static_cast<int32_t>(id), nullptr);
        if (!part)
            KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, line);
        return part;
    };
    auto* tree =
        dynamic_cast<TComponentTreeExplorerTreePart*>(find(fTreePaneID, KRExplorerLineNoTreePane));
    if (!tree)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoTreePaneKind);
    auto* area =
        dynamic_cast<TComponentTreeExplorerAreaPart*>(find(fAreaPaneID, KRExplorerLineNoAreaPane));
    if (!area)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoAreaPaneKind);
    auto* bar = dynamic_cast<TKFSplitBarPart*>(find(kSplitBarID, KRExplorerLineNoSplitBar));
    if (!bar)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoSplitBarKind);
    fTreePane = tree;
    fTreePane->SetExplorer(this);
    fAreaPane = area;
    fAreaPane->SetExplorer(this);
    fSplitBar = bar;
}

// The panes hold a plain pointer back to the explorer, so theirs is cleared before the explorer
// forgets them. Close does this ahead of the common closing, so that a pane still alive afterwards
// cannot reach back.
void TComponentTreeExplorerPart::DropLinks()
{
    if (fTreePane)
        fTreePane->SetExplorer(nullptr);
    if (fAreaPane)
        fAreaPane->SetExplorer(nullptr);
    fTreePane = nullptr;
    fAreaPane = nullptr;
    fSplitBar = nullptr;
}

void TComponentTreeExplorerPart::Close()
{
    DropLinks();
    TComponentTreePartCommon::Close();
}

TComponentTreeNode* TComponentTreeExplorerPart::FirstSelected()
{
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (fNodes[i].selected)
            return &fNodes[i];
    return nullptr;
}

void TComponentTreeExplorerPart::SetEditService(IComponentEditService* service)
{
    fEditService = service;
    if (fAreaPane)
        fAreaPane->UpdateHeader();
}

void TComponentTreeExplorerPart::RedrawNodePreview(TComponentTreeNode* node)
{
    if (!node)
        return;
    if (fTreePane)
        fTreePane->InvalidateRect(node->previewRect);
    if (fAreaPane)
        fAreaPane->InvalidateNodeArea(node);
}

void TComponentTreeExplorerPart::Relayout()
{
    if (fAreaPane)
        fAreaPane->ShowNode(FirstSelected());
    if (fTreePane)
        fTreePane->Layout();
}

// Only the change from off to on lays out; turning it off leaves the split bar where the last fit
// put it.
void TComponentTreeExplorerPart::SetAutoFitLabels(bool on)
{
    const bool was = fAutoFitLabels != 0;
    fAutoFitLabels = on;
    if (on && !was && fTreePane)
        fTreePane->Layout();
}

void TComponentTreeExplorerPart::SetHideLeafRows(bool on)
{
    fHideLeafRows = on;
    // Without a root the flag is just kept for a later build. MarkRebuild has to come before
    // Rebuild, which lets go of the area's node only while a rebuild is pending.
    if (fRoot) {
        MarkRebuild();
        Rebuild();
    }
}

// After a pending rebuild, node pointers taken earlier are dead, so callers fetch theirs again, as
// the tree pane does with FirstSelected and FindNode.
void TComponentTreeExplorerPart::Rebuild()
{
    // The area holds pointers into the nodes about to die.
    if (fRebuildPending && fAreaPane)
        fAreaPane->ShowNode(nullptr);
    TComponentTreePartCommon::Rebuild();
}

void TComponentTreeExplorerPart::InvalidateNode(TComponentTreeNode* node, bool now)
{
    if (!node)
        return;
    if (fTreePane) {
        fTreePane->InvalidateNodeRow(node);
        if (now)
            fTreePane->RedrawNow();
    }
    if (fAreaPane) {
        fAreaPane->InvalidateNodeArea(node);
        if (now)
            fAreaPane->RedrawNow();
    }
}

// ---- the tree pane

const char TComponentTreeExplorerTreePart::kClassName[] = "TComponentTreeExplorerTreePart";

TComponentTreeExplorerTreePart::TComponentTreeExplorerTreePart()
    : fExplorer(nullptr), fRowHeight(24), fIndent(10), fPopupWidth(0), fHoverNode(nullptr),
      fHoverRebuild(0), fHoverDeadline(0)
{
    TKFScalableImage::Create(fPopupFrame);
    if (!fPopupFrame)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoFrame);
    fPopupFrame->LoadFromResource(KRComponentTreePopupFrameID);
    TKFScalableImage::Create(fPopupFrameOver);
    if (!fPopupFrameOver)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoFrameOver);
    fPopupFrameOver->LoadFromResource(KRComponentTreePopupFrameOverID);

    fPopupWidth = ctdraw::PopupWidth(fPopupWidth);
}

TComponentTreeExplorerTreePart::~TComponentTreeExplorerTreePart() = default;

void TComponentTreeExplorerTreePart::Create(TKRCountedPtr<TComponentTreeExplorerTreePart>& out)
{
    TKRCountedPtrOut<TComponentTreeExplorerTreePart>(&out).AdoptNew(
        new TComponentTreeExplorerTreePart);
}

// Grows the wanted bounds to the size of the rows but leaves larger ones alone: with content of
// 300 by 240, a wanted 200 by 400 becomes 300 by 400.
void TComponentTreeExplorerTreePart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect wanted = bounds;
    wanted.right = std::max(wanted.right, wanted.left + fContentSize.x);
    wanted.bottom = std::max(wanted.bottom, wanted.top + fContentSize.y);
    TKFNodePart::SetBounds(wanted, invalidate, notify);
}

int32_t TComponentTreeExplorerTreePart::GetCursorAt(const TKRPoint&, int32_t& cursorID)
{
    cursorID = -1;
    return 0;
}

// ---- layout

void TComponentTreeExplorerTreePart::LayoutRow(TComponentTreeNode& node, int32_t x, int32_t y)
{
    TKRRect local;
    GetLocalBounds(local);
    // For the root at x = 2, y = 0 this gives the expander 2 to 12, the preview 11 to 32, the
    // label 34 to 92 and a popup box that starts at 97 and runs from 6 to 20 vertically. A child
    // at x = 12 has all of these 10 further right until Layout brings the popup boxes to one edge.
    node.expanderRect = TKRRect(x, y, x + kExpanderWidth, y + fRowHeight);
    node.previewRect = TKRRect(x + 9, y, x + 30, y + fRowHeight);
    const int32_t right = node.previewRect.right;
    node.labelRect = TKRRect(right + 2, y, right + 60, y + fRowHeight);
    node.popupRect = TKRRect(right + 65, y + 6, right + 65 + fPopupWidth, y + fRowHeight - 4);
    const int32_t addRight = local.right - 2 - 20;
    node.addRect = node.listParamId ? TKRRect(addRight - kButtonWidth, y, addRight, y + fRowHeight)
                                    : TKRRect(0, 0, 0, 0);
    // rowRect starts at the indent, not at the pane's edge; drawing and RowAt widen it where the
    // full line is meant. fullRect equals it until PlaceNode extends it over the children.
    node.rowRect = TKRRect(x, y, local.right - 2, y + fRowHeight);
    node.fullRect = node.rowRect;
    node.removeRect = TKRRect(0, 0, 0, 0);
}

// Places the node, then its children depth first. y is shared by the whole recursion and holds the
// top of the next free line, so the order of the calls is the order of the rows.
void TComponentTreeExplorerTreePart::PlaceNode(uint32_t index, int32_t x, int32_t& y)
{
    TComponentTreeNodeArray& nodes = fExplorer->GetNodes();
    LayoutRow(nodes[index], x, y);
    y += fRowHeight;
    const int32_t childX = x + fIndent;
    IComponentParameters* c = nodes[index].component;
    const bool expanded = c && c->GetOption0();
    for (TComponentTreeNode* child = nodes[index].GetFirstChild(); child;
         child = child->GetNextSibling()) {
        const uint32_t at = static_cast<uint32_t>(child->IndexInOwner());
        if (child->isAddRow) {
            if (!expanded) {
                nodes[index].addRect = TKRRect(0, 0, 0, 0);
                continue;
            }
            // The owner's add button on a line of its own after the elements.
            TKRRect local;
            GetLocalBounds(local);
            nodes[index].addRect =
                TKRRect(childX + 4, y, childX + 4 + kButtonWidth, y + fRowHeight);
            TComponentTreeNode& add = nodes[at];
            add.rowRect = TKRRect(childX, y, local.right - 2, y + fRowHeight);
            add.fullRect = add.rowRect;
            add.popupRect = TKRRect(0, 0, -1, -1);
            y += fRowHeight;
            continue;
        }
        // An invisible child takes no line, and since it is not entered, neither do its
        // descendants.
        if (child->visible)
            PlaceNode(at, childX, y);
    }
    // y now stands below the last descendant. A node at y = 0 with two visible leaves ends up with
    // fullRect from 0 to 72, while its rowRect stays 0 to 24.
    nodes[index].fullRect.bottom = std::max(nodes[index].fullRect.bottom, y);
}

// Clears all rectangles, places the rows from the root, lines up the popup boxes, and stores
// fContentSize before the split bar, the pane's size and the scroller are set from it. A root that
// is not visible leaves the content at 0 by 0 and the remove button empty.
void TComponentTreeExplorerTreePart::Layout()
{
    if (!fExplorer)
        return;
    TComponentTreeNodeArray& nodes = fExplorer->GetNodes();
    // Rows not placed take no room and are never hit.
    for (uint32_t i = 0; i < nodes.GetCount(); ++i) {
        TComponentTreeNode& n = nodes[i];
        n.expanderRect = n.previewRect = n.labelRect = n.addRect = TKRRect(0, 0, 0, 0);
        n.rowRect = n.fullRect = n.removeRect = TKRRect(0, 0, 0, 0);
        n.popupRect = TKRRect(0, 0, -1, -1);
    }
    int32_t y = 0;
    fRemoveButtonRect = TKRRect(0, 0, 0, 0);
    int32_t width = 0;
    if (nodes.GetCount() != 0 && nodes[0].visible) {
        PlaceNode(0, 2, y);
        auto placed = [&](const TComponentTreeNode& n) {
            return n.visible && !n.isAddRow && !n.rowRect.IsEmpty();
        };
        // Boxes start further right the deeper the node, so the first pass finds the rightmost
        // left edge and the second shifts each box to it. With a root box at 97 and a child's at
        // 107, the root's moves by 10. Add rows stay out, since they have no box to line up.
        int32_t left = 0;
        for (uint32_t i = 0; i < nodes.GetCount(); ++i)
            if (placed(nodes[i]))
                left = std::max(left, nodes[i].popupRect.left);
        int32_t right = 0;
        for (uint32_t i = 0; i < nodes.GetCount(); ++i)
            if (placed(nodes[i])) {
                TKRRect& r = nodes[i].popupRect;
                r.Offset(left - r.left, 0);
                right = std::max(right, r.right);
            }
        const TKRRect& root = nodes[0].popupRect;
        width = std::max(right + 10, root.right + 14);
        fRemoveButtonRect =
            TKRRect(root.right + 2, nodes[0].rowRect.top, root.right + 12, nodes[0].rowRect.bottom);
    }
    fContentSize = TKRPoint(width, y);

    if (fExplorer->GetAutoFitLabels() && fExplorer->GetSplitBar()) {
        // Stays 0 when the parent is no leaf part. The split position is the content's width less
        // the parent's, so it is negative when the parent is wider: 300 in 340 gives -40.
        TKRPoint parentSize(0, 0);
        if (auto* parent = dynamic_cast<TKFLeafPart*>(GetParentPtr()))
            parent->GetSize(parentSize);
        fExplorer->GetSplitBar()->SetSplitPosition(fContentSize.x - parentSize.x);
        fExplorer->Invalidate();
    }
    TKRPoint size;
    GetSize(size);
    SetSize(fContentSize, true, false);
    TKRCountedPtr<TKFLeafPart> scroller;
    GetEnclosingScroller(scroller, false);
    if (auto* scroll = dynamic_cast<TKFScrollPart*>(scroller.Get()))
        scroll->RecalcContentBounds(true);
    Invalidate();
}

void TComponentTreeExplorerTreePart::InvalidateNodeRow(TComponentTreeNode* node)
{
    if (!node)
        return;
    TKRRect local;
    GetLocalBounds(local);
    // fullRect takes in the rows below the node, and the extra strip leaves room for a drop line
    // at the lower edge. A row at 24 to 48 with one leaf child marks 24 to 75.
    InvalidateRect(TKRRect(local.left, node->rowRect.top, local.right,
                           std::max(node->fullRect.bottom, node->rowRect.bottom) + kInsertBand));
}

// ---- the mouse

TComponentTreeNode* TComponentTreeExplorerTreePart::RowAt(const TKRPoint& point, bool dragging)
{
    if (!fExplorer)
        return nullptr;
    TComponentTreeNodeArray& nodes = fExplorer->GetNodes();
    TKRRect local;
    GetLocalBounds(local);
    for (uint32_t i = nodes.GetCount(); i-- > 0;) {
        TComponentTreeNode& n = nodes[i];
        if (n.rowRect.IsEmpty() || (dragging && n.isAddRow))
            continue;
        const TKRRect band(local.left, n.rowRect.top, local.right, n.rowRect.bottom);
        if (!band.Contains(point) && !n.rowRect.Contains(point))
            continue;
        // The strip starts at fullRect.left, so a dragged point left of the indent still finds the
        // row at this height.
        if (dragging &&
            TKRRect(n.fullRect.left, n.rowRect.top, local.right, n.rowRect.top + kInsertBand)
                .Contains(point))
            return nullptr;
        return &n;
    }
    return nullptr;
}

void TComponentTreeExplorerTreePart::ShowSelectedInArea()
{
    if (fExplorer && fExplorer->GetAreaPane())
        fExplorer->GetAreaPane()->ShowNode(fExplorer->FirstSelected());
}

void TComponentTreeExplorerTreePart::SelectRow(TComponentTreeNode* row, bool shift)
{
    TComponentTreeNodeArray& nodes = fExplorer->GetNodes();
    if (shift) {
        fExplorer->SelectNode(row, !row->selected);
    } else {
        for (uint32_t i = 0; i < nodes.GetCount(); ++i)
            if (&nodes[i] != row && nodes[i].selected) {
                fExplorer->SelectNode(&nodes[i], false);
                InvalidateNodeRow(&nodes[i]);
            }
        fExplorer->SelectNode(row, true);
    }
    // The selection is not left empty: a shift click on the only selected row falls back to the
    // first node.
    if (!fExplorer->FirstSelected() && nodes.GetCount() != 0)
        fExplorer->SelectNode(&nodes[0], true);
    InvalidateNodeRow(row);
    ShowSelectedInArea();
    KFPassMessageToNext(fExplorer, kSelectionChanged, fExplorer, 0);
}

// The base class has the first say. After that come the remove button, the expander, the add
// button and the popup box, and what is left of the row selects or starts a drag. A hit on a row
// counts as handled unless StartDrag fails.
void TComponentTreeExplorerTreePart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                                       TKRPlatformEvent* event)
{
    TKFNodePart::DispatchMouseDown(result, point, event);
    if (result.IsHandled() || !fExplorer)
        return;
    // Tested before RowAt because the button lies in the root row's band and would otherwise count
    // as a click on the root.
    if (fRemoveButtonRect.Contains(point)) {
        fExplorer->RemoveSelected();
        ShowSelectedInArea();
        result = TKFFlagPair(true, true);
        return;
    }
    const bool unfiltered = fExplorer->ListsWholeFamily(event);
    TComponentTreeNode* row = RowAt(point, false);
    if (!row)
        return;
    result = TKFFlagPair(true, true);
    const bool popupUsable = row->GetParentNode() || fExplorer->GetCanChangeRoot();
    const bool shift = event && event->modifiers.shift;

    if (row->expanderRect.Contains(point)) {
        // Selecting comes before toggling, since Rebuild replaces the nodes and row must not be
        // touched after it. The root takes the selection but does not collapse from here.
        SelectRow(row, shift);
        IComponentParameters* c = row->component;
        if (c && row->hasChildRows && row->GetParentNode()) {
            c->SetOption0(!c->GetOption0());
            fExplorer->SetChanged();
            fExplorer->MarkRebuild();
            fExplorer->Rebuild();
            ShowSelectedInArea();
        }
        return;
    }
    if (row->listParamId && !row->isAddRow && row->addRect.Contains(point)) {
        SelectRow(row, shift);
        fExplorer->OpenClassPopupIn(this, row, true, unfiltered, point, row->addRect, event,
                                    KRComponentTreeExplorerSourceFile, KRExplorerLineNoPopup);
        return;
    }
    if (row->popupRect.Contains(point)) {
        // On a root whose class is fixed the click is used up without selecting.
        if (popupUsable) {
            SelectRow(row, shift);
            fExplorer->OpenClassPopupIn(this, row, false, unfiltered, point, row->popupRect, event,
                                        KRComponentTreeExplorerSourceFile, KRExplorerLineNoPopup);
        }
        return;
    }
    if (row->isAddRow)
        return;
    const bool dragStarts = gShInputServices && gShInputServices->IsDragStart();
    // When a drag begins on a row with a component the selection is left as it is; a row with an
    // empty slot is selected either way. Without input services no drag is assumed.
    if (!dragStarts || !row->component)
        SelectRow(row, shift);
    // The drag starts from the explorer, which owns the nodes.
    TKRPoint at = point;
    LocalToScreenPoint(at);
    fExplorer->ScreenToLocalPoint(at);
    if (!fExplorer->StartDrag(at, row, event))
        result = TKFFlagPair(false, false);
}

// ---- drops and the hover expansion

void TComponentTreeExplorerTreePart::FindDropTarget(const TKRPoint& point, TKFDropArea*,
                                                    TKFDropCandidate* candidate, uint32_t& flavor,
                                                    TKRCountedPtr<TKFDropArea>* out, bool&)
{
    if (!out)
        return;
    *out = nullptr;
    if (!fExplorer || !candidate)
        return;
    TKRRect local;
    GetLocalBounds(local);
    // Called with false because true would give no row in the insertion strip, and an insertion
    // could not be found.
    TComponentTreeNode* row = RowAt(point, false);
    if (!row)
        return;
    const bool insert =
        !row->isAddRow && row->listIndex != -1 &&
        TKRRect(row->fullRect.left, row->rowRect.top, local.right, row->rowRect.top + kInsertBand)
            .Contains(point);
    TKRCountedPtr<TComponentTreeDropTarget> target;
    TKRCountedPtrOut<TComponentTreeDropTarget>(&target).AdoptNew(
        new TComponentTreeDropTarget(fExplorer, row, insert));
    if (!target)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoDropTarget);
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    // The target is handed out only when the candidate offers the explorer's family as a flavour;
    // otherwise out stays null, flavor keeps its value and the target is released on return.
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == fExplorer->GetFamily()) {
            flavor = flavors[i];
            *out = target.Get();
            return;
        }
}

// Entering or changing rows sets the deadline; staying on the same row past it expands the row.
// fHoverRebuild records which build fHoverNode belongs to, so that a pointer into replaced nodes
// is dropped instead of compared.
void TComponentTreeExplorerTreePart::Hover(const TKRPoint& point, bool entered)
{
    if (!fExplorer) {
        fHoverNode = nullptr;
        return;
    }
    // A hover node from before the last rebuild is dead.
    if (fHoverNode && fHoverRebuild != fExplorer->GetRebuildCount())
        fHoverNode = nullptr;
    // With true, add rows and the insertion strip give null, so resting there expands nothing.
    TComponentTreeNode* row = RowAt(point, true);
    const uint32_t now = KRCurrentTick();
    if (entered || row != fHoverNode) {
        fHoverNode = row;
        fHoverRebuild = fExplorer->GetRebuildCount();
        if (row)
            fHoverDeadline = now + KRExplorerHoverTicks;
        return;
    }
    // The signed difference holds when the tick counter wraps: a deadline of 5 and a tick of
    // 0xFFFFFFF0 give -21, so it still waits. At the deadline itself the result is 0, and the row
    // expands from the next tick on.
    if (!row || static_cast<int32_t>(now - fHoverDeadline) <= 0)
        return;
    IComponentParameters* c = row->component;
    if (!c || !c->HasSubComponents() || c->GetOption0())
        return;
    // Read before Rebuild, which ends the life of row; the component is what finds the new node
    // afterwards.
    const uint32_t mark = row->dropMark;
    c->SetOption0(true);
    fExplorer->SetChanged();
    fExplorer->MarkRebuild();
    fExplorer->Rebuild();
    // The rows are new: the one showing the component now carries the mark and the hover.
    TComponentTreeNode* shown = fExplorer->FindNode(c);
    if (shown)
        shown->dropMark = mark;
    fHoverNode = shown;
    fHoverRebuild = fExplorer->GetRebuildCount();
    UpdateCursor();
}

void TComponentTreeExplorerTreePart::DragEntered(const TKRPoint& point,
                                                 const TKRArray<uint32_t>& flavors)
{
    TKFNodePart::DragEntered(point, flavors);
    // Passing true restarts the wait even when the drag comes back to the row it left.
    Hover(point, true);
}

void TComponentTreeExplorerTreePart::DragMoved(const TKRPoint& point,
                                               const TKRArray<uint32_t>& flavors)
{
    TKFNodePart::DragMoved(point, flavors);
    Hover(point, false);
}

void TComponentTreeExplorerTreePart::DragExited(const TKRArray<uint32_t>& flavors)
{
    TKFNodePart::DragExited(flavors);
    fHoverNode = nullptr;
}
