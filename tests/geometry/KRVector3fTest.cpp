/*
 * Checks the squared length, scaling and normalizing of the three component float vector down to
 * the last bit. Squared lengths have to stay in double, while normalizing has to go through a
 * rounded length and a rounded reciprocal, so the tests rebuild those steps and compare exactly. A
 * vector that cannot be normalized has to keep its values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "KRVector.h"

namespace {

TEST(KRVector3f, SquaredLengthKeepsDoublePrecision)
{
    TKRVector3f v{3, 0, 4};
    EXPECT_EQ(v.GetSquaredLength(), 25.0);
    TKRVector3f w{16777217.0f, 0, 0}; // stored as 16777216
    EXPECT_EQ(w.GetSquaredLength(), 16777216.0 * 16777216.0);
    TKRVector3f t{0.1f, 0.1f, 0.1f};
    const double x = 0.1f;
    EXPECT_EQ(t.GetSquaredLength(), (x * x + x * x) + x * x);
    // Rounding the sum to float changes it, which shows that the returned value was not narrowed
    // on the way.
    EXPECT_NE(t.GetSquaredLength(), static_cast<double>(static_cast<float>(t.GetSquaredLength())));
}

TEST(KRVector3f, ScaleAndNormalize)
{
    TKRVector3f v{3, 0, 4};
    const float eps = 0;
    EXPECT_TRUE(v.Normalize(eps));
    EXPECT_EQ(v.x, 3.0f * (1.0f / 5.0f));
    EXPECT_EQ(v.z, 4.0f * (1.0f / 5.0f));
    EXPECT_NEAR(v.x, 0.6f, 1e-7);

    TKRVector3f z{0, 0, 0};
    EXPECT_FALSE(z.Normalize(eps));
    EXPECT_EQ(z.x, 0.0f);

    TKRVector3f e{0, 2, 0};
    const float two = 2.0f;
    // Epsilon must be strictly below the length: 2 against a length of 2 is refused, and the next
    // float below 2 is accepted.
    EXPECT_FALSE(e.Normalize(two));
    EXPECT_EQ(e.y, 2.0f);
    const float below = std::nextafter(2.0f, 0.0f);
    EXPECT_TRUE(e.Normalize(below));
    EXPECT_EQ(e.y, 1.0f);

    TKRVector3f n{1, -2, 3};
    const float minusOne = -1;
    n *= minusOne;
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_EQ(n.y, 2.0f);
    EXPECT_EQ(n.z, -3.0f);
    const float zero = 0;
    n *= zero;
    EXPECT_EQ(n.y, 0.0f);
}

// The order of rounding: rounded length, rounded reciprocal, then three products.
TEST(KRVector3f, NormalizeMatchesTheRoundingOrderOnRandomVectors)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
    int differFromDivision = 0;
    for (int i = 0; i < 2000; ++i) {
        TKRVector3f v{dist(gen), dist(gen), dist(gen)};
        const TKRVector3f original = v;
        // Widening comes before each product, so the first narrowing to float is that of the
        // square root.
        const double sq = (static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y) +
                          static_cast<double>(v.z) * v.z;
        const float len = static_cast<float>(std::sqrt(sq));
        const float f = 1.0f / len;
        const float eps = 0;
        ASSERT_TRUE(v.Normalize(eps));
        EXPECT_EQ(v.x, original.x * f);
        EXPECT_EQ(v.y, original.y * f);
        EXPECT_EQ(v.z, original.z * f);
        if (v.x != original.x / len)
            ++differFromDivision;
    }
    // Dividing instead would give other results for some vectors.
    EXPECT_GT(differFromDivision, 0);
}

} // namespace
