// 'ghmn' ghost-menu entries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "menus/KFGhostMenu.h"
#include "menus/KFMenuAction.h"
#include "menus/KFMenuPart.h"
#include "support/KFTestApplication.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRTextGenerator.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace kfghostmenutest {

using namespace records;

// From the table: row, column, icon id, tool command, caption, command.
Bytes Entry(uint32_t row, uint32_t column, uint32_t icon, uint32_t tool, const Bytes& caption,
            uint32_t command)
{
    // Five 4-byte words make 20 bytes and the caption adds the rest. A counted caption is one
    // length byte and its text, so the smallest plain entry is 21 bytes. An index into the strings
    // takes 4 bytes, so such an entry is 24 bytes whatever its text.
    return Cat({BE32(row), BE32(column), BE32(icon), BE32(tool), caption, BE32(command)});
}

// Builds the same three entries in either form, so a test can compare the two. Plain, the list is
// 4 + 3 * 20 + 7 + 7 + 1 = 79 bytes; with indexes 0, 1 and 2 in place of the texts it is 4 + 3 *
// 24 = 76.
Bytes Ghmn(bool localized)
{
    auto caption = [&](uint32_t index, const std::string& text) {
        return localized ? Index(index) : Counted(text);
    };
    // The values sit at the edges: 0xFFFFFFFF reads back as -1, 0x80000000 as the lowest int32_t,
    // and icon 0x00012002 has a bit above its low 16. The literal is split after \xA5 because a
    // hex escape takes in every hex digit that follows, and the d of dge is one.
    return Cat({BE32(3), Entry(0, 0, 2001, 0xFFFFFFFF, caption(0, "&Brush"), 1500),
                Entry(0, 1, 0xFFFFFFFF, 3010,
                      caption(1, "Sm\xA5"
                                 "dge"),
                      0xFFFFFFFF),
                Entry(2, 0, 0x00012002, 0, caption(2, ""), 0x80000000)});
}
// The captions of Ghmn as they read back: byte 0xA5 of Mac OS Roman is the bullet, E2 80 A2 in
// UTF-8. The order has to match the indexes Ghmn(true) writes, since the tests hand this list over
// as its strings.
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
    // 255 is the longest text a one-byte count can give. With k = 7 a plain entry is 21 + 7 = 28
    // bytes, while the collected form stays at 24.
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
    // Set to something other than the default -1, so a read that reset the field would show.
    entry.itemIndex = 4;
    // Icon 0xFFFF8000 is negative as an int32_t and must come back whole; the narrowing to 16 bits
    // belongs to the item built from an entry, not to the read.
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
    // Reading does not number the entries; KFCreateGhostMenu fills itemIndex when it makes the
    // items.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(entries[i].itemIndex, -1) << i;

    EXPECT_EQ(plain, ReadAndWrite<TGhostMenuEntryList>(KFReadGhostMenuEntries,
                                                       KFWriteGhostMenuEntries, plain));
    ExpectLocalizedRoundTrip<TGhostMenuEntryList>(KFReadGhostMenuEntries, KFWriteGhostMenuEntries,
                                                  Ghmn(true), kCaptions);
    // Written with strings, only the captions change form.
    std::vector<std::string> collected;
    // The plain record is read without strings and written to a collecting stream, which numbers
    // the captions in entry order, 0 to 2. That is why the bytes equal Ghmn(true) and the
    // collected texts equal kCaptions.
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
    // Two entries are there beforehand, so a count of 0 after the read shows that the old ones
    // were removed, not just that nothing was added.
    ASSERT_TRUE(entries.SetCount(2));
    ReadRecord(KFReadGhostMenuEntries, BE32(0), entries);
    EXPECT_EQ(entries.GetCount(), 0u);
}

