// Kernel services of the Windows layer.
#include <windows.h>

#include <cpuid.h>

#include "KRException.h"
#include "KRPlatform.h"

struct KRCriticalSection {
    CRITICAL_SECTION section;
};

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
    DeleteCriticalSection(&s->section);
    KRFree(s);
}

void KREnterCriticalSection(KRCriticalSection* s) { EnterCriticalSection(&s->section); }
void KRLeaveCriticalSection(KRCriticalSection* s) { LeaveCriticalSection(&s->section); }

int32_t KRInterlockedIncrement(volatile int32_t* counter)
{
    return InterlockedIncrement(reinterpret_cast<volatile LONG*>(counter));
}

int32_t KRInterlockedDecrement(volatile int32_t* counter)
{
    return InterlockedDecrement(reinterpret_cast<volatile LONG*>(counter));
}

uint32_t KRGetTickCount() { return GetTickCount() >> 4; }

uint32_t KRGetLastSystemError() { return GetLastError(); }

KRErr KRMapSystemError(uint32_t e)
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

void* KRPlatformHeapCreate(std::size_t initialSize) { return HeapCreate(0, initialSize, 0); }

void* KRPlatformHeapAlloc(void* heap, std::size_t size)
{
    return HeapAlloc(static_cast<HANDLE>(heap), 0, size);
}

void KRPlatformHeapFree(void* heap, void* block) { HeapFree(static_cast<HANDLE>(heap), 0, block); }

std::size_t KRPlatformHeapSize(void* heap, const void* block)
{
    SIZE_T n = HeapSize(static_cast<HANDLE>(heap), 0, block);
    return n == static_cast<SIZE_T>(-1) ? 0 : n;
}

namespace {
bool sProcessorHasMMX = false;
}

bool KRGetProcessorHasMMX() { return sProcessorHasMMX; }

// CPUID leaf 1, EDX bit 23. The compiler's helper checks first that CPUID exists.
void KRDetectProcessorFeatures()
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    sProcessorHasMMX = __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 23)) != 0;
}
