// The editor registry: the creators in their order and lookup, the new bytes of each kind
// that has them, the string collection of menus and string lists, and the string
// mappers of the record kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMenuResource.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "KRToolbarRecords.h"
#include "KRUIImage.h"
#include "core/QMEditorCreator.h"
#include "core/QMStringMapper.h"
#include "editors/forms/MappedStringResEditor.h"
#include "editors/forms/QMBodyPartEditor.h"
#include "editors/forms/QMCOMPEditor.h"
#include "editors/forms/QMFileTypeEditor.h"
#include "editors/forms/QMTextualResourceEditor.h"
#include "editors/hex/QMHexEditor.h"
#include "editors/images/QMUIImageEditor.h"
#include "editors/menus/QMMenuEditor.h"
#include "editors/menus/QMMenubarEditor.h"
#include "editors/strings/QMStringEditor.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRStringListBytes.h"
#include "support/KRUIImageFile.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace qmeditorregistrytest {

using records::Bytes;
using records::Code;

// Built from the byte length, so an empty string and one with a zero byte both come out whole.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

std::vector<std::string> Texts(const QMStringList& list)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(Text(list[i]));
    return out;
}

// Takes the bytes from the top down: 0x4D454E55 gives "MENU". The shift has to be signed, as the
// loop ends when it reaches -8.
std::string CodeText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>(code >> shift);
    return text;
}

// A block of the memory manager as bytes, freed.
Bytes Take(void* block, uint32_t size)
{
    // Copied before the block is freed; the caller must not use the block after this.
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    Bytes out(bytes, bytes + size);
    KRFree(block);
    return out;
}

// A type that no creator lists gets the new bytes of the default creator, so a mistyped code does
// not fail here.
Bytes NewBytes(uint32_t type)
{
    uint32_t size = 0;
    // A statement of its own, because the call fills in size. Within one call of Take, the size
    // might be read before it is set.
    void* block = QMFindEditorCreator(type)->CreateNewResourceData(size);
    return Take(block, size);
}

// A resource stream over a copy of the bytes.
struct Reading {
    explicit Reading(const Bytes& bytes)
    {
        const TKRString15 none;
        // The handle belongs to no file and has an empty name; the record readers need nothing but
        // its data and size.
        handle =
            new TKRResourceHandle(nullptr, static_cast<uint32_t>(bytes.size()), 0, 0, true, &none);
        if (!bytes.empty())
            std::memcpy(handle->GetData(), bytes.data(), bytes.size());
    }
    // A stream made on the handle reads its data, so the Reading has to outlive the stream. The
    // tests declare it first for that reason.
    ~Reading() { handle->Release(); }
    TKRResourceHandle* handle;
};

// The strings are returned as the creator gives them, in order and with empty ones kept.
std::vector<std::string> Collect(uint32_t type, const Bytes& bytes)
{
    QMStringList out;
    QMFindEditorCreator(type)->CollectStrings(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                              out);
    return Texts(out);
}

// The creators are kept outside the fixture, so each test makes the full set anew and removes it
// again, whatever it did to the list.
class Registry : public testing::Test {
protected:
    void SetUp() override { QMMakeEditorCreators(); }
    void TearDown() override { QMDeleteEditorCreators(); }
};

TEST_F(Registry, TheCreatorsInTheirOrderAndTheirLookup)
{
    // The position matters as well as the set: entry 0 is the default, and the test of the editors
    // names its rows by these same numbers.
    const char* expected[] = {"????", "Body", "CMNU", "Dlog", "MBAR", "MENU", "Node", "STR#",
                              "UImg", "Wind", "TREd", "FTYP", "TABS", "TBAR", "COMP", "Prop",
                              "DBoo", "Room", "3Dou", "3Din", "movi", "PMap"};
    ASSERT_EQ(QMCountEditorCreators(), 22u);
    for (uint32_t i = 0; i < 22; ++i) {
        QMEditorCreator* creator = QMGetEditorCreator(i);
        ASSERT_EQ(creator->GetTypes().GetCount(), 1u);
        EXPECT_EQ(CodeText(creator->GetTypes()[0]), expected[i]) << i;
        // Lookup by type has to lead back to the same object, which also shows that no earlier
        // creator claims the type.
        EXPECT_EQ(QMFindEditorCreator(creator->GetTypes()[0]), creator) << expected[i];
    }
    EXPECT_EQ(QMGetDefaultEditorCreator(), QMGetEditorCreator(0));
    EXPECT_EQ(QMFindEditorCreator(Code("ICN#")), QMGetEditorCreator(0)) << "listed by none";
    EXPECT_EQ(QMFindEditorCreator(Code("????")), QMGetEditorCreator(0));

    // The three part kinds: three creators of the part resources.
    QMEditorCreator* parts[] = {QMFindEditorCreator(Code("Wind")),
                                QMFindEditorCreator(Code("Dlog")),
                                QMFindEditorCreator(Code("Node"))};
    // Compared in pairs, since a lookup that fell back to the default would give the same creator
    // for more than one of them.
    EXPECT_NE(parts[0], parts[1]);
    EXPECT_NE(parts[1], parts[2]);
    EXPECT_NE(parts[0], parts[2]);
    for (QMEditorCreator* creator : parts)
        EXPECT_TRUE(creator->IsPartResourceType());
    EXPECT_FALSE(QMFindEditorCreator(Code("STR#"))->IsPartResourceType());
}

