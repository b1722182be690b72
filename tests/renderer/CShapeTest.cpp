// Building shapes: the path builders, closing, the rectangle and oval records, clones,
// and what happens when records cannot be had.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CShape.h"
#include "KRMemMgrInternal.h"
#include "support/KRShapeTestSupport.h"

namespace {

// Drives CShape through its public builders and compares the stored knots, counts, capacities,
// flags and bounds with hand-worked values. A knot that starts a segment carries both of that
// segment's handles, so adding a point also rewrites the knot before it, and a closed path keeps a
// copy of its first knot just past count. The tests therefore read records[count] on closed shapes
// but stop at count - 1 on open ones. Several tests arm an allocation failure, make one call and
// disarm it before checking what survived.
CFixedPoint CShapeP(double x, double y) { return KRFixedAt(x, y); }

// Compares the kind as well as the three points, so a closing record counts as equal only if it is
// marked as a segment start like the first knot.
bool CShapeSame(const CCurvePoint& a, const CCurvePoint& b)
{
    return a.kind == b.kind && a.point.Equal(b.point) && a.outHandle.Equal(b.outHandle) &&
           a.inHandle.Equal(b.inHandle);
}

// Uses EXPECT rather than ASSERT, so one wrong knot reports its differing fields together. The
// index is used only to label the messages.
void ExpectKnot(const CCurvePoint& k, uint32_t kind, const CFixedPoint& point,
                const CFixedPoint& out, const CFixedPoint& in, int index)
{
    EXPECT_EQ(k.kind, kind) << index;
    EXPECT_TRUE(k.point.Equal(point)) << index;
    EXPECT_TRUE(k.outHandle.Equal(out)) << index;
    EXPECT_TRUE(k.inHandle.Equal(in)) << index;
}

TEST(CShape, ANewShapeHasTheDefaults)
{
    CShape s;
    EXPECT_EQ(s.records, nullptr);
    EXPECT_EQ(s.capacity, 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.flags, KRShapeOpen);
    EXPECT_EQ(s.lineStyle, 0);
    EXPECT_EQ(s.fillColor, 0u);
    EXPECT_EQ(s.strokeColor, 0u);
    EXPECT_EQ(s.strokeWidth, KRFixedOne);
    EXPECT_EQ(s.miterLimit, KRFixedOne);
    EXPECT_EQ(s.fillOpacity, KRFixedOne);
    EXPECT_EQ(s.strokeOpacity, KRFixedOne);
    EXPECT_TRUE(s.bounds.IsEmpty());
    // An empty rectangle has the largest int32_t as its left edge, unlike the rectangle of a
    // single point, whose left and right are equal.
    EXPECT_EQ(s.bounds.left, 0x7fffffff);
    EXPECT_TRUE(s.children.IsEmpty());
    // This asks about the shape's own link in its parent's list, which is separate from the
    // children list checked above.
    EXPECT_TRUE(s.IsEmpty()) << "linked to itself";
}

TEST(CShape, InitFreesWhatTheShapeHeldAndRestoresTheDefaults)
{
    CShape s;
    s.BeginPath();
    s.MoveTo(CShapeP(1, 1));
    s.LineTo(CShapeP(2, 2));
    s.flags |= KRShapeOutOfMemory | KRShapeStroked;
    s.strokeWidth = 5 * KRFixedOne;
    // The child passes to the parent here; the test never deletes it, so Init has to free it along
    // with the records.
    s.AddChild(new CShape);
    s.Init();
    EXPECT_EQ(s.records, nullptr);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.flags, KRShapeOpen);
    EXPECT_EQ(s.strokeWidth, KRFixedOne);
    EXPECT_TRUE(s.children.IsEmpty());
}

