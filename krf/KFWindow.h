// The framework window as the part core sees it: the part at the root of a tree, which
// takes the parts that attach to it, keeps the visible regions of its tree and
// invalidates what its parts report in root coordinates (through its IKFPart::
// InvalidateRect). Only the operations parts call are here; the platform window,
// drawing and events join them with the windows.
#pragma once

#include "KFLeafPart.h"

class TKFWindow : public TKFLeafPart {
public:
    // Called once per part when it attaches (IKFPart::AttachToWindow).
    virtual void QueueAttachedPart(TKFLeafPart* part) = 0;
    // The visible rectangles of the tree must be computed again.
    virtual void MarkVisibilityStale() = 0;
    // When marked stale: the region pass over the tree with an empty opaque and an empty
    // covered region, then the mark is cleared.
    virtual void RefreshVisibility() = 0;
};
