// Resource files on disk: opening, listing, the chain of open files per thread, the
// recorded list, lookups and the empty file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFixedString.h"
#include "KRResourceFile.h"
#include "KRResourceFormat.h"
#include "KRThreadLocal.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// KRStartResourceFiles runs once for the whole suite, so the recorded list carries over from test
// to test. Tests that count records therefore compare with a count taken at their own start.
class ResourceFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }

    // Writes the image under name and opens it.
    TKRResourceFile* Open(const std::string& name, const std::vector<uint8_t>& image,
                          bool readWrite = false, bool preload = false)
    {
        const std::string path = tmp / name;
        EXPECT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end())));
        return OpenPath(path, readWrite, preload);
    }
    // The caller owns the returned object and deletes it. A failed open does not throw: the object
    // still comes back and GetOpenError holds the reason. A successful open also makes the file
    // the thread's current one.
    static TKRResourceFile* OpenPath(const std::string& path, bool readWrite = false,
                                     bool preload = false)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path.c_str(), false);
        return new TKRResourceFile(file, readWrite, preload);
    }

    KRTempFolder tmp;
};

// One resource as a file lists it.
struct Listed {
    uint32_t type;
    int16_t id;
    std::string name;
    uint32_t attributes;
    std::vector<uint8_t> data;
    bool operator==(const Listed& o) const
    {
        return type == o.type && id == o.id && name == o.name && attributes == o.attributes &&
               data == o.data;
    }
};

// Lets a failed EXPECT_EQ print readable entries. The base is set back to decimal right after the
// type, so the id and sizes are not printed in hex.
std::ostream& operator<<(std::ostream& os, const Listed& l)
{
    return os << std::hex << l.type << std::dec << "/" << l.id << "/'" << l.name << "'/"
              << l.attributes << "/" << l.data.size() << " bytes";
}

// Everything the file holds, through the listing operations, in map order.
std::vector<Listed> List(TKRResourceFile& file)
{
    std::vector<Listed> out;
    // Types and resources are both numbered from 1, so the loops run up to and including the
    // count.
    for (uint32_t t = 1; t <= file.CountTypes(); ++t) {
        uint32_t type = 0;
        EXPECT_EQ(KRNoErr, file.GetIndexedType(type, t));
        for (uint32_t i = 1; i <= file.CountResources(type); ++i) {
            TKRResourceHandle* h = nullptr;
            EXPECT_EQ(KRNoErr, file.GetIndexedResource(type, i, h, true));
            if (!h)
                continue;
            Listed l;
            l.type = h->GetType();
            l.id = h->GetId();
            l.name = h->GetName().GetCString();
            EXPECT_EQ(KRNoErr, h->GetAttributes(l.attributes));
            l.data.assign(h->GetData(), h->GetData() + h->GetSize());
            // A zero-length resource has no data pointer. The assign above then gets an empty
            // range and leaves l.data empty.
            EXPECT_EQ(h->GetSize() == 0, h->GetData() == nullptr);
            // No one else holds these resources, so the lookup's own reference is the only one. It
            // is given back below once everything has been copied out.
            EXPECT_EQ(1u, h->GetUseCount());
            out.push_back(l);
            h->Release();
        }
    }
    return out;
}

// What a builder put in, in the order a file lists it (type by type).
std::vector<Listed> Expected(const ResourceFileBuilder& b)
{
    std::vector<Listed> out;
    // Resources keep the order in which they were added within their type, but types come one
    // after another: adding A1, B1, A2 is listed as A1, A2, B1.
    for (uint32_t type : b.Types())
        for (const TestResource& r : b.Resources())
            if (r.type == type)
                out.push_back({r.type, r.id, r.name, r.attributes, r.data});
    return out;
}

