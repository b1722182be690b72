/*
 * Mixes, filters and stretches 32-bit pixels channel by channel. Most of the work exists twice, as
 * plain integer code that imitates 16-bit lanes and as MMX code, arranged so that both reach the
 * same pixels; a change to one form has to be made in the other. The public functions ask
 * KRProcessorHasMMX at each call and choose. A second group of stretchers goes through
 * ResampleRow, which knows the source width and repeats the last column, and these differ in how
 * they store a result.
 */
#include "KRPixelEffects.h"

#include <mmintrin.h>

#include "KRMemFill.h"
#include "KRPixelEffectPaths.h"
#include "KRPixelFX.h"
#include "KRPlatform.h"

// ---- Plain form: 16-bit lanes emulated channel by channel.

namespace KRPixelPlain {

namespace {
inline uint32_t Channel(uint32_t p, int c) { return (p >> (8 * c)) & 0xFFu; }

// ((d << 8) + (s - d) * w) >> 8 in a 16-bit lane.
inline uint32_t MixLane(uint32_t s, uint32_t d, uint16_t w)
{
    // The difference may wrap below zero, and the wrap cancels out in the sum. For s = 100, d =
    // 200 and w = 128 the product is 52736, and 51200 + 52736 wraps to 38400, which is 150 after
    // the shift.
    const uint16_t product = static_cast<uint16_t>((s - d) * w);
    const uint16_t sum = static_cast<uint16_t>((d << 8) + product);
    return sum >> 8;
}

// Weights run from 0, which keeps d, to 256, which gives s exactly. At 255 a channel going from 0
// to 255 reaches 254. Alpha is mixed like the colours.
inline uint32_t Mix(uint32_t s, uint32_t d, int32_t weight)
{
    const uint16_t w = static_cast<uint16_t>(weight);
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c)
        r |= MixLane(Channel(s, c), Channel(d, c), w) << (8 * c);
    return r;
}

// a + ((b - a) * f >> 8) in a 16-bit lane, kept to its low byte.
inline uint32_t LerpLane(uint32_t a, uint32_t b, uint16_t f)
{
    const uint16_t product = static_cast<uint16_t>((b - a) * f);
    // The mask removes the carry of a falling step: from 200 to 100 with f = 128 the product's
    // high byte is 206, and 200 + 206 = 406 keeps 150 in its low byte.
    return (a + (product >> 8)) & 0xFFu;
}

// The sum in 32 bits: 8.8 values near the top of the range would wrap in 16.
inline uint32_t Filter16(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t r = 0;
    for (int half = 0; half < 2; ++half) {
        const int shift = 16 * half;
        // The sum reaches at most 4 * 65535, so after the shift by two it fits its half again
        // without touching the neighbour.
        const uint32_t sum =
            ((a >> shift) & 0xFFFFu) + 2 * ((b >> shift) & 0xFFFFu) + ((c >> shift) & 0xFFFFu);
        r |= (sum >> 2) << shift;
    }
    return r;
}
} // namespace

// Weights three samples 1, 2, 1 and divides by 4, for four 16-bit channels packed as two in low
// and two in high.
void FilterPixel121(TKRSample16x4& out, const TKRSample16x4& a, const TKRSample16x4& b,
                    const TKRSample16x4& c)
{
    out.low = Filter16(a.low, b.low, c.low);
    out.high = Filter16(a.high, b.high, c.high);
}

void BlendPixel(uint32_t* destination, uint32_t source, int32_t weight)
{
    *destination = Mix(source, *destination, weight);
}

// Each pixel is weighted by its own source alpha. The groups of four follow the MMX form; the
// remainder gives the same arithmetic one pixel at a time.
void BlendRow(uint32_t* d, const uint32_t* s, int32_t count)
{
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
        for (int k = 0; k < 4; ++k)
            d[i + k] = Mix(s[i + k], d[i + k], static_cast<int32_t>(s[i + k] >> 24));
    for (; i < count; ++i)
        BlendPixel(d + i, s[i], static_cast<int32_t>(s[i] >> 24));
}

