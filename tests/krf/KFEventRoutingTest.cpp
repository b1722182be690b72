// Platform events routed by kind: behaviours first, menu commands that the chain
// refuses, opened files, cursor updates, quit requests, keys, activation, the main
// window's rectangle, the front-window queries and the kinds that go to the other
// events while no framework window exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFBehavior.h"
#include "KFMainFrame.h"
#include "KFStandardActions.h"
#include "KFTestApplication.h"
#include "KRFile.h"
#include "KRMenuBar.h"
#include "KRSystemUtilities.h"
#include "support/KFFakeWindow.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KRScriptedInput.h"

namespace {

using Log = std::vector<std::string>;

// The first responder of these tests: it refuses the commands it is told to, and logs
// the commands and keys that reach it.
class RoutingResponder : public TKFActionResponder {
public:
    static void Create(TKRCountedPtr<RoutingResponder>& out, Log& log)
    {
        TKRCountedPtrOut<RoutingResponder>(&out).AdoptNew(new RoutingResponder(log));
    }
    // Keeps a reference to the log, which must outlive the responder. The fixture declares log
    // before first for that reason.
    explicit RoutingResponder(Log& log) : fLog(log) {}

    bool IsCommandEnabled(int32_t command) override
    {
        // The refused command is turned down without asking the base class, which decides about
        // the others. The default of -1 leaves the commands used in these tests to the base class.
        return command != refused && TKFActionResponder::IsCommandEnabled(command);
    }
    bool DoCommand(int32_t command) override
    {
        fLog.push_back("command " + std::to_string(command));
        // Reports the command as handled, whatever its number.
        return true;
    }
    bool HandleKeyDown(TKRPlatformEvent*) override
    {
        fLog.push_back("key down");
        // False by default, so a test has to set takesKeyDown to see what happens after a key has
        // been taken.
        return takesKeyDown;
    }
    bool HandleCommandKey(TKRPlatformEvent*) override
    {
        fLog.push_back("command key");
        return true;
    }
    void HandleKeyUp(TKRPlatformEvent*) override { fLog.push_back("key up"); }

    int32_t refused = -1;
    bool takesKeyDown = false;

private:
    Log& fLog;
};

// The part under the mouse: it counts the cursor questions.
class CursorPart : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<CursorPart>& out)
    {
        TKRCountedPtrOut<CursorPart>(&out).AdoptNew(new CursorPart);
    }
    // Answers with fixed values; the tests look at the count, which shows whether an event led to
    // a cursor update.
    int32_t GetCursorAt(const TKRPoint&, int32_t& cursorID) override
    {
        ++asked;
        cursorID = 0;
        return 0;
    }
    int asked = 0;
};

// Takes the events of one kind before the application sees them.
class TakingBehavior : public TKFBehavior {
public:
    explicit TakingBehavior(uint32_t kind) : fKind(kind) {}
    // True ends the event's way here, before the application's own handling. Other kinds take the
    // base class's answer.
    bool HandleEvent(TKRPlatformEvent* event) override
    {
        if (event->kind == fKind)
            return true;
        return TKFBehavior::HandleEvent(event);
    }

private:
    uint32_t fKind;
};

// The main frame the tests install and the beeps they hear.
struct Frame {
    int restored = 0;
    uint32_t state = KFMainFrameNormal;
    TKRRect rect = TKRRect(5, 6, 705, 606);
};
// File-level state because the frame and beep callbacks are plain function pointers and cannot
// reach the fixture object. SetUp resets both, so nothing carries over from one test to the next.
Frame sFrame;
std::vector<uint32_t> sBeeps;

