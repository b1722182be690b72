// Tool selection of inactive and active toolbars, the command-status refresh of the
// active ones, key bindings, the click action scripted step by step, the looks of the
// tool states and the shared shadows and glows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KRCommandBindingsDB.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "parts/KFDragDrop.h"
#include "support/KFKnownCommandsBar.h"
#include "support/KFTestDesktop.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "toolbars/KFToolbarPart.h"

namespace kftoolbarselectiontest {

using namespace kruimage;

// SetUp stores an image under each of these ids in the resource file. The drag test counts on
// kTool being 20 pixels wide, and the transparency test needs kBlack at level 0.
constexpr int16_t kTool = 100;  // 20 x 20 grey
constexpr int16_t kOver = 101;  // 24 x 24 grey
constexpr int16_t kBlack = 104; // 20 x 20 black

// Answers two-value requests as told and writes down what it was asked, with the
// global selection it saw meanwhile; writes down the commands it gets.
class Asked : public TKFResponder {
public:
    // The new object goes straight into a counted pointer, so its lifetime follows the pointers
    // that hold it and no test has to delete it.
    static TKRCountedPtr<Asked> Make()
    {
        TKRCountedPtr<Asked> r;
        TKRCountedPtrOut<Asked>(&r).AdoptNew(new Asked);
        return r;
    }
    bool HandleTwoValueRequest(int32_t a, int32_t b) override
    {
        // The request is written down before the throw, so a request that ends in an exception
        // still counts in the list. The selection is read here because it may differ once the
        // request has been answered.
        requests.push_back({a, b, KFGetGlobalSelectedCommand()});
        if (throws)
            KRThrow(KRErrBadParameter, "tests/krf/KFToolbarSelectionTest", __LINE__);
        return answer;
    }
    // Answers true for every command, so a test learns what was sent from the list and not from a
    // result.
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    // globalDuring is the global selection at the moment of the request, which lets a test tell it
    // apart from the selection after the answer.
    struct Request {
        int32_t old, proposed, globalDuring;
    };
    std::vector<Request> requests;
    std::vector<int32_t> commands;
    // By default requests are agreed to and nothing is thrown, so a test that sets neither flag
    // gets the selections it asks for.
    bool answer = true;
    bool throws = false;
};

// A toolbar that counts two of its overridable calls and still runs the base methods, with
// shortcuts to add tools and to reach them by one running index.
class TestToolbar : public TKFToolbarPart {
public:
    explicit TestToolbar(bool active) : TKFToolbarPart(active) {}
    static TKRCountedPtr<TestToolbar> Make(bool active)
    {
        TKRCountedPtr<TestToolbar> t;
        TKRCountedPtrOut<TestToolbar>(&t).AdoptNew(new TestToolbar(active));
        return t;
    }
    // Counts calls, not drawings. A test sets the counter to 0 just before the step it measures,
    // so that calls made while tools were being added do not enter the count.
    void Invalidate() override
    {
        ++invalidations;
        TKFToolbarPart::Invalidate();
    }
    // The base method runs, but its result is dropped. flyoutShows is returned instead, so the
    // test decides whether the click action believes that a pop-up was shown.
    bool OpenToolFlyout(TTopTool* tool, const TKRPoint& point) override
    {
        ++flyouts;
        TKFToolbarPart::OpenToolFlyout(tool, point);
        return flyoutShows;
    }
    // A tool of kind 5 (no effects) of the normal image, laid out at once.
    void Add(int32_t command, int32_t click = -1, bool always = false, uint16_t key = 0)
    {
        // Only the first of the six image ids is given; the five zeros name no image.
        const int16_t ids[6] = {kTool, 0, 0, 0, 0, 0};
        TKRString255 name;
        AddTool(command, 5, ids, key, name, click, always, false, -1);
    }
    // Markers go through AddTool like tools, with the marker as the command and no image. The
    // tools added between KFToolOpenFlyout and KFToolCloseFlyout become the items of one tool, as
    // ClickAction uses them.
    void Marker(int32_t marker)
    {
        const int16_t ids[6] = {0, 0, 0, 0, 0, 0};
        AddTool(marker, 0, ids, 0, TKRString255(), -1, false, false, -1);
    }
    TTopTool* Tool(uint32_t index)
    {
        // n runs on from group to group: with groups of two tools and one tool, index 2 is the
        // first tool of the second group. An index past the last tool gives nullptr.
        uint32_t n = 0;
        for (uint32_t g = 0; g < GetGroups().GetCount(); ++g)
            for (uint32_t t = 0; t < GetGroups()[g]->GetCount(); ++t, ++n)
                if (n == index)
                    return (*GetGroups()[g])[t];
        return nullptr;
    }
    // Five pixels in from the top left corner of the tool's frame. The index must name an existing
    // tool, because the result of Tool is used without a check.
    TKRPoint Inside(uint32_t index)
    {
        return TKRPoint(Tool(index)->frame.left + 5, Tool(index)->frame.top + 5);
    }
    int invalidations = 0;
    int flyouts = 0;
    bool flyoutShows = false;
};

// Gives each test a resource file with the three images and a root responder that records what it
// is asked. Both the root responder and the list of active toolbars are global, so a test has to
// leave them as it found them.
class ToolSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global list is shared by all tests in the process: a toolbar left in it would take
        // part in selections and key searches here and change their results.
        ASSERT_EQ(g_KFActiveToolbars.GetCount(), 0u) << "a toolbar of another test is active";
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), kTool, GreyImage(20, 20, 100));
        b.Add(FourCC("UImg"), kOver, GreyImage(24, 24, 200));
        b.Add(FourCC("UImg"), kBlack, GreyImage(20, 20, 0));
        fImages.Open(b);
        // The present root responder is fetched before it is replaced, so TearDown can put it
        // back.
        KFGetRootResponder(fRootBefore);
        fRoot = Asked::Make();
        KFSetRootResponder(fRoot);
    }
    void TearDown() override
    {
        KFSetRootResponder(fRootBefore.Get());
        // The pending command has to be back at 0 once a test is over, also after a request that
        // was refused or threw.
        EXPECT_EQ(g_KFPendingToolCommand, 0);
    }

    KRUIImageFile fImages;
    TKRCountedPtr<TKFResponder> fRootBefore;
    TKRCountedPtr<Asked> fRoot;
};

