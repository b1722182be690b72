// Opening and closing a resource file: the file object, its map and the raw reads
// and writes at absolute positions.
#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFileInternal.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"

TKRResourceFile::TKRResourceFile(IKRFile* file, bool readWrite, bool preload)
    : fFile(file), fMap(nullptr), fMapChanged(false), fPreload(preload), fWritable(false),
      fInChain(false), fRecordIndex(KRNoRecordIndex), fNext(nullptr), fLocalizedStrings(nullptr),
      fOpenError(KRNoErr)
{
    KRErr err = KRErrFailed;
    if (KRResourceFilesStarted() && fFile) {
        // Memory running out while the map is read fails the open like any other error.
        try {
            err = OpenFile(readWrite ? KRFilePermissionReadWrite : KRFilePermissionRead);
            if (err == KRNoErr)
                err = ReadMap();
        } catch (const TKRException& e) {
            err = e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed;
        }
    }
    fOpenError = err;
    if (err == KRNoErr) {
        LinkIntoChainAndRecord();
    } else {
        fNext = nullptr;
        FreeMap();
        if (fFile)
            fFile->Close();
    }
}

TKRResourceFile::~TKRResourceFile()
{
    if (fInChain) {
        // A failed write is ignored here, and nothing may leave a destructor.
        try {
            if (fWriteOnClose)
                Update(nullptr);
        } catch (...) {
        }
        UnlinkFromChain();
        LeaveRecord();
        Close();
    }
    delete fLocalizedStrings;
}

KRErr TKRResourceFile::CreateEmpty(IKRFile* file, uint32_t creator, uint32_t fileType)
{
    uint8_t bytes[KRResourceEmptyFileSize] = {};
    uint8_t* map = bytes + KRResourceHeaderSize;
    const uint32_t words[4] = {KRResourceHeaderSize, KRResourceHeaderSize, 0,
                               KRResourceMinMapLength};
    for (int i = 0; i < 4; ++i) {
        KRResWriteBE32(bytes + 4 * i, words[i]);
        KRResWriteBE32(map + 4 * i, words[i]);
    }
    KRResWriteBE16(map + KRResMapTypeListOffset, KRResourceMapHeaderSize);
    KRResWriteBE16(map + KRResMapNameListOffset, KRResourceMinMapLength);
    KRResWriteBE16(map + KRResourceMapHeaderSize, 0xFFFF);

    KRErr err = KRNoErr;
    if (!file->Exists())
        err = file->Create();
    if (err == KRNoErr)
        err = file->Open();
    if (err != KRNoErr)
        return err;
    uint32_t written = 0;
    err = file->SetPosition(0, 0);
    if (err == KRNoErr)
        err = file->Write(bytes, sizeof bytes, &written);
    if (err == KRNoErr && written != sizeof bytes)
        err = KRErrDiskFull;
    // An older, longer file must not keep its tail.
    if (err == KRNoErr)
        err = file->SetLength(sizeof bytes);
    file->Close();
    if (err != KRNoErr)
        return err;
    TKRFileInfo info;
    file->GetInfo(info);
    info.creator = creator;
    info.type = fileType;
    file->SetInfo(info);
    return KRNoErr;
}

KRErr TKRResourceFile::OpenFile(uint32_t permission)
{
    fWritable = false;
    KRErr err = fFile->SetPermission(permission);
    if (err == KRNoErr)
        err = fFile->Open();
    if (err == KRNoErr)
        fWritable = (permission & KRFilePermissionWrite) != 0;
    return err;
}

KRErr TKRResourceFile::ReadMap()
{
    FreeMap();
    TKRResourceFileSource source(*this);
    TKRResourceMapInfo info;
    KRErr err = KRReadResourceMap(source, fMap, info);
    if (err != KRNoErr)
        return err;
    // Two entries of one type: merged, so that every resource stays reachable by
    // index (and a rewrite keeps them all); a file whose merged map the layout cannot
    // hold is refused.
    if (KRResHasDuplicateTypes(fMap) && KRResNormalizeMap(fMap) != KRNoErr)
        return KRErrBadFormat;
    // A changed bit that another writer left in the file is no change of ours: it
    // would make closing a file that nobody changed write it.
    KRResVisitReferences(fMap, [](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        KRResSetAttributes(ref, KRResAttributesOf(ref) & ~KRResAttrChanged);
        return false;
    });
    if (!fPreload)
        return KRNoErr;
    KRResVisitReferences(fMap, [&](uint8_t* entry, uint8_t* ref, uint32_t, uint32_t) {
        if (KRResAttributesOf(ref) & KRResAttrPreload)
            err = LoadResource(ref, KRResTypeOf(entry), true);
        return err != KRNoErr;
    });
    return err;
}

void TKRResourceFile::FreeMap()
{
    fMapChanged = false;
    if (!fMap)
        return;
    KRResVisitReferences(fMap, [](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        if (TKRResourceHandle* handle = KRResHandleOf(ref)) {
            KRResSet32(ref, KRResRefHandle, 0);
            Detach(handle);
            delete handle;
        }
        return false;
    });
    KRFree(fMap);
    fMap = nullptr;
}

void TKRResourceFile::Close()
{
    FreeMap();
    fFile->Close();
}

namespace {

// Positions the file, then moves length bytes through transfer(done) (a read or a
// write); fewer bytes than asked answer shortMove.
template <class Transfer>
KRErr TransferAt(IKRFile& file, uint32_t position, uint32_t length, KRErr shortMove,
                 Transfer transfer)
{
    if (position > 0x7FFFFFFFu)
        return KRErrBadFormat;
    KRErr err = file.SetPosition(static_cast<int32_t>(position), 0);
    if (err != KRNoErr)
        return err;
    uint32_t done = 0;
    err = transfer(done);
    if (err == KRNoErr && done != length)
        err = shortMove;
    return err;
}

} // namespace

KRErr TKRResourceFile::ReadAt(uint32_t position, uint32_t length, void* buffer)
{
    return TransferAt(*fFile, position, length, KRErrEndOfFile,
                      [&](uint32_t& done) { return fFile->Read(buffer, length, &done); });
}

KRErr TKRResourceFile::WriteAt(uint32_t position, uint32_t length, const void* buffer)
{
    return TransferAt(*fFile, position, length, KRErrDiskFull,
                      [&](uint32_t& done) { return fFile->Write(buffer, length, &done); });
}
