// Transfers between pixel maps: the depth table, the same-size 32-bit transfer, the
// nearest, end-aligned bilinear and smooth scalers and the halving of a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "KRPixelFX.h"
#include "support/KRPixelTestSupport.h"
#include "support/KRTestPixelMap.h"

namespace krpixelfxtransfertest {

using krpixeltest::Ch;
using krpixeltest::FloorDiv256;
using krpixeltest::Lerp;
using krpixeltest::MixRule;
using krpixeltest::TransparencyFor;
using Map = TKRTestPixelMap;

// Fixture of the TEST_P cases below. The two plain TEST cases belong to the suite PixelFX instead
// and call a row function directly, so they run once, without a parameter.
class PixelFXTransfer : public krpixeltest::TKRBothLoops {};
KR_BOTH_LOOPS(PixelFXTransfer);

// Test pattern in which the four bytes depend on x and y with different factors, so a swapped
// channel, row or column changes the value. The conversion to unsigned makes negative sums wrap
// before the mask. Varied(1, 0) has the bytes 37, 14, 187 and 90 from the lowest up, which is
// 0x5ABB0E25.
uint32_t Varied(int32_t x, int32_t y)
{
    return (uint32_t(x * 37 + y * 11) & 255) | (uint32_t(x * 5 + y * 61 + 9) & 255) << 8 |
           (uint32_t(200 - x * 13 - y * 3) & 255) << 16 | (uint32_t(x * 90 + y * 51) & 255) << 24;
}

TEST_P(PixelFXTransfer, DepthTable)
{
    // What the pixels inside the destination rectangle should hold after the call. Pixels outside
    // it are expected to keep their old value whatever the effect.
    enum Effect { copied, grey, table16, table8, untouched };
    uint16_t wideTable[256];
    // The entries run from 0x8000 to 0x82FD and are distinct, so a wrong index shows in the
    // result, and so does a source value stored without the table.
    for (int i = 0; i < 256; ++i)
        wideTable[i] = uint16_t(0x8000 | i * 3);
    std::vector<uint8_t> narrowTable(65536);
    // One entry for each 16-bit value. Both bytes of the index matter: 37 gives 259 >> 8 = 1 and
    // 0x0100 gives 7, so a lookup by the low byte alone would be noticed.
    for (size_t i = 0; i < narrowTable.size(); ++i)
        narrowTable[i] = uint8_t(i * 7 >> 8);
    const struct {
        const char* name;
        uint32_t srcDepth, dstDepth;
        int32_t srcStep, dstStep;    // bytes per pixel, 0: depth / 8
        bool scaled, withTable, odd; // odd: transparency 0.5, a routine and both flags
        // The return value is independent of the effect: several rows expect true although no
        // pixel changes, such as 16 to 8 scaled. Both columns therefore have to be filled in for a
        // new row.
        bool result;
        Effect effect;
    } cases[] = {
        // clang-format off
        {"8 to 8", 8, 8, 0, 0, false, false, false, true, copied},
        {"8 to 8 with pixel steps", 8, 8, 4, 2, false, false, true, true, copied},
        {"8 to 16 through the table", 8, 16, 0, 0, false, true, true, true, table16},
        {"8 to 16 without table", 8, 16, 0, 0, false, false, false, true, untouched},
        {"8 to 32 is grey, alpha kept", 8, 32, 0, 0, false, false, false, true, grey},
        {"8 to 32 ignores opacity, routine and flags", 8, 32, 0, 0, false, false, true, true, grey},
        {"8 to 8 scaled", 8, 8, 0, 0, true, false, false, false, untouched},
        {"8 to 16 scaled", 8, 16, 0, 0, true, true, false, false, untouched},
        {"8 to 32 scaled", 8, 32, 0, 0, true, false, false, false, untouched},
        {"16 to 8 through the table", 16, 8, 0, 0, false, true, false, true, table8},
        {"16 to 8 without table", 16, 8, 0, 0, false, false, false, true, untouched},
        {"16 to 8 scaled", 16, 8, 0, 0, true, true, false, true, untouched},
        {"16 to 16", 16, 16, 0, 0, false, false, true, true, copied},
        {"16 to 16 scaled", 16, 16, 0, 0, true, false, false, true, untouched},
        {"24 to 24 plain copy", 24, 24, 0, 0, false, false, false, true, copied},
        {"24 to 24 with a routine", 24, 24, 0, 0, false, false, true, false, untouched},
        {"24 to 32", 24, 32, 0, 0, false, false, false, false, untouched},
        {"32 to 16", 32, 16, 0, 0, false, false, false, false, untouched},
        {"32 to 8", 32, 8, 0, 0, false, false, false, false, untouched},
        {"16 to 32", 16, 32, 0, 0, false, false, false, false, untouched},
        // clang-format on
    };
    for (const auto& c : cases) {
        Map src(5, 3, c.srcDepth, false, 3, c.srcStep);
        Map dst(7, 4, c.dstDepth, true, 1, c.dstStep);
        src.Fill(Varied);
        // Swapped coordinates and the inverted bits give the destination a pattern of its own, so
        // a pixel that was copied can be told from one that was left alone.
        dst.Fill([](int32_t x, int32_t y) { return Varied(y, x) ^ 0x5A5A5A5A; });
        const std::vector<uint32_t> before = dst.Pixels();
        TKRPixelFX fx;
        // The table's element type follows the destination depth, 16-bit entries for 16 and bytes
        // otherwise. The pointer is untyped, so a row that sets withTable with another pair of
        // depths would hand over a table of the wrong shape.
        if (c.withTable)
            fx.colorTable = c.dstDepth == 16 ? static_cast<const void*>(wideTable)
                                             : static_cast<const void*>(narrowTable.data());
        if (c.odd) {
            fx.transparency = 0.5f;
            fx.pixelRoutine = KRPixelInvert;
        }
        // The source part is 4 by 3 pixels. The destination is 4 by 3 as well, or 5 by 3 in the
        // scaled rows, where one extra column is enough to make the sizes differ.
        const TKRRect s(1, 0, 5, 3), d(2, 1, c.scaled ? 7 : 6, 4);
        // The flag odd serves as both of the last two arguments, the smooth flag and the blending
        // by source alpha, on top of the opacity and routine set above.
        EXPECT_EQ(fx.TransferPixels(dst.Info(), &d, src.Info(), &s, c.odd, c.odd), c.result)
            << c.name;
        // Both rectangles are expected back unchanged in the object for the refused transfers too,
        // not only for those that draw.
        EXPECT_EQ(fx.srcRect, s) << c.name;
        EXPECT_EQ(fx.dstRect, d) << c.name;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const uint32_t old = before[y * 7 + x];
                uint32_t expected = old;
                // The scaled rows are all untouched, so the fixed offset in the next line is used
                // only where source and destination have the same size.
                if (c.effect != untouched && d.Contains(TKRPoint(x, y))) {
                    // The rectangles start at (2, 1) in the destination and (1, 0) in the source,
                    // hence one less in both directions. Destination (2, 1) reads source (1, 0).
                    const uint32_t v = src.Get(x - 1, y - 1);
                    switch (c.effect) {
                    case copied:
                        expected = v;
                        break;
                    case grey:
                        // An 8-bit value times 0x010101 repeats it in the three low bytes without
                        // a carry: 0x25 becomes 0x252525. The top byte is the one the destination
                        // had.
                        expected = (old & 0xFF000000) | v * 0x010101;
                        break;
                    case table16:
                        expected = wideTable[v];
                        break;
                    case table8:
                        expected = narrowTable[v];
                        break;
                    case untouched:
                        break;
                    }
                }
                ASSERT_EQ(dst.Get(x, y), expected) << c.name << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.OutsideIntact()) << c.name;
    }
}

