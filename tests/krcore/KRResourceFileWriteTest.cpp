// Writing resource files: the bytes of written files against layouts built from the
// format's tables, the progress steps, the temporary file, refusals, and failures
// injected at every step leaving the file and the map as they were.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFixedString.h"
#include "KRMemMgr.h"
#include "KRProgress.h"
#include "KRResourceFile.h"
#include "KRResourceFormat.h"
#include "KRResourceMap.h"
#include "support/KRFailingFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "support/ResourceFileReader.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Str(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// Shared by the tests below: gtest makes a new fixture object for each test, so `tmp` is a new
// folder object each time and the checks on tmp.Names() see what that test left behind.
class ResourceWriteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    // The failure tests install writer objects that live on their own stack. Clearing the pointer
    // here keeps the next test from writing through an object that no longer exists.
    void TearDown() override { KRSetResourceWriterFiles(nullptr); }

    // Puts the image on disk first and then opens it by path. The check is an EXPECT because
    // gtest's ASSERT macros need a function returning void. The caller deletes the result.
    TKRResourceFile* Open(const std::string& name, const std::vector<uint8_t>& image,
                          bool readWrite = true)
    {
        const std::string path = tmp / name;
        EXPECT_TRUE(KRWriteWholeFile(path, Str(image)));
        return OpenPath(path, readWrite);
    }
    // The constructor gives no result to test, so a caller that cares about a bad file asks
    // GetOpenError(). The local counted pointer lets go on return; from then on the file object
    // lives by the references others hold.
    static TKRResourceFile* OpenPath(const std::string& path, bool readWrite = true)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path.c_str(), false);
        return new TKRResourceFile(file, readWrite, false);
    }
    // Goes back to the disk by path, so a comparison sees the bytes that were stored and not what
    // the open TKRResourceFile has in memory.
    std::vector<uint8_t> Read(const std::string& name)
    {
        return Bytes(KRReadWholeFile(tmp / name));
    }

    KRTempFolder tmp;
};

// A detached handle with the given bytes.
TKRResourceHandle* NewHandle(uint32_t type, int16_t id, const std::vector<uint8_t>& data,
                             const char* name = nullptr)
{
    TKRString255 n(name);
    // A null `name` is passed on as null rather than as an empty string, because having no name
    // and having an empty one are different things in the map.
    TKRResourceHandle* h =
        new TKRResourceHandle(nullptr, uint32_t(data.size()), id, type, true, name ? &n : nullptr);
    // An empty vector may return a null data(), and memcpy must not get a null pointer even for
    // zero bytes.
    if (!data.empty())
        std::memcpy(h->GetData(), data.data(), data.size());
    // The handle still carries its creator's use. Once it has been added and then removed again,
    // that use has to be released separately from the use a lookup adds.
    return h;
}

// Forces a write without changing any resource.
void Touch(TKRResourceFile& file, uint32_t type, int16_t id)
{
    // The ASSERTs here leave this helper but not the test that called it; the test goes on with
    // the failure recorded. The last argument asks for the bytes to be loaded, so the later write
    // has them.
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file.GetResourceHere(type, id, h, true));
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    h->Release(); // stays loaded: it is changed
}

// The size adds up as 256 bytes of header, 14 of data (a 4-byte length word and 10 bytes) and 50
// of map. The map is 30 bytes up to the first type entry, 8 for that entry and 12 for one
// reference.
TEST_F(ResourceWriteTest, OneTypeWithOneTenByteResourceIs320Bytes)
{
    const std::string path = tmp / "example.rsrc";
    {
        // The inner block drops this file pointer before the same path is opened again through
        // OpenPath.
        TKRCountedPtr<IKRFile> f;
        KRNewFile(&f);
        f->SetFullPathName(path.c_str(), false);
        ASSERT_EQ(KRNoErr, TKRResourceFile::CreateEmpty(f, FourCC("TORV"), FourCC("dat ")));
    }
    TKRResourceFile* file = OpenPath(path);
    ASSERT_EQ(KRNoErr,
              file->AddResource(NewHandle(FourCC("DATA"), 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})));
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    const std::vector<uint8_t> written = Read("example.rsrc");
    ASSERT_EQ(320u, written.size());
    // Header and its copy.
    for (uint32_t at : {0u, 270u}) {
        // The four words are data offset, map offset, data length and map length. With 14 bytes of
        // data the map starts at 256 + 14 = 270, and it begins with a copy of these same words.
        EXPECT_EQ(256u, GetBE32(written, at + 0));
        EXPECT_EQ(270u, GetBE32(written, at + 4));
        EXPECT_EQ(14u, GetBE32(written, at + 8));
        EXPECT_EQ(50u, GetBE32(written, at + 12));
    }
    for (uint32_t i = 16; i < 256; ++i)
        ASSERT_EQ(0, written[i]) << i;
    EXPECT_EQ(10u, GetBE32(written, 256)); // the record's length word
    // Byte 9 of the data, found after the record's 4-byte length word.
    EXPECT_EQ(9, written[256 + 4 + 9]);
    // Offsets inside the map: the type list starts at 28 and the name list at 50. Since 50 is also
    // the map's length, the name list is empty.
    EXPECT_EQ(28, GetBE16(written, 270 + 24));
    EXPECT_EQ(50, GetBE16(written, 270 + 26));
    EXPECT_EQ(0, GetBE16(written, 270 + 28)); // one type
    EXPECT_EQ(FourCC("DATA"), GetBE32(written, 270 + 30));
    // Counts are stored less one, so 0 stands for one resource of this type, just as the 0 at 28
    // stands for one type.
    EXPECT_EQ(0, GetBE16(written, 270 + 34));
    // Reference lists are located from the start of the type list, not of the map: 28 + 10 = 38,
    // which is where the ID is checked next.
    EXPECT_EQ(10, GetBE16(written, 270 + 36));
    EXPECT_EQ(7, GetBE16(written, 270 + 38));
    // 0xFFFF in the name offset marks a resource without a name. Offset 0 would point at the first
    // name in the list.
    EXPECT_EQ(0xFFFF, GetBE16(written, 270 + 40));
    EXPECT_EQ(0u, GetBE32(written, 270 + 42)); // changed bit clear, data offset 0
    EXPECT_EQ(0u, GetBE32(written, 270 + 46));

    ResourceFileBuilder b;
    b.Add(FourCC("DATA"), 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Compares the whole file, which also covers the bytes the single checks above skip. Those
    // checks pin down the builder's own layout, which later tests rely on.
    EXPECT_EQ(b.Build(), written);
    EXPECT_FALSE(file->IsMapChanged());
    delete file;
}

