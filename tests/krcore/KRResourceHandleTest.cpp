// Resource handles and the map operations on them: uses and releases, the changed
// and protected bits, unloading, cloning, writing one resource's bytes, purging, and
// the 'STR#' strings through the current file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFixedString.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRResourceFormat.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Checks that a resource handle and the file map that refers to it stay in step. Except for the
// detached-handle test, each test builds an image in memory, has Open write it into the fixture's
// folder, and then works on the resulting TKRResourceFile. InMap looks at the map directly, so a
// test can tell whether a handle is still loaded without a lookup adding a use. The test owns the
// raw file pointer and must delete it. That deletion writes pending changes and takes the handles
// still in the map with it, so a handle pointer must not be used afterwards.
class ResourceHandleTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the library is started before a file is
    // opened.
    static void SetUpTestSuite() { KRStartResourceFiles(); }

    // Puts the image on disk first because the resource file reads from a path. Using the same
    // name again within one test starts over from the new image, which the purge test relies on
    // for each of its cases.
    TKRResourceFile* Open(const std::string& name, const std::vector<uint8_t>& image,
                          bool readWrite = true)
    {
        const std::string path = tmp / name;
        EXPECT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end())));
        return OpenPath(path, readWrite);
    }
    // Opens what is already on disk, so a test can read back what an earlier file object wrote. A
    // failed open is only recorded by EXPECT_EQ: the object is still returned, and the caller
    // deletes it either way.
    static TKRResourceFile* OpenPath(const std::string& path, bool readWrite = true)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path.c_str(), false);
        TKRResourceFile* f = new TKRResourceFile(file, readWrite, false);
        EXPECT_EQ(KRNoErr, f->GetOpenError());
        return f;
    }

    // gtest makes a new fixture object for each test, so each test has its own KRTempFolder.
    KRTempFolder tmp;
};

// The handle word of a resource's reference (0 when not loaded).
TKRResourceHandle* InMap(TKRResourceFile& file, uint32_t type, int16_t id)
{
    // The find functions are given a non-const map here, while GetMap gives a const one. Nothing
    // is written through this pointer.
    uint8_t* map = const_cast<uint8_t*>(file.GetMap());
    uint8_t* entry = KRResFindType(map, type);
    // A missing type gives a null entry, which must not reach the search by id. A missing type, a
    // missing id and an unloaded resource therefore all end as nullptr.
    uint8_t* ref = entry ? KRResFindId(map, entry, id) : nullptr;
    // The map keeps the handle in a 32-bit word, widened here to pointer size, so comparing the
    // result with a real handle needs addresses that fit in 32 bits.
    return ref ? reinterpret_cast<TKRResourceHandle*>(uintptr_t(KRResGet32(ref, KRResRefHandle)))
               : nullptr;
}

// Tests count on these details. 'TEXT' 1 comes first, so its record opens the data area, and
// 'TEXT' 2 is the protected one. Each 'PURG' resource holds 100 times its id in bytes, which lets
// the purge test work out the freed size from the id.
ResourceFileBuilder Sample()
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("TEXT"), 1, "one", {'a', 'b', 'c'});
    b.Add(FourCC("TEXT"), 2, {'d'}, KRResAttrProtected);
    b.Add(FourCC("PURG"), 1, std::vector<uint8_t>(100, 1), KRResAttrPurgeable);
    b.Add(FourCC("PURG"), 2, std::vector<uint8_t>(200, 2), KRResAttrPurgeable);
    b.Add(FourCC("PURG"), 3, std::vector<uint8_t>(300, 3), 0);
    b.Add(FourCC("PURG"), 4, std::vector<uint8_t>(400, 4), KRResAttrPurgeable);
    return b;
}

