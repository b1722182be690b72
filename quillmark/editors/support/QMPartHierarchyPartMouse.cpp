// The hierarchy list under the mouse: selecting rows, the disclosure and column trackers,
// dragging the selected rows and the drop of its own window's rows onto a row.
#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/visual/QMPartDragDrop.h"
#include "parts/KFDragDrop.h"
#include "parts/KFNodePart.h"
#include "windows/KFDesktopWindow.h"

namespace {

// One line, centred in the row's height.
constexpr uint32_t kOneLineCentred = 4;

// The four arrow keys have consecutive codes from 28 to 31, so HandleCommandKey needs only the two
// ends for its range test.
enum : uint8_t {
    kLeftArrow = 28,
    kDownArrow = 31,
};

// Divides by the constant, while drawing uses fRowHeight, which the constructor sets from it; the
// two must stay equal. A y of 45 gives row 2 and -1 gives row -1, where plain division would give
// row 0.
int32_t RowAt(int32_t y)
{
    // Rounded down, so a point above the list is on no row.
    return y >= 0 ? y / QMHierarchyRowHeight
                  : (y - QMHierarchyRowHeight + 1) / QMHierarchyRowHeight;
}

// The right and bottom edges lie outside, so a point on the border of two adjoining rectangles
// belongs to one of them only.
bool Holds(const TKRRect& r, const TKRPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool HoldsChildren(TKFLeafPart* part)
{
    return part && part->IsNodePart() &&
           static_cast<TKFNodePart*>(part)->GetChildren().GetCount() > 0;
}

bool SameObject(IKRUnknown* a, TKFLeafPart* b)
{
    // A cast to void pointer yields the start of the whole object, so two pointers to different
    // bases of one object compare equal. Null on either side is no match, so a list outside a
    // window accepts no drag.
    return a && b && dynamic_cast<void*>(a) == dynamic_cast<void*>(b);
}

// Climbs from the part to the root and is true when the part itself or an ancestor is listed.
// StartDrag uses it to include the rows below a selected container, and Find to refuse them as
// targets.
bool InBranchOf(TKFLeafPart* part, const TKRCountedPtrArray<TKFLeafPart>& parts)
{
    for (TKFLeafPart* p = part; p; p = p->GetParentLeafPtr())
        for (uint32_t i = 0; i < parts.GetCount(); ++i)
            if (parts[i] == p)
                return true;
    return false;
}

// The dragged parts of a drag that came from the list's own window; null otherwise.
const TKRCountedPtrArray<TKFLeafPart>* OwnDraggedParts(TQMPartHierarchyPart* list,
                                                       TKFDropCandidate* candidate)
{
    if (!list || !candidate)
        return nullptr;
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    // The flavor is looked for before any data is requested, so drags without parts are turned
    // away early.
    if (!KFFlavorListContains(flavors, KFFlavorDraggedParts))
        return nullptr;
    IKRUnknown* source = nullptr;
    candidate->GetSource(source);
    if (!SameObject(source, list->GetOwnWindow()))
        return nullptr;
    void* data = nullptr;
    if (candidate->GetFlavorData(KFFlavorDraggedParts, 0, data) != 0 || !data)
        return nullptr;
    // The flavor's data is taken to be an array of counted parts. The pointer is only borrowed:
    // callers read or copy the array and must not free it.
    return static_cast<const TKRCountedPtrArray<TKFLeafPart>*>(data);
}

} // namespace

// ---- the press

void TQMPartHierarchyPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                           TKRPlatformEvent* event)
{
    result = TKFFlagPair(true, true);
    // Reporting the selection runs listeners, and one of them might release the list. This
    // reference keeps it alive until the press is done.
    TKRCountedPtr<TQMPartHierarchyPart> keep(this);
    // Stops are tested before rows, so a press near one never selects. The first stop cannot be
    // dragged. For a stop at 150 the grip covers x from 147 to 150, which includes the line at
    // 148.
    for (uint32_t i = 1; i < fColumnStops.GetCount(); ++i) {
        const int32_t stop = fColumnStops[i];
        if (point.x >= stop - 3 && point.x < stop + 1) {
            PostAction(new QMHierarchyColumnTracker(this, point, i));
            return;
        }
    }
    const int32_t row = RowAt(point.y);
    TKFLeafPart* part = GetPartAtRow(row);
    // The strip left of the names belongs to the disclosure icons. A press there leaves the
    // selection alone, even beside a part without children.
    if (point.x > fIconLeft && point.x < fNameLeft) {
        if (HoldsChildren(part)) {
            const TKRRect icon(fIconLeft, row * fRowHeight, fNameLeft,
                               row * fRowHeight + fRowHeight);
            PostAction(new QMHierarchyDisclosureTracker(this, point, part, icon, row));
        }
        return;
    }
    // Above the first row or below the last there is no part, and the press deselects everything.
    if (!part) {
        ClearSelected();
        ReportSelection();
        return;
    }
    // A shift press only adds or removes the one row and returns, so it cannot start a drag.
    if (event && event->modifiers.shift) {
        ToggleSelected(part);
        ReportSelection();
        return;
    }
    // A row that is already selected leaves the selection as it is; clearing it here would make it
    // impossible to drag several rows at once.
    if (!IsSelected(part)) {
        ClearSelected();
        AddSelected(part);
        ReportSelection();
    }
    // The wait works on screen coordinates, so a copy is converted and the list's own point stays
    // usable for StartDrag.
    TKRPoint where = point;
    LocalToScreenPoint(where);
    if (KRWaitForMouseChange(&where, nullptr, 0, nullptr))
        StartDrag(point, row);
}

