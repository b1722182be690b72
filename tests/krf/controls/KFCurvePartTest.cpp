// The curve button: handle balancing, its section and interface, the preview it draws
// into a 32-bit memory offscreen, and its editor run modally through the scripted pump
// (cancelled after edits, accepted, the captions, a missing tree or editor part, and a
// button without a curve, which builds nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "TKRAAGraphicContext.h"
#include "parts/KFSchemeColor.h"
#include "support/KFCurveEditorResources.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace kfcurveparttest {

using kfcurve::Describe;
using kfcurve::MakeCurve;
using V = TKRVector3f;

// An untouched Raised, with KRNoErr and an empty source, is also what a call that throws nothing
// yields, so comparing the code proves at the same time that something was thrown.
struct Raised {
    KRErr code = KRNoErr;
    std::string source;
};
// Runs the call and turns a TKRException into plain values. The source name is copied into a
// string because the exception is gone after the handler, and a null name becomes an empty string.
// Exceptions of other types pass through to the test framework.
Raised RaisedBy(const std::function<void()>& f)
{
    Raised r;
    try {
        f();
    } catch (const TKRException& e) {
        r.code = e.GetCode();
        r.source = e.GetSourceFile() ? e.GetSourceFile() : "";
    }
    return r;
}

// ---- handle balancing

void Place(TKRCurveData& p, float x, float y, const V& in = V(-1, 0, 0),
           int32_t kind = kSmoothPoint)
{
    // A smooth point needs no call of its own: the helper is used on freshly constructed points
    // and counts on those being smooth already.
    p.SetLocation(V(x, y, 0));
    if (kind == kCornerPoint)
        p.MakeCorner();
    else if (kind == kSymmetricPoint)
        p.MakeSymmetric();
    p.SetPrevDirection(in);
}

