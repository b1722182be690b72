// Platform events routed by kind, activation, the cursor, tool tips and the front
// window queries.
#include "KRCursor.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRIdleTimer.h"
#include "KRPlatformWindow.h"
#include "KRSystemUtilities.h"
#include "core/KFApplication.h"
#include "core/KFBehavior.h"
#include "core/KFStandardActions.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "parts/KFLeafPart.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFMainFrame.h"
#include "windows/KFToolTipBehavior.h"
#include "windows/KFWindow.h"

namespace {

// What the desktop window hears when the application goes to the background.
constexpr uint32_t kDeactivatedMessage = 63;

// The event kinds the application tells apart.
enum : uint32_t {
    // This kind has no case of its own in HandleEventDefault and reaches HandleOtherEvent through
    // the default.
    kKindTimer = 0,
    kKindMenuCommand = 5,
    kKindClose = 9,
    kKindButtonUp = 18,
    kKindKeyDown = 19,
    kKindKeyUp = 20,
    kKindKeyRepeat = 21,
    kKindPaint = 22,
    kKindUnused23 = 23,
    kKindMouseMoved = 26,
    kKindCursorUpdate = 27,
    kKindActivated = 28,
    kKindDeactivated = 29,
    kKindQuitRequest = 30,
    kKindFrameResized = 31,
    kKindActivationRefused = 32,
    kKindOpenFiles = 34,
    kKindWheel = 35,
    kKindMenuOpening = 38,
    kKindFrameMoved = 39,
};

// The framework window of the event's platform window; null for application-wide
// events and for platform windows that no framework window registered with.
IMyKFWindow* FrameworkWindowOf(TKRPlatformEvent* event)
{
    return KFFindWindowOfPlatformWindow(static_cast<TKRPlatformWindow*>(event->window));
}

// Runs f on every responder from the first responder up the chain, each held.
template <class F> void ForEachChainResponder(F f)
{
    TKRCountedPtr<TKFResponder> responder;
    KFGetFirstResponder(responder);
    while (responder) {
        // The successor is asked for only after f has run, so a chain that f changed is followed
        // in its new form. The counted pointer keeps the responder alive for that question.
        f(responder.Get());
        TKRCountedPtr<TKFResponder> next;
        responder->GetNextResponder(next);
        responder = next;
    }
}

} // namespace

void TKFApplication::DispatchEvent(TKRPlatformEvent* event)
{
    try {
        bool handled = false;
        // An active behavior sees the event first. Its true answer keeps the event from
        // HandleEventDefault but not from the menu test below.
        if (TKFBehavior* behavior = KFGetActiveBehavior(this))
            handled = behavior->HandleEvent(event);
        if (!handled)
            HandleEventDefault(event);
        // Read after the handling because handlers write it: a dispatched menu command sets it to
        // 1, a menu about to open sets it to 0.
        if (event && event->changesMenus)
            SetMenusDirty();
    } catch (const TKRException& e) {
        // A failed event may have changed things halfway, so the menus are marked for updating
        // before the exception goes on to the caller.
        SetMenusDirty();
        throw TKRException(e);
    }
}

void TKFApplication::HandleEventDefault(TKRPlatformEvent* event)
{
    if (!event)
        return;
    const uint32_t kind = event->kind;
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case kKindClose:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case kKindPaint:
    case 24:
    case 25:
        RouteEventToWindow(event);
        return;
    case kKindMenuCommand: {
        KRSetCursorShape(KRCursorArrow);
        TKRCountedPtr<TKFResponder> first;
        KFGetFirstResponder(first);
        const int32_t command = static_cast<int32_t>(event->command);
        // Checked at the moment of the event. Without a first responder, or with the command not
        // enabled, the choice is dropped and the menus are not marked.
        if (first && first->IsCommandEnabled(command)) {
            KFDispatchCommand(first, command);
            event->changesMenus = 1;
        }
        return;
    }
    case kKindButtonUp:
        HandleMouseUpEvent(event);
        return;
    case kKindKeyDown:
    case kKindKeyRepeat:
        HandleKeyEvent(event);
        return;
    case kKindKeyUp:
        HandleKeyUpEvent(event);
        return;
    case kKindUnused23:
        HandleEventKind23(event);
        return;
    case kKindMouseMoved:
        HandleMouseMovedEvent(event);
        return;
    case kKindCursorUpdate:
        // Cleared before the update, so a request made while the cursor is being set posts a new
        // event instead of being lost.
        fCursorUpdatePending = 0;
        UpdateCursor();
        return;
    case kKindActivated:
    case kKindDeactivated:
        HandleActivationEvent(event);
        return;
    case kKindQuitRequest:
        // The frame is restored first, so that what quitting may show or ask does not stay hidden
        // with a minimized frame.
        KFRestoreMainFrame();
        PostAction(new TKFQuitAction(KFQuitCommand));
        return;
    case kKindFrameResized:
    case kKindFrameMoved:
        RememberMainWindowBounds();
        return;
    case kKindActivationRefused:
        KRBeep(10);
        return;
    case kKindOpenFiles: {
        const TKROpenFilesEventData* data =
            static_cast<const TKROpenFilesEventData*>(event->eventData);
        if (!data)
            return;
        TKRFileTypeList types;
        LoadFileTypes(KFOpenDocumentCommand, &types);
        for (uint32_t i = 0; i < data->files.GetCount(); ++i) {
            IKRFile* file = data->files[i];
            if (!file)
                continue;
            // A file for which no type is found is passed over, and the files after it are still
            // opened.
            const uint32_t type = TypeToOpen(types, file);
            if (type == KRAnyFileType)
                continue;
            // The posted action gets a file object of its own, because the list in the event need
            // not last until the action runs.
            TKRCountedPtr<IKRFile> copy;
            KRNewFile(&copy);
            if (!copy)
                KR_THROW(KRErrOutOfMemory);
            copy->SetFromFile(file);
            PostAction(new TKFOpenDocAction(KFOpenDocumentCommand, copy, type, true, false, false));
        }
        return;
    }
    case kKindWheel:
        HandleMouseWheelEvent(event);
        return;
    case kKindMenuOpening:
        Idle();
        // Cleared after Idle, so that the mere opening of a menu does not make DispatchEvent mark
        // the menus as dirty.
        event->changesMenus = 0;
        return;
    default:
        // 0, 4, 6, 17, 33, 36, 37 and 40 on.
        HandleOtherEvent(event);
        return;
    }
}

