/*
 * Checks the fast square root and its inverse against the library's root, to one part in a
 * million, and the rule that values below the threshold give zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "KRFastSqrt.h"

namespace {

constexpr double kThreshold = 1e-38;

double RelativeError(double got, double want) { return std::fabs(got - want) / want; }

TEST(KRFastSqrt, RootsOfTheNamedValuesWithinOnePartInAMillion)
{
    const double values[] = {4.0, 2.0, 0.5, 1e-6, 1e10, 1.0, 3.0, 65536.0 * 65536.0};
    for (double x : values) {
        EXPECT_LT(RelativeError(KRFastSqrt(x, kThreshold, 0.5f, 3.0f), std::sqrt(x)), 1e-6) << x;
        EXPECT_LT(RelativeError(KRFastInvSqrt(x, 0.0, 0.5f, 3.0f), 1.0 / std::sqrt(x)), 1e-6) << x;
    }
    EXPECT_NEAR(KRFastInvSqrt(16.0, 0.0, 0.5f, 3.0f), 0.25, 1e-9);
}

TEST(KRFastSqrt, BelowTheThresholdIsZero)
{
    // Negative values lie below the threshold too, so -4 gives 0 rather than a NaN.
    EXPECT_EQ(KRFastSqrt(0.0, kThreshold, 0.5f, 3.0f), 0.0);
    EXPECT_EQ(KRFastSqrt(1e-39, kThreshold, 0.5f, 3.0f), 0.0);
    EXPECT_EQ(KRFastSqrt(-4.0, kThreshold, 0.5f, 3.0f), 0.0);
    EXPECT_EQ(KRFastSqrt(0.5, 1.0, 0.5f, 3.0f), 0.0);
    // At the threshold itself the root is taken.
    EXPECT_NEAR(KRFastSqrt(1.0, 1.0, 0.5f, 3.0f), 1.0, 1e-9);
}

TEST(KRFastSqrt, SeededValuesOverManyMagnitudesMatchTheLibraryRoot)
{
    std::mt19937 random(0x5171);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-100, 100);
    for (int i = 0; i < 2000; ++i) {
        // The smallest value is 2 to the power -100, about 7.9e-31. That is well above the
        // threshold of 1e-38, so no value falls into the zero case and a zero answer would fail.
        const double x = std::ldexp(mantissa(random), exponent(random));
        ASSERT_LT(RelativeError(KRFastSqrt(x, kThreshold, 0.5f, 3.0f), std::sqrt(x)), 1e-6) << x;
    }
}

} // namespace
