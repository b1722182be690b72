/*
 * Lays out a block of bytes as lines of hex pairs or text, and keeps its selection, edits, undo
 * runs and blinking caret. Measure supplies the character width and line height, SetBounds derives
 * the height from them and Layout the bytes per line; until then the geometry has nothing to
 * divide by and whole redraws stand in. Edits go through InsertBytes, DeleteBytes or SwapData,
 * which raise the block's version, and DataChanged compares that with fShownVersion to see whether
 * the block changed elsewhere. OpenEditRun has to come before the first edit of a run, because it
 * copies the bytes as they stand.
 */
#include "editors/hex/QMBinaryDisplayPart.h"

#include <cstring>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFont.h"
#include "KRIdleTimer.h"
#include "KRMemMgr.h"
#include "core/QMDatabase.h"
#include "editors/hex/QMBinaryDisplayActions.h"
#include "parts/KFContainerMessages.h"

namespace {

// The fonts the display looks for, the first the list holds winning.
const char* const kFontNames[] = {"Courier", "Monaco", "Courier New"};

uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t Larger(uint32_t a, uint32_t b) { return a > b ? a : b; }

} // namespace

const char TQMBinaryDisplayPart::kClassName[] = "TQMBinaryDisplayPart";

// Zero in fCharWidth, fLineHeight and fBytesPerLine means not measured yet, and the geometry
// methods test for it before dividing.
TQMBinaryDisplayPart::TQMBinaryDisplayPart()
    : fData(nullptr), fSelStart(0), fSelEnd(0), fHighlight(0, 0, 0xFFFF), fCharWidth(0),
      fCellWidth(0), fBytesPerLine(0), fLineHeight(0), fMode(QMBinaryModeHex), fNibbleCount(0),
      fCaretTick(0), fCaretVisible(1), fInEditRun(0), fShownVersion(0)
{
    FindFont();
    // The caret blinks in idle time.
    SetIdleInterval(10);
}

TQMBinaryDisplayPart::~TQMBinaryDisplayPart() = default;

void TQMBinaryDisplayPart::Create(TKRCountedPtr<TQMBinaryDisplayPart>& out)
{
    TKRCountedPtrOut<TQMBinaryDisplayPart>(&out).AdoptNew(new TQMBinaryDisplayPart);
}

const char* TQMBinaryDisplayPart::GetClassName() { return kClassName; }

void TQMBinaryDisplayPart::FindFont()
{
    TFontList* list = KRGetFontList();
    if (!list)
        return;
    // When none of the names is found, fStyle keeps the font it already had.
    for (const char* name : kFontNames) {
        TKRFont* entry = nullptr;
        list->FindFont(TKRDynamicString(name), KRAnyFontKind, KRAnyFontFace, 0, entry, 0);
        // The list answers its default font for a name it lacks: that is no find.
        if (!entry || entry == list->GetDefaultEntry())
            continue;
        fStyle.SetFontName(entry->GetNameText());
        fStyle.SetSize(QMBinaryTextSize);
        return;
    }
}

// ---- the block

void TQMBinaryDisplayPart::ForgetData()
{
    // Only the pointer is dropped: the block is not freed here, and nothing is redrawn or
    // reported.
    fData = nullptr;
    fSelStart = fSelEnd = 0;
}

void TQMBinaryDisplayPart::SetData(QMBinaryData* data)
{
    fData = data;
    Invalidate();
    TKRRect bounds;
    GetBoundsInParent(bounds);
    // Has to follow the assignment of fData, since SetBounds takes the height from the new block's
    // length.
    SetBounds(bounds, false, true);
    InvalidateRange(fSelStart, fSelEnd);
    fSelStart = fSelEnd = 0;
    fNibbleCount = 0;
    // Ends the run, so the next OpenEditRun copies the new block instead of taking the old run as
    // still open.
    fInEditRun = 0;
    fShownVersion = fData ? fData->version : 0;
    ReceiveMessage(QMBinarySelectionMessage, this, 0);
}

uint32_t TQMBinaryDisplayPart::CountLines() const
{
    if (!fData || fBytesPerLine == 0)
        return 0;
    // Rounds up: 33 bytes at 16 a line give (33 + 15) / 16 = 3 lines. The sum is made in 64 bits
    // so that a length near the 32-bit limit does not wrap.
    return static_cast<uint32_t>((uint64_t(fData->length) + fBytesPerLine - 1) / fBytesPerLine);
}

