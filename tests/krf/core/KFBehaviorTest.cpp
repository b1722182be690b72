// Behaviour chains: links, routing to the next enabled behaviour and the owner, idle.
#include <gtest/gtest.h>

#include "KREvent.h"
#include "support/KFTestChain.h"

namespace {

class BehaviorChain : public ChainTest {
public:
    LoggingBehavior* New(const std::string& name) { return new LoggingBehavior(name, log); }

    // The names along the next links, and checks the previous links on the way back.
    static std::string Names(TKFBehavior* first)
    {
        std::string names;
        TKFBehavior* previous = nullptr;
        for (TKFBehavior* b = first; b; b = b->GetNextBehavior()) {
            EXPECT_EQ(b->GetPreviousBehavior(), previous);
            names += static_cast<LoggingBehavior*>(b)->fName;
            previous = b;
        }
        return names;
    }
};

TEST_F(BehaviorChain, InsertAndRemoveWalkToTheBehaviourTheyName)
{
    LoggingBehavior* a = New("a");
    LoggingBehavior* c = New("c");
    a->AddBehavior(c);
    LoggingBehavior* b = New("b");
    a->InsertBehaviorBefore(b, c);
    LoggingBehavior* d = New("d");
    a->InsertBehaviorAfter(d, c);
    EXPECT_EQ(Names(a), "abcd");

    // One that is not in the chain changes nothing.
    LoggingBehavior* stranger = New("x");
    LoggingBehavior* y = New("y");
    a->InsertBehaviorBefore(y, stranger);
    a->InsertBehaviorAfter(y, stranger);
    a->RemoveBehavior(stranger);
    EXPECT_EQ(Names(a), "abcd");

    auto owner = Make("owner");
    c->SetOwner(owner);
    a->RemoveBehavior(c);
    EXPECT_EQ(Names(a), "abd");
    EXPECT_EQ(c->GetNextBehavior(), nullptr);
    EXPECT_EQ(c->GetPreviousBehavior(), nullptr);
    EXPECT_EQ(c->GetOwner(), nullptr);

    // Deleting the first behaviour deletes the rest of its chain.
    Take();
    delete a;
    EXPECT_EQ(Take(), TestLog({"a deleted", "b deleted", "d deleted"}));
    delete c;
    delete stranger;
    delete y;
}

TEST_F(BehaviorChain, WithoutOwnerTheChainsEndAnswersOnItsOwn)
{
    LoggingBehavior* b = New("b");
    TKRPlatformEvent event;
    EXPECT_TRUE(b->DoCommand(1));
    EXPECT_TRUE(b->HandleKeyDown(&event));
    EXPECT_TRUE(b->HandleCommandKey(&event));
    EXPECT_FALSE(b->HandleEvent(&event));
    EXPECT_FALSE(b->ThreeValueHookA(1, 2, 3));
    EXPECT_FALSE(b->ThreeValueHookB(1, 2, 3));
    EXPECT_FALSE(b->ReceiveMessage(1, nullptr, 0));
    delete b;
}

TEST_F(BehaviorChain, TheEndOfTheChainCallsTheOwnersOwnOperations)
{
    auto owner = Make("owner");
    auto next = Make("next");
    owner->SetNextResponder(next.Get());
    LoggingBehavior* first = New("first");
    LoggingBehavior* middle = New("middle");
    LoggingBehavior* last = New("last");
    owner->AddBehavior(first);
    owner->AddBehavior(middle);
    owner->AddBehavior(last);
    middle->SetEnabled(false);
    Take();

    owner->UpdateCommands();
    EXPECT_EQ(Take(), TestLog({"first update", "last update"}));
    // An overridden command handler of the owner still runs behind its behaviours.
    owner->handledCommands.insert(3);
    EXPECT_TRUE(KFDispatchCommand(owner, 3));
    EXPECT_EQ(Take(), TestLog({"first command 3", "last command 3", "owner command 3"}));
    // A message no behaviour takes reaches the owner, and goes on from there.
    constexpr uint32_t kNote = 0x4E6F7465; // 'Note'
    EXPECT_FALSE(first->ReceiveMessage(kNote, owner, 2));
    EXPECT_EQ(
        Take(),
        TestLog({"first message Note from owner data 2", "last message Note from owner data 2",
                 "owner message Note from owner data 2", "next message Note from owner data 2"}));
    owner->SetNextResponder(nullptr);
}

TEST_F(BehaviorChain, IdleRunsEveryEnabledBehaviourWhenItIsDue)
{
    LoggingBehavior* a = New("a");
    LoggingBehavior* never = New("never");
    LoggingBehavior* off = New("off");
    LoggingBehavior* d = New("d");
    a->AddBehavior(never);
    a->AddBehavior(off);
    a->AddBehavior(d);
    a->SetIdleInterval(10);
    off->SetIdleInterval(1);
    off->SetEnabled(false);
    d->SetIdleInterval(4);
    EXPECT_EQ(never->GetNextIdleTime(), 32767u);
    EXPECT_EQ(off->GetNextIdleTime(), 32767u);
    EXPECT_EQ(d->GetNextIdleTime(), 1000u);

    a->RunIdle(1);
    EXPECT_EQ(Take(), TestLog({"a idle 1", "d idle 1"}));
    EXPECT_EQ(d->GetNextIdleTime(), 1004u);
    ScriptedTick() = 1004;
    a->RunIdle(1);
    EXPECT_EQ(Take(), TestLog({"d idle 1"}));
    // Other phases are never spaced.
    a->RunIdle(2);
    EXPECT_EQ(Take(), TestLog({"a idle 2", "d idle 2"}));
    // An answer of true leaves the tick, so the call comes again at the next pass.
    ScriptedTick() = 1008;
    d->idleAnswer = true;
    a->RunIdle(1);
    EXPECT_EQ(d->GetLastIdleTick(), 1004u);
    ScriptedTick() = 1009;
    a->RunIdle(1);
    EXPECT_EQ(Take(), TestLog({"d idle 1", "d idle 1"}));
    delete a;
}

} // namespace
