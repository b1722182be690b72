// The tile store on a thread other than the main one: its locks go through the thread's
// own cache. The system's headers come in here, away from the component interfaces'.
#include <gtest/gtest.h>

#include <windows.h>

#include "KRMemMgr.h"
#include "KRThreadLocal.h"
#include "sharedimplementation/TileStore.h"
#include "support/KRExecutionMode.h"
#include "support/KRJoinThread.h"

namespace {

// 64 * 64 * 2 is 8192 bytes, or 2048 words of 32 bits, so a cache limit of three tiles is 24576
// bytes.
constexpr uint32_t kTileBytes = 64 * 64 * 2;

// Unsigned arithmetic wraps by definition, so the writing thread and the reading thread get the
// same word. The seed is the tile's index plus one, which is why tile 3 is checked with seed 4.
uint32_t PatternWord(uint32_t seed, uint32_t i) { return seed * 0x9E3779B9u + i * 2654435761u; }

// The worker fills this in and the main thread reads it only after the join, so the fields need no
// lock. Their starting values differ from what the test expects, so a step that never ran shows as
// a failure.
struct CacheRun {
    TKRTileStore* store;
    TKRTile* tiles[4];
    int32_t heldAfterUnlock = -1; // tile 0, once handed back
    int32_t heldOverLimit = -1;   // tile 0, once the fourth tile is in
    int32_t secondLockAdds = -1;  // tile 1's store locks after the thread locks it again
    uint32_t cacheBytes = 0;
    uint32_t wrong = 0xFFFFFFFF;
};

DWORD WINAPI LockThroughTheCache(void* parameter)
{
    auto* run = static_cast<CacheRun*>(parameter);
    KRCreateThreadLocalTable();
    TKRTileStore* store = run->store;
    // Three tiles fill the limit exactly, so nothing has to leave the cache yet.
    for (int i = 0; i < 3; ++i) {
        TKRTileHandle* handle = nullptr;
        if (store->LockTile(run->tiles[i], KRTileLockRead, KRTileCurrentVersion, handle) != 0)
            break;
        store->UnlockTile(handle);
    }
    run->heldAfterUnlock = store->GetLockCount(run->tiles[0]);
    TKRTileHandle* handle = nullptr;
    // Using tile 1 again leaves tile 0 as the least recently used one. The store's count stays at
    // 1 because the cache already holds that lock.
    if (store->LockTile(run->tiles[1], KRTileLockRead, KRTileCurrentVersion, handle) == 0) {
        run->secondLockAdds = store->GetLockCount(run->tiles[1]);
        store->UnlockTile(handle);
    }
    // A fourth tile would make 32768 bytes against a limit of 24576, so tile 0 has to go.
    if (store->LockTile(run->tiles[3], KRTileLockRead, KRTileCurrentVersion, handle) == 0) {
        // Cleared only once the lock has succeeded; a failed lock leaves 0xFFFFFFFF and the test
        // fails.
        run->wrong = 0;
        for (uint32_t i = 0; i < kTileBytes / 4; ++i)
            run->wrong += static_cast<const uint32_t*>(handle->data)[i] != PatternWord(4, i);
        store->UnlockTile(handle);
    }
    run->heldOverLimit = store->GetLockCount(run->tiles[0]);
    // Both figures are taken before the table is deleted, because its deletion gives up what the
    // cache still holds.
    run->cacheBytes = store->GetThreadCacheBytes();
    KRDeleteThreadLocalTable();
    return 0;
}

} // namespace

TEST(TileStoreThreads, AWorkerLocksThroughItsCacheWhichLetsUnusedTilesGoOverItsLimit)
{
    KR_SKIP_WHEN_EMULATED("a worker thread locks tiles");
    TKRCountedPtr<TKRTileStore> store;
    TKRTileStore::Create(store, 64u << 20);
    TKRCountedPtr<TKRTileStoreClient> client;
    store->NewClient(client);
    store->SetLockCacheLimit(3 * kTileBytes);
    CacheRun run;
    run.store = store;
    for (uint32_t i = 0; i < 4; ++i) {
        run.tiles[i] = store->NewTile(client, nullptr, i, kTileBytes, 128, KRTileCurrentVersion,
                                      nullptr, false);
        TKRTileHandle* handle = nullptr;
        ASSERT_EQ(store->LockTile(run.tiles[i], KRTileLockWrite, KRTileCurrentVersion, handle), 0);
        for (uint32_t w = 0; w < kTileBytes / 4; ++w)
            static_cast<uint32_t*>(handle->data)[w] = PatternWord(i + 1, w);
        KRReleaseTileHandle(handle, true);
    }
    const bool wasThreadSafe = KRIsThreadSafeMemory();
    // The mode is switched on before the thread exists and switched off only if it was off before,
    // so later tests find the process as it was.
    if (!wasThreadSafe)
        KREnableThreadSafeMemory();
    HANDLE thread = CreateThread(nullptr, 0, &LockThroughTheCache, &run, 0, nullptr);
    const bool ended = thread && KRJoinThread(thread);
    if (!wasThreadSafe)
        KRLeaveThreadSafeMemory();
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.heldAfterUnlock, 1) << "the cache keeps a handed-back tile locked";
    EXPECT_EQ(run.secondLockAdds, 1) << "locking it again went through the cache";
    EXPECT_EQ(run.wrong, 0u);
    EXPECT_EQ(run.heldOverLimit, 0) << "the least recently used tile went over the limit";
    EXPECT_EQ(run.cacheBytes, 3 * kTileBytes);
    for (TKRTile* tile : run.tiles)
        EXPECT_EQ(store->GetLockCount(tile), 0) << "the thread's end hands everything back";
}
