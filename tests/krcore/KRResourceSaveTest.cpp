// Saving a resource file loses nothing: a failure injected at every write of the
// temporary file, at its flush, at the replacement, at the reopening and at every
// allocation of the write leaves the file whole (old or wholly new), no temporary
// file, the map describing the disk and the process alive, also when the write runs
// from the destructor. Changes that touch only the map reach the file; a file opened
// read-only is never written.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFixedString.h"
#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "KRResourceFile.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"
#include "support/KRFailingFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Str(const Bytes& v) { return {v.begin(), v.end()}; }

// Each reference of the map in memory agrees with the file's own map: types, ids,
// names, attributes (the changed bit aside, a mark of memory only) and data offsets,
// and the in-memory header's data offset is the file's.
testing::AssertionResult MapDescribes(const TKRResourceFile& file, const Bytes& disk)
{
    TKRMemoryResourceSource source(disk.data(), uint32_t(disk.size()));
    uint8_t* read = nullptr;
    TKRResourceMapInfo info;
    if (KRReadResourceMap(source, read, info) != KRNoErr)
        return testing::AssertionFailure() << "the file on disk is no resource file";
    uint8_t* mem = const_cast<uint8_t*>(file.GetMap());
    testing::AssertionResult result = testing::AssertionSuccess();
    auto fail = [&](const std::string& what) {
        if (result)
            result = testing::AssertionFailure() << what;
    };
    if (!mem)
        fail("no map in memory");
    else if (KRResGet32(mem, KRResHeaderDataOffset) != info.dataOffset)
        fail("data offset");
    else if (KRResTypeCount(mem) != KRResTypeCount(read))
        fail("type count");
    for (uint32_t t = 0; result && t < KRResTypeCount(read); ++t) {
        uint8_t* a = KRResTypeEntry(mem, t);
        uint8_t* b = KRResTypeEntry(read, t);
        if (KRResTypeOf(a) != KRResTypeOf(b) || KRResReferenceCount(a) != KRResReferenceCount(b)) {
            fail("type " + std::to_string(t));
            break;
        }
        for (uint32_t r = 0; r < KRResReferenceCount(a); ++r) {
            const uint8_t* x = KRResReference(mem, a, r);
            const uint8_t* y = KRResReference(read, b, r);
            const uint8_t* nx = KRResNameOf(mem, x);
            const uint8_t* ny = KRResNameOf(read, y);
            const bool sameName = (!nx && !ny) || (nx && ny && nx[0] == ny[0] &&
                                                   std::memcmp(nx + 1, ny + 1, nx[0]) == 0);
            if (KRResIdOf(x) != KRResIdOf(y) || !sameName ||
                (KRResAttributesOf(x) & ~KRResAttrChanged) != KRResAttributesOf(y) ||
                KRResDataOffsetOf(x) != KRResDataOffsetOf(y))
                fail("reference " + std::to_string(t) + "/" + std::to_string(r));
        }
    }
    KRFree(read);
    return result;
}

// Writer services that fail on request: every write of the temporary file (through a
// failing file object), its flush or the replacement; they count what went through.
class InjectingWriterFiles : public TKRResourceWriterFiles {
public:
    uint32_t failWriteAt = 0;
    bool failFlush = false;
    bool failReplace = false;
    uint32_t newFiles = 0, flushes = 0, replaces = 0, writes = 0;
    KRFailingFile* last = nullptr;

    void NewFile(TKRCountedPtr<IKRFile>* file) override
    {
        KRFailingFile* f = new KRFailingFile;
        f->failWriteAt = failWriteAt;
        *file = f;
        f->Release();
        last = f;
        ++newFiles;
    }
    KRErr Flush(IKRFile* file) override
    {
        ++flushes;
        writes = last ? last->writes : 0;
        return failFlush ? KRErrDiskFull : TKRResourceWriterFiles::Flush(file);
    }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        ++replaces;
        return failReplace ? KRErrAccessDenied
                           : TKRResourceWriterFiles::Replace(target, replacement);
    }
};