TEST_F(ResourceFileTest, GoldenFilesOpenAndListExactly)
{
    struct Case {
        const char* what;
        ResourceFileBuilder b;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", ResourceFileBuilder()});
    {
        ResourceFileBuilder b;
        b.Add(FourCC("TEXT"), 128, {'a', 'b', 'c'});
        cases.push_back({"one type", b});
    }
    cases.push_back({"several types, names, empty names, zero-length data", GoldenSeveralTypes()});
    {
        ResourceFileBuilder b;
        // Seven single bits, then 0xFD with all of them together. Bit 0x02 is in none of the
        // values. The ids run from -3 to 4, and each resource's data byte repeats its attributes.
        const uint8_t bits[] = {0x01, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFD};
        int16_t id = -3;
        for (uint8_t a : bits)
            b.Add(FourCC("ATTR"), id++, {a}, a);
        cases.push_back({"attributes", b});
    }
    {
        ResourceFileBuilder b;
        // The ids are both ends of int16_t, which shows that the sign survives the trip through
        // the file. The named resource below adds a type of four zero bytes and empty data.
        b.Add(FourCC("MINI"), -32768, {1}).Add(FourCC("MINI"), 32767, {2});
        b.AddNamed(FourCC("\0\0\0\0"), 0, std::string(255, 'n'), {});
        cases.push_back({"extreme ids and a 255-byte name", b});
    }
    // Gives each case a file name of its own.
    int n = 0;
    for (Case& c : cases) {
        TKRResourceFile* file = Open("golden" + std::to_string(n++) + ".rsrc", c.b.Build());
        ASSERT_EQ(KRNoErr, file->GetOpenError()) << c.what;
        EXPECT_EQ(c.b.Types().size(), file->CountTypes()) << c.what;
        EXPECT_EQ(Expected(c.b), List(*file)) << c.what;
        delete file;
    }
}

TEST_F(ResourceFileTest, OtherWritersLayoutsOpenAndList)
{
    struct Case {
        const char* what;
        // Each knob changes one layout setting of a fresh builder. The lambdas capture nothing, so
        // they convert to a plain function pointer.
        void (*knob)(ResourceFileBuilder&);
    } cases[] = {
        {"data area not at 256", [](ResourceFileBuilder& b) { b.gapAfterHeader = 100; }},
        {"map before the data", [](ResourceFileBuilder& b) { b.mapBeforeData = true; }},
        {"gaps between records", [](ResourceFileBuilder& b) { b.gapBetweenRecords = 7; }},
        {"records not in map order", [](ResourceFileBuilder& b) { b.recordsReversed = true; }},
        {"reference lists not in type-list order",
         [](ResourceFileBuilder& b) { b.refListsReversed = true; }},
        {"names reversed", [](ResourceFileBuilder& b) { b.namesReversed = true; }},
        {"type list not at 28", [](ResourceFileBuilder& b) { b.typeListOffset = 44; }},
        {"everything at once",
         [](ResourceFileBuilder& b) {
             b.gapAfterHeader = 3;
             b.mapBeforeData = true;
             b.gapBetweenRegions = 9;
             b.gapBetweenRecords = 2;
             b.recordsReversed = true;
             b.refListsReversed = true;
             b.headerReservedFill = 0xAA;
             b.trailingBytes = 5;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        ResourceFileBuilder b = GoldenSeveralTypes();
        c.knob(b);
        TKRResourceFile* file = Open("other" + std::to_string(n++) + ".rsrc", b.Build());
        ASSERT_EQ(KRNoErr, file->GetOpenError()) << c.what;
        // Expected looks only at the resources and not at the layout settings, so every
        // arrangement of the same content must list the same.
        EXPECT_EQ(Expected(b), List(*file)) << c.what;
        delete file;
    }
}

TEST_F(ResourceFileTest, ThousandsOfResourcesOfOneType)
{
    ResourceFileBuilder b;
    for (int i = 0; i < 2500; ++i)
        b.Add(FourCC("DATA"), int16_t(i * 3 - 3000), {uint8_t(i), uint8_t(i >> 8)});
    // The records now lie in the opposite order to the map, so the data can be found only by
    // following each entry's own offset.
    b.recordsReversed = true;
    TKRResourceFile* file = Open("many.rsrc", b.Build());
    ASSERT_EQ(KRNoErr, file->GetOpenError());
    EXPECT_EQ(2500u, file->CountResources(FourCC("DATA")));
    EXPECT_EQ(Expected(b), List(*file));
    TKRResourceHandle* h = nullptr;
    // The last resource added, with id 4497. Its index 2499 is 0x09C3, and the low byte, 0xC3, was
    // stored first.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("DATA"), int16_t(2499 * 3 - 3000), h, true));
    EXPECT_EQ(2u, h->GetSize());
    EXPECT_EQ(uint8_t(2499 & 0xFF), h->GetData()[0]);
    h->Release();
    delete file;
}

TEST_F(ResourceFileTest, FailedOpensLeaveNoMapNoChainNoRecord)
{
    // Every bad image but the truncated one is this valid file with a single field changed, so the
    // refusal can be put down to that field.
    std::vector<uint8_t> good = GoldenSeveralTypes().Build();
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        KRErr expected;
    };
    std::vector<Case> cases;
    // 100 bytes hold the leading header words but stop short of offset 256, where the data area
    // normally starts.
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 100),
                     KRErrBadFormat});
    {
        std::vector<uint8_t> v = good;
        PutBE32(v, 4, uint32_t(v.size())); // map offset at the end of the file
        cases.push_back({"map outside the file", v, KRErrBadFormat});
    }
    {
        std::vector<uint8_t> v = good;
        // The type count is a 16-bit word at map offset 28, so a map must be at least 30 bytes
        // long to contain it.
        PutBE32(v, 12, 28); // map length 28: no room for the type count
        cases.push_back({"map too short", v, KRErrBadFormat});
    }
    {
        std::vector<uint8_t> v = good;
        const uint32_t map = GetBE32(v, 4);
        // The count is stored less one, so 0x7FFF stands for 32768 types, far more than the map
        // has room for.
        PutBE16(v, map + 28, 0x7FFF); // 32768 types
        cases.push_back({"type count that overflows the map", v, KRErrBadFormat});
    }
    const uint32_t recordsBefore = KRCountRecordedFiles();
    int n = 0;
    for (const Case& c : cases) {
        TKRResourceFile* before = KRGetCurrentResourceFile();
        TKRResourceFile* file = Open("bad" + std::to_string(n++) + ".rsrc", c.image);
        EXPECT_EQ(c.expected, file->GetOpenError()) << c.what;
        EXPECT_FALSE(file->HasMap()) << c.what;
        EXPECT_EQ(0u, file->CountTypes()) << c.what;
        EXPECT_EQ(KRNoRecordIndex, file->GetRecordIndex()) << c.what;
        // A file that failed to open must not join the chain, or later lookups in this thread
        // would run into a file without a map.
        EXPECT_EQ(before, KRGetCurrentResourceFile()) << c.what;
        TKRResourceHandle* h = nullptr;
        // The object stays usable after a failed open: lookups answer that nothing was found.
        EXPECT_EQ(KRErrResourceNotFound, file->GetResourceHere(FourCC("TEXT"), 1000, h, true));
        uint32_t type = 7;
        EXPECT_EQ(KRErrResourceNotFound, file->GetIndexedType(type, 1));
        delete file;
    }
    TKRResourceFile* missing = OpenPath(tmp / "no such file.rsrc");
    EXPECT_EQ(KRErrFileNotFound, missing->GetOpenError());
    EXPECT_FALSE(missing->HasMap());
    delete missing;
    // None of the failed opens, the missing file included, may have added a path to the recorded
    // list.
    EXPECT_EQ(recordsBefore, KRCountRecordedFiles());
}

