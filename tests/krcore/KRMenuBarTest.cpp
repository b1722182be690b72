// The platform menu-bar interface, the registered bars and the functions that apply to
// them, the submenu ids and the installation of 'MBAR' resources.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KRMenuBar.h"
#include "KRMenuResource.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// A bar that writes every call into a shared log as "name.Operation args" and answers
// from what the test gave it.
class RecordingBar : public TKRMenuBar {
public:
    RecordingBar(const std::string& name, Log& log) : fName(name), fLog(log) {}

    // The maps are all a bar knows. A missing key makes the matching question answer no (false,
    // -1, 0 or nothing assigned), so a test fills in just the entries it wants found.
    std::map<int32_t, std::pair<int16_t, int16_t>> places; // command -> menu id, position
    std::map<int32_t, bool> enabled;                       // command -> enabled
    std::map<int32_t, std::string> texts;                  // command -> text
    std::map<std::pair<int16_t, int16_t>, int32_t> items;  // menu id, position -> command
    std::map<int16_t, int16_t> counts;                     // menu id -> items
    std::map<int16_t, int16_t> submenus;                   // parent id -> new menu id
    std::map<int16_t, TKRMenuBar*> menus;                  // menu id -> menu object

    void RecreateMenuBar() override { Note("RecreateMenuBar"); }
    void BuildFromResource() override { Note("BuildFromResource"); }
    void RefreshItemStates() override { Note("RefreshItemStates"); }
    void RefreshMenuStates() override { Note("RefreshMenuStates"); }
    void InsertMenuRecord(TKRResourceStream& stream, int16_t position, bool hierarchical) override
    {
        // The record is read from the stream so that the log line carries its title, which shows
        // which 'CMNU' the installer handed over and in what order.
        TKRMenuResource menu;
        KRReadMenuResource(stream, menu);
        Note("InsertMenuRecord " + std::string(menu.title.GetCString()) + " " +
             std::to_string(position) + " " + std::to_string(hierarchical));
    }
    void EnableCommand(int32_t command, bool on) override
    {
        Note("EnableCommand " + std::to_string(command) + " " + std::to_string(on));
    }
    void SetCommandState(int32_t command, bool on, bool marked) override
    {
        Note("SetCommandState " + std::to_string(command) + " " + std::to_string(on) + " " +
             std::to_string(marked));
    }
    void SetCommandText(int32_t command, const TKRString& text) override
    {
        Note("SetCommandText " + std::to_string(command) + " '" + text.GetCString() + "'");
    }
    bool GetCommandText(int32_t command, TKRString& text) override
    {
        // Questions are logged without their arguments: the tests use these lines to see which
        // bars were asked and where the asking stopped.
        Note("GetCommandText");
        auto t = texts.find(command);
        if (t == texts.end())
            return false;
        text.SetCString(t->second.c_str());
        return true;
    }
    bool IsCommandEnabled(int32_t command, bool& exists) override
    {
        Note("IsCommandEnabled");
        auto e = enabled.find(command);
        // exists keeps a command this bar lacks apart from one it has disabled. An entry of false
        // gives exists true and a result of false, which ends the search across the bars.
        exists = e != enabled.end();
        return exists && e->second;
    }
    bool FindCommand(int32_t command, int16_t& menuId, int16_t& position) override
    {
        Note("FindCommand");
        auto p = places.find(command);
        if (p == places.end())
            return false;
        menuId = p->second.first;
        position = p->second.second;
        return true;
    }
    bool GetItemCommand(int16_t menuId, int16_t position, int32_t& command) override
    {
        Note("GetItemCommand");
        auto i = items.find({menuId, position});
        if (i == items.end())
            return false;
        command = i->second;
        return true;
    }
    void InsertItemInMenu(int16_t menuId, const TKRString& text, int16_t position, int32_t command,
                          uint8_t flags) override
    {
        Note("InsertItemInMenu " + std::to_string(menuId) + " '" + text.GetCString() + "' " +
             std::to_string(position) + " " + std::to_string(command) + " " +
             std::to_string(flags));
    }
    void InsertSeparator(int16_t menuId, int16_t position) override
    {
        Note("InsertSeparator " + std::to_string(menuId) + " " + std::to_string(position));
    }
    int16_t InsertMenuFromResource(int16_t parentId, const TKRString&, int16_t, int16_t) override
    {
        Note("InsertMenuFromResource");
        auto s = submenus.find(parentId);
        // -1 says that no menu was made here, which lets KRInsertMenuFromResource go on to the
        // next bar.
        return s == submenus.end() ? -1 : s->second;
    }
    void RemoveItem(int16_t menuId, int16_t position) override
    {
        Note("RemoveItem " + std::to_string(menuId) + " " + std::to_string(position));
    }
    int16_t CountItems(int16_t menuId) override
    {
        Note("CountItems");
        auto c = counts.find(menuId);
        // An unknown menu and an empty one both count 0, so a caller can't tell them apart and
        // goes on asking.
        return c == counts.end() ? 0 : c->second;
    }
    void GetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu) override
    {
        Note("GetSubMenu");
        TKRCountedPtrOut<TKRMenu> out(menu);
        auto m = menus.find(menuId);
        if (m != menus.end())
            out.Assign(m->second);
    }

    const std::string& GetName() const { return fName; }

