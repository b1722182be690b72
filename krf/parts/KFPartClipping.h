// Parts on the framework clipboard: the flavour 'part', each part flattened into its
// record, turned back into new parts on the way out.
#pragma once

#include "KRArray.h"
#include "parts/KFClipboard.h"

class TKFLeafPart;

class TKFPartClipping : public TKFFlatClipping {
public:
    // 1, then each non-null part's record followed by 1 while entries follow (null ones
    // count) or 0 after the last; nothing at all without a part. A stream that fails
    // raises KRErrOutOfMemory.
    explicit TKFPartClipping(const TKRCountedPtrArray<TKFLeafPart>& parts);
    ~TKFPartClipping() override;

    // New parts from the records, appended to the list; the reader's errors pass
    // through, the parts read before them kept in the list.
    void GetParts(TKRCountedPtrArray<TKFLeafPart>& parts);

private:
    uint8_t* fBuffer = nullptr;
};

void KFNewPartClipping(TKRCountedPtr<IKFClipping>& out,
                       const TKRCountedPtrArray<TKFLeafPart>& parts);
