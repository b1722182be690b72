// The selection, the invalidation of ranges and of the caret, and the request that
// scrolls the caret into view.
#include "KRException.h"
#include "controls/KFEditTextPart.h"
#include "core/KFApplication.h"
#include "parts/KFContainerMessages.h"

namespace {

// A character this near the parent's sides counts as out of view.
constexpr int32_t kRevealInset = 2;

} // namespace

// The limits depend on their order: start is cut to the length, then end is raised to start and
// cut in turn. With 5 characters, start 8 and end 3 both become 5. The caret is held to the length
// alone.
void TKFEditTextPart::SetSelection(uint32_t start, uint32_t caret, uint32_t end, bool redraw)
{
    const uint32_t length = fText.GetCharCount();
    if (start > length)
        start = length;
    if (end < start)
        end = start;
    if (end > length)
        end = length;
    if (caret > length)
        caret = length;
    const bool wasEmpty = fSelStart == fSelEnd;
    const bool isEmpty = start == end;
    if (wasEmpty != isEmpty)
        if (TKFApplication* application = KFGetApplication())
            application->SetMenusDirty();
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    // Without a drawing context nothing is scrolled or invalidated, but the selection is still
    // stored below.
    if (context) {
        RevealRange(start, end, caret == start);
        // The member fields still hold the old selection here, so storing the new one earlier
        // would leave nothing to invalidate.
        if (redraw)
            InvalidateSelectionChange(context, fSelStart, fCaret, fSelEnd, start, caret, end);
    }
    fSelStart = start;
    fCaret = caret;
    fSelEnd = end;
    fCaretVisible = isEmpty;
    fCaretActive = isEmpty;
}

// For text that has just been replaced: this neither scrolls, invalidates nor touches the caret
// flags. In a text of 6 characters a selection of 4 to 9 becomes 4 to 6.
void TKFEditTextPart::LimitSelection()
{
    const uint32_t length = fText.GetCharCount();
    if (fSelStart > length)
        fSelStart = length;
    if (fSelEnd > length)
        fSelEnd = length;
    if (fSelEnd < fSelStart)
        fSelEnd = fSelStart;
    if (fCaret > length)
        fCaret = length;
}

void TKFEditTextPart::Select(uint32_t start, uint32_t caret, uint32_t end)
{
    SetSelection(start, caret, end, true);
}

// Only the stretches between old and new ends are redrawn: going from 2..5 to 2..8 invalidates
// 5..8. The old caret is added separately so that it gets erased.
void TKFEditTextPart::InvalidateSelectionChange(IKRGraphicContext* context, uint32_t oldStart,
                                                uint32_t oldCaret, uint32_t oldEnd, uint32_t start,
                                                uint32_t caret, uint32_t end)
{
    if (oldStart != start)
        InvalidateRange(context, oldStart, start);
    if (oldEnd != end)
        InvalidateRange(context, oldEnd, end);
    if (oldCaret != caret) {
        TKRRect rect;
        if (CaretRectAt(context, oldCaret, rect))
            InvalidateRect(rect);
    }
}

// The two ends may come in either order. A range within one line gives the rectangle of its run;
// one over several lines gives a band across the full width of the part.
void TKFEditTextPart::InvalidateRange(IKRGraphicContext* context, uint32_t from, uint32_t to)
{
    if (from == to || !context)
        return;
    if (from > to) {
        const uint32_t swap = from;
        from = to;
        to = swap;
    }
    const uint32_t length = fText.GetCharCount();
    if (from > length)
        return;
    if (to > length)
        to = length;
    uint32_t lineStart = 0, lineEnd = 0;
    const uint32_t line = FindLine(from, lineStart, lineEnd);
    uint32_t toStart = 0, toEnd = 0;
    const uint32_t toLine = FindLine(to, toStart, toEnd);
    TKRRect bounds;
    GetLocalBounds(bounds);
    TKRRect rect;
    uint32_t runStart = from, runEnd = toLine == line ? to : lineEnd;
    GetLineRect(context, rect, line, runStart, runEnd, false, true);
    // A range that begins its line takes the other branch, which also covers the area left of the
    // text.
    if (toLine == line && from != lineStart) {
        // The caret after the last character lies one pixel further.
        if (to >= lineEnd)
            ++rect.right;
    } else {
        rect.left = bounds.left;
        if (toLine != line) {
            rect.right = bounds.right;
            rect.bottom =
                rect.top + static_cast<int32_t>(toLine - line + 1) * GetLineHeight(context);
        }
    }
    InvalidateRect(rect);
}

