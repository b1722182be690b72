// The browser's folder actions run through the application's deferred pass: adding a
// folder with its family, removing one, refreshing one; and each does nothing without
// what it needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "browser/BrowserActions.h"

namespace {

using namespace browsertest;

// Fixture for the deferred folder and file actions. The recording part keeps the names of the
// calls made on it in order, so a test can tell one rebuild from none.
class BrowserActions : public BrowserTest {
protected:
    // The base fixture is set up first; the part, family and group are then made anew for every
    // test, so no recorded call carries over.
    void SetUp() override
    {
        BrowserTest::SetUp();
        TKRCountedPtrOut<RecordingPart>(&fPart).AdoptNew(new RecordingPart);
        fFamily = Registered();
        fGroup = Group();
    }
    // Posts one action and carries it out. The counts of 1 before and 0 after show that posting
    // only queues the action and that the pass takes it off again. Effects can therefore be
    // checked only after Run returns, and the queue has to be empty when it is called.
    void Run(TKFAction* action)
    {
        // The caller gives the action up here: no test deletes an action it has passed to Run.
        app->PostAction(action);
        EXPECT_EQ(app->CountDeferredActions(), 1u);
        app->RunDeferredActions();
        EXPECT_EQ(app->CountDeferredActions(), 0u);
    }

    TKRCountedPtr<RecordingPart> fPart;
    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
};

TEST_F(BrowserActions, AddingAFolderGivesItTheFamilyReadsItAndRebuildsThePart)
{
    // A null text makes a directory, any other text a file with that content. The file in the
    // subfolder is there to show that adding New does not read one level further down.
    ASSERT_TRUE(KRMakeTree(
        tmp.Path(),
        {{"New", nullptr}, {"New\\a.prs", "a"}, {"New\\sub", nullptr}, {"New\\sub\\b.prs", "b"}}));
    const std::string path = tmp / "New";
    // The last argument says whether the folder is a runtime one; false here, true in the last
    // call of this test.
    Run(new TBrowserAddFolderAction(fPart, fGroup, fFamily, TKRDynamicString(path.c_str()), false));
    ASSERT_EQ(fGroup->GetFolders().GetCount(), 1u);
    TBrowserFolder* folder = fGroup->GetFolders()[0];
    EXPECT_EQ(folder->GetFamily(), fFamily.Get());
    EXPECT_FALSE(folder->IsRelative());
    EXPECT_FALSE(folder->IsRuntime());
    EXPECT_FALSE(folder->NeedsRescan());
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"a.prs"}));
    ASSERT_EQ(folder->GetSubfolders().GetCount(), 1u);
    // The subfolder is known by now but its own files are not read: it still asks for a rescan
    // while its parent no longer does.
    EXPECT_TRUE(folder->GetSubfolders()[0]->NeedsRescan());
    EXPECT_EQ(fPart->calls, (std::vector<std::string>{"rebuild"}));

    // A folder of the group that has a family keeps it; a runtime folder is made as one.
    TKRCountedPtr<TestFamily> other = Registered(kOtherFamilyId);
    // The same path with another family: the group still has one folder, and that folder keeps the
    // first family.
    Run(new TBrowserAddFolderAction(fPart, fGroup, other, TKRDynamicString(path.c_str()), false));
    EXPECT_EQ(fGroup->GetFolders().GetCount(), 1u);
    EXPECT_EQ(folder->GetFamily(), fFamily.Get());
    // New\sub is already known as a subfolder of New, yet it is not among the group's own folders,
    // so it is added as the second one and takes the other family.
    Run(new TBrowserAddFolderAction(fPart, fGroup, other,
                                    TKRDynamicString((tmp / "New\\sub").c_str()), true));
    ASSERT_EQ(fGroup->GetFolders().GetCount(), 2u);
    EXPECT_TRUE(fGroup->GetFolders()[1]->IsRuntime());
    EXPECT_EQ(fGroup->GetFolders()[1]->GetFamily(), other.Get());
}

