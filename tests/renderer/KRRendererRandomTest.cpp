#include <gtest/gtest.h>

#include <cstdint>

#include "KRRendererRandom.h"

namespace {

// The minimal-standard step computed directly with a 64-bit product.
int32_t Step(int32_t s)
{
    return static_cast<int32_t>(static_cast<int64_t>(s) * 16807 % 2147483647);
}

TEST(KRRendererRandom, KnownSteps)
{
    KRRandomSetSeed(1);
    EXPECT_EQ(KRRandomNext(), 16807);
    EXPECT_EQ(KRRandomState(), 16807);
    EXPECT_EQ(KRRandomNext(), 282475249);
    KRRandomSetSeed(0x7FFFFFFE);
    EXPECT_EQ(KRRandomNext(), 2147466840);
    // 10000 steps from 1 end at the generator's published check value.
    KRRandomSetSeed(1);
    int32_t v = 0;
    for (int i = 0; i < 10000; ++i)
        v = KRRandomNext();
    EXPECT_EQ(v, 1043618065);
}

TEST(KRRendererRandom, SeededSequencesMatchTheDirectProduct)
{
    const int32_t seeds[] = {1, 2, 127773, 127774, 0x01234567, 0x7FFFFFFE, 1000000007};
    for (int32_t seed : seeds) {
        KRRandomSetSeed(seed);
        int32_t want = seed;
        for (int i = 0; i < 2000; ++i) {
            want = Step(want);
            ASSERT_EQ(KRRandomNext(), want) << seed << " step " << i;
            ASSERT_GT(want, 0);
        }
    }
}

TEST(KRRendererRandom, UnitValuesLieStrictlyBetweenZeroAndOne)
{
    KRRandomSetSeed(0x7FFFFFFE);
    double u = KRRandomUnit();
    EXPECT_NEAR(u, 2147466840.0 / 2147483648.0, 1e-12);
    // 739806647 is followed by the largest state, 2^31 - 2, which a float product would
    // round to 1.
    KRRandomSetSeed(739806647);
    EXPECT_LT(KRRandomUnit(), 1.0);
    EXPECT_EQ(KRRandomState(), 2147483646);
    for (int i = 0; i < 1000; ++i) {
        u = KRRandomUnit();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        ASSERT_EQ(u, KRRandomState() / 2147483648.0);
    }
}

} // namespace
