// One-pixel anti-aliased lines of the pixel-effect engine: along the major axis one
// pixel a step, the pixel on the line and its partner across it sharing the colour by a
// 16-bit fraction; horizontal and vertical lines are plain runs. Maps must be 32-bit.
// A clip rectangle (null: the whole map) admits end points on its right column and
// bottom row, which lie outside it: nothing is written there, nor outside the map.
#pragma once

#include <cstdint>

#include "KRGraphicContext.h"
#include "KRPixelFX.h"

// TKRPixelFX::SmoothLineEffect: the effect rectangle is not read.
struct TKRSmoothLineParams : TKRPixelEffectParams {
    TKRPoint first = TKRPoint(0, 0);
    TKRPoint second = TKRPoint(0, 0);
    uint32_t colour = 0;
};

// Moves the point along the line to the other point onto the clip's edges (integer
// division truncated towards zero, the other point the anchor); false when the line
// misses the clip on that side.
bool KRClipLineEnd(TKRPoint* point, const TKRPoint* other, const TKRRect* clip);

// The row of first from min(x) up to max(x) (excluded), held to the clip, mixed towards
// the colour by the weight (0..255, 255 the colour itself). False for a map that is not
// 32-bit. The vertical form runs down the column of first.
bool KRBlendHorizontalSpan(const TKRPoint* first, const TKRPoint* second, const TKRRect* clip,
                           int32_t weight, uint32_t colour, TKRPixelBufferInfo* map);
bool KRBlendVerticalSpan(const TKRPoint* first, const TKRPoint* second, const TKRRect* clip,
                         int32_t weight, uint32_t colour, TKRPixelBufferInfo* map);
