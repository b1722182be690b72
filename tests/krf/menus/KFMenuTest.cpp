// Framework menus: objects from descriptions, bars from 'CMNU' records, the item
// commands of items without one, command states through the KR functions, the id
// pool, item insertion, popping up, the bar factory's three cases and contextual
// menus from 'CMNU' records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/KFContextualMenuAction.h"
#include "parts/KFLeafPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuBarFactory.h"
#include "KRCommandBindingsDB.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "support/KFMemoryMenuBar.h"
#include "parts/KFLayerPart.h"
#include "menus/KFMenuPart.h"
#include "support/KFRecordingMenuPart.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace kfmenutest {

using namespace records;
using Log = std::vector<std::string>;

constexpr uint32_t kMenuType = 0x434D4E55; // 'CMNU'

// The byte length is passed along with the pointer, so a zero byte inside the text would not cut
// it short. The result is a copy and can outlive the string it came from.
std::string Str(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// Items are made the way the framework makes them, through CreateFromItem, so the name still
// carries its '&' and tab marks. A command or menu id of -1 stands for none. A leading '-' in the
// name makes a separator; an empty name does not.
TKRCountedPtr<TKFMenu> Item(const std::string& name, int32_t command = -1, int16_t menuId = -1)
{
    TKRMenuItemInfo description;
    description.name.SetText(name.data(), uint32_t(name.size()));
    description.command = command;
    description.menuId = menuId;
    description.isSeparator = !name.empty() && name[0] == '-';
    TKRCountedPtr<TKFMenu> item;
    TKFMenuBar::CreateFromItem(description, item);
    return item;
}

// The local pointer starts null and stays so when the position lies outside the items. The
// insertion test compares the result with null for positions 5 and -1 of a menu of five.
TKRCountedPtr<TKFMenu> Child(TKFMenu* menu, int16_t position)
{
    TKRCountedPtr<TKFMenu> item;
    menu->GetItem(position, item);
    return item;
}

// Opens a resource file of the given resources as the current one for a test.
class MenuFile {
public:
    // The image is built here, so the records must be in the builder before this runs. The
    // resource file state is started afresh first, which makes the opened file independent of what
    // an earlier test left.
    explicit MenuFile(ResourceFileBuilder& builder)
    {
        KRStartResourceFiles();
        fFile = KROpenResourceImage(fTmp / "menus.rsrc", builder.Build());
    }
    ~MenuFile()
    {
        // The file has to be deleted in the body: the folder holding it is a member and goes away
        // after the body ends. The restart then leaves no current file for the next test.
        delete fFile;
        KRStartResourceFiles();
    }
    // Null when the image could not be opened, so the tests assert on it before they load
    // anything. The pointer stays owned by this object.
    TKRResourceFile* Get() const { return fFile; }

private:
    // Declared before the file pointer because the constructor builds the path from it.
    KRTempFolder fTmp;
    TKRResourceFile* fFile;
};

// The command bindings and the menu bars are process-wide state. The bindings are dropped on both
// sides of a test, since an item takes its shortcut key from them and a leftover binding would
// change what the next test sees.
class Menus : public testing::Test {
protected:
    void SetUp() override { KRDeleteCommandBindingsDB(); }
    void TearDown() override
    {
        KRShutDownMenuBars();
        KRDeleteCommandBindingsDB();
    }
};

TEST_F(Menus, ADescriptionGivesTitleMnemonicAndShortcutText)
{
    // The index counts in the title after the marks are taken out: "Save &As" becomes "Save As"
    // with 'A' at 5. The first mark decides, and a doubled '&' is no literal one: "A&&B&c" gives
    // "ABc" with 'B' at 1. A mark at the end points just past the text, index 4 in "Ends", with
    // character 0. The shortcut text gains a trailing space when there is one.
    struct Case {
        const char* given;
        const char* title;
        int32_t index;
        uint16_t character;
        const char* shortcut;
    } cases[] = {
        {"&File", "File", 0, 'F', ""},
        {"Save &As\tCtrl+Shift+S", "Save As", 5, 'A', "Ctrl+Shift+S "},
        {"Plain", "Plain", -1, 0, ""},
        {"A&&B&c", "ABc", 1, 'B', ""},
        {"Ends&", "Ends", 4, 0, ""},
    };
    for (const Case& c : cases) {
        // Apart from the text, a fresh item starts disabled, without an icon and with no resource
        // file, whatever its command is.
        TKRCountedPtr<TKFMenu> item = Item(c.given, 1200);
        EXPECT_EQ(Str(item->GetTitleString()), c.title) << c.given;
        EXPECT_EQ(item->GetMnemonicIndex(), c.index) << c.given;
        EXPECT_EQ(item->GetMnemonicCharacter(), c.character) << c.given;
        EXPECT_EQ(Str(item->GetShortcutText()), c.shortcut) << c.given;
        EXPECT_FALSE(item->IsEnabled());
        EXPECT_EQ(item->GetIconID(), -1);
        EXPECT_EQ(item->GetResourceFileRef(), -1);
        EXPECT_TRUE(item->DrawsBackground());
    }
    // A new title without a tab keeps the shortcut text; one with a tab replaces it.
    TKRCountedPtr<TKFMenu> item = Item("Open\tCtrl+O", 1020);
    item->SetTitle(TKRDynamicString("&Reopen"));
    EXPECT_EQ(Str(item->GetTitleString()), "Reopen");
    EXPECT_EQ(Str(item->GetShortcutText()), "Ctrl+O ");
    EXPECT_TRUE(item->HasMnemonic('R'));
    EXPECT_TRUE(item->HasMnemonic('r')) << "the letter as the keyboard gives it";
    EXPECT_FALSE(item->HasMnemonic('e'));
    item->SetTitle(TKRDynamicString("Open\tF3"));
    EXPECT_EQ(Str(item->GetShortcutText()), "F3 ");
}

TEST_F(Menus, AnActiveBindingGivesTheItemItsKey)
{
    TKRCommandBindingContext* context = new TKRCommandBindingContext;
    TKRCommandBindingGroup* group = context->NewGroup();
    TKRCommandBinding* bound = group->NewBinding();
    bound->command = 1300;
    // SetKey makes the binding active, and the lowercase 'k' comes back from the item as 'K'.
    bound->SetKey(1, 0, 1, 0, 'k', TKRDynamicString("Kern"));
    TKRCommandBinding* inactive = group->NewBinding();
    // Filling in the fields directly, without SetKey, leaves this binding inactive, though it has
    // both a command and a key.
    inactive->command = 1301;
    inactive->key = 'J';
    TKRCommandBindingContextList list;
    list.Append(context);
    ASSERT_TRUE(KRGetCommandBindingsDB()->AddContexts(&list));

    TKRCountedPtr<TKFMenu> item = Item("Kern", 1300);
    EXPECT_EQ(item->GetKeyEquivalent(), 'K');
    EXPECT_EQ(item->GetShift(), 1);
    EXPECT_EQ(item->GetControl(), 1);
    EXPECT_EQ(item->GetAlt(), 0);
    EXPECT_EQ(Item("Join", 1301)->GetKeyEquivalent(), 0) << "an inactive binding gives no key";
    EXPECT_EQ(Item("Other", 1302)->GetKeyEquivalent(), 0);
    // The database goes before the context it was given. The test deletes the context itself, so
    // ownership never passed to the list or the database.
    KRDeleteCommandBindingsDB();
    delete context;
}

TEST_F(Menus, LoadingACMNUTakesIdTitleIconsAndEnableBits)
{
    std::vector<MenuRecordItem> items = {
        {"Zero", 0, 0, 1500}, {"One", 0, 0, 0}, {"#", 0, 0, 1502}, {"Three", 0, 0, 1503}};
    ResourceFileBuilder builder;
    // Bits 1 and 4: items 0 and 3 (the "#" used bit 3 up).
    builder.Add(kMenuType, 200, MenuRecord(0, "&Edit", items, 0x12));
    std::vector<MenuRecordItem> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back({"item " + std::to_string(i), 0, 0, 2000 + i});
    // Item n takes bit n + 1, so bit 31 belongs to item 30. Items 31 to 39 have no bit of their
    // own and follow bit 31 as well, which is why the check below expects everything from item 30
    // on to be enabled.
    builder.Add(kMenuType, 201, MenuRecord(7, "Long", forty, 0x80000000u));
    MenuFile file(builder);
    ASSERT_NE(file.Get(), nullptr);

    TKRCountedPtr<TKFMenu> loaded;
    // The pointer comes in null and the call makes the object itself.
    KFCreateMenuFromResource(200, loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMenuID(), 200) << "id 0 takes the resource id";
    EXPECT_EQ(Str(loaded->GetTitleString()), "Edit");
    EXPECT_FALSE(loaded->IsShownAsBar());
    ASSERT_EQ(loaded->CountItems(), 3) << "the \"#\" item is skipped";
    const char* titles[] = {"Zero", "One", "Three"};
    const bool enabled[] = {true, false, true};
    for (int16_t i = 0; i < 3; ++i) {
        TKRCountedPtr<TKFMenu> item = Child(loaded, i);
        EXPECT_EQ(Str(item->GetTitleString()), titles[i]);
        EXPECT_EQ(item->IsEnabled(), enabled[i]) << titles[i];
        EXPECT_EQ(item->GetParentMenu(), loaded.Get());
        // An item made from a description answers -1 here; a loaded one remembers the record index
        // of its file.
        EXPECT_EQ(item->GetResourceFileRef(), int32_t(file.Get()->GetRecordIndex()));
    }
    EXPECT_EQ(Child(loaded, 0)->GetCommand(), 1500);
    EXPECT_EQ(Child(loaded, 1)->GetCommand(), (200 << 8) | 1) << "command 0 is none";

    TKRCountedPtr<TKFMenu> longMenu;
    KFCreateMenuFromResource(201, longMenu);
    ASSERT_EQ(longMenu->CountItems(), 40);
    EXPECT_EQ(longMenu->GetMenuID(), 7);
    for (int16_t i = 0; i < 40; ++i)
        EXPECT_EQ(Child(longMenu, i)->IsEnabled(), i >= 30) << "item " << i;

    // A missing record leaves the object as it was.
    TKRCountedPtr<TKFMenu> none;
    KFCreateMenuFromResource(999, none);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->CountItems(), 0);
    EXPECT_EQ(none->GetMenuID(), -1);
    TKRCountedPtr<TKFMenu> menu;
    // Unlike KFCreateMenuFromResource, which hands back an empty menu with id -1, this one leaves
    // the pointer null, so a caller can tell that there is nothing to pop up.
    KFLoadMenuBarMenu(999, menu);
    EXPECT_EQ(menu, nullptr) << "no contextual menu of a missing 'CMNU'";
    KFLoadMenuBarMenu(200, menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->CountItems(), 3);
}

