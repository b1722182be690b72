/*
 * Checks the pixels that frames, ovals, rounded rectangles and polygons leave on a black 60 by 50
 * map. The shapes are mostly drawn in white, so a pixel's green level serves as its coverage, and
 * tests compare it with exact geometry, with a mirrored or turned pixel, or with a second drawing
 * of the same shape. Tests that draw several shapes fill the map with black again before a fresh
 * measurement. Further cases put corners 65536 pixels apart, where 16.16 coordinates would wrap,
 * and send a patterned outline to the platform context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KRPolygon.h"
#include "support/KRAAContextTestSupport.h"

namespace {

using namespace KRAATest;

using AAShapes = AAContext;

constexpr double kAAShapesPi = 3.14159265358979323846;

// White drawn over black gives every colour channel the same level, so this one channel reads as
// coverage from 0 to 255.
int Green(uint32_t p) { return int((p >> 8) & 0xFF); }

TEST_F(AAShapes, AnInvertingOnePixelFrameFillsItsFourSides)
{
    // Mode 3 inverts what it covers, so a corner drawn by two sides would turn black again. The
    // count catches that: 2 * 10 + 2 * 5 less the 4 shared corners is 26.
    context->SetPen(3, 0, 1, kWhite);
    context->FrameRect(TKRRect(10, 10, 20, 15));
    const TKRRect sides[] = {TKRRect(10, 10, 20, 11), TKRRect(19, 10, 20, 15),
                             TKRRect(10, 14, 20, 15), TKRRect(10, 10, 11, 15)};
    for (const TKRRect& side : sides)
        EXPECT_EQ(ChangedIn(side), (side.right - side.left) * (side.bottom - side.top));
    EXPECT_EQ(Changed(), 26);
    // The pen ends at (10, 10): a vertical line from there.
    context->LineTo(10, 20);
    EXPECT_NE(At(10, 20), kBlack);
    // The line covers rows 10 to 20 of column 10. Rows 10 to 14 belong to the left side and must
    // stay changed, so only rows 15 to 20 add to the count.
    EXPECT_EQ(Changed(), 26 + 6);
}

TEST_F(AAShapes, AOnePixelFrameAtHalfOpacityHasOneValueAllRound)
{
    context->SetPen(4, 0, 1, kWhite);
    context->SetTransparency(0.5f);
    context->FrameRect(TKRRect(10, 10, 20, 15));
    // At half opacity a corner blended twice would be brighter than the sides, so every frame
    // pixel is held to the value of this corner.
    const uint32_t first = At(10, 10);
    EXPECT_NE(first, kBlack);
    EXPECT_NE(first, 0xFFFFFFFFu);
    for (int32_t y = 10; y < 15; ++y)
        for (int32_t x = 10; x < 20; ++x) {
            const bool frame = x == 10 || x == 19 || y == 10 || y == 14;
            EXPECT_EQ(At(x, y), frame ? first : kBlack) << x << "," << y;
        }
    EXPECT_EQ(Changed(), 26);
}

TEST_F(AAShapes, ATwoPixelFrameIsCentredOnPixelCentresWithMitredCorners)
{
    context->SetPen(4, 0, 2, kWhite);
    context->FrameRect(TKRRect(10, 10, 20, 15));
    struct Case {
        int32_t x, y, green;
    };
    // The outline runs through pixel centres, so the left side is centred on x = 10.5 and spans
    // 9.5 to 11.5: pixel 10 is full, 9 and 11 are half covered. The right side is centred on 20.5,
    // in the column that the rectangle itself excludes. At the outer corner (9, 9) a quarter of
    // the pixel is covered, 255 / 4 = 64, which shows a square mitre.
    const Case cases[] = {{9, 12, 128},  {10, 12, 255}, {11, 12, 128}, {12, 12, 0},
                          {19, 12, 128}, {20, 12, 255}, {21, 12, 128}, {9, 9, 64},
                          {15, 10, 255}, {15, 11, 128}, {15, 15, 255}, {15, 16, 128}};
    for (const Case& c : cases)
        EXPECT_NEAR(Green(At(c.x, c.y)), c.green, 2) << c.x << "," << c.y;
    EXPECT_EQ(Changed(), ChangedIn(TKRRect(8, 8, 22, 17)));
}

TEST_F(AAShapes, RoundRectanglesTooSmallForTheirCornersFallBack)
{
    context->SetPen(4, 0, 2, kWhite);
    // Two corners of 6 need at least 12 pixels and this rectangle is 10 wide, so the frame must
    // equal a plain rectangle's pixel for pixel. At a width of 20 the corners fit and the result
    // must differ.
    context->FrameRoundRect(TKRRect(0, 0, 10, 40), 6);
    const std::vector<uint32_t> round = Pixels();
    offscreen.Fill32(kBlack);
    context->FrameRect(TKRRect(0, 0, 10, 40));
    EXPECT_EQ(Pixels(), round);
    offscreen.Fill32(kBlack);
    context->FrameRoundRect(TKRRect(0, 0, 20, 40), 6);
    EXPECT_NE(Pixels(), round);
}

TEST_F(AAShapes, ARoundRectangleOfRadiusFiveAndAHalfIsMirrorSymmetric)
{
    // Twice the radius is exactly the width here, and the corners are still rounded.
    context->FillRoundRectWithColor(TKRRect(0, 0, 10, 40), kWhite, 5);
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(At(5, 20), 0xFFFFFFFFu);
    // The shape's left edge lies at x = 0.5, half way through column 0. Its middle is therefore
    // the centre of column 5, and column x mirrors to 10 - x; rows mirror to 40 - y in the same
    // way.
    EXPECT_NEAR(Green(At(0, 20)), 128, 1);
    for (int32_t y = 1; y < 40; ++y)
        for (int32_t x = 1; x < 10; ++x) {
            EXPECT_NEAR(Green(At(x, y)), Green(At(10 - x, y)), 1) << x << "," << y;
            EXPECT_NEAR(Green(At(x, y)), Green(At(x, 40 - y)), 1) << x << "," << y;
        }
    // A corner of radius 5.5 about (6, 6) leaves pixel (1, 1) nearly bare.
    EXPECT_LT(Green(At(1, 1)), 40);
}

TEST_F(AAShapes, ACircleIsSymmetricUnderQuarterTurnsAndCoversItsArea)
{
    context->FillOvalWithColor(TKRRect(5, 5, 45, 45), kWhite);
    double covered = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            covered += Green(At(x, y)) / 255.0;
    // The radius is 20, and the tolerance is one per cent of the area. A 39-sided polygon in that
    // circle covers about 1251 of 1257 pixels, so its shortfall of some 5 fits within 12.6.
    EXPECT_NEAR(covered, kAAShapesPi * 400, kAAShapesPi * 4);
    // The polygon has trunc(2 pi sqrt(40)) = 39 sides: mirrored in y exactly, turned
    // within its sagitta of 0.065 pixel.
    for (int32_t y = 6; y < 45; ++y)
        for (int32_t x = 6; x < 45; ++x) {
            EXPECT_NEAR(Green(At(x, y)), Green(At(x, 50 - y)), 1) << x << "," << y;
            // The centre is that of pixel (25, 25), so a quarter turn takes (x, y) to (50 - y, x).
            // A sagitta of 0.065 pixel is worth 0.065 * 255, or nearly 17 levels.
            EXPECT_NEAR(Green(At(x, y)), Green(At(50 - y, x)), 17) << x << "," << y;
        }
    // The stroked oval is four curves: symmetric under quarter turns.
    offscreen.Fill32(kBlack);
    context->SetPen(4, 0, 3, kWhite);
    context->FrameOval(TKRRect(5, 5, 45, 45));
    for (int32_t y = 6; y < 45; ++y)
        for (int32_t x = 6; x < 45; ++x)
            EXPECT_NEAR(Green(At(x, y)), Green(At(50 - y, x)), 2) << x << "," << y;
    EXPECT_EQ(Green(At(25, 25)), 0);
    // The top of the outline is centred on y = 5.5 and the pen of 3 reaches from 4 to 7, so row 5
    // is fully covered.
    EXPECT_EQ(Green(At(25, 5)), 255);
    offscreen.Fill32(kBlack);
    // The left and right edges coincide, so neither the filled nor the framed oval may leave a
    // mark.
    context->FillOvalWithColor(TKRRect(50, 5, 50, 45), kWhite);
    context->FrameOval(TKRRect(50, 5, 50, 45));
    EXPECT_EQ(ChangedIn(TKRRect(46, 0, 60, 50)), 0);
}

// The caller owns the polygon. It has only two sides of its own, and the one from (12, 40) back to
// (5, 5) is implied: both filling and framing close it.
TKRPolygon* AAShapesTriangle()
{
    auto* p = new TKRPolygon;
    p->MoveTo(5, 5);
    p->LineTo(40, 10);
    p->LineTo(12, 40);
    return p;
}

TEST_F(AAShapes, PolygonsFillInTheirColourAtTheContextsOpacity)
{
    std::unique_ptr<TKRPolygon> triangle(AAShapesTriangle());
    // FillPolygonWithColor uses the colour it is given, while PaintPolygon below takes the
    // context's fill colour.
    context->FillPolygonWithColor(*triangle, kRed);
    EXPECT_EQ(At(18, 18), 0xFFFF0000u);
    context->SetFillColor(kGreen);
    context->SetTransparency(0.5f);
    context->PaintPolygon(*triangle);
    const uint32_t mixed = At(18, 18);
    // Half-opaque green over the red left by the first fill gives about 128 in each of the two
    // channels.
    EXPECT_NEAR(int((mixed >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(Green(mixed), 128, 1);
    EXPECT_EQ(At(45, 45), kBlack);
}

TEST_F(AAShapes, ATriangleFrameDrawsThreeSidesOrGoesToThePlatformContext)
{
    std::unique_ptr<TKRPolygon> triangle(AAShapesTriangle());
    context->SetPen(4, 0, 1, kWhite);
    context->FramePolygon(*triangle);
    // These points lie on the sides. On the long one, (26, 25) is the midpoint of (40, 10) and
    // (12, 40); on the left one, which closes the shape, x is 8.4 at row 22.
    EXPECT_NE(At(20, 7), kBlack);  // the top side
    EXPECT_NE(At(8, 22), kBlack);  // the left side
    EXPECT_NE(At(26, 25), kBlack); // the long side
    EXPECT_EQ(At(18, 18), kBlack); // inside stays
    EXPECT_FALSE(context->HasPlatformContext());
    offscreen.Fill32(kBlack);
    SetTwoRectangleRegion(TKRRect(0, 0, 20, 10), TKRRect(30, 20, 50, 40));
    // Pattern 1 hands the outline to the platform context, which is called once for each of the
    // region's two rectangles and leaves this map alone.
    context->SetPen(4, 1, 1, kWhite);
    context->FramePolygon(*triangle);
    ASSERT_TRUE(context->HasPlatformContext());
    EXPECT_EQ(KRLastRecordingDeviceContext()->Count("FramePolygon"), 2);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(AAShapes, APolygonReachingFarOffTheMapDrawsOnlyWhatLiesOnIt)
{
    // Corners 2^16 pixels away would land back on the map if their 16.16 centres
    // wrapped: the polygon is clipped first.
    struct Case {
        const char* name;
        // Each far value is a near one moved by 65536, so wrapping would bring it back to a
        // plausible place. In "far below", (5, 65541), (40, 65546) and (12, 65576) would become
        // the triangle (5, 5), (40, 10), (12, 40). In the right-hand sliver 65600 would become 64,
        // giving a large triangle, whereas the true one is only about 0.05 pixel high at the map's
        // right edge.
        std::vector<TKRPoint> points;
        uint32_t pen;      // 0: filled
        TKRRect covered;   // every pixel changed
        TKRRect untouched; // no pixel changed
    } const cases[] = {
        {"a square over the map",
         {{-10, -10}, {65526, -10}, {65526, 60}, {-10, 60}},
         0,
         TKRRect(0, 0, 60, 50),
         TKRRect(0, 0, 0, 0)},
        {"a sliver to the right",
         {{-10, 0}, {65600, 0}, {65600, 50}},
         0,
         TKRRect(0, 0, 0, 0),
         TKRRect(0, 2, 60, 50)},
        {"a sliver to the left",
         {{70, 0}, {-65526, 0}, {-65526, 50}},
         0,
         TKRRect(0, 0, 0, 0),
         TKRRect(0, 2, 60, 50)},
        {"a sliver's outline",
         {{-10, 0}, {65600, 0}, {65600, 50}},
         3,
         TKRRect(0, 0, 60, 1),
         TKRRect(0, 4, 60, 50)},
        {"a frame open to the right",
         {{5, 5}, {65541, 5}, {65541, 45}, {5, 45}},
         3,
         TKRRect(10, 5, 60, 6),
         TKRRect(10, 10, 60, 40)},
        {"far below",
         {{5, 65541}, {40, 65546}, {12, 65576}},
         0,
         TKRRect(0, 0, 0, 0),
         TKRRect(0, 0, 60, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offscreen.Fill32(kBlack);
        TKRPolygon polygon;
        for (size_t i = 0; i < c.points.size(); ++i) {
            if (i == 0)
                polygon.MoveTo(c.points[i].x, c.points[i].y);
            else
                polygon.LineTo(c.points[i].x, c.points[i].y);
        }
        // A pen of 0 is only the table's mark for a fill, so the context is given a width of 1 in
        // that case.
        context->SetPen(4, 0, c.pen ? c.pen : 1, kWhite);
        if (c.pen)
            context->FramePolygon(polygon);
        else
            context->FillPolygonWithColor(polygon, kWhite);
        const TKRRect& in = c.covered;
        EXPECT_EQ(ChangedIn(in), in.IsEmpty() ? 0 : (in.right - in.left) * (in.bottom - in.top));
        EXPECT_EQ(ChangedIn(c.untouched), 0);
    }
}

TEST_F(AAShapes, RectangleShapesBeyondTheFixedRangeDoNotWrap)
{
    // Right edge 2^16 pixels past the left one: wrapped, it would lie on the left one.
    const TKRRect far(5, 5, 65541, 45);
    context->SetPen(4, 0, 3, kWhite);
    // A rectangle's outline is cut: its top and bottom still cross the map.
    context->FrameRect(far);
    // The checks start at column 10 to stay clear of the left side. Columns 10 to 59 give 50
    // pixels in row 5 and as many in row 45, and the inside must stay empty.
    EXPECT_EQ(ChangedIn(TKRRect(10, 5, 60, 6)), 50);
    EXPECT_EQ(ChangedIn(TKRRect(10, 45, 60, 46)), 50);
    EXPECT_EQ(ChangedIn(TKRRect(10, 10, 60, 40)), 0);
    // Curves cannot be cut so: such an oval or rounded rectangle is not drawn.
    offscreen.Fill32(kBlack);
    context->FrameOval(far);
    context->FillOvalWithColor(far, kWhite);
    context->FrameRoundRect(far, 6);
    context->FillRoundRectWithColor(far, kWhite, 6);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(AAShapes, AStarsTwoPointOrdersAgree)
{
    std::vector<TKRPoint> points;
    for (int i = 0; i < 24; ++i) {
        // Radii alternate between 22 and 9 every 15 degrees, which makes 12 spikes about (25, 24),
        // all within the map.
        const double a = i * kAAShapesPi / 12, r = (i % 2) ? 9.0 : 22.0;
        points.emplace_back(int32_t(std::lround(25 + r * std::cos(a))),
                            int32_t(std::lround(24 + r * std::sin(a))));
    }
    TKRPolygon forward, backward;
    for (size_t i = 0; i < points.size(); ++i) {
        const TKRPoint& f = points[i];
        // Takes the same points from last to first, so the two polygons differ only in their start
        // and their direction.
        const TKRPoint& b = points[points.size() - 1 - i];
        if (i == 0) {
            forward.MoveTo(f.x, f.y);
            backward.MoveTo(b.x, b.y);
        } else {
            forward.LineTo(f.x, f.y);
            backward.LineTo(b.x, b.y);
        }
    }
    // A width of 0 stands for a fill and 3 for an outline, so both ways of drawing are checked for
    // independence of the point order.
    for (const uint32_t width : {0u, 3u}) {
        offscreen.Fill32(kBlack);
        context->SetPen(4, 0, width ? width : 1, kWhite);
        if (width)
            context->FramePolygon(forward);
        else
            context->FillPolygonWithColor(forward, kWhite);
        const std::vector<uint32_t> one = Pixels();
        offscreen.Fill32(kBlack);
        if (width)
            context->FramePolygon(backward);
        else
            context->FillPolygonWithColor(backward, kWhite);
        const std::vector<uint32_t> other = Pixels();
        int worst = 0;
        for (size_t i = 0; i < one.size(); ++i)
            worst = std::max(worst, std::abs(Green(one[i]) - Green(other[i])));
        // A single level is allowed for rounding; the largest difference over the whole map
        // counts, so errors cannot average out.
        EXPECT_LE(worst, 1) << "pen " << width;
        // Index 24 * 60 + 25 is the star's centre. The fill covers it, while the outline stays
        // clear because its inner corners are about 9 pixels away.
        EXPECT_EQ(Green(one[24 * 60 + 25]), width ? 0 : 255);
    }
}

} // namespace
