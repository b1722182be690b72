/*
 * Holds the process's one preferences record and runs the dialog that edits it. A run loads the
 * part tree, finds the three controls, fills them from the record and, once confirmed, copies
 * their values back. The record is written only after Run has answered true and all three values
 * are read, so an error or a cancel before that leaves it as it was.
 */
#include "core/QMPreferences.h"

#include <memory>

#include "KRException.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMDialogs.h"
#include "windows/KFDialogoidPart.h"

namespace {

// A second QMMakePreferences destroys the record held here, so a pointer from QMGetPreferences
// must not be kept across that call.
std::unique_ptr<QMPreferences> gPreferences;

// The dialog closed and let go however the run ends.
class TDialogCloser {
public:
    explicit TDialogCloser(TKFDialogoidPart* dialog) : fDialog(dialog) {}
    ~TDialogCloser()
    {
        // A destructor is noexcept by default: an exception leaving it would end the program
        // through std::terminate.
        try {
            fDialog->CloseDialog();
        } catch (...) {
            // Closing lets nothing out; what raised first is what the caller hears.
        }
    }
    TDialogCloser(const TDialogCloser&) = delete;
    TDialogCloser& operator=(const TDialogCloser&) = delete;

private:
    TKRCountedPtr<TKFDialogoidPart> fDialog;
};

IKFTextPopupPart* FindPopup(TKFLeafPart* dialog, uint32_t id, int32_t line)
{
    // A missing part and a part of another kind both come out of the cast as null, so they raise
    // the same error.
    auto* popup =
        dynamic_cast<IKFTextPopupPart*>(dialog->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!popup)
        KRThrow(KRErrBadParameter, QMPreferencesSourcePath, line);
    return popup;
}

} // namespace

QMPreferences* QMGetPreferences() { return gPreferences.get(); }

void QMMakePreferences() { gPreferences.reset(new QMPreferences); }

void QMRunPreferencesDialog(QMPreferences* preferences)
{
    if (!preferences)
        KRThrow(KRErrBadParameter, QMPreferencesSourcePath, QMPreferencesLineNoRecord);
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadProgramPart(TKRDynamicString(TQMPreferences::kClassName), KFCode("Dlog"),
                      QMPreferencesDialogID, part);
    auto* dialog = dynamic_cast<TKFDialogoidPart*>(part.Get());
    if (!dialog) {
        // No closer exists yet at this point, so a part of the wrong class has to be closed by
        // hand before the throw.
        if (part)
            part->AsPart()->Close();
        KRThrow(KRErrBadParameter, QMPreferencesSourcePath, QMPreferencesLineNoDialog);
    }
    // From here on, each way out closes the dialog, a throw from FindPopup and the early return
    // after a cancel included.
    TDialogCloser closer(dialog);

    IKFTextPopupPart* start =
        FindPopup(dialog, QMPreferencesStartOptionID, QMPreferencesLineNoStartOption);
    IKFTextPopupPart* close =
        FindPopup(dialog, QMPreferencesCloseBehaviourID, QMPreferencesLineNoCloseBehaviour);
    TKFLeafPart* monitors =
        dialog->FindPartByIDPtr(static_cast<int32_t>(QMPreferencesMonitorsID), nullptr);
    if (!monitors)
        KRThrow(KRErrBadParameter, QMPreferencesSourcePath, QMPreferencesLineNoMonitors);

    start->SetSelectedItem(static_cast<int32_t>(preferences->startOption), true);
    close->SetSelectedItem(static_cast<int32_t>(preferences->closeBehaviour), true);
    // A local copy carries the mask in both directions, so the dialog never works on the record
    // itself.
    int32_t mask = preferences->monitorMask;
    monitors->SetValue(&mask, KFValueTypeInt32, true, true);

    if (!dialog->Run())
        return;
    const int32_t startOption = start->GetSelectedItem();
    const int32_t closeBehaviour = close->GetSelectedItem();
    monitors->GetValue(&mask, KFValueTypeInt32);
    // A value no item names (a file of another version) shows no choice; untouched it
    // stays what it was rather than becoming -1.
    if (startOption >= 0)
        preferences->startOption = static_cast<uint32_t>(startOption);
    if (closeBehaviour >= 0)
        preferences->closeBehaviour = static_cast<uint32_t>(closeBehaviour);
    preferences->monitorMask = mask;
}
