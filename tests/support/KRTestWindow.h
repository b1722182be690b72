// A window of a class of its own for one test: the class is registered and the window
// made on construction; both go at the end, also when an assertion ends the test early.
#pragma once

#include <windows.h>

class KRTestWindow {
public:
    KRTestWindow(const wchar_t* className, WNDPROC proc, DWORD exStyle, DWORD style, int x, int y,
                 int width, int height);
    ~KRTestWindow();
    KRTestWindow(const KRTestWindow&) = delete;
    KRTestWindow& operator=(const KRTestWindow&) = delete;

    bool IsRegistered() const { return fClass != 0; }
    // Null when the class could not be registered or the window not made.
    HWND Get() const { return fWindow; }

private:
    const wchar_t* fClassName;
    HINSTANCE fInstance;
    ATOM fClass = 0;
    HWND fWindow = nullptr;
};
