/*
 * Draws shapes, quads, ellipses, rectangles and frames into small pixel maps and reads the pixels
 * back. A typical test builds 16.16 points, then hands a scan converter, a matrix, a map and a
 * clip to one of the fill or stroke calls. The fixture supplies the converter and an identity
 * matrix, and TGuardedMap32 surrounds its pixels with guard values that reveal writes outside. The
 * ellipse tests put a recorder in the converter's place to count edges, and the formula tests call
 * the coverage and colour helpers directly. CPixelRect takes top, left, bottom, right, whereas
 * CFixedRect takes left, top, right, bottom.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CScanConverter.h"
#include "CShape.h"
#include "KRColorRGB16.h"
#include "KRShapeFill.h"
#include "support/KREdgeRecorder.h"
#include "support/KRShapeTestSupport.h"

namespace {

CFixedMatrix ShapeFillIdentity()
{
    CFixedMatrix m;
    m.SetIdentity();
    return m;
}

// A 32-bit map with guard pixels around it in one block.
struct TGuardedMap32 {
    static constexpr uint32_t kGuard = 0xA5A5A5A5u;
    static constexpr int32_t kMargin = 8;
    int32_t width, height;
    std::vector<uint32_t> block;
    // info.base points into block, so a copied TGuardedMap32 would still draw into the original's
    // pixels.
    TKRPixelBufferInfo info{};

    // The whole block starts as guards and then the inner pixels get the fill. A 40 x 40 map has a
    // stride of 56 and a block of 56 x 56.
    TGuardedMap32(int32_t w, int32_t h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), block(size_t(w + 2 * kMargin) * (h + 2 * kMargin), kGuard)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                At(x, y) = fill;
        // The map begins at the first inner pixel, index 8 * 56 + 8 = 456 for a width of 40.
        info.base = &block[size_t(kMargin) * Stride() + kMargin];
        info.rowBytes = uint32_t(Stride() * 4);
        // Rows are a full stride apart, margins included, so a write just past the end of a row
        // lands on a guard and not on the next row.
        info.rowStep = Stride() * 4;
        info.width = w;
        info.height = h;
        info.depth = 32;
        info.bytesPerPixel = 4;
        info.topDown = 1;
        info.valid = 1;
    }
    int32_t Stride() const { return width + 2 * kMargin; }
    // Coordinates count from the inner corner; the margin is added here.
    uint32_t& At(int32_t x, int32_t y)
    {
        return block[size_t(y + kMargin) * Stride() + x + kMargin];
    }
    // Counts the margin pixels that lost their guard value; 0 means nothing was written around the
    // map.
    int GuardsChanged() const
    {
        int changed = 0;
        for (int32_t y = 0; y < height + 2 * kMargin; ++y)
            for (int32_t x = 0; x < Stride(); ++x) {
                const bool inside =
                    x >= kMargin && x < kMargin + width && y >= kMargin && y < kMargin + height;
                if (!inside && block[size_t(y) * Stride() + x] != kGuard)
                    ++changed;
            }
        return changed;
    }
    // Counts the inner pixels that differ from fill, which has to be the value the map was built
    // with.
    int Changed(uint32_t fill = 0xFF000000u)
    {
        int n = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                n += At(x, y) != fill;
        return n;
    }
};

// The framework builds a new fixture for each test, so no converter state passes from one test to
// another.
struct ShapeFill : ::testing::Test {
    std::unique_ptr<CScanConverterBase> converter{KRNewScanConverter()};
    // With this matrix the 16.16 coordinates of a shape are pixel positions as they stand.
    CFixedMatrix identity = ShapeFillIdentity();
};

// Builds a shape that is fully opaque for both fill and stroke, leaving stroke width and colour to
// the tests that need them. Whether it is closed is told twice, to the polyline builder and
// through the flags.
std::unique_ptr<CShape> Polygon(const std::vector<CFixedPoint>& points, bool closed,
                                uint32_t colour = 0xFFFFFFFFu)
{
    std::unique_ptr<CShape> s(KRNewPolyline(points, closed));
    // This replaces the whole flags word, so further flags have to be set after the call.
    s->flags = closed ? 0 : KRShapeOpen;
    s->fillColor = colour;
    s->fillOpacity = KRFixedOne;
    s->strokeOpacity = KRFixedOne;
    return s;
}

TEST_F(ShapeFill, EmptyBoundsAndAShapeTouchingTheClipsLeftDrawNothing)
{
    TGuardedMap32 map(40, 40);
    CPixelMap<uint32_t> target(&map.info);
    CShape empty;
    empty.bounds.SetEmpty();
    // Full opacity, so that the empty bounds and not transparency must account for nothing being
    // drawn.
    empty.fillOpacity = KRFixedOne;
    KRFillShape32(converter.get(), &empty, kBlendNormalAccumulate, identity, target,
                  CPixelRect(0, 0, 40, 40));
    // A square from x 2 to 10, ending exactly on the clip's left edge.
    auto left =
        Polygon({KRFixedAt(2, 5), KRFixedAt(10, 5), KRFixedAt(10, 15), KRFixedAt(2, 15)}, true);
    // The clip starts at column 10, where the square ends, so the two share an edge but no pixel.
    KRFillShape32(converter.get(), left.get(), kBlendNormalAccumulate, identity, target,
                  CPixelRect(0, 10, 40, 40));
    EXPECT_EQ(map.Changed(), 0);
    // The same square inside the clip draws.
    KRFillShape32(converter.get(), left.get(), kBlendNormalAccumulate, identity, target,
                  CPixelRect(0, 0, 40, 40));
    // 8 columns by 10 rows. The map was still untouched before this call, so the count belongs to
    // it alone.
    EXPECT_EQ(map.Changed(), 80);
}

TEST_F(ShapeFill, OpenAndClosedTrianglesFillAlike)
{
    // The fractional corners give partly covered pixels, so the comparison takes in the soft edges
    // as well.
    const std::vector<CFixedPoint> tri = {KRFixedAt(3, 2), KRFixedAt(28.5, 9.25),
                                          KRFixedAt(7.75, 27)};
    TGuardedMap32 a(32, 32), b(32, 32);
    CPixelMap<uint32_t> ta(&a.info), tb(&b.info);
    auto closed = Polygon(tri, true);
    auto open = Polygon(tri, false);
    KRFillShape32(converter.get(), closed.get(), kBlendNormalAccumulate, identity, ta,
                  CPixelRect(0, 0, 32, 32));
    KRFillShape32(converter.get(), open.get(), kBlendNormalAccumulate, identity, tb,
                  CPixelRect(0, 0, 32, 32));
    // The triangle's area is about 301 pixels; the limit keeps two blank maps from passing as
    // equal.
    EXPECT_GT(a.Changed(), 100);
    EXPECT_EQ(a.block, b.block);
}

TEST_F(ShapeFill, AnEvenOddChildStaysEmptyANonzeroOneFills)
{
    for (const bool evenOdd : {true, false}) {
        TGuardedMap32 map(30, 30);
        CPixelMap<uint32_t> target(&map.info);
        auto outer =
            Polygon({KRFixedAt(2, 2), KRFixedAt(28, 2), KRFixedAt(28, 28), KRFixedAt(2, 28)}, true);
        // The inner square runs the same way round as the outer one, so its inside has a winding
        // number of 2: even, hence empty under the even-odd rule, but not zero, hence filled under
        // the other. release() lets the child outlive this statement, so the parent can still
        // reach it when it is drawn.
        CShape* inner =
            Polygon({KRFixedAt(10, 10), KRFixedAt(20, 10), KRFixedAt(20, 20), KRFixedAt(10, 20)},
                    true)
                .release();
        outer->AddChild(inner);
        outer->flags = evenOdd ? KRShapeEvenOdd : 0;
        KRFillShape32(converter.get(), outer.get(), kBlendNormalAccumulate, identity, target,
                      CPixelRect(0, 0, 30, 30));
        EXPECT_EQ(map.At(15, 15), evenOdd ? 0xFF000000u : 0xFFFFFFFFu) << evenOdd;
        EXPECT_EQ(map.At(5, 5), 0xFFFFFFFFu);
    }
}

TEST_F(ShapeFill, MaskAccumulatesCoverageAndGivesTheOpacitiesBack)
{
    // A rectangle covering the top half of row 0's pixels: coverage 0x8000.
    std::vector<uint8_t> bytes(8 * 4, 0);
    TKRPixelBufferInfo info{};
    info.base = bytes.data();
    info.rowBytes = 8;
    info.rowStep = 8;
    info.width = 8;
    info.height = 4;
    info.depth = 8;
    info.bytesPerPixel = 1;
    info.topDown = 1;
    info.valid = 1;
    info.extra = 16;
    CPixelMap<uint8_t> mask(&info);
    auto half =
        Polygon({KRFixedAt(0, 0), KRFixedAt(8, 0), KRFixedAt(8, 0.5), KRFixedAt(0, 0.5)}, true);
    // Neither opacity may weaken the mask. With 0x4000 applied, the first pass would leave 32
    // instead of 128.
    half->fillOpacity = 0x4000;
    half->strokeOpacity = 0x2000;
    KRFillShapeMask8(converter.get(), half.get(), identity, mask, CPixelRect(0, 0, 4, 8));
    // Half coverage over 0: (255 * 0x8000 + 0x8000) >> 16 is 128.
    EXPECT_EQ(bytes[3], 128);
    KRFillShapeMask8(converter.get(), half.get(), identity, mask, CPixelRect(0, 0, 4, 8));
    // The second pass covers half of what is left: 128 + ((127 * 0x8000 + 0x8000) >> 16) is 128 +
    // 64.
    EXPECT_EQ(bytes[3], 192);
    // The first pixel of row 1, which lies below the rectangle.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(half->fillOpacity, 0x4000);
    EXPECT_EQ(half->strokeOpacity, 0x2000);
}

// Records edges like its base and fails only at Render, so the exception comes after the mask fill
// has begun its work.
struct TThrowingConverter : KREdgeRecorder {
    bool Render(void*, KRSpanCallback) override { throw std::runtime_error("render"); }
};

TEST_F(ShapeFill, MaskGivesTheOpacitiesBackWhenTheConverterThrows)
{
    std::vector<uint8_t> bytes(16, 0);
    CPixelMap<uint8_t> mask(4, 4, bytes.data());
    auto square =
        Polygon({KRFixedAt(0, 0), KRFixedAt(4, 0), KRFixedAt(4, 4), KRFixedAt(0, 4)}, true);
    // Two different values, neither of them full opacity, so a swapped or skipped restore would
    // show below.
    square->fillOpacity = 0x1234;
    square->strokeOpacity = 0x5678;
    TThrowingConverter throwing;
    EXPECT_THROW(KRFillShapeMask8(&throwing, square.get(), identity, mask, CPixelRect(0, 0, 4, 4)),
                 std::runtime_error);
    EXPECT_EQ(square->fillOpacity, 0x1234);
    EXPECT_EQ(square->strokeOpacity, 0x5678);
}

TEST(EllipseEdges, SegmentCountsFollowTheLargerRadius)
{
    struct Case {
        double rx, ry;
        size_t segments;
    };
    // The counts grow with the square root of the larger radius: from 10 to 1000 they rise
    // tenfold, and 2 x 200 gets 28 * sqrt(20), about 125. The same rule would give about 6 for 0.5
    // and 307 for 1200, where 8 and 300 are expected, so the count is held at both ends.
    const Case cases[] = {
        {10, 10, 28}, {1000, 1000, 280}, {1200, 1200, 300}, {0.5, 0.5, 8}, {2, 200, 125}};
    for (const Case& c : cases) {
        KREdgeRecorder recorder;
        const CFixedRect rect(KRFixedAt(0, 0).x, 0, KRFixedAt(2 * c.rx, 0).x,
                              KRFixedAt(0, 2 * c.ry).y);
        // Large enough for the widest ellipse, 2400 across, so clipping cannot lower the count.
        const CPixelRect R(0, 0, 3000, 3000);
        KRAddEllipseEdges(&recorder, rect, ShapeFillIdentity(), R);
        EXPECT_EQ(recorder.edges.size(), c.segments) << c.rx << " x " << c.ry;
        EXPECT_TRUE(recorder.ClosesIntoLoops());
    }
}

TEST(EllipseEdges, AnEllipseOutsideTheRowsAddsNothing)
{
    KREdgeRecorder recorder;
    // Columns 0 to 20 lie within the clip, but rows 50 to 70 are below its last row, so the
    // vertical miss alone must drop the edges.
    const CFixedRect rect(0, KRFixedAt(0, 50).y, KRFixedAt(20, 0).x, KRFixedAt(0, 70).y);
    KRAddEllipseEdges(&recorder, rect, ShapeFillIdentity(), CPixelRect(0, 0, 40, 40));
    EXPECT_TRUE(recorder.edges.empty());
}

TEST_F(ShapeFill, AQuadEitherWayRoundCoversAlike)
{
    const CFixedPoint p[4] = {KRFixedAt(2.3, 1.7), KRFixedAt(25.6, 6.1), KRFixedAt(21.2, 27.9),
                              KRFixedAt(4.8, 19.4)};
    CFixedRect bounds;
    bounds.SetEmpty();
    // The quad call takes its bounds separately from the corners, so they are gathered here from
    // an empty rectangle.
    for (const CFixedPoint& q : p)
        KRExtendBounds(bounds, q);
    TGuardedMap32 a(30, 30), b(30, 30);
    CPixelMap<uint32_t> ta(&a.info), tb(&b.info);
    KRFillQuad32(converter.get(), bounds, p[0], p[1], p[2], p[3], 0xFFFFFFFFu, KRFixedOne,
                 kBlendNormalAccumulate, identity, ta, CPixelRect(0, 0, 30, 30));
    // The same corners in reverse order turn the winding round, which must not change the
    // coverage.
    KRFillQuad32(converter.get(), bounds, p[3], p[2], p[1], p[0], 0xFFFFFFFFu, KRFixedOne,
                 kBlendNormalAccumulate, identity, tb, CPixelRect(0, 0, 30, 30));
    // The quad's area is about 398 pixels, so this rules out two equal but nearly empty maps.
    EXPECT_GT(a.Changed(), 300);
    EXPECT_EQ(a.block, b.block);
}

TEST_F(ShapeFill, AHugeShapeStaysInsideTheMapWhateverTheClip)
{
    TGuardedMap32 map(20, 12);
    CPixelMap<uint32_t> target(&map.info);
    auto huge = Polygon(
        {KRFixedAt(-500, -400), KRFixedAt(900, -300), KRFixedAt(800, 700), KRFixedAt(-600, 600)},
        true);
    // This clip reaches far beyond the 20 x 12 map on every side, so only the map's own bounds can
    // keep the drawing inside.
    const CPixelRect unbounded(-30000, -30000, 30000, 30000);
    KRFillShape32(converter.get(), huge.get(), kBlendNormalAccumulate, identity, target, unbounded);
    huge->strokeWidth = 6 << 16;
    huge->strokeColor = 0xFF00FF00u;
    huge->strokeOpacity = KRFixedOne;
    KRStrokeShape32(converter.get(), huge.get(), kBlendNormalAccumulate, identity, target,
                    unbounded);
    CFixedRect big(KRFixedAt(-300, 0).x, KRFixedAt(0, -300).y, KRFixedAt(300, 0).x,
                   KRFixedAt(0, 300).y);
    KRFillEllipse32(converter.get(), big, 0xFFFF0000u, KRFixedOne, kBlendNormalAccumulate, identity,
                    target, unbounded);
    KRFillRectFixed32(converter.get(), big, 0xFF0000FFu, KRFixedOne, kBlendNormalAccumulate,
                      identity, target, unbounded);
    EXPECT_EQ(map.GuardsChanged(), 0);
    // The blue rectangle is drawn last and is opaque, so it must cover the fill, the stroke and
    // the ellipse, right into the bottom corner.
    EXPECT_EQ(map.At(19, 11), 0xFF0000FFu);
}

TEST_F(ShapeFill, AShapeTallerThanTheConvertersRowsIsDrawnWithinThem)
{
    // From the top to the last 16.16 row: the work rectangle would be 32768 rows, one
    // more than the converter holds; it is kept to the rows 16.16 reaches whole.
    TGuardedMap32 map(2, 32770);
    CPixelMap<uint32_t> target(&map.info);
    // INT32_MAX is one 16.16 unit short of 32768, the lowest edge such a coordinate can express.
    auto tall = Polygon({CFixedPoint(0, 0), CFixedPoint(2 << 16, 0),
                         CFixedPoint(2 << 16, INT32_MAX), CFixedPoint(0, INT32_MAX)},
                        true);
    KRFillShape32(converter.get(), tall.get(), kBlendNormalAccumulate, identity, target,
                  CPixelRect(0, 0, 32770, 2));
    for (int32_t y : {0, 100, 20000, 32766})
        EXPECT_EQ(map.At(1, y), 0xFFFFFFFFu) << y;
    // Row 32768 lies past what a 16.16 coordinate can reach, so it has to keep its fill.
    EXPECT_EQ(map.At(1, 32768), 0xFF000000u);
    EXPECT_EQ(map.GuardsChanged(), 0);
}

TEST_F(ShapeFill, AStrokedSquareCoversItsRingOnly)
{
    TGuardedMap32 map(30, 30);
    CPixelMap<uint32_t> target(&map.info);
    auto square =
        Polygon({KRFixedAt(5, 5), KRFixedAt(25, 5), KRFixedAt(25, 25), KRFixedAt(5, 25)}, true);
    // A width of 2 puts one pixel on either side of the outline, so the ring lies between squares
    // of 22 and 18 pixels.
    square->strokeWidth = 2 << 16;
    square->strokeColor = 0xFFFFFFFFu;
    square->lineStyle = KRLineCapSquare;
    // 2.0 in 16.16. A right-angled mitre is about 1.41 stroke widths long and so stays within it.
    square->miterLimit = 0x20000;
    KRStrokeShape32(converter.get(), square.get(), kBlendNormalAccumulate, identity, target,
                    CPixelRect(0, 0, 30, 30));
    EXPECT_EQ(map.At(4, 15), 0xFFFFFFFFu);
    EXPECT_EQ(map.At(5, 15), 0xFFFFFFFFu);
    EXPECT_EQ(map.At(4, 4), 0xFFFFFFFFu); // the mitred corner
    EXPECT_EQ(map.At(15, 15), 0xFF000000u);
    EXPECT_EQ(map.At(3, 15), 0xFF000000u);
    // 484 - 324 = 160 pixels. The edges fall on whole pixels, so there are no partly covered ones
    // to blur the count.
    EXPECT_EQ(map.Changed(), 22 * 22 - 18 * 18);
}

TEST_F(ShapeFill, SixteenBitFillsAndStrokesTakeTheConvertedColour)
{
    std::vector<uint16_t> pixels(20 * 20, 0);
    TKRPixelBufferInfo info{};
    info.base = pixels.data();
    info.rowBytes = 40;
    info.rowStep = 40;
    info.width = 20;
    info.height = 20;
    info.depth = 16;
    info.bytesPerPixel = 2;
    info.topDown = 1;
    info.valid = 1;
    CPixelMap<uint16_t> map(&info);
    auto square = Polygon({KRFixedAt(2, 2), KRFixedAt(10, 2), KRFixedAt(10, 10), KRFixedAt(2, 10)},
                          true, 0xFFF80800u);
    KRFillShape16(converter.get(), square.get(), kBlendNormalAccumulate, identity, map,
                  CPixelRect(0, 0, 20, 20));
    // Red 0xF8 becomes the five-bit 31, or 0x7C00, and green 0x08 becomes 1 in the next field. The
    // top bit is masked off and not checked here.
    EXPECT_EQ(pixels[5 * 20 + 5] & 0x7FFF, 0x7C00 | (1 << 5));
    EXPECT_EQ(pixels[15 * 20 + 15], 0);
    square->strokeWidth = 2 << 16;
    square->strokeColor = 0xFF0000F8u;
    square->miterLimit = 0x20000;
    KRStrokeShape16(converter.get(), square.get(), kBlendNormalAccumulate, identity, map,
                    CPixelRect(0, 0, 20, 20));
    // The stroke on the right edge spans columns 9 and 10, so this pixel has turned from
    // background to blue.
    EXPECT_EQ(pixels[5 * 20 + 10] & 0x7FFF, 0x001F);
    // The ring ends at column 3 on the left, so the middle keeps the earlier fill.
    EXPECT_EQ(pixels[5 * 20 + 5] & 0x7FFF, 0x7C00 | (1 << 5));
}

TEST_F(ShapeFill, FrameBandsQuadCoverageAndTheMaskedFill)
{
    // The background is 0, so the later count has to name that fill instead of relying on the
    // default.
    TGuardedMap32 map(30, 30, 0x00000000u);
    CPixelMap<uint32_t> target(&map.info);
    // A frame of bands 2 px wide and 3 px high around (4, 4)-(24, 20).
    const CFixedRect frame(KRFixedAt(4, 0).x, KRFixedAt(0, 4).y, KRFixedAt(24, 0).x,
                           KRFixedAt(0, 20).y);
    KRFrameRectFixed32(converter.get(), frame, identity, 2 << 16, 3 << 16, 0xFFFFFFFFu, KRFixedOne,
                       kBlendNormalAccumulate, identity, target, CPixelRect(0, 0, 30, 30));
    EXPECT_EQ(map.At(5, 10), 0xFFFFFFFFu);
    // The right-hand band covers columns 22 and 23; this is its inner one.
    EXPECT_EQ(map.At(22, 10), 0xFFFFFFFFu);
    // The last row of the top band, which covers rows 4 to 6.
    EXPECT_EQ(map.At(14, 6), 0xFFFFFFFFu);
    EXPECT_EQ(map.At(14, 17), 0xFFFFFFFFu);
    EXPECT_EQ(map.At(14, 10), 0u);
    EXPECT_EQ(map.At(6, 10), 0u);
    // The bands lie inside the 20 x 16 frame and leave a 16 x 10 hole: 320 - 160 = 160 pixels.
    EXPECT_EQ(map.Changed(0u), 20 * 16 - 16 * 10);
    // Clearing a quad's coverage out of the top bytes.
    const CFixedRect quad(KRFixedAt(2, 0).x, KRFixedAt(0, 2).y, KRFixedAt(12, 0).x,
                          KRFixedAt(0, 12).y);
    KRClearQuadCoverage32(converter.get(), quad, quad.TopLeft(), quad.TopRight(),
                          quad.BottomRight(), quad.BottomLeft(), KRFixedOne, identity, target,
                          CPixelRect(0, 0, 30, 30));
    // Only the top byte is cleared; the colour bytes stay.
    EXPECT_EQ(map.At(5, 10), 0x00FFFFFFu);
    // Column 14 lies to the right of the quad, so the band keeps its top byte.
    EXPECT_EQ(map.At(14, 6), 0xFFFFFFFFu);
    // A fill over an 8-bit mask, the row mixed wholly toward the second colour: that
    // colour where the mask is 0, the fill colour where it is 255.
    std::vector<uint8_t> bytes(4 * 4, 0);
    // The mask is placed at (1, 1), so this byte governs pixel (1, 1) of the map.
    bytes[0] = 255;
    CPixelMap<uint8_t> mask(4, 4, bytes.data());
    TGuardedMap32 over(10, 10);
    CPixelMap<uint32_t> overTarget(&over.info);
    auto square = Polygon({KRFixedAt(0, 0), KRFixedAt(6, 0), KRFixedAt(6, 6), KRFixedAt(0, 6)},
                          true, 0xFFFF0000u);
    KRFillShapeOverMask32(converter.get(), square.get(), kBlendNormal, identity, overTarget,
                          CPixelRect(0, 0, 10, 10), &mask, CPixelRect(1, 1, 5, 5), 0xFF0000FFu,
                          KRFixedOne, kBlendNormalAccumulate);
    EXPECT_EQ(over.At(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(over.At(2, 2) & 0xFFFFFF, 0x0000FFu);
    // Inside the square but outside the mask's rectangle, where the result is the same as for a
    // mask of 0.
    EXPECT_EQ(over.At(0, 0) & 0xFFFFFF, 0x0000FFu);
    // Outside the square nothing is drawn, mask or no mask.
    EXPECT_EQ(over.At(7, 7), 0xFF000000u);
    EXPECT_EQ(over.GuardsChanged(), 0);
}

TEST(ShapeFillFormulas, CoverageAccumulatesByItsFormulas)
{
    // Includes values below 0 and above 0x10000, which must act like no coverage and full
    // coverage.
    const int32_t coverages[] = {-5, 0, 1, 0x4000, 0x8000, 0xFFFF, 0x10000, 0x30000};
    const int32_t opacities[] = {0, 0x4000, 0x8000, 0xC000, 0x10000};
    // Steps of 17 reach both 0 and 255 exactly.
    for (int d = 0; d < 256; d += 17)
        for (int32_t o : opacities)
            for (int32_t c : coverages) {
                uint8_t byte = uint8_t(d);
                KRAccumulateCoverage8(o, &byte, &c, 1);
                // Stays d when the opacity is 0 or the coverage is not positive.
                int expected = d;
                if (o == 0x10000) {
                    if (c >= 0x10000)
                        expected = 255;
                    else if (c > 0)
                        expected = std::min(255, d + int(((255 - d) * int64_t(c) + 32768) >> 16));
                } else if (o != 0) {
                    // Both factors are halved before the product and the shift is 14 instead of
                    // 16, so a is again 16.16. Coverage 0x8000 at opacity 0x4000 gives 0x2000,
                    // which takes a byte of 0 to 32. A coverage of 1 is halved to 0 and changes
                    // nothing.
                    const int64_t a = (int64_t(c >> 1) * (o >> 1)) >> 14;
                    if (a >= 0x10000)
                        expected = 255;
                    else if (a >= 1)
                        expected = std::min(255, d + int(((255 - d) * (a >> 1) + 16384) >> 15));
                }
                EXPECT_EQ(byte, expected) << d << " " << o << " " << c;
                // Clearing works the same on 255 - the top byte.
                uint32_t pixel = (uint32_t(255 - d) << 24) | 0x123456u;
                KRClearCoverage32(o, &pixel, &c, 1);
                EXPECT_EQ(pixel, (uint32_t(255 - expected) << 24) | 0x123456u);
            }
}

TEST(ShapeFillFormulas, ColoursConvertByTheirFormulas)
{
    // The high byte of each 16-bit channel is kept and the low one dropped without rounding:
    // 0x12FF gives 0x12.
    EXPECT_EQ(KRColorToPixel32(TKRColorRGB16(0x12FF, 0x3400, 0xAB99)), 0xFF1234ABu);
    EXPECT_EQ(KRPixel32To16(0xFFFFFFFFu), 0xFFFFu);
    // 0x0F keeps its upper five bits, 0x08, which come out as 1 in each field. The top byte 0x7F
    // leaves the top bit clear.
    EXPECT_EQ(KRPixel32To16(0x7F0F0F0Fu), uint16_t((0x08 << 7) | (0x08 << 2) | 1));
    // A top byte of 0x80 is enough to set the top bit.
    EXPECT_EQ(KRPixel32To16(0x80F80000u), 0xFC00u);
    EXPECT_EQ(KRFixedRectHeight(CPixelRect(5, 0, 9, 3)), 4);
    // A bottom above the top gives 0, not a negative height.
    EXPECT_EQ(KRFixedRectHeight(CPixelRect(9, 0, 5, 3)), 0);
    // One more than a signed 16-bit value can hold.
    EXPECT_EQ(KRFixedRectHeight(CPixelRect(0, 0, 32768, 3)), 32768);
    CFixedRect r;
    KRRectToFixedCenters(TKRRect(1, 2, 3, 4), r);
    // Pixel 1 has its centre at 1.5, which is 0x18000; likewise 4 becomes 4.5.
    EXPECT_EQ(r.left, 0x18000);
    EXPECT_EQ(r.bottom, 0x48000);
    // Left equals right, and a rectangle without width has to stay empty after the conversion.
    KRRectToFixedCenters(TKRRect(3, 2, 3, 4), r);
    EXPECT_TRUE(r.IsEmpty());
}

TEST(ShapeFillFormulas, PixelCentresStayInsideTheFixedRange)
{
    // Whole pixels beyond the 16.16 range are held at its ends instead of wrapping to
    // the other side.
    struct Case {
        int32_t v;
        int32_t centre;
    } const cases[] = {
        {0, 0x8000},
        {-1, -0x8000},
        {32767, 0x7FFF8000},
        {32768, 0x7FFF8000},
        {65556, 0x7FFF8000},
        {INT32_MAX, 0x7FFF8000},
        {-32768, static_cast<int32_t>(0x80008000u)},
        {-32769, static_cast<int32_t>(0x80008000u)},
        {-65531, static_cast<int32_t>(0x80008000u)},
        {INT32_MIN, static_cast<int32_t>(0x80008000u)},
    };
    // The ends are 32767.5 and -32767.5. Shifted without a limit, 65556 would lose its upper bits
    // and come out at 20.5.
    for (const Case& c : cases)
        EXPECT_EQ(KRFixedPixelCenter(c.v), c.centre) << c.v;
    CFixedRect r;
    // Wrapped, the sides would land near -4464 and 4464; held at the ends, they still span the
    // full width.
    KRRectToFixedCenters(TKRRect(-70000, 2, 70000, 4), r);
    EXPECT_EQ(r.left, static_cast<int32_t>(0x80008000u));
    EXPECT_EQ(r.right, 0x7FFF8000);
}

} // namespace
