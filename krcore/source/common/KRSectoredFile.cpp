/*
 * Stores blocks of bytes in a file divided into equal sectors, with a bitmap in memory that holds
 * one bit for each sector. Init has to supply the file and sector size before blocks can be
 * written. Write puts a new block into the first free run that is long enough, growing the bitmap
 * when there is none, and hands back the first sector. The caller must keep that number and the
 * length, because reading and freeing need both and no block lengths are recorded here.
 */
#include "KRSectoredFile.h"

#include <cstring>

#include "KRMemMgr.h"

namespace {
// The map never covers more sectors than a 32-bit first sector can name.
constexpr uint64_t kMaxSectors = 0x7FFFFFFF;
} // namespace

TKRSectoredFile::TKRSectoredFile() = default;

TKRSectoredFile::~TKRSectoredFile() { KRFree(fBitmap); }

KRErr TKRSectoredFile::Init(IKRFile* file, uint32_t sectorSize, uint32_t bitmapBytes,
                            uint32_t growth)
{
    // A request for a smaller bitmap than the present one succeeds without changing anything, so
    // sectors already marked are not lost.
    if (bitmapBytes < fBitmapSize)
        return KRNoErr;
    if (sectorSize == 0)
        return KRErrInvalidSocketArgument;
    const KRErr grown = GrowBitmap(bitmapBytes - fBitmapSize);
    if (grown != KRNoErr)
        return grown;
    KRNewLargeFile(&fLargeFile);
    if (fLargeFile.Get() != nullptr) {
        fLargeFile->SetFile(file);
        fLargeFile->Open();
    }
    fSectorSize = sectorSize;
    fGrowth = growth;
    return KRNoErr;
}

KRErr TKRSectoredFile::GrowBitmap(uint32_t bytes)
{
    if (bytes == 0)
        return KRNoErr;
    const uint64_t size = static_cast<uint64_t>(fBitmapSize) + bytes;
    // The sum is 64 bits wide so that it cannot wrap. The limit keeps sector numbers within
    // int32_t: 0x0FFFFFFF bytes give 0x7FFFFFF8 sectors and pass, 0x10000000 bytes are refused.
    if (size * 8 > kMaxSectors)
        return KRErrOutOfMemory;
    void* bigger = KRReallocate(fBitmap, static_cast<size_t>(size));
    // The old pointer is replaced only on success, so after a failure the present bitmap stays in
    // use.
    if (bigger == nullptr)
        return KRErrOutOfMemory;
    fBitmap = static_cast<uint8_t*>(bigger);
    // A zero bit means a free sector, so the added part must be cleared before it is searched.
    std::memset(fBitmap + fBitmapSize, 0, bytes);
    fBitmapSize = static_cast<uint32_t>(size);
    fSectorCount = fBitmapSize * 8;
    return KRNoErr;
}

uint32_t TKRSectoredFile::SectorsFor(uint32_t length) const
{
    if (fSectorSize == 0 || length == 0)
        return 1;
    // Rounds up without the overflow that adding the sector size first could cause. With 512-byte
    // sectors, 512 bytes take 1 sector and 513 take 2.
    return (length - 1) / fSectorSize + 1;
}

bool TKRSectoredFile::IsSectorFree(uint32_t sector) const
{
    // Sector 10 is bit 2 of byte 1. Sectors beyond the map do not count as free.
    return sector < fSectorCount && (fBitmap[sector / 8] & (1u << (sector % 8))) == 0;
}

void TKRSectoredFile::SetSectorUsed(uint32_t sector, bool used)
{
    if (sector >= fSectorCount)
        return;
    if (used)
        fBitmap[sector / 8] |= static_cast<uint8_t>(1u << (sector % 8));
    else
        fBitmap[sector / 8] &= static_cast<uint8_t>(~(1u << (sector % 8)));
}

void TKRSectoredFile::MarkRun(uint32_t first, uint32_t sectors, bool used)
{
    for (uint32_t s = first; s < first + sectors; ++s)
        SetSectorUsed(s, used);
}

bool TKRSectoredFile::Fits(int32_t first, uint32_t sectors) const
{
    return first >= 0 && static_cast<uint64_t>(first) + sectors <= fSectorCount;
}

