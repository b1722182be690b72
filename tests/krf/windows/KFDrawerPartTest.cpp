// Drawers docked in a desktop layout: snapping after the user changed the depth,
// toggling by type, the animated extents, the maximum depth, the extent floor, the
// handle's rectangles and cursors, undocking by the dock button, the tokens and the
// preference record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "core/KFCode.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "support/KFButtonResources.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDrawerPart.h"

namespace {

// The same code goes on the layout's strip leaf and into each drawer's bin ID, so a drawer that
// docks finds its leaf by it. The two uses have to stay equal.
constexpr uint32_t kBin = KFCode("Drwr");
// The handle's pictures: every tab 20 x 12, every end piece 8 x 6.
constexpr int32_t kTabWidth = 20, kTabHeight = 12, kPieceWidth = 8, kPieceHeight = 6;

// The split a drawer's strip is given, each value as it comes.
class RecordingLayout : public TKFBinaryLayout {
public:
    RecordingLayout() : TKFBinaryLayout(nullptr) {}
    // The value is recorded before the base class handles it, so the list holds what was asked
    // for, step by step. Tests that want the depth the layout settled on read GetStoredSplit
    // instead.
    void SetSplit(int32_t childIndex, int32_t value) override
    {
        splits.push_back(value);
        TKFBinaryLayout::SetSplit(childIndex, value);
    }
    std::vector<int32_t> splits;
};

// A part whose value is a 'bool', with the dock button's id.
class DockButton : public TKFLeafPart {
public:
    // Stands in for the button that the drawer listens to. In the tests below a value of false
    // sent with KFPartMessageValueChanged undocks the drawer, and true docks it again.
    static TKRCountedPtr<DockButton> Make(bool value)
    {
        TKRCountedPtr<DockButton> button;
        TKRCountedPtrOut<DockButton>(&button).AdoptNew(new DockButton);
        button->SetPartID(static_cast<int32_t>(KFCode("UnDk")));
        button->value = value;
        return button;
    }
    // Writes exactly one byte, and only for the bool type; for another type the caller's buffer
    // stays as it was.
    void GetValue(void* out, uint32_t type) override
    {
        if (type == KFValueTypeBool)
            *static_cast<uint8_t*>(out) = value;
    }
    void SetValue(const void* in, uint32_t type, bool, bool) override
    {
        if (type == KFValueTypeBool)
            value = *static_cast<const uint8_t*>(in);
    }
    // Held as a byte because both accessors copy it through an untyped pointer as uint8_t.
    uint8_t value = 0;
};

// Maps the dock sides used by AttachToDesktop (1 top, 2 left, 3 bottom, 4 right) to the layout's
// orientation, so that the strip lies along the side the drawer docks at. A number outside 1 to 3
// gives the right side.
int32_t LayoutSideOf(int32_t side)
{
    switch (side) {
    case 1:
        return KFLayoutTop;
    case 2:
        return KFLayoutLeft;
    case 3:
        return KFLayoutBottom;
    default:
        return KFLayoutRight;
    }
}

class Drawers : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        // The four tab pictures have one size, so the expected rectangles differ between the sides
        // only by geometry and not by picture.
        for (int16_t id = 11000; id <= 11003; ++id)
            b.Add(FourCC("UImg"), id, kruimage::FlatImage(kTabWidth, kTabHeight, 200, 200, 200));
        b.Add(FourCC("UImg"), 11100, kruimage::FlatImage(kPieceWidth, kPieceHeight, 90, 90, 90));
        const int16_t piece[4] = {11100, 11100, 11100, 11100};
        // All eight end bodies share the single 8 x 6 picture. The rectangle in the text repeats
        // kPieceWidth and kPieceHeight, so it must change together with those constants.
        for (int16_t id = 11004; id <= 11011; ++id)
            b.Add(FourCC("Body"), id, kfbutton::TextBytes(kfbutton::BodyText(piece, "0,0,8,6")));
        OpenResources(b);
        desktop->SetNextResponder(app);
    }
    // The order matters: drawers leave their layer and close while the layout is still on the
    // desktop, then the layout goes, and the link to the application is cut before the base class
    // tears down. The window list is cleared last.
    void TearDown() override
    {
        for (auto& d : drawers) {
            desktop->RemoveWindoidFromItsLayer(d);
            d->Close();
        }
        drawers.clear();
        desktop->SetLayout(nullptr);
        desktop->SetNextResponder(nullptr);
        layout = nullptr;
        ApplicationTest::TearDown();
        KFClearWindowList();
    }
    // Builds a fresh two-leaf layout, the strip as main child and the rest as slave, and puts it
    // on the desktop in place of the one before. Loops therefore detach their drawer before the
    // next round, and the recorded splits start from an empty list.
    void MakeLayout(int32_t side)
    {
        TKRCountedPtrOut<RecordingLayout>(&layout).AdoptNew(new RecordingLayout);
        layout->SetOrientation(LayoutSideOf(side));
        TKRCountedPtr<TKFLayoutElement> strip, rest;
        KFNewLayoutLeaf(strip, layout, nullptr);
        strip->SetLayoutID(kBin);
        KFNewLayoutLeaf(rest, layout, nullptr);
        rest->SetLayoutID(KFCode("DocL"));
        layout->SetMainChild(strip);
        layout->SetSlaveChild(rest);
        desktop->SetLayout(layout);
    }
    // Makes a floating drawer of 200 x 300 pixels. It is also kept in the fixture's list, so
    // TearDown closes it even when an assertion ends the test early.
    TKRCountedPtr<TKFDrawerPart> MakeDrawer(int32_t type, int32_t open, int32_t maximum)
    {
        TKRCountedPtr<TKFDrawerPart> drawer;
        TKFDrawerPart::Create(drawer);
        drawer->SetPlatformBounds(TKRRect(300, 100, 500, 400), false, false);
        drawer->SetLayoutBinID(kBin);
        drawer->SetDrawerType(type);
        drawer->SetOpenDepth(open);
        drawer->SetMaxDepth(maximum);
        drawers.push_back(drawer);
        return drawer;
    }
    // Layout first, then drawer, then docking: the strip must be on the desktop before
    // AttachToDesktop looks for it, and the depths must be set because docking applies the open
    // depth at once.
    TKRCountedPtr<TKFDrawerPart> Docked(int32_t type, int32_t open, int32_t maximum,
                                        int32_t side = 2)
    {
        MakeLayout(side);
        TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(type, open, maximum);
        drawer->AttachToDesktop(side);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(drawer->IsDocked());
        return drawer;
    }
    // What the user's drag of the strip would leave.
    void GiveDepth(TKFDrawerPart* drawer, int32_t depth)
    {
        TKRValueArray<int32_t> extents;
        extents.Append(depth);
        drawer->GetLayoutLeaf()->SetExtents(extents);
    }
    // The own-depth state is reached through a depth and not by request: 123 is neither the open
    // depth 200 nor the maximum 300 of the toggling test. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    void PutInState(TKFDrawerPart* drawer, int32_t state)
    {
        if (state == KFDrawerStateOwnDepth)
            GiveDepth(drawer, 123);
        else
            drawer->SetDrawerState(state);
        ASSERT_EQ(drawer->GetDrawerState(), state);
    }
    static TKRRect ClientOf(TKFDrawerPart* drawer)
    {
        TKRRect r;
        drawer->GetClientRect(r);
        return r;
    }

    KFStandInDesktop desktop{TKRRect(0, 0, 800, 600)};
    // Kept by the fixture beside the desktop's own use of it, so that tests can read the recorded
    // and the stored split.
    TKRCountedPtr<RecordingLayout> layout;
    std::vector<TKRCountedPtr<TKFDrawerPart>> drawers;
};