TEST_F(ResourceHandleTest, UsesAndReleases)
{
    TKRResourceFile* file = Open("uses.rsrc", Sample().Build());
    TKRResourceHandle* a = nullptr;
    TKRResourceHandle* b = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, a, true));
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, b, true));
    // The second lookup finds the loaded handle through the map and adds a use instead of loading
    // a second copy.
    EXPECT_EQ(a, b);
    EXPECT_EQ(2u, a->GetUseCount());
    EXPECT_FALSE(a->IsDetached());
    EXPECT_EQ(file, a->GetOwner());
    EXPECT_EQ(KRNoErr, a->Release());
    EXPECT_EQ(a, InMap(*file, FourCC("TEXT"), 1)); // one user left
    EXPECT_EQ(KRNoErr, b->Release());
    EXPECT_EQ(nullptr, InMap(*file, FourCC("TEXT"), 1)); // deleted by the file

    // A changed resource stays loaded when its last user lets go (no failure of the
    // release: it waits for the next write); the next lookup gives the same handle.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, a, true));
    ASSERT_EQ(KRNoErr, a->MarkChanged());
    EXPECT_EQ(KRNoErr, a->Release());
    EXPECT_EQ(a, InMap(*file, FourCC("TEXT"), 1));
    // Reading the count after the last release is only valid because the changed resource is still
    // loaded. For an unchanged one the handle would already be deleted, as above.
    EXPECT_EQ(0u, a->GetUseCount());
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, b, true));
    EXPECT_EQ(a, b);
    // Unloading would separate the changed bytes from the map before they are written, so it is
    // refused even when asked for directly, and b stays usable for its release.
    EXPECT_EQ(KRErrResourceAttributes, file->UnloadResource(b, true));
    b->Release();
    delete file;
}

TEST_F(ResourceHandleTest, DetachedHandlesAndClones)
{
    TKRString255 name("mine");
    // Size 4, id 9 and no owner. The handle starts with one use, which belongs to the test.
    TKRResourceHandle* h = new TKRResourceHandle(nullptr, 4, 9, FourCC("DATA"), true, &name);
    ASSERT_NE(nullptr, h->GetData());
    std::memcpy(h->GetData(), "wxyz", 4);
    EXPECT_EQ(1u, h->GetUseCount());
    EXPECT_EQ(nullptr, h->GetOwner());
    // Without an owner the map operations have nothing to do.
    EXPECT_EQ(KRNoErr, h->MarkChanged());
    EXPECT_EQ(KRNoErr, h->Unload());
    EXPECT_EQ(KRNoErr, h->Remove());
    // Writing is the exception among these calls: it reports an error, since there is no file to
    // receive the bytes.
    EXPECT_EQ(KRErrResourceNotFound, h->WriteData());
    // With no map reference to hold them, the attributes are kept by the handle itself and read
    // back from it.
    EXPECT_EQ(KRNoErr, h->SetAttributes(0x20));
    uint32_t attributes = 0;
    EXPECT_EQ(KRNoErr, h->GetAttributes(attributes));
    EXPECT_EQ(0x20u, attributes);

    TKRCountedPtr<TResourceStrings> strings;
    TResourceStrings::Create(strings);
    h->SetLocalizedStrings(strings);
    // The clone gets its own copy of the bytes but shares the string list, which only gains a
    // reference.
    TKRResourceHandle* c = h->Clone();
    EXPECT_NE(h->GetData(), c->GetData());
    EXPECT_EQ(0, std::memcmp(c->GetData(), "wxyz", 4));
    int16_t id = 0;
    uint32_t type = 0;
    TKRString255 cname;
    c->GetInfo(id, type, cname);
    EXPECT_EQ(9, id);
    EXPECT_EQ(FourCC("DATA"), type);
    EXPECT_STREQ("mine", cname.GetCString());
    EXPECT_TRUE(c->IsDetached());
    EXPECT_EQ(1u, c->GetUseCount());
    EXPECT_EQ(strings.Get(), c->GetLocalizedStrings());
    EXPECT_EQ(3u, strings->GetRefCount()); // ours, the handle's, the clone's
    EXPECT_EQ(KRNoErr, c->Release());
    EXPECT_EQ(KRNoErr, h->Release());
    // From 3 back to 1: each last release destroyed its handle, and with it the handle's reference
    // to the strings.
    EXPECT_EQ(1u, strings->GetRefCount());
}

