// The framework window on a platform window: its platform events, the pending region
// and its redraws, the back buffer, the queued work of attached parts, the list of
// framework windows and the checks of its construction.
#include <gtest/gtest.h>

#include <cstring>

#include "KFWindowTestSupport.h"
#include "KRMemMgrInternal.h"
#include "core/KFStandardActions.h"
#include "support/KFTestApplication.h"
#include "support/KRProcessWindows.h"
#include "support/StreamTestSupport.h"

namespace kfwindowtest {

// Drives windows with hand-made platform events and direct redraw calls, then reads what reached a
// fake platform window, recording parts and graphic contexts. Typically a part or rectangle is
// marked pending, a redraw or paint event takes it out of the pending region, and the part records
// the rectangle it drew. Parts attached to the window wait in its queue until a redraw runs their
// delegates' work. The fixture keeps a counted pointer to each window it hands out and closes them
// at the end, so tests work with raw pointers. The construction tests compare list counts instead,
// so their windows must be closed and released before the check.
const TKRRect kEverything(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                          static_cast<int32_t>(0x80000000));

class FrameworkWindow : public ApplicationTest {
protected:
    // The windows are closed and released before the base fixture is taken down, so closing still
    // finds the application it set up.
    void TearDown() override
    {
        for (TKRCountedPtr<KFTestWindow>& window : windows)
            if (window)
                window->Close();
        windows.clear();
        ApplicationTest::TearDown();
    }
    // Returns a raw pointer that stays good until TearDown, even after the test has closed the
    // window, because the list holds a reference to it.
    KFTestWindow* Window(const TKRRect& bounds)
    {
        TKRCountedPtr<KFTestWindow> window;
        KFTestWindow::Create(window, KFWindowInfo(bounds));
        windows.push_back(window);
        return window.Get();
    }
    // The event lives only until the end of this statement, which is long enough because the call
    // is synchronous. Its local and global points are both set to where; a test that needs them to
    // differ builds its own event.
    static bool Handle(KFTestWindow* window, uint32_t kind, const TKRPoint& where = TKRPoint(0, 0))
    {
        return window->HandlePlatformEvent(KFWindowEvent(kind, window, where).get());
    }
    // Gives the bounding box only. A region with a piece cut out of a corner still answers the
    // full box, so a test that cares about such a piece must ask the region itself with TestRect.
    static TKRRect PendingBounds(TKFWindow* window)
    {
        TKRRegion region;
        window->GetPendingRegion(region);
        TKRRect bounds;
        region.GetBounds(bounds);
        return bounds;
    }

    // Owning references behind the raw pointers given out by Window.
    std::vector<TKRCountedPtr<KFTestWindow>> windows;
};

TEST_F(FrameworkWindow, AClickBehindBringsTheWindowForwardThenReachesThePart)
{
    KFTestWindow* front = Window(TKRRect(0, 0, 300, 200));
    KFTestWindow* behind = Window(TKRRect(50, 50, 350, 250));
    TKRCountedPtr<KFRecordingPart> part = KFRecordingPart::Make(behind, TKRRect(10, 10, 60, 60));
    // Fixes the starting order whatever creation did to the list, so that the click on the other
    // window has something to change.
    TKFBaseWindow::MoveToFrontOfWindowList(front);
    ASSERT_EQ(TKFBaseWindow::GetWindowListEntry(0), front);

    // Kind 1 is the mouse press. The part starts at (10, 10), so the window point (20, 30) reaches
    // it as (10, 20).
    EXPECT_TRUE(Handle(behind, 1, TKRPoint(20, 30)));
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(0), behind);
    // Must stop the test when it fails, since the next check reads the first entry.
    ASSERT_FALSE(behind->Platform()->zOrder.empty());
    EXPECT_EQ(behind->Platform()->zOrder[0], "front");
    EXPECT_EQ(part->clicks, std::vector<TKRPoint>({TKRPoint(10, 20)}));
    EXPECT_EQ(behind->Platform()->paintsBegun, 1) << "what is pending goes first";
    EXPECT_EQ(behind->Platform()->paintsEnded, 1);

    // At the front already: the list stays, the click goes on.
    const size_t raised = behind->Platform()->zOrder.size();
    EXPECT_TRUE(Handle(behind, 1, TKRPoint(30, 30)));
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(0), behind);
    EXPECT_EQ(part->clicks.size(), 2u);
    // The point is inside the 300 by 200 window but outside the part, which ends at 60, so the
    // event is reported as not handled.
    EXPECT_FALSE(Handle(behind, 1, TKRPoint(200, 150))) << "no part there";
    // Only a lower bound: the platform window may be raised again by later clicks, but the record
    // never shrinks.
    EXPECT_GE(behind->Platform()->zOrder.size(), raised);
}

