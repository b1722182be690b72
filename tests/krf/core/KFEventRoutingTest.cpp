// Platform events routed by kind: behaviours first, menu commands that the chain
// refuses, opened files, cursor updates, quit requests, keys, activation, the main
// window's rectangle, the front-window queries, the kinds that go to the other events
// without a framework window, and with one: its window events, the part under the
// mouse and the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KRCursor.h"
#include "KRFile.h"
#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "KRSystemUtilities.h"
#include "core/KFBehavior.h"
#include "core/KFStandardActions.h"
#include "support/KFFakeWindow.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KFRecordingMenuPart.h"
#include "support/KFTestApplication.h"
#include "support/KFTestMenu.h"
#include "support/KRScriptedInput.h"
#include "windows/KFMainFrame.h"
#include "windows/KFWindow.h"

namespace kfeventroutingtest {

using Log = std::vector<std::string>;

// The first responder of these tests: it refuses the commands it is told to, and logs
// the commands and keys that reach it.
class RoutingResponder : public TKFActionResponder {
public:
    static void Create(TKRCountedPtr<RoutingResponder>& out, Log& log)
    {
        TKRCountedPtrOut<RoutingResponder>(&out).AdoptNew(new RoutingResponder(log));
    }
    explicit RoutingResponder(Log& log) : fLog(log) {}

    bool IsCommandEnabled(int32_t command) override
    {
        // The refused command is turned down before the inherited answer is asked for; any other
        // number gets the answer of the base class. With refused at 5000, command 5000 gives false
        // here and 5001 goes on to TKFActionResponder.
        return command != refused && TKFActionResponder::IsCommandEnabled(command);
    }
    bool DoCommand(int32_t command) override
    {
        fLog.push_back("command " + std::to_string(command));
        // True reports the command as done, so the log entry is the sole effect of a command that
        // gets this far.
        return true;
    }
    bool HandleKeyDown(TKRPlatformEvent*) override
    {
        fLog.push_back("key down");
        // The test chooses whether the key counts as taken. The key is logged either way, so a
        // test can tell a key that was offered from one that never arrived.
        return takesKeyDown;
    }
    bool HandleCommandKey(TKRPlatformEvent*) override
    {
        fLog.push_back("command key");
        return true;
    }
    void HandleKeyUp(TKRPlatformEvent*) override { fLog.push_back("key up"); }

    // No test dispatches command -1, so nothing is refused until a test sets another number.
    int32_t refused = -1;
    bool takesKeyDown = false;

private:
    // A reference to the log of the fixture, which therefore has to outlive the responder.
    Log& fLog;
};

// The part under the mouse: it counts the cursor questions.
class CursorPart : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<CursorPart>& out)
    {
        TKRCountedPtrOut<CursorPart>(&out).AdoptNew(new CursorPart);
    }
    // The count shows how often the application looked for a cursor. Both the identifier and the
    // result are 0, so the tests depend on the number of questions and not on a cursor shown.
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
    bool HandleEvent(TKRPlatformEvent* event) override
    {
        // True ends the routing of the event at this behaviour. Other kinds get the inherited
        // answer, which lets them pass on to the application, as the command after the quit
        // request shows.
        if (event->kind == fKind)
            return true;
        return TKFBehavior::HandleEvent(event);
    }

private:
    uint32_t fKind;
};

// A part under the mouse that logs the mouse calls it gets.
class MousePart : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<MousePart>& out, Log& log, const char* name)
    {
        TKRCountedPtrOut<MousePart>(&out).AdoptNew(new MousePart(log, name));
    }
    MousePart(Log& log, const char* name) : fLog(log), fName(name) {}
    void MouseEnter(const TKRPoint& point, TKRPlatformEvent* event) override
    {
        // The entry is built from the name, the point and the modifier: part "a" entered at (105,
        // 105) with Shift down logs "enter a 105,105 shift". The expected logs compare whole
        // strings, so the spaces matter.
        fLog.push_back("enter " + fName + At(point) + Shift(event));
    }
    void MouseMove(const TKRPoint& point, TKRPlatformEvent* event) override
    {
        fLog.push_back("move " + fName + At(point) + Shift(event));
    }
    void MouseExit(TKRPlatformEvent* event) override
    {
        // An exit comes without a point, so its entry has the name and the modifier alone, as in
        // "exit a".
        fLog.push_back("exit " + fName + Shift(event));
    }
    void HandleMouseWheel(const TKRPoint&, const TKRPoint& global, int16_t delta) override
    {
        // The wheel entry uses the second, global point and leaves the first one out, so the tests
        // can compare it directly with the screen position they put into the event.
        fLog.push_back("wheel " + fName + At(global) + " " + std::to_string(delta));
    }

