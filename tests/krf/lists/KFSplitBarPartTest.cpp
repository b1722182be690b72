// The split bar: its defaults and the 'Part' block its keys share, scripted drags kept
// between the margins with messages 104 and 105, the layout by ratio and by a fixed
// part, the parent's resize in each mode, the measurement after loading, the artwork
// and its pixels, the cursors and the errors without a parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRCursor.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KROffscreen.h"
#include "TKRAAGraphicContext.h"
#include "lists/KFSplitBarPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFSplitBarArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageFile.h"
// Last: the system's header names GetClassName too.
#include "TWIN_KRCursor.h"
#undef GetClassName

namespace {

// These are the IDs a new bar looks for by default, so a bar built without keys finds the parts on
// both sides of it.
constexpr int32_t kFirst = KFCode("spl1");
constexpr int32_t kSecond = KFCode("spl2");

// A part beside the bar that logs the drag messages its parent passes on, with the
// bar's top (or left) at that moment.
class Listener : public TKFLeafPart {
public:
    // Logs first and then hands the message to the leaf part, whose answer is returned, so
    // listening doesn't change how the message is handled.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageSplitDragBegin || code == KFPartMessageSplitDragEnd) {
            // Without a watched bar the entry reads "0,0"; otherwise it is the bar's top, then its
            // left, as in "104 at 100,0".
            TKRRect bar(0, 0, 0, 0);
            if (watched)
                watched->GetBoundsInParent(bar);
            log.push_back(std::to_string(code) + " at " + std::to_string(bar.top) + "," +
                          std::to_string(bar.left));
            senders.push_back(sender);
        }
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
    // A plain pointer that holds no count. Build sets it once all three parts are in the parent.
    TKFLeafPart* watched = nullptr;
    std::vector<std::string> log;
    std::vector<TKFResponder*> senders;
};

// The recording calls below capture nothing, so this pointer is their way to the running test's
// list. While it is null, cursor changes are not recorded.
std::vector<KRCursorHandle>* g_cursorSets = nullptr;

// Stands in for the system's cursor calls: setting a cursor notes its handle, and the other
// entries do nothing but answer null or zero.
const KRCursorSystemCalls kRecordingCursors = {
    [](KRStandardCursor) { return KRCursorHandle(nullptr); },
    [](KRCursorHandle cursor) {
        if (g_cursorSets)
            g_cursorSets->push_back(cursor);
        return KRCursorHandle(nullptr);
    },
    []() { return KRCursorHandle(nullptr); },
    [](bool) { return int32_t(0); },
};

