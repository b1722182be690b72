// Integer and single-precision points and rectangles (left, top, right, bottom; y grows
// downwards; right and bottom are outside). Plain values: every operation is inline,
// allocates nothing and cannot fail. Sums wrap at 32 bits instead of being undefined.
#pragma once

#include <cmath>
#include <cstdint>

namespace KRRectDetail {
inline int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Floats need no wrapping; this lets one template serve both forms.
inline float Sub(float a, float b) { return a - b; }
} // namespace KRRectDetail

struct TKRPoint {
    int32_t x;
    int32_t y;

    TKRPoint() = default;
    constexpr TKRPoint(int32_t px, int32_t py) : x(px), y(py) {}
    bool operator==(const TKRPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TKRPoint& o) const { return !(*this == o); }
};

struct TKRFloatPoint {
    float x;
    float y;

    TKRFloatPoint() = default;
    constexpr TKRFloatPoint(float px, float py) : x(px), y(py) {}
};

// Values of the union start: empty, and any union with it gives the other operand.
constexpr int32_t KRRectUnionStartLow = 0x7FFFFFFF;
constexpr int32_t KRRectUnionStartHigh = static_cast<int32_t>(0x80000001u);
constexpr float KRFloatRectUnionStartLow = 1e10f;
constexpr float KRFloatRectUnionStartHigh = -1e10f;

namespace KRRectDetail {
// What the integer and the float rectangle do alike, written once: R is the rectangle
// (it supplies IsEmpty, SetEmpty and SetUnionStart), P its point, C the precision sizes
// are scaled in. Holds nothing, so the rectangles stay four plain edges.
template <class R, class P, class C> struct TEdgeOps {
    void SetFromCorners(const P& a, const P& b)
    {
        R& r = Self();
        r.left = a.x < b.x ? a.x : b.x;
        r.right = a.x < b.x ? b.x : a.x;
        r.top = a.y < b.y ? a.y : b.y;
        r.bottom = a.y < b.y ? b.y : a.y;
    }

    // An empty receiver is reset without looking at other.
    bool Intersect(const R& other, bool zeroWhenEmpty)
    {
        R& r = Self();
        if (!r.IsEmpty()) {
            if (other.left > r.left)
                r.left = other.left;
            if (other.top > r.top)
                r.top = other.top;
            if (other.right < r.right)
                r.right = other.right;
            if (other.bottom < r.bottom)
                r.bottom = other.bottom;
            if (!r.IsEmpty())
                return true;
        }
        if (zeroWhenEmpty)
            r.SetEmpty();
        else
            r.SetUnionStart();
        return false;
    }

    void Union(const R& o)
    {
        R& r = Self();
        if (o.left < r.left)
            r.left = o.left;
        if (o.top < r.top)
            r.top = o.top;
        if (o.right > r.right)
            r.right = o.right;
        if (o.bottom > r.bottom)
            r.bottom = o.bottom;
    }

    void AddPoint(const P& p)
    {
        R& r = Self();
        if (p.y < r.top)
            r.top = p.y;
        if (p.y > r.bottom)
            r.bottom = p.y;
        if (p.x < r.left)
            r.left = p.x;
        if (p.x > r.right)
            r.right = p.x;
    }

    bool Contains(const P& p) const
    {
        const R& r = Self();
        return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
    }

    bool Intersects(const R& o) const
    {
        const R& r = Self();
        return r.left < o.right && r.right > o.left && r.top < o.bottom && r.bottom > o.top;
    }

    // For an empty rectangle the second step wins, so out may lie left of left.
    P& PinPoint(const P& p, P& out) const
    {
        using V = decltype(p.x);
        const R& r = Self();
        V x = p.x > r.left ? p.x : r.left;
        V y = p.y > r.top ? p.y : r.top;
        if (y >= r.bottom)
            y = Sub(r.bottom, V(1));
        if (x >= r.right)
            x = Sub(r.right, V(1));
        out.x = x;
        out.y = y;
        return out;
    }

    // Matches the longer sides and places the result at the origin.
    void ScaleToLongerSide(const R& o)
    {
        using V = decltype(o.left);
        R& r = Self();
        C ow = Sub(o.right, o.left);
        C oh = Sub(o.bottom, o.top);
        const C tw = Sub(r.right, r.left);
        const C th = Sub(r.bottom, r.top);
        const C m = th >= tw ? th : tw;
        const C s = oh >= ow ? m / oh : m / ow;
        ow *= s;
        oh *= s;
        r.top = static_cast<V>((th - oh) * C(0.5));
        r.left = static_cast<V>((tw - ow) * C(0.5));
        r.bottom = static_cast<V>(r.top + oh);
        r.right = static_cast<V>(r.left + ow);
    }

private:
    R& Self() { return static_cast<R&>(*this); }
    const R& Self() const { return static_cast<const R&>(*this); }
};
} // namespace KRRectDetail