// Opens images laid out in different ways, forces a rewrite and expects the same default layout
// from all of them. Reading must follow the stored offsets, while writing must not carry the old
// arrangement over.
TEST_F(ResourceWriteTest, WrittenFilesMatchTheLayoutBuiltFromTheTables)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*knob)(ResourceFileBuilder&);
    } cases[] = {
        {"this system's layout", [](ResourceFileBuilder&) {}},
        {"data area not at 256", [](ResourceFileBuilder& b) { b.gapAfterHeader = 40; }},
        {"map before data, gaps, reversed",
         [](ResourceFileBuilder& b) {
             // Everything set from here on is legal to read but differs from what the writer
             // produces. After the rewrite the order, gaps, moved type list, blank header copy and
             // trailing bytes are gone; the reserved header fill stays.
             b.mapBeforeData = true;
             b.gapBetweenRegions = 5;
             b.gapBetweenRecords = 3;
             b.recordsReversed = true;
             b.refListsReversed = true;
             b.namesReversed = true;
             b.typeListOffset = 32;
             b.headerReservedFill = 0x5A;
             b.headerCopyZero = true;
             b.trailingBytes = 11;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        ResourceFileBuilder in = GoldenSeveralTypes();
        // These three values belong to the map itself and must survive the rewrite, so `out` is
        // given the same ones below. Distinct values make a swapped or cleared field visible.
        in.mapReserved = 0x01020304;
        in.fileReference = 0xBEEF;
        in.mapAttributes = 0x0080;
        c.knob(in);
        const std::string name = "golden" + std::to_string(n++) + ".rsrc";
        TKRResourceFile* file = Open(name, in.Build());
        ASSERT_EQ(KRNoErr, file->GetOpenError()) << c.what;
        Touch(*file, FourCC("TEXT"), 1000);
        ASSERT_EQ(KRNoErr, file->Update(nullptr)) << c.what;

        // What this system writes: the default layout, the same kept words and header
        // bytes 16 to 255.
        ResourceFileBuilder out = GoldenSeveralTypes();
        out.mapReserved = 0x01020304;
        out.fileReference = 0xBEEF;
        out.mapAttributes = 0x0080;
        // 0x5A in the third case and the builder's default in the others: the fill is taken from
        // the input because the writer keeps those header bytes.
        out.headerReservedFill = in.headerReservedFill;
        EXPECT_EQ(out.Build(), Read(name)) << c.what;

        // The map in memory now describes the written file: lookups still work.
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 129, h, true)) << c.what;
        // This record can sit at another offset than in the image that was opened. An offset left
        // over from before the write would load other bytes than {0, 1, 1, 'a'}.
        EXPECT_EQ(4u, h->GetSize());
        EXPECT_EQ('a', h->GetData()[3]);
        h->Release();
        delete file;
        // The temporary file must be gone after a successful write, leaving just the target.
        EXPECT_EQ(std::vector<std::string>{name}, tmp.Names()) << c.what;
        // Removed so that the folder check of the next case finds its own file alone.
        DeleteFileA((tmp / name).c_str());
    }
}

TEST_F(ResourceWriteTest, EmptyFileRewrittenIsThe286Bytes)
{
    TKRResourceFile* file = Open("empty.rsrc", ResourceFileBuilder().Build());
    // Write() is called directly because nothing has changed, and Update() would then leave the
    // file alone. The result is the 256-byte header plus a 30-byte map with no type entries.
    ASSERT_EQ(KRNoErr, file->Write(nullptr));
    EXPECT_EQ(ResourceFileBuilder().Build(), Read("empty.rsrc"));
    EXPECT_EQ(286u, Read("empty.rsrc").size());
    delete file;
}

