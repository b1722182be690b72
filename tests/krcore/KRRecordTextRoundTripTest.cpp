// Seeded round trips of the text fields of every record kind: a text of Mac OS Roman
// characters comes back unchanged through the kind's writer and reader; a text with a
// character Mac OS Roman cannot hold is refused with KRErrBadParameter.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KRByteSwapStream.h"
#include "KRRecordIO.h"
#include "KRSharedRecords.h"
#include "KRSheetRecords.h"
#include "KRToolbarRecords.h"
#include "KRTranscoder.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

using namespace records;

namespace {

// The characters Mac OS Roman holds, one a byte from 1 to 255, as 16-bit units.
const std::vector<uint16_t>& MacCharacters()
{
    static const std::vector<uint16_t> characters = [] {
        TKRCountedPtr<ITranscoder> mac;
        KRNewMacTranscoder(&mac);
        std::vector<uint16_t> all;
        for (uint32_t b = 1; b < 256; ++b)
            all.push_back(mac->DecodeByte(uint8_t(b)));
        return all;
    }();
    return characters;
}

bool IsMacText(const std::string& utf8)
{
    static const std::set<uint16_t> held(MacCharacters().begin(), MacCharacters().end());
    for (size_t p = 0; p < utf8.size();) {
        const uint32_t length = KRUTF8SequenceLength(uint8_t(utf8[p]));
        if (length == 4 || !held.count(KRDecodeUTF8Char(utf8.c_str() + p)))
            return false;
        p += length;
    }
    return true;
}

class Generator {
public:
    explicit Generator(uint32_t seed) : fRandom(seed) {}

    uint32_t Below(uint32_t n)
    {
        return std::uniform_int_distribution<uint32_t>(0, n - 1)(fRandom);
    }

