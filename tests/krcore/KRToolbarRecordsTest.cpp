// 'TBAR' and 'TABS' records, and the field reads and writes all record kinds share.
#include <gtest/gtest.h>

#include "KRRecordIO.h"
#include "KRToolbarRecords.h"
#include "support/RecordTestSupport.h"

namespace krtoolbarrecordstest {

using namespace records;

// A tool entry's common fields: command, name, values A to C, kind.
Bytes ToolHead(uint32_t command, const Bytes& name, uint16_t a, uint16_t b, uint16_t c,
               uint16_t kind)
{
    // The command takes 4 bytes, the name whatever its form needs, and the numbers 2 bytes apiece.
    // A counted "Open", one length byte and four letters, makes a head of 4 + 5 + 8 = 17 bytes; a
    // 4-byte string index makes it 16.
    return Cat({BE32(command), name, BE16(a), BE16(b), BE16(c), BE16(kind)});
}

// Title "Tools", value 0x0102, tools of kinds 0, 3, 7 and 1; the strings given as
// they stand in the data (counted, or indexes).
Bytes ToolbarFixture(const Bytes& title, const Bytes& open, const Bytes& none, const Bytes& odd,
                     const Bytes& one)
{
    // What follows a head depends on its kind: seven numbers for kind 0 (a flag and image ids 11
    // to 16), three for kind 3 (a flag and two ids), none for kind 7, one id for kind 1. The tool
    // of unknown kind stands before the last one, so a reader that took extra bytes for it would
    // misread the tool after it.
    return Cat({title, BE16(0x0102), BE16(4), ToolHead(1040, open, 1, 2, 1, 0), BE16(5), BE16(11),
                BE16(12), BE16(13), BE16(14), BE16(15), BE16(16),
                ToolHead(0xFFFFFFFF, none, 0xFFFF, 0, 0, 3), BE16(0x0102), BE16(7), BE16(8),
                ToolHead(0x00012345, odd, 9, 9, 9, 7), ToolHead(1101, one, 3, 4, 1, 1),
                BE16(0x8000)});
}

const Bytes kPlainToolbar =
    ToolbarFixture(Counted("Tools"), Counted("Open"), Counted(""), Counted("Odd"), Counted("One"));
// The indexes rise in the order the record's strings come: the title, then the tool names. The
// rewrite tests depend on that, because a collecting writer numbers strings as it meets them. The
// empty name has index 2 to itself.
const Bytes kLocalizedToolbar = ToolbarFixture(Index(0), Index(1), Index(2), Index(3), Index(4));
const std::vector<std::string> kToolbarStrings{"Tools", "Open", "", "Odd", "One"};

// valueC is the one number that starts at 1 instead of 0. These defaults also show through after a
// read into a new record, because fields a tool's kind does not store are left as they were.
TEST(ToolbarRecord, DefaultsOfTheRecordAndOfANewTool)
{
    TToolbarResourceRecord record;
    EXPECT_TRUE(record.title.IsEmpty());
    EXPECT_EQ(record.toolbarValue, 0);
    EXPECT_EQ(record.tools.GetCount(), 0u);
    TToolbarToolEntry tool;
    EXPECT_EQ(tool.command, 0);
    EXPECT_TRUE(tool.name.IsEmpty());
    EXPECT_EQ(tool.valueA, 0);
    EXPECT_EQ(tool.valueB, 0);
    EXPECT_EQ(tool.valueC, 1);
    EXPECT_EQ(tool.kind, 0);
    EXPECT_EQ(tool.flag, 0);
    for (int16_t id : tool.imageIds)
        EXPECT_EQ(id, 0);
}

TEST(ToolbarRecord, ReadsEachKindsFieldsFromTheFixture)
{
    TToolbarResourceRecord record;
    {
        ResourceReading reading(kPlainToolbar);
        KRReadToolbarRecord(*reading, record);
        // The position must stand right at the end: a read that stopped short of the last tool's
        // image id, or ran past it, would show here even if the fields looked right.
        EXPECT_EQ((*reading).Tell(), int32_t(kPlainToolbar.size()));
    }
    EXPECT_STREQ(record.title.GetCString(), "Tools");
    EXPECT_EQ(record.toolbarValue, 0x0102);
    ASSERT_EQ(record.tools.GetCount(), 4u);

    const TToolbarToolEntry& open = record.tools[0];
    EXPECT_EQ(open.command, 1040);
    EXPECT_STREQ(open.name.GetCString(), "Open");
    EXPECT_EQ(open.flag, 5);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(open.imageIds[k], 11 + k);

    const TToolbarToolEntry& none = record.tools[1];
    // The numbers are signed: 0xFFFFFFFF comes back as -1 in the 32-bit command and 0xFFFF as -1
    // in a 16-bit value. valueC is 0 from the data, which replaces the default of 1.
    EXPECT_EQ(none.command, -1);
    EXPECT_EQ(none.valueA, -1);
    EXPECT_EQ(none.valueC, 0);
    EXPECT_EQ(none.flag, 0x0102);
    EXPECT_EQ(none.imageIds[0], 7);
    EXPECT_EQ(none.imageIds[1], 8);
    EXPECT_EQ(none.imageIds[2], 0);

    // An unknown kind has nothing after its common fields.
    const TToolbarToolEntry& odd = record.tools[2];
    EXPECT_EQ(odd.command, 0x12345);
    EXPECT_EQ(odd.kind, 7);
    EXPECT_EQ(odd.flag, 0);
    EXPECT_EQ(odd.imageIds[0], 0);

    // Kind 1: one image id; the flag and the other ids keep their defaults.
    const TToolbarToolEntry& one = record.tools[3];
    EXPECT_EQ(one.kind, 1);
    EXPECT_EQ(one.imageIds[0], -32768);
    EXPECT_EQ(one.flag, 0);
    for (int k = 1; k < 6; ++k)
        EXPECT_EQ(one.imageIds[k], 0);
}

TEST(ToolbarRecord, PlainAndLocalizedFixturesRewriteIdentically)
{
    EXPECT_EQ(kPlainToolbar, ReadAndWrite<TToolbarResourceRecord>(
                                 KRReadToolbarRecord, KRWriteToolbarRecord, kPlainToolbar));

    // Supplied strings in, the same strings collected again, indexes in the data.
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kToolbarStrings);
    std::vector<std::string> collected;
    EXPECT_EQ(kLocalizedToolbar,
              ReadAndWrite<TToolbarResourceRecord>(KRReadToolbarRecord, KRWriteToolbarRecord,
                                                   kLocalizedToolbar, supplied, &collected));
    EXPECT_EQ(collected, kToolbarStrings);

