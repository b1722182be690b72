// The shared-resource cache: registering, finding by file and chain, purging with and
// without a limit, and releasing everything.
#include <gtest/gtest.h>

#include <vector>

#include "KRGlobals.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace krsharedresourcetest {

// Shared by all the tests and raised by each TTestResource destructor, so its counts mean
// something only from the last reset in SetUp.
int gDestroyed = 0;

// A resource whose end and whose purging can be counted apart. Purge frees nothing and destroys
// nothing: it notes the call and reports the byte count given at construction, so a test can tell
// an object that was asked to purge from one that was dropped.
class TTestResource : public TKRSharedResource {
public:
    TTestResource(int16_t id, uint32_t type, bool purgeable = false, uint32_t purgeBytes = 0)
        : TKRSharedResource(id, type, purgeable), fPurgeBytes(purgeBytes)
    {
        // The keyed base constructor leaves an object not loaded. Setting it here means that a
        // false IsLoaded after Register can only come from Register itself.
        SetLoaded(true);
    }
    ~TTestResource() override { ++gDestroyed; }
    uint32_t Purge() override
    {
        ++purges;
        return fPurgeBytes;
    }
    int purges = 0;

private:
    uint32_t fPurgeBytes;
};

const uint32_t kTypeA = FourCC("tsAA");
const uint32_t kTypeB = FourCC("tsBB");

class SharedResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is emptied before the counter is zeroed. The other way round, destructors run
        // by this release would be counted in the coming test.
        KRReleaseAllSharedResources();
        gDestroyed = 0;
    }
    void TearDown() override { KRReleaseAllSharedResources(); }

    // Registered; the caller keeps its own reference only when keep is set.
    TTestResource* Add(int16_t id, uint32_t type, uint32_t size, bool keep, bool purgeable = false,
                       uint32_t purgeBytes = 0)
    {
        auto* r = new TTestResource(id, type, purgeable, purgeBytes);
        r->Register(size);
        // If Register had failed, the cache would hold no reference, and the Release below would
        // destroy the object that is about to be returned.
        EXPECT_TRUE(r->IsLoaded());
        if (keep)
            fKept.push_back(TKRCountedPtr<TTestResource>(r));
        // Gives up the reference the object was created with. With keep set the count goes 1, 2
        // (cache), 3 (fKept) and back to 2; without it, 1, 2 and back to 1. In that second case
        // the returned pointer is borrowed and dangles once the cache lets the object go.
        r->Release();
        return r;
    }
    // The references a test itself holds. They outlast TearDown and go with the fixture, so a kept
    // object may be destroyed after the cache is already empty.
    std::vector<TKRCountedPtr<TTestResource>> fKept;
};

TEST_F(SharedResources, BothConstructorsSetTheirKeys)
{
    TKRCountedPtr<TKRSharedResource> plain;
    TKRCountedPtrOut<TKRSharedResource>(&plain).AdoptNew(new TKRSharedResource);
    EXPECT_TRUE(plain->IsLoaded());
    EXPECT_EQ(plain->GetResourceID(), 0);
    EXPECT_EQ(plain->GetResourceType(), 0u);
    EXPECT_EQ(plain->GetFileIndex(), KRNoRecordIndex);
    EXPECT_EQ(plain->GetSize(), 0u);
    EXPECT_FALSE(plain->IsPurgeable());
    EXPECT_EQ(plain->Purge(), 0u);

    TKRCountedPtr<TKRSharedResource> keyed;
    TKRCountedPtrOut<TKRSharedResource>(&keyed).AdoptNew(new TKRSharedResource(7, kTypeA, true));
    EXPECT_FALSE(keyed->IsLoaded());
    EXPECT_EQ(keyed->GetResourceID(), 7);
    EXPECT_EQ(keyed->GetResourceType(), kTypeA);
    EXPECT_TRUE(keyed->IsPurgeable());
    EXPECT_EQ(keyed->GetFileIndex(), KRNoRecordIndex);
}

