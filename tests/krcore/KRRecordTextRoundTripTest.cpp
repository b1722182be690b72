// Seeded round trips of the text fields of every record kind: a text of Mac OS Roman
// characters comes back unchanged, zero bytes and all, through the kind's writer and
// reader; a text with a character Mac OS Roman cannot hold is refused with
// KRErrBadParameter, and so is a zero byte in a zero-terminated field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRByteSwapStream.h"
#include "KRComponentRecord.h"
#include "KRMenuResource.h"
#include "KRRecordIO.h"
#include "KRSharedRecords.h"
#include "KRSheetRecords.h"
#include "KRToolbarRecords.h"
#include "KRTranscoder.h"
#include "support/KRTextGenerator.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace krrecordtextroundtriptest {

using namespace records;

// Hands a fresh, empty list to the exchange, which must be an export, and returns what was put in
// as plain strings.
std::vector<std::string> Exported(const std::function<void(TKRStringList&)>& exchange)
{
    TKRStringList list;
    exchange(list);
    return Texts(list);
}

// One kind: its record with string slots, how its strings are exchanged and how the
// record is written and read, and whether its texts are zero-terminated.
template <class R> struct Kind {
    const char* name;
    // Gives a record the entries that carry its strings. It must produce the same slots each time,
    // because the limits are measured on one prepared record and then used for all the others.
    std::function<void(R&)> prepare;
    void (*read)(TKRResourceStream&, R&);
    void (*write)(TKRResourceStream&, const R&);
    // When set, a text with a zero byte is expected to be refused instead of coming back whole.
    bool zeroTerminated = false;
};

const int32_t kRounds = 2000;

// The kind's string slots as text fields: a prepared record takes the texts through
// its string import and gives back what it holds through its export.
template <class R> void ExpectTextsRoundTrip(const Kind<R>& kind, TextGenerator& generate)
{
    R prepared;
    kind.prepare(prepared);
    TKRStringList labels;
    TKRArray<uint32_t> lengths;
    // The record itself tells how many texts it takes and how long each may be, so no limits are
    // written out per kind.
    prepared.DescribeStrings(labels, lengths);
    // A kind without slots would pass without testing anything. The assertion leaves only this
    // function, so the caller still goes on to the next kind.
    ASSERT_GT(lengths.GetCount(), 0u) << kind.name;
    // The reader and writer are set here; the limits and the two accessors left null are filled in
    // below.
    TextFields<R> fields{kind.name, {}, nullptr, nullptr, kind.read, kind.write};
    fields.zeroTerminated = kind.zeroTerminated;
    for (uint32_t i = 0; i < lengths.GetCount(); ++i)
        fields.maxChars.push_back(lengths[i]);
    // The closure refers to kind by reference, which holds because fields is used only until this
    // function returns.
    fields.set = [&](R& record, const std::vector<std::string>& texts) {
        // Must come before the import, which fills entries that already exist and adds none:
        // without it there would be too few slots for the texts.
        kind.prepare(record);
        TKRStringList list;
        for (const std::string& text : texts)
            list.Append(DynamicText(text));
        record.ExchangeStrings(list, false);
    };
    // Takes the texts back through the export, in the same slot order in which set handed them
    // over.
    fields.get = [](R& record) {
        return Exported([&](TKRStringList& list) { record.ExchangeStrings(list, true); });
    };
    ExpectTextFieldsRoundTrip(fields, generate, kRounds);
}

// The array reference accepts only a literal of four characters plus its terminator, so a type
// code of the wrong length does not compile.
TKRFileTypeRecord FileType(const char (&type)[5])
{
    TKRFileTypeRecord record(Code(type), 0);
    // Gives the file type some content besides the name under test to carry through the writer and
    // reader.
    record.AddExtension(TKRDynamicString("ext"));
    return record;
}

