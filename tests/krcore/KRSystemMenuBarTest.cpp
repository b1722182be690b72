// Menu bars on native menus: built from 'CMNU' records, their shortcuts and texts, the
// items they refuse, submenus and their ids, and owner-drawn items.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "TWIN_KRMenuBar.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"
#include "support/KRDispatchWindow.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScriptedInput.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/KRTestDIB.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace {

using records::Bytes;

using MenuItem = records::MenuRecordItem;

// Every item enabled.
Bytes Cmnu(int16_t id, const std::string& title, const std::vector<MenuItem>& items)
{
    return records::MenuRecord(id, title, items, 0xFFFFFFFF);
}

// This is the menu id written inside the record, not the resource id the record is stored under.
// The File menu sits in 'CMNU' 6000, yet every lookup such as FindRecord uses 3.
constexpr int16_t FileMenu = 3;
constexpr int16_t RecentMenu = 1;
// Put in the key field of an item, this value says that the next field is the id of the submenu to
// open instead of leaving that item a plain command.
constexpr uint8_t Hierarchical = 27;

// Positions (0-based) of the main menu's items.
enum { New, SaveAll, Special, Separator, Recent, Far, Open, Delete };

// Builds the resource image that each fixture test opens. Besides the main menu it holds a menu
// that names itself, a pair that name each other, and a menu bar resource that the main build does
// not read.
std::vector<uint8_t> TestFile()
{
    ResourceFileBuilder b;
    // The wording of the prefixes is the program's; these only tell the groups apart.
    b.Add(FourCC("STR#"), 10000, KRStringListBytes({"C-", "CS-", "CA-", "CSA-"}));
    // The fields of an item are its text, its key code, a submenu id and a command. The codes
    // cover different prefix groups: 'N' takes the first prefix, 142 is 'N' plus 64 and takes the
    // second, and 1 takes the fourth. The command 70000 is there because it does not fit in 16
    // bits.
    b.Add(FourCC("CMNU"), 6000,
          Cmnu(FileMenu, "File",
               {{"&New", 'N', 0, 1010},
                {"Save All", 142, 0, 1040},
                {"Special", 1, 0, 1041},
                {"-", 0, 0, 0},
                {"Recent", Hierarchical, RecentMenu, 0},
                {"Far", 'F', 0, 70000},
                {"&Open", 'O', 0, 1020},
                {"Delete", 'D', 0, 1050}}));
    b.Add(FourCC("CMNU"), RecentMenu,
          Cmnu(RecentMenu, "Recent", {{"One", 0, 0, 1801}, {"Two", 0, 0, 1802}}));
    // The item that names menu 30 itself stands between two plain ones, so a test can see that
    // refusing it does not stop the build.
    b.Add(FourCC("CMNU"), 30,
          Cmnu(30, "Self",
               {{"Before", 0, 0, 1901}, {"Again", Hierarchical, 30, 0}, {"After", 0, 0, 1902}}));
    // Menus 40 and 41 form a loop of two. "Last" comes after the link back to 40, which shows
    // whether the rest of 41 is still built.
    b.Add(FourCC("CMNU"), 40, Cmnu(40, "A", {{"To B", Hierarchical, 41, 0}}));
    b.Add(FourCC("CMNU"), 41, Cmnu(41, "B", {{"To A", Hierarchical, 40, 0}, {"Last", 0, 0, 1903}}));
    b.Add(FourCC("CMNU"), 60,
          Cmnu(60, "Edit", {{"Cut", 'X', 0, 1103}, {"More", Hierarchical, 61, 0}}));
    b.Add(FourCC("CMNU"), 61, Cmnu(61, "More", {{"Deep", 0, 0, 1104}}));
    // Two big-endian 16-bit values, a count of one and the menu id 60. Menu 61 is not listed,
    // because it is reached through the "More" item of 60.
    b.Add(FourCC("MBAR"), 128, records::Cat({records::BE16(1), records::BE16(60)}));
    return b.Build();
}

std::wstring ItemText(HMENU menu, int position)
{
    // The buffer starts as zeros, so a position without text gives an empty string. The text comes
    // back whole, with the ampersand and the tab before the shortcut.
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    return text;
}

UINT State(HMENU menu, int position)
{
    // A position outside the menu gives -1, which has every flag set, so Greyed would answer true
    // for a missing item. For an item that opens a submenu the high byte holds the submenu's item
    // count, so only the low flags mean anything there.
    return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
}

bool Greyed(HMENU menu, int position) { return (State(menu, position) & MF_GRAYED) != 0; }

MSG KeyDown(HWND window, WPARAM key)
{
    MSG m = {};
    m.hwnd = window;
    m.message = WM_KEYDOWN;
    m.wParam = key;
    // A repeat count of one with the previous-state bit clear makes this a first press, not a
    // repeat from a key held down.
    m.lParam = 1;
    return m;
}

// Each test gets its own resource file, scripted key states and key window, but the main bar is
// global. A test therefore starts with BuildMainBar, and TearDown has to take the bar out of the
// global again.
class SystemMenuBars : public testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void SetUp() override
    {
        TKRString255 title("Frame");
        KRCreateMainFrameWindow(title, false, nullptr, false);
        ASSERT_NE(KRGetMainFrameWindow(), nullptr);
        fFile.reset(KROpenResourceImage(fTmp / "menus.rsrc", TestFile()));
        ASSERT_EQ(fFile->GetOpenError(), KRNoErr);
        ASSERT_NE(fWindow.Get(), nullptr);
        Classify(WM_KEYUP, 'Z'); // no key pending from an earlier test
    }
    void TearDown() override
    {
        // The global reference goes first and the fixture's own second, so the bar is released
        // before the resource file it was built from is closed.
        KRSetMainMenuBar(nullptr);
        fBar = nullptr;
        fFile.reset();
    }

    // The main bar as the application builds it.
    TWIN_KRMenuBar* BuildMainBar()
    {
        // RecreateMenuBar has to come first, since it gives the bar an empty menu and its two
        // built-in shortcuts, to which BuildFromResource then adds. The returned pointer is
        // borrowed from fBar and is null if the bar is of another class.
        KRNewMenuBar(true, &fBar);
        auto* bar = dynamic_cast<TWIN_KRMenuBar*>(fBar.Get());
        if (!bar)
            return nullptr;
        bar->RecreateMenuBar();
        bar->BuildFromResource();
        return bar;
    }
    HMENU Menu(TWIN_KRMenuBar* bar, int16_t id)
    {
        // The handle belongs to the record, so it stops being valid when the record is dropped.
        // Tests that check destruction fetch it beforehand.
        KRMenuRecord* record = bar->FindRecord(id);
        return record ? record->menu : nullptr;
    }
    TWIN_KRPlatformEvent Classify(UINT message, WPARAM wParam, HWND window = nullptr)
    {
        // Nothing is posted or dispatched. Constructing the event is what matches the key against
        // the shortcuts, using the scripted modifier keys at that moment. A null window stands for
        // the fixture's key window.
        MSG m = KeyDown(window ? window : fWindow.Get(), wParam);
        m.message = message;
        return TWIN_KRPlatformEvent(m, false);
    }

    // Members are destroyed in reverse order, so the folder outlives the file opened in it even if
    // a test ends early.
    KRTempFolder fTmp;
    std::unique_ptr<TKRResourceFile> fFile;
    TKRCountedPtr<TKRMenuBar> fBar;
    KRScriptedInput fInput;
    KRDispatchWindow fWindow{L"KRTestMenuKeyWindow"};
};