TEST(CShape, BuildersStoreStraightAndCurvedSegments)
{
    CShape s;
    s.BeginPath();
    // The open flag of a new shape is cleared here too and comes back only with the first knot, as
    // the check after MoveTo shows.
    EXPECT_EQ(s.flags, 0u) << "BeginPath keeps only outOfMemory";
    EXPECT_EQ(s.capacity, 30);
    s.MoveTo(CShapeP(1, 2));
    EXPECT_EQ(s.flags, KRShapeOpen);
    s.LineTo(CShapeP(5, 2));
    // The two control points go into the knot that is already last, (5, 2), as its out and in
    // handles. Only the end point (8, 8) becomes a new knot, with kind 0 because no segment starts
    // there yet.
    s.CurveTo(CShapeP(6, 3), CShapeP(7, 4), CShapeP(8, 8));
    ASSERT_EQ(s.count, 3);
    // A straight segment is stored with its out handle on its own point and its in handle on the
    // next point, here (1, 2) and (5, 2).
    ExpectKnot(s.records[0], KRCurveKindSegment, CShapeP(1, 2), CShapeP(1, 2), CShapeP(5, 2), 0);
    ExpectKnot(s.records[1], KRCurveKindSegment, CShapeP(5, 2), CShapeP(6, 3), CShapeP(7, 4), 1);
    ExpectKnot(s.records[2], 0, CShapeP(8, 8), CShapeP(8, 8), CShapeP(8, 8), 2);
}

TEST(CShape, RecordsGrowByThirtyKeepingTheKnots)
{
    CShape s;
    s.BeginPath();
    // No MoveTo comes first, so the first LineTo just places the starting knot. The array fills at
    // 30 and at 60 knots, and the 61st forces the third block, giving a capacity of 90.
    for (int i = 0; i < 61; ++i)
        s.LineTo(CShapeP(i, i % 3));
    EXPECT_EQ(s.count, 61);
    EXPECT_EQ(s.capacity, 90);
    EXPECT_EQ(s.flags & KRShapeOutOfMemory, 0u);
    for (int i = 0; i < 61; ++i)
        EXPECT_TRUE(s.records[i].point.Equal(CShapeP(i, i % 3))) << i;
    // Without BeginPath the first knot allocates too.
    CShape t;
    t.MoveTo(CShapeP(1, 1));
    EXPECT_EQ(t.capacity, 30);
    EXPECT_EQ(t.count, 1);
}

TEST(CShape, ClosePathDropsARepeatedEndOrAddsAStraightClosingSegment)
{
    struct TCase {
        const char* name;
        std::vector<CFixedPoint> points;
        // The expected count after closing. It equals the number of segments, since the closing
        // record is not counted.
        int16_t segments;
    };
    // Three sides result either way in the first two cases: the repeated (0, 0) becomes the
    // closing record, or a side from (4, 3) back to (0, 0) is added. The lone knot has no segment
    // and ends with count 0, while a point and its repeat keep one segment of zero length.
    const TCase cases[] = {
        {"end repeats the start", {CShapeP(0, 0), CShapeP(4, 0), CShapeP(4, 3), CShapeP(0, 0)}, 3},
        {"open end", {CShapeP(0, 0), CShapeP(4, 0), CShapeP(4, 3)}, 3},
        {"lone move-to", {CShapeP(2, 2)}, 0},
        {"a move-to and its repeat", {CShapeP(2, 2), CShapeP(2, 2)}, 1},
    };
    for (const TCase& c : cases) {
        CShape s;
        s.BeginPath();
        s.MoveTo(c.points[0]);
        for (size_t i = 1; i < c.points.size(); ++i)
            s.LineTo(c.points[i]);
        s.ClosePath();
        EXPECT_FALSE(s.IsOpen()) << c.name;
        ASSERT_EQ(s.count, c.segments) << c.name;
        // The spare part of the block of 30 is given back, leaving the counted knots and the
        // closing record.
        EXPECT_EQ(s.capacity, c.segments + 1) << c.name << ": trimmed";
        EXPECT_TRUE(CShapeSame(s.records[s.count], s.records[0])) << c.name;
        for (int16_t i = 0; i < s.count; ++i) {
            EXPECT_TRUE(s.records[i].StartsSegment()) << c.name << " " << i;
            // Every segment is straight and ends on the next knot.
            EXPECT_TRUE(s.records[i].outHandle.Equal(s.records[i].point)) << c.name << " " << i;
            // For the last segment i + 1 equals count, so this reads the closing record; that copy
            // is what lets a reader take a segment's end from the next record without wrapping
            // round.
            EXPECT_TRUE(s.records[i].inHandle.Equal(s.records[i + 1].point)) << c.name << " " << i;
        }
        // Closing again changes nothing.
        s.ClosePath();
        // A second close must not take the closing record for a new end and add or drop a segment.
        EXPECT_EQ(s.count, c.segments) << c.name;
    }
    CShape empty;
    empty.ClosePath();
    EXPECT_TRUE(empty.IsOpen()) << "nothing to close";
}

