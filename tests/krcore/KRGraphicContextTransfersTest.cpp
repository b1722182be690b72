// The base context's pixel transfers on memory offscreens: the origin, the engine's
// clip from the clip rectangle, the drawable bounds and the region walk, masks blended
// in black, effect routines and the target's pixel map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRRegion.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace {

using Rec = KRRecordingContext;

// A recording context drawing into a memory offscreen.
struct Drawing {
    // Members are destroyed in reverse order, so declaring the target first keeps it alive until
    // the context that points at it is gone.
    KRMemoryOffscreen target;
    TKRCountedPtr<KRRecordingContext> context;
    // The default fill of 0 is what lets the tests call Changed(target, 0) to see which pixels a
    // transfer touched.
    explicit Drawing(int32_t width = 20, int32_t height = 20, uint32_t fill = 0)
        : target(width, height)
    {
        target.Fill32(fill);
        *context.GetCell() = new KRRecordingContext;
        context->SetTargetOffscreen(&target);
    }
    // Detaching happens before either member is destroyed. Some tests detach the target
    // themselves, so this can be the second detach in a row and has to work with no target set.
    ~Drawing() { context->DetachTargetOffscreen(); }
};

// The value encodes its own coordinates: x in the low byte, y in the next, full alpha on top, so
// (10, 11) gives 0xFF000B0A. A misplaced pixel therefore shows where it came from. Values stay
// unique while x is below 256, and none equals the zero fill.
uint32_t PatternAt(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }

void FillPattern(KRMemoryOffscreen& offscreen)
{
    for (int32_t y = 0; y < offscreen.GetHeight(); ++y)
        for (int32_t x = 0; x < offscreen.GetWidth(); ++x)
            offscreen.SetPixel32(x, y, PatternAt(x, y));
}

// The rectangle of pixels that differ from value; empty when none does.
TKRRect Changed(const KRMemoryOffscreen& offscreen, uint32_t value)
{
    // The box is half-open, so a single differing pixel at (3, 4) gives [3 4 4 5]. It is only a
    // bounding box and does not show that everything inside changed; tests that need this also use
    // CountOf.
    TKRRect box(0, 0, 0, 0);
    bool any = false;
    for (int32_t y = 0; y < offscreen.GetHeight(); ++y)
        for (int32_t x = 0; x < offscreen.GetWidth(); ++x)
            if (offscreen.Pixel32(x, y) != value) {
                // The first hit replaces the zero box. Without this, the minimums below would hold
                // left and top at 0 wherever the changed pixels lay.
                if (!any)
                    box = TKRRect(x, y, x + 1, y + 1);
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
                any = true;
            }
    return box;
}

int32_t CountOf(const KRMemoryOffscreen& offscreen, uint32_t value)
{
    int32_t n = 0;
    for (int32_t y = 0; y < offscreen.GetHeight(); ++y)
        for (int32_t x = 0; x < offscreen.GetWidth(); ++x)
            n += offscreen.Pixel32(x, y) == value;
    // Each comparison adds 0 or 1, so this is the exact number of matching pixels over the whole
    // offscreen.
    return n;
}

// Counts the visits of each destination pixel in its low byte.
uint32_t CountVisit(uint32_t, uint32_t b) { return b + 1; }

TEST(ContextTransfers, CopyOffscreenTakesTheTargetAtTheOrigin)
{
    Drawing drawing;
    FillPattern(drawing.target);
    // Nothing fills this offscreen, so the zero checks below rely on a new memory offscreen
    // starting out as zeros.
    KRMemoryOffscreen destination(4, 4);
    // The target is the source of this copy, so the origin moves the source rectangle: [0 0 2 2]
    // reads [10 10 12 12]. The destination rectangle is used as given.
    drawing.context->SetOrigin(TKRPoint(10, 10));
    drawing.context->CopyOffscreen(&destination, TKRRect(0, 0, 2, 2), TKRRect(1, 1, 3, 3));
    EXPECT_EQ(destination.Pixel32(1, 1), PatternAt(10, 10));
    EXPECT_EQ(destination.Pixel32(2, 2), PatternAt(11, 11));
    // These two pixels lie diagonally just outside [1 1 3 3], so they catch a copy that is shifted
    // or one pixel too large.
    EXPECT_EQ(destination.Pixel32(0, 0), 0u);
    EXPECT_EQ(destination.Pixel32(3, 3), 0u);

    // Empty rectangles copy nothing.
    const int copies = drawing.target.copyCount;
    // First the source rectangle has no width, then the destination has neither width nor height;
    // either one alone must stop the copy.
    drawing.context->CopyOffscreen(&destination, TKRRect(0, 0, 0, 2), TKRRect(0, 0, 4, 4));
    drawing.context->CopyOffscreen(&destination, TKRRect(0, 0, 4, 4), TKRRect(2, 2, 2, 2));
    // The count is kept by the offscreen being read. It must not move, which is stricter than
    // finding the destination pixels unchanged.
    EXPECT_EQ(drawing.target.copyCount, copies);
    EXPECT_EQ(destination.Pixel32(0, 0), 0u);

    // No target, no copy.
    TKRCountedPtr<KRRecordingContext> bare;
    *bare.GetCell() = new KRRecordingContext;
    bare->CopyOffscreen(&destination, TKRRect(0, 0, 4, 4), TKRRect(0, 0, 4, 4));
    EXPECT_EQ(destination.Pixel32(0, 0), 0u);
}

