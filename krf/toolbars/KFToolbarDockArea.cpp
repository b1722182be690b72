/*
 * Keeps docked toolbars in parallel lines. fLines holds the infos of the docked parts line by
 * line, while the parts' own bounds say where they lie. HandleDockDrag and InsertDockedPart add a
 * part through AddInfo, and RemoveDockedPart undoes that. ArrangeLine pushes the parts of a line
 * apart and spills what does not fit into the next line; NormalizeLines then brings positions and
 * line count into step with fLines. An array line may be empty, so its index can differ from the
 * visible line. The dragger at the end snaps to visible lines and leaves the final placing to
 * FinishDockedDrag.
 */
#include "toolbars/KFToolbarDockArea.h"

#include <algorithm>
#include <vector>

#include "KRColorScheme.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "toolbars/KFDockableManager.h"
#include "windows/KFDesktopWindow.h"

// {7BB41409-0010-4346-8821-6B14857C96D2}
const KRInterfaceId g_KFToolbarDockAreaClassID =
    KRMakeInterfaceId(0x7BB41409, 0x0010, 0x4346, 0x88, 0x21, 0x6B, 0x14, 0x85, 0x7C, 0x96, 0xD2);

namespace {

enum : int32_t { kGripInset = 3, kGripEndInset = 4, kGripLightRole = 25, kGripDarkRole = 22 };

enum Side { kLeft, kTop, kRight, kBottom };

// Gives a reference, so the same arranging code can read and write either axis, chosen by the pair
// of sides it is handed.
int32_t& SideOf(TKRRect& r, Side side)
{
    switch (side) {
    case kLeft:
        return r.left;
    case kTop:
        return r.top;
    case kRight:
        return r.right;
    default:
        return r.bottom;
    }
}

[[noreturn]] void Raise(int32_t line)
{
    KRThrow(KRErrBadParameter, KFToolbarDockAreaSourcePath, line);
}

TKFLeafPart* PartOf(IKFDockablePart* dockable) { return TKFLeafPart::FromPart(dockable->AsPart()); }

// For a docked part these are the area's local coordinates, so they compare directly with
// GetLocalBounds.
TKRRect BoundsOf(TKFLeafPart* part)
{
    TKRRect bounds;
    part->GetBoundsInParent(bounds);
    return bounds;
}

// A docked part as the arranging sees it: its part and its centre along the line
// (twice the centre, so no rounding).
struct TSortedPart {
    // Both pointers are borrowed; the infos in fLines hold the dockable.
    TKFLeafPart* part;
    IKFDockablePart* dockable;
    int32_t centre2;
};

// Moves the parts from first toward end (end excluded) so that none overlaps the
// limit; the first that does not overlap stops the push.
void PushParts(const std::vector<TSortedPart>& parts, Side nearSide, Side farSide, int32_t first,
               int32_t end, int32_t step, int32_t limit)
{
    // Step 1 pushes toward greater coordinates, step -1 toward smaller ones, and the
    // multiplication by step turns the comparison round. With step 1 and limit 100, a part at 80
    // to 120 moves to 100 to 140 and the limit becomes 140. With step -1 and limit 50, a part at
    // 30 to 70 has length -40, moves to 10 to 50, and the limit becomes 10.
    for (int32_t i = first; i != end; i += step) {
        TKRRect bounds = BoundsOf(parts[i].part);
        if (step * SideOf(bounds, nearSide) >= step * limit)
            return;
        const int32_t length = SideOf(bounds, farSide) - SideOf(bounds, nearSide);
        SideOf(bounds, nearSide) = limit;
        SideOf(bounds, farSide) = limit + length;
        limit = SideOf(bounds, farSide);
        parts[i].part->SetBounds(bounds, true, true);
    }
}

} // namespace

const char TKFToolbarDockArea::kClassName[] = "TKFToolbarDockArea";

// Until these are set, a change of the line count asks for no desktop layout and HasLeftDockZone
// widens no edge.
TKFToolbarDockArea::TKFToolbarDockArea() : fLineCount(0), fRelayoutDesktop(0), fDesktopSide(0) {}

