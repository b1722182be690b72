// Loading resources and looking them up: by type and id, by index, by name; the
// counts and the unique id.
#include <cstdlib>
#include <cstring>

#include "KRResourceFileInternal.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"
#include "KRScopedBlock.h"

// Handles three cases: a handle that already has what was asked for, a handle made earlier without
// its bytes, and a reference with no handle yet. Failures return before the reference or handle is
// changed.
KRErr TKRResourceFile::LoadResource(uint8_t* reference, uint32_t type, bool loadData)
{
    TKRResourceHandle* handle = KRResHandleOf(reference);
    // Loaded with no bytes is not the same as not loaded: an emptied resource keeps
    // its emptiness.
    if (handle && (handle->fLoaded || !loadData))
        return KRNoErr;

    uint32_t length = 0;
    TKRScopedBlock block;
    // A reference marked as having no data in the file skips the read, so its length stays 0 and
    // it ends up loaded but empty.
    const uint32_t offset = KRResDataOffsetOf(reference);
    if (loadData && offset != KRResourceNoData) {
        // The file may have changed since the map was read: check the record again
        // against the file as it is now before trusting its length.
        uint32_t fileSize = 0;
        KRErr err = fFile->GetSize(fileSize);
        if (err != KRNoErr)
            return err;
        // The stored offset counts from the start of the data area. The sum is made in 64 bits so
        // that a large offset cannot wrap round to a small position.
        const uint64_t position = uint64_t(KRResGet32(fMap, KRResHeaderDataOffset)) + offset;
        TKRResourceFileSource source(*this);
        err = KRReadResourceRecordLength(source, fileSize, position, length);
        if (err != KRNoErr)
            return err;
        block.Reset(KRAllocate(length));
        if (length > 0) {
            // The resource's bytes follow the 4-byte length word at the start of the record.
            err = ReadAt(static_cast<uint32_t>(position + 4), length, block.Get());
            if (err != KRNoErr)
                return err;
        }
    }

    // The handle exists from an earlier call with loadData false. It is filled in place, so
    // pointers that callers already hold stay valid and see the bytes.
    if (handle) {
        handle->fData = block.Release();
        handle->fSize = length;
        handle->fLoaded = true;
        return KRNoErr;
    }
    // The bytes stay with the owner until the handle exists to take them.
    handle = new TKRResourceHandle(block.Get(), length, KRResIdOf(reference), type, false, nullptr);
    block.Release();
    if (const uint8_t* stored = KRResNameOf(fMap, reference))
        handle->fName.SetLengthPrefixed(stored);
    handle->fLoaded = loadData;
    handle->fOwner = this;
    // The constructor counts one use, but loading alone gives nobody the handle; Deliver adds the
    // use for its caller. Leaving 1 here would keep the count from reaching 0 again.
    handle->fUseCount = 0;
    handle->fAttributes = KRResAttributesOf(reference);
    // Storing the handle's word in the reference is what lets later lookups return this same
    // handle and FindReference find its place.
    KRResSet32(reference, KRResRefHandle, KRResHandleWord(handle));
    return KRNoErr;
}

KRErr TKRResourceFile::FindType(uint32_t type, uint8_t*& entry)
{
    entry = fMap ? KRResFindType(fMap, type) : nullptr;
    return entry ? KRNoErr : KRErrResourceNotFound;
}

