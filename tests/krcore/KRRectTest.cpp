/*
 * Pins down exact results of the rectangle classes, mostly for integers, where rounding,
 * truncation and empty input decide the outcome. The tests are independent: each builds its own
 * rectangles, calls one operation or a few related ones, and compares all edges through ExpectRect
 * or single edges directly. Float rectangles appear where their behaviour differs from the integer
 * form or needs its own check, as in ContainsRect, centring without truncation, conversion and
 * NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KRRect.h"

namespace {

void ExpectRect(const TKRRect& r, int32_t l, int32_t t, int32_t rr, int32_t b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST(KRRect, EmptinessAndInvertedValues)
{
    EXPECT_TRUE(TKRRect(0, 0, 0, 10).IsEmpty());
    EXPECT_TRUE(TKRRect(0, 10, 10, 0).IsEmpty());
    EXPECT_FALSE(TKRRect(0, 0, 1, 1).IsEmpty());
    TKRRect u(1, 2, 3, 4);
    u.SetUnionStart();
    ExpectRect(u, 0x7FFFFFFF, 0x7FFFFFFF, -2147483647, -2147483647);
    // Emptiness has to come from comparing edges. A width computed in 32 bits, -2147483647 -
    // 2147483647, would wrap to 2 and look positive.
    EXPECT_TRUE(u.IsEmpty());
    u.Union(TKRRect(-5, 6, 7, 8));
    ExpectRect(u, -5, 6, 7, 8);
    u.SetUnionStart();
    u.AddPoint(TKRPoint(4, 9));
    ExpectRect(u, 4, 9, 4, 9);
    TKRRect r(0, 0, 10, 10);
    r.AddPoint(TKRPoint(20, 5));
    EXPECT_EQ(r.right, 20);
    // AddPoint moves right to the point's own x, and right is exclusive, so the point just added
    // is not contained.
    EXPECT_FALSE(r.Contains(TKRPoint(20, 5)));
    EXPECT_TRUE(r.Contains(TKRPoint(19, 5)));
    // The area is signed: a width of 5 times a height of -10. Code that sums areas has to rule out
    // inverted rectangles first.
    EXPECT_EQ(TKRRect(0, 10, 5, 0).GetArea(), -50);
}

TEST(KRRect, IntersectResetsAnEmptyReceiverWithoutLookingAtOther)
{
    // Zero width but a height of 4, lying wholly within other: the failure comes from the receiver
    // alone.
    TKRRect r(5, 5, 5, 9);
    EXPECT_FALSE(r.Intersect(TKRRect(0, 0, 100, 100), true));
    ExpectRect(r, 0, 0, 0, 0);
    r = TKRRect(5, 5, 5, 9);
    EXPECT_FALSE(r.Intersect(TKRRect(0, 0, 100, 100), false));
    ExpectRect(r, 0x7FFFFFFF, 0x7FFFFFFF, -2147483647, -2147483647);

    // Touching rectangles do not intersect.
    TKRRect a(0, 0, 10, 10);
    const TKRRect b(10, 0, 20, 10);
    EXPECT_FALSE(a.Intersects(b));
    EXPECT_FALSE(a.Overlaps(b));
    EXPECT_FALSE(a.Intersect(b, true));
    ExpectRect(a, 0, 0, 0, 0);

    TKRRect c(0, 0, 10, 10);
    EXPECT_TRUE(c.Intersect(TKRRect(5, -5, 15, 5), true));
    ExpectRect(c, 5, 0, 10, 5);
}

TEST(KRRect, UnionIgnoringEmpty)
{
    TKRRect r(3, 3, 3, 3);
    r.UnionIgnoringEmpty(TKRRect(9, 9, 1, 1)); // both empty: copied anyway
    ExpectRect(r, 9, 9, 1, 1);
    r = TKRRect(0, 0, 5, 5);
    // Other has zero width, so it is skipped. A plain Union would have moved left and top to -100
    // and bottom to 50.
    r.UnionIgnoringEmpty(TKRRect(-100, -100, -100, 50));
    ExpectRect(r, 0, 0, 5, 5);
    r.UnionIgnoringEmpty(TKRRect(2, 2, 8, 9));
    ExpectRect(r, 0, 0, 8, 9);
}

TEST(KRRect, CentresRoundDifferently)
{
    const TKRRect r(-3, -3, 0, 0);
    TKRPoint p;
    // The middle of -3 and 0 is -1.5. GetCenter rounds it down to -2, while the four edge centres
    // below cut it towards zero to -1, so the two kinds can differ by one pixel for negative odd
    // sums.
    EXPECT_EQ(r.GetCenter(p), TKRPoint(-2, -2));
    EXPECT_EQ(r.GetTopCenter(p), TKRPoint(-1, -3));
    EXPECT_EQ(r.GetBottomCenter(p), TKRPoint(-1, 0));
    EXPECT_EQ(r.GetLeftCenter(p), TKRPoint(-3, -1));
    EXPECT_EQ(r.GetRightCenter(p), TKRPoint(0, -1));
    EXPECT_EQ(&r.GetCenter(p), &p);
}

TEST(KRRect, PinPoint)
{
    TKRPoint out;
    EXPECT_EQ(TKRRect(10, 10, 10, 10).PinPoint(TKRPoint(0, 0), out), TKRPoint(9, 9));
    EXPECT_EQ(TKRRect(0, 0, 10, 10).PinPoint(TKRPoint(-4, 30), out), TKRPoint(0, 9));
    EXPECT_EQ(TKRRect(0, 0, 10, 10).PinPoint(TKRPoint(4, 5), out), TKRPoint(4, 5));
    TKRFloatPoint fo;
    // The float form also stops at right - 1, so 12.5 becomes 9 and not a value just under 10.
    TKRFloatRect(0, 0, 10, 10).PinPoint(TKRFloatPoint(12.5f, -1), fo);
    EXPECT_EQ(fo.x, 9.0f);
    EXPECT_EQ(fo.y, 0.0f);
}

TEST(KRRect, ContainsRectIntegerAllowsZeroWidthFloatDoesNot)
{
    const TKRRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.ContainsRect(TKRRect(5, 2, 5, 8)));
    EXPECT_FALSE(r.ContainsRect(TKRRect(6, 2, 5, 8)));
    EXPECT_FALSE(r.ContainsRect(TKRRect(5, 2, 11, 8)));
    EXPECT_FALSE(r.ContainsRect(TKRRect(10, 2, 10, 8))); // left must be inside
    // An empty receiver contains nothing, not even an empty rectangle at its own corner, since
    // left 0 is not below right 0.
    EXPECT_FALSE(TKRRect(0, 0, 0, 10).ContainsRect(TKRRect(0, 0, 0, 0)));
    EXPECT_FALSE(TKRFloatRect(0, 0, 10, 10).ContainsRect(TKRFloatRect(5, 2, 5, 8)));
    EXPECT_TRUE(TKRFloatRect(0, 0, 10, 10).ContainsRect(TKRFloatRect(5, 2, 6, 8)));
}

TEST(KRRect, ScaleRoundsHalfUpInDouble)
{
    struct Case {
        TKRRect in;
        float factor;
        TKRRect out;
    } cases[] = {
        {{1, 1, 3, 3}, 0.5f, {1, 1, 2, 2}},
        {{-1, -3, 1, 3}, 0.5f, {0, -1, 1, 2}}, // -0.5 -> 0, -1.5 -> -1
        {{10, 10, 20, 20}, 0.1f, {1, 1, 2, 2}},
        // 0.1f is slightly above 0.1: 5 * 0.1f is just above 0.5 in double.
        {{5, 15, 25, 35}, 0.1f, {1, 2, 3, 4}},
        {{7, 7, 7, 7}, 1.0f / 3.0f, {2, 2, 2, 2}},
    };
    // Every edge is scaled from the origin and rounded separately, so the position shrinks along
    // with the size: 10..20 times 0.1 becomes 1..2. Halves go up, also below zero.
    for (const Case& c : cases) {
        TKRRect r = c.in;
        r.Scale(c.factor);
        EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << " * " << c.factor;
    }
}

// Only left and bottom are computed and truncated; right and top follow by adding the width and
// subtracting the height. In the third case, truncating right as well would turn 0.5 into 0 and
// shrink the width from 3 to 2. The float form truncates nothing.
TEST(KRRect, CenterOnKeepsSizeAndPlacesByLeftAndBottom)
{
    TKRRect r(0, 0, 5, 3);
    r.CenterOn(TKRRect(0, 0, 10, 10)); // cx 5, cy 5: left trunc(2.5)=2, bottom trunc(6.5)=6
    ExpectRect(r, 2, 3, 7, 6);
    r = TKRRect(0, 0, 5, 3);
    r.CenterOn(TKRRect(-11, -11, 0, 0)); // cx -5.5: left trunc(-8) = -8, bottom trunc(-4)
    ExpectRect(r, -8, -7, -3, -4);
    r = TKRRect(100, 100, 103, 104);
    r.CenterOnPoint(TKRPoint(-1, -1)); // left trunc(-2.5) = -2, bottom trunc(1) = 1
    ExpectRect(r, -2, -3, 1, 1);
    TKRFloatRect f(0, 0, 5, 3);
    f.CenterOn(TKRFloatRect(0, 0, 10, 10));
    EXPECT_EQ(f.left, 2.5f);
    EXPECT_EQ(f.bottom, 6.5f);
    EXPECT_EQ(f.right, 7.5f);
    EXPECT_EQ(f.top, 3.5f);
}

TEST(KRRect, FitSizeInRect)
{
    TKRRect r;
    r.FitSizeInRect(TKRRect(10, 20, 110, 70), TKRPoint(0, 0)); // a square of 50
    ExpectRect(r, 35, 20, 85, 70);
    // The size gives only the proportions: 200 x 100 shrinks by 0.5 to 100 x 50 and is centred,
    // which leaves 25 above and below.
    r.FitSizeInRect(TKRRect(0, 0, 100, 100), TKRPoint(200, 100));
    ExpectRect(r, 0, 25, 100, 75);
    // 3 / 37 in single precision times 37 is 2.9999998, truncated to 2.
    r.FitSizeInRect(TKRRect(0, 0, 3, 100), TKRPoint(37, 37));
    ExpectRect(r, 0, 49, 2, 51);
}

TEST(KRRect, ScaleToLongerSidePlacesAtOrigin)
{
    TKRRect r(50, 50, 150, 100); // 100 x 50
    // The result is centred on (50, 25), half of the receiver's 100 x 50, and not on its old place
    // at (50, 50). It may reach past the receiver's size: here it is 100 high against 50.
    r.ScaleToLongerSide(TKRRect(0, 0, 10, 20));
    // m = 100, s = 100 / 20 = 5: other becomes 50 x 100.
    ExpectRect(r, 25, -25, 75, 75);
    TKRFloatRect f(0, 0, 100, 50);
    f.ScaleToLongerSide(TKRFloatRect(0, 0, 10, 20));
    EXPECT_EQ(f.left, 25.0f);
    EXPECT_EQ(f.top, -25.0f);
    EXPECT_EQ(f.right, 75.0f);
    EXPECT_EQ(f.bottom, 75.0f);
}

TEST(KRFloatRect, ConversionsAndNaN)
{
    TKRRect out;
    // Conversion cuts towards zero and does not round, so -0.5 becomes 0 and 3.99 becomes 3.
    TKRFloatRect(-0.5f, 1.9f, 2.5f, 3.99f).ToRect(out);
    ExpectRect(out, 0, 1, 2, 3);
    TKRFloatRect f;
    // 16777217 is 2^24 + 1, the first positive whole number a float cannot hold.
    f.SetFromRect(TKRRect(-3, 4, 16777217, 8));
    EXPECT_EQ(f.left, -3.0f);
    EXPECT_EQ(f.right, 16777216.0f); // nearest float
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN edge makes the comparison false, so the rectangle counts as not empty. IsEmpty
    // returning false therefore does not prove that the edges are ordered.
    EXPECT_FALSE(TKRFloatRect(nan, 0, 1, 1).IsEmpty());
    EXPECT_TRUE(TKRFloatRect(0, 0, 0, 1).IsEmpty());
    EXPECT_FALSE(TKRFloatRect(0, 0, 0, 0).IsInverted());
    EXPECT_TRUE(TKRFloatRect(0, 0, -1, 0).IsInverted());
    TKRFloatRect e(1, 1, 1, 1);
    EXPECT_FALSE(e.Intersect(TKRFloatRect(0, 0, 5, 5), false));
    EXPECT_EQ(e.left, 1e10f);
    EXPECT_EQ(e.right, -1e10f);
    TKRFloatRect g(0, 0, 4, 4);
    EXPECT_TRUE(g.Intersect(TKRFloatRect(1, 1, 9, 9), true));
    EXPECT_EQ(g.left, 1.0f);
    EXPECT_EQ(g.right, 4.0f);
    TKRFloatPoint c;
    TKRFloatRect(0.1f, 0.2f, 0.3f, 0.4f).GetCenter(c);
    // Exact equality holds only if both sides round alike: add first, then multiply by 0.5.
    // Another form, such as left plus half the width, could differ in the last bit.
    EXPECT_EQ(c.x, (0.1f + 0.3f) * 0.5f);
    EXPECT_EQ(c.y, (0.2f + 0.4f) * 0.5f);
}

} // namespace