TEST_F(ResourceHandleTest, ProtectedResourcesRefuseChanges)
{
    TKRResourceFile* file = Open("prot.rsrc", Sample().Build());
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 2, h, true));
    // The word at offset 12 of the map is the map's own length, so this copies the whole block for
    // the comparison after the refused calls.
    const std::vector<uint8_t> mapBefore(file->GetMap(),
                                         file->GetMap() + KRResGet32(file->GetMap(), 12));
    EXPECT_EQ(KRErrResourceAttributes, h->MarkChanged());
    TKRString255 name("new");
    // The handle and the map differ after this failure: the handle already says 77, while the
    // map's reference still has id 2.
    EXPECT_EQ(KRErrResourceAttributes, h->SetInfo(77, &name));
    EXPECT_EQ(77, h->GetId()); // the handle keeps what it was given
    // Removal reports its own error code for a protected resource, not the attributes error the
    // other calls give.
    EXPECT_EQ(KRErrRemoveResourceFailed, h->Remove());
    EXPECT_FALSE(h->IsDetached());
    EXPECT_EQ(KRErrResourceAttributes, h->WriteData());
    EXPECT_EQ(mapBefore, std::vector<uint8_t>(file->GetMap(), file->GetMap() + mapBefore.size()));
    EXPECT_FALSE(file->IsMapChanged());
    // Attributes can still be set, which is how a resource loses its protection.
    EXPECT_EQ(KRNoErr, h->SetAttributes(0));
    EXPECT_EQ(KRNoErr, h->SetInfo(77, &name));
    // Removal detaches the handle but leaves the test's use in place, so the handle stays valid
    // for the checks below until it is released.
    EXPECT_EQ(KRNoErr, h->Remove());
    EXPECT_TRUE(h->IsDetached());
    EXPECT_EQ(nullptr, h->GetOwner());
    EXPECT_TRUE(file->IsMapChanged());
    EXPECT_EQ(1u, file->CountResources(FourCC("TEXT")));
    h->Release();

    // Operations on a handle that is not in the map change nothing.
    TKRResourceHandle stranger(nullptr, 0, 1, FourCC("TEXT"), true, nullptr);
    uint32_t value = 5;
    // The map does hold a 'TEXT' 1, the same type and id as the stranger. The calls still fail
    // because a reference is found by its handle word, not by type and id.
    EXPECT_EQ(KRErrResourceNotFound, file->MarkChanged(&stranger));
    EXPECT_EQ(KRErrResourceNotFound, file->RemoveResource(&stranger));
    EXPECT_EQ(KRErrResourceNotFound, file->UpdateReference(&stranger));
    EXPECT_EQ(KRErrResourceNotFound, file->GetAttributes(&stranger, value));
    EXPECT_EQ(KRErrResourceNotFound, file->GetDataSize(&stranger, value));
    // The size that was 5 is now 0: a failed call does not leave the old value in the output.
    EXPECT_EQ(0u, value);
    delete file;
}

TEST_F(ResourceHandleTest, AddingTheSameHandleTwiceFails)
{
    TKRResourceFile* file = Open("add.rsrc", Sample().Build());
    TKRResourceFile* other = Open("add2.rsrc", Sample().Build());
    TKRString255 name("added");
    // Two bytes that are left unfilled, since only the size is compared after the file is read
    // again.
    TKRResourceHandle* h = new TKRResourceHandle(nullptr, 2, 50, FourCC("NEW "), true, &name);
    ASSERT_EQ(KRNoErr, file->AddResource(h));
    EXPECT_EQ(file, h->GetOwner());
    EXPECT_FALSE(h->IsDetached());
    // Adding takes no use of its own. The count is still the one from construction, and the test
    // never releases it, because the file deletes the handle along with its map.
    EXPECT_EQ(1u, h->GetUseCount());
    uint32_t attributes = 0;
    ASSERT_EQ(KRNoErr, h->GetAttributes(attributes));
    // Adding sets the changed bit by itself, without a MarkChanged call. This is what gets the new
    // resource written when the file is deleted.
    EXPECT_EQ(uint32_t(KRResAttrChanged), attributes);
    EXPECT_EQ(KRErrAddResourceFailed, file->AddResource(h));
    EXPECT_EQ(KRErrAddResourceFailed, other->AddResource(h)); // one map at a time
    // The refused handle must not leave an empty 'NEW ' type behind in the second map.
    EXPECT_EQ(0u, other->CountResources(FourCC("NEW ")));
    TKRResourceHandle* found = nullptr;
    ASSERT_EQ(KRNoErr, file->GetNamedResource(FourCC("NEW "), name, found, true));
    EXPECT_EQ(h, found);
    // Gives back only the use added by the lookup. The handle stays in the map with its first use.
    found->Release();
    delete other;
    delete file; // writes the added resource, then deletes the handle with the map

    TKRResourceFile* again = OpenPath(tmp / "add.rsrc", false);
    ASSERT_EQ(KRNoErr, again->GetNamedResource(FourCC("NEW "), name, found, true));
    EXPECT_EQ(50, found->GetId());
    EXPECT_EQ(2u, found->GetSize());
    ASSERT_EQ(KRNoErr, found->GetAttributes(attributes));
    EXPECT_EQ(0u, attributes); // written: the changed bit is gone
    found->Release();
    delete again;
}