// The window's client area starts at (100, 50) on the screen; the bar's parent is a
// node part at (0, 0) in it, so a parent point is 100, 50 off its screen point.
class SplitBar : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        images.reset(new KRUIImageFile);
        ResourceFileBuilder b;
        KFAddSplitBarArtwork(b);
        // Cursors are compared by handle alone, so both records can carry the same filler as long
        // as their IDs differ.
        for (int16_t id : {int16_t(KFSplitBarWideCursorID), int16_t(KFSplitBarTallCursorID)})
            b.Add(KRCursorResourceType, id, std::vector<uint8_t>(KRCursorRecordBytes, 0xFF));
        images->Open(b);
        // Cursors kept from earlier go while the earlier system calls are still in place; TearDown
        // keeps the same pairing by putting those calls back before it disposes of this test's
        // cursors.
        KRDisposeCursors();
        g_cursorSets = &cursorSets;
        cursorsBefore = KRSetCursorSystemCalls(&kRecordingCursors);
        KFFakeWindowPart::Create(window, TKRPoint(500, 500));
        // 500 by 500 on the screen, starting at (100, 50), the offset that Drag adds to its
        // points.
        window->Adopted()->client = TKRRect(100, 50, 600, 550);
        window->SetActiveState(true);
    }
    void TearDown() override
    {
        // The queue is emptied first, while the parts that a posted drag would act on are still
        // there.
        app->DropQueued();
        first = nullptr;
        second = nullptr;
        bar = nullptr;
        parent = nullptr;
        window->Close();
        window = nullptr;
        KRSetCursorSystemCalls(cursorsBefore);
        KRDisposeCursors();
        // The list is a member of the fixture, so the global pointer must not outlive the test.
        g_cursorSets = nullptr;
        images.reset();
        ApplicationTest::TearDown();
    }

    // A parent of the size in the window holding the first part, the bar read from its
    // keys and the second part, in that order.
    void Build(const TKRPoint& parentSize, const TKRRect& firstBounds, const TKRRect& barBounds,
               const TKRRect& secondBounds, const std::string& keys = "")
    {
        TKFNodePart::Create(parent);
        parent->SetBounds(TKRRect(0, 0, parentSize.x, parentSize.y), false, false);
        // The parent is in the window before its children come, so they join a tree that already
        // leads up to a window.
        window->AddChild(parent);
        // Listener has no Create of its own, so it is made with new and handed over to the counted
        // pointer.
        TKRCountedPtrOut<Listener>(&first).AdoptNew(new Listener);
        first->SetPartID(kFirst);
        first->SetBounds(firstBounds, false, false);
        // Read from a record rather than created, so that each test can set the stored keys. With
        // no keys the block is empty and the bar's defaults stand.
        TKRCountedPtr<TKFLeafPart> read =
            KFReadPartRecord(KFPartRecord("TKFSplitBarPart", "Part {\r\n" + keys + "}\r\n"));
        ASSERT_TRUE(read);
        ASSERT_STREQ(read->GetClassName(), "TKFSplitBarPart");
        bar = static_cast<TKFSplitBarPart*>(read.Get());
        // The shape given here matters beyond the place: without an 'SptD' key the bar takes its
        // direction from whether it is wide or tall.
        bar->SetBounds(barBounds, false, false);
        TKFLeafPart::Create(second);
        second->SetPartID(kSecond);
        second->SetBounds(secondBounds, false, false);
        parent->AddChild(first);
        parent->AddChild(bar);
        parent->AddChild(second);
        first->watched = bar;
    }

    // Presses the bar at the point and runs the drag over the parent points, the button
    // held for one poll at each; whether a drag was posted.
    bool Drag(const TKRPoint& press, const std::vector<TKRPoint>& path)
    {
        // The counters go back to zero with the new script, so a second drag in the same test
        // reads its own points from the start.
        input.buttonReads = input.positionReads = 0;
        input.buttons.assign(path.size(), true);
        input.positions.clear();
        // The scripted input speaks in screen points, the path in parent points; the difference is
        // the window's client origin. The press stays in the bar's own coordinates.
        for (const TKRPoint& p : path)
            input.positions.push_back(TKRPoint(p.x + 100, p.y + 50));
        TKFFlagPair result;
        bar->HandleMouseDown(result, press, nullptr);
        // A press counts as handled whether or not it leads to a drag.
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond());
        // Nothing is queued when the bar doesn't find both of its parts, which is how the tests
        // see a refused drag.
        if (app->fDeferredActions.GetCount() == 0)
            return false;
        EXPECT_EQ(app->fDeferredActions.GetCount(), 1u);
        // The pointer is fetched before the entry is removed, and the entry is gone before the
        // drag runs, so TearDown doesn't meet the same action in the queue again.
        TKREvent* event = app->fDeferredActions[0];
        app->fDeferredActions.RemoveElements(0, 1);
        static_cast<TKFAction*>(event)->Dispatch();
        return true;
    }

    // The parent out of the window, closed so that its tree goes.
    void Drop()
    {
        // Lets one test build several trees in the same window, one after the other, without the
        // last one staying behind.
        window->RemoveChild(parent);
        parent->Close();
    }

    static TKRRect Bounds(TKFLeafPart* part)
    {
        TKRRect r;
        part->GetBoundsInParent(r);
        return r;
    }

    // The cursors set, as the ids of the two split cursors (0 for any other).
    std::vector<int32_t> Cursors()
    {
        std::vector<int32_t> ids;
        for (KRCursorHandle handle : cursorSets) {
            int32_t id = 0;
            // A handle that matches neither split cursor keeps the 0, so a wrong cursor shows up
            // as a wrong ID instead of being left out.
            for (int32_t candidate : {KFSplitBarWideCursorID, KFSplitBarTallCursorID}) {
                TKRCursor* cursor = KRGetCursor(candidate);
                if (cursor && handle == static_cast<TWIN_KRCursor*>(cursor)->GetHandle())
                    id = candidate;
            }
            ids.push_back(id);
        }
        return ids;
    }

    std::unique_ptr<KRUIImageFile> images;
    KRScriptedInput input;
    std::vector<KRCursorHandle> cursorSets;
    const KRCursorSystemCalls* cursorsBefore = nullptr;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TKFNodePart> parent;
    TKRCountedPtr<Listener> first;
    TKRCountedPtr<TKFSplitBarPart> bar;
    TKRCountedPtr<TKFLeafPart> second;
};

TEST_F(SplitBar, ANewBarAnswersItsDefaultsAndCountsAsThePart)
{
    TKRCountedPtr<TKFSplitBarPart> made;
    TKFSplitBarPart::Create(made);
    // The defaults are read through the interface, as a caller that doesn't know the part class
    // would.
    IKFSplitBarPart* split = made.Get();
    EXPECT_EQ(split->GetFirstPartID(), kFirst);
    EXPECT_EQ(split->GetSecondPartID(), kSecond);
    EXPECT_EQ(split->GetSplitD(), 0u);
    EXPECT_EQ(split->GetSplitMode(), 0u);
    EXPECT_EQ(split->GetSplitRatio(), 0.5f);
    EXPECT_EQ(split->GetFixedSize(), 150);
    EXPECT_EQ(split->GetFixedPartID(), kFirst);
    EXPECT_EQ(made->GetStartMargin(), 20u);
    EXPECT_EQ(made->GetEndMargin(), 20u);
    EXPECT_EQ(made->GetSectionKey(), KFCode("Part"));
    EXPECT_EQ(made->GetRailImage(), nullptr);
    EXPECT_EQ(made->GetGripImage(), nullptr);
    // The interface is the part: one count, and the part behind it.
    EXPECT_EQ(split->GetPart(), made->AsPart());
    // A reference taken through the interface has to show in the part's own count; two separate
    // counts would let the part go while an interface pointer is still held.
    const uint32_t before = made->GetRefCount();
    split->AddRef();
    EXPECT_EQ(made->GetRefCount(), before + 1);
    split->Release();
    EXPECT_EQ(made->GetRefCount(), before);
    TKRCountedPtr<TKFLeafPart> byName;
    KFCreateDefaultPart(TKRString255("TKFSplitBarPart"), 0, &byName, true);
    ASSERT_TRUE(byName);
    EXPECT_STREQ(byName->GetClassName(), "TKFSplitBarPart");
}

