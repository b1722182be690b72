// The exact-area scan converter: edges in 17.15 fixed point (32768 units a pixel),
// coverage accumulated per row in 1/32768 pixel-area units and handed out as 16.16.
//
// Each row's coverage is the full-height spans between the edges present at the row's
// top boundary (paired by the fill rule) plus, for every edge in the row, the signed
// area between the vertical through its upper point and its path down to the row's
// bottom. That is exact for outlines that do not overlap, whose outer boundaries run
// clockwise on the screen (y down) and whose holes run the other way; otherwise rows
// where edges start, end or run level come out wrong, so callers orient their outlines.
//
// Slopes, row crossings and the area products are kept in 64 bits: an edge 32768 or
// more times longer one way than the other has a slope beyond 32 bits.
#pragma once

#include <cstdint>

#include "CRowTable.h"
#include "CScanConverterBase.h"
#include "KRArray.h"
#include "KRRect.h"

struct CScanEdge {
    // An index into the edge array (0xFFFFFF: none) until rows are produced, then a
    // pointer: the array may move while edges are added.
    union {
        uint32_t index;
        CScanEdge* edge;
    } next;
    int16_t firstRow;   // top.y >> 15
    int16_t lastRow;    // bottom.y >> 15
    uint16_t direction; // 1 when given going down (or level), 0 going up
    // In the current row: 0 crosses it, 1 starts in it, 2 ends in it, 3 both.
    uint16_t rowCase;
    TKRPoint top;
    TKRPoint bottom;
    int64_t slope;        // x change per row
    int64_t inverseSlope; // y change per column
    int64_t rowTopX;      // x of the edge's line at the current row's top boundary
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

private:
    struct CRowEntry {
        uint32_t head;    // first edge whose first processed row this is
        uint32_t flagged; // an edge starts or ends here
    };

    void SetupRows(uint16_t width, uint16_t height);
    void ResetUnrenderedRows();
    // The next row's coverage in [left, right) of row; false after the last row.
    bool NextRow(int16_t& left, int16_t& right, uint32_t*& row);
    void LinkEdges();
    void JoinRowList(CRowEntry& entry);
    void DropEndedEdges(int32_t y);
    void FillCrossings();

    // The four area terms; y of the row's top boundary is rowTop.
    void AddEdgeArea(const CScanEdge& e);
    void AddPartialEdgeArea(const CScanEdge& e, int32_t rowTop);
    void AddShortEdgeArea(const CScanEdge& e, int32_t rowTop);
    void AddSpanArea(int64_t xl, int64_t xr);
    void AddTrapezoids(int64_t xa, int32_t ya, int64_t xb, int32_t yb, int64_t inverseSlope,
                       bool positive);
    void AddToColumn(int32_t column, int64_t area);

    TKRArray<CScanEdge> fEdges;
    TKRArray<CScanEdge*> fCrossings;
    CRowTable<CRowEntry> fRowTable{CRowEntry{0xFFFFFF, 0}};
    int32_t fFirstRow = 0x7fffffff;
    int32_t fLastRow = static_cast<int32_t>(0x80000000u);
    int32_t fCurrentRow = 0;
    CScanEdge* fActive = nullptr;
    CRowEntry* fRowCursor = nullptr;
    TKRArray<uint32_t> fCoverage;
    int16_t fHeight = 0;
    int16_t fWidth = 0;
    uint8_t fFillRule = 0;
    uint8_t fStarted = 0;
    int16_t fDirtyLeft = 0;
    int16_t fDirtyRight = 0;
};

// Null when memory is short.
CScanConverterBase* KRNewScanConverter();
