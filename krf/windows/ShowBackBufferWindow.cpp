/*
 * Mirrors a screen rectangle of the desktop window's back buffer in a platform window of its own.
 * SetBufferBounds clips the rectangle to the desktop's content, records whether an area is left
 * and moves the platform window; CopyFromBuffer then fills that window, also when a paint event
 * arrives. Moving, raising and copying depend on the recorded visibility, so bounds have to be set
 * before anything is copied. Button presses go the other way, converted to desktop coordinates and
 * handed to the desktop. The desktop is looked up again in each call that needs it.
 */
#include "windows/ShowBackBufferWindow.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRPlatformWindow.h"
#include "core/KFEditorBuild.h"
#include "windows/KFDesktopWindow.h"

const KRInterfaceId g_IShowBackBufferWindowID =
    KRMakeInterfaceId(0x5B1D7C44, 0x2E93, 0x4A60, 0x9F, 0x18, 0x03, 0xC6, 0x7A, 0xE2, 0x51, 0xBD);

namespace {

// Left, right and middle button down.
bool IsButtonPress(uint32_t kind) { return kind >= 1 && kind <= 3; }
constexpr uint32_t kKindPaint = 22;

} // namespace

void TShowBackBufferWindow::Create(TKRCountedPtr<IShowBackBufferWindow>& out,
                                   const TKRWindowInfo& info)
{
    Create(out, info, KRNewPlatformWindow(info));
}

void TShowBackBufferWindow::Create(TKRCountedPtr<IShowBackBufferWindow>& out,
                                   const TKRWindowInfo& info, TKRPlatformWindow* platformWindow)
{
    out = nullptr;
    TShowBackBufferWindow* made = new TShowBackBufferWindow(info, platformWindow);
    // The new object's first reference is the out pointer's.
    out = static_cast<IShowBackBufferWindow*>(made);
    // The out pointer now counts a reference of its own, so the one from construction is given up;
    // otherwise the object would outlive its last user.
    made->Release();
}

TShowBackBufferWindow::TShowBackBufferWindow(const TKRWindowInfo& info,
                                             TKRPlatformWindow* platformWindow)
    : fVisible(0), fBufferRect(0, 0, 0, 0), fShownRect(0, 0, 0, 0), fInfo(info),
      fPlatformWindow(platformWindow)
{
    // A platform window that was not created is deleted at once, and the object lives on without
    // one: fContext stays null, and copying, showing and moving do nothing.
    if (fPlatformWindow && !fPlatformWindow->IsCreated()) {
        delete fPlatformWindow;
        fPlatformWindow = nullptr;
    }
    if (!fPlatformWindow)
        return;
    KRNewWindowsGraphicContext(fPlatformWindow->GetDeviceContext(), &fContext);
    fPlatformWindow->SetClientObject(static_cast<IMyKFWindow*>(this));
}

TShowBackBufferWindow::~TShowBackBufferWindow()
{
    // The context lives on the window's device context: it goes first.
    fContext = nullptr;
    delete fPlatformWindow;
}

KRErr TShowBackBufferWindow::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_IShowBackBufferWindowID)
        return TKRSMPCountedObject::QueryInterface(id, slot);
    TKRCountedPtrOut<IShowBackBufferWindow>(static_cast<TKRCountedPtr<IShowBackBufferWindow>*>(slot))
        .Assign(this);
    return KRNoErr;
}

void* TShowBackBufferWindow::GetNativeHandle()
{
    return fPlatformWindow ? fPlatformWindow->GetNativeHandle() : nullptr;
}

void TShowBackBufferWindow::SetBufferBounds(const TKRRect& rect)
{
    if (KFIsEditorBuild()) {
        SetBufferBoundsEditor(rect);
        return;
    }
    if (rect == fBufferRect || rect.IsEmpty())
        return;
    fBufferRect = rect;
    fShownRect = rect;
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
        TKRRect content;
        desktop->GetContentBounds(content);
        // Intersect narrows fShownRect in place, and its result tells whether an area is left.
        // Without a desktop the rectangle stays unclipped and fVisible keeps its former value.
        fVisible = fShownRect.Intersect(content, true);
    }
    MoveToShownRect();
}

// The editor compares after clipping, so a rectangle that only grows past the desktop
// does not move the window again.
void TShowBackBufferWindow::SetBufferBoundsEditor(const TKRRect& rect)
{
    if (rect.IsEmpty())
        return;
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFShowBackBufferWindowSourcePath, KFShowBackBufferLineNoDesktop);
    TKRRect content;
    desktop->GetContentBounds(content);
    TKRRect clipped = rect;
    const bool visible = clipped.Intersect(content, true);
    // With content (0, 0, 1000, 800), going from (900, 0, 1100, 50) to (900, 0, 1200, 50) clips to
    // (900, 0, 1000, 50) both times, so the second call ends here.
    if (clipped == fShownRect)
        return;
    fBufferRect = rect;
    fShownRect = clipped;
    fVisible = visible;
    MoveToShownRect();
}

