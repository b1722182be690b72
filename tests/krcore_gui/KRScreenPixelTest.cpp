// Under Xvfb, what a window paints reaches the screen and can be read back.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/KRScreenshot.h"
#include "support/KRTestWindow.h"

namespace {

// Fills a small topmost window with one solid colour and reads its centre back through the
// screen's device context, not the window's own. Repainting goes on until the colour shows or the
// helper gives up.
const COLORREF kPaint = RGB(200, 40, 90);

LRESULT CALLBACK PaintingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HBRUSH b = CreateSolidBrush(kPaint);
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

TEST(VisualPlatform, PaintedPixelIsOnTheScreen)
{
    KRTestWindow window(L"KRTestVisual", PaintingProc, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 50, 60,
                        120, 90);
    ASSERT_TRUE(window.IsRegistered());
    HWND w = window.Get();
    ASSERT_NE(w, nullptr);
    UpdateWindow(w);

    // No painted colour equals CLR_INVALID, and the lambda stores each reading here, so the final
    // check reports the last one.
    COLORREF seen = CLR_INVALID;
    KRRepaintUntil(w, [&] {
        HDC screen = GetDC(nullptr);
        seen = GetPixel(screen, 50 + 60, 60 + 45);
        ReleaseDC(nullptr, screen);
        return seen == kPaint;
    });
    EXPECT_EQ(seen, kPaint);
}

} // namespace
