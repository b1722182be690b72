/*
 * Tests the matrix inverse functions for 2x2, 3x3 and 4x4 floats: exact results on small numbers,
 * agreement between methods, and residuals on seeded random matrices. Two rules run through the
 * cases: a failed inverse returns false and leaves the output untouched, and the output may be the
 * input itself. Small helpers compare by bits, by value or within a tolerance, and others build
 * random input with a bounded condition number. A local Gauss-Jordan routine serves as the
 * reference for the pivot rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "KRMatrixInverse.h"

namespace {

template <class M> bool SameBits(const M& a, const M& b)
{
    // Bit comparison tells 0 from -0 and lets equal NaN patterns match, which a comparison with ==
    // would not. It reads sizeof(M) bytes from Data(), so M must hold nothing but its elements.
    return std::memcmp(a.Data(), b.Data(), sizeof(M)) == 0;
}

// Equal element by element (0 and -0 alike).
template <class M> bool MatrixInverseSameValues(const M& a, const M& b)
{
    for (int32_t k = 0; k < M::RowCount() * M::ColumnCount(); ++k)
        if (!(a.Data()[k] == b.Data()[k]))
            return false;
    return true;
}

// Gives the output a known pattern before a call that should fail, so that a single element
// written by that call shows up in SameBits.
template <class M> M Filled(float value)
{
    M m;
    for (int32_t k = 0; k < M::RowCount() * M::ColumnCount(); ++k)
        m.Data()[k] = value;
    return m;
}

template <class M> void ExpectNearIdentity(const M& m, double tolerance)
{
    // The tolerance is absolute per element, so callers pass a product whose target entries are 0
    // and 1, not an inverse of unknown size.
    for (int32_t i = 0; i < M::RowCount(); ++i)
        for (int32_t j = 0; j < M::ColumnCount(); ++j)
            EXPECT_NEAR(m(i, j), i == j ? 1.0 : 0.0, tolerance) << i << "," << j;
}

template <class M> void ExpectNear(const M& a, const M& b, double tolerance)
{
    for (int32_t k = 0; k < M::RowCount() * M::ColumnCount(); ++k)
        EXPECT_NEAR(a.Data()[k], b.Data()[k], tolerance) << "element " << k;
}

TEST(KRMatrixInverse, TwoByTwo)
{
    TKRMatrix22f out = Filled<TKRMatrix22f>(9);
    ASSERT_TRUE(KRInverse22(TKRMatrix22f(2, 0, 0, 4), out));
    EXPECT_TRUE(MatrixInverseSameValues(out, TKRMatrix22f(0.5f, 0, 0, 0.25f)));
    out = Filled<TKRMatrix22f>(9);
    // The determinant is 1 * 4 - 2 * 2 = 0 exactly, so the call fails and the 9s must survive.
    EXPECT_FALSE(KRInverse22(TKRMatrix22f(1, 2, 2, 4), out));
    EXPECT_TRUE(SameBits(out, Filled<TKRMatrix22f>(9)));
    TKRMatrix22f self(4, 7, 2, 6);
    ASSERT_TRUE(KRInverse22(self, self));
    // The determinant is 4 * 6 - 7 * 2 = 10. The expected values multiply by the rounded
    // reciprocal, because 6 * (1 / 10) and 6 / 10 may differ in the last bit and the comparison is
    // exact.
    const float k = 1.0f / 10.0f;
    EXPECT_TRUE(MatrixInverseSameValues(self, TKRMatrix22f(6 * k, -7 * k, -2 * k, 4 * k)));
}

TEST(KRMatrixInverse, SingularThreeByThreeLeavesTheOutputAlone)
{
    // Rows 0 and 1 are equal, so elimination turns one of them into exact zeros and no pivot is
    // left for the last column. By then rows have already been changed, which is why the aliased
    // calls below matter: working directly in the output would destroy the input before the
    // failure is known.
    const TKRMatrix33f equalRows(1, 2, 3, 1, 2, 3, 0, 5, 1);
    TKRMatrix33f out = Filled<TKRMatrix33f>(-7);
    EXPECT_FALSE(KRInverse33(equalRows, out));
    EXPECT_TRUE(SameBits(out, Filled<TKRMatrix33f>(-7)));
    EXPECT_FALSE(KRInverse33GaussJordan(equalRows, out));
    EXPECT_TRUE(SameBits(out, Filled<TKRMatrix33f>(-7)));

    // Alias: a failed inverse of itself keeps the matrix.
    TKRMatrix33f self = equalRows;
    EXPECT_FALSE(KRInverse33GaussJordan(self, self));
    EXPECT_TRUE(SameBits(self, equalRows));
    EXPECT_FALSE(KRInverse33(self, self));
    EXPECT_TRUE(SameBits(self, equalRows));
}

TEST(KRMatrixInverse, ThreeByThree)
{
    const TKRMatrix33f m(2, 1, 0, 0, 3, 1, 1, 0, 1);
    TKRMatrix33f adj;
    ASSERT_TRUE(KRInverse33(m, adj));
    // KRInverse33 and the member Inverse must agree to the last bit, so a change in the order of
    // operations in just one of them breaks this line. Gauss-Jordan rounds differently and is held
    // to 1e-6 instead.
    EXPECT_TRUE(SameBits(adj, m.Inverse()));
    TKRMatrix33f self = m;
    ASSERT_TRUE(KRInverse33(self, self));
    EXPECT_TRUE(SameBits(self, adj));
    TKRMatrix33f gj;
    ASSERT_TRUE(KRInverse33GaussJordan(m, gj));
    ExpectNear(gj, adj, 1e-6);
    self = m;
    ASSERT_TRUE(KRInverse33GaussJordan(self, self));
    EXPECT_TRUE(SameBits(self, gj));

    // The pivot of column 0 is row 1: the exchange makes it work.
    const TKRMatrix33f swap(0, 1, 0, 1, 0, 0, 0, 0, 1);
    ASSERT_TRUE(KRInverse33GaussJordan(swap, gj));
    EXPECT_TRUE(MatrixInverseSameValues(gj, swap));
}

// Gauss-Jordan on plain arrays with a chosen tie rule, to show which rule the
// library follows where the two give different roundings.
TKRMatrix33f ReferenceGaussJordan(const TKRMatrix33f& m, bool tiesKeepEarlier)
{
    float a[3][3], b[3][3];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            // The work is done in copies. There is no test for a zero pivot, so callers must pass
            // an invertible matrix.
            a[i][j] = m(i, j);
            b[i][j] = i == j ? 1.0f : 0.0f;
        }
    for (int32_t i = 0; i < 3; ++i) {
        int32_t p = i;
        for (int32_t j = i + 1; j < 3; ++j) {
            const float x = std::fabs(a[p][i]), y = std::fabs(a[j][i]);
            // With |2| and |-2| in column 0, x < y is false and row 0 stays the pivot, while x <=
            // y is true and row 1 takes over. Without ties both rules choose the same row.
            if (tiesKeepEarlier ? x < y : x <= y)
                p = j;
        }
        for (int32_t j = 0; j < 3; ++j) {
            std::swap(a[i][j], a[p][j]);
            std::swap(b[i][j], b[p][j]);
        }
        // The reciprocal is taken before the loop, since scaling the row turns a[i][i] itself into
        // about 1.
        const float r = 1.0f / a[i][i];
        for (int32_t j = 0; j < 3; ++j) {
            b[i][j] *= r;
            a[i][j] *= r;
        }
        for (int32_t row = 0; row < 3; ++row) {
            if (row == i)
                continue;
            // The factor must be saved first: the inner loop overwrites a[row][i] when j reaches
            // i, and later columns would then use the wrong factor.
            const float f = a[row][i];
            for (int32_t j = 0; j < 3; ++j) {
                b[row][j] -= b[i][j] * f;
                a[row][j] -= a[i][j] * f;
            }
        }
    }
    return TKRMatrix33f(b[0][0], b[0][1], b[0][2], b[1][0], b[1][1], b[1][2], b[2][0], b[2][1],
                        b[2][2]);
}

TEST(KRMatrixInverse, PivotTiesKeepTheEarlierRow)
{
    // Column 0 holds 2, -2 and 1; taking row 1 instead rounds differently.
    const TKRMatrix33f m(2, 0.1f, 0.7f, -2, 0.3f, 0.9f, 1, 0.35f, 0.2f);
    const TKRMatrix33f earlier = ReferenceGaussJordan(m, true);
    const TKRMatrix33f later = ReferenceGaussJordan(m, false);
    // Guards the test itself: if both tie rules gave the same bits, the comparison below could not
    // tell which one the library follows.
    ASSERT_FALSE(SameBits(earlier, later));
    TKRMatrix33f out;
    ASSERT_TRUE(KRInverse33GaussJordan(m, out));
    EXPECT_TRUE(SameBits(out, earlier));
}

TEST(KRMatrixInverse, FourByFourGaussJordan)
{
    TKRMatrix44f out;
    ASSERT_TRUE(KRInverse44GaussJordan(TKRMatrix44f::kIdentity, out));
    EXPECT_TRUE(MatrixInverseSameValues(out, TKRMatrix44f::kIdentity));
    // Column 0 is all zeros, so the very first pivot search finds nothing.
    TKRMatrix44f zeroColumn(0, 1, 2, 3, 0, 5, 6, 7, 0, 9, 1, 2, 0, 4, 5, 7);
    out = Filled<TKRMatrix44f>(3);
    EXPECT_FALSE(KRInverse44GaussJordan(zeroColumn, out));
    EXPECT_TRUE(SameBits(out, Filled<TKRMatrix44f>(3)));
    const TKRMatrix44f m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1);
    TKRMatrix44f self = m;
    ASSERT_TRUE(KRInverse44GaussJordan(self, self));
    ExpectNearIdentity(m * self, 1e-6);
}

TEST(KRMatrixInverse, RigidAndSimilarity)
{
    // 90° about z for row vectors, then translated by (1, 2, 3).
    const TKRMatrix44f rigid(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    TKRMatrix44f inv;
    ASSERT_TRUE(KRInverseRigid44(rigid, inv));
    EXPECT_TRUE(MatrixInverseSameValues(rigid * inv, TKRMatrix44f::kIdentity));
    // The rotation part is transposed and the translation becomes -t times that transpose: (1, 2,
    // 3) maps to (2, -1, 3), negated (-2, 1, -3). Values are compared instead of bits because
    // negating a zero may give -0.
    EXPECT_TRUE(MatrixInverseSameValues(
        inv, TKRMatrix44f(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1)));
    TKRMatrix44f self = rigid;
    ASSERT_TRUE(KRInverseRigid44(self, self));
    EXPECT_TRUE(SameBits(self, inv));

    const TKRMatrix44f scaled(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 0, 0, 1);
    ASSERT_TRUE(KRInverseSimilarity44(scaled, inv));
    // Scale 2 inverts to 0.5, and the translation 4 becomes -4 * 0.5 = -2.
    EXPECT_TRUE(MatrixInverseSameValues(
        inv, TKRMatrix44f(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -2, 0, 0, 1)));
    self = scaled;
    ASSERT_TRUE(KRInverseSimilarity44(self, self));
    EXPECT_TRUE(SameBits(self, inv));

    // The first row has length 0, so there is no scale to invert. The NaN variant must fail as
    // well. The output is filled once, and the last check covers both calls.
    const TKRMatrix44f flat(0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 0, 0, 1);
    inv = Filled<TKRMatrix44f>(5);
    EXPECT_FALSE(KRInverseSimilarity44(flat, inv));
    TKRMatrix44f nan = flat;
    nan(0, 0) = std::nanf("");
    EXPECT_FALSE(KRInverseSimilarity44(nan, inv));
    EXPECT_TRUE(SameBits(inv, Filled<TKRMatrix44f>(5)));
}

// An orthogonal n × n matrix from random plane rotations, in double.
template <int32_t N> void RandomOrthogonal(std::mt19937& gen, double (&q)[N][N])
{
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    for (int32_t i = 0; i < N; ++i)
        for (int32_t j = 0; j < N; ++j)
            q[i][j] = i == j ? 1 : 0;
    for (int32_t round = 0; round < 2 * N; ++round) {
        for (int32_t a = 0; a < N; ++a) {
            for (int32_t b = a + 1; b < N; ++b) {
                const double t = angle(gen), c = std::cos(t), s = std::sin(t);
                for (int32_t k = 0; k < N; ++k) {
                    // Both old values are needed for both new ones, so they are read before either
                    // column is written. Each step rotates columns a and b in their plane, which
                    // keeps the columns orthonormal up to double rounding.
                    const double x = q[k][a], y = q[k][b];
                    q[k][a] = c * x - s * y;
                    q[k][b] = s * x + c * y;
                }
            }
        }
    }
}

// U diag (s) V with singular values in [0.5, 20]: condition number below 50.
template <class M> M WellConditioned(std::mt19937& gen)
{
    constexpr int32_t n = M::RowCount();
    double u[n][n], v[n][n];
    RandomOrthogonal(gen, u);
    RandomOrthogonal(gen, v);
    // The extreme ratio is 20 / 0.5 = 40. This bound is what justifies the fixed tolerance of 1e-4
    // in the test below.
    std::uniform_real_distribution<double> singular(0.5, 20);
    double s[n];
    for (double& value : s)
        value = singular(gen);
    M m;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            double e = 0;
            for (int32_t k = 0; k < n; ++k)
                e += u[i][k] * s[k] * v[k][j];
            // Rounding to float happens once, at the end, so the singular values stay close to the
            // drawn ones.
            m(i, j) = static_cast<float>(e);
        }
    return m;
}

TEST(KRMatrixInverse, WellConditionedRandomMatricesInvert)
{
    // The fixed seed makes failures repeatable. All sizes draw from one generator, so adding or
    // removing a draw changes the matrices that follow.
    std::mt19937 gen(48);
    for (int32_t round = 0; round < 40; ++round) {
        const TKRMatrix22f m2 = WellConditioned<TKRMatrix22f>(gen);
        TKRMatrix22f i2;
        ASSERT_TRUE(KRInverse22(m2, i2));
        ExpectNearIdentity(m2 * i2, 1e-4);
        bool ok = false;
        ExpectNearIdentity(m2 * m2.Inverse(ok), 1e-4);

        const TKRMatrix33f m3 = WellConditioned<TKRMatrix33f>(gen);
        TKRMatrix33f adj, gj;
        ASSERT_TRUE(KRInverse33(m3, adj));
        ASSERT_TRUE(KRInverse33GaussJordan(m3, gj));
        ExpectNearIdentity(m3 * adj, 1e-4);
        ExpectNearIdentity(m3 * gj, 1e-4);
        ExpectNearIdentity(m3 * m3.Inverse(), 1e-4);
        ExpectNear(gj, adj, 1e-4);

        const TKRMatrix44f m4 = WellConditioned<TKRMatrix44f>(gen);
        TKRMatrix44f i4;
        ASSERT_TRUE(KRInverse44GaussJordan(m4, i4));
        ExpectNearIdentity(m4 * i4, 1e-4);
    }
}

TEST(KRMatrixInverse, FastAffineInversesAgreeWithGaussJordan)
{
    std::mt19937 gen(4848);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    std::uniform_real_distribution<float> offset(-2, 2);
    std::uniform_real_distribution<float> scale(0.5f, 2);
    for (int32_t round = 0; round < 100; ++round) {
        TKRMatrix33f r;
        r.SetFromEuler(angle(gen), angle(gen), angle(gen), true);
        const float s = scale(gen);
        TKRMatrix44f rigid = TKRMatrix44f::kIdentity;
        TKRMatrix44f similar = TKRMatrix44f::kIdentity;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) {
                rigid(i, j) = r(i, j);
                // Only the 3x3 part is scaled. The translation below is shared unscaled, so the
                // similarity inverse has to divide it by s itself.
                similar(i, j) = r(i, j) * s;
            }
        for (int32_t j = 0; j < 3; ++j) {
            rigid(3, j) = offset(gen);
            similar(3, j) = rigid(3, j);
        }
        TKRMatrix44f fast, general;
        ASSERT_TRUE(KRInverseRigid44(rigid, fast));
        ASSERT_TRUE(KRInverse44GaussJordan(rigid, general));
        ExpectNear(fast, general, 1e-5);
        ASSERT_TRUE(KRInverseSimilarity44(similar, fast));
        ASSERT_TRUE(KRInverse44GaussJordan(similar, general));
        ExpectNear(fast, general, 1e-5);
    }
}

} // namespace