    // Up to maxChars characters: only Mac OS Roman ones, or now and then any other,
    // a character beyond 16 bits among them.
    std::string Text(uint32_t maxChars, bool anyUnicode)
    {
        const uint32_t count = Below(maxChars + 1);
        std::string text;
        for (uint32_t i = 0; i < count; ++i) {
            if (anyUnicode && Below(8) == 0) {
                if (Below(4) == 0) {
                    text += "\xF0\x9F\x98\x80";
                    continue;
                }
                uint16_t unit = 0;
                while (unit < 0x80 || unit == 0xFFFF)
                    unit = static_cast<uint16_t>(Below(0x10000));
                char bytes[3];
                text.append(bytes, KREncodeUTF8Char(unit, bytes));
                continue;
            }
            char bytes[3];
            text.append(bytes, KREncodeUTF8Char(MacCharacters()[Below(255)], bytes));
        }
        return text;
    }

private:
    std::mt19937 fRandom;
};

std::vector<std::string> Exported(const std::function<void(TKRStringList&)>& exchange)
{
    TKRStringList list;
    exchange(list);
    return Texts(list);
}

// One kind: its record with string slots, how its strings are exchanged and how the
// record is written and read.
template <class R> struct Kind {
    const char* name;
    std::function<void(R&)> prepare;
    void (*read)(TKRResourceStream&, R&);
    void (*write)(TKRResourceStream&, const R&);
};

template <class R> void ExpectTextsRoundTrip(const Kind<R>& kind, Generator& generate)
{
    SCOPED_TRACE(kind.name);
    R record;
    kind.prepare(record);
    TKRStringList labels;
    TKRArray<uint32_t> lengths;
    record.DescribeStrings(labels, lengths);
    ASSERT_GT(lengths.GetCount(), 0u);
    int32_t refused = 0;
    for (int32_t round = 0; round < 500; ++round) {
        const bool anyUnicode = round % 2 == 1;
        TKRStringList texts;
        for (uint32_t i = 0; i < lengths.GetCount(); ++i)
            texts.Append(TKRDynamicString(generate.Text(lengths[i], anyUnicode).c_str()));
        record.ExchangeStrings(texts, false);
        // What the record holds after the import (a field may cut a long text).
        const std::vector<std::string> held =
            Exported([&](TKRStringList& list) { record.ExchangeStrings(list, true); });
        bool mac = true;
        for (const std::string& text : held)
            mac = mac && IsMacText(text);

        ResourceWriting writing(false);
        const RaisedError raised = Raised([&] { kind.write(*writing, record); });
        if (!mac) {
            EXPECT_EQ(KRErrBadParameter, raised.code) << "round " << round;
            ++refused;
            continue;
        }
        ASSERT_EQ(0, raised.code) << "round " << round;
        R back;
        ReadRecord(kind.read, writing.Written(), back);
        EXPECT_EQ(held, Exported([&](TKRStringList& list) { back.ExchangeStrings(list, true); }))
            << "round " << round;
        if (testing::Test::HasFailure())
            return;
    }
    // Mac OS Roman texts are never refused; some of the others are.
    EXPECT_LE(refused, 250);
    EXPECT_GT(refused, 0);
}

TKRFileTypeRecord FileType(const char (&type)[5])
{
    TKRFileTypeRecord record(Code(type), 0);
    record.AddExtension(TKRDynamicString("ext"));
    return record;
}

TEST(RecordTextRoundTrip, EveryKindKeepsMacRomanTextAndRefusesTheRest)
{
    Generator generate(26101);
    ExpectTextsRoundTrip(Kind<TDBooResourceRecord>{"DBoo",
                                                   [](TDBooResourceRecord& r) {
                                                       r.families.SetCount(2);
                                                       r.families[1].ids.Append(7);
                                                   },
                                                   KRReadDBooRecord, KRWriteDBooRecord},
                         generate);
    ExpectTextsRoundTrip(Kind<TRoomResourceRecord>{"Room", [](TRoomResourceRecord&) {},
                                                   KRReadRoomRecord, KRWriteRoomRecord},
                         generate);
    ExpectTextsRoundTrip(Kind<TFileTypeResourceRecord>{"FTYP",
                                                       [](TFileTypeResourceRecord& r) {
                                                           r.list.Add(FileType("TEXT"));
                                                           r.list.Add(FileType("PICT"));
                                                       },
                                                       KRReadFileTypeRecord, KRWriteFileTypeRecord},
                         generate);
    ExpectTextsRoundTrip(
        Kind<TPMapResourceRecord>{"PMap", [](TPMapResourceRecord& r) { r.entries.SetCount(2); },
                                  KRReadPMapRecord, KRWritePMapRecord},
        generate);
    ExpectTextsRoundTrip(Kind<TToolbarResourceRecord>{"TBAR",
                                                      [](TToolbarResourceRecord& r) {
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
                                                       r.tabs.SetCount(2);
                                                       r.tabs[0].kind = 1;
                                                       r.tabs[0].panels.SetCount(2);
                                                       r.tabs[0].panels[0].kind = 2;
                                                       r.tabs[0].panels[1].kind = 2;
                                                   },
                                                   KRReadPropRecord, KRWritePropRecord},
                         generate);
    ExpectTextsRoundTrip(
        Kind<TFileFormatResourceRecord>{
            "2Din", [](TFileFormatResourceRecord& r) { r.fileType = FileType("TIFF"); },
            KRReadFileFormatRecord, KRWriteFileFormatRecord},
        generate);
    ExpectTextsRoundTrip(Kind<TMoviResourceRecord>{"movi",
                                                   [](TMoviResourceRecord& r) {
                                                       r.list.Add(FileType("MooV"));
                                                       r.list.Add(FileType("MPEG"));
                                                   },
                                                   KRReadMoviRecord, KRWriteMoviRecord},
                         generate);
}

TEST(RecordTextRoundTrip, StringListsAndTextsKeepMacRomanTextAndRefuseTheRest)
{
    Generator generate(26102);
    for (int32_t round = 0; round < 2000; ++round) {
        const bool anyUnicode = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round);
        TStringListResourceRecord list;
        bool mac = true;
        for (uint32_t i = 0, n = generate.Below(4); i < n; ++i) {
            const std::string text = generate.Text(255, anyUnicode);
            list.strings.Append(TKRDynamicString(text.c_str()));
            mac = mac && IsMacText(text);
        }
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

        // A 'Text' resource: its reader makes every line end a CR.
        TKRDynamicString text(generate.Text(600, anyUnicode).c_str());
        ResourceWriting textWriting(false);
        const KRErr textRaised = Raised([&] { KRWriteTextRecord(*textWriting, text); }).code;
        if (!IsMacText(text.GetCString())) {
            EXPECT_EQ(KRErrBadParameter, textRaised);
            EXPECT_TRUE(textWriting.Written().empty());
            continue;
        }
        ASSERT_EQ(0, textRaised);
        TKRDynamicString back;
        ReadRecord(KRReadTextRecord, textWriting.Written(), back);
        text.ConvertLineEnds(0);
        EXPECT_STREQ(text.GetCString(), back.GetCString());
        if (HasFailure())
            return;
    }
}

// The big-endian stream's own text forms use the same encoding in both directions.
TEST(RecordTextRoundTrip, TheBigEndianStreamWritesWhatItReads)
{
    Generator generate(26103);
    for (int32_t round = 0; round < 2000; ++round) {
        const bool anyUnicode = round % 2 == 1;
        const std::string utf8 = generate.Text(round % 4 == 0 ? 600 : 40, anyUnicode);
        SCOPED_TRACE(testing::Message() << "round " << round);
        const TKRDynamicString dynamic(utf8.c_str());
        const TKRString255 fixed(dynamic);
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
                if (!IsMacText(text->GetCString())) {
                    EXPECT_EQ(KRErrBadParameter, raised);
                    EXPECT_EQ(0, out.GetOffset()) << "nothing written";
                    continue;
                }
                ASSERT_EQ(0, raised);
                const int32_t written = out.GetOffset();
                TKRByteSwapStream in(const_cast<uint8_t*>(out.GetStart()), written,
                                     KRTranscoderMacRoman, 1);
                TKRDynamicString backDynamic("previous");
                TKRString255 backFixed("previous");
                TKRString& back = text == &dynamic ? static_cast<TKRString&>(backDynamic)
                                                   : static_cast<TKRString&>(backFixed);
                if (cString)
                    in.ReadCString(back);
                else
                    in.ReadText(back);
                EXPECT_STREQ(text->GetCString(), back.GetCString());
                EXPECT_EQ(written, in.Tell());
            }
        }
        if (HasFailure())
            return;
    }
}

} // namespace
