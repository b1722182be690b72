/*
 * Drags one point of a curve, or one of its two direction handles, in a display part. Each real
 * move turns pixels into curve units through the display, changes the point, rebalances the
 * handles and prepares the adjoining segments again; the feedback step then redraws. The change is
 * broadcast once, at the end of the drag.
 */
#include "controls/KFCurveAction.h"

#include "KRException.h"
#include "controls/KFCurvePart.h"

TKFCurveTracker::TKFCurveTracker(const TKRPoint& click, TKRCurveData* previous, TKRCurveData* point,
                                 TKRCurveData* next, KFCurveHitPart hitPart, TKRCurve* curve,
                                 TKFLeafPart* displayPart)
    : TKFMouseAction(0, displayPart, false, false, displayPart, displayPart, nullptr, &click,
                     false),
      fCurve(curve), fDisplaySize(0, 0), fPoint(point), fPrevious(previous), fNext(next),
      fHitPart(hitPart), fStartLocation(0, 0, 0)
{
    if (displayPart)
        displayPart->QueryInterface(g_KFCurveDisplayPartInterfaceID, &fDisplay);
    // Refuses a part that does not answer the curve display interface, and a missing point. The
    // neighbours may be null, as they are at the ends of a curve.
    if (!fDisplay || !point)
        KRThrow(KRErrBadParameter, KFCurveActionSourcePath, __LINE__);
    fDisplay->GetSize(fDisplaySize);
    // Moves and handle directions are measured from this location, so rounding does not add up
    // from one mouse move to the next.
    fStartLocation = point->GetLocation();
}

TKFCurveTracker::~TKFCurveTracker() = default;

TKFMouseAction* TKFCurveTracker::TrackMouse(int32_t phase, TKRPoint& anchor, TKRPoint& previous,
                                            TKRPoint& current, bool moved)
{
    // The driver also passes the flag at the begin and the end, where the pointer is
    // where it was: only a real move changes the curve.
    if (moved && current != previous) {
        fDisplay->Layout();
        if (fHitPart == KFCurveHitPoint)
            MovePoint(anchor, current);
        else
            TurnHandle(current);
        KFBalanceCurveHandles(fPoint, fPrevious, fNext);
        // The point shapes the segment on either side of it, so both are prepared, after the
        // balancing that may alter the handles.
        if (fPrevious)
            fPrevious->PrepareSegment(*fPoint, nullptr);
        if (fNext)
            fPoint->PrepareSegment(*fNext, nullptr);
    }
    return phase == kEnd ? nullptr : this;
}

void TKFCurveTracker::TurnHandle(const TKRPoint& current)
{
    // For an incoming handle a drag of (0.3, 0.4) is cut to (0, 0.4) and normalised to (0, 1),
    // straight up; (0.3, 0) is cut to nothing and changes nothing.
    TKRVector3f v(fDisplay->PixelToX(current.x) - fStartLocation.x,
                  fDisplay->PixelToY(current.y) - fStartLocation.y, 0);
    // An incoming handle never points right, an outgoing one never left.
    if (fHitPart == KFCurveHitIncoming && v.x > 0)
        v.x = 0;
    if (fHitPart == KFCurveHitOutgoing && v.x < 0)
        v.x = 0;
    // On the point itself the handle has no direction to take: it keeps its own.
    if (!v.Normalize(0.0f))
        return;
    if (fHitPart == KFCurveHitIncoming)
        fPoint->SetPrevDirection(v);
    else
        fPoint->SetNextDirection(v);
}

void TKFCurveTracker::MovePoint(const TKRPoint& anchor, const TKRPoint& current)
{
    const float dx = fDisplay->PixelToX(current.x) - fDisplay->PixelToX(anchor.x);
    const float dy = fDisplay->PixelToY(current.y) - fDisplay->PixelToY(anchor.y);
    float x = fStartLocation.x + dx;
    float y = fStartLocation.y + dy;
    // An inner point may reach a neighbour's x but not pass it, which keeps the points in order.
    // Starting at 0.5 between 0.2 and 0.6, a drag of 0.3 gives 0.8 and is held at 0.6.
    if (fPrevious && fNext) {
        if (x < fPrevious->GetLocation().x)
            x = fPrevious->GetLocation().x;
        if (x > fNext->GetLocation().x)
            x = fNext->GetLocation().x;
    } else {
        // End points keep their x.
        x = fStartLocation.x;
    }
    if (y < fDisplay->GetMinimum().y)
        y = fDisplay->GetMinimum().y;
    if (y > fDisplay->GetMaximum().y)
        y = fDisplay->GetMaximum().y;
    fPoint->SetLocation(TKRVector3f(x, y, 0));
}

void TKFCurveTracker::TrackFeedback(int32_t phase, const TKRPoint&, const TKRPoint&,
                                    const TKRPoint&, bool moved, bool on)
{
    if (moved && on) {
        fDisplay->Invalidate();
        fDisplay->RedrawNow();
    }
    // Sent even when the pointer did not move, so a plain click on a point is reported too.
    if (phase == kEnd)
        fDisplay->BroadcastValueChanged();
}
