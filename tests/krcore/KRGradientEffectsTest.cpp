// Gradient effects: the line stepper, the colour interpolation, the vertical and
// horizontal gradients and the alpha ramp, drawn straight and through a context's clip.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "KRGradientEffects.h"
#include "KRGradientFill.h"
#include "KRRegion.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPixelTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestPixelMap.h"

namespace krgradienteffectstest {

using krpixeltest::Ch;
using krpixeltest::MixRule;
using Map = TKRTestPixelMap;

// The stepper's value after k steps: u0 moved by |delta| k / n rounded half up, taken as
// q k + (2 r k + n) / 2n so that it fits 64 bits for n up to 2^32 and k up to 2^31.
int64_t SteppedValue(int64_t u0, int64_t u1, int64_t n, int64_t k)
{
    // The arguments are 64-bit so that the difference fits even between INT32_MIN and INT32_MAX,
    // which lie 2^32 - 1 apart. n divides below and must not be 0.
    const int64_t delta = u1 - u0;
    const uint64_t size = uint64_t(delta < 0 ? -delta : delta);
    const uint64_t q = size / uint64_t(n), r = size % uint64_t(n);
    // From 0 to 10 in 4 steps q is 2 and r is 2: step 1 gives 2 + (4 + 4) / 8 = 3, step 2 gives 4
    // + (8 + 4) / 8 = 5 and step 3 gives 6 + (12 + 4) / 8 = 8. At k = n the sum is exactly the
    // full distance.
    const int64_t moved =
        int64_t(q * uint64_t(k) + (2 * r * uint64_t(k) + uint64_t(n)) / uint64_t(2 * n));
    // The sign goes on after the rounding, so a half always moves away from u0: 2.5 up from 0
    // becomes 3, and 2.5 down from 10 becomes 7, not 8.
    return delta < 0 ? u0 - moved : u0 + moved;
}

std::vector<int32_t> Steps(int32_t u0, int32_t u1, int32_t n)
{
    std::vector<int32_t> v;
    TKRLineStepper s(u0, u1, n);
    // The value is read before each advance, so the list starts with u0 and the value after the
    // last advance, the end itself, is not recorded.
    for (int32_t k = 0; k < n; ++k, s.Advance())
        v.push_back(s.Value());
    return v;
}

TEST(LineStepper, StepsTowardsTheEndWithoutReachingIt)
{
    EXPECT_EQ(Steps(0, 10, 4), (std::vector<int32_t>{0, 3, 5, 8}));
    EXPECT_EQ(Steps(10, 0, 4), (std::vector<int32_t>{10, 7, 5, 2}));
    EXPECT_EQ(Steps(7, 7, 3), (std::vector<int32_t>{7, 7, 7}));
    // With a single step only the start is seen, however far away the end is.
    EXPECT_EQ(Steps(5, 9, 1), (std::vector<int32_t>{5}));
    // Red of a 256-row ramp: row k holds floor(255 k / 256) in its high byte.
    TKRLineStepper red(0, 0xFF0000, 256);
    // Each step is 0xFF0000 / 256 = 0xFF00 with no remainder, so the low 16 bits carry the
    // fraction that the shift drops. Row 2 holds 0x1FE00, which is 1 in the high byte; row 255
    // holds 254, so full red is not reached.
    for (int32_t k = 0; k < 256; ++k, red.Advance())
        ASSERT_EQ(red.Value() >> 16, 255 * k / 256) << k;
}

// Checks the stepper against the closed formula in two ways: walked from step 0, and started
// directly at a later step, which has to give the same values from there on.
TEST(LineStepper, MatchesTheRoundedLineAndStartsAnywhereOnIt)
{
    // A fixed seed gives the same 3000 cases on every run, so a failure can be repeated.
    std::mt19937 gen(61);
    for (int i = 0; i < 3000; ++i) {
        const int32_t u0 = int32_t(gen() % 2001) - 1000, u1 = int32_t(gen() % 2001) - 1000;
        const int32_t n = 1 + int32_t(gen() % 300);
        // first stays within 0 to n - 1, so the stepper started there is compared at least once.
        const int32_t first = int32_t(gen() % uint32_t(n));
        TKRLineStepper walked(u0, u1, n), started(u0, u1, n, first);
        for (int32_t k = 0; k < n; ++k) {
            ASSERT_EQ(walked.Value(), SteppedValue(u0, u1, n, k)) << u0 << " " << u1 << " " << n;
            // started already stands on step first, so it must wait, neither compared nor
            // advanced, until walked has caught up.
            if (k >= first) {
                ASSERT_EQ(started.Value(), walked.Value()) << u0 << " " << u1 << " " << n;
                started.Advance();
            }
            walked.Advance();
        }
        EXPECT_EQ(walked.Value(), u1); // n steps arrive
    }
    // Far into a long rectangle: a row of a map inside a rectangle of 2^32 - 1 rows.
    const int64_t n = 0xFFFFFFFFll;
    const struct {
        int32_t u0, u1;
        int64_t first;
    } far[] = {{INT32_MIN, INT32_MAX, 0x80000000ll},
               {INT32_MAX, INT32_MIN, 0x80000000ll},
               {0, 256, 0x7FFFFFFFll},
               {0, 0xFF0000, 12345},
               {256, -256, 0x80000001ll}};
    // Three steps in a row show that the carried remainder is right as well as the starting value.
    // In the first case the distance equals n, so each step adds 1: step 2^31 from INT32_MIN is 0,
    // followed by 1 and 2.
    for (const auto& f : far) {
        TKRLineStepper s(f.u0, f.u1, n, f.first);
        for (int64_t k = f.first; k < f.first + 3; ++k, s.Advance())
            EXPECT_EQ(s.Value(), SteppedValue(f.u0, f.u1, n, k)) << f.u0 << " " << k;
    }
}

TEST(GradientInterpolation, ChannelsAndColours)
{
    // The second value comes first; the result is truncated towards zero.
    EXPECT_EQ(KRInterpolateChannel(0, 255, 128, 0, 1.0f / 256), 127);
    // Swapping the ends gives 127 again, since 127.5 is cut off in both directions. The two
    // results add up to 254, not 255.
    EXPECT_EQ(KRInterpolateChannel(255, 0, 128, 0, 1.0f / 256), 127);
    // 1 / 40 as a float is a little above 0.025: 255 - 127.5000019.
    EXPECT_EQ(KRInterpolateChannel(0, 255, 30, 10, 1.0f / 40), 127);
    // The position is not clamped: 5 lies half a length before the origin 10, so the result is 0 +
    // 100 * (5 - 10) * 0.1.
    EXPECT_EQ(KRInterpolateChannel(100, 0, 5, 10, 0.1f), -50); // before the origin
    // Channels are masked, the alpha byte dropped.
    EXPECT_EQ(KRInterpolateColor(0xFF0000FFu, 0x00FF0000u, 128, 0, 1.0f / 256), 0x007F007Fu);
    // For colours the first argument is the one at the origin, the reverse of the channel
    // function, where the first argument is the value at the far end. Here position and origin are
    // equal, so the first colour comes back; one full length further on it is the second.
    EXPECT_EQ(KRInterpolateColor(0x123456u, 0xABCDEFu, 7, 7, 0.5f), 0x123456u);
    EXPECT_EQ(KRInterpolateColor(0x123456u, 0xABCDEFu, 2, 0, 0.5f), 0xABCDEFu);
}

// ---- Drawing straight into maps

class Gradients : public krpixeltest::TKRBothLoops {};
KR_BOTH_LOOPS(Gradients);

uint32_t Pattern(int32_t x, int32_t y)
{
    // Pattern(1, 2) is 0x3B3C3D33. Only the top term is masked, so with negative or large
    // coordinates the others run into the bytes above them. That does no harm here, as
    // expectations are built from pixels read back or from the same function.
    return (uint32_t(x * 37 + y * 11) & 0xFF) << 24 | uint32_t(x * 53 + 7) << 16 |
           uint32_t(y * 29 + 3) << 8 | uint32_t((x ^ y) * 17);
}

// Row k of an n-row gradient: weight and colour from the steppers' formula.
uint32_t VerticalPixel(uint32_t p, int32_t w0, int32_t w1, uint32_t c0, uint32_t c1, int64_t n,
                       int64_t k)
{
    // Each channel is stepped in its place within the word, and the mask then cuts off what falls
    // below it. So red and green are truncated while blue, with no bits below it, is rounded: a
    // quarter of the way from 0 to 255 is 63.75, giving 0x3F in green but 0x40 in blue.
    auto channel = [&](uint32_t mask) {
        return uint32_t(SteppedValue(c0 & mask, c1 & mask, n, k)) & mask;
    };
    const uint32_t colour = channel(0xFF0000) | channel(0xFF00) | channel(0xFF);
    // The weight belongs to the old pixel p, not to the colour: at 0 only the colour is left.
    return MixRule(p, colour, SteppedValue(w0, w1, n, k));
}

TEST_P(Gradients, VerticalRowsFollowTheSteppersAndTheMixRule)
{
    // Both row orders have to give the same picture, because Get and the expected values count y
    // in the same way for either.
    for (const bool topDown : {true, false}) {
        Map map(5, 40, 32, topDown, 8);
        map.Fill(Pattern);
        const auto before = map.Pixels();
        TKRPixelFX fx;
        // Rows 3 to 39 make 37 steps, hence the 37 and y - 3 below. The last row is step 36 with
        // weight 249, so the end weight 256 is not reached inside the rectangle.
        const TKRRect r(1, 3, 4, 40);
        ASSERT_TRUE(fx.DrawVerticalGradient(map.Info(), &r, 0, 256, 0x10E020, 0xF01080));
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const uint32_t old = before[y * 5 + x];
                const uint32_t expected =
                    r.Contains(TKRPoint(x, y))
                        ? VerticalPixel(old, 0, 256, 0x10E020, 0xF01080, 37, y - 3)
                        : old;
                ASSERT_EQ(map.Get(x, y), expected) << x << "," << y;
            }
        EXPECT_TRUE(map.OutsideIntact());
    }
}

