// Small operations on whole pixel maps: inversion, scrolling, copies, fills and the
// comparison of two descriptions.
#include "KRMemFill.h"
#include "KRPixelFX.h"
#include "KRPixelFXInternal.h"

using namespace KRPixelFXDetail;

// Returns false for an unusable map, for a rect wholly outside it and for a depth or flag choice
// that cannot be inverted. An area that merely misses clipRect returns true, since there is
// nothing to change. Without a rect the whole map is taken. An 8-bit map is inverted whatever the
// two flags say; at 32 bits they choose the channels.
bool TKRPixelFX::InvertPixels(TKRPixelBufferInfo* map, const TKRRect* rect, bool colourFlag,
                              bool alphaFlag)
{
    if (!Usable(map))
        return false;
    TKRRect r = Bounds(*map);
    if (rect) {
        r = *rect;
        if (!r.Intersect(Bounds(*map), true))
            return false;
    }
    if (!r.Intersect(clipRect, true))
        return true;
    const int32_t n = Width(r);
    if (map->depth == 8) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* row = RowAt(*map, y) + r.left;
            for (int32_t i = 0; i < n; ++i)
                row[i] = static_cast<uint8_t>(255 - row[i]);
        }
        return true;
    }
    // Only 32-bit pixels are inverted by channel; a 16-bit row is half as long.
    if (map->depth != 32)
        return false;
    const int selection = (alphaFlag ? 1 : 0) + (colourFlag ? 2 : 0);
    if (selection == 0)
        return false;
    // The top byte is alpha. Colour alone turns 0xFF102030 into 0xFFEFDFCF, and because this is an
    // exclusive or, a second call gives the old pixel back.
    const uint32_t bits = selection == 1 ? 0xFF000000u : (selection == 2 ? 0x00FFFFFFu : ~0u);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint32_t* row = Row32(*map, y) + r.left;
        for (int32_t i = 0; i < n; ++i)
            row[i] ^= bits;
    }
    return true;
}

// Moves a block by dx, dy within one map. Source and target are clipped as a pair, so whatever
// would land outside is dropped. Pixels the block leaves behind keep their old contents.
bool TKRPixelFX::ScrollPixels(TKRPixelBufferInfo* map, const TKRRect* rect, int32_t dx, int32_t dy)
{
    if (!Usable(map))
        return false;
    TKRRect s = rect ? *rect : Bounds(*map);
    TKRRect d = s;
    d.Offset(dx, dy);
    const TKRRect bounds = Bounds(*map);
    if (!ClipRectPair(&bounds, &bounds, &s, &d))
        return false;
    const int32_t bpp = static_cast<int32_t>(map->bytesPerPixel);
    const int32_t bytes = Width(d) * bpp;
    const int32_t h = Height(d);
    // With 10 rows and dy = 3, rows 0 to 6 go to rows 3 to 9. d.bottom is then 10 against 7, so
    // the loop starts at j = 6; starting at the top, row 0 would overwrite row 3 before it was
    // read. With dy = 0 both spans can overlap inside one row, so the copy of a row must allow
    // overlap too.
    auto move = [&](int32_t j) {
        KRMoveMemory(RowAt(*map, d.top + j) + d.left * bpp, RowAt(*map, s.top + j) + s.left * bpp,
                     bytes);
    };
    // Rows are read before the move can overwrite them.
    if (d.bottom <= s.bottom)
        for (int32_t j = 0; j < h; ++j)
            move(j);
    else
        for (int32_t j = h - 1; j >= 0; --j)
            move(j);
    return true;
}

// A null or invalid map matches nothing, not even itself. Dimensions are not compared, so maps of
// different sizes can match.
bool TKRPixelFX::HaveSameFormat(const TKRPixelBufferInfo* a, const TKRPixelBufferInfo* b)
{
    return a && b && a->valid && b->valid && a->depth == b->depth &&
           a->bytesPerPixel == b->bytesPerPixel;
}

// The row direction counts as well: top-down and bottom-up maps of equal size keep the same row in
// different places.
bool TKRPixelFX::HaveSameLayout(const TKRPixelBufferInfo* a, const TKRPixelBufferInfo* b)
{
    return a && b && a->height == b->height && a->width == b->width && a->rowBytes == b->rowBytes &&
           a->depth == b->depth && a->topDown == b->topDown;
}

// Mirrors the rect vertically for a bottom-up map: at height 100, rows 10 to 30 become 70 to 90. A
// second call undoes the first.
void TKRPixelFX::ToStorageRect(const TKRPixelBufferInfo* map, TKRRect* rect)
{
    if (!map || !rect || map->topDown)
        return;
    // Saved because rect->top is overwritten before the new bottom is worked out from it.
    const int32_t top = rect->top;
    rect->top = map->height - rect->bottom;
    rect->bottom = map->height - top;
}

namespace {

// n bytes of each pixel; a pixel step below n would spill into the next pixel.
bool CopyablePixels(const TKRPixelBufferInfo* dst, const TKRPixelBufferInfo* src, int32_t& n)
{
    if (!Usable(dst) || !Usable(src))
        return false;
    // The source depth alone sets n; the destination only needs room for that many bytes in its
    // pixel step. A depth below 8 gives 0 and is refused.
    n = static_cast<int32_t>(src->depth / 8);
    return n > 0 && n <= static_cast<int32_t>(dst->bytesPerPixel) &&
           n <= static_cast<int32_t>(src->bytesPerPixel);
}

void CopyPixelByPixel(uint8_t* d, int32_t dStep, const uint8_t* s, int32_t sStep, int32_t count,
                      int32_t n)
{
    // Destination bytes between n and the step stay as they were: with n = 3 and a step of 4, the
    // fourth byte of each pixel is untouched.
    for (int32_t i = 0; i < count; ++i, d += dStep, s += sStep) {
        switch (n) {
        case 1:
            *d = *s;
            break;
        case 2:
            KRCopyMemory(d, s, 2);
            break;
        case 4:
            KRCopyMemory(d, s, 4);
            break;
        default:
            for (int32_t k = 0; k < n; ++k)
                d[k] = s[k];
        }
    }
}

} // namespace

