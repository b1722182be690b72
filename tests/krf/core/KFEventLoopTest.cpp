// The event loop under the scripted pump: deferred actions by priority and posting
// order, passes that leave new actions for the next one unless quitting, a modal loop
// inside a handler and a nested delivery that defers, failures at the outermost
// level, the actions a disconnecting responder takes with it, the idle phases, an
// inactive application, the end of the loop and the start of a run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRMenuBar.h"
#include "KRSystemUtilities.h"
#include "core/KFStandardActions.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"

namespace kfeventlooptest {

using Log = std::vector<std::string>;

// An action that writes its name into the log, then does what the test gives it.
// An update action that counts its runs.
class CountedUpdate : public TKFUpdateAction {
public:
    // The counter belongs to the test and is held by reference, so it can still be read after the
    // queue is done with the action. It must outlive the action.
    explicit CountedUpdate(int& runs) : fRuns(runs) {}
    void DoIt() override
    {
        ++fRuns;
        TKFUpdateAction::DoIt();
    }

private:
    int& fRuns;
};

class LogAction : public TKFAction {
public:
    // Without an owner the action belongs to the application, so one must exist when it is made.
    // The log is held by reference and has to outlive the action. The priority is a member of the
    // base class, which an initializer list cannot set, hence the assignment in the body.
    LogAction(const std::string& name, Log& log, int32_t priorityValue = KRDefaultEventPriority,
              std::function<void()> then = nullptr, TKFActionResponder* owner = nullptr,
              TKFResponder* target = nullptr)
        : TKFAction(5000, owner ? owner : KFGetApplication(), false, false, target), fName(name),
          fLog(log), fThen(std::move(then))
    {
        priority = priorityValue;
    }
    void DoIt() override
    {
        // The name is logged before the given function runs, so an action that throws still shows
        // in the log that it was reached.
        fLog.push_back(fName);
        if (fThen)
            fThen();
    }

private:
    std::string fName;
    Log& fLog;
    std::function<void()> fThen;
};

// A responder with idle time at every pass that records the phases it sees, and that
// takes command 5000 with what the test gives it.
class IdleResponder : public TKFActionResponder {
public:
    static void Create(TKRCountedPtr<IdleResponder>& out)
    {
        // The interval of 0 asks for idle time at every pass. Tests that want no idle calls set
        // KFNeverIdle after Create.
        TKRCountedPtrOut<IdleResponder>(&out).AdoptNew(new IdleResponder);
        out->SetIdleInterval(0);
    }
    bool HandleIdle(int32_t phase) override
    {
        // The phase is recorded before onIdle is called, so the callback sees a list that already
        // counts the current call.
        phases.push_back(phase);
        if (onIdle)
            onIdle();
        return false;
    }
    bool DoCommand(int32_t command) override
    {
        // Without onCommand the command goes on to the base class, as a responder that does not
        // know it would let it.
        if (command == 5000 && onCommand) {
            onCommand();
            return true;
        }
        return TKFActionResponder::DoCommand(command);
    }
    std::vector<int32_t> phases;
    std::function<void()> onIdle;
    std::function<void()> onCommand;
};

TKRPlatformEvent* NewEvent(uint32_t kind)
{
    TKRPlatformEvent* event = new TKRPlatformEvent;
    event->kind = kind;
    return event;
}

class EventLoop : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // As from the start of Run: deferred failures are reported at the outer level.
        app->fDeferredDepth = 0;
    }
    void Post(TKFAction* action) { app->PostAction(action); }

    KFScriptedPump pump;
    Log log;
};

TEST_F(EventLoop, PrioritiesRunLowFirstAndEqualOnesInPostingOrder)
{
    // The middle action overtakes the first by its lower number, 10 against 64. The two of equal
    // priority keep the order in which they were posted.
    Post(new LogAction("first 64", log, 64));
    Post(new LogAction("10", log, 10));
    Post(new LogAction("second 64", log, 64));
    ASSERT_EQ(app->CountDeferredActions(), 3u);
    app->RunEventLoop();
    EXPECT_EQ(log, Log({"10", "first 64", "second 64"}));
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    EXPECT_EQ(pump.loopsRun, 1);
}