private:
    static std::string At(const TKRPoint& p)
    {
        return " " + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    static std::string Shift(const TKRPlatformEvent* event)
    {
        // The null test comes first because the modifiers can be read only from an event that
        // exists; without one the entry has no Shift mark.
        return event && event->modifiers.shift ? " shift" : "";
    }
    Log& fLog;
    std::string fName;
};

// A framework window: a base window whose callback interface is the client object of a
// platform window without a native one. Its part lies at (100, 100) on the screen; it
// logs the events handed to it (and whether the application still held it as the
// front window then) and finds the part under a point from its table.
class RoutedWindow : public KFFakeWindow, public IMyKFWindow {
public:
    static void Create(TKRCountedPtr<RoutedWindow>& out, Log& log, KFTestApplication* app)
    {
        TKRCountedPtrOut<RoutedWindow>(&out).AdoptNew(new RoutedWindow(log, app));
    }
    // The window makes its own platform window and registers itself there, which is how an event
    // that carries just the platform pointer finds its way back to this object.
    RoutedWindow(Log& log, KFTestApplication* app) : fLog(log), fApp(app)
    {
        TKRWindowInfo info;
        info.kind = KRWindowKindNone;
        platform.reset(KRNewPlatformWindow(info));
        // The class has two bases, so the address of its IMyKFWindow part may differ from that of
        // the whole object. The cast hands over the interface pointer, the same one the lookup is
        // later compared with.
        if (platform)
            platform->SetClientObject(static_cast<IMyKFWindow*>(this));
    }

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // The interface calls are forwarded to KFFakeWindow, so references taken through either
        // base end up in one count and the object has one lifetime.
        return KFFakeWindow::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return KFFakeWindow::AddRef(); }
    uint32_t Release() override { return KFFakeWindow::Release(); }

    bool HandlePlatformEvent(TKRPlatformEvent* event) override
    {
        // The cast goes sideways from the front window to the callback interface. It gives null
        // when there is no front window or when that window has no such interface, as with a plain
        // KFFakeWindow, and the mark " front" is then left out.
        const bool front = dynamic_cast<IMyKFWindow*>(fApp->fFrontWindow.Get()) == this;
        fLog.push_back("window " + std::to_string(event->kind) + (front ? " front" : ""));
        return true;
    }
    void ScreenToLocalPoint(TKRPoint& point) override
    {
        // The point is changed in place by the offset of the part: the screen point (105, 105)
        // becomes (5, 5), which lies in the target rectangle from (0, 0) to (10, 10).
        point.x -= 100;
        point.y -= 100;
    }
    bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent*,
                         TKRCountedPtr<TKFLeafPart>& out) override
    {
        // The result is cleared first, so a miss leaves no part from an earlier search in it. The
        // table is searched in order and the first rectangle that contains the point wins.
        out = nullptr;
        for (const Target& t : targets)
            if (t.rect.Contains(point)) {
                out = t.part;
                return true;
            }
        return false;
    }

    struct Target {
        TKRRect rect;
        // A plain pointer that keeps nothing alive: the tests hold the parts in counted pointers
        // of their own for as long as events are dispatched.
        TKFLeafPart* part;
    };
    std::vector<Target> targets;
    std::unique_ptr<TKRPlatformWindow> platform;

private:
    Log& fLog;
    KFTestApplication* fApp;
};

