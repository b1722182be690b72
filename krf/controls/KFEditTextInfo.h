// The edit text's format options: what kind of value its text stands for, the range,
// the units and decimals of numbers, the length limit, justification and whether it
// holds several lines. TEditTextInfo is the plain record that callers copy in and out;
// TKFEditTextInfo adds its token block ('ETIn'), which the part stores under 'TInf'.
#pragma once

#include <cstdint>

#include "KRStreamBased.h"

// Text kinds: what the text stands for.
enum : uint32_t {
    KFEditTextKindText = 0,
    KFEditTextKindInteger = 1,
    KFEditTextKindReal = 2,
    KFEditTextKindFourChar = 3,
};

// Justifications.
enum : uint32_t {
    KFEditTextJustifyLeft = 1,
    KFEditTextJustifyCenter = 2,
    KFEditTextJustifyRight = 4,
};

struct TEditTextInfo {
    uint32_t textKind = KFEditTextKindText;         // 'TxtK'
    float minimum = 0.0f;                           // 'TMin': in display units
    float maximum = 100.0f;                         // 'TMax'
    int32_t displayUnit = 0;                        // 'TBmp': the unit of the shown text
    int32_t valueUnit = 0;                          // not stored; 0 means points
    int32_t resolution = 72;                        // not stored; points per inch
    int32_t maxLength = 255;                        // 'MaxS': characters, for text only
    int8_t decimals = 2;                            // 'TDec'
    uint32_t justification = KFEditTextJustifyLeft; // 'Just'
    float spacing = 0.0f;                           // 'Spac': kept, not laid out
    float multiplier = 1.0f;                        // 'Mult': text = value x multiplier
    uint8_t rangeCheck = 0;                         // 'Rang'
    uint8_t units = 0;                              // 'Unit': the text carries a unit
    uint8_t multiLine = 0;                          // 'MLin'
    uint8_t showUnit = 1;                           // 'ShUn'
};

class TKFEditTextInfo : public TEditTextInfo, public TKRStreamBased {
public:
    TKFEditTextInfo() = default;
    TKFEditTextInfo(const TKFEditTextInfo&) = default;
    TKFEditTextInfo& operator=(const TKFEditTextInfo&) = default;
    virtual ~TKFEditTextInfo() = default;

    TKFEditTextInfo& operator=(const TEditTextInfo& info)
    {
        TEditTextInfo::operator=(info);
        return *this;
    }

    // Any order; unknown keys are skipped.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // In table order, each only when it differs from its default (floats compared
    // exactly, so an unordered value is written).
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;
};
