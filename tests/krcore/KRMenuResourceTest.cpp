// 'CMNU' menu records.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KRMenuResource.h"
#include "support/RecordTestSupport.h"

namespace krmenuresourcetest {

using namespace records;

// These fields are the ones spelled out in kHead: 128 is 00 80, -2 is FF FE, and the flags are 01
// 02 03 04. Their bytes differ enough for swapped fields or a wrong byte order to show.
TKRMenuResource Menu(const char* title)
{
    TKRMenuResource m;
    m.menuId = 128;
    m.layout[0] = 1;
    m.layout[1] = -2;
    m.layout[2] = 0x0304;
    m.layout[3] = 0;
    m.enableFlags = 0x01020304;
    m.title = title;
    return m;
}

// Returns void because gtest allows ASSERT_TRUE in void functions alone. A failed append leaves
// this helper but not the calling test.
void AddItem(TKRMenuResource& m, const char* name, int8_t icon, int8_t key, uint8_t mark,
             int8_t style, int32_t command)
{
    TKRMenuResourceItem item;
    item.name = name;
    item.icon = icon;
    item.key = key;
    item.mark = mark;
    item.style = style;
    item.command = command;
    ASSERT_TRUE(m.items.Append(item));
}

// Menu id, the four layout words, the enable flags: 14 bytes.
const Bytes kHead = {0x00, 0x80, 0x00, 0x01, 0xFF, 0xFE, 0x03,
                     0x04, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};

// With collect set, strings go into a separate list and the stream gets their 32-bit indexes;
// without it, they are written in place as a length byte and their characters.
Bytes Written(const TKRMenuResource& m, bool collect = false,
              std::vector<std::string>* collected = nullptr)
{
    ResourceWriting writing(collect);
    KRWriteMenuResource(*writing, m);
    if (collected)
        *collected = writing.Collected();
    return writing.Written();
}

// A record laid out from the table: the header, the title, then per item its name, the
// four bytes, a pad byte when the position after them is odd and the command. Names
// and the title are given as their bytes; indexes stand for them when localized.
class CmnuBytes {
public:
    CmnuBytes(const Bytes& head, const std::string& title, bool localized = false)
        : fLocalized(localized), fBytes(head)
    {
        AddString(title);
    }
    CmnuBytes& Item(const std::string& name, Bytes four, uint32_t command)
    {
        AddString(name);
        fBytes.insert(fBytes.end(), four.begin(), four.end());
        // Parity is that of the whole record so far, so the 14 header bytes and the title count
        // too. A different title length can move the pad byte of every item after it.
        if (fBytes.size() % 2)
            fBytes.push_back(0);
        const Bytes c = BE32(command);
        fBytes.insert(fBytes.end(), c.begin(), c.end());
        // The item's end is the offset just past its command. The cut tests use these offsets to
        // work out how many items a shortened record still holds.
        fItemEnds.push_back(fBytes.size());
        return *this;
    }
    // With the closing empty name.
    Bytes Done()
    {
        Bytes all = fBytes;
        // When localized, the closing empty name is a string like the others and takes the next
        // index; otherwise it is a single zero byte. Done() works on a copy and doesn't advance
        // fNext, so it can be called repeatedly.
        const Bytes end = fLocalized ? Index(fNext) : Bytes{0};
        all.insert(all.end(), end.begin(), end.end());
        return all;
    }
    const std::vector<size_t>& ItemEnds() const { return fItemEnds; }

private:
    void AddString(const std::string& text)
    {
        // Indexes follow the order of the calls, title first as 0. In localized form the text
        // itself doesn't enter the record, so the matching string list must keep the same order.
        const Bytes s = fLocalized ? Index(fNext++) : Counted(text);
        fBytes.insert(fBytes.end(), s.begin(), s.end());
    }