// Cursor calls that count the arrows set.
int sArrows = 0;
// The cursor that the replacement calls below remember; no system cursor is touched through them.
KRCursorHandle sCursor = nullptr;
const KRCursorSystemCalls kCursorCalls = {[](KRStandardCursor which) {
                                              // Other standard cursors are let through without
                                              // being counted. The handle is null for all of them,
                                              // so the counter is what tells a test that the arrow
                                              // was requested.
                                              if (which == KRStandardCursor::Arrow)
                                                  ++sArrows;
                                              return static_cast<KRCursorHandle>(nullptr);
                                          },
                                          [](KRCursorHandle cursor) {
                                              // The old handle is saved before it is overwritten,
                                              // because the call has to return the cursor that was
                                              // set before.
                                              KRCursorHandle before = sCursor;
                                              sCursor = cursor;
                                              return before;
                                          },
                                          []() { return sCursor; }, [](bool) { return 0; }};

// The main frame the tests install and the beeps they hear.
struct Frame {
    int restored = 0;
    uint32_t state = KFMainFrameNormal;
    TKRRect rect = TKRRect(5, 6, 705, 606);
};
// Static, because the main frame calls are plain functions without an object to work on. The
// values last beyond one test, so SetUp puts the defaults back.
Frame sFrame;
std::vector<uint32_t> sBeeps;

// The fixture puts a logging responder in front of the application and replaces the main frame
// calls and the beep handler. All of these are settings outside the fixture, so SetUp keeps the
// earlier ones and TearDown puts them back for the next test.
class Routing : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        RoutingResponder::Create(first, log);
        // The chain is the responder and then the application. What the responder does not take
        // itself can go on to the application, and the front window test later puts a window
        // between the two.
        first->SetNextResponder(app);
        KFSetFirstResponder(first);
        frameBefore = KFSetMainFrameCalls(&kFrame);
        beepBefore = KRSetBeepHandler(CountBeep);
        // Counts and beeps left by the test before would otherwise be added to those of this one.
        sFrame = Frame();
        sBeeps.clear();
    }
    void TearDown() override
    {
        // Some tests end with their part still set as the one under the mouse. It is taken out
        // here, while the log that a MousePart writes to still exists.
        KFSetMouseOverPart(nullptr);
        KRSetBeepHandler(beepBefore);
        KFSetMainFrameCalls(frameBefore);
        // The fixture lets go of its responder before the base class takes down the application
        // that the responder points to as its next one.
        first = nullptr;
        ApplicationTest::TearDown();
    }

    // Dispatches a platform event of the kind made by setup.
    template <class F = void (*)(TKRPlatformEvent&)>
    void Dispatch(
        uint32_t kind, F setup = [](TKRPlatformEvent&) {})
    {
        // A fresh event for each call, so that no key code, modifier or window carries over from
        // an earlier dispatch.
        TKRPlatformEvent event;
        event.kind = kind;
        setup(event);
        app->DispatchEvent(&event);
        // The event ends with this function, so the flag is copied out for the test to look at
        // after the routing.
        lastChangesMenus = event.changesMenus;
    }

    static void Restore() { ++sFrame.restored; }
    static uint32_t State() { return sFrame.state; }
    static void Rect(TKRRect& rect) { rect = sFrame.rect; }
    static void CountBeep(uint32_t duration) { sBeeps.push_back(duration); }
    // Three of the calls are supplied: restore, state and rectangle. The entries left null are
    // ones these tests give no function for.
    static constexpr KFMainFrameCalls kFrame = {nullptr, nullptr, Restore, State, Rect, nullptr};

    // Declared before the responder that refers to it: members are destroyed in reverse order, so
    // the log goes last.
    Log log;
    TKRCountedPtr<RoutingResponder> first;
    uint8_t lastChangesMenus = 0;
    const KFMainFrameCalls* frameBefore = nullptr;
    KRBeepHandler beepBefore = nullptr;
};

TEST_F(Routing, AMenuCommandTheChainRefusesIsDropped)
{
    first->refused = 5000;
    // Cleared first, so that a dirty mark seen later can come only from the command dispatched
    // here.
    app->fMenusDirty = 0;
    Dispatch(5, [](TKRPlatformEvent& e) { e.command = 5000; });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(lastChangesMenus, 0) << "the flag stays as the platform set it";
    EXPECT_FALSE(app->AreMenusDirty());

    // The counterpart with a command that is not refused: 5001 reaches DoCommand, and this time
    // both the flag in the event and the dirty mark of the menus are set.
    Dispatch(5, [](TKRPlatformEvent& e) { e.command = 5001; });
    EXPECT_EQ(log, Log({"command 5001"}));
    EXPECT_EQ(lastChangesMenus, 1);
    EXPECT_TRUE(app->AreMenusDirty());
}