TEST_P(Gradients, HorizontalColumnsFollowTheSteppersAndTheMixRule)
{
    Map map(30, 4, 32, false, 4);
    map.Fill(Pattern);
    const auto before = map.Pixels();
    TKRPixelFX fx;
    // Columns 2 to 29 make 28 steps. VerticalPixel serves here too, with the column offset x - 2
    // as its step.
    const TKRRect r(2, 1, 30, 3);
    ASSERT_TRUE(fx.DrawHorizontalGradient(map.Info(), &r, 256, 0, 0xFF, 0xFF00));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t old = before[y * 30 + x];
            const uint32_t expected = r.Contains(TKRPoint(x, y))
                                          ? VerticalPixel(old, 256, 0, 0xFF, 0xFF00, 28, x - 2)
                                          : old;
            ASSERT_EQ(map.Get(x, y), expected) << x << "," << y;
        }
    EXPECT_TRUE(map.OutsideIntact());
}

TEST_P(Gradients, AlphaRampMixesTheSourceTowardsTheColourDownTheRows)
{
    Map dst(6, 20, 32, true, 4), src(9, 30, 32, false);
    dst.Fill([](int32_t x, int32_t y) { return Pattern(y, x); });
    src.Fill(Pattern);
    const auto before = dst.Pixels();
    TKRPixelFX fx;
    // Both rectangles are 4 by 16 but start at different corners, so a mixed-up offset would show.
    // Destination (1, 2) takes source (3, 7).
    const TKRRect d(1, 2, 5, 18), s(3, 7, 7, 23);
    ASSERT_TRUE(fx.DrawAlphaRamp(dst.Info(), &d, src.Info(), &s, 0, 256, 0x00336699));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // Inside the rectangle the expected value uses the source pixel and the colour only;
            // what the destination held before has no part in it.
            const bool inside = d.Contains(TKRPoint(x, y));
            const uint32_t expected = inside ? MixRule(src.Get(x - 1 + 3, y - 2 + 7), 0x00336699,
                                                       SteppedValue(0, 256, 16, y - 2))
                                             : before[y * 6 + x];
            ASSERT_EQ(dst.Get(x, y), expected) << x << "," << y;
        }
    // Start and end 0 paint the colour over every pixel of the rectangle.
    ASSERT_TRUE(fx.DrawAlphaRamp(dst.Info(), &d, src.Info(), &s, 0, 0, 0x00336699));
    for (int32_t y = d.top; y < d.bottom; ++y)
        for (int32_t x = d.left; x < d.right; ++x)
            ASSERT_EQ(dst.Get(x, y), 0x00336699u);
    EXPECT_TRUE(dst.OutsideIntact());
}