TEST_F(FrameworkWindow, AMoveInvalidatesNothingAResizeDoesAndDropsTheBackBuffer)
{
    KFTestWindow* window = Window(TKRRect(100, 100, 400, 300));
    window->RequestBackBuffer(true);
    TKRCountedPtr<IKRGraphicContext> context;
    // The request alone makes no buffer; asking for the drawing context does, and that uses up the
    // request.
    window->GetDrawingContext(context);
    ASSERT_TRUE(window->HasBackBuffer());
    EXPECT_FALSE(window->IsBackBufferRequested());
    EXPECT_EQ(context.Get(), window->GetBackBuffer()->GetContext());
    // The buffer is made in window coordinates: 400 - 100 wide and 300 - 100 high, with its origin
    // at zero.
    EXPECT_EQ(window->backBuffersMade, std::vector<TKRRect>({TKRRect(0, 0, 300, 200)}));
    // Lets go of the buffer's context before the resize below drops the buffer, so the test does
    // not keep it in use.
    context = nullptr;

    std::unique_ptr<TKRPlatformEvent> move = KFWindowEvent(7, window);
    // For kind 7 the global point is the new top left corner. The size of 300 by 200 is kept, so
    // the right edge becomes 150 + 300 = 450 and the bottom 120 + 200 = 320.
    move->globalWhere = TKRPoint(150, 120);
    EXPECT_TRUE(window->HandlePlatformEvent(move.get()));
    TKRRect bounds;
    window->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(150, 120, 450, 320));
    EXPECT_EQ(window->GetWindowInfo().bounds, bounds);
    EXPECT_TRUE(PendingBounds(window).IsEmpty()) << "a move invalidates nothing";
    EXPECT_TRUE(window->HasBackBuffer());

    std::unique_ptr<TKRPlatformEvent> resize = KFWindowEvent(8, window);
    // For kind 8 the same field carries the new width and height, not a position: 150 + 200 = 350
    // and 120 + 100 = 220, while the top left corner stays.
    resize->globalWhere = TKRPoint(200, 100);
    EXPECT_TRUE(window->HandlePlatformEvent(resize.get()));
    window->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(150, 120, 350, 220));
    EXPECT_EQ(window->GetWindowInfo().bounds, bounds);
    EXPECT_FALSE(PendingBounds(window).IsEmpty()) << "a resize invalidates";
    EXPECT_FALSE(window->HasBackBuffer());
    // Dropping the buffer on a resize puts the request back, so the next GetDrawingContext makes
    // one without the caller asking again.
    EXPECT_TRUE(window->IsBackBufferRequested());
    window->GetDrawingContext(context);
    EXPECT_EQ(window->backBuffersMade.back(), TKRRect(0, 0, 200, 100)) << "of the new size";
}

TEST_F(FrameworkWindow, KindsTenAndElevenChangeNothing)
{
    KFTestWindow* window = Window(TKRRect(100, 100, 400, 300));
    const TKRWindowInfo before = window->GetWindowInfo();
    // Both kinds are answered as handled, yet the part bounds, the window info and the platform
    // client area must all stay as they were.
    for (uint32_t kind : {10u, 11u}) {
        EXPECT_TRUE(Handle(window, kind)) << kind;
        TKRRect bounds;
        window->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds, before.bounds) << kind;
        EXPECT_EQ(window->GetWindowInfo().sizeState, before.sizeState) << kind;
        EXPECT_EQ(window->Platform()->client, before.bounds) << kind;
    }
    EXPECT_TRUE(Handle(window, 26)) << "a mouse move is handled and does nothing";
    EXPECT_FALSE(Handle(window, 40)) << "a kind the window does not know";
}

