// Colour icons from 'CICN' resources laid out byte by byte, and their drawing.
#include <gtest/gtest.h>

#include <vector>

#include "KRByteSwapStream.h"
#include "KRColorIcon.h"
#include "KRGraphicContext.h"
#include "KRRect.h"
#include "KRResourceFile.h"
#include "support/KRColorIconBytes.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Width, height and channel count come first, then the planes for red, green, blue and mask, one
// value per pixel. The mask runs against alpha: 0 is opaque and 255 transparent.
const TIconPlanes kTwoByTwo = {
    2, 2, 4, {10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {0, 255, 1, 254}};

// Offscreens in plain memory and recording contexts replace the platform's, so the tests can read
// back pixels and calls.
const KRGraphicsFactories kMemoryFactories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext};

class ColorIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        // The factories are shared by the whole process, so the previous ones are kept here and
        // put back in TearDown.
        fBefore = KRSetGraphicsFactories(&kMemoryFactories);
    }
    void TearDown() override
    {
        KRSetGraphicsFactories(fBefore);
        // The file is deleted here, before the members go, so it is closed by the time fTmp is
        // destroyed.
        delete fFile;
    }
    // Icons are looked up by number alone, so a test has to call this before it makes one. It can
    // be called once per test, as fFile holds a single file.
    void Open(ResourceFileBuilder& b)
    {
        fFile = KROpenResourceImage(fTmp / "icons.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);
    }

    KRTempFolder fTmp;
    // Owned by the fixture from Open until TearDown; deleting it is harmless when a test never
    // opened one.
    TKRResourceFile* fFile = nullptr;
    const KRGraphicsFactories* fBefore = nullptr;
};

TEST_F(ColorIcon, ReadsThePlanesIntoBlueGreenRedAlpha)
{
    TIconPlanes noMask = kTwoByTwo;
    noMask.channels = 3;
    ResourceFileBuilder b;
    b.Add(FourCC("CICN"), 128, IconBytes(kTwoByTwo));
    b.Add(FourCC("CICN"), 129, IconBytes(noMask));
    Open(b);

    const TKRColorIcon icon(128);
    ASSERT_TRUE(icon.IsLoaded());
    EXPECT_TRUE(icon.HasMask());
    EXPECT_EQ(icon.GetWidth(), 2);
    EXPECT_EQ(icon.GetHeight(), 2);
    TKRRect bounds;
    icon.GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 2, 2));
    // Four bytes per pixel in the order blue, green, red, alpha. The first pixel takes 90, 50 and
    // 10 from the three planes, and alpha is 255 less the mask: 0 gives 255, 255 gives 0, 1 gives
    // 254 and 254 gives 1.
    const uint8_t golden[16] = {90, 50, 10, 255, 100, 60, 20, 0, 110, 70, 30, 254, 120, 80, 40, 1};
    ASSERT_NE(icon.GetPixels(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(icon.GetPixels(), icon.GetPixels() + 16),
              std::vector<uint8_t>(golden, golden + 16));

    // Three channels: the fourth plane is still there, but every pixel is opaque.
    const TKRColorIcon opaque(129);
    ASSERT_TRUE(opaque.IsLoaded());
    EXPECT_FALSE(opaque.HasMask());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(opaque.GetPixels()[4 * i + 3], 255) << i;
    // Byte 4 is the blue of the second pixel. Its mask of 255 would make it transparent in the
    // icon above, yet its colour is kept.
    EXPECT_EQ(opaque.GetPixels()[4], 100);
}

TEST_F(ColorIcon, AMissingResourceLeavesTheIconEmpty)
{
    ResourceFileBuilder b;
    b.Add(FourCC("CICN"), 128, IconBytes(kTwoByTwo));
    Open(b);
    TKRColorIcon icon(300);
    EXPECT_FALSE(icon.IsLoaded());
    EXPECT_EQ(icon.GetPixels(), nullptr);

    KRRecordingContext context;
    icon.Draw(&context, 0, 0, false);
    // An empty rectangle would match an icon of no size, so the size comparison alone can't be
    // what stops the drawing.
    icon.DrawInRect(&context, TKRRect(0, 0, 0, 0), true);
    EXPECT_TRUE(context.Calls().empty());
}

