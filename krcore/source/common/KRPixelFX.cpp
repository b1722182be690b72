/*
 * Draws into pixel maps: flat fills, a colour blended through coverage bytes or a packed mask, and
 * alpha copied out to 8 bits. Callers set clipRect, transparency and pixelRoutine beforehand, and
 * the drawing methods read those they need. Where source and destination differ, ClipRectPair
 * first fits both rectangles to their bounds; then the rows are walked, in most cases with 16.16
 * steps, and coverage and opacity become a mixing weight for each pixel. The routines at the end
 * combine two pixels and are chosen by number through KRGetPixelRoutine.
 */
#include "KRPixelFX.h"

#include <cmath>

#include "KRMemFill.h"
#include "KRPixelFXInternal.h"

using namespace KRPixelFXDetail;

namespace {

// Transparency kept to 0..1; a NaN draws nothing.
float ClampedTransparency(float t)
{
    if (!(t <= 1.0f))
        return 1.0f;
    return t < 0.0f ? 0.0f : t;
}

int32_t TruncToInt(float v)
{
    // Written with a negation so that NaN fails the test and ends up here. Casting a float outside
    // the integer range would be undefined.
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// 16.16 step from a destination extent to a source extent.
int64_t Step(int32_t source, int32_t destination)
{
    // Three source columns over two destination columns give 98304, or 1.5, so the columns read
    // are 0 and 1. The division rounds down, which keeps the last index inside a positive source
    // extent. The destination must not be 0.
    return (static_cast<int64_t>(source) << 16) / destination;
}

// Coverage rows: the source byte that destination column i reads is
// row[s.left + ((i * xs) >> 16)], and row j reads source row s.top + ((j * ys) >> 16).
template <class M>
KR_MMX_LOOP void BlendCoverageRow(uint32_t* d, const uint8_t* coverage, int64_t xs, int32_t n,
                                  uint32_t colour, const int32_t* weights)
{
    // 64 bits, since the position in 16.16 passes 32 bits once the source is 32768 columns wide.
    int64_t x = 0;
    for (int32_t i = 0; i < n; ++i, x += xs)
        d[i] = M::Mix(colour, d[i], weights[coverage[x >> 16]]);
    // Called once after the row, so M::Mix may leave work for it between pixels.
    M::Done();
}

template <class M>
KR_MMX_LOOP void FillMixRow(uint32_t* d, int32_t n, uint32_t colour, int32_t weight)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = M::Mix(colour, d[i], weight);
    M::Done();
}

} // namespace

TKRPixelFX::TKRPixelFX()
    : srcRect(-32768, -32768, 32767, 32767), dstRect(-32768, -32768, 32767, 32767),
      clipRect(-32768, -32768, 32767, 32767), pixelRoutine(nullptr), transparency(0.0f),
      colorTable(nullptr)
{
}

TKRPixelFX::~TKRPixelFX() = default;

int32_t TKRPixelFX::GetOpacity() const
{
    // From 256 for opaque to 0 for invisible: transparency 0.25 gives 256 - 64 = 192. The product
    // is truncated, so a transparency below 1/256 still counts as opaque.
    return 256 - static_cast<int32_t>(ClampedTransparency(transparency) * 256.0f);
}

