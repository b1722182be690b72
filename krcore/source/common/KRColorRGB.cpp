/*
 * Blends, compares and clamps float colours and converts them to pixels, float colours and hue,
 * lightness and saturation. Channels are meant to lie in 0 to 1, but apart from Clamp nothing
 * holds them there, so ToPixel clamps a copy before it makes bytes and leaves the colour itself
 * alone. ToHSL and SetHSL undo each other up to rounding, with hue as a fraction of a full turn
 * rather than in degrees.
 */
#include "KRColorRGB.h"

#include <cmath>

#include "KRColorChannels.h"
#include "KRFloatColor.h"
#include "KRPixel32.h"

using namespace krcolor;

namespace {

// One channel of SetHSL at hue offset x.
float HueChannel(float p, float q, float x)
{
    // One turn is added or taken off at most, which is enough for a hue of 0 to 1 moved by a
    // third: hue 0 asks for blue at -1/3, which wraps to 2/3.
    if (x < 0.0f)
        x += 1.0f;
    if (x > 1.0f)
        x -= 1.0f;
    if (6.0f * x < 1.0f)
        return p + (q - p) * 6.0f * x;
    if (2.0f * x < 1.0f)
        return q;
    if (3.0f * x < 2.0f)
        return p + (q - p) * (2.0f / 3.0f - x) * 6.0f;
    return p;
}

} // namespace

void TKRColorRGB::Lerp(const TKRColorRGB& a, const TKRColorRGB& b, float t)
{
    red = LerpChannel(a.red, b.red, t);
    green = LerpChannel(a.green, b.green, t);
    blue = LerpChannel(a.blue, b.blue, t);
}

void TKRColorRGB::Bilerp(const float weights[2], const TKRColorRGB& a, const TKRColorRGB& b,
                         const TKRColorRGB& c, const TKRColorRGB& d)
{
    krcolor::TwoWayLerp(*this, weights, a, b, c, d);
}

bool TKRColorRGB::Equals(const TKRColorRGB& other, float tolerance) const
{
    return ChannelEquals(red, other.red, tolerance) &&
           ChannelEquals(green, other.green, tolerance) &&
           ChannelEquals(blue, other.blue, tolerance);
}

bool TKRColorRGB::IsInUnitRange() const
{
    return InUnitRange(red) && InUnitRange(green) && InUnitRange(blue);
}

void TKRColorRGB::Clamp()
{
    red = Clamped(red);
    green = Clamped(green);
    blue = Clamped(blue);
}

void TKRColorRGB::ToPixel(TKRPixel32& out, uint8_t alpha) const
{
    TKRColorRGB clamped = *this;
    clamped.Clamp();
    clamped.ToPixelUnclamped(out, alpha);
}

void TKRColorRGB::ToPixelUnclamped(TKRPixel32& out, uint8_t alpha) const
{
    out.red = ByteOf(red);
    out.green = ByteOf(green);
    out.blue = ByteOf(blue);
    out.alpha = alpha;
}

void TKRColorRGB::ToFloatColor(TKRFloatColor& out, float alpha) const
{
    out.red = red;
    out.green = green;
    out.blue = blue;
    out.alpha = alpha;
}

void TKRColorRGB::ToHSL(float& hue, float& lightness, float& saturation) const
{
    const float max = std::fmax(red, std::fmax(green, blue));
    const float min = std::fmin(red, std::fmin(green, blue));
    lightness = (max + min) / 2.0f;
    // A grey has no hue, and its d of 0 could not be divided by below.
    if (max == min) {
        saturation = 0.0f;
        hue = 0.0f;
        return;
    }
    const float d = max - min;
    saturation = lightness < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    // A later channel wins a tie for the maximum.
    float h = 0.0f;
    if (red == max)
        h = (green - blue) / d;
    if (green == max)
        h = (blue - red) / d + 2.0f;
    if (blue == max)
        h = (red - green) / d + 4.0f;
    // Only the red case can be negative: red 1, green 0, blue 0.5 gives -0.5, then 5.5 and a hue
    // of about 0.917.
    if (h < 0.0f)
        h += 6.0f;
    hue = h / 6.0f;
}

void TKRColorRGB::SetHSL(float hue, float lightness, float saturation)
{
    if (saturation == 0.0f) {
        red = green = blue = lightness;
        return;
    }
    const float q = lightness < 0.5f ? lightness * (1.0f + saturation)
                                     : lightness + saturation - lightness * saturation;
    // p and q are the lowest and highest channel values and average to the lightness: lightness
    // 0.5 with saturation 1 gives q 1 and p 0.
    const float p = 2.0f * lightness - q;
    red = HueChannel(p, q, hue + 1.0f / 3.0f);
    green = HueChannel(p, q, hue);
    blue = HueChannel(p, q, hue - 1.0f / 3.0f);
}
