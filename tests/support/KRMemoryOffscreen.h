// An offscreen over plain memory for tests: its "device" is the offscreen itself, so
// copies between memory offscreens move real pixels (nearest-neighbour when the
// rectangles differ in size) and can be read back.
#pragma once

#include <cstdint>
#include <vector>

#include "KROffscreen.h"

class KRMemoryOffscreen : public TKROffscreen {
public:
    // Without a device, BeginDrawing answers none and nothing can be copied into it.
    KRMemoryOffscreen(int32_t width, int32_t height, uint32_t depth = 32, bool withDevice = true,
                      bool topDown = true);
    ~KRMemoryOffscreen() override;

    // This offscreen as the device, nested.
    KRDeviceContext BeginDrawing() override;
    void EndDrawing() override;
    // Into a device made by a memory offscreen of the same depth: srcRect of this
    // offscreen stretched into dstRect, both limited to their buffers; false for any
    // other device, without the device flag, or for empty rectangles.
    bool CopyToDevice(KRDeviceContext device, const TKRRect& dstRect,
                      const TKRRect& srcRect) override;
    void ReadBitmapInfo() override;
    void GetPixel(int32_t x, int32_t y, TKRPixelColor& colour) override;
    void SetPixel(int32_t x, int32_t y, const TKRPixelColor& colour) override;

    // 32-bit pixel (x, y), y from the top whatever the row order.
    uint32_t Pixel32(int32_t x, int32_t y) const;
    void SetPixel32(int32_t x, int32_t y, uint32_t value);
    void Fill32(uint32_t value);

    int beginCount = 0;
    int endCount = 0;
    int copyCount = 0;

private:
    uint8_t* Row(int32_t y) const;

    bool fWithDevice;
    std::vector<uint8_t> fPixels;
};

// A memory offscreen with a device, for KRGraphicsFactories.
TKROffscreen* KRNewMemoryOffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                                   int32_t originY, bool topDown, bool dibSection);
