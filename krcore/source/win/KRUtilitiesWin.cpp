// Version numbers of the program file and the shell's "open" verb.
#include <windows.h>

#include <shellapi.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "KRPlatform.h"
#include "KRPlatformVersion.h"

void KRParseVersionString(const wchar_t* text, uint32_t& major, uint32_t& minor, uint32_t& fixLevel,
                          char& stage, uint32_t& build)
{
    if (!text)
        return;
    int a = 1, b = 0, c = 0, d = 0;
    int v[4] = {0, 0, 0, 0};
    if (swscanf(text, L"%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]) == 4) {
        a = v[0], b = v[1], c = v[2], d = v[3];
    } else if (swscanf(text, L"%d.%d.%d", &v[0], &v[1], &v[2]) == 3) {
        a = v[0], b = v[1], c = v[2];
    } else if (swscanf(text, L"%d.%d", &v[0], &v[1]) == 2) {
        a = v[0], b = v[1];
    } else if (swscanf(text, L"%d", &v[0]) == 1) {
        a = v[0];
    }
    major = static_cast<uint32_t>(a);
    minor = static_cast<uint32_t>(b);
    fixLevel = static_cast<uint32_t>(c);
    // A fourth number of 0 counts as none: stage and build are then both 0.
    stage = d != 0 ? 'b' : 0;
    build = d != 0 ? static_cast<uint32_t>(d) : 0;
}

// Returns KRNoErr on every path, and a version that cannot be read leaves the outputs untouched,
// so the caller must set them beforehand.
KRErr KRGetApplicationVersion(uint32_t& major, uint32_t& minor, uint32_t& fixLevel, char& stage,
                              uint32_t& build)
{
    wchar_t path[1024];
    if (GetModuleFileNameW(nullptr, path, 1024) == 0)
        return KRNoErr;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return KRNoErr;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data()))
        return KRNoErr;
    // Will point into data, which therefore has to outlive its use.
    wchar_t* text = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\StringFileInfo\\040904E4\\FileVersion",
                       reinterpret_cast<void**>(&text), &length) &&
        text && length > 0)
        KRParseVersionString(std::wstring(text, length).c_str(), major, minor, fixLevel, stage,
                             build);
    return KRNoErr;
}

namespace {

// The length of -1 makes the terminator part of the count: "abc" gives four units, the last one
// null. Callers use the result through c_str(), where a failed conversion reads as empty text.
std::wstring Wide(const char* s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
    return w;
}

} // namespace

// ShellExecuteW reports success as a value above 32. Nothing is looked up beforehand and every
// failure becomes KRErrFileNotFound, unlike in KRLaunchFile, which checks for the file first and
// tells a missing association apart.
KRErr KROpenWithShell(const char* text)
{
    if (!text)
        return KRErrFileNotFound;
    HINSTANCE r = ShellExecuteW(nullptr, L"open", Wide(text).c_str(), nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(r) > 32 ? KRNoErr : KRErrFileNotFound;
}

KRErr KRLaunchFile(const char* path)
{
    if (!path)
        return KRErrFileNotFound;
    std::wstring w = Wide(path);
    if (GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES)
        return KRErrFileNotFound;
    INT_PTR r = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOW));
    if (r > 32)
        return KRNoErr;
    return r == SE_ERR_NOASSOC ? KRErrNoAssociation : KRErrFailed;
}

namespace {

bool g_platformVersionRecorded = false;
bool g_platformVersionFlags[KRPlatformFlagCount] = {};

} // namespace

void KRRecordPlatformVersion()
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        return;
    const bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
    g_platformVersionFlags[KRPlatformFlagNTFamily] = nt;
    g_platformVersionFlags[KRPlatformFlagNT5] = nt && major >= 5;
    // The flags build on each other: 5.1 sets NT5 and NT51, and 6.0 sets NT6 as well. A major
    // above 5 has to pass by itself, since 6.0 has a minor of 0.
    g_platformVersionFlags[KRPlatformFlagNT51] = nt && (major > 5 || (major == 5 && minor >= 1));
    g_platformVersionFlags[KRPlatformFlagNT6] = nt && major >= 6;
    // Set only after a successful query, so a failed one is repeated at the next request.
    g_platformVersionRecorded = true;
}

bool KRGetPlatformVersionFlag(uint32_t flag)
{
    if (flag >= KRPlatformFlagCount)
        return false;
    if (!g_platformVersionRecorded)
        KRRecordPlatformVersion();
    return g_platformVersionFlags[flag];
}

bool KRIsWindowsNT()
{
    // 0 stands for not yet known: a failed query is made again on the next call, and the answer is
    // false meanwhile.
    static DWORD platform = 0;
    if (platform == 0) {
        OSVERSIONINFOW info = {};
        info.dwOSVersionInfoSize = sizeof info;
        if (GetVersionExW(&info))
            platform = info.dwPlatformId;
    }
    return platform == VER_PLATFORM_WIN32_NT;
}
