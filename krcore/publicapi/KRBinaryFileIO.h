// File streams with typed binary values in a byte order chosen per file.
#pragma once

#include <cstdint>

#include "KRfstream.h"

// Byte orders: values in the file reversed from the machine's order (big-endian on
// the machines the system runs on), or in the machine's order. Any other value is
// taken as reversed.
enum : int32_t {
    KRByteOrderReversed = 0,
    KRByteOrderNative = 1,
};

class TKRBinaryFileIO : public TKRfstreamFromFile {
public:
    TKRBinaryFileIO(IKRFile* file, uint32_t permission, int32_t byteOrder);
    ~TKRBinaryFileIO() override;

    // Origins 0, 1 and 2 as for every stream; any other seeks from the start.
    void Seek(int32_t offset, int32_t mode) override;

    bool NeedsSwap() const { return fByteOrder != KRByteOrderNative; }
    // Reverses size bytes (at most 8) in place when the file's order is reversed.
    void SwapBytes(void* data, int32_t size) const;

    // Binary reads. A value the file cannot give whole keeps what it held.
    using TKRiostream::ReadChar;
    using TKRiostream::ReadFloat;
    using TKRiostream::ReadLong;
    using TKRiostream::ReadShort;
    using TKRiostream::ReadUChar;
    using TKRiostream::ReadULong;
    using TKRiostream::ReadUShort;
    void ReadChar(char* value);
    void ReadUChar(uint8_t* value);
    // 0 at the end of the file.
    uint8_t ReadByte();
    void ReadShort(int16_t* value);
    void ReadUShort(uint16_t* value);
    void ReadLong(int32_t* value);
    void ReadULong(uint32_t* value);
    // The 32-bit word decoded by its fields, without the machine's float format.
    void ReadFloat(float* value);

    // Binary writes; they take the stream's write slots, so record code that writes
    // through the stream writes binary here.
    TKRiostream& WriteChar(char value) override;
    TKRiostream& WriteUChar(uint8_t value) override;
    void WriteByte(uint8_t value);
    TKRiostream& WriteShort(int16_t value) override;
    TKRiostream& WriteUShort(uint16_t value) override;
    TKRiostream& WriteLong(int32_t value) override;
    TKRiostream& WriteULong(uint32_t value) override;
    TKRiostream& WriteFloat(float value) override;
    TKRiostream& WriteDouble(double value) override;

    int32_t GetByteOrder() const { return fByteOrder; }
    IKRFile* GetBinaryFile() const { return fBinaryFile; }

private:
    // The value's bytes in the file's order. A read is true when all of them came; the
    // value is untouched otherwise.
    template <typename T> bool ReadValue(T* value);
    template <typename T> TKRiostream& WriteValue(const T& value);

    int32_t fByteOrder;
    IKRFile* fBinaryFile; // kept alive by the stream's own reference
};

// Permission 1: read.
class TKRBinaryFileReader : public TKRBinaryFileIO {
public:
    TKRBinaryFileReader(IKRFile* file, int32_t byteOrder);
};

// Permission 2: a missing file is created, an existing one emptied.
class TKRBinaryFileWriter : public TKRBinaryFileIO {
public:
    TKRBinaryFileWriter(IKRFile* file, int32_t byteOrder);
};

// (1 + m / 2^23) * 2^(e - 127), negated by the sign bit; the word 0 gives 0.
float KRDecodeFloatWord(uint32_t word);
