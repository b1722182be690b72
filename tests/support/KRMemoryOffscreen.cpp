/*
 * Keeps pixels in a vector and hands out the object's own address as its drawing device. A set of
 * live objects lets CopyToDevice recognise such an address before it uses it. Every pixel access
 * goes through Row, which hides the row order, and the single-pixel calls work at 32 bits only.
 */
#include "KRMemoryOffscreen.h"

#include <cstring>
#include <set>

namespace {

// The live memory offscreens: a device is one of them, anything else is not.
std::set<const void*>& LiveOffscreens()
{
    static std::set<const void*> live;
    return live;
}

} // namespace

KRMemoryOffscreen::KRMemoryOffscreen(int32_t width, int32_t height, uint32_t depth, bool withDevice,
                                     bool topDown)
    : TKROffscreen(width, height, depth, 0, 0, topDown, true), fWithDevice(withDevice)
{
    ResetFields();
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which gives 12
    // bytes.
    fRowBytes = (static_cast<uint32_t>(width) * depth + 31) / 32 * 4;
    fPixels.assign(static_cast<size_t>(fRowBytes) * static_cast<size_t>(height), 0);
    fHasDevice = withDevice ? 1 : 0;
    SyncPixelMap();
    LiveOffscreens().insert(this);
}

KRMemoryOffscreen::~KRMemoryOffscreen() { LiveOffscreens().erase(this); }

KRDeviceContext KRMemoryOffscreen::BeginDrawing()
{
    ++beginCount;
    if (!fWithDevice)
        return nullptr;
    // Only the outermost call sets the device; inner ones get the same one back, and it lasts
    // until the matching last EndDrawing.
    if (fDrawingNest++ == 0)
        fDrawingDevice = this;
    return fDrawingDevice;
}

void KRMemoryOffscreen::EndDrawing()
{
    ++endCount;
    // A surplus call is counted but cannot take the nesting below zero.
    if (fDrawingNest > 0 && --fDrawingNest == 0)
        fDrawingDevice = nullptr;
}

void KRMemoryOffscreen::ReadBitmapInfo()
{
    fBits = fPixels.empty() ? nullptr : fPixels.data();
    fBytesPerPixel = fDepth / 8;
    // The padding after the last pixel: 12 - 9 = 3 bytes for 3 pixels of 24 bits.
    fRowSlack = fRowBytes - static_cast<uint32_t>(fWidth) * fBytesPerPixel;
}

uint8_t* KRMemoryOffscreen::Row(int32_t y) const
{
    // Bottom-up buffers hold the top row last: with height 10, y 0 is stored row 9. The caller
    // must keep y in range.
    const int32_t row = fTopDown ? y : fHeight - 1 - y;
    return const_cast<uint8_t*>(fPixels.data()) + static_cast<size_t>(row) * fRowBytes;
}

bool KRMemoryOffscreen::CopyToDevice(KRDeviceContext device, const TKRRect& dstRect,
                                     const TKRRect& srcRect)
{
    ++copyCount;
    // The device is compared as an address only, so an unknown one is refused without being read.
    if (!fHasDevice || !LiveOffscreens().count(device))
        return false;
    auto* target = static_cast<KRMemoryOffscreen*>(device);
    // Pixels are copied byte for byte with no conversion, so the depths must agree.
    if (target->fDepth != fDepth || dstRect.IsEmpty() || srcRect.IsEmpty())
        return false;
    const int32_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    const int32_t dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    for (int32_t y = dstRect.top; y < dstRect.bottom; ++y) {
        if (y < 0 || y >= target->fHeight)
            continue;
        // Two source rows over four target rows give 0, 0, 1, 1. Pixels outside are skipped one by
        // one instead of trimming the rectangles, which would change the scale. The 64-bit product
        // cannot overflow.
        const int32_t sy = srcRect.top + static_cast<int32_t>(int64_t(y - dstRect.top) * sh / dh);
        if (sy < 0 || sy >= fHeight)
            continue;
        for (int32_t x = dstRect.left; x < dstRect.right; ++x) {
            if (x < 0 || x >= target->fWidth)
                continue;
            const int32_t sx =
                srcRect.left + static_cast<int32_t>(int64_t(x - dstRect.left) * sw / dw);
            if (sx < 0 || sx >= fWidth)
                continue;
            std::memcpy(target->Row(y) + x * fBytesPerPixel, Row(sy) + sx * fBytesPerPixel,
                        fBytesPerPixel);
        }
    }
    // Also true when every pixel fell outside a buffer.
    return true;
}

void KRMemoryOffscreen::GetPixel(int32_t x, int32_t y, TKRPixelColor& colour)
{
    // Outside the buffer or at another depth the caller's colour stays as it was.
    if (fBytesPerPixel != 4 || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return;
    const uint8_t* p = Row(y) + x * 4;
    colour = TKRPixelColor{p[3], p[2], p[1], p[0]};
}

void KRMemoryOffscreen::SetPixel(int32_t x, int32_t y, const TKRPixelColor& colour)
{
    if (fBytesPerPixel != 4 || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return;
    uint8_t* p = Row(y) + x * 4;
    // Bytes lie blue, green, red, alpha, each the high byte of its channel: 0xFF00 is stored as
    // 0xFF.
    p[0] = static_cast<uint8_t>(colour.blue >> 8);
    p[1] = static_cast<uint8_t>(colour.green >> 8);
    p[2] = static_cast<uint8_t>(colour.red >> 8);
    p[3] = static_cast<uint8_t>(colour.alpha >> 8);
}

uint32_t KRMemoryOffscreen::Pixel32(int32_t x, int32_t y) const
{
    // Zero is also the answer outside the buffer, so it does not prove that a pixel was there.
    uint32_t value = 0;
    if (fBytesPerPixel == 4 && x >= 0 && y >= 0 && x < fWidth && y < fHeight)
        std::memcpy(&value, Row(y) + x * 4, 4);
    return value;
}

void KRMemoryOffscreen::SetPixel32(int32_t x, int32_t y, uint32_t value)
{
    if (fBytesPerPixel == 4 && x >= 0 && y >= 0 && x < fWidth && y < fHeight)
        std::memcpy(Row(y) + x * 4, &value, 4);
}

void KRMemoryOffscreen::Fill32(uint32_t value)
{
    for (int32_t y = 0; y < fHeight; ++y)
        for (int32_t x = 0; x < fWidth; ++x)
            SetPixel32(x, y, value);
}

TKROffscreen* KRNewMemoryOffscreen(int32_t width, int32_t height, uint32_t depth, int32_t, int32_t,
                                   bool topDown, bool)
{
    return new KRMemoryOffscreen(width, height, depth, true, topDown);
}
