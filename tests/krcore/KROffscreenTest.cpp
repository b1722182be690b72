// The offscreen base: geometry, pixel map, placements, the clipping of rectangle
// pairs and the copies, over memory offscreens whose device is the offscreen itself.
#include <gtest/gtest.h>

#include <string>

#include "KROffscreen.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace {

// Comparing rectangles as text lets a failed check show both of them in readable form.
std::string Text(const TKRRect& r) { return KRRecordingContext::Text(r); }

TEST(Offscreen, ConstructionAndTheBaseOperations)
{
    // The arguments are width, height, depth, drawing origin x and y, top-down and bitmap section,
    // as the getters below confirm. The base class has no device, so BeginDrawing gives null and
    // CopyToDevice refuses.
    TKROffscreen offscreen(5, 4, 16, 3, 2, true, false);
    EXPECT_EQ(offscreen.GetWidth(), 5);
    EXPECT_EQ(offscreen.GetHeight(), 4);
    EXPECT_EQ(offscreen.GetDepth(), 16u);
    EXPECT_EQ(offscreen.GetDrawingOriginX(), 3);
    EXPECT_EQ(offscreen.GetDrawingOriginY(), 2);
    EXPECT_TRUE(offscreen.IsTopDown());
    EXPECT_FALSE(offscreen.IsDIBSection());
    EXPECT_FALSE(offscreen.HasDevice());
    EXPECT_EQ(offscreen.GetDrawingNestCount(), 0);
    // The map is not filled by construction, but its owner is already set.
    EXPECT_EQ(offscreen.GetPixelMap()->valid, 0);
    EXPECT_EQ(offscreen.GetPixelMapConst()->owner, &offscreen);
    EXPECT_EQ(offscreen.GetPixelMap(), offscreen.GetPixelMapConst());

    // The nines are there to be overwritten; a call that reported success without storing the
    // bounds would leave them visible.
    TKRRect r(9, 9, 9, 9);
    EXPECT_TRUE(offscreen.GetBounds(r));
    EXPECT_EQ(r, TKRRect(0, 0, 5, 4));
    TKRRect q(9, 9, 9, 9);
    // Returns the very rectangle it was given, so the call can be used inside an expression.
    EXPECT_EQ(&offscreen.GetRect(q), &q);
    EXPECT_EQ(q, TKRRect(0, 0, 5, 4));
    EXPECT_EQ(offscreen.BeginDrawing(), nullptr);
    EXPECT_FALSE(offscreen.CopyToDevice(&offscreen, r, r));
    EXPECT_TRUE(offscreen.SetBlitMode(KRBlitModeVideo));
    EXPECT_EQ(offscreen.GetBlitMode(), KRBlitModeVideo);
    // Blit mode and pixel kind are both moved off their defaults first, so that Reset has
    // something to put back.
    offscreen.SetPixelKind(KRPixelKind565);
    EXPECT_TRUE(offscreen.Reset());
    EXPECT_EQ(offscreen.GetBlitMode(), KRBlitModeTransfer);
    EXPECT_EQ(offscreen.GetPixelKind(), KRPixelKindOrdinary);

    // The copy takes the geometry and is always a bitmap section.
    const TKROffscreen copy(offscreen);
    EXPECT_EQ(copy.GetWidth(), 5);
    EXPECT_EQ(copy.GetHeight(), 4);
    EXPECT_EQ(copy.GetDepth(), 16u);
    EXPECT_EQ(copy.GetDrawingOriginX(), 3);
    EXPECT_EQ(copy.GetDrawingOriginY(), 2);
    EXPECT_TRUE(copy.IsTopDown());
    EXPECT_TRUE(copy.IsDIBSection());
    // The owner must be the copy. Taking the map over member by member would leave it pointing at
    // the source offscreen.
    EXPECT_EQ(copy.GetPixelMapConst()->owner, &copy);
}

