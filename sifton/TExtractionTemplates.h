// The one extraction template of the record kinds.
#pragma once

#include "KRCountedPtrHelper.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRResourceStrings.h"
#include "TExtractionContext.h"

// Gives up the use of a handle fetched from a file when the scope ends.
class TResourceHandleUse {
public:
    explicit TResourceHandleUse(TKRResourceHandle* handle) : fHandle(handle) {}
    ~TResourceHandleUse()
    {
        if (fHandle)
            fHandle->Release();
    }
    TResourceHandleUse(const TResourceHandleUse&) = delete;
    TResourceHandleUse& operator=(const TResourceHandleUse&) = delete;

private:
    TKRResourceHandle* fHandle;
};

// Read mode of a resource stream over a handle's bytes.
constexpr uint32_t KRResourceStreamReadMode = 1;

template <class R>
void TExtractionContext::ExtractTypedResource(R& record, TKRResourceFile* input, uint32_t type,
                                              uint32_t index)
{
    TKRResourceHandle* handle = nullptr;
    if (input->GetIndexedResource(type, index, handle, true) != KRNoErr || !handle)
        return;
    TResourceHandleUse use(handle);
    {
        TKRResourceStream reading(handle, KRResourceStreamReadMode);
        reading >> record;
    }
    TKRCountedPtr<TResourceStrings> strings;
    TResourceStrings::Create(strings);
    TKRResourceStream writing(strings);
    writing << record;
    AddWrittenRecord(handle, writing, strings);
}
