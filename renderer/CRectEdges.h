// What the renderer's two rectangles do alike on their four edges, neither testing
// for empty or inverted rectangles: R has left, top, right and bottom, P has x and y.
#pragma once

namespace CRectEdges {

template <class R> void Unite(R& r, const R& o)
{
    r.left = o.left < r.left ? o.left : r.left;
    r.top = o.top < r.top ? o.top : r.top;
    r.right = o.right > r.right ? o.right : r.right;
    r.bottom = o.bottom > r.bottom ? o.bottom : r.bottom;
}

template <class R> void Intersect(R& r, const R& o)
{
    r.left = o.left > r.left ? o.left : r.left;
    r.top = o.top > r.top ? o.top : r.top;
    r.right = o.right < r.right ? o.right : r.right;
    r.bottom = o.bottom < r.bottom ? o.bottom : r.bottom;
}

template <class R, class P> void Include(R& r, const P& p)
{
    if (p.x < r.left)
        r.left = p.x;
    if (p.x > r.right)
        r.right = p.x;
    if (p.y < r.top)
        r.top = p.y;
    if (p.y > r.bottom)
        r.bottom = p.y;
}

} // namespace CRectEdges
