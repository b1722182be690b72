// Inversion, scrolling, copies, fills and the comparison of map descriptions.
#include <gtest/gtest.h>

#include <vector>

#include "KRPixelFX.h"
#include "support/KRTestPixelMap.h"

namespace krpixelmaputilstest {

using Map = TKRTestPixelMap;

// Runs the pixel map routines over tables of small cases and compares the result with values
// worked out from the pixels as they were before. A case builds fresh maps, often once top-down
// and once bottom-up, fills them, calls one routine and reads back through Get or Pixels, which go
// by visual rows whatever the storage order. The last two tests compare and convert map
// descriptions instead. kWide spans the signed 16-bit range, so as a clip it cuts nothing off
// these maps.
const TKRRect kWide(-32768, -32768, 32767, 32767);

// The top byte is x * 40 + y, distinct across the maps used here, and the low byte is 3x + y, so
// direct neighbours still differ after masking to 8 bits. For x = 1, y = 2 the parts are 42 and
// 0x070605, giving 0x2A070605.
uint32_t Pattern(int32_t x, int32_t y)
{
    return 0x01000000u * uint32_t(x * 40 + y) + x * 0x010203 + y * 0x30201;
}

TEST(PixelMapUtils, InvertPixels)
{
    const TKRRect none(0, 0, 0, 0), whole(0, 0, 5, 4);
    const struct {
        const char* name;
        uint32_t depth;
        bool hasRect;
        TKRRect rect, clip;
        // The result does not tell whether pixels changed: a rectangle outside the map returns
        // false, one inside the map but outside the clip returns true with nothing changed.
        bool colourFlag, alphaFlag, result;
        // In visual coordinates. For the cut case, {-3, 1, 4, 9} meets the 5 by 4 map in {0, 1, 4,
        // 4}, and the clip {1, 0, 5, 3} leaves {1, 1, 4, 3}.
        TKRRect changed;
        uint32_t bits; // xor of a changed pixel
    } cases[] = {
        // clang-format off
        {"both flags clear", 32, false, {}, kWide, false, false, false, none, 0},
        {"alpha", 32, false, {}, kWide, false, true, true, whole, 0xFF000000},
        {"colour", 32, false, {}, kWide, true, false, true, whole, 0x00FFFFFF},
        {"colour and alpha", 32, false, {}, kWide, true, true, true, whole, 0xFFFFFFFF},
        {"8 bits ignore the flags", 8, false, {}, kWide, false, false, true, whole, 0xFF},
        {"rectangle outside the map", 32, true, {5, 0, 9, 4}, kWide, true, true, false, none, 0},
        {"rectangle outside the clip", 32, true, {0, 0, 2, 2}, {3, 0, 5, 4}, true, true, true, none,
         0},
        {"rectangle cut by map and clip", 32, true, {-3, 1, 4, 9}, {1, 0, 5, 3}, true, false, true,
         {1, 1, 4, 3}, 0x00FFFFFF},
        {"no rectangle, the clip still applies", 8, false, {}, {0, 0, 2, 1}, true, true, true, {0,
         0, 2, 1}, 0xFF},
        // A 16-bit row is half as long as the 32-bit row it would be taken for.
        {"16 bits refused", 16, false, {}, kWide, true, true, false, none, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        for (bool topDown : {true, false}) {
            Map map(5, 4, c.depth, topDown, 4);
            // Masked to the depth, so that Get can return exactly what was stored. 32 bits need
            // their own branch, since shifting a 32-bit 1 by 32 is undefined.
            map.Fill([&](int32_t x, int32_t y) {
                return Pattern(x, y) & (c.depth == 32 ? ~0u : (1u << c.depth) - 1);
            });
            const std::vector<uint32_t> before = map.Pixels();
            TKRPixelFX fx;
            // The clip is a member and not an argument, so it has to be set before the call; a new
            // TKRPixelFX per pass keeps it out of the next case.
            fx.clipRect = c.clip;
            EXPECT_EQ(fx.InvertPixels(map.Info(), c.hasRect ? &c.rect : nullptr, c.colourFlag,
                                      c.alphaFlag),
                      c.result)
                << c.name;
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 5; ++x) {
                    const uint32_t old = before[y * 5 + x];
                    EXPECT_EQ(map.Get(x, y),
                              c.changed.Contains(TKRPoint(x, y)) ? old ^ c.bits : old)
                        << c.name << " at " << x << "," << y;
                }
            EXPECT_TRUE(map.OutsideIntact()) << c.name;
            // Twice restores.
            fx.InvertPixels(map.Info(), c.hasRect ? &c.rect : nullptr, c.colourFlag, c.alphaFlag);
            EXPECT_EQ(map.Pixels(), before) << c.name;
        }
    }
}

TEST(PixelMapUtils, ScrollPixelsMovesRowsWithoutSmear)
{
    // rect is the block to move. Moves by one row overlap their own source, so the copy order
    // matters: going down from the top, row 2 would overwrite row 3 before row 3 is read, and
    // smear through the block. Direction and storage order each turn the right copy order round,
    // so both are varied.
    const struct {
        const char* name;
        uint32_t depth;
        TKRRect rect;
        int32_t dx, dy;
        bool result;
    } cases[] = {
        // clang-format off
        {"ten rows down by one", 32, {0, 2, 6, 12}, 0, 1, true},
        {"ten rows up by one", 32, {0, 2, 6, 12}, 0, -1, true},
        {"8 bits down by one", 8, {1, 2, 5, 12}, 0, 1, true},
        {"8 bits up by one", 8, {1, 2, 5, 12}, 0, -1, true},
        {"right by one", 32, {0, 0, 6, 14}, 1, 0, true},
        {"left by two, up by three", 16, {1, 3, 6, 10}, -2, -3, true},
        {"whole map down past its end", 32, {0, 0, 6, 14}, 0, 3, true},
        {"off the map", 32, {0, 0, 6, 14}, 0, 14, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        for (bool topDown : {true, false}) {
            Map map(6, 14, c.depth, topDown, 4);
            map.Fill([&](int32_t x, int32_t y) {
                return Pattern(x, y) & (c.depth == 32 ? ~0u : (1u << c.depth) - 1);
            });
            const std::vector<uint32_t> before = map.Pixels();
            TKRPixelFX fx;
            EXPECT_EQ(fx.ScrollPixels(map.Info(), &c.rect, c.dx, c.dy), c.result) << c.name;
            const TKRRect bounds(0, 0, 6, 14);
            for (int32_t y = 0; y < 14; ++y)
                for (int32_t x = 0; x < 6; ++x) {
                    // Works backwards from the destination. With dx = -2 and dy = -3, the pixel
                    // now at (0, 0) came from (2, 3).
                    const TKRPoint from(x - c.dx, y - c.dy);
                    const bool moved = bounds.Contains(from) && c.rect.Contains(from);
                    // Positions the block does not reach keep their old value, and so does the
                    // strip it leaves: after ten rows down by one, row 3 holds old row 2 and row 2
                    // is unchanged.
                    const uint32_t expected =
                        moved ? before[from.y * 6 + from.x] : before[y * 6 + x];
                    ASSERT_EQ(map.Get(x, y), expected)
                        << c.name << " top-down " << topDown << " at " << x << "," << y;
                }
            EXPECT_TRUE(map.OutsideIntact()) << c.name;
        }
    }
    Map map(4, 4, 32);
    TKRPixelFX fx;
    EXPECT_TRUE(fx.ScrollPixels(map.Info(), nullptr, 0, 0));
    EXPECT_FALSE(fx.ScrollPixels(nullptr, nullptr, 0, 1));
}

TEST(PixelMapUtils, FillPixelMap)
{
    const struct {
        const char* name;
        int32_t width;
        uint32_t depth;
        // slack is the spare bytes after each row; a pixelBytes of 0 leaves the pixel step to the
        // depth. Three 8-bit pixels and 5 spare bytes make an 8-byte row, seven without slack an
        // odd one, so the fill cannot count on whole words.
        int32_t slack, pixelBytes;
        uint32_t stored;
    } cases[] = {
        // clang-format off
        {"3 pixels of 8 bits", 3, 8, 5, 0, 0x78},
        {"8 bits without slack", 7, 8, 0, 0, 0x78},
        {"3 pixels of 16 bits", 3, 16, 2, 0, 0x5678},
        {"16 bits without slack", 5, 16, 0, 0, 0x5678},
        {"32 bits", 3, 32, 4, 0, 0x12345678},
        {"32 bits without slack", 3, 32, 0, 0, 0x12345678},
        {"8 bits in 4-byte pixels", 3, 8, 0, 4, 0x78},
        // clang-format on
    };
    for (const auto& c : cases) {
        for (bool topDown : {true, false}) {
            Map map(c.width, 4, c.depth, topDown, c.slack, c.pixelBytes);
            KRFillPixelMap(map.Info(), 0x12345678);
            for (uint32_t p : map.Pixels())
                ASSERT_EQ(p, c.stored) << c.name;
            EXPECT_TRUE(map.OutsideIntact()) << c.name;
        }
    }
    // 24 bits is a depth the fill leaves alone: the six pixels keep the zero they start with.
    Map odd(3, 2, 24);
    KRFillPixelMap(odd.Info(), 0x12345678);
    EXPECT_EQ(odd.Pixels(), std::vector<uint32_t>(6, 0));
    KRFillPixelMap(nullptr, 1);
}

TEST(PixelMapUtils, CopyPixelRect)
{
    Map src(6, 5, 32, false, 4);
    src.Fill(Pattern);
    const struct {
        const char* name;
        TKRRect dstRect;
        // The source pixel that belongs at the top left of dstRect, even when it lies outside the
        // source. With {1, 1, 5, 4} and (-2, -1), destination pixel (4, 2) takes source pixel (1,
        // 0), so clipping one side must shift the other equally.
        TKRPoint srcPoint;
    } cases[] = {
        // clang-format off
        {"inside both", {2, 0, 5, 2}, {1, 1}},
        {"destination past its map", {3, 2, 9, 9}, {0, 0}},
        {"source block past its map", {0, 0, 4, 4}, {4, 3}},
        {"source block before its map", {1, 1, 5, 4}, {-2, -1}},
        {"nothing in common", {0, 0, 2, 2}, {10, 10}},
        // clang-format on
    };
    for (const auto& c : cases) {
        Map dst(5, 4, 32, true, 8);
        KRCopyPixelRect(dst.Info(), &c.dstRect, src.Info(), &c.srcPoint);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const TKRPoint from(x - c.dstRect.left + c.srcPoint.x,
                                    y - c.dstRect.top + c.srcPoint.y);
                const bool copied =
                    c.dstRect.Contains(TKRPoint(x, y)) && TKRRect(0, 0, 6, 5).Contains(from);
                EXPECT_EQ(dst.Get(x, y), copied ? src.Get(from.x, from.y) : 0u)
                    << c.name << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.OutsideIntact()) << c.name;
    }
    // Pixel by pixel between different pixel steps; nothing when a pixel does not fit.
    Map wideBytes(4, 2, 8, true, 0, 4), bytes(4, 2, 8, false, 3), words(4, 2, 32);
    // Gives 1 to 4 and 11 to 14: all fit in 8 bits and none is 0, the value of an untouched pixel.
    wideBytes.Fill([](int32_t x, int32_t y) { return uint32_t(x + 10 * y + 1); });
    const TKRRect all(0, 0, 4, 2);
    const TKRPoint origin(0, 0);
    KRCopyPixelRect(bytes.Info(), &all, wideBytes.Info(), &origin);
    EXPECT_EQ(bytes.Pixels(), wideBytes.Pixels());
    EXPECT_TRUE(bytes.OutsideIntact());
    // words was not filled, so a copy that went ahead would replace the values with zeros.
    KRCopyPixelRect(bytes.Info(), &all, words.Info(), &origin);
    EXPECT_EQ(bytes.Pixels(), wideBytes.Pixels());
    EXPECT_TRUE(bytes.OutsideIntact());
}

TEST(PixelMapUtils, CopyPixelMap)
{
    const struct {
        const char* name;
        int32_t srcWidth, srcHeight, srcSlack, srcBytes;
        bool srcTopDown;
        int32_t dstWidth, dstHeight, dstSlack, dstBytes;
        bool dstTopDown;
        uint32_t depth;
    } cases[] = {
        // clang-format off
        {"gapless maps, one block", 4, 3, 0, 0, true, 4, 3, 0, 0, true, 32},
        {"rows of both orders", 4, 3, 4, 0, false, 4, 3, 8, 0, true, 32},
        {"16 bits", 5, 3, 2, 0, true, 5, 3, 0, 0, false, 16},
        {"destination larger", 3, 2, 0, 0, true, 5, 4, 0, 0, true, 32},
        {"destination smaller", 5, 4, 4, 0, false, 3, 2, 0, 0, true, 32},
        {"pixel steps differ", 4, 3, 0, 4, true, 4, 3, 1, 0, false, 8},
        {"three-byte pixels", 4, 2, 1, 0, true, 4, 2, 3, 0, false, 24},
        // clang-format on
    };
    for (const auto& c : cases) {
        Map src(c.srcWidth, c.srcHeight, c.depth, c.srcTopDown, c.srcSlack, c.srcBytes);
        Map dst(c.dstWidth, c.dstHeight, c.depth, c.dstTopDown, c.dstSlack, c.dstBytes);
        const uint32_t mask = c.depth == 32 ? ~0u : (1u << c.depth) - 1;
        src.Fill([&](int32_t x, int32_t y) { return Pattern(x, y) & mask; });
        KRCopyPixelMap(dst.Info(), src.Info());
        for (int32_t y = 0; y < c.dstHeight; ++y)
            for (int32_t x = 0; x < c.dstWidth; ++x) {
                // The maps are lined up at their top left visual corner and only the shared area
                // is copied: 3 by 2 into 5 by 4 fills six pixels and leaves fourteen at 0.
                const bool copied = x < c.srcWidth && y < c.srcHeight;
                EXPECT_EQ(dst.Get(x, y), copied ? src.Get(x, y) : 0u)
                    << c.name << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.OutsideIntact()) << c.name;
    }
}

TEST(PixelMapUtils, SameFormatAndLayout)
{
    // b repeats a; the others differ from it in row order (c), slack (d), depth (e), width (f) or
    // height (g). The 12 spare bytes of e bring it to the row length of a: 4 * 1 + 12 = 4 * 4.
    Map a(4, 3, 32), b(4, 3, 32, true, 0), c(4, 3, 32, false), d(4, 3, 32, true, 4),
        e(4, 3, 8, true, 12), f(5, 3, 32), g(4, 2, 32);
    EXPECT_TRUE(TKRPixelFX::HaveSameFormat(a.Info(), b.Info()));
    EXPECT_TRUE(TKRPixelFX::HaveSameFormat(a.Info(), c.Info()));
    EXPECT_TRUE(TKRPixelFX::HaveSameFormat(a.Info(), f.Info()));
    EXPECT_FALSE(TKRPixelFX::HaveSameFormat(a.Info(), e.Info()));
    EXPECT_FALSE(TKRPixelFX::HaveSameFormat(a.Info(), nullptr));
    TKRPixelBufferInfo invalid = *b.Info();
    invalid.valid = 0;
    EXPECT_FALSE(TKRPixelFX::HaveSameFormat(a.Info(), &invalid));
    TKRPixelBufferInfo wider = *b.Info();
    wider.bytesPerPixel = 8;
    EXPECT_FALSE(TKRPixelFX::HaveSameFormat(a.Info(), &wider));

    // Layout is the stricter comparison: c and f have the same format as a, but fail here.
    EXPECT_TRUE(TKRPixelFX::HaveSameLayout(a.Info(), b.Info()));
    EXPECT_FALSE(TKRPixelFX::HaveSameLayout(a.Info(), c.Info())); // row order
    EXPECT_FALSE(TKRPixelFX::HaveSameLayout(a.Info(), d.Info())); // row bytes
    EXPECT_FALSE(TKRPixelFX::HaveSameLayout(a.Info(), e.Info())); // depth, same row bytes
    EXPECT_FALSE(TKRPixelFX::HaveSameLayout(a.Info(), f.Info()));
    EXPECT_FALSE(TKRPixelFX::HaveSameLayout(a.Info(), g.Info()));
    EXPECT_FALSE(TKRPixelFX::HaveSameLayout(nullptr, b.Info()));
}

TEST(PixelMapUtils, ToStorageRect)
{
    Map bottomUp(10, 10, 32, false), topDown(10, 10, 32);
    // Converted in place. In a map of 10 rows top and bottom swap roles: the new top is 10 - 3 = 7
    // and the new bottom 10 - 0 = 10, while left and right stay.
    TKRRect r(0, 0, 10, 3);
    TKRPixelFX::ToStorageRect(bottomUp.Info(), &r);
    EXPECT_EQ(r, TKRRect(0, 7, 10, 10));
    TKRRect s(2, 1, 5, 4);
    TKRPixelFX::ToStorageRect(topDown.Info(), &s);
    EXPECT_EQ(s, TKRRect(2, 1, 5, 4));
    // Storage row 7 of a bottom-up map is visual row 2: the mirror maps rows both ways.
    Map map(2, 10, 32, false);
    map.Set(0, 2, 0xABCDEF01);
    TKRRect row(0, 2, 1, 3);
    TKRPixelFX::ToStorageRect(map.Info(), &row);
    EXPECT_EQ(row.top, 7);
    uint32_t stored;
    // A row is 2 pixels of 4 bytes, so storage row 7 starts 56 bytes after base.
    std::memcpy(&stored, static_cast<uint8_t*>(map.Info()->base) + row.top * 8, 4);
    EXPECT_EQ(stored, 0xABCDEF01u);
}

} // namespace krpixelmaputilstest
