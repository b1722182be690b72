// Where base windows go: the screen area, first placement, centring, staggering,
// zooming, the default positions and the resize limits. With a desktop window windows
// are placed within its document area and its monitors; without one on the platform's
// screen area.
#include "windows/KFBaseWindow.h"

#include <initializer_list>

#include "KRPlatformWindow.h"
#include "windows/KFDesktopWindow.h"

namespace {

// The revealed part of an area, which a placed window is kept inside.
constexpr int32_t kRevealInset = 10;
// The document area within the document layer, and its largest size.
constexpr int32_t kDocumentInsetLeft = 74;
constexpr int32_t kDocumentInsetTop = 70;
constexpr int32_t kDocumentInsetRight = 21;
constexpr int32_t kDocumentInsetBottom = 86;
constexpr int32_t kDocumentAreaMaximum = 1024;
// The bands outside the document area that windows of the position flags use.
constexpr int32_t kLeftBand = 75;
constexpr int32_t kTopBand = 50;
constexpr int32_t kBottomBand = 40;
constexpr int32_t kOutsideGap = 24;

// The stagger state: the origin exists once it was made or set.
struct TStaggerState {
    bool hasOrigin = false;
    TKRPoint origin = TKRPoint(0, 0);
    TKRPoint current = TKRPoint(0, 0);
    TKRPoint step = TKRPoint(10, 10);
};

TStaggerState& Stagger()
{
    static TStaggerState state;
    return state;
}

int32_t Width(const TKRRect& r) { return r.right - r.left; }

bool IsUsable(const TKRRect& r) { return r.right >= r.left && r.bottom >= r.top; }

// The desktop's monitor under the screen point, within the desktop; not usable when
// none holds it.
TKRRect MonitorWithin(TKFDesktopWindow* desktop, const TKRPoint& point, const TKRRect& desktopRect)
{
    TKRRect monitor;
    desktop->GetBestScreenRect(monitor, point);
    if (IsUsable(monitor))
        monitor.Intersect(desktopRect, false);
    return monitor;
}

bool Holds(const TKRRect& monitor, const TKRPoint& point)
{
    return IsUsable(monitor) && monitor.Contains(point);
}
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

// One axis of PlaceWindow: the new start of a window from origin of the given extent.
int32_t RevealedStart(int32_t origin, int32_t extent, int32_t low, int32_t high, bool wholeWindow)
{
    int32_t start = origin;
    if (wholeWindow && origin + extent > high)
        start = high - extent;
    else if (!wholeWindow && origin > high)
        start = high;
    return start < low ? low : start;
}

// One axis of the band before an edge of the document area: a window smaller than the
// band is centred in it, a larger one ends at the edge.
void PlaceInBandBefore(int32_t& low, int32_t& high, int32_t edge, int32_t extent, int32_t band)
{
    if (extent < band) {
        low = edge - band + (band - extent) / 2;
        high = low + extent;
    } else {
        high = edge;
        low = edge - extent;
    }
}

// One axis of ConstrainRect: the edge the user did not drag stays put. An axis on which
// neither edge moved (the other one changed size) keeps its low edge, the window's
// position: kept at the high edge, a window that fits its children read with a size
// below its limits moved by the difference at every load.
void LimitExtent(int32_t& low, int32_t& high, int32_t oldLow, int32_t oldHigh, int32_t extent)
{
    if (high == oldHigh && low != oldLow)
        low = high - extent;
    else
        high = low + extent;
}

} // namespace

// ---- the areas

bool KFGetDocumentLayerBounds(TKRRect& bounds, uint32_t windowKind)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop) {
        KRGetScreenBounds(bounds, windowKind == KRWindowKindFloating);
        return false;
    }
    desktop->GetDocumentArea(bounds);
    // Without a layout the desktop has no document area: its work area stands in.
    if (bounds.IsEmpty())
        desktop->GetWorkArea(bounds);
    desktop->LocalToScreenRect(bounds);
    return true;
}

void KFGetDocumentArea(TKRRect& area, uint32_t windowKind)
{
    KFGetDocumentLayerBounds(area, windowKind);
    area.left += kDocumentInsetLeft;
    area.top += kDocumentInsetTop;
    area.right -= kDocumentInsetRight;
    area.bottom -= kDocumentInsetBottom;
    if (Height(area) > kDocumentAreaMaximum)
        area.bottom = area.top + kDocumentAreaMaximum;
    if (Width(area) > kDocumentAreaMaximum)
        area.right = area.left + kDocumentAreaMaximum;
}

void TKFBaseWindow::GetAvailableScreenArea(TKRRect& area)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop) {
        KRGetScreenBounds(area, fWindowInfo.kind == KRWindowKindFloating);
        return;
    }
    desktop->GetScreenBounds(area, false);
    TKRRect layer;
    KFGetDocumentLayerBounds(layer, fWindowInfo.kind);
    area.top = layer.top;
}

