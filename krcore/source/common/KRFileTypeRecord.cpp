/*
 * Keeps the codes and extensions that describe one file type and tests files against them. The add
 * methods ask the matching Has method first, so neither array gains a repeat through them.
 */
#include "KRFileTypeRecord.h"

#include "KRException.h"

TKRFileTypeRecord::TKRFileTypeRecord(uint32_t type, uint32_t familyType)
    : firstCode(type), secondCode(familyType)
{
}

void TKRFileTypeRecord::AddExtension(const TKRString& extension)
{
    if (!HasExtension(extension))
        strings.AppendNew()->operator=(extension);
}

void TKRFileTypeRecord::AddFileTypeCode(uint32_t code)
{
    // A zero or a known code ends the test before Append and is no error; only a failed Append
    // throws.
    if (code != 0 && !HasFileTypeCode(code) && !values.Append(code))
        KR_THROW(KRErrOutOfMemory);
}

bool TKRFileTypeRecord::HasExtension(const TKRString& extension) const
{
    for (uint32_t i = 0; i < strings.GetCount(); ++i)
        if (strings[i].EqualsIgnoreCase(extension))
            return true;
    return false;
}

bool TKRFileTypeRecord::HasFileTypeCode(uint32_t code) const
{
    for (uint32_t i = 0; i < values.GetCount(); ++i)
        if (values[i] == code)
            return true;
    return false;
}

bool TKRFileTypeRecord::MatchesFile(const TKRString& extension, uint32_t code) const
{
    return HasExtension(extension) || HasFileTypeCode(code);
}
