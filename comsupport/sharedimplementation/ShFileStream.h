// A plain byte stream over a file for components: a core file stream opened on a path,
// its reads and writes offered as an interface that answers codes instead of raising.
// Without an open stream every operation answers 0x80010002 unless it says otherwise.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "sharedimplementation/ShTokenStream.h"

class TKRfstream;

// Peers ask a file stream by the token stream's identifier.
constexpr KRInterfaceId IID_IShFileStream = IID_IShTokenStream;

// The window the file is opened with.
constexpr int32_t ShFileStreamBufferSize = 200000;

class IShFileStream : public IKRUnknown {
public:
    // Access 1 read, 2 write, 3 both. 0 once the stream exists, also when the file did
    // not open (HasFailed tells); a second Open replaces the first stream.
    virtual KRErr Open(const char* path, int32_t access) = 0;
    // 0 without a stream.
    virtual int32_t Tell() = 0;
    virtual KRErr Seek(int32_t offset, int16_t origin) = 0;
    virtual KRErr Read(void* buffer, int32_t count) = 0;
    virtual KRErr Write(const void* buffer, int32_t count) = 0;
    // Adds count to the stream's length.
    virtual KRErr Advance(int32_t count) = 0;
    virtual KRErr GetByte(char* byte) = 0;
    // Text up to the delimiter, which is put back; at most size - 1 bytes and a zero.
    virtual KRErr ReadUntil(char* buffer, int32_t size, char delimiter) = 0;
    // Text up to a line feed, which is consumed; at most size - 1 bytes and a zero.
    virtual KRErr ReadLine(char* buffer, int32_t size) = 0;
    virtual KRErr ReadLong(int32_t* value) = 0;
    virtual KRErr ReadDouble(double* value) = 0;
    virtual KRErr WriteByte(uint8_t byte) = 0;
    // A 16-bit word as its number.
    virtual KRErr WriteWord(uint16_t value) = 0;
    virtual KRErr WriteWordLine(uint16_t value) = 0;
    virtual KRErr WriteLineEnd() = 0;
    virtual KRErr WriteLong(int32_t value) = 0;
    virtual KRErr WriteDouble(double value) = 0;
    virtual KRErr PutBack(char byte) = 0;
    // False, true and true without a stream.
    virtual bool IsGood() = 0;
    virtual bool HasFailed() = 0;
    virtual bool IsAtEnd() = 0;
    // The file's creator and type.
    virtual KRErr SetFileOption(uint32_t creator, uint32_t type) = 0;
    virtual int32_t GetBufferedCount() = 0;

protected:
    ~IShFileStream() = default;
};

class ShFileStream : public IShFileStream, public TKRCountedObject {
public:
    ShFileStream();

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    KRErr Open(const char* path, int32_t access) override;
    int32_t Tell() override;
    KRErr Seek(int32_t offset, int16_t origin) override;
    KRErr Read(void* buffer, int32_t count) override;
    KRErr Write(const void* buffer, int32_t count) override;
    KRErr Advance(int32_t count) override;
    KRErr GetByte(char* byte) override;
    KRErr ReadUntil(char* buffer, int32_t size, char delimiter) override;
    KRErr ReadLine(char* buffer, int32_t size) override;
    KRErr ReadLong(int32_t* value) override;
    KRErr ReadDouble(double* value) override;
    KRErr WriteByte(uint8_t byte) override;
    KRErr WriteWord(uint16_t value) override;
    KRErr WriteWordLine(uint16_t value) override;
    KRErr WriteLineEnd() override;
    KRErr WriteLong(int32_t value) override;
    KRErr WriteDouble(double value) override;
    KRErr PutBack(char byte) override;
    bool IsGood() override;
    bool HasFailed() override;
    bool IsAtEnd() override;
    KRErr SetFileOption(uint32_t creator, uint32_t type) override;
    int32_t GetBufferedCount() override;

protected:
    // Deletes the stream, which writes what it holds and closes the file.
    ~ShFileStream() override;

private:
    TKRfstream* fStream;
};

// A new, unopened file stream into out (what out held is released).
void ShMakeFileStream(TKRCountedPtr<IShFileStream>& out);