private:
    void Note(const std::string& what) { fLog.push_back(fName + "." + what); }

    std::string fName;
    // One log serves several bars, so the order of calls between bars can be checked. It is held
    // by reference and must outlive them; the fixture's log does, because TearDown releases the
    // bars before the fixture's members are destroyed.
    Log& fLog;
};

// Gives each test an empty registry and its own log. The bar list, the main bar and the submenu
// ids belong to the process and not to the fixture, so TearDown has to put all three back or the
// next test would start with leftovers.
class MenuBars : public testing::Test {
protected:
    void TearDown() override
    {
        // Shutting down comes first, while the fixture's references still keep its bars alive. It
        // drops the reference held for the main bar, so that the Release below can be the last
        // one.
        KRShutDownMenuBars();
        // Frees the ids a test marked; the test that takes all 127 would otherwise leave none for
        // the next. Id 0 is outside the table and is ignored.
        for (int16_t id = 0; id < 128; ++id)
            KRReleaseMenuId(id);
        for (RecordingBar* bar : fBars)
            bar->Release();
    }

    // Registered at the end of the list; the fixture keeps one reference.
    RecordingBar* Bar(const std::string& name, bool registered = true)
    {
        RecordingBar* bar = new RecordingBar(name, log);
        fBars.push_back(bar);
        // Being listed adds no reference. A registered bar is destroyed by its last Release, and
        // its destruction takes it out of the list.
        if (registered)
            KRRegisterMenuBar(bar, true);
        return bar;
    }

    // The registered bars, each as its list index and name, in list order.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        TKRArray<TKRMenuBar*>& list = KRGetMenuBarList();
        // List entries are matched to the fixture's bars by address. The number printed is the
        // index the bar itself keeps, not i, so "0:b", "1:a" checks both the list order and that
        // the kept indexes were renumbered after a move.
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            for (RecordingBar* bar : fBars)
                if (bar == list[i])
                    names.push_back(std::to_string(bar->GetListIndex()) + ":" + bar->GetName());
        return names;
    }

    Log log;

private:
    std::vector<RecordingBar*> fBars;
};

// ---- The operations of the interface itself

