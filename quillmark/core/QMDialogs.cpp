/*
 * Edits the id, name and attributes of an existing resource, and gathers the type, id, name and
 * attributes for a new one, each in a modal dialog. Both dialogs are loaded with their own class
 * switched on and find their controls through FindControl, which throws rather than leave a null.
 * The info dialog looks its controls up each time it is run and hands its values back through
 * references. The new-resource dialog looks them up while its subparts are read and keeps the
 * caller's pointers until OK, so those variables must outlive its run.
 */
#include "core/QMDialogs.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMDatabase.h"
#include "core/QMEditorCreator.h"
#include "lists/KFListPart.h"
#include "parts/KFSchemeColor.h"

namespace {

// The list's colours: the text on its background, and black on its selection.
constexpr int32_t kRowTextRole = 31;
constexpr int32_t kSelectedRowTextRole = 0;
// Left-aligned on one line, centred vertically, the background left as it is.
constexpr uint32_t kRowAlignment = 1;
constexpr uint32_t kRowFlags = 4;

// A missing control and a control of another class both end as a null from dynamic_cast, so one
// test catches both. The caller passes the line, so the error tells which dialog was at fault.
template <class T>
void FindControl(TKFLeafPart* root, uint32_t id, TKRCountedPtr<T>& out, int32_t line)
{
    T* part = dynamic_cast<T*>(root->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, QMDialogsSourcePath, line);
    out = part;
}

// The value goes through a single byte to match KFValueTypeBool. It starts at 0, so a box that
// writes nothing reads as unticked.
bool Ticked(TKFCheckboxPart* box)
{
    uint8_t ticked = 0;
    box->GetValue(&ticked, KFValueTypeBool);
    return ticked != 0;
}

void Tick(TKFCheckboxPart* box, bool ticked)
{
    const uint8_t value = ticked ? 1 : 0;
    box->SetValue(&value, KFValueTypeBool, true, false);
}

// The id as the field holds it, within the range a resource id takes.
int32_t ReadID(TKFEditTextPart* field) { return field->ClampToRange(field->GetValueAsInt32()); }

// Starts from zero, so a bit without a box is lost unless the caller adds it again. All four
// parameters have the same type: swapping two compiles and silently swaps their attributes.
uint32_t BoxAttributes(TKFCheckboxPart* purgeable, TKFCheckboxPart* preload,
                       TKFCheckboxPart* locked, TKFCheckboxPart* protect)
{
    uint32_t attributes = 0;
    if (Ticked(purgeable))
        attributes |= QMAttributePurgeable;
    if (Ticked(preload))
        attributes |= QMAttributePreload;
    if (Ticked(locked))
        attributes |= QMAttributeLocked;
    if (Ticked(protect))
        attributes |= QMAttributeProtected;
    return attributes;
}

} // namespace

// ---- the resource info dialog

const char TQMInfoDlg::kClassName[] = "TQMInfoDlg";

TQMInfoDlg::TQMInfoDlg() = default;

void TQMInfoDlg::Create(TKRCountedPtr<TQMInfoDlg>& out)
{
    TKRCountedPtrOut<TQMInfoDlg>(&out).AdoptNew(new TQMInfoDlg);
}

// The same constant is given to QMLoadWithOwnClass, so the reported name and the loaded one cannot
// drift apart.
const char* TQMInfoDlg::GetClassName() { return kClassName; }

void TQMInfoDlg::FindParts()
{
    FindControl(this, QMPartResourceID, fID, QMDialogsLineInfoPart);
    FindControl(this, QMPartInfoName, fName, QMDialogsLineInfoPart);
    FindControl(this, QMPartPurgeable, fPurgeable, QMDialogsLineInfoPart);
    FindControl(this, QMPartPreload, fPreload, QMDialogsLineInfoPart);
    FindControl(this, QMPartLocked, fLocked, QMDialogsLineInfoPart);
    FindControl(this, QMPartProtected, fProtected, QMDialogsLineInfoPart);
}

