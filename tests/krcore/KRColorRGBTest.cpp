// Float colours to 16-bit channels and back.
#include <gtest/gtest.h>

#include <limits>

#include "KRColorRGB.h"

namespace {

TEST(ColorRGB, ToRGB16TruncatesEachChannelTimes65535)
{
    struct {
        float channel;
        uint16_t expected;
    } const cases[] = {
        {0.5f, 32767},
        {1.0f, 65535},
        {0.0f, 0},
        {0.25f, 16383}, // 16383.75
        {1.0f / 65535.0f, 1},
        // Outside 0..1 the channel is kept to the 16 bits.
        {1.5f, 65535},
        {-0.25f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        // Each channel on its own: the others hold values of their own.
        const TKRColorRGB colours[] = {
            {c.channel, 1.0f, 0.0f}, {0.0f, c.channel, 1.0f}, {1.0f, 0.0f, c.channel}};
        const TKRColorRGB16 expected[] = {
            {c.expected, 65535, 0}, {0, c.expected, 65535}, {65535, 0, c.expected}};
        for (int i = 0; i < 3; ++i) {
            TKRColorRGB16 out(7, 7, 7);
            EXPECT_EQ(&colours[i].ToRGB16(out), &out);
            EXPECT_EQ(out, expected[i]) << c.channel << " in channel " << i;
        }
    }
}

TEST(ColorRGB, FromRGB16DividesBy65535)
{
    TKRColorRGB colour = {9.0f, 9.0f, 9.0f};
    colour.FromRGB16(TKRColorRGB16(32767, 65535, 0));
    EXPECT_EQ(colour.red, 32767.0f / 65535.0f);
    EXPECT_EQ(colour.green, 1.0f);
    EXPECT_EQ(colour.blue, 0.0f);
    // Every 16-bit value comes back from the float it became.
    int wrong = 0;
    for (uint32_t v = 0; v <= 65535; ++v) {
        TKRColorRGB c;
        c.FromRGB16(TKRColorRGB16(uint16_t(v), uint16_t(v), uint16_t(v)));
        TKRColorRGB16 back;
        c.ToRGB16(back);
        wrong += back.red != v;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
