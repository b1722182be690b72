/*
 * Computes single 32-bit pixels for the blend modes. PrepareSource32 does the conversion that
 * depends on the source alone, and BlendTarget32 builds the mode's full-strength target from it
 * and the destination, then lets KRMixPixel32 move the destination toward that target by the
 * weight. Dissolve and difference apply the weight in their own way and skip the mix. The HSV pair
 * works in integers, so a colour may come back slightly changed.
 */
#include "KRBlendMode.h"

#include "KRBlendTargets.h"
#include "KRBlendWeights.h"
#include "KRHSLConversion.h"
#include "KRRendererRandom.h"

namespace {

inline int32_t Channel(uint32_t p, int shift) { return static_cast<int32_t>((p >> shift) & 0xFF); }

// The weights add up to 100 and are not divided out, so values run to 25500 and serve only for
// comparison.
int32_t Luminance(uint32_t p)
{
    return 30 * Channel(p, 16) + 59 * Channel(p, 8) + 11 * Channel(p, 0);
}

// Each formula stays within 0 to 255, and ChannelsTarget relies on that: it shifts the result into
// place without a mask.
int32_t ChannelTarget(int mode, int32_t d, int32_t s)
{
    switch (mode) {
    case kBlendMultiply:
        // Shifting by 8 instead of dividing by 255 makes 255 times 255 give 254.
        return (d * s) >> 8;
    case kBlendScreen:
        return 255 - ((255 - d) * (255 - s)) / 255;
    case kBlendOverlay:
        // At d = 128 the factor 511 - 2d is 255 and the result is s, so the two halves meet. Hard
        // light is the same formula with d and s exchanged.
        return d > 127 ? 255 - ((255 - s) * (511 - 2 * d)) / 255 : (2 * d * s) / 255;
    case kBlendSoftLight:
        // Moves d at most about a quarter of the way to either end: d = 100 gives 138 under s =
        // 255 and 75 under s = 0.
        return s > 127 ? d + ((s - 128) * (255 - d)) / 510 : d - ((128 - s) * d) / 510;
    case kBlendHardLight:
        return s > 127 ? 255 - ((255 - d) * (511 - 2 * s)) / 255 : (2 * s * d) / 255;
    case kBlendDarken:
        return d < s ? d : s;
    default: // kBlendLighten
        return d > s ? d : s;
    }
}

uint32_t ChannelsTarget(int mode, uint32_t d, uint32_t s)
{
    uint32_t t = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        t |= static_cast<uint32_t>(ChannelTarget(mode, Channel(d, shift), Channel(s, shift)))
             << shift;
    return t;
}

// Not mixed: the source is scaled by the weight and the distance stored.
uint32_t Difference(uint32_t d, uint32_t s, int32_t w)
{
    if (w > KRBlend::kWhole)
        w = KRBlend::kWhole;
    uint32_t t = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // At half weight s = 200 becomes 100, and over d = 130 the result is 30. As the weight
        // nears 0 the result nears d itself.
        const int32_t sw = (Channel(s, shift) * w + 0x8000) >> 16;
        const int32_t diff = sw - Channel(d, shift);
        t |= static_cast<uint32_t>(diff < 0 ? -diff : diff) << shift;
    }
    return t;
}

} // namespace

uint32_t KRMixPixel32(uint32_t d, uint32_t s, int32_t w)
{
    // Whole weight also takes the top byte of s, unlike the partial weights below.
    if (w >= KRBlend::kWhole)
        return s;
    if (w < 1)
        return d;
    // Below whole the halved weight is at most 0x7FFF, so it fits the signed 16 bits.
    const int32_t h = static_cast<int16_t>(w >> 1);
    uint32_t r = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t dc = Channel(d, shift);
        int32_t v = dc + (((Channel(s, shift) - dc) * h + 0x4000) >> 15);
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        r |= static_cast<uint32_t>(v) << shift;
    }
    return r;
}

uint32_t KRRGBToHSV(uint32_t pixel)
{
    const int32_t r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    const int32_t mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int32_t mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int32_t c = mx - mn;
    // mx is 0 only when c is 0, so this never divides by zero.
    const int32_t s = c == 0 ? 0 : (c * 255) / mx;
    int32_t h = 0;
    if (s != 0) {
        if (r == mx)
            h = ((g - b) * 256) / (6 * c) + 85;
        else if (g != mx)
            h = ((r - g) * 256) / (6 * c);
        else
            h = ((b - r) * 256) / (6 * c) + 171;
    }
    return ((static_cast<uint32_t>(h) & 0xFF) << 24) | (static_cast<uint32_t>(s) << 16) |
           (static_cast<uint32_t>(mx) << 8) | (pixel >> 24);
}