TEST_F(EventLoop, CoalescedActionsRunOnceInTheLoop)
{
    ResourceFileBuilder b;
    b.Add(FourCC("MBAR"), 128, {0, 0}); // a main menu bar without menus
    OpenResources(b);
    KFMemoryMenuBar::Factory bars;
    KFRecordingAlertPresenter presenter;
    int updates = 0;
    TKFUpdateAction* firstUpdate = new CountedUpdate(updates);
    // Five posts leave three entries, because the two kinds coalesce in opposite ways. The second
    // update is dropped in favour of the first, while the second rebuild replaces the first and
    // stands at its own later place. The order is then update, "between", rebuild, so "between"
    // finds no menu bar yet.
    Post(new TKFRebuildMenusAction);
    Post(firstUpdate);
    Post(new LogAction("between", log, 64,
                       [&] { log.push_back(bars.Made().empty() ? "no bar yet" : "a bar"); }));
    Post(new TKFRebuildMenusAction);
    Post(new CountedUpdate(updates));
    ASSERT_EQ(app->CountDeferredActions(), 3u);
    EXPECT_EQ(app->GetDeferredAction(0), firstUpdate) << "the first update stays";
    app->RunEventLoop();
    EXPECT_EQ(updates, 1) << "one update ran";
    EXPECT_EQ(log, Log({"between", "no bar yet"})) << "the newer rebuild runs last";
    ASSERT_EQ(bars.Made().size(), 1u) << "one rebuild ran";
    EXPECT_EQ(bars.Made()[0]->built, 1);
    EXPECT_TRUE(presenter.alerts.empty());
    // The main menu bar is global state and would otherwise outlast the factory that made it.
    KRSetMainMenuBar(nullptr);
}

