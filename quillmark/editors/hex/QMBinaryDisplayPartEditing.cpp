// Editing in the display: the keys, paste and the mouse.
#include "editors/hex/QMBinaryDisplayPart.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRIdleTimer.h"
#include "KRMenuBar.h"
#include "controls/KFEditTextPart.h"
#include "core/KFApplication.h"
#include "editors/hex/QMBinaryDisplayActions.h"
#include "editors/hex/QMHexEditor.h"
#include "parts/KFClipboard.h"

namespace {

// Turns keys, pasted text and clicks into edits of the block or moves of the selection. The edits
// share one order: the edit run is opened, the affected range invalidated, the selected bytes
// deleted, new bytes inserted if there are any, and the caret placed. Typing and paste leave the
// run open, so that what follows joins the same undo step, while arrows and deletions end it. In
// hexadecimal mode a byte takes two keys, and fNibbleCount carries the state from one to the next.
enum : uint16_t {
    kBackspaceKey = 8,
    kLineFeedKey = 10,
    kReturnKey = 13,
    kLeftKey = 28,
    kRightKey = 29,
    kUpKey = 30,
    kDownKey = 31,
    kDeleteKey = 127,
};

// The digit of a hexadecimal key, or -1.
int32_t HexDigit(uint16_t key)
{
    if (key >= '0' && key <= '9')
        return key - '0';
    if (key >= 'a' && key <= 'f')
        return key - 'a' + 10;
    if (key >= 'A' && key <= 'F')
        return key - 'A' + 10;
    return -1;
}

// Null when there is no application; Paste then does nothing, while DoUpdateCommands throws.
IKFClipboard* ApplicationClipboard()
{
    TKFApplication* application = KFGetApplication();
    return application ? application->GetClipboard() : nullptr;
}

} // namespace

// ---- keys

bool TQMBinaryDisplayPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!fData || !event)
        return TKFLeafPart::HandleCommandKey(event);
    const uint16_t key = static_cast<uint16_t>(event->character);
    bool forward = false;
    switch (key) {
    case kLeftKey:
    case kRightKey:
    case kUpKey:
    case kDownKey:
        HandleArrow(key, event->modifiers.shift != 0);
        // Moving right or down reveals the selection by its end; the other keys leave forward
        // false.
        forward = key == kRightKey || key == kDownKey;
        break;
    case kBackspaceKey:
        Backspace();
        break;
    case kDeleteKey:
        ForwardDelete();
        break;
    default:
        // A key that is no digit or character in the current mode goes on to the base part, with
        // the block untouched.
        if (!TypeKey(key))
            return TKFLeafPart::HandleCommandKey(event);
        // The first digit of a byte waits for the second.
        if (fMode == QMBinaryModeHex && fNibbleCount == 1)
            return true;
        break;
    }
    RevealSelection(forward);
    return true;
}

// With shift only the end moves; without it the selection collapses to a caret counted from its
// start, so right turns 4 to 9 into a caret at 5. The sums are signed and 64 bits wide: left at 0
// gives -1, which SetSelection clamps, where an unsigned offset would wrap to a huge one.
bool TQMBinaryDisplayPart::HandleArrow(uint16_t key, bool shift)
{
    const int64_t start = fSelStart;
    const int64_t end = fSelEnd;
    const int64_t line = fBytesPerLine;
    switch (key) {
    case kLeftKey:
        shift ? SetSelection(start, end - 1, true, true)
              : SetSelection(start - 1, start - 1, true, true);
        break;
    case kRightKey:
        shift ? SetSelection(start, end + 1, true, true)
              : SetSelection(start + 1, start + 1, true, true);
        break;
    case kUpKey:
        shift ? SetSelection(start, end - line, true, true)
              : SetSelection(start - line, start - line, true, true);
        break;
    default:
        shift ? SetSelection(start, end + line, true, true)
              : SetSelection(start + line, start + line, true, true);
        break;
    }
    return true;
}

// Has to run before DeleteSelection, while the selection and fData->length still include the bytes
// that go; afterwards the range would stop short of the old end.
void TQMBinaryDisplayPart::InvalidateDeletion()
{
    // Everything after the deleted bytes moves.
    InvalidateRange(fSelStart, fData->length);
}

// The start must not lie behind the end, because the difference is unsigned. The end is set
// directly and not through SetSelection, which would clear the nibble count TypeKey needs between
// two digits. An empty selection deletes nothing.
void TQMBinaryDisplayPart::DeleteSelection()
{
    DeleteBytes(fSelStart, fSelEnd - fSelStart);
    fSelEnd = fSelStart;
}

void TQMBinaryDisplayPart::Backspace()
{
    OpenEditRun();
    uint32_t caret = fSelStart;
    // A caret at 5 deletes byte 4 and moves to 4. A selection is deleted whole, and a caret at 0
    // takes the second branch with a count of 0, which DeleteBytes ignores.
    if (fSelStart == fSelEnd && fSelStart > 0) {
        InvalidateRange(fSelStart, fData->length);
        DeleteBytes(fSelStart - 1, 1);
        caret = fSelStart - 1;
    } else {
        InvalidateDeletion();
        DeleteSelection();
    }
    // Ends the run, so that the next edit begins a new undo step.
    SetSelection(caret, caret, true, true);
}

