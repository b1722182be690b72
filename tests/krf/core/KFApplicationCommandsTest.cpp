// The application's commands and the main menu bar, read through menu bars kept in
// memory: building and installing the bars from 'MBAR' and 'CMNU', the About item,
// the enabling rules (low memory, Quit at depth 2), the Undo and Redo texts, Close
// without and with a document window, the re-entrancy guard, rebuilding and shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRMenuBar.h"
#include "core/KFCode.h"
#include "core/KFStandardActions.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "menus/KFMenuBarFactory.h"
#include "support/KFFakeWindow.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRMenuRecordBytes.h"
#include "support/KRStringListBytes.h"
#include "support/RecordTestSupport.h"
#include "windows/KFMainFrame.h"
#include "windows/KFWindoidPart.h"

namespace kfapplicationcommandstest {

using records::Bytes;

// Items without key or mark; the enable flags clear.
Bytes Cmnu(int16_t id, const std::string& title,
           const std::vector<std::pair<std::string, int32_t>>& items)
{
    // Each pair gives an item's title and its command; the order of the pairs is the order in the
    // menu.
    std::vector<records::MenuRecordItem> laidOut;
    for (const auto& item : items)
        laidOut.push_back({item.first, 0, 0, item.second});
    return records::MenuRecord(id, title, laidOut, 0);
}

// The words are written as given and no count is added, so the caller puts the number of menus
// first: {2, 200, 201} becomes the bytes 00 02 00 C8 00 C9.
Bytes Mbar(std::vector<uint16_t> words)
{
    Bytes b;
    for (uint16_t w : words) {
        const Bytes two = records::BE16(w);
        b.insert(b.end(), two.begin(), two.end());
    }
    return b;
}

// The menu texts of string list 10001: only the Undo and Redo entries matter here.
Bytes MenuTexts(const std::string& undo, const std::string& redo)
{
    // Only the position of a string counts. Counted from 1, undo is the fifth, redo the sixth,
    // "Can't Undo" the eleventh and "Can't &Redo" the fourteenth; the empty strings hold the
    // places between, so removing one would shift all that follow.
    return KRStringListBytes(
        {"", "", "", "", undo, redo, "", "", "", "", "Can't Undo", "", "", "Can't &Redo"});
}

// An action with a name of its own, or none.
class NamedAction : public TKFAction {
public:
    // Only the pointer to the name is kept, so the text has to outlive the action; the tests pass
    // literals or nullptr.
    NamedAction(int32_t command, const char* name)
        : TKFAction(command, KFGetApplication(), true, false, nullptr), fName(name)
    {
    }
    void GetActionName(TKRString& name) override
    {
        // Without a name the caller's string stays as it came in, and the menu then shows the text
        // of the action's command instead, as the 5005 case below expects.
        if (fName)
            name.SetCString(fName);
    }

private:
    const char* fName;
};

// Gives each test an application with a full set of menu resources, and records in bars the menu
// bars made through the factory. Nothing is installed in SetUp, so a test can set fields of the
// application first and then call InstallMainMenuBar.
class Commands : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // Has to be set before a bar is built, because the build puts it in place of ^0 in "About
        // ^0...".
        app->applicationName = "Test App";
        ResourceFileBuilder b;
        b.Add(FourCC("CMNU"), 200,
              Cmnu(200, "File",
                   {{"About ^0...", 1001},
                    {"New", 1010},
                    {"Open...", 1020},
                    {"Close", 1031},
                    {"-", 0},
                    {"Progress", 1701},
                    {"Reset", 1702},
                    {"Preferences...", 1044},
                    {"Minimize", 1039},
                    {"Quit", 1036}}));
        b.Add(FourCC("CMNU"), 201,
              Cmnu(201, "Edit", {{"Undo", 1101}, {"Redo", 1102}, {"Paste &Special", 5005}}));
        b.Add(FourCC("CMNU"), 202, Cmnu(202, "Aux", {{"Aux item", 4000}}));
        b.Add(FourCC("CMNU"), 203, Cmnu(203, "Extra", {{"Extra item", 4001}}));
        // 128 is the main bar with File and Edit, and 256 below is the auxiliary bar with Aux. 129
        // and 130 come into play only when a test names them as the extra bar or as a window's
        // bar.
        b.Add(FourCC("MBAR"), 128, Mbar({2, 200, 201}));
        b.Add(FourCC("CMNU"), 204, Cmnu(204, "Window", {{"Window item", 4002}}));
        b.Add(FourCC("MBAR"), 129, Mbar({1, 203}));
        b.Add(FourCC("MBAR"), 130, Mbar({1, 204}));
        b.Add(FourCC("MBAR"), 256, Mbar({1, 202}));
        // The part in triple angle brackets is where the action's name goes, so "Undo
        // <<<something>>>" with "Typing" becomes "Undo Typing". The & in the Redo text must not
        // show up in the bar.
        b.Add(FourCC("STR#"), 10001, MenuTexts("Undo <<<something>>>", "&Redo <<<something>>>"));
        OpenResources(b);
    }
    void TearDown() override
    {
        // The bars go while the application still exists. Some tests have already shut the menus
        // down themselves, so this call also has to work with no bars left.
        app->ShutDownMenus();
        ApplicationTest::TearDown();
    }

    // The newest main bar from the factory, or null if it made none. After a rebuild this is
    // another object, so a pointer fetched earlier still means the old bar.
    KFMemoryMenuBar* Main() { return bars.Last(KFMainMenuBarKind); }

    // A newer resource file whose menu texts come first.
    void UseMenuTexts(const std::string& undo, const std::string& redo)
    {
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), 10001, MenuTexts(undo, redo));
        TKRResourceFile* file = KROpenResourceImage(tmp / "texts.rsrc", b.Build());
        ASSERT_NE(file, nullptr);
        // The new file has to be linked in front of the present ones, or the search for list 10001
        // would still find the texts from SetUp. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(file->GetNext(), app->GetResourceFiles());
        app->SetResourceFiles(file);
    }

    // As a member it exists before SetUp and is destroyed after TearDown, so it covers the whole
    // life of the bars.
    KFMemoryMenuBar::Factory bars;
};

