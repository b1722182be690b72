/*
 * Checks pixel blending, bilinear stretching, 1-2-1 filtering, averaging and pixel addressing
 * against slow reference formulas that work one channel at a time. The plain and MMX routines sit
 * in one table of function pointers, so the same loops drive both, and the public entry points are
 * then compared with the formulas or with the plain path. Random inputs come from fixed seeds,
 * which makes a failure repeatable. The reference formulas differ in rounding and range on
 * purpose, and a test must pick the one that fits its routine's weights.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "KRMemFill.h"
#include "KRPixelBufferInfo.h"
#include "KRPixelEffectPaths.h"
#include "KRPixelEffects.h"
#include "KRPixelFX.h"
#include "KRPlatform.h"

namespace krpixeleffectstest {

uint32_t Ch(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }

// Four different channel values from one byte, so one call checks four cases.
uint32_t Spread(uint32_t v)
{
    // The argument must lie in 0 to 255, since a larger one would run into the next byte. For 0
    // the result is 0x005AFF00.
    return v | ((255 - v) << 8) | ((v ^ 0x5A) << 16) | (((v * 7) & 255) << 24);
}

// The mixing rule channel by channel: floor((d * (256 - w) + s * w) / 256).
uint32_t MixFormula(uint32_t s, uint32_t d, int64_t w, bool keepAlpha = false)
{
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        // For weights 0 to 256 the sum stays within 255 * 256, so the shift is a floor and the
        // result fits its byte. Weight 256 gives the source exactly, but 255 does not: white over
        // black gives 65025 >> 8 = 254.
        const int64_t v = (Ch(d, c) * (256 - w) + Ch(s, c) * w) >> 8;
        r |= static_cast<uint32_t>(v) << (8 * c);
    }
    return keepAlpha ? (r & 0x00FFFFFF) | (d & 0xFF000000) : r;
}

// The packed rule in 16-bit lanes for any weight: ((d << 8) + (s - d) * w) mod 2^16 >> 8.
uint32_t LaneFormula(uint32_t s, uint32_t d, int64_t w)
{
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        int64_t v =
            (static_cast<int64_t>(Ch(d, c)) << 8) + (static_cast<int64_t>(Ch(s, c)) - Ch(d, c)) * w;
        // The remainder of a negative value is negative in C++, so 65536 is added before the
        // second one. With source 0, destination 1 and weight 512, 256 - 512 = -256 becomes 65280
        // and the channel 255.
        v = ((v % 65536) + 65536) % 65536;
        r |= static_cast<uint32_t>(v >> 8) << (8 * c);
    }
    return r;
}

// One implementation of the routines under test, with the same signatures for both. The output
// comes first except in stretchRow, which takes both source rows, the vertical fraction, start and
// step before it.
struct Path {
    const char* name;
    void (*blendPixel)(uint32_t*, uint32_t, int32_t);
    void (*blendRow)(uint32_t*, const uint32_t*, int32_t);
    void (*blendRowOpacity)(uint32_t*, const uint32_t*, int32_t, int32_t);
    void (*stretchRow)(const uint32_t*, const uint32_t*, int32_t, int32_t, int32_t, uint32_t*,
                       int32_t);
    void (*filter)(TKRSample16x4&, const TKRSample16x4&, const TKRSample16x4&,
                   const TKRSample16x4&);
};

const Path kPaths[] = {
    {"plain", KRPixelPlain::BlendPixel, KRPixelPlain::BlendRow, KRPixelPlain::BlendRowOpacity,
     KRPixelPlain::StretchRow, KRPixelPlain::FilterPixel121},
    {"mmx", KRPixelMMX::BlendPixel, KRPixelMMX::BlendRow, KRPixelMMX::BlendRowOpacity,
     KRPixelMMX::StretchRow, KRPixelMMX::FilterPixel121},
};

TEST(KRPixelEffects, ProcessorFlagReportsMMX)
{
    // This build needs SSE2, which implies MMX: the probe must have found it, and
    // start-up must have stored its answer in the one flag.
    EXPECT_TRUE(KRPlatformDetectMMX());
    EXPECT_TRUE(KRProcessorHasMMX());
}

TEST(KRPixelEffects, BlendPixelEveryWeightAndValue)
{
    for (int32_t w = 0; w <= 255; ++w)
        for (uint32_t sv = 0; sv < 256; ++sv)
            for (uint32_t dv = 0; dv < 256; dv += 5) {
                // Flipping channels 0 and 2 of the destination makes the two pixels differ even
                // when sv equals dv.
                const uint32_t s = Spread(sv), d = Spread(dv) ^ 0x00FF00FF;
                // Both ends are exact here: from 255 up the source comes back whole, where the
                // formula would still keep a 256th of the destination.
                const uint32_t expected = w == 0 ? d : (w >= 255 ? s : MixFormula(s, d, w));
                ASSERT_EQ(KRBlendPixel(s, d, w), expected) << w << " " << sv << " " << dv;
                const int32_t wk = w;
                const uint32_t expectedKeep = w == 0 ? d
                                                     : (w >= 255 ? (d & 0xFF000000) | (s & 0xFFFFFF)
                                                                 : MixFormula(s, d, w, true));
                ASSERT_EQ(KRBlendPixelKeepAlpha(&s, &d, &wk), expectedKeep)
                    << w << " " << sv << " " << dv;
            }
    EXPECT_EQ(KRBlendPixel(0x12345678, 0x9ABCDEF0, 1000), 0x12345678u);
    EXPECT_EQ(KRLerpPixel32(0x12345678, 0x9ABCDEF0, 255), 0x12345678u);
    const uint32_t s = 0x11223344, d = 0xAABBCCDD;
    const int32_t w255 = 255, w300 = 300;
    EXPECT_EQ(KRBlendPixelKeepAlpha(&s, &d, &w255), 0xAA223344u);
    EXPECT_EQ(KRLerpPixelColor32(&s, &d, &w300), 0xAA223344u);
}

TEST(KRPixelEffects, PackedBlendEveryWeightAndValueOnBothPaths)
{
    for (const Path& path : kPaths) {
        // The packed blend has no shortcut at 255, so the formula alone must hold over the whole
        // range, 256 included.
        for (int32_t w = 0; w <= 256; ++w)
            for (uint32_t sv = 0; sv < 256; ++sv)
                for (uint32_t dv = 0; dv < 256; dv += 7) {
                    const uint32_t s = Spread(sv), d0 = Spread(dv) ^ 0xFF00FF00;
                    uint32_t d = d0;
                    path.blendPixel(&d, s, w);
                    ASSERT_EQ(d, MixFormula(s, d0, w))
                        << path.name << " " << w << " " << sv << " " << dv;
                }
        // Weights outside 0..256 follow the 16-bit lane rule.
        std::mt19937 gen(5);
        for (int i = 0; i < 20000; ++i) {
            const uint32_t s = gen(), d0 = gen();
            const int32_t w = static_cast<int32_t>(gen());
            uint32_t d = d0;
            path.blendPixel(&d, s, w);
            // Arithmetic modulo 2^16 means that only the low 16 bits of the weight count, which
            // gives negative and huge weights a definite result.
            ASSERT_EQ(d, LaneFormula(s, d0, w)) << path.name << " " << w;
        }
        uint32_t d = 0;
        path.blendPixel(&d, 0xFFFFFFFF, 255);
        EXPECT_EQ(d, 0xFEFEFEFEu) << path.name;
    }
    uint32_t d = 0;
    KRBlendPixelMMX(&d, 0xFFFFFFFF, 255);
    EXPECT_EQ(d, 0xFEFEFEFEu);
}

TEST(KRPixelEffects, RowBlendsOnBothPaths)
{
    std::mt19937 gen(11);
    const int32_t opacities[] = {0, 1, 128, 255, 256, 300};
    for (const Path& path : kPaths) {
        // Lengths 0 to 13 combine each remainder of the four-pixel step with up to three whole
        // steps before it. The extra element in each row is a guard against writing too far.
        for (int32_t count = 0; count <= 13; ++count) {
            for (int round = 0; round < 20; ++round) {
                std::vector<uint32_t> s(count + 1), d0(count + 1);
                for (int32_t i = 0; i <= count; ++i) {
                    s[i] = gen();
                    d0[i] = gen();
                }
                std::vector<uint32_t> d = d0;
                path.blendRow(d.data(), s.data(), count);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(d[i], MixFormula(s[i], d0[i], s[i] >> 24)) << path.name << " " << i;
                ASSERT_EQ(d[count], d0[count]) << "wrote past the row";

                for (int32_t op : opacities) {
                    d = d0;
                    path.blendRowOpacity(d.data(), s.data(), count, op);
                    // For 13 pixels, 12 go through the steps and one is left over. Alpha 255 at
                    // opacity 300 gives 76500: the steps keep 10964 of it and get weight 42, the
                    // leftover gets 298. The other opacities in the list stay within 16 bits.
                    // Because 298 is above 256, the lane rule is the reference here.
                    const int32_t stepped = count / 4 * 4;
                    for (int32_t i = 0; i < count; ++i) {
                        const uint32_t alpha = s[i] >> 24;
                        // The four-pixel steps keep the product to 16 bits, the rest to 32.
                        const int64_t w =
                            i < stepped ? ((alpha * op) & 0xFFFF) >> 8 : (alpha * op) >> 8;
                        ASSERT_EQ(d[i], LaneFormula(s[i], d0[i], w))
                            << path.name << " count " << count << " i " << i << " op " << op;
                    }
                    ASSERT_EQ(d[count], d0[count]);
                }
            }
        }
    }
    // The public routines, through whichever path the flag picks.
    const uint32_t s[5] = {0xFF0000FF, 0x80808080, 0x00FFFFFF, 0x40123456, 0xC0ABCDEF};
    const uint32_t d0[5] = {0x01020304, 0xFFFFFFFF, 0x11111111, 0x00000000, 0x7F7F7F7F};
    uint32_t d[5], e[5];
    for (int i = 0; i < 5; ++i)
        d[i] = e[i] = d0[i];
    const int32_t five = 5, op = 200;
    KRBlendRowBySourceAlphaPacked(d, s, &five);
    KRPixelPlain::BlendRow(e, s, 5);
    for (int i = 0; i < 5; ++i) {
        // The engine's row blend copies an opaque pixel, the others by the formula.
        if ((s[i] >> 24) == 255) {
            // The first pixel shows the difference: its lowest byte, 255 over 4, would come out of
            // the formula as 254.
            EXPECT_EQ(d[i], s[i]);
        } else {
            EXPECT_EQ(d[i], e[i]);
            EXPECT_EQ(d[i], MixFormula(s[i], d0[i], s[i] >> 24));
        }
        d[i] = e[i] = d0[i];
    }
    KRBlendRowBySourceAlphaTablePacked(d, s, &five, &op);
    KRPixelPlain::BlendRowOpacity(e, s, 5, op);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d[i], e[i]);
        // At opacity 200 the product is at most 51000, so the four stepped pixels and the fifth
        // follow the same formula.
        EXPECT_EQ(d[i], MixFormula(s[i], d0[i], ((s[i] >> 24) * op) >> 8));
    }
}

uint32_t BilinearFormula(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int fx, int fy)
{
    // Integer division cuts toward zero, so negative values are floored by hand: -128 becomes
    // -((128 + 255) / 256) = -1. Going from 1 to 0 at fraction 128 therefore gives 0, where plain
    // division would leave 1.
    auto floorDiv = [](int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); };
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        const int a = Ch(p00, c), b = Ch(p01, c), e = Ch(p10, c), f = Ch(p11, c);
        // Both horizontal results are floored before the vertical step uses them. Merging the
        // steps into one product would round differently and no longer match.
        const int top = a + floorDiv((b - a) * fx);
        const int bottom = e + floorDiv((f - e) * fx);
        r |= static_cast<uint32_t>(top + floorDiv((bottom - top) * fy)) << (8 * c);
    }
    return r;
}

TEST(KRPixelEffects, BilinearPixelMatchesTheChannelRule)
{
    std::mt19937 gen(3);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t a = gen(), b = gen(), c = gen(), d = gen();
        const int fx = gen() & 255, fy = gen() & 255;
        ASSERT_EQ(KRBilinearPixel(a, b, c, d, fx, fy), BilinearFormula(a, b, c, d, fx, fy));
    }
    EXPECT_EQ(KRBilinearPixel(0x01020304, 5, 6, 7, 0, 0), 0x01020304u);
}

TEST(KRPixelEffects, StretchRowBilinearRepeatsTheLastColumn)
{
    std::mt19937 gen(9);
    const int32_t width = 6;
    uint32_t upper[width], lower[width];
    for (int i = 0; i < width; ++i) {
        upper[i] = gen();
        lower[i] = gen();
    }
    const int32_t count = 12, start = 0x00004321, step = 0x7654, fy = 77;
    uint32_t out[count + 1], over[count + 1], overMMX[count + 1], base[count + 1];
    for (int k = 0; k <= count; ++k)
        out[k] = over[k] = overMMX[k] = base[k] = gen();
    TKRPixelFX::StretchRowBilinear(out, upper, lower, start, width, count, fy, step);
    KRScaleRowBilinearBlend(over, upper, lower, start, width, count, fy, step);
    KRScaleRowBilinearBlendPacked(overMMX, upper, lower, start, width, count, fy, step);
    for (int k = 0; k < count; ++k) {
        const int32_t pos = start + k * step;
        // Positions are 16.16 fixed point: the upper half is the column, and the top eight bits of
        // the rest are the fraction. With these values only the last output, k = 11 at 350397,
        // reaches column 5, where the column is repeated.
        const int32_t i = pos >> 16;
        const int32_t j = i < width - 1 ? i + 1 : i;
        const uint32_t r =
            BilinearFormula(upper[i], upper[j], lower[i], lower[j], (pos & 0xFFFF) >> 8, fy);
        EXPECT_EQ(out[k], r) << k;
        // Both blends are weighted by the stretched pixel's own alpha. They part only at alpha
        // 255, where this one copies the pixel and the packed one keeps a 256th of the base.
        EXPECT_EQ(over[k], KRBlendPixel(r, base[k], r >> 24)) << k;
        EXPECT_EQ(overMMX[k], MixFormula(r, base[k], r >> 24)) << k;
    }
    EXPECT_GE((start + (count - 1) * step) >> 16, width - 1); // the last column was reached
    EXPECT_EQ(out[count], base[count]);
    // At the last column both horizontal samples are that column.
    uint32_t one;
    // The start lies half a column past the last one, and mixing two equal samples gives that
    // sample back.
    TKRPixelFX::StretchRowBilinear(&one, upper, lower, ((width - 1) << 16) | 0x8000, width, 1, 0,
                                   0);
    EXPECT_EQ(one, upper[width - 1]);
    KRScaleRowBilinear(&one, upper, lower, 0, width, 0, 0, 0x10000); // nothing for count 0
    EXPECT_EQ(one, upper[width - 1]);
}

TEST(KRPixelEffects, PackedStretchRowOnBothPaths)
{
    std::mt19937 gen(21);
    // The packed stretch is given no width and uses column i + 1 for each output, so the rows need
    // one column beyond the last position. Here k = 16 at 463412 lies in column 7 and needs entry
    // 8, the last of nine.
    uint32_t upper[9], lower[9];
    for (int i = 0; i < 9; ++i) {
        upper[i] = gen();
        lower[i] = gen();
    }
    for (const Path& path : kPaths) {
        for (int fy = 0; fy < 256; fy += 15) {
            const int32_t count = 17, start = 0x00001234, step = 0x7000;
            uint32_t out[count + 1];
            out[count] = 0xDEADBEEF;
            path.stretchRow(upper, lower, fy, start, step, out, count);
            for (int k = 0; k < count; ++k) {
                const uint32_t pos = start + k * step;
                const uint32_t i = pos >> 16;
                EXPECT_EQ(out[k], BilinearFormula(upper[i], upper[i + 1], lower[i], lower[i + 1],
                                                  (pos >> 8) & 255, fy))
                    << path.name << " " << k;
            }
            EXPECT_EQ(out[count], 0xDEADBEEFu);
        }
    }
    uint32_t a[4], b[4];
    KRBilinearRowPacked(upper, lower, 100, 0x8000, 0x10000, a, 4);
    KRPixelPlain::StretchRow(upper, lower, 100, 0x8000, 0x10000, b, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(a[k], b[k]);
}

TEST(KRPixelEffects, FilterPixel121OnBothPaths)
{
    std::mt19937 gen(4);
    auto lane = [](const TKRSample16x4& s, int n) {
        return ((n < 2 ? s.low : s.high) >> (16 * (n & 1))) & 0xFFFF;
    };
    for (const Path& path : kPaths) {
        for (int i = 0; i < 20000; ++i) {
            // Any 16-bit value, and often the top of the 8.8 range, where sums pass 16 bits.
            const uint32_t mask = i % 4 ? 0xFFFFFFFF : 0xFF00FF00;
            const TKRSample16x4 a{gen() & mask, gen() & mask}, b{gen() & mask, gen() & mask},
                c{gen() & mask, gen() & mask};
            TKRSample16x4 out;
            path.filter(out, a, b, c);
            for (int n = 0; n < 4; ++n)
                ASSERT_EQ(lane(out, n), (lane(a, n) + 2 * lane(b, n) + lane(c, n)) >> 2)
                    << path.name;
        }
    }
    TKRSample16x4 out;
    // The lowest lane gives (1 + 2 * 2 + 3) >> 2 = 2. The three inputs rise in even steps in each
    // lane, so the result is the middle one.
    KRBinomialTap64(out, {0x00040001, 0x01000010}, {0x00080002, 0x02000020},
                    {0x000C0003, 0x03000030});
    EXPECT_EQ(out.low, 0x00080002u);
    EXPECT_EQ(out.high, 0x02000020u);
    // A peak of 255 in 8.8 beside zeros: 127, not the 63 of a sum kept to 16 bits.
    KRBinomialTap64(out, {0, 0}, {0xFF00FF00, 0xFF00FF00}, {0, 0});
    EXPECT_EQ(out.low, 0x7F807F80u);
    EXPECT_EQ(out.high, 0x7F807F80u);
    // The largest possible sum, 4 * 65535 = 262140, needs 18 bits and must still come back as
    // 65535.
    KRBinomialTap64(out, {0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF},
                    {0xFFFFFFFF, 0xFFFFFFFF});
    EXPECT_EQ(out.low, 0xFFFFFFFFu);
}

TEST(KRPixelEffects, Averages)
{
    // Averages round down: 255 / 4 is 63, or 0x3F.
    EXPECT_EQ(KRAveragePixels32(0xFF000000, 0, 0, 0), 0x3F000000u);
    EXPECT_EQ(KRAveragePixels16(0x7C00, 0x7C00, 0x7C00, 0x7C00), 0x7C00u);
    EXPECT_EQ(KRAveragePixels16(0x8000, 0x8000, 0x8000, 0), 0u);
    EXPECT_EQ(KRAverage4Pixels16(0x8000, 0x8000, 0x8000, 0x8000), 0x8000u);
    std::mt19937 gen(8);
    for (int i = 0; i < 50000; ++i) {
        const uint32_t p[4] = {gen(), gen(), gen(), gen()};
        uint32_t expected = 0;
        for (int c = 0; c < 4; ++c)
            expected |= ((Ch(p[0], c) + Ch(p[1], c) + Ch(p[2], c) + Ch(p[3], c)) / 4) << (8 * c);
        ASSERT_EQ(KRAverage4Pixels32(p[0], p[1], p[2], p[3]), expected);
        uint32_t q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = p[k] & 0xFFFF;
        // The top bit is not averaged but survives only when all four pixels have it. The three
        // five-bit fields are summed apart, because four times 31 is 124 and would spill into the
        // next field.
        uint32_t e16 = (q[0] & q[1] & q[2] & q[3]) & 0x8000;
        for (int f = 0; f < 3; ++f) {
            uint32_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += (q[k] >> (5 * f)) & 31;
            e16 |= (sum / 4) << (5 * f);
        }
        ASSERT_EQ(KRAveragePixels16(q[0], q[1], q[2], q[3]), e16);
    }
}

TEST(KRPixelEffects, PixelAddressInBothRowOrders)
{
    uint32_t pixels[4 * 3];
    TKRPixelBufferInfo info{};
    info.base = pixels;
    info.rowBytes = 16;
    info.width = 4;
    info.height = 3;
    info.depth = info.format = 32;
    info.bytesPerPixel = 4;
    info.topDown = 1;
    info.rowStep = 16;
    EXPECT_EQ(info.GetPixelAddress32(0, 0), pixels);
    EXPECT_EQ(info.GetPixelAddress32(3, 2), pixels + 11);
    // A place outside the 4 by 3 grid yields the base address. That is also the address of a real
    // pixel, so the pointer alone does not tell a caller that the coordinates were out of range.
    EXPECT_EQ(info.GetPixelAddress32(4, 0), pixels);
    EXPECT_EQ(info.GetPixelAddress32(0, -1), pixels);
    EXPECT_EQ(info.GetPixelAddress32(1, 3), pixels);
    info.topDown = 0;
    // The flag and the sign of the step change together, while the base stays the lowest address.
    // Row y now lies at 2 - y, so (1, 0) is pixel 2 * 4 + 1 = 9, and the middle row is in the same
    // place in both orders.
    info.rowStep = -16;
    EXPECT_EQ(info.GetPixelAddress32(0, 2), pixels); // the bottom row comes first in memory
    EXPECT_EQ(info.GetPixelAddress32(1, 0), pixels + 9);
    EXPECT_EQ(KRGetPixelAddress32(info, 2, 1), pixels + 6);
    EXPECT_EQ(KRGetPixelAddress32(info, -1, 1), pixels);
}

} // namespace krpixeleffectstest
