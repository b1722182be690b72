// The binomial blur: line passes, work records and blurs of 8- and 32-bit maps against
// a plain reference of the passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "KRGaussianBlur.h"
#include "support/KRPixelTestSupport.h"
#include "support/KRTestPixelMap.h"

namespace {

using Map = TKRTestPixelMap;

// The passes written out plainly: strides m, (s + 1) / 2 ..., 1, each pass reading only
// the values from before it, the line's first and last value beyond its ends.
std::vector<int64_t> SmoothReference(std::vector<int64_t> line, int32_t m)
{
    const int64_t n = int64_t(line.size());
    // Both checks are needed: a stride of 0 would stay (0 + 1) / 2 = 0 and never reach 1, so the
    // loop would not end, and an empty line has no old[0] or old[n - 1] to read.
    if (m <= 0 || n == 0)
        return line;
    // The stride is halved upwards, so 5 gives 5, 3, 2, 1 and 7 gives 7, 4, 2, 1. The test for 1
    // comes after the pass, so a margin of 1 still gets its single pass.
    for (int32_t s = m;; s = (s + 1) / 2) {
        // Without this copy, position i would read an already smoothed value at i - s and the
        // result would depend on the direction of the walk.
        const std::vector<int64_t> old = line;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t previous = i - s >= 0 ? old[i - s] : old[0];
            const int64_t next = i + s < n ? old[i + s] : old[n - 1];
            // The sum is held in 64 bits, so nothing wraps here, and the division drops the
            // remainder. The loss happens in each pass, so the passes cannot be merged into one
            // wider kernel and still match exactly.
            line[i] = (previous + 2 * old[i] + next) / 4;
        }
        if (s == 1)
            break;
    }
    return line;
}

// A blur of one 8-bit channel of the values got by at(x, y), rows then columns of r,
// each line extended by m copies of its ends.
template <class Get, class Put> void BlurReference(const TKRRect& r, int32_t m, Get get, Put put)
{
    // Smooths one row or column in place. The at argument turns an index along the line into a
    // point, so the same code serves both directions. Values are shifted up by 8 to keep fraction
    // bits between the passes.
    auto line = [&](int32_t count, auto at) {
        std::vector<int64_t> v;
        for (int32_t i = 0; i < m; ++i)
            v.push_back(int64_t(get(at(0))) << 8);
        for (int32_t i = 0; i < count; ++i)
            v.push_back(int64_t(get(at(i))) << 8);
        for (int32_t i = 0; i < m; ++i)
            v.push_back(int64_t(get(at(count - 1))) << 8);
        v = SmoothReference(v, m);
        // The first m values are the copied margin, so pixel i sits at m + i. The shift drops the
        // fraction instead of rounding: 127.5 becomes 127.
        for (int32_t i = 0; i < count; ++i)
            put(at(i), uint32_t(v[m + i] >> 8));
    };
    // Every row is written back as whole 8-bit values before the first column is read. The columns
    // therefore work on truncated row results, and swapping the two loops could change the low
    // bits.
    for (int32_t y = r.top; y < r.bottom; ++y)
        line(r.right - r.left, [&](int32_t i) { return TKRPoint(r.left + i, y); });
    for (int32_t x = r.left; x < r.right; ++x)
        line(r.bottom - r.top, [&](int32_t i) { return TKRPoint(x, r.top + i); });
}

// The reference over a copy of the map's pixels, channel by channel.
std::vector<uint32_t> ReferenceBlur(const Map& map, const TKRRect& r, int32_t m)
{
    // The blur runs on this copy and the map itself stays as it was, so a test can work out the
    // expected pixels first and blur the map afterwards.
    std::vector<uint32_t> pixels = map.Pixels();
    const int32_t w = map.Width();
    const int channels = map.Info()->depth == 32 ? 4 : 1;
    for (int c = 0; c < channels; ++c) {
        BlurReference(
            r, m, [&](TKRPoint p) { return (pixels[p.y * w + p.x] >> (8 * c)) & 0xFF; },
            [&](TKRPoint p, uint32_t v) {
                uint32_t& q = pixels[p.y * w + p.x];
                // Only byte c is replaced, so the channels not yet handled still hold their source
                // values. The result v fits in the byte because a weighted average cannot exceed
                // its largest input.
                q = (q & ~(0xFFu << (8 * c))) | (v << (8 * c));
            });
    }
    return pixels;
}

