/*
 * Routes messages through the dispatcher and owns the platform windows that tests adopt.
 */
#include "KRDispatchWindow.h"

LRESULT CALLBACK KRDispatchingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int32_t result = 0;
    // True means the message was left unanswered, so the default procedure takes it; otherwise
    // result is the answer.
    if (KRDispatchPlatformMessage(&result, window, message, static_cast<uint32_t>(wParam),
                                  static_cast<int32_t>(lParam)))
        return DefWindowProcW(window, message, wParam, lParam);
    return result;
}

KRAdoptedWindows::~KRAdoptedWindows()
{
    for (TKRPlatformWindow* w : fWindows)
        delete w;
}

TKRPlatformWindow* KRAdoptedWindows::Add(HWND window)
{
    fWindows.push_back(new TWIN_KRPlatformWindow(window));
    return fWindows.back();
}
