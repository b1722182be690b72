// The solid-colour blenders with coverage: the only ones with the top-byte modes 19 to
// 21, and (with the pattern blender) the inline mix of the opaque path.
#include "KRBlendSpan32.h"

#include "KRBlendTargets.h"
#include "KRBlendWeights.h"
#include "KRSpanRuns.h"

using namespace KRBlend;

namespace {

constexpr uint32_t kTop = 0xFF000000u;

inline uint32_t WithTop(uint32_t p, uint32_t top) { return (p & 0x00FFFFFFu) | (top << 24); }

// Saturates at 255 so that adding to a nearly full top byte cannot wrap round: 200 + 100 gives
// 255, not 44.
inline uint32_t AddedTop(uint32_t p, uint32_t add)
{
    const uint32_t t = (p >> 24) + add;
    return t > 255 ? 255 : t;
}

// The opaque path's mix: no rounding term, the top byte kept. 0 < h < 0x8000. A colour
// of 0x00000000 takes its own form, which moves a channel c by (h c) >> 15 rounded down.
template <bool kZeroColor>
inline int32_t MixChannel(uint32_t d, uint32_t color, int shift, int32_t h)
{
    const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
    // Both forms shift down, but on opposite signs, so they can differ by one. Moving 5 halfway to
    // 0 (h = 0x4000) gives 5 - 2 = 3 in the zero form, while the general form shifts -2.5 down to
    // -3 and gives 2.
    return kZeroColor ? dc - ((h * dc) >> 15)
                      : dc + (((static_cast<int32_t>((color >> shift) & 0xFF) - dc) * h) >> 15);
}

template <bool kZeroColor> inline uint32_t MixInline(uint32_t d, uint32_t color, int32_t h)
{
    return (d & kTop) | static_cast<uint32_t>(MixChannel<kZeroColor>(d, color, 16, h)) << 16 |
           static_cast<uint32_t>(MixChannel<kZeroColor>(d, color, 8, h)) << 8 |
           static_cast<uint32_t>(MixChannel<kZeroColor>(d, color, 0, h));
}

// Coverage <= 0 is not stored at all; full coverage stores the colour whole. Shapes
// bring long runs of both, which go by a stretch at a time.
#if defined(__SSE2__)
// The same mix with the three channels (and the top byte, dropped) in 16-bit lanes:
// (2 (c - d) h) >> 16 is ((c - d) h) >> 15 rounded down, as is (2 d h) >> 16.
template <bool kZeroColor> struct CLaneMix {
    __m128i color;
    explicit CLaneMix(uint32_t c)
        : color(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(c)), _mm_setzero_si128()))
    {
    }
    uint32_t operator()(uint32_t d, int32_t h) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i d16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(d)), zero);
        // h below 0x8000 stays positive in a signed 16-bit lane, and the doubled differences lie
        // within -510 to 510, so the signed high half rounds down for both signs.
        const __m128i weight = _mm_set1_epi16(static_cast<int16_t>(h));
        const __m128i m =
            kZeroColor
                ? _mm_sub_epi16(d16, _mm_mulhi_epi16(_mm_slli_epi16(d16, 1), weight))
                : _mm_add_epi16(
                      d16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(color, d16), 1), weight));
        const uint32_t r = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(m, zero)));
        return (r & 0x00FFFFFFu) | (d & kTop);
    }
};
#else
template <bool kZeroColor> struct CLaneMix {
    uint32_t color;
    explicit CLaneMix(uint32_t c) : color(c) {}
    uint32_t operator()(uint32_t d, int32_t h) const { return MixInline<kZeroColor>(d, color, h); }
};
#endif

// Walks the span by coverage: full stretches are filled, empty ones skipped, and only the edge
// pixels between them are mixed one by one.
template <bool kZeroColor, bool kAccumulate>
void ColorOpaque(uint32_t* dst, uint32_t color, const int32_t* coverage, int count)
{
    // Full coverage adds 255 to the top byte, which saturates whatever was there, so the
    // accumulated result is one constant that can be filled without reading dst.
    const uint32_t full = kAccumulate ? color | kTop : color;
    const CLaneMix<kZeroColor> mix(color);
    int i = 0;
    while (i < count) {
        const int32_t c = coverage[i];
        if (c >= kWhole) {
            const int end = KRSpanRuns::WholeRunEnd(coverage, i + 1, count);
            KRSpanRuns::Fill(dst + i, end - i, full);
            i = end;
            continue;
        }
        if (c <= 0) {
            i = KRSpanRuns::EmptyRunEnd(coverage, i + 1, count);
            continue;
        }
        const uint32_t d = dst[i];
        // c is 1 to 0xFFFF here, so halving gives a Q15 weight below 0x8000, as the mix requires.
        // A c of 1 becomes 0 and leaves the channels as they are.
        const uint32_t m = mix(d, c >> 1);
        // The mix kept d's top byte, and the coverage as a byte is added to the old value: c =
        // 0x8000 adds 127, so a top byte of 100 becomes 227.
        dst[i] = kAccumulate ? WithTop(m, AddedTop(d, static_cast<uint32_t>((c * 255) >> 16))) : m;
        ++i;
    }
}

} // namespace