bool TQMPartHierarchyPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (event && event->character >= kLeftArrow && event->character <= kDownArrow)
        return true;
    return TKFLeafPart::HandleCommandKey(event);
}

void TQMPartHierarchyPart::StartDrag(const TKRPoint& point, int32_t pressedRow)
{
    if (!KFGetDesktopWindow() || fSelected.GetCount() == 0)
        return;
    std::vector<QMHierarchyRow> rows;
    GetRows(rows);
    std::vector<TKRRect> rects;
    TKRRect label(0, 0, 0, 0);
    TKRDynamicString labelText;
    TKRRect all(0, 0, 0, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Visible rows below a selected container are outlined too, since they move with it. The
        // drag itself carries only fSelected.
        if (!InBranchOf(rows[i].part, fSelected))
            continue;
        const TKRRect r = GetLabelRect(rows[i].part, int32_t(i), rows[i].depth);
        // The first label starts the union, so the zero rectangle at the origin takes no part in
        // it.
        if (rects.empty())
            all = r;
        else
            all.Union(r);
        rects.push_back(r);
        if (int32_t(i) == pressedRow) {
            label = r;
            labelText = TKRDynamicString(rows[i].part->GetStoredClassName());
        }
    }
    // No selected part has a visible row, so there is nothing to draw or drag.
    if (rects.empty())
        return;
    // The rectangles become relative to the top left of their union, which must happen before that
    // is converted to the screen. Labels at 35,21 and 45,41 end up at 0,0 and 10,20.
    for (TKRRect& r : rects)
        r.Offset(-all.left, -all.top);
    label.Offset(-all.left, -all.top);
    LocalToScreenRect(all);
    // The drag action expects an event, so one is made up with the press position in screen
    // coordinates.
    TKRPlatformEvent press;
    press.globalWhere = point;
    LocalToScreenPoint(press.globalWhere);
    TKRCountedPtr<QMHierarchyDragItem> item;
    TKRCountedPtrOut<QMHierarchyDragItem>(&item).AdoptNew(new QMHierarchyDragItem(
        GetOwnWindow(), fSelected, labelText, label, rects, GetPartInfo().textStyle));
    PostAction(new TKFDragAndDropAction(item.Get(), &press, all, all, true));
}

void TQMPartHierarchyPart::OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate,
                                         uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool&)
{
    if (!out)
        return;
    *out = nullptr;
    // Drags from other windows, and drags without parts, leave the result null. The flavor is set
    // only when a place was found, and the accept flag is not touched.
    const TKRCountedPtrArray<TKFLeafPart>* dragged = OwnDraggedParts(this, candidate);
    if (!dragged)
        return;
    QMHierarchyDropCandidate::Find(this, point, *dragged, out);
    if (*out)
        flavor = KFFlavorDraggedParts;
}

// ---- the trackers

QMHierarchyDisclosureTracker::QMHierarchyDisclosureTracker(TQMPartHierarchyPart* list,
                                                           const TKRPoint& point,
                                                           TKFLeafPart* container,
                                                           const TKRRect& icon, int32_t row)
    : TKFMouseAction(QMHierarchyDisclosureCommand, list, false, false, list, list, nullptr, &point,
                     false),
      fList(list), fPoint(point), fContainer(container), fIcon(icon), fRow(row)
{
}

QMHierarchyDisclosureTracker::~QMHierarchyDisclosureTracker()
{
    fContainer = nullptr;
    fList = nullptr;
}