// Puts a logging responder in front of the application, so the chain runs from first to app, and
// replaces the main frame calls and the beep handler for the length of a test. A test dispatches
// an event and then reads the log, the deferred actions or the recorded frame state.
class Routing : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        RoutingResponder::Create(first, log);
        // Without this link, whatever first does not handle would not travel on to the
        // application.
        first->SetNextResponder(app);
        KFSetFirstResponder(first);
        // Both setters return what was installed before, which TearDown puts back.
        frameBefore = KFSetMainFrameCalls(&kFrame);
        beepBefore = KRSetBeepHandler(CountBeep);
        sFrame = Frame();
        sBeeps.clear();
    }
    void TearDown() override
    {
        // Tests set this to parts they hold in local variables, so it is cleared before anything
        // else is taken down.
        KFSetMouseOverPart(nullptr);
        KRSetBeepHandler(beepBefore);
        KFSetMainFrameCalls(frameBefore);
        first = nullptr;
        ApplicationTest::TearDown();
    }

    // Dispatches a platform event of the kind made by setup.
    template <class F = void (*)(TKRPlatformEvent&)>
    void Dispatch(
        uint32_t kind, F setup = [](TKRPlatformEvent&) {})
    {
        // The event lives on the stack for this one call. The menu flag is copied out afterwards
        // because tests check what the dispatch made of it.
        TKRPlatformEvent event;
        event.kind = kind;
        setup(event);
        app->DispatchEvent(&event);
        lastChangesMenus = event.changesMenus;
    }

    static void Restore() { ++sFrame.restored; }
    static uint32_t State() { return sFrame.state; }
    static void Rect(TKRRect& rect) { rect = sFrame.rect; }
    static void CountBeep(uint32_t duration) { sBeeps.push_back(duration); }
    // Static, so the pointer given to KFSetMainFrameCalls stays valid while it is installed. The
    // first and last calls are null; the tests here need just restore, state and rectangle.
    static constexpr KFMainFrameCalls kFrame = {nullptr, Restore, State, Rect, nullptr};

    Log log;
    TKRCountedPtr<RoutingResponder> first;
    uint8_t lastChangesMenus = 0;
    const KFMainFrameCalls* frameBefore = nullptr;
    KRBeepHandler beepBefore = nullptr;
};

TEST_F(Routing, AMenuCommandTheChainRefusesIsDropped)
{
    first->refused = 5000;
    // Cleared first, so that a dirty flag seen later can come only from the dispatches below.
    app->fMenusDirty = 0;
    Dispatch(5, [](TKRPlatformEvent& e) { e.command = 5000; });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(lastChangesMenus, 0) << "the flag stays as the platform set it";
    EXPECT_FALSE(app->AreMenusDirty());

    // The neighbouring command is accepted: it reaches the responder, sets the event's flag and
    // marks the menus dirty.
    Dispatch(5, [](TKRPlatformEvent& e) { e.command = 5001; });
    EXPECT_EQ(log, Log({"command 5001"}));
    EXPECT_EQ(lastChangesMenus, 1);
    EXPECT_TRUE(app->AreMenusDirty());
}

TEST_F(Routing, TheApplicationsBehavioursSeeEventsFirst)
{
    // Without this behaviour, kind 30 would post a quit action, as the quit test below shows.
    app->AddBehavior(new TakingBehavior(30));
    Dispatch(30);
    EXPECT_EQ(app->CountDeferredActions(), 0u) << "the behaviour took the quit request";
    Dispatch(5, [](TKRPlatformEvent& e) { e.command = 5002; });
    EXPECT_EQ(log, Log({"command 5002"})) << "and left the rest";
}

TEST_F(Routing, OpenedFilesOfKnownTypesPostOpenActionsInOrder)
{
    ResourceFileBuilder b;
    b.Add(FourCC("FTYP"), 1000,
          {0, 1, 'T', 'E', 'X', 'T', 'T', 'e', 'x', 't', 0, 0, 0, 0, 1, 't', 'x', 't', 0});
    // The type table has to be open before the dispatch, since the files are matched against it
    // then.
    OpenResources(b);
    TKRCountedPtrArray<IKRFile> files;
    // The middle name has an extension the table does not know, so a skipped file must not disturb
    // the order of the other two.
    for (const char* name : {"a.txt", "b.zzz", "c.txt"}) {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetPathName((tmp / name).c_str(), false);
        files.Append(file);
    }
    Dispatch(34, [&](TKRPlatformEvent& e) {
        e.family = KREventFamilyAction;
        e.eventData = new TKROpenFilesEventData(files);
    });
    ASSERT_EQ(app->CountDeferredActions(), 2u);
    const char* expected[] = {"a.txt", "c.txt"};
    for (uint32_t i = 0; i < 2; ++i) {
        // Deferred action 0 belongs to files[0] and action 1 to files[2], because "b.zzz" posted
        // nothing.
        TKFOpenDocAction* open = dynamic_cast<TKFOpenDocAction*>(app->GetDeferredAction(i));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->GetCommand(), KFOpenDocumentCommand);
        EXPECT_EQ(open->GetFileType(), FourCC("TEXT"));
        EXPECT_TRUE(open->RemembersFolder());
        EXPECT_FALSE(open->GetOpenFlag());
        EXPECT_FALSE(open->IsSaveAsOnly());
        // The action must not share the event's file object, so the pointers are compared here and
        // the paths separately below.
        EXPECT_NE(open->GetFile(), files[i == 0 ? 0 : 2]) << "a file object of its own";
        TKRDynamicString path;
        open->GetFile()->GetPathName(path);
        EXPECT_EQ(std::string(path.GetCString()), tmp / expected[i]);
    }
    // The dispatch only posted the actions; the files are opened when these run.
    app->RunDeferredActions();
    ASSERT_EQ(app->opened.size(), 2u);
    EXPECT_EQ(app->opened[1].path, tmp / "c.txt");
}

