// The mouse-tracking driver: one mouse action, and the actions that replace it, from
// mouse-down until the button is up.
#include "KRErrorText.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRMenuBar.h"
#include "core/KFAction.h"
#include "core/KFApplication.h"
#include "parts/KFMouseAction.h"
#include "windows/KFAlert.h"

namespace {

// The step's result replaces the action; a different one (or none) lets the old go.
TKFMouseAction* Replace(TKFMouseAction* old, TKFMouseAction* next)
{
    // A step that returns the same action keeps it; any other result, null included, destroys the
    // old one here, so an action must not delete itself from inside a step.
    if (next != old)
        delete old;
    KFSetTrackingMouseAction(next);
    return next;
}

void FinishAndDelete(TKFMouseAction* action)
{
    if (!action)
        return;
    // Marking comes first because the action may be gone after the next test. One whose
    // DeleteWhenDone is false survives this call.
    action->MarkFinished();
    if (action->DeleteWhenDone())
        delete action;
}

} // namespace

TKFMouseAction* TKFApplication::TrackMouseAction(const TKRPoint& initialPoint, int32_t toleranceX,
                                                 int32_t toleranceY, TKFMouseAction* action)
{
    HideToolTip(false);
    KFSetTrackingMouseAction(action);
    fTrackingMouse = 1;
    TKFMouseAction* current = action;
    TKFMouseAction* next = nullptr;
    try {
        // The action must not be null, since it is used here unchecked.
        next = current->BeginTracking(&initialPoint, TKRPoint(toleranceX, toleranceY));
        current = Replace(current, next);
        next = nullptr;
        // If the button is already up after BeginTracking, ContinueTracking is not called at all.
        while (current && !current->IsMouseUp()) {
            if (!IsApplicationActive())
                continue;
            next = current->ContinueTracking();
            current = Replace(current, next);
            next = nullptr;
        }
        // EndTracking goes to whichever action is current by now, which need not be the one passed
        // in.
        if (current) {
            next = current->EndTracking();
            current = Replace(current, next);
            next = nullptr;
        }
    } catch (const TKRException& e) {
        // Read before the clean-up below, which may delete the action.
        const int32_t command = current ? current->GetCommand() : 0;
        if (next && next != current)
            FinishAndDelete(next);
        FinishAndDelete(current);
        KFSetTrackingMouseAction(nullptr);
        fTrackingMouse = 0;
        TKRString255 name;
        KRGetCommandText(command, name);
        // A command without a text cannot be named in the alert, so the error goes on to the
        // caller, with the tracking state already cleared.
        if (name.IsEmpty())
            throw TKRException(e);
        TKRString255 errorText;
        KRGetErrorText(e.GetCode(), errorText);
        TKRString15 number;
        number.SetInteger(e.GetCode());
        KFShowAlertWithParams(KFActionErrorStringList, KFActionErrorStringIndex, errorText, name,
                              number, nullptr);
        return nullptr;
    }
    fTrackingMouse = 0;
    KFSetTrackingMouseAction(nullptr);
    // The surviving action is handed back undeleted; null means that a step ended it.
    return current;
}