TEST_F(ResourceHandleTest, UnloadHandsTheBytesToTheHandle)
{
    TKRResourceFile* file = Open("unload.rsrc", Sample().Build());
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, h, true));
    // Unloading is allowed while the resource is in use, provided it is not changed. The map's
    // handle word goes to 0 and the handle keeps the bytes, now without an owner.
    ASSERT_EQ(KRNoErr, h->Unload());
    EXPECT_EQ(nullptr, InMap(*file, FourCC("TEXT"), 1));
    EXPECT_TRUE(h->IsDetached());
    EXPECT_EQ(3u, h->GetSize());
    EXPECT_EQ('c', h->GetData()[2]);
    // The next lookup makes a new handle; the old one goes with its last release.
    TKRResourceHandle* fresh = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, fresh, true));
    EXPECT_NE(h, fresh);
    h->Release();
    fresh->Release();
    delete file;
}

TEST_F(ResourceHandleTest, WriteResourceDataInPlaceOrAtTheEnd)
{
    TKRResourceFile* file = Open("wrd.rsrc", Sample().Build());
    const std::string path = tmp / "wrd.rsrc";
    const uint32_t sizeBefore = uint32_t(KRReadWholeFile(path).size());
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, h, true));
    // Only a resource with the changed bit is written, so a caller has to use MarkChanged before
    // WriteData.
    EXPECT_EQ(KRErrResourceAttributes, h->WriteData()); // not changed
    // Shorter bytes: over the old record.
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    // The block comes from KRAllocate and is not freed here, because SetData hands it over to the
    // handle.
    void* block = KRAllocate(2);
    std::memcpy(block, "XY", 2);
    h->SetData(block, 2);
    ASSERT_EQ(KRNoErr, h->WriteData());
    std::string bytes = KRReadWholeFile(path);
    // The old record takes 4 + 3 = 7 bytes and the new one 4 + 2 = 6, so it fits and the file
    // keeps its size.
    EXPECT_EQ(sizeBefore, bytes.size());
    // A record is a four-byte big-endian length followed by the data, and the first one starts at
    // 256. The explicit count of 6 is needed because the literal begins with zero bytes, which
    // would otherwise end the string.
    EXPECT_EQ(std::string("\0\0\0\2XY", 6), bytes.substr(256, 6));
    // Starts with all low bits set, so a call that left the output alone would fail the check on
    // the changed bit.
    uint32_t attributes = 0xFF;
    ASSERT_EQ(KRNoErr, h->GetAttributes(attributes));
    EXPECT_EQ(0u, attributes & KRResAttrChanged);
    // Writing one resource's bytes does not settle the map, which still counts as changed until
    // the file is updated.
    EXPECT_TRUE(file->IsMapChanged());
    uint32_t length = 0;
    ASSERT_EQ(KRNoErr, file->GetDataSize(h, length));
    EXPECT_EQ(2u, length);
    // Longer bytes: a new record at the end of the file.
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    block = KRAllocate(5);
    std::memcpy(block, "LONGR", 5);
    h->SetData(block, 5);
    ASSERT_EQ(KRNoErr, h->WriteData());
    bytes = KRReadWholeFile(path);
    // Five bytes do not fit the record, which is now two bytes long, so a record of 4 + 5 = 9
    // bytes is appended and the old one stays as unused space.
    ASSERT_EQ(sizeBefore + 9, bytes.size());
    EXPECT_EQ(std::string("\0\0\0\5LONGR", 9), bytes.substr(sizeBefore));
    h->Release();
    // The map now points at the new record: a fresh load reads it.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, h, true));
    ASSERT_EQ(KRNoErr, h->Unload());
    h->Release();
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, h, true));
    EXPECT_EQ("LONGR", std::string(h->GetData(), h->GetData() + h->GetSize()));
    h->Release();
    delete file; // the update compacts the file again
    // The update drops the unused record. Compared with the original file, only 'TEXT' 1 has
    // grown, from 3 to 5 bytes, hence 2 more.
    EXPECT_EQ(sizeBefore + 2, KRReadWholeFile(path).size());
    TKRResourceFile* reread = OpenPath(path, false);
    ASSERT_EQ(KRNoErr, reread->GetResourceHere(FourCC("TEXT"), 1, h, true));
    EXPECT_EQ("LONGR", std::string(h->GetData(), h->GetData() + h->GetSize()));
    h->Release();
    delete reread;
}

