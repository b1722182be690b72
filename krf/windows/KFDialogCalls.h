// The application's modal dialogs (the About box, the reset-preferences question, the
// language choice) reach the dialogs through these calls. The framework's dialog
// windows do not exist yet, so with no calls installed no dialog loads; tests install
// scripted dialogs, and nothing ever waits for a person.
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
};

// Answers the calls installed before (null: none).
const KFDialogCalls* KFSetDialogCalls(const KFDialogCalls* calls);

// Without calls: no dialog, false, nothing, null.
void KFCreateDialog(int16_t resourceID, TKRCountedPtr<TKFBaseWindow>& out);
bool KFRunDialog(TKFBaseWindow* dialog);
void KFCloseDialog(TKFBaseWindow* dialog);
TKFLeafPart* KFFindDialogPart(TKFBaseWindow* dialog, int32_t partID);
