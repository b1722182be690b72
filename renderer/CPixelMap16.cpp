// The 1-5-5-5 map's own operations: the top bit is a one-bit alpha (set: the pixel
// holds something).
#include <cmath>

#include "CPixelMap.h"
#include "KRBlendSpan16.h"
#include "KRPixelFX.h"
#include "KRRendererMemory.h"

namespace {

constexpr uint16_t kTopBit = 0x8000;
// The three 5-bit colour channels. The top bit is not among them, so code that loops over these
// shifts has to set it separately.
constexpr int kShifts[3] = {10, 5, 0};

inline int32_t Channel(uint16_t p, int shift) { return (p >> shift) & 0x1F; }

// Over the map through a mask byte: a pixel that holds nothing takes the colour whole.
inline uint16_t Over(uint16_t d, uint16_t s, int32_t m, int32_t opacity)
{
    // Opacity is 16.16: a mask byte of 200 at opacity 0x8000 gives a weight of 100.
    const int32_t a = static_cast<int32_t>((static_cast<int64_t>(m) * opacity + 0x8000) >> 16);
    if (a <= 0)
        return d;
    // One bit cannot hold partial coverage, so an empty pixel counts as filled only from weight
    // 128 up. At 100 it takes the colour but its top bit stays clear. The top bit of s is ignored.
    if (a >= 255 || !(d & kTopBit))
        return static_cast<uint16_t>((s & 0x7FFF) | (a >= 128 ? kTopBit : 0));
    uint16_t r = kTopBit;
    for (int shift : kShifts) {
        const int32_t dc = Channel(d, shift);
        // a * 257 stretches 0..255 to 0..65535. From 0 towards 31 at weight 128 the channel
        // becomes 16.
        r |= static_cast<uint16_t>(
            ((dc + (((Channel(s, shift) - dc) * (a * 257) + 0x8000) >> 16)) & 0x1F) << shift);
    }
    return r;
}

} // namespace

uint16_t KRMixColor16(uint16_t a, uint16_t b, uint16_t w)
{
    // The weight drops to 15 bits. The rounding still lets 0xFFFF reach b exactly, as 31 * 32767 /
    // 32768 rounds to 31.
    const int32_t h = w >> 1;
    uint16_t r = 0;
    for (int shift : kShifts) {
        const int32_t ac = Channel(a, shift);
        r |= static_cast<uint16_t>(((ac + (((Channel(b, shift) - ac) * h + 16384) >> 15)) & 0x1F)
                                   << shift);
    }
    return r;
}

void CPixelMap<uint16_t>::Fill(uint16_t value)
{
    if (height > 0)
        KRFillPixelMap(this, value);
}

void CPixelMap<uint16_t>::TintToward(uint16_t color, int32_t weight)
{
    // Full weight, 0x10000, would wrap to 0 in 16 bits and leave the colours untinted, so it is
    // held at 0xFFFF.
    const uint16_t w =
        weight >= 0x10000 ? 0xFFFF : (weight < 0 ? 0 : static_cast<uint16_t>(weight));
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* p = Row(y);
        // The mix clears the top bit, even at weight 0. SetTopBits can set it again afterwards,
        // but for all pixels alike.
        for (int32_t x = 0; x < width; ++x)
            p[x] = KRMixColor16(p[x], color, w);
    }
}

void CPixelMap<uint16_t>::SetTopBits(uint16_t bit)
{
    // Only the lowest bit of the argument counts: 3 sets the top bits, 2 clears them.
    const uint16_t top = static_cast<uint16_t>((bit & 1) << 15);
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* p = Row(y);
        for (int32_t x = 0; x < width; ++x)
            p[x] = static_cast<uint16_t>((p[x] & 0x7FFF) | top);
    }
}

void CPixelMap<uint16_t>::CopyTiledRow(int16_t y, int16_t x, int16_t count, uint16_t* dst) const
{
    TiledRow(y, x, count, dst);
}

void CPixelMap<uint16_t>::CopyTo(CPixelMap& dst) const { CopyPixelsTo(dst); }