void TQMBinaryDisplayPart::EditMade(uint32_t linesBefore)
{
    // Expects a block, which both callers have checked, and a line count taken before the length
    // changed. This display marks the new version as shown at once, so its own DataChanged has
    // nothing left to do.
    ++fData->version;
    fShownVersion = fData->version;
    const uint32_t lines = CountLines();
    // With the same number of lines nothing is invalidated here, so redrawing the changed bytes is
    // left to whoever asked for the edit.
    if (lines == linesBefore)
        return;
    // Lines came or went: from the first of them down, the numbers change too, and the
    // part takes the height of its lines.
    TKRRect area;
    GetLocalBounds(area);
    area.top += static_cast<int32_t>(Smaller(lines, linesBefore)) * fLineHeight;
    InvalidateRect(area);
    TKRRect bounds;
    GetBoundsInParent(bounds);
    SetBounds(bounds, true, true);
}

void TQMBinaryDisplayPart::DataChanged()
{
    if (!fData || fShownVersion == fData->version)
        return;
    fShownVersion = fData->version;
    Invalidate();
    TKRRect bounds;
    GetBoundsInParent(bounds);
    SetBounds(bounds, true, true);
}

void TQMBinaryDisplayPart::InsertBytes(uint32_t offset, uint32_t count, const uint8_t* bytes)
{
    // An offset equal to the length is allowed and appends. The bytes must not lie inside the
    // block itself, which may be reallocated and shifted before they are copied. The selection is
    // not moved.
    if (!fData || count == 0 || !bytes || offset > fData->length)
        return;
    const uint64_t needed = uint64_t(fData->length) + count;
    if (needed > fData->capacity) {
        // The capacity the steps of 20 reach, in one reallocation.
        const uint64_t steps = (needed - fData->capacity + QMBinaryGrowStep - 1) / QMBinaryGrowStep;
        // From a capacity of 20 with 45 needed, (25 + 19) / 20 = 2 steps give 60.
        const uint64_t capacity = fData->capacity + steps * QMBinaryGrowStep;
        // Tested before the reallocation, so the block is still whole when this raises.
        if (capacity > UINT32_MAX)
            KR_THROW(KRErrOutOfMemory);
        fData->bytes = static_cast<uint8_t*>(KRReallocate(fData->bytes, size_t(capacity)));
        fData->capacity = static_cast<uint32_t>(capacity);
    }
    const uint32_t lines = CountLines();
    // Source and destination can overlap, hence memmove. Two bytes put at offset 1 of ABCD first
    // shift BCD to offsets 3 to 5, then fill the gap at 1 and 2.
    std::memmove(fData->bytes + offset + count, fData->bytes + offset, fData->length - offset);
    std::memcpy(fData->bytes + offset, bytes, count);
    fData->length += count;
    EditMade(lines);
}

void TQMBinaryDisplayPart::DeleteBytes(uint32_t offset, uint32_t count)
{
    // A range reaching past the end is refused whole, not shortened. The 64-bit sum keeps a huge
    // count from wrapping past the test.
    if (!fData || count == 0 || uint64_t(offset) + count > fData->length)
        return;
    const uint32_t lines = CountLines();
    std::memmove(fData->bytes + offset, fData->bytes + offset + count,
                 fData->length - offset - count);
    // The capacity stays as it was, leaving room for later inserts.
    fData->length -= count;
    EditMade(lines);
}

void TQMBinaryDisplayPart::SwapData(uint8_t*& bytes, uint32_t& length, uint32_t& start,
                                    uint32_t& end)
{
    if (!fData)
        return;
    uint8_t* const heldBytes = fData->bytes;
    const uint32_t heldLength = fData->length;
    fData->bytes = bytes;
    // The capacity is set to the length because the length is all that is known of the incoming
    // block; the next insert therefore reallocates.
    fData->length = fData->capacity = length;
    bytes = heldBytes;
    length = heldLength;
    ++fData->version;
    fShownVersion = fData->version;
    Invalidate();
    TKRRect bounds;
    GetBoundsInParent(bounds);
    SetBounds(bounds, true, true);
    // The parameters are references about to receive the current selection, so their values are
    // kept first. SetSelection runs last, when it can clamp to the new length, and it ends the
    // edit run.
    const uint32_t savedStart = start;
    const uint32_t savedEnd = end;
    start = fSelStart;
    end = fSelEnd;
    SetSelection(savedStart, savedEnd, true, true);
}

