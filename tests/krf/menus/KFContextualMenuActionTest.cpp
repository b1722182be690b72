#include <gtest/gtest.h>

#include <vector>

#include "menus/KFContextualMenuAction.h"
#include "parts/KFLeafPart.h"
#include "support/KFTestMenu.h"

namespace {

// The end of the chain: keeps posted actions until the test performs them.
class QueueResponder : public TKFResponder {
public:
    void PostAction(TKFAction* action) override { queued.push_back(action); }
    // Performs the queued actions in order, also those they post.
    void RunQueued()
    {
        while (!queued.empty()) {
            TKFAction* action = queued.front();
            queued.erase(queued.begin());
            action->Dispatch();
        }
    }
    std::vector<TKFAction*> queued;
};

// A part that records the commands it is given.
class CommandPart : public TKFLeafPart {
public:
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    std::vector<int32_t> commands;
};

class ContextualMenu : public testing::Test {
protected:
    void SetUp() override
    {
        QueueResponder* queue = new QueueResponder;
        fQueue = queue;
        queue->Release();
        TKRCountedPtrOut<CommandPart>(&fPart).AdoptNew(new CommandPart);
        fPart->SetNextResponder(fQueue.Get());
        KFTestMenu::Create(fMenu);
    }
    void TearDown() override { fQueue->RunQueued(); }

    // Posts a new action for the menu as the part's contextual menu does.
    TKFContextualMenuAction* Post(const TKRPoint& point)
    {
        auto* action = new TKFContextualMenuAction(fMenu, fPart, point);
        fPart->PostAction(action);
        return action;
    }

    TKRCountedPtr<QueueResponder> fQueue;
    TKRCountedPtr<CommandPart> fPart;
    TKRCountedPtr<KFTestMenu> fMenu;
};

TEST_F(ContextualMenu, TheActionAndItsDefaults)
{
    TKRCountedPtr<TKFContextualMenuAction> action;
    KFNewContextualMenuAction(fMenu, fPart, TKRPoint(30, 40), action);
    EXPECT_EQ(action->GetRefCount(), 1u);
    EXPECT_EQ(action->GetCommand(), 3211);
    EXPECT_EQ(action->GetTarget(), fPart->AsResponder());
    EXPECT_EQ(action->GetOwner(), static_cast<TKFActionResponder*>(fPart.Get()));
    EXPECT_FALSE(action->CanUndo());
    EXPECT_FALSE(action->CausesChange());
    EXPECT_EQ(action->GetChosenCommand(), -1);
    EXPECT_EQ(action->GetMenuPoint(), TKRPoint(30, 40));
    EXPECT_EQ(action->GetMenu(), fMenu.Get());
    EXPECT_EQ(fMenu->GetRefCount(), 2u);
    action = nullptr; // never shown: nothing to dismiss
    EXPECT_EQ(fMenu->GetRefCount(), 1u);
    EXPECT_EQ(fMenu->GetListIndex(), -1);
}

TEST_F(ContextualMenu, ChosenCommandReachesThePartAfterTheMenuCloses)
{
    const uint32_t partHeld = fPart->GetRefCount();
    TKFContextualMenuAction* action = Post(TKRPoint(30, 40));
    ASSERT_EQ(fQueue->queued.size(), 1u);
    fQueue->RunQueued();

    // Shown at the point, registered as a menu bar while it is up, reporting to the
    // action's own responder.
    EXPECT_EQ(fMenu->popUps, 1);
    EXPECT_TRUE(fMenu->registeredWhenShown);
    EXPECT_GE(fMenu->GetListIndex(), 0);
    EXPECT_EQ(fMenu->lastPoint, TKRPoint(30, 40));
    EXPECT_EQ(fMenu->lastMinimumWidth, nullptr);
    EXPECT_EQ(fMenu->lastUpdateMode, 1);
    EXPECT_TRUE(fMenu->lastNotify);
    EXPECT_FALSE(fMenu->lastPost);
    EXPECT_EQ(fMenu->GetOwner(), static_cast<TKFResponder*>(action));

    fMenu->Choose(77);
    EXPECT_EQ(action->GetChosenCommand(), 77);
    EXPECT_TRUE(fPart->commands.empty());
    fMenu->Dismiss();
    EXPECT_EQ(fMenu->GetListIndex(), -1);
    // The closing posts the finishing action; the command waits for it.
    ASSERT_EQ(fQueue->queued.size(), 1u);
    EXPECT_TRUE(fPart->commands.empty());
    fQueue->RunQueued();
    ASSERT_EQ(fPart->commands.size(), 1u);
    EXPECT_EQ(fPart->commands[0], 77);
    // Both actions are gone: the menu and the part are held only by the test.
    EXPECT_EQ(fMenu->GetRefCount(), 1u);
    EXPECT_EQ(fPart->GetRefCount(), partHeld);
}

TEST_F(ContextualMenu, ClosedWithoutAChoiceIsOnlyDismissed)
{
    const uint32_t partHeld = fPart->GetRefCount();
    Post(TKRPoint(1, 2));
    fQueue->RunQueued();
    EXPECT_GE(fMenu->GetListIndex(), 0);
    fMenu->Dismiss();
    fQueue->RunQueued();
    EXPECT_TRUE(fPart->commands.empty());
    EXPECT_EQ(fMenu->GetListIndex(), -1);
    EXPECT_EQ(fMenu->GetRefCount(), 1u);
    EXPECT_EQ(fPart->GetRefCount(), partHeld);
}

TEST_F(ContextualMenu, MessagesOfTheActionsResponder)
{
    TKRCountedPtr<TKFContextualMenuAction> action;
    KFNewContextualMenuAction(fMenu, fPart, TKRPoint(0, 0), action);
    // 41 without data keeps the command.
    EXPECT_EQ(action->HandleMessage(41, nullptr, 0), 1);
    EXPECT_EQ(action->GetChosenCommand(), -1);
    const int32_t data[2] = {5, 1234};
    EXPECT_EQ(action->HandleMessage(41, nullptr, reinterpret_cast<intptr_t>(data)), 1);
    EXPECT_EQ(action->GetChosenCommand(), 1234);
    // Other messages are the responder's (no handler: not taken).
    EXPECT_EQ(action->HandleMessage(5, nullptr, 0), 0);
    EXPECT_TRUE(fQueue->queued.empty());
    EXPECT_EQ(action->HandleMessage(42, nullptr, 0), 1);
    ASSERT_EQ(fQueue->queued.size(), 1u);
    fQueue->RunQueued();
    ASSERT_EQ(fPart->commands.size(), 1u);
    EXPECT_EQ(fPart->commands[0], 1234);
    EXPECT_EQ(action->GetMenu(), nullptr);
}

// The menu's items are enabled as the part's chain decides.
class UpdatingPart : public CommandPart {
public:
    void UpdateCommands() override { ++updates; }
    int32_t updates = 0;
};

TEST_F(ContextualMenu, CommandUpdatesGoToThePart)
{
    TKRCountedPtr<UpdatingPart> part;
    TKRCountedPtrOut<UpdatingPart>(&part).AdoptNew(new UpdatingPart);
    TKRCountedPtr<TKFContextualMenuAction> action;
    KFNewContextualMenuAction(fMenu, part, TKRPoint(0, 0), action);
    action->UpdateCommands();
    EXPECT_EQ(part->updates, 1);
}

} // namespace
