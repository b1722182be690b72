// Editing a curve through the editor's tree in a window: clicks and drags on the
// display run through the application's loop with the mouse read from a script, the
// tool chosen on the tool bar (move, add, delete, convert); the keys that delete;
// 'Smoo' and the linear flag; binding the editor and what it reports to the button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KRException.h"
#include "TKRAAGraphicContext.h"
#include "parts/KFSchemeColor.h"
#include "support/KFCurveEditorResources.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace kfcurveeditingtest {

using kfcurve::Describe;
using kfcurve::MakeCurve;
using V = TKRVector3f;

// Counts the value changes the button reports to its listeners.
class ChangeCounter : public TKFResponder {
public:
    static TKRCountedPtr<ChangeCounter> Make()
    {
        TKRCountedPtr<ChangeCounter> c;
        TKRCountedPtrOut<ChangeCounter>(&c).AdoptNew(new ChangeCounter);
        return c;
    }
    using TKFResponder::HandleMessage;
    // Sums only value-changed messages and ignores every other code, so a test can compare the
    // exact number of reports. The bool from the comparison adds 0 or 1.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        changes += code == KFPartMessageValueChanged;
        return 0;
    }
    int changes = 0;
};

bool Checked(TKFCheckboxPart* box)
{
    // The byte starts as 0xFF, so a false result can only come from GetValue having written a
    // zero.
    uint8_t on = 0xFF;
    box->GetValue(&on, KFValueTypeBool);
    return on != 0;
}

