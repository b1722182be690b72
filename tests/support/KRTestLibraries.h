// Where the libraries that the tests build for themselves are.
#pragma once

#include <windows.h>

#include <string>

// The test program's folder, ending with a backslash; the libraries made by
// kr_add_test_dll lie there (or in their sub folder).
inline std::wstring KRTestProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L"\\/") + 1);
}

inline std::wstring KRTestLibraryPath(const std::wstring& fileName)
{
    return KRTestProgramFolder() + fileName;
}

// The module's own file, as the system reports it; empty when it is not loaded.
inline std::wstring KRModuleFile(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = module ? GetModuleFileNameW(module, path, MAX_PATH) : 0;
    return std::wstring(path, length);
}

inline bool KRSamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}
