// The body-part editor's image display: its slices and selection, the zoom and the
// mapping of points, the frames drawn, a press choosing and grabbing a slice, and
// scripted drags of a slice's body and corners with Undo and Redo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/forms/QMBodyPartImageDisplay.h"
#include "support/KFTestApplication.h"
#include "support/KRRecordingContext.h"

namespace qmbodypartimagedisplaytest {

// The display with the messages it sends up the chain recorded.
class TRecordingDisplay : public TQMBodyPartImageDisplay {
public:
    using TQMBodyPartImageDisplay::HandleMessage;
    // Records the two slice messages before passing the call on, so the display still handles them
    // as usual. The data pointer is read by the code: an int32_t index for a selection, a record
    // holding an index and a rectangle pointer for a rectangle.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == QMBodySliceSelectedMessage)
            selections.push_back(*reinterpret_cast<int32_t*>(data));
        if (code == QMBodySliceRectMessage) {
            const auto* record = reinterpret_cast<const QMBodySliceRectRecord*>(data);
            // The rectangle is copied through the record's pointer, so a later change to the slice
            // cannot alter what was recorded.
            rects.push_back({record->index, *record->rect});
        }
        return TQMBodyPartImageDisplay::HandleMessage(code, sender, data);
    }
    struct Rect {
        int32_t index;
        TKRRect rect;
    };
    std::vector<int32_t> selections;
    std::vector<Rect> rects;
};

// Gives left, top, right and bottom separated by spaces, so that a failed comparison prints
// readable rectangles.
std::string Text(const TKRRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
}

class BodyDisplay : public ApplicationTest {
protected:
    // Lays out three slices on a 100 x 100 display. Slices 1 and 2 overlap between 50 and 60 both
    // ways, which the press test relies on; slice 0 lies apart.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRCountedPtrOut<TRecordingDisplay>(&display).AdoptNew(new TRecordingDisplay);
        display->SetSize(TKRPoint(100, 100), false, false);
        display->AddSlice(TKRRect(10, 10, 30, 30), 0);
        display->AddSlice(TKRRect(40, 40, 60, 60), 1);
        display->AddSlice(TKRRect(50, 50, 90, 90), 2);
    }
    void TearDown() override
    {
        // A press can leave drag actions queued in the application that were built with this
        // display, so they are dropped before the display is closed and let go.
        app->DropQueued();
        display->AsPart()->Close();
        display = nullptr;
        ApplicationTest::TearDown();
    }
    // Reads the rectangle back through the display; an index that has no slice gives "none"
    // instead of a rectangle.
    std::string Slice(int32_t index)
    {
        TKRRect r;
        return display->GetSliceRect(index, r) ? Text(r) : "none";
    }
    // A drag from first through the points, as the tracking driver runs it; the action
    // keeps what the slice showed last.
    TQMBodySliceDragAction* Drag(int32_t index, int32_t grab, TKRPoint first,
                                 const std::vector<TKRPoint>& points, bool end = true)
    {
        // The caller takes the returned action over: a test holds it in a unique_ptr or hands it
        // to PerformAction.
        auto* action = new TQMBodySliceDragAction(display, display, index, grab, first);
        TKRPoint previous = first;
        action->TrackMouse(TKFMouseAction::kBegin, first, previous, first, false);
        // The previous point trails one step behind, starting at the press, so each step sees both
        // where the mouse was and where it is.
        for (TKRPoint p : points) {
            action->TrackMouse(TKFMouseAction::kContinue, first, previous, p, true);
            previous = p;
        }
        // With end false the tracking is left open, which lets a test look at the slice while the
        // drag is still showing it.
        if (end)
            action->TrackMouse(TKFMouseAction::kEnd, first, previous, previous, false);
        return action;
    }

    TKRCountedPtr<TRecordingDisplay> display;
};

