#include <gtest/gtest.h>

#include <cstdint>

#include "KRBlendMode.h"
#include "KRHSLConversion.h"

namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t top = 0)
{
    return (top << 24) | (r << 16) | (g << 8) | b;
}

uint32_t Packed(uint32_t h, uint32_t s, uint32_t l, uint32_t low = 0)
{
    return (h << 24) | (s << 16) | (l << 8) | low;
}

TEST(KRHSLConversion, RgbToHslOfPureAndMixedColours)
{
    struct {
        uint32_t pixel;
        uint32_t hsl;
    } cases[] = {
        {Rgb(255, 0, 0), Packed(85, 255, 128)},
        {Rgb(0, 255, 0), Packed(171, 255, 128)},
        {Rgb(0, 0, 255), Packed(0, 255, 128)},
        {Rgb(255, 255, 255), Packed(0, 0, 255)},
        {Rgb(0, 0, 0), Packed(0, 0, 0)},
        // Blue the maximum and green above red: H x 256 = -2.68 rounds to -3.
        {Rgb(0, 16, 255), Packed(253, 255, 128)},
        // Magenta: red is tested first, H = 1/6.
        {Rgb(255, 0, 255), Packed(43, 255, 128)},
        // The top byte comes out in bits 0-7.
        {Rgb(255, 0, 0, 0xA5), Packed(85, 255, 128, 0xA5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRRGBToHSL(c.pixel), c.hsl) << std::hex << c.pixel;
}

TEST(KRHSLConversion, GreysHaveNoHueOrSaturationAndKeepTheirTopByte)
{
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t top = (v * 37) & 0xFF;
        const uint32_t hsl = KRRGBToHSL(Rgb(v, v, v, top));
        ASSERT_EQ(hsl & 0xFFFF0000u, 0u) << v;
        ASSERT_EQ(hsl & 0xFFu, top) << v;
        ASSERT_EQ((hsl >> 8) & 0xFF, v) << v;
        // Back again: saturation 0 gives the lightness byte in every channel.
        ASSERT_EQ(KRHSLToRGB(hsl), Rgb(v, v, v, top)) << v;
    }
}

TEST(KRHSLConversion, HslToRgbSectorsAndLimits)
{
    struct {
        uint32_t hsl;
        uint32_t pixel;
    } cases[] = {
        // Lightness 128 lies a little above one half, so pure colours come back off.
        {Packed(85, 255, 128), Rgb(255, 1, 3)},
        {Packed(171, 255, 128), Rgb(1, 255, 3)},
        // Exactly 0.5 falls into the fourth sector.
        {Packed(128, 255, 128), Rgb(255, 255, 1)},
        {Packed(0, 0, 77), Rgb(77, 77, 77)},
        {Packed(0, 255, 128), Rgb(1, 1, 255)},
        {Packed(43, 255, 128, 0x5A), Rgb(255, 1, 253, 0x5A)}, // just past 1/6
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRHSLToRGB(c.hsl), c.pixel) << std::hex << c.hsl;
}

TEST(KRHSVConversion, RgbToHsvHuesAndTheWrappedNegativeHue)
{
    struct {
        uint32_t pixel;
        uint32_t hsv;
    } cases[] = {
        {Rgb(255, 0, 0), Packed(85, 255, 255)},
        {Rgb(0, 0, 255), Packed(0, 255, 255)},
        {Rgb(0, 255, 0), Packed(171, 255, 255)},
        {Rgb(90, 90, 90, 7), Packed(0, 0, 90, 7)},
        {Rgb(0, 0, 0), Packed(0, 0, 0)},
        // Blue the maximum, green above red: ((0 - 60) 256) / (6 x 255) = -10 -> 246.
        {Rgb(0, 60, 255), Packed(246, 255, 255)},
        // Red the maximum, blue above green: -7680 / 1200 truncates to -6; saturation
        // 200 x 255 / 250.
        {Rgb(250, 50, 80, 0xC3), Packed(79, 204, 250, 0xC3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRRGBToHSV(c.pixel), c.hsv) << std::hex << c.pixel;
}

TEST(KRHSVConversion, HsvToRgbUsesTheFallingSectorsOf170And255)
{
    struct {
        uint32_t hsv;
        uint32_t pixel;
    } cases[] = {
        {Packed(85, 255, 255), Rgb(255, 0, 0)},
        {Packed(0, 255, 255), Rgb(0, 0, 255)},
        {Packed(171, 255, 255), Rgb(0, 255, 0)},
        {Packed(42, 255, 255), Rgb(251, 0, 255)},        // (1530 x 42) >> 8
        {Packed(43, 255, 255), Rgb(255, 0, 251)},        // (42 x 1530) >> 8
        {Packed(128, 255, 255), Rgb(251, 255, 0)},       // (42 x 1530) >> 8 from 170
        {Packed(213, 255, 255, 9), Rgb(0, 251, 255, 9)}, // from 255, not 256
        {Packed(100, 0, 60), Rgb(60, 60, 60)},
        {Packed(100, 128, 200), Rgb(200, 135, 100)}, // C 100, m 100, (15 x 600) >> 8
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRHSVToRGB(c.hsv), c.pixel) << std::hex << c.hsv;
}

TEST(KRMixPixel32, EveryChannelPairAtTheKeyWeights)
{
    const int32_t weights[] = {0, 1, 0x4000, 0x8000, 0xFFFF, 0x10000};
    for (int32_t w : weights) {
        for (uint32_t d = 0; d < 256; ++d) {
            for (uint32_t s = 0; s < 256; ++s) {
                // Each channel carries the pair; the tops differ so that w >= 0x10000
                // shows the source's and the rest the destination's.
                const uint32_t dp = Rgb(d, 255 - d, d ^ 0x55, 0x3C);
                const uint32_t sp = Rgb(s, 255 - s, s ^ 0x55, 0xC3);
                uint32_t want = w >= 0x10000 ? sp : (w < 1 ? dp : (dp & 0xFF000000u));
                if (w >= 1 && w < 0x10000) {
                    const int64_t h = w / 2;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const int64_t dc = (dp >> shift) & 0xFF, sc = (sp >> shift) & 0xFF;
                        int64_t v = (sc - dc) * h + 0x4000;
                        v = dc + (v >= 0 ? v / 32768 : -((-v + 32767) / 32768));
                        want |= static_cast<uint32_t>(v) << shift;
                    }
                }
                ASSERT_EQ(KRMixPixel32(dp, sp, w), want) << w << " " << d << " " << s;
            }
        }
    }
    // Weights beyond the ends.
    EXPECT_EQ(KRMixPixel32(0x11223344, 0x55667788, 0x7FFFFFFF), 0x55667788u);
    EXPECT_EQ(KRMixPixel32(0x11223344, 0x55667788, -5), 0x11223344u);
}

} // namespace