TKRResourceHandle* NewHandle(uint32_t type, int16_t id, const Bytes& data)
{
    TKRResourceHandle* h =
        new TKRResourceHandle(nullptr, uint32_t(data.size()), id, type, true, nullptr);
    if (!data.empty())
        std::memcpy(h->GetData(), data.data(), data.size());
    return h;
}

class ResourceSaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void TearDown() override
    {
        KRMemStopFailingAllocations();
        KRSetResourceWriterFiles(nullptr);
    }

    // Many records, some larger than a pool block, in another order than the map's.
    static Bytes Image()
    {
        ResourceFileBuilder b = GoldenSeveralTypes();
        for (int i = 0; i < 12; ++i)
            b.AddNamed(FourCC("MANY"), int16_t(i), "m" + std::to_string(i),
                       Bytes(3000 + i * 700, uint8_t(i)));
        b.recordsReversed = true;
        return b.Build();
    }

    // The file on disk under a failing file object of its own (for the reopening).
    TKRResourceFile* OpenVictim(KRFailingFile*& own)
    {
        const std::string path = tmp / "victim.rsrc";
        EXPECT_TRUE(KRWriteWholeFile(path, Str(Image())));
        own = new KRFailingFile;
        own->SetFullPathName(path.c_str(), false);
        TKRResourceFile* file = new TKRResourceFile(own, true, false);
        EXPECT_EQ(KRNoErr, file->GetOpenError());
        return file;
    }

    // The same edits every time: one resource's bytes, a rename, a removal, an addition.
    static void Edit(TKRResourceFile& file)
    {
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, file.GetResourceHere(FourCC("TEXT"), 1000, h, true));
        ASSERT_EQ(KRNoErr, h->MarkChanged());
        void* block = KRAllocate(7);
        std::memcpy(block, "changed", 7);
        h->SetData(block, 7);
        h->Release();
        ASSERT_EQ(KRNoErr, file.GetResourceHere(FourCC("MANY"), 3, h, false));
        TKRString255 name("renamed");
        ASSERT_EQ(KRNoErr, h->SetInfo(3, &name));
        h->Release();
        ASSERT_EQ(KRNoErr, file.GetResourceHere(FourCC("MANY"), 5, h, true));
        ASSERT_EQ(KRNoErr, h->Remove());
        h->Release();
        ASSERT_EQ(KRNoErr, file.AddResource(NewHandle(FourCC("NEW "), 1, Bytes(5000, 0x5A))));
    }

    Bytes Disk() { return ToBytes(KRReadWholeFile(tmp / "victim.rsrc")); }

    static Bytes MapOf(const TKRResourceFile& file)
    {
        return {file.GetMap(), file.GetMap() + KRResMapLength(file.GetMap())};
    }

    // After a failed save: the file is the old one or wholly the new one, nothing else
    // lies in the folder, and the map in memory is either as it was before the save
    // (its changes still to be written to the old file) or describes the new file.
    void ExpectWhole(TKRResourceFile* file, const Bytes& mapBefore, const Bytes& after,
                     const std::string& what)
    {
        const Bytes disk = Disk();
        EXPECT_TRUE(disk == Image() || disk == after) << what;
        EXPECT_EQ(std::vector<std::string>{"victim.rsrc"}, tmp.Names()) << what;
        if (!file)
            return;
        if (disk == after) {
            EXPECT_TRUE(MapDescribes(*file, disk)) << what;
        } else {
            EXPECT_EQ(mapBefore, MapOf(*file)) << what;
        }
    }

    // A clean save of the edited file: the bytes it writes.
    Bytes CleanSave()
    {
        KRFailingFile* own = nullptr;
        TKRResourceFile* file = OpenVictim(own);
        Edit(*file);
        EXPECT_EQ(KRNoErr, file->Update(nullptr));
        delete file;
        own->Release();
        const Bytes after = Disk();
        DeleteFileA((tmp / "victim.rsrc").c_str());
        return after;
    }

    // Opens, edits, fails one save as inject arranges it, and checks the outcome; the
    // file is then closed (its destructor saving again, now without a failure) or,
    // fromDestructor, closed with the failure still armed.
    void FailOnce(const std::function<void(InjectingWriterFiles&, KRFailingFile&)>& inject,
                  const Bytes& after, const std::string& what, bool fromDestructor = false)
    {
        InjectingWriterFiles files;
        KRSetResourceWriterFiles(&files);
        KRFailingFile* own = nullptr;
        TKRResourceFile* file = OpenVictim(own);
        TKRResourceHandle* held = nullptr;
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("MANY"), 7, held, true));
        Edit(*file);
        const Bytes mapBefore = MapOf(*file);
        if (fromDestructor) {
            held->Release();
            inject(files, *own);
            delete file; // the failing save runs here and must not end the process
            KRMemStopFailingAllocations();
            ExpectWhole(nullptr, mapBefore, after, what);
            own->Release();
            DeleteFileA((tmp / "victim.rsrc").c_str());
            return;
        }
        inject(files, *own);
        const KRErr err = file->Update(nullptr);
        KRMemStopFailingAllocations();
        EXPECT_NE(KRNoErr, err) << what;
        ExpectWhole(file, mapBefore, after, what);
        // A handle held across the failure keeps its bytes.
        EXPECT_EQ(Bytes(3000 + 7 * 700, 7),
                  Bytes(held->GetData(), held->GetData() + held->GetSize()))
            << what;
        held->Release();
        files.failWriteAt = 0;
        files.failFlush = files.failReplace = false;
        own->failOpenAt = 0;
        delete file; // saves what is still pending, or nothing when the file is new
        EXPECT_EQ(after, Disk()) << what;
        EXPECT_EQ(std::vector<std::string>{"victim.rsrc"}, tmp.Names()) << what;
        own->Release();
        DeleteFileA((tmp / "victim.rsrc").c_str());
    }

    KRTempFolder tmp;
};