TEST_F(Routing, TheApplicationsBehavioursSeeEventsFirst)
{
    // Kind 30 would otherwise post a quit action, as the quit test shows. An empty list of
    // deferred actions therefore proves that the behaviour came first.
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
    // The file types must be in place before the event is dispatched, since they decide which
    // files get an action: the .txt files open as TEXT, while b.zzz has no known type.
    OpenResources(b);
    TKRCountedPtrArray<IKRFile> files;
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
    // Three files give two actions, because the unknown one is passed over without stopping those
    // after it. The assertion also guards the loop, which reads actions 0 and 1.
    ASSERT_EQ(app->CountDeferredActions(), 2u);
    const char* expected[] = {"a.txt", "c.txt"};
    for (uint32_t i = 0; i < 2; ++i) {
        TKFOpenDocAction* open = dynamic_cast<TKFOpenDocAction*>(app->GetDeferredAction(i));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->GetCommand(), KFOpenDocumentCommand);
        EXPECT_EQ(open->GetFileType(), FourCC("TEXT"));
        EXPECT_TRUE(open->RemembersFolder());
        EXPECT_FALSE(open->GetOpenFlag());
        EXPECT_FALSE(open->IsSaveAsOnly());
        // Action 1 belongs to file 2, since b.zzz at index 1 got no action. The pointers must
        // differ while the paths checked below agree.
        EXPECT_NE(open->GetFile(), files[i == 0 ? 0 : 2]) << "a file object of its own";
        TKRDynamicString path;
        open->GetFile()->GetPathName(path);
        EXPECT_EQ(std::string(path.GetCString()), tmp / expected[i]);
    }
    app->RunDeferredActions();
    ASSERT_EQ(app->opened.size(), 2u);
    EXPECT_EQ(app->opened[1].path, tmp / "c.txt");
}

TEST_F(Routing, TwoCursorRequestsPostOneCursorUpdate)
{
    app->PostCursorUpdate();
    // The second request finds the first still pending and adds nothing, so one update serves
    // both.
    app->PostCursorUpdate();
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    EXPECT_EQ(app->GetDeferredAction(0)->kind, 27u);
    EXPECT_EQ(app->GetDeferredAction(0)->family, KREventFamilyPlatform);
    TKRCountedPtr<CursorPart> part;
    CursorPart::Create(part);
    KFSetMouseOverPart(part);
    // Running the actions carries out the posted update and also clears the pending mark. If the
    // mark stayed set, the request further down would be swallowed and the count would remain 0.
    app->RunDeferredActions();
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
    // The cast gives null for an action of another type, so this checks what was posted and not
    // just that something was.
    EXPECT_NE(dynamic_cast<TKFQuitAction*>(app->GetDeferredAction(0)), nullptr);
    app->RunDeferredActions();
    EXPECT_TRUE(app->IsQuitRequested());
}

TEST_F(Routing, AKeyWithoutCodesOnlyUpdatesTheCursor)
{
    TKRCountedPtr<CursorPart> part;
    CursorPart::Create(part);
    KFSetMouseOverPart(part);
    KRScriptedInput input;

    Dispatch(19);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(part->asked, 1);
    Dispatch(21);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(part->asked, 1) << "a repeat does not update the cursor";

    // With a key code and no modifier, the log has the command key alone, and the cursor question
    // still follows: the count goes from 1 to 2.
    Dispatch(19, [](TKRPlatformEvent& e) { e.keyCode = 65; });
    EXPECT_EQ(log, Log({"command key"}));
    EXPECT_EQ(part->asked, 2);

    log.clear();
    // With Control held, the responder now takes the key in HandleKeyDown. That ends the handling:
    // no command key is logged and the cursor count stays at 2.
    first->takesKeyDown = true;
    Dispatch(19, [](TKRPlatformEvent& e) {
        e.modifiers.control = 1;
        e.keyCode = 66;
    });
    EXPECT_EQ(log, Log({"key down"})) << "taken with Control: nothing more";
    EXPECT_EQ(part->asked, 2);

    log.clear();
    // A key release is passed on even without a code. It also marks the menus as changed and
    // updates the cursor, which brings the count to 3.
    Dispatch(20);
    EXPECT_EQ(log, Log({"key up"}));
    EXPECT_EQ(lastChangesMenus, 1);
    EXPECT_EQ(part->asked, 3);

    app->fActive = 0;
    Dispatch(19);
    EXPECT_EQ(part->asked, 3) << "no cursor while inactive";
}

