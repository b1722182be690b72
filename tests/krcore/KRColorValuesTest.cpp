// The float four-channel colour, the 32-bit pixel and the integer colour.
#include <gtest/gtest.h>

#include "KRFloatColor.h"
#include "KRIntColor.h"
#include "KRPixel32.h"

namespace {

// Reads the bytes as they lie in memory, beginning at blue, so it checks the layout independently
// of GetValue. It relies on blue being the first of four adjacent bytes. Shifting makes the result
// the same whatever the byte order of the machine.
uint32_t ValueOf(const TKRPixel32& p)
{
    const uint8_t* b = &p.blue;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

TEST(Pixel32, MemoryOrderIsBlueGreenRedAlpha)
{
    // Initialisation follows member order, so 0x11 is blue and 0x44 is alpha, which ends up in the
    // top byte of the value.
    TKRPixel32 p = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(sizeof p, 4u);
    EXPECT_EQ(ValueOf(p), 0x44332211u);
    EXPECT_EQ(p.GetValue(), 0x44332211u);
}

TEST(Pixel32, SetLerpRoundsEachChannel)
{
    struct {
        uint32_t a, b;
        float t;
        uint32_t expected;
    } const cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF808080},  // 127.5 + 0.5
        {0x00000000, 0xFF0A1400, 0.25f, 0x40030500}, // 63.75, 2.5, 5.0 (+ 0.5 each)
        {0x12345678, 0x12345678, 0.3f, 0x12345678},  {0x10203040, 0x80706050, 0.0f, 0x10203040},
        {0x10203040, 0x80706050, 1.0f, 0x80706050},
    };
    for (const auto& c : cases) {
        // The channels start at values of their own, so one that SetLerp failed to write would
        // show.
        TKRPixel32 p = {1, 2, 3, 4};
        p.SetLerp(c.a, c.b, c.t);
        EXPECT_EQ(ValueOf(p), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
    }
}

TEST(Pixel32, SetBilerpInterpolatesTheTwoLerps)
{
    // The first weight works inside each pair, first with second and third with fourth. The second
    // weight works between the two results.
    const float weights[2] = {0.5f, 0.5f};
    TKRPixel32 p;
    // 0 and 200 give 100; 100 and 0 give 50; 100 and 50 give 75.5 → 75.
    p.SetBilerp(weights, 0xFF000000, 0xFF0000C8, 0xFF000064, 0xFF000000);
    EXPECT_EQ(ValueOf(p), 0xFF00004Bu);
    // A first weight of 0 takes the left colour of each pair and a second weight of 1 takes the
    // second pair whole, so the third colour comes back unchanged.
    const float second[2] = {0.0f, 1.0f};
    p.SetBilerp(second, 0x01010101, 0x02020202, 0x03030303, 0x04040404);
    EXPECT_EQ(ValueOf(p), 0x03030303u);
}

TEST(Pixel32, ToFloatColorScalesByTheFloatNearestAFifth)
{
    struct {
        uint8_t byte;
        float expected;
    } const cases[] = {{255, 1.0f}, {128, 0.50196081f}, {0, 0.0f}, {1, 0.003921569f}};
    for (const auto& c : cases) {
        const TKRPixel32 p = {c.byte, 0, 0, 0};
        TKRFloatColor f;
        p.ToFloatColor(f);
        EXPECT_EQ(f.blue, c.expected) << int(c.byte);
    }
    // Four different bytes show up any swapped channels. The order is blue, green, red, alpha, so
    // red is 30 and blue is 10.
    const TKRPixel32 p = {10, 20, 30, 40};
    TKRFloatColor f;
    p.ToFloatColor(f);
    EXPECT_EQ(f.red, 30 * 0.003921569f);
    EXPECT_EQ(f.green, 20 * 0.003921569f);
    EXPECT_EQ(f.blue, 10 * 0.003921569f);
    EXPECT_EQ(f.alpha, 40 * 0.003921569f);
}

TEST(FloatColor, EqualsComparesAlphaToo)
{
    const TKRFloatColor a = {0.5f, 0.5f, 0.5f, 1.0f};
    // The largest difference is alpha's, just inside the tolerance of 0.01.
    EXPECT_TRUE(a.Equals({0.505f, 0.495f, 0.5f, 0.99f}, 0.01f));
    EXPECT_FALSE(a.Equals({0.505f, 0.5f, 0.5f, 1.0f}, 0.0f));
    EXPECT_TRUE(a.Equals({0.5f, 0.5f, 0.5f, 1.0f}, 0.0f));
    // Only alpha differs, by 0.02, so the refusal can come from nothing else.
    EXPECT_FALSE(a.Equals({0.5f, 0.5f, 0.5f, 0.98f}, 0.01f));
}

TEST(FloatColor, RangeClampAndPixels)
{
    TKRFloatColor c = {1.2f, 0.5f, -0.1f, 0.5f};
    EXPECT_FALSE(c.IsInUnitRange());
    EXPECT_FALSE((TKRFloatColor{0.5f, 0.5f, 0.5f, 1.5f}).IsInUnitRange()) << "alpha counts";
    EXPECT_TRUE((TKRFloatColor{0.0f, 1.0f, 0.5f, 1.0f}).IsInUnitRange());

    TKRPixel32 p;
    // ToPixel limits the channels first: red 1.2 becomes 255, blue -0.1 becomes 0, and green 127.5
    // is cut to 127.
    c.ToPixel(p);
    EXPECT_EQ(ValueOf(p), 0x7FFF7F00u); // alpha 127.5 → 127
    EXPECT_EQ(c.red, 1.2f) << "only a copy is clamped";
    // Without the limit, red is 306 and keeps its low byte 50, while blue is -25 and wraps to 231.
    c.ToPixelUnclamped(p);
    EXPECT_EQ(p.red, uint8_t(306));
    EXPECT_EQ(p.blue, uint8_t(-25));
    c.Clamp();
    EXPECT_TRUE(c.Equals({1.0f, 0.5f, 0.0f, 0.5f}, 0.0f));
}

TEST(FloatColor, LerpAndBilerpTakeEveryChannel)
{
    const TKRFloatColor a = {0.0f, 1.0f, 0.2f, 0.0f}, b = {1.0f, 0.0f, 0.6f, 1.0f};
    TKRFloatColor c;
    c.Lerp(a, b, 0.75f);
    // The tolerance is 0, so the expected value repeats the arithmetic of the lerp; a rounded
    // decimal could differ in the last bit.
    EXPECT_TRUE(c.Equals({0.75f, 0.25f, 0.2f + (0.6f - 0.2f) * 0.75f, 0.75f}, 0.0f));
    // Into one of its own inputs.
    c = a;
    // The result overwrites the first input while it is being computed, so no channel may depend
    // on one already written.
    c.Lerp(c, b, 0.5f);
    EXPECT_TRUE(c.Equals({0.5f, 0.5f, 0.2f + (0.6f - 0.2f) * 0.5f, 0.5f}, 0.0f));

    const TKRFloatColor z = {0, 0, 0, 0}, r = {1, 0, 0, 0}, g = {0, 1, 0, 0}, al = {0, 0, 0, 1};
    const float weights[2] = {0.5f, 0.25f};
    // The pairs give red 0.5, and green and alpha 0.5 each. A quarter of the way between them
    // leaves red 0.375 and green and alpha 0.125.
    c.Bilerp(weights, z, r, g, al);
    EXPECT_TRUE(c.Equals({0.375f, 0.125f, 0.0f, 0.125f}, 0.0f));
}

TEST(IntColor, LerpRoundsHalfUpAndBilerp)
{
    // Adding 0.5 and cutting toward zero is plain rounding for positive results only; the negative
    // rows pin down what it gives below zero.
    struct {
        int32_t a, b;
        float t;
        int32_t expected;
    } const cases[] = {
        {0, 255, 0.5f, 128},   // 127.5 + 0.5
        {0, 10, 0.24f, 2},     // 2.4 + 0.5
        {-10, 0, 0.5f, -4},    // −5 + 0.5 truncates toward zero
        {-10, 0, 0.2f, -7},    // −8 + 0.5
        {100, 200, 2.0f, 300}, // t is not limited
    };
    for (const auto& c : cases) {
        const TKRIntColor a = {c.a, c.a, c.a, c.a}, b = {c.b, c.b, c.b, c.b};
        // Starts at 9, a value none of the cases expects, so a channel left unwritten fails.
        TKRIntColor out = {9, 9, 9, 9};
        out.Lerp(a, b, c.t);
        EXPECT_EQ(out.red, c.expected) << c.a << " " << c.b << " " << c.t;
        EXPECT_EQ(out.green, c.expected);
        EXPECT_EQ(out.blue, c.expected);
        EXPECT_EQ(out.alpha, c.expected);
    }
    const TKRIntColor a = {0, 0, 0, 0}, b = {100, 0, 0, 0}, c = {0, 100, 0, 0}, d = {0, 0, 100, 0};
    const float weights[2] = {0.5f, 0.5f};
    TKRIntColor out;
    out.Bilerp(weights, a, b, c, d);
    // first (50, 0, 0, 0), second (0, 50, 50, 0); 25.5 → 25 each.
    EXPECT_EQ(out.red, 25);
    EXPECT_EQ(out.green, 25);
    EXPECT_EQ(out.blue, 25);
    EXPECT_EQ(out.alpha, 0);
}

} // namespace
