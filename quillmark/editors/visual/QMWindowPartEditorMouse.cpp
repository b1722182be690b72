// The window's selection, its hit test, mouse-down, marquee, cursor and keys.
#include <algorithm>

#include "KRCursor.h"
#include "KREvent.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"

namespace {

// Right and bottom are exclusive, so a point on the border shared by two adjacent parts belongs to
// one of them.
bool Holds(const TKRRect& r, const TKRPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The common part of two rectangles; false when they do not meet.
bool Meet(const TKRRect& a, const TKRRect& b, TKRRect& out)
{
    out = TKRRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
    return out.left < out.right && out.top < out.bottom;
}

// Accepts null, so callers can pass a parent or root without testing it first.
TKFNodePart* AsNode(TKFLeafPart* part)
{
    return part && part->IsNodePart() ? static_cast<TKFNodePart*>(part) : nullptr;
}

// A null list excludes nothing.
bool Listed(const TKRArray<TKFLeafPart*>* list, const TKFLeafPart* part)
{
    if (!list)
        return false;
    for (uint32_t i = 0; i < list->GetCount(); ++i)
        if ((*list)[i] == part)
            return true;
    return false;
}

// The keys the window reads.
enum : int16_t {
    kBackspaceKey = 8,
    kTabKey = 9,
    kEscapeKey = 27,
    kLeftKey = 28,
    kRightKey = 29,
    kUpKey = 30,
    kDownKey = 31,
};

// Depends on the four arrow codes being consecutive, 28 to 31.
bool IsArrow(int16_t key) { return key >= kLeftKey && key <= kDownKey; }

} // namespace

// ---- finding parts

void TQMWindowPartEditorInterface::FindPartAt(TKFLeafPart* start, const TKRPoint& point,
                                              bool frontFirst,
                                              const TKRArray<TKFLeafPart*>* excluded,
                                              bool stopAtFirstHit, TKRCountedPtr<TKFLeafPart>& out)
{
    // The start part is the answer until a child under the point replaces it. The caller has
    // already made sure that the point lies in it.
    out = start;
    TKFNodePart* node = AsNode(start);
    if (!node)
        return;
    // An excluded node answers null and its children are not searched.
    if (Listed(excluded, start)) {
        out = nullptr;
        return;
    }
    // A copy: the children are only looked at, but a part may go meanwhile.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = node->GetChildren();
    const uint32_t count = children.GetCount();
    for (uint32_t k = 0; k < count; ++k) {
        // With three children, frontFirst visits 2, 1, 0 and otherwise 0, 1, 2. This decides which
        // of two overlapping siblings is found.
        TKFLeafPart* child = children[frontFirst ? count - 1 - k : k];
        if (!child)
            continue;
        TKRRect bounds;
        child->GetBoundsInParent(bounds);
        if (!Holds(bounds, point))
            continue;
        TKRPoint inChild = point;
        child->ParentToLocalPoint(inChild);
        TKRCountedPtr<TKFLeafPart> answer;
        FindPartAt(child, inChild, frontFirst, excluded, stopAtFirstHit, answer);
        // A null answer from an excluded child also overwrites the start part. The search goes on
        // to the next sibling unless stopAtFirstHit is set, and if none answers the result stays
        // null, which callers with an exclusion list must handle.
        out = answer;
        if (answer || stopAtFirstHit)
            return;
    }
}

// Null means that the root itself holds the edited parts; callers use the content when there is
// one and the root otherwise.
TKFLeafPart* TQMWindowPartEditorInterface::RootContentPart() const
{
    if (!fRootWasDesktopWindow)
        return nullptr;
    TKFBaseWindow* window = dynamic_cast<TKFBaseWindow*>(fEditedRoot.Get());
    return window ? window->GetContentPartRaw() : nullptr;
}

// ---- the selection

void TQMWindowPartEditorInterface::ClearSelection()
{
    // The frames must be invalidated while the entries still exist. The hierarchy list is not told
    // here; SelectPart and SetSelection see to that.
    for (uint32_t i = 0; i < fSelection->GetCount(); ++i)
        InvalidateSelectionFrame((*fSelection)[i]);
    fSelection->Clear();
}

// Entries without a part and parts already selected are dropped, so the selection holds no
// duplicates from here. Ancestor flags are left to the caller.
void TQMWindowPartEditorInterface::AddEntry(const QMSelectionEntry& entry)
{
    if (!entry.part || fSelection->Contains(entry.part.Get()))
        return;
    fSelection->Add(entry);
    InvalidateSelectionFrame(entry);
}

// Returns true only when the part was selected and has now been taken out. HandleMouseDown relies
// on this: false lets it go on to track a resize or drag of the part.
bool TQMWindowPartEditorInterface::SelectPart(TKFLeafPart* part, bool replace)
{
    if (!fEditedRoot || !part)
        return false;
    const int32_t at = fSelection->Find(part);
    TQMPartHierarchyPart* list = QMHierarchyListOf(this);
    if (at < 0) {
        if (replace) {
            ClearSelection();
            Invalidate();
            if (list)
                list->ClearSelected();
        }
        AddEntry(QMSelectionEntry(part));
        if (list)
            list->AddSelected(part);
        UpdateAncestorFlags();
        return false;
    }
    // Pressing a part that is already selected keeps the whole selection, so several selected
    // parts can be dragged together.
    if (replace)
        return false;
    // Invalidated before RemoveAt, since the entry is needed to find its frame.
    InvalidateSelectionFrame((*fSelection)[uint32_t(at)]);
    fSelection->RemoveAt(uint32_t(at));
    if (list)
        list->ToggleSelected(part);
    UpdateAncestorFlags();
    return true;
}

void TQMWindowPartEditorInterface::SetSelection(const QMPartSelection& entries)
{
    // Equal counts and every part contained make the sets the same, whatever their order. The
    // early return spares the redraw and the panel refreshes while a marquee moves without
    // changing what it covers.
    bool same = entries.GetCount() == fSelection->GetCount();
    for (uint32_t i = 0; same && i < entries.GetCount(); ++i)
        same = fSelection->Contains(entries[i].part.Get());
    if (same)
        return;
    // Ancestor flags are not recomputed here; the marquee tracker updates them on its own set
    // before it calls.
    ClearSelection();
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        AddEntry(entries[i]);
    SyncHierarchySelection();
    RefreshPropertyDrawer();
    RefreshFontPalette();
}

// Takes the root's direct children, not the root or anything deeper. A root that is not a node
// ends up with an empty selection.
void TQMWindowPartEditorInterface::SelectAll()
{
    TKFNodePart* root = AsNode(fEditedRoot.Get());
    if (!fSelection || !fEditedRoot)
        return;
    ClearSelection();
    if (!root)
        return;
    TKRCountedPtrArray<TKFLeafPart>& children = root->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        AddEntry(QMSelectionEntry(children[i]));
    UpdateAncestorFlags();
}

void TQMWindowPartEditorInterface::UpdateAncestorFlags() { fSelection->UpdateAncestorFlags(); }

void TQMWindowPartEditorInterface::RefreshPropertyDrawer()
{
    TQMPartEditorWindow* drawer = QMShownPropertyDrawer();
    if (!drawer)
        return;
    // The part selected last is shown; with nothing selected the root takes its place.
    TKFLeafPart* shown = fSelection->Last();
    drawer->ShowPart(shown ? shown : fEditedRoot.Get(), this);
}

void TQMWindowPartEditorInterface::RefreshFontPalette()
{
    // Without a shown palette nothing happens, so the drawer is not opened below either.
    TQMFontPalette* palette = QMShownFontPalette();
    if (!palette)
        return;
    // Without a selection the root's properties are the ones to see: the drawer opens
    // for them when it is closed.
    if (TKFLeafPart* last = fSelection->Last())
        palette->SetFromTextStyle(last);
    else if (fEditedRoot)
        QMShowPartInDrawer(fEditedRoot.Get(), this);
}

// ---- the mouse

void TQMWindowPartEditorInterface::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                                     TKRPlatformEvent* event)
{
    // While editing, a press inside the edited root goes straight to HandleMouseDown instead of
    // through the base class's dispatch. The point is converted just for the test and passed on in
    // window coordinates.
    if (fEditing && fEditedRoot) {
        TKRPoint inRoot = point;
        LocalToScreenPoint(inRoot);
        fEditedRoot->ScreenToLocalPoint(inRoot);
        TKRRect bounds;
        fEditedRoot->GetLocalBounds(bounds);
        if (Holds(bounds, inRoot)) {
            HandleMouseDown(result, point, event);
            return;
        }
    }
    TQMEditorWindow::DispatchMouseDown(result, point, event);
}