TEST_F(Registry, NewResourceTypesLeaveOutTheDefaultAndTheTextualEditor)
{
    TKRArray<uint32_t> types;
    // An entry put in beforehand shows that the collecting appends and does not clear the array.
    types.Append(Code("keep"));
    QMCollectNewResourceTypes(types);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < types.GetCount(); ++i)
        names.push_back(CodeText(types[i]));
    EXPECT_EQ(names,
              (std::vector<std::string>{"keep", "Body", "CMNU", "Dlog", "MBAR", "MENU", "Node",
                                        "STR#", "UImg", "Wind", "FTYP", "TABS", "TBAR", "COMP",
                                        "Prop", "DBoo", "Room", "3Dou", "3Din", "movi", "PMap"}));
}

TEST_F(Registry, DeletingTheCreatorsEmptiesTheList)
{
    // TearDown deletes the creators again after this, then with an empty list.
    QMDeleteEditorCreators();
    EXPECT_EQ(QMCountEditorCreators(), 0u);
    EXPECT_EQ(QMGetDefaultEditorCreator(), nullptr);
    // Even a type that had a creator gives null now, because the default that a lookup falls back
    // to is gone too.
    EXPECT_EQ(QMFindEditorCreator(Code("STR#")), nullptr);
}

TEST_F(Registry, TheCreatorsWhoseEditorsExistOpenThemTheOthersRaise)
{
    // The row and the editor it makes; the rows not named have no editor yet.
    const std::map<uint32_t, std::string> editors = {
        {0, "hex"},      {1, "body"},    {2, "cmnu"},    {3, "visual"},  {4, "mbar"},
        {5, "menu"},     {6, "visual"},  {7, "strings"}, {8, "uimage"},  {9, "visual"},
        {10, "textual"}, {11, "types"},  {12, "mapped"}, {13, "mapped"}, {14, "comp"},
        {15, "mapped"},  {16, "mapped"}, {17, "mapped"}, {18, "mapped"}, {19, "mapped"},
        {20, "mapped"},  {21, "mapped"}};
    for (uint32_t i = 0; i < QMCountEditorCreators(); ++i) {
        TKRCountedPtr<QMEditor> editor;
        try {
            // Opened without a document or a file: making the editor object must not need either.
            QMGetEditorCreator(i)->OpenEditor(nullptr, nullptr, TKRString15("T 1"), &editor);
        } catch (const TKRException& e) {
            // A raise is accepted for a row that the map does not name, and then with this one
            // code. The map names rows 0 to 21, so at present a raise from any of the 22 creators
            // fails here.
            EXPECT_EQ(editors.count(i), 0u) << i << " raised";
            EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010003u) << i;
            continue;
        }
        ASSERT_EQ(editors.count(i), 1u) << i << " opened an editor";
        const std::string kind = editors.at(i);
        // Each of these lines checks both ways: the cast has to succeed for its own kind and fail
        // for the others. Row 2, for example, must be a QMCMNUEditor and must not pass as a
        // QMMenuEditor.
        EXPECT_EQ(dynamic_cast<QMHexEditor*>(editor.Get()) != nullptr, kind == "hex") << i;
        EXPECT_EQ(dynamic_cast<QMStringEditor*>(editor.Get()) != nullptr, kind == "strings") << i;
        EXPECT_EQ(dynamic_cast<QMCMNUEditor*>(editor.Get()) != nullptr, kind == "cmnu") << i;
        EXPECT_EQ(dynamic_cast<QMMenubarEditor*>(editor.Get()) != nullptr, kind == "mbar") << i;
        EXPECT_EQ(dynamic_cast<QMMenuEditor*>(editor.Get()) != nullptr, kind == "menu") << i;
        EXPECT_EQ(dynamic_cast<QMWindowPartEditor*>(editor.Get()) != nullptr, kind == "visual")
            << i;
        EXPECT_EQ(dynamic_cast<QMBodyPartEditor*>(editor.Get()) != nullptr, kind == "body") << i;
        EXPECT_EQ(dynamic_cast<QMTextualResourceEditor*>(editor.Get()) != nullptr,
                  kind == "textual")
            << i;
        EXPECT_EQ(dynamic_cast<QMFileTypeEditor*>(editor.Get()) != nullptr, kind == "types") << i;
        EXPECT_EQ(dynamic_cast<QMCOMPEditor*>(editor.Get()) != nullptr, kind == "comp") << i;
        EXPECT_EQ(dynamic_cast<QMUIImageEditor*>(editor.Get()) != nullptr, kind == "uimage") << i;
        auto* mapped = dynamic_cast<MappedStringResEditor*>(editor.Get());
        EXPECT_EQ(mapped != nullptr, kind == "mapped") << i;
        if (mapped) {
            EXPECT_NE(mapped->GetMapper(), nullptr) << i << " holds its type's mapper";
        }
        EXPECT_EQ(editor->GetEditorWindow(), nullptr) << "its window comes when it is opened";
    }
}

