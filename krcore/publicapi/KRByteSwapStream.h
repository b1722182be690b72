// The memory stream whose typed operations read and write big-endian binary values:
// the byte order of resource files. Record code written against the typed operations
// of TKRiostream produces text on a text stream and the binary layout here.
#pragma once

#include "KRstrstream.h"

class TKRString;

class TKRByteSwapStream : public TKRstrstream {
public:
    // Over a caller's buffer, as TKRstrstreamFromBuffer.
    TKRByteSwapStream(void* buffer, int32_t length, int32_t kind, uint32_t mode);
    // Empty and growable, Mac Roman text.
    TKRByteSwapStream();
    ~TKRByteSwapStream() override;

    // Length-prefixed: one length byte for a fixed-capacity string of capacity below
    // 256, a 4-byte big-endian length for a larger one and for every dynamic string
    // (whose capacity follows its history, so writer and reader go by its kind). The
    // text is written in its Mac OS Roman bytes (the record-text encoder, which
    // refuses a text Mac OS Roman cannot hold before anything is written) and read
    // back through the stream's transcoder.
    TKRiostream& ReadText(TKRString& text) override;
    TKRiostream& ReadDouble(double& value) override;
    TKRiostream& ReadFloat(float& value) override;
    TKRiostream& ReadUInt(uint32_t& value) override;
    TKRiostream& ReadInt(int32_t& value) override;
    TKRiostream& ReadUShort(uint16_t& value) override;
    TKRiostream& ReadShort(int16_t& value) override;
    TKRiostream& ReadULong(uint32_t& value) override;
    TKRiostream& ReadLong(int32_t& value) override;
    TKRiostream& ReadUChar(uint8_t& value) override;
    TKRiostream& ReadChar(char& value) override;

    TKRiostream& WriteText(const TKRString& text) override;
    TKRiostream& WriteDouble(double value) override;
    TKRiostream& WriteFloat(float value) override;
    TKRiostream& WriteUInt(uint32_t value) override;
    TKRiostream& WriteInt(int32_t value) override;
    TKRiostream& WriteUShort(uint16_t value) override;
    TKRiostream& WriteShort(int16_t value) override;
    TKRiostream& WriteULong(uint32_t value) override;
    TKRiostream& WriteLong(int32_t value) override;
    TKRiostream& WriteChar(char value) override;
    TKRiostream& WriteUChar(uint8_t value) override;

    // A field of n + 1 bytes (n from 0 to 255): length byte, text, zero fill. A length
    // byte above n is taken as n, and a text longer than n bytes is cut to whole
    // characters within n; both set the failure bit.
    virtual void ReadFixedField(int32_t n, TKRString& text);
    virtual void WriteFixedField(int32_t n, const TKRString& text);

    // The text's Mac OS Roman bytes, as WriteText takes them, and one zero byte.
    void ReadCString(TKRString& text);
    using TKRiostream::WriteCString;
    void WriteCString(const TKRString& text);
    void WriteByte(uint8_t byte);

private:
    // A value of 1, 2, 4 or 8 bytes, most significant byte first. A value cut by the end
    // of the data keeps the bytes it had beyond what was read.
    template <typename T> TKRiostream& ReadBigEndian(T& value);
    template <typename T> TKRiostream& WriteBigEndian(const T& value);
};
