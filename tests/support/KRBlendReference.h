// The span blenders' arithmetic written out channel by channel, for checking the
// blenders and the pixel-map operations built on them.
#pragma once

#include <cstdint>

namespace krblendref {

constexpr int64_t kWhole = 0x10000;

inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// 32-bit pixels: channel 0 blue, 1 green, 2 red, 3 top.
inline int64_t Ch(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }
inline uint32_t WithCh(uint32_t p, int c, int64_t v)
{
    return (p & ~(0xFFu << (8 * c))) | ((static_cast<uint32_t>(v) & 0xFF) << (8 * c));
}

// 16-bit pixels: channel 0 blue (bits 0-4), 1 green, 2 red, 3 the top bit.
inline int64_t Ch16(uint16_t p, int c) { return c == 3 ? p >> 15 : (p >> (5 * c)) & 0x1F; }
inline uint16_t WithCh16(uint16_t p, int c, int64_t v)
{
    const int shift = c == 3 ? 15 : 5 * c;
    const uint16_t mask = static_cast<uint16_t>((c == 3 ? 1 : 0x1F) << shift);
    return static_cast<uint16_t>((p & ~mask) | ((static_cast<uint16_t>(v) << shift) & mask));
}

// Weight from 16.16 coverage (clamped to 0 .. 1 first) and from a coverage byte.
inline int64_t CoverageWeight(int64_t c, int64_t opacity)
{
    c = Clamp(c, 0, kWhole);
    return FloorDiv(FloorDiv(c, 2) * FloorDiv(opacity, 8), 4096);
}
inline int64_t ByteWeight(int64_t b, int64_t opacity)
{
    return FloorDiv(FloorDiv(b * 257, 2) * FloorDiv(opacity, 8), 4096);
}

// Q15 with rounding, the destination's top byte.
inline uint32_t Mix32(uint32_t d, uint32_t s, int64_t w)
{
    if (w >= kWhole)
        return s;
    if (w < 1)
        return d;
    const int64_t h = w / 2;
    uint32_t r = d;
    for (int c = 0; c < 3; ++c)
        r = WithCh(r, c,
                   Clamp(Ch(d, c) + FloorDiv((Ch(s, c) - Ch(d, c)) * h + 16384, 32768), 0, 255));
    return r;
}

inline uint16_t Mix16(uint16_t d, uint16_t s, int64_t w)
{
    if (w >= kWhole)
        return s;
    if (w <= 0)
        return d;
    const int64_t h = w / 2;
    uint16_t r = d;
    for (int c = 0; c < 3; ++c)
        r = WithCh16(
            r, c,
            Clamp(Ch16(d, c) + FloorDiv((Ch16(s, c) - Ch16(d, c)) * h + 16384, 32768), 0, 31));
    return r;
}

// The inline mix of the opaque colour paths: no rounding term, 0 < c < 0x10000.
inline uint32_t Inline32(uint32_t d, uint32_t color, int64_t c)
{
    const int64_t h = c / 2;
    uint32_t r = d;
    for (int ch = 0; ch < 3; ++ch) {
        const int64_t dc = Ch(d, ch);
        r = WithCh(r, ch,
                   color == 0 ? dc - FloorDiv(h * dc, 32768)
                              : dc + FloorDiv((Ch(color, ch) - dc) * h, 32768));
    }
    return r;
}

inline uint16_t Inline16(uint16_t d, uint16_t color, int64_t c)
{
    const int64_t h = c / 2;
    uint16_t r = d;
    for (int ch = 0; ch < 3; ++ch) {
        const int64_t dc = Ch16(d, ch);
        r = WithCh16(r, ch,
                     color == 0 ? dc - FloorDiv(h * dc, 32768)
                                : dc + FloorDiv((Ch16(color, ch) - dc) * h, 32768));
    }
    return r;
}

// The minimal-standard sequence the dissolve mode draws from.
struct CRandom {
    int64_t state;
    int64_t NextDraw()
    {
        state = state * 16807 % 2147483647;
        return (state >> 12) & 0xFFFF;
    }
};

} // namespace krblendref