TEST_F(SystemMenuBars, TheMainBarIsBuiltFromItsResource)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    TKRCountedPtr<TKRMenuBar> main;
    KRGetMainMenuBar(&main);
    EXPECT_EQ(main.Get(), bar);
    EXPECT_FALSE(bar->AnswersFalse());

    HMENU top = bar->GetMenuHandle();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(GetMenuItemCount(top), 1);
    EXPECT_EQ(ItemText(top, 0), L"File");
    HMENU file = Menu(bar, FileMenu);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetSubMenu(top, 0), file);
    // This tells menus read by BuildFromResource from those installed later, whose records have 0
    // here. The refresh passes treat the two kinds differently.
    EXPECT_EQ(bar->FindRecord(FileMenu)->loaded, 1);
    EXPECT_EQ(bar->FindRecord(FileMenu)->position, 0);

    // The separator and the refused "Far" item count too, which keeps the positions in the enum in
    // step with the menu.
    ASSERT_EQ(bar->CountItems(FileMenu), 8);
    EXPECT_EQ(ItemText(file, New), L"&New\tC-N");
    EXPECT_EQ(ItemText(file, SaveAll), L"Save All\tCS-N");
    EXPECT_EQ(ItemText(file, Special), L"Special\tCSA-A");
    EXPECT_EQ(ItemText(file, Open), L"&Open\tC-O");
    EXPECT_EQ(GetMenuItemID(file, New), 1010u);
    EXPECT_NE(State(file, Separator) & MF_SEPARATOR, 0u);

    // The submenu item opens the menu of its own record, read from its own 'CMNU'.
    HMENU recent = Menu(bar, RecentMenu);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(GetSubMenu(file, Recent), recent);
    EXPECT_EQ(ItemText(file, Recent), L"Recent");
    EXPECT_EQ(bar->CountItems(RecentMenu), 2);
    EXPECT_EQ(ItemText(recent, 1), L"Two");
    // The submenu has a full record of its own although the bar shows a single item, so lookups by
    // id work for nested menus as well.
    EXPECT_EQ(bar->FindRecord(RecentMenu)->detached, 1);

    // The items of the menus read with the main resource start enabled.
    for (int i : {New, SaveAll, Special, Recent, Open})
        EXPECT_FALSE(Greyed(file, i)) << i;
    // Shortcuts are stored with the raw code from the record, not the character it stands for, so
    // "Save All" is looked for as 142. 'F' is left out because its item has a command that cannot
    // be sent.
    for (int key : std::vector<int>{'N', 142, 1, 'O', 'D'}) {
        bool found = false;
        for (uint32_t i = 0; i < bar->GetShortcuts().GetCount(); ++i)
            found |= bar->GetShortcuts()[i].modifier == KRShortcutCharacterCode &&
                     bar->GetShortcuts()[i].key == key;
        EXPECT_TRUE(found) << key;
    }
}

TEST_F(SystemMenuBars, ACommandBeyondSixteenBitsIsGreyedAndSendsNothing)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    HMENU file = Menu(bar, FileMenu);
    EXPECT_EQ(ItemText(file, Far), L"Far");
    // The item stays visible but carries command 0 in place of a cut-down number, and 0 counts as
    // no command in the lookups.
    EXPECT_EQ(GetMenuItemID(file, Far), 0u);
    EXPECT_TRUE(Greyed(file, Far));
    // 70000 keeps 4464 in its low bits: no item and no shortcut may send that.
    EXPECT_EQ(GetMenuState(bar->GetMenuHandle(), 4464, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(KRFindShortcut(4464), nullptr);
    EXPECT_EQ(KRFindShortcut(70000 & 0xFFFF), nullptr);
    // The first pass greys items and the second enables those of the loaded menus, so the order
    // matters. "New" comes back enabled after both, which shows that "Far" was skipped on purpose
    // and not just missed.
    bar->RefreshItemStates();
    bar->RefreshMenuStates();
    EXPECT_TRUE(Greyed(file, Far)) << "the enabling passes leave it greyed";
    EXPECT_FALSE(Greyed(file, New));

    // Kind 5 is what a matched shortcut gives. Here the key-down must pass through as an ordinary
    // key message, as the item's key was not registered.
    fInput.keysDown = {VK_CONTROL};
    TWIN_KRPlatformEvent e = Classify(WM_KEYDOWN, 'F');
    EXPECT_NE(e.kind, 5u);
    EXPECT_EQ(e.record.message, static_cast<UINT>(WM_KEYDOWN));

    // Given to the menu object directly, the same.
    TKRCountedPtr<TKRMenu> menu;
    bar->GetSubMenu(RecentMenu, &menu);
    ASSERT_NE(menu.Get(), nullptr);
    TKRMenuItemInfo beyond;
    beyond.name = "Far too";
    beyond.command = 70000;
    // An index of -1 appends, so the new item lands at position 2 behind "One" and "Two".
    menu->InsertItem(beyond, -1);
    HMENU recent = Menu(bar, RecentMenu);
    EXPECT_EQ(ItemText(recent, 2), L"Far too");
    EXPECT_EQ(GetMenuItemID(recent, 2), 0u);
    EXPECT_TRUE(Greyed(recent, 2));
}

// One row of the table below. The keys are those held down while the message arrives, and the key
// is the one the message itself reports.
struct ShortcutCase {
    const char* name;
    std::set<int32_t> keys;
    WPARAM key;
    uint32_t command; // 0: no match
};

TEST_F(SystemMenuBars, KeyDownsMatchTheShortcutsOfEnabledCommands)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    // This is done before the loop so that the Control+D row finds a registered shortcut whose
    // command is disabled, and must give no match.
    bar->EnableCommand(1050, false);
    const ShortcutCase cases[] = {
        {"Control+N", {VK_CONTROL}, 'N', 1010},
        {"Control+Shift+N", {VK_CONTROL, VK_SHIFT}, 'N', 1040},
        {"Control+Shift+Alt+A", {VK_CONTROL, VK_SHIFT, VK_MENU}, 'A', 1041},
        {"Control+O", {VK_CONTROL}, 'O', 1020},
        {"N alone", {}, 'N', 0},
        {"Shift+N", {VK_SHIFT}, 'N', 0},
        {"Control+Alt+N", {VK_CONTROL, VK_MENU}, 'N', 0},
        {"Control+A", {VK_CONTROL}, 'A', 0},
        {"Control+D, disabled", {VK_CONTROL}, 'D', 0},
        {"Control itself", {VK_CONTROL}, VK_CONTROL, 0},
        {"Shift itself", {VK_CONTROL, VK_SHIFT}, VK_SHIFT, 0},
        {"Alt itself", {VK_CONTROL, VK_MENU}, VK_MENU, 0},
    };
    for (const ShortcutCase& c : cases) {
        // The held keys have to be set before the event is made, because its constructor does the
        // matching.
        fInput.keysDown = c.keys;
        TWIN_KRPlatformEvent e = Classify(WM_KEYDOWN, c.key);
        // The key-up clears the pending key, so each row starts as a fresh press even when it uses
        // the same key as the row before.
        Classify(WM_KEYUP, c.key);
        // A match rewrites the message into a WM_COMMAND with the command in wParam and 0x10000 in
        // lParam, and turns default processing off. The commands of this table fit in 16 bits, so
        // the high word of wParam stays zero.
        if (c.command) {
            EXPECT_EQ(e.kind, 5u) << c.name;
            EXPECT_EQ(e.command, c.command) << c.name;
            EXPECT_EQ(e.defaultProcessing, 0) << c.name;
            EXPECT_EQ(e.record.message, static_cast<UINT>(WM_COMMAND)) << c.name;
            EXPECT_EQ(e.record.wParam, c.command) << c.name;
            EXPECT_EQ(e.record.lParam, 0x10000) << c.name;
        } else {
            EXPECT_NE(e.kind, 5u) << c.name;
            EXPECT_NE(e.record.message, static_cast<UINT>(WM_COMMAND)) << c.name;
        }
    }
    // Enabled again, its shortcut works again; an unregistered bar's shortcuts never do.
    bar->EnableCommand(1050, true);
    fInput.keysDown = {VK_CONTROL};
    EXPECT_EQ(Classify(WM_KEYDOWN, 'D').command, 1050u);
    Classify(WM_KEYUP, 'D');
    // The bar still exists and fBar still holds it. Taking it off the register is enough to keep
    // its shortcuts out of the search.
    KRRegisterMenuBar(bar, false);
    EXPECT_NE(Classify(WM_KEYDOWN, 'N').kind, 5u);
    Classify(WM_KEYUP, 'N');
}