TEST_F(Registry, TheNewBytesOfTheFixedKinds)
{
    EXPECT_EQ(NewBytes(Code("????")), (Bytes{0, 0}));
    EXPECT_EQ(NewBytes(Code("MBAR")), (Bytes{0, 0}));
    EXPECT_EQ(NewBytes(Code("STR#")), (Bytes{0, 0}));
    EXPECT_EQ(NewBytes(Code("TREd")), (Bytes{0, 0}));
    // These two still give bytes when asked, as checked above; the flag is what keeps them from
    // being offered as new resources.
    EXPECT_FALSE(QMFindEditorCreator(Code("????"))->CanCreateNew());
    EXPECT_FALSE(QMFindEditorCreator(Code("TREd"))->CanCreateNew());

    // Ten zero bytes for the id and the layout words, four 0xFF bytes for the enable flags, then
    // an empty title and no items: 17 bytes in all.
    const Bytes menu = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    for (const char* type : {"CMNU", "MENU"}) {
        const Bytes bytes = NewBytes(records::Code(type[0] == 'C' ? "CMNU" : "MENU"));
        EXPECT_EQ(bytes, menu) << type;
        // The bytes are also read back with the record's own reader, so a change of the format on
        // one side alone shows up.
        Reading reading(bytes);
        TKRResourceStream stream(reading.handle, 1);
        TKRMenuResource record;
        KRReadMenuResource(stream, record);
        EXPECT_EQ(record.menuId, 0);
        for (int16_t word : record.layout)
            EXPECT_EQ(word, 0);
        EXPECT_EQ(record.enableFlags, 0xFFFFFFFFu);
        EXPECT_TRUE(record.title.IsEmpty());
        EXPECT_EQ(record.items.GetCount(), 0u);
    }
}

