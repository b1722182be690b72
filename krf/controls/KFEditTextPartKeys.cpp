// Keys: the command-key entry, the text keys, caret, word, line and page moves,
// deleting and typing, and each edit counted or posted as an undoable action.
#include "KRIdleTimer.h"
#include "KRStringUtils.h"
#include "KRSystemUtilities.h"
#include "controls/KFEditTextChangeAction.h"
#include "controls/KFEditTextPart.h"
#include "parts/KFValueRecords.h"

namespace {

// Handed up to the window: draw what is pending now.
const TKRRect kDrawPendingNow(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

// These codes arrive in the same value as typed characters, so HandleTextKey has to catch them
// before its default branch, which would insert them as text.
enum : int16_t {
    kKeyHome = 1,
    kKeyEnter = 3,
    kKeyEnd = 4,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyPageUp = 11,
    kKeyPageDown = 12,
    kKeyReturn = 13,
    kKeyEscapeOther = 16,
    kKeyEscape = 27,
    kKeyLeft = 28,
    kKeyRight = 29,
    kKeyUp = 30,
    kKeyDown = 31,
    kKeyDelete = 127,
};

// A line break is not a blank; the word moves test for it separately so that they stop at line
// ends.
bool IsBlank(uint16_t c) { return c == ' ' || c == '\t'; }

// Control, or the record's always-0 byte, which counts as a command modifier too.
bool CommandDown(const KRModifierState& modifiers)
{
    return modifiers.control != 0 || modifiers.reserved != 0;
}

} // namespace

// ---- the entry

bool TKFEditTextPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!event)
        return TKFLeafPart::HandleCommandKey(event);
    // The text keys come first. Only a key that HandleTextKey declines goes on to the Enter
    // handling and the leaf part.
    if (HandleTextKey(event->character, event->modifiers)) {
        AddUpdateRect(kDrawPendingNow);
        if (HasBoundMembers())
            PublishValue();
        if (!fMultiLine && fNotifyAlways)
            BroadcastValueChanged();
        return true;
    }
    if (fMultiLine)
        return TKFLeafPart::HandleCommandKey(event);
    if (event->character == kKeyEnter || event->character == kKeyReturn) {
        // A valid value is committed by ending the editing, which is then begun again with
        // everything selected, so the field stays ready for typing. The key still goes on to the
        // leaf part.
        if (Validate(fAlertOnInvalid != 0)) {
            EndEditing();
            BeginEditing();
            SelectAll(true);
            return TKFLeafPart::HandleCommandKey(event);
        }
        // An invalid value stays in the field, selected for retyping, and the key is used up here.
        SelectAll(true);
        return true;
    }
    return TKFLeafPart::HandleCommandKey(event);
}

bool TKFEditTextPart::HandleTextKey(int16_t key, const KRModifierState& modifiers)
{
    // The caret's old place is invalidated before the key can move it. Without a drawing context
    // it cannot be located, so the whole part is invalidated instead.
    if (fCaretVisible) {
        TKRCountedPtr<IKRGraphicContext> context;
        GetDrawingContext(context);
        if (context)
            InvalidateCaret();
        else
            Invalidate();
    }
    const bool command = CommandDown(modifiers);
    const bool shift = modifiers.shift != 0;
    const uint32_t length = fText.GetCharCount();
    bool handled = true;
    switch (key) {
    case kKeyHome:
        if (command)
            MoveToTextStart(modifiers);
        else
            MoveToLineStart(modifiers);
        break;
    case kKeyEnd:
        if (command)
            MoveToTextEnd(modifiers);
        else
            MoveToLineEnd(modifiers);
        break;
    case kKeyLeft:
        if (fCaret > 0) {
            if (command && !modifiers.alt)
                MoveWordLeft(modifiers);
            else
                MoveCaret(modifiers, fCaret - 1);
        } else if (fSelStart != fSelEnd && !shift) {
            // At the very start there is nowhere to go, but a plain Left still drops the
            // selection. With shift the selection is kept.
            Select(fCaret, fCaret, fCaret);
        }
        break;
    case kKeyRight:
        if (fCaret < length) {
            if (command && !modifiers.alt)
                MoveWordRight(modifiers);
            else
                MoveCaret(modifiers, fCaret + 1);
        } else if (fSelStart != fSelEnd && !shift) {
            Select(fCaret, fCaret, fCaret);
        }
        break;
    case kKeyUp:
    case kKeyDown:
        // The goal column lives on across these keys.
        if (fMultiLine)
            MoveVertically(modifiers, key == kKeyUp);
        else if (key == kKeyUp)
            MoveToTextStart(modifiers);
        else
            MoveToTextEnd(modifiers);
        // Returning here skips the reset of fGoalColumn below.
        return true;
    case kKeyPageUp:
    case kKeyPageDown:
        // False hands the key back to HandleCommandKey, which offers it to the leaf part.
        if (!fMultiLine)
            return false;
        MovePage(key);
        break;
    case kKeyTab:
    case kKeyEscapeOther:
    case kKeyEscape:
        return false;
    case kKeyEnter:
    case kKeyReturn:
        if (!fMultiLine)
            return false;
        handled = InsertCharacter(KFEditTextLineBreak);
        break;
    case kKeyBackspace:
        handled = DeleteBackward();
        break;
    case kKeyDelete:
        handled = DeleteForward();
        break;
    default:
        if (command) {
            // With the command modifier only these three capitals mean something; other keys are
            // declined, so none of them is typed as text.
            if (key == 'X')
                return DoCommand(KFCutCommand);
            if (key == 'C')
                return DoCommand(KFCopyCommand);
            if (key == 'V')
                return DoCommand(KFPasteCommand);
            return false;
        }
        // A key that brings no character types none.
        if (key == 0)
            return false;
        handled = InsertCharacter(static_cast<uint16_t>(key));
        break;
    }
    // Any other handled key ends a run of vertical moves, and the next one takes its column from
    // the caret again.
    if (handled)
        fGoalColumn = -1;
    return handled;
}

