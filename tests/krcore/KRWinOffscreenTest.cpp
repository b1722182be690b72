// The Windows offscreen headless: bitmap headers and sizes, the 16-bit layouts, drawing
// periods, blit modes, pixels, copies to and from device contexts, the row order, and
// the graphics factories the common code gets by default.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRTextStyle.h"
#include "TWIN_KRGraphicContext.h"
#include "TWIN_KROffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestDIB.h"

namespace {

// Argument order differs from KRNewOffscreen, which takes the origin before the two flags. The
// downcast is unchecked, so it holds only while the factory hands back a TWIN_KROffscreen. A null
// result passes through as an empty pointer, which is why several tests assert the pointer before
// HasDevice.
std::unique_ptr<TWIN_KROffscreen> Make(int32_t width, int32_t height, uint32_t depth, bool topDown,
                                       bool section, int32_t originX = 0, int32_t originY = 0)
{
    return std::unique_ptr<TWIN_KROffscreen>(static_cast<TWIN_KROffscreen*>(
        KRNewOffscreen(width, height, depth, originX, originY, topDown, section)));
}

// Each 8-bit channel goes into the high byte of a 16-bit one, so red 0xAA becomes 0xAA00, because
// SetPixel keeps high bytes only. The braces follow the member order alpha, red, green, blue.
TKRPixelColor Colour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 0)
{
    return TKRPixelColor{static_cast<uint16_t>(alpha << 8), static_cast<uint16_t>(red << 8),
                         static_cast<uint16_t>(green << 8), static_cast<uint16_t>(blue << 8)};
}

// The 32-bit colour bytes an offscreen holds at (x, y), as 0x00RRGGBB.
uint32_t Read(TKROffscreen& offscreen, int32_t x, int32_t y)
{
    // GetPixel leaves its argument alone for a position outside, so the zeros here make such a
    // read come out as 0. It also returns each channel in the low byte, unlike what SetPixel
    // takes, hence the masks without a shift. Alpha is dropped.
    TKRPixelColor c = {0, 0, 0, 0};
    offscreen.GetPixel(x, y, c);
    return (uint32_t(c.red & 0xFF) << 16) | (uint32_t(c.green & 0xFF) << 8) | (c.blue & 0xFF);
}

// A recognisable colour for each pixel of a small offscreen.
uint32_t PatternAt(int32_t x, int32_t y)
{
    // x moves blue and y moves green, so swapped axes or a turned picture show up as wrong
    // colours. Pixel (2, 1) is 0x102030 + 0x20 + 0x1000 = 0x103050. Blue stays inside its byte up
    // to x = 12; from 13 on it carries into green.
    return 0x00102030u + uint32_t(x) * 0x10 + uint32_t(y) * 0x1000;
}

// This goes through SetPixel, which writes nothing at 24 bits, so the callers use 32-bit
// offscreens. The alpha byte is written as 0.
void FillPattern(TKROffscreen& offscreen)
{
    for (int32_t y = 0; y < offscreen.GetHeight(); ++y)
        for (int32_t x = 0; x < offscreen.GetWidth(); ++x) {
            const uint32_t p = PatternAt(x, y);
            offscreen.SetPixel(x, y, Colour(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)));
        }
}

// ---- headers and sizes

TEST(WinOffscreen, RowBytesAndHeaderOfEachDepth)
{
    struct Case {
        int32_t width, height;
        uint32_t depth, rowBytes, colours;
    };
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 9 bytes, kept as 12, and 33
    // pixels of 1 bit need two units, 8 bytes. The colour count is two to the depth up to 8 bits
    // and 0 above.
    const Case cases[] = {
        {3, 2, 24, 12, 0}, {3, 2, 8, 4, 256}, {3, 2, 1, 4, 2},
        {3, 2, 32, 12, 0}, {3, 2, 16, 8, 0},  {33, 1, 1, 8, 2},
    };
    for (const Case& c : cases)
        for (bool section : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth
                                            << (section ? " section" : " block"));
            auto offscreen = Make(c.width, c.height, c.depth, false, section);
            ASSERT_TRUE(offscreen && offscreen->HasDevice());
            EXPECT_EQ(offscreen->GetRowBytes(), c.rowBytes);
            // Whole-number division: a 1-bit offscreen reports 0 bytes per pixel, so a pixel's
            // address cannot be worked out from this value at that depth.
            EXPECT_EQ(offscreen->GetBytesPerPixel(), c.depth / 8);
            // Slack is the row size less the whole bytes used. For 3 pixels at 24 bits it is 12 -
            // 9 = 3; for 33 pixels at 1 bit, 33 / 8 rounds down to 4, which leaves 4.
            EXPECT_EQ(offscreen->GetRowSlack(), c.rowBytes - uint32_t(c.width) * c.depth / 8);
            EXPECT_EQ(offscreen->IsDIBSection(), section);
            // Only a section has a bitmap handle. A block still has bits, but nothing that could
            // be selected into a device context.
            EXPECT_EQ(offscreen->GetSection() != nullptr, section);
            const BITMAPINFOHEADER* header = offscreen->GetHeader();
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->biSize, 40u);
            EXPECT_EQ(header->biWidth, c.width);
            EXPECT_EQ(header->biHeight, c.height); // bottom-up
            EXPECT_EQ(header->biPlanes, 1);
            EXPECT_EQ(header->biBitCount, c.depth);
            EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
            EXPECT_EQ(header->biClrUsed, c.colours);
            const TKRPixelBufferInfo* map = offscreen->GetPixelMapConst();
            EXPECT_TRUE(map->valid);
            EXPECT_EQ(map->base, offscreen->GetBits());
            EXPECT_EQ(map->rowBytes, c.rowBytes);
            EXPECT_EQ(map->height, c.height);
            EXPECT_EQ(map->owner, offscreen.get());
        }
}

