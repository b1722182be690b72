// Float colours to 16-bit channels and back, and the arithmetic on them.
#include <gtest/gtest.h>

#include <limits>

#include "KRColorRGB.h"
#include "KRFloatColor.h"
#include "KRPixel32.h"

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

// ---- the colour family

TEST(ColorRGB, ToHSLOfGreysAndPrimaries)
{
    struct {
        TKRColorRGB colour;
        float hue, lightness, saturation;
    } const cases[] = {
        {{0.5f, 0.5f, 0.5f}, 0.0f, 0.5f, 0.0f},
        {{1.0f, 0.0f, 0.0f}, 0.0f, 0.5f, 1.0f},
        {{0.0f, 0.0f, 1.0f}, 4.0f / 6.0f, 0.5f, 1.0f},
        {{0.0f, 1.0f, 0.0f}, 2.0f / 6.0f, 0.5f, 1.0f},
        // Red above blue: a negative hue turns by a whole circle.
        {{1.0f, 0.0f, 0.5f}, (-0.5f + 6.0f) / 6.0f, 0.5f, 1.0f},
        // Lightness above one half divides by 2 − max − min: d 0.5 over 0.5.
        {{1.0f, 0.5f, 0.5f}, 0.0f, 0.75f, 1.0f},
        {{1.0f, 1.0f, 0.0f}, 1.0f / 6.0f, 0.5f, 1.0f},
        // Dark: d / (max + min).
        {{0.2f, 0.1f, 0.1f}, 0.0f, (0.2f + 0.1f) / 2.0f, (0.2f - 0.1f) / (0.2f + 0.1f)},
    };
    for (const auto& c : cases) {
        float hue = -9.0f, lightness = -9.0f, saturation = -9.0f;
        c.colour.ToHSL(hue, lightness, saturation);
        EXPECT_EQ(hue, c.hue) << c.colour.red << " " << c.colour.green << " " << c.colour.blue;
        EXPECT_EQ(lightness, c.lightness) << c.colour.red << " " << c.colour.green;
        EXPECT_EQ(saturation, c.saturation) << c.colour.red << " " << c.colour.green;
    }
}

TEST(ColorRGB, SetHSLOfPrimariesAndGreys)
{
    TKRColorRGB colour = {9.0f, 9.0f, 9.0f};
    colour.SetHSL(2.0f / 3.0f, 0.5f, 1.0f);
    EXPECT_EQ(colour.red, 0.0f);
    EXPECT_EQ(colour.green, 0.0f);
    EXPECT_EQ(colour.blue, 1.0f);
    for (float hue : {0.0f, 0.25f, 0.9f}) {
        colour.SetHSL(hue, 0.3f, 0.0f);
        EXPECT_EQ(colour.red, 0.3f) << hue;
        EXPECT_EQ(colour.green, 0.3f) << hue;
        EXPECT_EQ(colour.blue, 0.3f) << hue;
    }
    // Lightness 0.25, saturation 1: q 0.5, p 0. At hue 0.1 red lies on the flat top
    // (x 0.433), green on the rising arm (x 0.1), blue beyond (x 0.767).
    colour.SetHSL(0.1f, 0.25f, 1.0f);
    EXPECT_EQ(colour.red, 0.5f);
    EXPECT_EQ(colour.green, 0.0f + (0.5f - 0.0f) * 6.0f * 0.1f);
    EXPECT_EQ(colour.blue, 0.0f);
    // Lightness above one half: q = l + s − l × s. At hue 0.25 red falls (x 0.583).
    colour.SetHSL(0.25f, 0.75f, 0.5f);
    const float q = 0.75f + 0.5f - 0.75f * 0.5f, p = 2.0f * 0.75f - q;
    const float x = 0.25f + 1.0f / 3.0f;
    EXPECT_EQ(colour.red, p + (q - p) * (2.0f / 3.0f - x) * 6.0f);
    EXPECT_EQ(colour.green, q);
    EXPECT_EQ(colour.blue, p);
}