TEST(CurveHandleBalancing, LengthsFollowTheGapsAndTheHandlesSteepness)
{
    // The cosine of 45 degrees, which keeps V(-steep, steep, 0) a unit vector, so that only the
    // slope differs from the horizontal case and not the length.
    const float steep = std::sqrt(0.5f);
    // The expected lengths follow gap * 0.5 / (|x| + 0.1), where gap is the horizontal distance to
    // the neighbour and x belongs to the unit direction of the handle. A horizontal handle on the
    // gap of 0.4 gets 0.4 * 0.5 / 1.1, about 0.182. The added 0.1 keeps an upright handle finite:
    // 0.5 / 0.1 is 5, so the same gap gives 2.
    const struct {
        const char* name;
        // Only the middle point's direction varies. The neighbours keep horizontal handles, so
        // their lengths depend on the gap alone.
        V pointIn;
        // Whether each neighbour is handed over or replaced by null. A side without a neighbour
        // keeps the length 1 that fresh points start with, on the middle point and on the point
        // left out.
        bool previous, next;
        int32_t kind;
        // previous's outgoing, the point's incoming, its outgoing, next's incoming
        float lengths[4];
    } cases[] = {
        // A horizontal handle reaches 0.5 / 1.1 of its gap: 0.4 to the left, 0.2 right.
        {"horizontal, both sides",
         V(-1, 0, 0),
         true,
         true,
         kSmoothPoint,
         {0.4f * 0.5f / 1.1f, 0.4f * 0.5f / 1.1f, 0.2f * 0.5f / 1.1f, 0.2f * 0.5f / 1.1f}},
        // Steeper handles reach further: x of 0.7071 gives 0.5 / 0.8071 of the gap, an
        // upright one five gaps.
        {"steep",
         V(-steep, steep, 0),
         true,
         true,
         kSmoothPoint,
         {0.4f * 0.5f / 1.1f, 0.4f * 0.5f / (steep + 0.1f), 0.2f * 0.5f / (steep + 0.1f),
          0.2f * 0.5f / 1.1f}},
        {"upright",
         V(0, 1, 0),
         true,
         true,
         kSmoothPoint,
         {0.4f * 0.5f / 1.1f, 0.4f * 5.0f, 0.2f * 5.0f, 0.2f * 0.5f / 1.1f}},
        // Without neighbours nothing changes.
        {"no neighbours", V(-1, 0, 0), false, false, kSmoothPoint, {1, 1, 1, 1}},
        {"only the previous one",
         V(-1, 0, 0),
         true,
         false,
         kSmoothPoint,
         {0.4f * 0.5f / 1.1f, 0.4f * 0.5f / 1.1f, 1, 1}},
        {"only the next one",
         V(-1, 0, 0),
         false,
         true,
         kSmoothPoint,
         {1, 1, 0.2f * 0.5f / 1.1f, 0.2f * 0.5f / 1.1f}},
        // A symmetric point copies each length to its other side: the outgoing one set
        // last wins.
        {"a symmetric point",
         V(-1, 0, 0),
         true,
         true,
         kSymmetricPoint,
         {0.4f * 0.5f / 1.1f, 0.2f * 0.5f / 1.1f, 0.2f * 0.5f / 1.1f, 0.2f * 0.5f / 1.1f}},
    };
    for (const auto& c : cases) {
        // New points for each case, because the call writes to the neighbours as well and lengths
        // from one case would hide a missing write in the next.
        TKRCurveData q, p, r;
        // The x values 0.1, 0.5 and 0.7 make the gaps 0.4 and 0.2. The y values differ too, by 0.4
        // and 0.3, yet do not enter the expected lengths.
        Place(q, 0.1f, 0.1f);
        Place(p, 0.5f, 0.5f, c.pointIn, c.kind);
        Place(r, 0.7f, 0.2f);
        KFBalanceCurveHandles(&p, c.previous ? &q : nullptr, c.next ? &r : nullptr);
        EXPECT_FLOAT_EQ(q.GetNextLength(), c.lengths[0]) << c.name;
        EXPECT_FLOAT_EQ(p.GetPrevLength(), c.lengths[1]) << c.name;
        EXPECT_FLOAT_EQ(p.GetNextLength(), c.lengths[2]) << c.name;
        EXPECT_FLOAT_EQ(r.GetPrevLength(), c.lengths[3]) << c.name;
        EXPECT_TRUE(p.GetLocation().IsEqual(V(0.5f, 0.5f, 0), 0)) << c.name << ": only lengths";
    }
    // The neighbours may be null but the point itself may not, even when a neighbour is given.
    const Raised none = RaisedBy([] {
        TKRCurveData q;
        KFBalanceCurveHandles(nullptr, &q, nullptr);
    });
    EXPECT_EQ(none.code, KRErrBadParameter);
    EXPECT_EQ(none.source, "krf/KFCurvePart");
}

// ---- the part

TEST(CurvePart, TheEditButtonsSectionItsSideAndItsCurve)
{
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFCurvePart"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TKFCurvePart");
    // The class name alone could be right on an object of another type, so the cast checks the
    // real type before the part is used through it.
    auto* part = dynamic_cast<TKFCurvePart*>(made.Get());
    ASSERT_NE(part, nullptr);
    part->SetBounds(TKRRect(1, 2, 61, 26), false, false);
    const std::string written = KFWrittenRecord(part);
    // The button adds no tokens of its own: its section is a plain 'Part' holding the leaf part's
    // tokens, and only the class name in the record tells it apart when it is read back.
    EXPECT_EQ(written, KFPartRecord("TKFCurvePart", "Part {\r\n" + KFLeafTokens(part) + "}\r\n"));
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetClassName(), "TKFCurvePart");

    // The interface shares the part's reference count. AddRef and Release are paired here so that
    // the count ends where it started and the part's lifetime is unchanged.
    IKFCurvePart* side = part->AsCurvePart();
    const uint32_t count = part->GetRefCount();
    EXPECT_EQ(side->AddRef(), count + 1) << "counted on the part";
    EXPECT_EQ(side->Release(), count);
    EXPECT_EQ(side->GetCurve(), nullptr);
    // The curve lives on the stack and is destroyed before the counted pointers declared above it.
    // The Disconnect at the end makes the part forget its pointer while the curve still exists.
    TKRCurve curve;
    side->SetCurve(&curve);
    EXPECT_EQ(part->GetCurve(), &curve);
    side->SetAxisTitles(TKRDynamicString("Input"), TKRDynamicString("Output"));
    EXPECT_EQ(KFText(part->GetXTitle()), "Input");
    EXPECT_EQ(KFText(part->GetYTitle()), "Output");
    // Compared with the record taken before the curve and the captions were set, so a token added
    // for either of them would show up as a difference.
    EXPECT_EQ(KFWrittenRecord(part), written) << "neither the curve nor the captions are written";
    part->Disconnect();
    EXPECT_EQ(part->GetCurve(), nullptr) << "forgotten";
}

