// The core memory manager: pools of 16384-byte pages for blocks up to 4096 bytes,
// a private heap for larger ones. Every block carries a 4-byte header in front of
// the caller's pointer. The global allocation operators come here.
#pragma once

#include <cstddef>
#include <cstdint>

class TKRiostream;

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
constexpr std::size_t KRMemHeapInitialSize = 5242880;

// Never null for a non-zero size: failure throws KRErrOutOfMemory. Size 0 gives null.
void* KRAllocate(std::size_t size);
// Null is ignored, so is a block already tagged free. A block whose header does not
// fit the page or heap it claims to come from is left alone and KRErrBadParameter
// (not one of ours) is thrown.
void KRFree(void* p);
void* KRReallocate(void* p, std::size_t newSize);
// As KRReallocate, without first checking the old block's tag.
void* KRReallocateRaw(void* p, std::size_t newSize);
// count x size zeroed bytes; null for a zero product; an overflowing product throws.
void* KRAllocateZeroed(std::size_t count, std::size_t size);
std::size_t KRGetBlockSize(const void* p);

// KRAllocate, then every byte filled with KRNewObjectFill; null stays null.
void* KRNewBlock(std::size_t size);
void KRDeleteBlock(void* p);
// What the allocation operators use: never null, also for a size of 0.
void* KRNewBlockChecked(std::size_t size);

// A block aligned to 2^(k+1) bytes, k from 0 to KRMemMaxAlignShift; null for size 0.
constexpr int KRMemMaxAlignShift = 15;
void* KRAllocateAligned(std::size_t size, int k);
void KRFreeAligned(void* p);
// What the aligned allocation operators use: a block at a multiple of alignment (any
// power of two), filled like KRNewBlock, never null (also for a size of 0); freed by
// KRDeleteAlignedBlock.
void* KRNewAlignedBlock(std::size_t size, std::size_t alignment);
void KRDeleteAlignedBlock(void* p);

// Straight from the private heap (created on first use); null when it cannot supply.
void* KRHeapAllocate(std::size_t size);

// The allocation hook that KRHeapAllocate consults: answers 0 to accept the block
// (or null), 1 to try again, anything else to reject.
using KRAllocationHook = int32_t (*)(void* block, std::size_t size, void* user);
void KRSetAllocationHook(KRAllocationHook hook, void* user);
void KRGetAllocationHook(KRAllocationHook* hook, void** user);
// The application's memory callback. Registering it does nothing: heap allocations
// are never retried.
using KRMemoryCallback = int32_t (*)(std::size_t size);
void KRSetMemoryCallback(KRMemoryCallback callback);

// While one lives, the calling thread's heap allocations skip the hook.
class TKRAllocationHookBlocker {
public:
    TKRAllocationHookBlocker();
    ~TKRAllocationHookBlocker();
    TKRAllocationHookBlocker(const TKRAllocationHookBlocker&) = delete;
    TKRAllocationHookBlocker& operator=(const TKRAllocationHookBlocker&) = delete;

private:
    void* fPrevious;
};
// The calling thread's blocker value (0 when none is alive).
uintptr_t KRGetAllocationHookBlockerValue();

// One critical section per size class from here on. Call once, before other threads.
void KREnableThreadSafeMemory();
void KRLeaveThreadSafeMemory();
bool KRIsThreadSafeMemory();

// Virtual memory blocks (the stacks of cooperative threads): null for 0 or refusal.
void* KRVirtualAllocate(std::size_t size);
void KRVirtualFree(void* p);
std::size_t KRGetVirtualBlockSize(const void* p);

// Page locking.
bool KRSetWorkingSetSize(std::size_t* minimum, std::size_t* maximum);
void* KRAllocateLockedPages(std::size_t size);
void KRFreeLockedPages(void* p, std::size_t size);

// Appends a class of that block size (0 for a size of 0 or less); answers its index,
// or -1 when the table is full or the size does not fit a pool page.
int KRAddSizeClass(int32_t blockSize);

// Movable system memory handles.
void* KRHandleAllocate(std::size_t size);
void* KRHandleLock(void* handle);
void KRHandleUnlock(void* handle);
void KRHandleFree(void* handle);
std::size_t KRHandleSize(void* handle);
int32_t KRHandleResize(void* handle, std::size_t size); // 0, or -1
void* KRLockedHandleAllocate(std::size_t size);
void KRLockedHandleFree(void* address);

// The power-of-two class of a block size: 1 up to 2 bytes (0 and negative sizes
// included), then the smallest k with size <= 2^k up to 14, and 15 above 16384.
constexpr int KRSizeClassOf(int16_t size)
{
    if (size <= 2)
        return 1;
    int k = 2;
    while (k < 15 && size > (1 << k))
        ++k;
    return k;
}

// Size class serving a request of 1 to 4096 bytes.
int KRGetSizeClass(std::size_t size);
// Payload size of a class's blocks; 0 for a class that is not defined.
int KRGetClassBlockSize(int sizeClass);

// The manager's report (pools, then the address-space map) as text; nothing when the
// manager does not exist yet.
void KRWriteMemoryReport(TKRiostream& stream);
