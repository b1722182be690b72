// Construction, counting, the cells and their selection, geometry, the value, the
// messages to the owner and the 'List' section.
#include "lists/KFListPart.h"

#include <climits>
#include <cstring>

#include "KRException.h"
#include "KRIdleTimer.h"
#include "KRMemMgr.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFStackingPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartGlobals.h"

namespace {

// The constructor starts with this height and WriteTokens leaves it out of the stream. A stored
// list without the height token therefore takes whatever value stands here, so changing it resizes
// such lists.
constexpr int32_t kDefaultCellHeight = 16;
// Each cell owns one byte in fCellFlags made of these two bits: a fresh cell holds 2, and an
// enabled, selected one holds 3.
constexpr uint8_t kSelectedBit = 1;
constexpr uint8_t kEnabledBit = 2;

// Cell positions of long lists or tall cells leave the coordinate range: they stop at
// its ends.
int32_t Saturate(int64_t value)
{
    // Cell 200,000,000 at height 16 would start at 3,200,000,000, which is over the 32-bit limit,
    // so the result is 2,147,483,647. Callers have to do the sum in 64 bits first, since a 32-bit
    // sum would have overflowed before it got here.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

const char TKFListPart::kClassName[] = "TKFListPart";

TKFListPart::TKFListPart()
    : fCellHeight(kDefaultCellHeight), fSingleSelection(1), fMultipleSelection(0),
      fDisjointSelection(0), fCustomDraw(0), fDragCells(0), fDragAndDrop(0), fFillParent(1),
      fShowsCursorLine(0), fCellFlags(nullptr), fCellCount(0), fCellCapacity(0), fCursorPosition(0),
      fCursorShown(0), fBlinkReference(KRCurrentTick())
{
    SetAcceptsFirstResponder(true);
    SetCursorID(-1);
}

void TKFListPart::Create(TKRCountedPtr<TKFListPart>& out)
{
    TKRCountedPtrOut<TKFListPart>(&out).AdoptNew(new TKFListPart);
}

TKFListPart::~TKFListPart()
{
    KRFree(fCellFlags);
    fCellFlags = nullptr;
    fCellCount = 0;
    fCellCapacity = 0;
}

// ---- counting: the part's

KRErr TKFListPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Ids other than the list interface's are the base part's to answer. The slot is only checked
    // and cast once the id matches, because the cast is right for that one interface alone.
    if (id != g_KFListPartInterfaceID)
        return TKFLeafPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKFListPart>(static_cast<TKRCountedPtr<IKFListPart>*>(slot)->GetCell(),
                                    this);
    return KRNoErr;
}

// Both counting methods forward to the leaf part, so references taken through the list interface
// and through the part share one count.
uint32_t TKFListPart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TKFListPart::Release() { return TKFLeafPart::Release(); }

const char* TKFListPart::GetClassName() { return kClassName; }

// ---- the cells

bool TKFListPart::IsCellSelected(int32_t cell) const
{
    return IsCell(cell) && (fCellFlags[cell] & kSelectedBit) != 0;
}

bool TKFListPart::IsCellEnabled(int32_t cell) const
{
    return IsCell(cell) && (fCellFlags[cell] & kEnabledBit) != 0;
}

// An index outside the list yields 0, which reads as neither selected nor enabled.
uint8_t TKFListPart::GetCellFlags(int32_t cell) const
{
    return IsCell(cell) ? fCellFlags[cell] : 0;
}

// Replaces the whole byte with no redraw, no broadcast and no check that a selected cell is also
// enabled; a caller that needs those effects goes through SelectCell or SetCellEnabled.
void TKFListPart::SetCellFlags(int32_t cell, uint8_t flags)
{
    if (IsCell(cell))
        fCellFlags[cell] = flags;
}

// Works on the bit alone and ignores whether the cell is enabled; SelectCell,
// SetCellSelectedQuietly and SetAllSelected test that before they call it. The return value is the
// cell's new byte, or 0 for an index outside the list.
uint8_t TKFListPart::SetCellSelectedBit(int32_t cell, bool selected)
{
    if (!IsCell(cell))
        return 0;
    if (selected)
        fCellFlags[cell] |= kSelectedBit;
    else
        fCellFlags[cell] &= static_cast<uint8_t>(~kSelectedBit);
    return fCellFlags[cell];
}

// Makes room for count flags without changing fCellCount. It returns false when memory runs out,
// with block and capacity as they were; other exceptions pass through to the caller.
bool TKFListPart::ReserveCells(int32_t count)
{
    if (count <= fCellCapacity)
        return true;
    // Growing by half again keeps filling a list one cell at a time linear.
    int64_t grown = static_cast<int64_t>(fCellCapacity) + fCellCapacity / 2 + 16;
    // From an empty list the formula gives 16, and from a capacity of 16 it gives 16 + 8 + 16 =
    // 40. A single large request, say 100 cells at capacity 16, exceeds that and is taken exactly.
    if (grown < count)
        grown = count;
    if (grown > INT32_MAX)
        grown = INT32_MAX;
    // The generous size is tried first, then the bare minimum, so a shortage of memory fails the
    // insertion only if even the exact count cannot be had.
    const int64_t tries[] = {grown, count};
    for (int64_t capacity : tries) {
        try {
            fCellFlags =
                static_cast<uint8_t*>(KRReallocate(fCellFlags, static_cast<std::size_t>(capacity)));
            fCellCapacity = static_cast<int32_t>(capacity);
            return true;
        } catch (const TKRException& e) {
            // The old block stays as it was.
            if (e.GetCode() != KRErrOutOfMemory)
                throw;
        }
        // When both sizes are equal a second attempt would only repeat the one that has just
        // failed.
        if (capacity == count)
            break;
    }
    return false;
}

// New cells arrive enabled and unselected, and the cells behind them keep their flags at higher
// indexes. The cursor position stays at its old number. On failure neither the flags nor the count
// have changed.
KRErr TKFListPart::InsertCells(int32_t at, int32_t count, bool redraw)
{
    // Nothing to insert: the arguments are the caller's, the flags our own.
    if (count <= 0)
        return KRNoErr;
    at = ClampInsertionIndex(at);
    // The subtraction tests for overflow before the sum is formed; the order of the two operands
    // matters, because ReserveCells is handed that sum.
    if (count > INT32_MAX - fCellCount || !ReserveCells(fCellCount + count))
        return KRErrOutOfMemory;
    // The tail has to move before the new flags are written over its old place, and the ranges may
    // overlap, hence memmove. Inserting 2 cells at 3 in a list of 5 moves flags 3 and 4 to 5 and
    // 6.
    std::memmove(fCellFlags + at + count, fCellFlags + at,
                 static_cast<std::size_t>(fCellCount - at));
    std::memset(fCellFlags + at, kEnabledBit, static_cast<std::size_t>(count));
    fCellCount += count;
    AdjustHeightToCells();
    if (redraw)
        Invalidate();
    return KRNoErr;
}

// Takes out count cells from at onwards. A count of -1, or one that reaches the number of cells,
// empties the list whatever the value of at, and frees the block too.
KRErr TKFListPart::RemoveCells(int32_t at, int32_t count, bool redraw)
{
    if (count == -1 || count >= fCellCount) {
        KRFree(fCellFlags);
        fCellFlags = nullptr;
        fCellCount = 0;
        fCellCapacity = 0;
    } else {
        // A range past the end stops at the last cell; no count below -1 removes anything.
        at = ClampInsertionIndex(at);
        // With 10 cells, at 8 and count 5, only cells 8 and 9 go. With at at the end, nothing is
        // left to remove and the call returns before any resizing or redraw.
        if (count > fCellCount - at)
            count = fCellCount - at;
        if (count <= 0)
            return KRNoErr;
        std::memmove(fCellFlags + at, fCellFlags + at + count,
                     static_cast<std::size_t>(fCellCount - at - count));
        fCellCount -= count;
        // A list that has lost most of its cells gives the room back.
        if (fCellCount < fCellCapacity / 4) {
            // This branch always keeps at least one cell, so the block is never reallocated to
            // size zero. With a capacity of 40 the room is given back once fewer than 10 cells
            // remain.
            try {
                fCellFlags = static_cast<uint8_t*>(
                    KRReallocate(fCellFlags, static_cast<std::size_t>(fCellCount)));
                fCellCapacity = fCellCount;
            } catch (const TKRException& e) {
                // Failing to shrink does no harm: the larger block and its recorded capacity still
                // match, so the removal counts as done.
                if (e.GetCode() != KRErrOutOfMemory)
                    throw;
            }
        }
    }
    // The cursor line stands between cells that exist.
    if (fCursorPosition > fCellCount)
        fCursorPosition = fCellCount;
    AdjustHeightToCells();
    if (redraw) {
        TKRRect bounds;
        GetLocalBounds(bounds);
        InvalidateRect(bounds);
    }
    return KRNoErr;
}

// The search includes the cell passed in, so a caller walking the selection must add one to each
// hit before asking again. A negative start counts as 0, and cell keeps its value when nothing is
// found.
bool TKFListPart::FindNextSelected(int32_t& cell)
{
    for (int32_t i = cell < 0 ? 0 : cell; i < fCellCount; ++i) {
        if (fCellFlags[i] & kSelectedBit) {
            cell = i;
            return true;
        }
    }
    return false;
}

// Gives the outermost selected cells, not a solid run: with 2 and 5 selected the answer is 2 and 5
// even if 3 and 4 are not. Both are -1 without a selection.
void TKFListPart::GetSelectionRange(int32_t& first, int32_t& last)
{
    first = -1;
    last = -1;
    for (int32_t i = 0; i < fCellCount; ++i) {
        if (fCellFlags[i] & kSelectedBit) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
}

void TKFListPart::SetCursorPosition(int32_t position)
{
    // The line's rectangle is computed from fCursorPosition, so the old place must be invalidated
    // before the assignment and the new place after it; otherwise the old line would stay on
    // screen.
    if (fShowsCursorLine)
        InvalidateCursorLine();
    fCursorPosition = position;
    if (fShowsCursorLine)
        InvalidateCursorLine();
}

// The path for a change that the owner should hear of: it moves the cursor to the cell and
// broadcasts. Bad indexes, disabled cells and cells already in the wanted state return early, with
// no cursor move and no broadcast.
void TKFListPart::SelectCell(int32_t cell, bool selected, bool redraw)
{
    if (!IsCell(cell) || IsCellSelected(cell) == selected || !IsCellEnabled(cell))
        return;
    // The others are cleared before the cell's own bit is set, since the sweep would otherwise
    // clear it again. With fMultipleSelection on, the cell is added to what is already selected.
    if (selected && fSingleSelection && !fMultipleSelection)
        SetAllSelected(false, redraw);
    SetCellSelectedBit(cell, selected);
    SetCursorPosition(cell);
    // Flags and cursor are up to date by now, so a listener that asks for the value sees the new
    // selection.
    BroadcastValueChanged();
    if (redraw) {
        TKRRect rect;
        GetCellRect(cell, rect);
        InvalidateRect(rect);
    }
}

// Changes the flag without cursor move, broadcast or redraw; disabled cells are left alone in both
// directions.
void TKFListPart::SetCellSelectedQuietly(int32_t cell, bool selected)
{
    if (IsCellEnabled(cell) && IsCellSelected(cell) != selected)
        SetCellSelectedBit(cell, selected);
}

// Skips disabled cells for clearing as well as for selecting, and invalidates only the cells that
// really change. It does not broadcast; that is up to the caller.
void TKFListPart::SetAllSelected(bool selected, bool redraw)
{
    for (int32_t i = 0; i < fCellCount; ++i) {
        if (!IsCellEnabled(i) || IsCellSelected(i) == selected)
            continue;
        SetCellSelectedBit(i, selected);
        if (redraw) {
            TKRRect rect;
            GetCellRect(i, rect);
            InvalidateRect(rect);
        }
    }
}

void TKFListPart::SetCellEnabled(int32_t cell, bool enabled)
{
    if (!IsCell(cell))
        return;
    if (enabled) {
        fCellFlags[cell] |= kEnabledBit;
        return;
    }
    // Deselecting has to come first, because SetCellSelectedQuietly refuses a cell whose enabled
    // bit is already gone, and the cell would end up disabled but still selected.
    SetCellSelectedQuietly(cell, false);
    fCellFlags[cell] &= static_cast<uint8_t>(~kEnabledBit);
}

void TKFListPart::SetNames(const TKRClassArray<TKRDynamicString>&) {}

void TKFListPart::IgnoreListEvent(int32_t) {}

// ---- geometry

int32_t TKFListPart::GetPitch() const
{
    return Saturate(static_cast<int64_t>(fCellHeight) +
                    (fShowsCursorLine ? KFListCursorLineGap : 0));
}

// Does not check the index against the count: the cursor line may stand after the last cell, and
// GetCursorLineRect then asks for the cell that would follow. At height 16 without the cursor
// line, cell 3 spans 48 to 64.
void TKFListPart::GetCellRect(int32_t cell, TKRRect& rect)
{
    TKRPoint size;
    GetSize(size);
    const int64_t index = cell < 0 ? 0 : cell;
    const int64_t top = (fShowsCursorLine ? KFListCursorLineGap : 0) + index * GetPitch();
    rect = TKRRect(0, Saturate(top), size.x, Saturate(top + fCellHeight));
}

// The result is not limited to existing cells, so callers must check it. Without the cursor line
// and at height 16, y = 40 from the top gives 40 / 16 = 2, and the remainder 8 is not below 8, so
// the point is in the lower half.
int32_t TKFListPart::GetCellIndexAt(int32_t y, bool* upperHalf)
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    // With the cursor line the gap above every cell, the first one included, belongs
    // to the cell below it.
    const int64_t offset =
        static_cast<int64_t>(y) - bounds.top - (fShowsCursorLine ? KFListCursorLineGap : 0);
    const int64_t pitch = GetPitch();
    if (upperHalf)
        *upperHalf = offset % pitch < (pitch >> 1);
    // Division rounds towards zero, so a point in the gap above the first cell, with its small
    // negative offset, still gives cell 0.
    return Saturate(offset / pitch);
}

// Unlike a cell index, an insertion index may equal fCellCount, which means after the last cell.
int32_t TKFListPart::ClampInsertionIndex(int32_t index) const
{
    if (index < 0)
        return 0;
    return index > fCellCount ? fCellCount : index;
}

bool TKFListPart::IsCellVisible(int32_t cell)
{
    if (!IsCell(cell))
        return false;
    TKRRect rect;
    GetCellRect(cell, rect);
    return GetRectOverlap(rect) != 0;
}

// Only asks whether selecting is allowed and the point lies inside the list; the point may still
// be below the last cell.
bool TKFListPart::CanSelectAt(const TKRPoint& point)
{
    if (!fSingleSelection && !fMultipleSelection)
        return false;
    TKRRect bounds;
    GetLocalBounds(bounds);
    return bounds.Contains(point);
}

void TKFListPart::SetCellHeight(int32_t height)
{
    // The height divides every hit test.
    if (height < 1)
        height = 1;
    if (height == fCellHeight)
        return;
    fCellHeight = height;
    AdjustHeightToCells();
}

void TKFListPart::AdjustHeightToCells()
{
    const int64_t wanted = static_cast<int64_t>(GetPitch()) * fCellCount;
    TKRRect bounds;
    GetLocalBounds(bounds);
    // Only a list that does not fill its parent can stop at a matching height. For a filling one
    // the right height also depends on the parent, so the bounds are set again each time.
    if (!fFillParent && bounds.bottom - bounds.top == wanted)
        return;
    bounds.bottom = Saturate(bounds.top + wanted);
    SetBoundsLocal(bounds, true, true);
}

// The cells decide the height, not the caller: the bottom passed in is replaced whenever there are
// cells. A filling list is then stretched, never shrunk, to its parent's size.
void TKFListPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect r = bounds;
    const int64_t cells = static_cast<int64_t>(GetPitch()) * fCellCount;
    // An empty list has no height of its own and keeps the one it was given.
    if (cells != 0)
        r.bottom = Saturate(r.top + cells);
    if (fFillParent) {
        TKFLeafPart* parent = GetParentLeafPtr();
        // A parent that takes its size from its children has none to give: filled, the
        // list would stretch it (by a column's spacing or margin, a section's header) and
        // itself with it at every layout. So has a column, whose height is its children's:
        // filled from where the list stands, it grew by what lies above it at every load;
        // and a section, sized round its header and the list.
        if (parent && parent->IsNodePart() &&
            (static_cast<TKFNodePart*>(parent)->TakesSizeFromChildren() ||
             dynamic_cast<TKFStackingPart*>(parent) || dynamic_cast<TKFCollapsiblePart*>(parent)))
            parent = nullptr;
        // Without a parent to measure by, the requested bottom serves as the minimum height
        // instead.
        if (!parent) {
            if (r.bottom < bounds.bottom)
                r.bottom = bounds.bottom;
        } else {
            TKRRect area;
            parent->GetLocalBounds(area);
            // The width is taken from the parent only if neither side is held by a constraint; a
            // held side leaves the caller's width in force.
            const TKFConstraints& held = GetPartInfo().constraints;
            if (!held.stickLeft && !held.stickRight)
                r.right = Saturate(static_cast<int64_t>(r.left) + area.right - area.left);
            // Five cells of 16 make 80, so in a parent 200 high the list becomes 200; twenty cells
            // make 320 and stay at 320.
            if (r.bottom - r.top < area.bottom - area.top)
                r.bottom = Saturate(static_cast<int64_t>(r.top) + area.bottom - area.top);
        }
    }
    TKFLeafPart::SetBounds(r, invalidate, notify);
}