uint32_t KRHSVToRGB(uint32_t hsv)
{
    const int32_t h = Channel(hsv, 24), s = Channel(hsv, 16), v = Channel(hsv, 8);
    const int32_t c = (s * v) / 255;
    const int32_t m = v - c;
    // A sixth of the circle is 256 / 6 hue steps, so (k * steps) >> 8 is the share of c covered.
    // Hue 106 at full saturation and value is 21 steps past red and gives green 125. No branch
    // goes beyond 42 steps, which keeps the sum at or below v.
    const int32_t k = 6 * c;
    int32_t r, g, b;
    if (h < 43) {
        r = m + ((k * h) >> 8), g = m, b = v;
    } else if (h < 85) {
        r = v, g = m, b = m + (((85 - h) * k) >> 8);
    } else if (h < 128) {
        r = v, g = m + (((h - 85) * k) >> 8), b = m;
    } else if (h < 171) {
        r = m + (((170 - h) * k) >> 8), g = v, b = m;
    } else if (h < 213) {
        r = m, g = v, b = m + (((h - 171) * k) >> 8);
    } else {
        r = m, g = m + (((255 - h) * k) >> 8), b = v;
    }
    return ((hsv & 0xFFu) << 24) | ((static_cast<uint32_t>(r) & 0xFF) << 16) |
           ((static_cast<uint32_t>(g) & 0xFF) << 8) | (static_cast<uint32_t>(b) & 0xFF);
}

namespace KRBlend {

// BlendTarget32 must be given the same mode, since only the field that mode reads is filled.
CModeSource PrepareSource32(int mode, uint32_t s)
{
    CModeSource out{s, 0, 0};
    switch (mode) {
    case kBlendColorHSL:
    case kBlendLightnessToHue:
        out.converted = KRRGBToHSL(s);
        break;
    case kBlendHue:
    case kBlendSaturation:
    case kBlendColor:
    case kBlendValue:
        out.converted = KRRGBToHSV(s);
        break;
    case kBlendLighterColor:
        out.luminance = Luminance(s);
        break;
    default:
        break;
    }
    return out;
}

uint32_t BlendTarget32(int mode, uint32_t d, const CModeSource& s, int32_t w)
{
    // Comes before the weight test, so the generator advances for every pixel. A weight of 0x8000
    // passes draws up to 0x8000, about half, and a whole weight passes all.
    if (mode == kBlendDissolve) {
        // Even a weight of 0 lets a pixel through when the draw is 0.
        KRRandomNext();
        const int32_t r = (KRRandomState() >> 12) & 0xFFFF;
        return r <= w ? s.pixel : d;
    }
    if (w < 1)
        return d;
    uint32_t t;
    switch (mode) {
    case kBlendColorHSL:
        t = KRHSLToRGB((KRRGBToHSL(d) & 0x0000FFFFu) | (s.converted & 0xFFFF0000u));
        break;
    case kBlendInvert:
        // The source colour plays no part; at half weight the channels all end up near 128.
        t = d ^ 0x00FFFFFFu;
        break;
    case kBlendLighterColor:
        // Chosen for the pixel as a whole, not by channel, and a tie keeps the destination.
        if (s.luminance <= Luminance(d))
            return d;
        t = s.pixel;
        break;
    case kBlendLightnessToHue:
        t = KRHSLToRGB((KRRGBToHSL(d) & 0x00FFFFFFu) | ((s.converted & 0x0000FF00u) << 16));
        break;
    case kBlendDifference:
        return Difference(d, s.pixel, w);
    case kBlendHue:
        // The HSV masks all keep the low byte of d, which carries the pixel's top byte through the
        // round trip.
        t = KRHSVToRGB((KRRGBToHSV(d) & 0x00FFFFFFu) | (s.converted & 0xFF000000u));
        break;
    case kBlendSaturation:
        if (SourceDrawsNothing(mode, s))
            return d;
        t = KRHSVToRGB((KRRGBToHSV(d) & 0xFF00FFFFu) | (s.converted & 0x00FF0000u));
        break;
    case kBlendColor:
        t = KRHSVToRGB((KRRGBToHSV(d) & 0x0000FFFFu) | (s.converted & 0xFFFF0000u));
        break;
    case kBlendValue:
        t = KRHSVToRGB((KRRGBToHSV(d) & 0xFFFF00FFu) | (s.converted & 0x0000FF00u));
        break;
    default:
        // ChannelTarget treats every mode it has no case for as lighten.
        t = ChannelsTarget(mode, d, s.pixel);
        break;
    }
    return KRMixPixel32(d, t, w);
}

} // namespace KRBlend
