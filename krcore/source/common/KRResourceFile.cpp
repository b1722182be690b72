#include "KRResourceFile.h"

#include <cstdlib>
#include <cstring>

#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"
#include "KRThreadLocal.h"

// Handles live in the 32-bit reserved word of their reference.
static_assert(sizeof(void*) == 4, "resource handles are stored in 32-bit map words");

namespace {

constexpr uint32_t KRStringListType = 0x53545223; // 'STR#'

// Head of each thread's chain of open files.
TKRLocalStorageKey* gCurrentFileKey = nullptr;
KRCriticalSection* gRecordLock = nullptr;
TKRArray<TKRRecordedResourceFile*> gRecords;

TKRResourceFile* CurrentFile()
{
    return static_cast<TKRResourceFile*>(KRGetLocalStorageValue(gCurrentFileKey));
}

void SetCurrentFile(TKRResourceFile* file) { KRSetLocalStorageValue(gCurrentFileKey, file); }

class TRecordLock {
public:
    TRecordLock() { KREnterCriticalSection(gRecordLock); }
    ~TRecordLock() { KRLeaveCriticalSection(gRecordLock); }
    TRecordLock(const TRecordLock&) = delete;
    TRecordLock& operator=(const TRecordLock&) = delete;
};

uint32_t HandleWord(const TKRResourceHandle* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

TKRResourceHandle* HandleOf(const uint8_t* reference)
{
    return reinterpret_cast<TKRResourceHandle*>(
        static_cast<uintptr_t>(KRResGet32(reference, KRResRefHandle)));
}

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool SameBytes(const TKRString& a, const TKRString& b)
{
    return a.GetByteLength() == b.GetByteLength() &&
           std::memcmp(a.GetCString(), b.GetCString(), a.GetByteLength()) == 0;
}

// The map reader's view of the open file.
class TFileSource : public IKRResourceSource {
public:
    explicit TFileSource(TKRResourceFile& file) : fFile(file) {}
    KRErr GetSourceSize(uint32_t& size) override { return fFile.GetFile()->GetSize(size); }
    KRErr ReadAt(uint32_t position, uint32_t count, void* buffer) override
    {
        return fFile.ReadAt(position, count, buffer);
    }

private:
    TKRResourceFile& fFile;
};

} // namespace

// ---------------------------------------------------------------------------------
// Handles

TKRResourceHandle::TKRResourceHandle(void* data, uint32_t size, int16_t id, uint32_t type,
                                     bool detached, const TKRString* name)
    : fOwner(nullptr), fSize(size), fData(data), fId(id), fType(type), fAttributes(0), fUseCount(1),
      fDetached(detached)
{
    if (!fData && size > 0)
        fData = KRAllocate(size);
    if (name)
        fName = *name;
}

TKRResourceHandle::~TKRResourceHandle()
{
    if (fOwner && !fDetached)
        fOwner->DropHandle(this);
    // Whoever made the bytes handed them to the handle, in a map or not.
    KRFree(fData);
}

TKRResourceHandle* TKRResourceHandle::Clone() const
{
    TKRResourceHandle* copy = new TKRResourceHandle(nullptr, fSize, fId, fType, true, &fName);
    if (fSize)
        std::memcpy(copy->fData, fData, fSize);
    copy->fAttributes = fAttributes;
    copy->fLocalizedStrings = fLocalizedStrings;
    return copy;
}

KRErr TKRResourceHandle::Release()
{
    if (fUseCount > 0)
        --fUseCount;
    if (fUseCount > 0)
        return KRNoErr;
    if (!fOwner) {
        delete this;
        return KRNoErr;
    }
    return fOwner->UnloadResource(this, true);
}

KRErr TKRResourceHandle::MarkChanged() { return fOwner ? fOwner->MarkChanged(this) : KRNoErr; }

KRErr TKRResourceHandle::Unload() { return fOwner ? fOwner->Unload(this) : KRNoErr; }

KRErr TKRResourceHandle::Remove() { return fOwner ? fOwner->RemoveResource(this) : KRNoErr; }

KRErr TKRResourceHandle::WriteData()
{
    return fOwner ? fOwner->WriteResourceData(this) : KRErrResourceNotFound;
}

KRErr TKRResourceHandle::GetAttributes(uint32_t& attributes)
{
    KRErr err = KRNoErr;
    if (fOwner) {
        uint32_t fresh = 0;
        err = fOwner->GetAttributes(this, fresh);
        if (err == KRNoErr)
            fAttributes = fresh;
    }
    attributes = fAttributes;
    return err;
}

KRErr TKRResourceHandle::SetAttributes(uint32_t attributes)
{
    fAttributes = attributes;
    return fOwner ? fOwner->SetAttributes(this, attributes) : KRNoErr;
}

void TKRResourceHandle::GetInfo(int16_t& id, uint32_t& type, TKRString& name) const
{
    id = fId;
    type = fType;
    name = fName;
}

KRErr TKRResourceHandle::SetInfo(int16_t id, const TKRString* name)
{
    fId = id;
    if (name)
        fName = *name;
    return fOwner ? fOwner->UpdateReference(this) : KRNoErr;
}

void TKRResourceHandle::SetLocalizedStrings(TResourceStrings* strings)
{
    fLocalizedStrings = strings;
}

void TKRResourceHandle::SetData(void* block, uint32_t size)
{
    if (block != fData)
        KRFree(fData);
    fData = block;
    fSize = block ? size : 0;
}

KRErr TKRLostResourceHandler::FindLostResource(uint32_t, int16_t, TKRResourceHandle*&, bool)
{
    return KRErrResourceNotFound;
}

TKRLostResourceHandler* gKRLostResourceHandler = nullptr;

// ---------------------------------------------------------------------------------
// Opening and closing

TKRResourceFile::TKRResourceFile(IKRFile* file, bool readWrite, bool preload)
    : fFile(file), fMap(nullptr), fMapChanged(false), fPreload(preload), fInChain(false),
      fRecordIndex(KRNoRecordIndex), fNext(nullptr), fLocalizedStrings(nullptr), fOpenError(KRNoErr)
{
    KRErr err = KRErrFailed;
    if (gRecordLock && fFile) {
        err = OpenFile(readWrite ? KRFilePermissionReadWrite : KRFilePermissionRead);
        if (err == KRNoErr)
            err = ReadMap();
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
        Update(nullptr); // a failed write is ignored here
        UnlinkFromChain();
        if (fRecordIndex != KRNoRecordIndex && gRecordLock) {
            TRecordLock lock;
            if (fRecordIndex < gRecords.GetCount() && gRecords[fRecordIndex]->file == this)
                gRecords[fRecordIndex]->file = nullptr;
        }
        Close();
    }
    delete fLocalizedStrings;
}

void TKRResourceFile::LinkIntoChainAndRecord()
{
    fNext = CurrentFile();
    SetCurrentFile(this);
    fInChain = true;

    TKRDynamicString path;
    fFile->GetPathName(path);
    TRecordLock lock;
    for (uint32_t i = 0; i < gRecords.GetCount(); ++i) {
        if (SameBytes(gRecords[i]->path, path)) {
            fRecordIndex = i;
            if (!gRecords[i]->file)
                gRecords[i]->file = this;
            return;
        }
    }
    TKRRecordedResourceFile* record = new TKRRecordedResourceFile;
    record->path = path;
    record->file = this;
    if (!gRecords.Append(record)) {
        delete record;
        return;
    }
    fRecordIndex = gRecords.GetCount() - 1;
}

void TKRResourceFile::UnlinkFromChain()
{
    TKRResourceFile* current = CurrentFile();
    if (current == this) {
        SetCurrentFile(fNext);
    } else {
        for (TKRResourceFile* p = current; p; p = p->fNext) {
            if (p->fNext == this) {
                p->fNext = fNext;
                break;
            }
        }
    }
    fNext = nullptr;
    fInChain = false;
}

KRErr TKRResourceFile::CreateEmpty(IKRFile* file, uint32_t creator, uint32_t fileType)
{
    uint8_t bytes[KRResourceEmptyFileSize] = {};
    uint8_t* map = bytes + KRResourceHeaderSize;
    const uint32_t words[4] = {KRResourceHeaderSize, KRResourceHeaderSize, 0,
                               KRResourceMinMapLength};
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b) {
            bytes[i * 4 + b] = uint8_t(words[i] >> (24 - 8 * b));
            map[i * 4 + b] = uint8_t(words[i] >> (24 - 8 * b));
        }
    }
    map[KRResMapTypeListOffset + 1] = KRResourceMapHeaderSize;
    map[KRResMapNameListOffset + 1] = KRResourceMinMapLength;
    map[KRResourceMapHeaderSize] = 0xFF;
    map[KRResourceMapHeaderSize + 1] = 0xFF;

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
    KRErr err = fFile->SetPermission(permission);
    if (err == KRNoErr)
        err = fFile->Open();
    return err;
}

