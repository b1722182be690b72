/*
 * Makes a directory link by the first of two ways that works and removes it when the object goes.
 * The constructor tries the system's own link call, then turns both paths into host paths and has
 * the host's ln do it. A link counts as made only when its file attributes show it, whatever the
 * call or the tool reported. The destructor goes the same way round: the Windows removal calls
 * first, the host's rm last.
 */
#include "support/KRFolderLink.h"

#include <windows.h>

#include <string>

namespace {

constexpr DWORD kFolderLinkFlag = 1;
constexpr DWORD kHostToolTimeout = 60000;
constexpr DWORD kPollStep = 50;

bool IsFolderLink(const std::string& path)
{
    // The value for a missing path has all its bits set and would pass both flag tests, so it is
    // ruled out by itself.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The host system's path of a path, under Wine; empty elsewhere.
std::string HostPath(const std::string& path)
{
    typedef char*(CDECL * HostNameFn)(const wchar_t*);
    // Looked up at run time because Windows does not export it; a null result is how a system
    // other than Wine shows itself.
    const HostNameFn hostName = reinterpret_cast<HostNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!hostName)
        return std::string();
    std::wstring wide(path.begin(), path.end());
    char* name = hostName(wide.c_str());
    if (!name)
        return std::string();
    std::string out(name);
    // Wine allocates the name on the process heap and leaves freeing it to the caller, hence the
    // copy first.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// A host program started (Wine starts the host's programs as it starts its own) and
// waited for until done() says its work is there: the handle of a host process does
// not always signal its end under Wine. What failed, or empty.
template <class Done> std::string RunHostTool(std::string command, Done done)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return "the host tool did not start (" + std::to_string(GetLastError()) + ")";
    CloseHandle(process.hThread);
    const DWORD start = GetTickCount();
    bool finished = done();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (!finished && GetTickCount() - start < kHostToolTimeout) {
        WaitForSingleObject(process.hProcess, kPollStep);
        finished = done();
    }
    CloseHandle(process.hProcess);
    return finished ? std::string() : "the host tool's work did not appear";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

KRFolderLink::KRFolderLink(const std::string& link, const std::string& target) : fLink(link)
{
    typedef BOOLEAN(WINAPI * LinkFn)(LPCSTR, LPCSTR, DWORD);
    const LinkFn makeLink = reinterpret_cast<LinkFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
    if (makeLink && makeLink(link.c_str(), target.c_str(), kFolderLinkFlag) && IsFolderLink(link)) {
        fMade = true;
        return;
    }
    const std::string hostLink = HostPath(link), hostTarget = HostPath(target);
    if (hostLink.empty() || hostTarget.empty()) {
        fWhy = "no folder link call and no host system";
        return;
    }
    fWhy = RunHostTool("/bin/ln -s " + Quoted(hostTarget) + " " + Quoted(hostLink),
                       [&] { return IsFolderLink(link); });
    // A fresh look decides, so a link that turns up just after the time-out still counts as made.
    fMade = IsFolderLink(link);
    if (!fMade && fWhy.empty())
        fWhy = "the host's link is not listed as a folder link (" +
               std::to_string(GetFileAttributesA(link.c_str())) + ")";
}

KRFolderLink::~KRFolderLink()
{
    // The link goes, never what it leads to.
    if (GetFileAttributesA(fLink.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    // Both calls act on the link itself; the second serves a link that is listed as a file.
    if (RemoveDirectoryA(fLink.c_str()) || DeleteFileA(fLink.c_str()))
        return;
    const std::string hostLink = HostPath(fLink);
    if (!hostLink.empty())
        RunHostTool("/bin/rm " + Quoted(hostLink),
                    [&] { return GetFileAttributesA(fLink.c_str()) == INVALID_FILE_ATTRIBUTES; });
}
