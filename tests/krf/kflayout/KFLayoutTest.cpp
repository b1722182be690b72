// The pane layout: the split rectangles of a binary layout in every orientation, the
// band rectangles, the search by id, the leaf and its windoid (attaching, refusing,
// letting go, and either of them freed first), the holder's operations, animated
// splits and the drag of a pane's edge, and the errors of a missing window or desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "core/KFCode.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "kflayout/KFLayoutSizer.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartGlobals.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestDesktop.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

// A windoid that logs the layout's calls into it; OnDocked keeps the split at a
// minimum when one is set; it notes when it is gone.
class LoggedWindoid : public TKFWindoidPart {
public:
    // The bounds matter for their size: a leaf in the main place asks its windoid how much room it
    // wants, so a 120 by 40 windoid at the top yields a split of 40. The log is kept by reference
    // and written to even by the destructor, so it has to outlive the windoid.
    LoggedWindoid(std::vector<std::string>& log, const TKRRect& bounds)
        : TKFWindoidPart(KFWindoidKindDocked), fLog(log)
    {
        SetBounds(bounds, false, false);
    }
    ~LoggedWindoid() override { fLog.push_back("gone"); }

    void ResizeStarted() override
    {
        // Logged before the base class runs, so the entry is there even if the base call raises.
        // The tests read the order of "begin" and "end" as proof that a sizing was opened and
        // closed.
        fLog.push_back("begin");
        TKFWindoidPart::ResizeStarted();
    }
    void Resized(const TKRPoint& size) override
    {
        fLog.push_back("end " + std::to_string(size.x) + "," + std::to_string(size.y));
        TKFWindoidPart::Resized(size);
    }
    void OnDocked(int32_t, int32_t& split) override
    {
        // Compared with the split as it was asked for, before the minimum is applied. The raise
        // leaves the caller's value as it was.
        if (split == refused)
            KR_THROW(KRErrBadFormat);
        // The split comes by reference, so raising it here changes the split the layout goes on to
        // store: with a minimum of 30, a request for 12 ends as 30.
        if (split < minimum)
            split = minimum;
    }

    // Zero lets a split that is already clamped to zero or more pass unchanged.
    int32_t minimum = 0;
    // A split it raises on; -1: none.
    int32_t refused = -1;

private:
    std::vector<std::string>& fLog;
};

// A binID of 0 makes a windoid without a layout id, which a leaf refuses to take. The id is set
// before the windoid is returned, so a test can attach it at once.
TKRCountedPtr<LoggedWindoid> NewWindoid(std::vector<std::string>& log, uint32_t binID,
                                        const TKRRect& bounds = TKRRect(0, 0, 100, 40))
{
    TKRCountedPtr<LoggedWindoid> windoid;
    TKRCountedPtrOut<LoggedWindoid>(&windoid).AdoptNew(new LoggedWindoid(log, bounds));
    windoid->SetLayoutBinID(binID);
    return windoid;
}

// The cast is unchecked: pass elements made by KFNewBinaryLayout and no others. The pointer
// carries no reference, so the element must be held elsewhere while it is used.
TKFBinaryLayout* AsBinary(const TKRCountedPtr<TKFLayoutElement>& element)
{
    return static_cast<TKFBinaryLayout*>(element.Get());
}

// Unchecked as well, so the element must come from KFNewLayoutLeaf. It gives access to calls that
// the tests make on the leaf type, such as DetachWindow and StartSizing.
TKFLayoutLeaf* AsLeaf(TKFLayoutElement* element) { return static_cast<TKFLayoutLeaf*>(element); }

// A binary layout of the orientation with two empty leaves, over the bounds.
struct Split {
    // The default bounds are 300 pixels each way with a left edge of 10 and a top of 20, so a
    // result that forgets the origin or swaps the axes differs from the expected rectangle.
    explicit Split(int32_t orientation, const TKRRect& bounds = TKRRect(10, 20, 310, 320))
    {
        // The root comes first because both leaves name it as their parent when they are made.
        // Naming the parent does not place a leaf in it, which is why SetMainChild and
        // SetSlaveChild follow.
        KFNewBinaryLayout(root, nullptr);
        AsBinary(root)->SetOrientation(orientation);
        KFNewLayoutLeaf(main, root, nullptr);
        KFNewLayoutLeaf(slave, root, nullptr);
        AsBinary(root)->SetMainChild(main);
        AsBinary(root)->SetSlaveChild(slave);
        // Set last, when the orientation and both children are in place.
        root->SetLayoutBounds(bounds, false);
    }
    TKFBinaryLayout* Layout() { return AsBinary(root); }

    // The struct holds its own reference to each leaf besides the tree's. Letting go of root
    // therefore frees the binary layout while both leaves live on, which the test of a tree freed
    // first relies on.
    TKRCountedPtr<TKFLayoutElement> root;
    TKRCountedPtr<TKFLayoutElement> main;
    TKRCountedPtr<TKFLayoutElement> slave;
};

