// The record kinds in-process: each resource of a known kind is written again with its
// strings replaced by their indexes, and the strings form its block in the '.txt'.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRResourceStream.h"
#include "SiftonRecordOperators.h"
#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "support/KRStringListBytes.h"

using namespace records;
using namespace sifton;

namespace {

// ---- fixtures from the record formats, the strings as they stand in the data

Bytes Str(bool loc, uint32_t index, const std::string& text)
{
    return loc ? Index(index) : Counted(text);
}
Bytes CStr(bool loc, uint32_t index, const std::string& text)
{
    return loc ? Index(index) : Zeroed(text);
}

Bytes StringList(bool loc)
{
    return Cat({BE16(3), Str(loc, 0, "One"), Str(loc, 1, ""), Str(loc, 2, "Caf\x8E")});
}

// Title, value, then tools of kinds 0 (flag, six images) and 3 (flag, two images).
Bytes Toolbar(bool loc)
{
    return Cat({Str(loc, 0, "Tools"),
                BE16(0x0102),
                BE16(2),
                BE32(1040),
                Str(loc, 1, "Open"),
                BE16(1),
                BE16(2),
                BE16(1),
                BE16(0),
                BE16(5),
                BE16(11),
                BE16(12),
                BE16(13),
                BE16(14),
                BE16(15),
                BE16(16),
                BE32(1041),
                Str(loc, 2, "Save"),
                BE16(0),
                BE16(0),
                BE16(1),
                BE16(3),
                BE16(0),
                BE16(7),
                BE16(8)});
}

Bytes Tabs(bool loc)
{
    return Cat({BE16(2), BE16(1), Str(loc, 0, "General"), BE16(0x0400), BE16(2),
                Str(loc, 1, "Advanced"), BE16(0)});
}

Bytes FontFamilies(bool loc)
{
    return Cat({BE16(2), Str(loc, 0, "Geneva"), BE16(1), BE32(3), Str(loc, 1, "Mono"), BE16(0)});
}

Bytes Room(bool loc) { return Cat({Str(loc, 0, "Hall"), BE16(1), BE16(2), BE16(3), BE16(4)}); }

// Type, name, codes, extensions.
Bytes FileType(const char (&type)[5], const Bytes& name)
{
    return Cat(
        {records::FourCC(type), name, BE16(1), records::FourCC(type), BE16(1), Zeroed("ext")});
}

Bytes FileTypes(bool loc)
{
    return Cat({BE16(2), FileType("TEXT", CStr(loc, 0, "Plain text")),
                FileType("PICT", CStr(loc, 1, "Picture"))});
}

// Three values, the name field of 32 bytes (an index when collected), the info field of
// 256 bytes (never an index).
Bytes NamedEntries(bool loc)
{
    return Cat({BE32(1), BE32(2), BE32(3), loc ? Index(0, 32) : Field(31, "First"),
                Field(255, "About the first")});
}

// Format 1, a tab of kind 1 holding a panel of kind 2 (its text, number G, byte F), then
// a tab of kind 3.
Bytes PropertySheet(bool loc)
{
    return Cat({BE16(1), BE16(2), Str(loc, 0, "Look"), BE32(0x11), BE16(0), BE16(1), BE16(1),
                BE32(0x21), BE16(2), Str(loc, 1, "Colour"), BE32(5), Bytes{0x80},
                Str(loc, 2, "Size"), BE32(9), BE16(9), BE16(3), BE32(0x80000000)});
}

// Four values, then a list of exactly one file type.
Bytes FileFormat(bool loc)
{
    return Cat({BE32(1), BE32(0xFFFFFFFF), BE32(3), BE32(0x80000000), BE16(1),
                FileType("WAVE", CStr(loc, 0, "Wave sound"))});
}

Bytes Movie(bool loc) { return Cat({BE32(7), BE16(1), FileType("MooV", CStr(loc, 0, "Movie"))}); }

Bytes SiftonRecordKindsText(bool loc) { return CStr(loc, 0, "Hello\rworld"); }

Bytes Tips() { return Cat({BE32(2), BE32(10), BE32(0xFFFFFFFF)}); }

// Family, class, name (64), properties (64), version, short text (32), description
// (256), record version.
Bytes Component(bool loc)
{
    return Cat({records::FourCC("regi"), records::FourCC("Smpl"),
                loc ? Index(0, 64) : Field(63, "Sampler"), loc ? Index(1, 64) : Field(63, "Hidden"),
                BE32(0x01020304), Field(31, "Plays samples"), Field(255, "Plays back sounds."),
                BE32(2)});
}

// Menu id, four layout words, enable flags, the title, items (name, icon, key, mark,
// style, a pad byte before a command at an odd position, command), an empty name.
Bytes Menu(bool loc)
{
    Bytes b = Cat({BE16(128), BE16(1), BE16(2), BE16(3), BE16(4), BE32(0xFFFFFFFF),
                   Str(loc, 0, "File"), Str(loc, 1, "Open"), Bytes{0, 'O', 0, 0}});
    if (b.size() % 2)
        b.push_back(0);
    b = Cat({b, BE32(1020), Str(loc, 2, "")});
    return b;
}

// Count, then per entry row, column, icon id, tool command, caption and command.
Bytes GhostMenu(bool loc)
{
    return Cat({BE32(2), BE32(0), BE32(0), BE32(2001), BE32(0xFFFFFFFF), Str(loc, 0, "&Brush"),
                BE32(1500), BE32(0), BE32(1), BE32(0xFFFFFFFF), BE32(3010), Str(loc, 1, "Smudge"),
                BE32(0xFFFFFFFF)});
}

struct Kind {
    const char* type;
    Bytes plain;
    Bytes localized;
    std::vector<std::string> strings; // as the '.txt' holds them (UTF-8)
};

std::vector<Kind> Kinds()
{
    return {
        {"STR#", StringList(false), StringList(true), {"One", "", "Caf\xC3\xA9"}},
        {"TBAR", Toolbar(false), Toolbar(true), {"Tools", "Open", "Save"}},
        {"TABS", Tabs(false), Tabs(true), {"General", "Advanced"}},
        {"DBoo", FontFamilies(false), FontFamilies(true), {"Geneva", "Mono"}},
        {"Room", Room(false), Room(true), {"Hall"}},
        {"FTYP", FileTypes(false), FileTypes(true), {"Plain text", "Picture"}},
        {"PMap", NamedEntries(false), NamedEntries(true), {"First"}},
        {"Prop", PropertySheet(false), PropertySheet(true), {"Look", "Colour", "Size"}},
        {"soun", FileFormat(false), FileFormat(true), {"Wave sound"}},
        {"2Din", FileFormat(false), FileFormat(true), {"Wave sound"}},
        {"3Din", FileFormat(false), FileFormat(true), {"Wave sound"}},
        {"2Dou", FileFormat(false), FileFormat(true), {"Wave sound"}},
        {"3Dou", FileFormat(false), FileFormat(true), {"Wave sound"}},
        {"movi", Movie(false), Movie(true), {"Movie"}},
        {"Text", SiftonRecordKindsText(false), SiftonRecordKindsText(true), {"Hello\rworld"}},
        {"TIPS", Tips(), Tips(), {}},
        {"COMP", Component(false), Component(true), {"Sampler", "Hidden"}},
        {"CMNU", Menu(false), Menu(true), {"File", "Open", ""}},
        {"ghmn", GhostMenu(false), GhostMenu(true), {"&Brush", "Smudge"}},
    };
}

uint32_t TypeOf(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

std::string BlockKey(const char* type)
{
    std::string key(type);
    return key == "STR#" ? "STR" : key;
}

class RecordKinds : public ExtractionFixture {};

TEST_F(RecordKinds, AStringListBecomesIndexesAndABlockOfFiveLines)
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Greetings", {0x00, 0x02, 0x01, 'A', 0x01, 'B'}, 0x28);
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(
        out[0],
        (Listed{::FourCC("STR#"), 128, "Greetings", 0x28, {0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 1}}));
    EXPECT_EQ("\xEF\xBB\xBF"
              "STR {\r\nRsID 128\r\nStrg \"A\"\r\nStrg \"B\"\r\n}\r\n",
              KRReadWholeFile(Strings()));
}

// Strings of real files hold zero bytes and other control bytes. In the '.txt' a zero
// byte, a 0x01 (the tokenizer's second escape byte), a quote and a backslash each stand
// after a backslash, every other byte as it is; the companion reader gives back every
// byte.
TEST_F(RecordKinds, ZeroAndControlBytesGoThroughTheStringsFileWhole)
{
    using namespace std::string_literals;
    const std::vector<std::string> strings = {"\0"s, "a\0b"s, "\x01"s, "q\"\\\x02\x7F"s,
                                              "\r\t{}#$',"s};
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Controls", KRStringListBytes(strings), 0x20);
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    EXPECT_EQ("\xEF\xBB\xBF"
              "STR {\r\n"
              "RsID 128\r\n"
              "Strg \"\\\0\"\r\n"
              "Strg \"a\\\0b\"\r\n"
              "Strg \"\\\x01\"\r\n"
              "Strg \"q\\\"\\\\\x02\x7F\"\r\n"
              "Strg \"\r\t{}#$',\"\r\n"
              "}\r\n"s,
              KRReadWholeFile(Strings()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Cat({BE16(5), Index(0), Index(1), Index(2), Index(3), Index(4)}), out[0].data);

    std::unique_ptr<TKRResourceFile> data;
    ASSERT_NO_FATAL_FAILURE(OpenDataWithStrings(data));
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, data->GetResource(::FourCC("STR#"), 128, h, true));
    TStringListResourceRecord back;
    {
        TKRResourceStream reading(h, 1);
        reading >> back;
    }
    h->Release();
    EXPECT_EQ(strings, Texts(back.strings));
    TKRResourceStream writing(nullptr);
    writing << back;
    EXPECT_EQ(KRStringListBytes(strings),
              Bytes(writing.GetStart(), writing.GetStart() + writing.GetOffset()));
    TKRDynamicString second;
    ASSERT_EQ(KRNoErr, data->GetIndexedString(second, 128, 2, true));
    EXPECT_EQ("a\0b"s, TextBytes(second));
}

TEST_F(RecordKinds, TipsGiveABlockWithTheIdAloneAndOtherTypesAreCopied)
{
    ResourceFileBuilder b;
    b.Add(::FourCC("TIPS"), -3, Tips(), 0x20);
    b.AddNamed(::FourCC("PICT"), 200, "Logo", {1, 2, 3, 0xFF, 0}, 0x30);
    b.AddNamed(::FourCC("PICT"), 201, "", {}, 0x00);
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    EXPECT_EQ(Expected(b), ListResources(Data()));
    EXPECT_EQ(StringsFile(Block("TIPS", -3, {})), KRReadWholeFile(Strings()));
}

TEST_F(RecordKinds, EachKindGivesItsStringsInItsOwnOrder)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.type);
        ResourceFileBuilder b;
        b.AddNamed(TypeOf(k.type), 300, "Named", k.plain, 0x20);
        WriteInput(b);
        ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
        EXPECT_EQ(ListResources(Data()),
                  (std::vector<Listed>{{TypeOf(k.type), 300, "Named", 0x20, k.localized}}));
        EXPECT_EQ(StringsFile(Block(BlockKey(k.type), 300, k.strings)), KRReadWholeFile(Strings()));
    }
}