TEST(GhostMenuEntries, ACountTheBytesCannotHoldIsRefusedBeforeTheListChanges)
{
    const Bytes plainEntry = Entry(0, 0, 0, 0, Counted(""), 0);
    const Bytes indexedEntry = Entry(0, 0, 0, 0, Index(0), 0);
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({""});
    // Each count asks for more than the bytes after it can hold. Two plain entries need at least
    // 42 bytes and get 21; a count of 1 gets none. In the last case 24 + 23 = 47 bytes follow,
    // enough for 2 * 21 = 42 but not for 2 * 24 = 48, so the smallest size must depend on whether
    // strings are supplied.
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
        // The list starts with an entry of its own, which would not survive if the reader emptied
        // or refilled the list before checking the count.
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
    // The standard fixes the sequence of std::mt19937 for a given seed, and the raw numbers are
    // used without a distribution, so mutation n has the same bytes on each run.
    std::mt19937 random(40104);
    int read = 0, refused = 0;
    for (int n = 0; n < 3000; ++n) {
        const bool localized = n % 2;
        Bytes b = goldens[localized];
        // One to three edits follow each other on the same bytes. A truncation can leave nothing,
        // and the empty check then ends the loop before the next random() % b.size() would divide
        // by zero.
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
        // A damaged record may load or be refused as badly formatted. Another error code fails
        // here, and an exception of another type is not caught and fails the test as well.
        ASSERT_TRUE(err == KRNoErr || err == KRErrBadFormat) << "mutation " << n;
        ASSERT_LE(size_t((*reading).Tell()), b.size()) << "mutation " << n;
        // A read that succeeds with three entries must have had at least 4 + 3 * 21 = 67 plain
        // bytes or 4 + 3 * 24 = 76 indexed ones. This catches a damaged count that grew the list
        // without data behind it.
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

// ---- ghost menus built from the entries

constexpr uint32_t kGhmn = 0x67686D6E;
// Resource types are four characters packed with the first in the high byte: 0x43, 0x4D, 0x4E,
// 0x55 is 'CMNU', and the constant above is 'ghmn' in the same way.
constexpr uint32_t kCmnu = 0x434D4E55;

// The first responder: every command is enabled; it hears each proposed tool
// selection (the old and the new command) and allows it.
class EnablingResponder : public TKFActionResponder {
public:
    bool IsCommandEnabled(int32_t) override { return true; }
    bool HandleTwoValueRequest(int32_t old, int32_t proposed) override
    {
        selections.push_back({old, proposed});
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> selections;
};

class GhostMenus : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRCountedPtrOut<EnablingResponder>(&fFirst).AdoptNew(new EnablingResponder);
        fFirst->SetNextResponder(app.Get());
        KFSetFirstResponder(fFirst);
    }
    void TearDown() override
    {
        // Undone in the opposite order: the first responder is cleared and the link to app removed
        // while both objects still exist, and the base set-up is taken down last.
        KFSetFirstResponder(nullptr);
        fFirst->SetNextResponder(static_cast<TKFResponder*>(nullptr));
        fFirst = nullptr;
        ApplicationTest::TearDown();
    }
    // Returns a bare pointer, since the local reference ends with the call. A caller must not use
    // it after releasing the menu.
    TKFMenu* ItemOf(TKFMenu* menu, int16_t i)
    {
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(i, item);
        return item.Get(); // the menu holds it
    }
    // Lists the commands of the menu actions in the queue, in queue order. Actions of other types
    // fail the dynamic_cast and are left out, and the queue itself stays as it was.
    std::vector<int32_t> Queued()
    {
        std::vector<int32_t> commands;
        for (uint32_t i = 0; i < app->CountDeferredActions(); ++i)
            if (auto* action = dynamic_cast<TKFMenuAction*>(app->GetDeferredAction(i)))
                commands.push_back(int32_t(action->kind));
        return commands;
    }

    TKRCountedPtr<EnablingResponder> fFirst;
};

TEST_F(GhostMenus, EveryEntryBecomesADisabledItemOfTheGhostItemPartClass)
{
    ResourceFileBuilder b;
    b.Add(kGhmn, 600, Ghmn(false));
    OpenResources(b);
    TKRCountedPtr<TKFMenu> menu;
    KFCreateGhostMenu(600, menu);
    auto* ghost = dynamic_cast<TKFGhostMenu*>(menu.Get());
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(menu->CountItems(), 3);
    EXPECT_EQ(menu->GetMenuID(), -1) << "no id from the pool";
    EXPECT_FALSE(menu->IsShownAsBar());
    const int32_t fileRef = int32_t(KRGetCurrentResourceFile()->GetRecordIndex());
    EXPECT_EQ(menu->GetResourceFileRef(), fileRef);

    const struct {
        const char* title;
        int32_t command;
        int16_t icon;
        int32_t tool;
    } expected[] = {{"Brush", 1500, 2001, -1},
                    {"Sm\xE2\x80\xA2"
                     "dge",
                     -1, -1, 3010},
                    {"", int32_t(0x80000000), 0x2002, 0}};
    for (int16_t i = 0; i < 3; ++i) {
        TKFMenu* item = ItemOf(menu, i);
        auto* ghostItem = dynamic_cast<TKFGhostMenuItem*>(item);
        ASSERT_NE(ghostItem, nullptr) << i;
        // The ampersand of "&Brush" marks the mnemonic and is not part of the title, so the title
        // is "Brush" and the mnemonic index, checked below, is 0.
        EXPECT_STREQ(item->GetTitleString().GetCString(), expected[i].title) << i;
        // Icon id 0x00012002 becomes 0x2002 in the item, and -1 stays -1.
        EXPECT_EQ(item->GetIconID(), expected[i].icon) << "the id's low 16 bits " << i;
        EXPECT_EQ(ghostItem->GetToolCommand(), expected[i].tool) << i;
        EXPECT_STREQ(item->GetNameString().GetCString(), "TKFGhostMenuItemPart") << i;
        EXPECT_FALSE(item->IsEnabled()) << i;
        EXPECT_FALSE(item->IsMarked()) << i;
        EXPECT_FALSE(item->IsSeparatorItem()) << i;
        EXPECT_EQ(item->GetResourceFileRef(), fileRef) << i;
        EXPECT_EQ(item->GetParentMenu(), menu.Get()) << i;
        // Building the menu writes each item's position back into its entry, where reading had
        // left -1.
        EXPECT_EQ(ghost->GetEntries()[i].itemIndex, i);
    }
    EXPECT_EQ(ItemOf(menu, 0)->GetCommand(), 1500);
    EXPECT_EQ(ItemOf(menu, 0)->GetMnemonicIndex(), 0);
}

TEST_F(GhostMenus, OnlyTheCurrentFileIsAskedAndFailuresKeepWhatWasMade)
{
    ResourceFileBuilder b;
    b.Add(kGhmn, 600, Ghmn(false));
    // The count says 2 but one entry of 20 + 2 = 22 bytes follows, less than the 42 that two
    // entries need, so the reader refuses the record before it adds anything.
    b.Add(kGhmn, 601, Cat({BE32(2), Entry(0, 0, 0, 0, Counted("a"), 1)}));
    OpenResources(b);
    TKRCountedPtr<TKFMenu> menu;
    // A cut record: nothing of it becomes an item, the menu stays in out.
    const RaisedError cut = Raised([&] { KFCreateGhostMenu(601, menu); });
    EXPECT_EQ(cut.code, KRErrBadFormat);
    ASSERT_NE(menu.Get(), nullptr);
    EXPECT_EQ(menu->CountItems(), 0);

    // A newer file without the resource is current: the application's is not asked.
    ResourceFileBuilder other;
    other.Add(kCmnu, 600, MenuRecord(600, "Plain", {{"Item", 0, 0, 1700}}, 0xFFFFFFFF));
    TKRResourceFile* newer = KROpenResourceImage(tmp / "newer.rsrc", other.Build());
    ASSERT_NE(newer, nullptr);
    const RaisedError missing = Raised([&] { KFCreateGhostMenu(600, menu); });
    EXPECT_NE(missing.code, KRNoErr);
    // The error names the place that raised it, and both the source and the line are pinned: if
    // the line reported for this failure changes, the number here has to change with it.
    EXPECT_EQ(missing.source, "krf/KFGhostMenu");
    EXPECT_EQ(missing.line, 138);
    ASSERT_NE(dynamic_cast<TKFGhostMenu*>(menu.Get()), nullptr) << "the partly built menu";

    // A part's framework-drawn menu is the ghost menu; when it fails the part falls
    // back to the 'CMNU' of the same id.
    EXPECT_NE(Raised([&] { KFLoadFrameworkMenu(600, menu); }).code, KRNoErr);
    KFLoadMenuBarMenu(600, menu);
    ASSERT_NE(menu.Get(), nullptr);
    EXPECT_EQ(dynamic_cast<TKFGhostMenu*>(menu.Get()), nullptr);
    EXPECT_EQ(menu->GetItemCommandAt(0), 1700);
    // The menu made from the newer file is released before that file is deleted. After that the
    // application's file is current again, and the same call that failed above finds its 'ghmn'
    // 600.
    menu = nullptr;
    delete newer;
    KFLoadFrameworkMenu(600, menu);
    ASSERT_NE(dynamic_cast<TKFGhostMenu*>(menu.Get()), nullptr);
    EXPECT_EQ(menu->CountItems(), 3);
}

TEST_F(GhostMenus, AMenuWithoutEntriesOpensNoPart)
{
    ResourceFileBuilder b;
    b.Add(kGhmn, 602, BE32(0));
    OpenResources(b);
    TKRCountedPtr<TKFMenu> menu;
    KFCreateGhostMenu(602, menu);
    ASSERT_NE(menu.Get(), nullptr);
    EXPECT_EQ(menu->CountItems(), 0);
    menu->PopUp(nullptr, TKRPoint(100, 100), nullptr, nullptr, 0, true, true);
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    EXPECT_EQ(part.Get(), nullptr);
}

TEST_F(GhostMenus, AToolEntrySelectsItsToolAndPostsNothing)
{
    TKRMenuItemInfo description;
    description.name.SetCString("Smudge");
    // Both items carry command 1500 and differ in the tool command alone, 3010 against -1, so the
    // different outcome comes from that field.
    description.command = 1500;
    TKRCountedPtr<TKFMenu> tool, plain;
    KFCreateGhostMenuItem(description, 3010, tool);
    KFCreateGhostMenuItem(description, -1, plain);
    ASSERT_NE(tool.Get(), nullptr);
    tool->PostMenuAction(true);
    EXPECT_TRUE(Queued().empty()) << "tool and command: the tool only";
    EXPECT_EQ(fFirst->selections, (std::vector<std::pair<int32_t, int32_t>>{{0, 3010}}))
        << "the active toolbars ask before selecting the tool";
    plain->PostMenuAction(true);
    EXPECT_EQ(Queued(), std::vector<int32_t>{1500});
    EXPECT_EQ(fFirst->selections.size(), 1u);
}

TEST(GhostMenuCaptions, ExportReplacesTheStringsAndImportFillsWhatIsThere)
{
    TGhostMenuEntryList entries;
    for (const char* caption : {"one", "two", "three"})
        entries.AppendNew()->caption = caption;
    TKRClassArray<TKRDynamicString> strings;
    // An old string is put in first: had the export appended, the count would be 4 and not 3.
    strings.Append(TKRDynamicString("stale"));
    KFExchangeGhostMenuCaptions(entries, strings, true);
    ASSERT_EQ(strings.GetCount(), 3u);
    EXPECT_STREQ(strings[2].GetCString(), "three");

    // Two strings for three entries: the import stops at the end of the strings, so the third
    // caption is not cleared.
    TKRClassArray<TKRDynamicString> translated;
    translated.Append(TKRDynamicString("eins"));
    translated.Append(TKRDynamicString("zwei"));
    KFExchangeGhostMenuCaptions(entries, translated, false);
    EXPECT_STREQ(entries[0].caption.GetCString(), "eins");
    EXPECT_STREQ(entries[1].caption.GetCString(), "zwei");
    EXPECT_STREQ(entries[2].caption.GetCString(), "three") << "beyond the strings";

    TKRClassArray<TKRDynamicString> labels;
    TKRArray<int32_t> kinds;
    // The leftover 5 shows that the call clears kinds first; otherwise there would be four kinds,
    // the first of them 5.
    kinds.Append(5);
    KFGetGhostMenuCaptionLabels(entries, labels, kinds);
    ASSERT_EQ(labels.GetCount(), 3u);
    ASSERT_EQ(kinds.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(labels[i].GetCString(), "Menu Item Caption:");
        EXPECT_EQ(kinds[i], 63);
    }
}

} // namespace kfghostmenutest
