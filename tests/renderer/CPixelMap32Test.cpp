#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "CPixelMap.h"
#include "support/KRTestPixelMap.h"

namespace {

uint32_t Px(uint32_t top, uint32_t r, uint32_t g, uint32_t b)
{
    return (top << 24) | (r << 16) | (g << 8) | b;
}
int Ch(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

// Over or behind in real numbers: the colour in front with its opacity over the one
// behind. Channels and transparency of the result.
struct Exact {
    double channel[3];
    double transparency;
};

Exact Composite(uint32_t front, double af, uint32_t back, double ab)
{
    Exact e{};
    const double a = af + ab * (1.0 - af);
    for (int c = 0; c < 3; ++c)
        e.channel[c] =
            a == 0 ? Ch(back, c) : (Ch(front, c) * af + Ch(back, c) * ab * (1.0 - af)) / a;
    e.transparency = 255.0 * (1.0 - a);
    return e;
}

// Colours compared as they show, times their opacity: a nearly transparent result's
// colour rests on a combined opacity of a few integer steps and may lie further off.
void ExpectWithinTwoSteps(uint32_t got, const Exact& e, const char* what, int td, int as,
                          int32_t opacity)
{
    const double shown = (255.0 - Ch(got, 3)) / 255.0, exact = (255.0 - e.transparency) / 255.0;
    for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(Ch(got, c) * shown, e.channel[c] * exact, 2.0)
            << what << " channel " << c << " t_d " << td << " a_s " << as << " opacity " << opacity;
    ASSERT_NEAR(Ch(got, 3), e.transparency, 2.0)
        << what << " transparency, t_d " << td << " a_s " << as << " opacity " << opacity;
}

const uint32_t kCPixelMap32Back = 0x00285A14,
               kFront = 0x00DC1EF0; // channels apart in both directions

TEST(CPixelMap32, CompositingBehindAgainstRealNumbers)
{
    struct Fn {
        const char* name;
        // One span of 256 destinations (t_d = 0 .. 255) behind a source of opacity as.
        std::function<void(uint32_t*, int as, int32_t opacity)> run;
    };
    const Fn fns[] = {
        {"ImageMask8",
         [](uint32_t* d, int as, int32_t o) {
             std::vector<uint32_t> s(256, kFront);
             std::vector<uint8_t> m(256, static_cast<uint8_t>(as));
             KRCompositeBehindSpan32ImageMask8(o, d, s.data(), m.data(), 256);
         }},
        {"ImageTransparency",
         [](uint32_t* d, int as, int32_t o) {
             std::vector<uint32_t> s(256, kFront | (uint32_t(255 - as) << 24));
             KRCompositeBehindSpan32ImageTransparency(o, d, s.data(), 256);
         }},
        {"ColorMask8",
         [](uint32_t* d, int as, int32_t o) {
             std::vector<uint8_t> m(256, static_cast<uint8_t>(as));
             KRCompositeBehindSpan32ColorMask8(o, d, kFront, m.data(), 256);
         }},
    };
    for (const Fn& fn : fns)
        for (int32_t opacity : {0x10000, 0x8000})
            for (int as = 0; as < 256; ++as) {
                std::vector<uint32_t> d(256);
                for (int td = 0; td < 256; ++td)
                    d[td] = kCPixelMap32Back | (uint32_t(td) << 24);
                fn.run(d.data(), as, opacity);
                const double a = as / 255.0 * opacity / 65536.0;
                for (int td = 0; td < 256; ++td) {
                    // The new colour goes behind: the destination is in front.
                    const Exact e = Composite(kCPixelMap32Back, (255 - td) / 255.0, kFront, a);
                    ExpectWithinTwoSteps(d[td], e, fn.name, td, as, opacity);
                    if (HasFatalFailure())
                        return;
                }
            }
    // The whole-span colour: opacity alone, also fully opaque.
    for (int32_t opacity : {0x10000, 0xC000, 0x8000, 0x100}) {
        std::vector<uint32_t> d(256);
        for (int td = 0; td < 256; ++td)
            d[td] = kCPixelMap32Back | (uint32_t(td) << 24);
        KRCompositeBehindSpan32Color(opacity, d.data(), kFront, 256);
        for (int td = 0; td < 256; ++td)
            ExpectWithinTwoSteps(
                d[td], Composite(kCPixelMap32Back, (255 - td) / 255.0, kFront, opacity / 65536.0),
                "Color", td, 255, opacity);
    }
}

TEST(CPixelMap32, CompositingBehindSpecialCases)
{
    // Onto an opaque pixel: nothing changes; opacity 0: nothing at all.
    uint32_t d[2] = {Px(0, 1, 2, 3), Px(128, 1, 2, 3)};
    const uint32_t s[2] = {Px(0, 200, 200, 200), Px(0, 200, 200, 200)};
    const uint8_t m[2] = {255, 255};
    KRCompositeBehindSpan32ImageMask8(0x10000, d, s, m, 1);
    EXPECT_EQ(d[0], Px(0, 1, 2, 3));
    KRCompositeBehindSpan32ImageMask8(0, d + 1, s, m, 1);
    EXPECT_EQ(d[1], Px(128, 1, 2, 3));
    // A fully opaque colour behind a half transparent pixel leaves it opaque (the
    // combined opacity would otherwise come out as 256, transparency 255).
    KRCompositeBehindSpan32Color(0x10000, d + 1, Px(0, 200, 200, 200), 1);
    EXPECT_EQ(Ch(d[1], 3), 0);
    EXPECT_NEAR(Ch(d[1], 0), 3 + (200 - 3) * 128 / 255.0, 1.0);
    // An empty destination on the opaque path takes the source with its own top byte.
    uint32_t empty = Px(255, 9, 9, 9);
    const uint32_t half = Px(100, 50, 60, 70);
    KRCompositeBehindSpan32ImageTransparency(0x10000, &empty, &half, 1);
    EXPECT_EQ(empty, half);
    empty = Px(255, 9, 9, 9);
    KRCompositeBehindSpan32ImageTransparency(0x8000, &empty, &half, 1);
    EXPECT_EQ(empty, Px(255 - (155 * 0x8000 >> 16), 50, 60, 70));
}

TEST(CPixelMap32, CompositeMaskedAgainstRealNumbers)
{
    for (int32_t opacity : {0x10000, 0x8000}) {
        for (int mv = 0; mv < 256; ++mv) {
            TKRTestPixelMap dst(256, 1, 32, false, 4), src(256, 1, 32), mask(256, 1, 8);
            dst.Fill([](int32_t x, int32_t) { return kCPixelMap32Back | (uint32_t(x) << 24); });
            src.Fill([](int32_t, int32_t) { return kFront | 0x5A000000u; });
            mask.Fill([mv](int32_t, int32_t) { return uint32_t(mv); });
            CPixelMap<uint32_t> d(dst.Info()), s(src.Info());
            CPixelMap<uint8_t> m(mask.Info());
            d.CompositeMasked(s, m, opacity);
            const double a = std::floor((mv * double(opacity) + 0x8000) / 65536.0) / 255.0;
            for (int t = 0; t < 256; ++t) {
                const uint32_t got = dst.Get(t, 0);
                if (a == 0) {
                    ASSERT_EQ(got, kCPixelMap32Back | (uint32_t(t) << 24));
                    continue;
                }
                ExpectWithinTwoSteps(got, Composite(kFront, a, kCPixelMap32Back, (255 - t) / 255.0),
                                     "over", t, mv, opacity);
                if (HasFatalFailure())
                    return;
            }
            ASSERT_TRUE(dst.OutsideIntact());
        }
    }
    // Mask 255 at full opacity: the source, top byte 0.
    uint32_t p = Px(77, 1, 2, 3);
    const uint32_t q = Px(90, 40, 50, 60);
    const uint8_t full = 255;
    TKRTestPixelMap one(1, 1, 32), other(1, 1, 32), mk(1, 1, 8);
    one.Set(0, 0, p);
    other.Set(0, 0, q);
    mk.Set(0, 0, full);
    CPixelMap<uint32_t> od(one.Info()), os(other.Info());
    CPixelMap<uint8_t> om(mk.Info());
    od.CompositeMasked(os, om, 0x10000);
    EXPECT_EQ(one.Get(0, 0), Px(0, 40, 50, 60));
}

TEST(CPixelMap32, TintFillsAndBlits)
{
    TKRTestPixelMap pixels(3, 2, 32, false, 4);
    pixels.Fill([](int32_t x, int32_t y) { return Px(7 * x, 10 + x, 200 - y, 255 * y); });
    const std::vector<uint32_t> before = pixels.Pixels();
    CPixelMap<uint32_t> map(pixels.Info());
    map.TintToward(0x00FFFFFF, -5);
    EXPECT_EQ(pixels.Pixels(), before);
    map.TintToward(Px(0, 255, 0, 128), 0x10000); // 65535: within a step of the colour
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint32_t p = pixels.Get(x, y);
            EXPECT_EQ(Ch(p, 3), Ch(before[y * 3 + x], 3)); // the top byte kept
            EXPECT_NEAR(Ch(p, 2), 255, 1);
            EXPECT_NEAR(Ch(p, 1), 0, 1);
            EXPECT_NEAR(Ch(p, 0), 128, 1);
        }
    map.FillGray();
    const uint8_t* row = pixels.RowBytes(0);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[1], 0x8F);
    EXPECT_EQ(row[2], 0x90);
    EXPECT_EQ(row[3], 0x8D);
    map.SetTopBytes(0x11);
    map.InvertColors();
    EXPECT_EQ(pixels.Get(2, 1), 0x116F70FFu);
    EXPECT_TRUE(pixels.OutsideIntact());

