/*
 * Checks rectangles with 16.16 edges: rounding out to pixels, union and intersection, moving,
 * scaling and access to corners. Much of it turns on what counts as empty: a rectangle with its
 * edges the wrong way round is empty, one with zero width is not. The two helpers give exact
 * comparison and the canonical empty rectangle, which growing operations must treat as nothing at
 * all.
 */
#include <gtest/gtest.h>

#include "CFixedRect.h"

namespace {

constexpr int32_t kCFixedRectOne = 0x10000;
constexpr int32_t kHalf = 0x8000;

// Compares the edges themselves, so two empty rectangles with different edges are not the same.
bool Same(const CFixedRect& a, const CFixedRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CFixedRect Empty()
{
    CFixedRect r;
    r.SetEmpty();
    return r;
}

TEST(CFixedRect, RoundOutToWholePixels)
{
    // Left and top go down, right and bottom go up: -0.5 becomes -1 and 2.5 becomes 3, and a
    // single unit over is enough to take in the next pixel.
    struct {
        CFixedRect in;
        int32_t left, top, right, bottom;
    } cases[] = {
        {{kHalf, kHalf, 5 * kHalf, 5 * kHalf}, 0, 0, 3, 3},
        {{-kHalf, kHalf, 5 * kHalf, 5 * kHalf}, -1, 0, 3, 3},
        {{kCFixedRectOne, 2 * kCFixedRectOne, 3 * kCFixedRectOne, 4 * kCFixedRectOne},
         1,
         2,
         3,
         4}, // whole pixels stay
        {{-1, -1, 1, 1}, -1, -1, 1, 1},
        {{0, 0, static_cast<int32_t>(40000u << 16), kCFixedRectOne},
         0,
         0,
         -25536,
         1}, // taken as 16 bits
        // Inside the last pixel 16.16 holds: rounded up past it, not wrapped.
        {{INT32_MIN, 0, INT32_MAX, (32767 << 16) + 1}, -32768, 0, 32768, 32768},
    };
    // The last case needs edges wider than 16 bits to hold 32768, and adding 0xFFFF to INT32_MAX
    // in 32 bits before the shift would wrap.
    for (const auto& c : cases) {
        CPixelRect out;
        c.in.RoundOut(out);
        EXPECT_EQ(out.left, c.left);
        EXPECT_EQ(out.top, c.top);
        EXPECT_EQ(out.right, c.right);
        EXPECT_EQ(out.bottom, c.bottom);
    }
}

TEST(CFixedRect, TheCanonicalEmptyRectangleIsNeutral)
{
    CFixedRect r = Empty();
    EXPECT_TRUE(r.IsEmpty());
    // Subtracting the edges of an inverted rectangle would give a negative or wrapped size, so 0
    // is reported.
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
    // The first point becomes all four edges. The rectangle then has no width yet is not empty, so
    // a lone point is not lost from the bounds.
    KRExtendBounds(r, CFixedPoint(3, -4));
    EXPECT_TRUE(Same(r, CFixedRect(3, -4, 3, -4)));
    EXPECT_FALSE(r.IsEmpty());
    KRExtendBounds(r, CFixedPoint(-1, 8));
    EXPECT_TRUE(Same(r, CFixedRect(-1, -4, 3, 8)));
    CFixedRect u = Empty();
    u.Union(CFixedRect(1, 2, 3, 4));
    EXPECT_TRUE(Same(u, CFixedRect(1, 2, 3, 4)));
    u.Union(CFixedRect(0, 3, 2, 9));
    EXPECT_TRUE(Same(u, CFixedRect(0, 2, 3, 9)));
    u.Intersect(CFixedRect(1, 0, 10, 5));
    EXPECT_TRUE(Same(u, CFixedRect(1, 2, 3, 5)));
    // The other begins at 5, past this one's right edge 3: nothing is left in common.
    u.Intersect(CFixedRect(5, 0, 10, 5));
    EXPECT_TRUE(u.IsEmpty());
}

TEST(CFixedRect, EmptyRectanglesStayAsTheyAre)
{
    // Each call must leave the edges alone, so that an empty rectangle is never moved or grown
    // into a real one.
    const CFixedRect inverted(10, 10, 5, 5);
    CFixedRect r = inverted;
    r.Offset(CFixedPoint(1, 1));
    r.Scale(2 * kCFixedRectOne);
    r.ScaleAboutCentre(2 * kCFixedRectOne);
    r.Inset(-1, -1);
    EXPECT_TRUE(Same(r, inverted));
    CPixelRect pixels(5, 5, 4, 10); // top 5, left 5, bottom 4: inverted
    CFixedRect f(1, 2, 3, 4);
    // One inverted direction is enough, although left 5 and right 10 are in order, and the result
    // is the canonical empty rectangle, not the converted edges.
    f.FromPixelRect(pixels);
    EXPECT_TRUE(Same(f, Empty()));
}

TEST(CFixedRect, MovesScalesAndInsets)
{
    CFixedRect r(kCFixedRectOne, 2 * kCFixedRectOne, 3 * kCFixedRectOne, 5 * kCFixedRectOne);
    r.Scale(0xC0000);
    EXPECT_TRUE(Same(r, CFixedRect(12 * kCFixedRectOne, 24 * kCFixedRectOne, 36 * kCFixedRectOne,
                                   60 * kCFixedRectOne)));
    // -1.5 goes to -1 while 1.5, 2.5 and 3.5 go to 1, 2 and 3.
    CFixedRect t(-3, 3, 5, 7);
    t.Scale(kHalf);
    EXPECT_TRUE(Same(t, CFixedRect(-1, 1, 2, 3))); // truncated toward zero

    CFixedRect s(0, 0, 10 * kCFixedRectOne, 4 * kCFixedRectOne);
    // The centre is (5, 2): half the width grows from 5 to 10, giving -5 to 15, and half the
    // height from 2 to 4, giving -2 to 6.
    s.ScaleAboutCentre(2 * kCFixedRectOne);
    EXPECT_TRUE(Same(s, CFixedRect(-5 * kCFixedRectOne, -2 * kCFixedRectOne, 15 * kCFixedRectOne,
                                   6 * kCFixedRectOne)));
    CFixedRect flipped(0, 0, 2 * kCFixedRectOne, 2 * kCFixedRectOne);
    // A negative factor exchanges opposite edges and they are not sorted back, so the result is
    // inverted.
    flipped.ScaleAboutCentre(-kCFixedRectOne);
    EXPECT_TRUE(Same(flipped, CFixedRect(2 * kCFixedRectOne, 2 * kCFixedRectOne, 0, 0)));

    CFixedRect m(0, 0, 4, 4);
    m.Offset(CFixedPoint(-2, 3));
    EXPECT_TRUE(Same(m, CFixedRect(-2, 3, 2, 7)));
    m.Inset(1, 2);
    EXPECT_TRUE(Same(m, CFixedRect(-1, 5, 1, 5)));
    EXPECT_EQ(m.Width(), 2);
    EXPECT_EQ(m.Height(), 0);

    CFixedRect p;
    // CPixelRect takes top, left, bottom, right, but CFixedRect takes left, top, right, bottom;
    // the differing values here would expose a mix-up.
    p.FromPixelRect(CPixelRect(-2, 1, 3, 4));
    EXPECT_TRUE(Same(p, CFixedRect(kCFixedRectOne, -2 * kCFixedRectOne, 4 * kCFixedRectOne,
                                   3 * kCFixedRectOne)));
}

TEST(CFixedRect, CornersCentreAndByteOrder)
{
    CFixedRect r(1, 2, 3, 4);
    EXPECT_TRUE(r.TopLeft().Equal(CFixedPoint(1, 2)));
    EXPECT_TRUE(r.TopRight().Equal(CFixedPoint(3, 2)));
    EXPECT_TRUE(r.BottomRight().Equal(CFixedPoint(3, 4)));
    EXPECT_TRUE(r.BottomLeft().Equal(CFixedPoint(1, 4)));
    r.SetTopLeft(CFixedPoint(-5, -6));
    r.SetBottomRight(CFixedPoint(7, 8));
    EXPECT_TRUE(Same(r, CFixedRect(-5, -6, 7, 8)));
    // Each setter writes the two edges that meet at its corner, so this pair replaces all four.
    r.SetTopRight(CFixedPoint(9, -1));
    r.SetBottomLeft(CFixedPoint(0, 2));
    EXPECT_TRUE(Same(r, CFixedRect(0, -1, 9, 2)));
    // -1.5 is truncated toward zero. Below, the sum of two edges of 0x7FFFFFFF exceeds 32 bits, so
    // the halving needs a wider sum.
    EXPECT_TRUE(CFixedRect(-3, -3, 0, 0).Centre().Equal(CFixedPoint(-1, -1)));
    EXPECT_TRUE(
        CFixedRect(0x7FFFFFFF, 0, 0x7FFFFFFF, 2).Centre().Equal(CFixedPoint(0x7FFFFFFF, 1)));

    // The bytes are reversed within each edge, and the edges keep their places; 0 and -1 read the
    // same both ways.
    CFixedRect b(0x01020304, static_cast<int32_t>(0x8000FF00u), 0, -1);
    b.SwapBytes();
    EXPECT_EQ(b.left, 0x04030201);
    EXPECT_EQ(b.top, 0x00FF0080);
    EXPECT_EQ(b.right, 0);
    EXPECT_EQ(b.bottom, -1);
}

} // namespace
