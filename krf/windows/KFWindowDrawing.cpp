// The framework window's drawing: invalidation into the pending region, the paint
// handler, the pending-region redraw, the back buffer and the queued work of the parts
// that attached to the window.
#include "windows/KFWindow.h"

#include <memory>

#include "KRException.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "core/KFStandardActions.h"

namespace {

// Draws what has become invalid, through a back buffer when there is one and otherwise straight to
// the platform window. With deferred updates, rectangles collect in fPendingRegion until
// RedrawPendingRegion takes the region, draws it and copies the result to the screen. Without them
// the platform window keeps the record and RedrawBounds paints what it reports. Either path can
// first run the queued work of attached parts, and GetDrawingContext picks the target.
constexpr uint32_t kBackBufferDepth = 32;

// Tests order, not area: (5, 5) to (5, 5) passes and counts as a limit, while (0, 0) to (-1, -1)
// fails and means no limit.
bool IsUsable(const TKRRect& r) { return r.right >= r.left && r.bottom >= r.top; }

void AppendRect(const TKRRect* rect, void* userValue)
{
    if (!static_cast<TKRArray<TKRRect>*>(userValue)->Append(*rect))
        KR_THROW(KRErrOutOfMemory);
}

void CollectRects(const TKRRegion& region, TKRArray<TKRRect>& rects)
{
    region.ForEachRect(AppendRect, &rects);
}

// Ends the platform window's painting however the paint handler ends.
class TEndPaint {
public:
    // To be built only after BeginPaint, since the destructor calls EndPaint without asking.
    explicit TEndPaint(TKRPlatformWindow* window) : fWindow(window) {}
    ~TEndPaint() { fWindow->EndPaint(); }
    TEndPaint(const TEndPaint&) = delete;
    TEndPaint& operator=(const TEndPaint&) = delete;

private:
    TKRPlatformWindow* fWindow;
};

} // namespace

// ---- the back buffer

TKFWindowBackBuffer::~TKFWindowBackBuffer()
{
    ReleaseExtraReference();
    // A caller of GetDrawingContext may still hold the context; once detached it no longer refers
    // to the pixels deleted below.
    if (fPixelsContext)
        fPixelsContext->DetachTargetOffscreen();
    fContext = nullptr;
    fPixelsContext = nullptr;
    delete fPixels;
}

void TKFWindowBackBuffer::AdoptPixels(TKROffscreen* pixels, TKRGraphicContext* context)
{
    delete fPixels;
    fPixels = pixels;
    fPixelsContext = context;
}

void TKFWindowBackBuffer::AttachExtraReference(IKRUnknown* object)
{
    fExtra = object;
    fHoldsExtra = object != nullptr;
}

void TKFWindowBackBuffer::ReleaseExtraReference()
{
    fExtra = nullptr;
    fHoldsExtra = false;
}

void TKFWindowBackBuffer::CopyInto(IKRGraphicContext* target, const TKRRect& rect) const
{
    if (!fContext || !target)
        return;
    TKRSaveOriginAndClip saved(fContext);
    fContext->SetOrigin(TKRPoint(0, 0));
    fContext->CopyOffscreenWithMode(target, rect, rect, nullptr, false, false);
}

// Leaves out null when there is no buffer, area, factory, pixels or context. GetDrawingContext
// then falls back to the platform window and tries again at its next call.
void TKFWindow::SetUpBackBuffer(const TKRRect& bounds, TKRCountedPtr<IKRGraphicContext>& out)
{
    out = nullptr;
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    if (!fBackBuffer || width <= 0 || height <= 0)
        return;
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    std::unique_ptr<TKROffscreen> pixels(
        factories.newOffscreen
            ? factories.newOffscreen(width, height, kBackBufferDepth, 0, 0, true, true)
            : nullptr);
    // No pixels: the window draws into its platform window as it would without a buffer.
    if (!pixels || !pixels->GetBits())
        return;
    pixels->SetBlitMode(0);
    TKRCountedPtr<TKRGraphicContext> context;
    KRNewAAGraphicContext(pixels.get(), &context);
    if (!context)
        return;
    // The buffer takes the pixels only once a context exists; until then the unique pointer
    // deletes them on an early return.
    fBackBuffer->AdoptPixels(pixels.release(), context);
    out = static_cast<IKRGraphicContext*>(context.Get());
}

