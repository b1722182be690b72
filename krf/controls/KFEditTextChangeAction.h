// The undoable edit of an edit text of several lines: where the text changed, what was
// taken out and what was put in. Performed, it swaps the two, since the edit is already
// in the text; undone or redone, it applies itself and swaps them again, so that it
// always describes the step that would reverse the last one.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "core/KFAction.h"

class TKFEditTextPart;

class TKFEditTextChangeAction : public TKFAction {
public:
    // Target and owner are the part's responder side; the part itself is held only by
    // pointer: it clears its history before it goes.
    TKFEditTextChangeAction(TKFResponder* target, TKFActionResponder* owner, uint32_t position,
                            const TKRString& removed, const TKRString& inserted,
                            TKFEditTextPart* editText);
    ~TKFEditTextChangeAction() override;

    void DoIt() override;
    // Undo and redo are one and the same step.
    void Undo() override;
    void Redo() override;
    // Item 15 of the action names.
    void GetActionName(TKRString& name) override;

    uint32_t GetPosition() const { return fPosition; }
    const TKRString& GetInserted() const { return fInserted; }
    const TKRString& GetRemoved() const { return fRemoved; }
    TKFEditTextPart* GetEditText() const { return fEditText; }

private:
    void Apply();
    void Swap();

    TKRDynamicString fInserted;
    uint32_t fPosition;
    TKRDynamicString fRemoved;
    TKFEditTextPart* fEditText;
};
