// The mouse (selection rules, click tracking, drags out of the list and reordering),
// the keys, the key focus, the blinking cursor line and the mouse cursor.
#include "lists/KFListPart.h"

#include "KRCursor.h"
#include "KREvent.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "parts/KFPartDragger.h"

namespace {

// Key character codes.
constexpr int16_t kKeyHome = 1;
constexpr int16_t kKeyEnd = 4;
constexpr int16_t kKeyUp = 30;
constexpr int16_t kKeyDown = 31;

// The drop line's pen: inverting, so that a second drawing erases it.
constexpr uint32_t kDragLinePenWidth = 2;
const TKRColorRGB16 kBlack(0, 0, 0);

int32_t Min3(int32_t a, int32_t b, int32_t c)
{
    const int32_t ab = a < b ? a : b;
    return ab < c ? ab : c;
}

int32_t Max3(int32_t a, int32_t b, int32_t c)
{
    const int32_t ab = a > b ? a : b;
    return ab > c ? ab : c;
}

} // namespace

TKRPoint TKFListPart::MouseInLocal()
{
    TKRPoint where = KRInputMousePosition();
    ScreenToLocalPoint(where);
    return where;
}

// ---- the press

void TKFListPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                  TKRPlatformEvent* event)
{
    result = TKFFlagPair(true, true);
    if (GetCellCount() == 0 || !CanSelectAt(point))
        return;
    const int32_t cell = GetCellIndexAt(point.y);
    const bool shift = event && event->modifiers.shift;
    const bool control = event && event->modifiers.control;
    if (shift && GetMultipleSelection())
        ExtendRange(cell);
    else if (control && GetMultipleSelection() && GetDisjointSelection())
        ToggleCells(cell);
    else
        PlainClick(point, cell, event ? event->clickCount : 1);
}

void TKFListPart::ExtendRange(int32_t cell)
{
    if (!IsCellVisible(cell) || IsCellSelected(cell)) {
        SetAllSelected(false, true);
        BroadcastValueChanged();
        return;
    }
    int32_t first = -1, last = -1;
    GetSelectionRange(first, last);
    // The anchor is the end of the selection away from the cell; the other end is where
    // the range ended so far.
    int32_t anchor = cell, end = cell;
    if (first >= 0) {
        anchor = cell < first ? last : first;
        end = cell < first ? first : last;
    }
    SetCellSelectedQuietly(anchor, true);
    int32_t next = cell;
    // The first pass takes the pressed cell, also when the button is already up.
    for (bool firstPass = true; firstPass || KRInputMouseButtonDown(); firstPass = false) {
        if (!firstPass)
            next = GetCellIndexAt(MouseInLocal().y);
        if (!firstPass && (next == end || !IsCellVisible(next)))
            continue;
        const int32_t low = Min3(end, next, anchor), high = Max3(end, next, anchor);
        const int32_t rangeLow = anchor < next ? anchor : next;
        const int32_t rangeHigh = anchor < next ? next : anchor;
        for (int32_t i = low; i <= high; ++i)
            SetCellSelectedQuietly(i, i >= rangeLow && i <= rangeHigh);
        end = next;
    }
    BroadcastValueChanged();
}

void TKFListPart::ToggleCells(int32_t cell)
{
    if (IsCellVisible(cell) && IsCellEnabled(cell)) {
        const bool state = !IsCellSelected(cell);
        SetCellSelectedQuietly(cell, state);
        int32_t last = cell;
        // Every further cell the mouse moves onto takes the same state.
        while (KRInputMouseButtonDown()) {
            const int32_t next = GetCellIndexAt(MouseInLocal().y);
            if (next == last || !IsCellVisible(next) || !IsCellEnabled(next))
                continue;
            SetCellSelectedQuietly(next, state);
            last = next;
        }
    }
    BroadcastValueChanged();
}

