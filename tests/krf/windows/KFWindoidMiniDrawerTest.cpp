// The mini drawer: its tab and handle on each side of the content, open and folded,
// its tokens, its drawing and the double click that folds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KREvent.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidminidrawertest {

using namespace kruimage;

// The handles: upright 10 x 30 for the left and right sides, lying 30 x 10 for the
// top and bottom.
constexpr int32_t kThin = 10;
constexpr int32_t kLong = 30;

// The drawer's tokens as text. With nodeOnly the qualified call bypasses the virtual one and
// writes the base part's tokens alone, so a test can state the drawer's own tokens as what follows
// that text.
std::string TokensOf(TKFMiniDrawerAdornment* drawer, bool nodeOnly)
{
    TKRstrstream out(KRTranscoderUTF8);
    if (nodeOnly)
        drawer->TKFNodePart::WriteTokens(out);
    else
        drawer->WriteTokens(out);
    return WrittenText(out);
}

// Sets a dialog windoid with a client of 300 x 200 in a fake window. The tests put one drawer at a
// time into it and compare rectangles in the windoid's own coordinates.
class MiniDrawer : public testing::Test {
protected:
    void SetUp() override
    {
        // The sizes of these two images decide the handle rectangles the tests expect, so they
        // must be in the resource file before a drawer is laid out. Changing kThin or kLong means
        // working out the expected rectangles again.
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), TKFMiniDrawerAdornment::kUprightHandleID,
              GreyImage(kThin, kLong, 90));
        b.Add(FourCC("UImg"), TKFMiniDrawerAdornment::kHorizontalHandleID,
              GreyImage(kLong, kThin, 90));
        fImages.Open(b);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        KFFakeWindowPart::Create(fWindow, TKRPoint(800, 600));
        fWindow->context = fContext;
        TKRWindowInfo info;
        info.bounds = TKRRect(100, 80, 400, 280);
        TKFWindoidPart::Create(fWindoid, info, KFWindoidKindDialog);
        fWindow->AddChild(fWindoid);
    }
    void TearDown() override
    {
        // The windoid leaves the window while both are still held; then the references go from the
        // inside out, and the window list is cleared last.
        fWindow->RemoveChild(fWindoid);
        fDrawer = nullptr;
        fWindoid = nullptr;
        fWindow = nullptr;
        KFClearWindowList();
    }
    // A drawer in the windoid's own list, placed there.
    TKFMiniDrawerAdornment* Drawer(int32_t side, bool atFarEnd, bool collapsed)
    {
        TKFMiniDrawerAdornment::Create(fDrawer);
        fDrawer->SetSide(side);
        fDrawer->SetAtFarEnd(atFarEnd);
        fDrawer->SetCollapsed(collapsed);
        fWindoid->AddContentPartAt(fDrawer, fWindoid, false);
        Place();
        // The pointer is not counted: fDrawer holds the drawer until the next call replaces it. A
        // test that calls again first takes the old drawer out of the windoid, so that two never
        // stand in it together.
        return fDrawer.Get();
    }
    // Lays the drawer out by telling it that its parent's bounds changed. Old and new are the same
    // rectangle, as the windoid itself does not change size here.
    void Place()
    {
        TKRRect local;
        fWindoid->GetLocalBounds(local);
        fDrawer->ParentBoundsChanged(local, local, false);
    }
    // The content's rectangle in the windoid's local coordinates, the ones in which the tab and
    // handle rectangles are given.
    TKRRect Client()
    {
        TKRRect client;
        fWindoid->GetClientRect(client);
        fWindoid->ScreenToLocalRect(client);
        return client;
    }

    KRUIImageFile fImages;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TKFWindoidPart> fWindoid;
    TKRCountedPtr<TKFMiniDrawerAdornment> fDrawer;
};

