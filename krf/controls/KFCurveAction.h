// The curve tracker: the mouse action the curve display posts when the move tool hit
// a point or a handle of the selected point. While the button is held it moves the
// point (between its neighbours, an end point only up and down, inside the value range)
// or turns the handle, always from where they were at the click and the total offset of
// the mouse, so rounding never drifts; it balances the handles and re-samples the two
// segments at the point, and redraws the display. At the end the display reports a
// value change.
#pragma once

#include <cstdint>

#include "KRCurve.h"
#include "controls/KFCurveDisplayPart.h"
#include "parts/KFMouseAction.h"

// Where the tracker's errors are raised from.
constexpr const char* KFCurveActionSourcePath = "krf/KFCurveAction";

class TKFCurveTracker : public TKFMouseAction {
public:
    // The click point in the display's coordinates; previous and next are the point's
    // neighbours, null at the ends. A display part that is no curve display:
    // KRErrBadParameter.
    TKFCurveTracker(const TKRPoint& click, TKRCurveData* previous, TKRCurveData* point,
                    TKRCurveData* next, KFCurveHitPart hitPart, TKRCurve* curve,
                    TKFLeafPart* displayPart);
    ~TKFCurveTracker() override;

    // Changes the curve only when the mouse really moved; this action goes on until the
    // end, where it is done.
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& anchor, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    // A moved, redrawn step redraws the display at once; the end reports its change.
    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;

    TKFCurveDisplayPart* GetDisplay() const { return fDisplay.Get(); }
    const TKRPoint& GetDisplaySize() const { return fDisplaySize; }
    KFCurveHitPart GetHitPart() const { return fHitPart; }
    const TKRVector3f& GetStartLocation() const { return fStartLocation; }

private:
    void TurnHandle(const TKRPoint& current);
    void MovePoint(const TKRPoint& anchor, const TKRPoint& current);

    TKRCurve* fCurve;
    TKRCountedPtr<TKFCurveDisplayPart> fDisplay;
    TKRPoint fDisplaySize;
    TKRCurveData* fPoint;
    TKRCurveData* fPrevious;
    TKRCurveData* fNext;
    KFCurveHitPart fHitPart;
    TKRVector3f fStartLocation;
};