    // The plain record written by a collecting stream gives the localized layout.
    collected.clear();
    EXPECT_EQ(kLocalizedToolbar,
              ReadAndWrite<TToolbarResourceRecord>(KRReadToolbarRecord, KRWriteToolbarRecord,
                                                   kPlainToolbar, nullptr, &collected));
    EXPECT_EQ(collected, kToolbarStrings);
}

TEST(ToolbarRecord, NumbersOfTwoToolsOfKindsZeroAndThree)
{
    TToolbarResourceRecord record;
    for (int16_t kind : {0, 3}) {
        TToolbarToolEntry* tool = record.tools.AppendNew();
        tool->kind = kind;
    }
    ResourceWriting writing(true);
    KRWriteToolbarRecord(*writing, record);
    // Three strings as 4-byte indexes, the rest numbers.
    EXPECT_EQ(writing.Written().size(), size_t(3 * 4 + 2 + 2 + (4 + 2 * 4 + 14) + (4 + 2 * 4 + 6)));
}

// Counts and lengths come from the data, so the reader has to check them against what is left and
// report KRErrBadFormat. A string index that points past the supplied strings is treated
// differently and is not an error.
TEST(ToolbarRecord, TruncatedAndOversizedRecordsAreRefused)
{
    ExpectEveryCutRefused<TToolbarResourceRecord>(KRReadToolbarRecord, kPlainToolbar);
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kToolbarStrings);
    ExpectEveryCutRefused<TToolbarResourceRecord>(KRReadToolbarRecord, kLocalizedToolbar, supplied);

    struct Case {
        const char* name;
        Bytes bytes;
        TResourceStrings* strings;
    };
    TKRCountedPtr<TResourceStrings> two = MakeStrings({"a", "b"});
    // 0x7FFF promises 32767 tools where one follows, 0xFFFF is -1 as a signed count, and the
    // length byte 0x40 promises 64 characters where three follow.
    const Case cases[] = {
        {"tool count beyond the data",
         Cat({Counted("T"), BE16(0), BE16(0x7FFF), ToolHead(1, Counted(""), 0, 0, 0, 9)}), nullptr},
        {"negative tool count", Cat({Counted("T"), BE16(0), BE16(0xFFFF)}), nullptr},
        {"title length beyond the data", Cat({Bytes{0x40}, Raw("abc")}), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KRErrBadFormat,
                  ReadError<TToolbarResourceRecord>(KRReadToolbarRecord, c.bytes, c.strings))
            << c.name;

    // A string index beyond the strings (a stale companion) keeps the field's text,
    // and the record still loads.
    TToolbarResourceRecord stale;
    stale.title = "kept";
    {
        ResourceReading reading(Cat({Index(2), BE16(5), BE16(0)}), two);
        KRReadToolbarRecord(*reading, stale);
    }
    EXPECT_STREQ("kept", stale.title.GetCString());
    // The value 5 shows that the bad index was still passed over, 4 bytes long, and that reading
    // went on at the next field.
    EXPECT_EQ(5, stale.toolbarValue);
}