TEST_F(SystemMenuBars, ControlF4ClosesADocumentThatNoMenuNames)
{
    // A bar has to exist although no menu names these keys, since Control+F4 and Control+F6 are
    // among the shortcuts that each bar brings itself.
    ASSERT_NE(BuildMainBar(), nullptr);
    TKRWindowInfo info;
    info.kind = 3;
    info.title = "doc";
    info.bounds = TKRRect(10, 10, 200, 150);
    info.initiallyVisible = 1;
    std::unique_ptr<TKRPlatformWindow> document(KRNewPlatformWindow(info));
    ASSERT_TRUE(document && document->IsCreated());
    HWND child = static_cast<HWND>(document->GetNativeHandle());

    fInput.keysDown = {VK_CONTROL};
    TWIN_KRPlatformEvent close = Classify(WM_KEYDOWN, VK_F4, child);
    Classify(WM_KEYUP, VK_F4, child);
    EXPECT_EQ(close.kind, 5u);
    EXPECT_EQ(close.command, static_cast<uint32_t>(SC_CLOSE));
    EXPECT_EQ(close.record.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(close.window, static_cast<void*>(document.get()));
    // The enabled check answers false for a command without a menu item, yet the key worked above.
    // The bar's own keys must therefore not depend on that check, or documents could not be closed
    // from the keyboard.
    EXPECT_FALSE(KRIsCommandEnabled(SC_CLOSE)) << "no menu holds it";

    // Sent to the client, the key goes to the active document.
    ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(KRGetMDIClient(), WM_MDIGETACTIVE, 0, 0)), child);
    // The message names the client, but the record must end up with the document's handle, since
    // that is the window the system command acts on.
    TWIN_KRPlatformEvent next = Classify(WM_KEYDOWN, VK_F6, KRGetMDIClient());
    Classify(WM_KEYUP, VK_F6, KRGetMDIClient());
    EXPECT_EQ(next.kind, 5u);
    EXPECT_EQ(next.command, static_cast<uint32_t>(SC_NEXTWINDOW));
    EXPECT_EQ(next.record.hwnd, child);

    fInput.keysDown = {};
    EXPECT_NE(Classify(WM_KEYDOWN, VK_F4, child).kind, 5u) << "F4 alone";
    Classify(WM_KEYUP, VK_F4, child);
}

TEST_F(SystemMenuBars, CommandTextsAndLookups)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    TKRString255 text;
    // Asked for by command, the text loses its ampersand and everything from the tab on, so
    // "&Open\tC-O" comes back as "Open".
    EXPECT_TRUE(bar->GetCommandText(1020, text));
    EXPECT_STREQ(text.GetCString(), "Open");
    EXPECT_TRUE(KRGetCommandText(1010, text));
    EXPECT_STREQ(text.GetCString(), "New");
    // Bit 15 names the item by menu and 1-based index; its text comes as it is.
    EXPECT_TRUE(bar->GetCommandText(0x8000 | (FileMenu << 8) | (Open + 1), text));
    // The code works out as 0x8307: bit 15, menu 3 in the next bits and item 7 in the low byte.
    // "Open" is at position 6, hence index 7.
    EXPECT_STREQ(text.GetCString(), "&Open\tC-O");
    // A known value goes in first to show that a failed lookup returns false and leaves the
    // caller's text alone.
    text = "kept";
    EXPECT_FALSE(bar->GetCommandText(0x8000 | (FileMenu << 8) | 99, text));
    EXPECT_FALSE(bar->GetCommandText(9999, text));
    EXPECT_FALSE(bar->GetCommandText(70000, text)) << "not the text of another command";
    EXPECT_STREQ(text.GetCString(), "kept");

    // The values start at 7 because a failed search must set both to 0. Unlike GetCommandText, it
    // does write its results on failure.
    int16_t menuId = 7, index = 7;
    EXPECT_FALSE(bar->FindCommand(9999, menuId, index));
    EXPECT_EQ(menuId, 0);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(bar->FindCommand(1020, menuId, index));
    EXPECT_EQ(menuId, FileMenu);
    EXPECT_EQ(index, Open + 1);
    EXPECT_TRUE(bar->FindCommand(1802, menuId, index));
    EXPECT_EQ(menuId, RecentMenu);
    EXPECT_EQ(index, 2);

    int32_t command = 0;
    EXPECT_TRUE(bar->GetItemCommand(FileMenu, New + 1, command));
    EXPECT_EQ(command, 1010);
    EXPECT_FALSE(bar->GetItemCommand(FileMenu, Recent + 1, command)) << "it opens a submenu";
    EXPECT_FALSE(bar->GetItemCommand(999, 1, command));
    EXPECT_EQ(bar->CountItems(999), 0);

    // A new text keeps the item's shortcut and its state.
    bar->SetCommandState(1020, false, true);
    // The new text is given without a shortcut. The bar adds the tab part again from the item's
    // key, and the greyed and checked flags set just before must survive the change.
    bar->SetCommandText(1020, TKRString255("Open Again"));
    HMENU file = Menu(bar, FileMenu);
    EXPECT_EQ(ItemText(file, Open), L"Open Again\tC-O");
    EXPECT_EQ(State(file, Open) & (MF_GRAYED | MF_CHECKED),
              static_cast<UINT>(MF_GRAYED | MF_CHECKED));
    // Two answers come back: the result says enabled, and this flag says whether the command was
    // found at all. Command 1020 is found but disabled, 4242 is not found, and both return false.
    bool exists = false;
    EXPECT_FALSE(bar->IsCommandEnabled(1020, exists));
    EXPECT_TRUE(exists);
    EXPECT_TRUE(bar->IsCommandEnabled(1801, exists)) << "found in a submenu";
    EXPECT_TRUE(exists);
    EXPECT_FALSE(bar->IsCommandEnabled(4242, exists));
    EXPECT_FALSE(exists);
    // Separators and refused items all carry id 0, so a search for 0 that succeeded would answer
    // for an item that cannot be chosen.
    EXPECT_FALSE(bar->IsCommandEnabled(0, exists)) << "separators are no command";
    EXPECT_FALSE(exists);
}

