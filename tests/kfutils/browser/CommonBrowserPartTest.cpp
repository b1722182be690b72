/*
 * Checks how the common browser part keeps its group, folder and file selection, which messages it
 * sends and in what order, and what its commands do. The fixture's part logs its view operations
 * instead of performing them, and its next responder records the messages that leave it; behind
 * that recorder stands the application. Folders are real directories under the test's folder,
 * scanned into groups of the browser's database. Adding, refreshing and removing folders and
 * opening files are posted as actions, so they take effect only when a test runs the deferred
 * actions. File choosers and alerts get scripted answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRstrstream.h"
#include "browser/CommonBrowserPart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRScriptedFileDialog.h"

using namespace browsertest;

namespace {

using CommonBrowserPartMessage = std::pair<uint32_t, intptr_t>;

// The next responder of the part under test: every message that travels on.
class RecordingResponder : public TKFActionResponder {
public:
    // Returning 1 marks the message as handled, so it ends here and does not go on to the
    // application. The sender is not kept; tests compare code and data only.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        messages.push_back({code, data});
        return 1;
    }
    std::vector<CommonBrowserPartMessage> messages;
};

// The common part with its view operations counted.
class CountingBrowserPart : public TCommonBrowserPart {
public:
    // The inherited work is not called, so no view is built. The counter serves tests that ask how
    // often, the log those that ask in which order relative to layouts.
    void RebuildView() override
    {
        ++rebuilds;
        log.push_back("rebuild");
    }
    void LayoutView(bool force) override { log.push_back(force ? "layout forced" : "layout"); }
    int rebuilds = 0;
    std::vector<std::string> log;
};

// Messages carry objects as integers, so comparing the recorded data with this compares identity:
// an equal but different file or folder would not match.
intptr_t CommonBrowserPartD(const void* p) { return reinterpret_cast<intptr_t>(p); }

class CommonBrowserPartTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The family comes first because DBGroup hands it to every folder it makes.
        fFamily = Registered();
        TKRCountedPtrOut<CountingBrowserPart>(&fPart).AdoptNew(new CountingBrowserPart);
        TKRCountedPtrOut<RecordingResponder>(&fNext).AdoptNew(new RecordingResponder);
        fPart->SetNextResponder(fNext.Get());
        // Actions posted by the part reach the application through it.
        fNext->SetNextResponder(app.Get());
    }
    void TearDown() override
    {
        // The links are undone while both ends are alive: the part lets go first, then the
        // recorder forgets the application. The base, which owns the application, is torn down
        // last.
        fPart->Disconnect();
        fNext->SetNextResponder(nullptr);
        fPart = static_cast<CountingBrowserPart*>(nullptr);
        fNext = static_cast<RecordingResponder*>(nullptr);
        fFamily = static_cast<TestFamily*>(nullptr);
        BrowserTest::TearDown();
    }
    // A group of the database with one scanned folder per name.
    TKRCountedPtr<TBrowserGroup> DBGroup(uint32_t key, const std::vector<std::string>& folders)
    {
        TKRCountedPtr<TBrowserGroup> group = Group(key);
        GetBrowserDB()->AddGroup(group);
        for (const std::string& name : folders) {
            TKRCountedPtr<TBrowserFolder> folder = Folder(group, tmp / name);
            // The family is set before the scan, which needs it to make the files; the casts to
            // TestFile further down rely on the files coming from this family. Rescan fills the
            // list at once, so callers can index the files straight away.
            folder->SetFamilyObject(fFamily);
            folder->Rescan(false);
        }
        return group;
    }

    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<CountingBrowserPart> fPart;
    TKRCountedPtr<RecordingResponder> fNext;
};

TEST_F(CommonBrowserPartTest, AnswersItsInterfaceAndCreatesEmpty)
{
    TKRCountedPtr<TCommonBrowserPart> part;
    TCommonBrowserPart::Create(part);
    ASSERT_TRUE(part);
    TKRCountedPtr<TCommonBrowserPart> asked;
    EXPECT_EQ(part->QueryInterface(IID_ICommonBrowserPart, &asked), KRNoErr);
    EXPECT_EQ(asked.Get(), part.Get());
    TKRCountedPtr<TKFNodePart> node;
    EXPECT_EQ(part->QueryInterface(g_KFNodePartInterfaceID, &node), KRNoErr);
    // The cast moves the pointer to its node base before comparing, so the check holds even where
    // the two addresses differ.
    EXPECT_EQ(node.Get(), static_cast<TKFNodePart*>(part.Get()));
    EXPECT_FALSE(part->HasSections());
    EXPECT_EQ(part->GetGroup(), nullptr);
    EXPECT_EQ(part->GetSelectedFilePtr(), nullptr);
    EXPECT_FALSE(part->OpenSelectedFile(true)) << "nothing selected";
}

TEST_F(CommonBrowserPartTest, SelectingTheSameFileAgainSendsAndSelectsItsFolderAgain)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}}));
    TKRCountedPtr<TBrowserGroup> group = DBGroup(KFCode("grpA"), {"F"});
    TBrowserFolder* folder = group->GetFolders()[0];
    ASSERT_EQ(folder->GetFiles().GetCount(), 1u);
    TBrowserFile* file = folder->GetFiles()[0];
    // The second round selects what is already selected. Both messages must come again, the file
    // before its folder, so the part may not skip an unchanged selection.
    for (int round = 0; round < 2; ++round) {
        fNext->messages.clear();
        EXPECT_EQ(fPart->HandleMessage(KFBrowserMsgSelectFile, nullptr, CommonBrowserPartD(file)),
                  1);
        EXPECT_EQ(fNext->messages, (std::vector<CommonBrowserPartMessage>{
                                       {KFBrowserMsgFileSelected, CommonBrowserPartD(file)},
                                       {KFBrowserMsgFolderSelected, CommonBrowserPartD(folder)}}))
            << "round " << round;
    }
    EXPECT_EQ(fPart->GetSelectedFilePtr(), file);
    EXPECT_EQ(fPart->GetCurrentFolderPtr(), folder);
    // A click on a section: no file, the folder stays.
    fNext->messages.clear();
    // A zero pointer means no file. Only the file message goes out, with zero as its data, and no
    // folder message follows because the current folder is kept.
    fPart->HandleMessage(KFBrowserMsgSelectFile, nullptr, 0);
    EXPECT_EQ(fNext->messages,
              (std::vector<CommonBrowserPartMessage>{{KFBrowserMsgFileSelected, 0}}));
    EXPECT_EQ(fPart->GetCurrentFolderPtr(), folder);
}

TEST_F(CommonBrowserPartTest, SetGroupSendsInOrderAndDropsTheOldGroupsPreviews)
{
    ASSERT_TRUE(KRMakeTree(
        tmp.Path(),
        {{"F", nullptr}, {"F\\a.prs", "a"}, {"F\\b.prs", "b"}, {"G", nullptr}, {"G\\c.prs", "c"}}));
    TKRCountedPtr<TBrowserGroup> first = DBGroup(KFCode("grpA"), {"F"});
    TKRCountedPtr<TBrowserGroup> second = DBGroup(KFCode("grpB"), {"G"});
    fPart->SetGroup(first);
    EXPECT_EQ(fPart->GetGroupKey(), KFCode("grpA"));
    EXPECT_EQ(GetBrowserDB()->GetCurrentGroupKey(), KFCode("grpA"));
    TBrowserFolder* folder = first->GetFolders()[0];
    fPart->SelectFile(folder->GetFiles()[0]);
    // Marked by hand, since nothing here draws previews. The flag is what makes the switch drop
    // them: the old folder has it and loses its previews, the new one does not and is left alone.
    folder->SetPreviewsLoaded(true);
    fNext->messages.clear();
    fPart->log.clear();

    fPart->SetGroup(second);
    // Listeners first hear that file and folder are gone and only then of the new group, so none
    // of them sees the new group paired with a selection from the old one.
    EXPECT_EQ(fNext->messages, (std::vector<CommonBrowserPartMessage>{
                                   {KFBrowserMsgFileSelected, 0},
                                   {KFBrowserMsgFolderSelected, 0},
                                   {KFBrowserMsgGroupSet, CommonBrowserPartD(second.Get())}}));
    EXPECT_EQ(fPart->log, (std::vector<std::string>{"rebuild"}));
    EXPECT_EQ(fPart->GetSelectedFilePtr(), nullptr);
    EXPECT_EQ(fPart->GetCurrentFolderPtr(), nullptr);
    EXPECT_EQ(fPart->GetGroup(), second.Get());
    EXPECT_EQ(GetBrowserDB()->GetCurrentGroupKey(), KFCode("grpB"));
    EXPECT_FALSE(folder->ArePreviewsLoaded());
    // Both files of the old folder are told, not just the selected one, and exactly once each.
    for (uint32_t i = 0; i < folder->GetFiles().GetCount(); ++i)
        EXPECT_EQ(static_cast<TestFile*>(folder->GetFiles()[i])->drops, 1) << i;
    // The new group's folder had not loaded its previews: none dropped there.
    EXPECT_EQ(static_cast<TestFile*>(second->GetFolders()[0]->GetFiles()[0])->drops, 0);
}

TEST_F(CommonBrowserPartTest, SetGroupByKeyOfTheShownOrAnUnknownGroupDoesNothing)
{
    TKRCountedPtr<TBrowserGroup> first = DBGroup(KFCode("grpA"), {});
    TKRCountedPtr<TBrowserGroup> second = DBGroup(KFCode("grpB"), {});
    fPart->SetGroupByKey(KFCode("grpB"));
    EXPECT_EQ(fPart->GetGroup(), second.Get());
    // The first switch rebuilds once; the loop below expects the count to stay at 1.
    EXPECT_EQ(fPart->rebuilds, 1);
    // One key names the group already shown, the other no group at all. In neither case is there a
    // rebuild or a message, and the shown group stays, so an unknown key does not empty the part.
    for (uint32_t key : {KFCode("grpB"), KFCode("none")}) {
        fNext->messages.clear();
        fPart->SetGroupByKey(key);
        EXPECT_EQ(fPart->rebuilds, 1) << key;
        EXPECT_TRUE(fNext->messages.empty()) << key;
        EXPECT_EQ(fPart->GetGroup(), second.Get());
    }
}

TEST_F(CommonBrowserPartTest, HandlesItsOwnMessagesAndPassesTheOthers)
{
    // Expected result for one code: the view operations logged, and whether the message goes on to
    // the next responder.
    struct Case {
        uint32_t code;
        std::vector<std::string> log;
        bool travels;
    };
    const std::vector<Case> cases = {
        {KFBrowserMsgRelayout, {"layout forced"}, false},
        {KFBrowserMsgRebuild, {"rebuild"}, false},
        {KFBrowserMsgFilesDropped, {}, false}, // no folder: handled, nothing done
        {KFBrowserMsgGroupSet, {}, true},
        {KFBrowserMsgLayoutDone, {}, true},
    };
    for (const Case& c : cases) {
        fPart->log.clear();
        fNext->messages.clear();
        // Sent through ReceiveMessage, so that what the part does not handle itself moves on to
        // the recorder. A message counts as travelling when exactly one arrives there.
        fPart->ReceiveMessage(c.code, nullptr, 0);
        EXPECT_EQ(fPart->log, c.log) << c.code;
        EXPECT_EQ(fNext->messages.size(), c.travels ? 1u : 0u) << c.code;
    }
}

TEST_F(CommonBrowserPartTest, FolderCommandsPostTheirActionsWithNoFolderCurrent)
{
    TKRCountedPtr<TBrowserGroup> group = DBGroup(KFCode("grpA"), {});
    fPart->SetGroup(group);
    // SetGroup has just logged a rebuild; without clearing it the check after the actions would
    // fail.
    fPart->log.clear();
    // Folder commands do not look for a folder when called: both post their action, and the action
    // finds nothing to do when it runs. The file commands below differ and check the selection
    // before posting.
    fPart->RefreshCurrentFolder();
    fPart->RemoveCurrentFolder();
    EXPECT_EQ(app->CountDeferredActions(), 2u);
    app->RunDeferredActions();
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    EXPECT_TRUE(fPart->log.empty()) << "the actions had no folder";
    // The file commands post nothing without a selected file.
    fPart->EditSelectedFile();
    fPart->DeleteSelectedFile();
    fPart->DuplicateSelectedFile();
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(CommonBrowserPartTest, RemovingTheCurrentFolderTakesItFromTheGroupAndRebuilds)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}}));
    TKRCountedPtr<TBrowserGroup> group = DBGroup(KFCode("grpA"), {"F"});
    fPart->SetGroup(group);
    fPart->SelectFolder(group->GetFolders()[0]);
    // The rebuild from SetGroup is taken out of the count, so the 1 expected at the end belongs to
    // the removal alone.
    fPart->rebuilds = 0;
    fPart->RemoveCurrentFolder();
    EXPECT_EQ(group->GetFolders().GetCount(), 1u) << "only when performed";
    app->RunDeferredActions();
    EXPECT_EQ(group->GetFolders().GetCount(), 0u);
    EXPECT_EQ(fPart->rebuilds, 1);
}

TEST_F(CommonBrowserPartTest, AddingLibrariesFindsTheLibrariesFolder)
{
    // The three places where the folder may be found: the chosen folder itself, whatever the case
    // of its name, a Libraries folder directly in it, or one inside its Runtime folder. Bare
    // offers none of them.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"libraries", nullptr},
                                        {"Runtime", nullptr},
                                        {"Runtime\\Libraries", nullptr},
                                        {"App", nullptr},
                                        {"App\\Runtime", nullptr},
                                        {"App\\Runtime\\Libraries", nullptr},
                                        {"Bare", nullptr}}));
    struct Case {
        std::vector<std::string> chosen; // the folder chooser's answers, in order
        std::vector<int32_t> alerts;     // the answers to string 29
        std::string added;               // empty: nothing added
        size_t alertsShown;
    };
    // An alert answered with 0 asks for a folder again, and 1 gives up. In the fifth case Bare
    // fails and shows one alert, the answer 0 reopens the chooser, App is picked, and
    // App\Runtime\Libraries is added.
    const std::vector<Case> cases = {
        {{"libraries\\"}, {}, "libraries", 0},
        {{"Runtime\\"}, {}, "Runtime\\Libraries", 0},
        {{"App\\"}, {}, "App\\Runtime\\Libraries", 0},
        {{"Bare\\"}, {1}, "", 1},
        {{"Bare\\", "App\\"}, {0}, "App\\Runtime\\Libraries", 1},
        {{"Bare\\"}, {0}, "", 1}, // the chooser cancelled the second time
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A new runtime group of the database each time; the part does not count them.
        TKRCountedPtr<TBrowserGroup> group = Group(KFCode("rt00") + uint32_t(i), true);
        GetBrowserDB()->AddGroup(group);
        fPart->SetGroup(group);
        KRScriptedFileDialog chooser;
        for (const std::string& folder : c.chosen)
            chooser.ChooseFolder(tmp / folder);
        KFRecordingAlertPresenter alerts;
        for (int32_t answer : c.alerts)
            alerts.Script({answer});
        fPart->AddFolder(true);
        // Run in every case, also where nothing is added, so a wrongly posted action would show up
        // in the folder count.
        app->RunDeferredActions();
        ASSERT_EQ(alerts.alerts.size(), c.alertsShown) << i;
        if (c.alertsShown) {
            EXPECT_EQ(alerts.alerts[0].message, "No Libraries folder inside a Runtime folder.");
        }
        if (c.added.empty()) {
            EXPECT_EQ(group->GetFolders().GetCount(), 0u) << i;
            continue;
        }
        ASSERT_EQ(group->GetFolders().GetCount(), 1u) << i;
        TBrowserFolder* added = group->GetFolders()[0];
        // The stored path may end in a backslash while the expected one does not, so one trailing
        // backslash is cut before comparing.
        std::string text = Text(added->GetPath());
        if (!text.empty() && text.back() == '\\')
            text.pop_back();
        EXPECT_EQ(text, tmp / c.added) << i;
        // The new folder must carry the registered family, as DBGroup's folders do.
        EXPECT_EQ(added->GetFamily(), fFamily.Get()) << i;
        for (const auto& shown : chooser.shown)
            EXPECT_EQ(shown.prompt, "");
    }
}

TEST_F(CommonBrowserPartTest, AddingAFolderTakesTheChosenOneOrNothingWhenCancelled)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"Any", nullptr}}));
    TKRCountedPtr<TBrowserGroup> group = DBGroup(KFCode("grpA"), {});
    fPart->SetGroup(group);
    KRScriptedFileDialog chooser;
    // The answers are used in order: the first call is cancelled, the second gets the folder.
    chooser.Cancel();
    chooser.ChooseFolder(tmp / "Any\\");
    // The chooser runs during the call and not in the action, so a cancel leaves nothing posted.
    // With false the chosen folder is taken as it is: Any has no Libraries folder and is still
    // added.
    fPart->AddFolder(false);
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    fPart->AddFolder(false);
    app->RunDeferredActions();
    ASSERT_EQ(group->GetFolders().GetCount(), 1u);
}

TEST_F(CommonBrowserPartTest, ResaveFilesOnlyOnTheFirstAnswer)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}}));
    TKRCountedPtr<TBrowserGroup> group = DBGroup(KFCode("grpA"), {"F"});
    fPart->SetGroup(group);
    for (bool all : {false, true}) {
        // The answers that must do nothing come before the one that saves, so they are tried on
        // files not yet saved again.
        for (int32_t answer : {1, 2, 0}) {
            // The folder is selected anew for every answer, so each round starts from the same
            // selection whatever the one before left.
            fPart->SelectFolder(group->GetFolders()[0]);
            fPart->rebuilds = 0;
            KFRecordingAlertPresenter alerts;
            alerts.Script({answer});
            fPart->ResaveFiles(all);
            ASSERT_EQ(alerts.alerts.size(), 1u);
            EXPECT_EQ(alerts.alerts[0].message, "Save all files again?");
            // No deferred actions are run here: the saving and its rebuild happen within the call
            // itself.
            EXPECT_EQ(fPart->rebuilds, answer == 0 ? 1 : 0) << all << " " << answer;
        }
    }
}

TEST_F(CommonBrowserPartTest, AFileThatIsNotValidIsReportedAndNotOpened)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}}));
    TKRCountedPtr<TBrowserGroup> group = DBGroup(KFCode("grpA"), {"F"});
    fPart->SelectFile(group->GetFolders()[0]->GetFiles()[0]);
    EXPECT_TRUE(fPart->OpenSelectedFile(false));
    EXPECT_EQ(app->CountDeferredActions(), 1u);
    // Running the action empties the queue, so the count of 0 further down speaks for the invalid
    // file alone.
    app->RunDeferredActions();

    // A file whose validation fails.
    class InvalidFile : public TestFile {
    public:
        using TestFile::TestFile;
        bool Validate() override { return false; }
    };
    TKRCountedPtr<TBrowserFile> invalid;
    // This file is made directly for the folder and was not found by a scan, yet it can be
    // selected like any other.
    TKRCountedPtrOut<TBrowserFile>(&invalid).AdoptNew(
        new InvalidFile(group->GetFolders()[0], fFamily));
    fPart->SelectFile(invalid);
    KFRecordingAlertPresenter alerts;
    // Both ways of opening, the command and the double click, validate first. Each shows its own
    // alert and posts nothing, which gives two alerts and an empty queue.
    EXPECT_FALSE(fPart->OpenSelectedFile(true));
    fPart->OpenFileOnDoubleClick();
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[1].message, "The file is not valid.");
}

} // namespace

namespace {

TEST_F(CommonBrowserPartTest, NewBoundsLayTheViewOutAgain)
{
    fPart->SetBounds(TKRRect(0, 0, 50, 40), false, false);
    // Setting bounds directly must cause exactly one layout, and a forced one.
    EXPECT_EQ(fPart->log, (std::vector<std::string>{"layout forced"}));
    fPart->log.clear();
    fPart->SetBoundsLocal(TKRRect(0, 0, 60, 40), false, false);
    // Only the first entry is checked here, because placing the node part may lay the view out
    // again afterwards.
    EXPECT_FALSE(fPart->log.empty());
    EXPECT_EQ(fPart->log.front(), "layout forced") << "before the node part places it";
}

} // namespace

namespace {

// The browser's registered names: each makes its class, whose record read back and
// written again keeps its tokens.
TEST_F(CommonBrowserPartTest, TheRegisteredNamesMakeTheirClassesAndRecordsReadBack)
{
    for (const char* name : {"TCommonBrowserPart", "TBrowserPart"}) {
        SCOPED_TRACE(name);
        TKRCountedPtr<TKFLeafPart> made;
        // The part is made from its name alone, as a reader of records does, and must report that
        // same name back.
        KFCreateDefaultPart(TKRString63(name), 0, &made, true);
        ASSERT_TRUE(made);
        EXPECT_NE(dynamic_cast<TCommonBrowserPart*>(made.Get()), nullptr);
        EXPECT_STREQ(made->GetClassName(), name);
        made->SetPersistent(true);
        // Read back and written again, the record keeps its tokens.
        TKRCountedPtr<TKFLeafPart> first, second;
        // The path is made, written, read as first, written as once, read as second, written
        // again. Only the last two texts are compared: what must be stable is a record that has
        // been read once, not the text of a freshly made part.
        const std::string made0 = KFWrittenRecord(made.Get());
        TKRstrstreamFromText stream0(made0.c_str(), KRTranscoderUTF8);
        KFReadPartFromStream(stream0, first);
        ASSERT_TRUE(first);
        EXPECT_NE(dynamic_cast<TCommonBrowserPart*>(first.Get()), nullptr);
        const std::string once = KFWrittenRecord(first.Get());
        TKRstrstreamFromText stream1(once.c_str(), KRTranscoderUTF8);
        KFReadPartFromStream(stream1, second);
        ASSERT_TRUE(second);
        EXPECT_EQ(KFWrittenRecord(second.Get()), once);
        first->Close();
        second->Close();
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRString63(name), found);
        // Exactly one entry per name; a class registered twice would give 2 here even though
        // making the part by name still worked.
        EXPECT_EQ(found.GetCount(), 1u);
        made->Close();
    }
}

} // namespace
