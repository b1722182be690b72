#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRThreads.h"
#include "browser/BrowserFolderSection.h"
#include "browser/CommonBrowserPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KRRecordingContext.h"

using namespace browsertest;

namespace {

using Message = std::pair<uint32_t, intptr_t>;

// The browser part the sections live in: the messages that reach it, none handled.
class RecordingBrowserPart : public TCommonBrowserPart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        messages.push_back({code, data});
        return 1;
    }
    std::vector<Message> messages;
};

intptr_t D(const void* p) { return reinterpret_cast<intptr_t>(p); }

class FolderSectionTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = Registered();
        fGroup = Group();
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}, {"G", nullptr}}));
        TKRCountedPtrOut<RecordingBrowserPart>(&fBrowser).AdoptNew(new RecordingBrowserPart);
        for (const char* name : {"F", "G"}) {
            TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / name);
            folder->SetFamilyObject(fFamily);
            folder->Rescan(false);
            TKRCountedPtr<TBrowserFolderGrid> grid;
            TBrowserFolderGrid::Create(folder, fBrowser, grid);
            TKRCountedPtr<TBrowserFolderSection> section;
            TBrowserFolderSection::Create(section);
            section->SetContentPart(grid);
            section->SetBounds(TKRRect(0, 0, 400, 100), false, false);
            fBrowser->AddChild(section);
            fSections.push_back(section);
        }
    }
    void TearDown() override
    {
        for (auto& section : fSections) {
            if (TBrowserFolderGrid* grid = section->GetGrid())
                grid->Disconnect();
            fBrowser->RemoveChild(section);
        }
        fSections.clear();
        fBrowser->Disconnect();
        fBrowser = static_cast<RecordingBrowserPart*>(nullptr);
        BrowserTest::TearDown();
    }
    TBrowserFolderSection* Section(size_t i) { return fSections[i].Get(); }
    // The fills at half opacity the section draws over its collapsible part.
    std::vector<std::string> Bands(TBrowserFolderSection* section)
    {
        KRRecordingContext context;
        TKRRect bounds;
        section->GetLocalBounds(bounds);
        section->DrawContent(&context, bounds);
        return context.CallsNamed("FillRectWithTransparency");
    }
    std::string Band(const TKRRect& rect)
    {
        KRRecordingContext expected;
        expected.FillRectWithTransparency(rect, KFSchemeColor(KFCode("HlCl")), 0.5f);
        return expected.CallsNamed("FillRectWithTransparency").at(0);
    }

    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<RecordingBrowserPart> fBrowser;
    std::vector<TKRCountedPtr<TBrowserFolderSection>> fSections;
};

TEST_F(FolderSectionTest, ANewGridLosesItsDropsToTheSection)
{
    EXPECT_TRUE(Section(0)->HasDynamicSize());
    ASSERT_NE(Section(0)->GetGrid(), nullptr);
    EXPECT_FALSE(Section(0)->GetGrid()->AcceptsDrops());
    EXPECT_EQ(Section(0)->GetFolder(), fGroup->GetFolders()[0]);
}