void TKFApplication::RouteEventToWindow(TKRPlatformEvent* event)
{
    IMyKFWindow* found = FrameworkWindowOf(event);
    if (!found) {
        HandleOtherEvent(event);
        return;
    }
    // Held: handling a close may release the window's last other reference.
    TKRCountedPtr<IMyKFWindow> window(found);
    // The two pointers differ in type, so both are compared as IMyKFWindow. The field is cleared
    // before the window handles the close and thus does not go on naming a window that is going
    // away.
    if (event->kind == kKindClose && fFrontWindow &&
        dynamic_cast<IMyKFWindow*>(fFrontWindow.Get()) == found)
        fFrontWindow = nullptr;
    window->HandlePlatformEvent(event);
}

void TKFApplication::HandleKeyEvent(TKRPlatformEvent* event)
{
    // An open menu hears the keys before the window behind it: Escape closes the menu,
    // not the dialog or the selection of the window it opened over.
    if (KFIsMenuShowing() && KFMenuLayerDispatchCommandKey(event)) {
        // Repeats of a held key skip the cursor update, here and at the end, since the first press
        // has already done it.
        if (event->kind != kKindKeyRepeat)
            UpdateCursor();
        return;
    }
    TKRCountedPtr<TKFResponder> first;
    KFGetFirstResponder(first);
    // With Control held, the first responder is offered the key itself. If it takes the key,
    // neither its command keys nor the menus see it.
    if (event->modifiers.control && first && KFDispatchKeyDown(first, event))
        return;
    // An event with neither a key code nor a character has nothing to match and goes straight to
    // the cursor. Otherwise the first responder has precedence, and the menu equivalents get what
    // it did not take.
    if (event->keyCode != 0 || event->character != 0) {
        const bool handled = first &&
                             first->IsCommandEnabled(static_cast<int32_t>(event->command)) &&
                             KFDispatchCommandKey(first, event);
        if (!handled)
            KFHandleMenuKeyEquivalent(event);
    }
    if (event->kind != kKindKeyRepeat)
        UpdateCursor();
}

void TKFApplication::HandleKeyUpEvent(TKRPlatformEvent* event)
{
    // Set whether or not a responder uses the key: what was typed may change which commands apply,
    // and DispatchEvent marks the menus once this handler returns.
    event->changesMenus = 1;
    TKRCountedPtr<TKFResponder> first;
    KFGetFirstResponder(first);
    KFDispatchKeyUp(first, event);
    UpdateCursor();
}

void TKFApplication::HandleEventKind23(TKRPlatformEvent* event)
{
    // For a framework window nothing else happens; an event of another window goes on to
    // HandleOtherEvent.
    event->changesMenus = 0;
    if (!FrameworkWindowOf(event))
        HandleOtherEvent(event);
}

void TKFApplication::HandleMouseMovedEvent(TKRPlatformEvent* event)
{
    // Idle work runs even while the application is inactive; only the tracking is limited to the
    // active one. The window is looked up afterwards, so one that closed during the idle work is
    // not tracked.
    ForEachChainResponder([](TKFResponder* responder) { responder->RunIdle(1); });
    if (IsApplicationActive())
        if (IMyKFWindow* window = FrameworkWindowOf(event))
            TrackMouseOver(window, event->globalWhere, event->modifiers);
}