TEST_F(SystemMenuBars, TheRefreshPassesGreyEverythingThenEnableLoadedMenusAndSubmenus)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    // This adds the "Edit" menu beside "File" by the other route, so its record is not marked as
    // loaded. The two passes below can then be compared on both kinds of menu.
    ASSERT_EQ(KRInstallMenuBarResource(bar, 128, 10000), KRNoErr);
    HMENU top = bar->GetMenuHandle();
    ASSERT_EQ(GetMenuItemCount(top), 2);
    EXPECT_EQ(ItemText(top, 1), L"Edit");
    HMENU edit = Menu(bar, 60);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(bar->FindRecord(60)->loaded, 0);
    EXPECT_EQ(ItemText(edit, 0), L"Cut\tC-X");

    // The item is enabled and checked beforehand so that the first pass has both a state and a
    // mark to clear.
    bar->SetCommandState(1103, true, true);
    KRRefreshAllItemStates();
    HMENU file = Menu(bar, FileMenu);
    for (HMENU menu : {file, edit})
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            EXPECT_TRUE(Greyed(menu, i)) << i;
            EXPECT_EQ(State(menu, i) & MF_CHECKED, 0u) << i;
        }
    // The second pass enables the items of loaded menus and the items that open a submenu. "Cut"
    // is neither, so it stays greyed until something else enables it.
    KRRefreshAllMenuStates();
    EXPECT_TRUE(Greyed(edit, 0)) << "Cut waits for a responder";
    EXPECT_FALSE(Greyed(edit, 1)) << "an item that opens a submenu";
    EXPECT_FALSE(Greyed(file, New)) << "the main resource's menu";
    EXPECT_FALSE(Greyed(Menu(bar, RecentMenu), 0)) << "read while the main resource was";
}

TEST_F(SystemMenuBars, RemovingASubmenuItemFreesItsIdAndADetachedMenuItsRecords)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    HMENU file = Menu(bar, FileMenu);
    HMENU recent = Menu(bar, RecentMenu);
    ASSERT_NE(recent, nullptr);
    EXPECT_NE(KRFindFreeMenuId(), RecentMenu);

    // Indices given to the bar count from 1 while the enum counts from 0, hence the added one.
    // After the removal the same position holds the next item, "Far".
    bar->RemoveItem(FileMenu, Recent + 1);
    EXPECT_EQ(bar->CountItems(FileMenu), 7);
    EXPECT_EQ(ItemText(file, Recent), L"Far");
    // Removing the item that opened it also drops the submenu's record and destroys its handle.
    // The id must be freed with them, or the insertion below could not take it again.
    EXPECT_EQ(bar->FindRecord(RecentMenu), nullptr);
    EXPECT_FALSE(IsMenu(recent));
    EXPECT_EQ(KRFindFreeMenuId(), RecentMenu);

    // -1 takes that id, and the id's own 'CMNU' fills the new submenu.
    EXPECT_EQ(bar->InsertMenuFromResource(FileMenu, TKRString255("Again"), -1, 0), RecentMenu);
    EXPECT_EQ(ItemText(file, 0), L"Again");
    EXPECT_EQ(GetSubMenu(file, 0), Menu(bar, RecentMenu));
    EXPECT_EQ(bar->CountItems(RecentMenu), 2);
    // An unknown parent menu gives -1, so a caller has to check the result before using it as an
    // id.
    EXPECT_EQ(bar->InsertMenuFromResource(999, TKRString255("Nowhere"), -1, 0), -1);

    // A plain item goes by position; an index outside the menu changes nothing.
    bar->RemoveItem(FileMenu, 99);
    // Indices start at 1, so 0 is as far outside as 99. The count is still 8, which is the seven
    // items left earlier plus "Again".
    bar->RemoveItem(FileMenu, 0);
    EXPECT_EQ(bar->CountItems(FileMenu), 8);
    bar->RemoveItem(FileMenu, 2); // "&New", now second
    EXPECT_EQ(ItemText(file, 1), L"Save All\tCS-N");
}

TEST_F(SystemMenuBars, ItemRecordsGoWithTheirItems)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    KRMenuRecord* record = bar->FindRecord(FileMenu);
    ASSERT_NE(record, nullptr);
    // The item records are handed to the menu record and not deleted here. Once item 1 has been
    // removed, the test no longer uses the first one.
    auto* first = new KRMenuItemRecord;
    auto* second = new KRMenuItemRecord;
    // The list of item records can be shorter than the menu, here two records for eight items.
    // Appending and then inserting at index 1 leaves "first" before "second".
    record->InsertItem(second, -1);
    record->InsertItem(first, 1);
    EXPECT_EQ(record->GetItem(1), first);
    EXPECT_EQ(record->GetItem(2), second);
    EXPECT_EQ(record->GetItem(3), nullptr);
    // The item and its record go together, so "second" moves up to index 1. If just the menu item
    // went, later records would belong to the wrong items.
    bar->RemoveItem(FileMenu, 1);
    EXPECT_EQ(record->GetItem(1), second);
    bar->RemoveItem(FileMenu, 5); // beyond the item records: only the menu item goes
    EXPECT_EQ(record->GetItem(1), second);
    EXPECT_EQ(record->items.GetCount(), 1u);
}