void TKFWindow::DropBackBuffer()
{
    delete fBackBuffer;
    fBackBuffer = nullptr;
}

void TKFWindow::GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    // The system's device context keeps no transparency: veils, disabled looks and
    // shadows would paint solid. Such a window draws through a back buffer that has it.
    if (!fBackBuffer && !fBackBufferRequested && fPlatformWindow &&
        fPlatformWindow->GetDeviceContext())
        fBackBufferRequested = 1;
    // The request is cleared only after the buffer exists, so a failure leaves it standing for the
    // next call.
    if (fBackBufferRequested && !fBackBuffer) {
        TKRRect local;
        GetLocalBounds(local);
        try {
            fBackBuffer = new TKFWindowBackBuffer(local);
        } catch (const TKRException&) {
            KRThrow(KRErrBadParameter, KFWindowSourcePath, KFWindowLineBackBuffer);
        }
        fBackBufferRequested = 0;
    }
    if (fBackBuffer && !fBackBuffer->GetContext())
        SetUpBackBuffer(fBackBuffer->GetBounds(), fBackBuffer->ContextCell());
    if (fBackBuffer && fBackBuffer->GetContext()) {
        TKRCountedPtrOut<IKRGraphicContext>(&out).Assign(fBackBuffer->GetContext());
        return;
    }
    if (fPlatformWindow) {
        fPlatformWindow->GetGraphicContext(out);
        if (out)
            return;
    }
    TKFBaseWindow::GetDrawingContext(out);
}

void TKFWindow::CopyBackBuffer(IKRGraphicContext* screen, const TKRArray<TKRRect>& rects)
{
    IKRGraphicContext* buffer = fBackBuffer ? fBackBuffer->GetContext() : nullptr;
    if (!buffer || !screen)
        return;
    TKRSaveOriginAndClip savedScreen(screen);
    TKRSaveOriginAndClip savedBuffer(buffer);
    BindGraphicContext(screen);
    ClipOutSelf(screen);
    TKRRect local;
    GetLocalBounds(local);
    // The rectangles may reach past the window: with local bounds (0, 0) to (480, 480), (400, 400)
    // to (600, 600) is copied as (400, 400) to (480, 480).
    for (uint32_t i = 0; i < rects.GetCount(); ++i) {
        TKRRect r = rects[i];
        if (r.Intersect(local, true))
            fBackBuffer->CopyInto(screen, r);
    }
}

// ---- invalidation

TKRRegion& TKFWindow::PendingRegion()
{
    if (!fPendingRegion)
        fPendingRegion = new TKRRegion;
    return *fPendingRegion;
}

void TKFWindow::InvalidateRect(const TKRRect& rect)
{
    if (!fDeferredUpdates) {
        if (fPlatformWindow)
            fPlatformWindow->InvalidateRect(rect);
        return;
    }
    TKRRegion& pending = PendingRegion();
    TKRRect local;
    GetLocalBounds(local);
    TKRRect r = rect;
    if (r.Intersect(local, true))
        pending.UnionRect(r);
}

// With (0, 0) to (100, 100) pending, taking out (50, 0) to (100, 100) leaves (0, 0) to (50, 100).
// Without a pending region there is nothing to take out, so none is made.
void TKFWindow::InvalidateInWindow(const TKRRect& rect)
{
    if (!fDeferredUpdates) {
        if (fPlatformWindow)
            fPlatformWindow->ValidateRect(rect);
        return;
    }
    if (!fPendingRegion)
        return;
    TKRRegion validated;
    validated.SetRect(rect);
    fPendingRegion->Subtract(validated);
}

void TKFWindow::AddUpdateRect(const TKRRect& rect)
{
    if (!fDeferredUpdates)
        RedrawBounds(true);
    else
        RedrawPendingRegion(true, true, rect);
}

void TKFWindow::AddInvalidRegion(const TKRRegion* region)
{
    if (fDeferredUpdates && region)
        PendingRegion().Union(*region);
}

