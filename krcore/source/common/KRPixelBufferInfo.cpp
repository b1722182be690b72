/*
 * Describes a block of pixels in memory and derives from it how to walk the rows in either
 * direction. UpdateLayout has to run again after a change to the width, row size, format or
 * direction, since FlipRows relies on the values it stores.
 */
#include "KRPixelBufferInfo.h"

#include <new>

#include "KRMemFill.h"

TKRPixelBufferInfo::TKRPixelBufferInfo(void* pixels, uint32_t bytesPerRow, int32_t pixelsPerRow,
                                       int32_t rows, uint32_t bitsPerPixel, uint32_t formatWord,
                                       uint32_t pixelBytes, bool firstRowIsTop, uint32_t extraWord)
    : base(pixels), rowBytes(bytesPerRow), width(pixelsPerRow), height(rows < 0 ? -rows : rows),
      depth(bitsPerPixel), format(formatWord), bytesPerPixel(pixelBytes),
      topDown(firstRowIsTop ? 1 : 0), rowSlack(0), usedRowBytes(0), rowStep(0), nextRowSkip(0),
      extra(extraWord), valid(1), owner(nullptr)
{
    UpdateLayout();
}

void TKRPixelBufferInfo::UpdateLayout()
{
    if (!valid)
        return;
    usedRowBytes = static_cast<int32_t>(bytesPerPixel) * width;
    rowSlack = static_cast<int32_t>(rowBytes) - usedRowBytes;
    if (format == 0) {
        rowStep = 0;
        nextRowSkip = 0;
    } else if (topDown) {
        rowStep = static_cast<int32_t>(rowBytes);
        nextRowSkip = rowSlack;
    } else {
        rowStep = -static_cast<int32_t>(rowBytes);
        // Leads from the end of one row's pixels to the start of the next row, which lies lower in
        // memory. With 30 used bytes in rows of 32 the skip is 2 - 64 = -62, and 30 - 62 lands 32
        // bytes before the current row.
        nextRowSkip = rowSlack - 2 * static_cast<int32_t>(rowBytes);
    }
}

bool TKRPixelBufferInfo::FlipRows()
{
    if (!valid || usedRowBytes < 0)
        return false;
    auto* spare = new (std::nothrow) uint8_t[usedRowBytes > 0 ? usedRowBytes : 1];
    if (!spare)
        return false;
    auto rowAt = [this](int32_t y) {
        // base is the lowest address, so in a bottom-up map row 0 is the last in memory: with
        // height 4, row becomes -3 and the negative step turns it into three rows forward.
        const int32_t row = topDown ? y : y + 1 - height;
        return static_cast<uint8_t*>(base) + static_cast<intptr_t>(rowStep) * row;
    };
    // Stops at half the height; the middle row of an odd count stays in place.
    for (int32_t i = 0; i < height / 2; ++i) {
        uint8_t* upper = rowAt(i);
        uint8_t* lower = rowAt(height - 1 - i);
        KRCopyMemory(spare, upper, usedRowBytes);
        KRCopyMemory(upper, lower, usedRowBytes);
        KRCopyMemory(lower, spare, usedRowBytes);
    }
    delete[] spare;
    return true;
}
