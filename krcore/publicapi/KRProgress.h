// Progress of a long operation: the operation begins it with a text and a total,
// advances or sets a value and finishes it. This class only keeps the numbers and
// calls one display hook; the framework's window derives from it.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRObject.h"

class TKRProgress : public TKRObject {
public:
    TKRProgress();
    TKRProgress(const TKRString& title, uint32_t total);
    virtual ~TKRProgress();

    virtual KRErr Begin(const TKRString& text, uint32_t total);
    virtual KRErr Advance(int32_t delta);
    // Values above the total are stored as the total.
    virtual KRErr SetValue(uint32_t value);
    virtual KRErr Finish();
    // The display hook: sees the new value while current still holds the old one.
    virtual KRErr ShowProgress(uint32_t value);

    const TKRDynamicString& GetTitle() const { return fTitle; }
    uint32_t GetTotal() const { return fTotal; }
    uint32_t GetCurrent() const { return fCurrent; }

protected:
    TKRDynamicString fTitle;
    uint32_t fTotal;
    uint32_t fCurrent;
};