TEST_F(SystemMenuBars, MenusThatNameThemselvesBuildAndGoWithoutRecursion)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    // The build of menu 30 meets its own id while it is still under way. That one item is left
    // without a submenu, with command 0 and greyed, and the build goes on to "After".
    EXPECT_EQ(bar->InsertMenuFromResource(FileMenu, TKRString255("Self"), 30, -1), 30);
    HMENU self = Menu(bar, 30);
    ASSERT_EQ(GetMenuItemCount(self), 3) << "the rest of the menu is built";
    EXPECT_EQ(ItemText(self, 1), L"Again");
    EXPECT_EQ(GetSubMenu(self, 1), nullptr);
    EXPECT_EQ(GetMenuItemID(self, 1), 0u);
    EXPECT_TRUE(Greyed(self, 1));
    EXPECT_EQ(ItemText(self, 2), L"After");

    // Building A reads B for its first item. B's link back to A is refused since A already
    // contains B, so the nesting ends after one level.
    EXPECT_EQ(bar->InsertMenuFromResource(FileMenu, TKRString255("Pair"), 40, -1), 40);
    HMENU a = Menu(bar, 40);
    HMENU b = Menu(bar, 41);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetSubMenu(a, 0), b);
    EXPECT_EQ(GetSubMenu(b, 0), nullptr);
    EXPECT_TRUE(Greyed(b, 0));
    EXPECT_EQ(ItemText(b, 1), L"Last");
    // Asked afterwards to put A inside B, the bar refuses the same way.
    EXPECT_EQ(bar->InsertMenuFromResource(41, TKRString255("Loop"), 40, -1), -1);
    // The call returned -1, but a greyed item was still added, so B goes from two items to three.
    // The count alone does not show whether a submenu was put in.
    EXPECT_EQ(GetMenuItemCount(b), 3);
    EXPECT_EQ(GetSubMenu(b, 2), nullptr);
    EXPECT_TRUE(Greyed(b, 2));
    // This pass enables items that open a submenu. A refused item has none and carries command 0,
    // so it must not be taken for one of them.
    bar->RefreshMenuStates();
    EXPECT_TRUE(Greyed(b, 2)) << "refused items stay greyed";

    // The count serves as the 1-based index of the last item. Removing it takes A and, through A,
    // also B with its record.
    bar->RemoveItem(FileMenu, bar->CountItems(FileMenu)); // "Pair" with A and B
    EXPECT_FALSE(IsMenu(a));
    EXPECT_FALSE(IsMenu(b));
    EXPECT_EQ(bar->FindRecord(41), nullptr);
    // Both references have to go before the bar is destroyed, so the check on the handle would
    // fail if one were still held.
    KRSetMainMenuBar(nullptr);
    fBar = nullptr; // the bar and every menu it holds go
    EXPECT_FALSE(IsMenu(self));
}

TEST_F(SystemMenuBars, AnAdoptedMenuOutlivesTheBarAndKeepsItsOwnItems)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    HMENU own = CreatePopupMenu();
    AppendMenuW(own, MF_STRING, 2001, L"System one");
    AppendMenuW(own, MF_STRING, 2002, L"System two");
    // Adoption needs both a bar and a menu and gives -1 without either. The refused calls leave
    // the menu usable for the one that succeeds.
    EXPECT_EQ(KRAdoptMenu(bar, nullptr, 9), -1);
    EXPECT_EQ(KRAdoptMenu(nullptr, own, 9), -1);
    ASSERT_EQ(KRAdoptMenu(bar, own, 9), 9);
    KRMenuRecord* record = bar->FindRecord(9);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owned, 0);
    // The menu had two items when it was adopted, so the bar's own items begin at position 2. The
    // refresh pass starts there and leaves the first two alone.
    EXPECT_EQ(record->firstOwnItem, 2);
    EXPECT_TRUE(bar->GetMenuFlag(9));
    // Destroying a Windows menu also destroys the submenus attached to it. With the adopted menu
    // hanging from the bar, the bar must detach it before its own handle goes, or the checks at
    // the end would find it gone.
    AppendMenuW(bar->GetMenuHandle(), MF_POPUP, reinterpret_cast<UINT_PTR>(own), L"Window");

    bar->InsertItemInMenu(9, TKRString255("Mine"), -1, 1500, 0);
    bar->InsertItemInMenu(9, TKRString255("-"), -1, 0, 0);
    ASSERT_EQ(GetMenuItemCount(own), 4);
    EXPECT_NE(State(own, 3) & MF_SEPARATOR, 0u);
    bar->RefreshItemStates();
    EXPECT_FALSE(Greyed(own, 0)) << "not the bar's";
    EXPECT_FALSE(Greyed(own, 1));
    EXPECT_TRUE(Greyed(own, 2));
    // Without a first own item a self-managed menu is left alone entirely.
    bar->SetMenuFlag(FileMenu, true);
    // The item is enabled first, because a pass that greyed it despite the flag would otherwise go
    // unseen.
    bar->EnableCommand(1010, true);
    bar->RefreshItemStates();
    EXPECT_FALSE(Greyed(Menu(bar, FileMenu), New));
    EXPECT_TRUE(bar->GetMenuFlag(FileMenu));
    bar->SetMenuFlag(FileMenu, false);
    EXPECT_FALSE(bar->GetMenuFlag(FileMenu));

    KRSetMainMenuBar(nullptr);
    fBar = nullptr;
    EXPECT_TRUE(IsMenu(own));
    EXPECT_EQ(GetMenuItemCount(own), 4);
    EXPECT_EQ(ItemText(own, 0), L"System one");
    // The bar does not own an adopted menu, so the test that created it has to destroy it.
    DestroyMenu(own);
}

TEST_F(SystemMenuBars, AMenuObjectWorksOnItsRecordWhileTheBarHoldsIt)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    TKRCountedPtr<TKRMenu> menu;
    bar->GetSubMenu(999, &menu);
    EXPECT_EQ(menu.Get(), nullptr);
    bar->GetSubMenu(RecentMenu, &menu);
    ASSERT_NE(menu.Get(), nullptr);
    HMENU recent = Menu(bar, RecentMenu);

    TKRMenuItemInfo item;
    item.name = "Three";
    item.command = 1803;
    menu->InsertItem(item, -1);
    // The separator goes in at 0, ahead of everything, so the menu reads separator, "One", "Two",
    // "Three".
    TKRMenuItemInfo line;
    line.name = "-";
    line.isSeparator = 1;
    menu->InsertItem(line, 0);
    ASSERT_EQ(GetMenuItemCount(recent), 4);
    EXPECT_NE(State(recent, 0) & MF_SEPARATOR, 0u);
    EXPECT_EQ(ItemText(recent, 3), L"Three");
    EXPECT_EQ(GetMenuItemID(recent, 3), 1803u);
    // Checking and enabling count from 1, whereas InsertItem counts from 0. Index 4 is therefore
    // "Three" at position 3, and index 2 is "One" at position 1.
    menu->CheckItem(4, true);
    menu->EnableItem(2, false);
    EXPECT_NE(State(recent, 3) & MF_CHECKED, 0u);
    EXPECT_TRUE(Greyed(recent, 1));
    menu->EnableItem(2, true);
    EXPECT_FALSE(Greyed(recent, 1));

    // Insertion is 0-based here too, with -1 meaning the end. The menu becomes separator,
    // separator, "One", "Two", "Three", separator, and the call for the unknown menu 999 adds
    // nothing.
    bar->InsertSeparator(RecentMenu, -1);
    bar->InsertSeparator(RecentMenu, 1);
    bar->InsertSeparator(999, -1);
    ASSERT_EQ(GetMenuItemCount(recent), 6);
    EXPECT_NE(State(recent, 1) & MF_SEPARATOR, 0u);
    EXPECT_NE(State(recent, 5) & MF_SEPARATOR, 0u);
    EXPECT_EQ(ItemText(recent, 2), L"One");

    // Once the bar has dropped the record the object does nothing.
    bar->RecreateMenuBar();
    // The test still holds the menu object after its record and handle are gone. Its calls have to
    // notice this and return without touching the destroyed menu.
    EXPECT_EQ(bar->CountRecords(), 0u);
    EXPECT_FALSE(IsMenu(recent));
    menu->InsertItem(item, -1);
    menu->CheckItem(1, true);

    // A menu object made on its own has no record from the start, and must take the same calls
    // without doing anything.
    TKRCountedPtr<TKRMenu> none;
    KRNewMenu(&none);
    ASSERT_NE(none.Get(), nullptr);
    none->InsertItem(item, -1);
    none->EnableItem(1, false);
}

