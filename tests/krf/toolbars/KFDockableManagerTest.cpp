#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "core/KFOwner.h"
#include "menus/KFMenu.h"
#include "support/KFTestDesktop.h"
#include "support/StreamTestSupport.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarDrawer.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace kfdockablemanagertest {

constexpr uint32_t kKey = KFCode("pnl1");

// Prints left, top, right, bottom. The record's bnds entry uses another order, so the two texts
// can't be compared directly.
std::string R(const TKRRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A dockable part that counts how often it is closed.
class CountingDockable : public TKFDockablePart {
public:
    void Close() override
    {
        // Counted before the base class acts, so a second call shows up even if the base would
        // ignore it.
        ++closes;
        TKFDockablePart::Close();
    }
    int closes = 0;
};

// A floating panel whose content is a dockable part.
class Panel : public TKFWindoidPart {
public:
    // Builds the panel bare and then gives it a content filling its client area. With
    // dockableContent false it stays without any content, which the test of missing pieces needs.
    static TKRCountedPtr<Panel> Make(const TKRRect& bounds, bool dockableContent = true)
    {
        TKRWindowInfo info;
        info.bounds = bounds;
        TKRCountedPtr<Panel> panel;
        TKRCountedPtrOut<Panel>(&panel).AdoptNew(new Panel(info));
        // Like the framework's dockable panels (toolbar windoids): no title bar, side bar
        // or frame, so the content that takes the old one's place at (0, 0) is the client.
        panel->SetHasTitleBar(false);
        panel->SetHasSideBar(false);
        panel->SetHasFrame(false);
        // Takes out whatever content the constructor put there, so that the panel ends with either
        // the dockable content or none.
        panel->SetContentNode(nullptr);
        if (dockableContent) {
            TKRCountedPtrOut<TKFDockablePart>(&panel->content).AdoptNew(new CountingDockable);
            // Moves the size to the origin: bounds of 100,100,300,200 give a content of
            // 0,0,200,100.
            panel->content->SetBounds(
                TKRRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top), false,
                false);
            panel->SetContentNode(panel->content);
        }
        return panel;
    }
    explicit Panel(const TKRWindowInfo& info) : TKFWindoidPart(info, KFWindoidKindFloating) {}

    // Null when the panel was made without a dockable content.
    TKRCountedPtr<TKFDockablePart> content;
};

// A manager keeping its record with a test owner instead of the application.
class Manager : public TKFDockableManager {
public:
    // Hands out a plain pointer that this class doesn't count. The fixture's reference keeps the
    // owner alive, and the field has to be set before the manager reads or writes its record.
    TKFOwner* GetPrefsOwner() override { return owner; }
    TKFOwner* owner = nullptr;
};

