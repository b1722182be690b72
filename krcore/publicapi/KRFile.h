// Files and folders. Every file the system touches is an IKRFile: one path with
// its path arithmetic, and the operations that touch the disk. TKRFile does the
// arithmetic and what can be built from the other operations; the platform file
// does the rest and is made by KRNewFile. Every operation that can fail answers 0
// or a code of the core family; none throws.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRFileInfo.h"
#include "KRFilePaths.h"

// Permission bits of a file: read, write, and (for streams) never create.
constexpr uint32_t KRFilePermissionRead = 1;
constexpr uint32_t KRFilePermissionWrite = 2;
constexpr uint32_t KRFilePermissionReadWrite = 3;

class IKRFile : public IKRUnknown {
public:
    // Stores the path as given; a folder's path gets a trailing separator.
    virtual KRErr SetPathName(const char* path, bool isFolder) = 0;
    // As SetPathName, a relative path made absolute first.
    virtual KRErr SetFullPathName(const char* path, bool isFolder) = 0;
    // Takes the other file's path, folder flag and permission.
    virtual KRErr SetFromFile(IKRFile* file) = 0;
    // An existing file must allow the access; stored for the next Open.
    virtual KRErr SetPermission(uint32_t permission) = 0;
    virtual bool Exists() = 0;
    virtual bool IsOpen() = 0;
    virtual KRErr GetInfo(TKRFileInfo& info) = 0;
    virtual bool IsFolder() = 0;
    // Refreshes the cached information from the disk.
    virtual KRErr ReadInfo(TKRFileInfo& info) = 0;
    virtual KRErr GetFileType(uint32_t& type) = 0;
    virtual KRErr GetSize(uint32_t& size) = 0;
    virtual KRErr GetLength(uint32_t& size) = 0;
    virtual KRErr GetPosition(uint32_t& position) = 0;
    virtual KRErr GetPermission(uint32_t& permission) = 0;
    virtual KRErr GetVolumeFreeSpace(uint64_t& bytes) = 0;
    // A new empty file (or the folder); fails when it exists.
    virtual KRErr Create() = 0;
    virtual KRErr CreateWithParents() = 0;
    virtual KRErr Delete() = 0;
    virtual KRErr Open() = 0;
    virtual KRErr Close() = 0;
    virtual KRErr ReservedA() = 0;
    virtual KRErr ReservedB() = 0;
    virtual KRErr ReservedC() = 0;
    virtual KRErr Rename(const char* newPath) = 0;
    // A short read answers KRErrEndOfFile with the count read.
    virtual KRErr Read(void* buffer, uint32_t count, uint32_t* countRead) = 0;
    virtual KRErr Write(const void* buffer, uint32_t count, uint32_t* countWritten) = 0;
    // Origin 0 start, 1 current, 2 end.
    virtual KRErr SetPosition(int32_t position, int32_t origin) = 0;
    virtual KRErr SetLength(uint32_t length) = 0;
    virtual KRErr GetName(TKRString& name) = 0;
    virtual KRErr GetFolderPath(TKRString& path) = 0;
    virtual KRErr GetPathName(TKRString& path) = 0;
    virtual KRErr GetURL(TKRString& text) = 0;
    virtual KRErr ReservedD() = 0;
    virtual KRErr GetParentPath(TKRString& path) = 0;
    virtual KRErr GetBaseName(TKRString& name) = 0;
    // Renames the last component in the path only, never on disk.
    virtual KRErr SetBaseName(const char* name) = 0;
    virtual KRErr GetPathRelativeTo(TKRString& path, const char* rootPath) = 0;
    virtual KRErr SetPathRelativeTo(const char* path, const char* rootPath, bool isFolder) = 0;
    virtual KRErr ApplyFileType(uint32_t type) = 0;
    virtual KRErr SetInfo(const TKRFileInfo& info) = 0;
    virtual KRErr SetExtension(const char* extension) = 0;
    virtual KRErr GetExtension(TKRString& extension) = 0;
    virtual bool IsSameFile(IKRFile* file) = 0;
    virtual KRErr CopyTo(IKRFile* destination) = 0;
    // The platform's handle of the open file (null when closed).
    virtual void* GetPlatformHandle() = 0;
    virtual KRErr ReservedE() = 0;

protected:
    ~IKRFile() = default;
};

// A file-type record filters folder walks by its extensions (KRFileTypeRecord.h).
class TKRFileTypeRecord;

class TKRFile : public IKRFile, public TKRCountedObject {
public:
    TKRFile();
    ~TKRFile() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    KRErr GetInfo(TKRFileInfo& info) override;
    bool IsFolder() override;
    KRErr GetFileType(uint32_t& type) override;
    KRErr GetLength(uint32_t& size) override;
    KRErr GetPermission(uint32_t& permission) override;
    KRErr GetVolumeFreeSpace(uint64_t& bytes) override;
    KRErr CreateWithParents() override;
    KRErr GetName(TKRString& name) override;
    KRErr GetFolderPath(TKRString& path) override;
    KRErr GetPathName(TKRString& path) override;
    KRErr GetURL(TKRString& text) override;
    KRErr ReservedD() override;
    KRErr GetParentPath(TKRString& path) override;
    KRErr GetBaseName(TKRString& name) override;
    // The whole last component is replaced.
    KRErr SetBaseName(const char* name) override;
    KRErr GetPathRelativeTo(TKRString& path, const char* rootPath) override;
    KRErr SetPathRelativeTo(const char* path, const char* rootPath, bool isFolder) override;
    KRErr ApplyFileType(uint32_t type) override;
    KRErr SetExtension(const char* extension) override;
    KRErr GetExtension(TKRString& extension) override;
    bool IsSameFile(IKRFile* file) override;
    // Copies through a buffer with the file operations; a partial copy is left
    // behind when a read or write fails.
    KRErr CopyTo(IKRFile* destination) override;

    virtual KRErr ReservedF();
    // Copies, then deletes the source.
    virtual KRErr MoveTo(IKRFile* destination);
    // Deletes every file of the folder (of its subfolders too when recursive);
    // folders stay. Shortcuts and folder links are never followed.
    virtual KRErr DeleteFolderContents(bool recursive, const TKRFileTypeRecord* filter);

    // The record GetInfo answers from now on, without touching the disk (SetInfo is
    // what writes a record to the file).
    void SetCachedInfo(const TKRFileInfo& info) { fInfo = info; }

protected:
    TKRFileInfo fInfo;
    uint32_t fPermission;
    TKRDynamicString fPath;
};

// A new empty file object (empty path, permission 3, closed) in the cell, releasing
// what the cell held: from the installed factory, else the platform's own.
void KRNewFile(TKRCountedPtr<IKRFile>* file);
// Always the platform's own file object, whatever factory is installed.
void KRNewPlatformFile(TKRCountedPtr<IKRFile>* file);
// Where KRNewFile gets its objects (tests hand out files that fail on purpose);
// null puts the platform's back. Answers the factory installed before (null for the
// platform's). User-interface thread only.
using KRNewFileFactory = void (*)(TKRCountedPtr<IKRFile>* file);
KRNewFileFactory KRSetNewFileFactory(KRNewFileFactory factory);

// Makes a file object for path and copies it to destination; true on success.
bool KRCopyFile(const char* path, IKRFile* destination);

// The folder of the running program, with its trailing separator; empty when the
// platform cannot tell.
void KRGetApplicationFolderPath(TKRString& path);