TEST_F(SystemMenuBars, ARecreatedMainBarTakesTheOldBarsHandleAndKeepsItsBitmapItems)
{
    TWIN_KRMenuBar* first = BuildMainBar();
    ASSERT_NE(first, nullptr);
    HMENU handle = first->GetMenuHandle();
    HMENU oldFile = Menu(first, FileMenu);
    // What Windows adds while a document is maximized: its icon first, buttons last.
    HBITMAP icon = CreateBitmap(16, 16, 1, 1, nullptr);
    InsertMenuW(handle, 0, MF_BYPOSITION | MF_BITMAP, 61440, reinterpret_cast<LPCWSTR>(icon));
    AppendMenuW(handle, MF_BITMAP, SC_CLOSE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_CLOSE));
    ASSERT_EQ(GetMenuItemCount(handle), 3);

    TKRCountedPtr<TKRMenuBar> made;
    // The first bar is still alive through fBar, so for a while there are two. The handle moves
    // when RecreateMenuBar runs, not when the second bar is made.
    KRNewMenuBar(true, &made);
    auto* second = dynamic_cast<TWIN_KRMenuBar*>(made.Get());
    ASSERT_NE(second, nullptr);
    second->RecreateMenuBar();
    EXPECT_EQ(second->GetMenuHandle(), handle);
    EXPECT_EQ(first->GetMenuHandle(), nullptr);
    EXPECT_EQ(first->CountRecords(), 0u);
    EXPECT_FALSE(IsMenu(oldFile));
    // The emptied bar keeps the two bitmap items and loses "File". The build then has to insert
    // between them, because the document's icon belongs first and its buttons last.
    ASSERT_EQ(GetMenuItemCount(handle), 2);
    second->BuildFromResource();
    ASSERT_EQ(GetMenuItemCount(handle), 3);
    EXPECT_NE(State(handle, 0) & MF_BITMAP, 0u);
    EXPECT_EQ(ItemText(handle, 1), L"File");
    EXPECT_NE(State(handle, 2) & MF_BITMAP, 0u);
    TKRCountedPtr<TKRMenuBar> main;
    KRGetMainMenuBar(&main);
    EXPECT_EQ(main.Get(), second);
    // The second bar is held by the global, by "main" and by "made", so all three are cleared
    // before the handle can be gone. The first bar no longer has a handle to destroy.
    KRSetMainMenuBar(nullptr);
    main = nullptr;
    made = nullptr;
    EXPECT_FALSE(IsMenu(handle));
    // Windows does not delete a bitmap with the menu that shows it, so this is done here, after
    // the menu is gone.
    DeleteObject(icon);

    // A bar that is not the main one starts again from an empty menu.
    TKRCountedPtr<TKRMenuBar> plain;
    KRNewMenuBar(false, &plain);
    auto* other = dynamic_cast<TWIN_KRMenuBar*>(plain.Get());
    other->RecreateMenuBar();
    ASSERT_NE(other->GetMenuHandle(), nullptr);
    EXPECT_EQ(GetMenuItemCount(other->GetMenuHandle()), 0);
    other->BuildFromResource(); // only the main bar reads the main resource
    EXPECT_EQ(GetMenuItemCount(other->GetMenuHandle()), 0);
    // These are the bar's own Control+F4 and Control+F6, which a bar gets even when it reads no
    // menus.
    EXPECT_EQ(other->GetShortcuts().GetCount(), 2u);
}

TEST_F(SystemMenuBars, RebuildingKeepsOneShortcutPerItemAndTheBarsOwnKeys)
{
    TWIN_KRMenuBar* bar = BuildMainBar();
    ASSERT_NE(bar, nullptr);
    // The count is the measure for the rebuild below. Without clearing in RecreateMenuBar, the
    // five item keys would be there twice after the second build.
    const uint32_t built = bar->GetShortcuts().GetCount();
    EXPECT_EQ(built, 2u + 5u); // Control+F4, Control+F6 and five item keys
    EXPECT_EQ(bar->GetShortcuts()[0].command, static_cast<uint16_t>(SC_CLOSE));
    EXPECT_EQ(bar->GetShortcuts()[1].command, static_cast<uint16_t>(SC_NEXTWINDOW));
    bar->RecreateMenuBar();
    EXPECT_EQ(bar->GetShortcuts().GetCount(), 2u);
    bar->BuildFromResource();
    EXPECT_EQ(bar->GetShortcuts().GetCount(), built);
    EXPECT_EQ(bar->CountItems(FileMenu), 8);
}

TEST_F(SystemMenuBars, ADamagedMainResourceIsRefusedAndTheNextBuildIsNotLoading)
{
    ResourceFileBuilder b;
    // This file is opened after the fixture's and uses the same id, so its broken record is found
    // in place of the whole one.
    b.Add(FourCC("CMNU"), 6000, {0x00, 0x03, 0x00}); // a header cut short
    std::unique_ptr<TKRResourceFile> damaged(KROpenResourceImage(fTmp / "cut.rsrc", b.Build()));
    KRNewMenuBar(true, &fBar);
    auto* bar = dynamic_cast<TWIN_KRMenuBar*>(fBar.Get());
    bar->RecreateMenuBar();
    try {
        bar->BuildFromResource();
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }
    // Closing the damaged file uncovers the fixture's resources again. The install after it shows
    // that the exception left the bar usable.
    damaged.reset();
    ASSERT_EQ(KRInstallMenuBarResource(bar, 128, 10000), KRNoErr);
    ASSERT_NE(bar->FindRecord(60), nullptr);
    EXPECT_EQ(bar->FindRecord(60)->loaded, 0) << "the loading flag ended with the exception";
}