// The desktop the layout draws on: a desktop window that counts the update rectangles
// it is given.
class CountingDesktop : public TKFDesktopWindow {
public:
    explicit CountingDesktop(const TKRPoint& size)
        : TKFDesktopWindow(KFNewFakeDesktopPlatformWindow(TKRRect(0, 0, size.x, size.y)), 0)
    {
    }
    // The rectangle is recorded before the count is compared, so an update that raises is counted
    // too. With raiseAtUpdate at 2 the first call passes and the second raises; after a push the
    // size is at least 1, so 0 matches no call. The base class is not called, so nothing is passed
    // on for drawing.
    void AddUpdateRect(const TKRRect& rect) override
    {
        updates.push_back(rect);
        if (updates.size() == raiseAtUpdate)
            KR_THROW(KRErrOutOfMemory);
    }
    std::vector<TKRRect> updates;
    // The update it raises on (counting from 1); 0: none.
    size_t raiseAtUpdate = 0;
};

class Layout : public testing::Test {
protected:
    // Runs after the locals of the test body are destroyed, and also when an ASSERT left the body
    // early. It is reached by tests that installed no desktop or have closed theirs already, so
    // these calls must cope with having nothing to close.
    void TearDown() override
    {
        KFCloseDesktopWindow();
        KFFakeWindowPart::CloseAll();
        KFClearWindowList();
    }

    // The local reference ends on return, so the raw pointer is good as long as the desktop stays
    // installed. Don't use it after KFCloseDesktopWindow.
    CountingDesktop* InstallDesktop(const TKRPoint& size)
    {
        TKRCountedPtr<CountingDesktop> desktop;
        TKRCountedPtrOut<CountingDesktop>(&desktop).AdoptNew(new CountingDesktop(size));
        KFSetDesktopWindow(desktop);
        return desktop.Get();
    }

    std::vector<std::string> log;
};

// ---- split rectangles