// ---- inactive toolbars

TEST_F(ToolSelection, AnUnknownCommandClearsTheSelection)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->Add(1);
    bar->Add(2);
    EXPECT_EQ(bar->GetSelectedCommand(), 1) << "the first mode tool";
    EXPECT_TRUE(bar->SelectCommand(2, true, 0));
    EXPECT_EQ(bar->GetSelectedCommand(), 2);
    // Reset only now, so the count covers the call with 99 and not the selection of 2.
    bar->invalidations = 0;
    EXPECT_TRUE(bar->SelectCommand(99, true, 0));
    EXPECT_EQ(bar->GetSelectedCommand(), 0);
    EXPECT_EQ(bar->invalidations, 1);
    // Selecting an unknown command with nothing selected still answers true, but the count stays
    // at 1 because nothing on the toolbar changed.
    EXPECT_TRUE(bar->SelectCommand(99, true, 0));
    EXPECT_EQ(bar->invalidations, 1) << "nothing was selected any more";
}

TEST_F(ToolSelection, AnInactiveToolbarAsksItsRecipient)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->Add(1);
    bar->Add(2);
    TKRCountedPtr<Asked> recipient = Asked::Make();
    // The recipient of an inactive toolbar is its first linked part; the root responder plays no
    // role, as the empty list at the end of the test shows.
    bar->SetFirstLinkedPart(recipient.Get());
    recipient->answer = false;
    EXPECT_FALSE(bar->TrySelectCommand(2));
    EXPECT_EQ(bar->GetSelectedCommand(), 1) << "refused";
    ASSERT_EQ(recipient->requests.size(), 1u);
    EXPECT_EQ(recipient->requests[0].old, 1);
    EXPECT_EQ(recipient->requests[0].proposed, 2);
    recipient->answer = true;
    EXPECT_TRUE(bar->TrySelectCommand(2));
    EXPECT_EQ(bar->GetSelectedCommand(), 2);
    // The selection is cleared without a request, so the recipient's count stays at the two
    // requests made for command 2.
    EXPECT_TRUE(bar->TrySelectCommand(0)) << "0 is not asked for";
    EXPECT_EQ(recipient->requests.size(), 2u);
    EXPECT_TRUE(fRoot->requests.empty());
    // The recipient is declared after the toolbar and so is released before it. The link is taken
    // off while both still exist.
    bar->SetFirstLinkedPart(nullptr);
}

// ---- active toolbars

TEST_F(ToolSelection, DuringTheRequestTheGlobalCommandIsTheNewOne)
{
    // With two active toolbars the tests can see that the selection is one for both: selecting on
    // one clears the other. Their requests go to the root responder.
    TKRCountedPtr<TestToolbar> a = TestToolbar::Make(true);
    TKRCountedPtr<TestToolbar> b = TestToolbar::Make(true);
    a->Add(1);
    a->Add(2);
    b->Add(3);
    KFSelectGlobalCommand(1, false);
    EXPECT_EQ(KFGetGlobalSelectedCommand(), 1);
    ASSERT_EQ(fRoot->requests.size(), 1u);
    // The old command is 0: an active toolbar does not select its first mode tool by itself, as
    // the inactive ones do.
    EXPECT_EQ(fRoot->requests[0].old, 0);
    // The request already sees 1 as the global command although the answer is still to come. The
    // next selection behaves alike: old is 1, and 3 is seen during the request.
    EXPECT_EQ(fRoot->requests[0].globalDuring, 1);

    // The command moves to the other toolbar; the first one is cleared.
    EXPECT_TRUE(b->TrySelectCommand(3));
    EXPECT_EQ(fRoot->requests.back().old, 1);
    EXPECT_EQ(fRoot->requests.back().globalDuring, 3);
    EXPECT_EQ(a->GetSelectedCommand(), 0);
    EXPECT_EQ(b->GetSelectedCommand(), 3);

    fRoot->answer = false;
    // A refusal restores the view from before: during the request 2 is the global command, and
    // afterwards 3 is still selected on the other toolbar.
    EXPECT_FALSE(a->TrySelectCommand(2));
    EXPECT_EQ(KFGetGlobalSelectedCommand(), 3) << "refused: kept";

    fRoot->answer = true;
    fRoot->throws = true;
    EXPECT_TRUE(KFCanSelectGlobalCommand(2)) << "an exception answers true";
    // The pending command is reset on the way out through the exception too; otherwise later
    // questions for the global selection would still be answered with 2.
    EXPECT_EQ(g_KFPendingToolCommand, 0);
    fRoot->throws = false;

    // Taken after the throwing request, which is in the list as well, so the comparison is only
    // about the clearing that follows.
    const size_t asked = fRoot->requests.size();
    KFSelectGlobalCommand(0, true);
    EXPECT_EQ(fRoot->requests.size(), asked) << "clearing is not asked for";
    EXPECT_EQ(a->GetSelectedCommand(), 0);
    EXPECT_EQ(b->GetSelectedCommand(), 0);

    KFSelectGlobalCommand(77, false);
    EXPECT_EQ(KFGetGlobalSelectedCommand(), 0) << "no toolbar holds it: cleared";
}