TEST_F(MiniDrawer, IsRegisteredWithItsDefaultsAndTheHandleOfItsSide)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFMiniDrawerAdornment"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    found[0]->GetFactory()(&part);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFMiniDrawerAdornment");

    // The cast is unchecked and relies on the class name compared just above.
    auto* drawer = static_cast<TKFMiniDrawerAdornment*>(part.Get());
    EXPECT_EQ(drawer->GetSide(), 3);
    EXPECT_EQ(drawer->GetOffset(), 30);
    EXPECT_EQ(drawer->GetWidth(), 150);
    EXPECT_EQ(drawer->GetDepth(), 20);
    EXPECT_FALSE(drawer->IsAtFarEnd());
    EXPECT_FALSE(drawer->IsCollapsed());
    // A drawer that has not been placed yet has no valid layout; the tests that need its
    // rectangles go through Place() first.
    EXPECT_FALSE(drawer->IsLayoutValid());
    // Only sides 1 and 3 use the lying handle. Any other value here uses the upright one,
    // including 0 and 7, which are no sides at all; 7 also shows that the choice is not made by
    // odd and even.
    const struct {
        int32_t side;
        int16_t image;
    } sides[] = {{1, 11018}, {2, 11016}, {3, 11018}, {4, 11016}, {7, 11016}, {0, 11016}};
    for (const auto& s : sides) {
        drawer->SetSide(s.side);
        // The side is kept as it was given, even out of range; it is not clamped to 1 to 4.
        EXPECT_EQ(drawer->GetSide(), s.side);
        EXPECT_EQ(drawer->GetHandleImage().GetImageID(), s.image) << "side " << s.side;
    }
    // Outside a windoid the drawer keeps its bounds.
    drawer->SetSide(3);
    drawer->SetBounds(TKRRect(1, 2, 3, 4), false, false);
    TKRRect local(0, 0, 10, 10);
    drawer->ParentBoundsChanged(local, local, false);
    TKRRect bounds;
    drawer->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(1, 2, 3, 4));
}

TEST_F(MiniDrawer, TheTabAndItsHandleOnEachSideOpenAndFolded)
{
    const TKRRect c = Client();
    // The expected rectangles below are written from the client's edges, so its size is pinned
    // first.
    ASSERT_EQ(c.right - c.left, 300);
    ASSERT_EQ(c.bottom - c.top, 200);
    // With the defaults a tab starts 30 along its side and is 150 long, so it runs from 30 to 180.
    // The handle, 30 long, is centred on it: 30 + (150 - 30) / 2 = 90, up to 120. Across the side
    // the open tab is 20 deep and the handle 10 thick, centred on the outer edge, which gives 15
    // to 25.
    const struct {
        int32_t side;
        bool atFarEnd;
        bool collapsed;
        TKRRect tab;
        TKRRect handle;
    } cases[] = {
        // Open: 20 deep, the handle straddling the tab's outer edge.
        {1,
         false,
         false,
         {c.left + 30, c.top - 20, c.left + 180, c.top},
         {c.left + 90, c.top - 25, c.left + 120, c.top - 15}},
        {2,
         false,
         false,
         {c.left - 20, c.top + 30, c.left, c.top + 180},
         {c.left - 25, c.top + 90, c.left - 15, c.top + 120}},
        {3,
         false,
         false,
         {c.left + 30, c.bottom, c.left + 180, c.bottom + 20},
         {c.left + 90, c.bottom + 15, c.left + 120, c.bottom + 25}},
        {4,
         false,
         false,
         {c.right, c.top + 30, c.right + 20, c.top + 180},
         {c.right + 15, c.top + 90, c.right + 25, c.top + 120}},
        // At the far end the tab ends 30 before the side's end.
        {3,
         true,
         false,
         {c.right - 180, c.bottom, c.right - 30, c.bottom + 20},
         {c.right - 120, c.bottom + 15, c.right - 90, c.bottom + 25}},
        {4,
         true,
         false,
         {c.right, c.bottom - 180, c.right + 20, c.bottom - 30},
         {c.right + 15, c.bottom - 120, c.right + 25, c.bottom - 90}},
        // Folded: no depth, the handle just inside the content's edge.
        {1,
         false,
         true,
         {c.left + 30, c.top, c.left + 180, c.top},
         {c.left + 90, c.top, c.left + 120, c.top + 10}},
        {2,
         false,
         true,
         {c.left, c.top + 30, c.left, c.top + 180},
         {c.left, c.top + 90, c.left + 10, c.top + 120}},
        {3,
         false,
         true,
         {c.left + 30, c.bottom, c.left + 180, c.bottom},
         {c.left + 90, c.bottom - 10, c.left + 120, c.bottom}},
        {4,
         true,
         true,
         {c.right, c.bottom - 180, c.right, c.bottom - 30},
         {c.right - 10, c.bottom - 120, c.right, c.bottom - 90}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "side " << k.side << (k.atFarEnd ? " far" : "")
                                        << (k.collapsed ? " folded" : ""));
        TKFMiniDrawerAdornment* drawer = Drawer(k.side, k.atFarEnd, k.collapsed);
        EXPECT_TRUE(drawer->IsLayoutValid());
        EXPECT_EQ(drawer->GetTabRect(), k.tab);
        EXPECT_EQ(drawer->GetHandleRect(), k.handle);
        TKRRect bounds;
        drawer->GetBoundsInParent(bounds);
        // The part's bounds must hold the tab and the handle together. The union is taken edge by
        // edge so that a folded tab, which has no depth, still counts with its length: on side 3
        // it gives 150 x 10, although the handle is only 30 long.
        TKRRect both = k.tab;
        both.left = std::min(both.left, k.handle.left);
        both.top = std::min(both.top, k.handle.top);
        both.right = std::max(both.right, k.handle.right);
        both.bottom = std::max(both.bottom, k.handle.bottom);
        EXPECT_EQ(bounds, both);
        // Leaves the windoid without a drawer for the next case.
        fWindoid->RemoveChild(drawer);
    }
}

