// The core memory manager: pools of 16384-byte pages for blocks up to 4096 bytes,
// a private heap for larger ones. Every block carries a 4-byte header in front of
// the caller's pointer. The global allocation operators come here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t KRNewObjectFill = 0xAC1DCAFE;  // new objects
constexpr uint32_t KRFreedBlockFill = 0xDECEA5ED; // freed pool blocks

constexpr uint8_t KRPoolBlockInUse = 0xA3;
constexpr uint8_t KRPoolBlockFree = 0xF3;
constexpr uint8_t KRHeapBlockInUse = 0xA1;
constexpr uint8_t KRHeapBlockFree = 0xF1;

constexpr uint32_t KRMemPageSize = 16384;
constexpr uint32_t KRMemPageHeadSize = 32;
constexpr uint32_t KRMemBlockHeaderSize = 4;
constexpr uint32_t KRMemLargestPoolBlock = 4096;
constexpr int KRMemMaxClasses = 100;

void* KRAllocate(std::size_t size);
void KRFree(void* p);
void* KRReallocate(void* p, std::size_t newSize);
void* KRAllocateZeroed(std::size_t count, std::size_t size);
std::size_t KRGetBlockSize(const void* p);

// KRAllocate, then every byte filled with KRNewObjectFill; null stays null.
void* KRNewBlock(std::size_t size);
void KRDeleteBlock(void* p);
// What the allocation operators use: never null, also for a size of 0.
void* KRNewBlockChecked(std::size_t size);

void* KRHeapAllocate(std::size_t size);

// Size class serving a request of 1 to 4096 bytes.
int KRGetSizeClass(std::size_t size);
// Payload size of a class's blocks; 0 for a class that is not defined.
int KRGetClassBlockSize(int sizeClass);
