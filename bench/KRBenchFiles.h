// The files the resource timing programs work on: in the system's temporary folder,
// opened through the core's file objects.
#pragma once

#include <windows.h>

#include <string>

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

inline TKRResourceFile* OpenResourceFile(const std::string& path, bool writable)
{
    return new TKRResourceFile(FileOn(path), writable, false);
}

} // namespace krbench