struct TKRRect : KRRectDetail::TEdgeOps<TKRRect, TKRPoint, double> {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    TKRRect() = default;
    constexpr TKRRect(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l), top(t), right(r), bottom(b)
    {
    }
    // Stored as given, not reordered.
    constexpr TKRRect(const TKRPoint& topLeft, const TKRPoint& bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
    {
    }

    bool operator==(const TKRRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const TKRRect& o) const { return !(*this == o); }

    bool SameSize(const TKRRect& o) const
    {
        using namespace KRRectDetail;
        return Sub(right, left) == Sub(o.right, o.left) && Sub(bottom, top) == Sub(o.bottom, o.top);
    }

    bool IsEmpty() const { return bottom <= top || right <= left; }
    // An empty rectangle that is not inverted is valid.
    bool IsValid() const { return left <= right && top <= bottom; }
    bool IsInverted() const { return right < left || bottom < top; }
    TKRPoint& GetSize(TKRPoint& out) const
    {
        out.x = right - left;
        out.y = bottom - top;
        return out;
    }

    int32_t GetArea() const
    {
        using namespace KRRectDetail;
        return Mul(Sub(bottom, top), Sub(right, left));
    }

    void Inset(int32_t dx, int32_t dy)
    {
        using namespace KRRectDetail;
        left = Add(left, dx);
        top = Add(top, dy);
        right = Sub(right, dx);
        bottom = Sub(bottom, dy);
    }

    void Offset(int32_t dx, int32_t dy)
    {
        using namespace KRRectDetail;
        left = Add(left, dx);
        right = Add(right, dx);
        top = Add(top, dy);
        bottom = Add(bottom, dy);
    }

    TKRRect& operator+=(const TKRPoint& p)
    {
        Offset(p.x, p.y);
        return *this;
    }
    TKRRect& operator-=(const TKRPoint& p)
    {
        using namespace KRRectDetail;
        Offset(Sub(0, p.x), Sub(0, p.y));
        return *this;
    }

    void SetEmpty() { left = top = right = bottom = 0; }
    void SetUnionStart()
    {
        left = top = KRRectUnionStartLow;
        right = bottom = KRRectUnionStartHigh;
    }

    void UnionIgnoringEmpty(const TKRRect& o)
    {
        if (IsEmpty())
            *this = o;
        else if (!o.IsEmpty())
            Union(o);
    }

    // A zero-width or zero-height other counts when it lies inside.
    bool ContainsRect(const TKRRect& o) const
    {
        if (IsEmpty())
            return false;
        if (!(o.left <= o.right && o.top <= o.bottom))
            return false;
        return o.top >= top && o.left >= left && o.bottom <= bottom && o.right <= right &&
               o.top < bottom && o.left < right;
    }

    bool Overlaps(const TKRRect& o) const { return Intersects(o); }

    // Arithmetic shift: an odd negative sum rounds toward minus infinity.
    TKRPoint& GetCenter(TKRPoint& out) const
    {
        using namespace KRRectDetail;
        out.x = Add(left, right) >> 1;
        out.y = Add(top, bottom) >> 1;
        return out;
    }
    // The edge centres truncate toward zero, unlike GetCenter.
    TKRPoint& GetLeftCenter(TKRPoint& out) const
    {
        out.x = left;
        out.y = KRRectDetail::Add(top, bottom) / 2;
        return out;
    }
    TKRPoint& GetRightCenter(TKRPoint& out) const
    {
        out.x = right;
        out.y = KRRectDetail::Add(top, bottom) / 2;
        return out;
    }
    TKRPoint& GetTopCenter(TKRPoint& out) const
    {
        out.x = KRRectDetail::Add(left, right) / 2;
        out.y = top;
        return out;
    }
    TKRPoint& GetBottomCenter(TKRPoint& out) const
    {
        out.x = KRRectDetail::Add(left, right) / 2;
        out.y = bottom;
        return out;
    }

    // Half up, in double precision.
    void Scale(float factor)
    {
        const double f = factor;
        top = static_cast<int32_t>(std::floor(top * f + 0.5));
        left = static_cast<int32_t>(std::floor(left * f + 0.5));
        bottom = static_cast<int32_t>(std::floor(bottom * f + 0.5));
        right = static_cast<int32_t>(std::floor(right * f + 0.5));
    }

    // Keeps the size exactly; placed from the left and the bottom edge.
    void CenterOn(const TKRRect& o)
    {
        using namespace KRRectDetail;
        const double cx = Add(o.left, o.right) / 2.0;
        const double cy = Add(o.top, o.bottom) / 2.0;
        PlaceAround(cx, cy);
    }
    void CenterOnPoint(const TKRPoint& p) { PlaceAround(p.x, p.y); }

    // Places a picture of the given size in area, keeping its proportions.
    void FitSizeInRect(const TKRRect& area, const TKRPoint& size)
    {
        using namespace KRRectDetail;
        const int32_t sw = size.x > 0 ? size.x : 1;
        const int32_t sh = size.y > 0 ? size.y : 1;
        const int32_t aw = Sub(area.right, area.left);
        const int32_t ah = Sub(area.bottom, area.top);
        const float rx = static_cast<float>(aw) / static_cast<float>(sw);
        const float ry = static_cast<float>(ah) / static_cast<float>(sh);
        const float ratio = ry <= rx ? ry : rx;
        const int32_t w = static_cast<int32_t>(ratio * static_cast<float>(sw));
        const int32_t h = static_cast<int32_t>(ratio * static_cast<float>(sh));
        const int32_t ox = w < aw ? Sub(aw, w) / 2 : 0;
        const int32_t oy = h < ah ? Sub(ah, h) / 2 : 0;
        left = Add(area.left, ox);
        top = Add(area.top, oy);
        right = Add(left, w);
        bottom = Add(top, h);
    }

private:
    void PlaceAround(double cx, double cy)
    {
        using namespace KRRectDetail;
        const int32_t w = Sub(right, left);
        const int32_t h = Sub(bottom, top);
        left = static_cast<int32_t>(cx - w / 2.0);
        bottom = static_cast<int32_t>(cy + h / 2.0);
        right = Add(left, w);
        top = Sub(bottom, h);
    }
};
// The shared operations add no storage.
static_assert(sizeof(TKRRect) == 4 * sizeof(int32_t), "a rectangle is its four edges");

// Comparisons with a NaN edge are unordered, so such a rectangle is not empty.
struct TKRFloatRect : KRRectDetail::TEdgeOps<TKRFloatRect, TKRFloatPoint, float> {
    float left;
    float top;
    float right;
    float bottom;

