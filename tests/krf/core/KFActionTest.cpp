// Performing actions and the undo history of the action responder.
#include <gtest/gtest.h>

#include "core/KFApplicationLink.h"
#include "core/KFOwner.h"
#include "support/KFTestActions.h"

namespace {

// Runs a two-link chain in which owner keeps the history and root, as the root responder, collects
// posted actions until a test performs them. The tests compare two things: the shared log, which
// shows the order of doing, undoing, telling and deleting, and the history index. The index names
// the newest entry that is still done, and -1 means that none is. Entries after the index can be
// redone.
class ActionHistory : public ChainTest {
public:
    void SetUp() override
    {
        ChainTest::SetUp();
        owner = Make("owner");
        root = Make("root");
        // Makes root hold posted actions instead of running them, so a test can look between the
        // posting and the performing.
        root->queuesActions = true;
        owner->SetNextResponder(root.Get());
        KFSetRootResponder(root);
    }
    void TearDown() override
    {
        // The undo limit is shared by all responders and outlives a test. One test lowers it to 3,
        // while others rely on 16.
        KFSetUndoLimit(16);
        owner->Disconnect();
        // Actions still waiting in the queue were never performed, so nobody else has deleted
        // them. The list is emptied afterwards so that no dangling pointers stay in root.
        for (TKFAction* a : root->queued)
            delete a;
        root->queued.clear();
        ChainTest::TearDown();
    }

    // The command number is also what the target hears after the action is done, hence "owner
    // change 500" in the logs.
    LoggingAction* New(const std::string& name, bool canUndo = true, int32_t command = 500)
    {
        return new LoggingAction(name, log, command, owner, canUndo, true, owner);
    }
    // Performs undoable actions named a, b, c, ... and forgets the log.
    void PerformEntries(int count)
    {
        // One-letter names let Entries() give the whole history as a word: a count of 3 yields
        // "abc".
        for (int i = 0; i < count; ++i)
            owner->PerformAction(New(std::string(1, char('a' + i))));
        Take();
    }
    // Lists the names from oldest to newest, including undone entries. The cast requires that the
    // history holds LoggingAction objects only.
    std::string Entries() const
    {
        std::string names;
        for (uint32_t i = 0; i < owner->CountHistory(); ++i)
            names += static_cast<LoggingAction*>(owner->GetHistoryEntry(i))->fName;
        return names;
    }

