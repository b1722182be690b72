/*
 * Checks the fixed size vectors, the resizable TKRVectorNf and TKRVectorNd, and the free functions
 * for cross product, interpolation and dot product. The typed tests run one body for six fixed
 * types, building values with Make, whose zeros past the second component let the same expected
 * lengths hold in each dimension. Where rounding is part of the contract, the expected value
 * repeats the same operations in the same type instead of using a decimal literal. The later tests
 * cover what differs by dimension and how the resizable vectors manage their storage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "KRVector.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every fixed vector follows the same rules; V(1, 2) fills the first two components
// and leaves the rest 0.
template <class V> V Make(double a, double b)
{
    V v;
    for (int32_t i = 0; i < V::Dimension(); ++i)
        v[i] = 0;
    // Indexing yields a reference, so it is stripped to get the element type for the cast; a float
    // vector thus receives a rounded value.
    v[0] = static_cast<typename std::remove_reference<decltype(v[0])>::type>(a);
    v[1] = static_cast<typename std::remove_reference<decltype(v[0])>::type>(b);
    return v;
}

template <class V> class FixedVector : public ::testing::Test {
};
using FixedVectorTypes =
    ::testing::Types<TKRVector2f, TKRVector2d, TKRVector3f, TKRVector3d, TKRVector4f, TKRVector4d>;
TYPED_TEST_SUITE(FixedVector, FixedVectorTypes);

TYPED_TEST(FixedVector, NormalizeOnlyWhenEpsilonIsBelowTheLength)
{
    using V = TypeParam;
    using T = typename std::remove_reference<decltype(V()[0])>::type;
    V v = Make<V>(3, 4);
    EXPECT_TRUE(v.Normalize(static_cast<T>(4.9)));
    // Scaled by the reciprocal of the length, rounded to the element type.
    const T factor = static_cast<T>(1) / static_cast<T>(5);
    EXPECT_EQ(v[0], static_cast<T>(3) * factor);
    EXPECT_EQ(v[1], static_cast<T>(4) * factor);
    EXPECT_NEAR(v[0], 0.6, 1e-7);
    EXPECT_NEAR(v[1], 0.8, 1e-7);

    V same = Make<V>(3, 4);
    EXPECT_FALSE(same.Normalize(static_cast<T>(5)));
    EXPECT_EQ(same[0], 3);
    EXPECT_EQ(same[1], 4);

    // One NaN component makes the length NaN, and an ordered comparison with NaN is false, so the
    // vector is refused even at epsilon 0 and keeps its 1.
    V nan = Make<V>(kNaN, 1);
    EXPECT_FALSE(nan.Normalize(static_cast<T>(0)));
    EXPECT_EQ(nan[1], 1);

    V zero = Make<V>(0, 0);
    // On failure the fallback is stored and the answer is still false, so the return value tells
    // whether the direction came from the vector itself.
    EXPECT_FALSE(zero.NormalizeOr(V::kUnitY, static_cast<T>(0)));
    EXPECT_TRUE(zero.IsEqual(V::kUnitY, 0));
    V ok = Make<V>(0, 2);
    EXPECT_TRUE(ok.NormalizeOr(V::kUnitX, static_cast<T>(1e-5)));
    EXPECT_TRUE(ok.IsEqual(V::kUnitY, 0));
}

TYPED_TEST(FixedVector, GetNormalizedAndSetLength)
{
    using V = TypeParam;
    using T = typename std::remove_reference<decltype(V()[0])>::type;
    const V v = Make<V>(0, -8);
    V out;
    EXPECT_EQ(v.GetNormalized(out), 8);
    EXPECT_TRUE(out.IsEqual(V::kNegUnitY, 0));
    EXPECT_EQ(v[1], -8); // the source stays

    // A zero source overwrites the output with zero instead of leaving the 7s, so a caller does
    // not go on with an old direction.
    V zeroOut = Make<V>(7, 7);
    EXPECT_EQ(V::kZero.GetNormalized(zeroOut), 0);
    EXPECT_TRUE(zeroOut.IsEqual(V::kZero, 0));

    V s = Make<V>(3, 4);
    EXPECT_TRUE(s.SetLength(static_cast<T>(10)));
    // One rounded factor, 10 / 5 = 2, scales each component, giving (6, 8). A zero vector has no
    // direction to stretch, so it is refused and stays zero.
    const T factor = static_cast<T>(10) / static_cast<T>(5);
    EXPECT_EQ(s[0], static_cast<T>(3) * factor);
    EXPECT_EQ(s[1], static_cast<T>(4) * factor);
    V z = V::kZero;
    EXPECT_FALSE(z.SetLength(static_cast<T>(3)));
    EXPECT_TRUE(z.IsEqual(V::kZero, 0));
}

TYPED_TEST(FixedVector, IsEqualExactAtZeroToleranceAndNeverForNaN)
{
    using V = TypeParam;
    using T = typename std::remove_reference<decltype(V()[0])>::type;
    const T half = static_cast<T>(0.5);
    // The tolerance applies to each component and includes its bound: a difference of 0.5 passes
    // and 0.6 fails, whichever operand is larger.
    EXPECT_TRUE(Make<V>(1, 1).IsEqual(Make<V>(1.5, 0.5), half));
    EXPECT_FALSE(Make<V>(1, 1).IsEqual(Make<V>(1.6, 1), half));
    EXPECT_FALSE(Make<V>(1.6, 1).IsEqual(Make<V>(1, 1), half));
    EXPECT_FALSE(Make<V>(1, 1).IsEqual(Make<V>(1.5, 1), 0));
    EXPECT_TRUE(Make<V>(1, 1).IsEqual(Make<V>(1, 1), 0));
    // Zero tolerance is the exact comparison: -0 equals 0, nothing equals NaN.
    EXPECT_TRUE(Make<V>(-0.0, 1).IsEqual(Make<V>(0, 1), 0));
    EXPECT_FALSE(Make<V>(kNaN, 1).IsEqual(Make<V>(kNaN, 1), 0));
    EXPECT_FALSE(Make<V>(kNaN, 1).IsEqual(Make<V>(0, 1), static_cast<T>(1e30)));
    EXPECT_FALSE(Make<V>(0, 1).IsEqual(Make<V>(kNaN, 1), static_cast<T>(1e30)));
}

TYPED_TEST(FixedVector, ClampLetsTheLowerBoundWin)
{
    using V = TypeParam;
    V v = Make<V>(0.5, 0.5);
    // The bounds are crossed, with 1 as the lower and 0 as the upper, so the result shows which
    // one has priority.
    v.Clamp(Make<V>(1, 1), Make<V>(0, 0));
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 1);
    V w = Make<V>(-3, 9);
    w.Clamp(Make<V>(-1, -1), Make<V>(2, 2));
    EXPECT_EQ(w[0], -1);
    EXPECT_EQ(w[1], 2);
    V n = Make<V>(kNaN, 0);
    n.Clamp(Make<V>(1, 1), Make<V>(2, 2));
    // NaN fails both bound comparisons and passes through, while the 0 beside it is still raised
    // to 1.
    EXPECT_TRUE(std::isnan(n[0]));
    EXPECT_EQ(n[1], 1);
}

TYPED_TEST(FixedVector, DivisionMultipliesByTheRoundedReciprocal)
{
    using V = TypeParam;
    using T = typename std::remove_reference<decltype(V()[0])>::type;
    // For each element type some numerator gives another result when divided.
    int differs = 0;
    for (int32_t k = 1; k < 200; ++k) {
        V v = Make<V>(k, -k);
        v /= static_cast<T>(49);
        // 1/49 has no exact binary form, so it is rounded here and the product is rounded again;
        // that is how a result can differ from a true division.
        const T r = static_cast<T>(1) / static_cast<T>(49);
        ASSERT_EQ(v[0], static_cast<T>(k) * r);
        ASSERT_EQ(v[1], static_cast<T>(-k) * r);
        V q = Make<V>(k, 0) / static_cast<T>(49);
        ASSERT_EQ(q[0], v[0]);
        if (v[0] != static_cast<T>(k) / static_cast<T>(49))
            ++differs;
    }
    EXPECT_GT(differs, 0);
}

TYPED_TEST(FixedVector, ArithmeticMidpointLerpAndSwap)
{
    using V = TypeParam;
    using T = typename std::remove_reference<decltype(V()[0])>::type;
    V a = Make<V>(1, 2);
    a += Make<V>(10, 20);
    a -= Make<V>(1, 1);
    a *= static_cast<T>(2);
    // Step by step: (1, 2) + (10, 20) - (1, 1) = (10, 21), doubled to (20, 42). These values are
    // exact in float, so zero tolerance holds.
    EXPECT_TRUE(a.IsEqual(Make<V>(20, 42), 0));
    EXPECT_TRUE((a * static_cast<T>(0.5)).IsEqual(Make<V>(10, 21), 0));
    EXPECT_EQ(Make<V>(1, 2).Dot(Make<V>(3, -4)), -5);
    EXPECT_EQ(Make<V>(3, 4).LengthSquared(), 25);
    EXPECT_EQ(Make<V>(3, 4).Length(), 5);
    EXPECT_EQ(Make<V>(1, 1).Distance(Make<V>(4, 5)), 5);

    V m;
    m.SetMidpoint(Make<V>(1, 2), Make<V>(4, 8));
    EXPECT_TRUE(m.IsEqual(Make<V>(2.5, 5), 0));
    V l;
    l.Lerp(Make<V>(2, 0), Make<V>(4, 10), static_cast<T>(0.25));
    EXPECT_TRUE(l.IsEqual(Make<V>(2.5, 2.5), 0));

    V s = Make<V>(1, 2);
    V t = Make<V>(3, 4);
    s.Swap(t);
    EXPECT_TRUE(s.IsEqual(Make<V>(3, 4), 0));
    EXPECT_TRUE(t.IsEqual(Make<V>(1, 2), 0));
    s.Negate();
    EXPECT_TRUE(s.IsEqual(Make<V>(-3, -4), 0));
}

TEST(KRVector, LayoutAndConstants)
{
    // The asserted sizes leave no room for padding between components. The cast from a plain float
    // array below relies on the same tight layout.
    static_assert(sizeof(TKRVector2f) == 8 && sizeof(TKRVector2d) == 16, "");
    static_assert(sizeof(TKRVector3d) == 24 && sizeof(TKRVector4f) == 16, "");
    const float floats[] = {1, 2, 3};
    TKRVector3f v(7);
    EXPECT_EQ(v.z, 7.0f);
    v = *reinterpret_cast<const TKRVector3f*>(floats);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(v[2u], 3.0f);
    EXPECT_EQ(v.Data() + 2, &v.z);
    EXPECT_EQ(TKRVector3f(TKRVector2f(1, 2), 5).z, 5.0f);
    EXPECT_EQ(TKRVector4d(TKRVector3d(1, 2, 3), 4).w, 4.0);

    EXPECT_TRUE(TKRVector4f::kNegUnitW == TKRVector4f(0, 0, 0, -1));
    EXPECT_TRUE(TKRVector3d::kUnitZ.IsEqual(TKRVector3d(0, 0, 1), 0));
    EXPECT_TRUE(TKRVector2f::kOne.IsEqual(TKRVector2f(1, 1), 0));
    EXPECT_TRUE(TKRVector3f::kNegUnitX.IsEqual(TKRVector3f(-1, 0, 0), 0));

    EXPECT_EQ(KRAngle90, 1.5707963705062866f);
    EXPECT_EQ(KRAngle180, 3.1415927410125732f);
    EXPECT_EQ(KRAngle360, 6.2831854820251465f);
    // The product is formed in double and narrowed once; a multiplication in float could end one
    // step away.
    EXPECT_EQ(KRAngle45, static_cast<float>(45 * 0.0174532925199433));
    EXPECT_EQ(KRAngle270, static_cast<float>(270 * 0.0174532925199433));
    EXPECT_EQ(KRAngle0, 0.0f);
}

TEST(KRVector, TwoVectorsAnswerLengthAndAngleInFloat)
{
    static_assert(std::is_same<decltype(TKRVector2d().Length()), float>::value, "");
    static_assert(std::is_same<decltype(TKRVector2d().Angle()), float>::value, "");
    EXPECT_EQ(TKRVector2d(1, 1e-9).Length(), 1.0f);
    EXPECT_EQ(TKRVector2d(3, 4).Length(), 5.0f);
    // The angle is that of atan2(y, x), narrowed from double, so (0, 2) gives a quarter turn and
    // (-1, 0) half a turn.
    EXPECT_EQ(TKRVector2f(0, 2).Angle(), static_cast<float>(std::atan2(2.0, 0.0)));
    EXPECT_EQ(TKRVector2d(-1, 0).Angle(), static_cast<float>(std::atan2(0.0, -1.0)));
}

TEST(KRVector, ThreeVectorExtras)
{
    EXPECT_TRUE(TKRVector3f(1.0004f, 0, 0).IsNormalized());
    EXPECT_FALSE(TKRVector3f(1.0006f, 0, 0).IsNormalized());
    EXPECT_TRUE(TKRVector3d(1.0004, 0, 0).IsNormalized());
    EXPECT_FALSE(TKRVector3d(1.0006, 0, 0).IsNormalized());
    // This vector is about 1.22 long, so the limit of 1 applies to the magnitude of each component
    // and not to the length.
    EXPECT_TRUE(TKRVector3f(0.5f, -0.5f, 0.99f).IsWithin(1.0f));
    EXPECT_FALSE(TKRVector3f(0.5f, -1.0f, 0).IsWithin(1.0f)); // strict

    // In each row v is the cross product of in and u. Where u is a unit vector, v keeps the
    // input's length: (0, 3, 0) x (0, 0, -1) = (-3, 0, 0). A zero input has no perpendicular
    // direction and yields two zero vectors.
    struct {
        TKRVector3f in, u, v;
    } cases[] = {
        {{0, 3, 0}, {0, 0, -1}, {-3, 0, 0}},
        {{0, 0, 2}, {0, 1, 0}, {-2, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        TKRVector3f u, v;
        c.in.GetPerpendiculars(u, v);
        EXPECT_TRUE(u.IsEqual(c.u, 0)) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_TRUE(v.IsEqual(c.v, 0)) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
    TKRVector3f u, v;
    TKRVector3f(1, 2, 3).GetPerpendiculars(u, v);
    const float r = 1.0f / static_cast<float>(std::sqrt(5.0));
    // Here u is (y, -x, 0) scaled by 1 / sqrt(4 + 1), and its dot product with the input is 0
    // because 2 * 1 - 1 * 2 = 0.
    EXPECT_EQ(u.x, 2.0f * r);
    EXPECT_EQ(u.y, -1.0f * r);
    EXPECT_EQ(u.z, 0.0f);
    EXPECT_NEAR(u.Dot(TKRVector3f(1, 2, 3)), 0, 1e-6);
    EXPECT_NEAR(v.Length(), std::sqrt(14.0), 1e-5);
    EXPECT_NEAR(v.Dot(u), 0, 1e-6);
}

TEST(KRVector, CrossAndTheTwoInterpolations)
{
    TKRVector3f out;
    EXPECT_TRUE(
        KRCross(out, TKRVector3f::kUnitX, TKRVector3f::kUnitY).IsEqual(TKRVector3f::kUnitZ, 0));
    TKRVector3d d;
    KRCross(d, TKRVector3d(1, 2, 3), TKRVector3d(4, 5, 6));
    EXPECT_TRUE(d.IsEqual(TKRVector3d(-3, 6, -3), 0));

    // KRLerp scales both ends and adds; the member adds a scaled difference. The two
    // round differently, and each is exactly its own form.
    const TKRVector3f a(0.1f, -3.95334816f, -3.3f);
    const TKRVector3f b(0.7f, 9.98081017f, 2.9f);
    const float t = 0.3f;
    TKRVector3f free;
    KRLerp(free, a, b, t);
    EXPECT_EQ(free.x, a.x * (1.0f - t) + b.x * t);
    EXPECT_EQ(free.y, a.y * (1.0f - t) + b.y * t);
    TKRVector3f member;
    member.Lerp(a, b, t);
    EXPECT_EQ(member.y, a.y + (b.y - a.y) * t);
    EXPECT_NE(free.y, member.y);
    // At t = 1 the first term is a times 0, so the free form returns b exactly, whereas a + (b -
    // a) could miss it by a rounding.
    EXPECT_TRUE(KRLerp(free, a, b, 1.0f).IsEqual(b, 0));
}

TEST(KRVectorN, ResizeDiscardsWhenGrowingAndKeepsWhenShrinking)
{
    TKRVectorNf v;
    EXPECT_EQ(v.Count(), 0u);
    EXPECT_EQ(v.Capacity(), 0u);
    v.Resize(3);
    *v.Element(0) = 1;
    *v.Element(1) = 2;
    *v.Element(2) = 3;
    const float* before = v.Element(0);
    // Shrinking lowers the count but keeps the array, so the pointer taken before stays valid and
    // the third value is still there when the count returns to 3.
    v.Resize(2);
    EXPECT_EQ(v.Count(), 2u);
    EXPECT_EQ(v.Capacity(), 3u);
    EXPECT_EQ(v.Element(0), before);
    EXPECT_EQ(v[1], 2.0f);
    v.Resize(3);
    EXPECT_EQ(v[2], 3.0f); // within the capacity nothing moves
    // Growing past the capacity of 3 replaces the array, so earlier values are lost and pointers
    // obtained from Element no longer apply.
    v.Resize(5);
    EXPECT_EQ(v.Count(), 5u);
    EXPECT_EQ(v.Capacity(), 5u);
    // A new array from the memory manager, filled with its new-block pattern.
    uint32_t bits = 0;
    std::memcpy(&bits, v.Element(0), 4);
    EXPECT_EQ(bits, 0xAC1DCAFEu);
    v.Free();
    EXPECT_EQ(v.Count(), 0u);
    EXPECT_EQ(v.Capacity(), 0u);
}

TEST(KRVectorN, CopyAssignCompareAndNormalize)
{
    TKRVectorNd a(3);
    // New storage is not zeroed, so a[1] would otherwise hold whatever the new block contains.
    a.SetZero();
    a[0] = 3;
    a[2] = 4;
    TKRVectorNd b(a);
    EXPECT_TRUE(b.IsEqual(a, 0));
    TKRVectorNd& self = b;
    // Self-assignment must not release or overwrite the array before copying from it.
    b = self;
    EXPECT_EQ(b[2], 4.0);
    EXPECT_TRUE(a.IsEqual(a, 0));
    TKRVectorNd shorter(2);
    shorter.SetZero();
    // Vectors of different counts are unequal however large the tolerance is.
    EXPECT_FALSE(a.IsEqual(shorter, 1e30f));
    b[1] = 0.25;
    EXPECT_FALSE(a.IsEqual(b, 0.2f));
    EXPECT_TRUE(a.IsEqual(b, 0.25f));

    EXPECT_EQ(a.LengthSquared(), 25.0);
    EXPECT_FALSE(a.Normalize(5.0f));
    EXPECT_TRUE(a.Normalize(4.9f));
    EXPECT_EQ(a[0], 3.0 * (1.0 / 5.0));
    a *= 10;
    a /= 2;
    EXPECT_EQ(a[2], 4.0 * (1.0 / 5.0) * 10 * 0.5);
    a += b;
    a -= b;
    a.Negate();
    // Adding b and taking it away again can leave a rounding error, hence the near comparison.
    EXPECT_NEAR(a[0], -3.0, 1e-12);

    TKRVectorNf c;
    c = TKRVectorNf(4);
    EXPECT_EQ(c.Count(), 4u);
}

TEST(KRVectorN, FloatAccumulation)
{
    // 1e8 + 1 is 1e8 in float, so a float sum loses the 1 that a double sum keeps.
    TKRVectorNd a(3);
    a[0] = 1e8;
    a[1] = 1;
    a[2] = -1e8;
    TKRVectorNd ones(3);
    ones[0] = ones[1] = ones[2] = 1;
    static_assert(std::is_same<decltype(KRDot(a, ones)), float>::value, "");
    // The sum is kept in float though both vectors hold doubles, so it runs 1e8, 1e8, 0.
    EXPECT_EQ(KRDot(a, ones), 0.0f);
    EXPECT_EQ(a[0] + a[1] + a[2], 1.0);

    TKRVectorNf f(3);
    f[0] = 4096;
    f[1] = 0.5f;
    f[2] = 0.5f;
    // 4096² + 0.25 + 0.25: each 0.25 is lost against 2^24 in float.
    EXPECT_EQ(f.LengthSquared(), 16777216.0f);
    EXPECT_EQ(f.Length(), 4096.0f);
}

} // namespace
