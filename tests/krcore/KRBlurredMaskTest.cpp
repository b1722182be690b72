// The recursive blur and the masks, glows and shadows made with it, on memory
// offscreens made through the graphics factories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "KRBlurredMask.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestPixelMap.h"

namespace {

// Counts the offscreens alive and can refuse the n-th request.
std::set<TKROffscreen*> gAlive;
// Index of the request to refuse, counted from 0. -1 matches no request, so every one is granted.
int gRefuseAt = -1;
// Requests since the last reset, the refused one included. A test that refuses by index must set
// this to 0 first.
int gRequests = 0;

// The destructor takes the object out of the set, so an offscreen deleted inside a maker is
// noticed as well as one deleted by the test.
class TCountedOffscreen : public KRMemoryOffscreen {
public:
    using KRMemoryOffscreen::KRMemoryOffscreen;
    ~TCountedOffscreen() override { gAlive.erase(this); }
};

TKROffscreen* NewCounted(int32_t width, int32_t height, uint32_t depth, int32_t, int32_t,
                         bool topDown, bool)
{
    // The count goes up after the comparison, whether or not the request is granted. With
    // gRefuseAt at 1 the first call succeeds and the second gives null.
    if (gRequests++ == gRefuseAt)
        return nullptr;
    auto* offscreen = new TCountedOffscreen(width, height, depth, true, topDown);
    gAlive.insert(offscreen);
    return offscreen;
}

// The second entry makes device contexts. It is null here, so a test that draws through a graphic
// context has to install a table of its own.
const KRGraphicsFactories kCounted = {NewCounted, nullptr};

class BlurredMasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factories are shared by the whole program, so the earlier table is kept and put back
        // in TearDown.
        fBefore = KRSetGraphicsFactories(&kCounted);
        // Cleared for each test, so that offscreens left behind by one do not count against the
        // next.
        gAlive.clear();
        gRefuseAt = -1;
        gRequests = 0;
    }
    void TearDown() override { KRSetGraphicsFactories(fBefore); }

    // What the result holds besides the offscreen answered.
    size_t Leftovers(const TKROffscreen* result) const
    {
        // The set holds non-const pointers, hence the cast. The result is subtracted only if it is
        // in the set, so a null result leaves the full count of what is still alive.
        return gAlive.size() - (result && gAlive.count(const_cast<TKROffscreen*>(result)) ? 1 : 0);
    }

    const KRGraphicsFactories* fBefore = nullptr;
};

// Takes y from the top whichever way the rows are stored. In a bottom-up map of height 22, y 0 is
// stored row 21. Coordinates are not checked, so they must lie inside the map.
uint8_t At8(const TKROffscreen* o, int32_t x, int32_t y)
{
    const TKRPixelBufferInfo* m = o->GetPixelMapConst();
    const int32_t row = m->topDown ? y : m->height - 1 - y;
    return static_cast<const uint8_t*>(m->base)[row * int32_t(m->rowBytes) + x];
}

// The cast is valid only because the offscreens passed here come from NewCounted, whose class
// derives from KRMemoryOffscreen.
uint32_t At32(TKROffscreen* o, int32_t x, int32_t y)
{
    return static_cast<KRMemoryOffscreen*>(o)->Pixel32(x, y);
}