TEST_F(FrameworkWindow, APaintDrawsThePendingPartOfItsAreaAndAlwaysEndsPainting)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRCountedPtr<KFRecordingPart> part = KFRecordingPart::Make(window, TKRRect(0, 0, 100, 100));
    part->Invalidate();

    // Kind 22 is the paint event. With nothing to paint, the begin and end calls still come as a
    // pair and the part stays pending.
    EXPECT_TRUE(Handle(window, 22)) << "an empty paint area";
    EXPECT_EQ(window->Platform()->paintsBegun, 1);
    EXPECT_EQ(window->Platform()->paintsEnded, 1);
    EXPECT_TRUE(part->drawn.empty());
    EXPECT_EQ(PendingBounds(window), TKRRect(0, 0, 100, 100));

    // Only the overlap of the paint area and the pending region is drawn, here the top left 40 by
    // 30 of the part's 100 by 100.
    window->Platform()->paintArea = TKRRect(0, 0, 40, 30);
    EXPECT_TRUE(Handle(window, 22));
    EXPECT_EQ(window->Platform()->paintsEnded, 2);
    EXPECT_EQ(part->drawn, std::vector<TKRRect>({TKRRect(0, 0, 40, 30)}));
    TKRRegion pending;
    window->GetPendingRegion(pending);
    // The bounds cannot show this: what remains is L-shaped and still has the box (0, 0, 100,
    // 100).
    EXPECT_EQ(pending.TestRect(TKRRect(0, 0, 40, 30)), KRRegionRectOut) << "drawn";
    EXPECT_EQ(PendingBounds(window), TKRRect(0, 0, 100, 100)) << "the rest still pending";

    // Painting ends also when the drawing throws.
    part->throws = KRErrBadFormat;
    // This area must still be pending. One inside the 40 by 30 already drawn would not reach the
    // part, and nothing would throw.
    window->Platform()->paintArea = TKRRect(50, 50, 60, 60);
    EXPECT_THROW(Handle(window, 22), TKRException);
    EXPECT_EQ(window->Platform()->paintsEnded, window->Platform()->paintsBegun);
}

TEST_F(FrameworkWindow, TheEmptyUpdateRectangleDrawsEverythingARectangleOnlyItsPart)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRCountedPtr<KFRecordingPart> left = KFRecordingPart::Make(window, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<KFRecordingPart> right = KFRecordingPart::Make(window, TKRRect(100, 0, 150, 50));
    left->Invalidate();
    right->Invalidate();

    // Covers the left part fully and ends at 60, short of the right part at 100.
    window->AddUpdateRect(TKRRect(0, 0, 60, 60));
    EXPECT_EQ(left->drawn, std::vector<TKRRect>({TKRRect(0, 0, 50, 50)}));
    EXPECT_TRUE(right->drawn.empty());
    EXPECT_EQ(PendingBounds(window), TKRRect(100, 0, 150, 50)) << "the rest stays pending";

    // This rectangle has its left beyond its right and its top beyond its bottom, so it is empty,
    // and the redraw takes an empty rectangle as no limit at all.
    window->AddUpdateRect(kEverything);
    // Parts record local coordinates, so the part at x = 100 sees its own rectangle starting at 0.
    EXPECT_EQ(right->drawn, std::vector<TKRRect>({TKRRect(0, 0, 50, 50)}));
    // Still one: its rectangle left the pending region in the first call, so the unlimited redraw
    // does not draw it again.
    EXPECT_EQ(left->drawn.size(), 1u);
    EXPECT_FALSE(window->HasPendingRegion()) << "all drawn";
}

TEST_F(FrameworkWindow, APartThrowingInOneRectangleLetsTheOthersDrawItsCodeComesOnce)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRCountedPtr<KFRecordingPart> failing = KFRecordingPart::Make(window, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<KFRecordingPart> fine = KFRecordingPart::Make(window, TKRRect(100, 0, 150, 50));
    failing->throws = KRErrBadFormat;
    failing->Invalidate();
    fine->Invalidate();
    try {
        window->RedrawPendingRegion(true, false, kEverything);
        ADD_FAILURE() << "the drawing error must come afterwards";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
        // The error caught during drawing is kept as a bare code and raised after the pass, so the
        // place where it was first thrown is gone.
        EXPECT_EQ(e.GetSourceFile(), nullptr);
        EXPECT_EQ(e.GetLine(), 0);
    }
    // The part records the rectangle before it throws, so a failed attempt counts as one.
    EXPECT_EQ(failing->drawn.size(), 1u);
    EXPECT_EQ(fine->drawn.size(), 1u) << "the other rectangle is drawn all the same";
    // The part would still throw if it were drawn. A quiet second pass shows that the failed
    // rectangle was dropped from the pending region instead of being tried on each redraw.
    EXPECT_NO_THROW(window->RedrawPendingRegion(true, false, kEverything)) << "once";
}