void TKFListPart::PlainClick(const TKRPoint& point, int32_t cell, int32_t clickCount)
{
    if (!IsCellVisible(cell) || !IsCellEnabled(cell)) {
        // Below the last cell, say: only the cursor line moves, to the end.
        if (GetShowsCursorLine())
            SetCursorPosition(GetCellCount());
        return;
    }
    if (clickCount < 2) {
        SetAllSelected(false, true);
        HandleSingleClick(point, cell);
        return;
    }
    HandleDoubleClick(point, cell);
    BroadcastValueChanged();
}

// ---- a plain click: the drag out, then the tracking

void TKFListPart::HandleSingleClick(const TKRPoint& point, int32_t cell)
{
    SelectCell(cell, true, true);
    if (GetShowsCursorLine()) {
        InvalidateCursorLine();
        bool upper = false;
        const int32_t under = GetCellIndexAt(point.y, &upper);
        fCursorPosition = ClampInsertionIndex(upper ? under : under + 1);
    }
    // The selection shows before the mouse is tracked.
    AddUpdateRect(KFUpdateNowRect);
    // An owner that takes no drag out leaves the press to the tracking.
    if (GetDragAndDrop())
        WaitForDragOut(point, cell);
    TrackClick(point, cell);
}

bool TKFListPart::WaitForDragOut(const TKRPoint& point, int32_t cell)
{
    const TKRRect slop(point.x - KFListDragSlop, point.y - KFListDragSlop, point.x + KFListDragSlop,
                       point.y + KFListDragSlop);
    const uint32_t deadline = KRCurrentTick() + KFListDragOutDelay;
    while (KRInputMouseButtonDown()) {
        const TKRPoint where = MouseInLocal();
        if (KRCurrentTick() > deadline || !slop.Contains(where)) {
            TKRRect cellRect;
            GetCellRect(cell, cellRect);
            StartCellDrag(cellRect, cell, where);
            return true;
        }
    }
    return false;
}

void TKFListPart::TrackClick(const TKRPoint& point, int32_t cell)
{
    const int32_t from = cell;
    int32_t to = cell;
    int32_t current = cell;
    bool upper = false;
    GetCellIndexAt(point.y, &upper);
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    TKROwnedPtr<TKRSaveOriginAndClip> savedClip;
    TKROwnedPtr<TKRSavePen> savedPen;
    if (context) {
        savedClip = new TKRSaveOriginAndClip(context);
        savedPen = new TKRSavePen(context);
        BindGraphicContext(context);
        context->SetPen(KRPenModeInvert, KRPenPatternSolid, kDragLinePenWidth, kBlack);
    }
    while (KRInputMouseButtonDown()) {
        bool nextUpper = false;
        const int32_t next = GetCellIndexAt(MouseInLocal().y, &nextUpper);
        // Only a cell that can take the selection becomes the current one: the drop
        // line drawn last is the one erased, and the cell left is the one deselected.
        if (!IsCellVisible(next) || !IsCellEnabled(next))
            continue;
        upper = nextUpper;
        if (next == current)
            continue;
        if (!GetDragCells()) {
            SelectCell(current, false, true);
            SelectCell(next, true, true);
            AddUpdateRect(KFUpdateNowRect);
        } else {
            to = next;
            DrawDragLine(context, from, current);
            DrawDragLine(context, from, next);
        }
        current = next;
    }
    if (GetShowsCursorLine()) {
        InvalidateCursorLine();
        fCursorPosition = ClampInsertionIndex(upper ? current : current + 1);
    }
    if (GetDragCells()) {
        DrawDragLine(context, from, current);
        if (from != to)
            NotifyCellChanged(from, to);
    }
}

// ---- the keys