    // The transparent blits, plain and dimmed by one half: red only, opaque pixels only.
    const uint32_t src[4] = {Px(0, 200, 100, 50), Px(255, 1, 1, 1), Px(128, 255, 255, 255),
                             Px(0, 0, 9, 9)};
    uint32_t dst[4] = {Px(0, 10, 10, 10), Px(0, 10, 10, 10), Px(0, 0, 0, 0), Px(0, 10, 10, 10)};
    KRBlitRowTransparentDimmed(dst, src, 4, 0.5f);
    EXPECT_EQ(dst[0], Px(0, 100, 100, 50));
    EXPECT_EQ(dst[1], Px(0, 10, 10, 10));
    EXPECT_EQ(dst[2], Px(0, 127, 127, 127)); // (255 - 128) x 257 mixed
    EXPECT_EQ(dst[3], Px(0, 0, 9, 9));
    uint32_t plain[2] = {Px(0, 10, 10, 10), Px(0, 10, 10, 10)};
    KRBlitRowTransparent(plain, src, 2);
    EXPECT_EQ(plain[0], src[0]);
    EXPECT_EQ(plain[1], Px(0, 10, 10, 10));
}

TEST(CPixelMap32, Samplers)
{
    TKRTestPixelMap pixels(3, 2, 32, false, 8);
    pixels.Fill([](int32_t x, int32_t y) { return Px(10 * x, 100 * y, 0, x == 2 ? 200 : 0); });
    CPixelMap<uint32_t> map(pixels.Info());
    uint32_t out = 0;
    // At x = width - 0.5 the last column blends with column 0: fx = 16383.
    map.SampleBilinear(out, 2.5f, 0.0f);
    EXPECT_EQ(out, Px(10, 0, 0, 100));
    map.SampleBilinear(out, 0.0f, 1.5f); // the row below the last is row 0
    EXPECT_EQ(out, Px(0, 50, 0, 0));
    map.SampleBilinear(out, 1.0f, 0.0f);
    EXPECT_EQ(out, pixels.Get(1, 0));
    // The clamped samplers: at the last pixel of the last row, that pixel.
    map.SampleClamped(out, CFixedPoint(2 << 16 | 0x8000, 1 << 16 | 0xC000));
    EXPECT_EQ(out, pixels.Get(2, 1));
    map.SampleClampedCoarse(out, CFixedPoint(2 << 16, 1 << 16));
    EXPECT_EQ(out, pixels.Get(2, 1));
    // Half-way across one row: blue 0 and 200 give 100; the coarse one quarters first.
    map.SampleClamped(out, CFixedPoint(1 << 16 | 0x8000, 0));
    EXPECT_EQ(out, Px(15, 0, 0, 100));
    map.SampleClampedCoarse(out, CFixedPoint(1 << 16 | 0x8000, 0));
    EXPECT_EQ(out, Px(((2 * 2 + 5 * 2) >> 2) * 4, 0, 0, ((0 * 2 + 50 * 2) >> 2) * 4));
    // The nearest pixel.
    map.SampleNearest(out, 1.7f, 1.2f);
    EXPECT_EQ(out, pixels.Get(1, 1));
    map.GetValue(out, 2, 0);
    EXPECT_EQ(out, pixels.Get(2, 0));
}

