// The files the resource timing programs work on: in the system's temporary folder,
// opened through the core's file objects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"

namespace krbench {

// The name in the system's temporary folder.
inline std::string TempPath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

inline TKRCountedPtr<IKRFile> FileOn(const std::string& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    return file;
}

// The bytes as the whole of a new file (an old one is replaced); false when they could
// not all be written.
inline bool WriteWholeFile(const std::string& path, const void* bytes, size_t size)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, bytes, DWORD(size), &written, nullptr);
    CloseHandle(h);
    return ok && written == size;
}

inline TKRResourceFile* OpenResourceFile(const std::string& path, bool writable)
{
    return new TKRResourceFile(FileOn(path), writable, false);
}

// The bytes as the whole of a new file, opened read-only; null, with the reason printed,
// when it cannot be written or opened.
inline TKRResourceFile* WriteAndOpenResourceFile(const std::string& path,
                                                 const std::vector<uint8_t>& bytes)
{
    if (!WriteWholeFile(path, bytes.data(), bytes.size())) {
        std::printf("cannot write %s\n", path.c_str());
        return nullptr;
    }
    TKRResourceFile* file = OpenResourceFile(path, false);
    if (file->GetOpenError() != KRNoErr) {
        std::printf("cannot open %s\n", path.c_str());
        delete file;
        return nullptr;
    }
    return file;
}

} // namespace krbench