void CPixelMap<uint16_t>::DrawIntoMasked(const CPixelMap<uint8_t>& mask, CPixelMap& dst,
                                         uint16_t mode, int32_t opacity) const
{
    // The loop covers this map's size from the top-left corner of all three maps, so mask and dst
    // must be at least as large, and the width must fit 16 bits.
    for (int32_t y = 0; y < height; ++y)
        KRBlendSpan16ImageMask8(static_cast<KRBlendMode>(mode), opacity, dst.Row(y), Row(y),
                                mask.Row(y), static_cast<int16_t>(width));
}

void CPixelMap<uint16_t>::DrawInto(CPixelMap& dst, uint16_t mode, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        KRBlendSpan16ImageTopBit(static_cast<KRBlendMode>(mode), opacity, dst.Row(y), Row(y),
                                 static_cast<int16_t>(width));
}

void CPixelMap<uint16_t>::DrawColorInto(CPixelMap& dst, uint16_t mode, int32_t opacity,
                                        uint16_t color) const
{
    for (int32_t y = 0; y < height; ++y)
        KRBlendSpan16ColorTopBit(static_cast<KRBlendMode>(mode), opacity, dst.Row(y), Row(y),
                                 static_cast<int16_t>(width), color);
}

// This map is the destination and sets the size walked. A pixel that was filled stays filled,
// whatever the mask holds.
void CPixelMap<uint16_t>::CompositeMasked(const CPixelMap& source, const CPixelMap<uint8_t>& mask,
                                          int32_t opacity)
{
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* d = Row(y);
        const uint16_t* s = source.Row(y);
        const uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < width; ++x)
            d[x] = Over(d[x], s[x], m[x], opacity);
    }
}

void CPixelMap<uint16_t>::FillMasked(const CPixelMap<uint8_t>& mask, int32_t opacity,
                                     uint16_t color)
{
    // The mask sets the extent here, so it must not be larger than this map.
    for (int32_t y = 0; y < mask.height; ++y) {
        uint16_t* d = Row(y);
        const uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < mask.width; ++x)
            d[x] = Over(d[x], color, m[x], opacity);
    }
}

void CPixelMap<uint16_t>::ExtractTopBitMask(CPixelMap<uint8_t>& mask) const
{
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* p = Row(y);
        uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < width; ++x)
            m[x] = (p[x] & kTopBit) ? 255 : 0;
    }
}

uint16_t CPixelMap<uint16_t>::SampleBilinear(uint16_t& out, float x, float y) const
{
    out = 0;
    if (!(x >= 0.0f && y >= 0.0f && x < width && y < height))
        return out; // outside, or not a number
    const int32_t ix = static_cast<int32_t>(std::floor(x)),
                  iy = static_cast<int32_t>(std::floor(y));
    const int32_t fx = static_cast<int32_t>(static_cast<float>(x - ix) * 32767.0);
    const int32_t fy = static_cast<int32_t>(static_cast<float>(y - iy) * 32767.0);
    // Past the last column or row the neighbour is the first one: at width 8, x 7.5 mixes columns
    // 7 and 0.
    const int32_t nx = ix + 1 < width ? ix + 1 : 0, ny = iy + 1 < height ? iy + 1 : 0;
    const uint16_t p00 = Row(iy)[ix], p10 = Row(iy)[nx], p01 = Row(ny)[ix], p11 = Row(ny)[nx];
    auto mix = [&](int shift, int32_t mask) {
        const int32_t a = (p00 >> shift) & mask, b = (p10 >> shift) & mask;
        const int32_t c = (p01 >> shift) & mask, d = (p11 >> shift) & mask;
        // Each column is mixed downwards first, then the two results across. Between 10 and 20 at
        // fraction 0.5 (16383 of 32767) the result is 15.
        const int32_t left = a + (((c - a) * fy + 16384) >> 15);
        const int32_t right = b + (((d - b) * fy + 16384) >> 15);
        return static_cast<uint16_t>(((left + (((right - left) * fx + 16384) >> 15)) & mask)
                                     << shift);
    };
    // The top bit is mixed as a one-bit channel and rounded, so the sample counts as filled when
    // the filled neighbours carry roughly half the weight.
    out = static_cast<uint16_t>(mix(10, 0x1F) | mix(5, 0x1F) | mix(0, 0x1F) | mix(15, 1));
    return out;
}