void BlendRowOpacity(uint32_t* d, const uint32_t* s, int32_t count, int32_t opacity)
{
    const uint16_t op16 = static_cast<uint16_t>(opacity);
    int32_t i = 0;
    for (; count - i >= 4; i += 4) {
        for (int k = 0; k < 4; ++k) {
            // Kept to 16 bits as in the MMX lane. With opacity from 0 to 256 the product is at
            // most 255 * 256 = 65280, so nothing is cut off and the wider sum in the remainder
            // loop agrees.
            const uint16_t a = static_cast<uint16_t>((s[i + k] >> 24) * op16);
            d[i + k] = Mix(s[i + k], d[i + k], a >> 8);
        }
    }
    for (; i < count; ++i) {
        const uint32_t a = (s[i] >> 24) * static_cast<uint32_t>(opacity);
        BlendPixel(d + i, s[i], static_cast<int32_t>(a >> 8));
    }
}

// Resamples between two rows at a 16.16 position. The position 0x18000 means column 1 and fraction
// 0x80, half way to column 2. Column i + 1 is read even where the fraction is 0, so both rows need
// a readable pixel after the last column reached.
void StretchRow(const uint32_t* upper, const uint32_t* lower, int32_t fy, int32_t position,
                int32_t step, uint32_t* output, int32_t count)
{
    const uint16_t vy = static_cast<uint16_t>(fy);
    // Unsigned, so the final addition may wrap without undefined behaviour.
    uint32_t pos = static_cast<uint32_t>(position);
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t i = pos >> 16;
        const uint16_t fx = static_cast<uint16_t>((pos >> 8) & 0xFFu);
        uint32_t r = 0;
        for (int c = 0; c < 4; ++c) {
            // Horizontal first, then vertical. Both steps truncate, so swapping them could change
            // the result.
            const uint32_t top = LerpLane(Channel(upper[i], c), Channel(upper[i + 1], c), fx);
            const uint32_t bottom = LerpLane(Channel(lower[i], c), Channel(lower[i + 1], c), fx);
            r |= LerpLane(top, bottom, vy) << (8 * c);
        }
        output[k] = r;
        pos += static_cast<uint32_t>(step);
    }
}

} // namespace KRPixelPlain

// ---- MMX form. Every routine ends the MMX state before it returns: the registers are
// those of the floating-point stack.

namespace KRPixelMMX {

namespace {
inline __m64 Unpack(uint32_t p)
{
    // Widens the four bytes to 16-bit lanes, the lowest byte in the lowest lane.
    return _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(p)), _mm_setzero_si64());
}
inline uint32_t Pack(__m64 v)
{
    // Narrows with saturation; Mix and Lerp leave values from 0 to 255, which pass unchanged.
    return static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_packs_pu16(v, _mm_setzero_si64())));
}

inline __m64 Mix(__m64 s, __m64 d, __m64 w)
{
    // The same wrapping arithmetic as MixLane in the plain form, on four lanes at once. The low
    // half of the product is the same for signed and unsigned lanes.
    return _mm_srli_pi16(_mm_add_pi16(_mm_slli_pi16(d, 8), _mm_mullo_pi16(_mm_sub_pi16(s, d), w)),
                         8);
}

inline __m64 Weight(int32_t w) { return _mm_set1_pi16(static_cast<short>(w)); }

inline void MixOne(uint32_t* d, uint32_t s, __m64 w) { *d = Pack(Mix(Unpack(s), Unpack(*d), w)); }

inline __m64 Lerp(__m64 a, __m64 b, __m64 f, __m64 lowBytes)
{
    // Without the mask, the carry of a falling step would stay in the lane and saturate in Pack.
    return _mm_and_si64(_mm_add_pi16(a, _mm_srli_pi16(_mm_mullo_pi16(_mm_sub_pi16(b, a), f), 8)),
                        lowBytes);
}

inline __m64 Load64(const TKRSample16x4& s)
{
    // The first argument is the upper half, so low stays in the lower lanes, where FilterPixel121
    // reads it back.
    return _mm_set_pi32(static_cast<int>(s.high), static_cast<int>(s.low));
}

inline __m64 AlphaWeight(uint32_t p) { return Weight(static_cast<int32_t>(p >> 24)); }

// Two neighbouring pixels in one register, each mixed with its own weight.
inline void MixTwo(uint32_t* d, const uint32_t* s, __m64 w0, __m64 w1)
{
    const __m64 zero = _mm_setzero_si64();
    // Both source and both destination pixels are loaded before the first store.
    const __m64 sp = _mm_set_pi32(static_cast<int>(s[1]), static_cast<int>(s[0]));
    const __m64 dp = _mm_set_pi32(static_cast<int>(d[1]), static_cast<int>(d[0]));
    const __m64 r0 = Mix(_mm_unpacklo_pi8(sp, zero), _mm_unpacklo_pi8(dp, zero), w0);
    const __m64 r1 = Mix(_mm_unpackhi_pi8(sp, zero), _mm_unpackhi_pi8(dp, zero), w1);
    const __m64 packed = _mm_packs_pu16(r0, r1);
    d[0] = static_cast<uint32_t>(_mm_cvtsi64_si32(packed));
    d[1] = static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(packed, 32)));
}
} // namespace

