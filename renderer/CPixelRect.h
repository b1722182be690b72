// The renderer's integer rectangle: left, top, right, bottom, right and bottom
// exclusive. Unlike the core rectangle it is built from (top, left, bottom, right),
// intersects and unites without normalising, and moves or insets only when it is not
// inverted (left > right or top > bottom). Sums wrap at 32 bits.
#pragma once

#include <cstdint>

#include "CRectEdges.h"
#include "KRRect.h"

// Four signed 16-bit edges in the order top, left, bottom, right.
struct CShortRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct CPixelRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    CPixelRect() = default;
    constexpr CPixelRect(int32_t t, int32_t l, int32_t b, int32_t r)
        : left(l), top(t), right(r), bottom(b)
    {
    }

    bool IsInverted() const { return left > right || top > bottom; }

    void SetFromShortRect(const CShortRect& s)
    {
        left = s.left;
        top = s.top;
        right = s.right;
        bottom = s.bottom;
    }
    void GetShortRect(CShortRect& s) const
    {
        s.top = static_cast<int16_t>(top);
        s.left = static_cast<int16_t>(left);
        s.bottom = static_cast<int16_t>(bottom);
        s.right = static_cast<int16_t>(right);
    }

    bool IsInside(const CPixelRect& o) const
    {
        return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom;
    }
    bool IsDisjoint(const CPixelRect& o) const
    {
        return right <= o.left || bottom <= o.top || left >= o.right || top >= o.bottom;
    }
    bool ContainsPoint(const TKRPoint& p) const
    {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }

    // Empty with any union or included point giving that rectangle or point.
    void SetUnionStart()
    {
        left = top = 0x7FFFFFFF;
        right = bottom = static_cast<int32_t>(0x80000000u);
    }
    void UnionWith(const CPixelRect& o) { CRectEdges::Unite(*this, o); }
    // Disjoint rectangles intersect to an inverted one; callers test IsDisjoint first.
    void IntersectWith(const CPixelRect& o) { CRectEdges::Intersect(*this, o); }
    void IncludePoint(const TKRPoint& p) { CRectEdges::Include(*this, p); }

    void Offset(const TKRPoint& p) { Move(p.x, p.y); }
    CPixelRect& operator+=(const TKRPoint& p)
    {
        Move(p.x, p.y);
        return *this;
    }
    CPixelRect& operator-=(const TKRPoint& p)
    {
        Move(KRRectDetail::Sub(0, p.x), KRRectDetail::Sub(0, p.y));
        return *this;
    }
    void Inset(int32_t dx, int32_t dy)
    {
        if (IsInverted())
            return;
        left = KRRectDetail::Add(left, dx);
        top = KRRectDetail::Add(top, dy);
        right = KRRectDetail::Sub(right, dx);
        bottom = KRRectDetail::Sub(bottom, dy);
    }

    void GetTopLeft(TKRPoint& p) const { p = TKRPoint(left, top); }
    void GetTopRight(TKRPoint& p) const { p = TKRPoint(right, top); }
    void GetBottomRight(TKRPoint& p) const { p = TKRPoint(right, bottom); }
    void GetBottomLeft(TKRPoint& p) const { p = TKRPoint(left, bottom); }
    void GetCorners(TKRPoint& topLeft, TKRPoint& topRight, TKRPoint& bottomRight,
                    TKRPoint& bottomLeft) const
    {
        GetTopLeft(topLeft);
        GetTopRight(topRight);
        GetBottomRight(bottomRight);
        GetBottomLeft(bottomLeft);
    }
    // Signed division: rounds toward zero.
    void GetCenter(TKRPoint& p) const
    {
        p = TKRPoint(KRRectDetail::Add(left, right) / 2, KRRectDetail::Add(top, bottom) / 2);
    }

    CPixelRect& SetTopLeft(const TKRPoint& p)
    {
        left = p.x;
        top = p.y;
        return *this;
    }
    CPixelRect& SetTopRight(const TKRPoint& p)
    {
        right = p.x;
        top = p.y;
        return *this;
    }
    CPixelRect& SetBottomRight(const TKRPoint& p)
    {
        right = p.x;
        bottom = p.y;
        return *this;
    }
    CPixelRect& SetBottomLeft(const TKRPoint& p)
    {
        left = p.x;
        bottom = p.y;
        return *this;
    }

private:
    void Move(int32_t dx, int32_t dy)
    {
        if (IsInverted())
            return;
        left = KRRectDetail::Add(left, dx);
        right = KRRectDetail::Add(right, dx);
        top = KRRectDetail::Add(top, dy);
        bottom = KRRectDetail::Add(bottom, dy);
    }
};