void KRCopyPixelRect(TKRPixelBufferInfo* dst, const TKRRect* dstRect, const TKRPixelBufferInfo* src,
                     const TKRPoint* srcPoint)
{
    int32_t n = 0;
    if (!dstRect || !srcPoint || !CopyablePixels(dst, src, n))
        return;
    TKRRect d = *dstRect;
    TKRRect s = PlacedAt(d, srcPoint);
    const TKRRect sourceBounds = Bounds(*src), destinationBounds = Bounds(*dst);
    // Both blocks are kept inside their maps; equal sizes clip alike.
    if (!TKRPixelFX::ClipRectPair(&sourceBounds, &destinationBounds, &s, &d))
        return;
    const int32_t dStep = static_cast<int32_t>(dst->bytesPerPixel);
    const int32_t sStep = static_cast<int32_t>(src->bytesPerPixel);
    const int32_t w = Width(d);
    for (int32_t j = 0; j < Height(d); ++j) {
        uint8_t* to = RowAt(*dst, d.top + j) + d.left * dStep;
        const uint8_t* from = RowAt(*src, s.top + j) + s.left * sStep;
        // Packed pixels on both sides make a row one run of w * n bytes. A wider step on either
        // side has to go pixel by pixel.
        if (dStep == n && sStep == n)
            KRCopyMemory(to, from, w * n);
        else
            CopyPixelByPixel(to, dStep, from, sStep, w, n);
    }
}

void KRCopyPixelMap(TKRPixelBufferInfo* dst, const TKRPixelBufferInfo* src)
{
    int32_t n = 0;
    if (!CopyablePixels(dst, src, n))
        return;
    // Rows the source does not have are left alone.
    const int32_t w = dst->width < src->width ? dst->width : src->width;
    const int32_t h = dst->height < src->height ? dst->height : src->height;
    const int32_t dStep = static_cast<int32_t>(dst->bytesPerPixel);
    const int32_t sStep = static_cast<int32_t>(src->bytesPerPixel);
    if (dStep == n && sStep == n) {
        // One block copy is right only if each row begins where the last one ended, in both maps.
        // The widths must agree too, or the source's extra columns would run into the
        // destination's next row. Heights may differ, as h rows are taken from the start.
        const bool gapless = dst->nextRowSkip == 0 && src->nextRowSkip == 0 &&
                             dst->rowStep == dst->usedRowBytes &&
                             src->rowStep == src->usedRowBytes && dst->width == src->width;
        if (gapless) {
            KRCopyMemory(dst->base, src->base, h * w * n);
            return;
        }
        for (int32_t y = 0; y < h; ++y)
            KRCopyMemory(RowAt(*dst, y), RowAt(*src, y), w * n);
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        CopyPixelByPixel(RowAt(*dst, y), dStep, RowAt(*src, y), sStep, w, n);
}

namespace {
// Whole words of the pattern, then the last bytes in the same byte order.
void FillWithPattern(uint8_t* d, int32_t bytes, uint32_t pattern)
{
    // A byte count rounded down to a multiple of 4, not a number of words. For 7 bytes, 4 are
    // filled at once and bytes 4 to 6 take the pattern's three lowest bytes.
    const int32_t words = bytes & ~3;
    KRFillMemory32(pattern, d, words);
    for (int32_t i = words; i < bytes; ++i)
        d[i] = static_cast<uint8_t>(pattern >> (8 * (i & 3)));
}
} // namespace

void KRFillPixelMap(TKRPixelBufferInfo* map, uint32_t value)
{
    if (!Usable(map))
        return;
    const uint32_t depth = map->depth;
    if (depth != 8 && depth != 16 && depth != 32)
        return;
    const int32_t n = static_cast<int32_t>(depth / 8);
    const int32_t step = static_cast<int32_t>(map->bytesPerPixel);
    if (step == n) {
        // Repeats the pixel until it fills 32 bits: 0x12 becomes 0x12121212 and 0x1234 becomes
        // 0x12341234. Higher bits of value are dropped.
        const uint32_t pattern = n == 1 ? (value & 0xFFu) * 0x01010101u
                                        : (n == 2 ? (value & 0xFFFFu) * 0x10001u : value);
        const int32_t bytes = map->width * n;
        if (map->rowStep == map->usedRowBytes) {
            // The pattern repeats every n bytes, so a row that starts off a word boundary, as
            // after three 16-bit pixels, still gets the right bytes.
            FillWithPattern(static_cast<uint8_t*>(map->base), bytes * map->height, pattern);
            return;
        }
        for (int32_t y = 0; y < map->height; ++y)
            FillWithPattern(RowAt(*map, y), bytes, pattern);
        return;
    }
    if (step < n)
        return;
    // Pixels with spare bytes: the low byte of value goes first and the spare bytes are not
    // written.
    for (int32_t y = 0; y < map->height; ++y) {
        uint8_t* p = RowAt(*map, y);
        for (int32_t x = 0; x < map->width; ++x, p += step)
            for (int32_t k = 0; k < n; ++k)
                p[k] = static_cast<uint8_t>(value >> (8 * k));
    }
}
