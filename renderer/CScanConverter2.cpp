/*
 * Estimates coverage by sampling: edges are scaled to a grid eight times finer than the pixels,
 * and the stretches between their crossings on each sample row are gathered in cells and delivered
 * one pixel row at a time. AddLine files an edge under the first sample row it crosses and flags
 * the row where it ends. Render then walks the rows downwards with a linked list of active edges,
 * which changes only at flagged rows. The row table outlives a pass, so the rows an outline used
 * must be clean before the next one is added.
 */
#include "CScanConverter2.h"

#include <algorithm>
#include <new>

#include "KRFixedMath.h"

namespace {

// A 16.16 value in an int32_t must stay below 32768; this limit also leaves room for the half
// added when rounding to a sub-column.
constexpr float kCoordinateLimit = 24000.0f;

float Clamped(float v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// The sample row whose centre is the first at or below v: floor (v + 1/2).
int32_t SampleRow(float v) { return KRFloorShortFixed(Clamped(v + 0.5f)); }

int32_t SaturatedFixed(double v) { return KRRoundToFixed(Clamped(static_cast<float>(v))); }

} // namespace

CScanConverterBase* KRNewScanConverter2() { return new (std::nothrow) CScanConverter2; }

// Insertion sort in place; the strict comparison keeps edges with equal x in their existing order.
void KRSortSampleEdges(CSampleEdge** edges, int32_t count)
{
    // Crossings move little from one sample row to the next.
    for (int32_t i = 1; i < count; ++i) {
        CSampleEdge* const e = edges[i];
        int32_t j = i;
        while (j > 0 && edges[j - 1]->x > e->x) {
            edges[j] = edges[j - 1];
            --j;
        }
        edges[j] = e;
    }
}

bool CScanConverter2::Begin(uint8_t fillRule, uint16_t width, uint16_t height)
{
    fFillRule = fillRule;
    // Edges added and never rendered leave linked row entries behind.
    if (fEdges.GetCount() > 0)
        fRowTable.Reset(fFirstRow, fLastRow + 1);
    fCells.Clear();
    if (!fCells.Setup(width, 8))
        return false;
    fSampleRows = static_cast<int32_t>(height) << fShift;
    if (!fRowTable.Resize(fSampleRows))
        return false;
    // An inverted range: the first edge kept sets both ends, and a reset over it touches no row.
    fFirstRow = 0x7fffffff;
    fLastRow = static_cast<int32_t>(0x80000000u);
    fEdges.SetCount(0);
    return true;
}

bool CScanConverter2::AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const float unit = 1.0f / 65536.0f;
    return AddLine(x1 * unit, y1 * unit, x2 * unit, y2 * unit);
}

bool CScanConverter2::AddLine(float x1, float y1, float x2, float y2)
{
    if (x1 == x2 && y1 == y2)
        return false;
    x1 = Clamped(x1) * fOversampling;
    x2 = Clamped(x2) * fOversampling;
    y1 *= fOversampling;
    y2 *= fOversampling;
    const double slope =
        y1 == y2 ? 0.0 : (static_cast<double>(x2) - x1) / (static_cast<double>(y2) - y1);
    // Both ends round alike, so of two edges joined at one y, the lower starts at the very row
    // where the upper stops, and no centre is crossed twice.
    const int32_t s1 = SampleRow(y1);
    const int32_t s2 = SampleRow(y2);
    int32_t from, to;
    float startX, startY;
    CSampleEdge e;
    if (y2 < y1) {
        from = s2 > 0 ? s2 : 0;
        to = s1 < fSampleRows ? s1 : fSampleRows;
        startX = x2;
        startY = y2;
        e.direction = -1;
    } else {
        from = s1 > 0 ? s1 : 0;
        to = s2 < fSampleRows ? s2 : fSampleRows;
        startX = x1;
        startY = y1;
        e.direction = 1;
    }
    if (from >= to)
        return false;
    // Moves x from the upper end to the centre of the first row crossed. From (1, 0) to (3, 2) in
    // pixels, the slope is 1, the rows are 0 to 16 and x starts at 8 + 0.5 = 8.5 samples.
    e.x = SaturatedFixed(startX + slope * (from + 0.5 - startY));
    e.slope = SaturatedFixed(slope);
    e.endRow = static_cast<uint16_t>(to);
    // Links by index while the array can still grow. The head changes only after the append
    // succeeds, so a failure leaves the row's list intact.
    e.next.index = fRowTable[from].head;
    if (!fEdges.Append(e))
        return false;
    fRowTable[from].head = static_cast<int32_t>(fEdges.GetCount() - 1);
    fRowTable[from].flagged = 1;
    // Without this flag the edge would stay among the crossings past its end.
    if (to < fSampleRows)
        fRowTable[to].flagged = 1;
    if (from < fFirstRow)
        fFirstRow = from;
    if (to > fLastRow)
        fLastRow = to;
    return true;
}

