// How an edge lands in the cells of the converter's band: cut at every row boundary,
// each row's piece cut again at every column boundary it crosses.
#include <algorithm>

#include "CScanConverter.h"
#include "KRScanCells.h"

using namespace KRScanCells;

void CScanConverter::AddEdgeCells(const CScanEdge& e)
{
    if (e.bottomY <= e.topY)
        return; // level: it winds nothing
    const int32_t yFrom = std::max(e.topY, fBandTop << kCellShift);
    const int32_t yTo = std::min(e.bottomY, fBandEnd << kCellShift);
    const double dx = static_cast<double>(e.bottomX) - e.topX;
    const double dy = static_cast<double>(e.bottomY) - e.topY;
    const double dxdy = dx / dy;
    const double dydx = e.bottomX != e.topX ? dy / dx : 0.0;
    // Each boundary's x from the edge's own top: no error carries from row to row.
    auto xAt = [&](int32_t y) {
        if (y == e.topY)
            return e.topX;
        if (y == e.bottomY)
            return e.bottomX;
        return RoundToInt(e.topX + (y - e.topY) * dxdy);
    };
    int32_t y = yFrom;
    int32_t x = xAt(y);
    int32_t row = y >> kCellShift;
    const int32_t width = fWidth;
    const int32_t local = row - fBandTop;
    CCoverageCell* cells = fCells.GetStorage() + local * width;
    uint32_t* bits = fTouched.GetStorage() + local * fWordsPerRow;
    int32_t* span = fTouchedSpan.GetStorage() + 2 * local;
    while (y < yTo) {
        const int32_t rowTop = row << kCellShift;
        const int32_t yEnd = std::min(yTo, rowTop + kCellOne);
        const int32_t xEnd = xAt(yEnd);
        const int32_t c = x >> kCellShift;
        if (c == xEnd >> kCellShift && static_cast<uint32_t>(c) < static_cast<uint32_t>(width)) {
            // Most pieces of a steep edge stay in one visible cell.
            const uint32_t wound = static_cast<uint32_t>(e.winding * (yEnd - y));
            cells[c].cover += wound;
            cells[c].area += wound * static_cast<uint32_t>(x + xEnd - (c << (kCellShift + 1)));
            bits[c >> 5] |= 1u << (c & 31);
            span[0] = std::min(span[0], c);
            span[1] = std::max(span[1], c);
        } else {
            AddRowPiece(row, x, y - rowTop, xEnd, yEnd - rowTop, dydx, e.winding);
        }
        x = xEnd;
        y = yEnd;
        ++row;
        cells += width;
        bits += fWordsPerRow;
        span += 2;
    }
}

// Cells left of column 0 wind the visible ones but take back none of their area, so
// what lies left of the grid lands in column 0 as cover alone; what lies right of it
// reaches no visible pixel.
void CScanConverter::AddRowPiece(int32_t row, int32_t xa, int32_t ya, int32_t xb, int32_t yb,
                                 double dydx, int32_t winding)
{
    const int32_t local = row - fBandTop;
    const int32_t width = fWidth;
    CCoverageCell* const cells = fCells.GetStorage() + local * width;
    uint32_t* const bits = fTouched.GetStorage() + local * fWordsPerRow;
    int32_t* const span = fTouchedSpan.GetStorage() + 2 * local;
    auto add = [&](int32_t c, int32_t h, int32_t sides) {
        if (h == 0)
            return;
        const uint32_t wound = static_cast<uint32_t>(winding * h);
        cells[c].cover += wound;
        cells[c].area += wound * static_cast<uint32_t>(sides);
        bits[c >> 5] |= 1u << (c & 31);
    };
    auto touched = [&](int32_t from, int32_t to) {
        span[0] = std::min(span[0], from);
        span[1] = std::max(span[1], to);
    };
    // y where the piece meets the vertical at x, kept between lo and yb.
    auto yAt = [&](int32_t x, int32_t lo) {
        return std::clamp(ya + RoundToInt((x - xa) * dydx), lo, yb);
    };

    const int32_t ca = xa >> kCellShift, cb = xb >> kCellShift;
    if (ca == cb) {
        if (ca >= width)
            return;
        if (ca < 0) {
            add(0, yb - ya, 0);
            touched(0, 0);
        } else {
            add(ca, yb - ya, (xa - (ca << kCellShift)) + (xb - (ca << kCellShift)));
            touched(ca, ca);
        }
        return;
    }
    if (xa < xb) {
        if (ca >= width)
            return;
        int32_t c = ca, x = xa, y = ya;
        if (c < 0) {
            if (cb < 0) {
                add(0, yb - ya, 0);
                touched(0, 0);
                return;
            }
            const int32_t y0 = yAt(0, ya);
            add(0, y0 - ya, 0);
            c = 0;
            x = 0;
            y = y0;
        }
        const int32_t from = c;
        while (c < cb && c < width) {
            const int32_t next = (c + 1) << kCellShift;
            const int32_t yn = yAt(next, y);
            add(c, yn - y, (x - (c << kCellShift)) + kCellOne);
            x = next;
            y = yn;
            ++c;
        }
        if (c == cb && c < width)
            add(c, yb - y, (x - (c << kCellShift)) + (xb - (c << kCellShift)));
        touched(from, std::min(c, width - 1));
        return;
    }
    if (cb >= width)
        return;
    int32_t c = ca, x = xa, y = ya;
    if (c >= width) {
        x = width << kCellShift;
        y = yAt(x, ya);
        c = width - 1;
    }
    const int32_t to = c;
    while (c > cb && c >= 0) {
        const int32_t next = c << kCellShift;
        const int32_t yn = yAt(next, y);
        add(c, yn - y, x - next);
        x = next;
        y = yn;
        --c;
    }
    if (c < 0)
        add(0, yb - y, 0);
    else
        add(c, yb - y, (x - (c << kCellShift)) + (xb - (c << kCellShift)));
    touched(std::max(c, 0), std::max(to, 0));
}
