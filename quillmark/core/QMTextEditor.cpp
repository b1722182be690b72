/*
 * Opens a text file in a window, follows whether the text differs from the file's, and writes it
 * back. The document reads and converts the bytes and passes the text to the window, which keeps a
 * copy as the loaded text; edits are compared with that copy, and a change is noted or taken back
 * when the result flips. Saving takes two steps: WriteFileItself keeps the text it took from the
 * window, and FileSaved makes it the new loaded text. The find converts between the edit text's
 * character positions and byte offsets.
 */
#include "core/QMTextEditor.h"

#include <cstring>
#include <vector>

#include "KRException.h"
#include "KRFile.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "controls/KFEditTextPart.h"
#include "core/KFAction.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"

namespace {

// The edit text counts characters by their UTF-8 lead bytes up to a zero byte; the
// find works on bytes, so positions go between the two the same way.
uint32_t ByteOffsetOf(const TKRString& text, uint32_t character)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.GetCString());
    const uint32_t length = text.GetByteLength();
    uint32_t counted = 0;
    for (uint32_t offset = 0; offset < length && bytes[offset]; ++offset) {
        if (!KRIsUTF8LeadByte(bytes[offset]))
            continue;
        // In "aéb", bytes 61 C3 A9 62, character 2 is at offset 3, as A9 is no lead byte and is
        // not counted. A character at or past the end gives the full byte length.
        if (counted == character)
            return offset;
        ++counted;
    }
    return length;
}

uint32_t CharacterAt(const TKRString& text, uint32_t byteOffset)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.GetCString());
    uint32_t counted = 0;
    // The reverse of ByteOffsetOf: offset 3 in "aéb" has the lead bytes 61 and C3 before it, so
    // the answer is 2.
    for (uint32_t offset = 0; offset < byteOffset && offset < text.GetByteLength() && bytes[offset];
         ++offset)
        if (KRIsUTF8LeadByte(bytes[offset]))
            ++counted;
    return counted;
}

void RaiseIf(KRErr result)
{
    if (result != KRNoErr)
        KR_THROW(result);
}

} // namespace

// ---- the document

QMTextEditor::QMTextEditor(IKRFile* file) : TKFFileDocument(file), fConvert(1), fHasWritten(0)
{
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadProgramPart(TKRDynamicString(TQMTextEditorWindow::kClassName), KFCode("Wind"),
                      QMTextEditorWindowID, part);
    TKRCountedPtr<TQMTextEditorWindow> window(dynamic_cast<TQMTextEditorWindow*>(part.Get()));
    // The cast gives null for a missing part and for one of another class; only the latter has
    // something to close before the error is raised.
    if (!window) {
        if (part)
            part->AsPart()->Close();
        KRThrow(KRErrBadParameter, QMTextEditorSourcePath, QMTextEditorLineNoWindow);
    }
    fWindow = window;
    AddWindow(window);
}

QMTextEditor::~QMTextEditor() = default;

void QMTextEditor::CreateWindows()
{
    if (!fWindow)
        return;
    fWindow->Show(true, true);
    fWindow->BringToFront();
}

void QMTextEditor::CloseOwnedWindow(TKFBaseWindow* window)
{
    // Both sides are compared as TKFBaseWindow pointers, since a base may sit at another address
    // within the object. With the reference dropped, later reads, writes and saves find fWindow
    // null and skip the window.
    if (window && window == static_cast<TKFBaseWindow*>(fWindow.Get()))
        fWindow = nullptr;
    TKFFileDocument::CloseOwnedWindow(window);
}

bool QMTextEditor::HandlesFileItself(int32_t, uint32_t) { return true; }

