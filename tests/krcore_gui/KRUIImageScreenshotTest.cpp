// Under Xvfb, interface images drawn into a 32-bit offscreen that a window shows: a raw
// and a packed image, a mask in a colour, both tints, scales 0.5 and -2 and a shadow. A
// picture is kept under the build folder for a person to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "KRGlobals.h"
#include "KROffscreen.h"
#include "KRUIImage.h"
#include "support/KRScreenshot.h"
#include "support/KRTestWindow.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"

namespace {

using namespace kruimage;

// Builds eight images in a temporary resource file, composes them on an offscreen canvas and
// checks chosen pixels once a window has copied that canvas to the screen. All image drawing is
// finished before the window exists; its procedure only blits from g_canvas. The images stand in
// one row, each placed by the width of those before it, so the fixed coordinates in the checks
// depend on every earlier size.
constexpr int kLeft = 60, kTop = 70, kWidth = 360, kHeight = 60;

TKROffscreen* g_canvas = nullptr;

LRESULT CALLBACK CanvasProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (g_canvas) {
            // The canvas's device context is used only between BeginDrawing and EndDrawing.
            auto source = static_cast<HDC>(g_canvas->BeginDrawing());
            BitBlt(dc, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
            g_canvas->EndDrawing();
        }
        EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(w, msg, wp, lp);
}

Bytes Disc(int size)
{
    // Row by row: 0 (full colour) inside the circle, 255 outside, as literal runs.
    Bytes runs;
    for (int y = 0; y < size; ++y) {
        Bytes row;
        for (int x = 0; x < size; ++x) {
            // Twice the distance from the centre, which keeps pixel centres in whole numbers. For
            // size 32, the corner gives 31 * 31 + 31 * 31 = 1922, above 1024 and so outside; (0,
            // 15) gives 961 + 1 = 962, inside.
            const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            row.push_back(dx * dx + dy * dy <= size * size ? 0 : 255);
        }
        Literal(runs, row);
    }
    return runs;
}

TEST(UIImagesOnScreen, RawPackedMaskTintsScalesAndAShadow)
{
    KRUIImageFile images;
    // The first index past the present colours, so the test's tint replaces none of them; the same
    // count restores the table at the end.
    const uint32_t tint = g_KRUIImageColors.GetCount();
    const std::string tintName = "{T}" + std::to_string(tint);
    Bytes stripes;
    // One run of 32 equal bytes per row, plane after plane: the first plane is 200, the second
    // rises from 0 to 248 down the rows, the third is 80.
    for (int plane = 0; plane < 3; ++plane)
        for (int row = 0; row < 32; ++row)
            Repeat(stripes, 32, static_cast<uint8_t>(plane == 1 ? row * 8 : 200 - plane * 60));
    auto ramp = [](int, int x, int) { return uint8_t(x * 8); };
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 1, RawImage(32, 32, 3, [](int p, int x, int y) {
              return uint8_t(p == 0 ? x * 8 : p == 1 ? y * 8 : 128);
          }));
    b.Add(FourCC("UImg"), 2, PackedImage(32, 32, 3, stripes));
    b.Add(FourCC("UImg"), 3, MaskImage(32, 32, Disc(32)));
    b.AddNamed(FourCC("UImg"), 4, tintName, RawImage(32, 32, 3, ramp));
    b.AddNamed(FourCC("UImg"), 5, tintName + " {TChp}1", RawImage(32, 32, 3, ramp));
    b.AddNamed(FourCC("UImg"), 6, "{S}0.5", RawImage(32, 32, 3, ramp));
    b.AddNamed(FourCC("UImg"), 7, "{S}-2",
               RawImage(58, 20, 3, [](int, int x, int) { return uint8_t(x * 4); }));
    b.Add(FourCC("UImg"), 8, RawImage(24, 24, 4, [](int p, int x, int y) {
              const int dx = 2 * x - 23, dy = 2 * y - 23;
              return uint8_t(p == 3 ? (dx * dx + dy * dy <= 529 ? 0 : 255) : p == 2 ? 220 : 60);
          }));
    images.Open(b);
    const TKRColorRGB16 red(0xE000, 0x2000, 0x2000);
    KRSetUIImageColor(tint, &red);

