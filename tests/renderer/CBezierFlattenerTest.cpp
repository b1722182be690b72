#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CBezierFlattener.h"
#include "KRMemMgrInternal.h"
#include "support/KRShapeTestSupport.h"

namespace {

CFixedPoint P(double x, double y) { return KRFixedAt(x, y); }

struct TCubic {
    CFixedPoint p0, p1, p2, p3;

    // The curve in 16.16 units at t.
    void At(double t, double& x, double& y) const
    {
        const double s = 1 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        x = a * p0.x + b * p1.x + c * p2.x + d * p3.x;
        y = a * p0.y + b * p1.y + c * p2.y + d * p3.y;
    }
    bool Near(const CFixedPoint& p, double t, double units) const
    {
        double x, y;
        At(t, x, y);
        return std::fabs(p.x - x) <= units && std::fabs(p.y - y) <= units;
    }
};

int16_t Flatten(CBezierFlattener& f, const TCubic& c, int32_t tolerance,
                std::vector<CFixedPoint>& out)
{
    const int16_t n = f.Flatten(c.p0, c.p1, c.p2, c.p3, tolerance);
    const CFixedPoint* points = nullptr;
    EXPECT_EQ(f.GetPoints(points), n);
    out.assign(points, points + n);
    return n;
}

// After p0 the points come in pairs, the midpoint and the end of one piece [t, t + w],
// w a power of two and t a multiple of it. Each pair is matched to the widest such
// piece whose two points lie within 8 units of the curve, and the pieces must end at
// t = 1 exactly.
::testing::AssertionResult OnTheCurveAtDyadicParameters(const TCubic& c,
                                                        const std::vector<CFixedPoint>& points)
{
    if (points.size() < 3 || points.size() % 2 == 0)
        return ::testing::AssertionFailure() << points.size() << " points";
    if (!points.front().Equal(c.p0) || !points.back().Equal(c.p3))
        return ::testing::AssertionFailure() << "the ends are not the curve's";
    double t = 0;
    for (size_t i = 1; i < points.size(); i += 2) {
        bool matched = false;
        for (double w = 0.5; w >= 1.0 / 256 && !matched; w /= 2) {
            if (t + w > 1 || std::fmod(t, w) != 0)
                continue;
            if (c.Near(points[i], t + w / 2, 8) && c.Near(points[i + 1], t + w, 8)) {
                t += w;
                matched = true;
            }
        }
        if (!matched)
            return ::testing::AssertionFailure() << "point " << i << " after t = " << t;
    }
    if (t != 1)
        return ::testing::AssertionFailure() << "the pieces end at t = " << t;
    return ::testing::AssertionSuccess();
}

TEST(CBezierFlattener, StraightSegmentsGiveTheirTwoEnds)
{
    CBezierFlattener f;
    ASSERT_TRUE(f.SetDepth(9));
    const CFixedPoint a = P(3, 4), b = P(40.5, -7.25);
    const TCubic cases[] = {
        {a, a, b, b}, // handles on the ends
        {a, a, a, b}, // both handles on the start
        {a, b, b, b}, // both handles on the end
    };
    for (const TCubic& c : cases) {
        std::vector<CFixedPoint> points;
        ASSERT_EQ(Flatten(f, c, KRFixedOne, points), 2);
        EXPECT_TRUE(points[0].Equal(a));
        EXPECT_TRUE(points[1].Equal(b));
    }
}

TEST(CBezierFlattener, CurvesGiveFiveTo513PointsOnTheCurve)
{
    struct TCase {
        const char* name;
        TCubic curve;
        int32_t tolerance;
        int minimum;
        int maximum;
    };
    const TCase cases[] = {
        // Barely bent: the always-split first piece gives five points.
        {"flat", {P(0, 0), P(10, 0.01), P(20, 0.01), P(30, 0)}, KRFixedOne, 5, 5},
        // Handles along the chord are a curve too.
        {"collinear handles", {P(0, 0), P(20, 0), P(10, 0), P(30, 0)}, KRFixedOne, 5, 5},
        {"arc", {P(0, 0), P(0, 55), P(45, 100), P(100, 100)}, 0x4000, 9, 129},
        {"s-bend", {P(10, 10), P(300, 10), P(-200, 200), P(90, 200)}, 0x4000, 17, 513},
        {"loop", {P(0, 0), P(100, 100), P(-100, 100), P(0, 0)}, 0x4000, 9, 513},
        // Large and tight: every piece down to the last level.
        {"deepest",
         {P(-20000, -20000), P(30000, -20000), P(-30000, 20000), P(20000, 20000)},
         1,
         513,
         513},
        // Near the ends of the 32-bit range the halvings must not overflow.
        {"far out",
         {P(32000, 32000), P(32767.9, -32767.9), P(-32767.9, 32767.9), P(-32000, -32000)},
         KRFixedOne,
         17,
         513},
    };
    CBezierFlattener f;
    ASSERT_TRUE(f.SetDepth(9));
    for (const TCase& c : cases) {
        std::vector<CFixedPoint> points;
        const int n = Flatten(f, c.curve, c.tolerance, points);
        EXPECT_GE(n, c.minimum) << c.name;
        EXPECT_LE(n, c.maximum) << c.name;
        EXPECT_TRUE(OnTheCurveAtDyadicParameters(c.curve, points)) << c.name;
    }
}

TEST(CBezierFlattener, AFinerToleranceNeverGivesFewerPoints)
{
    const TCubic c = {P(0, 0), P(0, 80), P(120, 80), P(120, 0)};
    CBezierFlattener f;
    ASSERT_TRUE(f.SetDepth(9));
    std::vector<CFixedPoint> points;
    int last = 0;
    for (int32_t tolerance : {0x40000, 0x10000, 0x4000, 0x1000, 0x100, 1}) {
        const int n = Flatten(f, c, tolerance, points);
        EXPECT_GE(n, last) << tolerance;
        last = n;
    }
    EXPECT_GT(last, 5);
}

TEST(CBezierFlattener, DepthSizesTheBuffersAndIsKeptWhenUnchanged)
{
    const TCubic c = {P(-20000, -20000), P(30000, -20000), P(-30000, 20000), P(20000, 20000)};
    CBezierFlattener f;
    EXPECT_EQ(f.Depth(), -1);
    std::vector<CFixedPoint> points;
    EXPECT_EQ(Flatten(f, c, 1, points), 0) << "no buffers yet";
    for (int16_t depth : {1, 3, 9}) {
        ASSERT_TRUE(f.SetDepth(depth));
        EXPECT_EQ(Flatten(f, c, 1, points), (1 << depth) + 1) << depth;
    }
    // The deepest level: more points than one level less could give.
    ASSERT_TRUE(f.SetDepth(14));
    const int deepest = Flatten(f, c, 1, points);
    EXPECT_GT(deepest, (1 << 13) + 1);
    EXPECT_LE(deepest, (1 << 14) + 1);
    const CFixedPoint* before = nullptr;
    f.GetPoints(before);
    EXPECT_TRUE(f.SetDepth(14));
    const CFixedPoint* after = nullptr;
    f.GetPoints(after);
    EXPECT_EQ(before, after);
    // The count is 16 bits: deeper levels are refused and the buffers kept.
    EXPECT_FALSE(f.SetDepth(15));
    EXPECT_FALSE(f.SetDepth(0));
    EXPECT_EQ(f.Depth(), 14);
    EXPECT_EQ(Flatten(f, c, 1, points), deepest);
}

TEST(CBezierFlattener, AFailedAllocationLeavesNoBuffers)
{
    const TCubic c = {P(0, 0), P(0, 50), P(50, 50), P(50, 0)};
    for (uint32_t nth : {1u, 2u}) {
        CBezierFlattener f;
        KRMemFailAllocationAt(nth);
        const bool set = f.SetDepth(9);
        KRMemStopFailingAllocations();
        EXPECT_FALSE(set) << nth;
        std::vector<CFixedPoint> points;
        EXPECT_EQ(Flatten(f, c, KRFixedOne, points), 0) << nth;
        ASSERT_TRUE(f.SetDepth(9)) << "a later try gets them";
        EXPECT_GE(Flatten(f, c, KRFixedOne, points), 5);
    }
}

TEST(CBezierFlattener, TheSharedOneIsMadeOnceAtDepthNine)
{
    CBezierFlattener* shared = KRSharedBezierFlattener();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Depth(), 9);
    EXPECT_EQ(KRSharedBezierFlattener(), shared);
}

} // namespace
