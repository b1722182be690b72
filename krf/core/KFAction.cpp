/*
 * Runs commands as action objects and keeps the undoable ones in a history for undo and redo.
 * Dispatch hands an action to its owner's PerformAction, which records it if it can be undone,
 * does it, tells its target and then either leaves it to the history or deletes it. fCurrentIndex
 * marks the last entry that is done: entries up to it can be undone, those after it redone, and -1
 * means none is done. Undo and redo are themselves unrecorded actions that take the same path and
 * move that index. Entries leave the history before they are deleted, so a destructor that calls
 * back never meets itself there.
 */
#include "core/KFAction.h"

#include <cstring>

#include "KRDynamicString.h"
#include "KRErrorText.h"
#include "KRException.h"
#include "KRMenuBar.h"
#include "KRString.h"
#include "core/KFApplicationLink.h"
#include "core/KFOwner.h"
#include "windows/KFAlert.h"

namespace {

// One limit serves all responders. A new value takes effect when an action is next recorded, and a
// negative one counts as 0 there.
int32_t gUndoLimit = 16;

// Deletes actions that have already left the history, in the array's order. Nothing
// of their former owner is touched meanwhile: an entry may hold the owner's last
// reference.
void DeleteDetached(TKRArray<TKFAction*>& actions)
{
    for (uint32_t i = 0; i < actions.GetCount(); ++i)
        delete actions[i];
    actions.SetCount(0);
}

void AppendText(TKRDynamicString& text, const char* bytes)
{
    text.AppendBytes(bytes, static_cast<uint32_t>(std::strlen(bytes)));
}

// The alert of a failed action that has a name: the detail of a system error, else the
// error template with the error text (after the source position when there is one),
// the name and the code as a signed number.
void ShowFailure(const TKRException& e, const TKRString& name)
{
    const KRErr code = e.GetCode();
    const TKRString* detail = e.GetMessage();
    // The length test sends a system error with an empty detail on to the template below, so the
    // alert is not blank.
    if (code == KRErrSystem && detail && detail->GetCharCount() >= 1) {
        KFShowAlert(*detail);
        return;
    }
    TKRString255 errorText;
    KRGetErrorText(code, errorText);
    TKRDynamicString text;
    const char* file = e.GetSourceFile();
    if (file && *file) {
        AppendText(text, "File: ");
        AppendText(text, file);
        text.AppendChar(13);
        AppendText(text, "Line: ");
        TKRString15 line;
        line.SetInteger(e.GetLine());
        text.Append(line);
        text.AppendChar(13);
        text.AppendChar(13);
    }
    text.Append(errorText);
    TKRString15 number;
    number.SetInteger(code);
    KFShowAlertWithParams(KFActionErrorStringList, KFActionErrorStringIndex, text, name, number,
                          nullptr);
}

} // namespace

// ---- actions

IKFAction::~IKFAction() {}

TKFAction::TKFAction(int32_t command, TKFActionResponder* owner, bool canUndo, bool causesChange,
                     TKFResponder* target)
    : TKREvent(static_cast<uint32_t>(command)), fDone(0), fCanUndo(canUndo),
      fCausesChange(causesChange), fFinished(0), fResetsHistory(0), fTarget(target), fOwner(owner),
      fDeleteWhenDone(1)
{
    // An undoable action changes what the Undo and Redo items offer, so the same flag marks it as
    // changing the menus.
    changesMenus = canUndo;
    family = KREventFamilyAction;
}

TKFAction::~TKFAction() {}

bool TKFAction::DeleteWhenDone() { return fDeleteWhenDone != 0; }

void TKFAction::Dispatch()
{
    if (fOwner)
        fOwner->PerformAction(this);
}

void TKFAction::HookSlot5() {}

void TKFAction::NotifyTargetOfChange()
{
    // fDone tells the direction: a done action reports its own command, an undone one
    // KFUndoCommand. It must therefore be up to date before this call.
    if (CausesChange() && fTarget)
        fTarget->NoteChange(fDone ? GetCommand() : KFUndoCommand);
}