TEST_F(Layout, SplitsAreClampedAndPlaceBothPanesInEveryOrientation)
{
    // Bounds (10, 20, 310, 320): 300 pixels each way.
    const struct {
        // The orientation names the side the main pane sits on: 0 left, 1 top, 2 right, 3 bottom.
        // The split is the main pane's extent measured from that side, so for orientation 2 and
        // split 120 the boundary is at 310 - 120 = 190.
        int32_t orientation;
        int32_t split;
        // What GetSplit must return afterwards: the request limited to 0 through the 300 pixels
        // available. At 0 the main pane is an empty rectangle lying on its own side, and at 300
        // the slave pane is the empty one, on the opposite side.
        int32_t clamped;
        TKRRect main;
        TKRRect slave;
    } cases[] = {
        {0, -5, 0, TKRRect(10, 20, 10, 320), TKRRect(10, 20, 310, 320)},
        {0, 0, 0, TKRRect(10, 20, 10, 320), TKRRect(10, 20, 310, 320)},
        {0, 120, 120, TKRRect(10, 20, 130, 320), TKRRect(130, 20, 310, 320)},
        {0, 500, 300, TKRRect(10, 20, 310, 320), TKRRect(310, 20, 310, 320)},
        {1, -5, 0, TKRRect(10, 20, 310, 20), TKRRect(10, 20, 310, 320)},
        {1, 0, 0, TKRRect(10, 20, 310, 20), TKRRect(10, 20, 310, 320)},
        {1, 120, 120, TKRRect(10, 20, 310, 140), TKRRect(10, 140, 310, 320)},
        {1, 500, 300, TKRRect(10, 20, 310, 320), TKRRect(10, 320, 310, 320)},
        {2, -5, 0, TKRRect(310, 20, 310, 320), TKRRect(10, 20, 310, 320)},
        {2, 0, 0, TKRRect(310, 20, 310, 320), TKRRect(10, 20, 310, 320)},
        {2, 120, 120, TKRRect(190, 20, 310, 320), TKRRect(10, 20, 190, 320)},
        {2, 500, 300, TKRRect(10, 20, 310, 320), TKRRect(10, 20, 10, 320)},
        {3, -5, 0, TKRRect(10, 320, 310, 320), TKRRect(10, 20, 310, 320)},
        {3, 0, 0, TKRRect(10, 320, 310, 320), TKRRect(10, 20, 310, 320)},
        {3, 120, 120, TKRRect(10, 200, 310, 320), TKRRect(10, 20, 310, 200)},
        {3, 500, 300, TKRRect(10, 20, 310, 320), TKRRect(10, 20, 310, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " / " + std::to_string(c.split));
        // A new tree for each row, so that no split or rectangle carries over from the row before.
        Split s(c.orientation);
        s.root->SetSplit(0, c.split);
        EXPECT_EQ(s.root->GetSplit(0), c.clamped);
        EXPECT_EQ(s.main->GetLayoutBounds(), c.main);
        EXPECT_EQ(s.slave->GetLayoutBounds(), c.slave);
    }
}

TEST_F(Layout, TheBandRunsFromTheSplitToTheDistanceOnTheMainSide)
{
    // With the split at 100 and a distance of 150 the band is 50 pixels thick, both measured from
    // the main side. Orientation 0 gives 10 + 100 = 110 to 10 + 150 = 160; orientation 2 counts
    // back from the right edge, 310 - 150 = 160 to 310 - 100 = 210.
    const struct {
        int32_t orientation;
        TKRRect band;
    } cases[] = {
        {0, TKRRect(110, 20, 160, 320)},
        {1, TKRRect(10, 120, 310, 170)},
        {2, TKRRect(160, 20, 210, 320)},
        {3, TKRRect(10, 170, 310, 220)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        Split s(c.orientation);
        s.root->SetSplit(0, 100);
        TKRRect band(1, 1, 1, 1);
        s.root->GetBandRect(s.main, 150, band);
        EXPECT_EQ(band, c.band);
        // The slave pane has no band. The rectangle still holds the main pane's band at this
        // point, so the zeros show that the call clears its output and does not merely leave it
        // alone.
        s.root->GetBandRect(s.slave, 150, band);
        EXPECT_EQ(band, TKRRect(0, 0, 0, 0));
    }
}

TEST_F(Layout, ThePaneFollowsTheSizeOfTheWindoidInItsMainLeaf)
{
    TKRCountedPtr<LoggedWindoid> bar = NewWindoid(log, KFCode("MBar"), TKRRect(0, 0, 120, 40));
    TKRCountedPtr<LoggedWindoid> rest = NewWindoid(log, KFCode("Rest"));
    // In a layer that does not start at the root's origin.
    TKRCountedPtr<TKFNodePart> root, layer;
    TKFNodePart::Create(root);
    TKFNodePart::Create(layer);
    root->SetBounds(TKRRect(0, 0, 640, 480), false, false);
    // The layer is shifted by 4 and 8, while leaf rectangles are in root coordinates. The checks
    // use GetBoundsInRoot, so they hold only if docking allows for the layer's offset.
    layer->SetBounds(TKRRect(4, 8, 640, 480), false, false);
    root->AddChild(layer);
    layer->AddChild(bar);
    layer->AddChild(rest);
    Split s(KFLayoutTop);
    s.main->AttachWindow(bar);
    s.slave->AttachWindow(rest);
    // Takes the split from the docked windoid. At the top its height of 40 counts and its width of
    // 120 does not, so the main pane ends at 20 + 40 = 60 and the slave pane starts there.
    s.root->LayoutChildren();
    EXPECT_EQ(s.root->GetSplit(0), 40);
    EXPECT_EQ(s.main->GetLayoutBounds(), TKRRect(10, 20, 310, 60));
    TKRRect bounds;
    bar->GetBoundsInRoot(bounds);
    EXPECT_EQ(bounds, TKRRect(10, 20, 310, 60));
    rest->GetBoundsInRoot(bounds);
    EXPECT_EQ(bounds, TKRRect(10, 60, 310, 320));

    // The windoid's own constraint holds when the split is set.
    bar->minimum = 30;
    // Setting the split goes through the windoid's OnDocked, which lifts 12 to its minimum of 30,
    // and GetSplit reports the lifted value.
    s.root->SetSplit(0, 12);
    EXPECT_EQ(s.root->GetSplit(0), 30);
    layer->RemoveChild(bar);
    layer->RemoveChild(rest);
}

// ---- finding elements

TEST_F(Layout, FindByIDPrefersTheLayoutThenItsMainSubtree)
{
    // A {main: B {main: C, slave: D}, slave: C'}, and B's slave D repeated as A's id.
    TKRCountedPtr<TKFLayoutElement> a, b, c, d, c2;
    KFNewBinaryLayout(a, nullptr);
    KFNewBinaryLayout(b, a);
    KFNewLayoutLeaf(c, b, nullptr);
    KFNewLayoutLeaf(d, b, nullptr);
    KFNewLayoutLeaf(c2, a, nullptr);
    AsBinary(a)->SetMainChild(b);
    AsBinary(a)->SetSlaveChild(c2);
    AsBinary(b)->SetMainChild(c);
    AsBinary(b)->SetSlaveChild(d);
    a->SetLayoutID(KFCode("AAAA"));
    b->SetLayoutID(KFCode("BBBB"));
    c->SetLayoutID(KFCode("CCCC"));
    c2->SetLayoutID(KFCode("CCCC"));
    d->SetLayoutID(KFCode("AAAA"));

    // Two ids occur twice in this tree. 'AAAA' is both a and the deeper d, and the element that is
    // asked comes before its children, so a finds itself while b, which has another id, finds d.
    EXPECT_EQ(a->FindByID(KFCode("AAAA")), a.Get());
    EXPECT_EQ(a->FindByID(KFCode("BBBB")), b.Get());
    // Both c and c2 carry 'CCCC'. The whole main subtree is searched before the slave child, so c
    // wins although c2 is nearer to the root.
    EXPECT_EQ(a->FindByID(KFCode("CCCC")), c.Get());
    EXPECT_EQ(b->FindByID(KFCode("AAAA")), d.Get());
    EXPECT_EQ(a->FindByID(KFCode("none")), nullptr);

    // The split of a pane is its parent's; the root's search empties the result.
    TKRCountedPtr<TKFLayoutElement> found(a.Get());
    // Both outputs start at -1, a value the call is not expected to return, so the checks show
    // that FindSplitFor filled them in.
    int32_t index = -1;
    int32_t orientation = -1;
    AsBinary(b)->SetOrientation(KFLayoutRight);
    d->FindSplitFor(d, found, index, orientation);
    EXPECT_EQ(found.Get(), b.Get());
    EXPECT_EQ(index, 0);
    EXPECT_EQ(orientation, KFLayoutRight);
    // The result still holds b from the search before, so finding it null proves that a root,
    // having no parent split, empties it. The index and orientation are not checked here.
    a->FindSplitFor(a, found, index, orientation);
    EXPECT_EQ(found.Get(), nullptr);
}

TEST_F(Layout, ALeafAnswersItsInterfaceWithItself)
{
    TKRCountedPtr<TKFLayoutElement> leaf;
    KFNewLayoutLeaf(leaf, nullptr, nullptr);
    TKRCountedPtr<TKFLayoutLeaf> asked;
    ASSERT_EQ(leaf->QueryInterface(g_KFLayoutLeafInterfaceID, &asked), KRNoErr);
    EXPECT_EQ(asked.Get(), leaf.Get());
    TKRCountedPtr<TKFLayoutElement> binary;
    KFNewBinaryLayout(binary, nullptr);
    TKRCountedPtr<TKFLayoutLeaf> none;
    // A binary layout must refuse the leaf interface and leave the output null, so a caller can
    // use the query to tell the two kinds of element apart.
    EXPECT_NE(binary->QueryInterface(g_KFLayoutLeafInterfaceID, &none), KRNoErr);
    EXPECT_EQ(none.Get(), nullptr);
}

// ---- the leaf and its windoid

TEST_F(Layout, ALeafTakesOnlyAWindoidWithAnIDThatIsInNoOtherLeaf)
{
    TKRCountedPtr<LoggedWindoid> noID = NewWindoid(log, 0);
    TKRCountedPtr<LoggedWindoid> first = NewWindoid(log, KFCode("Pane"));
    TKRCountedPtr<LoggedWindoid> second = NewWindoid(log, KFCode("Pane"));
    TKRCountedPtr<TKFLayoutElement> leaf, other;
    // A windoid without an id is refused quietly: the leaf is still made, it is just empty, and
    // neither side links to the other.
    KFNewLayoutLeaf(leaf, nullptr, noID);
    EXPECT_EQ(leaf->GetWindow(), nullptr);
    EXPECT_EQ(noID->GetLayoutLeaf(), nullptr);

    KFNewLayoutLeaf(other, nullptr, first);
    ASSERT_EQ(other->GetWindow(), first.Get());
    // Attaching does not move a windoid from one leaf to another. The call is ignored until the
    // first leaf has let go, and both leaves stay as they were.
    leaf->AttachWindow(first);
    EXPECT_EQ(leaf->GetWindow(), nullptr) << "a windoid already in a leaf";
    EXPECT_EQ(first->GetLayoutLeaf(), other.Get());

    // A new windoid takes the place of the old one, which lets go of the leaf.
    other->AttachWindow(second);
    // Second has the same id as first, so equal ids do not matter here; what counts is whether the
    // windoid is already in a leaf. All three links are checked because replacing has to update
    // the leaf, the new windoid and the old one.
    EXPECT_EQ(other->GetWindow(), second.Get());
    EXPECT_EQ(second->GetLayoutLeaf(), other.Get());
    EXPECT_EQ(first->GetLayoutLeaf(), nullptr);
    // Null empties the leaf.
    other->AttachWindow(nullptr);
    EXPECT_EQ(other->GetWindow(), nullptr);
    EXPECT_EQ(second->GetLayoutLeaf(), nullptr);

    // Detaching a windoid that is another leaf's changes nothing.
    leaf->AttachWindow(first);
    // The leaf compares the windoid with its own before letting go. Without that check this call
    // would cut the link between first and the leaf it is really in.
    AsLeaf(other.Get())->DetachWindow(first);
    EXPECT_EQ(first->GetLayoutLeaf(), leaf.Get());
    EXPECT_EQ(leaf->GetWindow(), first.Get());
}

TEST_F(Layout, AWindoidFreedFirstLeavesItsLeafEmpty)
{
    TKRCountedPtr<LoggedWindoid> windoid = NewWindoid(log, KFCode("Pane"));
    TKRCountedPtr<TKFLayoutElement> leaf;
    KFNewLayoutLeaf(leaf, nullptr, windoid);
    ASSERT_EQ(leaf->GetWindow(), windoid.Get());
    // Its content and controller point back at it; without them it goes with its last
    // reference, still in the leaf.
    while (windoid->GetOwnChildren().GetCount())
        windoid->TKFNodePart::RemoveChild(windoid->GetOwnChildren()[0]);
    // This frees the windoid only because the leaf holds no counted reference to it. The "gone"
    // entry in the log proves it was destroyed, and the leaf must then have been told to forget
    // it.
    windoid = nullptr;
    ASSERT_EQ(log, std::vector<std::string>{"gone"});
    EXPECT_EQ(leaf->GetWindow(), nullptr);
    // An extent of -1 means that no windoid is there to state a size, which differs from a windoid
    // that wants 0.
    EXPECT_EQ(leaf->GetPreferredExtent(KFLayoutTop), -1);
    leaf->SetLayoutBounds(TKRRect(0, 0, 10, 10), true);
}

TEST_F(Layout, ATreeFreedFirstLeavesNoLinkIntoIt)
{
    TKRCountedPtr<LoggedWindoid> windoid = NewWindoid(log, KFCode("Pane"));
    Split s(KFLayoutLeft);
    s.main->AttachWindow(windoid);
    ASSERT_EQ(windoid->GetLayoutLeaf(), s.main.Get());
    const volatile uint32_t* rootWords =
        reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(s.root.Get()));
    const volatile uint32_t* leafWords =
        reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(s.main.Get()));

    // The slave leaf, still held here, outlives its parent.
    s.root = nullptr;
    EXPECT_EQ(rootWords[1], KRFreedBlockFill);
    // The parent link is not a counted reference, so the layout has to clear it in its children as
    // it goes. The orphaned slave then behaves like a root and finds no split.
    EXPECT_EQ(s.slave->GetParentElement(), nullptr);
    TKRCountedPtr<TKFLayoutElement> found;
    int32_t index = 0;
    int32_t orientation = 0;
    s.slave->FindSplitFor(s.slave, found, index, orientation);
    EXPECT_EQ(found.Get(), nullptr);

    // The tree's reference went with the root, so this is the last one and frees the leaf. The
    // windoid is still alive and its link to the leaf must be cleared.
    s.main = nullptr;
    EXPECT_EQ(leafWords[1], KRFreedBlockFill);
    EXPECT_EQ(windoid->GetLayoutLeaf(), nullptr);
    // Closing the windoid reaches no leaf.
    windoid->Close();
}