TEST(CShape, ClosingAFullArrayMakesRoomForTheClosingKnot)
{
    CShape s;
    s.BeginPath();
    // The last point is (29, 1), since 29 * 29 % 7 is 1, and so differs from the start (0, 0).
    // Closing must then add a segment, and with 30 of 30 records in use it needs a 31st.
    for (int i = 0; i < 30; ++i)
        s.LineTo(CShapeP(i, i * i % 7));
    ASSERT_EQ(s.capacity, 30);
    // EndPath closes the path just as ClosePath does, and the bounds are filled in once it
    // returns.
    s.EndPath();
    EXPECT_EQ(s.count, 30);
    EXPECT_EQ(s.capacity, 31);
    EXPECT_TRUE(CShapeSame(s.records[30], s.records[0]));
    EXPECT_FALSE(s.bounds.IsEmpty());
}

TEST(CShape, APathStopsBeforeItsSixteenBitCountsWrap)
{
    CShape s;
    s.BeginPath();
    // Growth by 30 reaches 32760 records; one more full step would give 32790, beyond the int16_t
    // limit of 32767, so the last step is cut to 32767. The loop asks for more knots than that, so
    // the final calls are refused.
    for (int i = 0; i < 32768; ++i)
        s.LineTo(CShapeP(i % 1000, i / 1000));
    EXPECT_EQ(s.count, KRShapeMaxKnots);
    EXPECT_EQ(s.capacity, 32767);
    EXPECT_NE(s.flags & KRShapeOutOfMemory, 0u);
    // The last knot taken is still the path's end; nothing moved it.
    const CCurvePoint& last = s.records[KRShapeMaxKnots - 1];
    // A refused LineTo must not mark the old end as a segment start, or the path would hold a
    // segment with no end knot.
    EXPECT_EQ(last.kind, 0u);
    EXPECT_TRUE(
        last.point.Equal(CShapeP((KRShapeMaxKnots - 1) % 1000, (KRShapeMaxKnots - 1) / 1000)));
    // Once the path is full the other two builders are refused as well, and the count stays where
    // it was.
    s.CurveTo(CShapeP(1, 1), CShapeP(2, 2), CShapeP(3, 3));
    s.MoveTo(CShapeP(4, 4));
    EXPECT_EQ(s.count, KRShapeMaxKnots);
    // The full path still closes: its count + 1 records fit.
    s.ClosePath();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.count, KRShapeMaxKnots);
    EXPECT_EQ(s.capacity, 32767);
    EXPECT_TRUE(CShapeSame(s.records[s.count], s.records[0]));
}