TEST_F(Menus, InsertedRecordsDecodeKeyBytesAndSubmenus)
{
    ResourceFileBuilder builder;
    // The submenu is stored under -56 because that is what the mark 200 of the "More" item becomes
    // as a signed byte: 200 - 256 = -56.
    builder.Add(kMenuType, -56, MenuRecord(0, "Sub", {{"Deep", 0, 0, 1601}}, 0));
    MenuFile file(builder);
    ASSERT_NE(file.Get(), nullptr);

    // The low five bits of a key byte give the letter: 0x13 added to 0x40 is 'S'. The top three
    // choose the modifiers, all with Control: 0x40 alone, 0x80 with Shift, 0xC0 with Alt, 0x00
    // with both. So 0x93 is Ctrl+Shift+S. An item whose command is 0 gets no key even when its
    // byte holds one. The byte 0x1B makes the item a submenu, with the mark naming its resource.
    const Bytes record = MenuRecord(4, "File",
                                    {{"Save", 0x53, 0, 1101},
                                     {"Save As", 0x93, 0, 1102},
                                     {"Save Copy", 0xD3, 0, 1103},
                                     {"Save All", 0x13, 0, 1104},
                                     {"No command", 0x53, 0, 0},
                                     {"#", 0, 0, 1105},
                                     {"More", 0x1B, 200, 1106}},
                                    0);
    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
    ResourceReading reading(record);
    bar->InsertMenuRecord(*reading, 10000, false);
    ASSERT_EQ(bar->CountItems(), 1);
    TKRCountedPtr<TKFMenu> menu = Child(bar, 0);
    EXPECT_EQ(menu->GetMenuID(), 4);
    EXPECT_EQ(Str(menu->GetTitleString()), "File");
    // Seven items are in the record, and the one titled "#" is dropped. Later items close up, so
    // "More" sits at position 5.
    ASSERT_EQ(menu->CountItems(), 6);
    struct Expected {
        int8_t key;
        uint8_t shift, alt, control;
    } expected[] = {{'S', 0, 0, 1}, {'S', 1, 0, 1}, {'S', 0, 1, 1}, {'S', 1, 1, 1}, {0, 0, 0, 0}};
    for (int16_t i = 0; i < 5; ++i) {
        TKRCountedPtr<TKFMenu> item = Child(menu, i);
        EXPECT_EQ(item->GetKeyEquivalent(), expected[i].key) << i;
        EXPECT_EQ(item->GetShift(), expected[i].shift) << i;
        EXPECT_EQ(item->GetAlt(), expected[i].alt) << i;
        EXPECT_EQ(item->GetControl(), expected[i].control) << i;
    }
    TKRCountedPtr<TKFMenu> sub = Child(menu, 5);
    EXPECT_EQ(sub->GetMenuID(), -56) << "the mark is a signed byte";
    EXPECT_EQ(Str(sub->GetTitleString()), "More");
    ASSERT_EQ(sub->CountItems(), 1);
    EXPECT_EQ(Child(sub, 0)->GetCommand(), 1601);
    // Menu id 4 gives the high byte 0x84 and position 5 the low byte. The 1106 in the record is
    // not used for an item that opens a submenu.
    EXPECT_EQ(sub->GetCommand(), 0x8405) << "a submenu answers its item command";

    // The same record again adds to the menu of its id.
    ResourceReading again(MenuRecord(4, "File", {{"Last", 0, 0, 1107}}, 0));
    // Since the bar already holds a menu of id 4, no second menu appears; the item joins the six
    // that are there.
    bar->InsertMenuRecord(*again, 0, false);
    EXPECT_EQ(bar->CountItems(), 1);
    EXPECT_EQ(menu->CountItems(), 7);
}