TEST_F(Routing, ActivationBeepsAndTheMenuOpening)
{
    // Deactivation goes first, so that the activation after it has a visible change to make.
    Dispatch(29);
    EXPECT_FALSE(app->IsApplicationActive());
    Dispatch(28, [](TKRPlatformEvent& e) { e.keyCode = 1; });
    EXPECT_TRUE(app->IsApplicationActive());

    Dispatch(32);
    EXPECT_EQ(sBeeps, std::vector<uint32_t>({10}));

    // The factory has to exist before the bar is created, because the test later asks it for the
    // bar of this kind.
    KFMemoryMenuBar::Factory bars;
    TKRCountedPtr<TKRMenuBar> bar;
    KFCreateMenuBar(KFMainMenuBarKind, bar);
    KRSetMainMenuBar(bar);
    app->SetMenusDirty();
    // The flag starts at 1 and must come back as 0: the menus were brought up to date during the
    // dispatch, so neither the flag nor the dirty mark is left for later.
    Dispatch(38, [](TKRPlatformEvent& e) { e.changesMenus = 1; });
    EXPECT_EQ(bars.Last(KFMainMenuBarKind)->itemResets, 1) << "the menus are brought up at once";
    EXPECT_EQ(lastChangesMenus, 0);
    EXPECT_FALSE(app->AreMenusDirty());
    KRSetMainMenuBar(nullptr);
}

TEST_F(Routing, ActivationRedrawsTheFrameworkDrawnMenuBarUnlessTheBarIsTheSystems)
{
    // This local log hides the one of the fixture. It receives the entries of the recording menu,
    // while the responder goes on writing to the other.
    std::vector<std::string> log;
    TKRCountedPtr<KFRecordingMenu> bar;
    KFRecordingMenu::Create(log, true, bar);
    TKRCountedPtr<KFTestMenu> menu;
    KFTestMenu::Create(menu);
    bar->AppendItem(menu);
    // The bar needs an open menu part before it can be redrawn; the "invalidate" entries counted
    // below depend on it.
    bar->OpenMenuPart(nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(bar->lastPart, nullptr);
    KRSetMainMenuBar(bar);
    struct {
        const char* name;
        uint32_t kind;
        uint8_t nativeOnly;
        bool redrawn;
    } const cases[] = {
        {"activated", 28, 0, true},
        {"deactivated", 29, 0, false},
        {"activated with native bars only", 28, 1, false},
    };
    for (const auto& c : cases) {
        // Entries from opening the part or from the case before would spoil the count, which must
        // be exactly 1 or 0.
        log.clear();
        app->fNativeMenuBarOnly = c.nativeOnly;
        Dispatch(c.kind);
        EXPECT_EQ(std::count(log.begin(), log.end(), "invalidate"), c.redrawn ? 1 : 0) << c.name;
    }
    app->fNativeMenuBarOnly = 0;
    KRSetMainMenuBar(nullptr);
    bar->CloseMenuPart(true);
}

TEST_F(Routing, TheMainWindowsRectangleIsRememberedOnlyWhenWindowedAndNormal)
{
    const TKRRect start = app->fWindowSettings.mainWindowBounds;
    // Kinds 31 and 39 take turns through the steps, so both are seen to leave the rectangle alone
    // and both are covered by the rule.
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
    Dispatch(39);
    // Windowed and in the normal state, the bounds become those the frame reports, from (5, 6) to
    // (705, 606).
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, sFrame.rect);
}

