// The clipboard commands, the focus changes that begin and end editing, and the commit
// of an edited value.
#include "KREventLoop.h"
#include "KRException.h"
#include "KRMenuBar.h"
#include "KRSystemUtilities.h"
#include "controls/KFEditTextPart.h"
#include "core/KFApplication.h"
#include "parts/KFClipboard.h"
#include "parts/KFStandardClippings.h"

namespace {

// Handed up to the window: draw what is pending now.
const TKRRect kDrawPendingNow(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

// The text of a 'text' clipping: every one holds the text's bytes.
void ClippingText(IKFClipping* clipping, TKRString& text)
{
    // A TKFTextClipping hands over its string; any other clipping is read as raw bytes below.
    if (auto* textClipping = dynamic_cast<TKFTextClipping*>(clipping)) {
        textClipping->GetText(text);
        return;
    }
    // Without data the string stays as the caller passed it, which in Paste is empty.
    if (clipping->GetData())
        text.SetText(static_cast<const char*>(clipping->GetData()), clipping->GetDataSize());
}

} // namespace

// ---- the selection

void TKFEditTextPart::GetSelectedText(TKRString& text)
{
    text.SetText("", 0);
    if (fSelStart < fSelEnd)
        text = TKRDynamicString(fText, fSelStart, fSelEnd - fSelStart);
}

// The caret is reported between the two ends, the same order that SetSelection and Select take
// their arguments in.
void TKFEditTextPart::GetSelection(uint32_t& start, uint32_t& caret, uint32_t& end) const
{
    start = fSelStart;
    caret = fCaret;
    end = fSelEnd;
}

void TKFEditTextPart::SelectAll(bool redraw)
{
    const uint32_t length = fText.GetCharCount();
    SetSelection(0, length, length, redraw);
}

// ---- the clipboard

IKFClipboard* TKFEditTextPart::RequireClipboard(int32_t line)
{
    // A missing application and a missing clipboard both throw, so callers use the result without
    // a null test. The line passed in is the caller's, which makes the exception point at the
    // command that failed.
    TKFApplication* application = KFGetApplication();
    IKFClipboard* clipboard = application ? application->GetClipboard() : nullptr;
    if (!clipboard)
        KRThrow(KRErrBadParameter, KFEditTextPartSourcePath, line);
    return clipboard;
}

// Returns false when nothing is selected, and DoCommand passes that on as a command not handled.
// The clipboard is filled before a cut removes anything, so an exception on the way leaves the
// text whole.
bool TKFEditTextPart::CopySelection(bool cut)
{
    // Nothing selected leaves the clipboard as it is: what the user copied before, here
    // or in another program, stays there.
    if (fSelStart == fSelEnd)
        return false;
    IKFClipboard* clipboard = RequireClipboard(__LINE__);
    TKRDynamicString selected;
    GetSelectedText(selected);
    TKRCountedPtr<IKFClipping> clipping;
    KFNewTextClipping(clipping, selected);
    if (!clipping)
        KRThrow(KRErrOutOfMemory, KFEditTextPartSourcePath, __LINE__);
    clipboard->SetClipping(clipping, 0);
    if (!cut)
        return true;
    // The damage is taken while the old text is still laid out, and runs to the end because
    // everything after the cut moves.
    InvalidateText(fSelStart, fText.GetCharCount());
    ReplaceText(fSelStart, fSelEnd, TKRDynamicString());
    return true;
}

bool TKFEditTextPart::Paste()
{
    IKFClipboard* clipboard = RequireClipboard(__LINE__);
    TKRCountedPtr<IKFClipping> clipping;
    TKRDynamicString text;
    // Both a success code and a clipping are needed; either one missing ends in the beep.
    bool accepted = clipboard->GetClipping(KFFlavorText, clipping, 0) == KRNoErr && clipping;
    if (accepted) {
        ClippingText(clipping, text);
        // A full text field refuses a paste at a bare caret, but with a selection the paste goes
        // on, since it also removes text.
        if (fInfo.textKind == KFEditTextKindText && fSelStart == fSelEnd &&
            static_cast<int64_t>(fText.GetCharCount()) >= fInfo.maxLength)
            accepted = false;
        const uint32_t filter = GetInsertFilter();
        const uint32_t count = text.GetCharCount();
        // One refused character refuses the whole paste: "12a" in a number field without units
        // inserts nothing, not "12".
        for (uint32_t i = 0; accepted && i < count; ++i)
            accepted = IsCharAllowed(text.GetCharAt(static_cast<int32_t>(i)), filter);
    }
    if (!accepted) {
        // The beep is the command's answer: it goes no further.
        KRBeep(KFEditTextBeepDuration);
        return true;
    }
    // ReplaceText moves the selection behind the new text, so the start is kept here for the
    // damage.
    const uint32_t start = fSelStart;
    const uint32_t oldLength = fText.GetCharCount();
    ReplaceText(fSelStart, fSelEnd, text);
    const uint32_t newLength = fText.GetCharCount();
    // The longer of the two lengths also covers what a shrinking text leaves on screen: 10
    // characters that become 6 are redrawn up to 10.
    InvalidateText(start, newLength > oldLength ? newLength : oldLength);
    return true;
}

bool TKFEditTextPart::DoCommand(int32_t command)
{
    switch (command) {
    case KFCopyCommand:
        return CopySelection(false);
    case KFCutCommand:
        return CopySelection(true);
    case KFPasteCommand:
        return Paste();
    default:
        return TKFLeafPart::DoCommand(command);
    }
}

void TKFEditTextPart::DoUpdateCommands()
{
    TKFLeafPart::DoUpdateCommands();
    IKFClipboard* clipboard = RequireClipboard(__LINE__);
    if (fSelStart != fSelEnd) {
        KREnableCommand(KFCutCommand, true);
        KREnableCommand(KFCopyCommand, true);
    }
    TKRArray<uint32_t> flavors;
    clipboard->GetFlavors(flavors, false);
    // Only the presence of the text flavor counts here; Paste checks the characters themselves.
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == KFFlavorText) {
            KREnableCommand(KFPasteCommand, true);
            break;
        }
}