bool TKFListPart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                      const TKRRect& newParentBounds, bool invalidate)
{
    // A filling list takes its minimum height from the parent, so a new parent size calls for a
    // new fit even though no cell has changed.
    AdjustHeightToCells();
    return TKFLeafPart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFListPart::SetFillParent(bool flag)
{
    fFillParent = flag;
    TKRRect bounds;
    GetBoundsInParent(bounds);
    // Passing the present bounds through SetBounds again applies the new flag at once.
    SetBounds(bounds, true, true);
}

void TKFListPart::SetShowsCursorLine(bool flag)
{
    fShowsCursorLine = flag;
    // The blinking line needs idle calls; a list without one asks for none.
    SetIdleInterval(flag ? KFListBlinkIdleInterval : KFNeverIdle);
}

TKRRect TKFListPart::GetCursorLineRect()
{
    TKRRect rect;
    GetCellRect(fCursorPosition, rect);
    // The bottom is derived from the top just moved, so the order counts. With a gap of 2 and a
    // cell top of 54, the line's strip runs from 52 to 54, ending where the cell begins.
    rect.top = Saturate(static_cast<int64_t>(rect.top) - KFListCursorLineGap);
    rect.bottom = Saturate(static_cast<int64_t>(rect.top) + KFListCursorLineGap);
    return rect;
}

void TKFListPart::InvalidateCursorLine() { InvalidateRect(GetCursorLineRect()); }

void TKFListPart::RevealRect(const TKRRect& rect, bool startAlignedH, bool startAlignedV)
{
    TKRRect root = rect;
    LocalToRootRect(root);
    // The request points to the local rectangle and is itself local, so a receiver must finish
    // with both before the message returns. The alignment flags are inverted: true is sent as 0.
    KFRevealRequest request = {&root, startAlignedH ? 0 : 1, startAlignedV ? 0 : 1};
    KFPassMessageToNext(AsResponder(), KFPartMessageRevealRect, AsResponder(),
                        reinterpret_cast<intptr_t>(&request));
}

void TKFListPart::MakeCellVisible(int32_t cell, bool redraw)
{
    // The clamp gives 0 for cell 0, for negative indexes and for an empty list, so all of these
    // return here as visible cells do.
    if (IsCellVisible(cell) || ClampInsertionIndex(cell) == 0)
        return;
    AdjustHeightToCells();
    if (redraw)
        Invalidate();
}

// ---- the value: the first selected cell

void TKFListPart::GetValue(void* value, uint32_t type)
{
    if (type != KFValueTypeInt32) {
        TKFLeafPart::GetValue(value, type);
        return;
    }
    if (!value)
        return;
    // The search starts at 0, so of several selected cells the lowest counts; -1 stands for no
    // selection.
    int32_t first = 0;
    *static_cast<int32_t*>(value) = FindNextSelected(first) ? first : -1;
}

// With notify the cell goes through SelectCell, which keeps other selected cells in multiple
// selection. Without it the others are always cleared first, whatever the mode.
void TKFListPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeInt32) {
        TKFLeafPart::SetValue(value, type, invalidate, notify);
        return;
    }
    if (!value)
        return;
    const int32_t cell = *static_cast<const int32_t*>(value);
    // This also turns away -1, so writing back the value of an empty selection does not clear the
    // present one.
    if (!IsCell(cell))
        return;
    if (notify) {
        SelectCell(cell, true, invalidate);
        return;
    }
    // Clearing comes first and the quiet setter refuses disabled cells, so naming a disabled cell
    // here leaves no enabled cell selected.
    SetAllSelected(false, invalidate);
    SetCellSelectedQuietly(cell, true);
    if (invalidate)
        Invalidate();
}