class GaussianBlur : public krpixeltest::TKRBothLoops {
protected:
    // Picks the call by the map's depth. Any depth other than 8 goes to the 32-bit call, so the
    // test that includes 16-bit maps calls the two functions directly.
    static bool Blur(Map& map, const TKRRect* r, float radius, TKRGaussInfo* record = nullptr)
    {
        TKRPixelFX fx;
        return map.Info()->depth == 8 ? fx.GaussianBlur8(map.Info(), r, radius, record)
                                      : fx.GaussianBlur32(map.Info(), r, radius, record);
    }
};
KR_BOTH_LOOPS(GaussianBlur);

TEST_P(GaussianBlur, LinePassesAreExactForEvery16BitValue)
{
    std::mt19937 gen(114);
    for (int round = 0; round < 300; ++round) {
        const int32_t m = 1 + int32_t(gen() % 7);
        // The length is at least 2m + 1, which leaves one value between two margins of m. For m =
        // 3 it runs from 7 to 26.
        const int32_t n = 2 * m + 1 + int32_t(gen() % 20);
        // Values near the top of the range now and then, where 16-bit sums wrap.
        const uint32_t mask = round % 3 ? 0xFFFFu : 0xFF00u;
        std::vector<uint16_t> line(static_cast<size_t>(n));
        std::vector<TKRSample16x4> lanes(static_cast<size_t>(n));
        std::vector<std::vector<int64_t>> expected(5, std::vector<int64_t>(size_t(n)));
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v[5];
            // The rounds take turns: remainder 0 keeps random high bytes, 1 uses full random
            // 16-bit values and 2 sets everything to 0xFF00. In the last case the sum before the
            // division is 4 x 0xFF00 = 0x3FC00, which needs 18 bits.
            for (uint32_t& x : v)
                x = round % 3 == 2 ? 0xFF00u : gen() & mask;
            line[i] = uint16_t(v[0]);
            // Four unrelated lines travel side by side, two to a 32-bit word, while v[0] goes
            // through the single-line function. A carry leaking from a lower sample into its
            // neighbour would show as a mismatch.
            lanes[i] = {v[1] | v[2] << 16, v[3] | v[4] << 16};
            for (int k = 0; k < 5; ++k)
                expected[k][i] = v[k];
        }
        KRBinomialSmoothLine(line.data(), n, m);
        KRBinomialSmoothLine64(lanes.data(), n, m);
        for (int k = 0; k < 5; ++k)
            expected[k] = SmoothReference(expected[k], m);
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(line[i], expected[0][i]) << round << " at " << i;
            ASSERT_EQ(lanes[i].low & 0xFFFF, expected[1][i]) << round << " at " << i;
            ASSERT_EQ(lanes[i].low >> 16, expected[2][i]) << round << " at " << i;
            ASSERT_EQ(lanes[i].high & 0xFFFF, expected[3][i]) << round << " at " << i;
            ASSERT_EQ(lanes[i].high >> 16, expected[4][i]) << round << " at " << i;
        }
    }
    // A margin of 0 leaves the line.
    uint16_t line[3] = {1, 900, 3};
    KRBinomialSmoothLine(line, 3, 0);
    EXPECT_EQ(line[1], 900);
}

