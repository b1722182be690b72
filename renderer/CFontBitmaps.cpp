// The glyph font's bitmap path: coverage bitmaps per glyph, size and sub-pixel phase,
// recycled once the font holds its limit.
#include <new>

#include "CFixedMatrix.h"
#include "CFont.h"
#include "CShape.h"
#include "KRBlendSpan32.h"
#include "KRMemFill.h"
#include "KRShapeFill.h"

namespace {

// 0x7FF0 is 32752, a multiple of 16, so rounding a permitted size up to 16 bytes still fits a
// signed 16-bit value.
constexpr int32_t kMaxBitmapBytes = 0x7FF0; // what the 16-bit capacity can record

} // namespace

// The bitmap was built by placement new in a raw block, so its destructor is called by hand before
// the block is released. Callers unlink it and lower bitmapCount themselves.
void KRFreeGlyphBitmap(CGlyphBitmap* bitmap)
{
    if (!bitmap)
        return;
    bitmap->~CGlyphBitmap();
    ::operator delete(bitmap);
}

// Small text gets the finest placement: up to 10 pixels per em there are 8 phases, up to 16 there
// are 4, up to 22 there are 2, and above that 1.
int32_t CFont::PhaseShift(int32_t size)
{
    if (size <= 0xA0000)
        return 3;
    if (size <= 0x100000)
        return 2;
    if (size <= 0x160000)
        return 1;
    return 0;
}

// The font keeps the bitmap. Use it before asking for another, since a later request may recycle
// or free its block.
CGlyphBitmap* CFont::GetScaledBitmap(uint16_t code, int32_t size, const CFixedPoint& pen,
                                     int32_t& x)
{
    CGlyph* glyph = GetGlyph(code);
    if (!glyph)
        return nullptr;
    const int32_t shift = PhaseShift(size);
    CScaledBitmapCache* node = glyph->FindNode(size);
    if (!node) {
        node = new (std::nothrow) CScaledBitmapCache;
        if (!node)
            return nullptr;
        node->size = size;
        glyph->bitmaps.PutInFront(node);
    }
    // Rounds the pen to the nearest phase, in 64 bits because the scaled pen can exceed 32. With 8
    // phases a pen at 5.3 gives 42, so pixel 5 and phase 2 (5.25). A pen at -0.25 gives -2, so
    // pixel -1 and phase 6, because the shift rounds down and the mask keeps the phase positive.
    const int32_t p = static_cast<int32_t>(
        ((static_cast<int64_t>(pen.x) * (int64_t(1) << shift)) + 0x8000) >> 16);
    x = p >> shift;
    const int32_t phase = p & ((1 << shift) - 1);
    CGlyphBitmap*& slot = node->slots[phase];
    if (!slot) {
        slot = RenderGlyphBitmap(code, size, phase, shift);
        if (slot)
            slot->node = node;
    }
    return slot;
}

// The list runs from the longest-held block to the newest; a cache hit does not move a bitmap, so
// recycling follows rendering order, not last use. At the limit the first block large enough is
// reused and keeps its own capacity. If none fits, the oldest is freed to make room for a new one.
CGlyphBitmap* CFont::TakeBitmapBlock(int32_t n)
{
    const int32_t limit = paged ? KRPagedBitmapLimit : KRSingleByteBitmapLimit;
    if (bitmapCount >= limit) {
        for (CQueue* link = bitmapList.First(); link != &bitmapList; link = link->next) {
            auto* old = static_cast<CGlyphBitmap*>(link);
            if (old->capacity < n)
                continue;
            // The cache slot must forget the bitmap before its block changes hands, or the old
            // glyph would draw the new one's coverage.
            if (old->node)
                old->node->slots[old->phase] = nullptr;
            old->Unlink();
            bitmapList.Append(old);
            return old;
        }
        if (!bitmapList.IsEmpty()) {
            auto* oldest = static_cast<CGlyphBitmap*>(bitmapList.First());
            if (oldest->node)
                oldest->node->slots[oldest->phase] = nullptr;
            oldest->Unlink();
            KRFreeGlyphBitmap(oldest);
            --bitmapCount;
        }
    }
    const int32_t capacity = (n + 15) & ~15;
    void* block = ::operator new(sizeof(CGlyphBitmap) + capacity, std::nothrow);
    if (!block)
        return nullptr;
    auto* bitmap = new (block) CGlyphBitmap;
    bitmap->capacity = static_cast<int16_t>(capacity);
    bitmapList.Append(bitmap);
    ++bitmapCount;
    return bitmap;
}