void QMTextEditor::ReadFileItself(IKRFile* file, uint32_t)
{
    if (!file)
        KRThrow(KRErrBadParameter, QMTextEditorSourcePath, QMTextEditorLineNoReadFile);
    TKRDynamicString text;
    {
        TKRfstream stream;
        RaiseIf(file->SetPermission(KRFilePermissionRead));
        RaiseIf(stream.OpenFile(file, KRFileStreamWindowSize, nullptr, KRTranscoderMacRoman));
        // The extra byte keeps the buffer non-empty, so data() can be used even for an empty file.
        const uint32_t length = stream.GetLength();
        // Taken with their length: a zero byte (a UTF-16 file has many) ends nothing.
        std::vector<char> bytes(static_cast<size_t>(length) + 1, 0);
        if (length > 0)
            stream.Read(bytes.data(), static_cast<int32_t>(length));
        // The stream's state is read before Close. After a failed read the error from Close is
        // preferred, with KRErrBadFormat when it has none; an error from Close after a good read
        // is not raised.
        const bool failed = stream.Failed();
        const KRErr closed = stream.Close();
        if (failed)
            KR_THROW(closed != KRNoErr ? closed : KRErrBadFormat);
        text.SetText(bytes.data(), length);
    }
    text.ConvertLineEnds(0);
    if (fConvert)
        text.TransliterateIfNeeded();
    if (fWindow)
        fWindow->LoadText(text);
}

void QMTextEditor::WriteFileItself(IKRFile* file, uint32_t)
{
    if (!file)
        KRThrow(KRErrBadParameter, QMTextEditorSourcePath, QMTextEditorLineNoWriteFile);
    // Cleared before anything can raise, so a failed write leaves FileSaved no text from an
    // earlier save to take over.
    fHasWritten = 0;
    TKRDynamicString shown;
    if (fWindow && fWindow->GetTextPart())
        shown = fWindow->GetTextPart()->GetText();
    TKRDynamicString text(shown);
    if (fConvert)
        text.TransliterateIfNeeded();
    text.ConvertLineEnds(2);

    TKRfstream stream;
    RaiseIf(file->SetPermission(KRFilePermissionWrite));
    RaiseIf(stream.OpenFile(file, KRFileStreamWindowSize, nullptr, KRTranscoderMacRoman));
    if (text.GetByteLength() > 0)
        stream.Write(text.GetCString(), static_cast<int32_t>(text.GetByteLength()));
    // Closed here so that a write that failed anywhere is raised before the file can
    // take the old one's place.
    RaiseIf(stream.Close());
    // The window's own text is kept, not the converted copy. With CR LF in it, "a\rb" on screen
    // would be compared with "a\r\nb" and seem changed right after the save.
    fWritten = shown;
    fHasWritten = 1;
}

void QMTextEditor::FileSaved(const TKRString& name)
{
    TKFFileDocument::FileSaved(name);
    if (fHasWritten && fWindow)
        fWindow->TextSaved(fWritten);
    fHasWritten = 0;
}

void QMCreateTextEditor(TKRCountedPtr<TKFDocument>& out, IKRFile* file)
{
    // Cleared before the constructor can raise, so the caller is not left with an earlier
    // document.
    out = nullptr;
    TKRCountedPtr<QMTextEditor> document;
    TKRCountedPtrOut<QMTextEditor>(&document).AdoptNew(new QMTextEditor(file));
    out = document.Get();
}

// ---- the window

const char TQMTextEditorWindow::kClassName[] = "TQMTextEditorWindow";

TQMTextEditorWindow::TQMTextEditorWindow() : TKFWindoidPart(KFWindoidKindDocument), fChanged(0) {}

TQMTextEditorWindow::~TQMTextEditorWindow() = default;

void TQMTextEditorWindow::Create(TKRCountedPtr<TQMTextEditorWindow>& out)
{
    TKRCountedPtrOut<TQMTextEditorWindow>(&out).AdoptNew(new TQMTextEditorWindow);
}

const char* TQMTextEditorWindow::GetClassName() { return kClassName; }