TEST_F(ToolSelection, WithoutActiveToolbarsNothingIsSelectedOrFound)
{
    TKRCountedPtr<TestToolbar> inactive = TestToolbar::Make(false);
    inactive->Add(1, -1, false, 'K');
    EXPECT_EQ(KFGetGlobalSelectedCommand(), 0);
    // Both start at -5, a value that no tool here has, so the test can see that a failed search
    // leaves its results untouched.
    int32_t command = -5, click = -5;
    EXPECT_FALSE(KFFindToolbarKey('K', false, false, command, click));
    EXPECT_EQ(command, -5);

    // The same toolbar joins the active ones and has its tools enabled; after that the key search
    // finds it.
    inactive->SetActive(true);
    inactive->SetToolsEnabled(true);
    EXPECT_TRUE(KFFindToolbarKey('K', false, false, command, click));
    EXPECT_EQ(command, 1);
    // The tool was added without a click command, and its -1 is handed on as it is.
    EXPECT_EQ(click, -1);
    EXPECT_FALSE(KFFindToolbarKey('K', true, false, command, click)) << "needs no Control";
    // Takes the toolbar out of the global list again, which the SetUp of the next test expects to
    // be empty.
    inactive->SetActive(false);
    EXPECT_EQ(g_KFActiveToolbars.GetCount(), 0u);
}

TEST_F(ToolSelection, ToolbarNamesMatchUpToAnEndOrAColon)
{
    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // A pair matches if no character differs before one of the names ends or reaches a colon.
    // "Paint:x" and "Paint:y" agree for five characters and are then both at the colon, while
    // "Ab:c" and "Ax" already differ at the second character. An empty name ends at once and
    // matches whatever the other one is. Upper and lower case count as different.
    const Case cases[] = {
        {"Tools", "Tools", true},     {"Tools", "Tool", true},
        {"", "Paint", true},          {"Paint:Brushes", "Paint:", true},
        {"Paint:x", "Paint:y", true}, {"Paint", "Print", false},
        {"Ab:c", "Ax", false},        {"Tools", "tools", false},
    };
    for (const Case& c : cases) {
        TKRString255 a, b;
        a.SetCString(c.a);
        b.SetCString(c.b);
        EXPECT_EQ(KFToolbarNamesMatch(a, b), c.match) << c.a << " / " << c.b;
        // The same pair the other way round: the result must not depend on which of the names is
        // the shorter one.
        EXPECT_EQ(KFToolbarNamesMatch(b, a), c.match) << c.b << " / " << c.a;
    }
}

// ---- the command-status refresh