TEST_F(ResourceWriteTest, NothingChangedWritesNothing)
{
    std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    image.push_back(0x77); // a byte after the map, which a rewrite would drop
    TKRResourceFile* file = Open("same.rsrc", image);
    TKRResourceHandle* h = nullptr;
    // Loading and releasing a resource must not count as a change.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
    h->Release();
    EXPECT_EQ(KRNoErr, file->Update(nullptr));
    delete file; // the destructor's update has nothing to do either
    EXPECT_EQ(image, Read("same.rsrc"));
    EXPECT_EQ(std::vector<std::string>{"same.rsrc"}, tmp.Names());
}

// The first case leaves the data area right after the header, the second moves it by 24 bytes. The
// header bytes have to be kept in both, even though the rewrite closes the gap.
TEST_F(ResourceWriteTest, HeaderBytesAfterItsFourWordsStayAsTheFileHadThem)
{
    // What a file's program keeps in the header: text, and bytes up to the last one.
    const std::string kept = "The program that made this file keeps a sentence here.";
    struct Case {
        const char* what;
        uint32_t gapAfterHeader;
    } cases[] = {{"this system's layout", 0}, {"data area after a gap", 24}};
    int n = 0;
    for (const Case& c : cases) {
        ResourceFileBuilder b = GoldenSeveralTypes();
        b.gapAfterHeader = c.gapAfterHeader;
        std::vector<uint8_t> image = b.Build();
        std::copy(kept.begin(), kept.end(), image.begin() + 16);
        // The sentence ends well before byte 128, so these two values check the rest of the area,
        // including its last byte. Both have the top bit set and would suffer from being handled
        // as text.
        image[128] = 0x80;
        image[255] = 0xFF;
        const std::string name = "kept" + std::to_string(n++) + ".rsrc";
        TKRResourceFile* file = Open(name, image);
        ASSERT_EQ(KRNoErr, file->GetOpenError()) << c.what;
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
        ASSERT_EQ(KRNoErr, h->MarkChanged());
        // SetData is handed a block from KRAllocate and the test does not free it afterwards.
        void* block = KRAllocate(2);
        std::memcpy(block, "hi", 2);
        h->SetData(block, 2);
        h->Release();
        ASSERT_EQ(KRNoErr, file->Update(nullptr)) << c.what;
        delete file;

        const std::vector<uint8_t> written = Read(name);
        ASSERT_GE(written.size(), 256u);
        EXPECT_TRUE(std::equal(image.begin() + 16, image.begin() + 256, written.begin() + 16))
            << c.what;
        const ResourceFileImage original = ReadResourceFile(image);
        // The whole file is compared, not just the edited resource: 'TEXT' 1000 may differ in its
        // data and nothing else may. Its attributes are expected as 0x20, without the changed bit
        // that MarkChanged set in memory.
        EXPECT_TRUE(SavedWithOnly(
            original, ReadResourceFile(written),
            {{{FourCC("TEXT"), 1000}, MakeReadResource(FourCC("TEXT"), 1000, {'h', 'i'}, 0x20)}}))
            << c.what;
    }
}

TEST_F(ResourceWriteTest, ARestoredMapUndoesEditsThatWereNotWritten)
{
    const std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    TKRResourceFile* file = Open("restored.rsrc", image);
    TKRResourceHandle* held = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, held, true));
    uint8_t* copy = file->CopyMap();
    ASSERT_NE(copy, nullptr);
    // Taken now, because `copy` is given to RestoreMap below and must not be read after that.
    const std::vector<uint8_t> before(copy, copy + KRResMapLength(copy));

    // Edits of every kind: a removal, a rename, a changed resource, an added one.
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 128, h, true));
    ASSERT_EQ(KRNoErr, h->Remove());
    h->Release();
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1001, h, true));
    TKRString255 other("Other");
    ASSERT_EQ(KRNoErr, h->SetInfo(1002, &other));
    h->Release();
    // `held` is in use and marked changed when the map is put back, so this covers a handle whose
    // entry in the map is replaced under it.
    ASSERT_EQ(KRNoErr, held->MarkChanged());
    ASSERT_EQ(KRNoErr, file->AddResource(NewHandle(FourCC("snd "), 5, {9, 9}, "beep")));
    EXPECT_TRUE(file->IsMapChanged());

    file->RestoreMap(copy, false);
    EXPECT_FALSE(file->IsMapChanged());
    uint8_t* again = file->CopyMap();
    EXPECT_EQ(std::vector<uint8_t>(again, again + KRResMapLength(again)), before);
    // The block from CopyMap is the caller's to free. The first one, `copy`, was handed to
    // RestoreMap and is not freed here.
    KRFree(again);
    // The held handle lives on by itself; lookups load from the file again.
    EXPECT_TRUE(held->IsDetached());
    EXPECT_EQ(Str(std::vector<uint8_t>(held->GetData(), held->GetData() + held->GetSize())),
              "hello");
    held->Release();
    // The removed resource is back with its 10 bytes, while the added 'snd ' below is unknown
    // again.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 128, h, true));
    EXPECT_EQ(10u, h->GetSize());
    h->Release();
    EXPECT_NE(KRNoErr, file->GetResourceHere(FourCC("snd "), 5, h, true));
    EXPECT_EQ(KRNoErr, file->Update(nullptr));
    delete file;
    EXPECT_EQ(image, Read("restored.rsrc")) << "nothing left to write";
}

