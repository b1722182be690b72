/*
 * Gathers the horizontal spans of several sample rows into one row of pixel coverage. Setup fixes
 * the width and factor, AddSpan adds each span's bit counts a word at a time, GetRow turns the
 * counts into 16.16 and Clear readies the cells for the next pixel row. Touch records the range of
 * changed words, which is what lets GetRow and Clear skip the rest of the row.
 */
#include "CCoverageCells.h"

#include "KRMemFill.h"

namespace {

constexpr uint32_t kFullWord = 0x08080808; // 8 counts for each of four pixels

// Byte k of the answer: the set bits among bits 8k .. 8k + 7 of mask.
uint32_t ByteCounts(uint64_t mask)
{
    uint32_t counts = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (uint64_t(1) << bit))
            counts += uint32_t(1) << (8 * (bit / 8));
    return counts;
}

// Bits b .. c - 1.
uint64_t BitRange(int b, int c) { return ((uint64_t(1) << c) - 1) & ~((uint64_t(1) << b) - 1); }

} // namespace

CCoverageCells::CCoverageCells()
{
    for (int b = 0; b < 32; ++b) {
        fFromTable[b] = ByteCounts(BitRange(b, 32));
        fToTable[b] = ByteCounts(BitRange(0, b));
        for (int c = 0; c < 32; ++c)
            fWithinTable[b][c] = c > b ? ByteCounts(BitRange(b, c)) : 0;
    }
}

bool CCoverageCells::Setup(int32_t width, int32_t factor)
{
    int32_t shift;
    if (factor == 2)
        shift = 1;
    else if (factor == 4)
        shift = 2;
    else if (factor == 8)
        shift = 3;
    else
        return false;
    if (width < 0)
        return false;
    fShift = shift;
    fSubColumns = width * factor;
    // Cells that are kept also keep their counts and touched range, so a new pixel row still needs
    // Clear first.
    if (width != fWidth || fCounts.GetCount() == 0) {
        const uint32_t words = static_cast<uint32_t>(width + 3) / 4;
        if (!fCounts.SetCount(words) || !fRow.SetCount(words * 4))
            return false;
        fWidth = width;
        KRFillDwords(0, fCounts.GetStorage(), static_cast<int32_t>(words));
        // The width is never below the word count, so the first Touch lowers this.
        fDirtyFirstWord = fWidth;
        fDirtyLastWord = -1;
    }
    return true;
}

void CCoverageCells::Touch(int32_t firstWord, int32_t lastWord)
{
    if (firstWord < fDirtyFirstWord)
        fDirtyFirstWord = firstWord;
    if (lastWord > fDirtyLastWord)
        fDirtyLastWord = lastWord;
}

void CCoverageCells::AddSpan(int32_t, int32_t x0, int32_t x1)
{
    if (x1 > fSubColumns)
        x1 = fSubColumns;
    if (x0 < 0)
        x0 = 0;
    if (x0 >= x1)
        return;
    // A word spans 4 x factor sub-columns. With factor 4, the span 5 to 18 gives w0 = 0, b0 = 10,
    // w1 = 1 and b1 = 4: pixel 1 gains 6, pixels 2 and 3 gain 8 each, and pixel 4 gains 4.
    const int32_t w0 = x0 >> (fShift + 2);
    const int32_t w1 = x1 >> (fShift + 2);
    const int32_t b0 = (x0 << (3 - fShift)) & 31;
    const int32_t b1 = (x1 << (3 - fShift)) & 31;
    uint32_t* const counts = fCounts.GetStorage();
    if (w0 == w1) {
        counts[w0] += fWithinTable[b0][b1];
        Touch(w0, w0);
        return;
    }
    // Adding whole words works while no byte passes 255 and carries into its neighbour; a pixel
    // covered once at factor 8 reaches 64.
    counts[w0] += fFromTable[b0];
    for (int32_t w = w0 + 1; w < w1; ++w)
        counts[w] += kFullWord;
    // A span ending on a word boundary has nothing in word w1, which may lie past the
    // row's end.
    if (b1 != 0)
        counts[w1] += fToTable[b1];
    Touch(w0, b1 != 0 ? w1 : w1 - 1);
}

bool CCoverageCells::GetRow(int32_t& start, int32_t& count, const uint32_t*& row)
{
    if (fDirtyFirstWord > fDirtyLastWord)
        return false;
    start = fDirtyFirstWord * 4;
    int32_t end = fDirtyLastWord * 4 + 4;
    if (end > fWidth)
        end = fWidth;
    count = end - start;
    const uint32_t* const counts = fCounts.GetStorage();
    uint32_t* const out = fRow.GetStorage();
    // 8 x factor samples make 0x10000.
    const int32_t scale = 13 - fShift;
    // With factor 4 the shift is 11: a full count of 32 becomes 0x10000, and 10 becomes 20480, or
    // 0.3125.
    for (int32_t p = start; p < end; ++p)
        out[p] = ((counts[p >> 2] >> (8 * (p & 3))) & 0xFF) << scale;
    // row[0] is pixel start, not pixel 0.
    row = out + start;
    return count > 0;
}

void CCoverageCells::Clear()
{
    if (fDirtyFirstWord <= fDirtyLastWord)
        KRFillDwords(0, fCounts.GetStorage() + fDirtyFirstWord,
                     fDirtyLastWord - fDirtyFirstWord + 1);
    fDirtyFirstWord = fWidth;
    fDirtyLastWord = -1;
}

void CCoverageCells::Free()
{
    fCounts.SetCapacity(0);
    fRow.SetCapacity(0);
    // With no sub-columns, AddSpan drops every span until the next Setup.
    fWidth = 0;
    fSubColumns = 0;
    fDirtyFirstWord = 0;
    fDirtyLastWord = -1;
}
