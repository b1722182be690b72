#include "CScanConverter.h"

#include <cmath>
#include <new>

#include "KRFixedMath.h"
#include "KRMemFill.h"
#include "KRQuickSort.h"

namespace {

constexpr uint32_t kNoEdge = 0xFFFFFF;
constexpr int32_t kRowUnits = 32768;

// (2p / 2q) x 65536 rounded, then halved: a 17.15 ratio.
int64_t Ratio1715(int64_t p, int64_t q)
{
    return std::llrint(static_cast<double>(2 * p) / static_cast<double>(2 * q) * 65536.0) >> 1;
}

bool CrossingGreater(const void* a, const void* b)
{
    return (*static_cast<CScanEdge* const*>(a))->rowTopX >
           (*static_cast<CScanEdge* const*>(b))->rowTopX;
}

} // namespace

CScanConverterBase* KRNewScanConverter() { return new (std::nothrow) CScanConverter; }

bool CScanConverter::Begin(uint8_t fillRule, uint16_t width, uint16_t height)
{
    fFillRule = fillRule;
    // Rows, columns and the touched span are 16-bit: a larger grid is refused, and the
    // empty one set up instead takes no edge.
    const bool fits = width <= INT16_MAX && height <= INT16_MAX;
    SetupRows(fits ? width : 0, fits ? height : 0);
    return fits;
}

// Rendering resets each row entry it passes; edges added and never rendered (or a
// render left midway by an exception) leave entries behind that would link stale edges.
void CScanConverter::ResetUnrenderedRows()
{
    if (fEdges.GetCount() == 0)
        return;
    fRowTable.Reset(fStarted ? fCurrentRow : fFirstRow, fLastRow);
}

void CScanConverter::SetupRows(uint16_t width, uint16_t height)
{
    ResetUnrenderedRows();
    fRowTable.Resize(height);

    // The row stays zero outside the dirty span of the last row produced.
    if (fDirtyRight > fDirtyLeft)
        KRFillDwords(0, fCoverage.GetStorage() + fDirtyLeft, fDirtyRight - fDirtyLeft);
    const uint32_t oldWidth = fCoverage.GetCount();
    fCoverage.SetCount(width);
    if (width > oldWidth)
        KRFillDwords(0, fCoverage.GetStorage() + oldWidth, static_cast<int32_t>(width - oldWidth));

    fFirstRow = 0x7fffffff;
    fLastRow = static_cast<int32_t>(0x80000000u);
    fHeight = static_cast<int16_t>(height);
    fWidth = static_cast<int16_t>(width);
    fDirtyLeft = fWidth;
    fDirtyRight = 0;
    fEdges.SetCount(0);
    fStarted = 0;
}

bool CScanConverter::AddLine(float x1, float y1, float x2, float y2)
{
    return AddEdge(KRRoundToFixed(x1), KRRoundToFixed(y1), KRRoundToFixed(x2), KRRoundToFixed(y2));
}

bool CScanConverter::AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CScanEdge e{};
    TKRPoint p1(x1 >> 1, y1 >> 1);
    TKRPoint p2(x2 >> 1, y2 >> 1);
    e.direction = p2.y >= p1.y ? 1 : 0;
    e.top = e.direction ? p1 : p2;
    e.bottom = e.direction ? p2 : p1;
    e.firstRow = static_cast<int16_t>(e.top.y >> 15);
    e.lastRow = static_cast<int16_t>(e.bottom.y >> 15);
    if (e.lastRow < 0 || e.firstRow >= fHeight || fHeight <= 0)
        return false;
    const int32_t startRow = e.firstRow > 0 ? e.firstRow : 0;
    const int32_t endRow = e.lastRow + 1 < fHeight ? e.lastRow + 1 : fHeight;

    const int64_t dx = static_cast<int64_t>(e.bottom.x) - e.top.x;
    const int64_t dy = static_cast<int64_t>(e.bottom.y) - e.top.y;
    if (dy == 0) {
        e.slope = 0;
        e.rowTopX = e.top.x;
    } else {
        e.slope = Ratio1715(dx, dy);
        const int64_t down = (static_cast<int64_t>(startRow) * kRowUnits - e.top.y) * 2;
        e.rowTopX = e.top.x + ((down * (e.slope * 2) / 65536) >> 1);
    }
    e.inverseSlope = dx == 0 ? 0 : Ratio1715(dy, dx);

    if (!fEdges.Append(e))
        return false;
    if (startRow < fFirstRow)
        fFirstRow = startRow;
    if (endRow > fLastRow)
        fLastRow = endRow;
    const uint32_t index = fEdges.GetCount() - 1;
    CRowEntry& start = fRowTable[startRow];
    fEdges[index].next.index = start.head;
    start.head = index;
    start.flagged = 1;
    if (e.lastRow < fHeight)
        fRowTable[e.lastRow].flagged = 1;
    return true;
}