TEST_F(SharedResources, ListsFollowFirstRegistrationAndHoldOneReferenceEach)
{
    // kTypeB is registered first, so finding it at index 0 shows that lists stand in order of
    // first registration. The second kTypeB object joins the existing list, which is why there are
    // two lists and not three.
    TTestResource* b = Add(1, kTypeB, 10, true);
    TTestResource* a = Add(1, kTypeA, 20, true);
    Add(2, kTypeB, 30, false);
    ASSERT_EQ(g_KRSharedResources.GetCount(), 2u);
    EXPECT_EQ(g_KRSharedResources[0]->GetType(), kTypeB);
    EXPECT_EQ(g_KRSharedResources[1]->GetType(), kTypeA);
    ASSERT_EQ(KRFindSharedResourceList(kTypeB)->GetCount(), 2u);
    EXPECT_EQ(KRFindSharedResourceList(kTypeB)->GetAt(0), b);
    EXPECT_EQ(KRFindSharedResourceList(FourCC("none")), nullptr);
    // One reference belongs to the cache and one to fKept; the creation reference was released in
    // Add.
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_EQ(a->GetSize(), 20u);

    TKRCountedPtr<TKRSharedResource> found;
    KRFindSharedResource(1, kTypeA, &found, nullptr);
    EXPECT_EQ(found.Get(), a);
    // The found cell adds a third reference to the two of the cache and fKept. The failed search
    // below reuses the same cell and so gives that reference back.
    EXPECT_EQ(a->GetRefCount(), 3u);
    KRFindSharedResource(3, kTypeA, &found, nullptr);
    EXPECT_EQ(found.Get(), nullptr) << "the cell is emptied first";
    EXPECT_EQ(a->GetRefCount(), 2u);
}

TEST_F(SharedResources, PurgeWithoutLimitFreesWhatOnlyTheCacheHolds)
{
    Add(1, kTypeA, 100, false);
    TTestResource* usedA = Add(2, kTypeA, 1000, true);
    Add(3, kTypeA, 10, false);
    Add(1, kTypeB, 5, false);
    TTestResource* usedB = Add(2, kTypeB, 2000, true, true, 77);
    // The result is the sum of the sizes passed to Register for the three objects without an
    // outside reference: 100 + 10 + 5 = 115. The 1000 and 2000 byte objects are in use and add
    // nothing.
    EXPECT_EQ(KRPurgeSharedResources(0, KRPurgeAllTypes, true), 115u);
    EXPECT_EQ(gDestroyed, 3);
    EXPECT_EQ(usedB->purges, 0) << "purgeable objects are kept whole";
    ASSERT_EQ(KRFindSharedResourceList(kTypeA)->GetCount(), 1u);
    EXPECT_EQ(KRFindSharedResourceList(kTypeA)->GetAt(0), usedA);
    ASSERT_EQ(KRFindSharedResourceList(kTypeB)->GetCount(), 1u);

    // Not keeping purgeable ones: those in use are asked, and what they free counts.
    EXPECT_EQ(KRPurgeSharedResources(0, KRPurgeAllTypes, false), 77u);
    EXPECT_EQ(usedB->purges, 1);
    EXPECT_EQ(usedA->purges, 0) << "not purgeable";
    // The 77 is what Purge returned, not the registered size of 2000. The object itself stays
    // alive and cached, so the destruction count does not move.
    EXPECT_EQ(gDestroyed, 3);
}

