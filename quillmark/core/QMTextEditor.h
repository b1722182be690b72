// The text document: a plain text file (such as a string table the localizer tools
// write) open in one window with an editable text ('RTxt') and a find field ('FTxt')
// with its button ('Find'). The document reads and writes the file's bytes itself: its
// line ends are single CRs while it is open and CR LF in the file, with no signature.
// The window tells the document whether the text differs from the one last read or
// saved.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "core/KFFileDocument.h"
#include "windows/KFWindoidPart.h"

class TKFEditTextPart;
class TQMTextEditorWindow;

// Where the text document's errors are raised from, and the lines they name.
constexpr const char* QMTextEditorSourcePath = "quillmark/core/QMTextEditor";
enum : int32_t {
    QMTextEditorLineNoWindow = 31,
    QMTextEditorLineNoReadFile = 67,
    QMTextEditorLineNoWriteFile = 88,
    QMTextEditorLineNoText = 123,
    QMTextEditorLineNoFindText = 126,
};

// The window's part tree in the program's resources, and its parts.
constexpr int16_t QMTextEditorWindowID = 12017;
constexpr uint32_t QMTextEditorTextID = 0x52547874;       // 'RTxt'
constexpr uint32_t QMTextEditorFindTextID = 0x46547874;   // 'FTxt'
constexpr uint32_t QMTextEditorFindButtonID = 0x46696E64; // 'Find'

// The changes the window notes: the text differs from the loaded one (23246), or was
// found different only when the window is asked to close (1).
constexpr int32_t QMTextEditChange = 23246;
constexpr int32_t QMTextCloseChange = 1;

class QMTextEditor : public TKFFileDocument {
public:
    // The file document on the file, then 'Wind' 12017 of the program's resources as its
    // window; one that is missing or of another class raises KRErrBadParameter.
    explicit QMTextEditor(IKRFile* file);
    ~QMTextEditor() override;

    // The window shown and brought to the front.
    void CreateWindows() override;
    // The document's window lets go of it first.
    void CloseOwnedWindow(TKFBaseWindow* window) override;
    // Both ways.
    bool HandlesFileItself(int32_t direction, uint32_t fileType) override;
    // Every byte of the file becomes the text, with its line ends made single CRs. A
    // file that cannot be read raises its error.
    void ReadFileItself(IKRFile* file, uint32_t fileType) override;
    // The text with CR LF line ends, its bytes as they are, into the file the safe save
    // hands over. A failed open or write raises, so the old file stays.
    void WriteFileItself(IKRFile* file, uint32_t fileType) override;
    // The framework's, then the text written is the window's loaded text.
    void FileSaved(const TKRString& name) override;

    TQMTextEditorWindow* GetTextWindow() const { return fWindow.Get(); }
    bool ConvertsCodePage() const { return fConvert != 0; }

private:
    TKRCountedPtr<TQMTextEditorWindow> fWindow;
    uint8_t fConvert;
    // The window's text as the last write took it, until the save is over.
    TKRDynamicString fWritten;
    uint8_t fHasWritten;
};

class TQMTextEditorWindow : public TKFWindoidPart {
public:
    static const char kClassName[];

    // A document windoid.
    TQMTextEditorWindow();
    ~TQMTextEditorWindow() override;
    static void Create(TKRCountedPtr<TQMTextEditorWindow>& out);
    const char* GetClassName() override;

    // The windoid's, then 'RTxt' and 'FTxt'; a missing one raises KRErrBadParameter.
    void ReadSubParts(TKRiostream& stream) override;
    // A text that differs and was not yet counted is counted (change 1), then the
    // framework's test.
    bool CanClose() override;
    using TKFWindoidPart::HandleMessage;
    // A change of 'RTxt' is counted against the loaded text; 'Find' selects the next
    // occurrence of the find text. Every message then takes the windoid's way.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // The text shown (no message 5 goes out) and kept as the loaded text.
    void LoadText(const TKRString& text);
    // After a save: the text written is the loaded one and nothing is counted.
    void TextSaved(const TKRString& text);
    // Searches the text for the find field's bytes, case counting, from the end of the
    // selection; a hit is selected with the caret at its end, a miss changes nothing.
    void FindNext();

    TKFEditTextPart* GetTextPart() const { return fText.Get(); }
    TKFEditTextPart* GetFindField() const { return fFindField.Get(); }
    const TKRDynamicString& GetLoadedText() const { return fLoadedText; }
    bool IsChanged() const { return fChanged != 0; }

private:
    // Whether the text is the loaded one; the change count follows: 1101 when it
    // became so again, the change once when it first differs.
    void TrackChange(int32_t change);
    bool DiffersFromLoaded() const;

    TKRCountedPtr<TKFEditTextPart> fText;
    TKRCountedPtr<TKFEditTextPart> fFindField;
    TKRDynamicString fLoadedText;
    uint8_t fChanged;
};

// The next occurrence of the find field's bytes in the text selected, case counting,
// from the end of the selection, the caret at its end; a miss or an empty find text
// changes nothing.
void QMSelectNextOccurrence(TKFEditTextPart* text, TKFEditTextPart* findField);
// A text window's own change flag after an edit: turned on when its text now differs from
// the saved one, off when it is the saved one again. Answers the change to note (the
// given one when the flag turned on, Undo when it turned off), or 0 for none: a window
// takes back only a change it counted.
int32_t QMTrackTextChange(bool differs, uint8_t& changed, int32_t change);

// The application's text document on the file, its window from the program's
// resources; a failure raises and leaves out empty.
void QMCreateTextEditor(TKRCountedPtr<TKFDocument>& out, IKRFile* file);
