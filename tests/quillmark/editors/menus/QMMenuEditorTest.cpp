// The menu editors through their document: a 'CMNU' laid out from the record's table
// opens with its fields and saves back byte for byte (pads, enable flags, the flags after the items
// as read, key bytes, submenus, the blank of an empty text), malformed records are refused, the
// item controls add, delete, move and change items as counted changes without undo, the rows are
// drawn where their table puts them, and a 'MENU' record (no pads, no commands) goes round the trip
// through its own editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFRadioCluster.h"
#include "editors/menus/QMMenuEditor.h"
#include "lists/KFListPart.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmmenueditortest {

using namespace qmtest;
using records::Code;

// Code packs the four characters of a record type into one uint32_t. The two constants select the
// record layout and, in the tests below, which editor class opens the record.
const uint32_t kCMNU = Code("CMNU");
const uint32_t kMENU = Code("MENU");
constexpr int16_t kID = 128;

// One item as MenuBytes writes it. The four byte fields stand in the order they take in the record
// after the text, and command is written for 'CMNU' alone, so a 'MENU' test can leave it at zero.
struct Item {
    std::string text;
    uint8_t icon = 0, key = 0, mark = 0, style = 0;
    int32_t command = 0;
};

// The record from its table: id, width 0, height 0, procedure id, filler 0, the enable
// flags, the title; each item's text and four bytes, then in 'CMNU' a pad byte when the
// offset is odd and the command; a zero byte, and one spare zero byte.
Bytes MenuBytes(bool cmnu, int16_t id, int16_t proc, uint32_t flags, const std::string& title,
                const std::vector<Item>& items)
{
    // The ids go through uint16_t before the shift, so a negative id gives its two's complement
    // bytes. An id of 300 is 0x012C and is written as 1, 44. These ten bytes plus the four of the
    // flags put the title's length byte at offset 14.
    Bytes b{uint8_t(uint16_t(id) >> 8),   uint8_t(id),   0, 0, 0, 0,
            uint8_t(uint16_t(proc) >> 8), uint8_t(proc), 0, 0};
    // High byte first, on every host, because the value is shifted rather than copied from memory.
    // Bit 0 is the menu's own switch and bit n belongs to item n counted from 1, so row r of the
    // list uses bit r + 1.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(flags >> shift));
    // The length is a single byte, so a title or item text must stay within 255 characters. A
    // longer one would wrap the count and the reader would take text for item data.
    b.push_back(uint8_t(title.size()));
    b.insert(b.end(), title.begin(), title.end());
    for (const Item& item : items) {
        b.push_back(uint8_t(item.text.size()));
        b.insert(b.end(), item.text.begin(), item.text.end());
        b.insert(b.end(), {item.icon, item.key, item.mark, item.style});
        if (!cmnu)
            continue;
        // The pad depends on the offset from the start of the record, not on the item alone. In
        // FileMenu the title ends at 19, "New" with its four bytes ends at 27, so one pad brings
        // the command to 28.
        if (b.size() % 2 == 1)
            b.push_back(0);
        // The cast to unsigned keeps the shift well defined for a negative command. 1010 is 0x3F2
        // and comes out as 0, 0, 3, 0xF2.
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(uint8_t(uint32_t(item.command) >> shift));
    }
    // The first zero stands where the next item's length byte would be and so ends the items. This
    // is why an item cannot be stored with an empty text, a rule checked by
    // AnEmptyTextIsWrittenAsOneBlank.
    b.push_back(0);
    b.push_back(0);
    return b;
}

Item Text(const std::string& text, int32_t command = 0)
{
    Item item;
    item.text = text;
    item.command = command;
    return item;
}
Item Keyed(const std::string& text, uint8_t key, int32_t command = 0)
{
    Item item = Text(text, command);
    item.key = key;
    return item;
}
// A key byte of 27 marks the item as a submenu, and the mark byte then carries the submenu's
// number instead of a mark character. One byte holds it, so the number goes up to 255.
Item Submenu(const std::string& text, uint8_t menu)
{
    Item item = Text(text);
    item.key = 27;
    item.mark = menu;
    return item;
}
Item Marked(const std::string& text, uint8_t mark)
{
    Item item = Text(text);
    item.mark = mark;
    return item;
}

// The File menu of the checks: New (1010, N), Open (O), a divider, Recent (submenu 200)
// and a checked item; the menu and every item enabled.
const std::vector<Item>& FileItems()
{
    // The list is built once and handed out by const reference. Tests that expect a changed menu
    // copy it first, so no test can alter the items another one starts from.
    static const std::vector<Item> items = {Keyed("New", 'N', 1010), Keyed("Open", 'O', 1011),
                                            Text("-"), Submenu("Recent", 200), Marked("Wrap", 18)};
    return items;
}
// 0x3F is bit 0 for the menu and bits 1 to 5 for the five items. Adding an enabled item at the end
// therefore turns it into 0x7F, as EditsGoRoundTheTrip expects.
Bytes FileMenu() { return MenuBytes(true, 128, 0, 0x3F, "File", FileItems()); }

ResourceFileBuilder File(uint32_t type, const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(type, kID, bytes);
    // A second record of a different type shares the file. Tests that compare the whole file's
    // bytes, such as the one for malformed records, cover this neighbour as well as the menu.
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}