TKFToolbarDockArea::~TKFToolbarDockArea() = default;

void TKFToolbarDockArea::Create(TKRCountedPtr<TKFToolbarDockArea>& out)
{
    TKRCountedPtrOut<TKFToolbarDockArea>(&out).AdoptNew(new TKFToolbarDockArea);
}

KRErr TKFToolbarDockArea::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFToolbarDockAreaClassID)
        return TKFDockAreaNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<TKFToolbarDockArea>(
        static_cast<TKRCountedPtr<TKFToolbarDockArea>*>(slot)->GetCell(), this);
    return KRNoErr;
}

const char* TKFToolbarDockArea::GetClassName() { return kClassName; }

// Decided by the present shape alone, so a resize can change the answer. A square or empty area
// counts as horizontal.
bool TKFToolbarDockArea::IsHorizontal()
{
    TKRRect local;
    GetLocalBounds(local);
    return local.bottom - local.top <= local.right - local.left;
}

// ---- lines

int32_t TKFToolbarDockArea::SnapToLine(int32_t& across)
{
    int32_t line = static_cast<int32_t>(across / static_cast<double>(KFDockLineThickness));
    if (line < 0)
        line = 0;
    if (line + 1 > fLineCount) {
        ++fLineCount;
        line = fLineCount - 1;
    }
    across = line * KFDockLineThickness;
    return line;
}

uint32_t TKFToolbarDockArea::FindArrayLine(int32_t visibleLine, bool create)
{
    int32_t visible = 0;
    for (uint32_t i = 0; i < fLines.GetCount(); ++i) {
        if (fLines[i].GetCount() == 0)
            continue;
        if (visible == visibleLine)
            return i;
        ++visible;
    }
    const uint32_t end = fLines.GetCount();
    if (create && !fLines.AppendNew())
        KR_THROW(KRErrOutOfMemory);
    return end;
}

int32_t TKFToolbarDockArea::GetInfoLine(const TKFDockInfo& info, int32_t& along)
{
    TKRPoint position;
    PartOf(info.dockable.Get())->GetPosition(position);
    const bool horizontal = IsHorizontal();
    along = horizontal ? position.x : position.y;
    const int32_t across = horizontal ? position.y : position.x;
    return static_cast<int32_t>(across / static_cast<double>(KFDockLineThickness) + 0.5);
}

void TKFToolbarDockArea::MovePartToLine(const TKFDockInfo& info, int32_t line, int32_t along)
{
    const int32_t across = line * KFDockLineThickness;
    const TKRPoint position = IsHorizontal() ? TKRPoint(along, across) : TKRPoint(across, along);
    PartOf(info.dockable.Get())->SetPosition(position, true, false);
}

void TKFToolbarDockArea::RelayoutDesktop(int32_t line)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        Raise(line);
    desktop->ApplyLayout();
}

// Run this after a change to the lines. It moves parts that lie off their visible line and keeps
// their position along it.
void TKFToolbarDockArea::NormalizeLines()
{
    const int32_t before = fLineCount;
    int32_t visible = 0;
    uint32_t lastFilled = 0;
    for (uint32_t i = 0; i < fLines.GetCount(); ++i) {
        TKFDockLine& line = fLines[i];
        if (line.GetCount() == 0)
            continue;
        for (uint32_t j = 0; j < line.GetCount(); ++j) {
            int32_t along = 0;
            if (GetInfoLine(line[j], along) != visible)
                MovePartToLine(line[j], visible, along);
        }
        ++visible;
        lastFilled = i + 1;
    }
    // Both the count and the array are settled before the desktop is asked for a layout, because a
    // layout that changes this area's bounds comes back here through SetBounds and ArrangeAll.
    fLineCount = visible;
    // Only empty lines at the end go. Those between filled ones stay, since managers remember
    // array indexes as dock positions. Counts 2, 0, 1, 0 give two visible lines and keep three
    // array lines.
    if (lastFilled < fLines.GetCount())
        fLines.RemoveElements(lastFilled, fLines.GetCount() - lastFilled);
    if (fLineCount != before && fRelayoutDesktop)
        RelayoutDesktop(KFToolbarDockAreaLineNormalize);
}

