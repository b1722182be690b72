/*
 * Drives an image resampler that pulls source rows through one callback and pushes finished rows
 * through another. Source and Sink are the data behind the callbacks, and Resample wires them to a
 * call and returns the result code, the rows written and the number of rows read. The expectations
 * cover plain copies, averaged reductions, interpolated enlargements and the cubic weight table.
 * They also cover a writer that stops early and sizes with nothing to draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "KRResampleRows.h"

namespace {

using Picture = std::vector<std::vector<uint32_t>>;

struct Source {
    Picture rows;
    // Both the index of the next row to hand out and the count of rows asked for.
    int reads = 0;
};

struct Sink {
    // Write receives a bare pointer, so the row length has to come from here.
    int width;
    Picture rows;
    int stopAfter = -1; // answer 1 once this many rows arrived
};

// A failed ASSERT leaves only this function, and it needs a void return type to compile. The
// resampler would then carry on with the row unfilled.
void ResampleRowsRead(void* data, uint32_t* row)
{
    auto* s = static_cast<Source*>(data);
    // Past the picture a reader has nothing to give; the resampler must not ask.
    ASSERT_LT(s->reads, static_cast<int>(s->rows.size()));
    const auto& r = s->rows[s->reads++];
    for (size_t i = 0; i < r.size(); ++i)
        row[i] = r[i];
}

int32_t Write(void* data, const uint32_t* row)
{
    auto* s = static_cast<Sink*>(data);
    // The row is copied, so the recorded picture does not depend on what happens to the buffer
    // after the callback returns.
    s->rows.emplace_back(row, row + s->width);
    // The row is stored before the answer is given, so the row that triggers the stop is part of
    // the output. With -1 the answer stays 0.
    return s->stopAfter >= 0 && static_cast<int>(s->rows.size()) >= s->stopAfter ? 1 : 0;
}

// The pixel source is a plain function pointer, so a lambda passed here must not capture anything.
Picture Make(int w, int h, uint32_t (*at)(int x, int y))
{
    Picture p(h, std::vector<uint32_t>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y][x] = at(x, y);
    return p;
}

struct Outcome {
    int32_t result;
    Picture out;
    int reads;
};

Outcome Resample(bool smooth, const Picture& in, int dw, int dh, int stopAfter = -1)
{
    Source src{in};
    Sink sink{dw, {}, stopAfter};
    // The sizes go in as source height, source width, destination height, destination width,
    // whereas this helper takes dw before dh. The source width is read from the first row, so the
    // picture has to be rectangular.
    const int32_t r = KRResampleRows(smooth, static_cast<int16_t>(in.size()),
                                     static_cast<int16_t>(in.empty() ? 0 : in[0].size()),
                                     static_cast<int16_t>(dh), static_cast<int16_t>(dw),
                                     ResampleRowsRead, &src, Write, &sink);
    return {r, sink.rows, src.reads};
}

// Spreads one byte over the four channels: 200 becomes 0xC8C8C8C8. A v above 255 would carry into
// the next channel.
uint32_t Grey(uint32_t v) { return v * 0x01010101u; }

TEST(KRResampleRows, SameSizePassesEachRowInOrder)
{
    const Picture in = Make(3, 5, [](int x, int y) { return uint32_t(x * 0x01020304 + y * 77); });
    for (bool smooth : {false, true}) {
        const Outcome r = Resample(smooth, in, 3, 5);
        EXPECT_EQ(r.result, kResampleDone);
        EXPECT_EQ(r.reads, 5);
        EXPECT_EQ(r.out, in);
    }
}

TEST(KRResampleRows, BoxAveragesBlocksPerChannel)
{
    // Each 2 x 2 block: a top row of 0, 0 and a bottom row of 255, 255 gives 128.
    const Picture blocks = Make(4, 4, [](int, int y) { return y % 2 ? 0xFFFFFFFFu : 0u; });
    const Outcome r = Resample(false, blocks, 2, 2);
    ASSERT_EQ(r.result, kResampleDone);
    EXPECT_EQ(r.reads, 4);
    // The exact mean is 127.5, so this also fixes that a half goes up.
    EXPECT_EQ(r.out, Picture(2, std::vector<uint32_t>(2, Grey(128))));
    // Same width: the columns are copied and the rows averaged in pairs.
    const Picture columns = Make(4, 4, [](int x, int y) { return Grey(x * 60 + (y % 2) * 2); });
    const Outcome c = Resample(true, columns, 4, 2);
    ASSERT_EQ(c.result, kResampleDone);
    ASSERT_EQ(c.out.size(), 2u);
    // A pair of rows holds x * 60 and x * 60 + 2, so the mean is a whole number, 181 for column 3.
    for (const auto& row : c.out)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(row[x], Grey(x * 60 + 1));
}

TEST(KRResampleRows, ThreeRowsToTwoWeighTwoThirdsAndOneThird)
{
    // One column: rows 0, 90, 255 (blue), 30, 60, 0 (red).
    Picture in = {{0x001E0000u}, {0x003C005Au}, {0x000000FFu}};
    // One output row spans 1.5 source rows: a whole outer row and half of the middle one, hence
    // the weights 1 / 1.5 and 0.5 / 1.5.
    const Outcome r = Resample(false, in, 1, 2);
    ASSERT_EQ(r.result, kResampleDone);
    ASSERT_EQ(r.out.size(), 2u);
    // blue: 2/3 x 0 + 1/3 x 90 = 30; 1/3 x 90 + 2/3 x 255 = 200; red 40 and 20.
    EXPECT_NEAR(double(r.out[0][0] & 0xFF), 30.0, 1.0);
    EXPECT_NEAR(double(r.out[1][0] & 0xFF), 200.0, 1.0);
    EXPECT_NEAR(double((r.out[0][0] >> 16) & 0xFF), 40.0, 1.0);
    EXPECT_NEAR(double((r.out[1][0] >> 16) & 0xFF), 20.0, 1.0);
    EXPECT_EQ(r.reads, 3);
}

TEST(KRResampleRows, BilinearKeepsTheCornersAndSplitsTheMiddle)
{
    // Going from 2 to 3 samples puts the outputs at source positions 0, 0.5 and 1, so the corners
    // fall on source pixels and the rest halfway between them.
    const Picture in = {{0x00000000u, 0xFF0000FFu}, {0x00FF0000u, 0xFFFFFFFFu}};
    const Outcome r = Resample(false, in, 3, 3);
    ASSERT_EQ(r.result, kResampleDone);
    ASSERT_EQ(r.out.size(), 3u);
    EXPECT_EQ(r.out[0][0], in[0][0]);
    EXPECT_EQ(r.out[0][2], in[0][1]);
    EXPECT_EQ(r.out[2][0], in[1][0]);
    EXPECT_EQ(r.out[2][2], in[1][1]);
    EXPECT_EQ(r.out[0][1], 0x80000080u); // between 0 and 255 in blue and top: 128
    EXPECT_EQ(r.out[1][0], 0x00800000u);
    // Three rows come out of two reads, so a source row has to be kept for as long as it is
    // needed.
    EXPECT_EQ(r.reads, 2);
}

TEST(KRResampleRows, AWriterThatStopsEndsTheCallAfterItsRow)
{
    const Picture in = Make(4, 4, [](int x, int y) { return uint32_t(x + y); });
    // Against the 4 x 4 source these are a copy, a reduction and an enlargement, so the stop is
    // tried on each of them.
    const int sizes[][2] = {{4, 4}, {2, 2}, {8, 8}};
    for (bool smooth : {false, true})
        for (const auto& s : sizes) {
            const Outcome r = Resample(smooth, in, s[0], s[1], 1);
            EXPECT_EQ(r.result, kResampleStopped) << s[0];
            EXPECT_EQ(r.out.size(), 1u) << s[0];
        }
}

TEST(KRResampleRows, CubicKeepsOneColour)
{
    // The last colour puts 0, 255 and values near them in different channels, where a sum that ran
    // over or under would show.
    for (uint32_t colour : {0u, 0x01010101u, 0xFF8040C0u, 0xFFFFFFFFu, 0x7F00FF01u}) {
        const Picture flat(4, std::vector<uint32_t>(3, colour));
        const Outcome r = Resample(true, flat, 11, 9);
        ASSERT_EQ(r.result, kResampleDone);
        for (const auto& row : r.out)
            for (uint32_t p : row)
                ASSERT_EQ(p, colour) << std::hex << colour;
    }
    // The table: t = 0 is the sample itself; every entry sums to nearly 8192.
    KRBuildCubicWeights();
    // The table holds 256 positions of four weights each, with 8192 standing for 1.0. Position i
    // starts at 4 * i, so entry 128 is t = 1/2.
    const int16_t* w = KRCubicWeights();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 8192);
    EXPECT_EQ(w[2], 0);
    EXPECT_EQ(w[3], 0);
    // t = 1/2: -1/16, 9/16, 9/16, -1/16.
    EXPECT_EQ(w[4 * 128 + 0], -512);
    // 9/16 of 8192 is 4608, and the outer weight of -1/16 is -512.
    EXPECT_EQ(w[4 * 128 + 1], 4608);
    for (int i = 0; i < 256; ++i) {
        const int sum = w[4 * i] + w[4 * i + 1] + w[4 * i + 2] + w[4 * i + 3];
        // Negative weights truncate upward, so a sum may pass 8192 a little.
        ASSERT_NEAR(sum, 8192, 3) << i;
    }
}

TEST(KRResampleRows, SizesOfOneAndBelow)
{
    const Picture in = Make(3, 3, [](int x, int y) { return Grey(uint32_t(x * 50 + y * 10)); });
    // A destination of one pixel across or down takes the first source column or row.
    for (bool smooth : {false, true}) {
        const Outcome across = Resample(smooth, in, 1, 5);
        ASSERT_EQ(across.result, kResampleDone);
        ASSERT_EQ(across.out.size(), 5u);
        for (const auto& row : across.out)
            EXPECT_EQ(row[0] & 0xFF, row[0] >> 24); // a grey stays grey
        EXPECT_EQ(across.out[0][0], in[0][0]);
        const Outcome down = Resample(smooth, in, 5, 1);
        ASSERT_EQ(down.result, kResampleDone);
        ASSERT_EQ(down.out.size(), 1u);
        EXPECT_EQ(down.out[0][0], in[0][0]);
        // The last of the five output pixels falls on the last of the three source columns.
        EXPECT_EQ(down.out[0][4], in[0][2]);
    }
    // Nothing to read or write for a size of 0 or less.
    const int bad[][4] = {{0, 3, 3, 3}, {3, 0, 3, 3}, {3, 3, 0, 3}, {3, 3, 3, 0}, {3, 3, -2, 3}};
    // Each entry lists source height, source width, destination height and destination width, in
    // the order of the call.
    for (const auto& b : bad) {
        // The source keeps its nine pixels whatever sizes are passed, so a stray read would be
        // served and counted.
        Source src{in};
        Sink sink{b[3] > 0 ? b[3] : 1, {}, -1};
        EXPECT_EQ(KRResampleRows(true, int16_t(b[0]), int16_t(b[1]), int16_t(b[2]), int16_t(b[3]),
                                 ResampleRowsRead, &src, Write, &sink),
                  kResampleDone);
        EXPECT_EQ(src.reads, 0);
        EXPECT_TRUE(sink.rows.empty());
    }
}

TEST(KRResampleRows, BoxSumsOfLargeReductionsDoNotWrap)
{
    // 300 x 300 of 255 to 2 x 2: a factor of 150 in each direction.
    Picture in(300, std::vector<uint32_t>(300, 0xFFFFFFFFu));
    // One output pixel sums 22500 source pixels, 5737500 per channel at 255, which is far past 16
    // bits.
    const Outcome r = Resample(false, in, 2, 2);
    ASSERT_EQ(r.result, kResampleDone);
    for (const auto& row : r.out)
        for (uint32_t p : row)
            EXPECT_EQ(p, 0xFFFFFFFFu);
    // A single column of 400 rows sums to 80000, which also passes 16 bits, this time through the
    // row count alone.
    Picture one(400, std::vector<uint32_t>(1, Grey(200)));
    const Outcome tall = Resample(false, one, 1, 1);
    ASSERT_EQ(tall.result, kResampleDone);
    EXPECT_NEAR(double(tall.out[0][0] & 0xFF), 200.0, 1.0);
}

TEST(KRResampleRows, SeededSizesWriteEveryRowWithinTheSourceRange)
{
    std::mt19937 random(60);
    std::uniform_int_distribution<int> size(1, 40), byte(0, 255);
    for (int round = 0; round < 120; ++round) {
        const int sw = size(random), sh = size(random), dw = size(random), dh = size(random);
        Picture in(sh, std::vector<uint32_t>(sw));
        int lo = 255, hi = 0;
        for (auto& row : in)
            for (auto& p : row) {
                const int v = byte(random);
                // Tracks the darkest and brightest source value, the limits an averaging filter
                // cannot leave.
                lo = std::min(lo, v), hi = std::max(hi, v);
                p = Grey(uint32_t(v));
            }
        for (bool smooth : {false, true}) {
            const Outcome r = Resample(smooth, in, dw, dh);
            ASSERT_EQ(r.result, kResampleDone) << sw << "x" << sh << " to " << dw << "x" << dh;
            ASSERT_EQ(int(r.out.size()), dh);
            // Fewer reads than source rows are allowed, since a small destination may not need the
            // last ones.
            ASSERT_LE(r.reads, sh);
            // A smooth call counts as cubic unless the height shrinks without the width growing,
            // or no size changes: 10 x 10 to 20 x 5 counts, 10 x 10 to 10 x 5 does not. Cubic
            // weights can be negative, so such results may pass lo or hi and skip the range check.
            const bool cubic = smooth && !(sh > dh && sw >= dw) && !(sh == dh && sw == dw);
            for (const auto& row : r.out)
                for (uint32_t p : row) {
                    // Every channel is filtered alike, so a grey stays grey.
                    ASSERT_EQ(p, Grey(p & 0xFF));
                    if (!cubic) {
                        ASSERT_GE(int(p & 0xFF), lo);
                        ASSERT_LE(int(p & 0xFF), hi);
                    }
                }
        }
    }
}

} // namespace