// Combines a removal, a longer name, new data of another size and a new type in one write. Offsets
// of records, reference lists and names all shift, so the result is compared with a file built
// from nothing.
TEST_F(ResourceWriteTest, EditsAreWrittenCompacted)
{
    TKRResourceFile* file = Open("edits.rsrc", GoldenSeveralTypes().Build());
    TKRResourceHandle* h = nullptr;
    // Remove 'STR#' 128 "Messages": sets mapChanged only.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 128, h, true));
    ASSERT_EQ(KRNoErr, h->Remove());
    EXPECT_TRUE(h->IsDetached());
    EXPECT_TRUE(file->IsMapChanged());
    h->Release(); // detached: deleted
    // Rename 'TEXT' 1001 to a longer name, give 'ICON' 0 new bytes, add one.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1001, h, true));
    TKRString255 longer("Read Me First");
    ASSERT_EQ(KRNoErr, h->SetInfo(1002, &longer));
    h->Release();
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("ICON"), 0, h, true));
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    void* block = KRAllocate(3);
    std::memcpy(block, "new", 3);
    h->SetData(block, 3);
    h->Release();
    ASSERT_EQ(KRNoErr, file->AddResource(NewHandle(FourCC("snd "), 5, {9, 9}, "beep")));
    ASSERT_EQ(KRNoErr, file->Update(nullptr));

    // Written in map order, names compacted; the empty name of -128 stays a name.
    std::vector<uint8_t> got = Read("edits.rsrc");
    // The order of the calls matters: the builder's types and resources must come in map order,
    // with the added 'snd ' type at the end. The renamed resource keeps its place although its ID
    // went from 1001 to 1002.
    ResourceFileBuilder want2;
    want2.AddNamed(FourCC("STR#"), -128, "", {0, 0}, 0x08);
    want2.Add(FourCC("STR#"), 129, {0, 1, 1, 'a'});
    want2.Add(FourCC("TEXT"), 1000, {'h', 'e', 'l', 'l', 'o'}, 0x20);
    want2.AddNamed(FourCC("TEXT"), 1002, "Read Me First", {'x'}, 0x24);
    want2.Add(FourCC("ICON"), 0, {'n', 'e', 'w'}, 0x04);
    want2.AddNamed(FourCC("snd "), 5, "beep", {9, 9});
    EXPECT_EQ(want2.Build(), got);
    delete file;
}

class RecordingProgress : public TKRProgress {
public:
    std::vector<uint32_t> shown;
    // Records the value and returns 0, with which the write runs through to its end.
    KRErr ShowProgress(uint32_t value) override
    {
        shown.push_back(value);
        return 0;
    }
};

// The first half is the fixed steps 0, 25 and 50; the second half is shared out as two steps per
// type, shown without fractions. Three types give steps of 50 / 6: 58, 66, 75, 83, 91, 100. Six
// types end at 99, so a progress display must not wait for 100 to know that the write is over.
TEST_F(ResourceWriteTest, ProgressSteps)
{
    struct Case {
        uint32_t types;
        std::vector<uint32_t> expected;
    } cases[] = {
        {3, {0, 25, 50, 58, 66, 75, 83, 91, 100}},
        {6, {0, 25, 50, 54, 58, 62, 66, 70, 75, 79, 83, 87, 91, 95, 99}},
        {1, {0, 25, 50, 75, 100}},
    };
    for (const Case& c : cases) {
        ResourceFileBuilder b;
        // The last character of a FourCC is its lowest byte, so adding t gives the distinct types
        // TYP0, TYP1 and so on.
        for (uint32_t t = 0; t < c.types; ++t)
            b.Add(FourCC("TYP0") + t, 1, {uint8_t(t)});
        const std::string name = "progress" + std::to_string(c.types) + ".rsrc";
        TKRResourceFile* file = Open(name, b.Build());
        RecordingProgress progress;
        ASSERT_EQ(KRNoErr, file->Write(&progress));
        EXPECT_STREQ("Writing resource file", progress.GetTitle().GetCString());
        EXPECT_EQ(100u, progress.GetTotal());
        EXPECT_EQ(c.expected, progress.shown) << c.types << " types";
        delete file;
    }
}

