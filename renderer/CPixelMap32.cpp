/*
 * Carries out the 32-bit map's fills, tints, compositing, scaling and point sampling. Drawing
 * walks the rows of the map it is called on and hands each to a span function, pairing equal
 * coordinates, so the other maps must be at least as large. Scaling goes through a resampler that
 * pulls source rows and pushes result rows through callbacks, whose cursors carry the position
 * from one call to the next. The samplers return their result and also store it in out.
 */
#include <cmath>

#include "CPixelMap.h"
#include "KRBlendSpan32.h"
#include "KRPixelFX.h"
#include "KRRendererMemory.h"
#include "KRResampleRows.h"

namespace {

constexpr uint32_t kGray = 0x8D908F00u; // in memory 0x00, 0x8F, 0x90, 0x8D

inline int32_t ClampTo(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A map's rows in order, for the resampler's callbacks.
struct CRowCursor {
    const CPixelMap<uint32_t>* map;
    int32_t y;
};

void ReadRow(void* data, uint32_t* row)
{
    // The cursor moves on even past the last row, where the resampler's buffer is left as it was.
    // The buffer must hold the map's full width.
    auto* c = static_cast<CRowCursor*>(data);
    if (c->y < c->map->height)
        KRCopyLongs(row, c->map->Row(c->y), c->map->width);
    ++c->y;
}

int32_t WriteRow(void* data, const uint32_t* row)
{
    auto* c = static_cast<CRowCursor*>(data);
    if (c->y < c->map->height)
        KRCopyLongs(c->map->Row(c->y), row, c->map->width);
    ++c->y;
    return 0;
}

bool Scale(const CPixelMap<uint32_t>& from, CPixelMap<uint32_t>& to, bool smooth)
{
    // Both cursors start at row 0, and rows are stored as they arrive, so a false result can leave
    // the target partly written. The sizes must fit 16 bits.
    CRowCursor in{&from, 0}, out{&to, 0};
    return KRResampleRows(smooth, static_cast<int16_t>(from.height),
                          static_cast<int16_t>(from.width), static_cast<int16_t>(to.height),
                          static_cast<int16_t>(to.width), ReadRow, &in, WriteRow,
                          &out) == kResampleDone;
}

struct CScaledDraw {
    CPixelMap<uint32_t>* target;
    CPixelRect clip; // relative to the resampled picture, inside it
    bool transparent;
    bool dim;
    float factor;
    int32_t y;
};

int32_t WriteScaledRow(void* data, const uint32_t* row)
{
    auto* c = static_cast<CScaledDraw*>(data);
    // Every delivered row is counted before any test, because a row skipped above the clip must
    // still advance the position.
    const int32_t y = c->y++;
    const int32_t line = y - c->clip.top;
    if (y < c->clip.top || y >= c->clip.bottom || line >= c->target->height)
        return 0;
    int32_t n = c->clip.right - c->clip.left;
    n = n < c->target->width ? n : c->target->width;
    if (n <= 0)
        return 0;
    uint32_t* to = c->target->Row(line);
    const uint32_t* from = row + c->clip.left;
    // dim has an effect only together with transparent; on its own the row is copied plainly.
    if (c->transparent && c->dim)
        KRBlitRowTransparentDimmed(to, from, n, c->factor);
    else if (c->transparent)
        KRBlitRowTransparent(to, from, n);
    else
        KRCopyLongs(to, from, n);
    return 0;
}

} // namespace

void CPixelMap<uint32_t>::Fill(uint32_t color)
{
    if (height > 0)
        KRFillPixelMap(this, color);
}

void CPixelMap<uint32_t>::FillGray() { Fill(kGray); }

void CPixelMap<uint32_t>::InvertColors()
{
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* p = Row(y);
        // The top byte is kept and a second call restores the colours: 0x80102030 becomes
        // 0x80EFDFCF.
        for (int32_t x = 0; x < width; ++x)
            p[x] ^= 0x00FFFFFFu;
    }
}

void CPixelMap<uint32_t>::SetTopBytes(uint8_t top)
{
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* p = Row(y);
        for (int32_t x = 0; x < width; ++x)
            p[x] = (p[x] & 0x00FFFFFFu) | (static_cast<uint32_t>(top) << 24);
    }
}

void CPixelMap<uint32_t>::TintToward(uint32_t color, int32_t weight)
{
    // Limited to 65535 because a full weight of 0x10000 would wrap to 0 in 16 bits.
    const uint16_t w = static_cast<uint16_t>(ClampTo(weight, 0, 65535));
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* p = Row(y);
        for (int32_t x = 0; x < width; ++x)
            p[x] = KRMixPixel32Fast(p[x], color, w);
    }
}

void CPixelMap<uint32_t>::CompositeColorBehindAll(uint32_t color, int32_t opacity)
{
    for (int32_t y = 0; y < height; ++y)
        KRCompositeBehindSpan32Color(opacity, Row(y), color, width);
}