TEST(ContextTransfers, CopyOffscreenWithModeBlendsOrCopiesIntoTheOtherContext)
{
    Drawing source, destination;
    FillPattern(source.target);
    TKRPixelFX engine;
    // The origin tells the two paths apart: the blending call ignores it, while the plain copy
    // adds it to the source rectangle.
    source.context->SetOrigin(TKRPoint(5, 5));
    source.context->CopyOffscreenWithMode(destination.context, TKRRect(0, 0, 3, 3),
                                          TKRRect(0, 0, 3, 3), &engine, true, true);
    // With the effect flag the destination blends the untranslated rectangles in.
    const std::vector<std::string> blended =
        destination.context->CallsNamed("DrawOffscreenBlended");
    // The assertion ends the test here if the call is missing, before blended[0] would read past
    // the end of the vector.
    ASSERT_EQ(blended.size(), 1u);
    // The recorder writes pointers as "ptr". The source rectangle is still [0 0 3 3] although the
    // origin is (5, 5), the clip is the all-zero one and both flags arrive as true.
    EXPECT_EQ(blended[0],
              "DrawOffscreenBlended(ptr, [0 0 3 3], [0 0 3 3], [0 0 0 0], ptr, true, true)");
    // The engine blended by the source's alpha, as a transfer of its own does.
    KRMemoryOffscreen expected(20, 20);
    expected.Fill32(0);
    // A separate engine computes the expected pixels, so no clip left in the first one by the
    // context can affect them.
    TKRPixelFX direct;
    const TKRRect r(0, 0, 3, 3);
    direct.TransferPixels(expected.GetPixelMap(), &r, source.target.GetPixelMapConst(), &r, true,
                          true);
    // Two untouched pictures would also compare equal, so this first shows that the blend wrote
    // something.
    EXPECT_NE(destination.target.Pixel32(2, 2), 0u);
    // Going up to 3 includes one row and one column beyond the blended rectangle, which must match
    // as well.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(destination.target.Pixel32(x, y), expected.Pixel32(x, y)) << x << "," << y;

    // Without it the target's pixels at the origin go into the destination.
    destination.target.Fill32(0);
    source.context->CopyOffscreenWithMode(destination.context, TKRRect(0, 0, 3, 3),
                                          TKRRect(1, 1, 4, 4), &engine, false, false);
    // The source rectangle becomes [5 5 8 8] and lands on [1 1 4 4], so (1, 1) comes from (5, 5)
    // and (3, 3) from (7, 7).
    EXPECT_EQ(destination.target.Pixel32(1, 1), PatternAt(5, 5));
    EXPECT_EQ(destination.target.Pixel32(3, 3), PatternAt(7, 7));
    EXPECT_EQ(destination.target.Pixel32(0, 0), 0u);
    destination.target.Fill32(0);
    source.context->CopyOffscreenWithMode(destination.context, TKRRect(0, 0, 0, 0),
                                          TKRRect(1, 1, 4, 4), &engine, false, false);
    EXPECT_EQ(Changed(destination.target, 0), TKRRect(0, 0, 0, 0));
}

