// The checkerboard that stands behind transparent pixels: opaque white and opaque
// mid-grey squares, 16 pixels wide (4 small), counted from an origin so that the
// squares stay put while the filled rectangle moves.
#pragma once

#include <cstdint>

#include "KRRect.h"

class TKROffscreen;
struct TKRPixelBufferInfo;

constexpr uint32_t KRCheckerboardWhite = 0xFFFFFFFF;
constexpr uint32_t KRCheckerboardGrey = 0xFF808080;

// The rectangle, clipped to the offscreen, in squares: a pixel is grey when bit 2 (bit
// 0 with small) of ((x - origin.x) >> 2) ^ ((y - origin.y) >> 2) is set. Offscreens of
// another depth than 32 are left as they are.
void KRFillCheckerboard(TKROffscreen* offscreen, const TKRRect& rect, const TKRPoint& origin,
                        bool small);
// The same into a pixel map, for a context's target.
void KRFillCheckerboard(const TKRPixelBufferInfo& map, const TKRRect& rect, const TKRPoint& origin,
                        bool small);
