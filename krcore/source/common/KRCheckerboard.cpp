/*
 * Paints a two-tone checkerboard into 32-bit pixels, clipped to the buffer and aligned to a given
 * origin; the offscreen overload hands its pixel map to the buffer overload.
 */
#include "KRCheckerboard.h"

#include "KROffscreen.h"
#include "KRPixelBufferInfo.h"

void KRFillCheckerboard(const TKRPixelBufferInfo& map, const TKRRect& rect, const TKRPoint& origin,
                        bool small)
{
    if (!map.valid || map.depth != 32 || !map.base)
        return;
    TKRRect r = rect;
    if (!r.Intersect(TKRRect(0, 0, map.width, map.height), true))
        return;
    // Column and row count steps of 4 pixels, so bit 1 changes every 4 pixels and bit 4 every 16.
    // With origin 0, x = 16 is column 4: grey in row 0 of the large pattern.
    const uint32_t bit = small ? 1u : 4u;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // Unsigned: an origin far off the rectangle wraps instead of overflowing.
        const uint32_t row = (static_cast<uint32_t>(y) - static_cast<uint32_t>(origin.y)) >> 2;
        uint32_t* pixel = map.GetPixelAddress32(r.left, y);
        for (int32_t x = r.left; x < r.right; ++x, ++pixel) {
            const uint32_t column =
                (static_cast<uint32_t>(x) - static_cast<uint32_t>(origin.x)) >> 2;
            *pixel = ((column ^ row) & bit) ? KRCheckerboardGrey : KRCheckerboardWhite;
        }
    }
}

void KRFillCheckerboard(TKROffscreen* offscreen, const TKRRect& rect, const TKRPoint& origin,
                        bool small)
{
    if (!offscreen)
        return;
    if (const TKRPixelBufferInfo* map = offscreen->GetPixelMapConst())
        KRFillCheckerboard(*map, rect, origin, small);
}