// A window at (100, 50) on the screen holding the editor's tree at its origin, the
// button bound to it: a point (x, y) of the display is (130 + x, 60 + y) on the screen.
class CurveEditing : public ApplicationTest {
protected:
    // The order matters: the resources must be open before the record is read into a tree, and the
    // parts are looked up before the button is bound to the editor.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        kfcurve::AddToolResources(b);
        OpenResources(b);
        KFFakeWindowPart::Create(fWindow, TKRPoint(400, 400));
        fWindow->Adopted()->client = TKRRect(100, 50, 500, 450);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        // One recording context serves both as the window's context and as the adopted window's
        // screen.
        fWindow->context = fContext;
        fWindow->Adopted()->screen = fContext;
        fTree = KFReadPartRecord(kfcurve::EditorRecord());
        ASSERT_TRUE(fTree);
        fWindow->AddChild(fTree);
        editor = dynamic_cast<TKFCurveEditorPart*>(fTree->FindPartByIDPtr(KFCode("edit"), nullptr));
        display =
            dynamic_cast<TKFCurveDisplayPart*>(fTree->FindPartByIDPtr(KFCode("disp"), nullptr));
        toolbar = dynamic_cast<TKFToolbarPart*>(fTree->FindPartByIDPtr(KFCode("Tool"), nullptr));
        smooth = dynamic_cast<TKFCheckboxPart*>(fTree->FindPartByIDPtr(KFCode("Smoo"), nullptr));
        ASSERT_TRUE(editor && display && toolbar && smooth);
        // On the 240 by 240 display x = 0 to 1 covers columns 20 to 220 and y = 0 to 1 rows 220 to
        // 20, 200 pixels each way. The three points therefore sit near (20, 180), (120, 120) and
        // (220, 59), and the pixel literals in the tests rest on that.
        MakeCurve(curve, {V(0, 0.2f, 0), V(0.5f, 0.5f, 0), V(1, 0.8f, 0)});
        TKFCurvePart::Create(button);
        button->SetCurve(&curve);
        counter = ChangeCounter::Make();
        button->AddListener(counter);
        editor->AttachCurvePart(button);
        // Binding can itself report a change, as it does for a linear curve, so the count is
        // cleared last and each test starts at zero.
        counter->changes = 0;
    }
    // The listener comes off before the button closes, and the window closes before the
    // application fixture is torn down beneath it.
    void TearDown() override
    {
        button->RemoveListener(counter);
        button->Close();
        fWindow->Close();
        fWindow = nullptr;
        ApplicationTest::TearDown();
    }

    // The ASSERT leaves only this helper when it fails; the calling test goes on with whatever
    // tool is selected.
    void Use(int32_t tool)
    {
        EXPECT_TRUE(toolbar->TrySelectCommand(tool));
        ASSERT_EQ(toolbar->GetSelectedCommand(), tool);
    }
    static TKRPoint Screen(const TKRPoint& p) { return TKRPoint(130 + p.x, 60 + p.y); }
    // Presses at the display's point, moves through the path with the button held and
    // lets go at the last point; the loop runs what the click posted.
    void Drag(const TKRPoint& from, const std::vector<TKRPoint>& path)
    {
        // An empty path yields one position, the press point itself. A click is thus a drag with
        // an offset of zero and runs through the same tracking.
        std::vector<TKRPoint> screen;
        for (const TKRPoint& p : path)
            screen.push_back(Screen(p));
        if (screen.empty())
            screen.push_back(Screen(from));
        // One "held" reading is scripted for each mouse position, and the read counter goes back
        // to zero so that every drag starts at the beginning of its own script.
        fPump.input.buttons.assign(screen.size(), true);
        fPump.input.buttonReads = 0;
        fPump.input.positions = screen;
        TKFFlagPair result;
        // The press is given in the tree's coordinates, where the display starts at (30, 10),
        // while the scripted positions are in screen coordinates. Display point (120, 120) is
        // pressed at (150, 130) and read back as (250, 180). Both offsets must change together if
        // the layout moves.
        fTree->DispatchMouseDown(result, TKRPoint(30 + from.x, 10 + from.y), nullptr);
        // The press counts as handled even when it hits no point, so this holds for clicks on
        // empty areas too.
        EXPECT_TRUE(result.IsHandled());
        app->RunEventLoop();
        // An empty queue shows that the posted tracking ran to its end here and cannot spill into
        // the next step of the test.
        EXPECT_EQ(app->CountDeferredActions(), 0u);
    }
    void Click(const TKRPoint& at) { Drag(at, {}); }
    // Asks the display for the mapping instead of computing it, so the result carries the
    // display's own rounding to whole pixels: y = 0.8 gives row 59, not 60.
    TKRPoint PixelOf(uint32_t index)
    {
        display->Layout();
        const TKRVector3f& at = curve.GetPoint(index)->GetLocation();
        return TKRPoint(display->XToPixel(at.x), display->YToPixel(at.y));
    }
    // Hands the key straight to the editor, without going through the window or the loop. The
    // result tells whether the editor took the key, not whether a point was removed.
    bool Key(int16_t character)
    {
        TKRPlatformEvent key;
        key.character = character;
        return editor->HandleCommandKey(&key);
    }

    KFScriptedPump fPump;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<TKFLeafPart> fTree;
    // These four are plain pointers to parts inside fTree, which owns them; they must not be used
    // once the tree is gone.
    TKFCurveEditorPart* editor = nullptr;
    TKFCurveDisplayPart* display = nullptr;
    TKFToolbarPart* toolbar = nullptr;
    TKFCheckboxPart* smooth = nullptr;
    // The button is given this curve's address. Members are destroyed in reverse order, so
    // declaring the curve before the button lets it outlive the button.
    TKRCurve curve;
    TKRCountedPtr<TKFCurvePart> button;
    TKRCountedPtr<ChangeCounter> counter;
};

// ---- binding

