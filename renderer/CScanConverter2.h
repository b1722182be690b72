// The point-sampling scan converter: coverage estimated from an 8 x 8 grid of samples
// per pixel, a sub-column covered when its centre lies between two crossings of its
// sample row's centre line. Coordinates are clamped to +-24000 (pixels, then samples).
// Nothing in the system draws with it; it gives the exact-area converter a second
// opinion.
#pragma once

#include <cstdint>

#include "CCoverageCells.h"
#include "CRowTable.h"
#include "CScanConverterBase.h"
#include "KRArray.h"

struct CSampleEdge {
    // An index (-1: none) until rows are produced, then a pointer.
    union {
        int32_t index;
        CSampleEdge* edge;
    } next;
    int32_t x;         // 16.16 samples at the centre of the current sample row
    int32_t slope;     // 16.16 samples per sample row
    uint16_t endRow;   // first sample row no longer crossed
    int16_t direction; // +1 given going down, -1 going up
};

// Sorts by x, ascending.
void KRSortSampleEdges(CSampleEdge** edges, int32_t count);

class CScanConverter2 : public CScanConverterBase {
public:
    CScanConverter2() = default;
    CScanConverter2(const CScanConverter2&) = delete;
    CScanConverter2& operator=(const CScanConverter2&) = delete;

    // False when the cells or the row table cannot be sized.
    bool Begin(uint8_t fillRule, uint16_t width, uint16_t height) override;
    // False for a zero-length edge or one that crosses no sample row's centre.
    bool AddLine(float x1, float y1, float x2, float y2) override;
    bool AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    bool Render(void* user, KRSpanCallback callback) override;

private:
    struct CSampleRow {
        int32_t head; // -1: none
        uint32_t flagged;
    };

    void RenderRows();
    void FillRow(int32_t r);
    void DeliverRow(int32_t pixelRow);

    TKRArray<CSampleEdge> fEdges;
    TKRArray<CSampleEdge*> fCrossings;
    CRowTable<CSampleRow> fRowTable{CSampleRow{-1, 0}};
    int32_t fFirstRow = 0x7fffffff;
    int32_t fLastRow = static_cast<int32_t>(0x80000000u);
    int32_t fCurrentRow = 0;
    CSampleEdge* fActive = nullptr;
    CSampleRow* fRowCursor = nullptr;
    int32_t fSampleRows = 0;
    float fOversampling = 8.0f;
    int32_t fShift = 3;
    int32_t fMask = 7;
    uint8_t fFillRule = 1;
    CCoverageCells fCells;
    void* fUser = nullptr;
    KRSpanCallback fCallback = nullptr;
};

CScanConverterBase* KRNewScanConverter2();