// Every input resource gives one output of its type and id, in type order and then in
// index order; the blocks follow the same order.
TEST_F(RecordKinds, OutputsFollowTheInputsTypeAndIndexOrder)
{
    ResourceFileBuilder b;
    b.Add(::FourCC("STR#"), 5, KRStringListBytes({"five"}));
    b.Add(::FourCC("PICT"), 1, {9});
    b.Add(::FourCC("STR#"), 2, KRStringListBytes({"two"}));
    b.Add(::FourCC("Room"), 7, Room(false), 0x04);
    b.Add(::FourCC("PICT"), -1, {8});
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    std::vector<Listed> expected = {
        {::FourCC("STR#"), 5, "", 0, Cat({BE16(1), Index(0)})},
        {::FourCC("STR#"), 2, "", 0, Cat({BE16(1), Index(0)})},
        {::FourCC("PICT"), 1, "", 0, {9}},
        {::FourCC("PICT"), -1, "", 0, {8}},
        {::FourCC("Room"), 7, "", 0x04, Room(true)},
    };
    EXPECT_EQ(expected, ListResources(Data()));
    EXPECT_EQ(StringsFile({Block("STR", 5, {"five"}), Block("STR", 2, {"two"}),
                           Block("Room", 7, {"Hall"})}),
              KRReadWholeFile(Strings()));
}