bool TKFListPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (GetShowsCursorLine())
        InvalidateCursorLine();
    if (GetCellCount() == 0 || !event || event->modifiers.control)
        return TKFLeafPart::HandleCommandKey(event);
    switch (event->character) {
    case kKeyHome:
    case kKeyEnd:
        // The cursor line goes to the start or the end; the selection stays.
        fCursorPosition = ClampInsertionIndex(event->character == kKeyHome ? 0 : GetCellCount());
        break;
    case kKeyUp:
    case kKeyDown:
        if (GetSingleSelection() || GetMultipleSelection())
            MoveByArrow(event->character == kKeyDown);
        break;
    default:
        return TKFLeafPart::HandleCommandKey(event);
    }
    if (GetShowsCursorLine()) {
        fCursorShown = 1;
        InvalidateCursorLine();
        RedrawNow();
    }
    return true;
}

bool TKFListPart::MoveByArrow(bool down)
{
    const int32_t step = down ? 1 : -1;
    int32_t first = 0;
    const bool any = FindNextSelected(first);
    int32_t candidate = 0;
    if (any) {
        candidate = first + step;
        while (candidate >= 0 && candidate < GetCellCount() && !IsCellEnabled(candidate))
            candidate += step;
    }
    if (candidate < 0 || candidate >= GetCellCount()) {
        // Past either end only the cursor line moves, onto that end.
        if (!down && fCursorPosition == 1)
            fCursorPosition = 0;
        else if (down && fCursorPosition == GetCellCount() - 1)
            fCursorPosition = GetCellCount();
        return false;
    }
    // Every cell that loses the selection is drawn again, not only the first.
    SetAllSelected(false, true);
    SetCellSelectedQuietly(candidate, true);
    TKRRect rect;
    if (any) {
        GetCellRect(first, rect);
        InvalidateRect(rect);
    }
    GetCellRect(candidate, rect);
    InvalidateRect(rect);
    BroadcastValueChanged();
    RevealRect(rect, true, true);
    fCursorPosition = ClampInsertionIndex(fCursorPosition + step);
    return true;
}

// ---- the key focus and the cursor line's blink

void TKFListPart::RequestBringToFront(bool becomes)
{
    TKFLeafPart::RequestBringToFront(becomes);
    if (becomes) {
        Invalidate();
        SetIdleInterval(GetShowsCursorLine() ? KFListBlinkIdleInterval : KFNeverIdle);
        return;
    }
    int32_t first = 0;
    if (FindNextSelected(first)) {
        if (GetSingleSelection()) {
            TKRRect rect;
            GetCellRect(first, rect);
            InvalidateRect(rect);
        } else {
            Invalidate();
        }
    }
    // A shown line is erased whatever the selection.
    if (GetShowsCursorLine())
        InvalidateCursorLine();
    fCursorShown = 0;
}

bool TKFListPart::DoIdle(int32_t phase, IKRGraphicContext*)
{
    BlinkCursorLine(phase);
    return false;
}

void TKFListPart::BlinkCursorLine(int32_t phase)
{
    if (phase == 2 || !GetShowsCursorLine() || !IsEnabled() || !IsVisible() || !CanBeTarget())
        return;
    const uint32_t now = KRCurrentTick();
    const uint32_t elapsed = now - fBlinkReference;
    if (elapsed >= KFListBlinkPeriod) {
        fBlinkReference = now;
        return;
    }
    fCursorShown = elapsed < KFListBlinkPeriod / 2;
    InvalidateCursorLine();
    RedrawNow();
}

// ---- the mouse cursor

bool TKFListPart::HasCursorAt(const TKRPoint& point, TKRPlatformEvent*)
{
    return CanSelectAt(point);
}

void TKFListPart::MouseEntered(const TKRPoint& point, TKRPlatformEvent*) { UpdateCursor(point); }

void TKFListPart::MouseMoved(const TKRPoint& point, TKRPlatformEvent*) { UpdateCursor(point); }

void TKFListPart::UpdateCursor(const TKRPoint& point)
{
    KRSetCursorShape(IsCellVisible(GetCellIndexAt(point.y)) ? KFListPartCellCursorID
                                                            : KRCursorArrow);
}
