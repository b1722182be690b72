// The event loop, its contexts, the idle work and the deferred actions.
#include "KRException.h"
#include "KRIdleTimer.h"
#include "KRMenuBar.h"
#include "KRMultiprocessing.h"
#include "KRSystemUtilities.h"
#include "KRThreads.h"
#include "core/KFApplication.h"
#include "core/KFEventPump.h"
#include "toolbars/KFToolbarPart.h"
#include "windows/KFWindow.h"

namespace {

constexpr int32_t kLowMemoryInterval = 1800;

// Clears a loop context's running flag for a while and puts it back however the
// while ends.
class TRunningFlagClear {
public:
    // A null context is allowed and makes both the constructor and the destructor do nothing.
    explicit TRunningFlagClear(TKFEventLoopContext* context)
        : fContext(context), fSaved(context ? context->running : false)
    {
        if (fContext)
            fContext->running = false;
    }
    // The saved value goes back, not simply true. When two of these nest on one context, the inner
    // one saves and restores false, and only the outer one turns the flag on again.
    ~TRunningFlagClear()
    {
        if (fContext)
            fContext->running = fSaved;
    }
    TRunningFlagClear(const TRunningFlagClear&) = delete;
    TRunningFlagClear& operator=(const TRunningFlagClear&) = delete;

private:
    TKFEventLoopContext* fContext;
    bool fSaved;
};

// Deletes a dispatched platform event however its dispatch ends.
class TDispatchedEvent {
public:
    explicit TDispatchedEvent(TKREvent* event) : fEvent(event) {}
    // DeleteWhenDone is asked after the dispatch, so the event must still be alive then and must
    // not have deleted itself.
    ~TDispatchedEvent()
    {
        if (fEvent->DeleteWhenDone())
            delete fEvent;
    }
    TDispatchedEvent(const TDispatchedEvent&) = delete;
    TDispatchedEvent& operator=(const TDispatchedEvent&) = delete;

private:
    TKREvent* fEvent;
};

// Only family and kind are compared. Two events that differ in their data alone still count as the
// same one.
bool IsCoalesced(const TKREvent* queued, const TKREvent* event)
{
    return queued->family == event->family && queued->kind == event->kind;
}

} // namespace

// ---- loop contexts

TKFEventLoopContext::TKFEventLoopContext(TKFApplication* application)
    : running(false), application(application),
      previous(application ? application->fEventLoopContext : nullptr)
{
    if (application)
        application->fEventLoopContext = this;
}

// The contexts form a stack through previous, so they have to be destroyed in the reverse order of
// their creation. Otherwise the application would be left pointing at a context that is gone.
TKFEventLoopContext::~TKFEventLoopContext()
{
    if (application)
        application->fEventLoopContext = previous;
}

// ---- the loop

void TKFApplication::RunEventLoop()
{
    fIdleState = 0;
    // The context lives on the stack for the whole pump run, because the pump holds the address of
    // its running flag.
    TKFEventLoopContext context(this);
    KFRunEventPump(KFApplicationEventCallback, this, &fQuitRequested, &context.running, nullptr);
}

void TKFApplication::HandleLoopEvent(TKREvent* event)
{
    if (!event)
        return;
    const uint32_t kind = event->kind;
    if (kind != 0) {
        if (kind == 1 || kind == 2 || kind == 19)
            CloseProgressWindow();
        // Ends an idle period before the event is dispatched. The phases run like this: the first
        // idle event passes 0, further ones pass 1, and the next real event passes 2 and resets
        // the state, so the following idle event starts at 0 again.
        if (fIdleState == 1) {
            IdleResponders(2);
            fIdleState = 0;
        }
        TRunningFlagClear inside(fEventLoopContext);
        // Everything the pump delivers is a platform event.
        DispatchEvent(static_cast<TKRPlatformEvent*>(event));
    }
    // Kind 26 takes both paths: it is dispatched above, which also closes an idle period, and then
    // starts a new one with phase 0.
    if (kind == 0 || kind == 26) {
        KFInvalidateAllWindows();
        Idle();
        fThreadsReady = KRHasReadyThreads();
        KRRunIdleWork();
        IdleResponders(fIdleState);
        fIdleState = 1;
    }
    if (TKFEventLoopContext* context = fEventLoopContext) {
        // A clear flag: this event is handled inside the handling of another one, whose
        // loop works the queue off afterwards.
        if (context->running) {
            TRunningFlagClear inside(context);
            RunDeferredActions();
        }
    } else {
        RunDeferredActions();
    }
}

