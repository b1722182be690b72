/*
 * Gives a test its own folder and the plain file helpers to fill and inspect it. The constructor
 * makes the folder, and the destructor removes it with RemoveTree, which empties each folder
 * before removing it. Folder paths carry a trailing backslash throughout, so names are simply
 * appended.
 */
#include "KRTempFolder.h"

#include <windows.h>

#include <algorithm>

namespace {

void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = d.cFileName;
            // The continue still runs FindNextFileA in the loop's condition. Following these two
            // entries would recurse into the same folder or climb to its parent.
            if (name == "." || name == "..")
                continue;
            std::string p = folder + name;
            // A read-only entry would otherwise refuse to be deleted.
            SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A folder link goes by itself: what it points to is not ours.
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveDirectoryA(p.c_str());
            else if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(p + "\\");
            else
                DeleteFileA(p.c_str());
        } while (FindNextFileA(h, &d));
        // The search must be closed first, as its open handle can keep the folder from being
        // removed.
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

} // namespace

KRTempFolder::KRTempFolder()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter = 0;
    // CreateDirectoryA fails on a name that exists, so a folder left by an earlier process with
    // the same id is passed over and the next number tried. The first name tried in process 42 is
    // krtest42_1.
    for (;;) {
        std::string p = std::string(base) + "krtest" + std::to_string(GetCurrentProcessId()) + "_" +
                        std::to_string(++counter);
        if (CreateDirectoryA(p.c_str(), nullptr)) {
            fPath = p + "\\";
            return;
        }
    }
}

KRTempFolder::~KRTempFolder() { RemoveTree(fPath); }

std::vector<std::string> KRTempFolder::Names() const
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((fPath + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The order in which the search returns names depends on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

bool KRWriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Replaces a file that is already there, and shares it with nobody while writing.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
    // A short write counts as a failure too.
    return ok && n == bytes.size();
}

std::string KRReadWholeFile(const std::string& path)
{
    // Also while the program under test holds the file open for writing.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened reads the same as an empty one.
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string s(GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    if (!s.empty())
        ReadFile(h, &s[0], static_cast<DWORD>(s.size()), &n, nullptr);
    CloseHandle(h);
    // Cuts the string to what was really read, which may be less than the size asked before.
    s.resize(n);
    return s;
}

testing::AssertionResult KRMakeTree(const std::string& folder,
                                    std::initializer_list<KRTreeEntry> entries)
{
    // A folder must come before what lies in it: "sub" with null bytes, then "sub\\inner.txt".
    // Empty bytes make an empty file, and bytes end at their first zero. The first failure stops
    // the loop and leaves the earlier entries in place.
    for (const KRTreeEntry& e : entries) {
        const std::string path = folder + e.name;
        const bool made = e.bytes ? KRWriteWholeFile(path, e.bytes)
                                  : CreateDirectoryA(path.c_str(), nullptr) != FALSE;
        if (!made)
            return testing::AssertionFailure() << "could not make " << path;
    }
    return testing::AssertionSuccess();
}