// Drawn partly outside its map, a gradient or ramp writes the rows and columns that
// lie inside, as they are in the same drawing on a map that holds it all.
TEST_P(Gradients, RectanglesOutsideTheMapsDrawOnlyWhatLiesInside)
{
    // An offset of 15 moves the rectangle below to (8, 6, 25, 27), wholly inside the big map. The
    // lambda without captures can use kOff only because it is a const integer with a constant
    // initializer.
    const int32_t kBig = 40, kOff = 15;
    Map small(6, 5, 32, false, 4), big(kBig, kBig, 32);
    small.Fill(Pattern);
    big.Fill([](int32_t x, int32_t y) { return Pattern(x - kOff, y - kOff); });
    // A failed ASSERT returns from this lambda only, so the test goes on to the next drawing.
    // Later drawings go over earlier ones in both maps, so one difference can show up again under
    // the following labels.
    auto expectSame = [&](const char* what) {
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x)
                ASSERT_EQ(small.Get(x, y), big.Get(x + kOff, y + kOff)) << what << x << "," << y;
        EXPECT_TRUE(small.OutsideIntact()) << what;
    };
    const TKRRect r(-7, -9, 10, 12),
        shifted(r.left + kOff, r.top + kOff, r.right + kOff, r.bottom + kOff);
    TKRPixelFX fx;
    // Steps count from the rectangle's top, not from the map's: row 0 of the small map is step 9
    // of 21 and has weight 110, not the start weight 0.
    ASSERT_TRUE(fx.DrawVerticalGradient(small.Info(), &r, 0, 256, 0xFF0000, 0x00FF));
    ASSERT_TRUE(fx.DrawVerticalGradient(big.Info(), &shifted, 0, 256, 0xFF0000, 0x00FF));
    expectSame("vertical ");
    ASSERT_TRUE(fx.DrawHorizontalGradient(small.Info(), &r, 256, 20, 0xFF00, 0xFF));
    ASSERT_TRUE(fx.DrawHorizontalGradient(big.Info(), &shifted, 256, 20, 0xFF00, 0xFF));
    expectSame("horizontal ");

    // The ramp reads only the source rectangle inside the source map; the destination
    // pixels beyond either keep their values.
    Map src(12, 12, 32);
    src.Fill([](int32_t x, int32_t y) { return Pattern(x + 3, y * 2); });
    const TKRRect s(-2, 4, 8, 30);
    const TKRRect d(0, -3, 6, 5);
    const auto before = small.Pixels();
    ASSERT_TRUE(fx.DrawAlphaRamp(small.Info(), &d, src.Info(), &s, 30, 200, 0x00123456));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // Source x is x - 2 and source y is y + 7, so columns 0 and 1 fall left of the source
            // map and keep their pixels. The ramp's length is the destination's 8 rows, although
            // the source rectangle is 26 high; row 0 is step 3.
            const int32_t sx = s.left + x - d.left, sy = s.top + y - d.top;
            const bool read = sx >= 0 && sx < 12 && sy >= 0 && sy < 12 && sx < s.right;
            const uint32_t expected =
                read ? MixRule(src.Get(sx, sy), 0x00123456, SteppedValue(30, 200, 8, y + 3))
                     : before[y * 6 + x];
            ASSERT_EQ(small.Get(x, y), expected) << x << "," << y;
        }

    // Far outside and empty: true, nothing drawn.
    const auto kept = small.Pixels();
    // The first rectangle covers the map's rows but ends left of it, and its height of 2^32 - 1
    // does not fit in 32 signed bits. The second has equal left and right edges.
    const TKRRect away(INT32_MIN, INT32_MIN, -100, INT32_MAX), empty(2, 2, 2, 5);
    for (const TKRRect* q : {&away, &empty}) {
        EXPECT_TRUE(fx.DrawVerticalGradient(small.Info(), q, 0, 0, 0, 0));
        EXPECT_TRUE(fx.DrawHorizontalGradient(small.Info(), q, 0, 0, 0, 0));
        EXPECT_TRUE(fx.DrawAlphaRamp(small.Info(), q, src.Info(), nullptr, 0, 0, 0));
    }
    EXPECT_EQ(small.Pixels(), kept);

    // The widest rectangle: the map's rows are the middle of 2^32 - 1.
    const TKRRect widest(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // Row y is step y + 2^31 of 2^32 - 1, just past the middle, so all five rows get weight 128.
    // The pixels in kept are still the current ones, as the calls before drew nothing.
    ASSERT_TRUE(fx.DrawVerticalGradient(small.Info(), &widest, 0, 256, 0x00FF00, 0x00FF00));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            ASSERT_EQ(small.Get(x, y),
                      MixRule(kept[y * 6 + x], 0x00FF00,
                              SteppedValue(0, 256, 0xFFFFFFFFll, y + 0x80000000ll)));
    EXPECT_TRUE(small.OutsideIntact());
}

