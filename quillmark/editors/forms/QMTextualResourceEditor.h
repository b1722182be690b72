// The textual resource editor: any resource's bytes as one editable text, above all the
// token text of the part resources, for editing them as text rather than visually. The
// text goes back with a zero byte after it; 'Rvrt' brings back the text as last loaded
// or saved, and 'Find' looks for the find field's text.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"

class TKFEditTextPart;

// Where the textual editor's errors are raised from, and the lines they name.
constexpr const char* QMTextualEditorSourcePath = "quillmark/editors/QMTextualResourceEditor";
enum : int32_t {
    QMTextualEditorLineNoWindow = 151,
    QMTextualEditorLineNoText = 179,
    QMTextualEditorLineNoFindText = 182,
    QMTextualEditorLineNoRevert = 185,
};

// The window's part tree in the program's resources, and its parts.
constexpr int16_t QMTextualEditorWindowID = 12010;
constexpr uint32_t QMTextualTextID = 0x52547874;     // 'RTxt'
constexpr uint32_t QMTextualFindTextID = 0x46547874; // 'FTxt'
constexpr uint32_t QMTextualRevertID = 0x52767274;   // 'Rvrt'
constexpr uint32_t QMTextualFindID = 0x46696E64;     // 'Find'

// The change the window notes when the text first differs from the saved one.
constexpr int32_t QMTextualEditChange = 23246;

class QMTextualResourceEditor : public QMEditor {
public:
    QMTextualResourceEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMTextualResourceEditor() override;

    // 'Wind' 12010 of the program's resources with the window's own class switched on,
    // titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

class TQMTextualResourceEditorInterface : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMTextualResourceEditorInterface();
    ~TQMTextualResourceEditorInterface() override;
    static void Create(TKRCountedPtr<TQMTextualResourceEditorInterface>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // The bytes as the text, one trailing zero byte left out (the one a save put there).
    // The text shown is the saved text; nothing is counted as a change.
    void LoadData(const void* bytes, uint32_t size) override;
    // The text and a zero byte; the text becomes the saved one.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then 'RTxt', 'FTxt' and 'Rvrt'; a missing one raises
    // KRErrBadParameter.
    void ReadSubParts(TKRiostream& stream) override;
    // A text that differs and was not counted yet is counted, then the framework's test.
    bool CanClose() override;
    using TQMEditorWindow::HandleMessage;
    // Changes of 'RTxt' are counted against the saved text; 'Rvrt' and 'Find'.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // 'RTxt' back to the saved text; a change counted is taken back.
    void RevertText();
    // The next occurrence of the find field's text selected (byte-wise, case counting,
    // from the selection's end); a miss changes nothing.
    void FindNext();

    TKFEditTextPart* GetTextPart() const { return fText.Get(); }
    TKFEditTextPart* GetFindField() const { return fFindField.Get(); }
    const TKRDynamicString& GetSavedText() const { return fSavedText; }
    bool IsChanged() const { return fChanged != 0; }

private:
    bool DiffersFromSaved() const;
    // 1101 when the text is the saved one again (only for a change counted here), the
    // change once when it first differs.
    void TrackChange();

    TKRCountedPtr<TKFEditTextPart> fText;
    TKRCountedPtr<TKFEditTextPart> fFindField;
    TKRCountedPtr<TKFLeafPart> fRevert;
    TKRDynamicString fSavedText;
    uint8_t fChanged;
};
