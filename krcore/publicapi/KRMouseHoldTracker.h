// Tells a click from a press-and-hold for a tracking loop, and ends the loop when the
// pointer rests. Times come from the tick source, the mouse from the input source.
#pragma once

#include <cstdint>

#include "KRRect.h"

class TKRMouseHoldTracker {
public:
    // Waits while the button stays down within the slop of the start point, for at
    // most the hold time: a press released sooner without moving is a click (not held).
    TKRMouseHoldTracker(uint32_t value, const TKRPoint& start);
    ~TKRMouseHoldTracker() {}

    // False once tracking ends: a held press is released, or the pointer stood still
    // past the rest deadline (then rested). The last point becomes the pointer's.
    bool ContinueTracking(TKRPoint& lastPoint);
    bool HasRested() const { return fRested; }
    bool IsHeld() const { return fHeld; }

    static constexpr uint32_t kHoldTicks = 60;
    static constexpr int32_t kSlop = 3;
    static constexpr uint32_t kRestTicks = 600;

private:
    uint32_t fHoldTime;
    int32_t fSlop;
    uint32_t fRestTime;
    uint32_t fValue; // kept for the caller, not used
    uint32_t fDeadline;
    bool fRested;
    bool fHeld;
};