    bool fLocalized;
    uint32_t fNext = 0;
    Bytes fBytes;
    std::vector<size_t> fItemEnds;
};

// ---- Writing

TEST(MenuResource, AMenuWithoutItemsIsItsFieldsTitleAndOneEmptyString)
{
    EXPECT_EQ(Written(Menu("File")), Cat({kHead, {0x04, 'F', 'i', 'l', 'e'}, {0x00}}));
}

TEST(MenuResource, ACommandAtAnOddPositionGetsOnePadByte)
{
    // The title leaves the stream at 19. "Open" (5 bytes) and its four bytes end at 28:
    // no pad. "Save" and its bytes end at 41: one zero byte, the command starts at 42.
    TKRMenuResource m = Menu("File");
    AddItem(m, "Open", 1, 'O', 0, 2, 0x00010203);
    // The four bytes after a name are icon, key, mark and style in that order. The signed ones go
    // out in two's complement, so icon -1 becomes 0xFF.
    AddItem(m, "Save", -1, 'S', 0x12, 0, int32_t(0xA0B0C0D0));
    EXPECT_EQ(Written(m), Cat({kHead,
                               {0x04, 'F', 'i', 'l', 'e'},
                               {0x04, 'O', 'p', 'e', 'n', 0x01, 'O', 0x00, 0x02},
                               {0x00, 0x01, 0x02, 0x03},
                               {0x04, 'S', 'a', 'v', 'e', 0xFF, 'S', 0x12, 0x00},
                               {0x00},
                               {0xA0, 0xB0, 0xC0, 0xD0},
                               {0x00}}));
}

TEST(MenuResource, PaddingFollowsThePositionAfterEachName)
{
    // An empty title leaves the stream at 15; item names of every length from 0 to 5.
    for (int length = 0; length <= 5; ++length) {
        TKRMenuResource m = Menu("");
        // Length 0 counts as well: the writer puts out an item with an empty name in full, though
        // a reader would take that name for the end of the list.
        const std::string name(size_t(length), 'x');
        AddItem(m, name.c_str(), 0, 0, 0, 0, 7);
        // 15 is the header plus the empty title's length byte; then come the name's own length
        // byte, its characters and the four bytes. Length 0 ends at 20 and needs no pad, length 1
        // ends at 21 and puts the command at 22.
        const size_t afterBytes = 15 + 1 + size_t(length) + 4;
        const size_t pad = afterBytes % 2;
        const Bytes b = Written(m);
        ASSERT_EQ(b.size(), afterBytes + pad + 4 + 1) << length;
        if (pad) {
            EXPECT_EQ(b[afterBytes], 0) << length;
        }
        // The command 7 is written high byte first, so its last byte is the one to look at.
        EXPECT_EQ(b[afterBytes + pad + 3], 7) << length;
        EXPECT_EQ(b.back(), 0) << length;
    }
}

TEST(MenuResource, AResourceStreamWithStringsTakesTheNamesAsIndexes)
{
    // Title 0, "Open" 1, the closing empty name 2: each a 32-bit index. After the
    // title the stream is at 18; the item's four bytes end at 26, so no pad.
    TKRMenuResource m = Menu("File");
    AddItem(m, "Open", 1, 'O', 0, 2, 0x00010203);
    std::vector<std::string> collected;
    EXPECT_EQ(Written(m, true, &collected), Cat({kHead,
                                                 {0, 0, 0, 0},
                                                 {0, 0, 0, 1, 0x01, 'O', 0x00, 0x02},
                                                 {0x00, 0x01, 0x02, 0x03},
                                                 {0, 0, 0, 2}}));
    // One item makes three strings, because the closing empty name is collected as an entry of its
    // own.
    EXPECT_EQ(collected, (std::vector<std::string>{"File", "Open", ""}));
}

// ---- Reading

TEST(MenuResource, TitleOnlyReadsAsAMenuWithoutItems)
{
    const Bytes golden = Cat({kHead, Counted("File"), {0x00}});
    TKRMenuResource m;
    ReadRecord(KRReadMenuResource, golden, m);
    EXPECT_EQ(m.menuId, 128);
    EXPECT_EQ(m.layout[0], 1);
    // The layout words are signed: 0xFFFE comes back as -2.
    EXPECT_EQ(m.layout[1], -2);
    EXPECT_EQ(m.layout[2], 0x0304);
    EXPECT_EQ(m.layout[3], 0);
    EXPECT_EQ(m.enableFlags, 0x01020304u);
    EXPECT_STREQ(m.title.GetCString(), "File");
    EXPECT_EQ(m.items.GetCount(), 0u);
    EXPECT_EQ(golden, Written(m));
}

TEST(MenuResource, ThePadByteFollowsTheStreamPosition)
{
    // A 5-byte title ends at 20. A 3-byte name ends at 24 and its four bytes at 28: the
    // command starts there. A 4-byte name ends at 25, its bytes at 29: one pad byte,
    // the command at 30.
    const Bytes head = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0};
    const Bytes title = {0x05, 'A', 'B', 'C', 'D', 'E'};
    const Bytes noPad = Cat({head,
                             title,
                             {0x03, 'a', 'b', 'c'},
                             {0x05, 0x1B, 0xC8, 0xFE},
                             {0x12, 0x34, 0x56, 0x78},
                             {0x00}});
    const Bytes pad = Cat({head,
                           title,
                           {0x04, 'a', 'b', 'c', 'd'},
                           {0x05, 0x1B, 0xC8, 0xFE},
                           {0xEE},
                           {0x87, 0x65, 0x43, 0x21},
                           {0x00}});
    // Checks the hand-made bytes first: the command starts at 28 or 30, followed by its four bytes
    // and the closing zero.
    ASSERT_EQ(noPad.size(), 28u + 4 + 1);
    ASSERT_EQ(pad.size(), 30u + 4 + 1);

