// The resource-file document's two modal dialogs, drawn as dialogoids and loaded from
// the program's resource data with their own classes switched on: the resource info
// dialog ('Dlog' 130: a resource's id, name and attributes) and the new-resource
// dialog ('Dlog' 134: the type, id, name and attributes of a resource to make). Two
// further dialog classes add nothing to the dialogoid: the preferences dialog's and
// the string info dialog's, which is registered but never switched on.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "windows/KFDialogoidPart.h"

class TKFCheckboxPart;
class TKFEditTextPart;
class TKFListPart;

// Where the dialogs' errors are raised from, and the lines they name.
constexpr const char* QMDialogsSourcePath = "quillmark/core/QMDialogs";
enum : int32_t {
    QMDialogsLineInfoPart = 118,
    QMDialogsLineInfoNotLoaded = 201,
    QMDialogsLineNewPart = 232,
    QMDialogsLineNullResult = 257,
    QMDialogsLineNewNotLoaded = 266,
};

// The dialogs' resources.
enum : int16_t {
    QMInfoDialogID = 130,
    QMNewDialogID = 134,
};

// Their controls.
enum : uint32_t {
    QMPartResourceID = 0x52734944, // 'RsID'
    QMPartInfoName = 0x52734E6D,   // 'RsNm'
    QMPartNewName = 0x524E616D,    // 'RNam'
    QMPartPurgeable = 0x52507267,  // 'RPrg'
    QMPartPreload = 0x5250726C,    // 'RPrl'
    QMPartLocked = 0x524C636B,     // 'RLck'
    QMPartProtected = 0x52507274,  // 'RPrt'
    QMPartTypeList = 0x524B4C73,   // 'RKLs'
    QMPartTypeText = 0x524B6E64,   // 'RKnd'
};

// The offered types' rows start this far right of the cell's left edge.
constexpr int32_t QMNewDialogRowInset = 5;

class TQMInfoDlg : public TKFDialogoidPart {
public:
    static const char kClassName[];
    TQMInfoDlg();
    static void Create(TKRCountedPtr<TQMInfoDlg>& out);
    const char* GetClassName() override;

    // The six controls, found by id; a missing one raises KRErrBadParameter.
    void FindParts();

    TKRCountedPtr<TKFEditTextPart> fID;
    TKRCountedPtr<TKFEditTextPart> fName;
    TKRCountedPtr<TKFCheckboxPart> fPurgeable;
    TKRCountedPtr<TKFCheckboxPart> fPreload;
    TKRCountedPtr<TKFCheckboxPart> fLocked;
    TKRCountedPtr<TKFCheckboxPart> fProtected;
};

class TQMNewDlg : public TKFDialogoidPart {
public:
    static const char kClassName[];
    TQMNewDlg();
    static void Create(TKRCountedPtr<TQMNewDlg>& out);
    const char* GetClassName() override;

    // The dialogoid's, then the eight controls (a missing one raises
    // KRErrBadParameter), the offered types in their rows, the first one chosen.
    void ReadSubParts(TKRiostream& stream) override;
    using TKFDialogoidPart::HandleMessage;
    // A changed 'RKLs' writes the first selected row's type into 'RKnd'; its 'list'
    // messages draw the rows.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The caller's four results from the controls, then the dialogoid's.
    void HandleOK() override;

    // Where the results go (any may be null); the id is shown in 'RsID'.
    void SetResults(uint32_t* type, int32_t* id, TKRString* name, uint32_t* attributes);
    const TKRArray<uint32_t>& GetOfferedTypes() const { return fTypes; }
    uint32_t GetChosenType() const { return fChosenType; }

private:
    void ChooseType(uint32_t type);

    uint32_t* fTypeResult = nullptr;
    int32_t* fIDResult = nullptr;
    TKRString* fNameResult = nullptr;
    uint32_t* fAttributesResult = nullptr;
    TKRArray<uint32_t> fTypes;
    uint32_t fChosenType = 0;
    TKRCountedPtr<TKFListPart> fTypeList;
    TKRCountedPtr<TKFEditTextPart> fTypeText;
    TKRCountedPtr<TKFEditTextPart> fID;
    TKRCountedPtr<TKFEditTextPart> fName;
    TKRCountedPtr<TKFCheckboxPart> fPurgeable;
    TKRCountedPtr<TKFCheckboxPart> fLocked;
    TKRCountedPtr<TKFCheckboxPart> fPreload;
    TKRCountedPtr<TKFCheckboxPart> fProtected;
};

// The preferences dialog's class ('Dlog' 13000).
class TQMPreferences : public TKFDialogoidPart {
public:
    static const char kClassName[];
    static void Create(TKRCountedPtr<TQMPreferences>& out);
    const char* GetClassName() override;
};

// Registered but never switched on: a tree naming it loads as the plain dialogoid.
class TQMStringInfoDialog : public TKFDialogoidPart {
public:
    static const char kClassName[];
    static void Create(TKRCountedPtr<TQMStringInfoDialog>& out);
    const char* GetClassName() override;
};

// Runs a loaded info dialog on the resource's id, name and attributes. Cancel: false,
// nothing changed. OK: the id, the name and the attributes (the old changed bit 0x02
// and the four boxes; no other bit stays) are stored; false only when none of them
// changed.
bool QMRunInfoDialog(TQMInfoDlg* dialog, int32_t& id, TKRString& name, uint32_t& attributes);
// 'Dlog' 130 with TQMInfoDlg switched on; one that does not load as one raises
// KRErrBadParameter.
void QMLoadInfoDialog(TKRCountedPtr<TQMInfoDlg>& out);
// 'Dlog' 134 with TQMNewDlg switched on, given the four results, which OK fills. A null
// result pointer raises KRErrBadParameter. The caller runs and closes it.
void QMLoadNewDialog(uint32_t* type, int32_t* id, TKRString* name, uint32_t* attributes,
                     TKRCountedPtr<TQMNewDlg>* result);