TEST(Offscreen, ThePixelMapFromTheFields)
{
    for (bool topDown : {true, false}) {
        KRMemoryOffscreen offscreen(3, 2, 32, true, topDown);
        offscreen.SetPixelKind(KRPixelKindMask);
        // The map is brought up to date after the pixel kind was set, so that extra carries the
        // new kind.
        offscreen.SyncPixelMap();
        const TKRPixelBufferInfo& map = *offscreen.GetPixelMapConst();
        EXPECT_EQ(map.valid, 1);
        EXPECT_EQ(map.base, offscreen.GetBits());
        EXPECT_NE(map.base, nullptr);
        // Three pixels of 4 bytes make 12, already a multiple of four, so there is no slack at
        // this depth.
        EXPECT_EQ(map.rowBytes, 12u);
        EXPECT_EQ(map.width, 3);
        EXPECT_EQ(map.height, 2);
        EXPECT_EQ(map.depth, 32u);
        EXPECT_EQ(map.format, 32u);
        EXPECT_EQ(map.bytesPerPixel, 4u);
        EXPECT_EQ(map.topDown, topDown ? 1u : 0u);
        EXPECT_EQ(map.extra, KRPixelKindMask);
        EXPECT_EQ(map.owner, &offscreen);
        EXPECT_EQ(map.usedRowBytes, 12);
        EXPECT_EQ(map.rowSlack, 0);
        // Bytes from one row to the one below it in the picture: negative for a bottom-up buffer,
        // where the lower row comes earlier in memory.
        EXPECT_EQ(map.rowStep, topDown ? 12 : -12);
        // What to add after walking through the used bytes of a row to reach the next row's start:
        // the step less the used bytes, 12 - 12 = 0 or -12 - 12 = -24.
        EXPECT_EQ(map.nextRowSkip, topDown ? 0 : -24);
        // The row rule finds the pixels the offscreen wrote.
        offscreen.SetPixel32(2, 1, 0xAABBCCDD);
        EXPECT_EQ(*map.GetPixelAddress32(2, 1), 0xAABBCCDDu);
    }
    // 24 bits: rows padded to four bytes.
    KRMemoryOffscreen odd(3, 2, 24);
    // Three pixels of 3 bytes use 9; the next multiple of four is 12, which leaves 3 bytes of
    // slack.
    EXPECT_EQ(odd.GetRowBytes(), 12u);
    EXPECT_EQ(odd.GetRowSlack(), 3u);
    EXPECT_EQ(odd.GetPixelMapConst()->rowSlack, 3);

    // Forgetting the buffer leaves the map as it was until it is filled again.
    odd.ClearPixelInfo();
    EXPECT_EQ(odd.GetBits(), nullptr);
    odd.FillPixelMap();
    EXPECT_EQ(odd.GetPixelMapConst()->base, nullptr);
}

TEST(Offscreen, Placements)
{
    TKROffscreen offscreen(5, 4, 32, 0, 0, true, true);
    // Placements 0 to 8 form a grid: the remainder by three puts the point at the left, middle or
    // right of the rectangle, the quotient at its top, middle or bottom. For 4, half of 5 x 4 is 2
    // and 2, so (10, 10) gives a corner of (8, 8) and an end of (13, 12). Values outside the grid
    // ignore the point and give the offscreen's own bounds.
    const struct {
        int32_t placement;
        TKRRect rect;
    } cases[] = {
        {0, {10, 10, 15, 14}}, {1, {8, 10, 13, 14}}, {2, {5, 10, 10, 14}}, {3, {10, 8, 15, 12}},
        {4, {8, 8, 13, 12}},   {5, {5, 8, 10, 12}},  {6, {10, 6, 15, 10}}, {7, {8, 6, 13, 10}},
        {8, {5, 6, 10, 10}},   {9, {0, 0, 5, 4}},    {100, {0, 0, 5, 4}},  {-1, {0, 0, 5, 4}},
    };
    for (const auto& c : cases) {
        TKRRect r(1, 1, 1, 1);
        EXPECT_TRUE(offscreen.ComputeCopyRect(TKRPoint(10, 10), c.placement, r));
        EXPECT_EQ(Text(r), Text(c.rect)) << c.placement;
    }
    // The halves truncate toward zero.
    TKRRect r(0, 0, 0, 0);
    // Half of 5 is taken as 2, so left is -3 - 2 = -5 and right is -5 + 5 = 0; the height gives -5
    // and -1.
    offscreen.ComputeCopyRect(TKRPoint(-3, -3), 4, r);
    EXPECT_EQ(Text(r), Text(TKRRect(-5, -5, 0, -1)));
}