    TKRMenuResource a, b;
    ReadRecord(KRReadMenuResource, noPad, a);
    ReadRecord(KRReadMenuResource, pad, b);
    EXPECT_EQ(a.menuId, -1);
    EXPECT_EQ(a.enableFlags, 0x80000000u);
    ASSERT_EQ(a.items.GetCount(), 1u);
    ASSERT_EQ(b.items.GetCount(), 1u);
    // Both records carry the same four bytes, and these come before any pad byte. A misplaced pad
    // would therefore show in the commands below and not in this loop.
    for (const TKRMenuResourceItem* item : {&a.items[0], &b.items[0]}) {
        EXPECT_EQ(item->icon, 5);
        EXPECT_EQ(item->key, 0x1B);
        EXPECT_EQ(item->mark, 200); // unsigned: the submenu's 'CMNU' id
        EXPECT_EQ(item->style, -2);
    }
    EXPECT_STREQ(a.items[0].name.GetCString(), "abc");
    EXPECT_EQ(a.items[0].command, 0x12345678);
    EXPECT_STREQ(b.items[0].name.GetCString(), "abcd");
    EXPECT_EQ(b.items[0].command, int32_t(0x87654321)); // signed

    EXPECT_EQ(noPad, Written(a));
    // The pad byte's value is not kept: it is written as 0.
    Bytes padZero = pad;
    // Offset 29 is the pad byte: 14 of header, 6 of title, 5 of name and the four bytes.
    padZero[29] = 0;
    EXPECT_EQ(padZero, Written(b));
}

TEST(MenuResource, ANameStartingWithByteZeroReadsAsASpaceAndTheListGoesOn)
{
    // The strings are given with their lengths because a literal would end at its zero byte. In
    // the record the length byte is 2 or 1, so these are real names; read as a space, the leading
    // zero can't make the text look empty and end the list early.
    const Bytes golden = CmnuBytes(kHead, "M")
                             .Item(std::string("\0x", 2), {1, 2, 3, 4}, 10)
                             .Item(std::string(1, '\0'), {0, 0, 0, 0}, 11)
                             .Item("last", {0, 0, 0, 0}, 12)
                             .Done();
    TKRMenuResource m;
    ReadRecord(KRReadMenuResource, golden, m);
    ASSERT_EQ(m.items.GetCount(), 3u);
    EXPECT_STREQ(m.items[0].name.GetCString(), " x");
    EXPECT_EQ(m.items[0].command, 10);
    EXPECT_STREQ(m.items[1].name.GetCString(), " ");
    EXPECT_STREQ(m.items[2].name.GetCString(), "last");
    EXPECT_EQ(m.items[2].command, 12);
}

TEST(MenuResource, TheReaderAppendsToTheItemsItIsGiven)
{
    // Reading doesn't clear the items, so a caller that reuses a menu and wants the new record's
    // items alone has to empty the list first.
    TKRMenuResource m;
    AddItem(m, "kept", 0, 0, 0, 0, 1);
    ReadRecord(KRReadMenuResource, CmnuBytes(kHead, "T").Item("new", {0, 0, 0, 0}, 2).Done(), m);
    ASSERT_EQ(m.items.GetCount(), 2u);
    EXPECT_STREQ(m.items[0].name.GetCString(), "kept");
    EXPECT_STREQ(m.items[1].name.GetCString(), "new");
}

