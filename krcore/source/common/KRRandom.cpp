// One pseudo-random sequence per thread, kept in a thread-local value.
#include "KRProgramEntry.h"
#include "KRThreadLocal.h"

namespace {

// Made on first use; not locked, as the graphics code that uses it runs on one thread.
TKRLocalStorageKey* g_randomKey = nullptr;

TKRLocalStorageKey* RandomKey()
{
    if (!g_randomKey)
        g_randomKey = KRNewLocalStorageKey();
    return g_randomKey;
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

void KRReleaseRandomKey()
{
    KRFreeLocalStorageKey(g_randomKey);
    g_randomKey = nullptr;
}