void TQMWindowPartEditorInterface::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                                   TKRPlatformEvent* event)
{
    result = TKFFlagPair();
    // The counted pointer keeps the root alive for the whole press, whatever the tracking and
    // refreshes below set off.
    TKRCountedPtr<TKFLeafPart> root(fEditedRoot);
    TKRPoint screen = point;
    LocalToScreenPoint(screen);
    TKRPoint inRoot = screen;
    TKRRect bounds(0, 0, 0, 0);
    if (root) {
        root->ScreenToLocalPoint(inRoot);
        root->GetLocalBounds(bounds);
    }
    if (!fEditing || !root || !Holds(bounds, inRoot)) {
        TQMEditorWindow::HandleMouseDown(result, point, event);
        return;
    }
    BringToFront();
    BecomeFirstResponder();
    // A missing event counts as no modifiers held.
    const bool control = event && event->modifiers.control;
    const bool shift = event && event->modifiers.shift;

    TKRCountedPtr<TKFLeafPart> clicked;
    TKRArray<TKFLeafPart*> excluded;
    TKFLeafPart* content = RootContentPart();
    bool searched = false;
    // A window root is searched through its content first, where no exclusions are needed. The
    // wider search from the root is for presses beside the content.
    if (fRootWasDesktopWindow && content) {
        TKRPoint inContent = screen;
        content->ScreenToLocalPoint(inContent);
        TKRRect contentBounds;
        content->GetLocalBounds(contentBounds);
        if (Holds(contentBounds, inContent)) {
            FindPartAt(content, inContent, control, nullptr, true, clicked);
            searched = clicked.Get() != nullptr;
        }
    }
    if (fRootWasDesktopWindow && !searched) {
        // The parts the window keeps round its content are never picked.
        if (TKFNodePart* node = AsNode(root.Get())) {
            TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildren();
            for (uint32_t i = 0; i < children.GetCount(); ++i)
                if (children[i] != content)
                    excluded.Append(children[i]);
        }
    }
    // Control reverses the order in which siblings are searched, so it can reach the other of two
    // overlapping parts.
    if (!searched)
        FindPartAt(root, inRoot, control, &excluded, false, clicked);
    // A press on the bare content or on an excluded part selects the window root itself, since the
    // content is not meant to be picked separately.
    if (fRootWasDesktopWindow && (!clicked || clicked.Get() == content))
        clicked = root;

    // The handles are in the tree's root coordinates; the press point is this window's own,
    // and the two differ as soon as the window stands away from the root's corner.
    TKRPoint rootPoint = inRoot;
    root->LocalToRootPoint(rootPoint);
    bool handled = false;
    if (clicked.Get() == root.Get() || (content && clicked.Get() == content)) {
        // A marquee needs its container to be selected already: the first press on the root
        // selects it, and a later press away from its handles can start the marquee.
        QMSelectionEntry* entry = fSelection->EntryOf(clicked.Get());
        if (entry && entry->HitHandle(rootPoint) == QMHandleNone) {
            TKRPoint where = screen;
            if (KRWaitForMouseChange(&where, nullptr, 0, nullptr)) {
                TKFLeafPart* container = content ? content : root.Get();
                PostAction(new QMMarqueeTracker(this, container, shift, point));
            }
            // Set even if no tracker was posted, so a plain press on the selected root leaves the
            // selection alone, with or without shift.
            handled = true;
        }
    }
    if (!handled && clicked) {
        // Without shift the part replaces the selection, with shift it is toggled. A part just
        // toggled off is no longer selected and must not be tracked.
        if (!SelectPart(clicked.Get(), !shift))
            TrackClickedPart(clicked.Get(), screen, rootPoint);
    }
    // Refreshed after any selection change, so both panels show the new last part.
    RefreshPropertyDrawer();
    RefreshFontPalette();
    result = TKFFlagPair(true, true);
}

