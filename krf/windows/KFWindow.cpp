// The framework window: construction, the platform window and its check, the list of
// framework windows, the base window's operations and the window interface.
#include "windows/KFWindow.h"

#include "KRException.h"
#include "KRPlatformWindow.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"

// Ties a part tree to one platform window and keeps the two in step. Construction lists the
// window, makes or adopts the platform window and registers a client object that leads back here;
// a failed check undoes these steps before it throws. Later changes travel both ways: setters
// update the base and the platform window, while Resized and Moved store what the platform window
// reports without sending it back. fPlatformWindow may be null, so code tests it before use.
const char TKFWindow::kClassName[] = "TKFWindow";

namespace {

// Creation order; user-interface thread only. The list holds no references: a window
// leaves it in its destructor.
TKRArray<TKFWindow*>& FrameworkWindows()
{
    static TKRArray<TKFWindow*> list;
    return list;
}

int32_t FindFrameworkWindow(TKFWindow* window)
{
    TKRArray<TKFWindow*>& list = FrameworkWindows();
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == window)
            return static_cast<int32_t>(i);
    return -1;
}

// A null platform window gives a default record, so that the base can still be built;
// CheckPlatformWindow then turns the null into KRErrBadParameter.
TKRWindowInfo InfoOf(TKRPlatformWindow* platformWindow)
{
    return platformWindow ? platformWindow->GetWindowInfo() : TKRWindowInfo();
}

} // namespace

// ---- construction

TKFWindow::TKFWindow()
{
    InitFields();
    CreatePlatformWindow();
}

TKFWindow::TKFWindow(const TKRWindowInfo& info) : TKFBaseWindow(info)
{
    InitFields();
    CreatePlatformWindow();
}

TKFWindow::TKFWindow(TKRPlatformWindow* platformWindow) : TKFBaseWindow(InfoOf(platformWindow))
{
    // fPlatformWindow does not hold the argument yet, so a throw from InitFields must delete it
    // here. After this block CheckPlatformWindow does so.
    try {
        InitFields();
    } catch (...) {
        delete platformWindow;
        throw;
    }
    AdoptPlatformWindow(platformWindow);
}

// Must run before the platform window is set, as it clears fPlatformWindow. Joining the list comes
// last, so a failed Append leaves no entry to take back.
void TKFWindow::InitFields()
{
    fQueueState = 0;
    fDeferredUpdates = 1;
    fPendingRegion = nullptr;
    fPlatformWindow = nullptr;
    fBackBuffer = nullptr;
    fVisibilityStale = 1;
    fBackBufferRequested = 0;
    if (!FrameworkWindows().Append(this))
        KR_THROW(KRErrOutOfMemory);
}

TKFWindow::~TKFWindow()
{
    Unlist();
    // Cleared first, so that KFFindWindowOfPlatformWindow, if asked while the platform window is
    // being deleted, gives null and not a half-destroyed window.
    if (fPlatformWindow)
        fPlatformWindow->SetClientObject(nullptr);
    delete fPlatformWindow;
    fPlatformWindow = nullptr;
    DropBackBuffer();
    delete fPendingRegion;
    fPendingRegion = nullptr;
}

void TKFWindow::Unlist()
{
    const int32_t at = FindFrameworkWindow(this);
    if (at >= 0)
        FrameworkWindows().RemoveElements(static_cast<uint32_t>(at), 1);
}

void TKFWindow::Create(TKRCountedPtr<TKFWindow>& out)
{
    TKRCountedPtrOut<TKFWindow>(&out).AdoptNew(new TKFWindow);
}

void TKFWindow::CreateFromResource(int16_t resourceID, TKRCountedPtr<TKFLeafPart>& out)
{
    KFLoadPartFromResource(KFCode("Wind"), resourceID, &out, false);
}

void KFNewWindow(TKRCountedPtr<IKFWindow>& out, const TKRWindowInfo& info)
{
    TKRCountedPtr<TKFWindow> window;
    TKRCountedPtrOut<TKFWindow>(&window).AdoptNew(new TKFWindow(info));
    TKRCountedPtrOut<IKFWindow>(&out).Assign(window.Get());
}

// ---- the platform window