    TKRCountedPtr<LoggingResponder> owner;
    TKRCountedPtr<LoggingResponder> root;
};

TEST_F(ActionHistory, PerformingRecordsMarksAndTellsTheTarget)
{
    LoggingAction* a = New("a");
    EXPECT_EQ(a->changesMenus, 1) << "an undoable action marks the menus dirty";
    EXPECT_EQ(a->family, KREventFamilyAction);
    owner->PerformAction(a);
    EXPECT_EQ(Take(), TestLog({"a do", "owner change 500"}));
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(a->IsFinished());
    EXPECT_EQ(owner->GetUndoAction(), a);
    EXPECT_EQ(owner->GetCurrentIndex(), 0);

    // Not undoable: performed, then deleted.
    owner->PerformAction(New("b", false));
    EXPECT_EQ(Take(), TestLog({"b do", "owner change 500", "b deleted"}));
    EXPECT_EQ(Entries(), "a");
    owner->PerformAction(nullptr);
}

TEST_F(ActionHistory, ANewActionCutsTheRedoPart)
{
    PerformEntries(3);
    // After three entries the index is 2. Two undos bring it to 0, which leaves b and c as the
    // redo part.
    owner->UndoOrRedo(KFUndoCommand);
    owner->UndoOrRedo(KFUndoCommand);
    ASSERT_EQ(owner->GetCurrentIndex(), 0);
    Take();
    owner->PerformAction(New("d"));
    // The redo part goes before the new action runs, newest entry first.
    EXPECT_EQ(Take(), TestLog({"c deleted", "b deleted", "d do", "owner change 500"}));
    EXPECT_EQ(Entries(), "ad");
    EXPECT_EQ(owner->GetCurrentIndex(), 1);
}

TEST_F(ActionHistory, AfterUndoingEverythingANewActionStartsAfresh)
{
    PerformEntries(2);
    owner->UndoOrRedo(KFUndoCommand);
    owner->UndoOrRedo(KFUndoCommand);
    // With everything undone the index is -1, yet both entries are still there for redo until z
    // replaces them.
    EXPECT_EQ(owner->GetCurrentIndex(), -1);
    EXPECT_EQ(owner->GetUndoAction(), nullptr);
    Take();
    owner->PerformAction(New("z"));
    EXPECT_EQ(Entries(), "z");
    EXPECT_EQ(owner->GetCurrentIndex(), 0);
}

TEST_F(ActionHistory, TheLimitDropsOnlyFinishedOldEntries)
{
    PerformEntries(16);
    // The sixteen entries a to p fill the limit exactly, so the seventeenth pushes out the oldest
    // one before it is performed.
    owner->PerformAction(New("q"));
    EXPECT_EQ(Take(), TestLog({"a deleted", "q do", "owner change 500"}));
    EXPECT_EQ(owner->CountHistory(), 16u);
    EXPECT_EQ(Entries(), "bcdefghijklmnopq");

    // Entries recorded but not yet finished stay, so the history grows past the limit.
    owner->ClearHistory();
    // AddToHistory records an action without performing it, so these entries count as unfinished.
    for (int i = 0; i < 16; ++i)
        owner->AddToHistory(New(std::string(1, char('A' + i))));
    Take();
    owner->PerformAction(New("q"));
    EXPECT_EQ(Take(), TestLog({"q do", "owner change 500"}));
    EXPECT_EQ(owner->CountHistory(), 17u);

    // Of the entries beyond a limit of 3, newest first, the finished ones go.
    owner->ClearHistory();
    owner->PerformAction(New("a"));
    // b is recorded only, which makes it the one unfinished entry among a to e.
    owner->AddToHistory(New("b"));
    owner->PerformAction(New("c"));
    owner->PerformAction(New("d"));
    owner->PerformAction(New("e"));
    KFSetUndoLimit(3);
    Take();
    owner->PerformAction(New("w"));
    // Setting the limit trims nothing by itself; the cut comes with w. Counting w, the newest
    // three are w, e and d. Of the rest c and a are finished and go, while b stays, so four
    // entries remain despite the limit of 3.
    EXPECT_EQ(Take(), TestLog({"c deleted", "a deleted", "w do", "owner change 500"}));
    EXPECT_EQ(Entries(), "bdew");
}

TEST_F(ActionHistory, AnActionThatFindsItCannotBeUndoneLeavesTheHistoryAlone)
{
    PerformEntries(2);
    LoggingAction* once = New("once");
    once->givesUpUndo = true;
    owner->PerformAction(once);
    // The action is still done and its target told; it is merely deleted afterwards, like one that
    // was not undoable from the start.
    EXPECT_EQ(Take(), TestLog({"once do", "owner change 500", "once deleted"}));
    EXPECT_EQ(Entries(), "ab");
    EXPECT_EQ(owner->GetCurrentIndex(), 1);

    // Kept by whoever holds it when it is not to be deleted.
    LoggingAction* kept = New("kept");
    kept->givesUpUndo = true;
    // Deletion is off, so the log ends without "kept deleted" and the test frees the action
    // itself.
    kept->SetDeleteWhenDone(false);
    owner->PerformAction(kept);
    EXPECT_EQ(Entries(), "ab");
    EXPECT_EQ(Take(), TestLog({"kept do", "owner change 500"}));
    delete kept;
}

TEST_F(ActionHistory, ResettingActionsKeepOnlyTheOldestEntry)
{
    PerformEntries(3);
    LoggingAction* reset = New("r");
    reset->SetResetsHistory(true);
    owner->PerformAction(reset);
    // The cut happens before r is done and runs from the newest entry down, leaving a for r to
    // follow.
    EXPECT_EQ(Take(), TestLog({"c deleted", "b deleted", "r do", "owner change 500"}));
    EXPECT_EQ(Entries(), "ar");
}

TEST_F(ActionHistory, UndoThenRedoThroughTheCommands)
{
    PerformEntries(1);
    EXPECT_TRUE(KFDispatchCommand(owner, KFUndoCommand));
    // Dispatching only posts an action to root. Entry a is untouched until the queue is performed.
    EXPECT_EQ(Take(), TestLog({"owner command 1101", "root queued 1101"}));
    root->PerformQueued();
    // The target hears the undo command instead of the original 500, so it can tell an undo from a
    // do.
    EXPECT_EQ(Take(), TestLog({"a undo", "owner change 1101"}));
    EXPECT_FALSE(owner->GetHistoryEntry(0)->IsDone());
    EXPECT_EQ(owner->GetCurrentIndex(), -1);

    EXPECT_TRUE(KFDispatchCommand(owner, KFRedoCommand));
    root->PerformQueued();
    // Redoing runs the test action's do again, and the target then hears the action's own command
    // 500, just as the first time.
    EXPECT_EQ(Take(), TestLog({"owner command 1102", "root queued 1102", "a redo", "a do",
                               "owner change 500"}));
    EXPECT_TRUE(owner->GetHistoryEntry(0)->IsDone());
    EXPECT_EQ(owner->GetCurrentIndex(), 0);
}

TEST_F(ActionHistory, WithNothingToUndoOrRedoTheCommandGoesOn)
{
    // The history is empty, so owner declines the command and it travels on to root, which does
    // not handle it either.
    EXPECT_FALSE(KFDispatchCommand(owner, KFUndoCommand));
    EXPECT_EQ(Take(), TestLog({"owner command 1101", "root command 1101"}));
    PerformEntries(1);
    // One entry exists but it is done, so nothing lies after the index to redo.
    EXPECT_FALSE(KFDispatchCommand(owner, KFRedoCommand));
    EXPECT_EQ(Take(), TestLog({"owner command 1102", "root command 1102"}));
    EXPECT_TRUE(root->queued.empty());
}

TEST_F(ActionHistory, AnEntryOfAnotherResponderIsNotUndoneFromHere)
{
    auto other = Make("other");
    owner->AddToHistory(new LoggingAction("foreign", log, 600, other, true));
    // The entry is found as the undo candidate, but it was made for another responder, so the
    // command is declined and nothing is posted.
    EXPECT_NE(owner->GetUndoAction(), nullptr);
    EXPECT_FALSE(KFDispatchCommand(owner, KFUndoCommand));
    EXPECT_TRUE(root->queued.empty());
    // Cleared while other is still in scope, since the entry names it as its responder.
    owner->ClearHistory();
}

TEST_F(ActionHistory, TheCommandUpdateEnablesUndoAndRedoAsTheHistoryAllows)
{
    TKRCountedPtr<RecordingMenuBar> bar;
    TKRCountedPtrOut<RecordingMenuBar>(&bar).AdoptNew(new RecordingMenuBar);
    owner->UpdateCommands();
    EXPECT_TRUE(bar->enabled.empty());
    PerformEntries(2);
    owner->UpdateCommands();
    EXPECT_EQ(bar->enabled, std::set<int32_t>({KFUndoCommand}));
    owner->UndoOrRedo(KFUndoCommand);
    // The bar gathers enabled commands and does not drop them itself, so the set must be emptied
    // before each new update.
    bar->enabled.clear();
    owner->UpdateCommands();
    EXPECT_EQ(bar->enabled, std::set<int32_t>({KFUndoCommand, KFRedoCommand}));
    owner->UndoOrRedo(KFUndoCommand);
    bar->enabled.clear();
    owner->UpdateCommands();
    EXPECT_EQ(bar->enabled, std::set<int32_t>({KFRedoCommand}));

    // An entry of another responder enables Undo all the same.
    owner->ClearHistory();
    auto other = Make("other");
    owner->AddToHistory(new LoggingAction("foreign", log, 600, other, true));
    bar->enabled.clear();
    owner->UpdateCommands();
    // Enabling looks only at whether an entry exists, whereas dispatching the command also checks
    // whose entry it is.
    EXPECT_EQ(bar->enabled, std::set<int32_t>({KFUndoCommand}));
    owner->ClearHistory();
}

TEST_F(ActionHistory, AFailingUndoLeavesTheIndexAndPassesTheError)
{
    PerformEntries(1);
    LoggingAction* a = static_cast<LoggingAction*>(owner->GetHistoryEntry(0));
    // Set only after the action was performed, so the do succeeds and the undo is what raises the
    // error.
    a->fails = true;
    a->failure = TKRException(KRErrDiskFull);
    try {
        owner->UndoOrRedo(KFUndoCommand);
        ADD_FAILURE() << "the undo error was swallowed";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrDiskFull);
    }
    // The entry still counts as done, so it stays the undo candidate, and the action in progress
    // is reset even though an exception left the call.
    EXPECT_EQ(owner->GetCurrentIndex(), 0);
    EXPECT_EQ(owner->GetActionInProgress(), nullptr);
}

