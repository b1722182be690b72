/*
 * Checks line, plane, triangle and polyline geometry, then cubic curve segments formed by two
 * neighbouring curve points. The geometry tests use small hand-computed cases and also fix what
 * happens to outputs when a function answers false. The segment tests compare positions,
 * derivatives and splits with an independent evaluation in double from the four control points. A
 * segment takes its start and outgoing handle from one point and its end and incoming handle from
 * the next, so the order of the two points matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "KRCurveData.h"
#include "KRCurveGeometry.h"

namespace {

// A value that no intersection here produces. It is put into the output beforehand to tell whether
// a call wrote anything.
const TKRVector3f kUnset(-99, -99, -99);

// The default tolerance of 0 demands equal components, with 0 and -0 counted as equal.
void CurveGeometryExpectVector(const TKRVector3f& v, float x, float y, float z, float tolerance = 0)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(KRCurveGeometry, AnglesFromTrigonometricValues)
{
    // Rounding can push a cosine slightly past 1, where acos would give NaN. Such input is clamped
    // to the nearest limit, but a NaN that comes in stays NaN.
    EXPECT_EQ(KRAngleFromCos(1.0000001f), 0.0f);
    EXPECT_EQ(KRAngleFromCos(-2.0f), std::acos(-1.0f));
    EXPECT_NEAR(KRAngleFromCos(-2.0f), 3.14159265, 1e-6);
    EXPECT_TRUE(std::isnan(KRAngleFromCos(std::nanf(""))));
    EXPECT_EQ(KRAngleFromSin(5.0f), std::asin(1.0f));
    EXPECT_EQ(KRAngleFromSin(-5.0f), std::asin(-1.0f));
    EXPECT_EQ(KRAngleFromTan(1.0f), std::atan(1.0f));
    // A zero run gives ±90° by the sign of the rise, and a zero rise counts as positive. atan2(0,
    // 0) would give 0 instead.
    EXPECT_EQ(KRAngleFromSlope(0, 0), KRAngle90);
    EXPECT_EQ(KRAngleFromSlope(-1, 0), -KRAngle90);
    EXPECT_EQ(KRAngleFromSlope(3, 0), KRAngle90);
    EXPECT_EQ(KRAngleFromSlope(1, -1), std::atan2(1.0f, -1.0f));
}

TEST(KRCurveGeometry, LinesAgainstPlanes)
{
    // The plane is z = 5. The line, ray and segment functions take two points of the line, so t =
    // 0 is the first point and t = 1 the second.
    const TKRVector3f q(0, 0, 5), n(0, 0, 1);
    TKRVector3f hit = kUnset;
    // Parallel to the plane: false, nothing written.
    EXPECT_FALSE(KRIntersectLinePlane({0, 0, 0}, {1, 1, 0}, q, n, hit));
    EXPECT_FALSE(KRIntersectRayPlane({0, 0, 0}, {1, 1, 0}, q, n, hit));
    EXPECT_FALSE(KRIntersectSegmentPlane({0, 0, 0}, {1, 1, 0}, q, n, hit));
    EXPECT_TRUE(hit.IsEqual(kUnset, 0));

    ASSERT_TRUE(KRIntersectLinePlane({1, 2, 0}, {1, 2, 1}, q, n, hit));
    CurveGeometryExpectVector(hit, 1, 2, 5);
    // t = 5: the segment test writes the hit and answers false; the ray accepts it.
    hit = kUnset;
    EXPECT_FALSE(KRIntersectSegmentPlane({1, 2, 0}, {1, 2, 1}, q, n, hit));
    CurveGeometryExpectVector(hit, 1, 2, 5);
    EXPECT_TRUE(KRIntersectRayPlane({1, 2, 0}, {1, 2, 1}, q, n, hit));
    EXPECT_TRUE(KRIntersectSegmentPlane({1, 2, 0}, {1, 2, 10}, q, n, hit));
    CurveGeometryExpectVector(hit, 1, 2, 5);
    // Behind the ray's start: t = -5.
    hit = kUnset;
    // As with the segment test, false does not mean that the output is untouched: the hit is still
    // written. Only a parallel line leaves it alone.
    EXPECT_FALSE(KRIntersectRayPlane({1, 2, 0}, {1, 2, -1}, q, n, hit));
    CurveGeometryExpectVector(hit, 1, 2, 5);
    EXPECT_TRUE(KRIntersectLinePlane({1, 2, 0}, {1, 2, -1}, q, n, hit));

    hit = kUnset;
    // Here the second argument is a direction, and the plane's normal comes before its point, the
    // reverse of the calls above. From z = 3, one step of (0, 0, 2) reaches z = 5.
    ASSERT_TRUE(KRIntersectLinePlaneByMoment({1, 2, 3}, {0, 0, 2}, n, q, hit));
    CurveGeometryExpectVector(hit, 1, 2, 5, 1e-6f);
    ASSERT_TRUE(KRIntersectLinePlaneByMoment({0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {3, 0, 0}, hit));
    CurveGeometryExpectVector(hit, 3, 3, 3, 1e-6f);
    hit = kUnset;
    EXPECT_FALSE(KRIntersectLinePlaneByMoment({1, 2, 3}, {1, 0, 0}, n, q, hit));
    EXPECT_TRUE(hit.IsEqual(kUnset, 0));
}

TEST(KRCurveGeometry, ClosestPointsDistancesAndProjections)
{
    TKRVector3f a, b;
    // Set to true first, so that the false expected below must have been written by the call.
    bool parallel = true;
    // The first line is the x axis and the second runs along y through (5, 1, 2). They pass each
    // other at x = 5, at heights 0 and 2.
    EXPECT_EQ(KRClosestPointsOfLines({0, 0, 0}, {1, 0, 0}, {5, 1, 2}, {0, 1, 0}, a, b, parallel),
              2.0f);
    EXPECT_FALSE(parallel);
    CurveGeometryExpectVector(a, 5, 0, 0);
    CurveGeometryExpectVector(b, 5, 0, 2);

    // Parallel lines have no single closest pair, so the first line's own point is used. Its foot
    // on the second line is (3, 4, 0) - (2, 0, 0) = (1, 4, 0), which also shows that the
    // directions need not have equal length.
    EXPECT_EQ(KRClosestPointsOfLines({1, 0, 0}, {1, 0, 0}, {3, 4, 0}, {2, 0, 0}, a, b, parallel),
              4.0f);
    EXPECT_TRUE(parallel);
    CurveGeometryExpectVector(a, 1, 0, 0);
    CurveGeometryExpectVector(b, 1, 4, 0);
    // A zero direction also zeroes the determinant: the second line's own point.
    const float d =
        KRClosestPointsOfLines({1, 0, 0}, {0, 0, 0}, {4, 4, 0}, {0, 1, 0}, a, b, parallel);
    EXPECT_TRUE(parallel);
    // 5 is the distance between the two given points, (1, 0, 0) and (4, 4, 0), with differences of
    // 3 and 4.
    EXPECT_EQ(d, 5.0f);
    CurveGeometryExpectVector(b, 4, 4, 0);

    TKRVector3f foot;
    // The line runs through the origin along x. Its direction has length 2, which must not scale
    // the foot or the distance.
    EXPECT_EQ(KRDistancePointLine({3, 4, 0}, {0, 0, 0}, {2, 0, 0}, foot), 4.0f);
    CurveGeometryExpectVector(foot, 3, 0, 0);

    // The answer is the projection's distance from the origin.
    TKRVector3f projection;
    // The projection is (1, 2, 1), so the answer is √(1 + 4 + 1). The distance between the point
    // and the plane would be 4.
    EXPECT_EQ(KRProjectPointOnPlane({1, 2, 5}, {0, 0, 1}, {0, 0, 1}, projection), std::sqrt(6.0f));
    CurveGeometryExpectVector(projection, 1, 2, 1);

    TKRVector3f direction;
    // The part along the normal is removed and the rest normalized: (3, 0, 1) becomes (3, 0, 0)
    // and then (1, 0, 0). The normal itself need not have unit length.
    KRProjectDirection(direction, {0, 0, 2}, {7, 7, 7}, {3, 0, 1});
    CurveGeometryExpectVector(direction, 1, 0, 0);
    KRProjectDirection(direction, {0, 1, 0}, {0, 0, 0}, {0, 0, -4});
    CurveGeometryExpectVector(direction, 0, 0, -1);
}

TEST(KRCurveGeometry, SignedAngles)
{
    float degrees = 0;
    // The third vector decides the sign. Seen along -z the quarter turn from x to y is negative,
    // along +z positive.
    KRSignedAngleBetween({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, degrees);
    EXPECT_EQ(degrees, -90.0f);
    KRSignedAngleBetween({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, degrees);
    EXPECT_EQ(degrees, 90.0f);
    KRSignedAngleBetween({2, 0, 0}, {-3, 3, 0}, {0, 0, 1}, degrees);
    EXPECT_NEAR(degrees, 135, 1e-4);
    float sine = 0, cosine = 0;
    // y × z points along +x, against the reference -x, so the sine is -1. The lengths 3 and 5 drop
    // out.
    KRSinCosBetween({0, 3, 0}, {0, 0, 5}, {-1, 0, 0}, sine, cosine);
    EXPECT_EQ(sine, -1.0f);
    EXPECT_EQ(cosine, 0.0f);
}

TEST(KRCurveGeometry, PolylineStraightness)
{
    // The tolerance itself, 2^-14. A point off by exactly this much still counts as straight, and
    // one off by twice as much does not.
    const float tiny = 6.103515625e-05f;
    // The last point jumps back behind the first. The order along the line does not matter, just
    // the distance from it.
    const TKRVector3f line[] = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {-2, 0, 0}};
    EXPECT_TRUE(KRIsPolylineStraight(line, 4));
    EXPECT_TRUE(KRIsPolylineStraight(nullptr, 0));
    const TKRVector3f two[] = {{0, 0, 0}, {1, 9, 0}};
    EXPECT_TRUE(KRIsPolylineStraight(two, 2));
    const TKRVector3f within[] = {{0, 0, 0}, {1, 0, 0}, {1, tiny, 0}};
    EXPECT_TRUE(KRIsPolylineStraight(within, 3));
    // The stray point lies in the middle and the last one is on the line again, so looking at the
    // ends alone would miss it.
    const TKRVector3f off[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 2 * tiny, 0}, {9, 0, 0}};
    EXPECT_FALSE(KRIsPolylineStraight(off, 5));
}

TEST(KRCurveGeometry, SegmentPointDistance)
{
    float t = -1;
    // Beyond b.
    EXPECT_EQ(KRSegmentPointDistance2({0, 0}, {2, 0}, {5, 4}, t), 9.0f + 16.0f);
    EXPECT_EQ(t, 1.0f);
    // Before a.
    EXPECT_EQ(KRSegmentPointDistance2({0, 0}, {2, 0}, {-1, 1}, t), 2.0f);
    EXPECT_EQ(t, 0.0f);
    // Shorter than the square root of 1e-5: a alone counts.
    t = -1;
    EXPECT_EQ(KRSegmentPointDistance2({1, 1}, {1.002f, 1}, {1, 4}, t), 9.0f);
    EXPECT_EQ(t, 0.0f);
    // The foot is (1, 0, 0), a quarter of the way along, which leaves 2² + 2² = 8.
    EXPECT_EQ(KRSegmentPointDistance3({0, 0, 0}, {4, 0, 0}, {1, 2, 2}, t), 8.0f);
    EXPECT_EQ(t, 0.25f);
    EXPECT_EQ(KRSegmentPointDistance3({0, 0, 0}, {4, 0, 0}, {9, 0, 0}, t), 25.0f);
    EXPECT_EQ(t, 1.0f);
}

TEST(KRCurveGeometry, Triangles)
{
    const TKRVector3d a[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_TRUE(KRTrianglesIntersect(a, a));
    // Two equal corners leave no area, and the answer is false even where the remaining edge is
    // shared with the other triangle.
    const TKRVector3d twoEqual[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    EXPECT_FALSE(KRTrianglesIntersect(twoEqual, a));
    EXPECT_FALSE(KRTrianglesIntersect(a, twoEqual));
    EXPECT_FALSE(KRTrianglesIntersect(twoEqual, twoEqual));
    // Piercing a through its inside, and the same triangle moved away.
    const TKRVector3d pierce[] = {{0.25, 0.25, -1}, {0.25, 0.25, 1}, {2, 2, 1}};
    EXPECT_TRUE(KRTrianglesIntersect(a, pierce));
    const TKRVector3d away[] = {{3.25, 0.25, -1}, {3.25, 0.25, 1}, {5, 2, 1}};
    EXPECT_FALSE(KRTrianglesIntersect(a, away));
    const TKRVector3d above[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    EXPECT_FALSE(KRTrianglesIntersect(a, above));
    // Coplanar: overlapping, and apart across the hypotenuse.
    const TKRVector3d overlap[] = {{0.2, 0.2, 0}, {2, 0.2, 0}, {0.2, 2, 0}};
    EXPECT_TRUE(KRTrianglesIntersect(a, overlap));
    // All corners of a have x + y of at most 1 and all corners here at least 2. The bounding boxes
    // still touch at (1, 1), so a box test alone would not separate them.
    const TKRVector3d beside[] = {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    EXPECT_FALSE(KRTrianglesIntersect(a, beside));
}

// A point at location with handles of the given directions and lengths.
void SetPoint(TKRCurveData& p, const TKRVector3f& location, const TKRVector3f& prev,
              const TKRVector3f& next)
{
    // As a corner, the point lets its two handles be set independently. Smooth and symmetric
    // points keep theirs opposite, so setting one could turn the other.
    p.MakeCorner();
    p.SetLocation(location);
    TKRVector3f back = location;
    back += prev;
    // The controls are passed as positions, not offsets, which is why the location is added first.
    p.SetPrevControl(back);
    TKRVector3f ahead = location;
    ahead += next;
    p.SetNextControl(ahead);
}

TEST(KRCurveSegment, BendOfFlatAndOfHandlelessSegments)
{
    TKRCurveData a, b;
    SetPoint(a, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0});
    SetPoint(b, {3, 0, 0}, {-1, 0, 0}, {1, 0, 0});
    // The handles lie along the chord and point at each other, so the segment is straight and has
    // no bend.
    EXPECT_EQ(a.SegmentBend(b), 0.0f);
    // Removing both handles does not count as straight: the result is 2, as much as for the single
    // reversed handle below.
    a.SetNextLength(0);
    b.SetPrevLength(0);
    EXPECT_EQ(a.SegmentBend(b), 2.0f);
    // A handle pointing back along the chord bends most.
    SetPoint(a, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0});
    SetPoint(b, {3, 0, 0}, {-1, 0, 0}, {1, 0, 0});
    EXPECT_EQ(a.SegmentBend(b), 2.0f);
    // A degenerate chord with tiny handles adds nothing.
    SetPoint(a, {0, 0, 0}, {-1e-5f, 0, 0}, {0, 1e-5f, 0});
    SetPoint(b, {0, 0, 0}, {1e-5f, 0, 0}, {1e-5f, 0, 0});
    EXPECT_EQ(a.SegmentBend(b), 0.0f);
}

// p repeats the four control points next to the curve points, so the expected values do not depend
// on how TKRCurveData stores its handles.
struct TSegment {
    TKRCurveData a, b;
    TKRVector3f p[4];
};

void RandomSegment(std::mt19937& gen, TSegment& s)
{
    std::uniform_real_distribution<float> coordinate(-10, 10);
    for (TKRVector3f& v : s.p)
        v.Set(coordinate(gen), coordinate(gen), coordinate(gen));
    // Only the handles facing each other are set, a's outgoing one and b's incoming one. The outer
    // handles play no part in the segment.
    s.a.MakeCorner();
    s.b.MakeCorner();
    s.a.SetLocation(s.p[0]);
    s.a.SetNextControl(s.p[1]);
    s.b.SetLocation(s.p[3]);
    s.b.SetPrevControl(s.p[2]);
}

// The largest distance of a control point from the origin, not the length of the curve. Float
// error grows with the coordinates, so the tolerances are scaled by it.
double SegmentSize(const TSegment& s)
{
    double size = 0;
    for (const TKRVector3f& v : s.p)
        size = std::fmax(size, std::sqrt(v.GetSquaredLength()));
    return size;
}

// The Bernstein form and its derivatives, in double.
TKRVector3d Bernstein(const TSegment& s, double t, int32_t derivative)
{
    // The weights of the four control points. At t = 0 they are (1, 0, 0, 0) for the position,
    // (-3, 3, 0, 0) for the first derivative and (6, -12, 6, 0) for the second, which any value
    // other than 0 and 1 selects.
    const double u = 1 - t;
    double w[4];
    if (derivative == 0) {
        w[0] = u * u * u, w[1] = 3 * u * u * t, w[2] = 3 * u * t * t, w[3] = t * t * t;
    } else if (derivative == 1) {
        w[0] = -3 * u * u, w[1] = 3 * u * u - 6 * u * t, w[2] = 6 * u * t - 3 * t * t;
        w[3] = 3 * t * t;
    } else {
        w[0] = 6 * u, w[1] = -12 * u + 6 * t, w[2] = 6 * u - 12 * t, w[3] = 6 * t;
    }
    TKRVector3d r(0, 0, 0);
    for (int32_t i = 0; i < 4; ++i) {
        r.x += w[i] * s.p[i].x;
        r.y += w[i] * s.p[i].y;
        r.z += w[i] * s.p[i].z;
    }
    return r;
}

void ExpectNearVector(const TKRVector3f& v, const TKRVector3d& expected, double tolerance)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST(KRCurveSegment, DeCasteljauAndDerivativesMatchTheBernsteinForm)
{
    std::mt19937 gen(49);
    std::uniform_real_distribution<float> parameter(0, 1);
    for (int32_t round = 0; round < 60; ++round) {
        TSegment s;
        RandomSegment(gen, s);
        const double tolerance = 1e-5 * SegmentSize(s);
        for (int32_t k = 0; k < 5; ++k) {
            const float t = parameter(gen);
            ExpectNearVector(s.a.PositionAt(t, s.b), Bernstein(s, t, 0), tolerance);
            const TKRVector3d d1 = Bernstein(s, t, 1);
            // Velocity is a third of the true derivative, so at t = 0 it equals the handle p1 -
            // p0. Acceleration likewise leaves out the factor 6 and is p0 - 2 p1 + p2 there.
            ExpectNearVector(s.a.Velocity(t, &s.b), {d1.x / 3, d1.y / 3, d1.z / 3}, tolerance);
            const TKRVector3d d2 = Bernstein(s, t, 2);
            ExpectNearVector(s.a.Acceleration(t, s.b), {d2.x / 6, d2.y / 6, d2.z / 6}, tolerance);
            // The normal part is perpendicular to the velocity.
            TKRVector3f u = s.a.Velocity(t, &s.b);
            u.Normalize(0.0f);
            EXPECT_NEAR(s.a.NormalAcceleration(t, s.b).Dot(u), 0, tolerance);
        }
    }
    // With no next point the velocity is the incoming handle turned round.
    TKRCurveData end;
    end.SetLocation({1, 1, 1});
    end.SetPrevControl({0, 1, 1});
    CurveGeometryExpectVector(end.Velocity(0.3f, nullptr), 1, 0, 0);
}

TEST(KRCurveSegment, SplitHalvesTraceTheWhole)
{
    std::mt19937 gen(4949);
    // The range keeps away from 0 and 1, where one part would shrink to almost nothing. The first
    // round uses exactly one half.
    std::uniform_real_distribution<float> parameter(0.05f, 0.95f);
    for (int32_t round = 0; round < 40; ++round) {
        TSegment s;
        RandomSegment(gen, s);
        const double tolerance = 1e-5 * SegmentSize(s);
        const float t = round == 0 ? 0.5f : parameter(gen);
        TKRCurveData left, middle, right;
        // left to middle covers the original from 0 to t, and middle to right covers it from t to
        // 1.
        s.a.SplitSegment(t, s.b, left, middle, right);
        EXPECT_TRUE(left.GetLocation().IsEqual(s.p[0], 0));
        EXPECT_TRUE(right.GetLocation().IsEqual(s.p[3], 0));
        const TKRVector3f split = s.a.PositionAt(t, s.b);
        EXPECT_TRUE(middle.GetLocation().IsEqual(split, static_cast<float>(tolerance)));
        EXPECT_TRUE(left.PositionAt(1, middle).IsEqual(split, static_cast<float>(tolerance)));
        EXPECT_TRUE(middle.PositionAt(1, right).IsEqual(s.p[3], static_cast<float>(tolerance)));
        // u runs along one part and is mapped back to the whole. With t = 0.5 and u = 0.5 the two
        // parts are compared at 0.25 and 0.75.
        for (float u : {0.1f, 0.3f, 0.5f, 0.8f, 1.0f}) {
            const TKRVector3f l = left.PositionAt(u, middle);
            const TKRVector3f r = middle.PositionAt(u, right);
            EXPECT_TRUE(l.IsEqual(s.a.PositionAt(t * u, s.b), static_cast<float>(tolerance)));
            EXPECT_TRUE(
                r.IsEqual(s.a.PositionAt(t + (1 - t) * u, s.b), static_cast<float>(tolerance)));
        }
    }
}

TEST(KRCurveSegment, SplitKeysKindsAndOuterHandles)
{
    TKRCurveData a, b;
    a.SetKey(2);
    b.SetKey(6);
    SetPoint(a, {0, 0, 0}, {0, -2, 0}, {1, 1, 0});
    SetPoint(b, {4, 0, 0}, {-1, 1, 0}, {0, 3, 0});
    a.MakeSmooth(); // keeps the incoming handle, turns the outgoing one opposite
    b.MakeSymmetric();
    TKRCurveData left, middle, right;
    a.SplitSegment(0.25f, b, left, middle, right);
    EXPECT_EQ(left.GetKey(), 2.0f);
    EXPECT_EQ(right.GetKey(), 6.0f);
    // The new key is interpolated with the same t as the curve: 6 * 0.25 + 2 * 0.75 = 3.
    EXPECT_EQ(middle.GetKey(), 6.0f * 0.25f + (1 - 0.25f) * 2.0f);
    EXPECT_EQ(left.GetKind(), kSmoothPoint);
    EXPECT_EQ(middle.GetKind(), kCornerPoint);
    EXPECT_EQ(right.GetKind(), kSymmetricPoint);
    // Splitting changes the inner handles. The outer ones belong to the neighbouring segments and
    // must stay exactly as they were, or those curves would move.
    EXPECT_TRUE(left.GetPrevDirection().IsEqual(a.GetPrevDirection(), 0));
    EXPECT_EQ(left.GetPrevLength(), a.GetPrevLength());
    EXPECT_EQ(right.GetNextLength(), b.GetNextLength());
    // Smooth and symmetric ends keep opposite handles.
    TKRVector3f opposite = left.GetPrevDirection();
    opposite.Negate();
    EXPECT_TRUE(left.GetNextDirection().IsEqual(opposite, 0));
    opposite = right.GetPrevDirection();
    opposite.Negate();
    EXPECT_TRUE(right.GetNextDirection().IsEqual(opposite, 0));
}

} // namespace