void TKFWindow::CreatePlatformWindow()
{
    fPlatformWindow = KRNewPlatformWindow(GetWindowInfo());
    CheckPlatformWindow(KFWindowLineCreate);
}

void TKFWindow::AdoptPlatformWindow(TKRPlatformWindow* platformWindow)
{
    fPlatformWindow = platformWindow;
    CheckPlatformWindow(KFWindowLineAdopt);
}

// Null gives KRErrBadParameter with the source path and the caller's line; a platform window that
// exists but was not created gives KRErrOutOfMemory without them. The undoing happens here because
// C++ does not run the destructor of an object whose constructor throws.
void TKFWindow::CheckPlatformWindow(int32_t line)
{
    if (fPlatformWindow && fPlatformWindow->IsCreated()) {
        // KFFindWindowOfPlatformWindow casts back to this same base. Its address differs from that
        // of the whole window, so both places must name the same type.
        fPlatformWindow->SetClientObject(static_cast<IMyKFWindow*>(this));
        return;
    }
    // The half-built window must be in neither list once its memory is freed, and its
    // platform window must not outlive it.
    const KRErr code = fPlatformWindow ? KRErrOutOfMemory : KRErrBadParameter;
    Unlist();
    RemoveFromWindowList(this);
    delete fPlatformWindow;
    fPlatformWindow = nullptr;
    if (code == KRErrBadParameter)
        KRThrow(code, KFWindowSourcePath, line);
    throw TKRException(code);
}

// ---- IKRUnknown

KRErr TKFWindow::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFBaseWindow::QueryInterface(id, slot);
}

// Both bases declare the IKRUnknown methods; these overrides lead either side to the base window's
// one reference count.
uint32_t TKFWindow::AddRef() { return TKFBaseWindow::AddRef(); }

uint32_t TKFWindow::Release() { return TKFBaseWindow::Release(); }

// ---- the list of framework windows

uint32_t KFCountFrameworkWindows() { return FrameworkWindows().GetCount(); }

// The pointer carries no reference: a caller that runs code able to release the window must hold
// it, as KFInvalidateAllWindows does.
TKFWindow* KFGetFrameworkWindow(uint32_t index)
{
    TKRArray<TKFWindow*>& list = FrameworkWindows();
    return index < list.GetCount() ? list[index] : nullptr;
}

void KFClearFrameworkWindowList()
{
    TKRArray<TKFWindow*>& list = FrameworkWindows();
    list.SetCount(0);
    list.SetCapacity(0);
}

void KFInvalidateAllWindows()
{
    TKRRect everything;
    everything.SetUnionStart();
    // A window's redraw may make or release windows: each is held while it draws, and
    // the list is read again at every step.
    for (uint32_t i = 0; i < KFCountFrameworkWindows(); ++i) {
        TKRCountedPtr<TKFWindow> window(KFGetFrameworkWindow(i));
        window->RedrawPendingRegion(true, true, everything);
    }
}

IMyKFWindow* KFFindWindowOfPlatformWindow(TKRPlatformWindow* window)
{
    return window ? static_cast<IMyKFWindow*>(window->GetClientObject()) : nullptr;
}

// ---- added operations

void TKFWindow::SpareHook1(int32_t) {}

void TKFWindow::SpareHook2() {}

// ---- the base window's operations

int32_t TKFWindow::GetContentOriginH() { return 0; }

int32_t TKFWindow::GetContentOriginV() { return 0; }

// The client rectangle moved to the origin: (20, 20) to (500, 500) becomes (0, 0) to (480, 480).
// GetContentBounds gives it unmoved.
void TKFWindow::GetLocalContentBounds(TKRRect& out)
{
    if (!fPlatformWindow) {
        TKFBaseWindow::GetLocalContentBounds(out);
        return;
    }
    fPlatformWindow->GetClientRect(out);
    out.Offset(-out.left, -out.top);
}

void TKFWindow::GetContentBounds(TKRRect& out)
{
    if (fPlatformWindow)
        fPlatformWindow->GetClientRect(out);
    else
        TKFBaseWindow::GetContentBounds(out);
}

void TKFWindow::GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
}

TKFLeafPart* TKFWindow::GetContentPartRaw() { return this; }

uint32_t TKFWindow::GetSizeState()
{
    return fPlatformWindow ? fPlatformWindow->GetSizeState() : TKFBaseWindow::GetSizeState();
}

