/*
 * Checks the segment crossing tests and the operations on line, quadratic and cubic outline
 * segments: bounds, halving, flatness and flattening. Crossing and Fixed build the inputs, and the
 * inputs are chosen so that results can be compared exactly. Several outputs are preloaded with
 * sentinels, so that a value left untouched can be told from one written. The flattening tests
 * share g_emitted through the Record callback, so it has to be cleared before each call whose
 * points or return value are checked.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "KROutlineSegment.h"
#include "KRSegmentCrossing.h"

namespace {

// Places both segments at z = 0; a test that needs depth sets z afterwards, before solving.
TKRSegmentCrossing Crossing(TKRVector2f a0, TKRVector2f a1, TKRVector2f b0, TKRVector2f b1)
{
    TKRSegmentCrossing c{};
    c.a0.Set(a0.x, a0.y, 0);
    c.a1.Set(a1.x, a1.y, 0);
    c.b0.Set(b0.x, b0.y, 0);
    c.b1.Set(b1.x, b1.y, 0);
    c.ua = c.ub = -7; // stale values that a false answer keeps
    return c;
}

TEST(KRSegmentCrossing, Table)
{
    // ua and ub are fractions along A and B. For A = (0, 0)-(2, 0) and B = (1, -1)-(1, 1) the
    // denominator is 4 and both numerators are 2, giving 0.5. Fractions of exactly 0 and 1 still
    // cross, as the touching row requires. The parallel, collinear and zero length rows have
    // denominator 0 and answer false even where the segments share points.
    struct {
        const char* name;
        TKRVector2f a0, a1, b0, b1;
        bool crosses;
        float ua, ub;
    } cases[] = {
        {"negative denominator", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5f, 0.5f},
        {"positive denominator", {0, 0}, {2, 0}, {1, 1}, {1, -1}, true, 0.5f, 0.5f},
        {"touching ends", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, 1, 0},
        {"outside A", {0, 0}, {1, 0}, {-0.5f, 1}, {-0.5f, -1}, false, -7, -7},
        {"outside B", {0, 0}, {1, 0}, {0.5f, 2}, {0.5f, 1}, false, -7, -7},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, -7, -7},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, -7, -7},
        {"zero length", {0, 0}, {0, 0}, {-1, -1}, {1, 1}, false, -7, -7},
    };
    for (const auto& c : cases) {
        TKRSegmentCrossing s = Crossing(c.a0, c.a1, c.b0, c.b1);
        EXPECT_EQ(s.Solve(), c.crosses) << c.name;
        EXPECT_EQ(s.ua, c.ua) << c.name;
        EXPECT_EQ(s.ub, c.ub) << c.name;
        if (c.crosses) {
            // Reversing B flips the sign of the raw cross product, yet the stored denominator has
            // to be positive for both directions.
            EXPECT_GT(s.denominator, 0) << c.name;
        }
        TKRSegmentCrossing t = Crossing(c.a0, c.a1, c.b0, c.b1);
        EXPECT_EQ(t.Crosses(), c.crosses) << c.name;
        EXPECT_EQ(t.ua, -7.0f) << c.name; // Crosses writes no parameter
    }
    TKRSegmentCrossing first = Crossing({0, 0}, {2, 0}, {1, -1}, {1, 1});
    first.Crosses();
    EXPECT_EQ(first.denominator, 4.0f);
    EXPECT_EQ(first.numeratorA, 2.0f);
    EXPECT_EQ(first.numeratorB, 2.0f);

    // The crossing at (1, 0) is a quarter of the way along each segment. Depth is interpolated
    // separately on each: 0 + 10 * 0.25 = 2.5 on A and 1 + (2 - 1) * 0.25 = 1.25 on B.
    TKRSegmentCrossing depth = Crossing({0, 0}, {4, 0}, {1, -1}, {1, 3});
    depth.a1.z = 10;
    depth.b0.z = 1;
    depth.b1.z = 2;
    ASSERT_TRUE(depth.SolveWithDepth());
    EXPECT_EQ(depth.ua, 0.25f);
    EXPECT_EQ(depth.za, 2.5f);
    EXPECT_EQ(depth.zb, 1.25f);
}

TEST(KRSegmentCrossing, OneShotUsesTheClosedTestAndStaysOnTheFirstSegment)
{
    TKRVector2f out(-9, -9);
    // Parallel: P0 and false, also when strict.
    EXPECT_FALSE(KRIntersectSegments2({1, 1}, {3, 1}, {0, 2}, {4, 2}, out, 0));
    EXPECT_TRUE(out.IsEqual(TKRVector2f(1, 1), 0));
    out.Set(-9, -9);
    EXPECT_FALSE(KRIntersectSegments2({1, 1}, {3, 1}, {0, 2}, {4, 2}, out, 1));
    EXPECT_TRUE(out.IsEqual(TKRVector2f(1, 1), 0));

    // On a miss, point is where the two lines meet, limited to P0-P1: x = -1 becomes 0 and x = 6
    // becomes 4, while the rows missed because of Q keep (2, 0). It applies to the call whose last
    // argument is 0.
    struct {
        const char* name;
        TKRVector2f q0, q1;
        bool crosses;
        TKRVector2f point; // on P0-P1 = (0, 0)-(4, 0)
    } cases[] = {
        {"inside", {1, -1}, {1, 1}, true, {1, 0}},
        {"reversed", {3, 2}, {3, -2}, true, {3, 0}},
        {"at P0 (numerator 0)", {0, -1}, {0, 1}, true, {0, 0}},
        {"at P1", {4, 1}, {4, -1}, true, {4, 0}},
        {"ending on P0-P1 (Q side 1)", {2, 1}, {2, 0}, true, {2, 0}},
        {"before P0", {-1, -1}, {-1, 1}, false, {0, 0}},
        {"beyond P1", {6, -1}, {6, 1}, false, {4, 0}},
        {"Q short of the line", {2, 3}, {2, 1}, false, {2, 0}},
        {"Q behind its start", {2, -1}, {2, -3}, false, {2, 0}},
    };
    for (const auto& c : cases) {
        out.Set(-9, -9);
        EXPECT_EQ(KRIntersectSegments2({0, 0}, {4, 0}, c.q0, c.q1, out, 0), c.crosses) << c.name;
        EXPECT_TRUE(out.IsEqual(c.point, 0)) << c.name << " " << out.x << "," << out.y;
        out.Set(-9, -9);
        // With a last argument of 1 the answer is the same, but a miss leaves out as it was. The
        // parallel case above differs, since it writes P0 in both modes.
        EXPECT_EQ(KRIntersectSegments2({0, 0}, {4, 0}, c.q0, c.q1, out, 1), c.crosses) << c.name;
        if (!c.crosses) {
            EXPECT_TRUE(out.IsEqual(TKRVector2f(-9, -9), 0)) << c.name;
        }
    }
}

TKRFixedSegment Fixed(int32_t kind, std::initializer_list<TKRPoint> points)
{
    TKRFixedSegment s{};
    s.kind = kind;
    int32_t i = 0;
    for (const TKRPoint& p : points)
        s.p[i++] = p;
    return s;
}

TEST(KROutlineSegment, BoundsAndMidpoints)
{
    TKRFixedSegment line = Fixed(kLineSegment, {{0, 0}, {-65536, 131072}, {999999, -999999}});
    int32_t minx, maxx, miny, maxy;
    KRFixedSegmentBounds(line, minx, maxx, miny, maxy);
    EXPECT_EQ(minx, -65536);
    EXPECT_EQ(maxx, 0);
    EXPECT_EQ(miny, 0);
    EXPECT_EQ(maxy, 131072);
    TKRFixedSegment cubic = Fixed(kCubicSegment, {{0, 0}, {5, -5}, {-3, 7}, {2, 2}});
    KRFixedSegmentBounds(cubic, minx, maxx, miny, maxy);
    EXPECT_EQ(minx, -3);
    EXPECT_EQ(maxx, 5);
    EXPECT_EQ(miny, -5);
    EXPECT_EQ(maxy, 7);
    // Kind 7 contributes no points, so the starting extremes come back as an inverted box with min
    // above max. The float version below starts from the first point instead and collapses to it.
    TKRFixedSegment other = Fixed(7, {{1, 1}});
    KRFixedSegmentBounds(other, minx, maxx, miny, maxy);
    EXPECT_EQ(minx, 0x7FFFFFFF);
    EXPECT_EQ(maxx, -2147483647);

    TKRFloatSegment quad{kQuadSegment, {{1, 1}, {-2, 4}, {3, 0}, {100, 100}}};
    float fminx, fmaxx, fminy, fmaxy;
    KRFloatSegmentBounds(quad, fminx, fmaxx, fminy, fmaxy);
    EXPECT_EQ(fminx, -2.0f);
    EXPECT_EQ(fmaxx, 3.0f);
    EXPECT_EQ(fminy, 0.0f);
    EXPECT_EQ(fmaxy, 4.0f);
    TKRFloatSegment otherFloat{9, {{1, 2}, {-2, 4}, {3, 0}, {100, 100}}};
    KRFloatSegmentBounds(otherFloat, fminx, fmaxx, fminy, fmaxy);
    EXPECT_EQ(fminx, 1.0f);
    EXPECT_EQ(fmaxy, 2.0f);

    EXPECT_EQ(KRFixedMidpoint(3, 5), 4);
    EXPECT_EQ(KRFixedMidpoint(-3, -1), -2);
    // The sum of two extreme values does not fit in 32 bits, so the midpoint must be formed
    // without overflowing.
    EXPECT_EQ(KRFixedMidpoint(0x7FFFFFFF, 0x7FFFFFFF), 0x7FFFFFFF);
    EXPECT_EQ(KRFixedMidpoint(-0x7FFFFFFF - 1, -0x7FFFFFFF - 1), -0x7FFFFFFF - 1);
    EXPECT_EQ(KRFixedMidpoint(-3, 4), 0);

    TKRFixedSegment left, right;
    // Halves are rounded down, also below 0: l1.y lies between 0 and -5 at -2.5 and becomes -3,
    // and r2.x lies between -3 and 2 at -0.5 and becomes -1.
    KRSplitFixedSegment(cubic, left, right);
    EXPECT_EQ(left.kind, kCubicSegment);
    EXPECT_EQ(left.p[3].x, right.p[0].x);
    EXPECT_EQ(right.p[3].y, 2);
    // l1 = (2, -3), h = (1, 1), r2 = (-1, 4), l2 = (1, -1), r1 = (0, 2), c = (0, 0).
    EXPECT_EQ(left.p[1].x, 2);
    EXPECT_EQ(left.p[1].y, -3);
    EXPECT_EQ(left.p[2].y, -1);
    EXPECT_EQ(right.p[1].y, 2);
    EXPECT_EQ(right.p[2].x, -1);
    // The source is also the left output, so its end point must be read before the left half is
    // stored; right still has to end at y = 131072.
    KRSplitFixedSegment(line, line, right); // in place
    EXPECT_EQ(line.p[1].x, -32768);
    EXPECT_EQ(right.p[1].y, 131072);

    TKRFloatSegment fl{kQuadSegment, {{0, 0}, {2, 4}, {4, 0}, {0, 0}}}, a, b;
    KRSplitFloatSegment(fl, a, b);
    EXPECT_EQ(a.p[2].x, 2.0f);
    EXPECT_EQ(a.p[2].y, 2.0f);
    EXPECT_EQ(b.p[1].x, 3.0f);
    TKRFloatSegment fo{5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}};
    a.p[0].x = 77;
    KRSplitFloatSegment(fo, a, b);
    EXPECT_EQ(a.kind, 5);
    EXPECT_EQ(a.p[0].x, 77.0f); // another kind copies only the kind
}

TEST(KROutlineSegment, AnglesAndFlatness)
{
    // The directions run from the first point to the other two. A slope of 5000 / 65536, about
    // 0.076, passes and 6554 / 65536, just above 0.1, does not. A zero length direction passes and
    // an opposite one fails.
    EXPECT_TRUE(KRFixedAnglesAligned(0, 0, 65536, 0, 65536, 5000));
    EXPECT_FALSE(KRFixedAnglesAligned(0, 0, 65536, 0, 65536, 6554));
    EXPECT_TRUE(KRFixedAnglesAligned(0, 0, 0, 0, 65536, 6554));
    EXPECT_FALSE(KRFixedAnglesAligned(0, 0, 65536, 0, -65536, 100));

    EXPECT_TRUE(KRIsFixedSegmentFlat(Fixed(kLineSegment, {{0, 0}, {5, 9}})));
    EXPECT_TRUE(
        KRIsFixedSegmentFlat(Fixed(kCubicSegment, {{0, 0}, {65536, 0}, {131072, 0}, {196608, 0}})));
    // The second control off the chord seen from the end.
    EXPECT_FALSE(KRIsFixedSegmentFlat(
        Fixed(kCubicSegment, {{0, 0}, {65536, 0}, {131072, 30000}, {196608, 0}})));
    EXPECT_FALSE(KRIsFixedSegmentFlat(Fixed(kQuadSegment, {{0, 0}, {65536, 65536}, {131072, 0}})));
    EXPECT_FALSE(KRIsFixedSegmentFlat(Fixed(0, {{0, 0}, {1, 0}})));
}

std::vector<std::pair<float, float>> g_emitted;

int32_t Record(float* x, float* y)
{
    g_emitted.emplace_back(*x, *y);
    return static_cast<int32_t>(g_emitted.size());
}

TEST(KROutlineSegment, Flatteners)
{
    const int32_t one = 65536;
    g_emitted.clear();
    // 65536 stands for 1.0. The four points lie on one line, so it is the length of 8.0 that
    // forces a cut: pieces reach at most 4.0, giving ends at 4 and 8. The start point is not
    // emitted.
    KRFlattenFixedSegment(Fixed(kCubicSegment, {{0, 0}, {2 * one, 0}, {6 * one, 0}, {8 * one, 0}}),
                          Record);
    ASSERT_EQ(g_emitted.size(), 2u);
    EXPECT_EQ(g_emitted[0], std::make_pair(4.0f, 0.0f));
    EXPECT_EQ(g_emitted[1], std::make_pair(8.0f, 0.0f));

    g_emitted.clear();
    KRFlattenFixedSegment(Fixed(kLineSegment, {{0, 0}, {3 * one, one / 2}}), Record);
    ASSERT_EQ(g_emitted.size(), 1u);
    EXPECT_EQ(g_emitted[0], std::make_pair(3.0f, 0.5f));

    g_emitted.clear();
    // One coordinate of 0x30000001 is out of range for the flattener, which then drops the whole
    // segment, end point included.
    KRFlattenFixedSegment(Fixed(kCubicSegment, {{0, 0}, {0x30000001, 0}, {one, 0}, {one, one}}),
                          Record);
    EXPECT_TRUE(g_emitted.empty());

    // A bent quadratic: pieces of at most 4.0, each ending where the next starts.
    g_emitted.clear();
    KRFlattenFixedSegment(Fixed(kQuadSegment, {{0, 0}, {10 * one, 20 * one}, {20 * one, 0}}),
                          Record);
    EXPECT_GT(g_emitted.size(), 4u);
    EXPECT_EQ(g_emitted.back(), std::make_pair(20.0f, 0.0f));

    const TKRFixedSegment bent =
        Fixed(kCubicSegment, {{0, 0}, {0, 8 * one}, {8 * one, 8 * one}, {8 * one, 0}});
    // Depth 0 and below must stop at once with the end point alone. A countdown that tested just
    // for equality with 0 would run on from a negative depth.
    for (int32_t depth : {0, -1, -2147483647 - 1}) {
        g_emitted.clear();
        EXPECT_EQ(KRFlattenFixedSegmentToDepth(bent, depth, Record), 1) << depth;
        ASSERT_EQ(g_emitted.size(), 1u);
        EXPECT_EQ(g_emitted[0], std::make_pair(8.0f, 0.0f));
        g_emitted.clear();
        EXPECT_EQ(KRSubdivideFixedSegment(bent, 0, depth, Record), 1) << depth;
    }
    g_emitted.clear();
    EXPECT_EQ(KRFlattenFixedSegmentToDepth(bent, 3, Record), 8);
    EXPECT_EQ(g_emitted.back(), std::make_pair(8.0f, 0.0f));
    g_emitted.clear();
    // A limit of 0 stops no piece early, so four levels of halving give 2 * 2 * 2 * 2 = 16.
    EXPECT_EQ(KRSubdivideFixedSegment(bent, 0, 4, Record), 16);
    g_emitted.clear();
    // A flat cubic is not halved by the depth flattener.
    EXPECT_EQ(KRFlattenFixedSegmentToDepth(
                  Fixed(kCubicSegment, {{0, 0}, {one, 0}, {2 * one, 0}, {3 * one, 0}}), 5, Record),
              1);
    g_emitted.clear();
    // The limit of 16.0 exceeds the 8 by 8 box of the control points, so the curve is not halved,
    // though depth 9 would allow 512 pieces.
    EXPECT_EQ(KRSubdivideFixedSegment(bent, 16 * one, 9, Record), 1);
}

} // namespace
