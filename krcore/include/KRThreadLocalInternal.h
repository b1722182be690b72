// The thread-local layer's globals, for the layer itself and its tests.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRThreadLocal.h"

struct KRThreadLocalState {
    TKRLocalStorageKeyTable* keyTable;
    // Every registered table, the main table first.
    TKRArray<TKRThreadLocalTable*>* tableList;
    KRCriticalSection* keyLock;
    // Released indices, taken from the end.
    TKRArray<int32_t>* freeKeys;
    TKRLocalStorageKey* remoteQueueKey;
    TKRLocalStorageKey* abortFlagKey;
    // The platform's thread-local slot.
    uint32_t platformSlot;
};

// The live globals (read only).
const KRThreadLocalState& KRGetThreadLocalState();

// Moves the whole layer aside, leaving it as before the first start, so that a test
// can start it afresh; KRRestoreThreadLocalState deletes what was built meanwhile
// (stop it first) and puts the saved layer back.
KRThreadLocalState KRSetAsideThreadLocalState();
void KRRestoreThreadLocalState(const KRThreadLocalState& saved);

// The index of the platform's slot (KRNoThreadLocalSlot when none is allocated).
constexpr uint32_t KRNoThreadLocalSlot = 0xFFFFFFFF;
uint32_t KRPlatformGetThreadLocalSlot();
void KRPlatformSetThreadLocalSlot(uint32_t slot);