TEST_F(SplitBar, TheSettersStoreOnlyAndUpdateSplitLayoutAppliesThem)
{
    Build(TKRPoint(300, 206), TKRRect(0, 0, 300, 30), TKRRect(0, 30, 300, 36),
          TKRRect(0, 36, 300, 206));
    IKFSplitBarPart* split = bar.Get();
    split->SetSplitMode(KFSplitModeProportional);
    split->SetSplitRatio(0.75f);
    split->SetFixedSize(12);
    split->SetFixedPartID(kSecond);
    // The direction names the way the bar moves: vertical means up and down, as a wide bar does.
    split->SetSplitD(KFSplitDirectionVertical);
    EXPECT_EQ(Bounds(bar), TKRRect(0, 30, 300, 36)) << "nothing moved yet";
    EXPECT_EQ(Bounds(first), TKRRect(0, 0, 300, 30));
    EXPECT_EQ(split->GetSplitRatio(), 0.75f);
    EXPECT_EQ(split->GetFixedSize(), 12);
    EXPECT_EQ(split->GetFixedPartID(), kSecond);
    split->UpdateSplitLayout();
    // The room is 206 - 6 = 200 and 0.75 of it is 150, so the bar lies from 150 to 156. The fixed
    // size of 12 and the fixed part are stored but have no say in the proportional mode.
    EXPECT_EQ(Bounds(bar), TKRRect(0, 150, 300, 156));
    EXPECT_EQ(Bounds(first), TKRRect(0, 0, 300, 150));
    EXPECT_EQ(Bounds(second), TKRRect(0, 156, 300, 206));
}

TEST_F(SplitBar, ItsKeysComeFirstInThePartBlockAndAreReadInAnyOrder)
{
    TKRCountedPtr<TKFSplitBarPart> made;
    TKFSplitBarPart::Create(made);
    made->SetPartID(9);
    made->SetBounds(TKRRect(0, 40, 200, 46), false, false);
    // The code ends in a space that the record doesn't show: it is written as "top" and must read
    // back as the four characters.
    made->SetFirstPartID(KFCode("top "));
    made->SetSecondPartID(KFCode("bott"));
    made->SetStartMargin(5);
    made->SetEndMargin(7);
    made->SetSplitMode(2);
    made->SetSplitD(1);
    // Set to values other than the defaults, so that they would be noticed if the record below
    // contained them.
    made->SetSplitRatio(0.3f);
    made->SetFixedSize(77);
    const std::string keys = "spl1 top\r\nspl2 bott\r\nminS 5\r\nmaxS 7\r\nSptM 2\r\nSptD 1\r\n";
    const std::string leaf = KFLeafTokens(made);
    const std::string record =
        KFPartRecord("TKFSplitBarPart", "Part {\r\n" + keys + leaf + "}\r\n");
    EXPECT_EQ(KFWrittenRecord(made), record) << "ratio and fixed size are not stored";

    // The keys spread among the leaf part's, last first.
    const std::string mixed = KFPartRecord(
        "TKFSplitBarPart", "Part {\r\nSptD 1\r\nPIDT 9\r\nSptM 2\r\nPPsT 0,40\r\nmaxS 7\r\n"
                           "minS 5\r\nPSzT 200,6\r\nspl2 bott\r\nspl1 top\r\n}\r\n");
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(mixed);
    ASSERT_TRUE(back);
    ASSERT_STREQ(back->GetClassName(), "TKFSplitBarPart");
    auto* read = static_cast<TKFSplitBarPart*>(back.Get());
    EXPECT_EQ(read->GetFirstPartID(), KFCode("top "));
    EXPECT_EQ(read->GetSecondPartID(), KFCode("bott"));
    EXPECT_EQ(read->GetStartMargin(), 5u);
    EXPECT_EQ(read->GetEndMargin(), 7u);
    EXPECT_EQ(read->GetSplitMode(), 2u);
    EXPECT_EQ(read->GetSplitD(), 1u);
    // The ratio and fixed size were not in the record, so they stay at the defaults rather than
    // the 0.3 and 77 set on the written part.
    EXPECT_EQ(read->GetSplitRatio(), 0.5f);
    EXPECT_EQ(read->GetFixedSize(), 150);
    // The fixed part follows the first ID that was read, even though 'spl1' came last in the
    // block; the default ID would name no part here.
    EXPECT_EQ(read->GetFixedPartID(), KFCode("top ")) << "the first part's ID, as read";
    TKRRect bounds;
    read->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 40, 200, 46));
    // Read once, a part writes version 1; otherwise its text is the canonical one.
    std::string again = KFWrittenRecord(read);
    // Equal positions mean the split keys follow the opening line of the block directly, before
    // the leaf part's own.
    EXPECT_EQ(again.find("Part {\r\n" + keys), again.find("Part {\r\n")) << again;
    EXPECT_NE(again.find("PIDT 9\r\n"), std::string::npos);
}

struct DragCase {
    const char* name;
    TKRRect firstBounds, barBounds, secondBounds;
    std::string keys;
    TKRPoint press;             // in the bar
    std::vector<TKRPoint> path; // in the parent
    // Whether the press queues a drag at all.
    bool posted;
    TKRRect firstAfter, barAfter, secondAfter;
    int32_t cursor;
};