// The shared helpers reach the window's controls by part id and act on them much as a person
// would. They are static and take the editor, so the lambdas given to RoundTrip can use them on
// whichever editor that helper passes in.
class MenuEditor : public QMEditorRoundTrip {
protected:
    static TQMMenuWindow* Menu(QMEditor* editor) { return EditorWindow<TQMMenuWindow>(editor); }
    // The cast gives null both for an id that is not in the window and for a part of another
    // class. The helpers below use the result at once, so the id passed to them must name a part
    // of the class they ask for.
    template <class T = TKFLeafPart> static T* Part(QMEditor* editor, uint32_t id)
    {
        return dynamic_cast<T*>(Menu(editor)->FindPartByIDPtr(int32_t(id), nullptr));
    }
    static TKFEditTextPart* Field(QMEditor* editor, uint32_t id)
    {
        return Part<TKFEditTextPart>(editor, id);
    }
    static std::string TextOf(QMEditor* editor, uint32_t id)
    {
        TKRDynamicString text;
        Field(editor, id)->GetValueAsString(text);
        return KFText(text);
    }
    static int32_t NumberOf(QMEditor* editor, uint32_t id)
    {
        return Field(editor, id)->GetValueAsInt32();
    }
    // The value is read as KFValueTypeBool into one byte that starts at zero, so the variable's
    // size has to stay in step with the type code passed beside it.
    static bool Ticked(QMEditor* editor, uint32_t id)
    {
        uint8_t value = 0;
        Part<TKFCheckboxPart>(editor, id)->GetValue(&value, KFValueTypeBool);
        return value != 0;
    }
    // Gives the value of the radio cluster that tells a key equivalent from a submenu. Callers
    // compare it with QMKeyEquivalentChoice or QMSubmenuChoice, cast to the same signed type.
    static int32_t Choice(QMEditor* editor)
    {
        int32_t value = 0;
        Part<TKFRadioCluster>(editor, QMItemKindID)->GetValue(&value, KFValueTypeInt32);
        return value;
    }
    static bool Enabled(QMEditor* editor, uint32_t id)
    {
        return Part(editor, id)->GetPartInfo().enabled != 0;
    }
    // The items' texts as the description holds them.
    static std::vector<std::string> Texts(QMEditor* editor)
    {
        // Reads the window's items and not the list's cells. The list keeps its own row count, so
        // tests that care about both also check GetCellCount, which would reveal a list out of
        // step with the items.
        std::vector<std::string> out;
        TQMMenuWindow* window = Menu(editor);
        for (uint32_t i = 0; i < window->CountItems(); ++i) {
            TKRDynamicString text;
            window->GetItem(int32_t(i))->GetText(text);
            out.push_back(KFText(text));
        }
        return out;
    }
    // A row clicked in the list.
    static void Select(QMEditor* editor, int32_t row)
    {
        // Earlier selections are cleared first so that the given row ends as the only one
        // selected. Rows count from 0, one less than the item numbers used for the enable bits.
        TKFListPart* list = Menu(editor)->GetList();
        list->SetAllSelected(false, false);
        list->SelectCell(row, true, true);
    }
    // A control's value as a person changes it: set, then reported.
    static void Type(QMEditor* editor, uint32_t id, const std::string& text)
    {
        // Two steps on purpose: passing false sets the text without reporting it, and the
        // broadcast is what makes the window store it.
        // ClosingStoresTheShownItemCountingOnlyADifference uses the first step alone to leave an
        // edit waiting in the field.
        Field(editor, id)->SetValueAsString(TKRDynamicString(text.c_str()), false);
        Field(editor, id)->BroadcastValueChanged();
    }
    static void Tick(QMEditor* editor, uint32_t id, bool on)
    {
        // Like Type, the box is set silently and then reported once, so one call stands for one
        // change. Tests that count changes rely on this.
        Part<TKFCheckboxPart>(editor, id)->SetChecked(on, false);
        Part(editor, id)->BroadcastValueChanged();
    }
    // A push button has no value to set, so reporting a change is the whole click.
    static void Click(QMEditor* editor, uint32_t id) { Part(editor, id)->BroadcastValueChanged(); }
    static Bytes Data(QMEditor* editor)
    {
        uint32_t size = 0;
        // GetData hands over a block that the caller owns. It is copied into a Bytes value before
        // KRFree, so the result outlives the block and can be compared freely.
        void* data = Menu(editor)->GetData(size);
        Bytes out = BytesOf(data, size);
        KRFree(data);
        return out;
    }
    QMEditor* OpenMenu(uint32_t type, const Bytes& bytes)
    {
        // EXPECT is used because ASSERT macros return without a value and do not compile in a
        // function that returns one. The editor may therefore come back null, and each caller
        // asserts on it before use.
        EXPECT_NE(OpenFile(File(type, bytes)), nullptr);
        QMEditor* editor = OpenEditor(type, kID);
        EXPECT_NE(editor, nullptr) << std::hex << lastError;
        return editor;
    }
    // The eleven item controls, enabled or not.
    static std::vector<bool> ItemFieldsEnabled(QMEditor* editor)
    {
        std::vector<bool> out;
        // The order here fixes what each position in an expected vector means: the last two are
        // the submenu field and the key field, which are enabled in turn according to the kind of
        // item. The number of ids must match the 11 in the tests.
        for (uint32_t id : {QMItemCommandID, QMItemTitleID, QMItemMarkID, QMItemIconID,
                            QMItemKindID, QMItemEnabledID, QMItemDividerID, QMCheckMarkButtonID,
                            QMDiamondButtonID, QMItemSubmenuID, QMItemKeyID})
            out.push_back(Enabled(editor, id));
        return out;
    }
};

TEST_F(MenuEditor, AFileMenuOpensWithItsFieldsAndSavesBackByteForByte)
{
    // The edit step only reads, and the bytes expected afterwards are those put in. Any field that
    // is lost, reordered or normalised on the way through the editor would show as a difference.
    RoundTrip(
        File(kCMNU, FileMenu()), kCMNU, kID,
        [&](QMEditor* editor) {
            EXPECT_NE(dynamic_cast<QMCMNUEditor*>(editor), nullptr);
            // This ASSERT leaves the lambda only, not the test, so the checks after it are skipped
            // while RoundTrip itself still goes on.
            ASSERT_NE(Menu(editor), nullptr);
            // The qualified call picks the windoid's own GetName, even where a more derived class
            // has another function of that name. The 128 is the resource id that OpenMenu and File
            // use.
            EXPECT_EQ(KFText(Menu(editor)->TKFWindoidPart::GetName()), "CMNU 128");
            EXPECT_EQ(Menu(editor)->GetMenuKind(), QMCMNUKind);
            EXPECT_EQ(Texts(editor),
                      (std::vector<std::string>{"New", "Open", "-", "Recent", "Wrap"}));
            EXPECT_EQ(Menu(editor)->GetList()->GetCellCount(), 5);
            EXPECT_EQ(TextOf(editor, QMMenuTitleID), "File");
            EXPECT_EQ(NumberOf(editor, QMMenuIDField), 128);
            EXPECT_EQ(NumberOf(editor, QMMenuProcID), 0);
            EXPECT_TRUE(Ticked(editor, QMMenuEnabledID));
            EXPECT_TRUE(Enabled(editor, QMCommandLabelID));
            // With no row selected the position is -1, and the item controls are all disabled, so
            // nothing typed there could be stored in an item.
            EXPECT_EQ(Menu(editor)->GetCurrentPosition(), -1) << "no row selected";
            EXPECT_EQ(ItemFieldsEnabled(editor), std::vector<bool>(11, false));

            Select(editor, 0);
            EXPECT_EQ(TextOf(editor, QMItemTitleID), "New");
            EXPECT_EQ(NumberOf(editor, QMItemCommandID), 1010);
            EXPECT_EQ(TextOf(editor, QMItemKeyID), "N");
            EXPECT_EQ(Choice(editor), int32_t(QMKeyEquivalentChoice));
            EXPECT_TRUE(Ticked(editor, QMItemEnabledID));
            EXPECT_FALSE(Ticked(editor, QMItemDividerID));
            EXPECT_TRUE(Enabled(editor, QMItemKeyID));
            EXPECT_FALSE(Enabled(editor, QMItemSubmenuID));

            Select(editor, 3);
            EXPECT_EQ(TextOf(editor, QMItemTitleID), "Recent");
            EXPECT_EQ(Choice(editor), int32_t(QMSubmenuChoice));
            // The submenu's number 200 sits in the mark byte and is shown by the mark field. The
            // submenu field shows 0 here, although it is the one enabled for this kind of item.
            EXPECT_EQ(NumberOf(editor, QMItemMarkID), 200);
            EXPECT_EQ(NumberOf(editor, QMItemSubmenuID), 0);
            EXPECT_TRUE(Enabled(editor, QMItemSubmenuID));
            EXPECT_FALSE(Enabled(editor, QMItemKeyID));

            Select(editor, 2);
            EXPECT_TRUE(Ticked(editor, QMItemDividerID));
            Select(editor, 4);
            EXPECT_EQ(NumberOf(editor, QMItemMarkID), 18);
            // Four rows have been shown one after another by now. Filling the fields for a row,
            // and leaving it for the next, must not be taken for an edit, or merely browsing a
            // menu would mark it as changed.
            EXPECT_EQ(editor->GetChangeCount(), 0u) << "showing changes nothing";
        },
        FileMenu());
}