void KRBlendSpan32Color(KRBlendMode mode, int32_t opacity, uint32_t* dst, uint32_t color,
                        const int32_t* coverage, int16_t count)
{
    if (opacity == 0 || count <= 0)
        return;
    const bool opaque = opacity == kWhole;
    const CCoverage16 cov{coverage};
    switch (mode) {
    case kBlendNormal:
    case kBlendNormalAccumulate: {
        const bool accumulate = mode == kBlendNormalAccumulate;
        if (opaque) {
            // The whole word is tested, so black with a non-zero top byte takes the general form.
            if (color == 0)
                accumulate ? ColorOpaque<true, true>(dst, color, coverage, count)
                           : ColorOpaque<true, false>(dst, color, coverage, count);
            else
                accumulate ? ColorOpaque<false, true>(dst, color, coverage, count)
                           : ColorOpaque<false, false>(dst, color, coverage, count);
            return;
        }
        for (int i = 0; i < count; ++i) {
            // Away from an opacity of exactly 0x10000 there is no whole store: full coverage at
            // opacity 0x8000 weighs 0x8000 and is mixed like the edge pixels.
            const int32_t w = cov.Weight(i, opacity);
            if (w <= 0)
                continue;
            const uint32_t d = dst[i];
            const uint32_t m = KRMixPixel32(d, color, w);
            dst[i] = accumulate ? WithTop(m, AddedTop(d, CoverageByteOf(w))) : m;
        }
        return;
    }
    case kBlendSetCoverage:
    case kBlendAccumulateCoverage:
        for (int i = 0; i < count; ++i) {
            // Only the top byte changes; the colour is not used. Uncovered pixels are not skipped:
            // setting writes 0 into their top byte, while accumulating adds 0 and leaves them as
            // they were. Full coverage gives 255 at full opacity and 127 at opacity 0x8000.
            const uint32_t b = CoverageByteOf(opaque ? cov.Opaque(i) : cov.Weight(i, opacity));
            dst[i] = WithTop(dst[i], mode == kBlendSetCoverage ? b : AddedTop(dst[i], b));
        }
        return;
    default:
        if (IsTargetMode(mode))
            BlendTargetsOfColor(mode, opacity, dst, color, cov, count);
        return;
    }
}

void KRBlendSpan32ColorMask8(KRBlendMode mode, int32_t opacity, uint32_t* dst, uint32_t color,
                             const uint8_t* coverage, int16_t count)
{
    if (opacity == 0 || count <= 0)
        return;
    const bool opaque = opacity == kWhole;
    switch (mode) {
    case kBlendNormal:
    case kBlendNormalAccumulate: {
        const bool accumulate = mode == kBlendNormalAccumulate;
        for (int i = 0; i < count; ++i) {
            const uint32_t b = coverage[i];
            if (b == 0)
                continue;
            const uint32_t d = dst[i];
            const int32_t w = opaque ? ByteOpaque(b) : ByteWeight(b, opacity);
            const uint32_t m = KRMixPixel32(d, color, w);
            // The raw byte is added whatever the opacity.
            dst[i] = accumulate ? WithTop(m, AddedTop(d, b)) : m;
        }
        return;
    }
    // In both coverage modes the opacity only decides whether anything is drawn: a byte of 128 at
    // opacity 0x8000 is stored as 128, not scaled as in KRBlendSpan32Color.
    case kBlendSetCoverage:
        for (int i = 0; i < count; ++i)
            dst[i] = WithTop(dst[i], coverage[i]);
        return;
    case kBlendAccumulateCoverage:
        for (int i = 0; i < count; ++i)
            dst[i] = WithTop(dst[i], AddedTop(dst[i], coverage[i]));
        return;
    default:
        if (IsTargetMode(mode))
            BlendTargetsOfColor(mode, opacity, dst, color, CCoverage8{coverage}, count);
        return;
    }
}

void KRBlendSpan32ColorPattern(int32_t opacity, uint32_t* dst, uint32_t color,
                               const int32_t* coverage, int16_t count, const uint8_t* pattern,
                               uint16_t length, uint16_t index)
{
    if (opacity == 0 || count <= 0 || length == 0)
        return;
    const CCoverage16 cov{coverage};
    // One modulo brings the start into the pattern, then a compare wraps it: length 3 and index 7
    // read entries 1, 2, 0, 1. The step sits in the loop header so that skipped pixels advance the
    // pattern too.
    uint32_t at = index % length;
    for (int i = 0; i < count; ++i, at = at + 1 == length ? 0 : at + 1) {
        if (pattern[at] == 0)
            continue;
        if (opacity != kWhole) {
            dst[i] = KRMixPixel32(dst[i], color, cov.Weight(i, opacity));
            continue;
        }
        // At full opacity this follows the rules of ColorOpaque a pixel at a time: a whole store
        // takes the colour's top byte, a mix keeps that of dst.
        const int32_t c = coverage[i];
        if (c <= 0)
            continue;
        if (c >= kWhole)
            dst[i] = color;
        else
            dst[i] = color == 0 ? MixInline<true>(dst[i], color, c >> 1)
                                : MixInline<false>(dst[i], color, c >> 1);
    }
}