TEST_F(EventLoop, AnActionPostedDuringAPassWaitsForTheNextUnlessQuitting)
{
    // "b" was in the queue when the pass began and runs in it. The action posted by "a" was not,
    // so it is left over even though its priority is the same.
    Post(new LogAction("a", log, 64, [&] { Post(new LogAction("posted by a", log)); }));
    Post(new LogAction("b", log));
    app->RunDeferredActions();
    EXPECT_EQ(log, Log({"a", "b"}));
    EXPECT_EQ(app->CountDeferredActions(), 1u) << "it waits for the next pass";
    app->RunDeferredActions();
    EXPECT_EQ(log, Log({"a", "b", "posted by a"}));

    log.clear();
    // Once quitting is requested the pass goes on until the queue is empty, including "later",
    // which is posted by an action that was itself posted during the pass.
    Post(new LogAction("quitting", log, 64, [&] {
        app->SetQuitRequested(true);
        Post(new LogAction("late", log, 64, [&] { Post(new LogAction("later", log)); }));
    }));
    app->RunDeferredActions();
    EXPECT_EQ(log, Log({"quitting", "late", "later"})) << "drained while quitting";
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(EventLoop, AModalLoopInsideAHandlerWorksOffItsOwnActionsWhileTheOuterWait)
{
    bool dialogDone = false;
    size_t waitingAfterDialog = 0;
    Post(new LogAction("opens dialog", log, 64, [&] {
        Post(new LogAction("inside dialog", log, 64, [&] { dialogDone = true; }));
        {
            // The context covers only the modal loop; the braces end it before "dialog closed" is
            // written. The handler's following action then belongs to the outer loop and waits
            // there, which the count of 1 shows. After the outer loop the application points to no
            // context any more.
            TKFEventLoopContext context(app);
            // The inner loop gets the dialog's own flag, which "inside dialog" sets. That action
            // therefore has to run in the inner loop, while its poster has not yet returned.
            KFRunEventPump(KFApplicationEventCallback, app.Get(), &dialogDone, &context.running,
                           nullptr);
        }
        log.push_back("dialog closed");
        Post(new LogAction("after dialog", log));
        waitingAfterDialog = app->CountDeferredActions();
    }));
    app->RunEventLoop();
    EXPECT_EQ(log, Log({"opens dialog", "inside dialog", "dialog closed", "after dialog"}));
    EXPECT_EQ(waitingAfterDialog, 1u) << "the handler's own action waits until it returned";
    EXPECT_EQ(pump.deepestNesting, 2);
    EXPECT_EQ(app->fEventLoopContext, nullptr);
}

TEST_F(EventLoop, AnEventDeliveredInsideTheHandlingOfAnotherLeavesTheQueueAlone)
{
    TKRCountedPtr<IdleResponder> first;
    IdleResponder::Create(first);
    // Keeps idle calls away from this responder, so that the command is all it handles.
    first->SetIdleInterval(KFNeverIdle);
    first->SetNextResponder(app);
    KFSetFirstResponder(first);
    size_t queuedInside = 0;
    first->onCommand = [&] {
        Post(new LogAction("posted by the command", log));
        // A system loop hands the window procedure another event meanwhile.
        TKRPlatformEvent timer;
        timer.kind = 0;
        // The event is delivered directly, from inside the command's handler, as a nested call.
        // The count of 1 afterwards shows that the nested delivery did not run the action just
        // posted; it runs when the outer event is finished.
        KFApplicationEventCallback(&timer, app.Get());
        queuedInside = app->CountDeferredActions();
    };
    TKRPlatformEvent* command = NewEvent(5);
    command->command = 5000;
    ASSERT_TRUE(KRPostEvent(command));
    app->RunEventLoop();
    EXPECT_EQ(queuedInside, 1u);
    EXPECT_EQ(log, Log({"posted by the command"}));
}

TEST_F(EventLoop, AFailingActionAtTheOuterLevelAlertsOnceAndTheLoopGoesOn)
{
    KFRecordingAlertPresenter presenter;
    // The second action is there to prove that the failure costs only the action that raised it
    // and not the rest of the pass.
    Post(new LogAction("fails", log, 64, [] { KR_THROW(KRErrBadFormat); }));
    Post(new LogAction("goes on", log));
    app->RunEventLoop();
    EXPECT_EQ(log, Log({"fails", "goes on"}));
    ASSERT_EQ(presenter.alerts.size(), 1u);
    // No template is loaded: the error text, the code's halves and where it was raised.
    EXPECT_EQ(presenter.alerts[0].message.rfind(" 1 36\r\rFile: KFEventLoopTest.cpp\rLine: ", 0),
              0u)
        << presenter.alerts[0].message;
    EXPECT_EQ(app->GetDeferredDepth(), 0);
}

TEST_F(EventLoop, AFailureThatIsNoExceptionObjectIsReportedAtTheOuterLevelAndPassedOnBelow)
{
    KFRecordingAlertPresenter presenter;
    LogAction* odd = new LogAction("throws a number", log, 64, [] { throw 42; });
    // The test keeps the ownership of the action and deletes it below. What is thrown is a plain
    // number, so a handler for TKRException alone would not catch it.
    odd->SetDeleteWhenDone(false);
    Post(odd);
    app->PerformDeferredAction();
    delete odd;
    ASSERT_EQ(presenter.alerts.size(), 1u) << "not dropped without a word";
    EXPECT_EQ(presenter.alerts[0].message, " 1 1") << "the report of a failure without code";
    EXPECT_EQ(app->GetDeferredDepth(), 0);

    // Below the outer level both kinds pass on to the caller.
    presenter.alerts.clear();
    std::string caught;
    LogAction* inner = new LogAction("inner throws", log, 64, [] { throw 7; });
    inner->SetDeleteWhenDone(false);
    // The priority of 10 plays no part in the nesting; what counts is that PerformDeferredAction
    // is called again from inside a running action. At that depth the failure is not reported but
    // reaches the catch blocks here, which is why no alert is recorded.
    Post(new LogAction("outer", log, 10, [&] {
        Post(inner);
        try {
            app->PerformDeferredAction();
        } catch (int value) {
            caught = "number " + std::to_string(value);
        }
        Post(new LogAction("inner raises", log, 64, [] { KR_THROW(KRErrFileNotFound); }));
        try {
            app->PerformDeferredAction();
        } catch (const TKRException& e) {
            caught += e.GetCode() == KRErrFileNotFound ? " and the error" : " and another";
        }
    }));
    app->PerformDeferredAction();
    // Deleted by the test after both levels have returned. The "inner raises" action keeps the
    // default and is not touched here.
    delete inner;
    EXPECT_EQ(caught, "number 7 and the error");
    EXPECT_EQ(presenter.alerts.size(), 0u);
    EXPECT_EQ(app->GetDeferredDepth(), 0);
}

TEST_F(EventLoop, ADisconnectingResponderRemovesOnlyItsActions)
{
    TKRCountedPtr<IdleResponder> leaving;
    IdleResponder::Create(leaving);
    leaving->SetNextResponder(app);
    TKRCountedPtr<IdleResponder> staying;
    IdleResponder::Create(staying);
    // The leaving responder owns one action and is the target of another, and both have to go. The
    // third action has a different target and the application as owner, so it must stay.
    Post(new LogAction("owned", log, 64, nullptr, leaving));
    Post(new LogAction("targeted", log, 64, nullptr, nullptr, leaving));
    LogAction* other = new LogAction("other", log, 64, nullptr, nullptr, staying);
    Post(other);
    TKRPlatformEvent* platform = NewEvent(27);
    // Platform events wait in the same queue as actions and have neither owner nor target among
    // the responders here. The removal has to step over them, including the one of the action
    // family, and keep the order of what is left.
    app->PostDeferredEvent(platform);
    TKRPlatformEvent* withData = NewEvent(34);
    withData->family = KREventFamilyAction;
    app->PostDeferredEvent(withData);
    ASSERT_EQ(app->CountDeferredActions(), 5u);

    leaving->Disconnect();
    ASSERT_EQ(app->CountDeferredActions(), 3u);
    EXPECT_EQ(app->GetDeferredAction(0), other);
    EXPECT_EQ(app->GetDeferredAction(1), platform);
    EXPECT_EQ(app->GetDeferredAction(2), withData);
    // The local pointer holds the one reference left. An action that stayed in the queue, or was
    // removed without being released, would keep the count higher.
    EXPECT_EQ(leaving->GetRefCount(), 1u) << "the removed actions let it go";
}

TEST_F(EventLoop, RespondersSeeTheIdlePhases)
{
    TKRCountedPtr<IdleResponder> first;
    IdleResponder::Create(first);
    first->SetNextResponder(app);
    KFSetFirstResponder(first);
    // Calls one and two each post a timer event, which gives the phases 0, 1 and 1. Call three
    // posts the other kind, after which 2 closes the idle period and a new one starts with 0. From
    // the fourth call on nothing is posted, so the loop can run out.
    first->onIdle = [&] {
        // Timer events keep the loop idling; then one event of activity.
        if (first->phases.size() < 3)
            KRPostEvent(NewEvent(0));
        else if (first->phases.size() == 3)
            KRPostEvent(NewEvent(40));
    };
    app->RunEventLoop();
    EXPECT_EQ(first->phases, std::vector<int32_t>({0, 1, 1, 2, 0}));
}

TEST_F(EventLoop, WhileInactiveTimerEventsUpdateNoMenusAndNoResponderIdles)
{
    KFMemoryMenuBar::Factory bars;
    TKRCountedPtr<TKRMenuBar> bar;
    KFCreateMenuBar(KFMainMenuBarKind, bar);
    KRSetMainMenuBar(bar);
    KFMemoryMenuBar* memory = bars.Last(KFMainMenuBarKind);
    TKRCountedPtr<IdleResponder> first;
    IdleResponder::Create(first);
    first->SetNextResponder(app);
    KFSetFirstResponder(first);

    app->SetApplicationActive(false, false);
    app->SetMenusDirty();
    app->RunEventLoop();
    // Proves that the loop did reach its idle step; without it the unchanged menus and the empty
    // phase list could simply mean that nothing happened.
    EXPECT_GE(pump.idleSteps, 1);
    EXPECT_TRUE(app->AreMenusDirty());
    EXPECT_EQ(memory->itemResets, 0);
    EXPECT_TRUE(first->phases.empty());

    // The menus are still dirty from the first loop, so one reset and one refresh in the second
    // loop are enough to show that the work was held back and not lost.
    app->SetApplicationActive(true, false);
    app->RunEventLoop();
    EXPECT_FALSE(app->AreMenusDirty());
    EXPECT_EQ(memory->itemResets, 1);
    EXPECT_EQ(memory->menuRefreshes, 1);
    EXPECT_FALSE(first->phases.empty());
    KRSetMainMenuBar(nullptr);
}

TEST_F(EventLoop, RunEventLoopReturnsAfterAPostedQuitActionRan)
{
    // The pump no longer ends the loop when it runs idle, so the posted quit action is what has to
    // stop it. If the quit request did not end the loop, this test would hang instead of failing.
    pump.untilIdle = false;
    Post(new LogAction("before quit", log, 10));
    Post(new TKFQuitAction(KFQuitCommand));
    app->RunEventLoop();
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(log, Log({"before quit"}));
    EXPECT_EQ(pump.idleSteps, 1);
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(EventLoop, RunWithoutStartUpFilesPostsNothingAndOpensTheKnownOnes)
{
    // Set to a value other than 0 on purpose, as Run itself has to bring the depth back to the
    // outer level.
    app->fDeferredDepth = 1;
    app->Run();
    EXPECT_EQ(app->GetDeferredDepth(), 0);
    EXPECT_EQ(pump.loopsRun, 1);
    EXPECT_EQ(pump.eventsDelivered, 0);
    EXPECT_TRUE(app->opened.empty());
    EXPECT_FALSE(app->IsApplicationActive()) << "inactive again after the loop";

    // One record: 'TEXT' with the extension "txt".
    ResourceFileBuilder b;
    b.Add(FourCC("FTYP"), 1000,
          {0, 1, 'T', 'E', 'X', 'T', 'T', 'e', 'x', 't', 0, 0, 0, 0, 1, 't', 'x', 't', 0});
    OpenResources(b);
    auto* files = new TKRCountedPtrArray<IKRFile>;
    // The files are only named and never written, so the type has to come from the extension:
    // "txt" is in the list loaded above and "zzz" is not.
    for (const char* name : {"one.txt", "two.zzz", "three.txt"}) {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetPathName((tmp / name).c_str(), false);
        files->Append(file);
    }
    KFSetStartUpFiles(files);
    app->Run();
    // The list is used up by the run, so a later Run would not open the same files again.
    EXPECT_EQ(KFGetStartUpFiles(), nullptr) << "consumed";
    ASSERT_EQ(app->opened.size(), 2u) << "the file of unknown type is skipped";
    EXPECT_EQ(app->opened[0].path, tmp / "one.txt");
    EXPECT_EQ(app->opened[1].path, tmp / "three.txt");
    EXPECT_EQ(app->opened[0].kind, KFOpenDocumentCommand);
    EXPECT_EQ(app->opened[0].type, FourCC("TEXT"));
    EXPECT_TRUE(app->opened[0].visible);
}

TEST_F(EventLoop, ShortestIdleIntervalAlongTheChain)
{
    // The application is the only responder so far and asks for no idle time, which gives the
    // baseline for the chain built below.
    EXPECT_EQ(app->GetShortestIdleInterval(true), KFNeverIdle) << "nobody wants idle time";
    TKRCountedPtr<IdleResponder> near, far;
    IdleResponder::Create(near);
    IdleResponder::Create(far);
    near->SetIdleInterval(30);
    far->SetIdleInterval(10);
    near->SetNextResponder(far);
    far->SetNextResponder(app);
    // The chain runs near, far, application with the intervals 30 and 10, and the smaller one wins
    // although it stands further down. With false as argument the same chain gives 0.
    KFSetFirstResponder(near);
    EXPECT_EQ(app->GetShortestIdleInterval(true), 10);
    EXPECT_EQ(app->GetShortestIdleInterval(false), 0);
}

// Raises from the presenter, as an alert that cannot be built.
class RaisingPresenter : public IKFAlertPresenter {
public:
    // Installs itself and remembers the presenter it replaces, which the destructor puts back.
    // Such objects must therefore end in the reverse order of their making, as nested scopes do.
    RaisingPresenter() : fBefore(KFSetAlertPresenter(this)) {}
    ~RaisingPresenter() { KFSetAlertPresenter(fBefore); }
    int32_t PresentAlert(const TKFAlertRequest&) override
    {
        // Counted before the throw, so the test can see that the report was attempted.
        ++presented;
        KR_THROW(KRErrOutOfMemory);
    }
    int presented = 0;

private:
    IKFAlertPresenter* fBefore;
};

// The beep handler is a plain function without a place for test data, so what it hears goes into a
// global, which the test clears before use.
std::vector<uint32_t> gBeeps;
void HearBeep(uint32_t duration) { gBeeps.push_back(duration); }

TEST_F(EventLoop, TheEventCallbackReportsWhatEscapesAnEventAndNeverLetsItOut)
{
    TKRCountedPtr<IdleResponder> first;
    IdleResponder::Create(first);
    first->SetIdleInterval(KFNeverIdle);
    first->SetNextResponder(app);
    KFSetFirstResponder(first);
    TKRPlatformEvent command;
    command.kind = 5;
    command.command = 5000;

    KFRecordingAlertPresenter presenter;
    first->onCommand = [] { KR_THROW(KRErrBadFormat); };
    // Cleared so that the check after the call shows the mark made by this event, even though its
    // handler failed.
    app->fMenusDirty = 0;
    KFApplicationEventCallback(&command, app.Get());
    ASSERT_EQ(presenter.alerts.size(), 1u);
    // rfind with a start position of 0 can match only at the beginning, so this compares the
    // prefix and leaves out the file and line that follow it.
    EXPECT_EQ(presenter.alerts[0].message.rfind(" 1 36", 0), 0u);
    EXPECT_TRUE(app->AreMenusDirty());

    first->onCommand = [] { throw 3; };
    KFApplicationEventCallback(&command, app.Get());
    ASSERT_EQ(presenter.alerts.size(), 2u);
    EXPECT_EQ(presenter.alerts[1].message, " 1 1");

    const KRBeepHandler before = KRSetBeepHandler(HearBeep);
    gBeeps.clear();
    {
        // Replaces the recording presenter for this block only. The alert raised for the first
        // failure fails itself, and the callback must swallow that second failure too; the beep is
        // then the only sign left.
        RaisingPresenter raising;
        first->onCommand = [] { KR_THROW(KRErrBadFormat); };
        KFApplicationEventCallback(&command, app.Get());
        EXPECT_EQ(raising.presented, 1);
    }
    KRSetBeepHandler(before);
    EXPECT_EQ(gBeeps, std::vector<uint32_t>({10})) << "a failing report only beeps";
    // The command handler would still throw if it were reached. The count stays at 2, so without
    // an application nothing is reported and nothing escapes.
    KFApplicationEventCallback(&command, nullptr);
    EXPECT_EQ(presenter.alerts.size(), 2u) << "nothing without an application";
}

} // namespace kfeventlooptest
