/*
 * Checks how a fixed-point matrix is built from flips, axis scales, shear, overall scale, angle
 * and shift, and how it is split back into them. Hand-picked parts pin the layout: (a, b) is where
 * the x axis goes, (c, d) where the y axis goes, and 0x10000 stands for 1. Seeded parts then pass
 * through ToMatrix and FromMatrix and must return within rounding. The last cases give FromMatrix
 * matrices for which some parts have no unique value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CTransformParts.h"

namespace {

constexpr int32_t kCTransformPartsOne = 0x10000;
constexpr double kCTransformPartsPi = 3.14159265358979323846;

TEST(CTransformParts, IdentityPartsAndTheirTests)
{
    CTransformParts parts;
    EXPECT_TRUE(parts.IsSimilarity());
    EXPECT_TRUE(parts.IsTranslation());
    CFixedMatrix m;
    parts.ToMatrix(m);
    EXPECT_EQ(m.a, kCTransformPartsOne);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_EQ(m.d, kCTransformPartsOne);
    parts.Set(false, false, 1.0, 1.0, 0.0, 2.0, 0.5, 3.0, 4.0);
    EXPECT_TRUE(parts.IsSimilarity());
    EXPECT_FALSE(parts.IsTranslation());
    parts.Set(false, true, 1.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0);
    EXPECT_FALSE(parts.IsSimilarity());
    parts.Set(false, false, 1.0, 1.0, 0.1, 1.0, 0.0, 0.0, 0.0);
    EXPECT_FALSE(parts.IsSimilarity());
}

TEST(CTransformParts, MatrixOfKnownParts)
{
    CTransformParts parts;
    parts.Set(false, false, 1.0, 1.0, 0.0, 2.0, kCTransformPartsPi / 2, 1.5, -2.0);
    CFixedMatrix m;
    parts.ToMatrix(m);
    // In doubles cos(pi / 2) is about 6e-17, which becomes 0 in 16.16, so an exact compare holds.
    EXPECT_EQ(m.a, 0);
    EXPECT_EQ(m.b, -2 * kCTransformPartsOne);
    EXPECT_EQ(m.c, 2 * kCTransformPartsOne);
    EXPECT_EQ(m.d, 0);
    EXPECT_EQ(m.tx, 3 * kCTransformPartsOne / 2);
    EXPECT_EQ(m.ty, -2 * kCTransformPartsOne);
    // The turn with scale 2 sends (1, 0) to (0, -2); adding the shift (1.5, -2) gives (1.5, -4). A
    // vector takes no shift and stays at (0, -2).
    double x = 1.0, y = 0.0;
    parts.TransformPoint(x, y);
    EXPECT_NEAR(x, 1.5, 1e-12);
    EXPECT_NEAR(y, -4.0, 1e-12);
    x = 1.0;
    y = 0.0;
    parts.TransformVector(x, y);
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(y, -2.0, 1e-12);

    // Shear is multiplied by the y scale, so c = 0.5 * 3 = 1.5; the x flip negates a but not c or
    // d.
    parts.Set(true, false, 2.0, 3.0, 0.5, 1.0, 0.0, 0.0, 0.0);
    parts.ToMatrix(m);
    EXPECT_EQ(m.a, -2 * kCTransformPartsOne);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 3 * kCTransformPartsOne / 2);
    EXPECT_EQ(m.d, 3 * kCTransformPartsOne);
}

TEST(CTransformParts, SeededPartsThroughAMatrixAndBack)
{
    std::mt19937 random(0x9A27);
    // Staying short of pi keeps the recovered angle from coming back as the same turn with the
    // other sign.
    std::uniform_real_distribution<double> angle(-3.1, 3.1);
    std::uniform_real_distribution<double> scale(1.0, 4.0);
    std::uniform_real_distribution<double> axis(1.0, 2.0);
    std::uniform_real_distribution<double> shear(-1.0, 1.0);
    std::uniform_real_distribution<double> shift(-300.0, 300.0);
    for (int i = 0; i < 300; ++i) {
        CTransformParts in;
        // C++ leaves the order of these draws open, so a compiler may hand them to different
        // parameters; the checks compare with in and hold either way.
        in.Set(false, i % 3 == 0, 1.0, axis(random), shear(random), scale(random), angle(random),
               shift(random), shift(random));
        CFixedMatrix m;
        in.ToMatrix(m);
        CTransformParts out;
        out.FromMatrix(m);
        ASSERT_EQ(out.flipX, 0);
        ASSERT_EQ(out.flipY, in.flipY) << i;
        ASSERT_EQ(out.sx, 1.0);
        ASSERT_NEAR(out.sy, in.sy, 1e-4) << i;
        ASSERT_NEAR(out.shear, in.shear, 1e-4) << i;
        ASSERT_NEAR(out.scale, in.scale, 1e-4) << i;
        ASSERT_NEAR(out.angle, in.angle, 1e-4) << i;
        ASSERT_NEAR(out.tx, in.tx, 1e-4) << i;
        ASSERT_NEAR(out.ty, in.ty, 1e-4) << i;
    }
}

TEST(CTransformParts, AFlippedXComesBackAsTheSameMatrix)
{
    CTransformParts in;
    in.Set(true, false, 1.0, 1.5, 0.25, 2.0, 0.7, 0.0, 0.0);
    CFixedMatrix m;
    in.ToMatrix(m);
    CTransformParts out;
    out.FromMatrix(m);
    // The mirror must reappear in other parts, so the matrices are compared instead of the parts,
    // within 2 units of 1/65536.
    EXPECT_EQ(out.flipX, 0);
    CFixedMatrix again;
    out.ToMatrix(again);
    EXPECT_NEAR(again.a, m.a, 2);
    EXPECT_NEAR(again.b, m.b, 2);
    EXPECT_NEAR(again.c, m.c, 2);
    EXPECT_NEAR(again.d, m.d, 2);
}

TEST(CTransformParts, EdgesOfTheDecomposition)
{
    CFixedMatrix m;
    CTransformParts out;
    // A first column of zero: scale 0, the other linear parts the identity's.
    m.Set(0, 0, kCTransformPartsOne, 2 * kCTransformPartsOne, 3 * kCTransformPartsOne,
          4 * kCTransformPartsOne);
    out.FromMatrix(m);
    EXPECT_EQ(out.scale, 0.0);
    EXPECT_EQ(out.sx, 1.0);
    EXPECT_EQ(out.sy, 1.0);
    EXPECT_EQ(out.shear, 0.0);
    EXPECT_EQ(out.angle, 0.0);
    EXPECT_EQ(out.flipY, 0);
    EXPECT_EQ(out.tx, 3.0);
    EXPECT_EQ(out.ty, 4.0);
    // A quarter turn has cos 0: the shear comes from d.
    CTransformParts in;
    in.Set(false, false, 1.0, 1.0, 0.5, 1.0, kCTransformPartsPi / 2, 0.0, 0.0);
    // Here c = 1 and d = -0.5, so only d carries the shear.
    in.ToMatrix(m);
    out.FromMatrix(m);
    EXPECT_NEAR(out.shear, 0.5, 1e-4);
    EXPECT_NEAR(out.angle, kCTransformPartsPi / 2, 1e-4);
    // A shear within 1e-6 is none.
    m.Set(kCTransformPartsOne, 0, 0, kCTransformPartsOne, 0, 0);
    out.FromMatrix(m);
    EXPECT_EQ(out.shear, 0.0);
    EXPECT_TRUE(out.IsTranslation());
    // A singular matrix keeps a zero second axis.
    m.Set(kCTransformPartsOne, 0, 2 * kCTransformPartsOne, 0, 0, 0);
    // Both columns lie along x. With sy 0, dividing by it could not recover a shear, so 0 is
    // reported.
    out.FromMatrix(m);
    EXPECT_EQ(out.sy, 0.0);
    EXPECT_EQ(out.shear, 0.0);
}

} // namespace