TEST_F(Drawers, AFreshDrawerIsAFloatingDockableWindoidWithNoState)
{
    TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(0, 0, 0);
    EXPECT_EQ(drawer->GetKind(), KFWindoidKindFloating);
    EXPECT_TRUE(drawer->GetWindowInfo().dockable);
    EXPECT_EQ(drawer->GetDrawerState(), KFDrawerStateNone);
    TKRRect limits;
    // The flag true asks for the docked limits, false for the floating ones; these are the values
    // before anyone sets them.
    drawer->GetBoundsFor(limits, true);
    EXPECT_EQ(limits, TKRRect(0, 0, 32000, 32000));
    EXPECT_STREQ(drawer->GetClassName(), "TKFDrawerPart");
    TKRCountedPtr<IKFDrawerPart> asDrawer;
    drawer->QueryInterface(g_KFDrawerPartInterfaceID, &asDrawer);
    ASSERT_NE(asDrawer, nullptr);
    // The cast matters: with several interfaces on one object their addresses can differ, so both
    // sides are compared as IKFWindow pointers.
    EXPECT_EQ(asDrawer->AsWindow(), static_cast<IKFWindow*>(drawer.Get()));
}

TEST_F(Drawers, DockingGivesTheOpenDepthFirst)
{
    TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 200, 0);
    EXPECT_EQ(drawer->CurrentDepth(), 200);
    EXPECT_EQ(drawer->GetDrawerState(), KFDrawerStateOpen);
}

