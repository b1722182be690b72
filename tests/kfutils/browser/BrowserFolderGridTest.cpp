/*
 * Exercises the folder grid on folders made in a temporary tree: cell size, columns, the preview
 * loading thread, clicks, keys and drawing. The fixture gives the folder a family whose files
 * count their loads and can throw or sleep in them, and an owner part that records the files the
 * grid asks to select. Each test starts with Grid(count), which makes the files, scans the folder
 * and creates the grid; File(i) works only after that. A loading thread advances when a test runs
 * the ready threads, so its state can be checked between start, slice and end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRPlatform.h"
#include "KRThreads.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/CommonBrowserPart.h"
#include "support/KRRecordingContext.h"

using namespace browsertest;

namespace {

// A file that counts its preview loads; one may throw, and each may use up the slice.
class LoadingFile : public TestFile {
public:
    using TestFile::TestFile;
    void LoadHeader() override
    {
        // Counted before the sleep and the throw, so a load that fails still counts as one.
        ++loads;
        // Longer than the loading thread's slice of 15 ticks of 16 ms.
        if (usesSlice)
            KRSleep(300);
        if (throws)
            KR_THROW(KRErrGeneric);
    }
    int loads = 0;
    bool throws = false;
    bool usesSlice = false;
};

// Gives the folder LoadingFile objects, which the unchecked cast in FolderGridTest::File relies
// on.
class LoadingFamily : public TestFamily {
public:
    void CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out) override
    {
        TKRCountedPtrOut<TBrowserFile>(&out).AdoptNew(new LoadingFile(folder, this));
    }
};

// The common part that records the files it is asked to select.
class SelectingPart : public TCommonBrowserPart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // The request is only noted in passing; the message still goes on to the common part,
        // whose answer is returned.
        if (code == KFBrowserMsgSelectFile)
            selected.push_back(reinterpret_cast<TBrowserFile*>(data));
        return TCommonBrowserPart::HandleMessage(code, sender, data);
    }
    // Plain pointers that hold no reference: the tests compare them with the folder's files and
    // never look inside them.
    std::vector<TBrowserFile*> selected;
};

class FolderGridTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // Threads may already be running in this process. Only a fixture that started them shuts
        // them down again.
        fOwnThreads = g_KRMasterThread == nullptr;
        if (fOwnThreads)
            KRInitThreads();
        TKRCountedPtrOut<LoadingFamily>(&fFamily).AdoptNew(new LoadingFamily);
        GetBrowserDB()->AddFamily(fFamily);
        fGroup = Group();
        TKRCountedPtrOut<SelectingPart>(&fOwner).AdoptNew(new SelectingPart);
    }
    void TearDown() override
    {
        // The grid may be gone already, since a test can drop it itself. It is disconnected before
        // the owner it was created with.
        if (fGrid) {
            fGrid->Disconnect();
            fGrid = static_cast<TBrowserFolderGrid*>(nullptr);
        }
        fOwner->Disconnect();
        fOwner = static_cast<SelectingPart*>(nullptr);
        if (fOwnThreads)
            KRShutdownThreads();
        BrowserTest::TearDown();
    }
    // A grid on a folder of count files.
    TBrowserFolderGrid* Grid(int count)
    {
        EXPECT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}}));
        for (int i = 0; i < count; ++i) {
            // Files are named a.prs, b.prs and so on, so a count above 26 would leave the letters.
            const std::string name = "F\\" + std::string(1, char('a' + i)) + ".prs";
            EXPECT_TRUE(KRMakeTree(tmp.Path(), {{name.c_str(), "x"}}));
        }
        fFolder = Folder(fGroup, tmp / "F");
        // Set before the scan, so that the files found are made by LoadingFamily.
        fFolder->SetFamilyObject(fFamily);
        fFolder->Rescan(false);
        TBrowserFolderGrid::Create(fFolder, fOwner, fGrid);
        return fGrid;
    }
    // The index must be below the count given to Grid, as neither it nor the cast is checked.
    LoadingFile* File(uint32_t i) { return static_cast<LoadingFile*>(fFolder->GetFiles()[i]); }
    // Lets the ready threads run until the given one has ended. The limit of 10000 turns makes a
    // thread that never ends a failed test instead of a hang.
    static bool RunUntilGone(uint32_t id)
    {
        for (int i = 0; i < 10000; ++i) {
            if (!KRThreadExists(id))
                return true;
            KRRunReadyThreads();
        }
        return false;
    }

    bool fOwnThreads = false;
    TKRCountedPtr<LoadingFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TBrowserFolder> fFolder;
    TKRCountedPtr<SelectingPart> fOwner;
    TKRCountedPtr<TBrowserFolderGrid> fGrid;
};

TEST_F(FolderGridTest, CellSizeFollowsTheLayoutTheViewKindAndTheMode)
{
    TBrowserFolderGrid* grid = Grid(0);
    struct Case {
        int32_t folderLayout, groupLayout, viewKind, mode;
        int32_t layout, kind; // what the cell size is asked with
    };
    // The folder's own layout wins, and the group's default counts only when the folder's is not
    // set. In mode 2 the view kind is overruled: the last case sets the list but expects the size
    // of large icons.
    const std::vector<Case> cases = {
        {KFBrowserLayoutWide, KFBrowserLayoutSquare, KFBrowserSmallIcons, 0, KFBrowserLayoutWide,
         KFBrowserSmallIcons},
        {KFBrowserLayoutNotSet, KFBrowserLayoutWide, KFBrowserList, 1, KFBrowserLayoutWide,
         KFBrowserList},
        {KFBrowserLayoutNotSet, KFBrowserLayoutSquare, KFBrowserSmallIcons, 0,
         KFBrowserLayoutSquare, KFBrowserSmallIcons},
        {KFBrowserLayoutSquare, KFBrowserLayoutWide, KFBrowserList, 2, KFBrowserLayoutSquare,
         KFBrowserLargeIcons},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        fFolder->SetPreviewLayout(c.folderLayout);
        fGroup->SetDefaultPreviewLayout(c.groupLayout);
        GetBrowserDB()->SetViewKind(c.viewKind);
        grid->SetMode(c.mode);
        TKRPoint got, expected;
        grid->CellSize(got);
        KFBrowserGetCellSize(c.layout, c.kind, expected);
        EXPECT_EQ(got.x, expected.x) << i;
        EXPECT_EQ(got.y, expected.y) << i;
    }
}

TEST_F(FolderGridTest, SetColumnsSizesTheGridToItsRows)
{
    TBrowserFolderGrid* grid = Grid(5);
    TKRPoint cell;
    grid->CellSize(cell);
    struct Case {
        int32_t columns, rows;
    };
    // Five files in 2 columns need 3 rows, the last one half full. With 9 columns there is one
    // row, and the width is still 9 cells, not 5.
    for (const Case& c : std::vector<Case>{{2, 3}, {5, 1}, {9, 1}, {1, 5}}) {
        grid->SetColumns(c.columns, false);
        TKRRect bounds;
        grid->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds.right - bounds.left, c.columns * cell.x) << c.columns;
        EXPECT_EQ(bounds.bottom - bounds.top, c.rows * cell.y) << c.columns;
    }
    // In a preset part the grid takes its parent's right and at least its bottom.
    TKRCountedPtr<TKFNodePart> parent;
    TKFNodePart::Create(parent);
    parent->SetBounds(TKRRect(0, 0, 5000, 4000), false, false);
    parent->AddChild(grid);
    grid->SetMode(KFBrowserGridInPresetPart);
    grid->SetColumns(2, true);
    TKRRect bounds;
    grid->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.right, 5000);
    // Five files in 2 columns fill 3 rows, so the bottom is the parent's 4000 unless three cells
    // are taller.
    EXPECT_EQ(bounds.bottom, std::max<int32_t>(4000, 3 * cell.y));
    parent->RemoveChild(grid);
}

TEST_F(FolderGridTest, AGridWithoutFilesOrSuspendedStartsNoThread)
{
    TBrowserFolderGrid* empty = Grid(0);
    empty->StartLoading();
    // An id of 0 means that no thread is running.
    EXPECT_EQ(empty->GetThreadId(), 0u);
    fGrid->Disconnect();
    fGrid = static_cast<TBrowserFolderGrid*>(nullptr);

    TKRCountedPtr<TBrowserFolderGrid> suspended;
    // The folder gets a file, so that the suspension alone, and not an empty folder, keeps the
    // thread from starting.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F\\z.prs", "z"}}));
    fFolder->Rescan(false);
    TBrowserFolderGrid::Create(fFolder, fOwner, suspended);
    suspended->SetSuspended(true);
    suspended->StartLoading();
    EXPECT_EQ(suspended->GetThreadId(), 0u);
    suspended->Disconnect();

    // No folder at all is a fault of the caller.
    TKRCountedPtr<TBrowserFolderGrid> none;
    // Creating the grid without a folder succeeds; the exception comes only from StartLoading.
    TBrowserFolderGrid::Create(nullptr, fOwner, none);
    try {
        none->StartLoading();
        ADD_FAILURE() << "started without a folder";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), KFBrowserPartSourcePath);
    }
}

TEST_F(FolderGridTest, LoadingGoesOnPastAFileThatThrows)
{
    TBrowserFolderGrid* grid = Grid(3);
    // The first file is the one that throws, so the loads of the two after it show that the loop
    // went on.
    File(0)->throws = true;
    grid->StartLoading();
    // Fetched now because the grid's id is back to 0 once the thread has ended.
    const uint32_t id = grid->GetThreadId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(File(0)->loads, 0) << "creation does not run the thread";
    ASSERT_TRUE(RunUntilGone(id));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(File(i)->loads, 1) << i;
    EXPECT_TRUE(fFolder->ArePreviewsLoaded());
    EXPECT_EQ(grid->GetThreadId(), 0u);
}

TEST_F(FolderGridTest, AKillHalfWayClearsTheThreadAndStopDropsThePreviews)
{
    TBrowserFolderGrid* grid = Grid(4);
    // Each load sleeps 300 ms against a slice of 15 * 16 = 240 ms, so the thread gives way long
    // before the fourth file.
    for (uint32_t i = 0; i < 4; ++i)
        File(i)->usesSlice = true;
    grid->StartLoading();
    const uint32_t id = grid->GetThreadId();
    ASSERT_NE(id, 0u);
    KRRunReadyThreads();
    ASSERT_TRUE(KRThreadExists(id));
    EXPECT_EQ(File(0)->loads, 1);
    EXPECT_EQ(File(3)->loads, 0) << "the thread gave way after a used-up slice";
    grid->StopLoading();
    EXPECT_FALSE(KRThreadExists(id));
    EXPECT_EQ(grid->GetThreadId(), 0u);
    EXPECT_FALSE(fFolder->ArePreviewsLoaded());
    // The previews of all four files are dropped, including those that were never loaded.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(File(i)->drops, 1) << i;
    EXPECT_LT(File(3)->loads, 1);
}

TEST_F(FolderGridTest, ClicksSelectOnlyOnCells)
{
    TBrowserFolderGrid* grid = Grid(3);
    TKRPoint cell;
    grid->CellSize(cell);
    grid->SetDraggable(false);
    grid->SetMode(KFBrowserGridInPresetPart);
    grid->SetColumns(2, true);
    fOwner->AddChild(grid);
    struct Case {
        TKRPoint point;
        int file; // -1: none
    };
    // With 2 columns the file is row * 2 + column: the third point is row 1, column 0, so file 2.
    // The last point lies in column 2 of row 0, which by the same sum would wrongly give file 2,
    // so the column needs a check of its own.
    const std::vector<Case> cases = {
        {TKRPoint(1, 1), 0},
        {TKRPoint(cell.x + 1, 1), 1},
        {TKRPoint(1, cell.y + 1), 2},
        {TKRPoint(cell.x + 1, cell.y + 1), -1}, // no fourth file
        {TKRPoint(2 * cell.x + 1, 1), -1},      // right of the last column
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        fOwner->selected.clear();
        TKFFlagPair result;
        TKRPlatformEvent event;
        event.clickCount = 1;
        grid->HandleMouseDown(result, cases[i].point, &event);
        if (cases[i].file < 0) {
            EXPECT_TRUE(fOwner->selected.empty()) << i;
            TKRDynamicString help;
            TKRPoint where;
            EXPECT_FALSE(grid->ShowHelp(help, where, cases[i].point)) << i;
            continue;
        }
        // Both flags of the pair are set when a cell is hit.
        EXPECT_EQ(result.GetBits(), 3u) << i;
        ASSERT_EQ(fOwner->selected.size(), 1u) << i;
        EXPECT_EQ(fOwner->selected[0], File(cases[i].file)) << i;
    }
    fOwner->RemoveChild(grid);
}

TEST_F(FolderGridTest, ArrowKeysMoveTheSelectionWithinTheFiles)
{
    TBrowserFolderGrid* grid = Grid(5);
    grid->SetColumns(2, true);
    fOwner->AddChild(grid);
    TKRPlatformEvent event;
    event.character = 31;
    fOwner->selected.clear();
    EXPECT_TRUE(grid->HandleCommandKey(&event)) << "handled without a selection";
    EXPECT_TRUE(fOwner->selected.empty());
    struct Case {
        uint32_t from;
        int16_t key;
        int to; // -1: unchanged
    };
    // The files lie as 0 1 / 2 3 / 4, and the keys 28 to 31 are left, right, up and down. Left and
    // right step by one file and cross rows, as from 1 to 2; up and down step by a row of two.
    // Down from 3 would be 5, which does not exist, so the selection stays.
    const std::vector<Case> cases = {
        {0, 28, -1}, {4, 29, -1}, {0, 30, -1}, {4, 31, -1}, {3, 31, -1},
        {1, 28, 0},  {1, 29, 2},  {2, 30, 0},  {2, 31, 4},
    };
    for (const Case& c : cases) {
        fOwner->SelectFile(File(c.from));
        // Cleared after the starting file is selected, so that only what the key causes is
        // counted.
        fOwner->selected.clear();
        event.character = c.key;
        EXPECT_TRUE(grid->HandleCommandKey(&event));
        if (c.to < 0) {
            EXPECT_TRUE(fOwner->selected.empty()) << c.from << " " << c.key;
        } else {
            ASSERT_EQ(fOwner->selected.size(), 1u) << c.from << " " << c.key;
            EXPECT_EQ(fOwner->selected[0], File(c.to));
        }
    }
    fOwner->RemoveChild(grid);
}

TEST_F(FolderGridTest, DrawingLoadsThePreviewsAtOnceUnlessSuspended)
{
    TBrowserFolderGrid* grid = Grid(2);
    grid->SetSuspended(true);
    KRRecordingContext context;
    const TKRRect update(0, 0, 1000, 1000);
    grid->DrawContent(&context, update);
    EXPECT_EQ(File(0)->loads, 0);
    EXPECT_FALSE(fFolder->ArePreviewsLoaded());
    grid->SetSuspended(false);
    grid->DrawContent(&context, update);
    EXPECT_EQ(File(0)->loads, 1);
    EXPECT_EQ(File(1)->loads, 1);
    EXPECT_TRUE(fFolder->ArePreviewsLoaded());
    // The folder is marked as loaded by now, so a further draw leaves the counts alone.
    grid->DrawContent(&context, update);
    EXPECT_EQ(File(0)->loads, 1) << "at most once";
}

TEST_F(FolderGridTest, CellsAreDrawnLeftToRightRowAfterRow)
{
    TBrowserFolderGrid* grid = Grid(5);
    fFolder->SetPreviewLayout(KFBrowserLayoutWide);
    grid->SetColumns(2, true);
    // Marked as loaded beforehand, so that the draw does not load previews first.
    fFolder->SetPreviewsLoaded(true);
    TKRPoint cell;
    grid->CellSize(cell);
    const TKRRect update(0, 0, 5000, 5000);
    KRRecordingContext drawn, expected;
    grid->DrawContent(&drawn, update);
    // File i belongs in column i % 2 and row i / 2: file 3 is drawn at (cell.x, cell.y), file 4 at
    // (0, 2 * cell.y).
    for (uint32_t i = 0; i < 5; ++i)
        File(i)->DrawCell(&expected, TKRPoint(int32_t(i % 2) * cell.x, int32_t(i / 2) * cell.y),
                          KFBrowserLayoutWide, GetBrowserDB()->GetViewKind(), &update, false, true);
    // Without this, two recordings with no text at all would pass as equal.
    EXPECT_FALSE(expected.CallsNamed("DrawTextInRect").empty());
    EXPECT_EQ(drawn.CallsNamed("DrawTextInRect"), expected.CallsNamed("DrawTextInRect"));
    EXPECT_EQ(drawn.CallsNamed("FrameRect"), expected.CallsNamed("FrameRect"));
}

TEST_F(FolderGridTest, ADoubleClickOpensExceptInThePresetDialog)
{
    TBrowserFolderGrid* grid = Grid(1);
    grid->SetDraggable(false);
    fOwner->AddChild(grid);
    for (int32_t mode : {KFBrowserGridInSection, KFBrowserGridInPresetDialog}) {
        grid->SetMode(mode);
        fOwner->selected.clear();
        TKFFlagPair result;
        TKRPlatformEvent event;
        event.clickCount = 2;
        grid->HandleMouseDown(result, TKRPoint(1, 1), &event);
        ASSERT_EQ(fOwner->selected.size(), 1u) << mode;
        // Opening is put off as a deferred action, so one is waiting after a double click in a
        // section. In the preset dialog the file is selected but nothing waits.
        EXPECT_EQ(app->CountDeferredActions(), mode == KFBrowserGridInSection ? 1u : 0u) << mode;
        // Runs the waiting action now, so that the count for the next mode starts at zero.
        app->RunDeferredActions();
    }
    fOwner->RemoveChild(grid);
}

} // namespace
