// The component tree part: its state, layout, embedded interfaces, mouse and the class
// popup. Drawing is in ComponentTreePartDrawing.
#include "comsupportui/ComponentTreePart.h"

#include <algorithm>

#include "KREvent.h"
#include "KRException.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentTreeDrawingSupport.h"
#include "comsupportui/ComponentTreePartDragDrop.h"
#include "comsupportui/ComponentTreeTabs.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/PopupFamilyID.h"
#include "core/KFCode.h"
#include "lists/KFTabPart.h"
#include "menus/KFMenu.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFScalableImage.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

// A point up to five pixels either side of the divider counts as on it, both for the cursor and
// for a press: with the divider at 200, x from 195 to 205.
constexpr int32_t kDividerSlop = 5;
// Fixed for any label with text; an empty label takes no room. LayoutRow and the fitting in
// Relayout must both use it, or the popup boxes would not end where the divider expects.
constexpr int32_t kLabelWidth = 58;
constexpr int32_t kExpanderWidth = 10;
constexpr int32_t kButtonWidth = 10;
// Used when the tree has no nodes to fit the divider to.
constexpr int32_t kInitialDivider = 200;
constexpr uint32_t kPopupID = KFCode("ctpp");
// The low four bits of the message's data are the tab. HandleMessage puts them in the component's
// state word and keeps the other bits: 0x0123 with data 2 becomes 0x0122.
constexpr uint32_t kMessageTabChanged = 36;
constexpr uint32_t kNodeType = KFCode("Node");
constexpr uint32_t kSlowStepMilliseconds = 250;

// In front of the embedded interfaces: no drop lands on them, the tree takes it.
class TComponentTreeCover : public TKFNodePart {
public:
    // Answers with no drop area and leaves the flavor and accept arguments as they came. The
    // caller may pass no out pointer.
    void FindDropTarget(const TKRPoint&, TKFDropArea*, TKFDropCandidate*, uint32_t&,
                        TKRCountedPtr<TKFDropArea>* out, bool&) override
    {
        if (out)
            *out = nullptr;
    }
    // Claims no press, so the cover, though in front, does not become the mouse target itself.
    bool FindMouseTarget(const TKRPoint&, TKRPlatformEvent*,
                         TKRCountedPtr<TKFLeafPart>& out) override
    {
        out = nullptr;
        return false;
    }
};

// Counts the parents above a node: 0 for the root, 2 for a grandchild. Times the indent, this
// gives the same x that PlaceNode reaches by recursion, 32 for that grandchild.
int32_t Depth(TComponentTreeNode& node)
{
    int32_t depth = 0;
    for (TComponentTreeNode* p = node.GetParentNode(); p; p = p->GetParentNode())
        ++depth;
    return depth;
}

} // namespace

const char TComponentTreePart::kClassName[] = "TComponentTreePart";

// A divider of -1 means not fitted yet: the first Relayout then fits it, even with automatic
// fitting off. Until that happens the cursor and mouse code treat the divider as absent.
TComponentTreePart::TComponentTreePart()
    : TComponentTreePartCommon(true), fIndent(16), fInterfaceGap(2), fDivider(-1), fRowHeight(24),
      fPopupWidth(0), fInLayout(0)
{
    fHideLeafRows = 0;
    fRebuildPending = 1;
    TKFScalableImage::Create(fPopupFrame);
    // Create reports failure by leaving the pointer null, so this is tested before the image is
    // loaded.
    if (!fPopupFrame)
        KRThrow(KRErrBadParameter, KRComponentTreePartSourceFile, KRComponentTreePartLineNoFrame);
    fPopupFrame->LoadFromResource(KRComponentTreePopupFrameID);
    TKFScalableImage::Create(fPopupFrameOver);
    if (!fPopupFrameOver)
        KRThrow(KRErrBadParameter, KRComponentTreePartSourceFile,
                KRComponentTreePartLineNoFrameOver);
    fPopupFrameOver->LoadFromResource(KRComponentTreePopupFrameOverID);

    // Must be set before the first layout, since the popup boxes and the fitted divider are both
    // measured from it.
    fPopupWidth = ctdraw::PopupWidth(fPopupWidth);

    TKRCountedPtrOut<TKFNodePart>(&fCover).AdoptNew(new TComponentTreeCover);
    // Made by the tree, never written with it.
    fCover->SetPersistent(false);
    AddChild(fCover.Get());
}

