// Per-pixel and per-row routines of the pixel-effect engine. Pixels are 32-bit words of
// four 8-bit channels (blue, green, red, alpha from the low byte up); weights and alphas
// are 0..255 unless said otherwise. The routines named ...MMX run packed instructions
// when the processor has them and a plain form with the same results otherwise.
#pragma once

#include <cstdint>

#include "KRMemFill.h"

// Four 16-bit channels in two words: low half, high half of each.
struct TKRSample16x4 {
    uint32_t low;
    uint32_t high;
};

// Each channel: (a + 2b + c) >> 2, exact for every 16-bit value.
void KRFilterPixel121(TKRSample16x4& out, const TKRSample16x4& a, const TKRSample16x4& b,
                      const TKRSample16x4& c);

// Two channels per 32-bit word: d + ((s - d) * w >> 8) on 0x00FF00FF lanes. For w in
// 0..255 every channel is floor((d * (256 - w) + s * w) / 256).
inline uint32_t KRLerpLanes(uint32_t s, uint32_t d, uint32_t w)
{
    const uint32_t dh = (d & 0xFF00FF00u) >> 8;
    const uint32_t dl = d & 0x00FF00FFu;
    const uint32_t h = ((((s & 0xFF00FF00u) >> 8) - dh) * w >> 8) + dh;
    const uint32_t l = ((((s & 0x00FF00FFu) - dl) * w) >> 8) + dl;
    return ((h << 8) & 0xFF00FF00u) | (l & 0x00FF00FFu);
}

// All four channels, alpha too, move from d towards s; 0 gives d, 255 or more gives s.
inline uint32_t KRBlendPixel(uint32_t source, uint32_t destination, int32_t weight)
{
    if (weight == 0)
        return destination;
    if (weight >= 255)
        return source;
    return KRLerpLanes(source, destination, static_cast<uint32_t>(weight));
}

// In place: every channel ((d << 8) + (s - d) * w) >> 8 in 16 bits, which for w in
// 0..256 is (d * (256 - w) + s * w) >> 8; no end cases, so 255 does not give s exactly.
void KRBlendPixelMMX(uint32_t* destination, uint32_t source, int32_t weight);

// Blends the colour channels and keeps the destination's alpha.
inline uint32_t KRBlendPixelKeepAlpha(const uint32_t* source, const uint32_t* destination,
                                      const int32_t* weight)
{
    const uint32_t s = *source;
    const uint32_t d = *destination;
    const int32_t w = *weight;
    if (w == 0)
        return d;
    if (w >= 255)
        return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
    const uint32_t uw = static_cast<uint32_t>(w);
    const int32_t g = (static_cast<int32_t>(((s & 0xFF00u) - (d & 0xFF00u)) * uw) >> 8) +
                      static_cast<int32_t>(d & 0xFF00u);
    const int32_t rb = (static_cast<int32_t>(((s & 0x00FF00FFu) - (d & 0x00FF00FFu)) * uw) >> 8) +
                       static_cast<int32_t>(d & 0x00FF00FFu);
    return (static_cast<uint32_t>(g) & 0xFF00u) | (static_cast<uint32_t>(rb) & 0x00FF00FFu) |
           (d & 0xFF000000u);
}

// Blends each source pixel over its destination by the source's alpha, four pixels per
// step and the last zero to three one by one through KRBlendPixelMMX.
void KRBlendRowBySourceAlpha(uint32_t* destination, const uint32_t* source, const int32_t* count);
// The same with the alpha scaled by the opacity: (alpha * opacity) >> 8, the product
// kept to 16 bits in the four-pixel steps and to 32 bits for the last pixels.
void KRBlendRowBySourceAlphaOpacity(uint32_t* destination, const uint32_t* source,
                                    const int32_t* count, const int32_t* opacity);

// Interpolation of the upper-left, upper-right, lower-left and lower-right pixels by the
// horizontal and vertical fractions (0..255): along each row, then between the rows.
inline uint32_t KRBilinearPixel(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int32_t fx,
                                int32_t fy)
{
    const uint32_t top = KRLerpLanes(p01, p00, static_cast<uint32_t>(fx));
    const uint32_t bottom = KRLerpLanes(p11, p10, static_cast<uint32_t>(fx));
    return KRLerpLanes(bottom, top, static_cast<uint32_t>(fy));
}

// Resampling with the last column repeated, each result blended over the output pixel
// by KRBlendPixelMMX with the result's alpha.
void KRStretchRowBilinearOverMMX(uint32_t* output, const uint32_t* upper, const uint32_t* lower,
                                 int32_t position, int32_t sourceWidth, int32_t count,
                                 int32_t verticalFraction, int32_t step);