TEST_F(RecordKinds, AFileWithoutResourcesGivesAnEmptyFileAndTheSignature)
{
    ResourceFileBuilder b;
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    bool opened = false;
    EXPECT_TRUE(ListResources(Data(), &opened).empty());
    EXPECT_TRUE(opened);
    // Exactly the file an empty resource file is.
    TKRCountedPtr<IKRFile> empty;
    KRNewFile(&empty);
    empty->SetFullPathName((tmp / "empty.rsr").c_str(), false);
    ASSERT_EQ(KRNoErr, TKRResourceFile::CreateEmpty(empty, 0, 0));
    EXPECT_EQ(KRReadWholeFile(tmp / "empty.rsr"), KRReadWholeFile(Data()));
    EXPECT_EQ("\xEF\xBB\xBF", KRReadWholeFile(Strings()));
}

// The input's older '.txt' is not its companion here: it changes nothing and is
// replaced as a whole.
TEST_F(RecordKinds, AnOlderStringsFileBesideTheInputChangesNothing)
{
    ResourceFileBuilder b;
    b.Add(::FourCC("STR#"), 128, KRStringListBytes({"A", "B"}));
    WriteInput(b);
    ASSERT_TRUE(KRWriteWholeFile(Strings(), "\xEF\xBB\xBFSTR {\r\nRsID 128\r\nStrg \"Other\"\r\n"
                                            "Strg \"Longer than the new file, to be cut\"\r\n"
                                            "}\r\n" +
                                                std::string(500, ' ')));
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    EXPECT_EQ(StringsFile(Block("STR", 128, {"A", "B"})), KRReadWholeFile(Strings()));
    EXPECT_EQ(Cat({BE16(2), Index(0), Index(1)}), ListResources(Data()).at(0).data);
}

