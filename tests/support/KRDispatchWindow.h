// Windows for tests of the dispatcher and the classification: a window class whose
// procedure passes every message through the dispatcher as the platform's own
// procedures do, and stand-ins for platform windows found by their handles.
#pragma once

#include <windows.h>

#include <map>

#include "TWIN_KRPlatformEvent.h"
#include "support/KRTestWindow.h"

LRESULT CALLBACK KRDispatchingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A borderless popup of the dispatching class, so that its client origin is its
// position on the screen.
class KRDispatchWindow : public KRTestWindow {
public:
    KRDispatchWindow(const wchar_t* className, int x = 100, int y = 50, int width = 200,
                     int height = 150)
        : KRTestWindow(className, KRDispatchingWindowProc, 0, WS_POPUP, x, y, width, height)
    {
    }
};

// While one lives, the windows named to it count as platform windows: each is found
// by its handle as a placeholder object of its own.
class KRStandInWindows {
public:
    KRStandInWindows();
    ~KRStandInWindows();
    KRStandInWindows(const KRStandInWindows&) = delete;
    KRStandInWindows& operator=(const KRStandInWindows&) = delete;

    TKRPlatformWindow* Add(HWND window);

private:
    static TKRPlatformWindow* Find(HWND window);
    KRWindowLookup fOld;
};
