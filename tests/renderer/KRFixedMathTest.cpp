/*
 * Checks fixed-point helpers in 16.16 and 2.30 form against values worked out by hand and against
 * the floating-point library. The tables cover ties, signs, zero divisors and the ends of the
 * range, while two seeded loops of 5000 values look for disagreements between those points. The
 * seeds are constants, so a failing value comes up again on the next run. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "KRFixedMath.h"

namespace {

// One 16.16 unit as a double. It is a power of two, so a product such as 2.5 * kUnit is exact and
// the ties in the table are true ties.
constexpr double kUnit = 1.0 / 65536.0;

TEST(KRFixedMath, RoundingToFixedGoesToNearestWithTiesToEven)
{
    struct {
        double units;
        int32_t fixed;
    } cases[] = {
        {1.0, 0x10000},     {-1.0, -0x10000},    {0.5 * kUnit, 0},      {1.5 * kUnit, 2},
        {2.5 * kUnit, 2},   {-0.5 * kUnit, 0},   {-1.5 * kUnit, -2},    {-2.5 * kUnit, -2},
        {0.49 * kUnit, 0},  {-0.51 * kUnit, -1}, {32767.0, 0x7FFF0000}, {-32768.0, INT32_MIN},
        {1.0 / 3.0, 21845},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRRoundToFixed(c.units), c.fixed) << c.units;
    // Beyond 32 bits the low bits of the sum wrap, where a plain conversion would not.
    EXPECT_EQ(KRRoundToFixed(32768.0), INT32_MIN);
    // 40000 x 65536 is 2621440000, which fits 32 unsigned bits but not signed ones; the cast reads
    // it as -1673527296.
    EXPECT_EQ(KRRoundToFixed(40000.0), static_cast<int32_t>(40000u * 65536u));
}

TEST(KRFixedMath, SeededRoundingMatchesTheNearestEvenIntegerWhereItFits)
{
    std::mt19937 random(0x16);
    // At 32767 the product with 65536 is 2147418112, still below 2^31, so the cast on the expected
    // side stays defined.
    std::uniform_real_distribution<double> value(-32767.0, 32767.0);
    for (int i = 0; i < 5000; ++i) {
        const double v = value(random);
        // Multiplying by 65536 only moves the exponent, so nearbyint does the single rounding, to
        // even on ties in the default mode.
        ASSERT_EQ(KRRoundToFixed(v), static_cast<int32_t>(std::nearbyint(v * 65536.0))) << v;
    }
}

TEST(KRFixedMath, DivisionAndTheTwoThirtyForms)
{
    EXPECT_EQ(KRFixedDiv(1, 3), 21845);
    EXPECT_EQ(KRFixedDiv(2, 3), 43691);
    EXPECT_EQ(KRFixedDiv(-2, 3), -43691);
    EXPECT_EQ(KRFixedDiv(0x30000, 0x20000), 0x18000);
    EXPECT_EQ(KRFixedDiv(1, 131072), 0); // half a unit: to the even neighbour
    // 3 / 131072 is 1.5 units, and the even neighbour is 2.
    EXPECT_EQ(KRFixedDiv(3, 131072), 2);
    // A zero divisor has to give 0 instead of trapping.
    EXPECT_EQ(KRFixedDiv(7, 0), 0);
    EXPECT_EQ(KRFixedRatio16(1, 3), 21845);
    EXPECT_EQ(KRFixedRatio16(-32768, 16384), -0x20000);

    // 1.0 in 2.30 form, which makes one30 / 2 a half.
    const int32_t one30 = 1 << 30;
    EXPECT_EQ(KRFixedMul30(one30, one30 / 2), one30 / 2);
    EXPECT_EQ(KRFixedMul30(-3, one30 / 2), -1); // -1.5 truncated toward zero
    EXPECT_EQ(KRFixedMul30(3, one30 / 2), 1);
    EXPECT_EQ(KRFixedDiv30(1, 2), one30 / 2);
    // The exact quotient is -357913941.33, so truncation and rounding to nearest agree here.
    EXPECT_EQ(KRFixedDiv30(-1, 3), -357913941);
    EXPECT_EQ(KRFixedDiv30(5, 0), 0);
    EXPECT_EQ(KRFixedSqrt30(one30), one30);
    EXPECT_EQ(KRFixedSqrt30(one30 / 4), one30 / 2);
    // The exact root is 2147483647.75 units. It has to be truncated, since rounding up would give
    // 2^31 and leave the signed range.
    EXPECT_EQ(KRFixedSqrt30(static_cast<int32_t>(0xFFFFFFFFu)), 0x7FFFFFFF); // read unsigned
    EXPECT_EQ(KRFixedSqrt30(2), 46340); // trunc (sqrt (2) x 32768)
}

TEST(KRFixedMath, RoundingsToShortAroundHalvesAndNegatives)
{
    // Halves go upward here, 2.5 to 3 and -2.5 to -2, unlike the ties to even of the 16.16
    // conversion.
    struct {
        float v;
        int16_t floor;
        int16_t ceil;
        int16_t round;
    } cases[] = {
        {0.0f, 0, 0, 0},
        {1.0f, 1, 1, 1},
        {-1.0f, -1, -1, -1},
        {2.5f, 2, 3, 3},
        {-2.5f, -3, -2, -2},
        {-0.5f, -1, 0, 0},
        {0.5f, 0, 1, 1},
        {2.49f, 2, 3, 2},
        {-2.51f, -3, -2, -3},
        {-0.25f, -1, 0, 0},
        {1e-6f, 0, 1, 0},
        {-1e-6f, -1, 0, 0},
        // Within half a 16.16 unit of a whole number: the rounded 16.16 form lands on
        // it, and the correction puts the answer right.
        {2.9999998f, 2, 3, 3},
        {2.0000002f, 2, 3, 2},
        {-2.0000002f, -3, -2, -2},
        {-2.9999998f, -3, -2, -3},
        {32767.0f, 32767, 32767, 32767},
        {-32768.0f, -32768, -32768, -32768},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KRFloorShort(c.v), c.floor) << c.v;
        EXPECT_EQ(KRFloorShortFixed(c.v), c.floor) << c.v;
        EXPECT_EQ(KRCeilShort(c.v), c.ceil) << c.v;
        EXPECT_EQ(KRCeilShortFixed(c.v), c.ceil) << c.v;
        EXPECT_EQ(KRRoundShort(c.v), c.round) << c.v;
        EXPECT_EQ(KRRoundShortFixed(c.v), c.round) << c.v;
    }
}

TEST(KRFixedMath, SeededRoundingsToShortMatchTheLibrary)
{
    std::mt19937 random(0x5407);
    // The bounds leave room for ceil and for the added half, so the casts to int16_t below stay in
    // range.
    std::uniform_real_distribution<float> value(-30000.0f, 30000.0f);
    for (int i = 0; i < 5000; ++i) {
        // Every fourth value a half, where rounding is most easily wrong.
        float v = value(random);
        if (i % 4 == 0)
            v = std::floor(v) + 0.5f;
        const int16_t floorWant = static_cast<int16_t>(std::floor(v));
        const int16_t ceilWant = static_cast<int16_t>(std::ceil(v));
        const int16_t roundWant = static_cast<int16_t>(std::floor(v + 0.5f));
        ASSERT_EQ(KRFloorShort(v), floorWant) << v;
        ASSERT_EQ(KRFloorShortFixed(v), floorWant) << v;
        ASSERT_EQ(KRCeilShort(v), ceilWant) << v;
        ASSERT_EQ(KRCeilShortFixed(v), ceilWant) << v;
        ASSERT_EQ(KRRoundShort(v), roundWant) << v;
    }
}

TEST(KRFixedMath, LengthsAndTheSmallHelpers)
{
    EXPECT_NEAR(KRVectorLength(3 << 16, 4 << 16), 5 << 16, 1);
    EXPECT_NEAR(KRVectorLength(-(3 << 16), 4 << 16), 5 << 16, 1);
    EXPECT_EQ(KRVectorLength(0, 0), 0);
    // The squares are about 4e14 and 7e14, far beyond 32 bits, though the length itself fits.
    EXPECT_NEAR(KRVectorLength(65536 * 300, 65536 * 400), 65536 * 500, 1);
    // Whole-number inputs give a length with 24 fraction bits: 5 x 256 x 65536 is 5 << 24.
    EXPECT_NEAR(KRVectorLength256(3, 4), 5 << 24, 1);
    EXPECT_NEAR(KRVectorLength256(1, 1), std::sqrt(2.0) * 256 * 65536, 1);
    EXPECT_NEAR(KRInverseSqrtRefined(4.0), 0.5, 1e-9);
    EXPECT_NEAR(KRInverseSqrtRefined(1e6), 1e-3, 1e-12);
    EXPECT_EQ(KRRendererConstant32(), 32);
    EXPECT_EQ(KRFixedMul(-1, 0x8000), 0); // -1/2 unit truncated toward zero
    EXPECT_EQ(KRFixedMul(0x30000, -0x8000), -0x18000);
}

} // namespace