// ---- caret moves

void TKFEditTextPart::MoveCaret(const KRModifierState& modifiers, uint32_t index)
{
    if (modifiers.shift) {
        // The anchor is the selection end where the caret is not. With 3 to 7 selected and the
        // caret at 7, moving to 6 keeps anchor 3 and selects 3 to 6; moving on to 1 selects 1 to 3
        // with the caret in front.
        const uint32_t anchor = fCaret == fSelEnd ? fSelStart : fSelEnd;
        if (anchor < index)
            Select(anchor, index, index);
        else
            Select(index, index, anchor);
        return;
    }
    fLastBlinkTick = KRCurrentTick();
    Select(index, index, index);
}

void TKFEditTextPart::MoveToLineStart(const KRModifierState& modifiers)
{
    uint32_t start = 0, end = 0;
    // FindLine gives the end before the line break, so MoveToLineEnd stays on the caret's line.
    FindLine(fCaret, start, end);
    MoveCaret(modifiers, start);
}

void TKFEditTextPart::MoveToLineEnd(const KRModifierState& modifiers)
{
    uint32_t start = 0, end = 0;
    FindLine(fCaret, start, end);
    MoveCaret(modifiers, end);
}

void TKFEditTextPart::MoveToTextStart(const KRModifierState& modifiers) { MoveCaret(modifiers, 0); }

void TKFEditTextPart::MoveToTextEnd(const KRModifierState& modifiers)
{
    MoveCaret(modifiers, fText.GetCharCount());
}

// Steps back over one line break, then blanks, then a word. In "ab  cd" the caret goes from 6 to
// 4, then from 4 to 0.
void TKFEditTextPart::MoveWordLeft(const KRModifierState& modifiers)
{
    uint32_t p = fCaret;
    // Looks at the character in front of i, so i must be above 0; each use tests p first.
    auto before = [&](uint32_t i) { return fText.GetCharAt(static_cast<int32_t>(i - 1)); };
    if (p > 0 && before(p) == KFEditTextLineBreak)
        --p;
    while (p > 0 && IsBlank(before(p)))
        --p;
    while (p > 0 && !IsBlank(before(p)) && before(p) != KFEditTextLineBreak)
        --p;
    MoveCaret(modifiers, p);
}

void TKFEditTextPart::MoveVertically(const KRModifierState& modifiers, bool up)
{
    const uint32_t length = fText.GetCharCount();
    // At the edge of the text the caret cannot move further, so a plain key only drops the
    // selection.
    if (up ? fCaret == 0 : fCaret >= length) {
        if (fSelStart != fSelEnd && !modifiers.shift)
            Select(fCaret, fCaret, fCaret);
        return;
    }
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (!context)
        return;
    TKRPoint bottom, top;
    GetCaretPoints(context, bottom, top);
    // The column is taken once, at the first of several moves, so passing through a short line
    // does not pull the caret left for good.
    if (fGoalColumn == -1)
        fGoalColumn = top.x;
    const int32_t half = GetLineHeight(context) / 2;
    // Half a line beyond the caret's top or bottom lands in the neighbouring line. Above the first
    // line GetCharIndexAtPoint answers 0, below the last one the text length.
    const TKRPoint target(fGoalColumn, up ? top.y - half : bottom.y + half);
    MoveCaret(modifiers, GetCharIndexAtPoint(context, target));
}

