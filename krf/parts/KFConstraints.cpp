/*
 * Turns four side flags into changes of a rectangle's edges, and stores those flags as tokens.
 * Tokens arrive one key at a time, so a key that never comes leaves its flag as it was.
 * ResizeInParent reduces the two parent rectangles to a change of width and one of height, then
 * hands each to ResizeAxis, which treats both axes alike.
 */
#include "parts/KFConstraints.h"

#include "KRTokenValues.h"
#include "core/KFCode.h"

void TKFConstraints::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("SLft"):
        stickLeft = KRReadTokenBool(stream);
        break;
    case KFCode("STop"):
        stickTop = KRReadTokenBool(stream);
        break;
    case KFCode("SRig"):
        stickRight = KRReadTokenBool(stream);
        break;
    case KFCode("SBot"):
        stickBottom = KRReadTokenBool(stream);
        break;
    default:
        TKRStreamBased::ReadToken(key, stream);
    }
}

void TKFConstraints::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    // Any non-zero byte counts as set and is written as true.
    KRWriteBoolToken(stream, KFCode("SLft"), stickLeft != 0);
    KRWriteBoolToken(stream, KFCode("SRig"), stickRight != 0);
    KRWriteBoolToken(stream, KFCode("STop"), stickTop != 0);
    KRWriteBoolToken(stream, KFCode("SBot"), stickBottom != 0);
}

// Edges on sticking sides keep what destination already held, so destination must be filled in
// beforehand.
void TKFConstraints::ApplyToRect(TKRRect& destination, const TKRRect& source)
{
    if (!stickLeft)
        destination.left = source.left;
    if (!stickRight)
        destination.right = source.right;
    if (!stickTop)
        destination.top = source.top;
    if (!stickBottom)
        destination.bottom = source.bottom;
}

namespace {

// One axis: low and high are the rectangle's edges, stickLow and stickHigh the sides.
void ResizeAxis(int32_t& low, int32_t& high, int32_t change, bool stickLow, bool stickHigh,
                int32_t* deficit)
{
    if (change == 0)
        return;
    if (stickLow && stickHigh) {
        // Edges 10 and 40 with a change of -50 put high at -10: the deficit becomes -20 and high
        // returns to 10, leaving an empty span.
        high += change;
        if (high < low) {
            if (deficit)
                *deficit = high - low;
            high = low;
        }
    } else if (stickHigh) {
        // The size is kept: 10 to 40 with a change of 5 becomes 15 to 45. With the low side alone,
        // or neither, both edges stay.
        low += change;
        high += change;
    }
}

} // namespace

void TKFConstraints::ResizeInParent(TKRRect& rect, const TKRRect& oldParent,
                                    const TKRRect& newParent, TKRPoint* deficit)
{
    if (!HasConstraints())
        return;
    // Only the change of size counts: a parent that just moved changes nothing.
    const int32_t dw = (newParent.right - newParent.left) - (oldParent.right - oldParent.left);
    const int32_t dh = (newParent.bottom - newParent.top) - (oldParent.bottom - oldParent.top);
    ResizeAxis(rect.left, rect.right, dw, stickLeft, stickRight, deficit ? &deficit->x : nullptr);
    ResizeAxis(rect.top, rect.bottom, dh, stickTop, stickBottom, deficit ? &deficit->y : nullptr);
}

void TKFConstraints::Assign(const TKFConstraints& other)
{
    stickLeft = other.stickLeft;
    stickTop = other.stickTop;
    stickRight = other.stickRight;
    stickBottom = other.stickBottom;
}
