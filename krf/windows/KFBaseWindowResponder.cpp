// The base window as a part at the root of its tree and as a responder: clicks and the
// rotate action, activation and the first responder, the messages and commands it
// answers itself, and closing.
#include "windows/KFBaseWindow.h"

#include "KRException.h"
#include "core/KFApplication.h"
#include "core/KFBehavior.h"
#include "core/KFCode.h"
#include "core/KFOwner.h"
#include "parts/KFPartGlobals.h"

namespace {

// The part behind a responder, or null for a responder that is no part.
TKFLeafPart* PartOf(TKFResponder* responder)
{
    TKRCountedPtr<IKFPart> part;
    if (!responder || responder->QueryInterface(g_KFPartInterfaceID, &part) != KRNoErr)
        return nullptr;
    // The counted reference ends with this function, so the caller gets a borrowed pointer, good
    // only while something else holds the part.
    return TKFLeafPart::FromPart(part);
}

// Whether a part of the window lies in the subtree of the child, walking up from it.
bool IsInSubtree(TKFLeafPart* inside, TKFLeafPart* child, TKFLeafPart* window)
{
    // The walk starts at the part itself, so a child counts as inside its own subtree. It stops at
    // the window before comparing, so a null part and the window itself give false;
    // ChildWillBeRemoved relies on this when the window is its own first responder.
    for (TKFLeafPart* p = inside; p && p != window; p = p->GetParentLeafPtr())
        if (p == child)
            return true;
    return false;
}

} // namespace

// ---- the part side

bool TKFBaseWindow::IsEnabled() { return GetPartInfo().enabled != 0; }

TKFLeafPart* TKFBaseWindow::GetBaseWindowPtr() { return this; }

// Stops at this window even where it has a parent, a case IsVisible provides for.
TKFLeafPart* TKFBaseWindow::GetTopBaseWindowPtr() { return this; }

void TKFBaseWindow::GetBaseWindow(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
}

IKFWindow* TKFBaseWindow::GetWindowInterface() { return this; }

bool TKFBaseWindow::CanBeTarget() { return fActive != 0; }

bool TKFBaseWindow::IsVisible()
{
    // Without a parent nothing above can hide the window, so its own shown state decides.
    if (!GetParentLeafPtr())
        return IsShown();
    return TKFNodePart::IsVisible();
}

TKRRect TKFBaseWindow::LocalWindowRect()
{
    // The client rectangle comes in screen coordinates, while the points tested against it are
    // local.
    TKRRect r;
    GetClientRect(r);
    ScreenToLocalRect(r);
    return r;
}

bool TKFBaseWindow::HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (LocalWindowRect().Contains(point))
        return true;
    return TKFNodePart::HasCursorAt(point, event);
}

int32_t TKFBaseWindow::GetCursorAt(const TKRPoint& point, int32_t& cursorID)
{
    if (!LocalWindowRect().Contains(point)) {
        cursorID = 0;
        return 0;
    }
    return TKFNodePart::GetCursorAt(point, cursorID);
}

void TKFBaseWindow::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                      TKRPlatformEvent* event)
{
    BringToFront();
    TKFNodePart::DispatchMouseDown(result, point, event);
}

void TKFBaseWindow::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                    TKRPlatformEvent* event)
{
    result = TKFFlagPair(false, false);
    // Rotating needs the control key and a part that swaps its orientation. For other clicks both
    // flags stay false, and a closing window starts no new action.
    if (fClosing || !event || !event->modifiers.control || !GetPartInfo().swapsOrientation)
        return;
    PostAction(new TKFBaseWindowRotateAction(this, point));
    result = TKFFlagPair(true, true);
}

bool TKFBaseWindow::ShowContextualMenu(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (TKFNodePart::ShowContextualMenu(point, event))
        return true;
    // A point within the client rectangle counts as answered even if no menu came up.
    return LocalWindowRect().Contains(point);
}

