/*
 * Gives tests a hidden popup window whose procedure hands application messages to
 * KRDispatchPlatformMessage. PostAndDispatch resets two file-wide flags, posts one message and
 * pumps it; the procedure sets the flags, from which the answer is formed. As the flags are
 * shared, one window should be exercised at a time.
 */
#include "comsupport/ShTestWindow.h"

#include <windows.h>

#include "TWIN_KRPlatformEvent.h"

namespace {

constexpr const wchar_t* kClassName = L"ShTestDispatchWindow";
// What the last dispatched message's verdict was, and whether one arrived.
bool gPassedOn = false;
bool gArrived = false;

LRESULT CALLBACK DispatchingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int32_t result = 0;
    // Messages below WM_APP, such as those sent during creation and destruction, take default
    // processing and leave the flags alone.
    if (message >= WM_APP) {
        gArrived = true;
        gPassedOn = KRDispatchPlatformMessage(&result, window, message, wParam, lParam);
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

ShTestDispatchWindow::ShTestDispatchWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DispatchingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    fWindow = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
}

ShTestDispatchWindow::~ShTestDispatchWindow()
{
    if (fWindow)
        DestroyWindow(static_cast<HWND>(fWindow));
    // Comes after DestroyWindow, because Windows refuses to unregister a class that still has
    // windows.
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

bool ShTestDispatchWindow::PostAndDispatch(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    HWND window = static_cast<HWND>(fWindow);
    gArrived = false;
    gPassedOn = false;
    if (!PostMessageW(window, message, wParam, lParam))
        return false;
    MSG record;
    // The filter takes this one message number, leaving others queued.
    while (PeekMessageW(&record, window, message, message, PM_REMOVE))
        DispatchMessageW(&record);
    return gArrived && gPassedOn;
}