TEST_F(Layout, ADisconnectedWindoidLeavesItsLeaf)
{
    TKRCountedPtr<LoggedWindoid> windoid = NewWindoid(log, KFCode("Pane"));
    TKRCountedPtr<TKFLayoutElement> leaf;
    KFNewLayoutLeaf(leaf, nullptr, windoid);
    // Disconnecting clears the link on both sides even though the windoid and the leaf are both
    // still referenced here.
    windoid->Disconnect();
    EXPECT_EQ(leaf->GetWindow(), nullptr);
    EXPECT_EQ(windoid->GetLayoutLeaf(), nullptr);
}

// ---- the holder

TEST_F(Layout, TheHolderPlacesWindoidsByTheirLayoutIDs)
{
    TKFLayout holder;
    TKRCountedPtr<LoggedWindoid> bar = NewWindoid(log, KFCode("MBar"));
    // Without a root element the holder answers that nothing can be attached and finds no window,
    // instead of raising.
    EXPECT_FALSE(holder.CanAttachWindow(bar)) << "no tree";
    EXPECT_EQ(holder.GetWindowForID(KFCode("MBar")), nullptr);

    Split s(KFLayoutTop);
    s.main->SetLayoutID(KFCode("MBar"));
    s.slave->SetLayoutID(KFCode("Rest"));
    holder.SetRootElement(s.root);
    TKRCountedPtr<LoggedWindoid> stranger = NewWindoid(log, KFCode("Else"));
    TKRCountedPtr<LoggedWindoid> noID = NewWindoid(log, 0);
    EXPECT_TRUE(holder.CanAttachWindow(bar));
    EXPECT_FALSE(holder.CanAttachWindow(stranger));
    EXPECT_FALSE(holder.CanAttachWindow(noID));

    holder.AttachWindowToLayout(bar);
    // An id that no leaf in the tree carries makes this call do nothing. A caller who needs to
    // know whether a windoid was placed has to ask CanAttachWindow first or check its leaf
    // afterwards.
    holder.AttachWindowToLayout(stranger);
    EXPECT_EQ(holder.GetWindowForID(KFCode("MBar")), bar.Get());
    EXPECT_EQ(bar->GetLayoutLeaf(), s.main.Get());
    EXPECT_EQ(stranger->GetLayoutLeaf(), nullptr);
    // The leaf exists, but the windoid is in it already, so the answer changes from true to false
    // once it has been placed.
    EXPECT_FALSE(holder.CanAttachWindow(bar)) << "already placed";

    s.root->SetSplit(0, 50);
    TKRRect bounds(1, 1, 1, 1);
    holder.GetBoundsForID(KFCode("Rest"), bounds);
    EXPECT_EQ(bounds, TKRRect(10, 70, 310, 320));
    // The rectangle still holds the bounds of 'Rest', which end at 320, so the zeros show that an
    // unknown id clears the output.
    holder.GetBoundsForID(KFCode("Else"), bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 0, 0));

    holder.DetachWindowFromLayout(bar);
    EXPECT_EQ(bar->GetLayoutLeaf(), nullptr);
    EXPECT_EQ(holder.GetWindowForID(KFCode("MBar")), nullptr);
    // A windoid that is in no leaf may be detached without effect; a null one raises, as the error
    // test at the end shows.
    holder.DetachWindowFromLayout(stranger);
}