TEST_F(ToolSelection, TheRefreshEnablesWhatWasReportedAndClickToolsFollowTheMenus)
{
    KFKnownCommandsBar menus;
    // The menu bar of the test knows two commands, 500 enabled and 501 disabled. The click tools
    // below take their state from these.
    menus.known = {{500, true}, {501, false}};
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(true);
    bar->Add(1);            // mode tool
    bar->Add(2, 500);       // click tool of an enabled menu command
    bar->Add(3, 501);       // click tool of a disabled one
    bar->Add(4, 501, true); // always enabled
    struct Case {
        std::vector<int32_t> reported;
        std::vector<bool> enabled;
    };
    // Tool 0 is enabled only when its command 1 is reported. Tool 1 is enabled in all three cases
    // because 500 is enabled in the menus. Tool 2 stays disabled even when its command 3 is
    // reported, because 501 is not. Tool 3 has the same click command but is always enabled.
    const Case cases[] = {
        {{}, {false, true, false, true}},
        {{1, 3}, {true, true, false, true}},
        {{2}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        // The reports between Begin and End make up one pass. A mode tool that a pass does not
        // report ends up disabled, so the third case turns tool 0 off again after the second one
        // turned it on.
        KFBeginToolbarsStatusUpdate();
        for (int32_t command : c.reported)
            KFEnableToolbarCommand(command, true);
        KFEndToolbarsStatusUpdate();
        for (uint32_t i = 0; i < c.enabled.size(); ++i)
            EXPECT_EQ(bar->Tool(i)->IsEnabled(), c.enabled[i]) << "tool " << i;
    }

    // The same pass again changes nothing and invalidates nothing.
    bar->invalidations = 0;
    // Repeats the reports of the last case, so each tool already has the state it is given.
    KFBeginToolbarsStatusUpdate();
    KFEnableToolbarCommand(2, true);
    KFEndToolbarsStatusUpdate();
    EXPECT_EQ(bar->invalidations, 0);
    // Now 500 is off as well. Tool 1 is the one tool whose state changes, hence a single
    // invalidation.
    menus.known = {{500, false}, {501, false}};
    KFBeginToolbarsStatusUpdate();
    KFEndToolbarsStatusUpdate();
    EXPECT_EQ(bar->invalidations, 1);
    EXPECT_FALSE(bar->Tool(1)->IsEnabled());

    // A record's click command from 0x8000 on is read as a negative 16-bit value; the
    // 16-bit compare still finds it by the menu's command.
    bar->Add(5, int16_t(0x8300));
    KFBeginToolbarsStatusUpdate();
    // 0x8300 is 33536, and read as a signed 16-bit value it is -32000. The low 16 bits are the
    // same, so a compare of those bits finds the tool although the two 32-bit numbers differ.
    bar->EnableCommand(0x8300, true);
    EXPECT_TRUE(bar->Tool(4)->IsEnabled());
    KFEndToolbarsStatusUpdate();

    // A marked state comes only from SetCommandStatus.
    KFBeginToolbarsStatusUpdate();
    bar->SetCommandStatus(1, true, true);
    KFEndToolbarsStatusUpdate();
    EXPECT_EQ(bar->Tool(0)->marked, 1);
    EXPECT_TRUE(bar->Tool(0)->IsEnabled());
}

TEST_F(ToolSelection, BindingChangesRefreshKeysAndAToolbarFreedWithoutDisconnectIsNotCalled)
{
    TKRCommandBindingsDB* db = KRGetCommandBindingsDB();
    // The list and its context are locals, while the database is global and keeps a pointer to the
    // list. That is why the list is taken out again before the test ends.
    TKRCommandBindingContextList list;
    TKRCommandBindingContext context;
    TKRCommandBindingGroup* group = context.NewGroup();
    TKRCommandBinding* binding = group->NewBinding();
    binding->command = 61;
    list.Append(&context);
    ASSERT_TRUE(db->AddContexts(&list));
    auto* channel = static_cast<TChangeChannel*>(db->GetChangeChannel());
    // The channel must start without listeners, or the check at the end could not tell whether the
    // two toolbars of this test have left it.
    ASSERT_FALSE(channel->HasListeners());

    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    bar->Add(61, -1, false, 'A');
    // The binding for command 61 exists but has no key yet, so the tool keeps the key it was added
    // with.
    EXPECT_EQ(bar->Tool(0)->GetKey(), 'A') << "no active binding yet";
    {
        // Released without Disconnect, as when a load fails half way.
        TKRCountedPtr<TestToolbar> dropped = TestToolbar::Make(false);
        // The toolbar is freed at the closing brace. If it were still registered with the channel,
        // NotifyChanged below would call a freed object.
        dropped->Add(61);
    }
    // The binding now has a key and its third value set to 1. The tool shows the key as a capital
    // letter, 'Q', and 1 for control.
    binding->SetKey(0, 0, 1, 0, 'q', TKRString255());
    db->NotifyChanged();
    EXPECT_EQ(bar->Tool(0)->GetKey(), 'Q');
    EXPECT_EQ(bar->Tool(0)->GetCurrentItem()->control, 1);

    bar->Disconnect();
    EXPECT_FALSE(channel->HasListeners()) << "the freed toolbar left the channel too";
    // Takes the local list out of the global database. It was added once, so the element that
    // moves into the freed place, and is skipped by the loop, needs no look.
    for (uint32_t i = 0; i < db->contextLists.GetCount(); ++i)
        if (db->contextLists[i] == &list)
            db->contextLists.RemoveElements(i, 1);
    // Refreshing with no database given is an error that throws; it does not silently keep the old
    // key.
    EXPECT_THROW(bar->Tool(0)->RefreshKeys(nullptr), TKRException);
}

// ---- the click action, step by step

class ClickAction : public ToolSelection {
protected:
    // Tool 0: mode 1; tool 1: multi-item 10, 11; tool 2: command tool 2 sending 500.
    void SetUp() override
    {
        // The images must be open before the tools are added, because a tool is laid out at once
        // with its image.
        ToolSelection::SetUp();
        bar = TestToolbar::Make(false);
        bar->Add(1);
        bar->Marker(KFToolOpenFlyout);
        bar->Add(10);
        bar->Add(11);
        bar->Marker(KFToolCloseFlyout);
        bar->Add(2, 500);
        // Enabled after all the tools are in. An inactive toolbar is used, so the click action
        // talks to the linked recipient and not to the root responder.
        bar->SetToolsEnabled(true);
        recipient = Asked::Make();
        bar->SetFirstLinkedPart(recipient.Get());
        // The press begins at tick 1000, so a step at 1030 is 30 ticks into the click.
        input.now = 1000;
    }
    void TearDown() override
    {
        // The link is removed before the members are destroyed: recipient is declared after bar
        // and so is released first.
        bar->SetFirstLinkedPart(nullptr);
        ToolSelection::TearDown();
    }
    // Begin (moved, as the driver reports it) at the point, then a step at each tick.
    TKFMouseAction* Press(TToolSelectAction& action, TKRPoint at,
                          const std::vector<uint32_t>& ticks)
    {
        TKRPoint anchor = at, previous = at, current = at;
        // The action takes the time of the press from the scripted clock, so input.now has to be
        // set before Press is called.
        TKFMouseAction* kept =
            action.TrackMouse(TKFMouseAction::kBegin, anchor, previous, current, true);
        for (uint32_t tick : ticks) {
            input.now = tick;
            // The mouse does not move between the steps; only the clock goes on. The ticks are
            // absolute values, not differences.
            kept = action.TrackMouse(TKFMouseAction::kContinue, anchor, previous, current, false);
        }
        // This is the answer of the last step only. A test that expects the click to end at a
        // certain step makes that step the last one, as {1031} does.
        return kept;
    }
    TKFMouseAction* Release(TToolSelectAction& action, TKRPoint at)
    {
        TKRPoint anchor = at, previous = at, current = at;
        return action.TrackMouse(TKFMouseAction::kEnd, anchor, previous, current, true);
    }

    KRScriptedInput input;
    TKRCountedPtr<TestToolbar> bar;
    TKRCountedPtr<Asked> recipient;
};

TEST_F(ClickAction, HoldingAMultiItemToolOpensItsPopUpAndSendsNothing)
{
    bar->flyoutShows = true;
    {
        TToolSelectAction action(bar, bar->Inside(1));
        EXPECT_EQ(Press(action, bar->Inside(1), {1010, 1030}), &action);
        EXPECT_EQ(bar->flyouts, 0) << "30 ticks are not yet a hold";
    }
    // The first press left the clock at 1030. It is set back so that the new action starts at 1000
    // and the step at 1031 is 31 ticks later, the first one counted as a hold.
    input.now = 1000;
    TToolSelectAction action(bar, bar->Inside(1));
    // nullptr says that the action is over: there is no release to report and no DoIt to call, and
    // the pressed tool is already cleared.
    EXPECT_EQ(Press(action, bar->Inside(1), {1031}), nullptr) << "the pop-up ends the click";
    EXPECT_EQ(bar->flyouts, 1);
    EXPECT_EQ(bar->GetPressedTool(), nullptr);
    EXPECT_TRUE(recipient->commands.empty());
}

TEST_F(ClickAction, AShortClickOnTheSelectedMultiItemToolStepsOn)
{
    // The tool has to be the selected one. A click on it while it is not selected picks its
    // current item, 10, as the test of the refused tool shows.
    bar->SelectCommand(10, false, 0);
    TToolSelectAction action(bar, bar->Inside(1));
    EXPECT_EQ(Press(action, bar->Inside(1), {1005}), &action);
    EXPECT_EQ(Release(action, bar->Inside(1)), &action);
    // The release already moves the tool on from item 10 to item 11; the selection follows only
    // with DoIt.
    EXPECT_EQ(bar->Tool(1)->GetCommand(), 11);
    action.DoIt();
    EXPECT_EQ(bar->GetSelectedCommand(), 11);
    EXPECT_TRUE(recipient->commands.empty());
}

TEST_F(ClickAction, ACommandToolSendsItsClickCommandToTheRecipient)
{
    TToolSelectAction action(bar, bar->Inside(2));
    EXPECT_TRUE(action.IsCommandTool());
    Press(action, bar->Inside(2), {1002});
    EXPECT_EQ(bar->GetPressedTool(), bar->Tool(2));
    Release(action, bar->Inside(2));
    action.DoIt();
    // The recipient gets the click command 500, not the tool's own command 2.
    EXPECT_EQ(recipient->commands, std::vector<int32_t>({500}));
    EXPECT_EQ(bar->GetPressedTool(), nullptr);
    EXPECT_EQ(bar->GetSelectedCommand(), 1) << "the selection stays";
}

TEST_F(ClickAction, ARefusedModeToolKeepsTheOldOnePressed)
{
    // The recipient refuses the request from DoIt. Until then the new tool is drawn pressed,
    // before anybody has been asked.
    recipient->answer = false;
    TToolSelectAction action(bar, bar->Inside(1));
    Press(action, bar->Inside(1), {1002});
    EXPECT_EQ(bar->GetPressedTool(), bar->Tool(1));
    Release(action, bar->Inside(1));
    action.DoIt();
    EXPECT_EQ(bar->GetSelectedCommand(), 1);
    // After a refusal the pressed tool is not simply cleared but goes back to tool 0, which still
    // holds the selection.
    EXPECT_EQ(bar->GetPressedTool(), bar->Tool(0)) << "the old selection drawn pressed";

    recipient->answer = true;
    TToolSelectAction again(bar, bar->Inside(1));
    // The clock still stands at 1002 from the first press, so this click lasts one tick and is no
    // hold.
    Press(again, bar->Inside(1), {1003});
    Release(again, bar->Inside(1));
    again.DoIt();
    EXPECT_EQ(bar->GetSelectedCommand(), 10);
    EXPECT_EQ(bar->GetPressedTool(), nullptr);
}

TEST_F(ClickAction, LeavingTheToolsWithoutADragSourceDragsNothing)
{
    TToolSelectAction action(bar, bar->Inside(2));
    // No ticks: the press only begins, and the mouse leaves with the next step.
    Press(action, bar->Inside(2), {});
    TKRPoint away(500, 500), previous = away, current = away, anchor = bar->Inside(2);
    // The action goes on tracking when it cannot start a drag. It has no tool under the mouse any
    // more, so DoIt sends nothing although the press began on a command tool.
    EXPECT_EQ(action.TrackMouse(TKFMouseAction::kContinue, anchor, previous, current, true),
              &action);
    EXPECT_EQ(action.GetTrackedTool(), nullptr);
    action.DoIt();
    EXPECT_TRUE(recipient->commands.empty());
}

// Makes a drop candidate for a tool's command when asked, and answers two-value
// requests as told.
class DragHandler : public IKFResponderHandler {
public:
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrNoInterface; }
    // The handler does not count references, because it is a local of the test. Each test
    // therefore takes it off its responder before it goes.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    uint8_t HandleMessage(uint32_t, IKFResponder*, intptr_t) override { return 0; }
    bool DoCommand(int32_t) override { return false; }
    void DoUpdateCommands() override {}
    bool HandleCommandKey(TKRPlatformEvent*) override { return false; }
    void HandleKeyUp(TKRPlatformEvent*) override {}
    bool HandleTwoValueRequest(int32_t, int32_t) override { return twoValues; }
    bool RequestToolPart(TKRCountedPtr<IKFPart>& part, int32_t command,
                         IKFToolbarPart* toolbar) override
    {
        // The command is noted before the handler decides, so the list also holds the requests it
        // turns down.
        asked.push_back(command);
        askedBy = toolbar;
        if (!makes)
            return false;
        TKRCountedPtr<TKFDropCandidate> candidate;
        KFNewDropCandidate(candidate);
        // The frame is switched on here so that the test can see the drag switch it off.
        candidate->SetDrawFrame(true);
        // A bare pointer for comparisons. The part handed out keeps the candidate alive, so made
        // may be used only while somebody holds that part.
        made = candidate.Get();
        part = candidate->AsPart();
        return true;
    }
    void UnusedSlot() override {}
    void FirstResponderChanged(bool) override {}

    bool makes = true;
    bool twoValues = false;
    std::vector<int32_t> asked;
    IKFToolbarPart* askedBy = nullptr;
    TKFDropCandidate* made = nullptr;
};

