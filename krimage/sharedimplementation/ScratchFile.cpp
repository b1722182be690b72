// The tile store's scratch file.
#include "sharedimplementation/ScratchFile.h"

#include <cstdio>

#include "KRCriticalSectionLock.h"
#include "KRFile.h"
#include "KRPlatform.h"
#include "KRVolume.h"

namespace {

// Names tried in the folder before giving up: another program's file may hold one.
constexpr int kNameAttempts = 64;
// Offsets travel as the file layer's signed 32-bit positions.
constexpr uint64_t kLargestEnd = 0x7FFFFFFF;

} // namespace

// The disk is not touched yet; the first Write makes the file. fEnd is the end of the used part,
// and fFree lists the holes below it, sorted by offset and joined where they touch.
TKRScratchFile::TKRScratchFile(const std::string& folder, IKRFile* file)
    : fFolder(folder), fFile(file), fMade(false), fEnd(0), fLock(KRNewCriticalSection())
{
}

TKRScratchFile::~TKRScratchFile()
{
    // Only a file that Make has opened is closed and deleted, so a caller's file that was never
    // written to is left alone.
    if (fMade && fFile) {
        fFile->Close();
        fFile->Delete();
    }
    KRFreeCriticalSection(fLock);
}

void TKRScratchFile::Create(TKRCountedPtr<TKRScratchFile>& out, const std::string& folder)
{
    TKRCountedPtrOut<TKRScratchFile>(&out).AdoptNew(new TKRScratchFile(folder, nullptr));
}

void TKRScratchFile::CreateOnFile(TKRCountedPtr<TKRScratchFile>& out, IKRFile* file)
{
    if (!file)
        KR_THROW(KRErrBadParameter);
    TKRCountedPtrOut<TKRScratchFile>(&out).AdoptNew(new TKRScratchFile("", file));
}

// Write calls this with the lock held. As long as it fails, fMade stays false and the next Write
// tries again.
KRErr TKRScratchFile::Make()
{
    if (fFile) {
        if (!fFile->Exists()) {
            const KRErr created = fFile->Create();
            if (created != KRNoErr)
                return created;
        }
    } else {
        std::string folder = fFolder;
        if (folder.empty())
            KRGetTemporaryFolderPath(folder);
        TKRCountedPtr<IKRFile> file;
        KRErr created = KRErrCannotCreate;
        // Attempts count up from the clock, so a stamp of 0x1A2B tries Tiles00001A2B.tmp and then
        // Tiles00001A2C.tmp. The name is appended directly, so the folder must end in a separator.
        const uint32_t stamp = KRGetMilliseconds();
        for (int attempt = 0; attempt < kNameAttempts && created != KRNoErr; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "Tiles%08X.tmp", unsigned(stamp + attempt));
            KRNewFile(&file);
            file->SetPathName((folder + name).c_str(), false);
            if (!file->Exists())
                created = file->Create();
        }
        if (created != KRNoErr)
            return created;
        // Kept only once creation has worked; after a failure the next call starts again with
        // fresh names.
        fFile = file;
    }
    KRErr opened = fFile->SetPermission(KRFilePermissionReadWrite);
    if (opened == KRNoErr)
        opened = fFile->Open();
    if (opened != KRNoErr) {
        fFile->Delete();
        return opened;
    }
    fMade = true;
    return KRNoErr;
}

// Takes the first hole that is large enough, the lowest one because the list is sorted, and
// otherwise extends the end. A hole of 50 at 100 asked for 20 answers 100 and becomes 30 at 120.
// The caller holds the lock.
uint32_t TKRScratchFile::Take(uint32_t size)
{
    for (size_t i = 0; i < fFree.size(); ++i) {
        Region& region = fFree[i];
        if (region.size < size)
            continue;
        const uint32_t offset = region.offset;
        region.offset += size;
        region.size -= size;
        if (region.size == 0)
            fFree.erase(fFree.begin() + static_cast<std::ptrdiff_t>(i));
        return offset;
    }
    // Added in 64 bits, because a 32-bit sum could wrap and slip under the limit.
    if (uint64_t(fEnd) + size > kLargestEnd)
        return KRNoScratchOffset;
    const uint32_t offset = fEnd;
    fEnd += size;
    return offset;
}

void TKRScratchFile::Free(uint32_t offset, uint32_t size)
{
    if (offset == KRNoScratchOffset || size == 0)
        return;
    TKRCriticalSectionLock hold(fLock);
    // The place is found by offset so that only the two neighbours can touch the new region. With
    // holes of 10 at 0 and at 20, freeing 10 at 10 joins all three into 30 at 0.
    size_t at = 0;
    while (at < fFree.size() && fFree[at].offset < offset)
        ++at;
    fFree.insert(fFree.begin() + static_cast<std::ptrdiff_t>(at), Region{offset, size});
    // Join with the next region, then with the one before.
    if (at + 1 < fFree.size() && fFree[at].offset + fFree[at].size == fFree[at + 1].offset) {
        fFree[at].size += fFree[at + 1].size;
        fFree.erase(fFree.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
    if (at > 0 && fFree[at - 1].offset + fFree[at - 1].size == fFree[at].offset) {
        fFree[at - 1].size += fFree[at].size;
        fFree.erase(fFree.begin() + static_cast<std::ptrdiff_t>(at));
        --at;
    }
    // A free region at the end shortens the file's used part instead.
    if (fFree.back().offset + fFree.back().size == fEnd) {
        // One check is enough, since the joining above leaves no second hole touching this one.
        // The file is not cut shorter; Take simply hands the space out again.
        fEnd = fFree.back().offset;
        fFree.pop_back();
    }
}

KRErr TKRScratchFile::Write(const void* data, uint32_t size, uint32_t& offset)
{
    // Set first, so each failure below leaves the caller with an offset that Read refuses and Free
    // ignores.
    offset = KRNoScratchOffset;
    TKRCriticalSectionLock hold(fLock);
    if (!fMade) {
        const KRErr made = Make();
        if (made != KRNoErr)
            return made;
    }
    const uint32_t at = Take(size);
    if (at == KRNoScratchOffset)
        return KRErrDiskFull;
    uint32_t written = 0;
    // The file has a single position, so seeking and writing must happen under the same lock as
    // those of Read.
    KRErr result = fFile->SetPosition(static_cast<int32_t>(at), 0);
    if (result == KRNoErr)
        result = fFile->Write(data, size, &written);
    // A short write without an error counts as a full disk.
    if (result == KRNoErr && written != size)
        result = KRErrDiskFull;
    if (result != KRNoErr) {
        // Free enters the lock that this method already holds, so the lock has to let the same
        // thread in again.
        Free(at, size);
        return result;
    }
    offset = at;
    return KRNoErr;
}

KRErr TKRScratchFile::Read(uint32_t offset, void* data, uint32_t size)
{
    TKRCriticalSectionLock hold(fLock);
    // The end is checked in 64 bits, so a large offset plus size cannot wrap to a small number and
    // pass.
    if (!fMade || offset == KRNoScratchOffset || uint64_t(offset) + size > fEnd)
        return KRErrBadParameter;
    uint32_t read = 0;
    KRErr result = fFile->SetPosition(static_cast<int32_t>(offset), 0);
    if (result == KRNoErr)
        result = fFile->Read(data, size, &read);
    if (result == KRNoErr && read != size)
        result = KRErrEndOfFile;
    return result;
}

// Counts the holes below fEnd only; space freed at the end has already left the list.
uint32_t TKRScratchFile::CountFreeBytes() const
{
    uint32_t bytes = 0;
    for (const Region& region : fFree)
        bytes += region.size;
    return bytes;
}
