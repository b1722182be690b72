// The resource database: free ids, the sort of the nodes (every small size and order,
// and long runs in order and in reverse, which must neither exhaust the stack nor take
// quadratic time), the modified state and an editor's count, the bytes of a resource
// from the file or its creator, and a save that replaces the resource in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRResourceFormat.h"
#include "core/QMDatabase.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFTestApplication.h"
#include "support/RecordTestSupport.h"

#include "QMEditorTestSupport.h"

namespace qmdatabasetest {

using namespace qmtest;
using records::Code;

// The id goes in twice, as the node's own id and as its id in the file, so a fresh node does not
// look renumbered. The caller owns the node until a parent takes it through AddChild. A null name
// reaches the node as a null pointer, not as an empty text.
QMResourceDatabase* NewResource(uint32_t type, int32_t id, const char* name = nullptr,
                                uint32_t attributes = 0, bool inFile = true)
{
    TKRDynamicString text(name);
    return new QMResourceDatabase(type, id, id, attributes, 0, nullptr, name ? &text : nullptr,
                                  inFile);
}

// A type node holding resources of these ids, in this order.
std::unique_ptr<QMDatabase> TypeWith(const std::vector<int32_t>& ids)
{
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    for (int32_t id : ids)
        type->AddChild(NewResource(Code("Test"), id));
    return type;
}

// The ids in child order, which is what the sort tests compare. The cast is unchecked, so the node
// passed in must hold resource nodes and no plain QMDatabase children.
std::vector<int32_t> IDs(QMDatabase* type)
{
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < type->GetChildCount(); ++i)
        ids.push_back(static_cast<QMResourceDatabase*>(type->GetChild(i))->GetID());
    return ids;
}

// Built from pointer and length, so a zero byte inside the text would not cut it short.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

TEST(ResourceDatabase, NextFreeIDSearchesUpwardsAndWrapsOnce)
{
    struct Case {
        const char* what;
        std::vector<int32_t> held;
        int32_t start, lowest, highest;
        int32_t expected;
    };
    // Two of the rows traced: with 32767 held and the start there, the next number would pass the
    // highest, so the search goes on at 0, which is free. With 0 to 6, 8 and 9 held and the start
    // at 9, it wraps to 0, passes seven held ids and stops at 7. The bounds do not hold for any
    // start: 40000 is returned although a node holds it, and a start of -5 yields -3, below the
    // lowest.
    const Case cases[] = {
        {"the next after two held", {128, 129}, 128, 0, 32767, 130},
        {"a free start", {128, 129}, 131, 0, 32767, 131},
        {"past the highest from the lowest", {32767}, 32767, 0, 32767, 0},
        {"the lowest held too", {32767, 0, 1}, 32767, 0, 32767, 2},
        {"one above the highest wraps", {0}, 32768, 0, 32767, 1},
        {"far above the highest comes back untested", {40000}, 40000, 0, 32767, 40000},
        {"below the lowest is searched upwards", {-5, -4}, -5, 0, 32767, -3},
        {"a gap at the end of a full range", {0, 1, 2, 3, 4, 5, 6, 8, 9}, 9, 0, 9, 7},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMDatabase> type = TypeWith(c.held);
        EXPECT_EQ(type->NextFreeID(c.start, c.lowest, c.highest), c.expected) << c.what;
    }
}

TEST(ResourceDatabase, NextFreeIDWithEveryIDHeldRaisesAfterOneRound)
{
    std::vector<int32_t> all;
    for (int32_t id = 0; id <= 15; ++id)
        all.push_back(id);
    std::unique_ptr<QMDatabase> type = TypeWith(all);
    // The lowest, a middle one, the highest, and 16, one past the range, which wraps to 0. A
    // search that did not count its rounds would run forever here.
    for (int32_t start : {0, 7, 15, 16}) {
        try {
            type->NextFreeID(start, 0, 15);
            ADD_FAILURE() << start << ": an id was found";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << start;
            // The source name pins the raise to the database itself; the code alone could have
            // come from some other call.
            EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/QMDatabase") << start;
        }
    }
}