TEST_F(Routing, WithoutAFrameTheRectangleStaysAndNothingIsRestored)
{
    KFSetMainFrameCalls(nullptr);
    EXPECT_FALSE(KFHasMainFrame()) << "the test program has no main frame";
    EXPECT_EQ(KFGetMainFrameState(), KFMainFrameNormal);
    TKRRect rect(1, 2, 3, 4);
    // Without a frame the argument is not written to, so a caller has to give the rectangle a
    // value beforehand.
    KFGetMainFrameRect(rect);
    EXPECT_EQ(rect, TKRRect(1, 2, 3, 4));
    // Desktop mode is off and the state reads as normal, the very case in which the rectangle
    // would be remembered. The unchanged bounds are therefore due to the missing frame.
    app->fDesktopMode = 0;
    const TKRRect start = app->fWindowSettings.mainWindowBounds;
    Dispatch(31);
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, start);
    Dispatch(30);
    EXPECT_EQ(sFrame.restored, 0);
    EXPECT_EQ(app->CountDeferredActions(), 1u) << "the quit action all the same";
    KFSetMainFrameCalls(&kFrame);
}

TEST_F(Routing, KindsWithoutAFrameworkWindowGoToTheOtherEvents)
{
    // These events carry no window. Kinds such as 5, 19, 26 and 35 are left out because they have
    // routes of their own, shown by other tests here.
    const uint32_t kinds[] = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 22, 23, 24, 25, 33, 36, 37, 40, 41};
    for (uint32_t kind : kinds)
        Dispatch(kind, [](TKRPlatformEvent& e) { e.changesMenus = 0; });
    // The whole list is compared, so a kind that is lost, repeated or out of order fails the test.
    EXPECT_EQ(app->otherEvents, std::vector<uint32_t>(std::begin(kinds), std::end(kinds)));
    EXPECT_TRUE(log.empty());

    Dispatch(23, [](TKRPlatformEvent& e) { e.changesMenus = 1; });
    EXPECT_EQ(lastChangesMenus, 0) << "kind 23 clears the flag";
}

TEST_F(Routing, TheFrontWindowAnswersFromTheChain)
{
    // Windows that earlier tests released without closing may still be listed: a
    // windoid's own parts point back at it, so only closing frees it.
    KFClearWindowList();
    TKRCountedPtr<TKFBaseWindow> found;
    app->GetFrontWindow(found, false);
    EXPECT_EQ(found.Get(), nullptr) << "no window on the way";

    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window);
    window->SetNextResponder(app);
    // The chain is now the responder, the window and the application. The window was linked to the
    // application first, so the chain is complete as soon as it is put in.
    first->SetNextResponder(window);
    app->GetFrontWindow(found, false);
    EXPECT_EQ(found.Get(), window.Get());
    // True asks for document windows alone. The same window is passed over until its kind is
    // changed, and the result is then null and not the value from the call before.
    app->GetFrontWindow(found, true);
    EXPECT_EQ(found.Get(), nullptr) << "not a document window";
    window->SetWindowKind(KRWindowKindDocument);
    app->GetFrontWindow(found, true);
    EXPECT_EQ(found.Get(), window.Get());

    TKRCountedPtr<TKFBaseWindow> listed;
    // This query answers from the window list and not from the chain, hence the comparison with
    // entry 0.
    app->GetFrontDocumentWindow(listed);
    EXPECT_EQ(listed.Get(), TKFBaseWindow::GetWindowListEntry(0));
    EXPECT_NE(listed.Get(), nullptr);
    // The window is taken out of the chain before it closes, so that the responder does not go on
    // pointing to it.
    first->SetNextResponder(app);
    window->Close();
    app->GetFrontDocumentWindow(listed);
    EXPECT_EQ(listed.Get(), nullptr) << "an empty window list";
}

