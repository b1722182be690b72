/*
 * Checks 8-bit pixel maps both as plain values and as masks that steer drawing on 32-bit maps. The
 * maps wrap a local byte array or a TKRTestPixelMap, so operations write into the caller's memory
 * and results are read back from there. Blurs are compared with HandPass, an independent integer
 * pass repeated over the same gaps. Radii are 16.16 fixed point: from one pixel up, a blur of
 * radius r runs full passes at gaps 1, 2, 4 and so on, then a last pass weighted by the fraction
 * of log2(r).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "CPixelMap.h"
#include "support/KRTestPixelMap.h"

namespace {

using Grid = std::vector<int>; // row after row

// Going through Row(y) yields the rows from the top down whatever their order in memory.
Grid Read(const CPixelMap<uint8_t>& m)
{
    Grid g;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            g.push_back(m.Row(y)[x]);
    return g;
}

// One [1 2 1] / 4 pass by hand, down then across, outside taps 0; weight < 0 is a full
// pass, else the across result is mixed in by the weight.
Grid HandPass(const Grid& m, int w, int h, int g, int weight = -1)
{
    auto at = [&](const Grid& v, int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[y * w + x];
    };
    // The down result is truncated to whole values before the across step reads it, so swapping
    // the two steps could change the rounding. Zero taps darken borders: in a uniform map of 200 a
    // corner becomes 600 >> 2 = 150, then 450 >> 2 = 112.
    Grid t(m.size()), out(m.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[y * w + x] = (at(m, x, y - g) + 2 * at(m, x, y) + at(m, x, y + g)) >> 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (at(t, x - g, y) + 2 * at(t, x, y) + at(t, x + g, y)) >> 2;
            const int p = m[y * w + x];
            // The shift rounds a negative difference downward: p = 10, v = 9 at weight 0x8000
            // gives 10 - 1 = 9.
            out[y * w + x] = weight < 0 ? v : (p + (((v - p) * weight) >> 16)) & 0xFF;
        }
    return out;
}

TEST(CPixelMap8, UnionSamplingAndValues)
{
    uint8_t a[4] = {128, 0, 255, 77}, b[4] = {128, 90, 40, 0};
    CPixelMap<uint8_t> ma(2, 2, a), mb(2, 2, b);
    ma.UnionWith(mb);
    EXPECT_EQ(a[0], 191); // 128 + ((127 x 128 x 257) >> 16)
    EXPECT_EQ(a[1], 90);  // d = 0 takes s
    EXPECT_EQ(a[2], 255); // d = 255 stays
    EXPECT_EQ(a[3], 77);  // s = 0 leaves d

    uint8_t v[6] = {200, 10, 20, 100, 30, 40};
    // Height comes before width in this constructor, while GetValue and the samplers take x first.
    CPixelMap<uint8_t> m(2, 3, v); // rows {200, 10, 20}, {100, 30, 40}
    EXPECT_EQ(m.GetValue(2, 1), 40);
    EXPECT_EQ(m.GetValue(0, 2), 0);
    EXPECT_EQ(m.GetValue(3, 0), 0);
    EXPECT_EQ(m.GetValue(-1, 0), 0);
    // Halfway between the rows: (200 + 100) / 2.
    EXPECT_EQ(m.SampleBilinear(0.0f, 0.5f), 150);
    // The last row's lower neighbour is itself.
    EXPECT_EQ(m.SampleBilinear(0.0f, 1.5f), 100);
    EXPECT_EQ(m.SampleBilinear(0.5f, 0.0f), 105);
    EXPECT_EQ(m.SampleBilinear(3.0f, 0.0f), 0);
    // NaN makes every ordered comparison false, so a test for x < 0 or x >= width alone would let
    // it through.
    EXPECT_EQ(m.SampleBilinear(std::nanf(""), 0.0f), 0);
    // Coordinates are cut, not rounded: 2.9 is column 2, where rounding would leave the map.
    EXPECT_EQ(m.SampleNearest(2.9f, 1.2f), 40);
    // Cutting -0.1 toward zero would wrongly land on column 0, so the sign has to be checked
    // before the conversion.
    EXPECT_EQ(m.SampleNearest(-0.1f, 0.0f), 0);
    EXPECT_EQ(m.SampleNearest(0.0f, std::nanf("")), 0);
}

TEST(CPixelMap8, BlurMargins)
{
    EXPECT_EQ(KRBlurMargin(0x10000), 2);
    EXPECT_EQ(KRBlurMargin(0), 0);
    EXPECT_EQ(KRBlurMargin(0x40000), 6);
    // Starting at -1 shows that the zeros expected below are really written.
    int32_t h = -1, v = -1;
    KRMotionBlurMargins(0x40000, 0, &h, &v);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(v, 1);
    KRMotionBlurMargins(0, 0x1234, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    // 102944 is pi / 2 x 65536 rounded, so angles are radians in 16.16.
    KRMotionBlurMargins(0x40000, 102944, &h, &v); // a quarter turn: cos ~ 0, sin 1
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 6);
}

TEST(CPixelMap8, BlurSchedulesMatchPassesByHand)
{
    const int w = 9, h = 7;
    // The standard fixes the output of mt19937 for a given seed, so the grid is the same on every
    // platform.
    std::mt19937 random(8);
    Grid start(w * h);
    for (int& p : start)
        p = static_cast<int>(random() % 256);
    // Blur works in place, so each run starts from a fresh copy.
    auto run = [&](int32_t radius) {
        std::vector<uint8_t> bytes(start.begin(), start.end());
        CPixelMap<uint8_t> m(h, w, bytes.data());
        m.Blur(radius);
        return Read(m);
    };
    EXPECT_EQ(run(0), start);
    EXPECT_EQ(run(0x8000), start); // below one pixel
    EXPECT_EQ(run(-0x10000), start);
    EXPECT_EQ(run(0x10000), start); // one partial pass of weight 0
    EXPECT_EQ(run(0x20000), HandPass(start, w, h, 1));
    EXPECT_EQ(run(0x40000), HandPass(HandPass(start, w, h, 1), w, h, 2));
    // log2(3) is about 1.585: one full pass at gap 1, then gap 2 at weight 0.585 x 65536 = 38336.
    const int f = static_cast<int>(std::llround(std::log2(3.0) * 65536.0)) - 65536;
    EXPECT_EQ(run(0x30000), HandPass(HandPass(start, w, h, 1), w, h, 2, f));
}

TEST(CPixelMap8, BlurOfATinyMaskReadsAndWritesOnlyItsPixels)
{
    TKRTestPixelMap pixels(2, 2, 8, true, 3);
    pixels.Fill([](int32_t x, int32_t y) { return uint32_t(x == y ? 200 : 40); });
    CPixelMap<uint8_t> m(pixels.Info());
    m.Blur(0x80000); // gaps 1, 2, 4, then 8 at weight 0
    Grid want = {200, 40, 40, 200};
    // From gap 2 on, both outer taps miss the 2 x 2 map and each direction just halves the value.
    // The diagonal goes 200, 72, 18, 4 and the other two pixels 40, 62, 15, 3.
    for (int g : {1, 2, 4})
        want = HandPass(want, 2, 2, g);
    EXPECT_EQ(Read(m), want);
    EXPECT_TRUE(pixels.OutsideIntact());
}

TEST(CPixelMap8, MotionBlurSpreadsAlongItsAngleIntoTheMapsOwnBlock)
{
    for (bool topDown : {true, false}) {
        TKRTestPixelMap pixels(9, 7, 8, topDown, 5);
        pixels.Fill([](int32_t x, int32_t y) { return uint32_t(x == 4 && y == 3 ? 200 : 0); });
        CPixelMap<uint8_t> whole(pixels.Info());
        // The 8-bit sample is the sum of two reads, 200 + 200, not yet halved, so it needs more
        // than 8 bits.
        EXPECT_EQ(whole.MotionSample(4, 3, 0, 0), 400); // both samples on the pixel
        const void* block = whole.base;
        whole.MotionBlur(0x20000, 0); // one pass at distance 1, then one of weight 0
        // The description's owner looks at this block, so the result must end up in it and not in
        // a swapped buffer.
        EXPECT_EQ(whole.base, block);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                const int want = y != 3 ? 0 : (x == 4 ? 100 : (x == 3 || x == 5 ? 50 : 0));
                ASSERT_EQ(int(pixels.Get(x, y)), want) << topDown << " " << x << "," << y;
            }
        EXPECT_TRUE(pixels.OutsideIntact());
        const std::vector<uint32_t> before = pixels.Pixels();
        whole.MotionBlur(0xC000, 0); // under one pixel
        EXPECT_EQ(pixels.Pixels(), before);
    }
}

TEST(CPixelMap8, MasksDrawColoursAndTransparency)
{
    uint8_t bytes[6] = {0, 128, 255, 255, 0, 64};
    CPixelMap<uint8_t> mask(2, 3, bytes);
    // One column and one row larger than the mask, to show that pixels beyond it stay as they
    // were.
    TKRTestPixelMap pixels(4, 3, 32, false, 4);
    pixels.Fill([](int32_t, int32_t) { return 0x80000000u; });
    CPixelMap<uint32_t> target(pixels.Info());
    mask.DrawColorThrough(target, 0xFF0000FF, kBlendNormal, 0x10000);
    EXPECT_EQ(pixels.Get(0, 0), 0x80000000u);
    // A partial mask value mixes the colour channels and keeps the target's top byte; 255 stores
    // the colour whole, top byte included.
    EXPECT_EQ(pixels.Get(1, 0), 0x80000080u);
    EXPECT_EQ(pixels.Get(2, 0), 0xFF0000FFu);
    EXPECT_EQ(pixels.Get(3, 0), 0x80000000u); // beyond the mask
    EXPECT_EQ(pixels.Get(0, 2), 0x80000000u);
    mask.StoreAsTransparency(target);
    // The top byte becomes 255 - 128 = 0x7F and the colour drawn before stays.
    EXPECT_EQ(pixels.Get(1, 0), 0x7F000080u);
    EXPECT_EQ(pixels.Get(2, 1), 0xBF000040u); // blue mixed by 64 x 257 first
    EXPECT_EQ(pixels.Get(3, 1), 0x80000000u);
    EXPECT_TRUE(pixels.OutsideIntact());
    // Behind through the mask: an empty pixel takes the colour and 255 - a.
    pixels.Fill([](int32_t, int32_t) { return 0xFF000000u; });
    mask.CompositeColorBehind(target, 0x00123456, 0, 0x10000);
    EXPECT_EQ(pixels.Get(0, 0), 0xFF000000u);
    // The colour is stored unmixed; the mask value shows only in the top byte.
    EXPECT_EQ(pixels.Get(1, 0), 0x7F123456u);
    EXPECT_EQ(pixels.Get(2, 0), 0x00123456u);
}

} // namespace
