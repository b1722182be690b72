/*
 * Converts a pixel to packed hue, saturation and lightness and back, each call working from its
 * argument alone. KRRGBToHSL takes lightness from the largest and smallest color and derives
 * saturation and hue from their difference. KRHSLToRGB rebuilds two levels from lightness and
 * saturation and lets the hue ramp one channel between them. Both round every field to a byte, so
 * a round trip can shift colors slightly.
 */
#include "KRHSLConversion.h"

#include <cmath>

namespace {

constexpr double kByteUnit = 0.00392156862745098; // the double nearest 1/255

// Through single precision on purpose: the stored bytes depend on that rounding.
uint32_t RoundToByte(double x)
{
    const float sum = static_cast<float>(x) + 0.5f;
    // Floor, unlike a cast, takes negative hues downward: -21.4 becomes -21, and the mask stores
    // 235.
    const int16_t v = static_cast<int16_t>(static_cast<int32_t>(std::floor(sum)));
    return static_cast<uint32_t>(v) & 0xFFu;
}

double AtMostOne(double v) { return v > 1.0 ? 1.0 : v; }

} // namespace

uint32_t KRRGBToHSL(uint32_t pixel)
{
    const double r = ((pixel >> 16) & 0xFF) * kByteUnit;
    const double g = ((pixel >> 8) & 0xFF) * kByteUnit;
    const double b = (pixel & 0xFF) * kByteUnit;
    const double mx = std::fmax(r, std::fmax(g, b));
    const double mn = std::fmin(r, std::fmin(g, b));
    const double l = (mx + mn) * 0.5;
    const double span = l <= 0.5 ? mx + mn : 2.0 - (mx + mn);
    const double delta = mx - mn;
    double s = 0.0;
    double h = 0.0;
    // Greys skip this and keep hue and saturation 0, since delta is a divisor below.
    if (delta != 0.0) {
        s = AtMostOne(delta / span);
        // When two channels tie for the largest, either formula gives the same hue up to a whole
        // turn.
        if (mx == r)
            h = (2.0 * delta + g - b) / (6.0 * delta);
        else if (mx == g)
            h = (4.0 * delta + b - r) / (6.0 * delta);
        else
            h = (r - g) / (6.0 * delta); // negative when green exceeds red; the byte wraps
    }
    return (RoundToByte(h * 256.0) << 24) | (RoundToByte(s * 255.0) << 16) |
           (RoundToByte(l * 255.0) << 8) | (pixel >> 24);
}

uint32_t KRHSLToRGB(uint32_t hsl)
{
    const double h = (hsl >> 24) * 0.00390625;
    const double s = ((hsl >> 16) & 0xFF) * kByteUnit;
    const double l = ((hsl >> 8) & 0xFF) * kByteUnit;
    // Fully red packs as hue 85, saturation 255, lightness 128; here that gives m2 = 1 and m1 =
    // 1/255, and the pixel returns as 255, 1, 3.
    double m2 = l <= 0.5 ? l * (1.0 + s) : (s + l) - l * s;
    double m1 = 2.0 * l - m2;
    // The spans are taken before the limits below.
    const double d6 = (m2 - m1) * 6.0;
    const double d4 = (m2 - m1) * 4.0;
    const double d2 = (m2 - m1) * 2.0;
    m2 = AtMostOne(m2);
    m1 = AtMostOne(m1);
    double red, green, blue;
    if (h < 0.1666666667) {
        red = AtMostOne(m1 + d6 * h);
        green = m1;
        blue = m2;
    } else if (h < 0.3333333333) {
        red = m2;
        green = m1;
        blue = AtMostOne(m1 + d2 - d6 * h);
    } else if (h < 0.5) {
        red = m2;
        green = m1 + d6 * (h - 0.3333333333);
        blue = m1;
    } else if (h < 0.6666666667) {
        red = AtMostOne(m1 + d4 - d6 * h);
        green = m2;
        blue = m1;
    } else if (h < 0.8333333333) {
        red = m1;
        green = m2;
        blue = AtMostOne(m1 - d4 + d6 * h);
    } else {
        red = m1;
        green = AtMostOne(m1 + d6 - d6 * h);
        blue = m2;
    }
    return ((hsl & 0xFFu) << 24) | (RoundToByte(red * 255.0) << 16) |
           (RoundToByte(green * 255.0) << 8) | RoundToByte(blue * 255.0);
}