// A parent of 300 x 400; the bars are 6 thick with margins of 20.
TEST_F(SplitBar, DragsStayBetweenTheMarginsAlongTheDirection)
{
    const TKRRect top(0, 0, 300, 100), across(0, 100, 300, 106), bottom(0, 106, 300, 400);
    const TKRRect left(0, 0, 100, 400), upright(100, 0, 106, 400), right(106, 0, 300, 400);
    // The press offset within the bar is kept while dragging: pressed at 2 and released at 52, a
    // bar's edge goes to 50. The bar's leading edge may run from the start margin, 20, to 400 - 20
    // - 6 = 374, or to 300 - 20 - 6 = 274 across. The last point of the path decides, so 60
    // followed by -50 ends at 20. Without margins -8 - 2 = -10 stops at 0 and leaves the first
    // part with no height.
    const DragCase cases[] = {
        {"a horizontal bar dragged past the top",
         top,
         across,
         bottom,
         "",
         TKRPoint(150, 2),
         {TKRPoint(150, 60), TKRPoint(150, -50)},
         true,
         TKRRect(0, 0, 300, 20),
         TKRRect(0, 20, 300, 26),
         TKRRect(0, 26, 300, 400),
         KFSplitBarWideCursorID},
        {"a horizontal bar dragged past the bottom",
         top,
         across,
         bottom,
         "",
         TKRPoint(150, 2),
         {TKRPoint(150, 300), TKRPoint(150, 900)},
         true,
         TKRRect(0, 0, 300, 374),
         TKRRect(0, 374, 300, 380),
         TKRRect(0, 380, 300, 400),
         KFSplitBarWideCursorID},
        {"a vertical bar moves across only",
         left,
         upright,
         right,
         "",
         TKRPoint(2, 200),
         {TKRPoint(52, 260)},
         true,
         TKRRect(0, 0, 50, 400),
         TKRRect(50, 0, 56, 400),
         TKRRect(56, 0, 300, 400),
         KFSplitBarTallCursorID},
        {"a vertical bar dragged past the right",
         left,
         upright,
         right,
         "",
         TKRPoint(2, 200),
         {TKRPoint(500, 200)},
         true,
         TKRRect(0, 0, 274, 400),
         TKRRect(274, 0, 280, 400),
         TKRRect(280, 0, 300, 400),
         KFSplitBarTallCursorID},
        {"a square bar shows the tall cursor and moves up and down",
         top,
         TKRRect(0, 100, 6, 106),
         bottom,
         "",
         TKRPoint(3, 2),
         {TKRPoint(43, 132)},
         true,
         TKRRect(0, 0, 300, 130),
         TKRRect(0, 130, 6, 136),
         TKRRect(0, 136, 300, 400),
         KFSplitBarTallCursorID},
        {"no margins: the bar reaches the parent's edge",
         top,
         across,
         bottom,
         "minS 0\r\nmaxS 0\r\n",
         TKRPoint(150, 2),
         {TKRPoint(150, -8)},
         true,
         TKRRect(0, 0, 300, 0),
         TKRRect(0, 0, 300, 6),
         TKRRect(0, 6, 300, 400),
         KFSplitBarWideCursorID},
        {"IDs that name no sibling",
         top,
         across,
         bottom,
         "spl1 none\r\n",
         TKRPoint(150, 2),
         {TKRPoint(150, 300)},
         false,
         top,
         across,
         bottom,
         KFSplitBarWideCursorID},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build(TKRPoint(300, 400), c.firstBounds, c.barBounds, c.secondBounds, c.keys);
        // The list goes on from case to case, so it is cleared before the two calls whose cursors
        // are compared.
        cursorSets.clear();
        bar->MouseEntered(c.press, nullptr);
        bar->MouseMoved(c.press, nullptr);
        // Entering and moving each set the cursor once, hence the same ID twice. This is read
        // before the drag, which might add entries of its own.
        EXPECT_EQ(Cursors(), std::vector<int32_t>({c.cursor, c.cursor}));
        EXPECT_TRUE(bar->HasCursorAt(c.press, nullptr));
        EXPECT_EQ(Drag(c.press, c.path), c.posted);
        EXPECT_EQ(Bounds(first), c.firstAfter);
        EXPECT_EQ(Bounds(bar), c.barAfter);
        EXPECT_EQ(Bounds(second), c.secondAfter);
        Drop();
    }
}

TEST_F(SplitBar, TheParentHearsTheDragBeginBeforeAndEndAfterTheMove)
{
    Build(TKRPoint(300, 400), TKRRect(0, 0, 300, 100), TKRRect(0, 100, 300, 106),
          TKRRect(0, 106, 300, 400));
    // The bar starts at 100 and is held 2 below its top, so the points stand for 150 and then 200.
    ASSERT_TRUE(Drag(TKRPoint(150, 2), {TKRPoint(150, 152), TKRPoint(150, 202)}));
    // Two entries for two points: the begin message still sees the old place, the end message sees
    // the final one, and the stop at 150 is not announced.
    EXPECT_EQ(first->log, std::vector<std::string>({"104 at 100,0", "105 at 200,0"}));
    ASSERT_EQ(first->senders.size(), 2u);
    // The sender is the parent and not the bar, because the listener hears the messages as the
    // parent passes them on.
    EXPECT_EQ(first->senders[0], parent->AsResponder());
    EXPECT_EQ(first->senders[1], parent->AsResponder());
    // The ratio and the fixed size follow the move: 200 of 394, the first part 200 high.
    EXPECT_FLOAT_EQ(bar->GetSplitRatio(), 200.0f / 394.0f);
    EXPECT_EQ(bar->GetFixedSize(), 200);
    // The bar reports its move to its parent as a whole.
    const std::vector<TKRRect>& updates = window->updateRects;
    EXPECT_NE(std::find(updates.begin(), updates.end(), g_KRInvertedRect), updates.end());
}