TEST_F(CurveEditing, TheEditorBindsTheDisplayTheToolBarAndSmooth)
{
    EXPECT_EQ(editor->GetCurve(), &curve);
    EXPECT_EQ(editor->GetCurvePart(), button.Get());
    EXPECT_EQ(editor->GetDisplay(), display);
    EXPECT_EQ(display->GetCurve(), &curve);
    EXPECT_EQ(display->GetToolbar(), static_cast<IKFToolbarPart*>(toolbar));
    EXPECT_TRUE(Checked(smooth));
    EXPECT_EQ(toolbar->GetSelectedCommand(), KFCurveToolMove) << "the first mode tool";

    // A linear curve unticks "smooth", which is reported as the button's change.
    curve.SetLinear(true);
    // Attaching the same button again needs no Disconnect first, and it brings the check box into
    // line with the flag.
    editor->AttachCurvePart(button);
    EXPECT_FALSE(Checked(smooth));
    EXPECT_TRUE(curve.IsLinear());
    EXPECT_EQ(counter->changes, 1);

    editor->Disconnect();
    EXPECT_EQ(editor->GetCurve(), nullptr);
    EXPECT_EQ(editor->GetCurvePart(), nullptr);
    EXPECT_EQ(editor->GetDisplay(), nullptr);
}

TEST_F(CurveEditing, BindingWithoutAButtonOrWithoutAToolBarRaises)
{
    KRErr code = KRNoErr;
    std::string source;
    auto attempt = [&](TKFCurveEditorPart* part, TKFCurvePart* with) {
        code = KRNoErr;
        try {
            part->AttachCurvePart(with);
        } catch (const TKRException& e) {
            code = e.GetCode();
            // The source file may be null, and building a std::string from a null pointer is
            // undefined, so null becomes an empty string.
            source = e.GetSourceFile() ? e.GetSourceFile() : "";
        }
    };
    attempt(editor, nullptr);
    EXPECT_EQ(code, KRErrBadParameter);
    EXPECT_EQ(source, "krf/KFCurvePart");

    // A 'Tool' that is no tool bar, and none at all; a display deeper than a child is
    // not the editor's.
    for (bool withTool : {true, false}) {
        TKRCountedPtr<TKFCurveEditorPart> bare;
        TKFCurveEditorPart::Create(bare);
        TKRCountedPtr<TKFNodePart> holder =
            kfcurve::AddPart<TKFNodePart>(bare, KFCode("hold"), TKRRect(0, 0, 10, 10));
        TKRCountedPtr<TKFCurveDisplayPart> deep =
            kfcurve::AddPart<TKFCurveDisplayPart>(holder, KFCode("disp"), TKRRect(0, 0, 9, 9));
        if (withTool)
            kfcurve::AddPart<TKFNodePart>(bare, KFCode("Tool"), TKRRect(0, 0, 10, 10));
        attempt(bare, button);
        EXPECT_EQ(code, KRErrBadParameter) << withTool;
        EXPECT_EQ(source, "krf/KFCurvePart");
        // A failed binding must leave nothing half done: the editor keeps no display and the
        // nested display gets no curve.
        EXPECT_EQ(bare->GetDisplay(), nullptr);
        EXPECT_EQ(deep->GetCurve(), nullptr);
        bare->Close();
    }
}

// ---- the move tool