TEST(CPixelMap32, ScaledCopiesAndDrawScaledWithAClip)
{
    TKRTestPixelMap from(4, 4, 32, false, 4), to(2, 2, 32, true, 4);
    from.Fill([](int32_t, int32_t y) { return y % 2 ? 0xFFFFFFFFu : 0u; });
    CPixelMap<uint32_t> src(from.Info()), dst(to.Info());
    EXPECT_TRUE(src.ScaleTo(dst));
    for (uint32_t p : to.Pixels())
        EXPECT_EQ(p, 0x80808080u);
    EXPECT_TRUE(to.OutsideIntact());
    // Scaled to 8 x 8 at (100, 50); the clip keeps rows 2..4 and columns 3..6.
    TKRTestPixelMap clipped(4, 3, 32, false, 4);
    from.Fill([](int32_t x, int32_t) { return Px(0, uint32_t(x * 80), 0, 0); });
    CPixelMap<uint32_t> target(clipped.Info());
    EXPECT_TRUE(src.DrawScaled(CPixelRect(50, 100, 58, 108), CPixelRect(52, 103, 55, 107), target,
                               false, false, 0.0f));
    TKRTestPixelMap whole(8, 8, 32);
    CPixelMap<uint32_t> all(whole.Info());
    EXPECT_TRUE(src.ScaleToSmooth(all));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(clipped.Get(x, y), whole.Get(x + 3, y + 2)) << x << "," << y;
    EXPECT_TRUE(clipped.OutsideIntact());
}

} // namespace
