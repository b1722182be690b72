/*
 * Links behaviours into a chain, routes calls along it, and builds the Tab focus search on top. A
 * call is passed forward through fNext, skipping disabled behaviours, until one overrides the
 * default or the chain ends; what happens there differs by call, some going to the owner and
 * others just returning false. Each behaviour carries its own owner pointer, which linking does
 * not set. Unlink a behaviour before deleting it if its successors are to live on. The Tab
 * behaviour intercepts only the command key and keeps the results of its last search as counted
 * references.
 */
#include "core/KFBehavior.h"

#include "KREvent.h"
#include "KRIdleTimer.h"
#include "core/KFResponder.h"
#include "parts/KFLeafPart.h"
#include "parts/KFNodePart.h"

TKFBehavior::TKFBehavior() : TKFBehavior(KFBlankTag) {}

TKFBehavior::TKFBehavior(uint32_t kind)
    : fKind(kind), fOwner(nullptr), fEnabled(1), fPrevious(nullptr), fNext(nullptr),
      fIdleInterval(KFNeverIdle), fLastIdleTick(0)
{
}

TKFBehavior::~TKFBehavior()
{
    // The rest of the chain goes with its first behaviour; iteratively, so that a long
    // chain cannot exhaust the stack.
    TKFBehavior* rest = fNext;
    // Cut before the loop, and again for each successor, so that every destructor run by the loop
    // finds no chain of its own to delete.
    fNext = nullptr;
    while (rest) {
        TKFBehavior* after = rest->fNext;
        rest->fNext = nullptr;
        delete rest;
        rest = after;
    }
}

void TKFBehavior::SetIdleInterval(int32_t ticks) { fIdleInterval = ticks; }

uint32_t TKFBehavior::GetNextIdleTime()
{
    if (fIdleInterval == KFNeverIdle || !IsEnabled())
        return static_cast<uint32_t>(KFNeverIdle);
    // A zero tick means that no idle pass has been recorded yet, so the behaviour is due at once.
    // Otherwise a last tick of 1000 and an interval of 60 give 1060.
    if (fLastIdleTick == 0)
        return KRCurrentTick();
    return fLastIdleTick + static_cast<uint32_t>(fIdleInterval);
}

void TKFBehavior::RunIdle(int32_t phase)
{
    if (fIdleInterval != KFNeverIdle && IsEnabled()) {
        const uint32_t now = KRCurrentTick();
        // Phases other than 1 ignore the interval. The unsigned subtraction survives a wrap of the
        // tick counter: from 0xFFFFFFF0 to 0x10 is 32 ticks, so an interval of 30 is due.
        const bool due = phase != 1 || static_cast<int32_t>(now - fLastIdleTick) >= fIdleInterval;
        // When HandleIdle returns true the old tick stays, which keeps the behaviour due at the
        // next pass. Only phase 1 restarts the interval.
        if (due && !HandleIdle(phase) && phase == 1)
            fLastIdleTick = now;
    }
    if (TKFBehavior* next = GetNextEnabledBehavior())
        next->RunIdle(phase);
}

bool TKFBehavior::HandleIdle(int32_t) { return false; }

// Sets one side of a link only; the caller must set the neighbour's matching pointer too.
void TKFBehavior::SetNextBehavior(TKFBehavior* behavior) { fNext = behavior; }

void TKFBehavior::SetPreviousBehavior(TKFBehavior* behavior) { fPrevious = behavior; }

TKFBehavior* TKFBehavior::GetNextBehavior() { return fNext; }

// The search starts after this behaviour and does not test this one, so whoever enters the chain
// must pick an enabled one to start with.
TKFBehavior* TKFBehavior::GetNextEnabledBehavior()
{
    for (TKFBehavior* b = fNext; b; b = b->GetNextBehavior())
        if (b->IsEnabled())
            return b;
    return nullptr;
}

void TKFBehavior::SetOwner(TKFResponder* owner) { fOwner = owner; }

bool TKFBehavior::IsEnabled() { return fEnabled != 0; }

void TKFBehavior::SetEnabled(bool flag) { fEnabled = flag; }