// As in the next setters, the base comes first, because HandInfoToPlatformWindow sends whatever
// GetWindowInfo returns at that moment; the other order would send the old value.
void TKFWindow::SetGrowState(uint32_t state)
{
    TKFBaseWindow::SetGrowState(state);
    HandInfoToPlatformWindow();
}

void TKFWindow::SetWindowInfoFlag(bool flag)
{
    TKFBaseWindow::SetWindowInfoFlag(flag);
    HandInfoToPlatformWindow();
}

void TKFWindow::SetName(const TKRString& name)
{
    TKFBaseWindow::SetName(name);
    HandInfoToPlatformWindow();
}

void TKFWindow::SetWindowKind(uint32_t kind)
{
    TKFBaseWindow::SetWindowKind(kind);
    HandInfoToPlatformWindow();
}

void TKFWindow::SetWindowInfo(const TKRWindowInfo& info)
{
    TKFBaseWindow::SetWindowInfo(info);
    HandInfoToPlatformWindow();
}

void TKFWindow::HandInfoToPlatformWindow()
{
    if (fPlatformWindow)
        fPlatformWindow->SetWindowInfo(GetWindowInfo());
}

// Here the order is reversed: the platform window gets a copy of the record with the new state,
// and the base is told afterwards.
void TKFWindow::SetSizeState(uint32_t state, bool invalidate)
{
    if (fPlatformWindow) {
        TKRWindowInfo info = GetWindowInfo();
        info.sizeState = state;
        fPlatformWindow->SetWindowInfo(info);
    }
    TKFBaseWindow::SetSizeState(state, invalidate);
}

// At (20, 20) a new size of 300 by 200 gives bounds (20, 20) to (320, 220). The old size must be
// read before SetBounds replaces it.
void TKFWindow::Resized(const TKRPoint& newSize)
{
    TKRPoint at;
    GetPosition(at);
    TKRPoint oldSize;
    GetSize(oldSize);
    const TKRRect bounds(at.x, at.y, at.x + newSize.x, at.y + newSize.y);
    // The node part's SetBounds, not the window's own, which would set the platform window's
    // bounds once more.
    TKFNodePart::SetBounds(bounds, true, true);
    // The node part invalidates a resize in its parent, and a window has none.
    if (oldSize != newSize)
        Invalidate();
    // Stored only: the platform window reported these bounds itself.
    TKRWindowInfo info = GetWindowInfo();
    info.bounds = bounds;
    TKFBaseWindow::SetWindowInfo(info);
    // A back buffer keeps the bounds it was made with, so it cannot serve the new size; the
    // request makes GetDrawingContext build another.
    if (fBackBuffer) {
        DropBackBuffer();
        fBackBufferRequested = 1;
    }
}

// The size is kept: 300 by 200 moved to (100, 50) gives (100, 50) to (400, 250). The back buffer
// stays, as its size still fits.
void TKFWindow::Moved(const TKRPoint& newPosition)
{
    TKRPoint size;
    GetSize(size);
    const TKRRect bounds(newPosition.x, newPosition.y, newPosition.x + size.x,
                         newPosition.y + size.y);
    TKFNodePart::SetBounds(bounds, false, true);
    TKRWindowInfo info = GetWindowInfo();
    info.bounds = bounds;
    TKFBaseWindow::SetWindowInfo(info);
}

// Does nothing for a window that is already visible. The platform window takes the part's size
// first, so that centring and placement work with it; showing does not activate.
void TKFWindow::OpenWindow()
{
    if (!fPlatformWindow || IsVisible())
        return;
    TKRPoint size;
    GetSize(size);
    SetSize(size, false, false);
    if (GetCentersHorizontally() || GetCentersVertically())
        Center(GetCentersHorizontally(), GetCentersVertically());
    if (GetForcesPlacement())
        PlaceWindow(true, false, false);
    if (TKFResponder* first = GetFirstResponderPart())
        first->HookSlot25(0);
    Show(true, false);
}

// ---- IKFWindow

void TKFWindow::Show(bool show, bool activate)
{
    if (!fPlatformWindow)
        return;
    // Hiding does not count as a first show. The mark is set after PrepareFirstShow returns, so a
    // throw there leaves the preparation to the next Show.
    if (show && !IsFirstShowPrepared()) {
        PrepareFirstShow();
        SetFirstShowPrepared(true);
    }
    fPlatformWindow->ShowWindow(show, activate);
}