TEST(WinOffscreen, TopDownHeightsAndTheReversedGreyRamps)
{
    auto top = Make(3, 2, 32, true, true);
    ASSERT_TRUE(top && top->HasDevice());
    // A DIB header marks top-down rows with a negative height, so code that needs the picture's
    // height must not take biHeight as it stands.
    EXPECT_EQ(top->GetHeader()->biHeight, -2);
    EXPECT_TRUE(top->IsTopDown());
    // The row step is signed and leads from one picture row to the one below it: 3 pixels of 4
    // bytes give 12 top-down, and -12 bottom-up, where the next row down lies earlier in memory.
    EXPECT_EQ(top->GetPixelMapConst()->rowStep, 12);
    auto bottom = Make(3, 2, 32, false, true);
    EXPECT_FALSE(bottom->IsTopDown());
    EXPECT_EQ(bottom->GetPixelMapConst()->rowStep, -12);

    auto grey = Make(4, 4, 8, true, false);
    const RGBQUAD* table = grey->GetColourTable();
    ASSERT_NE(table, nullptr);
    // The ramp runs downwards: index 0 is white and index 255 is black, so a stored byte measures
    // darkness, not brightness.
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(table[i].rgbRed, 255 - i) << i;
        EXPECT_EQ(table[i].rgbGreen, 255 - i) << i;
        EXPECT_EQ(table[i].rgbBlue, 255 - i) << i;
        EXPECT_EQ(table[i].rgbReserved, 0) << i;
    }
    auto mono = Make(4, 4, 1, true, false);
    // The two-entry table follows the same rule, last index minus i, so entry 0 holds 1 and not
    // 255.
    EXPECT_EQ(mono->GetColourTable()[0].rgbRed, 1);
    EXPECT_EQ(mono->GetColourTable()[1].rgbRed, 0);
}

TEST(WinOffscreen, SixteenBitLayoutsFromChannelWidths)
{
    struct Case {
        int32_t r, g, b;
        uint32_t red, green, blue, kind;
    };
    // The masks sit side by side with blue lowest: 5-6-5 gives blue bits 0 to 4, green 5 to 10 and
    // red 11 to 15. Widths outside the four known layouts, such as 8-8-8 from a deeper screen,
    // still give a usable 5-5-5 layout instead of a failure.
    const Case cases[] = {
        {5, 6, 5, 0xF800, 0x07E0, 0x001F, 12}, {5, 5, 5, 0x7C00, 0x03E0, 0x001F, 9},
        {6, 5, 5, 0xFC00, 0x03E0, 0x001F, 10}, {5, 5, 6, 0xF800, 0x07C0, 0x003F, 11},
        {4, 4, 4, 0x7C00, 0x03E0, 0x001F, 9}, // any other layout: 5-5-5
        {8, 8, 8, 0x7C00, 0x03E0, 0x001F, 9},
    };
    for (const Case& c : cases) {
        const KR16BitLayout layout = KRMake16BitLayout(c.r, c.g, c.b);
        EXPECT_EQ(layout.redMask, c.red) << c.r << c.g << c.b;
        EXPECT_EQ(layout.greenMask, c.green) << c.r << c.g << c.b;
        EXPECT_EQ(layout.blueMask, c.blue) << c.r << c.g << c.b;
        EXPECT_EQ(layout.pixelKind, c.kind) << c.r << c.g << c.b;
    }
}

// A 16-bit bit-field section in a memory context, to measure as a 16-bit screen would be.
struct Bitmap16 {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    // This stays null if the section could not be made or selected. The test checks it before
    // measuring, and the destructor uses it to know whether there is anything to put back.
    HGDIOBJ previous = nullptr;
    Bitmap16(uint32_t red, uint32_t green, uint32_t blue)
    {
        // BI_BITFIELDS expects three DWORD masks straight after the header. BITMAPINFO itself
        // declares room for one colour entry only, so this struct supplies the space and is cast
        // when passed.
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info = {};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = 32;
        info.header.biHeight = 32;
        info.header.biPlanes = 1;
        info.header.biBitCount = 16;
        info.header.biCompression = BI_BITFIELDS;
        info.masks[0] = red;
        info.masks[1] = green;
        info.masks[2] = blue;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                  &bits, nullptr, 0);
        if (bitmap)
            previous = SelectObject(dc, bitmap);
    }
    ~Bitmap16()
    {
        // The order matters: GDI does not delete a bitmap while it is selected into a context, so
        // the old bitmap goes back first, then the context goes, then the section.
        if (previous)
            SelectObject(dc, previous);
        DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
};

