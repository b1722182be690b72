/*
 * Gives callers one set of dialog functions over two unrelated dialog classes, through a
 * replaceable table of function pointers. The public KF functions check the dialog and the table
 * entry, then call through gCalls; the default entries find the actual class by dynamic_cast and
 * forward to it. Because that check comes first, the default entries for closing and finding a
 * part use their dialog pointer without testing it.
 */
#include "windows/KFDialogCalls.h"

#include "windows/KFBaseWindow.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"

namespace {

TKFDialog* AsDialog(TKFBaseWindow* window) { return dynamic_cast<TKFDialog*>(window); }

TKFDialogoidPart* AsDialogoid(TKFBaseWindow* window)
{
    return dynamic_cast<TKFDialogoidPart*>(window);
}

void CreateFromResource(int16_t resourceID, TKRCountedPtr<TKFBaseWindow>& out)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFDialog::CreateFromResource(resourceID, part);
    if (!part)
        return;
    // A part that is no window gives null here and takes the same way out as a window of another
    // class: it is closed and out is not set.
    TKFBaseWindow* window = dynamic_cast<TKFBaseWindow*>(part.Get());
    if (window && (AsDialog(window) || AsDialogoid(window))) {
        out = window;
        return;
    }
    // A tree that is no dialog is closed: a window of it would stay in its owner's list.
    part->Close();
}

bool RunModally(TKFBaseWindow* dialog)
{
    if (TKFDialog* window = AsDialog(dialog))
        return window->RunModal();
    if (TKFDialogoidPart* dialogoid = AsDialogoid(dialog))
        return dialogoid->Run();
    return false;
}

bool RunWithSkipBox(TKFBaseWindow* dialog, int32_t& resultID, uint8_t& skip)
{
    if (TKFDialogoidPart* dialogoid = AsDialogoid(dialog))
        return dialogoid->RunModalWithSuppressFlag(resultID, skip);
    if (TKFDialog* window = AsDialog(dialog)) {
        const bool accepted = window->RunModal();
        // A dialog window reports no button of its own, so the id is worked out from the answer:
        // with OK id 10 and Cancel id 20, a run that was not accepted gives 20, also when the
        // close box ended it.
        resultID = accepted ? window->GetOKID() : window->GetCancelID();
        return accepted;
    }
    return false;
}

void CloseDialog(TKFBaseWindow* dialog)
{
    if (TKFDialogoidPart* dialogoid = AsDialogoid(dialog))
        dialogoid->CloseDialog();
    else
        dialog->Close();
}

TKFLeafPart* FindPart(TKFBaseWindow* dialog, int32_t partID)
{
    return dialog->FindPartByIDPtr(partID, nullptr);
}

// The entries are matched by position, so their order must follow the members of KFDialogCalls.
const KFDialogCalls kDefaultCalls = {CreateFromResource, RunModally, CloseDialog, FindPart,
                                     RunWithSkipBox};

const KFDialogCalls* gCalls = &kDefaultCalls;

} // namespace

const KFDialogCalls* KFSetDialogCalls(const KFDialogCalls* calls)
{
    // The default table is reported as null, so the answer can be passed straight back to restore
    // the earlier state. Only the pointer is kept: an installed table must stay alive until it is
    // replaced.
    const KFDialogCalls* before = gCalls == &kDefaultCalls ? nullptr : gCalls;
    gCalls = calls ? calls : &kDefaultCalls;
    return before;
}

void KFCreateDialog(int16_t resourceID, TKRCountedPtr<TKFBaseWindow>& out)
{
    out = nullptr;
    if (gCalls->create)
        gCalls->create(resourceID, out);
}

bool KFRunDialog(TKFBaseWindow* dialog) { return dialog && gCalls->run && gCalls->run(dialog); }

void KFCloseDialog(TKFBaseWindow* dialog)
{
    if (dialog && gCalls->close)
        gCalls->close(dialog);
}

TKFLeafPart* KFFindDialogPart(TKFBaseWindow* dialog, int32_t partID)
{
    return dialog && gCalls->findPart ? gCalls->findPart(dialog, partID) : nullptr;
}

bool KFRunDialogWithSkip(TKFBaseWindow* dialog, int32_t& resultID, uint8_t& skip)
{
    return dialog && gCalls->runWithSkip && gCalls->runWithSkip(dialog, resultID, skip);
}