TEST_F(MenuBars, EveryPureSlotRaises)
{
    // The base class can be created: its unimplemented operations are ordinary functions that
    // raise KRErrPureVirtualCall when called, so a derived bar that lacks one is found at run time
    // and not by the compiler.
    TKRMenuBar* bar = new TKRMenuBar;
    TKRMenuItemInfo info;
    TKRString255 text;
    bool flag = false;
    int16_t id = 0, position = 0;
    int32_t command = 0;
    TKRResourceStream stream(nullptr);
    // One closure per operation lets the loop go on after each raise. The slot number in a failure
    // message counts from 0 in this list, so slot 3 is RecreateMenuBar.
    const std::vector<std::function<void()>> slots = {
        [&] { bar->InsertItem(info, 0); },
        [&] { bar->CheckItem(0, true); },
        [&] { bar->EnableItem(0, true); },
        [&] { bar->RecreateMenuBar(); },
        [&] { bar->BuildFromResource(); },
        [&] { bar->RefreshItemStates(); },
        [&] { bar->RefreshMenuStates(); },
        [&] { bar->InsertMenuRecord(stream, 0, false); },
        [&] { bar->EnableCommand(1, true); },
        [&] { bar->SetCommandState(1, true, true); },
        [&] { bar->SetCommandText(1, text); },
        [&] { bar->GetCommandText(1, text); },
        [&] { bar->IsCommandEnabled(1, flag); },
        [&] { bar->FindCommand(1, id, position); },
        [&] { bar->GetItemCommand(1, 1, command); },
        [&] { bar->InsertItemInMenu(1, text, 0, 1, 0); },
        [&] { bar->InsertSeparator(1, -1); },
        [&] { bar->InsertMenuFromResource(1, text, 2, 0); },
        [&] { bar->RemoveItem(1, 0); },
        [&] { bar->CountItems(1); },
        [&] { bar->AnswersFalse(); },
    };
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(Raised(slots[i]).code, KRErrPureVirtualCall) << "slot " << i;

    // The two that answer: the cell is emptied, and there is no menu part.
    TKRMenuBar* other = new TKRMenuBar;
    // The cell starts out holding another object, so a null afterwards shows that GetSubMenu
    // emptied it. The creation reference is given up next, which leaves the cell as the sole
    // owner.
    TKRCountedPtr<TKRMenu> menu(other);
    other->Release();
    bar->GetSubMenu(1, &menu);
    EXPECT_EQ(menu.Get(), nullptr);
    int anything = 0;
    EXPECT_EQ(bar->GetMenuPartOf(&anything), nullptr);
    bar->Release();
}

TEST(MenuItemInfo, ANewDescriptionHasNoCommandAndNoMenu)
{
    // -1 stands for none in both the command and the menu id; 0 would not do for the command,
    // since a separator record in a 'CMNU' can carry it.
    const TKRMenuItemInfo info;
    EXPECT_TRUE(info.name.IsEmpty());
    EXPECT_EQ(info.command, -1);
    EXPECT_EQ(info.isSeparator, 0);
    EXPECT_EQ(info.menuId, -1);
    EXPECT_TRUE(info.itemPartClass.IsEmpty());
    EXPECT_EQ(info.userValue, 0u);
}

// ---- Registration and the main bar

TEST_F(MenuBars, RegisteringMovesABarAndTheMainBarGoesFirstOnlyWhenRegisteredAgain)
{
    RecordingBar* a = Bar("a");
    RecordingBar* b = Bar("b");
    RecordingBar* c = Bar("c", false);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0:a", "1:b"}));
    // -1 is the index of a bar outside the list, before it is first registered as well as after it
    // is removed.
    EXPECT_EQ(c->GetListIndex(), -1);

    KRRegisterMenuBar(a, true); // removed, then appended
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0:b", "1:a"}));

    // A new main bar is registered before it is the main one: it goes last.
    KRSetMainMenuBar(c);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0:b", "1:a", "2:c"}));
    // One reference is the fixture's and one is held for the main bar. The list accounts for
    // neither.
    EXPECT_EQ(c->GetRefCount(), 2u);
    TKRCountedPtr<TKRMenuBar> main;
    KRGetMainMenuBar(&main);
    EXPECT_EQ(main.Get(), c);
    // Gives back the reference KRGetMainMenuBar put in the cell; with it still held, the counts
    // checked below would be one higher.
    main = nullptr;

    // Registered again while it is the main bar: first.
    KRRegisterMenuBar(c, true);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0:c", "1:b", "2:a"}));

    // The current main bar again: nothing changes, not even its count.
    KRSetMainMenuBar(c);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0:c", "1:b", "2:a"}));
    EXPECT_EQ(c->GetRefCount(), 2u);

    // Another main bar: the old one leaves the list and is released.
    KRSetMainMenuBar(b);
    // b was listed already, so besides c leaving, b is taken out and appended: c, b, a becomes a,
    // b.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0:a", "1:b"}));
    EXPECT_EQ(c->GetRefCount(), 1u);

    // Null: the old main bar leaves the list, and there is none.
    KRSetMainMenuBar(nullptr);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0:a"}));
    EXPECT_EQ(b->GetRefCount(), 1u);
    KRGetMainMenuBar(&main);
    EXPECT_EQ(main.Get(), nullptr);

    KRRegisterMenuBar(a, false);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(a->GetListIndex(), -1);
}