// With true, ExchangeStrings fills the list from the record; with false it sets the record from
// the list. The title comes first and the tools follow in order, so an exported list can be
// translated in place and handed back.
TEST(ToolbarRecord, StringOperations)
{
    TToolbarResourceRecord record;
    record.title = "Bar";
    for (const char* name : {"One", "Two", "Three"})
        record.tools.AppendNew()->name = name;

    TKRClassArray<TKRDynamicString> strings;
    strings.AppendNew()->SetCString("stale");
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"Bar", "One", "Two", "Three"}));

    // Import takes them in the same order from element 0.
    TKRClassArray<TKRDynamicString> edited;
    // Five strings for a record that needs four: the surplus one is ignored and is no error.
    for (const char* s : {"Tafel", "Eins", "Zwei", "Drei", "extra"})
        edited.AppendNew()->SetCString(s);
    record.ExchangeStrings(edited, false);
    EXPECT_STREQ(record.title.GetCString(), "Tafel");
    EXPECT_STREQ(record.tools[2].name.GetCString(), "Drei");

    // A list shorter than an export is refused and changes nothing.
    edited.SetCount(3);
    try {
        record.ExchangeStrings(edited, false);
        ADD_FAILURE() << "a short list was taken";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrIndexOutOfRange);
    }
    EXPECT_STREQ(record.title.GetCString(), "Tafel");

    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    // A leftover length that has to go: were it kept, the count below would be 5 and the lengths
    // would no longer line up with the labels.
    lengths.Append(99);
    record.DescribeStrings(labels, lengths);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"Tool Bar Title :", "    Tool Name :",
                                                       "    Tool Name :", "    Tool Name :"}));
    ASSERT_EQ(lengths.GetCount(), 4u);
    EXPECT_EQ(lengths[0], 63u);
    EXPECT_EQ(lengths[3], 255u);
}

// ---- 'TABS'