// Spreads the parts of one array line so that none overlap, holding the part at fixedIndex still
// as far as the area allows. The index is a place in the info array, which is not sorted by
// position. If last is given it receives the last line reached, spilled lines included.
void TKFToolbarDockArea::ArrangeLine(int32_t line, uint32_t fixedIndex, bool keepInside,
                                     int32_t* last)
{
    if (last)
        *last = line;
    if (line < 0 || static_cast<uint32_t>(line) >= fLines.GetCount())
        return;
    // Also catches an empty line, for which even index 0 is out of range.
    if (fixedIndex >= fLines[line].GetCount())
        return;
    const bool horizontal = IsHorizontal();
    const Side lead = horizontal ? kLeft : kTop;
    const Side trail = horizontal ? kRight : kBottom;

    // One axis for the whole sort: an axis taken per pair would order a line docked
    // under both orientations inconsistently.
    const TKFDockLine& infos = fLines[line];
    const bool sortByX = infos[0].horizontal != 0;
    std::vector<TSortedPart> sorted;
    for (uint32_t i = 0; i < infos.GetCount(); ++i) {
        TKFLeafPart* part = PartOf(infos[i].dockable.Get());
        TKRRect b = BoundsOf(part);
        const int32_t centre2 = sortByX ? b.left + b.right : b.top + b.bottom;
        sorted.push_back(TSortedPart{part, infos[i].dockable.Get(), centre2});
    }
    // Parts with equal centres keep the order of their infos.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TSortedPart& a, const TSortedPart& b) {
        return a.centre2 < b.centre2;
    });
    IKFDockablePart* fixed = infos[fixedIndex].dockable.Get();
    int32_t f = -1;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i].dockable == fixed)
            f = static_cast<int32_t>(i);
    }
    if (f < 0)
        return;
    const int32_t n = static_cast<int32_t>(sorted.size());

    TKRRect fixedBounds = BoundsOf(sorted[f].part);
    // First the neighbours on both sides make way for the fixed part.
    PushParts(sorted, lead, trail, f + 1, n, 1, SideOf(fixedBounds, trail));
    PushParts(sorted, trail, lead, f - 1, -1, -1, SideOf(fixedBounds, lead));

    TKRRect area;
    GetLocalBounds(area);
    TKRRect lastBounds = BoundsOf(sorted[n - 1].part);
    // Then the row is pushed back from the trailing edge, and after that from the leading edge.
    // These pushes may move the fixed part too. The leading edge comes last and so wins: a row
    // longer than the area sticks out at the trailing end.
    if (SideOf(lastBounds, trail) > SideOf(area, trail))
        PushParts(sorted, trail, lead, n - 1, -1, -1, SideOf(area, trail));
    TKRRect firstBounds = BoundsOf(sorted[0].part);
    if (SideOf(firstBounds, lead) < SideOf(area, lead))
        PushParts(sorted, lead, trail, 0, n, 1, SideOf(area, lead));

    // A lone part stays on its line however long it is. The loop below likewise stops before the
    // first part, so spilling never empties a line.
    if (n <= 1)
        return;
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        Raise(KFToolbarDockAreaLineArrange);
    TKRRect limit = area;
    // Without keepInside a part may stick out of the area and spills only when it passes the edge
    // of the screen, here turned into local coordinates.
    if (!keepInside) {
        desktop->GetScreenBounds(limit, false);
        ScreenToLocalRect(limit);
    }
    bool moved = false;
    for (int32_t i = n - 1; i >= 1; --i) {
        TKRRect bounds = BoundsOf(sorted[i].part);
        if (SideOf(bounds, trail) <= SideOf(limit, trail))
            break;
        // The next line is appended just once, when the first part spills from the last line.
        if (!moved && static_cast<uint32_t>(line) + 1 == fLines.GetCount() && !fLines.AppendNew())
            KR_THROW(KRErrOutOfMemory);
        moved = true;
        const int32_t length = SideOf(bounds, trail) - SideOf(bounds, lead);
        // The spilled part is put right before the leading edge, so it is sorted ahead of parts
        // inside the next line and pushed in from there. With the edge at 0, a part 120 long lands
        // at -120 to 0. Its position across is left as it was for NormalizeLines to correct.
        SideOf(bounds, trail) = SideOf(limit, lead);
        SideOf(bounds, lead) = SideOf(limit, lead) - length;
        sorted[i].part->SetBounds(bounds, true, true);
        // The info moves by copy; the lines are read again, as the append may have
        // moved them.
        TKFDockLine& from = fLines[line];
        for (uint32_t j = 0; j < from.GetCount(); ++j) {
            if (from[j].dockable.Get() != sorted[i].dockable)
                continue;
            const TKFDockInfo info = from[j];
            if (!fLines[line + 1].Append(info))
                KR_THROW(KRErrOutOfMemory);
            fLines[line].RemoveElements(j, 1);
            break;
        }
    }
    // The next line may overflow in turn, so the spill goes on line by line.
    if (moved)
        ArrangeLine(line + 1, 0, keepInside, last);
}

