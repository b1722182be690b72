#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRGlobals.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/StreamTestSupport.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarDrawer.h"
#include "windows/KFDesktopWindow.h"

namespace kftoolbardockareatest {

std::string R(const TKRRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

TKRRect BoundsOf(TKFLeafPart* part)
{
    TKRRect b;
    part->GetBoundsInParent(b);
    return b;
}

// A manager that only records the positions it is told.
class RecordingManager : public IKFDockableManager {
public:
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrBadParameter; }
    // The counts are constant because a test keeps this object on its stack, so Release must not
    // lead to a delete.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    void Dock(IKFDockAreaPart*, const TKRPoint&, const TKRPoint&) override {}
    void Undock(const TKRPoint*, const TKRPoint*) override {}
    void SetDockPosition(const TKRPoint& position) override { positions.push_back(position); }
    std::vector<TKRPoint> positions;
};

// A toolbar area along the top of an 800 x 600 desktop (screen and area coordinates
// agree).
class ToolbarArea : public ::testing::Test {
protected:
    void SetUp() override { area = NewArea(TKRRect(0, 0, 400, 35), 1); }
    void TearDown() override
    {
        for (auto& a : areas) {
            desktop->RemoveChild(a);
            a->Disconnect();
        }
        for (auto& p : parts)
            p->Disconnect();
    }
    // Bounds are screen coordinates, as the desktop starts at 0,0. The reference stored in areas
    // is what lets TearDown take the area off the desktop again.
    TKRCountedPtr<TKFToolbarDockArea> NewArea(const TKRRect& bounds, int32_t side)
    {
        TKRCountedPtr<TKFToolbarDockArea> a;
        TKFToolbarDockArea::Create(a);
        a->SetBounds(bounds, false, false);
        a->SetDesktopSide(side);
        desktop->AddChild(a);
        areas.push_back(a);
        return a;
    }
    // The bare pointer stays valid for the whole test because parts keeps a reference. With turns
    // set, an area too narrow for the part may swap its width and height.
    TKFDockablePart* NewPart(int32_t width, int32_t height, bool turns = false)
    {
        TKRCountedPtr<TKFDockablePart> p;
        TKFDockablePart::Create(p);
        p->GetPartInfo().swapsOrientation = turns;
        p->SetBounds(TKRRect(0, 0, width, height), false, false);
        parts.push_back(p);
        return p.Get();
    }
    TKFDockablePart* Dock(TKFToolbarDockArea* a, int32_t width, int32_t height, int32_t x,
                          int32_t y)
    {
        TKFDockablePart* p = NewPart(width, height);
        a->HandleDockDrag(p, TKRPoint(x, y), TKRPoint(0, 0), false);
        return p;
    }
    // The dockables of an array line in the line's order.
    std::vector<IKFDockablePart*> Line(TKFToolbarDockArea* a, uint32_t index)
    {
        std::vector<IKFDockablePart*> out;
        const TKFDockLine& line = a->GetArrayLine(index);
        for (uint32_t i = 0; i < line.GetCount(); ++i)
            out.push_back(line[i].dockable.Get());
        return out;
    }

