// The responder chain: first responder, supervisor, idle spacing, listeners,
// disconnection, message routing and the handler, one named case each.
#include <gtest/gtest.h>

#include "KREvent.h"
#include "support/KFTestChain.h"

namespace {

// Handler double that writes into the same log as the test responders, so one ordered list shows
// who was told first. Its reference counting does nothing: AddRef and Release just answer 1, which
// lets a test keep the handler on its stack. Each test that attaches one therefore calls
// SetHandler(nullptr) before the handler goes out of scope.
class RecordingHandler : public IKFResponderHandler {
public:
    explicit RecordingHandler(TestLog& log) : fLog(log) {}
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrNoInterface; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    uint8_t HandleMessage(uint32_t code, IKFResponder*, intptr_t) override
    {
        fLog.push_back("handler message " + Code4(code));
        return messageAnswer;
    }
    bool DoCommand(int32_t command) override
    {
        fLog.push_back("handler command " + std::to_string(command));
        return command == handledCommand;
    }
    void DoUpdateCommands() override { fLog.push_back("handler update"); }
    bool HandleCommandKey(TKRPlatformEvent*) override
    {
        fLog.push_back("handler command key");
        return false;
    }
    void HandleKeyUp(TKRPlatformEvent*) override { fLog.push_back("handler key up"); }
    bool HandleTwoValueRequest(int32_t a, int32_t b) override
    {
        fLog.push_back("handler two " + std::to_string(a) + " " + std::to_string(b));
        return twoValueAnswer;
    }
    bool RequestToolPart(TKRCountedPtr<IKFPart>&, int32_t, IKFToolbarPart*) override
    {
        return false;
    }
    void UnusedSlot() override {}
    void FirstResponderChanged(bool becameFirst) override
    {
        fLog.push_back(std::string("handler first ") + (becameFirst ? "true" : "false"));
    }