void TKFToolbarDockArea::ArrangeAll()
{
    for (int32_t i = 0; static_cast<uint32_t>(i) < fLines.GetCount(); ++i)
        ArrangeLine(i, 0, false, &i);
    NormalizeLines();
}

// The result points into fLines, so an append or removal there can make it stale. Callers that
// change the lines copy the info first.
TKFDockInfo* TKFToolbarDockArea::FindInfo(IKFDockablePart* dockable, uint32_t* lineIndex)
{
    for (uint32_t i = 0; i < fLines.GetCount(); ++i) {
        for (uint32_t j = 0; j < fLines[i].GetCount(); ++j) {
            if (fLines[i][j].dockable.Get() == dockable) {
                if (lineIndex)
                    *lineIndex = i;
                return &fLines[i][j];
            }
        }
    }
    return nullptr;
}

void TKFToolbarDockArea::FinishDockedDrag(const TKFDockInfo* info)
{
    // The dragger's pointer may be stale: it is compared, never read, until found.
    uint32_t current = 0;
    uint32_t index = 0;
    bool found = false;
    for (uint32_t i = 0; i < fLines.GetCount() && !found; ++i) {
        for (uint32_t j = 0; j < fLines[i].GetCount(); ++j) {
            if (&fLines[i][j] == info) {
                current = i;
                index = j;
                found = true;
                break;
            }
        }
    }
    if (found) {
        int32_t along = 0;
        const int32_t visible = GetInfoLine(fLines[current][index], along);
        // The part's position tells the visible line it was dropped on; the stored position needs
        // the array index.
        const uint32_t target = FindArrayLine(visible, false);
        if (target < fLines.GetCount()) {
            IKFDockablePart* dockable = fLines[current][index].dockable.Get();
            // Stored as InsertDockedPart reads it: x along the line, y the array index. This comes
            // before ArrangeLine, so the manager remembers where the user dropped the part, not
            // where it was pushed afterwards.
            if (IKFDockableManager* manager = dockable->GetDockableManager())
                manager->SetDockPosition(TKRPoint(along, static_cast<int32_t>(target)));
            uint32_t fixed = index;
            if (target != current) {
                const TKFDockInfo copy = fLines[current][index];
                if (!fLines[target].Append(copy))
                    KR_THROW(KRErrOutOfMemory);
                fLines[current].RemoveElements(index, 1);
                // Append puts the info at the end, so that is now the index of the part to hold
                // still while others make way.
                fixed = fLines[target].GetCount() - 1;
            }
            ArrangeLine(static_cast<int32_t>(target), fixed, true, nullptr);
        }
    }
    NormalizeLines();
}

// ---- docking

bool TKFToolbarDockArea::ShouldRotate(TKFLeafPart* part)
{
    TKRPoint size;
    part->GetSize(size);
    TKRRect local;
    GetLocalBounds(local);
    const int32_t width = local.right - local.left;
    const int32_t height = local.bottom - local.top;
    // A part is turned only if it is too big for the area across the line and its longer side
    // points that way. In an area 400 wide and 32 high, a part of 24 by 200 is turned; one of 200
    // by 40 is not. A square part never is.
    if (IsHorizontal())
        return height < size.y && size.y > size.x;
    return width < size.x && size.x > size.y;
}

