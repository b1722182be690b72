// Span blenders for 1-5-5-5 pixels (blue in bits 0-4, green 5-9, red 10-14, a top bit).
// Only modes 0 and 19 (normal) and 6 (multiply) draw; every other mode, opacity 0 or a
// count of 0 or less leaves the destination alone. The top-bit variants draw only
// where the source or mask pixel has its top bit set.
#pragma once

#include <cstdint>

#include "KRBlendMode.h"

// w >= 0x10000 gives s whole, w <= 0 gives d; otherwise each 5-bit channel moves from d
// toward s in Q15 with rounding, and the top bit is d's.
uint16_t KRMixPixel16(uint16_t d, uint16_t s, int32_t w);

void KRBlendSpan16Image(KRBlendMode mode, int32_t opacity, uint16_t* dst, const uint16_t* src,
                        const int32_t* coverage, int16_t count);
void KRBlendSpan16ImageMask8(KRBlendMode mode, int32_t opacity, uint16_t* dst, const uint16_t* src,
                             const uint8_t* coverage, int16_t count);
void KRBlendSpan16ImageTopBit(KRBlendMode mode, int32_t opacity, uint16_t* dst, const uint16_t* src,
                              int16_t count);
void KRBlendSpan16ColorTopBit(KRBlendMode mode, int32_t opacity, uint16_t* dst,
                              const uint16_t* mask, int16_t count, uint16_t color);
void KRBlendSpan16Color(KRBlendMode mode, int32_t opacity, uint16_t* dst, uint16_t color,
                        const int32_t* coverage, int16_t count);
void KRBlendSpan16ColorMask8(KRBlendMode mode, int32_t opacity, uint16_t* dst, uint16_t color,
                             const uint8_t* coverage, int16_t count);
// Coverage is 255 minus the mask byte.
void KRBlendSpan16ColorInverseMask8(KRBlendMode mode, int32_t opacity, uint16_t* dst,
                                    uint16_t color, const uint8_t* mask, int16_t count);
void KRBlendSpan16ColorFlat(KRBlendMode mode, int32_t opacity, uint16_t* dst, uint16_t color,
                            int16_t count);