void TQMBinaryDisplayPart::OpenEditRun()
{
    // Further edits of an open run add no action, so a whole run costs one copy of the block and
    // is undone in one step. SetSelection with endRun, or SetData, closes the run.
    if (fInEditRun || !fData)
        return;
    uint8_t* copy = static_cast<uint8_t*>(QMCopyBytes(fData->bytes, fData->length));
    PostAction(new TQMBinaryDisplayChangeAction(this, GetHistoryOwner(), fSelStart, fSelStart, copy,
                                                fData->length));
    fInEditRun = 1;
}

TKFActionResponder* TQMBinaryDisplayPart::GetHistoryOwner()
{
    // The undo action belongs to the base window when there is one; a part without one, or one
    // that is itself the base window, owns its own.
    TKFLeafPart* window = GetBaseWindowPtr();
    return window && window != this ? static_cast<TKFActionResponder*>(window)
                                    : static_cast<TKFActionResponder*>(this);
}

// ---- the selection

void TQMBinaryDisplayPart::SetSelection(int64_t start, int64_t end, bool endRun, bool notify)
{
    if (fData) {
        const int64_t length = fData->length;
        // With a length of 10, a request for -3 to 14 becomes 0 to 10, and 8 to 5 becomes a caret
        // at 8.
        start = start < 0 ? 0 : (start > length ? length : start);
        end = end < 0 ? 0 : (end > length ? length : end);
        if (end < start)
            end = start;
    } else {
        start = end = 0;
    }
    const uint32_t s = static_cast<uint32_t>(start);
    const uint32_t e = static_cast<uint32_t>(end);
    // When one end stays, only the bytes between the old and new other end are redrawn: going from
    // 4 to 8 to 4 to 11 redraws 8 to 11. An unchanged selection gives an empty range, which
    // InvalidateRange ignores.
    if (s == fSelStart) {
        InvalidateRange(Smaller(e, fSelEnd), Larger(e, fSelEnd));
    } else if (e == fSelEnd) {
        InvalidateRange(Smaller(s, fSelStart), Larger(s, fSelStart));
    } else {
        // Widened, so that a caret's line on either side is taken along.
        InvalidateRange(fSelStart > 0 ? fSelStart - 1 : 0, fSelEnd + 1);
        InvalidateRange(s > 0 ? s - 1 : 0, e + 1);
    }
    fSelStart = s;
    fSelEnd = e;
    fNibbleCount = 0;
    if (endRun)
        fInEditRun = 0;
    if (notify)
        ReceiveMessage(QMBinarySelectionMessage, this, 0);
}

void TQMBinaryDisplayPart::RevealSelection(bool forward)
{
    if (fBytesPerLine == 0 || fLineHeight <= 0)
        return;
    const uint32_t startLine = LineOf(fSelStart);
    const uint32_t endLine = LineOf(fSelEnd);
    TKRRect rect(XOf(fSelStart), static_cast<int32_t>(startLine) * fLineHeight, XOf(fSelEnd),
                 static_cast<int32_t>(endLine + 1) * fLineHeight);
    // A caret has no width, so it gets one pixel on either side to make a rectangle that can be
    // revealed.
    if (rect.left == rect.right && startLine == endLine) {
        --rect.left;
        ++rect.right;
    }
    // Over several lines the end can lie left of the start: at 16 bytes a line, 12 to 18 runs from
    // column 12 to column 2 of the next line.
    if (rect.right < rect.left) {
        const int32_t kept = rect.left;
        rect.left = rect.right;
        rect.right = kept;
    }
    LocalToRootRect(rect);
    // The request and its rectangle live on this stack frame, so a receiver may use them only
    // during the call.
    KFRevealRequest request = {&rect, forward ? 1 : 0, forward ? 1 : 0};
    KFPassMessageToNext(AsResponder(), KFPartMessageRevealRect, AsResponder(),
                        reinterpret_cast<intptr_t>(&request));
}

// ---- layout and geometry

uint32_t TQMBinaryDisplayPart::BytesPerLineFor(int32_t width) const
{
    if (fCharWidth <= 0)
        return fBytesPerLine;
    const float w = static_cast<float>(width);
    float count = 0;
    uint32_t most = QMBinaryMostTextBytes;
    if (fMode == QMBinaryModeHex) {
        // Two bytes take four digits and a space, five characters. With characters 8 wide and 400
        // pixels beside the margin, that is 800 / 40 = 20 bytes before the upper limit is applied.
        count = 2 * (w - QMBinaryHexMargin) / (5 * fCharWidth);
        most = QMBinaryMostHexBytes;
    } else {
        count = w / fCharWidth;
    }
    // A part narrower than one byte still shows one a line: every line holds a byte.
    if (count < 1)
        return 1;
    return count > float(most) ? most : static_cast<uint32_t>(count);
}

