/*
 * Checks regions in two ways. The oracle tests feed seeded random rectangles both to a TKRRegion
 * and to a bitmap with one bit per unit square, run the same operation on each, and compare after
 * Paint has turned the region's record back into a bitmap. CheckStructure covers what a bitmap
 * cannot show: the order of the rectangles, gaps within a band, overlaps and the bounds. The later
 * tests pin exact rectangle lists for small hand-made cases, because different lists can cover the
 * same squares.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <random>
#include <vector>

#include "KRRegion.h"

namespace {

// A brute-force picture of a region: one bit per unit square of a small grid, with a
// margin so that shrinking, growing and offsets stay inside.
constexpr int kGrid = 48;
// The grid covers plane coordinates -8 to 39. Random rectangles span 0 to 31, so growing by 4
// reaches -4 to 35 and the offset of (-3, 5) reaches down to -3 and up to 36, all within the grid.
constexpr int kOrigin = 8; // grid cell 0 is plane coordinate -kOrigin
using Bitmap = std::bitset<kGrid * kGrid>;

bool Inside(int x, int y)
{
    return x >= -kOrigin && x < kGrid - kOrigin && y >= -kOrigin && y < kGrid - kOrigin;
}
// Squares off the grid read as clear, so callers may probe past the margin: the shrink loops look
// as far as x = -12. Inside must be tested first, since the bitset's operator[] does no range
// check.
bool At(const Bitmap& b, int x, int y)
{
    return Inside(x, y) && b[(y + kOrigin) * kGrid + x + kOrigin];
}
// The caller must keep to the grid. An x that is too large lands in the next row instead of
// failing: x = 40, y = 0 gives index 432, which is also x = -8, y = 1.
void Set(Bitmap& b, int x, int y) { b.set((y + kOrigin) * kGrid + x + kOrigin); }

// Right and bottom edges are excluded, so TKRRect(0, 0, 2, 1) sets two squares. Rectangles that
// overlap leave no trace in the result, which is why ExpectRegion runs CheckStructure as well.
Bitmap Paint(const KRRegionRecord* r)
{
    Bitmap b;
    for (int i = 0; i < r->count; ++i) {
        const TKRRect& q = r->rects[i];
        for (int y = q.top; y < q.bottom; ++y)
            for (int x = q.left; x < q.right; ++x) {
                EXPECT_TRUE(Inside(x, y));
                Set(b, x, y);
            }
    }
    return b;
}

// Band order, no overlaps, bounds that fit.
void CheckStructure(const KRRegionRecord* r)
{
    ASSERT_GE(r->count, 0);
    ASSERT_GE(r->capacity, r->count);
    // An empty record has no rects[0] to start the box from. ExpectRegion checks the zero bounds
    // of that case.
    if (r->count == 0)
        return;
    TKRRect box = r->rects[0];
    for (int i = 0; i < r->count; ++i) {
        const TKRRect& q = r->rects[i];
        ASSERT_FALSE(q.IsEmpty()) << "rect " << i;
        box.Union(q);
        if (i == 0)
            continue;
        const TKRRect& p = r->rects[i - 1];
        // An equal top means the same band. Its rectangles share a bottom and must leave a gap: 0
        // to 10 followed by 10 to 20 fails, because touching neighbours have to be merged into
        // one.
        if (p.top == q.top) {
            ASSERT_EQ(p.bottom, q.bottom) << "band " << i;
            ASSERT_LT(p.right, q.left) << "touching or overlapping in a band at " << i;
        } else {
            ASSERT_LT(p.top, q.top) << "bands out of order at " << i;
            // Bands may touch, as they do wherever the set of columns changes from one row to the
            // next, but they may not share a row.
            ASSERT_LE(p.bottom, q.top) << "bands overlap at " << i;
        }
    }
    // The stored bounds must be the exact union of the rectangles; bounds that are merely large
    // enough fail here.
    EXPECT_EQ(r->bounds, box);
}

// Sorting each pair of coordinates and adding 1 to the larger keeps every rectangle non-empty: two
// draws of 30 give left 30 and right 31. Edges therefore run from lo to hi + 1.
std::vector<TKRRect> RandomRects(std::mt19937& gen, int n, int lo, int hi)
{
    std::uniform_int_distribution<int> coord(lo, hi);
    std::vector<TKRRect> rects;
    for (int i = 0; i < n; ++i) {
        // Separate initializers are evaluated in order. Calling coord(gen) inside the argument
        // list below would leave the order to the compiler and change the rectangles a seed gives.
        const int a = coord(gen), b = coord(gen), c = coord(gen), d = coord(gen);
        rects.push_back(
            TKRRect(std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d) + 1));
    }
    return rects;
}

// Adds to whatever region and bits already hold, so both must start out empty, or at least equal,
// for the comparison to mean anything.
void Build(TKRRegion& region, Bitmap& bits, const std::vector<TKRRect>& rects)
{
    for (const TKRRect& q : rects) {
        region.UnionRect(q);
        for (int y = q.top; y < q.bottom; ++y)
            for (int x = q.left; x < q.right; ++x)
                Set(bits, x, y);
    }
}

// A failed ASSERT in CheckStructure returns only from that function, so the coverage is still
// compared and one bad record can report both kinds of fault.
void ExpectRegion(const KRRegionRecord* r, const Bitmap& expected, const char* what, int trial)
{
    CheckStructure(r);
    EXPECT_EQ(Paint(r), expected) << what << " trial " << trial;
    if (r->count == 0) {
        EXPECT_EQ(r->bounds, TKRRect(0, 0, 0, 0)) << what << " trial " << trial;
    }
}

TEST(KRRegionOracle, SetOperationsAgreeWithBitmaps)
{
    std::mt19937 gen(20261215);
    // The operands hold 1 to 7 and 1 to 5 rectangles. As 7 and 5 have no common factor, every
    // pairing of counts turns up within 35 trials.
    for (int trial = 0; trial < 150; ++trial) {
        TKRRegion a, b;
        Bitmap ab, bb;
        Build(a, ab, RandomRects(gen, 1 + trial % 7, 0, 30));
        Build(b, bb, RandomRects(gen, 1 + trial % 5, 0, 30));
        ExpectRegion(a.GetRecord(), ab, "build", trial);

        for (int op = 0; op < 4; ++op) {
            // This half runs each operation in place, with the first operand as the destination.
            // Working on a clone keeps a intact for the next operation.
            std::unique_ptr<TKRRegion> d(a.Clone());
            Bitmap expected;
            const char* name = "";
            switch (op) {
            case 0:
                d->Union(b);
                expected = ab | bb;
                name = "union";
                break;
            case 1:
                d->Intersect(b);
                expected = ab & bb;
                name = "intersect";
                break;
            case 2:
                d->Subtract(b);
                // ~bb sets every square outside b, the margin included; the AND with ab cuts that
                // back to squares that were in a.
                expected = ab & ~bb;
                name = "subtract";
                break;
            case 3:
                KRXorRegion(d->GetRecord(), b.GetRecord(), d->GetRecord());
                expected = ab ^ bb;
                name = "xor";
                break;
            }
            ExpectRegion(d->GetRecord(), expected, name, trial);
            // Destination distinct from both operands, and the operands unchanged.
            TKRRegion e;
            // The same four operations again through the free functions, writing into the fresh
            // region e, with the expected bitmap carried over from the switch above.
            switch (op) {
            case 0:
                KRUnionRegion(a.GetRecord(), b.GetRecord(), e.GetRecord());
                break;
            case 1:
                KRIntersectRegion(a.GetRecord(), b.GetRecord(), e.GetRecord());
                break;
            case 2:
                KRSubtractRegion(a.GetRecord(), b.GetRecord(), e.GetRecord());
                break;
            case 3:
                KRXorRegion(a.GetRecord(), b.GetRecord(), e.GetRecord());
                break;
            }
            ExpectRegion(e.GetRecord(), expected, name, trial);
            EXPECT_EQ(Paint(a.GetRecord()), ab);
            EXPECT_EQ(Paint(b.GetRecord()), bb);
        }
        // With the second operand as the destination.
        KRSubtractRegion(a.GetRecord(), b.GetRecord(), b.GetRecord());
        // b's record has just been overwritten, so the expectation relies on bb, which still
        // pictures the old b. This must stay the last use of b in a trial.
        ExpectRegion(b.GetRecord(), ab & ~bb, "subtract into second", trial);
    }
}

TEST(KRRegionOracle, ShrinkOffsetAndQueriesAgreeWithBitmaps)
{
    std::mt19937 gen(77);
    std::uniform_int_distribution<int> amount(-4, 4);
    for (int trial = 0; trial < 120; ++trial) {
        TKRRegion a;
        Bitmap ab;
        Build(a, ab, RandomRects(gen, 1 + trial % 6, 0, 30));

        // Shrinking keeps a square only when its whole row span (or column span) of
        // 2|d| + 1 squares is inside; growing takes every square within reach.
        const int dx = amount(gen), dy = amount(gen);
        // h holds the result of the row pass, and the column pass then works on h. With mixed
        // signs the order matters: growing sideways first can fill a gap that would otherwise make
        // the vertical shrink drop squares.
        Bitmap h;
        for (int y = -kOrigin; y < kGrid - kOrigin; ++y)
            for (int x = -kOrigin; x < kGrid - kOrigin; ++x) {
                const int d = dx < 0 ? -dx : dx;
                bool all = true, any = false;
                for (int k = -d; k <= d; ++k) {
                    all = all && At(ab, x + k, y);
                    any = any || At(ab, x + k, y);
                }
                // A positive amount shrinks and a negative one grows. A run of squares 10 to 19
                // with dx = 2 keeps 12 to 17, since 11 would need square 9; with dx = -2 it
                // becomes 8 to 21.
                if (dx == 0 ? At(ab, x, y) : (dx > 0 ? all : any))
                    Set(h, x, y);
            }
        Bitmap expected;
        for (int y = -kOrigin; y < kGrid - kOrigin; ++y)
            for (int x = -kOrigin; x < kGrid - kOrigin; ++x) {
                const int d = dy < 0 ? -dy : dy;
                bool all = true, any = false;
                for (int k = -d; k <= d; ++k) {
                    all = all && At(h, x, y + k);
                    any = any || At(h, x, y + k);
                }
                if (dy == 0 ? At(h, x, y) : (dy > 0 ? all : any))
                    Set(expected, x, y);
            }
        std::unique_ptr<TKRRegion> s(a.Clone());
        KRShrinkRegion(s->GetRecord(), static_cast<int16_t>(dx), static_cast<int16_t>(dy));
        CheckStructure(s->GetRecord());
        EXPECT_EQ(Paint(s->GetRecord()), expected)
            << "shrink " << dx << "," << dy << " trial " << trial;

        // Offset.
        std::unique_ptr<TKRRegion> o(a.Clone());
        o->Offset(TKRPoint(-3, 5));
        Bitmap moved;
        // Rectangles from Build set squares 0 to 30 only, so scanning 0 to 31 misses none of them.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (At(ab, x, y))
                    Set(moved, x - 3, y + 5);
        ExpectRegion(o->GetRecord(), moved, "offset", trial);

        // Points: all four edges of a rectangle count, so a point is in when one of the
        // four squares around it is.
        for (int y = -1; y <= 33; ++y)
            for (int x = -1; x <= 33; ++x) {
                // For a region of 0 to 10 the point (10, 10) counts because it touches square (9,
                // 9), though square (10, 10) is outside.
                const bool expect =
                    At(ab, x - 1, y - 1) || At(ab, x, y - 1) || At(ab, x - 1, y) || At(ab, x, y);
                ASSERT_EQ(KRPointInRegion(a.GetRecord(), x, y), expect)
                    << x << "," << y << " trial " << trial;
            }

        // Rectangle tests.
        for (const TKRRect& q : RandomRects(gen, 40, -2, 34)) {
            if (q.IsEmpty())
                continue;
            // Counting squares gives the three answers: none in the region is out, all of them is
            // in, anything between is partial. The rectangle must not be empty, or a total of 0
            // would read as out.
            int in = 0, total = 0;
            for (int y = q.top; y < q.bottom; ++y)
                for (int x = q.left; x < q.right; ++x) {
                    ++total;
                    in += At(ab, x, y);
                }
            const KRRegionRectResult expect =
                in == 0 ? KRRegionRectOut : (in == total ? KRRegionRectIn : KRRegionRectPart);
            ASSERT_EQ(a.TestRect(q), expect) << q.left << "," << q.top << "," << q.right << ","
                                             << q.bottom << " trial " << trial;
        }

        // The iterator covers the region exactly once with fewer or as many rectangles.
        Bitmap seen;
        int handed = 0;
        TKRRegionIterator it(&a, nullptr);
        // More says whether the rectangle just returned by First or Next is valid, so it is tested
        // before the body uses r.
        for (const TKRRect* r = it.First(); it.More(); r = it.Next()) {
            ASSERT_NE(r, nullptr);
            ++handed;
            for (int y = r->top; y < r->bottom; ++y)
                for (int x = r->left; x < r->right; ++x) {
                    ASSERT_FALSE(At(seen, x, y)) << "handed out twice";
                    Set(seen, x, y);
                }
        }
        EXPECT_EQ(seen, ab);
        // The iterator joins rectangles downwards and so may hand out fewer than the record holds,
        // as IteratorMergesDownwards shows.
        EXPECT_LE(handed, a.GetRecord()->count);

        // Equality and popping.
        std::unique_ptr<TKRRegion> c(a.Clone());
        EXPECT_TRUE(KREqualRegion(a.GetRecord(), c->GetRecord()));
        // Build has added at least one non-empty rectangle, so before is at least 1 and the index
        // before - 1 is valid.
        const int before = c->GetRecord()->count;
        // Copied by value, because the pop below changes the record it comes from.
        const TKRRect last = c->GetRecord()->rects[before - 1];
        EXPECT_EQ(c->PopLastRect(), last);
        EXPECT_EQ(c->GetRecord()->count, before - 1);
        // Popping must also tighten the bounds to the rectangles that remain, which CheckStructure
        // compares exactly.
        CheckStructure(c->GetRecord());
        EXPECT_FALSE(KREqualRegion(a.GetRecord(), c->GetRecord()));
    }
}

// Copies the rectangles in record order, so comparing with an expected list also checks how the
// area is split and sorted.
std::vector<TKRRect> Rects(const TKRRegion& r)
{
    const KRRegionRecord* rec = r.GetRecord();
    return std::vector<TKRRect>(rec->rects, rec->rects + rec->count);
}

TEST(KRRegion, UnionCoalescesTouchingBands)
{
    TKRRegion r;
    r.UnionRect(TKRRect(0, 0, 10, 10));
    r.UnionRect(TKRRect(10, 0, 20, 10));
    EXPECT_EQ(Rects(r), std::vector<TKRRect>{TKRRect(0, 0, 20, 10)});
    TKRRegion v;
    v.UnionRect(TKRRect(0, 0, 10, 10));
    v.UnionRect(TKRRect(0, 10, 10, 20));
    EXPECT_EQ(Rects(v), std::vector<TKRRect>{TKRRect(0, 0, 10, 20)});
    TKRRect b;
    v.GetBounds(b);
    EXPECT_EQ(b, TKRRect(0, 0, 10, 20));
}

TEST(KRRegion, SubtractGivesThreeBands)
{
    TKRRegion r, hole;
    r.SetRect(TKRRect(0, 0, 20, 20));
    hole.SetRect(TKRRect(5, 5, 10, 10));
    r.Subtract(hole);
    // The hole spans rows 5 to 10, so the rows above and below stay whole and only the middle band
    // splits: four rectangles in three bands.
    const std::vector<TKRRect> expected{TKRRect(0, 0, 20, 5), TKRRect(0, 5, 5, 10),
                                        TKRRect(10, 5, 20, 10), TKRRect(0, 10, 20, 20)};
    EXPECT_EQ(Rects(r), expected);
}

// The two squares share only the line x = 10. With the right edge excluded they have no unit
// square in common.
TEST(KRRegion, IntersectionOfTouchingBoundsIsEmptyWithZeroBounds)
{
    TKRRegion a, b;
    a.SetRect(TKRRect(0, 0, 10, 10));
    b.SetRect(TKRRect(10, 0, 20, 10));
    a.Intersect(b);
    EXPECT_TRUE(a.IsEmpty());
    TKRRect bounds;
    a.GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 0, 0));
    TKRRegion c;
    c.SetRect(TKRRect(0, 0, 10, 10));
    c.IntersectWithRect(TKRRect(3, -5, 30, 4));
    // Left is the larger of 0 and 3, top the larger of 0 and -5, right the smaller of 10 and 30,
    // bottom the smaller of 10 and 4.
    EXPECT_EQ(Rects(c), std::vector<TKRRect>{TKRRect(3, 0, 10, 4)});
}

TEST(KRRegion, PointAndRectTests)
{
    TKRRegion r;
    r.SetRect(TKRRect(0, 0, 10, 10));
    EXPECT_TRUE(KRPointInRegion(r.GetRecord(), 10, 10));
    EXPECT_FALSE(KRPointInRegion(r.GetRecord(), 11, 10));
    // Unlike points, rectangles that only touch the edge are out: {10, 0, 5, 5} starts where the
    // region ends. {-1, 0, 2, 2} has one column outside and one inside, so it is partial.
    struct Case {
        int x, y, w, h;
        KRRegionRectResult result;
    } cases[] = {
        {0, 0, 20, 10, KRRegionRectPart}, {2, 2, 3, 3, KRRegionRectIn},
        {10, 0, 5, 5, KRRegionRectOut},   {0, 0, 10, 10, KRRegionRectIn},
        {-1, 0, 2, 2, KRRegionRectPart},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KRTestRectInRegion(r.GetRecord(), c.x, c.y, c.w, c.h), c.result)
            << c.x << "," << c.y << "," << c.w << "," << c.h;
    TKRRegion empty;
    EXPECT_EQ(empty.TestRect(TKRRect(0, 0, 5, 5)), KRRegionRectOut);
    EXPECT_FALSE(KRPointInRegion(empty.GetRecord(), 0, 0));
}

TEST(KRRegion, Shrink)
{
    // Each amount applies to both sides: dx = 6 takes 12 from a width of 10 and leaves nothing,
    // while {-7, 2} widens to -7 to 17 and cuts the height to 2 to 8.
    struct Case {
        int16_t dx, dy;
        std::vector<TKRRect> result;
    } cases[] = {
        {1, 1, {TKRRect(1, 1, 9, 9)}},   {-1, -1, {TKRRect(-1, -1, 11, 11)}}, {6, 0, {}},
        {0, 0, {TKRRect(0, 0, 10, 10)}}, {-7, 2, {TKRRect(-7, 2, 17, 8)}},
    };
    for (const Case& c : cases) {
        TKRRegion r;
        r.SetRect(TKRRect(0, 0, 10, 10));
        KRShrinkRegion(r.GetRecord(), c.dx, c.dy);
        EXPECT_EQ(Rects(r), c.result) << c.dx << "," << c.dy;
    }
    // The largest growth (an amount of 65536 doubled steps) still ends.
    TKRRegion r;
    r.SetRect(TKRRect(0, 0, 10, 10));
    KRShrinkRegion(r.GetRecord(), -32768, 0);
    // 0 - 32768 and 10 + 32768. The right edge lies above the int16_t range of the amount, so
    // coordinates must be held wider than that.
    EXPECT_EQ(Rects(r), std::vector<TKRRect>{TKRRect(-32768, 0, 32778, 10)});
}

// The record needs three rectangles, as the rows 0 to 5 and 5 to 9 have different columns. The
// iterator joins the two at x 0 to 10, hands them out in the first one's place, and does not
// repeat the lower one.
TEST(KRRegion, IteratorMergesDownwards)
{
    TKRRegion r;
    r.UnionRect(TKRRect(0, 0, 10, 5));
    r.UnionRect(TKRRect(20, 0, 30, 5));
    r.UnionRect(TKRRect(0, 5, 10, 9));
    ASSERT_EQ(r.GetRecord()->count, 3);
    std::vector<TKRRect> seen;
    TKRRegionIterator it(&r, nullptr);
    for (const TKRRect* q = it.First(); it.More(); q = it.Next())
        seen.push_back(*q);
    const std::vector<TKRRect> expected{TKRRect(0, 0, 10, 9), TKRRect(20, 0, 30, 5)};
    EXPECT_EQ(seen, expected);
    // Reset walks again.
    it.Reset();
    seen.clear();
    for (const TKRRect* q = it.First(); it.More(); q = it.Next())
        seen.push_back(*q);
    EXPECT_EQ(seen, expected);
}

// The fallback rectangle stands in for a null region only. An empty region yields nothing even
// when a fallback is given, and with neither First returns null.
TEST(KRRegion, IteratorWithoutRectangles)
{
    TKRRegion empty;
    TKRRect fallback(1, 2, 3, 4);
    TKRRegionIterator onEmpty(&empty, &fallback);
    onEmpty.First();
    EXPECT_FALSE(onEmpty.More());

    TKRRegionIterator onNull(nullptr, &fallback);
    std::vector<TKRRect> seen;
    for (const TKRRect* q = onNull.First(); onNull.More(); q = onNull.Next()) {
        ASSERT_NE(q, nullptr);
        seen.push_back(*q);
    }
    EXPECT_EQ(seen, std::vector<TKRRect>{fallback});

    TKRRegionIterator nothing(nullptr, nullptr);
    EXPECT_EQ(nothing.First(), nullptr);
    EXPECT_FALSE(nothing.More());
}

TEST(KRRegion, EmptyRectanglesChangeNothing)
{
    TKRRegion r;
    r.SetRect(TKRRect(0, 0, 4, 4));
    // The right edge 5 lies left of 10, so the rectangle is empty and the union leaves the region
    // alone. SetRect with an empty rectangle, by contrast, clears the region.
    r.UnionRect(TKRRect(10, 10, 5, 20));
    EXPECT_EQ(Rects(r), std::vector<TKRRect>{TKRRect(0, 0, 4, 4)});
    r.SetRect(TKRRect(3, 3, 3, 9));
    EXPECT_TRUE(r.IsEmpty());
    r.SetRect(TKRRect(1, 1, 2, 2));
    r.MakeEmpty();
    EXPECT_TRUE(r.IsEmpty());
    // The nines show that a pop from an empty region writes a zero rectangle as well as returning
    // false.
    TKRRect out(9, 9, 9, 9);
    EXPECT_FALSE(KRPopRegionRect(r.GetRecord(), out));
    EXPECT_EQ(out, TKRRect(0, 0, 0, 0));
}

void CountRect(const TKRRect* rect, void* user) { *static_cast<int*>(user) += rect->GetArea(); }

TEST(KRRegion, ForEachRectVisitsEveryRectangle)
{
    TKRRegion r;
    r.UnionRect(TKRRect(0, 0, 10, 10));
    r.UnionRect(TKRRect(5, 5, 15, 15));
    int area = 0;
    r.ForEachRect(CountRect, &area);
    // 100 + 100 less the shared 5 by 5 corner. Visiting overlapping rectangles would give 200.
    EXPECT_EQ(area, 175);
}

} // namespace