    KFStandInDesktop desktop{TKRRect(0, 0, 800, 600)};
    TKRCountedPtr<TKFToolbarDockArea> area;
    std::vector<TKRCountedPtr<TKFToolbarDockArea>> areas;
    std::vector<TKRCountedPtr<TKFDockablePart>> parts;
};

TEST_F(ToolbarArea, ADropBelowTheLastLineOpensOneLineAndAboveTheFirstUsesLine0)
{
    TKFDockablePart* first = Dock(area, 100, 30, 10, 5);
    EXPECT_EQ(1, area->GetLineCount());
    EXPECT_EQ("10,0,110,30", R(BoundsOf(first)));

    TKFDockablePart* far = Dock(area, 100, 30, 150, 5000);
    EXPECT_EQ(2, area->GetLineCount()) << "however far below, one line opens";
    EXPECT_EQ(2u, area->GetArrayLineCount());
    EXPECT_EQ("150,35,250,65", R(BoundsOf(far)));

    TKFDockablePart* above = Dock(area, 50, 30, 300, -400);
    EXPECT_EQ(2, area->GetLineCount());
    EXPECT_EQ("300,0,350,30", R(BoundsOf(above)));
    EXPECT_EQ(std::vector<IKFDockablePart*>({first, above}), Line(area, 0));

    int32_t across = 69;
    EXPECT_EQ(1, area->SnapToLine(across)) << "an existing line opens nothing";
    EXPECT_EQ(35, across);
    EXPECT_EQ(2, area->GetLineCount());
}

TEST_F(ToolbarArea, AToolbarTooWideForAVerticalAreaTurnsAndTurnsBackWithItsAnchor)
{
    TKRCountedPtr<TKFToolbarDockArea> side = NewArea(TKRRect(0, 100, 35, 500), 2);
    TKFDockablePart* wide = NewPart(120, 30, true);
    side->HandleDockDrag(wide, TKRPoint(10, 150), TKRPoint(0, 0), false);
    const TKFDockInfo* info = side->FindInfo(wide);
    ASSERT_NE(nullptr, info);
    // The part is 120 wide and the area 35, so it is turned to 30 by 120. The flag matters later,
    // because removal turns back what docking turned.
    EXPECT_EQ(1, info->rotated);
    EXPECT_EQ(0, info->horizontal);
    TKRPoint size;
    wide->GetSize(size);
    EXPECT_EQ(TKRPoint(30, 120), size);

    // The anchor is a point inside the part and has to turn with it, from 7,3 to 3,7. Left as it
    // was, it would mark another spot of the turned part.
    TKRPoint anchor(7, 3);
    side->RemoveDockedPart(wide, &anchor);
    wide->GetSize(size);
    EXPECT_EQ(TKRPoint(120, 30), size);
    EXPECT_EQ(TKRPoint(3, 7), anchor);
    EXPECT_EQ(nullptr, wide->GetParentPtr());
    EXPECT_EQ(0, side->GetLineCount());

    // Higher than wide yet fitting across, or narrower than the area: not turned.
    TKFDockablePart* narrow = NewPart(30, 120, true);
    side->HandleDockDrag(narrow, TKRPoint(10, 150), TKRPoint(0, 0), false);
    EXPECT_EQ(0, side->FindInfo(narrow)->rotated);
}

TEST_F(ToolbarArea, DockingKeepsTheConstraintsAsideAndRemovingGivesThemBack)
{
    TKFDockablePart* part = NewPart(100, 30);
    TKFConstraints sticky;
    sticky.stickRight = 1;
    sticky.stickBottom = 1;
    part->SetConstraints(sticky);
    area->HandleDockDrag(part, TKRPoint(20, 10), TKRPoint(), false);
    // A docked part shows no constraints of its own. The two sticky edges are kept aside until
    // RemoveDockedPart writes them back, so code that reads them in between finds none.
    EXPECT_FALSE(part->GetPartInfo().constraints.HasConstraints());
    EXPECT_EQ(static_cast<IKFPart*>(area.Get()), part->GetParentPtr());
    area->RemoveDockedPart(part, nullptr);
    EXPECT_EQ(1, part->GetPartInfo().constraints.stickRight);
    EXPECT_EQ(1, part->GetPartInfo().constraints.stickBottom);
}

TEST_F(ToolbarArea, ArrangingPushesNeighboursAwayFromTheFixedPart)
{
    const struct {
        const char* name;
        int32_t a, b, c; // left sides; widths 100, 100, and the third's
        int32_t cWidth;
        std::string expected; // left sides after the arrangement
    } cases[] = {
        {"pushed both ways", 50, 120, 200, 100, "20 120 220"},
        {"all back from the area's end, the fixed part too", 100, 180, 250, 130, "70 170 270"},
        {"apart already: nothing moves", 0, 150, 290, 100, "0 150 290"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new area for each case keeps the parts of an earlier case from pushing these. It
        // starts at 100 on the screen, hence the drops at y 100.
        TKRCountedPtr<TKFToolbarDockArea> a = NewArea(TKRRect(0, 100, 400, 135), 0);
        TKFDockablePart* pa = Dock(a, 100, 30, c.a, 100);
        TKFDockablePart* pb = Dock(a, 100, 30, c.b, 100);
        TKFDockablePart* pc = Dock(a, c.cWidth, 30, c.c, 100);
        a->ArrangeLine(0, 1, true, nullptr);
        EXPECT_EQ(c.expected, std::to_string(BoundsOf(pa).left) + " " +
                                  std::to_string(BoundsOf(pb).left) + " " +
                                  std::to_string(BoundsOf(pc).left));
        EXPECT_EQ(1u, a->GetArrayLineCount());
    }
}

TEST_F(ToolbarArea, APartThatDoesNotFitStartsTheNextLineButAFirstPartStays)
{
    // The width is 300, and parts of 200 and 150 need 350 side by side, so the second has to wrap.
    TKRCountedPtr<TKFToolbarDockArea> a = NewArea(TKRRect(0, 100, 300, 170), 0);
    TKFDockablePart* first = Dock(a, 200, 30, 0, 100);
    TKFDockablePart* second = Dock(a, 150, 30, 150, 100);
    int32_t last = -1;
    a->ArrangeLine(0, 1, true, &last);
    EXPECT_EQ(1, last);
    a->NormalizeLines();
    EXPECT_EQ(2, a->GetLineCount());
    EXPECT_EQ(std::vector<IKFDockablePart*>({first}), Line(a, 0));
    EXPECT_EQ(std::vector<IKFDockablePart*>({second}), Line(a, 1));
    EXPECT_EQ("0,0,200,30", R(BoundsOf(first)));
    EXPECT_EQ("0,35,150,65", R(BoundsOf(second)));

    TKRCountedPtr<TKFToolbarDockArea> b = NewArea(TKRRect(0, 200, 300, 235), 0);
    // A part of 400 would not fit in a next line of 300 either. It stays in its line, moves from
    // 50 to 0 and runs 100 past the end.
    TKFDockablePart* longer = Dock(b, 400, 30, 50, 200);
    b->ArrangeLine(0, 0, true, nullptr);
    EXPECT_EQ(1u, b->GetArrayLineCount());
    EXPECT_EQ("0,0,400,30", R(BoundsOf(longer))) << "alone in its line, it never wraps";
}

TEST_F(ToolbarArea, RemovingTheMiddleLinesOnlyPartRenumbersTheLastLine)
{
    TKFDockablePart* top = Dock(area, 100, 30, 0, 0);
    TKFDockablePart* middle = Dock(area, 100, 30, 0, 40);
    TKFDockablePart* bottom = Dock(area, 100, 30, 20, 80);
    TKFDockablePart* beside = Dock(area, 100, 30, 200, 80);
    ASSERT_EQ(3, area->GetLineCount());
    area->RemoveDockedPart(middle, nullptr);
    EXPECT_EQ(2, area->GetLineCount());
    EXPECT_EQ("0,0,100,30", R(BoundsOf(top)));
    EXPECT_EQ("20,35,120,65", R(BoundsOf(bottom)));
    EXPECT_EQ("200,35,300,65", R(BoundsOf(beside)));
    // The empty line between stays in the array; the count is of shown lines.
    EXPECT_EQ(3u, area->GetArrayLineCount());
    EXPECT_EQ(1u, area->FindArrayLine(0, false) + 1);
    EXPECT_EQ(2u, area->FindArrayLine(1, false));
    EXPECT_EQ(3u, area->FindArrayLine(2, false));

    // A part that is not docked: nothing but the normalising.
    TKFDockablePart* stranger = NewPart(10, 10);
    area->RemoveDockedPart(stranger, nullptr);
    EXPECT_EQ(2, area->GetLineCount());
}

TEST_F(ToolbarArea, StoredLinesOutsideTheArrayAddAtMostOneLine)
{
    TKFDockablePart* first = NewPart(100, 30);
    area->InsertDockedPart(first, TKRPoint(10, 0));
    const struct {
        int32_t storedLine;
        uint32_t arrayLine; // where the part lands
        int32_t top;
    } cases[] = {{1000000, 1, 35}, {-1, 0, 0}, {INT32_MIN, 0, 0}, {INT32_MAX, 1, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedLine);
        TKFDockablePart* part = NewPart(50, 30);
        area->InsertDockedPart(part, TKRPoint(200, c.storedLine));
        uint32_t line = 99;
        ASSERT_NE(nullptr, area->FindInfo(part, &line));
        EXPECT_EQ(c.arrayLine, line);
        EXPECT_LE(area->GetArrayLineCount(), 2u);
        EXPECT_EQ(c.top, BoundsOf(part).top);
        area->RemoveDockedPart(part, nullptr);
    }
    EXPECT_EQ(1, area->GetLineCount());
    EXPECT_EQ("10,0,110,30", R(BoundsOf(first)));
}

TEST_F(ToolbarArea, HidingAndPuttingBackKeepsTheLineAndPlace)
{
    Dock(area, 100, 30, 0, 0);
    TKFDockablePart* part = Dock(area, 100, 30, 150, 40);
    area->RemoveDockedPart(part, nullptr);
    area->InsertDockedPart(part, TKRPoint(150, 1));
    EXPECT_EQ("150,35,250,65", R(BoundsOf(part)));
    EXPECT_EQ(2, area->GetLineCount());
}

TEST_F(ToolbarArea, MixedOrientationsSortByTheFirstInfosAxisInEveryRun)
{
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        TKRCountedPtr<TKFToolbarDockArea> a = NewArea(TKRRect(500, 0, 900, 35), 0);
        TKFDockablePart* first = Dock(a, 50, 30, 500, 0); // docked while horizontal
        // Going from 400 by 35 to 35 by 400 makes the area vertical, but the info of the part
        // already docked keeps the horizontal flag it had. That is how one line comes to hold
        // infos of both kinds.
        a->SetBounds(TKRRect(500, 0, 535, 400), false, false);
        ASSERT_FALSE(a->IsHorizontal());
        first->SetBounds(TKRRect(0, 200, 30, 250), false, false);
        TKFDockablePart* second = Dock(a, 20, 50, 500, 0);
        TKFDockablePart* third = Dock(a, 34, 50, 500, 100);
        ASSERT_EQ(3u, a->GetArrayLine(0).GetCount());
        EXPECT_EQ(1, a->GetArrayLine(0)[0].horizontal);
        EXPECT_EQ(0, a->GetArrayLine(0)[1].horizontal);
        // Part 0 is fixed at 200 to 250. The third, dropped at 100, ends at 250 directly after it,
        // while the second keeps 0 to 50 in front.
        a->ArrangeLine(0, 0, true, nullptr);
        // By x (the first info's axis) the third follows the first and is pushed
        // below it; by y it would stay above.
        EXPECT_EQ(0, BoundsOf(second).top);
        EXPECT_EQ(200, BoundsOf(first).top);
        EXPECT_EQ(250, BoundsOf(third).top);
    }
}

TEST_F(ToolbarArea, AFinishedDragMovesTheInfoToItsLineAndTellsTheManager)
{
    RecordingManager manager;
    TKFDockablePart* stay = Dock(area, 100, 30, 0, 0);
    Dock(area, 100, 30, 0, 40);
    TKFDockablePart* moved = Dock(area, 100, 30, 150, 0);
    moved->SetDockableManager(&manager);
    moved->SetBounds(TKRRect(40, 35, 140, 65), false, false); // snapped onto line 1
    area->FinishDockedDrag(area->FindInfo(moved));
    uint32_t line = 99;
    ASSERT_NE(nullptr, area->FindInfo(moved, &line));
    EXPECT_EQ(1u, line);
    ASSERT_EQ(1u, manager.positions.size());
    // The manager gets the place as dropped, left side 40 and line index 1. The push that moves
    // the part to 100 or beyond is not reported in a second call.
    EXPECT_EQ(TKRPoint(40, 1), manager.positions[0]);
    EXPECT_EQ(35, BoundsOf(moved).top);
    EXPECT_GE(BoundsOf(moved).left, 100) << "pushed off the part already in line 1";
    EXPECT_EQ(std::vector<IKFDockablePart*>({stay}), Line(area, 0));

    // An info the area does not hold is never read.
    TKFDockInfo elsewhere;
    area->FinishDockedDrag(&elsewhere);
    EXPECT_EQ(1u, manager.positions.size());
    EXPECT_EQ(2, area->GetLineCount());
}

TEST_F(ToolbarArea, TheTearOffZoneLiesBeyondTheInnerBandAndTheMargin)
{
    TKRCountedPtr<TKFToolbarDockArea> bottom = NewArea(TKRRect(0, 500, 800, 535), 3);
    // Points are in the area's own coordinates. On the inner side the zone reaches 35 past the
    // area: 69 is in and 70 out for the top area, -35 in and -36 out for the bottom one. On the
    // other edges tested, 5 past is already out, as 405 is for a width of 400 and 40 for a depth
    // of 35.
    const struct {
        TKFToolbarDockArea* a;
        TKRPoint point;
        bool left;
    } cases[] = {
        {area, TKRPoint(100, 69), false},   {area, TKRPoint(100, 70), true},
        {area, TKRPoint(100, -6), false}, // off the desktop above
        {area, TKRPoint(405, 10), true},    {bottom, TKRPoint(100, -35), false},
        {bottom, TKRPoint(100, -36), true}, {bottom, TKRPoint(100, 40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(c.left, c.a->HasLeftDockZone(c.point));
    }
}

TEST_F(ToolbarArea, ANewSizeArrangesEveryLine)
{
    TKFDockablePart* part = Dock(area, 100, 30, 290, 0);
    // The part ends at 390, which is 40 past the new width, so it moves from 290 to 250. The test
    // does not call ArrangeLine, so SetBounds has to see to it.
    area->SetBounds(TKRRect(0, 0, 350, 35), false, false);
    EXPECT_EQ("250,0,350,30", R(BoundsOf(part)));
}

TEST_F(ToolbarArea, GripsLieAcrossOnTheSidesAndAlongElsewhere)
{
    TKFDockablePart* part = Dock(area, 100, 30, 10, 0);
    (void)part;
    const struct {
        int32_t side;
        std::vector<std::string> lines;
    } cases[] = {
        {1, {"DrawLine(11, 4, 11, 24)", "DrawLine(12, 4, 12, 24)"}},
        {2, {"DrawLine(14, 1, 104, 1)", "DrawLine(14, 2, 104, 2)"}},
        {4, {"DrawLine(14, 1, 104, 1)", "DrawLine(14, 2, 104, 2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        area->SetDesktopSide(c.side);
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        area->DrawContent(context.Get(), TKRRect(0, 0, 400, 35));
        EXPECT_EQ(c.lines, context->CallsNamed("DrawLine"));
    }
}

TEST_F(ToolbarArea, NullDockablesRaiseAndTheClassAnswersItself)
{
    // The line that the error reports is compared as well, so these numbers must change together
    // with the ones the area raises.
    const struct {
        const char* name;
        std::function<void()> call;
        int32_t line;
    } cases[] = {
        {"HandleDockDrag", [&] { area->HandleDockDrag(nullptr, TKRPoint(), TKRPoint(), false); },
         403},
        {"RemoveDockedPart", [&] { area->RemoveDockedPart(nullptr, nullptr); }, 264},
        {"InsertDockedPart", [&] { area->InsertDockedPart(nullptr, TKRPoint()); }, 337},
        {"FindDockTarget",
         [&] {
             TKRCountedPtr<IKRUnknown> target;
             area->FindDockTarget(nullptr, TKRRect(), TKRPoint(), target);
         },
         144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaisedError raised = Raised(c.call);
        EXPECT_EQ(KRErrBadParameter, raised.code);
        EXPECT_EQ("krf/KFToolbarDockArea", raised.source);
        EXPECT_EQ(c.line, raised.line);
    }
    TKRCountedPtr<TKFToolbarDockArea> self;
    ASSERT_EQ(KRNoErr, area->QueryInterface(g_KFToolbarDockAreaClassID, &self));
    EXPECT_EQ(area.Get(), self.Get());
}

TEST(ToolbarAreaWithoutDesktop, WhatNeedsTheDesktopRaisesWithItsLine)
{
    // The desktop is global state, so this reference holds on to it while it is replaced by null.
    TKRCountedPtr<TKFDesktopWindow> before;
    KFGetDesktopWindowRef(before);
    KFSetDesktopWindow(nullptr);
    TKRCountedPtr<TKFToolbarDockArea> area;
    TKFToolbarDockArea::Create(area);
    area->SetBounds(TKRRect(0, 0, 400, 35), false, false);
    std::vector<TKRCountedPtr<TKFDockablePart>> parts(2);
    for (auto& p : parts) {
        TKFDockablePart::Create(p);
        p->SetBounds(TKRRect(0, 0, 100, 30), false, false);
    }
    RaisedError arrange = Raised([&] {
        area->HandleDockDrag(parts[0], TKRPoint(0, 0), TKRPoint(), false);
        area->HandleDockDrag(parts[1], TKRPoint(50, 0), TKRPoint(), false);
        area->ArrangeLine(0, 0, true, nullptr);
    });
    area->SetRelayoutDesktop(true);
    RaisedError remove = Raised([&] { area->RemoveDockedPart(parts[1], nullptr); });
    RaisedError dock =
        Raised([&] { area->HandleDockDrag(parts[1], TKRPoint(0, 0), TKRPoint(), false); });
    KFSetDesktopWindow(before);
    EXPECT_EQ(741, arrange.line);
    EXPECT_EQ(0, remove.code) << "the line count stays 1: no relayout";
    EXPECT_EQ(469, dock.line);
    area->RemoveDockedPart(parts[0], nullptr);
    // The desktop is taken away inside the call and set back after it, so it returns even when the
    // error leaves the lambda early.
    RaisedError normalize = Raised([&] {
        KFSetDesktopWindow(nullptr);
        area->RemoveDockedPart(parts[1], nullptr);
    });
    KFSetDesktopWindow(before);
    EXPECT_EQ(554, normalize.line);
    for (auto& p : parts)
        p->Disconnect();
    area->Disconnect();
}

// One begin step at the first point, then a step with feedback to each point.
void DragThrough(TKFDockedPartDragger& dragger, const TKRPoint& from,
                 const std::vector<TKRPoint>& to)
{
    // first stays at the press, while previous trails current by one step.
    TKRPoint first = from, previous = from, current = from;
    dragger.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
    for (const TKRPoint& p : to) {
        current = p;
        dragger.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
        dragger.TrackFeedback(TKFMouseAction::kContinue, first, previous, current, true, true);
        previous = current;
    }
}

TEST_F(ToolbarArea, ADockedDragMovesByWholeLinesAndStopsAtTheLast)
{
    TKRCountedPtr<TKFToolbarDockArea> a = NewArea(TKRRect(0, 0, 800, 70), 1);
    TKFDockablePart* moved = Dock(a, 100, 30, 0, 0);
    Dock(a, 100, 30, 300, 40);
    // The caller owns the dragger. The part is held at 10,10, so its left side is the pointer's x
    // less 10, and 60 gives 50.
    std::unique_ptr<TKFDockedPartDragger> dragger(
        a->CreateDockedPartDragger(a->FindInfo(moved), TKRPoint(10, 10)));
    auto* toolbar = dynamic_cast<TKFDockedToolbarDragger*>(dragger.get());
    ASSERT_NE(nullptr, toolbar);
    DragThrough(*dragger, TKRPoint(10, 10), {TKRPoint(60, 30)});
    EXPECT_EQ("50,0,150,30", R(BoundsOf(moved))) << "free along, held across";
    DragThrough(*dragger, TKRPoint(10, 10), {TKRPoint(60, 30), TKRPoint(60, 40)});
    EXPECT_EQ("50,35,150,65", R(BoundsOf(moved)));
    DragThrough(*dragger, TKRPoint(10, 10), {TKRPoint(60, 40), TKRPoint(70, 95)});
    EXPECT_EQ("60,35,160,65", R(BoundsOf(moved))) << "no line below the last";
    EXPECT_EQ(1, toolbar->GetCurrentLine());
    EXPECT_FALSE(dragger->IsTornOff());

    TKRPoint first(10, 10), previous(70, 95), current(70, 95);
    dragger->TrackMouse(TKFMouseAction::kEnd, first, previous, current, true);
    uint32_t line = 99;
    ASSERT_NE(nullptr, a->FindInfo(moved, &line));
    EXPECT_EQ(1u, line) << "the info follows the part to its line";
    EXPECT_EQ(1, a->GetLineCount()) << "line 0 emptied: the rest moves up";
    EXPECT_EQ(0, BoundsOf(moved).top);
}

TEST_F(ToolbarArea, APressOnADockedPartStartsItsDragAndElsewhereNot)
{
    TKFDockablePart* part = Dock(area, 100, 30, 10, 0);
    (void)part;
    TKFFlagPair result;
    // The part covers 10 to 110, so 50 hits it and 300 does not. Both presses use the same result,
    // so the second has to clear the flag that the first one set.
    area->HandleMouseDown(result, TKRPoint(50, 10), nullptr);
    EXPECT_TRUE(result.IsHandled());
    area->HandleMouseDown(result, TKRPoint(300, 10), nullptr);
    EXPECT_FALSE(result.IsHandled());
    EXPECT_EQ(nullptr, area->FindDockedPartAt(TKRPoint(10, 10))) << "the grip edge is outside";
    EXPECT_NE(nullptr, area->FindDockedPartAt(TKRPoint(11, 1)));
    RaisedError raised = Raised([&] { TKFDockedPartDragger(nullptr, TKRPoint(), area); });
    EXPECT_EQ("krf/KFDockAreaNodePart", raised.source);
    EXPECT_EQ(31, raised.line);
}

} // namespace kftoolbardockareatest