TEST_F(Commands, InstallingBuildsTheMainAndTheAuxiliaryBar)
{
    app->InstallMainMenuBar();
    KFMemoryMenuBar* main = Main();
    ASSERT_NE(main, nullptr);
    TKRCountedPtr<TKRMenuBar> core;
    KRGetMainMenuBar(&core);
    EXPECT_EQ(core.Get(), main);
    EXPECT_EQ(main->Titles(), std::vector<std::string>({"File", "Edit"}));
    // One of each: installing must run a single build and not build the bar a second time for the
    // auxiliary one.
    EXPECT_EQ(main->recreated, 1);
    EXPECT_EQ(main->built, 1);
    EXPECT_EQ(main->TextOf(1001), "About Test App...") << "the application's name for ^0";

    KFMemoryMenuBar* aux = bars.Last(KFAuxiliaryMenuBarKind);
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(app->GetAuxiliaryMenuBar(), aux);
    EXPECT_GE(aux->GetListIndex(), 0) << "registered, so it takes every change";
    EXPECT_EQ(aux->Titles(), std::vector<std::string>({"Aux"}));
    EXPECT_EQ(aux->built, 1);
    // Command 4000 exists only in the Aux menu and the call names no bar, so the change can reach
    // the item only by way of the list of registered bars.
    KREnableCommand(4000, true);
    EXPECT_TRUE(aux->Enabled(4000));

    app->ShutDownMenus();
    KRGetMainMenuBar(&core);
    EXPECT_EQ(core.Get(), nullptr);
    EXPECT_EQ(app->GetAuxiliaryMenuBar(), nullptr);
    EXPECT_EQ(KRGetMenuBarList().GetCount(), 0u);
}

TEST_F(Commands, AnExtraMenuBarIsAddedAndAMissingOneTurnsItselfOff)
{
    app->fExtraMenuBarResourceID = 129;
    app->InstallMainMenuBar();
    EXPECT_EQ(Main()->Titles(), std::vector<std::string>({"File", "Edit", "Extra"}));

    // There is no 'MBAR' 300. The rebuild must succeed without it and set the field to -1, which
    // stands for no extra bar.
    app->fExtraMenuBarResourceID = 300;
    app->RebuildMainMenuBar();
    EXPECT_EQ(app->fExtraMenuBarResourceID, -1);
    EXPECT_EQ(Main()->Titles(), std::vector<std::string>({"File", "Edit"}));
}

