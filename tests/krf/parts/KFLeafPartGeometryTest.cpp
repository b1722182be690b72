/*
 * Checks how a leaf part keeps its bounds, converts coordinates, works out what is visible of it
 * and reports overlaps, inside small trees that hang from a fake window. The window acts as the
 * recorder: it collects invalidated rectangles, counts how often visibility was marked stale and
 * counts region passes, and the tests compare these records before and after a call. Parts are set
 * up without invalidation or notices, so the records show what the tested call did. A part caches
 * its visible rectangle, so several tests first ask for it to fill the cache and then look at
 * whether the call reset it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "KRRegion.h"
#include "parts/KFLeafPart.h"
#include "support/KFFakeWindowPart.h"

namespace {

// A part that counts the bounds changes of its children.
class ParentPart : public TKFLeafPart {
public:
    // Keeps the arguments by value, so they can be compared after the call that sent them has
    // returned.
    struct Notice {
        TKRRect oldBounds;
        TKRRect newBounds;
        bool invalidate;
    };
    // Only records the call and does not pass it on to the base class.
    void ChildBoundsChanged(const TKRRect& o, const TKRRect& n, bool invalidate) override
    {
        notices.push_back({o, n, invalidate});
    }
    std::vector<Notice> notices;
};

// What the cached visible rectangle holds while nothing is computed: left and top at the low start
// value, right and bottom at the high one. Tests compare the cache with it to see that a reset
// took place.
const TKRRect kNotComputed(KRRectUnionStartLow, KRRectUnionStartLow, KRRectUnionStartHigh,
                           KRRectUnionStartHigh);

class Geometry : public testing::Test {
protected:
    // Runs before each test, so the window's records and counters never carry over from one test
    // to the next.
    void SetUp() override { KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200)); }

    // Sets the parent before the bounds and passes false for both invalidation and notice, so a
    // new child leaves no entry in a ParentPart. A null parent gives a root part.
    template <class T = TKFLeafPart> TKRCountedPtr<T> Part(TKFLeafPart* parent, const TKRRect& b)
    {
        TKRCountedPtr<T> part;
        TKRCountedPtrOut<T>(&part).AdoptNew(new T);
        part->SetParent(parent);
        part->SetBounds(b, false, false);
        return part;
    }

    // Hands out the rectangles collected since the last call and empties the window's list. Calls
    // that ignore the result are there to drop what the setup left behind.
    std::vector<TKRRect> Invalidated()
    {
        std::vector<TKRRect> rects = fWindow->invalidated;
        fWindow->invalidated.clear();
        return rects;
    }

    TKRCountedPtr<KFFakeWindowPart> fWindow;
};

// One change of bounds. invalidatesWhole goes into the part information, while invalidate is the
// argument of SetBounds. The expected list is compared element by element, so its order counts.
struct BoundsCase {
    const char* name;
    bool invalidatesWhole;
    bool invalidate;
    TKRRect bounds;                // new bounds in the parent
    std::vector<TKRRect> expected; // in the window, in the order invalidated
};

// While the top-left corner stays, only the stripes between the old and new edges are invalidated;
// when it moves, the whole old and new areas are. Widening takes the right edge from 35 to 55 in
// the parent, and the parent's offset of 10 makes that the stripe from 45 to 65 in the window, 15
// to 35 down.
TEST_F(Geometry, SetBoundsInvalidatesStripesOrOldAndNewAreas)
{
    // The parent at (10, 10) in the window; the child at (5, 5), 30 x 20 in it, at
    // (15, 15) in the window.
    const BoundsCase cases[] = {
        {"widening: the stripe beside the right edge, in the parent",
         false,
         true,
         TKRRect(5, 5, 55, 25),
         {TKRRect(45, 15, 65, 35)}},
        {"narrowing", false, true, TKRRect(5, 5, 25, 25), {TKRRect(35, 15, 45, 35)}},
        {"wider and taller: the right stripe with the taller height, then the bottom one",
         false,
         true,
         TKRRect(5, 5, 55, 35),
         {TKRRect(45, 15, 65, 45), TKRRect(15, 35, 65, 45)}},
        {"the same bounds", false, true, TKRRect(5, 5, 35, 25), {}},
        {"moving: the old and the new area",
         false,
         true,
         TKRRect(25, 45, 55, 65),
         {TKRRect(15, 15, 45, 35), TKRRect(35, 55, 65, 75)}},
        {"widening with the whole part invalidated",
         true,
         true,
         TKRRect(5, 5, 55, 25),
         {TKRRect(15, 15, 45, 35), TKRRect(15, 15, 65, 35)}},
        {"no invalidation", false, false, TKRRect(25, 45, 55, 65), {}},
    };
    for (const BoundsCase& c : cases) {
        // New parts for each case, so the parent holds exactly the one notice of this case and the
        // child starts from the same bounds.
        TKRCountedPtr<ParentPart> parent = Part<ParentPart>(fWindow, TKRRect(10, 10, 160, 110));
        TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(5, 5, 35, 25));
        child->GetPartInfo().invalidatesWhole = c.invalidatesWhole;
        TKRRect visible;
        // Fills the cache. Without this it would still be not computed, and the check for a reset
        // below would pass whatever SetBounds did.
        child->GetVisibleRectInRoot(visible);
        Invalidated();
        const int32_t marks = fWindow->staleMarks;

        child->SetBounds(c.bounds, c.invalidate, true);
        EXPECT_EQ(Invalidated(), c.expected) << c.name;
        TKRRect now;
        child->GetBoundsInParent(now);
        EXPECT_EQ(now, c.bounds) << c.name;
        // Always: the cache is reset (what invalidates computes it again), the window
        // marked and the parent told.
        if (!c.invalidate) {
            EXPECT_EQ(child->GetCachedVisibleRect(), kNotComputed) << c.name;
        }
        // Only asks for more marks than before; how many a single change makes is left open.
        EXPECT_GT(fWindow->staleMarks, marks) << c.name;
        // Must stop the test on failure, as the lines below read the first notice.
        ASSERT_EQ(parent->notices.size(), 1u) << c.name;
        EXPECT_EQ(parent->notices[0].oldBounds, TKRRect(5, 5, 35, 25)) << c.name;
        EXPECT_EQ(parent->notices[0].newBounds, c.bounds) << c.name;
        EXPECT_EQ(parent->notices[0].invalidate, c.invalidate) << c.name;
    }
}

TEST_F(Geometry, SizeAndPositionSettersAndMoves)
{
    TKRCountedPtr<ParentPart> parent = Part<ParentPart>(fWindow, TKRRect(10, 20, 210, 170));
    TKRCountedPtr<TKFLeafPart> part = Part(parent, TKRRect(5, 6, 35, 26));
    TKRRect b;
    // Keeps the top-left corner at (5, 6), so the far corner becomes (5 + 40, 6 + 10).
    part->SetSize(TKRPoint(40, 10), false, false);
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(5, 6, 45, 16));
    part->SetPosition(TKRPoint(1, 2), false, false);
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(1, 2, 41, 12));
    // Relative to the current position: (1 + 3, 2 - 1) gives (4, 1), with the size still 40 x 10.
    part->MoveBy(TKRPoint(3, -1), false, false);
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(4, 1, 44, 11));
    // The rectangle is measured from the part's present origin (4, 1), so -4 to 6 across becomes 0
    // to 10 in the parent and 0 to 5 down becomes 1 to 6.
    part->SetBoundsLocal(TKRRect(-4, 0, 6, 5), false, false);
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(0, 1, 10, 6));
    // The parent lies at (10, 20) in the root, which is subtracted: (50, 60) becomes (40, 40) and
    // (70, 90) becomes (60, 70).
    part->SetBoundsInRoot(TKRRect(50, 60, 70, 90), false, false);
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(40, 40, 60, 70));
    // Moves only; the 20 x 30 size from the step before is kept.
    part->MoveToInRoot(TKRPoint(10, 20), false, false);
    part->GetBoundsInRoot(b);
    EXPECT_EQ(b, TKRRect(10, 20, 30, 50));
    // The setters above were called with false for both flags, so neither the parent nor the
    // window may have heard of them.
    EXPECT_TRUE(parent->notices.empty());
    EXPECT_TRUE(fWindow->invalidated.empty());
    // Negative sizes are kept as they are.
    part->SetSize(TKRPoint(-5, -6), false, false);
    TKRPoint size;
    part->GetSize(size);
    EXPECT_EQ(size, TKRPoint(-5, -6));
}

TEST_F(Geometry, SwapOrientation)
{
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(5, 10, 205, 30)); // 200 x 20
    Invalidated();
    part->SwapOrientation(); // without 'SwpO': nothing
    TKRRect b;
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(5, 10, 205, 30));

    // From here the part takes part in swapping. With no alternates set, left trades with top and
    // width with height: (5, 10) with 200 x 20 becomes (10, 5) with 20 x 200.
    part->GetPartInfo().swapsOrientation = 1;
    const int32_t marks = fWindow->staleMarks;
    part->SwapOrientation();
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(10, 5, 30, 205));
    // A second swap undoes the first, here and with alternates below.
    part->SwapOrientation();
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(5, 10, 205, 30));
    EXPECT_TRUE(Invalidated().empty());
    // Swapping neither invalidates nor marks visibility stale by itself.
    EXPECT_EQ(fWindow->staleMarks, marks);

    // With alternates they trade places with the current values.
    part->SetAlternateSize(TKRPoint(40, 50));
    part->SetAlternatePosition(TKRPoint(1, 2));
    // The alternates (1, 2) and 40 x 50 become the bounds, and the old position and size are
    // stored in their place, which is what lets the next swap bring them back.
    part->SwapOrientation();
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(1, 2, 41, 52));
    EXPECT_EQ(*part->GetAlternateSize(), TKRPoint(200, 20));
    EXPECT_EQ(*part->GetAlternatePosition(), TKRPoint(5, 10));
    part->SwapOrientation();
    part->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(5, 10, 205, 30));
    EXPECT_EQ(*part->GetAlternateSize(), TKRPoint(40, 50));
}

// A part stuck to both sides changes its width with the parent's but does not go below zero. The
// rest is remembered as a deficit and used up first when the parent grows, so shrinking and
// growing back loses nothing.
TEST_F(Geometry, ConstraintDeficitComesBackWhenTheParentGrows)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(0, 0, 100, 100));
    TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(10, 10, 40, 30)); // 30 wide
    child->GetPartInfo().constraints.stickLeft = 1;
    child->GetPartInfo().constraints.stickRight = 1;
    TKRRect b;

    // The parent's change is only announced here; its own bounds stay as they were. It loses 50,
    // the child has 30 to give, so the width stops at 0 and -20 is kept.
    EXPECT_TRUE(child->ParentBoundsChanged(TKRRect(0, 0, 100, 100), TKRRect(0, 0, 50, 100), false));
    child->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(10, 10, 10, 30));
    EXPECT_EQ(child->GetConstraintDeficit(), TKRPoint(-20, 0));

    // The 50 gained first pays off the deficit: -20 + 50 gives the 30 the child began with.
    EXPECT_TRUE(child->ParentBoundsChanged(TKRRect(0, 0, 50, 100), TKRRect(0, 0, 100, 100), false));
    child->GetBoundsInParent(b);
    EXPECT_EQ(b, TKRRect(10, 10, 40, 30));
    EXPECT_EQ(child->GetConstraintDeficit(), TKRPoint(0, 0));

    // A parent that only moves changes nothing, but the cache is reset.
    TKRRect visible;
    // Fills the cache again, so that the reset checked below can be seen.
    child->GetVisibleRectInRoot(visible);
    EXPECT_FALSE(
        child->ParentBoundsChanged(TKRRect(0, 0, 100, 100), TKRRect(5, 5, 105, 105), false));
    EXPECT_EQ(child->GetCachedVisibleRect(), kNotComputed);
    // Without constraints nothing changes either.
    TKRCountedPtr<TKFLeafPart> loose = Part(parent, TKRRect(10, 10, 40, 30));
    // The parent shrinks by 90 and invalidation is asked for, yet the result is false because the
    // child's own bounds did not change.
    EXPECT_FALSE(loose->ParentBoundsChanged(TKRRect(0, 0, 100, 100), TKRRect(0, 0, 10, 10), true));
}

struct ParentGrowthCase {
    const char* name;
    TKFConstraints constraints;
    std::vector<TKRRect> expected; // in the window
};

// Sets only the two horizontal flags and leaves the other constraints as a new TKFConstraints has
// them.
TKFConstraints Stuck(bool left, bool right)
{
    TKFConstraints c;
    c.stickLeft = left;
    c.stickRight = right;
    return c;
}

// A child at (50, 50) of a parent that grows by 20: what it repaints is its own area,
// never that area moved by its position again.
TEST_F(Geometry, ChildOfAGrowingParentRepaintsItsOwnAreas)
{
    // The parent sits at the window's origin, so its coordinates and the window's are the same.
    // Growing by 20 moves the child's right edge from 90 to 110; the left edge goes from 50 to 70
    // unless it is stuck as well.
    const ParentGrowthCase cases[] = {
        {"moving with the right edge",
         Stuck(false, true),
         // The new bounds' own invalidation (old, new), then the old and the new bounds
         // once more.
         {TKRRect(50, 50, 90, 80), TKRRect(70, 50, 110, 80), TKRRect(50, 50, 90, 80),
          TKRRect(70, 50, 110, 80)}},
        {"stretching",
         Stuck(true, true),
         // The right stripe through the parent, then the same stripe once more.
         {TKRRect(90, 50, 110, 80), TKRRect(90, 50, 110, 80)}},
    };
    for (const ParentGrowthCase& c : cases) {
        TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(0, 0, 200, 150));
        TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(50, 50, 90, 80));
        child->GetPartInfo().clipsToParent = 0; // the old area is not clipped away
        child->SetConstraints(c.constraints);
        Invalidated();
        EXPECT_TRUE(
            child->ParentBoundsChanged(TKRRect(0, 0, 200, 150), TKRRect(0, 0, 220, 150), true))
            << c.name;
        EXPECT_EQ(Invalidated(), c.expected) << c.name;
    }
}

TEST_F(Geometry, ConversionsThroughAThreeLevelTree)
{
    // A large offset that shows at once if a conversion adds the root's position where it should
    // not: root and window coordinates leave it out, screen coordinates include it.
    fWindow->SetPosition(TKRPoint(1000, 1000), false, false); // the root's own position
    TKRCountedPtr<TKFLeafPart> a = Part(fWindow, TKRRect(10, 20, 110, 120));
    TKRCountedPtr<TKFLeafPart> b = Part(a, TKRRect(5, 7, 55, 57));
    TKRCountedPtr<TKFLeafPart> c = Part(b, TKRRect(1, 2, 11, 12));

    TKRPoint p(3, 4);
    // The positions up to the root add up to (10 + 5 + 1, 20 + 7 + 2) = (16, 29), so (3, 4)
    // becomes (19, 33).
    c->LocalToRootPoint(p);
    EXPECT_EQ(p, TKRPoint(19, 33));
    c->RootToLocalPoint(p);
    EXPECT_EQ(p, TKRPoint(3, 4));
    c->LocalToWindowPoint(p);
    EXPECT_EQ(p, TKRPoint(19, 33));
    c->WindowToLocalPoint(p);
    // The screen has the window's platform window at the root's position.
    c->LocalToScreenPoint(p);
    EXPECT_EQ(p, TKRPoint(1019, 1033));
    c->ScreenToLocalPoint(p);
    EXPECT_EQ(p, TKRPoint(3, 4));
    // One level only: the part's own position (1, 2) is added.
    c->LocalToParentPoint(p);
    EXPECT_EQ(p, TKRPoint(4, 6));
    c->ParentToLocalPoint(p);
    EXPECT_EQ(p, TKRPoint(3, 4));

    TKRRect r(0, 0, 2, 2);
    c->LocalToRootRect(r);
    EXPECT_EQ(r, TKRRect(16, 29, 18, 31));
    c->RootToLocalRect(r);
    EXPECT_EQ(r, TKRRect(0, 0, 2, 2));
    // Goes to the window and back, then to the screen and back; the rectangle must return to where
    // it started.
    c->LocalToWindowRect(r);
    c->WindowToLocalRect(r);
    c->LocalToScreenRect(r);
    c->ScreenToLocalRect(r);
    EXPECT_EQ(r, TKRRect(0, 0, 2, 2));
    c->LocalToParentRect(r);
    EXPECT_EQ(r, TKRRect(1, 2, 3, 4));
    c->ParentToLocalRect(r);
    EXPECT_EQ(r, TKRRect(0, 0, 2, 2));

    TKRRect bounds;
    c->GetLocalBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 10, 10));
    c->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(1, 2, 11, 12));
    c->GetBoundsInRoot(bounds);
    EXPECT_EQ(bounds, TKRRect(16, 29, 26, 39));
    c->GetBoundsInWindow(bounds);
    EXPECT_EQ(bounds, TKRRect(16, 29, 26, 39));
    TKRPoint origin;
    c->GetLocalOrigin(origin);
    EXPECT_EQ(origin, TKRPoint(0, 0));
    c->GetOriginInRoot(origin);
    EXPECT_EQ(origin, TKRPoint(16, 29));

    // A part without parent converts nothing, except to and from its parent.
    TKRPoint q(3, 4);
    fWindow->LocalToRootPoint(q);
    EXPECT_EQ(q, TKRPoint(3, 4));
    fWindow->LocalToParentPoint(q);
    EXPECT_EQ(q, TKRPoint(1003, 1004));
}

// What is visible is the part's area cut by what is visible of its parent. For the clipped part,
// (90, 40, 160, 100) in the root is cut by the parent's (10, 10, 110, 60) to (90, 40, 110, 60),
// and the other two getters shift that same result.
TEST_F(Geometry, VisibleRectangle)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(10, 10, 110, 60));
    TKRCountedPtr<TKFLeafPart> clipped = Part(parent, TKRRect(80, 30, 150, 90));
    TKRCountedPtr<TKFLeafPart> outside = Part(parent, TKRRect(200, 100, 220, 120));
    TKRCountedPtr<TKFLeafPart> free = Part(parent, TKRRect(200, 100, 220, 120));
    free->GetPartInfo().clipsToParent = 0;
    TKRRect v;
    clipped->GetVisibleRectInRoot(v);
    EXPECT_EQ(v, TKRRect(90, 40, 110, 60));
    clipped->GetVisibleRectLocal(v);
    EXPECT_EQ(v, TKRRect(0, 0, 20, 20));
    clipped->GetVisibleRectInParent(v);
    EXPECT_EQ(v, TKRRect(80, 30, 100, 50));
    outside->GetVisibleRectInRoot(v);
    EXPECT_EQ(v, TKRRect(0, 0, 0, 0)); // nothing left: all zero
    // A part that does not clip sees what its parent sees, also outside it.
    free->GetVisibleRectInRoot(v);
    EXPECT_EQ(v, TKRRect(10, 10, 110, 60));

    // Left and top edges are inside, right and bottom edges outside.
    EXPECT_TRUE(clipped->ContainsPoint(TKRPoint(0, 0)));
    EXPECT_TRUE(clipped->ContainsPoint(TKRPoint(19, 19)));
    // The test is against the visible 20 x 20, not against the part's full 70 x 60, so x = 20 is
    // already outside.
    EXPECT_FALSE(clipped->ContainsPoint(TKRPoint(20, 5)));
    EXPECT_FALSE(clipped->ContainsPoint(TKRPoint(5, 20)));
    EXPECT_FALSE(clipped->ContainsPoint(TKRPoint(-1, 5)));
    // Not in the part's own coordinates, where the visible area ends at 20 and this point would
    // miss.
    EXPECT_TRUE(clipped->HitTest(TKRPoint(90, 40)));
    EXPECT_FALSE(clipped->HitTest(TKRPoint(110, 40)));

    TKRCountedPtr<TKFLeafPart> found;
    // Inside the part's bounds but outside its visible area, so nothing is found and the pointer
    // stays null.
    clipped->FindPartAt(TKRPoint(30, 30), found);
    EXPECT_EQ(found.Get(), nullptr);
    clipped->FindPartAt(TKRPoint(3, 3), found);
    EXPECT_EQ(found.Get(), clipped.Get());
    // Outside: the out pointer is left as it was.
    clipped->FindPartAt(TKRPoint(30, 30), found);
    EXPECT_EQ(found.Get(), clipped.Get());

    // The cache stays until it is reset.
    parent->GetPartInfo().clipsToParent = 1;
    // Written straight into the part information, which does not reset the cache; the old
    // rectangle is returned until ResetVisibleRect is called.
    clipped->GetPartInfo().clipsToParent = 0;
    clipped->GetVisibleRectInRoot(v);
    EXPECT_EQ(v, TKRRect(90, 40, 110, 60));
    const int32_t marks = fWindow->staleMarks;
    clipped->ResetVisibleRect();
    EXPECT_EQ(fWindow->staleMarks, marks + 1);
    clipped->GetVisibleRectInRoot(v);
    EXPECT_EQ(v, TKRRect(10, 10, 110, 60));

    // A root part keeps its cache not computed.
    TKRCountedPtr<TKFLeafPart> root = Part(nullptr, TKRRect(0, 0, 5, 5));
    root->GetVisibleRectInRoot(v);
    EXPECT_EQ(v, kNotComputed);
}

// Copies the list for comparison and deletes it, since the caller owns what GetVisibleRectList
// returns. A null result becomes one impossible rectangle, which keeps "no list" apart from an
// empty list. drawRegion chooses between the region drawn in and the one clipped to.
std::vector<TKRRect> List(TKFLeafPart* part, bool drawRegion)
{
    TKRArray<TKRRect>* list = part->GetVisibleRectList(drawRegion);
    std::vector<TKRRect> rects;
    if (!list)
        return {TKRRect(-1, -1, -1, -1)}; // no list
    for (uint32_t i = 0; i < list->GetCount(); ++i)
        rects.push_back((*list)[i]);
    delete list;
    return rects;
}

TEST_F(Geometry, RegionPassOverCoverModes)
{
    fWindow->SetSize(TKRPoint(100, 100), false, false);
    TKRCountedPtr<TKFLeafPart> opaque = Part(fWindow, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<TKFLeafPart> covering = Part(fWindow, TKRRect(25, 25, 75, 75));
    TKRCountedPtr<TKFLeafPart> back = Part(fWindow, TKRRect(0, 0, 100, 100));
    TKRCountedPtr<TKFLeafPart> hidden = Part(fWindow, TKRRect(0, 0, 100, 100));
    opaque->SetOpaque(true);
    // This mode takes the part's area out of what parts behind it draw, but not out of what they
    // clip to; an opaque part is taken out of both.
    covering->SetCoverMode(1);
    hidden->SetOpaque(true);
    hidden->SetShown(false, false);
    // Front to back. The hidden part comes first and is opaque, so it would cover everything if
    // hidden parts counted.
    fWindow->passOrder = {hidden.Get(), opaque.Get(), covering.Get(), back.Get()};

    EXPECT_EQ(List(opaque, true), std::vector<TKRRect>({TKRRect(0, 0, 50, 50)}));
    // The first question runs the pass for all the parts; the later ones use its result, and the
    // count is still 1 further down.
    EXPECT_EQ(fWindow->passes, 1);
    EXPECT_EQ(List(opaque, false), std::vector<TKRRect>({TKRRect(0, 0, 50, 50)}));
    // The covering part draws outside the opaque one and clips against it.
    const std::vector<TKRRect> outsideOpaque = {TKRRect(50, 25, 75, 50), TKRRect(25, 50, 75, 75)};
    // Rectangles are in the window's coordinates, split into horizontal bands: beside the opaque
    // part from 25 to 50 down, then the full width from 50 to 75.
    EXPECT_EQ(List(covering, true), outsideOpaque);
    EXPECT_EQ(List(covering, false), outsideOpaque);
    // Behind both: it draws where neither covers, and clips only against the opaque one.
    EXPECT_EQ(List(back, true),
              std::vector<TKRRect>({TKRRect(50, 0, 100, 25), TKRRect(75, 25, 100, 50),
                                    TKRRect(0, 50, 25, 75), TKRRect(75, 50, 100, 75),
                                    TKRRect(0, 75, 100, 100)}));
    EXPECT_EQ(List(back, false),
              std::vector<TKRRect>({TKRRect(50, 0, 100, 50), TKRRect(0, 50, 100, 100)}));
    EXPECT_EQ(fWindow->passes, 1);
    // The hidden part has no list, and asking for it does not run the pass.
    fWindow->MarkVisibilityStale();
    EXPECT_EQ(List(hidden, true), std::vector<TKRRect>({TKRRect(-1, -1, -1, -1)}));
    EXPECT_EQ(fWindow->passes, 1);
    EXPECT_EQ(hidden->GetDrawRegion(), nullptr);

    // A part that keeps no regions has none, but still covers.
    opaque->SetKeepsRegions(false);
    EXPECT_TRUE(fWindow->stale);
    EXPECT_EQ(List(opaque, true), std::vector<TKRRect>({TKRRect(-1, -1, -1, -1)}));
    EXPECT_EQ(List(covering, false), outsideOpaque);
    // Setting the value it already has must not mark the window again.
    const int32_t marks = fWindow->staleMarks;
    opaque->SetKeepsRegions(false);
    EXPECT_EQ(fWindow->staleMarks, marks);
}

struct OverlapCase {
    const char* name;
    TKRRect rect; // in the child's coordinates
    int32_t expected;
};

// The result is 0 for apart, 1 for overlapping and 2 for touching edges only. It is worked out
// against the visible area: the parent cuts the 40 x 30 child to its first 20 x 20, so (30, 25,
// 40, 30) gives 0 although it lies within the child.
TEST_F(Geometry, RectOverlap)
{
    // The child reaches past its parent's right and bottom edges (at 100).
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(10, 10, 110, 110));
    TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(80, 80, 120, 110)); // 40 x 30
    const OverlapCase cases[] = {
        {"overlapping inside the parent", TKRRect(10, 10, 15, 15), 1},
        {"apart", TKRRect(50, 40, 60, 45), 0},
        {"touching the top-left corner", TKRRect(-5, -5, 0, 0), 2},
        {"touching the left edge", TKRRect(-5, 5, 0, 10), 2},
        {"overlapping the child where the parent ends", TKRRect(30, 25, 40, 30), 0},
        {"touching the child below the parent", TKRRect(-5, 25, 0, 28), 0},
    };
    for (const OverlapCase& c : cases)
        EXPECT_EQ(child->GetRectOverlap(c.rect), c.expected) << c.name;
    child->SetShown(false, false);
    // The same rectangle gave 1 while the part was shown.
    EXPECT_EQ(child->GetRectOverlap(TKRRect(10, 10, 15, 15)), 0);
}

} // namespace
