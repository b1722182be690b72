// Soft shadows and glows from blurred coverage masks. The blur is a recursive
// exponential filter run forward and backward along every row and then every column,
// in 8.8 fixed point with a Q15 coefficient, so its cost does not depend on the
// radius. Every offscreen answered belongs to the caller; null means refused (radius
// 0 or less, no or an invalid source, a depth not handled) or out of memory, and
// then nothing made on the way is left.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRPixelBufferInfo.h"
#include "KRRect.h"

class IKRGraphicContext;
class TKROffscreen;

// The filter's Q15 weight for a radius: trunc(float(1 - 0.1^(1 / (2r))) * 32768); a
// radius below 0 or not a number counts as 0 (32768: nothing blurred).
int32_t KRBlurCoefficient(float radius);

// The 8-bit mask (pixel kind 16) of a 32-bit map's alpha or an 8-bit map's coverage
// inside rect (null: the whole map), with an empty border of radius * scale pixels on
// every side, blurred.
TKROffscreen* KRCreateBlurredMask(const TKRPixelBufferInfo* source, const TKRRect* rect,
                                  int32_t radius, int32_t scale);
// Blurs the destination in place, or the source into it when one of the same size is
// given; the first and last value of every line keep their input. The 32-bit form
// smooths red, green and blue and writes alpha 0.
void KRBlurMask8(TKRPixelBufferInfo* destination, const TKRPixelBufferInfo* source, float radius,
                 bool horizontal, bool vertical);
void KRBlurPixelMap32(TKRPixelBufferInfo* destination, const TKRPixelBufferInfo* source,
                      float radius, bool horizontal, bool vertical);
// A 32-bit offscreen in the colour whose alpha is the blurred coverage of the
// source's pixels in rect (null: all), with a border of twice the radius.
TKROffscreen* KRCreateGlow(TKROffscreen* source, const TKRRect* rect, int32_t radius,
                           const TKRColorRGB16* colour);
// The same for a rectangle of what the context shows.
TKROffscreen* KRCreateGlowFromContext(IKRGraphicContext* context, const TKRRect* rect,
                                      int32_t radius, const TKRColorRGB16* colour);
// A 32-bit offscreen of the mask's size in the colour (0xFFRRGGBB) whose alpha is the
// mask's coverage blended from 0; null when it cannot be made.
TKROffscreen* KRNewGlowFromMask(const TKROffscreen* mask, uint32_t colour);
// The 32-bit source over its own blurred shadow in the colour (0x00RRGGBB), moved by
// (dx, dy); rect places the source (null: at the origin), the canvas covers both.
TKROffscreen* KRCreateDropShadow(const TKRPixelBufferInfo* source, const TKRRect* rect,
                                 int32_t radius, int32_t dx, int32_t dy, uint32_t colour);
// The blurred mask of a solid width x height rectangle.
TKROffscreen* KRCreateBlurredRectMask(int32_t width, int32_t height, int32_t radius);