// Trims src to its bounds and moves dst along, then trims dst and moves src along. Both are
// changed in place, and after a false result they may be partly changed. The callers rely on a
// true result to read and write inside their maps without further tests.
bool TKRPixelFX::ClipRectPair(const TKRRect* srcBounds, const TKRRect* dstBounds, TKRRect* src,
                              TKRRect* dst)
{
    if (!srcBounds || !dstBounds || !src || !dst)
        return false;
    // An empty destination maps nothing (its negative size would turn the steps over).
    if (dst->IsEmpty())
        return false;
    // Widened before subtracting, as the difference of two 32-bit edges may not fit in 32 bits.
    const int64_t sw = int64_t(src->right) - src->left, sh = int64_t(src->bottom) - src->top;
    const int64_t dw = int64_t(dst->right) - dst->left, dh = int64_t(dst->bottom) - dst->top;
    const bool sameSize = sw == dw && sh == dh;

    TKRRect c = *src;
    if (!c.Intersect(*srcBounds, true))
        return false;
    if (c != *src) {
        if (!sameSize) {
            // With src 0 to 100 over dst 0 to 200, a source cut at 50 moves the right edge of dst
            // by -50 * 2, to 100.
            const float rx = float(dw) / float(sw), ry = float(dh) / float(sh);
            dst->left = TruncToInt(float(dst->left) + float(int64_t(c.left) - src->left) * rx);
            dst->right = TruncToInt(float(dst->right) + float(int64_t(c.right) - src->right) * rx);
            dst->top = TruncToInt(float(dst->top) + float(int64_t(c.top) - src->top) * ry);
            dst->bottom =
                TruncToInt(float(dst->bottom) + float(int64_t(c.bottom) - src->bottom) * ry);
        } else {
            // At equal sizes each edge moves by the same whole amount, so the rectangles stay
            // equal in size, as DrawPackedMask needs.
            dst->left = ClampToInt(int64_t(dst->left) + c.left - src->left);
            dst->right = ClampToInt(int64_t(dst->right) + c.right - src->right);
            dst->top = ClampToInt(int64_t(dst->top) + c.top - src->top);
            dst->bottom = ClampToInt(int64_t(dst->bottom) + c.bottom - src->bottom);
        }
        *src = c;
    }

    TKRRect e = *dst;
    if (!e.Intersect(*dstBounds, true))
        return false;
    if (e == *dst)
        return true;
    if (!sameSize) {
        // One below the exact step, so the source edges never move past what the
        // destination lost.
        const int64_t qx = (sw << 16) / dw, qy = (sh << 16) / dh;
        // In the example of 100 over 200 the step is 32768, lowered to 32767. If the destination
        // loses 100 columns on the left, the source edge moves by 3276700 >> 16 = 49, not 50.
        const int64_t fx = qx > 0 ? qx - 1 : 0, fy = qy > 0 ? qy - 1 : 0;
        src->left = ClampToInt(src->left + (((int64_t(e.left) - dst->left) * fx) >> 16));
        src->right = ClampToInt(src->right - (((int64_t(dst->right) - e.right) * fx) >> 16));
        src->top = ClampToInt(src->top + (((int64_t(e.top) - dst->top) * fy) >> 16));
        src->bottom = ClampToInt(src->bottom - (((int64_t(dst->bottom) - e.bottom) * fy) >> 16));
    } else {
        src->left = ClampToInt(int64_t(src->left) + e.left - dst->left);
        src->right = ClampToInt(int64_t(src->right) + e.right - dst->right);
        src->top = ClampToInt(int64_t(src->top) + e.top - dst->top);
        src->bottom = ClampToInt(int64_t(src->bottom) + e.bottom - dst->bottom);
    }
    // Refuses a source that no longer overlaps its bounds after the move; dst gets its new edges
    // only once this has passed.
    TKRRect check = *src;
    if (!check.Intersect(*srcBounds, true))
        return false;
    *dst = e;
    return true;
}

// ---- Fills

bool TKRPixelFX::RunOnPixelMap(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour)
{
    return Run(map, rect, colour, TChannels::all);
}

bool TKRPixelFX::RunOnPixelMapColor(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour)
{
    return Run(map, rect, colour, TChannels::colour);
}

bool TKRPixelFX::RunOnPixelMapAlpha(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour)
{
    return Run(map, rect, colour, TChannels::alpha);
}

