// Blocks of bytes of any length kept in runs of fixed-size sectors of a large file.
// Free runs are found in an allocation bitmap that lives only in memory.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRLargeFile.h"

class TKRSectoredFile : public TKRCountedObject {
public:
    TKRSectoredFile();
    ~TKRSectoredFile() override;

    // A bitmap smaller than the current one changes nothing. A sector size of 0 is
    // refused with KRErrInvalidSocketArgument (the invalid-argument code).
    KRErr Init(IKRFile* file, uint32_t sectorSize, uint32_t bitmapBytes, uint32_t growth);
    IKRLargeFile* GetLargeFile() const { return fLargeFile.Get(); }

    // Sectors outside the map are not free, and cannot be marked.
    bool IsSectorFree(uint32_t sector) const;
    void SetSectorUsed(uint32_t sector, bool used);
    // Only a smaller, non-zero size, and only before the first write.
    void SetSectorSize(uint32_t size);

    // first -1 stores a new block and receives its first sector; any other first
    // rewrites that block in place.
    KRErr Write(const void* data, uint32_t length, int32_t& first);
    KRErr Read(void* data, uint32_t length, int32_t first);
    void Free(int32_t first, uint32_t length);

    uint32_t GetSectorSize() const { return fSectorSize; }
    uint32_t GetSectorCount() const { return fSectorCount; }
    uint32_t GetBitmapSize() const { return fBitmapSize; }
    // Sectors a block of length bytes occupies (at least 1).
    uint32_t SectorsFor(uint32_t length) const;

private:
    // Grows the bitmap by bytes zero bytes (their sectors free).
    KRErr GrowBitmap(uint32_t bytes);
    // True when the block lies inside the map.
    bool Fits(int32_t first, uint32_t sectors) const;
    void MarkRun(uint32_t first, uint32_t sectors, bool used);

    TKRCountedPtr<IKRLargeFile> fLargeFile;
    uint8_t* fBitmap = nullptr;
    uint32_t fBitmapSize = 0;
    uint32_t fSectorCount = 0;
    uint32_t fGrowth = 0;
    uint32_t fSectorSize = 0;
    bool fSizeAdjustable = true;
};

// Out receives a new sectored file, or stays null when Init failed (its code).
KRErr KRNewSectoredFile(TKRCountedPtr<TKRSectoredFile>& out, IKRFile* file, uint32_t sectorSize,
                        uint32_t bitmapBytes, uint32_t growth);