TEST_F(SplitBar, AnUnknownDirectionDragsAndLaysOutAsVerticalMovementAndIsWrittenBack)
{
    // A tall bar that would move across: with 'SptD' 7 it moves up and down.
    Build(TKRPoint(300, 400), TKRRect(0, 0, 100, 400), TKRRect(100, 150, 106, 250),
          TKRRect(106, 0, 300, 400), "SptD 7\r\n");
    EXPECT_EQ(bar->GetDirection(), KFSplitDirectionVertical);
    // Held at 50 and taken to 230, the bar's top goes from 150 to 180. The sideways part of the
    // drag, from 2 to 152, has no effect.
    ASSERT_TRUE(Drag(TKRPoint(2, 50), {TKRPoint(152, 230)}));
    EXPECT_EQ(Bounds(bar), TKRRect(100, 180, 106, 280));
    // A drag shifts the facing edges by the distance moved, here 30: the first part's bottom goes
    // from 400 to 430 and the second part's top from 0 to 30. It doesn't fit the parts to the bar,
    // as the layout below does.
    EXPECT_EQ(Bounds(first), TKRRect(0, 0, 100, 430));
    EXPECT_EQ(Bounds(second), TKRRect(106, 30, 300, 400));
    bar->SetSplitMode(KFSplitModeProportional);
    bar->SetSplitRatio(0.5f);
    bar->UpdateSplitLayout();
    // The bar's extent along the movement is 100, so the room is 400 - 100 = 300 and half of it is
    // 150.
    EXPECT_EQ(Bounds(bar), TKRRect(0, 150, 300, 250)) << "the bar spans the parent across";
    EXPECT_EQ(Bounds(first), TKRRect(0, 0, 300, 150));
    EXPECT_EQ(Bounds(second), TKRRect(0, 250, 300, 400));
    // The number itself is kept although it acts as vertical, so writing the part doesn't change
    // what was read.
    EXPECT_EQ(bar->GetSplitD(), 7u);
    const std::string written = KFWrittenRecord(bar);
    EXPECT_NE(written.find("SptD 7\r\n"), std::string::npos) << written;
}

TEST_F(SplitBar, OnlyTheParentsOwnChildrenAreSplitPartsAndAMissingOneIsSkipped)
{
    // Mode 1 lays out by ratio, which the last part of this test relies on.
    Build(TKRPoint(300, 206), TKRRect(0, 0, 300, 30), TKRRect(0, 30, 300, 36),
          TKRRect(0, 36, 300, 206), "SptM 1\r\n");
    // A part of the first ID below a sibling node does not count.
    TKRCountedPtr<TKFNodePart> box;
    TKFNodePart::Create(box);
    TKRCountedPtr<TKFLeafPart> deep;
    TKFLeafPart::Create(deep);
    deep->SetPartID(KFCode("deep"));
    deep->SetBounds(TKRRect(0, 0, 5, 5), false, false);
    box->AddChild(deep);
    parent->AddChild(box);
    bar->SetFirstPartID(KFCode("deep"));
    // The search covers the direct children of the bar's parent and doesn't go down into the node
    // part beside it.
    EXPECT_EQ(bar->FindSplitPart(KFCode("deep")), nullptr);
    EXPECT_EQ(bar->FindSplitPart(kSecond), second.Get());
    EXPECT_FALSE(Drag(TKRPoint(10, 2), {TKRPoint(10, 100)}));
    EXPECT_EQ(Bounds(bar), TKRRect(0, 30, 300, 36));
    // A missing part makes the move do nothing; a missing parent, in contrast, raises.
    bar->MoveSplitBy(40);
    EXPECT_EQ(Bounds(bar), TKRRect(0, 30, 300, 36)) << "nothing moves without both parts";
    // The layout places the bar and the part it finds.
    bar->UpdateSplitLayout();
    // Half of 206 - 6 = 200. The first part stays where it was because its ID is no longer the one
    // the bar looks for.
    EXPECT_EQ(Bounds(bar), TKRRect(0, 100, 300, 106));
    EXPECT_EQ(Bounds(second), TKRRect(0, 106, 300, 206));
    EXPECT_EQ(Bounds(deep), TKRRect(0, 0, 5, 5));
    EXPECT_EQ(Bounds(first), TKRRect(0, 0, 300, 30));
}

struct LayoutCase {
    const char* name;
    std::string keys;
    // The ID of the part that keeps its size; it counts in the modes that don't go by ratio.
    int32_t fixedPart;
    int32_t fixedSize;
    float ratio;
    TKRPoint parentSize;
    TKRRect barBounds;
    TKRRect first, bar, second;
};