TEST_F(SharedResources, PurgeWithALimitStopsAtTheFirstObjectInUseOnceReached)
{
    // Walked from the last: 40 and 30 go, the one in use ends the walk (70 >= 50), so
    // 20 and 10 before it stay, and so does the whole second list.
    Add(1, kTypeA, 10, false);
    Add(2, kTypeA, 20, false);
    Add(3, kTypeA, 1, true);
    Add(4, kTypeA, 30, false);
    Add(5, kTypeA, 40, false);
    Add(1, kTypeB, 5, false);
    EXPECT_EQ(KRPurgeSharedResources(50, KRPurgeAllTypes, true), 70u);
    // Ids 1, 2 and 3 remain: the first two were never reached, and the third is the one in use
    // that ended the walk.
    EXPECT_EQ(KRFindSharedResourceList(kTypeA)->GetCount(), 3u);
    EXPECT_EQ(KRFindSharedResourceList(kTypeB)->GetCount(), 1u);

    // Below the limit the walk goes on through objects in use and into the next list.
    EXPECT_EQ(KRPurgeSharedResources(1000, KRPurgeAllTypes, true), 35u);
    // 20 and 10 from this list and 5 from the next make the 35, and only the object held by fKept
    // is left. An emptied list is not removed: the lookup for kTypeB still returns a list, with a
    // count of 0.
    EXPECT_EQ(KRFindSharedResourceList(kTypeA)->GetCount(), 1u);
    EXPECT_EQ(KRFindSharedResourceList(kTypeB)->GetCount(), 0u);
}

TEST_F(SharedResources, PurgeOfOneTypeStopsAfterItsList)
{
    Add(1, kTypeA, 10, false);
    Add(1, kTypeB, 20, false);
    Add(2, kTypeB, 30, false);
    // Both objects of the named type go, 20 + 30 = 50, although the list of another type stands
    // before theirs.
    EXPECT_EQ(KRPurgeSharedResources(0, kTypeB, true), 50u);
    EXPECT_EQ(KRFindSharedResourceList(kTypeA)->GetCount(), 1u);
    EXPECT_EQ(KRPurgeSharedResources(0, FourCC("none"), true), 0u);
    EXPECT_EQ(KRFindSharedResourceList(kTypeA)->GetCount(), 1u);
}

TEST_F(SharedResources, ReleasingAllLeavesNothingToFindAndObjectsHeldElsewhereLive)
{
    TTestResource* held = Add(1, kTypeA, 10, true);
    Add(2, kTypeA, 10, false);
    KRReleaseAllSharedResources();
    EXPECT_EQ(g_KRSharedResources.GetCount(), 0u);
    // Object 2 was held by the cache alone and is destroyed at once. Object 1 goes from two
    // references to the one in fKept, and dies only when that vector is cleared below.
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(held->GetRefCount(), 1u);
    TKRCountedPtr<TKRSharedResource> found;
    KRFindSharedResource(1, kTypeA, &found, nullptr);
    EXPECT_EQ(found.Get(), nullptr);
    fKept.clear();
    EXPECT_EQ(gDestroyed, 2);
}

// Allocation hook that gives the same answer to every request, whatever its arguments. The test
// below relies on that answer refusing the allocation.
int32_t RejectEverything(void*, std::size_t, void*) { return 2; }

TEST_F(SharedResources, AnAppendThatFailsLeavesTheObjectOutAndNotLoaded)
{
    // A list long enough that its next growth comes from the heap, which the hook refuses.
    for (int i = 0; i < 20000; ++i)
        Add(static_cast<int16_t>(i), kTypeA, 1, false);
    // The objects and the vector holding them are made before the hook goes in, so that the loop
    // under the hook creates nothing itself and only the list's growth is left to fail.
    std::vector<TKRCountedPtr<TTestResource>> spare;
    for (int i = 0; i < 5000; ++i)
        spare.emplace_back(new TTestResource(-1, kTypeA));
    for (auto& r : spare)
        r->Release(); // the counted cell holds the first reference now
    TTestResource* refused = nullptr;
    KRSetAllocationHook(RejectEverything, nullptr);
    for (auto& r : spare) {
        r->Register(1);
        // The list may still have room from its last growth, so the first calls can succeed. The
        // loop goes on until one clears the loaded flag that the constructor had set.
        if (!r->IsLoaded()) {
            refused = r;
            break;
        }
    }
    // The hook must be gone before the assertions: a failing ASSERT_NE returns from the test at
    // once and would leave the refusal in force for later tests.
    KRSetAllocationHook(nullptr, nullptr);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetRefCount(), 1u) << "the cache took no reference";
    const TKRSharedResourceList* list = KRFindSharedResourceList(kTypeA);
    EXPECT_NE(list->GetAt(list->GetCount() - 1), refused);
}

