#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRThreads.h"
#include "browser/BrowserFolderSection.h"
#include "browser/CommonBrowserPart.h"
#include "parts/KFDragDrop.h"
#include "parts/KFSchemeColor.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"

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
    // The drags its sections and grids start.
    void PostAction(TKFAction* action) override { posted.emplace_back(action); }
    std::vector<Message> messages;
    // Owns the posted actions, which are kept here and not run. Press releases one to run it;
    // whatever is left is deleted when the vector is cleared.
    std::vector<std::unique_ptr<TKFAction>> posted;
};

// Messages carry a folder as its address in the data value, so comparing them checks for the very
// same folder object.
intptr_t D(const void* p) { return reinterpret_cast<intptr_t>(p); }

class FolderSectionTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = Registered();
        fGroup = Group();
        // F holds one file and G none, so Section(0) can start a file drag while Section(1) serves
        // as the target.
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}, {"G", nullptr}}));
        TKRCountedPtrOut<RecordingBrowserPart>(&fBrowser).AdoptNew(new RecordingBrowserPart);
        for (const char* name : {"F", "G"}) {
            TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / name);
            folder->SetFamilyObject(fFamily);
            // Scanned before the grid is created, so the folder already knows its files; the file
            // drag tests take the first one.
            folder->Rescan(false);
            TKRCountedPtr<TBrowserFolderGrid> grid;
            TBrowserFolderGrid::Create(folder, fBrowser, grid);
            TKRCountedPtr<TBrowserFolderSection> section;
            TBrowserFolderSection::Create(section);
            section->SetContentPart(grid);
            // Both sections get the same bounds here, which does no harm while tests call a
            // section directly. The drag fixture moves the second one down.
            section->SetBounds(TKRRect(0, 0, 400, 100), false, false);
            fBrowser->AddChild(section);
            fSections.push_back(section);
        }
    }
    void TearDown() override
    {
        for (auto& section : fSections) {
            // Grids are disconnected while the section and browser are still alive. A section
            // without a grid is passed over, and all references are dropped before the base
            // fixture is torn down.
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
        // A fresh recorder for each call means only the fills of this one draw are returned,
        // whatever was drawn before.
        KRRecordingContext context;
        TKRRect bounds;
        section->GetLocalBounds(bounds);
        section->DrawContent(&context, bounds);
        return context.CallsNamed("FillRectWithTransparency");
    }
    std::string Band(const TKRRect& rect)
    {
        // Builds the expected text by recording the same call, so the tests don't depend on how
        // the recorder writes its arguments.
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
    // The grid no longer takes drops itself once it is a section's content; the section answers
    // for them.
    EXPECT_FALSE(Section(0)->GetGrid()->AcceptsDrops());
    EXPECT_EQ(Section(0)->GetFolder(), fGroup->GetFolders()[0]);
}

TEST_F(FolderSectionTest, ASectionDraggedOverAnotherMarksAndDropsByHalf)
{
    TBrowserFolderSection* target = Section(1);
    TKRCountedPtr<TBrowserSectionDragImage> image;
    // The drag image is made directly from the first section's folder, so no mouse or window is
    // needed to ask the target for a drop area.
    TBrowserSectionDragImage::Create(Section(0)->GetFolder(), image);
    TKRRect bounds;
    target->GetLocalBounds(bounds);
    struct Case {
        int32_t y;
        TKRRect band;
        uint32_t message;
    };
    // With a section 100 high the points are y 10 and y 90. The upper one marks the strip from 0
    // to 4 and reports a drop above; the lower one marks 96 to 100 and reports a drop below.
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
        // Highlighting sets the section's insertion mark, which the next draw turns into the band.
        area->DropAreaHighlight(true);
        EXPECT_EQ(Bands(target), std::vector<std::string>{Band(c.band)});
        fBrowser->messages.clear();
        area->DropAreaAccept(image, flavor, false, TKRPoint(10, c.y));
        // The message names the folder being dragged, not the one it is dropped on. The side is
        // told by the message code alone.
        EXPECT_EQ(fBrowser->messages,
                  (std::vector<Message>{{c.message, D(Section(0)->GetFolder())}}));
        // Accepting the drop also takes the mark away, without a separate call to end the
        // highlight.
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
    // The point lies in the upper half, as in the section test above, yet for a file the half
    // makes no difference: the handler is of another type and the band covers the full bounds.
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
    // Two handlers made separately count as the same owner when both section and half agree. The
    // halves of one section differ because each marks its own edge. A null handler raises and does
    // not simply compare as different.
    EXPECT_TRUE(upper->HasSameOwner(upper2));
    EXPECT_FALSE(upper->HasSameOwner(lower));
    EXPECT_FALSE(upper->HasSameOwner(other));
    EXPECT_THROW(upper->HasSameOwner(nullptr), TKRException);
}

TEST_F(FolderSectionTest, AClickSelectsTheFolderAndASectionWithoutOneStartsNoDrag)
{
    // This section never gets a grid, so it has no folder. The click still sends both selection
    // messages, the file first and then the folder, each with 0 as data, but the press stays
    // unhandled and no drag is posted or deferred.
    TKRCountedPtr<TBrowserFolderSection> bare;
    TBrowserFolderSection::Create(bare);
    fBrowser->AddChild(bare);
    TKFFlagPair result;
    bare->HandleMouseDown(result, TKRPoint(5, 50), nullptr);
    EXPECT_EQ(fBrowser->messages,
              (std::vector<Message>{{KFBrowserMsgSelectFile, 0}, {KFBrowserMsgSelectFolder, 0}}));
    EXPECT_FALSE(result.IsHandled());
    EXPECT_TRUE(fBrowser->posted.empty());
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    // TearDown removes only the sections in fSections, so this one has to be taken out here.
    fBrowser->RemoveChild(bare);
}

TEST_F(FolderSectionTest, CollapseStopsLoadingAndExpandStartsIt)
{
    TBrowserFolderSection* section = Section(0);
    TBrowserFolderGrid* grid = section->GetGrid();
    TBrowserFolder* folder = section->GetFolder();
    // Set beforehand so that the later check can tell that collapsing reset the flag, and that it
    // was not merely false from the start.
    folder->SetPreviewsLoaded(true);
    fBrowser->messages.clear();
    section->SetCollapseState(1, false);
    EXPECT_TRUE(folder->IsCollapsed());
    EXPECT_TRUE(grid->IsSuspended());
    EXPECT_FALSE(folder->ArePreviewsLoaded()) << "stopped";
    EXPECT_EQ(fBrowser->messages, (std::vector<Message>{{KFBrowserMsgRelayout, 0}}));

    // Expanding starts a loading thread, so the thread support must be running first. It is shut
    // down at the end only if this test started it, which leaves threads set up elsewhere alone.
    const bool ownThreads = g_KRMasterThread == nullptr;
    if (ownThreads)
        KRInitThreads();
    fBrowser->messages.clear();
    section->SetCollapseState(0, false);
    EXPECT_FALSE(folder->IsCollapsed());
    EXPECT_FALSE(grid->IsSuspended());
    EXPECT_NE(grid->GetThreadId(), 0u) << "started";
    EXPECT_EQ(fBrowser->messages, (std::vector<Message>{{KFBrowserMsgRelayout, 0}}));
    // Ends the loading thread before the thread support may go away.
    grid->StopLoading();
    if (ownThreads)
        KRShutdownThreads();
}

// ---- drags from the press to the drop, with the scripted mouse

// A window that draws what is invalidated at once, as the screen shows it during a drag.
class DrawingWindow : public KFFakeWindowPart {
public:
    static void Create(TKRCountedPtr<KFFakeWindowPart>& out, const TKRPoint& size)
    {
        TKRCountedPtrOut<KFFakeWindowPart>(&out).AdoptNew(new DrawingWindow);
        out->SetSize(size, false, false);
        // Starts the window with no redraw pending, so marks counted later come from the test
        // itself.
        out->stale = false;
        out->staleMarks = 0;
    }
    void InvalidateRect(const TKRRect& rect) override
    {
        KFFakeWindowPart::InvalidateRect(rect);
        // Drawing may invalidate again. Such a nested call is still passed to the base class but
        // not drawn, since drawing it would lead back here without end.
        if (fDrawing)
            return;
        fDrawing = true;
        AddUpdateRect(rect);
        fDrawing = false;
    }

private:
    bool fDrawing = false;
};

// The browser part in a window at (100, 50) on the screen, its two sections stacked,
// drawn into a recording context whenever they are invalidated.
class SectionDrag : public FolderSectionTest {
protected:
    void SetUp() override
    {
        FolderSectionTest::SetUp();
        DrawingWindow::Create(fWindow, TKRPoint(600, 500));
        // The origin (100, 50) must match the offset that Screen adds, or the scripted positions
        // would miss the sections.
        fWindow->Adopted()->client = TKRRect(100, 50, 700, 550);
        fWindow->context = &fScreen;
        fBrowser->SetBounds(TKRRect(0, 0, 400, 200), false, false);
        // Stacks the second section below the first, so window y 110 is y 10 inside it.
        Section(1)->SetBounds(TKRRect(0, 100, 400, 200), false, false);
        fWindow->AddChild(fBrowser);
        fDesktop.reset(new KFStandInDesktop(TKRRect(0, 0, 1000, 800)));
        (*fDesktop)->AddWindowToLayer(KFLayerDocument, fWindow);
        input.tickStep = 1;
    }
    void TearDown() override
    {
        // Undoes the set-up from the outside in: leftover drags go first, then the window leaves
        // the desktop before the desktop is destroyed, and the browser leaves the window before
        // the base fixture takes its sections apart.
        fBrowser->posted.clear();
        (*fDesktop)->RemoveWindow(fWindow);
        fDesktop.reset();
        fWindow->RemoveChild(fBrowser);
        fWindow->context = nullptr;
        fWindow->Close();
        fWindow = static_cast<KFFakeWindowPart*>(nullptr);
        FolderSectionTest::TearDown();
    }
    static TKRPoint Screen(const TKRPoint& inWindow)
    {
        return TKRPoint(100 + inWindow.x, 50 + inWindow.y);
    }
    // A press on the part at the point (window coordinates); the drag it posted.
    TKFDragAndDropAction* Press(TKFLeafPart* on, const TKRPoint& inWindow)
    {
        // The handler gets the point in the part's own coordinates, while the event also carries
        // the screen position. Both come from the same window point, so they agree.
        TKRPoint local = inWindow;
        on->WindowToLocalPoint(local);
        TKRPlatformEvent event;
        event.clickCount = 1;
        event.globalWhere = Screen(inWindow);
        event.where = local;
        TKFFlagPair result;
        on->HandleMouseDown(result, local, &event);
        EXPECT_TRUE(result.IsHandled());
        // Null is returned unless the press posted exactly one action. Otherwise the action is
        // released from the browser part, and the caller passes it on to Track.
        if (fBrowser->posted.size() != 1)
            return nullptr;
        auto* drag = dynamic_cast<TKFDragAndDropAction*>(fBrowser->posted[0].release());
        fBrowser->posted.clear();
        return drag;
    }
    // The mouse over each point (window coordinates) with the button held, released at
    // the last.
    void Track(TKFDragAndDropAction* drag, const TKRPoint& from, std::vector<TKRPoint> over)
    {
        // Each point is scripted for two reads. Two points give four positions and four held
        // buttons, followed by one released button that ends the drag over the last point.
        input.buttons.assign(over.size() * 2, true);
        input.buttons.push_back(false);
        input.positions.clear();
        for (const TKRPoint& p : over) {
            input.positions.push_back(Screen(p));
            input.positions.push_back(Screen(p));
        }
        // The read counters go back to the start, so a test can track several drags with the same
        // input object.
        input.buttonReads = input.positionReads = 0;
        try {
            EXPECT_EQ(app->TrackMouseAction(Screen(from), 1, 1, drag), nullptr);
        } catch (const TKRException& e) {
            // Reports the code, source and line of a raised error, which would otherwise be hard
            // to find from inside the tracking loop.
            ADD_FAILURE() << std::hex << e.GetCode() << " " << e.GetSourceFile() << ":" << std::dec
                          << e.GetLine();
        }
    }
    // Whether the window drew the band (the section's coordinates) since the calls were
    // cleared.
    bool Drew(const TKRRect& band)
    {
        const std::vector<std::string> fills = fScreen.CallsNamed("FillRectWithTransparency");
        // One matching fill is enough, since a drag may draw other bands on its way.
        return std::find(fills.begin(), fills.end(), Band(band)) != fills.end();
    }

    KRScriptedInput input;
    KFTestContext fScreen;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    std::unique_ptr<KFStandInDesktop> fDesktop;
};

TEST_F(SectionDrag, ASectionDroppedOnAnotherHalfMarksItsEdgeAndMovesByThatHalf)
{
    struct Case {
        int32_t y; // over the second section, in the window
        TKRRect band;
        uint32_t message;
    };
    // Window y 110 and 190 are y 10 and 90 inside the second section, which starts at 100. The
    // bands are in the section's coordinates, hence 0 to 4 and 96 to 100.
    const Case cases[] = {
        {110, TKRRect(0, 0, 400, 4), KFBrowserMsgDroppedAbove},
        {190, TKRRect(0, 96, 400, 100), KFBrowserMsgDroppedBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        TKFDragAndDropAction* drag = Press(Section(0), TKRPoint(200, 5));
        ASSERT_NE(drag, nullptr) << "a press on the header starts the section's drag";
        // Cleared after the press, so that only what the tracking draws and sends is judged.
        fScreen.ClearCalls();
        fBrowser->messages.clear();
        // The drag first passes over the section it came from and then over the other one. The
        // single expected message shows that the first stop caused no drop.
        Track(drag, TKRPoint(200, 5), {TKRPoint(200, 50), TKRPoint(200, c.y)});
        EXPECT_TRUE(Drew(c.band)) << "the 4-unit band at the section's edge";
        EXPECT_EQ(fBrowser->messages,
                  (std::vector<Message>{{c.message, D(Section(0)->GetFolder())}}));
        EXPECT_EQ(Section(1)->GetInsertionMark(), KFBrowserNoInsertion) << "cleared after";
        EXPECT_EQ(Section(0)->GetInsertionMark(), KFBrowserNoInsertion)
            << "a section is no place for itself to be dropped";
    }
}

TEST_F(SectionDrag, AFileDraggedOverASectionHighlightsAllOfItAndDropsIntoItsFolder)
{
    TBrowserFolderGrid* grid = Section(0)->GetGrid();
    TKRRect cell;
    grid->GetLocalBounds(cell);
    grid->LocalToWindowRect(cell);
    // Five units in from the grid's corner lands on its first cell, the file a.prs. The corner is
    // converted to window coordinates because Press expects them.
    const TKRPoint start(cell.left + 5, cell.top + 5);
    TKFDragAndDropAction* drag = Press(grid, start);
    ASSERT_NE(drag, nullptr) << "a click on a file drags it";
    fScreen.ClearCalls();
    fBrowser->messages.clear();
    Track(drag, start, {TKRPoint(300, 150), TKRPoint(310, 150)});
    EXPECT_TRUE(Drew(TKRRect(0, 0, 400, 100))) << "the whole section";
    EXPECT_FALSE(Section(1)->IsHovered()) << "the highlight goes with the drop";
    bool dropped = false;
    // Searches the messages and doesn't compare the whole list, because others may arrive along
    // with the drop.
    for (const Message& m : fBrowser->messages)
        dropped = dropped ||
                  (m.first == KFBrowserMsgFilesDropped && m.second == D(Section(1)->GetFolder()));
    EXPECT_TRUE(dropped) << "the section's folder took the files";
}

TEST_F(SectionDrag, AFileDraggedOverAGridOutsideSectionsHighlightsTheGrid)
{
    // A grid of the second folder on its own below the sections, as a preset part
    // shows one.
    fBrowser->SetBounds(TKRRect(0, 0, 400, 300), false, false);
    TKRCountedPtr<TBrowserFolderGrid> lone;
    // This grid is not put into a section, so it keeps its own drops and is itself the target. It
    // shares its folder with Section(1), which is why that section is checked below for staying
    // unhighlighted.
    TBrowserFolderGrid::Create(fGroup->GetFolders()[1], fBrowser, lone);
    lone->SetBounds(TKRRect(0, 210, 400, 300), false, false);
    fBrowser->AddChild(lone);
    TBrowserFolderGrid* grid = Section(0)->GetGrid();
    TKRRect cell;
    grid->GetLocalBounds(cell);
    grid->LocalToWindowRect(cell);
    const TKRPoint start(cell.left + 5, cell.top + 5);
    TKFDragAndDropAction* drag = Press(grid, start);
    ASSERT_NE(drag, nullptr);
    fScreen.ClearCalls();
    fBrowser->messages.clear();
    Track(drag, start, {TKRPoint(200, 250), TKRPoint(210, 250)});
    // The grid spans y 210 to 300 in the browser, so its whole area is 90 high in its own
    // coordinates.
    EXPECT_TRUE(Drew(TKRRect(0, 0, 400, 90))) << "the whole grid";
    EXPECT_FALSE(lone->HasDropHighlight()) << "the highlight goes with the drop";
    EXPECT_FALSE(Section(1)->IsHovered());
    bool dropped = false;
    for (const Message& m : fBrowser->messages)
        dropped = dropped ||
                  (m.first == KFBrowserMsgFilesDropped && m.second == D(fGroup->GetFolders()[1]));
    EXPECT_TRUE(dropped) << "the grid's folder took the files";
    // The fixture doesn't know this grid, so it is disconnected and removed here, in the same
    // order TearDown uses for the others.
    lone->Disconnect();
    fBrowser->RemoveChild(lone);
}

TEST_F(SectionDrag, ADoubleClickOnTheHeaderCollapsesAndExpandsTheSection)
{
    TBrowserFolderSection* section = Section(0);
    TBrowserFolderGrid* grid = section->GetGrid();
    const bool ownThreads = g_KRMasterThread == nullptr;
    if (ownThreads)
        KRInitThreads();
    // The section starts expanded, so the first double click collapses it and the second expands
    // it again. The order of the two values matters.
    for (bool collapsed : {true, false}) {
        SCOPED_TRACE(collapsed);
        fBrowser->messages.clear();
        TKRPlatformEvent event;
        event.clickCount = 2;
        event.globalWhere = Screen(TKRPoint(200, 5));
        TKFFlagPair result;
        // Sent through the window, unlike Press, so finding the section under the point is part of
        // what is tested.
        fWindow->DispatchMouseDown(result, TKRPoint(200, 5), &event);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_EQ(section->GetFolder()->IsCollapsed(), collapsed);
        EXPECT_EQ(grid->IsSuspended(), collapsed);
        EXPECT_EQ(grid->GetThreadId() != 0, !collapsed) << "loading stopped or started";
        bool relayout = false;
        for (const Message& m : fBrowser->messages)
            relayout = relayout || m.first == KFBrowserMsgRelayout;
        EXPECT_TRUE(relayout);
        EXPECT_TRUE(fBrowser->posted.empty()) << "a double click drags nothing";
        fBrowser->posted.clear();
    }
    // The last pass leaves the section expanded and its grid loading, so the loading is stopped
    // before the threads are shut down.
    grid->StopLoading();
    if (ownThreads)
        KRShutdownThreads();
}

} // namespace
