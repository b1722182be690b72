// Under Xvfb, one scene drawn into a 32-bit offscreen by the anti-aliased context and
// beside it by the Windows context, shown in a window and kept as a picture under the
// build folder for a person to look at: smooth edges, square thick corners, nothing
// outside the clip.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPolygon.h"
#include "KRRegion.h"
#include "TKRAAGraphicContext.h"
#include "support/KRScreenshot.h"
#include "support/KRTestWindow.h"

namespace {

constexpr int kLeft = 40, kTop = 50, kPanel = 250, kHeight = 210;
const TKRRect kFill(10, 10, 60, 40);
const TKRRect kFillCorner(10, 10, 20, 20); // not under the half-transparent fill
// Overlaps kFill and runs past it onto the white ground, so the blend shows over both; the pixel
// the test reads at (65, 50) lies right of and below kFill, over white alone.
const TKRRect kHalfFill(20, 25, 70, 55);
const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);
// Colours have sixteen bits a channel, while the checks compare eight: this blue is expected on
// the screen as its high bytes, 0x1E50C8.
const TKRColorRGB16 kBlue(0x1E00, 0x5000, 0xC800);
const TKRColorRGB16 kRed(0xDC00, 0x1400, 0x3C00);
const TKRColorRGB16 kBlack(0, 0, 0);

// Borrowed from the test, which owns the offscreens; ShowProc skips an entry that is null.
TKROffscreen* g_panels[2] = {nullptr, nullptr};

// Twenty-four corners 15 degrees apart, at radius 20 and 8 in turn. Reversed, the same corners are
// visited backwards, so the two stars wind in opposite directions.
void Star(TKRPolygon& p, int cx, int cy, bool reversed)
{
    for (int k = 0; k < 24; ++k) {
        const int i = reversed ? 23 - k : k;
        const double a = i * 3.14159265358979 / 12, r = (i % 2) ? 8.0 : 20.0;
        // The cast cuts towards zero, so a half is added away from zero to round to the nearest
        // pixel: at i = 11 the offset -7.73 becomes -8.23 and then -8, where the bare cast would
        // give -7.
        const int x = cx + int(r * std::cos(a) + (r * std::cos(a) < 0 ? -0.5 : 0.5));
        const int y = cy + int(r * std::sin(a) + (r * std::sin(a) < 0 ? -0.5 : 0.5));
        if (k == 0)
            p.MoveTo(x, y);
        else
            p.LineTo(x, y);
    }
}

void Draw(TKRGraphicContext* c)
{
    c->FillRectWithColor(TKRRect(0, 0, kPanel, kHeight), kWhite);
    c->FillRectWithColor(kFill, kBlue);
    c->SetTransparency(0.5f);
    c->FillRectWithColor(kHalfFill, kRed);
    // Opaque again before the shapes below, whose full colours the test compares exactly.
    c->SetTransparency(0.0f);
    c->SetPen(KRPenModeCopy, KRPenPatternSolid, 1, kBlack);
    c->FrameRect(TKRRect(80, 10, 130, 40));
    c->SetPen(KRPenModeCopy, KRPenPatternSolid, 3, kBlack);
    c->FrameRect(TKRRect(140, 10, 190, 40));
    c->SetPen(KRPenModeCopy, KRPenPatternSolid, 2, kBlue);
    c->FrameRoundRect(TKRRect(80, 50, 140, 90), 8);
    c->FillRoundRectWithColor(TKRRect(150, 50, 210, 90), kRed, 10);
    c->FrameOval(TKRRect(10, 70, 70, 110));
    c->FillOvalWithColor(TKRRect(10, 120, 60, 170), kBlue);
    TKRPolygon forward, backward;
    Star(forward, 100, 130, false);
    Star(backward, 150, 130, true);
    c->FillPolygonWithColor(forward, kRed);
    c->FillPolygonWithColor(backward, kRed);
    c->SetPen(KRPenModeCopy, KRPenPatternSolid, 1, kBlack);
    // Nine lines from one point: the far ends run from x 162 to 218 in steps of 7, with y 110 and
    // 120 in turn, which gives steep slopes on both sides of the vertical.
    for (int i = 0; i <= 8; ++i) {
        c->MoveTo(190, 200);
        c->LineTo(190 + 7 * i - 28, 110 + (i % 2) * 10);
    }
    TKRRegion region;
    region.SetRect(TKRRect(200, 150, 230, 175));
    region.UnionRect(TKRRect(215, 175, 245, 205));
    c->SetClipRegion(&region);
    // The point (240, 160) is inside this oval but in neither rectangle of the region, so it stays
    // white only when the clip holds; the test reads that very pixel.
    c->FillOvalWithColor(TKRRect(195, 145, 250, 205), kBlue);
    c->ResetClip();
}

