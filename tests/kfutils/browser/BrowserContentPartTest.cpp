/*
 * Drives a browser content part inside a fake window and checks the tabs, controls and menu states
 * it produces. The fixture hangs a tab part and four recording controls below the content part,
 * each under the ID the part knows it by. A notified change of the layout box sets the database's
 * layout and builds one view per group; the view kind popup and the folder messages take the same
 * way up through the parts. Groups have to be in the database before the layout is reported, since
 * that report is what builds the tabs. Menu states are read from a registered menu bar that
 * records what each pass enables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRMenuBar.h"
#include "KRThreads.h"
#include "browser/BrowserContentPart.h"
#include "browser/BrowserPart.h"
#include "core/KFEditorBuild.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScrollbarArtwork.h"

using namespace browsertest;

namespace {

// Runs the call and turns a thrown TKRException into its code, so errors can be compared as
// values. KRNoErr means nothing was thrown; an exception of another type passes through to
// GoogleTest.
KRErr CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TKRException& e) {
        return e.GetCode();
    }
    return KRNoErr;
}

// A control of the content part: it keeps the last value of each kind it is given and
// reports a change as a control does when asked to.
class ValuePart : public TKFLeafPart {
public:
    // The type decides how the untyped pointer is read, so the caller's storage has to match it:
    // one byte for a bool, two for an int16, a TKRString for a string. Other types go to the base
    // class.
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFValueTypeBool)
            *static_cast<uint8_t*>(value) = flag;
        else if (type == KFValueTypeInt16)
            *static_cast<int16_t*>(value) = number;
        else if (type == KFValueTypeString)
            static_cast<TKRString*>(value)->SetCString(text.c_str());
        else
            TKFLeafPart::GetValue(value, type);
    }
    // The value is stored before the message goes out, so a parent that reads the control while
    // handling the message gets the new value. Without notify the value changes silently.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type == KFValueTypeBool)
            flag = *static_cast<const uint8_t*>(value);
        else if (type == KFValueTypeInt16)
            number = *static_cast<const int16_t*>(value);
        else if (type == KFValueTypeString)
            text = Text(*static_cast<const TKRString*>(value));
        else
            TKFLeafPart::SetValue(value, type, invalidate, notify);
        ++sets;
        if (notify)
            SendPartMessage(KFPartMessageValueChanged, 0);
    }
    uint8_t flag = 0;
    int16_t number = 0;
    // Starts with a word no file count would give, so a control that was never written differs
    // from one that was emptied.
    std::string text = "untouched";
    int sets = 0;
};

// Every enabling the responders report, the last per command.
class RecordingMenuBar : public KFMemoryMenuBar {
public:
    RecordingMenuBar() : KFMemoryMenuBar(KFMainMenuBarKind) {}
    // The state is noted before the base class handles it, and a later call for the same command
    // replaces the earlier one.
    void EnableCommand(int32_t command, bool enabled) override
    {
        states[command] = enabled;
        KFMemoryMenuBar::EnableCommand(command, enabled);
    }
    // A command without an entry was not touched by the pass, which the tests tell apart from one
    // that was disabled.
    std::map<int32_t, bool> states;
};

// Fixture with the content part, its tabs and its controls in place but no groups and no tabs yet;
// each test adds the groups it needs.
class BrowserContentPartTest : public BrowserTest {
protected:
    void AddResources(ResourceFileBuilder& builder) override
    {
        BrowserTest::AddResources(builder);
        // The wide layout's view: a browser part, as any tree of a common part will do.
        TKRCountedPtr<TBrowserPart> view;
        // The view exists only to have its record written into the resource, and is closed once
        // that is done.
        TBrowserPart::Create(view);
        builder.Add(KFCode("Node"), KFBrowserWideViewNode,
                    KFResourceText(KFWrittenRecord(view.Get())));
        view->Close();
    }
    // Builds the tree from the window down. The controls come after the content part because
    // Control adds them to it, and the menu bar is registered last.
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = Registered();
        KFFakeWindowPart::Create(fWindow, TKRPoint(800, 600));
        TBrowserContentPart::Create(fPart);
        fPart->SetBounds(TKRRect(0, 0, 800, 600), false, false);
        fWindow->AddChild(fPart);
        TKFTabPart::Create(fTabs);
        fTabs->SetPartID(KFBrowserTabsPartID);
        // The tab part runs from 30 to 600, so it is 570 high; the host below is placed in the tab
        // part's own coordinates and therefore ends at 570, not 600.
        fTabs->SetBounds(TKRRect(0, 30, 800, 600), false, false);
        TKRCountedPtr<TKFTabArea> area;
        TKFTabArea::Create(area);
        area->SetPartID(KFTabAreaID);
        area->SetBounds(TKRRect(0, 0, 800, KFTabStripThickness), false, false);
        TKRCountedPtr<TKFNodePart> host;
        TKFNodePart::Create(host);
        host->SetPartID(KFTabHostID);
        host->SetBounds(TKRRect(0, KFTabStripThickness, 800, 570), false, false);
        fTabs->AddChild(area);
        fTabs->AddChild(host);
        // Binding comes after both children have their IDs and have been added, since the tab part
        // needs them to be there to be bound.
        fTabs->BindHostAndTabArea();
        fPart->AddChild(fTabs);
        fLayout = Control(KFBrowserLayoutBoxID);
        fKind = Control(KFBrowserViewKindID);
        fSquareOnly = Control(KFBrowserSquareOnlyID);
        fCount = Control(KFBrowserCountPartID);
        KRRegisterMenuBar(&fBar, true);
    }
    // The menu bar is a member of the fixture and is unregistered first. The part is then
    // disconnected and the window closed while the pointers still hold them, and the base fixture
    // is taken down last.
    void TearDown() override
    {
        KRRegisterMenuBar(&fBar, false);
        fPart->Disconnect();
        fWindow->Close();
        fWindow = nullptr;
        fPart = static_cast<TBrowserContentPart*>(nullptr);
        fTabs = static_cast<TKFTabPart*>(nullptr);
        BrowserTest::TearDown();
    }
    // Makes a recording control under the given ID and adds it to the content part, so its
    // messages go there. The returned pointer lets a test act as the user or read what the part
    // wrote.
    TKRCountedPtr<ValuePart> Control(int32_t id)
    {
        TKRCountedPtr<ValuePart> control;
        TKRCountedPtrOut<ValuePart>(&control).AdoptNew(new ValuePart);
        control->SetPartID(id);
        control->SetBounds(TKRRect(0, 0, 20, 20), false, false);
        fPart->AddChild(control);
        return control;
    }
    // Groups of the database, each with one scanned folder of two files.
    void Groups(const std::vector<std::string>& names, bool runtime = false)
    {
        for (const std::string& name : names) {
            const std::string a = name + "\\a.prs", b = name + "\\b.prs";
            // A failed assertion here leaves only this helper, not the test that called it.
            ASSERT_TRUE(KRMakeTree(tmp.Path(),
                                   {{name.c_str(), nullptr}, {a.c_str(), "a"}, {b.c_str(), "b"}}));
            // The key is the letter g followed by the first three letters of the name: Alpha gives
            // gAlp. Names in one test must differ within those three letters to get different
            // keys.
            const uint32_t key = (uint32_t('g') << 24) | (uint32_t(name[0]) << 16) |
                                 (uint32_t(name[1]) << 8) | uint32_t(name[2]);
            TKRCountedPtr<TBrowserGroup> group = Group(key, runtime);
            group->SetName(TKRDynamicString(name.c_str()));
            // The order of the names is the order of the groups in the database, and so the order
            // of the tabs.
            GetBrowserDB()->AddGroup(group);
            TKRCountedPtr<TBrowserFolder> folder = Folder(group, tmp / name);
            folder->SetFamilyObject(fFamily);
            // Scans right away, so the folder already has its two files when a view is built for
            // the group.
            folder->Rescan(false);
        }
    }
    // The check box reports the layout, as the opener of a browser window makes it.
    void ReportLayout(bool wide)
    {
        const uint8_t value = wide ? 1 : 0;
        // The final true sends the change message. The box reports even when its value stays the
        // same, which is how the first report of false still builds the tabs.
        fLayout->SetValue(&value, KFValueTypeBool, true, true);
    }
    std::vector<std::string> TabNames()
    {
        // Tab IDs start at 1, while the list of browser parts starts at 0: tab 2 belongs to part
        // 1.
        std::vector<std::string> names;
        for (int32_t id = 1; id <= fTabs->GetTabCount(); ++id) {
            TKRDynamicString name;
            fTabs->GetTabName(id, name);
            names.push_back(Text(name));
        }
        return names;
    }

    // As a member it is made before SetUp runs and lasts until after TearDown, so the whole life
    // of the parts falls inside it.
    KFScopedEditorBuild fEditor{true};
    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TBrowserContentPart> fPart;
    TKRCountedPtr<TKFTabPart> fTabs;
    TKRCountedPtr<ValuePart> fLayout, fKind, fSquareOnly, fCount;
    RecordingMenuBar fBar;
};

TEST_F(BrowserContentPartTest, AnswersItsInterfaceAndNeedsItsTabs)
{
    TKRCountedPtr<TBrowserContentPart> asked;
    EXPECT_EQ(fPart->QueryInterface(IID_IBrowserContentPart, &asked), KRNoErr);
    EXPECT_EQ(asked.Get(), fPart.Get());
    TKRCountedPtr<TKFNodePart> node;
    EXPECT_EQ(fPart->QueryInterface(g_KFNodePartInterfaceID, &node), KRNoErr);
    EXPECT_EQ(fPart->GetTabPart(), static_cast<IKFTabPart*>(fTabs.Get()));
    EXPECT_EQ(CodeOf([&] { fPart->GetCurrentBrowserPart(); }), KRErrBadParameter) << "no tab yet";
    // This part has no children at all, so each call that needs the tab part has to fail, with the
    // same code as above.
    TKRCountedPtr<TBrowserContentPart> bare;
    TBrowserContentPart::Create(bare);
    // The plus turns each lambda into a plain function pointer; without it the list would hold
    // four different types and the loop would not compile.
    for (auto call : {+[](TBrowserContentPart* p) { p->GetTabPart(); },
                      +[](TBrowserContentPart* p) { p->GetCurrentBrowserPart(); },
                      +[](TBrowserContentPart* p) { p->BuildTabs(); },
                      +[](TBrowserContentPart* p) { p->ClearTabs(); }})
        EXPECT_EQ(CodeOf([&] { call(bare.Get()); }), KRErrBadParameter);
    bare->Disconnect();
    bare->Close();
}

TEST_F(BrowserContentPartTest, TheCheckBoxBuildsOneTabPerGroupWithTheFirstCurrent)
{
    Groups({"Alpha", "Beta"});
    EXPECT_EQ(fTabs->GetTabCount(), 0) << "nothing builds the tabs before the check box";
    // Set before the tabs are built, so the popup's value checked below has to be taken from the
    // database.
    GetBrowserDB()->SetViewKind(KFBrowserList);
    ReportLayout(false);
    EXPECT_EQ(GetBrowserDB()->GetPreviewLayout(), KFBrowserLayoutSquare);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(fTabs->GetCurrentTab(), 1);
    ASSERT_EQ(fPart->GetBrowserParts().GetCount(), 2u);
    // The views stand in the order of the groups, and each belongs to the group at its own index.
    for (uint32_t i = 0; i < 2; ++i) {
        TCommonBrowserPart* view = fPart->GetBrowserParts()[i];
        EXPECT_NE(dynamic_cast<TBrowserPart*>(view), nullptr);
        EXPECT_EQ(view->GetGroup(), GetBrowserDB()->GetGroups()[i]) << i;
    }
    EXPECT_EQ(fPart->GetCurrentBrowserPart(), fPart->GetBrowserParts()[0]);
    EXPECT_EQ(fKind->number, KFBrowserList);
    EXPECT_EQ(fLayout->flag, 0);
    EXPECT_TRUE(fSquareOnly->IsShown()) << "shown in the square layout";
}

TEST_F(BrowserContentPartTest, SwitchingTheLayoutRebuildsEveryTabAndKeepsTheCurrentOne)
{
    Groups({"Alpha", "Beta", "Gamma"});
    ReportLayout(false);
    fTabs->SetCurrentTab(2);
    // The old pointers are kept only to compare addresses and must not be followed after the
    // switch.
    std::vector<TCommonBrowserPart*> before;
    for (uint32_t i = 0; i < 3; ++i)
        before.push_back(fPart->GetBrowserParts()[i]);
    ReportLayout(true);
    EXPECT_EQ(GetBrowserDB()->GetPreviewLayout(), KFBrowserLayoutWide);
    EXPECT_EQ(fTabs->GetTabCount(), 3);
    // The current tab is kept by position although its view is a new one: tab 2 is still current,
    // and the current view is the part at index 1.
    EXPECT_EQ(fTabs->GetCurrentTab(), 2);
    ASSERT_EQ(fPart->GetBrowserParts().GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_NE(fPart->GetBrowserParts()[i], before[i]) << "a new view " << i;
        EXPECT_EQ(fPart->GetBrowserParts()[i]->GetGroup(), GetBrowserDB()->GetGroups()[i]);
    }
    EXPECT_EQ(fPart->GetCurrentBrowserPart(), fPart->GetBrowserParts()[1]);
    EXPECT_EQ(fLayout->flag, 1);
    EXPECT_FALSE(fSquareOnly->IsShown());
    ReportLayout(false);
    EXPECT_TRUE(fSquareOnly->IsShown());
    EXPECT_EQ(fTabs->GetCurrentTab(), 2);
}

// The wide layout's tree holds a part that is no browser view.
class BrowserContentPartPlainViewTest : public BrowserContentPartTest {
protected:
    // Puts a plain node part where the wide layout expects its view. It calls BrowserTest directly
    // and passes over the parent fixture's version, which would add a second record under the same
    // ID.
    void AddResources(ResourceFileBuilder& builder) override
    {
        TKRCountedPtr<TKFNodePart> plain;
        TKFNodePart::Create(plain);
        builder.Add(KFCode("Node"), KFBrowserWideViewNode,
                    KFResourceText(KFWrittenRecord(plain.Get())));
        plain->Close();
        BrowserTest::AddResources(builder);
    }
};

TEST_F(BrowserContentPartPlainViewTest, TheWideLayoutNeedsABrowserViewAndEveryGroup)
{
    Groups({"Alpha"});
    // The layout is set in the database and BuildTabs is called directly, without the check box,
    // so that CodeOf can catch the error.
    GetBrowserDB()->SetPreviewLayout(KFBrowserLayoutWide);
    EXPECT_EQ(CodeOf([&] { fPart->BuildTabs(); }), KRErrBadParameter);
    GetBrowserDB()->SetPreviewLayout(KFBrowserLayoutSquare);
    // Building again after the failure gives exactly one tab, so the failed attempt may not leave
    // a tab behind.
    fPart->BuildTabs();
    EXPECT_EQ(fTabs->GetTabCount(), 1) << "the square layout makes its own views";
    // A null entry in the list of groups is an error and is not skipped.
    GetBrowserDB()->GetGroups().Append(nullptr);
    EXPECT_EQ(CodeOf([&] { fPart->BuildTabs(); }), KRErrBadParameter) << "a null group";
}

TEST_F(BrowserContentPartTest, TheViewKindPopup)
{
    Groups({"Alpha"});
    ReportLayout(false);
    // Starts from a kind other than the list, so that both the ignored 0 and the later change can
    // be seen.
    GetBrowserDB()->SetViewKind(KFBrowserSmallIcons);
    const int16_t none = 0, list = KFBrowserList;
    fKind->SetValue(&none, KFValueTypeInt16, true, true);
    EXPECT_EQ(GetBrowserDB()->GetViewKind(), KFBrowserSmallIcons) << "0 is ignored";
    fKind->SetValue(&list, KFValueTypeInt16, true, true);
    EXPECT_EQ(GetBrowserDB()->GetViewKind(), KFBrowserList);
    // Another control's change is not the part's.
    TKRCountedPtr<ValuePart> other = Control(KFCode("Othr"));
    const uint8_t on = 1;
    // This sends a bool of 1, just as the layout box does for the wide layout. Only the ID
    // differs, so the part has to look at the sender and not at the type of the value.
    other->SetValue(&on, KFValueTypeBool, true, true);
    EXPECT_EQ(GetBrowserDB()->GetPreviewLayout(), KFBrowserLayoutSquare);
    EXPECT_EQ(fTabs->GetTabCount(), 1);
}

TEST_F(BrowserContentPartTest, TheCountEmptiesOnlyOnTheFolderMessagesWithoutAFolder)
{
    Groups({"Alpha"});
    ReportLayout(false);
    TBrowserFolder* folder = GetBrowserDB()->GetGroups()[0]->GetFolders()[0];
    // A text no folder here would give, since Alpha has two files, so any write to the count
    // shows.
    fCount->text = "9";
    // The part answers 1 for these two as well, but leaves the count alone even though no folder
    // comes with them.
    for (uint32_t code : {KFBrowserMsgFileSelected, KFBrowserMsgGroupSet})
        EXPECT_EQ(fPart->HandleMessage(code, nullptr, 0), 1) << "ends here: " << code;
    EXPECT_EQ(fCount->text, "9");
    struct Case {
        uint32_t code;
        TBrowserFolder* folder;
        std::string shown;
    };
    // A folder shows its number of files, 2 here. Each null case follows one with a folder, so the
    // emptying is seen as a change from 2 to an empty text.
    for (const Case& c :
         {Case{KFBrowserMsgFolderSelected, folder, "2"},
          Case{KFBrowserMsgFolderSelected, nullptr, ""}, Case{KFBrowserMsgLayoutDone, folder, "2"},
          Case{KFBrowserMsgLayoutDone, nullptr, ""}}) {
        // The folder travels as a pointer in the message's last integer argument.
        EXPECT_EQ(fPart->HandleMessage(c.code, nullptr, reinterpret_cast<intptr_t>(c.folder)), 1);
        EXPECT_EQ(fCount->text, c.shown) << c.code;
    }
    // A view's own selection reaches the count through the tabs.
    fPart->GetCurrentBrowserPart()->SelectFolder(folder);
    EXPECT_EQ(fCount->text, "2");
}

TEST_F(BrowserContentPartTest, AWindowWithoutAViewOnlyOffersAddingFolders)
{
    // No group, so no tab: the menus are updated all the same.
    fWindow->SetHighlighted(true);
    // With no tab there is no current view, and asking the part for one is an error, so the update
    // has to manage without it.
    fPart->DoUpdateCommands();
    std::map<int32_t, bool> touched;
    // Only the commands from 7777 to 7789 are compared; whatever else the pass reports is left
    // out.
    for (const auto& s : fBar.states)
        if (s.first >= 7777 && s.first <= 7789)
            touched.insert(s);
    EXPECT_EQ(touched,
              (std::map<int32_t, bool>{
                  {7780, true}, {7785, false}, {7786, false}, {7788, true}, {7789, false}}));
}

TEST_F(BrowserContentPartTest, TheEnableTable)
{
    Groups({"Alpha"});
    // The runtime group is added second and so gets tab 2, which the last case uses.
    Groups({"Runtime"}, true);
    ReportLayout(false);
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"Alpha\\Sub", nullptr}}));
    TBrowserFolder* top = GetBrowserDB()->GetGroups()[0]->GetFolders()[0];
    // The directory was made after the group was scanned, so the subfolder has to be looked for
    // again before it can be selected.
    top->ScanSubfolders(1);
    ASSERT_EQ(top->GetSubfolders().GetCount(), 1u);
    // A counted pointer keeps the subfolder alive for as long as the table of cases refers to it.
    TKRCountedPtr<TBrowserFolder> sub(top->GetSubfolders()[0]);
    // One row of the table: whether the window is active, which tab is current, what is selected,
    // and exactly which commands the pass must touch. With file set, the first file of the group's
    // first folder is selected.
    struct Case {
        const char* what;
        bool active;
        int32_t tab;
        bool file;
        TBrowserFolder* folder;
        std::map<int32_t, bool> expected;
    };
    // The rows differ in few points, so each shows what one condition does. Making the window
    // inactive with a file selected turns the same twelve commands off; moving to the runtime
    // group's file leaves 7777 to 7779 untouched, turns 7784, 7787 and 7788 off and 7789 on.
    const std::vector<Case> cases = {
        {"inactive, nothing current",
         false,
         1,
         false,
         nullptr,
         {{7780, false}, {7785, false}, {7786, false}, {7788, false}, {7789, false}}},
        {"active, nothing current",
         true,
         1,
         false,
         nullptr,
         {{7780, true}, {7785, true}, {7786, true}, {7788, true}, {7789, false}}},
        {"active, a file",
         true,
         1,
         true,
         nullptr,
         {{7777, true},
          {7778, true},
          {7779, true},
          {7780, true},
          {7781, true},
          {7782, true},
          {7784, true},
          {7785, true},
          {7786, true},
          {7787, true},
          {7788, true},
          {7789, false}}},
        {"inactive, a file",
         false,
         1,
         true,
         nullptr,
         {{7777, false},
          {7778, false},
          {7779, false},
          {7780, false},
          {7781, false},
          {7782, false},
          {7784, false},
          {7785, false},
          {7786, false},
          {7787, false},
          {7788, false},
          {7789, false}}},
        {"active, a subfolder",
         true,
         1,
         false,
         sub.Get(),
         {{7780, true},
          {7781, false},
          {7782, true},
          {7784, true},
          {7785, true},
          {7786, true},
          {7787, true},
          {7788, true},
          {7789, false}}},
        {"active, a runtime group's file",
         true,
         2,
         true,
         nullptr,
         {{7780, true},
          {7781, true},
          {7782, true},
          {7784, false},
          {7785, true},
          {7786, true},
          {7787, false},
          {7788, false},
          {7789, true}}},
    };
    for (const Case& c : cases) {
        // A command the pass leaves alone is absent.
        std::map<int32_t, bool> touched;
        fWindow->SetHighlighted(c.active);
        fTabs->SetCurrentTab(c.tab);
        TCommonBrowserPart* view = fPart->GetCurrentBrowserPart();
        // A view keeps its selection from one case to the next, so both kinds are cleared before
        // the new one is made.
        view->SelectFile(nullptr);
        view->SelectFolder(nullptr);
        if (c.file)
            view->SelectFile(view->GetGroup()->GetFolders()[0]->GetFiles()[0]);
        if (c.folder)
            view->SelectFolder(c.folder);
        // Cleared after the tab and the selection are set, so only what the pass below reports is
        // compared and nothing from an earlier case remains.
        fBar.states.clear();
        fPart->DoUpdateCommands();
        for (const auto& s : fBar.states)
            if (s.first >= 7777 && s.first <= 7789)
                touched.insert(s);
        EXPECT_EQ(touched, c.expected) << c.what;
    }
}

TEST_F(BrowserContentPartTest, CommandsGoToTheCurrentView)
{
    // Expanding starts the grids' loading threads.
    const bool ownThreads = g_KRMasterThread == nullptr;
    // The thread system is started only if nobody has done so yet, and only then is it shut down
    // at the end; otherwise it belongs to someone else.
    if (ownThreads)
        KRInitThreads();
    Groups({"Alpha", "Beta"});
    ReportLayout(false);
    fTabs->SetCurrentTab(2);
    TBrowserFolder* alpha = GetBrowserDB()->GetGroups()[0]->GetFolders()[0];
    TBrowserFolder* beta = GetBrowserDB()->GetGroups()[1]->GetFolders()[0];
    // With tab 2 current the command reaches only Beta's view, so Alpha's folder has to stay open.
    EXPECT_TRUE(fPart->DoCommand(KFBrowserCmdCollapseAll));
    EXPECT_TRUE(beta->IsCollapsed());
    EXPECT_FALSE(alpha->IsCollapsed()) << "the other tab's view";
    EXPECT_TRUE(fPart->DoCommand(KFBrowserCmdExpandAll));
    EXPECT_FALSE(beta->IsCollapsed());
    // False says that the command was not handled.
    EXPECT_FALSE(fPart->DoCommand(4000)) << "not the browser's";
    fPart->ClearTabs(); // closes the grids, which stop their threads
    // No thread may still be ready to run when the thread system is shut down.
    EXPECT_FALSE(KRHasReadyThreads());
    if (ownThreads)
        KRShutdownThreads();
}

TEST_F(BrowserContentPartTest, DisconnectLetsTheViewsAndTheHeldObjectGo)
{
    Groups({"Alpha"});
    ReportLayout(false);
    TKRCountedPtr<TBrowserGroup> held(GetBrowserDB()->GetGroups()[0]);
    // Any counted object will do; the test only asks whether the database still holds one
    // afterwards.
    GetBrowserDB()->HeldObject() = static_cast<IKRUnknown*>(fFamily.Get());
    // An extra reference keeps the view alive after the part has dropped it, so its parent can
    // still be asked for.
    TKRCountedPtr<TCommonBrowserPart> view(fPart->GetBrowserParts()[0]);
    // TearDown disconnects the part once more, so a second call with nothing left to release has
    // to work too.
    fPart->Disconnect();
    EXPECT_EQ(fTabs->GetTabCount(), 0);
    EXPECT_EQ(fPart->GetBrowserParts().GetCount(), 0u);
    EXPECT_FALSE(GetBrowserDB()->HeldObject());
    EXPECT_EQ(view->GetParentLeafPtr(), nullptr) << "closed";
}

TEST_F(BrowserContentPartTest, TheRegisteredNameMakesTheClassAndItsRecordReadsBack)
{
    TKRCountedPtr<TBrowserContentPart> part;
    TBrowserContentPart::Create(part);
    // The reader has only the written record to go by, so getting the right class back shows that
    // its name is registered.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFWrittenRecord(part.Get()));
    part->Close();
    ASSERT_TRUE(read);
    EXPECT_NE(dynamic_cast<TBrowserContentPart*>(read.Get()), nullptr);
    EXPECT_STREQ(read->GetClassName(), "TBrowserContentPart");
    // A record that was read writes back as it came.
    const std::string record = KFWrittenRecord(read.Get());
    // The text was taken before closing, and the second reading works from that copy alone.
    read->Close();
    TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(record);
    ASSERT_TRUE(again);
    // Comparing the second writing with the first shows that a round trip neither loses nor adds
    // anything.
    EXPECT_EQ(KFWrittenRecord(again.Get()), record);
    again->Close();
}

} // namespace