TEST_F(BodyDisplay, SlicesAreAddedSetAndRemovedWithTheSelectionFollowing)
{
    EXPECT_EQ(display->CountSlices(), 3u);
    // Adding at 1 inserts: the old slice 1 moves to index 2 and the old slice 2 to index 3.
    display->AddSlice(TKRRect(1, 2, 3, 4), 1);
    EXPECT_EQ(Slice(1), "1 2 3 4");
    EXPECT_EQ(Slice(2), "40 40 60 60");
    EXPECT_EQ(Slice(9), "none");

    // Index 3 is now the slice 50 50 90 90. The false keeps the change from being told, hence the
    // empty list below.
    display->SetSelectedSlice(3, false);
    EXPECT_TRUE(display->selections.empty());
    display->RemoveSlice(1);
    EXPECT_EQ(display->GetSelectedSlice(), 2) << "a row above the selection moves it up";
    // Three slices were left, so this takes the last one. The selected index stays 2 although the
    // remaining slices are 0 and 1.
    display->RemoveSlice(2);
    EXPECT_EQ(display->GetSelectedSlice(), 2) << "the selected row itself leaves it";
    // The repeated call selects what is already selected, so one message is recorded and not two.
    display->SetSelectedSlice(0, true);
    display->SetSelectedSlice(0, true);
    EXPECT_EQ(display->selections, (std::vector<int32_t>{0})) << "only a change is told";

    // Two slices remain at this point, so index 7 is refused without a message even though
    // notification is asked for.
    display->SetSliceRect(7, TKRRect(0, 0, 5, 5), true);
    EXPECT_TRUE(display->rects.empty()) << "past the end nothing happens";
    display->SetSliceRect(1, TKRRect(0, 0, 5, 5), true);
    ASSERT_EQ(display->rects.size(), 1u);
    EXPECT_EQ(display->rects[0].index, 1);
    EXPECT_EQ(Text(display->rects[0].rect), "0 0 5 5");
}

TEST_F(BodyDisplay, TheZoomScalesThePartAndMapsPointsBack)
{
    EXPECT_EQ(display->GetZoom(), 1.0f);
    EXPECT_EQ(Text(display->Zoomed(TKRRect(10, 10, 30, 30))), "10 10 30 30");
    display->ZoomIn();
    EXPECT_EQ(display->GetZoom(), 2.0f);
    EXPECT_EQ(Text(display->Zoomed(TKRRect(10, 10, 30, 30))), "20 20 60 60");
    // Without an image the size follows the empty image bounds; give it 200 x 200.
    display->SetSize(TKRPoint(200, 200), false, false);
    // At zoom 2 a point is halved: 15 gives 7.5 and so 8, 14 gives exactly 7.
    EXPECT_EQ(display->ToImage(TKRPoint(15, 14)).x, 8) << "7.5 rounds half up";
    EXPECT_EQ(display->ToImage(TKRPoint(15, 14)).y, 7);
    // The part is 200 wide at zoom 2, so 500 / 2 = 250 is pinned to 100, and -9 is pinned to 0.
    EXPECT_EQ(display->ToImage(TKRPoint(500, -9)).x, 100) << "pinned, the right edge allowed";
    EXPECT_EQ(display->ToImage(TKRPoint(500, -9)).y, 0);
    // Two steps out from 2 pass through 1 and end at one half.
    display->ZoomOut();
    display->ZoomOut();
    EXPECT_EQ(display->GetZoom(), 0.5f);
}

// A corner needs a vertical and a horizontal edge near the point at once. (55, 5) is exactly five
// outside both the right and the top edge and still counts; (49, 30) is near the right edge alone
// and moves; (16, 16) is six from both edges and moves too.
TEST_F(BodyDisplay, TheGrabKindComesFromTheEdgesWithinFivePixels)
{
    const TKRRect r(10, 10, 50, 50);
    struct Case {
        TKRPoint point;
        int32_t grab;
    } cases[] = {
        {TKRPoint(30, 30), QMBodyGrabMove},        {TKRPoint(12, 13), QMBodyGrabTopLeft},
        {TKRPoint(55, 5), QMBodyGrabTopRight},     {TKRPoint(5, 48), QMBodyGrabBottomLeft},
        {TKRPoint(47, 52), QMBodyGrabBottomRight}, {TKRPoint(49, 30), QMBodyGrabMove},
        {TKRPoint(30, 11), QMBodyGrabMove},        {TKRPoint(16, 16), QMBodyGrabMove},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQMBodyPartImageDisplay::GrabKindAt(r, c.point), c.grab)
            << c.point.x << "," << c.point.y;
}