KR_MMX_LOOP void FilterPixel121(TKRSample16x4& out, const TKRSample16x4& a, const TKRSample16x4& b,
                                const TKRSample16x4& c)
{
    // (a + 2b + c) >> 2 is ((((a + c) >> 1) + b) >> 1); each halving sum is taken as
    // (x & y) + ((x ^ y) >> 1), which never leaves its 16-bit lane.
    const __m64 va = Load64(a), vb = Load64(b), vc = Load64(c);
    // With lanes 65535 and 65533 a direct sum would overflow; here 65533 + (2 >> 1) gives 65534.
    // Both halvings round down, which equals one shift by two as in the plain form.
    const __m64 ac = _mm_add_pi16(_mm_and_si64(va, vc), _mm_srli_pi16(_mm_xor_si64(va, vc), 1));
    const __m64 r = _mm_add_pi16(_mm_and_si64(ac, vb), _mm_srli_pi16(_mm_xor_si64(ac, vb), 1));
    out.low = static_cast<uint32_t>(_mm_cvtsi64_si32(r));
    out.high = static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(r, 32)));
    // Needed before any floating-point code runs again, and placed after the last use of an MMX
    // register.
    _mm_empty();
}

KR_MMX_LOOP void BlendPixel(uint32_t* destination, uint32_t source, int32_t weight)
{
    MixOne(destination, source, Weight(weight));
    _mm_empty();
}

KR_MMX_LOOP void BlendRow(uint32_t* d, const uint32_t* s, int32_t count)
{
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
        for (int k = 0; k < 4; k += 2)
            MixTwo(d + i + k, s + i + k, AlphaWeight(s[i + k]), AlphaWeight(s[i + k + 1]));
    for (; i < count; ++i)
        MixOne(d + i, s[i], AlphaWeight(s[i]));
    // Called once for the whole row rather than for each pixel; MixOne and MixTwo leave the state
    // open for that reason.
    _mm_empty();
}

KR_MMX_LOOP void BlendRowOpacity(uint32_t* d, const uint32_t* s, int32_t count, int32_t opacity)
{
    const __m64 op = Weight(opacity);
    int32_t i = 0;
    for (; count - i >= 4; i += 4) {
        for (int k = 0; k < 4; k += 2) {
            // Alpha times opacity in 16-bit lanes.
            const __m64 a0 = _mm_srli_pi16(_mm_mullo_pi16(AlphaWeight(s[i + k]), op), 8);
            const __m64 a1 = _mm_srli_pi16(_mm_mullo_pi16(AlphaWeight(s[i + k + 1]), op), 8);
            MixTwo(d + i + k, s + i + k, a0, a1);
        }
    }
    for (; i < count; ++i) {
        const uint32_t a = (s[i] >> 24) * static_cast<uint32_t>(opacity);
        MixOne(d + i, s[i], Weight(static_cast<int32_t>(a >> 8)));
    }
    _mm_empty();
}

KR_MMX_LOOP void StretchRow(const uint32_t* upper, const uint32_t* lower, int32_t fy,
                            int32_t position, int32_t step, uint32_t* output, int32_t count)
{
    // One mask for the whole row, handed to each Lerp so that it need not be rebuilt.
    const __m64 lowBytes = _mm_set1_pi16(0x00FF);
    const __m64 vy = Weight(fy);
    uint32_t pos = static_cast<uint32_t>(position);
    for (int32_t k = 0; k < count; ++k) {
        // The same position arithmetic as in the plain form, including the read of column i + 1.
        const uint32_t i = pos >> 16;
        const __m64 fx = Weight(static_cast<int32_t>((pos >> 8) & 0xFFu));
        const __m64 top = Lerp(Unpack(upper[i]), Unpack(upper[i + 1]), fx, lowBytes);
        const __m64 bottom = Lerp(Unpack(lower[i]), Unpack(lower[i + 1]), fx, lowBytes);
        output[k] = Pack(Lerp(top, bottom, vy, lowBytes));
        pos += static_cast<uint32_t>(step);
    }
    _mm_empty();
}

} // namespace KRPixelMMX

