/*
 * Checks a scan converter that turns outlines into per-pixel coverage, and the cell row in which
 * it counts samples. A converter is used in a fixed order: Begin with the fill rule and size,
 * AddLine for each edge, then Render, which hands the finished rows to a callback. Most tests go
 * through Render, which makes a converter through its factory, and compare the image with exact
 * areas or known pixels. The CCoverageCells tests fill spans directly and read back the counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "CScanConverter2.h"
#include "support/KRScanConverterTestSupport.h"

namespace {

// Coverage is 16.16 fixed point, so a fully covered pixel is 1.0.
constexpr int64_t kFull = 0x10000;
constexpr uint8_t kEvenOdd = 0;
constexpr uint8_t kNonzero = 1;

KRPolygon Rect(double l, double t, double r, double b) { return KRRectOutline(l, t, r, b); }

KRCoverageImage Render(const std::vector<KRPolygon>& outlines, uint8_t rule, int32_t w, int32_t h)
{
    return KRRenderChecked(KRNewScanConverter2, outlines, rule, w, h);
}

TEST(CScanConverter2, SixtyFourSamplesMakeAFullPixel)
{
    for (uint8_t rule : {kEvenOdd, kNonzero}) {
        const KRCoverageImage image = Render({Rect(2, 3, 10, 8)}, rule, 16, 12);
        // A tolerance of 0: with edges on whole pixels the samples must match the areas exactly.
        KRExpectNearAreas(image, {Rect(2, 3, 10, 8)}, 0, "rectangle");
    }
    // Half-pixel corners: 32 of 64 samples along the sides, 16 in the corners.
    const KRCoverageImage half = Render({Rect(2.5, 3.5, 9.5, 7.5)}, kNonzero, 12, 10);
    EXPECT_EQ(half.At(2, 3), kFull / 4);
    EXPECT_EQ(half.At(5, 3), kFull / 2);
    EXPECT_EQ(half.At(5, 5), kFull);
}

TEST(CScanConverter2, CoordinatesBeyondTheLimitAreClamped)
{
    // Beyond what 16.16 holds: only float lines reach this far.
    std::unique_ptr<CScanConverterBase> converter(KRNewScanConverter2());
    ASSERT_TRUE(converter->Begin(kNonzero, 16, 4));
    // This edge runs up and the next one down, so they bound a span across the whole width in rows
    // 1 and 2. The horizontal sides are not needed, as they would sample nothing.
    EXPECT_TRUE(converter->AddLine(-1e9f, 3, -1e9f, 1));
    EXPECT_TRUE(converter->AddLine(1e6f, 1, 1e6f, 3));
    KRCoverageImage image(16, 4);
    ASSERT_TRUE(converter->Render(&image, &KRCoverageImage::Collect));
    EXPECT_EQ(image.faults, 0);
    for (int32_t x = 0; x < 16; ++x) {
        ASSERT_EQ(image.At(x, 1), kFull) << x;
        ASSERT_EQ(image.At(x, 2), kFull) << x;
        ASSERT_EQ(image.At(x, 0), 0) << x;
        ASSERT_EQ(image.At(x, 3), 0) << x;
    }
}

TEST(CScanConverter2, EdgesThatSampleNothingAreRefused)
{
    std::unique_ptr<CScanConverterBase> converter(KRNewScanConverter2());
    ASSERT_TRUE(converter->Begin(kNonzero, 10, 10));
    // False means that the edge was not taken: a point and a horizontal line cross no sample row.
    EXPECT_FALSE(converter->AddLine(3, 3, 3, 3));
    EXPECT_FALSE(converter->AddLine(1, 3, 8, 3));
    EXPECT_FALSE(converter->AddLine(1, 3.01f, 8, 3.02f)); // between two sample centres
    // Lies wholly above row 0, outside the image.
    EXPECT_FALSE(converter->AddLine(1, -5, 8, -1));
    EXPECT_TRUE(converter->AddLine(1, 3, 8, 4));
    // The lone edge renders nothing and leaves nothing behind for the next pass.
    KRCoverageImage none(10, 10);
    // A single edge has no partner to end a span at, so no row reaches the callback, yet Render
    // still succeeds.
    EXPECT_TRUE(converter->Render(&none, &KRCoverageImage::Collect));
    EXPECT_TRUE(none.rows.empty());
    // The same converter is used again and compared with a fresh one, so edges or counts left from
    // the first pass would show.
    const KRCoverageImage after =
        KRRenderOutlines(*converter, {Rect(1, 1, 4, 4)}, kNonzero, 10, 10);
    EXPECT_EQ(after.values, Render({Rect(1, 1, 4, 4)}, kNonzero, 10, 10).values);
}

TEST(CScanConverter2, SeededPolygonsAgreeWithTheExactAreasWithinAQuarterPixel)
{
    std::vector<KRNamedPolygon> shapes = KRFarLongerEdgeShapes();
    // The fixed seed makes a failure repeatable, and the index in the message tells which shape it
    // was.
    for (const KRPolygon& p : KRSeededTestPolygons(0xC0FE, 12, 200, 256))
        shapes.push_back({"seeded", p});
    for (size_t i = 0; i < shapes.size(); ++i) {
        const KRPolygon& outline = shapes[i].polygon;
        // Every third shape uses even-odd and the rest nonzero, while the exact areas are computed
        // without a rule, so both must give the same coverage here.
        KRExpectNearAreas(Render({outline}, i % 3 ? kNonzero : kEvenOdd, 200, 256), {outline},
                          kFull / 4, shapes[i].name + std::string(" ") + std::to_string(i));
    }
}

TEST(CScanConverter2, NestedSquaresFollowTheRule)
{
    // Both squares run the same way round, so the inner one has winding 2: even-odd leaves a hole,
    // nonzero fills it.
    const std::vector<KRPolygon> nested = {Rect(2, 2, 14, 14), Rect(5, 5, 10, 10)};
    const KRCoverageImage evenOdd = Render(nested, kEvenOdd, 16, 16);
    const KRCoverageImage nonzero = Render(nested, kNonzero, 16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool outer = x >= 2 && x < 14 && y >= 2 && y < 14;
            const bool inner = x >= 5 && x < 10 && y >= 5 && y < 10;
            ASSERT_EQ(evenOdd.At(x, y), outer && !inner ? kFull : 0) << x << "," << y;
            ASSERT_EQ(nonzero.At(x, y), outer ? kFull : 0) << x << "," << y;
        }
}

TEST(CCoverageCells, SpansToTheEndOfARowStayInsideIt)
{
    for (int32_t width : {4, 8}) {
        CCoverageCells cells;
        ASSERT_TRUE(cells.Setup(width, 8));
        const int32_t words = cells.WordCount();
        // One word holds the counts of 4 pixels.
        ASSERT_EQ(words, width / 4);
        for (int32_t r = 0; r < 8; ++r) {
            // The end is exclusive and equals the row's full width in sub-columns. It falls on a
            // word boundary, so marking the word that holds the end itself would reach past the
            // row.
            cells.AddSpan(r, 0, width * 8);
            ASSERT_EQ(cells.DirtyFirstWord(), 0);
            ASSERT_EQ(cells.DirtyLastWord(), words - 1) << width;
        }
        int32_t start, count;
        const uint32_t* row;
        ASSERT_TRUE(cells.GetRow(start, count, row));
        EXPECT_EQ(start, 0);
        EXPECT_EQ(count, width);
        // Eight sub-rows of 8 samples make 64, and 64 << 10 = 0x10000.
        for (int32_t p = 0; p < width; ++p)
            EXPECT_EQ(row[p], 0x10000u) << p;
        cells.Clear();
        EXPECT_FALSE(cells.GetRow(start, count, row));
        // A span ending on the last word's start leaves that word out.
        cells.AddSpan(0, 3, 32);
        // At factor 8 a word covers 4 x 8 = 32 sub-columns, so an end of 32 is where word 1
        // begins.
        EXPECT_EQ(cells.DirtyLastWord(), 0);
    }
}

TEST(CCoverageCells, CountsAtEachFactor)
{
    // A single sub-row is added, and a full pixel counts 8 in it at every factor. The shift makes
    // up for the number of sub-rows: 8 x 8 << 10, 4 x 8 << 11 and 2 x 8 << 12 are all 0x10000.
    struct {
        int32_t factor;
        int32_t x0, x1; // sub-columns
        uint32_t first, full;
    } cases[] = {
        // Factor 8: pixel 0 gets sub-columns 5..7 of 8, pixel 1 all, pixel 2 the first 2.
        {8, 5, 18, 3u << 10, 8u << 10},
        {4, 3, 9, 2u << 11, 8u << 11}, // each sub-column counts twice
        {2, 1, 5, 4u << 12, 8u << 12},
    };
    for (const auto& c : cases) {
        CCoverageCells cells;
        // Nine pixels need three words, with just one pixel used in the last.
        ASSERT_TRUE(cells.Setup(9, c.factor));
        cells.AddSpan(0, c.x0, c.x1);
        int32_t start, count;
        const uint32_t* row;
        ASSERT_TRUE(cells.GetRow(start, count, row));
        EXPECT_EQ(start, 0);
        // Rows are returned in whole words: the span ends in pixel 2, but pixel 3 comes along with
        // a count of 0.
        EXPECT_EQ(count, 4);
        EXPECT_EQ(row[0], c.first) << c.factor;
        EXPECT_EQ(row[1], c.full) << c.factor;
        EXPECT_EQ(row[3], 0u) << c.factor;
        cells.Clear();
        // A span reaching into the last word of a row whose width is not a multiple of 4.
        cells.AddSpan(0, 8 * c.factor, 1000);
        ASSERT_TRUE(cells.GetRow(start, count, row));
        EXPECT_EQ(start, 8);
        // The end of 1000 is cut to the row, and the word's four pixels to the one that exists,
        // pixel 8. The returned row starts there, so row[0] is pixel 8.
        EXPECT_EQ(count, 1);
        EXPECT_EQ(row[0], c.full) << c.factor;
    }
    CCoverageCells cells;
    // Factors other than those in the table, here 3 and 16, are refused by Setup.
    EXPECT_FALSE(cells.Setup(10, 3));
    EXPECT_FALSE(cells.Setup(10, 16));
}

} // namespace
