// The application's modal dialogs (the About box, the reset-preferences question, the
// language choice, the offer to open a file) reach the dialogs through these calls.
// Unless other calls are installed, they load the 'Dlog' part tree of the id, which is
// a dialog window (TKFDialog) or a dialogoid, and run it in the framework's modal loop,
// which runs the installed event pump: tests install a scripted pump (or scripted
// calls), so nothing ever waits for a person.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"

class TKFBaseWindow;
class TKFLeafPart;

struct KFDialogCalls {
    // The dialog of the 'Dlog' resource into out; out stays null when the resource is
    // missing or holds no dialog.
    void (*create)(int16_t resourceID, TKRCountedPtr<TKFBaseWindow>& out);
    // Runs the dialog modally: true when the person confirmed.
    bool (*run)(TKFBaseWindow* dialog);
    void (*close)(TKFBaseWindow* dialog);
    // The dialog's part of the ID, or null.
    TKFLeafPart* (*findPart)(TKFBaseWindow* dialog, int32_t partID);
    // The run with a check box for not asking again, which starts as skip says and
    // whose last value goes back there; the id of the button that ended the run goes to
    // resultID. True when the person confirmed.
    bool (*runWithSkip)(TKFBaseWindow* dialog, int32_t& resultID, uint8_t& skip);
};

// Answers the calls installed before (null: the default calls); null puts the default
// calls back.
const KFDialogCalls* KFSetDialogCalls(const KFDialogCalls* calls);

// A missing call of installed calls answers as when there is no dialog: none, false,
// nothing, null.
void KFCreateDialog(int16_t resourceID, TKRCountedPtr<TKFBaseWindow>& out);
bool KFRunDialog(TKFBaseWindow* dialog);
void KFCloseDialog(TKFBaseWindow* dialog);
TKFLeafPart* KFFindDialogPart(TKFBaseWindow* dialog, int32_t partID);
// A dialog window, which has no such check box, leaves skip alone and reports its OK
// button's id when it was confirmed, its Cancel button's otherwise.
bool KFRunDialogWithSkip(TKFBaseWindow* dialog, int32_t& resultID, uint8_t& skip);

// Closes the dialog however the caller's scope ends.
class TKFDialogCloser {
public:
    explicit TKFDialogCloser(TKFBaseWindow* dialog) : fDialog(dialog) {}
    ~TKFDialogCloser() { KFCloseDialog(fDialog); }
    TKFDialogCloser(const TKFDialogCloser&) = delete;
    TKFDialogCloser& operator=(const TKFDialogCloser&) = delete;

private:
    TKFBaseWindow* fDialog;
};