TEST(WinOffscreen, ChannelWidthsAreReadBackFromTheBitmap)
{
    struct Case {
        uint32_t red, green, blue;
        int32_t r, g, b;
    };
    const Case cases[] = {{0xF800, 0x07E0, 0x001F, 5, 6, 5}, {0x7C00, 0x03E0, 0x001F, 5, 5, 5}};
    for (const Case& c : cases) {
        Bitmap16 bitmap(c.red, c.green, c.blue);
        ASSERT_NE(bitmap.previous, nullptr);
        int32_t r = 0, g = 0, b = 0;
        // The context is the only input, so the widths have to come from what the selected bitmap
        // keeps of a colour and not from the masks given above.
        KRMeasureChannelWidths(bitmap.dc, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
    // The screen here has 8 bits a channel: no trial value is lost.
    HDC screen = GetDC(nullptr);
    // The depth is asked for separately because the result depends on the machine running the
    // test. The call below must succeed at every depth, but the widths are checked only from 24
    // bits up.
    const int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    int32_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(KRGetScreen16BitLayout(r, g, b));
    if (depth >= 24) {
        EXPECT_EQ(r, 8);
        EXPECT_EQ(g, 8);
        EXPECT_EQ(b, 8);
    }
}

TEST(WinOffscreen, SizesThatDoNotFitAreRefused)
{
    struct Case {
        int32_t width, height;
        uint32_t depth;
        bool fits;
        uint32_t rowBytes, imageBytes;
    };
    // The accepted sizes end at the signed 32-bit range: 23170 x 23170 x 4 is 2147395600, just
    // under 2^31, while 23171 squared times 4 is 2147580964, just over. A row of 0x40000000
    // four-byte pixels is exactly 2^32 bytes, which would wrap to 0. At 1 bit, 70000 pixels take
    // 8750 bytes, padded to 8752.
    const Case cases[] = {
        {3, 2, 24, true, 12, 24},
        {70000, 7000, 1, true, 8752, 61264000},
        {-1, 2, 32, false, 0, 0},
        {2, -1, 32, false, 0, 0},
        {0, 4, 32, false, 0, 0},
        {4, 0, 32, false, 0, 0},
        {100000, 100000, 32, false, 0, 0}, // 4 * 10^10 bytes: wraps 32 bits
        {0x40000000, 1, 32, false, 0, 0},  // the row alone does not fit
        {23170, 23170, 32, true, 92680, 2147395600},
        {23171, 23171, 32, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t rowBytes = 0, imageBytes = 0;
        EXPECT_EQ(KRComputeOffscreenSizes(c.width, c.height, c.depth, rowBytes, imageBytes), c.fits)
            << c.width << "x" << c.height;
        // The two results are compared only on success; a caller should not rely on their values
        // after a refusal.
        if (c.fits) {
            EXPECT_EQ(rowBytes, c.rowBytes) << c.width;
            EXPECT_EQ(imageBytes, c.imageBytes) << c.width;
        }
    }
    // Such offscreens exist without pixels: nothing can be drawn into or copied from them.
    for (bool section : {false, true}) {
        for (auto size :
             {std::make_pair(100000, 100000), std::make_pair(-3, 2), std::make_pair(2, -3)}) {
            auto offscreen = Make(size.first, size.second, 32, true, section);
            // Creation does not fail with a null pointer here. Callers have to ask HasDevice to
            // learn that there are no pixels.
            ASSERT_NE(offscreen, nullptr);
            EXPECT_FALSE(offscreen->HasDevice()) << size.first << " " << section;
            EXPECT_EQ(offscreen->GetBits(), nullptr);
            // A refused BeginDrawing does not raise the nesting count, so no EndDrawing is owed
            // for it.
            EXPECT_EQ(offscreen->BeginDrawing(), nullptr);
            EXPECT_EQ(offscreen->GetDrawingNestCount(), 0);
            KRTestDIB target(4, 4);
            EXPECT_FALSE(
                offscreen->CopyToDevice(target.GetDC(), TKRRect(0, 0, 4, 4), TKRRect(0, 0, 4, 4)));
        }
    }
    // A depth whose rows this offscreen does not lay out.
    EXPECT_FALSE(Make(4, 4, 7, true, false)->HasDevice());
    EXPECT_FALSE(Make(4, 4, 4, true, true)->HasDevice());
}

TEST(WinOffscreen, ScreenDepthWhenTheDepthIsZero)
{
    HDC screen = GetDC(nullptr);
    const int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    // Depth 0 stands for the depth of the screen, which was read above on its own for comparison.
    auto offscreen = Make(5, 5, 0, true, true);
    ASSERT_TRUE(offscreen && offscreen->HasDevice());
    EXPECT_EQ(offscreen->GetDepth(), static_cast<uint32_t>(depth));
    // A 16-bit image needs masks to say how its channels are laid out, so it alone uses
    // BI_BITFIELDS; the other depths are plain BI_RGB.
    EXPECT_EQ(offscreen->GetHeader()->biCompression == BI_BITFIELDS, depth == 16);
}

// ---- drawing periods and blit modes

TEST(WinOffscreen, NestedDrawingKeepsOneContext)
{
    auto offscreen = Make(8, 8, 32, true, true, 3, 4);
    ASSERT_TRUE(offscreen && offscreen->HasDevice());
    HDC first = static_cast<HDC>(offscreen->BeginDrawing());
    ASSERT_NE(first, nullptr);
    POINT viewport = {0, 0};
    GetViewportOrgEx(first, &viewport);
    // The viewport origin is the drawing origin negated, so that logical (3, 4) lands on device
    // pixel (0, 0).
    EXPECT_EQ(viewport.x, -3);
    EXPECT_EQ(viewport.y, -4);
    // Logical (3, 4) is the offscreen's first pixel.
    SetPixel(first, 3, 4, RGB(0x11, 0x22, 0x33));
    // GDI may hold drawing calls back in a batch. Without the flush, reading the section's memory
    // directly could still find the old pixel.
    GdiFlush();
    EXPECT_EQ(Read(*offscreen, 0, 0), 0x112233u);

    HDC second = static_cast<HDC>(offscreen->BeginDrawing());
    // An inner period returns the same context and only raises the count, so state set through
    // either handle is seen by both.
    EXPECT_EQ(second, first);
    EXPECT_EQ(offscreen->GetDrawingNestCount(), 2);
    // A new origin takes effect at once on the context already in use, not at the next
    // BeginDrawing.
    offscreen->SetDrawingOrigin(1, 1);
    GetViewportOrgEx(first, &viewport);
    EXPECT_EQ(viewport.x, -1);
    EXPECT_EQ(viewport.y, -1);

    // While drawing, the section is held by the drawing context.
    HDC other = CreateCompatibleDC(nullptr);
    // A bitmap can be selected into one device context at a time, so a null return shows that the
    // section is still taken. The same check after the inner EndDrawing shows that only the
    // outermost one lets it go.
    EXPECT_EQ(SelectObject(other, offscreen->GetSection()), nullptr);
    offscreen->EndDrawing();
    EXPECT_EQ(offscreen->GetDrawingNestCount(), 1);
    EXPECT_EQ(offscreen->GetDrawingDC(), first);
    EXPECT_EQ(SelectObject(other, offscreen->GetSection()), nullptr);
    offscreen->EndDrawing();
    EXPECT_EQ(offscreen->GetDrawingNestCount(), 0);
    EXPECT_EQ(offscreen->GetDrawingDC(), nullptr);
    // Released: another context can take it now.
    HGDIOBJ before = SelectObject(other, offscreen->GetSection());
    EXPECT_NE(before, nullptr);
    // The section is taken out again before the context is deleted, so the offscreen is free to
    // delete its bitmap later.
    SelectObject(other, before);
    DeleteDC(other);
    offscreen->EndDrawing(); // one too many changes nothing
    EXPECT_EQ(offscreen->GetDrawingNestCount(), 0);

    // A block offscreen cannot be drawn into.
    auto block = Make(8, 8, 32, true, false);
    EXPECT_EQ(block->BeginDrawing(), nullptr);
    EXPECT_EQ(block->GetDrawingNestCount(), 0);
}

TEST(WinOffscreen, BlitModes)
{
    auto top = Make(4, 4, 32, true, true);
    // Video mode is refused for a top-down offscreen, and the refusal leaves the former mode,
    // Transfer, in place.
    EXPECT_FALSE(top->SetBlitMode(KRBlitModeVideo));
    EXPECT_EQ(top->GetBlitMode(), KRBlitModeTransfer);
    // Other values are stored as given, without a check against a list of known modes.
    EXPECT_TRUE(top->SetBlitMode(7));
    EXPECT_EQ(top->GetBlitMode(), 7u);

    // Bottom-up offscreens reach a device through DrawDib too.
    auto bottom = Make(4, 4, 32, false, false);
    FillPattern(*bottom);
    ASSERT_TRUE(bottom->SetBlitMode(KRBlitModeVideo));
    EXPECT_EQ(bottom->GetBlitMode(), KRBlitModeVideo);
    KRTestDIB target(6, 6, 0);
    // CopyToDevice takes the destination rectangle first and the source second. Placing 4 x 4
    // pixels at (1, 1) in a 6 x 6 target leaves a border of one pixel, so the check at (0, 0)
    // catches a copy that spills over.
    EXPECT_TRUE(bottom->CopyToDevice(target.GetDC(), TKRRect(1, 1, 5, 5), TKRRect(0, 0, 4, 4)));
    EXPECT_EQ(target.Pixel(1, 1), PatternAt(0, 0));
    EXPECT_EQ(target.Pixel(4, 4), PatternAt(3, 3));
    EXPECT_EQ(target.Pixel(0, 0), 0u);
}

// ---- pixels

TEST(WinOffscreen, PixelsAreAddressedFromTheTop)
{
    auto bottom = Make(2, 3, 32, false, false);
    auto* bytes = static_cast<uint8_t*>(bottom->GetBits());
    // The last row in memory is the top row.
    const uint8_t last[4] = {0x01, 0x02, 0x03, 0x04};
    // Rows are 8 bytes, so this writes at byte 16. The bytes in memory run blue, green, red,
    // alpha, and GetPixel returns them unscaled.
    std::memcpy(bytes + 2 * bottom->GetRowBytes(), last, 4);
    TKRPixelColor c = {0, 0, 0, 0};
    bottom->GetPixel(0, 0, c);
    EXPECT_EQ(c.blue, 0x01);
    EXPECT_EQ(c.green, 0x02);
    EXPECT_EQ(c.red, 0x03);
    EXPECT_EQ(c.alpha, 0x04);

    // Only the high bytes are kept.
    auto top = Make(2, 3, 32, true, true);
    top->SetPixel(1, 2, TKRPixelColor{0x44FF, 0x3301, 0x2280, 0x11FE});
    // Pixel (1, 2) of a top-down offscreen starts at 2 * 8 + 4 = byte 20.
    const uint8_t* p = static_cast<uint8_t*>(top->GetBits()) + 2 * top->GetRowBytes() + 4;
    EXPECT_EQ(p[0], 0x11);
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x33);
    EXPECT_EQ(p[3], 0x44);

    // Three-byte pixels read alpha 255 and are never written.
    auto rgb = Make(2, 2, 24, true, false);
    auto* rgbBytes = static_cast<uint8_t*>(rgb->GetBits());
    // With three bytes a pixel, (1, 0) starts at byte 3, again in the order blue, green, red.
    rgbBytes[3] = 9;
    rgbBytes[4] = 8;
    rgbBytes[5] = 7;
    c = TKRPixelColor{0, 0, 0, 0};
    rgb->GetPixel(1, 0, c);
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(c.red, 7);
    EXPECT_EQ(c.blue, 9);
    // The snapshot covers both rows with their padding, 2 * 8 bytes, so a stray write into the
    // slack would show as well.
    const std::vector<uint8_t> before(rgbBytes, rgbBytes + rgb->GetRowBytes() * 2);
    rgb->SetPixel(0, 0, Colour(0xAA, 0xBB, 0xCC, 0xDD));
    rgb->SetPixel(1, 1, Colour(0xAA, 0xBB, 0xCC, 0xDD));
    EXPECT_EQ(std::vector<uint8_t>(rgbBytes, rgbBytes + rgb->GetRowBytes() * 2), before);

    // Positions outside change and read nothing.
    const std::vector<uint8_t> whole(static_cast<uint8_t*>(top->GetBits()),
                                     static_cast<uint8_t*>(top->GetBits()) + 24);
    // Each pair lies one step past an edge: left, top, right at x = 2 and bottom at y = 3. Without
    // the bounds check, (2, 0) would land on the first pixel of the next row.
    for (auto at : {std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(2, 0),
                    std::make_pair(0, 3)}) {
        top->SetPixel(at.first, at.second, Colour(1, 2, 3, 4));
        TKRPixelColor untouched = {7, 7, 7, 7};
        top->GetPixel(at.first, at.second, untouched);
        EXPECT_EQ(untouched.red, 7);
    }
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(top->GetBits()),
                                   static_cast<uint8_t*>(top->GetBits()) + 24),
              whole);
}