TEST(Offscreen, ClippingARectanglePair)
{
    // Cutting one rectangle cuts the other in proportion. In "a wider part of the destination", 30
    // columns show 10 source columns; clipping the left edge to 20 moves the source edge to 20 *
    // 10 / 30, cut down to 6. In "a sliver of the destination", 5 of 100 columns stand for half a
    // source column, which comes to 0, so the result is false.
    const struct {
        const char* what;
        TKRRect srcClip, dstClip, src, dst;
        bool result;
        TKRRect srcAfter, dstAfter;
    } cases[] = {
        {"inside both",
         {0, 0, 100, 100},
         {0, 0, 100, 100},
         {0, 0, 20, 10},
         {0, 0, 10, 5},
         true,
         {0, 0, 20, 10},
         {0, 0, 10, 5}},
        // Half of a source twice as wide goes: a quarter of its width off the destination.
        {"left half of a wide source",
         {10, 0, 100, 100},
         {0, 0, 100, 100},
         {0, 0, 20, 10},
         {0, 0, 10, 5},
         true,
         {10, 0, 20, 10},
         {5, 0, 10, 5}},
        {"same size",
         {5, 5, 100, 100},
         {0, 0, 100, 100},
         {0, 0, 20, 10},
         {30, 40, 50, 50},
         true,
         {5, 5, 20, 10},
         {35, 45, 50, 50}},
        {"source outside",
         {50, 50, 60, 60},
         {0, 0, 100, 100},
         {0, 0, 20, 10},
         {0, 0, 10, 5},
         false,
         {0, 0, 20, 10},
         {0, 0, 10, 5}},
        {"destination clipped, scaled",
         {0, 0, 100, 100},
         {0, 0, 5, 100},
         {0, 0, 20, 10},
         {0, 0, 10, 5},
         true,
         {0, 0, 10, 10},
         {0, 0, 5, 5}},
        {"destination clipped, same size",
         {0, 0, 100, 100},
         {2, 3, 100, 100},
         {10, 10, 20, 20},
         {0, 0, 10, 10},
         true,
         {12, 13, 20, 20},
         {2, 3, 10, 10}},
        {"destination outside",
         {0, 0, 100, 100},
         {50, 50, 60, 60},
         {0, 0, 20, 10},
         {0, 0, 10, 5},
         false,
         {0, 0, 20, 10},
         {0, 0, 10, 5}},
        // The destination's sliver maps to no source column at all.
        {"a sliver of the destination",
         {0, 0, 10, 10},
         {0, 0, 5, 10},
         {0, 0, 10, 10},
         {0, 0, 100, 10},
         false,
         {0, 0, 10, 10},
         {0, 0, 100, 10}},
        {"a wider part of the destination",
         {0, 0, 10, 10},
         {20, 0, 40, 10},
         {0, 0, 10, 10},
         {0, 0, 30, 10},
         true,
         {6, 0, 10, 10},
         {20, 0, 30, 10}},
    };
    TKROffscreen offscreen(1, 1, 32, 0, 0, true, true);
    for (const auto& c : cases) {
        // Working copies, because the call changes both rectangles in place.
        TKRRect src = c.src, dst = c.dst;
        EXPECT_EQ(offscreen.ClipCopyRects(c.srcClip, c.dstClip, src, dst), c.result) << c.what;
        // After a false result the rectangles are not compared, so the last two columns of those
        // rows carry no expectation.
        if (c.result) {
            EXPECT_EQ(Text(src), Text(c.srcAfter)) << c.what;
            EXPECT_EQ(Text(dst), Text(c.dstAfter)) << c.what;
        }
    }
}

// A 2 x 2 source of four colours.
void Quads(KRMemoryOffscreen& offscreen)
{
    // Four different values, numbered in reading order, so that a copy with swapped rows or
    // columns cannot match.
    offscreen.SetPixel32(0, 0, 0xFF000001);
    offscreen.SetPixel32(1, 0, 0xFF000002);
    offscreen.SetPixel32(0, 1, 0xFF000003);
    offscreen.SetPixel32(1, 1, 0xFF000004);
}

TEST(Offscreen, ACopyToALargerOffscreenStretches)
{
    for (bool topDown : {true, false}) {
        KRMemoryOffscreen source(2, 2, 32, true, topDown), destination(4, 4);
        Quads(source);
        EXPECT_TRUE(source.CopyToOffscreen(&destination));
        // Each source pixel covers a 2 x 2 block, so destination (3, 1) must equal source (1, 0).
        // Coordinates count from the top for both row orders of the source.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(destination.Pixel32(x, y), source.Pixel32(x / 2, y / 2))
                    << x << "," << y << " top-down " << topDown;
        // The whole stretched copy is made within one begin and end pair on the destination.
        EXPECT_EQ(destination.beginCount, 1);
        EXPECT_EQ(destination.endCount, 1);
    }
}

