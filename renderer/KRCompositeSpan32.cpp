// Row functions that composite with the top byte read as transparency (0 opaque, 255
// empty): behind (the new colour goes under what is there) and the transparent blits.
#include "CPixelMap.h"

#include <cmath>

namespace {

constexpr int32_t kWhole = 0x10000;

inline uint32_t Top(uint32_t p) { return p >> 24; }
inline uint32_t WithTop(uint32_t p, int32_t t)
{
    return (p & 0x00FFFFFFu) | (static_cast<uint32_t>(t) << 24);
}

// d (transparency td, 0 < td < 255) with a source of opacity as under it. A source of
// opacity 255 covers whatever d lets through: the general rule would give a combined
// opacity of 256 there, whose transparency -1 wraps to an empty 255.
inline uint32_t Behind(uint32_t d, uint32_t s, int32_t td, int32_t as)
{
    if (as >= 255)
        return WithTop(KRMixPixel32(d, s, td * 257), 0);
    // The combined opacity is ad + as less their product over 255, and w is the share of it that s
    // adds. With ad = 100 and as = 100, ar = 200 - 39 = 161, w = (61 << 16) / 161 = 24830, and the
    // new transparency is 94. A td below 255 keeps ad, and so the divisor ar, above 0.
    const int32_t ad = 255 - td;
    const int32_t ar = static_cast<int16_t>(ad + as - ((ad * as * 257) >> 16));
    const int32_t w = ((ar - ad) << 16) / ar;
    return WithTop(KRMixPixel32(d, s, w), 255 - ar);
}

} // namespace

uint32_t KRMixPixel32Fast(uint32_t d, uint32_t s, uint16_t w)
{
    // The weight is halved to Q15, and adding 0x4000 rounds to nearest, so the largest weight,
    // 65535 (h = 32767), still reaches s exactly even across a difference of 255.
    const int32_t h = w >> 1;
    uint32_t r = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
        const int32_t sc = static_cast<int32_t>((s >> shift) & 0xFF);
        r |= (static_cast<uint32_t>(dc + (((sc - dc) * h + 0x4000) >> 15)) & 0xFF) << shift;
    }
    return r;
}

void KRCompositeBehindSpan32ImageMask8(int32_t opacity, uint32_t* dst, const uint32_t* src,
                                       const uint8_t* mask, int32_t count)
{
    if (opacity == 0)
        return;
    const bool opaque = opacity == kWhole;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t td = static_cast<int32_t>(Top(dst[i])), m = mask[i];
        // An opaque destination hides whatever goes under it, and a zero mask adds nothing.
        if (td == 0 || m == 0)
            continue;
        const int32_t as = opaque ? m : (m * opacity) >> 16;
        // An empty destination has no colour to weigh, so the source's is taken whole and the top
        // byte carries as: m = 128 at opacity 0x8000 gives as = 64 and a top byte of 191. The
        // source's own top byte plays no part.
        if (td == 255)
            dst[i] = WithTop(src[i], 255 - as);
        else
            dst[i] = Behind(dst[i], src[i], td, as);
    }
}

void KRCompositeBehindSpan32ImageTransparency(int32_t opacity, uint32_t* dst, const uint32_t* src,
                                              int32_t count)
{
    if (opacity == 0)
        return;
    const bool opaque = opacity == kWhole;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t td = static_cast<int32_t>(Top(dst[i]));
        const int32_t own = 255 - static_cast<int32_t>(Top(src[i]));
        if (td == 0 || own == 0)
            continue;
        const int32_t as = opaque ? own : (own * opacity) >> 16;
        // At full opacity 255 - as is already the source's top byte, so the pixel is stored as it
        // is.
        if (td == 255)
            dst[i] = opaque ? src[i] : WithTop(src[i], 255 - as);
        else
            dst[i] = Behind(dst[i], src[i], td, as);
    }
}

