/*
 * Checks how pixel maps are built and how they find and copy their pixels. A map owns its block,
 * wraps memory described elsewhere, or views part of another map through that map's row step, so
 * writes to a view show up in the wrapped pixels. The tests fill a TKRTestPixelMap with known
 * values, work through maps or views on it, then compare every pixel with the expected one and
 * check the bytes around them. Many cases run top-down and bottom-up, since the sign of the row
 * step decides where a row lies and which way a copy must run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CPixelMap.h"
#include "support/KRTestPixelMap.h"

namespace {

// In 32 bits this gives every position of these small maps its own value, column in the top byte
// and row in the next, so a pixel from the wrong place is recognised. Adding 1 keeps both bytes
// from being 0.
uint32_t Mark(int x, int y) { return 0x01000000u * (x + 1) + 0x00010000u * (y + 1) + 0x5A; }

TEST(CPixelMap, ConstructorsFromRectanglesDescriptionsAndWraps)
{
    CPixelMap<uint32_t> none;
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.base, nullptr);
    EXPECT_FALSE(none.ownsPixels);

    CPixelMap<uint32_t> owned(CPixelRect(10, 20, 13, 25)); // top, left, bottom, right
    EXPECT_TRUE(owned.valid);
    EXPECT_TRUE(owned.ownsPixels);
    EXPECT_EQ(owned.width, 5);
    EXPECT_EQ(owned.height, 3);
    EXPECT_EQ(owned.rowBytes, 20u);
    EXPECT_EQ(owned.rowStep, 20);
    EXPECT_TRUE(owned.topDown);
    EXPECT_EQ(owned.depth, 32u);
    EXPECT_EQ(owned.bytesPerPixel, 4u);
    EXPECT_NE(owned.base, nullptr);
    // Edges may be negative: 2 - -2 = 4 rows. Three 2-byte pixels take 6 bytes, so owned rows are
    // not padded to a multiple of 4.
    CPixelMap<uint16_t> owned16(CPixelRect(-2, 0, 2, 3));
    EXPECT_EQ(owned16.height, 4);
    EXPECT_EQ(owned16.rowBytes, 6u);
    EXPECT_EQ(owned16.depth, 16u);

    // Inverted either way: 0 x 0 and no pixels.
    for (const CPixelRect& r : {CPixelRect(0, 5, 4, 2), CPixelRect(0, 0, -4, 3)}) {
        CPixelMap<uint8_t> inverted(r);
        // A map can be valid and still have a null base, so valid alone does not mean there are
        // pixels to read.
        EXPECT_TRUE(inverted.valid);
        EXPECT_EQ(inverted.width, 0);
        EXPECT_EQ(inverted.height, 0);
        EXPECT_EQ(inverted.base, nullptr);
    }

    TKRTestPixelMap pixels(6, 4, 32, false, 8);
    // No object lives at this address: the pointer may be compared but not followed. It is cleared
    // again before the description is copied below.
    pixels.Info()->owner = reinterpret_cast<TKROffscreen*>(0x1234);
    CPixelMap<uint32_t> wrapped(pixels.Info());
    EXPECT_TRUE(wrapped.valid);
    EXPECT_FALSE(wrapped.ownsPixels);
    EXPECT_EQ(wrapped.base, pixels.Info()->base);
    // Six 4-byte pixels and 8 bytes of padding make 32, negative because the rows are stored from
    // the bottom up.
    EXPECT_EQ(wrapped.rowStep, -32);
    EXPECT_EQ(wrapped.owner, reinterpret_cast<TKROffscreen*>(0x1234));
    pixels.Info()->owner = nullptr;
    // The cast picks the constructor that takes a description.
    CPixelMap<uint32_t> fromNull(static_cast<const TKRPixelBufferInfo*>(nullptr));
    EXPECT_FALSE(fromNull.valid);
    // A copy is marked invalid, so the description inside pixels stays usable.
    TKRPixelBufferInfo invalid = *pixels.Info();
    invalid.valid = 0;
    EXPECT_FALSE(CPixelMap<uint32_t>(&invalid).valid);

    // Left unset, since only addresses within it are compared: row 2 starts at 2 x 4 = 8.
    uint8_t glyph[12];
    CPixelMap<uint8_t> mask(3, 4, glyph);
    EXPECT_EQ(mask.width, 4);
    EXPECT_EQ(mask.height, 3);
    EXPECT_EQ(mask.rowBytes, 4u);
    EXPECT_EQ(mask.Row(2), glyph + 8);
    EXPECT_FALSE(mask.ownsPixels);
}

TEST(CPixelMap, ViewsFindTheirRowsInBothRowOrders)
{
    for (bool topDown : {true, false}) {
        TKRTestPixelMap pixels(7, 5, 32, topDown, 12);
        pixels.Fill([](int32_t x, int32_t y) { return Mark(x, y); });
        CPixelMap<uint32_t> whole(pixels.Info());
        // The view of (2, 1) .. (6, 4) given around an origin of (10, 20).
        CPixelMap<uint32_t> view(whole, TKRPoint(10, 20), CPixelRect(21, 12, 24, 16));
        // Columns 12 to 16 less the origin's 10 are 2 to 6, and rows 21 to 24 less 20 are 1 to 4,
        // with the right and bottom edges left out.
        ASSERT_EQ(view.width, 4);
        ASSERT_EQ(view.height, 3);
        EXPECT_EQ(view.topDown, whole.topDown);
        // The view keeps the whole map's stride, not 4 pixels' worth, or its second row would
        // start in the wrong place.
        EXPECT_EQ(view.rowBytes, whole.rowBytes);
        EXPECT_FALSE(view.ownsPixels);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(view.Row(y)[x], Mark(x + 2, y + 1)) << topDown << " " << x << "," << y;
        // Pixel operations on the view change its pixels only.
        view.Fill(0xCAFEF00D);
        view.InvertColors();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
                // Inverting flips the three colour bytes, FE F0 0D to 01 0F F2, and keeps the top
                // byte CA.
                ASSERT_EQ(pixels.Get(x, y), inside ? 0xCA010FF2u : Mark(x, y)) << x << "," << y;
            }
        EXPECT_TRUE(pixels.OutsideIntact());
        // An inverted rectangle views nothing.
        CPixelMap<uint32_t> empty(whole, TKRPoint(0, 0), CPixelRect(3, 3, 2, 4));
        EXPECT_EQ(empty.width, 0);
        EXPECT_EQ(empty.height, 0);
        empty.Fill(0);
        EXPECT_EQ(pixels.Get(3, 3), 0xCA010FF2u);
    }
}

TEST(CPixelMap, OverlapsComparesLowestAndHighestPixelAddresses)
{
    for (bool topDown : {true, false}) {
        TKRTestPixelMap pixels(6, 6, 32, topDown, 4);
        CPixelMap<uint32_t> whole(pixels.Info());
        // Rows 0 to 2, 3 to 5 and, for the middle view, 2 and 3, which share a row with each of
        // the others. Bottom-up, the top view has the higher addresses, so a comparison of base
        // pointers or row numbers alone would not do.
        CPixelMap<uint32_t> top(whole, TKRPoint(0, 0), CPixelRect(0, 0, 3, 6));
        CPixelMap<uint32_t> bottom(whole, TKRPoint(0, 0), CPixelRect(3, 0, 6, 6));
        CPixelMap<uint32_t> middle(whole, TKRPoint(0, 0), CPixelRect(2, 1, 4, 5));
        EXPECT_FALSE(top.Overlaps(bottom)) << topDown;
        EXPECT_FALSE(bottom.Overlaps(top)) << topDown;
        EXPECT_TRUE(top.Overlaps(middle)) << topDown;
        EXPECT_TRUE(middle.Overlaps(bottom)) << topDown;
        EXPECT_TRUE(bottom.Overlaps(middle)) << topDown;
        CPixelMap<uint32_t> owned(CPixelRect(0, 0, 3, 6));
        // Its rows are 24 bytes apart and those of the other map 28, so they count as separate.
        EXPECT_FALSE(owned.Overlaps(top)); // other row step
    }
}

// A copy onto the same pixels shifted by a row or a pixel either way, in both row
// orders, reproduces the source without smearing.
template <class T, int kDepth> void CopyShifted()
{
    for (bool topDown : {true, false}) {
        // Each pair is the shift in x, then in y.
        const int shifts[][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {2, -1}};
        for (const auto& s : shifts) {
            TKRTestPixelMap pixels(9, 8, kDepth, topDown, 6);
            pixels.Fill(
                [](int32_t x, int32_t y) { return Mark(x, y) & (kDepth == 16 ? 0xFFFF : ~0u); });
            // Taken before the copy, because the copy overwrites part of its own source.
            const std::vector<uint32_t> before = pixels.Pixels();
            CPixelMap<T> whole(pixels.Info());
            CPixelMap<T> from(whole, TKRPoint(0, 0), CPixelRect(2, 2, 6, 7));
            // Top and bottom move by s[1] and left and right by s[0], since CPixelRect takes the
            // vertical edge first. The largest shift, 2, ends at column 8, the last one, so the
            // target stays inside the map.
            CPixelMap<T> to(whole, TKRPoint(0, 0),
                            CPixelRect(2 + s[1], 2 + s[0], 6 + s[1], 7 + s[0]));
            ASSERT_TRUE(from.Overlaps(to));
            // Rows must be copied in the order that reads a source row before it is overwritten,
            // and that order reverses with the sign of the row step. A shift within one row poses
            // the same question for single pixels.
            from.CopyTo(to);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 9; ++x) {
                    // A target pixel came from the place one shift back: with shift 2, -1 the
                    // pixel (4, 1) takes the old (2, 2).
                    const int sx = x - s[0], sy = y - s[1];
                    const bool inside =
                        x >= 2 + s[0] && x < 7 + s[0] && y >= 2 + s[1] && y < 6 + s[1];
                    const uint32_t want = inside ? before[sy * 9 + sx] : before[y * 9 + x];
                    ASSERT_EQ(pixels.Get(x, y), want)
                        << kDepth << " " << topDown << " shift " << s[0] << "," << s[1] << " at "
                        << x << "," << y;
                }
            EXPECT_TRUE(pixels.OutsideIntact());
        }
    }
}

TEST(CPixelMap, CopyToOverlappingPixelsDoesNotSmear)
{
    CopyShifted<uint32_t, 32>();
    CopyShifted<uint16_t, 16>();
}

TEST(CPixelMap, CopyToSeparateMapsOfOtherRowOrders)
{
    TKRTestPixelMap a(5, 4, 32, true, 4), b(5, 4, 32, false, 0);
    a.Fill([](int32_t x, int32_t y) { return Mark(x, y); });
    // One map is padded and top-down, the other tight and bottom-up, so a single block copy could
    // not work: each row has to be found through its own map.
    CPixelMap<uint32_t> from(a.Info()), to(b.Info());
    from.CopyTo(to);
    EXPECT_EQ(b.Pixels(), a.Pixels());
    EXPECT_TRUE(b.OutsideIntact());
}

TEST(CPixelMap, CopyTiledRowWrapsBothWays)
{
    TKRTestPixelMap pixels(4, 3, 32, false, 4);
    pixels.Fill([](int32_t x, int32_t y) { return Mark(x, y); });
    CPixelMap<uint32_t> map(pixels.Info());
    // One element more than is copied, to catch a write past the count.
    std::vector<uint32_t> out(14, 0);
    // The row comes first, then the column. Both wrap upward: -2 + 3 = 1 and -1 + 4 = 3, where
    // C++'s % alone would leave them negative.
    map.CopyTiledRow(-2, -1, 13, out.data()); // row 1, starting at column 3
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(out[i], Mark((3 + i) % 4, 1)) << i;
    EXPECT_EQ(out[13], 0u);
    // An empty map copies nothing.
    CPixelMap<uint32_t> empty(CPixelRect(0, 0, 0, 0));
    // Must return before wrapping, since a remainder by a width of 0 is undefined. The values of
    // the previous copy stay in out.
    empty.CopyTiledRow(0, 0, 5, out.data());
    EXPECT_EQ(out[0], Mark(3, 1));

    TKRTestPixelMap small(4, 2, 16, true, 2);
    small.Fill([](int32_t x, int32_t y) { return uint32_t(100 * y + x); });
    CPixelMap<uint16_t> map16(small.Info());
    std::vector<uint16_t> out16(9, 0);
    // Row 3 of 2 wraps to row 1 and column -1 to 3: 100 x 1 + 3.
    map16.CopyTiledRow(3, -1, 9, out16.data());
    EXPECT_EQ(out16[0], 103); // column -1 is pixel 3
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(out16[i], 100 + (i - 1) % 4) << i;

    uint8_t glyph[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CPixelMap<uint8_t> mask(2, 4, glyph);
    uint8_t out8[10] = {};
    mask.CopyTiledRow(0, -1, 10, out8);
    const uint8_t want8[10] = {4, 1, 2, 3, 4, 1, 2, 3, 4, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out8[i], want8[i]) << i;
}

} // namespace
