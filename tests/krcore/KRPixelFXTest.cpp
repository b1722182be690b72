// The pixel-effect engine: fills, coverage, alpha extraction, packed masks, the pair
// clipping, the per-pixel routines and the mix rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "KRPixelFX.h"
#include "KRPixelFXInternal.h"
#include "support/KRPixelTestSupport.h"
#include "support/KRTestPixelMap.h"

namespace krpixelfxtest {

using krpixeltest::Ch;
using krpixeltest::ColourMix;
using krpixeltest::Lerp;
using krpixeltest::Mix;
using krpixeltest::MixRule;
using krpixeltest::TransparencyFor;
using Map = TKRTestPixelMap;

// The full range of 16-bit coordinates, which a new engine also has in its three rectangles. As a
// clip it cuts nothing from the small maps used here.
const TKRRect kWide(-32768, -32768, 32767, 32767);

// Every pixel inside `changed` equals after(old), every other one kept its value.
template <class F>
void ExpectChanged(const Map& map, const std::vector<uint32_t>& before, const TKRRect& changed,
                   F after, const char* name)
{
    // The saved pixels are read back row by row as y * width + x, so before must come from
    // Pixels() of a map of the same size.
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x) {
            const uint32_t old = before[y * map.Width() + x];
            const bool inside = changed.Contains(TKRPoint(x, y));
            // A mismatch leaves this helper but not the calling test, which goes on with its next
            // case. The name passed in is what tells the cases apart.
            ASSERT_EQ(map.Get(x, y), inside ? after(old, x, y) : old)
                << name << " at " << x << "," << y;
        }
    EXPECT_TRUE(map.OutsideIntact()) << name;
}

// Pins the defaults the other tests build on: those that set nothing rely on full opacity, no
// routine and a clip that cuts nothing.
TEST(PixelFX, NewEngineIsOpaqueWithWideRectangles)
{
    TKRPixelFX fx;
    EXPECT_EQ(fx.srcRect, kWide);
    EXPECT_EQ(fx.dstRect, kWide);
    EXPECT_EQ(fx.clipRect, kWide);
    EXPECT_EQ(fx.pixelRoutine, nullptr);
    EXPECT_EQ(fx.transparency, 0.0f);
    EXPECT_EQ(fx.colorTable, nullptr);
    EXPECT_EQ(fx.GetOpacity(), 256);
}