void TQMBinaryDisplayPart::Layout()
{
    if (fCharWidth <= 0)
        return;
    fCellWidth = fMode == QMBinaryModeHex ? 2 * fCharWidth : fCharWidth;
    TKRRect local;
    GetLocalBounds(local);
    fBytesPerLine = BytesPerLineFor(local.right - local.left);
}

int32_t TQMBinaryDisplayPart::OffsetToX(uint32_t i) const
{
    if (fMode == QMBinaryModeHex) {
        // The index counts from the start of the line. With characters 8 wide, a cell is 16 and a
        // pair with its space 40, so byte 3 stands at 40 + 16 = 56.
        const float pair = 2 * fCellWidth + fCharWidth;
        return static_cast<int32_t>(float(i / 2) * pair + (i % 2 ? fCellWidth : 0));
    }
    return static_cast<int32_t>(float(i) * fCellWidth);
}

int32_t TQMBinaryDisplayPart::TextLeft() const
{
    return fMode == QMBinaryModeHex ? QMBinaryHexMargin : 0;
}

uint32_t TQMBinaryDisplayPart::LineOf(uint32_t offset) const
{
    return fBytesPerLine ? offset / fBytesPerLine : 0;
}

int32_t TQMBinaryDisplayPart::XOf(uint32_t offset) const
{
    const uint32_t first = LineOf(offset) * fBytesPerLine;
    return TextLeft() + OffsetToX(offset - first);
}

int64_t TQMBinaryDisplayPart::PointToOffset(const TKRPoint& point) const
{
    if (fLineHeight <= 0 || fCellWidth <= 0)
        return 0;
    const int64_t lineStart = int64_t(point.y / fLineHeight) * fBytesPerLine;
    if (fMode == QMBinaryModeHex) {
        const float q = float(point.x - QMBinaryHexMargin) / (2 * fCellWidth + fCharWidth);
        const int64_t whole = static_cast<int64_t>(q);
        // The second byte of a pair starts at two fifths of its width, hence 0.4. At 64 pixels
        // past the margin with characters 8 wide, 64 / 40 = 1.6 gives pair 1 and its second byte,
        // offset 3 in the line. The result is not limited to the data.
        return lineStart + 2 * whole + (q - float(whole) > 0.4f ? 1 : 0);
    }
    return static_cast<int64_t>(float(point.x) / fCellWidth + float(lineStart));
}

bool TQMBinaryDisplayPart::InvalidatedWhole()
{
    // A true answer means the whole part is already invalidated, and the caller has to stop before
    // using the line geometry.
    if (fBytesPerLine > 0 && fLineHeight > 0)
        return false;
    // Before the first drawing the lines are not known yet.
    Invalidate();
    return true;
}

void TQMBinaryDisplayPart::InvalidateRange(uint32_t from, uint32_t to)
{
    if (from >= to || InvalidatedWhole())
        return;
    TKRRect local;
    GetLocalBounds(local);
    const uint32_t firstLine = LineOf(from);
    // The end is the boundary after the last byte: a range ending at a line's start
    // ends on the line before.
    const uint32_t lastLine = LineOf(to - 1);
    const int32_t toX = TextLeft() + OffsetToX(to - lastLine * fBytesPerLine);
    const int32_t firstTop = static_cast<int32_t>(firstLine) * fLineHeight;
    const int32_t lastTop = static_cast<int32_t>(lastLine) * fLineHeight;
    if (firstLine == lastLine) {
        InvalidateRect(
            TKRRect(local.left + XOf(from), firstTop, local.left + toX, firstTop + fLineHeight));
        return;
    }
    InvalidateRect(TKRRect(local.left + XOf(from), firstTop, local.right, firstTop + fLineHeight));
    // The lines between are whole: one rectangle for all of them, so that an edit near the
    // start of a large block does not invalidate line by line to its end.
    if (lastLine > firstLine + 1)
        InvalidateRect(TKRRect(local.left, firstTop + fLineHeight, local.right, lastTop));
    InvalidateRect(
        TKRRect(local.left + TextLeft(), lastTop, local.left + toX, lastTop + fLineHeight));
}