TEST_P(Gradients, MapsThatAreNot32BitAreRefusedAndUntouched)
{
    // The 32-bit partner lets the ramp be refused for one map at a time, first for its destination
    // and then for its source.
    Map deep(8, 8, 32);
    deep.Fill(Pattern);
    for (const uint32_t depth : {8u, 16u}) {
        Map map(8, 8, depth);
        map.Fill([](int32_t x, int32_t y) { return uint32_t(x * 9 + y); });
        const auto before = map.Pixels();
        TKRPixelFX fx;
        EXPECT_FALSE(fx.DrawVerticalGradient(map.Info(), nullptr, 0, 0, 0xFF, 0xFF));
        EXPECT_FALSE(fx.DrawHorizontalGradient(map.Info(), nullptr, 0, 0, 0xFF, 0xFF));
        EXPECT_FALSE(fx.DrawAlphaRamp(map.Info(), nullptr, deep.Info(), nullptr, 0, 0, 0xFF));
        EXPECT_FALSE(fx.DrawAlphaRamp(deep.Info(), nullptr, map.Info(), nullptr, 0, 0, 0xFF));
        EXPECT_EQ(map.Pixels(), before);
        EXPECT_TRUE(map.OutsideIntact());
    }
    TKRPixelFX fx;
    EXPECT_FALSE(fx.DrawVerticalGradient(nullptr, nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(fx.VerticalGradientEffect(nullptr));
}

// ---- Through a context's clip

struct TContextOn {
    // The target is declared before the context, so it is built first and destroyed last. The
    // context is given the target's address, so a TContextOn must not be copied or moved.
    KRMemoryOffscreen target;
    TKRCountedPtr<KRRecordingContext> context;
    explicit TContextOn(int32_t width, int32_t height, uint32_t depth = 32)
        : target(width, height, depth)
    {
        *context.GetCell() = new KRRecordingContext;
        context->SetTargetOffscreen(&target);
    }
    // Detaches before any member is destroyed, so the context does not keep the address of a
    // target that is gone.
    ~TContextOn() { context->DetachTargetOffscreen(); }
    void FillPattern()
    {
        for (int32_t y = 0; y < target.GetHeight(); ++y)
            for (int32_t x = 0; x < target.GetWidth(); ++x)
                target.SetPixel32(x, y, Pattern(x, y));
    }
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < target.GetHeight(); ++y)
            for (int32_t x = 0; x < target.GetWidth(); ++x)
                v.push_back(target.Pixel32(x, y));
        return v;
    }
    // Two bands: rows 0..99 whole, rows 100.. from column 1 on.
    void ClipToTwoBands()
    {
        // Leaving out column 0 below row 100 keeps the region from being one rectangle, so drawing
        // has to go through two. The target must be more than 100 rows high, or the second band is
        // empty. InTwoBands repeats this shape and has to change with it.
        TKRRegion region;
        region.UnionRect(TKRRect(0, 0, target.GetWidth(), 100));
        region.UnionRect(TKRRect(1, 100, target.GetWidth(), target.GetHeight()));
        context->SetClipRegion(&region);
    }
};