TEST_F(BrowserActions, RemovingAFolderTakesItFromTheGroupAndRebuildsThePart)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"A", nullptr}, {"B", nullptr}}));
    TKRCountedPtr<TBrowserFolder> a = Folder(fGroup, tmp / "A");
    TKRCountedPtr<TBrowserFolder> b = Folder(fGroup, tmp / "B");
    // The counted pointer keeps A usable after the group has let it go, which the second removal
    // below relies on.
    Run(new TBrowserRemoveFolderAction(fPart, a, fGroup));
    ASSERT_EQ(fGroup->GetFolders().GetCount(), 1u);
    EXPECT_EQ(fGroup->GetFolders()[0], b.Get());
    EXPECT_EQ(fPart->calls, (std::vector<std::string>{"rebuild"}));
    // A folder that is not the group's changes nothing but the part.
    Run(new TBrowserRemoveFolderAction(fPart, a, fGroup));
    EXPECT_EQ(fGroup->GetFolders().GetCount(), 1u);
}

TEST_F(BrowserActions, RefreshingAFolderReadsItsFilesAgain)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}}));
    TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / "F");
    // The family is set before the first scan, which then finds a.prs.
    folder->SetFamilyObject(fFamily);
    folder->RescanIfNeeded();
    ASSERT_EQ(FileNames(*folder), (std::vector<std::string>{"a.prs"}));
    ASSERT_TRUE(KRWriteWholeFile(tmp / "F\\b.prs", "b"));
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F\\later", nullptr}}));
    // Files were added on disk, but the folder was not marked, so this call reads nothing and the
    // count stays at 1.
    folder->RescanIfNeeded();
    EXPECT_EQ(FileNames(*folder).size(), 1u) << "nothing asked for a rescan";
    // The refresh reads the disk even though the folder was not marked: b.prs and the new
    // subfolder both appear, and the part is rebuilt once.
    Run(new TBrowserRefreshFolderAction(fPart, folder));
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"a.prs", "b.prs"}));
    EXPECT_EQ(SubfolderNames(*folder), (std::vector<std::string>{"later"}));
    EXPECT_EQ(fPart->calls, (std::vector<std::string>{"rebuild"}));
}

TEST_F(BrowserActions, WithoutWhatTheyNeedTheActionsDoNothing)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"A", nullptr}}));
    TKRCountedPtr<TBrowserFolder> a = Folder(fGroup, tmp / "A");
    const std::string path = tmp / "A";
    // Group and family are valid here and only the part is null, so a folder added by mistake
    // would raise the final count of 1.
    Run(new TBrowserAddFolderAction(nullptr, fGroup, fFamily, TKRDynamicString("C:\\x"), false));
    Run(new TBrowserAddFolderAction(fPart, nullptr, fFamily, TKRDynamicString(path.c_str()),
                                    false));
    Run(new TBrowserRemoveFolderAction(fPart, a, nullptr));
    Run(new TBrowserRemoveFolderAction(fPart, nullptr, fGroup));
    Run(new TBrowserRefreshFolderAction(fPart, nullptr));
    Run(new TBrowserOpenFileAction(nullptr));
    Run(new TBrowserEditFileAction(fPart, nullptr));
    Run(new TBrowserDeleteFileAction(nullptr, fPart));
    Run(new TBrowserDuplicateFileAction(nullptr, fPart));
    EXPECT_EQ(fGroup->GetFolders().GetCount(), 1u);
    // One check at the end covers every action above that was given the part: none of them may
    // have called it.
    EXPECT_TRUE(fPart->calls.empty());
}

TEST_F(BrowserActions, TheCommandsOfTheActions)
{
    // These actions are never posted, so the test still owns them and deletes each one itself.
    // Opening and editing share a command, and so do the three folder actions.
    const struct {
        TKFAction* action;
        int32_t command;
    } cases[] = {
        {new TBrowserOpenFileAction(nullptr), 7777},
        {new TBrowserEditFileAction(fPart, nullptr), 7777},
        {new TBrowserDeleteFileAction(nullptr, fPart), 7778},
        {new TBrowserDuplicateFileAction(nullptr, fPart), 7779},
        {new TBrowserAddFolderAction(fPart, fGroup, nullptr, TKRDynamicString(), false), 7780},
        {new TBrowserRemoveFolderAction(fPart, nullptr, fGroup), 7780},
        {new TBrowserRefreshFolderAction(fPart, nullptr), 7780},
    };
    // The checks do not stop the loop when they fail, so every action is still deleted.
    for (const auto& c : cases) {
        EXPECT_EQ(c.action->GetCommand(), c.command);
        EXPECT_FALSE(c.action->CanUndo());
        delete c.action;
    }
}

} // namespace