TEST(PixelFX, OpacityTruncatesAndIsKeptInRange)
{
    // The opacity is 256 less the whole part of 256 times the transparency: 0.999 gives 255.7, cut
    // to 255, and so 1. Converting an infinity, a NaN or a value out of range to an integer is
    // undefined in C++, so the limits must apply before the conversion.
    const struct {
        float transparency;
        int32_t opacity;
    } cases[] = {{0.0f, 256},
                 {0.5f, 128},
                 {1.0f, 0},
                 {0.25f, 192},
                 {1.0f / 256, 255},
                 {0.999f, 1},
                 {0.0039f, 256}, // 0.998 truncates to 0
                 {-0.5f, 256},
                 {3.0f, 0},
                 {-std::numeric_limits<float>::infinity(), 256},
                 {std::numeric_limits<float>::infinity(), 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        TKRPixelFX fx;
        fx.transparency = c.transparency;
        EXPECT_EQ(fx.GetOpacity(), c.opacity) << c.transparency;
    }
}

// ---- Fills

class PixelFXFill : public krpixeltest::TKRBothLoops {};
// Tests of this fixture run once for the plain loops and once for the packed ones, and Packed()
// tells them which results to expect.
KR_BOTH_LOOPS(PixelFXFill);

// One table drives the three fills. Each row starts from a uniform map and names the one value its
// changed pixels must end with, so a row is enough to describe the whole outcome.
TEST_P(PixelFXFill, EdgeCases)
{
    // Chooses the method a row calls: RunOnPixelMap, RunOnPixelMapColor or RunOnPixelMapAlpha.
    enum Channels { all, colour, alpha };
    // none contains no point, so a row that uses it demands that the map stay as it was.
    const TKRRect whole(0, 0, 6, 5), none(0, 0, 0, 0);
    const struct {
        const char* name;
        uint32_t depth;
        float transparency;
        KRPixelRoutine routine;
        bool hasRect;
        TKRRect rect, clip;
        Channels channels;
        uint32_t colour, before;
        // The result does not say whether something was drawn. A rectangle that misses the clip
        // succeeds without drawing, whereas one that misses the map, a 24-bit map or an opacity of
        // 0 gives false.
        bool result;
        TKRRect changed;
        // Half opacity rounds down in each channel: for the alpha-only row, 0x80 and 0x11 at
        // weight 128 give (128 + 17) / 2 = 72.5, stored as 0x48. Black over white gives 0x7F for
        // the same reason.
        uint32_t afterPlain, afterPacked;
    } cases[] = {
        // clang-format off
        {"whole map", 32, 0, nullptr, false, {}, kWide, all, 0x12345678, 0xFFFFFFFF, true, whole,
         0x12345678, 0x12345678},
        {"no rectangle ignores the clip", 32, 0, nullptr, false, {}, {0, 0, 1, 1}, all, 0x12345678,
         0, true, whole, 0x12345678, 0x12345678},
        {"black at 128 over white", 32, 0.5f, nullptr, false, {}, kWide, all, 0xFF000000,
         0xFFFFFFFF, true, whole, 0xFF7F7F7F, 0xFF7F7F7F},
        {"alpha only", 32, 0, nullptr, false, {}, kWide, alpha, 0x80123456, 0x11AABBCC, true, whole,
         0x80AABBCC, 0x80AABBCC},
        {"alpha only at 128", 32, 0.5f, nullptr, false, {}, kWide, alpha, 0x80123456, 0x11AABBCC,
         true, whole, 0x48AABBCC, 0x48AABBCC},
        {"colour only", 32, 0, nullptr, false, {}, kWide, colour, 0x80123456, 0x11AABBCC, true,
         whole, 0x11123456, 0x11123456},
        {"colour only at 128", 32, 0.5f, nullptr, false, {}, kWide, colour, 0x80123456, 0x11AABBCC,
         true, whole, 0x115E7791, 0x115E7791},
        {"rectangle misses the clip", 32, 0, nullptr, true, {0, 0, 2, 2}, {3, 3, 6, 5}, all, 1, 0,
         true, none, 0, 0},
        {"rectangle cut by the clip", 32, 0, nullptr, true, {0, 0, 4, 4}, {2, 2, 6, 5}, all, 1, 0,
         true, {2, 2, 4, 4}, 1, 1},
        {"rectangle cut by the map", 32, 0, nullptr, true, {4, -3, 9, 2}, kWide, all, 1, 0, true,
         {4, 0, 6, 2}, 1, 1},
        {"rectangle misses the map", 32, 0, nullptr, true, {10, 10, 12, 12}, kWide, all, 1, 0,
         false, none, 0, 0},
        {"8 bits ignore routine and opacity", 8, 0.5f, KRPixelInvert, true, {1, 1, 3, 4}, kWide,
         all, 0x12345678, 0x33, true, {1, 1, 3, 4}, 0x78, 0x78},
        {"16 bits take the low half", 16, 0.5f, KRPixelAdd, false, {}, kWide, all, 0x12345678,
         0x1111, true, whole, 0x5678, 0x5678},
        {"24 bits refused", 24, 0, nullptr, false, {}, kWide, all, 1, 0, false, none, 0, 0},
        {"transparency 1 refused", 32, 1.0f, nullptr, false, {}, kWide, all, 1, 7, false, none, 0,
         0},
        {"transparency 1 refused on 8 bits", 8, 1.0f, nullptr, false, {}, kWide, all, 1, 7, false,
         none, 0, 0},
        {"transparency above 1 counts as 1", 32, 1.5f, nullptr, false, {}, kWide, all, 1, 7, false,
         none, 0, 0},
        {"negative transparency counts as 0", 32, -0.5f, nullptr, false, {}, kWide, all,
         0x01020304, 7, true, whole, 0x01020304, 0x01020304},
        {"routine, opaque", 32, 0, KRPixelAdd, false, {}, kWide, all, 0xFF101010, 0x20304050, true,
         whole, 0xFF405060, 0xFF405060},
        {"routine at 128", 32, 0.5f, KRPixelTakeAlpha, false, {}, kWide, all, 0xFF000000,
         0x00FFFFFF, true, whole, 0x7FFFFFFF, 0x7FFFFFFF},
        // Weight 255: the in-place packed mix leaves one unit below the routine's result.
        {"routine at 255", 32, 1.0f / 256, KRPixelTakeAlpha, false, {}, kWide, all, 0xFF000000,
         0x00FFFFFF, true, whole, 0xFFFFFFFF, 0xFEFFFFFF},
        {"routine, colour only", 32, 0, KRPixelInvert, false, {}, kWide, colour, 0x00FF00FF,
         0x80000000, true, whole, 0x8000FF00, 0x8000FF00},
        {"routine, alpha only", 32, 0, KRPixelInvertAlpha, false, {}, kWide, alpha, 0x10FFFFFF,
         0x80000000, true, whole, 0xEF000000, 0xEF000000},
        // clang-format on
    };
    for (const auto& c : cases) {
        // Every row runs in both row orders, because a rectangle that covers the map only partly
        // would land on the wrong rows if the order were mixed up.
        for (bool topDown : {true, false}) {
            Map map(6, 5, c.depth, topDown, 4);
            map.Fill([&](int32_t, int32_t) { return c.before; });
            // Read back from the map rather than taken from the row, so the comparison uses what
            // the map's depth really stores.
            const std::vector<uint32_t> before = map.Pixels();
            TKRPixelFX fx;
            fx.transparency = c.transparency;
            fx.pixelRoutine = c.routine;
            fx.clipRect = c.clip;
            const TKRRect* rect = c.hasRect ? &c.rect : nullptr;
            bool result = false;
            switch (c.channels) {
            case all:
                result = fx.RunOnPixelMap(map.Info(), rect, c.colour);
                break;
            case colour:
                result = fx.RunOnPixelMapColor(map.Info(), rect, c.colour);
                break;
            case alpha:
                result = fx.RunOnPixelMapAlpha(map.Info(), rect, c.colour);
                break;
            }
            EXPECT_EQ(result, c.result) << c.name;
            const uint32_t after = Packed() ? c.afterPacked : c.afterPlain;
            // The old value is ignored, since the map was uniform and one result holds for all
            // changed pixels.
            ExpectChanged(
                map, before, c.changed, [&](uint32_t, int32_t, int32_t) { return after; }, c.name);
        }
    }
    TKRPixelFX fx;
    // A missing map must be reported by the return value, not followed.
    EXPECT_FALSE(fx.RunOnPixelMap(nullptr, nullptr, 0));
}

// Every opacity from 0 to 256 over every channel value of the destination.
TEST_P(PixelFXFill, FollowTheMixRuleAtEveryOpacity)
{
    // One pixel for each of the 256 values a channel can hold.
    Map map(256, 1, 32);
    const uint32_t colours[] = {0x00000000, 0xFFFFFFFF, 0x80FF007F, 0x13579BDF};
    // Starts at 1 because an opacity of 0 makes the fills return false, as the table above shows,
    // and the assertions here require true.
    for (int32_t t = 1; t <= 256; ++t) {
        for (uint32_t a : colours) {
            TKRPixelFX fx;
            fx.transparency = TransparencyFor(t);
            // Confirms that the transparency converts back to exactly the weight meant. A rounding
            // slip would otherwise show up as a wrong pixel further down.
            ASSERT_EQ(fx.GetOpacity(), t);
            for (int kind = 0; kind < 3; ++kind) {
                // Refilled for each kind, as the fill works in place. Every channel passes through
                // all 256 values in its own order (7 is odd, so x * 7 repeats none): x = 1 gives
                // 0x075BFE01.
                map.Fill([](int32_t x, int32_t) {
                    return uint32_t(x) | uint32_t(255 - x) << 8 | uint32_t(x ^ 0x5A) << 16 |
                           uint32_t(x * 7 & 255) << 24;
                });
                const std::vector<uint32_t> before = map.Pixels();
                if (kind == 0)
                    ASSERT_TRUE(fx.RunOnPixelMap(map.Info(), nullptr, a));
                else if (kind == 1)
                    ASSERT_TRUE(fx.RunOnPixelMapColor(map.Info(), nullptr, a));
                else
                    ASSERT_TRUE(fx.RunOnPixelMapAlpha(map.Info(), nullptr, a));
                for (int32_t x = 0; x < 256; ++x) {
                    const uint32_t b = before[x];
                    uint32_t expected;
                    // The expected value depends on the kind. The alpha-only fill keeps the low 24
                    // bits of the old pixel and, from weight 255 up, takes the new alpha exactly
                    // instead of the interpolated one.
                    if (kind == 0)
                        expected = MixRule(a, b, t);
                    else if (kind == 1)
                        expected = ColourMix(a, b, t);
                    else
                        expected = (b & 0x00FFFFFF) |
                                   (t >= 255 ? a & 0xFF000000 : Lerp(a, b, t, 0x8) & 0xFF000000);
                    ASSERT_EQ(map.Get(x, 0), expected) << "t " << t << " kind " << kind;
                }
            }
        }
    }
}

// ---- Per-pixel routines

// The channel formulas of the ten drawing modes; alpha comes from a unless said.
uint32_t RoutineFormula(int mode, uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    // Only the three colour channels go through the switch; the top channel follows its own rule
    // after the loop.
    for (int c = 0; c < 3; ++c) {
        const int x = int(Ch(a, c)), y = int(Ch(b, c));
        int v = 0;
        switch (mode) {
        case 1:
        case 2:
            v = 255 - x;
            break;
        case 3:
        case 9:
            v = x;
            break;
        case 4:
            v = x + y > 255 ? 255 : x + y;
            break;
        case 5:
            v = x - y < 0 ? 0 : x - y;
            break;
        case 6:
            // Dividing by 256 rather than 255 means that white times white gives 255 * 255 / 256 =
            // 254, one short of white.
            v = x * y / 256;
            break;
        case 7:
            // The counterpart of mode 6: white stays 255, but black with black gives 255 - 254 =
            // 1. A formula dividing by 255 would not match the routine.
            v = 255 - (255 - x) * (255 - y) / 256;
            break;
        case 8:
            v = y;
            break;
        case 10: {
            // Stretches 0..255 to 0..256 by adding one from 128 up: 127 stays 127, 128 becomes 129
            // and 255 becomes 256, so a full x doubles y exactly in the dark half.
            const int k = x + x / 128;
            // The old value y picks the half. With x = 255, y = 100 gives 100 * 256 / 128 = 200,
            // and y = 200 gives 145 + 55 * 2 = 255; with x = 0 the latter stays at 145.
            v = y < 128 ? y * k / 128 : (2 * y - 255) + (255 - y) * k / 128;
            break;
        }
        }
        r |= uint32_t(v) << (8 * c);
    }
    const uint32_t alphaA = Ch(a, 3), alphaB = Ch(b, 3);
    // Modes 1 and 3 invert the alpha of a, and mode 9 keeps that of b. Mode 2 shares the colour
    // formula of mode 1 but leaves the alpha of a as it is.
    const uint32_t alpha = mode == 1 || mode == 3 ? 255 - alphaA : (mode == 9 ? alphaB : alphaA);
    return r | alpha << 24;
}

TEST(PixelFX, RoutinesMatchTheirFormulasOnEveryPairOfValues)
{
    for (int mode = 1; mode <= 10; ++mode) {
        const KRPixelRoutine routine = KRGetPixelRoutine(mode);
        ASSERT_NE(routine, nullptr) << mode;
        // The four channels of one pair of pixels carry four of the 65536 value pairs.
        for (uint32_t k = 0; k < 16384; ++k) {
            uint32_t a = 0, b = 0;
            for (uint32_t c = 0; c < 4; ++c) {
                // The high byte goes to a and the low byte to b. The 16384 rounds of four
                // consecutive numbers, wrapped at 16 bits, meet every pair once per mode, though
                // one channel sees just a quarter of them. Mode 1 starts with pairs 17 to 20, so a
                // is 0 and b is 0x14131211.
                const uint32_t pair = (k * 4 + c + 17 * mode) & 0xFFFF;
                a |= (pair >> 8) << (8 * c);
                b |= (pair & 255) << (8 * c);
            }
            ASSERT_EQ(routine(a, b), RoutineFormula(mode, a, b)) << "mode " << mode;
        }
    }
}

TEST(PixelFX, RoutineTableByMode)
{
    // Modes outside 1 to 10 give null, which the engine takes as no routine, so an unknown mode
    // must not index past the table.
    EXPECT_EQ(KRGetPixelRoutine(0), nullptr);
    EXPECT_EQ(KRGetPixelRoutine(11), nullptr);
    EXPECT_EQ(KRGetPixelRoutine(-1), nullptr);
    const KRPixelRoutine named[] = {
        KRPixelInvert,   KRPixelInvertColor, KRPixelInvertAlpha, KRPixelAdd,       KRPixelSubtract,
        KRPixelMultiply, KRPixelScreen,      KRPixelTakeAlpha,   KRPixelTakeColor, KRPixelOverlay};
    // Modes count from 1, hence the step back of one. The order of the names above therefore fixes
    // the mode numbers.
    for (int mode = 1; mode <= 10; ++mode)
        EXPECT_EQ(KRGetPixelRoutine(mode), named[mode - 1]) << mode;
    // Mode 4: 0x80 + 160 saturates.
    EXPECT_EQ(KRGetPixelRoutine(4)(0xFF808080, 0x00A0A0A0), 0xFFFFFFFFu);
}

// Routine results mixed by the opacity: in place and packed when the second processor
// flag is set, so weight 255 leaves one unit below.
TEST_P(PixelFXFill, RoutineResultsMixedByOpacity)
{
    Map map(256, 4, 32, false, 8);
    for (int mode = 1; mode <= 10; ++mode) {
        // 256 stores the routine's result, 255 is where the plain and packed paths part, and 128
        // and 3 mix with a middling and a very small weight.
        for (int32_t t : {256, 255, 128, 3}) {
            // The second channel is x combined with 0x00, 0x55, 0xAA or 0xFF by row, so it meets
            // the first one in four different arrangements. The refill is needed because the fill
            // overwrites its input.
            map.Fill([](int32_t x, int32_t y) {
                return uint32_t(x) | uint32_t(x ^ (y * 85)) << 8 | uint32_t(255 - x) << 16 |
                       uint32_t((x * 3 + y) & 255) << 24;
            });
            const std::vector<uint32_t> before = map.Pixels();
            TKRPixelFX fx;
            fx.transparency = TransparencyFor(t);
            fx.pixelRoutine = KRGetPixelRoutine(mode);
            const uint32_t colour = 0x9C3F80E1;
            ASSERT_TRUE(fx.RunOnPixelMap(map.Info(), nullptr, colour));
            ExpectChanged(
                map, before, TKRRect(0, 0, 256, 4),
                [&](uint32_t b, int32_t, int32_t) {
                    // The routine sees the full colour and the old pixel first; its result is then
                    // mixed with the same old pixel. Mixing first and applying the routine
                    // afterwards would give other values.
                    return Mix(RoutineFormula(mode, colour, b), b, t, Packed());
                },
                "routine fill");
        }
    }
}

// ---- Coverage

class PixelFXBlend : public krpixeltest::TKRBothLoops {};
// The same pairing of plain and packed runs, here for fills weighted by a coverage map.
KR_BOTH_LOOPS(PixelFXBlend);

TEST_P(PixelFXBlend, EveryCoverageValueAtSeveralOpacities)
{
    Map coverage(256, 3, 8, false, 3);
    // Each row holds all 256 coverage values, turned by 85 from the row before: column 200 of row
    // 1 has 285 - 256 = 29. The same column thus meets three coverages over different alphas.
    coverage.Fill([](int32_t x, int32_t y) { return uint32_t(x + 85 * y) & 255; });
    // At opacity 1 even a coverage of 255 yields 255 >> 8 = 0, so that run must leave the map as
    // it was.
    for (int32_t t : {256, 255, 200, 128, 1}) {
        for (KRPixelRoutine routine : {KRPixelRoutine(nullptr), KRPixelScreen}) {
            Map dst(256, 3, 32, true, 4);
            dst.Fill([](int32_t x, int32_t y) {
                return 0x01000000u * uint32_t(y * 100) + x * 0x010203;
            });
            const std::vector<uint32_t> before = dst.Pixels();
            TKRPixelFX fx;
            fx.transparency = TransparencyFor(t);
            fx.pixelRoutine = routine;
            const uint32_t colour = 0x40C0E020;
            ASSERT_TRUE(fx.BlendPixels(dst.Info(), nullptr, coverage.Info(), nullptr, colour));
            ExpectChanged(
                dst, before, TKRRect(0, 0, 256, 3),
                [&](uint32_t b, int32_t x, int32_t y) {
                    // Opacity and coverage make one weight, rounded down: 200 with coverage 255
                    // gives 51000 >> 8 = 199. At opacity 256 the weight is the coverage itself, so
                    // full coverage gives 255, not 256.
                    const int64_t w = (t * int64_t(coverage.Get(x, y))) >> 8;
                    const uint32_t a = routine ? KRPixelScreen(colour, b) : colour;
                    // Only routine results go through the in-place packed mix.
                    return Mix(a, b, w, Packed() && routine);
                },
                "blend");
            EXPECT_TRUE(coverage.OutsideIntact());
        }
    }
}

TEST_P(PixelFXBlend, EdgeCases)
{
    // Coverage 2 x 2: 0, 255 / 128, 64.
    Map small(2, 2, 8);
    // The first byte stays at its initial 0, so the four pixels cover nothing, everything and two
    // partial values.
    small.Set(1, 0, 255);
    small.Set(0, 1, 128);
    small.Set(1, 1, 64);
    const uint32_t colour = 0x11223344, white = 0xFFFFFFFF;
    // At opacity 256 the weight equals the coverage byte, so the byte can go straight into the mix
    // rule.
    auto expectedAt = [&](int32_t sx, int32_t sy) {
        return MixRule(colour, white, small.Get(sx, sy));
    };
    {
        // Same size: 0 keeps the pixel, 255 at opacity 256 stores the colour exactly.
        Map dst(4, 4, 32, false);
        dst.Fill([&](int32_t, int32_t) { return white; });
        TKRPixelFX fx;
        const TKRPoint at(1, 1);
        EXPECT_TRUE(fx.BlendPixelsSameSize(dst.Info(), &at, small.Info(), nullptr, colour));
        EXPECT_EQ(dst.Get(1, 1), white);
        EXPECT_EQ(dst.Get(2, 1), colour);
        EXPECT_EQ(dst.Get(1, 2), expectedAt(0, 1));
        EXPECT_EQ(dst.Get(2, 2), expectedAt(1, 1));
        // Corners outside the 2 x 2 area placed at (1, 1) must keep the ground colour.
        EXPECT_EQ(dst.Get(0, 0), white);
        EXPECT_EQ(dst.Get(3, 3), white);
    }
    {
        // 2 x 2 onto 4 x 4: each coverage byte over a 2 x 2 block.
        Map dst(4, 4, 32, true, 8);
        dst.Fill([&](int32_t, int32_t) { return white; });
        TKRPixelFX fx;
        EXPECT_TRUE(fx.BlendPixels(dst.Info(), nullptr, small.Info(), nullptr, colour));
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(dst.Get(x, y), expectedAt(x / 2, y / 2)) << x << "," << y;
        EXPECT_TRUE(dst.OutsideIntact());
    }
    const struct {
        const char* name;
        float transparency;
        TKRRect clip;
        uint32_t dstDepth, srcDepth;
        // result and drawn are separate because a missed clip counts as success although no pixel
        // changes.
        bool scaled, result, drawn;
    } cases[] = {
        // clang-format off
        {"scaled, drawn", 0, kWide, 32, 8, true, true, true},
        {"same size, drawn", 0, kWide, 32, 8, false, true, true},
        {"transparency 1, scaled", 1.0f, kWide, 32, 8, true, false, false},
        {"transparency 1, same size", 1.0f, kWide, 32, 8, false, false, false},
        {"clip missed, scaled", 0, {10, 10, 20, 20}, 32, 8, true, true, false},
        {"clip missed, same size", 0, {10, 10, 20, 20}, 32, 8, false, true, false},
        {"8-bit destination, scaled", 0, kWide, 8, 8, true, false, false},
        {"32-bit source, scaled", 0, kWide, 32, 32, true, false, false},
        {"8-bit destination, same size", 0, kWide, 8, 8, false, false, false},
        {"32-bit source, same size", 0, kWide, 32, 32, false, false, false},
        {"16-bit destination, same size", 0, kWide, 16, 8, false, false, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        Map dst(4, 4, c.dstDepth, true, 4);
        Map src(2, 2, c.srcDepth);
        // Full coverage everywhere, so a case that draws when it should not cannot hide behind a
        // weight of 0.
        src.Fill([](int32_t, int32_t) { return 0xFFFFFFFFu; });
        const std::vector<uint32_t> before = dst.Pixels();
        TKRPixelFX fx;
        fx.transparency = c.transparency;
        fx.clipRect = c.clip;
        // The 4 x 4 rectangle stretches the 2 x 2 source, while the 2 x 2 one keeps its size, so
        // both ways through BlendPixels meet the same refusals.
        const TKRRect d = c.scaled ? TKRRect(0, 0, 4, 4) : TKRRect(0, 0, 2, 2);
        EXPECT_EQ(fx.BlendPixels(dst.Info(), &d, src.Info(), nullptr, 0x01020304), c.result)
            << c.name;
        EXPECT_EQ(dst.Pixels() != before, c.drawn) << c.name;
        EXPECT_TRUE(dst.OutsideIntact()) << c.name;
    }
}

TEST_P(PixelFXBlend, ClippedScaledBlendKeepsTheMapping)
{
    // 4 x 2 coverage stretched over 8 x 4, the destination cut by the map on the left.
    Map coverage(4, 2, 8);
    // The eight values, 0 to 195, all differ, so a pixel taken from the wrong column or row gives
    // another result.
    coverage.Fill([](int32_t x, int32_t y) { return uint32_t(x * 60 + y * 15); });
    Map dst(6, 4, 32, false, 4);
    TKRPixelFX fx;
    // Two of the eight columns lie left of the map and are cut off; the height fits exactly.
    const TKRRect d(-2, 0, 6, 4);
    ASSERT_TRUE(fx.BlendPixels(dst.Info(), &d, coverage.Info(), nullptr, 0xFFFFFFFF));
    // The pair keeps the whole source (two destination columns lost step back by
    // (2 * 32767) >> 16 = 0) and maps it anew over six columns: steps of 43690.
    const int32_t columns[6] = {0, 0, 1, 1, 2, 3};
    // Column x reads source column (x * 43690) >> 16. For x = 3 that is 131070 >> 16 = 1, just
    // short of 2, and for x = 5 it is 218450 >> 16 = 3. The rows were not cut, so two destination
    // rows still share a source row.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(dst.Get(x, y), MixRule(0xFFFFFFFF, 0, coverage.Get(columns[x], y / 2)))
                << x << "," << y;
    EXPECT_TRUE(dst.OutsideIntact());
}

TEST(PixelFX, BlendPixels8MovesBytesTowardsTheValue)
{
    Map coverage(2, 1, 8);
    coverage.Set(0, 0, 255);
    coverage.Set(1, 0, 100);
    for (int32_t t : {256, 128}) {
        Map dst(4, 2, 8, false, 3);
        // The bytes 200, 160, 120 and 80 all lie above the target 0x34, so every step goes
        // downwards and the rounding of negative differences is tested.
        dst.Fill([](int32_t x, int32_t) { return uint32_t(200 - 40 * x); });
        TKRPixelFX fx;
        fx.transparency = TransparencyFor(t);
        // Only the low byte of the colour counts for an 8-bit map: 0x1234 draws as 0x34, which is
        // 52.
        ASSERT_TRUE(fx.BlendPixels8(dst.Info(), nullptr, coverage.Info(), nullptr, 0x1234));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // At opacity 128, column 2 has coverage 100 and so weight 50. Its byte 120 moves
                // by (52 - 120) * 50 / 256 = -13.3, rounded down to -14, and becomes 106. Rounding
                // towards zero would give 107.
                const int64_t w = (t * int64_t(coverage.Get(x / 2, 0))) >> 8;
                const int64_t q = 200 - 40 * x;
                EXPECT_EQ(dst.Get(x, y), uint32_t(q + krpixeltest::FloorDiv256((0x34 - q) * w)))
                    << t << " " << x;
            }
        EXPECT_TRUE(dst.OutsideIntact());
    }
    Map dst(2, 1, 8), wide(2, 1, 32);
    TKRPixelFX fx;
    // Both maps must have 8 bits. Unlike a fill that misses its clip, a rectangle beyond the map
    // and a transparency of 1 are reported as false.
    EXPECT_FALSE(fx.BlendPixels8(wide.Info(), nullptr, coverage.Info(), nullptr, 1));
    EXPECT_FALSE(fx.BlendPixels8(dst.Info(), nullptr, wide.Info(), nullptr, 1));
    const TKRRect outside(5, 5, 7, 6);
    EXPECT_FALSE(fx.BlendPixels8(dst.Info(), &outside, coverage.Info(), nullptr, 1));
    fx.transparency = 1.0f;
    EXPECT_FALSE(fx.BlendPixels8(dst.Info(), nullptr, coverage.Info(), nullptr, 1));
    // None of the refused calls may have written before giving up.
    EXPECT_EQ(dst.Pixels(), std::vector<uint32_t>(2, 0));
}

// ---- Alpha extraction

TEST(PixelFX, ExtractAlpha)
{
    Map src(4, 2, 32, false, 4);
    // The alpha, 50 * x + 7 * y, differs at each of the eight pixels, while the colour is the same
    // everywhere; a result taken from a colour byte would be constant and so would stand out.
    src.Fill([](int32_t x, int32_t y) { return uint32_t(x * 50 + y * 7) << 24 | 0x00ABCDEF; });
    {
        // Same size, at a point.
        Map dst(6, 3, 8, true, 2);
        TKRPixelFX fx;
        // From (2, 1) the 4 x 2 source exactly reaches the right and bottom edges of the 6 x 3
        // map, so one column or row too many would leave it.
        const TKRPoint at(2, 1);
        ASSERT_TRUE(fx.ExtractAlphaSameSize(dst.Info(), &at, src.Info(), nullptr));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const bool inside = x >= 2 && y >= 1;
                EXPECT_EQ(dst.Get(x, y), inside ? src.Get(x - 2, y - 1) >> 24 : 0u);
            }
        EXPECT_TRUE(dst.OutsideIntact());
    }
    {
        // Scaled to half the width, through a routine.
        Map dst(2, 2, 8);
        TKRPixelFX fx;
        // The routine works on the whole source pixel before its alpha is taken. Two columns per
        // step make pixel (1, 1) read source (2, 1), whose alpha 107 comes out as 148.
        fx.pixelRoutine = KRPixelInvertAlpha;
        ASSERT_TRUE(fx.ExtractAlpha(dst.Info(), nullptr, src.Info(), nullptr));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                EXPECT_EQ(dst.Get(x, y), 255 - (src.Get(2 * x, y) >> 24));
    }
    {
        // A scaled destination rectangle past the map is cut to it: the pair keeps
        // source (0, 0, 2, 2) for destination (1, 1, 3, 3) and maps them one to one.
        Map dst(3, 3, 8, false, 1);
        TKRPixelFX fx;
        // The 4 x 2 source is doubled to 8 x 4, of which 2 x 2 fits. The cut goes back by 32767
        // per lost line: six columns give 196602 >> 16 = 2, so the source ends at column 2, but
        // two rows give 0 and both source rows stay.
        const TKRRect d(1, 1, 9, 5);
        ASSERT_TRUE(fx.ExtractAlpha(dst.Info(), &d, src.Info(), nullptr));
        for (int32_t y = 1; y < 3; ++y)
            for (int32_t x = 1; x < 3; ++x)
                EXPECT_EQ(dst.Get(x, y), src.Get(x - 1, y - 1) >> 24) << x << "," << y;
        EXPECT_EQ(dst.Get(0, 0), 0u);
        EXPECT_TRUE(dst.OutsideIntact());
    }
    Map wrong(4, 2, 16), dst(4, 2, 8);
    TKRPixelFX fx;
    EXPECT_FALSE(fx.ExtractAlphaSameSize(dst.Info(), nullptr, wrong.Info(), nullptr));
    EXPECT_FALSE(fx.ExtractAlphaSameSize(wrong.Info(), nullptr, src.Info(), nullptr));
    // A smaller rectangle than the source, so the 16-bit source is refused on the scaling path as
    // well.
    const TKRRect half(0, 0, 2, 1);
    EXPECT_FALSE(fx.ExtractAlpha(dst.Info(), &half, wrong.Info(), nullptr));
    EXPECT_TRUE(wrong.OutsideIntact());
    // Being clipped away is success, in contrast to the wrong depths above, and the destination
    // must still be untouched.
    fx.clipRect = TKRRect(10, 10, 11, 11);
    EXPECT_TRUE(fx.ExtractAlphaSameSize(dst.Info(), nullptr, src.Info(), nullptr));
    EXPECT_EQ(dst.Pixels(), std::vector<uint32_t>(8, 0));
}