TEST(ContextTransfers, BlendedWithAnEmptyClipTransfersWithinTheDrawableBounds)
{
    Drawing drawing;
    KRMemoryOffscreen source(20, 20);
    source.Fill32(0xFF00FF00);
    TKRPixelFX engine;
    // The clip reaches down to 30 while the target ends at 20, so the drawable bounds come out as
    // [4 4 12 20].
    drawing.context->ClipToRect(TKRRect(4, 4, 12, 30));
    drawing.context->DrawOffscreenBlended(&source, TKRRect(0, 0, 20, 20), TKRRect(0, 0, 20, 20),
                                          TKRRect(0, 0, 0, 0), &engine, false, false);
    EXPECT_EQ(Changed(drawing.target, 0), TKRRect(4, 4, 12, 20));
    // The context leaves the limited clip in the engine after the call, which is why it can be
    // read here.
    EXPECT_EQ(engine.clipRect, TKRRect(4, 4, 12, 20));

    // A clip rectangle is taken at the origin, within the target and the drawable bounds.
    drawing.target.Fill32(0);
    drawing.context->SetOrigin(TKRPoint(1, 1));
    drawing.context->DrawOffscreenBlended(&source, TKRRect(0, 0, 20, 20), TKRRect(0, 0, 20, 20),
                                          TKRRect(2, 2, 6, 6), &engine, false, false);
    // The clip [2 2 6 6] moves to [3 3 7 7] with the origin. The drawable bounds stay at [4 4 12
    // 20], and the two overlap in [4 4 7 7].
    EXPECT_EQ(Changed(drawing.target, 0), TKRRect(4, 4, 7, 7));
    // A clip outside everything leaves nothing.
    drawing.target.Fill32(0);
    drawing.context->DrawOffscreenBlended(&source, TKRRect(0, 0, 20, 20), TKRRect(0, 0, 20, 20),
                                          TKRRect(40, 40, 50, 50), &engine, false, false);
    // A clip that misses everything is stored as the all-zero rectangle. Passed in by a caller,
    // that same rectangle means no clip, but here nothing may be drawn.
    EXPECT_EQ(engine.clipRect, TKRRect(0, 0, 0, 0));
    EXPECT_EQ(Changed(drawing.target, 0), TKRRect(0, 0, 0, 0));
}

TEST(ContextTransfers, BlendedWithoutAnEngineGoesThroughThePlatformCopy)
{
    Drawing drawing;
    KRMemoryOffscreen source(4, 4);
    FillPattern(source);
    // The mode is set to a recognisable value so that the check after the copy can tell whether
    // the source got its own mode back.
    source.SetBlitMode(7);
    drawing.context->DrawOffscreenBlended(&source, TKRRect(0, 0, 4, 4), TKRRect(2, 2, 6, 6),
                                          TKRRect(1, 1, 9, 9), nullptr, true, false);
    EXPECT_EQ(drawing.target.Pixel32(2, 2), PatternAt(0, 0));
    EXPECT_EQ(drawing.target.Pixel32(5, 5), PatternAt(3, 3));
    EXPECT_EQ(source.GetBlitMode(), 7u);
    // The clip rectangle is applied for the copy, then the clip goes back.
    const std::vector<std::string> clips = drawing.context->CallsNamed("ClipToRect");
    // One call sets the clip for the copy and the other restores it, so a third or a missing call
    // fails here.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0], "ClipToRect([1 1 9 9])");
    TKRRect bounds(0, 0, 0, 0);
    drawing.context->GetClipBounds(bounds);
    // Had the clip of the copy stayed in place, the right edge would be 9.
    EXPECT_EQ(bounds.right, 32767);
}

// An 8-bit map of the given coverage, marked as a mask or not.
struct Coverage {
    KRMemoryOffscreen map;
    Coverage(int32_t width, int32_t height, uint8_t value, bool mask) : map(width, height, 8)
    {
        auto* bytes = static_cast<uint8_t*>(map.GetBits());
        // Rows are stepped by the map's row bytes rather than by the width, because a row may be
        // longer than its pixels.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                bytes[y * map.GetRowBytes() + x] = value;
        // The kind is set before the pixel map is synced, so that the map handed to the transfers
        // carries it.
        if (mask) {
            map.SetPixelKind(KRPixelKindMask);
            map.SyncPixelMap();
        }
    }
};