// Capacity is the witness here. A list that is kept holds on to its storage when its count falls
// to 0, while one made afresh starts with a capacity of 0.
TEST_F(MenuBars, TheListIsFreedWhenItsLastBarGoesAndMadeAgain)
{
    // Made directly and not through Bar(), because this test releases both bars itself and
    // TearDown would release them a second time.
    TKRMenuBar* first = new RecordingBar("first", log);
    TKRMenuBar* second = new RecordingBar("second", log);
    KRRegisterMenuBar(first, true);
    KRRegisterMenuBar(second, true);
    EXPECT_GE(KRGetMenuBarList().GetCapacity(), 2u);

    // Unregistering keeps the list, with its storage.
    KRRegisterMenuBar(second, false);
    KRRegisterMenuBar(first, false);
    EXPECT_EQ(KRGetMenuBarList().GetCount(), 0u);
    EXPECT_GE(KRGetMenuBarList().GetCapacity(), 2u);

    // A bar's destruction unregisters it; the last one frees the list.
    KRRegisterMenuBar(first, true);
    KRRegisterMenuBar(second, true);
    // This is the last reference, so the bar goes while it is still registered. The other one
    // moves up to index 0, and the storage stays because the list isn't empty yet.
    first->Release();
    ASSERT_EQ(KRGetMenuBarList().GetCount(), 1u);
    EXPECT_EQ(KRGetMenuBarList()[0], second);
    EXPECT_GE(KRGetMenuBarList().GetCapacity(), 2u);
    second->Release();
    EXPECT_EQ(KRGetMenuBarList().GetCount(), 0u);
    EXPECT_EQ(KRGetMenuBarList().GetCapacity(), 0u); // a new, empty list

    // Shutting down releases the main bar and frees whatever the list holds.
    RecordingBar* kept = Bar("kept");
    RecordingBar* main = Bar("main", false);
    KRSetMainMenuBar(main);
    EXPECT_EQ(main->GetRefCount(), 2u);
    KRShutDownMenuBars();
    EXPECT_EQ(main->GetRefCount(), 1u);
    EXPECT_EQ(KRGetMenuBarList().GetCount(), 0u);
    // Shutting down doesn't destroy a bar that is merely listed; it clears its index, and the
    // fixture's reference remains.
    EXPECT_EQ(kept->GetListIndex(), -1);
}

// ---- Functions for every bar

TEST_F(MenuBars, BroadcastsReachEveryBarInListOrder)
{
    Bar("a");
    Bar("b");
    Bar("c");
    // Registering the first bar again moves it to the end, so list order differs from creation
    // order and a broadcast that followed the latter would fail.
    KRRegisterMenuBar(KRGetMenuBarList()[0], true); // order: b, c, a
    const TKRString15 text("Hi");
    // Each case pairs a call with the line every bar must log after its own name, which also
    // checks that the arguments arrive unchanged and in the right places.
    const struct {
        std::function<void()> call;
        std::string line;
    } cases[] = {
        {[] { KRRefreshAllItemStates(); }, "RefreshItemStates"},
        {[] { KRRefreshAllMenuStates(); }, "RefreshMenuStates"},
        {[] { KREnableCommand(1001, true); }, "EnableCommand 1001 1"},
        {[] { KREnableCommand(-5, false); }, "EnableCommand -5 0"},
        {[] { KRSetCommandState(7, false, true); }, "SetCommandState 7 0 1"},
        {[&] { KRSetCommandText(8, text); }, "SetCommandText 8 'Hi'"},
        {[&] { KRInsertMenuItem(3, text, 2, 1500, 9); }, "InsertItemInMenu 3 'Hi' 2 1500 9"},
        {[] { KRInsertMenuSeparator(3, -1); }, "InsertSeparator 3 -1"},
        {[] { KRRemoveMenuItem(3, 4); }, "RemoveItem 3 4"},
    };
    for (const auto& c : cases) {
        log.clear();
        c.call();
        EXPECT_EQ(log, (Log{"b." + c.line, "c." + c.line, "a." + c.line})) << c.line;
    }

    log.clear();
    // Resetting is two complete broadcasts, not two steps per bar: every bar gets the empty text
    // before the first one is told to enable the command.
    KRResetCommandItem(1101);
    EXPECT_EQ(log, (Log{"b.SetCommandText 1101 ''", "c.SetCommandText 1101 ''",
                        "a.SetCommandText 1101 ''", "b.EnableCommand 1101 1",
                        "c.EnableCommand 1101 1", "a.EnableCommand 1101 1"}));
}

