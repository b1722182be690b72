/*
 * Routes commands, keys and messages along a chain that starts at the first responder and follows
 * GetNextResponderPtr. At each stop the routing functions give an enabled behaviour the first
 * turn; without one the responder's own method runs, and by default passes on what it does not
 * handle. Two process-wide cells anchor the chain, and the root stands in while no first responder
 * is set. The overloads taking IKFResponder convert the pointer and call those taking
 * TKFResponder.
 */
#include "core/KFResponder.h"

#include "KRIdleTimer.h"
#include "core/KFAction.h"
#include "core/KFBehavior.h"
#include "parts/KFLeafPart.h"

namespace {

// The chain anchors; user-interface thread only.
TKRCountedPtr<TKFResponder>& RootCell()
{
    static TKRCountedPtr<TKFResponder> root;
    return root;
}

TKRCountedPtr<TKFResponder>& FirstCell()
{
    static TKRCountedPtr<TKFResponder> first;
    return first;
}

constexpr TKRPoint kDoubleClickTolerance(1, 1);

// Tells a responder that it became, or stopped being, the first responder.
void TellFirstResponderChange(TKFResponder* responder, bool becameFirst)
{
    // A handler, where there is one, is told instead of the responder. Without one, only the
    // responder that became first has an effect, since RequestBringToFront ignores false.
    if (IKFResponderHandler* handler = responder->GetHandler())
        handler->FirstResponderChanged(becameFirst);
    else
        responder->AsInterface()->RequestBringToFront(becameFirst);
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

} // namespace

// ---- construction

TKFResponder::TKFResponder()
    : fTag(KFBlankTag), fBehaviors(nullptr), fIdleInterval(KFNeverIdle), fLastIdleTime(0),
      fEnabled(1), fAcceptsFirstResponder(0), fHandler(nullptr)
{
}

TKFResponder::~TKFResponder()
{
    fAcceptsFirstResponder = 0;
    // The list is detached before the delete, so code that runs while the behaviours go finds none
    // on this responder.
    TKFBehavior* behaviors = fBehaviors;
    fBehaviors = nullptr;
    delete behaviors;
    // Only a responder deleted without its count reaching zero can still be held
    // here; the cell gives up its pointer without releasing it again.
    TKRCountedPtr<TKFResponder>& first = FirstCell();
    if (first.Get() == this) {
        TKFResponder* root = RootCell().Get();
        // A root that is itself being destroyed cannot stand in, so the cell ends up empty.
        if (root == this)
            root = nullptr;
        // The pointer is stored past the smart pointer's assignment, so the reference the cell
        // will hold has to be counted by hand.
        if (root)
            root->AddRef();
        *first.GetCell() = root;
    }
}

void TKFResponder::Create(TKRCountedPtr<TKFResponder>& out)
{
    TKRCountedPtrOut<TKFResponder>(&out).AdoptNew(new TKFResponder);
}

TKFResponder* TKFResponder::FromInterface(IKFResponder* responder)
{
    // The cast is unchecked: every IKFResponder passed in must be a TKFResponder. Null stays null.
    return static_cast<TKFResponder*>(responder);
}

KRErr TKFResponder::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKRCountedObject::QueryInterface(id, slot);
}

uint32_t TKFResponder::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKFResponder::Release() { return TKRCountedObject::Release(); }

// ---- the responder's operations

uint8_t TKFResponder::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Without a handler the message counts as not handled, and ReceiveMessage passes it on.
    if (!fHandler)
        return 0;
    return fHandler->HandleMessage(code, sender ? sender->AsInterface() : nullptr, data);
}

void TKFResponder::Disconnect()
{
    if (fSupervisor) {
        // The supervisor goes first, so that from here on GetNextResponderPtr answers with this
        // responder's own link.
        fSupervisor->Disconnect();
        fSupervisor = nullptr;
    }
    if (KFGetFirstResponderPtr() == this) {
        // Resigning puts the root in this responder's place.
        KFAskFirstResponderToResign(this);
    } else {
        // Otherwise the chain is walked to find the responder in front of this one, which is then
        // linked past it: A, this, C becomes A, C. A chain that does not contain this responder is
        // left alone.
        for (TKFResponder* r = KFGetFirstResponderPtr(); r; r = r->GetNextResponderPtr()) {
            if (r->GetNextResponderPtr() == this) {
                r->SetNextResponder(fNextResponder.Get());
                break;
            }
        }
    }
    // Cleared last, because the relinking above still reads it.
    fNextResponder = nullptr;
}