// AddToHistory drops only finished entries, so an action still inside PerformAction can't be
// deleted by another one being recorded.
void TKFAction::MarkFinished() { fFinished = 1; }

bool TKFAction::CanUndo() { return fCanUndo != 0; }

bool TKFAction::CausesChange() { return fCausesChange != 0; }

void TKFAction::GetActionName(TKRString&) {}

void TKFAction::DoIt() {}

void TKFAction::Undo() {}

void TKFAction::Redo() { DoIt(); }

void TKFAction::GetOwnerRef(TKRCountedPtr<TKFActionResponder>& out) const
{
    TKRCountedPtrOut<TKFActionResponder>(&out).Assign(fOwner.Get());
}

// ---- the action responder

TKFActionResponder::TKFActionResponder() : fActionInProgress(nullptr), fCurrentIndex(-1) {}

// The class is named because a virtual call from a destructor can't reach a derived class anyway.
// After an earlier Disconnect the history is already empty.
TKFActionResponder::~TKFActionResponder() { TKFActionResponder::Disconnect(); }

void TKFActionResponder::Disconnect()
{
    TKFResponder::Disconnect();
    if (IKFApplicationLink* link = KFGetApplicationLink()) {
        TKFOwner* application = link->GetApplicationOwner();
        // The application skips this step for itself. The cast brings both pointers to the same
        // base type before they are compared.
        if (application && static_cast<TKFActionResponder*>(application) != this)
            link->RemoveResponderActions(this);
    }
    ClearHistory();
}

void TKFActionResponder::UpdateCommands()
{
    TKFResponder::UpdateCommands();
    UpdateUndoRedoCommands();
}

bool TKFActionResponder::DoCommand(int32_t command)
{
    if (command == KFUndoCommand || command == KFRedoCommand) {
        TKFAction* entry = command == KFUndoCommand ? GetUndoAction() : GetRedoAction();
        // Only an entry owned by this responder is handled here; with no entry, or one of another
        // owner, the command goes on to the base class. The undo is posted as an action, not
        // carried out on the spot.
        if (entry && entry->GetOwner() == this) {
            PostAction(new TKFUndoRedoAction(command, this));
            return true;
        }
    }
    return TKFResponder::DoCommand(command);
}

void TKFActionResponder::CloseResponder() { Disconnect(); }

void TKFActionResponder::GetActionResponder(TKRCountedPtr<TKFActionResponder>& out)
{
    TKRCountedPtrOut<TKFActionResponder>(&out).Assign(this);
}

TKFActionResponder* TKFActionResponder::GetActionResponderPtr() { return this; }

void TKFActionResponder::PerformAction(TKFAction* action)
{
    if (!action)
        return;
    // The action may hold this responder's last reference and be deleted below.
    TKRCountedPtr<TKFActionResponder> keep(this);
    // Tells who deletes the action: while true the history owns it, otherwise this method does, if
    // DeleteWhenDone agrees.
    bool recorded = false;
    try {
        if (action->ResetsHistory())
            TruncateHistory(1);
        if (action->CanUndo()) {
            // Recording comes before DoIt, so both a failure and a changed answer from CanUndo
            // must take the entry out again.
            AddToHistory(action);
            recorded = true;
        }
        action->DoIt();
        // DoIt may find that it can't be undone after all, so CanUndo is asked a second time. With
        // the action at index 2, removing it puts fCurrentIndex back to 1.
        if (recorded && !action->CanUndo()) {
            if (RemoveFromHistory(action))
                --fCurrentIndex;
            recorded = false;
        }
        action->SetDone(true);
    } catch (const TKRException& e) {
        // The name and command are copied now because the action may be deleted before they are
        // used.
        TKRString255 name;
        action->GetActionName(name);
        const int16_t command = static_cast<int16_t>(action->GetCommand());
        // Whatever CanUndo answers now, an entry that stayed in the history must leave
        // it before the action can be deleted.
        if (recorded) {
            if (RemoveFromHistory(action))
                --fCurrentIndex;
            recorded = false;
        }
        action->MarkFinished();
        if (action->DeleteWhenDone()) {
            delete action;
            action = nullptr;
        }
        if (name.IsEmpty())
            KRGetCommandText(command, name);
        const KRErr code = e.GetCode();
        // A failure with a name, its own or the command's text, ends in an alert. A silent error
        // ends quietly. The rest, such as an error without a name, is thrown on to the caller.
        if (code != KRNoErr && code != KRErrSilent && !name.IsEmpty())
            ShowFailure(e, name);
        else if (code != KRErrSilent)
            throw TKRException(e);
        if (!action)
            return;
    }
    action->NotifyTargetOfChange();
    action->MarkFinished();
    if (!recorded && action->DeleteWhenDone())
        delete action;
}