TKFMouseAction* QMHierarchyDisclosureTracker::TrackMouse(int32_t phase, TKRPoint& first,
                                                         TKRPoint& previous, TKRPoint& current,
                                                         bool moved)
{
    const bool inside = Holds(fIcon, current);
    if (phase == kEnd) {
        // The pressed state is cleared before the toggle, because collapsing renumbers the rows
        // below. Only the position at release counts: the mouse may leave the icon and come back.
        fList->SetPressedRow(-1);
        if (inside)
            fList->ToggleCollapsed(fContainer.Get());
        return TKFMouseAction::TrackMouse(phase, first, previous, current, moved);
    }
    if (phase == kBegin || moved)
        fList->SetPressedRow(inside ? fRow : -1);
    return this;
}

QMHierarchyColumnTracker::QMHierarchyColumnTracker(TQMPartHierarchyPart* list,
                                                   const TKRPoint& point, uint32_t column)
    : TKFMouseAction(QMHierarchyColumnCommand, list, false, false, list, list, nullptr, &point,
                     false),
      fList(list), fColumn(column)
{
    // The stops are copied at the press, and every move is worked out from this copy, so repeated
    // moves do not add up.
    const TKRArray<int32_t>& stops = list->GetColumnStops();
    for (uint32_t i = 0; i < stops.GetCount(); ++i)
        fStops.push_back(stops[i]);
}

QMHierarchyColumnTracker::~QMHierarchyColumnTracker() { fList = nullptr; }

TKFMouseAction* QMHierarchyColumnTracker::TrackMouse(int32_t phase, TKRPoint& first,
                                                     TKRPoint& previous, TKRPoint& current,
                                                     bool moved)
{
    // The end of the drag changes nothing more: the last move has already set the stops. The check
    // for column 0 protects the look at the stop before it.
    if (phase == kEnd || !moved || fColumn == 0 || fColumn >= fStops.size())
        return TKFMouseAction::TrackMouse(phase, first, previous, current, moved);
    const int32_t floor = fStops[fColumn - 1];
    // The stop goes to the mouse itself. With stops 0, 150 and 170 and column 1, a mouse at 120
    // gives 0, 120 and 140; at -10 it is held at the first stop, giving 0, 0 and 20.
    const int32_t delta = (current.x < floor ? floor : current.x) - fStops[fColumn];
    std::vector<int32_t> stops = fStops;
    for (size_t k = fColumn; k < stops.size(); ++k)
        stops[k] += delta;
    fList->SetColumnStops(stops);
    fList->Invalidate();
    // Redraws at once, so the columns follow the mouse during the drag.
    fList->RedrawNow();
    return this;
}

// ---- the drag item

QMHierarchyDragItem::QMHierarchyDragItem(TKFLeafPart* window,
                                         const TKRCountedPtrArray<TKFLeafPart>& parts,
                                         const TKRString& label, const TKRRect& labelRect,
                                         const std::vector<TKRRect>& rowRects,
                                         const TKRTextStyle& style)
    : TKFPartDropCandidate(&parts, window ? window->AsPart() : nullptr), fWindow(window),
      fLabel(label), fLabelRect(labelRect), fRowRects(rowRects), fStyle(style)
{
}

QMHierarchyDragItem::~QMHierarchyDragItem() { fWindow = nullptr; }

int32_t QMHierarchyDragItem::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    if (flavor == KFFlavorPartIDs) {
        TKRCountedPtrArray<TKFLeafPart>& parts = GetParts();
        TKRArray<uint32_t>& ids = GetPartIDs();
        // The IDs are gathered on first request and again only if the number of parts differs. A
        // null part gives 0, which keeps both arrays in step. The caller receives the item's own
        // array, not a copy.
        if (ids.GetCount() != parts.GetCount()) {
            ids.SetCount(0);
            for (uint32_t i = 0; i < parts.GetCount(); ++i)
                if (!ids.Append(parts[i] ? uint32_t(parts[i]->GetPartID()) : 0))
                    KR_THROW(KRErrOutOfMemory);
        }
        data = &ids;
        return 0;
    }
    return TKFPartDropCandidate::GetFlavorData(flavor, reserved, data);
}

// The rows' parts are the live tree: they are neither taken out nor put back.
void QMHierarchyDragItem::DragStarted() {}

void QMHierarchyDragItem::DragEnded(bool) {}

void QMHierarchyDragItem::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // The base class draws first, so the label and the frames lie on top. The rectangles are
    // relative to the item, as StartDrag prepared them.
    TKFPartDropCandidate::DrawContent(context, update);
    if (!context)
        return;
    context->SetTextStyle(fStyle);
    context->DrawTextInRect(fLabelRect, fLabel, KRTextAlignLeft, kOneLineCentred);
    context->SetPenColor(TKRColorRGB16(0xFFFF, 0, 0));
    for (const TKRRect& r : fRowRects)
        context->FrameRect(r);
}