void TKFResponder::Close() {}

TKFResponder* TKFResponder::GetNextResponderPtr()
{
    // A supervisor is put between this responder and the next one: the chain runs from here to the
    // supervisor, which holds the onward link that SetNextResponder gives it.
    return fSupervisor ? fSupervisor.Get() : fNextResponder.Get();
}

void TKFResponder::GetNextResponder(TKRCountedPtr<TKFResponder>& out)
{
    TKRCountedPtrOut<TKFResponder>(&out).Assign(GetNextResponderPtr());
}

bool TKFResponder::HandleIdle(int32_t) { return false; }

bool TKFResponder::IsEnabled() { return fEnabled != 0; }

void TKFResponder::UpdateCommands()
{
    // An active behaviour takes over the whole update, so DoUpdateCommands is not called from here
    // in that case.
    if (TKFBehavior* behavior = KFGetActiveBehavior(this))
        behavior->UpdateCommands();
    else
        DoUpdateCommands();
}

bool TKFResponder::HandleTwoValueRequest(int32_t a, int32_t b)
{
    TKFResponder* next = GetNextResponderPtr();
    // The end of the chain answers true, unlike the command and key methods, which answer false
    // there.
    if (!next)
        return true;
    // The next responder's handler must be asked here, because HandleTwoValueRequest does not ask
    // the handler of the responder it runs on. KFDispatchTwoValueRequest does the same for the
    // responder it starts with.
    if (IKFResponderHandler* handler = next->GetHandler())
        if (handler->HandleTwoValueRequest(a, b))
            return true;
    return next->HandleTwoValueRequest(a, b);
}

bool TKFResponder::MakeToolDropCandidate(TKRCountedPtr<IKFPart>& out, int32_t command,
                                         IKFToolbarPart* toolbar)
{
    out = nullptr;
    return fHandler ? fHandler->RequestToolPart(out, command, toolbar) : false;
}

bool TKFResponder::HandleCommandKey(TKRPlatformEvent* event)
{
    TKFResponder* next = GetNextResponderPtr();
    return next ? KFDispatchCommandKey(next, event) : false;
}

void TKFResponder::HandleKeyUp(TKRPlatformEvent* event)
{
    if (TKFResponder* next = GetNextResponderPtr())
        KFDispatchKeyUp(next, event);
}

bool TKFResponder::HandleKeyDown(TKRPlatformEvent* event)
{
    TKFResponder* next = GetNextResponderPtr();
    return next ? KFDispatchKeyDown(next, event) : false;
}

bool TKFResponder::DoCommand(int32_t command)
{
    // The handler comes before the rest of the chain, and its true ends the search.
    if (fHandler && fHandler->DoCommand(command))
        return true;
    TKFResponder* next = GetNextResponderPtr();
    return next ? KFDispatchCommand(next, command) : false;
}

void TKFResponder::DoUpdateCommands()
{
    if (fHandler)
        fHandler->DoUpdateCommands();
    // Unlike a command, an update does not stop at the handler: the next responder is updated as
    // well, after this one.
    if (TKFResponder* next = GetNextResponderPtr())
        next->UpdateCommands();
}

void TKFResponder::ReceiveMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (HandleMessage(code, sender, data) == 0)
        KFPassMessageToNext(this, code, sender, data);
}

void TKFResponder::ListenerMessage(uint32_t, TKFResponder*, intptr_t) {}

bool TKFResponder::AcceptsFirstResponder() { return fAcceptsFirstResponder != 0; }

int32_t TKFResponder::GetResignObstacle() { return 0; }

void TKFResponder::ReportResignObstacle(int32_t) {}

bool TKFResponder::ResignFirstResponder()
{
    const int32_t obstacle = GetResignObstacle();
    // Zero means nothing stands in the way; any other value is reported and keeps the role where
    // it is.
    if (obstacle == 0)
        return true;
    ReportResignObstacle(obstacle);
    return false;
}

void TKFResponder::SetNextResponder(TKFResponder* responder)
{
    // With a supervisor the onward link is kept there, and this responder's own field stays
    // unchanged.
    if (fSupervisor)
        fSupervisor->SetNextResponder(responder);
    else
        fNextResponder = responder;
}

void TKFResponder::HookSlot25(int32_t) {}

void TKFResponder::HandleEvent(TKRPlatformEvent*) {}