// Shared ground for the tests of both builds. Managers and areas made through its helpers are also
// kept in its lists, so a test may drop its own reference without ending them.
class DockableManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The build is chosen before any manager exists, because what SetWindow and WritePrefs do
        // differs between the two builds.
        KFSetEditorBuild(editor);
        TKRCountedPtrOut<TKFOwner>(&owner).AdoptNew(new TKFOwner);
    }
    void TearDown() override
    {
        // Managers go first, while the desktop, the areas and the owner they point to still stand.
        // The areas then leave the desktop before they are disconnected, and the global build
        // switch is cleared so that the next test starts from the plain build.
        managers.clear();
        for (auto& a : areas) {
            desktop->RemoveChild(a);
            a->Disconnect();
        }
        owner->Disconnect();
        KFSetEditorBuild(false);
    }
    // Makes a floating panel and the manager that holds it. The list keeps a second reference, so
    // a test that wants the manager destroyed has to clear both that entry and its own pointer.
    TKRCountedPtr<Manager> NewManager(const TKRRect& bounds = TKRRect(100, 100, 300, 200),
                                      const char* name = "")
    {
        TKRCountedPtr<Panel> panel = Panel::Make(bounds);
        panel->SetName(TKRDynamicString(name));
        desktop->AddWindoid(KFWindoidKindFloating, panel);
        TKRCountedPtr<Manager> manager;
        TKRCountedPtrOut<Manager>(&manager).AdoptNew(new Manager);
        // Owner and key are in place before the window is handed over, and the panel is on the
        // desktop and has its name by then.
        manager->owner = owner;
        manager->SetPrefsKey(kKey, 0);
        manager->SetWindow(panel);
        managers.push_back(manager);
        return manager;
    }
    // The key goes to SetSide and the small number to SetDesktopSide; the two are easily swapped.
    // An area made here can be looked up by its key through KFFindRegisteredDockArea until
    // TearDown removes it.
    TKRCountedPtr<TKFToolbarDockArea> NewArea(uint32_t key, const TKRRect& bounds, int32_t side)
    {
        TKRCountedPtr<TKFToolbarDockArea> a;
        TKFToolbarDockArea::Create(a);
        a->SetSide(key);
        a->SetBounds(bounds, false, false);
        a->SetDesktopSide(side);
        desktop->AddChild(a);
        areas.push_back(a);
        return a;
    }
    std::string Record()
    {
        const TKFPrefsRecord* record = owner->FindPrefsRecord(kKey, false);
        // The text is built from pointer and size, so it doesn't depend on a closing zero. A
        // record without data reads as "(none)", just like an absent one.
        return record && record->data
                   ? std::string(reinterpret_cast<const char*>(record->data), record->size)
                   : "(none)";
    }
    // Reaches the content through the manager rather than through the window, so it works wherever
    // the content lies, even with no parent.
    static TKFLeafPart* Content(Manager* m)
    {
        return TKFLeafPart::FromPart(m->GetDockable()->AsPart());
    }
    static TKRRect ScreenBounds(TKFLeafPart* part)
    {
        // The local bounds are fetched first and then converted in place.
        TKRRect r;
        part->GetLocalBounds(r);
        part->LocalToScreenRect(r);
        return r;
    }

    // Read once, in SetUp. Setting it later in a test has no effect on the build.
    bool editor = false;
    // The areas along the bottom and right edges in the undocking test are laid out for this 800
    // by 600 size.
    KFStandInDesktop desktop{TKRRect(0, 0, 800, 600)};
    TKRCountedPtr<TKFOwner> owner;
    std::vector<TKRCountedPtr<Manager>> managers;
    std::vector<TKRCountedPtr<TKFToolbarDockArea>> areas;
};

class DockableManagerEditor : public DockableManager {
protected:
    // Set in the constructor because the inherited SetUp, which runs after it, is what reads the
    // flag.
    DockableManagerEditor() { editor = true; }
};

TEST_F(DockableManager, ANeverDockedPanelWritesNoPositionAndItsWindowBlock)
{
    TKRCountedPtr<Manager> m = NewManager();
    m->WritePrefs();
    // The four numbers of bnds are top, left, bottom, right: the panel at left 100, top 100, right
    // 300, bottom 200 is written as 100,100,200,300. There is no DkPs entry, as the panel has no
    // dock position yet, and the area key is four blanks' worth of nothing between the quotes.
    EXPECT_EQ(" {\r\n"
              "DckA ''''\r\n"
              "IsDk 0\r\n"
              "Wind {\r\n"
              "bnds 100,100,200,300\r\n"
              "}\r\n"
              "}",
              Record());
}

TEST_F(DockableManager, TheWindowBlockAndTheDockStateRoundTrip)
{
    TKRCountedPtr<Manager> first = NewManager(TKRRect(10, 20, 210, 120));
    // An area key and a position can be kept while the panel floats; the last argument is the
    // docked state.
    first->SetDockState(TKRPoint(70, 2), KFCode("TopT"), false);
    first->WritePrefs();
    const std::string written = Record();
    EXPECT_NE(std::string::npos, written.find("DkPs 70,2\r\n")) << written;

    // Starts at other bounds and with no dock state, so the values checked below can only have
    // come from the first manager's record, which lies under the same owner and key.
    TKRCountedPtr<Manager> second = NewManager(TKRRect(0, 0, 200, 100));
    second->ReadPrefs();
    EXPECT_EQ(KFCode("TopT"), second->GetDockAreaKey());
    EXPECT_FALSE(second->IsDocked());
    EXPECT_EQ(TKRPoint(70, 2), second->GetDockPosition());
    TKRRect bounds;
    second->GetWindow()->GetClientRect(bounds);
    EXPECT_EQ("10,20,210,120", R(bounds));
    // Writing the state just read must give the same text byte for byte, so nothing is lost or
    // reordered on the way.
    second->WritePrefs();
    EXPECT_EQ(written, Record());
}

