// The scratch file the tile store pages tiles out to: one file, made at its first write,
// holding tiles at offsets it hands out. Regions of freed tiles go to a list and are
// used again (first fit) before the file grows. The file is deleted with the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"

class IKRFile;
struct KRCriticalSection;

constexpr uint32_t KRNoScratchOffset = 0xFFFFFFFF;

class TKRScratchFile : public TKRSMPCountedObject {
public:
    // A file of a new name in the folder (with its trailing separator); an empty folder
    // means the core's temporary folder, asked for at the first write.
    static void Create(TKRCountedPtr<TKRScratchFile>& out, const std::string& folder = "");
    // On a file object whose path is set (tests hand one that fails on purpose); it is
    // created and opened at the first write and deleted with the scratch file.
    static void CreateOnFile(TKRCountedPtr<TKRScratchFile>& out, IKRFile* file);

    // The bytes at an offset of a free region or at the end; nothing is kept taken when
    // the write fails.
    KRErr Write(const void* data, uint32_t size, uint32_t& offset);
    KRErr Read(uint32_t offset, void* data, uint32_t size);
    // The region can be used again.
    void Free(uint32_t offset, uint32_t size);

    bool IsMade() const { return fMade; }
    // Where the file ends: everything ever handed out lies below.
    uint32_t GetEnd() const { return fEnd; }
    uint32_t CountFreeRegions() const { return static_cast<uint32_t>(fFree.size()); }
    uint32_t CountFreeBytes() const;

protected:
    ~TKRScratchFile() override;

private:
    struct Region {
        uint32_t offset;
        uint32_t size;
    };

    TKRScratchFile(const std::string& folder, IKRFile* file);
    KRErr Make();
    // Where a region of the size can go: a free one (taken from the list) or the end.
    uint32_t Take(uint32_t size);

    std::string fFolder;
    TKRCountedPtr<IKRFile> fFile;
    bool fMade;
    uint32_t fEnd;
    std::vector<Region> fFree; // by offset, neighbours joined
    KRCriticalSection* fLock;
};
