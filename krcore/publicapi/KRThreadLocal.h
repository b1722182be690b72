// The core's own thread-local values, on top of the platform's one thread-local slot.
// A key names an index; every operating-system thread that takes part has a table of
// values by index. Cooperative threads share the table of the system thread they run on.
#pragma once

#include <cstdint>

#include "KRObject.h"
#include "KRPagedArray.h"

struct KRCriticalSection;

// One value slot of a thread's table.
struct TKRLocalStorageData {
    TKRLocalStorageData() : value(nullptr) {}
    void* value;
};

// Called with the address of a slot that holds a non-null value.
using KRLocalStorageDestructor = void (*)(TKRLocalStorageData* slot);

// Geometry of every table: up to 2^20 keys, pages of 1024 slots.
constexpr uint32_t KRLocalStorageIndexBits = 20;
constexpr uint32_t KRLocalStoragePageShift = 10;

class TKRLocalStorageKey : public TKRObject {
public:
    // Takes a free index, or a new one that every registered table grows by.
    explicit TKRLocalStorageKey(KRLocalStorageDestructor destructor);
    // Hands every non-null value to the destructor, then frees the index. A
    // destructor's exception passes on.
    ~TKRLocalStorageKey() noexcept(false);
    TKRLocalStorageKey(const TKRLocalStorageKey&) = delete;
    TKRLocalStorageKey& operator=(const TKRLocalStorageKey&) = delete;

    // -1 for a key made before the thread-local layer started.
    int32_t GetIndex() const { return fIndex; }

private:
    int32_t fIndex;
};

// The values of one operating-system thread.
class TKRThreadLocalTable : public TKRObject {
public:
    TKRThreadLocalTable(int32_t count, uint32_t indexBits, uint32_t pageShift, uint8_t zeroFill);
    ~TKRThreadLocalTable();
    TKRThreadLocalTable(const TKRThreadLocalTable&) = delete;
    TKRThreadLocalTable& operator=(const TKRThreadLocalTable&) = delete;

    TKRPagedArray<TKRLocalStorageData> values;
    // Held while a key made on another thread grows this table.
    KRCriticalSection* lock;
};

// The program's keys: destructor and in-use flag by index, and the main thread's table.
class TKRLocalStorageKeyTable : public TKRObject {
public:
    TKRLocalStorageKeyTable();
    TKRLocalStorageKeyTable(const TKRLocalStorageKeyTable&) = delete;
    TKRLocalStorageKeyTable& operator=(const TKRLocalStorageKeyTable&) = delete;

    TKRPagedArray<KRLocalStorageDestructor> destructors;
    // Its count is the key count.
    TKRPagedArray<unsigned char> inUse;
    TKRThreadLocalTable mainTable;
};

// Start and stop of thread support and the key machinery.
void KRInitMultiprocessing(bool multiprocessingWanted);
void KRShutdownMultiprocessing();
// The names the extractor's entry uses.
inline void KRStartThreadLayer(bool multiprocessingWanted)
{
    KRInitMultiprocessing(multiprocessingWanted);
}
inline void KRStopThreadLayer() { KRShutdownMultiprocessing(); }

TKRLocalStorageKey* KRNewLocalStorageKey();
TKRLocalStorageKey* KRNewLocalStorageKeyWithDestructor(KRLocalStorageDestructor destructor);
void KRFreeLocalStorageKey(TKRLocalStorageKey* key); // null ignored

// Without a table for the calling thread, writes are dropped and reads give null; so
// are a null key and an index the thread's table does not hold.
void KRSetLocalStorageValue(const TKRLocalStorageKey* key, void* value);
void* KRGetLocalStorageValue(const TKRLocalStorageKey* key);

bool KRHasThreadLocalTable();
// At the start and the end of every worker thread.
void KRCreateThreadLocalTable();
void KRDeleteThreadLocalTable();

// The calling thread's abort flag; null when the key does not exist.
uint8_t* KRGetAbortFlag();
// The two keys made at the start (null before it and after the stop).
TKRLocalStorageKey* KRGetRemoteQueueKey();
TKRLocalStorageKey* KRGetAbortFlagKey();
