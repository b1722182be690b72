// The raw Windows file operations. Every system call gets a UTF-16 copy of its
// path made for that call alone.
#include <windows.h>

#include <io.h>
#include <shlobj.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <cerrno>
#include <string>

#include "KRFileOps.h"
#include "KRPlatform.h"

namespace {

// Paths travel through the program as UTF-8. The first call, given no buffer, only counts the
// UTF-16 units and the second fills them in. The byte length is passed explicitly, so n includes
// no terminator. Empty input leaves early because the system call fails on a length of 0.
std::wstring Wide(const std::string& s)
{
    if (s.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    // A failed count gives n = 0 and so an empty string, with no error reported to the caller.
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

std::string Narrow(const wchar_t* w)
{
    if (!w || !*w)
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    // With a length of -1 the count includes the closing zero: L"ab" gives n = 3 and a string of 2
    // bytes. The second call writes that zero onto the string's own terminator.
    std::string s(static_cast<std::size_t>(n > 1 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    return s;
}

HANDLE H(KRFileHandle h) { return static_cast<HANDLE>(h); }

uint64_t FileTime(const FILETIME& t)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // ToFileTime is the exact inverse.
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t t)
{
    FILETIME f;
    f.dwHighDateTime = static_cast<DWORD>(t >> 32);
    f.dwLowDateTime = static_cast<DWORD>(t);
    return f;
}

// Fills every field from one find record, so KRFileReadInfo, the folder walk and KRFolderFindOne
// report an entry alike. Any reparse point counts as a link, and a folder's size is 0.
void InfoFromFindData(const WIN32_FIND_DATAW& d, TKRFileInfo& info)
{
    info.isHidden = (d.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    info.isReadOnly = (d.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.isLink = (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    info.created = FileTime(d.ftCreationTime);
    info.modified = FileTime(d.ftLastWriteTime);
    if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        info.isFolder = true;
        info.size = 0;
    } else {
        info.isFolder = false;
        info.size = (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    }
}

// FindFirstFileW does not take a trailing separator: a folder is looked up by
// its own name.
std::wstring FindPath(const std::string& path)
{
    std::wstring w = Wide(path);
    // The limit of 3 keeps a drive root whole: "C:\" stays as it is, while "C:\Docs\" becomes
    // "C:\Docs".
    if (w.size() > 3 && (w.back() == L'\\' || w.back() == L'/'))
        w.pop_back();
    return w;
}

// The record is copied into data, so the search can be closed at once. Closing it on success is
// what keeps each lookup from leaking a handle.
bool FindOne(const std::string& path, WIN32_FIND_DATAW& data)
{
    HANDLE h = FindFirstFileW(FindPath(path).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FindClose(h);
    return true;
}

// The null descriptor asks for the process's default security. TRUE lets child processes inherit a
// handle made with this structure.
SECURITY_ATTRIBUTES InheritableSecurity()
{
    SECURITY_ATTRIBUTES sa;
    sa.nLength = sizeof(sa); // 12 bytes on this target
    sa.lpSecurityDescriptor = nullptr;
    sa.bInheritHandle = TRUE;
    return sa;
}

// Filled on the first KRGetApplicationPath and owned here until KRReleaseApplicationPath deletes
// it.
std::wstring* gApplicationPath = nullptr;

} // namespace

KRFileHandle KRInvalidFileHandle() { return INVALID_HANDLE_VALUE; }

// Two values mean closed: KRFileClose leaves null behind, and a failed KRFileOpen leaves
// INVALID_HANDLE_VALUE.
bool KRFileHandleIsOpen(KRFileHandle h) { return h != nullptr && H(h) != INVALID_HANDLE_VALUE; }

// True for folders as well as files, and false whenever the attributes can't be read.
bool KRFileExists(const std::string& path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Resolves against the current directory, and the path need not exist. The result must fit in
// MAX_PATH units with its terminator; otherwise out is left untouched.
KRErr KRFileFullPath(const std::string& path, std::string& out)
{
    wchar_t buffer[MAX_PATH];
    if (!_wfullpath(buffer, Wide(path).c_str(), MAX_PATH))
        return KRErrBadFormat;
    out = Narrow(buffer);
    return KRNoErr;
}

KRErr KRFileCheckAccess(const std::string& path, uint32_t mode)
{
    // Modes 1, 2 and 3 (read, write, both) become the C library's bits 4, 2 and 6. Any other mode
    // becomes 0 and passes the next test unchecked.
    int access = mode == 1 ? 4 : mode == 2 ? 2 : mode == 3 ? 6 : 0;
    // A path that does not exist passes too, so success here is no proof that the file is there.
    if (access == 0 || !KRFileExists(path))
        return KRNoErr;
    if (_waccess(Wide(path).c_str(), access) != 0)
        return errno == ENOENT ? KRErrFileNotFound : KRErrAccessDenied;
    return KRNoErr;
}

KRErr KRFileReadInfo(const std::string& path, TKRFileInfo& info)
{
    WIN32_FIND_DATAW data;
    if (!FindOne(path, data))
        return KRMapWindowsError(GetLastError());
    InfoFromFindData(data, info);
    return KRNoErr;
}

// Sets times first and attributes last. Starting from the attributes found on disk keeps those
// that TKRFileInfo does not carry.
KRErr KRFileWriteInfo(const std::string& path, const TKRFileInfo& info, KRFileHandle own)
{
    WIN32_FIND_DATAW data;
    if (!FindOne(path, data))
        return KRMapWindowsError(GetLastError());
    std::wstring w = Wide(path);
    DWORD attributes = data.dwFileAttributes;
    // A read-only file takes no new times.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(w.c_str(), attributes);
    }
    FILETIME created = ToFileTime(info.created), modified = ToFileTime(info.modified);
    // A share mode of 0 makes this open fail while the file is open elsewhere, including through
    // the caller's own handle; the times are then set through own instead. Folders can be opened
    // only with backup semantics.
    HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_FLAG_BACKUP_SEMANTICS : 0,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BOOL ok = SetFileTime(h, &created, nullptr, &modified);
        // The error is taken before CloseHandle, which may replace it.
        DWORD e = GetLastError();
        CloseHandle(h);
        if (!ok)
            return KRMapWindowsError(e);
    } else if (!SetFileTime(H(own), &created, nullptr, &modified)) {
        return KRMapWindowsError(GetLastError());
    }
    if (info.isHidden)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    else
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    if (info.isReadOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    else
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // This comes after the times because it may put back the read-only bit lifted above.
    if (!SetFileAttributesW(w.c_str(), attributes))
        return KRMapWindowsError(GetLastError());
    return KRNoErr;
}

// Creates only what is not there yet: an existing file or folder gives KRErrBadFormat. The new
// file is closed again at once, so using it takes a separate KRFileOpen.
KRErr KRFileCreate(const std::string& path, bool isFolder)
{
    SECURITY_ATTRIBUTES sa = InheritableSecurity();
    std::wstring w = Wide(path);
    if (isFolder)
        return CreateDirectoryW(w.c_str(), &sa) ? KRNoErr : KRErrBadFormat;
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &sa, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return KRErrBadFormat;
    CloseHandle(h);
    return KRNoErr;
}

KRErr KRFileDelete(const std::string& path, bool isFolder)
{
    std::wstring w = Wide(path);
    // RemoveDirectoryW takes only an empty folder, so the contents must be deleted first.
    BOOL ok = isFolder ? RemoveDirectoryW(w.c_str()) : DeleteFileW(w.c_str());
    return ok ? KRNoErr : KRErrBadFormat;
}

KRErr KRFileOpen(const std::string& path, uint32_t permission, KRFileHandle& handle)
{
    // A handle that is already open is kept, and neither path nor permission is looked at.
    if (KRFileHandleIsOpen(handle))
        return KRNoErr;
    // Permission 2 writes, 3 reads and writes, and any other value only reads.
    DWORD access = permission == 2   ? GENERIC_WRITE
                   : permission == 3 ? GENERIC_READ | GENERIC_WRITE
                                     : GENERIC_READ;
    // While this handle is open others may open the file to read, but not to write or delete it.
    // OPEN_EXISTING never creates a file.
    HANDLE h = CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // Stored on failure too; KRFileHandleIsOpen treats INVALID_HANDLE_VALUE as closed, so the same
    // variable can be tried again.
    handle = h;
    if (h != INVALID_HANDLE_VALUE)
        return KRNoErr;
    // Say what happened: a file opened elsewhere is busy, not missing.
    const DWORD error = GetLastError();
    return error == ERROR_PATH_NOT_FOUND ? KRErrFileNotFound : KRMapWindowsError(error);
}

KRErr KRFileClose(KRFileHandle& handle)
{
    if (!KRFileHandleIsOpen(handle))
        return KRNoErr;
    BOOL ok = CloseHandle(H(handle));
    // Cleared even if closing failed, so a second call returns KRNoErr and never closes a reused
    // handle value.
    handle = nullptr;
    return ok ? KRNoErr : KRErrFileNotFound;
}

KRErr KRFileRead(KRFileHandle handle, void* buffer, uint32_t count, uint32_t* countRead)
{
    if (!KRFileHandleIsOpen(handle) || (count > 0 && !buffer))
        return KRErrBadFormat;
    DWORD n = 0;
    BOOL ok = ReadFile(H(handle), buffer, count, &n, nullptr);
    if (countRead)
        *countRead = n;
    // Fewer bytes than asked for is reported as the end of the file, but the bytes that did arrive
    // are in buffer and counted. Asking for 100 with 30 left gives 30 and KRErrEndOfFile.
    if (n < count)
        return KRErrEndOfFile;
    return ok ? KRNoErr : KRErrBadFormat;
}

KRErr KRFileWrite(KRFileHandle handle, const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (!KRFileHandleIsOpen(handle))
        return KRErrBadFormat;
    // Success without a system call. *countWritten is not set on this path, so the caller must
    // give it a starting value.
    if (count == 0)
        return KRNoErr;
    if (!buffer)
        return KRErrBadFormat;
    DWORD n = 0;
    BOOL ok = WriteFile(H(handle), buffer, count, &n, nullptr);
    if (countWritten)
        *countWritten = n;
    return ok ? KRNoErr : KRErrBadFormat;
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end. The offset is
// signed, so -10 with origin 2 lands ten bytes before the end.
KRErr KRFileSetPosition(KRFileHandle handle, int32_t offset, int32_t origin)
{
    if (!KRFileHandleIsOpen(handle) || origin < 0 || origin > 2)
        return KRErrBadFormat;
    DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
    return SetFilePointer(H(handle), offset, nullptr, method) == INVALID_SET_FILE_POINTER
               ? KRErrBadFormat
               : KRNoErr;
}

KRErr KRFileGetPosition(KRFileHandle handle, uint32_t& position)
{
    // Moving by 0 from the current position changes nothing and returns where the pointer is.
    // Without a high word the call fails once the position no longer fits 32 bits.
    DWORD p = SetFilePointer(H(handle), 0, nullptr, FILE_CURRENT);
    position = p;
    return p == INVALID_SET_FILE_POINTER ? KRErrBadFormat : KRNoErr;
}

KRErr KRFileGetSize(KRFileHandle handle, uint32_t& size)
{
    // Only the low 32 bits are asked for; files of 4 GB and more need KRFileGetSize64.
    DWORD s = GetFileSize(H(handle), nullptr);
    if (s == INVALID_FILE_SIZE) {
        size = 0;
        return KRErrBadFormat;
    }
    size = s;
    return KRNoErr;
}

KRErr KRFileSetLength(KRFileHandle handle, uint32_t length)
{
    if (!KRFileHandleIsOpen(handle))
        return KRErrBadFormat;
    // Passing a high word makes the low one unsigned. A length of 3,000,000,000 would otherwise
    // turn into a negative distance.
    LONG high = 0;
    if (SetFilePointer(H(handle), static_cast<LONG>(length), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return KRErrBadFormat;
    // The file is cut or extended at the pointer, which therefore stays at the new end afterwards.
    return SetEndOfFile(H(handle)) ? KRNoErr : KRErrBadFormat;
}

KRErr KRFileRename(const std::string& from, const std::string& to)
{
    // _wrename does not replace an existing target, unlike KRFileCopy and KRFileMove.
    return _wrename(Wide(from).c_str(), Wide(to).c_str()) == 0 ? KRNoErr : KRErrBadFormat;
}

KRErr KRFileCopy(const std::string& from, const std::string& to)
{
    // FALSE lets the copy overwrite a file already at the destination.
    if (!CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE))
        return KRMapWindowsError(GetLastError());
    return KRNoErr;
}

KRErr KRFileMove(const std::string& from, const std::string& to)
{
    std::wstring a = Wide(from), b = Wide(to);
    // Replaces the destination in one step, but without the copy flag it can't cross volumes.
    // MoveFileW below can copy a file to another volume, yet refuses an existing target, which is
    // why the old file is deleted in between.
    if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING))
        return KRNoErr;
    // Only a source that is there may cost the destination its old file.
    if (GetFileAttributesW(a.c_str()) != INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(b.c_str()) != INVALID_FILE_ATTRIBUTES)
        DeleteFileW(b.c_str());
    if (!MoveFileW(a.c_str(), b.c_str()))
        return KRMapWindowsError(GetLastError());
    return KRNoErr;
}

KRErr KRFileGetSize64(KRFileHandle handle, uint64_t& size)
{
    DWORD high = 0;
    // 0xFFFFFFFF is also a valid low word, as in a size of 0x1FFFFFFFF, so only the last error
    // tells it from a failure. Clearing it first keeps an older error from being mistaken for this
    // call's.
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(H(handle), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        size = 0;
        return KRErrBadFormat;
    }
    size = (static_cast<uint64_t>(high) << 32) | low;
    return KRNoErr;
}

KRErr KRFileGetPosition64(KRFileHandle handle, uint64_t& position)
{
    LONG high = 0;
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(H(handle), 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return KRErrBadFormat;
    // The high word goes through DWORD so that its sign is not extended into the upper bits.
    position = (static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low;
    return KRNoErr;
}

KRErr KRFileSetPosition64(KRFileHandle handle, int64_t offset, int32_t origin)
{
    if (!KRFileHandleIsOpen(handle) || origin < 0 || origin > 2)
        return KRErrBadFormat;
    DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
    // The signed offset is split into two halves: -16 gives high = -1 and a low word of
    // 0xFFFFFFF0, which SetFilePointer joins again into -16.
    LONG high = static_cast<LONG>(static_cast<uint64_t>(offset) >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(H(handle), static_cast<LONG>(offset), &high, method);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return KRErrBadFormat;
    return KRNoErr;
}

KRErr KRFileSetLength64(KRFileHandle handle, uint64_t length)
{
    if (!KRFileHandleIsOpen(handle))
        return KRErrBadFormat;
    // A length above the signed 64-bit range turns negative here, and the seek from the start
    // refuses it. On success the pointer is left at the new end.
    if (KRFileSetPosition64(handle, static_cast<int64_t>(length), 0) != KRNoErr)
        return KRErrBadFormat;
    return SetEndOfFile(H(handle)) ? KRNoErr : KRErrBadFormat;
}

KRErr KRGetApplicationPath(std::string& path)
{
    if (!gApplicationPath) {
        wchar_t buffer[1024];
        DWORD n = GetModuleFileNameW(nullptr, buffer, 1024);
        if (n == 0)
            return KRMapWindowsError(GetLastError());
        // Kept in a wide string so that later calls skip the system call. A failed call stores
        // nothing, and the next one tries again.
        gApplicationPath = new std::wstring(buffer, n);
    }
    path = Narrow(gApplicationPath->c_str());
    return KRNoErr;
}

void KRReleaseApplicationPath()
{
    delete gApplicationPath;
    // Reset so that a later KRGetApplicationPath fetches the path anew and a second release
    // deletes null harmlessly.
    gApplicationPath = nullptr;
}

struct KRFolderWalk {
    HANDLE find;
};

// Opens the search and already delivers the first entry, so a caller handles entry before calling
// KRFolderWalkNext. Null means that nothing was found or the search failed.
KRFolderWalk* KRFolderWalkFirst(const std::string& folderPath, KRFolderEntry& entry)
{
    if (folderPath.empty())
        return nullptr;
    WIN32_FIND_DATAW data;
    // The pattern is simply appended, so folderPath must end in its separator: "C:\Docs\" becomes
    // "C:\Docs\*.*". The "." and ".." entries are passed on like any other.
    HANDLE h = FindFirstFileW(Wide(folderPath + "*.*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    entry.name = Narrow(data.cFileName);
    InfoFromFindData(data, entry.info);
    // The caller owns the walk and must hand it to KRFolderWalkEnd, even after KRFolderWalkNext
    // has returned false.
    return new KRFolderWalk{h};
}

bool KRFolderWalkNext(KRFolderWalk* walk, KRFolderEntry& entry)
{
    if (!walk)
        return false;
    WIN32_FIND_DATAW data;
    // The end of the folder and an error look the same to the caller; entry keeps its previous
    // contents in both cases.
    if (!FindNextFileW(walk->find, &data))
        return false;
    entry.name = Narrow(data.cFileName);
    InfoFromFindData(data, entry.info);
    return true;
}

void KRFolderWalkEnd(KRFolderWalk* walk)
{
    if (!walk)
        return;
    FindClose(walk->find);
    delete walk;
}

bool KRFolderFindOne(const std::string& path, KRFolderEntry& entry)
{
    WIN32_FIND_DATAW data;
    if (!FindOne(path, data))
        return false;
    // The find record holds just the last component, spelled as on disk, not the path that was
    // passed in.
    entry.name = Narrow(data.cFileName);
    InfoFromFindData(data, entry.info);
    return true;
}

int32_t KRResolveShortcut(const std::string& shortcutPath, std::string& target)
{
    constexpr DWORD kShortcutSearchTimeout = 3000;
    target.clear();
    // Keeps Windows from showing its own error boxes, for example for a drive with no disk in it.
    // The old mode is put back before returning.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HRESULT hr = CoInitialize(nullptr);
    // CoInitialize also succeeds when COM is already set up on this thread, and each success needs
    // its own CoUninitialize. A failure, such as a different threading mode, must not be balanced.
    bool uninit = SUCCEEDED(hr);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                          reinterpret_cast<void**>(&link));
    if (SUCCEEDED(hr))
        hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr))
        hr = file->Load(Wide(shortcutPath).c_str(), STGM_READ);
    if (SUCCEEDED(hr))
        // Never the search window: a walk must not wait for a person. The high word
        // bounds the search for a moved target, in milliseconds.
        hr = link->Resolve(nullptr, SLR_ANY_MATCH | SLR_NO_UI | (kShortcutSearchTimeout << 16));
    wchar_t path[MAX_PATH] = L"";
    wchar_t description[MAX_PATH] = L"";
    if (SUCCEEDED(hr))
        hr = link->GetPath(path, MAX_PATH, nullptr, SLGP_SHORTPATH);
    if (SUCCEEDED(hr))
        hr = link->GetDescription(description, MAX_PATH);
    // Reached only if every step succeeded; otherwise target stays empty and the returned HRESULT
    // is negative.
    if (SUCCEEDED(hr))
        target = Narrow(path);
    // Both interfaces must be released before CoUninitialize may unload the server behind them.
    if (file)
        file->Release();
    if (link)
        link->Release();
    if (uninit)
        CoUninitialize();
    SetErrorMode(oldMode);
    return static_cast<int32_t>(hr);
}