TEST_F(SplitBar, TheLayoutKeepsTheRatioOrTheFixedPartsSize)
{
    const TKRRect across(0, 10, 300, 16), upright(10, 0, 16, 100);
    // The room for both parts is 206 - 6 = 200 in every case. A ratio of 0.3 gives 60 and one of
    // 0.25 gives 50. The second part fixed at 150 leaves 50 for the first, and fixed at 60 it
    // leaves 140. Mode 9 shows that an unknown mode lays out by the fixed part. A fixed size of
    // 500 or 900 is cut to the room of 200, so the other part gets nothing and the bar stays
    // inside the parent.
    const LayoutCase cases[] = {
        {"ratio 0.5", "SptM 1\r\n", kFirst, 150, 0.5f, TKRPoint(300, 206), across,
         TKRRect(0, 0, 300, 100), TKRRect(0, 100, 300, 106), TKRRect(0, 106, 300, 206)},
        {"ratio 0.3 truncated", "SptM 1\r\n", kFirst, 150, 0.3f, TKRPoint(300, 206), across,
         TKRRect(0, 0, 300, 60), TKRRect(0, 60, 300, 66), TKRRect(0, 66, 300, 206)},
        {"the second part fixed at 150", "SptM 2\r\n", kSecond, 150, 0.5f, TKRPoint(300, 206),
         across, TKRRect(0, 0, 300, 50), TKRRect(0, 50, 300, 56), TKRRect(0, 56, 300, 206)},
        {"the first part fixed at 40", "SptM 9\r\n", kFirst, 40, 0.5f, TKRPoint(300, 206), across,
         TKRRect(0, 0, 300, 40), TKRRect(0, 40, 300, 46), TKRRect(0, 46, 300, 206)},
        {"the first part fixed larger than the parent", "SptM 2\r\n", kFirst, 500, 0.5f,
         TKRPoint(300, 206), across, TKRRect(0, 0, 300, 200), TKRRect(0, 200, 300, 206),
         TKRRect(0, 206, 300, 206)},
        {"the second part fixed larger than the parent", "SptM 2\r\n", kSecond, 500, 0.5f,
         TKRPoint(300, 206), across, TKRRect(0, 0, 300, 0), TKRRect(0, 0, 300, 6),
         TKRRect(0, 6, 300, 206)},
        {"columns by ratio", "SptM 1\r\n", kFirst, 150, 0.25f, TKRPoint(206, 100), upright,
         TKRRect(0, 0, 50, 100), TKRRect(50, 0, 56, 100), TKRRect(56, 0, 206, 100)},
        {"columns, the second part fixed at 60", "SptM 2\r\n", kSecond, 60, 0.5f,
         TKRPoint(206, 100), upright, TKRRect(0, 0, 140, 100), TKRRect(140, 0, 146, 100),
         TKRRect(146, 0, 206, 100)},
        {"columns, the first part fixed larger than the parent", "SptM 2\r\n", kFirst, 900, 0.5f,
         TKRPoint(206, 100), upright, TKRRect(0, 0, 200, 100), TKRRect(200, 0, 206, 100),
         TKRRect(206, 0, 206, 100)},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parts start as one pixel, so the expected bounds have to come from the layout.
        Build(c.parentSize, TKRRect(0, 0, 1, 1), c.barBounds, TKRRect(0, 0, 1, 1), c.keys);
        // The record has no keys for these three, so they are set on the bar once it is built.
        bar->SetFixedPartID(c.fixedPart);
        bar->SetFixedSize(c.fixedSize);
        bar->SetSplitRatio(c.ratio);
        bar->UpdateSplitLayout();
        EXPECT_EQ(Bounds(first), c.first);
        EXPECT_EQ(Bounds(bar), c.bar);
        EXPECT_EQ(Bounds(second), c.second);
        Drop();
    }
}

TEST_F(SplitBar, AParentResizeLaysOutInEveryModeButTheConstraintsOne)
{
    // One parent resize, from 300 x 206 to 400 x 406, is enough to tell the modes apart. In mode 0
    // just the bar widens, by its own constraints. Mode 1 puts it at half of 406 - 6 = 400, which
    // is 200. Mode 2 keeps 100 for the second part and puts it at 406 - 100 - 6 = 300.
    for (const uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        // The bar stretches across with its parent; the parts have no constraints.
        Build(TKRPoint(300, 206), TKRRect(0, 0, 300, 100), TKRRect(0, 100, 300, 106),
              TKRRect(0, 106, 300, 206),
              "SptM " + std::to_string(mode) +
                  "\r\nPInT {\r\nCnst {\r\nSLft 1\r\nSRig 1\r\n"
                  "STop 0\r\nSBot 0\r\n}\r\n}\r\n");
        // These have to be in place before the resize, because the layout runs from within it.
        bar->SetFixedPartID(kSecond);
        bar->SetFixedSize(100);
        bar->SetSplitRatio(0.5f);
        parent->SetBounds(TKRRect(0, 0, 400, 406), false, true);
        if (mode == 0) {
            EXPECT_EQ(Bounds(bar), TKRRect(0, 100, 400, 106));
            EXPECT_EQ(Bounds(first), TKRRect(0, 0, 300, 100));
            EXPECT_EQ(Bounds(second), TKRRect(0, 106, 300, 206));
        } else if (mode == 1) {
            EXPECT_EQ(Bounds(bar), TKRRect(0, 200, 400, 206));
            EXPECT_EQ(Bounds(first), TKRRect(0, 0, 400, 200));
            EXPECT_EQ(Bounds(second), TKRRect(0, 206, 400, 406));
        } else {
            EXPECT_EQ(Bounds(bar), TKRRect(0, 300, 400, 306));
            EXPECT_EQ(Bounds(first), TKRRect(0, 0, 400, 300));
            EXPECT_EQ(Bounds(second), TKRRect(0, 306, 400, 406));
        }
        // A move without a change of size lays nothing out.
        const TKRRect before = Bounds(first);
        // A ratio that would visibly move the bar, so the unchanged first part shows that no
        // layout ran. The parent moves by 5, 5 and keeps its size of 400 x 406.
        bar->SetSplitRatio(0.1f);
        EXPECT_FALSE(
            bar->ParentBoundsChanged(TKRRect(0, 0, 400, 406), TKRRect(5, 5, 405, 411), false));
        EXPECT_EQ(Bounds(first), before);
        Drop();
    }
}

