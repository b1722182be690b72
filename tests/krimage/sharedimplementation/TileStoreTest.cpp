// The tile store: constant tiles that share the process-wide blocks, paging through the
// scratch file under a budget (byte for byte, constant tiles never written, a failing
// scratch file losing nothing and reported once), versions, the purge's refusals, and
// pool classes against plain mode.
#include <gtest/gtest.h>

#include <cstring>

#include "KRFile.h"
#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "support/KRFailingFile.h"

using namespace imagetest;

namespace {

// `size` is in bytes and is checked in steps of four, so it should be a multiple of 4; bytes left
// over at the end are not looked at.
bool AllWords(const void* data, uint32_t size, uint32_t value)
{
    const auto* words = static_cast<const uint32_t*>(data);
    for (uint32_t i = 0; i < size / 4; ++i)
        if (words[i] != value)
            return false;
    return true;
}

// A scratch file on a failing file object in the test's folder.
TKRCountedPtr<TKRScratchFile> FailingScratch(TestStore& s, KRFailingFile*& file)
{
    // The raw pointer handed back lets a test set failures and count writes. After the Release
    // below it is kept alive only through the scratch file, so callers hold on to the returned
    // pointer for as long as they use it.
    file = new KRFailingFile;
    file->SetPathName((s.folder / "failing.tmp").c_str(), false);
    TKRCountedPtr<TKRScratchFile> scratch;
    TKRScratchFile::CreateOnFile(scratch, file);
    file->Release(); // the scratch file holds it
    s.store->SetScratchFile(scratch);
    return scratch;
}

} // namespace