TEST(ContextTransfers, AMaskOntoThirtyTwoBitsBlendsWithBlack)
{
    Drawing drawing(8, 8, 0xFFFFFFFF);
    Coverage mask(4, 4, 255, true);
    TKRPixelFX engine;
    drawing.context->DrawOffscreenBlended(&mask.map, TKRRect(0, 0, 4, 4), TKRRect(2, 2, 6, 6),
                                          TKRRect(0, 0, 0, 0), &engine, false, false);
    EXPECT_EQ(drawing.target.Pixel32(3, 3), 0xFF000000u);
    // Four by four pixels is 16, so the whole mask area turned black and nothing else did.
    EXPECT_EQ(CountOf(drawing.target, 0xFF000000u), 16);
    EXPECT_EQ(drawing.target.Pixel32(1, 1), 0xFFFFFFFFu);

    // Any other pair is transferred: the same as the engine's transfer.
    {
        // This map has the same depth and size as the mask and differs in its value and in not
        // being marked, so it must take the ordinary transfer path.
        Coverage grey(4, 4, 0x40, false);
        // Both targets start white. Only the target of the second is used: it is written by the
        // engine directly, without its context.
        Drawing transferred(8, 8, 0xFFFFFFFF), expected(8, 8, 0xFFFFFFFF);
        transferred.context->DrawOffscreenBlended(&grey.map, TKRRect(0, 0, 4, 4),
                                                  TKRRect(2, 2, 6, 6), TKRRect(0, 0, 0, 0), &engine,
                                                  false, false);
        TKRPixelFX direct;
        const TKRRect d(2, 2, 6, 6), s(0, 0, 4, 4);
        direct.TransferPixels(expected.target.GetPixelMap(), &d, grey.map.GetPixelMapConst(), &s,
                              false, false);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(transferred.target.Pixel32(x, y), expected.target.Pixel32(x, y));
        // This rules out a match between two targets that both stayed white.
        EXPECT_NE(transferred.target.Pixel32(3, 3), 0xFFFFFFFFu);
    }
}

TEST(ContextTransfers, MaskedTransfersOncePerRegionRectangleLimitedToIt)
{
    Drawing drawing;
    KRMemoryOffscreen source(20, 20);
    source.Fill32(0xFF123456);
    TKRRegion region;
    // The rectangles do not touch: 4 by 4 is 16 pixels and 5 by 4 is 20, which leaves 400 - 36
    // untouched.
    region.UnionRect(TKRRect(0, 0, 4, 4));
    region.UnionRect(TKRRect(10, 12, 15, 16));
    drawing.context->SetClipRegion(&region);
    TKRPixelFX engine;
    // With this routine a pixel holds the number of times it was written. If each pass covered the
    // full destination instead of its own rectangle, pixels would reach 2.
    engine.pixelRoutine = CountVisit;
    drawing.context->DrawOffscreenMasked(source.GetPixelMapConst(), TKRRect(0, 0, 20, 20),
                                         TKRRect(0, 0, 20, 20), TKRRect(0, 0, 20, 20), &engine,
                                         false, false);
    EXPECT_EQ(CountOf(drawing.target, 1), 16 + 20);
    EXPECT_EQ(CountOf(drawing.target, 0), 400 - 36);
    EXPECT_EQ(drawing.target.Pixel32(12, 13), 1u);
    EXPECT_EQ(drawing.target.Pixel32(5, 5), 0u);
    // The last rectangle limited the engine's clip.
    EXPECT_EQ(engine.clipRect, TKRRect(10, 12, 15, 16));

    // Each rectangle is also limited to the destination at the origin.
    drawing.target.Fill32(0);
    drawing.context->SetOrigin(TKRPoint(1, 1));
    drawing.context->DrawOffscreenMasked(source.GetPixelMapConst(), TKRRect(0, 0, 12, 12),
                                         TKRRect(0, 0, 12, 12), TKRRect(0, 0, 20, 20), &engine,
                                         false, false);
    EXPECT_EQ(Changed(drawing.target, 0), TKRRect(1, 1, 13, 13));
    // The destination moves to [1 1 13 13] while the region stays put. The first rectangle is cut
    // to [1 1 4 4], 9 pixels, and the second to [10 12 13 13], 3 pixels.
    EXPECT_EQ(CountOf(drawing.target, 1), 9 + 3);
}

