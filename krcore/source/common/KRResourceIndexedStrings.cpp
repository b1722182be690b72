// The strings of 'STR#' resources: a 16-bit count, then length-prefixed strings.
#include "KRResourceFileInternal.h"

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
