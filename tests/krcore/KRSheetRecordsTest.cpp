// 'Prop', file-format, 'movi', 'TIPS', 'Text' and four-number records.
#include <gtest/gtest.h>

#include "KRSheetRecords.h"
#include "support/RecordTestSupport.h"

namespace krsheetrecordstest {

using namespace records;
// The record bytes' code, not the resource builder's number of the same name.
using records::FourCC;

// ---- 'Prop'

// One tab of each kind that has fields, the kind-1 tab with panels of kinds 2, 4, 9,
// 1 and 6; the strings as they stand in the data.
Bytes PropFixture(const Bytes& tabName, const Bytes& panelText, const Bytes& second,
                  const Bytes& third)
{
    // Format 1, then a count of three tabs. Each tab is a string, a 32-bit value, a 16-bit value
    // and its kind, followed by the fields of that kind; kind 1 has a panel count and the panels.
    // A panel is a 32-bit value and a kind, again followed by its fields. The four strings are
    // passed in as finished bytes, so one layout serves both inline strings and string indexes.
    return Cat({BE16(1), BE16(3),
                // kind 1 with five panels
                tabName, BE32(0x11), BE16(0xFFFF), BE16(1), BE16(5), BE32(0x21), BE16(2), panelText,
                BE32(0xFFFFFFFE), Bytes{0x80}, BE32(0x22), BE16(4), BE32(0x7FFFFFFF), BE32(0x23),
                BE16(9), BE32(0x24), BE16(1), BE32(1), Bytes{0xF0}, Bytes{0x81}, BE32(2), BE32(3),
                Bytes{0x05}, BE32(0x25), BE16(6), BE32(4), Bytes{0x7F}, BE32(5), BE32(6),
                // kind 2: numbers A, B, byte C, numbers D, E
                second, BE32(0), BE16(0), BE16(2), BE32(1), BE32(2), Bytes{0xFF}, BE32(3), BE32(4),
                // kind 3: number F
                third, BE32(9), BE16(9), BE16(3), BE32(0x80000000)});
}

const Bytes kPlainProp =
    PropFixture(Counted("Look"), Counted("Colour"), Counted("Size"), Counted(""));
// The same record with each string replaced by its index. The numbers follow the order in which
// the strings stand in the data, which is also the order of kPropStrings: first tab, its panel,
// second tab, third tab.
const Bytes kLocalizedProp = PropFixture(Index(0), Index(1), Index(2), Index(3));
const std::vector<std::string> kPropStrings{"Look", "Colour", "Size", ""};

TEST(PropRecord, ReadsTabsAndPanelsByKind)
{
    TPropResourceRecord record;
    EXPECT_EQ(record.format, 32767);
    ReadRecord(KRReadPropRecord, kPlainProp, record);
    ASSERT_EQ(record.tabs.GetCount(), 3u);
    const TPropTabEntry& look = record.tabs[0];
    // The 16-bit value 0xFFFF is read as signed. Below, 0xFFFFFFFE likewise becomes -2, while
    // byteF keeps 0x80 as 128 because it is unsigned.
    EXPECT_EQ(look.tabValue2, -1);
    ASSERT_EQ(look.panels.GetCount(), 5u);
    EXPECT_STREQ(look.panels[0].text.GetCString(), "Colour");
    EXPECT_EQ(look.panels[0].numberG, -2);
    EXPECT_EQ(look.panels[0].byteF, 0x80);
    EXPECT_EQ(look.panels[1].numberG, 0x7FFFFFFF);
    // An unknown kind is its value and kind only.
    EXPECT_EQ(look.panels[2].kind, 9);
    // Kind 9 takes no bytes after its kind, so the next panel starts directly at its value 0x24. A
    // reader that consumed anything here would shift every check that follows.
    EXPECT_EQ(look.panels[2].numberA, 0u);
    EXPECT_EQ(look.panels[3].byteB, 0xF0);
    // byteC is signed, so 0x81 gives 129 - 256 = -127, while byteB next to it is unsigned and
    // keeps 0xF0.
    EXPECT_EQ(look.panels[3].byteC, -127);
    EXPECT_EQ(look.panels[3].byteF, 5);
    EXPECT_EQ(look.panels[4].numberE, 6u);
    // A kind 6 panel has no byteB in the data, so the field keeps its zero.
    EXPECT_EQ(look.panels[4].byteB, 0);
    EXPECT_EQ(record.tabs[1].byteC, -1);
    EXPECT_EQ(record.tabs[1].numberE, 4u);
    EXPECT_EQ(record.tabs[2].numberF, int32_t(0x80000000));
}

TEST(PropRecord, FixturesRewriteIdenticallyAndOtherFormats)
{
    EXPECT_EQ(kPlainProp,
              ReadAndWrite<TPropResourceRecord>(KRReadPropRecord, KRWritePropRecord, kPlainProp));
    ExpectLocalizedRoundTrip<TPropResourceRecord>(KRReadPropRecord, KRWritePropRecord,
                                                  kLocalizedProp, kPropStrings);

    // Format 2 has a single 32-bit number after the format word, and format 5 has nothing after
    // it. Neither carries a tab count.
    const Bytes format2 = Cat({BE16(2), BE32(0xFFFFFF00)});
    const Bytes format5 = BE16(5);
    for (const Bytes& bytes : {format2, format5}) {
        EXPECT_EQ(bytes,
                  ReadAndWrite<TPropResourceRecord>(KRReadPropRecord, KRWritePropRecord, bytes));
        ExpectEveryCutRefused<TPropResourceRecord>(KRReadPropRecord, bytes);
    }
    // Tabs in memory are not written for format 2.
    TPropResourceRecord record;
    record.format = 2;
    record.tabs.AppendNew();
    ResourceWriting writing(false);
    KRWritePropRecord(*writing, record);
    // Six bytes in all: the format and its number, still at the default 0. The appended tab leaves
    // no trace.
    EXPECT_EQ(writing.Written(), Cat({BE16(2), BE32(0)}));
}

TEST(PropRecord, TruncatedAndOversizedRecordsAreRefused)
{
    ExpectEveryCutRefused<TPropResourceRecord>(KRReadPropRecord, kPlainProp);
    // The indexed form is read with its strings supplied, so that a refusal is due to the cut and
    // not to a string that cannot be looked up.
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kPropStrings);
    ExpectEveryCutRefused<TPropResourceRecord>(KRReadPropRecord, kLocalizedProp, supplied);
    // Each record promises more than it holds: two tabs with one present, two panels with one
    // present, and 0xFFF0 = 65520 tabs with no data behind the count.
    for (const Bytes& bytes : {Cat({BE16(1), BE16(2), Counted(""), BE32(0), BE16(0), BE16(0)}),
                               Cat({BE16(1), BE16(1), Counted(""), BE32(0), BE16(0), BE16(1),
                                    BE16(2), BE32(0), BE16(0)}),
                               Cat({BE16(1), BE16(0xFFF0)})})
        EXPECT_EQ(KRErrBadFormat, ReadError<TPropResourceRecord>(KRReadPropRecord, bytes));
}

