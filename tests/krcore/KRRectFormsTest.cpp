/*
 * Runs one set of typed tests on TKRRect and TKRFloatRect, so a change that makes the two disagree
 * on an edge rule fails for one type only. TForm supplies the point type, number type and
 * union-start constants; the helpers use it to turn integer table rows into rectangles and points
 * and to compare edges. The typed cases cover corner ordering, intersection, union, point growth,
 * containment, pinning and scaling. Two plain tests at the end hold what cannot be shared: integer
 * wrapping and NaN edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "KRRect.h"

// The edge operations the integer and the float rectangles share, run on both forms
// from one table of cases whose values every form holds exactly.
namespace {

template <class R> struct TForm;
template <> struct TForm<TKRRect> {
    using Point = TKRPoint;
    using Value = int32_t;
    // The low edges start at the large value and the high edges at the small one, so the names
    // tell which edges take the constant, not how big it is.
    static constexpr Value kLow = KRRectUnionStartLow;
    static constexpr Value kHigh = KRRectUnionStartHigh;
};
template <> struct TForm<TKRFloatRect> {
    using Point = TKRFloatPoint;
    using Value = float;
    static constexpr Value kLow = KRFloatRectUnionStartLow;
    static constexpr Value kHigh = KRFloatRectUnionStartHigh;
};

struct TEdges {
    int32_t l, t, r, b;
};

template <class R> R Make(const TEdges& e)
{
    using V = typename TForm<R>::Value;
    // Table values are small whole numbers, which a float holds exactly; this is why the helpers
    // can compare with EXPECT_EQ and no tolerance. A row with a fraction or a very large number
    // would break that.
    return R(static_cast<V>(e.l), static_cast<V>(e.t), static_cast<V>(e.r), static_cast<V>(e.b));
}

template <class R> typename TForm<R>::Point MakePoint(int32_t x, int32_t y)
{
    using V = typename TForm<R>::Value;
    return typename TForm<R>::Point(static_cast<V>(x), static_cast<V>(y));
}

template <class R> void ExpectEdges(const R& r, const TEdges& e, const char* what)
{
    using V = typename TForm<R>::Value;
    EXPECT_EQ(r.left, static_cast<V>(e.l)) << what;
    EXPECT_EQ(r.top, static_cast<V>(e.t)) << what;
    EXPECT_EQ(r.right, static_cast<V>(e.r)) << what;
    EXPECT_EQ(r.bottom, static_cast<V>(e.b)) << what;
}

// The expected state is inverted on purpose: left and top hold kLow, right and bottom kHigh, so
// the first union or point replaces all four edges.
template <class R> void ExpectUnionStart(const R& r, const char* what)
{
    EXPECT_EQ(r.left, TForm<R>::kLow) << what;
    EXPECT_EQ(r.top, TForm<R>::kLow) << what;
    EXPECT_EQ(r.right, TForm<R>::kHigh) << what;
    EXPECT_EQ(r.bottom, TForm<R>::kHigh) << what;
}

template <class R> class RectForms : public ::testing::Test {
};
using TRectTypes = ::testing::Types<TKRRect, TKRFloatRect>;
TYPED_TEST_SUITE(RectForms, TRectTypes);

TYPED_TEST(RectForms, SetFromCornersOrdersEachAxis)
{
    struct Case {
        int32_t ax, ay, bx, by;
        TEdges out;
    } cases[] = {
        {1, 2, 5, 7, {1, 2, 5, 7}}, {5, 7, 1, 2, {1, 2, 5, 7}},         {5, 2, 1, 7, {1, 2, 5, 7}},
        {1, 7, 5, 2, {1, 2, 5, 7}}, {-3, -3, -3, -3, {-3, -3, -3, -3}},
    };
    for (const Case& c : cases) {
        // The starting edges of 9 occur in no expected row, so an edge that SetFromCorners left
        // unwritten would show.
        TypeParam r = Make<TypeParam>({9, 9, 9, 9});
        r.SetFromCorners(MakePoint<TypeParam>(c.ax, c.ay), MakePoint<TypeParam>(c.bx, c.by));
        ExpectEdges(r, c.out, "corners");
    }
}

TYPED_TEST(RectForms, IntersectTable)
{
    struct Case {
        TEdges a, b;
        // Picks what a failed intersection leaves behind: all zeros when true, the union start
        // when false. It has no effect on the return value.
        bool zeroWhenEmpty;
        bool result;
        TEdges out; // unused where the result is the union start
        bool unionStart;
    } cases[] = {
        {{0, 0, 10, 10}, {5, -5, 15, 5}, true, true, {5, 0, 10, 5}, false},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, false, true, {2, 3, 4, 5}, false},
        {{2, 3, 4, 5}, {0, 0, 10, 10}, false, true, {2, 3, 4, 5}, false},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true, false, {0, 0, 0, 0}, false},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, false, {}, true},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, false, {}, true},
        // An empty receiver is reset whatever other is.
        {{5, 5, 5, 9}, {0, 0, 100, 100}, true, false, {0, 0, 0, 0}, false},
        {{5, 5, 5, 9}, {0, 0, 100, 100}, false, false, {}, true},
        {{0, 9, 4, 1}, {0, 0, 100, 100}, true, false, {0, 0, 0, 0}, false},
    };
    // In the first row the larger low edges and the smaller high edges win: left max(0, 5) = 5,
    // top max(0, -5) = 0, right min(10, 15) = 10, bottom min(10, 5) = 5. Sharing only the edge x =
    // 10 gives zero width, which counts as no intersection.
    for (const Case& c : cases) {
        TypeParam r = Make<TypeParam>(c.a);
        EXPECT_EQ(r.Intersect(Make<TypeParam>(c.b), c.zeroWhenEmpty), c.result)
            << c.a.l << "," << c.a.t << "," << c.a.r << "," << c.a.b;
        if (c.unionStart)
            ExpectUnionStart(r, "intersect");
        else
            ExpectEdges(r, c.out, "intersect");
    }
}

TYPED_TEST(RectForms, UnionTable)
{
    struct Case {
        TEdges a, b, out;
    } cases[] = {
        {{0, 0, 5, 5}, {2, 2, 8, 9}, {0, 0, 8, 9}},
        {{0, 0, 5, 5}, {-3, 1, 2, 4}, {-3, 0, 5, 5}},
        {{0, 0, 5, 5}, {1, -4, 3, 6}, {0, -4, 5, 6}},
        // No emptiness test: an empty or inverted other still widens.
        {{0, 0, 5, 5}, {9, 9, 1, 1}, {0, 0, 5, 5}},
        {{0, 0, 5, 5}, {-9, -9, 20, -20}, {-9, -9, 20, 5}},
    };
    // Each edge is widened on its own. With other {-9, -9, 20, -20} left, top and right move, but
    // bottom stays max(5, -20) = 5.
    for (const Case& c : cases) {
        TypeParam r = Make<TypeParam>(c.a);
        r.Union(Make<TypeParam>(c.b));
        ExpectEdges(r, c.out, "union");
    }
    TypeParam u = Make<TypeParam>({1, 2, 3, 4});
    u.SetUnionStart();
    ExpectUnionStart(u, "start");
    EXPECT_TRUE(u.IsEmpty());
    // The union start acts as the neutral element: min(start, -5) = -5 and max(start, 7) = 7, so
    // the result is other itself.
    u.Union(Make<TypeParam>({-5, 6, 7, 8}));
    ExpectEdges(u, {-5, 6, 7, 8}, "union with the start");
    u.SetEmpty();
    ExpectEdges(u, {0, 0, 0, 0}, "empty");
}

TYPED_TEST(RectForms, AddPointTable)
{
    struct Case {
        TEdges a;
        int32_t x, y;
        TEdges out;
    } cases[] = {
        {{0, 0, 10, 10}, 20, 5, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, -2, -3, {-2, -3, 10, 10}},
        {{0, 0, 10, 10}, 4, 4, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, 10, 10, {0, 0, 10, 10}},
        // On an inverted receiver both tests of each axis hit.
        {{5, 5, 0, 0}, 3, 3, {3, 3, 3, 3}},
    };
    // In the inverted row 3 is below left 5 and also above right 0, so both edges become 3.
    // Skipping the high test once the low one has hit would leave right at 0.
    for (const Case& c : cases) {
        TypeParam r = Make<TypeParam>(c.a);
        r.AddPoint(MakePoint<TypeParam>(c.x, c.y));
        ExpectEdges(r, c.out, "add point");
    }
    TypeParam u = Make<TypeParam>({0, 0, 0, 0});
    u.SetUnionStart();
    u.AddPoint(MakePoint<TypeParam>(4, 9));
    // One point gives a rectangle of zero width and height, which still counts as empty; it has a
    // position but no area.
    ExpectEdges(u, {4, 9, 4, 9}, "first point");
}

TYPED_TEST(RectForms, ContainsAndIntersectsTable)
{
    struct PointCase {
        int32_t x, y;
        bool inside;
    } points[] = {
        {0, 0, true},   {9, 9, true},   {10, 5, false}, {5, 10, false},
        {-1, 5, false}, {5, -1, false}, {5, 5, true},
    };
    // Left and top belong to the rectangle, right and bottom do not: 0 and 9 are inside, 10 is
    // outside.
    const TypeParam r = Make<TypeParam>({0, 0, 10, 10});
    for (const PointCase& c : points)
        EXPECT_EQ(r.Contains(MakePoint<TypeParam>(c.x, c.y)), c.inside) << c.x << "," << c.y;

    // No emptiness test: a zero-size other inside counts.
    struct RectCase {
        TEdges b;
        bool hits;
    } rects[] = {
        {{10, 0, 20, 10}, false}, {{0, 10, 10, 20}, false}, {{9, 9, 20, 20}, true},
        {{-5, -5, 1, 1}, true},   {{2, 2, 3, 3}, true},     {{-5, -5, 0, 0}, false},
        {{-5, 2, 15, 3}, true},   {{5, 5, 5, 5}, true},
    };
    // Only strict edge comparisons decide, so {5, 5, 5, 5} hits because 5 < 10 and 0 < 5, while
    // {-5, -5, 0, 0} merely touches the corner and misses. Intersect is stricter, since it rejects
    // an empty receiver.
    for (const RectCase& c : rects) {
        const TypeParam o = Make<TypeParam>(c.b);
        EXPECT_EQ(r.Intersects(o), c.hits) << c.b.l << "," << c.b.t << "," << c.b.r << "," << c.b.b;
        EXPECT_EQ(o.Intersects(r), c.hits) << "reversed";
    }
}

TYPED_TEST(RectForms, PinPointTable)
{
    struct Case {
        TEdges a;
        int32_t x, y, ox, oy;
    } cases[] = {
        {{0, 0, 10, 10}, 4, 5, 4, 5},
        {{0, 0, 10, 10}, -4, 30, 0, 9},
        {{0, 0, 10, 10}, 12, -1, 9, 0},
        {{0, 0, 10, 10}, 10, 10, 9, 9},
        // Empty: the second step wins and the point lies left of left.
        {{10, 10, 10, 10}, 0, 0, 9, 9},
        {{10, 10, 5, 5}, 20, 20, 4, 4},
    };
    // A coordinate is first raised to left, then brought down to right - 1 if it is not below
    // right. For {10, 10, 10, 10} and 0 that gives 10, then 9; the opposite order would end at 10.
    for (const Case& c : cases) {
        using P = typename TForm<TypeParam>::Point;
        P out = MakePoint<TypeParam>(77, 77);
        // The answer refers to the caller's point and not to the temporary rectangle, so it stays
        // valid after this statement.
        P& answer = Make<TypeParam>(c.a).PinPoint(MakePoint<TypeParam>(c.x, c.y), out);
        EXPECT_EQ(&answer, &out);
        using V = typename TForm<TypeParam>::Value;
        EXPECT_EQ(out.x, static_cast<V>(c.ox)) << c.x << "," << c.y;
        EXPECT_EQ(out.y, static_cast<V>(c.oy)) << c.x << "," << c.y;
    }
}

TYPED_TEST(RectForms, ScaleToLongerSideTable)
{
    struct Case {
        TEdges a, o, out;
    } cases[] = {
        {{50, 50, 150, 100}, {0, 0, 10, 20}, {25, -25, 75, 75}},
        {{0, 0, 100, 60}, {0, 0, 50, 10}, {0, 20, 100, 40}},
        {{0, 0, 60, 60}, {3, 3, 33, 18}, {0, 15, 60, 45}},
        {{0, 0, 80, 40}, {0, 0, 10, 40}, {30, -20, 50, 60}},
    };
    // Other is scaled until its longer side equals the receiver's longer side, then centred on
    // half the receiver's size, measured from the origin. Third row: 60 / 30 = 2 turns 30 x 15
    // into 60 x 30 around (30, 30), giving {0, 15, 60, 45}; other's own offset of 3 plays no part.
    for (const Case& c : cases) {
        TypeParam r = Make<TypeParam>(c.a);
        r.ScaleToLongerSide(Make<TypeParam>(c.o));
        ExpectEdges(r, c.out, "scale to longer side");
    }
}

// What only one form shows: wrapping at the integer limits, unordered NaN edges.
TEST(RectForms, IntegerPinPointWrapsBelowTheLowestBottom)
{
    TKRPoint out;
    // With right at the lowest int32, 0 is not below right, so the result is right - 1, which
    // wraps to the highest int32. A plain minimum of 0 and that wrapped value would give 0
    // instead.
    const int32_t low = std::numeric_limits<int32_t>::min();
    TKRRect(low, low, low, low).PinPoint(TKRPoint(0, 0), out);
    EXPECT_EQ(out.x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(out.y, std::numeric_limits<int32_t>::max());
}

TEST(RectForms, FloatNaNEdgesAreNeverTaken)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TKRFloatRect u(0, 0, 5, 5);
    u.Union(TKRFloatRect(nan, nan, nan, nan));
    EXPECT_EQ(u.left, 0.0f);
    EXPECT_EQ(u.bottom, 5.0f);
    u.AddPoint(TKRFloatPoint(nan, nan));
    EXPECT_EQ(u.right, 5.0f);
    EXPECT_EQ(u.top, 0.0f);
    EXPECT_FALSE(u.Contains(TKRFloatPoint(nan, 1)));
    EXPECT_FALSE(u.Intersects(TKRFloatRect(nan, 0, 1, 1)));
    // Every comparison with NaN is false, so no edge of other replaces one of the receiver's. The
    // receiver stays {0, 0, 5, 5}, is not empty, and the call reports success.
    EXPECT_TRUE(u.Intersect(TKRFloatRect(nan, nan, nan, nan), true));
    EXPECT_EQ(u.left, 0.0f);
    EXPECT_EQ(u.right, 5.0f);
    TKRFloatPoint p;
    u.PinPoint(TKRFloatPoint(nan, 2), p);
    EXPECT_EQ(p.x, 0.0f); // nan > left is false: left is taken
    EXPECT_EQ(p.y, 2.0f);
}

} // namespace