TComponentTreePart::~TComponentTreePart() { fCover = nullptr; }

void TComponentTreePart::Create(TKRCountedPtr<TComponentTreePart>& out)
{
    TKRCountedPtrOut<TComponentTreePart>(&out).AdoptNew(new TComponentTreePart);
}

// Takes the cover out of the child list before closing it. Clearing the pointer lets a second
// Close skip this block and lets a later SetBounds pass over the cover.
void TComponentTreePart::Close()
{
    if (fCover) {
        RemoveChild(fCover.Get());
        fCover->Close();
        fCover = nullptr;
    }
    TComponentTreePartCommon::Close();
}

// ---- size

void TComponentTreePart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // The tree is at least as large as the visible area of its scroller, so that the empty space
    // below and beside the rows belongs to it too. Asked for 300 by 120 in a scroller showing 500
    // by 400, it becomes 500 by 400.
    TKRRect wanted = bounds;
    TKRCountedPtr<TKFLeafPart> scroller;
    GetEnclosingScroller(scroller, false);
    if (scroller && scroller.Get() != this) {
        TKRRect visible;
        scroller->GetLocalBounds(visible);
        wanted.right = std::max(wanted.right, wanted.left + visible.right - visible.left);
        wanted.bottom = std::max(wanted.bottom, wanted.top + visible.bottom - visible.top);
    }
    TComponentTreePartCommon::SetBounds(wanted, invalidate, notify);
    if (fCover)
        fCover->SetBounds(TKRRect(0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top),
                          false, false);
}

void TComponentTreePart::SetSize(const TKRPoint& size, bool invalidate, bool notify)
{
    // SetBounds holds the size rule.
    TComponentTreePartCommon::SetSize(size, invalidate, notify);
}

int32_t TComponentTreePart::GetCursorAt(const TKRPoint& point, int32_t& cursorID)
{
    // The test for a set divider matters: at -1, a point with x from 0 to 4 would otherwise be
    // within the slop.
    cursorID = fDivider >= 0 && std::abs(point.x - fDivider) <= kDividerSlop
                   ? KRComponentTreeDividerCursor
                   : -1;
    return 0;
}

// ---- layout

void TComponentTreePart::LayoutRow(TComponentTreeNode& node, int32_t x, int32_t y)
{
    node.expanderRect = TKRRect(x, y, x + kExpanderWidth, y + fRowHeight);
    const int32_t labelLeft = x + kExpanderWidth;
    // Without a label the popup box moves left into its place.
    const int32_t labelRight = node.own.label.IsEmpty() ? labelLeft : labelLeft + kLabelWidth;
    node.labelRect = TKRRect(labelLeft, y, labelRight, y + fRowHeight);
    node.popupRect =
        TKRRect(labelRight + 5, y + 6, labelRight + 5 + fPopupWidth, y + fRowHeight - 4);
    // The add button's place on the row itself: with the divider at 200 it spans 168 to 178.
    // PlaceNode moves it when the list has an add line of its own.
    const int32_t addRight = fDivider - 2 - 20;
    node.addRect = node.listParamId ? TKRRect(addRight - kButtonWidth, y, addRight, y + fRowHeight)
                                    : TKRRect(0, 0, 0, 0);
    node.removeRect = TKRRect(0, 0, 0, 0);
    // Stops two pixels short of the divider; MoveDivider keeps the same gap.
    node.rowRect = TKRRect(x, y, fDivider - 2, y + fRowHeight);
    node.fullRect = node.rowRect;
}

