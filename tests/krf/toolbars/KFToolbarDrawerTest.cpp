/*
 * Checks when a toolbar drawer at a desktop edge offers its dock area to a dragged part, how deep
 * it makes that edge, what it draws and how it reads from a record. The ToolbarDrawer fixture
 * fills the top and bottom panes of a layout with one drawer each and replaces the tick source, so
 * Ask can set pointer and clock together. The hover that delays an answer is shared by the
 * drawers, so the order and ticks of the Ask calls matter. The tests outside the fixture build a
 * drawer alone, and some edit its written record as text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KRIdleTimer.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/StreamTestSupport.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarDrawer.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"

namespace kftoolbardrawertest {

// The tick that ScriptedTick reports. Ask sets it before each query, so elapsed time is exact and
// no test has to wait.
uint32_t gNow = 0;
uint32_t ScriptedTick() { return gNow; }

// Each code goes both to a layout leaf and to a drawer, and the match is what ties the drawer to
// that pane.
constexpr uint32_t kTopBin = KFCode("TDrw");
constexpr uint32_t kBottomBin = KFCode("BDrw");

// The area is set twice, as the drawer's content and as its dock area. The two are separate: a
// test can clear the dock area with null while the area stays in as content.
TKRCountedPtr<TKFToolbarDrawer> NewDrawer(TKRCountedPtr<TKFToolbarDockArea>& area)
{
    TKRCountedPtr<TKFToolbarDrawer> drawer;
    TKFToolbarDrawer::Create(drawer);
    TKFToolbarDockArea::Create(area);
    area->SetBounds(TKRRect(0, 0, 800, 35), false, false);
    drawer->SetContentNode(nullptr);
    drawer->SetContentNode(area);
    drawer->SetDockArea(area);
    return drawer;
}

// Two drawers along the top and the bottom of an 800 x 600 desktop, in its layout.
class ToolbarDrawer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KRSetTickSource returns the source used before, which TearDown sets again so that later
        // tests do not run on gNow.
        fBefore = KRSetTickSource(&ScriptedTick);
        // root gives the top edge to topLeaf and the remainder to rest, and rest gives the bottom
        // edge to bottomLeaf and the remainder to docs. In both, the main child is the pane at the
        // named edge and the slave child takes what is left.
        KFNewBinaryLayout(root, nullptr);
        static_cast<TKFBinaryLayout*>(root.Get())->SetOrientation(KFLayoutTop);
        KFNewLayoutLeaf(topLeaf, root, nullptr);
        topLeaf->SetLayoutID(kTopBin);
        KFNewBinaryLayout(rest, root);
        static_cast<TKFBinaryLayout*>(rest.Get())->SetOrientation(KFLayoutBottom);
        KFNewLayoutLeaf(bottomLeaf, rest, nullptr);
        bottomLeaf->SetLayoutID(kBottomBin);
        KFNewLayoutLeaf(docs, rest, nullptr);
        static_cast<TKFBinaryLayout*>(rest.Get())->SetMainChild(bottomLeaf);
        static_cast<TKFBinaryLayout*>(rest.Get())->SetSlaveChild(docs);
        static_cast<TKFBinaryLayout*>(root.Get())->SetMainChild(topLeaf);
        static_cast<TKFBinaryLayout*>(root.Get())->SetSlaveChild(rest);
        desktop->SetLayout(root);

        top = NewDrawer(topArea);
        top->SetLayoutBinID(kTopBin);
        desktop->AddWindoid(KFWindoidKindDocument, top);
        // Side 1 is the top and 3 the bottom. Attaching also passes the side on to the dock area.
        top->AttachToDesktop(1);
        bottom = NewDrawer(bottomArea);
        bottom->SetLayoutBinID(kBottomBin);
        desktop->AddWindoid(KFWindoidKindDocument, bottom);
        bottom->AttachToDesktop(3);
        TKFDockablePart::Create(panel);
        panel->SetBounds(TKRRect(0, 0, 100, 30), false, false);
    }
    void TearDown() override
    {
        KRSetTickSource(fBefore);
        for (TKFToolbarDrawer* d : {top.Get(), bottom.Get()}) {
            desktop->RemoveWindoidFromItsLayer(d);
            d->Disconnect();
        }
        topArea->Disconnect();
        bottomArea->Disconnect();
        panel->Disconnect();
    }
    // What the drawer answers a drag with the mouse at the point (the desktop's
    // coordinates) at the tick.
    IKRUnknown* Ask(TKFToolbarDrawer* drawer, const TKRPoint& mouse, uint32_t tick)
    {
        gNow = tick;
        TKRCountedPtr<IKRUnknown> target;
        // The mouse comes in desktop coordinates and is converted to those of the drawer's parent.
        // The rectangle is the panel's 100 by 30, centred on the pointer.
        TKRPoint inParent = mouse;
        drawer->GetParentPtr()->RootToLocalPoint(inParent);
        TKRRect rect(inParent.x - 50, inParent.y - 15, inParent.x + 50, inParent.y + 15);
        drawer->FindDockTarget(static_cast<IKFDockablePart*>(panel.Get()), rect, inParent, target);
        // The reference in target ends with this function, so the returned pointer is meant for
        // comparing, not for calling through.
        return target.Get();
    }
    IKRUnknown* AreaOf(TKFToolbarDockArea* area)
    {
        // Targets are compared by address, and an object with several interface bases can have
        // more than one IKRUnknown address. Going by way of IKFDockAreaPart picks the one that
        // FindDockTarget answers with.
        return static_cast<IKRUnknown*>(static_cast<IKFDockAreaPart*>(area));
    }
    void GiveLine(TKFToolbarDockArea* area)
    {
        TKRCountedPtr<TKFDockablePart> part;
        TKFDockablePart::Create(part);
        part->SetBounds(TKRRect(0, 0, 100, 30), false, false);
        TKRPoint onScreen(10, 5);
        area->LocalToScreenPoint(onScreen);
        area->HandleDockDrag(part, onScreen, TKRPoint(), false);
        docked.push_back(part);
        // The fixture does not set the area's relayout flag, so the layout is applied by hand to
        // let the panes follow the new line.
        desktop->ApplyLayout();
    }

    KRTickSource fBefore = nullptr;
    KFStandInDesktop desktop{TKRRect(0, 0, 800, 600)};
    TKRCountedPtr<TKFLayoutElement> root, topLeaf, rest, bottomLeaf, docs;
    TKRCountedPtr<TKFToolbarDockArea> topArea, bottomArea;
    TKRCountedPtr<TKFToolbarDrawer> top, bottom;
    TKRCountedPtr<TKFDockablePart> panel;
    std::vector<TKRCountedPtr<TKFDockablePart>> docked;
};

TEST_F(ToolbarDrawer, AnEmptyAreaAnswersAsSoonAsThePointerIsInTheZone)
{
    // Without lines there is no waiting, and the first query answers. Row 20 is inside the zone
    // and row 36 outside, as 40 less 5 leaves 35.
    EXPECT_EQ(AreaOf(topArea), Ask(top, TKRPoint(400, 20), 1000));
    EXPECT_EQ(nullptr, Ask(top, TKRPoint(400, 36), 1000)) << "the zone is 40 deep, 5 shrunk";
    EXPECT_EQ(nullptr, Ask(top, TKRPoint(400, 300), 1000));
    EXPECT_EQ(1, topArea->GetDesktopSide());
    EXPECT_EQ(3, bottomArea->GetDesktopSide());
}

TEST_F(ToolbarDrawer, OverLinesThePointerMustRestBetween20And39Ticks)
{
    GiveLine(topArea);
    ASSERT_EQ(35, top->GetEdgeInset(1));
    const TKRPoint over(400, 50);
    // The query at 100 starts the count. 119 is 19 ticks on and too early, while 120 and 139 are
    // 20 and 39 on and answer. 140 is 40 on and becomes a new start, from which 159 is again 19
    // and 160 is 20.
    EXPECT_EQ(nullptr, Ask(top, over, 100)) << "the hover starts";
    EXPECT_EQ(top.Get(), KFGetHoveredToolbarDrawer());
    EXPECT_EQ(nullptr, Ask(top, over, 119));
    EXPECT_EQ(AreaOf(topArea), Ask(top, over, 120));
    EXPECT_EQ(AreaOf(topArea), Ask(top, over, 139));
    EXPECT_EQ(nullptr, Ask(top, over, 140)) << "40 restarts";
    EXPECT_EQ(140u, KFGetToolbarDrawerHoverStart());
    EXPECT_EQ(nullptr, Ask(top, over, 159));
    EXPECT_EQ(AreaOf(topArea), Ask(top, over, 160));
    // The count wraps: the difference is unsigned.
    EXPECT_EQ(nullptr, Ask(top, over, 0xFFFFFFF0u));
    // From 0xFFFFFFF0 it is 16 ticks to the wrap and 4 more, 20 in all, so this answers. Comparing
    // the ticks themselves instead of their difference would take 4 for the earlier one.
    EXPECT_EQ(AreaOf(topArea), Ask(top, over, 0x00000004u));
}

TEST_F(ToolbarDrawer, AnotherDrawerRestartsTheHoverAndLeavingClearsIt)
{
    GiveLine(topArea);
    GiveLine(bottomArea);
    const TKRPoint overTop(400, 50), overBottom(400, 550);
    Ask(top, overTop, 100);
    // 25 ticks after the start the top drawer would answer, but the hover now passes to the bottom
    // drawer and begins again at 125.
    EXPECT_EQ(nullptr, Ask(bottom, overBottom, 125));
    EXPECT_EQ(bottom.Get(), KFGetHoveredToolbarDrawer());
    EXPECT_EQ(nullptr, Ask(top, overTop, 130)) << "back on the first: it starts again";
    EXPECT_EQ(AreaOf(topArea), Ask(top, overTop, 150));
    // Row 300 is in neither zone, and leaving drops the hover. That is why 160 gets no answer,
    // although it is 30 ticks after the start at 130.
    EXPECT_EQ(nullptr, Ask(top, TKRPoint(400, 300), 151));
    EXPECT_EQ(nullptr, KFGetHoveredToolbarDrawer());
    EXPECT_EQ(nullptr, Ask(top, overTop, 160)) << "a left zone starts over";
}

TEST_F(ToolbarDrawer, TheInsetFollowsTheLinesAndTheDrawerDoesNotMove)
{
    EXPECT_EQ(0, top->GetEdgeInset(1));
    GiveLine(topArea);
    TKRCountedPtr<TKFDockablePart> part;
    TKFDockablePart::Create(part);
    part->SetBounds(TKRRect(0, 0, 100, 30), false, false);
    TKRPoint below(10, 40);
    topArea->LocalToScreenPoint(below);
    topArea->HandleDockDrag(part, below, TKRPoint(), false);
    docked.push_back(part);
    EXPECT_EQ(70, top->GetEdgeInset(1));
    EXPECT_FALSE(top->IsMovable());
    EXPECT_FALSE(top->HasTitleBar());
    EXPECT_EQ(0u, top->GetContentMoveMode());
    EXPECT_EQ(KFWindoidKindDocked, top->GetKind());
}

TEST(ToolbarDrawerAlone, WithoutAnAreaItRaisesWithItsLines)
{
    TKRCountedPtr<TKFToolbarDrawer> drawer;
    TKFToolbarDrawer::Create(drawer);
    // With a desktop present, the dock area is what these calls lack, so the errors can be put
    // down to that.
    KFStandInDesktop desktop(TKRRect(0, 0, 800, 600));
    TKRCountedPtr<TKFDockablePart> panel;
    TKFDockablePart::Create(panel);
    // The drawer's own line numbers are part of the check and must change together with the ones
    // it raises.
    const struct {
        const char* name;
        std::function<void()> call;
        int32_t line;
    } cases[] = {
        {"GetEdgeInset", [&] { drawer->GetEdgeInset(1); }, 141},
        {"AttachToDesktop", [&] { drawer->AttachToDesktop(1); }, 151},
        {"FindDockTarget",
         [&] {
             TKRCountedPtr<IKRUnknown> target;
             drawer->FindDockTarget(static_cast<IKFDockablePart*>(panel.Get()),
                                    TKRRect(0, 0, 10, 10), TKRPoint(5, 5), target);
         },
         168},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaisedError raised = Raised(c.call);
        EXPECT_EQ(KRErrBadParameter, raised.code);
        EXPECT_EQ("krf/KFToolbarDrawer", raised.source);
        EXPECT_EQ(c.line, raised.line);
    }
    drawer->Disconnect();
    panel->Disconnect();
}

TEST(ToolbarDrawerAlone, TheEdgeLinesLieOnTheInnerSide)
{
    TKRCountedPtr<TKFToolbarDockArea> area;
    TKRCountedPtr<TKFToolbarDrawer> drawer = NewDrawer(area);
    drawer->SetBounds(TKRRect(0, 0, 100, 40), false, false);
    // The drawer is 100 by 40. At the top its inner edge is the lower one, so the lines lie at 40
    // - 1 = 39 and at 38. At the bottom it is the upper one, and they lie at 1 and 2, which leaves
    // row 0 free. Side 0 gets no lines, but the background is still filled once.
    const struct {
        int32_t side;
        std::vector<std::string> lines;
    } cases[] = {
        {1, {"DrawLine(0, 39, 100, 39)", "DrawLine(0, 38, 100, 38)"}},
        {2, {"DrawLine(99, 0, 99, 40)", "DrawLine(98, 0, 98, 40)"}},
        {3, {"DrawLine(0, 1, 100, 1)", "DrawLine(0, 2, 100, 2)"}},
        {4, {"DrawLine(1, 0, 1, 40)", "DrawLine(2, 0, 2, 40)"}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        area->SetDesktopSide(c.side);
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        drawer->DrawContent(context.Get(), TKRRect(0, 0, 100, 40));
        EXPECT_EQ(c.lines, context->CallsNamed("DrawLine"));
        EXPECT_EQ(1, context->Count("FillRectWithColor"));
    }
    drawer->Disconnect();
    area->Disconnect();
}

TEST(ToolbarDrawerAlone, TheEditorsBuildBindsTheDckAChildWhenRead)
{
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor);
        TKRCountedPtr<TKFToolbarDockArea> area;
        TKRCountedPtr<TKFToolbarDrawer> drawer = NewDrawer(area);
        // The record is written with no dock area set, while the area stays in as content under
        // its ID. A dock area found after reading must therefore have been bound by the read.
        drawer->SetDockArea(nullptr);
        area->SetPartID(KFToolbarDrawerAreaID);
        const std::string record = KFWrittenRecord(drawer);
        // The flag is global, so it is set just around the read and cleared before the assertions.
        // A failing ASSERT returns at once and would otherwise leave it on for later tests.
        KFSetEditorBuild(editor);
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
        KFSetEditorBuild(false);
        ASSERT_TRUE(back);
        ASSERT_STREQ("TKFToolbarDrawer", back->GetClassName());
        auto* read = static_cast<TKFToolbarDrawer*>(back.Get());
        EXPECT_FALSE(read->HasTitleBar());
        EXPECT_FALSE(read->HasFrame());
        // The editor's build binds the child and turns its relayout flag on. In the other build
        // the dock area stays null, and calls such as GetEdgeInset raise until SetDockArea
        // supplies one.
        if (editor) {
            ASSERT_NE(nullptr, read->GetDockArea());
            EXPECT_EQ(KFToolbarDrawerAreaID, read->GetDockArea()->GetPartID());
            EXPECT_TRUE(read->GetDockArea()->GetRelayoutDesktop());
        } else {
            EXPECT_EQ(nullptr, read->GetDockArea());
        }
        if (read->GetDockArea())
            read->GetDockArea()->Disconnect();
        back->Disconnect();
        drawer->Disconnect();
        area->Disconnect();
    }
}

// A record that asks for a frame and a title bar: the drawer reads without either, in
// both forms, and neither adornment is laid into it.
TEST(ToolbarDrawerAlone, ARecordsFrameAndTitleBarAreDroppedAndNotLaidOut)
{
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor);
        TKRCountedPtr<TKFToolbarDockArea> area;
        TKRCountedPtr<TKFToolbarDrawer> drawer = NewDrawer(area);
        drawer->SetDockArea(nullptr);
        area->SetPartID(KFToolbarDrawerAreaID);
        // Whatever the drawer writes of the two options (only what differs from its kind's
        // defaults), the record asks for both.
        std::string record = KFWrittenRecord(drawer);
        // An existing line for either key is cut out with its line break, so the record cannot
        // hold two values for one option. A key that was not written is simply passed over.
        for (const char* key : {"HTtl ", "HFrm "}) {
            const size_t at = record.find(key);
            if (at != std::string::npos)
                record.erase(at, record.find("\r\n", at) + 2 - at);
        }
        // The two options are inserted right behind the line with this key, so the key has to be
        // there.
        const size_t ador = record.find("Ador ");
        ASSERT_NE(ador, std::string::npos) << record;
        record.insert(record.find("\r\n", ador) + 2, "HTtl 1\r\nHFrm 1\r\n");
        // Held to the end of the round, so the second write and read below use the same form as
        // the first read.
        KFScopedEditorBuild form(editor);
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
        ASSERT_TRUE(back);
        auto* read = static_cast<TKFToolbarDrawer*>(back.Get());
        EXPECT_FALSE(read->HasTitleBar());
        EXPECT_FALSE(read->HasFrame());
        TKRCountedPtr<TKFTitleBarAdornment> titleBar;
        read->GetTitleBar(titleBar);
        TKRCountedPtr<TKFFrameAdornment> frame;
        read->GetFrame(frame);
        // An adornment may be missing, or exist without a parent. Both mean that it is not laid
        // into the drawer.
        for (TKFLeafPart* adornment :
             {static_cast<TKFLeafPart*>(titleBar.Get()), static_cast<TKFLeafPart*>(frame.Get())}) {
            if (adornment) {
                EXPECT_EQ(adornment->GetParentPtr(), nullptr);
            }
        }
        EXPECT_EQ(read->GetDockArea() != nullptr, editor);
        // Written and read again, the drawer still has neither.
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(KFWrittenRecord(back));
        ASSERT_TRUE(again);
        auto* reread = static_cast<TKFToolbarDrawer*>(again.Get());
        EXPECT_FALSE(reread->HasTitleBar());
        EXPECT_FALSE(reread->HasFrame());
        again->AsPart()->Close();
        back->AsPart()->Close();
        drawer->AsPart()->Close();
    }
}

// The drawer's content never drags it (mode 0); a record that says it does (1, the
// windoid's own default) is written so, and reads back with the mode it said.
TEST(ToolbarDrawerAlone, AContentMoveModeOfOneReadIsWrittenBack)
{
    TKRCountedPtr<TKFToolbarDrawer> drawer;
    TKFToolbarDrawer::Create(drawer);
    EXPECT_EQ(drawer->GetContentMoveMode(), 0u);
    std::string record = KFWrittenRecord(drawer);
    const size_t mode = record.find("ACMv 0\r\n");
    ASSERT_NE(mode, std::string::npos) << record;
    record.replace(mode, 8, "ACMv 1\r\n");
    // The first round reads the edited record and the second what the first wrote, so a mode lost
    // in writing would show there.
    for (int round = 0; round < 2; ++round) {
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
        ASSERT_TRUE(back);
        EXPECT_EQ(static_cast<TKFToolbarDrawer*>(back.Get())->GetContentMoveMode(), 1u);
        record = KFWrittenRecord(back);
        EXPECT_NE(record.find("ACMv 1\r\n"), std::string::npos) << record;
        back->AsPart()->Close();
    }
    drawer->AsPart()->Close();
}

// A record that shows the drawer and leaves its kind's title bar on ('HTtl' missing):
// the drawer drops title bar and frame before it is placed for its first showing, so
// it stays where that placement puts it at the next load (placed with the title bar
// it then lost, it moved down by the bar's height).
TEST(ToolbarDrawerAlone, ARecordThatShowsItPlacesItAsItLooksAfterReading)
{
    TKRCountedPtr<TKFToolbarDrawer> drawer;
    TKFToolbarDrawer::Create(drawer);
    std::string record = KFWrittenRecord(drawer);
    drawer->AsPart()->Close();
    // Both lines must be in the record as written. The first is removed, which leaves the title
    // bar to the kind's default, and the second is switched to 1 so that reading shows the drawer.
    for (const auto& change :
         {std::make_pair("HTtl 0\r\n", ""), std::make_pair("IniV 0\r\n", "IniV 1\r\n")}) {
        const size_t at = record.find(change.first);
        ASSERT_NE(at, std::string::npos) << record;
        record.replace(at, std::strlen(change.first), change.second);
    }
    std::vector<TKRPoint> positions;
    // Each later round reads what the round before it wrote. The edited input lacks a line, so the
    // text is compared from the second round on, where reading and writing must change nothing.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
        ASSERT_TRUE(back);
        auto* read = static_cast<TKFToolbarDrawer*>(back.Get());
        EXPECT_FALSE(read->HasTitleBar());
        EXPECT_FALSE(read->HasFrame());
        EXPECT_TRUE(read->IsShown());
        TKRPoint position;
        read->GetPosition(position);
        positions.push_back(position);
        const std::string written = KFWrittenRecord(back);
        if (round > 0) {
            EXPECT_EQ(written, record);
        }
        record = written;
        back->AsPart()->Close();
    }
    EXPECT_EQ(positions[1], positions[0]);
    EXPECT_EQ(positions[2], positions[0]);
}

TEST_F(ToolbarDrawer, WithTheRelayoutFlagTheDesktopFollowsTheLineCount)
{
    // This test does not call ApplyLayout. With the flag set, docking and removing have to lay out
    // the desktop themselves, so the split goes to 35 for one line and back to 0 when the last
    // part leaves.
    topArea->SetRelayoutDesktop(true);
    TKRCountedPtr<TKFDockablePart> part;
    TKFDockablePart::Create(part);
    part->SetBounds(TKRRect(0, 0, 100, 30), false, false);
    TKRPoint onScreen(10, 5);
    topArea->LocalToScreenPoint(onScreen);
    topArea->HandleDockDrag(part, onScreen, TKRPoint(), false);
    // The top pane is as deep as the drawer's lines.
    EXPECT_EQ(35, root->GetSplit(0));
    topArea->RemoveDockedPart(part, nullptr);
    EXPECT_EQ(0, root->GetSplit(0));
    part->Disconnect();
}

} // namespace kftoolbardrawertest