TEST_F(DockableManager, UnknownEntriesAreSkipped)
{
    TKRCountedPtr<Manager> m = NewManager();
    // The unknown block holds a bnds entry of its own. A reader that skipped only the Xtra line
    // would take 1,1,2,2 as the window's bounds, and one that stopped there would miss the IsDk 1
    // after the block.
    m->WriteDefaultPrefs(TKRDynamicString(" {\r\nXtra {\r\nbnds 1,1,2,2\r\n}\r\nIsDk 1\r\n}"));
    m->ReadPrefs();
    EXPECT_TRUE(m->IsDocked());
    TKRRect bounds;
    m->GetWindow()->GetClientRect(bounds);
    EXPECT_EQ("100,100,300,200", R(bounds));
}

TEST_F(DockableManager, DockedInAVanishedAreaItStaysHiddenAndKeepsKeyAndPosition)
{
    TKRCountedPtr<Manager> m = NewManager();
    // No area is ever made with this key, as when a record names an area that the running program
    // doesn't have.
    m->SetDockState(TKRPoint(30, 1), KFCode("Gone"), true);
    // Acts on the dock state as after a real read: a docked content is taken out of its window to
    // wait for its area.
    m->PrefsRead();
    EXPECT_EQ(nullptr, Content(m)->GetParentPtr()) << "read as docked: the content waits outside";
    // Showing finds no area to put the content in, and must not fall back on the window, which
    // would be an empty frame.
    m->SetVisible(true);
    EXPECT_FALSE(m->GetWindow()->IsShown());
    EXPECT_EQ(nullptr, Content(m)->GetParentPtr());
    m->WritePrefs();
    // The key and position survive being written, so the panel can return once its area exists
    // again.
    EXPECT_NE(std::string::npos, Record().find("DckA Gone\r\nIsDk 1\r\nDkPs 30,1\r\n")) << Record();
    m->Undock(nullptr, nullptr);
    EXPECT_TRUE(m->IsDocked()) << "no area: undocking does nothing";
}

TEST_F(DockableManager, DockingHandsTheContentToTheAreaOnceOnly)
{
    TKRCountedPtr<TKFToolbarDockArea> top = NewArea(KFCode("TopT"), TKRRect(0, 0, 800, 35), 1);
    TKRCountedPtr<Manager> m = NewManager();
    m->SetVisible(true);
    EXPECT_TRUE(m->GetWindow()->IsShown());
    // The second argument is the mouse on the screen, the third the grabbed spot within the
    // content.
    m->Dock(top, TKRPoint(120, 10), TKRPoint(5, 5));
    EXPECT_TRUE(m->IsDocked());
    EXPECT_EQ(KFCode("TopT"), m->GetDockAreaKey());
    EXPECT_FALSE(m->GetWindow()->IsShown());
    // The area is now the content's parent, so the window is hidden without being destroyed and
    // can take the content back later.
    EXPECT_EQ(static_cast<IKFPart*>(top.Get()), Content(m)->GetParentPtr());
    EXPECT_EQ(1, top->GetLineCount());

    TKRCountedPtr<TKFToolbarDockArea> other = NewArea(KFCode("Othr"), TKRRect(0, 300, 800, 335), 0);
    // Docking a panel that is already docked is ignored: the key, the parent and the second area
    // all stay as they were. A move between areas has to undock first.
    m->Dock(other, TKRPoint(120, 310), TKRPoint(5, 5));
    EXPECT_EQ(KFCode("TopT"), m->GetDockAreaKey());
    EXPECT_EQ(static_cast<IKFPart*>(top.Get()), Content(m)->GetParentPtr());
    EXPECT_EQ(0, other->GetLineCount());
}