void TKFResponder::HookSlot27(TKRCountedPtr<IKRUnknown>& out) { out = nullptr; }

void TKFResponder::PostAction(TKFAction* action)
{
    if (!action)
        return;
    if (TKFResponder* next = GetNextResponderPtr()) {
        next->PostAction(action);
        return;
    }
    // The action has reached the end of the chain without being taken and is deleted here if it
    // asks for that. A caller must therefore not use such an action after posting it.
    if (action->DeleteWhenDone())
        delete action;
}

bool TKFResponder::IsCommandEnabled(int32_t command)
{
    TKFResponder* next = GetNextResponderPtr();
    return next ? next->IsCommandEnabled(command) : true;
}

void TKFResponder::NoteChange(int32_t) {}

void TKFResponder::TabFocusReceived(bool) {}

// ---- IKFResponder

void TKFResponder::AddListener(IKFResponder* listener)
{
    TKFResponder* r = FromInterface(listener);
    if (!r)
        return;
    // A listener is entered once however often it is added, so one RemoveListener takes it out.
    // The list holds plain pointers, so a listener has to leave it before it is destroyed.
    for (uint32_t i = 0; i < fListeners.GetCount(); ++i)
        if (fListeners[i] == r)
            return;
    fListeners.Append(r);
}

void TKFResponder::RemoveListener(IKFResponder* listener)
{
    TKFResponder* r = FromInterface(listener);
    if (!r)
        return;
    for (uint32_t i = 0; i < fListeners.GetCount(); ++i) {
        if (fListeners[i] == r) {
            fListeners.RemoveElements(i, 1);
            return;
        }
    }
}

uint32_t TKFResponder::GetTag() { return fTag; }

void TKFResponder::SetNextResponder(IKFResponder* responder)
{
    SetNextResponder(FromInterface(responder));
}

void TKFResponder::SetAcceptsFirstResponder(bool flag) { fAcceptsFirstResponder = flag; }

void TKFResponder::RequestBringToFront(bool flag)
{
    if (flag)
        KFPassMessageToNext(this, KFBringToFrontMessage, this, 0);
}

bool TKFResponder::HandleMessage(uint32_t code, IKFResponder* sender, intptr_t data)
{
    // Only the value 1 counts as true here, while ReceiveMessage stops a message on any nonzero
    // value.
    return HandleMessage(code, FromInterface(sender), data) == 1;
}

void TKFResponder::PassMessage(uint32_t code, IKFResponder* sender, intptr_t data)
{
    KFPassMessageToNext(this, code, FromInterface(sender), data);
}

void TKFResponder::NotifyListeners(uint32_t code, IKFResponder* sender, intptr_t data)
{
    KFNotifyListeners(this, code, FromInterface(sender), data);
}

void TKFResponder::ListenerMessage(uint32_t code, IKFResponder* sender, intptr_t data)
{
    ListenerMessage(code, FromInterface(sender), data);
}

bool TKFResponder::BecomeFirstResponder()
{
    if (IsFirstResponder())
        return true;
    // A successful request already hands the role to the root. When this responder is not the
    // root, the root can thus be told that it became first and, one step later, that it no longer
    // is.
    if (!KFAskFirstResponderToResign(KFGetFirstResponderPtr()))
        return false;
    KFSetFirstResponder(this);
    return true;
}

bool TKFResponder::IsFirstResponder() { return KFGetFirstResponderPtr() == this; }

// ---- idle

uint32_t TKFResponder::GetNextIdleTime()
{
    uint32_t next = static_cast<uint32_t>(KFNeverIdle);
    // A last time of 0 stands for not yet run and makes the responder due now. Otherwise the
    // interval is added: last 1000 and interval 50 give 1050.
    if (fIdleInterval != KFNeverIdle && IsEnabled())
        next = fLastIdleTime == 0 ? KRCurrentTick()
                                  : fLastIdleTime + static_cast<uint32_t>(fIdleInterval);
    // "Never" is no time: it only stands when nobody wants idle time.
    const uint32_t never = static_cast<uint32_t>(KFNeverIdle);
    for (TKFBehavior* b = fBehaviors; b; b = b->GetNextBehavior()) {
        const uint32_t t = b->GetNextIdleTime();
        // The first real time replaces "never", later ones only when they are earlier: 1050 here
        // and behaviours at 1100 and 1020 give 1020.
        if (t != never && (next == never || t < next))
            next = t;
    }
    return next;
}

