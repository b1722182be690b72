// The strings of 'STR#' resources: a 16-bit count, then length-prefixed strings.
#include "KRResourceFileInternal.h"
#include "KRString.h"
#include "KRTranscoder.h"

namespace {

// The index-th (from 1) length-prefixed string after the count word, its Mac OS Roman
// bytes decoded; false when the bytes end before it does.
bool ReadListedString(const uint8_t* p, uint32_t size, int32_t index, TKRString& text)
{
    uint32_t at = 2;
    for (int32_t i = 1; i < index && at < size; ++i)
        at += 1u + p[at];
    if (at >= size || at + 1u + p[at] > size)
        return false;
    TKRCountedPtr<ITranscoder> mac;
    KRNewMacTranscoder(&mac);
    text.SetEncodedText(reinterpret_cast<const char*>(p + at + 1), p[at], mac.Get());
    return true;
}

} // namespace

KRErr TKRResourceFile::GetIndexedString(TKRString& text, int16_t id, int32_t index,
                                        bool thisFileOnly)
{
    TKRResourceHandle* handle = nullptr;
    KRErr err = GetResourceHere(KRStringListType, id, handle, true);
    if (err == KRNoErr) {
        const TResourceStrings* localized = handle->GetLocalizedStrings();
        const uint8_t* p = handle->GetData();
        const uint32_t size = handle->GetSize();
        const uint32_t count = size >= 2 ? (uint32_t(p[0]) << 8) | p[1] : 0;
        if (index < 1 || count < uint32_t(index)) {
            err = KRErrResourceNotFound;
        } else if (localized && localized->strings.GetCount() != count) {
            // A companion whose list is not as long as the resource's was written for
            // another version of it: neither its strings nor the resource's bytes (which
            // then hold indexes, not text) give the right one.
            err = KRErrBadFormat;
        } else if (localized) {
            text = localized->strings[uint32_t(index - 1)];
        } else if (!ReadListedString(p, size, index, text)) {
            err = KRErrResourceNotFound;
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