// ---- focus and editing

void TKFEditTextPart::RequestBringToFront(bool flag)
{
    if (flag) {
        TKFLeafPart::RequestBringToFront(true);
        BeginEditing();
        return;
    }
    // The damage comes first because EndEditing can collapse the selection it is measured from.
    if (IsEnabled() && IsShown()) {
        InvalidateText(fSelStart, fSelEnd);
        InvalidateCaret();
        EndEditing();
    }
    fCaretActive = 0;
    fCaretShown = 1;
}

void TKFEditTextPart::BeginEditing()
{
    // Only an empty selection shows a caret; a range is shown by its highlight.
    if (fSelStart == fSelEnd)
        fCaretActive = 1;
    InvalidateText(fSelStart, fSelEnd);
    InvalidateCaret();
    SendPartMessage(KFPartMessageEditingBegins, 0);
    KRSetTextEditing(true);
}

void TKFEditTextPart::EndEditing()
{
    // Read before anything below can change the count. RecordEdit sets it for a single-line part
    // only.
    uint8_t changed = fPendingEdits > 0;
    if (!fAlwaysShowSpinBox)
        HideSpinBox(true);
    if (fInfo.textKind == KFEditTextKindFourChar) {
        TKRDynamicString quoted;
        GetQuotedFourCharText(quoted);
        // The text is set again only if the quoted form differs from what was typed.
        if (quoted != fText) {
            TOwnValueScope own(*this);
            SetValue(&quoted, KFValueTypeString, true, true);
        }
    }
    if (!fMultiLine)
        Select(fCaret, fCaret, fCaret);
    fCaretActive = 0;
    // With fNotifyAlways the changes went out key by key from HandleCommandKey, so nothing is
    // broadcast here.
    if (changed && !fNotifyAlways) {
        if (fInfo.textKind == KFEditTextKindInteger)
            fCachedValue = static_cast<float>(GetValueAsInt32());
        else if (fInfo.textKind == KFEditTextKindReal)
            fCachedValue = GetValueAsReal32();
        // Cleared before the broadcast, so a listener that leads back here finds no pending edit.
        fPendingEdits = 0;
        BroadcastValueChanged();
        ClearHistory();
    }
    // The message carries the address of a local variable, which a receiver may use only during
    // the call.
    SendPartMessage(KFPartMessageEditingEnds, reinterpret_cast<intptr_t>(&changed));
    KRSetTextEditing(false);
}

int32_t TKFEditTextPart::GetResignObstacle() { return Validate(fAlertOnInvalid != 0) ? 0 : 1; }

void TKFEditTextPart::HookSlot25(int32_t value)
{
    if (!fMultiLine)
        SelectAll(value != 0);
    AddUpdateRect(kDrawPendingNow);
}