const Bytes kPlainTabs =
    Cat({BE16(2), BE16(1), Counted("General"), BE16(0x0400), BE16(0xFFFE), Counted(""), BE16(0)});
// Both layouts hold the tab count, then an id, a name and an image id per tab. The second tab's
// 0xFFFE reads as -2, and its empty name still takes an index in this form.
const Bytes kLocalizedTabs =
    Cat({BE16(2), BE16(1), Index(0), BE16(0x0400), BE16(0xFFFE), Index(1), BE16(0)});

TEST(TabsRecord, FixturesReadAndRewriteIdentically)
{
    TTabsResourceRecord record;
    ReadRecord(KRReadTabsRecord, kPlainTabs, record);
    ASSERT_EQ(record.tabs.GetCount(), 2u);
    EXPECT_EQ(record.tabs[0].tabId, 1);
    EXPECT_STREQ(record.tabs[0].name.GetCString(), "General");
    EXPECT_EQ(record.tabs[0].imageId, 0x400);
    EXPECT_EQ(record.tabs[1].tabId, -2);

    EXPECT_EQ(kPlainTabs,
              ReadAndWrite<TTabsResourceRecord>(KRReadTabsRecord, KRWriteTabsRecord, kPlainTabs));
    ExpectLocalizedRoundTrip<TTabsResourceRecord>(KRReadTabsRecord, KRWriteTabsRecord,
                                                  kLocalizedTabs, {"General", ""});

    EXPECT_EQ((Bytes{0, 0}),
              ReadAndWrite<TTabsResourceRecord>(KRReadTabsRecord, KRWriteTabsRecord, Bytes{0, 0}));
}

TEST(TabsRecord, TruncatedAndOversizedRecordsAreRefused)
{
    ExpectEveryCutRefused<TTabsResourceRecord>(KRReadTabsRecord, kPlainTabs);
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({"General", ""});
    ExpectEveryCutRefused<TTabsResourceRecord>(KRReadTabsRecord, kLocalizedTabs, supplied);
    // Both inputs hold one whole tab. The first claims three; the second's 0x8000 is -32768 as a
    // signed count and must be refused, not taken as an empty list.
    for (const Bytes& bytes : {Cat({BE16(3), BE16(1), Counted("a"), BE16(0)}),
                               Cat({BE16(0x8000), BE16(1), Counted("a"), BE16(0)})})
        EXPECT_EQ(KRErrBadFormat, ReadError<TTabsResourceRecord>(KRReadTabsRecord, bytes));
}

TEST(TabsRecord, StringOperations)
{
    TTabsResourceRecord record;
    record.tabs.AppendNew()->name = "A";
    record.tabs.AppendNew()->name = "B";
    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"Tab Name:", "Tab Name:"}));
    ASSERT_EQ(lengths.GetCount(), 2u);
    EXPECT_EQ(lengths[0], 31u);
    EXPECT_EQ(lengths[1], 31u);

    TKRClassArray<TKRDynamicString> strings;
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"A", "B"}));
    strings[1] = TKRDynamicString("Beta");
    record.ExchangeStrings(strings, false);
    EXPECT_STREQ(record.tabs[1].name.GetCString(), "Beta");
}

// ---- text in plain resources is Mac OS Roman

