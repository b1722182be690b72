/*
 * Tests planes stored as a normal, two in-plane axes and a distance, then affine transforms and a
 * cubic segment. A point lies on a plane when normal · point + distance is 0, so the plane z = 1
 * has distance -1. The transform tests fix the order of concatenation, the result of inverting a
 * singular matrix, and that the output may be one of the operands.
 */
#include <gtest/gtest.h>

#include "KRPlane.h"
#include "KRTransform3f.h"

namespace {

void PlaneExpectVector(const TKRVector3f& v, float x, float y, float z, float tolerance = 0)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(KRPlane, ConstructorsAndAxes)
{
    // The normal is scaled to length 1, but the distance is taken as given: (0, 0, 3) then yields
    // 3 - 1 = 2.
    const TKRPlane p({0, 0, 2}, -1);
    PlaneExpectVector(p.GetNormal(), 0, 0, 1);
    PlaneExpectVector(p.GetUAxis(), 1, 0, 0);
    PlaneExpectVector(p.GetVAxis(), 0, 1, 0);
    EXPECT_EQ(p.GetDistance(), -1.0f);
    EXPECT_EQ(p.SignedDistance({5, 5, 3}), 2.0f);

    // A normal along y has no y × N: the axis falls back to z.
    const TKRPlane y({0, 3, 0}, 0);
    PlaneExpectVector(y.GetUAxis(), 0, 0, 1);
    PlaneExpectVector(y.GetVAxis(), 1, 0, 0);
    // A zero normal stays zero instead of becoming NaN, and the u axis uses the same fallback.
    const TKRPlane zero({0, 0, 0}, 4);
    PlaneExpectVector(zero.GetNormal(), 0, 0, 0);
    PlaneExpectVector(zero.GetUAxis(), 0, 0, 1);

    TKRPlane q({1, 1, 1}, 0);
    q.SetFromPointAndAxes({1, 2, 3}, {2, 0, 0}, {0, 5, 0});
    PlaneExpectVector(q.GetUAxis(), 1, 0, 0);
    PlaneExpectVector(q.GetVAxis(), 0, 1, 0);
    PlaneExpectVector(q.GetNormal(), 0, 0, 1);
    // The axes are normalized, their cross product is the normal, and the distance is -(normal ·
    // point) = -3.
    EXPECT_EQ(q.GetDistance(), -3.0f);

    TKRPlane moved({0, 0, 1}, 0);
    moved.MoveThrough({7, 8, 4});
    EXPECT_EQ(moved.SignedDistance({0, 0, 4}), 0.0f);
    EXPECT_EQ(moved.GetDistance(), -4.0f);
    // == looks at the normal and the distance only.
    EXPECT_FALSE(moved == q);
    TKRPlane same({0, 0, 1}, -4);
    EXPECT_TRUE(same == moved);
    EXPECT_FALSE(TKRPlane({0, 0, 1}, -3) == moved);
}

TEST(KRPlane, ProjectionIntersectionAndCoordinates)
{
    const TKRPlane p({0, 0, 1}, -1); // z = 1
    TKRVector3f out;
    PlaneExpectVector(p.ProjectPoint({4, 4, 7}, out), 4, 4, 1);
    PlaneExpectVector(out, 4, 4, 1);

    EXPECT_TRUE(p.IntersectLine({0, 0, 5}, {0, 0, -1}, out));
    PlaneExpectVector(out, 0, 0, 1);
    // On failure the output is still written: it receives the start point of the line.
    EXPECT_FALSE(p.IntersectLine({0, 0, 5}, {1, 0, 0}, out));
    PlaneExpectVector(out, 0, 0, 5);
    out.Set(9, 9, 9);
    // The 9s show that the start point is really stored. A slope of 5e-5 against the plane counts
    // as parallel, while 1e-4 below does not.
    EXPECT_FALSE(p.IntersectLine({0, 0, 5}, {1, 0, 5e-5f}, out));
    PlaneExpectVector(out, 0, 0, 5);
    // The plane is reached backwards, at (1 - 5) / 1e-4 = -40000 times the direction, so a line
    // and not a ray is intersected.
    EXPECT_TRUE(p.IntersectLine({0, 0, 5}, {1, 0, 1e-4f}, out));
    EXPECT_NEAR(out.z, 1, 1e-6);

    const TKRPlane through({1, 2, 2}, 0);
    // 1 * 2 + 2 * (-1) + 2 * 0 = 0, so the point lies in the plane and two coordinates are enough
    // to restore it.
    const TKRVector3f inPlane(2, -1, 0);
    TKRVector2f c;
    through.ToPlaneCoordinates(inPlane, c);
    through.FromPlaneCoordinates(c, out);
    PlaneExpectVector(out, 2, -1, 0, 1e-6f);
}

TEST(KRTransform3f, ApplyConcatAndInverse)
{
    TKRTransform3f identity;
    EXPECT_TRUE(identity.IsIdentity());
    TKRTransform3f offset;
    // The first three vectors are the matrix columns, the last is the translation. Even 1e-30
    // there stops it from being the identity.
    offset.Set({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1e-30f});
    EXPECT_FALSE(offset.IsIdentity());
    EXPECT_TRUE(offset != identity);

    TKRTransform3f a, b;
    a.Set({0, 1, 0}, {-1, 0, 0}, {0, 0, 2}, {1, 2, 3});
    b.Set({1, 1, 0}, {0, 1, 0}, {0, 0.5f, 1}, {-4, 0, 0.5f});
    const TKRVector3f p(0.5f, -1, 2);
    TKRVector3f inner, nested, direct;
    KRApplyTransform3f(inner, b, p);
    KRApplyTransform3f(nested, a, inner);
    TKRTransform3f ab;
    // The combined transform applies b first and then a, as the nested calls above do.
    KRConcatTransforms3f(ab, a, b);
    KRApplyTransform3f(direct, ab, p);
    PlaneExpectVector(direct, nested.x, nested.y, nested.z, 1e-6f);
    // The columns are the images of the axes.
    KRApplyTransform3f(direct, a, {1, 0, 0});
    PlaneExpectVector(direct, 1, 3, 3);
    TKRTransform3f alias = a;
    KRConcatTransforms3f(alias, alias, b);
    EXPECT_TRUE(alias == ab);

    TKRTransform3f shift;
    shift.Set({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3});
    TKRTransform3f inverse;
    bool ok = false;
    shift.Inverse(inverse, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(inverse.GetMatrix().IsIdentity());
    PlaneExpectVector(inverse.GetTranslation(), -1, -2, -3);
    a.Inverse(inverse, nullptr);
    KRConcatTransforms3f(ab, inverse, a);
    EXPECT_TRUE(ab.GetMatrix().IsEqual(TKRMatrix33f::kIdentity, 1e-6f));
    PlaneExpectVector(ab.GetTranslation(), 0, 0, 0, 1e-6f);

    TKRTransform3f singular;
    singular.Set({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3});
    ok = true;
    // With a flag the failed inverse is the full identity. With a null flag only the matrix is the
    // identity and the translation is still negated, so the two ways of calling give different
    // results.
    singular.Inverse(inverse, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(inverse.IsIdentity());
    singular.Inverse(inverse, nullptr);
    EXPECT_TRUE(inverse.GetMatrix().IsIdentity());
    PlaneExpectVector(inverse.GetTranslation(), -1, -2, -3);
    // This must come last, since it overwrites the singular transform used above.
    singular.Inverse(singular, nullptr);
    PlaneExpectVector(singular.GetTranslation(), -1, -2, -3);
}

TEST(KRCubicSegment3f, HandlesAreTheTangentsThemselves)
{
    // The inner points are start + tangent = 0 + 1 and end - tangent = 3 - 1. No factor of 1/3 is
    // applied to the tangents.
    const TKRCubicSegment3f s({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0});
    PlaneExpectVector(s.GetPoint(0), 0, 0, 0);
    PlaneExpectVector(s.GetPoint(1), 1, 0, 0);
    PlaneExpectVector(s.GetPoint(2), 2, 0, 0);
    PlaneExpectVector(s.GetPoint(3), 3, 0, 0);
}

} // namespace
