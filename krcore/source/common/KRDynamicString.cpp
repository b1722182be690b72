/*
 * Keeps a string in a heap block that belongs to this object alone and holds fCapacity bytes plus
 * a NUL. Constructors fill it through AllocateBuffer; later growth and shrinking go through
 * Reallocate. Appending first extends the byte length with SetLength, then writes the bytes, the
 * NUL and the character count, so these steps belong together. Byte length and character count
 * differ once double-byte characters are present. Where memory cannot be had, fBuffer may be null
 * with all sizes 0.
 */
#include "KRDynamicString.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"

namespace {

// Buffer size for a capacity: the capacity and its NUL, never wrapping.
std::size_t BufferSize(uint32_t capacity)
{
    // With a 32-bit size_t, UINT32_MAX + 1 would be 0 and the block far too small.
    if (capacity == UINT32_MAX)
        KR_THROW(KRErrOutOfMemory);
    return std::size_t(capacity) + 1;
}

} // namespace

TKRDynamicString::TKRDynamicString() : fBuffer(nullptr) { AllocateBuffer(nullptr, 0); }

TKRDynamicString::TKRDynamicString(const char* text) : fBuffer(nullptr)
{
    AllocateBuffer(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

TKRDynamicString::TKRDynamicString(const char* bytes, uint32_t length) : fBuffer(nullptr)
{
    AllocateBuffer(bytes, length);
}

TKRDynamicString::TKRDynamicString(const TKRString& other) : fBuffer(nullptr)
{
    AllocateBuffer(other.GetCString(), other.GetByteLength());
}

TKRDynamicString::TKRDynamicString(const TKRString& other, uint32_t first, uint32_t count)
    : fBuffer(nullptr)
{
    uint32_t offset = 0, length = 0;
    // Positions count characters while the buffer counts bytes, so the range is converted first.
    // An empty range passes null rather than a pointer into the other text.
    SubstringBytes(other, first, count, &offset, &length);
    AllocateBuffer(length ? other.GetCString() + offset : nullptr, length);
}

TKRDynamicString::TKRDynamicString(const TKRDynamicString& other) : TKRString(), fBuffer(nullptr)
{
    AllocateBuffer(other.GetCString(), other.GetByteLength());
}

TKRDynamicString::~TKRDynamicString() { KRFree(fBuffer); }

// For constructors only: it overwrites fBuffer without freeing an earlier block. The capacity is
// exactly the text length, with no spare room.
void TKRDynamicString::AllocateBuffer(const char* bytes, uint32_t length)
{
    fBuffer = static_cast<char*>(KRAllocate(BufferSize(length)));
    if (!fBuffer) {
        fCharCount = fByteLength = fCapacity = 0;
        return;
    }
    InitBuffer(fBuffer, length, bytes, length);
}

TKRString& TKRDynamicString::operator=(const TKRString& other)
{
    return TKRString::operator=(other);
}

// Needed beside the TKRString version: the assignment C++ would generate copies the fBuffer
// pointer too, and both strings would then free one block.
TKRDynamicString& TKRDynamicString::operator=(const TKRDynamicString& other)
{
    TKRString::operator=(other);
    return *this;
}

TKRString& TKRDynamicString::AppendChar(uint16_t character)
{
    const uint8_t high = static_cast<uint8_t>(character >> 8);
    // The high byte counts only if it is a lead byte: with 0x81 as a lead byte, 0x8140 is stored
    // as 0x81, 0x40. Otherwise just the low byte is added.
    const bool twoBytes = high != 0 && KRPlatformIsDBCSLeadByte(high);
    const uint32_t size = twoBytes ? 2 : 1;
    const uint32_t old = fByteLength;
    SetLength(old + size);
    // SetLength may come back shorter when no memory was found, and writing at old would then
    // leave the buffer.
    if (!fBuffer || fByteLength < old + size)
        return *this;
    if (twoBytes)
        fBuffer[old] = static_cast<char>(high);
    fBuffer[old + size - 1] = static_cast<char>(character & 0xFF);
    fBuffer[fByteLength] = 0;
    ++fCharCount;
    return *this;
}

TKRString& TKRDynamicString::Append(const TKRString& other)
{
    AppendBytes(other.GetCString(), other.GetByteLength());
    return *this;
}

void TKRDynamicString::AppendBytes(const char* bytes, uint32_t length)
{
    if (length == 0 || !bytes)
        return;
    // Appending from our own buffer: the source moves with a reallocation.
    const bool own = Overlaps(bytes);
    const std::size_t sourceOffset = own ? std::size_t(bytes - fBuffer) : 0;
    const uint32_t old = fByteLength;
    // Summed in 64 bits so the test itself cannot wrap. A length of UINT32_MAX is refused too, as
    // it leaves no room for the NUL.
    if (uint64_t(old) + length >= UINT32_MAX)
        KR_THROW(KRErrOutOfMemory);
    SetLength(old + length);
    if (!fBuffer)
        return;
    const char* source = own ? fBuffer + sourceOffset : bytes;
    const uint32_t copied = fByteLength - old < length ? fByteLength - old : length;
    std::memmove(fBuffer + old, source, copied);
    fBuffer[fByteLength] = 0;
    fCharCount = CountChars(fBuffer, fByteLength);
}

void TKRDynamicString::Insert(const TKRString& text, int32_t index)
{
    // index counts characters, from 0 up to fCharCount, which appends. Anything else, or empty
    // text, changes nothing.
    if (text.GetCharCount() == 0 || index < 0 || uint32_t(index) > fCharCount)
        return;
    const uint32_t n = text.GetByteLength();
    const uint32_t length = fByteLength;
    if (uint64_t(length) + n >= UINT32_MAX)
        KR_THROW(KRErrOutOfMemory);
    // The new text is put together in a separate block, so text may be this very string. Inserting
    // "XY" at 1 in "abc" copies "a", "XY" and "bc" in turn.
    char* block = static_cast<char*>(KRAllocate(std::size_t(length) + n + 1));
    const uint32_t p = index == 0 ? 0 : CharOffset(index);
    const char* own = GetCString();
    std::memcpy(block, own, p);
    std::memcpy(block + p, text.GetCString(), n);
    std::memcpy(block + p + n, own + p, length - p);
    block[length + n] = 0;
    // SetText may throw, and the temporary block has to be freed on that way out as well.
    try {
        SetText(block, length + n);
    } catch (...) {
        KRFree(block);
        throw;
    }
    KRFree(block);
}

void TKRDynamicString::SetLength(uint32_t byteLength)
{
    if (byteLength > fCapacity)
        Reallocate(byteLength);
    // Capped because a failed Reallocate leaves capacity 0. Just the byte length changes here; new
    // bytes, the NUL and fCharCount are the caller's to write.
    fByteLength = byteLength < fCapacity ? byteLength : fCapacity;
}

void TKRDynamicString::SetCapacity(uint32_t capacity)
{
    if (capacity != fCapacity)
        Reallocate(capacity);
}

char* TKRDynamicString::GetBuffer() { return fBuffer; }

void TKRDynamicString::Reallocate(uint32_t capacity)
{
    char* block = static_cast<char*>(KRReallocate(fBuffer, BufferSize(capacity)));
    if (!block) {
        fBuffer = nullptr;
        fCapacity = fCharCount = fByteLength = 0;
        return;
    }
    // Growing leaves the text and its counts alone. The cut below runs only when the text no
    // longer fits, as when "abcdef" goes to capacity 3.
    fBuffer = block;
    fCapacity = capacity;
    if (fByteLength > capacity) {
        // A smaller buffer cuts the text: keep the invariants of every string.
        fByteLength = KRWholeCharLength(fBuffer, capacity);
        fBuffer[fByteLength] = 0;
        fCharCount = CountChars(fBuffer, fByteLength);
    }
}