void TKFBaseWindow::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect old;
    GetBoundsInParent(old);
    TKRRect constrained = bounds;
    // Only a change of size goes through ConstrainRect: a 300 by 200 window moved elsewhere at 300
    // by 200 takes the new bounds as given.
    if (!old.SameSize(constrained))
        ConstrainRect(old, constrained);
    TKFNodePart::SetBounds(constrained, invalidate, notify);
    // Read back after the inherited call and turned into screen coordinates, so that fWindowInfo,
    // which the 'WInf' token saves, follows the bounds now in force.
    TKRRect local;
    GetLocalBounds(local);
    LocalToScreenRect(local);
    fWindowInfo.bounds = local;
}

void TKFBaseWindow::SwapOrientation()
{
    // Read before the turn and set again after it, so the window keeps its place whatever the
    // inherited swap does to the position.
    TKRPoint position;
    GetPosition(position);
    TKFNodePart::SwapOrientation();
    SetPosition(position, false, true);
}

void TKFBaseWindow::SetShown(bool shown, bool deep)
{
    TKFNodePart::SetShown(shown, deep);
    WindowShownChanged(shown);
}

// Local and window coordinates are the same for the window itself, so these four conversions leave
// their argument untouched.
void TKFBaseWindow::LocalToWindowRect(TKRRect&) {}

void TKFBaseWindow::LocalToWindowPoint(TKRPoint&) {}

void TKFBaseWindow::WindowToLocalRect(TKRRect&) {}

void TKFBaseWindow::WindowToLocalPoint(TKRPoint&) {}

// ---- activation and the first responder

TKFResponder* TKFBaseWindow::EffectiveFirstResponder()
{
    return fFirstResponder ? fFirstResponder.Get() : AsResponder();
}

TKFResponder* TKFBaseWindow::GetFirstResponderPart() { return EffectiveFirstResponder(); }

void TKFBaseWindow::SetFirstResponderPart(TKFResponder* responder)
{
    // The window is stored as null, which EffectiveFirstResponder turns back into the window;
    // clearing the field is therefore enough to fall back to it.
    if (responder == AsResponder())
        responder = nullptr;
    if (responder != fFirstResponder.Get())
        fFirstResponder = responder;
}

// Activation makes the responder this window remembers the current one, if it accepts.
// Deactivation asks it to resign only if it is current, so another window's responder is left
// alone. The field itself is not cleared here, which lets a later activation restore it. Only the
// redraw depends on a change of state; a repeated call still runs the rest.
void TKFBaseWindow::SetActiveState(bool active)
{
    if (active != (fActive != 0))
        Invalidate();
    fActive = active;
    TKRCountedPtr<TKFResponder> first(EffectiveFirstResponder());
    TKFResponder* current = KFGetFirstResponderPtr();
    if (!active) {
        if (first.Get() == current)
            KFAskFirstResponderToResign(first);
    } else if (first.Get() != current && first->AcceptsFirstResponder()) {
        KFSetFirstResponder(first);
        first->HookSlot25(1);
    }
}

// Must run while the part still hangs in the tree, because IsInSubtree follows the parent links.
// If a field in a panel is first responder and the panel goes, the walk from the field meets the
// panel and the window takes the field's place. The tab behaviour's two targets get the same test.
void TKFBaseWindow::ChildWillBeRemoved(TKFLeafPart* part)
{
    TKFResponder* first = EffectiveFirstResponder();
    if (IsInSubtree(PartOf(first), part, this)) {
        // Taken before the field is cleared. The window becomes the current responder only if the
        // removed one was, so an inactive window does not take over from another.
        const bool wasCurrent = KFGetFirstResponderPtr() == first;
        fFirstResponder = nullptr;
        if (wasCurrent)
            KFSetFirstResponder(AsResponder());
    }
    if (auto* tab = dynamic_cast<TKFTabBehavior*>(FindBehavior(KFTabBehaviorKind))) {
        if (IsInSubtree(tab->GetFirstTarget(), part, this))
            tab->ClearFirstTarget();
        if (IsInSubtree(tab->GetNextTarget(), part, this))
            tab->ClearNextTarget();
    }
    TKFNodePart::ChildWillBeRemoved(part);
}