// ---- Packed masks

// Mask values as the format defines them, decoded independently of the engine; -1
// where the data ends before the position.
std::vector<int> DecodeMask(const std::vector<uint8_t>& data, size_t byteCount, int w, int h)
{
    // -1 cannot be a mask byte, so it marks positions the data never reached and keeps them apart
    // from a real 0, which draws at full strength.
    std::vector<int> v(size_t(w) * h, -1);
    size_t pos = 0, i = 0;
    while (i < byteCount && pos < v.size()) {
        // A control below 128 announces c + 1 literal bytes, any other one repeats the next byte
        // 257 - c times: 0xFF twice, 0x81 128 times, 0x80 129 times. PackBits, which looks alike,
        // treats 0x80 as a no-op, so a standard decoder would not do.
        const int c = data[i++];
        if (c < 128) {
            // The byte count is checked at each literal, so a run cut short yields the bytes it
            // has. Positions count through the whole mask, which lets a run cross from one row
            // into the next.
            for (int k = 0; k <= c && i < byteCount && pos < v.size(); ++k)
                v[pos++] = data[i++];
        } else if (i < byteCount) {
            const int value = data[i++];
            for (int k = 0; k < 257 - c && pos < v.size(); ++k)
                v[pos++] = value;
        }
    }
    return v;
}

