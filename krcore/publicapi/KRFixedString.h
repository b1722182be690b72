// Strings that hold their buffer inside the object and never allocate: names, keys,
// numbers and paths, mostly as local objects. Every text stored in one is cut at its
// capacity in bytes.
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

class TKRString15 : public TKRFixedString<15> {
public:
    using TKRFixedString<15>::TKRFixedString;
    TKRString15(const TKRString15&) = default;
    using TKRString::operator=;
    TKRString15& operator=(const TKRString15& o)
    {
        return static_cast<TKRString15&>(TKRString::operator=(o));
    }
};

class TKRString31 : public TKRFixedString<31> {
public:
    using TKRFixedString<31>::TKRFixedString;
    TKRString31(const TKRString31&) = default;
    using TKRString::operator=;
    TKRString31& operator=(const TKRString31& o)
    {
        return static_cast<TKRString31&>(TKRString::operator=(o));
    }
};

class TKRString63 : public TKRFixedString<63> {
public:
    using TKRFixedString<63>::TKRFixedString;
    TKRString63(const TKRString63&) = default;
    using TKRString::operator=;
    TKRString63& operator=(const TKRString63& o)
    {
        return static_cast<TKRString63&>(TKRString::operator=(o));
    }
};

class TKRString255 : public TKRFixedString<255> {
public:
    using TKRFixedString<255>::TKRFixedString;
    TKRString255(const TKRString255&) = default;
    using TKRString::operator=;
    TKRString255& operator=(const TKRString255& o)
    {
        return static_cast<TKRString255&>(TKRString::operator=(o));
    }
};

class TKRString1023 : public TKRFixedString<1023> {
public:
    using TKRFixedString<1023>::TKRFixedString;
    TKRString1023(const TKRString1023&) = default;
    using TKRString::operator=;
    TKRString1023& operator=(const TKRString1023& o)
    {
        return static_cast<TKRString1023&>(TKRString::operator=(o));
    }
};

// The text of a followed by the text of b, cut at 1023 bytes.
TKRString1023 KRStringConcat(const TKRString& a, const TKRString& b);