TEST(PropRecord, StringOperations)
{
    TPropResourceRecord record;
    ReadRecord(KRReadPropRecord, kPlainProp, record);
    TKRClassArray<TKRDynamicString> strings;
    // True copies the strings out of the record into the list, false puts the list back into the
    // record. Both go in data order, so index 1 is the text of the first tab's panel.
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(Texts(strings), kPropStrings);
    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    // Labels run parallel to the exchanged strings. Of the five panels only the one of kind 2 has
    // a text, hence a single panel label between the tab names.
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{
                                 "Tab name :", "    Panel name :", "Tab name :", "Tab name :"}));
    EXPECT_EQ(lengths[1], 255u);

    strings[1] = TKRDynamicString("Farbe");
    record.ExchangeStrings(strings, false);
    EXPECT_STREQ(record.tabs[0].panels[0].text.GetCString(), "Farbe");
    // The record has four strings to fill, so a list of three is refused with an exception and not
    // applied in silence.
    strings.SetCount(3);
    EXPECT_THROW(record.ExchangeStrings(strings, false), TKRException);

    // Only format 1 has strings.
    record.format = 2;
    // The list comes in with three entries and the tabs are still in memory. A count of 0
    // afterwards shows that copying out empties the list and that the format alone decides whether
    // there are strings.
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(strings.GetCount(), 0u);
}

// ---- file formats and movies

Bytes OneFileType(const Bytes& name)
{
    // The name is passed in ready-made, zero-ended or as an index, so one layout serves both
    // forms. The type code fills the first four bytes; a test below changes the last of them to
    // get a different type.
    return Cat({FourCC("3DMF"), name, BE16(1), BE32(Code("3DMF")), BE16(2), Zeroed("3dmf"),
                Zeroed("3dm")});
}

