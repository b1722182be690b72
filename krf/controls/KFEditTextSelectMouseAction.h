// Tracks a click in an edit text until the button is released: the selection runs from
// an anchor to the character under the pointer, by characters, or by words after a
// double click, and from the far end of the old selection when shift was held.
#pragma once

#include <cstdint>

#include "KRRect.h"
#include "parts/KFMouseAction.h"

class TKFEditTextPart;

class TKFEditTextSelectMouseAction : public TKFMouseAction {
public:
    // mode: KFEditTextSelectCharacters or KFEditTextSelectWords, plus
    // KFEditTextSelectExtend with shift; the caret blinks while tracking when asked.
    TKFEditTextSelectMouseAction(int32_t command, TKFEditTextPart* target, TKFLeafPart* trackedPart,
                                 TKFScrollPart* scroller, const TKRPoint& start, uint32_t mode,
                                 bool blinkCaret);
    ~TKFEditTextSelectMouseAction() override;

    // Phase 0 sets the anchor and the first selection, phase 1 follows a moved pointer;
    // the window draws what changed after each step.
    void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                       const TKRPoint& current, bool moved, bool on) override;

    uint32_t GetMode() const { return fMode; }
    uint32_t GetAnchor() const { return fAnchor; }
    uint32_t GetWordStart() const { return fWordStart; }
    uint32_t GetWordEnd() const { return fWordEnd; }
    TKFEditTextPart* GetEditText() const { return fEditText; }

private:
    void Blink();

    TKRCountedPtr<TKFEditTextPart> fEditText;
    uint32_t fMode;
    uint32_t fAnchor;
    uint8_t fBlinkCaret;
    uint32_t fLastBlinkTick;
    uint32_t fWordStart;
    uint32_t fWordEnd;
};