// Creates the part shown right of the divider for one node, as tabs or as a single interface, and
// leaves its size for PlaceNode to read. A node can end up with no part at all, which is no error.
void TComponentTreePart::EmbedInterface(TComponentTreeNode& node)
{
    IComponentParameters* component = node.component;
    if (!component)
        KRThrow(KRErrBadParameter, KRComponentTreePartSourceFile,
                KRComponentTreePartLineNoInterfaceComponent);
    if (component->GetOption0() && component->HasTabbedUI()) {
        TKRCountedPtr<TKFLeafPart> tabs;
        MakeTabbedInterface(component, tabs);
        // Without the tab resource the row stays without an interface; there is no fall back to
        // the plain one.
        if (!tabs)
            return;
        tabs->SetPersistent(false);
        AddChild(tabs.Get());
        // The new child was added after the cover, which has to be in front again to keep drops
        // off the interface.
        if (fCover)
            MoveChildToFront(fCover.Get(), false);
        node.rowPart = tabs.Get();
        return;
    }
    // Expanded, the component shows its own interface; collapsed, only the one its
    // resources name. Both load with the component's module resources first.
    TKRCountedPtr<IKFPart> content;
    // A collapsed component without a UI node ID loads nothing, so content stays null and the row
    // gets no interface.
    if (component->GetOption0() || component->GetUINodeID32() > 0)
        component->LoadUI(&content);
    auto* leaf = content ? dynamic_cast<TKFLeafPart*>(content.Get()) : nullptr;
    if (!leaf)
        return;
    TKRCountedPtr<TComponentUIPart> ui;
    TComponentUIPart::Create(ui);
    if (!ui)
        KRThrow(KRErrOutOfMemory, KRComponentTreePartSourceFile,
                KRComponentTreePartLineNoInterfacePart);
    // Fitted: the rows below it are laid out by its size.
    ui->SetComponent(component, false, content.Get(), true);
    ui->SetPersistent(false);
    AddChild(ui.Get());
    if (fCover)
        MoveChildToFront(fCover.Get(), false);
    node.rowPart = ui.Get();
}

// Loads the tab tree, makes one part for each of the two tabs and lets the helper fill them. The
// out pointer is cleared first and set last, so the caller sees null when the resource did not
// load.
void TComponentTreePart::MakeTabbedInterface(IComponentParameters* component,
                                             TKRCountedPtr<TKFLeafPart>& out)
{
    out = nullptr;
    TKRCountedPtr<TKFLeafPart> tree;
    TKFTabPart* tabs = nullptr;
    TKFLeafPart* area = nullptr;
    if (!KRLoadComponentTabsTree(tree, tabs, area))
        return;
    TKRPoint areaSize;
    area->GetSize(areaSize);
    TKRCountedPtr<IKFPart> own;
    component->LoadUI(&own);
    TKRCountedPtr<TComponentUIPart> secondUI, ownUI;
    TComponentUIPart::Create(secondUI);
    if (!secondUI)
        KRThrow(KRErrOutOfMemory, KRComponentTreePartSourceFile,
                KRComponentTreePartLineNoSecondaryTab);
    TComponentUIPart::Create(ownUI);
    if (!ownUI)
        KRThrow(KRErrOutOfMemory, KRComponentTreePartSourceFile, KRComponentTreePartLineNoMainTab);
    KRFillComponentTabs(tabs, areaSize.y, component, own.Get(), ownUI.Get(), secondUI.Get());
    // Done after the tabs are filled, so that the size PlaceNode reads from the tree takes their
    // contents into account.
    KRGrowAroundTabs(tree.Get(), tabs);
    out = tree.Get();
}