void TKFResponder::RunIdle(int32_t phase)
{
    // Behaviours get their idle call even when this responder is disabled or wants none itself.
    if (fBehaviors)
        fBehaviors->RunIdle(phase);
    if (fIdleInterval == KFNeverIdle || !IsEnabled())
        return;
    const uint32_t now = KRCurrentTick();
    // Only phase 1 waits for the interval. The signed difference stays right when the tick counter
    // wraps: last 0xFFFFFFF0 and now 0x10 give 32, which is too early for an interval of 50.
    if (phase == 1 && static_cast<int32_t>(now - fLastIdleTime) < fIdleInterval)
        return;
    // A HandleIdle that returns true leaves the last time as it was, so the responder stays due.
    // Other phases do not move the time either.
    if (!HandleIdle(phase) && phase == 1)
        fLastIdleTime = now;
}

// ---- behaviours

void TKFResponder::AddBehavior(TKFBehavior* behavior)
{
    if (!behavior)
        return;
    // The responder takes the behaviour over: its destructor deletes the list's head, so the
    // caller must not delete a behaviour that is still attached.
    behavior->SetOwner(this);
    if (!fBehaviors)
        fBehaviors = behavior;
    else
        fBehaviors->AddBehavior(behavior);
}

void TKFResponder::RemoveBehavior(TKFBehavior* behavior)
{
    if (!fBehaviors || !behavior)
        return;
    // Only removing the head changes this responder's field; for any other entry the list does the
    // unlinking.
    if (behavior != fBehaviors) {
        fBehaviors->RemoveBehavior(behavior);
        return;
    }
    fBehaviors = behavior->GetNextBehavior();
    if (fBehaviors)
        fBehaviors->SetPreviousBehavior(nullptr);
    // Both links and the owner are cleared, so the removed behaviour no longer leads into the
    // list. It is not deleted here and belongs to the caller again.
    behavior->SetNextBehavior(nullptr);
    behavior->SetPreviousBehavior(nullptr);
    behavior->SetOwner(nullptr);
}

TKFBehavior* TKFResponder::FindBehavior(uint32_t kind)
{
    for (TKFBehavior* b = fBehaviors; b; b = b->GetNextBehavior())
        if (b->GetKind() == kind)
            return b;
    return nullptr;
}

// ---- chain helpers

void TKFResponder::SetSupervisor(TKFResponder* supervisor)
{
    fSupervisor = supervisor;
    // Not a repetition: with a supervisor now set, this call hands it the onward link that this
    // responder already had, so the chain continues behind it.
    SetNextResponder(fNextResponder.Get());
}

// Each axis is tested by itself: (10, 10) and (11, 9) are close enough, differing by 1 on both,
// while (10, 10) and (12, 10) are not.
bool TKFResponder::IsWithinDoubleClickDistance(const TKRPoint& first, const TKRPoint& second)
{
    // Every responder of the chain asks the next, so the last one's tolerance decides;
    // all of them share the one process-wide tolerance.
    return Distance(first.x, second.x) <= kDoubleClickTolerance.x &&
           Distance(first.y, second.y) <= kDoubleClickTolerance.y;
}

// ---- anchors

void KFSetRootResponder(TKFResponder* responder) { RootCell() = responder; }

void KFGetRootResponder(TKRCountedPtr<TKFResponder>& out)
{
    TKRCountedPtrOut<TKFResponder>(&out).Assign(RootCell().Get());
}

TKFResponder* KFGetRootResponderPtr() { return RootCell().Get(); }

void KFGetFirstResponder(TKRCountedPtr<TKFResponder>& out)
{
    TKRCountedPtrOut<TKFResponder>(&out).Assign(KFGetFirstResponderPtr());
}

TKFResponder* KFGetFirstResponderPtr()
{
    TKFResponder* first = FirstCell().Get();
    return first ? first : RootCell().Get();
}

void KFSetFirstResponder(TKFResponder* responder)
{
    // Null means the root takes the role; the cell becomes empty only when there is no root
    // either.
    if (!responder)
        responder = RootCell().Get();
    TKRCountedPtr<TKFResponder>& cell = FirstCell();
    // No change, so nobody is told.
    if (cell.Get() == responder)
        return;
    // Holds the old responder until it has been told, since the assignment to the cell may release
    // the last other reference.
    TKRCountedPtr<TKFResponder> old(cell.Get());
    cell = responder;
    // The cell has changed before either side is told, so a handler that asks already sees the new
    // first responder. The one that lost the role hears of it first.
    if (old)
        TellFirstResponderChange(old, false);
    if (responder)
        TellFirstResponderChange(responder, true);
}

