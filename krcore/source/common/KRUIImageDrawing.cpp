// Drawing, hit testing, shadows and the tint routines of interface images.
#include <algorithm>

#include "KRBlurredMask.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRUIImage.h"

namespace {

// Keeps the high byte of each 16-bit channel and leaves the top byte zero: red 0xFFFF, green
// 0x8000, blue 0 gives 0x00FF8000. A caller that needs an opaque colour has to set the top byte
// itself.
uint32_t Colour32(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// DrawInto puts this back as the effect's clip once a clipped drawing is done.
const TKRRect kWidestRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);

} // namespace

// Takes the first source the image has, in the order packed mask, pixel buffer, offscreen, and
// draws nothing when it has none. The colour matters for the packed mask alone. The routine and
// transparency stay in the fPixelEffect member afterwards, so each drawing method sets both again
// before using it.
void TKRUIImage::Draw(IKRGraphicContext* context, const TKRRect& destRect, const TKRRect& srcRect,
                      int32_t mode, const float* transparency, const TKRRect* clip,
                      const TKRColorRGB16* colour)
{
    if (!context)
        throw TKRException(KRErrBadParameter, KRUIImageSourcePath, KRUIImageNullContextLine);
    fPixelEffect.pixelRoutine = KRGetPixelRoutine(mode);
    fPixelEffect.transparency = transparency ? *transparency : 0.0f;
    // The all-zero rectangle is no clip.
    const TKRRect clipRect = clip ? *clip : TKRRect(0, 0, 0, 0);
    if (fPackedMask) {
        const TKRColorRGB16 black(0, 0, 0);
        context->DrawPixelMapWithColor(fPackedMask, srcRect, destRect, colour ? *colour : black,
                                       &fPixelEffect, clipRect);
    } else if (fPixelBuffer) {
        context->DrawOffscreenMasked(fPixelBuffer, srcRect, destRect, clipRect, &fPixelEffect,
                                     fSmoothScaling, fHasAlpha);
    } else if (fOffscreen) {
        context->DrawOffscreenBlended(fOffscreen, srcRect, destRect, clipRect, &fPixelEffect,
                                      fSmoothScaling, fHasAlpha);
    }
}

void TKRUIImage::DrawIntoPixelMap(TKRPixelBufferInfo* map, const TKRRect& destRect, int32_t mode,
                                  const float* transparency, const TKRRect* clip,
                                  const TKRColorRGB16* colour)
{
    DrawInto(map, destRect, fBounds, mode, transparency, clip, colour);
}

void TKRUIImage::DrawRectIntoPixelMap(TKRPixelBufferInfo* map, const TKRRect& destRect,
                                      const TKRRect& srcRect, int32_t mode,
                                      const float* transparency, const TKRRect* clip,
                                      const TKRColorRGB16* colour)
{
    DrawInto(map, destRect, srcRect, mode, transparency, clip, colour);
}

// Shared by the two pixel map entry points, which differ just in passing the full bounds or a
// source rectangle. A null map is quietly ignored here, whereas Draw throws for a null context.
void TKRUIImage::DrawInto(TKRPixelBufferInfo* map, const TKRRect& destRect, const TKRRect& srcRect,
                          int32_t mode, const float* transparency, const TKRRect* clip,
                          const TKRColorRGB16* colour)
{
    if (!map)
        return;
    fPixelEffect.pixelRoutine = KRGetPixelRoutine(mode);
    fPixelEffect.transparency = transparency ? *transparency : 0.0f;
    // The clip goes into a member that outlives the call, so it is widened again at the end.
    // Otherwise the next drawing without a clip would still be cut to this one.
    if (clip)
        fPixelEffect.clipRect = *clip;
    if (fPackedMask) {
        fPixelEffect.DrawPackedMask(map, &destRect, fPackedMask, &srcRect,
                                    colour ? Colour32(*colour) : 0);
    } else if (TKRPixelBufferInfo* source = GetPixelMap()) {
        fPixelEffect.TransferPixels(map, &destRect, source, &srcRect, fSmoothScaling, fHasAlpha);
    }
    if (clip)
        fPixelEffect.clipRect = kWidestRect;
}

// Prefers the pixel buffer to the offscreen, as Draw does. An image with a packed mask gives null,
// which means opacity 0 in GetOpacityAt and no shadow from MakeShadowOffscreen.
TKRPixelBufferInfo* TKRUIImage::GetPixelMap()
{
    if (fPackedMask)
        return nullptr;
    if (fPixelBuffer)
        return fPixelBuffer;
    return fOffscreen ? fOffscreen->GetPixelMap() : nullptr;
}

