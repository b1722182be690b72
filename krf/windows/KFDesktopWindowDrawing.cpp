// The desktop window's drawing context: an anti-aliased context on one offscreen of the
// desktop's size, or in desktop mode over several monitors a collection of one per
// monitor. The window's back buffer draws into it.
#include "windows/KFDesktopWindow.h"

#include "KRCollectionGraphicContext.h"
#include "KRException.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "core/KFApplication.h"

namespace {

constexpr uint32_t kDepth = 32;

// The offscreens of one request, destroyed unless they are handed over.
class TOffscreenList {
public:
    TOffscreenList() = default;
    // Deletes whatever is still in the list, so an exception halfway through a request with
    // several monitors frees the offscreens made so far.
    ~TOffscreenList()
    {
        for (uint32_t i = 0; i < fList.GetCount(); ++i)
            delete fList[i];
    }
    TOffscreenList(const TOffscreenList&) = delete;
    TOffscreenList& operator=(const TOffscreenList&) = delete;

    // Takes ownership at the call: if the list cannot grow, the offscreen is deleted before the
    // throw, so the caller never has to clean up.
    void Append(TKROffscreen* offscreen)
    {
        if (!fList.Append(offscreen)) {
            delete offscreen;
            KR_THROW(KRErrOutOfMemory);
        }
    }
    // Each pointer is added to the target before it leaves this list. If adding fails, that
    // offscreen and the rest are still owned here, while those already moved belong to the target,
    // so none is lost or deleted twice.
    void MoveInto(TKRArray<TKROffscreen*>& target)
    {
        while (fList.GetCount() != 0) {
            if (!target.Append(fList[0]))
                KR_THROW(KRErrOutOfMemory);
            fList.RemoveElements(0, 1);
        }
    }

private:
    TKRArray<TKROffscreen*> fList;
};

} // namespace

// The caller owns the result, which is never null. A missing factory function counts as a failed
// creation and raises the error with nullLine; an offscreen without pixel memory is deleted first
// and raises it with pixelsLine.
TKROffscreen* TKFDesktopWindow::NewOffscreen(int32_t width, int32_t height, int32_t nullLine,
                                             int32_t pixelsLine)
{
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    TKROffscreen* offscreen = factories.newOffscreen
                                  ? factories.newOffscreen(width, height, kDepth, 0, 0, true, true)
                                  : nullptr;
    if (!offscreen)
        KRThrow(KRErrBadParameter, KFDesktopWindowSourcePath, nullLine);
    if (!offscreen->GetBits()) {
        delete offscreen;
        KRThrow(KRErrBadParameter, KFDesktopWindowSourcePath, pixelsLine);
    }
    offscreen->SetBlitMode(0);
    return offscreen;
}

// The context is made once and kept until ReleaseDrawingContext. One offscreen per monitor is used
// only in desktop mode with at least two monitors: two of them give two offscreens and a
// collection, while a single monitor gives one offscreen of the window's size.
void TKFDesktopWindow::GetDesktopDrawingContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    if (!fDrawingContext) {
        TKRArray<TKRRect> monitors;
        KRGetMonitorRects(monitors, false);
        TKFApplication* application = KFGetApplication();
        const bool desktopMode = application && application->IsDesktopMode();
        // Declared before the context on purpose: locals are destroyed in reverse order, so if
        // something throws, the context goes before the offscreens it draws on.
        TOffscreenList made;
        TKRCountedPtr<TKRGraphicContext> context;
        if (!desktopMode || monitors.GetCount() < 2) {
            TKRPoint size;
            GetSize(size);
            // A desktop with no width or height gets no context. out is then null, and the next
            // request tries again, so callers have to test for null.
            if (size.x > 0 && size.y > 0) {
                TKROffscreen* offscreen =
                    NewOffscreen(size.x, size.y, KFDesktopLineOffscreen, KFDesktopLinePixels);
                made.Append(offscreen);
                KRNewAAGraphicContext(offscreen, &context);
            }
        } else {
            TKRCountedPtr<TKRCollectionGraphicContext> collection;
            KRNewCollectionGraphicContext(&collection);
            for (uint32_t i = 0; i < monitors.GetCount(); ++i) {
                const TKRRect& monitor = monitors[i];
                TKROffscreen* offscreen =
                    NewOffscreen(monitor.right - monitor.left, monitor.bottom - monitor.top,
                                 KFDesktopLineMonitorOffscreen, KFDesktopLineMonitorPixels);
                made.Append(offscreen);
                TKRCountedPtr<TKRGraphicContext> one;
                KRNewAAGraphicContext(offscreen, &one);
                // The monitor's rectangle goes in with its context, which tells the collection
                // which area that context covers.
                collection->AddContext(one, monitor);
            }
            context = collection.Get();
        }
        // Ownership moves before the context is stored, so fDrawingContext never refers to
        // offscreens that the local list would delete on the way out.
        made.MoveInto(fOffscreens);
        fDrawingContext = context;
    }
    out = static_cast<IKRGraphicContext*>(fDrawingContext.Get());
}

void TKFDesktopWindow::ReleaseDrawingContext()
{
    if (fDrawingContext) {
        // The back buffer draws through the context: it goes with it.
        const TKFWindowBackBuffer* buffer = GetBackBuffer();
        // Only a back buffer that draws through this context is dropped, and a new one is
        // requested at once so that the window stays buffered. A buffer on another context is
        // kept.
        if (buffer &&
            buffer->GetContext() == static_cast<IKRGraphicContext*>(fDrawingContext.Get())) {
            DropBackBuffer();
            RequestBackBuffer(true);
        }
        // The context is detached before the offscreens are deleted below; anyone still holding a
        // reference to it would otherwise be left with a target that no longer exists.
        fDrawingContext->DetachTargetOffscreen();
        fDrawingContext = nullptr;
    }
    // Runs without a context too, for offscreens left by a request that failed before the context
    // was stored.
    for (uint32_t i = 0; i < fOffscreens.GetCount(); ++i)
        delete fOffscreens[i];
    fOffscreens.RemoveElements(0, fOffscreens.GetCount());
}

// May create the drawing context as a side effect. The point is tested against the bounds in local
// coordinates, but the pixel is read in root coordinates, hence the second conversion.
void TKFDesktopWindow::GetPixelColorAt(const TKRPoint& screenPoint, TKRColorRGB16& colour)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDesktopDrawingContext(context);
    if (!context)
        return;
    TKRPoint local = screenPoint;
    ScreenToLocalPoint(local);
    TKRRect bounds;
    GetLocalBounds(bounds);
    if (!bounds.Contains(local))
        return;
    LocalToRootPoint(local);
    context->GetPixelColor(colour, local.x, local.y);
}

// The requested bounds are ignored because the context covers the whole desktop. The window and
// GetPixelColorAt thus share the same pixels, and ReleaseDrawingContext has to drop the back
// buffer along with the context.
void TKFDesktopWindow::SetUpBackBuffer(const TKRRect&, TKRCountedPtr<IKRGraphicContext>& out)
{
    GetDesktopDrawingContext(out);
}