// Packed resampling. Column (position >> 16) + 1 is read without a test: callers choose
// start and step so that it stays inside the rows.
void KRStretchRowBilinearMMX(const uint32_t* upper, const uint32_t* lower, int32_t verticalFraction,
                             int32_t position, int32_t step, uint32_t* output, int32_t count);

// Floor of the mean of four pixels, per channel.
inline uint32_t KRAveragePixels32(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t h = (((a & 0xFF00FF00u) >> 8) + ((b & 0xFF00FF00u) >> 8) +
                        ((c & 0xFF00FF00u) >> 8) + ((d & 0xFF00FF00u) >> 8)) >>
                       2;
    const uint32_t l =
        ((a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) + (d & 0x00FF00FFu)) >> 2;
    return ((h << 8) & 0xFF00FF00u) | (l & 0x00FF00FFu);
}

// 1-5-5-5 pixels: each 5-bit field the floor of the mean; the top bit only when all four
// have it.
inline uint32_t KRAveragePixels16(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t g = (((a & 0x83E0u) >> 5) + ((b & 0x83E0u) >> 5) + ((c & 0x83E0u) >> 5) +
                        ((d & 0x83E0u) >> 5)) >>
                       2;
    const uint32_t rb = ((a & 0x7C1Fu) + (b & 0x7C1Fu) + (c & 0x7C1Fu) + (d & 0x7C1Fu)) >> 2;
    return ((g << 5) & 0x83E0u) | (rb & 0x7C1Fu);
}

// The names the graphics code uses for the same routines.
inline uint32_t KRLerpPixel32(uint32_t a, uint32_t b, int32_t w) { return KRBlendPixel(a, b, w); }
inline void KRLerpPixel32Packed(uint32_t* p, uint32_t c, int32_t w) { KRBlendPixelMMX(p, c, w); }
inline uint32_t KRLerpPixelColor32(const uint32_t* a, const uint32_t* b, const int32_t* w)
{
    return KRBlendPixelKeepAlpha(a, b, w);
}
inline uint32_t KRAverage4Pixels32(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return KRAveragePixels32(a, b, c, d);
}
inline uint32_t KRAverage4Pixels16(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return KRAveragePixels16(a, b, c, d);
}
inline void KRBinomialTap64(TKRSample16x4& out, const TKRSample16x4& previous,
                            const TKRSample16x4& current, const TKRSample16x4& next)
{
    KRFilterPixel121(out, previous, current, next);
}
// The engine's row blend: as KRBlendRowBySourceAlpha, but an opaque source pixel is
// copied, as the plain TKRPixelFX::BlendRowBySourceAlpha copies it; the packed steps
// would leave it a shade darker.
inline void KRBlendRowBySourceAlphaPacked(uint32_t* d, const uint32_t* s, const int32_t* count)
{
    KRBlendRowBySourceAlpha(d, s, count);
    for (int32_t i = 0; i < *count; ++i)
        if ((s[i] >> 24) == 255)
            d[i] = s[i];
}
inline void KRBlendRowBySourceAlphaTablePacked(uint32_t* d, const uint32_t* s, const int32_t* count,
                                               const int32_t* opacity)
{
    KRBlendRowBySourceAlphaOpacity(d, s, count, opacity);
}
inline void KRScaleRowBilinearBlendPacked(uint32_t* out, const uint32_t* upper,
                                          const uint32_t* lower, int32_t start, int32_t width,
                                          int32_t count, int32_t fy, int32_t step)
{
    KRStretchRowBilinearOverMMX(out, upper, lower, start, width, count, fy, step);
}
inline void KRBilinearRowPacked(const uint32_t* upper, const uint32_t* lower, int32_t fy,
                                int32_t start, int32_t step, uint32_t* out, int32_t count)
{
    KRStretchRowBilinearMMX(upper, lower, fy, start, step, out, count);
}

// Pixel fills and copies, count pixels each.
inline void KRFillPixels8(uint32_t value, void* dest, int32_t count)
{
    KRFillBytes(static_cast<uint8_t>(value), dest, count);
}
inline void KRFillPixels16(uint32_t value, void* dest, int32_t count)
{
    KRFill16(static_cast<uint16_t>(value), dest, count);
}
inline void KRFillPixels32(uint32_t value, void* dest, int32_t count)
{
    KRFillDwords(value, dest, count);
}
// The ranges must not overlap.
inline void KRCopyPixels32(void* dest, const void* src, int32_t count)
{
    KRCopyDwords(dest, src, count);
}
