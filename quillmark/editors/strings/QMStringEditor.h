// The string-list editor: a 'STR#' resource, an ordered list of short texts, edited row
// by row. Each row is a small part tree of the program's resources ('Node' 204) with
// the string's position ('SIdx') and an edit text holding the string ('SEnt'); the
// buttons 'NewS' and 'DelS' add and delete rows. Adding, deleting and changing a string
// are undoable in the window's history.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"
#include "parts/KFNodePart.h"

class TKFEditTextPart;

// Where the string-list editor's errors are raised from, and the lines they name.
constexpr const char* QMStringEditorSourcePath = "quillmark/editors/QMStringEditor";
enum : int32_t {
    QMStringEditorLineNoWindow = 285,
    QMStringEditorLineNoList = 316,
    QMStringEditorLineNoDeleteButton = 318,
    QMStringEditorLineNoRow = 372,
};

// The program's part trees and the parts the window finds.
constexpr int16_t QMStringWindowID = 12013;
constexpr int16_t QMStringRowID = 204;
constexpr uint32_t QMStringListID = 0x534C6973;   // 'SLis'
constexpr uint32_t QMNewStringID = 0x4E657753;    // 'NewS'
constexpr uint32_t QMDeleteStringID = 0x44656C53; // 'DelS'
constexpr uint32_t QMStringIndexID = 0x53496478;  // 'SIdx'
constexpr uint32_t QMStringEntryID = 0x53456E74;  // 'SEnt'
// The part ID of the first row; row i has 2000 + i.
constexpr int32_t QMFirstStringRowID = 2000;
// The longest string of the record: its length is one byte.
constexpr uint32_t QMLongestString = 255;

// The commands of the undoable edits.
enum : int32_t {
    QMStringChangeCommand = 31006,
    QMStringNewCommand = 31007,
    QMStringDeleteCommand = 31008,
};

class QMStringEditor : public QMEditor {
public:
    QMStringEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMStringEditor() override;

    // 'Wind' 12013 of the program's resources with TQMStringWindow's own class switched
    // on, titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

// A row of the list: a node part of its own class name.
class TQMStringEntryNodePart : public TKFNodePart {
public:
    static const char kClassName[];
    static void Create(TKRCountedPtr<TQMStringEntryNodePart>& out);
    const char* GetClassName() override;
};

class TQMStringWindow : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMStringWindow();
    ~TQMStringWindow() override;
    static void Create(TKRCountedPtr<TQMStringWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // One row per string of the record, the last one focused. A count of 0 or from
    // 0x8000 up is an empty list; a count or a length reaching past the bytes is
    // refused (KRErrBadFormat) before any row changes. The rows shown before and the
    // history go.
    void LoadData(const void* bytes, uint32_t size) override;
    // The record of the strings (Mac OS Roman, 2 + the lengths + 1 each); the history
    // is cleared once it is made.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then 'SLis' kept and 'DelS' disabled.
    void ReadSubParts(TKRiostream& stream) override;
    // A row being edited hands its text in first, counted as a change but not recorded.
    bool CanClose() override;
    using TQMEditorWindow::HandleMessage;
    // Message 5 of 'DelS', 'NewS' and 'SEnt'.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // ---- the rows
    // A new row after position after (-1: first) holding the text, focused.
    void AddString(int32_t after, const TKRString& text);
    // Nothing outside the rows.
    void RemoveString(int32_t position);
    void SetString(int32_t position, const TKRString& text);
    // The edit text of the row at the position, else of the one before, takes the focus.
    void FocusRow(int32_t position);
    // Part IDs 2000 + i and the shown positions i + 1.
    void RenumberRows();
    // The row of the focused edit text or part, else the last row; -1 for none.
    int32_t CurrentRow();

    uint32_t CountStrings() const { return fStrings.GetCount(); }
    const TKRDynamicString& GetString(uint32_t position) const { return fStrings[position]; }
    TKFNodePart* GetList() const { return fList.Get(); }
    // Null outside the rows.
    TKFNodePart* GetRow(int32_t position) const;
    TKFEditTextPart* GetRowEntry(int32_t position) const;
    // The height of a row of one line, as 'Node' 204 has it.
    int32_t GetRowHeight() const { return fRowHeight; }

private:
    // The text into the row's edit text and the row as tall as its lines.
    void ShowInRow(TKFLeafPart* row, const TKRString& text);
    void EnableDelete(bool enabled);
    // Every row and string gone (a new load).
    void RemoveAllRows();
    // A row per string after the last, each numbered as it comes, the last focused.
    void LoadRows(const TKRClassArray<TKRDynamicString>& strings);
    // Part ID 2000 + position and the shown position + 1.
    void NumberRow(TKFLeafPart* row, int32_t position);
    // The focus out of the row, its report ignored.
    void TakeFocusFrom(TKFLeafPart* row);

    TKRCountedPtr<TKFNodePart> fList;
    TKRClassArray<TKRDynamicString> fStrings;
    int32_t fRowCounter;
    uint8_t fSyncing;
    uint8_t fCommitting;
    int32_t fRowHeight;
};

// Text cut where its Mac OS Roman form would pass 255 bytes: what a row keeps.
void QMCutString(TKRString& text);