void CPixelMap<uint32_t>::CopyTiledRow(int32_t y, int32_t x, int32_t count, uint32_t* dst) const
{
    TiledRow(y, x, count, dst);
}

void CPixelMap<uint32_t>::CopyTo(CPixelMap& dst) const { CopyPixelsTo(dst); }

void CPixelMap<uint32_t>::DrawIntoMasked(const CPixelMap<uint8_t>& mask, CPixelMap& dst,
                                         KRBlendMode mode, int32_t opacity) const
{
    // The span functions for blend modes take a 16-bit width, so a map drawn this way must be at
    // most 32767 pixels wide.
    for (int32_t y = 0; y < height; ++y)
        KRBlendSpan32ImageMask8(mode, opacity, dst.Row(y), Row(y), mask.Row(y),
                                static_cast<int16_t>(width));
}

void CPixelMap<uint32_t>::DrawInto(CPixelMap& dst, KRBlendMode mode, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        KRBlendSpan32ImageTransparency(mode, opacity, dst.Row(y), Row(y),
                                       static_cast<int16_t>(width));
}

void CPixelMap<uint32_t>::DrawColorInto(CPixelMap& dst, KRBlendMode mode, int32_t opacity,
                                        uint32_t color) const
{
    for (int32_t y = 0; y < height; ++y)
        KRBlendSpan32ColorTransparency(mode, opacity, dst.Row(y), Row(y),
                                       static_cast<int16_t>(width), color);
}

void CPixelMap<uint32_t>::CompositeBehindThroughMask(const CPixelMap<uint8_t>& mask, CPixelMap& dst,
                                                     uint32_t, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        KRCompositeBehindSpan32ImageMask8(opacity, dst.Row(y), Row(y), mask.Row(y), width);
}

void CPixelMap<uint32_t>::CompositeBehind(CPixelMap& dst, uint32_t, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        KRCompositeBehindSpan32ImageTransparency(opacity, dst.Row(y), Row(y), width);
}

void CPixelMap<uint32_t>::TransparencyToMask(CPixelMap<uint8_t>& mask) const
{
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* p = Row(y);
        uint8_t* m = mask.Row(y);
        // The mask holds coverage, the reverse of transparency: a top byte of 0 gives 255, 0x40
        // gives 191.
        for (int32_t x = 0; x < width; ++x)
            m[x] = static_cast<uint8_t>(255 - (p[x] >> 24));
    }
}

bool CPixelMap<uint32_t>::ScaleToSmooth(CPixelMap& dst) const { return Scale(*this, dst, true); }

bool CPixelMap<uint32_t>::ScaleTo(CPixelMap& dst) const { return Scale(*this, dst, false); }

// Scales the whole map to the size of dstRect, always smoothly, and keeps only the part inside
// clip. For a clip inside dstRect, the top-left corner of dst stands for the clip's corner, not
// for that of dstRect.
bool CPixelMap<uint32_t>::DrawScaled(const CPixelRect& dstRect, const CPixelRect& clip,
                                     CPixelMap& dst, bool transparent, bool dim, float factor) const
{
    const int32_t w = dstRect.right - dstRect.left, h = dstRect.bottom - dstRect.top;
    CScaledDraw draw{&dst, clip, transparent, dim, factor, 0};
    draw.clip -= TKRPoint(dstRect.left, dstRect.top);
    // A clip reaching past the resampled rows would read beyond them.
    draw.clip.left = ClampTo(draw.clip.left, 0, w > 0 ? w : 0);
    // Bounded below by left so that the width cannot go negative. With dstRect from 100 to 150 and
    // clip from 120 to 200, the columns become 20 to 50. Rows need no such limit, as
    // WriteScaledRow tests each one.
    draw.clip.right = ClampTo(draw.clip.right, draw.clip.left, w > 0 ? w : 0);
    CRowCursor in{this, 0};
    return KRResampleRows(true, static_cast<int16_t>(height), static_cast<int16_t>(width),
                          static_cast<int16_t>(h), static_cast<int16_t>(w), ReadRow, &in,
                          WriteScaledRow, &draw) == kResampleDone;
}

uint32_t CPixelMap<uint32_t>::SampleBilinear(uint32_t& out, float x, float y) const
{
    out = 0;
    if (!(x >= 0.0f && y >= 0.0f && x < width && y < height))
        return out; // outside, or not a number
    const int32_t ix = static_cast<int32_t>(std::floor(x)),
                  iy = static_cast<int32_t>(std::floor(y));
    const int32_t fx = static_cast<int32_t>((x - ix) * 32767.0f);
    const int32_t fy = static_cast<int32_t>((y - iy) * 32767.0f);
    const int32_t nx = ix + 1 < width ? ix + 1 : 0, ny = iy + 1 < height ? iy + 1 : 0;
    const uint32_t p00 = Row(iy)[ix], p10 = Row(iy)[nx], p01 = Row(ny)[ix], p11 = Row(ny)[nx];
    // All four bytes are mixed alike, transparency included. Between 100 and 200 at fraction 0.5 a
    // byte becomes 150.
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t a = (p00 >> shift) & 0xFF, b = (p10 >> shift) & 0xFF;
        const int32_t c = (p01 >> shift) & 0xFF, d = (p11 >> shift) & 0xFF;
        const int32_t left = a + (((c - a) * fy + 0x4000) >> 15);
        const int32_t right = b + (((d - b) * fy + 0x4000) >> 15);
        out |= (static_cast<uint32_t>(left + (((right - left) * fx + 0x4000) >> 15)) & 0xFF)
               << shift;
    }
    return out;
}

