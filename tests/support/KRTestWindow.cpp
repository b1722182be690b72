/*
 * Registers a window class under the caller's name and creates one window of it. The name is kept
 * by pointer, so it must outlive this object.
 */
#include "KRTestWindow.h"

KRTestWindow::KRTestWindow(const wchar_t* className, WNDPROC proc, DWORD exStyle, DWORD style,
                           int x, int y, int width, int height)
    : fClassName(className), fInstance(GetModuleHandleW(nullptr))
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = fInstance;
    wc.lpszClassName = className;
    fClass = RegisterClassW(&wc);
    if (fClass)
        fWindow = CreateWindowExW(exStyle, className, L"t", style, x, y, width, height, nullptr,
                                  nullptr, fInstance, nullptr);
}

KRTestWindow::~KRTestWindow()
{
    // A class cannot be unregistered while a window of it exists.
    if (fWindow)
        DestroyWindow(fWindow);
    if (fClass)
        UnregisterClassW(fClassName, fInstance);
}
