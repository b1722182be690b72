/*
 * Fills, copies and moves memory, with an MMX path and a plain path chosen by one process-wide
 * flag. The fills share a routine that aligns the destination, writes 32-bit units and finishes
 * with single bytes. Copies run front to back in units and then bytes. The move picks its
 * direction from the distance between the blocks and hands only widely separated downward moves to
 * the copy.
 */
#include "KRMemFill.h"

#include <mmintrin.h>

#include <cstring>

namespace {

// False until KRSetProcessorHasMMX is called, so the plain paths run by default.
bool g_hasMMX = false;
bool g_KRProcessorKind3 = false;
bool g_globalFlag = false;

// memcpy keeps the access defined for unaligned addresses, which the copies and moves can pass.
inline void Store32(uint8_t* d, uint32_t v) { std::memcpy(d, &v, 4); }
inline uint32_t Load32(const uint8_t* s)
{
    uint32_t v;
    std::memcpy(&v, s, 4);
    return v;
}

// The aligned body of every fill: units 32-bit stores of pattern from a 4-byte
// aligned d.
void FillBodyPlain(uint32_t pattern, uint8_t* d, int32_t units)
{
    for (int32_t i = 0; i < units; ++i)
        Store32(d + 4 * i, pattern);
}

KR_MMX_LOOP __attribute__((target("mmx"))) void FillBodyMMX(uint32_t pattern, uint8_t* d,
                                                            int32_t units)
{
    if (units <= 0)
        return;
    // The destination is already 4-byte aligned, so one 32-bit store is enough to reach an 8-byte
    // boundary. For 13 units this leaves 12: one block of 8, then two pairs.
    if (reinterpret_cast<uintptr_t>(d) & 7) {
        Store32(d, pattern);
        d += 4;
        --units;
    }
    const __m64 v = _mm_set_pi32(static_cast<int>(pattern), static_cast<int>(pattern));
    auto* q = reinterpret_cast<__m64*>(d);
    while (units >= 8) {
        q[0] = v;
        q[1] = v;
        q[2] = v;
        q[3] = v;
        q += 4;
        units -= 8;
    }
    while (units >= 2) {
        *q++ = v;
        units -= 2;
    }
    if (units)
        Store32(reinterpret_cast<uint8_t*>(q), pattern);
    // The MMX registers overlay the x87 ones; without this, later x87 floating-point code would
    // find its register stack in use.
    _mm_empty();
}

void FillBody(uint32_t pattern, uint8_t* d, int32_t units)
{
    if (g_hasMMX)
        FillBodyMMX(pattern, d, units);
    else
        FillBodyPlain(pattern, d, units);
}

// Byte 0 is the lowest byte of the pattern, which matches the little-endian order of the 32-bit
// stores.
inline uint8_t PatternByte(uint32_t pattern, int i)
{
    return static_cast<uint8_t>(pattern >> (8 * (i & 3)));
}

// byteCount bytes of the repeated pattern, byte i being pattern byte i mod 4: single
// bytes up to a 4-byte boundary, the aligned body with the pattern rotated to match,
// then the last bytes.
void FillPattern(uint32_t pattern, uint8_t* d, int32_t byteCount)
{
    if (byteCount <= 0)
        return;
    // Bytes up to the next 4-byte boundary: an address ending in binary 11 needs 1, an aligned one
    // 0. A short fill may end before the boundary.
    int head = static_cast<int>((4 - (reinterpret_cast<uintptr_t>(d) & 3)) & 3);
    if (head > byteCount)
        head = byteCount;
    for (int i = 0; i < head; ++i)
        d[i] = PatternByte(pattern, i);
    const int32_t units = (byteCount - head) / 4;
    // The body starts at pattern byte head, so the pattern is rotated to bring that byte lowest:
    // 0x44332211 with a head of 1 becomes 0x11443322. A head of 0 is kept apart because a shift by
    // 32 is undefined.
    const uint32_t rotated =
        head ? (pattern >> (8 * head)) | (pattern << (32 - 8 * head)) : pattern;
    FillBody(rotated, d + head, units);
    // The index still counts from the start of the fill, so the unrotated pattern is the right one
    // here.
    for (int32_t i = head + 4 * units; i < byteCount; ++i)
        d[i] = PatternByte(pattern, i);
}

// unitCount 32-bit units from s to d, front to back.
KR_MMX_LOOP __attribute__((target("mmx"))) void CopyUnitsMMX(uint8_t* d, const uint8_t* s,
                                                             int32_t units)
{
    while (units >= 8) {
        const __m64* a = reinterpret_cast<const __m64*>(s);
        // All four values are loaded before any is stored, so a destination overlapping from below
        // cannot spoil the block being read.
        __m64 v0 = a[0], v1 = a[1], v2 = a[2], v3 = a[3];
        __m64* b = reinterpret_cast<__m64*>(d);
        b[0] = v0;
        b[1] = v1;
        b[2] = v2;
        b[3] = v3;
        s += 32;
        d += 32;
        units -= 8;
    }
    while (units >= 4) {
        const __m64* a = reinterpret_cast<const __m64*>(s);
        __m64 v0 = a[0], v1 = a[1];
        __m64* b = reinterpret_cast<__m64*>(d);
        b[0] = v0;
        b[1] = v1;
        s += 16;
        d += 16;
        units -= 4;
    }
    while (units-- > 0) {
        Store32(d, Load32(s));
        s += 4;
        d += 4;
    }
    _mm_empty();
}

// The plain path uses the C library's block copy; memmove, so that the forward moves
// of KRMoveMemory that come here stay defined.
void CopyUnits(uint8_t* d, const uint8_t* s, int32_t units)
{
    if (g_hasMMX)
        CopyUnitsMMX(d, s, units);
    else
        std::memmove(d, s, static_cast<std::size_t>(units) * 4);
}

} // namespace