// The caller decides on rotate beforehand, since the turn changes the very size that ShouldRotate
// measures. The result is the new info's index within the line.
uint32_t TKFToolbarDockArea::AddInfo(uint32_t lineIndex, IKFDockablePart* dockable, bool rotate)
{
    TKFLeafPart* part = PartOf(dockable);
    TKFDockInfo info;
    info.dockable = dockable;
    info.horizontal = IsHorizontal();
    // Saved before the turn and before the constraints are replaced below; RemoveDockedPart turns
    // the part back first and then restores them.
    info.savedConstraints = part->GetPartInfo().constraints;
    if (rotate) {
        info.rotated = 1;
        part->SwapOrientation();
    }
    if (!fLines[lineIndex].Append(info))
        KR_THROW(KRErrOutOfMemory);
    part->SetConstraints(TKFConstraints());
    AddChild(part);
    return fLines[lineIndex].GetCount() - 1;
}

void TKFToolbarDockArea::HandleDockDrag(IKFDockablePart* dockable, const TKRPoint& screenPoint,
                                        const TKRPoint& anchor, bool startDrag)
{
    if (!dockable)
        Raise(KFToolbarDockAreaLineDockDrag);
    TKFLeafPart* part = PartOf(dockable);
    // Keeps the part alive while its parent and infos change.
    TKRCountedPtr<TKFLeafPart> keep(part);
    TKRPoint drop = screenPoint;
    ScreenToLocalPoint(drop);
    const bool rotate = ShouldRotate(part);
    const bool horizontal = IsHorizontal();
    int32_t& across = horizontal ? drop.y : drop.x;
    // Writes through across into drop, so the part is placed exactly on its line below.
    const int32_t line = SnapToLine(across);
    const uint32_t lineIndex = FindArrayLine(line, true);
    const uint32_t infoIndex = AddInfo(lineIndex, dockable, rotate);
    // The line is not arranged here: the part may overlap others until FinishDockedDrag settles it
    // on release.
    part->SetPosition(drop, true, true);
    part->Invalidate();
    // SnapToLine has already counted a new line, so a later NormalizeLines would see no change in
    // the count and ask for no layout. It is therefore asked for here.
    if (fRelayoutDesktop)
        RelayoutDesktop(KFToolbarDockAreaLineDockDragRelayout);
    if (startDrag) {
        // The user goes on dragging inside the area; a turned part turns its anchor.
        const TKRPoint press = rotate ? TKRPoint(anchor.y, anchor.x) : anchor;
        PostAction(new TKFDockedToolbarDragger(&fLines[lineIndex][infoIndex], press, this));
    }
}

// For a part that is not docked here, only the lines are normalized. The anchor may be null.
void TKFToolbarDockArea::RemoveDockedPart(IKFDockablePart* dockable, TKRPoint* anchor)
{
    if (!dockable)
        Raise(KFToolbarDockAreaLineRemove);
    uint32_t lineIndex = 0;
    if (TKFDockInfo* found = FindInfo(dockable, &lineIndex)) {
        // A copy, because the entry itself is removed below while rotated and the saved
        // constraints are still needed.
        const TKFDockInfo info = *found;
        TKFLeafPart* part = PartOf(dockable);
        TKRCountedPtr<TKFLeafPart> keep(part);
        part->Invalidate();
        part->RemoveFromParent();
        if (info.rotated) {
            part->SwapOrientation();
            // Undoes the swap made on docking, so the anchor fits the part as it leaves: (5, 40)
            // becomes (40, 5).
            if (anchor)
                *anchor = TKRPoint(anchor->y, anchor->x);
        }
        part->SetConstraints(info.savedConstraints);
        TKFDockLine& line = fLines[lineIndex];
        line.RemoveElements(static_cast<uint32_t>(found - &line[0]), 1);
    }
    NormalizeLines();
}

