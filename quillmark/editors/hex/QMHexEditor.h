// The hex editor: the editor of any resource's raw bytes, opened for every type no other
// editor lists. Its window owns one copy of the bytes and shows it twice, as
// hexadecimal digits ('HexD') and as characters ('AscD'), with the selection as two
// byte offsets ('SelT'). Edits are undoable in the window's history; saving hands the
// bytes back to the editor base.
#pragma once

#include <cstdint>

#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"
#include "editors/hex/QMBinaryDisplayPart.h"

class TKFStaticTextPart;

// Where the hex editor's errors are raised from, and the lines they name.
constexpr const char* QMHexEditorSourcePath = "quillmark/editors/QMHexEditor";
enum : int32_t {
    QMHexEditorLineNoWindow = 289,
    QMHexEditorLineNoHexPart = 334,
    QMHexEditorLineNoTextPart = 337,
    QMHexEditorLineNoSelectionText = 340,
    QMHexEditorLineNoBytes = 369,
    QMHexEditorLineNoClipboard = 1339,
};

// The window's part tree in the program's resources, and its parts.
constexpr int16_t QMHexWindowID = 12008;
constexpr uint32_t QMHexPartID = 0x48657844;       // 'HexD'
constexpr uint32_t QMTextPartID = 0x41736344;      // 'AscD'
constexpr uint32_t QMSelectionTextID = 0x53656C54; // 'SelT'

// The change the window notes for an edit of its bytes.
constexpr int32_t QMHexDataChange = 23231;

class QMHexEditor : public QMEditor {
public:
    QMHexEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMHexEditor() override;

    // 'Wind' 12008 of the program's resources with TQMHexWindow's own class switched on,
    // titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

class TQMHexWindow : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMHexWindow();
    // The bytes are freed, the parts let go.
    ~TQMHexWindow() override;
    static void Create(TKRCountedPtr<TQMHexWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // A copy of the bytes shown in both parts, the history cleared; an empty resource
    // opens with room for one step of 20 bytes.
    void LoadData(const void* bytes, uint32_t size) override;
    // A copy of the bytes (a block even for none); the window's history is cleared.
    void* GetData(uint32_t& size) override;

    // ---- the part tree
    // The windoid's, then 'HexD' (mode 0), 'AscD' (mode 1) and 'SelT'.
    void ReadSubParts(TKRiostream& stream) override;
    using TQMEditorWindow::HandleMessage;
    // The parts' notices: 23261 an edit, 23262 an undo, 23263 a new selection.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    TQMBinaryDisplayPart* GetHexPart() const { return fHexPart.Get(); }
    TQMBinaryDisplayPart* GetTextPart() const { return fTextPart.Get(); }
    TKFStaticTextPart* GetSelectionText() const { return fSelectionText.Get(); }
    const QMBinaryData& GetBlock() const { return fData; }

private:
    // The other part takes the sender's selection, the window is drawn and the text
    // shows the selection.
    void FollowSelection(TKFResponder* sender);

    QMBinaryData fData;
    TKRCountedPtr<TQMBinaryDisplayPart> fHexPart;
    TKRCountedPtr<TQMBinaryDisplayPart> fTextPart;
    TKRCountedPtr<TKFStaticTextPart> fSelectionText;
};
