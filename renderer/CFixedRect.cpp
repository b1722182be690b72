/*
 * Moves, scales, insets and combines 16.16 rectangles and converts them to and from whole-pixel
 * ones. Union, Intersect and KRExtendBounds hand the work to CRectEdges. The operations that shift
 * or scale edges leave an empty rectangle untouched, so its edges are not turned into something
 * that looks like an area.
 */
#include "CFixedRect.h"

#include "CRectEdges.h"

namespace {

int32_t Midpoint(int32_t a, int32_t b)
{
    // Division truncates toward zero, where the shift in ScaleAboutCentre rounds down: a sum of -3
    // gives -1 here and -2 there.
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

uint32_t SwappedBytes(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

int32_t SwappedBytes(int32_t v)
{
    // Swapped as unsigned so that the right shifts bring in zeros, not copies of the sign bit.
    return static_cast<int32_t>(SwappedBytes(static_cast<uint32_t>(v)));
}

int32_t WholePixels(int64_t fixed) { return static_cast<int32_t>(fixed >> 16); }

int32_t ScaledAbout(int32_t side, int32_t centre, int32_t f)
{
    return KRRectDetail::Add(KRFixedMul(KRRectDetail::Sub(side, centre), f), centre);
}

} // namespace

void CFixedRect::Union(const CFixedRect& r) { CRectEdges::Unite(*this, r); }

void CFixedRect::Intersect(const CFixedRect& r) { CRectEdges::Intersect(*this, r); }

void CFixedRect::RoundOut(CPixelRect& out) const
{
    // Rounded up in 64 bits: an edge inside the last pixel 16.16 holds gives 32768,
    // where 16 bits would wrap it to the other end.
    out.left = WholePixels(left);
    out.top = WholePixels(top);
    // Left and top round down, right and bottom up, so the pixels cover the whole rectangle: edges
    // 1.5 and 2.5 give 1 and 3. A right edge of exactly 3.0 stays 3.
    out.right = WholePixels(int64_t(right) + 0xFFFF);
    out.bottom = WholePixels(int64_t(bottom) + 0xFFFF);
}

void CFixedRect::FromPixelRect(const CPixelRect& r)
{
    if (r.IsInverted()) {
        SetEmpty();
        return;
    }
    // Shifted as unsigned because an edge may be negative. Only -32768 to 32767 fits the 16
    // integer bits.
    left = static_cast<int32_t>(static_cast<uint32_t>(r.left) << 16);
    top = static_cast<int32_t>(static_cast<uint32_t>(r.top) << 16);
    right = static_cast<int32_t>(static_cast<uint32_t>(r.right) << 16);
    bottom = static_cast<int32_t>(static_cast<uint32_t>(r.bottom) << 16);
}

void CFixedRect::Offset(const CFixedPoint& v)
{
    if (IsEmpty())
        return;
    left = KRRectDetail::Add(left, v.x);
    right = KRRectDetail::Add(right, v.x);
    top = KRRectDetail::Add(top, v.y);
    bottom = KRRectDetail::Add(bottom, v.y);
}

void CFixedRect::Scale(int32_t f)
{
    if (IsEmpty())
        return;
    left = KRFixedMul(left, f);
    top = KRFixedMul(top, f);
    right = KRFixedMul(right, f);
    bottom = KRFixedMul(bottom, f);
}

void CFixedRect::ScaleAboutCentre(int32_t f)
{
    if (IsEmpty())
        return;
    // The centre is taken before any edge changes. Edges 2.0 and 6.0 with f = 0.5 have centre 4.0
    // and become 3.0 and 5.0.
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(left) + right) >> 1);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(top) + bottom) >> 1);
    // Written out rather than through Offset: a negative f turns the sides over midway.
    left = ScaledAbout(left, cx, f);
    top = ScaledAbout(top, cy, f);
    right = ScaledAbout(right, cx, f);
    bottom = ScaledAbout(bottom, cy, f);
}

void CFixedRect::Inset(int32_t dx, int32_t dy)
{
    if (IsEmpty())
        return;
    // Negative amounts grow the rectangle. An inset of more than half the width leaves left beyond
    // right.
    left = KRRectDetail::Add(left, dx);
    top = KRRectDetail::Add(top, dy);
    right = KRRectDetail::Sub(right, dx);
    bottom = KRRectDetail::Sub(bottom, dy);
}

CFixedPoint CFixedRect::Centre() const
{
    return CFixedPoint(Midpoint(left, right), Midpoint(top, bottom));
}

void CFixedRect::SwapBytes()
{
    // Works on the raw bits without an empty test; 0x00010000 becomes 0x00000100, and a second
    // call restores the edges.
    left = SwappedBytes(left);
    top = SwappedBytes(top);
    right = SwappedBytes(right);
    bottom = SwappedBytes(bottom);
}

// MapCorners calls this once for each mapped corner, starting from an emptied rectangle.
void KRExtendBounds(CFixedRect& r, const CFixedPoint& p) { CRectEdges::Include(r, p); }