// Shared body of the three fills. False means that nothing was drawn because of the map, its
// depth, the bounds or zero opacity; a rectangle lying wholly outside clipRect counts as done and
// returns true.
bool TKRPixelFX::Run(TKRPixelBufferInfo* map, const TKRRect* rect, uint32_t colour,
                     TChannels channels)
{
    if (!Usable(map))
        return false;
    TKRRect r;
    if (rect) {
        r = *rect;
        if (!r.Intersect(clipRect, true))
            return true;
    } else {
        // Without a rectangle the whole map is filled; clipRect is applied to a rectangle passed
        // in.
        r = Bounds(*map);
    }
    if (map->depth != 8 && map->depth != 16 && map->depth != 32)
        return false;
    if (!r.Intersect(Bounds(*map), true))
        return false;
    const int32_t t = GetOpacity();
    if (t == 0)
        return false;
    const int32_t n = Width(r);
    // In 8 and 16 bits the colour value is stored directly: the channel choice, the routine and
    // partial opacity play no part.
    if (map->depth == 8) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            KRFillPixels8(colour, RowAt(*map, y) + r.left, n);
        return true;
    }
    if (map->depth == 16) {
        // RowAt counts in bytes, hence two for each column.
        for (int32_t y = r.top; y < r.bottom; ++y)
            KRFillPixels16(colour, RowAt(*map, y) + 2 * r.left, n);
        return true;
    }
    const KRPixelRoutine routine = pixelRoutine;
    // A plain opaque fill needs no old pixels, so it can skip the mixing below.
    if (t == 256 && !routine && channels == TChannels::all) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            KRFillPixels32(colour, Row32(*map, y) + r.left, n);
        return true;
    }
    // Asked once before the loop; the answers hold for the whole fill.
    const bool packed = KRProcessorHasMMX();
    const bool packedRoutine = KRProcessorIsKind3();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint32_t* d = Row32(*map, y) + r.left;
        switch (channels) {
        case TChannels::all:
            if (!routine) {
                if (packed)
                    FillMixRow<TPackedMix>(d, n, colour, t);
                else
                    FillMixRow<TPlainMix>(d, n, colour, t);
            } else if (packedRoutine) {
                // The routine gets the fill colour first and the existing pixel second, and its
                // result is then mixed in by opacity.
                for (int32_t i = 0; i < n; ++i)
                    KRLerpPixel32Packed(d + i, routine(colour, d[i]), t);
            } else {
                for (int32_t i = 0; i < n; ++i)
                    d[i] = KRLerpPixel32(routine(colour, d[i]), d[i], t);
            }
            break;
        case TChannels::colour:
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t a = routine ? routine(colour, d[i]) : colour;
                // a is a copy for this pixel, so the colour given to the routine stays the same
                // across the row.
                d[i] = KRLerpPixelColor32(&a, d + i, &t);
            }
            break;
        case TChannels::alpha:
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t a = (routine ? routine(colour, d[i]) : colour) >> 24;
                const uint32_t p = d[i] >> 24;
                // From 255 up the new alpha is taken exactly; below that it moves part of the way
                // from the old one. The colour bits stay in either case.
                const uint32_t alpha = t >= 255 ? a : StepChannel(a, p, t);
                d[i] = (d[i] & 0x00FFFFFFu) | (alpha << 24);
            }
            break;
        }
    }
    return true;
}

// ---- Coverage

bool TKRPixelFX::BlendPixels(TKRPixelBufferInfo* dst, const TKRRect* dstRect_,
                             const TKRPixelBufferInfo* src, const TKRRect* srcRect_,
                             uint32_t colour)
{
    if (!Usable(dst) || !Usable(src) || GetOpacity() == 0)
        return false;
    TKRRect d = dstRect_ ? *dstRect_ : Bounds(*dst);
    TKRRect s = srcRect_ ? *srcRect_ : Bounds(*src);
    if (d.SameSize(s)) {
        const TKRPoint at(d.left, d.top);
        return BlendPixelsSameSize(dst, &at, src, srcRect_, colour);
    }
    TKRRect visible = Bounds(*dst);
    // An empty visible area means nothing to draw, which counts as success, whereas a pair that
    // clips away to nothing returns false.
    if (!visible.Intersect(clipRect, true))
        return true;
    const TKRRect sourceBounds = Bounds(*src);
    if (!ClipRectPair(&sourceBounds, &visible, &s, &d))
        return false;
    if (src->depth != 8 || dst->depth != 32)
        return false;
    return BlendClipped(dst, d, src, s, colour);
}

