// Clicks: a number field selects itself whole on a double click; otherwise the mouse
// selects characters, or words after a double click, until it is released.
#include "controls/KFEditTextPart.h"
#include "controls/KFEditTextSelectMouseAction.h"
#include "core/KFApplication.h"

namespace {

// Punctuation is no break, so "don't" or "a,b" counts as one word.
bool IsWordBreak(uint16_t c) { return c == ' ' || c == KFEditTextLineBreak; }

} // namespace

void TKFEditTextPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                      TKRPlatformEvent* event)
{
    const bool doubleClick = event && event->clickCount == 2;
    // The count must be exactly 2: a third click in a number field goes on to an ordinary
    // character selection.
    if (fInfo.textKind != KFEditTextKindText && doubleClick) {
        SelectAll(true);
        result = TKFFlagPair(true, true);
        return;
    }
    TKFEditTextSelectMouseAction* action = MakeSelectAction(point, event);
    if (!action) {
        result = TKFFlagPair(false, false);
        return;
    }
    PostAction(action);
    result = TKFFlagPair(true, true);
}

TKFEditTextSelectMouseAction* TKFEditTextPart::MakeSelectAction(const TKRPoint& point,
                                                                TKRPlatformEvent* event)
{
    TKRCountedPtr<TKFLeafPart> scroller;
    GetEnclosingScroller(scroller, false);
    uint32_t mode =
        event && event->clickCount == 2 ? KFEditTextSelectWords : KFEditTextSelectCharacters;
    if (event && event->modifiers.shift)
        mode += KFEditTextSelectExtend;
    return new TKFEditTextSelectMouseAction(KFEditTextSelectCommand, this, this,
                                            KFAsScrollPart(scroller.Get()), point, mode, false);
}

// The anchor stays put and the caret follows index, so anchor 5 and index 2 give start 2, caret 2,
// end 5. In word mode only the moving end widens to a word. False means that nothing changed.
bool TKFEditTextPart::TrackSelection(IKRGraphicContext* context, uint32_t anchor, uint32_t index,
                                     uint32_t mode, bool redraw)
{
    const uint32_t length = fText.GetCharCount();
    if (anchor > length)
        anchor = length;
    if (index > length)
        index = length;
    uint32_t start = 0, caret = 0, end = 0;
    uint32_t wordStart = 0, wordEnd = 0;
    if (anchor <= index) {
        start = anchor;
        end = caret = index;
        if (mode == KFEditTextSelectWords) {
            GetWordBounds(index, wordStart, wordEnd);
            // The word's end is its last character, so one is added for the selection's exclusive
            // end. The cap matters for empty text, where GetWordBounds gives 0 and the sum would
            // be 1.
            end = caret = wordEnd + 1 > length ? length : wordEnd + 1;
        }
    } else {
        start = caret = index;
        end = anchor;
        if (mode == KFEditTextSelectWords) {
            GetWordBounds(index, wordStart, wordEnd);
            start = caret = wordStart;
        }
    }
    if (start == fSelStart && caret == fCaret && end == fSelEnd)
        return false;
    // This must run before the fields are overwritten, as they still hold the old selection to
    // compare with.
    if (redraw && context)
        InvalidateSelectionChange(context, fSelStart, fCaret, fSelEnd, start, caret, end);
    if ((fSelStart == fSelEnd) != (start == end))
        if (TKFApplication* application = KFGetApplication())
            application->SetMenusDirty();
    fSelStart = start;
    fCaret = caret;
    fSelEnd = end;
    const bool empty = start == end;
    fCaretVisible = empty;
    fCaretActive = empty;
    return true;
}

// Both bounds are inclusive. In "one two", index 5 gives 4 and 6, and index 3, the blank, gives
// the word after it, also 4 and 6.
void TKFEditTextPart::GetWordBounds(uint32_t index, uint32_t& start, uint32_t& end)
{
    const uint32_t length = fText.GetCharCount();
    if (index > length || length == 0) {
        start = end = length;
        return;
    }
    auto at = [&](uint32_t i) { return fText.GetCharAt(static_cast<int32_t>(i)); };
    end = length - 1;
    for (uint32_t i = index + 1; i < length; ++i)
        if (IsWordBreak(at(i))) {
            end = i - 1;
            break;
        }
    start = 0;
    // The countdown tests index itself first and stops after 0 without wrapping the unsigned
    // counter. The test against length covers an index just past the last character.
    for (uint32_t i = index + 1; i-- > 0;)
        if (i < length && IsWordBreak(at(i))) {
            start = i + 1;
            break;
        }
    // Between two adjacent breaks the searches cross: in "a  b", index 1 gives end 1 and start 2,
    // so start is pulled back to 1.
    if (start > end)
        start = end;
}