// Files with one 'TEXT' resource each, its bytes naming the file.
std::vector<uint8_t> Tagged(const std::string& tag, int16_t extraId = 0)
{
    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 1, std::vector<uint8_t>(tag.begin(), tag.end()));
    // An extraId of 0 means no second resource, so an 'ONLY' resource with id 0 cannot be made
    // here.
    if (extraId)
        b.Add(FourCC("ONLY"), extraId, std::vector<uint8_t>(tag.begin(), tag.end()));
    return b.Build();
}

std::string TextOf(TKRResourceHandle* h)
{
    // A null handle gives a text that shows up in the failure message instead of being
    // dereferenced.
    return h ? std::string(h->GetData(), h->GetData() + h->GetSize()) : "(none)";
}

TEST_F(ResourceFileTest, ChainOfOpenFilesInOneThread)
{
    // Whatever was current before the test, possibly nothing. The chain is checked relative to it
    // and must be back to it at the end.
    TKRResourceFile* outer = KRGetCurrentResourceFile();
    TKRResourceFile* a = Open("a.rsrc", Tagged("A", 10));
    TKRResourceFile* b = Open("b.rsrc", Tagged("B", 20));
    ASSERT_EQ(b, KRGetCurrentResourceFile());
    // New files go to the front: the newest is current and GetNext leads to the one opened before
    // it.
    EXPECT_EQ(a, b->GetNext());
    EXPECT_EQ(outer, a->GetNext());

    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, KRGetResource(FourCC("TEXT"), 1, h, true));
    EXPECT_EQ("B", TextOf(h)); // the newer file wins
    h->Release();
    ASSERT_EQ(KRNoErr, KRGetResource(FourCC("ONLY"), 10, h, true));
    EXPECT_EQ("A", TextOf(h)); // found through the chain
    EXPECT_EQ(a, h->GetOwner());
    h->Release();
    // A marker that is only compared and never dereferenced. It shows whether a failed call writes
    // to h: KRGetResourceHere leaves it alone, while KRGetResource sets it to null.
    h = reinterpret_cast<TKRResourceHandle*>(1);
    // Resource 10 is in a, but the Here variant asks only the current file, which is b.
    EXPECT_EQ(KRErrResourceNotFound, KRGetResourceHere(FourCC("ONLY"), 10, h, true));
    EXPECT_EQ(reinterpret_cast<TKRResourceHandle*>(1), h); // untouched
    EXPECT_EQ(KRErrResourceNotFound, KRGetResource(FourCC("NONE"), 1, h, true));
    EXPECT_EQ(nullptr, h);

    // Destroying a file in the middle of the chain unlinks it there.
    TKRResourceFile* c = Open("c.rsrc", Tagged("C"));
    delete b;
    EXPECT_EQ(c, KRGetCurrentResourceFile());
    EXPECT_EQ(a, c->GetNext());
    // Resource 20 was in b alone, so it must be gone from the chain once b is destroyed.
    ASSERT_EQ(KRErrResourceNotFound, KRGetResource(FourCC("ONLY"), 20, h, true));
    delete c;
    EXPECT_EQ(a, KRGetCurrentResourceFile());
    delete a;
    EXPECT_EQ(outer, KRGetCurrentResourceFile());
}

