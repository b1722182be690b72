// The desktop window's areas: the work area, the layout area and the document area of
// its layout, its screen bounds below the main menu bar, the monitor under a point and
// the window under a point.
#include "windows/KFDesktopWindow.h"

#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "parts/KFLayerPart.h"

namespace {

// The answer when no monitor holds a point.
const TKRRect kNoMonitor(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                         static_cast<int32_t>(0x80000000u));

} // namespace

// Both answers are in local coordinates, as ReadMainMonitorRect has already converted the
// monitor's rectangle.
void TKFDesktopWindow::GetWorkArea(TKRRect& out)
{
    if (fMainMonitorWorkArea)
        out = fMainMonitorRect;
    else
        GetLocalBounds(out);
}

void TKFDesktopWindow::GetDocumentArea(TKRRect& out)
{
    fLayout.GetBoundsForID(KFCode("DocL"), out);
    // An empty answer, as when the layout has no such element, becomes all zeros and skips the
    // conversion, which could shift it away from zero. Layout bounds are in root coordinates, so
    // others are converted.
    if (out.IsEmpty()) {
        out = TKRRect(0, 0, 0, 0);
        return;
    }
    RootToLocalRect(out);
}

void TKFDesktopWindow::SetLayout(TKFLayoutElement* layout)
{
    fLayout.SetRootElement(layout);
    ApplyLayout();
}

void TKFDesktopWindow::GetLayoutArea(TKRRect& out) { GetWorkArea(out); }

void TKFDesktopWindow::ApplyLayout() { KFRelayoutDesktop(fLayout, *this); }

// Without a main menu bar, a framework menu for it or a menu part, the full bounds are returned
// even when belowMenuBar is set.
void TKFDesktopWindow::GetScreenBounds(TKRRect& out, bool belowMenuBar)
{
    GetLocalBounds(out);
    LocalToScreenRect(out);
    if (!belowMenuBar)
        return;
    TKRCountedPtr<TKRMenuBar> bar;
    KRGetMainMenuBar(&bar);
    TKFMenu* menu = TKFMenu::FromMenuBar(bar.Get());
    if (!menu)
        return;
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    if (!part)
        return;
    // The bar's own window when it has one, else the part where it lies.
    TKRRect barRect;
    TKFLeafPart* window = part->GetBaseWindowPtr();
    // A bar drawn inside the desktop has the desktop itself as its base window. That window's
    // client rectangle would be the whole desktop, so the part's own bounds are used instead.
    if (window && window != this && window->GetWindowInterface()) {
        window->GetWindowInterface()->GetClientRect(barRect);
    } else {
        part->GetLocalBounds(barRect);
        part->LocalToScreenRect(barRect);
    }
    // The top only ever moves down. With the desktop's top at 0 and a bar ending at 24 it becomes
    // 24; a bar that ends above the desktop changes nothing.
    if (out.top <= barRect.bottom)
        out.top = barRect.bottom;
}

void TKFDesktopWindow::GetBestScreenRect(TKRRect& out, const TKRPoint& screenPoint)
{
    out = kNoMonitor;
    TKRArray<TKRRect> monitors;
    KRGetMonitorRects(monitors, !fMainMonitorWorkArea);
    // The loop does not stop at a hit, so if monitors overlap the last one that holds the point
    // wins. With one monitor or none listed, the kept main monitor rectangle is converted back to
    // screen coordinates and tested instead.
    if (monitors.GetCount() > 1) {
        for (uint32_t i = 0; i < monitors.GetCount(); ++i)
            if (monitors[i].Contains(screenPoint))
                out = monitors[i];
        return;
    }
    TKRRect main = fMainMonitorRect;
    LocalToScreenRect(main);
    if (main.Contains(screenPoint))
        out = main;
}

// Walks the layers from 6 down to 0 and each layer's children from last to first, so the first hit
// is the frontmost. Both loops decrement inside the test, which lets the unsigned child index
// reach 0 without wrapping and skips an empty layer.
void TKFDesktopWindow::FindWindowAt(const TKRPoint& screenPoint, TKRCountedPtr<TKFLeafPart>& out,
                                    bool insideOnly)
{
    out = nullptr;
    for (int32_t index = KFLayerCount; index-- > 0;) {
        TKFLayerPart* layer = fLayers[index].Get();
        if (!layer)
            continue;
        TKRCountedPtrArray<TKFLeafPart>& children = layer->GetChildren();
        for (uint32_t i = children.GetCount(); i-- > 0;) {
            TKFLeafPart* child = children[i];
            // Only children that are their own base window count; other parts in a layer and
            // hidden windows let the search go on to what lies behind them.
            if (!child || child->GetBaseWindowPtr() != child || !child->IsShown())
                continue;
            TKRPoint local = screenPoint;
            child->ScreenToLocalPoint(local);
            if (insideOnly && !child->ContainsPoint(local))
                continue;
            TKRCountedPtr<TKFLeafPart> found;
            child->FindPartAt(local, found);
            // Even without insideOnly the window must find one of its parts at the point. That
            // part serves only as the test; the caller gets the window.
            if (found) {
                out = child;
                return;
            }
        }
    }
}
