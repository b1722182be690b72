// Strings that hold their buffer inside the object and never allocate: names, keys,
// numbers and paths, mostly as local objects. Every text stored in one is cut at its
// capacity in bytes, before a character that would not fit whole.
#pragma once

#include <cstdint>
#include <cstring>

#include "KRString.h"

template <uint32_t N> class TKRFixedString : public TKRString {
public:
    TKRFixedString() { InitBuffer(fBuffer, N, nullptr, 0); }
    // A null pointer gives the empty string.
    TKRFixedString(const char* text)
    {
        InitBuffer(fBuffer, N, text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
    }
    TKRFixedString(const char* bytes, uint32_t length) { InitBuffer(fBuffer, N, bytes, length); }
    TKRFixedString(const TKRString& other)
    {
        InitBuffer(fBuffer, N, other.GetCString(), other.GetByteLength());
    }
    // count characters from character first; a count of 0, or one reaching past the
    // end, takes everything to the end.
    TKRFixedString(const TKRString& other, uint32_t first, uint32_t count)
    {
        uint32_t offset = 0, length = 0;
        SubstringBytes(other, first, count, &offset, &length);
        InitBuffer(fBuffer, N, other.GetCString() + offset, length);
    }
    TKRFixedString(const TKRFixedString& other) : TKRString(other)
    {
        std::memcpy(fBuffer, other.fBuffer, sizeof fBuffer);
    }

    using TKRString::operator=;
    TKRFixedString& operator=(const TKRFixedString& other)
    {
        TKRString::operator=(other);
        return *this;
    }

    char* GetBuffer() override { return fBuffer; }

private:
    char fBuffer[N + 1];
};

// The sizes in use. Each is the template itself, so copying and assigning between
// strings of one size is the template's own.
using TKRString15 = TKRFixedString<15>;
using TKRString31 = TKRFixedString<31>;
using TKRString63 = TKRFixedString<63>;
using TKRString255 = TKRFixedString<255>;
using TKRString1023 = TKRFixedString<1023>;

// The text of a followed by the text of b, cut at 1023 bytes.
TKRString1023 KRStringConcat(const TKRString& a, const TKRString& b);
