/*
 * Tests quaternion algebra, conversion to and from matrices and axes, roots, interpolation, arcs
 * between vectors, angles, and exponential and logarithm. The component order needs care:
 * constructors take x, y, z, w, but w lies first in memory and in the arguments of the comparison
 * helper here. As q and -q are the same rotation while comparison goes by component, expected
 * values are negated where a method picks one of the two signs. Seeded random unit quaternions
 * check the conventions, and hand-made values cover the degenerate cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "KRQuaternion.h"

namespace {

void ExpectQuaternion(const TKRQuaternionf& q, float w, float x, float y, float z,
                      float tolerance = 0)
{
    // With the default tolerance of 0 this demands equal values, though 0 and -0 still match.
    EXPECT_NEAR(q.w, w, tolerance);
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
}

TKRQuaternionf RandomUnit(std::mt19937& gen)
{
    // Four independent normal values favour no direction, so after scaling to length 1 the
    // rotations are spread evenly.
    std::normal_distribution<float> n(0, 1);
    TKRQuaternionf q(n(gen), n(gen), n(gen), n(gen));
    q.Normalize();
    return q;
}

void ExpectMatrixNear(const TKRMatrix33f& a, const TKRMatrix33f& b, float tolerance)
{
    EXPECT_TRUE(a.IsEqual(b, tolerance));
}

// Rotation about a unit axis by degrees, as (cos h, axis sin h).
TKRQuaternionf AboutAxis(const TKRVector3f& axis, double degrees)
{
    // Dividing by 360 instead of 180 gives half the angle in radians, as a quaternion needs: 70
    // degrees become about 0.611. The axis must already have length 1.
    const double h = degrees * 3.14159265358979323846 / 360;
    const float s = static_cast<float>(std::sin(h));
    return TKRQuaternionf(axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(h)));
}

TEST(KRQuaternion, LayoutConstantsAndAlgebra)
{
    const TKRQuaternionf q(1, 2, 3, 4);
    EXPECT_EQ(q.w, 4.0f);
    EXPECT_EQ(&q.w, reinterpret_cast<const float*>(&q));
    EXPECT_TRUE(TKRQuaternionf::kIdentity == TKRQuaternionf(0, 0, 0, 1));
    EXPECT_TRUE(TKRQuaterniond::kIdentity == TKRQuaterniond(0, 0, 0, 1));
    TKRQuaternionf id(5, 5, 5, 5);
    id.SetIdentity();
    EXPECT_TRUE(id == TKRQuaternionf::kIdentity);

    ExpectQuaternion(q.Conjugate(), 4, -1, -2, -3);
    // The vector part is 2 w v and the scalar part w² - |v|², here 16 - 14 = 2.
    ExpectQuaternion(q.Square(), 16 - 1 - 4 - 9, 2 * 4 * 1, 2 * 4 * 2, 2 * 4 * 3);
    ExpectQuaternion(q + q, 8, 2, 4, 6);
    ExpectQuaternion(q - q, 0, 0, 0, 0);
    TKRQuaternionf s = q;
    s *= 0.5f;
    ExpectQuaternion(s, 2, 0.5f, 1, 1.5f);
    TKRVector3f v;
    q.GetVector(v);
    EXPECT_TRUE(v.IsEqual(TKRVector3f(1, 2, 3), 0));
    // The product's vector part takes b × a: (i)(j) = -k here.
    ExpectQuaternion(TKRQuaternionf(1, 0, 0, 0) * TKRQuaternionf(0, 1, 0, 0), 0, 0, 0, -1);

    TKRQuaternionf zero(0, 0, 0, 0);
    // A zero quaternion has no direction, so it becomes the identity instead of dividing by 0.
    zero.Normalize();
    EXPECT_TRUE(zero == TKRQuaternionf::kIdentity);
    TKRQuaternionf n(0, 3, 0, 4);
    n.Normalize();
    ExpectQuaternion(n, 0.8f, 0, 0.6f, 0, 1e-7f);
}

TEST(KRQuaternion, IsEqualComparesComponentByComponent)
{
    const TKRQuaternionf w1(0, 0, 0, 1), x1(1, 0, 0, 0);
    EXPECT_FALSE(w1.IsEqual(x1, 0.5f));
    EXPECT_TRUE(w1.IsEqual(w1, 0));
    // The largest component difference is 0.1, so 0.11 accepts and 0.09 rejects.
    EXPECT_TRUE(w1.IsEqual(TKRQuaternionf(0.1f, -0.1f, 0, 0.9f), 0.11f));
    EXPECT_FALSE(w1.IsEqual(TKRQuaternionf(0.1f, -0.1f, 0, 0.9f), 0.09f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A comparison with NaN is false, so even identical NaN components under a wide tolerance are
    // not equal.
    EXPECT_FALSE(TKRQuaternionf(nan, 0, 0, 1).IsEqual(TKRQuaternionf(nan, 0, 0, 1), 10));
}

TEST(KRQuaternion, ConventionsOnRandomUnitQuaternions)
{
    std::mt19937 gen(50);
    int32_t checkedRoots = 0;
    for (int32_t round = 0; round < 200; ++round) {
        const TKRQuaternionf a = RandomUnit(gen), b = RandomUnit(gen);
        // ToAxes (a × b) is ToMatrix (a) · ToMatrix (b).
        TKRMatrix33f ma, mb, mab;
        a.ToMatrix(ma);
        b.ToMatrix(mb);
        (a * b).ToMatrix(mab);
        ExpectMatrixNear(mab, ma * mb, 1e-6f);

        // Near w = -1 the root divides by a small 2 w', which multiplies the float
        // rounding of |a| = 1 by 1 / (2 (1 + w)); the double type covers that part.
        if (a.w > -0.9f) {
            EXPECT_TRUE(a.Sqrt().Square().IsEqual(a, 1e-6f));
        }
        TKRQuaterniond wide(a.x, a.y, a.z, a.w);
        // The widened components have length 1 only to float precision. Without this step the
        // 1e-12 check would measure that error instead of the root.
        wide.Normalize();
        EXPECT_TRUE(wide.Sqrt().Square().IsEqual(wide, 1e-12)) << wide.w;

        TKRQuaternionf s;
        s.Slerp(0, a, b);
        EXPECT_TRUE(s.IsEqual(a, 1e-6f));
        s.Slerp(1, a, b);
        const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
        TKRQuaternionf end = b;
        // Slerp takes the shorter way round, so for a negative dot product it ends at -b, which is
        // the same rotation as b.
        if (dot < 0)
            end *= -1.0f;
        EXPECT_TRUE(s.IsEqual(end, 1e-6f));

        // The roots of FromAxes lose precision near 0: only well inside.
        if (std::fabs(a.w) >= 0.05f && std::fabs(a.x) >= 0.05f && std::fabs(a.y) >= 0.05f &&
            std::fabs(a.z) >= 0.05f) {
            ++checkedRoots;
            TKRVector3f i, j, k;
            a.ToAxes(i, j, k);
            TKRQuaternionf back;
            back.FromAxes(i, j, k);
            TKRQuaternionf expected = a;
            // FromAxes returns the quaternion with positive w, because axes alone cannot tell q
            // from -q.
            if (a.w < 0)
                expected *= -1.0f;
            EXPECT_TRUE(back.IsEqual(expected, 1e-5f));
            TKRQuaternionf fromMatrix;
            fromMatrix.FromMatrix(ma);
            EXPECT_TRUE(fromMatrix == back);
        }
    }
    // Makes sure the filter on small components has let enough of the 200 rounds through for the
    // check to mean something.
    EXPECT_GT(checkedRoots, 50);
}

TEST(KRQuaternion, RootsOfHalfTurns)
{
    // Here 1 + w is 0, so the usual formula would divide by 0; the quaternion is returned as it
    // is.
    ExpectQuaternion(TKRQuaternionf(0, 0, 0, -1).Sqrt(), 0, 0, 0, -1);
    // The half of a quarter turn about x.
    const TKRQuaternionf quarter = AboutAxis({1, 0, 0}, 90);
    EXPECT_TRUE(quarter.Sqrt().IsEqual(AboutAxis({1, 0, 0}, 45), 1e-6f));
    // A half turn about z, whose root is a quarter turn: cos 45° and sin 45° are both about
    // 0.7071.
    const TKRQuaterniond d = TKRQuaterniond(0, 0, 1, 0).Sqrt();
    EXPECT_NEAR(d.w, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(d.z, std::sqrt(0.5), 1e-15);
}

TEST(KRQuaternion, FromTwoVectors)
{
    TKRQuaternionf q;
    // Opposite vectors have a zero cross product and so give no axis. Both cases here settle on y,
    // and the checks fix its sign as well, although either sign would be the same rotation.
    q.FromTwoVectors({0, 0, 1}, {0, 0, -1});
    ExpectQuaternion(q, 0, 0, -1, 0);
    q.FromTwoVectors({1, 0, 0}, {-1, 0, 0});
    ExpectQuaternion(q, 0, 0, 1, 0);

    // The matrix of the result turns a into b.
    std::mt19937 gen(5050);
    std::normal_distribution<float> n(0, 1);
    for (int32_t round = 0; round < 50; ++round) {
        TKRVector3f a(n(gen), n(gen), n(gen)), b(n(gen), n(gen), n(gen));
        a.Normalize(0.0f);
        b.Normalize(0.0f);
        q.FromTwoVectors(a, b);
        TKRMatrix33f m;
        q.ToMatrix(m);
        TKRVector3f turned;
        KRMultiply(turned, m, a);
        EXPECT_TRUE(turned.IsEqual(b, 1e-5f));
        TKRQuaternionf withAxis;
        // The lengths 3 and 0.5 must not matter, and the extra axis has no effect as long as the
        // two vectors are not opposite.
        withAxis.FromTwoVectorsAxis(a * 3.0f, b * 0.5f, {0, 0, 1});
        EXPECT_TRUE(withAxis.IsEqual(q, 1e-6f));
    }
    TKRQuaternionf opposite;
    // For opposite vectors the extra axis is used, scaled to length 1: a half turn about z, with w
    // = 0 and z = 1.
    opposite.FromTwoVectorsAxis({0, 2, 0}, {0, -1, 0}, {0, 0, 4});
    ExpectQuaternion(opposite, 0, 0, 0, 1);

    TKRQuaternionf arc;
    // The centre maps to (0, 0, 1) and (0.5, 0) to a point 30° away on the unit sphere, so the
    // result holds the cosine and sine of 15° about y.
    arc.FromArcball({0, 0}, {0.5f, 0});
    ExpectQuaternion(arc, 0.9659f, 0, 0.2588f, 0, 1e-4f);
    // From outside the unit circle the point lies on the sphere's equator.
    arc.FromArcball({0, 0}, {2, 0});
    ExpectQuaternion(arc, std::sqrt(0.5f), 0, std::sqrt(0.5f), 0, 1e-6f);
}

TEST(KRQuaternion, AnglesAxisAngleAndScaling)
{
    const TKRVector3f z(0, 0, 1);
    const TKRQuaternionf seventy = AboutAxis(z, 70);
    const TKRAngle angle = seventy.GetAngle();
    EXPECT_NEAR(angle.GetDegrees(), 70, 1e-4);
    EXPECT_EQ(angle.Turns(), 0);
    // The angle carries no sign; turning by -70 degrees is 70 degrees about the opposite axis.
    EXPECT_NEAR(AboutAxis(z, -70).GetAngle().GetDegrees(), 70, 1e-4);

    TKRAngle a;
    a.SetDegrees(70);
    TKRQuaternionf fromAngle;
    fromAngle.FromAxisAngle(z, a);
    EXPECT_TRUE(fromAngle.IsEqual(seventy, 1e-6f));
    // The axis is not normalized: length 2 doubles the vector part, so callers must pass a unit
    // axis to get a rotation.
    fromAngle.FromAxisAngle({0, 0, 2}, a);
    EXPECT_NEAR(fromAngle.z, 2 * seventy.z, 1e-6);

    TKRQuaternionf half = seventy;
    half.ScaleAngle(0.5f);
    EXPECT_TRUE(half.IsEqual(AboutAxis(z, 35), 1e-5f));
    TKRQuaternionf twice = seventy;
    twice.ScaleAngle(2.0f);
    EXPECT_TRUE(twice.IsEqual(AboutAxis(z, 140), 1e-5f));
    TKRQuaternionf identity = TKRQuaternionf::kIdentity;
    // The identity has no axis to scale about and must come back unchanged rather than as NaN.
    identity.ScaleAngle(3.0f);
    EXPECT_TRUE(identity == TKRQuaternionf::kIdentity);
    TKRQuaterniond wide(0, std::sin(0.6), 0, std::cos(0.6));
    wide.ScaleAngle(0.5);
    EXPECT_NEAR(wide.y, std::sin(0.3), 1e-6);
}

TEST(KRQuaternion, ExpAndLog)
{
    const float h = 0.4f;
    const TKRQuaternionf q(0, 0, std::sin(h), std::cos(h));
    const TKRQuaternionf log = q.Log();
    // The vector part of the logarithm is the axis times the half angle h. For this unit
    // quaternion w is expected to be 1.
    ExpectQuaternion(log, 1, 0, 0, h, 1e-6f);
    // Exp multiplies by e^w, so the input is built with w = 0 to get the unit quaternion q back.
    EXPECT_TRUE(TKRQuaternionf(0, 0, h, 0).Exp().IsEqual(q, 1e-6f));
    // A vector part of length 0: e^w alone.
    ExpectQuaternion(TKRQuaternionf(0, 0, 0, 2).Exp(), std::exp(2.0f), 0, 0, 0);
    // A vector part as short as 1e-6 is treated as zero, which avoids dividing by its length; the
    // check is exact.
    ExpectQuaternion(TKRQuaternionf(1e-6f, 0, 0, 1).Log(), 1, 0, 0, 0);
}

} // namespace