TEST(Blur, CoefficientForRadii)
{
    // The values are fractions of 32768: a radius of 1 gives 22405 / 32768, about 0.68, and a
    // larger radius gives a smaller share, hence a wider blur. 32768 itself is the whole, which
    // changes nothing.
    EXPECT_EQ(KRBlurCoefficient(1.0f), 22405);
    EXPECT_EQ(KRBlurCoefficient(2.0f), 14341);
    EXPECT_EQ(KRBlurCoefficient(4.0f), 8195);
    // NaN compares false with everything, so a plain test for radius <= 0 would let it through; it
    // needs its own row here.
    for (float r : {0.0f, -1.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(KRBlurCoefficient(r), 32768) << r;
}

// Blurs one row in place, since no source is given, and checks that nothing around the pixels was
// written. A depth of 8 goes to the mask filter, other depths to the 32-bit one.
std::vector<uint32_t> BlurRow(std::vector<uint32_t> row, float radius, bool horizontal,
                              bool vertical, uint32_t depth = 8)
{
    TKRTestPixelMap map(static_cast<int32_t>(row.size()), 1, depth);
    map.Fill([&](int32_t x, int32_t) { return row[size_t(x)]; });
    if (depth == 8)
        KRBlurMask8(map.Info(), nullptr, radius, horizontal, vertical);
    else
        KRBlurPixelMap32(map.Info(), nullptr, radius, horizontal, vertical);
    EXPECT_TRUE(map.OutsideIntact());
    return map.Pixels();
}

TEST(Blur, ForwardAndBackwardRecursionOnARow)
{
    // Each step moves the running value by 22405 / 32768 of its distance to the next pixel,
    // rounded down, and the two end pixels stay. Forwards 255 gives 174 and then 55; backwards
    // from the last 0 these become 37, 130 and 41. In the 32-bit row below, 0x29, 0x82 and 0x25
    // are the same three numbers, while the green that enters as 0x80 gives 0x14, 0x41 and 0x12.
    EXPECT_EQ(BlurRow({0, 0, 255, 0, 0}, 1.0f, true, false),
              (std::vector<uint32_t>{0, 41, 130, 37, 0}));
    // In an even row every distance is 0, so no rounding loss can creep in, whatever the radius.
    EXPECT_EQ(BlurRow({90, 90, 90, 90}, 3.0f, true, true), (std::vector<uint32_t>(4, 90)));
    EXPECT_EQ(BlurRow({0, 0, 255, 0, 0}, 1.0f, false, true),
              (std::vector<uint32_t>{0, 0, 255, 0, 0}))
        << "a row has no column to blur";
    for (float r : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(BlurRow({0, 0, 255, 0, 0}, r, true, true),
                  (std::vector<uint32_t>{0, 0, 255, 0, 0}))
            << r;
    // Each channel on its own, alpha 0 everywhere; the same row in every channel
    // gives the 8-bit result in each.
    EXPECT_EQ(BlurRow({0xFF000000, 0xFF000000, 0xFFFF80FF, 0xFF000000, 0x7F000000}, 1.0f, true,
                      false, 32),
              (std::vector<uint32_t>{0, 0x291429, 0x824182, 0x251225, 0}));
    EXPECT_EQ(BlurRow({0x80123456}, 5.0f, true, true, 32), (std::vector<uint32_t>{0x80123456}))
        << "a one-pixel line keeps its alpha";
}

TEST(Blur, TheColumnsTakeTheSameFilterAsTheRows)
{
    // The map is stored bottom-up. The 41 and the 37 would change places if the first pass ran
    // from the other end, so the expected order also fixes the direction as top to bottom.
    TKRTestPixelMap column(1, 5, 8, false);
    column.Fill([](int32_t, int32_t y) { return y == 2 ? 255u : 0u; });
    // The horizontal pass is on as well but finds lines of a single pixel, which it leaves alone.
    KRBlurMask8(column.Info(), nullptr, 1.0f, true, true);
    EXPECT_EQ(column.Pixels(), (std::vector<uint32_t>{0, 41, 130, 37, 0}));

    // From a source of the same size into a padded bottom-up map, the source unchanged.
    TKRTestPixelMap source(3, 5, 8);
    source.Fill([](int32_t x, int32_t y) { return y == 2 && x == 1 ? 255u : 0u; });
    TKRTestPixelMap blurred(3, 5, 8, false, 3);
    KRBlurMask8(blurred.Info(), source.Info(), 1.0f, false, true);
    EXPECT_TRUE(blurred.OutsideIntact());
    for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(blurred.Get(1, y), (std::vector<uint32_t>{0, 41, 130, 37, 0})[size_t(y)]) << y;
    EXPECT_EQ(source.Get(1, 2), 255u);

    TKRTestPixelMap other(4, 5, 8);
    other.Fill([](int32_t, int32_t) { return 200u; });
    KRBlurMask8(other.Info(), source.Info(), 1.0f, true, true);
    EXPECT_EQ(other.Pixels(), std::vector<uint32_t>(20, 200)) << "a source of another size";
    TKRTestPixelMap deep(5, 1, 32);
    KRBlurMask8(deep.Info(), nullptr, 1.0f, true, true);
    EXPECT_TRUE(deep.OutsideIntact());
}

TEST_F(BlurredMasks, AMaskHasTheBorderAndTheAlphaInside)
{
    TKRTestPixelMap source(10, 10, 32);
    // The largest alpha is 9 * 20 + 9 = 189, so the value fits the top byte. The colour channels
    // are 0, which leaves the alpha as the only thing a mask can be made from.
    source.Fill([](int32_t x, int32_t y) { return uint32_t(x * 20 + y) << 24; });
    TKROffscreen* mask = KRCreateBlurredMask(source.Info(), nullptr, 3, 2);
    ASSERT_NE(mask, nullptr);
    const TKRPixelBufferInfo* m = mask->GetPixelMapConst();
    // The border is 3 * 2 = 6 pixels on every side, so 10 becomes 10 + 12 = 22.
    EXPECT_EQ(m->width, 22);
    EXPECT_EQ(m->height, 22);
    EXPECT_EQ(m->depth, 8u);
    EXPECT_EQ(m->extra, 16u);
    // The blur keeps the first and last value of every line: the border's edge.
    for (int32_t i = 0; i < 22; ++i) {
        EXPECT_EQ(At8(mask, i, 0), 0);
        EXPECT_EQ(At8(mask, 0, i), 0);
        EXPECT_EQ(At8(mask, i, 21), 0);
    }
    // Less the border of 6, these are the source pixels (9, 4) and (1, 4), with alpha 184 and 24
    // before the blur.
    EXPECT_GT(At8(mask, 15, 10), At8(mask, 7, 10)) << "more alpha to the right";
    EXPECT_EQ(Leftovers(mask), 0u);
    // The maker hands the offscreen over, so the caller has to delete it.
    delete mask;

    // Before the blur: a radius that blurs nothing shows the alpha bytes in place.
    TKRTestPixelMap eight(4, 3, 8);
    eight.Fill([](int32_t x, int32_t) { return x == 1 ? 255u : 0u; });
    // Left, top, right and bottom, with the right and bottom edges left out: columns 1 and 2 of
    // the source. With a scale of 0 there is no border, so source column 1 lands in mask column 0.
    const TKRRect part(1, 0, 3, 3);
    mask = KRCreateBlurredMask(eight.Info(), &part, 1, 0);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetPixelMapConst()->width, 2);
    EXPECT_EQ(At8(mask, 0, 0), 254) << "255 enters as floor(255 * 255 / 256)";
    EXPECT_EQ(At8(mask, 1, 2), 0);
    delete mask;
}

TEST_F(BlurredMasks, RefusedArgumentsGiveNullAndLeaveNothing)
{
    TKRTestPixelMap source(4, 4, 32), deep16(4, 4, 16);
    // A copy of the description only: it still points at the same pixels, and the valid flag is
    // the one thing that differs.
    TKRPixelBufferInfo invalid = *source.Info();
    invalid.valid = 0;
    EXPECT_EQ(KRCreateBlurredMask(source.Info(), nullptr, 0, 2), nullptr);
    EXPECT_EQ(KRCreateBlurredMask(source.Info(), nullptr, -1, 2), nullptr);
    EXPECT_EQ(KRCreateBlurredMask(nullptr, nullptr, 2, 2), nullptr);
    EXPECT_EQ(KRCreateBlurredMask(&invalid, nullptr, 2, 2), nullptr);
    EXPECT_EQ(KRCreateBlurredMask(deep16.Info(), nullptr, 2, 2), nullptr);
    EXPECT_EQ(KRCreateBlurredMask(source.Info(), nullptr, 2, -1), nullptr) << "negative scale";
    // 0x10000 * 0x10000 is 2^32, which would wrap to a border of 0 in 32 bits if the product were
    // not checked.
    EXPECT_EQ(KRCreateBlurredMask(source.Info(), nullptr, 0x10000, 0x10000), nullptr)
        << "a border beyond 32 bits";
    // Here the border of 2^30 still fits, but two of them make 2^31, one more than a signed 32-bit
    // size can hold. The border and the full size therefore need separate checks.
    EXPECT_EQ(KRCreateBlurredMask(source.Info(), nullptr, 0x40000000, 1), nullptr)
        << "a size beyond 32 bits";
    // The refusals above come before the factory is asked, so not even a short-lived offscreen was
    // made.
    EXPECT_EQ(gRequests, 0);
    EXPECT_EQ(KRCreateDropShadow(deep16.Info(), nullptr, 2, 0, 0, 0), nullptr);
    EXPECT_EQ(KRCreateDropShadow(source.Info(), nullptr, 0, 0, 0, 0), nullptr);
    KRMemoryOffscreen offscreen(4, 4);
    const TKRColorRGB16 black(0, 0, 0);
    EXPECT_EQ(KRCreateGlow(&offscreen, nullptr, 0, &black), nullptr);
    EXPECT_EQ(KRCreateBlurredRectMask(10, 10, 0), nullptr);
    EXPECT_TRUE(gAlive.empty());
}

TEST_F(BlurredMasks, AFailingFactoryLeavesNothingAllocated)
{
    TKRTestPixelMap source(4, 4, 32);
    source.Fill([](int32_t, int32_t) { return 0xFF000000u; });
    KRMemoryOffscreen offscreen(4, 4);
    offscreen.Fill32(0xFF000000u);
    const TKRColorRGB16 black(0, 0, 0);
    // Every request of each maker refused in turn: null, and nothing made is left.
    const struct {
        const char* name;
        int requests;
        std::function<TKROffscreen*()> make;
    } makers[] = {
        {"mask", 1, [&] { return KRCreateBlurredMask(source.Info(), nullptr, 2, 2); }},
        {"glow", 2, [&] { return KRCreateGlow(&offscreen, nullptr, 1, &black); }},
        {"shadow", 2, [&] { return KRCreateDropShadow(source.Info(), nullptr, 2, 1, 1, 0); }},
        {"rect mask", 2, [&] { return KRCreateBlurredRectMask(5, 5, 2); }},
    };
    for (const auto& m : makers)
        for (int refused = 0; refused < m.requests; ++refused) {
            // Refusing request 0 tests a maker that gets nothing. Refusing request 1 tests the
            // harder case, where the first offscreen exists already and has to be deleted before
            // null is returned.
            gRefuseAt = refused;
            gRequests = 0;
            EXPECT_EQ(m.make(), nullptr) << m.name << ", request " << refused;
            EXPECT_TRUE(gAlive.empty()) << m.name << ", request " << refused;
        }
    gRefuseAt = -1;
    KRSetGraphicsFactories(nullptr);
    // A table is installed but both entries are null, so the maker has no function to call and
    // must give null. TearDown puts the earlier table back.
    const KRGraphicsFactories none = {nullptr, nullptr};
    KRSetGraphicsFactories(&none);
    EXPECT_EQ(KRCreateBlurredRectMask(5, 5, 2), nullptr);
}

TEST_F(BlurredMasks, TheRectMaskOfASolidRectangle)
{
    TKROffscreen* mask = KRCreateBlurredRectMask(20, 10, 2);
    ASSERT_NE(mask, nullptr);
    const TKRPixelBufferInfo* m = mask->GetPixelMapConst();
    // The border is twice the radius here, 4 pixels on every side: 20 + 8 by 10 + 8.
    ASSERT_EQ(m->width, 28);
    ASSERT_EQ(m->height, 18);
    int largest = 0;
    for (int32_t y = 0; y < 18; ++y)
        for (int32_t x = 0; x < 28; ++x) {
            largest = std::max<int>(largest, At8(mask, x, y));
            if (x == 0 || y == 0 || x == 27 || y == 17) {
                EXPECT_EQ(At8(mask, x, y), 0) << x << "," << y;
            }
        }
    // The blur spreads the solid rectangle into the border, so even its middle stays below full
    // coverage.
    EXPECT_EQ(largest, 237);
    EXPECT_EQ(Leftovers(mask), 0u) << "the solid mask is gone";
    delete mask;
}

TEST_F(BlurredMasks, ABlackGlowHasNoColourAndTheCoverageAsAlpha)
{
    KRMemoryOffscreen source(6, 4);
    source.Fill32(0);
    // A short line of four opaque black pixels at x 1 to 4; the rest is clear.
    for (int32_t x = 1; x < 5; ++x)
        source.SetPixel32(x, 2, 0xFF000000u);
    const TKRColorRGB16 black(0, 0, 0);
    TKROffscreen* glow = KRCreateGlow(&source, nullptr, 2, &black);
    ASSERT_NE(glow, nullptr);
    // The same radius with a scale of 2 gives the border the glow uses, so the two can be compared
    // pixel by pixel.
    TKROffscreen* mask = KRCreateBlurredMask(source.GetPixelMap(), nullptr, 2, 2);
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(glow->GetWidth(), mask->GetWidth());
    // The coverage blended from white with alpha 0 towards the colour.
    TKRTestPixelMap expected(mask->GetWidth(), mask->GetHeight(), 32);
    expected.Fill([](int32_t, int32_t) { return 0x00FFFFFFu; });
    TKRPixelFX engine;
    engine.BlendPixels(expected.Info(), nullptr, mask->GetPixelMapConst(), nullptr, 0xFF000000u);
    int covered = 0;
    for (int32_t y = 0; y < glow->GetHeight(); ++y)
        for (int32_t x = 0; x < glow->GetWidth(); ++x) {
            const uint32_t p = At32(glow, x, y);
            EXPECT_EQ(p & 0x00FFFFFFu, 0u);
            // Only the alpha is compared. The expected map starts from white and keeps some of it
            // where the coverage is partial, while the glow has to hold the pure colour
            // everywhere.
            EXPECT_EQ(p >> 24, expected.Get(x, y) >> 24) << x << "," << y;
            covered += (p >> 24) != 0;
        }
    EXPECT_GT(covered, 8);
    // The low bytes are there to be dropped: 0x56FF must become 0x56 and not be rounded up to
    // 0x57.
    const TKRColorRGB16 tint(0x1200, 0x3400, 0x56FF);
    TKROffscreen* tinted = KRCreateGlow(&source, nullptr, 2, &tint);
    ASSERT_NE(tinted, nullptr);
    // Less the border of 4, (8, 6) is the source pixel (4, 2), the right end of the opaque line,
    // where there is coverage to carry the tint.
    EXPECT_EQ(At32(tinted, 8, 6), (At32(glow, 8, 6) & 0xFF000000u) | 0x123456u);
    delete tinted;
    delete mask;
    delete glow;
    EXPECT_TRUE(gAlive.empty());
}

TEST_F(BlurredMasks, AGlowOfAContextRectangleHoldsThosePixels)
{
    // Pixels are fetched from a context here, so the table needs its second entry. NewCounted
    // stays in the first, which keeps the intermediate copy under count.
    const KRGraphicsFactories withContexts = {NewCounted, KRNewRecordingDeviceContext};
    KRSetGraphicsFactories(&withContexts);
    KRMemoryOffscreen screen(40, 40);
    screen.Fill32(0);
    for (int32_t y = 14; y < 20; ++y)
        for (int32_t x = 12; x < 25; ++x)
            screen.SetPixel32(x, y, 0xFF000000u);
    // Holds what the rectangle from 10 to 30 cuts out of the screen: x 12 to 24 and y 14 to 19,
    // less 10, are x 2 to 14 and y 4 to 9. A glow made from it directly must match the one made
    // through the context.
    KRMemoryOffscreen same(20, 20);
    same.Fill32(0);
    for (int32_t y = 4; y < 10; ++y)
        for (int32_t x = 2; x < 15; ++x)
            same.SetPixel32(x, y, 0xFF000000u);

    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&screen, &context);
    ASSERT_NE(context.Get(), nullptr);
    const TKRRect rect(10, 10, 30, 30);
    const TKRColorRGB16 colour(0xFFFF, 0, 0);
    TKROffscreen* glow = KRCreateGlowFromContext(context, &rect, 2, &colour);
    TKROffscreen* expected = KRCreateGlow(&same, nullptr, 2, &colour);
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(glow->GetWidth(), 28);
    int covered = 0;
    for (int32_t y = 0; y < 28; ++y)
        for (int32_t x = 0; x < 28; ++x) {
            EXPECT_EQ(At32(glow, x, y), At32(expected, x, y)) << x << "," << y;
            covered += At32(glow, x, y) >> 24 != 0;
        }
    EXPECT_GT(covered, 50);
    delete expected;
    delete glow;
    context = nullptr;
    EXPECT_TRUE(gAlive.empty()) << "the copy is gone";
}

TEST_F(BlurredMasks, DropShadowsPlaceTheMaskAndTheSource)
{
    TKRTestPixelMap source(6, 5, 32);
    // Only the left half is opaque. The clear right half lets the shadow show through inside the
    // source's own area.
    source.Fill([](int32_t x, int32_t) { return x < 3 ? 0xFF00FF00u : 0u; });
    TKROffscreen* still = KRCreateDropShadow(source.Info(), nullptr, 2, 0, 0, 0x000000FF);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetWidth(), 6 + 8);
    EXPECT_EQ(still->GetHeight(), 5 + 8);
    // Opaque green over the shadow by the engine's source-alpha mix: copied exactly.
    EXPECT_EQ(At32(still, 4, 4) & 0x00FFFFFFu, 0x00FF00u) << "the source at (2r, 2r)";
    EXPECT_EQ(At32(still, 0, 0), 0u) << "the mask's edge is empty";
    // This is the source pixel (4, 2), clear but close to the opaque columns, so what is seen here
    // is the shadow alone.
    const uint32_t shadow = At32(still, 4 + 4, 4 + 2);
    EXPECT_EQ(shadow & 0x00FFFF00u, 0u) << "blue only";
    EXPECT_GT(shadow & 0xFFu, 0u);

    TKROffscreen* moved = KRCreateDropShadow(source.Info(), nullptr, 2, 5, 0, 0x000000FF);
    ASSERT_NE(moved, nullptr);
    // Without an offset the mask starts 4 pixels left of the source. Moved by 5 it starts 1 to the
    // right, so the source now marks the left edge at 0 and the mask ends at 1 + 14 = 15.
    // Vertically nothing moved, so the source stays at y 4.
    EXPECT_EQ(moved->GetWidth(), 6 + 9);
    EXPECT_EQ(moved->GetHeight(), 5 + 8);
    EXPECT_EQ(At32(moved, 0, 4) & 0x00FFFFFFu, 0x00FF00u) << "the source at (0, 4)";
    EXPECT_EQ(At32(moved, 0, 0), 0u) << "left of the shadow, above the source";
    // The mask at (1, 0) against (0, 0): wherever neither source lies, the shadow is
    // the still one moved one pixel right.
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 14; ++x) {
            // still's source covers x 4 to 9, moved's x + 1 below 6
            const bool underSource = y >= 4 && y < 9 && x < 10;
            // The two source ranges, x 4 to 9 and x 0 to 4, together cover 0 to 9, so in those
            // rows only x 10 to 13 are compared.
            if (!underSource) {
                EXPECT_EQ(At32(moved, x + 1, y), At32(still, x, y)) << x << "," << y;
            }
        }
    delete moved;
    delete still;
    EXPECT_TRUE(gAlive.empty());
}

} // namespace