void KRCompositeBehindSpan32ColorMask8(int32_t opacity, uint32_t* dst, uint32_t color,
                                       const uint8_t* mask, int32_t count)
{
    if (opacity == 0)
        return;
    const bool opaque = opacity == kWhole;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t td = static_cast<int32_t>(Top(dst[i])), m = mask[i];
        if (td == 0 || m == 0)
            continue;
        int32_t as = m;
        // An opacity above 0x10000 can lift the product past 255 (a mask of 255 at 0x18000 gives
        // 382); the clamp keeps 255 - as from going negative.
        if (!opaque) {
            as = (m * opacity) >> 16;
            as = as > 255 ? 255 : as;
        }
        dst[i] = td == 255 ? WithTop(color, 255 - as) : Behind(dst[i], color, td, as);
    }
}

void KRCompositeBehindSpan32Color(int32_t opacity, uint32_t* dst, uint32_t color, int32_t count)
{
    if (opacity == 0)
        return;
    const int32_t as = (opacity * 255) >> 16;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t td = static_cast<int32_t>(Top(dst[i]));
        if (td == 0)
            continue;
        dst[i] = td == 255 ? WithTop(color, 255 - as) : Behind(dst[i], color, td, as);
    }
}

void KRBlitRowTransparent(uint32_t* dst, const uint32_t* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // Opaque pixels are copied with their top byte and empty ones skipped. The rest are mixed
        // and dst keeps its own top byte: t = 64 weighs 191 * 257 = 49087.
        const uint32_t t = Top(src[i]);
        if (t == 0)
            dst[i] = src[i];
        else if (t != 255)
            dst[i] = KRMixPixel32Fast(dst[i], src[i], static_cast<uint16_t>((255 - t) * 257));
    }
}

void KRBlitRowTransparentDimmed(uint32_t* dst, const uint32_t* src, int32_t count, float factor)
{
    // The factor becomes a 14-bit fraction: 0.25 gives k = 12288, which takes a channel value of
    // 200 to 150, and 0 gives 16384, which changes nothing.
    const int32_t k = static_cast<int32_t>(std::floor((1.0 - factor) * 16384.0));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = src[i], t = Top(s);
        if (t == 0) {
            const uint32_t red = ((((s >> 16) & 0xFF) * static_cast<uint32_t>(k)) >> 14) & 0xFF;
            dst[i] = (s & 0xFF00FFFFu) | (red << 16);
        } else if (t != 255) {
            dst[i] = KRMixPixel32Fast(dst[i], s, static_cast<uint16_t>((255 - t) * 257));
        }
    }
}

void CPixelMap<uint32_t>::CompositeMasked(const CPixelMap& source, const CPixelMap<uint8_t>& mask,
                                          int32_t opacity)
{
    // The loop runs over this map's own size, so source and mask must be at least as wide and
    // high.
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* d = Row(y);
        const uint32_t* s = source.Row(y);
        const uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t a =
                static_cast<int32_t>((static_cast<int64_t>(m[x]) * opacity + 0x8000) >> 16);
            if (a <= 0)
                continue;
            const int32_t t = static_cast<int32_t>(Top(d[x]));
            if (a >= 255 || t == 255) {
                d[x] = WithTop(s[x], 255 - (a > 255 ? 255 : a));
                continue;
            }
            int32_t ar, w;
            if (t > 0) {
                // Here the source lies on top, so it keeps its opacity a and the old pixel adds
                // only what shows through the remainder. With a = 100 over a pixel of opacity 100
                // (t = 155), ar = 100 + 60 = 160 and w = 6553600 / 160 = 40960. An a above 0 keeps
                // the divisor above 0.
                ar = a + (((255 - a) * (255 - t) * 257) >> 16);
                w = (a * 65536) / ar;
            } else {
                // An opaque pixel stays opaque, and the weight is simply a over 255, in 16.16.
                ar = 255;
                w = a * 257;
            }
            uint32_t r = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t dc = static_cast<int32_t>((d[x] >> shift) & 0xFF);
                const int32_t sc = static_cast<int32_t>((s[x] >> shift) & 0xFF);
                r |= (static_cast<uint32_t>(dc + (((sc - dc) * w + 0x8000) >> 16)) & 0xFF) << shift;
            }
            d[x] = WithTop(r, 255 - ar);
        }
    }
}