void TKFBehavior::InsertBehaviorBefore(TKFBehavior* behavior, TKFBehavior* before)
{
    if (!behavior)
        return;
    if (this != before) {
        if (fNext)
            fNext->InsertBehaviorBefore(behavior, before);
        return;
    }
    // The previous neighbour is redirected while fPrevious still names it. If there is none, the
    // new behaviour becomes the first, and calls must then enter the chain through it to reach it.
    if (fPrevious)
        fPrevious->SetNextBehavior(behavior);
    behavior->SetPreviousBehavior(fPrevious);
    behavior->SetNextBehavior(this);
    fPrevious = behavior;
}

void TKFBehavior::InsertBehaviorAfter(TKFBehavior* behavior, TKFBehavior* after)
{
    if (!behavior)
        return;
    if (this != after) {
        if (fNext)
            fNext->InsertBehaviorAfter(behavior, after);
        return;
    }
    // The new behaviour takes over fNext before fNext is overwritten; the other order would lose
    // the rest of the chain.
    behavior->SetNextBehavior(fNext);
    if (fNext)
        fNext->SetPreviousBehavior(behavior);
    behavior->SetPreviousBehavior(this);
    fNext = behavior;
}

void TKFBehavior::AddBehavior(TKFBehavior* behavior)
{
    if (!behavior)
        return;
    if (fNext) {
        fNext->AddBehavior(behavior);
        return;
    }
    // The added behaviour's own fNext is left alone, so any successors it already has come along
    // with it.
    fNext = behavior;
    behavior->SetPreviousBehavior(this);
}

void TKFBehavior::RemoveBehavior(TKFBehavior* behavior)
{
    if (this != behavior) {
        if (fNext)
            fNext->RemoveBehavior(behavior);
        return;
    }
    // The neighbours are joined to each other first, while both links are still known.
    if (fPrevious)
        fPrevious->SetNextBehavior(fNext);
    if (fNext)
        fNext->SetPreviousBehavior(fPrevious);
    // With no successor left, a later delete of this behaviour leaves the rest of the chain alive.
    fNext = nullptr;
    fPrevious = nullptr;
    fOwner = nullptr;
}

// ---- routing: the next enabled behaviour, else the owner

bool TKFBehavior::HandleKeyDown(TKRPlatformEvent* event)
{
    if (TKFBehavior* next = GetNextEnabledBehavior())
        return next->HandleKeyDown(event);
    // The owner asked is that of the last enabled behaviour reached, not of the one first called.
    // With no owner the key counts as handled.
    return fOwner ? fOwner->HandleKeyDown(event) : true;
}

void TKFBehavior::HandleTwoValueRequest(int32_t a, int32_t b, int32_t c)
{
    if (TKFBehavior* next = GetNextEnabledBehavior())
        next->HandleTwoValueRequest(a, b, c);
}

bool TKFBehavior::HandleCommandKey(TKRPlatformEvent* event)
{
    if (TKFBehavior* next = GetNextEnabledBehavior())
        return next->HandleCommandKey(event);
    if (!fOwner)
        return true;
    // The owner's handler comes before the owner and can stop the key by returning true.
    if (IKFResponderHandler* handler = fOwner->GetHandler())
        if (handler->HandleCommandKey(event))
            return true;
    return fOwner->HandleCommandKey(event);
}

void TKFBehavior::HandleKeyUp(TKRPlatformEvent* event)
{
    if (TKFBehavior* next = GetNextEnabledBehavior()) {
        next->HandleKeyUp(event);
        return;
    }
    if (!fOwner)
        return;
    // Unlike a command key, a key-up goes to both the handler and the owner.
    if (IKFResponderHandler* handler = fOwner->GetHandler())
        handler->HandleKeyUp(event);
    fOwner->HandleKeyUp(event);
}

bool TKFBehavior::DoCommand(int32_t command)
{
    if (TKFBehavior* next = GetNextEnabledBehavior())
        return next->DoCommand(command);
    return fOwner ? fOwner->DoCommand(command) : true;
}

bool TKFBehavior::ReceiveMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (HandleMessage(code, sender, data))
        return true;
    if (TKFBehavior* next = GetNextEnabledBehavior())
        return next->ReceiveMessage(code, sender, data);
    // The owner's own answer is dropped: the caller gets false even if the owner acted on the
    // message.
    if (fOwner)
        fOwner->ReceiveMessage(code, sender, data);
    return false;
}

bool TKFBehavior::HandleMessage(uint32_t, TKFResponder*, intptr_t) { return false; }

void TKFBehavior::UpdateCommands()
{
    if (TKFBehavior* next = GetNextEnabledBehavior()) {
        next->UpdateCommands();
        return;
    }
    if (fOwner)
        fOwner->DoUpdateCommands();
}