// A document window with a menu of its own, from 'MBAR' 130.
TEST_F(Commands, TheFrontDocumentWindowAddsItsMenusBeforeTheExtraBar)
{
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window);
    window->SetHasMenuBar(true);
    window->SetMenuBarID(130);
    // The application reaches the window through the responder chain: the window is first
    // responder and the application comes after it.
    window->SetNextResponder(app);
    KFSetFirstResponder(window);
    app->fExtraMenuBarResourceID = 129;
    app->InstallMainMenuBar();
    EXPECT_EQ(Main()->Titles(), std::vector<std::string>({"File", "Edit", "Extra"}))
        << "not a document window";

    window->SetWindowKind(KRWindowKindDocument);
    // The bar is put together when it is built, so the test rebuilds after each change to the
    // window before it reads the titles again.
    app->RebuildMainMenuBar();
    EXPECT_EQ(Main()->Titles(), std::vector<std::string>({"File", "Edit", "Window", "Extra"}));
    EXPECT_EQ(bars.Last(KFAuxiliaryMenuBarKind)->Titles(), std::vector<std::string>({"Aux"}))
        << "the window's menus are the main bar's only";

    window->SetHasMenuBar(false);
    app->RebuildMainMenuBar();
    EXPECT_EQ(Main()->Titles(), std::vector<std::string>({"File", "Edit", "Extra"}))
        << "a document window without a menu bar of its own";
    // The first responder moves back to the application before the window closes, so that no
    // closed window is left in that place.
    KFSetFirstResponder(app);
    window->Close();
}

TEST_F(Commands, EnablingRulesOfTheApplication)
{
    app->InstallMainMenuBar();
    KFMemoryMenuBar* bar = Main();
    // The commands that low memory switches off. Quit and Minimize are left out because they must
    // stay available then, and are checked on their own.
    const int32_t creating[] = {1001, 1010, 1020, 1701, 1702, 1044};

    // Enabling is worked out in the idle pass, and only for dirty menus. Each change of state
    // below therefore needs this pair of calls before the bar is read.
    app->SetMenusDirty();
    app->Idle();
    for (int32_t c : creating)
        EXPECT_TRUE(bar->Enabled(c)) << c;
    EXPECT_TRUE(bar->Enabled(1036));
    EXPECT_TRUE(bar->Enabled(1039));
    EXPECT_FALSE(bar->Enabled(1101));
    EXPECT_EQ(bar->TextOf(1101), "Can't Undo");
    // The string is "Can't &Redo" in the list; the & is taken out on the way to the bar.
    EXPECT_EQ(bar->TextOf(1102), "Can't Redo");
    EXPECT_FALSE(bar->Enabled(5005)) << "nobody enabled it";

    // Puts the application into its low-memory state; the -1 further down takes it out again.
    app->fLowMemoryInterval = 1800;
    app->SetMenusDirty();
    app->Idle();
    for (int32_t c : creating)
        EXPECT_FALSE(bar->Enabled(c)) << "low memory: " << c;
    EXPECT_TRUE(bar->Enabled(1036));
    EXPECT_TRUE(bar->Enabled(1039));

    app->fLowMemoryInterval = -1;
    // Set by hand to act as a deferred action that runs another pass inside its own. About being
    // enabled again also shows that the low-memory state has ended.
    app->fDeferredDepth = 2;
    app->SetMenusDirty();
    app->Idle();
    EXPECT_FALSE(bar->Enabled(1036)) << "Quit while a deferred action runs another pass";
    EXPECT_TRUE(bar->Enabled(1001));

    app->fDeferredDepth = 0;
    // The modal part is held by the desktop, so this step needs one. A modal part is stricter than
    // low memory: Quit and Minimize go off as well.
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFLeafPart> modal;
    TKFLeafPart::Create(modal);
    desktop->SetModalPart(modal);
    app->SetMenusDirty();
    app->Idle();
    for (int32_t c : {1001, 1010, 1036, 1039})
        EXPECT_FALSE(bar->Enabled(c)) << "while modal: " << c;
    desktop->ClearModalPart();
    app->SetMenusDirty();
    app->Idle();
    EXPECT_TRUE(bar->Enabled(1039));
}