TEST_F(MenuEditor, APadPrecedesACommandAtAnOddOffsetOnly)
{
    // Item at offset 16 (a one-byte title): an even text length ends the four bytes at
    // an odd offset, an odd length at an even one.
    const struct {
        const char* what;
        std::string text;
        // Both tails have 14 bytes. "ab" spends one of them on the pad at offset 23, before the
        // command at 24, while "abc" ends its four bytes at 24 and needs none.
        Bytes item; // from offset 16 to the end
    } cases[] = {
        {"an even-length text", "ab", {2, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0}},
        {"an odd-length text", "abc", {3, 'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 7, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is spelled out by hand, with flags 3 for the menu and its one item. Comparing
        // the result with MenuBytes guards the builder itself, since the other tests take their
        // expected bytes from it.
        const Bytes header{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 'T'};
        Bytes record = header;
        record.insert(record.end(), c.item.begin(), c.item.end());
        EXPECT_EQ(record, MenuBytes(true, 1, 0, 3, "T", {Text(c.text, 7)}))
            << "the table's own layout";
        QMEditor* editor = OpenMenu(kCMNU, record);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Texts(editor), std::vector<std::string>{c.text});
        Select(editor, 0);
        EXPECT_EQ(NumberOf(editor, QMItemCommandID), 7);
        EXPECT_EQ(Data(editor), record);
        CloseDocument();
    }
}

TEST_F(MenuEditor, EnableFlagsOfTheMenuAndTheFirst31ItemsAndNoneBeyond)
{
    // Thirty-two items are one more than the flags can describe: bit 0 is the menu's, which leaves
    // bits 1 to 31 for items, and the last item falls outside the word.
    std::vector<Item> items;
    for (int i = 1; i <= 32; ++i)
        items.push_back(Text("i" + std::to_string(i)));
    // The two values are complements: the menu on with the items off, then the reverse. A reader
    // that was off by one bit would mix the menu's switch with an item's and fail in at least one
    // of them.
    for (uint32_t flags : {0x00000001u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(flags);
        const Bytes record = MenuBytes(true, 5, 0, flags, "M", items);
        QMEditor* editor = OpenMenu(kCMNU, record);
        ASSERT_NE(editor, nullptr);
        TQMMenuWindow* window = Menu(editor);
        EXPECT_EQ(window->IsMenuEnabled(), flags == 1);
        EXPECT_EQ(Ticked(editor, QMMenuEnabledID), flags == 1);
        for (int32_t i = 0; i < 31; ++i)
            EXPECT_EQ(window->GetItem(i)->enabled != 0, flags != 1) << i;
        EXPECT_EQ(window->GetItem(31)->enabled, 1) << "the 32nd item has no bit";
        EXPECT_EQ(Data(editor), record);
        // The 32nd item saved disabled still reads back enabled.
        Select(editor, 31);
        // The item itself takes the new state, as the next check shows, but there is no bit to
        // save it in. The data must stay equal to the record rather than spill the state into
        // another item's bit.
        Tick(editor, QMItemEnabledID, false);
        EXPECT_EQ(window->GetItem(31)->enabled, 0);
        EXPECT_EQ(Data(editor), record);
        CloseDocument();
    }
}

TEST_F(MenuEditor, FlagsNoEditTouchedAreWrittenAsTheyWereRead)
{
    // Three items (the second disabled) and bits after them that the menu's program
    // uses for the items it adds; past the flag bits, 33 items with disabled ones.
    const std::vector<Item> three = {Text("One"), Text("Two"), Text("Three")};
    std::vector<Item> many;
    for (int i = 1; i <= 33; ++i)
        many.push_back(Text("i" + std::to_string(i)));
    std::vector<Item> renamed = three;
    renamed[0].text = "First";
    std::vector<Item> withoutTwo = {three[0], three[2]};
    std::vector<Item> added = three;
    added.push_back(Text("<new item>"));
    std::vector<Item> manyRenamed = many;
    manyRenamed[32].text = "last";
    std::vector<Item> manyMoved = many;
    // The expected flags after the move come from 0x7FFFFFF5, where items 1, 3 and 31 are off.
    // Item 1 leaves bit 1, so item 3 comes to bit 2 and item 31 to bit 30. Item 32, read as
    // enabled, now has bit 31, which makes 0xBFFFFFFB.
    std::rotate(manyMoved.begin(), manyMoved.begin() + 1, manyMoved.end());
    // Each case pairs a record with one edit and the full bytes expected after saving, so a wrong
    // flag word and a wrong item both fail here. The type is named because the loop below refers
    // to it.
    struct Case {
        const char* what;
        Bytes record;
        std::function<void(QMEditor*)> edit;
        Bytes expected;
    } cases[] = {
        {"fewer items, the menu's title edited", MenuBytes(true, kID, 0, 0x5A5A5A5B, "M", three),
         [](QMEditor* e) { Type(e, QMMenuTitleID, "Menu"); },
         MenuBytes(true, kID, 0, 0x5A5A5A5B, "Menu", three)},
        {"fewer items, an item's title edited", MenuBytes(true, kID, 0, 0xFFFFFFFB, "M", three),
         [](QMEditor* e) {
             // The row has to be selected first: the title field belongs to the shown item, and
             // with none selected there is nothing to store it in.
             Select(e, 0);
             Type(e, QMItemTitleID, "First");
         },
         MenuBytes(true, kID, 0, 0xFFFFFFFB, "M", renamed)},
        {"fewer items, the disabled one deleted: the later bits move down",
         MenuBytes(true, kID, 0, 0x5A5A5A5B, "M", three),
         [](QMEditor* e) {
             // Deleting item 2 takes out bit 2. Bits 0 and 1 stay as 3, bits 3 to 31 move down by
             // one and give 0x2D2D2D2C, and the freed bit 31 is set. Together that is 0xAD2D2D2F.
             Select(e, 1);
             Click(e, QMDeleteItemID);
         },
         MenuBytes(true, kID, 0, 0xAD2D2D2F, "M", withoutTwo)},
        {"fewer items, one added last: the later bits move up",
         MenuBytes(true, kID, 0, 0x5A5A5A5B, "M", three),
         [](QMEditor* e) {
             // Selecting row 2 and then clearing the selection leaves the insertion row there, so
             // New puts the item before "Three" rather than at the start.
             Select(e, 2);
             Menu(e)->GetList()->SetAllSelected(false, false);
             Click(e, QMNewItemID);
             // The new item is moved from its row to the last, row 3, and owns bit 4, which is set
             // because it is enabled. Bits 0 to 3 stay 0xB, the old bits 4 to 30 move up by one,
             // and the old bit 31 drops out: 0xB4B4B4BB.
             Menu(e)->GetList()->NotifyCellChanged(Menu(e)->SelectedRow(), 3);
         },
         MenuBytes(true, kID, 0, 0xB4B4B4BB, "M", added)},
        {"more items than bits, the last one's title edited",
         MenuBytes(true, kID, 0, 0x7FFFFFF5, "M", many),
         [](QMEditor* e) {
             // Row 32 is item 33, which has no flag bit. Renaming it must leave the word alone,
             // including the clear bits of items 1, 3 and 31.
             Select(e, 32);
             Type(e, QMItemTitleID, "last");
         },
         MenuBytes(true, kID, 0, 0x7FFFFFF5, "M", manyRenamed)},
        {"more items than bits, the disabled first moved last: its bit goes, the rest move down",
         MenuBytes(true, kID, 0, 0x7FFFFFF5, "M", many),
         [](QMEditor* e) { Menu(e)->GetList()->NotifyCellChanged(0, 32); },
         MenuBytes(true, kID, 0, 0xBFFFFFFB, "M", manyMoved)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoundTrip(File(kCMNU, c.record), kCMNU, kID, c.edit, c.expected);
    }
}

TEST_F(MenuEditor, KeyBytesDecodeAndCodeBack)
{
    // One byte holds the character and both modifiers. Plain 'A' is 0x41, Shift adds 64 for 0x81,
    // Alt adds 128 for 0xC1, and both together add 192, which wraps round to 0x01.
    const struct {
        uint8_t byte;
        bool shift, alt;
    } cases[] = {
        {0x41, false, false}, {0x81, true, false}, {0xC1, false, true}, {0x01, true, true}};
    std::vector<Item> items;
    for (const auto& c : cases)
        items.push_back(Keyed("k", c.byte));
    const Bytes record = MenuBytes(true, 1, 0, 0xFFFFFFFF, "K", items);
    QMEditor* editor = OpenMenu(kCMNU, record);
    ASSERT_NE(editor, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Select(editor, i);
        // The four bytes differ, yet each shows the same letter, because the modifiers are split
        // off into their own boxes.
        EXPECT_EQ(TextOf(editor, QMItemKeyID), "A");
        EXPECT_EQ(Ticked(editor, QMShiftBoxID), cases[i].shift);
        EXPECT_EQ(Ticked(editor, QMAltBoxID), cases[i].alt);
        EXPECT_EQ(QMEncodeMenuKey('A', cases[i].shift, cases[i].alt), cases[i].byte);
        // Stored from the fields as they show: the same byte.
        Menu(editor)->StoreItemFields();
        EXPECT_EQ(Menu(editor)->GetItem(i)->key, cases[i].byte);
    }
    // StoreItemFields ran for all four items above. It has to compare before it counts, since it
    // is also reached when nothing was edited, for example when the window closes.
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "storing what was shown is no change";
    // Shift ticked on the plain A codes 0x81.
    Select(editor, 0);
    Tick(editor, QMShiftBoxID, true);
    EXPECT_EQ(Menu(editor)->GetItem(0)->key, 0x81);
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    // The decoding of every other range.
    EXPECT_EQ(QMDecodeMenuKey(0).character, 0);
    // These are the upper ends of the four ranges of 64 bytes, and each gives the same character
    // 0x7F. Byte 0 is the exception at the lower end: it decodes to no character at all instead of
    // '@' with both modifiers.
    EXPECT_EQ(QMDecodeMenuKey(0x7F).character, 0x7F);
    EXPECT_EQ(QMDecodeMenuKey(0xBF).character, 0x7F);
    EXPECT_EQ(QMDecodeMenuKey(0xFF).character, 0x7F);
    EXPECT_EQ(QMDecodeMenuKey(0x3F).character, 0x7F);
}

// A key the byte cannot hold is refused with an alert and the item keeps its key: never
// a byte that reads back as another key ('1' was saved as Shift+Alt+Q).
TEST_F(MenuEditor, AKeyTheByteCannotHoldIsRefusedAndTheOldKeyKept)
{
    // A key fits when its character lies in the range the byte can give back and the coded byte is
    // neither 0 nor 27. '1' is 0x31, below 0x40, so it fails with or without modifiers, while 'z'
    // with Alt becomes 122 + 128 = 250 and is kept.
    const struct {
        const char* typed;
        bool shift, alt;
        bool kept;
        uint8_t byte;
    } rows[] = {
        {"1", false, false, false, 0x41},
        {"1", true, true, false, 0x41},
        {" ", false, false, false, 0x41},
        {"@", true, true, false, 0x41}, // would be 0: no key
        {"[", true, true, false, 0x41}, // would be 27: a submenu
        {"B", false, false, true, 0x42},
        {"z", false, true, true, uint8_t('z' + 128)},
        {"~", true, false, true, uint8_t('~' + 64)},
        {"", false, false, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("'") + row.typed + "'");
        // The rule is checked as a plain function here and through the editor below, so the two
        // cannot drift apart. For the empty text typed[0] is the terminating zero, which counts as
        // fitting because clearing the key is allowed.
        EXPECT_EQ(QMMenuKeyFits(row.typed[0], row.shift, row.alt), row.kept);
        const Bytes record = MenuBytes(true, 1, 0, 0xFFFFFFFF, "K", {Keyed("k", 0x41)});
        QMEditor* editor = OpenMenu(kCMNU, record);
        ASSERT_NE(editor, nullptr);
        Select(editor, 0);
        // The alerts are gathered across editors, so they are cleared before the edit to let the
        // count below stand for this row alone.
        alerts.alerts.clear();
        // The boxes are set without being reported, so that Type reports key and modifiers as one
        // combination. Reporting them singly would store 'A' with the new modifiers first and
        // spoil both the kept byte and the change count.
        Part<TKFCheckboxPart>(editor, QMShiftBoxID)->SetChecked(row.shift, false);
        Part<TKFCheckboxPart>(editor, QMAltBoxID)->SetChecked(row.alt, false);
        Type(editor, QMItemKeyID, row.typed);
        EXPECT_EQ(Menu(editor)->GetItem(0)->key, row.byte);
        EXPECT_EQ(alerts.alerts.size(), row.kept ? 0u : 1u);
        if (!row.kept) {
            // A refusal has to put the fields back as well as the item. If the refused key stayed
            // on show, the next store of the fields, such as the one on closing, would meet it
            // again.
            EXPECT_EQ(TextOf(editor, QMItemKeyID), "A") << "the field shows the key kept";
            EXPECT_FALSE(Ticked(editor, QMShiftBoxID));
            EXPECT_FALSE(Ticked(editor, QMAltBoxID));
            EXPECT_EQ(editor->GetChangeCount(), 0u);
        }
        // Saved: the item's text "k", its icon, then the key byte.
        const Bytes saved = Data(editor);
        // The pair is the item's length byte and its text. The menu's title is a capital "K", so
        // the search does not stop there. From the match, the text is at 1, the icon at 2 and the
        // key at 3.
        const Bytes text{1, 'k'};
        const auto at = std::search(saved.begin(), saved.end(), text.begin(), text.end());
        ASSERT_LT(at + 3, saved.end());
        EXPECT_EQ(*(at + 3), row.byte) << "the key byte saved";
        alerts.alerts.clear();
        CloseDocument();
    }
}

TEST_F(MenuEditor, TheNewRecordOpensUntitledEnabledWithoutItems)
{
    // The smallest record in use here that opens: fourteen bytes of header, an empty title, the
    // zero that ends the items and the spare one. With no items, bits 1 to 31 belong to nobody and
    // still have to be written back set.
    const Bytes fresh{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    QMEditor* editor = OpenMenu(kCMNU, fresh);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TextOf(editor, QMMenuTitleID), "");
    EXPECT_EQ(NumberOf(editor, QMMenuIDField), 0);
    EXPECT_TRUE(Ticked(editor, QMMenuEnabledID));
    EXPECT_EQ(Menu(editor)->CountItems(), 0u);
    EXPECT_EQ(Menu(editor)->GetList()->GetCellCount(), 0);
    EXPECT_EQ(Data(editor), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}))
        << "the flags as they were read";
}

TEST_F(MenuEditor, AShortRecordOrATitlePastTheEndIsRefusedAndLeavesTheFile)
{
    // The header needs fifteen bytes up to and including the title's length, so fourteen is the
    // longest record that is too short on that ground. The last case has that byte, but it
    // promises five characters where two remain.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"ten bytes", Bytes(10, 0)},
        {"fourteen bytes", Bytes(14, 0)},
        {"a title past the end", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 'a', 'b'}},
    };
    for (const auto& c : cases) {
        WriteFile(File(kCMNU, c.bytes));
        // The bytes are taken from the file as written, before it is opened. After the refusal the
        // document is saved and closed, and the comparison shows that neither step altered a
        // record the editor could not read.
        const std::string before = FileBytes();
        ASSERT_NE(OpenWritten(), nullptr) << c.what;
        EXPECT_EQ(OpenEditor(kCMNU, kID), nullptr) << c.what;
        EXPECT_EQ(lastError, KRErrBadFormat) << c.what;
        // A refused record must not leave an editor registered for it either, or a later open of
        // the same record would find one that never had its fields.
        EXPECT_EQ(OpenEditorOf(kCMNU, kID), nullptr) << c.what;
        Save();
        CloseDocument();
        EXPECT_EQ(FileBytes(), before) << c.what;
    }
}

