// The framework window: a base window placed on a window of the operating system. It
// owns its platform window (made from its window-info record, or adopted), registers
// itself as that window's client object, turns the platform events of that window into
// part-tree work, collects what must be redrawn in a pending region and redraws it,
// through a back buffer when it has one, and runs the work of the parts that attached
// to it. Every framework window is in one process-wide list, in creation order.
//
// IMyKFWindow is the window's other side: the callback interface the platform window
// holds as its client object, through which the application hands it the platform
// events of that window.
//
// The code is split by concern: KFWindow.cpp (construction, the platform window, the
// list, the window interface), KFWindowEvents.cpp (the platform events) and
// KFWindowDrawing.cpp (invalidation, the pending region, the back buffer, the queued
// work).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRRegion.h"
#include "parts/KFLeafPart.h"
#include "windows/KFBaseWindow.h"

class TKROffscreen;
class TKRPlatformWindow;
class TKFResponder;

// Where the window's errors are raised from, and the lines they name.
constexpr const char* KFWindowSourcePath = "krf/KFWindow";
enum : int32_t {
    KFWindowLineAdopt = 353,
    KFWindowLineCreate = 370,
    KFWindowLineLocalToScreenPoint = 670,
    KFWindowLineLocalToScreenRect = 679,
    KFWindowLineScreenToLocalPoint = 689,
    KFWindowLineScreenToLocalRect = 697,
    KFWindowLineBackBuffer = 901,
    KFWindowLinePendingRedraw = 1197,
    KFWindowLinePaint = 1304,
};

// The rounds of queued work one run goes through at most: work that keeps queueing
// more parts ends there.
constexpr int32_t KFMaxQueuedWorkRounds = 100;

class IMyKFWindow : public IKRUnknown {
public:
    // Whether the window handled the event.
    virtual bool HandlePlatformEvent(TKRPlatformEvent* event) = 0;
    // Screen to the window part's coordinates.
    virtual void ScreenToLocalPoint(TKRPoint& point) = 0;
    // The window part's search for the part that receives a mouse event at the point (in
    // the window's coordinates); out is null when no part does.
    virtual bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                 TKRCountedPtr<TKFLeafPart>& out) = 0;

protected:
    ~IMyKFWindow() = default;
};

// An offscreen copy of a window: its graphic context (made on first use by the
// window's back-buffer set-up), the window's local bounds when it was made, and a
// drawing reference another object may attach to it. When the window made the pixels
// the context draws into, the buffer owns them.
class TKFWindowBackBuffer {
public:
    explicit TKFWindowBackBuffer(const TKRRect& bounds)
        : fBounds(bounds), fHoldsExtra(false), fPixels(nullptr)
    {
    }
    // The extra reference goes first, then the context (let go of its own pixels
    // first, should someone still hold it), then those pixels.
    ~TKFWindowBackBuffer();
    TKFWindowBackBuffer(const TKFWindowBackBuffer&) = delete;
    TKFWindowBackBuffer& operator=(const TKFWindowBackBuffer&) = delete;

    const TKRRect& GetBounds() const { return fBounds; }
    IKRGraphicContext* GetContext() const { return fContext.Get(); }
    TKRCountedPtr<IKRGraphicContext>& ContextCell() { return fContext; }
    void AttachExtraReference(IKRUnknown* object);
    bool HoldsExtraReference() const { return fHoldsExtra; }
    void ReleaseExtraReference();
    // The offscreen that the context made on it draws into, owned from now on.
    void AdoptPixels(TKROffscreen* pixels, TKRGraphicContext* context);
    // The rectangle of the buffer into the same rectangle of the target, the buffer's
    // origin at (0, 0) meanwhile; nothing without a context.
    void CopyInto(IKRGraphicContext* target, const TKRRect& rect) const;

private:
    TKRCountedPtr<IKRGraphicContext> fContext;
    TKRRect fBounds;
    TKRCountedPtr<IKRUnknown> fExtra;
    bool fHoldsExtra;
    TKROffscreen* fPixels;
    TKRCountedPtr<TKRGraphicContext> fPixelsContext;
};

class TKFWindow : public TKFBaseWindow, public IMyKFWindow {
public:
    static const char kClassName[];