bool InTwoBands(int32_t x, int32_t y) { return y < 100 || x >= 1; }

// At most one unit apart in every channel.
bool Near(uint32_t a, uint32_t b)
{
    // Alpha is compared as well. The tolerance is needed because each clip rectangle runs a
    // gradient of its own between end values already rounded for that part, which can differ by
    // one from the same rows drawn whole.
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(Ch(a, c)) - int(Ch(b, c))) > 1)
            return false;
    return true;
}

const TKRRect kEverywhere(-1000, -1000, 1000, 1000);
const TKRColorRGB16 kBlack(0, 0, 0), kRed(0xFFFF, 0, 0), kBlue(0, 0, 0xFFFF);

TEST_P(Gradients, TheRedRampDrawnWholeAndThroughTwoClipRectangles)
{
    TContextOn whole(4, 256), banded(4, 256);
    // The fill has alpha 0xFF and painted pixels get alpha 0, so an untouched pixel cannot be
    // taken for a painted one.
    whole.target.Fill32(0xFF123456);
    banded.target.Fill32(0xFF123456);
    banded.ClipToTwoBands();
    for (TContextOn* c : {&whole, &banded})
        KRDrawGradient(c->context, kEverywhere, TKRRect(0, 0, 4, 256), kBlack, kRed, 0.0f, 0.0f,
                       true);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            // Every pixel painted, alpha 0.
            ASSERT_EQ(whole.target.Pixel32(x, y), uint32_t(255 * y / 256) << 16) << y;
            const uint32_t b = banded.target.Pixel32(x, y);
            if (InTwoBands(x, y))
                ASSERT_TRUE(Near(b, whole.target.Pixel32(x, y))) << x << "," << y << " " << b;
            else
                ASSERT_EQ(b, 0xFF123456u);
        }
}