TEST(ResourceDatabase, AnIDIsTakenByTheIDAndTheFileIDOfEveryNodeButTheExcepted)
{
    std::unique_ptr<QMDatabase> type = TypeWith({128});
    // Renumbered from 129 to 300, not saved yet: both numbers stay taken.
    QMResourceDatabase* moved = NewResource(Code("Test"), 300);
    // NewResource set both numbers to 300; this puts the file's number back to 129, the state of a
    // node renumbered since the last save.
    moved->SetFileID(129);
    type->AddChild(moved);
    for (int32_t id : {128, 129, 300})
        EXPECT_FALSE(type->IsIDFree(id, nullptr)) << id;
    EXPECT_TRUE(type->IsIDFree(130, nullptr));
    // Leaving a node out lets it keep or take back its own numbers. With moved excepted, 300 and
    // 129 are free, while 128 stays taken by the other node.
    EXPECT_TRUE(type->IsIDFree(300, moved)) << "the excepted node takes nothing";
    EXPECT_TRUE(type->IsIDFree(129, moved));
    EXPECT_FALSE(type->IsIDFree(128, moved));
    // 128 is held as an id and 129 as a file id, so the first free number is 130. A search that
    // looked at ids alone would answer 129 and collide with the resource still in the file.
    EXPECT_EQ(type->NextFreeID(128, 0, 32767), 130);
}

