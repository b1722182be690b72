// Resizing by a handle under the scripted mouse, and the arrow keys' nudges and grows:
// one undo step per drag, keys joined while they follow within the join time, parts
// inside a selected container left to it, sticky edges given back.
#include "QMVisualEditorTestSupport.h"
#include "editors/visual/QMPartBoundsActions.h"
#include "windows/KFWindoidPart.h"

namespace qmwindowparteditorboundstest {

using namespace qmtest;

// The text form "[left top right bottom]" is measured in the parent, so a part whose container
// moves keeps the same text.
std::string Bounds(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return KRRecordingContext::Text(r);
}

// Each helper ends with Perform, so a test can check bounds and history straight after the call.
class VisualBounds : public VisualEditorFixture {
protected:
    // The handle of the part pressed and dragged over the points (edited root's
    // coordinates), then released; false when no tracker was posted.
    bool DragHandle(int32_t id, int32_t handle, const TKRPoint& press,
                    const std::vector<TKRPoint>& path)
    {
        // Starting the tracking only posts a tracker among the deferred actions; the drag itself
        // runs when that tracker is dispatched below.
        window->StartResizeTracking(Part(id), handle, InWindow(press));
        if (app->fDeferredActions.GetCount() != 1)
            return false;
        auto* tracker = dynamic_cast<QMResizeTracker*>(app->fDeferredActions[0]);
        if (!tracker)
            return false;
        // The tracker is taken off the list because it is dispatched by hand here and must not
        // still be waiting when Perform runs.
        app->fDeferredActions.RemoveElements(0, 1);
        // The read counters go back to zero with each new script, since one test may drag several
        // times with the same pump.
        pump.input.buttonReads = pump.input.positionReads = 0;
        // One "button down" answer goes with each point, and the release comes when they run out.
        // An empty path is therefore a press released at once.
        pump.input.buttons.assign(path.size(), true);
        pump.input.positions.clear();
        for (const TKRPoint& p : path)
            pump.input.positions.push_back(Screen(p));
        tracker->Dispatch();
        Perform();
        return true;
    }
    void Command(int32_t command)
    {
        window->DoCommand(command);
        Perform();
    }
    // A command-arrow key at the time stamp.
    void Key(int16_t character, uint32_t time, bool shift = false)
    {
        TKRPlatformEvent event;
        event.character = character;
        event.time = time;
        event.modifiers.shift = shift;
        EXPECT_TRUE(window->HandleCommandKey(&event));
        Perform();
    }
};

// The character codes that the right and down arrow keys send on the classic Mac OS.
constexpr int16_t kRight = 29;
constexpr int16_t kDown = 31;

TEST_F(VisualBounds, TheTopLeftHandleGrowsThePartAndOneUndoTakesItBack)
{
    Select({12});
    ASSERT_EQ(Bounds(Part(12)), "[50 40 130 60]");
    // The corner goes from (50, 40) to (40, 30), so left and top each drop by 10 while right and
    // bottom stay at 130 and 60.
    ASSERT_TRUE(
        DragHandle(12, QMHandleTopLeft, TKRPoint(50, 40), {TKRPoint(46, 36), TKRPoint(40, 30)}));
    EXPECT_EQ(Bounds(Part(12)), "[40 30 130 60]");
    // The path had two points, yet the history holds one step: the drag is recorded as a whole and
    // not point by point.
    ASSERT_EQ(window->CountHistory(), 1u);
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMResizePartsCommand);
    Command(KFUndoCommand);
    EXPECT_EQ(Bounds(Part(12)), "[50 40 130 60]");
    Command(KFRedoCommand);
    EXPECT_EQ(Bounds(Part(12)), "[40 30 130 60]");
}

