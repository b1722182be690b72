// Windows for tests of the dispatcher and the classification: a window class whose
// procedure passes every message through the dispatcher as the platform's own
// procedures do, adopted as platform windows where a test needs them.
#pragma once

#include <windows.h>

#include <vector>

#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"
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

// Platform windows adopted around test windows: listed while the set lives, each
// found by its handle. Declare it after the windows it adopts, so that it goes first.
class KRAdoptedWindows {
public:
    KRAdoptedWindows() = default;
    ~KRAdoptedWindows();
    KRAdoptedWindows(const KRAdoptedWindows&) = delete;
    KRAdoptedWindows& operator=(const KRAdoptedWindows&) = delete;

    TKRPlatformWindow* Add(HWND window);

private:
    std::vector<TKRPlatformWindow*> fWindows;
};