// ---- the messages to the owner

void TKFListPart::SendListMessage(KFListMessageRecord& record)
{
    record.partID = GetPartID();
    record.list = this;
    record.windowActive = CanBeTarget();
    record.firstResponder = KFGetFirstResponderPtr() == AsResponder();
    ReceiveMessage(KFPartMessageList, AsResponder(), reinterpret_cast<intptr_t>(&record));
}

void TKFListPart::DrawCustomCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                                 bool selected)
{
    KFListMessageRecord record;
    record.kind = KFListDrawSelection;
    record.cellRect = cellRect;
    record.context = context;
    record.cell = cell;
    record.argument.selected = selected;
    SendListMessage(record);
}

void TKFListPart::DrawCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                           bool selected)
{
    KFListMessageRecord record;
    record.kind = KFListDrawCell;
    record.cellRect = cellRect;
    record.context = context;
    record.cell = cell;
    record.argument.selected = selected;
    SendListMessage(record);
}

void TKFListPart::HandleDoubleClick(const TKRPoint&, int32_t cell)
{
    KFListMessageRecord record;
    record.kind = KFListCellDoubleClicked;
    record.cell = cell;
    SendListMessage(record);
}

void TKFListPart::StartCellDrag(const TKRRect& cellRect, int32_t cell, const TKRPoint& point)
{
    KFListMessageRecord record;
    record.kind = KFListCellDraggedOut;
    record.cellRect = cellRect;
    record.cell = cell;
    record.argument.mouse.x = point.x;
    record.argument.mouse.y = point.y;
    SendListMessage(record);
}

