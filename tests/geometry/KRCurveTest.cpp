/*
 * Builds curve points and curves by hand and compares what they compute with values worked out
 * beforehand. Points are set up as local TKRCurveData objects and handed to InsertPoint, which
 * keeps copies ordered by key. PrepareSegments then fills in the samples and lengths that the
 * sampler and the searches by key read, so the builder functions call it last. Values that are
 * stored, copied or computed by the same steps are compared exactly, while results of searches and
 * splits get a tolerance. The last tests write points as tokens, read them back and feed the
 * reader broken blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KRCurve.h"
#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "KRToken.h"
#include "support/StreamTestSupport.h"

namespace {

// Gives the direction a coupled handle must have on the other side. Negating a zero component
// yields -0, which still compares equal to 0.
TKRVector3f Opposite(const TKRVector3f& v) { return TKRVector3f(-v.x, -v.y, -v.z); }

TEST(KRCurveData, NewPointAndHandleCoupling)
{
    TKRCurveData p;
    EXPECT_EQ(p.GetKind(), kSmoothPoint);
    EXPECT_EQ(p.GetKey(), 0.0f);
    EXPECT_TRUE(p.GetLocation().IsEqual(TKRVector3f::kZero, 0));
    EXPECT_TRUE(p.GetPrevDirection().IsEqual(TKRVector3f::kNegUnitX, 0));
    EXPECT_TRUE(p.GetNextDirection().IsEqual(TKRVector3f::kUnitX, 0));
    EXPECT_EQ(p.GetPrevLength(), 1.0f);
    EXPECT_EQ(p.GetNextLength(), 1.0f);
    EXPECT_EQ(p.GetSegmentLength(), 0.0f);
    EXPECT_EQ(p.GetDistanceScale(), 1.0f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(p.GetUpVector(i).IsEqual(TKRVector3f::kUnitZ, 0));
    EXPECT_TRUE(p.GetNextControl().IsEqual(TKRVector3f(1, 0, 0), 0));
    EXPECT_TRUE(p.GetPrevControl().IsEqual(TKRVector3f(-1, 0, 0), 0));

    // Smooth: directions coupled, lengths free.
    p.SetNextControl({0, 3, 0});
    // The control is absolute and is stored as direction and length from the location. From the
    // origin, (0, 3, 0) becomes unit y with length 3, and only the direction is mirrored to the
    // other side.
    EXPECT_TRUE(p.GetNextDirection().IsEqual(TKRVector3f::kUnitY, 0));
    EXPECT_EQ(p.GetNextLength(), 3.0f);
    EXPECT_TRUE(p.GetPrevDirection().IsEqual(TKRVector3f::kNegUnitY, 0));
    EXPECT_EQ(p.GetPrevLength(), 1.0f);
    p.SetPrevLength(3);
    EXPECT_EQ(p.GetNextLength(), 3.0f);
    // The value 3 just set matches the next length already there, so it could not reveal a
    // coupling. The 5 can, because the next length has to stay 3.
    p.SetPrevLength(5);
    EXPECT_EQ(p.GetNextLength(), 3.0f);

    // At the location itself only the length changes.
    p.SetNextControl(p.GetLocation());
    // A zero offset has no direction to normalise, so the last one, unit y, has to survive.
    EXPECT_EQ(p.GetNextLength(), 0.0f);
    EXPECT_EQ(p.GetPrevLength(), 5.0f);
    EXPECT_TRUE(p.GetNextDirection().IsEqual(TKRVector3f::kUnitY, 0));

    TKRCurveData s;
    s.SetLocation({1, 1, 0});
    s.MakeSymmetric();
    s.SetPrevLength(3);
    EXPECT_EQ(s.GetNextLength(), 3.0f);
    // The zero length is mirrored as well, while the directions stay those the point was created
    // with.
    s.SetNextControl(s.GetLocation());
    EXPECT_EQ(s.GetNextLength(), 0.0f);
    EXPECT_EQ(s.GetPrevLength(), 0.0f);
    EXPECT_TRUE(s.GetPrevDirection().IsEqual(TKRVector3f::kNegUnitX, 0));
    // Seen from the location (1, 1, 0) this control is the offset (0, 4, 0). Length 4 goes to both
    // sides, and the next direction becomes the negated unit y.
    s.SetPrevControl({1, 5, 0});
    EXPECT_EQ(s.GetNextLength(), 4.0f);
    EXPECT_TRUE(s.GetNextDirection().IsEqual(TKRVector3f::kNegUnitY, 0));

    TKRCurveData c;
    c.MakeCorner();
    // On a corner neither direction nor length may cross over to the other side.
    c.SetNextDirection(TKRVector3f::kUnitZ);
    EXPECT_TRUE(c.GetPrevDirection().IsEqual(TKRVector3f::kNegUnitX, 0));
    c.SetNextLength(9);
    EXPECT_EQ(c.GetPrevLength(), 1.0f);
}

TEST(KRCurveData, KindChanges)
{
    TKRCurveData p;
    p.MakeCorner();
    // A corner keeps both controls as given. They are not opposite each other, so the later change
    // to smooth has to realign a side for the check on directions to hold.
    p.SetPrevControl({-1, -1, 0});
    p.SetNextControl({0, 2, 0});
    p.MakeLinear();
    EXPECT_EQ(p.GetKind(), kLinearPoint);
    EXPECT_EQ(p.GetPrevLength(), 0.0f);
    EXPECT_EQ(p.GetNextLength(), 0.0f);
    p.ToggleCorner();
    EXPECT_EQ(p.GetKind(), kSmoothPoint);
    EXPECT_TRUE(p.GetNextDirection().IsEqual(Opposite(p.GetPrevDirection()), 0));
    p.ToggleCorner();
    EXPECT_EQ(p.GetKind(), kCornerPoint);
    // Set while the point is still a corner, so only this side gets the 2. Becoming symmetric then
    // takes the previous side's length for both.
    p.SetPrevLength(2);
    p.ToggleSymmetric();
    EXPECT_EQ(p.GetKind(), kSymmetricPoint);
    EXPECT_EQ(p.GetNextLength(), 2.0f);
    EXPECT_TRUE(p.GetNextDirection().IsEqual(Opposite(p.GetPrevDirection()), 0));
    // Leaving symmetric leads to corner, whatever the kind was before. From linear the same toggle
    // leads to symmetric, as the last lines check.
    p.ToggleSymmetric();
    EXPECT_EQ(p.GetKind(), kCornerPoint);
    p.MakeLinear();
    p.ToggleSymmetric();
    EXPECT_EQ(p.GetKind(), kSymmetricPoint);
}

TEST(KRCurveData, CopyFromTakesTheListedFields)
{
    TKRCurveData a, b;
    a.SetKey(4);
    a.SetLocation({1, 2, 3});
    b.SetLocation({5, 0, 0});
    b.SetPrevControl({5, 4, 0});
    a.MakeCorner();
    a.SetNextControl({1, 9, 6});
    // The derived data has to exist before cloning, otherwise the checks below could not tell
    // copied fields from fields left at their defaults.
    a.PrepareSegment(b, nullptr);
    a.ComputeUpVectors(&b, nullptr, false);
    ASSERT_GT(a.GetSamplePositions().GetCount(), 1u);

    std::unique_ptr<TKRCurveData> copy(a.Clone());
    EXPECT_EQ(copy->GetKey(), 4.0f);
    EXPECT_EQ(copy->GetKind(), kCornerPoint);
    EXPECT_TRUE(copy->GetNextControl().IsEqual(a.GetNextControl(), 0));
    EXPECT_EQ(copy->GetSegmentLength(), a.GetSegmentLength());
    EXPECT_EQ(copy->GetSamplePositions().GetCount(), a.GetSamplePositions().GetCount());
    EXPECT_EQ(copy->GetSampleNormals().GetCount(), a.GetSampleNormals().GetCount());
    // Cumulative lengths, sample parameters and up vectors are not carried over, although the
    // samples and normals are. A clone needs its segment prepared again before its arrays match
    // one another.
    EXPECT_EQ(copy->GetCumulativeLengths().GetCount(), 0u);
    EXPECT_EQ(copy->GetSampleParameters().GetCount(), 0u);
    EXPECT_TRUE(copy->GetUpVector(3).IsEqual(TKRVector3f::kUnitZ, 0));
    EXPECT_FALSE(a.GetUpVector(3).IsEqual(TKRVector3f::kUnitZ, 0));
    // Copied samples without their parameters still give a parameter within the segment.
    const float t = copy->ParameterAtDistance(1, b);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
}

// A straight path along x from 0 to 10, handles a third of the way: uniform speed.
void MakeStraightPath(TKRCurve& curve, float length)
{
    // The second key equals the length, so keys can be read as distances along the path. Evenly
    // spaced controls give constant speed: for length 10 they lie at 3.33 and 6.67, and parameter
    // 0.5 falls on x = 5.
    TKRCurveData a, b;
    a.SetNextControl({length / 3, 0, 0});
    b.SetKey(length);
    b.SetLocation({length, 0, 0});
    b.SetPrevControl({2 * length / 3, 0, 0});
    curve.InsertPoint(a);
    curve.InsertPoint(b);
    // Has to follow both insertions, since a segment's samples depend on the point after it.
    curve.PrepareSegments();
}

void MakeHalfCircle(TKRCurveData& a, TKRCurveData& b)
{
    // With radius 1 the handles are 4/3 long, so that the curve passes through the top of the
    // circle: at parameter 0.5 its y is 3/4 * 4/3 = 1. Locations are set before the controls,
    // which are measured from them.
    a.MakeCorner();
    b.MakeCorner();
    a.SetLocation({-1, 0, 0});
    a.SetNextControl({-1, 4.0f / 3, 0});
    b.SetLocation({1, 0, 0});
    b.SetPrevControl({1, 4.0f / 3, 0});
}

TEST(KRCurveData, SamplesOfStraightAndBentSegments)
{
    TKRCurve straight;
    MakeStraightPath(straight, 10);
    // A segment stores its start and leaves its end to the next point, so a straight one needs a
    // single sample. The last point starts no segment and has none.
    EXPECT_EQ(straight.GetPoint(0)->GetSamplePositions().GetCount(), 1u);
    EXPECT_EQ(straight.GetPoint(1)->GetSamplePositions().GetCount(), 0u);
    EXPECT_EQ(straight.CountSamples(), 1u);
    EXPECT_EQ(straight.GetPoint(0)->GetSegmentLength(), 10.0f);

    // A half circle: strongly bent at every level of halving.
    TKRCurveData a, b;
    MakeHalfCircle(a, b);
    a.SampleSegment(b, 0, 0, 1);
    const uint32_t count = a.GetSamplePositions().GetCount();
    EXPECT_GT(count, 8u);
    // Halving from depth 0 down to depth 11 can give at most 2^11 = 2048 pieces.
    EXPECT_LE(count, 2048u);
    EXPECT_EQ(a.GetSampleParameters().GetCount(), count);
    // The halving stops at depth 11: from depth 8 exactly 2^3 pieces.
    a.SampleSegment(b, 8, 0, 1);
    // Each piece records the parameter where it starts: 0, 0.125 and so on up to 0.875. The end
    // parameter 1 is not stored.
    ASSERT_EQ(a.GetSamplePositions().GetCount(), 8u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(a.GetSampleParameters()[i], i / 8.0f) << i;
    // At the depth limit the range is not split again, leaving one sample at its start, 0.25.
    a.SampleSegment(b, 11, 0.25f, 0.5f);
    ASSERT_EQ(a.GetSamplePositions().GetCount(), 1u);
    EXPECT_EQ(a.GetSampleParameters()[0], 0.25f);

    // Lengths add up along the samples and on to the next point.
    a.PrepareSegment(b, nullptr);
    const TKRValueArray<TKRVector3f>& positions = a.GetSamplePositions();
    const TKRValueArray<float>& lengths = a.GetCumulativeLengths();
    // The first sample lies at distance 0 and gets no entry, so lengths[i - 1] is the distance of
    // sample i.
    ASSERT_EQ(lengths.GetCount() + 1, positions.GetCount());
    float walked = 0;
    for (uint32_t i = 1; i < positions.GetCount(); ++i) {
        walked += positions[i].Distance(positions[i - 1]);
        // Exact equality works only while both sides add the same chords in the same order.
        EXPECT_EQ(lengths[i - 1], walked);
    }
    // The stretch from the last sample to the next point counts in the segment length but has no
    // entry among the cumulative lengths.
    walked += b.GetLocation().Distance(positions[positions.GetCount() - 1]);
    EXPECT_EQ(a.GetSegmentLength(), walked);
    EXPECT_EQ(a.GetSampleNormals().GetCount(), positions.GetCount());
    // Without a previous segment the first normal is half the normal acceleration.
    const TKRVector3f first = a.GetSampleNormals()[0];
    TKRVector3f half = a.NormalAcceleration(0, b);
    half = half / 2.0f;
    EXPECT_TRUE(first.IsEqual(half, 0));
}

TEST(KRCurveData, FaultCasesGiveFiniteResults)
{
    // Normals before the segment was measured: a length of 0 evaluates at parameter 0.
    TKRCurveData a, b;
    MakeHalfCircle(a, b);
    a.SampleSegment(b, 8, 0, 1);
    // SampleSegment alone does not measure the segment, so its length is still 0 here and a
    // division by it would not give finite normals.
    a.ComputeSampleNormals(b, nullptr);
    ASSERT_EQ(a.GetSampleNormals().GetCount(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        const TKRVector3f& n = a.GetSampleNormals()[i];
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << i;
    }
    EXPECT_TRUE(a.GetSampleNormals()[1].IsEqual(a.NormalAcceleration(0, b), 0));

    // A segment that is one point: coincident bracket positions estimate 0.
    TKRCurveData p, q;
    p.MakeLinear();
    q.MakeLinear();
    // Both locations are the origin and both handles have length 0, so every parameter gives the
    // same position and a distance says nothing about where to look.
    p.PrepareSegment(q, nullptr);
    // Distances outside the segment end up at its ends: -1 at parameter 0, and 1, which is beyond
    // the length 0, at parameter 1.
    EXPECT_NEAR(p.ParameterAtDistance(-1, q), 0, 1e-4);
    EXPECT_NEAR(p.ParameterAtDistance(1, q), 1, 1e-4);
}

TEST(KRCurve, PathDistancesAndTheSampler)
{
    TKRCurve path;
    MakeStraightPath(path, 10);
    TKRCurveData* a = nullptr;
    TKRCurveData* b = nullptr;
    // Starts at a value no lookup here returns, so an index left unwritten would show.
    int32_t index = -5;
    EXPECT_NEAR(path.FindSegmentAtKey(5, a, b, index), 0.5, 1e-4);
    EXPECT_EQ(a, path.GetPoint(0));
    EXPECT_EQ(b, path.GetPoint(1));
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(path.PositionAtKey(2.5f).x, 2.5, 1e-3);
    // Past the last key the last point comes back as a and b is null. A caller has to check b
    // before evaluating a segment.
    EXPECT_EQ(path.FindSegmentAtKey(20, a, b, index), 0.0f);
    EXPECT_EQ(a, path.GetPoint(1));
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(path.PositionAtKey(20).IsEqual(TKRVector3f(10, 0, 0), 0));
    TKRCurve empty;
    EXPECT_EQ(empty.FindSegmentAtKey(1, a, b, index), 0.0f);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(index, -1);

    // Three points: the walk visits the first segment's samples, the second's (the
    // distance becoming the second point's key), then the last point.
    TKRCurve curve;
    TKRCurveData p0, p1, p2;
    p0.MakeCorner();
    p0.SetNextControl({0, 4, 0});
    p1.SetKey(100);
    p1.SetLocation({4, 0, 0});
    p1.MakeCorner();
    p1.SetPrevControl({4, 4, 0});
    p1.SetNextControl({6, 0, 0});
    p2.SetKey(200);
    p2.SetLocation({9, 0, 0});
    p2.SetPrevControl({7, 0, 0});
    // Inserted out of order on purpose: the keys 0, 100 and 200 decide the positions, so
    // GetPoint(0) is the copy of p0.
    curve.InsertPoint(p2);
    curve.InsertPoint(p0);
    curve.InsertPoint(p1);
    curve.PrepareSegments();
    // Set on the curve's own point, because changing p0 after insertion would not reach the copy.
    // The sampler doubles each chord of this segment from here on.
    curve.GetPoint(0)->SetDistanceScale(2);
    const uint32_t first = curve.GetPoint(0)->GetSamplePositions().GetCount();
    ASSERT_GT(first, 1u);
    // The controls of the second segment lie on the x axis at 4, 6, 7 and 9, so it is straight and
    // keeps only its start.
    ASSERT_EQ(curve.GetPoint(1)->GetSamplePositions().GetCount(), 1u);
    TKRCurveSampler sampler(curve);
    ASSERT_TRUE(sampler.IsValid());
    float distance = -1;
    // Reading the current sample does not advance the walk; the distance comes back through the
    // argument.
    EXPECT_TRUE(sampler.Current(distance).IsEqual(TKRVector3f::kZero, 0));
    EXPECT_EQ(distance, 0.0f);
    float expected = 0;
    const TKRValueArray<TKRVector3f>& samples = curve.GetPoint(0)->GetSamplePositions();
    for (uint32_t i = 1; i < first; ++i) {
        const TKRVector3f at = sampler.Next(distance);
        expected += samples[i].Distance(samples[i - 1]) * 2;
        EXPECT_TRUE(at.IsEqual(samples[i], 0));
        EXPECT_EQ(distance, expected);
    }
    EXPECT_TRUE(sampler.Next(distance).IsEqual(TKRVector3f(4, 0, 0), 0));
    EXPECT_EQ(distance, 100.0f);
    EXPECT_TRUE(sampler.Next(distance).IsEqual(TKRVector3f(9, 0, 0), 0));
    EXPECT_TRUE(sampler.IsValid());
    // The last point still counts as a valid position. Only the step beyond it ends the walk.
    sampler.Next(distance);
    EXPECT_FALSE(sampler.IsValid());
    EXPECT_FALSE(TKRCurveSampler(empty).IsValid());
}

TEST(KRCurve, InsertPointByKeyAndCopies)
{
    TKRCurve curve;
    EXPECT_EQ(curve.GetAlignment(), 0x616C676Eu);
    EXPECT_EQ(curve.GetFactor(), 0.5f);
    EXPECT_FALSE(curve.IsLinear());
    TKRCurveData p;
    // The four keys cover the empty curve, a place before the first point, one in between and one
    // after the last. The same p is reused, which works only because the curve keeps copies.
    for (float key : {5.0f, 1.0f, 3.0f, 9.0f}) {
        p.SetKey(key);
        p.SetLocation({key, key * 2, 0});
        curve.InsertPoint(p);
    }
    ASSERT_EQ(curve.CountPoints(), 4u);
    EXPECT_EQ(curve.GetPoint(0)->GetKey(), 1.0f);
    EXPECT_EQ(curve.GetPoint(1)->GetKey(), 3.0f);
    EXPECT_EQ(curve.GetPoint(3)->GetKey(), 9.0f);
    EXPECT_NE(curve.GetPoint(3), &p);
    // An equal key overwrites.
    p.SetKey(3);
    p.SetLocation({3, -1, 0});
    // The index returned is that of the point replaced, and the count stays at 4.
    EXPECT_EQ(curve.InsertPoint(p), 1);
    EXPECT_EQ(curve.CountPoints(), 4u);
    EXPECT_EQ(curve.GetPoint(1)->GetLocation().y, -1.0f);

    curve.SetLinear(true);
    curve.SetFactor(0.25f);
    curve.SetAlignment(0x41424344);
    std::unique_ptr<TKRCurve> source(new TKRCurve);
    source->CopyFrom(curve);
    TKRCurve copy;
    copy.CopyFrom(*source);
    EXPECT_NE(copy.GetPoint(0), source->GetPoint(0));
    // Destroying the source first shows that the copy owns its points; shared ones would be gone
    // by the reads below.
    source.reset();
    ASSERT_EQ(copy.CountPoints(), 4u);
    EXPECT_TRUE(copy.IsLinear());
    EXPECT_EQ(copy.GetFactor(), 0.25f);
    EXPECT_EQ(copy.GetAlignment(), 0x41424344u);
    EXPECT_EQ(copy.ValueAtX(9), 18.0f);
    // Copying a curve onto itself must not clear the points before they are read.
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.CountPoints(), 4u);
    // Clearing also resets the linear flag and the alignment, not just the points.
    copy.Clear();
    EXPECT_EQ(copy.CountPoints(), 0u);
    EXPECT_FALSE(copy.IsLinear());
    EXPECT_EQ(copy.GetAlignment(), 0x616C676Eu);
}

// A function curve through the locations, smooth points with the handles given.
void MakeFunctionCurve(TKRCurve& curve)
{
    // For the first point the offset (2, 1.5, 0) has length 2.5 and gives the direction (0.8, 0.6,
    // 0). SetNextLength then shortens it to 1.5, putting the control at (1.2, 0.9, 0). The x of
    // the controls rises along both segments, so each x between the ends belongs to exactly one
    // parameter.
    const TKRVector3f locations[] = {{0, 0, 0}, {10, 5, 0}, {14, -2, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        TKRCurveData p;
        p.SetKey(static_cast<float>(i));
        p.SetLocation(locations[i]);
        TKRVector3f ahead = locations[i];
        ahead += TKRVector3f(2, 1.5f - i, 0);
        p.SetNextControl(ahead);
        p.SetNextLength(1.5f + i);
        curve.InsertPoint(p);
    }
    curve.PrepareSegments();
}

TEST(KRCurve, ValuesAtX)
{
    TKRCurve curve;
    EXPECT_EQ(curve.ValueAtX(3), 0.0f);
    MakeFunctionCurve(curve);
    // At a point's x its own y, on both sides of a pair.
    EXPECT_EQ(curve.ValueAtX(0), 0.0f);
    EXPECT_EQ(curve.ValueAtX(10), 5.0f);
    EXPECT_EQ(curve.ValueAtX(14), -2.0f);
    // Outside the points' x range: the nearer end point.
    EXPECT_EQ(curve.ValueAtX(-3), 0.0f);
    EXPECT_EQ(curve.ValueAtX(100), -2.0f);
    TKRCurveData* a = nullptr;
    TKRCurveData* b = nullptr;
    int32_t index = 0;
    // The search is accurate in x only to about 0.001, but ValueAtX gets its y from the same
    // parameter, which is why the two y values can be compared exactly.
    const float t = curve.ParameterAtX(4, a, b, index);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(a->PositionAt(t, *b).x, 4, 0.001);
    EXPECT_EQ(curve.ValueAtX(4), a->PositionAt(t, *b).y);

    curve.SetLinear(true);
    // In linear mode the parameter is the plain fraction in x: (12 - 10) / (14 - 10) = 0.5. The
    // value is then 5 + 0.5 * (-2 - 5) = 1.5.
    EXPECT_EQ(curve.ParameterAtX(12, a, b, index), 0.5f);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(curve.ValueAtX(12), 1.5f);

    TKRCurve single;
    TKRCurveData only;
    only.SetLocation({3, 7, 0});
    single.InsertPoint(only);
    EXPECT_EQ(single.ValueAtX(3), 7.0f);
    EXPECT_EQ(single.ValueAtX(-50), 7.0f);

    // Two points of equal x: fraction 0, no division by zero.
    TKRCurve upright;
    TKRCurveData low, high;
    low.SetLocation({1, 2, 0});
    high.SetKey(1);
    high.SetLocation({1, 5, 0});
    upright.InsertPoint(low);
    upright.InsertPoint(high);
    upright.SetLinear(true);
    EXPECT_EQ(upright.FindSegmentAtX(1, a, b, index), 0.0f);
    EXPECT_EQ(upright.ValueAtX(1), 2.0f);
}

TEST(KRCurve, ParameterAtXEndsWhereTheToleranceIsOutOfReach)
{
    // At x near 1e5 neighbouring floats lie 0.0078 apart: 0.001 cannot be reached.
    TKRCurve curve;
    TKRCurveData a, b;
    a.SetLocation({100000, 0, 0});
    a.SetNextControl({133333.3f, 0, 0});
    b.SetKey(1);
    b.SetLocation({200000, 0, 0});
    b.SetPrevControl({166666.7f, 0, 0});
    curve.InsertPoint(a);
    curve.InsertPoint(b);
    TKRCurveData* pa = nullptr;
    TKRCurveData* pb = nullptr;
    int32_t index = 0;
    const float x = 123456.79f;
    const float t = curve.ParameterAtX(x, pa, pb, index);
    // The margin of 0.02 leaves room for two steps between neighbouring floats, but not for three.
    EXPECT_NEAR(pa->PositionAt(t, *pb).x, x, 0.02);
    // Being off by more than 0.001 shows that the tolerance was never met. The search therefore
    // needs a second way to end, or it would loop forever on such values.
    EXPECT_GT(std::fabs(pa->PositionAt(t, *pb).x - x), 0.001f);
}

TEST(KRCurve, RemovePointAtTakesThePointOutAndFreesIt)
{
    TKRCurve curve;
    MakeFunctionCurve(curve);
    TKRCurveData* first = curve.GetPoint(0);
    TKRCurveData* middle = curve.GetPoint(1);
    TKRCurveData* last = curve.GetPoint(2);
    // The block header lies directly before the point's address. Checking the in-use tag first
    // proves that the header was found, which gives the change to the free tag its meaning.
    const auto* header = reinterpret_cast<const KRBlockHeader*>(
        reinterpret_cast<uintptr_t>(middle) - KRMemBlockHeaderSize);
    ASSERT_EQ(header->tag, KRPoolBlockInUse);
    EXPECT_TRUE(curve.RemovePointAt(1));
    EXPECT_EQ(header->tag, KRPoolBlockFree) << "destroyed, not only forgotten";
    ASSERT_EQ(curve.CountPoints(), 2u);
    // The neighbours keep their addresses: removal closes the gap in the list without moving or
    // copying the points.
    EXPECT_EQ(curve.GetPoint(0), first);
    EXPECT_EQ(curve.GetPoint(1), last);

    // Outside the points nothing changes.
    for (uint32_t index : {2u, 7u, 0xFFFFFFFFu})
        EXPECT_FALSE(curve.RemovePointAt(index)) << index;
    EXPECT_EQ(curve.CountPoints(), 2u);

    // Emptied from the back, so that each index is still valid when used. Index 0 is then refused,
    // as the curve has no points left.
    EXPECT_TRUE(curve.RemovePointAt(1));
    EXPECT_TRUE(curve.RemovePointAt(0));
    EXPECT_EQ(curve.CountPoints(), 0u);
    EXPECT_FALSE(curve.RemovePointAt(0));
}

TEST(KRCurve, InsertPointAtXKeepsTheShape)
{
    TKRCurve curve;
    MakeFunctionCurve(curve);
    EXPECT_EQ(curve.InsertPointAtX(-1), -1);
    EXPECT_EQ(curve.InsertPointAtX(15), -1);
    EXPECT_EQ(curve.CountPoints(), 3u);

    // The old segment, kept aside.
    std::unique_ptr<TKRCurveData> oldA(curve.GetPoint(1)->Clone());
    // Inserting splits the segment and changes the handles of both neighbours, so the comparison
    // needs clones made beforehand.
    std::unique_ptr<TKRCurveData> oldB(curve.GetPoint(2)->Clone());
    TKRCurveData* a = nullptr;
    TKRCurveData* b = nullptr;
    int32_t index = 0;
    // Taken before the insertion, because afterwards x = 12.5 is a point of its own and no longer
    // inside the old segment.
    const float t = curve.ParameterAtX(12.5f, a, b, index);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(curve.InsertPointAtX(12.5f), 2);
    ASSERT_EQ(curve.CountPoints(), 4u);
    const TKRCurveData& left = *curve.GetPoint(1);
    const TKRCurveData& middle = *curve.GetPoint(2);
    const TKRCurveData& right = *curve.GetPoint(3);
    const float size = 14;
    const float tolerance = 1e-5f * size;
    EXPECT_TRUE(middle.GetLocation().IsEqual(oldA->PositionAt(t, *oldB), tolerance));
    EXPECT_NEAR(middle.GetLocation().x, 12.5, 0.001);
    // Each half runs over its own 0 to 1. With a split at t = 0.4, u = 0.5 on the left half is 0.2
    // on the old segment, and on the right half 0.4 + 0.6 * 0.5 = 0.7.
    for (float u : {0.0f, 0.2f, 0.5f, 0.7f, 1.0f}) {
        EXPECT_TRUE(left.PositionAt(u, middle).IsEqual(oldA->PositionAt(t * u, *oldB), tolerance));
        EXPECT_TRUE(right.GetLocation().IsEqual(oldB->GetLocation(), 0));
        EXPECT_TRUE(middle.PositionAt(u, right).IsEqual(oldA->PositionAt(t + (1 - t) * u, *oldB),
                                                        tolerance));
    }
    // The key is blended between the neighbours' keys 1 and 2 by the same parameter, which keeps
    // the keys in order.
    EXPECT_EQ(middle.GetKey(), 2 * t + (1 - t) * 1);
    EXPECT_EQ(curve.GetPoint(3)->GetSamplePositions().GetCount(), 0u);

    // Linear mode: the new point lies on the straight line.
    TKRCurve line;
    MakeFunctionCurve(line);
    line.SetLinear(true);
    EXPECT_EQ(line.InsertPointAtX(4), 1);
    ASSERT_EQ(line.CountPoints(), 4u);
    // x = 4 is 0.4 of the way from (0, 0) to (10, 5), which gives y = 2 and, between the keys 0
    // and 1, the key 0.4.
    const TKRVector3f& on = line.GetPoint(1)->GetLocation();
    EXPECT_NEAR(on.x, 4, 1e-5);
    EXPECT_NEAR(on.y, 2, 1e-5);
    EXPECT_NEAR(line.GetPoint(1)->GetKey(), 0.4, 1e-6);
    // Now between the new point (4, 2) and (10, 5): halfway, so 2 + 0.5 * 3 = 3.5, the same as on
    // the undivided line.
    EXPECT_NEAR(line.ValueAtX(7), 3.5, 1e-5);
}

TEST(KRCurveData, UpVectors)
{
    TKRCurve path;
    MakeStraightPath(path, 10);
    path.ComputeUpVectors();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(path.GetPoint(0)->GetUpVector(i).IsEqual(TKRVector3f::kUnitZ, 1e-6f)) << i;
    const TKRVector3f up = path.GetPoint(0)->UpVectorAt(0.5f, *path.GetPoint(1));
    EXPECT_TRUE(up.IsEqual(TKRVector3f(0, 0, 0.5f), 1e-6f));

    // A path going up z takes the world x as its reference.
    TKRCurveData a, b;
    // World z would be parallel to this path, and their cross product would vanish, leaving no
    // perpendicular to build on.
    a.SetNextControl({0, 0, 1});
    b.SetLocation({0, 0, 3});
    b.SetPrevControl({0, 0, 2});
    a.ComputeUpVectors(&b, nullptr, false);
    // The end point has no next point and takes its tangent from the previous one; null marks the
    // side that is absent.
    b.ComputeUpVectors(nullptr, &a, false);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(a.GetUpVector(i).IsEqual(TKRVector3f::kUnitX, 1e-6f)) << i;
        EXPECT_TRUE(b.GetUpVector(i).IsEqual(TKRVector3f::kUnitX, 1e-6f)) << i;
    }

    // A bent path: each up vector is a unit vector perpendicular to its tangent.
    TKRCurveData c, d;
    c.MakeCorner();
    c.SetNextControl({1, 0, 1});
    d.SetLocation({2, 2, 0});
    d.SetPrevControl({2, 1, 0});
    c.ComputeUpVectors(&d, nullptr, false);
    EXPECT_NEAR(c.GetUpVector(3).Length(), 1, 1e-6);
    // Slot 3 belongs to parameter 0 and slot 2 to one third, so the index falls as the parameter
    // rises. A zero dot product with the velocity there means perpendicular to the path.
    EXPECT_NEAR(c.GetUpVector(3).Dot(c.Velocity(0, &d)), 0, 1e-6);
    EXPECT_NEAR(c.GetUpVector(2).Dot(c.Velocity(0.33333334f, &d)), 0, 1e-6);
}

// ---- token form

TEST(KRCurveData, TokensAreGoldenTextAndReadBack)
{
    TKRCurveData p;
    p.MakeCorner();
    p.SetLocation({1, 2.5f, -3});
    p.SetPrevDirection({0, 1, 0});
    p.SetPrevLength(2);
    p.SetNextDirection({0.6f, 0.8f, 0});
    p.SetNextLength(0.5f);
    TKRstrstream out(KRTranscoderUTF8);
    EXPECT_EQ(p.WriteTokens(out), 0);
    // The text holds neither braces nor the point's kind. Whoever reads it back has to supply
    // both, as the lines below do.
    const std::string text = WrittenText(out);
    EXPECT_EQ("loca 1,2.5,-3\r\nprev 0,1,0,2\r\nnext 0.6,0.8,0,0.5\r\n", text);

    TextInput in("{\r\n" + text + "}\r\nrest");
    TKRCurveData back;
    // The kind has to be set before reading. A smooth point would couple the directions (0, 1, 0)
    // and (0.6, 0.8, 0), which are not opposite, and lose one of them.
    back.MakeCorner();
    EXPECT_EQ(back.ReadTokens(*in), 0);
    EXPECT_TRUE(back.GetLocation().IsEqual(p.GetLocation(), 0));
    EXPECT_TRUE(back.GetPrevDirection().IsEqual(p.GetPrevDirection(), 0));
    EXPECT_TRUE(back.GetNextDirection().IsEqual(p.GetNextDirection(), 0));
    EXPECT_EQ(back.GetPrevLength(), 2.0f);
    EXPECT_EQ(back.GetNextLength(), 0.5f);
    EXPECT_EQ("\r\nrest", in.Rest()); // the block ends at its brace

    // A stream that cannot take the first entry: its status, nothing after it.
    char small[8];
    TKRstrstreamFromBuffer full(small, sizeof small, KRTranscoderUTF8, 0);
    EXPECT_EQ(p.WriteTokens(full), KRErrFailed);
}

TEST(KRCurveData, ReadingKeysControlsAndUnknownEntries)
{
    // An absolute incoming control before the location still ends where it was given.
    TextInput in("{ pctl 5,5,0 wxyz { a 1 } loca 1,1,0 skip 3,4 }");
    TKRCurveData p;
    // The offset can only be formed once the location is known: (5, 5, 0) - (1, 1, 0) = (4, 4, 0).
    // Splitting it into direction and length rounds, hence the tolerance. Unknown entries are
    // stepped over, with their values or a nested block.
    EXPECT_EQ(p.ReadTokens(*in), 0);
    EXPECT_TRUE(p.GetLocation().IsEqual(TKRVector3f(1, 1, 0), 0));
    EXPECT_TRUE(p.GetPrevControl().IsEqual(TKRVector3f(5, 5, 0), 1e-5f));
    EXPECT_TRUE(p.GetNextDirection().IsEqual(Opposite(p.GetPrevDirection()), 0));

    TextInput next("{ loca 2,0,0 nctl 2,3,0 }");
    TKRCurveData q;
    q.MakeCorner();
    EXPECT_EQ(q.ReadTokens(*next), 0);
    EXPECT_TRUE(q.GetNextControl().IsEqual(TKRVector3f(2, 3, 0), 0));
    EXPECT_TRUE(q.GetPrevDirection().IsEqual(TKRVector3f::kNegUnitX, 0));

    // The kind couples the handles read: a symmetric point mirrors 'next'.
    TextInput handles("{ next 0,1,0,4 }");
    TKRCurveData s;
    s.MakeSymmetric();
    EXPECT_EQ(s.ReadTokens(*handles), 0);
    EXPECT_EQ(s.GetPrevLength(), 4.0f);
    EXPECT_TRUE(s.GetPrevDirection().IsEqual(TKRVector3f::kNegUnitY, 0));

    // No "{": the point stays and the status is 1.
    TextInput bare("loca 1,2,3");
    TKRCurveData untouched;
    EXPECT_EQ(untouched.ReadTokens(*bare), 1);
    EXPECT_TRUE(untouched.GetLocation().IsEqual(TKRVector3f::kZero, 0));
    TextInput nothing("");
    // An empty stream counts as a missing brace and returns 1. Once the brace has been read,
    // running out of text raises an error instead.
    EXPECT_EQ(untouched.ReadTokens(*nothing), 1);
}

TEST(KRCurveData, TruncatedAndMalformedBlocksRaise)
{
    // Text that stops early raises KRErrEndOfFile, even after a complete location if the closing
    // brace is missing. KRErrBadFormat is for text that is there but does not fit: a wrong
    // separator, an empty or non-numeric value, too few numbers (prev needs four, pctl three) or a
    // brace where an entry name belongs.
    struct {
        const char* text;
        KRErr code;
    } cases[] = {
        {"{", KRErrEndOfFile},
        {"{ loca", KRErrEndOfFile},
        {"{ loca 1,2", KRErrEndOfFile},
        {"{ loca 1,2,", KRErrEndOfFile},
        {"{ loca 1,2,3", KRErrEndOfFile},
        {"{ prev 1,0,0", KRErrEndOfFile},
        {"{ wxyz", KRErrEndOfFile},
        {"{ wxyz { a 1", KRErrEndOfFile},
        {"{ loca 1;2;3 }", KRErrBadFormat},
        {"{ loca 1,,3 }", KRErrBadFormat},
        {"{ loca x,2,3 }", KRErrBadFormat},
        {"{ prev 1,0,0 }", KRErrBadFormat},
        {"{ next 1 0 0 1 }", KRErrBadFormat},
        {"{ pctl 1,2 }", KRErrBadFormat},
        {"{ { } }", KRErrBadFormat},
    };
    for (const auto& c : cases) {
        // Every case gets a new stream and a new point, so a block abandoned halfway cannot affect
        // the next one.
        TextInput in(c.text);
        TKRCurveData p;
        EXPECT_EQ(c.code, Raised([&] { p.ReadTokens(*in); }).code) << c.text;
    }
}

} // namespace