// Takes a constant tile through its life: the fill only notes the value, read locks share a block
// or allocate, a write lock always needs private memory, and FreeTile brings the count back to 0.
TEST(TileStoreConstants, ZeroAndFullTilesShareTheBlocksOtherValuesAllocate)
{
    // The two 16-bit halves of the third value differ, so a fill that repeated a single sample
    // would not match it.
    const struct {
        uint32_t value;
        const void* shared; // null: the read locks allocate
    } rows[] = {
        {KRTileZeroValue, KRGetSharedZeroBlock()},
        {KRTileFullValue, KRGetSharedFullBlock()},
        {0x00120034, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // A new store for each row, so that the byte counts start from 0.
        TestStore s;
        TKRTile* tile = s.NewTile();
        s.store->FillTile(tile, row.value);
        EXPECT_EQ(s.store->GetBytesInUse(), 0u) << "filling allocates nothing";

        TKRTileHandle *first = nullptr, *second = nullptr;
        ASSERT_EQ(s.store->LockTile(tile, KRTileLockRead, KRTileCurrentVersion, first), KRNoErr);
        ASSERT_EQ(s.store->LockTile(tile, KRTileLockRead, KRTileCurrentVersion, second), KRNoErr);
        if (row.shared) {
            EXPECT_EQ(first->data, row.shared);
            EXPECT_EQ(second->data, row.shared);
            EXPECT_EQ(s.store->GetBytesInUse(), 0u);
        } else {
            // Two read locks are open at this point, yet only one block is counted: both use the
            // same memory.
            EXPECT_EQ(s.store->GetBytesInUse(), kTileBytes);
            EXPECT_TRUE(AllWords(first->data, kTileBytes, row.value));
        }
        s.store->UnlockTile(second);
        s.store->UnlockTile(first);

        TKRTileHandle* own = nullptr;
        ASSERT_EQ(
            s.store->LockTile(tile, KRTileLockRead | KRTileLockWrite, KRTileCurrentVersion, own),
            KRNoErr);
        // A writer given a shared block would change the samples of every constant tile in the
        // process that uses it.
        EXPECT_NE(own->data, KRGetSharedZeroBlock());
        EXPECT_NE(own->data, KRGetSharedFullBlock());
        EXPECT_EQ(s.store->GetBytesInUse(), kTileBytes);
        // The private memory must already carry the constant value, as the lock asks to read as
        // well as write.
        EXPECT_TRUE(AllWords(own->data, kTileBytes, row.value));
        s.store->UnlockTile(own);
        s.store->FreeTile(tile);
        EXPECT_EQ(s.store->GetBytesInUse(), 0u);
    }
}

TEST(TileStoreConstants, ABlockLargerThanTheSharedOnesGetsMemoryOfItsOwn)
{
    TestStore s;
    // A read lock served from the shared zero block would let the reader run 4096 bytes past its
    // end.
    TKRTile* tile = s.NewTile(KRSharedTileBlockSize + 4096);
    TKRTileHandle* handle = nullptr;
    ASSERT_EQ(s.store->LockTile(tile, KRTileLockRead, KRTileCurrentVersion, handle), KRNoErr);
    EXPECT_NE(handle->data, KRGetSharedZeroBlock());
    EXPECT_TRUE(AllWords(handle->data, tile->size, 0));
    s.store->UnlockTile(handle);
}

TEST(TileStoreConstants, AWriterThatChangesNothingLeavesTheContentAsItWas)
{
    TestStore s;
    TKRTile* blank = s.NewTile();
    TKRTile* written = s.NewTile();
    WriteTile(s.store, written, 5);
    // Purged so that both tiles enter the loop without memory. Whatever is in use after the loop
    // can then only come from the abandoned writes.
    s.store->PurgeTile(written);
    for (TKRTile* tile : {blank, written}) {
        TKRTileHandle* handle = nullptr;
        ASSERT_EQ(s.store->LockTile(tile, KRTileLockWrite, KRTileCurrentVersion, handle), KRNoErr);
        std::memset(handle->data, 0xEE, 64); // begun, then given up
        KRReleaseTileHandle(handle, false);
    }
    EXPECT_EQ(s.store->GetBytesInUse(), 0u) << "the writer's memory went back";
    TKRTileHandle* handle = nullptr;
    ASSERT_EQ(s.store->LockTile(blank, KRTileLockRead, KRTileCurrentVersion, handle), KRNoErr);
    // The blank tile is still constant and is served from the shared block again, in spite of the
    // 0xEE bytes written under the lock.
    EXPECT_EQ(handle->data, KRGetSharedZeroBlock());
    s.store->UnlockTile(handle);
    EXPECT_EQ(CountWrongWords(s.store, written, 5), 0u);
}

// Sixteen tiles share a budget of four, so writing them and then reading them in order keeps
// moving tiles out to the scratch file and back.
TEST(TileStorePaging, ChangedTilesComeBackByteForByteOverASmallBudget)
{
    TestStore s(4 * kTileBytes);
    std::vector<TKRTile*> tiles;
    for (uint32_t i = 0; i < 16; ++i) {
        tiles.push_back(s.NewTile());
        // Each tile gets its own seed, so a region read back into the wrong tile shows as wrong
        // words.
        WriteTile(s.store, tiles.back(), i + 1);
        EXPECT_LE(s.store->GetBytesInUse(), s.store->GetBudget());
    }
    // At most four tiles fit in memory, so at least twelve must be in the file by now.
    EXPECT_GE(s.scratch->GetEnd(), 12 * kTileBytes) << "the tiles beyond the budget were written";
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(CountWrongWords(s.store, tiles[i], i + 1), 0u) << "tile " << i;
        EXPECT_LE(s.store->GetBytesInUse(), s.store->GetBudget());
    }
    // Read back and unchanged, a tile is dropped without another write.
    const uint32_t end = s.scratch->GetEnd();
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(CountWrongWords(s.store, tiles[i], i + 1), 0u);
    EXPECT_EQ(s.scratch->GetEnd(), end);
    // Freed tiles give their regions back.
    for (TKRTile* tile : tiles)
        s.store->FreeTile(tile);
    // An end of 0 needs all the regions to be given back, whatever order they were handed out in.
    EXPECT_EQ(s.scratch->GetEnd(), 0u);
    EXPECT_EQ(s.store->GetBytesInUse(), 0u);
}

// The purge looks at the samples before it writes: content of one repeated word is kept as that
// word, and the memory goes without touching the file.
TEST(TileStorePaging, ATileOfOneValueIsNotWrittenAndComesBackTheSame)
{
    TestStore s;
    KRFailingFile* file = nullptr;
    TKRCountedPtr<TKRScratchFile> scratch = FailingScratch(s, file);
    TKRTile* tile = s.NewTile();
    TKRTileHandle* handle = nullptr;
    ASSERT_EQ(s.store->LockTile(tile, KRTileLockWrite, KRTileCurrentVersion, handle), KRNoErr);
    std::memset(handle->data, 0x5A, kTileBytes);
    KRReleaseTileHandle(handle, true);
    // The write lock clears the constant mark even though the new samples are all alike. That is
    // found out only when the tile is purged.
    EXPECT_EQ(s.store->GetFlags(tile) & KRTileConstant, 0u) << "written: no longer constant";

    EXPECT_EQ(s.store->PurgeTile(tile), kTileBytes);
    EXPECT_EQ(file->writes, 0u);
    uint32_t value = 0;
    EXPECT_TRUE(s.store->GetConstant(tile, value));
    EXPECT_EQ(value, 0x5A5A5A5Au);
    // None of the three flags is left: the tile has no memory, no region in the file and nothing
    // waiting to be written. The constant alone stands for its content.
    EXPECT_EQ(s.store->GetFlags(tile) & (KRTileInScratch | KRTileChanged | KRTilePresent), 0u);
    ASSERT_EQ(s.store->LockTile(tile, KRTileLockRead, KRTileCurrentVersion, handle), KRNoErr);
    EXPECT_TRUE(AllWords(handle->data, kTileBytes, 0x5A5A5A5Au));
    s.store->UnlockTile(handle);

    // A tile of mixed samples is written once.
    WriteTile(s.store, tile, 7);
    EXPECT_EQ(s.store->PurgeTile(tile), kTileBytes);
    EXPECT_EQ(file->writes, 1u);
    EXPECT_EQ(CountWrongWords(s.store, tile, 7), 0u);
}

