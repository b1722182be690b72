// The base document: the change count and who hears of it, the command enabling, the
// untitled names and window names from their templates, the save-changes question
// with its three answers (also without button titles), closing by a window, by the
// close action and at quit, the document commands through the deferred queue, the
// windows menu item, bringing to front and the document list.
#include <gtest/gtest.h>

#include "windows/KFAlert.h"
#include "support/KFDocumentTestSupport.h"
#include "core/KFStandardActions.h"
#include "support/KFFakeWindow.h"
#include "support/KFRecordingAlertPresenter.h"

namespace {

using Alert = KFRecordingAlertPresenter::Alert;

// A window whose answer to ClosesDocument can be switched per object, so one document can own both
// kinds. By default its closing takes the document along.
class ClosingWindow : public KFFakeWindow {
public:
    static void Create(TKRCountedPtr<ClosingWindow>& out)
    {
        TKRCountedPtrOut<ClosingWindow>(&out).AdoptNew(new ClosingWindow);
    }
    bool ClosesDocument() override { return closesDocument; }
    bool closesDocument = true;
};

std::string WindowName(TKFBaseWindow* window)
{
    TKRString255 name;
    window->CopyName(name);
    return KFText(name);
}

class Documents : public DocumentTest {
protected:
    // A recording document made with the application as current owner, listed.
    TKRCountedPtr<KFRecordingDocument> NewListed(const char* name)
    {
        // The caller gets the reference that keeps the document alive. Being listed does not, so a
        // test that drops this pointer also loses the entry in the list.
        TKRCountedPtr<KFRecordingDocument> document;
        KFRecordingDocument::Create(document);
        document->SetNextResponder(app);
        document->SetName(TKRDynamicString(name));
        EXPECT_TRUE(document->RegisterDocument());
        return document;
    }
};

// ---- the change count

TEST_F(Documents, ChangesCountUpAndUndoesDownAndTheParentHearsOnlyTheTurns)
{
    KFChangeCountingOwner* parent = new KFChangeCountingOwner;
    TKRCountedPtr<TKFOwner> parentRef;
    TKRCountedPtrOut<TKFOwner>(&parentRef).AdoptNew(parent);
    // A document takes the owner that is current at its creation as its parent, so the counting
    // owner is made current just for the Create call. The application is put back at once, and the
    // parent check shows that the document keeps the first one.
    KFSetCurrentOwner(parent);
    TKRCountedPtr<KFRecordingDocument> document;
    KFRecordingDocument::Create(document);
    KFSetCurrentOwner(app);
    EXPECT_EQ(document->GetParentOwner(), parent);

    // An undo reported while clean stays at 0 and tells nobody.
    document->NoteChange(KFUndoCommand);
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_TRUE(parent->told.empty());

    // The flag is cleared by hand so that the next check can tell a fresh mark from one left by
    // the set-up.
    app->fMenusDirty = 0;
    document->NoteChange(5001);
    EXPECT_EQ(document->GetChangeCount(), 1u);
    EXPECT_TRUE(app->AreMenusDirty()) << "clean to dirty marks the menus";
    // These two take the count from 1 to 3 while the document is dirty already. The parent's list
    // still holds 5001 alone, the command that made the turn from clean.
    document->NoteChange(5002);
    document->NoteChange(5003);
    EXPECT_EQ(document->GetChangeCount(), 3u);
    EXPECT_EQ(parent->told, std::vector<int32_t>({5001}));

    app->fMenusDirty = 0;
    // The count goes from 3 to 1 here, so no turn happens and neither the menus nor the parent
    // hear of it. The third undo reaches 0, which marks the menus and tells the parent the undo
    // command.
    document->NoteChange(KFUndoCommand);
    document->NoteChange(KFUndoCommand);
    EXPECT_FALSE(app->AreMenusDirty()) << "still dirty: the menus stay as they are";
    document->NoteChange(KFUndoCommand);
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_TRUE(app->AreMenusDirty());
    EXPECT_EQ(parent->told, std::vector<int32_t>({5001, KFUndoCommand}));
    document->NoteChange(KFUndoCommand);
    EXPECT_EQ(document->GetChangeCount(), 0u);
    EXPECT_EQ(parent->told.size(), 2u);
    document = nullptr;
}

TEST_F(Documents, SaveAndRevertAreEnabledOnlyWhileDirtySaveAsAndCopyAlways)
{
    KFInstalledMemoryBar menus({KFInstalledMemoryBar::MenuOf(
        200, {KFSaveCommand, KFSaveAsCommand, KFSaveACopyCommand, KFRevertCommand})});
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    // One menu pass: the item states are refreshed first, then the document sets its own commands.
    // The four results stand in the order Save, Save As, Save a Copy, Revert, which is how the
    // expected vectors below must be read.
    auto pass = [&] {
        KRRefreshAllItemStates();
        document->DoUpdateCommands();
        return std::vector<bool>(
            {menus.bar->Enabled(KFSaveCommand), menus.bar->Enabled(KFSaveAsCommand),
             menus.bar->Enabled(KFSaveACopyCommand), menus.bar->Enabled(KFRevertCommand)});
    };
    EXPECT_EQ(pass(), std::vector<bool>({false, true, true, false}));
    document->NoteChange(7);
    EXPECT_EQ(pass(), std::vector<bool>({true, true, true, true}));
    // One change and one undo bring the count back to 0, so Save and Revert have to go off again
    // without any save having happened.
    document->NoteChange(KFUndoCommand);
    EXPECT_EQ(pass(), std::vector<bool>({false, true, true, false}));
}

// ---- names

TEST_F(Documents, UntitledNamesNumberTheRunAndATemplateWithoutMarkersKeepsTheCounter)
{
    TKRCountedPtr<KFRecordingDocument> document;
    KFRecordingDocument::Create(document);
    TKRString255 first, second;
    document->MakeUntitledName(first);
    document->MakeUntitledName(second);
    EXPECT_EQ(KFText(first), "Untitled 1");
    EXPECT_EQ(KFText(second), "Untitled 2");
    // The counter holds the next number to give out: after "Untitled 1" and "Untitled 2" it stands
    // at 3.
    EXPECT_EQ(KFGetUntitledCounter(), 3);

    // A newer resource file with a template that has no markers.
    ResourceFileBuilder b;
    // The seven fillers put "Nameless" in the eighth place of list 10001, which is where the
    // untitled template is looked up. With one filler fewer the lookup would not find it there.
    b.Add(kStrList, 10001, KRStringListBytes({"-", "-", "-", "-", "-", "-", "-", "Nameless"}));
    TKRResourceFile* file = KROpenResourceImage(tmp / "plain.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    // The template is looked up at each call and not kept from the first two names, so the file
    // added here takes effect at once. Having no place for a number, it gives the same name twice
    // and leaves the counter at 3.
    app->SetResourceFiles(file);
    TKRString255 third, fourth;
    document->MakeUntitledName(third);
    document->MakeUntitledName(fourth);
    EXPECT_EQ(KFText(third), "Nameless");
    EXPECT_EQ(KFText(fourth), "Nameless");
    EXPECT_EQ(KFGetUntitledCounter(), 3);
}

TEST_F(Documents, WindowsShowTheNameInTheirTitleTemplates)
{
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Before");
    struct Case {
        const char* title;
        const char* shown; // after the document is named "Report"
    };
    // The markers and what stands between them give way to the document's name. An opening marker
    // without its closing one swallows the rest of the title, so "Prefix <<<rest of it" becomes
    // "Prefix Report". A title without markers is no template, and the window keeps the name it
    // had.
    const Case cases[] = {
        {"Doc: <<<name>>> - App", "Doc: Report - App"},
        {"<<<name>>>", "Report"},
        {"Prefix <<<rest of it", "Prefix Report"},
        {"Fixed title", "kept"},
    };
    std::vector<TKRCountedPtr<KFFakeWindow>> windows;
    for (const Case& c : cases) {
        TKRCountedPtr<KFFakeWindow> window;
        KFFakeWindow::Create(window);
        TKRWindowInfo info;
        info.name = c.title; // the title: the template of the name
        info.title = "kept"; // the name
        window->SetWindowInfo(info);
        document->AddWindow(window);
        EXPECT_EQ(window->GetOwner(), document.Get());
        EXPECT_EQ(window->GetNextResponderPtr(), document.Get()) << "the document follows it";
        windows.push_back(window);
    }
    EXPECT_EQ(WindowName(windows[0]), "Doc: Before - App") << "named when added";
    // All four windows were added under the name "Before". Renaming the document has to reach them
    // again from their templates, not from the names they show by now.
    document->SetName(TKRDynamicString("Report"));
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(WindowName(windows[i]), cases[i].shown) << cases[i].title;
    document->CloseNow();
}

// ---- the save-changes question

struct AnswerCase {
    // The expected values assume a document with two changes. Cancel therefore leaves a count of
    // 2, while both Save and Don't Save end at 0; only the number of saves tells those two apart.
    const char* label;
    int32_t button; // the alert's answer
    bool closes;
    uint32_t countAfter;
    size_t saves;
};

// Save, Cancel and Don't Save, in the alert's button order.
const AnswerCase kAnswers[] = {
    {"save", 0, true, 0, 1}, {"cancel", 1, false, 2, 0}, {"dontSave", 2, true, 0, 0}};

std::string AnswerLabel(const testing::TestParamInfo<AnswerCase>& info) { return info.param.label; }

class SaveQuestion : public Documents, public testing::WithParamInterface<AnswerCase> {};

TEST_P(SaveQuestion, EachAnswerDoesItsPart)
{
    const AnswerCase& c = GetParam();
    app->applicationName = "Quill";
    KFRecordingAlertPresenter alerts;
    // The answers are scripted before the question comes up; the presenter gives them in order, as
    // no user is there to press a button.
    alerts.Script({c.button});
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    document->NoteChange(9);
    document->NoteChange(9);

    EXPECT_EQ(document->CanCloseWindows(), c.closes);
    ASSERT_EQ(alerts.alerts.size(), 1u) << "asked once";
    const Alert& alert = alerts.alerts[0];
    // The brackets hold the application's name. Tests that leave applicationName unset see "[]" in
    // the same place.
    EXPECT_EQ(alert.message, "Save Notes before closing? [Quill]");
    EXPECT_EQ(alert.layoutKind, 2);
    EXPECT_TRUE(alert.hasSeverity);
    EXPECT_EQ(alert.severity, 0);
    EXPECT_EQ(alert.titles, std::vector<std::string>({"Save", "Cancel", "Don't Save"}));
    EXPECT_EQ(document->GetChangeCount(), c.countAfter);
    EXPECT_EQ(document->saves.size(), c.saves);
    // The save is told that closing caused it, not the Save command. The check is guarded because
    // the list is empty for the other two answers.
    if (c.saves) {
        EXPECT_EQ(document->saves[0], KFCloseCommand);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion, testing::ValuesIn(kAnswers), AnswerLabel);

TEST_F(Documents, ACleanDocumentClosesWithoutAQuestionAndAFailedSaveKeepsItOpen)
{
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    EXPECT_TRUE(document->CanCloseWindows());
    EXPECT_TRUE(alerts.alerts.empty());
    // A clean document answers Discard without showing an alert, so callers can go on closing
    // without asking first whether there is anything to save.
    EXPECT_EQ(document->AskSaveChanges(), KFSaveChangesDiscard);
    EXPECT_TRUE(alerts.alerts.empty());

    document->NoteChange(3);
    // The Save button is pressed and the save runs, but the count stays at 1. The answer to
    // closing follows the state after the save and not the button, so a save that failed cannot
    // lose the changes.
    document->saveCleans = false; // the save did not make it clean
    alerts.Script({0});
    EXPECT_FALSE(document->CanCloseWindows());
    EXPECT_EQ(document->GetChangeCount(), 1u);
}

TEST_F(Documents, WhileQuittingTheQuestionGivesTheQuitReason)
{
    KFRecordingAlertPresenter alerts;
    alerts.Script({1});
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    document->NoteChange(3);
    // The flag alone switches the wording from "closing" to "quitting". It is taken back right
    // after the question, before the fixture goes on to its own end.
    app->SetQuitRequested(true);
    EXPECT_EQ(document->AskSaveChanges(), KFSaveChangesCancel);
    app->SetQuitRequested(false);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Save Notes before quitting? []");
}

// A missing button title must not close a dirty document unasked: the layout's own
// three buttons stand in for the titles, in the same places.
class SaveQuestionWithoutTitles : public Documents, public testing::WithParamInterface<AnswerCase> {
protected:
    // Starts the fixture without the button titles, which is the only difference from
    // SaveQuestion; the same answer table must give the same outcomes.
    void SetUp() override { StartWith(false); }
};

TEST_P(SaveQuestionWithoutTitles, IsAskedWithTheLayoutsOwnButtons)
{
    const AnswerCase& c = GetParam();
    KFRecordingAlertPresenter alerts;
    alerts.Script({c.button});
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    document->NoteChange(4);
    document->NoteChange(4);
    EXPECT_EQ(document->CanCloseWindows(), c.closes);
    ASSERT_EQ(alerts.alerts.size(), 1u) << "the question is asked all the same";
    EXPECT_EQ(alerts.alerts[0].layoutKind, 2);
    // The request carries no titles at all rather than empty ones, and the button numbers of the
    // answers keep their meaning: 0 saves, 1 cancels, 2 discards.
    EXPECT_TRUE(alerts.alerts[0].titles.empty());
    EXPECT_EQ(alerts.alerts[0].message, "Save Notes before closing? []");
    EXPECT_EQ(document->GetChangeCount(), c.countAfter);
    EXPECT_EQ(document->saves.size(), c.saves);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestionWithoutTitles, testing::ValuesIn(kAnswers),
                         AnswerLabel);

// ---- closing

TEST_F(Documents, ClosingItsWindowPostsACloseThatFindsTheDocumentClosedLater)
{
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    TKRCountedPtr<ClosingWindow> closing, other;
    ClosingWindow::Create(closing);
    ClosingWindow::Create(other);
    other->closesDocument = false;
    document->AddWindow(closing);
    document->AddWindow(other);

    // This window leaves the document without posting anything. It is closed first, so that the
    // single action counted later can come only from the other window.
    other->Close();
    EXPECT_EQ(document->CountWindows(), 1u);
    EXPECT_EQ(app->CountDeferredActions(), 0u) << "a window that does not close the document";

    closing->Close();
    EXPECT_EQ(document->CountWindows(), 0u);
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    // The queued action is examined before the deferred pass, because the pass performs it and
    // takes it off the queue. Until then the document stays listed, though its last window is
    // gone.
    auto* close = dynamic_cast<TKFCloseDocAction*>(app->GetDeferredAction(0));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetDocument(), document.Get());
    EXPECT_EQ(KFCountDocuments(), 1u);

    app->RunDeferredActions();
    EXPECT_TRUE(document->IsClosed());
    EXPECT_EQ(KFCountDocuments(), 0u);
    EXPECT_EQ(document->GetNextResponderPtr(), nullptr) << "disconnected";

    // Closing again changes nothing.
    ASSERT_TRUE(document->RegisterDocument()); // listed again by hand
    document->CloseNow();
    EXPECT_EQ(KFCountDocuments(), 1u) << "the second CloseNow did nothing";
    // CloseNow does nothing on a closed document, so the entry made by hand has to be taken out by
    // hand as well.
    document->UnregisterDocument();
}

TEST_F(Documents, CloseNowClosesEveryWindowOnceAndLeavesTheListOnce)
{
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    TKRCountedPtr<KFRecordingDocument> other = NewListed("Other");
    std::vector<TKRCountedPtr<ClosingWindow>> windows(3);
    for (auto& window : windows) {
        ClosingWindow::Create(window);
        document->AddWindow(window);
    }
    // The window asking about saving is the document's business, not CloseNow's.
    document->NoteChange(1);
    // The document is dirty and no answer is scripted, so a question asked by CloseNow would show
    // up as a recorded alert. Whoever calls CloseNow must have settled the changes before.
    KFRecordingAlertPresenter alerts;
    document->CloseNow();
    EXPECT_TRUE(alerts.alerts.empty());
    for (auto& window : windows)
        EXPECT_EQ(window->closeCount, 1);
    EXPECT_EQ(document->CountWindows(), 0u);
    EXPECT_TRUE(document->AreWindowsClosing());
    ASSERT_EQ(KFCountDocuments(), 1u);
    EXPECT_EQ(KFGetDocument(0), other.Get());
    // A repeated call must not remove anything further: the one entry left belongs to the other
    // document.
    document->CloseNow();
    EXPECT_EQ(KFCountDocuments(), 1u);
}

TEST_F(Documents, AWindowThatClosesItsDocumentAsksTheDocumentFirst)
{
    KFRecordingAlertPresenter alerts;
    alerts.Script({1}); // Cancel
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    TKRCountedPtr<ClosingWindow> window;
    ClosingWindow::Create(window);
    document->AddWindow(window);
    document->NoteChange(1);
    // The qualified call skips virtual dispatch and runs the base class's own CanClose, whatever
    // the fake window does in its place. That is the code which has to ask the document.
    EXPECT_FALSE(window->TKFBaseWindow::CanClose());
    EXPECT_EQ(alerts.alerts.size(), 1u);
    // CloseNow ends the document in spite of the Cancel above, since it does not ask.
    document->CloseNow();
}

TEST_F(Documents, QuittingClosesDocumentsLastFirstAndStopsAtTheFirstThatIsKept)
{
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<KFRecordingDocument> first = NewListed("First");
    TKRCountedPtr<KFRecordingDocument> kept = NewListed("Kept");
    TKRCountedPtr<KFRecordingDocument> last = NewListed("Last");
    kept->NoteChange(1);
    last->NoteChange(1);
    // The walk starts at the end of the list. "Last" is discarded and closed, "Kept" is cancelled,
    // and that ends the quit, so "First" is never reached although it is clean. Two documents stay
    // and the quit request is withdrawn.
    alerts.Script({2, 1}); // Last: Don't Save; Kept: Cancel
    app->PostAction(new TKFQuitAction(KFQuitCommand));
    app->RunDeferredActions();
    EXPECT_FALSE(app->IsQuitRequested());
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[0].message, "Save Last before quitting? []");
    EXPECT_EQ(alerts.alerts[1].message, "Save Kept before quitting? []");
    EXPECT_TRUE(last->IsClosed());
    EXPECT_FALSE(kept->IsClosed());
    EXPECT_FALSE(first->IsClosed());
    EXPECT_EQ(KFCountDocuments(), 2u);

    // One answer is enough for the second attempt, because only "Kept" is still dirty; "First"
    // closes without a question and the list ends empty.
    alerts.Script({2});
    app->PostAction(new TKFQuitAction(KFQuitCommand));
    app->RunDeferredActions();
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(KFCountDocuments(), 0u);
    app->SetQuitRequested(false);
}

TEST_F(Documents, ADocumentThatGoesLeavesTheList)
{
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Gone");
    ASSERT_EQ(KFCountDocuments(), 1u);
    // This drops the last reference. The count falling to 0 shows that the list holds no reference
    // of its own and that a document takes itself out when it is destroyed.
    document = nullptr;
    EXPECT_EQ(KFCountDocuments(), 0u);
}

// ---- the document commands

TEST_F(Documents, SaveCommandsPostASaveActionPerformedThroughTheQueue)
{
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    EXPECT_TRUE(document->DoCommand(KFSaveCommand));
    EXPECT_TRUE(document->DoCommand(KFSaveAsCommand));
    EXPECT_TRUE(document->DoCommand(KFSaveACopyCommand));
    // From here on a plain Save is turned into Save As, which is why the fourth entry performed
    // below is KFSaveAsCommand although KFSaveCommand was given.
    document->SetSaveAsOnly(true);
    EXPECT_TRUE(document->DoCommand(KFSaveCommand));
    ASSERT_EQ(app->CountDeferredActions(), 4u);
    auto* save = dynamic_cast<TKFSaveDocAction*>(app->GetDeferredAction(0));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->GetOwner(), document.Get());
    EXPECT_EQ(save->GetTarget(), document.Get());
    EXPECT_FALSE(save->CanUndo());
    EXPECT_TRUE(document->saves.empty()) << "nothing before the deferred pass";
    app->RunDeferredActions();
    EXPECT_EQ(document->saves, std::vector<int32_t>({KFSaveCommand, KFSaveAsCommand,
                                                     KFSaveACopyCommand, KFSaveAsCommand}));
    EXPECT_FALSE(document->DoCommand(4711)) << "others go to the action responder";
}