// ---- idle

void TKFApplication::Idle()
{
    // The dirty flag survives while the application is inactive, so the update is made at the
    // first idle event after it becomes active.
    if (!fMenusDirty || !IsApplicationActive())
        return;
    KRRefreshAllItemStates();
    KFBeginToolbarsStatusUpdate();
    UpdateUndoRedoMenuText(-1, -1, nullptr, nullptr);
    if (TKFResponder* first = KFGetFirstResponderPtr()) {
        // The extra reference keeps the responder alive should UpdateCommands make it lose its
        // place as first responder.
        TKRCountedPtr<TKFResponder> held(first);
        first->UpdateCommands();
    }
    KRRefreshAllMenuStates();
    KFEndToolbarsStatusUpdate();
    // Cleared last, so an update that raises is tried again at the next idle event.
    fMenusDirty = 0;
}

void TKFApplication::IdleResponders(int32_t phase)
{
    if (!IsApplicationActive())
        return;
    TKRCountedPtr<TKFResponder> responder;
    KFGetFirstResponder(responder);
    // The next responder is fetched only after RunIdle, so a change to the chain made there is
    // followed. The counted pointers keep the current one alive meanwhile.
    while (responder) {
        responder->RunIdle(phase);
        TKRCountedPtr<TKFResponder> next;
        responder->GetNextResponder(next);
        responder = next;
    }
    if (const int32_t result = CheckMemory(false)) {
        fLowMemoryInterval = kLowMemoryInterval;
        WarnLowMemory(static_cast<int16_t>(result));
    } else {
        fLowMemoryInterval = -1;
    }
}

// With all set, the smallest interval along the responder chain wins: 60 and 15 give 15. An empty
// chain answers KFNeverIdle.
int32_t TKFApplication::GetShortestIdleInterval(bool all)
{
    if (!all)
        return 0;
    int32_t shortest = KFNeverIdle;
    for (TKFResponder* r = KFGetFirstResponderPtr(); r; r = r->GetNextResponderPtr())
        if (r->GetIdleInterval() < shortest)
            shortest = r->GetIdleInterval();
    return shortest;
}

// ---- the deferred queue

void TKFApplication::PostAction(TKFAction* action) { PostDeferredEvent(action); }

// The queue takes the event over, and the caller must not touch it after a successful call, since
// a coalesced event may already be deleted.
void TKFApplication::PostDeferredEvent(TKREvent* event)
{
    if (!event)
        return;
    if (!event->QueryFlag2()) {
        // Refused: nobody else will perform it.
        if (event->DeleteWhenDone())
            delete event;
        return;
    }
    try {
        const uint32_t mode = event->coalescing;
        // One mode deletes the new event at the first match, the other deletes each queued match.
        // After a removal i stays put, because the next element has moved into its place.
        if (mode == KRCoalesceDropNew || mode == KRCoalesceReplaceQueued) {
            for (uint32_t i = 0; i < fDeferredActions.GetCount();) {
                TKREvent* queued = fDeferredActions[i];
                if (!IsCoalesced(queued, event)) {
                    ++i;
                    continue;
                }
                if (mode == KRCoalesceDropNew) {
                    delete event;
                    return;
                }
                fDeferredActions.RemoveElements(i, 1);
                delete queued;
            }
        }
        // Lower numbers run first, and equal ones keep the order of posting. A new 3 in a queue of
        // 1, 3, 3, 5 goes in at index 3, before the 5.
        uint32_t at = 0;
        while (at < fDeferredActions.GetCount() &&
               fDeferredActions[at]->priority <= event->priority)
            ++at;
        if (!fDeferredActions.InsertAt(at, event))
            KR_THROW(KRErrOutOfMemory);
    } catch (const TKRException& e) {
        if (event->DeleteWhenDone())
            delete event;
        throw TKRException(e);
    }
}

