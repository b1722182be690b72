// Span blenders for 32-bit pixels. A span is already clipped: nothing here checks
// bounds. Opacity 0, a count of 0 or less, or a mode outside a blender's range draws
// nothing. Modes 20 and 21 exist only in the two solid-colour blenders with coverage;
// the others take 19 as 0.
#pragma once

#include <cstdint>

#include "KRBlendMode.h"

// 16.16 coverage per pixel.
void KRBlendSpan32Image(KRBlendMode mode, int32_t opacity, uint32_t* dst, const uint32_t* src,
                        const int32_t* coverage, int16_t count);
// A coverage byte per pixel.
void KRBlendSpan32ImageMask8(KRBlendMode mode, int32_t opacity, uint32_t* dst, const uint32_t* src,
                             const uint8_t* coverage, int16_t count);
// The source's top byte is its transparency (0 opaque).
void KRBlendSpan32ImageTransparency(KRBlendMode mode, int32_t opacity, uint32_t* dst,
                                    const uint32_t* src, int16_t count);
// Only the top bytes of the buffer are read, as transparency of the colour.
void KRBlendSpan32ColorTransparency(KRBlendMode mode, int32_t opacity, uint32_t* dst,
                                    const uint32_t* transparency, int16_t count, uint32_t color);
void KRBlendSpan32Color(KRBlendMode mode, int32_t opacity, uint32_t* dst, uint32_t color,
                        const int32_t* coverage, int16_t count);
void KRBlendSpan32ColorMask8(KRBlendMode mode, int32_t opacity, uint32_t* dst, uint32_t color,
                             const uint8_t* coverage, int16_t count);
// Coverage is 255 minus the mask byte.
void KRBlendSpan32ColorInverseMask8(KRBlendMode mode, int32_t opacity, uint32_t* dst,
                                    uint32_t color, const uint8_t* mask, int16_t count);
// Every pixel weighs the opacity.
void KRBlendSpan32ColorFlat(KRBlendMode mode, int32_t opacity, uint32_t* dst, uint32_t color,
                            int16_t count);
// Normal mode only; a pixel is drawn where pattern[(index + i) mod length] is not 0. A
// pattern of length 0 draws nothing.
void KRBlendSpan32ColorPattern(int32_t opacity, uint32_t* dst, uint32_t color,
                               const int32_t* coverage, int16_t count, const uint8_t* pattern,
                               uint16_t length, uint16_t index);