TEST(PixelFX, PackedMaskRuns)
{
    const uint32_t colour = 0x00336699, ground = 0xFFFFFFFF;
    std::vector<uint8_t> literals = {0x7F};
    // The values 0 to 254 in steps of two follow the control 0x7F, which announces exactly these
    // 128 bytes.
    for (int k = 0; k < 128; ++k)
        literals.push_back(uint8_t(k * 2));
    const struct {
        const char* name;
        // May hold more bytes than byteCount admits. In the cut literal run, seven bytes are
        // present but three count, so a decoder that ignores the count would draw six pixels
        // instead of two.
        std::vector<uint8_t> data;
        size_t byteCount; // of data
        int32_t width, height;
        float transparency;
    } cases[] = {
        // clang-format off
        {"0x81 repeats 128 times", {0x81, 0x00}, 2, 128, 1, 0},
        {"0x80 repeats 129 times", {0x80, 0x00}, 2, 129, 1, 0},
        {"0x80 runs on into the next row", {0x80, 0x00, 0x83, 0x40}, 4, 100, 2, 0},
        {"0xFF repeats twice", {0xFF, 0x10, 0xFF, 0x90}, 4, 4, 1, 0},
        {"0x7F takes 128 literals", literals, literals.size(), 128, 1, 0},
        {"literals at half transparency", literals, literals.size(), 64, 2, 0.5f},
        {"value 255 leaves the pixel", {0x83, 0xFF}, 2, 4, 1, 0},
        {"data ends inside a literal run", {0x05, 1, 2, 3, 4, 5, 6}, 3, 6, 1, 0},
        {"data ends after a repeat control", {0x81, 0x00}, 1, 8, 1, 0},
        {"no data at all", {0x81, 0x00}, 0, 8, 1, 0},
        {"run longer than the mask", {0x82, 0x00}, 2, 8, 2, 0},
        {"data shorter than the mask", {0x81, 0x00}, 2, 8, 20, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        // The mask is placed at (1, 1), which leaves one free column on either side and one row
        // above it. The bottom row touches the map's edge, where a run that goes too far would
        // leave the rows.
        Map dst(c.width + 2, c.height + 1, 32, false, 4);
        dst.Fill([&](int32_t, int32_t) { return ground; });
        const TKRPackedMask mask{c.width, c.height, c.data.data(), uint32_t(c.byteCount)};
        const TKRRect maskRect(0, 0, c.width, c.height), dstRect(1, 1, c.width + 1, c.height + 1);
        TKRPixelFX fx;
        fx.transparency = c.transparency;
        ASSERT_TRUE(fx.DrawPackedMask(dst.Info(), &dstRect, &mask, &maskRect, colour)) << c.name;
        const std::vector<int> values = DecodeMask(c.data, c.byteCount, c.width, c.height);
        for (int32_t y = 0; y <= c.height; ++y)
            for (int32_t x = 0; x < c.width + 2; ++x) {
                uint32_t expected = ground;
                if (dstRect.Contains(TKRPoint(x, y))) {
                    const int v = values[(y - 1) * c.width + (x - 1)];
                    // Mask bytes work inversely: 0 draws fully and 255 nothing, so the weight is
                    // 255 - v scaled by the opacity. A 0 gives 255 and stores the colour exactly;
                    // at half transparency it gives 127.
                    if (v >= 0)
                        expected =
                            MixRule(colour, ground, int((255 - v) * (1.0f - c.transparency)));
                }
                ASSERT_EQ(dst.Get(x, y), expected) << c.name << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.OutsideIntact()) << c.name;
    }
}

TEST(PixelFX, PackedMaskClippedToPartOfTheMask)
{
    // 5 x 4 mask of literal rows and runs crossing rows.
    const std::vector<uint8_t> data = {0x06, 10,   20, 30, 40, 50, 60, 70,   0xFB,
                                       0x00, 0x04, 1,  2,  3,  4,  5,  0x81, 0x77};
    // The stream gives seven literals, six zeros, five literals and a run of 128. The first seven
    // fill row 0 and two pixels of row 1, and only two pixels remain for the last run, which must
    // stop there.
    const int32_t w = 5, h = 4;
    const std::vector<int> values = DecodeMask(data, data.size(), w, h);
    const TKRPackedMask mask{w, h, data.data(), uint32_t(data.size())};
    const uint32_t colour = 0x00FF0000;
    // Takes the inner 3 x 3 part of the mask, so decoding must pass over the first row and the
    // first column to stay in step with the stream.
    const TKRRect maskRect(1, 1, 4, 4), dstRect(10, 20, 13, 23);
    // The second round also clips to x from 11 and y below 22, leaving 2 x 2 pixels. Runs that
    // begin in the hidden part must still reach the visible one at the right place.
    for (bool cut : {false, true}) {
        Map dst(16, 24, 32, true, 8);
        TKRPixelFX fx;
        if (cut)
            fx.clipRect = TKRRect(11, 0, 100, 22);
        ASSERT_TRUE(fx.DrawPackedMask(dst.Info(), &dstRect, &mask, &maskRect, colour));
        TKRRect visible = dstRect;
        if (cut)
            visible.Intersect(fx.clipRect, true);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                uint32_t expected = 0;
                // Destination (10, 20) shows mask position (1, 1), hence the offsets of 9 and 19.
                if (visible.Contains(TKRPoint(x, y)))
                    expected = MixRule(colour, 0, 255 - values[(y - 19) * w + (x - 9)]);
                ASSERT_EQ(dst.Get(x, y), expected) << cut << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.OutsideIntact());
    }
}

