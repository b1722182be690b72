// A colour icon: up to four 8-bit planes read from a 'CICN' resource, drawn through a
// 32-bit offscreen as it is or dimmed.
#pragma once

#include <cstdint>

#include "KRErrors.h"

class IKRGraphicContext;
class TKRByteSwapStream;
struct TKRRect;

constexpr uint32_t KRColorIconResourceType = 0x4349434E; // 'CICN'

class TKRColorIcon {
public:
    // A missing or malformed resource leaves the icon empty: no pixels, not loaded.
    explicit TKRColorIcon(int16_t resourceId);
    ~TKRColorIcon();
    TKRColorIcon(const TKRColorIcon&) = delete;
    TKRColorIcon& operator=(const TKRColorIcon&) = delete;

    // The header, then the red, green, blue and mask planes. KRErrBadFormat for a
    // negative size, one whose byte count does not fit 32 bits, or planes cut short;
    // KRErrOutOfMemory when the pixels cannot be had. The icon then has no pixels.
    KRErr Read(TKRByteSwapStream& stream);
    // (0, 0, width, height).
    void GetBounds(TKRRect& bounds) const;
    void Draw(IKRGraphicContext* context, int32_t x, int32_t y, bool dimmed);
    // Only into a rectangle of the icon's own size; transparent pixels keep what the
    // context shows beneath.
    void DrawInRect(IKRGraphicContext* context, const TKRRect& rect, bool dimmed);

    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    // Blue, green, red, alpha per pixel, rows from the top; null until read.
    const uint8_t* GetPixels() const { return fPixels; }
    bool HasMask() const { return fHasMask != 0; }
    bool IsLoaded() const { return fLoaded != 0; }

private:
    int32_t fWidth;
    int32_t fHeight;
    uint8_t* fPixels;
    uint8_t fHasMask;
    uint8_t fLoaded;
};