TEST_F(Layout, LayingOutToTheDesktopUsesItsAreaAndTheWindoidsSizes)
{
    InstallDesktop(TKRPoint(640, 480));
    TKFLayout holder;
    // With no root element this returns quietly. With a tree but no desktop the same call raises,
    // which is a row of the error test at the end.
    holder.LayoutToDesktop(); // nothing to lay out
    TKRCountedPtr<LoggedWindoid> bar = NewWindoid(log, KFCode("MBar"), TKRRect(0, 0, 200, 24));
    // Empty bounds to start with, so the area checked below can only have come from the desktop.
    // The split of 24 is the height of the bar.
    Split s(KFLayoutTop, TKRRect(0, 0, 0, 0));
    s.main->AttachWindow(bar);
    holder.SetRootElement(s.root);
    holder.LayoutToDesktop();
    EXPECT_EQ(s.root->GetLayoutBounds(), TKRRect(0, 0, 640, 480));
    EXPECT_EQ(s.main->GetLayoutBounds(), TKRRect(0, 0, 640, 24));
    EXPECT_EQ(s.slave->GetLayoutBounds(), TKRRect(0, 24, 640, 480));
}

// The holder's own layout and the desktop's come to the same area: the work area, the
// main monitor with option 0x8.
TEST_F(Layout, TheHolderAndTheDesktopLayOutIntoTheDesktopsLayoutArea)
{
    struct {
        const char* name;
        uint32_t options;
        TKRRect area;
    } const cases[] = {
        {"the whole desktop", 0, TKRRect(0, 0, 640, 480)},
        {"the main monitor", KFDesktopMainMonitorOnly, TKRRect(0, 0, 500, 400)},
    };
    for (const auto& c : cases) {
        // The desktop starts at (100, 50) on the screens, but its layout area is in its own
        // coordinates. The first monitor, (100, 50, 600, 450), becomes (0, 0, 500, 400), and both
        // together span 740 - 100 = 640 by 530 - 50 = 480.
        KFScopedMonitors screens{TKRRect(100, 50, 600, 450), TKRRect(600, 50, 740, 530)};
        TKRCountedPtr<TKFDesktopWindow> desktop;
        KFCreateTestDesktop(desktop, TKRRect(100, 50, 740, 530), c.options);
        KFSetDesktopWindow(desktop);
        TKRRect area;
        desktop->GetLayoutArea(area);
        EXPECT_EQ(area, c.area) << c.name;

        TKRCountedPtr<LoggedWindoid> bar = NewWindoid(log, KFCode("MBar"), TKRRect(0, 0, 200, 24));
        Split s(KFLayoutTop, TKRRect(0, 0, 0, 0));
        s.main->AttachWindow(bar);
        desktop->GetLayoutHolder().SetRootElement(s.root);
        desktop->GetLayoutHolder().LayoutToDesktop();
        EXPECT_EQ(s.root->GetLayoutBounds(), c.area) << c.name << ": the holder";
        EXPECT_EQ(s.slave->GetLayoutBounds(), TKRRect(0, 24, c.area.right, c.area.bottom))
            << c.name;

        // Wipes what the holder laid out. Otherwise ApplyLayout could do nothing and the next
        // check would still pass.
        s.root->SetLayoutBounds(TKRRect(0, 0, 0, 0), false);
        desktop->ApplyLayout();
        EXPECT_EQ(s.root->GetLayoutBounds(), c.area) << c.name << ": the desktop";
        s.main->AttachWindow(nullptr);
        KFCloseDesktopWindow();
    }
}