// ---- the drop

QMHierarchyDropCandidate::QMHierarchyDropCandidate(TQMPartHierarchyPart* list, int32_t row,
                                                   int32_t depth, bool into)
    : TKFDropArea(list), fList(list), fRow(row), fDepth(depth), fInto(into ? 1 : 0)
{
}

QMHierarchyDropCandidate::~QMHierarchyDropCandidate() { fList = nullptr; }

void QMHierarchyDropCandidate::Find(TQMPartHierarchyPart* list, const TKRPoint& point,
                                    const TKRCountedPtrArray<TKFLeafPart>& dragged,
                                    TKRCountedPtr<TKFDropArea>* out)
{
    if (!out)
        return;
    *out = nullptr;
    const int32_t row = RowAt(point.y);
    int32_t depth = -1;
    TKFLeafPart* part = list->GetPartAtRow(row, &depth);
    // A point on a dragged row, or on any row inside its branch, offers no place to drop.
    if (!part || InBranchOf(part, dragged))
        return;
    // The row's upper half means the gap above it, the lower half the row itself: y 45 is 5 into
    // row 2 and selects row 1, while y 55 is 15 in and stays on row 2. The first row has none
    // above, so its upper half counts as the row.
    const bool upper = point.y - row * QMHierarchyRowHeight < QMHierarchyRowHeight / 2;
    int32_t at = row;
    bool into = false;
    if (upper && row > 0) {
        at = row - 1;
        TKFLeafPart* above = list->GetPartAtRow(at, &depth);
        into = above && above->IsNodePart();
    } else if (part->IsNodePart()) {
        // Parts dropped into a container become its children, one level deeper than its own row.
        depth += 1;
        into = true;
    }
    TKRCountedPtrOut<TKFDropArea>(out).AdoptNew(
        new QMHierarchyDropCandidate(list, at, depth, into));
}

bool QMHierarchyDropCandidate::CanAccept(TKFDropCandidate* candidate, uint32_t, const TKRPoint&)
{
    // The source is checked again here, so the area also refuses a candidate other than the one it
    // was made for.
    return OwnDraggedParts(fList.Get(), candidate) != nullptr;
}

void QMHierarchyDropCandidate::DropAreaHighlight(bool on)
{
    if (!fList)
        return;
    if (on)
        fList->SetInsertion(fRow, fDepth);
    else
        fList->SetInsertion(-1, -1);
}

bool QMHierarchyDropCandidate::HasSameOwner(TKFDropArea* other)
{
    auto* same = dynamic_cast<QMHierarchyDropCandidate*>(other);
    // Two areas count as the same only if list, row, depth and the into flag all agree; a null or
    // another kind of area never matches.
    return same && same->fList == fList && same->fRow == fRow && same->fDepth == fDepth &&
           same->fInto == fInto;
}

void QMHierarchyDropCandidate::DropAreaAccept(TKFDropCandidate* candidate, uint32_t, bool,
                                              const TKRPoint&)
{
    if (!fList || !candidate)
        return;
    void* data = nullptr;
    if (candidate->GetFlavorData(KFFlavorDraggedParts, 0, data) != 0 || !data)
        return;
    QMReparentRequest request;
    request.parts = *static_cast<const TKRCountedPtrArray<TKFLeafPart>*>(data);
    int32_t rowDepth = -1;
    // The row is looked up again at the drop rather than remembered as a part, so if it no longer
    // exists nothing is sent.
    TKFLeafPart* target = fList->GetPartAtRow(fRow, &rowDepth);
    if (!target)
        return;
    // When the parts do not go into the target, a depth smaller than the row's names an ancestor:
    // a row at depth 3 with a drop depth of 1 climbs two parents. The climb stops at a part
    // without a parent.
    if (!fInto)
        for (int32_t d = rowDepth; d > fDepth && target->GetParentLeafPtr(); --d)
            target = target->GetParentLeafPtr();
    request.target = target;
    request.into = fInto;
    // The listeners perform the move and may rebuild or release the list meanwhile, so it is held
    // until they return. The request is a local variable, so a listener must not keep its address.
    TKRCountedPtr<TQMPartHierarchyPart> keep(fList);
    KFNotifyListeners(fList.Get(), QMHierarchyDropMessage, fList.Get(),
                      reinterpret_cast<intptr_t>(&request));
}