TEST_F(Routing, TwoCursorRequestsPostOneCursorUpdate)
{
    app->PostCursorUpdate();
    // The second request finds one still pending and adds nothing.
    app->PostCursorUpdate();
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    EXPECT_EQ(app->GetDeferredAction(0)->kind, 27u);
    EXPECT_EQ(app->GetDeferredAction(0)->family, KREventFamilyPlatform);
    TKRCountedPtr<CursorPart> part;
    CursorPart::Create(part);
    KFSetMouseOverPart(part);
    app->RunDeferredActions();
    // Handling the update clears the pending flag. If it stayed set, the request below would be
    // swallowed and the cursor would stop updating.
    EXPECT_EQ(app->fCursorUpdatePending, 0);
    EXPECT_EQ(part->asked, 1) << "the update asks the part under the mouse";
    app->PostCursorUpdate();
    EXPECT_EQ(app->CountDeferredActions(), 1u) << "a new request once the last was handled";
}

TEST_F(Routing, AQuitRequestRestoresTheFrameAndPostsOneQuitAction)
{
    Dispatch(30);
    EXPECT_EQ(sFrame.restored, 1);
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    EXPECT_NE(dynamic_cast<TKFQuitAction*>(app->GetDeferredAction(0)), nullptr);
    // The dispatch restores the frame at once, but the quit itself waits in the queue until the
    // deferred actions run.
    app->RunDeferredActions();
    EXPECT_TRUE(app->IsQuitRequested());
}

TEST_F(Routing, AKeyWithoutCodesOnlyUpdatesTheCursor)
{
    TKRCountedPtr<CursorPart> part;
    CursorPart::Create(part);
    KFSetMouseOverPart(part);
    // Not used by name again; it stays alive until the test ends and so covers all the dispatches
    // below.
    KRScriptedInput input;

    // Kind 19 is a key going down, 21 its repeat and 20 its release. With no key code set, none of
    // the responder's key methods is called for 19 or 21.
    Dispatch(19);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(part->asked, 1);
    Dispatch(21);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(part->asked, 1) << "a repeat does not update the cursor";

    // With a code and no Control, the key arrives as a command key and the cursor is updated as
    // well.
    Dispatch(19, [](TKRPlatformEvent& e) { e.keyCode = 65; });
    EXPECT_EQ(log, Log({"command key"}));
    EXPECT_EQ(part->asked, 2);

    log.clear();
    first->takesKeyDown = true;
    // With Control the key is offered to HandleKeyDown first. Since that takes it, neither the
    // command key call nor the cursor update follows, and the count stays at 2.
    Dispatch(19, [](TKRPlatformEvent& e) {
        e.modifiers.control = 1;
        e.keyCode = 66;
    });
    EXPECT_EQ(log, Log({"key down"})) << "taken with Control: nothing more";
    EXPECT_EQ(part->asked, 2);

    log.clear();
    Dispatch(20);
    EXPECT_EQ(log, Log({"key up"}));
    EXPECT_EQ(lastChangesMenus, 1);
    EXPECT_EQ(part->asked, 3);

    // The same event raised the count at the start of the test, so the inactive state alone
    // accounts for the missing update.
    app->fActive = 0;
    Dispatch(19);
    EXPECT_EQ(part->asked, 3) << "no cursor while inactive";
}

