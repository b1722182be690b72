// Layout of the memory manager's pages and block headers, for the manager itself,
// its report and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KRMemMgr.h"

struct KRCriticalSection;

struct KRBlockHeader {
    uint8_t tag;       // KRPoolBlockInUse/Free, KRHeapBlockInUse/Free
    uint8_t sizeClass; // pool blocks only
    int16_t offset;    // in use: own offset in the page; free: next free block (0 ends)
};
static_assert(sizeof(KRBlockHeader) == 4, "block header is 4 bytes");

// One 16384-byte page of a size class; the head takes the first 32 bytes.
struct KRMemMgrBlock {
    KRMemMgrBlock* next;
    KRMemMgrBlock* previous;
    int16_t firstFree; // offset of the first free block header; 0 when full
    uint16_t reserved;
    uint32_t pageSize;
    int32_t inUse;
    uint16_t sizeClass;
    int16_t blockSize;
    KRBlockHeader* firstBlock;
    void* limit;
};
static_assert(sizeof(KRMemMgrBlock) == KRMemPageHeadSize, "page head is 32 bytes");

struct KRMemMgr {
    KRMemMgrBlock* firstPage[KRMemMaxClasses];
    KRMemMgrBlock* currentPage[KRMemMaxClasses];
    uint32_t allocationCount[KRMemMaxClasses];
    int16_t blockSize[KRMemMaxClasses + 1]; // the last entry is the sentinel 0xFFFF
    int16_t classCount;
};

// The manager object, created on first use.
KRMemMgr* KRMemGetManager();
// The manager object when it exists, else null.
KRMemMgr* KRMemPeekManager();
// The per-class locks once thread-safe mode is on, else null.
KRCriticalSection** KRMemGetClassLocks();

void KRHeapFree(void* p);
std::size_t KRHeapBlockSize(const void* p);
