// A window for part tests: the root of a tree built by hand. It answers the window
// lookups with itself, records every rectangle invalidated through it (root
// coordinates) and every part that attached, keeps the stale mark of the visible
// regions and runs the region pass over the parts listed in passOrder, front first.
// Its drawing context is a recording context the test hands it.
#pragma once

#include <cstdint>
#include <vector>

#include "KFWindow.h"
#include "KRGraphicContext.h"
#include "KRRegion.h"
#include "support/KRRecordingContext.h"

// The recording context stands in for a window's drawing context.
class KFTestContext : public KRRecordingContext {};

class KFFakeWindowPart : public TKFWindow {
public:
    // A shown window of the size at (0, 0); its first reference goes to out.
    static void Create(TKRCountedPtr<KFFakeWindowPart>& out, const TKRPoint& size)
    {
        TKRCountedPtrOut<KFFakeWindowPart>(&out).AdoptNew(new KFFakeWindowPart);
        out->SetSize(size, false, false);
        out->stale = false;
        out->staleMarks = 0;
    }

    TKFWindow* GetWindowPtr() override { return this; }
    void GetWindow(TKRCountedPtr<TKFLeafPart>& out) override
    {
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
    }
    TKFLeafPart* GetBaseWindowPtr() override { return this; }
    TKFLeafPart* GetTopBaseWindowPtr() override { return this; }
    void GetBaseWindow(TKRCountedPtr<TKFLeafPart>& out) override
    {
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
    }
    bool IsVisible() override { return IsShown(); }
    // A window's visible rectangle is its own rectangle.
    void GetVisibleRectInRoot(TKRRect& rect) override { GetLocalBounds(rect); }
    void InvalidateRect(const TKRRect& rect) override { invalidated.push_back(rect); }
    void GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out) override
    {
        TKRCountedPtrOut<IKRGraphicContext>(&out).Assign(context);
    }

    void QueueAttachedPart(TKFLeafPart* part) override { attached.push_back(part); }
    void MarkVisibilityStale() override
    {
        stale = true;
        ++staleMarks;
    }
    void RefreshVisibility() override
    {
        if (!stale)
            return;
        ++passes;
        TKRRegion opaque;
        TKRRegion covered;
        for (TKFLeafPart* part : passOrder)
            part->ComputeVisibleRect(opaque, covered);
        stale = false;
    }

    std::vector<TKRRect> invalidated;
    std::vector<TKFLeafPart*> attached;
    std::vector<TKFLeafPart*> passOrder; // front first
    bool stale = false;
    int32_t staleMarks = 0;
    int32_t passes = 0;
    IKRGraphicContext* context = nullptr; // not counted by the window
};