TEST_F(Registry, ANewInterfaceImageIsWhite32By32Packed)
{
    // Four big-endian words make a header of 16 bytes, with the width and the height of 32 as the
    // second and third.
    Bytes expected =
        records::Cat({records::BE32(2), records::BE32(32), records::BE32(32), records::BE32(3)});
    // Each pair stands for 128 bytes of 0xFF, so 24 pairs give 3072 = 32 * 32 * 3. They take 48
    // bytes, which with the header makes the 64 expected below.
    for (int run = 0; run < 24; ++run) {
        expected.push_back(0x81); // 128 repeats
        expected.push_back(0xFF);
    }
    const Bytes bytes = NewBytes(Code("UImg"));
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes, expected);

    // The same bytes are put into a resource file and loaded as an image by id, to show that the
    // reader can unpack what the creator packed.
    KRUIImageFile files;
    ResourceFileBuilder b;
    b.Add(KRUIImageType, 1, bytes);
    files.Open(b);
    TKRCountedPtr<TKRUIImage> image;
    KRGetUIImageByID(1, &image, 1.0f, 1.0f, KRNoTintIndex);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBounds().right - image->GetBounds().left, 32);
    EXPECT_EQ(image->GetBounds().bottom - image->GetBounds().top, 32);
    TKRPixelBufferInfo* map = image->GetPixelMap();
    ASSERT_NE(map, nullptr);
    const uint32_t* pixel = static_cast<const uint32_t*>(map->base);
    // The mask drops the top byte, so the check is for white in the three colour bytes, whatever
    // the fourth holds.
    EXPECT_EQ(pixel[0] & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST_F(Registry, ANewFileTypeRecordHoldsOneEmptyType)
{
    const Bytes bytes = NewBytes(Code("FTYP"));
    Reading reading(bytes);
    TKRResourceStream stream(reading.handle, 1);
    TFileTypeResourceRecord record;
    KRReadFileTypeRecord(stream, record);
    ASSERT_EQ(record.list.GetCount(), 1u);
    EXPECT_EQ(Text(record.list[0].name), "Empty file type");
    // The wildcard code appears twice, as the first code and as the one entry of the values.
    EXPECT_EQ(record.list[0].firstCode, Code("****"));
    ASSERT_EQ(record.list[0].values.GetCount(), 1u);
    EXPECT_EQ(record.list[0].values[0], Code("****"));
    ASSERT_EQ(record.list[0].strings.GetCount(), 1u);
    EXPECT_EQ(Text(record.list[0].strings[0]), "txt");
}

TEST_F(Registry, MenuStringsAreTakenWhileTheyLieInTheData)
{
    // The items carry different shortcuts and commands, none of which may turn up among the
    // collected strings.
    const Bytes cmnu = records::MenuRecord(
        300, "File", {{"Open", 'O', 0, 1020}, {"Close!", 0, 0, 1031}, {"Q", 0, 0, 1036}}, 0);
    EXPECT_EQ(Collect(Code("CMNU"), cmnu),
              (std::vector<std::string>{"File", "Open", "Close!", "Q"}));
    // Cut inside the second item's text: the title and the first item.
    const Bytes cut(cmnu.begin(), cmnu.begin() + 30);
    // "Close!" has begun but does not end within the 30 bytes, so it is left out whole and not
    // given in part.
    EXPECT_EQ(Collect(Code("CMNU"), cut), (std::vector<std::string>{"File", "Open"}));

    // 'MENU': four bytes after each item's text.
    Bytes menu = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // The pieces follow the 14 bytes of the header: a title of 1 + 4 bytes, two items of 1 + 4
    // bytes with four more each, and a zero that ends the items.
    for (const Bytes& piece :
         {records::Counted("Edit"), records::Counted("Undo"), Bytes{1, 2, 3, 4},
          records::Counted("Redo"), Bytes{1, 2, 3, 4}, Bytes{0}})
        menu.insert(menu.end(), piece.begin(), piece.end());
    EXPECT_EQ(Collect(Code("MENU"), menu), (std::vector<std::string>{"Edit", "Undo", "Redo"}));
    // The data ends inside an item: the collection stops at the end of the data.
    const Bytes ending(menu.begin(), menu.begin() + 14 + 5 + 5 + 2);
    // The 26 bytes end two into the four that follow "Undo". Its text lies wholly in the data, so
    // it is still given.
    EXPECT_EQ(Collect(Code("MENU"), ending), (std::vector<std::string>{"Edit", "Undo"}));
    // Two bytes past the header hold the title's length and its first letter, so not even the
    // title is complete.
    const Bytes titleCut(menu.begin(), menu.begin() + 16);
    EXPECT_TRUE(Collect(Code("MENU"), titleCut).empty());
}

TEST_F(Registry, StringListsGiveEveryString)
{
    // The byte 0x8E is é in Mac Roman and comes out as the UTF-8 pair C3 A9. The empty string
    // keeps its place, so positions in the result match those in the list.
    EXPECT_EQ(Collect(Code("STR#"), KRStringListBytes({"one", "", "caf\x8E"})),
              (std::vector<std::string>{"one", "", "caf\xC3\xA9"}));
    Bytes cut = KRStringListBytes({"one", "two"});
    // Takes away the last letter of "two"; a string that is not complete is dropped and the ones
    // before it stay.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Collect(Code("STR#"), cut), (std::vector<std::string>{"one"}));
}

TEST_F(Registry, MappersLabelTheirStringsWithTheRecordsLimits)
{
    TToolbarResourceRecord toolbar;
    toolbar.title = TKRDynamicString("Tools");
    toolbar.tools.AppendNew()->name = TKRDynamicString("Pen");
    TKRResourceStream written(nullptr);
    KRWriteToolbarRecord(written, toolbar);
    // The stream's offset after writing is the length of the record, so start and offset bound
    // exactly the bytes written.
    const Bytes bytes(written.GetStart(), written.GetStart() + written.GetOffset());

    TKRCountedPtr<QMStringMapper> mapper;
    QMCreateToolbarMapper(mapper);
    mapper->ReadResource(bytes.data(), static_cast<uint32_t>(bytes.size()));
    QMStringList strings, labels;
    // Runs parallel to the labels: the limit at an index belongs to the label at that index.
    TKRArray<uint32_t> lengths;
    mapper->GetStrings(strings);
    mapper->GetStringLabels(labels, lengths);
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"Tools", "Pen"}));
    ASSERT_EQ(labels.GetCount(), 2u);
    EXPECT_EQ(Text(labels[0]), "Tool Bar Title :");
    EXPECT_EQ(lengths[0], 63u);
    EXPECT_EQ(Text(labels[1]), "    Tool Name :");

    TPMapResourceRecord map;
    map.entries.AppendNew()->name = TKRDynamicString("Gain");
    TKRResourceStream mapWritten(nullptr);
    KRWritePMapRecord(mapWritten, map);
    TKRCountedPtr<QMStringMapper> pmap;
    QMCreatePMapMapper(pmap);
    // Reads straight from the buffer of the stream, which therefore has to live until the call is
    // over.
    pmap->ReadResource(mapWritten.GetStart(), static_cast<uint32_t>(mapWritten.GetOffset()));
    QMStringList mapLabels;
    TKRArray<uint32_t> mapLengths;
    pmap->GetStringLabels(mapLabels, mapLengths);
    ASSERT_GE(mapLabels.GetCount(), 1u);
    EXPECT_EQ(Text(mapLabels[0]), "Name:");
    EXPECT_EQ(mapLengths[0], 31u);
    if (mapLabels.GetCount() > 1) {
        EXPECT_EQ(Text(mapLabels[1]), "    Info:");
        EXPECT_EQ(mapLengths[1], 255u);
    }
}