TEST_F(Menus, ItemsWithoutACommandAnswerTheCoreItemCommand)
{
    // For parent ids 0 to 255 the command is the id with 0x80 set in the high byte and the
    // position in the low byte: 5 becomes 0x85, so position 3 answers 0x8503, while 130 already
    // has the bit and gives 0x8203. An id of 300 does not fit in a byte and gives -1. With -1 the
    // sum goes negative: -256 + 3 = -253.
    struct Case {
        int16_t parentId;
        int16_t position;
        int32_t command;
    } cases[] = {{130, 3, 0x8203}, {5, 3, 0x8503}, {4, 7, 0x8407},  {300, 3, -1},
                 {-1, 3, -253},    {0, 2, 0x8002}, {255, 1, 0xFF01}};
    for (const Case& c : cases) {
        TKRCountedPtr<TKFMenu> menu = Item("Menu", -1, c.parentId);
        // Filled up to and including the tested position, so the item asked for is the last one
        // and the count is the first position past the end.
        for (int16_t i = 0; i <= c.position; ++i)
            menu->InsertItem(Item("item").Get(), int16_t(-1));
        if (c.parentId == -1) {
            // A menu inserted into takes a pool id; the ghost entries' parents have -1.
            KFReleaseMenuID(menu->GetMenuID());
            // The pool id has to be read and released before this line overwrites it. The pool
            // test expects 128 to be free when it starts.
            menu->SetMenuID(-1);
        }
        EXPECT_EQ(Child(menu, c.position)->GetCommand(), c.command) << c.parentId;
        EXPECT_EQ(menu->GetItemCommandAt(c.position), c.command);
        EXPECT_EQ(menu->GetItemCommandAt(menu->CountItems()), -1) << "past the items";
    }
    TKRCountedPtr<TKFMenu> menu = Item("Menu", -1, 4);
    menu->AppendItem(Item("Real", 1031).Get());
    menu->AppendSeparator();
    EXPECT_EQ(Child(menu, 0)->GetCommand(), 1031);
    EXPECT_EQ(Child(menu, 1)->GetCommand(), -1) << "a separator has none";
    EXPECT_EQ(menu->FindItemByCommand(1031), 0);
    EXPECT_EQ(menu->FindItemByCommand(1036), -1);
}

