// Files with 64-bit sizes and positions: the platform large file wraps an ordinary
// file object, hands it opening, closing, reading and writing, and does the 64-bit
// size, position and length itself on the file's handle.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRFile.h"

class IKRLargeFile : public IKRUnknown {
public:
    // The wrapped file takes the file's path, folder flag and permission.
    virtual KRErr SetFile(IKRFile* file) = 0;
    // A new file object naming the wrapped file, in the cell.
    virtual KRErr GetFile(TKRCountedPtr<IKRFile>* file) = 0;
    virtual KRErr GetSize(uint64_t& size) = 0;
    virtual KRErr GetPosition(uint64_t& position) = 0;
    virtual KRErr Open() = 0;
    virtual KRErr Close() = 0;
    virtual KRErr ReservedC() = 0;
    virtual KRErr Read(void* buffer, uint32_t count, uint32_t* countRead) = 0;
    virtual KRErr Write(const void* buffer, uint32_t count, uint32_t* countWritten) = 0;
    // Origin 0 start, 1 current, 2 end.
    virtual KRErr SetPosition(int64_t position, int32_t origin) = 0;
    virtual KRErr SetLength(uint64_t length) = 0;

protected:
    ~IKRLargeFile() = default;
};

class TKRLargeFile : public IKRLargeFile, public TKRCountedObject {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
};

// A new platform large file, closed and with an empty path, in the cell.
void KRNewLargeFile(TKRCountedPtr<IKRLargeFile>* file);
