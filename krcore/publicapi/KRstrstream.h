// The stream over a block of memory: writes into a buffer it owns and grows, or reads
// (and may overwrite) a caller's buffer in place.
#pragma once

#include <cstring>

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

    // The common case of Write and Read for the typed binary values, inline: count
    // bytes stored at the position, or taken from it, leaving what Write or Read would
    // leave. False, with nothing changed, when the byte operation itself must run: a
    // derived stream replaced it, the buffer must grow or overflow or was handed over,
    // or fewer than count bytes remain.
    bool WriteInPlace(const void* bytes, int32_t count);
    bool ReadInPlace(void* bytes, int32_t count);
    // The same for a value stored piece by piece: the place for count bytes, taken
    // (position, length and state as Write leaves them), or null with nothing changed.
    uint8_t* TakeRoomInPlace(int32_t count);
    // The read side: the next count bytes, taken where they lie (position, last count
    // and state as Read leaves them), or null with nothing changed.
    const uint8_t* TakeBytesInPlace(int32_t count);
    // True when Write (Read) is this class's own, not a derived stream's.
    bool HasOwnWrite();
    bool HasOwnRead();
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

// Comparing the object's slot with the memory stream's own function costs two loads; a
// compiler without that extension always takes the virtual byte operation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
inline bool TKRstrstream::HasOwnWrite()
{
    using Slot = void (*)(TKRstrstream*, const void*, int32_t);
    return reinterpret_cast<Slot>(this->*(&TKRstrstream::Write)) ==
           reinterpret_cast<Slot>(&TKRstrstream::Write);
}

inline bool TKRstrstream::HasOwnRead()
{
    using Slot = void (*)(TKRstrstream*, void*, int32_t);
    return reinterpret_cast<Slot>(this->*(&TKRstrstream::Read)) ==
           reinterpret_cast<Slot>(&TKRstrstream::Read);
}
#pragma GCC diagnostic pop
#else
inline bool TKRstrstream::HasOwnWrite() { return false; }
inline bool TKRstrstream::HasOwnRead() { return false; }
#endif

inline uint8_t* TKRstrstream::TakeRoomInPlace(int32_t count)
{
    // Inside the data any buffer is overwritten in place; beyond it only an owned
    // buffer's spare room takes bytes (a caller's buffer has capacity 0). A handed-over
    // buffer has length and capacity -1, so nothing fits.
    const int32_t offset = GetOffset();
    const int32_t limit = fCapacity > fLength ? fCapacity : fLength;
    if (limit - offset < count || !HasOwnWrite())
        return nullptr;
    uint8_t* at = fPosition;
    fPosition += count;
    if (offset + count > fLength)
        fLength = offset + count;
    fState = 0;
    return at;
}

inline bool TKRstrstream::WriteInPlace(const void* bytes, int32_t count)
{
    uint8_t* at = TakeRoomInPlace(count);
    if (at == nullptr)
        return false;
    std::memcpy(at, bytes, static_cast<size_t>(count));
    return true;
}

inline const uint8_t* TKRstrstream::TakeBytesInPlace(int32_t count)
{
    // A handed-over buffer has length -1, so nothing remains.
    if (fLength - GetOffset() < count || !HasOwnRead())
        return nullptr;
    const uint8_t* at = fPosition;
    fPosition += count;
    fLastCount = count;
    fState = 0;
    return at;
}

inline bool TKRstrstream::ReadInPlace(void* bytes, int32_t count)
{
    const uint8_t* at = TakeBytesInPlace(count);
    if (at == nullptr)
        return false;
    std::memcpy(bytes, at, static_cast<size_t>(count));
    return true;
}