void TKFToolbarDockArea::InsertDockedPart(IKFDockablePart* dockable, const TKRPoint& stored)
{
    if (!dockable)
        Raise(KFToolbarDockAreaLineInsert);
    TKFLeafPart* part = PartOf(dockable);
    TKRCountedPtr<TKFLeafPart> keep(part);
    const bool rotate = ShouldRotate(part);
    // The stored line comes from the preferences file: below the first line is the
    // first, beyond the last one new line at the end.
    uint32_t lineIndex = stored.y < 0 ? 0 : static_cast<uint32_t>(stored.y);
    if (lineIndex >= fLines.GetCount()) {
        lineIndex = fLines.GetCount();
        if (!fLines.AppendNew())
            KR_THROW(KRErrOutOfMemory);
    }
    const uint32_t infoIndex = AddInfo(lineIndex, dockable, rotate);
    // Only the place along the line is set. The across of 0 is provisional: NormalizeLines moves
    // the part to its visible line.
    part->SetPosition(IsHorizontal() ? TKRPoint(stored.x, 0) : TKRPoint(0, stored.x), true, false);
    part->Invalidate();
    ArrangeLine(static_cast<int32_t>(lineIndex), infoIndex, false, nullptr);
    NormalizeLines();
}

// ---- the part's own

bool TKFToolbarDockArea::HasLeftDockZone(const TKRPoint& point)
{
    // The base class must agree first; the band below can only hold a part longer, never release
    // it earlier.
    if (!TKFDockAreaNodePart::HasLeftDockZone(point))
        return false;
    TKRRect band;
    GetLocalBounds(band);
    // One edge, chosen by the desktop side, is extended by a line thickness, so the pointer can
    // pass that edge by up to one more line without leaving the zone.
    switch (fDesktopSide) {
    case 1:
        band.bottom += KFDockLineThickness;
        break;
    case 2:
        band.right += KFDockLineThickness;
        break;
    case 3:
        band.top -= KFDockLineThickness;
        break;
    case 4:
        band.left -= KFDockLineThickness;
        break;
    default:
        break;
    }
    return !band.Contains(point);
}

TKFDockInfo* TKFToolbarDockArea::FindDockedPartAt(const TKRPoint& point)
{
    // Goes through the children and passes over those that are not dockable or have no info in
    // fLines.
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKRRect drawing = BoundsOf(children[i]);
        // The same rectangle that DrawContent measures the grips from; a press on the rim outside
        // it finds no part.
        drawing.Inset(1, 1);
        drawing.right -= 1;
        drawing.bottom -= 1;
        if (!drawing.Contains(point))
            continue;
        TKRCountedPtr<IKFDockablePart> dockable;
        children[i]->QueryInterface(g_KFDockablePartInterfaceID, &dockable);
        if (!dockable)
            continue;
        if (TKFDockInfo* info = FindInfo(dockable.Get()))
            return info;
    }
    return nullptr;
}

TKFDockedPartDragger* TKFToolbarDockArea::CreateDockedPartDragger(TKFDockInfo* info,
                                                                  const TKRPoint& pressPoint)
{
    return new TKFDockedToolbarDragger(info, pressPoint, this);
}

void TKFToolbarDockArea::FindDockTarget(IKRUnknown* docking, const TKRRect&, const TKRPoint& point,
                                        TKRCountedPtr<IKRUnknown>& target)
{
    OfferSelfAsDockTarget(docking, point, target, KFToolbarDockAreaSourcePath,
                          KFToolbarDockAreaLineFindDockArea);
}

void TKFToolbarDockArea::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect current;
    GetBoundsInParent(current);
    // Equal bounds stop here. This ends the round in which arranging changes the line count, the
    // desktop lays out again and sets the bounds of this area.
    if (current == bounds)
        return;
    TKFDockAreaNodePart::SetBounds(bounds, invalidate, notify);
    ArrangeAll();
}