TEST_F(DockableManager, HidingAndShowingADockedPanelPutsItBackAtItsPlace)
{
    TKRCountedPtr<TKFToolbarDockArea> top = NewArea(KFCode("TopT"), TKRRect(0, 0, 800, 105), 1);
    TKRCountedPtr<Manager> m = NewManager();
    m->SetVisible(true);
    m->Dock(top, TKRPoint(0, 0), TKRPoint());
    // Changed while docked, so the place the content returns to must come from the stored position
    // and not from where it lay before hiding.
    m->SetDockPosition(TKRPoint(240, 1));
    m->SetVisible(false);
    EXPECT_EQ(nullptr, Content(m)->GetParentPtr());
    // Its line goes with the only part in it, so the area is left with no lines.
    EXPECT_EQ(0, top->GetLineCount());
    EXPECT_FALSE(m->GetWindow()->IsShown());
    m->SetVisible(true);
    EXPECT_EQ(static_cast<IKFPart*>(top.Get()), Content(m)->GetParentPtr());
    TKRRect b;
    Content(m)->GetBoundsInParent(b);
    // The first number of the dock position, 240, comes back as the content's left edge in the
    // area.
    EXPECT_EQ(240, b.left);
    // Visible for a docked panel means its content is in the area; the window stays hidden.
    EXPECT_FALSE(m->GetWindow()->IsShown());
}

TEST_F(DockableManager, UndockingWithoutAPointPlacesThePanelBesideTheArea)
{
    // The panel is 200 by 100 at 100,100 and moves only across the area's edge. Under the top area
    // its top becomes 35; above the bottom one its top is 565 - 100 = 465; beside the right one
    // its left is 765 - 200 = 565. The other coordinate stays 100.
    const struct {
        const char* name;
        TKRRect area;
        const char* expected; // the panel on the screen afterwards
    } cases[] = {
        {"top", TKRRect(0, 0, 800, 35), "100,35,300,135"},
        {"bottom", TKRRect(0, 565, 800, 600), "100,465,300,565"},
        {"left", TKRRect(0, 50, 35, 550), "35,100,235,200"},
        {"right", TKRRect(765, 50, 800, 550), "565,100,765,200"},
    };
    uint32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new key each round, because the areas of earlier rounds stay registered until TearDown
        // and a lookup by a shared key could find one of those.
        const uint32_t key = KFCode("Ar00") + n++;
        NewArea(key, c.area, 0);
        TKRCountedPtr<Manager> m = NewManager(TKRRect(100, 100, 300, 200));
        // Undocking without a point must leave these flags as they are. Undocking at a point
        // clears them, as the next test shows.
        m->GetWindow()->SetDefaultPositionFlags(0x81);
        m->SetVisible(true);
        // Two units inside the area's corner, so the point lies in the area for all four shapes.
        TKRPoint inArea(c.area.left + 2, c.area.top + 2);
        m->Dock(KFFindRegisteredDockArea(key), inArea, TKRPoint());
        m->Undock(nullptr, nullptr);
        EXPECT_FALSE(m->IsDocked());
        EXPECT_TRUE(m->GetWindow()->IsShown());
        EXPECT_EQ(static_cast<IKFPart*>(m->GetWindow()), Content(m)->GetParentPtr());
        EXPECT_EQ(c.expected, R(ScreenBounds(m->GetWindow())));
        EXPECT_EQ(0x81u, m->GetWindow()->GetDefaultPositionFlags());
    }
}

TEST_F(DockableManager, UndockingAtAPointKeepsTheGrabbedSpotUnderTheMouse)
{
    TKRCountedPtr<TKFToolbarDockArea> top = NewArea(KFCode("TopT"), TKRRect(0, 0, 800, 35), 1);
    TKRCountedPtr<Manager> m = NewManager(TKRRect(100, 100, 300, 200));
    m->GetWindow()->SetDefaultPositionFlags(0x81);
    m->SetVisible(true);
    m->Dock(top, TKRPoint(0, 0), TKRPoint());
    // With the mouse at 400,300 and the spot 20,10 into the content, the content's corner must
    // land at 380,290.
    const TKRPoint mouse(400, 300), anchor(20, 10);
    m->Undock(&mouse, &anchor);
    TKRPoint grabbed = anchor;
    Content(m)->LocalToScreenPoint(grabbed);
    EXPECT_EQ(mouse, grabbed);
    // A place chosen with the mouse replaces the default positioning, so the flags are cleared.
    EXPECT_EQ(0u, m->GetWindow()->GetDefaultPositionFlags());
}