TEST_F(MenuEditor, ItemsCutByTheEndAreDropped)
{
    // "ab" and its four bytes, then a command cut after two bytes.
    const Bytes record{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 0};
    // The item's four bytes end at offset 22, which is even, so no pad is due and the command
    // would take 22 to 25. The record ends at 24. The item is dropped whole, and the record still
    // opens.
    QMEditor* editor = OpenMenu(kCMNU, record);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Menu(editor)->CountItems(), 0u);
    // The same bytes read as 'MENU' hold the item.
    CloseDocument();
    // Without commands the item is complete at offset 22, and the zero there ends the list.
    // Identical bytes thus give one item or none depending only on the record type.
    editor = OpenMenu(kMENU, record);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Texts(editor), std::vector<std::string>{"ab"});
}

TEST_F(MenuEditor, AnEmptyTextIsWrittenAsOneBlank)
{
    // The menu's own title is empty too and stays so in the expected bytes. The blank is put in
    // for item texts only, where a zero length would end the list and lose whatever follows.
    QMEditor* editor = OpenMenu(kCMNU, MenuBytes(true, 1, 0, 3, "", {Text("x", 4)}));
    ASSERT_NE(editor, nullptr);
    Select(editor, 0);
    Type(editor, QMItemTitleID, "");
    EXPECT_EQ(Data(editor), MenuBytes(true, 1, 0, 3, "", {Text(" ", 4)}));
}