// Through the mouse as a person drags: the press lands in the window's coordinates, the
// window stands away from the tree's corner, and a handle must still be found as a handle.
TEST_F(VisualBounds, ACornerHandleDraggedByTheMouseResizesAndKeepsTheOrigin)
{
    Select({12});
    // The presses lie a little inside the part, and that offset is not kept: the corner lands on
    // the release point itself. A press at (128, 58) released at (160, 80) gives right 160, where
    // keeping the offset would give 162.
    const struct {
        int32_t handle;
        TKRPoint press, release;
        const char* bounds;
    } rows[] = {
        // The dragged corner follows the mouse: from (128, 58) by (+32, +22) puts the
        // bottom-right corner 30 and 20 further.
        {QMHandleBottomRight, {128, 58}, {160, 80}, "[50 40 160 80]"},
        {QMHandleTopRight, {128, 42}, {158, 40}, "[50 40 158 60]"},
        {QMHandleTopLeft, {51, 41}, {41, 31}, "[41 31 130 60]"},
        {QMHandleBottomLeft, {52, 57}, {52, 77}, "[52 40 130 77]"},
    };
    for (const auto& row : rows) {
        // The press: beyond the slop at once, so that tracking starts.
        pump.input.buttonReads = pump.input.positionReads = 0;
        pump.input.buttons.assign(1, true);
        pump.input.positions = {Screen(TKRPoint(row.press.x + 3, row.press.y + 3))};
        TKRPlatformEvent event;
        event.clickCount = 1;
        TKFFlagPair result;
        // The press goes through the window's own mouse handling and not through
        // StartResizeTracking, so finding the handle under the point is tested too.
        window->DispatchMouseDown(result, InWindow(row.press), &event);
        EXPECT_TRUE(result.IsHandled());
        ASSERT_EQ(app->fDeferredActions.GetCount(), 1u) << row.bounds;
        auto* tracker = dynamic_cast<QMResizeTracker*>(app->fDeferredActions[0]);
        // The cast tells a resize from a move: either may be posted as a deferred action, but only
        // a QMResizeTracker shows that the handle was found.
        ASSERT_NE(tracker, nullptr) << row.bounds << ": the press moved the part instead";
        app->fDeferredActions.RemoveElements(0, 1);
        // A second script, for the drag itself; the first one only served the press and its slop
        // check.
        pump.input.buttonReads = pump.input.positionReads = 0;
        pump.input.buttons.assign(1, true);
        pump.input.positions = {Screen(row.release)};
        tracker->Dispatch();
        Perform();
        EXPECT_EQ(Bounds(Part(12)), row.bounds);
        EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMResizePartsCommand);
        Command(KFUndoCommand);
        // Each row's expected bounds are reckoned from the starting ones, so a failed undo stops
        // the test here before it can spoil the rows that follow.
        ASSERT_EQ(Bounds(Part(12)), "[50 40 130 60]");
    }
}

TEST_F(VisualBounds, TwoSelectedPartsChangeAtTheSameCorner)
{
    Select({11, 12});
    // The handle of part 12 moves by (+5, +7), and part 11 takes the same change at its own
    // corner: 90 becomes 95 and 30 becomes 37. One undo takes back both.
    ASSERT_TRUE(DragHandle(12, QMHandleBottomRight, TKRPoint(130, 60), {TKRPoint(135, 67)}));
    EXPECT_EQ(Bounds(Part(12)), "[50 40 135 67]");
    EXPECT_EQ(Bounds(Part(11)), "[10 10 95 37]");
    Command(KFUndoCommand);
    EXPECT_EQ(Bounds(Part(11)), "[10 10 90 30]");
    EXPECT_EQ(Bounds(Part(12)), "[50 40 130 60]");
}

TEST_F(VisualBounds, AReleaseWithoutAChangeStillRecordsTheResize)
{
    Select({12});
    // With no points in the path the button already reads as up, so the bounds stay as they were,
    // and still one step is recorded.
    ASSERT_TRUE(DragHandle(12, QMHandleTopRight, TKRPoint(128, 41), {}));
    EXPECT_EQ(Bounds(Part(12)), "[50 40 130 60]");
    EXPECT_EQ(window->CountHistory(), 1u);
}

TEST_F(VisualBounds, ASelectedChildOfASelectedContainerIsLeftToIt)
{
    Select({13, 14});
    // Part 14 is measured inside its parent, so this text must hold throughout. If the nudge were
    // applied to it as well as to part 13, it would shift by 1 here.
    const std::string inner = Bounds(Part(14));
    Key(kRight, 100);
    EXPECT_EQ(Bounds(Part(13)), "[11 80 151 140]");
    EXPECT_EQ(Bounds(Part(14)), inner);
    // The press is at the corner as it stands after the nudge, (151, 140).
    ASSERT_TRUE(DragHandle(13, QMHandleBottomRight, TKRPoint(151, 140), {TKRPoint(161, 150)}));
    EXPECT_EQ(Bounds(Part(13)), "[11 80 161 150]");
    EXPECT_EQ(Bounds(Part(14)), inner);
    Command(KFUndoCommand);
    Command(KFRedoCommand);
    EXPECT_EQ(Bounds(Part(14)), inner) << "redone as it was tracked";
}