TEST_F(ResourceHandleTest, PurgeReleasesUnusedPurgeableResources)
{
    struct Case {
        // The size asked for. A released resource counts as its data plus
        // sizeof(TKRResourceHandle), so id 1 yields exactly 100 + sizeof, and asking for one byte
        // more makes the purge go on to id 2.
        uint32_t wanted;
        std::vector<int16_t> gone;
    } cases[] = {
        {0, {1}}, // stops after the first one released
        {1, {1}},
        {100 + sizeof(TKRResourceHandle) + 1, {1, 2}},
        {100000, {1, 2}}, // never 3 (not purgeable) nor 4 (in use)
    };
    for (const Case& c : cases) {
        // Each case needs all four resources loaded again, so the file is written and opened anew.
        TKRResourceFile* file = Open("purge.rsrc", Sample().Build());
        // Loaded and unused, as after a preload; 4 has a user.
        uint8_t* map = const_cast<uint8_t*>(file->GetMap());
        // LoadResource puts a handle in the map without adding a use, which leaves the resources
        // open to purging. A lookup alone would give each of them a user.
        for (int16_t id : {1, 2, 3, 4})
            ASSERT_EQ(KRNoErr,
                      file->LoadResource(KRResFindId(map, KRResFindType(map, FourCC("PURG")), id),
                                         FourCC("PURG"), true));
        TKRResourceHandle* used = nullptr;
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("PURG"), 4, used, true));
        uint32_t freed = 0;
        ASSERT_EQ(KRNoErr, file->Purge(c.wanted, freed));
        // Adds up what the expected ids should give. For 1 and 2 that is 100 + 200 + 2 *
        // sizeof(TKRResourceHandle).
        uint32_t expectFreed = 0;
        for (int16_t id : {1, 2, 3, 4}) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), id) != c.gone.end();
            EXPECT_EQ(gone, InMap(*file, FourCC("PURG"), id) == nullptr) << c.wanted << " " << id;
            if (gone)
                expectFreed += 100u * id + sizeof(TKRResourceHandle);
        }
        EXPECT_EQ(expectFreed, freed) << c.wanted;
        // Has to come before the deletion, which would take the handle away with the map.
        used->Release();
        delete file;
    }
}