    // A window on a new platform window of the default record (kind 1 at (20, 20) to
    // (500, 500)).
    TKFWindow();
    // A window on a new platform window of the record.
    explicit TKFWindow(const TKRWindowInfo& info);
    // A window on a platform window made elsewhere, which the window owns from then on
    // (also when the constructor throws).
    explicit TKFWindow(TKRPlatformWindow* platformWindow);
    // Leaves the list of framework windows; deletes the platform window, the back
    // buffer and the pending region.
    ~TKFWindow() override;

    // The registry's factory: a window of the default record.
    static void Create(TKRCountedPtr<TKFWindow>& out);
    // The part tree of the 'Wind' resource of the id, from the resource chain.
    static void CreateFromResource(int16_t resourceID, TKRCountedPtr<TKFLeafPart>& out);

    // ---- IKRUnknown, shared by every side
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- added operations
    virtual void SpareHook1(int32_t value);
    virtual void SpareHook2();
    // With deferred updates, the region joins the pending region.
    virtual void AddInvalidRegion(const TKRRegion* region);
    // Called once per part when it attaches (IKFPart::AttachToWindow).
    virtual void QueueAttachedPart(TKFLeafPart* part);
    // The visible rectangles of the tree must be computed again.
    virtual void MarkVisibilityStale();
    // When marked stale: the region pass over the tree, then the mark is cleared.
    virtual void RefreshVisibility();
    // Draws one part of the tree at once (IKFPart::RedrawNow), after the queued work
    // of the parts inside it or around it.
    virtual void RedrawPartNow(TKFLeafPart* part);
    // Draws a part of the tree that registered itself with the window (clip in the
    // part's coordinates).
    virtual void DrawAttachedPart(TKFLeafPart* part, IKRGraphicContext* context,
                                  const TKRRect& clip);

    // ---- the platform window
    void CreatePlatformWindow();
    void AdoptPlatformWindow(TKRPlatformWindow* platformWindow);

    // ---- drawing
    // The paint handler: what Windows asks to be painted.
    void RedrawBounds(bool runQueuedWork);
    // The pending region drawn now, within the limit when it is usable (the empty
    // rectangle: no limit); the first drawing error comes afterwards, once.
    void RedrawPendingRegion(bool toScreen, bool runQueuedWork, const TKRRect& limit);
    // Empties region, then adds the pending region.
    void GetPendingRegion(TKRRegion& region);
    // A region that is not empty becomes the pending region and an update action is
    // posted; an empty one empties the pending region.
    void SetPendingRegion(const TKRRegion& region);
    bool HasPendingRegion() const { return fPendingRegion != nullptr; }
    bool HasDeferredUpdates() const { return fDeferredUpdates != 0; }
    void SetDeferredUpdates(bool deferred) { fDeferredUpdates = deferred; }
    bool IsVisibilityStale() const { return fVisibilityStale != 0; }
    // For a caller that has just computed the visible rectangles itself.
    void ClearVisibilityStale() { fVisibilityStale = 0; }
    bool HasBackBuffer() const { return fBackBuffer != nullptr; }
    const TKFWindowBackBuffer* GetBackBuffer() const { return fBackBuffer; }
    // The next drawing makes a back buffer (the desktop window asks for one).
    bool IsBackBufferRequested() const { return fBackBufferRequested != 0; }
    void RequestBackBuffer(bool request) { fBackBufferRequested = request; }
    void DropBackBuffer();
    uint32_t CountQueuedParts() const { return fQueuedParts.GetCount(); }
    int32_t GetQueueState() const { return fQueueState; }