    TKRFloatRect() = default;
    constexpr TKRFloatRect(float l, float t, float r, float b)
        : left(l), top(t), right(r), bottom(b)
    {
    }

    void SetFromRect(const TKRRect& r)
    {
        left = static_cast<float>(r.left);
        top = static_cast<float>(r.top);
        right = static_cast<float>(r.right);
        bottom = static_cast<float>(r.bottom);
    }
    // Truncates toward zero.
    TKRRect& ToRect(TKRRect& out) const
    {
        out.left = static_cast<int32_t>(left);
        out.top = static_cast<int32_t>(top);
        out.right = static_cast<int32_t>(right);
        out.bottom = static_cast<int32_t>(bottom);
        return out;
    }

    bool operator==(const TKRFloatRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool SameSize(const TKRFloatRect& o) const
    {
        return right - left == o.right - o.left && bottom - top == o.bottom - o.top;
    }
    bool IsEmpty() const { return bottom <= top || right <= left; }
    // A zero-size rectangle is not inverted.
    bool IsInverted() const { return right < left || bottom < top; }
    float GetArea() const { return (bottom - top) * (right - left); }

    void Inset(float dx, float dy)
    {
        left += dx;
        top += dy;
        right -= dx;
        bottom -= dy;
    }
    void Offset(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void Scale(float factor)
    {
        left *= factor;
        top *= factor;
        right *= factor;
        bottom *= factor;
    }

    void SetEmpty() { left = top = right = bottom = 0.0f; }
    void SetUnionStart()
    {
        left = top = KRFloatRectUnionStartLow;
        right = bottom = KRFloatRectUnionStartHigh;
    }

    // Unlike the integer form, an empty other is never contained.
    bool ContainsRect(const TKRFloatRect& o) const
    {
        if (IsEmpty() || o.IsEmpty())
            return false;
        return o.top >= top && o.left >= left && o.bottom <= bottom && o.right <= right;
    }
    TKRFloatPoint& GetCenter(TKRFloatPoint& out) const
    {
        out.x = (left + right) * 0.5f;
        out.y = (top + bottom) * 0.5f;
        return out;
    }

    void CenterOn(const TKRFloatRect& o)
    {
        const float w = right - left;
        const float h = bottom - top;
        left = (o.left + o.right) * 0.5f - w * 0.5f;
        bottom = (o.top + o.bottom) * 0.5f + h * 0.5f;
        right = left + w;
        top = bottom - h;
    }
};
static_assert(sizeof(TKRFloatRect) == 4 * sizeof(float), "a rectangle is its four edges");