TEST_F(MenuEditor, NewInAnEmptyListThenDelete)
{
    QMEditor* editor = OpenMenu(kCMNU, MenuBytes(true, 1, 0, 1, "E", {}));
    ASSERT_NE(editor, nullptr);
    // New both inserts the item and selects it, so its fields are filled and enabled at once. In
    // the vector below the submenu field alone is off, since a new item is not a submenu.
    Click(editor, QMNewItemID);
    EXPECT_EQ(Texts(editor), std::vector<std::string>{"<new item>"});
    EXPECT_EQ(Menu(editor)->SelectedRow(), 0);
    EXPECT_EQ(Menu(editor)->GetCurrentPosition(), 0);
    EXPECT_EQ(TextOf(editor, QMItemTitleID), "<new item>");
    EXPECT_TRUE(Ticked(editor, QMItemEnabledID));
    EXPECT_EQ(ItemFieldsEnabled(editor), (std::vector<bool>{true, true, true, true, true, true,
                                                            true, true, true, false, true}));
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    Click(editor, QMDeleteItemID);
    EXPECT_TRUE(Texts(editor).empty());
    EXPECT_EQ(Menu(editor)->GetList()->GetCellCount(), 0);
    // Deleting the last remaining item must bring the window back to its state without a
    // selection: position -1, empty fields and disabled controls. A position left at 0 would point
    // past the items.
    EXPECT_EQ(Menu(editor)->GetCurrentPosition(), -1);
    EXPECT_EQ(TextOf(editor, QMItemTitleID), "");
    EXPECT_EQ(ItemFieldsEnabled(editor), std::vector<bool>(11, false));
    // The deletion counts as a second change even though the menu is again as it was opened.
    // Changes are counted, not compared with the original.
    EXPECT_EQ(editor->GetChangeCount(), 2u);
    EXPECT_FALSE(CanUndo(editor)) << "item edits are not undoable";
}

TEST_F(MenuEditor, NewGoesAtTheInsertionRow)
{
    QMEditor* editor =
        OpenMenu(kCMNU, MenuBytes(true, 1, 0, 0xF, "E", {Text("a"), Text("b"), Text("c")}));
    ASSERT_NE(editor, nullptr);
    // Nothing selected: the insertion row is the start.
    Click(editor, QMNewItemID);
    EXPECT_EQ(Texts(editor), (std::vector<std::string>{"<new item>", "a", "b", "c"}));
    // A row selected puts the insertion row before it.
    Select(editor, 3);
    // The first New moved the others down, so row 3 is now "c" and the new item goes in before it.
    // The inserted item takes over row 3 and the selection with it.
    Click(editor, QMNewItemID);
    EXPECT_EQ(Texts(editor), (std::vector<std::string>{"<new item>", "a", "b", "<new item>", "c"}));
    EXPECT_EQ(Menu(editor)->SelectedRow(), 3);
}

TEST_F(MenuEditor, DeletingTheSelectedMiddleItemShowsTheNext)
{
    QMEditor* editor = OpenMenu(
        kCMNU, MenuBytes(true, 1, 0, 0xF, "E", {Text("a", 1), Text("b", 2), Text("c", 3)}));
    ASSERT_NE(editor, nullptr);
    Select(editor, 1);
    // The menu command is used here and the button further down, so both ways to delete an item
    // are exercised with the same result.
    Menu(editor)->DoCommand(QMMenuDeleteItemCommand);
    EXPECT_EQ(Texts(editor), (std::vector<std::string>{"a", "c"}));
    // The selected row number stays at 1 while the item under it changes from "b" to "c". The
    // fields must be filled again from the new item, or storing them later would write the values
    // of "b" over "c".
    EXPECT_EQ(Menu(editor)->SelectedRow(), 1);
    EXPECT_EQ(TextOf(editor, QMItemTitleID), "c");
    EXPECT_EQ(NumberOf(editor, QMItemCommandID), 3);
    // The last one deleted selects the one before.
    Click(editor, QMDeleteItemID);
    EXPECT_EQ(Texts(editor), std::vector<std::string>{"a"});
    EXPECT_EQ(TextOf(editor, QMItemTitleID), "a");
    EXPECT_EQ(editor->GetChangeCount(), 2u);
}

TEST_F(MenuEditor, ARowMovedByTheListReordersTheItems)
{
    QMEditor* editor = OpenMenu(
        kCMNU, MenuBytes(true, 1, 0, 0xF, "E", {Text("a", 1), Text("b", 2), Text("c", 3)}));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Menu(editor)->GetList()->GetDragCells()) << "row reordering on";
    Select(editor, 0);
    // The arguments are the old row and the final row, counted after the item has been taken out:
    // moving 0 to 2 in a, b, c gives b, c, a. The selection follows the item to its new row.
    Menu(editor)->GetList()->NotifyCellChanged(0, 2);
    EXPECT_EQ(Texts(editor), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(Menu(editor)->SelectedRow(), 2);
    EXPECT_EQ(TextOf(editor, QMItemTitleID), "a");
    EXPECT_EQ(NumberOf(editor, QMItemCommandID), 1);
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    EXPECT_EQ(Data(editor),
              MenuBytes(true, 1, 0, 0xF, "E", {Text("b", 2), Text("c", 3), Text("a", 1)}));
}

TEST_F(MenuEditor, TheDividerAndMarkButtonsChangeTheItem)
{
    QMEditor* editor = OpenMenu(kCMNU, MenuBytes(true, 1, 0, 3, "E", {Text("Copy")}));
    ASSERT_NE(editor, nullptr);
    Select(editor, 0);
    // A divider is an item whose text begins with a hyphen, so the box edits the text: ticking
    // puts the hyphen in front and unticking takes it off again. The title field has to follow,
    // since it shows that same text.
    Tick(editor, QMItemDividerID, true);
    EXPECT_EQ(Texts(editor), std::vector<std::string>{"-Copy"});
    EXPECT_EQ(TextOf(editor, QMItemTitleID), "-Copy");
    Tick(editor, QMItemDividerID, false);
    EXPECT_EQ(Texts(editor), std::vector<std::string>{"Copy"});
    // The two buttons are shortcuts that write a fixed mark, 18 or 19, into the item and its
    // field. The second simply replaces the first, as an item has one mark byte.
    Click(editor, QMCheckMarkButtonID);
    EXPECT_EQ(Menu(editor)->GetItem(0)->mark, 18);
    EXPECT_EQ(NumberOf(editor, QMItemMarkID), 18);
    Click(editor, QMDiamondButtonID);
    EXPECT_EQ(Menu(editor)->GetItem(0)->mark, 19);
    Type(editor, QMItemCommandID, "77");
    EXPECT_EQ(Menu(editor)->GetItem(0)->command, 77);
    // The submenu choice codes the key byte 27.
    const int32_t submenu = QMSubmenuChoice;
    // The value is passed by pointer with its type, and this call reports the change itself, so no
    // broadcast follows as it does in Type and Tick.
    Part(editor, QMItemKindID)->SetValue(&submenu, KFValueTypeInt32, true, true);
    EXPECT_EQ(Menu(editor)->GetItem(0)->key, 27);
    // The six are the divider on and off, the check mark, the diamond, the command and the submenu
    // choice. Refreshing the other fields after each one must not add to the count.
    EXPECT_EQ(editor->GetChangeCount(), 6u) << "each item change counts";
    EXPECT_FALSE(CanUndo(editor));
}