bool KRProcessorHasMMX() { return g_hasMMX; }
void KRSetProcessorHasMMX(bool hasMMX) { g_hasMMX = hasMMX; }
bool KRProcessorIsKind3() { return g_KRProcessorKind3; }
void KRSetProcessorKind3(bool kind3) { g_KRProcessorKind3 = kind3; }
bool KRGetGlobalFlag() { return g_globalFlag; }

void KRFillMemory32(uint32_t pattern, void* dest, int32_t byteCount)
{
    if (byteCount <= 0)
        return;
    auto* d = static_cast<uint8_t*>(dest);
    const int32_t units = byteCount / 4;
    // The remaining bytes all repeat the pattern's lowest byte instead of continuing it: 7 bytes
    // of 0x44332211 end in 11 11 11.
    KRFillDwords(pattern, d, units);
    for (int32_t i = units * 4; i < byteCount; ++i)
        d[i] = static_cast<uint8_t>(pattern);
}

void KRFillDwords(uint32_t pattern, void* dest, int32_t unitCount)
{
    // Larger counts would overflow the byte count computed below; they write nothing, as do zero
    // and negative ones.
    if (unitCount <= 0 || unitCount > INT32_MAX / 4)
        return;
    FillPattern(pattern, static_cast<uint8_t*>(dest), unitCount * 4);
}

void KRFill16(uint16_t value, void* dest, int32_t unitCount)
{
    if (unitCount <= 0 || unitCount > INT32_MAX / 2)
        return;
    FillPattern(value | (uint32_t(value) << 16), static_cast<uint8_t*>(dest), unitCount * 2);
}

void KRFillBytes(uint8_t value, void* dest, int32_t byteCount)
{
    // The multiplication repeats the byte in all four places: 0xAB gives 0xABABABAB.
    FillPattern(value * 0x01010101u, static_cast<uint8_t*>(dest), byteCount);
}

void KRCopyMemory(void* dest, const void* src, int32_t byteCount)
{
    if (byteCount <= 0)
        return;
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    const int32_t units = byteCount / 4;
    // Units go first and the last 0 to 3 bytes after them, so overlapping blocks with the
    // destination above the source belong in KRMoveMemory.
    CopyUnits(d, s, units);
    for (int32_t i = units * 4; i < byteCount; ++i)
        d[i] = s[i];
}

void KRCopyDwords(void* dest, const void* src, int32_t unitCount)
{
    if (unitCount <= 0 || unitCount > INT32_MAX / 4)
        return;
    CopyUnits(static_cast<uint8_t*>(dest), static_cast<const uint8_t*>(src), unitCount);
}

void KRMoveMemory(void* dest, const void* src, int32_t byteCount)
{
    if (byteCount <= 0)
        return;
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    // Positive when the destination lies above the source; the sign decides the direction of the
    // move.
    const intptr_t distance = reinterpret_cast<intptr_t>(d) - reinterpret_cast<intptr_t>(s);
    if (distance == 0)
        return;
    // With the destination above, the move runs back to front, so that source bytes are read
    // before they are overwritten.
    if (distance > 0 && distance < 4) {
        for (int32_t i = byteCount - 1; i >= 0; --i)
            d[i] = s[i];
    } else if (distance >= 4) {
        const int32_t units = byteCount / 4;
        // The odd bytes lie at the top and therefore go first: for 10 bytes, bytes 9 and 8, then
        // the units at 4 and 0.
        for (int32_t i = byteCount - 1; i >= units * 4; --i)
            d[i] = s[i];
        for (int32_t u = units - 1; u >= 0; --u)
            Store32(d + 4 * u, Load32(s + 4 * u));
    } else if (-distance >= 32) {
        // At least 32 bytes below, a 32-byte block of the copy never overlaps its own source
        // block.
        KRCopyMemory(d, s, byteCount);
    } else if (-distance < 4) {
        for (int32_t i = 0; i < byteCount; ++i)
            d[i] = s[i];
    } else {
        // From 4 to 31 bytes below, units move front to back, each ending at or before the source
        // unit it was read from.
        const int32_t units = byteCount / 4;
        for (int32_t u = 0; u < units; ++u)
            Store32(d + 4 * u, Load32(s + 4 * u));
        for (int32_t i = units * 4; i < byteCount; ++i)
            d[i] = s[i];
    }
}
