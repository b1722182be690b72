// The scroll part as a mouse action's scroller: the three calls a drag makes of it
// while the point leaves it. The part itself (content, offset, bars) builds on these.
#pragma once

#include "KFNodePart.h"
#include "KRRect.h"

class TKFScrollPart : public TKFNodePart {
public:
    // Scrolls the content by delta; whether the offset changed.
    virtual bool ScrollBy(const TKRPoint& delta, bool reportUpdate, bool updateBars) = 0;
    virtual void UpdateScrollBars() = 0;
    // How far to scroll for a point (local) outside the visible area; 0 per axis that
    // needs none.
    virtual void GetAutoScrollDelta(const TKRPoint& point, TKRPoint& delta) = 0;
};
