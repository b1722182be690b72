// 'ghmn' ghost-menu entries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KFGhostMenu.h"
#include "support/KRTextGenerator.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

using namespace records;

namespace {

// From the table: row, column, icon id, tool command, caption, command.
Bytes Entry(uint32_t row, uint32_t column, uint32_t icon, uint32_t tool, const Bytes& caption,
            uint32_t command)
{
    return Cat({BE32(row), BE32(column), BE32(icon), BE32(tool), caption, BE32(command)});
}

Bytes Ghmn(bool localized)
{
    auto caption = [&](uint32_t index, const std::string& text) {
        return localized ? Index(index) : Counted(text);
    };
    return Cat({BE32(3), Entry(0, 0, 2001, 0xFFFFFFFF, caption(0, "&Brush"), 1500),
                Entry(0, 1, 0xFFFFFFFF, 3010,
                      caption(1, "Sm\xA5"
                                 "dge"),
                      0xFFFFFFFF),
                Entry(2, 0, 0x00012002, 0, caption(2, ""), 0x80000000)});
}
const std::vector<std::string> kCaptions = {"&Brush",
                                            "Sm\xE2\x80\xA2"
                                            "dge",
                                            ""};

TEST(GhostMenuEntry, ANewEntryHasNoIconNoCommandsAndNoCaption)
{
    const TGhostMenuEntry entry;
    EXPECT_EQ(entry.row, 0u);
    EXPECT_EQ(entry.column, 0u);
    EXPECT_EQ(entry.iconId, -1);
    EXPECT_EQ(entry.toolCommand, -1);
    EXPECT_EQ(entry.command, -1);
    EXPECT_TRUE(entry.caption.IsEmpty());
}

TEST(GhostMenuEntry, AnEntryIs21BytesAndItsCaptionOr24WithStrings)
{
    for (size_t k : {0u, 1u, 7u, 255u}) {
        TGhostMenuEntry entry;
        entry.row = 1;
        entry.column = 0xFFFFFFFF;
        entry.iconId = -1;
        entry.toolCommand = 77;
        entry.caption = std::string(k, 'c').c_str();
        entry.command = -2;
        entry.itemIndex = 9; // never stored
        for (bool collect : {false, true}) {
            ResourceWriting writing(collect);
            KFWriteGhostMenuEntry(*writing, entry);
            const Bytes caption = collect ? Index(0) : Counted(std::string(k, 'c'));
            EXPECT_EQ(writing.Written(), Entry(1, 0xFFFFFFFF, 0xFFFFFFFF, 77, caption, 0xFFFFFFFE))
                << k << " " << collect;
            EXPECT_EQ(writing.Written().size(), collect ? 24u : 21u + k);
        }
    }
}

TEST(GhostMenuEntry, ReadingAnEntryFillsItInPlaceAndLeavesItsItemIndex)
{
    TGhostMenuEntry entry;
    entry.itemIndex = 4;
    ResourceReading reading(Entry(3, 4, 0xFFFF8000, 0xFFFFFFFF, Counted("Go"), 12));
    KFReadGhostMenuEntry(*reading, entry);
    EXPECT_EQ(entry.row, 3u);
    EXPECT_EQ(entry.column, 4u);
    EXPECT_EQ(entry.iconId, int32_t(0xFFFF8000));
    EXPECT_EQ(entry.toolCommand, -1);
    EXPECT_STREQ(entry.caption.GetCString(), "Go");
    EXPECT_EQ(entry.command, 12);
    EXPECT_EQ(entry.itemIndex, 4);
}

TEST(GhostMenuEntries, ListsReadAndWriteBackTheSameBytes)
{
    const Bytes plain = Ghmn(false);
    TGhostMenuEntryList entries;
    ReadRecord(KFReadGhostMenuEntries, plain, entries);
    ASSERT_EQ(entries.GetCount(), 3u);
    EXPECT_EQ(entries[0].iconId, 2001);
    EXPECT_EQ(entries[0].toolCommand, -1);
    EXPECT_STREQ(entries[0].caption.GetCString(), "&Brush");
    EXPECT_EQ(entries[1].column, 1u);
    EXPECT_STREQ(entries[1].caption.GetCString(), kCaptions[1].c_str()); // Mac OS Roman
    EXPECT_EQ(entries[1].command, -1);
    EXPECT_EQ(entries[2].row, 2u);
    EXPECT_EQ(entries[2].command, int32_t(0x80000000));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(entries[i].itemIndex, -1) << i;

    EXPECT_EQ(plain, ReadAndWrite<TGhostMenuEntryList>(KFReadGhostMenuEntries,
                                                       KFWriteGhostMenuEntries, plain));
    ExpectLocalizedRoundTrip<TGhostMenuEntryList>(KFReadGhostMenuEntries, KFWriteGhostMenuEntries,
                                                  Ghmn(true), kCaptions);
    // Written with strings, only the captions change form.
    std::vector<std::string> collected;
    EXPECT_EQ(Ghmn(true),
              ReadAndWrite<TGhostMenuEntryList>(KFReadGhostMenuEntries, KFWriteGhostMenuEntries,
                                                plain, nullptr, &collected));
    EXPECT_EQ(collected, kCaptions);
}

TEST(GhostMenuEntries, CaptionsKeepMacRomanTextAndRefuseTheRest)
{
    TextGenerator generate(26105);
    ExpectTextFieldsRoundTrip(
        TextFields<TGhostMenuEntryList>{
            "ghmn",
            {255, 255, 20},
            [](TGhostMenuEntryList& entries, const std::vector<std::string>& texts) {
                for (const std::string& text : texts)
                    entries.AppendNew()->caption = DynamicText(text);
            },
            [](const TGhostMenuEntryList& entries) {
                std::vector<std::string> texts;
                for (uint32_t i = 0; i < entries.GetCount(); ++i)
                    texts.push_back(TextBytes(entries[i].caption));
                return texts;
            },
            [](TKRResourceStream& s, TGhostMenuEntryList& e) { KFReadGhostMenuEntries(s, e); },
            [](TKRResourceStream& s, const TGhostMenuEntryList& e) {
                KFWriteGhostMenuEntries(s, e);
            }},
        generate, 2000);
}

TEST(GhostMenuEntries, CountZeroIsFourBytesAndEmptiesTheList)
{
    ResourceWriting writing(false);
    KFWriteGhostMenuEntries(*writing, TGhostMenuEntryList());
    EXPECT_EQ(writing.Written(), BE32(0));

    TGhostMenuEntryList entries;
    ASSERT_TRUE(entries.SetCount(2));
    ReadRecord(KFReadGhostMenuEntries, BE32(0), entries);
    EXPECT_EQ(entries.GetCount(), 0u);
}

TEST(GhostMenuEntries, ACountTheBytesCannotHoldIsRefusedBeforeTheListChanges)
{
    const Bytes plainEntry = Entry(0, 0, 0, 0, Counted(""), 0);
    const Bytes indexedEntry = Entry(0, 0, 0, 0, Index(0), 0);
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({""});
    const struct {
        Bytes bytes;
        bool localized;
    } cases[] = {
        {Cat({BE32(0xFFFFFFFF), plainEntry}), false},
        {Cat({BE32(0x80000000), plainEntry}), false},
        {Cat({BE32(2), plainEntry}), false},
        {BE32(1), false},
        {Cat({BE32(0xFFFFFFFF), indexedEntry}), true},
        // 47 bytes would hold two plain entries but not two from the strings.
        {Cat({BE32(2), indexedEntry, Bytes(23, 0)}), true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        TGhostMenuEntryList entries;
        TGhostMenuEntry kept;
        kept.caption = "kept";
        ASSERT_TRUE(entries.Append(kept));
        ResourceReading reading(cases[i].bytes, cases[i].localized ? supplied.Get() : nullptr);
        EXPECT_EQ(Raised([&] { KFReadGhostMenuEntries(*reading, entries); }).code, KRErrBadFormat)
            << i;
        ASSERT_EQ(entries.GetCount(), 1u) << i;
        EXPECT_STREQ(entries[0].caption.GetCString(), "kept") << i;
    }
}

TEST(GhostMenuEntries, TruncatedRecordsAreRefused)
{
    ExpectEveryCutRefused<TGhostMenuEntryList>(KFReadGhostMenuEntries, Ghmn(false));
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kCaptions);
    ExpectEveryCutRefused<TGhostMenuEntryList>(KFReadGhostMenuEntries, Ghmn(true), supplied);
    // A caption index the strings do not have (a stale companion): that caption keeps
    // its text and the record loads.
    TKRCountedPtr<TResourceStrings> two = MakeStrings({"a", "b"});
    EXPECT_EQ(KRNoErr, ReadError<TGhostMenuEntryList>(KFReadGhostMenuEntries, Ghmn(true), two));
    TGhostMenuEntryList entries;
    {
        ResourceReading reading(Ghmn(true), two);
        KFReadGhostMenuEntries(*reading, entries);
    }
    ASSERT_EQ(entries.GetCount(), 3u);
    EXPECT_STREQ(entries[1].caption.GetCString(), "b");
    EXPECT_STREQ(entries[2].caption.GetCString(), "");
}

TEST(GhostMenuEntries, MutatedRecordsAreReadOrRefused)
{
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kCaptions);
    const Bytes goldens[] = {Ghmn(false), Ghmn(true)};
    std::mt19937 random(40104);
    int read = 0, refused = 0;
    for (int n = 0; n < 3000; ++n) {
        const bool localized = n % 2;
        Bytes b = goldens[localized];
        for (int e = 0, edits = 1 + int(random() % 3); e < edits && !b.empty(); ++e) {
            const size_t at = random() % b.size();
            switch (random() % 4) {
            case 0:
                b[at] = uint8_t(random());
                break;
            case 1:
                b[at] ^= uint8_t(1 << (random() % 8));
                break;
            case 2:
                b[at] = 0xFF;
                break;
            default:
                b.resize(at);
                break;
            }
        }
        TGhostMenuEntryList entries;
        ResourceReading reading(b, localized ? supplied.Get() : nullptr);
        KRErr err = KRNoErr;
        try {
            KFReadGhostMenuEntries(*reading, entries);
        } catch (const TKRException& e) {
            err = e.GetCode();
        }
        ASSERT_TRUE(err == KRNoErr || err == KRErrBadFormat) << "mutation " << n;
        ASSERT_LE(size_t((*reading).Tell()), b.size()) << "mutation " << n;
        if (err == KRNoErr) {
            // Every entry read took at least its smallest size from the data.
            ASSERT_LE(4 + entries.GetCount() * (localized ? 24u : 21u), b.size()) << n;
            ++read;
        } else {
            ++refused;
        }
    }
    EXPECT_GT(read, 300);
    EXPECT_GT(refused, 300);
}

} // namespace