// Covers calls that draw nothing and the value each returns. An empty clip counts as success,
// while full transparency, a source rectangle off the map and a null map count as failure.
TEST_P(PixelFXTransfer, Refusals)
{
    Map src(4, 4, 32), dst(4, 4, 32, false, 8);
    src.Fill(Varied);
    TKRPixelFX fx;
    fx.transparency = 1.0f;
    EXPECT_FALSE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), nullptr, false, false));
    fx.transparency = 0;
    // The clip starts at column 4, the first one past a map 4 pixels wide, so it shares no pixel
    // with the destination.
    fx.clipRect = TKRRect(4, 0, 10, 10);
    EXPECT_TRUE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), nullptr, false, false));
    // A clip wider than the map, so that the next two refusals come from their own arguments and
    // not from the clip of the step before.
    fx.clipRect = TKRRect(-100, -100, 100, 100);
    const TKRRect outside(10, 10, 14, 14);
    EXPECT_FALSE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), &outside, false, false));
    EXPECT_FALSE(fx.TransferPixels(nullptr, nullptr, src.Info(), nullptr, false, false));
    // The destination was not filled and reads as zeros, whereas the source pattern begins with
    // 0x00C80900, so a single stray write from the calls above would show here.
    EXPECT_EQ(dst.Pixels(), std::vector<uint32_t>(16, 0));
    EXPECT_TRUE(dst.OutsideIntact());
}