// A move shifts all four sides by the mouse's offset: 15, 15 to 25, 20 adds 10 and 5. A corner
// drag changes only its own two sides, so the top right corner taken to 44, 2 sets the right and
// the top and keeps left 10 and bottom 30.
TEST_F(BodyDisplay, AMoveAndEachCornerDrag)
{
    struct Case {
        int32_t grab;
        TKRPoint first;
        TKRPoint to;
        const char* result;
    } cases[] = {
        {QMBodyGrabMove, TKRPoint(15, 15), TKRPoint(25, 20), "20 15 40 35"},
        {QMBodyGrabTopLeft, TKRPoint(10, 10), TKRPoint(4, 6), "4 6 30 30"},
        {QMBodyGrabTopRight, TKRPoint(30, 10), TKRPoint(44, 2), "10 2 44 30"},
        {QMBodyGrabBottomLeft, TKRPoint(10, 30), TKRPoint(0, 70), "0 10 30 70"},
        {QMBodyGrabBottomRight, TKRPoint(30, 30), TKRPoint(33, 34), "10 10 33 34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grab);
        // The case before ended with DoIt, so the slice is put back first, without a message.
        display->SetSliceRect(0, TKRRect(10, 10, 30, 30), false);
        std::unique_ptr<TQMBodySliceDragAction> action(Drag(0, c.grab, c.first, {c.to}, false));
        EXPECT_EQ(Slice(0), c.result) << "shown while dragging";
        TKRPoint first = c.first, previous = c.to;
        // The release restores the slice and leaves the new rectangle in the action. The drag
        // itself is thus only a preview; DoIt makes the change.
        action->TrackMouse(TKFMouseAction::kEnd, first, previous, previous, false);
        EXPECT_EQ(Slice(0), "10 10 30 30") << "given back at the end";
        EXPECT_EQ(Text(action->GetKept()), c.result);
        // Emptied here so that the single message counted below can only come from DoIt.
        display->rects.clear();
        action->DoIt();
        EXPECT_EQ(Slice(0), c.result);
        ASSERT_EQ(display->rects.size(), 1u) << "performed with notification";
        EXPECT_EQ(Text(display->rects[0].rect), c.result);
        // DoIt exchanges the two rectangles: the slice takes the kept one and the action keeps the
        // old one.
        EXPECT_EQ(Text(action->GetKept()), "10 10 30 30") << "kept for Undo";
    }
}

// From corner 30, 30 the point 20, 20 is taken. 8, 25 would put the right side left of 10, and 15,
// 10 would give a height of zero, so both are refused. 12, 25 leaves 2 x 15 and is taken again.
TEST_F(BodyDisplay, ACornerPastTheOppositeOneIsRefusedUntilTheSizeIsPositive)
{
    std::unique_ptr<TQMBodySliceDragAction> action(
        Drag(0, QMBodyGrabBottomRight, TKRPoint(30, 30),
             {TKRPoint(20, 20), TKRPoint(8, 25), TKRPoint(15, 10), TKRPoint(12, 25)}));
    EXPECT_EQ(Text(action->GetKept()), "10 10 12 25");
    // The slice is 40 40 60 60: a left side at 60 makes the width zero and 70, 70 lies past the
    // opposite corner, so no step is accepted.
    std::unique_ptr<TQMBodySliceDragAction> refused(
        Drag(1, QMBodyGrabTopLeft, TKRPoint(40, 40), {TKRPoint(60, 45), TKRPoint(70, 70)}));
    EXPECT_EQ(Text(refused->GetKept()), "40 40 60 60") << "never positive: unchanged";
}

// The drag moves by -5, -2. Undo and Redo are the same exchange run again, so each puts back what
// the other replaced.
TEST_F(BodyDisplay, UndoAndRedoExchangeTheRectangle)
{
    std::unique_ptr<TQMBodySliceDragAction> action(
        Drag(2, QMBodyGrabMove, TKRPoint(60, 60), {TKRPoint(55, 58)}));
    action->DoIt();
    EXPECT_EQ(Slice(2), "45 48 85 88");
    // Drops the message from DoIt, leaving one for Undo and one for Redo.
    display->rects.clear();
    action->Undo();
    EXPECT_EQ(Slice(2), "50 50 90 90");
    action->Redo();
    EXPECT_EQ(Slice(2), "45 48 85 88");
    ASSERT_EQ(display->rects.size(), 2u) << "each told to the window";
    EXPECT_EQ(Text(display->rects[0].rect), "50 50 90 90");
    EXPECT_EQ(display->rects[1].index, 2);
}

TEST_F(BodyDisplay, APressChoosesTheLastSliceUnderItAndGrabsACorner)
{
    display->SetSelectedSlice(0, false);
    // With the application next in the chain, the drag started by a press ends up in its deferred
    // actions, where the test can find it.
    display->SetNextResponder(app.Get());
    TKFFlagPair result;
    // 55, 55 lies in slices 1 and 2 and in neither case in the selected slice 0, so list order
    // decides. It is five from the left and top of slice 2, which makes it a top left grab.
    display->HandleMouseDown(result, TKRPoint(55, 55), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(display->GetSelectedSlice(), 2) << "the last one in list order";
    EXPECT_EQ(display->selections, (std::vector<int32_t>{2}));
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    auto* drag = dynamic_cast<TQMBodySliceDragAction*>(app->fDeferredActions[0]);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetIndex(), 2);
    EXPECT_EQ(drag->GetGrab(), QMBodyGrabTopLeft);
    EXPECT_EQ(drag->GetCommand(), QMBodySliceDragCommand);
    // Clears the first drag from the queue before more presses follow.
    app->DropQueued();

    // Inside the selected slice it stays chosen; outside every slice too.
    display->HandleMouseDown(result, TKRPoint(45, 45), nullptr);
    EXPECT_EQ(display->GetSelectedSlice(), 1);
    // The same point chose slice 2 before. Now slice 1 is selected and contains it, and the
    // selected slice goes before list order.
    display->HandleMouseDown(result, TKRPoint(55, 55), nullptr);
    EXPECT_EQ(display->GetSelectedSlice(), 1) << "inside the selected one";
    display->HandleMouseDown(result, TKRPoint(95, 5), nullptr);
    EXPECT_EQ(display->GetSelectedSlice(), 1);
    // Four presses but two changes: the press within the selection and the one outside the slices
    // send nothing.
    EXPECT_EQ(display->selections, (std::vector<int32_t>{2, 1}));
}

TEST_F(BodyDisplay, FramesCornersAndNumbersAreDrawnTheSelectedInRed)
{
    display->SetSelectedSlice(1, false);
    KRRecordingContext context;
    display->DrawContent(&context, TKRRect(0, 0, 100, 100));
    EXPECT_EQ(context.CallsNamed("FrameRect"),
              (std::vector<std::string>{"FrameRect([10 10 30 30])", "FrameRect([40 40 60 60])",
                                        "FrameRect([50 50 90 90])"}));
    const std::vector<std::string> fills = context.CallsNamed("FillRectWithColor");
    // Three slices with four corner squares each. Fill 0 is the first corner of slice 0, and fill
    // 7 the fourth corner, bottom right, of the selected slice 1.
    ASSERT_EQ(fills.size(), 12u);
    EXPECT_EQ(fills[0], "FillRectWithColor([10 10 15 15], rgb(0000,0000,0000))");
    EXPECT_EQ(fills[7], "FillRectWithColor([55 55 60 60], rgb(ffff,0000,0000))");
    const std::vector<std::string> texts = context.CallsNamed("DrawTextInRect");
    ASSERT_EQ(texts.size(), 3u);
    // The number drawn is the index plus one, so slice 2 shows 3.
    EXPECT_EQ(texts[2], "DrawTextInRect([50 50 90 90], \"3\", 2, 4)");

    context.ClearCalls();
    // The update ends at 35: slice 0 reaches into it, while slices 1 and 2 start at 40 and 50.
    display->DrawContent(&context, TKRRect(0, 0, 35, 35));
    EXPECT_EQ(context.Count("FrameRect"), 1) << "only the slices the update meets";
}

TEST_F(BodyDisplay, DisconnectClearsTheDrags)
{
    // The drag goes to PerformAction rather than into a unique_ptr, and lands in the display's own
    // history.
    display->PerformAction(Drag(0, QMBodyGrabMove, TKRPoint(15, 15), {TKRPoint(18, 15)}));
    EXPECT_EQ(Slice(0), "13 10 33 30");
    ASSERT_EQ(display->CountHistory(), 1u) << "without a window the part keeps its drags";
    display->Disconnect();
    EXPECT_EQ(display->CountHistory(), 0u);
}

} // namespace qmbodypartimagedisplaytest
