// One entry of a file-type list: two codes, a name, a list of strings and a list of
// 32-bit values. Lists keep these by value in class arrays, which copy and destroy
// them through the members here.
//
// The first code is the record's type code, the second the family it belongs to (0 for
// none); the strings are its extensions (lower case, without the dot, no two equal
// ignoring case) and the values the type codes of files in its format (none zero, no
// duplicates).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRObject.h"

class TKRFileTypeRecord : public TKRObject {
public:
    TKRFileTypeRecord() = default;
    TKRFileTypeRecord(uint32_t type, uint32_t familyType);
    // Field by field in declaration order; a copy that fails part-way destroys what it
    // had built and passes the exception on.
    TKRFileTypeRecord(const TKRFileTypeRecord&) = default;
    TKRFileTypeRecord& operator=(const TKRFileTypeRecord&) = default;
    virtual ~TKRFileTypeRecord() = default;

    // A copy unless an equal extension (ignoring case) is present.
    void AddExtension(const TKRString& extension);
    // Unless zero or present.
    void AddFileTypeCode(uint32_t code);
    bool HasExtension(const TKRString& extension) const;
    bool HasFileTypeCode(uint32_t code) const;
    // Either of the two.
    bool MatchesFile(const TKRString& extension, uint32_t code) const;

    uint32_t firstCode = 0;
    TKRString31 name;
    uint32_t secondCode = 0;
    TKRClassArray<TKRDynamicString> strings;
    TKRValueArray<uint32_t> values;
};
