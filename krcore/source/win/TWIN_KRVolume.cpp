// Volumes on Windows: drive letters A to Z, network shares mapped to a letter for
// the time of a query, and the temporary folder at a drive's root.
#include <windows.h>

#include <direct.h>
#include <winnetwk.h>

#include <cwchar>
#include <string>

#include "KRPlatform.h"
#include "KRVolume.h"

namespace {

// Here the size includes the terminator, since -1 is passed as length: "C:" gives n = 3, and the
// final resize cuts the string to 2. On failure one placeholder character is allocated and then
// cut, leaving an empty string.
std::wstring Wide(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
    w.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return w;
}

std::string Narrow(const wchar_t* w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    s.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return s;
}

// Changes ASCII letters only; other characters pass through for the caller's range check to
// reject.
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

using GetDiskFreeSpaceExWProc = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                              PULARGE_INTEGER);

// Clears v first, so nothing from an earlier drive survives. The drive type sets the flags, then
// the space query fills the sizes, and rootPath is set last; after an error it is still as Clear
// left it, though some flags may already be set.
KRErr ReadVolumeInfo(TKRVolume& v, char letter)
{
    v.Clear();
    letter = UpperLetter(letter);
    // Bit 0 of the drive mask stands for A, so C tests bit 2, value 4. The range check comes first
    // because it keeps the shift count between 0 and 25.
    if (letter < 'A' || letter > 'Z' || !(GetLogicalDrives() & (1u << (letter - 'A'))))
        return KRErrFileNotFound;
    wchar_t root[4] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    switch (GetDriveTypeW(root)) {
    case DRIVE_NO_ROOT_DIR:
        return KRErrInvalidDrive;
    case DRIVE_REMOVABLE:
        v.isRemovable = true;
        break;
    case DRIVE_FIXED:
        v.isRemovable = false;
        break;
    case DRIVE_REMOTE:
        v.isRemote = true;
        break;
    case DRIVE_CDROM:
        v.isOptical = v.isReadOnly = v.isRemovable = true;
        break;
    case DRIVE_RAMDISK:
        v.isRAMDisk = true;
        break;
    default:
        break;
    }
    bool done = false;
    // The function is looked up at run time, so the module still loads where it is absent and the
    // cluster query below takes over. Each path past this point releases the library once.
    HMODULE kernel = LoadLibraryW(L"KERNEL32.DLL");
    if (kernel) {
        auto proc = reinterpret_cast<GetDiskFreeSpaceExWProc>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExW")));
        if (proc) {
            ULARGE_INTEGER avail, total, totalFree;
            // Keeps Windows from showing an error box for a drive without a medium. The mode
            // applies to the whole process, so the old one is put back, and the error code is
            // saved before SetErrorMode or FreeLibrary can overwrite it.
            UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
            BOOL ok = proc(root, &avail, &total, &totalFree);
            DWORD e = GetLastError();
            SetErrorMode(mode);
            FreeLibrary(kernel);
            if (!ok)
                return KRMapWindowsError(e);
            v.freeBytes = avail.QuadPart;
            v.totalBytes = total.QuadPart;
            v.usedBytes = total.QuadPart - totalFree.QuadPart;
            done = true;
        } else {
            FreeLibrary(kernel);
        }
    }
    if (!done) {
        DWORD spc = 0, bps = 0, freeClusters = 0, clusters = 0;
        UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
        BOOL ok = GetDiskFreeSpaceW(root, &spc, &bps, &freeClusters, &clusters);
        DWORD e = GetLastError();
        SetErrorMode(mode);
        if (!ok)
            return KRMapWindowsError(e);
        // The cast comes before the multiplication, so the sizes are worked out in 64 bits: 8
        // sectors of 512 bytes make a unit of 4096, and 2,000,000 clusters give 8,192,000,000
        // bytes, more than 32 bits hold.
        uint64_t unit = static_cast<uint64_t>(spc) * bps;
        v.totalBytes = clusters * unit;
        v.freeBytes = freeClusters * unit;
        v.usedBytes = v.totalBytes - v.freeBytes;
    }
    // This can only add the read-only flag; an optical drive keeps the one set above.
    DWORD attributes = GetFileAttributesW(root);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        v.isReadOnly = true;
    v.rootPath = Narrow(root);
    return KRNoErr;
}

