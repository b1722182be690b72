// The description of a block of pixels shared by offscreens, interface images and the
// pixel-effect engine.
#pragma once

#include <cstdint>

class TKROffscreen;

struct TKRPixelBufferInfo {
    void* base; // the first row in memory order
    uint32_t rowBytes;
    int32_t width;
    int32_t height; // always positive
    uint32_t depth;
    uint32_t format;
    uint32_t bytesPerPixel;
    uint32_t topDown;
    int32_t rowSlack;
    int32_t usedRowBytes;
    int32_t rowStep; // +rowBytes top-down, -rowBytes bottom-up
    int32_t nextRowSkip;
    uint32_t extra; // the pixel kind: 0 ordinary, 9 to 12 the 16-bit layouts, 16 an 8-bit mask
    uint8_t valid;
    TKROffscreen* owner; // the offscreen that embeds this description, or null

    TKRPixelBufferInfo() = default;
    // A negative height (a bottom-up system bitmap) is stored as its absolute value; the
    // derived fields follow from the others.
    TKRPixelBufferInfo(void* base, uint32_t rowBytes, int32_t width, int32_t height,
                       uint32_t depth, uint32_t format, uint32_t bytesPerPixel, bool topDown,
                       uint32_t extra);
    // usedRowBytes and rowSlack; rowStep and nextRowSkip only for a non-zero format,
    // else 0. Nothing for a description that is not valid.
    void UpdateLayout();
    // Exchanges the rows top for bottom (the middle row of an odd height stays). False
    // when the description is not valid, its row width is negative or no temporary row
    // can be had.
    bool FlipRows();

    // Pixel (x, y), y counted from the top in both layouts; the base address for a
    // position outside the buffer.
    uint32_t* GetPixelAddress32(int32_t x, int32_t y) const
    {
        auto* b = static_cast<uint32_t*>(base);
        if (x < 0 || x >= width || y < 0 || y >= height)
            return b;
        const int32_t row = topDown ? y : y + 1 - height;
        return b + ((rowStep >> 2) * row + x);
    }
};

inline uint32_t* KRGetPixelAddress32(const TKRPixelBufferInfo& map, int32_t x, int32_t y)
{
    return map.GetPixelAddress32(x, y);
}