TEST(ContextTransfers, MaskedWithoutARegionTakesTheClipRectangle)
{
    Drawing drawing;
    KRMemoryOffscreen source(20, 20);
    source.Fill32(0xFF123456);
    TKRPixelFX engine;
    drawing.context->SetOrigin(TKRPoint(2, 2));
    drawing.context->DrawOffscreenMasked(source.GetPixelMapConst(), TKRRect(0, 0, 20, 20),
                                         TKRRect(0, 0, 20, 20), TKRRect(1, 1, 5, 5), &engine, false,
                                         false);
    // The clip [1 1 5 5] is moved by the origin (2, 2) to [3 3 7 7].
    EXPECT_EQ(Changed(drawing.target, 0), TKRRect(3, 3, 7, 7));

    // An inverted rectangle and the all-zero one (no clip) limit nothing but the target;
    // any other empty one leaves nothing.
    struct Case {
        // Each case pairs the clip passed in with the box expected to change. The last clip
        // becomes all zeros once the origin (2, 2) is added, yet must leave nothing, so the check
        // for "no clip" has to look at the rectangle before it is moved.
        TKRRect clip;
        TKRRect changed;
    } cases[] = {
        {TKRRect(5, 5, 1, 1), TKRRect(2, 2, 20, 20)},
        {TKRRect(0, 0, 0, 0), TKRRect(2, 2, 20, 20)},
        {TKRRect(3, 3, 3, 9), TKRRect(0, 0, 0, 0)},
        {TKRRect(-2, -2, -2, -2), TKRRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        drawing.target.Fill32(0);
        // The engine is shared by all cases, so its clip is reset to keep one case's result from
        // passing as the next one's.
        engine.clipRect = TKRRect(0, 0, 0, 0);
        drawing.context->DrawOffscreenMasked(source.GetPixelMapConst(), TKRRect(0, 0, 20, 20),
                                             TKRRect(0, 0, 20, 20), c.clip, &engine, false, false);
        EXPECT_EQ(Changed(drawing.target, 0), c.changed) << c.clip.left << "," << c.clip.right;
        if (!c.changed.IsEmpty()) {
            // The engine's clip is the whole target, although the changed box starts at 2: that
            // edge comes from the destination, moved to [2 2 22 22].
            EXPECT_EQ(engine.clipRect, TKRRect(0, 0, 20, 20));
        }
    }
}

TEST(ContextTransfers, MaskedWithNoClipAndNoEngineCopiesUnclipped)
{
    Drawing drawing;
    KRMemoryOffscreen source(4, 4);
    FillPattern(source);
    drawing.context->SetOrigin(TKRPoint(3, 3));
    TKRRect open(0, 0, 0, 0);
    // The open bounds are read before drawing, so the string expected below is built from them
    // rather than from fixed numbers.
    drawing.context->GetClipBounds(open);
    drawing.context->ClearCalls();
    drawing.context->DrawOffscreenMasked(source.GetPixelMapConst(), TKRRect(0, 0, 4, 4),
                                         TKRRect(1, 1, 5, 5), TKRRect(0, 0, 0, 0), nullptr, false,
                                         false);
    // Only the pixel map was passed, yet the offscreen it belongs to made the copy.
    EXPECT_EQ(source.copyCount, 1);
    // The one clip set is the saver's, putting the open bounds back after the copy.
    const std::vector<std::string> clips = drawing.context->CallsNamed("ClipToRect");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], "ClipToRect([" + std::to_string(open.left) + " " +
                            std::to_string(open.top) + " " + std::to_string(open.right) + " " +
                            std::to_string(open.bottom) + "])");
    EXPECT_EQ(drawing.target.Pixel32(4, 4), PatternAt(0, 0));
    EXPECT_EQ(drawing.target.Pixel32(7, 7), PatternAt(3, 3));
    // The destination [1 1 5 5] is moved by the origin (3, 3) to [4 4 8 8].
    EXPECT_EQ(Changed(drawing.target, 0), TKRRect(4, 4, 8, 8));
}