// The same-size 32-bit transfer over every combination of source alpha, opacity and
// routine.
TEST_P(PixelFXTransfer, SameSize32)
{
    for (bool effect : {false, true})
        for (int32_t t : {256, 255, 128, 1})
            for (KRPixelRoutine routine : {KRPixelRoutine(nullptr), KRPixelMultiply}) {
                // Widths that leave 0 to 3 pixels past the four-pixel steps.
                for (int32_t w : {1, 4, 6, 7, 16}) {
                    // The destination is two pixels wider than the source and the transfer goes to
                    // columns 1 to w, so the columns on either side show a write that runs too
                    // far.
                    Map src(w, 3, 32, false, 4), dst(w + 2, 3, 32, true, 8);
                    src.Fill(Varied);
                    // Alpha 0 and 255 in every row.
                    src.Set(0, 1, src.Get(0, 1) & 0x00FFFFFF);
                    // At width 1 this pixel and the one with alpha 0 share column 0 but lie in
                    // different rows, so neither replaces the other.
                    src.Set(w - 1, 2, src.Get(w - 1, 2) | 0xFF000000);
                    dst.Fill(
                        [](int32_t x, int32_t y) { return Varied(x + 3, y + 1) ^ 0xC3C3C3C3; });
                    const std::vector<uint32_t> before = dst.Pixels();
                    TKRPixelFX fx;
                    fx.transparency = TransparencyFor(t);
                    fx.pixelRoutine = routine;
                    const TKRRect d(1, 0, w + 1, 3);
                    ASSERT_TRUE(
                        fx.TransferPixels(dst.Info(), &d, src.Info(), nullptr, false, effect));
                    for (int32_t y = 0; y < 3; ++y)
                        for (int32_t x = 0; x < w + 2; ++x) {
                            const uint32_t q = before[y * (w + 2) + x];
                            uint32_t expected = q;
                            if (x >= 1 && x <= w) {
                                const uint32_t p = src.Get(x - 1, y);
                                // In a same-size transfer the result of the routine takes the
                                // place of the source pixel, and its alpha, not that of p, gives
                                // the weight below.
                                const uint32_t r = routine ? routine(p, q) : p;
                                const int64_t alpha = r >> 24;
                                // Opacity scales the alpha and rounds down: 128 with alpha 255
                                // gives 32640 >> 8 = 127. Even opacity 255 gives at most 254, so a
                                // weight of 255 occurs only at full opacity with alpha 255.
                                const int64_t weight = t == 256 ? alpha : (t * alpha) >> 8;
                                // Without the effect flag the alpha has no say in the mix. Opacity
                                // alone weighs all four channels, and a plain opaque transfer is a
                                // copy that includes the alpha byte.
                                if (!effect)
                                    expected = t == 256 && !routine ? p : Lerp(r, q, t);
                                else if (!routine) // the row blenders: the formula, an
                                    // opaque pixel at full opacity copied
                                    expected = weight == 255 ? r : Lerp(r, q, weight);
                                else
                                    expected = MixRule(r, q, weight);
                            }
                            ASSERT_EQ(dst.Get(x, y), expected)
                                << "effect " << effect << " t " << t << " routine "
                                << (routine != nullptr) << " w " << w << " at " << x << "," << y;
                        }
                    ASSERT_TRUE(dst.OutsideIntact());
                }
            }
    // Source alpha 0 at full opacity leaves the destination.
    Map src(3, 1, 32), dst(3, 1, 32);
    // The colours under the zero alpha are close to white, so any weight above zero would change
    // the darker destination visibly.
    src.Fill([](int32_t x, int32_t) { return 0x00FFFFFFu - x; });
    dst.Fill([](int32_t x, int32_t) { return 0x80402010u + x; });
    TKRPixelFX fx;
    ASSERT_TRUE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), nullptr, false, true));
    EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{0x80402010, 0x80402011, 0x80402012}));
}

