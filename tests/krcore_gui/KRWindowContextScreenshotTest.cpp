// Under Xvfb, a window drawn through its Windows graphic context: filled rectangles, a
// focus frame and a line of Liberation Sans reach the screen. A picture is kept under
// the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "TWIN_KRGraphicContext.h"
#include "support/KRScreenshot.h"
#include "support/KRTestDIB.h"
#include "support/KRTestWindow.h"

namespace {

constexpr int kLeft = 60, kTop = 70, kWidth = 280, kHeight = 130;
const TKRRect kRedBox(10, 10, 70, 50);
const TKRRect kBlueBox(80, 10, 140, 50);
const TKRRect kFocusBox(150, 10, 270, 50);
const TKRRect kTextBox(10, 65, 270, 115);

TKRGraphicContext* g_context = nullptr;

void Draw(TKRGraphicContext* c)
{
    c->FillRectWithColor(TKRRect(0, 0, kWidth, kHeight), TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
    c->FillRectWithColor(kRedBox, TKRColorRGB16(0xDC00, 0x1400, 0x3C00));
    c->SetFillColor(TKRColorRGB16(0x1E00, 0x5000, 0xC800));
    c->PaintRect(kBlueBox);
    c->SetPen(KRPenModeCopy, KRPenPatternDotted, 1, TKRColorRGB16(0, 0, 0));
    c->FrameRect(kFocusBox);
    c->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 20, 0));
    c->SetTextColor(TKRColorRGB16(0, 0, 0));
    c->DrawTextInRect(kTextBox, TKRDynamicString("Liberation Sans through GDI"), 1, 0x2);
}

LRESULT CALLBACK ContextProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        if (g_context)
            Draw(g_context);
        EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(w, msg, wp, lp);
}

TEST(VisualContext, AWindowDrawnThroughItsContextReachesTheScreen)
{
    KRTestWindow window(L"KRContextVisual", ContextProc, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE,
                        kLeft, kTop, kWidth, kHeight);
    ASSERT_TRUE(window.IsRegistered());
    HWND w = window.Get();
    ASSERT_NE(w, nullptr);
    // The window's own device context, kept for the window's life as a platform window
    // keeps it.
    HDC dc = GetDC(w);
    TKRCountedPtr<TKRGraphicContext> context;
    KRNewWindowGraphicContext(&context, dc, w);
    ASSERT_NE(context.Get(), nullptr);
    g_context = context.Get();

    const uint32_t red = 0xDC143C, blue = 0x1E50C8;
    auto at = [](const TKRRect& r) {
        return KRScreenPixel(kLeft + (r.left + r.right) / 2, kTop + (r.top + r.bottom) / 2);
    };
    // The window's pixels, to count ink.
    auto shoot = [](KRTestDIB& shot) {
        HDC screen = GetDC(nullptr);
        BitBlt(shot.GetDC(), 0, 0, kWidth, kHeight, screen, kLeft, kTop, SRCCOPY);
        ReleaseDC(nullptr, screen);
    };
    // The text may reach the screen a moment after the boxes drawn before it.
    auto textInk = [&] {
        KRTestDIB shot(kWidth, kHeight, 0);
        shoot(shot);
        return shot.CountOther(0xFFFFFF, kTextBox.left, kTextBox.top, kTextBox.right,
                               kTextBox.bottom);
    };
    KRRepaintUntil(w,
                   [&] { return at(kRedBox) == red && at(kBlueBox) == blue && textInk() > 200; });

    const RECT area = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\window-context.bmp", area));

    EXPECT_EQ(at(kRedBox), red);
    EXPECT_EQ(at(kBlueBox), blue);
    EXPECT_EQ(KRScreenPixel(kLeft + kBlueBox.left, kTop + kBlueBox.top), blue);
    EXPECT_EQ(KRScreenPixel(kLeft + kBlueBox.right, kTop + kBlueBox.top), 0xFFFFFFu);

    KRTestDIB shot(kWidth, kHeight, 0);
    shoot(shot);
    // The focus frame: dots on its edge, white inside.
    EXPECT_GT(shot.CountOther(0xFFFFFF, kFocusBox.left, kFocusBox.top, kFocusBox.right,
                              kFocusBox.top + 1),
              20);
    EXPECT_EQ(shot.CountOther(0xFFFFFF, kFocusBox.left + 1, kFocusBox.top + 1, kFocusBox.right - 1,
                              kFocusBox.bottom - 1),
              0);
    // Ink in the text's box, and none below it.
    EXPECT_GT(
        shot.CountOther(0xFFFFFF, kTextBox.left, kTextBox.top, kTextBox.right, kTextBox.bottom),
        200);
    EXPECT_EQ(shot.CountOther(0xFFFFFF, 0, kTextBox.bottom, kWidth, kHeight), 0);

    g_context = nullptr;
    context = nullptr;
    ReleaseDC(w, dc);
}

} // namespace