// Four 32-bit values come first, then the number of file types. The values with the top bit set
// show which fields are signed: value2 reads as -1, while value4 keeps 0x80000000.
const Bytes kPlainFormat = Cat({BE32(1), BE32(0xFFFFFFFF), BE32(3), BE32(0x80000000), BE16(1),
                                OneFileType(Zeroed("3D metafile"))});
const Bytes kLocalizedFormat =
    Cat({BE32(1), BE32(0xFFFFFFFF), BE32(3), BE32(0x80000000), BE16(1), OneFileType(Index(0))});

TEST(FileFormatRecord, FixturesReadAndRewriteIdentically)
{
    TFileFormatResourceRecord record;
    ReadRecord(KRReadFileFormatRecord, kPlainFormat, record);
    EXPECT_EQ(record.value2, -1);
    EXPECT_EQ(record.value4, 0x80000000u);
    EXPECT_EQ(record.fileType.firstCode, Code("3DMF"));
    EXPECT_STREQ(record.fileType.name.GetCString(), "3D metafile");

    EXPECT_EQ(kPlainFormat, ReadAndWrite<TFileFormatResourceRecord>(
                                KRReadFileFormatRecord, KRWriteFileFormatRecord, kPlainFormat));
    ExpectLocalizedRoundTrip<TFileFormatResourceRecord>(
        KRReadFileFormatRecord, KRWriteFileFormatRecord, kLocalizedFormat, {"3D metafile"});
    ExpectEveryCutRefused<TFileFormatResourceRecord>(KRReadFileFormatRecord, kPlainFormat);

    TKRClassArray<TKRDynamicString> strings;
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"3D metafile"}));
    strings[0] = TKRDynamicString("Metafichier");
    record.ExchangeStrings(strings, false);
    EXPECT_STREQ(record.fileType.name.GetCString(), "Metafichier");
    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"File Type Name:"}));
    EXPECT_EQ(lengths[0], 31u);
}

TEST(FileFormatRecord, AListOfOtherThanOneFileTypeIsRefusedWithMinusOne)
{
    // The four leading values are plain zeros, so the file type list after them is the only thing
    // that can cause a refusal.
    const Bytes values = Cat({BE32(0), BE32(0), BE32(0), BE32(0)});
    Bytes second = OneFileType(Zeroed("B"));
    second[3] = 'G'; // another type code: no merging
    const Bytes cases[] = {
        Cat({values, BE16(0)}),
        Cat({values, BE16(2), OneFileType(Zeroed("A")), second}),
    };
    // The error is all ones and not KRErrBadFormat, so a well-formed list with the wrong number of
    // types can be told from damaged data.
    for (const Bytes& bytes : cases)
        EXPECT_EQ(KRCode(0xFFFFFFFF),
                  ReadError<TFileFormatResourceRecord>(KRReadFileFormatRecord, bytes));
    // Two entries of one type merge into the one file type.
    EXPECT_EQ(KRNoErr, ReadError<TFileFormatResourceRecord>(
                           KRReadFileFormatRecord, Cat({values, BE16(2), OneFileType(Zeroed("A")),
                                                        OneFileType(Zeroed("B"))})));
}

TEST(MoviRecord, FixturesReadAndRewriteIdentically)
{
    // One signed 32-bit value, then the same counted list of file types as in the file-format
    // record. Here the record keeps it as a list, so the name is reached through list[0].
    const Bytes plain = Cat({BE32(0xFFFFFFFF), BE16(1), OneFileType(Zeroed("Movie"))});
    const Bytes localized = Cat({BE32(0xFFFFFFFF), BE16(1), OneFileType(Index(0))});
    EXPECT_EQ(plain, ReadAndWrite<TMoviResourceRecord>(KRReadMoviRecord, KRWriteMoviRecord, plain));
    ExpectLocalizedRoundTrip<TMoviResourceRecord>(KRReadMoviRecord, KRWriteMoviRecord, localized,
                                                  {"Movie"});
    ExpectEveryCutRefused<TMoviResourceRecord>(KRReadMoviRecord, plain);

    TMoviResourceRecord record;
    ReadRecord(KRReadMoviRecord, plain, record);
    EXPECT_EQ(record.value, -1);
    TKRClassArray<TKRDynamicString> strings;
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"Movie"}));
    strings[0] = TKRDynamicString("Film");
    record.ExchangeStrings(strings, false);
    EXPECT_STREQ(record.list[0].name.GetCString(), "Film");
    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"File Type Name:"}));
}

// ---- 'TIPS', 'Text' and four numbers