TEST(RecordText, NonAsciiTextSurvivesReadWriteCycles)
{
    // U+00E9, U+2013, U+00FC, U+2026 are 8E, D0, 9F, C9 in Mac OS Roman.
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x80\x93 \xC3\xBC\xE2\x80\xA6";
    // The same nine characters take 15 bytes in UTF-8 and 9 here, so the length byte in the
    // fixture is right only if the writer counts after converting.
    const std::string mac = "Caf\x8E \xD0 \x9F\xC9";
    const Bytes fixture = Cat({BE16(1), BE16(7), Counted(mac), BE16(3)});

    TTabsResourceRecord record;
    record.tabs.AppendNew()->tabId = 7;
    record.tabs[0].name = utf8.c_str();
    record.tabs[0].imageId = 3;
    ResourceWriting writing(false);
    KRWriteTabsRecord(*writing, record);
    EXPECT_EQ(writing.Written(), fixture);

    Bytes bytes = fixture;
    for (int cycle = 0; cycle < 3; ++cycle) {
        TTabsResourceRecord back;
        ReadRecord(KRReadTabsRecord, bytes, back);
        EXPECT_STREQ(back.tabs[0].name.GetCString(), utf8.c_str());
        ResourceWriting again(false);
        KRWriteTabsRecord(*again, back);
        bytes = again.Written();
        EXPECT_EQ(bytes, fixture) << "cycle " << cycle;
    }
}

TEST(RecordText, CountedStringsKeepOneLengthByteWhateverTheText)
{
    // 200 e-acutes need 400 bytes of UTF-8 but 200 of Mac OS Roman.
    std::string utf8, mac;
    for (int i = 0; i < 200; ++i) {
        utf8 += "\xC3\xA9";
        mac += '\x8E';
    }
    TTabsResourceRecord record;
    record.tabs.AppendNew()->name = utf8.c_str();
    ResourceWriting writing(false);
    KRWriteTabsRecord(*writing, record);
    // The length byte is 200, counted after the conversion; the 400 bytes of the UTF-8 form would
    // not fit in it. The id and image id are the zeros of a new tab.
    const Bytes expected = Cat({BE16(1), BE16(0), Counted(mac), BE16(0)});
    EXPECT_EQ(writing.Written(), expected);
    EXPECT_EQ(expected,
              ReadAndWrite<TTabsResourceRecord>(KRReadTabsRecord, KRWriteTabsRecord, expected));

    // Beyond 255 bytes of Mac OS Roman the text is cut to whole characters.
    record.tabs[0].name = std::string(300, 'x').c_str();
    ResourceWriting cut(false);
    KRWriteTabsRecord(*cut, record);
    EXPECT_EQ(cut.Written(), Cat({BE16(1), BE16(0), Counted(std::string(255, 'x')), BE16(0)}));
}

TEST(RecordText, FixedFieldsHoldNoMoreThanTheirSize)
{
    struct Case {
        const char* name;
        std::string text;
        Bytes expected;
    };
    const Case cases[] = {
        {"short", "ab", Field(7, "ab")},
        {"exactly full", "abcdefg", Field(7, "abcdefg")},
        {"longer: cut", "abcdefghij", Field(7, "abcdefg")},
        {"non-ASCII in its Mac OS Roman form", "\xC3\xA9t\xC3\xA9", Field(7, "\x8Et\x8E")},
    };
    for (const Case& c : cases) {
        ResourceWriting writing(false);
        KRWriteRecordTextField(*writing, 7, TKRDynamicString(c.text.c_str()));
        EXPECT_EQ(writing.Written(), c.expected) << c.name;
    }

    // Three accented letters and xyz are 9 bytes of UTF-8 but 6 of Mac OS Roman. Cutting to 4
    // leaves four characters, 7 bytes of UTF-8; a cut at 4 bytes of UTF-8 would leave just two
    // letters.
    TKRDynamicString text("\xC3\xA9\xC3\xA9\xC3\xA9xyz");
    KRCutToMacRomanLength(text, 4);
    EXPECT_STREQ(text.GetCString(), "\xC3\xA9\xC3\xA9\xC3\xA9x");

    // A length byte the field cannot hold is refused.
    Bytes bad = Field(7, "abc");
    // The first byte is the text's length; 8 is one more than the field's 7 bytes can hold.
    bad[0] = 8;
    ResourceReading reading(bad);
    TKRRecordReader in(*reading);
    TKRDynamicString back;
    EXPECT_THROW(in.TextField(7, back), TKRException);
}

} // namespace krtoolbarrecordstest
