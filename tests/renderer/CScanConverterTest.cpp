/*
 * Renders polygon outlines through a scan converter and checks the coverage of pixels, in 16.16
 * fixed point, against exact areas or against another render. Begin sets the fill rule and the
 * grid, lines or edges are added next, and Render then hands rows to a callback that stores them
 * in a KRCoverageImage. Many checks go through ScanConverterRender, which passes on the factory;
 * tests of state left between passes keep one converter and compare it with such a render. The
 * random shapes come from fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "CScanConverter.h"
#include "support/KRScanConverterTestSupport.h"

namespace {

// One in 16.16 fixed point, 65536, stands for a wholly covered pixel; a half is 32768 and a
// quarter 16384.
constexpr int64_t kCScanConverterFull = 0x10000;
// 65536 / 128 = 512 is the error allowed per pixel where slanted edges are compared with exact
// areas. Outlines whose pixel areas are whole 16.16 values are held to a tolerance of 0 instead.
constexpr int64_t kOneOver128 = kCScanConverterFull / 128;
constexpr uint8_t kCScanConverterEvenOdd = 0;
constexpr uint8_t kCScanConverterNonzero = 1;

KRPolygon CScanConverterRect(double l, double t, double r, double b)
{
    return KRRectOutline(l, t, r, b);
}

// The factory returns a raw pointer that the caller owns. The unique_ptr frees it even when a
// failed ASSERT leaves the test early.
std::unique_ptr<CScanConverterBase> NewConverter()
{
    return std::unique_ptr<CScanConverterBase>(KRNewScanConverter());
}

// Hands over the factory rather than a converter, so the result does not depend on a converter the
// test itself has used. That makes it the reference in the tests that reuse one.
KRCoverageImage ScanConverterRender(const std::vector<KRPolygon>& outlines, uint8_t rule, int32_t w,
                                    int32_t h)
{
    return KRRenderChecked(KRNewScanConverter, outlines, rule, w, h);
}

TEST(CScanConverter, IntegerRectangleIsFullInsideAndEmptyOutside)
{
    for (uint8_t rule : {kCScanConverterEvenOdd, kCScanConverterNonzero}) {
        // The right and bottom sides are exclusive: columns 2 to 9 and rows 3 to 7 are covered, 10
        // - 2 = 8 columns by 8 - 3 = 5 rows.
        const KRCoverageImage image =
            ScanConverterRender({CScanConverterRect(2, 3, 10, 8)}, rule, 16, 12);
        // Exactly: the areas are all 0 or 1.
        KRExpectNearAreas(image, {CScanConverterRect(2, 3, 10, 8)}, 0, "rectangle");
        // The bottom edge's row 8 sums to nothing and is not reported.
        EXPECT_EQ(image.rows, std::vector<int32_t>({3, 4, 5, 6, 7}));
    }
}

TEST(CScanConverter, HalfPixelRectangleHasHalfBordersAndQuarterCorners)
{
    const KRCoverageImage image = ScanConverterRender({CScanConverterRect(2.5, 3.5, 9.5, 7.5)},
                                                      kCScanConverterNonzero, 12, 10);
    // Pixel (2, 3) is covered from x = 2.5 to 3 and from y = 3.5 to 4, so its area is 0.5 * 0.5 =
    // 1/4, or 16384.
    EXPECT_EQ(image.At(2, 3), kCScanConverterFull / 4);
    EXPECT_EQ(image.At(9, 7), kCScanConverterFull / 4);
    // On a side away from the corners only one direction is cut: pixel (5, 3) has its full width
    // but only the height from 3.5 to 4.
    EXPECT_EQ(image.At(5, 3), kCScanConverterFull / 2);
    EXPECT_EQ(image.At(2, 5), kCScanConverterFull / 2);
    EXPECT_EQ(image.At(9, 5), kCScanConverterFull / 2);
    EXPECT_EQ(image.At(5, 7), kCScanConverterFull / 2);
    EXPECT_EQ(image.At(5, 5), kCScanConverterFull);
    // Every pixel exactly: these areas are all whole 16.16 values.
    KRExpectNearAreas(image, {CScanConverterRect(2.5, 3.5, 9.5, 7.5)}, 0, "half-pixel rectangle");
}

TEST(CScanConverter, FloatLinesRoundToTheSameEdges)
{
    auto converter = NewConverter();
    KRCoverageImage floats(12, 10);
    converter->Begin(kCScanConverterNonzero, 12, 10);
    // The fifth corner repeats the first, so that the four AddLine calls close the outline.
    const float corners[5][2] = {
        {2.3f, 3.7f}, {9.1f, 2.2f}, {8.6f, 7.9f}, {1.4f, 6.5f}, {2.3f, 3.7f}};
    for (int i = 0; i < 4; ++i)
        converter->AddLine(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
    // An ASSERT, because the comparison of the two images below means nothing if no row was
    // delivered.
    ASSERT_TRUE(converter->Render(&floats, &KRCoverageImage::Collect));
    KRPolygon outline;
    // The reference starts from the same floats, already rounded to 16.16. Dividing by 65536.0 is
    // exact in a double, so no second rounding creeps in and the two images can be compared for
    // equality.
    for (int i = 0; i < 4; ++i)
        outline.push_back({KRToFixed(corners[i][0]) / 65536.0, KRToFixed(corners[i][1]) / 65536.0});
    const KRCoverageImage fixed = ScanConverterRender({outline}, kCScanConverterNonzero, 12, 10);
    EXPECT_EQ(floats.values, fixed.values);
    KRExpectNearAreas(fixed, {outline}, kOneOver128, "quadrilateral");
}

TEST(CScanConverter, FewerThanTwoEdgesRenderNothing)
{
    auto converter = NewConverter();
    KRCoverageImage image(10, 10);
    converter->Begin(kCScanConverterNonzero, 10, 10);
    EXPECT_FALSE(converter->Render(&image, &KRCoverageImage::Collect));
    converter->Begin(kCScanConverterNonzero, 10, 10);
    // The edge from (2, 1) to (3, 8) is inside the grid and is taken, yet one edge bounds no area:
    // Render answers false and no row reaches the image.
    EXPECT_TRUE(converter->AddEdge(2 << 16, 1 << 16, 3 << 16, 8 << 16));
    EXPECT_FALSE(converter->Render(&image, &KRCoverageImage::Collect));
    EXPECT_TRUE(image.rows.empty());
    // Edges wholly above or below the rows are not taken.
    converter->Begin(kCScanConverterNonzero, 10, 10);
    // This edge ends at y = -1 in fixed units, 1/65536 of a pixel above row 0. The next one starts
    // at y = 10, just past the last row, 9.
    EXPECT_FALSE(converter->AddEdge(0, -(5 << 16), 4 << 16, -1));
    EXPECT_FALSE(converter->AddEdge(0, 10 << 16, 4 << 16, 12 << 16));
    // Ending exactly at y = 0 is enough to be taken, although the edge covers nothing in row 0. It
    // stays the only edge of this pass, which is never rendered.
    EXPECT_TRUE(converter->AddEdge(0, -(5 << 16), 4 << 16, 0));
    // The lone edge's rows were cleared: a full shape renders as on a new converter.
    const KRCoverageImage after = KRRenderOutlines(*converter, {CScanConverterRect(1, 1, 4, 4)},
                                                   kCScanConverterNonzero, 10, 10);
    EXPECT_EQ(after.values,
              ScanConverterRender({CScanConverterRect(1, 1, 4, 4)}, kCScanConverterNonzero, 10, 10)
                  .values);
}

TEST(CScanConverter, AGridWithoutRowsOrColumnsTakesNothing)
{
    auto converter = NewConverter();
    converter->Begin(kCScanConverterNonzero, 10, 0);
    // The edge runs from y = -5 to 3 and would cross rows 0 to 2 of a taller grid; with a height
    // of 0 there is no row for it to touch.
    EXPECT_FALSE(converter->AddEdge(0, -(5 << 16), 4 << 16, 3 << 16));
    KRCoverageImage none(10, 1);
    EXPECT_FALSE(converter->Render(&none, &KRCoverageImage::Collect));
    converter->Begin(kCScanConverterNonzero, 0, 10);
    KRAddOutline(*converter, CScanConverterRect(-2, 1, 5, 4));
    // With rows but no columns the edges still count, so Render answers true. The callback is not
    // called, as there is no pixel to report.
    EXPECT_TRUE(converter->Render(&none, &KRCoverageImage::Collect));
    EXPECT_TRUE(none.rows.empty());
}

TEST(CScanConverter, AGridBeyondSixteenBitsIsRefused)
{
    // Rows, columns and the touched span are 16-bit: a larger grid would wrap them.
    struct Case {
        // The fields are unsigned, so 32768 reaches Begin as it is. The largest signed 16-bit
        // value, 32767, is the last size that is taken, for the width and the height alike.
        uint16_t width, height;
        bool taken;
    } const cases[] = {
        {4, 32767, true},  {32767, 4, true},      {4, 32768, false},
        {32768, 4, false}, {65535, 65535, false},
    };
    auto converter = NewConverter();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(converter->Begin(kCScanConverterNonzero, c.width, c.height), c.taken);
        // A square at the far corner of what the grid takes.
        const double right = c.taken ? c.width - 1.0 : 3.0, bottom = c.taken ? c.height - 1.0 : 3.0;
        // The outline is added and rendered even after a refusal, to show that the converter then
        // ignores it. For a width of 32767 the square ends at 32766, so its columns are 32764 and
        // 32765.
        KRAddOutline(*converter, CScanConverterRect(right - 2, bottom - 2, right, bottom));
        // A refused grid gets an image of 4 x 4, large enough for the square from 1 to 3, instead
        // of one of the refused size.
        KRCoverageImage image(c.taken ? c.width : 4, c.taken ? c.height : 4);
        converter->Render(&image, &KRCoverageImage::Collect);
        EXPECT_EQ(image.faults, 0);
        if (c.taken) {
            // The square is two pixels high and its bottom lies at height - 1, which leaves rows
            // height - 3 and height - 2. For a height of 4 these are rows 1 and 2.
            EXPECT_EQ(image.rows, std::vector<int32_t>({c.height - 3, c.height - 2}));
            EXPECT_EQ(image.At(c.width - 2, c.height - 2), kCScanConverterFull);
        } else {
            EXPECT_TRUE(image.rows.empty());
        }
    }
    // Refused, the converter still takes the next grid.
    EXPECT_EQ(ScanConverterRender({CScanConverterRect(1, 1, 4, 4)}, kCScanConverterNonzero, 10, 10)
                  .values,
              KRRenderOutlines(*converter, {CScanConverterRect(1, 1, 4, 4)}, kCScanConverterNonzero,
                               10, 10)
                  .values);
}

TEST(CScanConverter, EdgesBeyondTheSidesStillCoverTheVisibleColumns)
{
    // Both upright sides lie outside the 16 columns, at -5.25 and 20.75, so the coverage must come
    // from edges that never enter the grid.
    const KRCoverageImage image = ScanConverterRender({CScanConverterRect(-5.25, 2.5, 20.75, 6)},
                                                      kCScanConverterNonzero, 16, 8);
    for (int32_t x = 0; x < 16; ++x) {
        // The top side at 2.5 leaves row 2 half covered. The bottom side at 6 is exclusive, so
        // rows 3 to 5 are full and row 6 is empty.
        ASSERT_EQ(image.At(x, 2), kCScanConverterFull / 2) << x;
        for (int32_t y = 3; y < 6; ++y)
            ASSERT_EQ(image.At(x, y), kCScanConverterFull) << x << "," << y;
        ASSERT_EQ(image.At(x, 6), 0) << x;
    }
    // Slanted sides that leave the grid on the left, the right, the top and the bottom.
    const KRPolygon slanted = {{-30.25, -4.5}, {12.5, 1.75}, {40.125, 14.5}, {6.5, 30.25}, {-3, 9}};
    KRExpectNearAreas(ScanConverterRender({slanted}, kCScanConverterNonzero, 16, 20), {slanted},
                      kOneOver128, "slanted");
}

TEST(CScanConverter, EvenOddLeavesTheInnerOfTwoNestedSquaresUncovered)
{
    // Both squares run the same way: the inner one winds twice, which even-odd leaves
    // empty and nonzero fills, on every row, the inner square's first and last among them.
    const std::vector<KRPolygon> nested = {CScanConverterRect(2, 2, 14, 14),
                                           CScanConverterRect(5, 5, 10, 10)};
    const KRCoverageImage evenOdd = ScanConverterRender(nested, kCScanConverterEvenOdd, 16, 16);
    const KRCoverageImage nonzero = ScanConverterRender(nested, kCScanConverterNonzero, 16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // Pixel x spans x to x + 1, so a square from 2 to 14 covers pixels 2 to 13; hence the
            // strict comparison on the right and bottom.
            const bool outer = x >= 2 && x < 14 && y >= 2 && y < 14;
            const bool inner = x >= 5 && x < 10 && y >= 5 && y < 10;
            ASSERT_EQ(evenOdd.At(x, y), outer && !inner ? kCScanConverterFull : 0) << x << "," << y;
            ASSERT_EQ(nonzero.At(x, y), outer ? kCScanConverterFull : 0) << x << "," << y;
        }
}

TEST(CScanConverter, AHoleRunningTheOtherWayIsExactUnderBothRules)
{
    // Inside the reversed square the windings cancel, 1 - 1 = 0, which is outside for nonzero and
    // even-odd alike. One expectation therefore serves both rules.
    const std::vector<KRPolygon> squares = {CScanConverterRect(2, 2, 14, 14),
                                            KRReversed(CScanConverterRect(5, 5, 10, 10))};
    std::mt19937 random(0x401E);
    // The elements of a braced list are evaluated left to right, so the convex shape draws its
    // numbers first. Changing the order or adding a draw before it changes both shapes.
    const std::vector<KRPolygon> shapes = {
        KRRandomConvexPolygon(random, 60.3, 50.7, 55, 45, 24),
        KRReversed(KRRandomStarPolygon(random, 58.1, 52.4, 12, 30, 17))};
    for (uint8_t rule : {kCScanConverterEvenOdd, kCScanConverterNonzero}) {
        const KRCoverageImage image = ScanConverterRender(squares, rule, 16, 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const bool in =
                    x >= 2 && x < 14 && y >= 2 && y < 14 && !(x >= 5 && x < 10 && y >= 5 && y < 10);
                ASSERT_EQ(image.At(x, y), in ? kCScanConverterFull : 0) << x << "," << y;
            }
        KRExpectNearAreas(ScanConverterRender(shapes, rule, 120, 110), shapes, kOneOver128,
                          "star hole");
    }
}

TEST(CScanConverter, AReusedConverterMatchesANewOne)
{
    std::mt19937 random(0x2E05);
    auto converter = NewConverter();
    const KRPolygon big = KRRandomStarPolygon(random, 100, 80, 20, 90, 30);
    const KRPolygon small = KRRandomConvexPolygon(random, 20, 15, 18, 12, 9);
    const KRPolygon other = KRRandomStarPolygon(random, 60, 40, 10, 50, 12);

    KRRenderOutlines(*converter, {big}, kCScanConverterNonzero, 200, 150);
    // A pass abandoned after its edges: the next Begin starts clean all the same.
    converter->Begin(kCScanConverterNonzero, 200, 150);
    KRAddOutline(*converter, other);
    // The grids shrink from 200 x 150 to 40 x 30, grow again and end at 90 x 70, so anything kept
    // from a pass of another size would show up as a difference.
    struct Step {
        KRPolygon outline;
        uint8_t rule;
        int32_t w, h;
    } steps[] = {{small, kCScanConverterEvenOdd, 40, 30},
                 {big, kCScanConverterNonzero, 200, 150},
                 {other, kCScanConverterEvenOdd, 90, 70}};
    for (const Step& s : steps) {
        const KRCoverageImage again = KRRenderOutlines(*converter, {s.outline}, s.rule, s.w, s.h);
        const KRCoverageImage fresh = ScanConverterRender({s.outline}, s.rule, s.w, s.h);
        // Equal rows and values alone would not reveal a fault noted while collecting, so the
        // count is checked on its own.
        EXPECT_EQ(again.faults, 0);
        EXPECT_EQ(again.rows, fresh.rows) << s.w;
        EXPECT_EQ(again.values, fresh.values) << s.w;
    }
}

TEST(CScanConverter, ARenderLeftByAnExceptionLeavesNothingBehind)
{
    std::mt19937 random(0x7A11);
    const KRPolygon star = KRRandomStarPolygon(random, 60, 50, 10, 45, 40);
    auto converter = NewConverter();
    converter->Begin(kCScanConverterNonzero, 120, 100);
    KRAddOutline(*converter, star);
    int rows = 0;
    struct Stop {};
    // The lambda captures nothing, as it must convert to a plain function pointer; the row counter
    // travels through the user pointer instead. The counter is raised before the comparison, so
    // four calls return and the fifth throws.
    auto stopAtTheFifthRow = [](void* user, int16_t, int32_t, int32_t, const uint32_t*) {
        if (++*static_cast<int*>(user) == 5)
            throw Stop();
    };
    // Render has to let the exception through to the caller, and the converter must stay usable
    // afterwards without being rebuilt.
    EXPECT_THROW(converter->Render(&rows, stopAtTheFifthRow), Stop);
    // Cells and the coverage row of the rows never swept are cleared before the next.
    const KRCoverageImage again =
        KRRenderOutlines(*converter, {star}, kCScanConverterNonzero, 120, 100);
    const KRCoverageImage fresh = ScanConverterRender({star}, kCScanConverterNonzero, 120, 100);
    EXPECT_EQ(again.rows, fresh.rows);
    EXPECT_EQ(again.values, fresh.values);
}

TEST(CScanConverter, SeededClockwisePolygonsMatchTheExactAreas)
{
    const std::vector<KRPolygon> polygons = KRSeededTestPolygons(0xC0FE, 24, 200, 256);
    // Polygons 0, 3, 6 and so on are filled by even-odd and the others by nonzero. Both are held
    // to the same exact area, and the index in the message tells which polygon failed.
    for (size_t i = 0; i < polygons.size(); ++i)
        KRExpectNearAreas(
            ScanConverterRender({polygons[i]},
                                i % 3 ? kCScanConverterNonzero : kCScanConverterEvenOdd, 200, 256),
            {polygons[i]}, kOneOver128, "polygon " + std::to_string(i));
}

TEST(CScanConverter, OutlinesRunningEitherWayAreExact)
{
    // The area each edge leaves depends on its direction only through its sign.
    const std::vector<KRPolygon> polygons = KRSeededTestPolygons(0x0D1E, 12, 160, 200);
    // The reversed outline is rendered, but the expected areas come from the polygon as it was
    // generated.
    for (size_t i = 0; i < polygons.size(); ++i)
        for (uint8_t rule : {kCScanConverterEvenOdd, kCScanConverterNonzero})
            KRExpectNearAreas(ScanConverterRender({KRReversed(polygons[i])}, rule, 160, 200),
                              {polygons[i]}, kOneOver128, "reversed polygon " + std::to_string(i));
    // A half-pixel rectangle counter-clockwise: the same exact halves and quarters.
    const KRCoverageImage image = ScanConverterRender(
        {KRReversed(CScanConverterRect(2.5, 3.5, 9.5, 7.5))}, kCScanConverterNonzero, 12, 10);
    EXPECT_EQ(image.values, ScanConverterRender({CScanConverterRect(2.5, 3.5, 9.5, 7.5)},
                                                kCScanConverterNonzero, 12, 10)
                                .values);
}

TEST(CScanConverter, APentagramsCentreWindsTwice)
{
    // Five points joined every second one: the tips wind once, the centre twice.
    KRPolygon star;
    for (int i = 0; i < 5; ++i) {
        // The start angle is -pi/2 and the step 4 * pi / 5, or 144 degrees, two fifths of a turn.
        // As y grows downwards, the first point is the top tip, at about (40, 40 - 36) = (40, 4).
        const double a = -1.5707963267948966 + i * 2.5132741228718345;
        star.push_back({KRSnapToGrid(40 + 36 * std::cos(a)), KRSnapToGrid(40 + 36 * std::sin(a))});
    }
    const KRCoverageImage nonzero = ScanConverterRender({star}, kCScanConverterNonzero, 80, 80);
    const KRCoverageImage evenOdd = ScanConverterRender({star}, kCScanConverterEvenOdd, 80, 80);
    struct Pixel {
        int32_t x, y;
        int64_t nonzero, evenOdd;
    } const pixels[] = {
        {40, 40, kCScanConverterFull, 0},                   // the centre
        {40, 10, kCScanConverterFull, kCScanConverterFull}, // the upper tip
        {12, 30, kCScanConverterFull, kCScanConverterFull}, // the left tip
        {2, 70, 0, 0},                                      // outside
        {40, 74, 0, 0},                                     // between the lower tips
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(nonzero.At(p.x, p.y), p.nonzero) << p.x << "," << p.y;
        EXPECT_EQ(evenOdd.At(p.x, p.y), p.evenOdd) << p.x << "," << p.y;
    }
}

TEST(CScanConverter, AGridWiderThanABandIsExactAcrossTheBands)
{
    // Rows go through the cells a band at a time: this grid holds seven rows a band.
    const int32_t width = CScanConverter::kBandCells / 7 - 5, height = 64;
    std::mt19937 random(0xBA4D);
    // The shapes lie near the right end, near the left end and across the middle of the grid, so
    // both short and very long row spans cross the band limits.
    const std::vector<KRPolygon> shapes = {
        KRRandomStarPolygon(random, width - 40.3, 30.7, 5, 29, 40),
        KRRandomConvexPolygon(random, 50.2, 31.9, 45, 33, 30),
        KRRandomConvexPolygon(random, width / 2.0, 33.3, width / 2.0 + 10, 20, 64)};
    for (const KRPolygon& shape : shapes) {
        KRExpectNearAreas(ScanConverterRender({shape}, kCScanConverterNonzero, width, height),
                          {shape}, kOneOver128, "across the bands");
        KRExpectNearAreas(
            ScanConverterRender({KRReversed(shape)}, kCScanConverterEvenOdd, width, height),
            {shape}, kOneOver128, "reversed, across the bands");
    }
    // One converter, a band's worth of rows and then a grid of one column.
    auto converter = NewConverter();
    // The triangle is at most half a pixel wide, from x = 0.25 to 0.75, and runs from above row 0
    // to below the last of the 66 rows, so it is cut at both ends.
    const KRPolygon tall = {{0.5, -3.25}, {0.75, 70.5}, {0.25, 70.5}};
    // This render only leaves the converter set up for the wide grid; its image is dropped. The
    // one-column grid that follows must not use the old row width.
    KRRenderOutlines(*converter, {shapes[0]}, kCScanConverterNonzero, width, height);
    KRExpectNearAreas(KRRenderOutlines(*converter, {tall}, kCScanConverterEvenOdd, 1, 66), {tall},
                      kOneOver128, "one column");
}

TEST(CScanConverter, EdgesFarLongerOneWayThanTheOtherAreExact)
{
    // Each shape is filled under both rules and must give the same areas, within 512 units per
    // pixel. The name in the message identifies the shape.
    for (const KRNamedPolygon& s : KRFarLongerEdgeShapes())
        for (uint8_t rule : {kCScanConverterEvenOdd, kCScanConverterNonzero})
            KRExpectNearAreas(ScanConverterRender({s.polygon}, rule, 200, 128), {s.polygon},
                              kOneOver128, s.name);
}

} // namespace