TEST(PixelFX, PackedMaskRefusals)
{
    const std::vector<uint8_t> data = {0x81, 0x00};
    // 8 x 16 is 128 pixels, which the single run of 0x81 fills exactly with 0, the value that
    // draws fully. A call that wrongly draws would therefore change the whole map.
    const TKRPackedMask mask{8, 16, data.data(), 2};
    const TKRRect maskRect(0, 0, 8, 16);
    Map dst(8, 16, 32);
    TKRPixelFX fx;
    // One row shorter than the mask rectangle. Masks are not scaled, so a difference in size is
    // refused.
    const TKRRect other(0, 0, 8, 15);
    EXPECT_FALSE(fx.DrawPackedMask(dst.Info(), &other, &mask, &maskRect, 1));
    // Full transparency returns true here without drawing, while the fills and blends return false
    // for it. Callers cannot treat the two alike.
    fx.transparency = 1.0f;
    EXPECT_TRUE(fx.DrawPackedMask(dst.Info(), &maskRect, &mask, &maskRect, 1));
    fx.transparency = 2.0f;
    EXPECT_TRUE(fx.DrawPackedMask(dst.Info(), &maskRect, &mask, &maskRect, 1));
    fx.transparency = 0;
    fx.clipRect = TKRRect(100, 100, 200, 200);
    EXPECT_TRUE(fx.DrawPackedMask(dst.Info(), &maskRect, &mask, &maskRect, 1));
    fx.clipRect = kWide;
    // Has the right size of 8 x 16 but lies beyond the mask, so its position alone causes the
    // refusal.
    const TKRRect outside(20, 20, 28, 36);
    EXPECT_FALSE(fx.DrawPackedMask(dst.Info(), &maskRect, &mask, &outside, 1));
    // Covers all the calls above at once: neither the refused ones nor the ones that returned true
    // may have drawn.
    EXPECT_EQ(dst.Pixels(), std::vector<uint32_t>(8 * 16, 0));
    // Words into an 8-bit map would run past its rows.
    Map bytes(8, 16, 8);
    EXPECT_FALSE(fx.DrawPackedMask(bytes.Info(), &maskRect, &mask, &maskRect, 1));
    EXPECT_TRUE(bytes.OutsideIntact());
    // A missing mask is refused even though the map and both rectangles are usable.
    EXPECT_FALSE(fx.DrawPackedMask(dst.Info(), &maskRect, nullptr, &maskRect, 1));
    // A negative transparency draws as an opaque one.
    fx.transparency = -1.0f;
    EXPECT_TRUE(fx.DrawPackedMask(dst.Info(), &maskRect, &mask, &maskRect, 0x00123456));
    EXPECT_EQ(dst.Pixels(), std::vector<uint32_t>(8 * 16, 0x00123456));
}

