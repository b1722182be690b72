// The native window behind a framework window, and the main frame that holds the
// document windows. TKRPlatformWindow is what the framework sees; the Windows layer
// makes the real one (KRNewPlatformWindow). Native handles and device contexts pass
// through as opaque pointers.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRColorRGB16.h"
#include "KRCountedPtrHelper.h"
#include "KRGraphicContext.h"
#include "KRRect.h"
#include "KRString.h"
#include "KRWindowInfo.h"

// Window kinds of TKRWindowInfo::kind.
constexpr uint32_t KRWindowKindAdopted = 0;
constexpr uint32_t KRWindowKindFloating = 1;
constexpr uint32_t KRWindowKindDialog = 2;
constexpr uint32_t KRWindowKindDocument = 3;
constexpr uint32_t KRWindowKindMenu = 4;
constexpr uint32_t KRWindowKindNone = 5;
constexpr uint32_t KRWindowKindEmbedded = 6;

// Size states of TKRWindowInfo::sizeState.
constexpr uint32_t KRSizeStateNormal = 1;
constexpr uint32_t KRSizeStateMaximized = 2;
constexpr uint32_t KRSizeStateMinimized = 3;

class TKRPlatformWindow {
public:
    explicit TKRPlatformWindow(const TKRWindowInfo& info);
    virtual ~TKRPlatformWindow(); // releases the graphic context
    TKRPlatformWindow(const TKRPlatformWindow&) = delete;
    TKRPlatformWindow& operator=(const TKRPlatformWindow&) = delete;

    // Rectangles and points are in the window's client coordinates unless named
    // screen rectangles.
    virtual void InvalidateRect(const TKRRect& rect) = 0;
    virtual void ValidateRect(const TKRRect& rect) = 0;
    virtual void ShowWindow(bool show, bool activate) = 0;
    // (0, 0, client width, client height).
    virtual void GetContentBounds(TKRRect& bounds) = 0;
    // The client area in screen coordinates.
    virtual void GetClientRect(TKRRect& rect) = 0;
    // The client area in the parent's client coordinates.
    virtual void SetBounds(const TKRRect& bounds, uint32_t unused) = 0;
    virtual void SetTitle(const TKRString& title) = 0;
    virtual void GetTitle(TKRString& title) = 0;
    virtual bool IsVisible() = 0;
    virtual void* GetNativeHandle() = 0;
    virtual void BringToFront() = 0;
    virtual void SpareHookA(uint32_t);
    virtual void SpareHookB(uint32_t);
    virtual void* GetClientObject();
    virtual void SetClientObject(void* client);
    virtual bool HasUpdateRegion() = 0;
    // Starts a paint; the update area's bounding box goes to area.
    virtual void BeginPaint(TKRRect& area) = 0;
    virtual void EndPaint() = 0;
    // The button face, hatched with diagonal lines of shadow, highlight and face.
    virtual void DrawStandardBackground(const TKRRect& rect) = 0;
    virtual void ScreenToLocalRect(TKRRect& rect) = 0;
    virtual void ScreenToLocalPoint(TKRPoint& point) = 0;
    virtual void LocalToScreenRect(TKRRect& rect) = 0;
    virtual void LocalToScreenPoint(TKRPoint& point) = 0;
    // White.
    virtual void GetBackgroundColor(TKRColorRGB16& color);
    virtual void SpareHookC(uint32_t);
    virtual void SpareHookD(uint32_t);
    virtual void SpareHookE(uint32_t, uint32_t);
    // 0 by 0.
    virtual void GetMinimumSize(int32_t& width, int32_t& height);
    virtual void SpareHookF(uint32_t) = 0;
    // Stores the size state of the description.
    virtual void SetSizeState(uint32_t sizeState, uint32_t unused);
    virtual void SetWindowInfo(const TKRWindowInfo& info) = 0;
    // The size state of the description.
    virtual uint32_t GetSizeState();
    // Empties the caller's pointer, then hands out a reference to the window's
    // context, made on the first request.
    virtual void GetGraphicContext(TKRCountedPtr<IKRGraphicContext>& context) = 0;
    virtual void* GetDeviceContext() = 0;
    virtual void MoveToBack() = 0;
    virtual void MoveBehind(void* nativeWindow) = 0;
    virtual void BringToTop() = 0;
    // The rectangle in screen coordinates.
    virtual void MoveInParent(const TKRRect& rect) = 0;

    const TKRWindowInfo& GetWindowInfo() const { return fInfo; }
    // False when the native window could not be made (or the kind has none).
    bool IsCreated() const { return fCreated; }

protected:
    TKRWindowInfo fInfo;
    TKRCountedPtr<IKRGraphicContext> fGraphicContext;
    void* fClientObject;
    bool fCreated;
};

// A new platform window for the description, null when memory runs out. The caller
// deletes it.
TKRPlatformWindow* KRNewPlatformWindow(const TKRWindowInfo& info);
// The platform window under a point of the screen, null when none.
TKRPlatformWindow* KRFindWindowAtPoint(const TKRPoint& point);

// The window classes, registered once.
void KRRegisterWindowClasses();
// Creates the main frame unless it exists. In desktop mode the frame covers the
// chosen monitors and the answer is its client area adopted as a platform window;
// otherwise the frame is shown and the answer is null.
TKRPlatformWindow* KRCreateMainFrameWindow(const TKRString& title, bool fullScreen,
                                           TKRRect* savedRect, bool desktopMode);
// Full screen stores the frame's rectangle in savedRect; leaving it puts it back.
void KRSetMainFrameFullScreen(bool fullScreen, TKRRect* savedRect);
void KRGetMainFrameRect(TKRRect& rect);
// KRSizeStateMinimized, KRSizeStateMaximized or KRSizeStateNormal.
uint32_t KRGetMainFrameState();
void KRMinimizeMainFrame();
void KRRestoreMainFrame();
// The program's instance and the main frame window as the system's handles, for code
// outside the program that asks for them (null while there is no frame).
void* KRGetProgramInstanceHandle();
void* KRGetMainFrameHandle();
// The client area of the whole desktop or of the main frame; false when it is empty.
bool KRGetScreenBounds(TKRRect& rect, bool wholeDesktop);
// Shows every floating palette active or inactive with the frame.
void KRActivateFloatingPalettes(bool active);

// The monitors, in the system's order; with splitting, a monitor more than twice as
// wide as high (or higher than wide) counts as two halves. The mask's low 16 bits
// choose the monitors of desktop mode, its lowest set bit of the high 16 the main
// monitor; it is 0x1FFFF until set. Enumerating empties the list before it fills it.
void KREnumerateMonitors();
void KRAddMonitorRect(const TKRRect& rect, bool primary);
void KRSetMonitorMask(uint32_t mask);
uint32_t KRGetMonitorMask();
void KRSetSplitWideMonitors(bool split);
void KRGetMainMonitorRect(TKRRect& rect);
// All monitors, or those the mask chooses.
void KRGetMonitorRects(TKRArray<TKRRect>& rects, bool all);
// Empties the monitor list and frees the window list.
void KRShutdownWindows();