TEST_F(Drawers, AfterTheUserChangedTheDepthItSnaps)
{
    // Type 1 closes below half its open depth: with 200 the limit is 100, so 90 closes and 100
    // stays. Type 2 with 300/400 closes below 200, goes to 300 at 260, to 400 at 351, past the
    // midpoint of 350, and keeps 500. With no maximum, 49 closes and 120 stays.
    struct Case {
        int32_t type, open, maximum, depth;
        int32_t state, split;
    } const cases[] = {
        // Closed, the strip keeps its floor of 9.
        {1, 200, 0, 90, KFDrawerStateClosed, 9},
        {1, 200, 0, 100, KFDrawerStateOwnDepth, 100},
        {2, 300, 400, 190, KFDrawerStateClosed, 9},
        {2, 300, 400, 260, KFDrawerStateOpen, 300},
        {2, 300, 400, 351, KFDrawerStateMaximum, 400},
        {2, 300, 400, 500, KFDrawerStateOwnDepth, 500},
        {2, 300, 0, 49, KFDrawerStateClosed, 9},
        {2, 300, 0, 120, KFDrawerStateOwnDepth, 120},
        // Below half the maximum closing wins over the open depth.
        {2, 150, 400, 190, KFDrawerStateClosed, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.open) + "/" +
                     std::to_string(c.maximum) + " at " + std::to_string(c.depth));
        TKRCountedPtr<TKFDrawerPart> drawer = Docked(c.type, c.open, c.maximum);
        GiveDepth(drawer, c.depth);
        // Confirms that the depth arrived unsnapped; otherwise the check after Resized would prove
        // nothing about it.
        ASSERT_EQ(drawer->CurrentDepth(), c.depth);
        TKRPoint size;
        drawer->GetSize(size);
        // The size passed is the one the drawer already has. The call itself is what makes the
        // drawer judge its depth and snap.
        drawer->Resized(size);
        EXPECT_EQ(drawer->GetDrawerState(), c.state);
        EXPECT_EQ(layout->GetStoredSplit(), c.split);
        drawer->DetachFromDesktop();
    }
}

// Type 0 goes between 0 and 3, while types 1 and 2 open to 1. From 1 or 3 they close, but type 2
// in state 2 goes back to 1 first. Type 7 stands for a number outside the known types and still
// closes from 3.
TEST_F(Drawers, TogglingFollowsTheType)
{
    struct Case {
        int32_t type, from, to;
    } const cases[] = {
        {0, 0, 3}, {0, 3, 0}, {1, 0, 1}, {1, 1, 0}, {1, 3, 0},
        {2, 0, 1}, {2, 2, 1}, {2, 1, 0}, {2, 3, 0}, {7, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + std::to_string(c.from));
        TKRCountedPtr<TKFDrawerPart> drawer = Docked(c.type, 200, 300);
        PutInState(drawer, c.from);
        drawer->ToggleState();
        EXPECT_EQ(drawer->GetDrawerState(), c.to);
        drawer->DetachFromDesktop();
    }
}

