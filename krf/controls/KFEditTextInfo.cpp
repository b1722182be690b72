/*
 * Reads and writes the format options as keyed tokens. WriteTokens leaves out each option that
 * equals its default, and ReadToken sets only the field whose key arrives. Reading therefore has
 * to start from a record with default values: in a reused one, a missing token leaves the old
 * value standing. valueUnit and resolution are neither written nor read.
 */
#include "controls/KFEditTextInfo.h"

#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

// NaN equals nothing, itself included, so it counts as different and is written. Negative zero
// equals zero, so it is left out where the default is 0.
bool Differs(float value, float standard) { return !(value == standard); }

} // namespace

uint32_t TKFEditTextInfo::GetSectionKey() { return KFCode("ETIn"); }

void TKFEditTextInfo::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("TxtK"):
        textKind = KRReadTokenULong(stream);
        return;
    case KFCode("TMin"):
        minimum = KRReadTokenFloat(stream);
        return;
    case KFCode("TMax"):
        maximum = KRReadTokenFloat(stream);
        return;
    case KFCode("TBmp"):
        displayUnit = KRReadTokenLong(stream);
        return;
    case KFCode("MaxS"):
        maxLength = KRReadTokenLong(stream);
        return;
    case KFCode("TDec"):
        // Narrowed to eight bits: only values from -128 to 127 come through unchanged.
        decimals = static_cast<int8_t>(KRReadTokenLong(stream));
        return;
    case KFCode("Just"):
        justification = KRReadTokenULong(stream);
        return;
    case KFCode("Spac"):
        spacing = KRReadTokenFloat(stream);
        return;
    case KFCode("Mult"):
        multiplier = KRReadTokenFloat(stream);
        return;
    case KFCode("Rang"):
        rangeCheck = KRReadTokenBool(stream);
        return;
    case KFCode("Unit"):
        units = KRReadTokenBool(stream);
        return;
    case KFCode("MLin"):
        multiLine = KRReadTokenBool(stream);
        return;
    case KFCode("ShUn"):
        showUnit = KRReadTokenBool(stream);
        return;
    default:
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
}

void TKFEditTextInfo::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    // A fresh record supplies the defaults, so decimals of 2 write nothing and 3 writes 'TDec'.
    // Changing a default in TEditTextInfo also changes what existing streams mean, since their
    // missing tokens then read as the new value.
    const TEditTextInfo standard;
    if (textKind != standard.textKind)
        KRWriteULongToken(stream, KFCode("TxtK"), textKind);
    if (Differs(minimum, standard.minimum))
        KRWriteFloatToken(stream, KFCode("TMin"), minimum);
    if (Differs(maximum, standard.maximum))
        KRWriteFloatToken(stream, KFCode("TMax"), maximum);
    if (displayUnit != standard.displayUnit)
        KRWriteLongToken(stream, KFCode("TBmp"), displayUnit);
    if (maxLength != standard.maxLength)
        KRWriteLongToken(stream, KFCode("MaxS"), maxLength);
    if (decimals != standard.decimals)
        KRWriteLongToken(stream, KFCode("TDec"), decimals);
    if (justification != standard.justification)
        KRWriteULongToken(stream, KFCode("Just"), justification);
    if (Differs(spacing, standard.spacing))
        KRWriteFloatToken(stream, KFCode("Spac"), spacing);
    if (rangeCheck != standard.rangeCheck)
        KRWriteBoolToken(stream, KFCode("Rang"), rangeCheck != 0);
    if (units != standard.units)
        KRWriteBoolToken(stream, KFCode("Unit"), units != 0);
    if (multiLine != standard.multiLine)
        KRWriteBoolToken(stream, KFCode("MLin"), multiLine != 0);
    if (showUnit != standard.showUnit)
        KRWriteBoolToken(stream, KFCode("ShUn"), showUnit != 0);
    if (Differs(multiplier, standard.multiplier))
        KRWriteFloatToken(stream, KFCode("Mult"), multiplier);
}