TEST_P(Gradients, FullWeightsKeepThePixelsAndEqualColoursStayPut)
{
    TContextOn c(16, 200);
    c.FillPattern();
    const auto before = c.Pixels();
    c.ClipToTwoBands();
    const TKRColorRGB16 teal(0x3300, 0x6600, 0x9900);
    // The last argument picks the direction, true for down the rows and false for across the
    // columns. Both must leave every pixel as it was with weight 1 at both ends.
    KRDrawGradient(c.context, kEverywhere, TKRRect(0, 0, 16, 200), kRed, kBlue, 1.0f, 1.0f, true);
    KRDrawGradient(c.context, kEverywhere, TKRRect(0, 0, 16, 200), kRed, kBlue, 1.0f, 1.0f, false);
    EXPECT_EQ(c.Pixels(), before);
    // One colour at both ends: every painted pixel is that colour exactly.
    KRDrawGradient(c.context, kEverywhere, TKRRect(0, 0, 16, 200), teal, teal, 0.0f, 0.0f, true);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(c.target.Pixel32(x, y), InTwoBands(x, y) ? 0x336699u : before[y * 16 + x]);
    // Start 0, end 1: full colour in the first row, a pixel that keeps nearly all of
    // itself in the last.
    c.FillPattern();
    // The refill writes to the target directly, past the clip, so before describes the pixels
    // again. Column 3 lies in both bands, so the first and the last row are both painted.
    KRDrawGradient(c.context, kEverywhere, TKRRect(0, 0, 16, 200), teal, teal, 0.0f, 1.0f, true);
    EXPECT_EQ(c.target.Pixel32(3, 0), 0x336699u);
    EXPECT_EQ(c.target.Pixel32(3, 199), MixRule(before[199 * 16 + 3], 0x336699, 254));
}