TEST_F(MenuBars, WithoutBarsNothingIsCalledAndTheQuestionsGetTheirNoAnswerResults)
{
    // Nothing is expected of this call except that it returns without raising when there is no bar
    // to tell.
    KREnableCommand(1, true);
    // The cell gets a text beforehand to show that a question without an answer leaves it alone.
    TKRString255 text("as it was");
    EXPECT_FALSE(KRGetCommandText(1001, text));
    EXPECT_STREQ(text.GetCString(), "as it was");
    EXPECT_FALSE(KRIsCommandEnabled(1001));
    EXPECT_EQ(KRCountMenuItems(3), 0);
    EXPECT_EQ(KRInsertMenuFromResource(3, text, 200, 0), -1);
    TKRMenuBar* held = new TKRMenuBar;
    TKRCountedPtr<TKRMenu> menu(held);
    held->Release();
    KRGetSubMenu(3, &menu);
    EXPECT_EQ(menu.Get(), nullptr);
}

TEST_F(MenuBars, ItemCommandsAreMadeAndTakenApartWhenNoBarKnowsThem)
{
    // An item command has bit 15 set, the menu id in bits 8 to 14 and the position in the low
    // byte: 0x8305 gives menu 3, position 5, and 0xFFFF gives the largest pair, 127 and 255. The
    // -7 values show that both results are written even when nothing is found.
    int16_t menuId = -7, position = -7;
    KRFindMenuCommand(0x8305, menuId, position);
    EXPECT_EQ(menuId, 3);
    EXPECT_EQ(position, 5);
    // Bit 15 is clear, so the number isn't taken apart and both results become 0.
    KRFindMenuCommand(0x0305, menuId, position);
    EXPECT_EQ(menuId, 0);
    EXPECT_EQ(position, 0);
    KRFindMenuCommand(0xFFFF, menuId, position);
    EXPECT_EQ(menuId, 127);
    EXPECT_EQ(position, 255);

    // The way back: 0x8000 with 3 moved up eight bits and 5 in the low byte.
    EXPECT_EQ(KRGetItemCommand(3, 5), 0x8305);
    EXPECT_EQ(KRGetItemCommand(127, 255), 0xFFFF);
    // Both taken as signed 16-bit values.
    EXPECT_EQ(KRGetItemCommand(-1, 5), int32_t(0xFFFFFF05));
    // Widening carries the sign along. Menu id -1 moved up eight bits is 0xFFFFFF00, which with 5
    // makes 0xFFFFFF05; position -1 has every bit set and covers the menu id, leaving -1.
    EXPECT_EQ(KRGetItemCommand(1, -1), -1);

    EXPECT_TRUE(KRIsMenuItemCommand(0x8305));
    // Bit 15 alone decides. The bits above it may be set, as here, and setting one of them without
    // bit 15, as in 0x10000, is not enough.
    EXPECT_TRUE(KRIsMenuItemCommand(int32_t(0xFFFF8000)));
    EXPECT_FALSE(KRIsMenuItemCommand(0x0305));
    EXPECT_FALSE(KRIsMenuItemCommand(0x10000));
}

