// 'DBoo', 'Room', 'FTYP', 'PMap' and 'STR#' records.
#include <gtest/gtest.h>

#include "KRSharedRecords.h"
#include "support/RecordTestSupport.h"

namespace krsharedrecordstest {

using namespace records;

// ---- 'DBoo'

const Bytes kPlainDBoo =
    Cat({BE16(2), Counted("Geneva"), BE16(2), BE32(3), BE32(0xFFFFFFFF), Counted("Mono"), BE16(0)});
// The same families as the plain fixture, with each inline name replaced by its zero-based
// position in a separate list of strings.
const Bytes kLocalizedDBoo =
    Cat({BE16(2), Index(0), BE16(2), BE32(3), BE32(0xFFFFFFFF), Index(1), BE16(0)});

TEST(DBooRecord, FixturesReadAndRewriteIdentically)
{
    TDBooResourceRecord record;
    ReadRecord(KRReadDBooRecord, kPlainDBoo, record);
    ASSERT_EQ(record.families.GetCount(), 2u);
    EXPECT_STREQ(record.families[0].name.GetCString(), "Geneva");
    ASSERT_EQ(record.families[0].ids.GetCount(), 2u);
    // The stored 0xFFFFFFFF comes back as -1, so the ids are signed 32-bit values.
    EXPECT_EQ(record.families[0].ids[1], -1);
    // A family with an id count of 0 is valid and is kept with an empty list.
    EXPECT_EQ(record.families[1].ids.GetCount(), 0u);

    EXPECT_EQ(kPlainDBoo,
              ReadAndWrite<TDBooResourceRecord>(KRReadDBooRecord, KRWriteDBooRecord, kPlainDBoo));
    ExpectLocalizedRoundTrip<TDBooResourceRecord>(KRReadDBooRecord, KRWriteDBooRecord,
                                                  kLocalizedDBoo, {"Geneva", "Mono"});
}

TEST(DBooRecord, TruncatedAndOversizedRecordsAreRefused)
{
    ExpectEveryCutRefused<TDBooResourceRecord>(KRReadDBooRecord, kPlainDBoo);
    // The localized form needs its two names at hand, so that a cut is refused for the missing
    // bytes and not for a missing string.
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({"Geneva", "Mono"});
    ExpectEveryCutRefused<TDBooResourceRecord>(KRReadDBooRecord, kLocalizedDBoo, supplied);
    // Each record promises more than it holds: 0x4000 ids with one present, 0xFFFF ids with none,
    // and 0x0100 (256) families with one present.
    for (const Bytes& bytes :
         {Cat({BE16(1), Counted("a"), BE16(0x4000), BE32(1)}),
          Cat({BE16(1), Counted("a"), BE16(0xFFFF)}), Cat({BE16(0x0100), Counted("a"), BE16(0)})})
        EXPECT_EQ(KRErrBadFormat, ReadError<TDBooResourceRecord>(KRReadDBooRecord, bytes));
}

// ---- 'Room'

TEST(RoomRecord, NewRecordAndFixtures)
{
    // What a new record writes: a zero length byte for the empty name, then -1, -1, 1000 (0x03E8)
    // and 0 as big-endian 16-bit values.
    const Bytes fresh{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0xE8, 0x00, 0x00};
    TRoomResourceRecord record;
    // With false the strings are written inline and not as indexes.
    ResourceWriting writing(false);
    KRWriteRoomRecord(*writing, record);
    EXPECT_EQ(writing.Written(), fresh);

    TRoomResourceRecord back;
    // A new record already holds 1000 here, so another value is put in first; the 1000 found after
    // reading must then come from the bytes.
    back.value3 = 5;
    ReadRecord(KRReadRoomRecord, fresh, back);
    EXPECT_TRUE(back.name.IsEmpty());
    EXPECT_EQ(back.value1, -1);
    EXPECT_EQ(back.value2, -1);
    EXPECT_EQ(back.value3, 1000);
    EXPECT_EQ(back.value4, 0);

    // 0x8001 has its top bit set, so the round trip shows that all 16 bits of the last value
    // survive.
    const Bytes plain = Cat({Counted("Hall"), BE16(1), BE16(2), BE16(3), BE16(0x8001)});
    const Bytes localized = Cat({Index(0), BE16(1), BE16(2), BE16(3), BE16(0x8001)});
    EXPECT_EQ(plain, ReadAndWrite<TRoomResourceRecord>(KRReadRoomRecord, KRWriteRoomRecord, plain));
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({"Hall"});
    std::vector<std::string> collected;
    EXPECT_EQ(localized, ReadAndWrite<TRoomResourceRecord>(KRReadRoomRecord, KRWriteRoomRecord,
                                                           localized, supplied, &collected));
    // Writing the localized form hands the name back in the collected list, at the position its
    // index refers to.
    EXPECT_EQ(collected, (std::vector<std::string>{"Hall"}));

    ExpectEveryCutRefused<TRoomResourceRecord>(KRReadRoomRecord, plain);
    ExpectEveryCutRefused<TRoomResourceRecord>(KRReadRoomRecord, localized, supplied);
}

TEST(RoomRecord, StringOperations)
{
    TRoomResourceRecord record;
    record.name = "Hall";
    TKRClassArray<TKRDynamicString> strings;
    // True copies the record's strings out to the list; false, further down, copies the list back
    // into the record.
    record.ExchangeStrings(strings, true);
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"Hall"}));
    // The record takes one string, so this second one has to be left alone on import.
    strings.AppendNew()->SetCString("ignored");
    strings[0] = TKRDynamicString("Salle");
    record.ExchangeStrings(strings, false);
    EXPECT_STREQ(record.name.GetCString(), "Salle");

    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"Room Name:"}));
    ASSERT_EQ(lengths.GetCount(), 1u);
    // 255 is the most that the single length byte before the name can count.
    EXPECT_EQ(lengths[0], 255u);
}