TEST(RecordTextRoundTrip, EveryKindKeepsMacRomanTextAndRefusesTheRest)
{
    // One generator runs through all the kinds, so the texts a kind gets depend on the draws made
    // before it. Adding or moving a kind changes the texts of those that follow.
    TextGenerator generate(26101);
    ExpectTextsRoundTrip(Kind<TDBooResourceRecord>{"DBoo",
                                                   [](TDBooResourceRecord& r) {
                                                       // Two families, of which only the second is given an
                                                       // id, so the names are tested both with and without
                                                       // ids beside them.
                                                       r.families.SetCount(2);
                                                       r.families[1].ids.Append(7);
                                                   },
                                                   KRReadDBooRecord, KRWriteDBooRecord},
                         generate);
    // Nothing to prepare: this record has string slots without any entries being added, as the
    // check for at least one slot demands.
    ExpectTextsRoundTrip(Kind<TRoomResourceRecord>{"Room", [](TRoomResourceRecord&) {},
                                                   KRReadRoomRecord, KRWriteRoomRecord},
                         generate);
    ExpectTextsRoundTrip(Kind<TFileTypeResourceRecord>{"FTYP",
                                                       [](TFileTypeResourceRecord& r) {
                                                           // The two type codes have to differ for the list to
                                                           // keep two entries.
                                                           r.list.Add(FileType("TEXT"));
                                                           r.list.Add(FileType("PICT"));
                                                       },
                                                       KRReadFileTypeRecord, KRWriteFileTypeRecord,
                                                       true},
                         generate);
    ExpectTextsRoundTrip(
        Kind<TPMapResourceRecord>{"PMap", [](TPMapResourceRecord& r) { r.entries.SetCount(2); },
                                  KRReadPMapRecord, KRWritePMapRecord},
        generate);
    ExpectTextsRoundTrip(Kind<TToolbarResourceRecord>{"TBAR",
                                                      [](TToolbarResourceRecord& r) {
                                                          // The count comes first, because tools[1] exists
                                                          // only after it. The first tool keeps its default
                                                          // kind.
                                                          r.tools.SetCount(2);
                                                          r.tools[1].kind = 3;
                                                      },
                                                      KRReadToolbarRecord, KRWriteToolbarRecord},
                         generate);
    ExpectTextsRoundTrip(
        Kind<TTabsResourceRecord>{"TABS", [](TTabsResourceRecord& r) { r.tabs.SetCount(3); },
                                  KRReadTabsRecord, KRWriteTabsRecord},
        generate);
    ExpectTextsRoundTrip(Kind<TPropResourceRecord>{"Prop",
                                                   [](TPropResourceRecord& r) {
                                                       r.format = 1;
                                                       // Strings sit at two levels here. The first tab gets
                                                       // two panels and the second is given none, so a
                                                       // filled inner list is followed by a tab without
                                                       // one. Each SetCount must come before the elements
                                                       // it creates are used.
                                                       r.tabs.SetCount(2);
                                                       r.tabs[0].kind = 1;
                                                       r.tabs[0].panels.SetCount(2);
                                                       r.tabs[0].panels[0].kind = 2;
                                                       r.tabs[0].panels[1].kind = 2;
                                                   },
                                                   KRReadPropRecord, KRWritePropRecord},
                         generate);
    // This record holds a single file type and no list, so it is assigned, not added.
    ExpectTextsRoundTrip(
        Kind<TFileFormatResourceRecord>{
            "2Din", [](TFileFormatResourceRecord& r) { r.fileType = FileType("TIFF"); },
            KRReadFileFormatRecord, KRWriteFileFormatRecord, true},
        generate);
    ExpectTextsRoundTrip(Kind<TMoviResourceRecord>{"movi",
                                                   [](TMoviResourceRecord& r) {
                                                       r.list.Add(FileType("MooV"));
                                                       r.list.Add(FileType("MPEG"));
                                                   },
                                                   KRReadMoviRecord, KRWriteMoviRecord, true},
                         generate);
}