// A run that reads one file while it writes another makes the older one current again:
// its lookups then pass over the newer file, and closing the newer file first leaves
// the chain as it was.
TEST_F(ResourceFileTest, OlderFileMadeCurrentPassesOverTheNewerOne)
{
    TKRResourceFile* outer = KRGetCurrentResourceFile();
    TKRResourceFile* input = Open("in.rsrc", Tagged("IN", 10));
    TKRResourceFile* output = Open("out.rsrc", Tagged("OUT", 20));
    ASSERT_EQ(output, KRGetCurrentResourceFile());
    KRSetCurrentResourceFile(input);
    EXPECT_EQ(input, KRGetCurrentResourceFile());

    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, KRGetResource(FourCC("TEXT"), 1, h, true));
    EXPECT_EQ("IN", TextOf(h));
    h->Release();
    // Lookups start at the current file and go on to older ones. output is newer than input, so
    // its resource is not found, although asking output directly still works below.
    EXPECT_EQ(KRErrResourceNotFound, KRGetResource(FourCC("ONLY"), 20, h, true));
    ASSERT_EQ(KRNoErr, output->GetResourceHere(FourCC("ONLY"), 20, h, true));
    EXPECT_EQ("OUT", TextOf(h));
    h->Release();

    delete output;
    // output was at the front of the chain but not current, so closing it must leave the current
    // file alone.
    EXPECT_EQ(input, KRGetCurrentResourceFile());
    EXPECT_EQ(outer, input->GetNext());
    delete input;
    EXPECT_EQ(outer, KRGetCurrentResourceFile());
}

// The saver puts back the file that was current when it was made, whichever file the
// scope made current and however the scope ends.
TEST_F(ResourceFileTest, SavedResourceFileIsCurrentAgainAfterTheScope)
{
    TKRResourceFile* input = Open("saved-in.rsrc", Tagged("IN"));
    TKRResourceFile* output = Open("saved-out.rsrc", Tagged("OUT"));
    ASSERT_EQ(output, KRGetCurrentResourceFile());
    {
        // The saver notes the current file here, so it has to be constructed before the scope
        // makes another one current.
        TKRSaveResourceFile saver;
        KRSetCurrentResourceFile(input);
        EXPECT_EQ(input, KRGetCurrentResourceFile());
    }
    EXPECT_EQ(output, KRGetCurrentResourceFile());

    KRSetCurrentResourceFile(input);
    KRErr caught = KRNoErr;
    try {
        TKRSaveResourceFile saver;
        KRSetCurrentResourceFile(output);
        KR_THROW(KRErrBadFormat);
    } catch (const TKRException& e) {
        caught = e.GetCode();
    }
    // Unwinding destroys the saver before the handler runs, so by now the current file has been
    // put back even though the scope ended with an exception.
    EXPECT_EQ(KRErrBadFormat, caught);
    EXPECT_EQ(input, KRGetCurrentResourceFile());
    KRSetCurrentResourceFile(output);
    delete output;
    delete input;
}