TEST_F(Documents, RevertAsksAndRevertsOnlyOnTheFirstButton)
{
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    // One answer for each of the two reverts: button 1 refuses, button 0 confirms. The document
    // has no changes here, so the command asks even when it is clean.
    alerts.Script({1, 0});
    document->DoCommand(KFRevertCommand);
    app->RunDeferredActions();
    EXPECT_EQ(document->reverts, 0);
    document->DoCommand(KFRevertCommand);
    app->RunDeferredActions();
    EXPECT_EQ(document->reverts, 1);
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[0].message, "Revert Notes?");
}

// ---- front, windows menu, checks and the list

TEST_F(Documents, BringingToFrontShowsTheNoticeWhenAskedAndMovesOnlyShownWindows)
{
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    std::vector<TKRCountedPtr<ClosingWindow>> windows(3);
    for (auto& window : windows) {
        ClosingWindow::Create(window);
        document->AddWindow(window);
    }
    // Only the first and third window are shown; the second stays hidden and must be passed over.
    // The shown ones are raised in the order they were added, so the third is raised last and ends
    // at the head of the window list.
    windows[0]->Show(true, false);
    windows[2]->Show(true, false);
    document->BringToFront(KFOpenDocumentCommand, nullptr);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(windows[0]->broughtToFront, 1);
    EXPECT_EQ(windows[1]->broughtToFront, 0);
    EXPECT_EQ(windows[2]->broughtToFront, 1);
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(0), windows[2].Get()) << "the last one ends first";
    EXPECT_EQ(document->CountShownWindows(), 2);

    document->SetNoticeOnReopen(true);
    document->BringToFront(KFOpenDocumentCommand, nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Notes is open already");
    document->CloseNow();
}

