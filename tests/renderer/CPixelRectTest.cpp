/*
 * Checks the rectangle arithmetic that pixel maps rely on: unions, intersections, moves, insets,
 * containment and conversion to 16-bit edges. Right and bottom edges are exclusive, and a
 * rectangle whose right is below its left or bottom below its top is inverted, a state that moves
 * and insets leave untouched. The first test is a table of small functions applied to a start
 * value; the others go through the operations directly. Ltrb builds the operands, and failures
 * print the edges in that same order.
 */
#include <gtest/gtest.h>

#include <string>

#include "CPixelRect.h"

namespace {

// Edges in the order left, top, right, bottom, unlike the constructor.
CPixelRect Ltrb(int32_t l, int32_t t, int32_t r, int32_t b) { return CPixelRect(t, l, b, r); }

// Compares raw edges, so two different inverted rectangles count as different even though neither
// holds a point.
bool CPixelRectSame(const CPixelRect& a, const CPixelRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const CPixelRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// One row of the table: apply changes a copy of start, which must then equal expected. A lambda
// without captures converts to the plain function pointer, so a case can use only its argument and
// globals.
struct RectCase {
    const char* what;
    CPixelRect start;
    void (*apply)(CPixelRect&);
    CPixelRect expected;
};

// Also the result of intersecting (0, 0, 10, 10) with (20, 20, 30, 30): the larger left and top,
// 20, and the smaller right and bottom, 10.
const CPixelRect kInverted = Ltrb(20, 20, 10, 10);

// A start value that leaves no trace: the first rectangle or point joined to it supplies all four
// edges.
CPixelRect UnionStart()
{
    CPixelRect r;
    r.SetUnionStart();
    return r;
}

TEST(CPixelRect, EdgeCases)
{
    const RectCase cases[] = {
        {"union start then union", UnionStart(),
         [](CPixelRect& r) { r.UnionWith(Ltrb(-4, 3, 9, 12)); }, Ltrb(-4, 3, 9, 12)},
        {"union start then two points", UnionStart(),
         [](CPixelRect& r) {
             // Edges land on the points themselves, not one past them, so the point with x = 5
             // lies on the exclusive right edge and ContainsPoint would not count it.
             r.IncludePoint(TKRPoint(5, -2));
             r.IncludePoint(TKRPoint(-1, 7));
         },
         Ltrb(-1, -2, 5, 7)},
        {"disjoint intersection is inverted", Ltrb(0, 0, 10, 10),
         [](CPixelRect& r) { r.IntersectWith(Ltrb(20, 20, 30, 30)); }, kInverted},
        {"inverted: Offset", kInverted, [](CPixelRect& r) { r.Offset(TKRPoint(3, 4)); }, kInverted},
        {"inverted: +=", kInverted, [](CPixelRect& r) { r += TKRPoint(3, 4); }, kInverted},
        {"inverted: -=", kInverted, [](CPixelRect& r) { r -= TKRPoint(3, 4); }, kInverted},
        {"inverted: Inset", kInverted, [](CPixelRect& r) { r.Inset(1, 1); }, kInverted},
        {"empty but not inverted moves", Ltrb(5, 5, 5, 5),
         [](CPixelRect& r) { r.Offset(TKRPoint(1, 2)); }, Ltrb(6, 7, 6, 7)},
        {"centre rounds toward zero", Ltrb(-3, -3, 0, 0),
         [](CPixelRect& r) {
             // Left and right add up to -3, and dividing by 2 gives -1, where a right shift would
             // give -2. The point is stored in the left and top edges so that the table can
             // compare it.
             TKRPoint c;
             r.GetCenter(c);
             r = Ltrb(c.x, c.y, 0, 0);
         },
         Ltrb(-1, -1, 0, 0)},
        {"from a short rectangle", Ltrb(9, 9, 9, 9),
         [](CPixelRect& r) {
             // The short rectangle lists top, left, bottom, right: -1 is the top and 2 the left.
             r.SetFromShortRect(CShortRect{-1, 2, 3, 4});
         },
         Ltrb(2, -1, 4, 3)},
        {"touching edges are disjoint", Ltrb(0, 0, 10, 10),
         [](CPixelRect& r) { r = Ltrb(r.IsDisjoint(Ltrb(10, 0, 20, 10)), 0, 0, 0); },
         Ltrb(1, 0, 0, 0)},
        {"a rectangle is inside itself", Ltrb(2, 3, 8, 9),
         [](CPixelRect& r) { r = Ltrb(r.IsInside(r), 0, 0, 0); }, Ltrb(1, 0, 0, 0)},
    };
    for (const RectCase& c : cases) {
        // The start value is copied, because the table is const and apply changes its argument.
        CPixelRect got = c.start;
        c.apply(got);
        EXPECT_TRUE(CPixelRectSame(got, c.expected)) << c.what << ": " << Text(got);
    }
}

TEST(CPixelRect, ConstructorTakesTopLeftBottomRight)
{
    const CPixelRect r(1, 2, 3, 4);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 3);
    EXPECT_EQ(r.right, 4);
}

TEST(CPixelRect, ShortRectKeepsTheLowSixteenBitsAndSignExtends)
{
    CShortRect s{};
    // Only the low 16 bits survive: 0x12345 becomes 0x2345, -0x10001 ends in 0xFFFF and reads as
    // -1, and 0x18000 becomes 0x8000, which is negative as a signed short.
    Ltrb(0x12345, -0x10001, 0x7FFF, 0x18000).GetShortRect(s);
    EXPECT_EQ(s.left, 0x2345);
    EXPECT_EQ(s.top, -1);
    EXPECT_EQ(s.right, 0x7FFF);
    EXPECT_EQ(s.bottom, -0x8000);
    CPixelRect back;
    back.SetFromShortRect(s);
    // Converting back restores the cut values, not the original ones, so large rectangles do not
    // survive the round trip.
    EXPECT_TRUE(CPixelRectSame(back, Ltrb(0x2345, -1, 0x7FFF, -0x8000))) << Text(back);
}

TEST(CPixelRect, ComparisonsAndContainment)
{
    const CPixelRect r = Ltrb(0, 0, 10, 10);
    struct {
        CPixelRect other;
        bool inside;
        bool disjoint;
    } cases[] = {
        {Ltrb(0, 0, 10, 10), true, false},  {Ltrb(-1, 0, 10, 10), true, false},
        {Ltrb(2, 2, 3, 3), false, false},   {Ltrb(-5, -5, 20, 20), true, false},
        {Ltrb(10, 0, 20, 10), false, true}, {Ltrb(-10, 0, 0, 10), false, true},
        {Ltrb(0, 10, 10, 20), false, true}, {Ltrb(0, -10, 10, 0), false, true},
        {Ltrb(9, 9, 11, 11), false, false},
    };
    for (const auto& c : cases) {
        // The receiver is the inner one: r.IsInside(other) asks whether other encloses r, shared
        // edges included.
        EXPECT_EQ(r.IsInside(c.other), c.inside) << Text(c.other);
        // The four neighbours that share just an edge with r are disjoint from it, because right
        // and bottom are exclusive.
        EXPECT_EQ(r.IsDisjoint(c.other), c.disjoint) << Text(c.other);
    }
    EXPECT_TRUE(Ltrb(2, 2, 3, 3).IsInside(r));
    // Left and top edges belong to the rectangle, right and bottom do not: (0, 0) is in, (10, 5)
    // and (5, 10) are out.
    struct {
        TKRPoint p;
        bool in;
    } points[] = {{{0, 0}, true},   {{9, 9}, true},   {{10, 5}, false},
                  {{5, 10}, false}, {{-1, 5}, false}, {{5, -1}, false}};
    for (const auto& c : points)
        EXPECT_EQ(r.ContainsPoint(c.p), c.in) << c.p.x << "," << c.p.y;
}

TEST(CPixelRect, UnionAndIntersectionTakeTheEdgesAsTheyAre)
{
    CPixelRect u = Ltrb(0, 5, 10, 8);
    u.UnionWith(Ltrb(3, -2, 4, 20));
    // Each edge is chosen by itself: top is min(5, -2) = -2 and bottom max(8, 20) = 20, while left
    // and right keep 0 and 10.
    EXPECT_TRUE(CPixelRectSame(u, Ltrb(0, -2, 10, 20))) << Text(u);
    CPixelRect i = Ltrb(0, 5, 10, 8);
    i.IntersectWith(Ltrb(3, -2, 4, 20));
    EXPECT_TRUE(CPixelRectSame(i, Ltrb(3, 5, 4, 8))) << Text(i);
    // An inverted operand is not skipped.
    CPixelRect w = Ltrb(0, 0, 10, 10);
    // The inverted edges go through the same minimum and maximum: left min(0, 20) = 0 and right
    // max(10, 10) = 10.
    w.UnionWith(kInverted);
    EXPECT_TRUE(CPixelRectSame(w, Ltrb(0, 0, 10, 10))) << Text(w);
    CPixelRect p = Ltrb(0, 0, 4, 4);
    p.IncludePoint(TKRPoint(2, 2));
    EXPECT_TRUE(CPixelRectSame(p, Ltrb(0, 0, 4, 4)));
    p.IncludePoint(TKRPoint(6, -1));
    EXPECT_TRUE(CPixelRectSame(p, Ltrb(0, -1, 6, 4))) << Text(p);
}

TEST(CPixelRect, MovesInsetsAndWrapping)
{
    CPixelRect r = Ltrb(1, 2, 5, 7);
    (r += TKRPoint(10, 20)) -= TKRPoint(1, 1);
    // The operators return the rectangle itself, so both act on r: a net move of 9 and 19.
    EXPECT_TRUE(CPixelRectSame(r, Ltrb(10, 21, 14, 26))) << Text(r);
    // Left and right meet at 12, but top becomes 24 and bottom 23, so the rectangle is now
    // inverted by one row.
    r.Inset(2, 3);
    EXPECT_TRUE(CPixelRectSame(r, Ltrb(12, 24, 12, 23))) << Text(r);
    // Now inverted: left alone.
    r.Inset(-5, -5);
    EXPECT_TRUE(CPixelRectSame(r, Ltrb(12, 24, 12, 23))) << Text(r);

    CPixelRect big = Ltrb(0x7FFFFFF0, 0, 0x7FFFFFFF, 1);
    // Both edges pass the largest int32_t and wrap together, so left stays below right. Signed
    // overflow is undefined in C++, so the sum has to be formed in unsigned arithmetic.
    big.Offset(TKRPoint(0x10, 0));
    EXPECT_EQ(big.left, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(big.right, static_cast<int32_t>(0x8000000Fu));
    CPixelRect sum = Ltrb(0x7FFFFFFF, 0, 0x7FFFFFFF, 2);
    TKRPoint c;
    sum.GetCenter(c);
    EXPECT_EQ(c.x, -1); // the sum wraps to -2
    EXPECT_EQ(c.y, 1);
}

TEST(CPixelRect, CornersInTheirOrder)
{
    CPixelRect r = Ltrb(1, 2, 3, 4);
    TKRPoint a, b, c, d;
    // Clockwise from the top left, with y growing downward.
    r.GetCorners(a, b, c, d);
    EXPECT_EQ(a, TKRPoint(1, 2));
    EXPECT_EQ(b, TKRPoint(3, 2));
    EXPECT_EQ(c, TKRPoint(3, 4));
    EXPECT_EQ(d, TKRPoint(1, 4));
    TKRPoint e;
    r.GetTopRight(e);
    EXPECT_EQ(e, b);
    r.GetBottomLeft(e);
    EXPECT_EQ(e, d);
    CPixelRect s = Ltrb(0, 0, 0, 0);
    s.SetTopLeft(TKRPoint(-1, -2)).SetBottomRight(TKRPoint(5, 6));
    EXPECT_TRUE(CPixelRectSame(s, Ltrb(-1, -2, 5, 6))) << Text(s);
    // Each setter moves just the two edges that meet in its corner, so top right and bottom left
    // together replace all four edges set before.
    s.SetTopRight(TKRPoint(7, -3)).SetBottomLeft(TKRPoint(0, 9));
    EXPECT_TRUE(CPixelRectSame(s, Ltrb(0, -3, 7, 9))) << Text(s);
}

} // namespace
