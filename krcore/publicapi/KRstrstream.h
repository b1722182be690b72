// The stream over a block of memory: writes into a buffer it owns and grows, or reads
// (and may overwrite) a caller's buffer in place.
#pragma once

#include "KRiostream.h"

class TKRstrstream : public TKRiostream {
public:
    // For writing: an owned 4096-byte buffer, empty, at end of stream, mode 0.
    explicit TKRstrstream(int32_t kind);
    ~TKRstrstream() override;

    int32_t Tell() override;
    void Seek(int32_t offset, int32_t origin) override;
    void Read(void* buffer, int32_t count) override;
    TKRiostream& GetByte(char& byte) override;
    void PutBack(char byte) override;
    void Write(const void* buffer, int32_t count) override;
    // A write that does not fit a caller's buffer; fails with 17002 here.
    virtual void Overflow();

    int32_t GetOffset() const { return static_cast<int32_t>(fPosition - fStart); }
    int32_t GetLength();
    int32_t GetCapacity() const { return fCapacity; }
    // Hands an owned buffer to the caller (free it with KRFree); read GetOffset first.
    uint8_t* DetachBuffer();
    const uint8_t* GetStart() const { return fStart; }

protected:
    TKRstrstream(); // for the caller's-buffer forms below
    void InitFromText(const char* text, int32_t kind);
    void InitFromBuffer(void* buffer, int32_t length, int32_t kind, uint32_t mode);

    uint8_t* fStart = nullptr;
    int32_t fLength = 0;
    int32_t fCapacity = 0;
    uint8_t* fPosition = nullptr;
    uint8_t* fOwned = nullptr;

    friend class TKRstrstreamFromText;
    friend class TKRstrstreamFromBuffer;
};

// Over a caller's NUL-terminated text; null or empty gives an empty stream at its end.
class TKRstrstreamFromText : public TKRstrstream {
public:
    TKRstrstreamFromText(const char* text, int32_t kind);
};

// Over a caller's buffer. Mode bit 0 allows GetLength, bit 1 demands a positive length;
// a length of 0 takes the bytes before the buffer's first NUL.
class TKRstrstreamFromBuffer : public TKRstrstream {
public:
    TKRstrstreamFromBuffer(void* buffer, int32_t length, int32_t kind, uint32_t mode);
};