CmnuBytes ThreeItems(bool localized)
{
    // The same menu in either form. Each command falls on an even offset, at 28, 38 and 50 in the
    // plain form and at 26, 38 and 50 in the localized one, so neither contains a pad byte.
    CmnuBytes b(kHead, "Edit", localized);
    b.Item("Undo", {0x01, 'Z', 0x00, 0x00}, 1101)
        .Item("-", {0x00, 0x00, 0x00, 0x00}, 0)
        .Item("Cut", {0xFF, 'X', 0x7F, 0x01}, 0xFFFFFFFF);
    return b;
}
// The order is that of the indexes: title, three names, and the closing empty name as number 4.
const std::vector<std::string> kThreeTexts = {"Edit", "Undo", "-", "Cut", ""};

TEST(MenuResource, ReadThenWriteGivesTheSameBytesPlainAndWithStrings)
{
    const Bytes plain = ThreeItems(false).Done();
    EXPECT_EQ(plain, ReadAndWrite<TKRMenuResource>(KRReadMenuResource, KRWriteMenuResource, plain));
    ExpectLocalizedRoundTrip<TKRMenuResource>(KRReadMenuResource, KRWriteMenuResource,
                                              ThreeItems(true).Done(), kThreeTexts);

    // Plain in, strings out: only the texts change form.
    std::vector<std::string> collected;
    // The expected bytes come from the same builder in its localized form, so header, item bytes
    // and commands must match while the texts turn into indexes.
    EXPECT_EQ(ThreeItems(true).Done(),
              ReadAndWrite<TKRMenuResource>(KRReadMenuResource, KRWriteMenuResource, plain, nullptr,
                                            &collected));
    EXPECT_EQ(collected, kThreeTexts);
}

TEST(MenuResource, MacRomanBytesSurviveRepeatedCycles)
{
    // Every byte from 0x80 to 0xFF, 32 to a string, in the title and three names.
    auto run = [](uint8_t first) {
        std::string s;
        for (int i = 0; i < 32; ++i)
            s.push_back(char(first + i));
        return s;
    };
    const Bytes golden = CmnuBytes(kHead, run(0x80))
                             .Item(run(0xA0), {0, 0, 0, 0}, 1)
                             .Item(run(0xC0), {0, 0, 0, 0}, 2)
                             .Item(run(0xE0), {0, 0, 0, 0}, 3)
                             .Done();
    TKRMenuResource m;
    ReadRecord(KRReadMenuResource, golden, m);
    // The texts hold the characters, not the bytes: 0x8E is e acute, 0xC9 an ellipsis.
    EXPECT_EQ(std::string(m.title.GetCString()).substr(2 * 14, 2), "\xC3\xA9");
    // Searched for and not looked up by offset: before 0xC9 this name mixes characters of two and
    // three UTF-8 bytes. In the title the 14 characters before 0x8E take two bytes apiece, which
    // gives the fixed offset 28.
    EXPECT_NE(std::string(m.items[1].name.GetCString()).find("\xE2\x80\xA6"), std::string::npos);
    Bytes bytes = golden;
    // Every cycle reads what the one before it wrote, so a character that changed form would show
    // up as a difference from the first bytes.
    for (int cycle = 0; cycle < 3; ++cycle) {
        bytes = ReadAndWrite<TKRMenuResource>(KRReadMenuResource, KRWriteMenuResource, bytes);
        EXPECT_EQ(bytes, golden) << "cycle " << cycle;
    }
}

// ---- Damaged records

void ExpectCutsKeepCompleteItems(CmnuBytes layout, TResourceStrings* supplied)
{
    // Cuts the record at every length from nothing to one byte short. A cut inside the 14 header
    // bytes must be refused; from there on the record loads with whatever items are complete, even
    // when its title is cut.
    const Bytes whole = layout.Done();
    TKRMenuResource full;
    {
        ResourceReading reading(whole, supplied);
        KRReadMenuResource(*reading, full);
    }
    for (size_t n = 0; n < whole.size(); ++n) {
        const Bytes cut(whole.begin(), whole.begin() + n);
        if (n < kHead.size()) {
            EXPECT_EQ(KRErrBadFormat, ReadError<TKRMenuResource>(KRReadMenuResource, cut, supplied))
                << "cut to " << n;
            continue;
        }
        TKRMenuResource m;
        ResourceReading reading(cut, supplied);
        KRReadMenuResource(*reading, m);
        // Nothing past the data was asked for.
        EXPECT_TRUE((*reading).IsClear()) << "cut to " << n;
        EXPECT_LE(size_t((*reading).Tell()), n);
        size_t complete = 0;
        // Counts the items whose command ends within the cut. The plain record's items end at 32,
        // 42 and 54, so 41 bytes keep one item and 42 keep two; at 54 all three survive without
        // the closing name.
        while (complete < layout.ItemEnds().size() && layout.ItemEnds()[complete] <= n)
            ++complete;
        ASSERT_EQ(m.items.GetCount(), complete) << "cut to " << n;
        EXPECT_EQ(m.menuId, full.menuId);
        for (uint32_t i = 0; i < complete; ++i) {
            // Compared with the uncut reading, so a kept item has to be whole and not merely
            // counted.
            EXPECT_STREQ(m.items[i].name.GetCString(), full.items[i].name.GetCString());
            EXPECT_EQ(m.items[i].command, full.items[i].command);
        }
    }
}

