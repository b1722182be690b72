/*
 * Runs the stream interface over memory: a block of its own that grows with writing, or text or a
 * buffer supplied by the caller. fOwned tells the two apart and decides whether Write may
 * reallocate or has to call Overflow. Supplied memory is neither copied nor freed, so it must
 * outlive the stream. fPosition moves between fStart and fStart + fLength, and a negative fLength
 * marks a stream whose block was handed away. Reading, writing and seeking reset the state first,
 * so callers must check it after each call.
 */
#include "KRstrstream.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"

namespace {
constexpr int32_t kFirstCapacity = 4096;

// Typed binary values move 1 to 8 bytes at a time; a plain loop beats a library call.
inline void CopyBytes(uint8_t* to, const uint8_t* from, int32_t count)
{
    if (count <= 8) {
        for (int32_t i = 0; i < count; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, static_cast<size_t>(count));
    }
}
} // namespace

TKRstrstream::TKRstrstream() = default;

TKRstrstream::TKRstrstream(int32_t kind)
{
    SetTranscoder(kind);
    fOwned = static_cast<uint8_t*>(KRAllocate(kFirstCapacity));
    if (fOwned == nullptr)
        KR_THROW(KRErrOutOfMemory);
    fStart = fPosition = fOwned;
    fCapacity = kFirstCapacity;
    // An empty stream starts out at its end.
    fState = KRStreamEnd;
}

void TKRstrstream::InitFromText(const char* text, int32_t kind)
{
    SetTranscoder(kind);
    fStart = fPosition = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    // The terminator is not part of the data, so reading stops just before it.
    fLength = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (fLength == 0)
        fState = KRStreamEnd;
}

void TKRstrstream::InitFromBuffer(void* buffer, int32_t length, int32_t kind, uint32_t mode)
{
    SetTranscoder(kind);
    if (buffer == nullptr && length != 0) {
        SetFail(KRStreamNullBuffer);
        return;
    }
    fStart = fPosition = static_cast<uint8_t*>(buffer);
    fMode = mode;
    // With bit 2 of mode set, the caller must state the length; measuring up to a zero byte, as
    // done below, is only for the other modes.
    if (length < 1 && (mode & 2) != 0) {
        SetFail(KRStreamNotAllowed);
        return;
    }
    // A length of 0 means zero-terminated text: a buffer holding "abc" gets length 3.
    if (length == 0)
        length =
            buffer != nullptr ? static_cast<int32_t>(std::strlen(static_cast<char*>(buffer))) : 0;
    // A negative length holds no data.
    fLength = length < 0 ? 0 : length;
}

TKRstrstreamFromText::TKRstrstreamFromText(const char* text, int32_t kind)
{
    InitFromText(text, kind);
}

TKRstrstreamFromBuffer::TKRstrstreamFromBuffer(void* buffer, int32_t length, int32_t kind,
                                               uint32_t mode)
{
    InitFromBuffer(buffer, length, kind, mode);
}

TKRstrstream::~TKRstrstream() { KRFree(fOwned); }

int32_t TKRstrstream::Tell() { return GetOffset(); }

int32_t TKRstrstream::GetLength()
{
    // The length is given only when bit 1 of fMode is set; otherwise the result is 0 and the
    // stream is marked failed.
    if ((fMode & 1) == 0) {
        SetFail(KRStreamNotAllowed);
        return 0;
    }
    return fLength;
}

uint8_t* TKRstrstream::DetachBuffer()
{
    // A block of the stream's own passes to the caller, who then has to release it with KRFree.
    // The length of -1 makes later writes, seeks and put-backs fail, and reads report the end. A
    // supplied buffer is just returned and the stream stays usable.
    uint8_t* start = fStart;
    if (fOwned != nullptr) {
        fOwned = nullptr;
        fLength = -1;
        fCapacity = -1;
    }
    return start;
}

