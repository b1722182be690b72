#include "CScanConverter.h"

#include <algorithm>
#include <new>

#include "KRFixedMath.h"
#include "KRScanCells.h"

using namespace KRScanCells;

CScanConverterBase* KRNewScanConverter() { return new (std::nothrow) CScanConverter; }

bool CScanConverter::Begin(uint8_t fillRule, uint16_t width, uint16_t height)
{
    fFillRule = fillRule;
    // Rows, columns and the reported spans are 16-bit: a larger grid is refused, and the
    // empty one set up instead takes no edge.
    const bool fits = width <= INT16_MAX && height <= INT16_MAX;
    fWidth = static_cast<int16_t>(fits ? width : 0);
    fHeight = static_cast<int16_t>(fits ? height : 0);
    fEdges.SetCount(0);
    fFirstRow = 0x7fffffff;
    fLastRow = static_cast<int32_t>(0x80000000u);
    return fits;
}

bool CScanConverter::AddLine(float x1, float y1, float x2, float y2)
{
    return AddEdge(KRRoundToFixed(x1), KRRoundToFixed(y1), KRRoundToFixed(x2), KRRoundToFixed(y2));
}

bool CScanConverter::AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const bool down = y2 >= y1;
    // The rows of the ends, as the 16.16 values give them.
    const int32_t firstRow = (down ? y1 : y2) >> 16;
    const int32_t lastRow = (down ? y2 : y1) >> 16;
    if (lastRow < 0 || firstRow >= fHeight || fHeight <= 0)
        return false;
    CScanEdge e;
    e.topX = ToCellUnits(down ? x1 : x2);
    e.topY = ToCellUnits(down ? y1 : y2);
    e.bottomX = ToCellUnits(down ? x2 : x1);
    e.bottomY = ToCellUnits(down ? y2 : y1);
    e.winding = down ? 1 : -1;
    if (!fEdges.Append(e))
        return false;
    // Rows the edge has height in, within the grid.
    if (e.bottomY > e.topY) {
        const int32_t from = std::max<int32_t>(e.topY >> kCellShift, 0);
        const int32_t to = std::min<int32_t>(((e.bottomY - 1) >> kCellShift) + 1, fHeight);
        fFirstRow = std::min(fFirstRow, from);
        fLastRow = std::max(fLastRow, to);
    }
    return true;
}

// The band's cells, bits and spans for the grid's width; everything held reads clean
// (zero cells, clear bits, empty spans) outside a render in progress.
bool CScanConverter::SetupBand()
{
    const int32_t width = fWidth;
    fBandRows = std::max<int32_t>(1, std::min<int32_t>(kBandCells / width, fHeight));
    fWordsPerRow = (width + 31) >> 5;
    const uint32_t cells = static_cast<uint32_t>(fBandRows * width);
    const uint32_t words = static_cast<uint32_t>(fBandRows * fWordsPerRow);
    const uint32_t oldCells = fCells.GetCount(), oldWords = fTouched.GetCount();
    if (cells > oldCells) {
        if (!fCells.SetCount(cells))
            return false;
        std::fill(fCells.GetStorage() + oldCells, fCells.GetStorage() + cells, CCoverageCell{0, 0});
    }
    if (words > oldWords) {
        if (!fTouched.SetCount(words))
            return false;
        std::fill(fTouched.GetStorage() + oldWords, fTouched.GetStorage() + words, 0u);
    }
    if (!fTouchedSpan.SetCount(static_cast<uint32_t>(2 * fBandRows)) ||
        !fCoverage.SetCount(static_cast<uint32_t>(width)))
        return false;
    for (int32_t r = 0; r < fBandRows; ++r) {
        fTouchedSpan[static_cast<uint32_t>(2 * r)] = width;
        fTouchedSpan[static_cast<uint32_t>(2 * r + 1)] = -1;
    }
    return true;
}

void CScanConverter::ClearBand()
{
    std::fill(fCells.GetStorage(), fCells.GetStorage() + fCells.GetCount(), CCoverageCell{0, 0});
    std::fill(fTouched.GetStorage(), fTouched.GetStorage() + fTouched.GetCount(), 0u);
    fDirty = false;
}

bool CScanConverter::Render(void* user, KRSpanCallback callback)
{
    const uint32_t count = fEdges.GetCount();
    if (count < 2)
        return false;
    if (fWidth <= 0 || fFirstRow >= fLastRow)
        return true;
    if (fDirty)
        ClearBand();
    if (!SetupBand())
        return false;
    fDirty = true;
    const CScanEdge* const edges = fEdges.GetStorage();
    for (fBandTop = fFirstRow; fBandTop < fLastRow; fBandTop += fBandRows) {
        fBandEnd = std::min(fBandTop + fBandRows, fLastRow);
        const int32_t bandTopY = fBandTop << kCellShift, bandEndY = fBandEnd << kCellShift;
        for (uint32_t i = 0; i < count; ++i)
            if (edges[i].bottomY > bandTopY && edges[i].topY < bandEndY)
                AddEdgeCells(edges[i]);
        for (int32_t row = fBandTop; row < fBandEnd; ++row)
            SweepRow(row, user, callback);
    }
    fDirty = false;
    return true;
}

void CScanConverter::SweepRow(int32_t row, void* user, KRSpanCallback callback)
{
    const int32_t local = row - fBandTop;
    int32_t* const span = fTouchedSpan.GetStorage() + 2 * local;
    const int32_t first = span[0], last = span[1];
    if (first > last)
        return;
    span[0] = fWidth;
    span[1] = -1;

    const int32_t width = fWidth;
    const bool nonzero = fFillRule != 0;
    CCoverageCell* const cells = fCells.GetStorage() + local * width;
    uint32_t* const bits = fTouched.GetStorage() + local * fWordsPerRow;
    uint32_t* const out = fCoverage.GetStorage();
    // Cells left of the first touched one have nothing to their left: no coverage.
    uint32_t cover = 0;
    int32_t run = first;
    for (int32_t w = first >> 5; w <= last >> 5; ++w) {
        uint32_t word = bits[w];
        bits[w] = 0;
        while (word) {
            const int32_t x = (w << 5) + __builtin_ctz(word);
            word &= word - 1;
            if (x > run)
                std::fill(out + run, out + x, CoverageOf(cover << (kCellShift + 1), nonzero));
            cover += cells[x].cover;
            out[x] = CoverageOf((cover << (kCellShift + 1)) - cells[x].area, nonzero);
            cells[x] = CCoverageCell{0, 0};
            run = x + 1;
        }
    }
    int32_t right = run;
    if (cover != 0 && run < width) {
        // Edges beyond the right side leave the rest of the row wound.
        std::fill(out + run, out + width, CoverageOf(cover << (kCellShift + 1), nonzero));
        right = width;
    }
    int32_t left = first;
    while (left < right && out[left] == 0)
        ++left;
    while (right > left && out[right - 1] == 0)
        --right;
    if (left < right)
        callback(user, static_cast<int16_t>(row), left, right - left, out + left);
}