// ---- copies

TEST(WinOffscreen, PixelsCopiedToAMemoryContextReadBack)
{
    for (bool section : {false, true})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << (section ? "section" : "block")
                                            << (topDown ? " top-down" : " bottom-up"));
            auto offscreen = Make(4, 4, 32, topDown, section);
            ASSERT_TRUE(offscreen && offscreen->HasDevice());
            FillPattern(*offscreen);
            KRTestDIB target(12, 12, 0);
            ASSERT_TRUE(target.IsValid());
            // The whole offscreen, one to one.
            ASSERT_TRUE(
                offscreen->CopyToDevice(target.GetDC(), TKRRect(5, 6, 9, 10), TKRRect(0, 0, 4, 4)));
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    EXPECT_EQ(target.Pixel(5 + x, 6 + y), PatternAt(x, y)) << x << "," << y;
            EXPECT_EQ(target.Pixel(4, 6), 0u);
            // A part of it.
            target.Fill(0);
            // The source rectangle counts from the top of the picture in either row order. In the
            // bottom-up case, row 2 of 4 is the second row in memory, so the copy has to convert
            // it; a slip there gives the wrong green values.
            ASSERT_TRUE(
                offscreen->CopyToDevice(target.GetDC(), TKRRect(0, 0, 2, 2), TKRRect(1, 2, 3, 4)));
            EXPECT_EQ(target.Pixel(0, 0), PatternAt(1, 2));
            EXPECT_EQ(target.Pixel(1, 1), PatternAt(2, 3));
            EXPECT_EQ(target.Pixel(2, 2), 0u);
            // Stretched: each pixel covers two by two.
            target.Fill(0);
            // At a scale of two, target pixel (x, y) comes from (x / 2, y / 2): (1, 1) still shows
            // source (0, 0), and (7, 7) shows (3, 3).
            ASSERT_TRUE(
                offscreen->CopyToDevice(target.GetDC(), TKRRect(0, 0, 8, 8), TKRRect(0, 0, 4, 4)));
            EXPECT_EQ(target.Pixel(0, 0), PatternAt(0, 0));
            EXPECT_EQ(target.Pixel(1, 1), PatternAt(0, 0));
            EXPECT_EQ(target.Pixel(2, 0), PatternAt(1, 0));
            EXPECT_EQ(target.Pixel(7, 7), PatternAt(3, 3));
        }

    // A copy while the offscreen is being drawn into still works, and drawing goes on.
    auto drawn = Make(4, 4, 32, true, true);
    FillPattern(*drawn);
    HDC dc = static_cast<HDC>(drawn->BeginDrawing());
    KRTestDIB target(4, 4, 0);
    // The section is held by the drawing context here and cannot be selected into a second one, so
    // the copy must manage without doing that and must leave dc usable for the SetPixel that
    // follows.
    EXPECT_TRUE(drawn->CopyToDevice(target.GetDC(), TKRRect(0, 0, 4, 4), TKRRect(0, 0, 4, 4)));
    EXPECT_EQ(target.Pixel(3, 0), PatternAt(3, 0));
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    GdiFlush();
    EXPECT_EQ(Read(*drawn, 0, 0), 0x010203u);
    drawn->EndDrawing();
}

