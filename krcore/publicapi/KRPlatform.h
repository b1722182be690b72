// Services the Windows layer gives the common code. The common code includes no
// system header: it calls these, which krcore/source/win implements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KRErrors.h"

// Recursive critical sections: the owning thread may enter again.
struct KRCriticalSection;
KRCriticalSection* KRNewCriticalSection();
void KRFreeCriticalSection(KRCriticalSection* section); // null ignored
void KREnterCriticalSection(KRCriticalSection* section);
void KRLeaveCriticalSection(KRCriticalSection* section);

// Atomic; each returns the new value.
int32_t KRInterlockedIncrement(volatile int32_t* counter);
int32_t KRInterlockedDecrement(volatile int32_t* counter);

// Ticks of 16 ms since the system started (the millisecond count shifted right by 4).
uint32_t KRGetTickCount();

// A Windows error number as a code of the core family.
KRErr KRMapSystemError(uint32_t systemError);
// The calling thread's last Windows error number.
uint32_t KRGetLastSystemError();

// The private heap of the memory manager.
void* KRPlatformHeapCreate(std::size_t initialSize);
void* KRPlatformHeapAlloc(void* heap, std::size_t size);
void KRPlatformHeapFree(void* heap, void* block);
std::size_t KRPlatformHeapSize(void* heap, const void* block);

// Start-up and teardown of the platform layer (processor flags, exception handlers).
void KRInitPlatform();
void KRShutdownPlatform();