// The core's companion reader joins the new '.txt' to the new '.dat': every record
// reads back with its original strings and writes plainly to the original bytes.
TEST_F(RecordKinds, TheCompanionReaderGivesBackEveryOriginalString)
{
    ResourceFileBuilder b;
    const std::vector<Kind> kinds = Kinds();
    for (size_t i = 0; i < kinds.size(); ++i)
        b.Add(TypeOf(kinds[i].type), int16_t(1000 + i), kinds[i].plain);
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    std::unique_ptr<TKRResourceFile> data;
    ASSERT_NO_FATAL_FAILURE(OpenDataWithStrings(data));
    for (size_t i = 0; i < kinds.size(); ++i) {
        const Kind& k = kinds[i];
        SCOPED_TRACE(k.type);
        TKRResourceHandle* h = nullptr;
        ASSERT_EQ(KRNoErr, data->GetResource(TypeOf(k.type), int16_t(1000 + i), h, true));
        TKRResourceStream reading(h, 1);
        TKRResourceStream writing(nullptr);
        const std::string type = k.type;
        auto back = [&](auto&& record) {
            reading >> record;
            writing << record;
        };
        if (type == "STR#")
            back(TStringListResourceRecord());
        else if (type == "TBAR")
            back(TToolbarResourceRecord());
        else if (type == "TABS")
            back(TTabsResourceRecord());
        else if (type == "DBoo")
            back(TDBooResourceRecord());
        else if (type == "Room")
            back(TRoomResourceRecord());
        else if (type == "FTYP")
            back(TFileTypeResourceRecord());
        else if (type == "PMap")
            back(TPMapResourceRecord());
        else if (type == "Prop")
            back(TPropResourceRecord());
        else if (type == "movi")
            back(TMoviResourceRecord());
        else if (type == "Text")
            back(TTextResourceRecord());
        else if (type == "TIPS")
            back(TTipsResourceRecord());
        else if (type == "COMP")
            back(TCOMPRecord());
        else if (type == "CMNU")
            back(TKRMenuResource());
        else if (type == "ghmn")
            back(TGhostMenuEntryList());
        else
            back(TFileFormatResourceRecord());
        EXPECT_EQ(k.plain, Bytes(writing.GetStart(), writing.GetStart() + writing.GetOffset()));
        h->Release();
    }
}

} // namespace
