// Memory fills and copies used by the memory manager and the graphics code.
#pragma once

#include <cstddef>
#include <cstdint>

// Fills count bytes with the 32-bit pattern, low byte first, starting with the
// pattern's first byte at dest whatever dest's alignment.
void KRFillMemory32(void* dest, uint32_t pattern, std::size_t count);
// Copies count bytes; the ranges must not overlap.
void KRCopyMemory(void* dest, const void* src, std::size_t count);