TEST(ResourceDatabase, SortingOrdersEverySizeAndOrderByID)
{
    // make is a plain function pointer, so the lambdas in the table must not capture anything.
    struct Order {
        const char* name;
        std::vector<int32_t> (*make)(int32_t n);
    };
    const Order orders[] = {
        {"ascending",
         [](int32_t n) {
             std::vector<int32_t> v;
             for (int32_t i = 1; i <= n; ++i)
                 v.push_back(i);
             return v;
         }},
        {"descending",
         [](int32_t n) {
             std::vector<int32_t> v;
             for (int32_t i = n; i >= 1; --i)
                 v.push_back(i);
             return v;
         }},
        {"mixed",
         [](int32_t n) {
             // A fixed scramble: multiples of 7 modulo a prime above n, negatives too.
             std::vector<int32_t> v;
             // For i = 1, 2, 3 this gives 2919, 831 and -1257. 10007 is prime and n stays far
             // below it, so no id comes up twice and the sorted order is unambiguous.
             for (int32_t i = 1; i <= n; ++i)
                 v.push_back((i * 7919) % 10007 - 5000);
             return v;
         }},
    };
    for (int32_t size : {0, 1, 2, 3, 15, 16, 17}) {
        for (const Order& order : orders) {
            const std::vector<int32_t> ids = order.make(size);
            std::unique_ptr<QMDatabase> type = TypeWith(ids);
            type->SortChildren(QMCompareByID);
            // The same ids sorted by the standard library: a lost, doubled or misplaced node shows
            // up as a difference.
            std::vector<int32_t> expected = ids;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(IDs(type.get()), expected) << size << " " << order.name;
        }
    }
    // The same input as the descending order at size 16, but with the result written out, so this
    // check does not lean on std::sort.
    std::unique_ptr<QMDatabase> sixteen =
        TypeWith({16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    sixteen->SortChildren(QMCompareByID);
    EXPECT_EQ(IDs(sixteen.get()),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(ResourceDatabase, LongRunsInEitherOrderSortWithoutDeepRecursion)
{
    // 30,000 in reverse: a partition around the first element would recurse once per
    // node and overrun the stack; in order it would take quadratic time.
    for (bool descending : {true, false}) {
        std::vector<int32_t> ids;
        // Descending runs from 30000 down to 1, ascending from -2000 up to 27999; the smallest id
        // checked below follows from that.
        for (int32_t i = 0; i < 30000; ++i)
            ids.push_back(descending ? 30000 - i : i - 2000);
        std::unique_ptr<QMDatabase> type = TypeWith(ids);
        // Counted through the context pointer, which SortChildren passes on to the comparison, as
        // the lambda captures nothing.
        uint32_t comparisons = 0;
        type->SortChildren(
            [](QMDatabase* a, QMDatabase* b, void* context) {
                ++*static_cast<uint32_t*>(context);
                return QMCompareByID(a, b, nullptr);
            },
            &comparisons);
        const std::vector<int32_t> sorted = IDs(type.get());
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end())) << descending;
        EXPECT_EQ(sorted.front(), descending ? 1 : -2000);
        EXPECT_EQ(sorted.size(), 30000u);
        // n log n with a small factor; a quadratic sort makes 450 million.
        EXPECT_LT(comparisons, 2000000u) << descending;
    }
}

TEST(ResourceDatabase, ModifiedKindsSeeDataBitAndEditor)
{
    QMResourceDatabase* resource = NewResource(Code("Test"), 128);
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    type->AddChild(resource);
    // Kind 1 asks the editor alone. Kind 2 sees held data and the modified bit, and kind 0 takes
    // in data, bit and editor alike, as the checks here and in the next tests show.
    for (int32_t kind : {0, 1, 2})
        EXPECT_FALSE(resource->IsModified(kind)) << kind;

    // A buffer of 0 bytes is not the same as no buffer: holding one is what counts, not its size.
    resource->SetData(QMNewBytes(0), 0);
    EXPECT_TRUE(resource->IsModified(0)) << "held data, even empty, waits to be saved";
    EXPECT_TRUE(resource->IsModified(2));
    EXPECT_FALSE(resource->IsModified(1)) << "kind 1 asks the editor only";
    EXPECT_TRUE(type->IsModified(2)) << "a parent sees its children";
    // Dropped again so that the checks after SetModified see the bit alone and not the data.
    resource->SetData(nullptr, 0);

    resource->SetModified(true);
    EXPECT_TRUE(resource->IsModified(2));
    EXPECT_FALSE(resource->IsModified(1));
    resource->SetModified(false);
    EXPECT_FALSE(type->IsModified(0));
}

TEST(ResourceDatabase, SetModifiedRaisesAndClearsTheEditorsCount)
{
    KRStartResourceFiles();
    QMResourceDatabase* resource = NewResource(Code("Test"), 128);
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    type->AddChild(resource);
    TKRCountedPtr<QMEditor> editor;
    TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
        new TestEditor(nullptr, resource, TKRDynamicString("Test 128")));
    resource->SetEditor(editor);

    resource->SetModified(true);
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    // A second call counts again although the bit is already set, so the editor's count goes to 2.
    // Clearing then takes it straight to 0 instead of one step down.
    resource->SetModified(true);
    EXPECT_EQ(editor->GetChangeCount(), 2u);
    EXPECT_TRUE(resource->IsModified(1)) << "the editor has unsaved changes";
    resource->SetModified(false);
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    EXPECT_FALSE(resource->IsModified(1));

    // The bit is clear and no data is held at this point, so kind 0 can only be answering from the
    // editor's count.
    editor->SetChangeCount(3);
    EXPECT_TRUE(resource->IsModified(0)) << "the editor's changes count";
    type->ClearModified();
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "cleared down the tree";
    // The editor was made for this node. The link is cut by hand because the locals are destroyed
    // in reverse order, which releases the editor pointer before the tree goes.
    resource->SetEditor(nullptr);
}

TEST(ResourceDatabase, ClearModifiedGoesDownTheTree)
{
    QMDatabase root(QMRootNodeKey);
    QMDatabase* a = new QMDatabase(Code("aaaa"));
    QMDatabase* b = new QMDatabase(Code("bbbb"));
    root.AddChild(a);
    root.AddChild(b);
    QMResourceDatabase* deep = NewResource(Code("bbbb"), 5);
    b->AddChild(deep);
    // b is left unmarked on purpose of the walk: deep lies below it, so a clearing that stopped at
    // unmodified nodes would miss deep.
    root.SetModified(true);
    a->SetModified(true);
    deep->SetModified(true);
    EXPECT_TRUE(root.IsModified(0));
    root.ClearModified();
    // The flag is read on the nodes themselves, since IsModified also takes in children and held
    // data. The casts give the list one common pointer type.
    for (QMDatabase* node : {static_cast<QMDatabase*>(&root), a, b, static_cast<QMDatabase*>(deep)})
        EXPECT_EQ(node->GetFlags() & QMNodeModified, 0u);
    EXPECT_FALSE(root.IsModified(0));
}

TEST(ResourceDatabase, NamesKeepACopyAndAnEmptyTextIsNone)
{
    QMResourceDatabase* resource = NewResource(Code("Test"), 1, "first");
    std::unique_ptr<QMDatabase> owner(new QMDatabase(Code("Test")));
    owner->AddChild(resource);
    TKRDynamicString name("second");
    resource->SetName(&name);
    // Changing the source after SetName would show through if the node had kept a pointer to it.
    name.SetCString("changed afterwards");
    ASSERT_NE(resource->GetName(), nullptr);
    EXPECT_EQ(Text(*resource->GetName()), "second");
    TKRDynamicString empty;
    resource->SetName(&empty);
    EXPECT_EQ(resource->GetName(), nullptr);
    // Gives the node a name again, so that the null below has something to clear.
    resource->SetName(&name);
    resource->SetName(nullptr);
    EXPECT_EQ(resource->GetName(), nullptr);
    EXPECT_EQ(owner->FindChild(Code("Test")), resource);
    EXPECT_EQ(owner->FindChild(Code("Tesu")), nullptr);
    // Starts at a value the call cannot give with one child, so the 0 must have been written by
    // IndexOfChild.
    uint32_t index = 99;
    EXPECT_TRUE(owner->IndexOfChild(resource, index));
    EXPECT_EQ(index, 0u);
    // Removal hands the node back to the test, which then has to delete it. Deleting it while it
    // was still a child would leave the parent with a dangling pointer.
    owner->RemoveChild(resource);
    EXPECT_EQ(owner->GetChildCount(), 0u);
    delete resource;
}

// ---- the bytes and the file

class DatabaseOnFile : public testing::Test {
protected:
    void SetUp() override { KRStartResourceFiles(); }
    // Deleting null does nothing, so this also fits tests that already closed the file through
    // WrittenAndReopened.
    void TearDown() override
    {
        delete file;
        file = nullptr;
        KRStartResourceFiles();
    }
    // Meant for one call per test: a second would overwrite file without deleting the first.
    void Open(ResourceFileBuilder& b)
    {
        path = tmp / "data.rsrc";
        file = OpenReadWrite(path, b);
        ASSERT_NE(file, nullptr);
    }
    // The file written and closed; what it holds on disk.
    Listing WrittenAndReopened()
    {
        // Closed before the listing, which reads from the path. Setting file to null keeps
        // TearDown from deleting it twice, and means a test cannot use file after this call.
        EXPECT_EQ(file->Write(nullptr), KRNoErr);
        delete file;
        file = nullptr;
        return ListFile(path);
    }

    KRTempFolder tmp;
    std::string path;
    TKRResourceFile* file = nullptr;
};

TEST_F(DatabaseOnFile, LoadDataReadsTheFileOrAsksTheCreator)
{
    ResourceFileBuilder b;
    b.Add(Code("Test"), 128, {9, 8, 7});
    b.Add(Code("Test"), 129, {});
    Open(b);
    // LoadData is not handed this creator; it is found by the type code, and its bytes 4, 5 tell
    // its answer from the file's.
    TestCreator creator(Code("Test"));
    creator.newBytes = {4, 5};

    std::unique_ptr<QMResourceDatabase> present(NewResource(Code("Test"), 128));
    bool loaded = false, created = false;
    ASSERT_EQ(present->LoadData(file, loaded, created), KRNoErr);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(created);
    EXPECT_EQ(BytesOf(present->GetData(), present->GetSize()), (Bytes{9, 8, 7}));
    // Held already: nothing is read again.
    ASSERT_EQ(present->LoadData(nullptr, loaded, created), KRNoErr);
    // The flag was still true from the first call, so the second must have cleared it. Passing no
    // file shows that none is needed once the data is held.
    EXPECT_FALSE(loaded);

    std::unique_ptr<QMResourceDatabase> empty(NewResource(Code("Test"), 129));
    ASSERT_EQ(empty->LoadData(file, loaded, created), KRNoErr) << "an empty resource is data";
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(empty->HoldsData());
    EXPECT_EQ(empty->GetSize(), 0u);

    // The last argument marks the node as not in the file, which is what sends LoadData to the
    // creator.
    std::unique_ptr<QMResourceDatabase> fresh(NewResource(Code("Test"), 500, nullptr, 0, false));
    ASSERT_EQ(fresh->LoadData(file, loaded, created), KRNoErr);
    EXPECT_TRUE(created);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(BytesOf(fresh->GetData(), fresh->GetSize()), (Bytes{4, 5}));

    // This node claims to be in the file, but no 300 is there. The answer is an error, not the
    // creator's bytes, so a lost resource is not passed off as a new one.
    std::unique_ptr<QMResourceDatabase> missing(NewResource(Code("Test"), 300));
    EXPECT_EQ(missing->LoadData(file, loaded, created), KRErrResourceNotFound);
    EXPECT_FALSE(missing->HoldsData());
}

TEST_F(DatabaseOnFile, ARenumberedResourceReplacesTheOldOneWithItsBytesNameAndAttributes)
{
    ResourceFileBuilder b;
    b.AddNamed(Code("Test"), 128, "kept name", {1, 2, 3, 4}, QMAttributePurgeable);
    b.Add(Code("Othr"), 5, {0x55});
    Open(b);
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    QMResourceDatabase* node = NewResource(Code("Test"), 128, "kept name", QMAttributePurgeable);
    type->AddChild(node);
    // Changes the node's id alone; the file id stays 128 and tells Save which resource to replace.
    node->SetID(200);
    node->SetModified(true);

    // Until the file is written the node keeps its work; a write that failed puts the
    // map back as the document's save does.
    uint8_t* before = file->CopyMap();
    EXPECT_EQ(type->Save(file), KRNoErr);
    EXPECT_EQ(node->GetFileID(), 128);
    EXPECT_TRUE(node->IsModified(2));
    // Puts back the map copied before Save, so that the file lists 128 again and the second Save
    // starts from the same state as the first.
    file->RestoreMap(before, false);
    type->FinishSave(false);
    EXPECT_EQ(node->GetFileID(), 128) << "a write that failed";
    EXPECT_TRUE(node->IsModified(2));

    EXPECT_EQ(type->Save(file), KRNoErr);
    ASSERT_EQ(file->Write(nullptr), KRNoErr);
    // Called after the write has succeeded: this is where the node takes 200 as its file id, lets
    // go of its bytes and drops the modified state.
    type->FinishSave(true);
    EXPECT_EQ(node->GetFileID(), 200);
    EXPECT_FALSE(node->HoldsData()) << "the file owns the bytes now";
    EXPECT_TRUE(node->IsInFile());
    EXPECT_FALSE(node->IsModified(2));

    const Listing held = WrittenAndReopened();
    Listing expected;
    // The whole listing is compared, so a 128 left behind next to the 200 would fail, as would a
    // lost resource of the other type.
    expected[{Code("Test"), 200}] = {{1, 2, 3, 4}, "kept name", QMAttributePurgeable};
    expected[{Code("Othr"), 5}] = {{0x55}, "", 0};
    EXPECT_EQ(held, expected);
}

TEST_F(DatabaseOnFile, AProtectedResourceIsReplacedAndKeepsItsProtection)
{
    ResourceFileBuilder b;
    b.Add(Code("Test"), 7, {1}, QMAttributeProtected | QMAttributeLocked);
    Open(b);
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    QMResourceDatabase* node =
        NewResource(Code("Test"), 7, nullptr, QMAttributeProtected | QMAttributeLocked);
    type->AddChild(node);
    // The size is given because the bytes are not a text; the literal's closing zero is left out.
    // Held data is enough for Save to write the node, without SetModified.
    node->SetData(QMCopyBytes("\x0A\x0B", 2), 2);

    KFRecordingAlertPresenter alerts;
    EXPECT_EQ(type->Save(file), KRNoErr);
    // Replacing a protected resource must go through silently, with no refusal shown to the user.
    EXPECT_TRUE(alerts.alerts.empty());
    const Listing held = WrittenAndReopened();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.begin()->second,
              (Held{{0x0A, 0x0B}, "", QMAttributeProtected | QMAttributeLocked}));
}