void TKRstrstream::Seek(int32_t offset, int32_t origin)
{
    fState = 0;
    if (fLength < 0) {
        SetFail(KRStreamNotAllowed);
        return;
    }
    // 64 bits, so that adding the position and the offset cannot overflow before the range test.
    int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<int64_t>(GetOffset()) + offset;
        break;
    case 2:
        // From the end the offset counts backwards: 10 in a stream of 100 bytes leads to 90, and a
        // negative offset is out of range.
        target = static_cast<int64_t>(fLength) - offset;
        break;
    default:
        return;
    }
    // The place just after the last byte is allowed and sets the end mark. A refused seek leaves
    // the position where it was.
    if (target < 0 || target > fLength) {
        SetFail(KRStreamOutOfRange);
        return;
    }
    fPosition = fStart + target;
    if (target == fLength)
        fState |= KRStreamEnd;
}

TKRiostream& TKRstrstream::GetByte(char& byte)
{
    fState = 0;
    // Taking the last byte leaves the state clear; the end shows only on the next call, which
    // leaves byte unchanged. The number readers depend on both.
    if (fLength > 0 && fPosition < fStart + fLength)
        byte = static_cast<char>(*fPosition++);
    else
        fState |= KRStreamEnd;
    return *this;
}

void TKRstrstream::PutBack(char byte)
{
    if (fLength >= 0 && GetOffset() >= 1) {
        // The readers put back the byte they just took; leaving an equal byte alone
        // keeps a stream over constant text from writing into it.
        if (*--fPosition != static_cast<uint8_t>(byte))
            *fPosition = static_cast<uint8_t>(byte);
        return;
    }
    SetFail(KRStreamOutOfRange);
}

void TKRstrstream::Read(void* buffer, int32_t count)
{
    fState = 0;
    fLastCount = 0;
    if (count <= 0)
        return;
    int32_t available = fLength > 0 ? fLength - GetOffset() : 0;
    int32_t n = count;
    // With 10 bytes, position 8 and a count of 4, two bytes are delivered, fLastCount is 2 and the
    // end mark is set. A read that ends exactly at the last byte does not set it.
    if (available < count) {
        n = available;
        fState |= KRStreamEnd;
    }
    if (n > 0) {
        CopyBytes(static_cast<uint8_t*>(buffer), fPosition, n);
        fPosition += n;
    }
    fLastCount = n;
}

void TKRstrstream::Write(const void* buffer, int32_t count)
{
    // A second pass happens only after Overflow returned without failure, so an override has to
    // make room or the loop does not end. The bytes written must not lie in the stream's own
    // block, which may move before they are copied.
    for (;;) {
        fState = 0;
        if (fLength < 0) {
            SetFail(KRStreamNotAllowed);
            return;
        }
        if (count <= 0)
            return;
        int32_t offset = GetOffset();
        int64_t end = static_cast<int64_t>(offset) + count;
        if (end > fLength) {
            // Within the capacity only the length grows; within the length old bytes are simply
            // overwritten.
            if (end > fCapacity) {
                if (fOwned != nullptr) {
                    if (end > INT32_MAX) {
                        SetFail(KRStreamOutOfRange);
                        return;
                    }
                    // Doubling keeps a long series of small writes linear in the size.
                    int64_t grown = static_cast<int64_t>(fCapacity) * 2;
                    // From 4096 bytes, a write ending at 4200 grows the block to 8192, while one
                    // ending at 10000 gets exactly 10000.
                    if (grown < end)
                        grown = end;
                    if (grown > INT32_MAX)
                        grown = end;
                    void* bigger = KRReallocate(fOwned, static_cast<size_t>(grown));
                    if (bigger == nullptr)
                        KR_THROW(KRErrOutOfMemory);
                    // The block may have moved, so the position is rebuilt from the offset taken
                    // before the call.
                    fOwned = fStart = static_cast<uint8_t*>(bigger);
                    fPosition = fStart + offset;
                    fCapacity = static_cast<int32_t>(grown);
                } else if (end > fLength) {
                    // At offset 0 there is nothing to empty out, so the data is larger than the
                    // whole buffer and Overflow could not help.
                    if (offset == 0) {
                        SetFail(KRStreamOutOfRange);
                        return;
                    }
                    Overflow();
                    if (Failed())
                        return;
                    continue;
                }
            }
            fLength = static_cast<int32_t>(end);
        }
        CopyBytes(fPosition, static_cast<const uint8_t*>(buffer), count);
        fPosition += count;
        return;
    }
}

// A fixed buffer has nowhere to send its content, so running out of room is a failure that ends
// the loop in Write.
void TKRstrstream::Overflow() { SetFail(KRStreamOutOfRange); }