// Bar -> menu 10 -> submenu 11 -> item of command 77, beside another item.
struct ThreeLevels {
    // The tree is put together from the inside out and the bar is registered last, so the KR
    // functions, which take just a command or a menu id, can find these items.
    ThreeLevels()
    {
        TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
        menu = Item("Menu", -1, 10);
        sub = Item("Sub", -1, 11);
        deep = Item("Deep", 77);
        other = Item("Other", 78);
        sub->AppendItem(deep);
        menu->AppendItem(sub);
        menu->AppendItem(other);
        bar->AppendItem(menu);
        KRRegisterMenuBar(bar, true);
    }
    // Unregistering comes while the bar is still held; the pointers let go after this body.
    ~ThreeLevels() { KRRegisterMenuBar(bar, false); }
    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtr<TKFMenu> menu, sub, deep, other;
};

TEST_F(Menus, EnablingACommandReachesItsItemAndTheMenusAbove)
{
    ThreeLevels t;
    // The walk goes up from the item through menus 11 and 10. Its neighbour 78 is on no such path
    // and stays off.
    KREnableCommand(77, true);
    EXPECT_TRUE(t.deep->IsEnabled());
    EXPECT_TRUE(t.sub->IsEnabled());
    EXPECT_TRUE(t.menu->IsEnabled());
    EXPECT_FALSE(t.other->IsEnabled());
    KREnableCommand(77, false);
    EXPECT_FALSE(t.deep->IsEnabled());
    EXPECT_TRUE(t.sub->IsEnabled()) << "disabling never reaches above the item";
    EXPECT_TRUE(t.menu->IsEnabled());

    KRSetCommandState(78, true, true);
    EXPECT_TRUE(t.other->IsMarked());
    EXPECT_TRUE(KRIsCommandEnabled(78));
    int16_t id = 0, position = 0;
    // The answer names the menu that holds the item directly, submenu 11, and not menu 10 on the
    // bar.
    KRFindMenuCommand(77, id, position);
    EXPECT_EQ(id, 11);
    EXPECT_EQ(position, 0);
    // The submenu takes position 0 of menu 10, so command 78 is at 1.
    EXPECT_EQ(KRGetItemCommand(10, 1), 78);
    EXPECT_EQ(KRCountMenuItems(11), 1);
    KRSetCommandText(77, TKRDynamicString("Renamed"));
    TKRDynamicString text;
    EXPECT_TRUE(KRGetCommandText(77, text));
    EXPECT_EQ(Str(text), "Renamed");

    // Shown as a bar, the menus stay enabled; every deeper item goes off.
    KRRefreshAllItemStates();
    EXPECT_TRUE(t.menu->IsEnabled());
    EXPECT_FALSE(t.sub->IsEnabled());
    EXPECT_FALSE(t.deep->IsEnabled());
    EXPECT_FALSE(t.other->IsEnabled());
    TKRCountedPtr<TKFMenuBar> popUp;
    TKRCountedPtrOut<TKFMenuBar>(&popUp).AdoptNew(new TKFMenuBar(false));
    TKRCountedPtr<TKFMenu> entry = Item("Entry", 90);
    // Switched on by hand, because a new item is disabled already and the refresh would otherwise
    // prove nothing.
    entry->SetEnabled(true);
    popUp->AppendItem(entry);
    popUp->RefreshItemStates();
    EXPECT_FALSE(entry->IsEnabled()) << "not a bar: its direct items go off too";
}