TEST_F(Routing, AFrameworkWindowIsTheClientObjectOfItsPlatformWindow)
{
    EXPECT_EQ(KFFindWindowOfPlatformWindow(nullptr), nullptr);
    TKRWindowInfo info;
    info.kind = KRWindowKindNone;
    // A platform window on which no client object was set, to tell that case from the null pointer
    // above.
    std::unique_ptr<TKRPlatformWindow> bare(KRNewPlatformWindow(info));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(KFFindWindowOfPlatformWindow(bare.get()), nullptr) << "no framework window";
    TKRCountedPtr<RoutedWindow> window;
    RoutedWindow::Create(window, log, app);
    ASSERT_NE(window->platform, nullptr);
    EXPECT_EQ(KFFindWindowOfPlatformWindow(window->platform.get()),
              static_cast<IMyKFWindow*>(window.Get()));
    window->Close();
}

TEST_F(Routing, WindowEventsGoToTheirFrameworkWindow)
{
    TKRCountedPtr<RoutedWindow> window;
    RoutedWindow::Create(window, log, app);
    void* platform = window->platform.get();
    // Kind 9 is left out because it also affects the front window and is tested below; kind 23 is
    // dispatched separately because it must leave no entry.
    const uint32_t kinds[] = {1, 2, 3, 7, 8, 10, 11, 12, 13, 14, 15, 16, 22, 24, 25};
    Log expected;
    for (uint32_t kind : kinds) {
        Dispatch(kind, [&](TKRPlatformEvent& e) { e.window = platform; });
        expected.push_back("window " + std::to_string(kind));
    }
    Dispatch(23, [&](TKRPlatformEvent& e) { e.window = platform; });
    EXPECT_EQ(log, expected) << "kind 23 of a framework window is nobody's";
    EXPECT_TRUE(app->otherEvents.empty());

    // A close of another window keeps the front window; of the front window, the
    // application lets it go before the window sees the event.
    TKRCountedPtr<KFFakeWindow> other;
    KFFakeWindow::Create(other);
    // This front window is a plain KFFakeWindow, so the entry for the close has no " front" mark
    // and the front window must still be the same afterwards.
    app->fFrontWindow = other.Get();
    log.clear();
    Dispatch(9, [&](TKRPlatformEvent& e) { e.window = platform; });
    EXPECT_EQ(app->fFrontWindow.Get(), other.Get());
    app->fFrontWindow = window.Get();
    // Kind 7 shows that the window is the front one at this point. The close that follows is
    // logged without the mark, which proves that the application had let go before it passed the
    // event on.
    Dispatch(7, [&](TKRPlatformEvent& e) { e.window = platform; });
    Dispatch(9, [&](TKRPlatformEvent& e) { e.window = platform; });
    EXPECT_EQ(log, Log({"window 9", "window 7 front", "window 9"}));
    EXPECT_EQ(app->fFrontWindow.Get(), nullptr);
    other->Close();
    window->Close();
}

