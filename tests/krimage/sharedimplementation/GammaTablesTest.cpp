// The gamma tables: their values at the edges of the sample ranges, and the list that
// keeps ten of them, most recently used first.
#include <gtest/gtest.h>

#include <cmath>

#include "sharedimplementation/GammaTables.h"

namespace gammatablestest {

// Checks the gamma lookup tables and the list that caches them. The list hangs on the global
// gGammaTables, so the fixture empties it before and after a test; otherwise tables from one test
// would upset the counts and order seen by another.
class GammaTables : public testing::Test {
protected:
    void SetUp() override { KRFreeGammaTables(); }
    void TearDown() override { KRFreeGammaTables(); }
};

TEST_F(GammaTables, SixteenToEightBitsAtTheEdgesOfTheRanges)
{
    // Samples have 16384 as full scale and results are truncated: 8192 gives int(127.5) = 127 at
    // gamma 1.0 and 186 at 2.2. Just above full scale the output stays 255, while inputs such as
    // 40000, negative when taken as signed 16-bit numbers, give 0.
    struct {
        float gamma;
        int32_t input;
        uint8_t output;
    } const cases[] = {
        {1.0f, 0, 0},       {1.0f, 8192, 127},  {1.0f, 16384, 255}, {1.0f, 20000, 255},
        {1.0f, 40000, 0},   {1.0f, 16383, 254}, {2.2f, 0, 0},       {2.2f, 8192, 186},
        {2.2f, 16384, 255}, {2.2f, 20000, 255}, {2.2f, 40000, 0},   {2.2f, 65535, 0},
    };
    for (const auto& c : cases) {
        const TKRGammaLookupTable* table = KRGetGammaTable(c.gamma);
        EXPECT_EQ(table->to8[c.input], c.output) << c.gamma << " at " << c.input;
    }
}

TEST_F(GammaTables, EightToSixteenBitsFollowThePower)
{
    for (float gamma : {1.0f, 2.2f}) {
        const TKRGammaLookupTable* table = KRGetGammaTable(gamma);
        EXPECT_EQ(table->to16[0], 0);
        EXPECT_EQ(table->to16[255], 16384);
        EXPECT_EQ(table->to16[128], static_cast<uint16_t>(static_cast<int32_t>(
                                        16384.0 * std::pow(128 / 255.0, double(gamma)))));
    }
    // 16384 x 128 / 255 = 8224.25, cut to 8224.
    EXPECT_EQ(KRGetGammaTable(1.0f)->to16[128], 8224);
}

TEST_F(GammaTables, AHitMovesToTheFrontAndAnEleventhDropsTheLeastRecent)
{
    TKRGammaLookupTable* one = KRGetGammaTable(1.0f);
    KRGetGammaTable(2.2f);
    EXPECT_EQ(gGammaTables->gamma, 2.2f);
    EXPECT_EQ(KRGetGammaTable(1.0f), one);
    EXPECT_EQ(gGammaTables, one);
    EXPECT_EQ(KRCountGammaTables(), 2);

    KRFreeGammaTables();
    for (int i = 1; i <= 10; ++i)
        KRGetGammaTable(float(i));
    EXPECT_EQ(KRCountGammaTables(), 10);
    // Without this hit 1.0 would be the oldest and the eleventh table would push it out instead.
    KRGetGammaTable(1.0f); // 2.0 is now the least recent
    KRGetGammaTable(11.0f);
    EXPECT_EQ(KRCountGammaTables(), 10);
    bool sawOne = false, sawTwo = false;
    for (TKRGammaTable* t = gGammaTables; t; t = t->next) {
        sawOne |= t->gamma == 1.0f;
        sawTwo |= t->gamma == 2.0f;
    }
    EXPECT_TRUE(sawOne);
    EXPECT_FALSE(sawTwo);
    EXPECT_EQ(gGammaTables->gamma, 11.0f);
}

} // namespace gammatablestest
