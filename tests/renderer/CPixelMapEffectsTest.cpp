/*
 * Checks fades, blurs and motion blurs on 32-bit and 16-bit maps. Expected pixels come from
 * channel arithmetic done here, or from a second map that runs the single passes Blur is made of.
 * Operations change a map in place, so the tests refill it or take a snapshot between steps, and
 * OutsideIntact then confirms that nothing around the pixels was touched. Several tests run in
 * both row orders, since a map stored from the bottom up steps backwards through memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "CPixelMap.h"
#include "support/KRTestPixelMap.h"

namespace {

// Channel 0 is the lowest byte and channel 3 the top one, which fades and blurs leave alone.
int CPixelMapEffectsCh(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

TEST(CPixelMapEffects, FadeCurvesAndFadesAlongEachDirection)
{
    // Kind 9 stands for a value with no curve of its own; it still has to start at 0 and end at 1.
    for (uint16_t kind : {0, 1, 2, 3, 9}) {
        EXPECT_EQ(CPixelMap<uint32_t>::FadeCurve(kind, 0.0), 0.0) << kind;
        EXPECT_EQ(CPixelMap<uint32_t>::FadeCurve(kind, 1.0), 1.0) << kind;
    }
    // At the middle the kinds differ: 1 is straight, 2 lies below the line and 3 above it.
    EXPECT_EQ(CPixelMap<uint32_t>::FadeCurve(1, 0.5), 0.5);
    EXPECT_EQ(CPixelMap<uint32_t>::FadeCurve(2, 0.5), 0.25);
    EXPECT_EQ(CPixelMap<uint32_t>::FadeCurve(3, 0.5), 0.75);

    // The top bytes differ, 0x40 against 0, so a fade that touched the top byte would be seen.
    const uint32_t start = 0x40102030, colour = 0x00F0E0D0;
    // Weights count in 4096ths. At w = 1024 the lowest channel goes from 0x30 = 48 toward 0xD0 =
    // 208: 48 + (160 x 1024 >> 12) = 88.
    auto faded = [&](int w) {
        uint32_t r = start & 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            r |= uint32_t(
                     CPixelMapEffectsCh(start, c) +
                     (((CPixelMapEffectsCh(colour, c) - CPixelMapEffectsCh(start, c)) * w) >> 12))
                 << (8 * c);
        return r;
    };
    for (bool topDown : {true, false}) {
        TKRTestPixelMap pixels(3, 4, 32, topDown, 4);
        pixels.Fill([&](int32_t, int32_t) { return start; });
        CPixelMap<uint32_t> map(pixels.Info());
        // Direction 0 is strongest at the top. The four rows have t = 1, 0.75, 0.5 and 0.25, and
        // the weight is t times an amount that here equals t, so row 1 weighs 2304 and row 3
        // weighs 256.
        map.FadeToColor(colour, 0, 0.0, 1.0, 0);
        // Row 0 weighs 4096 (the colour exactly), row 2 trunc(0.5 x 0.5 x 4096).
        const int weights[4] = {4096, int(0.75 * 0.75 * 4096), 1024, int(0.25 * 0.25 * 4096)};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(pixels.Get(x, y), faded(weights[y])) << topDown << " row " << y;
        EXPECT_EQ(pixels.Get(0, 0), 0x40F0E0D0u);
        // From the right column leftward: column 2 has t = 1.
        pixels.Fill([&](int32_t, int32_t) { return start; });
        map.FadeToColor(colour, 3, 0.0, 1.0, 0);
        for (int x = 0; x < 3; ++x) {
            // The weight is cut to a whole number: columns 0, 1 and 2 get 455, 1820 and 4096.
            const double t = (x + 1) / 3.0, amount = (x + 1) / 3.0;
            EXPECT_EQ(pixels.Get(x, 1), faded(int(t * amount * 4096))) << x;
        }
        EXPECT_TRUE(pixels.OutsideIntact());
        // A direction above 3 and a gradient of no size fade nothing.
        pixels.Fill([&](int32_t, int32_t) { return start; });
        map.FadeToColor(colour, 4, 0.0, 1.0, 0);
        // TKRRect takes left, top, right, bottom, unlike CPixelRect. The second one has top equal
        // to bottom, a height of 0 that must not be divided by.
        const TKRRect area(0, 0, 3, 4), flat(5, 5, 8, 5);
        map.FadeToColorInRect(colour, 0, 0.0, 1.0, 0, &area, &flat);
        for (uint32_t p : pixels.Pixels())
            ASSERT_EQ(p, start);
    }
    // The area part of a larger gradient: its lines start at their own place in it.
    TKRTestPixelMap part(2, 2, 32);
    part.Fill([&](int32_t, int32_t) { return start; });
    CPixelMap<uint32_t> view(part.Info());
    // Both rectangles share one coordinate system, and the area's corner falls on the map's pixel
    // (0, 0). Row 22 is 2 below the gradient's top at 20, so t = 0.5 and the weight is 1024; row
    // 23 has t = 0.25 and 256.
    const TKRRect area(11, 22, 13, 24), gradient(10, 20, 14, 24); // rows 2, 3 of 4
    view.FadeToColorInRect(colour, 0, 0.0, 1.0, 0, &area, &gradient);
    EXPECT_EQ(part.Get(0, 0), faded(1024));
    EXPECT_EQ(part.Get(1, 1), faded(int(0.25 * 0.25 * 4096)));
}

TEST(CPixelMapEffects, UniformBlurKeepsTheTopByteAndDimsTheBorders)
{
    TKRTestPixelMap pixels(5, 4, 32, false, 4);
    const uint32_t p = 0xFF80C040;
    pixels.Fill([&](int32_t, int32_t) { return p; });
    CPixelMap<uint32_t> map(pixels.Info());
    // Scratch has the map's own size, height 4 and width 5, because CPixelRect takes top, left,
    // bottom, right.
    CPixelMap<uint32_t> scratch(CPixelRect(0, 0, 4, 5));
    map.BlurPass(scratch, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // At gap 1 a border pixel loses one outer tap, a quarter of the weight, for every side
            // it touches.
            const int edges = (x == 0 || x == 4) + (y == 0 || y == 3);
            const uint32_t got = pixels.Get(x, y);
            ASSERT_EQ(CPixelMapEffectsCh(got, 3), 255) << x << "," << y;
            for (int c = 0; c < 3; ++c) {
                int want = CPixelMapEffectsCh(p, c);
                // Truncating once per side follows the two directions of the pass: 0x80 = 128
                // becomes 96 on a side and 72 in a corner.
                for (int e = 0; e < edges; ++e)
                    want = (3 * want) >> 2;
                ASSERT_EQ(CPixelMapEffectsCh(got, c), want) << x << "," << y << " channel " << c;
            }
        }
    EXPECT_TRUE(pixels.OutsideIntact());
}

// Blur schedules against passes run one by one.
TEST(CPixelMapEffects, BlurSchedulesMatchSinglePasses)
{
    // Reseeding on every call gives both maps the same values, provided Fill visits the pixels in
    // the same order whatever the row order.
    auto fill = [&](TKRTestPixelMap& m) {
        std::mt19937 r(7);
        m.Fill([&](int32_t, int32_t) { return uint32_t(r()); });
    };
    for (int32_t radius : {0x8000, 0x10000, 0x20000, 0x30000, 0x50000}) {
        // Different row orders and padding on purpose: the results must depend on neither.
        TKRTestPixelMap a(11, 9, 32, false, 4), b(11, 9, 32, true, 0);
        fill(a);
        fill(b);
        CPixelMap<uint32_t> ma(a.Info()), mb(b.Info());
        ma.Blur(radius);
        // The number of passes is log2 of the radius in pixels. For 0x50000 that is log2(5) =
        // 2.32, or 152170 in 16.16, so n = 2 and f = 152170 - 131072 = 21098.
        const double k = std::log(radius * double(1.0f / 65536.0f)) / std::log(2.0);
        const int32_t k16 = static_cast<int32_t>(std::llround(k * 65536.0));
        const int n = k16 >> 16, f = k16 - (n << 16);
        // A radius below one pixel gives a negative n: no pass runs, and 1 << n would be
        // undefined.
        if (n >= 0) {
            CPixelMap<uint32_t> scratch(CPixelRect(0, 0, 9, 11));
            for (int i = 0; i < n; ++i)
                mb.BlurPass(scratch, static_cast<int16_t>(1 << i));
            // The partial pass comes last and at the next gap, 1 << n; with f = 0 it changes
            // nothing.
            mb.BlurPassPartial(scratch, static_cast<int16_t>(1 << n), f);
        }
        EXPECT_EQ(a.Pixels(), b.Pixels()) << radius;
        EXPECT_TRUE(a.OutsideIntact());
    }
    // Under one pixel: unchanged; 0x20000: one pass, then a partial one of weight 0.
    TKRTestPixelMap c(6, 5, 32), d(6, 5, 32);
    fill(c);
    fill(d);
    const std::vector<uint32_t> before = c.Pixels();
    CPixelMap<uint32_t> mc(c.Info()), md(d.Info());
    mc.Blur(0x8000);
    EXPECT_EQ(c.Pixels(), before);
    // The blur above left c equal to d, so a single pass on d is a fair comparison.
    mc.Blur(0x20000);
    CPixelMap<uint32_t> scratch(CPixelRect(0, 0, 5, 6));
    md.BlurPass(scratch, 1);
    EXPECT_EQ(c.Pixels(), d.Pixels());
}

TEST(CPixelMapEffects, MotionSampleAndMotionBlur)
{
    for (bool topDown : {true, false}) {
        TKRTestPixelMap pixels(9, 7, 32, topDown, 8);
        pixels.Fill([](int32_t x, int32_t y) { return x == 4 && y == 3 ? 0x00C8C8C8u : 0u; });
        CPixelMap<uint32_t> whole(pixels.Info());
        // Starts at a value other than the expected one, so a call that wrote nothing would fail.
        uint32_t out = 1;
        // Here the two reads come back averaged per channel, while the 8-bit map returns their
        // sum.
        whole.MotionSample(out, 4, 3, 0, 0);
        EXPECT_EQ(out, 0x00C8C8C8u); // both samples on the pixel
        // A view of the middle: the result lands in the view's own pixels.
        CPixelMap<uint32_t> view(whole, TKRPoint(0, 0), CPixelRect(1, 1, 6, 8));
        const void* block = view.base;
        view.MotionBlur(0x20000, 0); // one pass at distance 1, then weight 0
        EXPECT_EQ(view.base, block);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                // The bright pixel spreads with weights 1/4, 1/2, 1/4 along its row: 50, 100, 50.
                // Coordinates are those of the whole map, and the spread stays inside the view's
                // columns 1 to 7.
                const int want = y != 3 ? 0 : (x == 4 ? 100 : (x == 3 || x == 5 ? 50 : 0));
                ASSERT_EQ(CPixelMapEffectsCh(pixels.Get(x, y), 0), want)
                    << topDown << " " << x << "," << y;
                ASSERT_EQ(CPixelMapEffectsCh(pixels.Get(x, y), 2), want);
            }
        EXPECT_TRUE(pixels.OutsideIntact());
        const std::vector<uint32_t> before = pixels.Pixels();
        view.MotionBlur(0x8000, 0x1000);
        EXPECT_EQ(pixels.Pixels(), before);
    }
}

TEST(CPixelMapEffects, SixteenBitFadeBlurAndMotion)
{
    TKRTestPixelMap pixels(4, 4, 16, false, 2);
    // Three 5-bit channels, 4, 8 and 12, below a set top bit.
    pixels.Fill([](int32_t, int32_t) { return uint32_t(0x8000 | (4 << 10) | (8 << 5) | 12); });
    CPixelMap<uint16_t> map(pixels.Info());
    map.FadeToColor(0x7FFF, 0, 0.0, 1.0, 0);
    EXPECT_EQ(pixels.Get(0, 0), 0xFFFFu); // the colour's channels, the top bit kept
    // Row 2 has weight 1024, a quarter of the way to 31: the channels become 4 + 6, 8 + 5 and 12 +
    // 4.
    EXPECT_EQ(pixels.Get(3, 2),
              uint32_t(0x8000 | ((4 + (27 * 1024 >> 12)) << 10) | ((8 + (23 * 1024 >> 12)) << 5) |
                       (12 + (19 * 1024 >> 12))));
    // A uniform map with every top bit set: the top bits stay set at the borders too.
    pixels.Fill([](int32_t, int32_t) { return uint32_t(0x8000 | (16 << 10) | (16 << 5) | 16); });
    CPixelMap<uint16_t> scratch(CPixelRect(0, 0, 4, 4));
    map.BlurPass(scratch, 1);
    EXPECT_EQ(pixels.Get(1, 1), uint32_t(0x8000 | (16 << 10) | (16 << 5) | 16));
    // One missing tap gives 16 x 3 / 4 = 12, and the corner loses a second one: 9.
    EXPECT_EQ(pixels.Get(0, 1), uint32_t(0x8000 | (12 << 10) | (12 << 5) | 12));
    EXPECT_EQ(pixels.Get(0, 0), uint32_t(0x8000 | (9 << 10) | (9 << 5) | 9));
    uint16_t out = 0;
    map.MotionSample(out, 1, 1, 0, 0);
    EXPECT_EQ(out, pixels.Get(1, 1));
    // A sample reaching past the map loses its top bit (averaged: cleared).
    map.MotionSample(out, 3, 1, 0x20000, 0);
    // From column 3 of 4 a step of 0x20000, two pixels, leaves the map.
    EXPECT_FALSE(out & 0x8000);
    map.GetValue(out, 3, 3);
    EXPECT_EQ(out, pixels.Get(3, 3));
    map.GetValue(out, 4, 0);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(pixels.OutsideIntact());
}

} // namespace