// In the fourth case alpha 128 mixes 0x80FF0000 over 0xFF000000: the top channel is (255 * 128 +
// 128 * 128) / 256 = 191, or 0xBF, and the red one 255 * 128 / 256 = 127, or 0x7F. The alpha byte
// is thus mixed like a colour.
TEST(PixelFX, TheRowBlendCopiesAnOpaquePixelAndMixesTheRest)
{
    // floor((d (256 - a) + s a) / 256) on every channel, alpha 255 weighing 256.
    struct Case {
        uint32_t source, destination, blended;
    } const cases[] = {
        {0xFF123456, 0x00000000, 0xFF123456}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
        {0xFF000000, 0x80FFFFFF, 0xFF000000}, {0x80FF0000, 0xFF000000, 0xBF7F0000},
        {0x00FFFFFF, 0x80402010, 0x80402010}, {0x01FFFFFF, 0x00000000, 0x00000000},
        {0xFEFFFFFF, 0xFF000000, 0xFEFDFDFD},
    };
    std::vector<uint32_t> source, row, expected;
    for (const Case& c : cases) {
        source.push_back(c.source);
        row.push_back(c.destination);
        expected.push_back(c.blended);
    }
    row.push_back(0x5A5A5A5A); // one past the count stays
    expected.push_back(0x5A5A5A5A);
    // The count is the number of source pixels, seven, while the row holds eight. The comparison
    // below covers the whole row and so includes the extra one.
    TKRPixelFX::BlendRowBySourceAlpha(row.data(), source.data(), int32_t(source.size()));
    EXPECT_EQ(row, expected);
}

// ---- Scaling
// ---- Scaling

TEST_P(PixelFXTransfer, SmallSourceRepeatsPixels)
{
    Map src(2, 2, 32, false), dst(4, 4, 32, true, 4);
    src.Fill(Varied);
    TKRPixelFX fx;
    // The flags and opacity are those of the end-aligned bilinear test, but a 2 by 2 source is
    // expected to repeat each pixel as a 2 by 2 block, without mixed values between them.
    ASSERT_TRUE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), nullptr, false, false));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(dst.Get(x, y), src.Get(x / 2, y / 2)) << x << "," << y;
    EXPECT_TRUE(dst.OutsideIntact());
}

// Reference for the bilinear tests, with fx and fy as fractions from 0 to 255. It mixes along the
// two rows first and then between them, rounding down each time, so exchanging the two directions
// could change a result by a unit.
uint32_t BilinearFloor(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int fx, int fy)
{
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        const int64_t a = Ch(p00, c), b = Ch(p01, c), e = Ch(p10, c), f = Ch(p11, c);
        // The difference can be negative, so the division has to round towards minus infinity.
        // From 10 to 9 at fraction 128 it is -128 / 256, which becomes -1 and gives 9, where
        // truncation would give 10.
        const int64_t top = a + FloorDiv256((b - a) * fx);
        const int64_t bottom = e + FloorDiv256((f - e) * fx);
        r |= uint32_t(top + FloorDiv256((bottom - top) * fy)) << (8 * c);
    }
    return r;
}

// Each channel the exact floor or one unit above (channels are computed in pairs).
::testing::AssertionResult NearBilinear(uint32_t actual, uint32_t exact)
{
    for (int c = 0; c < 4; ++c) {
        // Signed arithmetic is needed here: an actual value one below the exact one must come out
        // as -1 and fail, not wrap to a large number.
        const int64_t d = int64_t(Ch(actual, c)) - Ch(exact, c);
        if (d < 0 || d > 1)
            return ::testing::AssertionFailure()
                   << std::hex << actual << " against " << exact << " in channel " << c;
    }
    return ::testing::AssertionSuccess();
}