TEST_F(ClickAction, DraggingAToolOffStartsADragOfTheSourcesCandidate)
{
    KFStandInDesktop desktop;
    DragHandler handler;
    TKRCountedPtr<Asked> source = Asked::Make();
    source->SetHandler(&handler);
    // The second linked part is the source of drags. The first one, set by the fixture, gets the
    // requests and commands.
    bar->SetSecondLinkedPart(source.Get());

    TToolSelectAction action(bar, bar->Inside(2));
    Press(action, bar->Inside(2), {});
    TKRPoint away(500, 500), previous = away, current = away, anchor = bar->Inside(2);
    TKFMouseAction* drag =
        action.TrackMouse(TKFMouseAction::kContinue, anchor, previous, current, true);
    // A new action in place of the old one means that the click has turned into a drag; the caller
    // goes on with the one returned.
    ASSERT_NE(drag, &action);
    auto* dragAction = dynamic_cast<TKFDragAndDropAction*>(drag);
    ASSERT_NE(dragAction, nullptr);
    // The source is asked with the tool's command 2, not with its click command 500.
    EXPECT_EQ(handler.asked, std::vector<int32_t>({2}));
    EXPECT_EQ(handler.askedBy, static_cast<IKFToolbarPart*>(bar.Get()));
    EXPECT_EQ(dragAction->GetCandidate(), handler.made);
    EXPECT_FALSE(handler.made->DrawsFrame()) << "no frame while dragged";
    TKRRect bounds;
    handler.made->GetBoundsInRoot(bounds);
    EXPECT_EQ(bounds.right - bounds.left, 20) << "the tool's image";
    // The drag action belongs to the caller of TrackMouse. The checks of the candidate come first,
    // since its lifetime may end with the action.
    delete dragAction;

    // The same movement with a source that makes nothing: the click action returns itself and
    // keeps tracking.
    handler.makes = false;
    TToolSelectAction without(bar, bar->Inside(2));
    Press(without, bar->Inside(2), {});
    EXPECT_EQ(without.TrackMouse(TKFMouseAction::kContinue, anchor, previous, current, true),
              &without)
        << "no candidate: no drag";
    bar->SetSecondLinkedPart(nullptr);
    source->SetHandler(nullptr);
}