void TQMWindowPartEditorInterface::TrackClickedPart(TKFLeafPart* part, const TKRPoint& screenPoint,
                                                    const TKRPoint& rootPoint)
{
    // Looked up after SelectPart has run, so a newly selected part has its entry and can be
    // resized with the same press.
    QMSelectionEntry* entry = fSelection->EntryOf(part);
    const int32_t handle = entry ? entry->HitHandle(rootPoint) : QMHandleNone;
    TKRPoint where = screenPoint;
    const TKRPoint slop(QMTrackingSlop, QMTrackingSlop);
    // Without a change beyond the slop the press stays a plain click and nothing is moved or
    // resized.
    if (!KRWaitForMouseChange(&where, nullptr, 0, &slop))
        return;
    // The trackers follow the mouse in this window's coordinates.
    TKRPoint windowPoint = screenPoint;
    ScreenToLocalPoint(windowPoint);
    // A handle takes precedence over dragging. The root can be resized by its handles but is not
    // dragged.
    if (handle != QMHandleNone)
        StartResizeTracking(part, handle, windowPoint);
    else if (part != fEditedRoot.Get())
        StartSelectionDrag(part, windowPoint);
}

int32_t TQMWindowPartEditorInterface::GetCursorAt(const TKRPoint& point, int32_t& cursorID)
{
    TKFLeafPart* root = fEditedRoot.Get();
    if (!fEditing || !root)
        return TQMEditorWindow::GetCursorAt(point, cursorID);
    TKRPoint inRoot = point;
    LocalToScreenPoint(inRoot);
    root->ScreenToLocalPoint(inRoot);
    TKRRect bounds;
    root->GetLocalBounds(bounds);
    if (!Holds(bounds, inRoot))
        return TQMEditorWindow::GetCursorAt(point, cursorID);
    int32_t id = KRCursorArrow;
    bool found = false;
    TKRPoint rootPoint = inRoot;
    root->LocalToRootPoint(rootPoint);
    // Runs from the last selected entry to the first, so the latest selected wins where parts
    // overlap. Decrementing inside the test lets the unsigned index stop after 0: a count of 3
    // gives 2, 1, 0.
    for (uint32_t i = fSelection->GetCount(); i-- > 0;) {
        const QMSelectionEntry& entry = (*fSelection)[i];
        TKRRect partBounds;
        entry.part->GetBoundsInRoot(partBounds);
        if (!Holds(partBounds, rootPoint))
            continue;
        id = entry.HitHandle(rootPoint) != QMHandleNone ? QMHandleCursorID : QMPartCursorID;
        found = true;
        break;
    }
    // No selected part lies under the mouse, so the tree is searched. The root's bare area keeps
    // the arrow.
    if (!found) {
        TKRCountedPtr<TKFLeafPart> over;
        FindPartAt(root, inRoot, false, nullptr, true, over);
        if (over && over.Get() != root)
            id = QMPartCursorID;
    }
    SetCursorID(id);
    cursorID = id;
    return 0;
}

