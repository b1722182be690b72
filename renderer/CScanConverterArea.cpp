// The area terms of one row of the exact-area converter. Coordinates are 17.15; y is
// measured from the row's top boundary (0 to 32768); areas are in 1/32768 pixel units.
#include "CScanConverter.h"

#include <algorithm>

namespace {

constexpr int64_t kUnits = 32768;

} // namespace

void CScanConverter::AddToColumn(int32_t column, int64_t area)
{
    fCoverage[static_cast<uint32_t>(column)] += static_cast<uint32_t>(area);
    if (column < fDirtyLeft)
        fDirtyLeft = static_cast<int16_t>(column);
    if (column + 1 > fDirtyRight)
        fDirtyRight = static_cast<int16_t>(column + 1);
}

// The region between the vertical through (xa, ya), from there to the row's bottom,
// and the path from (xa, ya) straight to (xb, yb) and down to the row's bottom; added
// when positive is set, subtracted otherwise, column by column. ya <= yb.
void CScanConverter::AddTrapezoids(int64_t xa, int32_t ya, int64_t xb, int32_t yb,
                                   int64_t inverseSlope, bool positive)
{
    if (xa == xb)
        return;
    // A path going left is mirrored: real column k is column -k - 1 of the mirror, and
    // the area changes sign.
    const bool mirrored = xb < xa;
    if (mirrored) {
        xa = -xa;
        xb = -xb;
        inverseSlope = -inverseSlope;
        positive = !positive;
    }
    const int64_t first = xa >> 15;
    const int64_t last = (xb - 1) >> 15;
    const int64_t visibleLow = mirrored ? -static_cast<int64_t>(fWidth) : 0;
    const int64_t visibleHigh = mirrored ? -1 : fWidth - 1;
    const int64_t from = first > visibleLow ? first : visibleLow;
    const int64_t to = last < visibleHigh ? last : visibleHigh;
    if (from > to)
        return;

    // y where the edge meets the left boundary of column from; the later boundaries
    // step by the inverse slope.
    int64_t yLeft = ya;
    if (from > first)
        yLeft = std::clamp<int64_t>(ya + (((from * kUnits - xa) * inverseSlope) >> 15), ya, yb);
    for (int64_t c = from; c <= to; ++c) {
        const int64_t x0 = c == first ? xa : c * kUnits;
        const int64_t x1 = c == last ? xb : (c + 1) * kUnits;
        int64_t yRight;
        if (c == last)
            yRight = yb;
        else if (c == first)
            yRight = std::clamp<int64_t>(ya + (((x1 - xa) * inverseSlope) >> 15), ya, yb);
        else
            yRight = std::clamp<int64_t>(yLeft + inverseSlope, ya, yb);
        // Width times the height below the edge at the column's middle, halved by 16.
        const int64_t area = ((x1 - x0) * (2 * kUnits - yLeft - yRight)) >> 16;
        AddToColumn(static_cast<int32_t>(mirrored ? -c - 1 : c), positive ? area : -area);
        yLeft = yRight;
    }
}

void CScanConverter::AddEdgeArea(const CScanEdge& e)
{
    AddTrapezoids(e.rowTopX, 0, e.rowTopX + e.slope, kUnits, e.inverseSlope, e.direction != 0);
}

void CScanConverter::AddPartialEdgeArea(const CScanEdge& e, int32_t rowTop)
{
    if (e.rowCase == 1)
        AddTrapezoids(e.top.x, e.top.y - rowTop, e.rowTopX + e.slope, kUnits, e.inverseSlope,
                      e.direction != 0);
    else
        AddTrapezoids(e.rowTopX, 0, e.bottom.x, e.bottom.y - rowTop, e.inverseSlope,
                      e.direction != 0);
}

void CScanConverter::AddShortEdgeArea(const CScanEdge& e, int32_t rowTop)
{
    AddTrapezoids(e.top.x, e.top.y - rowTop, e.bottom.x, e.bottom.y - rowTop, e.inverseSlope,
                  e.direction != 0);
}

// Full row height from xl to xr.
void CScanConverter::AddSpanArea(int64_t xl, int64_t xr)
{
    if (xl > xr)
        return;
    const int64_t first = xl >> 15;
    const int64_t last = xr >> 15;
    const int64_t fracLeft = xl & (kUnits - 1);
    const int64_t fracRight = xr & (kUnits - 1);
    if (last < 0 || first >= fWidth)
        return;
    if (first == last) {
        AddToColumn(static_cast<int32_t>(first), fracRight - fracLeft);
        return;
    }
    if (first >= 0)
        AddToColumn(static_cast<int32_t>(first), kUnits - fracLeft);
    const int64_t from = first + 1 > 0 ? first + 1 : 0;
    const int64_t to = last < fWidth ? last : fWidth;
    for (int64_t c = from; c < to; ++c)
        AddToColumn(static_cast<int32_t>(c), kUnits);
    if (last < fWidth)
        AddToColumn(static_cast<int32_t>(last), fracRight);
}