TEST_F(MiniDrawer, ReadWithSideFourAndFarEndItEndsThirtyAboveTheBottomAndWritesTwoTokens)
{
    // The record names only the side and the far end, so the offset, width and depth keep their
    // defaults of 30, 150 and 20. That is why the tab below runs from 180 to 30 above the bottom
    // and is 20 wide.
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(
        KFPartRecord("TKFMiniDrawerAdornment", "Node {\r\nCInN 1\r\nSide 4\r\nSEnd 1\r\n}\r\n"));
    ASSERT_TRUE(part);
    ASSERT_STREQ(part->GetClassName(), "TKFMiniDrawerAdornment");
    // The part read goes into fDrawer because Place() works on that member.
    TKRCountedPtrOut<TKFMiniDrawerAdornment>(&fDrawer).Assign(
        static_cast<TKFMiniDrawerAdornment*>(part.Get()));
    EXPECT_EQ(fDrawer->GetHandleImage().GetImageID(), 11016);
    fWindoid->AddContentPartAt(fDrawer, fWindoid, false);
    Place();
    const TKRRect c = Client();
    EXPECT_EQ(fDrawer->GetTabRect(), TKRRect(c.right, c.bottom - 180, c.right + 20, c.bottom - 30));

    // The offset, width and depth still have their defaults and are left out. Further down all
    // three differ and are written, between the side and the far end; the far end is written there
    // even though it is 0.
    EXPECT_EQ(TokensOf(fDrawer, false), TokensOf(fDrawer, true) + "Side 4\r\nSEnd 1\r\n");
    fDrawer->SetSide(1);
    fDrawer->SetOffset(12);
    fDrawer->SetWidth(80);
    fDrawer->SetDepth(9);
    fDrawer->SetAtFarEnd(false);
    EXPECT_EQ(TokensOf(fDrawer, false),
              TokensOf(fDrawer, true) + "Side 1\r\nDOff 12\r\nDWid 80\r\nDDep 9\r\nSEnd 0\r\n");
}

TEST_F(MiniDrawer, AChangeWaitsForTheNextLayoutButTheSideAloneDoesNot)
{
    TKFMiniDrawerAdornment* drawer = Drawer(3, false, false);
    const TKRRect tab = drawer->GetTabRect();
    // Setting the side leaves the layout marked valid, so a caller that changes nothing else must
    // ask for a layout itself to see the tab move.
    drawer->SetSide(1);
    EXPECT_TRUE(drawer->IsLayoutValid());
    // Back to the first side, so that the comparison after the layout shows the offset's effect
    // alone.
    drawer->SetSide(3);
    drawer->SetOffset(40);
    EXPECT_FALSE(drawer->IsLayoutValid());
    // Until the next layout the old rectangle is still answered, although the offset is already
    // 40.
    EXPECT_EQ(drawer->GetTabRect(), tab);
    drawer->Layout();
    // The offset went from 30 to 40, so along the bottom side the tab moves 10 to the right and
    // keeps its size.
    TKRRect moved = tab;
    moved.Offset(10, 0);
    EXPECT_EQ(drawer->GetTabRect(), moved);
}

