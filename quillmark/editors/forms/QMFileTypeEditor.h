// The file-type editor: an 'FTYP' resource, a list of file-type records, each with its
// type code, its name, the Mac types of its files and their extensions. The names are
// listed in 'NLst'; the selected record's code, Mac types and extensions are shown in
// 'FTID', 'MLst' and 'ELst' and edited there, and go back into the records when another
// record is shown, before a save and before the window closes.
#pragma once

#include <cstdint>
#include <vector>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"

class TKFEditTextPart;
class TKFStringListPart;

// Where the file-type editor's errors are raised from, and the lines they name.
constexpr const char* QMFileTypeEditorSourcePath = "quillmark/editors/QMFileTypeEditor";
enum : int32_t {
    QMFileTypeEditorLineNoWindow = 227,
    QMFileTypeEditorLineNoNameList = 258,
    QMFileTypeEditorLineNoAddType = 261,
    QMFileTypeEditorLineNoDeleteType = 264,
    QMFileTypeEditorLineNoCode = 267,
    QMFileTypeEditorLineNoMacList = 270,
    QMFileTypeEditorLineNoAddMac = 273,
    QMFileTypeEditorLineNoDeleteMac = 276,
    QMFileTypeEditorLineNoExtensionList = 279,
    QMFileTypeEditorLineNoAddExtension = 282,
    QMFileTypeEditorLineNoDeleteExtension = 285,
    QMFileTypeEditorLineNoName = 310,
    QMFileTypeEditorLineNoMacType = 321,
    QMFileTypeEditorLineNoExtension = 334,
};

// The window's part tree in the program's resources, and its parts.
constexpr int16_t QMFileTypeWindowID = 12014;
enum : uint32_t {
    QMFileTypeNameListID = 0x4E4C7374,        // 'NLst'
    QMFileTypeAddID = 0x41467479,             // 'AFty'
    QMFileTypeDeleteID = 0x44467479,          // 'DFty'
    QMFileTypeCodeID = 0x46544944,            // 'FTID'
    QMFileTypeMacListID = 0x4D4C7374,         // 'MLst'
    QMFileTypeAddMacID = 0x414D5479,          // 'AMTy'
    QMFileTypeDeleteMacID = 0x444D5479,       // 'DMTy'
    QMFileTypeExtensionListID = 0x454C7374,   // 'ELst'
    QMFileTypeAddExtensionID = 0x41457874,    // 'AExt'
    QMFileTypeDeleteExtensionID = 0x44457874, // 'DExt'
};

// The change the window notes for its edits.
constexpr int32_t QMFileTypeChange = 23266;

// A Mac type as its text reads back: the decimal form of a value below 0x21212122 (the
// form such a value is shown in) is that value, unless it has four characters; any other
// text is the code of its first four characters, high byte first (missing ones 0).
uint32_t QMReadMacTypeText(const TKRString& text);

class QMFileTypeEditor : public QMEditor {
public:
    QMFileTypeEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMFileTypeEditor() override;

    // 'Wind' 12014 of the program's resources, titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

class TQMFileTypeEditorWindow : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMFileTypeEditorWindow();
    ~TQMFileTypeEditorWindow() override;
    static void Create(TKRCountedPtr<TQMFileTypeEditorWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // The records of the list read from the bytes; the first one shown.
    void LoadData(const void* bytes, uint32_t size) override;
    // The shown details stored first; one record per type code (records of one code
    // join). The next edit is noted as a change again.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then the ten controls; a missing one raises KRErrBadParameter.
    void ReadSubParts(TKRiostream& stream) override;
    // The shown details stored, then the base's answer.
    bool CanClose() override;
    void Disconnect() override;
    using TQMEditorWindow::HandleMessage;
    // Messages 5 and 55 of the controls.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // The record of the index becomes the shown one (-1: none), the shown details stored
    // into the one before.
    void ShowFileType(int32_t index);

    int32_t GetCurrent() const { return fCurrent; }
    uint32_t CountFileTypes() const { return fNames.GetCount(); }
    const TKRDynamicString& GetName(uint32_t index) const { return fNames[index]; }
    uint32_t GetCode(uint32_t index) const { return fCodes[index]; }
    const std::vector<TKRDynamicString>& GetMacTypes(uint32_t index) const
    {
        return fMacTypes[index];
    }
    const std::vector<TKRDynamicString>& GetExtensions(uint32_t index) const
    {
        return fExtensions[index];
    }
    TKFStringListPart* GetNameList() const { return fNameList.Get(); }
    TKFStringListPart* GetMacList() const { return fMacList.Get(); }
    TKFStringListPart* GetExtensionList() const { return fExtensionList.Get(); }
    TKFEditTextPart* GetCodeField() const { return fCode.Get(); }
    bool IsChanged() const { return fChanged != 0; }

private:
    // The focus taken from a control still being edited, which reports its text.
    void FinishEditing();
    // The three controls' details into the shown record.
    void StoreShown();
    void Changed();
    void ShowNames();
    void AddFileType();
    void DeleteFileType();
    // A new empty row after the selected one, or at the end.
    static void AddRow(TKFStringListPart* list);
    // Whether a row was selected and removed.
    static bool DeleteRow(TKFStringListPart* list);

    TKRCountedPtr<TKFStringListPart> fNameList;
    TKRCountedPtr<TKFLeafPart> fAddType;
    TKRCountedPtr<TKFLeafPart> fDeleteType;
    TKRCountedPtr<TKFEditTextPart> fCode;
    TKRCountedPtr<TKFStringListPart> fMacList;
    TKRCountedPtr<TKFLeafPart> fAddMac;
    TKRCountedPtr<TKFLeafPart> fDeleteMac;
    TKRCountedPtr<TKFStringListPart> fExtensionList;
    TKRCountedPtr<TKFLeafPart> fAddExtension;
    TKRCountedPtr<TKFLeafPart> fDeleteExtension;
    int32_t fCurrent;
    TKRClassArray<TKRDynamicString> fNames;
    TKRArray<uint32_t> fCodes;
    std::vector<std::vector<TKRDynamicString>> fMacTypes;
    std::vector<std::vector<TKRDynamicString>> fExtensions;
    uint8_t fChanged;
    // While a record is being shown: the controls' reports are not edits.
    uint8_t fShowing;
};