TEST(WinOffscreen, ACopyToALargerOffscreenStretchesIt)
{
    auto small = Make(2, 2, 32, true, true);
    auto large = Make(4, 4, 32, true, true);
    ASSERT_TRUE(small->HasDevice() && large->HasDevice());
    FillPattern(*small);
    // No rectangles are passed: the whole source fills the whole target. Pixel (3, 2) of the large
    // one therefore shows (1, 1) of the small one.
    ASSERT_TRUE(small->CopyToOffscreen(large.get()));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Read(*large, x, y), PatternAt(x / 2, y / 2)) << x << "," << y;
    // The copy leaves no drawing period open on its target, so the caller has nothing to end.
    EXPECT_EQ(large->GetDrawingNestCount(), 0);
}

TEST(WinOffscreen, TheRowOrderOfABlockTurnsOver)
{
    auto offscreen = Make(2, 3, 32, false, false);
    FillPattern(*offscreen);
    // This pointer is read again after SetRowOrder, so the turn has to happen in place. Moving the
    // pixels to a new block would leave it dangling.
    const auto* bytes = static_cast<const uint8_t*>(offscreen->GetBits());
    const std::vector<uint8_t> lastRow(bytes + 2 * 8, bytes + 3 * 8);
    // False also means that there was nothing to change, so it is not by itself a sign of failure.
    EXPECT_FALSE(offscreen->SetRowOrder(false)); // already bottom-up
    ASSERT_TRUE(offscreen->SetRowOrder(true));
    EXPECT_TRUE(offscreen->IsTopDown());
    EXPECT_EQ(offscreen->GetHeader()->biHeight, -3);
    EXPECT_TRUE(offscreen->GetPixelMapConst()->topDown);
    // The rows moved in memory; the picture stayed.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), lastRow);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(Read(*offscreen, x, y), PatternAt(x, y));
    KRTestDIB target(2, 3, 0);
    ASSERT_TRUE(offscreen->CopyToDevice(target.GetDC(), TKRRect(0, 0, 2, 3), TKRRect(0, 0, 2, 3)));
    EXPECT_EQ(target.Pixel(1, 2), PatternAt(1, 2));
    ASSERT_TRUE(offscreen->SetRowOrder(false));
    EXPECT_EQ(offscreen->GetHeader()->biHeight, 3);
    EXPECT_EQ(Read(*offscreen, 1, 0), PatternAt(1, 0));

    EXPECT_FALSE(Make(2, 3, 32, false, true)->SetRowOrder(true)); // a section keeps its order
}