bool TKRPixelFX::BlendPixelsSameSize(TKRPixelBufferInfo* dst, const TKRPoint* dstPoint,
                                     const TKRPixelBufferInfo* src, const TKRRect* srcRect_,
                                     uint32_t colour)
{
    if (!Usable(dst) || !Usable(src))
        return false;
    TKRRect s = srcRect_ ? *srcRect_ : Bounds(*src);
    // The destination takes its size from the source, so the steps later come out as exactly 65536
    // and each column reads its own coverage byte.
    TKRRect d = PlacedAt(s, dstPoint);
    if (GetOpacity() == 0)
        return false;
    TKRRect visible = Bounds(*dst);
    if (!visible.Intersect(clipRect, true))
        return true;
    const TKRRect sourceBounds = Bounds(*src);
    if (!ClipRectPair(&sourceBounds, &visible, &s, &d))
        return false;
    // The pixels are read as bytes and written as words: any other pair would run past
    // the rows.
    if (src->depth != 8 || dst->depth != 32)
        return false;
    return BlendClipped(dst, d, src, s, colour);
}

// Expects rectangles already clipped to their maps, 8-bit coverage and a 32-bit destination; it
// tests none of this itself.
bool TKRPixelFX::BlendClipped(TKRPixelBufferInfo* dst, const TKRRect& d,
                              const TKRPixelBufferInfo* src, const TKRRect& s, uint32_t colour)
{
    const int64_t xs = Step(Width(s), Width(d)), ys = Step(Height(s), Height(d));
    int32_t weights[256];
    // Opacity is folded into a table by coverage value, so the inner loops need one lookup for
    // each pixel.
    BuildWeights(weights, GetOpacity());
    const KRPixelRoutine routine = pixelRoutine;
    const bool packed = KRProcessorHasMMX();
    const bool packedRoutine = KRProcessorIsKind3();
    const int32_t n = Width(d);
    int64_t y = 0;
    for (int32_t j = 0; j < Height(d); ++j, y += ys) {
        uint32_t* row = Row32(*dst, d.top + j) + d.left;
        // When stretching up, several destination rows may read the same coverage row, because
        // only the whole part of y selects it.
        const uint8_t* coverage = RowAt(*src, s.top + static_cast<int32_t>(y >> 16)) + s.left;
        if (!routine) {
            if (packed)
                BlendCoverageRow<TPackedMix>(row, coverage, xs, n, colour, weights);
            else
                BlendCoverageRow<TPlainMix>(row, coverage, xs, n, colour, weights);
            continue;
        }
        int64_t x = 0;
        for (int32_t i = 0; i < n; ++i, x += xs) {
            // The weight comes from the coverage, while the routine sees the colour and the
            // current pixel.
            const int32_t w = weights[coverage[x >> 16]];
            if (packedRoutine)
                KRLerpPixel32Packed(row + i, routine(colour, row[i]), w);
            else
                row[i] = KRLerpPixel32(routine(colour, row[i]), row[i], w);
        }
    }
    return true;
}

