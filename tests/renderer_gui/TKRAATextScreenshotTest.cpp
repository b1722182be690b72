// Under Xvfb, text drawn into a 32-bit offscreen by the anti-aliased context and beside
// it by the Windows context, shown in a window and kept as a picture under the build
// folder for a person to look at: both families at four sizes, bold and italic, a
// wrapped paragraph three ways, a shortened line, vertical and half-transparent text.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "TKRAAGraphicContext.h"
#include "support/KRScreenshot.h"
#include "support/KRTestWindow.h"

namespace {

// A point (x, y) of panel i lies on the screen at (kLeft + i * kPanel + x, kTop + y); OnScreen
// does this sum for the checks.
constexpr int kLeft = 30, kTop = 40, kPanel = 330, kHeight = 420;
const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);
const TKRColorRGB16 kInk(0x1000, 0x1800, 0x3000);
const TKRColorRGB16 kRed(0xDC00, 0x1400, 0x3C00);
// One box for each alignment, 5 pixels apart. The last ends at x 320, which leaves an empty strip
// of 10 pixels before the panel's edge at 330 where overrunning text would show.
const TKRRect kParagraphs[3] = {TKRRect(10, 250, 110, 330), TKRRect(115, 250, 215, 330),
                                TKRRect(220, 250, 320, 330)};
const TKRRect kVertical(290, 340, 320, 410);

// Set by the test before it makes the window and read by ShowProc on each paint; the test keeps
// ownership.
TKROffscreen* g_panels[2] = {nullptr, nullptr};

void Draw(TKRGraphicContext* c)
{
    c->FillRectWithColor(TKRRect(0, 0, kPanel, kHeight), kWhite);
    c->SetTextColor(kInk);
    c->SetBackColor(kWhite);
    // The top of the next sample line. The ascent is added before drawing, since DrawTextAt takes
    // the baseline, and the descent and leading after it, so lines of different sizes stack by
    // their own metrics.
    int y = 4;
    for (const char* family : {"Liberation Sans", "DejaVu Sans"}) {
        for (uint16_t size : {9, 12, 18, 36}) {
            c->SetTextStyle(TKRTextStyle(TKRString63(family), size, 0));
            TKRFontInfo info;
            // Asked after SetTextStyle, because the measures are those of the style in force.
            c->GetFontInfo(info);
            y += info.ascent;
            c->DrawTextAt(10, float(y), TKRDynamicString("Handgloves jq 0123"), 0);
            y += info.descent + info.leading;
        }
    }
    c->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 14, 0x0001));
    c->DrawTextAt(200, 20, TKRString15("Bold face"), 0);
    c->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 14, 0x0002));
    c->DrawTextAt(200, 40, TKRString15("Italic face"), 0);
    c->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 12, 0));
    const TKRDynamicString paragraph(
        "A wrapped paragraph of plain words, long enough for several lines.");
    // Left, centred and right, in the order of the boxes.
    const uint32_t alignments[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i)
        c->DrawTextInRect(kParagraphs[i], paragraph, alignments[i], 0);
    // Flag 2 keeps the text on one line; without it the text would wrap and there would be nothing
    // to shorten.
    c->DrawTextInRect(TKRRect(10, 340, 150, 360),
                      TKRDynamicString("A line far too long for its box is shortened"),
                      1 | KRTruncateEnd, 2);
    // Flag 16 turns the text to run upwards from the bottom of the box, so text too long for it
    // would come out above the top edge, where the test looks for stray ink.
    c->DrawTextInRect(kVertical, TKRString15("Turned"), 1, 2 | 16);
    c->SetTextColor(kRed);
    c->SetTransparency(0.5f);
    c->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 24, 0));
    c->DrawTextAt(10, 395, TKRDynamicString("Half transparent"), 0);
    c->SetTransparency(0.0f);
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
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(w, msg, wp, lp);
}

// Pixels darker than white in the screen rectangle.
int Inked(const TKRRect& r)
{
    // A faintly smoothed edge pixel counts as much as a solid one, so a count of 0 means that not
    // even the soft edge of a letter reaches the rectangle.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += KRScreenPixel(x, y) != 0xFFFFFFu;
    return n;
}

// Moves a rectangle of the scene to its place on the screen: kVertical in panel 1 becomes left
// 650, top 380, right 680, bottom 450.
TKRRect OnScreen(const TKRRect& r, int panel)
{
    return TKRRect(kLeft + panel * kPanel + r.left, kTop + r.top, kLeft + panel * kPanel + r.right,
                   kTop + r.bottom);
}

TEST(VisualAAText, TextBesideTheWindowsContextsReachesTheScreen)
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
    g_panels[0] = aa.get();
    g_panels[1] = gdi.get();
    KRTestWindow window(L"KRAATextVisual", ShowProc, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, kLeft,
                        kTop, 2 * kPanel, kHeight);
    ASSERT_NE(window.Get(), nullptr);
    // Shown once both panels' white corners are on the screen.
    KRRepaintUntil(window.Get(), [&] {
        // Four pixels in from each panel's lower right corner, where the scene draws no text:
        // (356, 456) and (686, 456) on the screen.
        return KRScreenPixel(kLeft + kPanel - 4, kTop + kHeight - 4) == 0xFFFFFFu &&
               KRScreenPixel(kLeft + 2 * kPanel - 4, kTop + kHeight - 4) == 0xFFFFFFu;
    });
    const RECT area = {kLeft, kTop, kLeft + 2 * kPanel, kTop + kHeight};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\aa-text.bmp", area));
    for (int panel = 0; panel < 2; ++panel) {
        SCOPED_TRACE(panel);
        // The bounds are far below what a paragraph leaves, as the two contexts shape their
        // letters differently; they show that text arrived, not how it looks.
        for (const TKRRect& r : kParagraphs)
            EXPECT_GT(Inked(OnScreen(r, panel)), 100);
        EXPECT_GT(Inked(OnScreen(TKRRect(10, 340, 150, 360), panel)), 50);
    }
    // The anti-aliased text keeps to its boxes: nothing right of a right-aligned
    // paragraph's box nor above the vertical text's.
    EXPECT_EQ(Inked(OnScreen(TKRRect(320, 250, 330, 330), 0)), 0);
    // Checked together with the next line: without ink in the box, the empty strip of six rows
    // above it would prove nothing.
    EXPECT_GT(Inked(OnScreen(kVertical, 0)), 30);
    EXPECT_EQ(Inked(OnScreen(TKRRect(290, 334, 320, 340), 0)), 0);
    g_panels[0] = g_panels[1] = nullptr;
}

} // namespace
