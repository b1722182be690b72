// Layout of the memory manager's pages and block headers, for the manager itself,
// its report and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KRMemMgr.h"

struct KRCriticalSection;
struct KRMemoryRegion;
class TKRiostream;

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
    uint16_t blockSize[KRMemMaxClasses + 1]; // the last entry is the sentinel 0xFFFF
    int16_t classCount;

    // The pool report, then the map of the address space, as text.
    void WriteReport(TKRiostream& stream) const;
};
static_assert(sizeof(KRMemMgr) == 1404, "the manager object is 1404 bytes");

// All lists empty, the 50 standard classes.
void KRMemInitManager(KRMemMgr* m);
// The manager object, created on first use.
KRMemMgr* KRMemGetManager();
// The manager object when it exists, else null.
KRMemMgr* KRMemPeekManager();
// The per-class locks once thread-safe mode is on, else null.
KRCriticalSection** KRMemGetClassLocks();

// The bodies of KRAllocate and KRFree on a given manager object.
void* KRAllocateFromPools(KRMemMgr* m, std::size_t size);
void KRFreeToPools(KRMemMgr* m, void* p);

// Number of blocks a page of that payload size holds.
int KRMemBlocksPerPage(int blockSize);

void KRHeapFree(void* p);
std::size_t KRHeapBlockSize(const void* p);
// True when p is an in-use block of the private heap.
bool KRHeapOwns(const void* p);

// The two halves of the report. Each walks first and writes afterwards, so a stream
// that allocates or frees while it writes cannot change what is being walked.
void KRMemWritePoolReport(const KRMemMgr* m, TKRiostream& stream);
using KRRegionQuery = bool (*)(uintptr_t address, KRMemoryRegion* region);
void KRMemWriteRegionMap(TKRiostream& stream, KRRegionQuery query);

// Fault injection for tests. From KRMemFailAllocationAt on, every allocation of the
// manager (KRAllocate and all built on it, the allocation operators included) is
// counted, and the nth of them (from 1) fails once as if memory had run out
// (KRErrOutOfMemory); 0 only counts. KRMemStopFailingAllocations ends both. Meant for
// one thread: the count is the process's.
void KRMemFailAllocationAt(uint32_t nth);
uint32_t KRMemCountedAllocations();
void KRMemStopFailingAllocations();
