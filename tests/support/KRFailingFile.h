// A file object that hands every call to a real one and fails on request: the Nth
// write, read or open, or every copy. It counts what went through, so a test can first
// run an operation cleanly and then fail it at every single step.
#pragma once

#include <cstdint>

#include "KRFile.h"

class KRFailingFile : public IKRFile {
public:
    // A new platform file object inside; one reference for the caller.
    KRFailingFile();

    // 0 never fails; N fails the Nth call from now on (counted from 1), once.
    uint32_t failWriteAt = 0;
    uint32_t failReadAt = 0;
    uint32_t failOpenAt = 0;
    bool failCopy = false;
    // Every path answers as existing (a folder where every name is taken).
    bool claimExists = false;
    KRErr failure = KRErrDiskFull;

    uint32_t writes = 0;
    uint32_t reads = 0;
    uint32_t opens = 0;
    uint32_t infoWrites = 0;
    IKRFile* Inner() const { return fInner; }

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    KRErr SetPathName(const char* path, bool isFolder) override;
    KRErr SetFullPathName(const char* path, bool isFolder) override;
    KRErr SetFromFile(IKRFile* file) override;
    KRErr SetPermission(uint32_t permission) override;
    bool Exists() override;
    bool IsOpen() override;
    KRErr GetInfo(TKRFileInfo& info) override;
    bool IsFolder() override;
    KRErr ReadInfo(TKRFileInfo& info) override;
    KRErr GetFileType(uint32_t& type) override;
    KRErr GetSize(uint32_t& size) override;
    KRErr GetLength(uint32_t& size) override;
    KRErr GetPosition(uint32_t& position) override;
    KRErr GetPermission(uint32_t& permission) override;
    KRErr GetVolumeFreeSpace(uint64_t& bytes) override;
    KRErr Create() override;
    KRErr CreateWithParents() override;
    KRErr Delete() override;
    KRErr Open() override;
    KRErr Close() override;
    KRErr ReservedA() override;
    KRErr ReservedB() override;
    KRErr ReservedC() override;
    KRErr Rename(const char* newPath) override;
    KRErr Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    KRErr Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    KRErr SetPosition(int32_t position, int32_t origin) override;
    KRErr SetLength(uint32_t length) override;
    KRErr GetName(TKRString& name) override;
    KRErr GetFolderPath(TKRString& path) override;
    KRErr GetPathName(TKRString& path) override;
    KRErr GetURL(TKRString& text) override;
    KRErr ReservedD() override;
    KRErr GetParentPath(TKRString& path) override;
    KRErr GetBaseName(TKRString& name) override;
    KRErr SetBaseName(const char* name) override;
    KRErr GetPathRelativeTo(TKRString& path, const char* rootPath) override;
    KRErr SetPathRelativeTo(const char* path, const char* rootPath, bool isFolder) override;
    KRErr ApplyFileType(uint32_t type) override;
    KRErr SetInfo(const TKRFileInfo& info) override;
    KRErr SetExtension(const char* extension) override;
    KRErr GetExtension(TKRString& extension) override;
    bool IsSameFile(IKRFile* file) override;
    KRErr CopyTo(IKRFile* destination) override;
    void* GetPlatformHandle() override;
    KRErr ReservedE() override;

protected:
    virtual ~KRFailingFile();

private:
    uint32_t fRefCount = 1;
    TKRCountedPtr<IKRFile> fInner;
};