void TQMBinaryDisplayPart::ForwardDelete()
{
    OpenEditRun();
    // The byte behind the caret goes and the caret stays. At the end of the data there is no such
    // byte, and the second branch has nothing to delete.
    if (fSelStart == fSelEnd && fSelStart < fData->length) {
        InvalidateRange(fSelStart, fData->length);
        DeleteBytes(fSelStart, 1);
    } else {
        InvalidateDeletion();
        DeleteSelection();
    }
    SetSelection(fSelStart, fSelStart, true, true);
}

bool TQMBinaryDisplayPart::TypeKey(uint16_t key)
{
    int32_t digit = -1;
    uint8_t byte = 0;
    if (fMode == QMBinaryModeHex) {
        digit = HexDigit(key);
        if (digit < 0)
            return false;
    } else {
        // Character mode takes printable ASCII, return and line feed; return is stored as the byte
        // 13.
        if (!((key >= 0x20 && key <= 0x7E) || key == kReturnKey || key == kLineFeedKey))
            return false;
        byte = static_cast<uint8_t>(key & 0xFF);
    }
    OpenEditRun();
    // A typed byte in place of one selected byte moves nothing after it.
    if (fSelEnd - fSelStart == 1)
        InvalidateRange(fSelStart, fSelEnd);
    else
        InvalidateRange(fSelStart, fData->length);
    DeleteSelection();
    const uint32_t start = fSelStart;
    if (fMode != QMBinaryModeHex) {
        InsertBytes(start, 1, &byte);
        InvalidateRange(start, start + 1);
        // The run stays open here, which is what makes several typed characters one undo step.
        SetSelection(start + 1, start + 1, false, true);
        return true;
    }
    ++fNibbleCount;
    // The first digit is inserted as the high half of a new byte: A gives A0. The caret stays
    // before that byte and SetSelection is not called, so the count is still 1 when the next key
    // comes.
    if (fNibbleCount == 1) {
        const uint8_t high = static_cast<uint8_t>(digit << 4);
        InsertBytes(start, 1, &high);
        return true;
    }
    if (start < fData->length) {
        // The second digit fills the low half, still zero from the first: A0 with 5 gives A5.
        fData->bytes[start] = static_cast<uint8_t>(fData->bytes[start] | digit);
        // This write does not go through InsertBytes, so the version is raised by hand for the
        // other part to notice, and taken as shown here because this part invalidates the byte
        // itself.
        ++fData->version;
        fShownVersion = fData->version;
        InvalidateRange(start, start + 1);
    }
    // Moves past the finished byte and clears the nibble count, so the next digit starts a new
    // one.
    SetSelection(start + 1, start + 1, false, true);
    return true;
}

// ---- paste

bool TQMBinaryDisplayPart::DoCommand(int32_t command)
{
    if (command != KFPasteCommand)
        return TKFLeafPart::DoCommand(command);
    Paste();
    return true;
}

void TQMBinaryDisplayPart::Paste()
{
    IKFClipboard* clipboard = ApplicationClipboard();
    if (!clipboard || !fData)
        return;
    TKRCountedPtr<IKFClipping> clipping;
    if (clipboard->GetClipping(KFFlavorText, clipping, 0) != KRNoErr || !clipping)
        return;
    // A text clipping holds the text's UTF-8 bytes.
    const uint8_t* bytes = static_cast<const uint8_t*>(clipping->GetData());
    // The bytes go in as they are in both modes: pasting the text "41" into the hexadecimal part
    // inserts 34 31, not the single byte 41.
    const uint32_t count = bytes ? clipping->GetDataSize() : 0;
    OpenEditRun();
    InvalidateRange(fSelStart, fData->length);
    DeleteSelection();
    const uint32_t start = fSelStart;
    InsertBytes(start, count, bytes);
    InvalidateRange(start, start + count);
    // Added in 64 bits, so that the sum reaches SetSelection's clamp without wrapping.
    SetSelection(uint64_t(start) + count, uint64_t(start) + count, false, true);
    RevealSelection(false);
}

void TQMBinaryDisplayPart::DoUpdateCommands()
{
    TKFLeafPart::DoUpdateCommands();
    IKFClipboard* clipboard = ApplicationClipboard();
    if (!clipboard)
        KRThrow(KRErrBadParameter, QMHexEditorSourcePath, QMHexEditorLineNoClipboard);
    TKRArray<uint32_t> flavors;
    clipboard->GetFlavors(flavors, false);
    for (uint32_t i = 0; i < flavors.GetCount(); ++i) {
        // One text flavor is enough to enable Paste, the same flavor Paste asks the clipboard for.
        if (flavors[i] == KFFlavorText) {
            KREnableCommand(KFPasteCommand, true);
            return;
        }
    }
}

// ---- the mouse

void TQMBinaryDisplayPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                           TKRPlatformEvent*)
{
    // Cleared first, so that a click in the margin, x = 20 included, returns with the default
    // pair.
    result = TKFFlagPair();
    // The line numbers take no click.
    if (fMode == QMBinaryModeHex && point.x <= QMBinaryHexMargin)
        return;
    // The click gives the display the keys, also in a window that was behind (the window
    // keeps it as its first responder when it comes forward), and the caret shows at once
    // instead of waiting for a blink.
    BecomeFirstResponder();
    fCaretTick = KRCurrentTick();
    fCaretVisible = 1;
    // The action receives the starting point and does the selecting from here on.
    PostAction(new TQMBinaryDisplaySelectMouseAction(this, GetHistoryOwner(), point));
    result = TKFFlagPair(true, true);
}