void TKFEditTextPart::MovePage(int16_t key)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!context || !parent)
        return;
    TKRRect area;
    parent->GetLocalBounds(area);
    // A page is what the parent can show, not this part's own height, which can grow with the
    // text. A parent 200 high with lines of 14 gives 14 lines.
    const int32_t page = (area.bottom - area.top) / GetLineHeight(context);
    uint32_t start = 0, end = 0;
    const int64_t line = FindLine(fCaret, start, end);
    const int64_t count = fLines.GetCount();
    uint32_t index = 0;
    if (key == kKeyPageDown) {
        const int64_t target = line + page;
        index = fText.GetCharCount();
        if (target <= count - 1)
            GetLineRange(static_cast<uint32_t>(target), index, end);
    } else {
        const int64_t target = line - page;
        if (target >= 1)
            GetLineRange(static_cast<uint32_t>(target), index, end);
    }
    // Paging drops the selection, whatever the modifiers.
    Select(index, index, index);
}

// Passes one line break or the rest of a word, then the blanks behind it, and so stops where the
// next word begins: in "ab  cd" from 0 to 4.
void TKFEditTextPart::MoveWordRight(const KRModifierState& modifiers)
{
    const uint32_t length = fText.GetCharCount();
    uint32_t p = fCaret;
    auto at = [&](uint32_t i) { return fText.GetCharAt(static_cast<int32_t>(i)); };
    if (p < length && at(p) == KFEditTextLineBreak)
        ++p;
    while (p < length && !IsBlank(at(p)) && at(p) != KFEditTextLineBreak)
        ++p;
    while (p < length && IsBlank(at(p)))
        ++p;
    MoveCaret(modifiers, p);
}

// ---- edits

void TKFEditTextPart::RecordEdit(uint32_t position, const TKRString& removed,
                                 const TKRString& inserted)
{
    // A single-line part only notes that something changed, for EndEditing to commit. A multi-line
    // part posts each edit as its own action instead.
    if (!fMultiLine) {
        fPendingEdits = 1;
        return;
    }
    PostAction(new TKFEditTextChangeAction(this, this, position, removed, inserted, this));
}

void TKFEditTextPart::InvalidateText(uint32_t from, uint32_t to)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (context)
        InvalidateRange(context, from, to);
    else
        Invalidate();
}

// Text removed within one line shifts only the rest of that line. A selection reaching past the
// line's end pulls up the lines below, so the damage runs to the end of the text. Call it while
// the old text is still in place.
uint32_t TKFEditTextPart::SelectionDamageEnd()
{
    uint32_t start = 0, end = 0;
    FindLine(fSelStart, start, end);
    return fSelEnd > end ? fText.GetCharCount() : end;
}

// The one path for typing, deleting, cutting and pasting. It draws nothing itself, so callers
// invalidate around it.
void TKFEditTextPart::ReplaceText(uint32_t start, uint32_t end, const TKRString& inserted)
{
    TKRDynamicString removed;
    // The removed text has to be read before the splice, because the recorded action needs it.
    GetTextRange(start, end, removed);
    SpliceText(start, end > start ? end - start : 0, inserted);
    RecordEdit(start, removed, inserted);
    // The caret ends behind the new text: three characters put over 4 to 9 leave it at 7.
    const uint32_t caret = start + inserted.GetCharCount();
    SetSelection(caret, caret, caret, false);
}

bool TKFEditTextPart::DeleteForward()
{
    const uint32_t length = fText.GetCharCount();
    if (fSelStart != fSelEnd) {
        if (fMultiLine)
            Invalidate();
        else
            InvalidateText(fSelStart, SelectionDamageEnd());
        ReplaceText(fSelStart, fSelEnd, TKRDynamicString());
    } else if (fSelStart < length) {
        uint32_t start = 0, end = 0;
        FindLine(fSelStart, start, end);
        // At a line's end the character to delete is the line break. The next line then moves up,
        // so all that follows is redrawn. At the end of the text nothing is deleted, yet the key
        // counts as handled.
        const bool joinsLines = fSelStart == end;
        InvalidateText(fSelStart, joinsLines ? length : end);
        ReplaceText(fSelStart, fSelStart + 1, TKRDynamicString());
    }
    return true;
}

