// Memory fills and copies used everywhere the core moves bytes: the memory manager's
// debug fills, zeroing, arrays, strings and pixel rows. When the processor has MMX the
// bulk of each routine uses 8-byte loads and stores, otherwise 4-byte ones; both paths
// give the same bytes. Counts are signed: 0 or less does nothing. Patterns are laid
// down in memory order, low byte first.
#pragma once

#include <cstdint>

// MMX code lives in functions of its own, never inlined: inlined into a caller that
// chooses between its plain and packed loops, the register set-up may be hoisted above
// that choice, and the plain loop then returns with the floating-point registers taken
// (every later float conversion gives a NaN).
#define KR_MMX_LOOP __attribute__((noinline))

// The processor-feature flag that picks the MMX path. False until the platform layer
// has looked at the processor, so every routine works before start-up.
bool KRProcessorHasMMX();
void KRSetProcessorHasMMX(bool hasMMX);
// The second processor flag, set at start-up for processors of kind 3: the pixel-effect
// engine then mixes per-pixel routine results in place with the packed form. False
// until then.
bool KRProcessorIsKind3();
void KRSetProcessorKind3(bool kind3);

// byteCount / 4 whole units of the pattern, then each remaining byte gets the
// pattern's low byte.
void KRFillMemory32(uint32_t pattern, void* dest, int32_t byteCount);
// 4 x unitCount bytes; byte i holds byte (i mod 4) of the pattern, any alignment.
void KRFillDwords(uint32_t pattern, void* dest, int32_t unitCount);
// 2 x unitCount bytes; even bytes hold the low byte of the value, odd ones the high.
void KRFill16(uint16_t value, void* dest, int32_t unitCount);
void KRFillBytes(uint8_t value, void* dest, int32_t byteCount);

// Front to back; the ranges must not overlap.
void KRCopyMemory(void* dest, const void* src, int32_t byteCount);
void KRCopyDwords(void* dest, const void* src, int32_t unitCount);
// Correct whether or not the ranges overlap.
void KRMoveMemory(void* dest, const void* src, int32_t byteCount);

// A process-wide flag that nothing sets: always false.
bool KRGetGlobalFlag();