TKRPoint TKFBaseWindow::ScreenToParent(const TKRPoint& screenPoint)
{
    TKRPoint p = screenPoint;
    ScreenToLocalPoint(p);
    LocalToParentPoint(p);
    return p;
}

// ---- first placement

void TKFBaseWindow::PrepareFirstShow()
{
    ReadPrefs();
    if (fActivePositionFlags != 0)
        ApplyDefaultPosition();
    if (fCenterH || fCenterV)
        Center(fCenterH != 0, fCenterV != 0);
    if (fStagger && !fForcePlacement)
        StaggerWindow();
    if (fForcePlacement) {
        PlaceWindow(true, fFitWindow != 0, IsDocumentKind());
        if (fStagger)
            StaggerWindow();
    }
}

void TKFBaseWindow::Center(bool horizontally, bool vertically)
{
    TKRRect window;
    GetLocalBounds(window);
    LocalToScreenRect(window);
    TKRRect area;
    GetAvailableScreenArea(area);
    TKRPoint topLeft(window.left, window.top);
    if (horizontally)
        topLeft.x = area.left + (Width(area) - Width(window)) / 2;
    if (vertically)
        topLeft.y = area.top + (Height(area) - Height(window)) / 2;
    SetPosition(ScreenToParent(topLeft), false, false);
}

void TKFBaseWindow::PlaceWindow(bool wholeWindow, bool fit, bool documentArea)
{
    TKRRect reveal;
    if (!ChoosePlacementArea(documentArea, reveal))
        return;
    reveal.Inset(kRevealInset, kRevealInset);
    const TKRPoint origin = GetPlatformOrigin();
    const TKRPoint size = GetPlatformSize();
    const TKRPoint placed(RevealedStart(origin.x, size.x, reveal.left, reveal.right, wholeWindow),
                          RevealedStart(origin.y, size.y, reveal.top, reveal.bottom, wholeWindow));
    if (placed != origin)
        MovePlatformTo(placed);
    if (!fit)
        return;
    TKRPoint fitted = size;
    if (placed.x + size.x > reveal.right)
        fitted.x = reveal.right - placed.x;
    if (placed.y + size.y > reveal.bottom)
        fitted.y = reveal.bottom - placed.y;
    if (fitted != size)
        SetPlatformBounds(TKRRect(placed.x, placed.y, placed.x + fitted.x, placed.y + fitted.y),
                          true, true);
}

bool TKFBaseWindow::ChoosePlacementArea(bool documentArea, TKRRect& area)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop) {
        GetAvailableScreenArea(area);
        return true;
    }
    TKRRect window;
    GetClientRect(window);
    const TKRPoint topLeft(window.left, window.top);
    const TKRPoint bottomRight(window.right, window.bottom);
    TKRRect desktopRect;
    desktop->GetScreenBounds(desktopRect, false);
    TKRRect topLeftMonitor = MonitorWithin(desktop, topLeft, desktopRect);
    TKRRect bottomRightMonitor = MonitorWithin(desktop, bottomRight, desktopRect);
    TKRRect document;
    if (documentArea) {
        KFGetDocumentArea(document, fWindowInfo.kind);
        const TKRPoint corner(document.left, document.top);
        for (TKRRect* monitor : {&topLeftMonitor, &bottomRightMonitor}) {
            if (Holds(*monitor, corner)) {
                monitor->left = corner.x;
                monitor->top = corner.y;
            }
        }
    }
    const bool topLeftOut = !Holds(topLeftMonitor, topLeft);
    const bool bottomRightOut = !Holds(bottomRightMonitor, bottomRight);
    if (!topLeftOut && !bottomRightOut)
        return false;
    if (!topLeftOut)
        area = topLeftMonitor;
    else if (!bottomRightOut)
        area = bottomRightMonitor;
    else if (documentArea)
        area = document;
    else
        KFGetDocumentLayerBounds(area, fWindowInfo.kind);
    return true;
}

void TKFBaseWindow::StaggerWindow()
{
    TKRPoint point = TakeNextStaggerPoint();
    ScreenToLocalPoint(point);
    MoveBy(point, true, false);
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        return;
    TKRRect desktopRect;
    desktop->GetScreenBounds(desktopRect, false);
    TKRRect window;
    GetLocalBounds(window);
    LocalToScreenRect(window);
    if (desktopRect.Contains(TKRPoint(window.right, window.bottom)))
        return;
    point = StartNewStaggerColumn();
    ScreenToLocalPoint(point);
    MoveBy(point, true, false);
}

