// Kernel services of the Windows layer.
#include <cpuid.h>
#include <windows.h>

#include <cpuid.h>

#include "KRException.h"
#include "KRPlatform.h"

struct KRCriticalSection {
    CRITICAL_SECTION section;
};

// The allocated memory is raw, so the section is initialized before the pointer is handed out.
// Release it with KRFreeCriticalSection, which undoes both steps.
KRCriticalSection* KRNewCriticalSection()
{
    auto* s = static_cast<KRCriticalSection*>(KRAllocate(sizeof(KRCriticalSection)));
    InitializeCriticalSection(&s->section);
    return s;
}

void KRFreeCriticalSection(KRCriticalSection* s)
{
    if (!s)
        return;
    // The system's part must go before the memory that holds it. No thread may be inside the
    // section or waiting for it at this point.
    DeleteCriticalSection(&s->section);
    KRFree(s);
}

// The owning thread may enter again without blocking, but must leave as often as it entered.
void KREnterCriticalSection(KRCriticalSection* s) { EnterCriticalSection(&s->section); }
void KRLeaveCriticalSection(KRCriticalSection* s) { LeaveCriticalSection(&s->section); }

// Returns the value after the change, as the decrement does. LONG is 32 bits wide on Windows, so
// the cast keeps the size.
int32_t KRInterlockedIncrement(volatile int32_t* counter)
{
    return InterlockedIncrement(reinterpret_cast<volatile LONG*>(counter));
}

int32_t KRInterlockedDecrement(volatile int32_t* counter)
{
    return InterlockedDecrement(reinterpret_cast<volatile LONG*>(counter));
}

// Returns the value that was there before.
int32_t KRInterlockedExchange(volatile int32_t* target, int32_t value)
{
    return InterlockedExchange(reinterpret_cast<volatile LONG*>(target), value);
}

// Counts in steps of 16 ms, so 1000 ms is 62 ticks. The count falls back to 0 after 2^28 ticks,
// not 2^32, so plain unsigned subtraction does not bridge the wrap as it does for
// KRGetMilliseconds.
uint32_t KRGetTickCount() { return GetTickCount() >> 4; }
uint32_t KRGetMilliseconds() { return GetTickCount(); }
void KRSleep(uint32_t milliseconds) { Sleep(milliseconds); }

uint32_t KRGetLastSystemError() { return GetLastError(); }

// Several system codes share one result, as 8 and 14 do with KRErrOutOfMemory, so the original
// code cannot be recovered from it. Codes not listed become KRErrSystem.
KRErr KRMapWindowsError(uint32_t e)
{
    switch (e) {
    case 0: return KRNoErr;
    case 2: return KRErrFileNotFound;
    case 4: return KRErrTooManyOpenFiles;
    case 5: return KRErrAccessDenied;
    case 8:
    case 14: return KRErrOutOfMemory;
    case 15: return KRErrInvalidDrive;
    case 32:
    case 33: return KRErrFileBusy;
    case 38: return KRErrEndOfFile;
    case 39:
    case 112: return KRErrDiskFull;
    case 108: return KRErrDriveLocked;
    case 110: return KRErrOpenFailed;
    case 120: return KRErrNotImplemented;
    case 1223: return KRErrCancelled;
    case 10022: return KRErrInvalidSocketArgument;
    default: return KRErrSystem;
    }
}

// A maximum of 0 lets the heap grow as needed, and without flags the system serializes calls from
// several threads.
void* KRPlatformHeapCreate(std::size_t initialSize) { return HeapCreate(0, initialSize, 0); }

// The block is not cleared, and failure gives null.
void* KRPlatformHeapAlloc(void* heap, std::size_t size)
{
    return HeapAlloc(static_cast<HANDLE>(heap), 0, size);
}

void KRPlatformHeapFree(void* heap, void* block) { HeapFree(static_cast<HANDLE>(heap), 0, block); }

std::size_t KRPlatformHeapSize(void* heap, const void* block)
{
    SIZE_T n = HeapSize(static_cast<HANDLE>(heap), 0, block);
    // HeapSize reports failure as the largest SIZE_T, which callers would otherwise take for a
    // huge block.
    return n == static_cast<SIZE_T>(-1) ? 0 : n;
}

bool KRPlatformHeapOwns(void* heap, const void* block)
{
    return heap && HeapValidate(static_cast<HANDLE>(heap), 0, block);
}

namespace {
// Live virtual blocks, so that tests can see that stacks are given back.
volatile int32_t g_virtualBlocks = 0;
} // namespace

void* KRPlatformVirtualAllocate(std::size_t size)
{
    void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // Counted only on success, to match KRPlatformVirtualFree, which does not count down for null.
    if (block)
        KRInterlockedIncrement(&g_virtualBlocks);
    return block;
}