TEST_P(GaussianBlur, ASinglePeakSpreadsOverItsNeighbours)
{
    const uint32_t kPeak[7] = {0, 0, 0, 255, 0, 0, 0};
    // In 8.8 form the peak is 65280. One pass leaves 65280 / 2 = 32640 at the centre and 65280 / 4
    // = 16320 on each side, which shift down to 127 and 63. The other direction is one pixel long,
    // so its pass changes nothing.
    const uint32_t kSpread[7] = {0, 0, 63, 127, 63, 0, 0};
    for (const uint32_t depth : {8u, 32u}) {
        // The multiplier repeats the value in all four bytes, so a 32-bit pixel must show the same
        // spread in each channel.
        const uint32_t unit = depth == 8 ? 1u : 0x01010101u;
        for (const bool across : {true, false}) {
            Map map(across ? 7 : 1, across ? 1 : 7, depth);
            for (int32_t i = 0; i < 7; ++i)
                map.Set(across ? i : 0, across ? 0 : i, kPeak[i] * unit);
            ASSERT_TRUE(Blur(map, nullptr, 1.0f));
            for (int32_t i = 0; i < 7; ++i)
                EXPECT_EQ(map.Get(across ? i : 0, across ? 0 : i), kSpread[i] * unit)
                    << depth << " " << across << " at " << i;
        }
    }
}

TEST_P(GaussianBlur, RadiusZeroChangesNothingAndSmallRadiiTakeOnePass)
{
    for (const uint32_t depth : {8u, 32u}) {
        Map map(9, 6, depth, false, 3);
        std::mt19937 gen(7);
        map.Fill([&](int32_t, int32_t) { return uint32_t(gen()); });
        const auto before = map.Pixels();
        // Zero, negative and NaN radii count as success with nothing to do, not as errors.
        for (const float r : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
            EXPECT_TRUE(Blur(map, nullptr, r));
            EXPECT_EQ(map.Pixels(), before);
        }
        const TKRRect whole(0, 0, 9, 6);
        // 0.4 rounds up to a margin of 1: one [1 2 1] pass each way.
        ASSERT_TRUE(Blur(map, nullptr, 0.4f));
        Map fresh(9, 6, depth, false, 3);
        // The first map has been blurred by now, so its source is rebuilt from the same seed for
        // the reference to work on.
        std::mt19937 again(7);
        fresh.Fill([&](int32_t, int32_t) { return uint32_t(again()); });
        EXPECT_EQ(map.Pixels(), ReferenceBlur(fresh, whole, 1));
        EXPECT_TRUE(map.OutsideIntact());
    }
}

// Equal neighbours give (v + 2v + v) / 4 = v with no remainder, so even repeated passes must
// return the exact value. Any drift points to lost bits or wrong edge values.
TEST_P(GaussianBlur, AFlatMapStaysFlat)
{
    for (const uint32_t depth : {8u, 32u}) {
        // The four bytes of the 32-bit value all differ, so channels that were swapped or mixed
        // would be noticed.
        const uint32_t value = depth == 8 ? 0xC3u : 0x80C0FF10u;
        for (int32_t radius = 1; radius <= 6; ++radius) {
            Map map(11, 8, depth);
            map.Fill([&](int32_t, int32_t) { return value; });
            ASSERT_TRUE(Blur(map, nullptr, float(radius)));
            for (const uint32_t p : map.Pixels())
                ASSERT_EQ(p, value) << depth << " radius " << radius;
        }
    }
}

TEST_P(GaussianBlur, BlursEqualThePlainPassesOverSeededMaps)
{
    std::mt19937 gen(8114);
    for (int round = 0; round < 60; ++round) {
        const uint32_t depth = round % 2 ? 32 : 8;
        const int32_t w = 1 + int32_t(gen() % 23), h = 1 + int32_t(gen() % 17);
        Map map(w, h, depth, gen() % 2 == 0, int32_t(gen() % 3) * 4);
        map.Fill([&](int32_t, int32_t) { return uint32_t(gen()); });
        const int32_t radius = 1 + round % 6;
        // Half steps check the rounding up: round 3 asks for 3.5 while the reference uses a margin
        // of 4.
        const float asked = round % 4 == 3 ? float(radius) - 0.5f : float(radius);
        // Left and top run from -3 to 4, and right and bottom end between 4 short of the map's
        // size and 3 beyond it. The rectangle may thus stick out of the map, or on small maps hold
        // nothing at all.
        TKRRect r(int32_t(gen() % 8) - 3, int32_t(gen() % 8) - 3, w + int32_t(gen() % 8) - 4,
                  h + int32_t(gen() % 8) - 4);
        TKRRect inside = r;
        // When nothing of the rectangle lies on the map, the blur must report failure and leave
        // the pixels alone.
        if (!inside.Intersect(TKRRect(0, 0, w, h), true)) {
            const auto before = map.Pixels();
            EXPECT_FALSE(Blur(map, &r, asked));
            EXPECT_EQ(map.Pixels(), before);
            continue;
        }
        // The reference takes the clipped rectangle, because the line ends that get repeated are
        // those of the clipped area. It must run before the blur, which overwrites the map.
        const auto expected = ReferenceBlur(map, inside, radius);
        ASSERT_TRUE(Blur(map, &r, asked));
        ASSERT_EQ(map.Pixels(), expected) << "round " << round << " radius " << radius;
        ASSERT_TRUE(map.OutsideIntact()) << "round " << round;
    }
}