// ---- 'FTYP'

Bytes FileTypeEntry(const char (&type)[5], const Bytes& name, std::vector<uint32_t> codes,
                    std::vector<std::string> extensions)
{
    // Lays out one entry: the four-byte type, the name as already encoded by the caller, a 16-bit
    // count with that many 32-bit codes, then a 16-bit count with that many zero-terminated
    // extensions. Passing the name as bytes lets the same helper build inline and indexed entries.
    Bytes out = Cat({FourCC(type), name, BE16(uint32_t(codes.size()))});
    for (uint32_t c : codes)
        out = Cat({out, BE32(c)});
    out = Cat({out, BE16(uint32_t(extensions.size()))});
    for (const std::string& e : extensions)
        out = Cat({out, Zeroed(e)});
    return out;
}

const Bytes kPlainFileTypes =
    Cat({BE16(2), FileTypeEntry("TEXT", Zeroed("Plain text"), {Code("TEXT")}, {"txt", "asc"}),
         FileTypeEntry("JPEG", Zeroed("JPEG image"), {}, {"jpg"})});
const Bytes kLocalizedFileTypes =
    Cat({BE16(2), FileTypeEntry("TEXT", Index(0), {Code("TEXT")}, {"txt", "asc"}),
         FileTypeEntry("JPEG", Index(1), {}, {"jpg"})});

TEST(FileTypeRecordKind, FixturesReadAndRewriteIdentically)
{
    TFileTypeResourceRecord record;
    ReadRecord(KRReadFileTypeRecord, kPlainFileTypes, record);
    ASSERT_EQ(record.list.GetCount(), 2u);
    EXPECT_EQ(record.list[0].firstCode, Code("TEXT"));
    EXPECT_STREQ(record.list[0].name.GetCString(), "Plain text");
    // The second code is not part of the stored entry. It is 0 for a list read through the record,
    // while a direct TKRFileTypeList::ReadFromStream call is given the value to set, as a later
    // test shows.
    EXPECT_EQ(record.list[0].secondCode, 0u);
    EXPECT_EQ(Texts(record.list[0].strings), (std::vector<std::string>{"txt", "asc"}));

    EXPECT_EQ(kPlainFileTypes, ReadAndWrite<TFileTypeResourceRecord>(
                                   KRReadFileTypeRecord, KRWriteFileTypeRecord, kPlainFileTypes));
    // The extensions stay inline in the localized form.
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({"Plain text", "JPEG image"});
    std::vector<std::string> collected;
    EXPECT_EQ(kLocalizedFileTypes,
              ReadAndWrite<TFileTypeResourceRecord>(KRReadFileTypeRecord, KRWriteFileTypeRecord,
                                                    kLocalizedFileTypes, supplied, &collected));
    // Two names and none of the three extensions are collected.
    EXPECT_EQ(collected, (std::vector<std::string>{"Plain text", "JPEG image"}));

    ExpectEveryCutRefused<TFileTypeResourceRecord>(KRReadFileTypeRecord, kPlainFileTypes);
    ExpectEveryCutRefused<TFileTypeResourceRecord>(KRReadFileTypeRecord, kLocalizedFileTypes,
                                                   supplied);
}