TEST_F(VisualBounds, KeysWithinTheJoinTimeAreOneStep)
{
    Select({11});
    Key(kRight, 1000);
    Key(kRight, 1010);
    // The gap counts from the key before, not from the first one: this key comes one tick inside
    // the limit after 1010, though more than the join time after 1000.
    Key(kRight, 1010 + QMKeyStepJoinTicks - 1);
    EXPECT_EQ(Bounds(Part(11)), "[13 10 93 30]");
    ASSERT_EQ(window->CountHistory(), 1u);
    auto* step = dynamic_cast<QMKeyStepAction*>(window->GetUndoAction());
    ASSERT_NE(step, nullptr);
    // The joined step adds up its keys: three nudges of 1 make a delta of 3, which one undo takes
    // back.
    EXPECT_EQ(step->GetDelta().x, 3);
    Command(KFUndoCommand);
    EXPECT_EQ(Bounds(Part(11)), "[10 10 90 30]");
    Command(KFRedoCommand);
    EXPECT_EQ(Bounds(Part(11)), "[13 10 93 30]");
}

TEST_F(VisualBounds, AGapAnotherKindOrAnotherSelectionStartsANewStep)
{
    Select({11});
    // The steps column is the running history count, so a repeated number means that the key
    // joined the step before it. A gap of exactly the join time no longer joins, while a change of
    // direction alone still does.
    const struct {
        int16_t key;
        uint32_t time;
        bool shift;
        uint32_t steps;
        const char* bounds;
    } rows[] = {
        {kRight, 1000, false, 1, "[11 10 91 30]"},
        // The join time after the last key, though long before minutes pass.
        {kRight, 1000 + QMKeyStepJoinTicks, false, 2, "[12 10 92 30]"},
        {kDown, 1000 + QMKeyStepJoinTicks + 1, false, 2, "[12 11 92 31]"},
        // Shift grows: another kind of step.
        {kRight, 1300, true, 3, "[12 11 93 31]"},
        {kDown, 1301, true, 3, "[12 11 93 32]"},
        {kRight, 1302, false, 4, "[13 11 94 32]"},
        // An earlier time stamp never joins.
        {kRight, 900, false, 5, "[14 11 95 32]"},
    };
    for (const auto& row : rows) {
        Key(row.key, row.time, row.shift);
        EXPECT_EQ(window->CountHistory(), row.steps) << row.time;
        EXPECT_EQ(Bounds(Part(11)), row.bounds) << row.time;
    }
    // Another selection: its own step, so that undoing either moves its own parts.
    Select({12});
    // Only 3 ticks after the last key at 900, so the time alone would let it join; the other
    // selection is what starts step 6.
    Key(kRight, 903);
    EXPECT_EQ(window->CountHistory(), 6u);
    Command(KFUndoCommand);
    EXPECT_EQ(Bounds(Part(12)), "[50 40 130 60]");
    EXPECT_EQ(Bounds(Part(11)), "[14 11 95 32]");
}

TEST_F(VisualBounds, AGrowOfAStickyPartKeepsItsSizeAndItsFlag)
{
    TKFConstraints sticky;
    sticky.stickRight = 1;
    Part(11)->SetConstraints(sticky);
    Select({11});
    // Two grows one tick apart join, so the single undo below restores both width and height.
    Key(kRight, 10, true);
    Key(kDown, 11, true);
    EXPECT_EQ(Bounds(Part(11)), "[10 10 91 31]");
    EXPECT_EQ(Part(11)->GetPartInfo().constraints.stickRight, 1);
    Command(KFUndoCommand);
    EXPECT_EQ(Bounds(Part(11)), "[10 10 90 30]");
    EXPECT_EQ(Part(11)->GetPartInfo().constraints.stickRight, 1);
    // The drag must give the sticky flag back just as the keys did.
    ASSERT_TRUE(DragHandle(11, QMHandleBottomRight, TKRPoint(90, 30), {TKRPoint(100, 30)}));
    EXPECT_EQ(Bounds(Part(11)), "[10 10 100 30]");
    EXPECT_EQ(Part(11)->GetPartInfo().constraints.stickRight, 1);
}