TEST_P(PixelFXTransfer, EndAlignedBilinearEnlargement)
{
    Map src(4, 4, 32, true, 4), dst(8, 8, 32, false, 4);
    src.Fill(Varied);
    TKRPixelFX fx;
    ASSERT_TRUE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), nullptr, false, false));
    EXPECT_EQ(dst.Get(0, 0), src.Get(0, 0));
    // Steps of (3 << 16) / 7 - 2: the last column samples between source columns 2 and 3
    // with fraction 255.
    const uint32_t step = (3u << 16) / 7 - 2;
    // These two checks are on the test's own arithmetic. The step is 28084, and 7 * 28084 = 196588
    // is 2 * 65536 + 65516, so the column is 2 and the fraction 65516 >> 8 = 255.
    EXPECT_EQ(7 * step >> 16, 2u);
    EXPECT_EQ((7 * step >> 8) & 255, 255u);
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t j = 0; j < 8; ++j) {
            const uint32_t x = j * step, y = k * step;
            // The index is at most 2, which keeps ix + 1 and iy + 1 inside the four columns and
            // rows. For j = 1 the position 28084 gives column 0 and fraction 109.
            const int32_t ix = x >> 16, iy = y >> 16;
            const uint32_t exact =
                BilinearFloor(src.Get(ix, iy), src.Get(ix + 1, iy), src.Get(ix, iy + 1),
                              src.Get(ix + 1, iy + 1), (x >> 8) & 255, (y >> 8) & 255);
            EXPECT_TRUE(NearBilinear(dst.Get(j, k), exact)) << j << "," << k;
        }
    EXPECT_TRUE(dst.OutsideIntact());
    EXPECT_TRUE(src.OutsideIntact());
}

// Compares the plain and the packed row function with the exact formula rather than with each
// other. Each may be one unit above it, so the two can differ by a unit and still pass.
TEST(PixelFX, BilinearRowFormsAgree)
{
    // The fixed seed makes the random rows the same in every run, so a failure can be repeated.
    std::mt19937 gen(77);
    uint32_t upper[12], lower[12];
    for (int i = 0; i < 12; ++i) {
        upper[i] = gen();
        lower[i] = gen();
    }
    // Steps of 17 reach both ends of the range, 0 and 15 * 17 = 255.
    for (int fy = 0; fy < 256; fy += 17) {
        uint32_t plain[20], packed[20];
        // The last of the 20 samples lies at 4660 + 19 * 34661 = 663219, which is column 10. It
        // also reads column 11, the last of the 12, so a larger step or count needs longer rows.
        const int32_t start = 0x1234, step = 0x8765;
        KRBilinearRow(upper, lower, fy, start, step, plain, 20);
        KRBilinearRowPacked(upper, lower, fy, start, step, packed, 20);
        for (int k = 0; k < 20; ++k) {
            const uint32_t x = start + k * step, i = x >> 16;
            const uint32_t exact =
                BilinearFloor(upper[i], upper[i + 1], lower[i], lower[i + 1], (x >> 8) & 255, fy);
            EXPECT_TRUE(NearBilinear(plain[k], exact)) << k;
            EXPECT_TRUE(NearBilinear(packed[k], exact)) << k;
        }
    }
}

// Repeats a value of 0 to 255 in all four bytes, the alpha included. Comparing whole pixels
// therefore checks every channel against the same number.
uint32_t Grey(uint32_t v) { return v * 0x01010101u; }