// Asks the core for the text and not a particular bar, so it also works for the system's own bars,
// which have no TextOf.
std::string CommandText(int32_t command)
{
    TKRDynamicString text;
    KRGetCommandText(command, text);
    return std::string(text.GetCString(), text.GetByteLength());
}

TEST_F(Commands, WithoutAFactoryTheBarsAreTheSystemsOwn)
{
    // The factory of the fixture is kept and put back at the end, since the setting is shared by
    // the whole program.
    const KFMenuBarFactory before = KFSetMenuBarFactory(nullptr);
    app->InstallMainMenuBar();
    TKRCountedPtr<TKRMenuBar> main;
    KRGetMainMenuBar(&main);
    ASSERT_NE(main.Get(), nullptr);
    EXPECT_NE(app->GetAuxiliaryMenuBar(), nullptr);
    EXPECT_TRUE(bars.Made().empty());
    // The main bar and the auxiliary bar.
    EXPECT_EQ(KRGetMenuBarList().GetCount(), 2u);
    // The separator counts as an item: nine commands and one "-" make ten.
    EXPECT_EQ(KRCountMenuItems(200), 10) << "the File menu from its 'CMNU'";
    EXPECT_EQ(CommandText(1001), "About Test App...");

    app->SetMenusDirty();
    app->Idle();
    EXPECT_TRUE(KRIsCommandEnabled(1010));
    EXPECT_TRUE(KRIsCommandEnabled(1036));
    EXPECT_FALSE(KRIsCommandEnabled(1101));
    EXPECT_EQ(CommandText(1101), "Can't Undo");
    EXPECT_FALSE(KRIsCommandEnabled(4000)) << "nobody enables the auxiliary bar's item";
    KREnableCommand(4000, true);
    EXPECT_TRUE(KRIsCommandEnabled(4000)) << "the auxiliary bar takes every change too";
    app->fLowMemoryInterval = 1800;
    app->SetMenusDirty();
    app->Idle();
    EXPECT_FALSE(KRIsCommandEnabled(1010));
    EXPECT_TRUE(KRIsCommandEnabled(1036));
    // The native bars go before the factory returns; TearDown then finds none to shut down.
    app->ShutDownMenus();
    KFSetMenuBarFactory(before);
}

TEST_F(Commands, OnlyNativeMainBarsWhenAsked)
{
    // Read when a main bar is made, at installation as well as at each rebuild, so it has to be
    // set before the first one.
    app->fNativeMenuBarOnly = 1;
    app->InstallMainMenuBar();
    EXPECT_EQ(Main(), nullptr) << "not the factory's";
    TKRCountedPtr<TKRMenuBar> main;
    KRGetMainMenuBar(&main);
    ASSERT_NE(main.Get(), nullptr);
    EXPECT_EQ(CommandText(1001), "About Test App...");
    EXPECT_EQ(app->GetAuxiliaryMenuBar(), bars.Last(KFAuxiliaryMenuBarKind))
        << "the auxiliary bar still comes from the factory";
    app->RebuildMainMenuBar();
    EXPECT_EQ(Main(), nullptr);
    TKRCountedPtr<TKRMenuBar> rebuilt;
    KRGetMainMenuBar(&rebuilt);
    // The variable main still holds the old bar, so its address cannot have been used again for
    // the new one and the comparison means something.
    EXPECT_NE(rebuilt.Get(), main.Get()) << "a new native bar";
    EXPECT_EQ(CommandText(1031), "Close");
}