TEST_F(Drawers, OpeningAnimatesInThirdsOnlyWithInterfaceAnimation)
{
    TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 200, 0);
    drawer->SetDrawerState(KFDrawerStateClosed);
    // Docking and closing have already set splits; dropping them leaves just those of the opening.
    layout->splits.clear();
    drawer->ToggleState();
    // Each step is a whole-number third of the depth: 200 / 3 gives 66, twice that 132, and the
    // last step is the full 200 and not 198, so rounding never leaves the drawer short.
    EXPECT_EQ(layout->splits, (std::vector<int32_t>{66, 132, 200}));
    EXPECT_EQ(drawer->GetDrawerState(), KFDrawerStateOpen);

    app->GetDisplayOptions().interfaceAnimation = 0;
    // This toggle closes the drawer again; its splits are cleared before the opening that is
    // measured.
    drawer->ToggleState();
    layout->splits.clear();
    drawer->ToggleState();
    EXPECT_EQ(layout->splits, (std::vector<int32_t>{200}));
}

TEST_F(Drawers, ANewMaximumTakesEffectAtOnceOnlyInTheMaximumState)
{
    TKRCountedPtr<TKFDrawerPart> drawer = Docked(2, 200, 300);
    drawer->SetDrawerState(KFDrawerStateMaximum);
    ASSERT_EQ(drawer->CurrentDepth(), 300);
    layout->splits.clear();
    drawer->SetMaxDepth(350);
    // One value only: the new maximum is applied in a single step, without the thirds used by
    // ToggleState.
    EXPECT_EQ(layout->splits, (std::vector<int32_t>{350}));
    EXPECT_EQ(drawer->CurrentDepth(), 350);
    EXPECT_EQ(drawer->GetDrawerState(), KFDrawerStateMaximum);

    drawer->SetDrawerState(KFDrawerStateOpen);
    layout->splits.clear();
    drawer->SetMaxDepth(380);
    // In the open state the depth in use is the open depth, so the new maximum is just stored and
    // the strip is not touched.
    EXPECT_TRUE(layout->splits.empty());
    EXPECT_EQ(drawer->GetMaxDepth(), 380);
}

// The first showing places free windoids inside the screen, away from its edges; a docked
// one keeps the place its leaf gave it, flush with the desktop's side.
TEST_F(Drawers, TheFirstShowingLeavesADockedDrawerInItsPlace)
{
    for (int32_t side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 150, 0, side);
        const TKRRect place = drawer->GetLayoutLeaf()->GetLayoutBounds();
        const bool across = side == 1 || side == 3;
        // On the 800 x 600 desktop a drawer at the top or bottom spans the full width (800 x 150),
        // one at the left or right the full height (150 x 600).
        ASSERT_EQ(TKRPoint(place.right - place.left, place.bottom - place.top),
                  across ? TKRPoint(800, 150) : TKRPoint(150, 600));
        // The qualified name calls the windoid's own Show and skips virtual dispatch, so the
        // placing of a first showing is tested at its source.
        drawer->TKFWindoidPart::Show(true, false);
        TKRRect bounds;
        drawer->GetBoundsInRoot(bounds);
        EXPECT_EQ(bounds, place);
        EXPECT_EQ(drawer->CurrentDepth(), 150);
        drawer->DetachFromDesktop();
    }
}

// The floor holds on two paths: through the layout, where a leaf extent of 3 ends as a split of 9,
// and in AdjustLayoutExtent, which raises the value passed to it in place.
TEST_F(Drawers, ALayoutNeverGivesLessThanNine)
{
    TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 200, 0);
    GiveDepth(drawer, 3);
    EXPECT_EQ(layout->GetStoredSplit(), 9);
    int32_t extent = 3;
    drawer->AdjustLayoutExtent(0, extent);
    EXPECT_EQ(extent, 9);
}