// The 8-bit counterpart of BlendPixels: each byte moves toward the low byte of value by its
// coverage and the opacity. It handles equal and different sizes in one loop, clips to the two
// maps, and uses neither clipRect nor the pixel routine.
bool TKRPixelFX::BlendPixels8(TKRPixelBufferInfo* dst, const TKRRect* dstRect_,
                              const TKRPixelBufferInfo* src, const TKRRect* srcRect_,
                              uint32_t value)
{
    if (!Usable(dst) || !Usable(src) || GetOpacity() == 0)
        return false;
    TKRRect d = dstRect_ ? *dstRect_ : Bounds(*dst);
    TKRRect s = srcRect_ ? *srcRect_ : Bounds(*src);
    const TKRRect sourceBounds = Bounds(*src), destinationBounds = Bounds(*dst);
    if (!ClipRectPair(&sourceBounds, &destinationBounds, &s, &d))
        return false;
    if (src->depth != 8 || dst->depth != 8)
        return false;
    const int64_t xs = Step(Width(s), Width(d)), ys = Step(Height(s), Height(d));
    int32_t weights[256];
    BuildWeights(weights, GetOpacity());
    const uint32_t v = value & 0xFFu;
    int64_t y = 0;
    for (int32_t j = 0; j < Height(d); ++j, y += ys) {
        uint8_t* row = RowAt(*dst, d.top + j) + d.left;
        const uint8_t* coverage = RowAt(*src, s.top + static_cast<int32_t>(y >> 16)) + s.left;
        int64_t x = 0;
        for (int32_t i = 0; i < Width(d); ++i, x += xs)
            row[i] = static_cast<uint8_t>(StepChannel(v, row[i], weights[coverage[x >> 16]]));
    }
    return true;
}

// ---- Alpha extraction

namespace {
// Copies the top byte of each sampled pixel. The nearest lower source column is taken, with no
// averaging, and opacity has no part in it. Both rectangles must already lie inside their maps.
void ExtractClipped(TKRPixelBufferInfo* dst, const TKRRect& d, const TKRPixelBufferInfo* src,
                    const TKRRect& s, KRPixelRoutine routine)
{
    const int64_t xs = Step(Width(s), Width(d)), ys = Step(Height(s), Height(d));
    int64_t y = 0;
    for (int32_t j = 0; j < Height(d); ++j, y += ys) {
        uint8_t* row = RowAt(*dst, d.top + j) + d.left;
        const uint32_t* pixels = Row32(*src, s.top + static_cast<int32_t>(y >> 16)) + s.left;
        int64_t x = 0;
        for (int32_t i = 0; i < Width(d); ++i, x += xs) {
            const uint32_t p = pixels[x >> 16];
            // A routine gets the pixel as both operands, so with KRPixelInvertAlpha the mask comes
            // out inverted.
            row[i] = static_cast<uint8_t>((routine ? routine(p, p) : p) >> 24);
        }
    }
}
} // namespace

bool TKRPixelFX::ExtractAlpha(TKRPixelBufferInfo* dst, const TKRRect* dstRect_,
                              const TKRPixelBufferInfo* src, const TKRRect* srcRect_)
{
    if (!Usable(dst) || !Usable(src))
        return false;
    TKRRect d = dstRect_ ? *dstRect_ : Bounds(*dst);
    TKRRect s = srcRect_ ? *srcRect_ : Bounds(*src);
    // Equal sizes take the other path, where clipRect also limits the destination.
    if (d.SameSize(s)) {
        const TKRPoint at(d.left, d.top);
        return ExtractAlphaSameSize(dst, &at, src, srcRect_);
    }
    if (dst->depth != 8 || src->depth != 32)
        return false;
    // Both rectangles are kept inside their maps; inside them nothing changes.
    const TKRRect sourceBounds = Bounds(*src), destinationBounds = Bounds(*dst);
    if (!ClipRectPair(&sourceBounds, &destinationBounds, &s, &d))
        return false;
    ExtractClipped(dst, d, src, s, pixelRoutine);
    return true;
}

bool TKRPixelFX::ExtractAlphaSameSize(TKRPixelBufferInfo* dst, const TKRPoint* dstPoint,
                                      const TKRPixelBufferInfo* src, const TKRRect* srcRect_)
{
    if (!Usable(dst) || !Usable(src))
        return false;
    TKRRect s = srcRect_ ? *srcRect_ : Bounds(*src);
    TKRRect d = PlacedAt(s, dstPoint);
    TKRRect visible = Bounds(*dst);
    // Here too an empty visible area is a success without drawing.
    if (!visible.Intersect(clipRect, true))
        return true;
    const TKRRect sourceBounds = Bounds(*src);
    if (!ClipRectPair(&sourceBounds, &visible, &s, &d))
        return false;
    if (dst->depth != 8 || src->depth != 32)
        return false;
    ExtractClipped(dst, d, src, s, pixelRoutine);
    return true;
}

