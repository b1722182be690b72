// The checkerboard fill: squares of 16 or 4 pixels counted from an origin that may lie
// off the rectangle, clipped to the offscreen, and nothing for an offscreen that is not
// 32-bit.
#include <gtest/gtest.h>

#include <vector>

#include "KRCheckerboard.h"
#include "support/KRMemoryOffscreen.h"

namespace {

// The fill value marks pixels nobody has written, so a square painted outside the rectangle shows
// up in the comparison.
constexpr uint32_t kUntouched = 0x12345678;

// Works out the colour of one pixel by itself. The distance from the origin is cut into steps of 4
// pixels, and one bit of the combined step numbers picks grey or white.
uint32_t Expected(int32_t x, int32_t y, const TKRPoint& origin, bool small)
{
    // The subtraction is unsigned and wraps, so the squares keep alternating left of and above the
    // origin. With an origin at 2, x = 1 gives 0xFFFFFFFF and step 0x3FFFFFFF, whose low bits are
    // set, while x = 2 begins step 0.
    const uint32_t column = (uint32_t(x) - uint32_t(origin.x)) >> 2;
    const uint32_t row = (uint32_t(y) - uint32_t(origin.y)) >> 2;
    // Bit 0 of a step number flips every 4 pixels and bit 2 every 16. At (16, 0) the steps are 4
    // and 0, so the large pattern is grey; at (16, 16) the two 4s cancel and it is white.
    return ((column ^ row) & (small ? 1u : 4u)) ? KRCheckerboardGrey : KRCheckerboardWhite;
}

} // namespace

TEST(Checkerboard, SquaresFromTheOriginInsideTheClippedRectangle)
{
    struct {
        const char* name;
        TKRRect rect;
        TKRPoint origin;
        bool small;
    } const cases[] = {
        {"large at the corner", TKRRect(0, 0, 40, 30), TKRPoint(0, 0), false},
        {"small at the corner", TKRRect(0, 0, 40, 30), TKRPoint(0, 0), true},
        {"origin left and above", TKRRect(5, 7, 33, 29), TKRPoint(-13, -6), false},
        {"origin right and below, small", TKRRect(3, 2, 20, 25), TKRPoint(37, 41), true},
        {"rectangle past the edges", TKRRect(-10, -10, 100, 100), TKRPoint(2, 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRMemoryOffscreen offscreen(40, 30);
        offscreen.Fill32(kUntouched);
        KRFillCheckerboard(&offscreen, c.rect, c.origin, c.small);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                // Right and bottom are exclusive. The loops visit only the 40 by 30 offscreen, so
                // for the rectangle from -10 to 100 each visited pixel counts as inside.
                const bool inside =
                    x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                const uint32_t want = inside ? Expected(x, y, c.origin, c.small) : kUntouched;
                ASSERT_EQ(offscreen.Pixel32(x, y), want) << x << "," << y;
            }
    }
    // The square sizes themselves, at the origin: white, then grey one square on.
    KRMemoryOffscreen offscreen(40, 30);
    // These positions are written out by hand, so they check the sizes without leaning on
    // Expected.
    KRFillCheckerboard(&offscreen, TKRRect(0, 0, 40, 30), TKRPoint(0, 0), false);
    EXPECT_EQ(offscreen.Pixel32(15, 15), KRCheckerboardWhite);
    EXPECT_EQ(offscreen.Pixel32(16, 0), KRCheckerboardGrey);
    EXPECT_EQ(offscreen.Pixel32(16, 16), KRCheckerboardWhite);
    KRFillCheckerboard(&offscreen, TKRRect(0, 0, 40, 30), TKRPoint(0, 0), true);
    EXPECT_EQ(offscreen.Pixel32(3, 3), KRCheckerboardWhite);
    EXPECT_EQ(offscreen.Pixel32(4, 0), KRCheckerboardGrey);
    EXPECT_EQ(offscreen.Pixel32(0, 4), KRCheckerboardGrey);
}

TEST(Checkerboard, AnOffscreenOfAnotherDepthIsLeftAsItIs)
{
    KRMemoryOffscreen offscreen(8, 8, 8);
    const TKRPixelBufferInfo* map = offscreen.GetPixelMapConst();
    ASSERT_NE(map, nullptr);
    const auto* base = static_cast<const uint8_t*>(map->base);
    // The copy spans height times rowBytes, so bytes beyond the pixels of a row are compared too.
    const std::vector<uint8_t> before(base, base + size_t(map->height) * map->rowBytes);
    KRFillCheckerboard(&offscreen, TKRRect(0, 0, 8, 8), TKRPoint(0, 0), false);
    EXPECT_EQ(std::vector<uint8_t>(base, base + before.size()), before);
    // No offscreen at all is no fault either.
    KRFillCheckerboard(static_cast<TKROffscreen*>(nullptr), TKRRect(0, 0, 8, 8), TKRPoint(0, 0),
                       false);
}
