// Runs inside coverage rows: where a row of 16.16 coverage is whole or empty for a
// stretch, the converter writes and the blenders read it a stretch at a time. Four
// values go at once where the processor has 128-bit integer registers.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KRSpanRuns {

inline void Fill(uint32_t* p, int32_t n, uint32_t v)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int32_t>(v));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
#endif
    for (; i < n; ++i)
        p[i] = v;
}

// The first index from i on whose coverage is below whole (0x10000), or n.
inline int32_t WholeRunEnd(const int32_t* c, int32_t i, int32_t n)
{
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi32(0xFFFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(v, below)) != 0xFFFF)
            break;
    }
#endif
    while (i < n && c[i] > 0xFFFF)
        ++i;
    return i;
}

// The first index from i on whose coverage is above 0, or n.
inline int32_t EmptyRunEnd(const int32_t* c, int32_t i, int32_t n)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Sixteen at a time through the long empty stretches inside rings and frames.
    for (; i + 16 <= n; i += 16) {
        const __m128i* v = reinterpret_cast<const __m128i*>(c + i);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(_mm_loadu_si128(v), zero),
                                      _mm_cmpgt_epi32(_mm_loadu_si128(v + 1), zero)),
                         _mm_or_si128(_mm_cmpgt_epi32(_mm_loadu_si128(v + 2), zero),
                                      _mm_cmpgt_epi32(_mm_loadu_si128(v + 3), zero)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(v, zero)) != 0)
            break;
    }
#endif
    while (i < n && c[i] <= 0)
        ++i;
    return i;
}

} // namespace KRSpanRuns