// ---- the preview

struct Preview {
    explicit Preview(TKRCurve* curve) : memory(44, 24)
    {
        // The factories must be in place before the context is made and the button draws, so that
        // what drawing creates comes from the memory versions. The former set is kept for the
        // destructor.
        before = KRSetGraphicsFactories(&kFactories);
        // Gives the pixels a known starting colour, so the result does not depend on what the
        // memory held.
        memory.Fill32(0xFF00FF);
        TKFCurvePart::Create(button);
        button->SetCurve(curve);
        button->SetSize(TKRPoint(44, 24), false, false);
        KRNewAAGraphicContext(&memory, &context);
        button->DrawContent(context, TKRRect(0, 0, 44, 24));
    }
    ~Preview()
    {
        // The context was made over the memory offscreen, so it is released first, while that
        // memory is still there. The former factories return last, after the button has been
        // closed.
        context = nullptr;
        button->Close();
        KRSetGraphicsFactories(before);
    }
    // Drops the top byte of the 32-bit pixel, so that only red, green and blue take part in
    // comparisons.
    uint32_t At(int32_t x, int32_t y) const { return memory.Pixel32(x, y) & 0xFFFFFF; }
    // The rows of a column, top first, as 'g' the ground, 'f' the frame, 'c' the column
    // over the ground, '.' anything else.
    std::string Column(int32_t x, int32_t from, int32_t to) const
    {
        // The ground, frame and column colours have to be sampled by the test first. Until then
        // all three are 0, and a black pixel would read as 'g' because the ground is compared
        // first.
        std::string out;
        for (int32_t y = from; y < to; ++y) {
            const uint32_t p = At(x, y);
            out += p == ground ? 'g' : p == frame ? 'f' : p == column ? 'c' : '.';
        }
        return out;
    }

    // Static because its address is handed to KRSetGraphicsFactories, so it must not depend on the
    // lifetime of one Preview.
    static inline const KRGraphicsFactories kFactories = {KRNewMemoryOffscreen,
                                                          KRNewRecordingDeviceContext};
    KRMemoryOffscreen memory;
    TKRCountedPtr<TKRGraphicContext> context;
    TKRCountedPtr<TKFCurvePart> button;
    const KRGraphicsFactories* before = nullptr;
    uint32_t ground = 0, frame = 0, column = 0;
};

TEST(CurvePartPreview, ColumnsFromTheBottomOverTheGroundInsideTheFrame)
{
    TKRCurve curve;
    MakeCurve(curve, {V(0, 0, 0), V(1, 1, 0)});
    curve.SetLinear(true);
    Preview preview(&curve);
    EXPECT_EQ(preview.context->GetTransparency(), 0.0f) << "opaque for the frame that follows";
    // The ground at a corner the button's own frame leaves, the preview's frame inside.
    preview.ground = preview.At(4, 4);
    // Column 2 is the left edge of the preview's frame. Column 40 shows x = 0.95, whose top is
    // near row 3, so row 10 lies well inside the column.
    preview.frame = preview.At(2, 10);
    preview.column = preview.At(40, 10);
    // If two of these colours were equal, Column would give both the same letter and the row
    // strings below would prove nothing.
    EXPECT_NE(preview.ground, preview.frame);
    EXPECT_NE(preview.column, preview.ground);
    EXPECT_NE(preview.column, preview.frame);
    // y = x: column i shows x = (i - 2) / 40 from row 2 + trunc((1 - y) * 20) down to
    // the bottom: nothing at 0.025, four rows inside the frame at 0.25 (from 17), nine
    // at 0.5 (from 12), fourteen at 0.75 (from 7), all eighteen at 0.95.
    const struct {
        int32_t column;
        std::string rows; // rows 3 to 20, inside the frame
    } cases[] = {
        {2 + 1, std::string(18, 'g')},
        {12, std::string(14, 'g') + std::string(4, 'c')},
        {22, std::string(9, 'g') + std::string(9, 'c')},
        {32, std::string(4, 'g') + std::string(14, 'c')},
        {40, std::string(18, 'c')},
    };
    // The end row is exclusive: 3 to 21 reads the 18 rows 3 to 20, the length of each expected
    // string, and leaves out the frame's own rows.
    for (const auto& c : cases)
        EXPECT_EQ(preview.Column(c.column, 3, 21), c.rows) << c.column;
}