void TKFWindow::BringToFront()
{
    if (fPlatformWindow)
        fPlatformWindow->BringToFront();
}

void TKFWindow::GetClientRect(TKRRect& rect)
{
    if (fPlatformWindow)
        fPlatformWindow->GetClientRect(rect);
}

void TKFWindow::SetPlatformBounds(const TKRRect& rect, bool redraw, bool)
{
    if (fPlatformWindow)
        fPlatformWindow->SetBounds(rect, redraw ? 1 : 0);
}

IKFPart* TKFWindow::AsPartAgain() { return AsPart(); }

// ---- the part side

const char* TKFWindow::GetClassName() { return kClassName; }

TKFWindow* TKFWindow::GetWindowPtr() { return this; }

void TKFWindow::GetWindow(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
}

TKRPlatformWindow* TKFWindow::GetPlatformWindowPtr() { return fPlatformWindow; }

bool TKFWindow::IsShown() { return fPlatformWindow ? fPlatformWindow->IsVisible() : false; }

bool TKFWindow::FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                TKRCountedPtr<TKFLeafPart>& out)
{
    return TKFNodePart::FindMouseTarget(point, event, out);
}

// A cached rectangle with its sides in reverse order is replaced by the window's full bounds. An
// empty but ordered one, such as (0, 0) to (0, 0), is kept.
void TKFWindow::GetVisibleRectInRoot(TKRRect& rect)
{
    rect = GetCachedVisibleRect();
    if (!(rect.left <= rect.right && rect.top <= rect.bottom))
        GetBoundsInRoot(rect);
}

// Keeps the client rectangle's top left corner: (20, 20) to (500, 500) with a size of 300 by 200
// becomes (20, 20) to (320, 220).
void TKFWindow::SetSize(const TKRPoint& size, bool invalidate, bool notify)
{
    if (!fPlatformWindow)
        return;
    TKRRect client;
    fPlatformWindow->GetClientRect(client);
    client.right = client.left + size.x;
    client.bottom = client.top + size.y;
    SetBounds(client, invalidate, notify);
}

void TKFWindow::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKFBaseWindow::SetBounds(bounds, invalidate, notify);
    if (fPlatformWindow)
        fPlatformWindow->SetBounds(bounds, invalidate ? 1 : 0);
}

void TKFWindow::ClipGraphicContext(IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held(context);
    if (!held && fPlatformWindow)
        fPlatformWindow->GetGraphicContext(held);
    if (!held)
        return;
    held->ResetClip();
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    held->ClipToRect(visible);
}

// The four conversions throw without a platform window instead of returning quietly, since a
// caller could not tell unconverted coordinates from converted ones.
void TKFWindow::LocalToScreenRect(TKRRect& rect)
{
    if (!fPlatformWindow)
        KRThrow(KRErrBadParameter, KFWindowSourcePath, KFWindowLineLocalToScreenRect);
    fPlatformWindow->LocalToScreenRect(rect);
}

void TKFWindow::LocalToScreenPoint(TKRPoint& point)
{
    if (!fPlatformWindow)
        KRThrow(KRErrBadParameter, KFWindowSourcePath, KFWindowLineLocalToScreenPoint);
    fPlatformWindow->LocalToScreenPoint(point);
}

void TKFWindow::ScreenToLocalRect(TKRRect& rect)
{
    if (!fPlatformWindow)
        KRThrow(KRErrBadParameter, KFWindowSourcePath, KFWindowLineScreenToLocalRect);
    fPlatformWindow->ScreenToLocalRect(rect);
}

void TKFWindow::ScreenToLocalPoint(TKRPoint& point)
{
    if (!fPlatformWindow)
        KRThrow(KRErrBadParameter, KFWindowSourcePath, KFWindowLineScreenToLocalPoint);
    fPlatformWindow->ScreenToLocalPoint(point);
}

// ---- the responder side

void TKFWindow::Disconnect()
{
    TKFBaseWindow::Disconnect();
    DropBackBuffer();
    // The queue may hold the window itself; a window that goes runs no queued work.
    fQueuedParts.Clear();
}
