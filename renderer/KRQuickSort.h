// In-place quicksort of fixed-size elements with a run-time element size and ordering:
// a median-of-three partition that always goes on with the smaller part and keeps the
// larger one on a stack of 32 pairs on the call's stack, parts of up to 10 elements
// left to one insertion pass over the whole array at the end. No memory is allocated.
//
// Elements move through one process-wide 256-byte buffer, and the element size in use
// is process-wide too: two sorts must not run at the same time. An element size of 0 or
// above 256 leaves the array as it is.
#pragma once

#include <cstdint>

// True when the element at a must come after the element at b.
using KRSortGreater = bool (*)(const void* a, const void* b);
// The same answer in the low byte of a 32-bit word (non-zero: true).
using KRSortGreaterWord = uint32_t (*)(const void* a, const void* b);

void KRQuickSort(void* base, int16_t count, uint16_t size, KRSortGreater greater);
void KRQuickSortByWord(void* base, int16_t count, uint16_t size, KRSortGreaterWord greater);
// Exchanges two elements of the size in use.
void KRSwapElements(void* a, void* b);

// The most pairs the work stack held during the last sort (at most 32).
int32_t KRQuickSortDeepestStack();
