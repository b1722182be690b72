// 64 MiB of changed tiles through a tile store whose budget is 16 MiB: every tile is
// written (the store pages tiles out to its scratch file to stay within the budget) and
// then locked again (paged back in), beside the same bytes written to a file and read
// back through the file layer in tiles of the same size. One store serves every run, as
// the program's one store does: the first run also takes its pool memory from the system
// (the first touch of 16 MiB costs about 60 ms under Wine), the others reuse it. Prints
// each run, the medians and their ratio.
#include <cstdio>
#include <cstring>
#include <vector>

#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRPlatform.h"
#include "KRThreadLocal.h"
#include "sharedimplementation/TileStore.h"

namespace {

constexpr uint32_t kTileBytes = 128 * 128 * 2;
constexpr uint32_t kTotalBytes = 64u << 20;
constexpr uint32_t kTiles = kTotalBytes / kTileBytes;
constexpr uint32_t kBudget = 16u << 20;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

// The same samples on both sides: a tile's own, never one value throughout.
void FillTile(void* data, uint32_t tile)
{
    auto* words = static_cast<uint32_t*>(data);
    for (uint32_t i = 0; i < kTileBytes / 4; ++i)
        words[i] = tile * 0x9E3779B9u + i;
}

// Both sides read every tile back and look at one word of it.
uint32_t gSeen = 0;

bool RunStore(TKRTileStore* store, TKRScratchFile* scratch, double& seconds)
{
    TKRCountedPtr<TKRTileStoreClient> client;
    store->NewClient(client);
    std::vector<TKRTile*> tiles(kTiles);
    for (uint32_t i = 0; i < kTiles; ++i)
        tiles[i] = store->NewTile(client, nullptr, i, kTileBytes, 256, KRTileCurrentVersion,
                                  nullptr, false);
    const double start = Now();
    for (uint32_t i = 0; i < kTiles; ++i) {
        TKRTileHandle* handle = nullptr;
        if (store->LockTile(tiles[i], KRTileLockWrite, KRTileCurrentVersion, handle) < 0)
            return false;
        FillTile(handle->data, i);
        KRReleaseTileHandle(handle, true);
    }
    for (uint32_t i = 0; i < kTiles; ++i) {
        TKRTileHandle* handle = nullptr;
        if (store->LockTile(tiles[i], KRTileLockRead, KRTileCurrentVersion, handle) < 0)
            return false;
        gSeen += static_cast<const uint32_t*>(handle->data)[i % (kTileBytes / 4)];
        store->UnlockTile(handle);
    }
    seconds = Now() - start;
    const bool paged = scratch->GetEnd() >= kTotalBytes - kBudget;
    if (store->GetBytesInUse() > kBudget || !paged) {
        std::printf("the store did not page: %u bytes in use, %u in the scratch file\n",
                    store->GetBytesInUse(), scratch->GetEnd());
        return false;
    }
    for (TKRTile* tile : tiles)
        store->FreeTile(tile);
    return true;
}

bool RunFile(double& seconds)
{
    const std::string path = krbench::TempPath("krbench_tiles.tmp");
    DeleteFileA(path.c_str());
    TKRCountedPtr<IKRFile> file = krbench::FileOn(path);
    std::vector<uint8_t> buffer(kTileBytes);
    const double start = Now();
    if (file->Create() != KRNoErr || file->SetPermission(KRFilePermissionReadWrite) != KRNoErr ||
        file->Open() != KRNoErr)
        return false;
    for (uint32_t i = 0; i < kTiles; ++i) {
        FillTile(buffer.data(), i);
        uint32_t written = 0;
        if (file->SetPosition(int32_t(i * kTileBytes), 0) != KRNoErr ||
            file->Write(buffer.data(), kTileBytes, &written) != KRNoErr || written != kTileBytes)
            return false;
    }
    for (uint32_t i = 0; i < kTiles; ++i) {
        uint32_t read = 0;
        if (file->SetPosition(int32_t(i * kTileBytes), 0) != KRNoErr ||
            file->Read(buffer.data(), kTileBytes, &read) != KRNoErr || read != kTileBytes)
            return false;
        gSeen += reinterpret_cast<const uint32_t*>(buffer.data())[i % (kTileBytes / 4)];
    }
    seconds = Now() - start;
    file->Close();
    file->Delete();
    return true;
}

} // namespace

int main()
{
    KRInitPlatform();
    KRInitMultiprocessing(false);
    TKRCountedPtr<TKRScratchFile> scratch;
    TKRScratchFile::Create(scratch, krbench::TempPath(""));
    TKRCountedPtr<TKRTileStore> tileStore;
    TKRTileStore::Create(tileStore, kBudget);
    tileStore->SetScratchFile(scratch);
    std::vector<double> store, file;
    for (int run = 0; run < kRuns; ++run) {
        double s = 0, f = 0;
        if (!RunStore(tileStore, scratch, s) || !RunFile(f)) {
            std::printf("a run failed\n");
            return 1;
        }
        std::printf("run %d: tile store %.3f s, file layer %.3f s\n", run + 1, s, f);
        store.push_back(s);
        file.push_back(f);
    }
    const double s = Median(store), f = Median(file);
    std::printf("tile store, 64 MiB of changed tiles through a 16 MiB budget: %.3f s\n", s);
    std::printf("file layer, the same bytes written and read back:          %.3f s\n", f);
    std::printf("ratio: %.2f (%s 2)\n", s / f, s / f <= 2.0 ? "within" : "over");
    tileStore = nullptr;
    scratch = nullptr;
    KRShutdownMultiprocessing();
    KRShutdownPlatform();
    return gSeen == 0xFFFFFFFF ? 2 : 0;
}