TEST(CShape, AFailedAllocationSetsOutOfMemoryAndKeepsThePath)
{
    // The first allocation.
    CShape a;
    // Argument 1 makes the next counted allocation fail, which is the one BeginPath makes for the
    // first block.
    KRMemFailAllocationAt(1);
    a.BeginPath();
    KRMemStopFailingAllocations();
    EXPECT_NE(a.flags & KRShapeOutOfMemory, 0u);
    EXPECT_EQ(a.records, nullptr);
    // Memory is available again by now, so this refusal comes from the outOfMemory flag that
    // BeginPath left set.
    a.MoveTo(CShapeP(1, 1));
    EXPECT_EQ(a.count, 0) << "refused";

    // Growing: the knots so far stay.
    CShape b;
    b.BeginPath();
    for (int i = 0; i < 30; ++i)
        b.LineTo(CShapeP(i, 0));
    // All 30 records are taken, so the next LineTo must grow the array and meets the armed
    // failure.
    KRMemFailAllocationAt(1);
    b.LineTo(CShapeP(99, 99));
    KRMemStopFailingAllocations();
    EXPECT_NE(b.flags & KRShapeOutOfMemory, 0u);
    EXPECT_EQ(b.count, 30);
    EXPECT_EQ(b.records[29].kind, 0u) << "the last knot was not touched";
    // The growth would succeed this time, but the flag keeps refusing, so a path with a knot
    // missing in its middle can never arise.
    b.LineTo(CShapeP(100, 100));
    EXPECT_EQ(b.count, 30) << "stays refused";

    // Closing a full array: without the closing record the path stays open.
    CShape c;
    c.BeginPath();
    // The end (29, 1) differs from the start (0, 0), so closing cannot reuse the last knot and has
    // to ask for a 31st record.
    for (int i = 0; i < 30; ++i)
        c.LineTo(CShapeP(i, i % 2));
    KRMemFailAllocationAt(1);
    c.ClosePath();
    KRMemStopFailingAllocations();
    EXPECT_TRUE(c.IsOpen());
    EXPECT_EQ(c.count, 30);
    EXPECT_EQ(c.records[29].kind, 0u);
    EXPECT_NE(c.flags & KRShapeOutOfMemory, 0u);
}

TEST(CShape, SetRectMakesFiveStraightRecords)
{
    CShape s;
    // CFixedRect takes left, top, right, bottom, here 1, 2, 7, 5.
    const CFixedRect r(CShapeP(1, 2).x, CShapeP(1, 2).y, CShapeP(7, 5).x, CShapeP(7, 5).y);
    s.SetRect(r);
    ASSERT_EQ(s.count, 4);
    // Clockwise on a screen whose y grows downwards, from the top left. The start is listed again
    // because it is where the in handle of the fourth side lies.
    const CFixedPoint corners[5] = {CShapeP(1, 2), CShapeP(7, 2), CShapeP(7, 5), CShapeP(1, 5),
                                    CShapeP(1, 2)};
    for (int i = 0; i < 4; ++i)
        ExpectKnot(s.records[i], KRCurveKindSegment, corners[i], corners[i], corners[i + 1], i);
    EXPECT_TRUE(CShapeSame(s.records[4], s.records[0]));
    EXPECT_EQ(s.flags, 0u) << "closed";
    EXPECT_EQ(s.bounds.left, r.left);
    EXPECT_EQ(s.bounds.bottom, r.bottom);
    // Only the open flag goes; the others stay as they were.
    CShape marked;
    marked.flags = KRShapeOpen | KRShapeEvenOdd | KRShapeStroked;
    marked.SetRect(r);
    EXPECT_EQ(marked.flags, KRShapeEvenOdd | KRShapeStroked);
}