void TKRSectoredFile::SetSectorSize(uint32_t size)
{
    // A block's position is its sector number times the sector size, so the size is frozen by the
    // first successful write. Until then it can only shrink.
    if (size != 0 && size < fSectorSize && fSizeAdjustable)
        fSectorSize = size;
}

// A first of -1 asks for a new place, and another value overwrites the run that starts there. On
// failure first keeps its value.
KRErr TKRSectoredFile::Write(const void* data, uint32_t length, int32_t& first)
{
    if (length == 0)
        return KRNoErr;
    if (fSectorSize == 0 || fLargeFile.Get() == nullptr)
        return KRErrInvalidSocketArgument;
    const uint32_t n = SectorsFor(length);
    int32_t start = first;
    if (first == -1) {
        uint32_t runStart = 0, runLength = 0;
        // With sectors 0, 1 and 4 of 8 in use and n = 3, the run at 2 is too short, sector 4 moves
        // runStart to 5, and 5 to 7 are taken.
        for (uint32_t s = 0; s < fSectorCount && runLength < n; ++s) {
            if (IsSectorFree(s)) {
                ++runLength;
            } else {
                runStart = s + 1;
                runLength = 0;
            }
        }
        // No run long enough: the free run at the end of the map continues into new
        // sectors. Grow in growth steps until it holds the whole block, so nothing is
        // ever marked beyond the map.
        while (runLength < n) {
            // With 16 sectors, runStart 14 and n = 5, 3 sectors are missing. Without a growth step
            // 1 byte is added, with a step of 2 bytes one whole step.
            const uint64_t missing = static_cast<uint64_t>(runStart) + n - fSectorCount;
            uint64_t step = fGrowth;
            if (step == 0)
                step = (missing + 7) / 8;
            else
                step *= (missing + step * 8 - 1) / (step * 8);
            if (step > 0xFFFFFFFFu)
                return KRErrOutOfMemory;
            const KRErr grown = GrowBitmap(static_cast<uint32_t>(step));
            if (grown != KRNoErr)
                return grown;
            runLength = fSectorCount - runStart;
        }
        start = static_cast<int32_t>(runStart);
    } else if (!Fits(first, n)) {
        return KRErrInvalidSocketArgument;
    }
    KRErr result = fLargeFile->SetPosition(
        static_cast<int64_t>(static_cast<uint64_t>(start) * fSectorSize), 0);
    if (result != KRNoErr)
        return result;
    uint32_t written = 0;
    result = fLargeFile->Write(data, length, &written);
    if (result != KRNoErr)
        return result;
    // Marked only after the data is written, so a failed write leaves a new run free.
    MarkRun(static_cast<uint32_t>(start), n, true);
    fSizeAdjustable = false;
    first = start;
    return KRNoErr;
}

KRErr TKRSectoredFile::Read(void* data, uint32_t length, int32_t first)
{
    if (length == 0 || first == -1 || fLargeFile.Get() == nullptr)
        return KRNoErr;
    KRErr result = fLargeFile->SetPosition(
        static_cast<int64_t>(static_cast<uint64_t>(first < 0 ? 0 : first) * fSectorSize), 0);
    if (result == KRNoErr && Fits(first, SectorsFor(length))) {
        uint32_t read = 0;
        result = fLargeFile->Read(data, length, &read);
    }
    return result;
}

// The length must give the same number of sectors as the one written, or part of the run stays
// marked or a neighbour is freed. Only the bitmap changes, not the file.
void TKRSectoredFile::Free(int32_t first, uint32_t length)
{
    if (length == 0 || first == -1)
        return;
    const uint32_t n = SectorsFor(length);
    if (Fits(first, n))
        MarkRun(static_cast<uint32_t>(first), n, false);
}

KRErr KRNewSectoredFile(TKRCountedPtr<TKRSectoredFile>& out, IKRFile* file, uint32_t sectorSize,
                        uint32_t bitmapBytes, uint32_t growth)
{
    TKRCountedPtrOut<TKRSectoredFile> cell(&out);
    TKRSectoredFile* sectored = new TKRSectoredFile;
    const KRErr result = sectored->Init(file, sectorSize, bitmapBytes, growth);
    if (result != KRNoErr) {
        // The object is reference counted, so a failed one is given up through Release and not
        // deleted directly.
        sectored->Release();
        return result;
    }
    cell.AdoptNew(sectored);
    return KRNoErr;
}
