/*
 * Checks the 16-bit pixel operations, in which three 5-bit channels share a word with a top bit
 * that marks whether a pixel is present. Each test fills a TKRTestPixelMap, wraps its Info() in a
 * CPixelMap, runs an operation and reads the result back through the test map, since both work on
 * the same pixels. Steps within a test build on one another, so their order matters. OutsideIntact
 * closes the checks on a destination, to catch writes beyond its pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CPixelMap.h"
#include "support/KRTestPixelMap.h"

namespace {

// Channels run from 0 to 31 and top is 0 or 1. Nothing is masked, so a channel of 32 would spill
// into its neighbour.
uint16_t P16(int r, int g, int b, int top = 0)
{
    return static_cast<uint16_t>((top << 15) | (r << 10) | (g << 5) | b);
}

TEST(CPixelMap16, ColourMixTintAndTopBits)
{
    EXPECT_EQ(KRMixColor16(0x7FFF, 0x0000, 0xFFFF), 0x0000);
    EXPECT_EQ(KRMixColor16(0xFFFF, 0x0000, 0), 0x7FFF); // a's colour, top bit clear
    // Half of 31 is 15.5, which rounds up to 16.
    EXPECT_EQ(KRMixColor16(P16(0, 0, 0), P16(31, 31, 31), 0x8000), P16(16, 16, 16));

    TKRTestPixelMap pixels(3, 2, 16, false, 2);
    pixels.Fill([](int32_t x, int32_t y) { return uint32_t(P16(x * 10, y * 20, 5, 1)); });
    // A copy, because the tint below changes the pixels in place.
    const std::vector<uint32_t> before = pixels.Pixels();
    CPixelMap<uint16_t> map(pixels.Info());
    map.TintToward(P16(31, 0, 31), -3); // colours kept, top bits lost
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(pixels.Pixels()[i], before[i] & 0x7FFF);
    TKRTestPixelMap other(3, 2, 16, true, 0);
    other.Fill([](int32_t x, int32_t y) { return uint32_t(P16(x * 10, y * 20, 5, 1)); });
    CPixelMap<uint16_t> map2(other.Info());
    // An amount above 0xFFFF must act as 0xFFFF. This map lost its top bits in the first tint
    // while the other still has them set, so equality also shows that tinting clears them.
    map.TintToward(P16(31, 0, 31), 0x20000);
    map2.TintToward(P16(31, 0, 31), 0xFFFF);
    EXPECT_EQ(pixels.Pixels(), other.Pixels());
    map.SetTopBits(3);
    for (uint32_t p : pixels.Pixels())
        EXPECT_TRUE(p & 0x8000);
    map.SetTopBits(2); // only bit 0 counts
    for (uint32_t p : pixels.Pixels())
        EXPECT_FALSE(p & 0x8000);
    map.Fill(0x1234);
    for (uint32_t p : pixels.Pixels())
        EXPECT_EQ(p, 0x1234u);
    EXPECT_TRUE(pixels.OutsideIntact());
}

TEST(CPixelMap16, CompositeMaskedAndFillMasked)
{
    TKRTestPixelMap dst(5, 1, 16, false, 2), src(5, 1, 16), mask(5, 1, 8);
    const uint16_t s = P16(30, 20, 10, 0);
    src.Fill([&](int32_t, int32_t) { return uint32_t(s); });
    const uint8_t m[5] = {255, 100, 200, 0, 128};
    mask.Fill([&](int32_t x, int32_t) { return uint32_t(m[x]); });
    // Only the last pixel has its top bit set. The others count as empty despite their colour 1,
    // 1, 1, so the source replaces that colour unmixed. The last one mixes with black to 15, 10,
    // 5.
    dst.Fill(
        [](int32_t x, int32_t) { return uint32_t(x == 4 ? P16(0, 0, 0, 1) : P16(1, 1, 1, 0)); });
    CPixelMap<uint16_t> d(dst.Info()), sm(src.Info());
    CPixelMap<uint8_t> mm(mask.Info());
    d.CompositeMasked(sm, mm, 0x10000);
    EXPECT_EQ(dst.Get(0, 0), P16(30, 20, 10, 1)); // 255: the colour, top bit set
    EXPECT_EQ(dst.Get(1, 0), P16(30, 20, 10, 0)); // onto an empty pixel, a < 128
    EXPECT_EQ(dst.Get(2, 0), P16(30, 20, 10, 1)); // a >= 128
    EXPECT_EQ(dst.Get(3, 0), P16(1, 1, 1, 0));    // mask 0
    // 128 onto a pixel that holds something: mixed by 128 x 257, top bit set.
    EXPECT_EQ(dst.Get(4, 0), P16((30 * 32896 + 0x8000) >> 16, (20 * 32896 + 0x8000) >> 16,
                                 (10 * 32896 + 0x8000) >> 16, 1));
    EXPECT_TRUE(dst.OutsideIntact());

    // FillMasked walks the mask's size, not the map's.
    TKRTestPixelMap big(4, 3, 16, true, 2), small(2, 2, 8);
    small.Fill([](int32_t, int32_t) { return 255u; });
    CPixelMap<uint16_t> bm(big.Info());
    CPixelMap<uint8_t> sm8(small.Info());
    // The colour comes with its top bit clear; the fill sets it where the mask is 255. Pixels
    // outside the 2 x 2 corner must keep their initial zero.
    bm.FillMasked(sm8, 0x10000, P16(3, 4, 5));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.Get(x, y), x < 2 && y < 2 ? P16(3, 4, 5, 1) : 0u) << x << "," << y;
    // The top bits out as a mask.
    TKRTestPixelMap out(4, 3, 8, false, 3);
    CPixelMap<uint8_t> om(out.Info());
    bm.ExtractTopBitMask(om);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.Get(x, y), x < 2 && y < 2 ? 255u : 0u);
    EXPECT_TRUE(out.OutsideIntact());
}

TEST(CPixelMap16, DrawsThroughTopBitsAndMasksAndSamples)
{
    TKRTestPixelMap from(3, 1, 16), to(3, 1, 16, false, 2), mask(3, 1, 8);
    from.Fill([](int32_t x, int32_t) { return uint32_t(P16(31, 0, 0, x != 1)); });
    to.Fill([](int32_t, int32_t) { return uint32_t(P16(0, 31, 0)); });
    CPixelMap<uint16_t> f(from.Info()), t(to.Info());
    f.DrawInto(t, kBlendNormal, 0x10000);
    EXPECT_EQ(to.Get(0, 0), P16(31, 0, 0, 1));
    EXPECT_EQ(to.Get(1, 0), P16(0, 31, 0)); // absent
    // Only the top bits of the source count here; its red is replaced by the colour passed in.
    f.DrawColorInto(t, kBlendNormal, 0x10000, P16(0, 0, 31));
    EXPECT_EQ(to.Get(2, 0), P16(0, 0, 31));
    mask.Fill([](int32_t x, int32_t) { return uint32_t(x == 1 ? 255 : 0); });
    CPixelMap<uint8_t> mm(mask.Info());
    // The mask decides in place of the top bits: the middle pixel, skipped by both draws above, is
    // now copied with its top bit still clear.
    f.DrawIntoMasked(mm, t, kBlendNormal, 0x10000);
    EXPECT_EQ(to.Get(1, 0), P16(31, 0, 0));
    EXPECT_TRUE(to.OutsideIntact());

    // The sampler wraps: at (width - 0.5, 0) the last pixel and the first, half each.
    TKRTestPixelMap pic(4, 2, 16, false, 2);
    pic.Fill([](int32_t x, int32_t y) {
        return uint32_t(x == 0 ? P16(0, 0, 0) : (x == 3 ? P16(30, 0, 0, 1) : P16(1, 1, 1, y)));
    });
    CPixelMap<uint16_t> pm(pic.Info());
    uint16_t out = 0;
    // Red: (-30 * 16383 + 16384) >> 15 is -15, as the shift rounds down, giving 15. The top bit is
    // blended like a channel: its step is 1 >> 15 = 0, so it stays 1.
    pm.SampleBilinear(out, 3.5f, 0.0f); // fx = 16383
    EXPECT_EQ(out, P16(30 + (((0 - 30) * 16383 + 16384) >> 15), 0, 0,
                       1 + (((0 - 1) * 16383 + 16384) >> 15)));
    pm.SampleBilinear(out, 2.0f, 0.0f);
    EXPECT_EQ(out, P16(1, 1, 1, 0));
    // x equal to the width wraps to column 0, which is black.
    pm.SampleBilinear(out, 4.0f, 0.0f);
    EXPECT_EQ(out, 0);
}

} // namespace