bool TKFEditTextPart::CaretRectAt(IKRGraphicContext* context, uint32_t caret, TKRRect& rect)
{
    if (!context)
        return false;
    // GetCaretPoints takes no position, so the wanted one is lent to it through fCaret and the
    // real caret is put back straight after. Do not leave the function between the two
    // assignments.
    const uint32_t kept = fCaret;
    fCaret = caret > fText.GetCharCount() ? fText.GetCharCount() : caret;
    TKRPoint bottom, top;
    GetCaretPoints(context, bottom, top);
    fCaret = kept;
    rect = TKRRect(top.x - 1, top.y, top.x + 1, bottom.y + 1);
    return true;
}

void TKFEditTextPart::InvalidateCaret()
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    TKRRect rect;
    if (CaretRectAt(context, fCaret, rect))
        InvalidateRect(rect);
}

// Only one character is tested for being in view, the one at the start or at the end of the range.
// If it is out of view, a request for a rectangle around it goes to the next responder.
void TKFEditTextPart::RevealRange(uint32_t start, uint32_t end, bool revealStart)
{
    if (!fFillParent)
        return;
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent)
        KRThrow(KRErrBadParameter, KFEditTextPartSourcePath, __LINE__);
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (!context)
        return;
    const uint32_t length = fText.GetCharCount();
    uint32_t at = revealStart ? start : end;
    if (at > length)
        at = length;
    uint32_t lineStart = 0, lineEnd = 0;
    const uint32_t line = FindLine(at, lineStart, lineEnd);
    // At the end of a line there is no character to measure, so the run is empty and its rectangle
    // marks the position alone.
    uint32_t runStart = at, runEnd = at < lineEnd ? at + 1 : at;
    TKRRect character;
    GetLineRect(context, character, line, runStart, runEnd, false, true);
    // The parent's area in this part's coordinates, a little in from its sides.
    TKRRect visible;
    parent->GetLocalBounds(visible);
    ParentToLocalRect(visible);
    visible.left += kRevealInset;
    visible.right -= kRevealInset;
    if (character.left >= visible.left && character.right <= visible.right &&
        character.top >= visible.top && character.bottom <= visible.bottom)
        return;
    // The wanted rectangle is as wide as the visible area and leaves more context on the side the
    // text comes from. With 0 to 300 visible, a character at 330 asks for 130 to 430, and one at
    // -30 asks for -130 to 170.
    const int32_t c = (character.left + character.right) / 2;
    const int32_t w = visible.right - visible.left;
    const int32_t centre = (visible.left + visible.right) / 2;
    TKRRect wanted = character;
    if (c >= centre) {
        wanted.left = c - 2 * w / 3;
        wanted.right = c + w / 3;
    } else {
        wanted.left = c - w / 3;
        wanted.right = c + 2 * w / 3;
    }
    LocalToRootRect(wanted);
    uint32_t endLineStart = 0, endLineEnd = 0;
    FindLine(end, endLineStart, endLineEnd);
    const bool towardEnd = !revealStart && end > endLineStart;
    // The request points at the local rectangle, so a receiver may use it only while the call
    // lasts.
    KFRevealRequest request = {&wanted, 0, towardEnd ? 1 : 0};
    KFPassMessageToNext(AsResponder(), KFPartMessageRevealRect, AsResponder(),
                        reinterpret_cast<intptr_t>(&request));
}