TEST(CurvePartPreview, AValueAboveOneStopsAtTheFramesTopAndNoCurveDrawsNoColumns)
{
    TKRCurve curve;
    // Without a limit a value of 1.5 would put the top at row 2 + (1 - 1.5) * 20 = -8, above the
    // button. Row 1 still showing the ground proves that the column was cut off.
    MakeCurve(curve, {V(0, 1.5f, 0), V(1, 1.5f, 0)});
    Preview high(&curve);
    // Column 1 lies left of every column.
    const uint32_t ground = high.At(1, 10);
    // The rows above the preview's frame keep the ground: the columns start on it.
    for (int32_t x = 3; x < 41; ++x) {
        ASSERT_EQ(high.At(x, 1), ground) << x;
        ASSERT_NE(high.At(x, 10), ground) << x;
    }

    // This second Preview is made while the first still has its factories installed. They are
    // destroyed in reverse order, so each one puts back the set it found and the original set
    // returns last.
    Preview empty(nullptr);
    const uint32_t emptyGround = empty.At(1, 10);
    EXPECT_EQ(emptyGround, ground);
    for (int32_t x = 3; x < 41; ++x)
        ASSERT_EQ(empty.At(x, 10), emptyGround) << x;
    EXPECT_NE(empty.At(2, 10), emptyGround) << "the frame is drawn all the same";
}

// ---- the editor

// A button that counts its invalidations.
class CountingCurvePart : public TKFCurvePart {
public:
    // Counts and then passes the call on, so the button still behaves as an ordinary one.
    void Invalidate() override
    {
        ++invalidations;
        TKFCurvePart::Invalidate();
    }
    int invalidations = 0;
};

class ChangeCounter : public TKFResponder {
public:
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        // Adds the result of the comparison, 0 or 1, so other messages leave the count alone.
        changes += code == KFPartMessageValueChanged;
        return 0;
    }
    int changes = 0;
};