TEST_F(FrameworkWindow, QueuedWorkThatQueuesMoreStopsAtAHundredRounds)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRCountedPtr<KFRecordingPart> part = KFRecordingPart::Make(window, TKRRect(0, 0, 50, 50));
    KFQueuedWorkDelegate again;
    // The work attaches its own part again, so each round leaves the queue filled for the next one
    // and only the limit ends the redraw.
    again.then = [](TKFLeafPart* p) { p->AttachToWindow(); };
    part->SetDelegate(&again);
    ASSERT_TRUE(part->AttachToWindow());
    EXPECT_EQ(window->CountQueuedParts(), 1u);
    window->RedrawPendingRegion(true, true, kEverything);
    EXPECT_EQ(again.runs, KFMaxQueuedWorkRounds);
    // Each run queues the part for one more, so the last permitted run leaves it waiting. The
    // limit puts work off to a later redraw and does not discard it.
    EXPECT_EQ(window->CountQueuedParts(), 1u) << "queued once more by its last round";
    EXPECT_EQ(window->GetQueueState(), 0);
    // The part is still queued and the window outlives this test body, while the delegate is a
    // local. The pointer must be cleared before the delegate goes.
    part->SetDelegate(nullptr);
}

// A part that counts its end.
class EndCountingPart : public KFRecordingPart {
public:
    // Hides the Make of the base class and sets no bounds, as these parts are watched for their
    // lifetime and not for drawing. The counter is kept by reference and must outlive the part.
    static TKRCountedPtr<EndCountingPart> Make(TKFNodePart* parent, int& ends)
    {
        TKRCountedPtr<EndCountingPart> part;
        TKRCountedPtrOut<EndCountingPart>(&part).AdoptNew(new EndCountingPart(ends));
        parent->AddChild(part);
        return part;
    }
    // Runs when the last reference goes, which makes the counter a direct sign of whether the
    // queue, the window or the test still holds the part.
    ~EndCountingPart() override { ++fEnds; }

private:
    explicit EndCountingPart(int& ends) : fEnds(ends) {}
    // Belongs to the test, so it can be read after the part is gone.
    int& fEnds;
};

// The queue holds its parts: one let go of by everyone else before the queue runs is
// still there for its queued work, and goes after it; a part whose work lets go of
// another queued part does not take that one away from under the queue.
TEST_F(FrameworkWindow, QueuedPartsLiveUntilTheirWorkHasRun)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    const struct {
        const char* name;
        bool runAll; // the whole queue, or the redraw of the window itself
    } cases[] = {{"the whole queue", true}, {"the queue round the window", false}};
    for (const auto& c : cases) {
        int firstEnds = 0, secondEnds = 0;
        KFQueuedWorkDelegate firstWork, secondWork;
        TKRCountedPtr<EndCountingPart> first = EndCountingPart::Make(window, firstEnds);
        TKRCountedPtr<EndCountingPart> second = EndCountingPart::Make(window, secondEnds);
        // A plain pointer for RemoveChild at the end of the round, when the counted one has been
        // cleared. It stays good because the window holds the part as its child.
        EndCountingPart* secondChild = second.Get();
        first->SetDelegate(&firstWork);
        second->SetDelegate(&secondWork);
        // The order matters: the first part is ahead in the queue when the second one's work lets
        // go of its own part.
        ASSERT_TRUE(first->AttachToWindow());
        ASSERT_TRUE(second->AttachToWindow());
        ASSERT_EQ(window->CountQueuedParts(), 2u) << c.name;

        // The first leaves the window and its last other holder lets go of it.
        first->RemoveFromParent();
        first = nullptr;
        ASSERT_EQ(firstEnds, 0) << c.name << ": the queue holds it";
        // The second's work lets go of the last other hold on it.
        secondWork.then = [&](TKFLeafPart*) { second = nullptr; };
        // The unlimited pass runs the whole queue. A redraw of the window as a part runs just the
        // entries tied to it in the part tree, which the first part has left.
        if (c.runAll)
            window->RedrawPendingRegion(true, true, kEverything);
        else
            window->RedrawPartNow(window);
        EXPECT_EQ(secondWork.runs, 1) << c.name;
        EXPECT_EQ(secondEnds, 0) << c.name << ": the window still holds it as its child";
        // The part that left is no longer inside the window: only the whole queue runs it.
        EXPECT_EQ(firstWork.runs, c.runAll ? 1 : 0) << c.name;
        EXPECT_EQ(firstEnds, c.runAll ? 1 : 0) << c.name;
        // In the second case the first part is still queued and still alive, waiting for a pass
        // over the whole queue.
        EXPECT_EQ(window->CountQueuedParts(), c.runAll ? 0u : 1u) << c.name;
        // Runs what the narrower redraw left behind, so that the first part ends inside this
        // round, before its counter and delegate go out of scope.
        window->RedrawPendingRegion(true, true, kEverything);
        EXPECT_EQ(firstEnds, 1) << c.name;
        EXPECT_EQ(window->CountQueuedParts(), 0u) << c.name;
        // The child link is the last hold on the second part: its queue entry is used up and the
        // test's pointer was cleared by the work.
        window->RemoveChild(secondChild);
        EXPECT_EQ(secondEnds, 1) << c.name;
    }
}