TEST_F(DatabaseOnFile, ANodeWithoutDataOrEditorTakesTheFilesBytes)
{
    ResourceFileBuilder b;
    b.Add(Code("Test"), 10, {7, 7, 7});
    b.Add(Code("Test"), 11, {});
    Open(b);
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    QMResourceDatabase* renamed = NewResource(Code("Test"), 10);
    QMResourceDatabase* empty = NewResource(Code("Test"), 11);
    type->AddChild(renamed);
    type->AddChild(empty);
    // Only the info changed: new name and attributes, no bytes in memory.
    TKRDynamicString name("info changed");
    renamed->SetName(&name);
    renamed->SetAttributes(QMAttributePreload);
    renamed->SetModified(true);
    // Renumbered with nothing in memory: Save has to fetch 0 bytes from 11 and store them under
    // 12, without mistaking an empty resource for a missing one.
    empty->SetID(12);
    empty->SetModified(true);

    EXPECT_EQ(type->Save(file), KRNoErr);
    const Listing held = WrittenAndReopened();
    Listing expected;
    expected[{Code("Test"), 10}] = {{7, 7, 7}, "info changed", QMAttributePreload};
    expected[{Code("Test"), 12}] = {{}, "", 0};
    EXPECT_EQ(held, expected) << "an empty resource saves as 0 bytes";
}