TEST_F(ResourceFileTest, RecordedListKeepsEveryPathOnce)
{
    const uint32_t first = KRCountRecordedFiles();
    TKRResourceFile* a = Open("rec.rsrc", Tagged("R", 5));
    const uint32_t index = a->GetRecordIndex();
    // Records are appended, so the first new file gets the old count as its index.
    EXPECT_EQ(first, index);
    TKRResourceFile* again = OpenPath(tmp / "rec.rsrc");
    // The path is already recorded, so a second opening shares the index and the count grows by
    // one only.
    EXPECT_EQ(index, again->GetRecordIndex());
    EXPECT_EQ(first + 1, KRCountRecordedFiles());
    TKRDynamicString path;
    ASSERT_TRUE(KRGetRecordedPath(index, path));
    EXPECT_STREQ((tmp / "rec.rsrc").c_str(), path.GetCString());

    bool wasOpen = false;
    EXPECT_EQ(a, KRReopenRecordedFile(index, wasOpen)); // the record keeps the first file
    EXPECT_TRUE(wasOpen);
    delete again;
    delete a;
    // Both objects are gone but the record stays, so the index alone is enough to open the file
    // again. This time a new object is made, and wasOpen tells the two cases apart.
    TKRResourceFile* reopened = KRReopenRecordedFile(index, wasOpen);
    ASSERT_NE(nullptr, reopened);
    EXPECT_FALSE(wasOpen);
    EXPECT_EQ(index, reopened->GetRecordIndex());
    EXPECT_EQ(1u, reopened->CountResources(FourCC("ONLY")));

    TKRResourceFile* other = Open("other.rsrc", Tagged("O"));
    TKRArray<uint32_t> indexes;
    EXPECT_EQ(KRNoErr, KRFindRecordedFilesWithType(FourCC("ONLY"), indexes));
    // The recorded list may also hold files from other tests. The loop therefore looks for this
    // index, and checks that the file without an 'ONLY' resource is absent, instead of comparing
    // the whole list.
    bool found = false;
    for (uint32_t i = 0; i < indexes.GetCount(); ++i) {
        EXPECT_NE(other->GetRecordIndex(), indexes[i]);
        found |= indexes[i] == index;
    }
    EXPECT_TRUE(found);
    // Indexes start at 0, so the count itself is one past the last record and must give null.
    EXPECT_EQ(nullptr, KRReopenRecordedFile(KRCountRecordedFiles(), wasOpen));
    delete other;
    delete reopened;
}

struct ThreadResult {
    std::string path;
    // Starts at a value the chain cannot give, so a null seen later proves that the thread really
    // stored it. currentAtEnd works the same way.
    TKRResourceFile* currentAtStart = reinterpret_cast<TKRResourceFile*>(1);
    // The thread deletes this file before it ends, so the test may compare the address but must
    // not follow it.
    TKRResourceFile* opened = nullptr;
    TKRResourceFile* currentAfterOpen = nullptr;
    std::string found;
    TKRResourceFile* currentAtEnd = reinterpret_cast<TKRResourceFile*>(1);
};

// Makes no test assertions itself: it only fills in the result, which the test checks once the
// thread is over.
DWORD WINAPI ChainThread(void* argument)
{
    ThreadResult& r = *static_cast<ThreadResult*>(argument);
    // The table must exist before this thread's first resource call, since the current file is
    // kept per thread, and it is deleted only after the last one.
    KRCreateThreadLocalTable();
    r.currentAtStart = KRGetCurrentResourceFile();
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(r.path.c_str(), false);
    r.opened = new TKRResourceFile(file, false, false);
    r.currentAfterOpen = KRGetCurrentResourceFile();
    TKRResourceHandle* h = nullptr;
    if (KRGetResource(FourCC("TEXT"), 1, h, true) == KRNoErr) {
        r.found = TextOf(h);
        h->Release();
    }
    // Deleted before currentAtEnd is read, so that field shows whether closing the file emptied
    // this thread's chain.
    delete r.opened;
    r.currentAtEnd = KRGetCurrentResourceFile();
    KRDeleteThreadLocalTable();
    return 0;
}

TEST_F(ResourceFileTest, TwoThreadsKeepSeparateChains)
{
    TKRResourceFile* mine = Open("main.rsrc", Tagged("main"));
    ThreadResult r;
    r.path = tmp / "thread.rsrc";
    // The lambda keeps one vector alive for both iterators. Calling Tagged twice, for begin and
    // for end, would pair iterators of two different vectors.
    ASSERT_TRUE(KRWriteWholeFile(r.path, [] {
        std::vector<uint8_t> v = Tagged("thread");
        return std::string(v.begin(), v.end());
    }()));
    HANDLE thread = CreateThread(nullptr, 0, ChainThread, &r, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    const DWORD waited = WaitForSingleObject(thread, 60000);
    CloseHandle(thread);
    // r may be read only after the wait has reported that the thread ended; until then the thread
    // may still be writing to it.
    ASSERT_EQ(WAIT_OBJECT_0, waited) << "the thread did not finish";
    EXPECT_EQ(nullptr, r.currentAtStart); // a new thread starts with no chain
    EXPECT_EQ(r.opened, r.currentAfterOpen);
    EXPECT_EQ("thread", r.found);
    EXPECT_EQ(nullptr, r.currentAtEnd);
    // This thread's chain never saw the other file.
    EXPECT_EQ(mine, KRGetCurrentResourceFile());
    EXPECT_NE(r.opened, mine->GetNext());
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, KRGetResource(FourCC("TEXT"), 1, h, true));
    EXPECT_EQ("main", TextOf(h));
    h->Release();
    delete mine;
}