TEST_F(ResourceWriteTest, TemporaryNamesInUseAreSkipped)
{
    TKRResourceFile* file = Open("busy.rsrc", GoldenSeveralTypes().Build());
    // Files named like the next temporary files, as a write in the same tick from
    // another file of this folder would leave them for a moment.
    const int32_t now = int32_t(GetTickCount() >> 4);
    std::vector<std::string> taken;
    for (int32_t k = -2; k < 200; ++k) {
        taken.push_back("Tmp" + std::to_string(now + k) + ".rsrc");
        ASSERT_TRUE(KRWriteWholeFile(tmp / taken.back(), "keep"));
    }
    Touch(*file, FourCC("ICON"), 0);
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    // Two writes in one tick: the second one does not meet the first one's file.
    Touch(*file, FourCC("ICON"), 0);
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    Touch(*file, FourCC("ICON"), 0);
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    // The writer must neither overwrite nor delete a file it did not create, even when the name is
    // one it would have picked.
    for (const std::string& n : taken)
        EXPECT_EQ("keep", KRReadWholeFile(tmp / n)) << n;
    std::vector<std::string> want = taken;
    want.push_back("busy.rsrc");
    // Sorted as text to match the order of Names(). The numbers were added in counting order,
    // which differs from text order where the count of digits changes.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, tmp.Names());
    EXPECT_EQ(GoldenSeveralTypes().Build(), Read("busy.rsrc"));
    delete file;
}

TEST_F(ResourceWriteTest, ReadOnlyFileIsNotWritten)
{
    const std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    TKRResourceFile* file = Open("ro.rsrc", image, false);
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
    // Marking succeeds on a read-only file, since it touches memory alone. The refusal comes from
    // Update(), which must leave the map with the mark still in it.
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    // The map starts with a copy of the file header, so the word at 12 is the map's own length.
    const std::vector<uint8_t> mapBefore(file->GetMap(),
                                         file->GetMap() + KRResGet32(file->GetMap(), 12));
    EXPECT_NE(KRNoErr, file->Update(nullptr));
    EXPECT_EQ(mapBefore, std::vector<uint8_t>(file->GetMap(), file->GetMap() + mapBefore.size()));
    EXPECT_EQ(image, Read("ro.rsrc"));
    EXPECT_EQ(std::vector<std::string>{"ro.rsrc"}, tmp.Names());
    h->Release();
    // The resource is still marked changed here, so the destructor meets an unwritten change and
    // must leave the file alone as well.
    delete file;
    EXPECT_EQ(image, Read("ro.rsrc"));
}

// GetDataSizes answers for a whole type at once, GetDataSize for one handle. The test holds the
// two against each other for all types in the file.
TEST_F(ResourceWriteTest, DataSizesOfATypeAreThoseOfEachResource)
{
    // Records across several read windows, in an order other than the map's, and one
    // without data.
    ResourceFileBuilder b = GoldenSeveralTypes();
    b.recordsReversed = true;
    // Sizes grow from 1500 to 60000 bytes, about 1.2 MB together, which puts the length words far
    // apart in the file.
    for (int16_t id = 1; id <= 40; ++id)
        b.Add(FourCC("Wide"), id, std::vector<uint8_t>(size_t(id) * 1500, uint8_t(id)));
    b.AddWithoutData(FourCC("Wide"), 41);
    TKRResourceFile* file = Open("sizes.rsrc", b.Build(), false);
    ASSERT_EQ(file->GetOpenError(), KRNoErr);
    for (uint32_t t = 1; t <= file->CountTypes(); ++t) {
        uint32_t type = 0;
        file->GetIndexedType(type, t);
        const uint32_t count = file->CountResources(type);
        // Filled with a size no record here has, so that an entry the call passed over stands out.
        std::vector<uint32_t> sizes(count, 0xFFFFFFFF);
        ASSERT_EQ(file->GetDataSizes(type, sizes.data(), count), KRNoErr);
        for (uint32_t r = 1; r <= count; ++r) {
            TKRResourceHandle* h = nullptr;
            // Indexes start at 1, hence the r - 1 below. The handle is fetched without loading its
            // data, so the size has to be found without the bytes in memory.
            ASSERT_EQ(file->GetIndexedResource(type, r, h, false), KRNoErr);
            uint32_t one = 0xFFFFFFFF;
            EXPECT_EQ(file->GetDataSize(h, one), KRNoErr);
            EXPECT_EQ(sizes[r - 1], one) << type << " " << r;
            h->Release();
        }
    }
    uint32_t none = 7;
    EXPECT_EQ(file->GetDataSizes(FourCC("None"), &none, 1), KRErrResourceNotFound);
    delete file;
}

TEST_F(ResourceWriteTest, WithWriteOnCloseOffDeletingLeavesTheFile)
{
    const std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    for (bool write : {false, true}) {
        const std::string name = write ? "written.rsrc" : "kept.rsrc";
        TKRResourceFile* file = Open(name, image);
        EXPECT_TRUE(file->WritesOnClose()) << "on by default";
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
        ASSERT_EQ(KRNoErr, file->RemoveResource(h));
        h->Release();
        // The flag is set after the removal, so in both passes the map has a change waiting.
        // Whether it is stored depends on the destructor alone, as Update() is not called.
        file->SetWriteOnClose(write);
        delete file;
        if (write)
            EXPECT_NE(image, Read(name)) << "the removal written";
        else
            EXPECT_EQ(image, Read(name)) << "the map's change never reaches the file";
    }
}

