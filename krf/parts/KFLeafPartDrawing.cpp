// Invalidation, the drawing and screen contexts, their clipping, and drawing.
#include "parts/KFLeafPart.h"

#include "KRException.h"
#include "KRPlatformWindow.h"
#include "KRRegion.h"
#include "parts/KFLeafPartInternal.h"
#include "windows/KFWindow.h"

using KFLeafPartInternal::IsValid;

// ---- invalidation and the drawing context

namespace {

// A local rectangle in the root's coordinates, cut to the part's visible rectangle.
TKRRect VisibleRootRect(TKFLeafPart& part, const TKRRect& rect)
{
    TKRRect r = rect;
    part.LocalToRootRect(r);
    TKRRect visible;
    part.GetVisibleRectInRoot(visible);
    // Both rectangles must be in root coordinates here, so the conversion comes first: for a part
    // at (10, 20) directly under the root, a local (0, 0, 50, 50) arrives as (10, 20, 60, 70).
    r.Intersect(visible, true);
    return r;
}

// The context given, or else the part's own drawing context; null when it has none.
TKRCountedPtr<IKRGraphicContext> ContextOrDrawing(TKFLeafPart& part, IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held(context);
    if (!held)
        part.GetDrawingContextRef(held);
    return held;
}

} // namespace

// Takes local coordinates and hands the window a root rectangle already cut to what shows of the
// part. A hidden part, or one outside a window, drops the request silently.
void TKFLeafPart::InvalidateRect(const TKRRect& rect)
{
    if (!IsVisible())
        return;
    TKFWindow* window = GetWindowPtr();
    if (!window)
        return;
    window->InvalidateRect(VisibleRootRect(*this, rect));
}

void TKFLeafPart::Invalidate()
{
    if (!IsShown())
        return;
    TKRRect bounds;
    GetLocalBounds(bounds);
    InvalidateRect(bounds);
}

// This version only passes the request up the parents; at a part without parent it ends in null,
// so callers have to test the result.
void TKFLeafPart::GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    if (fParent)
        fParent->GetDrawingContext(out);
    else
        out = nullptr;
}

void TKFLeafPart::GetDrawingContextRef(TKRCountedPtr<IKRGraphicContext>& out)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    TKRCountedPtrOut<IKRGraphicContext>(&out).Assign(context.Get());
}

// ---- the platform window's contexts

void TKFLeafPart::GetScreenContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    // Cleared first, so that a part without platform window yields null and not whatever the
    // caller's pointer held before.
    out = nullptr;
    if (TKRPlatformWindow* platform = GetPlatformWindowPtr())
        platform->GetGraphicContext(out);
}

// Puts the context's origin at the part's top-left corner in the root, then narrows the clip.
// Nothing here restores the former state: callers that need it back hold a TKRSaveOriginAndClip
// around the call, as DrawNow and DispatchMouseDown do.
void TKFLeafPart::BindGraphicContext(IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held = ContextOrDrawing(*this, context);
    if (!held)
        return;
    TKRPoint origin;
    GetOriginInRoot(origin);
    held->SetOrigin(origin);
    ClipGraphicContext(held);
}

void TKFLeafPart::ClipGraphicContext(IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held = ContextOrDrawing(*this, context);
    if (!held)
        return;
    TKFWindow* window = GetWindowPtr();
    // The window's clip is applied before the part's own. The comparison with this keeps a window
    // from calling its own clipping without end.
    if (window && window != this)
        window->ClipGraphicContext(held);
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    held->ClipToRect(visible);
}

void TKFLeafPart::SetContextOrigin(IKRGraphicContext* context)
{
    // When the delegate supplies a platform window, the origin is (0, 0) instead of the part's
    // place in the root, and a null context does nothing. Only the other path falls back to the
    // part's drawing context.
    if (fDelegate && fDelegate->GetPlatformWindow(this)) {
        if (context) {
            context->SetOrigin(TKRPoint(0, 0));
            context->ClipToRect(fVisibleRectCache);
        }
        return;
    }
    BindGraphicContext(context);
}

namespace {

struct RectCollector {
    TKRArray<TKRRect> rects;
};

void CollectRect(const TKRRect* rect, void* userValue)
{
    if (!static_cast<RectCollector*>(userValue)->rects.Append(*rect))
        KR_THROW(KRErrOutOfMemory);
}

} // namespace

void TKFLeafPart::ClipOutSelf(IKRGraphicContext* context)
{
    if (!context || !IsVisible() || !fWantsMouseMoved)
        return;
    // The draw region leaves out what other parts cover, so only the uncovered area is clipped
    // out: with the lower half covered, just the upper half. Without a region the whole visible
    // rectangle goes.
    if (TKRRegion* region = GetDrawRegion()) {
        RectCollector collected;
        region->ForEachRect(CollectRect, &collected);
        for (uint32_t i = 0; i < collected.rects.GetCount(); ++i)
            context->ClipOutRect(collected.rects[i]);
        return;
    }
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    context->ClipOutRect(visible);
}

// ---- drawing

