/*
 * Runs a contextual menu in two steps, so that the menu is dropped and the command sent from a
 * later action and not from inside the menu's own closing message. DoIt opens the menu,
 * HandleMessage records the choice and posts the finishing action, and that action holds counted
 * references to the part and to the first action until it has run.
 */
#include "menus/KFContextualMenuAction.h"

#include "parts/KFLeafPart.h"

TKFContextualMenuAction::TKFContextualMenuAction(TKFMenu* menu, TKFLeafPart* part,
                                                 const TKRPoint& point)
    : TKFAction(KFContextualMenuCommand, part, false, false, part), fMenu(menu), fPart(part),
      fMenuPoint(point), fChosenCommand(-1), fQueueReferenceDropped(0)
{
}

TKFContextualMenuAction::~TKFContextualMenuAction()
{
    if (fMenu)
        DismissMenu();
}

bool TKFContextualMenuAction::DeleteWhenDone()
{
    // With a count of 1 this returns true and the queue deletes the action; with 2 it releases one
    // reference and returns false. The flag keeps a second call from releasing again.
    if (fQueueReferenceDropped)
        return false;
    fQueueReferenceDropped = 1;
    if (GetRefCount() <= 1)
        return true;
    TKFResponder::Release();
    return false;
}

void TKFContextualMenuAction::DoIt()
{
    if (!fMenu)
        return;
    KRRegisterMenuBar(fMenu->AsMenuBar(), true);
    fMenu->PopUp(this, fMenuPoint, nullptr, nullptr, 1, true, false);
}

void TKFContextualMenuAction::DismissMenu()
{
    // Makes a repeated call harmless, as when the destructor follows the finishing action.
    if (!fMenu)
        return;
    KRRegisterMenuBar(fMenu->AsMenuBar(), false);
    fMenu = nullptr;
}

uint8_t TKFContextualMenuAction::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageMenuItemChosen) {
        // The command is the second 32-bit value of the data; without data the choice stays as it
        // was.
        if (data)
            fChosenCommand = reinterpret_cast<const int32_t*>(data)[1];
        return 1;
    }
    if (code == KFPartMessageMenuClosed) {
        // The menu is only unregistered here; fMenu keeps holding it until the finishing action
        // runs.
        if (fMenu)
            KRRegisterMenuBar(fMenu->AsMenuBar(), false);
        if (fPart)
            fPart->PostAction(new TKFFinishContextualMenuAction(fPart, fChosenCommand, this));
        return 1;
    }
    return TKFResponder::HandleMessage(code, sender, data);
}

void TKFContextualMenuAction::UpdateCommands()
{
    if (fPart)
        fPart->UpdateCommands();
}

TKFFinishContextualMenuAction::TKFFinishContextualMenuAction(TKFLeafPart* part,
                                                             int32_t chosenCommand,
                                                             TKFContextualMenuAction* menuAction)
    : TKFAction(KFContextualMenuCommand, part, false, false, part), fPart(part),
      fChosenCommand(chosenCommand), fMenuAction(menuAction)
{
}

void TKFFinishContextualMenuAction::DoIt()
{
    if (fMenuAction) {
        // The menu goes before the command is sent, so the command does not run with it still
        // registered.
        fMenuAction->DismissMenu();
        fMenuAction = nullptr;
    }
    if (fChosenCommand != -1 && fPart)
        KFDispatchCommand(fPart, fChosenCommand);
}

void KFNewContextualMenuAction(TKFMenu* menu, TKFLeafPart* part, const TKRPoint& point,
                               TKRCountedPtr<TKFContextualMenuAction>& out)
{
    TKRCountedPtrOut<TKFContextualMenuAction>(&out).AdoptNew(
        new TKFContextualMenuAction(menu, part, point));
}