// OpenEditor returns only after its modal loop has ended, so a test queues its steps with Then
// beforehand and the pump runs them inside that loop. Values needed afterwards are copied to
// locals of the test, since the editor's parts are gone by the time the checks run.
class CurveEditor : public kfdialogoid::ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        ResourceFileBuilder b;
        if (withTree)
            kfcurve::AddEditorResources(b);
        OpenResources(b);
        MakeCurve(curve, {V(0, 0.2f, 0), V(0.5f, 0.5f, 0), V(1, 0.8f, 0)});
        TKRCountedPtrOut<CountingCurvePart>(&button).AdoptNew(new CountingCurvePart);
        button->SetCurve(&curve);
        TKRCountedPtrOut<ChangeCounter>(&counter).AdoptNew(new ChangeCounter);
        button->AddListener(counter);
        // Taken before an editor is opened, so an equal count later shows that no window was left
        // behind.
        windowsBefore = TKFBaseWindow::CountWindowList();
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the listener goes while the button is still open, the button
        // closes, and the base class takes down its surroundings last.
        button->RemoveListener(counter);
        button->Close();
        KFSetFirstResponder(nullptr);
        ModalTest::TearDown();
    }

    TKFDialogoidPart* Dialog() const
    {
        // Null when nothing is modal as well as when the modal part is of another class. Find
        // passes that null on to its caller.
        return dynamic_cast<TKFDialogoidPart*>(Desktop()->GetModalPart());
    }
    // The array reference takes literals of exactly four characters plus the terminator, so a code
    // of the wrong length does not compile. The result is null if the part is absent or has
    // another type.
    template <class T> T* Find(const char (&id)[5]) const
    {
        TKFDialogoidPart* dialog = Dialog();
        return dialog ? dynamic_cast<T*>(dialog->FindPartByIDPtr(KFCode(id), nullptr)) : nullptr;
    }
    // Drags from one point of the display to another through the running loop, with
    // the tool chosen on the tool bar, then takes the next step.
    void DragThen(int32_t tool, const TKRPoint& from, const TKRPoint& to,
                  std::function<void()> next)
    {
        auto* display = Find<TKFCurveDisplayPart>("disp");
        auto* toolbar = Find<TKFToolbarPart>("Tool");
        // A failed assertion leaves only this helper and not the calling step. The next step is
        // then not queued.
        ASSERT_TRUE(display && toolbar);
        ASSERT_TRUE(toolbar->TrySelectCommand(tool));
        // The scripted positions are in screen coordinates, while the mouse-down below takes the
        // display's own. The target is converted in a copy, and the input is filled in before the
        // mouse goes down because the drag reads it.
        TKRPoint screen = to;
        display->LocalToScreenPoint(screen);
        pump.input.buttons.assign(2, true);
        pump.input.positions = {screen, screen};
        TKFFlagPair result;
        display->DispatchMouseDown(result, from, nullptr);
        Then(std::move(next));
    }
    TKRPoint PixelOf(uint32_t index)
    {
        auto* display = Find<TKFCurveDisplayPart>("disp");
        // Lays out the display first, so that the conversion uses its current geometry. This needs
        // the open editor, so it is called from within a step.
        display->Layout();
        const TKRVector3f& at = curve.GetPoint(index)->GetLocation();
        return TKRPoint(display->XToPixel(at.x), display->YToPixel(at.y));
    }

    // Read by SetUp, so a derived fixture has to change it before calling the base version.
    bool withTree = true;
    TKRCurve curve;
    TKRCountedPtr<CountingCurvePart> button;
    TKRCountedPtr<ChangeCounter> counter;
    uint32_t windowsBefore = 0;
};

TEST_F(CurveEditor, CancelAfterEditsRestoresEveryPointHandleAndTheLinearFlag)
{
    // A corner in the middle gives the restore a point kind to bring back besides the positions.
    // The description is taken afterwards, so that it includes the corner.
    curve.GetPoint(1)->MakeCorner();
    const std::string before = Describe(curve);
    // Stays -1 if the queued steps never run, which the check after the loop tells apart from a
    // real count of 0.
    int changesAtCancel = -1;
    std::string edited;
    Then([&] {
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_TRUE(Dialog()->IsShown());
        // Move the middle point up, add a point, then smooth off.
        DragThen(KFCurveToolMove, PixelOf(1), TKRPoint(140, 40), [&] {
            auto* display = Find<TKFCurveDisplayPart>("disp");
            ASSERT_TRUE(display);
            TKFFlagPair result;
            ASSERT_TRUE(Find<TKFToolbarPart>("Tool")->TrySelectCommand(KFCurveToolAdd));
            display->DispatchMouseDown(result, TKRPoint(70, 200), nullptr);
            Find<TKFCheckboxPart>("Smoo")->SetChecked(false, true);
            edited = Describe(curve);
            // Read just before Cancel is pressed, so the difference taken later holds only what
            // cancelling itself reports.
            changesAtCancel = counter->changes;
            kfdialogoid::Press(Dialog(), Dialog()->GetCancelID());
        });
    });
    button->invalidations = 0;
    button->OpenEditor();
    EXPECT_EQ(pump.loopsRun, 1);
    ASSERT_GE(changesAtCancel, 0) << "the steps ran";
    EXPECT_NE(edited, before) << "the edits took";
    // Clearing the 'Smoo' box must have reached the curve, otherwise restoring the linear flag
    // would go untested.
    EXPECT_NE(edited.find("linear"), std::string::npos);
    EXPECT_EQ(curve.CountPoints(), 3u);
    EXPECT_EQ(Describe(curve), before) << "put back exactly";
    EXPECT_EQ(counter->changes - changesAtCancel, 1) << "one change for the restored curve";
    EXPECT_GE(button->invalidations, 1);
    EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore) << "the editor is closed";
}