TEST_F(Drawers, AFloatingDrawerIgnoresStateRequests)
{
    TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(1, 200, 0);
    drawer->SetDrawerState(KFDrawerStateOpen);
    drawer->ToggleState();
    EXPECT_EQ(drawer->GetDrawerState(), KFDrawerStateNone);
}

// The handle starts at the content's inner edge, and its bounds enclose both tab and end pieces.
// At sides 3 and 4 it starts one end piece's thickness (6 or 8) before that edge, so the larger
// tab reaches 6 pixels down or 12 pixels right into the content.
TEST_F(Drawers, TheHandleLiesOnTheInnerEdgeByItsSide)
{
    for (int32_t side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 150, 0, side);
        TKFDrawerHandlePart* handle = drawer->GetHandlePart();
        ASSERT_EQ(handle->GetParentLeafPtr(), drawer.Get());
        TKRRect content;
        drawer->GetContent()->GetBoundsInParent(content);
        const int32_t L = content.left, T = content.top, R = content.right, B = content.bottom;
        const int32_t W = R - L, H = B - T;
        TKRRect bounds;
        handle->GetBoundsInParent(bounds);
        // The three rectangles in the drawer's coordinates.
        TKRRect tab = handle->GetTabRect(), first = handle->GetFirstEndRect();
        // The handle reports its rectangles relative to itself; adding its own origin makes them
        // comparable with the content's edges.
        tab.Offset(bounds.left, bounds.top);
        first.Offset(bounds.left, bounds.top);
        switch (side) {
        case 1:
            // The tab is centred along the edge: half its width of 20 lies on either side of the
            // middle, and for the upright sides half its height of 12.
            EXPECT_EQ(tab, TKRRect(L + W / 2 - 10, B, L + W / 2 + 10, B + kTabHeight));
            EXPECT_EQ(first, TKRRect(L, B, L + W / 2, B + kPieceHeight));
            EXPECT_EQ(bounds, TKRRect(L, B, R, B + kTabHeight));
            break;
        case 2:
            EXPECT_EQ(tab, TKRRect(R, T + H / 2 - 6, R + kTabWidth, T + H / 2 + 6));
            EXPECT_EQ(first, TKRRect(R, T, R + kPieceWidth, T + H / 2));
            EXPECT_EQ(bounds, TKRRect(R, T, R + kTabWidth, B));
            break;
        case 3:
            EXPECT_EQ(tab, TKRRect(L + W / 2 - 10, T - kPieceHeight, L + W / 2 + 10,
                                   T - kPieceHeight + kTabHeight));
            EXPECT_EQ(first, TKRRect(L, T - kPieceHeight, L + W / 2, T));
            EXPECT_EQ(bounds, TKRRect(L, T - kPieceHeight, R, T - kPieceHeight + kTabHeight));
            break;
        default:
            EXPECT_EQ(tab, TKRRect(L - kPieceWidth, T + H / 2 - 6, L - kPieceWidth + kTabWidth,
                                   T + H / 2 + 6));
            EXPECT_EQ(first, TKRRect(L - kPieceWidth, T, L, T + H / 2));
            EXPECT_EQ(bounds, TKRRect(L - kPieceWidth, T, L - kPieceWidth + kTabWidth, B));
            break;
        }
        TKRPoint inTab(handle->GetTabRect().left + 1, handle->GetTabRect().top + 1);
        // A value that is no expected cursor, so a call that leaves it unset fails the check.
        int32_t cursor = -1;
        handle->GetCursorAt(inTab, cursor);
        EXPECT_EQ(cursor,
                  side == 1 || side == 3 ? KFDrawerCursorVertical : KFDrawerCursorHorizontal);
        drawer->DetachFromDesktop();
        // The raw pointer is still read after detaching: the handle loses its parent but has to
        // live on with the drawer.
        EXPECT_EQ(handle->GetParentLeafPtr(), nullptr) << "a floating drawer has no handle";
    }
}