// ---- Packed masks

bool TKRPixelFX::DrawPackedMask(TKRPixelBufferInfo* dst, const TKRRect* dstRect_,
                                const TKRPackedMask* mask, const TKRRect* maskRect, uint32_t colour)
{
    if (!Usable(dst) || !dstRect_ || !mask || !maskRect)
        return false;
    if (!dstRect_->SameSize(*maskRect))
        return false;
    const float tr = ClampedTransparency(transparency);
    // Full transparency changes nothing and so succeeds early, even before the mask's size is
    // looked at.
    if (static_cast<int32_t>(tr * 256.0f) == 256)
        return true;
    TKRRect visible = Bounds(*dst);
    if (!visible.Intersect(clipRect, true))
        return true;
    if (mask->width <= 0 || mask->height <= 0)
        return false;
    // Mask coordinates start at 0, 0, so after clipping m tells which mask rows and columns are
    // wanted and d where they go.
    const TKRRect maskBounds(0, 0, mask->width, mask->height);
    TKRRect m = *maskRect, d = *dstRect_;
    if (!ClipRectPair(&maskBounds, &visible, &m, &d))
        return false;
    // Words are written: only a 32-bit map has room for them.
    if (dst->depth != 32)
        return false;
    if (!mask->data)
        return true;

    const float k = 1.0f - tr;
    int32_t weights[256];
    for (int32_t v = 0; v < 256; ++v)
        weights[v] = static_cast<int32_t>(float(255 - v) * k);

    const uint8_t* p = mask->data;
    const uint8_t* const end = p + mask->byteCount;
    const int32_t width = mask->width;
    // The position in the mask. Data is packed without row starts, so rows above the wanted part
    // still have to be decoded to find it.
    int32_t x = 0, y = 0;
    // Decoding stops at the end of the data; the pixels it never reached stay.
    while (p < end && y < m.bottom) {
        const uint32_t c = *p++;
        const bool repeat = c >= 128;
        int32_t count;
        const uint8_t* values = p;
        if (repeat) {
            // A repeat header without its value byte ends the drawing.
            if (p >= end)
                break;
            count = static_cast<int32_t>(257 - c);
            ++p;
        } else {
            count = static_cast<int32_t>(c + 1);
            // A literal that claims more bytes than are left is cut to what is there.
            if (count > end - p)
                count = static_cast<int32_t>(end - p);
            p += count;
        }
        for (int32_t k0 = 0; k0 < count && y < m.bottom;) {
            // Runs may cross row ends. At x = 8 in a mask of width 10, a run of 5 is drawn as 2
            // pixels and then 3 on the next row.
            const int32_t seg = count - k0 < width - x ? count - k0 : width - x;
            if (y >= m.top) {
                // lo and hi bound the part of the segment that lies in the wanted columns; it is
                // empty if lo is not below hi.
                const int32_t lo = x > m.left ? x : m.left;
                const int32_t hi = x + seg < m.right ? x + seg : m.right;
                if (lo < hi) {
                    // Offset so that a mask column can index the destination row directly: column
                    // m.left lands on d.left.
                    uint32_t* row = Row32(*dst, d.top + y - m.top) + (d.left - m.left);
                    if (repeat) {
                        const int32_t w = weights[values[0]];
                        // At 255 the old pixels no longer count, so the stretch is filled
                        // outright; the length is passed as four bytes for each pixel. Weight 0 is
                        // skipped.
                        if (w >= 255)
                            KRFillMemory32(colour, row + lo, (hi - lo) * 4);
                        else if (w > 0)
                            for (int32_t i = lo; i < hi; ++i)
                                row[i] = KRLerpPixel32(colour, row[i], w);
                    } else {
                        for (int32_t i = lo; i < hi; ++i)
                            row[i] = KRLerpPixel32(colour, row[i], weights[values[k0 + i - x]]);
                    }
                }
            }
            // Advances even for segments that were not drawn, or the position would lose step with
            // the data.
            k0 += seg;
            x += seg;
            if (x >= width) {
                x = 0;
                ++y;
            }
        }
    }
    return true;
}

