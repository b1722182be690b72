// The platform events of a framework window's platform window.
#include "windows/KFWindow.h"

#include "KREvent.h"
#include "KRPlatformWindow.h"
#include "core/KFApplication.h"

namespace {

// HandlePlatformEvent compares these numbers with event->kind, so each must equal the number that
// the maker of the event puts there.
enum : uint32_t {
    kKindLeftDown = 1,
    kKindRightDown = 2,
    kKindMiddleDown = 3,
    kKindMoved = 7,
    kKindResized = 8,
    kKindClose = 9,
    kKindZoomIn = 10,
    kKindZoomOut = 11,
    kKindBringToFront = KFBringToFrontEventKind,
    kKindPaint = 22,
    kKindActivated = 24,
    kKindDeactivated = 25,
    kKindMouseMoved = 26,
};

} // namespace

// Shared first step of the three button presses. It runs before the press is dispatched, so that
// the redraw and any change of window order are done by the time a handler sees the click.
void TKFWindow::PrepareClick()
{
    RedrawBounds(true);
    if (TKFApplication* application = KFGetApplication())
        application->HideToolTip(false);
    // The count is tested first because entry 0 exists only in a list that is not empty. A window
    // already in front skips both moves; otherwise the platform window and the framework's list
    // are changed together, so that the two orders agree.
    if (CountWindowList() != 0 && GetWindowListEntry(0) != this) {
        if (fPlatformWindow)
            fPlatformWindow->BringToFront();
        MoveToFrontOfWindowList(this);
    }
}

// True means the event was dealt with. A null event or an unlisted kind gives false, and button
// presses pass on their handler's answer.
bool TKFWindow::HandlePlatformEvent(TKRPlatformEvent* event)
{
    if (!event)
        return false;
    // Held: closing may release the window's last other reference.
    TKRCountedPtr<TKFWindow> keep(this);
    switch (event->kind) {
    case kKindLeftDown: {
        PrepareClick();
        TKFFlagPair result;
        DispatchMouseDown(result, event->where, event);
        return result.IsHandled();
    }
    case kKindRightDown:
        PrepareClick();
        return HandleContextClick(event->where, event);
    case kKindMiddleDown:
        PrepareClick();
        return HandleMiddleClick(event->where, event);
    case kKindMoved:
        Moved(event->globalWhere);
        return true;
    case kKindResized:
        Resized(event->globalWhere);
        return true;
    case kKindClose:
        // The request counts as dealt with even when CanClose refuses, so the result does not tell
        // whether the window will close.
        if (CanClose())
            PostCloseAction();
        return true;
    case kKindZoomIn:
    case kKindZoomOut:
        // No platform layer makes these; the zoom acts on 0 and 1 only.
        ZoomWindow(static_cast<int32_t>(event->kind));
        return true;
    case kKindBringToFront:
        if (fPlatformWindow)
            fPlatformWindow->BringToFront();
        return true;
    case kKindPaint:
        RedrawBounds(true);
        return true;
    case kKindActivated:
        SetWindowActive(true);
        MoveToFrontOfWindowList(this);
        return true;
    case kKindDeactivated:
        SetWindowActive(false);
        return true;
    case kKindMouseMoved:
        return true;
    default:
        return false;
    }
}
