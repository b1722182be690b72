// The few calls that responders, actions, owners and windows make into the application
// object. The application installs itself here for as long as it exists; while none is
// installed there is no application and these calls do nothing.
#pragma once

#include <cstdint>

class TKFAction;
class TKFOwner;
class TKFResponder;

class IKFApplicationLink {
public:
    // The application in its owner role (and so as a responder).
    virtual TKFOwner* GetApplicationOwner() = 0;
    // Drops the queued actions whose owner or target is the responder.
    virtual void RemoveResponderActions(TKFResponder* responder) = 0;
    // Names the Undo and Redo items after the entries (command 0 leaves an item alone).
    virtual void UpdateUndoRedoMenuText(int32_t undoCommand, int32_t redoCommand,
                                        TKFAction* undoAction, TKFAction* redoAction) = 0;

protected:
    ~IKFApplicationLink() = default;
};

// Answers the link installed before; null: no application.
IKFApplicationLink* KFSetApplicationLink(IKFApplicationLink* link);
IKFApplicationLink* KFGetApplicationLink();
// The application as an owner, or null.
TKFOwner* KFGetApplicationOwner();