TEST_F(ResourceSaveTest, FileFailuresAtEveryStepLeaveTheFileWhole)
{
    const Bytes after = CleanSave();
    ASSERT_NE(Image(), after);

    // A clean run counts the writes of the temporary file.
    InjectingWriterFiles counting;
    KRSetResourceWriterFiles(&counting);
    {
        KRFailingFile* own = nullptr;
        TKRResourceFile* file = OpenVictim(own);
        Edit(*file);
        ASSERT_EQ(KRNoErr, file->Update(nullptr));
        EXPECT_EQ(after, Disk());
        delete file;
        own->Release();
        DeleteFileA((tmp / "victim.rsrc").c_str());
    }
    ASSERT_EQ(1u, counting.flushes);
    ASSERT_EQ(1u, counting.replaces);
    ASSERT_GT(counting.writes, 5u);

    for (uint32_t n = 1; n <= counting.writes; ++n)
        FailOnce([n](InjectingWriterFiles& f, KRFailingFile&) { f.failWriteAt = n; }, after,
                 "write " + std::to_string(n));
    FailOnce([](InjectingWriterFiles& f, KRFailingFile&) { f.failFlush = true; }, after, "flush");
    FailOnce([](InjectingWriterFiles& f, KRFailingFile&) { f.failReplace = true; }, after,
             "replace");
    // The reopening after the replacement: the disk holds the new file, and so does
    // the map.
    FailOnce([](InjectingWriterFiles&, KRFailingFile& own) { own.failOpenAt = own.opens + 1; },
             after, "reopen");
}

TEST_F(ResourceSaveTest, ReopenFailureLeavesTheMapOfTheNewFile)
{
    const Bytes after = CleanSave();
    KRFailingFile* own = nullptr;
    TKRResourceFile* file = OpenVictim(own);
    Edit(*file);
    own->failOpenAt = own->opens + 1;
    EXPECT_EQ(KRErrDiskFull, file->Update(nullptr));
    EXPECT_EQ(after, Disk());
    EXPECT_TRUE(MapDescribes(*file, after));
    EXPECT_FALSE(file->IsMapChanged());
    // Nothing is pending: closing writes nothing more.
    delete file;
    EXPECT_EQ(after, Disk());
    own->Release();
}