TEST_F(MenuBars, TheFirstBarThatAnswersWins)
{
    // a knows nothing but an empty menu, while b and c know the same things with different values,
    // so each result tells which bar gave it.
    RecordingBar* a = Bar("a");
    RecordingBar* b = Bar("b");
    RecordingBar* c = Bar("c");
    b->places[42] = {7, 2};
    c->places[42] = {8, 3};
    b->items[{3, 5}] = 1234;
    c->items[{3, 5}] = 999;
    a->counts[3] = 0; // has the menu, but it is empty
    b->counts[3] = 4;
    c->counts[3] = 9;
    b->texts[1001] = "Undo";
    c->texts[1001] = "Other";
    b->enabled[1001] = false;
    c->enabled[1001] = true;
    b->submenus[3] = 130;
    c->submenus[3] = 131;
    // The map entry made below is a plain pointer; the reference that keeps this menu alive is the
    // test's own.
    TKRMenuBar* menuOfB = new TKRMenuBar;
    b->menus[3] = menuOfB;

    int16_t menuId = 0, position = 0;
    KRFindMenuCommand(42, menuId, position);
    EXPECT_EQ(menuId, 7);
    EXPECT_EQ(position, 2);
    // A bar that knows the command wins over the made-up form.
    b->places[0x8305] = {1, 1};
    KRFindMenuCommand(0x8305, menuId, position);
    EXPECT_EQ(menuId, 1);
    EXPECT_EQ(position, 1);

    log.clear();
    EXPECT_EQ(KRGetItemCommand(3, 5), 1234);
    // c is missing from the log: asking stops at the first bar that answers.
    EXPECT_EQ(log, (Log{"a.GetItemCommand", "b.GetItemCommand"}));

    log.clear();
    EXPECT_EQ(KRCountMenuItems(3), 4);
    // The 0 from a doesn't end the search, since it may equally mean that the bar lacks the menu.
    EXPECT_EQ(log, (Log{"a.CountItems", "b.CountItems"}));

    TKRString255 text;
    EXPECT_TRUE(KRGetCommandText(1001, text));
    EXPECT_STREQ(text.GetCString(), "Undo");

    // The first bar that has the command answers, even when its answer is no.
    log.clear();
    EXPECT_FALSE(KRIsCommandEnabled(1001));
    EXPECT_EQ(log, (Log{"a.IsCommandEnabled", "b.IsCommandEnabled"}));
    EXPECT_FALSE(KRIsCommandEnabled(5));

    EXPECT_EQ(KRInsertMenuFromResource(3, text, 200, 0), 130);
    // No bar has an entry for parent 4, so the -1 of the last one asked is what the caller gets.
    EXPECT_EQ(KRInsertMenuFromResource(4, text, 200, 0), -1);

    TKRCountedPtr<TKRMenu> menu;
    KRGetSubMenu(3, &menu);
    EXPECT_EQ(menu.Get(), menuOfB);
    // The cell still holds the menu found for id 3 and must come back empty, not unchanged.
    KRGetSubMenu(4, &menu);
    EXPECT_EQ(menu.Get(), nullptr);
    // The plain pointer goes before the reference that keeps the menu alive does.
    b->menus.clear();
    menuOfB->Release();
}

// ---- Separators and submenu ids

TEST(MenuText, ASeparatorBeginsWithADash)
{
    // The first character decides, whatever follows it. A leading space or an empty text makes an
    // ordinary item.
    EXPECT_TRUE(KRIsSeparatorText(TKRString15("-")));
    EXPECT_TRUE(KRIsSeparatorText(TKRString15("--- x")));
    EXPECT_FALSE(KRIsSeparatorText(TKRString15("")));
    EXPECT_FALSE(KRIsSeparatorText(TKRString15(" -")));
    EXPECT_FALSE(KRIsSeparatorText(TKRString15("a-")));
}

TEST_F(MenuBars, SubmenuIdsRunFromOneTo127)
{
    EXPECT_EQ(KRFindFreeMenuId(), 1);
    EXPECT_EQ(KRFindFreeMenuId(), 1); // finding does not take it
    // With the whole table taken there is no id left to give, and the answer is -1 rather than a
    // number past 127.
    for (int16_t id = 1; id <= 127; ++id)
        KRMarkMenuIdUsed(id);
    EXPECT_EQ(KRFindFreeMenuId(), -1);
    // Of several free ids the lowest is found, in whatever order they were released: 64 before 90.
    KRReleaseMenuId(64);
    KRReleaseMenuId(90);
    EXPECT_EQ(KRFindFreeMenuId(), 64);
    KRMarkMenuIdUsed(64);
    EXPECT_EQ(KRFindFreeMenuId(), 90);
    // Ids outside the table are ignored.
    for (int16_t id : {int16_t(0), int16_t(128), int16_t(-1), int16_t(300)}) {
        // Wrapping an outside id into the table would show up below: 300 cut to its low seven or
        // eight bits is 44, and releasing that would make 44 the lowest free id in place of 90.
        KRMarkMenuIdUsed(id);
        KRReleaseMenuId(id);
    }
    EXPECT_EQ(KRFindFreeMenuId(), 90);
}

