// Screen pictures for the gui tests: a part of the screen kept as a 24-bit bitmap file
// in the build folder's "screenshots" folder, and screen pixels read back.
#pragma once

#include <windows.h>

#include <string>

// The build folder's "screenshots" folder (the test programs live in build\tests), made
// when missing.
std::wstring KRScreenshotFolder();
// The screen rectangle as a bottom-up 24-bit bitmap file; false when it could not be
// written.
bool KRSaveScreenRect(const std::wstring& path, const RECT& area);
// The same of a rectangle of a device context's drawing (an offscreen's).
bool KRSaveDeviceRect(const std::wstring& path, HDC source, const RECT& area);
// 0x00RRGGBB of a screen pixel; 0xFFFFFFFF when it cannot be read.
uint32_t KRScreenPixel(int x, int y);
// Whether two 0x00RRGGBB colours differ by at most the tolerance in each channel.
inline bool KRNearColor(uint32_t a, uint32_t b, int tolerance = 8)
{
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}
// A system colour as 0x00RRGGBB.
inline uint32_t KRPixelFromColorRef(COLORREF c)
{
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
// Pumps this thread's messages and repaints the window until shown() holds (the X server
// maps a window some time after it is shown); false when it never does.
template <class F> bool KRRepaintUntil(HWND window, F shown)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (shown())
            return true;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        GdiFlush();
        Sleep(50);
    }
    return shown();
}
