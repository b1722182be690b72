// The editor of the record resources that hold a few user-visible strings among other
// data ('TABS', 'TBAR', 'Prop', 'DBoo', 'Room', '3Dou', '3Din', 'movi', 'PMap'). The
// type's string mapper reads the record and lists its strings; the window shows one
// labelled edit field per string (a row of 'Node' 207) and writes the record back with
// the edited strings. A changed string is undoable in the window's history.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "core/KFAction.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"

class QMStringMapper;
class TKFLeafPart;

// Where the editor's errors are raised from, and the line they name.
constexpr const char* MappedStringResEditorSourcePath = "quillmark/editors/MappedStringResEditor";
constexpr int32_t MappedStringResEditorLineNoWindow = 131;

// The program's part trees and the parts the window finds.
constexpr int16_t MappedStringWindowID = 12016;
constexpr int16_t MappedStringRowID = 207;
constexpr uint32_t MappedStringListID = 0x534C6973;  // 'SLis'
constexpr uint32_t MappedStringLabelID = 0x4C61626C; // 'Labl'
constexpr uint32_t MappedStringEntryID = 0x53456E74; // 'SEnt'
// The part ID of the first row; row i has 2000 + i.
constexpr int32_t MappedStringFirstRowID = 2000;
// The command of a changed string.
constexpr int32_t MappedStringChangeCommand = 31006;

class MappedStringResEditor : public QMEditor {
public:
    MappedStringResEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                          QMStringMapper* mapper);
    ~MappedStringResEditor() override;

    // 'Wind' 12016 of the program's resources with the window's own class switched on,
    // given the mapper and titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;

    QMStringMapper* GetMapper() const { return fMapper.Get(); }

private:
    TKRCountedPtr<QMStringMapper> fMapper;
};

class TMappedStringResWindow : public TQMEditorWindow {
public:
    static const char kClassName[];

    TMappedStringResWindow();
    ~TMappedStringResWindow() override;
    static void Create(TKRCountedPtr<TMappedStringResWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // The record read through the mapper and a row per string; no rows when the
    // mapper's labels, lengths and strings do not agree in number, nothing at all
    // without a mapper.
    void LoadData(const void* bytes, uint32_t size) override;
    // The record written by the mapper with the window's strings; null and 0 without a
    // mapper or when the record cannot be written.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then 'SLis' kept (a tree without it shows no rows).
    void ReadSubParts(TKRiostream& stream) override;
    // A field being edited hands its text in first, counted as a change but not recorded.
    bool CanClose() override;
    using TQMEditorWindow::HandleMessage;
    // Message 5 of a row's 'SEnt'.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The windoid's (its history goes, whose actions hold the window), then 'SLis'.
    void Disconnect() override;

    // ---- the strings
    // Nothing when the mapper is already held.
    void SetMapper(QMStringMapper* mapper);
    // The string at the index and its row's field; nothing without the row.
    void SetString(int32_t index, const TKRString& text);

    QMStringMapper* GetMapper() const { return fMapper.Get(); }
    uint32_t CountStrings() const { return fStrings.GetCount(); }
    const TKRDynamicString& GetString(uint32_t index) const { return fStrings[index]; }
    TKFLeafPart* GetList() const { return fList.Get(); }
    // The row of the string, or null.
    TKFLeafPart* GetRow(int32_t index) const;

private:
    void RemoveAllRows();

    TKRCountedPtr<QMStringMapper> fMapper;
    TKRCountedPtr<TKFLeafPart> fList;
    int32_t fNextRowID;
    TKRClassArray<TKRDynamicString> fStrings;
    uint8_t fCommitting;
};

// A changed string: its field already shows the new text when this is performed.
class TMappedStringChangeAction : public TKFAction {
public:
    TMappedStringChangeAction(TMappedStringResWindow* window, int32_t index,
                              const TKRString& oldText, const TKRString& newText);
    ~TMappedStringChangeAction() override;

    void Undo() override;
    void Redo() override;

    int32_t GetIndex() const { return fIndex; }
    const TKRString255& GetOldText() const { return fOldText; }
    const TKRString255& GetNewText() const { return fNewText; }

private:
    TKRCountedPtr<TMappedStringResWindow> fWindow;
    int32_t fIndex;
    TKRString255 fOldText;
    TKRString255 fNewText;
};
