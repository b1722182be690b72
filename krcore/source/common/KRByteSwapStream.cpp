#include "KRByteSwapStream.h"

#include <cstring>
#include <string>
#include <vector>

#include "KRRecordIO.h"
#include "KRString.h"

namespace {

// A dynamic string's capacity is whatever it last held, so it cannot choose the width:
// a dynamic string always has the 4-byte length, which any text fits.
bool HasFourByteLength(const TKRString& text)
{
    return text.GetCapacity() >= 256 || dynamic_cast<const TKRDynamicString*>(&text) != nullptr;
}

// The unsigned integer as wide as a value: the bits of a float or a signed value go
// through it.
template <size_t N> struct BitsOf;
template <> struct BitsOf<1> {
    using Type = uint8_t;
};
template <> struct BitsOf<2> {
    using Type = uint16_t;
};
template <> struct BitsOf<4> {
    using Type = uint32_t;
};
template <> struct BitsOf<8> {
    using Type = uint64_t;
};

// The bits in the other byte order: one instruction each on this processor.
inline uint8_t Swapped(uint8_t bits) { return bits; }
inline uint16_t Swapped(uint16_t bits) { return __builtin_bswap16(bits); }
inline uint32_t Swapped(uint32_t bits) { return __builtin_bswap32(bits); }
inline uint64_t Swapped(uint64_t bits) { return __builtin_bswap64(bits); }

// The value's bytes, most significant first, as the bits of an unsigned integer held in
// this processor's order, and back. Both copy through memory so that a floating value
// keeps its exact bits.
template <typename T> typename BitsOf<sizeof(T)>::Type ToBigEndian(const T& value)
{
    typename BitsOf<sizeof(T)>::Type bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Swapped(bits);
}

template <typename T> void FromBigEndian(typename BitsOf<sizeof(T)>::Type bits, T& value)
{
    bits = Swapped(bits);
    std::memcpy(&value, &bits, sizeof bits);
}

} // namespace

TKRByteSwapStream::TKRByteSwapStream(void* buffer, int32_t length, int32_t kind, uint32_t mode)
{
    InitFromBuffer(buffer, length, kind, mode);
}

TKRByteSwapStream::TKRByteSwapStream() : TKRstrstream(KRTranscoderMacRoman) {}

TKRByteSwapStream::~TKRByteSwapStream() = default;

template <typename T> TKRiostream& TKRByteSwapStream::ReadBigEndian(T& value)
{
    typename BitsOf<sizeof(T)>::Type bits;
    if (ReadInPlace(&bits, sizeof bits)) {
        FromBigEndian(bits, value);
        return *this;
    }
    // Through Read: the value's own bytes first, so that those a cut read does not
    // reach stay.
    bits = ToBigEndian(value);
    Read(&bits, sizeof bits);
    FromBigEndian(bits, value);
    return *this;
}

template <typename T> TKRiostream& TKRByteSwapStream::WriteBigEndian(const T& value)
{
    const auto bits = ToBigEndian(value);
    if (!WriteInPlace(&bits, sizeof bits))
        Write(&bits, sizeof bits);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadDouble(double& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadFloat(float& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadUInt(uint32_t& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadInt(int32_t& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadUShort(uint16_t& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadShort(int16_t& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadULong(uint32_t& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadLong(int32_t& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadUChar(uint8_t& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::ReadChar(char& value) { return ReadBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteDouble(double value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteFloat(float value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteUInt(uint32_t value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteInt(int32_t value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteUShort(uint16_t value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteShort(int16_t value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteULong(uint32_t value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteLong(int32_t value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteChar(char value) { return WriteBigEndian(value); }

TKRiostream& TKRByteSwapStream::WriteUChar(uint8_t value) { return WriteBigEndian(value); }

void TKRByteSwapStream::WriteByte(uint8_t byte) { Write(&byte, 1); }

// ---- strings

TKRiostream& TKRByteSwapStream::ReadText(TKRString& text)
{
    uint32_t length = 0;
    if (!HasFourByteLength(text)) {
        uint8_t byte = 0;
        Read(&byte, 1);
        length = byte;
    } else {
        ReadBigEndian(length);
    }
    if (!IsClear() || length == 0) {
        text.SetText("", 0);
        return *this;
    }
    // A length beyond the data is a damaged record: take what is there, report the end
    // and give no text, rather than trusting the length for an allocation.
    const int64_t remaining = static_cast<int64_t>(fLength) - GetOffset();
    if (static_cast<int64_t>(length) > remaining) {
        Seek(0, 2);
        SetEnd();
        text.SetText("", 0);
        return *this;
    }
    std::vector<char> bytes(length + 1);
    Read(bytes.data(), static_cast<int32_t>(length));
    bytes[length] = 0;
    if (GetTranscoder() != nullptr)
        text.SetEncodedText(bytes.data(), GetTranscoder());
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteText(const TKRString& text)
{
    // One snapshot gives both the length and the bytes: the Mac OS Roman ones that
    // ReadText decodes. A text they cannot hold is refused before a byte is written.
    const bool fourByteLength = HasFourByteLength(text);
    const std::string bytes = KREncodeRecordText(text, fourByteLength ? std::string::npos : 255);
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    if (!fourByteLength) {
        WriteByte(static_cast<uint8_t>(length));
    } else {
        WriteBigEndian(length);
    }
    if (IsClear() && length != 0)
        Write(bytes.data(), static_cast<int32_t>(length));
    return *this;
}

void TKRByteSwapStream::ReadFixedField(int32_t n, TKRString& text)
{
    if (n < 0 || n > 255)
        return;
    uint8_t field[256] = {};
    Read(field, n + 1);
    const bool damaged = field[0] > n;
    if (damaged)
        field[0] = static_cast<uint8_t>(n);
    // A field cut by the end of the data holds only the bytes that came.
    const int32_t available = GetLastCount() > 0 ? GetLastCount() - 1 : 0;
    if (field[0] > available)
        field[0] = static_cast<uint8_t>(available);
    text.SetLengthPrefixed(field);
    if (damaged)
        SetFail(KRStreamOutOfRange);
}

void TKRByteSwapStream::WriteFixedField(int32_t n, const TKRString& text)
{
    if (n < 0 || n > 255)
        return;
    uint8_t field[256] = {};
    text.CopyToLengthPrefixed(field, static_cast<uint32_t>(n) + 1);
    Write(field, n + 1);
    if (field[0] < text.GetByteLength())
        SetFail(KRStreamOutOfRange);
}

void TKRByteSwapStream::ReadCString(TKRString& text)
{
    std::string bytes;
    char c = 0;
    for (;;) {
        Read(&c, 1);
        if (!IsClear() || c == 0)
            break;
        bytes.push_back(c);
    }
    if (GetTranscoder() == nullptr)
        return;
    if (bytes.empty())
        text.SetText("", 0);
    else
        text.SetEncodedText(bytes.c_str(), GetTranscoder());
}

void TKRByteSwapStream::WriteCString(const TKRString& text)
{
    const std::string bytes = KREncodeRecordText(text);
    Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    WriteByte(0);
}
