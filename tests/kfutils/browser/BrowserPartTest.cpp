/*
 * Runs a browser part over real temporary folders and checks that its sections mirror the folders
 * of the group it shows. Folders are put into the group first; SetGroupByKey then builds a section
 * for each one that can be shown. The children are kept from the bottom up, so tests compare the
 * sections sorted by position with the group's own order. Drops, collapsing and clicks are sent to
 * the part, and their effect is read back from the folders, which hold the order and the collapsed
 * state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRThreads.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/BrowserFolderSection.h"
#include "browser/BrowserPart.h"
#include "core/KFEditorBuild.h"

using namespace browsertest;

namespace {

class BrowserPartTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = Registered();
        fGroup = Group(KFCode("grpA"));
        // The tests hand the part a key and not a group, so the group has to be in the browser's
        // database before SetGroupByKey is called.
        GetBrowserDB()->AddGroup(fGroup);
        TBrowserPart::Create(fPart);
        // The width of 1000 decides how many columns a grid gets. The height of 10 is a start
        // value that the part replaces with the height of its sections.
        fPart->SetBounds(TKRRect(0, 0, 1000, 10), false, false);
    }
    // The part is disconnected, closed and released before the base tears down what the part was
    // working on.
    void TearDown() override
    {
        fPart->Disconnect();
        fPart->Close();
        fPart = static_cast<TBrowserPart*>(nullptr);
        BrowserTest::TearDown();
    }
    // Folders of the names, each with a file, given the family unless told not to.
    void Folders(const std::vector<std::string>& names, bool family = true)
    {
        for (const std::string& name : names) {
            // The folder is made before the file inside it. A failed assertion leaves this helper
            // but not the calling test, which then goes on with fewer folders.
            ASSERT_TRUE(KRMakeTree(tmp.Path(), {{name.c_str(), nullptr}}));
            const std::string file = name + "\\a.prs";
            ASSERT_TRUE(KRMakeTree(tmp.Path(), {{file.c_str(), "a"}}));
            TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / name);
            if (family)
                folder->SetFamilyObject(fFamily);
            // Lists the file now, so that a section built later has something to show and to
            // select.
            folder->Rescan(false);
        }
    }
    // The folders of the sections from the top down.
    std::vector<TBrowserFolder*> FromTop()
    {
        // Pairs each section's top edge with its folder, so that sorting the pairs gives the order
        // on screen whatever the order of the children is.
        std::vector<std::pair<int32_t, TBrowserFolder*>> placed;
        for (uint32_t i = 0; i < fPart->GetChildren().GetCount(); ++i) {
            // The cast is used without a check, so this helper expects the part to have no
            // children other than folder sections.
            auto* section = dynamic_cast<TBrowserFolderSection*>(fPart->GetChildren()[i]);
            TKRRect bounds;
            section->GetBoundsInParent(bounds);
            placed.push_back({bounds.top, section->GetFolder()});
        }
        // Pairs with equal tops would fall back to comparing the folder pointers, so the result
        // has meaning only while each section has some height.
        std::sort(placed.begin(), placed.end());
        std::vector<TBrowserFolder*> folders;
        for (const auto& p : placed)
            folders.push_back(p.second);
        return folders;
    }
    std::vector<TBrowserFolder*> GroupOrder()
    {
        std::vector<TBrowserFolder*> folders;
        for (uint32_t i = 0; i < fGroup->GetFolders().GetCount(); ++i)
            folders.push_back(fGroup->GetFolders()[i]);
        return folders;
    }

    // The browser lives in the editor, whose sections answer the collapsible interface.
    KFScopedEditorBuild fEditor{true};
    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TBrowserPart> fPart;
};

TEST_F(BrowserPartTest, AnswersBothInterfacesAndHasSections)
{
    TKRCountedPtr<TBrowserPart> own;
    TKRCountedPtr<TCommonBrowserPart> common;
    EXPECT_EQ(fPart->QueryInterface(IID_IBrowserPart, &own), KRNoErr);
    EXPECT_EQ(fPart->QueryInterface(IID_ICommonBrowserPart, &common), KRNoErr);
    EXPECT_EQ(own.Get(), fPart.Get());
    // The cast turns the part into its base before comparing, because a base class need not lie at
    // the same address as the whole object.
    EXPECT_EQ(common.Get(), static_cast<TCommonBrowserPart*>(fPart.Get()));
    EXPECT_TRUE(fPart->HasSections());
}

TEST_F(BrowserPartTest, NoShownFolderGivesNoSectionsAndNoHeight)
{
    // One folder is on disk but has no family, the next has a family but is not on disk. Neither
    // gets a section, so both conditions are needed.
    Folders({"NoFamily"}, false);
    Folder(fGroup, tmp / "Missing")->SetFamilyObject(fFamily);
    fPart->SetGroupByKey(KFCode("grpA"));
    EXPECT_EQ(fPart->GetChildren().GetCount(), 0u);
    TKRRect bounds;
    fPart->GetBoundsInParent(bounds);
    // The part started at a height of 10, so 0 shows that it was fitted to its missing sections
    // and not left alone.
    EXPECT_EQ(bounds.bottom - bounds.top, 0);
}

TEST_F(BrowserPartTest, SectionsFollowTheGroupsOrderFromTheTop)
{
    Folders({"One", "Two", "Three"});
    fPart->SetGroupByKey(KFCode("grpA"));
    ASSERT_EQ(fPart->GetChildren().GetCount(), 3u);
    EXPECT_EQ(FromTop(), GroupOrder());
    auto* last = dynamic_cast<TBrowserFolderSection*>(fPart->GetLastChildPtr());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetFolder(), fGroup->GetFolders()[0]) << "the last child is the first folder";
    TKRCountedPtr<IKFCollapsiblePart> collapsible;
    ASSERT_EQ(last->QueryInterface(g_KFCollapsiblePartInterfaceID, &collapsible), KRNoErr);
    TKRDynamicString title;
    collapsible->GetTitle(title);
    // The title joins the folder's name and its family's name, as in "One (" + family + ")".
    EXPECT_EQ(Text(title), Text(fGroup->GetFolders()[0]->GetDisplayName()) + " (" +
                               Text(fFamily->GetName()) + ")");
    // The part is as high as its sections.
    int32_t height = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        TKRRect b;
        fPart->GetChildren()[i]->GetBoundsInParent(b);
        height += b.bottom - b.top;
    }
    TKRRect bounds;
    fPart->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.bottom - bounds.top, height);
    EXPECT_GT(height, 0);
}

TEST_F(BrowserPartTest, DroppedSectionsMoveTheirFolders)
{
    Folders({"One", "Two", "Three"});
    fPart->SetGroupByKey(KFCode("grpA"));
    TBrowserFolder* one = fGroup->GetFolders()[0];
    TBrowserFolder* two = fGroup->GetFolders()[1];
    TBrowserFolder* three = fGroup->GetFolders()[2];
    // The section of a folder, as the sender of a drop on it.
    auto sectionOf = [this](TBrowserFolder* folder) -> TBrowserFolderSection* {
        for (uint32_t i = 0; i < fPart->GetChildren().GetCount(); ++i) {
            auto* s = dynamic_cast<TBrowserFolderSection*>(fPart->GetChildren()[i]);
            if (s && s->GetFolder() == folder)
                return s;
        }
        return nullptr;
    };
    // The expected order is the state after the drop, and each case starts from where the one
    // before it ended.
    struct Case {
        TBrowserFolder* dragged;
        TBrowserFolder* target;
        uint32_t message;
        std::vector<TBrowserFolder*> after;
    };
    // From one, two, three: dropping one below three gives two, three, one, and dropping it above
    // two restores the start. The two drops of a section on itself change nothing. Dropping three
    // above one gives three, one, two.
    const std::vector<Case> cases = {
        {one, three, KFBrowserMsgDroppedBelow, {two, three, one}},
        {one, two, KFBrowserMsgDroppedAbove, {one, two, three}},
        {two, two, KFBrowserMsgDroppedAbove, {one, two, three}}, // its own half
        {two, two, KFBrowserMsgDroppedBelow, {one, two, three}},
        {three, one, KFBrowserMsgDroppedAbove, {three, one, two}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        TBrowserFolderSection* target = sectionOf(c.target);
        ASSERT_NE(target, nullptr) << i;
        // The dragged folder travels as the message's integer argument and the target section as
        // its sender. The result 0 means that the message is not used up here.
        EXPECT_EQ(fPart->HandleMessage(c.message, target, reinterpret_cast<intptr_t>(c.dragged)), 0)
            << "travels on";
        EXPECT_EQ(GroupOrder(), c.after) << i;
        EXPECT_EQ(FromTop(), c.after) << i;
    }
    // Both messages need a dragged folder and a sender; leaving out either one raises an error.
    for (uint32_t message : {KFBrowserMsgDroppedBelow, KFBrowserMsgDroppedAbove}) {
        EXPECT_THROW(fPart->HandleMessage(message, sectionOf(one), 0), TKRException);
        EXPECT_THROW(fPart->HandleMessage(message, nullptr, reinterpret_cast<intptr_t>(one)),
                     TKRException);
    }
}

TEST_F(BrowserPartTest, ANarrowPartStillShowsOneColumn)
{
    Folders({"One"});
    // A width of 3 is less than one cell, so dividing by the cell width alone would give 0
    // columns.
    fPart->SetBounds(TKRRect(0, 0, 3, 10), false, false);
    fPart->SetGroupByKey(KFCode("grpA"));
    auto* grid =
        dynamic_cast<TBrowserFolderGrid*>(fPart->FindPartByIDPtr(KFBrowserGridPartID, nullptr));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 1);
    fPart->SetBounds(TKRRect(0, 0, 1000, 10), false, false);
    TKRPoint cell;
    grid->CellSize(cell);
    // Whole cells only: the division drops the rest. The new count comes from the resize itself,
    // as the group is not set again.
    EXPECT_EQ(grid->GetColumns(), 1000 / cell.x);
}

TEST_F(BrowserPartTest, CollapsingEverySectionAndAClickOutsideThem)
{
    // Expanding starts the grids' loading threads.
    const bool ownThreads = g_KRMasterThread == nullptr;
    // Starts the thread system only when nobody else has, and the same flag decides at the end
    // whether to shut it down.
    if (ownThreads)
        KRInitThreads();
    Folders({"One", "Two"});
    fPart->SetGroupByKey(KFCode("grpA"));
    fPart->SetSectionsCollapsed(true);
    // The collapsed state is read from the folders, because that is where the sections store it.
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(fGroup->GetFolders()[i]->IsCollapsed()) << i;
    fPart->SetSectionsCollapsed(false);
    EXPECT_FALSE(fGroup->GetFolders()[0]->IsCollapsed());
    // Gives the click something to clear; without a selected file the null check below would pass
    // by itself.
    fPart->SelectFile(fGroup->GetFolders()[0]->GetFiles()[0]);
    TKFFlagPair result;
    fPart->HandleMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(fPart->GetSelectedFilePtr(), nullptr);
    fPart->RebuildView(); // closes the grids, which stop their threads
    // Must come after the rebuild, and before the shutdown, so that it sees whether the closed
    // grids left a thread ready to run.
    EXPECT_FALSE(KRHasReadyThreads());
    if (ownThreads)
        KRShutdownThreads();
}

} // namespace
