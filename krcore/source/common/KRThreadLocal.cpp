/*
 * Gives each thread its own table of pointer values, addressed by keys that all threads share. A
 * key is an index, and the key table records for each index whether it is in use and which
 * destructor belongs to it. The main thread's table is part of the key table, while worker tables
 * are allocated and entered in a list, so that new keys can extend them and freed keys can clear
 * them. KRInitMultiprocessing comes first; a worker then calls KRCreateThreadLocalTable before it
 * stores values and KRDeleteThreadLocalTable when it is done.
 */
#include "KRThreadLocal.h"

#include <memory>

#include "KRArray.h"
#include "KRException.h"
#include "KRPlatform.h"
#include "KRThreadLocalInternal.h"

namespace {

KRThreadLocalState g_state = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, KRNoThreadLocalSlot};

// Guards the key table, the free list and the table list. Being a scope object, it also releases
// the lock when an exception leaves the block.
class TKeyLockHolder {
public:
    TKeyLockHolder() { KREnterCriticalSection(g_state.keyLock); }
    ~TKeyLockHolder() { KRLeaveCriticalSection(g_state.keyLock); }
    TKeyLockHolder(const TKeyLockHolder&) = delete;
    TKeyLockHolder& operator=(const TKeyLockHolder&) = delete;
};

class TTableLockHolder {
public:
    // Where both locks are needed, the key lock is taken first and the table's lock inside it; the
    // reverse order elsewhere could deadlock.
    explicit TTableLockHolder(TKRThreadLocalTable* table) : fLock(table->lock)
    {
        KREnterCriticalSection(fLock);
    }
    ~TTableLockHolder() { KRLeaveCriticalSection(fLock); }
    TTableLockHolder(const TTableLockHolder&) = delete;
    TTableLockHolder& operator=(const TTableLockHolder&) = delete;

private:
    KRCriticalSection* fLock;
};

TKRThreadLocalTable* CurrentTable()
{
    return static_cast<TKRThreadLocalTable*>(KRGetThreadLocal());
}

// The calling thread's slot for the key, or null when its table has none: a key from
// before the start, a stale index, or a freed key whose memory now reads as the
// freed-block fill (a negative index).
TKRLocalStorageData* SlotOf(const TKRLocalStorageKey* key)
{
    if (!key)
        return nullptr;
    TKRThreadLocalTable* table = CurrentTable();
    if (!table)
        return nullptr;
    const int32_t index = key->GetIndex();
    if (index < 0 || index >= table->values.GetCount())
        return nullptr;
    return &table->values[index];
}

void AppendFreeKey(int32_t index)
{
    TKRArray<int32_t>& list = *g_state.freeKeys;
    if (!list.Append(index))
        KR_THROW(KRErrOutOfMemory);
    // The step grows with the list: 32 for a short one, 42 at 160 entries.
    list.SetFixedGrowStep(list.GetCount() / 16 + 32);
}

// With only the main thread taking part, the run of free indices at the end goes.
void TrimTrailingKeys(TKRLocalStorageKeyTable& keys)
{
    // With in-use marks 1, 0, 1, 0, 0 this stops at 2, and indexes 3 and 4 go. It reaches -1 when
    // nothing is in use, and then everything goes.
    int32_t last = keys.inUse.GetCount() - 1;
    while (last >= 0 && keys.inUse[last] == 0)
        --last;
    const int32_t count = keys.inUse.GetCount();
    TKRPagedArray<TKRLocalStorageData>& main = keys.mainTable.values;
    // Destructors run in a pass of their own, while the arrays still have their full length.
    for (int32_t i = last + 1; i < count; ++i) {
        if (i < main.GetCount() && main[i].value && keys.destructors[i]) {
            keys.destructors[i](&main[i]);
            main[i].value = nullptr;
            keys.destructors[i] = nullptr;
        }
    }
    for (int32_t i = last + 1; i < count; ++i) {
        // The arrays shrink together so that an index keeps the same meaning in each. Trimmed
        // indexes can remain in the free list; the key constructor sorts them out.
        keys.destructors.RemoveLast();
        keys.inUse.RemoveLast();
        if (main.GetCount() > 0)
            main.RemoveLast();
    }
}

} // namespace

TKRThreadLocalTable::TKRThreadLocalTable(int32_t count, uint32_t indexBits, uint32_t pageShift,
                                         uint8_t zeroFill)
    : values(count, indexBits, pageShift, zeroFill), lock(KRNewCriticalSection())
{
}

TKRThreadLocalTable::~TKRThreadLocalTable() { KRFreeCriticalSection(lock); }

TKRLocalStorageKeyTable::TKRLocalStorageKeyTable()
    : destructors(0, KRLocalStorageIndexBits, KRLocalStoragePageShift, 1),
      inUse(0, KRLocalStorageIndexBits, KRLocalStoragePageShift, 1),
      mainTable(0, KRLocalStorageIndexBits, KRLocalStoragePageShift, 1)
{
}