// The budget holds two tiles, so writing the third starts a purge. Its first write fails and that
// tile stays; the second succeeds and makes the room.
TEST(TileStorePaging, AFailedScratchWriteLosesNothingAndIsReportedOnce)
{
    LibraryStrings strings;
    HostScope host;
    TestStore s(2 * kTileBytes);
    KRFailingFile* file = nullptr;
    TKRCountedPtr<TKRScratchFile> scratch = FailingScratch(s, file);
    // Writes are counted from 1, so this makes the very first one fail.
    file->failWriteAt = 1;
    std::vector<TKRTile*> tiles;
    for (uint32_t i = 0; i < 3; ++i) {
        tiles.push_back(s.NewTile());
        WriteTile(s.store, tiles.back(), 100 + i);
    }
    // The purge met the failing write first, kept that tile and went on to the next.
    EXPECT_EQ(file->writes, 2u);
    // The tile that could not be written is still in memory and still marked as changed. Dropping
    // either would lose its only copy.
    EXPECT_EQ(s.store->GetFlags(tiles[0]) & (KRTilePresent | KRTileChanged | KRTileInScratch),
              KRTilePresent | KRTileChanged);
    // The second tile is the opposite case: its samples are in the file and its memory is gone.
    EXPECT_EQ(s.store->GetFlags(tiles[1]) & (KRTilePresent | KRTileInScratch), KRTileInScratch);
    ASSERT_EQ(host.Host().messages.size(), 1u);
    const RecordingHost::Message& m = host.Host().messages[0];
    EXPECT_EQ(m.severity, KRScratchFailureSeverity);
    EXPECT_EQ(m.text, kScratchFailureText);
    // Joined together, the three parameters are empty only if each of them is.
    EXPECT_EQ(m.p0 + m.p1 + m.p2, "");

    // The next failure is silent.
    file->failWriteAt = file->writes + 1;
    tiles.push_back(s.NewTile());
    WriteTile(s.store, tiles.back(), 103);
    EXPECT_EQ(file->writes, 4u) << "the second write failed and the purge went on";
    EXPECT_EQ(host.Host().messages.size(), 1u);
    // Reading all four over a budget of two pages them in and out once more. The seeds run from
    // 100 to 103 in the order of creation.
    for (uint32_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(CountWrongWords(s.store, tiles[i], 100 + i), 0u) << "tile " << i;
}

TEST(TileStorePaging, WithoutAHostAFailedWritePostsNothingAndKeepsTheTile)
{
    // The test means something only if no host is left over from an earlier one, so this is
    // asserted before anything else.
    ASSERT_EQ(gShUtilities, nullptr);
    TestStore s;
    KRFailingFile* file = nullptr;
    TKRCountedPtr<TKRScratchFile> scratch = FailingScratch(s, file);
    file->failWriteAt = 1;
    TKRTile* tile = s.NewTile();
    WriteTile(s.store, tile, 9);
    // A failed write is no refusal: PurgeTile returns 0 and does not throw, and the tile can still
    // be read from memory.
    EXPECT_EQ(s.store->PurgeTile(tile), 0u) << "nothing counted freed";
    EXPECT_EQ(s.store->GetBytesInUse(), kTileBytes);
    EXPECT_EQ(CountWrongWords(s.store, tile, 9), 0u);
}

TEST(TileStorePaging, OnlyAnUnlockedTileWithMemoryThatMayGoIsPurged)
{
    TestStore s;
    TKRTile* tile = s.NewTile();
    // Calls PurgeTile for real and is true only for the one error code. When the tile may go, the
    // call purges it, so the order of the checks below matters.
    const auto refused = [&] {
        try {
            s.store->PurgeTile(tile);
        } catch (const TKRException& e) {
            return e.GetCode() == KRErrTileNotPurgeable;
        }
        return false;
    };
    EXPECT_TRUE(refused()) << "no memory";
    TKRTileHandle* handle = nullptr;
    ASSERT_EQ(s.store->LockTile(tile, KRTileLockWrite, KRTileCurrentVersion, handle), KRNoErr);
    EXPECT_TRUE(refused()) << "locked";
    // Released as changed, the tile keeps its memory. It is now unlocked and present, so the mark
    // set next is the only thing in the way of a purge.
    KRReleaseTileHandle(handle, true);
    s.store->SetNeverPurged(tile, true);
    EXPECT_TRUE(refused()) << "never purged";
    // The general purge passes over a protected tile and reports 0 bytes, where PurgeTile for that
    // tile throws.
    EXPECT_EQ(s.store->Purge(0xFFFFFFFF), 0u);
    s.store->SetNeverPurged(tile, false);
    EXPECT_FALSE(refused());
}

TEST(TileStoreMemory, PoolClassesRoundUpAndPlainModeTakesTheSizeFromTheHeap)
{
    // Pool sizes are powers of two: 5000 takes 8192, while 4096 fits exactly. 70000 is beyond the
    // largest class shown here, 65536, and is taken as it is, as is every size in plain mode.
    const struct {
        bool plain;
        uint32_t size;
        uint32_t taken;
    } rows[] = {
        {false, 5000, 8192},   {false, 4096, 4096}, {false, 65535, 65536},
        {false, 70000, 70000}, {true, 5000, 5000},  {true, 12, 12},
    };
    for (const auto& row : rows) {
        TestStore s(64u << 20, row.plain);
        TKRTile* tile = s.NewTile(row.size);
        // Neither zero nor full, so the read lock has to allocate and the count shows the size of
        // the block.
        s.store->FillTile(tile, 0x01020304);
        TKRTileHandle* handle = nullptr;
        ASSERT_EQ(s.store->LockTile(tile, KRTileLockRead, KRTileCurrentVersion, handle), KRNoErr);
        EXPECT_EQ(s.store->GetBytesInUse(), row.taken) << row.size << (row.plain ? " plain" : "");
        s.store->UnlockTile(handle);
    }
}

TEST(TileStoreMemory, PlainModeNeverPages)
{
    TestStore s(kTileBytes, true);
    std::vector<TKRTile*> tiles;
    for (uint32_t i = 0; i < 3; ++i) {
        tiles.push_back(s.NewTile());
        WriteTile(s.store, tiles.back(), i);
    }
    // Three times the budget: in plain mode the limit is not enforced, and the scratch file is
    // never even made.
    EXPECT_EQ(s.store->GetBytesInUse(), 3 * kTileBytes);
    EXPECT_FALSE(s.scratch->IsMade());
}

// ---- versions

TEST(TileStoreVersions, NestedChangesStartOneVersion)
{
    TestStore s;
    const uint32_t start = s.store->GetCurrentVersion();
    const uint32_t first = s.store->BeginChange();
    EXPECT_EQ(first, start + 1);
    // Only the outermost BeginChange starts a version. Inner ones join it and add to the nesting,
    // and each needs an EndChange of its own.
    EXPECT_EQ(s.store->BeginChange(), first) << "the second BeginChange starts nothing";
    s.store->EndChange();
    EXPECT_EQ(s.store->GetNesting(), 1);
    // One EndChange has left the nesting at 1, so this is still the same change.
    EXPECT_EQ(s.store->BeginChange(), first);
    s.store->EndChange();
    s.store->EndChange();
    EXPECT_EQ(s.store->GetNesting(), 0);
    // With the nesting back at 0, the next BeginChange moves on to a new version.
    EXPECT_EQ(s.store->BeginChange(), first + 1);
    s.store->EndChange();
}

TEST(TileStoreVersions, WritesCopyOnChangeAndReadsFindTheirVersion)
{
    TestStore s;
    TKRTile* tile = s.NewTile();
    const uint32_t v1 = s.store->GetCurrentVersion();
    // Written outside any change, these samples belong to the version that is current, v1.
    WriteTile(s.store, tile, 1);
    const uint32_t v2 = s.store->BeginChange();
    WriteTile(s.store, tile, 2);
    s.store->EndChange();
    const uint32_t v3 = s.store->BeginChange();
    WriteTile(s.store, tile, 3);
    s.store->EndChange();
    // One record for each version written: the first write in a change keeps the older samples and
    // puts the new ones beside them.
    EXPECT_EQ(s.store->CountRecords(tile), 3u);
    EXPECT_EQ(CountWrongWords(s.store, tile, 3), 0u);
    EXPECT_EQ(CountWrongWords(s.store, tile, 1, v1), 0u);
    EXPECT_EQ(CountWrongWords(s.store, tile, 2, v2), 0u);

    // Moving the current version back shows the older samples and keeps the newer ones.
    s.store->SetCurrentVersion(v2);
    EXPECT_EQ(CountWrongWords(s.store, tile, 2), 0u);
    s.store->SetCurrentVersion(v3);
    EXPECT_EQ(CountWrongWords(s.store, tile, 3), 0u);

    // Unlike SetCurrentVersion, this removes what is newer: the record of v3 goes and the count
    // falls from 3 to 2.
    s.store->RevertTo(v2);
    EXPECT_EQ(s.store->CountRecords(tile), 2u);
    EXPECT_EQ(CountWrongWords(s.store, tile, 2), 0u)
        << "after RevertTo(n) a read gives n's samples";
    s.store->RevertTo(v1);
    EXPECT_EQ(CountWrongWords(s.store, tile, 1), 0u);
}

TEST(TileStoreVersions, AChangeAfterAnUndoDropsTheNewerRecords)
{
    TestStore s;
    TKRTile* tile = s.NewTile();
    WriteTile(s.store, tile, 1);
    const uint32_t v1 = s.store->GetCurrentVersion();
    s.store->BeginChange();
    WriteTile(s.store, tile, 2);
    s.store->EndChange();
    // Works as an undo: the record of the newer version is still there and could be returned to,
    // until the next change begins.
    s.store->SetCurrentVersion(v1);
    const uint32_t next = s.store->BeginChange();
    // The number of the undone version is used again. Its old record must therefore be gone, or a
    // read of that version could find the undone samples.
    EXPECT_EQ(next, v1 + 1);
    EXPECT_EQ(s.store->CountRecords(tile), 1u) << "the undone record went";
    WriteTile(s.store, tile, 4);
    s.store->EndChange();
    EXPECT_EQ(CountWrongWords(s.store, tile, 4), 0u);
    EXPECT_EQ(CountWrongWords(s.store, tile, 1, v1), 0u);
}

TEST(TileStoreVersions, AVersionOlderThanEveryRecordIsRefused)
{
    TestStore s;
    // An empty change still moves the version on, so the tile made below has no record that an
    // older version could use.
    s.store->BeginChange();
    s.store->EndChange();
    const uint32_t v2 = s.store->GetCurrentVersion();
    TKRTile* late = s.NewTile();
    TKRTileHandle* handle = nullptr;
    EXPECT_EQ(s.store->LockTile(late, KRTileLockRead, v2 - 1, handle), KRErrNoImplementation);
    // On failure the handle stays null, so there is nothing to unlock.
    EXPECT_EQ(handle, nullptr);

    // Discarding keeps the newest record not newer than the version, which takes it.
    TKRTile* tile = s.NewTile();
    WriteTile(s.store, tile, 1);
    const uint32_t v3 = s.store->BeginChange();
    WriteTile(s.store, tile, 2);
    s.store->EndChange();
    const uint32_t v4 = s.store->BeginChange();
    WriteTile(s.store, tile, 3);
    s.store->EndChange();
    ASSERT_EQ(s.store->CountRecords(tile), 3u);
    // The newest record not newer than v4 is v4's own, so the records of the two versions before
    // it are dropped.
    s.store->DiscardBefore(v4);
    EXPECT_EQ(s.store->CountRecords(tile), 1u);
    // v3 could be read before the discard; now the oldest record belongs to v4 and the lock is
    // refused.
    EXPECT_EQ(s.store->LockTile(tile, KRTileLockRead, v3, handle), KRErrNoImplementation);
    EXPECT_EQ(CountWrongWords(s.store, tile, 3, v4), 0u);
}

TEST(TileStoreVersions, TilesOutsideTheHistoryAreLeftAlone)
{
    TestStore s;
    TKRTile* tile = s.NewTile(kTileBytes, KRTileOutsideHistory);
    WriteTile(s.store, tile, 1);
    s.store->BeginChange();
    // For an ordinary tile this write would start a second record. Here it goes over the samples
    // in place.
    WriteTile(s.store, tile, 2);
    s.store->EndChange();
    EXPECT_EQ(s.store->CountRecords(tile), 1u);
    s.store->RevertTo(1);
    // Asked for version 1, the tile still gives the later samples: with a single record, neither
    // the revert nor the version in the lock has any effect on it.
    EXPECT_EQ(CountWrongWords(s.store, tile, 2, 1), 0u);
}