TEST(WinOffscreen, CopiesFromADeviceAndFromAContext)
{
    KRTestDIB source(10, 10, 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            source.SetPixel(x, y, PatternAt(x, y));

    auto section = Make(4, 4, 32, true, true);
    // The source rectangle comes first here, the reverse of CopyToDevice. Source (2, 3) goes to
    // (0, 0), so (3, 3) holds what was at (5, 6).
    ASSERT_TRUE(section->CopyFromDC(source.GetDC(), TKRRect(2, 3, 6, 7), TKRRect(0, 0, 4, 4)));
    EXPECT_EQ(Read(*section, 0, 0), PatternAt(2, 3));
    EXPECT_EQ(Read(*section, 3, 3), PatternAt(5, 6));

    // A block keeps its pixels outside the destination.
    for (bool topDown : {true, false}) {
        auto block = Make(4, 4, 32, topDown, false);
        // A marker outside the destination rectangle: a copy that rewrote the whole block would
        // wipe it out.
        block->SetPixel(3, 3, Colour(0xAB, 0xCD, 0xEF));
        ASSERT_TRUE(block->CopyFromDC(source.GetDC(), TKRRect(0, 0, 2, 2), TKRRect(1, 0, 3, 2)));
        EXPECT_EQ(Read(*block, 1, 0), PatternAt(0, 0)) << topDown;
        EXPECT_EQ(Read(*block, 2, 1), PatternAt(1, 1)) << topDown;
        EXPECT_EQ(Read(*block, 3, 3), 0xABCDEFu) << topDown;
        // The table pointer is there even at 32 bits, where the header counts no colours, so a
        // non-null pointer does not mean that the pixels are indexed.
        EXPECT_EQ(block->GetColourTable() != nullptr, true);
    }

    // From a context: the source rectangle at the context's origin.
    TKRCountedPtr<TKRGraphicContext> context;
    KRNewWindowsGraphicContext(source.GetDC(), &context);
    context->SetOrigin(TKRPoint(5, 5));
    auto grabbed = Make(2, 2, 32, true, true);
    // With the origin at (5, 5), source (0, 0) means device pixel (5, 5), and (1, 1) means (6, 6).
    ASSERT_TRUE(grabbed->CopyFromContext(context, TKRRect(0, 0, 2, 2), TKRRect(0, 0, 2, 2)));
    EXPECT_EQ(Read(*grabbed, 0, 0), PatternAt(5, 5));
    EXPECT_EQ(Read(*grabbed, 1, 1), PatternAt(6, 6));
    // Here the one rectangle is the source and the offscreen as a whole is the destination, so
    // source (1, 1) plus the origin puts device pixel (6, 6) at (0, 0).
    ASSERT_TRUE(grabbed->CopyFromContextWhole(context, TKRRect(1, 1, 3, 3)));
    EXPECT_EQ(Read(*grabbed, 0, 0), PatternAt(6, 6));

    TKRCountedPtr<KRRecordingContext> noDevice;
    *noDevice.GetCell() = new KRRecordingContext;
    // A recording context and a null one are both refused with false, so callers need not test for
    // them first.
    EXPECT_FALSE(grabbed->CopyFromContext(noDevice, TKRRect(0, 0, 2, 2), TKRRect(0, 0, 2, 2)));
    EXPECT_FALSE(grabbed->CopyFromContext(nullptr, TKRRect(0, 0, 2, 2), TKRRect(0, 0, 2, 2)));
}

TEST(WinOffscreen, ACopyOfADescriptionHoldsTheSourcesPixels)
{
    // The count is shared by the whole process, so the test compares with this starting value and
    // not with zero. The block made next does not add to it; only its copy does.
    const int32_t sections = KRGetLiveOffscreenSections();
    auto source = Make(3, 2, 32, false, false, 1, 2);
    FillPattern(*source);
    // The copy is a section even though its source is a block. Size, depth, drawing origin and row
    // order are carried over along with the pixels.
    std::unique_ptr<TKROffscreen> copy(KRNewOffscreenFromDescription(source.get()));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->HasDevice());
    EXPECT_TRUE(copy->IsDIBSection());
    EXPECT_EQ(copy->GetWidth(), 3);
    EXPECT_EQ(copy->GetHeight(), 2);
    EXPECT_EQ(copy->GetDepth(), 32u);
    EXPECT_EQ(copy->GetDrawingOriginX(), 1);
    EXPECT_EQ(copy->GetDrawingOriginY(), 2);
    EXPECT_FALSE(copy->IsTopDown());
    EXPECT_EQ(KRGetLiveOffscreenSections(), sections + 1);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(Read(*copy, x, y), PatternAt(x, y)) << x << "," << y;

    // A reset lets the bitmap go.
    EXPECT_TRUE(copy->Reset());
    EXPECT_FALSE(copy->HasDevice());
    EXPECT_EQ(copy->GetBits(), nullptr);
    EXPECT_EQ(KRGetLiveOffscreenSections(), sections);
    // Destroying the offscreen after a Reset must not take the section off the count a second
    // time.
    copy.reset();
    EXPECT_EQ(KRGetLiveOffscreenSections(), sections);

    // A source without pixels gives a copy without them.
    auto empty = Make(-1, 2, 32, true, true);
    std::unique_ptr<TKROffscreen> nothing(KRNewOffscreenFromDescription(empty.get()));
    ASSERT_NE(nothing, nullptr);
    EXPECT_FALSE(nothing->HasDevice());
    EXPECT_EQ(KRNewOffscreenFromDescription(nullptr), nullptr);
}