void TKFApplication::HandleMouseWheelEvent(TKRPlatformEvent* event)
{
    if (!IsApplicationActive())
        return;
    IMyKFWindow* window = FrameworkWindowOf(event);
    if (!window)
        return;
    // The part the last move left the pointer over may be gone from under it (a window
    // opened or moved there since): the wheel turns the part under the pointer now.
    TrackMouseOver(window, event->globalWhere, event->modifiers);
    UpdateMouseOverPart(window, event->globalWhere, event->modifiers, event->wheelDelta);
}

void TKFApplication::TrackMouseOver(IMyKFWindow* window, const TKRPoint& point,
                                    const KRModifierState& modifiers)
{
    // The parts' mouse calls take an event: a mouse-moved one with these modifiers.
    TKRPlatformEvent moved;
    moved.kind = kKindMouseMoved;
    moved.globalWhere = point;
    moved.modifiers = modifiers;
    // The point starts in screen coordinates and is converted in place to those of the window,
    // while globalWhere keeps the screen value for the parts.
    moved.where = point;
    window->ScreenToLocalPoint(moved.where);
    TKRCountedPtr<TKFLeafPart> part;
    window->FindMouseTarget(moved.where, &moved, part);
    TKRCountedPtr<TKFLeafPart> old;
    KFGetMouseOverPart(old);
    TKRPoint local = point;
    if (part)
        part->ScreenToLocalPoint(local);
    // On a change the old part hears its exit before the new one hears its entry. A part that
    // stays under the pointer gets a move instead, and without a part the arrow is shown.
    if (part.Get() != old.Get()) {
        if (old)
            old->MouseExit(&moved);
        if (part)
            part->MouseEnter(local, &moved);
        else
            KRSetCursorShape(KRCursorArrow);
        // Recorded even when null, so that a return to the same part counts as an entry again.
        // UpdateToolTip, UpdateCursor and the wheel handling read this value and depend on it
        // being current.
        KFSetMouseOverPart(part);
    } else if (part) {
        part->MouseMove(local, &moved);
    } else {
        KRSetCursorShape(KRCursorArrow);
    }
    UpdateToolTip(&point, false);
}

void TKFApplication::UpdateMouseOverPart(IMyKFWindow*, const TKRPoint& point,
                                         const KRModifierState&, int16_t delta)
{
    // This uses the part that TrackMouseOver recorded, which HandleMouseWheelEvent refreshes just
    // before. The part gets the position twice, in its own coordinates and in those of the screen.
    TKRCountedPtr<TKFLeafPart> part;
    KFGetMouseOverPart(part);
    if (!part)
        return;
    TKRPoint local = point;
    part->ScreenToLocalPoint(local);
    part->HandleMouseWheel(local, point, delta);
}

void TKFApplication::PostCursorUpdate()
{
    // One pending event covers later requests too, because UpdateCursor reads the mouse position
    // when it runs and not when it was asked for.
    if (fCursorUpdatePending)
        return;
    TKRPlatformEvent* event = new TKRPlatformEvent;
    event->kind = kKindCursorUpdate;
    PostDeferredEvent(event);
    // Set only after the event is posted: if posting raises, the flag stays clear and does not
    // block later requests.
    fCursorUpdatePending = 1;
}

void TKFApplication::UpdateCursor()
{
    if (!IsApplicationActive())
        return;
    TKRCountedPtr<TKFLeafPart> part;
    KFGetMouseOverPart(part);
    if (!part)
        return;
    TKRPoint where = KRInputMousePosition();
    part->ScreenToLocalPoint(where);
    int32_t cursor = 0;
    part->GetCursorAt(where, cursor);
    // A part that leaves the cursor at 0 has no shape of its own to show and gets the arrow.
    KRSetCursorShape(cursor != 0 ? cursor : KRCursorArrow);
}

void TKFApplication::UpdateToolTip(const TKRPoint* point, bool atOnce)
{
    if (!fWindowSettings.showToolTips)
        return;
    TKRCountedPtr<TKFLeafPart> part;
    KFGetMouseOverPart(part);
    if (!part) {
        HideToolTip(false);
        return;
    }
    // Without a given point the current mouse position is used, so the tip can also be refreshed
    // when no mouse event is at hand.
    TKRPoint local = point ? *point : KRInputMousePosition();
    part->ScreenToLocalPoint(local);
    // The part may choose where its tip goes; else the tip chooses its own place.
    TKRPoint location(KFToolTipNoPoint, KFToolTipNoPoint);
    TKRDynamicString help;
    if (part->ShowHelp(help, location, local)) {
        const uint32_t now = KRCurrentTick();
        // An immediate tip is dated 30 ticks back: with now at 1000 it counts from 970. Below tick
        // 30 the unsigned value wraps, and a difference taken in the same type still comes to 30.
        ShowToolTip(help, atOnce ? now - 30 : now, part, location, atOnce);
    } else {
        HideToolTip(false);
    }
}