// Before the key table exists the key keeps index -1, and reads through it give null while writes
// do nothing.
TKRLocalStorageKey::TKRLocalStorageKey(KRLocalStorageDestructor destructor) : fIndex(-1)
{
    TKRLocalStorageKeyTable* keys = g_state.keyTable;
    if (!keys)
        return;
    TKeyLockHolder hold;
    TKRArray<int32_t>& freeKeys = *g_state.freeKeys;
    int32_t index = -1;
    while (index == -1 && freeKeys.GetCount() > 0) {
        const int32_t k = freeKeys[freeKeys.GetCount() - 1];
        // A free list entry may be out of date, because its index was trimmed or has been handed
        // out again since. Such entries are dropped and the search goes on.
        if (k >= 0 && k < keys->inUse.GetCount() && keys->inUse[k] == 0) {
            index = k;
            keys->inUse[k] = 1;
            keys->destructors[k] = destructor;
            keys->mainTable.values[k].value = nullptr;
        }
        freeKeys.RemoveElements(freeKeys.GetCount() - 1, 1);
    }
    if (index == -1) {
        // No free index was usable, so a new one is added at the end. destructors and inUse must
        // have the same length, hence the removal if the second append fails.
        index = keys->destructors.GetCount();
        keys->destructors.Append(destructor);
        try {
            keys->inUse.Append(1);
        } catch (...) {
            keys->destructors.RemoveLast();
            throw;
        }
        try {
            // Up to the new index rather than by one: a table that an earlier failure
            // left short catches up here.
            TKRArray<TKRThreadLocalTable*>& tables = *g_state.tableList;
            for (uint32_t t = 0; t < tables.GetCount(); ++t) {
                // The owner of the table may be another thread, so its lock is held while the
                // table grows.
                TTableLockHolder holdTable(tables[t]);
                while (tables[t]->values.GetCount() <= index)
                    tables[t]->values.Append(TKRLocalStorageData());
            }
        } catch (...) {
            // The index stays out of use; no key owns it.
            keys->inUse[index] = 0;
            keys->destructors[index] = nullptr;
            throw;
        }
    }
    fIndex = index;
}

// Runs the destructor on the value of every listed thread, in the calling thread and with the key
// lock held. It may throw, since AppendFreeKey throws when the free list cannot grow.
TKRLocalStorageKey::~TKRLocalStorageKey() noexcept(false)
{
    TKRLocalStorageKeyTable* keys = g_state.keyTable;
    if (!keys || fIndex < 0 || fIndex >= keys->inUse.GetCount())
        return;
    TKeyLockHolder hold;
    const int32_t index = fIndex;
    const KRLocalStorageDestructor destructor = keys->destructors[index];
    TKRArray<TKRThreadLocalTable*>& tables = *g_state.tableList;
    for (uint32_t t = 0; t < tables.GetCount(); ++t) {
        TKRPagedArray<TKRLocalStorageData>& values = tables[t]->values;
        if (index < values.GetCount()) {
            if (values[index].value && destructor)
                destructor(&values[index]);
            // Cleared so that the next key to get this index does not find an old value.
            values[index].value = nullptr;
        }
    }
    keys->destructors[index] = nullptr;
    // The mark has to be 0 before trimming, which looks at the marks to find the free run at the
    // end.
    keys->inUse[index] = 0;
    // The main table is entered at the first start and not removed with the workers, so a count of
    // 1 means no worker table exists. With workers present their tables would have to shrink as
    // well.
    if (tables.GetCount() == 1)
        TrimTrailingKeys(*keys);
    AppendFreeKey(index);
}

void KRInitMultiprocessing(bool multiprocessingWanted)
{
    KRInitThreadSupport(multiprocessingWanted);
    // A start after a stop finds the key table still there and takes it up again.
    if (!g_state.keyTable) {
        g_state.keyTable = new TKRLocalStorageKeyTable;
        g_state.freeKeys = new TKRArray<int32_t>;
        g_state.tableList = new TKRArray<TKRThreadLocalTable*>;
        g_state.keyLock = KRNewCriticalSection();
        // The main table joins the list as well, so that growing and clearing treat it like a
        // worker's.
        if (!g_state.tableList->Append(&g_state.keyTable->mainTable))
            KR_THROW(KRErrOutOfMemory);
    }
    KRSetThreadLocal(&g_state.keyTable->mainTable);
    g_state.remoteQueueKey = KRNewLocalStorageKey();
    g_state.abortFlagKey = KRNewLocalStorageKey();
}

// Each global pointer is cleared before its key is freed, so the getters do not hand out a key
// that is being destroyed. The key table, lists and lock stay for a later start.
void KRShutdownMultiprocessing()
{
    TKRLocalStorageKey* remote = g_state.remoteQueueKey;
    g_state.remoteQueueKey = nullptr;
    KRFreeLocalStorageKey(remote);
    TKRLocalStorageKey* abort = g_state.abortFlagKey;
    g_state.abortFlagKey = nullptr;
    KRFreeLocalStorageKey(abort);
    KRFreeThreadLocalSlot();
}

TKRLocalStorageKey* KRNewLocalStorageKey() { return new TKRLocalStorageKey(nullptr); }