TEST_P(GaussianBlur, RefusedMapsAndRectangles)
{
    for (const uint32_t depth : {8u, 16u, 32u}) {
        Map map(8, 8, depth);
        map.Fill([](int32_t x, int32_t y) { return uint32_t(x * 40 + y); });
        const auto before = map.Pixels();
        TKRPixelFX fx;
        // The first rectangle lies wholly to the right of the 8 pixel wide map; the second has
        // equal left and right edges and so no width.
        const TKRRect away(20, 0, 30, 8), empty(2, 2, 2, 6);
        EXPECT_EQ(fx.GaussianBlur8(map.Info(), &away, 2.0f, nullptr), false);
        EXPECT_EQ(fx.GaussianBlur32(map.Info(), &empty, 2.0f, nullptr), false);
        EXPECT_EQ(fx.GaussianBlur8(map.Info(), nullptr, 2.0f, nullptr), depth == 8);
        if (depth != 32) {
            EXPECT_FALSE(fx.GaussianBlur32(map.Info(), nullptr, 2.0f, nullptr));
        }
        // Both calls refuse a depth of 16, so only this map is sure to have come through without a
        // successful blur.
        if (depth == 16) {
            EXPECT_EQ(map.Pixels(), before);
        }
    }
}

TEST_P(GaussianBlur, ACallersRecordLimitsTheRadiusAndMustHoldTheLines)
{
    std::mt19937 gen(25);
    Map map(14, 9, 32, false, 4), copy(14, 9, 32);
    map.Fill([&](int32_t, int32_t) { return uint32_t(gen()); });
    const auto before = map.Pixels();
    // The second map gets the same pixels, so a blur limited by the record can be compared with an
    // ordinary blur of radius 2.
    copy.Fill([&](int32_t x, int32_t y) { return before[y * 14 + x]; });

    TKRGaussInfo record;
    ASSERT_TRUE(TKRPixelFX::InitGauss(&record, 2.0f, 14, 9));
    EXPECT_EQ(record.valid, 1u);
    EXPECT_EQ(record.maxRadius, 2);
    // The buffer holds the longer side plus 2 x 2 + 1 extra entries of 8 bytes: 19 x 8 = 152.
    EXPECT_EQ(record.bufferBytes, (14u + 5u) * 8u);
    // The radius asked for is 5, but the record was made for 2, so the margin is cut to 2 and the
    // call still succeeds.
    ASSERT_TRUE(Blur(map, nullptr, 5.0f, &record));
    EXPECT_EQ(record.margin, 2);
    EXPECT_EQ(record.radius, 2);
    EXPECT_EQ(record.horizontal, 1);
    EXPECT_EQ(record.vertical, 1);
    ASSERT_TRUE(Blur(copy, nullptr, 2.0f));
    EXPECT_EQ(map.Pixels(), copy.Pixels());

    // A record made for a smaller map holds no line of this one: refused, untouched.
    const auto blurred = map.Pixels();
    TKRGaussInfo small;
    ASSERT_TRUE(TKRPixelFX::InitGauss(&small, 2.0f, 6, 4));
    EXPECT_FALSE(Blur(map, nullptr, 2.0f, &small));
    EXPECT_EQ(map.Pixels(), blurred);
    // One for a shorter side than the rectangle's is enough.
    const TKRRect part(0, 0, 6, 4);
    EXPECT_TRUE(Blur(map, &part, 2.0f, &small));
    EXPECT_TRUE(map.OutsideIntact());

    // No buffer: refused. A record for radius 0 gives a margin of 0: nothing to do.
    TKRGaussInfo none;
    EXPECT_FALSE(Blur(map, nullptr, 2.0f, &none));
    TKRGaussInfo flat;
    ASSERT_TRUE(TKRPixelFX::InitGauss(&flat, 0.0f, 14, 9));
    const auto kept = map.Pixels();
    EXPECT_TRUE(Blur(map, nullptr, 3.0f, &flat));
    EXPECT_EQ(flat.margin, 0);
    EXPECT_EQ(map.Pixels(), kept);

    // Each record that got a buffer is freed by the caller; a blur that used it leaves it
    // allocated.
    for (TKRGaussInfo* r : {&record, &small, &flat}) {
        TKRPixelFX::FreeGauss(r);
        EXPECT_EQ(r->valid, 0u);
        EXPECT_EQ(r->buffer, nullptr);
    }
}