// Places a node and everything below it. On entry y is the top of the node's row, on return the
// first free line under its whole subtree; widest gathers the right edges met on the way.
void TComponentTreePart::PlaceNode(uint32_t index, int32_t x, int32_t& y, int32_t& widest)
{
    TComponentTreeNode& node = fNodes[index];
    const int32_t top = y;
    LayoutRow(node, x, top);
    int32_t next = top + fRowHeight;
    auto placeInterface = [&](int32_t at) {
        // Embedded on first need; a later layout moves the existing part.
        if (!node.rowPart)
            EmbedInterface(fNodes[index]);
        TKFLeafPart* ui = fNodes[index].rowPart;
        if (!ui)
            return;
        TKRPoint size;
        ui->GetSize(size);
        // The interface keeps its own size. With the divider at 200 and a row top of 48, one of
        // 150 by 90 lands at 204, 50 and ends at 354, 140.
        ui->SetBounds(TKRRect(fDivider + 4, at + fInterfaceGap, fDivider + 4 + size.x,
                              at + fInterfaceGap + size.y),
                      false, false);
        widest = std::max(widest, fDivider + 4 + size.x);
        // An expanded component's interface pushes the following rows down: in a 24 pixel row at
        // 48, next goes from 72 to 140. A collapsed one takes no extra height.
        if (fNodes[index].component->GetOption0())
            next = std::max(next, at + fInterfaceGap + size.y);
    };
    if (node.component && !node.interfaceAfterChildren)
        placeInterface(top);
    widest = std::max(widest, fNodes[index].rowRect.right);
    y = next;

    const int32_t childX = x + fIndent;
    for (TComponentTreeNode* child = fNodes[index].GetFirstChild(); child;
         child = child->GetNextSibling()) {
        const uint32_t at = static_cast<uint32_t>(child->IndexInOwner());
        if (child->isAddRow) {
            // The owner's add button sits on a line after the elements.
            TComponentTreeNode& owner = fNodes[index];
            // Replaces the rectangle LayoutRow gave the owner. The button stays with the owner's
            // node although it is drawn a line further down, so a press on it is looked up there.
            owner.addRect = TKRRect(childX + 4, y, childX + 4 + kButtonWidth, y + fRowHeight);
            TComponentTreeNode& add = fNodes[at];
            add.rowRect = TKRRect(childX, y, fDivider - 2, y + fRowHeight);
            add.fullRect = add.rowRect;
            add.expanderRect = TKRRect(0, 0, 0, 0);
            add.labelRect = TKRRect(0, 0, 0, 0);
            // An inverted popup box: the line draws no row of its own.
            add.popupRect = TKRRect(0, 0, -1, -1);
            add.addRect = TKRRect(0, 0, 0, 0);
            // An add line takes one row height and has no children to place.
            y += fRowHeight;
            continue;
        }
        // y goes by reference, so the next sibling starts below all of this child's descendants.
        PlaceNode(at, childX, y, widest);
    }
    if (fNodes[index].component && fNodes[index].interfaceAfterChildren) {
        // next still holds the bottom of the node's own row. Without this reset, a node whose
        // interface is missing or collapsed would send y back up over its children.
        next = y;
        placeInterface(y);
        y = next;
    }
}

// The right edge of the interface reaching furthest, or 0 when none is embedded.
int32_t TComponentTreePart::InterfacesRight()
{
    int32_t right = 0;
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (TKFLeafPart* ui = fNodes[i].rowPart) {
            TKRRect bounds;
            ui->GetBoundsInParent(bounds);
            right = std::max(right, bounds.right);
        }
    return right;
}