TEST_F(MiniDrawer, FillsTheTabReachingInwardsAndDrawsTheHandle)
{
    TKFMiniDrawerAdornment* drawer = Drawer(3, false, false);
    // The expected colour is asked from the scheme and not written out, so the test does not
    // depend on the scheme's values.
    const std::string fill =
        KRRecordingContext::Text(TKFWindoidAdornment::SchemeColour(KFCode("CtCl")));
    KRRecordingContext context;
    // The drawer's local bounds are 150 x 25: 20 for the tab and 5 more for the half of the handle
    // that sticks out below it.
    drawer->DrawContent(&context, TKRRect(0, 0, 150, 25));
    // Local: the tab is {0, 0, 150, 20}; it reaches 21 pixels up into the content.
    EXPECT_EQ(context.CallsNamed("FillRoundRectWithColor"),
              std::vector<std::string>{"FillRoundRectWithColor([0 -21 150 20], " + fill + ", 20)"});
    const size_t drawnOpen = context.Calls().size();
    EXPECT_GT(drawnOpen, 1u) << "the handle image is drawn too: " << context.Names();

    // Sideways the radius is the tab's width.
    fWindoid->RemoveChild(drawer);
    drawer = Drawer(2, false, false);
    context.ClearCalls();
    drawer->DrawContent(&context, TKRRect(0, 0, 25, 150));
    // On the left side the handle sticks out first, so the tab starts at 5 in local coordinates
    // and ends at 25. Reaching 21 pixels into the content brings the right edge to 46.
    EXPECT_EQ(context.CallsNamed("FillRoundRectWithColor"),
              std::vector<std::string>{"FillRoundRectWithColor([5 0 46 150], " + fill + ", 20)"});

    // Folded: nothing to fill, the handle still drawn.
    fWindoid->RemoveChild(drawer);
    drawer = Drawer(3, false, true);
    context.ClearCalls();
    drawer->DrawContent(&context, TKRRect(0, 0, 150, 25));
    EXPECT_EQ(context.Count("FillRoundRectWithColor"), 0);
    // With no fill counted, whatever was recorded must come from the handle.
    EXPECT_FALSE(context.Calls().empty());
}

TEST_F(MiniDrawer, ADoubleClickOnTheHandleFoldsItAndEveryClickIsTaken)
{
    TKFMiniDrawerAdornment* drawer = Drawer(3, false, false);
    // The handle is given in the windoid's coordinates, but mouse points come in the drawer's own.
    // Converted, it lies at 60 to 90 across and 15 to 25 down, so onHandle is (62, 17), and (2, 2)
    // is on the tab but off the handle.
    TKRRect handle = drawer->GetHandleRect();
    drawer->ParentToLocalRect(handle);
    const TKRPoint onHandle(handle.left + 2, handle.top + 2);
    const TKRPoint offHandle(2, 2);
    // The clicks share one drawer and its state carries over, so the one that folds it comes last.
    // Before it, a single click on the handle and a double click beside it must change nothing.
    const struct {
        TKRPoint point;
        int16_t clicks;
        bool folds;
    } clicks[] = {
        {onHandle, 1, false},
        {offHandle, 2, false},
        {onHandle, 2, true},
    };
    for (const auto& k : clicks) {
        TKRPlatformEvent event;
        event.clickCount = k.clicks;
        TKFFlagPair result;
        drawer->HandleMouseDown(result, k.point, &event);
        // Both bits are set for each click, also for those that do not fold the drawer, so the
        // press goes no further.
        EXPECT_EQ(result.GetBits(), 3u);
        EXPECT_EQ(drawer->IsCollapsed(), k.folds) << k.clicks << " clicks";
    }
    // The double click changes only the folded state; the rectangles follow with the next layout.
    // Then the tab's bottom goes from 20 below the client to the client's edge.
    EXPECT_FALSE(drawer->IsLayoutValid());
    drawer->Layout();
    const TKRRect c = Client();
    EXPECT_EQ(drawer->GetTabRect().bottom, c.bottom);
    // A second double click on the folded handle opens it again.
    handle = drawer->GetHandleRect();
    // Folding moved both the handle and the drawer's bounds, so the earlier point is no longer
    // valid. The handle now starts at (60, 0) in local coordinates, and the click lands at (61,
    // 1).
    drawer->ParentToLocalRect(handle);
    TKRPlatformEvent event;
    event.clickCount = 2;
    TKFFlagPair result;
    drawer->HandleMouseDown(result, TKRPoint(handle.left + 1, handle.top + 1), &event);
    EXPECT_FALSE(drawer->IsCollapsed());
}

} // namespace kfwindoidminidrawertest
