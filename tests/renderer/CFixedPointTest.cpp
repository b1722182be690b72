/*
 * Checks points and vectors in 16.16 fixed point: unit vectors, products, sums and inverse
 * lengths. Lengths and directions are compared to within one unit of 1/65536, while products and
 * sums must match exactly, because callers can see whether a sum is truncated as a whole or term
 * by term. Zero, one-unit and full-range inputs appear beside ordinary ones, as those are where
 * fixed point loses bits or wraps.
 */
#include <gtest/gtest.h>

#include "CFixedPoint.h"

namespace {

constexpr int32_t kCFixedPointOne = 0x10000;

TEST(CFixedPoint, NormalizeGivesUnitVectors)
{
    CFixedPoint p(3 * kCFixedPointOne, 4 * kCFixedPointOne);
    p.Normalize();
    EXPECT_NEAR(p.x, 39322, 1); // 3/5
    EXPECT_NEAR(p.y, 52429, 1); // 4/5
    struct {
        CFixedPoint in;
        CFixedPoint out;
    } axes[] = {
        {{0, -5 * kCFixedPointOne}, {0, -kCFixedPointOne}},
        {{0, 7}, {0, kCFixedPointOne}},
        {{-1, 0}, {-kCFixedPointOne, 0}},
        {{9 * kCFixedPointOne, 0}, {kCFixedPointOne, 0}},
        {{0, 0}, {0, 0}},
    };
    // Along an axis the result is exactly one, however short the vector, and the zero vector stays
    // zero instead of dividing by its length.
    for (const auto& c : axes) {
        CFixedPoint q = c.in;
        q.Normalize();
        EXPECT_TRUE(q.Equal(c.out)) << c.in.x << "," << c.in.y << " -> " << q.x << "," << q.y;
    }
    // Tiny and huge vectors keep their direction.
    CFixedPoint tiny(1, -1);
    // 65536 / sqrt(2) is 46340.95. The squares of single units would vanish in 16.16, so the
    // length has to be taken at a finer precision.
    tiny.Normalize();
    EXPECT_NEAR(tiny.x, 46341, 1);
    EXPECT_NEAR(tiny.y, -46341, 1);
    CFixedPoint huge(0x7FFFFFFF, 0x7FFFFFFF);
    huge.Normalize();
    EXPECT_NEAR(huge.x, 46341, 1);
}

TEST(CFixedPoint, ProductsAreTruncatedTowardZero)
{
    const CFixedPoint p(3 * kCFixedPointOne, -5 * kCFixedPointOne);
    EXPECT_TRUE(p.Scaled(kCFixedPointOne / 2)
                    .Equal(CFixedPoint(3 * kCFixedPointOne / 2, -5 * kCFixedPointOne / 2)));
    // Half of -1 is -0.5 and goes to 0; an arithmetic right shift would give -1.
    EXPECT_TRUE(CFixedPoint(-1, 1).Scaled(kCFixedPointOne / 2).Equal(CFixedPoint(0, 0)));
    EXPECT_TRUE(CFixedPoint(-3, 3).Scaled(kCFixedPointOne / 2).Equal(CFixedPoint(-1, 1)));
    CFixedPoint q = p;
    q.Scale(2 * kCFixedPointOne);
    EXPECT_TRUE(q.Equal(CFixedPoint(6 * kCFixedPointOne, -10 * kCFixedPointOne)));
    q.Divide(2 * kCFixedPointOne);
    EXPECT_TRUE(q.Equal(p));
    // A zero divisor leaves the point as it was.
    q.Divide(0);
    EXPECT_TRUE(q.Equal(p));
    // Division goes through the rounded reciprocal, 65536 / 3 = 21845, so 3.0 / 3.0 comes out as
    // 65535, one unit short of 1.0.
    EXPECT_TRUE(p.Divided(3 * kCFixedPointOne).Equal(p.Scaled(21845)));

    // Cross takes the difference before truncating, the dot and the squared length
    // truncate each product.
    const CFixedPoint half(kCFixedPointOne / 2, kCFixedPointOne / 2);
    // -0.5 - 0.5 is -1 when the difference is taken first; truncating each product would give 0.
    EXPECT_EQ(KRFixedCross(half, CFixedPoint(1, -1)), -1);
    EXPECT_EQ(KRFixedCross(CFixedPoint(kCFixedPointOne, 0), CFixedPoint(0, kCFixedPointOne)),
              kCFixedPointOne);
    EXPECT_EQ(KRFixedDot(half, CFixedPoint(1, 1)), 0);
    EXPECT_EQ(KRFixedDot(CFixedPoint(2 * kCFixedPointOne, 3 * kCFixedPointOne),
                         CFixedPoint(kCFixedPointOne, -kCFixedPointOne)),
              -kCFixedPointOne);
    // 0x100 squared is 0x10000, one unit for each coordinate. 0xFF squared falls short of that, so
    // a squared length of 0 does not prove a zero vector.
    EXPECT_EQ(CFixedPoint(0x100, 0x100).SquaredLength(), 2);
    EXPECT_EQ(CFixedPoint(0xFF, 0xFF).SquaredLength(), 0);
    EXPECT_NEAR(CFixedPoint(3 * kCFixedPointOne, -4 * kCFixedPointOne).Length(),
                5 * kCFixedPointOne, 1);
}

TEST(CFixedPoint, SumsPixelsAndNegation)
{
    CFixedPoint p;
    p.FromPixel(3, -2);
    EXPECT_TRUE(p.Equal(CFixedPoint(3 * kCFixedPointOne, -2 * kCFixedPointOne)));
    p.Set(5, 6);
    EXPECT_TRUE(p.Equal(CFixedPoint(5, 6)));
    EXPECT_TRUE(p.NotEqual(CFixedPoint(5, 7)));
    EXPECT_TRUE(KRFixedSum(p, CFixedPoint(1, -10)).Equal(CFixedPoint(6, -4)));
    EXPECT_TRUE(KRFixedDifference(p, CFixedPoint(1, -10)).Equal(CFixedPoint(4, 16)));
    EXPECT_TRUE(p.Negated().Equal(CFixedPoint(-5, -6)));
    // Sums wrap around at the ends of the range and the subtraction undoes it. Signed overflow is
    // undefined in C++, so this cannot rest on plain int32_t addition.
    CFixedPoint w(0x7FFFFFFF, INT32_MIN);
    w.Add(CFixedPoint(1, -1));
    EXPECT_TRUE(w.Equal(CFixedPoint(INT32_MIN, 0x7FFFFFFF)));
    w.Subtract(CFixedPoint(1, -1));
    EXPECT_TRUE(w.Equal(CFixedPoint(0x7FFFFFFF, INT32_MIN)));
}

TEST(CFixedPoint, InverseLengthInEightTwentyFour)
{
    // The result has 24 fraction bits: length 2 gives 0.5, or 0x800000. The unit vector comes back
    // through the argument.
    CFixedPoint direction;
    EXPECT_NEAR(CFixedPoint(2 * kCFixedPointOne, 0).GetInverseLength(direction), 0x800000, 1);
    EXPECT_TRUE(direction.Equal(CFixedPoint(kCFixedPointOne, 0)));
    EXPECT_NEAR(CFixedPoint(0, -kCFixedPointOne / 4).GetInverseLength(direction), 4 << 24, 1);
    EXPECT_TRUE(direction.Equal(CFixedPoint(0, -kCFixedPointOne)));
    EXPECT_NEAR(CFixedPoint(3 * kCFixedPointOne, 4 * kCFixedPointOne).GetInverseLength(direction),
                (1 << 24) / 5, 1);
    EXPECT_NEAR(direction.x, 39322, 1);
    EXPECT_EQ(CFixedPoint(0, 0).GetInverseLength(direction), 0);
    EXPECT_TRUE(direction.Equal(CFixedPoint(0, 0)));
    // One unit is 1/65536 long, and 8.24 ends just below 128, so the result is held at the
    // maximum.
    EXPECT_EQ(CFixedPoint(1, 0).GetInverseLength(direction), 0x7FFFFFFF); // 65536 won't fit
}

} // namespace