TEST(ShortcutCodes, GroupsAndCharacters)
{
    struct Case {
        uint8_t code;
        int32_t group;
        char character;
    };
    // The codes go in steps of 64. From 32 to 95 a code is its own character, and the next groups
    // subtract 64, 128 and 192: 142 gives 78, 'N', and 255 gives 63, '?'. The low codes share
    // group 4 and add 64, so 1 gives 'A' and 31 gives '_'.
    const Case cases[] = {{'N', 1, 'N'}, {32, 1, ' '},  {95, 1, '_'},  {142, 2, 'N'},
                          {96, 2, ' '},  {206, 3, 'N'}, {160, 3, ' '}, {224, 4, ' '},
                          {255, 4, '?'}, {1, 4, 'A'},   {26, 4, 'Z'},  {31, 4, '_'}};
    for (const Case& c : cases) {
        EXPECT_EQ(KRShortcutGroup(c.code), c.group) << int(c.code);
        EXPECT_EQ(KRShortcutCharacter(c.code), uint16_t(c.character)) << int(c.code);
    }
}

// ---- Owner-drawn items into a memory device context

double DistanceToSegment(double x, double y, double x0, double y0, double x1, double y1)
{
    // The point is projected on the line and the result clamped to the ends. For (5, 7) and the
    // first stroke t is 6 / 18, the nearest point is (4, 8) and the distance about 1.41. A segment
    // of no length would divide by zero, so the ends must differ.
    const double dx = x1 - x0, dy = y1 - y0;
    double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

// How far a pixel lies from the check mark's two lines.
double DistanceToMark(int x, int y)
{
    return std::min(DistanceToSegment(x, y, 3, 7, 6, 10), DistanceToSegment(x, y, 6, 10, 9, 3));
}

// Draws items into a bitmap in memory, so the results can be read pixel by pixel without a menu on
// the screen.
class OwnerDrawnItems : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fImage.IsValid());
        fDC = fImage.GetDC();
        SetText("Open\tC-O");
    }

    void SetText(const std::string& text)
    {
        // The item data is a length byte followed by the characters, without a terminator. A text
        // may therefore have at most 255 characters, which is also what the buffer holds.
        fData[0] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), fData + 1);
    }
    DRAWITEMSTRUCT Item(UINT state)
    {
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_MENU;
        item.itemState = state;
        item.hDC = fDC;
        item.rcItem = {0, 0, Width, Height};
        // The item points at the fixture's buffer and takes no copy, so a later SetText changes
        // what an existing item draws.
        item.itemData = reinterpret_cast<ULONG_PTR>(fData);
        return item;
    }
    COLORREF Pixel(int x, int y) const
    {
        // The bitmap keeps red in the high byte and blue in the low one, while a COLORREF has them
        // the other way round.
        const uint32_t p = fImage.Pixel(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int CountInBox(int left, int top, int right, int bottom, COLORREF color) const
    {
        // All four edges of the box are included, and a pixel counts if its colour is exactly the
        // one asked for. Blended edges of smoothed glyphs are left out.
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += Pixel(x, y) == color;
        return n;
    }

    static constexpr int Width = 120;
    static constexpr int Height = 18;
    KRTestDIB fImage{Width, Height, 0};
    HDC fDC = nullptr;
    uint8_t fData[256] = {};
};

TEST_F(OwnerDrawnItems, TheWidthIsBothTextsAndRoomForTheMark)
{
    ASSERT_NE(KRMenuFont(), nullptr);
    EXPECT_EQ(KRMenuFont(), KRMenuFont()) << "made once";
    // The expected widths are measured with the same font the drawing code uses, and the old font
    // is put back before that code runs.
    HGDIOBJ old = SelectObject(fDC, KRMenuFont());
    SIZE label = {}, shortcut = {};
    GetTextExtentPoint32W(fDC, L"Open", 4, &label);
    GetTextExtentPoint32W(fDC, L"C-O", 3, &shortcut);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(fDC, &metrics);
    SelectObject(fDC, old);
    ASSERT_GT(label.cx, 0);

    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemData = reinterpret_cast<ULONG_PTR>(fData);
    KRMeasureMenuItem(&measure);
    // The tab itself adds nothing to the width: the two parts are measured apart, and a fixed 24
    // pixels come on top. Those 24 stay even when there is no shortcut, as the second measurement
    // shows.
    EXPECT_EQ(measure.itemWidth, static_cast<UINT>(label.cx + shortcut.cx + 24));
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(metrics.tmHeight));

    SetText("Open");
    KRMeasureMenuItem(&measure);
    EXPECT_EQ(measure.itemWidth, static_cast<UINT>(label.cx + 24));
}

TEST_F(OwnerDrawnItems, ColoursAndTheCheckMark)
{
    struct Case {
        const char* name;
        UINT state;
        COLORREF background;
        COLORREF text;
    };
    const Case cases[] = {
        {"plain", ODS_CHECKED, GetSysColor(COLOR_MENU), GetSysColor(COLOR_MENUTEXT)},
        {"selected", ODS_CHECKED | ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT),
         GetSysColor(COLOR_HIGHLIGHTTEXT)},
        {"greyed", ODS_CHECKED | ODS_GRAYED, GetSysColor(COLOR_MENU), GetSysColor(COLOR_GRAYTEXT)},
        {"disabled and selected", ODS_CHECKED | ODS_DISABLED | ODS_SELECTED,
         GetSysColor(COLOR_HIGHLIGHT), RGB(0x60, 0x60, 0x60)},
    };
    // With no text, the mark is the one thing that can put the text colour into the image.
    SetText("");
    for (const Case& c : cases) {
        // If a system theme gave both the same colour, the pixel checks could not tell the mark
        // from its background.
        ASSERT_NE(c.background, c.text) << c.name;
        const DRAWITEMSTRUCT item = Item(c.state);
        KRDrawMenuItem(&item);
        // GDI may hold drawing calls back in a batch, so they are flushed before the bitmap's
        // memory is read directly.
        GdiFlush();
        // Two lines: (3, 7) to (6, 10), then up to (9, 3).
        for (POINT p : {POINT{3, 7}, POINT{4, 8}, POINT{5, 9}, POINT{6, 10}})
            EXPECT_EQ(Pixel(p.x, p.y), c.text) << c.name << " at " << p.x << "," << p.y;
        for (POINT p : {POINT{0, 0}, POINT{3, 3}, POINT{5, 7}, POINT{9, 10}, POINT{11, 14}})
            EXPECT_EQ(Pixel(p.x, p.y), c.background) << c.name << " at " << p.x << "," << p.y;
        int onMark = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < 12; ++x) {
                const COLORREF pixel = Pixel(x, y);
                if (pixel == c.text) {
                    ++onMark;
                    // One pixel of tolerance allows for the way a steep line is rounded to pixels.
                    // Everything farther away has to be plain background.
                    EXPECT_LE(DistanceToMark(x, y), 1.0) << c.name << " at " << x << "," << y;
                } else {
                    EXPECT_EQ(pixel, c.background) << c.name << " at " << x << "," << y;
                }
            }
        // The short stroke gives four pixels, so nine cannot be reached unless the long one was
        // drawn too.
        EXPECT_GE(onMark, 9) << c.name;
    }
    // Unchecked: no mark at all.
    const DRAWITEMSTRUCT plain = Item(0);
    KRDrawMenuItem(&plain);
    GdiFlush();
    EXPECT_EQ(CountInBox(0, 0, 11, Height - 1, GetSysColor(COLOR_MENUTEXT)), 0);
}