bool CScanConverter::Render(void* user, KRSpanCallback callback)
{
    if (fEdges.GetCount() < 2) {
        fRowTable.Reset(0, fRowTable.Count());
        return false;
    }
    int16_t left;
    int16_t right;
    uint32_t* row;
    while (NextRow(left, right, row)) {
        // Terms that cancel leave zeros in the touched span (the row of a bottom edge);
        // a row with nothing covered is not reported.
        while (left < right && row[left] == 0)
            ++left;
        while (right > left && row[right - 1] == 0)
            --right;
        if (left < right)
            callback(user, static_cast<int16_t>(fCurrentRow - 1), left, right - left, row + left);
    }
    return true;
}

void CScanConverter::LinkEdges()
{
    CScanEdge* const edges = fEdges.GetStorage();
    const uint32_t count = fEdges.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t next = edges[i].next.index;
        edges[i].next.edge = next == kNoEdge ? nullptr : edges + next;
    }
}

// The row's list goes in front of the active list; the entry is clean again.
void CScanConverter::JoinRowList(CRowEntry& entry)
{
    if (entry.head != kNoEdge) {
        CScanEdge* const first = fEdges.GetStorage() + entry.head;
        CScanEdge* last = first;
        while (last->next.edge)
            last = last->next.edge;
        last->next.edge = fActive;
        fActive = first;
    }
    entry = CRowEntry{kNoEdge, 0};
}

void CScanConverter::DropEndedEdges(int32_t y)
{
    CScanEdge** link = &fActive;
    while (*link) {
        if ((*link)->lastRow <= y)
            *link = (*link)->next.edge;
        else
            link = &(*link)->next.edge;
    }
}

bool CScanConverter::NextRow(int16_t& left, int16_t& right, uint32_t*& row)
{
    if (!fStarted) {
        LinkEdges();
        fActive = nullptr;
        fCurrentRow = fFirstRow;
        fStarted = 1;
    }
    if (fCurrentRow >= fLastRow)
        return false;

    uint32_t* const coverage = fCoverage.GetStorage();
    if (fDirtyRight > fDirtyLeft)
        KRFillDwords(0, coverage + fDirtyLeft, fDirtyRight - fDirtyLeft);
    fDirtyLeft = fWidth;
    fDirtyRight = 0;
    fCrossings.SetCount(0);

    const int32_t y = fCurrentRow;
    const int32_t rowTop = y * kRowUnits;
    fRowCursor = &fRowTable[y];
    const bool flagged = fRowCursor->flagged != 0;
    if (flagged)
        JoinRowList(*fRowCursor);
    for (CScanEdge* e = fActive; e; e = e->next.edge) {
        e->rowCase = 0;
        if (flagged)
            e->rowCase = (e->firstRow == y ? 1 : 0) + (e->lastRow == y ? 2 : 0);
        switch (e->rowCase) {
        case 0:
            fCrossings.Append(e);
            AddEdgeArea(*e);
            break;
        case 1:
            AddPartialEdgeArea(*e, rowTop);
            break;
        case 2:
            fCrossings.Append(e);
            AddPartialEdgeArea(*e, rowTop);
            break;
        default:
            AddShortEdgeArea(*e, rowTop);
            break;
        }
    }
    if (fActive && fCrossings.GetCount() > 0)
        FillCrossings();
    if (flagged)
        DropEndedEdges(y);

    // 1/32768 pixel units become 16.16.
    for (int32_t x = fDirtyLeft; x < fDirtyRight; ++x)
        coverage[x] <<= 1;
    for (CScanEdge* e = fActive; e; e = e->next.edge)
        e->rowTopX += e->slope;

    ++fCurrentRow;
    left = fDirtyLeft;
    right = fDirtyRight;
    row = coverage;
    return true;
}

void CScanConverter::FillCrossings()
{
    CScanEdge** const crossings = fCrossings.GetStorage();
    const int32_t n = static_cast<int32_t>(fCrossings.GetCount());
    if (n == 2) {
        if (crossings[0]->rowTopX > crossings[1]->rowTopX) {
            CScanEdge* const t = crossings[0];
            crossings[0] = crossings[1];
            crossings[1] = t;
        }
    } else if (n > 2) {
        KRQuickSort(crossings, static_cast<int16_t>(n), sizeof(CScanEdge*), CrossingGreater);
    }

    // Direction 0 (going up) opens a span under the nonzero rule, direction 1 closes it.
    int32_t i = 0;
    while (i < n) {
        int32_t w = crossings[i]->direction ? -1 : 1;
        int32_t j = i + 1;
        if (fFillRule) {
            while (j < n) {
                w += crossings[j]->direction ? -1 : 1;
                if (w == 0)
                    break;
                ++j;
            }
        }
        if (j >= n)
            break;
        AddSpanArea(crossings[i]->rowTopX, crossings[j]->rowTopX);
        i = j + 1;
    }
}