TEST(TipsRecord, FixturesAndRefusals)
{
    // A count of zero is a complete record of four bytes, not an error.
    const Bytes empty{0, 0, 0, 0};
    const Bytes three = Cat({BE32(3), BE32(1), BE32(0xFFFFFFFF), BE32(0x01020304)});
    for (const Bytes& bytes : {empty, three}) {
        EXPECT_EQ(bytes,
                  ReadAndWrite<TTipsResourceRecord>(KRReadTipsRecord, KRWriteTipsRecord, bytes));
        ExpectEveryCutRefused<TTipsResourceRecord>(KRReadTipsRecord, bytes);
    }
    // A count the data cannot hold is refused before anything is sized to it.
    EXPECT_EQ(KRErrBadFormat,
              ReadError<TTipsResourceRecord>(KRReadTipsRecord, Cat({BE32(0xFFFFFFFF), BE32(1)})));

    TTipsResourceRecord record;
    TKRClassArray<TKRDynamicString> strings;
    // This record has no strings. The seeded entry shows the difference between the directions:
    // putting strings in leaves the caller's list alone, while copying out empties it.
    strings.AppendNew()->SetCString("kept");
    record.ExchangeStrings(strings, false);
    EXPECT_EQ(strings.GetCount(), 1u);
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(strings.GetCount(), 0u);
    TKRClassArray<TKRDynamicString> labels;
    // Both lists start with one entry, so the zero counts below prove that DescribeStrings clears
    // them and does not merely add nothing.
    labels.AppendNew();
    TKRArray<uint32_t> lengths;
    lengths.Append(1);
    record.DescribeStrings(labels, lengths);
    EXPECT_EQ(labels.GetCount(), 0u);
    EXPECT_EQ(lengths.GetCount(), 0u);
}

TEST(TextRecord, LineEndsBecomeCRAndTextIsMacRoman)
{
    TKRDynamicString text;
    // CR LF counts as one line end and becomes a single CR; the lone LF after b becomes a CR too.
    // Five characters in the data thus give four in memory.
    ReadRecord(KRReadTextRecord, Bytes{'a', '\r', '\n', 'b', '\n', 0}, text);
    EXPECT_STREQ(text.GetCString(), "a\rb\r");

    // In memory the text is UTF-8: Mac Roman 0x88 becomes the two bytes C3 A0, and 0xC9 the three
    // bytes E2 80 A6. The line end is already a CR, so this text can be rewritten byte for byte,
    // which the LF text above could not.
    const Bytes plain = Zeroed("Voil\x88 \xC9\r");
    TKRDynamicString back;
    ReadRecord(KRReadTextRecord, plain, back);
    EXPECT_STREQ(back.GetCString(), "Voil\xC3\xA0 \xE2\x80\xA6\r");
    EXPECT_EQ(plain, ReadAndWrite<TKRDynamicString>(KRReadTextRecord, KRWriteTextRecord, plain));
    std::vector<std::string> collected;
    // When strings are being collected, the writer puts out only an index, and the text goes to
    // the collector in its UTF-8 form.
    EXPECT_EQ(Index(0), ReadAndWrite<TKRDynamicString>(KRReadTextRecord, KRWriteTextRecord, plain,
                                                       nullptr, &collected));
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0], "Voil\xC3\xA0 \xE2\x80\xA6\r");
    // No zero byte: the text is cut.
    ExpectEveryCutRefused<TKRDynamicString>(KRReadTextRecord, plain);
}

TEST(LongAndThreeShortsRecord, TenBytes)
{
    // One 32-bit number and three 16-bit ones, 4 + 3 * 2 = 10 bytes. The values have their top
    // bits set to show that the fields are unsigned: 0xFFFF stays 65535.
    const Bytes bytes = Cat({BE32(0xDEADBEEF), BE16(1), BE16(0xFFFF), BE16(0x8000)});
    TLongAndThreeShortsRecord record;
    ReadRecord(KRReadLongAndThreeShortsRecord, bytes, record);
    EXPECT_EQ(record.value, 0xDEADBEEFu);
    EXPECT_EQ(record.shorts[1], 0xFFFFu);
    EXPECT_EQ(bytes, ReadAndWrite<TLongAndThreeShortsRecord>(
                         KRReadLongAndThreeShortsRecord, KRWriteLongAndThreeShortsRecord, bytes));
    ExpectEveryCutRefused<TLongAndThreeShortsRecord>(KRReadLongAndThreeShortsRecord, bytes);
}

} // namespace krsheetrecordstest