void TKFToolbarDockArea::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFDockAreaNodePart::DrawContent(context, update);
    // The three colours are put back at the end, so the caller's context keeps them.
    TKRColorRGB16 pen, fill, back;
    context->GetPenColor(pen);
    context->GetFillColor(fill);
    context->GetBackColor(back);
    // The grip follows the desktop side, not IsHorizontal: sides 2 and 4 get it along the top of a
    // part, the others down its left edge. It is a light line with a dark one beside it. With
    // r.left 1 and r.right 98, the top grip runs from x 4 to x 94.
    const bool sideways = fDesktopSide == 2 || fDesktopSide == 4;
    for (uint32_t i = 0; i < fLines.GetCount(); ++i) {
        for (uint32_t j = 0; j < fLines[i].GetCount(); ++j) {
            TKRRect r = BoundsOf(PartOf(fLines[i][j].dockable.Get()));
            r.Inset(1, 1);
            r.right -= 1;
            r.bottom -= 1;
            if (sideways) {
                context->SetPenColor(g_KRColorScheme.GetRoleColor(kGripLightRole));
                context->DrawLine(r.left + kGripInset, r.top, r.right - kGripEndInset, r.top);
                context->SetPenColor(g_KRColorScheme.GetRoleColor(kGripDarkRole));
                context->DrawLine(r.left + kGripInset, r.top + 1, r.right - kGripEndInset,
                                  r.top + 1);
            } else {
                context->SetPenColor(g_KRColorScheme.GetRoleColor(kGripLightRole));
                context->DrawLine(r.left, r.top + kGripInset, r.left, r.bottom - kGripEndInset);
                context->SetPenColor(g_KRColorScheme.GetRoleColor(kGripDarkRole));
                context->DrawLine(r.left + 1, r.top + kGripInset, r.left + 1,
                                  r.bottom - kGripEndInset);
            }
        }
    }
    context->SetPenColor(pen);
    context->SetFillColor(fill);
    context->SetBackColor(back);
}

// ---- dragging a docked toolbar

TKFDockedToolbarDragger::TKFDockedToolbarDragger(TKFDockInfo* info, const TKRPoint& pressPoint,
                                                 TKFToolbarDockArea* area)
    : TKFDockedPartDragger(info, pressPoint, area), fToolbarArea(area), fCurrentLine(0)
{
    if (!info->dockable)
        Raise(KFToolbarDockAreaLineDragger);
    TKRPoint snap = pressPoint;
    // The press point is taken into the area's coordinates, where lines are counted. fSnapPoint
    // then stands for the pointer across the lines during the drag.
    PartOf(info->dockable.Get())->LocalToParentPoint(snap);
    fSnapPoint.reset(new TKRPoint(snap));
    const int32_t across = fVerticalArea ? snap.x : snap.y;
    fCurrentLine = static_cast<int32_t>(across / static_cast<double>(KFDockLineThickness));
}

void TKFDockedToolbarDragger::SnapToLine(const TKRPoint&, const TKRPoint&, TKRPoint& current)
{
    if (!fSnapPoint)
        Raise(KFToolbarDockAreaLineSnap);
    int32_t& across = fVerticalArea ? current.x : current.y;
    int32_t& snapAcross = fVerticalArea ? fSnapPoint->x : fSnapPoint->y;
    int32_t line = static_cast<int32_t>(across / static_cast<double>(KFDockLineThickness));
    if (line > fToolbarArea->GetLineCount() - 1)
        line = fToolbarArea->GetLineCount() - 1;
    if (line < 0)
        line = 0;
    snapAcross += (line - fCurrentLine) * KFDockLineThickness;
    across = snapAcross;
    fCurrentLine = line;
}

TKFMouseAction* TKFDockedToolbarDragger::TrackMouse(int32_t phase, TKRPoint& first,
                                                    TKRPoint& previous, TKRPoint& current,
                                                    bool moved)
{
    // On release a part that is still docked is settled in its line before the base class ends the
    // drag; one torn off no longer concerns this area's lines.
    if (phase == kEnd && !IsTornOff())
        fToolbarArea->FinishDockedDrag(fInfo);
    return TKFDockedPartDragger::TrackMouse(phase, first, previous, current, moved);
}
