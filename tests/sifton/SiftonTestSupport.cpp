/*
 * Lists a folder's files and subfolders by bare name, sorted bytewise so the file system's order
 * doesn't matter.
 */
#include "SiftonTestSupport.h"

#include <windows.h>

namespace sifton {

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    // The folder must end in a separator: "C:\tmp" would give "C:\tmp*" and match its siblings.
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace sifton
