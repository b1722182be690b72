// Tracks a slider's thumb while the button is held: the value under the pointer moves
// the thumb it grabbed (or, in add/remove mode, becomes a new thumb at the release),
// and the slider tells the chain that tracking begins (message 2), goes on (3), ends
// (4) and, when something changed, that its value changed (5).
#pragma once

#include <cstdint>

#include "KRRect.h"
#include "parts/KFMouseAction.h"

class TKFSlider;

class TKFSliderMouseAction : public TKFMouseAction {
public:
    // hit is the thumb dragged, -1 to insert one at the release; grab is the thumb's
    // point less the mouse-down point. No slider raises 0x80010005.
    TKFSliderMouseAction(TKFSlider* slider, const TKRPoint& point, const TKRPoint& grab,
                         int32_t hit, float startValue, int32_t previousIndex);
    ~TKFSliderMouseAction() override;

    // The value under the pointer, each step.
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    // Phase 0 reports the start; each step that changed the value moves the thumb;
    // the release sets the last value and reports the end.
    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;

    TKFSlider* GetSlider() const { return fSlider.Get(); }
    const TKRPoint& GetGrabOffset() const { return fGrab; }
    int32_t GetHitIndex() const { return fHit; }
    int32_t GetPreviousIndex() const { return fPrevious; }
    float GetStartValue() const { return fStartValue; }
    float GetLastApplied() const { return fLastApplied; }
    float GetValueUnderMouse() const { return fUnderMouse; }

private:
    TKFSlider* RequireSlider(int32_t line) const;

    TKRCountedPtr<TKFSlider> fSlider;
    TKRPoint fGrab;
    int32_t fHit;
    int32_t fPrevious;
    float fStartValue;
    float fLastApplied;
    float fUnderMouse;
};