void KRPlatformVirtualFree(void* block, std::size_t size)
{
    if (!block)
        return;
    VirtualFree(block, size, MEM_DECOMMIT);
    // Releasing requires a size of 0 and the exact address that VirtualAlloc returned, so a
    // pointer into the middle of a block will not do.
    VirtualFree(block, 0, MEM_RELEASE);
    KRInterlockedDecrement(&g_virtualBlocks);
}

int32_t KRPlatformVirtualCount() { return g_virtualBlocks; }

// The system locks no more pages than the minimum working set allows; KRPlatformSetWorkingSetSize
// can raise that minimum first.
bool KRPlatformLockPages(void* block, std::size_t size) { return VirtualLock(block, size); }
void KRPlatformUnlockPages(void* block, std::size_t size) { VirtualUnlock(block, size); }

// Both sizes are input and output: on success they are replaced by the values the system reports
// as in force, and on failure they stay as given.
bool KRPlatformSetWorkingSetSize(std::size_t* minimum, std::size_t* maximum)
{
    HANDLE process = GetCurrentProcess();
    if (!SetProcessWorkingSetSize(process, *minimum, *maximum))
        return false;
    SIZE_T lo = 0, hi = 0;
    if (GetProcessWorkingSetSize(process, &lo, &hi)) {
        *minimum = lo;
        *maximum = hi;
    }
    return true;
}

// The result is a handle, not an address. KRPlatformHandleLock gives the address, which holds
// until the matching unlock lets the block move again.
void* KRPlatformHandleAllocate(std::size_t size)
{
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
}

void* KRPlatformHandleLock(void* handle) { return GlobalLock(static_cast<HGLOBAL>(handle)); }
void KRPlatformHandleUnlock(void* handle) { GlobalUnlock(static_cast<HGLOBAL>(handle)); }
void KRPlatformHandleFree(void* handle) { GlobalFree(static_cast<HGLOBAL>(handle)); }
std::size_t KRPlatformHandleSize(void* handle) { return GlobalSize(static_cast<HGLOBAL>(handle)); }

// Bytes gained by growing are not cleared, unlike those of a new handle. If the system cannot
// resize, the old block stays valid.
bool KRPlatformHandleResize(void* handle, std::size_t size)
{
    // A movable handle keeps its value when its memory moves.
    return GlobalReAlloc(static_cast<HGLOBAL>(handle), size, GMEM_MOVEABLE) == handle;
}

void* KRPlatformFixedHandleAllocate(std::size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, size);
    return h ? GlobalLock(h) : nullptr;
}

void KRPlatformFixedHandleFree(void* address)
{
    // Callers keep just the address, so the handle is looked up from it. An address that belongs
    // to no global block is ignored.
    HGLOBAL h = GlobalHandle(address);
    if (!h)
        return;
    GlobalUnlock(h);
    GlobalFree(h);
}

// Describes the run of pages with equal attributes that starts at the page holding the address.
// Adding size to base leads to the next region. For a free region the system leaves type and
// protection undefined.
bool KRPlatformQueryRegion(uintptr_t address, KRMemoryRegion* region)
{
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof(info)) != sizeof(info))
        return false;
    region->base = reinterpret_cast<uintptr_t>(info.BaseAddress);
    region->size = info.RegionSize;
    switch (info.State) {
    case MEM_COMMIT: region->state = KRRegionCommitted; break;
    case MEM_RESERVE: region->state = KRRegionReserved; break;
    case MEM_FREE: region->state = KRRegionFree; break;
    default: region->state = KRRegionOther; break;
    }
    switch (info.Type) {
    case MEM_PRIVATE: region->type = KRRegionPrivate; break;
    case MEM_MAPPED: region->type = KRRegionMapped; break;
    case MEM_IMAGE: region->type = KRRegionImage; break;
    default: region->type = KRRegionUnknown; break;
    }
    static const struct {
        DWORD system;
        uint32_t core;
    } kProtections[] = {
        {PAGE_READONLY, KRProtectReadOnly},
        {PAGE_READWRITE, KRProtectReadWrite},
        {PAGE_WRITECOPY, KRProtectWriteCopy},
        {PAGE_EXECUTE, KRProtectExecute},
        {PAGE_EXECUTE_READ, KRProtectExecuteRead},
        {PAGE_EXECUTE_READWRITE, KRProtectExecuteReadWrite},
        {PAGE_GUARD, KRProtectGuard},
        {PAGE_NOACCESS, KRProtectNoAccess},
        {PAGE_NOCACHE, KRProtectNoCache},
    };
    // Modifiers such as PAGE_GUARD come combined with a basic protection, so all matching bits are
    // collected: PAGE_READWRITE with PAGE_GUARD gives KRProtectReadWrite and KRProtectGuard
    // together.
    region->protection = 0;
    for (const auto& p : kProtections)
        if (info.Protect & p.system)
            region->protection |= p.core;
    return true;
}

// CPUID leaf 1, EDX bit 23. The compiler's helper checks first that CPUID exists.
bool KRPlatformDetectMMX()
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 23)) != 0;
}