TEST_F(ResourceSaveTest, AllocationFailureAtEveryAllocationOfTheWriteAlsoFromTheDestructor)
{
    const Bytes after = CleanSave();
    uint32_t allocations = 0;
    {
        KRFailingFile* own = nullptr;
        TKRResourceFile* file = OpenVictim(own);
        Edit(*file);
        KRMemFailAllocationAt(0);
        ASSERT_EQ(KRNoErr, file->Update(nullptr));
        allocations = KRMemCountedAllocations();
        KRMemStopFailingAllocations();
        delete file;
        own->Release();
        DeleteFileA((tmp / "victim.rsrc").c_str());
    }
    ASSERT_GT(allocations, 3u);
    for (uint32_t k = 1; k <= allocations; ++k) {
        FailOnce([k](InjectingWriterFiles&, KRFailingFile&) { KRMemFailAllocationAt(k); }, after,
                 "allocation " + std::to_string(k));
        FailOnce([k](InjectingWriterFiles&, KRFailingFile&) { KRMemFailAllocationAt(k); }, after,
                 "destructor, allocation " + std::to_string(k), true);
    }
}

TEST_F(ResourceSaveTest, FileFailureOfASaveFromTheDestructorKeepsTheProcessAndTheFile)
{
    const Bytes after = CleanSave();
    FailOnce([](InjectingWriterFiles& f, KRFailingFile&) { f.failWriteAt = 3; }, after,
             "destructor, write", true);
    FailOnce([](InjectingWriterFiles& f, KRFailingFile&) { f.failReplace = true; }, after,
             "destructor, replace", true);
    FailOnce([](InjectingWriterFiles&, KRFailingFile& own) { own.failOpenAt = own.opens + 1; },
             after, "destructor, reopen", true);
}

TEST_F(ResourceSaveTest, TheTemporaryFileIsFlushedBeforeItReplacesTheFile)
{
    struct Order : InjectingWriterFiles {
        std::vector<std::string> steps;
        KRErr Flush(IKRFile* file) override
        {
            steps.push_back(file->IsOpen() ? "flush open" : "flush closed");
            return InjectingWriterFiles::Flush(file);
        }
        KRErr Replace(IKRFile* target, IKRFile* replacement) override
        {
            steps.push_back("replace");
            return InjectingWriterFiles::Replace(target, replacement);
        }
    } files;
    KRSetResourceWriterFiles(&files);
    KRFailingFile* own = nullptr;
    TKRResourceFile* file = OpenVictim(own);
    Edit(*file);
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    EXPECT_EQ((std::vector<std::string>{"flush open", "replace"}), files.steps);
    // The default flush of a file that is not open is refused, not skipped.
    TKRCountedPtr<IKRFile> closed;
    KRNewFile(&closed);
    EXPECT_NE(KRNoErr, TKRResourceWriterFiles().Flush(closed));
    delete file;
    own->Release();
}

// ---- what reaches the file

class ResourceChangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void TearDown() override { KRSetResourceWriterFiles(nullptr); }

    TKRResourceFile* Open(const Bytes& image, bool readWrite = true)
    {
        EXPECT_TRUE(KRWriteWholeFile(Path(), Str(image)));
        return Reopen(readWrite);
    }
    TKRResourceFile* Reopen(bool readWrite = true)
    {
        TKRCountedPtr<IKRFile> f;
        KRNewFile(&f);
        f->SetFullPathName(Path().c_str(), false);
        TKRResourceFile* file = new TKRResourceFile(f, readWrite, false);
        EXPECT_EQ(KRNoErr, file->GetOpenError());
        return file;
    }
    std::string Path() const { return tmp / "file.rsrc"; }
    Bytes Disk() { return ToBytes(KRReadWholeFile(Path())); }

    KRTempFolder tmp;
};

