// The renderer's sized blocks (a signed 32-bit size stored in front of the returned
// pointer, memory from the core's memory manager) and its byte and word copies and
// fills, which forward to the core's routines. The core's KRFillBytes (value,
// destination, count) serves as the plain byte fill.
#pragma once

#include <cstdint>

#include "KRMemFill.h"

// n bytes, or null for a negative n.
void* KRRendererAlloc(int32_t n);
void* KRRendererAllocZeroed(int32_t n);
// A new block of n bytes holding the first min(old size, n) bytes of block, which is
// then freed. Null with block kept when no new block is had; a null block has size 0.
void* KRRendererRealloc(void* block, int32_t n);
// The stored size; 0 for null.
int32_t KRRendererBlockSize(const void* block);
// Null is ignored.
void KRRendererFree(void* block);

inline void KRCopyBytes(void* dst, const void* src, int32_t n) { KRCopyMemory(dst, src, n); }
inline void KRCopyBytes16(void* dst, const void* src, uint16_t n) { KRCopyMemory(dst, src, n); }
inline void KRCopyLongs(void* dst, const void* src, int32_t n) { KRCopyDwords(dst, src, n); }
inline void KRCopyLongs16(void* dst, const void* src, uint16_t n) { KRCopyDwords(dst, src, n); }
inline void KRFillBytes16(void* dst, uint16_t n, uint8_t byte) { KRFillBytes(byte, dst, n); }
inline void KRFillLongs(void* dst, int32_t n, uint32_t value) { KRFillDwords(value, dst, n); }
inline void KRFillLongs16(void* dst, uint16_t n, uint32_t value) { KRFillDwords(value, dst, n); }