TEST(ColorRGB, ToHSLAndBackKeepsTheColour)
{
    const TKRColorRGB colours[] = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.3f}, {0.5f, 0.8f, 0.1f}};
    for (const TKRColorRGB& c : colours) {
        float h, l, s;
        c.ToHSL(h, l, s);
        TKRColorRGB back;
        back.SetHSL(h, l, s);
        EXPECT_TRUE(back.Equals(c, 1e-5f)) << c.red << " " << c.green << " " << c.blue;
    }
}

TEST(ColorRGB, ToPixelClampsAndTruncates)
{
    const TKRColorRGB colour = {1.2f, 0.5f, -0.1f};
    TKRPixel32 pixel = {1, 2, 3, 4};
    colour.ToPixel(pixel, 7);
    EXPECT_EQ(pixel.blue, 0);
    EXPECT_EQ(pixel.green, 127);
    EXPECT_EQ(pixel.red, 255);
    EXPECT_EQ(pixel.alpha, 7);
    // The colour itself is not clamped.
    EXPECT_EQ(colour.red, 1.2f);

    // Unclamped: 255 × 1.2 = 306 keeps its low byte, −25.5 truncates to −25.
    colour.ToPixelUnclamped(pixel, 9);
    EXPECT_EQ(pixel.red, uint8_t(306));
    EXPECT_EQ(pixel.green, 127);
    EXPECT_EQ(pixel.blue, uint8_t(-25));
    EXPECT_EQ(pixel.alpha, 9);
}

TEST(ColorRGB, EqualsRangeAndClamp)
{
    const TKRColorRGB a = {0.50f, 0.2f, 0.3f}, b = {0.505f, 0.2f, 0.3f};
    EXPECT_TRUE(a.Equals(b, 0.01f));
    EXPECT_FALSE(a.Equals(b, 0.0f));
    EXPECT_TRUE(a.Equals(a, 0.0f));
    EXPECT_FALSE(a.Equals(TKRColorRGB{0.5f, 0.2f, 0.32f}, 0.01f)) << "blue is compared too";

    struct {
        TKRColorRGB colour;
        bool inRange;
        TKRColorRGB clamped;
    } const cases[] = {
        {{0.0f, 1.0f, 0.5f}, true, {0.0f, 1.0f, 0.5f}},
        {{-0.01f, 0.5f, 0.5f}, false, {0.0f, 0.5f, 0.5f}},
        {{0.5f, 1.01f, 0.5f}, false, {0.5f, 1.0f, 0.5f}},
        {{0.5f, 0.5f, 2.0f}, false, {0.5f, 0.5f, 1.0f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.colour.IsInUnitRange(), c.inRange) << c.colour.red << " " << c.colour.green;
        TKRColorRGB clamped = c.colour;
        clamped.Clamp();
        EXPECT_TRUE(clamped.Equals(c.clamped, 0.0f)) << c.colour.red << " " << c.colour.green;
    }
}

TEST(ColorRGB, LerpBilerpAndToFloatColor)
{
    const TKRColorRGB a = {0.0f, 0.2f, 1.0f}, b = {1.0f, 0.6f, 0.0f};
    TKRColorRGB c;
    c.Lerp(a, b, 0.25f);
    EXPECT_EQ(c.red, 0.25f);
    EXPECT_EQ(c.green, 0.2f + (0.6f - 0.2f) * 0.25f);
    EXPECT_EQ(c.blue, 0.75f);
    c.Lerp(a, b, 2.0f);
    EXPECT_EQ(c.red, 2.0f) << "t is not limited";

    // a–b and c–d by the first weight, then between them by the second.
    const TKRColorRGB d0 = {0.0f, 0.0f, 0.0f}, d1 = {1.0f, 0.0f, 0.0f}, d2 = {0.0f, 1.0f, 0.0f},
                      d3 = {0.0f, 0.0f, 1.0f};
    const float weights[2] = {0.25f, 0.5f};
    c.Bilerp(weights, d0, d1, d2, d3);
    EXPECT_EQ(c.red, 0.125f);
    EXPECT_EQ(c.green, 0.375f);
    EXPECT_EQ(c.blue, 0.125f);

    TKRFloatColor f = {9, 9, 9, 9};
    a.ToFloatColor(f, 0.4f);
    EXPECT_TRUE(f.Equals(TKRFloatColor{0.0f, 0.2f, 1.0f, 0.4f}, 0.0f));
}

} // namespace