TEST_F(Menus, TheKRItemFunctionsReachTheTree)
{
    ThreeLevels t;
    KRInsertMenuItem(11, TKRDynamicString("Added"), 0, 79, 0);
    // Position -1 appends, so the menu now holds "Added", "Deep" and the separator.
    KRInsertMenuSeparator(11, -1);
    ASSERT_EQ(t.sub->CountItems(), 3);
    EXPECT_EQ(Child(t.sub, 0)->GetCommand(), 79);
    EXPECT_TRUE(Child(t.sub, 2)->IsSeparatorItem());
    KRRemoveMenuItem(11, 0);
    // Position 9 is past the end, and the call changes nothing. One item fewer than before is the
    // effect of the call above.
    KRRemoveMenuItem(11, 9);
    EXPECT_EQ(t.sub->CountItems(), 2);
    TKRCountedPtr<TKRMenu> found;
    KRGetSubMenu(11, &found);
    // The function hands out the menu's bar interface as its TKRMenu base, so the pointers are
    // compared at that type and not as TKFMenu.
    EXPECT_EQ(found.Get(), static_cast<TKRMenu*>(t.sub->AsMenuBar()));
    // The pointer still holds the menu found before, so this also shows that a failed search
    // clears it.
    KRGetSubMenu(99, &found);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(KRInsertMenuFromResource(99, TKRDynamicString("x"), -1, 0), -1);
    // The new menu gets its id from the pool, which starts at 128, and the id is what the call
    // returns. With no menu 99 to insert into, the call above returned -1.
    const int16_t made = KRInsertMenuFromResource(10, TKRDynamicString("Fresh"), -1, 0);
    EXPECT_GE(made, 128);
    EXPECT_EQ(Str(Child(t.menu, 0)->GetTitleString()), "Fresh");
    EXPECT_TRUE(Child(t.menu, 0)->OwnsMenuID());
}

