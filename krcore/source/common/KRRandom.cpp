// One pseudo-random sequence per thread, kept in a thread-local value.
#include <atomic>

#include "KRProgramEntry.h"
#include "KRThreadLocal.h"

namespace {

// Made on first use. Two threads that both find none each make one; the first to
// store its key wins and the other frees its own, so every thread keeps its seed
// under the one key.
std::atomic<TKRLocalStorageKey*> g_randomKey{nullptr};

TKRLocalStorageKey* RandomKey()
{
    TKRLocalStorageKey* key = g_randomKey.load(std::memory_order_acquire);
    if (key)
        return key;
    TKRLocalStorageKey* made = KRNewLocalStorageKey();
    if (g_randomKey.compare_exchange_strong(key, made, std::memory_order_acq_rel))
        return made;
    KRFreeLocalStorageKey(made);
    return key;
}

} // namespace

void KRInitModule() {}

uint32_t KRRandomStep(uint32_t value) { return value * 1103515245u + 12345u; }

uint32_t KRRandom()
{
    TKRLocalStorageKey* key = RandomKey();
    const auto value = KRRandomStep(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(KRGetLocalStorageValue(key))));
    KRSetLocalStorageValue(key, reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
    return value;
}

void KRSetRandomSeed(uint32_t seed)
{
    KRSetLocalStorageValue(RandomKey(), reinterpret_cast<void*>(static_cast<uintptr_t>(seed)));
}

void KRReleaseRandomKey() { KRFreeLocalStorageKey(g_randomKey.exchange(nullptr)); }