// ---- the keys

bool TQMWindowPartEditorInterface::HandleKeyDown(TKRPlatformEvent* event)
{
    if (!fEditing || !event || !IsArrow(event->character))
        return TQMEditorWindow::HandleKeyDown(event);
    // Arrows walk the tree from the first selected part: up to the parent, down to the first
    // child, left and right to the siblings. At the first or last sibling there is no wrapping
    // round.
    TKFLeafPart* first = fSelection->First();
    TKFLeafPart* root = fEditedRoot.Get();
    TKFLeafPart* next = nullptr;
    if (first && root) {
        TKFLeafPart* parent = first->GetParentLeafPtr();
        TKFNodePart* siblings = AsNode(parent);
        int32_t at = -1;
        if (siblings) {
            TKRCountedPtrArray<TKFLeafPart>& children = siblings->GetChildren();
            for (uint32_t i = 0; i < children.GetCount(); ++i)
                if (children[i] == first)
                    at = int32_t(i);
        }
        switch (event->character) {
        case kUpKey:
            // The root's own parent is the limit, so moving up stops at the root.
            if (parent && parent != root->GetParentLeafPtr())
                next = parent;
            break;
        case kDownKey:
            if (TKFNodePart* node = AsNode(first))
                if (node->GetChildren().GetCount() > 0)
                    next = node->GetChildren()[0];
            break;
        case kLeftKey:
            if (siblings && at > 0)
                next = siblings->GetChildren()[uint32_t(at - 1)];
            break;
        case kRightKey:
            if (siblings && at >= 0 && uint32_t(at + 1) < siblings->GetChildren().GetCount())
                next = siblings->GetChildren()[uint32_t(at + 1)];
            break;
        default:
            break;
        }
    }
    if (next) {
        SelectPart(next, true);
        RefreshPropertyDrawer();
        RefreshFontPalette();
    }
    // The arrow counts as handled even when there is nowhere to go, so the base class does not see
    // it.
    return true;
}

