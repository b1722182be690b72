// Resource handles: one resource in memory, in the map of its file or detached.
#include <cstring>

#include "KRMemMgr.h"
#include "KRResourceFileInternal.h"

TKRResourceHandle::TKRResourceHandle(void* data, uint32_t size, int16_t id, uint32_t type,
                                     bool detached, const TKRString* name)
    : fOwner(nullptr), fSize(size), fData(data), fId(id), fType(type), fAttributes(0), fUseCount(1),
      fDetached(detached), fLoaded(true)
{
    // With a null block and a non-zero size the handle allocates its own buffer, which is left
    // unfilled here; Clone relies on this and copies into it.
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
    // The copy is detached and has no owner, and its use count of 1 belongs to the caller, whose
    // Release then deletes it. The localized strings object is shared with the original, not
    // duplicated.
    TKRResourceHandle* copy = new TKRResourceHandle(nullptr, fSize, fId, fType, true, &fName);
    if (fSize)
        std::memcpy(copy->fData, fData, fSize);
    copy->fAttributes = fAttributes;
    copy->fLocalizedStrings = fLocalizedStrings;
    return copy;
}

KRErr TKRResourceHandle::Release()
{
    // The count stops at 0 instead of wrapping. With two uses, the first Release leaves 1 and
    // returns; the second reaches 0 and goes on to free or unload.
    if (fUseCount > 0)
        --fUseCount;
    if (fUseCount > 0)
        return KRNoErr;
    if (!fOwner) {
        // The object is gone after this, so no member may be touched from here on.
        delete this;
        return KRNoErr;
    }
    // A changed resource stays loaded in its map until it is written: that is no
    // failure of the release.
    const KRErr err = fOwner->UnloadResource(this, true);
    return err == KRErrResourceAttributes ? KRNoErr : err;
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
    // When the owner fails, the caller still gets the last cached value along with the error.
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
    // The handle takes over the block. Passing back the block it already holds is allowed and
    // changes just the size, so that block must not be freed.
    if (block != fData)
        KRFree(fData);
    fData = block;
    fSize = block ? size : 0;
    // Counts as loaded even when the block is null, so LoadResource does not fetch the old bytes
    // from the file again.
    fLoaded = true;
}

KRErr TKRLostResourceHandler::FindLostResource(uint32_t, int16_t, TKRResourceHandle*&, bool)
{
    return KRErrResourceNotFound;
}

TKRLostResourceHandler* gKRLostResourceHandler = nullptr;
