/*
 * Loads libraries at run time by full path, from the system folder or the program's own folder. A
 * table of redirections, guarded by one lock, is consulted first and can send a file name to
 * another path. Failures come back as a null module.
 */
#include "KRRunTimeLibraryWin.h"

#include <string>
#include <vector>

namespace {

struct Redirection {
    std::wstring fileName;
    std::wstring path;
};

SRWLOCK g_redirectionLock = SRWLOCK_INIT;

// Holds the lock for one scope. An SRW lock is not recursive, so code under a hold must not call
// FindRedirection or KRSetRunTimeLibraryPath.
class RedirectionHold {
public:
    RedirectionHold() { AcquireSRWLockExclusive(&g_redirectionLock); }
    ~RedirectionHold() { ReleaseSRWLockExclusive(&g_redirectionLock); }
    RedirectionHold(const RedirectionHold&) = delete;
    RedirectionHold& operator=(const RedirectionHold&) = delete;
};

std::vector<Redirection>& Redirections()
{
    static std::vector<Redirection> table;
    return table;
}

// Ignores case by ordinal rules, independent of the user's language.
bool SameFileName(const std::wstring& a, const wchar_t* b)
{
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool FindRedirection(const wchar_t* fileName, std::wstring& path)
{
    RedirectionHold hold;
    for (const Redirection& r : Redirections()) {
        if (SameFileName(r.fileName, fileName)) {
            // Copied while the lock is held, since the entry may be replaced right after.
            path = r.path;
            return true;
        }
    }
    return false;
}

// A missing or broken library is an answer here, never a system dialog.
HMODULE LoadQuietly(const std::wstring& path)
{
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // With this flag the library's own dependencies are looked for in its folder first, which
    // requires an absolute path.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(oldMode);
    return module;
}

// Separators and drive colons are refused, so the name cannot lead out of the folder it is joined
// to.
bool IsPlainFileName(const wchar_t* fileName)
{
    if (!fileName || !*fileName)
        return false;
    for (const wchar_t* c = fileName; *c; ++c) {
        if (*c == L'\\' || *c == L'/' || *c == L':')
            return false;
    }
    return true;
}

// A redirection wins even when the folder is unknown. Otherwise an empty folder gives null, so the
// bare name never reaches the system's search path.
HMODULE LoadFromFolder(const std::wstring& folder, const wchar_t* fileName)
{
    std::wstring redirected;
    if (FindRedirection(fileName, redirected))
        return LoadQuietly(redirected);
    if (folder.empty() || !IsPlainFileName(fileName))
        return nullptr;
    std::wstring path = folder;
    if (path.back() != L'\\')
        path += L'\\';
    return LoadQuietly(path + fileName);
}

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // A length of MAX_PATH or more is the size needed, not a written path.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(folder, length);
}

std::wstring ProgramFolder()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A path that was cut fills the whole buffer, so a length equal to its size means try
        // again with twice the room: 260, 520 and so on up to 33280.
        if (length < path.size()) {
            std::wstring full(path.data(), length);
            const std::size_t slash = full.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash);
        }
        if (path.size() >= 32768)
            return std::wstring();
        path.resize(path.size() * 2);
    }
}

} // namespace

HMODULE KRLoadSystemLibrary(const wchar_t* fileName)
{
    return LoadFromFolder(SystemFolder(), fileName);
}

HMODULE KRLoadProgramLibrary(const wchar_t* fileName)
{
    return LoadFromFolder(ProgramFolder(), fileName);
}

void* KRGetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

// Any earlier entry is removed first, so a name has at most one redirection. A null path just
// removes it.
void KRSetRunTimeLibraryPath(const wchar_t* fileName, const wchar_t* path)
{
    if (!fileName)
        return;
    RedirectionHold hold;
    std::vector<Redirection>& table = Redirections();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (SameFileName(it->fileName, fileName)) {
            table.erase(it);
            break;
        }
    }
    if (path)
        table.push_back(Redirection{fileName, path});
}