TEST_F(ActionHistory, TruncatingAndClearing)
{
    PerformEntries(4);
    owner->UndoOrRedo(KFUndoCommand);
    // The undo moved the index from 3 to 2, so d alone is the redo part that gets deleted.
    owner->ClearRedo();
    EXPECT_EQ(Take(), TestLog({"d undo", "d deleted"}));
    EXPECT_EQ(Entries(), "abc");
    // A length above the current three entries changes nothing.
    owner->TruncateHistory(5);
    EXPECT_EQ(Entries(), "abc");
    owner->TruncateHistory(1);
    EXPECT_EQ(Entries(), "a");
    // The index was 2 and is pulled back to the last entry that is left.
    EXPECT_EQ(owner->GetCurrentIndex(), 0);
    owner->ClearHistory();
    EXPECT_EQ(owner->CountHistory(), 0u);
    EXPECT_EQ(owner->GetCurrentIndex(), -1);
    // Truncating an empty history must keep the index at -1.
    owner->TruncateHistory(0);
    EXPECT_EQ(owner->GetCurrentIndex(), -1);
}

TEST_F(ActionHistory, PostedActionsWithoutARootAreDeletedWhenTheySaySo)
{
    auto loose = Make("loose");
    // This test does not link loose to root, and the log shows no "root queued". The action is
    // deleted without ever being performed.
    loose->PostAction(new LoggingAction("gone", log, 1, loose, false));
    EXPECT_EQ(Take(), TestLog({"gone deleted"}));
    LoggingAction* kept = new LoggingAction("kept", log, 1, loose, false);
    kept->SetDeleteWhenDone(false);
    loose->PostAction(kept);
    EXPECT_TRUE(Take().empty());
    delete kept;
}