// ---- Pair clipping

TEST(PixelFX, ClipRectPair)
{
    const TKRRect hundred(0, 0, 100, 100);
    // Each row gives both bounds, the pair before and the pair after. Cutting one side moves the
    // other by the matching share: with the source twice as small as the destination, ten lost
    // source columns move the destination's left edge by twenty.
    const struct {
        const char* name;
        TKRRect srcBounds, dstBounds, src, dst;
        bool result;
        TKRRect srcAfter, dstAfter;
    } cases[] = {
        // clang-format off
        {"source cut, sizes differ", hundred, hundred, {-10, 0, 10, 10}, {0, 0, 40, 20}, true, {0,
         0, 10, 10}, {20, 0, 40, 20}},
        {"inside both", hundred, hundred, {5, 5, 15, 25}, {1, 2, 3, 4}, true, {5, 5, 15, 25}, {1, 2,
         3, 4}},
        {"source cut, same size", hundred, hundred, {-3, 0, 5, 5}, {10, 10, 18, 15}, true, {0, 0, 5,
         5}, {13, 10, 18, 15}},
        {"destination cut, same size", hundred, hundred, {0, 0, 10, 10}, {95, -2, 105, 8}, true, {0,
         2, 5, 10}, {95, 0, 100, 8}},
        // The step back is one below 16384 (a quarter), so 20 columns give 4, not 5.
        {"destination cut, sizes differ", hundred, hundred, {0, 0, 10, 10}, {-20, 0, 20, 40}, true,
         {4, 0, 10, 10}, {0, 0, 20, 40}},
        {"source outside", hundred, hundred, {100, 0, 110, 10}, {0, 0, 10, 10}, false, {}, {}},
        {"destination outside", hundred, {0, 0, 50, 50}, {0, 0, 10, 10}, {60, 0, 70, 10}, false, {},
         {}},
        {"empty destination", hundred, hundred, {0, 0, 10, 10}, {10, 0, 0, 10}, false, {}, {}},
        {"empty source", hundred, hundred, {5, 5, 5, 9}, {0, 0, 10, 10}, false, {}, {}},
        // clang-format on
    };
    for (const auto& c : cases) {
        // The call edits both rectangles in place, so the table's own values are copied first.
        TKRRect src = c.src, dst = c.dst;
        EXPECT_EQ(TKRPixelFX::ClipRectPair(&c.srcBounds, &c.dstBounds, &src, &dst), c.result)
            << c.name;
        // After false the rectangles are not compared: their content is then no part of the
        // contract.
        if (c.result) {
            EXPECT_EQ(src, c.srcAfter) << c.name;
            EXPECT_EQ(dst, c.dstAfter) << c.name;
        }
    }
    // Each of the four pointers is null in turn while the other three are usable, so every check
    // is needed for these to pass.
    TKRRect a = hundred, b = hundred;
    EXPECT_FALSE(TKRPixelFX::ClipRectPair(nullptr, &hundred, &a, &b));
    EXPECT_FALSE(TKRPixelFX::ClipRectPair(&hundred, nullptr, &a, &b));
    EXPECT_FALSE(TKRPixelFX::ClipRectPair(&hundred, &hundred, nullptr, &b));
    EXPECT_FALSE(TKRPixelFX::ClipRectPair(&hundred, &hundred, &a, nullptr));
}