TEST_P(PixelFXTransfer, SmoothCases)
{
    const struct {
        const char* name;
        std::vector<uint32_t> row; // one source row of greys
        int32_t dstWidth;
        int32_t opacity;
        // In the second case 20 is the mean of 10, 20 and 30, and 45 that of 40 and 50: the middle
        // column counts whole for the first pixel. At opacity 128 the means 15 and 35 become 7.5
        // and 17.5, rounded down. Enlarging gives 10, 15, 20 and 20 before the same halving.
        std::vector<uint32_t> expected; // over a destination of 0
    } cases[] = {
        // clang-format off
        {"halving averages pairs", {10, 20, 30, 40}, 2, 256, {15, 35}},
        {"two and a half columns a pixel", {10, 20, 30, 40, 50}, 2, 256, {20, 45}},
        {"reduction at 128", {10, 20, 30, 40}, 2, 128, {7, 17}},
        // Enlarging at 128 takes the general path: mixes by the horizontal fraction, the
        // last column repeated.
        {"enlarging at 128", {10, 20}, 4, 128, {5, 7, 10, 10}},
        // clang-format on
    };
    for (const auto& c : cases) {
        const int32_t w = int32_t(c.row.size());
        // Source and destination are one row high, so only the horizontal part of the scaler
        // affects the numbers. The destination is not filled and starts at 0.
        Map src(w, 1, 32, false, 4), dst(c.dstWidth, 1, 32, true, 4);
        src.Fill([&](int32_t x, int32_t) { return Grey(c.row[x]); });
        TKRPixelFX fx;
        fx.transparency = TransparencyFor(c.opacity);
        ASSERT_TRUE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), nullptr, true, false))
            << c.name;
        for (int32_t x = 0; x < c.dstWidth; ++x)
            EXPECT_EQ(dst.Get(x, 0), Grey(c.expected[x])) << c.name << " " << x;
        EXPECT_TRUE(dst.OutsideIntact());
    }
}

TEST_P(PixelFXTransfer, SmoothEnlargingRepeatsTheRightEdge)
{
    // Source columns 2 and 3 of a 4-wide map; the slack after column 3 holds the guard
    // pattern, which would show in the result if it were read.
    Map src(4, 2, 32, true, 8);
    // The largest byte is 0x40 + 3 + 0x20 = 0x63, so no channel carries into the next.
    src.Fill([](int32_t x, int32_t y) {
        return 0x10203040u + uint32_t(x) * 0x01010101 + y * 0x20202020;
    });
    for (int32_t t : {256, 128}) {
        for (bool effect : {false, true}) {
            Map dst(8, 4, 32, false, 4);
            TKRPixelFX fx;
            fx.transparency = TransparencyFor(t);
            // Two source columns spread over eight pixels advance a quarter column each, so pixel
            // 4 is the first to reach column 3 and pixels 5 to 7 would mix in the column after it.
            const TKRRect s(2, 0, 4, 2);
            ASSERT_TRUE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), &s, true, effect));
            // Columns 4..7 sample column 3 alone: only the vertical mix remains.
            const uint32_t top = src.Get(3, 0), bottom = src.Get(3, 1);
            // Two source rows over four advance half a row each. Row 1 lies midway, 0x23334353
            // between 0x13233343 and 0x33435363, and row 3 would need a row below the last one, so
            // the bottom row is repeated.
            const uint32_t rows[4] = {top, MixRule(bottom, top, 128), bottom, bottom};
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 4; x < 8; ++x) {
                    const uint32_t p = rows[y];
                    const int64_t alpha = p >> 24;
                    uint32_t expected = p;
                    // The destination starts at 0, which is why the mix has 0 as its second
                    // operand. The alpha used for the weight is that of the scaled pixel p, after
                    // the vertical mix.
                    if (effect)
                        expected = MixRule(p, 0, t == 256 ? alpha : (t * alpha) >> 8);
                    else if (t < 256)
                        expected = MixRule(p, 0, t);
                    EXPECT_EQ(dst.Get(x, y), expected)
                        << "t " << t << " effect " << effect << " at " << x << "," << y;
                }
            EXPECT_TRUE(dst.OutsideIntact());
        }
    }
}