bool QMRunInfoDialog(TQMInfoDlg* dialog, int32_t& id, TKRString& name, uint32_t& attributes)
{
    if (!dialog)
        KRThrow(KRErrBadParameter, QMDialogsSourcePath, QMDialogsLineInfoNotLoaded);
    // Comes before the first use of any control, so an incomplete dialog throws before it is
    // shown.
    dialog->FindParts();
    dialog->fID->SetValueAsInt32(id, true);
    dialog->fName->SetValueAsString(name, false);
    Tick(dialog->fPurgeable, (attributes & QMAttributePurgeable) != 0);
    Tick(dialog->fPreload, (attributes & QMAttributePreload) != 0);
    Tick(dialog->fLocked, (attributes & QMAttributeLocked) != 0);
    Tick(dialog->fProtected, (attributes & QMAttributeProtected) != 0);
    // Nothing has been written to the references yet, so Cancel needs no undoing.
    if (!dialog->Run())
        return false;

    const int32_t newID = ReadID(dialog->fID);
    TKRDynamicString newName;
    dialog->fName->GetValueAsString(newName);
    // The changed bit has no box and is carried over by hand. With attributes 0x02 and no box
    // ticked the result is 0x02 again, which counts as unchanged. An old bit that is neither this
    // one nor a box's is dropped, and that alone makes the attributes differ.
    const uint32_t newAttributes =
        (attributes & QMAttributeChanged) |
        BoxAttributes(dialog->fPurgeable, dialog->fPreload, dialog->fLocked, dialog->fProtected);
    // The name is compared only when the rest is equal. OK without an edit returns false like
    // Cancel, so the caller cannot tell the two apart.
    if (newID == id && newAttributes == attributes) {
        if (newName.Compare(name) == 0)
            return false;
        name = newName;
        return true;
    }
    id = newID;
    attributes = newAttributes;
    name = newName;
    return true;
}

void QMLoadInfoDialog(TKRCountedPtr<TQMInfoDlg>& out)
{
    // Cleared first, so the caller holds null if the load throws.
    out = nullptr;
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadWithOwnClass(TKRDynamicString(TQMInfoDlg::kClassName), KFCode("Dlog"), QMInfoDialogID,
                       part);
    TQMInfoDlg* dialog = dynamic_cast<TQMInfoDlg*>(part.Get());
    if (!dialog) {
        // A tree that loaded as another class is closed here, since the caller never receives it
        // and could not close it.
        if (part)
            part->AsPart()->Close();
        KRThrow(KRErrBadParameter, QMDialogsSourcePath, QMDialogsLineInfoNotLoaded);
    }
    out = dialog;
}

// ---- the new-resource dialog

const char TQMNewDlg::kClassName[] = "TQMNewDlg";

TQMNewDlg::TQMNewDlg() = default;

void TQMNewDlg::Create(TKRCountedPtr<TQMNewDlg>& out)
{
    TKRCountedPtrOut<TQMNewDlg>(&out).AdoptNew(new TQMNewDlg);
}

const char* TQMNewDlg::GetClassName() { return kClassName; }

void TQMNewDlg::ReadSubParts(TKRiostream& stream)
{
    // The base class reads the controls in, so the lookups below must come after it.
    TKFDialogoidPart::ReadSubParts(stream);
    FindControl(this, QMPartTypeList, fTypeList, QMDialogsLineNewPart);
    FindControl(this, QMPartTypeText, fTypeText, QMDialogsLineNewPart);
    FindControl(this, QMPartResourceID, fID, QMDialogsLineNewPart);
    FindControl(this, QMPartNewName, fName, QMDialogsLineNewPart);
    FindControl(this, QMPartPurgeable, fPurgeable, QMDialogsLineNewPart);
    FindControl(this, QMPartLocked, fLocked, QMDialogsLineNewPart);
    FindControl(this, QMPartPreload, fPreload, QMDialogsLineNewPart);
    FindControl(this, QMPartProtected, fProtected, QMDialogsLineNewPart);

    // Row n of the list stands for fTypes[n], and HandleMessage relies on that for choosing and
    // drawing. The array and the rows are therefore emptied and refilled together.
    fTypes.SetCount(0);
    QMCollectNewResourceTypes(fTypes);
    fTypeList->RemoveCells(0, -1, false);
    if (fTypes.GetCount() > 0 &&
        fTypeList->InsertCells(0, static_cast<int32_t>(fTypes.GetCount()), false) != KRNoErr)
        KR_THROW(KRErrOutOfMemory);
    fTypeList->SetAllSelected(false, false);
    if (fTypes.GetCount() > 0) {
        fTypeList->SelectCell(0, true, false);
        ChooseType(fTypes[0]);
    }
}

// HandleOK takes the type from the text field and not from fChosenType, so text edited after a row
// was chosen wins.
void TQMNewDlg::ChooseType(uint32_t type)
{
    fChosenType = type;
    TKRDynamicString text;
    text.SetNumberOrCode(type, true);
    fTypeText->SetValueAsString(text, false);
}

// Keeps the pointers themselves, which must stay valid until OK. Only the id also serves as a
// starting value; the name and attributes passed in are not shown.
void TQMNewDlg::SetResults(uint32_t* type, int32_t* id, TKRString* name, uint32_t* attributes)
{
    fTypeResult = type;
    fIDResult = id;
    fNameResult = name;
    fAttributesResult = attributes;
    if (id && fID)
        fID->SetValueAsInt32(*id, false);
}