TEST_F(MenuEditor, ATitleChangedWithNoItemSelectedIsSaved)
{
    RoundTrip(
        File(kCMNU, MenuBytes(true, 1, 0, 1, "Old", {})), kCMNU, kID,
        [&](QMEditor* editor) {
            // The title and id belong to the menu, not to an item, so they have to be stored while
            // the position is -1. The list is empty here, so no item could carry the change along.
            Type(editor, QMMenuTitleID, "New");
            Field(editor, QMMenuIDField)->SetValueAsInt32(300, false);
            Field(editor, QMMenuIDField)->BroadcastValueChanged();
            EXPECT_GE(editor->GetChangeCount(), 1u);
        },
        MenuBytes(true, 300, 0, 1, "New", {}));
}

TEST_F(MenuEditor, ClosingStoresTheShownItemCountingOnlyADifference)
{
    QMEditor* editor = OpenMenu(kCMNU, FileMenu());
    ASSERT_NE(editor, nullptr);
    Select(editor, 0);
    // The close check stores the shown fields: what the item held already.
    EXPECT_TRUE(Menu(editor)->CanClose());
    // CanClose stores the fields of the selected row, and they equal what the item already holds.
    // Counting that as a change would leave a menu modified after it was merely looked at.
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    EXPECT_TRUE(CloseEditor(editor));
    EXPECT_TRUE(alerts.alerts.empty());
    // The change count belongs to the editor, which is closed by now, so the resource's own node
    // is asked whether it was marked as modified.
    QMResourceDatabase* node = Find(WindowOf(Document()), kCMNU, kID);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetFlags() & QMNodeModified, 0u) << "nothing to save";
    // An item edited and then closed: the edit counts and is saved.
    editor = OpenEditor(kCMNU, kID);
    ASSERT_NE(editor, nullptr);
    Select(editor, 1);
    // The field is set but not reported, as when the window is closed with the cursor still in it.
    // The text reaches the item only because closing stores the shown fields.
    Field(editor, QMItemTitleID)->SetValueAsString(TKRDynamicString("Opened"), false);
    EXPECT_TRUE(CloseEditor(editor));
    Save();
    CloseDocument();
    std::vector<Item> items = FileItems();
    items[1].text = "Opened";
    EXPECT_EQ(Stored(kCMNU, kID), MenuBytes(true, 128, 0, 0x3F, "File", items));
}

TEST_F(MenuEditor, EditsGoRoundTheTrip)
{
    std::vector<Item> items = FileItems();
    items[1].text = "Open...";
    items[1].command = 2000;
    items.push_back(Text("<new item>"));
    RoundTrip(
        File(kCMNU, FileMenu()), kCMNU, kID,
        [&](QMEditor* editor) {
            Select(editor, 1);
            Type(editor, QMItemTitleID, "Open...");
            Type(editor, QMItemCommandID, "2000");
            Select(editor, 4);
            Menu(editor)->GetList()->SetAllSelected(false, false);
            Click(editor, QMNewItemID);
            // A new item went in at the insertion row, the last selected; moved last.
            const int32_t at = Menu(editor)->SelectedRow();
            // New went in at row 4, before "Wrap", and the move to row 5 puts it last. The
            // expected flags gain bit 6 for the sixth item.
            Menu(editor)->GetList()->NotifyCellChanged(at, 5);
        },
        MenuBytes(true, 128, 0, 0x7F, "File", items));
}

TEST_F(MenuEditor, AFailingSaveLeavesTheFile)
{
    // The edit has to be a real change, otherwise there would be nothing to save and no failing
    // save to observe.
    ExpectFailingSavesLeaveTheFile(File(kCMNU, FileMenu()), kCMNU, kID, [&](QMEditor* editor) {
        Select(editor, 0);
        Type(editor, QMItemTitleID, "Fresh");
    });
}

// ---- 'MENU'

TEST_F(MenuEditor, AMenuRecordWithoutPadsOrCommandsGoesRoundTheTrip)
{
    const std::vector<Item> items = {Keyed("Cut", 'X'), Text("-"), Submenu("More", 9),
                                     Marked("On", 19)};
    // 0x1B has bits 0, 1, 3 and 4 set, so the menu is on and the divider, item 2, is off. The
    // record's own menu id is 130 while the resource is 128, and the window's name follows the
    // resource.
    const Bytes record = MenuBytes(false, 130, 2, 0x1B, "Edit", items);
    std::vector<Item> edited = items;
    edited[0].text = "Cut it";
    RoundTrip(
        File(kMENU, record), kMENU, kID,
        [&](QMEditor* editor) {
            EXPECT_NE(dynamic_cast<QMMenuEditor*>(editor), nullptr);
            ASSERT_NE(Menu(editor), nullptr) << "the menu window, not the menubar's";
            EXPECT_EQ(KFText(Menu(editor)->TKFWindoidPart::GetName()), "MENU 128");
            EXPECT_EQ(Menu(editor)->GetMenuKind(), QMMENUKind);
            EXPECT_EQ(Texts(editor), (std::vector<std::string>{"Cut", "-", "More", "On"}));
            // Comparing here, before the edit, separates a fault in reading or writing from one in
            // the edit. The record has no commands, so extra command bytes or pads would show up
            // as a longer result.
            EXPECT_EQ(Data(editor), record) << "unchanged, byte for byte";
            EXPECT_FALSE(Enabled(editor, QMItemCommandID));
            EXPECT_FALSE(Enabled(editor, QMCommandLabelID));
            Select(editor, 0);
            // The command field was disabled with no row selected and must stay so with one,
            // unlike the other item fields. A command typed there would have nowhere to go in this
            // record type.
            EXPECT_FALSE(Enabled(editor, QMItemCommandID));
            EXPECT_EQ(TextOf(editor, QMItemKeyID), "X");
            Type(editor, QMItemTitleID, "Cut it");
        },
        MenuBytes(false, 130, 2, 0x1B, "Edit", edited));
}

TEST_F(MenuEditor, AFailingSaveOfAMenuRecordLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(
        File(kMENU, MenuBytes(false, 1, 0, 7, "M", {Text("a"), Text("b")})), kMENU, kID,
        [&](QMEditor* editor) { Click(editor, QMNewItemID); });
}

// ---- the rows

class MenuRows : public MenuEditor {
protected:
    // Icons drawn into memory, where their pixels can be read.
    void SetUp() override
    {
        MenuEditor::SetUp();
        // The factories in use are kept and given back in TearDown before the base class cleans
        // up. They are global to the process, so a test that left its own installed would change
        // how later tests draw.
        fFactories = KRSetGraphicsFactories(&kMemoryFactories);
    }
    void TearDown() override
    {
        KRSetGraphicsFactories(fFactories);
        MenuEditor::TearDown();
    }
    // Installed by address, so the table has to outlive the tests that use it, which the static
    // storage ensures. Offscreens are real memory here, while device contexts only record their
    // calls.
    static constexpr KRGraphicsFactories kMemoryFactories = {KRNewMemoryOffscreen,
                                                             KRNewRecordingDeviceContext};
    const KRGraphicsFactories* fFactories = nullptr;

