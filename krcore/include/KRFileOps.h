// The raw file operations of the Windows layer, over UTF-8 paths and opaque
// handles: what the platform file object is built from. Results are 0 or a code
// of the core family; nothing here throws.
#pragma once

#include <cstdint>
#include <string>

#include "KRErrors.h"
#include "KRFileInfo.h"

using KRFileHandle = void*;

// The handle a failed open leaves behind; a file is open when its handle is
// neither null nor this.
KRFileHandle KRInvalidFileHandle();
bool KRFileHandleIsOpen(KRFileHandle handle);

bool KRFileExists(const std::string& path);
// A relative path made absolute against the current folder (at most 260 characters).
KRErr KRFileFullPath(const std::string& path, std::string& out);
// 1 read, 2 write, 3 both: 0 when the file is missing or allows it.
KRErr KRFileCheckAccess(const std::string& path, uint32_t mode);
KRErr KRFileReadInfo(const std::string& path, TKRFileInfo& info);
// Writes the times, the hidden and the read-only flags; handle (or null) is used
// when the file cannot be opened for the times.
KRErr KRFileWriteInfo(const std::string& path, const TKRFileInfo& info, KRFileHandle handle);
KRErr KRFileCreate(const std::string& path, bool isFolder);
KRErr KRFileDelete(const std::string& path, bool isFolder);
// Opens an existing file, access by permission, shared for reading only. The
// handle receives the system's answer, also when it failed; a missing file (or
// folder) answers KRErrFileNotFound, one that another open does not share
// KRErrFileBusy, any other refusal the system's own code.
KRErr KRFileOpen(const std::string& path, uint32_t permission, KRFileHandle& handle);
KRErr KRFileClose(KRFileHandle& handle);
KRErr KRFileRead(KRFileHandle handle, void* buffer, uint32_t count, uint32_t* countRead);
KRErr KRFileWrite(KRFileHandle handle, const void* buffer, uint32_t count, uint32_t* countWritten);
KRErr KRFileSetPosition(KRFileHandle handle, int32_t offset, int32_t origin);
KRErr KRFileGetPosition(KRFileHandle handle, uint32_t& position);
KRErr KRFileGetSize(KRFileHandle handle, uint32_t& size);
KRErr KRFileSetLength(KRFileHandle handle, uint32_t length);
KRErr KRFileRename(const std::string& from, const std::string& to);
// Copies with overwrite.
KRErr KRFileCopy(const std::string& from, const std::string& to);
// Moves with replace; falls back to deleting the destination and moving again.
KRErr KRFileMove(const std::string& from, const std::string& to);

// 64-bit forms for the large file.
KRErr KRFileGetSize64(KRFileHandle handle, uint64_t& size);
KRErr KRFileGetPosition64(KRFileHandle handle, uint64_t& position);
KRErr KRFileSetPosition64(KRFileHandle handle, int64_t offset, int32_t origin);
KRErr KRFileSetLength64(KRFileHandle handle, uint64_t length);

// The running program's full path, read once and kept; KRReleaseApplicationPath
// frees what is kept.
KRErr KRGetApplicationPath(std::string& path);
void KRReleaseApplicationPath();

// One folder walk: entries matching "*.*" below folderPath (which ends with the
// separator). First/Next answer whether an entry was found; "." and ".." are
// skipped by the caller's filter, not here.
struct KRFolderEntry {
    std::string name;
    TKRFileInfo info;
};
struct KRFolderWalk;
KRFolderWalk* KRFolderWalkFirst(const std::string& folderPath, KRFolderEntry& entry);
bool KRFolderWalkNext(KRFolderWalk* walk, KRFolderEntry& entry);
void KRFolderWalkEnd(KRFolderWalk* walk); // null ignored
// Reads the find data of one path as ReadInfo does; false when nothing is there.
bool KRFolderFindOne(const std::string& path, KRFolderEntry& entry);
// The target of a shell shortcut ("lnk"), empty and a negative result on failure. It
// never shows the system's search window and gives up on a moved target in seconds.
int32_t KRResolveShortcut(const std::string& shortcutPath, std::string& target);