void TQMBinaryDisplayPart::InvalidateCaret()
{
    if (fSelStart != fSelEnd) {
        InvalidateRange(fSelStart, fSelEnd);
        return;
    }
    if (InvalidatedWhole())
        return;
    TKRRect local;
    GetLocalBounds(local);
    const uint32_t line = LineOf(fSelStart);
    const int32_t x = local.left + XOf(fSelStart);
    const int32_t top = static_cast<int32_t>(line) * fLineHeight;
    InvalidateRect(TKRRect(x - 1, top, x + 1, top + fLineHeight));
    // At a line boundary the caret stands at the end of the line before as well.
    if (fSelStart > 0 && fSelStart == line * fBytesPerLine) {
        const int32_t end = local.left + TextLeft() + OffsetToX(fBytesPerLine);
        InvalidateRect(TKRRect(end - 1, top - fLineHeight, end + 1, top));
    }
}

void TQMBinaryDisplayPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect applied = bounds;
    // Worked out for the width being set, since fBytesPerLine still describes the old one until
    // Layout runs at the end.
    const uint32_t perLine = BytesPerLineFor(bounds.right - bounds.left);
    if (fData && perLine > 0 && fLineHeight > 0) {
        const int64_t lines = (int64_t(fData->length) + perLine - 1) / perLine;
        // 100 bytes at 16 a line make 7 lines, or 84 pixels when a line is 12 high. The product is
        // 64-bit so that it can be cut to the largest coordinate before it is narrowed.
        int64_t height = lines * fLineHeight;
        if (height > KFLargestPartCoordinate)
            height = KFLargestPartCoordinate;
        if (height > 0)
            applied.bottom = applied.top + static_cast<int32_t>(height);
        TKRRect parent(0, 0, 0, 0);
        if (TKFLeafPart* holder = GetParentLeafPtr())
            holder->GetLocalBounds(parent);
        const int32_t parentHeight = parent.bottom - parent.top;
        // A block shorter than its parent is stretched to fill it. Without a parent the rectangle
        // stays empty and the height of the lines stands.
        if (height < parentHeight)
            applied.bottom = applied.top + parentHeight;
    }
    TKFLeafPart::SetBounds(applied, invalidate, notify);
    Layout();
}

void TQMBinaryDisplayPart::Measure(IKRGraphicContext* context)
{
    // Bounds set before this point could not take their height from the lines, because the line
    // height was still zero; the posted action applies them again.
    PostAction(new TQMBinaryDisplayRelayoutAction(this, this));
    // One letter stands for every character, which holds for fixed-width fonts such as those
    // FindFont looks for.
    fCharWidth = context->GetTextWidthF(TKRString15("a"));
    TKRFontInfo info;
    context->GetFontInfo(info);
    fLineHeight = info.ascent + info.descent + 1;
    // A font without metrics still gives lines one pixel high.
    if (fLineHeight < 1)
        fLineHeight = 1;
    // Makes the bytes per line available at once, without waiting for the posted relayout.
    Layout();
}

// ---- notices and the blink

void TQMBinaryDisplayPart::NoteChange(int32_t command)
{
    // Only a change and an undo are reported, each with its own message; other commands pass
    // silently.
    if (command == QMBinaryChangeCommand)
        ReceiveMessage(QMBinaryDataChangedMessage, this, 0);
    else if (command == KFUndoCommand)
        ReceiveMessage(QMBinaryChangeUndoneMessage, this, 0);
}

bool TQMBinaryDisplayPart::HandleIdle(int32_t phase)
{
    // Phase 2 ends an idle period.
    if (phase == 2)
        return false;
    // A selected range has no caret to blink, and a part that is disabled, hidden or unable to be
    // the target shows none blinking.
    if (fSelStart != fSelEnd || !IsEnabled() || !IsShown() || !CanBeTarget())
        return false;
    const uint32_t now = KRCurrentTick();
    // Unsigned subtraction keeps the elapsed time right even when the tick counter wraps.
    const uint32_t elapsed = now - fCaretTick;
    if (elapsed >= QMBinaryBlinkPeriod) {
        // The end of the period only restarts the clock; the next idle call then finds a short
        // elapsed time and shows the caret again.
        fCaretTick = now;
        return false;
    }
    fCaretVisible = elapsed < QMBinaryBlinkShown;
    InvalidateCaret();
    RedrawNow();
    return false;
}