bool TKFEditTextPart::DeleteBackward()
{
    if (fSelStart != fSelEnd) {
        if (fMultiLine)
            Invalidate();
        else
            InvalidateText(fSelStart, SelectionDamageEnd());
        ReplaceText(fSelStart, fSelEnd, TKRDynamicString());
        return true;
    }
    if (fSelStart == 0)
        return true;
    const uint32_t oldLength = fText.GetCharCount();
    uint32_t start = 0, end = 0;
    FindLine(fSelStart, start, end);
    // At a line's start the character in front is a line break, and deleting it joins two lines.
    const bool joinsLines = fSelStart == start;
    if (fMultiLine)
        Invalidate();
    else if (!joinsLines)
        InvalidateText(fSelStart, fSelStart + 1);
    ReplaceText(fSelStart - 1, fSelStart, TKRDynamicString());
    if (joinsLines)
        InvalidateText(fSelStart, oldLength);
    return true;
}

// Builds the flags that IsCharAllowed tests. Text kinds get 0. A number with units lacks
// KFEditTextFilterNumbers, and without that flag every character passes and the other flags have
// no effect.
uint32_t TKFEditTextPart::GetInsertFilter() const
{
    const uint32_t kind = fInfo.textKind;
    if (kind != KFEditTextKindInteger && kind != KFEditTextKindReal)
        return 0;
    uint32_t filter = KFEditTextFilterNoPlus;
    if (!fInfo.units)
        filter |= KFEditTextFilterNumbers;
    if (kind == KFEditTextKindInteger)
        filter |= KFEditTextFilterNoSeparator;
    return filter;
}

bool TKFEditTextPart::IsCharAllowed(uint16_t character, uint32_t filter)
{
    if (!(filter & KFEditTextFilterNumbers))
        return true;
    if (character >= '0' && character <= '9')
        return true;
    const uint16_t separator = KRGetDecimalSeparator();
    if (character == '+' || character == '-') {
        if (character == '+' && (filter & KFEditTextFilterNoPlus))
            return false;
        if (character == '-' && (filter & KFEditTextFilterNoMinus))
            return false;
        // A sign may only stand first, so the insertion must begin at 0.
        return fSelStart == 0;
    }
    if (character != separator || (filter & KFEditTextFilterNoSeparator))
        return false;
    // One separator: none may stay outside what the character replaces.
    const uint32_t length = fText.GetCharCount();
    // A separator inside the selection does not count, since it is about to be replaced. In "12.5"
    // a new one is refused at the end but accepted over the old one.
    for (uint32_t i = 0; i < length; ++i)
        if ((i < fSelStart || i >= fSelEnd) &&
            fText.GetCharAt(static_cast<int32_t>(i)) == separator)
            return false;
    return true;
}

// Returns false when nothing was inserted, and the key then passes on through HandleCommandKey. A
// full field declines without a sound, a forbidden character with a beep.
bool TKFEditTextPart::InsertCharacter(uint16_t character)
{
    const bool hasSelection = fSelStart != fSelEnd;
    // With a selection the limit is not tested, because one character replaces at least one.
    if (fInfo.textKind == KFEditTextKindText && !hasSelection &&
        static_cast<int64_t>(fText.GetCharCount()) >= fInfo.maxLength)
        return false;
    if (!IsCharAllowed(character, GetInsertFilter())) {
        KRBeep(KFEditTextBeepDuration);
        return false;
    }
    const uint16_t units[2] = {character, 0};
    TKRDynamicString inserted;
    inserted.SetUTF16(units);
    const uint32_t at = fSelStart;
    bool wholeInvalidated = false;
    if (hasSelection) {
        // Measured before ReplaceText, while the selection and its lines still exist.
        InvalidateText(fSelStart, SelectionDamageEnd());
    } else if (fMultiLine) {
        uint32_t start = 0, end = 0;
        FindLine(fSelStart, start, end);
        if (start == fSelStart) {
            Invalidate();
            wholeInvalidated = true;
        }
    }
    ReplaceText(fSelStart, fSelEnd, inserted);
    // A new line break moves everything behind it, so the damage reaches the end of the text, not
    // just one character.
    if (character == KFEditTextLineBreak)
        InvalidateText(at, fText.GetCharCount());
    else if (!hasSelection && !wholeInvalidated)
        InvalidateText(at, at + 1);
    return true;
}
