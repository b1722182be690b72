// The pixels of the UI image editor: 32-bit offscreens read from and written to the
// bytes of a 'UImg' resource, and the few pixel operations the editor and its pixel
// part need. A pixel is 0xAARRGGBB (blue, green, red, alpha in memory).
#pragma once

#include <cstdint>

#include "KRRect.h"

class TKROffscreen;

// How the editor writes the image back.
enum : int32_t {
    QMUIImageSaveColour = 0,
    QMUIImageSaveMaskOnly = 1,
};

// The resource's flags.
enum : uint32_t {
    QMUIImagePackedFlag = 0x2,
    QMUIImageMaskOnlyFlag = 0x4,
};

// A new 32-bit offscreen (rows top down) from the resource's bytes, the save form set
// from its mask-only flag; null, with nothing allocated and the save form as it was,
// for bytes that do not hold a whole image: no 16-byte header, a width, height or
// channel count not above 0, a mask-only image with other than 1 channel, a colour one
// with other than 3 or 4, planes not fitting 32 bits, raw planes past the bytes, a
// packed stream ending before the planes do. Also null when no offscreen can be had.
TKROffscreen* QMParseUIImage(const void* bytes, uint32_t size, int32_t& saveForm);

// The resource's bytes of a composite (alpha 255 - mask), packed: flags 6 and one plane
// in the mask-only form, else flags 2 and four planes, or three when no pixel has a
// mask. Null without pixels. The caller frees the bytes (KRFree).
void* QMWriteUIImage(TKROffscreen* composite, int32_t saveForm, uint32_t& size);

// ---- pixels
// A 32-bit offscreen, rows top down, with its pixels; null when it cannot be had.
TKROffscreen* QMNewPixelOffscreen(int32_t width, int32_t height);
// The pixels of row y of a 32-bit offscreen; null for another depth, no pixels or a row
// outside it.
uint32_t* QMPixelRow(TKROffscreen* offscreen, int32_t y);
// Every pixel takes the value.
void QMFillPixels(TKROffscreen* offscreen, uint32_t pixel);
// The rectangle of the offscreen (clipped to it) takes the value.
void QMFillPixelRect(TKROffscreen* offscreen, const TKRRect& rect, uint32_t pixel);
// The pixels of the source rectangle copied with its top-left corner at the point of
// the destination; what lies outside either offscreen is left out.
void QMCopyPixels(TKROffscreen* source, const TKRRect& sourceRect, TKROffscreen* destination,
                  const TKRPoint& at);
// (0, 0, width, height); empty for null.
TKRRect QMPixelBounds(TKROffscreen* offscreen);
// A new offscreen holding the rectangle's pixels; null when it cannot be had.
TKROffscreen* QMCopyPixelRect(TKROffscreen* source, const TKRRect& rect);
