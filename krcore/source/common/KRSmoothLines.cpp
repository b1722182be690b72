/*
 * Draws lines into 32-bit pixel maps, either as straight runs along a row or column or as slanted
 * lines spread over two pixels per step. The entry points check map and points, take the clip or
 * else the map's bounds, and send lines with equal x or equal y to Straight and the others to
 * Stepped. Stepped finds the pixels and leaves the mixing of colours to a shares object, so full
 * and faded lines follow the same path. DrawSmoothLine refuses a slanted line with an end outside
 * the clip, while DrawLine first cuts such a line with KRClipLineEnd.
 */
#include "KRSmoothLines.h"

#include <algorithm>

#include "KRPixelFXInternal.h"

using namespace KRPixelFXDetail;

namespace {

// Where pixels may be written: the clip, right column and bottom row excluded, inside
// the map.
struct TArea {
    // Held as 64-bit values so that sums and differences of 32-bit coordinates cannot overflow. A
    // clip that misses the map gives an empty range, in which Contains finds nothing.
    int64_t left, top, right, bottom;
    TArea(const TKRPixelBufferInfo& map, const TKRRect& clip)
        : left(std::max<int64_t>(clip.left, 0)), top(std::max<int64_t>(clip.top, 0)),
          right(std::min<int64_t>(clip.right, map.width)),
          bottom(std::min<int64_t>(clip.bottom, map.height))
    {
    }
    bool Contains(int64_t x, int64_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

// Pixels are addressed as 32-bit words, so a map of another depth must be turned away before any
// drawing.
inline bool Is32(const TKRPixelBufferInfo* map) { return Usable(map) && map->depth == 32; }

inline TKRRect ClipOrMap(const TKRRect* clip, const TKRPixelBufferInfo& map)
{
    return clip ? *clip : Bounds(map);
}

inline int64_t Clamp64(int64_t v, int64_t low, int64_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// The pixel at (x, y), or null outside the area.
inline uint32_t* PixelAt(const TKRPixelBufferInfo& map, const TArea& area, int64_t x, int64_t y)
{
    // Contains has already confined y to the map's rows, so the narrowing to 32 bits loses
    // nothing.
    return area.Contains(x, y) ? Row32(map, int32_t(y)) + x : nullptr;
}

// A run from min(u) up to max(u) (excluded) along a row (horizontal) or a column, at the
// fixed coordinate v of first; nothing when v lies outside the clip's closed range.
template <class Plot>
void Straight(const TKRPixelBufferInfo& map, const TKRRect& clip, bool horizontal,
              const TKRPoint& first, const TKRPoint& second, Plot plot)
{
    const int64_t v = horizontal ? first.y : first.x;
    const int64_t vLow = horizontal ? clip.top : clip.left;
    const int64_t vHigh = horizontal ? clip.bottom : clip.right;
    // A v equal to vHigh passes this test, but PixelAt then rejects it, so the excluded last row
    // or column stays untouched.
    if (v < vLow || v > vHigh)
        return;
    const int64_t uLow = horizontal ? clip.left : clip.top;
    const int64_t uHigh = horizontal ? clip.right : clip.bottom;
    const int64_t a = horizontal ? first.x : first.y;
    const int64_t b = horizontal ? second.x : second.y;
    // Clamping bounds the loop however far away the points are: a run from -1000 to 50 in a clip
    // from 0 to 20 visits 0 to 19. PixelAt still tests each pixel, since the clip may reach beyond
    // the map.
    const int64_t from = Clamp64(std::min(a, b), uLow, uHigh);
    const int64_t to = Clamp64(std::max(a, b), uLow, uHigh);
    const TArea area(map, clip);
    for (int64_t u = from; u < to; ++u)
        if (uint32_t* p = horizontal ? PixelAt(map, area, u, v) : PixelAt(map, area, v, u))
            plot(p);
}

// The stepped line from the end point with the smaller y to the other. Shares: Main (the
// pixel on the line, by the fraction w), Partner (the one across it) and End (the end
// points and the pixels of a diagonal).
template <class Shares>
void Stepped(const TKRPixelBufferInfo& map, const TKRRect& clip, TKRPoint start, TKRPoint end,
             const Shares& shares)
{
    // With the ends in this order dy is never negative, and only x needs a direction.
    if (start.y > end.y)
        std::swap(start, end);
    const TArea area(map, clip);
    const int64_t dy = int64_t(end.y) - start.y;
    const int64_t dx = int64_t(end.x) - start.x;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t xStep = dx <= 0 ? -1 : 1;
    auto atEnd = [&](int64_t x, int64_t y) {
        if (uint32_t* p = PixelAt(map, area, x, y))
            shares.End(p);
    };
    // Both pixels are tested on their own, so a line along the clip's edge still gets the one that
    // lies inside.
    auto stepped = [&](int64_t x, int64_t y, int64_t px, int64_t py, int32_t w) {
        if (uint32_t* p = PixelAt(map, area, x, y))
            shares.Main(p, w);
        if (uint32_t* p = PixelAt(map, area, px, py))
            shares.Partner(p, w);
    };
    int64_t x = start.x, y = start.y;
    // An exact diagonal needs no partner pixels. From (0,0) to (3,3) it sets (0,0), (1,1) and
    // (2,2), not the last point. Two equal points also leave here, before the division by major.
    if (adx == dy) {
        for (int64_t i = 0; i < dy; ++i)
            atEnd(start.x + i * xStep, start.y + i);
        return;
    }
    // A wrap of the 16-bit fraction (the new value not above the old) moves the line
    // one pixel along the minor axis.
    const bool xMajor = adx > dy;
    const int64_t major = xMajor ? adx : dy;
    // The minor distance per major pixel as a 16-bit fraction; minor is below major, so it fits.
    // For adx 8 and dy 3 it is 3 * 65536 / 8 = 0x6000: f runs 0x6000, 0xC000, then wraps to
    // 0x2000, and y moves on at the third pixel.
    const uint16_t step = uint16_t(((xMajor ? dy : adx) << 16) / major);
    uint16_t f = 0;
    atEnd(x, y);
    for (int64_t i = 1; i < major; ++i) {
        const uint16_t next = uint16_t(f + step);
        const bool wrap = next <= f;
        f = next;
        if (xMajor) {
            y += wrap ? 1 : 0;
            x += xStep;
            // The top byte of the fraction is the partner's share: f = 0x6000 gives w = 96, and
            // the further the line has moved towards the partner, the larger it gets.
            stepped(x, y, x, y + 1, f >> 8);
        } else {
            x += wrap ? xStep : 0;
            y += 1;
            stepped(x, y, x + xStep, y, f >> 8);
        }
    }
    atEnd(end.x, end.y);
}

// The colour set outright, the line's pixel keeping its share w and the partner taking
// the colour by w.
struct TFullShares {
    uint32_t colour;
    // The first colour passed to KRLerpPixel32 is the one that gets the share w, which is why Main
    // and Partner pass their colours in opposite order.
    void Main(uint32_t* p, int32_t w) const { *p = KRLerpPixel32(*p, colour, w); }
    void Partner(uint32_t* p, int32_t w) const { *p = KRLerpPixel32(colour, *p, w); }
    void End(uint32_t* p) const { *p = colour; }
};

// Every colour share of the full line scaled by the opacity t (1..254).
struct TFadedShares {
    uint32_t colour;
    int32_t t;
    // The two shares add up to about t: with t = 128 and w = 64 the line's pixel takes (128 * 192)
    // >> 8 = 96 and the partner (128 * 64) >> 8 = 32.
    void Main(uint32_t* p, int32_t w) const
    {
        *p = KRLerpPixel32(colour, *p, (t * (256 - w)) >> 8);
    }
    void Partner(uint32_t* p, int32_t w) const { *p = KRLerpPixel32(colour, *p, (t * w) >> 8); }
    void End(uint32_t* p) const { *p = KRLerpPixel32(colour, *p, t); }
};

bool Span(const TKRPoint* first, const TKRPoint* second, const TKRRect* clip, int32_t weight,
          uint32_t colour, TKRPixelBufferInfo* map, bool horizontal)
{
    if (!Is32(map) || !first || !second)
        return false;
    // Nothing to blend counts as success, but only after the map and the points have passed.
    if (weight <= 0)
        return true;
    Straight(*map, ClipOrMap(clip, *map), horizontal, *first, *second,
             [=](uint32_t* p) { *p = KRLerpPixel32(colour, *p, weight); });
    return true;
}

} // namespace

// Moves point along the line towards other until it meets the clip, first in x and then in y.
// Returns false, with point unchanged, when both lie beyond the same edge or a pointer is null.
bool KRClipLineEnd(TKRPoint* point, const TKRPoint* other, const TKRRect* clip)
{
    if (!point || !other || !clip)
        return false;
    int64_t x = point->x, y = point->y;
    const int64_t ox = other->x, oy = other->y;
    if (x < clip->left || x > clip->right) {
        const int64_t edge = x < clip->left ? clip->left : clip->right;
        if (x < clip->left ? ox < clip->left : ox > clip->right)
            return false;
        // The test above leaves ox on or across the edge while x lies beyond it, so ox - x is not
        // 0. Point (-10,0) with other (10,20) and left edge 0 gives y = 20 + (-10 * 20) / 20 = 10.
        y = oy + ((edge - ox) * (oy - y)) / (ox - x);
        x = edge;
    }
    if (y < clip->top || y > clip->bottom) {
        const int64_t edge = y < clip->top ? clip->top : clip->bottom;
        if (y < clip->top ? oy < clip->top : oy > clip->bottom)
            return false;
        x = ox + ((edge - oy) * (ox - x)) / (oy - y);
        y = edge;
    }
    point->x = int32_t(x);
    point->y = int32_t(y);
    return true;
}

// The row is that of first; of second only x counts.
bool KRBlendHorizontalSpan(const TKRPoint* first, const TKRPoint* second, const TKRRect* clip,
                           int32_t weight, uint32_t colour, TKRPixelBufferInfo* map)
{
    return Span(first, second, clip, weight, colour, map, true);
}

bool KRBlendVerticalSpan(const TKRPoint* first, const TKRPoint* second, const TKRRect* clip,
                         int32_t weight, uint32_t colour, TKRPixelBufferInfo* map)
{
    return Span(first, second, clip, weight, colour, map, false);
}

bool TKRPixelFX::DrawSmoothLine(TKRPixelBufferInfo* map, const TKRPoint* first,
                                const TKRPoint* second, uint32_t colour, const TKRRect* clip)
{
    if (!Is32(map) || !first || !second)
        return false;
    const TKRRect c = ClipOrMap(clip, *map);
    const TKRPoint& a = *first;
    const TKRPoint& b = *second;
    // Straight clamps the run itself, so ends outside the clip are allowed here, unlike for
    // slanted lines.
    if (a.y == b.y || a.x == b.x) {
        Straight(*map, c, a.y == b.y, a, b, [=](uint32_t* p) { *p = colour; });
        return true;
    }
    auto inside = [&](const TKRPoint& p) {
        return p.x >= c.left && p.x <= c.right && p.y >= c.top && p.y <= c.bottom;
    };
    if (!inside(a) || !inside(b))
        return false;
    Stepped(*map, c, a, b, TFullShares{colour});
    return true;
}

bool TKRPixelFX::DrawSmoothLineAt(TKRPixelBufferInfo* map, const TKRPoint* first,
                                  const TKRPoint* second, uint32_t colour, const TKRRect* clip)
{
    return DrawSmoothLine(map, first, second, colour, clip);
}

bool TKRPixelFX::SmoothLineEffect(TKRPixelEffectParams* params)
{
    if (!params)
        return false;
    // The cast is unchecked: the caller must pass a TKRSmoothLineParams. Its clip is always used,
    // so the map's bounds never stand in for it.
    const auto& p = *static_cast<const TKRSmoothLineParams*>(params);
    return DrawSmoothLine(const_cast<TKRPixelBufferInfo*>(p.targetMap), &p.first, &p.second,
                          p.colour, &p.clip);
}

bool TKRPixelFX::SmoothLineEffectEntry(TKRPixelEffectParams* params)
{
    return SmoothLineEffect(params);
}

bool TKRPixelFX::DrawLine(TKRPixelBufferInfo* map, const TKRPoint* first, const TKRPoint* second,
                          uint32_t colour, const TKRRect* clip, int32_t opacity)
{
    if (!Is32(map) || !first || !second)
        return false;
    if (opacity <= 0)
        return true;
    const TKRRect c = ClipOrMap(clip, *map);
    TKRPoint a = *first, b = *second;
    if (a.y != b.y && a.x != b.x) {
        // The second call cuts b against the a already cut. A line that misses the clip draws
        // nothing and still counts as success.
        if (!KRClipLineEnd(&a, &b, &c) || !KRClipLineEnd(&b, &a, &c))
            return true;
    }
    // Tested after the cut, because cutting a slanted line can leave two ends with the same x or
    // y.
    if (a.y == b.y)
        return KRBlendHorizontalSpan(&a, &b, &c, opacity, colour, map);
    if (a.x == b.x)
        return KRBlendVerticalSpan(&a, &b, &c, opacity, colour, map);
    // From 255 on the line is the smooth line itself.
    if (opacity >= 255)
        Stepped(*map, c, a, b, TFullShares{colour});
    else
        Stepped(*map, c, a, b, TFadedShares{colour, opacity});
    return true;
}
