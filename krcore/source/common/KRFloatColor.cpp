/*
 * Mixes, compares and limits four-channel float colours and turns them into 32-bit pixels. Each
 * method applies one helper to red, green, blue and alpha alike, so alpha gets no special
 * treatment and is not multiplied into the others.
 */
#include "KRFloatColor.h"

#include "KRColorChannels.h"
#include "KRPixel32.h"

using namespace krcolor;

// The target may also be a or b: each channel is read before it is overwritten and is not needed
// afterwards.
void TKRFloatColor::Lerp(const TKRFloatColor& a, const TKRFloatColor& b, float t)
{
    red = LerpChannel(a.red, b.red, t);
    green = LerpChannel(a.green, b.green, t);
    blue = LerpChannel(a.blue, b.blue, t);
    alpha = LerpChannel(a.alpha, b.alpha, t);
}

void TKRFloatColor::Bilerp(const float weights[2], const TKRFloatColor& a, const TKRFloatColor& b,
                           const TKRFloatColor& c, const TKRFloatColor& d)
{
    krcolor::TwoWayLerp(*this, weights, a, b, c, d);
}

bool TKRFloatColor::Equals(const TKRFloatColor& other, float tolerance) const
{
    return ChannelEquals(red, other.red, tolerance) &&
           ChannelEquals(green, other.green, tolerance) &&
           ChannelEquals(blue, other.blue, tolerance) &&
           ChannelEquals(alpha, other.alpha, tolerance);
}

bool TKRFloatColor::IsInUnitRange() const
{
    return InUnitRange(red) && InUnitRange(green) && InUnitRange(blue) && InUnitRange(alpha);
}

void TKRFloatColor::Clamp()
{
    red = Clamped(red);
    green = Clamped(green);
    blue = Clamped(blue);
    alpha = Clamped(alpha);
}

void TKRFloatColor::ToPixel(TKRPixel32& out) const
{
    // Clamping works on a copy, so this colour keeps its out-of-range values for later arithmetic.
    TKRFloatColor clamped = *this;
    clamped.Clamp();
    clamped.ToPixelUnclamped(out);
}

void TKRFloatColor::ToPixelUnclamped(TKRPixel32& out) const
{
    out.red = ByteOf(red);
    out.green = ByteOf(green);
    out.blue = ByteOf(blue);
    out.alpha = ByteOf(alpha);
}