TEST_F(Documents, ShowingAtOpenShowsOnlyTheWindowsThatAskForIt)
{
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    TKRCountedPtr<KFFakeWindow> shown, hidden;
    KFFakeWindow::Create(shown);
    KFFakeWindow::Create(hidden);
    // The flag is set on one window only, so ShowWindows has to decide for each window by itself.
    shown->SetShowAtOpenFlag(true);
    document->AddWindow(shown);
    document->AddWindow(hidden);
    document->ShowWindows();
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(hidden->IsShown());
    document->CloseNow();
}

TEST_F(Documents, TheWindowsMenuItemIsTheNameAndTheFirstWindowTakesItsIndex)
{
    // The menu starts with two items, at indices 0 and 1. The two documents are appended at 2 and
    // 3, and "Notes" passes its 3 on to its first window, while the second keeps -1. "Bare" shows
    // that a document without windows gets an item too.
    KFInstalledMemoryBar menus({KFInstalledMemoryBar::MenuOf(8, {1061, 1062})});
    TKRCountedPtr<KFRecordingDocument> bare = NewListed("Bare");
    TKRCountedPtr<KFRecordingDocument> document = NewListed("Notes");
    TKRCountedPtr<KFFakeWindow> first, second;
    KFFakeWindow::Create(first);
    KFFakeWindow::Create(second);
    document->AddWindow(first);
    document->AddWindow(second);
    bare->AddToWindowMenu(8);
    document->AddToWindowMenu(8);
    const KFMemoryMenuBar::Menu& menu = menus.bar->menus[0];
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[2].text, "Bare");
    EXPECT_EQ(menu.items[3].text, "Notes");
    EXPECT_EQ(first->GetWindowMenuIndex(), 3);
    EXPECT_EQ(second->GetWindowMenuIndex(), -1);
    document->CloseNow();
}

TEST_F(Documents, VerifyingAnotherDocumentRaises)
{
    TKRCountedPtr<KFRecordingDocument> one = NewListed("One");
    TKRCountedPtr<KFRecordingDocument> two = NewListed("Two");
    EXPECT_NO_THROW(one->VerifySameDocument(0, one));
    try {
        one->VerifySameDocument(0, two);
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        // The code is compared as unsigned because the constant has its top bit set, which would
        // make it negative as a signed 32-bit number.
        EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80017538u);
    }
}

TEST_F(Documents, ClearingTheListForgetsEveryDocument)
{
    TKRCountedPtr<KFRecordingDocument> one = NewListed("One");
    TKRCountedPtr<KFRecordingDocument> two = NewListed("Two");
    EXPECT_EQ(KFCountDocuments(), 2u);
    // Both documents are still referenced here, so only the list is emptied. They are destroyed at
    // the end of the test, when they are no longer in it, and that has to be harmless too.
    KFClearDocumentList();
    EXPECT_EQ(KFCountDocuments(), 0u);
    EXPECT_EQ(KFGetDocument(0), nullptr);
}

} // namespace