TKRLocalStorageKey* KRNewLocalStorageKeyWithDestructor(KRLocalStorageDestructor destructor)
{
    return new TKRLocalStorageKey(destructor);
}

void KRFreeLocalStorageKey(TKRLocalStorageKey* key)
{
    if (key)
        delete key;
}

void KRSetLocalStorageValue(const TKRLocalStorageKey* key, void* value)
{
    if (TKRLocalStorageData* slot = SlotOf(key))
        slot->value = value;
}

void* KRGetLocalStorageValue(const TKRLocalStorageKey* key)
{
    const TKRLocalStorageData* slot = SlotOf(key);
    return slot ? slot->value : nullptr;
}

bool KRHasThreadLocalTable() { return CurrentTable() != nullptr; }

// Does nothing before the start, without a platform slot, or when the thread already has a table,
// so a repeated call is harmless.
void KRCreateThreadLocalTable()
{
    if (!g_state.keyTable || KRPlatformGetThreadLocalSlot() == KRNoThreadLocalSlot ||
        CurrentTable())
        return;
    TKeyLockHolder hold;
    // Sized under the key lock: a key made earlier is counted here, and one made later finds the
    // table in the list and extends it. Until release the pointer still owns the table, which is
    // freed if the append fails.
    std::unique_ptr<TKRThreadLocalTable> table(new TKRThreadLocalTable(
        g_state.keyTable->inUse.GetCount(), KRLocalStorageIndexBits, KRLocalStoragePageShift, 1));
    if (!g_state.tableList->Append(table.get()))
        KR_THROW(KRErrOutOfMemory);
    KRSetThreadLocal(table.release());
}

void KRDeleteThreadLocalTable()
{
    TKRThreadLocalTable* current = CurrentTable();
    if (!current)
        return;
    // The main table lives inside the key table; only worker tables end.
    if (g_state.keyTable && current == &g_state.keyTable->mainTable)
        return;
    // Detached before any destructor runs: a lookup made from a destructor finds no table instead
    // of one that is being taken apart.
    KRSetThreadLocal(nullptr);
    std::unique_ptr<TKRThreadLocalTable> table(current);
    std::unique_ptr<TKRPagedArray<KRLocalStorageDestructor>> destructors;
    {
        TKeyLockHolder hold;
        TKRArray<TKRThreadLocalTable*>& tables = *g_state.tableList;
        for (uint32_t t = 0; t < tables.GetCount(); ++t) {
            if (tables[t] == current) {
                tables.RemoveElements(t, 1);
                break;
            }
        }
        // The destructors are copied under the lock and called after it is released, so a
        // destructor that creates or frees a key does not do so with the lock held.
        destructors.reset(
            new TKRPagedArray<KRLocalStorageDestructor>(g_state.keyTable->destructors));
    }
    // The two lengths can differ, for instance after a failed extension, so the shorter one sets
    // the limit.
    const int32_t count = table->values.GetCount() < destructors->GetCount()
                              ? table->values.GetCount()
                              : destructors->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        // The destructor receives the address of this local copy, not of the table's slot, and
        // must not keep it.
        TKRLocalStorageData copy = table->values[i];
        if (copy.value && (*destructors)[i])
            (*destructors)[i](&copy);
    }
}

// Null means the start has not run, this thread has no table, or no flag was set for it.
uint8_t* KRGetAbortFlag()
{
    if (!g_state.abortFlagKey)
        return nullptr;
    return static_cast<uint8_t*>(KRGetLocalStorageValue(g_state.abortFlagKey));
}

TKRLocalStorageKey* KRGetRemoteQueueKey() { return g_state.remoteQueueKey; }
TKRLocalStorageKey* KRGetAbortFlagKey() { return g_state.abortFlagKey; }

const KRThreadLocalState& KRGetThreadLocalState()
{
    // The platform layer holds the real slot number, so the copy is refreshed at each call.
    g_state.platformSlot = KRPlatformGetThreadLocalSlot();
    return g_state;
}

// Hands the whole state to the caller and leaves an empty one, so that the next
// KRInitMultiprocessing builds everything anew. Nothing is freed; the returned pointers are the
// way back through KRRestoreThreadLocalState.
KRThreadLocalState KRSetAsideThreadLocalState()
{
    KRThreadLocalState saved = g_state;
    saved.platformSlot = KRPlatformGetThreadLocalSlot();
    g_state = KRThreadLocalState{
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, KRNoThreadLocalSlot};
    KRPlatformSetThreadLocalSlot(KRNoThreadLocalSlot);
    return saved;
}

void KRRestoreThreadLocalState(const KRThreadLocalState& saved)
{
    // The shutdown frees keys, which needs the key table, the lists and the lock, so it runs
    // before they are deleted.
    KRShutdownMultiprocessing();
    delete g_state.tableList;
    delete g_state.freeKeys;
    KRFreeCriticalSection(g_state.keyLock);
    delete g_state.keyTable;
    g_state = saved;
    KRPlatformSetThreadLocalSlot(saved.platformSlot);
}