TEST(ContextTransfers, MaskedWithoutAnEngineClipsThePlatformCopyToEachRectangle)
{
    Drawing drawing;
    KRMemoryOffscreen source(4, 4);
    FillPattern(source);
    source.SetBlitMode(3);
    TKRRegion region;
    region.UnionRect(TKRRect(0, 0, 4, 4));
    region.UnionRect(TKRRect(10, 12, 15, 16));
    drawing.context->SetClipRegion(&region);
    // Clearing here keeps whatever was recorded during setup out of the counts below.
    drawing.context->ClearCalls();
    drawing.context->DrawOffscreenMasked(source.GetPixelMapConst(), TKRRect(0, 0, 4, 4),
                                         TKRRect(1, 1, 5, 5), TKRRect(0, 0, 20, 20), nullptr, false,
                                         false);
    // Each copy runs with the context clipped to its rectangle.
    std::vector<std::string> clips = drawing.context->CallsNamed("ClipToRect");
    // There is one clip per rectangle and none for restoring, since the region is put back through
    // AdoptClipRegion instead.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0], "ClipToRect([0 0 4 4])");
    EXPECT_EQ(clips[1], "ClipToRect([10 12 15 16])");
    // The saver gives a copy of the region back each time.
    EXPECT_EQ(drawing.context->Count("AdoptClipRegion"), 2);
    ASSERT_NE(drawing.context->GetClipRegion(false), nullptr);
    TKRRect regionBounds(0, 0, 0, 0);
    drawing.context->GetClipRegion(false)->GetBounds(regionBounds);
    // These are the bounds of both rectangles together. A context still clipped to the last one
    // would report [10 12 15 16].
    EXPECT_EQ(regionBounds, TKRRect(0, 0, 15, 16));
    // The second rectangle misses the destination [1 1 5 5], but its copy is still issued and left
    // to the clip, so the count is 2.
    EXPECT_EQ(source.copyCount, 2);
    EXPECT_EQ(drawing.target.Pixel32(1, 1), PatternAt(0, 0));
    EXPECT_EQ(source.GetBlitMode(), 3u);

    // A pixel map that belongs to no offscreen draws nothing.
    TKRPixelBufferInfo loose = *source.GetPixelMapConst();
    // Without an engine the copy is made by the offscreen that owns the map, so a map with no
    // owner has nothing to copy through. Only this local copy of the map is changed.
    loose.owner = nullptr;
    drawing.target.Fill32(0);
    drawing.context->DrawOffscreenMasked(&loose, TKRRect(0, 0, 4, 4), TKRRect(1, 1, 5, 5),
                                         TKRRect(0, 0, 20, 20), nullptr, false, false);
    EXPECT_EQ(Changed(drawing.target, 0), TKRRect(0, 0, 0, 0));
}

TEST(ContextTransfers, APackedMaskInTheColour)
{
    Drawing drawing(8, 8, 0xFF000000);
    // Two by two, every value 0: the full colour.
    const uint8_t packed[] = {0xFD, 0x00};
    const TKRPackedMask mask = {2, 2, packed, sizeof packed};
    TKRPixelFX engine;
    // The origin differs in x and y so that swapping the two would show.
    drawing.context->SetOrigin(TKRPoint(3, 4));
    drawing.context->DrawPixelMapWithColor(&mask, TKRRect(0, 0, 2, 2), TKRRect(0, 0, 2, 2),
                                           TKRColorRGB16(0x12FF, 0x3400, 0x56AA), &engine,
                                           TKRRect(0, 0, 0, 0));
    EXPECT_EQ(engine.clipRect, TKRRect(0, 0, 8, 8));
    // Each 16-bit channel is reduced to its high byte: 0x12FF gives 0x12, not a rounded 0x13. The
    // mask leaves alpha out of the comparison.
    EXPECT_EQ(drawing.target.Pixel32(3, 4) & 0x00FFFFFF, 0x123456u);
    EXPECT_EQ(drawing.target.Pixel32(4, 5) & 0x00FFFFFF, 0x123456u);
    EXPECT_EQ(Changed(drawing.target, 0xFF000000), TKRRect(3, 4, 5, 6));
    // A clip at the origin limits it.
    drawing.target.Fill32(0xFF000000);
    drawing.context->DrawPixelMapWithColor(&mask, TKRRect(0, 0, 2, 2), TKRRect(0, 0, 2, 2),
                                           TKRColorRGB16(0xFF00, 0, 0), &engine,
                                           TKRRect(0, 0, 1, 1));
    // The clip [0 0 1 1] moves with the origin to [3 4 4 5], which leaves one of the four pixels.
    EXPECT_EQ(engine.clipRect, TKRRect(3, 4, 4, 5));
    EXPECT_EQ(Changed(drawing.target, 0xFF000000), TKRRect(3, 4, 4, 5));
}