TEST_F(Menus, ThePoolGivesTheLowestFreeIdAndTakesItBack)
{
    TKRCountedPtr<TKFMenu> first = Item("First");
    // Taking in the first item is what makes a menu without an id ask the pool for one. Before
    // that it has -1 and uses up nothing.
    first->AppendItem(Item("a").Get());
    EXPECT_EQ(first->GetMenuID(), 128);
    EXPECT_TRUE(first->OwnsMenuID());
    TKRCountedPtr<TKFMenu> second = Item("Second");
    second->AppendItem(Item("b").Get());
    EXPECT_EQ(second->GetMenuID(), 129);
    // This was the last reference, so the menu is destroyed here and 128 is free again for the
    // third one.
    first = nullptr;
    TKRCountedPtr<TKFMenu> third = Item("Third");
    third->AppendItem(Item("c").Get());
    EXPECT_EQ(third->GetMenuID(), 128) << "the destroyed menu gave its id back";

    // With the pool used up a menu keeps -1 and owns nothing.
    std::vector<int16_t> taken;
    for (int16_t id = KFTakeMenuID(); id != -1; id = KFTakeMenuID())
        taken.push_back(id);
    // The second and third menus hold 129 and 128; with the 126 taken here that makes 128 ids in
    // all.
    EXPECT_EQ(taken.size(), 126u);
    TKRCountedPtr<TKFMenu> starved = Item("Starved");
    starved->AppendItem(Item("d").Get());
    EXPECT_EQ(starved->GetMenuID(), -1);
    EXPECT_FALSE(starved->OwnsMenuID());
    // Let go while the pool is still empty. It owns no id, so it has none to give back.
    starved = nullptr;
    for (int16_t id : taken)
        KFReleaseMenuID(id);
    KFReleaseMenuID(12);  // outside the pool: ignored
    KFReleaseMenuID(300); // likewise
    // 128 and 129 are still held by the two living menus, which makes 130 the lowest free one. It
    // is handed back at once so that the pool is left as it was found.
    EXPECT_EQ(KFTakeMenuID(), 130);
    KFReleaseMenuID(130);
}

TEST_F(Menus, InsertingOutsideTheItemsAppends)
{
    TKRCountedPtr<TKFMenu> menu = Item("Menu", -1, 20);
    menu->AppendItem(Item("a").Get());
    menu->AppendItem(Item("b").Get());
    menu->InsertItem(Item("front").Get(), int16_t(0));
    // Positions 100 and -5 are both outside the items and both append, in the order of the calls.
    // Position 0 is a real one and pushes "a" and "b" back.
    menu->InsertItem(Item("far").Get(), int16_t(100));
    menu->InsertItem(Item("negative").Get(), int16_t(-5));
    std::vector<std::string> titles;
    for (int16_t i = 0; i < menu->CountItems(); ++i)
        titles.push_back(Str(Child(menu, i)->GetTitleString()));
    EXPECT_EQ(titles, (std::vector<std::string>{"front", "a", "b", "far", "negative"}));
    EXPECT_EQ(Child(menu, 5), nullptr);
    EXPECT_EQ(Child(menu, -1), nullptr);
    // The local pointer keeps the item alive after its removal, so its cleared parent can still be
    // checked.
    TKRCountedPtr<TKFMenu> a = Child(menu, 1);
    menu->RemoveItem(a);
    EXPECT_EQ(menu->CountItems(), 4);
    EXPECT_EQ(a->GetParentMenu(), nullptr);
    // Four items are left, so 4 is the first position past the end and the call removes nothing.
    menu->RemoveItemAtChecked(4);
    EXPECT_EQ(menu->CountItems(), 4);
}

// An owner that writes its command update into the log.
class UpdatingOwner : public TKFActionResponder {
public:
    // The log is kept by reference and must outlive the owner.
    explicit UpdatingOwner(Log& log) : fLog(log) {}
    void UpdateCommands() override
    {
        fLog.push_back("owner update");
        // This goes through the KR function and not through the menu, so it takes effect just for
        // a registered bar.
        KREnableCommand(41, true);
    }

private:
    Log& fLog;
};

