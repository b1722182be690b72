/*
 * Checks how a TKFLeafPart draws, invalidates, picks its cursor, and handles clicks, drags, the
 * wheel, focus and contextual menus, without a real window. A fixture places a recording part
 * inside a fake window and gives it two recording contexts, one as the back buffer and one as the
 * screen, so a test can tell which of them was drawn on. Expected values are mostly the recorders'
 * call texts, compared as strings. A second fixture builds on the first and adds scripted menu
 * loaders, scripted mouse positions and a responder that collects posted actions. First responder,
 * mouse-over part, menu loaders and menu script are global state, so the tests and fixtures put
 * them back when done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "controls/KFWebLink.h"
#include "menus/KFContextualMenuAction.h"
#include "menus/KFMenu.h"
#include "parts/KFLeafPart.h"
#include "support/KFFakePlatformWindow.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFRecordingShell.h"
#include "support/KFTestMenu.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScriptedInput.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"

namespace {

// Gives a rectangle in the same text form as the recorded calls, left top right bottom, so that
// results compare with plain strings.
std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// A part that draws its update rectangle as a frame and records its clicks, drags and
// messages.
class DrawingPart : public TKFLeafPart {
public:
    // The parent may be null, which gives a part outside any window. Making a part does not put it
    // in the region pass; a test that needs it to be visited or to cover others lists it with
    // Pass.
    static TKRCountedPtr<DrawingPart> Make(TKFLeafPart* parent, const TKRRect& bounds)
    {
        TKRCountedPtr<DrawingPart> part;
        TKRCountedPtrOut<DrawingPart>(&part).AdoptNew(new DrawingPart);
        part->SetParent(parent);
        part->SetBounds(bounds, false, false);
        return part;
    }
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        // The rectangle arrives in the part's own coordinates, already cut to what is to be drawn,
        // so the tests read the clipping result from here.
        drawn.push_back(update);
        context->FrameRect(update);
    }
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override
    {
        // Counted before the base class runs, so the count tells whether a click got as far as
        // this handler, whatever the base class then does with it.
        ++mouseDowns;
        TKFLeafPart::HandleMouseDown(result, point, event);
    }
    // One letter per call, so a test compares kind, number and order of the drag calls as one
    // short string.
    void DragEntered(const TKRPoint&, const TKRArray<uint32_t>&) override { drags += "E"; }
    void DragMoved(const TKRPoint&, const TKRArray<uint32_t>&) override { drags += "M"; }
    void DragExited(const TKRArray<uint32_t>&) override { drags += "X"; }
    void AddUpdateRect(const TKRRect& rect) override
    {
        // Noted before the base class can drop the rectangle or pass it to the parent. A parent
        // that is also a DrawingPart thus notes what reached it, in its own coordinates.
        updates.push_back(rect);
        TKFLeafPart::AddUpdateRect(rect);
    }
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // For this message the data argument carries the address of a typed value. The value is
        // copied into the list, so the test does not depend on how long the sender keeps it.
        if (code == KFPartMessageWheel)
            wheel.push_back(*reinterpret_cast<const TKFTypedValue*>(data));
        return TKFLeafPart::HandleMessage(code, sender, data);
    }

    std::vector<TKRRect> drawn;
    int mouseDowns = 0;
    std::string drags;
    std::vector<TKRRect> updates;
    std::vector<TKFTypedValue> wheel;
};

class PartDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        // Two separate recorders: the window's own context stands for the back buffer, and the
        // platform window hands out the other as the screen.
        fBackBuffer = MakeContext();
        fScreen = MakeContext();
        fWindow->context = fBackBuffer;
        fPlatform.screen = fScreen;
        fWindow->platformWindow = &fPlatform;
        // The part is 100 wide and 50 high with its corner at (10 20), so a local rectangle
        // becomes a window one by adding 10 and 20. The expected numbers below rest on this.
        fPart = DrawingPart::Make(fWindow, TKRRect(10, 20, 110, 70));
        Pass({fPart.Get()});
    }
    // The first responder is global and would otherwise carry over into the next test.
    void TearDown() override { KFSetFirstResponder(nullptr); }
    static TKRCountedPtr<KRRecordingContext> MakeContext()
    {
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        return context;
    }
    // The parts the region pass visits, front first; the regions are stale from now.
    void Pass(std::vector<TKFLeafPart*> order)
    {
        fWindow->passOrder = order;
        // Without this the window could go on using regions worked out for the earlier order. Call
        // Pass again after adding or hiding a part.
        fWindow->MarkVisibilityStale();
    }

    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fBackBuffer;
    TKRCountedPtr<KRRecordingContext> fScreen;
    KFFakePlatformWindow fPlatform;
    TKRCountedPtr<DrawingPart> fPart;
};

TEST_F(PartDrawing, ContextsComeFromThePlatformWindow)
{
    EXPECT_EQ(fPart->GetPlatformWindowPtr(), &fPlatform);
    EXPECT_EQ(fPart->GetNativeWindowHandle(), &fPlatform.nativeHandle);
    int device = 0;
    fPlatform.deviceContext = &device;
    EXPECT_EQ(fPart->GetDeviceContext(), &device);
    TKRCountedPtr<IKRGraphicContext> screen;
    fPart->GetScreenContext(screen);
    EXPECT_EQ(screen.Get(), static_cast<IKRGraphicContext*>(fScreen.Get()));
    // Without a platform window the getters give null. The variable still holds the screen context
    // from above, so the last check also shows that GetScreenContext clears its output.
    fWindow->platformWindow = nullptr;
    EXPECT_EQ(fPart->GetNativeWindowHandle(), nullptr);
    EXPECT_EQ(fPart->GetDeviceContext(), nullptr);
    fPart->GetScreenContext(screen);
    EXPECT_FALSE(screen);
}

// The order matters: the old clip is reset first, then narrowed to the window and after that to
// the part. Both clip rectangles are in window coordinates, although the origin has already moved
// to the part's corner.
TEST_F(PartDrawing, BindingSetsTheOriginAndClipsToTheWindowAndThePart)
{
    fPart->BindGraphicContext(nullptr); // the drawing context
    // The window's clip starts afresh.
    EXPECT_EQ(fBackBuffer->Names(), "SetOrigin ResetClip ClipToRect ClipToRect");
    EXPECT_EQ(fBackBuffer->Calls()[0], "SetOrigin((10 20))");
    EXPECT_EQ(fBackBuffer->Calls()[2], "ClipToRect([0 0 300 200])");
    EXPECT_EQ(fBackBuffer->Calls()[3], "ClipToRect([10 20 110 70])");
}

TEST_F(PartDrawing, DrawInContextErasesThenDrawsInLocalCoordinates)
{
    fPart->SetErasesBackground(true);
    // The update reaches past the part's right edge, so 200 is cut to the width 100, giving [50 10
    // 100 30]. Moved by (10 20), the same area is clipped as [60 30 110 50] in the window.
    fPart->DrawInContext(fBackBuffer, TKRRect(50, 10, 200, 30));
    ASSERT_EQ(fPart->drawn.size(), 1u);
    EXPECT_EQ(R(fPart->drawn[0]), "[50 10 100 30]");
    const std::vector<std::string>& calls = fBackBuffer->Calls();
    ASSERT_GE(calls.size(), 2u);
    // The erase has to come directly before the drawing; the other way round it would wipe out the
    // content.
    EXPECT_EQ(calls[calls.size() - 2], "EraseRect([50 10 100 30])");
    EXPECT_EQ(calls.back(), "FrameRect([50 10 100 30])");
    EXPECT_EQ(fBackBuffer->Count("SetClipRegion"), 1);
    EXPECT_EQ(fBackBuffer->CallsNamed("ClipToRect").back(), "ClipToRect([60 30 110 50])");

    fPart->SetErasesBackground(false);
    fBackBuffer->ClearCalls();
    fPart->DrawInContext(fBackBuffer, TKRRect(0, 0, 100, 50));
    EXPECT_EQ(fBackBuffer->Count("EraseRect"), 0);
    EXPECT_EQ(fBackBuffer->Calls().back(), "FrameRect([0 0 100 50])");
}

TEST_F(PartDrawing, NothingIsDrawnWithoutAVisibleArea)
{
    // An update outside the part, then a part hidden behind an opaque one, then a
    // hidden part.
    fPart->DrawInContext(fBackBuffer, TKRRect(200, 0, 250, 10));
    TKRCountedPtr<DrawingPart> front = DrawingPart::Make(fWindow, TKRRect(0, 0, 300, 200));
    front->SetOpaque(true);
    // The front part comes first in the order and fills the whole window, so it leaves nothing of
    // fPart to draw.
    Pass({front.Get(), fPart.Get()});
    fPart->DrawInContext(fBackBuffer, TKRRect(0, 0, 100, 50));
    // The covering part is hidden and taken out of the pass, so that in the last case fPart's own
    // hidden state is what stops the drawing.
    front->SetShown(false, false);
    Pass({fPart.Get()});
    fPart->SetShown(false, false);
    fPart->DrawInContext(fBackBuffer, TKRRect(0, 0, 100, 50));
    EXPECT_TRUE(fPart->drawn.empty());
    EXPECT_EQ(fBackBuffer->Count("FrameRect"), 0);
}

// The cover spans 40 to 60 in the window, which is 30 to 50 in the part. What remains is [0 0 30
// 50] and [50 0 100 50]. The two are drawn separately but copied once, by their common bounds [0 0
// 100 50], which is [10 20 110 70] in the window; the copy therefore includes the covered strip.
TEST_F(PartDrawing, DrawNowDrawsEachRectangleAndCopiesTheirBoundsToTheScreen)
{
    // A covering part over the middle leaves two rectangles to draw.
    TKRCountedPtr<DrawingPart> front = DrawingPart::Make(fWindow, TKRRect(40, 0, 60, 200));
    front->SetCoverMode(1);
    Pass({front.Get(), fPart.Get()});
    fPart->DrawNow(true, nullptr);
    ASSERT_EQ(fPart->drawn.size(), 2u);
    EXPECT_EQ(R(fPart->drawn[0]), "[0 0 30 50]");
    EXPECT_EQ(R(fPart->drawn[1]), "[50 0 100 50]");
    EXPECT_EQ(
        fBackBuffer->CallsNamed("CopyOffscreenWithMode"),
        std::vector<std::string>{
            "CopyOffscreenWithMode(ptr, [10 20 110 70], [10 20 110 70], null, false, false)"});
    // The part itself never draws on the screen here; the pixels get there by the copy.
    EXPECT_EQ(fScreen->Count("FrameRect"), 0);
    // The screen is drawn on unclipped from its own origin, then given back its state.
    const std::vector<std::string>& screen = fScreen->Calls();
    ASSERT_GE(screen.size(), 4u);
    EXPECT_NE(std::find(screen.begin(), screen.end(), "ResetClip()"), screen.end());
    EXPECT_NE(std::find(screen.begin(), screen.end(), "SetOrigin((0 0))"), screen.end());
    // The last origin set on the back buffer is (0 0) again, so the next user does not start from
    // this part's corner.
    EXPECT_EQ(fBackBuffer->CallsNamed("SetOrigin").back(), "SetOrigin((0 0))");

    // Limited to a rectangle: only the right part is drawn.
    fPart->drawn.clear();
    fBackBuffer->ClearCalls();
    // The limit is in the part's coordinates. It misses the left rectangle, which ends at 30, and
    // lies inside the right one, so it is drawn as it is and copied as [70 20 90 30].
    const TKRRect limit(60, 0, 80, 10);
    fPart->DrawNow(true, &limit);
    ASSERT_EQ(fPart->drawn.size(), 1u);
    EXPECT_EQ(R(fPart->drawn[0]), "[60 0 80 10]");
    EXPECT_EQ(fBackBuffer->CallsNamed("CopyOffscreenWithMode")[0],
              "CopyOffscreenWithMode(ptr, [70 20 90 30], [70 20 90 30], null, false, false)");
}

TEST_F(PartDrawing, DrawNowWithoutTheBackBufferDrawsOnTheScreen)
{
    // With false the part draws straight on the screen context: one frame there, none in the back
    // buffer, and no copy.
    fPart->DrawNow(false, nullptr);
    ASSERT_EQ(fPart->drawn.size(), 1u);
    EXPECT_EQ(fScreen->Count("FrameRect"), 1);
    EXPECT_EQ(fScreen->Count("CopyOffscreenWithMode"), 0);
    EXPECT_EQ(fBackBuffer->Count("FrameRect"), 0);
}

TEST_F(PartDrawing, RedrawNowGoesThroughTheWindowWhileVisible)
{
    fPart->RedrawNow();
    fPart->SetShown(false, false);
    fPart->RedrawNow();
    // One entry for two calls: the second came after the part was hidden and did not reach the
    // window.
    EXPECT_EQ(fWindow->redrawn, std::vector<TKFLeafPart*>{fPart.Get()});
}

TEST_F(PartDrawing, AHiddenPartIsStillInvalidatedInTheWindow)
{
    // Entries left by setting up the part are dropped, so the counts below belong to this test.
    fWindow->invalidated.clear();
    // The rectangle sticks out at the top left. It is cut to [0 0 10 10] and then moved by (10
    // 20), giving [10 20 20 30].
    fPart->InvalidateInWindow(TKRRect(-5, -5, 10, 10));
    fPart->Invalidate();
    ASSERT_EQ(fWindow->invalidatedInWindow.size(), 1u);
    EXPECT_EQ(R(fWindow->invalidatedInWindow[0]), "[10 20 20 30]");
    ASSERT_EQ(fWindow->invalidated.size(), 1u);
    EXPECT_EQ(R(fWindow->invalidated[0]), "[10 20 110 70]");

    fPart->SetShown(false, false);
    Pass({});
    fWindow->invalidated.clear();
    fWindow->invalidatedInWindow.clear();
    // The two ways differ for a hidden part: Invalidate adds nothing, while InvalidateAllInWindow
    // still reaches the window and accounts for the single entry.
    fPart->Invalidate();
    fPart->InvalidateAllInWindow();
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_EQ(fWindow->invalidatedInWindow.size(), 1u);
}

// The part is moved to (0 0) so that local and window coordinates agree. The widths 100 and 120
// differ, so the edge at 100 gets a stripe 4 wide, from 96. The heights 50 and 40 differ, so the
// edge at 40 gets one 3 high, from 37. Equal sizes need no stripes.
TEST_F(PartDrawing, EdgeStripesAlongTheRightAndTheBottom)
{
    fPart->SetBounds(TKRRect(0, 0, 200, 100), false, false);
    fWindow->invalidated.clear();
    fPart->InvalidateEdgeStripes(TKRRect(0, 0, 100, 50), TKRRect(0, 0, 120, 40), 4, 3);
    ASSERT_EQ(fWindow->invalidated.size(), 2u);
    EXPECT_EQ(R(fWindow->invalidated[0]), "[96 0 100 50]");
    EXPECT_EQ(R(fWindow->invalidated[1]), "[0 37 120 40]");
    fWindow->invalidated.clear();
    fPart->InvalidateEdgeStripes(TKRRect(0, 0, 100, 50), TKRRect(0, 0, 100, 50), 4, 3);
    EXPECT_TRUE(fWindow->invalidated.empty());
}

TEST_F(PartDrawing, UpdateRectanglesGoToTheParent)
{
    TKRCountedPtr<DrawingPart> child = DrawingPart::Make(fPart, TKRRect(5, 6, 25, 26));
    // The child sits at (5 6) in its parent, so [1 2 3 4] arrives there as [6 8 8 10].
    child->AddUpdateRect(TKRRect(1, 2, 3, 4));
    child->AddUpdateRect(TKRRect(3, 3, 3, 9)); // valid and empty: dropped
    TKRRect start;
    start.SetUnionStart();
    child->AddUpdateRect(start); // not valid: passed on as it is
    ASSERT_EQ(fPart->updates.size(), 2u);
    EXPECT_EQ(R(fPart->updates[0]), "[6 8 8 10]");
    EXPECT_EQ(R(fPart->updates[1]), R(start));
    // A part without a parent has nobody to pass the rectangle to; the call must simply come back,
    // leaving the part's own note as the one trace.
    TKRCountedPtr<DrawingPart> alone = DrawingPart::Make(nullptr, TKRRect(0, 0, 9, 9));
    alone->AddUpdateRect(TKRRect(1, 1, 2, 2));
    EXPECT_EQ(alone->updates.size(), 1u);
}

// ---- the cursor and the mouse

TEST_F(PartDrawing, TheCursorOfAPart)
{
    // A cursor ID set on the part wins over its link: 7 stays 7 even with a link. With the ID 0
    // the link decides, and a part with neither has no cursor.
    const struct {
        int32_t cursorID;
        const char* record;
        int32_t expected;
    } cases[] = {
        {0, "Part {\r\nwLnk \"x\"\r\n}", KFLinkCursorID},
        {0, "Part {\r\nwLnk \"\"\r\n}", 0},
        {0, "Part {\r\n}", 0},
        {7, "Part {\r\nwLnk \"x\"\r\n}", 7},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<DrawingPart> part = DrawingPart::Make(fWindow, TKRRect(0, 0, 10, 10));
        TextInput in(c.record);
        KFReadPart(part, *in);
        // Set after reading the record, so that the ID from the table is the one in force.
        part->SetCursorID(c.cursorID);
        // A start value that no case expects, so a 0 below must have been written by GetCursorAt.
        int32_t cursor = -5;
        EXPECT_EQ(part->GetCursorAt(TKRPoint(1, 1), cursor), 0) << c.record;
        EXPECT_EQ(cursor, c.expected) << c.record;
        // Having a cursor is also what makes these parts mouse targets, so both answers follow the
        // expected ID, and the target stays null where it is 0.
        EXPECT_EQ(part->HasCursorAt(TKRPoint(1, 1), nullptr), c.expected != 0) << c.record;
        TKRCountedPtr<TKFLeafPart> target;
        EXPECT_EQ(part->FindMouseTarget(TKRPoint(1, 1), nullptr, target), c.expected != 0);
        EXPECT_EQ(target.Get(), c.expected ? part.Get() : nullptr);
    }
}

TEST_F(PartDrawing, MouseTargetsAreEnabledAndVisible)
{
    // The part needs a cursor to be a target at all; without it the refusals below would prove
    // nothing about enabling and showing.
    fPart->SetCursorID(3);
    TKRCountedPtr<TKFLeafPart> target;
    fPart->SetEnabled(false);
    EXPECT_FALSE(fPart->FindMouseTarget(TKRPoint(1, 1), nullptr, target));
    fPart->SetEnabled(true);
    fPart->SetShown(false, false);
    EXPECT_FALSE(fPart->FindMouseTarget(TKRPoint(1, 1), nullptr, target));
    fPart->SetShown(true, false);
    EXPECT_TRUE(fPart->FindMouseTarget(TKRPoint(1, 1), nullptr, target));
    fPart->MouseEnter(TKRPoint(1, 1), nullptr);
    EXPECT_EQ(KFGetMouseOverPartPtr(), fPart.Get());
    // The mouse-over part is global and TearDown does not reset it, so the test does.
    KFSetMouseOverPart(nullptr);
}

// A responder that will not give up the first-responder role.
class StubbornResponder : public TKFResponder {
public:
    int32_t GetResignObstacle() override { return 1; }
};

TEST_F(PartDrawing, ClicksAndTheFirstResponder)
{
    TKRCountedPtr<TKFResponder> before;
    TKFResponder::Create(before);
    KFSetFirstResponder(before);
    fPart->SetAcceptsFirstResponder(true);

    // Disabled: nothing happens.
    fPart->SetEnabled(false);
    // Starts with both flags set, so the 0 below shows that even a disabled part clears the
    // result.
    TKFFlagPair result(true, true);
    fPart->DispatchMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(result.GetBits(), 0u);
    EXPECT_EQ(KFGetFirstResponderPtr(), before.Get());
    EXPECT_EQ(fPart->mouseDowns, 0);

    // Enabled: the part takes the role, then the click.
    fPart->SetEnabled(true);
    fPart->DispatchMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(result.GetBits(), 0u);
    // The role moves to the part before its handler runs, and the earlier responder, which raises
    // no obstacle, loses it.
    EXPECT_EQ(KFGetFirstResponderPtr(), fPart->AsResponder());
    EXPECT_EQ(fPart->mouseDowns, 1);

    // A first responder that refuses to resign takes the click.
    TKRCountedPtr<StubbornResponder> stubborn;
    TKRCountedPtrOut<StubbornResponder>(&stubborn).AdoptNew(new StubbornResponder);
    KFSetFirstResponder(stubborn);
    fPart->DispatchMouseDown(result, TKRPoint(1, 1), nullptr);
    // Both flags are set, the part's own handler is not reached, and the role stays where it was.
    // A caller thus sees the click as dealt with.
    EXPECT_EQ(result.GetBits(), 3u);
    EXPECT_EQ(fPart->mouseDowns, 1);
    EXPECT_EQ(KFGetFirstResponderPtr(), stubborn.Get());
}

// A delegate whose mouse-down hook takes the click.
class ClickDelegate : public IKFPartDelegate {
public:
    TKFFlagPair MouseDown(TKFLeafPart*, const TKRPoint&, TKRPlatformEvent*) override
    {
        ++downs;
        // Only the first flag is set, which reads back as bits 1. This is enough to keep the click
        // from the part's own handler.
        return TKFFlagPair(true, false);
    }
    int downs = 0;
};

TEST_F(PartDrawing, TheDelegateSeesTheClickFirst)
{
    ClickDelegate delegate;
    fPart->SetDelegate(&delegate);
    TKFFlagPair result;
    fPart->DispatchMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(result.GetBits(), 1u);
    EXPECT_EQ(delegate.downs, 1);
    EXPECT_EQ(fPart->mouseDowns, 0);
    // The context was bound for the click and given back its state.
    EXPECT_EQ(fBackBuffer->CallsNamed("SetOrigin").front(), "SetOrigin((10 20))");
    EXPECT_EQ(fBackBuffer->CallsNamed("SetOrigin").back(), "SetOrigin((0 0))");
    // The delegate is a local object and the part belongs to the fixture, so the part would be
    // left with a dangling pointer.
    fPart->SetDelegate(nullptr);
}

// Links from resource files reach the shell only as web and mail addresses.
TEST_F(PartDrawing, OnlyWebAndMailLinksAreOpened)
{
    KFRecordingShell shell;
    const char* links[] = {"http://example.invalid/a",
                           "HTTPS://example.invalid/b",
                           "mailto:someone@example.invalid",
                           "file:///C:/Windows/notepad.exe",
                           "C:\\Windows\\notepad.exe",
                           "calc",
                           "javascript:x",
                           "https//x"};
    for (const char* link : links) {
        fPart->SetWebLink(TKRString255(link));
        TKFFlagPair result;
        fPart->HandleMouseDown(result, TKRPoint(1, 1), nullptr);
        // The flags are the same for refused links: the result says that the click was used, not
        // that anything was opened. What was opened is read from the shell's requests.
        EXPECT_EQ(result.GetBits(), 3u) << link;
    }
    std::vector<std::string> opened;
    for (const KFRecordingShell::Request& request : shell.Requests())
        opened.push_back(request.text);
    // The first three are passed on, in order and with their text unchanged. The scheme is matched
    // without regard to case, and it needs its colon, so the last entry does not count as a web
    // address.
    EXPECT_EQ(opened, (std::vector<std::string>{links[0], links[1], links[2]}));
    EXPECT_EQ(KFOpenWebLink(TKRString255("calc")), KRErrBadParameter);
    // A zero byte cannot hide a program behind an accepted scheme.
    EXPECT_FALSE(KFIsOpenableWebLink(TKRString255("http:\0calc", 9)));
    fPart->SetWebLink(TKRString255(""));
    TKFFlagPair none(true, true);
    fPart->HandleMouseDown(none, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(none.GetBits(), 0u);
}

// Phase 0 enters and phase 1 exits, wherever the point lies. Phase 2 compares the two points: from
// (-1 1), outside, to (1 1), inside, is an entry, and the reverse is an exit. Two points on the
// same side are a move, even when both are outside.
TEST_F(PartDrawing, DragTrackingPhases)
{
    const struct {
        int32_t phase;
        TKRPoint point, previous;
        const char* expected;
    } cases[] = {
        {0, TKRPoint(500, 500), TKRPoint(500, 500), "E"},
        {1, TKRPoint(1, 1), TKRPoint(1, 1), "X"},
        {2, TKRPoint(1, 1), TKRPoint(-1, 1), "E"},
        {2, TKRPoint(-1, 1), TKRPoint(1, 1), "X"},
        {2, TKRPoint(1, 1), TKRPoint(2, 2), "M"},
        {2, TKRPoint(-1, 1), TKRPoint(-2, 2), "M"},
    };
    TKRArray<uint32_t> flavors;
    for (const auto& c : cases) {
        fPart->drags.clear();
        fPart->TrackDragOver(c.point, c.previous, flavors, c.phase);
        EXPECT_EQ(fPart->drags, c.expected) << c.phase << " " << c.point.x;
    }
    fPart->drags.clear();
    fPart->SetShown(false, false);
    // The same points give an entry while the part is shown; hidden, it hears nothing.
    fPart->TrackDragOver(TKRPoint(1, 1), TKRPoint(-1, 1), flavors, 2);
    EXPECT_EQ(fPart->drags, "");
}

TEST_F(PartDrawing, TheWheelSendsItsDeltaAsAnInt32Value)
{
    // The second point is the first one in window coordinates, (1 1) moved by (10 20). The sign of
    // the delta must survive the trip through the message.
    fPart->HandleMouseWheel(TKRPoint(1, 1), TKRPoint(11, 21), -120);
    ASSERT_EQ(fPart->wheel.size(), 1u);
    EXPECT_EQ(fPart->wheel[0].type, KFCode("in32"));
    EXPECT_EQ(fPart->wheel[0].value, -120);
    fPart->SetEnabled(false);
    fPart->HandleMouseWheel(TKRPoint(1, 1), TKRPoint(11, 21), 120);
    // Still one value: a disabled part sends no wheel message.
    EXPECT_EQ(fPart->wheel.size(), 1u);
}

TEST_F(PartDrawing, ReleasingTheFocusHandsItToTheWindow)
{
    KFSetFirstResponder(fPart->AsResponder());
    fWindow->firstResponderPart = fPart->AsResponder();
    // Both records of the focus change together, the global first responder and the one the window
    // keeps for itself.
    fPart->ReleaseFocus();
    EXPECT_EQ(KFGetFirstResponderPtr(), fWindow->AsResponder());
    EXPECT_EQ(fWindow->firstResponderPart, fWindow->AsResponder());
    // Another part's focus is left alone.
    TKRCountedPtr<DrawingPart> other = DrawingPart::Make(fWindow, TKRRect(0, 0, 5, 5));
    KFSetFirstResponder(other->AsResponder());
    // The first release has already set the window's responder, so the counter starts again to
    // show that the second release does not touch it.
    fWindow->firstResponderPartSets = 0;
    fPart->ReleaseFocus();
    EXPECT_EQ(KFGetFirstResponderPtr(), other->AsResponder());
    EXPECT_EQ(fWindow->firstResponderPartSets, 0);
}

// ---- contextual menus

// Queues the actions posted to it.
class QueueResponder : public TKFResponder {
public:
    // Actions are kept rather than performed, so a test can look at them after the call that
    // posted them.
    void PostAction(TKFAction* action) override { queued.push_back(action); }
    ~QueueResponder() override
    {
        // The queue stands in for whoever would have performed the actions, so it also frees those
        // that ask to be deleted when done. The rest are left to their owners.
        for (TKFAction* action : queued)
            if (action->DeleteWhenDone())
                delete action;
    }
    std::vector<TKFAction*> queued;
};

// What the loaders should do and what they saw. It is global because the loaders are plain
// functions with no argument for a test object; the fixture resets it before and after each test,
// which also lets go of the menu.
struct MenuScript {
    bool frameworkThrows = false;
    bool frameworkGives = false;
    bool menuBarGives = false;
    std::vector<std::string> calls;
    std::vector<TKRResourceFile*> currentFiles;
    std::vector<uint32_t> currentIndexes; // the files may be gone afterwards
    TKRCountedPtr<KFTestMenu> menu;
} gScript;

// Notes a loader's call and the resource file current during it.
void NoteCall(const std::string& loader, int16_t id)
{
    gScript.calls.push_back(loader + " " + std::to_string(id));
    TKRResourceFile* current = KRGetCurrentResourceFile();
    gScript.currentFiles.push_back(current);
    // An entry is added even when no file is current, so one call makes one entry in each list.
    // The index is taken during the call because the file object may be deleted before the test
    // looks.
    gScript.currentIndexes.push_back(current ? current->GetRecordIndex() : KRNoRecordIndex);
}

void ScriptedFrameworkMenu(int16_t id, TKRCountedPtr<TKFMenu>& out)
{
    NoteCall("framework", id);
    // The call is noted first, so a loader that throws still shows up in the list. If neither flag
    // is set, the output is left as it came.
    if (gScript.frameworkThrows)
        KR_THROW(KRErrBadFormat);
    if (gScript.frameworkGives)
        out = gScript.menu.Get();
}

void ScriptedMenuBarMenu(int16_t id, TKRCountedPtr<TKFMenu>& out)
{
    NoteCall("menu bar", id);
    if (gScript.menuBarGives)
        out = gScript.menu.Get();
}

// Adds scripted menus to the drawing fixture. The base SetUp must run first because the queue is
// hooked to the window it creates, and the base TearDown runs last.
class ContextualMenus : public PartDrawing {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void SetUp() override
    {
        PartDrawing::SetUp();
        gScript = MenuScript();
        KFTestMenu::Create(gScript.menu);
        // The loaders are global, so the earlier ones are kept and put back in TearDown for the
        // tests that follow.
        fSavedLoaders = KFSetMenuLoaders(&kLoaders);
        TKRCountedPtrOut<QueueResponder>(&fQueue).AdoptNew(new QueueResponder);
        // The queue is placed behind the window in the responder chain, where actions posted by
        // the part end up.
        fWindow->SetNextResponder(fQueue.Get());
    }
    void TearDown() override
    {
        KFSetMenuLoaders(fSavedLoaders);
        // Unhooked before the queue is released, since the window lives on until the fixture is
        // destroyed.
        fWindow->SetNextResponder(static_cast<TKFResponder*>(nullptr));
        fQueue = nullptr;
        gScript = MenuScript();
        PartDrawing::TearDown();
    }
    // Static, because its address is handed out and the table must not vanish with a single test
    // object.
    static constexpr KFMenuLoaders kLoaders = {&ScriptedFrameworkMenu, &ScriptedMenuBarMenu};

    const KFMenuLoaders* fSavedLoaders = nullptr;
    TKRCountedPtr<QueueResponder> fQueue;
    KRScriptedInput fInput;
};

TEST_F(ContextualMenus, NoMenuIdAndAMouseOutsideThePart)
{
    fInput.positions = {TKRPoint(15, 25)};
    // False means that the part has no menu ID at all.
    EXPECT_FALSE(fPart->ShowContextualMenu(TKRPoint(0, 0), nullptr));
    fPart->GetPartInfo().contextualMenuID = 500;
    fInput.positions = {TKRPoint(5, 5)}; // outside the part on the screen
    // The answer is true although no menu appears: neither loader is asked, the window is not
    // raised and nothing is posted. The scripted position (5 5) decides this, since the part
    // starts at (10 20); the point passed in does not.
    EXPECT_TRUE(fPart->ShowContextualMenu(TKRPoint(0, 0), nullptr));
    EXPECT_TRUE(gScript.calls.empty());
    EXPECT_TRUE(fQueue->queued.empty());
    EXPECT_EQ(fWindow->broughtToFront, 0);
}

TEST_F(ContextualMenus, AFailingFrameworkMenuFallsBackToTheMenuBarKind)
{
    fPart->GetPartInfo().contextualMenuID = 500;
    fInput.positions = {TKRPoint(15, 25)};
    gScript.frameworkThrows = true;
    gScript.menuBarGives = true;
    EXPECT_TRUE(fPart->HandleContextClick(TKRPoint(5, 5), nullptr));
    // The exception from the first loader stays inside the call and only leads on to the second
    // loader, with the same ID.
    EXPECT_EQ(gScript.calls, (std::vector<std::string>{"framework 500", "menu bar 500"}));
    EXPECT_EQ(fWindow->broughtToFront, 1);
    ASSERT_EQ(fQueue->queued.size(), 1u);
    auto* action = dynamic_cast<TKFContextualMenuAction*>(fQueue->queued[0]);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetMenu(), static_cast<TKFMenu*>(gScript.menu.Get()));
    EXPECT_EQ(action->GetPart(), fPart.Get());
    // The action carries the scripted mouse position, not the point (5 5) given to the click.
    EXPECT_EQ(action->GetMenuPoint(), TKRPoint(15, 25));

    // A part whose menus are not framework-drawn asks the menu-bar kind only; no menu
    // posts nothing.
    gScript.calls.clear();
    gScript.menuBarGives = false;
    fPart->SetMenuFrameworkDrawn(false);
    EXPECT_TRUE(fPart->ShowContextualMenu(TKRPoint(0, 0), nullptr));
    EXPECT_EQ(gScript.calls, std::vector<std::string>{"menu bar 500"});
    // The one action is the earlier one; a load that yields no menu adds none.
    EXPECT_EQ(fQueue->queued.size(), 1u);
}

TEST_F(ContextualMenus, TheMenuIsLoadedFromThePartsOwnFile)
{
    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 1, {'x'});
    TKRResourceFile* own = KROpenResourceImage(tmp / "own.rsrc", b.Build());
    ASSERT_TRUE(own);
    // Noted now because the file object is deleted further down, while the index goes on naming
    // the file.
    const uint32_t ownIndex = own->GetRecordIndex();
    TKRResourceFile* newer = KROpenResourceImage(tmp / "newer.rsrc", b.Build());
    ASSERT_TRUE(newer);
    fPart->GetPartInfo().contextualMenuID = 600;
    // The part remembers its file by record index, which is how the menu code finds it, open or
    // closed.
    fPart->SetResourceID(static_cast<int32_t>(ownIndex));
    fInput.positions = {TKRPoint(15, 25)};

    // Open: it becomes current for the loading, then the newer file is current again.
    EXPECT_TRUE(fPart->ShowContextualMenu(TKRPoint(0, 0), nullptr));
    // Neither loader is told to give a menu, so both are asked and both must see the part's own
    // file as current.
    ASSERT_EQ(gScript.currentFiles.size(), 2u);
    EXPECT_EQ(gScript.currentFiles[0], own);
    EXPECT_EQ(gScript.currentFiles[1], own);
    EXPECT_EQ(KRGetCurrentResourceFile(), newer);

    // Closed: reopened for the loading and closed again.
    delete own;
    // The second call is judged by indexes alone: the file is opened as a new object that is gone
    // again when the call returns, so its pointer would tell nothing.
    gScript.currentIndexes.clear();
    EXPECT_TRUE(fPart->ShowContextualMenu(TKRPoint(0, 0), nullptr));
    EXPECT_EQ(gScript.currentIndexes, (std::vector<uint32_t>{ownIndex, ownIndex}));
    EXPECT_EQ(KRGetCurrentResourceFile(), newer);
    // Starts as true so that the false below must come from the call. It shows that loading the
    // menu did not leave the file open.
    bool wasOpen = true;
    TKRResourceFile* again = KRReopenRecordedFile(ownIndex, wasOpen);
    EXPECT_FALSE(wasOpen);
    delete again;
    // Opening and closing the older file must not cost the newer one its place as the current
    // file.
    EXPECT_EQ(KRGetCurrentResourceFile(), newer);
    delete newer;
}

} // namespace