// The old index travels in cell and the new one in argument.position; the cells' flags are not
// touched here.
void TKFListPart::NotifyCellChanged(int32_t from, int32_t to)
{
    KFListMessageRecord record;
    record.kind = KFListCellMoved;
    record.cell = from;
    record.argument.position = to;
    SendListMessage(record);
}

// ---- the 'List' section

uint32_t TKFListPart::GetSectionKey() { return KFCode("List"); }

// A known flag key only picks its field, and the one read after the switch consumes the value. The
// height case must return instead of breaking, since it has already read its own value and leaves
// flag null.
void TKFListPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    // The flags are stored as they are: no resizing, no idle interval yet.
    uint8_t* flag = nullptr;
    switch (key) {
    case KFCode("CelH"): {
        const int32_t height = KRReadTokenLong(stream);
        // The height divides every hit test.
        fCellHeight = height < 1 ? 1 : height;
        return;
    }
    case KFCode("Sngl"):
        flag = &fSingleSelection;
        break;
    case KFCode("Mult"):
        flag = &fMultipleSelection;
        break;
    case KFCode("Disj"):
        flag = &fDisjointSelection;
        break;
    case KFCode("Cust"):
        flag = &fCustomDraw;
        break;
    case KFCode("DrgC"):
        flag = &fDragCells;
        break;
    case KFCode("DDrp"):
        flag = &fDragAndDrop;
        break;
    case KFCode("FilP"):
        flag = &fFillParent;
        break;
    case KFCode("LCrs"):
        flag = &fShowsCursorLine;
        break;
    default:
        // Older records' 'BClr' and 'SClr' among them: kept as read, so that writing
        // the part gives them back.
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
    *flag = KRReadTokenBool(stream);
}

// Only values that differ from the constructor's are written, and a missing key leaves that
// default in place on reading. A default changed there must be changed here too, or stored lists
// come back different.
void TKFListPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    if (fCellHeight != kDefaultCellHeight)
        KRWriteLongToken(stream, KFCode("CelH"), fCellHeight);
    if (!fSingleSelection)
        KRWriteBoolToken(stream, KFCode("Sngl"), false);
    const struct {
        uint32_t key;
        uint8_t value;
    } setFlags[] = {
        {KFCode("Mult"), fMultipleSelection}, {KFCode("Disj"), fDisjointSelection},
        {KFCode("Cust"), fCustomDraw},        {KFCode("DrgC"), fDragCells},
        {KFCode("DDrp"), fDragAndDrop},
    };
    for (const auto& f : setFlags)
        if (f.value)
            KRWriteBoolToken(stream, f.key, true);
    // Filling the parent is on by default, as is single selection above, so these two are written
    // when off; the other flags are written when on.
    if (!fFillParent)
        KRWriteBoolToken(stream, KFCode("FilP"), false);
    if (fShowsCursorLine)
        KRWriteBoolToken(stream, KFCode("LCrs"), true);
}