TKREvent* TKFApplication::GetDeferredAction(uint32_t index) const
{
    return index < fDeferredActions.GetCount() ? fDeferredActions[index] : nullptr;
}

void TKFApplication::RunDeferredActions()
{
    // The count is fixed at the start, so actions that keep posting new ones cannot hold the loop
    // here: with three queued and a fourth posted meanwhile, one is left for the next event. Once
    // quitting is requested the budget stays at 1 and the queue is worked until it is empty.
    uint32_t budget = fDeferredActions.GetCount();
    while (budget > 0 && fDeferredActions.GetCount() > 0) {
        PerformDeferredAction();
        budget = fQuitRequested ? 1 : budget - 1;
    }
    if (fMainThreadQueue)
        fMainThreadQueue->RunAll();
}

void TKFApplication::PerformDeferredAction()
{
    ++fDeferredDepth;
    try {
        if (fDeferredActions.GetCount() > 0) {
            TKREvent* event = fDeferredActions[0];
            // Taken out before the dispatch, so that a loop run inside it does not perform the
            // same event twice.
            fDeferredActions.RemoveElements(0, 1);
            // Read now because the event may be gone after its dispatch.
            const bool menusMayChange = event->changesMenus != 0;
            if (event->family == KREventFamilyPlatform) {
                // The queue gave it up: it goes once dispatched.
                TDispatchedEvent owned(event);
                DispatchEvent(static_cast<TKRPlatformEvent*>(event));
            } else {
                // An action deletes itself once performed.
                event->Dispatch();
            }
            if (menusMayChange && !fQuitRequested)
                SetMenusDirty();
        }
        --fDeferredDepth;
    } catch (const TKRException& e) {
        // The throw skipped the decrement at the end of the try block, so it is made up for here.
        // A depth still above 0 means this ran inside another deferred action, and the outermost
        // one does the reporting.
        if (--fDeferredDepth != 0)
            throw TKRException(e);
        try {
            ReportException(&e);
            if (!fQuitRequested)
                SetMenusDirty();
        } catch (const TKRException&) {
            KRBeep(10);
        }
    } catch (...) {
        // Reported like any other failure at the outermost level, passed on below it.
        if (--fDeferredDepth != 0)
            throw;
        try {
            ReportException(nullptr);
        } catch (const TKRException&) {
            KRBeep(10);
        }
    }
}

void TKFApplication::RemoveResponderActions(TKFResponder* responder)
{
    if (!responder)
        return;
    // Going backwards keeps the indexes still to be visited valid when an element is removed.
    for (uint32_t i = fDeferredActions.GetCount(); i-- > 0;) {
        TKREvent* event = fDeferredActions[i];
        if (event->family != KREventFamilyAction)
            continue;
        // Platform events that carry data share the family; only actions have owners.
        TKFAction* action = dynamic_cast<TKFAction*>(event);
        if (!action)
            continue;
        if (static_cast<TKFResponder*>(action->GetOwner()) == responder ||
            action->GetTarget() == responder) {
            fDeferredActions.RemoveElements(i, 1);
            delete action;
        }
    }
}

// The family is not compared, so an action and a platform event with the same kind number both
// match.
bool TKFApplication::IsEventKindQueued(uint32_t kind)
{
    for (uint32_t i = 0; i < fDeferredActions.GetCount(); ++i)
        if (fDeferredActions[i]->kind == kind)
            return true;
    return false;
}
