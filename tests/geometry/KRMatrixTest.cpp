/*
 * Tests the matrix classes in float and double: element access, rows and columns, comparison,
 * products, inverses, Euler angles and orthonormalizing. The 3x3 cases run as typed tests, once
 * for each element type, while the 2x2, 4x4 and aliasing cases are plain tests. Most inputs are
 * small integers, so results are exact and can be compared without a tolerance; tolerances appear
 * where reciprocals, angles or square roots come in. Flags and outputs are often preset to the
 * opposite of the expected result, so a call that forgets to write them fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "KRMatrix.h"

namespace {

// Elements are compared exactly after widening to double, so for a float matrix the expected
// numbers must be representable in float. 0 and -0 count as equal.
template <class M> void ExpectElements(const M& m, const double* expected)
{
    const int32_t n = M::RowCount() * M::ColumnCount();
    for (int32_t k = 0; k < n; ++k)
        EXPECT_EQ(m.Data()[k], expected[k]) << "element " << k;
}

// Empty fixture that only carries the element type into the typed tests. They recover the scalar
// type by removing the reference from what operator() returns.
template <class M> class Matrix33 : public ::testing::Test {
};
using Matrix33Types = ::testing::Types<TKRMatrix33f, TKRMatrix33d>;
TYPED_TEST_SUITE(Matrix33, Matrix33Types);

TYPED_TEST(Matrix33, InverseByTheAdjugate)
{
    using M = TypeParam;
    using T = typename std::remove_reference<decltype(M()(0, 0))>::type;
    const M m(2, 1, 0, 0, 3, 1, 1, 0, 1);
    // 2 * (3 * 1 - 1 * 0) - 1 * (0 * 1 - 1 * 1) = 6 + 1 = 7.
    EXPECT_EQ(m.Determinant(), 7);
    const double adjugate[] = {3, -1, 1, 1, 2, -2, -3, 1, 6};
    ExpectElements(m.Adjugate(), adjugate);

    bool ok = false;
    const M inv = m.Inverse(&ok);
    EXPECT_TRUE(ok);
    // The inverse is the adjugate times the rounded reciprocal, so element 0 is 3 * (1 / 7) and
    // not 3 / 7. The exact check pins that order of rounding; the second check ties it to the true
    // quotient.
    const T k = static_cast<T>(1) / static_cast<T>(7);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(inv.Data()[i], static_cast<T>(adjugate[i]) * k) << i;
        EXPECT_NEAR(inv.Data()[i], adjugate[i] / 7, 1e-7) << i;
    }

    // Row 1 is twice row 0, so the determinant is exactly 0. The result is then the identity, and
    // the flag, preset to true, is the sole sign of failure; without a flag argument the caller
    // gets the identity silently.
    const M singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    ok = true;
    EXPECT_TRUE(singular.Inverse(&ok).IsIdentity());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(singular.Inverse().IsIdentity());
}

TYPED_TEST(Matrix33, ComparisonsAndTheIdentity)
{
    using M = TypeParam;
    using T = typename std::remove_reference<decltype(M()(0, 0))>::type;
    M d;
    // Only the last diagonal element differs, by 0.4, so tolerances 0 and 0.3 reject it and 0.5
    // accepts it.
    d.SetDiagonal(1, 1, static_cast<T>(1.4));
    EXPECT_FALSE(M::kIdentity.IsEqual(d, 0));
    EXPECT_FALSE(M::kIdentity.IsEqual(d, static_cast<T>(0.3)));
    EXPECT_TRUE(M::kIdentity.IsEqual(d, static_cast<T>(0.5)));
    EXPECT_TRUE(M::kIdentity.IsIdentity());
    M id;
    id.SetIdentity();
    EXPECT_TRUE(id.IsIdentity());
    EXPECT_TRUE(id == M::kIdentity);
    // IsIdentity and the operators == and != use no tolerance: even 1e-30 in one element counts.
    id(1, 2) = static_cast<T>(1e-30);
    EXPECT_FALSE(id.IsIdentity());
    EXPECT_TRUE(id != M::kIdentity);

    // One argument fills all nine elements, not just the diagonal. Adding the identity makes the
    // diagonal 4, hence the trace 12.
    M all(3);
    EXPECT_EQ(all(2, 1), 3);
    EXPECT_TRUE((-all) == M(-3));
    all += M::kIdentity;
    EXPECT_EQ(all(1, 1), 4);
    EXPECT_EQ(all.Trace(), 12);
    all -= M(3);
    EXPECT_TRUE(all.IsIdentity());
    EXPECT_TRUE((M(5) - M(2)) == M(3));
    EXPECT_TRUE((M(5) + M(2)) == M(7));
    M z = M::kZero;
    EXPECT_TRUE(z == M(0));
}

TYPED_TEST(Matrix33, RowsColumnsAndTranspose)
{
    using M = TypeParam;
    using V = TKRVector3<typename std::remove_reference<decltype(M()(0, 0))>::type>;
    M m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    V v;
    m.GetRow(1, v);
    EXPECT_TRUE(v.IsEqual(V(4, 5, 6), 0));
    m.GetColumn(1, v);
    EXPECT_TRUE(v.IsEqual(V(2, 5, 8), 0));
    // RowAt gives access to the matrix's own storage, not a copy, so the address of x is that of
    // element (2, 0).
    EXPECT_EQ(&m.RowAt(2).x, m.Address(2, 0));
    V c0, c1, c2;
    m.GetColumns(c0, c1, c2);
    EXPECT_TRUE(c2.IsEqual(V(3, 6, 9), 0));
    M t = m.Transposed();
    const double transposed[] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    ExpectElements(t, transposed);
    // The target is the source here. Writing 4 into (0, 1) before the 2 there has been read would
    // lose the 2.
    m.TransposeInto(m);
    ExpectElements(m, transposed);
    m.TransposeInPlace();
    m.SetColumns(c2, c1, c0);
    const double swapped[] = {3, 2, 1, 6, 5, 4, 9, 8, 7};
    ExpectElements(m, swapped);
    // Row 0 and column 2 share element (0, 2). The column is written last, so its -1 replaces the
    // 1 from the row.
    m.SetRow(0, V(0, 0, 1));
    m.SetColumn(2, V(-1, -2, -3));
    const double set[] = {0, 0, -1, 6, 5, -2, 9, 8, -3};
    ExpectElements(m, set);
    m *= 2;
    EXPECT_EQ(m(2, 0), 18);
}

TYPED_TEST(Matrix33, EulerAnglesRoundTrip)
{
    using M = TypeParam;
    using T = typename std::remove_reference<decltype(M()(0, 0))>::type;
    M flat;
    flat.SetFromEuler(0, 0, 0, false);
    // With all angles 0 the left-handed form differs from the identity just in the sign of element
    // (2, 2). GetEuler must report that as the hand, not as a rotation.
    const double mirrored[] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    ExpectElements(flat, mirrored);
    T phi = 9, theta = 9, psi = 9;
    bool right = true;
    flat.GetEuler(phi, theta, psi, right);
    EXPECT_FALSE(right);
    EXPECT_EQ(phi, 0);
    EXPECT_EQ(theta, 0);
    EXPECT_EQ(psi, 0);

    for (bool hand : {true, false}) {
        M m;
        m.SetFromEuler(static_cast<T>(0.3), static_cast<T>(-0.7), static_cast<T>(1.1), hand);
        m.GetEuler(phi, theta, psi, right);
        EXPECT_EQ(right, hand);
        EXPECT_NEAR(phi, 0.3, 1e-6);
        EXPECT_NEAR(theta, -0.7, 1e-6);
        EXPECT_NEAR(psi, 1.1, 1e-6);
    }

    // In gimbal lock phi and psi are not apart any more; the angles found still make
    // the same matrix and lie within (-pi, pi] (3 and -3 add up past a turn).
    const T pairs[][2] = {{static_cast<T>(0.4), static_cast<T>(0.9)},
                          {static_cast<T>(3.0), static_cast<T>(-3.0)}};
    for (const auto& pair : pairs) {
        // At theta = ±90° the matrix fixes only the sum or the difference of phi and psi,
        // depending on the sign. For 3 and -3 one of them is 0 and the other has size 6, which
        // lies beyond pi and has to be brought back by a full turn to about 0.283.
        for (T sign : {static_cast<T>(1), static_cast<T>(-1)}) {
            M lock;
            lock.SetFromEuler(pair[0], sign * static_cast<T>(KRAngle90), pair[1], true);
            lock.GetEuler(phi, theta, psi, right);
            EXPECT_TRUE(right);
            EXPECT_NEAR(theta, sign * KRAngle90, 1e-6);
            EXPECT_LE(std::fabs(phi), static_cast<T>(KRAngle180));
            EXPECT_LE(std::fabs(psi), static_cast<T>(KRAngle180));
            M again;
            again.SetFromEuler(phi, theta, psi, true);
            // The angles may differ from the ones put in, so the rebuilt matrix is compared
            // instead.
            EXPECT_TRUE(again.IsEqual(lock, static_cast<T>(1e-5))) << pair[0] << " " << sign;
        }
    }
}

TYPED_TEST(Matrix33, OrthonormalizedKeepsTheFirstColumnsDirection)
{
    using M = TypeParam;
    using T = typename std::remove_reference<decltype(M()(0, 0))>::type;
    using V = TKRVector3<T>;
    M dependent;
    // The first two columns are the same, so nothing of the second remains once its part along the
    // first is removed. It comes back as zero with the flag false, while the third column is still
    // finished.
    dependent.SetColumns(V(1, 0, 0), V(1, 0, 0), V(0, 0, 1));
    bool ok = true;
    M result = dependent.Orthonormalized(&ok, 0);
    EXPECT_FALSE(ok);
    M expected;
    expected.SetColumns(V(1, 0, 0), V(0, 0, 0), V(0, 0, 1));
    EXPECT_TRUE(result == expected);

    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dist(-2, 2);
    for (int32_t round = 0; round < 30; ++round) {
        M m;
        for (int32_t k = 0; k < 9; ++k)
            m.Data()[k] = static_cast<T>(dist(gen));
        for (int32_t first = 0; first < 3; ++first) {
            const M o = m.Orthonormalized(&ok, first);
            ASSERT_TRUE(ok);
            V c[3];
            o.GetColumns(c[0], c[1], c[2]);
            for (int32_t i = 0; i < 3; ++i) {
                EXPECT_NEAR(c[i].Length(), 1, 1e-5);
                // The index wraps round, so i = 0, 1, 2 covers the pairs 0-1, 1-2 and 2-0.
                EXPECT_NEAR(c[i].Dot(c[(i + 1) % 3]), 0, 1e-4);
            }
            V original;
            m.GetColumn(first, original);
            V direction;
            original.GetNormalized(direction);
            // The chosen column is only scaled to length 1 and keeps its direction; the other two
            // are the ones that adjust to it.
            EXPECT_TRUE(c[first].IsEqual(direction, static_cast<T>(1e-6)));
        }
    }
}

TEST(KRMatrix, SetProductIsRightWhenTheResultIsAnOperand)
{
    const TKRMatrix33f a(1, 2, 3, 0, 1, 4, 5, 6, 0);
    const TKRMatrix33f b(-24, 18, 5, 20, -15, -4, -5, 4, 1);
    TKRMatrix33f c;
    c.SetProduct(a, b);
    EXPECT_TRUE(c.IsIdentity()); // b is the inverse of a
    // Each aliased call must match the result written to a separate matrix. Storing elements of
    // the result before the operands are fully read would change later sums.
    TKRMatrix33f left = a;
    left.SetProduct(left, b);
    EXPECT_TRUE(left == c);
    TKRMatrix33f right = b;
    right.SetProduct(a, right);
    EXPECT_TRUE(right == c);
    TKRMatrix33f square;
    square.SetProduct(a, a);
    TKRMatrix33f both = a;
    both.SetProduct(both, both);
    EXPECT_TRUE(both == square);
    EXPECT_TRUE(a * b == c);
    EXPECT_EQ(square(0, 0), 1 * 1 + 2 * 0 + 3 * 5);

    TKRMatrix44d p(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Exchanging two rows twice restores them, so the square is the identity, also when all three
    // matrices are the same object.
    TKRMatrix44d q = p;
    q.SetProduct(q, q);
    for (int32_t k = 0; k < 16; ++k)
        EXPECT_EQ(q.Data()[k], TKRMatrix44d::kIdentity.Data()[k]);
}

TEST(KRMatrix, MultiplyRowsByAVector)
{
    const TKRMatrix33f m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    TKRVector3f out;
    EXPECT_TRUE(KRMultiply(out, m, TKRVector3f(1, 0, 0)).IsEqual(TKRVector3f(1, 4, 7), 0));
    TKRVector3f v(1, 1, 1);
    // Output and input vector are the same. If x were stored as 6 before row 1 is evaluated, y
    // would be 4 * 6 + 5 + 6 = 35 instead of 15.
    KRMultiply(v, m, v);
    EXPECT_TRUE(v.IsEqual(TKRVector3f(6, 15, 24), 0));
}

TEST(KRMatrix, TwoByTwo)
{
    const TKRMatrix22d m(4, 7, 2, 6);
    EXPECT_EQ(m.Determinant(), 10.0);
    EXPECT_EQ(m.Trace(), 10.0);
    bool ok = false;
    const TKRMatrix22d inv = m.Inverse(ok);
    EXPECT_TRUE(ok);
    const double k = 1.0 / 10.0;
    const double expected[] = {6 * k, -7 * k, -2 * k, 4 * k};
    ExpectElements(inv, expected);
    EXPECT_NEAR(inv(0, 0), 0.6, 1e-15);
    EXPECT_NEAR(inv(0, 1), -0.7, 1e-15);
    EXPECT_NEAR(inv(1, 0), -0.2, 1e-15);
    EXPECT_NEAR(inv(1, 1), 0.4, 1e-15);
    const double identity[] = {1, 0, 0, 1};
    // A singular 2x2 matrix also yields the identity with the flag false. This overload takes the
    // flag by reference, unlike the pointer of the 3x3 one.
    ExpectElements(TKRMatrix22f(1, 2, 2, 4).Inverse(ok), identity);
    EXPECT_FALSE(ok);
    const double adj[] = {6, -7, -2, 4};
    ExpectElements(m.Adjugate(), adj);

    TKRMatrix22d fromFloat(0, 0, 0, 0);
    fromFloat = TKRMatrix22f(0.1f, 2, 3, 4);
    // Widening keeps the rounding of 0.1f; the double 0.1 would be a different number.
    EXPECT_EQ(fromFloat(0, 0), static_cast<double>(0.1f));
    EXPECT_EQ(fromFloat(1, 1), 4.0);
    TKRMatrix22f t = TKRMatrix22f(1, 2, 3, 4).Transposed();
    EXPECT_EQ(t(0, 1), 3.0f);
    EXPECT_EQ((t * TKRMatrix22f::kIdentity)(1, 0), 2.0f);
}

TEST(KRMatrix, FourByFourDouble)
{
    const TKRMatrix44d m(1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2);
    EXPECT_EQ(m.Determinant(), 72.0);
    EXPECT_EQ(m.Trace(), 13.0);
    EXPECT_EQ(TKRMatrix44d::kIdentity.Determinant(), 1.0);
    const TKRMatrix44d swap(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // One row exchange is an odd permutation, so the sign of the determinant turns.
    EXPECT_EQ(swap.Determinant(), -1.0);

    TKRMatrix44f f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    TKRMatrix44f g;
    f.TransposeInto(g);
    EXPECT_EQ(g(0, 3), 13.0f);
    f.SetRow(3, TKRVector4f(0, 0, 0, 1));
    f.SetColumn(0, TKRVector4f(-1, -2, -3, -4));
    // Element (3, 0) belongs to both the new row and the new column; the column was set later and
    // wins.
    EXPECT_EQ(f(3, 0), -4.0f);
    EXPECT_EQ(f(3, 3), 1.0f);
    EXPECT_EQ(f(0, 1), 2.0f);
}

} // namespace
