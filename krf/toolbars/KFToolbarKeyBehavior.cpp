/*
 * Turns a key press into a tool selection or a click command, and undoes a temporary selection on
 * key-up. HandleCommandKey stores the command to restore before it changes the global selection;
 * HandleKeyUp reselects it and clears both fields.
 */
#include "toolbars/KFToolbarKeyBehavior.h"

#include "KREvent.h"
#include "KRException.h"
#include "core/KFApplication.h"
#include "core/KFResponder.h"
#include "toolbars/KFToolbarPart.h"

TKFToolbarKeyBehavior::TKFToolbarKeyBehavior()
    : TKFBehavior(KFToolbarKeyBehaviorKind), fCommandToRestore(0), fKeyCommand(0)
{
}

bool TKFToolbarKeyBehavior::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!event)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarKeyLineNoEvent);
    // Keys without a character (function keys) are bound by their key code.
    uint16_t key = static_cast<uint16_t>(event->character != 0 ? event->character : event->keyCode);
    // Letters are looked up as capitals, so 'b' (98) becomes 'B' (66). Shift is not passed to the
    // lookup; it only inverts the spring-loading below.
    if (key >= 'a' && key <= 'z')
        key = static_cast<uint16_t>(key - 'a' + 'A');
    int32_t command = 0;
    int32_t clickCommand = 0;
    if (!KFFindToolbarKey(key, event->modifiers.control != 0, event->modifiers.alt != 0, command,
                          clickCommand))
        return TKFBehavior::HandleCommandKey(event);
    // A click command runs at once and leaves the selection and the stored commands alone.
    if (KFIsClickCommand(static_cast<int16_t>(clickCommand))) {
        KFDispatchCommand(KFGetFirstResponderPtr(), clickCommand);
        return true;
    }
    // A key held down repeats: the repeats find their command selected and keep what
    // the first one will restore.
    const int32_t selected = KFGetGlobalSelectedCommand();
    if (command != selected) {
        fCommandToRestore = 0;
        TKFApplication* application = KFGetApplication();
        // Without an application object the key counts as spring-loaded.
        bool springLoaded = !(application && application->ToolKeysStaySelected());
        if (event->modifiers.shift)
            springLoaded = !springLoaded;
        if (springLoaded)
            fCommandToRestore = selected;
        fKeyCommand = command;
        KFSelectGlobalCommand(command, true);
    }
    return true;
}

void TKFToolbarKeyBehavior::HandleKeyUp(TKRPlatformEvent* event)
{
    // If command 5 was selected and a spring-loaded key chose 9, this selects 5 again; 0 leaves
    // the selection as it is.
    if (fCommandToRestore != 0)
        KFSelectGlobalCommand(fCommandToRestore, true);
    fCommandToRestore = 0;
    fKeyCommand = 0;
    TKFBehavior::HandleKeyUp(event);
}