// Entries of the same type become one, and the first name wins. Here the codes {TEXT, 0} and
// {ttro, TEXT} join into {TEXT, ttro}: the zero is dropped and the second TEXT is a duplicate. TXT
// is lower-cased before comparing, so the later txt adds nothing and Text adds text.
TEST(FileTypeRecordKind, ReadingMergesLowerCasesAndDropsZeroCodes)
{
    const Bytes merged = Cat(
        {BE16(2), FileTypeEntry("TEXT", Zeroed("Text"), {Code("TEXT"), 0}, {"TXT"}),
         FileTypeEntry("TEXT", Zeroed("Other"), {Code("ttro"), Code("TEXT")}, {"txt", "Text"})});
    TFileTypeResourceRecord record;
    ReadRecord(KRReadFileTypeRecord, merged, record);
    ASSERT_EQ(record.list.GetCount(), 1u);
    EXPECT_STREQ(record.list[0].name.GetCString(), "Text");
    EXPECT_EQ(Texts(record.list[0].strings), (std::vector<std::string>{"txt", "text"}));
    ASSERT_EQ(record.list[0].values.GetCount(), 2u);
    EXPECT_EQ(record.list[0].values[1], Code("ttro"));

    ResourceWriting writing(false);
    KRWriteFileTypeRecord(*writing, record);
    // Such a record does not rewrite to the bytes it was read from: the merged list has one entry,
    // so the count goes from 2 to 1.
    EXPECT_EQ(writing.Written(),
              Cat({BE16(1), FileTypeEntry("TEXT", Zeroed("Text"), {Code("TEXT"), Code("ttro")},
                                          {"txt", "text"})}));

    // A name longer than the record's 31 bytes is cut.
    const Bytes longName =
        Cat({BE16(1), FileTypeEntry("LONG", Zeroed(std::string(40, 'n')), {}, {})});
    TFileTypeResourceRecord cut;
    ResourceReading reading(longName);
    KRReadFileTypeRecord(*reading, cut);
    EXPECT_EQ(std::string(cut.list[0].name.GetCString()), std::string(31, 'n'));
}

TEST(FileTypeRecordKind, ExtensionsKeepACharacterWhoseLowerCaseTheRecordCannotHold)
{
    // The platform lower-cases omega, but Mac OS Roman has no byte for the small one.
    TKRDynamicString omega("\xCE\xA9");
    omega.MakeLower();
    // Guards the premise: if the platform left omega unchanged, the checks below would pass
    // without exercising the exception.
    ASSERT_STREQ("\xCF\x89", omega.GetCString());
    // Extensions: omega (BD); A with ring (81), omega and B.
    const Bytes types = Cat({BE16(1), FileTypeEntry("OHMS", Zeroed("Ohms"), {},
                                                    {"\xBD", "\x81\xBD"
                                                             "B"})});
    TFileTypeResourceRecord record;
    ReadRecord(KRReadFileTypeRecord, types, record);
    ASSERT_EQ(record.list.GetCount(), 1u);
    // The choice is made for each character, not for the whole extension. In the second one, A
    // with ring becomes its small form (C3 A5 in UTF-8), omega stays a capital, and B becomes b.
    EXPECT_EQ(Texts(record.list[0].strings),
              (std::vector<std::string>{"\xCE\xA9", "\xC3\xA5\xCE\xA9"
                                                    "b"}));
    // Written back as the same characters, one byte each.
    ResourceWriting writing(false);
    KRWriteFileTypeRecord(*writing, record);
    // The small a with ring has its own byte, 8C, so this extension changes from 81 BD 42 to 8C BD
    // 62 and keeps its length.
    EXPECT_EQ(writing.Written(), Cat({BE16(1), FileTypeEntry("OHMS", Zeroed("Ohms"), {},
                                                             {"\xBD", "\x8C\xBD"
                                                                      "b"})}));
}