// The drawer is docked at the left, so only a move to the right counts. With the mouse at (60,
// 340), no Control gives back the start (10, 300); with Control x follows to 60 while y stays at
// 300.
TEST_F(Drawers, ADockedDrawerMovesOnlyAwayFromItsSideAndOnlyWithControl)
{
    TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 200, 0, 2);
    KRScriptedInput input;
    TKFDrawerDocker docker(drawer, TKRPoint(10, 10));
    const TKRPoint first(10, 300);
    struct Case {
        bool control;
        TKRPoint expected;
    } const cases[] = {{false, TKRPoint(10, 300)}, {true, TKRPoint(60, 300)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        KRModifierState state;
        state.control = c.control;
        input.modifiers = {state};
        TKRPoint current(60, 340);
        // The current point goes in as the mouse position and comes back constrained, so it is
        // made anew for every case.
        docker.TrackConstrain(TKFMouseAction::kContinue, first, first, current, true);
        EXPECT_EQ(current, c.expected);
    }
}

TEST_F(Drawers, ADoubleClickOnTheTabToggles)
{
    TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 200, 0);
    TKFDrawerHandlePart* handle = drawer->GetHandlePart();
    TKRPlatformEvent twice;
    twice.clickCount = 2;
    TKFFlagPair result;
    handle->HandleMouseDown(
        result, TKRPoint(handle->GetTabRect().left + 1, handle->GetTabRect().top + 1), &twice);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(drawer->GetDrawerState(), KFDrawerStateClosed);
}

TEST_F(Drawers, TheDockButtonUndocksFiftyPixelsInFromTheSide)
{
    for (int32_t side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 150, 0, side);
        // Taken while still docked, because the floating rectangle is derived from it.
        const TKRRect c = ClientOf(drawer);
        TKRRect expected = c;
        // The long side loses 50 pixels at both ends, then the whole moves 50 away from the dock
        // side. At side 2 a client of (0, 0, 150, 600) becomes (0, 50, 150, 550) and then (50, 50,
        // 200, 550).
        if (side == 1 || side == 3)
            expected = TKRRect(c.left + 50, c.top, c.right - 50, c.bottom);
        else
            expected = TKRRect(c.left, c.top + 50, c.right, c.bottom - 50);
        // Indexed by side - 1: down from the top, right from the left, up from the bottom, left
        // from the right.
        const TKRPoint moves[] = {{0, 50}, {50, 0}, {0, -50}, {-50, 0}};
        expected.Offset(moves[side - 1].x, moves[side - 1].y);

        TKRCountedPtr<DockButton> button = DockButton::Make(false);
        EXPECT_EQ(drawer->HandleMessage(KFPartMessageValueChanged, button, 0), 1);
        EXPECT_FALSE(drawer->IsDocked());
        EXPECT_EQ(drawer->GetLastSide(), side);
        EXPECT_EQ(ClientOf(drawer), expected);
        button->Close();
    }
}