TEST(CShape, SetOvalPutsHandlesOnTheLinesToTheCorners)
{
    CShape s;
    // The odd last unit of the bottom makes its half inexact: 204801 / 2 is 102400.5, kept as
    // 102400, which is 0x19000.
    const CFixedRect r(0, 0, 0x64000, 0x32001); // 6.25 x 3.125...
    s.SetOval(r);
    ASSERT_EQ(s.count, 4);
    const int32_t cx = 0x32000, cy = 0x19000; // truncated halves
    // Laid out bottom centre, right middle, top centre, left middle, then turned
    // clockwise: left middle, top centre, right middle, bottom centre.
    const CFixedPoint knots[4] = {{0, cy}, {cx, 0}, {r.right, cy}, {cx, r.bottom}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s.records[i].point.Equal(knots[i])) << i;
    // The segment between the bottom centre and the right middle bends towards the
    // bottom-right corner: trunc(29374 k / 65536) + trunc(36162 c / 65536), the two
    // products truncated apart. Turned, it runs from the right middle (segment 2).
    const int32_t bottomX = int32_t(29374LL * cx / 65536 + 36162LL * r.right / 65536);
    // Knot and corner share this y and the weights add up to 65536, so an exact sum would be
    // r.bottom. Truncated apart, the products are 91794 and 113006, which make 204800 instead of
    // 204801.
    const int32_t bottomY = int32_t(29374LL * r.bottom / 65536 + 36162LL * r.bottom / 65536);
    EXPECT_EQ(s.records[2].inHandle.x, bottomX);
    EXPECT_EQ(s.records[2].inHandle.y, bottomY);
    EXPECT_EQ(bottomY, r.bottom - 1) << "the separate truncations lose a unit here";
    // The same loss occurs across: 183587 + 226012 is 409599, one unit short of the right edge at
    // 409600.
    const int32_t rightX = int32_t(29374LL * r.right / 65536 + 36162LL * r.right / 65536);
    const int32_t rightY = int32_t(29374LL * cy / 65536 + 36162LL * r.bottom / 65536);
    // Turning the path round swaps the handles of a segment, so the one near the right middle is
    // now the out handle and the one near the bottom centre the in handle.
    EXPECT_EQ(s.records[2].outHandle.x, rightX);
    EXPECT_EQ(s.records[2].outHandle.y, rightY);
    EXPECT_TRUE(CShapeSame(s.records[4], s.records[0]));
    // The flattened curve stays within the rectangle.
    EXPECT_GE(s.bounds.left, r.left);
    EXPECT_LE(s.bounds.right, r.right);
    EXPECT_GE(s.bounds.top, r.top);
    EXPECT_LE(s.bounds.bottom, r.bottom);
}

TEST(CShape, SetOvalClosesTheShapeAndTurnsItClockwise)
{
    const CFixedRect r(0, 0, 40 * KRFixedOne, 20 * KRFixedOne);
    CShape fresh; // marked open until the oval closes it: turned like a closed one
    fresh.SetOval(r);
    EXPECT_FALSE(fresh.IsOpen());
    EXPECT_EQ(fresh.GetOrientation(), 0);
    CShape unmarked;
    unmarked.flags = 0;
    unmarked.SetOval(r);
    // Runs to 5 so that the closing record is compared too.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(CShapeSame(fresh.records[i], unmarked.records[i])) << i;
    CShape marked;
    marked.flags = KRShapeOpen | KRShapeEvenOdd;
    marked.SetOval(r);
    EXPECT_EQ(marked.flags, KRShapeEvenOdd);

    CShape closed;
    closed.flags = 0;
    closed.SetOval(r);
    EXPECT_EQ(closed.GetOrientation(), 0);
    // SetRect lays its corners out clockwise, so its result fixes what orientation 0 means for the
    // ovals above.
    CShape rect;
    rect.flags = 0;
    rect.SetRect(r);
    EXPECT_EQ(rect.GetOrientation(), 0) << "the same as the rectangle";
    EXPECT_TRUE(CShapeSame(closed.records[4], closed.records[0]));
}

TEST(CShape, SetDegenerateQuadIsFiveZeroKnotsClosed)
{
    CShape s;
    s.SetDegenerateQuad();
    ASSERT_EQ(s.count, 4);
    EXPECT_FALSE(s.IsOpen());
    for (int i = 0; i < 5; ++i)
        ExpectKnot(s.records[i], KRCurveKindSegment, CShapeP(0, 0), CShapeP(0, 0), CShapeP(0, 0),
                   i);
    // Zero bounds are a real rectangle at the origin, not the empty one, whose left is 0x7fffffff.
    EXPECT_EQ(s.bounds.left, 0);
    EXPECT_EQ(s.bounds.right, 0);
}

// Returns a shape on the heap that the caller must delete or hand to AddChild. EndPath supplies
// the third side, so count is 3 and the path is closed.
CShape* Triangle(double x, double y)
{
    CShape* s = new CShape;
    s->BeginPath();
    s->MoveTo(CShapeP(x, y));
    s->LineTo(CShapeP(x + 4, y));
    s->LineTo(CShapeP(x, y + 3));
    s->EndPath();
    return s;
}