TEST(GaussRecord, SizesAreWorkedOutIn64Bits)
{
    TKRGaussInfo r;
    ASSERT_TRUE(TKRPixelFX::InitGauss(&r, 2.5f, 7, 30));
    EXPECT_EQ(r.maxRadius, 3);
    // A radius of 2.5 rounds up to 3, so the longer side of 30 gains 2 x 3 + 1 = 7 entries, 296
    // bytes in all.
    EXPECT_EQ(r.bufferBytes, (30u + 7u) * 8u);
    EXPECT_NE(r.buffer, nullptr);
    // Made again: the old buffer goes first.
    ASSERT_TRUE(TKRPixelFX::InitGauss(&r, 1.0f, 4, 4));
    EXPECT_EQ(r.bufferBytes, (4u + 3u) * 8u);
    EXPECT_TRUE(TKRPixelFX::SetGaussRadius(&r, 0.2f, false, true));
    EXPECT_EQ(r.margin, 1);
    EXPECT_EQ(r.horizontal, 0);
    EXPECT_EQ(r.vertical, 1);
    // Setting a negative radius on an existing record is accepted and gives a margin of 0, whereas
    // making a record with a negative radius is refused below.
    EXPECT_TRUE(TKRPixelFX::SetGaussRadius(&r, -3.0f, true, true));
    EXPECT_EQ(r.margin, 0);
    TKRPixelFX::FreeGauss(&r);

    const struct {
        float radius;
        int32_t width, height;
    } refused[] = {
        {1e9f, 10, 10},       // 16 GB of line
        {1.0f, INT32_MAX, 1}, // (2^31 + 2) x 8 bytes
        {1.0f, 1, 600000000}, // 4.8 GB
        {-1.0f, 10, 10},      // no such radius
        {std::numeric_limits<float>::quiet_NaN(), 10, 10},
        {std::numeric_limits<float>::infinity(), 10, 10},
        {1.0f, -5, 10},
    };
    // In 32 bits some of these sizes would wrap to small ones: (2^31 + 2) x 8 would become 16
    // bytes, and the allocation would succeed with far too little room. A refusal must leave the
    // record invalid and without a buffer, so there is nothing to free.
    for (const auto& c : refused) {
        TKRGaussInfo q;
        EXPECT_FALSE(TKRPixelFX::InitGauss(&q, c.radius, c.width, c.height)) << c.radius;
        EXPECT_EQ(q.valid, 0u);
        EXPECT_EQ(q.buffer, nullptr);
    }
    EXPECT_FALSE(TKRPixelFX::InitGauss(nullptr, 1.0f, 1, 1));
    TKRPixelFX::FreeGauss(nullptr);
}

} // namespace
