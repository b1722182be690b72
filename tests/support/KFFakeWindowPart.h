// A window for part tests: the root of a tree built by hand. It answers the window
// lookups with itself, records every rectangle invalidated through it (root
// coordinates) and every part that attached, keeps the stale mark of the visible
// regions and runs the region pass over the parts listed in passOrder, front first.
// Its drawing context is a recording context the test hands it, its platform window the
// one the test hands it (none by default). Its window side records being brought to the
// front, its redraws of single parts and its first-responder part.
#pragma once

#include <cstdint>
#include <vector>

#include "KFWindow.h"
#include "KRGraphicContext.h"
#include "KRPlatformWindow.h"
#include "KRRegion.h"
#include "support/KRRecordingContext.h"

// The recording context stands in for a window's drawing context.
class KFTestContext : public KRRecordingContext {};

class KFFakeWindowPart : public TKFWindow, public IKFWindow {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKFWindow::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKFWindow::AddRef(); }
    uint32_t Release() override { return TKFWindow::Release(); }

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

    TKRPlatformWindow* GetPlatformWindowPtr() override { return platformWindow; }
    // Root coordinates.
    void InvalidateInWindow(const TKRRect& rect) override { invalidatedInWindow.push_back(rect); }
    IKFWindow* GetWindowInterface() override { return this; }
    void RedrawPartNow(TKFLeafPart* part) override { redrawn.push_back(part); }
    void DrawAttachedPart(TKFLeafPart* part, IKRGraphicContext* context,
                          const TKRRect& clip) override
    {
        attachedDrawn.push_back(part);
        TKFWindow::DrawAttachedPart(part, context, clip);
    }

    // ---- the window side: what parts use is recorded, the rest does nothing
    void BringToFront() override { ++broughtToFront; }
    TKFResponder* GetFirstResponderPart() override { return firstResponderPart; }
    void SetFirstResponderPart(TKFResponder* responder) override
    {
        firstResponderPart = responder;
        ++firstResponderPartSets;
    }
    void Show(bool, bool) override {}
    void Center(bool, bool) override {}
    KRErr GetSideBarPart(TKRCountedPtr<IKFPart>&) override { return KRErrInterfaceNotImplemented; }
    KRErr GetTitleBarPart(TKRCountedPtr<IKFPart>&) override { return KRErrInterfaceNotImplemented; }
    KRErr AddContentPart(IKFPart*) override { return KRErrInterfaceNotImplemented; }
    bool TryClose() override { return false; }
    void GetTitle(TKRString& out) override { out.SetLength(0); }
    void GetName(TKRString& out) override { out.SetLength(0); }
    void SetName(const TKRString&) override {}
    bool GetWindowMenuFlag() override { return false; }
    void SetWindowMenuFlag(bool) override {}
    void SetClosesDocument(bool) override {}
    void GetClientRect(TKRRect& rect) override { GetLocalBounds(rect); }
    void SetPlatformBounds(const TKRRect&, bool, bool) override {}
    void SetResizeLimits(const TKRRect&) override {}
    IKFPart* AsPart() override { return TKFWindow::AsPart(); }
    void PrepareFirstShow() override {}
    IKFPart* AsPartAgain() override { return TKFWindow::AsPart(); }
    void DetachAdornments() override {}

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
    IKRGraphicContext* context = nullptr;        // not counted by the window
    TKRPlatformWindow* platformWindow = nullptr; // not owned
    std::vector<TKRRect> invalidatedInWindow;
    std::vector<TKFLeafPart*> redrawn;
    std::vector<TKFLeafPart*> attachedDrawn;
    int32_t broughtToFront = 0;
    TKFResponder* firstResponderPart = nullptr;
    int32_t firstResponderPartSets = 0;
};