TEST_F(Commands, UndoAndRedoTextsFromTheirTemplates)
{
    app->InstallMainMenuBar();
    KFMemoryMenuBar* bar = Main();
    // Both live on the stack because they are only asked for their names; unlike the action given
    // to PerformAction below, nobody takes them over.
    NamedAction typing(5010, "Typing");
    NamedAction unnamed(5005, nullptr);

    // The first two arguments are the states for Undo and Redo. With no action, 0 leaves the item
    // as it is and -1 sets the "Can't" text and disables it.
    app->UpdateUndoRedoMenuText(0, 0, nullptr, nullptr);
    EXPECT_EQ(bar->TextOf(1101), "Undo") << "0 leaves the item alone";
    EXPECT_EQ(bar->TextOf(1102), "Redo");

    // The first action brings its own name. The second has none, so the text of command 5005,
    // "Paste &Special", goes into "&Redo <<<something>>>" and both & marks are dropped: "Redo
    // Paste Special".
    app->UpdateUndoRedoMenuText(0, 0, &typing, &unnamed);
    EXPECT_EQ(bar->TextOf(1101), "Undo Typing");
    EXPECT_EQ(bar->TextOf(1102), "Redo Paste Special") << "the command's text, marks removed";

    // The item is enabled first so that the check below shows -1 switching it off; it would
    // otherwise have been off from the start.
    KREnableCommand(1101, true);
    app->UpdateUndoRedoMenuText(-1, 0, nullptr, nullptr);
    EXPECT_EQ(bar->TextOf(1101), "Can't Undo");
    EXPECT_FALSE(bar->Enabled(1101));
    EXPECT_EQ(bar->TextOf(1102), "Redo Paste Special");

    UseMenuTexts("Undo", "");
    app->UpdateUndoRedoMenuText(0, 0, &typing, &typing);
    EXPECT_EQ(bar->TextOf(1101), "Undo") << "no marks: the text stays whatever the name";
    EXPECT_EQ(bar->TextOf(1102), "Typing") << "an empty template becomes the name";
}

TEST_F(Commands, AnUndoableActionNamesTheUndoItemInTheIdlePass)
{
    app->InstallMainMenuBar();
    // The action is handed over and not deleted here. It names itself, since command 5010 is in
    // none of the menus.
    app->PerformAction(new NamedAction(5010, "Typing"));
    app->SetMenusDirty();
    app->Idle();
    EXPECT_EQ(Main()->TextOf(1101), "Undo Typing");
    EXPECT_TRUE(Main()->Enabled(1101));
    EXPECT_EQ(Main()->TextOf(1102), "Can't Redo");
    EXPECT_FALSE(Main()->Enabled(1102));
    // Empties the history so that the action does not stay behind into the teardown.
    app->ClearHistory();
}

// A document window that takes the commands it gets.
class TakingWindow : public KFFakeWindow {
public:
    // Hides the base's Create, which would make a plain fake window. The kind is set here because
    // Close goes only to a document window.
    static void Create(TKRCountedPtr<TakingWindow>& out)
    {
        TKRCountedPtrOut<TakingWindow>(&out).AdoptNew(new TakingWindow);
        out->SetWindowKind(KRWindowKindDocument);
    }
    // Notes every command before answering, so a refused command is in the list too.
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return answer;
    }
    std::vector<int32_t> commands;
    bool answer = false;
};

TEST_F(Commands, CloseGoesToTheFrontDocumentWindowOrCountsAsHandled)
{
    // With no document window there is nothing to close. The command still counts as handled, and
    // no action is queued for it.
    EXPECT_TRUE(app->DoCommand(KFCloseCommand));
    EXPECT_EQ(app->CountDeferredActions(), 0u);

    TKRCountedPtr<TakingWindow> window;
    TakingWindow::Create(window);
    window->SetNextResponder(app);
    KFSetFirstResponder(window);
    // The application passes on what the window returns, false as well as true; it does not turn a
    // refusal into success.
    EXPECT_FALSE(app->DoCommand(KFCloseCommand)) << "the window's answer";
    window->answer = true;
    EXPECT_TRUE(app->DoCommand(KFCloseCommand));
    EXPECT_EQ(window->commands, std::vector<int32_t>({1031, 1031}));
    // Cleared before the window closes, for the same reason as in the menu test above.
    KFSetFirstResponder(nullptr);
    window->Close();
}

// A global, because the frame's calls are plain function pointers and cannot carry a counter of
// their own.
int gMinimized = 0;
void CountMinimize() { ++gMinimized; }
// Only the second call is filled in, so while this table is installed the test runs nothing but
// the Minimize command.
const KFMainFrameCalls kFrame = {nullptr, CountMinimize, nullptr, nullptr, nullptr, nullptr};