// ---- moving a split

TEST_F(Layout, AnimatedSplitsAreFramedBySizingOnlyForASeries)
{
    CountingDesktop* desktop = InstallDesktop(TKRPoint(300, 300));
    TKRCountedPtr<LoggedWindoid> pane = NewWindoid(log, KFCode("Pane"), TKRRect(0, 0, 300, 40));
    Split s(KFLayoutTop);
    s.main->AttachWindow(pane);

    TKRValueArray<int32_t> one;
    one.Append(70);
    // A single split is applied directly: one move and one update, with no "begin" or "end". The
    // windoid is told about a sizing only when there are several steps.
    s.main->AnimateSplit(one);
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_EQ(s.root->GetSplit(0), 70);
    ASSERT_EQ(desktop->updates.size(), 1u);
    // Left and top are the largest int32_t and right and bottom the smallest, so this rectangle
    // covers no pixels. The step still asks the desktop for an update.
    EXPECT_EQ(desktop->updates[0], TKRRect(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN));

    TKRValueArray<int32_t> three;
    three.Append(10);
    three.Append(20);
    three.Append(30);
    // SetExtents runs a series just as AnimateSplit does. The three steps add three updates to the
    // earlier one, making 4, and the closing size is the full width of 300 by the last split, 30.
    s.main->SetExtents(three);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end 300,30"}));
    EXPECT_EQ(s.root->GetSplit(0), 30);
    EXPECT_EQ(desktop->updates.size(), 4u);

    // The root has no split to move.
    log.clear();
    // The split that moves belongs to the parent, so asking the root leaves the log and the count
    // of updates as they were.
    s.root->AnimateSplit(three);
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_EQ(desktop->updates.size(), 4u);
}