TEST_F(ResourceFileTest, IndexedTypesCountsAndNamedLookups)
{
    TKRResourceFile* file = Open("lists.rsrc", GoldenSeveralTypes().Build());
    // A value other than zero, to show that a failed lookup clears it.
    uint32_t type = 99;
    // Indexes start at 1 and the file has three types, so 0 lies before the range and 4 is the
    // first one past it.
    for (uint32_t index : {0u, 4u, 100u}) {
        EXPECT_EQ(KRErrResourceNotFound, file->GetIndexedType(type, index)) << index;
        EXPECT_EQ(0u, type) << index;
    }
    ASSERT_EQ(KRNoErr, file->GetIndexedType(type, 3));
    EXPECT_EQ(FourCC("ICON"), type);
    EXPECT_EQ(3u, file->CountResources(FourCC("STR#")));
    EXPECT_EQ(0u, file->CountResources(FourCC("NONE")));

    TKRResourceHandle* h = nullptr;
    EXPECT_EQ(KRErrResourceNotFound, file->GetIndexedResource(FourCC("TEXT"), 0, h, true));
    // There are two 'TEXT' resources, so 3 is the first index past the end.
    EXPECT_EQ(KRErrResourceNotFound, file->GetIndexedResource(FourCC("TEXT"), 3, h, true));
    ASSERT_EQ(KRNoErr, file->GetNamedResource(FourCC("TEXT"), TKRString31("Read Me"), h, true));
    EXPECT_EQ(1001, h->GetId());
    h->Release();
    ASSERT_EQ(KRNoErr, file->GetNamedResource(FourCC("STR#"), TKRString31(""), h, true));
    EXPECT_EQ(-128, h->GetId()); // the empty name, not the unnamed resource
    h->Release();
    // Names are matched with case: "Read Me" exists, "read me" does not.
    EXPECT_EQ(KRErrResourceNotFound,
              file->GetNamedResource(FourCC("TEXT"), TKRString31("read me"), h, true));

    // Without its bytes: the handle is made, the data comes with the next lookup.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, h, false));
    EXPECT_EQ(nullptr, h->GetData());
    TKRResourceHandle* same = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1000, same, true));
    // Both lookups give the same handle and each adds a use, so there are two Releases below. The
    // data loaded through same is therefore visible through h as well.
    EXPECT_EQ(h, same);
    EXPECT_EQ(2u, h->GetUseCount());
    EXPECT_EQ("hello", TextOf(h));
    h->Release();
    same->Release();
    delete file;
}

TEST_F(ResourceFileTest, UniqueIdSkipsTheUsedRunAfterTheRandomStart)
{
    std::srand(4242);
    // Seeding again with the same number makes GetUniqueID draw this same value, between 0 and
    // 16383, which lets the test place used ids exactly where its search begins.
    const int32_t start = std::rand() & 0x3FFF;
    ResourceFileBuilder b;
    // Added out of order, so the search cannot rely on the ids being sorted. start, start + 1 and
    // start + 2 are taken and start + 4 is too, which leaves start + 3 as the first free id.
    b.Add(FourCC("UNIQ"), int16_t(start + 2), {}).Add(FourCC("UNIQ"), int16_t(start), {});
    b.Add(FourCC("UNIQ"), int16_t(start + 1), {}).Add(FourCC("UNIQ"), int16_t(start + 4), {});
    TKRResourceFile* file = Open("uniq.rsrc", b.Build());
    std::srand(4242);
    EXPECT_EQ(start + 3, file->GetUniqueID(FourCC("UNIQ")));
    std::srand(4242);
    // The file has no resource of this type, so the random start itself is free.
    EXPECT_EQ(start, file->GetUniqueID(FourCC("NONE")));
    for (int i = 0; i < 50; ++i) {
        const int32_t id = file->GetUniqueID(FourCC("UNIQ"));
        // The random start is at most 16383 and at most three used ids follow one another, so a
        // result can pass 16383 only slightly.
        EXPECT_TRUE(id >= 0 && id <= 16383 + 4) << id;
        EXPECT_TRUE(id != start && id != start + 1 && id != start + 2 && id != start + 4);
    }
    delete file;
}

