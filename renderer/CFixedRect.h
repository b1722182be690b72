// A 16.16 rectangle: left, top, right, bottom. Empty when left > right or top > bottom;
// the canonical empty rectangle (SetEmpty) is neutral for Union and KRExtendBounds.
// Moves, scalings and insets leave an empty rectangle as it is.
#pragma once

#include <cstdint>

#include "CFixedPoint.h"
#include "CPixelRect.h"

struct CFixedRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    CFixedRect() = default;
    constexpr CFixedRect(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l), top(t), right(r), bottom(b)
    {
    }

    bool IsEmpty() const { return left > right || top > bottom; }
    void SetEmpty()
    {
        left = top = 0x7fffffff;
        right = bottom = static_cast<int32_t>(0x80000000u);
    }

    void Union(const CFixedRect& r);
    void Intersect(const CFixedRect& r);
    // Rounded outwards to whole pixels (-32768 to 32768).
    void RoundOut(CPixelRect& out) const;
    void FromPixelRect(const CPixelRect& r);

    void Offset(const CFixedPoint& v);
    void Scale(int32_t f);
    void ScaleAboutCentre(int32_t f);
    void Inset(int32_t dx, int32_t dy);

    int32_t Width() const { return IsEmpty() ? 0 : KRRectDetail::Sub(right, left); }
    int32_t Height() const { return IsEmpty() ? 0 : KRRectDetail::Sub(bottom, top); }

    CFixedPoint TopLeft() const { return CFixedPoint(left, top); }
    CFixedPoint TopRight() const { return CFixedPoint(right, top); }
    CFixedPoint BottomRight() const { return CFixedPoint(right, bottom); }
    CFixedPoint BottomLeft() const { return CFixedPoint(left, bottom); }
    void SetTopLeft(const CFixedPoint& p)
    {
        left = p.x;
        top = p.y;
    }
    void SetTopRight(const CFixedPoint& p)
    {
        right = p.x;
        top = p.y;
    }
    void SetBottomRight(const CFixedPoint& p)
    {
        right = p.x;
        bottom = p.y;
    }
    void SetBottomLeft(const CFixedPoint& p)
    {
        left = p.x;
        bottom = p.y;
    }
    // The midpoints, truncated toward zero.
    CFixedPoint Centre() const;

    // Reverses the byte order of the four values (big-endian conversion).
    void SwapBytes();
};

// Grows r to include p.
void KRExtendBounds(CFixedRect& r, const CFixedPoint& p);