// Closing the window lets go of the parts still queued.
TEST_F(FrameworkWindow, ClosingTheWindowLetsGoOfItsQueue)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    int ends = 0;
    KFQueuedWorkDelegate work;
    TKRCountedPtr<EndCountingPart> part = EndCountingPart::Make(window, ends);
    part->SetDelegate(&work);
    ASSERT_TRUE(part->AttachToWindow());
    // The queue now holds the window that owns it. Closing must empty the queue, or the window
    // would keep itself alive.
    ASSERT_TRUE(window->AttachToWindow()) << "the window queues itself too";
    part->RemoveFromParent();
    part = nullptr;
    ASSERT_EQ(ends, 0);
    // The queue has the last reference to the part here, so emptying it ends the part at once. The
    // fixture still holds the window, which is why it can be asked for its count afterwards.
    window->Close();
    EXPECT_EQ(window->CountQueuedParts(), 0u);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(work.runs, 0) << "no work runs for a window that goes";
}

TEST_F(FrameworkWindow, ARedrawOfOnePartRunsTheQueuedWorkAroundItOnly)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRCountedPtr<KFRecordingPart> part = KFRecordingPart::Make(window, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<KFRecordingPart> other = KFRecordingPart::Make(window, TKRRect(100, 0, 150, 50));
    // The delegate called windows hides the fixture's list of the same name within this test.
    KFQueuedWorkDelegate own, others, windows;
    part->SetDelegate(&own);
    other->SetDelegate(&others);
    window->SetDelegate(&windows);
    part->AttachToWindow();
    other->AttachToWindow();
    window->AttachToWindow();
    ASSERT_EQ(window->CountQueuedParts(), 3u);
    part->Invalidate();
    other->Invalidate();

    // Runs the work of the part and of the window around it but not that of its sibling, so of
    // three queued entries one remains.
    window->RedrawPartNow(part);
    EXPECT_EQ(own.runs, 1);
    EXPECT_EQ(windows.runs, 1) << "the window holds the part";
    EXPECT_EQ(others.runs, 0);
    EXPECT_EQ(window->CountQueuedParts(), 1u);
    EXPECT_EQ(part->drawn.size(), 1u);
    EXPECT_TRUE(other->drawn.empty()) << "only the part's bounds are drawn";
    EXPECT_EQ(PendingBounds(window), TKRRect(100, 0, 150, 50));
    // The other part is still queued and the delegates are locals, so all three pointers are
    // cleared before the delegates go.
    part->SetDelegate(nullptr);
    other->SetDelegate(nullptr);
    window->SetDelegate(nullptr);
}

TEST_F(FrameworkWindow, TheBackBufferIsDrawnThenCopiedToTheScreen)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRCountedPtr<KFRecordingPart> part = KFRecordingPart::Make(window, TKRRect(10, 10, 60, 40));
    window->RequestBackBuffer(true);
    part->Invalidate();
    // With a buffer requested, the part draws into the offscreen and only the redrawn rectangle is
    // then copied to the screen.
    window->RedrawPendingRegion(true, false, kEverything);
    KRPaintingContext* buffer = window->BackBufferContext();
    ASSERT_NE(buffer, nullptr);
    // The point (20, 20) lies inside the part, whose full red comes out as 0xFF0000; (100, 100)
    // lies outside it and keeps the zero of an untouched pixel.
    EXPECT_EQ(window->offscreens[0]->Pixel32(20, 20), 0xFF0000u) << "the part in the buffer";
    EXPECT_EQ(window->offscreens[0]->Pixel32(100, 100), 0u);
    // The copy is recorded on the buffer's context, the one it is called on, and not on the
    // screen's.
    const std::vector<std::string> copies = buffer->CallsNamed("CopyOffscreenWithMode");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].find("[10 10 60 40]"), std::string::npos) << copies[0];
    EXPECT_EQ(window->screen->Count("FillRectWithColor"), 0) << "the screen only takes the copy";
}

