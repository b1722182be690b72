// The colour values: the fixed-point constants, the conversions to and from 'RGBc', the
// range test and the device-colour copy.
#include <gtest/gtest.h>

#include "sharedimplementation/ColorValues.h"

TEST(ColorValues, ConstantsAreTheRoundedFractions)
{
    // The values are fractions of 16384 rounded to the nearest integer: a sixth is 2730.67 and
    // becomes 2731, a twelfth is 1365.33 and becomes 1365.
    struct {
        int16_t value;
        int16_t expected;
    } const cases[] = {
        {kKRColorMinimum, -32768}, {kKRColorZero, 0},          {kKRColorTwelfth, 1365},
        {kKRColorSixth, 2731},     {kKRColorQuarter, 4096},    {kKRColorThird, 5461},
        {kKRColorHalf, 8192},      {kKRColorTwoThirds, 10923}, {kKRColorThreeQuarters, 12288},
        {kKRColorOne, 16384},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected);
}

TEST(ColorValues, ToValueClampsEachChannelAndTimesFour)
{
    // The clamp has to come before the multiplication: 16384 * 4 is 65536, which would wrap to 0
    // in 16 bits. Full intensity therefore gives 65532, the same as 16383.
    struct {
        int16_t channel;
        uint16_t value;
    } const cases[] = {
        {-5, 0},       {-32768, 0},    {0, 0},         {1, 4},
        {8192, 32768}, {16383, 65532}, {16384, 65532}, {32767, 65532},
    };
    for (const auto& c : cases) {
        // Each channel on its own, the others at known values.
        const TKRColorRGB16 v = KRColorToValue(KRColorRGB{c.channel, 8192, -1});
        EXPECT_EQ(v.red, c.value) << c.channel;
        EXPECT_EQ(v.green, 32768);
        EXPECT_EQ(v.blue, 0);
        EXPECT_EQ(KRColorToValue(KRColorRGB{0, c.channel, 0}).green, c.value);
        EXPECT_EQ(KRColorToValue(KRColorRGB{0, 0, c.channel}).blue, c.value);
    }
}

TEST(ColorValues, FromValueShiftsRightByTwoAndRoundTrips)
{
    // The shift drops the two low bits, so 65535 becomes 16383 and 3 becomes 0.
    const KRColorRGB c = KRColorFromValue(TKRColorRGB16(65535, 3, 32768));
    EXPECT_EQ(c.red, 16383);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 8192);
    // 16383 is the largest channel that survives the round trip, because 16384 is clamped on the
    // way out.
    for (int16_t v : {int16_t(0), int16_t(1), int16_t(8191), int16_t(16383)}) {
        const KRColorRGB back = KRColorFromValue(KRColorToValue(KRColorRGB{v, v, v}));
        EXPECT_EQ(back.red, v);
        EXPECT_EQ(back.green, v);
        EXPECT_EQ(back.blue, v);
    }
}

TEST(ColorValues, InRangeIsZeroToFullIntensityInclusive)
{
    // Each channel is pushed over each end separately, so a check that skips one channel or one
    // bound fails.
    struct {
        KRColorRGB colour;
        bool inRange;
    } const cases[] = {
        {{16384, 16384, 16384}, true}, {{0, 0, 0}, true},      {{16385, 0, 0}, false},
        {{0, 16385, 0}, false},        {{0, 0, 16385}, false}, {{-1, 0, 0}, false},
        {{0, -1, 0}, false},           {{0, 0, -1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRColorIsInRange(c.colour), c.inRange)
            << c.colour.red << " " << c.colour.green << " " << c.colour.blue;
}

TEST(ColorValues, DeviceColourCopiesTheCountThenThatManyChannels)
{
    KRDeviceColor source;
    for (uint16_t i = 0; i < 16; ++i)
        source.channels[i] = uint16_t(100 + i);
    // A value that must not arrive: the destination's spare is expected to stay 0.
    source.spare = 9;

    // A count of 200 is copied as it is, but only the 16 channels that exist are, so the array is
    // not overrun.
    struct {
        uint8_t count;
        int32_t copied;
    } const cases[] = {{0, 0}, {1, 1}, {4, 4}, {16, 16}, {200, 16}};
    for (const auto& c : cases) {
        source.count = c.count;
        KRDeviceColor destination;
        // Marks every channel with a value absent from the source, which holds 100 to 115, so
        // untouched channels can be recognised.
        for (uint16_t& v : destination.channels)
            v = 7;
        EXPECT_EQ(KRCopyDeviceColor(destination, source), c.copied);
        EXPECT_EQ(destination.count, c.count);
        EXPECT_EQ(destination.spare, 0);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(destination.channels[i], i < c.copied ? 100 + i : 7)
                << "count " << int(c.count) << " channel " << i;
    }
}
