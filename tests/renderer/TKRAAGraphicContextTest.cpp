/*
 * Drives the anti-aliasing graphic context on a 60 by 50 map of 32-bit pixels and checks its
 * state, clipping, fills, lines and pixel access by reading the map back. Many tests compare
 * single pixels through At and totals through Changed, so a shape must land in its place and
 * nothing may spill elsewhere. Drawing coordinates equal map pixels until SetOrigin is called,
 * whereas clip rectangles have the device origin of (40, 30) taken off. Work handed to the
 * platform context shows up in a recording context and not on the map. The last two tests build
 * their own contexts, for the renderer's shutdown and for a bare buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KRGlobals.h"
#include "KRGradientFill.h"
#include "KRPolygon.h"
#include "KRRegion.h"
#include "TKRAAGraphicContext.h"
#include "support/KRAAContextTestSupport.h"

namespace {

using namespace KRAATest;

TEST_F(AAContext, OriginIsStoredLessTheDeviceOrigin)
{
    context->SetOrigin(TKRPoint(0, 0));
    // Starts at a value other than the expected one, so a GetOrigin that wrote nothing would fail.
    TKRPoint origin(9, 9);
    context->GetOrigin(origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    // With the origin set to (0, 0), the device origin comes off each corner: (40, 30) less (40,
    // 30) is map pixel (0, 0), and the one-pixel rectangle changes that pixel alone.
    context->FillRectWithColor(TKRRect(40, 30, 41, 31), kWhite);
    EXPECT_EQ(At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Changed(), 1);
    EXPECT_EQ(*context->GetDeviceOrigin(), TKRPoint(40, 30));
}

TEST_F(AAContext, ClipToRectTakesTheDeviceOriginOffAndAnEmptyClipDrawsNothing)
{
    // Less the device origin this is (-40, -30, -30, -20), wholly off the map, so the drawable
    // bounds are empty and the three shapes below must leave no mark.
    context->ClipToRect(TKRRect(0, 0, 10, 10));
    TKRRect drawable(1, 1, 1, 1);
    context->GetDrawableBounds(drawable);
    EXPECT_TRUE(drawable.IsEmpty());
    context->FillRectWithColor(TKRRect(-100, -100, 100, 100), kWhite);
    context->FillOvalWithColor(TKRRect(0, 0, 40, 40), kWhite);
    context->FrameRect(TKRRect(0, 0, 40, 40));
    EXPECT_EQ(Changed(), 0);
    context->ResetClip();
    context->ClipToRect(TKRRect(45, 35, 50, 37));
    context->GetDrawableBounds(drawable);
    // (45, 35, 50, 37) less (40, 30) gives (5, 5, 10, 7) in map pixels. GetClipBounds goes the
    // other way and answers in the caller's coordinates.
    EXPECT_EQ(drawable, TKRRect(5, 5, 10, 7));
    TKRRect bounds;
    context->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(45, 35, 50, 37));
    context->FillRectWithColor(TKRRect(-100, -100, 100, 100), kWhite);
    // The fill covers the whole map, so only the clip limits it: 5 columns by 2 rows.
    EXPECT_EQ(Changed(), 10);
}

TEST_F(AAContext, AccumulatingPatternMarksOnlyTopBytes)
{
    // The second argument, the pattern, selects the blend mode here: 3 gives coverage
    // accumulation, and 0 at the end of the test gives the normal accumulating mode.
    context->SetPen(4, 3, 1, kWhite);
    EXPECT_EQ(context->GetBlendMode(), kBlendAccumulateCoverage);
    // A known colour with a zero top byte lets the checks tell coverage, which goes to the top
    // byte, from colour, which must stay 0x123456 even though the fills ask for red.
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            offscreen.SetPixel32(x, y, 0x00123456u);
    context->FillRectWithColor(TKRRect(2, 2, 6, 6), kRed);
    EXPECT_EQ(At(3, 3), 0xFF123456u);
    // Right and bottom edges are exclusive, so (6, 6) lies just outside the rectangle (2, 2, 6,
    // 6).
    EXPECT_EQ(At(6, 6), 0x00123456u);
    context->FillOvalWithColor(TKRRect(10, 10, 40, 40), kRed);
    int touched = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            EXPECT_EQ(At(x, y) & 0xFFFFFFu, 0x123456u);
            touched += (At(x, y) >> 24) != 0;
        }
    EXPECT_EQ(At(25, 25), 0xFF123456u);
    // A circle of diameter 30 covers about 707 pixels, and the earlier rectangle adds 16, so 600
    // leaves room for differences at the rim.
    EXPECT_GT(touched, 600);
    context->SetPen(4, 0, 1, kWhite);
    EXPECT_EQ(context->GetBlendMode(), kBlendNormalAccumulate);
}

TEST_F(AAContext, WideStraightLinesFillTheirRectangles)
{
    struct Case {
        TKRPoint from, to;
        TKRRect filled;
    };
    // The pen of 3 hangs to the right of a vertical line and below a horizontal one, and both end
    // points are drawn. From (5, 5) to (5, 2) that is columns 5 to 7 and rows 2 to 5, or 12
    // pixels, although the line runs upwards.
    const Case cases[] = {{TKRPoint(5, 5), TKRPoint(5, 2), TKRRect(5, 2, 8, 6)},
                          {TKRPoint(2, 5), TKRPoint(5, 5), TKRRect(2, 5, 6, 8)}};
    for (const Case& c : cases) {
        offscreen.Fill32(kBlack);
        context->SetPen(4, 0, 3, kWhite);
        context->MoveTo(c.from.x, c.from.y);
        context->LineTo(c.to.x, c.to.y);
        EXPECT_EQ(ChangedIn(c.filled),
                  (c.filled.right - c.filled.left) * (c.filled.bottom - c.filled.top));
        // The count inside the rectangle proves it is full; the same count over the whole map
        // proves that nothing lies outside it.
        EXPECT_EQ(Changed(), (c.filled.right - c.filled.left) * (c.filled.bottom - c.filled.top));
        EXPECT_FALSE(context->HasPlatformContext());
    }
}

TEST_F(AAContext, DashedLinesGoToThePlatformContextOncePerClipRectangle)
{
    SetTwoRectangleRegion(TKRRect(0, 0, 20, 10), TKRRect(30, 20, 50, 40));
    // Pattern 1 is what sends the line to the platform context. That context is clipped to one
    // rectangle at a time, so a region of two rectangles makes it draw the whole line twice.
    context->SetPen(4, 1, 3, kWhite);
    context->MoveTo(5, 5);
    context->LineTo(5, 2);
    ASSERT_TRUE(context->HasPlatformContext());
    KRRecordingContext* platform = KRLastRecordingDeviceContext();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->Count("LineTo"), 2);
    EXPECT_EQ(platform->Count("ClipToRect"), 2);
    EXPECT_EQ(platform->CallsNamed("LineTo")[0], "LineTo(5, 2)");
    EXPECT_EQ(platform->CallsNamed("ClipToRect")[1], "ClipToRect([30 20 50 40])");
    // Its origin is set back.
    TKRPoint origin(1, 1);
    platform->GetOrigin(origin);
    EXPECT_EQ(origin, TKRPoint(0, 0));
    // The recording context only notes its calls, so the map stays untouched unless the
    // anti-aliased code drew the line as well.
    EXPECT_EQ(Changed(), 0);
}

TEST_F(AAContext, APlainDiagonalNeverMakesThePlatformContext)
{
    context->SetPen(4, 0, 1, kWhite);
    context->MoveTo(2, 3);
    context->LineTo(30, 17);
    EXPECT_FALSE(context->HasPlatformContext());
    // Columns 2 to 30 are 29 in number, so an unbroken line changes at least 29 pixels.
    EXPECT_GT(Changed(), 28);
}

TEST_F(AAContext, TransparencyWeighsFills)
{
    context->SetTransparency(0.25f);
    EXPECT_FLOAT_EQ(context->GetTransparency(), 0.25f);
    context->FillRectWithColor(TKRRect(0, 0, 4, 4), kWhite);
    // A transparency of 0.25 leaves three quarters of the white over black: 255 * 0.75 = 191.25,
    // stored as 191. The rounded rectangle below is allowed a difference of one level.
    EXPECT_EQ(At(1, 1) & 0xFF, 191u);
    context->FillRoundRectWithColor(TKRRect(10, 10, 30, 30), kWhite, 3);
    EXPECT_NEAR(int(At(20, 20) & 0xFF), 191, 1);
}

TEST_F(AAContext, PixelsAreReadAndWrittenInTargetPixelsOnly)
{
    // These points lie one pixel beyond the left, right and bottom edges. They must be ignored,
    // and reads off the map must answer false.
    context->SetPixelColor(-1, 0, kWhite);
    context->SetPixelColor(60, 0, kWhite);
    context->SetPixelColor(0, 50, kWhite);
    EXPECT_EQ(Changed(), 0);
    TKRColorRGB16 c(1, 1, 1);
    EXPECT_FALSE(context->GetPixelColor(c, -1, 0));
    EXPECT_FALSE(context->GetPixelColor(c, 60, 0));
    offscreen.SetPixel32(3, 4, 0x7FFF2010u);
    ASSERT_TRUE(context->GetPixelColor(c, 3, 4));
    // Each 8-bit channel becomes the high byte of a 16-bit one, so 0x20 reads as 0x2000. Writing
    // takes the high byte back, 0x0100 giving 0x01, and keeps the pixel's top byte of 0x7F.
    EXPECT_EQ(c.red, 0xFF00);
    EXPECT_EQ(c.green, 0x2000);
    EXPECT_EQ(c.blue, 0x1000);
    context->SetPixelColor(3, 4, TKRColorRGB16(0x0100, 0x0200, 0x0300));
    EXPECT_EQ(At(3, 4), 0x7F010203u);
}

TEST_F(AAContext, InvertTwiceRestoresAndOutsideTheClipChangesNothing)
{
    // Gives neighbouring pixels different values, so an inversion that hit the wrong pixel or
    // missed a channel would show.
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            offscreen.SetPixel32(x, y, uint32_t(x * 0x01020304u + y * 0x00030201u));
    const std::vector<uint32_t> original = Pixels();
    context->InvertRect(TKRRect(3, 3, 20, 12));
    // All 32 bits are inverted, the top byte included, which is why a second inversion restores
    // the pixel exactly.
    EXPECT_EQ(At(4, 4), ~original[4 * 60 + 4]);
    context->InvertRect(TKRRect(3, 3, 20, 12));
    EXPECT_EQ(Pixels(), original);
    // In map pixels this clip is (0, 0, 10, 10). The rectangle at (20, 20) misses it, and the one
    // from 5 to 15 is cut to 5 to 9, so (6, 6) is inverted while (12, 12) is not.
    context->ClipToRect(TKRRect(40, 30, 50, 40));
    context->InvertRect(TKRRect(20, 20, 40, 40));
    EXPECT_EQ(Pixels(), original);
    context->InvertRect(TKRRect(5, 5, 15, 15));
    EXPECT_EQ(At(6, 6), ~original[6 * 60 + 6]);
    EXPECT_EQ(At(12, 12), original[12 * 60 + 12]);
}

TEST_F(AAContext, OperationsThatDoNothingLeaveThePixels)
{
    context->SetPen(4, 0, 2, kWhite);
    TKRRect first(1, 2, 3, 4), second(5, 6, 7, 8);
    context->ScrollRect(TKRRect(0, 0, 30, 30), 4, 4, first, second);
    // ScrollRect must not write to its output rectangle either.
    EXPECT_EQ(first, TKRRect(1, 2, 3, 4));
    context->ClipOutRect(TKRRect(0, 0, 30, 30));
    context->ShadeRect(TKRRect(0, 0, 30, 30));
    context->FrameArc(TKRRect(0, 0, 30, 30), 0, 90);
    context->PaintArc(TKRRect(0, 0, 30, 30), 0, 90);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(AAContext, AGradientWithADeviceOriginLandsOnItsRectangle)
{
    context->SetOrigin(TKRPoint(0, 0));
    // Caller (50, 40) is target (10, 10).
    KRDrawGradient(context, TKRRect(50, 40, 60, 50), TKRRect(50, 40, 60, 50), kWhite, kWhite, 0, 1,
                   true);
    // Both ends of the gradient are white, so every pixel it reaches differs from the black map
    // and the area can be counted: 10 by 10.
    EXPECT_EQ(ChangedIn(TKRRect(10, 10, 20, 20)), 100);
    EXPECT_EQ(Changed(), 100);
}

TEST_F(AAContext, AnswersTheGraphicContextIdentifierWithItself)
{
    TKRCountedPtr<IKRGraphicContext> asked;
    EXPECT_EQ(context->QueryInterface(g_KRGraphicContextInterfaceID, &asked), KRNoErr);
    // The cast yields the address of the interface part of the object, which is the pointer the
    // query hands out.
    EXPECT_EQ(asked.Get(), static_cast<IKRGraphicContext*>(context));
    TKRCountedPtr<IKRGraphicContext> other;
    EXPECT_NE(context->QueryInterface(g_KRFileInterfaceID, &other), KRNoErr);
    EXPECT_EQ(other.Get(), nullptr);
}

TEST(AARenderer, ShutDownDeletesTheConverterAndTheNextContextMakesOne)
{
    KRMemoryOffscreen offscreen(8, 8);
    TKRCountedPtr<IKRGraphicContext> cell;
    KRNewAAGraphicContext(&offscreen, &cell);
    ASSERT_NE(cell.Get(), nullptr);
    EXPECT_NE(KRSharedScanConverter(), nullptr);
    // The context is let go before the shutdown, so none is alive when the converter is deleted.
    cell = nullptr;
    KRShutDownAARenderer();
    EXPECT_EQ(KRSharedScanConverter(), nullptr);
    KRNewAAGraphicContext(&offscreen, &cell);
    EXPECT_NE(KRSharedScanConverter(), nullptr);
    // Drawing after the new start works.
    cell->FillOvalWithColor(TKRRect(0, 0, 8, 8), kWhite);
    EXPECT_EQ(offscreen.Pixel32(4, 4), 0xFFFFFFFFu);
    // A null result pointer must be tolerated; the test passes here by returning from the call.
    KRNewAAGraphicContext(&offscreen, static_cast<TKRCountedPtr<IKRGraphicContext>*>(nullptr));
}

TEST(AARenderer, HugeShapesThroughARegionBeyondABareMapLeaveTheGuards)
{
    constexpr int32_t kW = 16, kH = 12, kMargin = 6, kStride = kW + 2 * kMargin;
    constexpr uint32_t kGuard = 0x5A5A5A5Au;
    // The 16 by 12 map sits inside a block of 28 by 24 words filled with the guard value. A write
    // up to six pixels past an edge lands in the margin and is found, not lost in foreign memory.
    std::vector<uint32_t> block(size_t(kStride) * (kH + 2 * kMargin), kGuard);
    TKRPixelBufferInfo info{};
    // The map's first pixel is 6 rows and 6 columns into the block, at word 6 * 28 + 6 = 174. The
    // row step spans the full 28 words, margins included.
    info.base = &block[size_t(kMargin) * kStride + kMargin];
    info.rowBytes = kStride * 4;
    info.rowStep = kStride * 4;
    info.width = kW;
    info.height = kH;
    info.depth = 32;
    info.bytesPerPixel = 4;
    info.topDown = 1;
    info.valid = 1;
    auto* context = new TKRAAGraphicContext(&info);
    TKRRegion region;
    // Both rectangles reach far beyond the map, so the region alone does not keep drawing inside
    // the buffer; the context has to cut to the map as well.
    region.SetRect(TKRRect(-500, -500, 500, 20));
    region.UnionRect(TKRRect(-400, 20, 600, 900));
    context->SetClipRegion(&region);
    context->SetPen(4, 0, 5, kWhite);
    const TKRRect huge(-300, -200, 700, 800);
    context->FillRectWithColor(huge, kWhite);
    context->FillOvalWithColor(huge, kRed);
    context->FillRoundRectWithColor(huge, kGreen, 40);
    context->FrameRect(huge);
    context->FrameOval(huge);
    context->FrameRoundRect(huge, 30);
    context->InvertRect(huge);
    TKRPolygon star;
    star.MoveTo(-300, -300);
    star.LineTo(900, 0);
    star.LineTo(0, 900);
    context->FillPolygonWithColor(star, kRed);
    context->FramePolygon(star);
    context->SetPen(4, 0, 1, kWhite);
    context->FrameRect(huge);
    context->MoveTo(-100, 5);
    context->LineTo(400, 5);
    context->Release();
    int changed = 0;
    for (int32_t y = 0; y < kH + 2 * kMargin; ++y)
        for (int32_t x = 0; x < kStride; ++x) {
            const bool inside =
                x >= kMargin && x < kMargin + kW && y >= kMargin && y < kMargin + kH;
            if (!inside)
                changed += block[size_t(y) * kStride + x] != kGuard;
        }
    EXPECT_EQ(changed, 0);
    // Without this check the test would also pass if nothing had been drawn. Pixel (5, 5) of the
    // map lies on the last line, which crosses row 5.
    EXPECT_NE(block[size_t(kMargin + 5) * kStride + kMargin + 5], kGuard);
}

} // namespace
