#include "CScanConverter.h"

#include <algorithm>
#include <new>

#include "KRFixedMath.h"
#include "KRScanCells.h"
#include "KRSpanRuns.h"

using namespace KRScanCells;

// Rows [from, to) of the grid in which the edge has height; empty for a level edge.
static void EdgeRows(const CScanEdge& e, int32_t height, int32_t& from, int32_t& to)
{
    from = std::max<int32_t>(e.topY >> kCellShift, 0);
    to = e.bottomY > e.topY ? std::min<int32_t>(((e.bottomY - 1) >> kCellShift) + 1, height) : 0;
}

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
    int32_t from, to;
    EdgeRows(e, fHeight, from, to);
    if (from < to) {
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
    const uint32_t oldWidth = fCoverage.GetCount();
    if (!fTouchedSpan.SetCount(static_cast<uint32_t>(2 * fBandRows)) ||
        !fWritten[0].SetCount(static_cast<uint32_t>(2 * width + 2)) ||
        !fWritten[1].SetCount(static_cast<uint32_t>(2 * width + 2)))
        return false;
    if (static_cast<uint32_t>(width) > oldWidth) {
        if (!fCoverage.SetCount(static_cast<uint32_t>(width)))
            return false;
        std::fill(fCoverage.GetStorage() + oldWidth, fCoverage.GetStorage() + width, 0u);
    }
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
    std::fill(fCoverage.GetStorage(), fCoverage.GetStorage() + fCoverage.GetCount(), 0u);
    fWrittenCount = 0;
    fDirty = false;
}

// The edges with height in the grid, in the order of the band they start in (band b
// from the end of b - 1 to starts[b]): a band then takes the edges that start in it and those of
// earlier bands still going on.
bool CScanConverter::OrderEdgesByBand()
{
    const uint32_t count = fEdges.GetCount();
    const int32_t bands = (fLastRow - fFirstRow + fBandRows - 1) / fBandRows;
    if (!fBandStarts.SetCount(static_cast<uint32_t>(bands + 1)) || !fOrder.SetCount(count) ||
        !fActive.SetCount(count))
        return false;
    uint32_t* const starts = fBandStarts.GetStorage();
    std::fill(starts, starts + bands + 1, 0u);
    const CScanEdge* const edges = fEdges.GetStorage();
    auto bandOf = [&](const CScanEdge& e) {
        int32_t from, to;
        EdgeRows(e, fHeight, from, to);
        return from < to ? (from - fFirstRow) / fBandRows : -1;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t b = bandOf(edges[i]);
        if (b >= 0)
            ++starts[b + 1];
    }
    for (int32_t b = 0; b < bands; ++b)
        starts[b + 1] += starts[b];
    uint32_t* const order = fOrder.GetStorage();
    // Each placement moves its band's start on: afterwards band b ends where b + 1 began.
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t b = bandOf(edges[i]);
        if (b >= 0)
            order[starts[b]++] = i;
    }
    return true;
}

bool CScanConverter::Render(void* user, KRSpanCallback callback)
{
    if (fEdges.GetCount() < 2)
        return false;
    if (fWidth <= 0 || fFirstRow >= fLastRow)
        return true;
    if (fDirty)
        ClearBand();
    if (!SetupBand() || !OrderEdgesByBand())
        return false;
    fDirty = true;
    const CScanEdge* const edges = fEdges.GetStorage();
    const uint32_t* const order = fOrder.GetStorage();
    const uint32_t* const starts = fBandStarts.GetStorage();
    uint32_t* const active = fActive.GetStorage();
    uint32_t live = 0;
    for (int32_t band = 0; (fBandTop = fFirstRow + band * fBandRows) < fLastRow; ++band) {
        fBandEnd = std::min(fBandTop + fBandRows, fLastRow);
        for (uint32_t k = band ? starts[band - 1] : 0; k < starts[band]; ++k)
            active[live++] = order[k];
        const int32_t bandEndY = fBandEnd << kCellShift;
        uint32_t kept = 0;
        for (uint32_t k = 0; k < live; ++k) {
            const CScanEdge& e = edges[active[k]];
            AddEdgeCells(e);
            if (e.bottomY > bandEndY)
                active[kept++] = active[k];
        }
        live = kept;
        for (int32_t row = fBandTop; row < fBandEnd; ++row)
            SweepRow(row, user, callback);
    }
    fDirty = false;
    return true;
}

// The sweep writes the coverage row only where this row's coverage is not zero and
// where the rows before it left something: a run of zero inside a ring or a frame is
// zeroed only where the last row written had coverage in it, which is mostly nowhere.
// The stretches that may hold something (this row's touched cells and runs that are not
// zero, and what earlier rows left beyond them) are kept for the next row.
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
    const int32_t* const before = fWritten[fWrittenNow ^ 1].GetStorage();
    const int32_t beforeCount = fWrittenCount;
    int32_t* const written = fWritten[fWrittenNow].GetStorage();
    int32_t count = 0;
    int32_t at = 0; // the first stretch written before that may meet a later run
    auto wrote = [&](int32_t from, int32_t to) {
        if (count > 0 && written[count - 1] == from) {
            written[count - 1] = to;
        } else {
            written[count++] = from;
            written[count++] = to;
        }
    };
    auto fill = [&](int32_t from, int32_t to, uint32_t value) {
        if (value != 0) {
            KRSpanRuns::Fill(out + from, to - from, value);
            wrote(from, to);
            return;
        }
        while (at < beforeCount && before[at + 1] <= from)
            at += 2;
        for (int32_t k = at; k < beforeCount && before[k] < to; k += 2) {
            const int32_t a = std::max(before[k], from), b = std::min(before[k + 1], to);
            if (a < b)
                KRSpanRuns::Fill(out + a, b - a, 0);
        }
    };
    // What the rows before left outside the stretch this row writes stays listed.
    for (int32_t k = 0; k < beforeCount && before[k] < first; k += 2)
        wrote(before[k], std::min(before[k + 1], first));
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
                fill(run, x, CoverageOf(cover << (kCellShift + 1), nonzero));
            cover += cells[x].cover;
            out[x] = CoverageOf((cover << (kCellShift + 1)) - cells[x].area, nonzero);
            wrote(x, x + 1);
            cells[x] = CCoverageCell{0, 0};
            run = x + 1;
        }
    }
    int32_t right = run;
    // Edges beyond the right side leave the rest of the row wound.
    const uint32_t rest = CoverageOf(cover << (kCellShift + 1), nonzero);
    if (rest != 0 && run < width) {
        fill(run, width, rest);
        right = width;
    }
    for (int32_t k = 0; k < beforeCount; k += 2)
        if (before[k + 1] > right)
            wrote(std::max(before[k], right), before[k + 1]);
    fWrittenCount = count;
    fWrittenNow ^= 1;
    int32_t left = first;
    while (left < right && out[left] == 0)
        ++left;
    while (right > left && out[right - 1] == 0)
        --right;
    if (left < right)
        callback(user, static_cast<int16_t>(row), left, right - left, out + left);
}
