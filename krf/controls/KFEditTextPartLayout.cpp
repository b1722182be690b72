// The line table, the selection, invalidation, the fit to the text and the spin box.
// Until the text is laid out and drawn line by line, a range or the caret invalidates
// the whole part, the fit only marks the part laid out and the spin box is only its
// flag.
#include "KRString.h"
#include "controls/KFEditTextPart.h"
#include "core/KFApplication.h"

namespace {

// The byte offset of a character index in the text (its length beyond the end).
uint32_t ByteOffset(const TKRString& text, uint32_t index)
{
    return KRUTF8CharOffset(text.GetCString(), static_cast<int32_t>(index));
}

} // namespace

// ---- the line table

void TKFEditTextPart::BreakLines(uint32_t firstLine)
{
    const uint32_t length = fText.GetCharCount();
    uint32_t p = 0;
    if (fLines.GetCount() > 0) {
        if (firstLine < 1)
            firstLine = 1;
        if (firstLine > fLines.GetCount())
            firstLine = fLines.GetCount();
        p = fLines[firstLine - 1].start;
        fLines.RemoveElements(firstLine - 1, fLines.GetCount() - (firstLine - 1));
        // A line that began past the end of a shorter text: the whole text again.
        if (p > length) {
            fLines.RemoveElements(0, fLines.GetCount());
            p = 0;
        }
    }
    // One pass over the bytes: the line break is a single byte, and every lead byte
    // starts one character.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(fText.GetCString());
    const uint32_t byteLength = fText.GetByteLength();
    uint32_t at = ByteOffset(fText, p);
    uint32_t index = p;
    for (;;) {
        uint32_t end = length;
        bool found = false;
        for (uint32_t b = at, i = index; b < byteLength; ++b) {
            if (!KRIsUTF8LeadByte(bytes[b]))
                continue;
            if (bytes[b] == KFEditTextLineBreak) {
                end = i;
                at = b + 1;
                found = true;
                break;
            }
            ++i;
        }
        if (!fLines.Append(TKFEditTextLine{p, end}))
            KRThrow(KRErrOutOfMemory, KFEditTextPartSourcePath, __LINE__);
        if (!found || end == length)
            return;
        p = end + 1;
        index = p;
    }
}

uint32_t TKFEditTextPart::FindLine(uint32_t index, uint32_t& start, uint32_t& end)
{
    const uint32_t length = fText.GetCharCount();
    if (index > length)
        index = length;
    const uint32_t count = fLines.GetCount();
    if (count == 0) {
        start = end = 0;
        return 1;
    }
    uint32_t line = count;
    if (index <= length / 2) {
        for (uint32_t i = 0; i < count; ++i)
            if (fLines[i].start <= index && index <= fLines[i].end) {
                line = i + 1;
                break;
            }
    } else {
        for (uint32_t i = count; i > 0; --i)
            if (fLines[i - 1].start <= index && index <= fLines[i - 1].end) {
                line = i;
                break;
            }
    }
    start = fLines[line - 1].start;
    end = fLines[line - 1].end;
    return line;
}

bool TKFEditTextPart::GetLineRange(uint32_t line, uint32_t& start, uint32_t& end)
{
    if (line < 1 || line > fLines.GetCount())
        return false;
    start = fLines[line - 1].start;
    end = fLines[line - 1].end;
    return true;
}

// ---- the selection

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
    fSelStart = start;
    fCaret = caret;
    fSelEnd = end;
    if (redraw)
        Invalidate();
    fCaretVisible = isEmpty;
    fCaretActive = isEmpty;
}

void TKFEditTextPart::Select(uint32_t start, uint32_t caret, uint32_t end)
{
    SetSelection(start, caret, end, true);
}

void TKFEditTextPart::InvalidateRange(IKRGraphicContext*, uint32_t from, uint32_t to)
{
    if (from != to)
        Invalidate();
}

void TKFEditTextPart::InvalidateCaret() { Invalidate(); }

// ---- layout and the spin box

void TKFEditTextPart::FitToText() { fLaidOut = 1; }

void TKFEditTextPart::ShowSpinBox()
{
    if (fSpinBoxShown || !fSpinBoxAllowed)
        return;
    fSpinBoxShown = 1;
}

void TKFEditTextPart::HideSpinBox(bool)
{
    if (!fSpinBoxShown)
        return;
    fSpinBoxShown = 0;
}
