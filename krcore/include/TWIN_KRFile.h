// The platform file object: TKRFile over the raw file layer, holding the open
// file's handle. Made by KRNewFile; nothing else constructs it.
#pragma once

#include "KRFile.h"
#include "KRFileOps.h"

class TWIN_KRFile : public TKRFile {
public:
    TWIN_KRFile();
    // Closes a file still open: a released object leaves no handle behind.
    ~TWIN_KRFile() override;

    KRErr SetPathName(const char* path, bool isFolder) override;
    KRErr SetFullPathName(const char* path, bool isFolder) override;
    KRErr SetFromFile(IKRFile* file) override;
    KRErr SetPermission(uint32_t permission) override;
    bool Exists() override;
    bool IsOpen() override;
    KRErr ReadInfo(TKRFileInfo& info) override;
    KRErr GetSize(uint32_t& size) override;
    KRErr GetPosition(uint32_t& position) override;
    KRErr Create() override;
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
    // Keeps the old extension: only the part before it is replaced.
    KRErr SetBaseName(const char* name) override;
    KRErr SetInfo(const TKRFileInfo& info) override;
    // The system's copy with overwrite; both files are closed for it and those
    // that were open are opened again.
    KRErr CopyTo(IKRFile* destination) override;
    void* GetPlatformHandle() override;
    KRErr ReservedE() override;
    // The system's move with replace.
    KRErr MoveTo(IKRFile* destination) override;

private:
    std::string PathText() const;

    KRFileHandle fHandle;
};
