#include "KRByteSwapStream.h"

#include <cstring>
#include <string>
#include <vector>

#include "KRString.h"

namespace {

// The value's bytes in memory order, to and from most significant first.
template <typename T> void ToBigEndian(T value, uint8_t* out)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (sizeof(T) - 1 - i)));
}

template <typename T> T FromBigEndian(const uint8_t* in)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>((value << 8) | in[i]);
    return value;
}

} // namespace

TKRByteSwapStream::TKRByteSwapStream(void* buffer, int32_t length, int32_t kind, uint32_t mode)
{
    InitFromBuffer(buffer, length, kind, mode);
}

TKRByteSwapStream::TKRByteSwapStream() : TKRstrstream(KRTranscoderMacRoman) {}

TKRByteSwapStream::~TKRByteSwapStream() = default;

void TKRByteSwapStream::ReadSwapped16(uint16_t& value)
{
    uint8_t bytes[2];
    ToBigEndian(value, bytes);
    Read(bytes, 2);
    value = FromBigEndian<uint16_t>(bytes);
}

void TKRByteSwapStream::ReadSwapped32(uint32_t& value)
{
    uint8_t bytes[4];
    ToBigEndian(value, bytes);
    Read(bytes, 4);
    value = FromBigEndian<uint32_t>(bytes);
}

void TKRByteSwapStream::ReadSwapped64(uint64_t& value)
{
    uint8_t bytes[8];
    ToBigEndian(value, bytes);
    Read(bytes, 8);
    value = FromBigEndian<uint64_t>(bytes);
}

void TKRByteSwapStream::WriteSwapped16(uint16_t value)
{
    uint8_t bytes[2];
    ToBigEndian(value, bytes);
    Write(bytes, 2);
}

void TKRByteSwapStream::WriteSwapped32(uint32_t value)
{
    uint8_t bytes[4];
    ToBigEndian(value, bytes);
    Write(bytes, 4);
}

void TKRByteSwapStream::WriteSwapped64(uint64_t value)
{
    uint8_t bytes[8];
    ToBigEndian(value, bytes);
    Write(bytes, 8);
}

TKRiostream& TKRByteSwapStream::ReadDouble(double& value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    ReadSwapped64(bits);
    std::memcpy(&value, &bits, 8);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadFloat(float& value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    ReadSwapped32(bits);
    std::memcpy(&value, &bits, 4);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadUInt(uint32_t& value)
{
    ReadSwapped32(value);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadInt(int32_t& value)
{
    uint32_t bits = static_cast<uint32_t>(value);
    ReadSwapped32(bits);
    value = static_cast<int32_t>(bits);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadUShort(uint16_t& value)
{
    ReadSwapped16(value);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadShort(int16_t& value)
{
    uint16_t bits = static_cast<uint16_t>(value);
    ReadSwapped16(bits);
    value = static_cast<int16_t>(bits);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadULong(uint32_t& value) { return ReadUInt(value); }

TKRiostream& TKRByteSwapStream::ReadLong(int32_t& value) { return ReadInt(value); }

TKRiostream& TKRByteSwapStream::ReadUChar(uint8_t& value)
{
    Read(&value, 1);
    return *this;
}

TKRiostream& TKRByteSwapStream::ReadChar(char& value)
{
    Read(&value, 1);
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteSwapped64(bits);
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteSwapped32(bits);
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteUInt(uint32_t value)
{
    WriteSwapped32(value);
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteInt(int32_t value)
{
    WriteSwapped32(static_cast<uint32_t>(value));
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteUShort(uint16_t value)
{
    WriteSwapped16(value);
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteShort(int16_t value)
{
    WriteSwapped16(static_cast<uint16_t>(value));
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteULong(uint32_t value) { return WriteUInt(value); }

TKRiostream& TKRByteSwapStream::WriteLong(int32_t value) { return WriteInt(value); }

TKRiostream& TKRByteSwapStream::WriteChar(char value)
{
    Write(&value, 1);
    return *this;
}

TKRiostream& TKRByteSwapStream::WriteUChar(uint8_t value)
{
    Write(&value, 1);
    return *this;
}

void TKRByteSwapStream::WriteByte(uint8_t byte) { Write(&byte, 1); }

// ---- strings

TKRiostream& TKRByteSwapStream::ReadText(TKRString& text)
{
    uint32_t length = 0;
    if (text.GetCapacity() < 256) {
        uint8_t byte = 0;
        Read(&byte, 1);
        length = byte;
    } else {
        ReadSwapped32(length);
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
    // One snapshot gives both the length and the bytes.
    const std::string bytes(text.GetCString(), text.GetByteLength());
    uint32_t length = static_cast<uint32_t>(bytes.size());
    if (text.GetCapacity() < 256) {
        if (length > 255)
            length = 255;
        WriteByte(static_cast<uint8_t>(length));
    } else {
        WriteSwapped32(length);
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
    Write(text.GetCString(), static_cast<int32_t>(text.GetByteLength()));
    WriteByte(0);
}
