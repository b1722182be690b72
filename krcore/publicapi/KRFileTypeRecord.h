// One entry of a file-type list: two codes, a name, a list of strings and a list of
// 32-bit values. Lists keep these by value in class arrays, which copy and destroy
// them through the members here.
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
    // Field by field in declaration order; a copy that fails part-way destroys what it
    // had built and passes the exception on.
    TKRFileTypeRecord(const TKRFileTypeRecord&) = default;
    TKRFileTypeRecord& operator=(const TKRFileTypeRecord&) = default;
    virtual ~TKRFileTypeRecord() = default;

    uint32_t firstCode = 0;
    TKRString31 name;
    uint32_t secondCode = 0;
    TKRClassArray<TKRDynamicString> strings;
    TKRValueArray<uint32_t> values;
};