// A reference packs the attributes and the data offset into one 32-bit word, leaving 24 bits for
// the offset. A record that starts behind 0x1000000 bytes of data cannot be expressed, whatever
// its own size.
TEST_F(ResourceWriteTest, LayoutThatCannotBeWrittenIsRefusedBeforeWriting)
{
    const std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    TKRResourceFile* file = Open("limits.rsrc", image);
    // 16 MiB of data before the next record: its offset would need 25 bits.
    TKRResourceHandle* big = NewHandle(FourCC("BIG "), 1, {});
    // The handle is created empty and then given the block, which avoids building a 16 MiB vector
    // just to copy it.
    big->SetData(KRAllocateZeroed(1, 0x1000000), 0x1000000);
    ASSERT_EQ(KRNoErr, file->AddResource(big));
    ASSERT_EQ(KRNoErr, file->AddResource(NewHandle(FourCC("BIG "), 2, {1})));
    EXPECT_EQ(KRErrResourceLayoutLimit, file->Update(nullptr));
    EXPECT_EQ(image, Read("limits.rsrc"));
    EXPECT_EQ(std::vector<std::string>{"limits.rsrc"}, tmp.Names());
    // Without the second record the same data fits: the last record may start
    // anywhere below 0xFFFFFF.
    TKRResourceHandle* second = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("BIG "), 2, second, true));
    // The refused update must leave the file object usable: the same map is edited further and
    // then written.
    ASSERT_EQ(KRNoErr, file->RemoveResource(second));
    second->Release(); // the lookup's use
    second->Release(); // the creator's: now detached, it goes
    EXPECT_EQ(KRNoErr, file->Update(nullptr));
    delete file;
}

// A writer whose temporary file fails at the Nth write, or whose replacement fails.
class FailingWriterFiles : public TKRResourceWriterFiles {
public:
    // Counted from 1 for each temporary file; 0 lets all writes through.
    uint32_t failWriteAt = 0;
    bool failReplace = false;
    uint32_t writesSeen = 0;
    // Not a counted reference. It may be used while the writer still holds the file, as it does
    // during Replace, and not after that.
    KRFailingFile* last = nullptr;
    void NewFile(TKRCountedPtr<IKRFile>* file) override
    {
        KRFailingFile* f = new KRFailingFile;
        f->failWriteAt = failWriteAt;
        *file = f; // the cell's reference
        // The new object starts with one reference and the assignment adds another. Dropping the
        // first leaves the cell as the sole owner.
        f->Release();
        last = f;
    }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        // The count is saved here because all writes are done at this point and the temporary file
        // object may not outlast the replacement.
        if (last)
            writesSeen = last->writes;
        if (failReplace)
            return KRErrAccessDenied;
        return TKRResourceWriterFiles::Replace(target, replacement);
    }
};

std::vector<uint8_t> MapCopy(const TKRResourceFile& f)
{
    // The length comes from the map's own header copy. The braces pick the vector's range
    // constructor, because pointers cannot be list elements of type uint8_t.
    return {f.GetMap(), f.GetMap() + KRResGet32(f.GetMap(), KRResHeaderMapLength)};
}

// A first run without failures counts the writes, then the same update is repeated with a failure
// at each of them in turn and once more at the replacement. After each failure the folder, the
// file and the map must be as before.
TEST_F(ResourceWriteTest, FailuresAtEveryStepLeaveFileAndMapAsTheyWere)
{
    ResourceFileBuilder b = GoldenSeveralTypes();
    // Forty records of 3000 to 4950 bytes, so that the data does not go out in a few writes and
    // there are failures to inject in the middle of it.
    for (int i = 0; i < 40; ++i)
        b.Add(FourCC("MANY"), int16_t(i), std::vector<uint8_t>(3000 + i * 50, uint8_t(i)));
    b.recordsReversed = true;
    const std::vector<uint8_t> image = b.Build();

    // A clean run counts the writes to the temporary file.
    FailingWriterFiles counting;
    KRSetResourceWriterFiles(&counting);
    {
        TKRResourceFile* file = Open("count.rsrc", image);
        Touch(*file, FourCC("TEXT"), 1000);
        ASSERT_EQ(KRNoErr, file->Update(nullptr));
        delete file;
        DeleteFileA((tmp / "count.rsrc").c_str());
    }
    const uint32_t writes = counting.writesSeen;
    // Guards the test itself: with too few writes the loop below would prove little.
    ASSERT_GT(writes, 5u);

    struct Failure {
        uint32_t writeAt;
        bool replace;
    };
    std::vector<Failure> failures;
    for (uint32_t n = 1; n <= writes; ++n)
        failures.push_back({n, false});
    // All writes succeed here and the replacement fails, which leaves a complete temporary file
    // that has to be removed.
    failures.push_back({0, true});
    for (const Failure& f : failures) {
        FailingWriterFiles failing;
        failing.failWriteAt = f.writeAt;
        failing.failReplace = f.replace;
        KRSetResourceWriterFiles(&failing);
        TKRResourceFile* file = Open("victim.rsrc", image);
        TKRResourceHandle* held = nullptr;
        // Loaded before the failing update and held across it. Its size, 3000 + 7 * 50 = 3350, is
        // checked afterwards.
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("MANY"), 7, held, true));
        Touch(*file, FourCC("TEXT"), 1000);
        const std::vector<uint8_t> mapBefore = MapCopy(*file);
        EXPECT_NE(KRNoErr, file->Update(nullptr)) << "write " << f.writeAt;
        EXPECT_EQ(mapBefore, MapCopy(*file)) << "write " << f.writeAt;
        EXPECT_EQ(image, Read("victim.rsrc")) << "write " << f.writeAt;
        EXPECT_EQ(std::vector<std::string>{"victim.rsrc"}, tmp.Names()) << "write " << f.writeAt;
        // The resources still load from the untouched file.
        EXPECT_EQ(3350u, held->GetSize());
        held->Release();
        TKRResourceHandle* h = nullptr;
        // Not loaded before, so its 4950 bytes are fetched now, through a map whose offsets must
        // still fit the old file.
        ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("MANY"), 39, h, true));
        EXPECT_EQ(std::vector<uint8_t>(3000 + 39 * 50, 39),
                  std::vector<uint8_t>(h->GetData(), h->GetData() + h->GetSize()));
        h->Release();
        // The file is closed without the destructor's write reaching the disk.
        KRSetResourceWriterFiles(&failing);
        // The change is still pending, so the destructor tries to write again. It gets a new
        // temporary file that fails at the same step, which is why `failing` has to be installed
        // and alive until here.
        delete file;
        EXPECT_EQ(image, Read("victim.rsrc"));
        DeleteFileA((tmp / "victim.rsrc").c_str());
    }
}