TEST_F(DockableManager, MissingPiecesRaiseWithTheirLines)
{
    TKRCountedPtr<TKFToolbarDockArea> top = NewArea(KFCode("TopT"), TKRRect(0, 0, 800, 35), 1);
    // Needed for the last case only: undocking looks at its point and anchor for a panel that
    // really is docked.
    TKRCountedPtr<Manager> docked = NewManager();
    docked->SetVisible(true);
    docked->Dock(top, TKRPoint(0, 0), TKRPoint());
    TKRCountedPtr<Panel> empty = Panel::Make(TKRRect(0, 0, 10, 10), false);
    TKRCountedPtr<TKFWindoidPart> plain;
    // A windoid as created comes with a content, but not a dockable one. It therefore gets past
    // the check for an empty window and is stopped by the check after it.
    TKFWindoidPart::Create(plain);
    TKRCountedPtr<TKFDockableManager> bare;
    KFCreateDockableManager(bare);
    const TKRPoint point(5, 5);
    const struct {
        const char* name;
        std::function<void()> call;
        // The code and source are the same for all cases, so the line carried by the error is what
        // tells which check raised it.
        int32_t line;
    } cases[] = {
        {"no window", [&] { bare->SetWindow(nullptr); }, 272},
        {"no content", [&] { bare->SetWindow(empty); }, 276},
        {"content not dockable", [&] { bare->SetWindow(plain); }, 279},
        {"no area", [&] { bare->Dock(nullptr, point, point); }, 160},
        {"point without anchor", [&] { docked->Undock(&point, nullptr); }, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaisedError raised = Raised(c.call);
        EXPECT_EQ(KRErrBadParameter, raised.code);
        EXPECT_EQ("krf/KFDockableManager", raised.source);
        EXPECT_EQ(c.line, raised.line);
    }
    // Goes from the class to the interface and back. The casts matter, since the interface may sit
    // at another address within the object than the class does.
    TKRCountedPtr<IKFDockableManager> side;
    ASSERT_EQ(KRNoErr, bare->QueryInterface(g_KFDockableManagerInterfaceID, &side));
    EXPECT_EQ(static_cast<IKFDockableManager*>(bare.Get()), side.Get());
    TKRCountedPtr<TKFDockableManager> self;
    ASSERT_EQ(KRNoErr, side->QueryInterface(g_KFDockableManagerClassID, &self));
    EXPECT_EQ(bare.Get(), self.Get());
    // Neither window was accepted by a manager or put on the desktop, so the fixture's clean-up
    // doesn't reach them.
    empty->Disconnect();
    plain->Disconnect();
}

TEST_F(DockableManager, TheContentKnowsItsManagerAndItsPartsAreFound)
{
    TKRCountedPtr<Manager> m = NewManager();
    EXPECT_EQ(static_cast<IKFDockableManager*>(m.Get()), m->GetDockable()->GetDockableManager());
    TKRCountedPtr<TKFLeafPart> button;
    TKFLeafPart::Create(button);
    button->SetPartID(77);
    // The downcast holds because this content was made as a CountingDockable, which is a node that
    // takes children.
    static_cast<TKFNodePart*>(Content(m))->AddChild(button);
    EXPECT_EQ(static_cast<IKFPart*>(button.Get()), m->FindContentPart(77));
    EXPECT_EQ(nullptr, m->FindContentPart(78));
    EXPECT_EQ(-1, m->GetWindow()->GetPartInfo().contextualMenuID) << "the extractor's build";
    // The comma expression writes the record before reading it. The show choice is written in the
    // editor's build only.
    EXPECT_EQ(std::string::npos, (m->WritePrefs(), Record()).find("Show"));
}

TEST_F(DockableManagerEditor, APanelWhoseShowIsClearIsListedButHidden)
{
    TKRCountedPtr<Manager> m = NewManager(TKRRect(100, 100, 300, 200), "Colours");
    EXPECT_EQ(10003, m->GetWindow()->GetPartInfo().contextualMenuID);
    // Two separate states: wanted puts the panel on the list of offered panels, show is the user's
    // choice. The window appears only when both are set.
    m->SetShow(false);
    m->SetWanted(true);
    EXPECT_FALSE(m->GetWindow()->IsShown());
    ASSERT_EQ(1u, KFCountOfferedDockablePanels());
    // Commands count up from 2100 by place in the list, so 2100 is the only panel here. It flips
    // the show choice; 2101 is past the list and 2099 before it, and both are left unhandled.
    EXPECT_TRUE(KFHandleDockablePanelCommand(2100));
    EXPECT_TRUE(m->GetShow());
    EXPECT_TRUE(m->GetWindow()->IsShown());
    EXPECT_FALSE(KFHandleDockablePanelCommand(2101));
    EXPECT_FALSE(KFHandleDockablePanelCommand(2099));

    m->SetWanted(false);
    EXPECT_EQ(0u, KFCountOfferedDockablePanels());
    EXPECT_FALSE(m->GetWindow()->IsShown()) << "unwanted hides whatever the show choice";

    m->WritePrefs();
    // The window is hidden by now, yet Show is still 1: losing the wanted state doesn't touch the
    // user's choice.
    EXPECT_NE(std::string::npos, Record().find("IsDk 0\r\nShow 1\r\n")) << Record();
}

TEST_F(DockableManagerEditor, TheMenuOfPanelsIsOrderedByNameWithUnnamedOnesAsQuestionMarks)
{
    TKRCountedPtr<Manager> tools = NewManager(TKRRect(0, 0, 50, 50), "Tools");
    TKRCountedPtr<Manager> unnamed = NewManager(TKRRect(0, 0, 50, 50), "");
    TKRCountedPtr<Manager> brushes = NewManager(TKRRect(0, 0, 50, 50), "Brushes");
    // Shares its name with the first panel, to show that the sort keeps equal names in the order
    // they came.
    TKRCountedPtr<Manager> tools2 = NewManager(TKRRect(0, 0, 50, 50), "Tools");
    for (Manager* m : {tools.Get(), unnamed.Get(), brushes.Get(), tools2.Get()})
        m->SetWanted(true);
    // A panel switched off stays on the list, at index 1, and only loses its mark in the menu.
    brushes->SetShow(false);
    ASSERT_EQ(4u, KFCountOfferedDockablePanels());
    EXPECT_EQ(unnamed.Get(), KFGetOfferedDockablePanel(0));
    EXPECT_EQ(brushes.Get(), KFGetOfferedDockablePanel(1));
    EXPECT_EQ(tools.Get(), KFGetOfferedDockablePanel(2));
    EXPECT_EQ(tools2.Get(), KFGetOfferedDockablePanel(3)) << "equal names by arrival";

    TKRCountedPtr<TKFMenu> menu;
    TKRCountedPtrOut<TKFMenu>(&menu).AdoptNew(new TKFMenu);
    KFFillDockablePanelMenu(menu);
    ASSERT_EQ(4, menu->CountItems());
    const char* titles[] = {"???", "Brushes", "Tools", "Tools"};
    for (int16_t i = 0; i < 4; ++i) {
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(i, item);
        TKRDynamicString title;
        item->GetTitle(title);
        EXPECT_STREQ(titles[i], title.GetCString()) << i;
        // Title, command and list index go together: item 2, the first "Tools", carries 2102.
        EXPECT_EQ(2100 + i, item->GetCommand());
        EXPECT_EQ(i != 1, item->IsMarked()) << i;
    }
    RaisedError raised = Raised([] { KFFillDockablePanelMenu(nullptr); });
    EXPECT_EQ(380, raised.line);

    // A wanted manager that goes leaves the list the menu reads.
    managers.erase(managers.begin() + 2, managers.begin() + 3);
    // The list's reference was dropped just above and this is the last one, so the manager is
    // destroyed here and must take itself off the list. Tools then moves from index 2 to 1.
    brushes = nullptr;
    EXPECT_EQ(3u, KFCountOfferedDockablePanels());
    EXPECT_EQ(tools.Get(), KFGetOfferedDockablePanel(1));
}

// More panels than the menu offers, on a menu that holds items of its own: the panels'
// items follow them, enabled, marked for the shown panels; the earlier items keep
// their states.
TEST_F(DockableManagerEditor, AHundredOfAHundredAndTwentyPanelsAreOfferedAfterTheMenusOwnItems)
{
    for (int i = 0; i < 120; ++i) {
        char name[16];
        // Three digits with leading zeros make the order by name the same as the order by number,
        // so the index in the list equals i.
        std::snprintf(name, sizeof name, "Panel %03d", i);
        TKRCountedPtr<Manager> m = NewManager(TKRRect(0, 0, 50, 50), name);
        // Every third panel, from 0 on, is switched off, giving a pattern that shows up any shift
        // between items and panels.
        m->SetShow(i % 3 != 0);
        m->SetWanted(true);
    }
    ASSERT_EQ(KFCountOfferedDockablePanels(), 120u);
    TKRCountedPtr<TKFMenu> menu;
    TKRCountedPtrOut<TKFMenu>(&menu).AdoptNew(new TKFMenu);
    for (const char* title : {"Own", "Other"}) {
        TKRCountedPtr<TKFMenu> own;
        TKRCountedPtrOut<TKFMenu>(&own).AdoptNew(new TKFMenu);
        own->SetTitle(TKRDynamicString(title));
        // Outside the range of panel commands, so these items can't be taken for panels.
        own->SetCommand(7);
        menu->AppendItem(own);
    }
    KFFillDockablePanelMenu(menu);
    // Two items of its own and the first 100 of the 120 panels.
    ASSERT_EQ(menu->CountItems(), 102);
    for (int16_t at = 0; at < 102; ++at) {
        SCOPED_TRACE(at);
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(at, item);
        ASSERT_TRUE(item);
        if (at < 2) {
            EXPECT_EQ(item->GetCommand(), 7);
            // The added menu items were never enabled or marked, and filling the menu must not
            // change that.
            EXPECT_FALSE(item->IsEnabled());
            EXPECT_FALSE(item->IsMarked());
            continue;
        }
        // Titles and commands count from the first panel, not from the top of the menu: position 2
        // is panel 0 with command 2100.
        const int i = at - 2;
        char name[16];
        std::snprintf(name, sizeof name, "Panel %03d", i);
        TKRDynamicString title;
        item->GetTitle(title);
        EXPECT_STREQ(title.GetCString(), name);
        EXPECT_EQ(item->GetCommand(), 2100 + i);
        EXPECT_TRUE(item->IsEnabled());
        EXPECT_EQ(item->IsMarked(), i % 3 != 0);
    }

    // 2150 is the 51st panel's: it flips that one alone.
    TKFDockableManager* fiftyFirst = KFGetOfferedDockablePanel(50);
    // 50 % 3 is 2, so this panel starts out shown and the first command hides it.
    ASSERT_TRUE(fiftyFirst->GetShow());
    EXPECT_TRUE(KFHandleDockablePanelCommand(2150));
    EXPECT_FALSE(fiftyFirst->GetShow());
    EXPECT_FALSE(fiftyFirst->GetWindow()->IsShown());
    for (uint32_t i = 0; i < 120; ++i) {
        if (i != 50) {
            EXPECT_EQ(KFGetOfferedDockablePanel(i)->GetShow(), i % 3 != 0) << i;
        }
    }
    EXPECT_TRUE(KFHandleDockablePanelCommand(2150));
    EXPECT_TRUE(fiftyFirst->GetWindow()->IsShown());
    // The last command the menu has, and none past it though more panels are offered.
    EXPECT_TRUE(KFHandleDockablePanelCommand(2199));
    // Index 99 starts hidden, as 99 is divisible by 3, so after the flip it is shown.
    EXPECT_EQ(KFGetOfferedDockablePanel(99)->GetShow(), 99 % 3 == 0);
    EXPECT_FALSE(KFHandleDockablePanelCommand(2200));
    // Index 100 exists in the list and starts shown. It must stay so, because command 2200 isn't
    // handled.
    EXPECT_EQ(KFGetOfferedDockablePanel(100)->GetShow(), 100 % 3 != 0);
}

TEST_F(DockableManager, DestructionClosesTheWindowAndAContentThatLiesNowhere)
{
    for (bool docked : {false, true}) {
        SCOPED_TRACE(docked);
        TKRCountedPtr<Manager> m = NewManager();
        m->SetVisible(true);
        // These references outlive the manager, so the window and content can still be examined
        // after it is gone.
        TKRCountedPtr<TKFWindoidPart> window(m->GetWindow());
        TKRCountedPtr<TKFLeafPart> content(Content(m));
        if (docked) {
            // Puts the content outside the window with no area to hold it. Closing the window
            // can't reach it then, and the manager has to close it itself.
            m->SetDockState(TKRPoint(), KFCode("Gone"), true);
            m->PrefsRead();
            ASSERT_EQ(nullptr, content->GetParentPtr());
        }
        managers.clear();
        // The last reference to the manager goes here, after the list's, and its destructor runs.
        m = nullptr;
        EXPECT_FALSE(window->IsShown()) << "the window was closed";
        // Closed once: with the window while it is there, else on its own.
        EXPECT_EQ(1, static_cast<CountingDockable*>(content.Get())->closes);
        // Takes the closed window off the desktop, so the second round doesn't start with it
        // there.
        desktop->RemoveWindoidFromItsLayer(window);
    }
}

TEST_F(DockableManager, DraggedPastTheBandAndMarginTheDockedPanelTearsOff)
{
    TKRCountedPtr<TKFToolbarDockArea> top = NewArea(KFCode("TopT"), TKRRect(0, 0, 800, 35), 1);
    TKRCountedPtr<Manager> m = NewManager(TKRRect(100, 100, 300, 200));
    m->SetVisible(true);
    m->Dock(top, TKRPoint(50, 5), TKRPoint(5, 5));
    TKFDockInfo* info = top->FindInfo(m->GetDockable());
    ASSERT_NE(nullptr, info);
    // The area hands over a plain pointer that the caller owns.
    std::unique_ptr<TKFDockedPartDragger> dragger(
        top->CreateDockedPartDragger(info, TKRPoint(5, 5)));
    TKRPoint first(55, 5), previous = first, current = first;
    dragger->TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
    // At y 69 the mouse is 34 below the area's bottom edge of 35, and the panel still stays
    // docked.
    current = TKRPoint(55, 69); // inside the band
    dragger->TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
    EXPECT_FALSE(dragger->IsTornOff());
    EXPECT_TRUE(m->IsDocked());
    current = TKRPoint(400, 300);
    dragger->TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
    EXPECT_TRUE(dragger->IsTornOff());
    // The dragger reports the mouse as up although the button is still held, which ends the drag.
    // Its info is null because the docked entry it pointed to went with the part.
    EXPECT_TRUE(dragger->IsMouseUp());
    EXPECT_EQ(nullptr, dragger->GetInfo());
    EXPECT_FALSE(m->IsDocked());
    EXPECT_TRUE(m->GetWindow()->IsShown());
    // The same spot given to Dock and to the dragger. With it at 400,300, the content's corner is
    // at 395,295.
    TKRPoint grabbed(5, 5);
    Content(m)->LocalToScreenPoint(grabbed);
    EXPECT_EQ(TKRPoint(400, 300), grabbed) << "the grabbed spot stays under the mouse";
    EXPECT_EQ(0, top->GetLineCount());
}

TEST_F(DockableManager, ATearOffWithoutAManagerRaises)
{
    TKRCountedPtr<TKFToolbarDockArea> top = NewArea(KFCode("TopT"), TKRRect(0, 0, 800, 35), 1);
    TKRCountedPtr<TKFDockablePart> loose;
    TKFDockablePart::Create(loose);
    loose->SetBounds(TKRRect(0, 0, 100, 30), false, false);
    // Docks the part straight into the area, so it has no manager to ask for a window when it is
    // torn off.
    top->HandleDockDrag(loose, TKRPoint(0, 0), TKRPoint(), false);
    std::unique_ptr<TKFDockedPartDragger> dragger(
        top->CreateDockedPartDragger(top->FindInfo(loose), TKRPoint(5, 5)));
    TKRPoint first(5, 5), previous = first, current = first;
    dragger->TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
    current = TKRPoint(400, 300);
    RaisedError raised = Raised(
        [&] { dragger->TrackMouse(TKFMouseAction::kContinue, first, previous, current, true); });
    // Raised by the area's side of the tear-off, not by a manager.
    EXPECT_EQ("krf/KFDockAreaNodePart", raised.source);
    EXPECT_EQ(89, raised.line);
    // The failed tear-off leaves the part docked, and no manager will remove it. It leaves the
    // area before it is disconnected.
    top->RemoveDockedPart(loose, nullptr);
    loose->Disconnect();
}

} // namespace kfdockablemanagertest