bool CScanConverter2::Render(void* user, KRSpanCallback callback)
{
    fUser = user;
    fCallback = callback;
    if (fEdges.GetCount() > 1)
        RenderRows();
    // The rows where the last edges end are never passed; a single edge's rows never
    // are. Either would link stale edges into the next pass.
    fRowTable.Reset(fFirstRow, fLastRow + 1);
    fEdges.SetCount(0);
    return true;
}

void CScanConverter2::RenderRows()
{
    CSampleEdge* const edges = fEdges.GetStorage();
    const int32_t n = static_cast<int32_t>(fEdges.GetCount());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t next = edges[i].next.index;
        edges[i].next.edge = next < 0 ? nullptr : edges + next;
    }
    if (!fCrossings.SetCapacity(static_cast<uint32_t>(n)))
        return;
    fCrossings.SetCount(0);
    fActive = nullptr;

    int32_t r = fFirstRow;
    for (; r < fLastRow; ++r) {
        fCurrentRow = r;
        fRowCursor = &fRowTable[r];
        if (fRowCursor->flagged) {
            if (fRowCursor->head >= 0) {
                // Splices the whole list of edges starting here in front of the active ones.
                CSampleEdge* const first = edges + fRowCursor->head;
                CSampleEdge* last = first;
                while (last->next.edge)
                    last = last->next.edge;
                last->next.edge = fActive;
                fActive = first;
            }
            CSampleEdge** link = &fActive;
            while (*link) {
                if ((*link)->endRow <= r)
                    *link = (*link)->next.edge;
                else
                    link = &(*link)->next.edge;
            }
            *fRowCursor = CSampleRow{-1, 0};
            // Between flagged rows the list keeps its last sorted order, which leaves the next
            // sort little to do.
            fCrossings.SetCount(0);
            for (CSampleEdge* e = fActive; e; e = e->next.edge)
                fCrossings.Append(e);
        } else {
            fRowCursor->head = -1;
        }
        FillRow(r);
        // The eighth sample row completes a pixel row: r = 15 delivers pixel row 1.
        if ((r & fMask) == fMask)
            DeliverRow(r >> fShift);
        for (CSampleEdge* e = fActive; e; e = e->next.edge)
            e->x += e->slope;
    }
    // Delivers a last pixel row cut short: ending at 20, rows 16 to 19 still wait as pixel row 2.
    if ((r & fMask) != 0)
        DeliverRow(r >> fShift);
}

void CScanConverter2::FillRow(int32_t r)
{
    CSampleEdge** const crossings = fCrossings.GetStorage();
    const int32_t n = static_cast<int32_t>(fCrossings.GetCount());
    if (n == 0)
        return;
    KRSortSampleEdges(crossings, n);
    // Sub-column k is covered when its centre k + 1/2 lies between the crossings.
    const auto subColumn = [](int32_t x) { return (x + 32768) >> 16; };
    if (!fFillRule) {
        for (int32_t i = 0; i + 1 < n; i += 2)
            fCells.AddSpan(r, subColumn(crossings[i]->x), subColumn(crossings[i + 1]->x));
        return;
    }
    // A span runs from where the winding leaves zero to where it returns, so directions +1, +1,
    // -1, -1 give one span, from the first crossing to the fourth.
    int32_t winding = 0;
    int32_t open = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t before = winding;
        winding += crossings[i]->direction;
        if (before == 0 && winding != 0)
            open = crossings[i]->x;
        else if (before != 0 && winding == 0)
            fCells.AddSpan(r, subColumn(open), subColumn(crossings[i]->x));
    }
}

void CScanConverter2::DeliverRow(int32_t pixelRow)
{
    int32_t start;
    int32_t count;
    const uint32_t* row;
    if (fCells.GetRow(start, count, row))
        fCallback(fUser, static_cast<int16_t>(pixelRow), start, count, row);
    // The next pixel row gathers in the same cells, so they are emptied even when nothing was
    // reported.
    fCells.Clear();
}