TEST_F(ResourceWriteTest, ReadFailureWhileCopyingResourcesLeavesTheFile)
{
    const std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    const std::string path = tmp / "reads.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(path, Str(image)));
    // The test keeps its own reference, so it can set failures and read counters while the
    // resource file uses the object. That reference is released last, after the resource file is
    // deleted.
    KRFailingFile* own = new KRFailingFile;
    own->SetFullPathName(path.c_str(), false);
    TKRResourceFile* file = new TKRResourceFile(own, true, false);
    ASSERT_EQ(KRNoErr, file->GetOpenError());
    Touch(*file, FourCC("ICON"), 0);
    const std::vector<uint8_t> mapBefore = MapCopy(*file);
    // Count the reads of a clean write of the same file, then fail each one.
    uint32_t readsOfAWrite = 0;
    {
        const std::string twin = tmp / "twin.rsrc";
        ASSERT_TRUE(KRWriteWholeFile(twin, Str(image)));
        KRFailingFile* counter = new KRFailingFile;
        counter->SetFullPathName(twin.c_str(), false);
        TKRResourceFile* clean = new TKRResourceFile(counter, true, false);
        // Touched just like the main file, so that both writes start from the same state and the
        // count of reads carries over.
        Touch(*clean, FourCC("ICON"), 0);
        // Opening the file and loading the icon have already read from it; the difference leaves
        // the reads of the update.
        const uint32_t before = counter->reads;
        ASSERT_EQ(KRNoErr, clean->Update(nullptr));
        readsOfAWrite = counter->reads - before;
        delete clean;
        counter->Release();
        DeleteFileA(twin.c_str());
    }
    ASSERT_GE(readsOfAWrite, 1u);
    for (uint32_t k = 1; k <= readsOfAWrite; ++k) {
        // The failing read is given as a total since the object was made, so k is added to the
        // reads done so far. The object is used again in each round and its count keeps growing.
        own->failReadAt = own->reads + k;
        // The error of the failed read has to reach the caller unchanged.
        EXPECT_EQ(KRErrDiskFull, file->Update(nullptr)) << "read " << k;
        EXPECT_EQ(mapBefore, MapCopy(*file)) << "read " << k;
        EXPECT_EQ(image, Read("reads.rsrc")) << "read " << k;
        EXPECT_EQ(std::vector<std::string>{"reads.rsrc"}, tmp.Names()) << "read " << k;
    }
    own->failReadAt = 0;
    // Once reads work again the same file writes.
    EXPECT_EQ(KRNoErr, file->Update(nullptr));
    EXPECT_EQ(GoldenSeveralTypes().Build(), Read("reads.rsrc"));
    delete file;
    own->Release();
}