    std::vector<std::string> Draw(QMEditor* editor, int32_t row, bool selected)
    {
        KRRecordingContext context;
        // One row is drawn directly, without the list. The cell runs from 0 to 200 across and from
        // 20 to 38 down, and the top of 20 reveals any coordinate that is not taken relative to
        // the cell.
        Menu(editor)->DrawItemRow(&context, TKRRect(0, 20, 200, 38), row, selected);
        return context.Calls();
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call)
    {
        // The whole recorded line must match, including coordinates and trailing arguments, so a
        // shift of one pixel fails. Joined supplies the calls that were made for the failure
        // message.
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    static std::string Joined(const std::vector<std::string>& calls)
    {
        std::string out;
        for (const std::string& c : calls)
            out += c + "\n";
        return out;
    }
};

TEST_F(MenuRows, ASelectedRowIsFilledAndDrawnInWhite)
{
    QMEditor* editor = OpenMenu(kCMNU, FileMenu());
    ASSERT_NE(editor, nullptr);
    // The text starts 25 in from the left edge, which leaves room for the mark's icon, and the key
    // equivalent ends 4 short of the right edge, at 196.
    const std::vector<std::string> selected = Draw(editor, 0, true);
    EXPECT_TRUE(Has(selected, "FillRectWithColor([0 20 200 38], rgb(3535,3535,9b9b))"))
        << Joined(selected);
    EXPECT_TRUE(Has(selected, "SetTextColor(rgb(ffff,ffff,ffff))")) << Joined(selected);
    EXPECT_TRUE(Has(selected, "DrawTextInRect([25 20 200 38], \"New\", 1, 6)")) << Joined(selected);
    // The key equivalent, right-aligned before the right edge.
    EXPECT_TRUE(Has(selected, "DrawTextInRect([25 20 196 38], \"Ctrl+N\", 4, 6)"))
        << Joined(selected);
    const std::vector<std::string> plain = Draw(editor, 0, false);
    EXPECT_TRUE(Has(plain, "EraseRect([0 20 200 38])")) << Joined(plain);
    EXPECT_TRUE(Has(plain, "SetTextColor(rgb(0000,0000,0000))")) << Joined(plain);
    // An unselected row is erased and must not be filled as well. The prefix match catches a fill
    // in any colour or rectangle, which an exact match would miss.
    EXPECT_EQ(
        std::count_if(plain.begin(), plain.end(),
                      [](const std::string& c) { return c.rfind("FillRectWithColor", 0) == 0; }),
        0);
}

TEST_F(MenuRows, DividersSubmenusAndMarksAreWhereTheirTablePutsThem)
{
    std::vector<Item> items = FileItems();
    items.push_back(Text("-Section"));
    items.push_back(Keyed("Both", 0x01));
    // This item has no key byte; its "Ctrl+K" comes from the slash and letter at the end of the
    // text. "Both" before it has the byte 0x01, which decodes to 'A' with both modifiers.
    items.push_back(Text("Slash/K"));
    // 0xFF covers the menu and items 1 to 7, so the eighth, "Slash/K", opens disabled. Its key
    // equivalent is expected all the same.
    QMEditor* editor = OpenMenu(kCMNU, MenuBytes(true, 1, 0, 0xFF, "F", items));
    ASSERT_NE(editor, nullptr);
    const std::vector<std::string> divider = Draw(editor, 2, false);
    EXPECT_TRUE(Has(divider, "DrawLine(0, 27, 199, 27)")) << Joined(divider);
    const std::vector<std::string> section = Draw(editor, 5, false);
    EXPECT_TRUE(Has(section, "DrawLine(0, 21, 199, 21)")) << Joined(section);
    EXPECT_TRUE(Has(section, "DrawTextInRect([30 21 200 38], \"Section\", 1, 6)"))
        << Joined(section);
    const std::vector<std::string> both = Draw(editor, 6, false);
    EXPECT_TRUE(Has(both, "DrawTextInRect([25 20 196 38], \"Ctrl+Shift+Alt+A\", 4, 6)"))
        << Joined(both);
    const std::vector<std::string> slash = Draw(editor, 7, false);
    EXPECT_TRUE(Has(slash, "DrawTextInRect([25 20 196 38], \"Ctrl+K\", 4, 6)")) << Joined(slash);
    // The submenu's arrow at the right, the check mark at the left: 10 x 10 icons.
    const std::vector<std::string> submenu = Draw(editor, 3, false);
    // The arrow starts 20 in from the right edge and 2 down. The key byte 27 is the submenu code,
    // so it must not also be read as a key, which the count of "Ctrl+" calls below rules out.
    EXPECT_TRUE(Has(submenu, "CopyOffscreen(ptr, [180 22 190 32], [0 0 10 10])"))
        << Joined(submenu);
    EXPECT_EQ(
        std::count_if(submenu.begin(), submenu.end(),
                      [](const std::string& c) { return c.find("Ctrl+") != std::string::npos; }),
        0)
        << "no key equivalent for a submenu";
    const std::vector<std::string> checked = Draw(editor, 4, false);
    EXPECT_TRUE(Has(checked, "CopyOffscreen(ptr, [4 24 14 34], [0 0 10 10])")) << Joined(checked);
}

TEST_F(MenuRows, ADisabledItemsIconIsDimmedItsTextIsNot)
{
    // Wrap (checked) is item 5: bit 5 clear disables it.
    QMEditor* editor = OpenMenu(kCMNU, MenuBytes(true, 128, 0, 0x1F, "File", FileItems()));
    ASSERT_NE(editor, nullptr);
    // The check mark's pixel (9, 1) on a white row, enabled and disabled.
    uint32_t pixels[2] = {0, 0};
    std::vector<std::string> calls[2];
    for (int disabled = 0; disabled < 2; ++disabled) {
        // Written straight into the item, so no control reports it and the change count stays put.
        // The final check of that count depends on this.
        Menu(editor)->GetItem(4)->enabled = disabled ? 0 : 1;
        KRMemoryOffscreen offscreen(200, 40);
        offscreen.Fill32(0xFFFFFFFF);
        KRRecordingContext context;
        // The context draws into an offscreen that lives on the stack, and it is detached again
        // before either goes out of scope. The calls are recorded as well, so one drawing gives
        // both pixels and text calls.
        context.SetTargetOffscreen(&offscreen);
        Menu(editor)->DrawItemRow(&context, TKRRect(0, 20, 200, 38), 4, false);
        // The icon's corner is at 4, 24, as the previous test shows, so its pixel 9, 1 lands at
        // 13, 25. The masks below drop the top byte and compare the colour alone.
        pixels[disabled] = offscreen.Pixel32(4 + 9, 24 + 1);
        calls[disabled] = context.Calls();
        context.DetachTargetOffscreen();
    }
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u) << "black";
    // Dimmed means strictly between the two ends: neither the black of the enabled mark nor the
    // white of the row. The exact shade is left open here and serves as the reference further
    // down.
    EXPECT_NE(pixels[1] & 0xFFFFFF, 0u) << "dimmed towards white";
    EXPECT_NE(pixels[1] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(Has(calls[1], "SetTextColor(rgb(0000,0000,0000))")) << Joined(calls[1]);
    EXPECT_TRUE(Has(calls[1], "DrawTextInRect([25 20 200 38], \"Wrap\", 1, 6)"));
    // A disabled menu dims every item's icon.
    Menu(editor)->GetItem(4)->enabled = 1;
    // The item itself is enabled again just before this, so the dimming can now come only from the
    // menu's switch. It has to give exactly the pixel of a disabled item.
    Tick(editor, QMMenuEnabledID, false);
    EXPECT_FALSE(Menu(editor)->IsMenuEnabled());
    KRMemoryOffscreen offscreen(200, 40);
    offscreen.Fill32(0xFFFFFFFF);
    KRRecordingContext context;
    context.SetTargetOffscreen(&offscreen);
    Menu(editor)->DrawItemRow(&context, TKRRect(0, 20, 200, 38), 4, false);
    EXPECT_EQ(offscreen.Pixel32(13, 25), pixels[1]);
    context.DetachTargetOffscreen();
    EXPECT_EQ(editor->GetChangeCount(), 1u) << "the menu's switch counts";
}

// ---- the window's part tree

class MenuWindowTree : public ApplicationTest {
protected:
    // 'Wind' 12011 with one text replaced, made by the 'CMNU' editor.
    RaisedError MakeWindow(const std::string& from, const std::string& to,
                           TKRCountedPtr<TQMEditorWindow>& window)
    {
        ResourceFileBuilder b;
        // Takes the program's own window record with one piece of text exchanged, so each test
        // starts from the real part tree and breaks a single thing. Two empty strings leave it as
        // it is.
        const Bytes record = QMProgramResource(Code("Wind"), QMMenuWindowID, from, to);
        EXPECT_FALSE(record.empty());
        b.Add(Code("Wind"), QMMenuWindowID, record);
        OpenResources(b);
        TKRCountedPtr<QMEditor> editor;
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMCMNUEditor(nullptr, nullptr, TKRDynamicString("CMNU 1")));
        // The editor is built without a document, which is enough to create its window. An
        // exception is caught and returned as code, source and line, and without one the code is
        // KRNoErr.
        return Raised([&] { editor->CreateEditorWindow(window); });
    }
    void ExpectRefused(const std::string& from, const std::string& to, int32_t line)
    {
        TKRCountedPtr<TQMEditorWindow> window;
        const RaisedError raised = MakeWindow(from, to, window);
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, QMMenuEditorSourcePath);
        EXPECT_EQ(raised.line, line);
        // A window that fails its checks must not be handed to the caller half connected, so the
        // pointer stays null after the refusal.
        EXPECT_EQ(window, nullptr);
    }
};

