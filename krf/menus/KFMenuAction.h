// A chosen framework menu item: a deferred event whose kind is the command, performed
// after the current event on the responder that was first when the item was chosen.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KREvent.h"

class TKFResponder;

class TKFMenuAction : public TKREvent {
public:
    TKFMenuAction(int32_t command, TKFResponder* target);
    ~TKFMenuAction() override;
    // The deferred queue performs it through Dispatch.
    void Dispatch() override;
    // Sends the command to the target; a handled one marks the menus dirty. Deletes
    // the action.
    virtual void Perform();

    TKFResponder* GetTarget() const { return fTarget.Get(); }

private:
    TKRCountedPtr<TKFResponder> fTarget;
};