TEST(FileTypeRecordKind, ANameLongerThan31BytesIsCutBeforeACharacter)
{
    // In the record: e acute (8E, two bytes in UTF-8) and the ellipsis (C9, three).
    const struct {
        std::string stored;
        std::string name;
    } plain[] = {
        {std::string(30, 'n') + "\x8E", std::string(30, 'n')},
        {std::string(29, 'n') + "\xC9", std::string(29, 'n')},
        {std::string(29, 'n') + "\x8E", std::string(29, 'n') + "\xC3\xA9"},
    };
    // The limit counts UTF-8 bytes, not stored bytes. 30 + 2 and 29 + 3 both make 32, so the last
    // character goes as a whole; 29 + 2 makes exactly 31 and stays.
    for (const auto& c : plain) {
        TFileTypeResourceRecord record;
        ReadRecord(KRReadFileTypeRecord,
                   Cat({BE16(1), FileTypeEntry("NAME", Zeroed(c.stored), {}, {})}), record);
        ASSERT_EQ(record.list.GetCount(), 1u);
        EXPECT_EQ(std::string(record.list[0].name.GetCString()), c.name);
        // The character count has to follow the cut as well; a count left from the longer name
        // would differ here.
        EXPECT_EQ(record.list[0].name.GetCharCount(), KRCountUTF8Chars(c.name.c_str()));
    }
    // A name from the companion may hold a character of four bytes.
    const std::string withFace = std::string(28, 'n') + "\xF0\x9F\x98\x80";
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({withFace});
    TFileTypeResourceRecord localized;
    ResourceReading reading(Cat({BE16(1), FileTypeEntry("NAME", Index(0), {}, {})}), supplied);
    KRReadFileTypeRecord(*reading, localized);
    ASSERT_EQ(localized.list.GetCount(), 1u);
    EXPECT_EQ(std::string(localized.list[0].name.GetCString()), std::string(28, 'n'));
}

TEST(FileTypeRecordKind, DamagedListsAreRefusedKeepingWhatWasRead)
{
    // Counts that run past the data, one per field: five entries with one present, 0xFFFF entries
    // with none, 0x1000 codes with one, and nine extensions with one.
    const Bytes oversized[] = {
        Cat({BE16(5), FileTypeEntry("TEXT", Zeroed("T"), {}, {})}),
        Cat({BE16(0xFFFF)}),
        Cat({BE16(1), FourCC("TEXT"), Zeroed("T"), BE16(0x1000), BE32(1)}),
        Cat({BE16(1), FourCC("TEXT"), Zeroed("T"), BE16(0), BE16(9), Zeroed("a")}),
    };
    for (const Bytes& bytes : oversized)
        EXPECT_EQ(KRErrBadFormat, ReadError<TFileTypeResourceRecord>(KRReadFileTypeRecord, bytes));

    // The first entry is complete. The second stops inside its name, which has no terminating
    // zero.
    const Bytes secondDamaged = Cat(
        {BE16(2), FileTypeEntry("TEXT", Zeroed("T"), {}, {"txt"}), FourCC("JPEG"), Raw("no end")});
    TKRFileTypeList list;
    ResourceReading reading(secondDamaged);
    EXPECT_THROW(list.ReadFromStream(*reading, Code("FAMI")), TKRException);
    // The exception leaves the entry read before it in the list, already carrying the second code
    // passed to ReadFromStream. A caller that catches the error must expect a partly filled list.
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0].secondCode, Code("FAMI"));
}

TEST(FileTypeRecordKind, StringOperations)
{
    TFileTypeResourceRecord record;
    record.list.Add(TKRFileTypeRecord(Code("TEXT"), 0));
    record.list.Add(TKRFileTypeRecord(Code("JPEG"), 0));
    TKRClassArray<TKRDynamicString> strings;
    // Strings pair with entries by position, one name each. The 40-byte name is there to be cut.
    for (const std::string& s : {std::string("Texte"), std::string(40, 'j')})
        strings.AppendNew()->SetCString(s.c_str());
    record.ExchangeStrings(strings, false);
    EXPECT_STREQ(record.list[0].name.GetCString(), "Texte");
    EXPECT_EQ(record.list[1].name.GetByteLength(), 31u);
    record.ExchangeStrings(strings, true);
    // Exporting into a list that already holds two strings leaves two, not four: the old contents
    // are replaced. The second name comes back in its shortened form.
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"Texte", std::string(31, 'j')}));

    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"File Type Name:", "File Type Name:"}));
    EXPECT_EQ(lengths[1], 31u);
}

// ---- 'PMap'

