// Actions: every change the user makes is an object posted up the responder chain,
// queued by the application and performed later by the action responder that owns it.
// Undoable actions stay in that responder's history, from which Undo (1101) and Redo
// (1102) revert and repeat them.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KREvent.h"
#include "core/KFResponder.h"

class TKFActionResponder;
class TKRString;

constexpr int32_t KFUndoCommand = 1101;
constexpr int32_t KFRedoCommand = 1102;
// The report of a failing action: entry 6 of this list, ^0 the error text, ^1 the
// action's name, ^2 the code.
constexpr int16_t KFActionErrorStringList = 10005;
constexpr int16_t KFActionErrorStringIndex = 6;

class IKFAction {
public:
    virtual ~IKFAction();
    virtual void DoIt() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

// The event's kind is the command number, its changesMenus byte the can-undo flag
// (an undoable action marks the menus dirty once performed) and its family 2.
class TKFAction : public TKREvent, public IKFAction {
public:
    TKFAction(int32_t command, TKFActionResponder* owner, bool canUndo, bool causesChange,
              TKFResponder* target);
    ~TKFAction() override;

    // ---- the event's operations
    bool DeleteWhenDone() override;
    // The owner's PerformAction; nothing without an owner.
    void Dispatch() override;
    // ---- the action's own
    virtual void HookSlot5();
    // The target's NoteChange: the command while done, 1101 while undone.
    virtual void NotifyTargetOfChange();
    virtual void MarkFinished();
    virtual bool CanUndo();
    virtual bool CausesChange();
    // Leaves the text as it is; subclasses store their user-visible name.
    virtual void GetActionName(TKRString& name);

    // ---- IKFAction: DoIt and Undo do nothing, Redo does it again
    void DoIt() override;
    void Undo() override;
    void Redo() override;

    int32_t GetCommand() const { return static_cast<int32_t>(kind); }
    TKFActionResponder* GetOwner() const { return fOwner; }
    void GetOwnerRef(TKRCountedPtr<TKFActionResponder>& out) const;
    TKFResponder* GetTarget() const { return fTarget; }

    bool IsDone() const { return fDone != 0; }
    void SetDone(bool flag) { fDone = flag; }
    bool IsFinished() const { return fFinished != 0; }
    bool ResetsHistory() const { return fResetsHistory != 0; }
    void SetResetsHistory(bool flag) { fResetsHistory = flag; }
    void SetDeleteWhenDone(bool flag) { fDeleteWhenDone = flag; }

protected:
    // An action may find out while it runs that it cannot be undone.
    void SetCanUndo(bool flag) { fCanUndo = flag; }
    // Likewise whether it changes its target.
    void SetCausesChange(bool flag) { fCausesChange = flag; }
    // An action built for one responder may be handed to another before it is posted.
    void SetTargetResponder(TKFResponder* target) { fTarget = target; }

private:
    uint8_t fDone;
    uint8_t fCanUndo;
    uint8_t fCausesChange;
    uint8_t fFinished;
    uint8_t fResetsHistory;
    TKRCountedPtr<TKFResponder> fTarget;
    TKRCountedPtr<TKFActionResponder> fOwner;
    uint8_t fDeleteWhenDone;
};

// A responder that performs actions and keeps the undoable ones, oldest first. The
// history owns its entries; an entry holds a reference to this responder, so the
// history is cleared by Disconnect (and CloseResponder), which the owner of the
// responder calls before letting it go.
class TKFActionResponder : public TKFResponder {
public:
    TKFActionResponder();
    ~TKFActionResponder() override;

    void Disconnect() override;
    void UpdateCommands() override;
    // 1101 and 1102 post an undo-redo action when the entry they would use is this
    // responder's own; everything else goes to the responder's command handling.
    bool DoCommand(int32_t command) override;

    virtual void CloseResponder();
    virtual void GetActionResponder(TKRCountedPtr<TKFActionResponder>& out);
    virtual TKFActionResponder* GetActionResponderPtr();

    // Performs the action and records it when it can be undone. A failure is reported
    // through an alert (see the .cpp) or raised again.
    void PerformAction(TKFAction* action);
    // Drops the redo part and the oldest finished entries beyond the undo limit, then
    // appends; KRErrOutOfMemory when the history cannot grow.
    void AddToHistory(TKFAction* action);
    // Deletes the entries from index from to the end.
    void TruncateHistory(int32_t from);
    void ClearRedo();
    void ClearHistory();
    TKFAction* GetUndoAction() const;
    TKFAction* GetRedoAction() const;
    // Undoes (1101) or redoes (any other command) the entry and moves the index; the
    // entry, or null when there is none. A failure leaves the index as it was.
    TKFAction* UndoOrRedo(int32_t command);
    // Enables 1101 and 1102 as the history allows and has the application name them.
    void UpdateUndoRedoCommands();

    uint32_t CountHistory() const { return fHistory.GetCount(); }
    TKFAction* GetHistoryEntry(uint32_t index) const;
    int32_t GetCurrentIndex() const { return fCurrentIndex; }
    // The entry being undone or redone, only during that call.
    TKFAction* GetActionInProgress() const { return fActionInProgress; }

private:
    // Removes the first occurrence of the action without deleting it; false when it is
    // not there.
    bool RemoveFromHistory(TKFAction* action);

    TKFAction* fActionInProgress;
    TKRArray<TKFAction*> fHistory;
    int32_t fCurrentIndex;
};

// The action that commands 1101 and 1102 post: not undoable, no change, no target.
class TKFUndoRedoAction : public TKFAction {
public:
    TKFUndoRedoAction(int32_t command, TKFActionResponder* responder);
    // The owner's UndoOrRedo; the entry's done flag is inverted and its target told.
    void DoIt() override;
};

// The most entries a history keeps once its old ones are finished; 16 at start.
int32_t KFGetUndoLimit();
void KFSetUndoLimit(int32_t count);