namespace {

// The four pixels around p, neighbours past the last column or row (and a point outside
// the map) taken from the nearest pixel inside.
bool ClampedCorners(const CPixelMap<uint32_t>& m, const CFixedPoint& p, uint32_t q[4])
{
    if (m.width <= 0 || m.height <= 0)
        return false;
    const int32_t ix = ClampTo(p.x >> 16, 0, m.width - 1), iy = ClampTo(p.y >> 16, 0, m.height - 1);
    // In the last column or row the neighbour is the pixel itself, so the fraction has no effect
    // there.
    const int32_t nx = ix + 1 < m.width ? ix + 1 : ix, ny = iy + 1 < m.height ? iy + 1 : iy;
    q[0] = m.Row(iy)[ix];
    q[1] = m.Row(iy)[nx];
    q[2] = m.Row(ny)[ix];
    q[3] = m.Row(ny)[nx];
    return true;
}

// out is the pixel itself when the four are one colour (or 0 for an empty map); false
// then, true when there is something to interpolate.
bool NeedsMix(const CPixelMap<uint32_t>& m, const CFixedPoint& p, uint32_t q[4], uint32_t& out)
{
    // Must be 0 when this returns true, because SampleClampedCoarse ORs its bytes into it.
    out = 0;
    if (!ClampedCorners(m, p, q))
        return false;
    // Besides saving work this keeps flat areas exact: the coarse mix would turn a uniform byte of
    // 255 into 252.
    if (q[0] == q[1] && q[0] == q[2] && q[0] == q[3]) {
        out = q[0];
        return false;
    }
    return true;
}

// Two bytes at a time (0x00FF00FF lanes), in 32-bit wrapping arithmetic.
inline uint32_t Lanes(uint32_t a, uint32_t b, uint32_t f)
{
    // f runs from 0 to 255. A falling lane wraps around and adding a brings it back: from 200 to
    // 100 at 128 gives 150. The mask drops what spills between the lanes.
    return (a + (((b - a) * f) >> 8)) & 0x00FF00FFu;
}

} // namespace

uint32_t CPixelMap<uint32_t>::SampleClampedCoarse(uint32_t& out, const CFixedPoint& p) const
{
    uint32_t q[4];
    if (!NeedsMix(*this, p, q, out))
        return out;
    // Only the top two bits of each fraction are used, giving weights of 0 to 3 quarters.
    const uint32_t wx = ((p.x & 0xFFFF) >> 8) >> 6, wy = ((p.y & 0xFFFF) >> 8) >> 6;
    for (int shift = 0; shift < 32; shift += 8) {
        auto quarter = [shift](uint32_t v) { return ((v >> shift) & 0xFF) >> 2; };
        // Bytes are cut to 6 bits so that the weights, which add up to 4, bring them back to at
        // most 252. Between 0 and 200 at one half, top is 50 * 2 = 100.
        const uint32_t top = quarter(q[1]) * wx + quarter(q[0]) * (4 - wx);
        const uint32_t bottom = quarter(q[3]) * wx + quarter(q[2]) * (4 - wx);
        out |= (((bottom >> 2) * wy + (top >> 2) * (4 - wy)) & 0xFF) << shift;
    }
    return out;
}

uint32_t CPixelMap<uint32_t>::SampleClamped(uint32_t& out, const CFixedPoint& p) const
{
    uint32_t q[4];
    if (!NeedsMix(*this, p, q, out))
        return out;
    const uint32_t fx = (p.x & 0xFFFF) >> 8, fy = (p.y & 0xFFFF) >> 8;
    const uint32_t m = 0x00FF00FFu;
    // Bytes 0 and 2 travel in one word, bytes 1 and 3 in another, shifted down by 8 to fit the
    // lanes and back up at the end. Both rows are mixed across first, then with each other.
    const uint32_t topRB = Lanes(q[0] & m, q[1] & m, fx),
                   topGA = Lanes((q[0] >> 8) & m, (q[1] >> 8) & m, fx);
    const uint32_t botRB = Lanes(q[2] & m, q[3] & m, fx),
                   botGA = Lanes((q[2] >> 8) & m, (q[3] >> 8) & m, fx);
    out = Lanes(topRB, botRB, fy) | (Lanes(topGA, botGA, fy) << 8);
    return out;
}
