// The Windows offscreen: its pixels live in a device-independent bitmap, either a DIB
// section that GDI draws into through a memory device context, or a plain block that
// is only blitted. Made by KRNewOffscreen and KRNewOffscreenFromDescription.
#pragma once

#include <windows.h>

#include "KROffscreen.h"

class IKRGraphicContext;

// The bit-field masks and pixel kind of a 16-bit layout with these channel widths; a
// layout other than 5-5-5, 6-5-5, 5-5-6 and 5-6-5 is taken as 5-5-5.
struct KR16BitLayout {
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t pixelKind;
};
KR16BitLayout KRMake16BitLayout(int32_t red, int32_t green, int32_t blue);
// The channel widths of the bitmap selected into the device context, found by
// writing pixel (0, 0) and reading it back.
void KRMeasureChannelWidths(HDC dc, int32_t& red, int32_t& green, int32_t& blue);
// The same on a bitmap compatible with the screen; false when none can be made.
bool KRGetScreen16BitLayout(int32_t& red, int32_t& green, int32_t& blue);

// Row bytes ((width x depth + 31) / 32) x 4 and the bytes of all rows; false for a
// size below 1 or when either does not fit 31 bits.
bool KRComputeOffscreenSizes(int32_t width, int32_t height, uint32_t depth, uint32_t& rowBytes,
                             uint32_t& imageBytes);

// Sections alive now.
int32_t KRGetLiveOffscreenSections();

class TWIN_KROffscreen : public TKROffscreen {
public:
    // Ready (HasDevice) only when the pixels could be made.
    TWIN_KROffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                     int32_t originY, bool topDown, bool section);
    // The other's width, height, depth, drawing origin and row order, as a section; no
    // pixels are copied here.
    explicit TWIN_KROffscreen(const TKROffscreen& other);
    ~TWIN_KROffscreen() override;

    // Also lets go of the bitmap: the offscreen then has no pixels.
    void ClearPixelInfo() override;
    // Blit mode 0: the section through a memory context, stretched when the sizes
    // differ, or the bits stretched directly; mode 1: DrawDib, bottom-up only.
    bool CopyToDevice(KRDeviceContext device, const TKRRect& dstRect,
                      const TKRRect& srcRect) override;
    // A memory context with the section selected, its viewport at minus the drawing
    // origin; nested calls answer the same context. Null without a section.
    KRDeviceContext BeginDrawing() override;
    void EndDrawing() override;
    void SetDrawingOrigin(int32_t x, int32_t y) override;
    void ReadBitmapInfo() override;
    // Mode 1 needs DrawDib and a bottom-up offscreen, else false and no change.
    bool SetBlitMode(uint32_t mode) override;
    // Each byte of the pixel as it is (0 to 255); alpha 255 for 3-byte pixels.
    void GetPixel(int32_t x, int32_t y, TKRPixelColor& colour) override;
    // The high bytes, on 4-byte pixels only.
    void SetPixel(int32_t x, int32_t y, const TKRPixelColor& colour) override;

    bool CreateBitmap(int32_t width, int32_t height, uint32_t depth, bool topDown, bool section);
    // Stretches srcRect of the device into dstRect of this offscreen.
    bool CopyFromDC(HDC dc, const TKRRect& srcRect, const TKRRect& dstRect);
    // The same from a context's device, srcRect in the context's coordinates; false
    // when it has none.
    bool CopyFromContext(IKRGraphicContext* context, const TKRRect& srcRect,
                         const TKRRect& dstRect);
    bool CopyFromContextWhole(IKRGraphicContext* context, const TKRRect& srcRect);
    // Turns the rows of a block offscreen over; false for a section, without pixels or
    // when the order is already the one asked for.
    bool SetRowOrder(bool topDown);

    const BITMAPINFOHEADER* GetHeader() const { return fHeader; }
    // The three masks after the header of a bit-field bitmap.
    const uint32_t* GetMasks() const;
    const RGBQUAD* GetColourTable() const { return fColourTable; }
    HBITMAP GetSection() const { return fSection; }
    HDC GetDrawingDC() const { return static_cast<HDC>(fDrawingDevice); }

private:
    void Construct(int32_t width, int32_t height, uint32_t depth, bool topDown, bool section);
    void ReleaseBitmap();
    void CloseDrawingDC();
    // The first byte of pixel (x, y), y from the top; null outside the pixels.
    uint8_t* PixelAt(int32_t x, int32_t y) const;

    HGDIOBJ fPreviousObject;
    uint8_t* fInfoBlock;
    BITMAPINFO* fBitmapInfo;
    BITMAPINFOHEADER* fHeader;
    RGBQUAD* fColourTable;
    void* fPixels;
    HBITMAP fSection;
    POINT fSavedViewportOrigin;
};