// A few of the twenty: the first, one of each kind, the last.
TEST_F(MenuWindowTree, AMissingListIsRefusedAtItsLine)
{
    // Renumbering a part by one makes the lookup of its id fail while the tree stays well formed.
    // The last argument is the line that the raised error carries, so it is tied to the position
    // recorded in the editor's code.
    ExpectRefused(QMPartIDToken(QMMenuItemListID), QMPartIDToken(QMMenuItemListID + 1), 655);
}

TEST_F(MenuWindowTree, AMissingClusterIsRefusedAtItsLine)
{
    ExpectRefused(QMPartIDToken(QMItemKindID), QMPartIDToken(QMItemKindID + 1), 701);
}

TEST_F(MenuWindowTree, AMissingNewButtonIsRefusedAtItsFirstLine)
{
    ExpectRefused(QMPartIDToken(QMNewItemID), QMPartIDToken(QMNewItemID + 1), 707);
}

TEST_F(MenuWindowTree, AMissingAltBoxIsRefusedAtTheLastLine)
{
    ExpectRefused(QMPartIDToken(QMAltBoxID), QMPartIDToken(QMAltBoxID + 1), 725);
}

TEST_F(MenuWindowTree, AWindowOfAnotherClassIsNoWindowOfTheEditor)
{
    // Here the parts are all present and only the window's class differs. The editor needs its own
    // window class to work with, so it refuses before any part is looked up, with a line constant
    // of its own.
    ExpectRefused("ClsN \"TQMMenuWindow\"", "ClsN \"TKFWindoidPart\"", QMMenuEditorLineNoWindow);
}

TEST_F(MenuWindowTree, TheWholeTreeMakesAWindowOfTheKindAsked)
{
    TKRCountedPtr<TQMEditorWindow> window;
    ASSERT_EQ(MakeWindow("", "", window).code, KRNoErr);
    auto* menu = dynamic_cast<TQMMenuWindow*>(window.Get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuKind(), QMCMNUKind);
    EXPECT_TRUE(menu->GetList()->GetDragCells());
    EXPECT_EQ(KFText(menu->TKFWindoidPart::GetName()), "CMNU 1");
    // The kind is given by the editor on creation but can be set afterwards, as the window serves
    // both record types.
    menu->SetMenuKind(QMMENUKind);
    EXPECT_EQ(menu->GetMenuKind(), QMMENUKind);
    // There is no document here to close the window along with its editors, so the test does it.
    window->Close();
}

TEST_F(MenuRows, TheListsMessagesDrawRowsAndMoveThemOthersAreIgnored)
{
    QMEditor* editor = OpenMenu(kCMNU, FileMenu());
    ASSERT_NE(editor, nullptr);
    TQMMenuWindow* window = Menu(editor);
    TKFListPart* list = window->GetList();
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    for (int32_t kind : {KFListDrawCell, KFListDrawSelection}) {
        // Both kinds draw into the same context, so the record of calls is emptied first.
        // Otherwise the second pass could succeed on the text drawn by the first.
        context->ClearCalls();
        KFListMessageRecord record;
        record.partID = list->GetPartID();
        record.list = list;
        record.kind = kind;
        record.cellRect = TKRRect(0, 0, 200, 18);
        record.context = context.Get();
        record.cell = 1;
        record.argument.selected = kind == KFListDrawSelection;
        // The list speaks to its window through this message, with the address of the record
        // carried in an integer. The record only has to live through the call, and a result of 1
        // tells that the drawing was handled.
        EXPECT_EQ(window->HandleMessage(KFPartMessageList, list->AsResponder(),
                                        reinterpret_cast<intptr_t>(&record)),
                  1);
        EXPECT_TRUE(Has(context->Calls(), "DrawTextInRect([25 0 200 18], \"Open\", 1, 6)"))
            << kind << "\n"
            << Joined(context->Calls());
        // The fill must be there for the selection and absent for the plain cell, so comparing the
        // two truth values checks both directions in one line.
        EXPECT_EQ(Has(context->Calls(), "FillRectWithColor([0 0 200 18], rgb(3535,3535,9b9b))"),
                  kind == KFListDrawSelection);
    }
    // A double click changes nothing; a move reorders.
    KFListMessageRecord other;
    other.list = list;
    other.kind = KFListCellDoubleClicked;
    other.cell = 0;
    window->HandleMessage(KFPartMessageList, list->AsResponder(),
                          reinterpret_cast<intptr_t>(&other));
    EXPECT_EQ(Texts(editor), (std::vector<std::string>{"New", "Open", "-", "Recent", "Wrap"}));
    // The same record is reused with a new kind: the cell is the row being moved and the position
    // its new row. Moving row 4 to 0 brings "Wrap" to the front and shifts the others down.
    other.kind = KFListCellMoved;
    other.cell = 4;
    other.argument.position = 0;
    window->HandleMessage(KFPartMessageList, list->AsResponder(),
                          reinterpret_cast<intptr_t>(&other));
    EXPECT_EQ(Texts(editor), (std::vector<std::string>{"Wrap", "New", "Open", "-", "Recent"}));
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    // A move outside the items is no change.
    other.cell = 9;
    window->HandleMessage(KFPartMessageList, list->AsResponder(),
                          reinterpret_cast<intptr_t>(&other));
    EXPECT_EQ(editor->GetChangeCount(), 1u);
}

} // namespace qmmenueditortest
