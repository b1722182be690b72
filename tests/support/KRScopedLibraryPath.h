// Points a run-time bound library's file name at another file while it lives.
#pragma once

#include <string>

#include "KRRunTimeLibraryWin.h"

class KRScopedLibraryPath {
public:
    KRScopedLibraryPath(const std::wstring& fileName, const std::wstring& path)
        : fFileName(fileName)
    {
        KRSetRunTimeLibraryPath(fFileName.c_str(), path.c_str());
    }
    ~KRScopedLibraryPath() { KRSetRunTimeLibraryPath(fFileName.c_str(), nullptr); }
    KRScopedLibraryPath(const KRScopedLibraryPath&) = delete;
    KRScopedLibraryPath& operator=(const KRScopedLibraryPath&) = delete;

private:
    std::wstring fFileName;
};
