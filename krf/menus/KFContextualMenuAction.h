// The two actions that show a part's contextual menu and bring the chosen command back
// to the part. The first, performed, pops the menu up with its own responder as the
// target of the menu's items; the menu reports the chosen item (message 41) and its
// closing (42) there, and the closing posts the second, which removes the menu and
// sends the command, if one was chosen, to the part.
//
// The contextual-menu action is counted by its responder side and lives as long as the
// action queue, the open menu (which holds its target) or the finishing action holds
// it. A posted action's first reference belongs to the queue, which gives it up when it
// drops the action.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "core/KFAction.h"
#include "menus/KFMenu.h"

class TKFLeafPart;

constexpr int32_t KFContextualMenuCommand = 3211;

class TKFContextualMenuAction : public TKFAction, public TKFResponder {
public:
    // point: where the menu opens, in screen coordinates.
    TKFContextualMenuAction(TKFMenu* menu, TKFLeafPart* part, const TKRPoint& point);
    // Dismisses the menu when it is still held.
    ~TKFContextualMenuAction() override;

    // The queue's reference: the queue deletes the action only when it holds the last
    // reference; otherwise it gives its reference up here and the count decides.
    bool DeleteWhenDone() override;
    // Registers the menu as a menu bar while it is shown and pops it up.
    void DoIt() override;
    // Unregisters the menu and drops it.
    virtual void DismissMenu();

    // ---- the responder side: 41 stores the command, 42 posts the finishing action
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The part's responder chain decides the states of the menu's items.
    void UpdateCommands() override;

    TKFMenu* GetMenu() const { return fMenu.Get(); }
    TKFLeafPart* GetPart() const { return fPart.Get(); }
    const TKRPoint& GetMenuPoint() const { return fMenuPoint; }
    // -1 until an item is chosen.
    int32_t GetChosenCommand() const { return fChosenCommand; }

private:
    TKRCountedPtr<TKFMenu> fMenu;
    TKRCountedPtr<TKFLeafPart> fPart;
    TKRPoint fMenuPoint;
    int32_t fChosenCommand;
    uint8_t fQueueReferenceDropped;
};

class TKFFinishContextualMenuAction : public TKFAction {
public:
    TKFFinishContextualMenuAction(TKFLeafPart* part, int32_t chosenCommand,
                                  TKFContextualMenuAction* menuAction);
    // Dismisses the menu, lets the contextual-menu action go and, when a command was
    // chosen, sends it to the part (behaviours first).
    void DoIt() override;

    int32_t GetChosenCommand() const { return fChosenCommand; }

private:
    TKRCountedPtr<TKFLeafPart> fPart;
    int32_t fChosenCommand;
    TKRCountedPtr<TKFContextualMenuAction> fMenuAction;
};

// A new action for the menu, the part and the screen point; its first reference goes to
// out.
void KFNewContextualMenuAction(TKFMenu* menu, TKFLeafPart* part, const TKRPoint& point,
                               TKRCountedPtr<TKFContextualMenuAction>& out);