void TKFWindow::GetPendingRegion(TKRRegion& region)
{
    region.MakeEmpty();
    if (fPendingRegion)
        region.Union(*fPendingRegion);
}

// Replaces the pending region rather than adding to it. The argument must not be the pending
// region itself, which is emptied before the union.
void TKFWindow::SetPendingRegion(const TKRRegion& region)
{
    if (region.IsEmpty()) {
        if (fPendingRegion)
            fPendingRegion->MakeEmpty();
        return;
    }
    TKRRegion& pending = PendingRegion();
    pending.MakeEmpty();
    pending.Union(region);
    PostAction(new TKFUpdateAction);
}

void TKFWindow::MarkVisibilityStale() { fVisibilityStale = 1; }

// The two regions only serve the pass and are dropped. The mark is cleared last, so a throw leaves
// it set.
void TKFWindow::RefreshVisibility()
{
    if (!fVisibilityStale)
        return;
    TKRRegion opaque;
    TKRRegion covered;
    ComputeVisibleRect(opaque, covered);
    fVisibilityStale = 0;
}

// ---- the queued work

void TKFWindow::QueueAttachedPart(TKFLeafPart* part)
{
    if (part && !fQueuedParts.Append(part))
        KR_THROW(KRErrOutOfMemory);
}

// Work may queue further parts: if A's work queues B, A runs in round 0 and B in round 1. What is
// left after the last permitted round stays queued for a later run.
void TKFWindow::RunQueuedWork()
{
    for (int32_t round = 0; round < KFMaxQueuedWorkRounds && fQueuedParts.GetCount() != 0;
         ++round) {
        // The round's parts move out with their references; the queue starts empty.
        TKRCountedPtrArray<TKFLeafPart> parts;
        parts.Swap(fQueuedParts);
        const int32_t before = fQueueState;
        // While the state is not 0, RunQueuedWorkOf returns at once, so a part that redraws itself
        // during its queued work starts no second pass.
        fQueueState = 1;
        try {
            for (uint32_t i = 0; i < parts.GetCount(); ++i)
                parts[i]->DetachFromWindow();
        } catch (...) {
            fQueueState = before;
            throw;
        }
        fQueueState = before;
    }
}

void TKFWindow::RunQueuedWorkOf(TKFLeafPart* part)
{
    if (fQueueState != 0 || !part)
        return;
    fQueueState = 2;
    try {
        // Backwards, so that removing entry i does not shift those still to be visited. Entries
        // added by the work land at the end and wait.
        for (uint32_t i = fQueuedParts.GetCount(); i-- > 0;) {
            // The work just run may have shortened the queue: if only 2 entries are left after i =
            // 4, then 3 and 2 are skipped and the walk goes on at 1.
            if (i >= fQueuedParts.GetCount())
                continue;
            TKRCountedPtr<TKFLeafPart> queued(fQueuedParts[i]);
            if (!part->IsAncestorOf(queued.Get()) && !queued->IsAncestorOf(part))
                continue;
            fQueuedParts.RemoveElements(i, 1);
            queued->DetachFromWindow();
        }
    } catch (...) {
        fQueueState = 0;
        throw;
    }
    fQueueState = 0;
}

// ---- redrawing

void TKFWindow::RedrawPartNow(TKFLeafPart* part)
{
    if (!part)
        return;
    RunQueuedWorkOf(part);
    TKRRect bounds;
    part->GetBoundsInRoot(bounds);
    if (!fDeferredUpdates)
        RedrawBounds(false);
    else
        RedrawPendingRegion(true, false, bounds);
}

void TKFWindow::DrawAttachedPart(TKFLeafPart* part, IKRGraphicContext* context, const TKRRect& clip)
{
    if (part)
        part->DrawInContext(context, clip);
}