bool KFAskFirstResponderToResign(TKFResponder* responder)
{
    // Nothing to give up: no responder holds the role.
    if (responder && !responder->ResignFirstResponder())
        return false;
    // The role is taken away whoever was passed in, so callers must pass the responder that holds
    // it. When the root holds it, nothing changes.
    KFSetFirstResponder(nullptr);
    return true;
}

TKRPoint KFGetDoubleClickTolerance() { return kDoubleClickTolerance; }

// ---- routing

TKFBehavior* KFGetActiveBehavior(TKFResponder* responder)
{
    TKFBehavior* first = responder ? responder->GetFirstBehavior() : nullptr;
    if (!first)
        return nullptr;
    // A disabled behaviour at the head is skipped in favour of the next enabled one; null means
    // the responder acts for itself.
    return first->IsEnabled() ? first : first->GetNextEnabledBehavior();
}

bool KFDispatchCommand(TKFResponder* responder, int32_t command)
{
    if (!responder)
        return false;
    // The behaviour's answer is final, even when it is false: the responder is not tried
    // afterwards from here.
    if (TKFBehavior* behavior = KFGetActiveBehavior(responder))
        return behavior->DoCommand(command);
    return responder->DoCommand(command);
}

bool KFDispatchTwoValueRequest(TKFResponder* responder, int32_t a, int32_t b)
{
    if (!responder)
        return true;
    if (IKFResponderHandler* handler = responder->GetHandler())
        if (handler->HandleTwoValueRequest(a, b))
            return true;
    return responder->HandleTwoValueRequest(a, b);
}

bool KFDispatchKeyDown(TKFResponder* responder, TKRPlatformEvent* event)
{
    if (!responder)
        return false;
    if (TKFBehavior* behavior = KFGetActiveBehavior(responder))
        return behavior->HandleKeyDown(event);
    // The handler is not asked at this point, in contrast to command keys and key-up events.
    return responder->HandleKeyDown(event);
}

bool KFDispatchCommandKey(TKFResponder* responder, TKRPlatformEvent* event)
{
    if (!responder)
        return false;
    if (TKFBehavior* behavior = KFGetActiveBehavior(responder))
        return behavior->HandleCommandKey(event);
    // The handler has to be asked here, because the default HandleCommandKey goes straight to the
    // next responder.
    if (IKFResponderHandler* handler = responder->GetHandler())
        if (handler->HandleCommandKey(event))
            return true;
    return responder->HandleCommandKey(event);
}

void KFDispatchKeyUp(TKFResponder* responder, TKRPlatformEvent* event)
{
    if (!responder)
        return;
    if (TKFBehavior* behavior = KFGetActiveBehavior(responder)) {
        behavior->HandleKeyUp(event);
        return;
    }
    // The handler gives no answer for a key-up, so the responder gets the event as well.
    if (IKFResponderHandler* handler = responder->GetHandler())
        handler->HandleKeyUp(event);
    responder->HandleKeyUp(event);
}

void KFPassMessageToNext(TKFResponder* responder, uint32_t code, TKFResponder* sender,
                         intptr_t data)
{
    TKFResponder* next = responder ? responder->GetNextResponderPtr() : nullptr;
    if (!next)
        return;
    // A message without a sender is sent in the name of the first responder.
    if (!sender)
        sender = KFGetFirstResponderPtr();
    if (TKFBehavior* behavior = KFGetActiveBehavior(next))
        behavior->ReceiveMessage(code, sender, data);
    else
        next->ReceiveMessage(code, sender, data);
}

void KFNotifyListeners(TKFResponder* responder, uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (!responder)
        return;
    const TKRArray<TKFResponder*>& listeners = responder->GetListeners();
    // Re-read the count each time: a listener may leave the list while it is told.
    for (uint32_t i = 0; i < listeners.GetCount(); ++i) {
        // The counted reference keeps the listener alive through the call, even if it leaves the
        // list and is released meanwhile.
        TKRCountedPtr<TKFResponder> held(listeners[i]);
        // The result is ignored, so a listener cannot end the round by handling the message.
        held->HandleMessage(code, sender, data);
    }
}