void TComponentTreePart::Relayout()
{
    // Otherwise the divider stays where it was last put, for example by a drag.
    const bool fit = fAutoFitLabels || fDivider == -1;
    if (fit) {
        // The popup boxes do not depend on the divider: fit it before placing rows.
        int32_t widest = 0;
        for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
            TComponentTreeNode& n = fNodes[i];
            if (n.isAddRow)
                continue;
            const int32_t x = Depth(n) * fIndent;
            const int32_t label = n.own.label.IsEmpty() ? 0 : kLabelWidth;
            // Adds up to the right edge LayoutRow gives the popup box. At depth 1 with a label and
            // a popup width of 100: 16 + 10 + 58 + 5 + 100 = 189, so the divider goes to 199.
            widest = std::max(widest, x + kExpanderWidth + label + 5 + fPopupWidth);
        }
        fDivider = fNodes.GetCount() ? widest + 10 : kInitialDivider;
    }
    int32_t y = 0;
    int32_t widest = fDivider + 5;
    if (fNodes.GetCount() != 0) {
        fInLayout = 1;
        // The root is node 0; the recursion reaches the other nodes through the child links.
        PlaceNode(0, 0, y, widest);
        fInLayout = 0;
        // The root's row shows the tree's own settings but keeps its label, which is saved first
        // because the assignment overwrites it.
        TKRDynamicString label(fNodes[0].own.label);
        fNodes[0].own = fSettings;
        fNodes[0].own.label = label;
        fRemoveButtonRect =
            TKRRect(fDivider - 12, fNodes[0].rowRect.top, fDivider - 2, fNodes[0].rowRect.bottom);
    } else {
        fRemoveButtonRect = TKRRect(0, 0, 0, 0);
    }
    // Leaves ten pixels right of the divider even when no interface is shown.
    widest = std::max(widest, std::max(fDivider + 10, InterfacesRight()));
    SetSize(TKRPoint(widest, y), true, false);
}

// Adjusts the width to the divider and the interfaces and leaves the height alone, as moving the
// divider does not move rows up or down.
void TComponentTreePart::FitWidth()
{
    TKRPoint size;
    GetSize(size);
    SetSize(TKRPoint(std::max(fDivider + 10, InterfacesRight()), size.y), true, false);
}

void TComponentTreePart::MoveDivider(int32_t x, bool redraw)
{
    // An unchanged position does no work and draws nothing, which is why the end of a drag also
    // calls PlaceInterfaces.
    if (x == fDivider)
        return;
    fDivider = x;
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
        TComponentTreeNode& n = fNodes[i];
        n.rowRect.right = fDivider - 2;
        if (TKFLeafPart* ui = n.rowPart) {
            TKRRect bounds;
            ui->GetBoundsInParent(bounds);
            // Shifts sideways only: with the divider moved from 200 to 260, an interface at 204
            // goes to 264 with its top and size kept.
            bounds.Offset(fDivider + 4 - bounds.left, 0);
            ui->SetBounds(bounds, false, false);
        }
    }
    if (fNodes.GetCount() != 0)
        fRemoveButtonRect =
            TKRRect(fDivider - 12, fNodes[0].rowRect.top, fDivider - 2, fNodes[0].rowRect.bottom);
    // Comes after the interfaces have moved, since it reads their new right edges.
    FitWidth();
    Invalidate();
    if (redraw)
        RedrawNow();
}

// Does the same shift as MoveDivider, but whether or not the divider moved, and has each interface
// invalidated as it is set.
void TComponentTreePart::PlaceInterfaces()
{
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (TKFLeafPart* ui = fNodes[i].rowPart) {
            TKRRect bounds;
            ui->GetBoundsInParent(bounds);
            bounds.Offset(fDivider + 4 - bounds.left, 0);
            ui->SetBounds(bounds, true, false);
        }
    FitWidth();
    Invalidate();
}

// Works from the popup boxes of the last layout, whose right edges do not depend on the divider.
// The margin of ten matches Relayout, so both arrive at the same place.
void TComponentTreePart::FitDivider()
{
    int32_t widest = 0;
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (!fNodes[i].isAddRow)
            widest = std::max(widest, fNodes[i].popupRect.right);
    if (widest + 10 != fDivider)
        MoveDivider(widest + 10, false);
}

void TComponentTreePart::SetAutoFitLabels(bool on)
{
    // Relayout reads the flag later, so fitting goes on at each layout. Turning it off leaves the
    // divider where it is.
    fAutoFitLabels = on;
    if (on)
        FitDivider();
}

