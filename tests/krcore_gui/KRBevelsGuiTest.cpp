// Under Xvfb, every bevelled frame and both shadowed texts drawn by the Windows context
// into a window; a picture is kept under the build folder for a person to look at, and
// two edges of the button frame are checked on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include "KRBevels.h"
#include "KRColorScheme.h"
#include "KRFixedString.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "TWIN_KRGraphicContext.h"
#include "support/KRScreenshot.h"
#include "support/KRTestWindow.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Draws a grid of frame recipes through one graphic context made over the window's own device
// context, then reads the result back from the screen. The test publishes that context in
// g_context, and the window procedure calls Draw with it on each WM_PAINT, so repainting the
// window redraws the whole sheet. Expected colours come from the same colour scheme the drawing
// uses, so the checks hold no fixed colour values.
constexpr int kLeft = 40, kTop = 60, kWidth = 400, kHeight = 170;
const TKRRect kButton(10, 10, 70, 40);

TKRGraphicContext* g_context = nullptr;

// Cells are 60 by 30 on a pitch of 75 by 45, which leaves gaps of 15. Cell(0, 0) is (10, 10, 70,
// 40) and must stay equal to kButton, which the pixel checks use.
TKRRect Cell(int column, int row)
{
    return TKRRect(10 + column * 75, 10 + row * 45, 70 + column * 75, 40 + row * 45);
}

void Draw(TKRGraphicContext* c)
{
    const TKRColorRGB16 face = g_KRColorScheme.GetRoleColor(KRColorRoleFromCode(FourCC("CtCl")));
    c->FillRectWithColor(TKRRect(0, 0, kWidth, kHeight), face);
    const TKRColorRGB16 teal(0x0000, 0x8000, 0x8000);
    KRDrawButtonFrame(c, Cell(0, 0), false);
    KRDrawButtonFrame(c, Cell(1, 0), true);
    KRDrawCutCornerFrame(c, Cell(2, 0), false);
    KRDrawFramedPanel(c, Cell(3, 0));
    KRDrawTwoToneFrame(c, Cell(4, 0), teal);
    KRDrawSunkenPanel(c, Cell(0, 1));
    KRDrawSunkenFrame(c, Cell(1, 1));
    KRDrawThinSunkenFrame(c, Cell(2, 1));
    KRDrawSoftSunkenFrame(c, Cell(3, 1));
    KRDrawRoundButton(c, Cell(4, 1), 8, false);
    KRDrawRoundWell(c, Cell(0, 2), 8);
    KRDrawColourWell(c, Cell(1, 2), teal, true);
    KRDrawSunkenColourWell(c, Cell(2, 2), teal);
    KRDrawGroove(c, TKRPoint(235, 100), TKRPoint(235, 160), TKRColorRGB16(0x8000, 0x8000, 0x8000),
                 TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
    KRDrawTextAt(c, TKRString31("Shadowed"), TKRColorRGB16(0, 0, 0), 300, 120, true, 0x2, 0);
    KRDrawTextInRectShadowed(c, TKRString31("In a box"), TKRColorRGB16(0, 0, 0x8000),
                             TKRRect(250, 130, 390, 160), true, 0x2, 0);
}

LRESULT CALLBACK BevelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        // The window is created visible before the context exists, so an early WM_PAINT may find
        // null; BeginPaint and EndPaint still validate the window then.
        if (g_context)
            Draw(g_context);
        EndPaint(w, &ps);
        return 0;
    }
    // Draw fills the whole client area itself, so the system's erasing is skipped.
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(w, msg, wp, lp);
}

uint32_t ScreenOf(const char* role)
{
    // Packs the role's four characters with the first in the highest byte; the casts keep a
    // negative char from spreading its sign bits.
    const uint32_t code = (uint32_t(uint8_t(role[0])) << 24) | (uint32_t(uint8_t(role[1])) << 16) |
                          (uint32_t(uint8_t(role[2])) << 8) | uint32_t(uint8_t(role[3]));
    const TKRColorRGB16& c = g_KRColorScheme.GetRoleColor(KRColorRoleFromCode(code));
    // Keeps the high byte of each 16-bit channel, giving 0xRRGGBB to compare with KRScreenPixel:
    // 0x8000 becomes 0x80.
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

} // namespace

TEST(BevelsOnScreen, EveryRecipeDrawnIntoAWindow)
{
    KRTestWindow window(L"KRBevelsVisual", BevelProc, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, kLeft,
                        kTop, kWidth, kHeight);
    ASSERT_TRUE(window.IsRegistered());
    HWND w = window.Get();
    ASSERT_NE(w, nullptr);
    HDC dc = GetDC(w);
    TKRCountedPtr<TKRGraphicContext> context;
    KRNewWindowGraphicContext(&context, dc, w);
    ASSERT_NE(context.Get(), nullptr);
    g_context = context.Get();

    // The first button's left edge and its face.
    auto left = [] { return KRScreenPixel(kLeft + kButton.left, kTop + 25); };
    auto faceAt = [] { return KRScreenPixel(kLeft + 40, kTop + 25); };
    KRRepaintUntil(w, [&] { return left() == ScreenOf("BkVL") && faceAt() == ScreenOf("CtCl"); });
    const RECT area = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\bevels.bmp", area));
    EXPECT_EQ(left(), ScreenOf("BkVL"));
    EXPECT_EQ(faceAt(), ScreenOf("CtCl"));
    // Cleared first, so that a late WM_PAINT cannot draw through a released context; the device
    // context goes last because the graphic context was made over it.
    g_context = nullptr;
    context = nullptr;
    ReleaseDC(w, dc);
}