TEST_F(DatabaseOnFile, ARefusedAddShowsTheAlertAndAnswersItsCode)
{
    // Names filling the map's name list: any further name lies past what its signed
    // 16-bit offset can reach, and the file refuses it.
    ResourceFileBuilder b;
    const std::string longName(255, 'n');
    // A name takes a length byte and 255 characters, so 128 of them fill 32,768 bytes. The last
    // one starts at 32,512, within reach; the next would start at 32,768, one past the largest
    // signed 16-bit offset.
    for (int16_t id = 1; id <= 128; ++id)
        b.AddNamed(Code("Name"), id, longName, {});
    b.Add(Code("Test"), 128, {3, 1, 4});
    Open(b);
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    QMResourceDatabase* node = NewResource(Code("Test"), 128);
    type->AddChild(node);
    node->SetID(200);
    TKRDynamicString name("one more name");
    // The new name is what the file refuses; the resource had none before.
    node->SetName(&name);
    node->SetModified(true);

    KFRecordingAlertPresenter alerts;
    const KRErr err = type->Save(file);
    EXPECT_EQ(err, KRErrResourceLayoutLimit);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "SaveDB failed.");
    EXPECT_TRUE(node->IsModified(2)) << "still to be saved";
    // The node held no bytes before Save, so Save itself must have loaded them ahead of taking the
    // old resource out. Without that the data would be lost with the refused add.
    EXPECT_EQ(BytesOf(node->GetData(), node->GetSize()), (Bytes{3, 1, 4}))
        << "the node keeps the bytes the file no longer holds";
}