// Draws the same scaled picture once whole and once clipped on the left. The clipped one must
// start as far into the source as the clip cuts off: with a nearest-pixel step of (3 << 16) / 9 =
// 21845, column 4 reads source column 87380 >> 16 = 1, not column 0.
TEST_P(PixelFXTransfer, ClippedDestinationKeepsTheMapping)
{
    Map src(3, 3, 32, false, 4);
    src.Fill(Varied);
    for (bool smooth : {true, false})
        for (int32_t t : {256, 128})
            for (bool effect : {false, true}) {
                Map whole(9, 6, 32), cut(9, 6, 32, false, 4);
                TKRPixelFX a, b;
                a.transparency = b.transparency = TransparencyFor(t);
                // Only the left edge of this clip cuts anything; the other sides lie on or beyond
                // the edges of the 9 by 6 map.
                b.clipRect = TKRRect(4, 0, 100, 100);
                ASSERT_TRUE(
                    a.TransferPixels(whole.Info(), nullptr, src.Info(), nullptr, smooth, effect));
                ASSERT_TRUE(
                    b.TransferPixels(cut.Info(), nullptr, src.Info(), nullptr, smooth, effect));
                for (int32_t y = 0; y < 6; ++y)
                    for (int32_t x = 0; x < 9; ++x) {
                        // Only the bilinear copy of the plain opaque case maps anew.
                        const bool remapped = !smooth && t == 256 && !effect;
                        if (x < 4) {
                            // Columns left of the clip keep their initial 0 in every combination,
                            // including the one whose mapping is not compared.
                            EXPECT_EQ(cut.Get(x, y), 0u);
                        } else if (!remapped) {
                            EXPECT_EQ(cut.Get(x, y), whole.Get(x, y))
                                << smooth << " " << t << " " << effect << " at " << x << "," << y;
                        }
                    }
                EXPECT_TRUE(cut.OutsideIntact());
            }
}

TEST_P(PixelFXTransfer, NearestPixelForms)
{
    // 2 x 3 onto 5 x 4: steps (2 << 16) / 5 and (3 << 16) / 4.
    Map src(2, 3, 32, false, 4);
    src.Fill(Varied);
    // The steps are 26214 and 49152. Columns 0 to 4 therefore read source columns 0, 0, 0, 1, 1,
    // and rows 0 to 3 read source rows 0, 0, 1, 2.
    const int32_t xs = (2 << 16) / 5, ys = (3 << 16) / 4;
    for (bool effect : {false, true})
        for (int32_t t : {256, 200})
            for (KRPixelRoutine routine : {KRPixelRoutine(nullptr), KRPixelScreen}) {
                Map dst(5, 4, 32, true, 4);
                dst.Fill([](int32_t x, int32_t y) { return Varied(y + 7, x + 2); });
                const std::vector<uint32_t> before = dst.Pixels();
                TKRPixelFX fx;
                fx.transparency = TransparencyFor(t);
                fx.pixelRoutine = routine;
                ASSERT_TRUE(
                    fx.TransferPixels(dst.Info(), nullptr, src.Info(), nullptr, false, effect));
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 5; ++x) {
                        const uint32_t s = src.Get(x * xs >> 16, y * ys >> 16);
                        const uint32_t q = before[y * 5 + x];
                        // When scaling, the result of the routine stands in for the destination,
                        // and the source pixel is then mixed over it. In the same-size transfer it
                        // stands in for the source, so the expected values of the two tests cannot
                        // be exchanged.
                        const uint32_t q1 = routine ? routine(s, q) : q;
                        // The weight comes from the alpha of the source pixel itself, not from the
                        // result of the routine.
                        const int64_t alpha = s >> 24;
                        uint32_t expected;
                        if (!effect)
                            expected = t == 256 ? (routine ? q1 : s) : Lerp(s, q1, t);
                        else
                            expected = MixRule(s, q1, t == 256 ? alpha : (t * alpha) >> 8);
                        EXPECT_EQ(dst.Get(x, y), expected)
                            << effect << " " << t << " " << (routine != nullptr) << " at " << x
                            << "," << y;
                    }
            }
}

TEST_P(PixelFXTransfer, SourceRectangleOutsideTheSourceReadsOnlyTheSource)
{
    // Opaque source pixels blended by their alpha: the nearest-pixel path stores exactly
    // what it reads.
    Map src(4, 4, 32, false, 8);
    // With alpha forced to 255 no source pixel can equal the 0x00FFFFFF that marks an untouched
    // destination pixel below.
    src.Fill([](int32_t x, int32_t y) { return Varied(x, y) | 0xFF000000; });
    const std::vector<uint32_t> values = src.Pixels();
    for (bool smooth : {false, true}) {
        Map dst(12, 12, 32, true, 4);
        dst.Fill([](int32_t, int32_t) { return 0x00FFFFFFu; });
        TKRPixelFX fx;
        // The rectangle is 7 by 9 pixels and reaches past the 4 by 4 source on all four sides.
        const TKRRect s(-2, -3, 5, 6);
        ASSERT_TRUE(fx.TransferPixels(dst.Info(), nullptr, src.Info(), &s, smooth, true));
        int drawn = 0;
        for (uint32_t p : dst.Pixels()) {
            if (p == 0x00FFFFFF)
                continue;
            ++drawn;
            // The smooth scaler mixes neighbouring pixels into values the source does not hold, so
            // for it only the guard checks at the end apply.
            if (!smooth) {
                EXPECT_NE(std::find(values.begin(), values.end(), p), values.end())
                    << std::hex << p;
            }
        }
        // Without this the loop above would also pass if the transfer drew nothing at all.
        EXPECT_GT(drawn, 0);
        EXPECT_TRUE(dst.OutsideIntact());
        EXPECT_TRUE(src.OutsideIntact());
    }
}