void TKFBaseWindow::RequestBringToFront(bool flag)
{
    if (flag)
        KFPassMessageToNext(AsResponder(), KFWindowToFrontMessage, AsResponder(), 0);
}

// ---- messages, commands and changes

uint8_t TKFBaseWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case KFPartMessageValueChanged:
        // The change is offered to this window first under the window's own code, and goes up the
        // chain only if unanswered. The part's message counts as answered either way.
        if (!HandleMessage(KFWindowValueChangedMessage, sender, data))
            KFPassMessageToNext(AsResponder(), KFWindowValueChangedMessage, sender, data);
        return 1;
    case KFPartMessageRelay:
        // The return value is 1 with or without a record, so the handled field is what tells the
        // sender that ListenerMessage was reached.
        if (auto* relay = reinterpret_cast<KFRelayRecord*>(data)) {
            ListenerMessage(relay->message, sender, reinterpret_cast<intptr_t>(relay->record));
            relay->handled = 1;
        }
        TKFNodePart::HandleMessage(code, sender, data);
        return 1;
    case KFFrontWindowMessage:
        // The cast is unchecked: data must be null or the address of a counted pointer to
        // TKFBaseWindow.
        if (data)
            *reinterpret_cast<TKRCountedPtr<TKFBaseWindow>*>(data) = this;
        return 1;
    case KFSwallowedWindowMessage:
        return 1;
    case KFFrontDocumentWindowMessage:
        if (!IsDocumentWindow())
            break;
        if (data)
            *reinterpret_cast<TKRCountedPtr<TKFBaseWindow>*>(data) = this;
        return 1;
    case KFPartMessageLookUpParts:
        return AnswerPartLookup(data);
    case KFBringToFrontMessage:
        HandleBringToFrontRequest(sender);
        return 1;
    default:
        break;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TKFBaseWindow::HandleBringToFrontRequest(TKFResponder* sender)
{
    // Set before the request goes on, so an activation that follows finds the sender through
    // EffectiveFirstResponder. A null sender selects the window itself.
    SetFirstResponderPart(sender ? sender : AsResponder());
    KFPassMessageToNext(AsResponder(), KFWindowToFrontMessage, AsResponder(), 0);
}

void TKFBaseWindow::DoUpdateCommands()
{
    // The owner, if there is one, can still veto what the close box and MayClose allow. The
    // inherited call below runs in either case.
    bool closable = fWindowInfo.closeBox && MayClose();
    if (closable && fOwner)
        closable = fOwner->CanCloseWindow(this);
    if (closable)
        KREnableCommand(KFCloseCommand, true);
    TKFNodePart::DoUpdateCommands();
}

bool TKFBaseWindow::DoCommand(int32_t command)
{
    if (command != KFCloseCommand || !MayClose())
        return TKFNodePart::DoCommand(command);
    // A refusal by CanClose still returns true: the command counts as handled and is not passed
    // on.
    if (CanClose())
        Close();
    return true;
}

void TKFBaseWindow::NoteChange(int32_t command)
{
    if (fOwner)
        fOwner->NoteChange(command);
    else
        TKFNodePart::NoteChange(command);
}

// ---- closing

bool TKFBaseWindow::CanClose()
{
    TKRCountedPtr<TKFResponder> first(EffectiveFirstResponder());
    // More than a question: the current first responder is asked to resign, and on refusal gets
    // the same HookSlot25 call as in SetActiveState. The owner is asked only after that, and only
    // for a window that closes its document.
    if (first.Get() == KFGetFirstResponderPtr() && !KFAskFirstResponderToResign(first)) {
        first->HookSlot25(1);
        return false;
    }
    if (fOwner && ClosesDocument())
        return fOwner->CanCloseWindows();
    return true;
}

bool TKFBaseWindow::TryClose()
{
    if (!CanClose())
        return false;
    Close();
    return true;
}