    TestLog& fLog;
    uint8_t messageAnswer = 0;
    // DoCommand answers true only for this exact number. The default -1 matches no command sent in
    // these tests, so a fresh handler lets them all pass.
    int32_t handledCommand = -1;
    bool twoValueAnswer = false;
};

constexpr uint32_t kPing = 0x50696E67; // 'Ping'

using Case = void (*)(ChainTest&);
// A case is a plain function that gets the fixture, through which it reaches Make, Take and the
// log. The name ends up in the generated test name, so it must be unique and hold only letters,
// digits or underscores.
struct ChainCase {
    const char* name;
    Case run;
};

void FirstResponderIsTheRootUntilOneIsSet(ChainTest& t)
{
    auto root = t.Make("root");
    KFSetRootResponder(root);
    EXPECT_EQ(KFGetFirstResponderPtr(), root.Get());
    EXPECT_TRUE(root->IsFirstResponder());
    EXPECT_TRUE(t.Take().empty());
    // The root was only standing in: making it first responder tells it so.
    KFSetFirstResponder(nullptr);
    EXPECT_EQ(t.Take(), TestLog({"root bring to front true"}));
    // The counted-pointer form has to agree with the plain pointer form, also while the root fills
    // the role.
    TKRCountedPtr<TKFResponder> first;
    KFGetFirstResponder(first);
    EXPECT_EQ(first.Get(), root.Get());
}

void SettingTheSameFirstResponderAgainTellsNobody(ChainTest& t)
{
    auto root = t.Make("root");
    auto a = t.Make("a");
    KFSetRootResponder(root);
    KFSetFirstResponder(a);
    EXPECT_EQ(t.Take(), TestLog({"a bring to front true"}));
    // The role does not change hands here, so neither a second "true" nor a "false" for a may
    // appear in the log.
    KFSetFirstResponder(a);
    EXPECT_TRUE(t.Take().empty());
}

void ChangingTheFirstResponderTellsOldThenNewThroughTheHandler(ChainTest& t)
{
    auto root = t.Make("root");
    auto a = t.Make("a");
    auto b = t.Make("b");
    RecordingHandler handler(t.log);
    // With a handler attached, the news that b became first shows up as "handler first true",
    // where a without one logs "a bring to front true".
    b->SetHandler(&handler);
    KFSetRootResponder(root);
    KFSetFirstResponder(a);
    t.Take();
    KFSetFirstResponder(b);
    EXPECT_EQ(t.Take(), TestLog({"a bring to front false", "handler first true"}));
    EXPECT_EQ(KFGetFirstResponderPtr(), b.Get());
    // A responder that refuses to resign keeps the role and reports why.
    b->resignObstacle = 7;
    // A nonzero obstacle makes the request fail before anyone is told of a change: the log holds
    // the obstacle line alone, with no "bring to front" entry for either responder.
    EXPECT_FALSE(a->AsInterface()->BecomeFirstResponder());
    EXPECT_EQ(t.Take(), TestLog({"b obstacle 7"}));
    b->resignObstacle = 0;
    EXPECT_TRUE(a->AsInterface()->BecomeFirstResponder());
    EXPECT_EQ(KFGetFirstResponderPtr(), a.Get());
    b->SetHandler(nullptr);
}

void SupervisorStandsInForTheNextResponder(ChainTest& t)
{
    auto a = t.Make("a");
    auto next = t.Make("next");
    auto supervisor = t.Make("supervisor");
    auto other = t.Make("other");
    a->SetNextResponder(next.Get());
    // Setting the supervisor inserts it between a and next. The own link of a still points to
    // next, but GetNextResponder now answers the supervisor, so code that walks the chain must use
    // that call and not the own link.
    a->SetSupervisor(supervisor);
    // The supervisor took over the link to the rest of the chain.
    EXPECT_EQ(supervisor->GetOwnNextResponder(), next.Get());
    TKRCountedPtr<TKFResponder> out;
    a->GetNextResponder(out);
    EXPECT_EQ(out.Get(), supervisor.Get());
    // With a supervisor in place a new next responder is stored on the supervisor, not on a. The
    // chain is now a, supervisor, other, while the own link of a keeps its old value next, which
    // is why next is missing from the command log below.
    a->SetNextResponder(other.Get());
    EXPECT_EQ(a->GetOwnNextResponder(), next.Get());
    EXPECT_EQ(supervisor->GetOwnNextResponder(), other.Get());
    // Commands travel through the supervisor first.
    EXPECT_FALSE(KFDispatchCommand(a, 5));
    EXPECT_EQ(t.Take(), TestLog({"a command 5", "supervisor command 5", "other command 5"}));
    a->Disconnect();
    supervisor->Disconnect();
}

void CommandsAndCommandStatusAtTheEndOfTheChain(ChainTest& t)
{
    auto a = t.Make("a");
    auto b = t.Make("b");
    a->SetNextResponder(b.Get());
    EXPECT_FALSE(KFDispatchCommand(a, 42));
    // Nobody in the chain handles 42, so dispatching it answers false, yet its status still comes
    // out as enabled.
    EXPECT_TRUE(a->IsCommandEnabled(42));
    b->handledCommands.insert(42);
    t.Take();
    EXPECT_TRUE(KFDispatchCommand(a, 42));
    EXPECT_EQ(t.Take(), TestLog({"a command 42", "b command 42"}));
    // The handler has the first word; what it takes goes no further.
    RecordingHandler handler(t.log);
    // Command 43 is known only to the handler; b handles 42 alone. The log must end at the
    // handler, since a true answer there keeps the command from b.
    handler.handledCommand = 43;
    a->SetHandler(&handler);
    EXPECT_TRUE(KFDispatchCommand(a, 43));
    EXPECT_EQ(t.Take(), TestLog({"a command 43", "handler command 43"}));
    a->SetHandler(nullptr);
    a->SetNextResponder(nullptr);
}

void IdleIsSpacedByTheIntervalInPhaseOneOnly(ChainTest& t)
{
    // A new responder has the interval 32767, which stands for never: phase 1 and phase 0 are both
    // withheld, and the next idle time is that same number instead of a tick.
    auto a = t.Make("a");
    a->RunIdle(1);
    a->RunIdle(0);
    EXPECT_TRUE(t.Take().empty()) << "32767 never idles";
    EXPECT_EQ(a->GetNextIdleTime(), 32767u);

    a->SetIdleInterval(10);
    EXPECT_EQ(a->GetNextIdleTime(), 1000u) << "none yet: now";
    a->RunIdle(1);
    EXPECT_EQ(a->GetLastIdleTime(), 1000u);
    // The last idle was at tick 1000 and the interval is 10. At 1009 only 9 ticks have passed, so
    // the call is swallowed; at 1010 the full 10 have passed and it goes through. Two log entries
    // for three phase 1 calls prove it.
    ScriptedTick() = 1009;
    a->RunIdle(1);
    EXPECT_EQ(a->GetNextIdleTime(), 1010u);
    ScriptedTick() = 1010;
    a->RunIdle(1);
    EXPECT_EQ(t.Take(), TestLog({"a idle 1", "a idle 1"}));
    EXPECT_EQ(a->GetLastIdleTime(), 1010u);

    // Phases 0 and 2 always reach the responder and leave the last idle tick alone.
    ScriptedTick() = 1011;
    a->RunIdle(0);
    a->RunIdle(2);
    EXPECT_EQ(t.Take(), TestLog({"a idle 0", "a idle 2"}));
    EXPECT_EQ(a->GetLastIdleTime(), 1010u);

    // A true answer asks again at the next pass, before the interval has passed.
    ScriptedTick() = 1020;
    // Tick 1020 is due, being 1010 + 10. Because the answer is true, the last idle tick stays at
    // 1010, so at 1021 the difference is 11 and the responder runs again. Had 1020 been stored,
    // 1021 would be 9 ticks too early.
    a->idleAnswer = true;
    a->RunIdle(1);
    ScriptedTick() = 1021;
    a->RunIdle(1);
    EXPECT_EQ(t.Take(), TestLog({"a idle 1", "a idle 1"}));
    EXPECT_EQ(a->GetLastIdleTime(), 1010u);

    a->SetEnabled(false);
    // Phase 0 is not held back by the interval, so silence here can only come from the responder
    // being disabled.
    a->RunIdle(0);
    EXPECT_TRUE(t.Take().empty()) << "a disabled responder gets no idle time";
    EXPECT_EQ(a->GetNextIdleTime(), 32767u);
}

void ABehavioursIdleTimeCountsWhenTheResponderNeverIdles(ChainTest& t)
{
    auto a = t.Make("a");
    LoggingBehavior* b = new LoggingBehavior("b", t.log);
    a->AddBehavior(b);
    b->SetIdleInterval(5);
    b->RunIdle(1);
    t.Take();
    // The behaviour idled at 1000 with interval 5, so it is due at 1005. The responder itself
    // still never idles, and its answer is taken from the behaviour.
    EXPECT_EQ(a->GetNextIdleTime(), 1005u);
    // Now the responder has an interval of its own and has not idled yet, which makes it due at
    // once, at tick 1000.
    a->SetIdleInterval(2);
    EXPECT_EQ(a->GetNextIdleTime(), 1000u);
}

void ListenersAreKeptOnceAndToldInOrder(ChainTest& t)
{
    auto a = t.Make("a");
    auto up = t.Make("up");
    auto l1 = t.Make("l1");
    auto l2 = t.Make("l2");
    auto stranger = t.Make("stranger");
    a->SetNextResponder(up.Get());
    // Both a and l1 are linked to up as a trap: if a notification travelled on from a listener, or
    // from a itself, a line from up would show in the log.
    l1->SetNextResponder(up.Get());
    IKFResponder* ia = a->AsInterface();
    ia->AddListener(l1);
    ia->AddListener(l2);
    // Four calls leave two entries: the second l1 is a duplicate and the null is ignored. The
    // order of first adding, l1 then l2, is the order of notification.
    ia->AddListener(l1);
    ia->AddListener(nullptr);
    EXPECT_EQ(a->GetListeners().GetCount(), 2u);
    ia->RemoveListener(stranger);
    EXPECT_EQ(a->GetListeners().GetCount(), 2u);
    ia->NotifyListeners(kPing, a, 9);
    EXPECT_EQ(t.Take(), TestLog({"l1 message Ping from a data 9", "l2 message Ping from a data 9"}))
        << "a listener's message never travels up from there";
    ia->RemoveListener(l1);
    ASSERT_EQ(a->GetListeners().GetCount(), 1u);
    EXPECT_EQ(a->GetListeners()[0], l2.Get());
    a->SetNextResponder(nullptr);
    l1->SetNextResponder(nullptr);
}

void DisconnectSplicesTheResponderOutOfTheChain(ChainTest& t)
{
    auto root = t.Make("root");
    auto a = t.Make("a");
    auto b = t.Make("b");
    auto c = t.Make("c");
    KFSetRootResponder(root);
    // This makes a, b, c the first responder's chain, which is what lets Disconnect relink a to c
    // when b leaves.
    KFSetFirstResponder(a);
    a->SetNextResponder(b.Get());
    b->SetNextResponder(c.Get());
    b->Disconnect();
    EXPECT_EQ(a->GetOwnNextResponder(), c.Get());
    EXPECT_EQ(b->GetOwnNextResponder(), nullptr);

    // Outside the first responder's chain only its own links go.
    auto loose = t.Make("loose");
    // The link runs from loose into the chain, but nothing in the chain points back at loose, so
    // there is no neighbour to relink.
    loose->SetNextResponder(c.Get());
    loose->Disconnect();
    EXPECT_EQ(loose->GetOwnNextResponder(), nullptr);
    EXPECT_EQ(a->GetOwnNextResponder(), c.Get());

    // The first responder resigns, and the root takes over.
    t.Take();
    a->Disconnect();
    EXPECT_EQ(KFGetFirstResponderPtr(), root.Get());
    EXPECT_EQ(a->GetOwnNextResponder(), nullptr);
    // Old before new, the same order as when the role is changed directly.
    EXPECT_EQ(t.Take(), TestLog({"a bring to front false", "root bring to front true"}));
}

void MessagesWithoutSenderComeFromTheFirstResponder(ChainTest& t)
{
    auto root = t.Make("root");
    auto a = t.Make("a");
    auto b = t.Make("b");
    KFSetRootResponder(root);
    a->SetNextResponder(b.Get());
    // KFPassMessageToNext starts at the next responder, so a itself logs nothing. No first
    // responder was set, so the root stands in as the sender.
    KFPassMessageToNext(a, kPing, nullptr, 3);
    EXPECT_EQ(t.Take(), TestLog({"b message Ping from root data 3"}));
    // With no next responder the message is dropped.
    KFPassMessageToNext(b, kPing, nullptr, 3);
    EXPECT_TRUE(t.Take().empty());
    // Unhandled, it goes on up; handled, it stops.
    auto c = t.Make("c");
    b->SetNextResponder(c.Get());
    // ReceiveMessage starts at the responder it is called on, so here a logs the message before b
    // and c do.
    a->ReceiveMessage(kPing, a, 4);
    EXPECT_EQ(t.Take(), TestLog({"a message Ping from a data 4", "b message Ping from a data 4",
                                 "c message Ping from a data 4"}));
    b->handledMessages.insert(kPing);
    a->ReceiveMessage(kPing, a, 5);
    EXPECT_EQ(t.Take(), TestLog({"a message Ping from a data 5", "b message Ping from a data 5"}));
    EXPECT_TRUE(b->AsInterface()->HandleMessage(kPing, a, 6));
    EXPECT_FALSE(c->AsInterface()->HandleMessage(kPing, a, 6));
    a->SetNextResponder(nullptr);
    b->SetNextResponder(nullptr);
}

void BringToFrontSendsItsMessageUpTheChain(ChainTest& t)
{
    auto a = t.Make("a");
    auto window = t.Make("window");
    a->SetNextResponder(window.Get());
    a->AsInterface()->RequestBringToFront(false);
    EXPECT_EQ(t.Take(), TestLog({"a bring to front false"}));
    // Only a request with true also sends a message up the chain, carrying a as its sender and 0
    // as its data; the request with false above stays with a.
    a->AsInterface()->RequestBringToFront(true);
    EXPECT_EQ(t.Take(), TestLog({"a bring to front true", "window message BFRe from a data 0"}));
    a->SetNextResponder(nullptr);
}

void BehavioursSeeDispatchedCallsFirst(ChainTest& t)
{
    auto a = t.Make("a");
    auto b = t.Make("b");
    a->SetNextResponder(b.Get());
    LoggingBehavior* first = new LoggingBehavior("first", t.log);
    LoggingBehavior* second = new LoggingBehavior("second", t.log, 0x54657374);
    a->AddBehavior(first);
    // Behaviours are asked in the order they were added, and all of them before their owner. The
    // code given to the second one is what FindBehavior looks it up by; an unknown code gives
    // null.
    a->AddBehavior(second);
    EXPECT_EQ(a->FindBehavior(0x54657374), second);
    EXPECT_EQ(a->FindBehavior(0x4E6F6E65), nullptr);
    EXPECT_EQ(second->GetOwner(), a.Get());

    EXPECT_FALSE(KFDispatchCommand(a, 7));
    EXPECT_EQ(t.Take(),
              TestLog({"first command 7", "second command 7", "a command 7", "b command 7"}));
    // A disabled behaviour is passed over.
    first->SetEnabled(false);
    EXPECT_EQ(KFGetActiveBehavior(a), second);
    TKRPlatformEvent key;
    EXPECT_FALSE(KFDispatchKeyDown(a, &key));
    EXPECT_EQ(t.Take(), TestLog({"second key down", "a key down", "b key down"}));
    // A behaviour that handles a command ends the dispatch, so neither a nor b logs command 8.
    second->handledCommands.insert(8);
    EXPECT_TRUE(KFDispatchCommand(a, 8));
    EXPECT_EQ(t.Take(), TestLog({"second command 8"}));
    // Messages from below reach the behaviours of the next responder first.
    second->handledMessages.insert(kPing);
    auto child = t.Make("child");
    child->SetNextResponder(a.Get());
    // The message is sent to a, the next responder of child, but second takes it before a sees it;
    // first is still disabled and is passed over.
    KFPassMessageToNext(child, kPing, child, 1);
    EXPECT_EQ(t.Take(), TestLog({"second message Ping from child data 1"}));
    child->SetNextResponder(nullptr);

    a->RemoveBehavior(first);
    EXPECT_EQ(a->GetFirstBehavior(), second);
    EXPECT_EQ(second->GetPreviousBehavior(), nullptr);
    EXPECT_EQ(first->GetOwner(), nullptr);
    // Removal unlinks the behaviour without deleting it, and whoever removed it then owns it. The
    // log shows "first deleted" only after this line.
    delete first;
    EXPECT_EQ(t.Take(), TestLog({"first deleted"}));
    a->SetNextResponder(nullptr);
}

void DoubleClicksWithinOnePoint(ChainTest& t)
{
    auto a = t.Make("a");
    // Each axis is judged separately with a limit of 1. This pair differs by 1 both ways and still
    // counts, although the straight distance is about 1.4; the next two differ by 2 on one axis
    // and fail.
    EXPECT_TRUE(a->IsWithinDoubleClickDistance(TKRPoint(10, 10), TKRPoint(11, 9)));
    EXPECT_FALSE(a->IsWithinDoubleClickDistance(TKRPoint(10, 10), TKRPoint(12, 10)));
    EXPECT_FALSE(a->IsWithinDoubleClickDistance(TKRPoint(10, 10), TKRPoint(10, 8)));
}

void TwoValueRequestsAskTheNextHandlerFirst(ChainTest& t)
{
    auto a = t.Make("a");
    EXPECT_TRUE(a->HandleTwoValueRequest(1, 2)) << "the end of the chain agrees";
    auto b = t.Make("b");
    a->SetNextResponder(b.Get());
    RecordingHandler handler(t.log);
    b->SetHandler(&handler);
    // The handler of b is asked and answers false, its default, yet the request is still granted:
    // a false there does not refuse it.
    EXPECT_TRUE(a->HandleTwoValueRequest(1, 2));
    EXPECT_EQ(t.Take(), TestLog({"handler two 1 2"}));
    b->SetHandler(nullptr);
    a->SetNextResponder(nullptr);
}

// A case runs only if it is listed here; a function left out of the table is never called.
const ChainCase kCases[] = {
    {"FirstResponderIsTheRootUntilOneIsSet", FirstResponderIsTheRootUntilOneIsSet},
    {"SettingTheSameFirstResponderAgainTellsNobody", SettingTheSameFirstResponderAgainTellsNobody},
    {"ChangingTheFirstResponderTellsOldThenNew",
     ChangingTheFirstResponderTellsOldThenNewThroughTheHandler},
    {"SupervisorStandsInForTheNextResponder", SupervisorStandsInForTheNextResponder},
    {"CommandsAndCommandStatusAtTheEndOfTheChain", CommandsAndCommandStatusAtTheEndOfTheChain},
    {"IdleIsSpacedByTheIntervalInPhaseOneOnly", IdleIsSpacedByTheIntervalInPhaseOneOnly},
    {"ABehavioursIdleTimeCountsWhenTheResponderNeverIdles",
     ABehavioursIdleTimeCountsWhenTheResponderNeverIdles},
    {"ListenersAreKeptOnceAndToldInOrder", ListenersAreKeptOnceAndToldInOrder},
    {"DisconnectSplicesTheResponderOutOfTheChain", DisconnectSplicesTheResponderOutOfTheChain},
    {"MessagesWithoutSenderComeFromTheFirstResponder",
     MessagesWithoutSenderComeFromTheFirstResponder},
    {"BringToFrontSendsItsMessageUpTheChain", BringToFrontSendsItsMessageUpTheChain},
    {"BehavioursSeeDispatchedCallsFirst", BehavioursSeeDispatchedCallsFirst},
    {"DoubleClicksWithinOnePoint", DoubleClicksWithinOnePoint},
    {"TwoValueRequestsAskTheNextHandlerFirst", TwoValueRequestsAskTheNextHandlerFirst},
};

// GoogleTest builds a new fixture object for each table entry, so members such as the log are not
// carried over from case to case.
class ResponderChain : public ChainTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(ResponderChain, EdgeCase) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Cases, ResponderChain, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ChainCase>& info) {
                             // Gives names such as
                             // Cases/ResponderChain.EdgeCase/DoubleClicksWithinOnePoint, so that a
                             // single case can be picked with a filter.
                             return std::string(info.param.name);
                         });

} // namespace