// ---- Per-pixel routines

namespace {
inline uint32_t Ch(uint32_t p, int c) { return (p >> (8 * c)) & 0xFFu; }

// Red, green and blue by f, alpha of a.
template <class F> inline uint32_t EachColour(uint32_t a, uint32_t b, F f)
{
    uint32_t r = a & 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        r |= (f(Ch(a, c), Ch(b, c)) & 0xFFu) << (8 * c);
    return r;
}
} // namespace

uint32_t KRPixelInvert(uint32_t a, uint32_t) { return ~a; }
uint32_t KRPixelInvertColor(uint32_t a, uint32_t) { return (a & 0xFF000000u) | (~a & 0x00FFFFFFu); }
uint32_t KRPixelInvertAlpha(uint32_t a, uint32_t) { return (~a & 0xFF000000u) | (a & 0x00FFFFFFu); }

uint32_t KRPixelAdd(uint32_t a, uint32_t b)
{
    return EachColour(a, b, [](uint32_t x, uint32_t y) { return x + y > 255 ? 255u : x + y; });
}

uint32_t KRPixelSubtract(uint32_t a, uint32_t b)
{
    // Takes the second pixel from the first and stops at 0; the order of the operands matters
    // here.
    return EachColour(a, b, [](uint32_t x, uint32_t y) { return x > y ? x - y : 0u; });
}

uint32_t KRPixelMultiply(uint32_t a, uint32_t b)
{
    // Divides by 256, so 128 times 128 gives 64 and 255 times 255 gives 254.
    return EachColour(a, b, [](uint32_t x, uint32_t y) { return (x * y) >> 8; });
}

uint32_t KRPixelScreen(uint32_t a, uint32_t b)
{
    return EachColour(a, b,
                      [](uint32_t x, uint32_t y) { return 255 - (((255 - x) * (255 - y)) >> 8); });
}

// Alpha of the first pixel over the colour of the second; KRPixelTakeColor is the reverse.
uint32_t KRPixelTakeAlpha(uint32_t a, uint32_t b) { return (a & 0xFF000000u) | (b & 0x00FFFFFFu); }
uint32_t KRPixelTakeColor(uint32_t a, uint32_t b) { return (b & 0xFF000000u) | (a & 0x00FFFFFFu); }

uint32_t KRPixelOverlay(uint32_t a, uint32_t b)
{
    return EachColour(a, b, [](uint32_t x, uint32_t y) {
        // Stretches 255 to 256, so that the shifts by 7 reach the top of the range.
        const uint32_t k = x + (x >> 7);
        // The second pixel picks the branch. With x = 255, y = 100 doubles to 200, while y = 200
        // gives 145 + (55 * 256 >> 7) = 255. With x = 0 they give 0 and 145.
        return y < 128 ? (y * k) >> 7 : (2 * y - 255) + (((255 - y) * k) >> 7);
    });
}

KRPixelRoutine KRGetPixelRoutine(int32_t mode)
{
    // The order is the numbering: mode 4 picks the fourth entry, KRPixelAdd. Inserting an entry
    // would shift the modes behind it.
    static const KRPixelRoutine kRoutines[] = {
        KRPixelInvert,   KRPixelInvertColor, KRPixelInvertAlpha, KRPixelAdd,       KRPixelSubtract,
        KRPixelMultiply, KRPixelScreen,      KRPixelTakeAlpha,   KRPixelTakeColor, KRPixelOverlay};
    // Any other mode gives null, which the drawing methods take as blending without a routine. The
    // upper limit has to grow with the table.
    return mode >= 1 && mode <= 10 ? kRoutines[mode - 1] : nullptr;
}
