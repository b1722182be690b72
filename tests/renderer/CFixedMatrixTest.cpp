/*
 * Checks 2x3 matrices in 16.16 fixed point, where the place of each truncation is part of the
 * expected result. Hand-worked matrices fix the order of composition and the rounding; seeded
 * random ones then take points through a mapping and back to within a few units of 1/65536. The
 * rest covers matrices without an inverse, rectangles and scaling about a point. The tests share
 * only the two builders and one constant, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "CFixedMatrix.h"

namespace {

constexpr int32_t kOne = 0x10000;

// A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty, so exchanging b and c turns a
// rotation the other way.
CFixedMatrix Matrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t tx, int32_t ty)
{
    CFixedMatrix m;
    m.Set(a, b, c, d, tx, ty);
    return m;
}

// A rotation times axis scales from [low, high], translated by up to reach pixels: its
// smallest stretch is at least low.
CFixedMatrix RandomMatrix(std::mt19937& random, double low, double high, double reach)
{
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    std::uniform_real_distribution<double> scale(low, high);
    std::uniform_real_distribution<double> shift(-reach, reach);
    const double t = angle(random);
    const double s1 = scale(random);
    const double s2 = scale(random);
    // (a, b) and (c, d) are the images of the two axes, perpendicular and of lengths s1 and s2:
    // the determinant is about s1 * s2, and a low above 0 keeps the matrix invertible.
    const double a = std::cos(t) * s1, b = std::sin(t) * s1;
    const double c = -std::sin(t) * s2, d = std::cos(t) * s2;
    return Matrix(KRRoundToFixed(a), KRRoundToFixed(b), KRRoundToFixed(c), KRRoundToFixed(d),
                  KRRoundToFixed(shift(random)), KRRoundToFixed(shift(random)));
}

TEST(CFixedMatrix, ConcatAppliesTheArgumentFirst)
{
    // (1, 1) is doubled to (2, 2) and then moved to (12, 2). With the two exchanged, below, it is
    // moved to (11, 1) first and ends at (22, 2).
    CFixedMatrix m = Matrix(kOne, 0, 0, kOne, 10 * kOne, 0);
    m.Concat(Matrix(2 * kOne, 0, 0, 2 * kOne, 0, 0));
    EXPECT_TRUE(m.TransformPoint(CFixedPoint(kOne, kOne)).Equal(CFixedPoint(12 * kOne, 2 * kOne)));
    CFixedMatrix n = Matrix(2 * kOne, 0, 0, 2 * kOne, 0, 0);
    n.Concat(Matrix(kOne, 0, 0, kOne, 10 * kOne, 0));
    EXPECT_TRUE(n.TransformPoint(CFixedPoint(kOne, kOne)).Equal(CFixedPoint(22 * kOne, 2 * kOne)));
    // Each product is truncated on its own.
    CFixedMatrix h = Matrix(kOne / 2, 0, 0, kOne / 2, 0, 0);
    h.Concat(Matrix(1, 0, 0, 3, 1, 1));
    EXPECT_EQ(h.a, 0);
    EXPECT_EQ(h.d, 1);
    EXPECT_EQ(h.tx, 0);
}

TEST(CFixedMatrix, PointAndVectorMappings)
{
    const CFixedPoint p(3 * kOne + 1, -2 * kOne + 3);
    CFixedMatrix translation = Matrix(kOne, 0, 0, kOne, 5, -7);
    EXPECT_TRUE(translation.TransformPoint(p).Equal(CFixedPoint(p.x + 5, p.y - 7)));
    CFixedMatrix axes = Matrix(kOne / 2, 0, 0, 3 * kOne, kOne, 0);
    CFixedPoint q;
    axes.TransformPointTo(CFixedPoint(-3, 5), q);
    EXPECT_TRUE(q.Equal(CFixedPoint(-1 + kOne, 15))); // -1.5 units truncated to -1
    // The general form truncates the sum, the vector form each product.
    CFixedMatrix m = Matrix(kOne / 2, kOne / 2, kOne / 2, kOne / 2, 0, 0);
    // Each product is half a unit: summed first they make 1, cut one by one they make 0.
    EXPECT_TRUE(m.TransformPoint(CFixedPoint(1, 1)).Equal(CFixedPoint(1, 1)));
    EXPECT_TRUE(m.TransformVector(CFixedPoint(1, 1)).Equal(CFixedPoint(0, 0)));
    EXPECT_TRUE(Matrix(0, kOne, -kOne, 0, 9, 9)
                    .TransformVector(CFixedPoint(2 * kOne, 3 * kOne))
                    .Equal(CFixedPoint(-3 * kOne, 2 * kOne)));
    CFixedMatrix moved = Matrix(kOne, 0, 0, kOne, 0, 0);
    moved.Translate(CFixedPoint(4, -4));
    EXPECT_EQ(moved.tx, 4);
    EXPECT_EQ(moved.ty, -4);
}

TEST(CFixedMatrix, SeededInverseUndoesTheMatrix)
{
    std::mt19937 random(0x1A7);
    std::uniform_int_distribution<int32_t> coordinate(-200 * kOne, 200 * kOne);
    for (int i = 0; i < 200; ++i) {
        // Rounding can put an inverse's entry off by half a unit, which the product multiplies by
        // the translation: 2 units at 4 pixels, but 250 at 500. Hence the small reach here.
        const CFixedMatrix m = RandomMatrix(random, 2.0, 4.0, 4.0);
        CFixedMatrix inverse = m;
        inverse.Invert();
        CFixedMatrix product = inverse;
        product.Concat(m);
        const int32_t identity[6] = {kOne, 0, 0, kOne, 0, 0};
        const int32_t got[6] = {product.a, product.b, product.c, product.d, product.tx, product.ty};
        for (int k = 0; k < 6; ++k)
            ASSERT_LE(std::abs(got[k] - identity[k]), 8) << "matrix " << i << " entry " << k;

        // Going forward a point loses less than 1 unit per coordinate, and a stretch of at least 2
        // shrinks that on the way back. A vector has two products truncated, so it is allowed 2
        // units.
        const CFixedMatrix far = RandomMatrix(random, 2.0, 8.0, 500.0);
        for (int j = 0; j < 10; ++j) {
            const CFixedPoint p(coordinate(random), coordinate(random));
            const CFixedPoint back = far.InverseTransformPoint(far.TransformPoint(p));
            ASSERT_LE(std::abs(back.x - p.x), 1) << i;
            ASSERT_LE(std::abs(back.y - p.y), 1) << i;
            const CFixedPoint v = far.InverseTransformVector(far.TransformVector(p));
            ASSERT_LE(std::abs(v.x - p.x), 2) << i;
            ASSERT_LE(std::abs(v.y - p.y), 2) << i;
        }
    }
}

TEST(CFixedMatrix, SingularMatricesMapToTheOrigin)
{
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is nothing to divide by.
    CFixedMatrix m = Matrix(kOne, 2 * kOne, 2 * kOne, 4 * kOne, 5 * kOne, 6 * kOne);
    EXPECT_TRUE(m.InverseTransformPoint(CFixedPoint(7, 8)).Equal(CFixedPoint(0, 0)));
    EXPECT_TRUE(m.InverseTransformVector(CFixedPoint(7, 8)).Equal(CFixedPoint(0, 0)));
    m.Invert();
    EXPECT_EQ(m.a | m.b | m.c | m.d | m.tx | m.ty, 0);
    CFixedRect r(kOne, kOne, 2 * kOne, 2 * kOne);
    Matrix(0, 0, 0, 0, 3, 4).InverseTransformRect(r);
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST(CFixedMatrix, InvertRoundsAndCarriesTheTranslation)
{
    // x' = 2x + 6 inverts to x = x'/2 - 3, and y' = 4y - 8 to y = y'/4 + 2.
    CFixedMatrix m = Matrix(2 * kOne, 0, 0, 4 * kOne, 6 * kOne, -8 * kOne);
    m.Invert();
    EXPECT_EQ(m.a, kOne / 2);
    EXPECT_EQ(m.d, kOne / 4);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_EQ(m.tx, -3 * kOne);
    EXPECT_EQ(m.ty, 2 * kOne);
    CFixedMatrix three = Matrix(3 * kOne, 0, 0, 3 * kOne, 0, 0);
    three.Invert();
    EXPECT_EQ(three.a, 21845);
}

TEST(CFixedMatrix, RectanglesDeterminantScaleAndScalingAbout)
{
    CFixedRect r(0, 0, 2 * kOne, kOne);
    // Here x' = 10 - y and y' = x: the top edge 0 lands on 10 and the bottom edge 1 on 9, so the
    // mapped edges must be sorted again into left and right.
    Matrix(0, kOne, -kOne, 0, 10 * kOne, 0).TransformRect(r); // a quarter turn
    EXPECT_EQ(r.left, 9 * kOne);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 10 * kOne);
    EXPECT_EQ(r.bottom, 2 * kOne);
    Matrix(0, kOne, -kOne, 0, 10 * kOne, 0).InverseTransformRect(r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 2 * kOne);
    EXPECT_EQ(r.bottom, kOne);
    CFixedRect empty;
    empty.SetEmpty();
    // The empty rectangle's edges are the extremes of 32 bits; doubling and moving them would
    // spoil the marker, so they must come back untouched.
    Matrix(2 * kOne, 0, 0, 2 * kOne, 1, 1).TransformRect(empty);
    EXPECT_EQ(empty.left, 0x7fffffff);
    EXPECT_EQ(empty.right, static_cast<int32_t>(0x80000000u));

    EXPECT_FLOAT_EQ(Matrix(2 * kOne, 0, 0, 3 * kOne, 0, 0).GetDeterminant(), 6.0f);
    // 0 * 0 - 2 * 3 is -6: the sign is dropped.
    EXPECT_FLOAT_EQ(Matrix(0, 2 * kOne, 3 * kOne, 0, 0, 0).GetDeterminant(), 6.0f);
    EXPECT_FLOAT_EQ(Matrix(kOne / 2, 1, 1, kOne / 2, 0, 0).GetDeterminant(), 0.25f);
    // The scale is the square root of the determinant's size: 4 * 9 = 36 gives 6, and a mirror
    // image gives 1.
    EXPECT_EQ(Matrix(4 * kOne, 0, 0, 9 * kOne, 0, 0).GetScale(), 6 * kOne);
    EXPECT_EQ(Matrix(kOne, 0, 0, -kOne, 0, 0).GetScale(), kOne);

    CFixedMatrix s = Matrix(kOne, 0, 0, kOne, 0, 0);
    s.ScaleAbout(2 * kOne, CFixedPoint(10 * kOne, 10 * kOne));
    EXPECT_TRUE(s.TransformPoint(CFixedPoint(10 * kOne, 10 * kOne))
                    .Equal(CFixedPoint(10 * kOne, 10 * kOne)));
    EXPECT_TRUE(
        s.TransformPoint(CFixedPoint(11 * kOne, 9 * kOne)).Equal(CFixedPoint(12 * kOne, 8 * kOne)));
    CFixedMatrix moved = Matrix(kOne, 0, 0, kOne, 4 * kOne, 0);
    // The scaling comes after what the matrix already does: (2, 2) moves to (6, 2), then halves to
    // (3, 1). The other order would give (5, 1).
    moved.ScaleAbout(kOne / 2, CFixedPoint(0, 0));
    EXPECT_TRUE(
        moved.TransformPoint(CFixedPoint(2 * kOne, 2 * kOne)).Equal(CFixedPoint(3 * kOne, kOne)));
}

} // namespace