TEST_F(ResourceChangeTest, AnEmptiedResourceSavesAndReadsBackAsZeroBytes)
{
    TKRResourceFile* file = Open(GoldenSeveralTypes().Build());
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
    ASSERT_EQ(5u, h->GetSize());
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    h->SetData(nullptr, 0);
    EXPECT_TRUE(h->IsLoaded());
    h->Release(); // changed: it stays in the map
    // The next lookup gives the emptied resource, not the old bytes again.
    TKRResourceHandle* again = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, again, true));
    EXPECT_EQ(h, again);
    EXPECT_EQ(0u, again->GetSize());
    again->Release();
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    delete file;

    ResourceFileBuilder want;
    want.AddNamed(FourCC("STR#"), 128, "Messages", {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'});
    want.Add(FourCC("TEXT"), 1000, {}, 0x20);
    want.AddNamed(FourCC("STR#"), -128, "", {0, 0}, 0x08);
    want.Add(FourCC("ICON"), 0, {}, 0x04);
    want.AddNamed(FourCC("TEXT"), 1001, "Read Me", {'x'}, 0x24);
    want.Add(FourCC("STR#"), 129, {0, 1, 1, 'a'});
    EXPECT_EQ(want.Build(), Disk());
    file = Reopen();
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
    EXPECT_EQ(0u, h->GetSize());
    EXPECT_TRUE(h->IsLoaded());
    h->Release();
    // Looked up without its data a handle is not loaded; a later lookup loads it.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1001, h, false));
    EXPECT_FALSE(h->IsLoaded());
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1001, again, true));
    EXPECT_TRUE(again->IsLoaded());
    EXPECT_EQ(1u, again->GetSize());
    again->Release();
    h->Release();
    delete file;
}

TEST_F(ResourceChangeTest, ARenameOrAnAttributeChangeAloneReachesTheFile)
{
    struct Case {
        const char* what;
        bool throughUpdate; // else the destructor writes
        std::function<void(TKRResourceHandle*)> change;
        std::function<void(ResourceFileBuilder&)> want;
    };
    const Case cases[] = {
        {"rename, update", true,
         [](TKRResourceHandle* h) {
             TKRString255 name("Hello");
             ASSERT_EQ(KRNoErr, h->SetInfo(1000, &name));
         },
         [](ResourceFileBuilder& b) {
             b.AddNamed(FourCC("TEXT"), 1000, "Hello", {'h', 'e', 'l', 'l', 'o'}, 0x20);
         }},
        // A resource without a name receives the handle's (empty) name with its id.
        {"renumber, close", false,
         [](TKRResourceHandle* h) { ASSERT_EQ(KRNoErr, h->SetInfo(1234, nullptr)); },
         [](ResourceFileBuilder& b) {
             b.AddNamed(FourCC("TEXT"), 1234, "", {'h', 'e', 'l', 'l', 'o'}, 0x20);
         }},
        {"attributes, update", true,
         [](TKRResourceHandle* h) { ASSERT_EQ(KRNoErr, h->SetAttributes(0x24)); },
         [](ResourceFileBuilder& b) {
             b.Add(FourCC("TEXT"), 1000, {'h', 'e', 'l', 'l', 'o'}, 0x24);
         }},
        {"attributes, close", false,
         [](TKRResourceHandle* h) { ASSERT_EQ(KRNoErr, h->SetAttributes(0x10)); },
         [](ResourceFileBuilder& b) {
             b.Add(FourCC("TEXT"), 1000, {'h', 'e', 'l', 'l', 'o'}, 0x10);
         }},
    };
    for (const Case& c : cases) {
        TKRResourceFile* file = Open(GoldenSeveralTypes().Build());
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, false)) << c.what;
        c.change(h);
        h->Release();
        if (c.throughUpdate) {
            ASSERT_EQ(KRNoErr, file->Update(nullptr)) << c.what;
        }
        delete file;
        ResourceFileBuilder want;
        want.AddNamed(FourCC("STR#"), 128, "Messages", {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'});
        c.want(want);
        want.AddNamed(FourCC("STR#"), -128, "", {0, 0}, 0x08);
        want.Add(FourCC("ICON"), 0, {}, 0x04);
        want.AddNamed(FourCC("TEXT"), 1001, "Read Me", {'x'}, 0x24);
        want.Add(FourCC("STR#"), 129, {0, 1, 1, 'a'});
        EXPECT_EQ(want.Build(), Disk()) << c.what;
    }
    // Setting what is already there is no change: nothing is written.
    std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    image.push_back(0x77); // a rewrite would drop this byte after the map
    TKRResourceFile* file = Open(image);
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1001, h, false));
    TKRString255 same("Read Me");
    ASSERT_EQ(KRNoErr, h->SetInfo(1001, &same));
    ASSERT_EQ(KRNoErr, h->SetAttributes(0x24));
    h->Release();
    EXPECT_FALSE(file->IsMapChanged());
    delete file;
    EXPECT_EQ(image, Disk());
}