void TKFWindow::RedrawBounds(bool runQueuedWork)
{
    if (!fPlatformWindow)
        return;
    TKRCountedPtr<IKRGraphicContext> screen;
    fPlatformWindow->GetGraphicContext(screen);
    if (!screen)
        KRThrow(KRErrBadParameter, KFWindowSourcePath, KFWindowLinePaint);
    TKRSaveOriginAndClip saved(screen);
    TKRRect update;
    fPlatformWindow->BeginPaint(update);
    // Declared after saved and so destroyed before it: painting ends first, then the screen's
    // origin and clip are put back.
    TEndPaint endPaint(fPlatformWindow);
    if (update.IsEmpty())
        return;
    if (!fDeferredUpdates) {
        if (runQueuedWork)
            RunQueuedWork();
        TKRCountedPtr<IKRGraphicContext> context;
        GetDrawingContext(context);
        DrawInContext(context, update);
    } else {
        RedrawPendingRegion(true, runQueuedWork, update);
    }
    if (fBackBuffer && fBackBuffer->GetContext()) {
        if (!fDeferredUpdates)
            fBackBuffer->ReleaseExtraReference();
        TKRArray<TKRRect> rects;
        if (!rects.Append(update))
            KR_THROW(KRErrOutOfMemory);
        CopyBackBuffer(screen, rects);
    }
}

// Queued work runs before the region is taken, so that what it invalidates is drawn in the same
// call.
void TKFWindow::RedrawPendingRegion(bool toScreen, bool runQueuedWork, const TKRRect& limit)
{
    const bool limited = IsUsable(limit);
    KRErr remembered = KRNoErr;
    auto remember = [&remembered](KRErr code) {
        if (remembered == KRNoErr)
            remembered = code;
    };
    if (runQueuedWork)
        RunQueuedWork();
    // Taken out of the field first, so that invalidations made during drawing gather in a new
    // region instead of changing this one.
    std::unique_ptr<TKRRegion> taken(fPendingRegion);
    fPendingRegion = nullptr;
    TKRArray<KRErr>& errors = KFGetDrawingErrors();
    errors.SetCount(0);
    try {
        if (taken && !taken->IsEmpty()) {
            TKRArray<TKRRect> rects;
            CollectRects(*taken, rects);
            TKRCountedPtr<IKRGraphicContext> context;
            GetDrawingContext(context);
            if (context) {
                {
                    TKRSaveOriginAndClip saved(context);
                    TKRRect local;
                    GetLocalBounds(local);
                    for (uint32_t i = 0; i < rects.GetCount(); ++i) {
                        TKRRect r = rects[i];
                        if (!r.Intersect(local, true))
                            continue;
                        if (limited && !r.Intersect(limit, true))
                            continue;
                        // Caught for each rectangle, so that one failure does not stop the others.
                        // If the first and third throw, the first one's code is kept.
                        try {
                            DrawInContext(context, r);
                        } catch (const TKRException& e) {
                            remember(e.GetCode());
                        }
                    }
                }
                TKRCountedPtr<IKRGraphicContext> screen;
                if (fPlatformWindow)
                    fPlatformWindow->GetGraphicContext(screen);
                if (!screen)
                    KRThrow(KRErrBadParameter, KFWindowSourcePath, KFWindowLinePendingRedraw);
                // Copies only when the drawing went into the back buffer. The collected rectangles
                // are copied in full, even where the limit kept parts of them from being drawn.
                if (toScreen && fBackBuffer && context.Get() == fBackBuffer->GetContext())
                    CopyBackBuffer(screen, rects);
                if (fBackBuffer)
                    fBackBuffer->ReleaseExtraReference();
            }
            // With (0, 0) to (100, 100) pending and a limit of (0, 0) to (50, 100), the left half
            // is drawn and the right half goes back. Without a limit, only newly invalidated areas
            // remain pending.
            if (limited) {
                TKRRegion drawn;
                drawn.SetRect(limit);
                taken->Subtract(drawn);
                // What was invalidated while the region was drawn stays pending too.
                if (fPendingRegion)
                    taken->Union(*fPendingRegion);
                if (!taken->IsEmpty()) {
                    delete fPendingRegion;
                    fPendingRegion = taken.release();
                }
            }
        }
    } catch (const TKRException& e) {
        remember(e.GetCode());
    }
    // The shared error list counts only when nothing was thrown here, and then its last entry is
    // used.
    if (remembered == KRNoErr && errors.GetCount() != 0)
        remembered = errors[errors.GetCount() - 1];
    if (remembered != KRNoErr)
        throw TKRException(remembered);
}