TEST_P(Gradients, ADeeperOrShallowerTargetIsLeftAlone)
{
    TContextOn c(8, 8, 16);
    const auto& map = *c.target.GetPixelMap();
    auto* bytes = static_cast<uint8_t*>(map.base);
    // The bytes are set and compared raw, row padding included, so a stray write shows up even
    // where it hits no pixel.
    for (uint32_t i = 0; i < map.rowBytes * 8; ++i)
        bytes[i] = uint8_t(i * 7);
    const std::vector<uint8_t> before(bytes, bytes + map.rowBytes * 8);
    KRDrawGradient(c.context, kEverywhere, TKRRect(0, 0, 8, 8), kRed, kBlue, 0.0f, 0.0f, true);
    KRDrawGradient(c.context, kEverywhere, TKRRect(0, 0, 8, 8), kRed, kBlue, 0.0f, 0.0f, false);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + map.rowBytes * 8), before);
}

TEST_P(Gradients, TheHorizontalHalfOfAnEvenWidthStartsHalfWay)
{
    for (const int32_t width : {10, 256}) {
        TContextOn c(width, 2);
        const int32_t half = width / 2;
        // The clip leaves only the right half. Its first column is 255 - 127.5 cut to 127, and
        // from there a new gradient runs to 0 over half columns. The last column is therefore 25
        // for width 10 and 1 for width 256.
        KRDrawGradient(c.context, TKRRect(half, 0, width, 2), TKRRect(0, 0, width, 2), kBlue,
                       kBlack, 0.0f, 0.0f, false);
        EXPECT_EQ(c.target.Pixel32(half, 1), 127u) << width;
        EXPECT_EQ(c.target.Pixel32(half - 1, 1), 0u) << width; // outside the clip
        EXPECT_EQ(c.target.Pixel32(width - 1, 1), uint32_t(SteppedValue(127, 0, half, half - 1)))
            << width;
    }
}

// The ramp through a clip region: each rectangle draws its part of the ramp, the
// source offset to match, as if drawn whole.
TEST_P(Gradients, TheAlphaRampThroughTwoClipRectanglesIsTheWholeRamp)
{
    Map src(8, 300, 32, false);
    src.Fill(Pattern);
    TContextOn whole(6, 256), banded(6, 256);
    whole.target.Fill32(0xFF000000);
    banded.target.Fill32(0xFF000000);
    banded.ClipToTwoBands();
    TKRAlphaRampParams params;
    params.source = src.Info();
    // The source rectangle is 6 by 256 like the effect, so effect pixel (x, y) reads source pixel
    // (x + 2, y + 20). With 256 rows from weight 0 to 256, the weight in row y is simply y.
    params.sourceRect = TKRRect(2, 20, 8, 276);
    params.startWeight = 0;
    params.endWeight = 256;
    params.colour = 0x00FF8000;
    TKRPixelFX fx;
    const auto ramp = static_cast<KRPixelEffectRoutine>(&TKRPixelFX::AlphaRampEffect);
    const TKRRect effect(0, 0, 6, 256);
    for (TContextOn* c : {&whole, &banded})
        c->context->ApplyPixelEffect(&fx, kEverywhere, effect, ramp, &params);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const uint32_t expected =
                MixRule(src.Get(x + 2, y + 20), 0x00FF8000, SteppedValue(0, 256, 256, y));
            ASSERT_EQ(whole.target.Pixel32(x, y), expected) << x << "," << y;
            const uint32_t b = banded.target.Pixel32(x, y);
            if (InTwoBands(x, y))
                ASSERT_TRUE(Near(b, expected)) << x << "," << y;
            else
                ASSERT_EQ(b, 0xFF000000u);
        }
    // A clip beside the effect draws nothing; one inside draws its share.
    TContextOn part(6, 256);
    part.target.Fill32(0xFF000000);
    // Rows 300 to 309 lie below the effect's 256. The second clip starts at row 200, where the
    // ramp must already be at weight 200 and not begin again at 0.
    part.context->ApplyPixelEffect(&fx, TKRRect(0, 300, 6, 310), effect, ramp, &params);
    part.context->ApplyPixelEffect(&fx, TKRRect(3, 200, 5, 210), effect, ramp, &params);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool inside = x >= 3 && x < 5 && y >= 200 && y < 210;
            if (inside)
                ASSERT_TRUE(Near(part.target.Pixel32(x, y), whole.target.Pixel32(x, y)));
            else
                ASSERT_EQ(part.target.Pixel32(x, y), 0xFF000000u);
        }
}

} // namespace krgradienteffectstest