// Each broken resource is tried twice: by number, where the icon just stays unloaded, and through
// Read, which returns the error code.
TEST_F(ColorIcon, MalformedHeadersAreBadFormatWithoutPixels)
{
    std::vector<uint8_t> shortPlanes = IconBytes(kTwoByTwo);
    shortPlanes.pop_back();
    // 0x8000 times 0x8000 times 4 is 2 to the power 32, which is 0 in 32 bits. A size worked out
    // that way would seem to fit into any resource.
    std::vector<uint8_t> huge = IconBytes({0x8000, 0x8000, 4, {}, {}, {}, {}});
    std::vector<uint8_t> shortHeader = IconBytes(kTwoByTwo);
    shortHeader.resize(12);
    // This size, 2 to the power 30, does fit into 32 bits, so only a comparison with the bytes
    // really present can reject it.
    std::vector<uint8_t> wide = IconBytes({0x4000, 0x4000, 4, {1, 2, 3, 4}, {}, {}, {}});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"width -1", IconBytes({-1, 2, 4, {}, {}, {}, {}})},
        {"height -1", IconBytes({2, -1, 4, {}, {}, {}, {}})},
        {"0x8000 by 0x8000", huge},
        {"0x4000 by 0x4000 in a few bytes", wide},
        {"planes one byte short", shortPlanes},
        {"header cut short", shortHeader},
    };
    ResourceFileBuilder b;
    // Numbers are given in the order of the cases, and the second loop starts at 200 again to
    // match them up.
    int16_t id = 200;
    for (const auto& c : cases)
        b.Add(FourCC("CICN"), id++, c.bytes);
    Open(b);

    id = 200;
    for (const auto& c : cases) {
        TKRColorIcon icon(id++);
        EXPECT_FALSE(icon.IsLoaded()) << c.name;
        EXPECT_EQ(icon.GetPixels(), nullptr) << c.name;

        // The case is constant, so the stream gets a copy that it may change and that lives until
        // the reading is done.
        std::vector<uint8_t> bytes = c.bytes;
        TKRByteSwapStream stream(bytes.data(), int32_t(bytes.size()), KRTranscoderMacRoman, 1);
        EXPECT_EQ(icon.Read(stream), KRCode(0x80010024)) << c.name;
        EXPECT_EQ(icon.GetPixels(), nullptr) << c.name;
    }
}

// A 4 × 4 grey target, the icon drawn at (1, 1).
struct TTarget {
    // Declared before the context that draws into it, so it is destroyed after it.
    KRMemoryOffscreen offscreen;
    KRRecordingContext context;
    TTarget() : offscreen(4, 4)
    {
        offscreen.Fill32(0xFF808080);
        context.SetTargetOffscreen(&offscreen);
    }
    // Runs before either member is destroyed, so the context no longer refers to the offscreen by
    // then.
    ~TTarget() { context.DetachTargetOffscreen(); }
};

