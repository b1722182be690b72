// Changes to the map of an open resource file: add, remove, rename and renumber,
// attributes, one resource's bytes written at once, purging.
#include <algorithm>
#include <cstring>
#include <vector>

#include "KRResourceFileInternal.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"

// Clears the handle word in the map's reference and leaves the handle object itself untouched. A
// handle that the map does not hold is passed over silently.
void TKRResourceFile::DropHandle(TKRResourceHandle* handle)
{
    uint8_t* ref = nullptr;
    if (FindReference(handle, nullptr, nullptr, &ref) == KRNoErr)
        KRResSet32(ref, KRResRefHandle, 0);
}

// Changes the handle's side only. The caller has to clear the map's side first, by removing the
// reference or zeroing its handle word. With fOwner null, AddResource can take the handle again.
void TKRResourceFile::Detach(TKRResourceHandle* handle)
{
    handle->fOwner = nullptr;
    handle->fDetached = true;
}

// Finds the reference and turns a protected one into the caller's own error code, so a removal and
// a rename report different refusals. The reference is handed back on a refusal too, so callers
// must test the error before they use it.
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
                            name.GetByteLength(), KRResHandleWord(handle));
    if (err != KRNoErr)
        return err;
    // The handle's fields change only after the map has taken the entry, so a failed add leaves
    // the handle without an owner.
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
    // The indices from the lookup describe the map as it is now, so they are used at once and not
    // after another edit. The handle is detached, not deleted, and stays with the caller.
    KRResMapRemove(fMap, t, r);
    fMapChanged = true;
    Detach(handle);
    return KRNoErr;
}

// Carries the handle's id and name into its reference. The handle is edited first and this call
// makes the map follow.
KRErr TKRResourceFile::UpdateReference(TKRResourceHandle* handle)
{
    uint32_t t = 0, r = 0;
    KRErr err = FindChangeable(handle, &t, &r, nullptr, KRErrResourceAttributes);
    if (err != KRNoErr)
        return err;
    const TKRString255& name = handle->fName;
    uint8_t* ref = KRResReference(fMap, KRResTypeEntry(fMap, t), r);
    // A stored name is a length byte followed by the text, so "Abc" is 3, A, b, c. Comparing the
    // lengths first keeps memcmp inside both texts. A reference without a name never counts as
    // equal and goes on to the rename.
    const uint8_t* stored = KRResNameOf(fMap, ref);
    if (KRResIdOf(ref) == handle->fId && stored && stored[0] == name.GetByteLength() &&
        std::memcmp(stored + 1, name.GetCString(), stored[0]) == 0)
        return KRNoErr; // the same id and name: nothing to write
    err = KRResMapRename(fMap, t, r, handle->fId, name.GetCString(), name.GetByteLength());
    // A rename alone is a change of the map that the next write must carry.
    if (err == KRNoErr)
        fMapChanged = true;
    return err;
}

// Sets the changed bit in the map and in the handle's copy, keeping the other bits.
// WriteResourceData refuses a resource whose reference lacks this bit.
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
    // The map must let go of the handle before it can be deleted, or its reference would still
    // name a freed object. Without deleteHandle the caller keeps a handle that no map owns.
    KRResSet32(ref, KRResRefHandle, 0);
    Detach(handle);
    if (deleteHandle)
        delete handle;
    return KRNoErr;
}

// Answers from the map's reference, not from the handle's own copy. On failure the caller's
// variable keeps its value.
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
    // One return serves two cases: a failed lookup, and attributes that are already set, where err
    // is KRNoErr. Only the low byte counts, so 0x120 is compared as 0x20.
    if (err != KRNoErr || KRResAttributesOf(ref) == static_cast<uint8_t>(attributes))
        return err;
    KRResSetAttributes(ref, static_cast<uint8_t>(attributes));
    // New attributes alone are a change of the map that the next write must carry.
    fMapChanged = true;
    return KRNoErr;
}

// Reports the length stored in the file, which can differ from the handle's fSize while changed
// data waits to be written.
KRErr TKRResourceFile::GetDataSize(TKRResourceHandle* handle, uint32_t& length)
{
    length = 0;
    uint8_t* ref = nullptr;
    KRErr err = FindReference(handle, nullptr, nullptr, &ref);
    if (err != KRNoErr)
        return err;
    const uint32_t offset = KRResDataOffsetOf(ref);
    // A resource without data in the file has length zero, and that is a success.
    if (offset == KRResourceNoData)
        return KRNoErr;
    uint8_t word[4];
    // Offsets in references count from the start of the data area. With data at 0x100 and an
    // offset of 0x20, the length word is read at 0x120.
    err = ReadAt(KRResGet32(fMap, KRResHeaderDataOffset) + offset, 4, word);
    if (err == KRNoErr)
        length = KRResReadBE32(word);
    return err;
}