// ---- The floating-point registers

class PixelFXRegisters : public krpixeltest::TKRBothLoops {};
// The packed run matters most here: on x86 the MMX registers share storage with the x87 stack, and
// using them marks that stack as taken until an EMMS instruction frees it.
KR_BOTH_LOOPS(PixelFXRegisters);

// Plain or packed, opaque or at half opacity, every drawing routine leaves the
// floating-point registers free, so floating-point work after it computes (a gradient
// or ramp after one that left them taken drew its weights as 0).
TEST_P(PixelFXRegisters, EveryRoutineLeavesThemFree)
{
    using krpixeltest::FloatRegistersFree;
    // The three maps have one size, so the same rectangles fit them all and no call below falls
    // out early because its area misses a map.
    Map dst(16, 16, 32, true, 8), src(16, 16, 32, true, 8), coverage(16, 16, 8, true, 8);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            dst.Set(x, y, 0x80204060u + uint32_t(x * 5 + y));
            src.Set(x, y, (uint32_t(x * 16) << 24) | 0x00C08040u | uint32_t(y));
            coverage.Set(x, y, uint32_t(x * 16 + y));
        }
    // half is 8 x 6. Used on both sides it gives the same-size paths, and drawn into larger, 16 x
    // 12, it doubles in both directions and takes the scaling ones.
    const TKRRect whole(0, 0, 16, 16), half(2, 3, 10, 9), larger(0, 0, 16, 12);
    const TKRPoint at(1, 2), from(0, 0), to(15, 9);
    // Opaque and mixed drawing can run through different loops, and each way out of a routine has
    // to free the registers.
    for (const float transparency : {0.0f, 0.5f}) {
        TKRPixelFX fx;
        fx.transparency = transparency;
        const int32_t opacity = fx.GetOpacity();
        // The starting state must be free as well, or the first routine would be blamed for
        // registers it had not taken.
        ASSERT_TRUE(FloatRegistersFree());
        // The calls are kept as functions with their names, so that one loop can run the same
        // check straight after each. They capture fx by reference and so see this round's
        // transparency.
        const struct {
            const char* name;
            std::function<void()> run;
        } routines[] = {
            {"RunOnPixelMap", [&] { fx.RunOnPixelMap(dst.Info(), &half, 0x80336699u); }},
            {"RunOnPixelMapColor", [&] { fx.RunOnPixelMapColor(dst.Info(), &half, 0x80336699u); }},
            {"RunOnPixelMapAlpha", [&] { fx.RunOnPixelMapAlpha(dst.Info(), &half, 0x80336699u); }},
            {"BlendPixels",
             [&] { fx.BlendPixels(dst.Info(), &larger, coverage.Info(), &half, 0x336699u); }},
            {"BlendPixelsSameSize",
             [&] { fx.BlendPixelsSameSize(dst.Info(), &at, coverage.Info(), &half, 0x336699u); }},
            {"BlendPixels8",
             [&] { fx.BlendPixels8(coverage.Info(), &half, coverage.Info(), &half, 90); }},
            {"TransferPixels",
             [&] { fx.TransferPixels(dst.Info(), &half, src.Info(), &half, false, true); }},
            {"TransferPixels scaled",
             [&] { fx.TransferPixels(dst.Info(), &larger, src.Info(), &half, false, true); }},
            {"TransferPixels smooth",
             [&] { fx.TransferPixels(dst.Info(), &larger, src.Info(), &half, true, true); }},
            {"TransferSameSize32",
             [&] {
                 fx.TransferSameSize32(dst.Info(), &half, src.Info(), &half, opacity, true,
                                       nullptr);
             }},
            {"TransferScaled32",
             [&] {
                 fx.TransferScaled32(dst.Info(), &larger, src.Info(), &half, opacity, true,
                                     nullptr);
             }},
            {"TransferBilinear32",
             [&] { fx.TransferBilinear32(dst.Info(), &larger, src.Info(), &half); }},
            {"TransferSmooth32",
             [&] {
                 fx.TransferSmooth32(dst.Info(), &larger, src.Info(), &half, opacity, true,
                                     nullptr);
             }},
            {"DrawLine", [&] { fx.DrawLine(dst.Info(), &from, &to, 0x336699u, &whole, 128); }},
            {"DrawSmoothLine",
             [&] { fx.DrawSmoothLine(dst.Info(), &from, &to, 0x336699u, &whole); }},
            {"GaussianBlur32", [&] { fx.GaussianBlur32(dst.Info(), &half, 2.0f, nullptr); }},
            {"DrawVerticalGradient",
             [&] { fx.DrawVerticalGradient(dst.Info(), &half, 0, 256, 0x10E020, 0xF01080); }},
            {"DrawHorizontalGradient",
             [&] { fx.DrawHorizontalGradient(dst.Info(), &half, 0, 256, 0x10E020, 0xF01080); }},
            {"DrawAlphaRamp",
             [&] { fx.DrawAlphaRamp(dst.Info(), &half, src.Info(), &half, 0, 256, 0x336699u); }},
            {"DrawAlphaRamp, the colour only",
             [&] { fx.DrawAlphaRamp(dst.Info(), &half, src.Info(), &half, 0, 0, 0x336699u); }},
        };
        for (const auto& r : routines) {
            r.run();
            // Checked after every single routine, not once at the end, since a later routine that
            // frees the registers would cover up an earlier one that did not.
            EXPECT_TRUE(FloatRegistersFree()) << r.name << " at transparency " << transparency;
        }
    }
}