// The scale of the result depends on the depth: 32 and 8 bits return a stored byte, the other
// depths just 0 or 1. Callers can compare it with zero, but not between maps of different depth.
// Points outside the map and unlisted depths count as 0.
uint8_t KRGetPixelMapOpacity(const TKRPixelBufferInfo& map, const TKRPoint& point)
{
    if (!map.base || point.x < 0 || point.y < 0 || point.x >= map.width || point.y >= map.height)
        return 0;
    // A map that is not top-down stores its last line first, so with a height of 10 the point y =
    // 0 is found in stored row 9.
    const int32_t stored = map.topDown ? point.y : map.height - 1 - point.y;
    const auto* memory = static_cast<const uint8_t*>(map.base);
    // Widened before multiplying, so that a large map does not overflow 32 bits in the row offset.
    const uint8_t* row = memory + static_cast<ptrdiff_t>(stored) * map.rowBytes;
    const int64_t x = point.x;
    switch (map.depth) {
    case 32:
        return row[4 * x + 3];
    case 8:
        return row[x];
    case 16:
        return (row[2 * x] | row[2 * x + 1]) != 0;
    case 24: {
        const uint8_t* p = row + 3 * x;
        // The byte after the pixel counts only where the pixel memory holds it.
        const bool inside = p + 3 < memory + int64_t(map.rowBytes) * map.height;
        return p[1] != 0 || p[2] != 0 || (inside && p[3] != 0);
    }
    case 4:
        return (row[x / 2] & 0xF0) != 0;
    case 2:
        return (row[x / 4] & 0xC0) != 0;
    case 1:
        return (row[x / 8] & 0x80) != 0;
    default:
        return 0;
    }
}

void TKRUIImage::GetOpacityAt(const TKRPoint& point, uint8_t& opacity)
{
    opacity = 0;
    // The offscreen's map is only looked at: taken as the pixel buffer, it would turn
    // the image's later drawings from the offscreen's road to the buffer's.
    if (const TKRPixelBufferInfo* map = GetPixelMap())
        opacity = KRGetPixelMapOpacity(*map, point);
}

// Works in two steps, a blurred mask of the image bounds and then a coloured glow made from it.
// The mask is needed just in between and is deleted here; the shadow is handed to the caller. Null
// comes back when there is no pixel map or no mask could be made.
TKROffscreen* TKRUIImage::MakeShadowOffscreen(int32_t radius, int32_t scale,
                                              const TKRColorRGB16* colour)
{
    TKRPixelBufferInfo* map = GetPixelMap();
    if (!map)
        return nullptr;
    TKROffscreen* mask = KRCreateBlurredMask(map, &fBounds, radius, scale);
    if (!mask)
        return nullptr;
    const TKRColorRGB16 black(0, 0, 0);
    // Colour32 leaves the top byte zero, so full alpha is added here.
    TKROffscreen* shadow =
        KRNewGlowFromMask(mask, 0xFF000000u | Colour32(colour ? *colour : black));
    delete mask;
    return shadow;
}

// ---- tints

uint32_t KRTintByLuminance(uint32_t colour, uint32_t pixel)
{
    // The low byte of the pixel is taken as its grey level and the luminance of the colour as the
    // pivot. A level at the pivot gives the colour itself, lower levels run towards black and
    // higher ones towards white. For pure red the pivot is 58.65: level 0 gives black, level 100
    // gives (255, 53, 53) and level 255 gives white. The pixel's top byte is kept.
    const int32_t c[3] = {int32_t(colour >> 16) & 0xFF, int32_t(colour >> 8) & 0xFF,
                          int32_t(colour) & 0xFF};
    const float luminance = static_cast<float>(0.23 * c[0] + 0.7 * c[1] + 0.07 * c[2]);
    const float level = static_cast<float>(pixel & 0xFF);
    int32_t out[3];
    if (level < luminance) {
        // The division is sound because luminance is greater than a level that is at least 0.
        const float t = (luminance - level) / luminance;
        // Scaled by the largest channel, so that level 0 brings every channel down to 0; smaller
        // channels get there sooner and are held at 0.
        const float k = static_cast<float>(std::max({c[0], c[1], c[2]})) * t;
        for (int i = 0; i < 3; ++i)
            out[i] = std::max(0, static_cast<int32_t>(static_cast<float>(c[i]) - k));
    } else {
        // A white colour has no room above its pivot, and without the test the divisor would be
        // zero.
        const float t = luminance >= 255.0f ? 0.0f : (level - luminance) / (255.0f - luminance);
        const float k = static_cast<float>(255 - std::min({c[0], c[1], c[2]})) * t;
        for (int i = 0; i < 3; ++i)
            out[i] = std::min(255, static_cast<int32_t>(static_cast<float>(c[i]) + k));
    }
    return (pixel & 0xFF000000u) | (uint32_t(out[0]) << 16) | (uint32_t(out[1]) << 8) |
           uint32_t(out[2]);
}

uint32_t KRTintByMultiply(uint32_t colour, uint32_t pixel)
{
    // The factor is about 1/255, so level 255 keeps the colour and level 0 gives black. A channel
    // of 200 at level 128 becomes 100, the fraction being dropped. The top byte comes from the
    // pixel, not from the colour.
    const float f = static_cast<float>(pixel & 0xFF) * 0.0039215684f;
    uint32_t result = pixel & 0xFF000000u;
    for (int shift : {16, 8, 0})
        result |= uint32_t(static_cast<float>((colour >> shift) & 0xFF) * f) << shift;
    return result;
}
