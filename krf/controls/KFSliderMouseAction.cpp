/*
 * Turns pointer positions into slider values in two steps: TrackMouse only works out and stores
 * the value under the pointer, and TrackFeedback moves the thumb and broadcasts. The last applied
 * value links the steps, so a thumb is set again only when the value differs from it. The action
 * holds a counted reference to the slider, and the constructor and both tracking methods check it
 * through RequireSlider, whose line argument tells the error which of them failed.
 */
#include "controls/KFSliderMouseAction.h"

#include "KRException.h"
#include "controls/KFBasicSliderPart.h"

namespace {

// The 'in32' record of messages 2 to 4: the value toward zero.
TKFTypedValue Record(float value)
{
    // 2.9 is reported as 2 and -2.9 as -2, so two different thumb values can give the same record.
    return TKFTypedValue{KFValueTypeInt32, KFSliderTruncate(value)};
}

} // namespace

TKFSliderMouseAction::TKFSliderMouseAction(TKFSlider* slider, const TKRPoint& point,
                                           const TKRPoint& grab, int32_t hit, float startValue,
                                           int32_t previousIndex)
    : TKFMouseAction(0, slider, false, false, slider, slider, nullptr, &point, false),
      fSlider(slider), fGrab(grab), fHit(hit), fPrevious(previousIndex), fStartValue(startValue),
      fLastApplied(startValue), fUnderMouse(startValue)
{
    RequireSlider(KFSliderLineActionMade);
}

TKFSliderMouseAction::~TKFSliderMouseAction() = default;

TKFSlider* TKFSliderMouseAction::RequireSlider(int32_t line) const
{
    if (!fSlider)
        KRThrow(KRErrBadParameter, KFBasicSliderPartSourcePath, line);
    return fSlider.Get();
}

TKFMouseAction* TKFSliderMouseAction::TrackMouse(int32_t, TKRPoint&, TKRPoint&, TKRPoint& current,
                                                 bool)
{
    TKFSlider* slider = RequireSlider(KFSliderLineActionTrack);
    // A thumb still to be inserted sits where the pointer is: no thumb's offset applies.
    const TKRPoint offset = fHit == -1 ? TKRPoint(0, 0) : slider->GetThumbOffset(fHit);
    // Adding the grab keeps the thumb from jumping to the pointer. With the thumb's point at 50
    // and the press at 53 the grab is -3, so a pointer at 63 stands for 60, less the thumb's
    // offset.
    fUnderMouse = slider->PointToValue(
        TKRPoint(current.x + fGrab.x - offset.x, current.y + fGrab.y - offset.y));
    return this;
}

void TKFSliderMouseAction::TrackFeedback(int32_t phase, const TKRPoint&, const TKRPoint&,
                                         const TKRPoint&, bool, bool)
{
    TKFSlider* slider = RequireSlider(KFSliderLineActionFeedback);
    switch (phase) {
    case kBegin: {
        // The record lives on the stack, so the pointer handed out is good only for the length of
        // the broadcast.
        TKFTypedValue record = Record(fUnderMouse);
        slider->BroadcastTrackBegin(reinterpret_cast<intptr_t>(&record));
        return;
    }
    case kContinue: {
        // A thumb still to be inserted does not exist yet, so nothing moves and nothing is
        // reported before the release.
        if (fUnderMouse == fLastApplied || fHit == -1)
            return;
        slider->SetThumbValues(fHit, &fUnderMouse, 1, true, true, false);
        // A delayed slider still moves its thumb at each step; only the tracking message is held
        // back.
        if (!slider->GetPartInfo().delayed) {
            TKFTypedValue record = Record(fUnderMouse);
            slider->BroadcastTracking(reinterpret_cast<intptr_t>(&record));
        }
        fLastApplied = fUnderMouse;
        slider->RedrawNow();
        return;
    }
    case kEnd: {
        if (fUnderMouse != fLastApplied) {
            slider->SetThumbValues(fHit, &fUnderMouse, 1, true, true, false);
            fLastApplied = fUnderMouse;
            slider->RedrawNow();
        }
        // A thumb dragged from 5 to 8 and back to 5 counts as unchanged if it was also the
        // previous one. A press on thumb 1 while thumb 0 was the previous one counts as a change
        // even if the value stays.
        const bool changed = !(fUnderMouse == fStartValue && fHit == fPrevious);
        TKFTypedValue record = Record(fUnderMouse);
        KFSliderTrackEndRecord end = {static_cast<uint8_t>(changed), &record};
        slider->BroadcastTrackEnd(reinterpret_cast<intptr_t>(&end));
        if (changed)
            slider->BroadcastValueChanged();
        return;
    }
    default:
        return;
    }
}
