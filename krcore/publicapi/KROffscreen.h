// Offscreens: pixel buffers outside any window. The base holds the geometry and the
// pixel map the pixel-effect engine and the renderer read, and composes the copies
// between offscreens and contexts from the few operations the platform offscreen
// supplies (its buffer, its device and the copy to a device).
#pragma once

#include <cstdint>

#include "KRGraphicContext.h"
#include "KRPixelBufferInfo.h"
#include "KRRect.h"

// Pixel kinds (the pixel map's kind word).
enum : uint32_t {
    KRPixelKindOrdinary = 0, // 8, 24 and 32 bits
    KRPixelKind555 = 9,      // 16 bits, also for a screen layout that is none of the four
    KRPixelKind655 = 10,
    KRPixelKind556 = 11,
    KRPixelKind565 = 12,
    KRPixelKindMask = 16, // an 8-bit coverage map
};

// Blit modes: how an offscreen is copied to a device.
enum : uint32_t {
    KRBlitModeTransfer = 0,
    KRBlitModeVideo = 1, // through the video display library
};

// One pixel of an offscreen: 16-bit channels, of which buffers keep the high bytes.
struct TKRPixelColor {
    uint16_t alpha;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// Placements of CopyToOffscreenAt: the point is the copy's named point.
enum : int32_t {
    KRPlaceTopLeft = 0,
    KRPlaceTopCentre = 1,
    KRPlaceTopRight = 2,
    KRPlaceLeftCentre = 3,
    KRPlaceCentre = 4,
    KRPlaceRightCentre = 5,
    KRPlaceBottomLeft = 6,
    KRPlaceBottomCentre = 7,
    KRPlaceBottomRight = 8,
};

// Not counted: its owner deletes it, after every context made on it.
class TKROffscreen {
public:
    // The geometry; no buffer yet (the platform offscreen makes it and sets the device
    // flag once it exists).
    TKROffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX, int32_t originY,
                 bool topDown, bool dibSection);
    // The other's geometry, as a bitmap section.
    explicit TKROffscreen(const TKROffscreen& other);
    TKROffscreen& operator=(const TKROffscreen&) = delete;

    // Blit mode 0, pixel kind 0, then ClearPixelInfo; true.
    virtual bool Reset();
    // ReadBitmapInfo, then the pixel map from the fields.
    virtual void SyncPixelMap();
    // Forgets the buffer and the drawing device.
    virtual void ClearPixelInfo();
    // Copies srcRect of this offscreen into dstRect on the device; false here.
    virtual bool CopyToDevice(KRDeviceContext device, const TKRRect& dstRect,
                              const TKRRect& srcRect);
    virtual ~TKROffscreen();
    virtual TKRPixelBufferInfo* GetPixelMap();
    virtual const TKRPixelBufferInfo* GetPixelMapConst() const;
    // (0, 0, width, height).
    virtual bool GetBounds(TKRRect& bounds) const;
    virtual TKRRect& GetRect(TKRRect& rect) const;
    // The device to draw into (nested); null without one.
    virtual KRDeviceContext BeginDrawing();
    virtual void EndDrawing();
    virtual void SetDrawingOrigin(int32_t x, int32_t y);
    // Reads the platform bitmap's description into the fields.
    virtual void ReadBitmapInfo();
    virtual bool SetBlitMode(uint32_t mode);
    virtual void GetPixel(int32_t x, int32_t y, TKRPixelColor& colour);
    virtual void SetPixel(int32_t x, int32_t y, const TKRPixelColor& colour);
    // The whole offscreen placed with its named point at the point.
    virtual bool CopyToOffscreenAt(TKROffscreen* destination, const TKRPoint& point,
                                   int32_t placement);
    // (0, 0, width, height) moved so that the point is its named point (placements 0 to
    // 8; any other leaves it); true.
    virtual bool ComputeCopyRect(const TKRPoint& point, int32_t placement, TKRRect& rect);

    // The whole offscreen stretched to the whole destination.
    bool CopyToOffscreen(TKROffscreen* destination);
    bool CopyToOffscreenRect(TKROffscreen* destination, const TKRRect& dstRect);
    // Through the destination's device; false, and nothing drawn, without one.
    bool CopyRectsToOffscreen(TKROffscreen* destination, const TKRRect& dstRect,
                              const TKRRect& srcRect);
    // Into a context: on its platform handle, else into its target offscreen; dstRect
    // in the context's coordinates.
    bool DrawInContext(IKRGraphicContext* context, const TKRRect& dstRect, const TKRRect& srcRect);
    bool DrawToContext(IKRGraphicContext* context, const TKRRect& dstRect);
    // Clips a source and a destination rectangle each to its own clip, moving the
    // other's edges with them (scaled when their sizes differ); false when either
    // comes out empty.
    bool ClipCopyRects(const TKRRect& srcClip, const TKRRect& dstClip, TKRRect& src, TKRRect& dst);

    // The non-virtual forms the platform constructor and destructor use.
    void ResetFields();
    // The pixel map from the fields (valid, with its layout derived).
    void FillPixelMap();
    void ClearPixelFields();

    bool HasDevice() const { return fHasDevice != 0; }
    uint32_t GetBlitMode() const { return fBlitMode; }
    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    uint32_t GetDepth() const { return fDepth; }
    void* GetBits() const { return fBits; }
    uint32_t GetRowBytes() const { return fRowBytes; }
    uint32_t GetRowSlack() const { return fRowSlack; }
    uint32_t GetBytesPerPixel() const { return fBytesPerPixel; }
    uint32_t GetPixelKind() const { return fPixelKind; }
    void SetPixelKind(uint32_t kind) { fPixelKind = kind; }
    bool IsTopDown() const { return fTopDown != 0; }
    bool IsDIBSection() const { return fDIBSection != 0; }
    int32_t GetDrawingOriginX() const { return fOriginX; }
    int32_t GetDrawingOriginY() const { return fOriginY; }
    int32_t GetDrawingNestCount() const { return fDrawingNest; }

protected:
    uint8_t fHasDevice;
    uint32_t fBlitMode;
    TKRPixelBufferInfo fPixelMap;
    int32_t fOriginY;
    int32_t fOriginX;
    int32_t fWidth;
    int32_t fHeight;
    void* fBits;
    uint32_t fDepth;
    uint32_t fRowBytes;
    uint32_t fRowSlack;
    uint32_t fBytesPerPixel;
    uint32_t fPixelKind;
    uint8_t fTopDown;
    uint8_t fDIBSection;
    int32_t fDrawingNest;
    KRDeviceContext fDrawingDevice;
};

// The platform's offscreens; null when memory runs out. A depth of 0 takes the
// screen's. Whether the pixels could be made shows in HasDevice.
TKROffscreen* KRNewOffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                             int32_t originY, bool topDown, bool dibSection);
// The source's size, depth, drawing origin and row order as a bitmap section, holding a
// copy of its pixels when it has any.
TKROffscreen* KRNewOffscreenFromDescription(TKROffscreen* source);
