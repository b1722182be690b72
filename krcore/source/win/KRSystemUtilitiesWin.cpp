// The memory status, the special folders, the beep and the mouse capture.
#include <windows.h>

#include <shlobj.h>

#include <string>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRPlatform.h"
#include "KRSystemUtilities.h"

void KRPlatformGetMemoryStatus(uint32_t& totalPhysical, uint32_t& availableVirtual)
{
    MEMORYSTATUS status;
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    totalPhysical = static_cast<uint32_t>(status.dwTotalPhys);
    availableVirtual = static_cast<uint32_t>(status.dwAvailVirtual);
}

bool KRPlatformGetSpecialFolder(uint32_t kind, std::string& path)
{
    const int folder = kind == 1 ? CSIDL_APPDATA : kind == 2 ? CSIDL_PERSONAL : -1;
    if (folder < 0)
        return false;
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &list)) || !list)
        return false;
    wchar_t buffer[MAX_PATH + 1] = {};
    const BOOL found = SHGetPathFromIDListW(list, buffer);
    CoTaskMemFree(list);
    if (!found)
        return false;
    buffer[MAX_PATH] = 0;
    const int n = WideCharToMultiByte(CP_UTF8, 0, buffer, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return false;
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, -1, &text[0], n, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(n - 1));
    path = text;
    return true;
}

void KRPlatformGetPrimaryScreenSize(int32_t& width, int32_t& height)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

void KRPlatformBeep(uint32_t duration) { Beep(1000, duration); }

void KRPlatformSetMouseCapture(bool capture)
{
    if (capture)
        SetCapture(nullptr);
    else
        ReleaseCapture();
}

void KRGetUtilityMenuEntries(TKRClassArray<TKRDynamicString>&) {}