void TKFActionResponder::AddToHistory(TKFAction* action)
{
    const int32_t count = static_cast<int32_t>(fHistory.GetCount());
    // A new action makes the undone entries unreachable, so they go first. With 5 entries and
    // index 2, entries 3 and 4 are dropped; with index -1 all are.
    if (count > 0 && (fCurrentIndex == -1 || fCurrentIndex < count - 1))
        TruncateHistory(fCurrentIndex + 1);

    // At the limit the oldest entries make room, newest of them first, but only those
    // that are finished: the history may grow past the limit.
    TKRArray<TKFAction*> dropped;
    const int32_t kept = static_cast<int32_t>(fHistory.GetCount());
    const int32_t limit = gUndoLimit > 0 ? gUndoLimit : 0;
    if (kept >= limit) {
        // Counts how many of the oldest entries must go to leave room for one more. With 16 kept
        // and a limit of 16 that is 1; with the limit lowered to 10 it is 7, leaving 9 before the
        // new one. A limit of 0 gives one more than there are, hence the cap.
        int32_t examined = kept - limit + 1;
        if (examined > kept)
            examined = kept;
        // Going backwards keeps the lower indexes valid after each removal. An entry leaves the
        // history only once dropped holds it, so it can't be lost when memory runs out.
        for (int32_t i = examined - 1; i >= 0; --i) {
            TKFAction* entry = fHistory[static_cast<uint32_t>(i)];
            if (entry->IsFinished() && dropped.Append(entry))
                fHistory.RemoveElements(static_cast<uint32_t>(i), 1);
        }
    }
    const bool appended = fHistory.Append(action);
    fCurrentIndex = static_cast<int32_t>(fHistory.GetCount()) - 1;
    // The index is already right when destructors run, and the dropped entries are freed even if
    // the append failed and the throw follows.
    DeleteDetached(dropped);
    if (!appended)
        KR_THROW(KRErrOutOfMemory);
}

void TKFActionResponder::TruncateHistory(int32_t from)
{
    const uint32_t count = fHistory.GetCount();
    if (count == 0) {
        fCurrentIndex = -1;
        return;
    }
    if (from < 0)
        from = 0;
    // Nothing lies at or beyond from, so the index stays. ClearRedo ends here when the last entry
    // is the current one.
    if (static_cast<uint32_t>(from) >= count)
        return;
    // Deleted from the last entry down to the first one dropped.
    TKRArray<TKFAction*> dropped;
    // With 5 entries and from = 3 this collects 4, then 3. The history is cut only after the loop,
    // so a failed append leaves it whole.
    for (uint32_t i = count; i-- > static_cast<uint32_t>(from);)
        if (!dropped.Append(fHistory[i]))
            KR_THROW(KRErrOutOfMemory);
    fHistory.SetCount(static_cast<uint32_t>(from));
    fCurrentIndex = from - 1;
    DeleteDetached(dropped);
}

void TKFActionResponder::ClearRedo() { TruncateHistory(fCurrentIndex + 1); }