void TKFBaseWindow::PostCloseAction()
{
    // A window that hides on close, or has no owner to close it, is merely hidden; no action is
    // posted and fClosing stays as it is.
    if (fHideOnClose || !fOwner) {
        Show(false, false);
        return;
    }
    PostAction(new TKFCloseWindowAction(this));
}

void TKFBaseWindow::Close()
{
    if (fClosing)
        return;
    // Set before anything else, so a nested call to Close returns at once. The preferences are
    // written next, while fOwner, which GetPrefsOwner may need, is not yet cleared by Disconnect.
    fClosing = 1;
    WritePrefs();
    DoClose();
}

void TKFBaseWindow::DoClose()
{
    SetShown(false, false);
    // Keeps the window alive to the end of this method, even if the owner drops its reference in
    // CloseOwnedWindow.
    TKRCountedPtr<TKFBaseWindow> keep(this);
    // Has to come before Disconnect takes the window off the list, since it checks that this
    // window is entry 0.
    ActivateNextWindow();
    TKRCountedPtr<TKFOwner> owner(fOwner.Get());
    if (owner)
        owner->CloseOwnedWindow(this);
    TKFNodePart::Close();
}

void TKFBaseWindow::Disconnect()
{
    TKFNodePart::Disconnect();
    fOwner = nullptr;
    fFirstResponder = nullptr;
    RemoveFromWindowList(this);
}

void TKFBaseWindow::ActivateNextWindow()
{
    // Only the front window hands over: in a list of this window and B, B is next; if B is in
    // front, nothing happens.
    if (CountWindowList() < 2 || GetWindowListEntry(0) != this)
        return;
    TKFBaseWindow* next = GetWindowListEntry(1);
    TKFApplication* application = KFGetApplication();
    if (!application)
        return;
    // A platform event, so it joins the application's queue directly: the responder
    // chain carries actions only.
    TKRPlatformEvent* event = new TKRPlatformEvent;
    event->kind = KFBringToFrontEventKind;
    event->window = next->GetOwnerPtr();
    application->PostDeferredEvent(event);
}

// ---- the rotate action

namespace {

// Turning a window is not a change that can be undone: the action has no command.
constexpr int32_t kRotateCommand = 0;

bool IsWide(const TKRRect& r) { return r.right - r.left > r.bottom - r.top; }

} // namespace

TKFBaseWindowRotateAction::TKFBaseWindowRotateAction(TKFBaseWindow* window, const TKRPoint& point)
    : TKFMouseAction(kRotateCommand, window ? window->GetActionResponderPtr() : nullptr, false,
                     false, window ? window->AsResponder() : nullptr, window, nullptr, &point,
                     false),
      fWindow(window)
{
}

TKFMouseAction* TKFBaseWindowRotateAction::TrackMouse(int32_t phase, TKRPoint& first,
                                                      TKRPoint& previous, TKRPoint& current,
                                                      bool moved)
{
    // The window is null if the action was made without one or ForgetPart has dropped it.
    if (!fWindow)
        KRThrow(KRErrBadParameter, KFBaseWindowSourcePath, KFBaseWindowLineRotateWithoutWindow);
    if (current.x > 0 && current.y > 0) {
        TKRRect now;
        fWindow->GetClientRect(now);
        // The pointer's position picks the shape: at (200, 50) x is greater, so a window 300 wide
        // and 400 high is turned. Once it is wide, the same point turns it no further. Equal
        // values count as not wide on both sides.
        if ((current.x > current.y) != IsWide(now)) {
            // Invalidated on both sides of the swap, to cover the area left as well as the area
            // taken.
            fWindow->Invalidate();
            fWindow->SwapOrientation();
            fWindow->Invalidate();
            TKRRect everything;
            everything.SetUnionStart();
            fWindow->AddUpdateRect(everything);
        }
    }
    return TKFMouseAction::TrackMouse(phase, first, previous, current, moved);
}

void TKFBaseWindowRotateAction::ForgetPart(TKFLeafPart* part)
{
    if (part == fWindow)
        fWindow = nullptr;
    TKFMouseAction::ForgetPart(part);
}
