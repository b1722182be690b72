// Sample counts of one pixel row for the point-sampling converter: a byte per pixel,
// handled four pixels to a 32-bit word, each sample row's spans added through tables
// of per-byte bit counts. With factor f each pixel has f sub-columns of 8 / f bits, so
// a fully covered pixel counts 8 per sample row and 8 f over a pixel row.
#pragma once

#include <cstdint>

#include "KRArray.h"

class CCoverageCells {
public:
    CCoverageCells();
    CCoverageCells(const CCoverageCells&) = delete;
    CCoverageCells& operator=(const CCoverageCells&) = delete;

    // factor is 2, 4 or 8; the rows are kept when the width is unchanged.
    bool Setup(int32_t width, int32_t factor);
    // Sub-columns [x0, x1) of one sample row.
    void AddSpan(int32_t sampleRow, int32_t x0, int32_t x1);
    // The 16.16 coverage of the pixels of the touched words; false when none were.
    bool GetRow(int32_t& start, int32_t& count, const uint32_t*& row);
    void Clear();
    void Free();

    // The touched words; first > last when none.
    int32_t DirtyFirstWord() const { return fDirtyFirstWord; }
    int32_t DirtyLastWord() const { return fDirtyLastWord; }
    int32_t WordCount() const { return static_cast<int32_t>(fCounts.GetCount()); }

private:
    void Touch(int32_t firstWord, int32_t lastWord);

    TKRArray<uint32_t> fCounts; // byte k of word w: pixel 4 w + k
    TKRArray<uint32_t> fRow;
    int32_t fWidth = 0;
    int32_t fSubColumns = 0;
    int32_t fShift = 3;
    int32_t fDirtyFirstWord = 0;
    int32_t fDirtyLastWord = -1;
    // Per-byte counts of the bits b..31, 0..b-1 and b..c-1 of a word.
    uint32_t fFromTable[32];
    uint32_t fToTable[32];
    uint32_t fWithinTable[32][32];
};