TEST_F(ToolSelection, TwoValueRequestsAskTheHandlerFirst)
{
    DragHandler handler;
    TKRCountedPtr<Asked> responder = Asked::Make();
    responder->answer = false;
    EXPECT_FALSE(KFDispatchTwoValueRequest(responder, 1, 2)) << "no handler: the responder's";
    responder->SetHandler(&handler);
    handler.twoValues = true;
    EXPECT_TRUE(KFDispatchTwoValueRequest(responder, 3, 4));
    // The count is still 1, from the call without a handler: a handler that agrees settles the
    // request, and the responder is not asked.
    EXPECT_EQ(responder->requests.size(), 1u) << "the handler agreed";
    handler.twoValues = false;
    // A handler that says no does not decide alone. The responder is asked next, and its own false
    // is the result.
    EXPECT_FALSE(KFDispatchTwoValueRequest(responder, 5, 6));
    EXPECT_EQ(responder->requests.size(), 2u);

    TKRCountedPtr<IKFPart> part;
    handler.makes = false;
    EXPECT_FALSE(responder->MakeToolDropCandidate(part, 7, nullptr));
    responder->SetHandler(nullptr);
    EXPECT_FALSE(responder->MakeToolDropCandidate(part, 7, nullptr)) << "no handler";
    // Only the first of the two calls reached the handler. After SetHandler(nullptr) there is
    // nobody to make a candidate, and the answer is false.
    EXPECT_EQ(handler.asked, std::vector<int32_t>({7}));
}

