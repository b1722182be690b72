/*
 * Blends spans of 16-bit pixels, five bits a channel under a top bit. Each public function pairs a
 * source adapter with a coverage adapter and hands them to Blend, which picks the normal or the
 * multiply loop; both loops turn coverage and opacity into a weight and leave the mixing to
 * KRMixPixel16. Modes other than normal, normal-accumulate and multiply leave the span untouched.
 * Solid colours at whole opacity have loops of their own for the normal modes, and these differ
 * slightly in rounding and in the top bit.
 */
#include "KRBlendSpan16.h"

#include "KRBlendWeights.h"

using namespace KRBlend;

namespace {

constexpr uint16_t kTopBit = 0x8000;
constexpr int kShifts[3] = {10, 5, 0}; // red 0x7C00, green 0x03E0, blue 0x001F

inline int32_t Channel(uint16_t p, int shift) { return (p >> shift) & 0x1F; }

// The multiply target keeps the source's top bit.
inline uint16_t MultiplyTarget(uint16_t d, uint16_t s)
{
    uint16_t t = s & kTopBit;
    // The shift by 5 makes 31 times 31 give 30, so multiplying by full white darkens a full
    // channel by one.
    for (int shift : kShifts)
        t |= static_cast<uint16_t>(((Channel(d, shift) * Channel(s, shift)) >> 5) << shift);
    return t;
}

template <class Coverage, class Source>
void BlendNormal(int32_t opacity, uint16_t* dst, const Source& src, const Coverage& cov, int count)
{
    for (int i = 0; i < count; ++i) {
        // Whole opacity needs no scaling, so the coverage alone gives the weight.
        const int32_t w = opacity == kWhole ? cov.Opaque(i) : cov.Weight(i, opacity);
        if (w > 0)
            dst[i] = KRMixPixel16(dst[i], src.At(i), w);
    }
}

template <class Coverage, class Source>
void BlendMultiply(int32_t opacity, uint16_t* dst, const Source& src, const Coverage& cov,
                   int count)
{
    for (int i = 0; i < count; ++i) {
        const int32_t w = cov.Weight(i, opacity);
        if (w > 0)
            dst[i] = KRMixPixel16(dst[i], MultiplyTarget(dst[i], src.At(i)), w);
    }
}

template <class Coverage, class Source>
void Blend(KRBlendMode mode, int32_t opacity, uint16_t* dst, const Source& src, const Coverage& cov,
           int16_t count)
{
    if (opacity == 0 || count <= 0)
        return;
    // There is no final else: an unsupported mode falls out here without writing.
    if (mode == kBlendNormal || mode == kBlendNormalAccumulate)
        BlendNormal(opacity, dst, src, cov, count);
    else if (mode == kBlendMultiply)
        BlendMultiply(opacity, dst, src, cov, count);
}

// The opaque path of the 16.16 colour blender mixes inline, without the rounding term.
template <bool kZeroColor>
void ColorOpaque(uint16_t* dst, uint16_t color, const int32_t* coverage, int count)
{
    for (int i = 0; i < count; ++i) {
        const int32_t c = coverage[i];
        if (c <= 0)
            continue;
        // Whole coverage stores the colour with its own top bit, while partial coverage keeps the
        // destination's.
        if (c >= kWhole) {
            dst[i] = color;
            continue;
        }
        const int32_t h = c >> 1;
        const uint16_t d = dst[i];
        uint16_t r = d & kTopBit;
        for (int shift : kShifts) {
            const int32_t dc = Channel(d, shift);
            // The two forms round differently, so they can't be merged: for dc = 31 at half
            // coverage the first gives 31 - 15 = 16, the second with a zero colour 31 - 16 = 15,
            // because the shift rounds a negative product down.
            const int32_t v = kZeroColor ? dc - ((h * dc) >> 15)
                                         : dc + ((h * (Channel(color, shift) - dc)) >> 15);
            r |= static_cast<uint16_t>(v << shift);
        }
        dst[i] = r;
    }
}

} // namespace