TEST_F(FrameworkWindow, WithoutAScreenContextOrABackBufferTheRedrawsRaiseTheirLines)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRCountedPtr<KFRecordingPart> part = KFRecordingPart::Make(window, TKRRect(0, 0, 50, 50));
    // Takes the screen from the platform window only. The test window has its own reference to the
    // context, which is used to put it back further down.
    window->Platform()->screen = nullptr;
    window->Platform()->paintArea = TKRRect(0, 0, 10, 10);
    const RaisedError paint = Raised([&] { window->RedrawBounds(true); });
    EXPECT_EQ(paint.code, KRErrBadParameter);
    // The line number is part of the error the window raises, so this value has to follow when the
    // window's code gives it a new one.
    EXPECT_EQ(paint.line, 1304);
    EXPECT_EQ(paint.source, "krf/KFWindow");
    EXPECT_EQ(window->Platform()->paintsBegun, 0) << "nothing begun";

    // The pending region drawn into the back buffer, then no screen to copy it to: the
    // code comes once and the region is dropped, so the next pass does not raise it.
    window->RequestBackBuffer(true);
    // Drawing into the buffer needs no screen, so the part is drawn once here and the failure
    // comes only with the copy.
    part->Invalidate();
    try {
        window->RedrawPendingRegion(true, false, kEverything);
        ADD_FAILURE() << "no screen context";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_EQ(e.GetLine(), 0) << "raised again after the redraw, without its source";
    }
    EXPECT_EQ(part->drawn.size(), 1u);
    EXPECT_FALSE(window->HasPendingRegion());
    EXPECT_NO_THROW(window->RedrawPendingRegion(true, false, kEverything));
    window->Platform()->screen = window->screen;

    // A back buffer that cannot be made.
    window->DropBackBuffer();
    window->RequestBackBuffer(true);
    TKRCountedPtr<IKRGraphicContext> context;
    // Fails the very next allocation, so the buffer cannot be built. The caller sees the window's
    // own bad parameter error, not the out of memory code.
    KRMemFailAllocationAt(1);
    const RaisedError buffer = Raised([&] { window->GetDrawingContext(context); });
    // Switched off before the checks, so that nothing they allocate can be made to fail.
    KRMemStopFailingAllocations();
    EXPECT_EQ(buffer.code, KRErrBadParameter);
    EXPECT_EQ(buffer.line, 901);
    EXPECT_TRUE(window->IsBackBufferRequested()) << "asked for again next time";
}

TEST_F(FrameworkWindow, InvalidationCollectsAndValidationTakesOut)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    // The part of the rectangle above and to the left of the window is cut off, leaving (0, 0, 20,
    // 20).
    window->InvalidateRect(TKRRect(-50, -50, 20, 20));
    EXPECT_EQ(PendingBounds(window), TKRRect(0, 0, 20, 20)) << "limited to the window";
    // Despite its name this call takes the rectangle out of the pending region: removing the top
    // ten rows of (0, 0, 20, 20) leaves (0, 10, 20, 20).
    window->InvalidateInWindow(TKRRect(0, 0, 20, 10));
    EXPECT_EQ(PendingBounds(window), TKRRect(0, 10, 20, 20));
    EXPECT_TRUE(window->Platform()->invalidated.empty()) << "deferred";

    // Without deferred updates both calls go straight to the platform window, one as an
    // invalidation and the other as a validation, in the same coordinates.
    window->SetDeferredUpdates(false);
    window->InvalidateRect(TKRRect(1, 2, 3, 4));
    window->InvalidateInWindow(TKRRect(5, 6, 7, 8));
    EXPECT_EQ(window->Platform()->invalidated, std::vector<TKRRect>({TKRRect(1, 2, 3, 4)}));
    EXPECT_EQ(window->Platform()->validated, std::vector<TKRRect>({TKRRect(5, 6, 7, 8)}));

    window->SetDeferredUpdates(true);
    TKRRegion region;
    region.SetRect(TKRRect(5, 5, 9, 9));
    // Read just before the call, because the invalidations above may have queued actions of their
    // own.
    const uint32_t actionsBefore = app->CountDeferredActions();
    // Replaces the pending region and does not add to it: the earlier (0, 10, 20, 20) is gone from
    // the bounds, and an empty region clears them.
    window->SetPendingRegion(region);
    EXPECT_EQ(PendingBounds(window), TKRRect(5, 5, 9, 9));
    EXPECT_EQ(app->CountDeferredActions(), actionsBefore + 1) << "an update action";
    region.MakeEmpty();
    window->SetPendingRegion(region);
    EXPECT_TRUE(PendingBounds(window).IsEmpty());
}

