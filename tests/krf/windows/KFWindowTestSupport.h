// Framework windows for tests, on fake platform windows they adopt: a window whose
// back buffer is a painting context over a memory offscreen, and parts that record
// what reaches them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KRException.h"
#include "support/KFFakePlatformWindow.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPaintingContext.h"
#include "support/KRRecordingContext.h"
#include "windows/KFWindow.h"

// A window on a fake platform window of the record, whose screen is a recording
// context of the test's window; its back buffer (when one is requested) paints into a
// memory offscreen of the window's size.
class KFTestWindow : public TKFWindow {
public:
    static void Create(TKRCountedPtr<KFTestWindow>& out, const TKRWindowInfo& info)
    {
        TKRCountedPtrOut<KFTestWindow>(&out).AdoptNew(new KFTestWindow(info));
    }
    explicit KFTestWindow(const TKRWindowInfo& info) : TKFWindow(new KFFakePlatformWindow(info))
    {
        TKRCountedPtrOut<KRRecordingContext>(&screen).AdoptNew(new KRRecordingContext);
        Platform()->screen = screen;
    }
    ~KFTestWindow() override
    {
        if (Platform())
            Platform()->screen = nullptr;
    }

    KFFakePlatformWindow* Platform()
    {
        return static_cast<KFFakePlatformWindow*>(GetPlatformWindowPtr());
    }
    KRPaintingContext* BackBufferContext()
    {
        const TKFWindowBackBuffer* buffer = GetBackBuffer();
        return buffer ? static_cast<KRPaintingContext*>(buffer->GetContext()) : nullptr;
    }

    TKRCountedPtr<KRRecordingContext> screen;
    std::vector<std::unique_ptr<KRMemoryOffscreen>> offscreens;
    std::vector<TKRRect> backBuffersMade;

protected:
    void SetUpBackBuffer(const TKRRect& bounds, TKRCountedPtr<IKRGraphicContext>& out) override
    {
        backBuffersMade.push_back(bounds);
        offscreens.emplace_back(
            new KRMemoryOffscreen(bounds.right - bounds.left, bounds.bottom - bounds.top));
        TKRCountedPtrOut<IKRGraphicContext>(&out).AdoptNew(
            new KRPaintingContext(*offscreens.back()));
    }
};

// A part that records the rectangles it draws (local coordinates) and the clicks it
// takes, and throws when asked while it draws.
class KFRecordingPart : public TKFLeafPart {
public:
    static TKRCountedPtr<KFRecordingPart> Make(TKFNodePart* parent, const TKRRect& bounds)
    {
        TKRCountedPtr<KFRecordingPart> part;
        TKRCountedPtrOut<KFRecordingPart>(&part).AdoptNew(new KFRecordingPart);
        part->SetBounds(bounds, false, false);
        if (parent)
            parent->AddChild(part);
        return part;
    }
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        drawn.push_back(update);
        if (throws != KRNoErr)
            throw TKRException(throws);
        if (context)
            context->FillRectWithColor(update, colour);
    }
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*) override
    {
        clicks.push_back(point);
        result = TKFFlagPair(true, false);
    }

    std::vector<TKRRect> drawn;
    std::vector<TKRPoint> clicks;
    KRErr throws = KRNoErr;
    TKRColorRGB16 colour = TKRColorRGB16(0xFFFF, 0, 0);
};

// A delegate whose part's queued work runs a function; the part draws as it would
// without one.
class KFQueuedWorkDelegate : public IKFPartDelegate {
public:
    void Draw(TKFLeafPart* part, IKRGraphicContext* context, const TKRRect& clip) override
    {
        part->DrawContent(context, clip);
    }
    void DetachedFromWindow(TKFLeafPart* part) override
    {
        ++runs;
        if (then)
            then(part);
    }
    int runs = 0;
    std::function<void(TKFLeafPart*)> then;
};

inline TKRWindowInfo KFWindowInfo(const TKRRect& bounds, const char* title = "")
{
    TKRWindowInfo info;
    info.bounds = bounds;
    info.title.SetCString(title);
    return info;
}

// A platform event of the kind for the window, deleted with the holder.
inline std::unique_ptr<TKRPlatformEvent> KFWindowEvent(uint32_t kind, TKFWindow* window,
                                                       const TKRPoint& where = TKRPoint(0, 0))
{
    std::unique_ptr<TKRPlatformEvent> event(new TKRPlatformEvent);
    event->kind = kind;
    event->window = window ? window->GetPlatformWindowPtr() : nullptr;
    event->where = where;
    event->globalWhere = where;
    return event;
}