void TKFBaseWindow::ApplyDefaultPosition()
{
    const uint32_t flags = fActivePositionFlags;
    if (flags == 0)
        return;
    TKRRect area;
    KFGetDocumentArea(area, fWindowInfo.kind);
    if (flags == KFPositionFillArea) {
        SetBounds(area, true, true);
        return;
    }
    TKRRect r;
    GetBoundsInParent(r);
    const int32_t w = Width(r);
    const int32_t h = Height(r);
    if (flags & KFPositionLeft) {
        r.left = area.left;
        r.right = r.left + w;
    }
    if (flags & KFPositionTop) {
        r.top = area.top;
        r.bottom = r.top + h;
    }
    if (flags & KFPositionBottom) {
        r.bottom = area.bottom;
        if (!(flags & KFPositionTop))
            r.top = area.bottom - h;
    }
    if (flags & KFPositionRight) {
        r.right = area.right;
        if (!(flags & KFPositionLeft))
            r.left = area.right - w;
    }
    if (flags & KFPositionOutsideLeft)
        PlaceInBandBefore(r.left, r.right, area.left, w, kLeftBand);
    if (flags & KFPositionAbove)
        PlaceInBandBefore(r.top, r.bottom, area.top, h, kTopBand);
    if (flags & KFPositionBelow) {
        if (h < kBottomBand) {
            r.bottom = area.bottom + kBottomBand - (kBottomBand - h) / 2;
            r.top = r.bottom - h;
        } else {
            r.top = area.bottom + kOutsideGap;
            r.bottom = r.top + h;
        }
    }
    if (flags & KFPositionOutsideRight) {
        r.left = area.right + kOutsideGap;
        r.right = r.left + w;
    }
    if (fPositionOffset != TKRPoint(0, 0))
        r.Offset(fPositionOffset.x, fPositionOffset.y);
    SetBounds(r, true, true);
}

void TKFBaseWindow::ZoomWindow(int32_t state)
{
    if (state == 1) {
        TKRRect area;
        KFGetDocumentLayerBounds(area, fWindowInfo.kind);
        area.Inset(kRevealInset, kRevealInset);
        GetSize(fUserSize);
        GetPosition(fUserPosition);
        const TKRPoint most = GetMaximumSize();
        TKRPoint size(Width(area), Height(area));
        if (size.x > most.x)
            size.x = most.x;
        if (size.y > most.y)
            size.y = most.y;
        SetSize(size, true, false);
        PlaceWindow(true, false, false);
        GetSize(fZoomedSize);
        GetPosition(fZoomedPosition);
    } else if (state == 0 && fUserSize != TKRPoint(0, 0)) {
        SetBounds(TKRRect(fUserPosition.x, fUserPosition.y, fUserPosition.x + fUserSize.x,
                          fUserPosition.y + fUserSize.y),
                  true, false);
    }
}

void TKFBaseWindow::ConstrainRect(const TKRRect& oldRect, TKRRect& newRect)
{
    // Limits as a damaged record may give them: a maximum below its minimum (or below
    // nothing) is taken as that minimum, so that no rectangle comes out of a negative
    // size or of a size that depends on the one before.
    const TKRRect& limits = fWindowInfo.resizeLimits;
    const int32_t leastWidth = limits.left > 0 ? limits.left : 0;
    const int32_t leastHeight = limits.top > 0 ? limits.top : 0;
    const int32_t mostWidth = limits.right > leastWidth ? limits.right : leastWidth;
    const int32_t mostHeight = limits.bottom > leastHeight ? limits.bottom : leastHeight;
    if (Width(newRect) < limits.left)
        LimitExtent(newRect.left, newRect.right, oldRect.left, oldRect.right, limits.left);
    if (Height(newRect) < limits.top)
        LimitExtent(newRect.top, newRect.bottom, oldRect.top, oldRect.bottom, limits.top);
    if (Width(newRect) > mostWidth)
        LimitExtent(newRect.left, newRect.right, oldRect.left, oldRect.right, mostWidth);
    if (Height(newRect) > mostHeight)
        LimitExtent(newRect.top, newRect.bottom, oldRect.top, oldRect.bottom, mostHeight);
}

// ---- the stagger state

TKRPoint TKFBaseWindow::TakeNextStaggerPoint()
{
    TStaggerState& state = Stagger();
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!state.hasOrigin && desktop) {
        TKRRect area;
        KFGetDocumentArea(area, 0);
        TKRPoint origin(area.left, area.top);
        desktop->ScreenToLocalPoint(origin);
        state.origin = origin;
        state.current = origin;
        state.hasOrigin = true;
    }
    TKRPoint point = state.current;
    if (desktop)
        desktop->LocalToScreenPoint(point);
    state.current.x += state.step.x;
    state.current.y += state.step.y;
    return point;
}

TKRPoint TKFBaseWindow::StartNewStaggerColumn()
{
    TakeNextStaggerPoint();
    TStaggerState& state = Stagger();
    if (!state.hasOrigin) {
        state.origin = TKRPoint(0, 0);
        state.hasOrigin = true;
    }
    state.origin.x += state.step.x;
    state.current = state.origin;
    return TakeNextStaggerPoint();
}

void TKFBaseWindow::SetStaggerState(const TKRPoint& origin, const TKRPoint& current,
                                    const TKRPoint& step)
{
    TStaggerState& state = Stagger();
    state.hasOrigin = true;
    state.origin = origin;
    state.current = current;
    state.step = step;
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
        desktop->ScreenToLocalPoint(state.origin);
        desktop->ScreenToLocalPoint(state.current);
    }
}
