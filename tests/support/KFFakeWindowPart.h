// A framework window for part tests, the root of a tree built by hand, on a fake
// platform window it adopts. It records every rectangle invalidated through it (root
// coordinates) and every part that attached, keeps the stale mark of the visible
// regions and runs the region pass over the parts listed in passOrder, front first.
// Its drawing context is a recording context the test hands it; the platform window
// its parts see is the one the test hands it (none by default). It records being
// brought to the front, its redraws of single parts and its first-responder part.
// It records every AddUpdateRect; the unset rectangle makes it draw what is invalid at
// once into the test's context, as a window draws its pending area.
// A part tree holds its window through its parents, so a window the test never closes
// is closed after the test: it must leave the lists of windows before the contexts the
// test handed it are gone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "KRGraphicContext.h"
#include "KRPlatformWindow.h"
#include "KRRegion.h"
#include "support/KFFakePlatformWindow.h"
#include "support/KRRecordingContext.h"
#include "windows/KFWindow.h"

// The recording context stands in for a window's drawing context.
class KFTestContext : public KRRecordingContext {};

class KFFakeWindowPart : public TKFWindow {
public:
    KFFakeWindowPart() : TKFWindow(new KFFakePlatformWindow) { Live().push_back(this); }
    ~KFFakeWindowPart() override
    {
        std::vector<KFFakeWindowPart*>& live = Live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

    // Closes every fake window still alive, without the test's contexts.
    static void CloseAll()
    {
        const std::vector<KFFakeWindowPart*> live = Live();
        for (KFFakeWindowPart* window : live) {
            TKRCountedPtr<KFFakeWindowPart> held(window);
            window->context = nullptr;
            window->platformWindow = nullptr;
            window->Close();
        }
    }

    // A window of the size at (0, 0); its first reference goes to out.
    static void Create(TKRCountedPtr<KFFakeWindowPart>& out, const TKRPoint& size)
    {
        TKRCountedPtrOut<KFFakeWindowPart>(&out).AdoptNew(new KFFakeWindowPart);
        out->SetSize(size, false, false);
        out->stale = false;
        out->staleMarks = 0;
    }

    // The platform window the window adopted.
    KFFakePlatformWindow* Adopted()
    {
        return static_cast<KFFakePlatformWindow*>(TKFWindow::GetPlatformWindowPtr());
    }

    void InvalidateRect(const TKRRect& rect) override
    {
        invalidated.push_back(rect);
        TKFWindow::InvalidateRect(rect);
    }
    void AddUpdateRect(const TKRRect& rect) override
    {
        updateRects.push_back(rect);
        if (!context)
            return;
        // The pending area is drawn into the test's context, which stands in for the
        // screen as well.
        IKRGraphicContext* screen = Adopted()->screen;
        Adopted()->screen = context;
        TKFWindow::AddUpdateRect(rect);
        Adopted()->screen = screen;
    }
    void GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out) override
    {
        TKRCountedPtrOut<IKRGraphicContext>(&out).Assign(context);
    }

    TKRPlatformWindow* GetPlatformWindowPtr() override { return platformWindow; }
    // Root coordinates.
    void InvalidateInWindow(const TKRRect& rect) override
    {
        invalidatedInWindow.push_back(rect);
        TKFWindow::InvalidateInWindow(rect);
    }
    void RedrawPartNow(TKFLeafPart* part) override { redrawn.push_back(part); }
    void DrawAttachedPart(TKFLeafPart* part, IKRGraphicContext* context,
                          const TKRRect& clip) override
    {
        attachedDrawn.push_back(part);
        TKFWindow::DrawAttachedPart(part, context, clip);
    }

    // ---- the window side: what parts use is recorded, the rest does nothing
    void BringToFront() override
    {
        ++broughtToFront;
        TKFWindow::BringToFront();
    }
    TKFResponder* GetFirstResponderPart() override { return firstResponderPart; }
    void SetFirstResponderPart(TKFResponder* responder) override
    {
        firstResponderPart = responder;
        ++firstResponderPartSets;
    }
    void Show(bool, bool) override {}
    void Center(bool, bool) override {}
    bool TryClose() override { return false; }
    void SetPlatformBounds(const TKRRect&, bool, bool) override {}

    void QueueAttachedPart(TKFLeafPart* part) override
    {
        attached.push_back(part);
        TKFWindow::QueueAttachedPart(part);
    }
    void MarkVisibilityStale() override
    {
        stale = true;
        ++staleMarks;
        TKFWindow::MarkVisibilityStale();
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
    std::vector<TKRRect> updateRects;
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

private:
    static std::vector<KFFakeWindowPart*>& Live()
    {
        static std::vector<KFFakeWindowPart*> live;
        return live;
    }
};

// Closes the fake windows a test left open when it ends.
class KFFakeWindowCloser : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { KFFakeWindowPart::CloseAll(); }
};
inline const bool kKFFakeWindowCloserInstalled =
    (testing::UnitTest::GetInstance()->listeners().Append(new KFFakeWindowCloser), true);
