/*
 * Draws linear ramps of colour and weight into 32-bit pixel maps. The effect routines unpack a
 * parameter block, work out weights and colours at the edges of the clip rectangle and hand that
 * rectangle to a drawing routine as if it were a whole gradient. The drawing routines cut the
 * rectangle to the map but start their steppers at the first visible row or column of the uncut
 * length, so cutting does not shift the ramp. TKRLineStepper walks a value in whole numbers,
 * without a division per step. A weight says how much of the existing pixel stays.
 */
#include "KRGradientEffects.h"

#include <algorithm>
#include <cmath>

#include "KRPixelFXInternal.h"

using namespace KRPixelFXDetail;

namespace {

// Truncation towards zero, held to 32 bits (a NaN gives 0).
int32_t TruncToInt(double v)
{
    // Only a NaN differs from itself.
    if (!(v == v))
        return 0;
    // Tested before the cast, which is undefined for a double outside the int32_t range.
    if (v <= -2147483648.0)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// A weight beyond the ends of the mix would extrapolate: held to 0..256.
inline int32_t MixWeight(int32_t w) { return w < 0 ? 0 : (w > 256 ? 256 : w); }

inline uint32_t JoinChannels(int32_t red, int32_t green, int32_t blue)
{
    // Channels are stepped in place, so red runs up to 0xFF0000 and the bits below its byte are a
    // fraction that the mask drops. Halfway from 0 to 0xFF0000 is 0x7F8000, which gives 0x7F0000.
    return (static_cast<uint32_t>(red) & 0xFF0000u) | (static_cast<uint32_t>(green) & 0xFF00u) |
           (static_cast<uint32_t>(blue) & 0xFFu);
}

// The part of [first, first + count) that lies in [low, high), as offsets from first.
struct TSpan {
    int64_t begin;
    int64_t end;
    bool Empty() const { return end <= begin; }
};
TSpan Inside(int64_t first, int64_t count, int64_t low, int64_t high)
{
    // With first = -10, count = 100 and a range of 0 to 50 the span is 10 to 60. A rectangle with
    // its edges reversed has a negative count and comes out empty.
    TSpan s{0, count};
    if (low - first > s.begin)
        s.begin = low - first;
    if (high - first < s.end)
        s.end = high - first;
    return s;
}

// Each pixel p of the row becomes mix(p, colour, w): the colour at 0, p from 255 on.
// The rows end with Done on every path: the packed mixer's set-up may sit above the
// row's own tests.
template <class M> KR_MMX_LOOP void GradientRow(uint32_t* d, int64_t n, uint32_t colour, int32_t w)
{
    if (w == 0) {
        KRFillPixels32(colour, d, static_cast<int32_t>(n));
    } else if (w < 255) {
        for (int64_t i = 0; i < n; ++i)
            d[i] = M::Mix(d[i], colour, w);
    }
    M::Done();
}

template <class M>
KR_MMX_LOOP void RampRow(uint32_t* d, const uint32_t* s, int64_t n, uint32_t colour, int32_t w)
{
    // No shortcut for the end weights as in GradientRow: the result goes to another map, so pixels
    // must be written even where the mix keeps them.
    for (int64_t i = 0; i < n; ++i)
        d[i] = M::Mix(s[i], colour, w);
    M::Done();
}

// The four steppers of a gradient: weight, red, green and blue.
struct TGradientSteppers {
    // All four share the same length and starting step and must be advanced together, once per row
    // or pixel.
    TKRLineStepper weight, red, green, blue;
    TGradientSteppers(int32_t w0, int32_t w1, uint32_t c0, uint32_t c1, int64_t n, int64_t first)
        : weight(w0, w1, n, first), red(int32_t(c0 & 0xFF0000u), int32_t(c1 & 0xFF0000u), n, first),
          green(int32_t(c0 & 0xFF00u), int32_t(c1 & 0xFF00u), n, first),
          blue(int32_t(c0 & 0xFFu), int32_t(c1 & 0xFFu), n, first)
    {
    }
    uint32_t Colour() const { return JoinChannels(red.Value(), green.Value(), blue.Value()); }
    // Held when read, not at the ends of the ramp, so a weight running from -100 to 400 keeps its
    // slope in between.
    int32_t Weight() const { return MixWeight(weight.Value()); }
    void Advance()
    {
        weight.Advance();
        red.Advance();
        green.Advance();
        blue.Advance();
    }
};

inline bool Is32(const TKRPixelBufferInfo* map) { return Usable(map) && map->depth == 32; }

} // namespace

// ---- The stepper

TKRLineStepper::TKRLineStepper(int32_t u0, int32_t u1, int64_t n, int64_t first)
{
    // A length of at least 1 keeps the divisions below valid, and first is kept to a step that
    // exists.
    if (n < 1)
        n = 1;
    if (first < 0)
        first = 0;
    if (first > n - 1)
        first = n - 1;
    // The difference of two 32-bit values can need 33 bits.
    const int64_t delta = int64_t(u1) - u0;
    // A step is fSmall, or fBig where the rounding error has built up. From 0 to 10 in 4 steps:
    // fSmall is 2, the remainder 2 and fBig 3, giving 0, 3, 5, 8. The end value belongs to step n,
    // which is not drawn.
    fSmall = delta / n;
    const int64_t r = delta % n;
    // Division truncates towards zero, so the bigger step lies further out on the side of delta:
    // -10 / 4 gives -2 and -3.
    fBig = delta > 0 ? fSmall + 1 : fSmall - 1;
    fIncrement = delta > 0 ? 2 * r : -2 * r;
    fCount = n;
    // After k steps the big steps taken are floor((2 |r| k + n) / 2n): with
    // |r| k = Q n + R that is Q, and one more when 2R >= n. The error is what is left
    // over, moved on by one step. |r| k stays below 2^64 for n up to 2^32.
    const uint64_t product = uint64_t(fIncrement / 2) * uint64_t(first);
    // In the 0 to 10 example with first = 3 the product is 6, so quotient 1 and remainder 2. As 2
    // * 2 >= 4 there is one more big step, and the value is 3 * 2 + 2 = 8, the same as stepping
    // there.
    const uint64_t quotient = product / uint64_t(n);
    const int64_t remainder = int64_t(product % uint64_t(n));
    const bool extra = 2 * remainder >= n;
    const int64_t bigSteps = int64_t(quotient) + (extra ? 1 : 0);
    const int64_t left = 2 * remainder + n - (extra ? 2 * n : 0);
    fValue = u0 + first * fSmall + (delta > 0 ? bigSteps : -bigSteps);
    fError = left + fIncrement - 2 * n;
}

// ---- Interpolation

int32_t KRInterpolateChannel(int32_t second, int32_t first, int32_t position, int32_t origin,
                             float factor)
{
    // factor is one over the length. From 0 to 200 with origin 10 and factor 0.25, position 13
    // gives 200 * 3 * 0.25 = 150. The subtractions are done in 64 bits so that they cannot
    // overflow.
    const double difference = double(int64_t(second) - first);
    return TruncToInt(double(first) +
                      difference * double(int64_t(position) - origin) * double(factor));
}

uint32_t KRInterpolateColor(uint32_t first, uint32_t second, int32_t position, int32_t origin,
                            float factor)
{
    // The channel routine takes the second value before the first.
    auto channel = [&](uint32_t mask) {
        return KRInterpolateChannel(int32_t(second & mask), int32_t(first & mask), position, origin,
                                    factor);
    };
    return JoinChannels(channel(0xFF0000u), channel(0xFF00u), channel(0xFFu));
}

// ---- The drawing routines

bool TKRPixelFX::DrawVerticalGradient(TKRPixelBufferInfo* map, const TKRRect* rect,
                                      int32_t topWeight, int32_t bottomWeight, uint32_t topColour,
                                      uint32_t bottomColour)
{
    // False means that the map cannot be drawn to. A rectangle with nothing inside the map counts
    // as success.
    if (!Is32(map))
        return false;
    const TKRRect r = rect ? *rect : Bounds(*map);
    const int64_t n = int64_t(r.bottom) - r.top;
    const TSpan rows = Inside(r.top, n, 0, map->height);
    const TSpan columns = Inside(r.left, int64_t(r.right) - r.left, 0, map->width);
    if (rows.Empty() || columns.Empty())
        return true;
    // The full height goes in with the first visible row: a rectangle starting 10 rows above the
    // map begins at step 10, not at the top colour.
    TGradientSteppers steps(topWeight, bottomWeight, topColour, bottomColour, n, rows.begin);
    const bool packed = KRProcessorHasMMX();
    const int64_t width = columns.end - columns.begin;
    for (int64_t k = rows.begin; k < rows.end; ++k) {
        uint32_t* d = Row32(*map, int32_t(r.top + k)) + (r.left + columns.begin);
        // Chosen per row, so that the loop over the pixels has no test for the processor in it.
        if (packed)
            GradientRow<TPackedMix>(d, width, steps.Colour(), steps.Weight());
        else
            GradientRow<TPlainMix>(d, width, steps.Colour(), steps.Weight());
        steps.Advance();
    }
    return true;
}

bool TKRPixelFX::DrawHorizontalGradient(TKRPixelBufferInfo* map, const TKRRect* rect,
                                        int32_t leftWeight, int32_t rightWeight,
                                        uint32_t leftColour, uint32_t rightColour)
{
    if (!Is32(map))
        return false;
    const TKRRect r = rect ? *rect : Bounds(*map);
    const int64_t n = int64_t(r.right) - r.left;
    const TSpan rows = Inside(r.top, int64_t(r.bottom) - r.top, 0, map->height);
    const TSpan columns = Inside(r.left, n, 0, map->width);
    if (rows.Empty() || columns.Empty())
        return true;
    // Set up once and copied for each row, which saves the divisions in the stepper's constructor.
    const TGradientSteppers first(leftWeight, rightWeight, leftColour, rightColour, n,
                                  columns.begin);
    for (int64_t k = rows.begin; k < rows.end; ++k) {
        uint32_t* d = Row32(*map, int32_t(r.top + k)) + r.left;
        TGradientSteppers steps = first;
        for (int64_t i = columns.begin; i < columns.end; ++i) {
            // Colour and weight both change along the row, so the row routines with their one
            // fixed colour do not fit here.
            d[i] = KRLerpPixel32(d[i], steps.Colour(), steps.Weight());
            steps.Advance();
        }
    }
    return true;
}

bool TKRPixelFX::DrawAlphaRamp(TKRPixelBufferInfo* dst, const TKRRect* dstRect,
                               const TKRPixelBufferInfo* src, const TKRRect* srcRect, int32_t start,
                               int32_t end, uint32_t colour)
{
    // 32-bit pixels are written, so the destination must hold them as well.
    if (!Is32(src) || !Is32(dst))
        return false;
    const TKRRect d = dstRect ? *dstRect : Bounds(*dst);
    const TKRRect s = srcRect ? *srcRect : Bounds(*src);
    const int64_t n = int64_t(d.bottom) - d.top;
    // Offsets into both rectangles that stay inside both maps and the source rectangle.
    TSpan rows = Inside(d.top, n, 0, dst->height);
    const TSpan sourceRows = Inside(s.top, int64_t(s.bottom) - s.top, 0, src->height);
    TSpan columns = Inside(d.left, int64_t(d.right) - d.left, 0, dst->width);
    const TSpan sourceColumns = Inside(s.left, int64_t(s.right) - s.left, 0, src->width);
    // An offset k means the same row in both rectangles, so the spans can be intersected. There is
    // no scaling: 30 destination rows over 20 source rows draw 20, while the ramp is still
    // measured over 30.
    rows = {std::max(rows.begin, sourceRows.begin), std::min(rows.end, sourceRows.end)};
    columns = {std::max(columns.begin, sourceColumns.begin),
               std::min(columns.end, sourceColumns.end)};
    if (rows.Empty() || columns.Empty())
        return true;
    TKRLineStepper weight(start, end, n, rows.begin);
    const bool packed = KRProcessorHasMMX();
    const int64_t width = columns.end - columns.begin;
    for (int64_t k = rows.begin; k < rows.end; ++k) {
        uint32_t* to = Row32(*dst, int32_t(d.top + k)) + (d.left + columns.begin);
        const uint32_t* from = Row32(*src, int32_t(s.top + k)) + (s.left + columns.begin);
        const int32_t w = MixWeight(weight.Value());
        if (packed)
            RampRow<TPackedMix>(to, from, width, colour, w);
        else
            RampRow<TPlainMix>(to, from, width, colour, w);
        weight.Advance();
    }
    return true;
}

// ---- The effects

bool TKRPixelFX::VerticalGradientEffect(TKRPixelEffectParams* params)
{
    if (!params)
        return false;
    // The cast is unchecked: the caller must pair this routine with a TKRGradientEffectParams
    // block.
    const auto& p = *static_cast<const TKRGradientEffectParams*>(params);
    const TKRRect& e = p.destination;
    const TKRRect& c = p.clip;
    const int64_t h = int64_t(e.bottom) - e.top;
    // Leaves before the division by the height.
    if (h <= 0)
        return true;
    const float f = 1.0f / float(h);
    const double span = double(int64_t(p.endWeight) - p.startWeight);
    // Weights at the clip's edges, measured over the whole effect. For an effect from 0 to 128,
    // weights 0 to 256 and a clip from 32 to 64 they are 64 and 128.
    const int32_t top =
        TruncToInt(p.startWeight + span * double(int64_t(c.top) - e.top) * double(f));
    const int32_t bottom =
        TruncToInt(p.startWeight + span * double(int64_t(c.bottom) - e.top) * double(f));
    uint32_t first = p.firstColour, second = p.firstColour;
    if (p.firstColour != p.secondColour) {
        first = KRInterpolateColor(p.firstColour, p.secondColour, c.top, e.top, f);
        second = KRInterpolateColor(p.firstColour, p.secondColour, c.bottom, e.top, f);
    }
    return DrawVerticalGradient(const_cast<TKRPixelBufferInfo*>(p.targetMap), &c, top, bottom,
                                first, second);
}

bool TKRPixelFX::HorizontalGradientEffect(TKRPixelEffectParams* params)
{
    if (!params)
        return false;
    const auto& p = *static_cast<const TKRGradientEffectParams*>(params);
    const TKRRect& e = p.destination;
    const TKRRect& c = p.clip;
    const int64_t w = int64_t(e.right) - e.left;
    if (w <= 0)
        return true;
    // Weights are divided in double here, while the vertical effect multiplies by a float
    // reciprocal. The truncated results can differ by one: 200 * 25 over a length of 100 gives 50
    // here and 49 there.
    const double span = double(int64_t(p.endWeight) - p.startWeight);
    const int32_t left =
        TruncToInt(p.startWeight + span * double(int64_t(c.left) - e.left) / double(w));
    const int32_t right =
        TruncToInt(p.startWeight + span * double(int64_t(c.right) - e.left) / double(w));
    uint32_t first = p.firstColour, second = p.firstColour;
    if (p.firstColour != p.secondColour) {
        const float f = float(1.0 / double(w));
        first = KRInterpolateColor(p.firstColour, p.secondColour, c.left, e.left, f);
        second = KRInterpolateColor(p.firstColour, p.secondColour, c.right, e.left, f);
    }
    return DrawHorizontalGradient(const_cast<TKRPixelBufferInfo*>(p.targetMap), &c, left, right,
                                  first, second);
}

bool TKRPixelFX::AlphaRampEffect(TKRPixelEffectParams* params)
{
    if (!params)
        return false;
    const auto& p = *static_cast<const TKRAlphaRampParams*>(params);
    const TKRRect& e = p.destination;
    // Each clip rectangle draws its own part of the ramp: the source from the clip's
    // offset in the effect on, the weight from its value at the clip's top to that at
    // its bottom. Exact division keeps a clip equal to the effect at start and end.
    TKRRect c = p.clip;
    if (!c.Intersect(e, true))
        return true;
    const int64_t h = int64_t(e.bottom) - e.top;
    const double span = double(int64_t(p.endWeight) - p.startWeight);
    const int32_t top =
        TruncToInt(p.startWeight + span * double(int64_t(c.top) - e.top) / double(h));
    const int32_t bottom =
        TruncToInt(p.startWeight + span * double(int64_t(c.bottom) - e.top) / double(h));
    const TKRRect& s = p.sourceRect;
    // The source moves by the clip's offset in the effect: left 10, clip at 130 and effect at 100
    // give 40. Its right and bottom edges stay, so DrawAlphaRamp still stops at the end of the
    // source.
    const TKRRect source(ClampToInt(int64_t(s.left) + c.left - e.left),
                         ClampToInt(int64_t(s.top) + c.top - e.top), s.right, s.bottom);
    return DrawAlphaRamp(const_cast<TKRPixelBufferInfo*>(p.targetMap), &c, p.source, &source, top,
                         bottom, p.colour);
}