uint16_t KRMixPixel16(uint16_t d, uint16_t s, int32_t w)
{
    // Only here does the top bit of s get through, and with it the one MultiplyTarget took from
    // the source; any partial weight keeps that of d.
    if (w >= kWhole)
        return s;
    if (w <= 0)
        return d;
    const int32_t h = static_cast<int16_t>(w >> 1);
    uint16_t r = d & kTopBit;
    for (int shift : kShifts) {
        const int32_t dc = Channel(d, shift);
        // The added 0x4000 rounds to nearest: from 0 to 31 at half weight gives 16, where
        // ColorOpaque gives 15.
        const int32_t v = dc + (((Channel(s, shift) - dc) * h + 0x4000) >> 15);
        r |= static_cast<uint16_t>((v < 0 ? 0 : v) << shift);
    }
    return r;
}

void KRBlendSpan16Image(KRBlendMode mode, int32_t opacity, uint16_t* dst, const uint16_t* src,
                        const int32_t* coverage, int16_t count)
{
    Blend(mode, opacity, dst, CImageSource<uint16_t>{src}, CCoverage16{coverage}, count);
}

void KRBlendSpan16ImageMask8(KRBlendMode mode, int32_t opacity, uint16_t* dst, const uint16_t* src,
                             const uint8_t* coverage, int16_t count)
{
    Blend(mode, opacity, dst, CImageSource<uint16_t>{src}, CCoverage8{coverage}, count);
}

void KRBlendSpan16ImageTopBit(KRBlendMode mode, int32_t opacity, uint16_t* dst, const uint16_t* src,
                              int16_t count)
{
    // The same pixels give both the colour and the coverage.
    Blend(mode, opacity, dst, CImageSource<uint16_t>{src}, CTopBitCoverage{src}, count);
}

void KRBlendSpan16ColorTopBit(KRBlendMode mode, int32_t opacity, uint16_t* dst,
                              const uint16_t* mask, int16_t count, uint16_t color)
{
    // Here the coverage comes from a separate row of 16-bit pixels, and the colour is fixed.
    Blend(mode, opacity, dst, CColorSource<uint16_t>{color}, CTopBitCoverage{mask}, count);
}

void KRBlendSpan16Color(KRBlendMode mode, int32_t opacity, uint16_t* dst, uint16_t color,
                        const int32_t* coverage, int16_t count)
{
    // Lower opacity and multiply go through Blend and so through the rounded mix; the same partial
    // coverage can give a channel one step apart on the two routes.
    if (opacity == kWhole && count > 0 &&
        (mode == kBlendNormal || mode == kBlendNormalAccumulate)) {
        if (color == 0)
            ColorOpaque<true>(dst, color, coverage, count);
        else
            ColorOpaque<false>(dst, color, coverage, count);
        return;
    }
    Blend(mode, opacity, dst, CColorSource<uint16_t>{color}, CCoverage16{coverage}, count);
}

void KRBlendSpan16ColorMask8(KRBlendMode mode, int32_t opacity, uint16_t* dst, uint16_t color,
                             const uint8_t* coverage, int16_t count)
{
    // Byte 255 stores the colour's channels under the destination's own top bit.
    if (opacity == kWhole && count > 0 &&
        (mode == kBlendNormal || mode == kBlendNormalAccumulate)) {
        const uint16_t channels = color & ~kTopBit;
        for (int i = 0; i < count; ++i) {
            const uint8_t b = coverage[i];
            // 255 * 257 is 65535, one short of whole, so a full byte needs this case to store the
            // colour exactly. The largest other weight is 254 * 257 = 65278, which means
            // KRMixPixel16 keeps the destination's top bit there too.
            if (b == 255)
                dst[i] = static_cast<uint16_t>((dst[i] & kTopBit) | channels);
            else if (b != 0)
                dst[i] = KRMixPixel16(dst[i], color, b * 257);
        }
        return;
    }
    Blend(mode, opacity, dst, CColorSource<uint16_t>{color}, CCoverage8{coverage}, count);
}

void KRBlendSpan16ColorInverseMask8(KRBlendMode mode, int32_t opacity, uint16_t* dst,
                                    uint16_t color, const uint8_t* mask, int16_t count)
{
    Blend(mode, opacity, dst, CColorSource<uint16_t>{color}, CInverseCoverage8{mask}, count);
}

void KRBlendSpan16ColorFlat(KRBlendMode mode, int32_t opacity, uint16_t* dst, uint16_t color,
                            int16_t count)
{
    Blend(mode, opacity, dst, CColorSource<uint16_t>{color}, CFlatCoverage{}, count);
}