// Uses the whole part of the first knot's x as a label for each child, so the order of the list
// can be compared. The list is circular and ends on reaching its own head again. Every child must
// have at least one record.
std::vector<int32_t> ChildLefts(const CShape& s)
{
    std::vector<int32_t> lefts;
    for (CQueue* q = s.children.First(); q != &s.children; q = q->next)
        lefts.push_back(CShape::FromLink(q)->records[0].point.x >> 16);
    return lefts;
}

TEST(CShape, ACloneOutlivesItsSourceWithItsChildrenInOrder)
{
    CShape* source = Triangle(0, 0);
    source->fillColor = 0xFF102030;
    source->lineStyle = 0x21;
    source->strokeWidth = 3 * KRFixedOne;
    source->flags |= KRShapeStroked;
    for (int i = 1; i <= 3; ++i)
        source->AddChild(Triangle(10 * i, 0));
    // A child of a child, to show that Clone goes down more than one level.
    CShape::FromLink(source->children.First())->AddChild(Triangle(100, 0));

    CShape* copy = source->Clone();
    ASSERT_NE(copy, nullptr);
    // Takes count + 1 records so that the closing one is compared as well. This copy and the
    // bounds are needed because the source is deleted before the checks.
    const std::vector<CCurvePoint> before(source->records, source->records + source->count + 1);
    const CFixedRect bounds = source->bounds;
    delete source;

    EXPECT_EQ(copy->fillColor, 0xFF102030u);
    EXPECT_EQ(copy->lineStyle, 0x21);
    EXPECT_EQ(copy->strokeWidth, 3 * KRFixedOne);
    EXPECT_EQ(copy->flags, KRShapeStroked);
    EXPECT_EQ(copy->bounds.left, bounds.left);
    EXPECT_EQ(copy->bounds.right, bounds.right);
    ASSERT_EQ(copy->count, 3);
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(CShapeSame(copy->records[i], before[i])) << i;
    EXPECT_EQ(ChildLefts(*copy), std::vector<int32_t>({10, 20, 30}));
    EXPECT_EQ(ChildLefts(*CShape::FromLink(copy->children.First())), std::vector<int32_t>({100}));
    delete copy;

    // A shape with no records must clone to one with none; a null result would mean failure, not
    // emptiness.
    CShape bare;
    bare.strokeWidth = 7;
    CShape* bareCopy = bare.Clone();
    ASSERT_NE(bareCopy, nullptr);
    EXPECT_EQ(bareCopy->records, nullptr);
    EXPECT_EQ(bareCopy->capacity, 0);
    EXPECT_EQ(bareCopy->strokeWidth, 7);
    delete bareCopy;
}

TEST(CShape, ACloneThatCannotBeMadeWhollyIsNull)
{
    CShape source;
    source.BeginPath();
    source.MoveTo(CShapeP(0, 0));
    source.LineTo(CShapeP(5, 5));
    source.AddChild(Triangle(10, 0));
    source.AddChild(Triangle(20, 0));
    // Argument 0 lets everything succeed and only counts, which tells the loop below how many
    // allocations there are to refuse.
    KRMemFailAllocationAt(0);
    CShape* whole = source.Clone();
    const uint32_t allocations = KRMemCountedAllocations();
    KRMemStopFailingAllocations();
    ASSERT_NE(whole, nullptr);
    delete whole;
    ASSERT_EQ(allocations, 6u) << "three shapes and their records";
    // Refuses each of the six in turn, so the failure falls on the root, on its records, and on a
    // child after other parts were already made. Whichever it is, the result must be null and not
    // a partial copy.
    for (uint32_t nth = 1; nth <= allocations; ++nth) {
        KRMemFailAllocationAt(nth);
        CShape* copy = source.Clone();
        KRMemStopFailingAllocations();
        EXPECT_EQ(copy, nullptr) << nth;
        // Deleting null does nothing; this matters only when the expectation above has failed and
        // a copy came back.
        delete copy;
    }
    EXPECT_EQ(ChildLefts(source), std::vector<int32_t>({10, 20}));
}

} // namespace