TEST_F(FrameworkWindow, EveryFrameworkWindowRedrawsAtIdleAndOnAnUpdate)
{
    KFTestWindow* first = Window(TKRRect(0, 0, 300, 200));
    KFTestWindow* second = Window(TKRRect(400, 0, 700, 200));
    TKRCountedPtr<KFRecordingPart> a = KFRecordingPart::Make(first, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<KFRecordingPart> b = KFRecordingPart::Make(second, TKRRect(0, 0, 50, 50));
    a->Invalidate();
    b->Invalidate();
    TKRPlatformEvent timer;
    // Kind 0 is the idle event. It names no window, and the redraw still reaches both.
    timer.kind = 0;
    app->HandleLoopEvent(&timer);
    EXPECT_EQ(a->drawn.size(), 1u);
    EXPECT_EQ(b->drawn.size(), 1u);

    // Only marks the windows as pending, in their own coordinates, so the second one at x = 400
    // also starts at zero. The drawing waits for the update action.
    app->RedrawWindows(true);
    EXPECT_EQ(PendingBounds(first), TKRRect(0, 0, 300, 200)) << "the whole window";
    EXPECT_EQ(PendingBounds(second), TKRRect(0, 0, 300, 200));
    TKFUpdateAction update;
    update.DoIt();
    EXPECT_EQ(a->drawn.size(), 2u);
    EXPECT_EQ(b->drawn.size(), 2u);
}

TEST_F(FrameworkWindow, ThePlatformWindowFindsItsFrameworkWindow)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    // Both sides are compared as the same interface pointer, the type the lookup is expected to
    // answer.
    EXPECT_EQ(KFFindWindowOfPlatformWindow(window->GetPlatformWindowPtr()),
              static_cast<IMyKFWindow*>(window));
    EXPECT_EQ(KFFindWindowOfPlatformWindow(nullptr), nullptr);
    EXPECT_EQ(window->GetWindowPtr(), window);
    TKRCountedPtr<TKFLeafPart> content;
    window->GetContentPartRef(content);
    // The window is itself the root of its part tree, so it serves as its own content part.
    EXPECT_EQ(content.Get(), window);
    // The test class does not give a name of its own, so the one of its base is answered.
    EXPECT_STREQ(window->GetClassName(), "TKFWindow");
}

TEST_F(FrameworkWindow, TheWindowInfoGoesToThePlatformWindow)
{
    KFTestWindow* window = Window(TKRRect(0, 0, 300, 200));
    TKRString255 title;
    title.SetCString("Greetings");
    window->SetName(title);
    EXPECT_EQ(window->Platform()->title, "Greetings");
    window->SetSizeState(KRSizeStateMaximized, false);
    EXPECT_EQ(window->Platform()->GetWindowInfo().sizeState, KRSizeStateMaximized);
    EXPECT_EQ(window->GetWindowInfo().sizeState, KRSizeStateMaximized);
    window->SetSize(TKRPoint(120, 80), false, false);
    EXPECT_EQ(window->Platform()->client, TKRRect(0, 0, 120, 80));
    TKRRect client;
    window->GetClientRect(client);
    EXPECT_EQ(client, TKRRect(0, 0, 120, 80));
    // Changed on the platform window behind the framework window's back: IsShown must follow the
    // platform and not a remembered value.
    window->Platform()->visible = false;
    EXPECT_FALSE(window->IsShown());
    window->Show(true, true);
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->IsFirstShowPrepared());
}

// ---- construction

class WindowConstruction : public FrameworkWindow {
protected:
    // Counts are taken after the base set-up, so whatever it opened belongs to the baseline and
    // the checks can compare differences.
    void SetUp() override
    {
        FrameworkWindow::SetUp();
        frameworkWindows = KFCountFrameworkWindows();
        baseWindows = TKFBaseWindow::CountWindowList();
        processWindows = KRCountProcessWindows();
    }
    // Compares the three window lists with their baselines, then walks the framework windows. A
    // window that was freed but left in the list would be touched by that walk.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(KFCountFrameworkWindows(), frameworkWindows);
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), baseWindows);
        EXPECT_EQ(KRCountProcessWindows(), processWindows);
        KFInvalidateAllWindows(); // reaches no freed window
    }
    uint32_t frameworkWindows = 0;
    uint32_t baseWindows = 0;
    int processWindows = 0;
};

// A fake platform window that says when it goes.
class CountedPlatformWindow : public KFFakePlatformWindow {
public:
    // With created false it plays a platform window whose native window could not be made. The
    // counter is kept by reference and must outlive the object.
    CountedPlatformWindow(bool created, int& deleted)
        : KFFakePlatformWindow(TKRWindowInfo(), created), fDeleted(deleted)
    {
    }
    ~CountedPlatformWindow() override { ++fDeleted; }

private:
    int& fDeleted;
};

