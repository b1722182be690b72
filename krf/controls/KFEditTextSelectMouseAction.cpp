/*
 * Turns tracking steps into selection changes in an edit text. Each step fetches a drawing
 * context, finds the character index under the pointer and hands anchor and index to the text's
 * own TrackSelection. The begin step must come first: it fixes the anchor and, for words, the
 * first word's bounds, which the later steps read. Continue steps also time the caret.
 */
#include "controls/KFEditTextSelectMouseAction.h"

#include "KRIdleTimer.h"
#include "controls/KFEditTextPart.h"

namespace {

// Handed up to the window: draw what is pending now.
const TKRRect kDrawPendingNow(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

} // namespace

TKFEditTextSelectMouseAction::TKFEditTextSelectMouseAction(int32_t command, TKFEditTextPart* target,
                                                           TKFLeafPart* trackedPart,
                                                           TKFScrollPart* scroller,
                                                           const TKRPoint& start, uint32_t mode,
                                                           bool blinkCaret)
    : TKFMouseAction(command, target, false, false, target, trackedPart, scroller, &start, false),
      fEditText(target), fMode(mode), fAnchor(0), fBlinkCaret(blinkCaret), fLastBlinkTick(0),
      fWordStart(1), fWordEnd(1)
{
}

TKFEditTextSelectMouseAction::~TKFEditTextSelectMouseAction() = default;

void TKFEditTextSelectMouseAction::TrackFeedback(int32_t phase, const TKRPoint& first,
                                                 const TKRPoint&, const TKRPoint& current,
                                                 bool moved, bool on)
{
    TKFEditTextPart* part = fEditText;
    if (!part || !on)
        return;
    TKRCountedPtr<IKRGraphicContext> context;
    GetTrackingContext(context);
    if (!context)
        return;
    if (phase == kBegin) {
        const uint32_t index = part->GetCharIndexAtPoint(context, first);
        uint32_t start = 0, caret = 0, end = 0;
        part->GetSelection(start, caret, end);
        if (fMode & KFEditTextSelectWords) {
            part->GetWordBounds(index, fWordStart, fWordEnd);
            fAnchor = fWordStart;
            part->InvalidateRange(context, start, end);
        } else if (fMode & KFEditTextSelectExtend) {
            // A click before the old selection pivots on its end, any other click on its start:
            // with 5 to 9 selected, index 3 gives anchor 9 and index 12 gives anchor 5.
            fAnchor = index < start ? end : start;
        } else {
            fAnchor = index;
            part->InvalidateRange(context, start, end);
        }
        part->TrackSelection(context, fAnchor, index, fMode, true);
    } else if (phase == kContinue) {
        if (moved) {
            const uint32_t index = part->GetCharIndexAtPoint(context, current);
            // Keeps the first word selected when the pointer crosses to its other side: with
            // bounds 4 and 8, index 6 anchors at 4 and index 2 at 9.
            if (fMode & KFEditTextSelectWords)
                fAnchor = index >= fWordStart ? fWordStart : fWordEnd + 1;
            part->TrackSelection(context, fAnchor, index, fMode, true);
        }
        if (fBlinkCaret)
            Blink();
    } else {
        return;
    }
    part->AddUpdateRect(kDrawPendingNow);
}

void TKFEditTextSelectMouseAction::Blink()
{
    TKFEditTextPart* part = fEditText;
    if (!part->IsCaretActive())
        return;
    const uint32_t now = KRCurrentTick();
    // Unsigned subtraction stays right when the tick count wraps past zero.
    const uint32_t elapsed = now - fLastBlinkTick;
    // The call that ends a period only restarts the clock; the next one sets the caret from the
    // new elapsed time.
    if (elapsed >= KFEditTextBlinkPeriod) {
        fLastBlinkTick = now;
        return;
    }
    part->SetCaretVisible(elapsed < KFEditTextBlinkShown);
    part->InvalidateCaret();
}