TEST_F(Routing, TheMouseMovesFromPartToPart)
{
    const KRCursorSystemCalls* cursorsBefore = KRSetCursorSystemCalls(&kCursorCalls);
    sArrows = 0;
    TKRCountedPtr<RoutedWindow> window;
    RoutedWindow::Create(window, log, app);
    TKRCountedPtr<MousePart> a;
    TKRCountedPtr<MousePart> b;
    MousePart::Create(a, log, "a");
    MousePart::Create(b, log, "b");
    // The rectangles are local to the window. On the screen, part a covers x from 100 to 110 and
    // part b from 120 to 130, both with y from 100 to 110.
    window->targets = {{TKRRect(0, 0, 10, 10), a.Get()}, {TKRRect(20, 0, 30, 10), b.Get()}};
    auto moveTo = [&](int32_t x, int32_t y, bool shift = false) {
        Dispatch(26, [&](TKRPlatformEvent& e) {
            e.window = window->platform.get();
            e.globalWhere = TKRPoint(x, y);
            e.modifiers.shift = shift ? 1 : 0;
        });
    };
    // The order of the steps matters: each starts with the part the last one left under the mouse.
    // The arrow counts add up, so the two moves over empty space at x 150 and 151 give 1 and then
    // 2.
    const struct {
        int32_t x, y;
        bool shift;
        Log calls;
        int arrows;
        TKFLeafPart* over;
    } steps[] = {
        {105, 105, true, {"enter a 105,105 shift"}, 0, a.Get()},
        {106, 107, false, {"move a 106,107"}, 0, a.Get()},
        {125, 101, false, {"exit a", "enter b 125,101"}, 0, b.Get()},
        {150, 150, false, {"exit b"}, 1, nullptr},
        {151, 150, false, {}, 2, nullptr},
    };
    for (const auto& step : steps) {
        log.clear();
        moveTo(step.x, step.y, step.shift);
        EXPECT_EQ(log, step.calls) << step.x << "," << step.y;
        EXPECT_EQ(sArrows, step.arrows) << step.x << "," << step.y;
        EXPECT_EQ(KFGetMouseOverPartPtr(), step.over) << step.x << "," << step.y;
    }

    log.clear();
    moveTo(105, 105);
    // The same screen point as the move before, but without a window. Had it been tracked, "move a
    // 105,105" would have been added to the log.
    Dispatch(26, [](TKRPlatformEvent& e) { e.globalWhere = TKRPoint(105, 105); });
    EXPECT_EQ(log, Log({"enter a 105,105"})) << "a move outside every window tracks nothing";
    app->fActive = 0;
    // The point lies over part b, yet the log and the part under the mouse stay as they were while
    // the application is inactive.
    moveTo(125, 101);
    EXPECT_EQ(log, Log({"enter a 105,105"})) << "nor while inactive";
    EXPECT_EQ(KFGetMouseOverPartPtr(), a.Get());
    // The part is released before the test ends and while the counting cursor calls are still
    // installed.
    KFSetMouseOverPart(nullptr);
    KRSetCursorSystemCalls(cursorsBefore);
    window->Close();
}

TEST_F(Routing, TheWheelGoesToThePartUnderTheMouse)
{
    const KRCursorSystemCalls* cursorsBefore = KRSetCursorSystemCalls(&kCursorCalls);
    TKRCountedPtr<RoutedWindow> window;
    RoutedWindow::Create(window, log, app);
    TKRCountedPtr<MousePart> a;
    TKRCountedPtr<MousePart> b;
    MousePart::Create(a, log, "a");
    MousePart::Create(b, log, "b");
    window->targets = {{TKRRect(0, 0, 10, 10), a.Get()}, {TKRRect(20, 0, 30, 10), b.Get()}};
    // The height is fixed at 103, which is 3 inside the window and within both rectangles, so x
    // alone decides which part is hit.
    auto wheel = [&](void* platform, int32_t x, int16_t delta) {
        Dispatch(35, [&](TKRPlatformEvent& e) {
            e.window = platform;
            e.globalWhere = TKRPoint(x, 103);
            e.wheelDelta = delta;
        });
    };
    wheel(window->platform.get(), 150, 3);
    EXPECT_TRUE(log.empty()) << "no part under the mouse";
    // The pointer last moved over b; the wheel turns over a, with no move between.
    KFSetMouseOverPart(b);
    // The screen x of 104 is 4 in the window, which is in part a. The mouse is first brought up to
    // date, with an exit from b and an entry into a, and only then does the wheel reach a.
    wheel(window->platform.get(), 104, -2);
    EXPECT_EQ(log, Log({"exit b", "enter a 104,103", "wheel a 104,103 -2"}));
    EXPECT_EQ(KFGetMouseOverPartPtr(), a.Get());
    log.clear();
    // The part is the same as before, so the update before the wheel is a move and not another
    // entry.
    wheel(window->platform.get(), 105, 4);
    EXPECT_EQ(log, Log({"move a 105,103", "wheel a 105,103 4"}));
    log.clear();
    // Two refusals are tried with one check: first a wheel event without a window, then one with a
    // window while the application is inactive. Both points lie over part a, so a missed refusal
    // would show up in the log.
    wheel(nullptr, 104, 5);
    app->fActive = 0;
    wheel(window->platform.get(), 104, 7);
    EXPECT_TRUE(log.empty()) << "only in a framework window, while active";
    KFSetMouseOverPart(nullptr);
    KRSetCursorSystemCalls(cursorsBefore);
    window->Close();
}

} // namespace kfeventroutingtest