void TShowBackBufferWindow::MoveToShownRect()
{
    // When nothing of the rectangle is left after clipping, the platform window stays where it
    // was.
    if (fVisible && fPlatformWindow)
        fPlatformWindow->MoveInParent(fShownRect);
}

void TShowBackBufferWindow::CopyFromBuffer()
{
    if (!fVisible || !fContext)
        return;
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    const TKFWindowBackBuffer* buffer = desktop ? desktop->GetBackBuffer() : nullptr;
    IKRGraphicContext* source = buffer ? buffer->GetContext() : nullptr;
    if (!source)
        return;
    TKRCountedPtr<IKRGraphicContext> held(source);
    TKRPoint origin;
    desktop->GetLocalOrigin(origin);
    desktop->LocalToScreenPoint(origin);
    // The buffer is read relative to the desktop's local origin, so that origin's screen position
    // is subtracted. With the origin at (100, 50), a shown rectangle (300, 200, 400, 260) is read
    // from (200, 150, 300, 210) and lands at (0, 0, 100, 60).
    TKRRect from = fShownRect;
    from.Offset(-origin.x, -origin.y);
    const TKRRect to(0, 0, fShownRect.right - fShownRect.left, fShownRect.bottom - fShownRect.top);
    // The source context is the buffer's own, so its origin and clip are changed for this copy
    // only. Being declared after held, saved is destroyed first, while the context is still
    // referenced.
    TKRSaveOriginAndClip saved(source);
    source->SetOrigin(TKRPoint(0, 0));
    source->ResetClip();
    source->CopyOffscreenWithMode(fContext.Get(), from, to, nullptr, false, false);
}

void TShowBackBufferWindow::Show(bool show, bool activate)
{
    if (fPlatformWindow)
        fPlatformWindow->ShowWindow(show, activate);
}

void TShowBackBufferWindow::ResetPosition()
{
    if (!fPlatformWindow)
        return;
    fPlatformWindow->MoveToBack();
    fPlatformWindow->ShowWindow(false, false);
}

void TShowBackBufferWindow::PlaceBehind(void* nativeWindow)
{
    if (fPlatformWindow)
        fPlatformWindow->MoveBehind(nativeWindow);
}

void TShowBackBufferWindow::BringToTop()
{
    if (fVisible && fPlatformWindow)
        fPlatformWindow->BringToTop();
}

void TShowBackBufferWindow::Update(const TKRRect& rect)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    const TKFWindowBackBuffer* buffer = desktop ? desktop->GetBackBuffer() : nullptr;
    TKRPlatformWindow* platform = desktop ? desktop->GetPlatformWindowPtr() : nullptr;
    if (!buffer || !platform)
        return;
    TKRCountedPtr<IKRGraphicContext> screen;
    platform->GetGraphicContext(screen);
    if (screen.Get())
        buffer->CopyInto(screen.Get(), rect);
}

bool TShowBackBufferWindow::HandlePlatformEvent(TKRPlatformEvent* event)
{
    // A paint left unanswered comes back at once, for ever: the system's update area
    // is taken, and the buffer shown in it again.
    if (event && event->kind == kKindPaint && fPlatformWindow) {
        TKRRect area;
        // BeginPaint and EndPaint enclose the copy even when CopyFromBuffer returns early, so the
        // paint is answered also when there is nothing to show.
        fPlatformWindow->BeginPaint(area);
        CopyFromBuffer();
        fPlatformWindow->EndPaint();
        return false;
    }
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!event || !desktop || !IsButtonPress(event->kind))
        return false;
    // Keeps the desktop alive while it handles the press, which may lead to its closing.
    TKRCountedPtr<TKFDesktopWindow> held(desktop);
    TKRPoint point = event->globalWhere;
    desktop->ScreenToLocalPoint(point);
    // The press was made in this window, so its local position means nothing to the desktop; the
    // same screen point in desktop coordinates replaces it in the caller's event.
    event->where = point;
    static_cast<IMyKFWindow*>(desktop)->HandlePlatformEvent(event);
    return false;
}

void TShowBackBufferWindow::ScreenToLocalPoint(TKRPoint& point)
{
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
        desktop->ScreenToLocalPoint(point);
}

bool TShowBackBufferWindow::FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                            TKRCountedPtr<TKFLeafPart>& out)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop) {
        // Cleared so that the caller is not left with a part from an earlier search.
        out = nullptr;
        return false;
    }
    return desktop->FindMouseTarget(point, event, out);
}