CGlyphBitmap* CFont::RenderGlyphBitmap(uint16_t code, int32_t size, int32_t phase, int32_t shift)
{
    CGlyph* glyph = GetGlyph(code);
    if (!glyph)
        return nullptr;
    CFixedMatrix matrix;
    // The phase becomes a shift to the right in 16.16: phase 2 of 8 is 0x4000, a quarter pixel.
    // The rectangle computed below is therefore relative to the pen's whole pixel.
    matrix.Set(size, 0, 0, size, (phase << 16) >> shift, 0);
    CPixelRect rect(0, 0, 0, 0);
    if (!glyph->bounds.IsEmpty()) {
        CFixedRect mapped = glyph->bounds;
        matrix.TransformRect(mapped);
        mapped.RoundOut(rect);
    }
    // The sides can reach 65536 pixels after rounding out, so their product needs 64 bits.
    const int64_t n = static_cast<int64_t>(rect.right - rect.left) * (rect.bottom - rect.top);
    // Larger glyphs than the 16-bit capacity records are not cached.
    if (n < 0 || n > kMaxBitmapBytes)
        return nullptr;
    CGlyphBitmap* bitmap = TakeBitmapBlock(static_cast<int32_t>(n));
    if (!bitmap)
        return nullptr;
    // Until GetScaledBitmap stores the bitmap in a slot it belongs to no node, and a recycled
    // block must not keep pointing to its former one.
    bitmap->node = nullptr;
    bitmap->phase = static_cast<int16_t>(phase);
    bitmap->rect = rect;
    // A recycled block still holds the coverage of its last glyph. A glyph without bounds needs no
    // pixels, but its empty bitmap is cached all the same and BlendBitmap skips it.
    KRFillBytes(0, bitmap->Pixels(), static_cast<int32_t>(n));
    if (n == 0)
        return bitmap;
    // Moves the outline so that the rectangle's top left corner falls on the first byte of the
    // map.
    matrix.Translate(CFixedPoint(-(rect.left << 16), -(rect.top << 16)));
    CPixelMap<uint8_t> map(bitmap->Height(), bitmap->Width(), bitmap->Pixels());
    const CPixelRect whole(0, 0, bitmap->Height(), bitmap->Width());
    for (CQueue* link = glyph->contours.First(); link != &glyph->contours; link = link->next)
        KRFillShapeMask8(converter, CShape::FromLink(link), matrix, map, whole);
    return bitmap;
}

void CFont::BlendBitmap(CPixelMap<uint32_t>& target, const CGlyphBitmap& bitmap, int32_t x,
                        int32_t y, uint32_t colour, int32_t opacity, KRBlendMode mode,
                        const CPixelRect* clip)
{
    CPixelRect placed = bitmap.rect;
    placed.Offset(TKRPoint(x, y));
    CPixelRect visible(0, 0, target.height, target.width);
    if (clip) {
        if (visible.IsDisjoint(*clip))
            return;
        visible.IntersectWith(*clip);
    }
    if (visible.IsDisjoint(placed) || bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return;
    visible.IntersectWith(placed);
    const int32_t width = bitmap.Width();
    for (int32_t row = visible.top; row < visible.bottom; ++row) {
        // Rows are packed at the bitmap's width without padding. For a bitmap 10 wide placed at
        // column -3 and cut at 0, its row 2 starts at byte 2 * 10 + 3 = 23.
        const uint8_t* coverage = bitmap.Pixels() +
                                  static_cast<intptr_t>(row - placed.top) * width +
                                  (visible.left - placed.left);
        // The width fits 16 bits because a cached bitmap with at least one row holds no more than
        // kMaxBitmapBytes.
        KRBlendSpan32ColorMask8(mode, opacity, target.Row(row) + visible.left, colour, coverage,
                                static_cast<int16_t>(visible.right - visible.left));
    }
}

// Leaves the pen alone, so that DrawChar advances it once whether the bitmap or the outline was
// drawn.
bool CFont::DrawCachedBitmap(CPixelMap<uint32_t>& target, uint16_t code, int32_t size,
                             const CFixedPoint& pen, uint32_t colour, int32_t opacity,
                             KRBlendMode mode, const CPixelRect* clip)
{
    // Bitmaps keep sub-pixel phases across the line only.
    if ((pen.y & 0xFFFF) != 0)
        return false;
    int32_t x = 0;
    const CGlyphBitmap* bitmap = GetScaledBitmap(code, size, pen, x);
    if (!bitmap)
        return false;
    BlendBitmap(target, *bitmap, x, pen.y >> 16, colour, opacity, mode, clip);
    return true;
}

// Unlike DrawCachedBitmap this moves the pen itself and accepts a pen between rows, rounding to
// the nearest one: 20.5 draws on row 21.
void CFont::DrawCharFromBitmap(CPixelMap<uint32_t>& target, uint16_t code, int32_t size,
                               CFixedPoint& pen, uint32_t colour, int32_t opacity, KRBlendMode mode,
                               const CPixelRect* clip)
{
    if (code == 32) {
        if (CGlyph* glyph = GetGlyph(code))
            AdvancePen(glyph, size, pen);
        return;
    }
    int32_t x = 0;
    CGlyphBitmap* bitmap = GetScaledBitmap(code, size, pen, x);
    if (!bitmap)
        return;
    BlendBitmap(target, *bitmap, x, (pen.y + 0x8000) >> 16, colour, opacity, mode, clip);
    if (CGlyph* glyph = GetGlyph(code))
        AdvancePen(glyph, size, pen);
}
