// A pixel map in memory for tests: rows top-down or bottom-up, slack bytes after each
// row's pixels, and guard bytes before and after the block. Guards and slack hold a
// known pattern that no pixel operation may change.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "KRPixelBufferInfo.h"

class TKRTestPixelMap {
public:
    static constexpr int32_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    // bytesPerPixel 0 takes depth / 8.
    TKRTestPixelMap(int32_t width, int32_t height, uint32_t depth, bool topDown = true,
                    int32_t slack = 0, int32_t bytesPerPixel = 0)
        : fWidth(width), fHeight(height), fDepth(depth),
          fPixelBytes(bytesPerPixel ? bytesPerPixel : static_cast<int32_t>(depth / 8)),
          fRowBytes(width * fPixelBytes + slack), fTopDown(topDown),
          fBytes(2 * kGuard + static_cast<size_t>(fRowBytes) * height, kGuardByte)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                Set(x, y, 0);
        fInfo = TKRPixelBufferInfo(fBytes.data() + kGuard, static_cast<uint32_t>(fRowBytes), width,
                                   topDown ? height : -height, depth, depth,
                                   static_cast<uint32_t>(fPixelBytes), topDown, 0);
    }
    TKRTestPixelMap(const TKRTestPixelMap&) = delete;
    TKRTestPixelMap& operator=(const TKRTestPixelMap&) = delete;

    TKRPixelBufferInfo* Info() { return &fInfo; }
    const TKRPixelBufferInfo* Info() const { return &fInfo; }
    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }

    // The first byte of visual row y: bottom-up maps keep the bottom row first.
    uint8_t* RowBytes(int32_t y)
    {
        const int32_t stored = fTopDown ? y : fHeight - 1 - y;
        return fBytes.data() + kGuard + static_cast<size_t>(stored) * fRowBytes;
    }
    const uint8_t* RowBytes(int32_t y) const
    {
        return const_cast<TKRTestPixelMap*>(this)->RowBytes(y);
    }

    // The pixel's low depth / 8 bytes, little-endian.
    uint32_t Get(int32_t x, int32_t y) const
    {
        const uint8_t* p = RowBytes(y) + x * fPixelBytes;
        uint32_t v = 0;
        for (uint32_t k = 0; k < fDepth / 8; ++k)
            v |= uint32_t(p[k]) << (8 * k);
        return v;
    }
    void Set(int32_t x, int32_t y, uint32_t v)
    {
        uint8_t* p = RowBytes(y) + x * fPixelBytes;
        for (uint32_t k = 0; k < fDepth / 8; ++k)
            p[k] = static_cast<uint8_t>(v >> (8 * k));
    }
    template <class F> void Fill(F valueAt)
    {
        for (int32_t y = 0; y < fHeight; ++y)
            for (int32_t x = 0; x < fWidth; ++x)
                Set(x, y, valueAt(x, y));
    }
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < fHeight; ++y)
            for (int32_t x = 0; x < fWidth; ++x)
                v.push_back(Get(x, y));
        return v;
    }

    // Every byte outside the pixels (guards, row slack and the unused bytes of wide
    // pixels) still holds the pattern.
    bool OutsideIntact() const
    {
        const int32_t used = fDepth / 8;
        for (size_t i = 0; i < fBytes.size(); ++i) {
            if (i < size_t(kGuard) || i >= fBytes.size() - kGuard) {
                if (fBytes[i] != kGuardByte)
                    return false;
                continue;
            }
            const size_t inRow = (i - kGuard) % fRowBytes;
            const bool pixelByte =
                inRow < size_t(fWidth) * fPixelBytes && int32_t(inRow % fPixelBytes) < used;
            if (!pixelByte && fBytes[i] != kGuardByte)
                return false;
        }
        return true;
    }

private:
    int32_t fWidth, fHeight;
    uint32_t fDepth;
    int32_t fPixelBytes, fRowBytes;
    bool fTopDown;
    std::vector<uint8_t> fBytes;
    TKRPixelBufferInfo fInfo;
};