Bytes PMapEntry(uint32_t v1, uint32_t v2, uint32_t v3, const Bytes& name, const std::string& info)
{
    // An entry has a fixed size of 300 bytes: three 32-bit values (12), a name field of a length
    // byte and 31 bytes (32), and an info field of a length byte and 255 bytes (256). So the name
    // starts at offset 12 and the info at offset 44.
    return Cat({BE32(v1), BE32(v2), BE32(v3), name, Field(255, info)});
}

const Bytes kPlainPMap = Cat({PMapEntry(1, 2, 0xFFFFFFFF, Field(31, "First"), "About the first"),
                              PMapEntry(7, 8, 9, Field(31, ""), "")});
// The indexes are padded to 32 bytes, the size of the name field they replace, so the info stays
// at offset 44 in both forms.
const Bytes kLocalizedPMap = Cat({PMapEntry(1, 2, 0xFFFFFFFF, Index(0, 32), "About the first"),
                                  PMapEntry(7, 8, 9, Index(1, 32), "")});

TEST(PMapRecord, FixturesReadAndRewriteIdentically)
{
    ASSERT_EQ(kPlainPMap.size(), 600u);
    ASSERT_EQ(kLocalizedPMap.size(), 600u);
    TPMapResourceRecord record;
    ReadRecord(KRReadPMapRecord, kPlainPMap, record);
    ASSERT_EQ(record.entries.GetCount(), 2u);
    EXPECT_EQ(record.entries[0].value3, 0xFFFFFFFFu);
    EXPECT_STREQ(record.entries[0].name.GetCString(), "First");
    EXPECT_STREQ(record.entries[0].info.GetCString(), "About the first");

    EXPECT_EQ(kPlainPMap,
              ReadAndWrite<TPMapResourceRecord>(KRReadPMapRecord, KRWritePMapRecord, kPlainPMap));
    // Only the names become indexes.
    ExpectLocalizedRoundTrip<TPMapResourceRecord>(KRReadPMapRecord, KRWritePMapRecord,
                                                  kLocalizedPMap, {"First", ""});
}

TEST(PMapRecord, WholeEntriesOnlyAndDamagedFields)
{
    // 650 bytes: two entries, the last 50 bytes not read.
    Bytes longer = Cat({kPlainPMap, Bytes(50, 0xAA)});
    EXPECT_EQ(kPlainPMap,
              ReadAndWrite<TPMapResourceRecord>(KRReadPMapRecord, KRWritePMapRecord, longer));
    // No count is stored, so the number of entries follows from the size. At 299 bytes, one short
    // of an entry, the record reads as an empty list without an error, and writing that gives no
    // bytes.
    EXPECT_EQ(Bytes(), ReadAndWrite<TPMapResourceRecord>(KRReadPMapRecord, KRWritePMapRecord,
                                                         Bytes(299, 0)));

    Bytes badName = kPlainPMap;
    badName[12] = 32; // a length byte above 31
    Bytes fine = kPlainPMap;
    // The info length is at 12 + 32 = 44. The 255 bytes after it end exactly at the entry's last
    // byte, 299, so nothing is taken from the next entry.
    fine[44] = 255; // 255 bytes of info is the field's whole capacity
    EXPECT_EQ(KRErrBadFormat, ReadError<TPMapResourceRecord>(KRReadPMapRecord, badName));
    EXPECT_EQ(KRNoErr, ReadError<TPMapResourceRecord>(KRReadPMapRecord, fine));
}

TEST(PMapRecord, ImportedTextsAreCutToTheirFields)
{
    TPMapResourceRecord record;
    record.entries.AppendNew();
    TKRClassArray<TKRDynamicString> strings;
    std::string name, info(300, 'i');
    // 40 characters make 80 bytes in UTF-8, so a limit in bytes and one in characters would give
    // different results.
    for (int i = 0; i < 40; ++i)
        name += "\xC3\xA9"; // one Mac OS Roman byte each
    strings.AppendNew()->SetCString(name.c_str());
    strings.AppendNew()->SetCString(info.c_str());
    record.ExchangeStrings(strings, false);
    // This name is limited in characters, unlike the file type name, because the field holds one
    // Mac OS Roman byte for each. 31 characters are kept here although they take 62 bytes in
    // memory.
    EXPECT_EQ(record.entries[0].name.GetCharCount(), 31u);
    EXPECT_EQ(record.entries[0].info.GetByteLength(), 255u);

    ResourceWriting writing(false);
    KRWritePMapRecord(*writing, record);
    const Bytes written = writing.Written();
    ASSERT_EQ(written.size(), 300u);
    // The length byte counts the converted bytes, 31, and not the 62 of the UTF-8 text.
    EXPECT_EQ(written[12], 31);
    EXPECT_EQ(written[13], 0x8E);
    EXPECT_EQ(written[44], 255);

    TKRClassArray<TKRDynamicString> labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    // One label for each string of the entry, in the order in which ExchangeStrings takes and
    // gives them: name, then info.
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"Name:", "    Info:"}));
    ASSERT_EQ(lengths.GetCount(), 2u);
    EXPECT_EQ(lengths[0], 31u);
    EXPECT_EQ(lengths[1], 255u);
    record.ExchangeStrings(strings, true);
    // Both texts are exported, although the localized form of the record turns only the name into
    // an index.
    EXPECT_EQ(strings.GetCount(), 2u);
}