// Docked the drawer has its docked limits; floating again, by whichever way it leaves
// its side, the floating ones, also after a round through the minimized state.
TEST_F(Drawers, UndockedTheDrawerHasItsFloatingLimits)
{
    const TKRRect floating(50, 60, 700, 800);
    const TKRRect docked(0, 0, 300, 320);
    const struct {
        const char* name;
        bool byButton;
    } ways[] = {{"detached", false}, {"the dock button", true}};
    for (const auto& way : ways) {
        // Docked() is not used here, since both sets of limits must be in place before the drawer
        // docks.
        MakeLayout(2);
        TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(1, 150, 0);
        drawer->SetBoundsFor(floating, false);
        drawer->SetBoundsFor(docked, true);
        ASSERT_EQ(drawer->GetWindowInfo().resizeLimits, floating) << way.name;
        drawer->AttachToDesktop(2);
        ASSERT_TRUE(drawer->IsDocked()) << way.name;
        EXPECT_EQ(drawer->GetWindowInfo().resizeLimits, docked) << way.name;

        TKRCountedPtr<DockButton> button = DockButton::Make(false);
        if (way.byButton)
            drawer->HandleMessage(KFPartMessageValueChanged, button, 0);
        else
            drawer->DetachFromDesktop();
        button->Close();
        ASSERT_FALSE(drawer->IsDocked()) << way.name;
        EXPECT_EQ(drawer->GetWindowInfo().resizeLimits, floating) << way.name;
        // The stored floating limits are checked as well as the active ones, so that docking has
        // not overwritten them with the docked set.
        TKRRect kept;
        drawer->GetBoundsFor(kept, false);
        EXPECT_EQ(kept, floating) << way.name;

        // Restoring from the minimized state sets limits again, and it must pick the floating set.
        drawer->SetDisplayState(KFWindoidStateMinimized);
        drawer->SetDisplayState(KFWindoidStateNormal);
        EXPECT_EQ(drawer->GetWindowInfo().resizeLimits, floating) << way.name;
    }
}

TEST_F(Drawers, TheDockButtonDocksAtTheLastSideOnlyWithRoom)
{
    // Undocking with the button first is what leaves 2 as the last side; the second message
    // carries no side, so the drawer has to remember it.
    TKRCountedPtr<TKFDrawerPart> drawer = Docked(1, 150, 0, 2);
    TKRCountedPtr<DockButton> off = DockButton::Make(false);
    drawer->HandleMessage(KFPartMessageValueChanged, off, 0);
    ASSERT_FALSE(drawer->IsDocked());

    TKRCountedPtr<DockButton> on = DockButton::Make(true);
    drawer->HandleMessage(KFPartMessageValueChanged, on, 0);
    EXPECT_TRUE(drawer->IsDocked());
    EXPECT_EQ(drawer->GetDockSide(), 2);
    off->Close();
    on->Close();
}

TEST_F(Drawers, TokensAreWrittenAfterTheWindoidsAndDepthsKeepThirtyTwoBits)
{
    // 40000 is above 32767, the largest signed 16-bit number, so a depth cut to 16 bits would not
    // come back unchanged.
    TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(2, 40000, 300);
    TKRstrstream out(KRTranscoderUTF8);
    drawer->WriteTokens(out);
    const std::string written = WrittenText(out);
    // "Fill" is the first of the drawer's own tokens, so everything from there on is compared as
    // one exact block.
    const size_t fill = written.find("Fill");
    ASSERT_NE(fill, std::string::npos);
    EXPECT_NE(written.find("WnLy"), std::string::npos);
    EXPECT_LT(written.find("WnLy"), fill) << "after the windoid's own";
    EXPECT_EQ(written.substr(fill), "Fill 1\r\n"
                                    "DrwT 2\r\n"
                                    "DrwS 4294967295\r\n"
                                    "TDep 40000\r\n"
                                    "MDep 300\r\n"
                                    "Cent 0\r\n");

    // A floating drawer keeps 'DrwS' as read.
    TKRCountedPtr<TKFDrawerPart> read = MakeDrawer(0, 0, 0);
    TextInput in(" {\r\nDrwT 1\r\nDrwS 2\r\nTDep 40000\r\nMDep -5\r\nCent 1\r\n}\r\n");
    read->ReadBlock(*in);
    EXPECT_EQ(read->GetDrawerState(), KFDrawerStateNone) << "no state of its own";
    EXPECT_EQ(read->GetOpenDepth(), 40000);
    EXPECT_EQ(read->GetMaxDepth(), -5);
    EXPECT_TRUE(read->IsCentred());
    TKRstrstream again(KRTranscoderUTF8);
    read->WriteTokens(again);
    const std::string rewritten = WrittenText(again);
    // The state 2 that was read is written back although the drawer reports none, and the negative
    // maximum survives. "Fill 1" was not in the input and comes from the drawer's default.
    EXPECT_EQ(rewritten.substr(rewritten.find("Fill")),
              "Fill 1\r\nDrwT 1\r\nDrwS 2\r\nTDep 40000\r\nMDep -5\r\nCent 1\r\n");
}

