/*
 * Asks the user for a part ID and returns it as a number, with 0 for no answer. QMAskPartID loads
 * the dialog, fills the pop-up from the edited tree, runs it and reads the edit text. Filling and
 * message handling depend on ReadSubParts having found both controls. The edit text also serves as
 * the formatter for the pop-up's items.
 */
#include "editors/visual/QMPartIDDialog.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"

namespace {

template <class T>
void FindControl(TKFLeafPart* root, uint32_t id, TKRCountedPtr<T>& out, int32_t line)
{
    // The cast turns both a missing part and one of the wrong class into null, so either raises
    // the same error; the line number tells the two controls apart.
    T* part = dynamic_cast<T*>(root->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, QMWindowPartEditorSourcePath, line);
    out = part;
}

} // namespace

const char TQMPartIDDialog::kClassName[] = "TQMPartIDDialog";

TQMPartIDDialog::TQMPartIDDialog() = default;

TQMPartIDDialog::~TQMPartIDDialog() = default;

void TQMPartIDDialog::Create(TKRCountedPtr<TQMPartIDDialog>& out)
{
    TKRCountedPtrOut<TQMPartIDDialog>(&out).AdoptNew(new TQMPartIDDialog);
}

const char* TQMPartIDDialog::GetClassName() { return kClassName; }

void TQMPartIDDialog::ReadSubParts(TKRiostream& stream)
{
    TKFDialogoidPart::ReadSubParts(stream);
    FindControl(this, QMPartIDText, fIDText, QMPartIDLineText);
    FindControl(this, QMPartIDPopup, fIDPopup, QMPartIDLinePopup);
}

uint8_t TQMPartIDDialog::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Both controls are empty until ReadSubParts has run, so they are tested before the sender is
    // compared.
    if (code == KFPartMessageValueChanged && fIDPopup && fIDText &&
        sender == fIDPopup->AsResponder()) {
        TKRDynamicString text;
        fIDPopup->GetItemText(static_cast<int16_t>(fIDPopup->GetSelectedItem()), text);
        fIDText->SetValueAsString(text, true);
        return 1;
    }
    return TKFDialogoidPart::HandleMessage(code, sender, data);
}

void TQMPartIDDialog::FillFrom(TKFLeafPart* part)
{
    if (!part || !fIDText || !fIDPopup)
        return;
    const int32_t id = part->GetPartID();
    // An ID of 0 counts as none. Nothing here looks for duplicates, and the edit text is left
    // holding the last ID written.
    if (id != 0) {
        // The edit text writes the ID as its own kind does: a number or four characters.
        fIDText->SetValueAsInt32(id, true);
        fIDPopup->AppendItem(fIDText->GetText());
    }
    if (!part->IsNodePart())
        return;
    TKRCountedPtrArray<TKFLeafPart>& children = static_cast<TKFNodePart*>(part)->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        FillFrom(children[i]);
}

int32_t QMAskPartID(TQMWindowPartEditorInterface* window)
{
    TKRCountedPtr<TKFLeafPart> part;
    bool closed = false;
    try {
        QMLoadProgramPart(TKRDynamicString(TQMPartIDDialog::kClassName), KFCode("Dlog"),
                          QMPartIDDialogID, part);
        TQMPartIDDialog* dialog = dynamic_cast<TQMPartIDDialog*>(part.Get());
        if (!dialog)
            KRThrow(KRErrBadParameter, QMWindowPartEditorSourcePath, QMPartIDLineNotLoaded);
        if (window)
            dialog->FillFrom(window->GetEditedRoot());
        int32_t id = 0;
        if (dialog->Run())
            id = dialog->GetIDText()->GetValueAsInt32();
        // Set before CloseDialog, so that an exception from it does not make the handler close the
        // dialog again.
        closed = true;
        dialog->CloseDialog();
        return id;
    } catch (TKRException&) {
        // Whatever failed, the dialog goes and no part is looked for.
        if (part && !closed)
            part->AsPart()->Close();
        return 0;
    }
}