TEST_F(Routing, ActivationBeepsAndTheMenuOpening)
{
    // Deactivated first, so that the active state after kind 28 is a real change.
    Dispatch(29);
    EXPECT_FALSE(app->IsApplicationActive());
    Dispatch(28, [](TKRPlatformEvent& e) { e.keyCode = 1; });
    EXPECT_TRUE(app->IsApplicationActive());

    Dispatch(32);
    EXPECT_EQ(sBeeps, std::vector<uint32_t>({10}));

    // Must exist before KFCreateMenuBar, so that the bar created is the in-memory one whose resets
    // can be counted.
    KFMemoryMenuBar::Factory bars;
    TKRCountedPtr<TKRMenuBar> bar;
    KFCreateMenuBar(KFMainMenuBarKind, bar);
    KRSetMainMenuBar(bar);
    app->SetMenusDirty();
    // Opening a menu cannot wait for a later pass: the dirty menus are rebuilt during the
    // dispatch, and both the event's flag and the dirty state are cleared.
    Dispatch(38, [](TKRPlatformEvent& e) { e.changesMenus = 1; });
    EXPECT_EQ(bars.Last(KFMainMenuBarKind)->itemResets, 1) << "the menus are brought up at once";
    EXPECT_EQ(lastChangesMenus, 0);
    EXPECT_FALSE(app->AreMenusDirty());
    // The global bar is cleared before the local bar and its factory go out of scope.
    KRSetMainMenuBar(nullptr);
}

TEST_F(Routing, TheMainWindowsRectangleIsRememberedOnlyWhenWindowedAndNormal)
{
    const TKRRect start = app->fWindowSettings.mainWindowBounds;
    // The frame's state is normal here, so desktop mode alone prevents the update. The steps below
    // lift that and then try the two other states, until nothing stands in the way.
    Dispatch(31);
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, start) << "in desktop mode";
    app->fDesktopMode = 0;
    sFrame.state = KFMainFrameMinimized;
    Dispatch(39);
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, start) << "minimised";
    sFrame.state = KFMainFrameMaximized;
    Dispatch(31);
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, start) << "maximised";
    sFrame.state = KFMainFrameNormal;
    // Windowed and normal at last: the bounds take the frame's (5, 6, 705, 606). Kinds 31 and 39
    // are used in turn because both lead to this update.
    Dispatch(39);
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, sFrame.rect);
}

TEST_F(Routing, KindsWithoutAFrameworkWindowGoToTheOtherEvents)
{
    // Kinds that other tests here see handled, such as 5, 19 or 30, are left out. The comparison
    // below also checks that each kind arrives once and in this order.
    const uint32_t kinds[] = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 22, 23, 24, 25, 33, 36, 37, 40, 41};
    for (uint32_t kind : kinds)
        Dispatch(kind, [](TKRPlatformEvent& e) { e.changesMenus = 0; });
    EXPECT_EQ(app->otherEvents, std::vector<uint32_t>(std::begin(kinds), std::end(kinds)));
    EXPECT_TRUE(log.empty());

    Dispatch(23, [](TKRPlatformEvent& e) { e.changesMenus = 1; });
    EXPECT_EQ(lastChangesMenus, 0) << "kind 23 clears the flag";
}

TEST_F(Routing, TheFrontWindowAnswersFromTheChain)
{
    TKRCountedPtr<TKFBaseWindow> found;
    app->GetFrontWindow(found, false);
    EXPECT_EQ(found.Get(), nullptr) << "no window on the way";

    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window);
    // The window is linked to the application before first is linked to the window, giving the
    // chain first, window, app.
    window->SetNextResponder(app);
    first->SetNextResponder(window);
    app->GetFrontWindow(found, false);
    EXPECT_EQ(found.Get(), window.Get());
    // The earlier result is still in found, so this also shows that a failed search resets it to
    // null.
    app->GetFrontWindow(found, true);
    EXPECT_EQ(found.Get(), nullptr) << "not a document window";
    window->documentWindow = true;
    app->GetFrontWindow(found, true);
    EXPECT_EQ(found.Get(), window.Get());

    TKRCountedPtr<TKFBaseWindow> listed;
    // This query reads the window list, not the responder chain, so it is compared with the list's
    // first entry.
    app->GetFrontDocumentWindow(listed);
    EXPECT_EQ(listed.Get(), TKFBaseWindow::GetWindowListEntry(0));
    EXPECT_NE(listed.Get(), nullptr);
    // Takes the window out of the chain before it is closed, so first does not keep pointing at a
    // closed window.
    first->SetNextResponder(app);
    window->Close();
    app->GetFrontDocumentWindow(listed);
    EXPECT_EQ(listed.Get(), nullptr) << "an empty window list";
}

} // namespace