// ---- 'MBAR'

class MenuBarResource : public MenuBars {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }

    // The smallest complete menu record: five 16-bit words (the menu id and four layout words), 32
    // bits of enable flags, the title, and the zero byte that ends an empty item list. "File"
    // makes 14 + 5 + 1 = 20 bytes.
    static std::vector<uint8_t> Cmnu(const std::string& title)
    {
        return records::Cat({records::BE16(0),
                             records::BE16(0),
                             records::BE16(0),
                             records::BE16(0),
                             records::BE16(0),
                             records::BE32(0),
                             records::Counted(title),
                             {0}});
    }
    // An 'MBAR' is a 16-bit count followed by that many 'CMNU' ids, high byte first. The words are
    // passed as they stand, so a test can write a count that doesn't match its ids.
    static std::vector<uint8_t> Mbar(std::vector<uint16_t> words)
    {
        std::vector<uint8_t> bytes;
        for (uint16_t w : words)
            for (uint8_t b : records::BE16(w))
                bytes.push_back(b);
        return bytes;
    }

    KRTempFolder fTmp;
};

TEST_F(MenuBarResource, InstallsTheMenusItNamesAndSkipsMissingOnes)
{
    ResourceFileBuilder b;
    b.Add(FourCC("MBAR"), 128, Mbar({3, 200, 201, 202}));
    b.Add(FourCC("MBAR"), 129, Mbar({3, 200, 201}));      // a count beyond its ids
    b.Add(FourCC("MBAR"), 130, Mbar({0xFFFF, 200, 202})); // a negative count
    b.Add(FourCC("MBAR"), 131, {0x00});                   // no whole count
    b.Add(FourCC("MBAR"), 132, Mbar({0}));
    b.Add(FourCC("CMNU"), 200, Cmnu("File"));
    b.Add(FourCC("CMNU"), 202, Cmnu("Edit"));
    TKRResourceFile* file = KROpenResourceImage(fTmp / "bar.rsrc", b.Build());
    // Left unregistered, because the installer works on the bar it is handed and not on the list.
    RecordingBar* bar = Bar("bar", false);

    EXPECT_EQ(KRInstallMenuBarResource(bar, 128, 10000), KRNoErr);
    // The position is the start plus the place in the 'MBAR'. The absent 201 still uses up its
    // place, so "Edit" lands at 10002 and not at 10001.
    EXPECT_EQ(log, (Log{"bar.InsertMenuRecord File 10000 0", "bar.InsertMenuRecord Edit 10002 0"}));

    log.clear();
    // The count is checked before the first menu goes in: resource 129 names 200, which exists,
    // and the log still stays empty.
    for (int16_t id : {129, 130, 131})
        EXPECT_EQ(KRInstallMenuBarResource(bar, id, 10000), KRErrBadFormat) << id;
    EXPECT_EQ(KRInstallMenuBarResource(bar, 132, 10000), KRNoErr);
    EXPECT_TRUE(log.empty());

    // A missing 'MBAR': the lookup's own code, and nothing happens.
    TKRResourceHandle* none = nullptr;
    // The code is fetched from the lookup itself, so the test holds the installer to passing it on
    // without fixing its value.
    const KRErr lookup = KRGetResource(FourCC("MBAR"), 999, none, true);
    ASSERT_NE(lookup, KRNoErr);
    EXPECT_EQ(KRInstallMenuBarResource(bar, 999, 10000), lookup);
    EXPECT_TRUE(log.empty());
    // Deleting the open file takes its resources out of reach, so the 'MBAR' that was installed
    // above is now not found.
    delete file;
    EXPECT_EQ(KRInstallMenuBarResource(bar, 128, 10000), KRErrResourceNotFound);
    EXPECT_TRUE(log.empty());
}

} // namespace