TEST_F(FolderSectionTest, ASectionDraggedOverAnotherMarksAndDropsByHalf)
{
    TBrowserFolderSection* target = Section(1);
    TKRCountedPtr<TBrowserSectionDragImage> image;
    TBrowserSectionDragImage::Create(Section(0)->GetFolder(), image);
    TKRRect bounds;
    target->GetLocalBounds(bounds);
    struct Case {
        int32_t y;
        TKRRect band;
        uint32_t message;
    };
    const std::vector<Case> cases = {
        {bounds.top + 10, TKRRect(bounds.left, bounds.top, bounds.right, bounds.top + 4),
         KFBrowserMsgDroppedAbove},
        {bounds.bottom - 10, TKRRect(bounds.left, bounds.bottom - 4, bounds.right, bounds.bottom),
         KFBrowserMsgDroppedBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        uint32_t flavor = 0;
        bool accept = false;
        TKRCountedPtr<TKFDropArea> area;
        target->FindDropTarget(TKRPoint(10, c.y), nullptr, image, flavor, &area, accept);
        ASSERT_TRUE(area);
        EXPECT_EQ(flavor, KFCode("BCPa"));
        area->DropAreaHighlight(true);
        EXPECT_EQ(Bands(target), std::vector<std::string>{Band(c.band)});
        fBrowser->messages.clear();
        area->DropAreaAccept(image, flavor, false, TKRPoint(10, c.y));
        EXPECT_EQ(fBrowser->messages,
                  (std::vector<Message>{{c.message, D(Section(0)->GetFolder())}}));
        EXPECT_EQ(target->GetInsertionMark(), KFBrowserNoInsertion);
        EXPECT_TRUE(Bands(target).empty());
    }
}

TEST_F(FolderSectionTest, FilesOverASectionHighlightAllOfIt)
{
    TBrowserFolderSection* target = Section(1);
    TKRCountedPtr<TBrowserFileDragImage> image;
    TBrowserFileDragImage::Create(Section(0)->GetFolder()->GetFiles()[0], nullptr, image);
    uint32_t flavor = 0;
    bool accept = false;
    TKRCountedPtr<TKFDropArea> area;
    target->FindDropTarget(TKRPoint(10, 10), nullptr, image, flavor, &area, accept);
    ASSERT_TRUE(area);
    ASSERT_NE(dynamic_cast<TBrowserFileDropHandler*>(area.Get()), nullptr);
    area->DropAreaHighlight(true);
    EXPECT_TRUE(target->IsHovered());
    TKRRect bounds;
    target->GetLocalBounds(bounds);
    EXPECT_EQ(Bands(target), std::vector<std::string>{Band(bounds)});
    area->DropAreaHighlight(false);
    EXPECT_TRUE(Bands(target).empty());
}

TEST_F(FolderSectionTest, SectionHandlersDifferBySectionAndHalf)
{
    TKRCountedPtr<TBrowserSectionDropHandler> upper, upper2, lower, other;
    TBrowserSectionDropHandler::Create(Section(0), true, upper);
    TBrowserSectionDropHandler::Create(Section(0), true, upper2);
    TBrowserSectionDropHandler::Create(Section(0), false, lower);
    TBrowserSectionDropHandler::Create(Section(1), true, other);
    EXPECT_TRUE(upper->HasSameOwner(upper2));
    EXPECT_FALSE(upper->HasSameOwner(lower));
    EXPECT_FALSE(upper->HasSameOwner(other));
    EXPECT_THROW(upper->HasSameOwner(nullptr), TKRException);
}

TEST_F(FolderSectionTest, AClickSelectsTheFolderAndASectionWithoutOneStartsNoDrag)
{
    TKRCountedPtr<TBrowserFolderSection> bare;
    TBrowserFolderSection::Create(bare);
    fBrowser->AddChild(bare);
    TKFFlagPair result;
    bare->HandleMouseDown(result, TKRPoint(5, 50), nullptr);
    EXPECT_EQ(fBrowser->messages,
              (std::vector<Message>{{KFBrowserMsgSelectFile, 0}, {KFBrowserMsgSelectFolder, 0}}));
    EXPECT_FALSE(result.IsHandled());
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    fBrowser->RemoveChild(bare);
}

TEST_F(FolderSectionTest, CollapseStopsLoadingAndExpandStartsIt)
{
    TBrowserFolderSection* section = Section(0);
    TBrowserFolderGrid* grid = section->GetGrid();
    TBrowserFolder* folder = section->GetFolder();
    folder->SetPreviewsLoaded(true);
    fBrowser->messages.clear();
    section->SetCollapseState(1, false);
    EXPECT_TRUE(folder->IsCollapsed());
    EXPECT_TRUE(grid->IsSuspended());
    EXPECT_FALSE(folder->ArePreviewsLoaded()) << "stopped";
    EXPECT_EQ(fBrowser->messages, (std::vector<Message>{{KFBrowserMsgRelayout, 0}}));

    const bool ownThreads = g_KRMasterThread == nullptr;
    if (ownThreads)
        KRInitThreads();
    fBrowser->messages.clear();
    section->SetCollapseState(0, false);
    EXPECT_FALSE(folder->IsCollapsed());
    EXPECT_FALSE(grid->IsSuspended());
    EXPECT_NE(grid->GetThreadId(), 0u) << "started";
    EXPECT_EQ(fBrowser->messages, (std::vector<Message>{{KFBrowserMsgRelayout, 0}}));
    grid->StopLoading();
    if (ownThreads)
        KRShutdownThreads();
}

} // namespace