TEST_F(Commands, TheCommandTablePostsItsActions)
{
    struct Case {
        int32_t command;
        uint32_t posted;
    };
    // Each of these commands must queue exactly one action, whose kind is the command's own
    // number.
    const Case cases[] = {{1001, 1001}, {1010, 1010}, {1019, 1019}, {1041, 1041}, {1036, 1036}};
    for (const Case& c : cases) {
        EXPECT_TRUE(app->DoCommand(c.command)) << c.command;
        ASSERT_EQ(app->CountDeferredActions(), 1u) << c.command;
        EXPECT_EQ(app->GetDeferredAction(0)->kind, c.posted);
        // Empties the queue without running it: Quit must not really happen, and the next case
        // expects to count from zero.
        app->DropQueued();
    }
    app->DoCommand(1001);
    // The kind alone does not tell the class, so About is checked for its action type too.
    EXPECT_NE(dynamic_cast<TKFAboutBoxAction*>(app->GetDeferredAction(0)), nullptr);
    app->DropQueued();

    const KFMainFrameCalls* before = KFSetMainFrameCalls(&kFrame);
    gMinimized = 0;
    // Minimize calls the frame directly; the counter is already 1 here although no deferred action
    // has been run.
    EXPECT_TRUE(app->DoCommand(KFMinimizeCommand));
    EXPECT_EQ(gMinimized, 1);
    KFSetMainFrameCalls(before);

    TKRCountedPtr<KFFakeWindow> progress;
    KFFakeWindow::Create(progress);
    app->SetProgressWindow(progress);
    EXPECT_TRUE(app->DoCommand(KFDismissProgressCommand));
    EXPECT_EQ(progress->closeCount, 1);
    EXPECT_EQ(app->GetProgressWindow(), progress.Get()) << "dismissed, not dropped";

    EXPECT_FALSE(app->DoCommand(1800)) << "no utility entry yet";
    // Utility commands count up from 1800 and this field is the first number not yet given out.
    // With 1802, command 1801 is a valid entry and 1802 itself is not.
    app->fNextUtilityCommand = 1802;
    EXPECT_TRUE(app->DoCommand(1801));
    EXPECT_FALSE(app->DoCommand(1802));
    EXPECT_FALSE(app->DoCommand(KFUndoCommand)) << "nothing to undo";
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

// Builds another bar from inside its own build, once, and counts what reached it.
class NestingBar : public KFMemoryMenuBar {
public:
    NestingBar() : KFMemoryMenuBar(KFMainMenuBarKind) {}
    // Runs in the middle of BuildMainMenuBar. It first tries the nested build, then notes the
    // first responder and clears it, so that the outer build has something to restore.
    void RecreateMenuBar() override
    {
        KFMemoryMenuBar::RecreateMenuBar();
        if (inner)
            KFGetApplication()->BuildMainMenuBar(inner);
        firstDuringBuild = KFGetFirstResponderPtr();
        KFSetFirstResponder(nullptr);
    }
    // The throw comes after the base has done its work, so it breaks off a build that is well
    // under way. The flag is cleared first, which lets a later build succeed.
    void BuildFromResource() override
    {
        KFMemoryMenuBar::BuildFromResource();
        if (failOnce) {
            failOnce = false;
            KR_THROW(KRErrBadFormat);
        }
    }
    // Not owned; the test keeps the inner bar alive for as long as it is set here.
    KFMemoryMenuBar* inner = nullptr;
    TKFResponder* firstDuringBuild = nullptr;
    bool failOnce = false;
};

TEST_F(Commands, ANestedBuildReturnsAtOnceAndTheFirstResponderComesBack)
{
    TKRCountedPtr<TKFResponder> first;
    TKFResponder::Create(first);
    first->SetNextResponder(app);
    KFSetFirstResponder(first);

    TKRCountedPtr<KFMemoryMenuBar> inner;
    TKRCountedPtrOut<KFMemoryMenuBar>(&inner).AdoptNew(new KFMemoryMenuBar(KFMainMenuBarKind));
    TKRCountedPtr<NestingBar> outer;
    TKRCountedPtrOut<NestingBar>(&outer).AdoptNew(new NestingBar);
    outer->inner = inner;
    app->BuildMainMenuBar(outer);
    EXPECT_EQ(inner->recreated, 0) << "the nested build did nothing";
    EXPECT_EQ(outer->built, 1);
    EXPECT_EQ(outer->firstDuringBuild, first.Get());
    EXPECT_EQ(KFGetFirstResponderPtr(), first.Get()) << "made first responder again";

    // Without an inner bar the second round tests the failure alone.
    outer->inner = nullptr;
    outer->failOnce = true;
    EXPECT_THROW(app->BuildMainMenuBar(outer), TKRException);
    EXPECT_EQ(KFGetFirstResponderPtr(), first.Get());
    // A guard left set by the failure would make this call return at once and leave recreated at
    // 0.
    app->BuildMainMenuBar(inner);
    EXPECT_EQ(inner->recreated, 1) << "the guard is cleared after a failure";
    KFSetFirstResponder(nullptr);
}

TEST_F(Commands, RebuildingMakesANewMainBarThroughOneQueuedAction)
{
    app->InstallMainMenuBar();
    // Cleared so that the 1 at the end can only come from the rebuild.
    app->fRecentMenuDirty = 0;
    app->PostRebuildMenus();
    // A second request while one is waiting adds nothing to the queue.
    app->PostRebuildMenus();
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    app->RunDeferredActions();
    ASSERT_EQ(bars.Made().size(), 3u) << "the main bar, the auxiliary one and the new main bar";
    // Bars are recorded in the order they were made: 0 and 1 come from the installation, 2 from
    // the rebuild. The auxiliary bar is not made again.
    KFMemoryMenuBar* fresh = bars.Made()[2];
    TKRCountedPtr<TKRMenuBar> core;
    KRGetMainMenuBar(&core);
    EXPECT_EQ(core.Get(), fresh);
    EXPECT_EQ(fresh->Titles(), std::vector<std::string>({"File", "Edit"}));
    EXPECT_EQ(fresh->TextOf(1001), "About Test App...");
    EXPECT_EQ(app->fRecentMenuDirty, 1);
}

TEST_F(Commands, RebuildingLaysTheDesktopOutAgain)
{
    app->InstallMainMenuBar();
    KFStandInDesktop desktop(TKRRect(0, 0, 800, 600));
    TKRCountedPtr<TKFLayoutElement> root, bar, rest;
    KFNewBinaryLayout(root, nullptr);
    // With the main child at the top, bar takes a strip as high as its window and rest gets what
    // remains below.
    static_cast<TKFBinaryLayout*>(root.Get())->SetOrientation(KFLayoutTop);
    KFNewLayoutLeaf(bar, root, nullptr);
    bar->SetLayoutID(KFCode("MBar"));
    KFNewLayoutLeaf(rest, root, nullptr);
    static_cast<TKFBinaryLayout*>(root.Get())->SetMainChild(bar);
    static_cast<TKFBinaryLayout*>(root.Get())->SetSlaveChild(rest);
    TKRWindowInfo info;
    // Only the height of 30 survives in the layout. The strip is stretched to the desktop's width,
    // so bar ends as (0, 0, 800, 30) and rest as (0, 30, 800, 600).
    info.bounds = TKRRect(0, 0, 300, 30);
    TKRCountedPtr<TKFWindoidPart> pane;
    TKFWindoidPart::Create(pane, info, KFWindoidKindTool);
    // The same code as the leaf's layout ID, which ties the pane to that place.
    pane->SetLayoutBinID(KFCode("MBar"));
    bar->AttachWindow(pane);
    // Installed without being laid out: only the rebuild lays it out.
    desktop->GetLayoutHolder().SetRootElement(root);

    app->PostRebuildMenus();
    app->RunDeferredActions();
    EXPECT_EQ(root->GetLayoutBounds(), TKRRect(0, 0, 800, 600));
    EXPECT_EQ(bar->GetLayoutBounds(), TKRRect(0, 0, 800, 30));
    EXPECT_EQ(rest->GetLayoutBounds(), TKRRect(0, 30, 800, 600));
    // The pane is taken out of the layout before it closes, so the leaf does not keep a closed
    // window.
    bar->AttachWindow(nullptr);
    pane->Close();
}

TEST_F(Commands, ThePreferencesCommandShowsTheApplicationsPreferences)
{
    EXPECT_TRUE(app->DoCommand(KFPreferencesCommand));
    EXPECT_EQ(app->preferencesShown, 1);
}

} // namespace kfapplicationcommandstest