TEST_F(ResourceChangeTest, ChangedBitsReadFromDiskAreNoChangesOfOurs)
{
    // Another writer left the changed bit set on two references.
    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 1, {'a'}, 0x02);
    b.AddNamed(FourCC("TEXT"), 2, "two", {'b', 'c'}, 0x22);
    b.Add(FourCC("ICON"), 3, {'d'});
    const Bytes image = b.Build();
    for (bool readWrite : {false, true}) {
        InjectingWriterFiles files;
        KRSetResourceWriterFiles(&files);
        TKRResourceFile* file = Open(image, readWrite);
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 2, h, true));
        uint32_t attributes = 0;
        ASSERT_EQ(KRNoErr, h->GetAttributes(attributes));
        EXPECT_EQ(0x20u, attributes);
        EXPECT_EQ(KRNoErr, h->Release()); // not changed: unloaded
        EXPECT_EQ(KRNoErr, file->Update(nullptr));
        delete file;
        EXPECT_EQ(0u, files.newFiles) << "read-write " << readWrite;
        EXPECT_EQ(image, Disk());
        EXPECT_EQ(std::vector<std::string>{"file.rsrc"}, tmp.Names());
    }
}

TEST_F(ResourceChangeTest, AFileOpenedReadOnlyIsNeverWritten)
{
    const Bytes image = GoldenSeveralTypes().Build();
    InjectingWriterFiles files;
    KRSetResourceWriterFiles(&files);
    TKRResourceFile* file = Open(image, false);
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    ASSERT_EQ(KRNoErr, file->AddResource(NewHandle(FourCC("NEW "), 1, {1, 2})));
    const Bytes mapBefore(file->GetMap(), file->GetMap() + KRResMapLength(file->GetMap()));
    EXPECT_EQ(KRErrAccessDenied, file->Update(nullptr));
    EXPECT_EQ(KRErrAccessDenied, file->Write(nullptr));
    EXPECT_EQ(KRErrAccessDenied, h->WriteData());
    EXPECT_EQ(mapBefore, Bytes(file->GetMap(), file->GetMap() + mapBefore.size()));
    h->Release();
    delete file; // the destructor's update is refused the same way
    // Not even a temporary file was made beside it.
    EXPECT_EQ(0u, files.newFiles);
    EXPECT_EQ(image, Disk());
    EXPECT_EQ(std::vector<std::string>{"file.rsrc"}, tmp.Names());
}