// ---- The two mixers of the engine's loops

// Every weight from 0 to 256 over all 65536 pairs of channel values, four pairs a
// pixel.
TEST(PixelFX, MixersMatchTheMixRuleOnEveryValueAndWeight)
{
    using KRPixelFXDetail::TPackedMix;
    using KRPixelFXDetail::TPlainMix;
    // Both ends are included: 0 must keep b and 256 must give a, in the plain and the packed mixer
    // alike.
    for (int32_t w = 0; w <= 256; ++w) {
        for (uint32_t k = 0; k < 16384; ++k) {
            uint32_t a = 0, b = 0;
            for (uint32_t c = 0; c < 4; ++c) {
                // Four consecutive numbers go into the four channels of one pixel, so 16384 pixels
                // cover the numbers 0 to 65535 once, with the high byte in a and the low byte in
                // b.
                const uint32_t pair = k * 4 + c;
                a |= (pair >> 8) << (8 * c);
                b |= (pair & 255) << (8 * c);
            }
            // The two part at weight 255, where the rule stores a itself. For a = 255 over b = 0
            // the formula gives 65025 >> 8 = 254, the unit that the packed routine fills above are
            // expected to lose.
            const uint32_t rule = MixRule(a, b, w), formula = Lerp(a, b, w);
            ASSERT_EQ(TPlainMix::Mix(a, b, w), rule) << w;
            ASSERT_EQ(TPackedMix::Mix(a, b, w), rule) << w;
            // Step follows the bare formula, without the exact result at 255. Swapping it with Mix
            // in a loop would change pixels at that weight.
            ASSERT_EQ(TPackedMix::Step(a, b, w), formula) << w;
        }
        // Called after the last packed mix of a weight rather than after each pixel, so the mixers
        // must also hold up over 16384 pixels in a row without it.
        TPackedMix::Done();
    }
}

} // namespace krpixelfxtest