TEST_F(ColorIcon, MaskedPixelsKeepTheBackground)
{
    // Mask 255 transparent, 254 nearly opaque, 0 opaque.
    const TIconPlanes planes = {
        2, 2, 4, {10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {255, 254, 0, 0}};
    ResourceFileBuilder b;
    b.Add(FourCC("CICN"), 128, IconBytes(planes));
    Open(b);
    TKRColorIcon icon(128);
    ASSERT_TRUE(icon.IsLoaded());

    TTarget t;
    // With a mask, the target's pixels under the icon are first copied into the icon's own
    // offscreen. The icon's pixels go over them, except the transparent ones, and the result is
    // drawn back.
    icon.Draw(&t.context, 1, 1, false);
    EXPECT_EQ(t.offscreen.Pixel32(1, 1), 0xFF808080u) << "mask 255";
    // Alpha is 255 - 254 = 1, yet nothing is mixed: red 20, green 60 and blue 100 (14, 3C, 64 in
    // hex) are stored whole, along with that alpha.
    EXPECT_EQ(t.offscreen.Pixel32(2, 1), 0x01143C64u) << "mask 254: alpha 1, copied";
    EXPECT_EQ(t.offscreen.Pixel32(1, 2), 0xFF1E466Eu);
    EXPECT_EQ(t.offscreen.Pixel32(2, 2), 0xFF285078u);
    EXPECT_EQ(t.offscreen.Pixel32(0, 0), 0xFF808080u) << "outside the rectangle";
    EXPECT_EQ(t.offscreen.Pixel32(3, 3), 0xFF808080u);

    const std::string rect = KRRecordingContext::Text(TKRRect(1, 1, 3, 3));
    const std::string bounds = KRRecordingContext::Text(TKRRect(0, 0, 2, 2));
    // The copy goes from the icon's place in the target to its bounds at (0 0), and the blended
    // draw below takes the same way back.
    EXPECT_EQ(t.context.CallsNamed("CopyOffscreen"),
              std::vector<std::string>{"CopyOffscreen(ptr, " + rect + ", " + bounds + ")"});
    EXPECT_EQ(t.context.CallsNamed("DrawOffscreenBlended"),
              std::vector<std::string>{"DrawOffscreenBlended(ptr, " + bounds + ", " + rect +
                                       ", [0 0 0 0], null, false, false)"});
}

TEST_F(ColorIcon, DimmingHalvesTheWayToWhite)
{
    // One row of two opaque pixels: red 0, green 100, blue 255, then red 255, green 0, blue 100.
    const TIconPlanes planes = {2, 1, 4, {0, 255}, {100, 0}, {255, 100}, {0, 0}};
    TIconPlanes opaque = planes;
    opaque.channels = 3;
    ResourceFileBuilder b;
    b.Add(FourCC("CICN"), 128, IconBytes(planes));
    b.Add(FourCC("CICN"), 129, IconBytes(opaque));
    Open(b);

    TKRColorIcon icon(128);
    TTarget t;
    // Each colour value becomes (value + 255) / 2, rounded down: 100 gives 177, or B1 in hex.
    icon.Draw(&t.context, 0, 0, true);
    // 0 → 127, 100 → 177, 255 → 255; the fourth byte is the background's, copied in.
    EXPECT_EQ(t.offscreen.Pixel32(0, 0), 0xFF7FB1FFu);
    EXPECT_EQ(t.offscreen.Pixel32(1, 0), 0xFFFF7FB1u);

    // Without a mask nothing is copied in first.
    TKRColorIcon unmasked(129);
    TTarget u;
    unmasked.Draw(&u.context, 0, 0, true);
    EXPECT_TRUE(u.context.CallsNamed("CopyOffscreen").empty());
    // Only the three colour bytes are compared, as no background was copied in to supply the
    // fourth.
    EXPECT_EQ(u.offscreen.Pixel32(0, 0) & 0xFFFFFF, 0x7FB1FFu);
    EXPECT_EQ(u.context.CallsNamed("DrawOffscreenBlended").size(), 1u);
}

TEST_F(ColorIcon, ARectangleOfAnotherSizeDrawsNothing)
{
    ResourceFileBuilder b;
    b.Add(FourCC("CICN"), 128, IconBytes(kTwoByTwo));
    Open(b);
    TKRColorIcon icon(128);
    // One is too wide, one too low and one empty. The icon is never scaled, so a rectangle has to
    // be exactly 2 by 2.
    for (const TKRRect& r : {TKRRect(0, 0, 3, 2), TKRRect(0, 0, 2, 1), TKRRect(5, 5, 5, 5)}) {
        KRRecordingContext context;
        icon.DrawInRect(&context, r, false);
        EXPECT_TRUE(context.Calls().empty()) << KRRecordingContext::Text(r);
    }
    KRRecordingContext context;
    // From 7 to 9 and from 3 to 5 is 2 by 2 again, so only the size counts and not the position.
    icon.DrawInRect(&context, TKRRect(7, 3, 9, 5), false);
    EXPECT_EQ(context.CallsNamed("DrawOffscreenBlended").size(), 1u) << "same size elsewhere";
}

} // namespace