TEST_F(Menus, PopUpModesSetTheStatesTheirWay)
{
    Log log;
    TKRCountedPtr<KFRecordingMenu> menu;
    KFRecordingMenu::Create(log, false, menu);
    TKRCountedPtr<TKFMenu> sub = Item("Sub", -1, 30);
    sub->AppendItem(Item("Deep", 42).Get());
    menu->AppendItem(Item("One", 41).Get());
    menu->AppendSeparator();
    menu->AppendItem(sub);

    // The recording menu has no part yet, so this call goes the full way: a part is created,
    // registered and filled, then laid out, placed and shown. The items, disabled until now, come
    // on, down into the submenu.
    menu->PopUp(nullptr, TKRPoint(15, 25), nullptr, nullptr, 0, true, false);
    EXPECT_TRUE(menu->IsPoppedUp());
    EXPECT_TRUE(Child(menu, 0)->IsEnabled());
    EXPECT_FALSE(Child(menu, 1)->IsEnabled()) << "the separator stays off";
    EXPECT_TRUE(sub->IsEnabled());
    EXPECT_TRUE(Child(sub, 0)->IsEnabled());
    EXPECT_EQ(log, (Log{"create notify 1 post 0", "register", "item 0", "item 1", "item 2", "owner",
                        "width 8", "layout", "background 1", "place 15,25", "show", "update"}));

    // Mode 1: reset, the owner reports, then the states are shown.
    log.clear();
    // Registered by hand so that the owner's KREnableCommand for 41 finds the item while the menu
    // pops up. The matching call at the end of the test takes it off again.
    KRRegisterMenuBar(menu, true);
    TKRCountedPtr<UpdatingOwner> owner;
    TKRCountedPtrOut<UpdatingOwner>(&owner).AdoptNew(new UpdatingOwner(log));
    const int32_t width = 120;
    menu->SetDrawsBackground(false);
    // The part from the first call is still open. It is not created or filled again, and the log
    // has no width line although a width of 120 is passed.
    menu->PopUp(owner, TKRPoint(1, 2), &width, nullptr, 1, false, true);
    EXPECT_EQ(log, (Log{"owner responder", "refresh items", "owner update", "refresh menus",
                        "background 0", "place 1,2", "show", "update"}))
        << "the open part only takes the new owner";
    EXPECT_TRUE(Child(menu, 0)->IsEnabled());
    // The reset switched it off, and the owner reports 41 but not 42.
    EXPECT_FALSE(Child(sub, 0)->IsEnabled());

    log.clear();
    // Hiding keeps the part; the log holds "hide" alone until the item is appended. That change
    // makes the part's items out of date, so the part is cleared, closed and let go, and the next
    // popup would build a new one.
    menu->HideMenuPart();
    EXPECT_FALSE(menu->IsPoppedUp());
    menu->AppendItem(Item("Later", 43).Get());
    EXPECT_EQ(log, (Log{"hide", "clear menu", "close", "unregister", "disconnect"}))
        << "a change to the items closes the part";
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    EXPECT_EQ(part, nullptr);
    KRRegisterMenuBar(menu, false);
}

TEST_F(Menus, PoppingUpOpensAFrameworkMenuPartInTheMenuLayer)
{
    // The monitors and the desktop are declared before the menu and so outlive it, with the menu
    // layer still there when the menu goes away.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFMenu> menu = Item("Menu");
    menu->AppendItem(Item("One", 41).Get());
    menu->PopUp(nullptr, TKRPoint(50, 60), nullptr, nullptr, 0, false, false);
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->CountItems(), 1u);
    EXPECT_TRUE(part->IsShown());
    EXPECT_EQ(desktop->GetMenuLayerPtr()->CountOpenMenus(), 1u);
    EXPECT_EQ(desktop->GetMenuLayerPtr()->GetOpenMenu(0), part.Get());
    TKRRect client;
    part->GetClientRect(client);
    // The popup point is well inside the 800 by 600 monitor, and the client area starts exactly
    // there.
    EXPECT_EQ(client.left, 50);
    EXPECT_EQ(client.top, 60);
    menu->CloseMenuPart(false);
    EXPECT_EQ(desktop->GetMenuLayerPtr()->CountOpenMenus(), 0u) << "closing unregisters it";
    TKRCountedPtr<TKFMenu> empty = Item("Empty");
    empty->PopUp(nullptr, TKRPoint(0, 0), nullptr, nullptr, 0, false, false);
    EXPECT_TRUE(empty->IsPoppedUp()) << "an empty menu opens no part";
}

TEST_F(Menus, AMainBarShowsItsPaletteMovedByTheBarOffset)
{
    Log log;
    TKRCountedPtr<KFRecordingMenu> bar;
    KFRecordingMenu::Create(log, true, bar);
    TKRCountedPtr<TKFMenu> menu = Item("File", -1, 4);
    // Off on purpose, so that the enabled state checked below can be traced to the bar's opening.
    menu->SetEnabled(false);
    bar->AppendItem(menu);
    // Set before the bar is built: the "down 6" in the log is this offset applied after the layout
    // and before the part is shown.
    bar->SetBarOffset(6);
    bar->BuildFromResource();
    EXPECT_EQ(log, (Log{"create notify 8 post 1", "register", "item 0", "owner", "width 0",
                        "layout", "down 6", "show"}));
    EXPECT_TRUE(menu->IsEnabled()) << "a bar's own items are enabled when it opens";
    log.clear();
    bar->RefreshMenuStates();
    EXPECT_EQ(log, (Log{"refresh menus", "invalidate"}));

    Log other;
    TKRCountedPtr<KFRecordingMenu> popUp;
    KFRecordingMenu::Create(other, false, popUp);
    popUp->AppendItem(Item("x").Get());
    popUp->BuildFromResource();
    EXPECT_TRUE(other.empty()) << "only a bar shown as a bar shows itself";
}