// A 'Wind' whose root is a 200 x 120 window.
class VisualWindowRootBounds : public QMEditorRoundTrip {
protected:
    QMOwnPartKinds kinds;
    static std::string WindowRecord()
    {
        TKRWindowInfo info;
        info.bounds = TKRRect(0, 0, 200, 120);
        // Limits of its own below the editor's: the 6 x 6 floor is the editor's.
        info.resizeLimits = TKRRect(1, 1, 32767, 32767);
        TKRCountedPtr<TKFWindoidPart> windoid;
        TKFWindoidPart::Create(windoid, info, KFWindoidKindDocument);
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, windoid.Get());
        windoid->Close();
        // Built from a pointer and a length, because the stream's bytes are not a terminated
        // string.
        std::string record(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
        const std::string from = "ClsN \"TKFWindoidPart\"";
        // The windoid's record is turned into a window's by changing the class name in its text.
        // Were the name not found, replace would throw and the test would fail here.
        record.replace(record.find(from), from.size(), "ClsN \"TKFWindow\"");
        return record;
    }
    // A window point of the part's root coordinates.
    TKRPoint InWindow(TKFLeafPart* part, TKRPoint p)
    {
        // The conversions change the point in place and must run in this order: root to part, part
        // to screen, screen to the editor's window.
        part->RootToLocalPoint(p);
        part->LocalToScreenPoint(p);
        window->ScreenToLocalPoint(p);
        return p;
    }
    TQMWindowPartEditorInterface* window = nullptr;
};

TEST_F(VisualWindowRootBounds, AWindowDraggedUnderSixWideKeepsItsLastAcceptedSize)
{
    ResourceFileBuilder b;
    const std::string record = WindowRecord();
    b.Add(records::Code("Wind"), 128, Bytes(record.begin(), record.end()));
    ASSERT_NE(OpenFile(b), nullptr);
    QMEditor* editor = OpenEditor(records::Code("Wind"), 128);
    ASSERT_NE(editor, nullptr);
    window = EditorWindow<TQMWindowPartEditorInterface>(editor);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->RootWasDesktopWindow());
    TKFLeafPart* root = window->GetEditedRoot();
    QMPartSelection s;
    s.Add(QMSelectionEntry(root));
    window->SetSelection(s);
    TKRRect r;
    root->GetBoundsInRoot(r);
    TKRPoint size;
    root->GetSize(size);
    ASSERT_EQ(size.x, r.right - r.left);
    window->StartResizeTracking(root, QMHandleBottomRight,
                                InWindow(root, TKRPoint(r.right, r.bottom)));
    ASSERT_EQ(app->fDeferredActions.GetCount(), 1u);
    auto* tracker = dynamic_cast<QMResizeTracker*>(app->fDeferredActions[0]);
    ASSERT_NE(tracker, nullptr);
    app->fDeferredActions.RemoveElements(0, 1);
    // The bottom-right handle leaves the left edge alone, so these points ask for widths of 10, 5
    // and 2 at an unchanged height.
    const std::vector<TKRPoint> path = {TKRPoint(r.left + 10, r.bottom),
                                        TKRPoint(r.left + 5, r.bottom),
                                        TKRPoint(r.left + 2, r.bottom)};
    pump.input.buttonReads = pump.input.positionReads = 0;
    pump.input.buttons.assign(path.size(), true);
    pump.input.positions.clear();
    for (const TKRPoint& p : path) {
        TKRPoint screen = InWindow(root, p);
        // The pump gives mouse positions in screen coordinates, so the window point is converted
        // once more.
        window->LocalToScreenPoint(screen);
        pump.input.positions.push_back(screen);
    }
    tracker->Dispatch();
    Perform();
    root->GetSize(size);
    // Widths under the floor of 6 are refused, not rounded up to it: the result is 10, the last
    // accepted width, and not 6.
    EXPECT_EQ(size.x, 10) << "5 and 2 wide were refused";
    EXPECT_EQ(size.y, r.bottom - r.top);
    KFDispatchCommand(window, KFUndoCommand);
    Perform();
    root->GetSize(size);
    EXPECT_EQ(size.x, r.right - r.left);
    CloseDocument();
}

} // namespace qmwindowparteditorboundstest
