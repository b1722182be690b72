/*
 * Exercises a point polygon that keeps its data in one fixed-size record. MoveTo discards earlier
 * points and starts again with one, and LineTo appends a point and widens the bounds. Once the
 * polygon reaches its maximum, LineTo leaves both the points and the bounds alone. The tests read
 * results through the accessors and, for the header, straight from memory.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KRException.h"
#include "KRPolygon.h"

namespace {

// Steps back five 32-bit words from the first point to reach the header. The size word is 10 plus
// 4 per point, so 14 for one point and 18 for two. The view borrows the polygon's memory and must
// not outlive it.
struct RecordView {
    const int32_t* words;
    explicit RecordView(const TKRPolygon& p)
        : words(reinterpret_cast<const int32_t*>(p.GetPoints()) - 5)
    {
    }
    int32_t size() const { return words[0]; }
};

TEST(KRPolygon, MoveToAndLineToKeepSizeAndBounds)
{
    TKRPolygon p;
    EXPECT_EQ(p.GetPointCount(), 0);
    p.MoveTo(3, 4);
    EXPECT_EQ(p.GetPointCount(), 1);
    RecordView record(p);
    EXPECT_EQ(record.size(), 14);
    // Record order: size, top, left, bottom, right.
    EXPECT_EQ(record.words[1], 4);
    EXPECT_EQ(record.words[2], 3);
    EXPECT_EQ(record.words[3], 4);
    EXPECT_EQ(record.words[4], 3);
    EXPECT_EQ(p.GetPoints()[0], TKRPoint(3, 4));
    TKRRect b;
    p.GetBounds(b);
    EXPECT_EQ(b, TKRRect(3, 4, 3, 4));

    p.LineTo(-5, 10);
    EXPECT_EQ(p.GetPointCount(), 2);
    EXPECT_EQ(record.size(), 18);
    p.GetBounds(b);
    EXPECT_EQ(b, TKRRect(-5, 4, 3, 10));
    EXPECT_EQ(p.GetPoints()[1], TKRPoint(-5, 10));

    p.MoveTo(100, 200);
    EXPECT_EQ(p.GetPointCount(), 1);
    p.GetBounds(b);
    EXPECT_EQ(b, TKRRect(100, 200, 100, 200));
}

TEST(KRPolygon, FullPolygonDropsFurtherPoints)
{
    TKRPolygon small(4);
    small.MoveTo(0, 0);
    small.LineTo(10, 0);
    small.LineTo(10, 10);
    small.LineTo(0, 0);
    EXPECT_EQ(small.GetPointCount(), 4);
    // The dropped point must not widen the bounds either, or they would start at -50.
    small.LineTo(-50, -50);
    EXPECT_EQ(small.GetPointCount(), 4);
    TKRRect b;
    small.GetBounds(b);
    EXPECT_EQ(b, TKRRect(0, 0, 10, 10));

    TKRPolygon big;
    big.MoveTo(0, 0);
    for (int i = 1; i < 8000; ++i)
        big.LineTo(i, -i);
    EXPECT_EQ(big.GetPointCount(), 8000);
    big.LineTo(9999, 9999);
    EXPECT_EQ(big.GetPointCount(), 8000);
    EXPECT_EQ(big.GetPoints()[7999], TKRPoint(7999, -7999));
    big.GetBounds(b);
    EXPECT_EQ(b, TKRRect(0, -7999, 7999, 0));
}

// The record always holds 8000 points: a larger maximum would let LineTo write past it.
TEST(KRPolygon, MaximumBeyondTheRecordIsRefused)
{
    for (uint16_t max : {uint16_t(8001), uint16_t(9000), uint16_t(65535)}) {
        try {
            TKRPolygon p(max);
            ADD_FAILURE() << "accepted " << max;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        }
    }
    TKRPolygon edge(8000);
    edge.MoveTo(1, 1);
    // One point is already in, so 7999 of these 8100 fit.
    for (int i = 0; i < 8100; ++i)
        edge.LineTo(i, i);
    EXPECT_EQ(edge.GetPointCount(), 8000);
}

TEST(KRPolygon, CloneCopiesPointsAndPositions)
{
    TKRPolygon p(10);
    p.MoveTo(1, 2);
    p.LineTo(3, -4);
    p.LineTo(-5, 6);
    std::unique_ptr<TKRPolygon> c(p.Clone());
    ASSERT_EQ(c->GetPointCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c->GetPoints()[i], p.GetPoints()[i]);
    TKRRect a, b;
    p.GetBounds(a);
    c->GetBounds(b);
    EXPECT_EQ(a, b);
    // Same write position and end as the source: room for seven more points.
    for (int i = 0; i < 10; ++i)
        c->LineTo(i, i);
    EXPECT_EQ(c->GetPointCount(), 10);
    EXPECT_EQ(c->GetPoints()[3], TKRPoint(0, 0));
    // The clone has its own record: filling it up leaves the source at three points.
    EXPECT_EQ(p.GetPointCount(), 3);
}

} // namespace