TEST_F(DatabaseOnFile, WrittenAndReopenedTheFileHoldsExactlyTheSavedResources)
{
    ResourceFileBuilder b;
    b.Add(Code("Test"), 1, {1});
    b.Add(Code("Test"), 2, {2, 2});
    b.Add(Code("Test"), 3, {3, 3, 3});
    Open(b);
    std::unique_ptr<QMDatabase> type(new QMDatabase(Code("Test")));
    QMResourceDatabase* one = NewResource(Code("Test"), 1);
    QMResourceDatabase* two = NewResource(Code("Test"), 2);
    QMResourceDatabase* three = NewResource(Code("Test"), 3);
    QMResourceDatabase* added = NewResource(Code("Test"), 9, "new", 0, false);
    // One node for each path through a save: untouched, new bytes, new id, and not in the file
    // before.
    for (QMResourceDatabase* node : {one, two, three, added})
        type->AddChild(node);
    two->SetData(QMCopyBytes("\x20\x21\x22", 3), 3);
    three->SetID(30);
    three->SetModified(true);
    // Held data of 0 bytes, so Save has something to store for a node the file does not know and
    // for which this test makes no creator.
    added->SetData(QMNewBytes(0), 0);
    added->SetModified(true);

    EXPECT_EQ(type->Save(file), KRNoErr);
    const Listing held = WrittenAndReopened();
    Listing expected;
    expected[{Code("Test"), 1}] = {{1}, "", 0};
    expected[{Code("Test"), 2}] = {{0x20, 0x21, 0x22}, "", 0};
    expected[{Code("Test"), 30}] = {{3, 3, 3}, "", 0};
    expected[{Code("Test"), 9}] = {{}, "new", 0};
    EXPECT_EQ(held, expected);
}