TEST(RecordTextRoundTrip, MenuAndComponentRecordsKeepMacRomanTextAndRefuseTheRest)
{
    TextGenerator generate(26104);
    // Menus are filled field by field and not through a string exchange, so the limits are given
    // by hand: the first is for the title, the other three for one item each.
    ExpectTextFieldsRoundTrip(
        TextFields<TKRMenuResource>{
            "CMNU",
            {255, 255, 255, 40},
            [](TKRMenuResource& menu, const std::vector<std::string>& texts) {
                menu.title = DynamicText(texts[0]);
                // An empty name ends the items, so every item gets one; a name's first
                // zero byte reads back as a space, so it is one already.
                for (size_t i = 1; i < texts.size(); ++i) {
                    // An empty text becomes "-", and a zero byte followed by "ab" becomes a space
                    // followed by "ab". Zero bytes further on are left as they are, and the length
                    // grows only for the empty text.
                    std::string name = texts[i].empty() ? "-" : texts[i];
                    if (name[0] == '\0')
                        name[0] = ' ';
                    menu.items.AppendNew()->name = DynamicText(name);
                }
            },
            [](const TKRMenuResource& menu) {
                // Title first, then the items in order, matching set. The names come back as
                // stored, with the replacements made there, and not as they were generated.
                std::vector<std::string> texts{TextBytes(menu.title)};
                for (uint32_t i = 0; i < menu.items.GetCount(); ++i)
                    texts.push_back(TextBytes(menu.items[i].name));
                return texts;
            },
            [](TKRResourceStream& s, TKRMenuResource& menu) { KRReadMenuResource(s, menu); },
            [](TKRResourceStream& s, const TKRMenuResource& menu) {
                KRWriteMenuResource(s, menu);
            }},
        generate, kRounds);
    // The four limits pair by position with name, properties, shortText and description; set and
    // get must both keep that order.
    ExpectTextFieldsRoundTrip(
        TextFields<TCOMPRecord>{"COMP",
                                {63, 63, 31, 255},
                                [](TCOMPRecord& record, const std::vector<std::string>& texts) {
                                    record.name = DynamicText(texts[0]);
                                    record.properties = DynamicText(texts[1]);
                                    record.shortText = DynamicText(texts[2]);
                                    record.description = DynamicText(texts[3]);
                                },
                                [](const TCOMPRecord& record) {
                                    return std::vector<std::string>{
                                        TextBytes(record.name), TextBytes(record.properties),
                                        TextBytes(record.shortText), TextBytes(record.description)};
                                },
                                TCOMPRecord::Read,
                                TCOMPRecord::Write},
        generate, kRounds);
}

TEST(RecordTextRoundTrip, StringListsAndTextsKeepMacRomanTextAndRefuseTheRest)
{
    // These two records are not built from a fixed set of slots, so the test runs its own loop in
    // place of the shared helper.
    TextGenerator generate(26102);
    for (int32_t round = 0; round < 2000; ++round) {
        const bool anyUnicode = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round);
        TStringListResourceRecord list;
        bool mac = true;
        // The count is drawn once, before the first pass. With no strings at all mac stays true,
        // and the empty list must be written and read back.
        for (uint32_t i = 0, n = generate.Below(4); i < n; ++i) {
            const std::string text = generate.Text(255, anyUnicode);
            list.strings.Append(DynamicText(text));
            // One unsuitable string is enough to refuse the whole list, and mac never turns true
            // again after it.
            mac = mac && IsMacText(text);
        }
        // With false the strings are written into the record itself; with true they would be
        // collected beside it, where any character is kept.
        ResourceWriting writing(false);
        const KRErr listRaised = Raised([&] { KRWriteStringListRecord(*writing, list); }).code;
        if (mac) {
            ASSERT_EQ(0, listRaised);
            TStringListResourceRecord back;
            ReadRecord(KRReadStringListRecord, writing.Written(), back);
            EXPECT_EQ(Texts(list.strings), Texts(back.strings));
        } else {
            EXPECT_EQ(KRErrBadParameter, listRaised);
        }

        // A 'Text' resource: its reader makes every line end a CR. It ends at a zero
        // byte, so a text holding one is refused.
        TKRDynamicString text = DynamicText(generate.Text(600, anyUnicode));
        ResourceWriting textWriting(false);
        const KRErr textRaised = Raised([&] { KRWriteTextRecord(*textWriting, text); }).code;
        // The verdict comes from the text itself and not from anyUnicode, since a text drawn in an
        // odd round may still fit Mac OS Roman.
        if (!IsMacText(TextBytes(text)) || HoldsZeroByte(TextBytes(text))) {
            EXPECT_EQ(KRErrBadParameter, textRaised);
            // The whole text is checked before the first byte goes out, so a refusal leaves no
            // partial record.
            EXPECT_TRUE(textWriting.Written().empty());
            continue;
        }
        ASSERT_EQ(0, textRaised);
        TKRDynamicString back;
        ReadRecord(KRReadTextRecord, textWriting.Written(), back);
        // Converted only now, so that the writer got the line ends as generated. The reader has
        // changed them, and the original must get the same change before the two can be equal.
        text.ConvertLineEnds(0);
        EXPECT_EQ(TextBytes(text), TextBytes(back));
        // Stops at the first failing round, so one fault is not reported again for up to 2000
        // rounds.
        if (HasFailure())
            return;
    }
}