TEST_F(ResourceFileTest, PreloadLoadsMarkedResourcesBeforeAnyLookup)
{
    ResourceFileBuilder b;
    b.Add(FourCC("PREL"), 1, {1, 2, 3}, 0x04).Add(FourCC("PREL"), 2, {4}, 0x00);
    // 0x24 contains the bit 0x04 among others, so the mark must be tested as a bit and not by
    // comparing the whole attribute byte.
    b.Add(FourCC("LATE"), 3, {5, 6}, 0x24);
    for (bool preload : {true, false}) {
        TKRResourceFile* file =
            Open(preload ? "pre1.rsrc" : "pre0.rsrc", b.Build(), false, preload);
        ASSERT_EQ(KRNoErr, file->GetOpenError());
        uint8_t* map = const_cast<uint8_t*>(file->GetMap());
        // Reads the handle straight from the resource's entry in the map, where it is kept as a
        // 32-bit value. A normal lookup would not do, because it creates the handle and so hides
        // whether preloading had.
        auto handleOf = [&](uint32_t type, int16_t id) {
            uint8_t* ref = KRResFindId(map, KRResFindType(map, type), id);
            return reinterpret_cast<TKRResourceHandle*>(uintptr_t(KRResGet32(ref, KRResRefHandle)));
        };
        TKRResourceHandle* one = handleOf(FourCC("PREL"), 1);
        TKRResourceHandle* late = handleOf(FourCC("LATE"), 3);
        // This resource is not marked, so it has no handle whether or not preloading was asked
        // for.
        EXPECT_EQ(nullptr, handleOf(FourCC("PREL"), 2));
        if (preload) {
            ASSERT_NE(nullptr, one);
            ASSERT_NE(nullptr, late);
            // Preloading loads the data but holds no reference, so the count is 0 until somebody
            // looks the resource up.
            EXPECT_EQ(0u, one->GetUseCount());
            EXPECT_EQ(3u, one->GetSize());
            EXPECT_EQ(2u, late->GetSize());
            EXPECT_EQ(file, one->GetOwner());
        } else {
            EXPECT_EQ(nullptr, one);
            EXPECT_EQ(nullptr, late);
        }
        delete file;
    }
}

TEST_F(ResourceFileTest, CreateEmptyWritesThe286ByteFile)
{
    // Header: 256, 256, 0, 30 and zeros; map: the same words, reserved 0, file
    // reference 0, attributes 0, type list at 28, name list at 30, no types.
    std::string want(286, '\0');
    // Four big-endian 32-bit words: 256, 256, 0 and 30, the offsets and lengths of the data area
    // and the map. The loop below writes them at the start of the file and again at the start of
    // the map.
    const uint8_t words[] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30};
    for (int i = 0; i < 16; ++i)
        want[i] = want[256 + i] = char(words[i]);
    // Index 281 is the low byte of the 16-bit word at map offset 24, and 283 that of the word at
    // offset 26.
    want[281] = 28;
    want[283] = 30;
    // The type count at map offset 28 is stored less one, so no types at all is 0xFFFF.
    want[284] = want[285] = char(0xFF);

    for (bool existed : {false, true}) {
        const std::string path = tmp / (existed ? "old.dat" : "new.dat");
        if (existed) {
            // Longer than the 286 bytes to come, so leftovers of the old content would show up in
            // the comparison.
            ASSERT_TRUE(KRWriteWholeFile(path, std::string(1000, 'x')));
        }
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path.c_str(), false);
        ASSERT_EQ(KRNoErr, TKRResourceFile::CreateEmpty(file, FourCC("TORV"), FourCC("dat ")));
        EXPECT_FALSE(file->IsOpen());
        TKRFileInfo info;
        file->GetInfo(info);
        EXPECT_EQ(FourCC("TORV"), info.creator);
        EXPECT_EQ(FourCC("dat "), info.type);
        EXPECT_EQ(want, KRReadWholeFile(path)) << existed;
        // Opening the result proves that the reader accepts an empty map. The object is local, so
        // it is closed again before the next round.
        TKRResourceFile opened(file, true, false);
        EXPECT_EQ(KRNoErr, opened.GetOpenError());
        EXPECT_EQ(0u, opened.CountTypes());
    }
}

// Keeps the arguments of the last call and counts the calls. Without an answer it fails with
// KRErrFailed, a code that differs from the usual KRErrResourceNotFound and so can be recognised
// in the caller.
class RecordingHandler : public TKRLostResourceHandler {
public:
    uint32_t type = 0;
    int16_t id = 0;
    bool loadData = false;
    int calls = 0;
    TKRResourceHandle* answer = nullptr;
    KRErr FindLostResource(uint32_t t, int16_t i, TKRResourceHandle*& h, bool load) override
    {
        ++calls;
        type = t;
        id = i;
        loadData = load;
        h = answer;
        return answer ? KRNoErr : KRErrFailed;
    }
};

