/*
 * Follows a mouse press and decides when tracking ends. The constructor loops until the pointer
 * leaves the slop area, the hold time runs out or the button comes up; the first two make it a
 * held press, which ends at release. After a quick click, ContinueTracking goes on with the button
 * up until a second press is released. Resting past the deadline ends either kind.
 */
#include "KRMouseHoldTracker.h"

#include "KREvent.h"
#include "KRIdleTimer.h"

namespace {

// Wrap-around safe: whether now lies after the deadline.
bool IsPast(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) > 0; }

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

} // namespace

TKRMouseHoldTracker::TKRMouseHoldTracker(uint32_t value, const TKRPoint& start)
    : fHoldTime(kHoldTicks), fSlop(kSlop), fRestTime(kRestTicks), fValue(value), fDeadline(0),
      fRested(false), fHeld(false)
{
    const uint32_t limit = KRCurrentTick() + fHoldTime;
    bool moved = false;
    bool timedOut = false;
    while (KRInputMouseButtonDown()) {
        const TKRPoint where = KRInputMousePosition();
        if (Distance(where.x, start.x) > fSlop || Distance(where.y, start.y) > fSlop) {
            moved = true;
            break;
        }
        if (IsPast(KRCurrentTick(), limit)) {
            timedOut = true;
            break;
        }
    }
    fDeadline = limit + fRestTime;
    fHeld = moved || timedOut;
}

bool TKRMouseHoldTracker::ContinueTracking(TKRPoint& lastPoint)
{
    bool stop = false;
    const bool down = KRInputMouseButtonDown();
    if (fHeld) {
        if (!down)
            stop = true;
    } else if (down) {
        // The second press of a click-click use ends at its release.
        fHeld = true;
    }
    const TKRPoint where = KRInputMousePosition();
    const uint32_t now = KRCurrentTick();
    if (where == lastPoint && IsPast(now, fDeadline)) {
        stop = true;
        fRested = true;
    }
    // Movement restarts the rest time. The caller must pass the same lastPoint each time, since it
    // carries the previous position between calls.
    if (where != lastPoint)
        fDeadline = now + fRestTime;
    lastPoint = where;
    return !stop;
}