TEST_F(ResourceWriteTest, ThousandsOfResourcesChangeOnlyWhereTheyWereChanged)
{
    ResourceFileBuilder b;
    for (int i = 0; i < 2500; ++i) {
        // Lengths run from 0 to 36 and repeat, so the file has many empty records among the
        // others.
        std::vector<uint8_t> data(i % 37, uint8_t(i * 7));
        if (i % 5 == 0)
            b.AddNamed(FourCC(i % 2 ? "ODD " : "EVEN"), int16_t(i), "n" + std::to_string(i), data);
        else
            b.Add(FourCC(i % 2 ? "ODD " : "EVEN"), int16_t(i), data);
    }
    TKRResourceFile* file = Open("big.rsrc", b.Build());
    ASSERT_EQ(KRNoErr, file->GetOpenError());
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("EVEN"), 1000, h, true));
    ASSERT_EQ(KRNoErr, h->MarkChanged());
    void* block = KRAllocate(2);
    std::memcpy(block, "zz", 2);
    h->SetData(block, 2);
    h->Release();
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("ODD "), 1001, h, true));
    ASSERT_EQ(KRNoErr, h->Remove());
    h->Release();
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    delete file;

    // Opened anew from the disk, so the checks below do not depend on the map the first object had
    // in memory.
    file = OpenPath(tmp / "big.rsrc");
    ASSERT_EQ(KRNoErr, file->GetOpenError());
    EXPECT_EQ(1250u, file->CountResources(FourCC("EVEN")));
    EXPECT_EQ(1249u, file->CountResources(FourCC("ODD ")));
    for (const TestResource& r : b.Resources()) {
        // The loop counter serves as the ID, so no ID occurs under both types and testing it alone
        // is enough.
        if (r.id == 1001) {
            EXPECT_EQ(KRErrResourceNotFound, file->GetResourceHere(r.type, r.id, h, true));
            continue;
        }
        ASSERT_EQ(KRNoErr, file->GetResourceHere(r.type, r.id, h, true)) << r.id;
        const std::vector<uint8_t> want = r.id == 1000 ? std::vector<uint8_t>{'z', 'z'} : r.data;
        EXPECT_EQ(want, std::vector<uint8_t>(h->GetData(), h->GetData() + h->GetSize())) << r.id;
        // For a resource without a name both sides are the empty string, so this does not tell a
        // missing name from an empty one.
        EXPECT_EQ(r.name, std::string(h->GetName().GetCString())) << r.id;
        h->Release();
    }
    delete file;
}

TEST_F(ResourceWriteTest, HandlesStayValidAcrossAWrite)
{
    TKRResourceFile* file = Open("held.rsrc", GoldenSeveralTypes().Build());
    TKRResourceHandle* held = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("STR#"), 128, held, true));
    TKRResourceHandle* noBytes = nullptr;
    // Fetched without its bytes, unlike `held`. When they are loaded after the write, the handle's
    // place in the new file has to be used.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, noBytes, false));
    Touch(*file, FourCC("ICON"), 0);
    ASSERT_EQ(KRNoErr, file->Update(nullptr));
    // Same handles, still in the map, bytes as before.
    EXPECT_EQ(file, held->GetOwner());
    EXPECT_EQ(KRNoErr, file->FindReference(held, nullptr, nullptr, nullptr));
    EXPECT_EQ(10u, held->GetSize());
    TKRResourceHandle* again = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, again, true));
    // A lookup returns the handle that is already in the map rather than a second one, and it
    // fills in the bytes of the first holder's handle too.
    EXPECT_EQ(noBytes, again);
    EXPECT_EQ("hello", std::string(again->GetData(), again->GetData() + again->GetSize()));
    again->Release();
    noBytes->Release();

    // SaveAs keeps the map and its handles too.
    TKRCountedPtr<IKRFile> copy;
    KRNewFile(&copy);
    copy->SetFullPathName((tmp / "copy.rsrc").c_str(), false);
    // With true as the second argument the source is gone afterwards: the folder holds copy.rsrc
    // and no held.rsrc.
    ASSERT_EQ(KRNoErr, file->SaveAs(copy, true, nullptr));
    EXPECT_EQ(GoldenSeveralTypes().Build(), Read("copy.rsrc"));
    EXPECT_EQ(std::vector<std::string>{"copy.rsrc"}, tmp.Names());
    EXPECT_EQ(KRNoErr, file->FindReference(held, nullptr, nullptr, nullptr));
    ASSERT_EQ(KRNoErr, held->MarkChanged());
    ASSERT_EQ(KRNoErr, file->Update(nullptr)); // writes the new file
    EXPECT_EQ(GoldenSeveralTypes().Build(), Read("copy.rsrc"));
    held->Release();
    delete file;
}

TEST_F(ResourceWriteTest, FailedCopyOfSaveAsLeavesTheSource)
{
    const std::vector<uint8_t> image = GoldenSeveralTypes().Build();
    const std::string path = tmp / "src.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(path, Str(image)));
    KRFailingFile* own = new KRFailingFile;
    own->SetFullPathName(path.c_str(), false);
    TKRResourceFile* file = new TKRResourceFile(own, true, false);
    // SaveAs copies the file through this object, so the failure hits before the destination is in
    // place.
    own->failCopy = true;
    TKRCountedPtr<IKRFile> dest;
    KRNewFile(&dest);
    dest->SetFullPathName((tmp / "dest.rsrc").c_str(), false);
    EXPECT_EQ(KRErrDiskFull, file->SaveAs(dest, true, nullptr));
    EXPECT_EQ(image, Read("src.rsrc"));
    // Neither a partial destination nor a temporary file may remain.
    EXPECT_EQ(std::vector<std::string>{"src.rsrc"}, tmp.Names());
    TKRResourceHandle* h = nullptr;
    // The resource file must still be tied to the source, from which these 5 bytes are loaded.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
    EXPECT_EQ(5u, h->GetSize());
    h->Release();
    delete file;
    own->Release();
}

} // namespace