bool TKFBehavior::ThreeValueHookA(int32_t a, int32_t b, int32_t c)
{
    if (TKFBehavior* next = GetNextEnabledBehavior())
        return next->ThreeValueHookA(a, b, c);
    return false;
}

bool TKFBehavior::ThreeValueHookB(int32_t a, int32_t b, int32_t c)
{
    if (TKFBehavior* next = GetNextEnabledBehavior())
        return next->ThreeValueHookB(a, b, c);
    return false;
}

bool TKFBehavior::HandleEvent(TKRPlatformEvent* event)
{
    if (TKFBehavior* next = GetNextEnabledBehavior())
        return next->HandleEvent(event);
    return false;
}

// ---- the tab behaviour

namespace {

constexpr int16_t kTabCharacter = 9;

bool IsEligible(TKFLeafPart* part)
{
    TKFResponder* responder = part->AsResponder();
    return responder->IsEnabled() && part->AsPart()->IsVisible() &&
           responder->AcceptsFirstResponder();
}

} // namespace

TKFTabBehavior::TKFTabBehavior() : TKFTabBehavior(true) {}

TKFTabBehavior::TKFTabBehavior(bool descends)
    : TKFBehavior(KFTabBehaviorKind), fDescends(descends), fPassedCurrent(0)
{
}

TKFTabBehavior::~TKFTabBehavior() = default;

bool TKFTabBehavior::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!event || event->character != kTabCharacter)
        return TKFBehavior::HandleCommandKey(event);
    MoveFocus(event->modifiers.shift != 0);
    // Tab is used up even when no part could take the focus, so neither later behaviours nor the
    // owner see it.
    return true;
}

TKFLeafPart* TKFTabBehavior::GetFirstTarget() const { return fFirstTarget.Get(); }

TKFLeafPart* TKFTabBehavior::GetNextTarget() const { return fNextTarget.Get(); }

void TKFTabBehavior::ClearFirstTarget() { fFirstTarget = nullptr; }

void TKFTabBehavior::ClearNextTarget()
{
    fNextTarget = nullptr;
    // The flag belongs to the same search: left set, it would let a part before the current one be
    // taken as the next target.
    fPassedCurrent = 0;
}

void TKFTabBehavior::MoveFocus(bool backwards)
{
    ClearFirstTarget();
    ClearNextTarget();
    TKFResponder* owner = GetOwner();
    if (!owner)
        return;
    TKRCountedPtr<IKFPart> root;
    if (owner->QueryInterface(g_KFPartInterfaceID, &root) != KRNoErr || !root)
        return;
    // With parts A, B, C and the focus on B, going forward finds A as first and C as next. With
    // the focus on C there is no next, so A is used. If the focus is on no visited part, the first
    // is used too.
    Search(TKFLeafPart::FromPart(root), backwards);
    // Past the last eligible part the focus wraps to the first.
    TKRCountedPtr<TKFLeafPart> target(fNextTarget ? fNextTarget.Get() : fFirstTarget.Get());
    // The part is told of the Tab only if it really became first responder.
    if (target && target->AsPart()->GetResponder()->BecomeFirstResponder())
        target->AsResponder()->TabFocusReceived(true);
}

void TKFTabBehavior::Search(TKFLeafPart* part, bool backwards)
{
    // The node test also guards the cast below.
    if (!part || !part->IsTabContainer() || !part->IsNodePart())
        return;
    const TKRCountedPtrArray<TKFLeafPart>& children =
        static_cast<TKFNodePart*>(part)->GetChildrenConst();
    const uint32_t count = children.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        if (Visit(children[backwards ? count - 1 - i : i], backwards))
            return;
}

bool TKFTabBehavior::Visit(TKFLeafPart* child, bool backwards)
{
    const bool eligible = IsEligible(child);
    if (!fFirstTarget && eligible)
        fFirstTarget = child;
    // The current part can be the first target but not the next one, because this branch excludes
    // the other.
    if (child->AsResponder() == KFGetFirstResponderPtr()) {
        fPassedCurrent = 1;
    } else if (fPassedCurrent && !fNextTarget && eligible) {
        fNextTarget = child;
        return true;
    }
    if (fDescends)
        Search(child, backwards);
    // A target found deeper down ends the loops of all the enclosing searches as well.
    return fNextTarget.Get() != nullptr;
}