// ---- The public routines.

void KRFilterPixel121(TKRSample16x4& out, const TKRSample16x4& a, const TKRSample16x4& b,
                      const TKRSample16x4& c)
{
    if (KRProcessorHasMMX())
        KRPixelMMX::FilterPixel121(out, a, b, c);
    else
        KRPixelPlain::FilterPixel121(out, a, b, c);
}

// Despite its name this works on any processor, falling back to the plain form.
void KRBlendPixelMMX(uint32_t* destination, uint32_t source, int32_t weight)
{
    if (KRProcessorHasMMX())
        KRPixelMMX::BlendPixel(destination, source, weight);
    else
        KRPixelPlain::BlendPixel(destination, source, weight);
}

// The count comes by pointer and is read without a test; zero or less draws nothing.
void KRBlendRowBySourceAlpha(uint32_t* destination, const uint32_t* source, const int32_t* count)
{
    if (KRProcessorHasMMX())
        KRPixelMMX::BlendRow(destination, source, *count);
    else
        KRPixelPlain::BlendRow(destination, source, *count);
}

void KRBlendRowBySourceAlphaOpacity(uint32_t* destination, const uint32_t* source,
                                    const int32_t* count, const int32_t* opacity)
{
    if (KRProcessorHasMMX())
        KRPixelMMX::BlendRowOpacity(destination, source, *count, *opacity);
    else
        KRPixelPlain::BlendRowOpacity(destination, source, *count, *opacity);
}

void KRStretchRowBilinearMMX(const uint32_t* upper, const uint32_t* lower, int32_t verticalFraction,
                             int32_t position, int32_t step, uint32_t* output, int32_t count)
{
    if (KRProcessorHasMMX())
        KRPixelMMX::StretchRow(upper, lower, verticalFraction, position, step, output, count);
    else
        KRPixelPlain::StretchRow(upper, lower, verticalFraction, position, step, output, count);
}

namespace {
// Arithmetic shift for the column; the last column repeats.
template <typename Store>
void ResampleRow(uint32_t* output, const uint32_t* upper, const uint32_t* lower, int32_t position,
                 int32_t sourceWidth, int32_t count, int32_t fy, int32_t step, Store store)
{
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = position >> 16;
        // At the last column both neighbours are the same pixel, so no column beyond sourceWidth -
        // 1 is read on the right. This is what StretchRow leaves to its caller.
        const int32_t j = i < sourceWidth - 1 ? i + 1 : i;
        // The top eight bits of the fraction, 0 to 255.
        const int32_t fx = (position & 0xFFFF) >> 8;
        store(output + k, KRBilinearPixel(upper[i], upper[j], lower[i], lower[j], fx, fy));
        // Added as unsigned, because the step after the last pixel may pass the signed range.
        position =
            static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(step));
    }
}
} // namespace

void TKRPixelFX::StretchRowBilinear(uint32_t* output, const uint32_t* upper, const uint32_t* lower,
                                    int32_t position, int32_t sourceWidth, int32_t count,
                                    int32_t verticalFraction, int32_t step)
{
    ResampleRow(output, upper, lower, position, sourceWidth, count, verticalFraction, step,
                [](uint32_t* out, uint32_t r) { *out = r; });
}

void TKRPixelFX::StretchRowBilinearOver(uint32_t* output, const uint32_t* upper,
                                        const uint32_t* lower, int32_t position,
                                        int32_t sourceWidth, int32_t count,
                                        int32_t verticalFraction, int32_t step)
{
    ResampleRow(output, upper, lower, position, sourceWidth, count, verticalFraction, step,
                [](uint32_t* out, uint32_t r) {
                    *out = KRBlendPixel(r, *out, static_cast<int32_t>(r >> 24));
                });
}

void KRStretchRowBilinearOverMMX(uint32_t* output, const uint32_t* upper, const uint32_t* lower,
                                 int32_t position, int32_t sourceWidth, int32_t count,
                                 int32_t verticalFraction, int32_t step)
{
    ResampleRow(
        output, upper, lower, position, sourceWidth, count, verticalFraction, step,
        [](uint32_t* out, uint32_t r) { KRBlendPixelMMX(out, r, static_cast<int32_t>(r >> 24)); });
}