KRErr TKRResourceFile::ReadMap()
{
    FreeMap();
    TFileSource source(*this);
    TKRResourceMapInfo info;
    KRErr err = KRReadResourceMap(source, fMap, info);
    if (err != KRNoErr || !fPreload)
        return err;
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
        if (TKRResourceHandle* handle = HandleOf(ref)) {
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

// ---------------------------------------------------------------------------------
// Loading and lookup

KRErr TKRResourceFile::LoadResource(uint8_t* reference, uint32_t type, bool loadData)
{
    TKRResourceHandle* handle = HandleOf(reference);
    if (handle && (handle->fData || !loadData))
        return KRNoErr;

    uint32_t length = 0;
    void* block = nullptr;
    const uint32_t offset = KRResDataOffsetOf(reference);
    if (loadData && offset != KRResourceNoData) {
        // The file may have changed since the map was read: check the record again
        // against the file as it is now before trusting its length.
        uint32_t fileSize = 0;
        KRErr err = fFile->GetSize(fileSize);
        if (err != KRNoErr)
            return err;
        const uint64_t position = uint64_t(KRResGet32(fMap, KRResHeaderDataOffset)) + offset;
        if (position + 4 > fileSize)
            return KRErrBadFormat;
        uint8_t word[4];
        err = ReadAt(static_cast<uint32_t>(position), 4, word);
        if (err != KRNoErr)
            return err;
        length = BigEndian32(word);
        if (position + 4 + length > fileSize)
            return KRErrBadFormat;
        if (length > 0) {
            block = KRAllocate(length);
            err = ReadAt(static_cast<uint32_t>(position + 4), length, block);
            if (err != KRNoErr) {
                KRFree(block);
                return err;
            }
        }
    }

    if (handle) {
        handle->fData = block;
        handle->fSize = length;
        return KRNoErr;
    }
    TKRString255 name;
    const uint8_t* stored = KRResNameOf(fMap, reference);
    if (stored)
        name.SetLengthPrefixed(stored);
    handle = new TKRResourceHandle(block, length, KRResIdOf(reference), type, false, &name);
    handle->fOwner = this;
    handle->fUseCount = 0;
    handle->fAttributes = KRResAttributesOf(reference);
    KRResSet32(reference, KRResRefHandle, HandleWord(handle));
    return KRNoErr;
}

KRErr TKRResourceFile::FindType(uint32_t type, uint8_t*& entry)
{
    entry = fMap ? KRResFindType(fMap, type) : nullptr;
    return entry ? KRNoErr : KRErrResourceNotFound;
}

KRErr TKRResourceFile::FindReference(TKRResourceHandle* handle, uint32_t* typeIndex,
                                     uint32_t* refIndex, uint8_t** reference)
{
    uint32_t t = 0, r = 0;
    if (!fMap || !handle || !KRResFindHandle(fMap, HandleWord(handle), t, r))
        return KRErrResourceNotFound;
    if (typeIndex)
        *typeIndex = t;
    if (refIndex)
        *refIndex = r;
    if (reference)
        *reference = KRResReference(fMap, KRResTypeEntry(fMap, t), r);
    return KRNoErr;
}

namespace {

// The handle of a found reference, loaded, with one use more and its strings.
KRErr Deliver(TKRResourceFile& file, uint8_t* reference, uint32_t type, TKRResourceHandle*& handle,
              bool loadData)
{
    KRErr err = file.LoadResource(reference, type, loadData);
    if (err != KRNoErr)
        return err;
    handle = HandleOf(reference);
    handle->AddUse();
    file.JoinLocalizedStrings(handle, type, KRResIdOf(reference));
    return KRNoErr;
}

} // namespace

KRErr TKRResourceFile::GetResourceHere(uint32_t type, int16_t id, TKRResourceHandle*& handle,
                                       bool loadData)
{
    uint8_t* entry = nullptr;
    KRErr err = FindType(type, entry);
    if (err != KRNoErr)
        return err;
    uint8_t* ref = KRResFindId(fMap, entry, id);
    if (!ref)
        return KRErrResourceNotFound;
    return Deliver(*this, ref, type, handle, loadData);
}

KRErr TKRResourceFile::GetResource(uint32_t type, int16_t id, TKRResourceHandle*& handle,
                                   bool loadData)
{
    handle = nullptr;
    KRErr err = KRErrResourceNotFound;
    for (TKRResourceFile* f = this; f && !handle; f = f->fNext)
        err = f->GetResourceHere(type, id, handle, loadData);
    return handle ? KRNoErr : err;
}

KRErr TKRResourceFile::GetIndexedResource(uint32_t type, uint32_t index, TKRResourceHandle*& handle,
                                          bool loadData)
{
    uint8_t* entry = nullptr;
    KRErr err = FindType(type, entry);
    if (err != KRNoErr)
        return err;
    if (index < 1 || index > KRResReferenceCount(entry))
        return KRErrResourceNotFound;
    return Deliver(*this, KRResReference(fMap, entry, index - 1), type, handle, loadData);
}

KRErr TKRResourceFile::GetNamedResource(uint32_t type, const TKRString& name,
                                        TKRResourceHandle*& handle, bool loadData)
{
    uint8_t* entry = nullptr;
    KRErr err = FindType(type, entry);
    if (err != KRNoErr)
        return err;
    const uint32_t count = KRResReferenceCount(entry);
    for (uint32_t r = 0; r < count; ++r) {
        uint8_t* ref = KRResReference(fMap, entry, r);
        const uint8_t* stored = KRResNameOf(fMap, ref);
        if (stored && stored[0] == name.GetByteLength() &&
            std::memcmp(stored + 1, name.GetCString(), stored[0]) == 0)
            return Deliver(*this, ref, type, handle, loadData);
    }
    return KRErrResourceNotFound;
}

uint32_t TKRResourceFile::CountTypes() { return fMap ? KRResTypeCount(fMap) : 0; }

KRErr TKRResourceFile::GetIndexedType(uint32_t& type, uint32_t index)
{
    type = 0;
    if (index < 1 || index > CountTypes())
        return KRErrResourceNotFound;
    type = KRResTypeOf(KRResTypeEntry(fMap, index - 1));
    return KRNoErr;
}

uint32_t TKRResourceFile::CountResources(uint32_t type)
{
    uint8_t* entry = nullptr;
    return FindType(type, entry) == KRNoErr ? KRResReferenceCount(entry) : 0;
}

int32_t TKRResourceFile::GetUniqueID(uint32_t type)
{
    const int32_t start = std::rand() & 0x3FFF;
    return fMap ? KRResFirstFreeId(fMap, type, start) : start;
}

void TKRResourceFile::JoinLocalizedStrings(TKRResourceHandle* handle, uint32_t type, int16_t id)
{
    if (!fLocalizedStrings || !handle)
        return;
    TResourceStrings* strings = fLocalizedStrings->Find(type, id);
    if (strings)
        handle->SetLocalizedStrings(strings);
}

void TKRResourceFile::SetLocalizedStringTable(TKRLocalizedStringTable* table)
{
    if (table == fLocalizedStrings)
        return;
    delete fLocalizedStrings;
    fLocalizedStrings = table;
}

// ---------------------------------------------------------------------------------
// Changes to the map

void TKRResourceFile::DropHandle(TKRResourceHandle* handle)
{
    uint8_t* ref = nullptr;
    if (FindReference(handle, nullptr, nullptr, &ref) == KRNoErr)
        KRResSet32(ref, KRResRefHandle, 0);
}

void TKRResourceFile::Detach(TKRResourceHandle* handle)
{
    handle->fOwner = nullptr;
    handle->fDetached = true;
}

KRErr TKRResourceFile::FindChangeable(TKRResourceHandle* handle, uint32_t* typeIndex,
                                      uint32_t* refIndex, uint8_t** reference, KRErr refusal)
{
    uint8_t* ref = nullptr;
    KRErr err = FindReference(handle, typeIndex, refIndex, &ref);
    if (err == KRNoErr && (KRResAttributesOf(ref) & KRResAttrProtected))
        err = refusal;
    if (reference)
        *reference = ref;
    return err;
}

KRErr TKRResourceFile::AddResource(TKRResourceHandle* handle)
{
    if (!fMap || !handle)
        return KRErrResourceNotFound;
    // A handle belongs to one map at a time.
    if (FindReference(handle, nullptr, nullptr, nullptr) == KRNoErr || handle->fOwner)
        return KRErrAddResourceFailed;
    const TKRString255& name = handle->fName;
    KRErr err = KRResMapAdd(fMap, handle->fType, handle->fId, name.GetCString(),
                            name.GetByteLength(), HandleWord(handle));
    if (err != KRNoErr)
        return err;
    handle->fOwner = this;
    handle->fDetached = false;
    handle->fAttributes = KRResAttrChanged;
    return KRNoErr;
}

KRErr TKRResourceFile::RemoveResource(TKRResourceHandle* handle)
{
    uint32_t t = 0, r = 0;
    KRErr err = FindChangeable(handle, &t, &r, nullptr, KRErrRemoveResourceFailed);
    if (err != KRNoErr)
        return err;
    KRResMapRemove(fMap, t, r);
    fMapChanged = true;
    Detach(handle);
    return KRNoErr;
}

KRErr TKRResourceFile::UpdateReference(TKRResourceHandle* handle)
{
    uint32_t t = 0, r = 0;
    KRErr err = FindChangeable(handle, &t, &r, nullptr, KRErrResourceAttributes);
    if (err != KRNoErr)
        return err;
    const TKRString255& name = handle->fName;
    return KRResMapRename(fMap, t, r, handle->fId, name.GetCString(), name.GetByteLength());
}

KRErr TKRResourceFile::MarkChanged(TKRResourceHandle* handle)
{
    uint8_t* ref = nullptr;
    KRErr err = FindChangeable(handle, nullptr, nullptr, &ref, KRErrResourceAttributes);
    if (err != KRNoErr)
        return err;
    const uint8_t attributes = KRResAttributesOf(ref);
    KRResSetAttributes(ref, attributes | KRResAttrChanged);
    handle->fAttributes = attributes | KRResAttrChanged;
    return KRNoErr;
}

KRErr TKRResourceFile::UnloadResource(TKRResourceHandle* handle, bool deleteHandle)
{
    uint8_t* ref = nullptr;
    KRErr err = FindReference(handle, nullptr, nullptr, &ref);
    if (err != KRNoErr)
        return err;
    // Changed resources stay loaded until they are written.
    if (KRResAttributesOf(ref) & KRResAttrChanged)
        return KRErrResourceAttributes;
    KRResSet32(ref, KRResRefHandle, 0);
    Detach(handle);
    if (deleteHandle)
        delete handle;
    return KRNoErr;
}

KRErr TKRResourceFile::GetAttributes(TKRResourceHandle* handle, uint32_t& attributes)
{
    uint8_t* ref = nullptr;
    KRErr err = FindReference(handle, nullptr, nullptr, &ref);
    if (err == KRNoErr)
        attributes = KRResAttributesOf(ref);
    return err;
}

KRErr TKRResourceFile::SetAttributes(TKRResourceHandle* handle, uint32_t attributes)
{
    uint8_t* ref = nullptr;
    KRErr err = FindReference(handle, nullptr, nullptr, &ref);
    if (err == KRNoErr)
        KRResSetAttributes(ref, static_cast<uint8_t>(attributes));
    return err;
}

KRErr TKRResourceFile::GetDataSize(TKRResourceHandle* handle, uint32_t& length)
{
    length = 0;
    uint8_t* ref = nullptr;
    KRErr err = FindReference(handle, nullptr, nullptr, &ref);
    if (err != KRNoErr)
        return err;
    const uint32_t offset = KRResDataOffsetOf(ref);
    if (offset == KRResourceNoData)
        return KRNoErr;
    uint8_t word[4];
    err = ReadAt(KRResGet32(fMap, KRResHeaderDataOffset) + offset, 4, word);
    if (err == KRNoErr)
        length = BigEndian32(word);
    return err;
}

KRErr TKRResourceFile::WriteResourceData(TKRResourceHandle* handle)
{
    uint8_t* ref = nullptr;
    KRErr err = FindChangeable(handle, nullptr, nullptr, &ref, KRErrResourceAttributes);
    if (err != KRNoErr)
        return err;
    const uint8_t attributes = KRResAttributesOf(ref);
    if (!(attributes & KRResAttrChanged))
        return KRErrResourceAttributes;

    const uint32_t dataOffset = KRResGet32(fMap, KRResHeaderDataOffset);
    uint32_t offset = KRResDataOffsetOf(ref);
    bool append = offset == KRResourceNoData;
    if (!append) {
        uint8_t word[4];
        err = ReadAt(dataOffset + offset, 4, word);
        if (err != KRNoErr)
            return err;
        append = BigEndian32(word) < handle->fSize;
    }
    if (append) {
        uint32_t fileSize = 0;
        err = fFile->GetSize(fileSize);
        if (err != KRNoErr)
            return err;
        // The record must stay addressable by the 24-bit offset.
        if (fileSize < dataOffset || fileSize - dataOffset >= KRResourceNoData)
            return KRErrBadFormat;
        offset = fileSize - dataOffset;
    }
    const uint8_t word[4] = {uint8_t(handle->fSize >> 24), uint8_t(handle->fSize >> 16),
                             uint8_t(handle->fSize >> 8), uint8_t(handle->fSize)};
    err = WriteAt(dataOffset + offset, 4, word);
    if (err == KRNoErr && handle->fSize)
        err = WriteAt(dataOffset + offset + 4, handle->fSize, handle->fData);
    if (err != KRNoErr)
        return err;
    KRResSetDataOffset(ref, offset);
    KRResSetAttributes(ref, attributes & ~KRResAttrChanged);
    handle->fAttributes = attributes & ~KRResAttrChanged;
    fMapChanged = true;
    return KRNoErr;
}

KRErr TKRResourceFile::Purge(uint32_t bytesWanted, uint32_t& bytesFreed)
{
    bytesFreed = 0;
    if (!fMap)
        return KRNoErr;
    KRResVisitReferences(fMap, [&](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        TKRResourceHandle* handle = HandleOf(ref);
        const uint8_t attributes = KRResAttributesOf(ref);
        if (!handle || !(attributes & KRResAttrPurgeable) || (attributes & KRResAttrChanged) ||
            handle->fUseCount != 0)
            return false;
        const uint32_t size = handle->fSize;
        handle->Release();
        if (HandleOf(ref))
            return false;
        bytesFreed += size + sizeof(TKRResourceHandle);
        return bytesFreed >= bytesWanted;
    });
    return KRNoErr;
}

// ---------------------------------------------------------------------------------
// 'STR#' strings: a 16-bit count, then length-prefixed strings.

KRErr TKRResourceFile::GetIndexedString(TKRString& text, int16_t id, int32_t index,
                                        bool thisFileOnly)
{
    TKRResourceHandle* handle = nullptr;
    KRErr err = GetResourceHere(KRStringListType, id, handle, true);
    if (err == KRNoErr) {
        TResourceStrings* localized = handle->GetLocalizedStrings();
        const uint8_t* p = handle->GetData();
        const uint32_t size = handle->GetSize();
        const uint32_t count = size >= 2 ? (uint32_t(p[0]) << 8) | p[1] : 0;
        // A companion whose list is not as long as the resource's was written for
        // another version of it: its strings would be the wrong ones.
        if (localized && localized->strings.GetCount() != count)
            localized = nullptr;
        if (index < 1) {
            err = KRErrResourceNotFound;
        } else if (localized && count >= uint32_t(index)) {
            text = localized->strings[uint32_t(index - 1)];
        } else {
            err = KRErrResourceNotFound;
            if (size >= 2 && count >= uint32_t(index)) {
                uint32_t at = 2;
                for (int32_t i = 1; i < index && at < size; ++i)
                    at += 1u + p[at];
                if (at < size && at + 1u + p[at] <= size) {
                    text.SetText(reinterpret_cast<const char*>(p + at + 1), p[at]);
                    err = KRNoErr;
                }
            }
        }
        handle->Release();
        return err;
    }
    if (!thisFileOnly && fNext)
        return fNext->GetIndexedString(text, id, index, false);
    return err;
}

KRErr TKRResourceFile::CountIndexedStrings(uint32_t& count, int16_t id, bool thisFileOnly)
{
    TKRResourceHandle* handle = nullptr;
    KRErr err = GetResourceHere(KRStringListType, id, handle, true);
    if (err == KRNoErr) {
        if (handle->GetSize() >= 2) {
            count = (uint32_t(handle->GetData()[0]) << 8) | handle->GetData()[1];
        } else {
            err = KRErrResourceNotFound;
        }
        handle->Release();
        return err;
    }
    if (!thisFileOnly && fNext)
        return fNext->CountIndexedStrings(count, id, false);
    return err;
}

// ---------------------------------------------------------------------------------
// The layer, the recorded list and the current-file functions

void KRStartResourceFiles()
{
    if (gRecordLock)
        return;
    gCurrentFileKey = KRNewLocalStorageKey();
    gRecordLock = KRNewCriticalSection();
}

void KRStopResourceFiles()
{
    if (!gRecordLock)
        return;
    KRFreeLocalStorageKey(gCurrentFileKey);
    gCurrentFileKey = nullptr;
    KRFreeCriticalSection(gRecordLock);
    gRecordLock = nullptr;
    for (uint32_t i = 0; i < gRecords.GetCount(); ++i)
        delete gRecords[i];
    gRecords.SetCount(0);
}

TKRResourceFile* KRGetCurrentResourceFile() { return CurrentFile(); }

uint32_t KRCountRecordedFiles()
{
    if (!gRecordLock)
        return 0;
    TRecordLock lock;
    return gRecords.GetCount();
}

bool KRGetRecordedPath(uint32_t index, TKRString& path)
{
    if (!gRecordLock)
        return false;
    TRecordLock lock;
    if (index >= gRecords.GetCount())
        return false;
    path = gRecords[index]->path;
    return true;
}

TKRResourceFile* KRReopenRecordedFile(uint32_t index, bool& wasOpen)
{
    wasOpen = false;
    if (!gRecordLock)
        return nullptr;
    TRecordLock lock;
    if (index >= gRecords.GetCount())
        return nullptr;
    if (gRecords[index]->file) {
        wasOpen = true;
        return gRecords[index]->file;
    }
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetFullPathName(gRecords[index]->path.GetCString(), false) != KRNoErr)
        return nullptr;
    TKRResourceFile* opened = new TKRResourceFile(file, false, false);
    if (!opened->HasMap()) {
        delete opened;
        return nullptr;
    }
    return opened;
}

KRErr KRFindRecordedFilesWithType(uint32_t type, TKRArray<uint32_t>& indexes)
{
    indexes.SetCount(0);
    if (!gRecordLock)
        return KRNoErr;
    TRecordLock lock;
    for (uint32_t i = 0; i < gRecords.GetCount(); ++i) {
        bool wasOpen = false;
        TKRResourceFile* file = KRReopenRecordedFile(i, wasOpen);
        if (!file)
            continue;
        if (file->CountResources(type) > 0)
            indexes.Append(i);
        if (!wasOpen)
            delete file;
    }
    return KRNoErr;
}

KRErr KRGetResourceHere(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData)
{
    TKRResourceFile* current = CurrentFile();
    return current ? current->GetResourceHere(type, id, handle, loadData) : KRErrResourceNotFound;
}

KRErr KRGetResource(uint32_t type, int16_t id, TKRResourceHandle*& handle, bool loadData)
{
    TKRResourceFile* current = CurrentFile();
    KRErr err = KRErrResourceNotFound;
    if (current)
        err = current->GetResource(type, id, handle, loadData);
    else
        handle = nullptr;
    if (err == KRErrResourceNotFound && gKRLostResourceHandler)
        err = gKRLostResourceHandler->FindLostResource(type, id, handle, loadData);
    return err;
}

KRErr KRGetIndexedStringCurrent(TKRString& text, int16_t id, int32_t index)
{
    TKRResourceFile* current = CurrentFile();
    if (!current || index < 1)
        return KRErrResourceNotFound;
    return current->GetIndexedString(text, id, index, false);
}

KRErr KRCountIndexedStringsCurrent(uint32_t& count, int16_t id)
{
    TKRResourceFile* current = CurrentFile();
    return current ? current->CountIndexedStrings(count, id, false) : KRErrResourceNotFound;
}