TEST(ResourceDatabase, TheRegistryCollectsAndReplacesTheStringsANodeHolds)
{
    QMMakeEditorCreators();
    // A count of 2 in two bytes, high byte first, then two strings with a length byte in front.
    const Bytes list = {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
    std::unique_ptr<QMResourceDatabase> strings(NewResource(Code("STR#"), 1));
    QMStringList collected;
    QMFindEditorCreator(Code("STR#"))->CollectNodeStrings(strings.get(), collected);
    EXPECT_EQ(collected.GetCount(), 0u) << "no bytes held, nothing collected";
    strings->SetData(QMCopyBytes(list.data(), uint32_t(list.size())), uint32_t(list.size()));
    QMFindEditorCreator(Code("STR#"))->CollectNodeStrings(strings.get(), collected);
    EXPECT_EQ(records::Texts(collected), (std::vector<std::string>{"one", "two"}));

    // A room record: its empty bytes from the creator, its name replaced in the node.
    QMEditorCreator* rooms = QMFindEditorCreator(Code("Room"));
    uint32_t size = 0;
    // The creator returns the buffer and writes its length to size. The node holds the buffer from
    // SetData on.
    void* empty = rooms->CreateNewResourceData(size);
    std::unique_ptr<QMResourceDatabase> room(NewResource(Code("Room"), 1));
    room->SetData(empty, size);
    QMStringList name;
    name.Append(TKRDynamicString("Kitchen"));
    // The record grows here, so empty must not be used afterwards. size keeps the old length for
    // the comparison below.
    rooms->ReplaceNodeStrings(room.get(), name);
    QMStringList back;
    rooms->CollectNodeStrings(room.get(), back);
    EXPECT_EQ(records::Texts(back), std::vector<std::string>{"Kitchen"});
    EXPECT_GT(room->GetSize(), size) << "the node keeps the longer record and its size";
    QMDeleteEditorCreators();
}

} // namespace qmdatabasetest