// A raise on the way, from moving the split or from drawing it, still ends the sizing
// it began, and comes through to the caller.
TEST_F(Layout, AnAnimatedSplitThatRaisesStillEndsItsSizing)
{
    const struct {
        const char* name;
        int32_t refusedSplit;
        size_t raiseAtUpdate;
        KRErr code;
        // Shows how far the series got. A windoid refusing 20 raises before that split is stored,
        // so 10 remains; a raise from the second update comes after the split has moved, so 20
        // remains. In neither case is 30 reached.
        int32_t splitAfter;
    } cases[] = {
        {"moving the split", 20, 0, KRErrBadFormat, 10},
        {"drawing it", -1, 2, KRErrOutOfMemory, 20},
    };
    for (const auto& c : cases) {
        log.clear();
        CountingDesktop* desktop = InstallDesktop(TKRPoint(300, 300));
        desktop->raiseAtUpdate = c.raiseAtUpdate;
        TKRCountedPtr<LoggedWindoid> pane = NewWindoid(log, KFCode("Pane"), TKRRect(0, 0, 300, 40));
        pane->refused = c.refusedSplit;
        Split s(KFLayoutTop);
        s.main->AttachWindow(pane);
        TKRValueArray<int32_t> three;
        three.Append(10);
        three.Append(20);
        three.Append(30);
        KRErr raised = KRNoErr;
        try {
            s.main->AnimateSplit(three);
        } catch (const TKRException& e) {
            raised = e.GetCode();
        }
        EXPECT_EQ(raised, c.code) << c.name;
        EXPECT_EQ(s.root->GetSplit(0), c.splitAfter) << c.name;
        // Must stop the test when the log is empty, since front and back below need at least one
        // entry.
        ASSERT_FALSE(log.empty()) << c.name;
        EXPECT_EQ(log.front(), "begin") << c.name;
        EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 1) << c.name;
        // rfind with position 0 tests whether the entry starts with "end ". The size after it
        // depends on the row, so it is left out of the comparison.
        EXPECT_EQ(log.back().rfind("end ", 0), 0u) << c.name << ": the sizing ended";
        s.main->AttachWindow(nullptr);
        KFCloseDesktopWindow();
    }
}

TEST_F(Layout, DraggingTheEdgeOfARightPaneMovesItsSplit)
{
    TKRCountedPtr<LoggedWindoid> pane = NewWindoid(log, KFCode("Pane"), TKRRect(0, 0, 80, 300));
    Split s(KFLayoutRight);
    s.main->AttachWindow(pane);
    s.root->LayoutChildren();
    ASSERT_EQ(s.main->GetLayoutBounds(), TKRRect(230, 20, 310, 320));

    TKFLayoutSizer sizer(pane, s.root, 0, KFLayoutRight, TKRPoint(230, 100));
    EXPECT_EQ(sizer.GetStartSplit(), 80);
    TKRPoint first(230, 100), previous(230, 100), current(230, 100);
    EXPECT_EQ(sizer.TrackMouse(TKFMouseAction::kBegin, first, previous, current, true), &sizer);
    // The pane is on the right, so moving the mouse 10 to the right makes it narrower: 80 - 10 =
    // 70, with its left edge at 310 - 70 = 240. The 4 pixels of vertical movement have no effect
    // on a left or right pane.
    current = TKRPoint(240, 104);
    sizer.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
    EXPECT_EQ(s.main->GetLayoutBounds(), TKRRect(240, 20, 310, 320));
    EXPECT_EQ(s.slave->GetLayoutBounds(), TKRRect(10, 20, 240, 320));
    // A step that did not move changes nothing.
    current = TKRPoint(300, 100);
    // The point is 70 to the right of the start and would give a split of 10. The last argument
    // says the mouse did not move, so the split stays at 70.
    sizer.TrackMouse(TKFMouseAction::kContinue, first, previous, current, false);
    EXPECT_EQ(s.root->GetSplit(0), 70);
    // The end closes the sizing with the size already reached, 70 by 300, although the current
    // point still lies further right.
    sizer.TrackMouse(TKFMouseAction::kEnd, first, previous, current, true);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end 70,300"}));
}