void TKFApplication::ShowToolTip(const TKRString& text, uint32_t startTick, TKFLeafPart* part,
                                 const TKRPoint& location, bool now)
{
    if (!fWindowSettings.showToolTips)
        return;
    // Null when the behavior is not there or is of another class; either way no tip is shown.
    TKFToolTipBehavior* behavior =
        dynamic_cast<TKFToolTipBehavior*>(FindBehavior(KFToolTipBehaviorKind));
    if (!behavior)
        return;
    // The tip must be handed over before the idle call below, which works on what the behavior
    // holds by then.
    behavior->ShowToolTip(text, startTick, part, location);
    // Run at once, the tip shows without its delay.
    if (now)
        behavior->HandleIdle(1);
}

void TKFApplication::HideToolTip(bool restartDelay)
{
    if (TKFToolTipBehavior* behavior =
            dynamic_cast<TKFToolTipBehavior*>(FindBehavior(KFToolTipBehaviorKind)))
        behavior->HideToolTip(restartDelay);
}

void TKFApplication::RestoreArrowCursor(bool flag)
{
    if (!flag)
        KRSetCursorShape(KRCursorArrow);
}

void TKFApplication::HandleActivationEvent(TKRPlatformEvent* event)
{
    // For these two kinds keyCode carries no key but a flag: a value other than 0 asks for the
    // clipboard to be checked.
    SetApplicationActive(event->kind == kKindActivated, event->keyCode != 0);
    // The framework-drawn bar shows the active state in its look: it redraws.
    if (event->kind == kKindActivated && !fNativeMenuBarOnly)
        if (TKFMenu* bar = KFGetFrameworkMainMenu()) {
            TKRCountedPtr<TKFMenuPart> part;
            bar->GetMenuPart(part);
            if (part)
                part->Invalidate();
        }
    // Sent after the state has changed, so a listener that asks finds the application already
    // inactive.
    if (event->kind == kKindDeactivated)
        if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
            desktop->ListenerMessage(kDeactivatedMessage, desktop->AsResponder(), 0);
}

void TKFApplication::SetApplicationActive(bool active, bool checkClipboard)
{
    // The field changes first, so the calls below run under the new state. The flag then serves
    // twice more: activation leaves the cursor alone and has the tip's delay restarted, while
    // deactivation sets the arrow and restarts nothing.
    fActive = active;
    RestoreArrowCursor(active);
    HideToolTip(active);
    if (fClipboard)
        fClipboard->HandleApplicationSwitch(active, checkClipboard);
    // Released in both directions, so a drag begun before the switch does not keep hold of the
    // mouse.
    KRSetMouseCapture(false);
}

void TKFApplication::RememberMainWindowBounds()
{
    if (fDesktopMode || !KFHasMainFrame())
        return;
    // Only the normal state is stored. The bounds of a minimized or maximized frame would
    // otherwise replace the size to which the window should return.
    if (KFGetMainFrameState() == KFMainFrameNormal)
        KFGetMainFrameRect(fWindowSettings.mainWindowBounds);
}

void TKFApplication::RedrawWindows(bool)
{
    // No window is excluded from a redraw of all of them, so the flag changes nothing.
    for (uint32_t i = 0; i < KFCountFrameworkWindows(); ++i) {
        TKRCountedPtr<TKFWindow> window(KFGetFrameworkWindow(i));
        window->Invalidate();
    }
}

void TKFApplication::GetFrontWindow(TKRCountedPtr<TKFBaseWindow>& out, bool documentOnly)
{
    out = nullptr;
    TKRCountedPtr<TKFResponder> first;
    KFGetFirstResponder(first);
    if (!first)
        return;
    TKRCountedPtr<TKFBaseWindow> result;
    // The address of result travels as a number, and a responder that knows the answer stores its
    // window there. The receiver must treat it as a counted pointer to TKFBaseWindow, or the
    // reference count goes wrong. If none answers, result stays null.
    first->ReceiveMessage(documentOnly ? KFFrontDocumentWindowMessage : KFFrontWindowMessage,
                          nullptr, reinterpret_cast<intptr_t>(&result));
    out = result;
}

void TKFApplication::GetFrontDocumentWindow(TKRCountedPtr<TKFBaseWindow>& out)
{
    out = nullptr;
    // Takes the first entry of the window list without asking the responder chain as
    // GetFrontWindow does. An empty list leaves the result null.
    if (TKFBaseWindow::CountWindowList() > 0)
        out = TKFBaseWindow::GetWindowListEntry(0);
}