void TComponentTreePart::InvalidateNode(TComponentTreeNode* node, bool now)
{
    if (!node)
        return;
    TKRRect local;
    GetLocalBounds(local);
    // Reaches from the row's left edge to the right edge of the part, with three pixels more
    // below: a row from 48 to 72 is redrawn down to 75.
    InvalidateRect(TKRRect(node->rowRect.left, node->rowRect.top, local.right,
                           std::max(node->fullRect.bottom, node->rowRect.bottom) + 3));
    if (now)
        RedrawNow();
}

// ---- the divider drag

TComponentTreeDividerAction::TComponentTreeDividerAction(TComponentTreePart* tree,
                                                         const TKRPoint& start)
    : TKFMouseAction(0, nullptr, false, false, tree, tree, nullptr, &start, false), fTree(tree),
      fLastX(tree ? tree->GetDivider() : 0), fRedraw(1)
{
}

// Follows the mouse with the divider held between 100 and 500, so a mouse at x 40 puts it at 100.
// Steps before the end move it directly; the end phase settles the interfaces.
TKFMouseAction* TComponentTreeDividerAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                                        TKRPoint& current, bool)
{
    if (!fTree)
        return this;
    const int32_t x =
        std::min(std::max(current.x, KRComponentTreeDividerMin), KRComponentTreeDividerMax);
    if (phase == kEnd) {
        // The last step may not have drawn: every interface is placed and drawn now.
        fTree->MoveDivider(x, false);
        fTree->PlaceInterfaces();
        return this;
    }
    // Purely vertical movement costs no layout or drawing.
    if (x != fLastX) {
        fLastX = x;
        const uint32_t start = KRGetMilliseconds();
        // With redraw on, the drawing happens inside this call, so the time measured includes it.
        // Once a step has been too slow, the rest of the drag still moves the divider but leaves
        // the drawing to invalidation.
        fTree->MoveDivider(x, fRedraw != 0);
        if (KRGetMilliseconds() - start > kSlowStepMilliseconds)
            fRedraw = 0;
    }
    return this;
}

// ---- the mouse

TComponentTreeNode* TComponentTreePart::RowAt(const TKRPoint& point, bool rowsOnly)
{
    TKRRect local;
    GetLocalBounds(local);
    // Goes from the last node to the first, so where areas overlap the later node wins. The loop
    // condition also copes with an empty list, although the index is unsigned.
    for (uint32_t i = fNodes.GetCount(); i-- > 0;) {
        TComponentTreeNode& n = fNodes[i];
        if (rowsOnly) {
            if (!n.isAddRow && n.rowRect.Contains(point))
                return &n;
            continue;
        }
        // Stretched over the whole width, so a point right of the divider at the height of a row
        // finds that row as well.
        const TKRRect band(local.left, n.fullRect.top, local.right, n.fullRect.bottom);
        if ((!n.fullRect.IsEmpty() && band.Contains(point)) || n.rowRect.Contains(point))
            return &n;
    }
    return nullptr;
}