TEST_F(CurveEditing, MovingAPointKeepsItBetweenItsNeighboursAndInTheRange)
{
    // A target's offset from the point's pixel, divided by 200, is added to the old location and
    // then limited. Dragging the middle point from (120, 120) to (250, 100) gives x = 0.5 + 0.65 =
    // 1.15, held at 1, and y = 0.5 + 0.1 = 0.6. To (130, 239) gives y = 0.5 - 0.595, held at 0.
    const struct {
        const char* name;
        uint32_t index;
        TKRPoint to;
        float x, y;
    } cases[] = {
        {"an end point moves in y only", 0, TKRPoint(60, 150), 0.0f, 0.35f},
        // 0.8 lies on row 59.
        {"the last one too", 2, TKRPoint(150, 39), 1.0f, 0.9f},
        {"an interior point stops at the next point's x", 1, TKRPoint(250, 100), 1.0f, 0.6f},
        {"and at the previous one's", 1, TKRPoint(0, 120), 0.0f, 0.5f},
        {"above the range it stays at 1", 1, TKRPoint(120, 0), 0.5f, 1.0f},
        {"below it at 0", 1, TKRPoint(130, 239), 0.55f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refills the same curve object, so the button and display stay bound and each case starts
        // from the same points.
        MakeCurve(curve, {V(0, 0.2f, 0), V(0.5f, 0.5f, 0), V(1, 0.8f, 0)});
        Use(KFCurveToolMove);
        const TKRPoint from = PixelOf(c.index);
        // Through a point half way: only the total offset counts.
        const TKRPoint half((from.x + c.to.x) / 2, (from.y + c.to.y) / 2);
        counter->changes = 0;
        Drag(from, {half, c.to});
        EXPECT_EQ(display->GetSelected(), int32_t(c.index));
        const TKRVector3f& at = curve.GetPoint(c.index)->GetLocation();
        EXPECT_NEAR(at.x, c.x, 1e-6);
        EXPECT_NEAR(at.y, c.y, 1e-6);
        EXPECT_EQ(at.z, 0.0f);
        EXPECT_EQ(counter->changes, 1) << "one change at the end, through the editor";
        // The handles follow the gaps, and both segments were sampled anew.
        const TKRCurveData& point = *curve.GetPoint(c.index);
        if (c.index > 0) {
            const TKRCurveData& before = *curve.GetPoint(c.index - 1);
            const float gap = at.x - before.GetLocation().x;
            // A handle's length is half the gap divided by its direction's |x| plus 0.1. These
            // handles are horizontal, which makes the divisor 1.1; a gap of 0.5 gives about 0.227.
            EXPECT_FLOAT_EQ(point.GetPrevLength(), 0.5f * gap / 1.1f);
            EXPECT_FLOAT_EQ(before.GetNextLength(), 0.5f * gap / 1.1f);
            const TKRValueArray<TKRVector3f>& samples = before.GetSamplePositions();
            ASSERT_GT(samples.GetCount(), 0u);
            // A segment's first sample is its starting point, so an exact match after an end or
            // interior point moved shows that the samples belong to the present locations.
            EXPECT_TRUE(samples[0].IsEqual(before.GetLocation(), 0));
        }
        if (c.index + 1 < curve.CountPoints()) {
            // When the point was stopped at x = 1 this gap is 0 and so is the handle's length, yet
            // the segment must still hold samples.
            const float gap = curve.GetPoint(c.index + 1)->GetLocation().x - at.x;
            EXPECT_FLOAT_EQ(point.GetNextLength(), 0.5f * gap / 1.1f);
            ASSERT_GT(point.GetSamplePositions().GetCount(), 0u);
            EXPECT_TRUE(point.GetSamplePositions()[0].IsEqual(at, 0));
        }
    }
}

TEST_F(CurveEditing, HandlesTurnButNeverPointBackOverThePoint)
{
    // The new direction runs from the point to the mouse, with x kept from crossing to the other
    // side. For the incoming handle, (140, 60) lies 20 right and 60 up of (120, 120); x is held at
    // 0 and the direction becomes (0, 1). An offset of (-60, 60) is simply normalized to about
    // (-0.707, 0.707).
    const struct {
        const char* name;
        KFCurveHitPart part;
        TKRPoint to;
        TKRVector3f in, out;
    } cases[] = {
        {"an incoming handle dragged right and up stands up", KFCurveHitIncoming, TKRPoint(140, 60),
         V(0, 1, 0), V(0, -1, 0)},
        {"an incoming handle dragged up and left turns", KFCurveHitIncoming, TKRPoint(60, 60),
         V(-0.70710677f, 0.70710677f, 0), V(0.70710677f, -0.70710677f, 0)},
        {"an outgoing handle dragged left and down stands down", KFCurveHitOutgoing,
         TKRPoint(60, 180), V(0, 1, 0), V(0, -1, 0)},
        {"dragged onto the point the handle keeps its direction", KFCurveHitIncoming,
         TKRPoint(120, 120), V(-1, 0, 0), V(1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCurve(curve, {V(0, 0.2f, 0), V(0.5f, 0.5f, 0), V(1, 0.8f, 0)});
        Use(KFCurveToolMove);
        // The point is selected first, so that the drag then starts on a handle of the selected
        // point.
        Click(PixelOf(1));
        ASSERT_EQ(display->GetSelected(), 1);
        // The tips lie 0.1 from the point, whatever the handles' lengths.
        const TKRPoint tip = c.part == KFCurveHitIncoming ? TKRPoint(100, 120) : TKRPoint(140, 120);
        // Both tips lie 0.1 * 200 = 20 pixels to the side of the point at column 120, hence
        // columns 100 and 140.
        Drag(tip, {c.to});
        const TKRCurveData& point = *curve.GetPoint(1);
        // Both directions are checked although one handle was dragged: on a smooth point the other
        // one turns to stay exactly opposite.
        EXPECT_TRUE(point.GetPrevDirection().IsEqual(c.in, 1e-6f));
        EXPECT_TRUE(point.GetNextDirection().IsEqual(c.out, 1e-6f));
        EXPECT_TRUE(point.GetLocation().IsEqual(V(0.5f, 0.5f, 0), 0)) << "the point stays";
        // Lengths from the new directions: a vertical handle reaches five gaps.
        EXPECT_FLOAT_EQ(point.GetPrevLength(), 0.25f / (std::fabs(c.in.x) + 0.1f));
        // The half gap is 0.25, so a vertical handle gets 0.25 / 0.1 = 2.5, a diagonal one about
        // 0.31 and a horizontal one about 0.227.
        EXPECT_FLOAT_EQ(point.GetNextLength(), 0.25f / (std::fabs(c.out.x) + 0.1f));
    }
}

TEST_F(CurveEditing, AReleaseWithoutMovingReportsAChangeAndChangesNothing)
{
    // Handles not balanced by the editor: a step that ran would change them.
    curve.GetPoint(1)->SetPrevLength(0.01f);
    // Balanced handles would be about 0.227 long here, so 0.01 and 0.02 would visibly change if a
    // move step rebalanced them.
    curve.GetPoint(1)->SetNextLength(0.02f);
    // Samples are brought up to date before the snapshot, so a difference found later can only
    // come from the clicks.
    curve.PrepareSegments();
    Use(KFCurveToolMove);
    const std::string before = Describe(curve);
    Click(PixelOf(1));
    EXPECT_EQ(Describe(curve), before);
    EXPECT_EQ(counter->changes, 1);
    // On a handle's tip too.
    Click(TKRPoint(100, 120));
    EXPECT_EQ(Describe(curve), before);
    EXPECT_EQ(counter->changes, 2);
    // Away from every point nothing is tracked.
    Click(TKRPoint(200, 200));
    EXPECT_EQ(counter->changes, 2);
    EXPECT_EQ(display->GetSelected(), 1) << "a click that hits nothing keeps the selection";
}

// ---- the add tool

TEST_F(CurveEditing, AddingPutsAPointOnTheCurveAtTheClickedX)
{
    // Only the click's column counts: column 70 gives (70 - 20) / 200 = 0.25 at either height.
    // Columns 5 and 235 would give -0.075 and 1.075, and are held at 0 and 1. All the clicks are
    // well away from existing points, since a hit would select instead of adding.
    const struct {
        const char* name;
        TKRPoint click;
        float x;
    } cases[] = {
        {"above the curve", TKRPoint(70, 30), 0.25f},
        {"below it", TKRPoint(70, 230), 0.25f},
        {"left of the plotting area: at x = 0", TKRPoint(5, 100), 0.0f},
        {"right of it: at x = 1", TKRPoint(235, 100), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCurve(curve, {V(0, 0.2f, 0), V(0.5f, 0.8f, 0), V(1, 0.4f, 0)});
        Use(KFCurveToolAdd);
        // Read before the click, because the added point brings its own handles and may alter the
        // curve slightly.
        const float value = curve.ValueAtX(c.x);
        Click(c.click);
        ASSERT_EQ(curve.CountPoints(), 4u);
        // A point added at x = 0 goes behind the first point and one at x = 1 goes before the
        // last, so the end points keep their places. The new index is 1 in the first three cases
        // and 2 in the fourth.
        const int32_t at = c.x < 1 ? 1 : 2;
        EXPECT_EQ(display->GetSelected(), at);
        const TKRCurveData& point = *curve.GetPoint(uint32_t(at));
        EXPECT_NEAR(point.GetLocation().x, c.x, 0.001);
        EXPECT_NEAR(point.GetLocation().y, value, 0.002) << "on the curve";
        EXPECT_EQ(point.GetKind(), kSmoothPoint);
        const float gap = point.GetLocation().x - curve.GetPoint(uint32_t(at - 1))->GetLocation().x;
        EXPECT_FLOAT_EQ(point.GetPrevLength(),
                        0.5f * gap / (std::fabs(point.GetPrevDirection().x) + 0.1f));
        EXPECT_GT(point.GetSamplePositions().GetCount(), 0u) << "prepared";
        EXPECT_EQ(counter->changes, 1) << "reported as the button's change";
        counter->changes = 0;
    }
}

TEST_F(CurveEditing, AddingWhereTheCurveHasNoSegmentAddsNothingAndKeepsTheSelection)
{
    // A client curve that does not span [0, 1].
    MakeCurve(curve, {V(0.25f, 0.5f, 0), V(0.5f, 0.6f, 0), V(0.75f, 0.5f, 0)});
    Use(KFCurveToolAdd);
    Click(PixelOf(1));
    EXPECT_EQ(display->GetSelected(), 1) << "a hit only selects";
    EXPECT_EQ(curve.CountPoints(), 3u);
    const std::string before = Describe(curve);
    counter->changes = 0;
    // Columns 25 and 215 are x = 0.025 and 0.975: inside the plotting area but outside the curve's
    // span of 0.25 to 0.75.
    for (int32_t x : {25, 215}) {
        Click(TKRPoint(x, 120));
        EXPECT_EQ(Describe(curve), before) << x;
        EXPECT_EQ(display->GetSelected(), 1) << x;
    }
    EXPECT_EQ(counter->changes, 0) << "nothing changed, nothing reported";
    // Above the range nothing is added either: the curve's value at x must lie in it.
    MakeCurve(curve, {V(0, 1.5f, 0), V(1, 1.5f, 0)});
    Click(TKRPoint(120, 120));
    EXPECT_EQ(curve.CountPoints(), 2u);
}

// ---- the delete tool and the keys

TEST_F(CurveEditing, DeletingNeverRemovesAnEndPoint)
{
    Use(KFCurveToolDelete);
    counter->changes = 0;
    for (uint32_t end : {0u, 2u}) {
        Click(PixelOf(end));
        EXPECT_EQ(display->GetSelected(), int32_t(end));
        EXPECT_EQ(curve.CountPoints(), 3u) << end;
        // The key is consumed even though the selected end point stays, so it does not travel on
        // to another handler.
        EXPECT_TRUE(Key(8)) << "backspace is taken";
        EXPECT_TRUE(Key(127));
        EXPECT_EQ(curve.CountPoints(), 3u) << end;
    }
    // A handle's tip selects but deletes nothing.
    Use(KFCurveToolMove);
    Click(PixelOf(1));
    Use(KFCurveToolDelete);
    Click(TKRPoint(140, 120));
    EXPECT_EQ(curve.CountPoints(), 3u);

    // That one is the click with the move tool, which reports on release even without a move. The
    // clicks with the delete tool on the ends and on the tip removed nothing and reported nothing.
    EXPECT_EQ(counter->changes, 1) << "only the click that tracked";
    // Kept to show by address that the deletion moves the same point object down to index 1
    // instead of making a new one.
    TKRCurveData* last = curve.GetPoint(2);
    Click(PixelOf(1));
    ASSERT_EQ(curve.CountPoints(), 2u);
    EXPECT_EQ(counter->changes, 2) << "the deletion is reported";
    EXPECT_EQ(curve.GetPoint(1), last);
    // Index 1 now names the last point, which is an end and so cannot be deleted by pressing a key
    // again.
    EXPECT_EQ(display->GetSelected(), 1) << "the index stays";
    // The neighbours now share the whole gap, and the segment between them is sampled
    // anew: its samples reach past the old middle.
    EXPECT_FLOAT_EQ(curve.GetPoint(0)->GetNextLength(), 0.5f / 1.1f);
    EXPECT_FLOAT_EQ(last->GetPrevLength(), 0.5f / 1.1f);
    const TKRValueArray<TKRVector3f>& samples = curve.GetPoint(0)->GetSamplePositions();
    ASSERT_GT(samples.GetCount(), 1u);
    EXPECT_GT(samples[samples.GetCount() - 1].x, 0.5f);
}

TEST_F(CurveEditing, BackspaceAndDeleteRemoveTheSelectedInteriorPoint)
{
    MakeCurve(curve, {V(0, 0, 0), V(0.25f, 0.5f, 0), V(0.5f, 0.5f, 0), V(1, 1, 0)});
    // With the add tool a click on an existing point just selects it, which leaves the deleting to
    // the keys.
    Use(KFCurveToolAdd);
    for (int16_t key : {int16_t(8), int16_t(127)}) {
        // The pixel is worked out anew in each round: after the point at 0.25 is gone, index 1 is
        // the one at 0.5.
        Click(PixelOf(1));
        const uint32_t count = curve.CountPoints();
        EXPECT_TRUE(Key(key));
        EXPECT_EQ(curve.CountPoints(), count - 1) << key;
    }
    EXPECT_EQ(curve.CountPoints(), 2u);
    EXPECT_FALSE(Key('a')) << "other keys go on";
    EXPECT_EQ(curve.CountPoints(), 2u);
}

// ---- the convert tool

TEST_F(CurveEditing, ConvertingTogglesInteriorPointsOnly)
{
    Use(KFCurveToolConvert);
    Click(PixelOf(1));
    EXPECT_EQ(curve.GetPoint(1)->GetKind(), kCornerPoint);
    EXPECT_EQ(counter->changes, 1);
    Click(PixelOf(1));
    EXPECT_EQ(curve.GetPoint(1)->GetKind(), kSmoothPoint);
    Click(PixelOf(0));
    EXPECT_EQ(display->GetSelected(), 0);
    EXPECT_EQ(curve.GetPoint(0)->GetKind(), kSmoothPoint);
    // A handle's tip counts as a hit of its point.
    Click(PixelOf(1));
    Click(TKRPoint(100, 120));
    // The click on the point made it a corner, so smooth here means the click on the tip toggled
    // it back. Had the tip not counted, it would still be a corner.
    EXPECT_EQ(curve.GetPoint(1)->GetKind(), kSmoothPoint);
}

TEST_F(CurveEditing, OfTwoPointsUnderFourPixelsTheEarlierWins)
{
    MakeCurve(curve, {V(0, 0.5f, 0), V(0.5f, 0.5f, 0), V(0.51f, 0.5f, 0), V(1, 0.5f, 0)});
    // A difference of 0.01 in x is 2 pixels, so the click at column 121 is one pixel from both
    // points and distance cannot decide between them.
    ASSERT_EQ(PixelOf(1).x + 2, PixelOf(2).x);
    Use(KFCurveToolDelete);
    TKRCurveData* later = curve.GetPoint(2);
    Click(TKRPoint(121, 120));
    ASSERT_EQ(curve.CountPoints(), 3u);
    EXPECT_EQ(curve.GetPoint(1), later);
    // Three pixels away still hits; four does not.
    MakeCurve(curve, {V(0, 0.5f, 0), V(0.5f, 0.5f, 0), V(1, 0.5f, 0)});
    // Three pixels off in both directions is about 4.2 in a straight line and still hits, so the
    // limit applies to each axis separately.
    Click(TKRPoint(123, 117));
    EXPECT_EQ(curve.CountPoints(), 2u);
    MakeCurve(curve, {V(0, 0.5f, 0), V(0.5f, 0.5f, 0), V(1, 0.5f, 0)});
    Click(TKRPoint(124, 120));
    EXPECT_EQ(curve.CountPoints(), 3u);
}

// ---- smooth

TEST_F(CurveEditing, SmoothOffDrawsStraightLinesWithoutHandlesAndThePreviewFollows)
{
    MakeCurve(curve, {V(0, 0, 0), V(0.5f, 0.8f, 0), V(1, 0.2f, 0)});
    editor->AttachCurvePart(button);
    Use(KFCurveToolMove);
    // Selecting the middle point matters for the later check: without a selected point, the lack
    // of handles would prove little.
    Click(PixelOf(1));

    const KRGraphicsFactories factories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext};
    // The factories are a local object installed by address and must be put back before the test
    // returns. Only EXPECTs stand in between; an ASSERT that failed there would leave a dangling
    // pointer installed.
    const KRGraphicsFactories* before = KRSetGraphicsFactories(&factories);
    // Rows of the preview's column at x = 0.125 that its column covers.
    button->SetSize(TKRPoint(44, 24), false, false);
    auto column = [&] {
        // The memory is declared before the context that draws into it, so it is destroyed after
        // the context.
        KRMemoryOffscreen memory(44, 24);
        TKRCountedPtr<TKRGraphicContext> context;
        KRNewAAGraphicContext(&memory, &context);
        button->DrawContent(context, TKRRect(0, 0, 44, 24));
        // The pixel at row 3 serves as the background, which works because the filled column
        // starts lower down. Only the low 24 bits are compared.
        const uint32_t ground = memory.Pixel32(7, 3) & 0xFFFFFF;
        int rows = 0;
        for (int32_t y = 3; y < 21; ++y)
            rows += (memory.Pixel32(7, y) & 0xFFFFFF) != ground;
        return rows;
    };
    const int smoothRows = column();

    counter->changes = 0;
    // Cleared so that a rectangle found afterwards stems from switching the check box.
    fWindow->invalidated.clear();
    smooth->SetChecked(false, true);
    EXPECT_TRUE(curve.IsLinear());
    EXPECT_EQ(counter->changes, 1);
    TKRRect bounds;
    display->GetBoundsInRoot(bounds);
    EXPECT_NE(std::find(fWindow->invalidated.begin(), fWindow->invalidated.end(), bounds),
              fWindow->invalidated.end())
        << "the display is invalidated";

    TKRCountedPtr<KRRecordingContext> drawn;
    TKRCountedPtrOut<KRRecordingContext>(&drawn).AdoptNew(new KRRecordingContext);
    display->DrawContent(drawn, TKRRect(0, 0, 240, 240));
    const std::string handlePen =
        "SetPen(4, 0, 2, " + KRRecordingContext::Text(KFSchemeRoleColor(KFCurveHandleRole)) + ")";
    // Guards the loop below: with no pens recorded at all, the absence of the handle pen would
    // mean nothing.
    EXPECT_EQ(drawn->Count("SetPen") > 0, true);
    for (const std::string& call : drawn->Calls())
        EXPECT_NE(call, handlePen) << "no handles";
    // Comparing the whole list also limits the count: two segments must give exactly two lines,
    // where a sampled curve would give more.
    const std::vector<std::string> lines = drawn->CallsNamed("LineTo");
    EXPECT_EQ(lines, std::vector<std::string>({"LineTo(120, 59)", "LineTo(220, 180)"}))
        << "from point to point";

    // y = 0.2 at x = 0.125 on the straight line: 16 rows below the frame, the column
    // from row 18.
    const int linearRows = column();
    // Rows 18, 19 and 20 are the covered ones, as the count stops before row 21.
    EXPECT_EQ(linearRows, 3);
    EXPECT_NE(smoothRows, linearRows);
    KRSetGraphicsFactories(before);

    smooth->SetChecked(true, true);
    EXPECT_FALSE(curve.IsLinear());
    EXPECT_EQ(counter->changes, 2);
}

} // namespace kfcurveeditingtest
