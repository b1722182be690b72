// A 16.16 point or vector (0x10000 = one pixel). Sums wrap at 32 bits; products are
// truncated toward zero.
#pragma once

#include <cstdint>

#include "KRFixedMath.h"
#include "KRRect.h"

struct CFixedPoint {
    int32_t x;
    int32_t y;

    CFixedPoint() = default;
    constexpr CFixedPoint(int32_t px, int32_t py) : x(px), y(py) {}

    void Set(int32_t px, int32_t py)
    {
        x = px;
        y = py;
    }
    // Whole pixels.
    void FromPixel(int32_t ix, int32_t iy)
    {
        x = static_cast<int32_t>(static_cast<uint32_t>(ix) << 16);
        y = static_cast<int32_t>(static_cast<uint32_t>(iy) << 16);
    }

    void Add(const CFixedPoint& v)
    {
        x = KRRectDetail::Add(x, v.x);
        y = KRRectDetail::Add(y, v.y);
    }
    void Subtract(const CFixedPoint& v)
    {
        x = KRRectDetail::Sub(x, v.x);
        y = KRRectDetail::Sub(y, v.y);
    }

    CFixedPoint Scaled(int32_t f) const { return CFixedPoint(KRFixedMul(x, f), KRFixedMul(y, f)); }
    void Scale(int32_t f) { *this = Scaled(f); }
    // Scaling by the 16.16 reciprocal of f; f = 0 leaves the point as it is.
    CFixedPoint Divided(int32_t f) const;
    void Divide(int32_t f) { *this = Divided(f); }

    bool Equal(const CFixedPoint& o) const { return x == o.x && y == o.y; }
    bool NotEqual(const CFixedPoint& o) const { return !Equal(o); }
    CFixedPoint Negated() const
    {
        return CFixedPoint(KRRectDetail::Sub(0, x), KRRectDetail::Sub(0, y));
    }

    int32_t SquaredLength() const { return KRRectDetail::Add(KRFixedMul(y, y), KRFixedMul(x, x)); }
    int32_t Length() const { return KRVectorLength(x, y); }
    // The unit vector in 16.16; axis vectors become exactly +-1.0, (0, 0) stays.
    void Normalize();
    // 1 / length in 8.24 (0 for the zero vector, 0x7FFFFFFF where it does not fit), with
    // the unit vector of Normalize written to direction.
    int32_t GetInverseLength(CFixedPoint& direction) const;
};

inline CFixedPoint KRFixedSum(const CFixedPoint& p, const CFixedPoint& q)
{
    CFixedPoint r = p;
    r.Add(q);
    return r;
}

inline CFixedPoint KRFixedDifference(const CFixedPoint& p, const CFixedPoint& q)
{
    CFixedPoint r = p;
    r.Subtract(q);
    return r;
}

// trunc((u.x v.y - u.y v.x) / 65536), the difference taken before truncating.
inline int32_t KRFixedCross(const CFixedPoint& u, const CFixedPoint& v)
{
    const int64_t d = static_cast<int64_t>(u.x) * v.y - static_cast<int64_t>(u.y) * v.x;
    return static_cast<int32_t>(d / 65536);
}

inline int32_t KRFixedDot(const CFixedPoint& u, const CFixedPoint& v)
{
    return KRRectDetail::Add(KRFixedMul(u.x, v.x), KRFixedMul(u.y, v.y));
}