// ---- the factories

TEST(WinGraphicsFactories, ThePlatformsAreTheDefaults)
{
    // Null installs the defaults, and the former table comes back so that it can be restored
    // below. The checks between use EXPECT, not ASSERT, because an early return would leave the
    // defaults in place for later tests.
    const KRGraphicsFactories* before = KRSetGraphicsFactories(nullptr);
    EXPECT_EQ(KRGetGraphicsFactories().newOffscreen, &KRNewOffscreen);
    EXPECT_EQ(KRGetGraphicsFactories().newDeviceContext, &KRNewWindowsGraphicContext);
    EXPECT_EQ(KRGetGraphicsFactories().newAAContext, &KRNewInstalledAAContext);
    KRSetGraphicsFactories(before);
}

TEST(WinGraphicsFactories, AContextOnAnOffscreenDrawsIntoItsBits)
{
    auto offscreen = Make(10, 10, 32, true, true);
    TKRCountedPtr<TKRGraphicContext> context;
    // The context opens a drawing period on the offscreen and keeps it until it is destroyed, so
    // the offscreen has to outlive it. Declaring the offscreen first ensures that here.
    KRMakeGraphicContext(offscreen.get(), &context);
    ASSERT_NE(context.Get(), nullptr);
    EXPECT_EQ(context->GetTargetOffscreen(), offscreen.get());
    EXPECT_EQ(context->GetPlatformHandle(), offscreen->GetDrawingDC());
    EXPECT_EQ(offscreen->GetDrawingNestCount(), 1);
    context->SetFillColor(TKRColorRGB16(0xFF00, 0x8000, 0x2000));
    // The right and bottom edges are not painted: columns 2 to 4 and rows 3 to 5 are filled, so
    // (5, 5) stays 0. The zero checks also count on a new section starting out cleared.
    context->PaintRect(TKRRect(2, 3, 5, 6));
    GdiFlush();
    EXPECT_EQ(Read(*offscreen, 2, 3), 0xFF8020u);
    EXPECT_EQ(Read(*offscreen, 4, 5), 0xFF8020u);
    EXPECT_EQ(Read(*offscreen, 5, 5), 0u);
    EXPECT_EQ(Read(*offscreen, 1, 3), 0u);
    // Dropping the last reference ends the drawing period, which is what brings the nesting count
    // back to 0.
    context = nullptr;
    EXPECT_EQ(offscreen->GetDrawingNestCount(), 0);
    EXPECT_EQ(offscreen->GetDrawingDC(), nullptr);
}