// Fills sizes in reference order, although the file is read in offset order. If count exceeds the
// number of references, the surplus elements are not written.
KRErr TKRResourceFile::GetDataSizes(uint32_t type, uint32_t* sizes, uint32_t count)
{
    uint8_t* entry = nullptr;
    KRErr err = FindType(type, entry);
    if (err != KRNoErr)
        return err;
    if (count > KRResReferenceCount(entry))
        count = KRResReferenceCount(entry);
    // The length words in the order they lie in the file, so that one read serves the
    // many records that lie together.
    struct Record {
        uint32_t offset;
        uint32_t index;
    };
    std::vector<Record> records;
    records.reserve(count);
    for (uint32_t r = 0; r < count; ++r) {
        sizes[r] = 0;
        const uint32_t offset = KRResDataOffsetOf(KRResReference(fMap, entry, r));
        if (offset != KRResourceNoData)
            records.push_back({offset, r});
    }
    std::sort(records.begin(), records.end(),
              [](const Record& a, const Record& b) { return a.offset < b.offset; });
    constexpr uint32_t kWindow = 0x8000;
    const uint32_t dataStart = KRResGet32(fMap, KRResHeaderDataOffset);
    const uint32_t dataLength = KRResGet32(fMap, KRResHeaderDataLength);
    std::vector<uint8_t> window;
    uint32_t windowStart = 0;
    for (const Record& record : records) {
        // The window is empty at first, so the first record forces a read. With 0x8000 bytes from
        // offset 0x100, a word at 0x80FC still fits, while one at 0x80FD needs a new window.
        if (record.offset < windowStart || record.offset - windowStart + 4 > window.size()) {
            // The map was checked when it was read: every length word lies in the data.
            if (record.offset > dataLength || dataLength - record.offset < 4)
                return KRErrBadFormat;
            // The window is cut at the end of the data area. The check above leaves at least the
            // four bytes of the length word.
            window.resize(std::min(kWindow, dataLength - record.offset));
            windowStart = record.offset;
            err = ReadAt(dataStart + windowStart, static_cast<uint32_t>(window.size()),
                         window.data());
            if (err != KRNoErr)
                return err;
        }
        sizes[record.index] = KRResReadBE32(window.data() + (record.offset - windowStart));
    }
    return KRNoErr;
}

// Writes one record straight to the file and points the reference at it. The map itself is only
// marked as changed here, so the new offset reaches the file with a later write of the map.
KRErr TKRResourceFile::WriteResourceData(TKRResourceHandle* handle)
{
    uint8_t* ref = nullptr;
    KRErr err = FindChangeable(handle, nullptr, nullptr, &ref, KRErrResourceAttributes);
    if (err != KRNoErr)
        return err;
    const uint8_t attributes = KRResAttributesOf(ref);
    if (!(attributes & KRResAttrChanged))
        return KRErrResourceAttributes;
    // A file opened read-only is never written.
    if (!fWritable)
        return KRErrAccessDenied;

    const uint32_t dataOffset = KRResGet32(fMap, KRResHeaderDataOffset);
    uint32_t offset = KRResDataOffsetOf(ref);
    bool append = offset == KRResourceNoData;
    if (!append) {
        uint8_t word[4];
        err = ReadAt(dataOffset + offset, 4, word);
        if (err != KRNoErr)
            return err;
        // A record is reused when its stored length is large enough. With 100 bytes stored, 80 are
        // written in place and 120 go to the end of the file. After the 80 the length word says
        // 80, so 100 bytes would then be appended.
        append = KRResReadBE32(word) < handle->fSize;
    }
    if (append) {
        uint32_t fileSize = 0;
        err = fFile->GetSize(fileSize);
        if (err != KRNoErr)
            return err;
        // The record must stay addressable by the 24-bit offset.
        if (fileSize < dataOffset)
            return KRErrBadFormat;
        // KRResourceNoData marks a reference without data, so a real offset has to stay below it.
        if (fileSize - dataOffset >= KRResourceNoData)
            return KRErrResourceLayoutLimit;
        offset = fileSize - dataOffset;
    }
    uint8_t word[4];
    KRResWriteBE32(word, handle->fSize);
    err = WriteAt(dataOffset + offset, 4, word);
    // An empty resource consists of its length word alone.
    if (err == KRNoErr && handle->fSize)
        err = WriteAt(dataOffset + offset + 4, handle->fSize, handle->fData);
    if (err != KRNoErr)
        return err;
    // The reference is updated after both writes have succeeded. A failed write thus leaves the
    // old offset and the changed bit in place.
    KRResSetDataOffset(ref, offset);
    KRResSetAttributes(ref, attributes & ~KRResAttrChanged);
    handle->fAttributes = attributes & ~KRResAttrChanged;
    fMapChanged = true;
    return KRNoErr;
}

// Frees loaded resources until bytesWanted is reached. The result is KRNoErr even when less could
// be freed, so the caller has to look at bytesFreed.
KRErr TKRResourceFile::Purge(uint32_t bytesWanted, uint32_t& bytesFreed)
{
    bytesFreed = 0;
    if (!fMap)
        return KRNoErr;
    KRResVisitReferences(fMap, [&](uint8_t*, uint8_t* ref, uint32_t, uint32_t) {
        TKRResourceHandle* handle = KRResHandleOf(ref);
        const uint8_t attributes = KRResAttributesOf(ref);
        // Changed data exists only in memory until it is written, and a handle with a use count is
        // still needed, so neither may go.
        if (!handle || !(attributes & KRResAttrPurgeable) || (attributes & KRResAttrChanged) ||
            handle->fUseCount != 0)
            return false;
        // The size is taken before the release, because the handle may no longer exist afterwards.
        const uint32_t size = handle->fSize;
        handle->Release();
        // A handle word still in the reference means that the release did not unload the resource,
        // so nothing is counted.
        if (KRResHandleOf(ref))
            return false;
        bytesFreed += size + sizeof(TKRResourceHandle);
        return bytesFreed >= bytesWanted;
    });
    return KRNoErr;
}
