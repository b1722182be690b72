// Helpers for tests of binary records: fixtures assembled from big-endian fields, a
// resource stream that reads a copy of the bytes (with or without localized strings)
// and one that writes (plain or collecting the strings).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRResourceStrings.h"

namespace records {

using Bytes = std::vector<uint8_t>;

inline Bytes BE16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes BE32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
inline Bytes FourCC(const char (&c)[5])
{
    return {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
}
inline uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}
// The raw bytes of the text, no length.
inline Bytes Raw(const std::string& text) { return Bytes(text.begin(), text.end()); }
// A counted string: the length byte and the bytes.
inline Bytes Counted(const std::string& bytes)
{
    Bytes out(bytes.size() + 1, 0);
    out[0] = uint8_t(bytes.size());
    std::memcpy(out.data() + 1, bytes.data(), bytes.size());
    return out;
}
// The bytes and a zero byte.
inline Bytes Zeroed(const std::string& bytes)
{
    Bytes out(bytes.begin(), bytes.end());
    out.push_back(0);
    return out;
}
// A fixed field of n + 1 bytes: length byte, text, zero fill.
inline Bytes Field(size_t n, const std::string& bytes)
{
    Bytes out(n + 1, 0);
    out[0] = uint8_t(bytes.size());
    std::memcpy(out.data() + 1, bytes.data(), bytes.size());
    return out;
}
// A string index and the zero words that fill a field of fieldSize bytes.
inline Bytes Index(uint32_t index, size_t fieldSize = 4)
{
    Bytes out = BE32(index);
    out.resize(4 + 4 * ((fieldSize - 4) / 4), 0);
    return out;
}
inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        for (uint8_t byte : part)
            all.push_back(byte);
    return all;
}

// Every byte of the text, zero bytes too, both ways.
inline TKRDynamicString DynamicText(const std::string& bytes)
{
    return TKRDynamicString(bytes.data(), uint32_t(bytes.size()));
}
inline std::string TextBytes(const TKRString& text)
{
    return std::string(text.GetCString(), text.GetByteLength());
}

inline TKRCountedPtr<TResourceStrings> MakeStrings(const std::vector<std::string>& texts)
{
    TKRCountedPtr<TResourceStrings> strings;
    TResourceStrings::Create(strings);
    for (const std::string& text : texts)
        strings->strings.Append(DynamicText(text));
    return strings;
}

inline std::vector<std::string> Texts(const TKRClassArray<TKRDynamicString>& list)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(TextBytes(list[i]));
    return out;
}

// A detached resource over a copy of the bytes, read through a resource stream; with
// strings, the stream supplies them for the string indexes.
class ResourceReading {
public:
    explicit ResourceReading(const Bytes& bytes, TResourceStrings* strings = nullptr)
        : fHandle(new TKRResourceHandle(nullptr, uint32_t(bytes.size()), 128, 0, true, nullptr))
    {
        if (!bytes.empty())
            std::memcpy(fHandle->GetData(), bytes.data(), bytes.size());
        if (strings)
            fHandle->SetLocalizedStrings(strings);
        fStream.reset(new TKRResourceStream(fHandle, 1));
    }
    ~ResourceReading()
    {
        fStream.reset();
        fHandle->Release();
    }
    TKRResourceStream& operator*() { return *fStream; }

private:
    TKRResourceHandle* fHandle;
    std::unique_ptr<TKRResourceStream> fStream;
};

// A writing resource stream; collecting, it keeps the strings and writes indexes.
class ResourceWriting {
public:
    explicit ResourceWriting(bool collect)
    {
        if (collect)
            TResourceStrings::Create(fStrings);
        fStream.reset(new TKRResourceStream(fStrings.Get()));
    }
    TKRResourceStream& operator*() { return *fStream; }
    Bytes Written() const
    {
        return Bytes(fStream->GetStart(), fStream->GetStart() + fStream->GetOffset());
    }
    std::vector<std::string> Collected() const
    {
        return fStrings ? Texts(fStrings->strings) : std::vector<std::string>();
    }

private:
    TKRCountedPtr<TResourceStrings> fStrings;
    std::unique_ptr<TKRResourceStream> fStream;
};

} // namespace records

#include <gtest/gtest.h>

#include "KRErrors.h"
#include "KRException.h"

namespace records {

// Reads the record from the bytes; the stream and its resource are gone afterwards.
template <class R, class Read> void ReadRecord(Read read, const Bytes& in, R& record)
{
    ResourceReading reading(in);
    read(*reading, record);
}

// Reads a record of type R from the bytes (supplied strings, when given, for its
// indexes) and writes it again, collecting its strings when asked: the bytes written.
template <class R, class Read, class Write>
Bytes ReadAndWrite(Read read, Write write, const Bytes& in, TResourceStrings* supplied = nullptr,
                   std::vector<std::string>* collected = nullptr)
{
    R record;
    {
        ResourceReading reading(in, supplied);
        read(*reading, record);
    }
    ResourceWriting writing(collected != nullptr);
    write(*writing, record);
    if (collected)
        *collected = writing.Collected();
    return writing.Written();
}

// The localized form of a record (string indexes for the texts) read with the texts
// supplied writes back to the same bytes and collects the same texts in order.
template <class R, class Read, class Write>
void ExpectLocalizedRoundTrip(Read read, Write write, const Bytes& localized,
                              const std::vector<std::string>& texts)
{
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(texts);
    std::vector<std::string> collected;
    EXPECT_EQ(localized, ReadAndWrite<R>(read, write, localized, supplied, &collected));
    EXPECT_EQ(collected, texts);
}

// The code the read raised; 0 when it raised nothing.
template <class R, class Read>
KRErr ReadError(Read read, const Bytes& in, TResourceStrings* supplied = nullptr)
{
    R record;
    ResourceReading reading(in, supplied);
    try {
        read(*reading, record);
    } catch (const TKRException& e) {
        return e.GetCode();
    }
    return KRNoErr;
}

// Every proper prefix of a sound record is refused as a bad format.
template <class R, class Read>
void ExpectEveryCutRefused(Read read, const Bytes& in, TResourceStrings* supplied = nullptr)
{
    for (size_t n = 0; n < in.size(); ++n)
        EXPECT_EQ(KRErrBadFormat, ReadError<R>(read, Bytes(in.begin(), in.begin() + n), supplied))
            << "cut to " << n << " of " << in.size() << " bytes";
}

} // namespace records