TEST(MenuResource, ACutRecordKeepsItsCompleteItemsAndACutHeaderIsRefused)
{
    ExpectCutsKeepCompleteItems(ThreeItems(false), nullptr);
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kThreeTexts);
    ExpectCutsKeepCompleteItems(ThreeItems(true), supplied);
}

TEST(MenuResource, AStringIndexOutsideTheStringsKeepsItsTextAndTheRecordLoads)
{
    // A stale companion: indexes 2 to 4 are not among its strings. Their names stay as
    // the reader set them (empty), and the first empty name ends the items.
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings({"Edit", "Undo"});
    EXPECT_EQ(KRNoErr,
              ReadError<TKRMenuResource>(KRReadMenuResource, ThreeItems(true).Done(), supplied));
    TKRMenuResource m;
    {
        ResourceReading reading(ThreeItems(true).Done(), supplied);
        KRReadMenuResource(*reading, m);
    }
    EXPECT_STREQ("Edit", m.title.GetCString());
    // Index 2 would be "-". Its name stays empty, which reads as the end of the list, so "Cut"
    // after it isn't reached and one item of three is left.
    ASSERT_EQ(1u, m.items.GetCount());
    EXPECT_STREQ("Undo", m.items[0].name.GetCString());
}

TEST(MenuResource, MutatedRecordsNeverReadPastTheData)
{
    TKRCountedPtr<TResourceStrings> supplied = MakeStrings(kThreeTexts);
    const Bytes goldens[] = {ThreeItems(false).Done(), ThreeItems(true).Done()};
    // The fixed seed makes every run produce the same records, so the mutation number in a failure
    // message is enough to find the case again.
    std::mt19937 random(40401);
    int withItems = 0;
    for (int n = 0; n < 4000; ++n) {
        // Even numbers start from the plain record and odd ones from the localized one, which is
        // then read with its strings.
        const bool localized = n % 2;
        Bytes b = goldens[localized];
        const int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % b.size();
            switch (random() % 4) {
            case 0:
                b[at] = uint8_t(random());
                break;
            case 1:
                b[at] ^= uint8_t(1 << (random() % 8));
                break;
            case 2:
                // Cuts the record at a random place. A cut at 0 leaves nothing, and the check
                // after the switch then ends the edits, since the next one would take a remainder
                // by a size of 0.
                b.resize(at);
                break;
            default:
                b[at] = 0xFF;
                break;
            }
            if (b.empty())
                break;
        }
        TKRMenuResource m;
        ResourceReading reading(b, localized ? supplied.Get() : nullptr);
        KRErr err = KRNoErr;
        try {
            KRReadMenuResource(*reading, m);
        } catch (const TKRException& e) {
            // Other kinds of exception aren't caught here and fail the test by themselves.
            err = e.GetCode();
        }
        ASSERT_TRUE(err == KRNoErr || err == KRErrBadFormat) << "mutation " << n;
        ASSERT_LE(size_t((*reading).Tell()), b.size()) << "mutation " << n;
        // A record that is accepted must also leave the stream clear; for a refused one the error
        // code and the position are what is checked.
        if (err == KRNoErr) {
            ASSERT_TRUE((*reading).IsClear()) << "mutation " << n;
            withItems += m.items.GetCount() != 0;
        }
    }
    // Guards the test itself: if nearly all mutations were refused or lost their items, the loop
    // would pass while hardly reaching the item reader.
    EXPECT_GT(withItems, 1000);
}

} // namespace krmenuresourcetest