TEST_F(Drawers, APreferenceRecordDocksFirstThenAppliesTheState)
{
    MakeLayout(2);
    TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(1, 200, 0);
    // The order of effects matters: a floating drawer ignores state requests, so "drst 0" can
    // close it only once "dock 2" has docked it. Side 9 is out of range and is read as 0.
    TextInput in(" {\r\nFill 1\r\ndock 2\r\ndrst 0\r\nlstS 9\r\n}\r\n");
    drawer->ReadPrefsBlock(*in);
    EXPECT_TRUE(drawer->IsDocked());
    EXPECT_EQ(drawer->GetDockSide(), 2);
    EXPECT_EQ(drawer->GetDrawerState(), KFDrawerStateClosed);
    EXPECT_EQ(drawer->GetLastSide(), 0) << "a side outside 0..4 is none";
    EXPECT_FALSE(drawer->GetWindowInfo().clickS);

    TKRstrstream out(KRTranscoderUTF8);
    drawer->WritePrefsBlock(out);
    const std::string written = WrittenText(out);
    EXPECT_NE(written.find("Fill 1\r\ndock 2\r\ndrst 0\r\nlstS 0\r\n"), std::string::npos)
        << written;
}

TEST_F(Drawers, ADockSideOutsideTheTableLeavesTheDrawerFloating)
{
    MakeLayout(2);
    TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(1, 200, 0);
    // Sides run from 0 to 4, with 0 for floating. 7 is refused and not clamped to a side, although
    // a layout with a matching strip is there.
    TextInput in(" {\r\ndock 7\r\n}\r\n");
    drawer->ReadPrefsBlock(*in);
    EXPECT_FALSE(drawer->IsDocked());
    EXPECT_EQ(drawer->GetDockSide(), 0);
}

TEST_F(Drawers, ADockButtonWithoutAPartInterfaceIsRefused)
{
    TKRCountedPtr<TKFDrawerPart> drawer = MakeDrawer(1, 200, 0);
    TKRCountedPtr<TKFResponder> plain;
    TKRCountedPtrOut<TKFResponder>(&plain).AdoptNew(new TKFResponder);
    // The tag makes the drawer take this responder for its dock button; lacking a part interface,
    // it has no value to read, and the drawer raises a bad-parameter error.
    plain->SetTag(KFCode("UnDk"));
    const RaisedError raised =
        Raised([&] { drawer->HandleMessage(KFPartMessageValueChanged, plain, 0); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, "krf/KFDrawerPart");
}

// A resizable floating drawer, whose content is narrower than its resizer's overhang:
// it stays where its record puts it. Its frame, changed as it read its record, laid the
// adornments out around the default content, so it moved 10 pixels left at every load.
TEST(DrawerRecord, AResizableFloatingDrawerStaysWhereItsRecordPutsIt)
{
    TKRCountedPtr<TKFDrawerPart> source;
    TKFDrawerPart::Create(source);
    std::string record = KFWrittenRecord(source);
    source->Close();
    const size_t at = record.find("Resz 0\r\n");
    ASSERT_NE(at, std::string::npos) << record;
    // 8 is the length of "Resz 0\r\n", four letters, a space, a digit and the line end, so the
    // edit keeps the record's length.
    record.replace(at, 8, "Resz 1\r\n");
    std::vector<TKRPoint> positions;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
        ASSERT_TRUE(read);
        TKRPoint position;
        read->GetPosition(position);
        positions.push_back(position);
        const std::string written = KFWrittenRecord(read);
        // The first round reads the hand-edited record, whose text may change once when written.
        // From then on, reading and writing must give the same text and position.
        if (round > 0) {
            EXPECT_EQ(written, record);
        }
        record = written;
        read->Close();
    }
    EXPECT_EQ(positions[2], positions[1]);
    KFClearWindowList();
}

} // namespace