// Turns a handle back into its place in the map. Each of the three results is optional and is
// written only on success.
KRErr TKRResourceFile::FindReference(TKRResourceHandle* handle, uint32_t* typeIndex,
                                     uint32_t* refIndex, uint8_t** reference)
{
    if (!fMap || !handle)
        return KRErrResourceNotFound;
    const uint32_t word = KRResHandleWord(handle);
    // Where the handle was last seen: one look instead of a walk over the whole map,
    // which made a release after each of n lookups cost n squared. Edits that move
    // references make the place stale; the look then fails and the walk finds it.
    uint32_t t = handle->fTypeHint, r = handle->fRefHint;
    // The order of these tests matters: the type index is checked before its entry is read, and
    // the reference index before the reference is read, because a stale hint may point past the
    // end of either list.
    if (t >= KRResTypeCount(fMap) || r >= KRResReferenceCount(KRResTypeEntry(fMap, t)) ||
        KRResGet32(KRResReference(fMap, KRResTypeEntry(fMap, t), r), KRResRefHandle) != word) {
        if (!KRResFindHandle(fMap, word, t, r))
            return KRErrResourceNotFound;
        handle->fTypeHint = t;
        handle->fRefHint = r;
    }
    if (typeIndex)
        *typeIndex = t;
    if (refIndex)
        *refIndex = r;
    if (reference)
        *reference = KRResReference(fMap, KRResTypeEntry(fMap, t), r);
    return KRNoErr;
}

// Common end of the lookups by id, index and name: loads the resource, counts a use for the
// caller, who must balance it with Release, and attaches the localized strings.
KRErr TKRResourceFile::Deliver(uint8_t* entry, uint8_t* reference, TKRResourceHandle*& handle,
                               bool loadData)
{
    const uint32_t type = KRResTypeOf(entry);
    KRErr err = LoadResource(reference, type, loadData);
    if (err != KRNoErr)
        return err;
    handle = KRResHandleOf(reference);
    handle->AddUse();
    // Remember the place just found, so that the next FindReference for this handle succeeds at
    // its first look.
    uint32_t t = 0, r = 0;
    KRResPositionOf(fMap, entry, reference, t, r);
    handle->fTypeHint = t;
    handle->fRefHint = r;
    JoinLocalizedStrings(handle, type, KRResIdOf(reference));
    return KRNoErr;
}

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
    return Deliver(entry, ref, handle, loadData);
}

KRErr TKRResourceFile::GetResource(uint32_t type, int16_t id, TKRResourceHandle*& handle,
                                   bool loadData)
{
    handle = nullptr;
    KRErr err = KRErrResourceNotFound;
    // The search goes from this file along the chain and stops at the first one that delivers a
    // handle. Any error moves it on, not just a missing resource; if no file delivers, the error
    // of the last one is returned.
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
    // Callers count from 1 and the map from 0, so with 3 references the indexes 1 to 3 are valid
    // and give places 0 to 2.
    if (index < 1 || index > KRResReferenceCount(entry))
        return KRErrResourceNotFound;
    return Deliver(entry, KRResReference(fMap, entry, index - 1), handle, loadData);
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
        // The stored name starts with its length byte. Lengths are compared first, then the bytes
        // exactly, so case matters; the first match in map order wins.
        if (stored && stored[0] == name.GetByteLength() &&
            std::memcmp(stored + 1, name.GetCString(), stored[0]) == 0)
            return Deliver(entry, ref, handle, loadData);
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
    // The mask keeps the random starting point between 0 and 16383. Without a map there is nothing
    // to collide with, so the start itself is the answer.
    const int32_t start = std::rand() & 0x3FFF;
    return fMap ? KRResFirstFreeId(fMap, type, start) : start;
}

void TKRResourceFile::JoinLocalizedStrings(TKRResourceHandle* handle, uint32_t type, int16_t id)
{
    if (!fLocalizedStrings || !handle)
        return;
    TResourceStrings* strings = fLocalizedStrings->Find(type, id);
    // When the table has no entry for this resource, strings set on the handle earlier stay in
    // place.
    if (strings)
        handle->SetLocalizedStrings(strings);
}

void TKRResourceFile::SetLocalizedStringTable(TKRLocalizedStringTable* table)
{
    // This object owns the table and deletes the old one when replacing it. Setting the same table
    // again must return early, or it would be deleted and then kept.
    if (table == fLocalizedStrings)
        return;
    delete fLocalizedStrings;
    fLocalizedStrings = table;
}