TEST_F(SplitBar, ALoadedTreeMeasuresItsRatioAndFixedSizeWithoutMovingAnything)
{
    // The parts are written by hand, from the inside out, so that the ratio and fixed size can
    // come from nowhere but the places of the parts.
    const std::string bar =
        KFPartRecord("TKFSplitBarPart", "Part {\r\nspl2 down\r\nPPsT 0,50\r\nPSzT 300,6\r\n}\r\n");
    const std::string upper = KFPartRecord(
        "TKFLeafPart", "Part {\r\nPIDT " + std::to_string(kFirst) + "\r\nPSzT 300,50\r\n}\r\n");
    const std::string lower =
        KFPartRecord("TKFLeafPart", "Part {\r\nPIDT " + std::to_string(KFCode("down")) +
                                        "\r\nPPsT 0,56\r\nPSzT 300,150\r\n}\r\n");
    const std::string tree = KFPartRecord(
        "TKFNodePart", "Node {\r\nPSzT 300,206\r\nChld {\r\n" + upper + "}\r\nChld {\r\n" + bar +
                           "}\r\nChld {\r\n" + lower + "}\r\nCInN 1\r\n}\r\n");
    ResourceFileBuilder b;
    b.Add(KFCode("Node"), 300, std::vector<uint8_t>(tree.begin(), tree.end()));
    // Opened next to the fixture's artwork file, which stays open for the bar's images and
    // cursors.
    images->Open(b, "tree.rsrc");
    TKRCountedPtr<TKFLeafPart> root;
    KFLoadPartFromResource(KFCode("Node"), 300, &root, false);
    ASSERT_TRUE(root);
    auto* node = static_cast<TKFNodePart*>(root.Get());
    ASSERT_EQ(node->GetChildCount(), 3);
    auto* split = static_cast<TKFSplitBarPart*>(node->GetChildren()[1]);
    ASSERT_STREQ(split->GetClassName(), "TKFSplitBarPart");
    // The parent's 206 less the bar's 6 leaves 200.
    EXPECT_FLOAT_EQ(split->GetSplitRatio(), 0.25f); // 50 of 200
    EXPECT_EQ(split->GetFixedSize(), 50) << "the fixed part is the first";
    TKRRect r;
    split->GetBoundsInParent(r);
    EXPECT_EQ(r, TKRRect(0, 50, 300, 56));
    node->GetChildren()[2]->GetBoundsInParent(r);
    EXPECT_EQ(r, TKRRect(0, 56, 300, 206));
    // With the second part fixed, a move measures its size.
    split->SetFixedPartID(KFCode("down"));
    split->MoveSplitBy(-10);
    // The bar goes from 50 to 40, so the second part now runs from 46 to 206, and 40 of 200 is the
    // ratio of 0.2.
    EXPECT_EQ(split->GetFixedSize(), 160);
    EXPECT_FLOAT_EQ(split->GetSplitRatio(), 0.2f);
    node->GetChildren()[0]->GetBoundsInParent(r);
    EXPECT_EQ(r, TKRRect(0, 0, 300, 40));
    // SetSplitPosition is a move by its distance.
    static_cast<IKFSplitBarPart*>(split)->SetSplitPosition(30);
    split->GetBoundsInParent(r);
    // The argument is added to the present place: 40 + 30 = 70, not a bar at 30.
    EXPECT_EQ(r, TKRRect(0, 70, 300, 76));
    root->Close();
}

TEST_F(SplitBar, AHorizontalBarLaysOutItsRailAndGripAndAVerticalOneLetsThemGo)
{
    TKRCountedPtr<TKFSplitBarPart> made;
    TKFSplitBarPart::Create(made);
    made->SetBounds(TKRRect(10, 20, 50, 26), false, false);
    ASSERT_NE(made->GetRailImage(), nullptr);
    ASSERT_NE(made->GetGripImage(), nullptr);
    EXPECT_EQ(made->GetRailImage()->GetResourceID(), KFSplitBarRailBody);
    EXPECT_EQ(made->GetRailHeight(), 4);
    TKRRect rail;
    made->GetRailImage()->GetBounds(rail);
    // (6 - 4) / 2 = 1 puts the rail in rows 1 to 4 of the bar.
    EXPECT_EQ(rail, TKRRect(0, 1, 40, 5)) << "centred across, over the full width";
    // The grip is 10 wide, so it starts at (40 - 10) / 2 = 15. Both rectangles are in the bar's
    // own coordinates, whatever its place in the parent.
    EXPECT_EQ(made->GetGripRect(), TKRRect(15, 1, 25, 5));
    // Kept to show that a resize which leaves the bar horizontal reuses the image instead of
    // loading it again.
    TKFScalableImage* loaded = made->GetRailImage();
    // A rail higher than the bar starts at its top; the same images stay.
    made->SetBounds(TKRRect(10, 20, 70, 23), false, false);
    EXPECT_EQ(made->GetRailImage(), loaded);
    made->GetRailImage()->GetBounds(rail);
    EXPECT_EQ(rail, TKRRect(0, 0, 60, 4));
    // Square still counts as horizontal; taller lets the images go.
    made->SetBounds(TKRRect(10, 20, 30, 40), false, false);
    EXPECT_NE(made->GetRailImage(), nullptr);
    made->SetBounds(TKRRect(10, 20, 16, 80), false, false);
    EXPECT_EQ(made->GetRailImage(), nullptr);
    EXPECT_EQ(made->GetGripImage(), nullptr);
    // Wide again, the bar gets its images back, so letting them go is not final.
    made->SetBounds(TKRRect(10, 20, 50, 26), false, false);
    EXPECT_NE(made->GetRailImage(), nullptr);
    // Disconnecting drops the images as well, without waiting for the part itself to go.
    made->Disconnect();
    EXPECT_EQ(made->GetRailImage(), nullptr);
    EXPECT_EQ(made->GetGripImage(), nullptr);
}

uint32_t Opaque(const uint8_t rgb[3])
{
    // Opaque alpha on top, then the three bytes in order: 0x12, 0x34, 0x56 become 0xFF123456.
    return 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
}