TEST_F(ResourceHandleTest, IndexedStringsThroughTheCurrentFile)
{
    ResourceFileBuilder older;
    older.Add(FourCC("STR#"), 200, KRStringListBytes({"old only"}));
    older.Add(FourCC("STR#"), 100, KRStringListBytes({"shadowed"}));
    ResourceFileBuilder newer;
    // Id 100 is in both files with different strings, while 200 is only in the older one. This
    // tells a hit in the current file from one further down the chain.
    newer.Add(FourCC("STR#"), 100, KRStringListBytes({"first", "", "third"}));
    std::vector<uint8_t> broken = KRStringListBytes({"ok", "cut"});
    broken.resize(broken.size() - 2); // the last string runs past the resource
    newer.Add(FourCC("STR#"), 300, broken);
    // Text inside a resource is Mac OS Roman: 0x8E is e-acute, 0xDB the euro sign.
    newer.Add(FourCC("STR#"), 400, KRStringListBytes({"Caf\x8E \xDB"}));
    TKRResourceFile* a = Open("older.rsrc", older.Build(), false);
    // Opened last, so it becomes the current file and its 100 hides the older one. Swapping the
    // two opens would change the expected strings.
    TKRResourceFile* b = Open("newer.rsrc", newer.Build(), false);

    // A null text marks a case that must fail and leave the caller's string as it was. Indexes
    // start at 1, so 0 and -1 are refused like an index past the end.
    struct Case {
        int16_t id;
        int32_t index;
        KRErr err;
        const char* text;
    } cases[] = {
        {100, 1, KRNoErr, "first"},
        {100, 2, KRNoErr, ""},
        {100, 3, KRNoErr, "third"},
        {100, 4, KRErrResourceNotFound, nullptr},
        {100, 0, KRErrResourceNotFound, nullptr},
        {100, -1, KRErrResourceNotFound, nullptr},
        {200, 1, KRNoErr, "old only"}, // through the chain
        {300, 1, KRNoErr, "ok"},
        {300, 2, KRErrResourceNotFound, nullptr}, // cut short: never read outside
        {999, 1, KRErrResourceNotFound, nullptr},
        {400, 1, KRNoErr, "Caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        TKRString255 text("unchanged");
        EXPECT_EQ(c.err, KRGetIndexedStringCurrent(text, c.id, c.index)) << c.id << "/" << c.index;
        EXPECT_STREQ(c.text ? c.text : "unchanged", text.GetCString()) << c.id << "/" << c.index;
    }
    uint32_t count = 0;
    EXPECT_EQ(KRNoErr, KRCountIndexedStringsCurrent(count, 100));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(KRNoErr, KRCountIndexedStringsCurrent(count, 200));
    EXPECT_EQ(1u, count);
    // Called on the file itself, the lookup stays in that file: 200 is not found here, although
    // the call through the current file has just counted it.
    EXPECT_EQ(KRErrResourceNotFound, b->CountIndexedStrings(count, 200, true));
    TKRString255 text;
    EXPECT_EQ(KRErrResourceNotFound, b->GetIndexedString(text, 200, 1, true));

    // A companion's list of the same length takes the place of the resource's own
    // strings; one of another length belongs to another version of the resource and
    // gives an error, never some other text.
    for (int length : {3, 2, 4}) {
        // SetLocalizedStringTable hands the table to the file, so the test does not delete it.
        // Each pass replaces the table of the pass before.
        TKRLocalizedStringTable* table = new TKRLocalizedStringTable;
        TKRLocalizedStringGroup* group = table->groups.AppendNew();
        group->type = FourCC("STR#");
        TKRLocalizedStringEntry* entry = group->entries.AppendNew();
        entry->id = 100;
        TResourceStrings::Create(entry->strings);
        const char* words[] = {"premier", "deux", "trois", "quatre"};
        for (int i = 0; i < length; ++i)
            entry->strings->strings.Append(TKRDynamicString(words[i]));
        b->SetLocalizedStringTable(table);
        // The resource's own list, "first", "" and "third", has three strings, so only a table of
        // three matches.
        const bool used = length == 3;
        text = "unchanged";
        EXPECT_EQ(used ? KRNoErr : KRErrBadFormat, KRGetIndexedStringCurrent(text, 100, 1));
        EXPECT_STREQ(used ? "premier" : "unchanged", text.GetCString()) << length;
        EXPECT_EQ(used ? KRNoErr : KRErrBadFormat, KRGetIndexedStringCurrent(text, 100, 3));
        EXPECT_STREQ(used ? "trois" : "unchanged", text.GetCString()) << length;
        // The index is held against the resource's own count of 3 before the lengths are compared.
        // Even the table with four words gives not found here, not a format error.
        EXPECT_EQ(KRErrResourceNotFound, KRGetIndexedStringCurrent(text, 100, 4)) << length;
        EXPECT_EQ(KRNoErr, KRCountIndexedStringsCurrent(count, 100));
        EXPECT_EQ(3u, count); // the count word, not the localized strings
    }
    delete b;
    delete a;
    // With both files deleted there is no current file, which is reported as not found.
    EXPECT_EQ(KRErrResourceNotFound, KRGetIndexedStringCurrent(text, 100, 1));
    EXPECT_EQ(KRErrResourceNotFound, KRCountIndexedStringsCurrent(count, 100));
}

TEST_F(ResourceHandleTest, LookupsJoinTheCompanionsStrings)
{
    ResourceFileBuilder b;
    b.Add(FourCC("MENU"), 5, {1}).Add(FourCC("MENU"), 6, {2});
    TKRResourceFile* file = Open("join.rsrc", b.Build(), false);
    TKRLocalizedStringTable* table = new TKRLocalizedStringTable;
    TKRLocalizedStringGroup* group = table->groups.AppendNew();
    group->type = FourCC("MENU");
    for (int i = 0; i < 2; ++i) {
        TKRLocalizedStringEntry* entry = group->entries.AppendNew();
        entry->id = 5; // two entries of one id: the first is joined
        TResourceStrings::Create(entry->strings);
        entry->strings->strings.Append(TKRDynamicString(i ? "second" : "first"));
    }
    // Set before the lookups, because the strings are joined to a handle when GetResourceHere
    // returns it.
    file->SetLocalizedStringTable(table);
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("MENU"), 5, h, true));
    ASSERT_NE(nullptr, h->GetLocalizedStrings());
    EXPECT_STREQ("first", h->GetLocalizedStrings()->strings[0].GetCString());
    h->Release();
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("MENU"), 6, h, true));
    // The table has a 'MENU' group but no entry for id 6, so the lookup still succeeds and the
    // handle just has no strings.
    EXPECT_EQ(nullptr, h->GetLocalizedStrings());
    h->Release();
    delete file;
}

} // namespace