TEST_F(ResourceFileTest, LostResourceHandlerIsAskedLast)
{
    TKRResourceFile* file = Open("lost.rsrc", Tagged("L"));
    RecordingHandler handler;
    // The global points at a local object, so it has to be set back to null before this test
    // returns.
    gKRLostResourceHandler = &handler;
    TKRResourceHandle* h = nullptr;
    // The handler's own error comes back to the caller, and the type, id and load flag reach the
    // handler unchanged.
    EXPECT_EQ(KRErrFailed, KRGetResource(FourCC("GONE"), -7, h, false));
    EXPECT_EQ(1, handler.calls);
    EXPECT_EQ(FourCC("GONE"), handler.type);
    EXPECT_EQ(-7, handler.id);
    EXPECT_FALSE(handler.loadData);
    // A handle on the stack that belongs to no file. It is only compared by address and never
    // released.
    TKRResourceHandle mine(nullptr, 0, 5, FourCC("GONE"), true, nullptr);
    handler.answer = &mine;
    EXPECT_EQ(KRNoErr, KRGetResource(FourCC("GONE"), 5, h, true));
    EXPECT_EQ(&mine, h);
    ASSERT_EQ(KRNoErr, KRGetResource(FourCC("TEXT"), 1, h, true)); // found: not asked
    EXPECT_EQ(2, handler.calls);
    h->Release();
    gKRLostResourceHandler = nullptr;
    // With no handler set, a failed search gives the plain not-found answer again.
    EXPECT_EQ(KRErrResourceNotFound, KRGetResource(FourCC("GONE"), 5, h, true));
    delete file;
}

TEST_F(ResourceFileTest, RecordLengthIsCheckedAgainstTheFileWhenLoading)
{
    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 1, {'o', 'k'}).Add(FourCC("TEXT"), 2, {'x'});
    TKRResourceFile* file = Open("grown.rsrc", b.Build(), true);
    ASSERT_EQ(KRNoErr, file->GetOpenError());
    // Someone changes the record's length word after the map was read.
    const uint8_t huge[4] = {0x7F, 0xFF, 0xFF, 0xF0};
    // The first record at 256 takes four length bytes and two data bytes, so the second record's
    // length word is at 256 + 6. The new length reaches far past the end of the file.
    ASSERT_EQ(KRNoErr, file->WriteAt(256 + 6, 4, huge));
    TKRResourceHandle* h = nullptr;
    EXPECT_EQ(KRErrBadFormat, file->GetResourceHere(FourCC("TEXT"), 2, h, true));
    EXPECT_EQ(nullptr, h);
    // The damage is confined to one record: the other resource still loads from the same file.
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 1, h, true));
    EXPECT_EQ("ok", TextOf(h));
    h->Release();
    delete file;
}

TEST_F(ResourceFileTest, PositionedReadsAndWritesAnswerForWhatTheyCouldNotMove)
{
    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 1, {'o', 'k'});
    const std::vector<uint8_t> image = b.Build();
    TKRResourceFile* file = Open("raw.rsrc", image, true);
    ASSERT_EQ(KRNoErr, file->GetOpenError());
    const uint32_t size = uint32_t(image.size());
    const uint8_t bytes[4] = {1, 2, 3, 4};
    uint8_t back[4] = {};
    // The cases run in order, and the first write supplies the bytes that are compared at the end.
    // It overwrites the record's length word, so this test looks up no resource afterwards.
    struct Case {
        const char* what;
        bool write;
        uint32_t position;
        uint32_t length;
        KRErr code;
    } cases[] = {
        {"write inside", true, 256, 4, KRNoErr},
        {"read inside", false, 256, 4, KRNoErr},
        {"read up to the end", false, size - 4, 4, KRNoErr},
        {"read past the end", false, size - 2, 4, KRErrEndOfFile},
        {"read beyond 31 bits", false, 0x80000000u, 4, KRErrBadFormat},
        {"write beyond 31 bits", true, 0x80000000u, 4, KRErrBadFormat},
        {"read at the 31-bit limit", false, 0x7FFFFFFFu, 4, KRErrEndOfFile},
    };
    for (const Case& c : cases) {
        const KRErr err = c.write ? file->WriteAt(c.position, c.length, bytes)
                                  : file->ReadAt(c.position, c.length, back);
        EXPECT_EQ(c.code, err) << c.what;
    }
    // Read once more, because the later cases also used back and the failed calls must not have
    // changed the file.
    ASSERT_EQ(KRNoErr, file->ReadAt(256, 4, back));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(back, back + 4));
    delete file;
}

} // namespace