// An application for the action responder to call.
class FakeApplication : public IKFApplicationLink {
public:
    // Installs itself as the application link and remembers the previous one, so the object takes
    // effect for as long as it lives. The log is held by reference and must outlive it.
    explicit FakeApplication(TestLog& log) : fLog(log)
    {
        TKRCountedPtrOut<TKFOwner>(&owner).AdoptNew(new TKFOwner);
        fPrevious = KFSetApplicationLink(this);
    }
    ~FakeApplication()
    {
        // The link is put back first, so disconnecting the owner cannot call into this object
        // while it is being destroyed.
        KFSetApplicationLink(fPrevious);
        owner->Disconnect();
    }
    TKFOwner* GetApplicationOwner() override { return owner; }
    void RemoveResponderActions(TKFResponder* responder) override
    {
        fLog.push_back("remove actions of " + LoggingResponder::NameOf(responder));
    }
    void UpdateUndoRedoMenuText(int32_t undoCommand, int32_t redoCommand, TKFAction* undoAction,
                                TKFAction* redoAction) override
    {
        // Writes the words "undo" and "redo" only for actions that are present, so the log shows
        // which of the two pointers was null.
        fLog.push_back("menu text " + std::to_string(undoCommand) + " " +
                       std::to_string(redoCommand) + (undoAction ? " undo" : "") +
                       (redoAction ? " redo" : ""));
    }

    TKRCountedPtr<TKFOwner> owner;

private:
    TestLog& fLog;
    IKFApplicationLink* fPrevious;
};

TEST_F(ActionHistory, TheApplicationNamesTheUndoItemsAndDropsQueuedActions)
{
    owner->UpdateCommands();
    {
        FakeApplication application(log);
        owner->UpdateCommands();
        EXPECT_TRUE(Take().empty()) << "nothing to undo or redo: the texts are left alone";
        owner->PerformAction(New("a", true, 700));
        owner->PerformAction(New("b", true, 701));
        owner->UndoOrRedo(KFUndoCommand);
        Take();
        owner->UpdateCommands();
        // With b undone, a (700) is next to undo and b (701) next to redo.
        EXPECT_EQ(Take(), TestLog({"menu text 700 701 undo redo"}));
        owner->UndoOrRedo(KFUndoCommand);
        owner->UpdateCommands();
        // With both undone there is no undo action, so its command is passed as 0, and a becomes
        // the next to redo.
        EXPECT_EQ(Take(), TestLog({"a undo", "menu text 0 700 redo"}));
        owner->Disconnect();
        // The application is asked to drop the responder's actions before the history is deleted.
        // Here the entries go oldest first, unlike when the history is cut.
        EXPECT_EQ(Take(), TestLog({"remove actions of owner", "a deleted", "b deleted"}));
        // The application does not remove its own actions.
        application.owner->Disconnect();
        EXPECT_TRUE(Take().empty());
    }
    // Without an application nobody is asked.
    owner->PerformAction(New("c"));
    owner->Disconnect();
    // The fake application is gone by now, so disconnecting still clears the history but logs no
    // "remove actions" line.
    EXPECT_EQ(Take(), TestLog({"c do", "owner change 500", "c deleted"}));
}

} // namespace