// ---- looks

// The drawings of images of the size at the place.
int DrawingsAt(KRRecordingContext* context, const TKRRect& at)
{
    int n = 0;
    const std::string place = "[" + std::to_string(at.left) + " " + std::to_string(at.top) + " " +
                              std::to_string(at.right) + " " + std::to_string(at.bottom) + "]";
    // The brackets are part of the search text, so a place matches as a whole: "[0 0 20 20]" is
    // not found in a call for "[0 0 20 200]".
    for (const std::string& call : context->CallsNamed("DrawOffscreenMasked"))
        if (call.find(place) != std::string::npos)
            ++n;
    return n;
}

TEST_F(ToolSelection, ToolsWithoutAMouseOverImageShowTheNormalOneUnderTheMouse)
{
    for (int32_t kind : {0, 3}) {
        TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
        const int16_t ids[6] = {kTool, 0, 0, 0, 0, 0};
        bar->AddTool(1, kind, ids, 0, TKRString255(), -1, true, false, -1);
        TTopTool* tool = bar->Tool(0);
        // Replaces the mouse-over image of the item by an empty one, so that the tool has nothing
        // but its normal image to show.
        tool->GetCurrentItem()->mouseOver = TKRUIImageDisplay();
        KRMemoryOffscreen target(60, 60);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        auto* recording = static_cast<KRRecordingContext*>(context.Get());
        ASSERT_EQ(tool->ComputeState(true, false, false), KFToolStateOver);
        // All four passes are drawn, and the image must turn up once over all of them: neither
        // missing because the mouse-over image is empty nor drawn twice.
        for (int32_t pass = 0; pass < 4; ++pass)
            tool->Draw(context, TKRRect(0, 0, 60, 60), tool->GetCurrentItem(), tool->frame, pass,
                       true, false, false, false);
        EXPECT_EQ(DrawingsAt(recording, tool->frame), 1) << "kind " << kind;
    }
}

// The grey level a black tool image leaves on white in the pass.
int LevelOf(TTopTool* tool, int32_t pass, bool highlighted, bool on, bool dimmed)
{
    KRMemoryOffscreen target(40, 40);
    // On white, a black image with transparency t leaves the level 255 * t: 0 when opaque, about
    // 128 at 0.5.
    target.Fill32(0xFFFFFFFFu);
    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&target, &context);
    tool->Draw(context, TKRRect(0, 0, 40, 40), tool->GetCurrentItem(), tool->frame, pass,
               highlighted, on, false, dimmed);
    const TKRRect& f = tool->frame;
    // The point lies ten pixels inside the frame, in the middle of the 20 x 20 image and away from
    // its edges. Its colour is grey, so the lowest byte stands for all three components.
    return int(target.Pixel32(f.left + 10, f.top + 10) & 0xFF);
}

TEST_F(ToolSelection, TheImageTransparencyFollowsTheStateTables)
{
    struct Inputs {
        bool highlighted, on, dimmed;
    };
    // States 0 to 5.
    const Inputs states[6] = {{true, true, false},   {true, false, false}, {false, true, false},
                              {false, false, false}, {false, true, true},  {false, false, true}};
    struct Case {
        int32_t kind;
        int32_t pass;
        float t[6];
    };
    // Each kind is looked at in the one pass where its transparency shows. In state 4, kind 4 is
    // expected at 255 * 0.85 = 216.75 and kind 3 at 255 * 0.7 = 178.5; the tolerance of 3 allows
    // for rounding while blending.
    const Case cases[] = {
        {4, KFToolPassImage, {0, 0, 0, 0.5f, 0.85f, 0.85f}},
        {3, KFToolPassBackground, {0, 0, 0, 0, 0.7f, 0.7f}},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
        const int16_t ids[6] = {kBlack, 0, 0, 0, 0, 0};
        bar->AddTool(1, c.kind, ids, 0, TKRString255(), -1, true, false, -1);
        TTopTool* tool = bar->Tool(0);
        for (int s = 0; s < 6; ++s) {
            ASSERT_EQ(tool->ComputeState(states[s].highlighted, states[s].on, states[s].dimmed), s);
            const int level =
                LevelOf(tool, c.pass, states[s].highlighted, states[s].on, states[s].dimmed);
            EXPECT_NEAR(level, 255.0 * c.t[s], 3.0) << "kind " << c.kind << " state " << s;
        }
    }
}

// Writes a colour as it appears in the recorded calls, four hex digits for each 16-bit component,
// so that it can be searched for in their text.
std::string Rgb(const TKRColorRGB16& c)
{
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%04x,%04x,%04x)", c.red, c.green, c.blue);
    return text;
}

