/*
 * Reads and writes fixed-size values as raw bytes over a file stream, in a chosen byte order.
 * Reads go through ReadValue, which fetches the bytes, checks the count, swaps if needed and
 * copies out; WriteValue does the reverse. Both swap a local copy, so a caller's value is never
 * seen half converted.
 */
#include "KRBinaryFileIO.h"

#include <cmath>
#include <cstring>

#include "KRException.h"

TKRBinaryFileIO::TKRBinaryFileIO(IKRFile* file, uint32_t permission, int32_t byteOrder)
    : TKRfstreamFromFile(file, permission, KRTranscoderMacRoman, KRFileStreamWindowSize, nullptr),
      fByteOrder(byteOrder), fBinaryFile(file)
{
}

TKRBinaryFileIO::~TKRBinaryFileIO() = default;

TKRBinaryFileReader::TKRBinaryFileReader(IKRFile* file, int32_t byteOrder)
    : TKRBinaryFileIO(file, KRFilePermissionRead, byteOrder)
{
}

TKRBinaryFileWriter::TKRBinaryFileWriter(IKRFile* file, int32_t byteOrder)
    : TKRBinaryFileIO(file, KRFilePermissionWrite, byteOrder)
{
}

void TKRBinaryFileIO::Seek(int32_t offset, int32_t mode)
{
    // A mode outside 0 to 2 is taken as 0.
    TKRfstreamFromFile::Seek(offset, mode >= 0 && mode <= 2 ? mode : 0);
}

// Reverses the bytes in place: 12 34 56 78 becomes 78 56 34 12 after two exchanges. Sizes below 2
// or above 8 are left alone.
void TKRBinaryFileIO::SwapBytes(void* data, int32_t size) const
{
    if (!NeedsSwap() || data == nullptr || size < 2 || size > 8)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (int32_t i = 0, j = size - 1; i < j; ++i, --j) {
        const uint8_t t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

// On false the destination is untouched, so a caller sees a failed read only as an unchanged
// value. A TKRException from the stream ends here; other exceptions pass through.
template <typename T> bool TKRBinaryFileIO::ReadValue(T* value)
{
    constexpr int32_t size = sizeof(T);
    uint8_t bytes[size];
    try {
        Read(bytes, size);
    } catch (const TKRException&) {
        return false;
    }
    // Fewer bytes than the type needs, as at the end of the file, count as a failure.
    if (GetLastCount() != size)
        return false;
    SwapBytes(bytes, size);
    std::memcpy(value, bytes, sizeof bytes);
    return true;
}

template <typename T> TKRiostream& TKRBinaryFileIO::WriteValue(const T& value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof bytes);
    SwapBytes(bytes, sizeof bytes);
    Write(bytes, sizeof bytes);
    return *this;
}

void TKRBinaryFileIO::ReadChar(char* value) { ReadValue(value); }

void TKRBinaryFileIO::ReadUChar(uint8_t* value) { ReadValue(value); }

uint8_t TKRBinaryFileIO::ReadByte()
{
    // This preset is what the caller gets when the read fails.
    uint8_t value = 0;
    ReadValue(&value);
    return value;
}

void TKRBinaryFileIO::ReadShort(int16_t* value) { ReadValue(value); }

void TKRBinaryFileIO::ReadUShort(uint16_t* value) { ReadValue(value); }

void TKRBinaryFileIO::ReadLong(int32_t* value) { ReadValue(value); }

void TKRBinaryFileIO::ReadULong(uint32_t* value) { ReadValue(value); }

void TKRBinaryFileIO::ReadFloat(float* value)
{
    // Read as an integer word, so the byte swap is finished before the bits are interpreted as a
    // float.
    uint32_t word = 0;
    if (ReadValue(&word))
        *value = KRDecodeFloatWord(word);
}

TKRiostream& TKRBinaryFileIO::WriteChar(char value) { return WriteValue(value); }

TKRiostream& TKRBinaryFileIO::WriteUChar(uint8_t value) { return WriteValue(value); }

void TKRBinaryFileIO::WriteByte(uint8_t value) { WriteValue(value); }

TKRiostream& TKRBinaryFileIO::WriteShort(int16_t value) { return WriteValue(value); }

TKRiostream& TKRBinaryFileIO::WriteUShort(uint16_t value) { return WriteValue(value); }

TKRiostream& TKRBinaryFileIO::WriteLong(int32_t value) { return WriteValue(value); }

TKRiostream& TKRBinaryFileIO::WriteULong(uint32_t value) { return WriteValue(value); }

TKRiostream& TKRBinaryFileIO::WriteFloat(float value) { return WriteValue(value); }

TKRiostream& TKRBinaryFileIO::WriteDouble(double value) { return WriteValue(value); }

float KRDecodeFloatWord(uint32_t word)
{
    // Without this test an all-zero word would come out as 2 to the power -127.
    if (word == 0)
        return 0.0f;
    const uint32_t mantissa = word & 0x7FFFFF;
    const int exponent = static_cast<int>((word >> 23) & 0xFF);
    // The leading 1 is implied and the exponent is biased by 127: 0x40200000 has exponent 128 and
    // mantissa 0x200000, giving 1.25 * 2 = 2.5.
    const double magnitude = std::ldexp(1.0 + mantissa / 8388608.0, exponent - 127);
    return static_cast<float>((word & 0x80000000u) != 0 ? -magnitude : magnitude);
}