TEST_F(ResourceChangeTest, AFileOpenReadWriteIsBusyForAnyOtherOpen)
{
    TKRResourceFile* writer = Open(GoldenSeveralTypes().Build());
    for (bool readWrite : {true, false}) {
        TKRCountedPtr<IKRFile> f;
        KRNewFile(&f);
        f->SetFullPathName(Path().c_str(), false);
        TKRResourceFile second(f, readWrite, false);
        EXPECT_EQ(KRErrFileBusy, second.GetOpenError()) << "read-write " << readWrite;
        EXPECT_FALSE(second.HasMap());
    }
    delete writer;
    // A file that is not there is missing, also in a folder that is not there.
    for (const std::string& missing : {tmp / "none.rsrc", tmp / "no\\such\\folder.rsrc"}) {
        TKRCountedPtr<IKRFile> f;
        KRNewFile(&f);
        f->SetFullPathName(missing.c_str(), false);
        TKRResourceFile none(f, false, false);
        EXPECT_EQ(KRErrFileNotFound, none.GetOpenError()) << missing;
    }
}

TEST_F(ResourceChangeTest, TwoTypeEntriesOfOneTypeKeepEveryResourceReachable)
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("AAAA"), 1, "one", {1});
    b.Add(FourCC("BBBB"), 5, {5});
    b.AddNamed(FourCC("CCCC"), 2, "two", {2, 2});
    Bytes image = b.Build();
    PutBE32(image, b.GetLayout().mapOffset + b.GetLayout().typeEntry[2], FourCC("AAAA"));

    TKRResourceFile* file = Open(image);
    EXPECT_EQ(2u, file->CountTypes());
    EXPECT_EQ(2u, file->CountResources(FourCC("AAAA")));
    std::vector<int16_t> ids;
    for (uint32_t i = 1; i <= 2; ++i) {
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, file->GetIndexedResource(FourCC("AAAA"), i, h, true));
        ids.push_back(h->GetId());
        h->Release();
    }
    EXPECT_EQ((std::vector<int16_t>{1, 2}), ids);
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("AAAA"), 2, h, true));
    EXPECT_EQ((Bytes{2, 2}), Bytes(h->GetData(), h->GetData() + h->GetSize()));
    h->Release();
    // Opening changed nothing on disk; a rewrite keeps both, under one entry.
    delete file;
    EXPECT_EQ(image, Disk());
    file = Reopen();
    ASSERT_EQ(KRNoErr, file->Write(nullptr));
    delete file;
    ResourceFileBuilder want;
    want.AddNamed(FourCC("AAAA"), 1, "one", {1});
    want.AddNamed(FourCC("AAAA"), 2, "two", {2, 2});
    want.Add(FourCC("BBBB"), 5, {5});
    EXPECT_EQ(want.Build(), Disk());
}

TEST_F(ResourceChangeTest, HandlesAreFoundAfterEditsMoveTheirReferences)
{
    TKRResourceFile* file = Open(GoldenSeveralTypes().Build());
    TKRResourceHandle* later = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 129, later, true));
    // Removing the first 'STR#' and adding resources moves the reference of 129.
    TKRResourceHandle* first = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 128, first, true));
    ASSERT_EQ(KRNoErr, first->Remove());
    first->Release();
    ASSERT_EQ(KRNoErr, file->AddResource(NewHandle(FourCC("AAAA"), 1, {1})));
    ASSERT_EQ(KRNoErr, file->AddResource(NewHandle(FourCC("STR#"), 5, {0, 0})));
    uint32_t t = 0, r = 0;
    ASSERT_EQ(KRNoErr, file->FindReference(later, &t, &r, nullptr));
    uint32_t type = 0;
    ASSERT_EQ(KRNoErr, file->GetIndexedType(type, t + 1));
    EXPECT_EQ(FourCC("STR#"), type);
    TKRResourceHandle* same = nullptr;
    ASSERT_EQ(KRNoErr, file->GetIndexedResource(FourCC("STR#"), r + 1, same, true));
    EXPECT_EQ(later, same);
    same->Release();
    EXPECT_EQ(KRNoErr, later->Release()); // the map lets go of it: no longer loaded
    TKRResourceHandle* fresh = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 129, fresh, false));
    EXPECT_FALSE(fresh->IsLoaded());
    fresh->Release();
    delete file;
}

} // namespace