TEST_F(ToolSelection, AnOvalToolsColoursAndTransparencyFollowItsState)
{
    TKRCountedPtr<TestToolbar> bar = TestToolbar::Make(false);
    const int16_t ids[6] = {kTool, 0, 0, 0, 0, 0};
    bar->AddTool(1, 1, ids, 0, TKRString255(), -1, true, false, -1);
    TTopTool* tool = bar->Tool(0);
    struct Case {
        bool highlighted, on, dimmed;
        int32_t fill, frame;
        const char* background;
    };
    // States 0 to 5: the 'on' states take derived colours 12 and 3, the others 13 and 4.
    const Case cases[6] = {
        {true, true, false, 12, 3, "0"},   {true, false, false, 13, 4, "0"},
        {false, true, false, 12, 3, "0"},  {false, false, false, 13, 4, "0"},
        {false, true, true, 12, 3, "0.7"}, {false, false, true, 13, 4, "0.7"},
    };
    // If the two colours of a pair were equal, the text searches below would pass for the wrong
    // state too.
    ASSERT_NE(Rgb(g_KRColorScheme.GetRoleColor(12)), Rgb(g_KRColorScheme.GetRoleColor(13)));
    ASSERT_NE(Rgb(g_KRColorScheme.GetRoleColor(3)), Rgb(g_KRColorScheme.GetRoleColor(4)));
    for (int s = 0; s < 6; ++s) {
        const Case& c = cases[s];
        // Each state gets a target and a context of its own, so the recorded calls counted below
        // belong to that state alone.
        KRMemoryOffscreen target(60, 60);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        auto* recording = static_cast<KRRecordingContext*>(context.Get());
        for (int32_t pass = 0; pass < 4; ++pass)
            tool->Draw(context, TKRRect(0, 0, 60, 60), tool->GetCurrentItem(), tool->frame, pass,
                       c.highlighted, c.on, false, c.dimmed);
        const std::vector<std::string> fills = recording->CallsNamed("FillOvalWithColor");
        ASSERT_EQ(fills.size(), 1u) << "state " << s;
        EXPECT_NE(fills[0].find(Rgb(g_KRColorScheme.GetRoleColor(c.fill))), std::string::npos)
            << "state " << s << ": " << fills[0];
        const std::vector<std::string> pens = recording->CallsNamed("SetPen");
        ASSERT_EQ(pens.size(), 1u) << "state " << s;
        EXPECT_NE(pens[0].find("SetPen(4, 0, 2, " + Rgb(g_KRColorScheme.GetRoleColor(c.frame))),
                  std::string::npos)
            << "state " << s << ": " << pens[0];
        const std::vector<std::string> transparency = recording->CallsNamed("SetTransparency");
        // Two calls even in the states that are opaque: the transparency is set for the oval and
        // then put back to 0, so that later drawing in the same context is not dimmed.
        ASSERT_EQ(transparency.size(), 2u) << "state " << s;
        EXPECT_EQ(transparency[0], std::string("SetTransparency(") + c.background + ")")
            << "state " << s;
        EXPECT_EQ(transparency[1], "SetTransparency(0)") << "put back";
    }
}

// ---- shared effects

uint32_t CachedEffects() { return g_KFToolEffectCache ? g_KFToolEffectCache->GetCount() : 0; }

TEST_F(ToolSelection, ToolsOfOneImageShareEffectsButCompactShadowsAreTheirOwn)
{
    // The counts are compared with the state at the start, since other toolbars in the process may
    // hold effects as well.
    const uint32_t before = CachedEffects();
    const int16_t ids[6] = {kTool, 0, 0, 0, 0, 0};
    TKRCountedPtr<TestToolbar> full = TestToolbar::Make(false);
    full->AddTool(1, 0, ids, 0, TKRString255(), -1, true, true, -1);
    full->AddTool(2, 0, ids, 0, TKRString255(), -1, true, true, -1);
    TKRCountedPtr<TestToolbar> compact = TestToolbar::Make(false);
    // Set before the tool is added, because the tool gets its shadow while it is being added.
    compact->SetCompact(true);
    compact->AddTool(1, 0, ids, 0, TKRString255(), -1, true, true, -1);

    const TToolItem* a = full->Tool(0)->GetCurrentItem();
    const TToolItem* b = full->Tool(1)->GetCurrentItem();
    const TToolItem* c = compact->Tool(0)->GetCurrentItem();
    ASSERT_TRUE(a->shadow.HasImage() && c->shadow.HasImage());
    EXPECT_EQ(a->shadow.GetImage(), b->shadow.GetImage());
    EXPECT_EQ(a->pressedGlow.GetImage(), b->pressedGlow.GetImage());
    EXPECT_NE(a->shadow.GetImage(), c->shadow.GetImage());
    TKRRect fullShadow, compactShadow;
    a->shadow.GetImageBounds(fullShadow);
    c->shadow.GetImageBounds(compactShadow);
    EXPECT_GT(fullShadow.right - fullShadow.left, compactShadow.right - compactShadow.left)
        << "a border of twice the radius against once";
    EXPECT_EQ(a->pressedGlow.GetImage(), c->pressedGlow.GetImage()) << "same radius and factor";
    // Three new entries for three tools: the shadow and the glow shared by the full toolbar's two
    // tools, and the shadow of the compact one, which uses the same glow.
    EXPECT_EQ(CachedEffects(), before + 3);

    // The items belong to their toolbars, so a and b must not be used from here on. The full
    // shadow goes with its last user; the glow stays because the compact tool still holds it.
    full = nullptr;
    EXPECT_EQ(CachedEffects(), before + 2) << "the compact bar still uses two";
    compact = nullptr;
    EXPECT_EQ(CachedEffects(), before);
}

} // namespace kftoolbarselectiontest