TEST_F(CurveEditor, AcceptKeepsTheCurveAndReportsNothingAtTheEnd)
{
    int changesAtOK = -1;
    Then([&] {
        DragThen(KFCurveToolMove, PixelOf(1), TKRPoint(120, 40), [&] {
            changesAtOK = counter->changes;
            // Set back to zero right before OK, so that the drag's own redraws are left out and
            // the single one counted belongs to closing the editor.
            button->invalidations = 0;
            kfdialogoid::Press(Dialog(), Dialog()->GetOKID());
        });
    });
    button->OpenEditor();
    ASSERT_GE(changesAtOK, 2) << "binding and the drag were reported while editing";
    // The drag took the point from y = 0.5 to row 40 of the display, which stands for 0.9.
    EXPECT_NEAR(curve.GetPoint(1)->GetLocation().y, 0.9, 1e-6) << "kept";
    EXPECT_EQ(counter->changes, changesAtOK);
    EXPECT_EQ(button->invalidations, 1) << "the face shows the edited curve";
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore);
}

TEST_F(CurveEditor, TheCaptionsGoToTheEditorsStaticTexts)
{
    button->SetAxisTitles(TKRDynamicString("Time"), TKRDynamicString("Level"));
    std::string x, y;
    Then([&] {
        auto* xText = Find<TKFStaticTextPart>("xTxt");
        auto* yText = Find<TKFStaticTextPart>("yTxt");
        ASSERT_TRUE(xText && yText);
        // Copied while the editor is open. If the step did not run, the strings stay empty and the
        // comparisons below fail.
        x = KFText(xText->GetTitle());
        y = KFText(yText->GetTitle());
        kfdialogoid::Press(Dialog(), Dialog()->GetOKID());
    });
    button->OpenEditor();
    EXPECT_EQ(x, "Time");
    EXPECT_EQ(y, "Level");
}

TEST_F(CurveEditor, AButtonWithoutACurveBuildsNoWindow)
{
    button->SetCurve(nullptr);
    // The missing curve is reported as an exception before anything is built, unlike a missing
    // tree, where OpenEditor simply returns.
    const Raised r = RaisedBy([&] { button->OpenEditor(); });
    EXPECT_EQ(r.code, KRErrBadParameter);
    EXPECT_EQ(r.source, "krf/KFCurvePart");
    EXPECT_EQ(pump.loopsRun, 0);
    EXPECT_EQ(counter->changes, 0) << "no editor was bound";
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore);
    EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
}

class CurveEditorWithoutItsTree : public CurveEditor {
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, which decides there whether the editor's resources go
        // into the file.
        withTree = false;
        CurveEditor::SetUp();
    }
};

TEST_F(CurveEditorWithoutItsTree, NothingOpensAndNothingIsReported)
{
    const std::string before = Describe(curve);
    // No exception is expected here: one that escaped would fail the test.
    button->OpenEditor();
    EXPECT_EQ(pump.loopsRun, 0);
    EXPECT_EQ(counter->changes, 0);
    EXPECT_EQ(Describe(curve), before);

    // A tree without its 'edit' part is closed again without a run.
    ResourceFileBuilder b;
    kfcurve::AddToolResources(b);
    TKRCountedPtr<TKFNodePart> tree;
    TKFNodePart::Create(tree);
    tree->SetBounds(TKRRect(0, 0, 100, 80), false, false);
    // The tree's record is written by a real node part without children, so it can be read but
    // holds no 'edit' part. The frame and button title resources are supplied as well, so that the
    // lack of that part is what stops the editor.
    b.Add(FourCC("Node"), KFCurveEditorNodeID, kfcurve::Bytes(KFWrittenRecord(tree)));
    b.Add(FourCC("Dlog"), KFDialogoidFrameID, kfcurve::Bytes(kfcurve::FrameRecord()));
    b.Add(FourCC("STR#"), KFDialogoidButtonTitlesID, KRStringListBytes({"OK", "Cancel"}));
    tree->Close();
    OpenMore(b);
    button->OpenEditor();
    EXPECT_EQ(pump.loopsRun, 0);
    EXPECT_EQ(counter->changes, 0);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore);
}

} // namespace kfcurveparttest