class SharedResourceFiles : public SharedResources {
protected:
    void SetUp() override
    {
        SharedResources::SetUp();
        KRStartResourceFiles();
        ResourceFileBuilder b;
        // Both files are built from the same image, so type and id are equal and only the file can
        // tell the two resources apart.
        b.Add(FourCC("tsAA"), 1, {1});
        fFirst = KROpenResourceImage(fTmp / "first.rsrc", b.Build());
        fSecond = KROpenResourceImage(fTmp / "second.rsrc", b.Build());
        ASSERT_NE(fFirst, nullptr);
        ASSERT_NE(fSecond, nullptr);
    }
    void TearDown() override
    {
        // The cache is emptied while both files still exist, since its entries carry their record
        // indexes. The files are then deleted newest first. If SetUp stopped early, the pointers
        // are still null and deleting them does nothing.
        KRReleaseAllSharedResources();
        delete fSecond;
        delete fFirst;
    }
    TTestResource* AddFrom(TKRResourceFile* file)
    {
        auto* r = new TTestResource(1, kTypeA);
        // The file index is set before registering, so the object enters the cache already tied to
        // its file. After the Release below only the cache holds it, and the returned pointer is
        // borrowed.
        r->SetFileIndex(file->GetRecordIndex());
        r->Register(1);
        r->Release();
        return r;
    }

    KRTempFolder fTmp;
    TKRResourceFile* fFirst = nullptr;
    TKRResourceFile* fSecond = nullptr;
};

TEST_F(SharedResourceFiles, OneIdInTwoFilesIsFoundByEachFile)
{
    ASSERT_NE(fFirst->GetRecordIndex(), fSecond->GetRecordIndex());
    // Registered against the order of opening, so that the search without a file can show that
    // registration order decides there.
    TTestResource* fromSecond = AddFrom(fSecond);
    TTestResource* fromFirst = AddFrom(fFirst);
    TKRCountedPtr<TKRSharedResource> found;
    KRFindSharedResource(1, kTypeA, &found, fFirst);
    EXPECT_EQ(found.Get(), fromFirst);
    KRFindSharedResource(1, kTypeA, &found, fSecond);
    EXPECT_EQ(found.Get(), fromSecond);
    KRFindSharedResource(1, kTypeA, &found, nullptr);
    EXPECT_EQ(found.Get(), fromSecond) << "the first registered";

    // The chain starts at the current file: the second, opened last.
    KRFindSharedResourceInChain(1, kTypeA, &found);
    EXPECT_EQ(found.Get(), fromSecond);
    {
        TKRSaveResourceFile keep;
        // With the older file current the search starts at that file, so its object is found
        // although the other one was registered earlier.
        KRSetCurrentResourceFile(fFirst);
        KRFindSharedResourceInChain(1, kTypeA, &found);
        EXPECT_EQ(found.Get(), fromFirst);
    }
    KRFindSharedResourceInChain(2, kTypeA, &found);
    EXPECT_EQ(found.Get(), nullptr);
}

TEST_F(SharedResourceFiles, TheChainGoesOnToOlderFiles)
{
    // Nothing is cached for the second file, which is current because it was opened last. The
    // search therefore misses there and has to move on to the first.
    TTestResource* fromFirst = AddFrom(fFirst);
    TKRCountedPtr<TKRSharedResource> found;
    KRFindSharedResourceInChain(1, kTypeA, &found);
    EXPECT_EQ(found.Get(), fromFirst);
}

} // namespace krsharedresourcetest