// Tries the targets in a fixed order: the base class with its children, the divider, the remove
// button, then the rows. A press on a row changes the selection before it opens, expands or drags
// anything.
void TComponentTreePart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                           TKRPlatformEvent* event)
{
    TComponentTreePartCommon::DispatchMouseDown(result, point, event);
    if (result.IsHandled())
        return;
    if (fDivider >= 0 && std::abs(point.x - fDivider) <= kDividerSlop) {
        PostAction(new TComponentTreeDividerAction(this, point));
        result = TKFFlagPair(true, true);
        return;
    }
    if (fRemoveButtonRect.Contains(point)) {
        RemoveSelected();
        result = TKFFlagPair(true, true);
        return;
    }
    TComponentTreeNode* row = RowAt(point, false);
    if (!row)
        return;
    // The first lookup decides what is selected; this stricter one decides whether the popup box
    // or a drag can start, which needs a point inside the row itself.
    TComponentTreeNode* inRow = RowAt(point, true);
    // The event may be null and then counts as having no modifier keys.
    const KRModifierState keys = event ? event->modifiers : KRModifierState();
    const bool unfiltered = ListsWholeFamily(event);

    // An add line is no component of its own: its list's row is selected.
    TComponentTreeNode* chosen = row;
    if (chosen->isAddRow && chosen->GetParentNode())
        chosen = chosen->GetParentNode();
    if (keys.shift) {
        // Shift toggles this one row and leaves the rest of the selection alone.
        SelectNode(chosen, !chosen->selected);
        InvalidateNode(chosen, false);
    } else {
        // A plain press leaves just the chosen row selected. Rows that do not change are not
        // redrawn.
        for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
            if (&fNodes[i] != chosen && fNodes[i].selected) {
                SelectNode(&fNodes[i], false);
                InvalidateNode(&fNodes[i], false);
            }
        SelectNode(chosen, true);
        InvalidateNode(chosen, false);
    }
    KFPassMessageToNext(this, KRComponentTreeMessageSelectionChanged, this, 0);
    result = TKFFlagPair(true, true);

    // The root is left out by the parent test, so it cannot be collapsed here.
    if (point.x < fDivider && row->expanderRect.Contains(point) && row->component &&
        row->component->HasSubComponents() && row->GetParentNode()) {
        row->component->SetOption0(!row->component->GetOption0());
        fChanged = 1;
        MarkRebuild();
        // The rows are made again from the component's new state, so the handler returns without
        // using the row pointers any further.
        Rebuild();
        return;
    }
    if (point.x < fDivider) {
        // Looks through all nodes, not just the row found, because an add button may sit on a
        // separate line outside its owner's row.
        for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
            TComponentTreeNode& n = fNodes[i];
            if (!n.isAddRow && n.listParamId && n.addRect.Contains(point)) {
                OpenClassPopup(&n, true, unfiltered, point, n.addRect, event);
                return;
            }
        }
        if (inRow && inRow->popupRect.Contains(point)) {
            OpenClassPopup(inRow, false, unfiltered, point, inRow->popupRect, event);
            return;
        }
    }
    if (inRow && StartDrag(point, inRow, event))
        return;
    // The selection has changed, but with nothing opened and no drag started the press is reported
    // as not handled.
    result = TKFFlagPair(false, false);
}

// ---- the class popup

void TComponentTreePart::OpenClassPopup(TComponentTreeNode* node, bool insert, bool unfiltered,
                                        const TKRPoint& point, const TKRRect& rect,
                                        TKRPlatformEvent* event)
{
    OpenClassPopupIn(this, node, insert, unfiltered, point, rect, event,
                     KRComponentTreePartSourceFile, KRComponentTreePartLineNoPopup);
}

// ---- messages

uint8_t TComponentTreePart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    auto* from = dynamic_cast<TKFLeafPart*>(sender);
    if (code == kMessageTabChanged && from)
        for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
            TKFLeafPart* ui = fNodes[i].rowPart;
            // The sender may be the interface itself or a part anywhere inside it.
            if (!ui || (ui != from && !ui->IsAncestorOf(from)))
                continue;
            // The tab the component's interface shows first next time.
            if (TDataComponent* c = TDataComponent::FromParameters(fNodes[i].component))
                c->SetStateWord(static_cast<uint16_t>((c->GetStateWord() & ~0xFu) |
                                                      (static_cast<uint32_t>(data) & 0xFu)));
            // The first node whose interface holds the sender is the one meant; the search ends
            // there even if it has no data component.
            break;
        }
    // The base class gets the message too, including a tab change already recorded above.
    return TComponentTreePartCommon::HandleMessage(code, sender, data);
}

// ---- drops

void TComponentTreePart::FindDropTarget(const TKRPoint& point, TKFDropArea*,
                                        TKFDropCandidate* candidate, uint32_t& flavor,
                                        TKRCountedPtr<TKFDropArea>* out, bool&)
{
    // The decision depends on the rows alone: neither the current drop area nor the accept flag is
    // consulted.
    FindRowDropTarget(point, candidate, flavor, out, KRComponentTreeLineNoDropTarget);
}