TEST(WinGraphicsFactories, TheScreenContextIsMadeOnce)
{
    TKRCountedPtr<TKRGraphicContext> first, second;
    KRGetScreenGraphicContext(&first);
    KRGetScreenGraphicContext(&second);
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first->GetPlatformHandle(), nullptr);
    TKRCountedPtr<IKRGraphicContext> asInterface;
    KRGetScreenGraphicContext(&asInterface);
    // The cast matters because a base class part may sit at another address than the whole object;
    // the pointers are compared as the same type.
    EXPECT_EQ(asInterface.Get(), static_cast<IKRGraphicContext*>(first.Get()));
    // The kept reference and the three cells'.
    EXPECT_EQ(first->AddRef(), 5u);
    first->Release();
    // A null cell is accepted and does nothing visible. The cast names the cell type, which a bare
    // nullptr could not do.
    KRGetScreenGraphicContext(static_cast<TKRCountedPtr<TKRGraphicContext>*>(nullptr));
}

TEST(WinGraphicsFactories, AWindowContextKeepsItsWindow)
{
    KRTestDIB dib(4, 4);
    TKRCountedPtr<TKRGraphicContext> context;
    HWND window = GetDesktopWindow();
    // The cell comes first here, while KRNewWindowsGraphicContext takes the device context first.
    // The desktop window serves because it exists already and the test does not have to destroy
    // it.
    KRNewWindowGraphicContext(&context, dib.GetDC(), window);
    ASSERT_NE(context.Get(), nullptr);
    auto* windows = static_cast<TWIN_KRGraphicContext*>(context.Get());
    EXPECT_EQ(windows->GetWindow(), window);
    EXPECT_EQ(windows->GetHDC(), dib.GetDC());
    // The same cell is filled again with a new context, so the earlier pointer named windows no
    // longer stands for what it holds, and the next line fetches it afresh.
    KRNewWindowsGraphicContext(dib.GetDC(), &context);
    EXPECT_EQ(static_cast<TWIN_KRGraphicContext*>(context.Get())->GetWindow(), nullptr);
}

} // namespace