void TKFActionResponder::ClearHistory()
{
    TKRArray<TKFAction*> entries;
    // The swap empties the history before the first delete, so a destructor that reaches this
    // responder finds no entries.
    entries.Swap(fHistory);
    fCurrentIndex = -1;
    // In order, oldest first.
    DeleteDetached(entries);
}

TKFAction* TKFActionResponder::GetUndoAction() const
{
    // Also covers index -1, when every entry is undone or there are none.
    if (fCurrentIndex < 0 || static_cast<uint32_t>(fCurrentIndex) >= fHistory.GetCount())
        return nullptr;
    return fHistory[static_cast<uint32_t>(fCurrentIndex)];
}

TKFAction* TKFActionResponder::GetRedoAction() const
{
    // With index -1 the next entry is 0, so a fully undone history can be redone from its start.
    const int32_t next = fCurrentIndex + 1;
    if (next < 0 || static_cast<uint32_t>(next) >= fHistory.GetCount())
        return nullptr;
    return fHistory[static_cast<uint32_t>(next)];
}

TKFAction* TKFActionResponder::UndoOrRedo(int32_t command)
{
    const bool undo = command == KFUndoCommand;
    TKFAction* entry = undo ? GetUndoAction() : GetRedoAction();
    if (!entry)
        return nullptr;
    fActionInProgress = entry;
    try {
        if (undo) {
            entry->Undo();
            // The index moves only after the entry has succeeded; if it throws, the entry keeps
            // its place. With 4 entries and index 3, undo acts on entry 3 and leaves 2, and redo
            // then acts on entry 3 again.
            --fCurrentIndex;
        } else {
            entry->Redo();
            ++fCurrentIndex;
        }
    } catch (const TKRException&) {
        fActionInProgress = nullptr;
        throw;
    }
    fActionInProgress = nullptr;
    return entry;
}

void TKFActionResponder::UpdateUndoRedoCommands()
{
    TKFAction* undo = GetUndoAction();
    TKFAction* redo = GetRedoAction();
    // Commands are only enabled here, never disabled. When just one of the two exists, the menu
    // text call gets 0 and null for the other.
    if (undo)
        KREnableCommand(KFUndoCommand, true);
    if (redo)
        KREnableCommand(KFRedoCommand, true);
    if (!undo && !redo)
        return;
    if (IKFApplicationLink* link = KFGetApplicationLink())
        link->UpdateUndoRedoMenuText(undo ? undo->GetCommand() : 0, redo ? redo->GetCommand() : 0,
                                     undo, redo);
}

TKFAction* TKFActionResponder::GetHistoryEntry(uint32_t index) const
{
    return index < fHistory.GetCount() ? fHistory[index] : nullptr;
}

// Only detaches the entry: the caller deletes it and moves fCurrentIndex back, which is why the
// result says whether it was found.
bool TKFActionResponder::RemoveFromHistory(TKFAction* action)
{
    for (uint32_t i = 0; i < fHistory.GetCount(); ++i) {
        if (fHistory[i] == action) {
            fHistory.RemoveElements(i, 1);
            return true;
        }
    }
    return false;
}

// ---- undo and redo

TKFUndoRedoAction::TKFUndoRedoAction(int32_t command, TKFActionResponder* responder)
    : TKFAction(command, responder, false, false, nullptr)
{
}

void TKFUndoRedoAction::DoIt()
{
    // This action has no target and causes no change of its own, so the notice must come from the
    // entry that was undone or redone.
    TKFActionResponder* owner = GetOwner();
    if (!owner)
        return;
    if (TKFAction* entry = owner->UndoOrRedo(GetCommand())) {
        // Flipped before the notice, which reads it: an undone entry turns to not done and reports
        // KFUndoCommand, a redone one reports its own command.
        entry->SetDone(!entry->IsDone());
        entry->NotifyTargetOfChange();
    }
}

int32_t KFGetUndoLimit() { return gUndoLimit; }

void KFSetUndoLimit(int32_t count) { gUndoLimit = count; }
