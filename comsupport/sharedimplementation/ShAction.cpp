// The action adapters and the service body that starts a component's tracking.
#include "sharedimplementation/ShAction.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "core/KFApplication.h"
#include "parts/KFLeafPart.h"

namespace {

// Runs inside the constructor's initializer list, so a null action raises before anything is
// called on it. The same pointer comes back, with no reference added.
IShComponentAction* CheckedAction(IShComponentAction* action)
{
    if (!action)
        KRThrow(KRErrBadParameter, ShActionSourceFile, ShActionLineNoAction);
    return action;
}

IShTrackingObject* CheckedTracker(IShTrackingObject* tracker)
{
    if (!tracker)
        KRThrow(KRErrBadParameter, ShActionSourceFile, ShActionLineNoTrackingObject);
    return tracker;
}

// Without a target the action gets a null owner instead of a call through a null pointer.
TKFActionResponder* OwnerOf(TKFActionResponder* target)
{
    return target ? target->GetActionResponderPtr() : nullptr;
}

// A template because the action and tracking interfaces each declare their own GetChangeNotifier.
// The component picks the notifier by step and may leave it empty, in which case nothing is
// announced.
template <class C> void Announce(C* component, int32_t step)
{
    TKRCountedPtr<IShChangeNotifier> notifier;
    component->GetChangeNotifier(&notifier, step);
    if (notifier)
        notifier->Notify();
}

} // namespace

// The base is built from the component's answers first and the reference is taken in the body, so
// a null action raises before there is a reference to give back. The destructor releases it.
ShAction::ShAction(IShComponentAction* action, int32_t command, TKFActionResponder* target)
    : TKFAction(command, OwnerOf(target), CheckedAction(action)->CanUndo() != 0,
                CheckedAction(action)->CausesChange() != 0, target),
      fAction(action), fUndoFlag(0)
{
    fAction->AddRef();
    // Copied once: GetActionName keeps returning this name even if the component's own changes
    // later.
    fAction->GetName(fName);
    fUndoFlag = fAction->GetUndoFlag();
}

ShAction::~ShAction() { fAction->Release(); }

// Asks the component again on each call and stores the answer in the base, so that the flag passed
// at construction doesn't go stale.
bool ShAction::CanUndo()
{
    const bool answer = fAction->CanUndo() != 0;
    SetCanUndo(answer);
    return answer;
}

bool ShAction::CausesChange()
{
    const bool answer = fAction->CausesChange() != 0;
    SetCausesChange(answer);
    return answer;
}

void ShAction::GetActionName(TKRString& name) { name = fName; }

void ShAction::NotifyChange(int32_t step) { Announce(fAction, step); }

// The component acts first, so the notifier is fetched and told only once the change is made. Undo
// and Redo keep the same order.
void ShAction::DoIt()
{
    fAction->Do();
    NotifyChange(ShStepDone);
}

void ShAction::Undo()
{
    fAction->Undo();
    NotifyChange(ShStepUndone);
}

void ShAction::Redo()
{
    fAction->Redo();
    NotifyChange(ShStepRedone);
}

ShTrackingAction::ShTrackingAction(IShTrackingObject* tracker, int32_t command,
                                   TKFActionResponder* target, IKFPart* part, int32_t value)
    : TKFMouseAction(command, OwnerOf(target), CheckedTracker(tracker)->CanUndo() != 0,
                     CheckedTracker(tracker)->CausesChange() != 0, target,
                     part ? TKFLeafPart::FromPart(part) : nullptr, nullptr, nullptr,
                     CheckedTracker(tracker)->GetBaseValue() != 0),
      fTracker(tracker), fUndoFlag(0), fValue(value)
{
    fTracker->AddRef();
    fTracker->GetName(fName);
    fUndoFlag = fTracker->GetUndoFlag();
    // These three settings are read only here; a tracker that takes over in TrackMouse doesn't
    // change them, nor the name and undo flag above.
    SetConstrain(fTracker->GetFlagA() != 0);
    SetHideCursor(fTracker->GetFlagB() != 0);
    SetUsePerpetualMouse(fTracker->GetFlagC() != 0);
}

ShTrackingAction::~ShTrackingAction() { fTracker->Release(); }

bool ShTrackingAction::CanUndo()
{
    const bool answer = fTracker->CanUndo() != 0;
    SetCanUndo(answer);
    return answer;
}

bool ShTrackingAction::CausesChange()
{
    const bool answer = fTracker->CausesChange() != 0;
    SetCausesChange(answer);
    return answer;
}

void ShTrackingAction::GetActionName(TKRString& name) { name = fName; }

void ShTrackingAction::NotifyChange(int32_t step) { Announce(fTracker, step); }

void ShTrackingAction::DoIt()
{
    fTracker->Do();
    NotifyChange(ShStepDone);
}

void ShTrackingAction::Undo()
{
    fTracker->Undo();
    NotifyChange(ShStepUndone);
}

void ShTrackingAction::Redo()
{
    fTracker->Redo();
    NotifyChange(ShStepRedone);
}

// A tracker that answers 0 makes this true at once, without asking the base's test.
bool ShTrackingAction::IsMouseUp()
{
    return fTracker->UsesMouseUpTest() ? TKFMouseAction::IsMouseUp() : true;
}

// The tracker works on a copy of the points and only current is handed back: if Feedback turns
// (13, 7) into (10, 7), the caller gets (10, 7), while edits to first or previous are dropped.
void ShTrackingAction::TrackConstrain(int32_t phase, const TKRPoint& first,
                                      const TKRPoint& previous, TKRPoint& current, bool moved)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetTrackingContext(context);
    TShTrackingStep step = {phase, first, previous, current, uint8_t(moved ? 1 : 0)};
    fTracker->Feedback(context, step);
    current = step.current;
}

// The step is const here, so the tracker can draw from the points but not move them.
void ShTrackingAction::TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                                     const TKRPoint& current, bool moved, bool on)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetTrackingContext(context);
    const TShTrackingStep step = {phase, first, previous, current, uint8_t(moved ? 1 : 0)};
    fTracker->TrackHook(context, on ? 1 : 0, step);
}

// The gesture stays with this action throughout: a replacement swaps the tracker inside it, and
// the return value is always this action. Later steps, and Do, Undo and Redo, then go to the new
// tracker.
TKFMouseAction* ShTrackingAction::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                                             TKRPoint& current, bool moved)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetTrackingContext(context);
    TShTrackingStep step = {phase, first, previous, current, uint8_t(moved ? 1 : 0)};
    TKRCountedPtr<IShTrackingObject> replacement;
    fTracker->Track(context, step, &replacement);
    current = step.current;
    // A tracker that names itself as replacement changes nothing. Otherwise the action takes its
    // own reference, since the local pointer drops its one on return, and the old tracker is
    // released last.
    if (replacement && replacement.Get() != fTracker) {
        IShTrackingObject* old = fTracker;
        fTracker = replacement.Get();
        fTracker->AddRef();
        old->Release();
    }
    return this;
}

// Both checks come before the action is created, so a failed start leaves no object or tracker
// reference behind. The first argument is not used.
KRErr ShStartTrackingAction(IKRUnknown*, IShTrackingObject* tracker, int32_t command,
                            TKFActionResponder* target, IKFPart* part, int32_t value)
{
    if (!tracker)
        return 1;
    TKFApplication* application = KFGetApplication();
    if (!application)
        return KRErrBadParameter;
    application->PostAction(new ShTrackingAction(tracker, command, target, part, value));
    return KRNoErr;
}