TEST_F(Layout, StartingToSizeAPanePostsASizerThroughItsWindoid)
{
    // Catches what the windoid posts.
    class Catcher : public TKFResponder {
    public:
        // Keeps the bare pointer and neither runs nor frees the action. The test therefore owns
        // the sizer and deletes it itself.
        void PostAction(TKFAction* action) override { posted.push_back(action); }
        std::vector<TKFAction*> posted;
    } catcher;
    TKRCountedPtr<LoggedWindoid> pane = NewWindoid(log, KFCode("Pane"), TKRRect(0, 0, 300, 40));
    pane->SetNextResponder(&catcher);
    Split s(KFLayoutBottom);
    // The windoid sits in the slave leaf this time. The sizer still works on the parent's split,
    // so it reports the root, its orientation and its split of 25.
    s.slave->AttachWindow(pane);
    s.root->SetSplit(0, 25);

    AsLeaf(s.slave)->StartResize(TKRPoint(5, 6));
    ASSERT_EQ(catcher.posted.size(), 1u);
    TKFLayoutSizer* sizer = dynamic_cast<TKFLayoutSizer*>(catcher.posted[0]);
    ASSERT_NE(sizer, nullptr);
    EXPECT_EQ(sizer->GetSizedWindow(), pane.Get());
    EXPECT_EQ(sizer->GetSplitLayout(), s.root.Get());
    EXPECT_EQ(sizer->GetOrientation(), KFLayoutBottom);
    EXPECT_EQ(sizer->GetStartSplit(), 25);
    EXPECT_EQ(sizer->GetInitialPoint(), TKRPoint(5, 6));
    delete sizer;

    // Without a windoid, or at the root, there is nothing to size.
    AsLeaf(s.main)->StartSizing(TKRPoint(0, 0));
    TKRCountedPtr<TKFLayoutElement> lone;
    KFNewLayoutLeaf(lone, nullptr, nullptr);
    // Has to come before the attach below, because the lone leaf would refuse a windoid that is
    // still in another leaf.
    s.slave->AttachWindow(nullptr);
    lone->AttachWindow(pane);
    AsLeaf(lone)->StartSizing(TKRPoint(0, 0));
    EXPECT_EQ(catcher.posted.size(), 1u);
    // The catcher is a local of this test, while a windoid's content and controller can keep it
    // alive beyond its last outside reference. Clearing the link keeps it from pointing at a
    // destroyed responder.
    pane->SetNextResponder(nullptr);
}

// ---- errors

TEST_F(Layout, NullWindowsAndAMissingDesktopRaiseWithTheirPlace)
{
    // No desktop is installed in this test, and the LayoutToDesktop and AnimateSplit rows depend
    // on that. The holder does have a tree, as without one LayoutToDesktop would simply return.
    TKFLayout holder;
    Split s(KFLayoutTop);
    holder.SetRootElement(s.root);
    TKRCountedPtr<LoggedWindoid> pane = NewWindoid(log, KFCode("Pane"));
    TKRValueArray<int32_t> splits;
    splits.Append(5);
    const struct {
        const char* name;
        std::function<void()> call;
        // The file and line are those the exception itself carries, and they are compared exactly.
        // If a raise in the layout code comes to report another place, its row here has to follow.
        const char* file;
        int32_t line;
    } cases[] = {
        {"CanAttachWindow", [&] { holder.CanAttachWindow(nullptr); }, "krf/kflayout/KFLayout", 37},
        {"AttachWindowToLayout", [&] { holder.AttachWindowToLayout(nullptr); },
         "krf/kflayout/KFLayout", 54},
        {"DetachWindowFromLayout", [&] { holder.DetachWindowFromLayout(nullptr); },
         "krf/kflayout/KFLayout", 69},
        {"LayoutToDesktop", [&] { holder.LayoutToDesktop(); }, "krf/kflayout/KFLayout", 111},
        {"AnimateSplit", [&] { s.main->AnimateSplit(splits); }, "krf/kflayout/KFLayoutElement", 61},
        {"DetachWindow", [&] { AsLeaf(s.main)->DetachWindow(nullptr); },
         "krf/kflayout/KFLayoutLeaf", 81},
        {"sizer without window", [&] { TKFLayoutSizer(nullptr, s.root, 0, 1, TKRPoint()); },
         "krf/kflayout/KFLayoutSizer", 24},
        {"sizer without layout", [&] { TKFLayoutSizer(pane, nullptr, 0, 1, TKRPoint()); },
         "krf/kflayout/KFLayoutSizer", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached when the call returns normally. It records a failure for this row and lets
            // the loop go on to the remaining ones.
            ADD_FAILURE() << "nothing raised";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), c.file);
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
    // Nothing changed before raising.
    EXPECT_EQ(s.root->GetSplit(0), 0);
    EXPECT_EQ(s.root->GetLayoutBounds(), TKRRect(10, 20, 310, 320));
}

} // namespace
