#include "KRByteSwapStream.h"

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRRecordIO.h"
#include "KRString.h"

namespace {

// A dynamic string's capacity is whatever it last held, so it cannot choose the width:
// a dynamic string always has the 4-byte length, which any text fits. The classes met
// on every record are known by identity (the hierarchy walk costs more than the rest
// of a short text's write); any other goes through the walk.
inline bool HasFourByteLength(const TKRString& text)
{
    if (text.GetCapacity() >= 256)
        return true;
    const std::type_info& type = typeid(text);
    if (&type == &typeid(TKRDynamicString))
        return true;
    if (&type == &typeid(TKRString255) || &type == &typeid(TKRString63) ||
        &type == &typeid(TKRString31) || &type == &typeid(TKRString15))
        return false;
    return dynamic_cast<const TKRDynamicString*>(&text) != nullptr;
}

// True when every byte is below 0x80: text that the record encoder and the single-byte
// transcoders give back byte for byte. Four bytes at a time.
inline bool IsPlainAscii(const uint8_t* bytes, uint32_t length)
{
    uint32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + i, 4);
        if ((word & 0x80808080u) != 0)
            return false;
    }
    for (; i < length; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

// A record's texts are short: copied four bytes at a time without a library call.
inline void CopyShort(uint8_t* to, const uint8_t* from, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        std::memcpy(to + i, from + i, 4);
    for (; i < count; ++i)
        to[i] = from[i];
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

namespace {

// The uncommon paths, out of line so that the common one stays short.
template <typename T> [[gnu::noinline]] void ReadThroughRead(TKRiostream& stream, T& value)
{
    // The value's own bytes first, so that those a cut read does not reach stay.
    auto bits = ToBigEndian(value);
    stream.Read(&bits, sizeof bits);
    FromBigEndian(bits, value);
}

template <typename T>
[[gnu::noinline]] void WriteThroughWrite(TKRiostream& stream, typename BitsOf<sizeof(T)>::Type bits)
{
    stream.Write(&bits, sizeof bits);
}

} // namespace

template <typename T> TKRiostream& TKRByteSwapStream::ReadBigEndian(T& value)
{
    typename BitsOf<sizeof(T)>::Type bits;
    if (__builtin_expect(ReadInPlace(&bits, sizeof bits), 1))
        FromBigEndian(bits, value);
    else
        ReadThroughRead(*this, value);
    return *this;
}

template <typename T> TKRiostream& TKRByteSwapStream::WriteBigEndian(const T& value)
{
    const auto bits = ToBigEndian(value);
    if (__builtin_expect(!WriteInPlace(&bits, sizeof bits), 0))
        WriteThroughWrite<T>(*this, bits);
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
        ReadBigEndian(byte);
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
    // A single-byte transcoder turns each byte into one unit, ASCII (a zero byte too)
    // into itself: such a text is taken from the buffer as Read would have taken it,
    // without a copy of the bytes and a growing array of units. A zero unit would end
    // the units, so a text beyond ASCII holding a zero byte goes the long way, as does
    // one longer than a one-byte length allows.
    ITranscoder* transcoder = GetTranscoder();
    const int32_t kind = transcoder != nullptr ? transcoder->GetEncodingKind() : -1;
    const bool singleByte = kind == KRTranscoderMacRoman || kind == KRTranscoderWindows1252;
    if (singleByte && HasOwnRead()) {
        const uint8_t* bytes = fPosition;
        if (IsPlainAscii(bytes, length)) {
            TakeBytesInPlace(static_cast<int32_t>(length));
            text.SetText(reinterpret_cast<const char*>(bytes), length);
            return *this;
        }
        if (length <= 255 && std::memchr(bytes, 0, length) == nullptr) {
            uint16_t units[256];
            for (uint32_t i = 0; i < length; ++i)
                units[i] = transcoder->DecodeByte(bytes[i]);
            units[length] = 0;
            TakeBytesInPlace(static_cast<int32_t>(length));
            text.SetUTF16(units);
            return *this;
        }
    }
    std::vector<char> bytes(length);
    Read(bytes.data(), static_cast<int32_t>(length));
    if (transcoder != nullptr)
        text.SetEncodedText(bytes.data(), length, transcoder);
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteText(const TKRString& text)
{
    const bool fourByteLength = HasFourByteLength(text);
    // ASCII is its own Mac OS Roman form: the prefix and the string's bytes go out as
    // they are, in one place taken at once. A fixed string with a one-byte length
    // never holds more than 255 bytes.
    const uint32_t held = text.GetByteLength();
    const uint8_t* heldBytes = reinterpret_cast<const uint8_t*>(text.GetCString());
    if ((fourByteLength || held <= 255) && IsPlainAscii(heldBytes, held)) {
        const int32_t prefixBytes = fourByteLength ? 4 : 1;
        if (uint8_t* at = TakeRoomInPlace(prefixBytes + static_cast<int32_t>(held))) {
            if (fourByteLength) {
                const uint32_t bigEndian = ToBigEndian(held);
                std::memcpy(at, &bigEndian, 4);
            } else {
                at[0] = static_cast<uint8_t>(held);
            }
            CopyShort(at + prefixBytes, heldBytes, held);
            return *this;
        }
    }
    // One snapshot gives both the length and the bytes: the Mac OS Roman ones that
    // ReadText decodes. A text they cannot hold is refused before a byte is written.
    const std::string bytes =
        KREncodeRecordText(text, fourByteLength ? std::string::npos : 255, GetTranscoder());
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
    // A whole field with a length it can hold is set from the buffer where it lies.
    if (fLength - GetOffset() > n && fPosition[0] <= n) {
        if (const uint8_t* field = TakeBytesInPlace(n + 1)) {
            text.SetLengthPrefixed(field);
            return;
        }
    }
    // Only the bytes that came are looked at (below), so only the length byte needs a
    // value of its own.
    uint8_t field[256];
    field[0] = 0;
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
    // The field is laid out where it goes when it fits there, else in an area of its
    // own and written through Write.
    uint8_t area[256];
    uint8_t* field = TakeRoomInPlace(n + 1);
    const bool inPlace = field != nullptr;
    if (!inPlace)
        field = area;
    text.CopyToLengthPrefixed(field, static_cast<uint32_t>(n) + 1);
    for (int32_t i = 1 + field[0]; i <= n; ++i)
        field[i] = 0;
    if (!inPlace)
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
    const std::string bytes = KREncodeRecordCText(text, GetTranscoder());
    Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    WriteByte(0);
}