// A zero byte is one character of the field like any other.
TEST(PMapRecord, ImportedTextsWithZeroBytesAreCutToTheirFieldsToo)
{
    TPMapResourceRecord record;
    record.entries.AppendNew();
    // Built by count and character, because a C string literal would end at its first zero and
    // give an empty string.
    std::string name(1, '\0');
    for (int i = 0; i < 40; ++i)
        name += "\xC3\xA9";
    TKRClassArray<TKRDynamicString> strings;
    // DynamicText carries the full length of the text; SetCString would stop at the leading zero.
    strings.Append(DynamicText(name));
    strings.Append(DynamicText(std::string(300, '\0')));
    record.ExchangeStrings(strings, false);
    // 31 characters are the zero byte and 30 letters of two bytes, so 1 + 60 = 61 bytes are kept.
    EXPECT_EQ(TextBytes(record.entries[0].name), name.substr(0, 61));
    EXPECT_EQ(TextBytes(record.entries[0].info), std::string(255, '\0'));

    ResourceWriting writing(false);
    KRWritePMapRecord(*writing, record);
    const Bytes written = writing.Written();
    ASSERT_EQ(written.size(), 300u);
    EXPECT_EQ(Bytes(written.begin() + 12, written.begin() + 15), (Bytes{31, 0, 0x8E}));
    // Offset 43 is the last byte of the name field. It holds the 31st character, so the zero at
    // the start did not shorten what was written.
    EXPECT_EQ(written[43], 0x8E);
    // All 255 zeros count as text: the length byte says 255, where a length taken up to the first
    // zero would say 0.
    EXPECT_EQ(Bytes(written.begin() + 44, written.end()), Cat({Bytes{255}, Bytes(255, 0)}));
}

// ---- 'STR#'

TEST(StringListRecord, FixturesReadAndRewriteIdentically)
{
    const Bytes empty{0x00, 0x00};
    EXPECT_EQ(empty, ReadAndWrite<TStringListResourceRecord>(KRReadStringListRecord,
                                                             KRWriteStringListRecord, empty));
    const Bytes plain = Cat({BE16(3), Counted("One"), Counted(""), Counted("Caf\x8E")});
    const Bytes localized = Cat({BE16(3), Index(0), Index(1), Index(2)});
    TStringListResourceRecord record;
    ReadRecord(KRReadStringListRecord, plain, record);
    EXPECT_EQ(Texts(record.strings), (std::vector<std::string>{"One", "", "Caf\xC3\xA9"}));
    EXPECT_EQ(plain, ReadAndWrite<TStringListResourceRecord>(KRReadStringListRecord,
                                                             KRWriteStringListRecord, plain));
    std::vector<std::string> collected;
    // Reads the inline form and writes the indexed one, so the input needs no supplied strings.
    // The empty string takes an index too, which keeps the later positions in step.
    EXPECT_EQ(localized, ReadAndWrite<TStringListResourceRecord>(KRReadStringListRecord,
                                                                 KRWriteStringListRecord, plain,
                                                                 nullptr, &collected));
    EXPECT_EQ(collected, (std::vector<std::string>{"One", "", "Caf\xC3\xA9"}));

    ExpectEveryCutRefused<TStringListResourceRecord>(KRReadStringListRecord, plain);
    // Four strings promised with one present, and 0x8000 promised with none.
    for (const Bytes& bytes : {Cat({BE16(4), Counted("a")}), Cat({BE16(0x8000)})})
        EXPECT_EQ(KRErrBadFormat,
                  ReadError<TStringListResourceRecord>(KRReadStringListRecord, bytes));
}

} // namespace krsharedrecordstest