TEST(Offscreen, CopiesIntoRectanglesAndAtPlacements)
{
    KRMemoryOffscreen source(2, 2), destination(6, 6);
    Quads(source);
    EXPECT_TRUE(source.CopyToOffscreenRect(&destination, TKRRect(1, 1, 3, 3)));
    // Right and bottom edges are exclusive: the rectangle (1, 1)-(3, 3) covers pixels 1 and 2 each
    // way, which matches the 2 x 2 source without stretching.
    EXPECT_EQ(destination.Pixel32(1, 1), 0xFF000001u);
    EXPECT_EQ(destination.Pixel32(2, 2), 0xFF000004u);
    EXPECT_EQ(destination.Pixel32(0, 0), 0u);
    // The destination rectangle comes first, then the source one. (1, 0)-(2, 1) is the single top
    // right pixel, value 2.
    EXPECT_TRUE(
        source.CopyRectsToOffscreen(&destination, TKRRect(5, 5, 6, 6), TKRRect(1, 0, 2, 1)));
    EXPECT_EQ(destination.Pixel32(5, 5), 0xFF000002u);
    // Bottom-right at (3, 3): the copy covers (1, 1)-(3, 3).
    destination.Fill32(0);
    EXPECT_TRUE(source.CopyToOffscreenAt(&destination, TKRPoint(3, 3), KRPlaceBottomRight));
    EXPECT_EQ(destination.Pixel32(1, 1), 0xFF000001u);
    EXPECT_EQ(destination.Pixel32(2, 2), 0xFF000004u);
    EXPECT_EQ(destination.Pixel32(3, 3), 0u);
}

TEST(Offscreen, NoDeviceNoCopy)
{
    // The last argument leaves the destination without a device.
    KRMemoryOffscreen source(2, 2), destination(4, 4, 32, false);
    Quads(source);
    // A fill other than zero, so that any stray write would show in the loop below.
    destination.Fill32(0x12345678);
    EXPECT_FALSE(source.CopyToOffscreen(&destination));
    EXPECT_FALSE(source.CopyToOffscreenAt(&destination, TKRPoint(0, 0), KRPlaceTopLeft));
    // Both copies tried to begin drawing and failed. A failed begin gets no matching end, and the
    // source's device copy is not reached.
    EXPECT_EQ(destination.beginCount, 2);
    EXPECT_EQ(destination.endCount, 0);
    EXPECT_EQ(source.copyCount, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(destination.Pixel32(x, y), 0x12345678u) << x << "," << y;
}

TEST(Offscreen, DrawingIntoAContext)
{
    KRMemoryOffscreen source(2, 2), device(6, 6), target(6, 6);
    Quads(source);
    TKRCountedPtr<KRRecordingContext> context;
    *context.GetCell() = new KRRecordingContext;
    // The origin is added to destination rectangles: source pixel (0, 0) lands at (2, 3) and (1,
    // 1) at (3, 4).
    context->SetOrigin(TKRPoint(2, 3));

    // Neither a platform handle nor a target: nothing.
    EXPECT_FALSE(source.DrawInContext(context, TKRRect(0, 0, 2, 2), TKRRect(0, 0, 2, 2)));

    // Into the context's target offscreen, at the rectangle moved by the origin.
    context->SetTargetOffscreen(&target);
    EXPECT_TRUE(source.DrawInContext(context, TKRRect(0, 0, 2, 2), TKRRect(0, 0, 2, 2)));
    EXPECT_EQ(target.Pixel32(2, 3), 0xFF000001u);
    EXPECT_EQ(target.Pixel32(3, 4), 0xFF000004u);
    EXPECT_EQ(target.Pixel32(0, 0), 0u);

    // The platform handle comes first.
    context->platformHandle = &device;
    EXPECT_TRUE(source.DrawInContext(context, TKRRect(1, 1, 2, 2), TKRRect(1, 1, 2, 2)));
    EXPECT_EQ(device.Pixel32(3, 4), 0xFF000004u);
    // Cleared so that the next checks cannot pass on pixels from the draw before.
    device.Fill32(0);
    // Stretches the whole source to 4 x 2, doubling the columns but not the rows. Source column 1
    // fills columns 2 and 3, which the origin moves to 4 and 5; the rows land on 3 and 4.
    EXPECT_TRUE(source.DrawToContext(context, TKRRect(0, 0, 4, 2)));
    EXPECT_EQ(device.Pixel32(2, 3), 0xFF000001u);
    EXPECT_EQ(device.Pixel32(5, 3), 0xFF000002u);
    EXPECT_EQ(device.Pixel32(5, 4), 0xFF000004u);
    // The target lives on the test's stack, so it is taken out of the context before the context
    // is released.
    context->DetachTargetOffscreen();
}

} // namespace