TEST_F(SplitBar, ItsPixelsAreBlackUprightAndRailAndGripAcrossClippedToTheUpdate)
{
    const KFSplitBarArtwork art;
    // Fills the target beforehand, so that any pixel the bar doesn't paint can be told from one it
    // does.
    const uint32_t background = 0xFF123456u;
    struct Case {
        const char* name;
        TKRPoint size;
        TKRRect update;
    } cases[] = {
        {"upright", TKRPoint(6, 30), TKRRect(0, 0, 6, 30)},
        {"across", TKRPoint(40, 6), TKRRect(0, 0, 40, 6)},
        {"across, left half", TKRPoint(40, 6), TKRRect(0, 0, 20, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFSplitBarPart> made;
        TKFSplitBarPart::Create(made);
        made->SetBounds(TKRRect(0, 0, c.size.x, c.size.y), false, false);
        KRMemoryOffscreen target(c.size.x, c.size.y);
        target.Fill32(background);
        {
            // The anti-aliased context puts fills and images alike into the pixels.
            TKRCountedPtr<IKRGraphicContext> context;
            KRNewAAGraphicContext(&target, &context);
            ASSERT_TRUE(context);
            made->DrawContent(context, c.update);
        }
        // The same rule as the bar's own: strictly taller than wide counts as upright.
        const bool upright = c.size.y > c.size.x;
        // Where the 40-wide bar has its grip. The half update ends at 20 and cuts through it, so
        // columns 15 to 19 are painted and 20 to 24 are not.
        const TKRRect grip(15, 1, 25, 5);
        int wrong = 0;
        for (int32_t y = 0; y < c.size.y; ++y) {
            for (int32_t x = 0; x < c.size.x; ++x) {
                const TKRPoint p(x, y);
                uint32_t expected = background;
                // The order matters: the update limits everything, and the grip is asked before
                // the rail because it lies over the same rows. Rows 0 and 5 of the horizontal bar
                // match no branch and keep the background.
                if (!c.update.Contains(p))
                    expected = background;
                else if (upright)
                    expected = 0xFF000000u;
                else if (grip.Contains(p))
                    expected = Opaque(art.grip);
                else if (y >= 1 && y < 5)
                    expected = Opaque(art.rail);
                // Every wrong pixel is counted, but just the first three are reported, so a
                // shifted image doesn't flood the log.
                if (target.Pixel32(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << target.Pixel32(x, y)
                                  << " not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SplitBar, OperationsThatNeedTheParentRaiseWithTheirLine)
{
    TKRCountedPtr<TKFSplitBarPart> alone;
    TKFSplitBarPart::Create(alone);
    alone->SetBounds(TKRRect(0, 0, 100, 6), false, false);
    // The bar is never given a parent, and the last two cases build a sizer by hand to leave out
    // the parent or the bar.
    struct Case {
        const char* name;
        std::function<void()> call;
        int32_t line;
    } cases[] = {
        {"mouse down",
         [&] {
             TKFFlagPair result;
             alone->HandleMouseDown(result, TKRPoint(1, 1), nullptr);
         },
         KFSplitBarLineMouseDown},
        {"move", [&] { alone->MoveSplitBy(5); }, KFSplitBarLineMove},
        {"layout", [&] { alone->UpdateSplitLayout(); }, KFSplitBarLineLayout},
        {"tracking without a parent",
         [&] {
             // The constructor accepts the missing parent; the error comes with the tracking call.
             TSplitBarSizer sizer(alone, nullptr, TKRPoint(0, 0), 1, 0, 0);
             TKRPoint a, b, c;
             sizer.TrackMouse(TKFMouseAction::kBegin, a, b, c, false);
         },
         KFSplitBarLineTrackWithoutParent},
        {"tracking without a bar",
         [&] {
             // Both the bar and the parent are missing, and the line expected is the one for the
             // bar.
             TSplitBarSizer sizer(nullptr, nullptr, TKRPoint(0, 0), 1, 0, 0);
             TKRPoint a, b, c;
             sizer.TrackMouse(TKFMouseAction::kContinue, a, b, c, true);
         },
         KFSplitBarLineTrackWithoutBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "nothing raised";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), KFSplitBarPartSourcePath);
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
    // The press raised before it could queue a drag.
    EXPECT_EQ(app->fDeferredActions.GetCount(), 0u);
}

TEST_F(SplitBar, TheSizerStartsClampedAndHoldsOnlyTheCoordinateAlongItsDirection)
{
    Build(TKRPoint(300, 400), TKRRect(0, 0, 300, 100), TKRRect(0, 100, 300, 106),
          TKRRect(0, 106, 300, 400));
    // The start point beyond the upper limit is taken at it.
    TSplitBarSizer sizer(bar, parent, TKRPoint(150, 390), 1, 22, 376);
    EXPECT_EQ(sizer.GetPreviousPosition(), 376);
    EXPECT_EQ(sizer.GetCurrentPosition(), 376);
    // These points hide the fixture's parts of the same name. The current point starts outside the
    // lower limit along the direction and far out across it, to show which coordinate gets
    // changed.
    TKRPoint first(0, 0), previous(0, 0), current(999, -40);
    sizer.TrackConstrain(1, first, previous, current, true);
    EXPECT_EQ(current, TKRPoint(999, 22)) << "only the coordinate along the direction";
    // Direction 2 works on the horizontal coordinate: the start of -5 is raised to 10 and the 50
    // below is cut to 30.
    TSplitBarSizer across(bar, parent, TKRPoint(-5, 7), 2, 10, 30);
    current = TKRPoint(50, 50);
    across.TrackConstrain(1, first, previous, current, true);
    EXPECT_EQ(current, TKRPoint(30, 50));
    // Constraining changes the point passed in and leaves the sizer's own position at its start.
    EXPECT_EQ(across.GetCurrentPosition(), 10);
    // Undo leaves the split where it is.
    sizer.Undo();
    EXPECT_EQ(Bounds(bar), TKRRect(0, 100, 300, 106));
}

} // namespace
