// The system dialog (a message box, the colour or file dialog) that this thread shows
// now, for a timer that answers it in place of a person.
#pragma once

#include <windows.h>

#include <cwchar>

inline BOOL CALLBACK KRFindShownDialogWindow(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) &&
        std::wcscmp(name, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Null when none is shown.
inline HWND KRFindShownDialog()
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), KRFindShownDialogWindow,
                      reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}