TEST_F(OwnerDrawnItems, TheTextsSitLeftAndRightAndTheContextIsRestored)
{
    // Three values that the drawing code would not leave behind by chance, so a setting it forgets
    // to put back shows up below.
    SetBkMode(fDC, OPAQUE);
    SetTextColor(fDC, RGB(1, 2, 3));
    SetBkColor(fDC, RGB(4, 5, 6));
    const DRAWITEMSTRUCT item = Item(0);
    KRDrawMenuItem(&item);
    GdiFlush();
    EXPECT_EQ(GetBkMode(fDC), OPAQUE);
    EXPECT_EQ(GetTextColor(fDC), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(fDC), RGB(4, 5, 6));

    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    // These start outside the image on opposite sides, so if no ink were found the range checks
    // below would fail.
    int firstInk = Width, lastInk = -1;
    for (int x = 0; x < Width; ++x)
        if (CountInBox(x, 0, x, Height - 1, ink)) {
            firstInk = std::min(firstInk, x);
            lastInk = std::max(lastInk, x);
        }
    EXPECT_GE(firstInk, 12) << "the label starts after the mark's room";
    EXPECT_LE(firstInk, 14);
    // The image is 120 pixels wide, so the last ink may lie from column 110 to 113. The slack
    // covers the blank edge of the last glyph.
    EXPECT_LE(lastInk, Width - 1 - 6) << "the shortcut ends 6 pixels from the right";
    EXPECT_GE(lastInk, Width - 1 - 9);
    // The background outside the glyphs was painted, not drawn behind each text.
    EXPECT_EQ(Pixel(Width / 2, 0), GetSysColor(COLOR_MENU));
}

TEST_F(OwnerDrawnItems, AnItemThatOpensASubmenuGetsAnArrow)
{
    HMENU menu = CreatePopupMenu();
    HMENU submenu = CreatePopupMenu();
    uint8_t other[2] = {1, 'x'};
    SetText("");
    // One item opens a submenu and the other does not, and each has its own data pointer. The draw
    // structure leaves itemID at 0, so the pointer is what tells the two apart.
    AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                reinterpret_cast<LPCWSTR>(fData));
    AppendMenuW(menu, MF_OWNERDRAW, 7, reinterpret_cast<LPCWSTR>(other));
    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    const int middle = Height / 2;

    DRAWITEMSTRUCT item = Item(0);
    item.hwndItem = reinterpret_cast<HWND>(menu);
    KRDrawMenuItem(&item);
    GdiFlush();
    // With these sizes the box covers columns 112 to 114 and rows 7 to 11. The five columns to its
    // right must stay free of ink.
    EXPECT_GT(CountInBox(Width - 8, middle - 2, Width - 6, middle + 2, ink), 0);
    EXPECT_EQ(CountInBox(Width - 5, 0, Width - 1, Height - 1, ink), 0);

    // Just the data pointer changes and the same image is drawn over, so the arrow is gone only if
    // the background was painted again.
    item.itemData = reinterpret_cast<ULONG_PTR>(other);
    KRDrawMenuItem(&item);
    GdiFlush();
    EXPECT_EQ(CountInBox(Width - 8, middle - 2, Width - 6, middle + 2, ink), 0);
    DestroyMenu(menu);
}

} // namespace

// ---- Pop-up menus

struct PopupLog {
    std::vector<LPARAM> releases;
    int ticks = 0;
    bool trackingSeen = false;
    RECT popup = {};
};
// Neither callback gets a pointer of the caller's, so they reach the log through this global. It
// is set for the length of the tracking, and both do nothing while it is null.
PopupLog* gPopupLog = nullptr;

LRESULT CALLBACK PopupOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONUP && gPopupLog)
        gPopupLog->releases.push_back(lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Ends the menu loop from inside it, noting what the loop's caller had set.
void CALLBACK EndTracking(HWND, UINT, UINT_PTR, DWORD)
{
    if (!gPopupLog)
        return;
    ++gPopupLog->ticks;
    // The flag is true only while the menu loop runs, so it has to be read from inside. The test
    // finds it false before and after.
    gPopupLog->trackingSeen |= KRIsTrackingPopupMenu();
    // This is the window class that Windows uses for pop-up menus, which is how the position on
    // the screen can be found.
    if (HWND shown = FindWindowW(L"#32768", nullptr))
        GetWindowRect(shown, &gPopupLog->popup);
    EndMenu();
}

TEST(PopupMenus, TrackingEndsWithAReleaseWhereTheMouseWasAndDestroysTheMenu)
{
    KRScriptedInput input;
    input.positions = {TKRPoint(130, 80)};
    KRTestWindow owner(L"KRTestPopupOwner", PopupOwnerProc, 0, WS_POPUP | WS_VISIBLE, 100, 50, 200,
                       150);
    ASSERT_NE(owner.Get(), nullptr);
    PopupLog log;
    gPopupLog = &log;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1234, L"Choose");
    // A timer without a window is dispatched by whatever loop is running, here the menu's own. It
    // has to be set first, because the tracking call does not return until the menu ends.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, EndTracking);

    EXPECT_FALSE(KRIsTrackingPopupMenu());
    KRTrackPopupMenu(owner.Get(), menu, 10, 20, true);
    KillTimer(nullptr, timer);
    gPopupLog = nullptr;

    // The call has also destroyed the menu, so the caller must not use or destroy the handle
    // again.
    EXPECT_FALSE(KRIsTrackingPopupMenu());
    EXPECT_FALSE(IsMenu(menu));
    ASSERT_EQ(log.releases.size(), 1u);
    // The scripted mouse is at (130, 80) and the borderless owner starts at (100, 50), which
    // leaves (30, 30), with y in the high word. The menu's point goes the other way: (10, 20) in
    // the owner is (110, 70) on the screen.
    EXPECT_EQ(log.releases[0], static_cast<LPARAM>((30 << 16) | 30)) << "client coordinates";
    EXPECT_GT(log.ticks, 0) << "the menu loop ran";
    EXPECT_TRUE(log.trackingSeen);
    EXPECT_EQ(log.popup.left, 110) << "the point on the screen";
    EXPECT_EQ(log.popup.top, 70);
}