// An engine whose effect routine records what it was given.
class RecordingFX : public TKRPixelFX {
public:
    // The parameters are stored by value, because the caller's structure can be filled again for
    // the next rectangle.
    std::vector<TKRPixelEffectParams> seen;
    // The engine's clip is noted during each call, since a later rectangle overwrites it.
    std::vector<TKRRect> clips;
    bool Record(TKRPixelEffectParams* params)
    {
        seen.push_back(*params);
        clips.push_back(clipRect);
        return true;
    }
};

TEST(ContextTransfers, AnEffectRunsOnceWithTheLimitedClip)
{
    Drawing drawing;
    RecordingFX engine;
    // The cast turns a pointer to a derived member into the base engine's routine type. Calling it
    // is valid only on an engine that really is a RecordingFX, as the one here is.
    const auto routine = static_cast<KRPixelEffectRoutine>(&RecordingFX::Record);
    TKRPixelEffectParams params;
    drawing.context->SetOrigin(TKRPoint(2, 3));
    drawing.context->ApplyPixelEffect(&engine, TKRRect(5, 5, 30, 30), TKRRect(0, 0, 10, 10),
                                      routine, &params);
    ASSERT_EQ(engine.seen.size(), 1u);
    EXPECT_EQ(engine.seen[0].targetMap, drawing.target.GetPixelMapConst());
    // With the origin (2, 3) the clip becomes [7 8 32 33] and the destination [2 3 12 13]; they
    // overlap in [7 8 12 13].
    EXPECT_EQ(engine.seen[0].clip, TKRRect(7, 8, 12, 13));
    EXPECT_EQ(engine.seen[0].destination, TKRRect(2, 3, 12, 13));
    // The engine already holds the same clip when the routine starts, so a routine may use either
    // one.
    EXPECT_EQ(engine.clips[0], TKRRect(7, 8, 12, 13));

    // Once per rectangle of the clip region; rectangles that leave nothing are skipped.
    engine.seen.clear();
    TKRRegion region;
    region.UnionRect(TKRRect(0, 0, 4, 4));
    region.UnionRect(TKRRect(8, 10, 11, 12));
    region.UnionRect(TKRRect(40, 40, 44, 44));
    drawing.context->SetClipRegion(&region);
    drawing.context->ApplyPixelEffect(&engine, TKRRect(5, 5, 30, 30), TKRRect(0, 0, 10, 10),
                                      routine, &params);
    ASSERT_EQ(engine.seen.size(), 2u);
    // With a region set, its rectangles replace the clip argument: [0 0 4 4] is cut only by the
    // destination [2 3 12 13]. The moved clip [7 8 32 33] would have left nothing of it.
    EXPECT_EQ(engine.seen[0].clip, TKRRect(2, 3, 4, 4));
    EXPECT_EQ(engine.seen[1].clip, TKRRect(8, 10, 11, 12));

    // Nothing without a target.
    engine.seen.clear();
    drawing.context->DetachTargetOffscreen();
    drawing.context->ApplyPixelEffect(&engine, TKRRect(5, 5, 30, 30), TKRRect(0, 0, 10, 10),
                                      routine, &params);
    EXPECT_TRUE(engine.seen.empty());
}

TEST(ContextTransfers, TheTargetsPixelMapAndReleasingReferences)
{
    Drawing drawing;
    const TKRPixelBufferInfo* map = nullptr;
    drawing.context->GetTargetPixelMap(map);
    EXPECT_EQ(map, drawing.target.GetPixelMapConst());
    drawing.context->DetachTargetOffscreen();
    // The variable still holds the earlier map, so the check below proves that it is set to null
    // and not merely left alone.
    drawing.context->GetTargetPixelMap(map);
    EXPECT_EQ(map, nullptr);

    auto* held = new KRRecordingContext;
    // The new object starts with one reference and this adds a second: one for
    // ReleaseTargetOffscreenRef to drop, one for the final Release.
    held->AddRef();
    IKRUnknown* object = static_cast<IKRGraphicContext*>(held);
    // The pointer is passed by reference: the call drops one reference and sets the caller's
    // variable to null.
    EXPECT_EQ(drawing.context->ReleaseTargetOffscreenRef(1, 2, object), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(held->Release(), 0u); // the first reference was the last one left
    // The variable is null by now, so this also shows that the call accepts a null object and
    // still returns 0.
    EXPECT_EQ(drawing.context->ReleaseTargetOffscreenRef(0, 0, object), 0);
}

} // namespace
