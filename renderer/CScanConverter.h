// The exact-area scan converter: edges in 22.10 fixed point (1024 units a pixel), the
// signed area each edge leaves in the pixel cells it crosses accumulated cell by cell,
// then one sweep a row that turns the running sum into 16.16 coverage.
//
// Every piece of an edge inside one pixel cell adds its height (the cover: how far it
// winds the pixels to its right) and its height times the sum of its two distances from
// the cell's left side (the area: the part of the cell to its left it takes back). A
// pixel's coverage is then the cover of every cell up to and including its own, times
// the cell width, less its own area: the integral of the winding number over the pixel.
// The rule turns that into coverage: nonzero takes its magnitude up to one pixel,
// even-odd folds it about odd windings. That is exact for any orientation and for
// outlines that overlap without winding more than 1,023 times over a pixel; the sums
// wrap harmlessly on the way, since only the final value has to fit.
//
// Rows are independent, so edges are taken band by band: a band of rows holds its cells
// and a bit for every touched cell, and the sweep walks only the touched cells of a row,
// filling the runs between them with one value.
#pragma once

#include <cstdint>

#include "CScanConverterBase.h"
#include "KRArray.h"

struct CScanEdge {
    // 22.10 ends, the upper one first.
    int32_t topX;
    int32_t topY;
    int32_t bottomX;
    int32_t bottomY;
    int32_t winding; // +1 when given going down (or level), -1 going up
};

// One pixel of a band: what its edge pieces wind and the area they take back, in
// 1/1024 and 1/2^21 pixel units.
struct CCoverageCell {
    uint32_t cover;
    uint32_t area;
};

class CScanConverter : public CScanConverterBase {
public:
    CScanConverter() = default;
    CScanConverter(const CScanConverter&) = delete;
    CScanConverter& operator=(const CScanConverter&) = delete;

    // False, with an empty grid set up, for a width or height beyond 32767.
    bool Begin(uint8_t fillRule, uint16_t width, uint16_t height) override;
    // Rounds to 16.16 and adds the edge.
    bool AddLine(float x1, float y1, float x2, float y2) override;
    // False for an edge wholly above row 0 or below the last row.
    bool AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    // False, with nothing reported, for fewer than two edges.
    bool Render(void* user, KRSpanCallback callback) override;

    // Cells a band may hold: rows of the grid's width, at least one row.
    static constexpr int32_t kBandCells = 16 * 1024;

private:
    bool SetupBand();
    bool OrderEdgesByBand();
    void ClearBand();
    // The pieces of the edge in the band's rows.
    void AddEdgeCells(const CScanEdge& e);
    // One row's piece from (xa, ya) to (xb, yb), ya < yb, y from the row's top.
    void AddRowPiece(int32_t row, int32_t xa, int32_t ya, int32_t xb, int32_t yb, double dydx,
                     int32_t winding);
    void SweepRow(int32_t row, void* user, KRSpanCallback callback);

    TKRArray<CScanEdge> fEdges;
    TKRArray<uint32_t> fOrder;      // edge indices by the band they start in
    TKRArray<uint32_t> fBandStarts; // per band: where its edges start in the order
    TKRArray<uint32_t> fActive;     // edges of the band in work
    TKRArray<CCoverageCell> fCells; // band rows x width
    TKRArray<uint32_t> fTouched;    // a bit per cell, band rows x words a row
    TKRArray<int32_t> fTouchedSpan; // per band row: first and last touched cell
    TKRArray<uint32_t> fCoverage;   // one row's 16.16 coverage
    // Stretches of the coverage row written by the last row swept and the one in work,
    // by turns; elsewhere the row reads zero.
    TKRArray<int32_t> fWritten[2];
    int32_t fWrittenCount = 0;      // of the last row swept
    int32_t fWrittenNow = 0;        // the list the row in work fills
    int32_t fFirstRow = 0x7fffffff; // rows that edges reach: [first, last)
    int32_t fLastRow = static_cast<int32_t>(0x80000000u);
    int32_t fBandTop = 0; // the band in work: rows [top, end)
    int32_t fBandEnd = 0;
    int32_t fBandRows = 0;
    int32_t fWordsPerRow = 0;
    int16_t fHeight = 0;
    int16_t fWidth = 0;
    uint8_t fFillRule = 0;
    // Cells may be left touched (a render that did not finish): cleared before the next.
    bool fDirty = false;
};

// Null when memory is short.
CScanConverterBase* KRNewScanConverter();
