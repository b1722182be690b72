/*
 * Counts this process's windows by passing each candidate to CountOwnWindow, which compares
 * process ids and raises the int whose address travels in the LPARAM.
 */
#include "KRProcessWindows.h"

#include <windows.h>

namespace {

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId())
        ++*reinterpret_cast<int*>(count);
    // Returning FALSE would stop EnumWindows early.
    return TRUE;
}

} // namespace

int KRCountProcessWindows()
{
    int count = 0;
    EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    // EnumWindows does not report message-only windows, so they are walked separately under
    // HWND_MESSAGE, each search resuming after the previous window.
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
        CountOwnWindow(w, reinterpret_cast<LPARAM>(&count));
    return count;
}
