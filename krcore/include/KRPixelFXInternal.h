// What the pixel-effect engine's source files share: row addressing, the two mixers
// (plain and packed) that its loops are written against, and the per-call tables.
#pragma once

#include <mmintrin.h>

#include <cstdint>

#include "KRMemFill.h"
#include "KRPixelBufferInfo.h"
#include "KRPixelEffects.h"
#include "KRRect.h"

namespace KRPixelFXDetail {

// A map the engine can address: pixels, rows and a positive size.
inline bool Usable(const TKRPixelBufferInfo* m)
{
    return m && m->base && m->width > 0 && m->height > 0;
}

inline TKRRect Bounds(const TKRPixelBufferInfo& m) { return TKRRect(0, 0, m.width, m.height); }

// Row y counted from the top, in either row order.
inline uint8_t* RowAt(const TKRPixelBufferInfo& m, int32_t y)
{
    const int32_t row = m.topDown ? y : y + 1 - m.height;
    return static_cast<uint8_t*>(m.base) + static_cast<intptr_t>(m.rowStep) * row;
}
inline uint32_t* Row32(const TKRPixelBufferInfo& m, int32_t y)
{
    return reinterpret_cast<uint32_t*>(RowAt(m, y));
}

inline int32_t Width(const TKRRect& r) { return r.right - r.left; }
inline int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

inline int32_t Clamp(int64_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : static_cast<int32_t>(v));
}

inline int32_t ClampToInt(int64_t v) { return Clamp(v, INT32_MIN, INT32_MAX); }

// The rectangle of s's size placed at the point (the origin without one).
inline TKRRect PlacedAt(const TKRRect& s, const TKRPoint* point)
{
    const int64_t x = point ? point->x : 0;
    const int64_t y = point ? point->y : 0;
    return TKRRect(ClampToInt(x), ClampToInt(y), ClampToInt(x + int64_t(s.right) - s.left),
                   ClampToInt(y + int64_t(s.bottom) - s.top));
}

// W[i] = (t * i) >> 8.
inline void BuildWeights(int32_t* w, int32_t opacity)
{
    for (int32_t i = 0; i < 256; ++i)
        w[i] = (opacity * i) >> 8;
}

// One channel: d + floor((s - d) * t / 256).
inline uint32_t StepChannel(uint32_t s, uint32_t d, int32_t t)
{
    const int32_t diff = static_cast<int32_t>(s) - static_cast<int32_t>(d);
    return static_cast<uint32_t>(static_cast<int32_t>(d) + ((diff * t) >> 8)) & 0xFFu;
}

// The mix rule: 0 keeps b, 255 or more gives a, else floor((b (256 - w) + a w) / 256).
struct TPlainMix {
    static uint32_t Mix(uint32_t a, uint32_t b, int32_t w) { return KRLerpPixel32(a, b, w); }
    static void Done() {}
};

// The packed form: Step is floor((b (256 - w) + a w) / 256) in four 16-bit lanes for
// every weight 0..256; Mix takes a at weight 255 as the plain rule does, so the two
// mixers give the same pixels. Loops call Done before any code that may use the
// floating-point registers and at their end.
struct TPackedMix {
    static uint32_t Step(uint32_t a, uint32_t b, int32_t w)
    {
        const __m64 zero = _mm_setzero_si64();
        const __m64 av = _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(a)), zero);
        const __m64 bv = _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(b)), zero);
        const __m64 wv = _mm_set1_pi16(static_cast<short>(w));
        const __m64 r = _mm_srli_pi16(
            _mm_add_pi16(_mm_slli_pi16(bv, 8), _mm_mullo_pi16(_mm_sub_pi16(av, bv), wv)), 8);
        return static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_packs_pu16(r, zero)));
    }
    static uint32_t Mix(uint32_t a, uint32_t b, int32_t w) { return w >= 255 ? a : Step(a, b, w); }
    static void Done() { _mm_empty(); }
};

} // namespace KRPixelFXDetail