void TKFLeafPart::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    if (!IsVisible())
        return;
    TKRRect clip;
    GetVisibleRectInRoot(clip);
    TKRRect updateInRoot = update;
    LocalToRootRect(updateInRoot);
    bool ok = clip.Intersect(updateInRoot, true);
    TKRRegion* region = GetClipRegion();
    if (region) {
        TKRRect bounds;
        region->GetBounds(bounds);
        // The bounds narrow the clip first; TestRect then rejects a clip that lies within those
        // bounds but in a gap between the region's rectangles.
        ok = ok && clip.Intersect(bounds, true) && region->TestRect(clip) != KRRegionRectOut;
    }
    if (!ok)
        return;
    BindGraphicContext(context);
    if (region && context) {
        context->SetClipRegion(region);
        context->ClipToRect(clip);
    }
    // The clip was worked out in root coordinates, while the erasing and drawing calls below are
    // given local ones. Erasing comes first, or it would wipe out the content.
    RootToLocalRect(clip);
    if (ErasesBackground() && context)
        context->EraseRect(clip);
    if (fDelegate)
        fDelegate->Draw(this, context, clip);
    else
        DrawContent(context, clip);
}

void TKFLeafPart::DrawNow(bool useBackBuffer, const TKRRect* rect)
{
    // Regions are made only for parts that keep them. Switching this on marks the window's
    // visibility stale, so that GetDrawRegion, which refreshes it, can find a region. The setting
    // stays on afterwards.
    SetKeepsRegions(true);
    TKRRegion* drawRegion = GetDrawRegion();
    if (!drawRegion)
        return;
    TKRCountedPtr<IKRGraphicContext> context;
    if (useBackBuffer)
        GetDrawingContextRef(context);
    else
        GetScreenContext(context);
    if (!context)
        return;
    TKRSaveOriginAndClip saved(context);
    BindGraphicContext(context);
    TKROwnedPtr<TKRRegion> copy;
    const TKRRegion* region = drawRegion;
    if (rect) {
        TKRRect limit = *rect;
        LocalToRootRect(limit);
        // The limit is applied to a clone, because the draw region belongs to the part and must
        // keep its full extent.
        copy = drawRegion->Clone();
        copy->IntersectRect(limit);
        region = copy.Get();
    }
    // Drawing may bring the window's regions up to date, which replaces the draw
    // region: its rectangles and bounds are taken first.
    RectCollector collected;
    region->ForEachRect(CollectRect, &collected);
    TKRRect bounds;
    region->GetBounds(bounds);
    for (uint32_t i = 0; i < collected.rects.GetCount(); ++i) {
        TKRRect r = collected.rects[i];
        RootToLocalRect(r);
        DrawInContext(context, r);
    }
    if (!useBackBuffer)
        return;
    // The drawn area goes from the back buffer to the screen in one copy.
    TKRCountedPtr<IKRGraphicContext> screen;
    GetScreenContext(screen);
    if (!screen)
        return;
    TKRSaveOriginAndClip savedScreen(screen);
    // The bounds are root coordinates, so the copy needs the origin at (0, 0) and no leftover
    // clip; savedScreen puts both back at the end.
    screen->ResetClip();
    screen->SetOrigin(TKRPoint(0, 0));
    context->CopyOffscreenWithMode(screen, bounds, bounds, nullptr, false, false);
}

void TKFLeafPart::RedrawNow()
{
    if (!IsVisible())
        return;
    if (TKFWindow* window = GetWindowPtr())
        window->RedrawPartNow(this);
}

// ---- invalidation

void TKFLeafPart::InvalidateInWindow(const TKRRect& rect)
{
    TKRCountedPtr<TKFLeafPart> window;
    GetWindow(window);
    // A part that is its own window stops here, which ends the recursion started by the call
    // below.
    if (!window || window.Get() == this)
        return;
    window->InvalidateInWindow(VisibleRootRect(*this, rect));
}

void TKFLeafPart::InvalidateAllInWindow()
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    InvalidateInWindow(bounds);
}

// Takes two bounds in the parent's coordinates and invalidates a strip just inside the smaller
// one's right and bottom edges. With right edges 100 and 140 and a stripeWidth of 15, the strip
// runs from 85 to 100. An edge that did not change adds nothing.
void TKFLeafPart::InvalidateEdgeStripes(const TKRRect& a, const TKRRect& b, int32_t stripeWidth,
                                        int32_t stripeHeight)
{
    if (a.right != b.right) {
        TKRRect stripe = a.right < b.right ? a : b;
        stripe.left = stripe.right - stripeWidth;
        ParentToLocalRect(stripe);
        InvalidateRect(stripe);
    }
    if (a.bottom != b.bottom) {
        TKRRect stripe = a.bottom < b.bottom ? a : b;
        stripe.top = stripe.bottom - stripeHeight;
        ParentToLocalRect(stripe);
        InvalidateRect(stripe);
    }
}

void TKFLeafPart::AddUpdateRect(const TKRRect& rect)
{
    if (!fParent)
        return;
    if (!IsValid(rect)) {
        // The union-start rectangle and its kind go up as they are.
        fParent->AddUpdateRect(rect);
        return;
    }
    if (rect.left == rect.right || rect.top == rect.bottom)
        return;
    // Each level adds its own position on the way up: (0, 0, 10, 10) in a part at (5, 5) reaches
    // the parent as (5, 5, 15, 15).
    TKRRect r = rect;
    LocalToParentRect(r);
    fParent->AddUpdateRect(r);
}