TEST_F(WindowConstruction, AWindowOnANewPlatformWindowIsListedUntilItGoes)
{
    TKRWindowInfo info = KFWindowInfo(TKRRect(30, 40, 230, 140), "made");
    info.kind = KRWindowKindDialog;
    {
        // The inner scope drops the counted pointer before the lists are checked.
        TKRCountedPtr<IKFWindow> window;
        KFNewWindow(window, info);
        ASSERT_TRUE(window);
        EXPECT_EQ(KFCountFrameworkWindows(), frameworkWindows + 1);
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), baseWindows + 1);
        // Positions start at zero, so the count from before is the index of the window just added:
        // with none before, it is entry 0.
        TKFWindow* made = KFGetFrameworkWindow(frameworkWindows);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->GetPlatformWindowPtr(), nullptr);
        EXPECT_TRUE(made->GetPlatformWindowPtr()->IsCreated());
        EXPECT_EQ(KFFindWindowOfPlatformWindow(made->GetPlatformWindowPtr()),
                  static_cast<IMyKFWindow*>(made));
        made->Close();
    }
    ExpectNothingLeft();

    TKRCountedPtr<TKFWindow> byDefault;
    // With no info given, the window takes its default kind and bounds, which the next two checks
    // fix.
    TKFWindow::Create(byDefault);
    EXPECT_EQ(byDefault->GetWindowInfo().kind, 1u);
    EXPECT_EQ(byDefault->GetWindowInfo().bounds, TKRRect(20, 20, 500, 500));
    byDefault->Close();
    byDefault = nullptr;
    ExpectNothingLeft();
}

TEST_F(WindowConstruction, AFailedPlatformWindowLeavesNothingBehind)
{
    TKRWindowInfo none;
    none.kind = KRWindowKindNone; // a kind without a native window
    try {
        // The constructor throws, so the destructor of TKFWindow never runs. Whatever was listed
        // by then has to be undone by the constructor itself or by its bases and members.
        TKFWindow window(none);
        ADD_FAILURE() << "made";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrOutOfMemory);
        EXPECT_EQ(e.GetSourceFile(), nullptr);
    }
    ExpectNothingLeft();

    int deleted = 0;
    try {
        // The window owns the platform window from the moment it is passed in, so the failing
        // constructor must delete it, exactly once.
        TKFWindow window(new CountedPlatformWindow(false, deleted));
        ADD_FAILURE() << "made";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrOutOfMemory);
    }
    EXPECT_EQ(deleted, 1) << "the adopted platform window goes with the window";
    ExpectNothingLeft();

    try {
        // The cast gives the null its type and so picks the constructor that adopts a platform
        // window.
        TKFWindow window(static_cast<TKRPlatformWindow*>(nullptr));
        ADD_FAILURE() << "made";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        ASSERT_NE(e.GetSourceFile(), nullptr);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFWindow");
        EXPECT_EQ(e.GetLine(), 353);
    }
    ExpectNothingLeft();
}

TEST_F(WindowConstruction, AnAllocationFailingAtAnyStepLeavesNothingBehind)
{
    const TKRWindowInfo info = KFWindowInfo(TKRRect(30, 40, 230, 140), "failing");
    bool sawNoPlatformWindow = false;
    // Each round fails one allocation later than the one before, until construction needs fewer
    // than n and succeeds. The upper bound only keeps the loop finite.
    for (uint32_t n = 1; n < 2000; ++n) {
        bool made = false;
        KRMemFailAllocationAt(n);
        try {
            TKRCountedPtr<TKFWindow> window;
            TKRCountedPtrOut<TKFWindow>(&window).AdoptNew(new TKFWindow(info));
            // Failing stops as soon as construction is through, so that closing is not part of
            // what is tried here.
            KRMemStopFailingAllocations();
            made = true;
            window->Close();
        } catch (const TKRException& e) {
            KRMemStopFailingAllocations();
            if (e.GetCode() == KRErrBadParameter) {
                // KRNewPlatformWindow answered none.
                ASSERT_NE(e.GetSourceFile(), nullptr) << n;
                EXPECT_STREQ(e.GetSourceFile(), "krf/KFWindow") << n;
                EXPECT_EQ(e.GetLine(), 370) << n;
                sawNoPlatformWindow = true;
            } else {
                EXPECT_EQ(e.GetCode(), KRErrOutOfMemory) << n;
            }
        }
        // Checked after each round, the successful one included, so a leftover is reported at the
        // step that caused it.
        ExpectNothingLeft();
        if (made)
            break;
    }
    // Makes sure that the branch for a missing platform window was really taken at some step and
    // not just allowed for.
    EXPECT_TRUE(sawNoPlatformWindow);
}

} // namespace kfwindowtest