bool TQMWindowPartEditorInterface::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!fEditing || !event)
        return TQMEditorWindow::HandleCommandKey(event);
    switch (event->character) {
    case kBackspaceKey:
    case kEscapeKey:
        DeleteSelection();
        return true;
    case kTabKey:
        // Reported as handled without doing anything, which keeps the key from the base class.
        return true;
    default:
        break;
    }
    if (!IsArrow(event->character))
        return TQMEditorWindow::HandleCommandKey(event);
    // With the reserved modifier set the left arrow gives a delta of (-10, 0), otherwise (-1, 0).
    const int32_t step = event->modifiers.reserved ? 10 : 1;
    TKRPoint delta(0, 0);
    switch (event->character) {
    case kLeftKey:
        delta.x = -step;
        break;
    case kRightKey:
        delta.x = step;
        break;
    case kUpKey:
        delta.y = -step;
        break;
    // IsArrow has let through four keys and three are dealt with above, so this is the down arrow.
    default:
        delta.y = step;
        break;
    }
    NudgeSelection(delta, event->modifiers.shift != 0, event);
    return true;
}

// ---- the marquee

QMMarqueeTracker::QMMarqueeTracker(TQMWindowPartEditorInterface* window, TKFLeafPart* container,
                                   bool shift, const TKRPoint& pressPoint)
    : TKFMouseAction(QMMarqueeCommand, window, false, false, window, window, nullptr, &pressPoint,
                     false),
      fWindow(window), fContainer(container), fShift(shift)
{
    // The starting selection is copied because SetSelection replaces the window's own during
    // tracking, and a shift marquee needs the original at each move.
    const QMPartSelection& now = window->GetSelection();
    for (uint32_t i = 0; i < now.GetCount(); ++i)
        fStart.Add(now[i]);
}

QMMarqueeTracker::~QMMarqueeTracker() { fContainer = nullptr; }

// Gathers the parts the rectangle touches, even partly, with descendants ahead of the node that
// holds them. The rectangle is in the container's coordinates.
void QMMarqueeTracker::Collect(TKFLeafPart* container, const TKRRect& rect, QMPartSelection& out)
{
    TKFNodePart* node = AsNode(container);
    if (!node)
        return;
    TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        TKRRect bounds, common;
        child->GetBoundsInParent(bounds);
        if (!Meet(bounds, rect, common))
            continue;
        if (child->IsNodePart()) {
            // Only the overlap goes down, so a grandchild reaching outside its parent is not
            // picked there. For child bounds (20, 20, 60, 60) and a rectangle (0, 0, 30, 30) the
            // overlap is (20, 20, 30, 30), then converted to the child's coordinates.
            child->ParentToLocalRect(common);
            Collect(child, common, out);
        }
        out.Add(QMSelectionEntry(child));
    }
}

TKFMouseAction* QMMarqueeTracker::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                                             TKRPoint& current, bool moved)
{
    if (phase == kEnd) {
        // The empty rectangle erases the marquee; the selection made by the last move stays.
        fWindow->SetMarquee(TKRRect(0, 0, 0, 0));
        return TKFMouseAction::TrackMouse(phase, first, previous, current, moved);
    }
    if (!moved)
        return this;
    // Sorting the corners lets the mouse go any way from the press: from (50, 40) to (20, 70)
    // gives (20, 40, 50, 70).
    const TKRRect marquee(std::min(first.x, current.x), std::min(first.y, current.y),
                          std::max(first.x, current.x), std::max(first.y, current.y));
    // Through the screen: a window root is the container's own window, not the editor's.
    TKRRect inContainer = marquee;
    fWindow->LocalToScreenRect(inContainer);
    fContainer->ScreenToLocalRect(inContainer);
    // Collected afresh at each move, so parts drop out again when the marquee shrinks.
    fWorking.Clear();
    Collect(fContainer.Get(), inContainer, fWorking);
    // Shift inverts against the starting selection. If a button and a label were selected and the
    // marquee covers the label and an icon, the button and the icon result.
    if (fShift) {
        for (uint32_t i = 0; i < fStart.GetCount(); ++i) {
            const int32_t at = fWorking.Find(fStart[i].part.Get());
            if (at >= 0)
                fWorking.RemoveAt(uint32_t(at));
            else
                fWorking.Add(QMSelectionEntry(fStart[i].part.Get()));
        }
    }
    // Has to follow the shift step, which adds and removes entries, and precede SetSelection,
    // which takes the flags as they are.
    fWorking.UpdateAncestorFlags();
    fWindow->SetSelection(fWorking);
    fWindow->SetMarquee(marquee);
    return this;
}