    TKROffscreen* canvas = KRNewOffscreen(kWidth, kHeight, 32, 0, 0, true, true);
    ASSERT_NE(canvas, nullptr);
    TKRPixelBufferInfo* map = canvas->GetPixelMap();
    ASSERT_TRUE(map && map->valid);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            *map->GetPixelAddress32(x, y) = 0xFFF0F0F0;
    // Zero means full strength here: the checks expect the images' colours unmixed with the
    // canvas.
    const float opaque = 0.0f;
    const TKRColorRGB16 blue(0x1E00, 0x5000, 0xC800);
    int32_t left = 10;
    for (int16_t id = 1; id <= 7; ++id) {
        TKRCountedPtr<TKRUIImage> image;
        KRGetUIImageByID(id, &image, 1.0f, 1.0f, KRNoTintIndex);
        ASSERT_NE(image.Get(), nullptr) << id;
        const TKRRect& bounds = image->GetBounds();
        image->DrawIntoPixelMap(map, TKRRect(left, 10, left + bounds.right, 10 + bounds.bottom), 0,
                                &opaque, nullptr, id == 3 ? &blue : nullptr);
        // Advances by the drawn width and a gap of 10. The 0.5 image is 16 wide, so the next
        // starts at 220 + 16 + 10 = 246; the -2 image is 58 / 2 = 29 wide, which leaves left at
        // 285 for the shadowed disc.
        left += bounds.right + 10;
    }
    TKRCountedPtr<TKRUIImage> disc;
    KRGetUIImageByID(8, &disc, 1.0f, 1.0f, KRNoTintIndex);
    ASSERT_NE(disc.Get(), nullptr);
    const TKRColorRGB16 black(0, 0, 0);
    TKROffscreen* shadow = disc->MakeShadowOffscreen(3, 2, &black);
    ASSERT_NE(shadow, nullptr);
    TKRPixelFX engine;
    const TKRRect shadowAt(left + 3, 6, left + 3 + shadow->GetWidth(), 6 + shadow->GetHeight());
    engine.TransferPixels(map, &shadowAt, shadow->GetPixelMap(), nullptr, false, true);
    disc->DrawIntoPixelMap(map, TKRRect(left + 6, 12, left + 30, 36), 0, &opaque, nullptr, nullptr);
    // The shadow offscreen belongs to the caller and is no longer needed once its pixels are on
    // the canvas.
    delete shadow;

    // Set before the window is created, so that its first WM_PAINT already has a canvas to copy.
    g_canvas = canvas;
    KRTestWindow window(L"KRUIImageVisual", CanvasProc, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, kLeft,
                        kTop, kWidth, kHeight);
    ASSERT_TRUE(window.IsRegistered());
    HWND w = window.Get();
    ASSERT_NE(w, nullptr);
    // The raw image's pixel (4, 4): red 32, green 32, blue 128; the mask's centre blue;
    // the luminance tint of level 248 nearly white, of level 0 black.
    auto at = [](int x, int y) { return KRScreenPixel(kLeft + x, kTop + y); };
    // One pixel is enough to wait for, as a single BitBlt carries the whole canvas.
    KRRepaintUntil(w, [&] { return at(14, 14) == 0x202080u; });
    const RECT area = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\ui-images.bmp", area));
    EXPECT_EQ(at(14, 14), 0x202080u);
    // Left edges: 10, 52, 94 (mask), 136 and 178 (tints), 220 and 246 (scaled).
    EXPECT_EQ(at(94 + 16, 26), 0x1E50C8u) << "the mask in its colour";
    EXPECT_EQ(at(94, 10), 0xF0F0F0u) << "outside the disc";
    EXPECT_EQ(at(136, 20), 0x000000u) << "level 0 tinted: black";
    // The ramp's last column is 31 * 8 = 248, and red's high byte 0xE0 is 224; their product
    // scaled back to a byte is 217, or 0xD9. The mask leaves only the red channel to compare.
    EXPECT_EQ(at(178 + 31, 20) & 0xFF0000u, 0xD90000u) << "224 multiplied by level 248";
    EXPECT_NE(at(220 + 15, 20), 0xF0F0F0u) << "half of 32 wide";
    EXPECT_EQ(at(220 + 17, 20), 0xF0F0F0u);
    // Row 15 is used because this image is only 10 high, from 10 to 20.
    EXPECT_NE(at(246 + 28, 15), 0xF0F0F0u) << "29 wide";
    EXPECT_EQ(at(246 + 30, 15), 0xF0F0F0u);
    // The window outlives the canvas, so the pointer is cleared before the delete to keep a later
    // paint off freed memory.
    g_canvas = nullptr;
    delete canvas;
    g_KRUIImageColors.SetCount(tint);
}

} // namespace