// The big-endian stream's own text forms use the same encoding in both directions.
TEST(RecordTextRoundTrip, TheBigEndianStreamWritesWhatItReads)
{
    TextGenerator generate(26103);
    for (int32_t round = 0; round < 2000; ++round) {
        const bool anyUnicode = round % 2 == 1;
        // Every fourth round draws long texts. Those rounds are even, so they never ask for
        // characters beyond Mac OS Roman: round 4 is long, round 6 short, and rounds 5 and 7 are
        // short with any character.
        const std::string utf8 = generate.Text(round % 4 == 0 ? 600 : 40, anyUnicode);
        SCOPED_TRACE(testing::Message() << "round " << round);
        const TKRDynamicString dynamic = DynamicText(utf8);
        // A long text does not fit in here whole, so this copy can hold less than the dynamic one.
        const TKRString255 fixed(dynamic);
        // The casts give both pointers the common base type, which the braced list needs for its
        // elements.
        for (const TKRString* text :
             {static_cast<const TKRString*>(&dynamic), static_cast<const TKRString*>(&fixed)}) {
            for (bool cString : {false, true}) {
                TKRByteSwapStream out;
                const KRErr raised = Raised([&] {
                                         if (cString)
                                             out.WriteCString(*text);
                                         else
                                             out.WriteText(*text);
                                     }).code;
                // A zero byte ends a C string, so a text holding one is refused there.
                const std::string bytes = TextBytes(*text);
                // Only the C string form refuses a zero byte; WriteText must carry it through
                // unchanged.
                if (!IsMacText(bytes) || (cString && HoldsZeroByte(bytes))) {
                    EXPECT_EQ(KRErrBadParameter, raised);
                    EXPECT_EQ(0, out.GetOffset()) << "nothing written";
                    continue;
                }
                ASSERT_EQ(0, raised);
                const int32_t written = out.GetOffset();
                // Reads the bytes just written, limited to their exact number, with Mac OS Roman
                // named as the encoding.
                TKRByteSwapStream in(const_cast<uint8_t*>(out.GetStart()), written,
                                     KRTranscoderMacRoman, 1);
                // Both targets start with old content, so reading an empty text must replace it
                // and not just leave the string alone.
                TKRDynamicString backDynamic("previous");
                TKRString255 backFixed("previous");
                // Reads into the same kind of string that was written, so a text from the fixed
                // string is checked in a fixed string too.
                TKRString& back = text == &dynamic ? static_cast<TKRString&>(backDynamic)
                                                   : static_cast<TKRString&>(backFixed);
                if (cString)
                    in.ReadCString(back);
                else
                    in.ReadText(back);
                EXPECT_EQ(bytes, TextBytes(back));
                // The reader must stop exactly where the writer did, neither leaving bytes behind
                // nor running past them; otherwise whatever follows in a record would be read from
                // the wrong place.
                EXPECT_EQ(written, in.Tell());
            }
        }
        if (HasFailure())
            return;
    }
}

} // namespace krrecordtextroundtriptest