    // ---- IMyKFWindow
    bool HandlePlatformEvent(TKRPlatformEvent* event) override;
    void ScreenToLocalPoint(TKRPoint& point) override;
    bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                         TKRCountedPtr<TKFLeafPart>& out) override;

    // ---- the base window's operations
    int32_t GetContentOriginH() override;
    int32_t GetContentOriginV() override;
    void GetLocalContentBounds(TKRRect& out) override;
    void GetContentBounds(TKRRect& out) override;
    void GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out) override;
    TKFLeafPart* GetContentPartRaw() override;
    uint32_t GetSizeState() override;
    void SetGrowState(uint32_t state) override;
    void SetWindowInfoFlag(bool flag) override;
    void SetName(const TKRString& name) override;
    void SetWindowKind(uint32_t kind) override;
    void SetSizeState(uint32_t state, bool invalidate) override;
    void SetWindowInfo(const TKRWindowInfo& info) override;
    void Resized(const TKRPoint& newSize) override;
    void Moved(const TKRPoint& newPosition) override;
    void OpenWindow() override;

    // ---- IKFWindow
    void Show(bool show, bool activate) override;
    void BringToFront() override;
    void GetClientRect(TKRRect& rect) override;
    void SetPlatformBounds(const TKRRect& rect, bool redraw, bool flag) override;
    IKFPart* AsPartAgain() override;

    // ---- the part side
    const char* GetClassName() override;
    TKFWindow* GetWindowPtr() override;
    void GetWindow(TKRCountedPtr<TKFLeafPart>& out) override;
    using TKFBaseWindow::GetWindow;
    TKRPlatformWindow* GetPlatformWindowPtr() override;
    // The back buffer's context (made when one is requested), else the platform
    // window's, else the node part's answer. A window on the system's device context
    // asks for a back buffer itself: that context keeps no transparency.
    void GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out) override;
    bool IsShown() override;
    void InvalidateRect(const TKRRect& rect) override;
    // Takes the rectangle (root coordinates) out of what is to be redrawn.
    void InvalidateInWindow(const TKRRect& rect) override;
    void AddUpdateRect(const TKRRect& rect) override;
    void GetVisibleRectInRoot(TKRRect& rect) override;
    void SetSize(const TKRPoint& size, bool invalidate, bool notify) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void ClipGraphicContext(IKRGraphicContext* context) override;
    void LocalToScreenRect(TKRRect& rect) override;
    void LocalToScreenPoint(TKRPoint& point) override;
    void ScreenToLocalRect(TKRRect& rect) override;

    // ---- the responder side
    // The base window's, then the back buffer goes.
    void Disconnect() override;

protected:
    // The back buffer's context for the window's local bounds: here an anti-aliased
    // context on a 32-bit offscreen of that size, which the buffer owns. Without one
    // the window draws straight into its platform window.
    virtual void SetUpBackBuffer(const TKRRect& bounds, TKRCountedPtr<IKRGraphicContext>& out);

private:
    void InitFields();
    // The common check after creation or adoption; on failure the window leaves both
    // lists and its platform window goes before the exception passes on.
    void CheckPlatformWindow(int32_t line);
    void Unlist();
    // The whole record, of which the platform window applies what changed.
    void HandInfoToPlatformWindow();
    // Up to KFMaxQueuedWorkRounds rounds while parts are queued.
    void RunQueuedWork();
    // The queued parts inside the part's subtree or around it, at once.
    void RunQueuedWorkOf(TKFLeafPart* part);
    // What is pending goes to the screen, the tool tip goes and the window comes to
    // the front before a click is handled.
    void PrepareClick();
    TKRRegion& PendingRegion();
    // The platform context prepared for a copy from the back buffer.
    void CopyBackBuffer(IKRGraphicContext* screen, const TKRArray<TKRRect>& rects);

    // Held: a part that leaves and is let go of before the queue runs is still there.
    TKRCountedPtrArray<TKFLeafPart> fQueuedParts;
    int32_t fQueueState;
    uint8_t fDeferredUpdates;
    TKRRegion* fPendingRegion;
    TKRPlatformWindow* fPlatformWindow;
    TKFWindowBackBuffer* fBackBuffer;
    uint8_t fVisibilityStale;
    uint8_t fBackBufferRequested;
};

// The framework window of a platform window: the IMyKFWindow the platform window holds
// as its client object (only framework windows set one, and always their
// IMyKFWindow), null for a null platform window or one without a framework window.
IMyKFWindow* KFFindWindowOfPlatformWindow(TKRPlatformWindow* window);

// A window of the record into out, as its window interface.
void KFNewWindow(TKRCountedPtr<IKFWindow>& out, const TKRWindowInfo& info);

// Every framework window, in list order, redraws its pending region now.
void KFInvalidateAllWindows();

// ---- the process-wide list of framework windows, in creation order
uint32_t KFCountFrameworkWindows();
// Null past the end.
TKFWindow* KFGetFrameworkWindow(uint32_t index);
// Framework shutdown.
void KFClearFrameworkWindowList();