// Brings \\server\share\rest to a drive letter: an existing connection, or a new
// one on the last free letter from E to Z (made is then set).
bool MapNetworkPath(const std::string& path, std::string& newPath, bool& made)
{
    made = false;
    // The search starts past the two leading backslashes, which the caller has checked.
    // \\srv\pub\a\b splits into remote \\srv\pub and rest \a\b, and ends up as Z:\a\b if Z is the
    // letter used. A path with no backslash after the server name has no share and fails.
    std::size_t server = path.find('\\', 2);
    if (server == std::string::npos)
        return false;
    std::size_t shareEnd = path.find('\\', server + 1);
    std::string remote = path.substr(0, shareEnd);
    std::string rest = shareEnd == std::string::npos ? std::string() : path.substr(shareEnd);
    std::wstring wremote = Wide(remote);
    char freeLetter = 0, connected = 0;
    // The loop has no early exit: a later match replaces an earlier one, and a connection found at
    // any letter takes precedence over a free letter.
    for (char letter = 'E'; letter <= 'Z'; ++letter) {
        wchar_t root[4] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
        UINT type = GetDriveTypeW(root);
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) {
            freeLetter = letter;
        } else if (type == DRIVE_REMOTE) {
            wchar_t local[3] = {static_cast<wchar_t>(letter), L':', 0};
            wchar_t buffer[MAX_PATH];
            DWORD size = MAX_PATH;
            if (WNetGetConnectionW(local, buffer, &size) == NO_ERROR &&
                _wcsicmp(buffer, wremote.c_str()) == 0)
                connected = letter;
        }
    }
    std::string tail = rest.empty() ? std::string() : rest.substr(1);
    if (connected) {
        newPath = std::string(1, connected) + ":\\" + tail;
        return true;
    }
    if (!freeLetter)
        return false;
    wchar_t local[3] = {static_cast<wchar_t>(freeLetter), L':', 0};
    // The structure only points at local and wremote, so both must outlive the call. With flags 0
    // the connection is not remembered for later logons, and the null user and password select the
    // current user's defaults.
    NETRESOURCEW resource = {};
    resource.dwType = RESOURCETYPE_DISK;
    resource.lpLocalName = local;
    resource.lpRemoteName = &wremote[0];
    if (WNetAddConnection2W(&resource, nullptr, nullptr, 0) != NO_ERROR)
        return false;
    newPath = std::string(1, freeLetter) + ":\\" + tail;
    made = true;
    return true;
}

class TWIN_KRVolume : public TKRVolume {
public:
    // A path starting with two backslashes goes through a drive letter; for others the first
    // character alone picks the drive.
    KRErr MatchPath(const std::string& path) override
    {
        if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
            std::string mapped;
            bool made = false;
            if (!MapNetworkPath(path, mapped, made))
                return KRErrInvalidDrive;
            KRErr result = ReadVolumeInfo(*this, mapped[0]);
            // Only a connection made for this query is removed, so the user's own mapping stays.
            // TRUE disconnects even if files are open on it.
            if (made) {
                wchar_t local[3] = {static_cast<wchar_t>(mapped[0]), L':', 0};
                WNetCancelConnection2W(local, 0, TRUE);
            }
            // Replaces the letter's root, which may no longer exist by now, with the path the
            // caller gave.
            rootPath = path;
            return result;
        }
        if (path.empty()) {
            Clear();
            return KRErrInvalidDrive;
        }
        return ReadVolumeInfo(*this, path[0]);
    }
};

// Works one drive ahead: current already holds the volume that the following Next call hands out,
// so its sizes date from the previous call. With only C and D present, the first call returns C
// and reads D, the second returns D, and the third gives KRErrEndOfFile until restart is set.
class TWIN_KRVolumeIterator : public TKRVolumeIterator {
public:
    KRErr Next(TKRVolume& volume) override
    {
        if (restart) {
            driveIndex = 0;
            restart = false;
            Advance();
        }
        if (!hasVolume)
            return KRErrEndOfFile;
        volume.isReadOnly = current.isReadOnly;
        volume.isOptical = current.isOptical;
        volume.isRemote = current.isRemote;
        volume.isRemovable = current.isRemovable;
        volume.isOther = current.isOther;
        volume.isRAMDisk = current.isRAMDisk;
        volume.freeBytes = current.freeBytes;
        volume.usedBytes = current.usedBytes;
        volume.totalBytes = current.totalBytes;
        volume.rootPath = current.rootPath;
        ++driveIndex;
        Advance();
        return KRNoErr;
    }

private:
    // Absent drives, drives without a root and drives whose space cannot be read
    // are skipped.
    void Advance()
    {
        hasVolume = true;
        while (driveIndex < 26) {
            if (ReadVolumeInfo(current, static_cast<char>('A' + driveIndex)) == KRNoErr)
                return;
            ++driveIndex;
        }
        hasVolume = false;
    }

    int16_t driveIndex = 0;
    TWIN_KRVolume current;
};

} // namespace

TKRVolume* KRNewVolume() { return new TWIN_KRVolume; }

TKRVolumeIterator* KRNewVolumeIterator() { return new TWIN_KRVolumeIterator; }

// Index 1 is A and 3 is C. Returns 1 for an index out of range, 0 for a drive that is not fixed,
// and 2 for a fixed one. Only the last case changes label, which stays empty if the volume's name
// cannot be read.
int32_t KRPlatformQueryDrive(int32_t index, std::string& label)
{
    if (index < 1 || index > 26)
        return 1;
    const wchar_t root[4] = {static_cast<wchar_t>(L'A' - 1 + index), L':', L'\\', 0};
    if (GetDriveTypeW(root) != DRIVE_FIXED)
        return 0;
    wchar_t text[65] = {};
    label.clear();
    if (GetVolumeInformationW(root, text, 65, nullptr, nullptr, nullptr, nullptr, 0))
        label = Narrow(text);
    return 2;
}

// Uses just the first two characters of the name, so C:\Windows gives the root C:\. The folder is
// created when no entry of that name is found; if that fails, the root itself is used.
void KRBuildTemporaryFolderPath(const std::string& systemVolumeName, std::string& path)
{
    std::string root = systemVolumeName.substr(0, 2) + "\\";
    std::string folder = root + "QuelmarTmp";
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(Wide(folder).c_str(), &data);
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
    else if (_wmkdir(Wide(folder).c_str()) != 0)
        folder = root;
    path = folder + "\\";
}
