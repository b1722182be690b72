// The COMP editor: one component record ('COMP') as a form of eight fields, the family
// and class codes, the name, the second text, the version and its text, the description
// and the interface version.
#pragma once

#include <cstdint>

#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"

class TCOMPRecord;

// Where the COMP editor's errors are raised from, and the line it names.
constexpr const char* QMCOMPEditorSourcePath = "quillmark/editors/QMCOMPEditor";
constexpr int32_t QMCOMPEditorLineNoWindow = 117;

// The window's part tree in the program's resources.
constexpr int16_t QMCOMPWindowID = 12015;

// The fields' part IDs, in the record's order.
enum : uint32_t {
    QMCOMPFamilyID = 0x666D6C79,       // 'fmly'
    QMCOMPClassID = 0x636C7373,        // 'clss'
    QMCOMPNameID = 0x6E616D65,         // 'name'
    QMCOMPPropertiesID = 0x73756246,   // 'subF'
    QMCOMPVersionID = 0x76657273,      // 'vers'
    QMCOMPShortTextID = 0x73747256,    // 'strV'
    QMCOMPDescriptionID = 0x626C6168,  // 'blah'
    QMCOMPRecordVersionID = 0x61706956 // 'apiV'
};
constexpr uint32_t QMCOMPFieldCount = 8;

class QMCOMPEditor : public QMEditor {
public:
    QMCOMPEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMCOMPEditor() override;

    // 'Wind' 12015 of the program's resources with TQMCOMPWindow's own class switched on,
    // titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

class TQMCOMPWindow : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMCOMPWindow();
    ~TQMCOMPWindow() override;
    static void Create(TKRCountedPtr<TQMCOMPWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // The record read whole, then the eight fields filled (none when one is missing); a
    // record the bytes do not hold raises KRErrBadFormat.
    void LoadData(const void* bytes, uint32_t size) override;
    // The fields as a record (an empty one when a field is missing); the history goes.
    // Null and size 0 when the record could not be written.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then the eight fields; a missing one stays null.
    void ReadSubParts(TKRiostream& stream) override;
    // A field being edited hands its value in first.
    bool CanClose() override;
    void Disconnect() override;
    using TQMEditorWindow::HandleMessage;
    // Every field's change marks the resource changed.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // The field of the record's position (0 to 7), or null.
    TKFLeafPart* GetField(uint32_t index) const;
    bool IsBusy() const { return fBusy != 0; }

private:
    bool HasAllFields() const;
    void ShowRecord(const TCOMPRecord& record);
    void ReadRecord(TCOMPRecord& record);

    uint8_t fBusy;
    TKRCountedPtr<TKFLeafPart> fFields[QMCOMPFieldCount];
};