uint8_t TQMNewDlg::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && fTypeList && sender == fTypeList->AsResponder()) {
        int32_t row = 0;
        // With no row selected the earlier type stays. The cast turns a negative row into a huge
        // number, -1 into 4294967295, so the one comparison rejects both ends.
        if (fTypeList->FindNextSelected(row) && static_cast<uint32_t>(row) < fTypes.GetCount())
            ChooseType(fTypes[static_cast<uint32_t>(row)]);
        return 1;
    }
    if (code == KFPartMessageList && data) {
        KFListMessageRecord& record = *reinterpret_cast<KFListMessageRecord*>(data);
        if (record.partID != static_cast<int32_t>(QMPartTypeList))
            return TKFDialogoidPart::HandleMessage(code, sender, data);
        if ((record.kind == KFListDrawCell || record.kind == KFListDrawSelection) &&
            record.context && record.cell >= 0 &&
            static_cast<uint32_t>(record.cell) < fTypes.GetCount()) {
            IKRGraphicContext* context = record.context;
            // Made before the text colour is set, so that it holds the colours from before this
            // row.
            TKRSaveColors savedColors(context);
            context->SetTextColor(
                KFSchemeRoleColor(record.argument.selected ? kSelectedRowTextRole : kRowTextRole));
            TKRDynamicString text;
            text.SetNumberOrCode(fTypes[static_cast<uint32_t>(record.cell)], true);
            // Only the left edge moves: a cell from 0 to 100 gets its text between 5 and 100.
            const TKRRect rect(record.cellRect.left + QMNewDialogRowInset, record.cellRect.top,
                               record.cellRect.right, record.cellRect.bottom);
            context->DrawTextInRect(rect, text, kRowAlignment, kRowFlags);
        }
        // Every message from the type list ends here, including kinds that draw nothing and cells
        // without a type.
        return 1;
    }
    return TKFDialogoidPart::HandleMessage(code, sender, data);
}

void TQMNewDlg::HandleOK()
{
    uint32_t attributes = 0;
    if (fID && fIDResult)
        *fIDResult = ReadID(fID);
    if (fName && fNameResult)
        fName->GetValueAsString(*fNameResult);
    if (fTypeText && fTypeResult) {
        TKRDynamicString text;
        fTypeText->GetValueAsString(text);
        *fTypeResult = text.GetCode();
    }
    // One box stands for all four, because a ReadSubParts that finished has found every one. The
    // result starts from zero, so a new resource gets only bits that have a box.
    if (fPurgeable)
        attributes = BoxAttributes(fPurgeable, fPreload, fLocked, fProtected);
    if (fAttributesResult)
        *fAttributesResult = attributes;
    // Comes last, so the results are stored before the base class does its part of OK.
    TKFDialogoidPart::HandleOK();
}

void QMLoadNewDialog(uint32_t* type, int32_t* id, TKRString* name, uint32_t* attributes,
                     TKRCountedPtr<TQMNewDlg>* result)
{
    if (!result)
        KRThrow(KRErrBadParameter, QMDialogsSourcePath, QMDialogsLineNullResult);
    *result = nullptr;
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadWithOwnClass(TKRDynamicString(TQMNewDlg::kClassName), KFCode("Dlog"), QMNewDialogID,
                       part);
    TQMNewDlg* dialog = dynamic_cast<TQMNewDlg*>(part.Get());
    if (!dialog) {
        if (part)
            part->AsPart()->Close();
        KRThrow(KRErrBadParameter, QMDialogsSourcePath, QMDialogsLineNewNotLoaded);
    }
    // Must follow the load: fID is found in ReadSubParts, and without it the starting id would not
    // be shown.
    dialog->SetResults(type, id, name, attributes);
    *result = dialog;
}

// ---- the dialogs that add nothing

const char TQMPreferences::kClassName[] = "TQMPreferences";

// Apart from its name and this creator the class is a plain dialogoid; parts, messages and OK are
// handled by the base class.
void TQMPreferences::Create(TKRCountedPtr<TQMPreferences>& out)
{
    TKRCountedPtrOut<TQMPreferences>(&out).AdoptNew(new TQMPreferences);
}

const char* TQMPreferences::GetClassName() { return kClassName; }

const char TQMStringInfoDialog::kClassName[] = "TQMStringInfoDialog";

void TQMStringInfoDialog::Create(TKRCountedPtr<TQMStringInfoDialog>& out)
{
    TKRCountedPtrOut<TQMStringInfoDialog>(&out).AdoptNew(new TQMStringInfoDialog);
}

const char* TQMStringInfoDialog::GetClassName() { return kClassName; }
