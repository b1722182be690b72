// The framework window as the part core sees it: the part at the root of a tree, which
// takes the parts that attach to it, keeps the visible regions of its tree and
// invalidates what its parts report in root coordinates (through its IKFPart::
// InvalidateRect). Only the operations parts call are here; the platform window,
// drawing and events join them with the windows.
//
// IMyKFWindow is the other side of a framework window: the callback interface it
// registers as its platform window's client object, through which the application
// hands it the platform events of that window.
#pragma once

#include "KFBaseWindow.h"
#include "KFLeafPart.h"

class TKRPlatformWindow;
class TKFResponder;

class TKFWindow : public TKFLeafPart {
public:
    // Called once per part when it attaches (IKFPart::AttachToWindow).
    virtual void QueueAttachedPart(TKFLeafPart* part) = 0;
    // The visible rectangles of the tree must be computed again.
    virtual void MarkVisibilityStale() = 0;
    // When marked stale: the region pass over the tree with an empty opaque and an empty
    // covered region, then the mark is cleared.
    virtual void RefreshVisibility() = 0;
    // Draws one part of the tree at once (IKFPart::RedrawNow): through the back buffer,
    // then onto the screen.
    virtual void RedrawPartNow(TKFLeafPart* part);
    // Draws a part of the tree that registered itself with the window (clip in the
    // part's coordinates); the window's own buffer may take the drawing.
    virtual void DrawAttachedPart(TKFLeafPart* part, IKRGraphicContext* context,
                                  const TKRRect& clip);
};

class IMyKFWindow : public IKRUnknown {
public:
    // Whether the window handled the event.
    virtual bool HandlePlatformEvent(TKRPlatformEvent* event) = 0;
    // Screen to the window part's coordinates.
    virtual void ScreenToLocalPoint(TKRPoint& point) = 0;
    // The window part's search for the part that receives a mouse event at the point (in
    // the window's coordinates); out is null when no part does.
    virtual bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                 TKRCountedPtr<TKFLeafPart>& out) = 0;

protected:
    ~IMyKFWindow() = default;
};

// The framework window of a platform window: the IMyKFWindow the platform window holds
// as its client object (only framework windows set one, and always their
// IMyKFWindow), null for a null platform window or one without a framework window.
IMyKFWindow* KFFindWindowOfPlatformWindow(TKRPlatformWindow* window);