// Each destination pixel is the average of a 2 by 2 block of the source. One object serves the
// transfers at both depths and the refusals at the end.
TEST_P(PixelFXTransfer, Downsample2x)
{
    Map src32(4, 4, 32, false, 4), src16(4, 4, 16, true, 2);
    src32.Fill(Varied);
    src16.Fill([](int32_t x, int32_t y) { return Varied(x, y) & 0xFFFF; });
    TKRPixelFX fx;
    {
        Map dst(2, 2, 32, true, 4);
        ASSERT_TRUE(fx.Downsample2x(dst.Info(), src32.Info()));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) {
                uint32_t expected = 0;
                for (int c = 0; c < 4; ++c) {
                    // Four channel values add up to at most 1020, so the sum fits easily. The
                    // average rounds down, as the division comes before the shift.
                    const uint32_t sum =
                        Ch(src32.Get(2 * x, 2 * y), c) + Ch(src32.Get(2 * x + 1, 2 * y), c) +
                        Ch(src32.Get(2 * x, 2 * y + 1), c) + Ch(src32.Get(2 * x + 1, 2 * y + 1), c);
                    expected |= sum / 4 << (8 * c);
                }
                EXPECT_EQ(dst.Get(x, y), expected);
            }
    }
    {
        Map dst(2, 2, 16, false);
        ASSERT_TRUE(fx.Downsample2x(dst.Info(), src16.Info()));
        // The expected values come from the library's own averaging function, so this part checks
        // which four pixels are combined, not the averaging itself.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                EXPECT_EQ(dst.Get(x, y),
                          KRAverage4Pixels16(src16.Get(2 * x, 2 * y), src16.Get(2 * x + 1, 2 * y),
                                             src16.Get(2 * x, 2 * y + 1),
                                             src16.Get(2 * x + 1, 2 * y + 1)));
    }
    {
        // A destination over half the source gets only what the source covers.
        Map dst(3, 5, 32, false, 4);
        dst.Fill([](int32_t, int32_t) { return 0x01010101u; });
        ASSERT_TRUE(fx.Downsample2x(dst.Info(), src32.Info()));
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 3; ++x)
                if (x >= 2 || y >= 2) {
                    EXPECT_EQ(dst.Get(x, y), 0x01010101u) << x << "," << y;
                }
        // The last pixel the source covers must still be averaged, from source columns and rows 2
        // and 3, although the destination continues beyond it.
        EXPECT_EQ(dst.Get(1, 1), KRAverage4Pixels32(src32.Get(2, 2), src32.Get(3, 2),
                                                    src32.Get(2, 3), src32.Get(3, 3)));
        EXPECT_TRUE(dst.OutsideIntact());
        EXPECT_TRUE(src32.OutsideIntact());
    }
    // A width or height of 1 halves to 0, so thin and flat leave nothing to average. The other two
    // refusals are an 8-bit source and a 16-bit destination for a 32-bit source.
    Map thin(1, 4, 32), flat(4, 1, 32), bytes(4, 4, 8), dst(2, 2, 32), dst16(2, 2, 16);
    EXPECT_FALSE(fx.Downsample2x(dst.Info(), thin.Info()));
    EXPECT_FALSE(fx.Downsample2x(dst.Info(), flat.Info()));
    EXPECT_FALSE(fx.Downsample2x(dst.Info(), bytes.Info()));
    EXPECT_FALSE(fx.Downsample2x(dst16.Info(), src32.Info()));
}

} // namespace krpixelfxtransfertest