void TQMTextEditorWindow::ReadSubParts(TKRiostream& stream)
{
    // The base must read the part tree first; before that there are no parts to find by ID.
    TKFWindoidPart::ReadSubParts(stream);
    fText = dynamic_cast<TKFEditTextPart*>(FindPartByIDPtr(QMTextEditorTextID, nullptr));
    if (!fText)
        KRThrow(KRErrBadParameter, QMTextEditorSourcePath, QMTextEditorLineNoText);
    fFindField = dynamic_cast<TKFEditTextPart*>(FindPartByIDPtr(QMTextEditorFindTextID, nullptr));
    if (!fFindField)
        KRThrow(KRErrBadParameter, QMTextEditorSourcePath, QMTextEditorLineNoFindText);
}

bool TQMTextEditorWindow::DiffersFromLoaded() const
{
    return fText && fText->GetText() != fLoadedText;
}

int32_t QMTrackTextChange(bool differs, uint8_t& changed, int32_t change)
{
    // Only a flip of the flag gives a note. With "ab" loaded, typing "abc" answers the given
    // change, going on to "abcd" answers 0, and returning to "ab" answers KFUndoCommand.
    if (differs == (changed != 0))
        return 0;
    changed = differs ? 1 : 0;
    return differs ? change : KFUndoCommand;
}

void TQMTextEditorWindow::TrackChange(int32_t change)
{
    if (const int32_t note = QMTrackTextChange(DiffersFromLoaded(), fChanged, change))
        NoteChange(note);
}

bool TQMTextEditorWindow::CanClose()
{
    // Catches a difference that no value message has reported, and notes it before the base makes
    // its own test.
    if (DiffersFromLoaded() && !fChanged) {
        fChanged = 1;
        NoteChange(QMTextCloseChange);
    }
    return TKFWindoidPart::CanClose();
}

uint8_t TQMTextEditorWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && sender) {
        // The text and the Find button report through the same message code, so the sender tells
        // them apart. A change in the find field matches neither and only goes on to the base.
        if (fText && sender == fText->AsResponder()) {
            TrackChange(QMTextEditChange);
        } else if (auto* part = dynamic_cast<TKFLeafPart*>(sender)) {
            if (part->GetPartID() == static_cast<int32_t>(QMTextEditorFindButtonID))
                FindNext();
        }
    }
    return TKFWindoidPart::HandleMessage(code, sender, data);
}

void TQMTextEditorWindow::LoadText(const TKRString& text)
{
    if (!fText)
        return;
    // fLoadedText still holds the previous text during this call, so a change message sent from
    // here would be compared with the wrong copy.
    fText->SetValueAsString(text, true);
    fLoadedText = text;
    fChanged = 0;
}

void TQMTextEditorWindow::TextSaved(const TKRString& text)
{
    // Nothing is compared here. If the shown text has moved on since the write, the next edit or
    // CanClose finds it different from this copy and counts it.
    fLoadedText = text;
    fChanged = 0;
}

void TQMTextEditorWindow::FindNext() { QMSelectNextOccurrence(fText.Get(), fFindField.Get()); }

void QMSelectNextOccurrence(TKFEditTextPart* text, TKFEditTextPart* findField)
{
    if (!text || !findField)
        return;
    const TKRString& wanted = findField->GetText();
    // The find text ends at a zero byte, as the search takes it.
    const uint32_t wantedLength =
        static_cast<uint32_t>(strnlen(wanted.GetCString(), wanted.GetByteLength()));
    if (wantedLength == 0)
        return;
    const TKRString& shown = text->GetText();
    uint32_t start = 0, caret = 0, end = 0;
    text->GetSelection(start, caret, end);
    // Starting at the selection's end makes repeated finds move forward. The search does not wrap:
    // after the last hit the selection stays put.
    const int32_t at = shown.FindBytes(wanted, static_cast<int32_t>(ByteOffsetOf(shown, end)));
    if (at < 0)
        return;
    // In "éa éa" with the selection ending at character 2, the search for "éa" starts at byte 3
    // and hits at byte 4. Bytes 4 and 7 become characters 3 and 5, so 3 to 5 is selected with the
    // caret at 5.
    const uint32_t first = CharacterAt(shown, static_cast<uint32_t>(at));
    const uint32_t last = CharacterAt(shown, static_cast<uint32_t>(at) + wantedLength);
    text->SetSelection(first, last, last, true);
}