TEST_F(Menus, TheFactoryMakesTheBarOfItsCase)
{
    {
        // Factory and desktop are both present here, which shows their order: the factory is asked
        // first. The block ends both, and the next case starts without the factory.
        KFMemoryMenuBar::Factory factory;
        KFStandInDesktop desktop;
        TKRCountedPtr<TKRMenuBar> bar;
        KFCreateMenuBar(KFMainMenuBarKind, bar);
        EXPECT_EQ(bar.Get(), factory.Last(KFMainMenuBarKind)) << "an installed factory first";
    }
    {
        KFStandInDesktop desktop;
        TKRCountedPtr<TKRMenuBar> main, other;
        KFCreateMenuBar(KFMainMenuBarKind, main);
        KFCreateMenuBar(KFAuxiliaryMenuBarKind, other);
        // FromMenuBar gives null for a bar that is not a framework menu, so the kind is asserted
        // before the pointer is used.
        ASSERT_NE(TKFMenu::FromMenuBar(main), nullptr);
        ASSERT_NE(dynamic_cast<TKFMenuBar*>(TKFMenu::FromMenuBar(other)), nullptr);
        EXPECT_TRUE(TKFMenu::FromMenuBar(main)->IsShownAsBar());
        EXPECT_FALSE(TKFMenu::FromMenuBar(other)->IsShownAsBar());
    }
    // Both blocks have closed, so there is neither a factory nor a desktop at this point.
    TKRCountedPtr<TKRMenuBar> native;
    KFCreateMenuBar(KFMainMenuBarKind, native);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(TKFMenu::FromMenuBar(native), nullptr) << "no desktop: the platform's bar";
    EXPECT_EQ(TKFMenu::FromMenuBar(nullptr), nullptr);
}

// A part that records the commands it is given.
class CommandPart : public TKFLeafPart {
public:
    // Answering true marks the command as handled.
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    std::vector<int32_t> commands;
};

TEST_F(Menus, APartsContextualCMNUMenuPopsUpAndSendsTheChoice)
{
    ResourceFileBuilder builder;
    builder.Add(kMenuType, 500,
                MenuRecord(0, "Context", {{"Cut", 0, 0, 1202}, {"Copy", 0, 0, 1203}}, 0));
    MenuFile file(builder);
    ASSERT_NE(file.Get(), nullptr);
    Log log;
    TKRCountedPtr<KFRecordingMenu> menu;
    KFRecordingMenu::Create(log, false, menu);
    // The resource file is open and current here, which loading by id depends on.
    menu->LoadFromResource(500);
    ASSERT_EQ(menu->CountItems(), 2);
    TKRCountedPtr<CommandPart> part;
    TKRCountedPtrOut<CommandPart>(&part).AdoptNew(new CommandPart);

    TKRCountedPtr<TKFContextualMenuAction> action;
    KFNewContextualMenuAction(menu, part, TKRPoint(40, 50), action);
    action->DoIt();
    // Being the first entry, this also shows that loading the items opened no part.
    EXPECT_EQ(log.front(), "create notify 1 post 0");
    EXPECT_NE(std::find(log.begin(), log.end(), "place 40,50"), log.end());
    EXPECT_GE(menu->GetListIndex(), 0) << "registered while shown";
    // The action takes the second number as the command. The pair travels as an address inside an
    // integer parameter, so the array must still exist when the message is received.
    const int32_t chosen[2] = {1, 1203};
    action->ReceiveMessage(41, nullptr, reinterpret_cast<intptr_t>(chosen));
    EXPECT_EQ(action->GetChosenCommand(), 1203);
    // Choosing and sending are separate steps: the first action just keeps 1203, and this one
    // hands it to the part, once, and takes the menu off the list of registered bars.
    TKFFinishContextualMenuAction finish(part, action->GetChosenCommand(), action);
    finish.DoIt();
    EXPECT_EQ(part->commands, std::vector<int32_t>{1203});
    EXPECT_EQ(menu->GetListIndex(), -1);
}

} // namespace kfmenutest