TEST_F(Registry, MappedCreatorsReplaceStringsThroughTheirRecord)
{
    TTabsResourceRecord tabs;
    tabs.tabs.AppendNew()->name = TKRDynamicString("General");
    tabs.tabs.AppendNew()->name = TKRDynamicString("Colour");
    TKRResourceStream written(nullptr);
    KRWriteTabsRecord(written, tabs);
    // The size is taken before the buffer is detached, while the stream still has its offset.
    uint32_t size = static_cast<uint32_t>(written.GetOffset());
    // From here on the block belongs to the test, which frees it with KRFree.
    void* bytes = written.DetachBuffer();

    QMEditorCreator* creator = QMFindEditorCreator(Code("TABS"));
    QMStringList replacement;
    replacement.Append(TKRDynamicString("Allgemein"));
    replacement.Append(TKRDynamicString("Farbe"));
    // Both addresses are passed because the record changes its length: the names grow from 7 + 6
    // to 9 + 5 letters. After the call the block and size to use are those left in the variables.
    creator->ReplaceStrings(&bytes, &size, replacement);
    QMStringList collected;
    creator->CollectStrings(bytes, size, collected);
    KRFree(bytes);
    EXPECT_EQ(Texts(collected), (std::vector<std::string>{"Allgemein", "Farbe"}));

    // The empty record of each mapped kind is its new resource, and reads back empty.
    for (const char* type : {"TABS", "TBAR", "Prop", "DBoo", "Room", "movi", "PMap"}) {
        char code[5] = {};
        std::memcpy(code, type, 4);
        // Puts the first character in the top byte, so "TABS" gives 0x54414253. The casts to
        // uint8_t keep a character above 0x7F from spreading its sign into the other bytes.
        const uint32_t key = (uint32_t(uint8_t(code[0])) << 24) |
                             (uint32_t(uint8_t(code[1])) << 16) |
                             (uint32_t(uint8_t(code[2])) << 8) | uint8_t(code[3]);
        uint32_t newSize = 0;
        void* block = QMFindEditorCreator(key)->CreateNewResourceData(newSize);
        ASSERT_NE(block, nullptr) << type;
        QMStringList none;
        QMFindEditorCreator(key)->CollectStrings(block, newSize, none);
        KRFree(block);
        // One string is allowed, because a record without entries may still have a title, as the
        // toolbar's does.
        EXPECT_LE(none.GetCount(), 1u) << type;
    }
}

} // namespace qmeditorregistrytest