LRESULT CALLBACK ShowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        for (int i = 0; i < 2; ++i)
            if (g_panels[i])
                g_panels[i]->CopyToDevice(dc, TKRRect(i * kPanel, 0, (i + 1) * kPanel, kHeight),
                                          TKRRect(0, 0, kPanel, kHeight));
        EndPaint(w, &ps);
        return 0;
    }
    // Reports the background as erased, since the two panels together cover the whole window.
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(w, msg, wp, lp);
}

TEST(VisualAAContext, TheSceneBesideTheWindowsContextsReachesTheScreen)
{
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> aa(platform.newOffscreen(kPanel, kHeight, 32, 0, 0, true, true));
    std::unique_ptr<TKROffscreen> gdi(platform.newOffscreen(kPanel, kHeight, 32, 0, 0, true, true));
    ASSERT_TRUE(aa && gdi);
    {
        TKRCountedPtr<TKRGraphicContext> context;
        KRNewAAGraphicContext(aa.get(), &context);
        ASSERT_NE(context.Get(), nullptr);
        Draw(context.Get());
    }
    {
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(gdi.get(), &context);
        ASSERT_NE(context.Get(), nullptr);
        Draw(context.Get());
    }
    // Set before the window is made, because a window created visible can be asked to paint at
    // once.
    g_panels[0] = aa.get();
    g_panels[1] = gdi.get();
    KRTestWindow window(L"KRAAContextVisual", ShowProc, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, kLeft,
                        kTop, 2 * kPanel, kHeight);
    ASSERT_NE(window.Get(), nullptr);
    // The middle of a scene rectangle on the screen: kFillCorner has its middle at (15, 15), which
    // is (55, 65) in panel 0 and (305, 65) in panel 1.
    auto centre = [](const TKRRect& r, int panel) {
        return KRScreenPixel(kLeft + panel * kPanel + (r.left + r.right) / 2,
                             kTop + (r.top + r.bottom) / 2);
    };
    const uint32_t blue = 0x1E50C8;
    KRRepaintUntil(window.Get(), [&] {
        return centre(kFillCorner, 0) == blue && centre(kFillCorner, 1) == blue;
    });
    const RECT area = {kLeft, kTop, kLeft + 2 * kPanel, kTop + kHeight};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\aa-context.bmp", area));
    for (int panel = 0; panel < 2; ++panel) {
        EXPECT_EQ(centre(kFillCorner, panel), blue) << panel;
        EXPECT_EQ(centre(TKRRect(150, 50, 210, 90), panel), 0xDC143Cu) << panel;
        EXPECT_EQ(centre(TKRRect(10, 120, 60, 170), panel), blue) << panel;
    }
    // Outside the clip region of the last oval nothing is drawn (here: its corner
    // beside the region's first rectangle).
    EXPECT_EQ(KRScreenPixel(kLeft + 240, kTop + 160), 0xFFFFFFu);
    // The half-transparent red over white.
    const uint32_t half = KRScreenPixel(kLeft + 65, kTop + 50);
    // Red 0xDC is 220; half of it over white's 255 gives 237.5, so 0xED (237) with a tolerance of
    // 2 allows for rounding either way.
    EXPECT_NEAR(int(half >> 16), 0xED, 2);
    // The window, declared after the offscreens, is destroyed before them; from here on a late
    // paint finds no panel to copy.
    g_panels[0] = g_panels[1] = nullptr;
}

} // namespace
