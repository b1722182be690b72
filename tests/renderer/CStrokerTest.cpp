// The stroker's edges, as a recording converter sees them and as the exact converter
// renders them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CBezierFlattener.h"
#include "CScanConverter.h"
#include "CShape.h"
#include "CStroker.h"
#include "KRMemMgrInternal.h"
#include "support/KREdgeRecorder.h"
#include "support/KRGuardedPage.h"
#include "support/KRScanConverterTestSupport.h"
#include "support/KRShapeTestSupport.h"

namespace {

// Strokes small shapes and checks the edges that come out, either recorded one by one or rendered
// to pixel coverage. Recorded edges are compared exactly where the coordinates can be worked out
// by hand, and otherwise by signed area, edge count, chosen points and whether they close into
// loops. Rendered strokes are compared pixel by pixel or by total area, with 0x10000 as a fully
// covered pixel. Both routes hand the stroker a target, a shared flattener, a shape, a matrix and
// a device rectangle. The stroke settings must be on the shape before Stroke is called.
constexpr double kCStrokerPi = 3.14159265358979323846;

CFixedPoint CStrokerP(double x, double y) { return KRFixedAt(x, y); }

// Takes whole pixels and gives the edge in 16.16 units. The direction is kept, so an edge from a
// to b does not equal one from b to a.
KRRecordedEdge E(double x1, double y1, double x2, double y2)
{
    const CFixedPoint a = CStrokerP(x1, y1), b = CStrokerP(x2, y2);
    return {a.x, a.y, b.x, b.y};
}

CFixedMatrix Identity()
{
    CFixedMatrix m;
    m.SetIdentity();
    return m;
}

// Device rectangles are built top, left, bottom, right.
const CPixelRect kDevice(0, 0, 200, 200);

// The defaults give a butt cap, a miter join and a limit of 1.0, at which a right angle is
// bevelled; a test that wants sharp corners has to raise the limit.
struct TStyle {
    double width = 4;
    // The cap kind sits in the low four bits and the join kind in the next four, hence the shifts
    // by 4 in the tests.
    uint8_t lineStyle = 0;
    int32_t miterLimit = KRFixedOne;
};

void Style(CShape& s, const TStyle& style)
{
    s.strokeWidth = CStrokerP(style.width, 0).x;
    s.lineStyle = style.lineStyle;
    s.miterLimit = style.miterLimit;
}

// The caller owns the result and either wraps it in a unique_ptr or hands it to a parent with
// AddChild.
CShape* Path(const std::vector<CFixedPoint>& points, bool closed, const TStyle& style = {})
{
    CShape* s = KRNewPolyline(points, closed);
    Style(*s, style);
    return s;
}

// The stroker writes through a plain pointer to the recorder, which lives on the heap and is
// returned once the stroker is gone. The shape is passed by address and must stay alive during the
// call.
std::unique_ptr<KREdgeRecorder> Stroke(CShape& s, const CFixedMatrix& m = Identity(),
                                       const CPixelRect& device = kDevice)
{
    auto recorder = std::make_unique<KREdgeRecorder>();
    CStroker stroker(recorder.get(), KRSharedBezierFlattener(), &s, m, device);
    stroker.Stroke();
    return recorder;
}

// Builds a shape just for this call; the recorded edges stay valid after it is freed because the
// recorder holds them itself.
std::unique_ptr<KREdgeRecorder> Stroke(const std::vector<CFixedPoint>& points, bool closed,
                                       const TStyle& style = {})
{
    std::unique_ptr<CShape> s(Path(points, closed, style));
    return Stroke(*s);
}

// The stroke rendered by the exact converter (nonzero rule) on a side x side grid.
KRCoverageImage RenderStroke(CShape& s, int32_t side)
{
    KRCoverageImage image(side, side);
    std::unique_ptr<CScanConverterBase> converter(KRNewScanConverter());
    // Without a converter the failure is recorded and the image is returned as it was constructed,
    // so the caller still gets an object of the right size.
    if (!converter) {
        ADD_FAILURE() << "no converter";
        return image;
    }
    // Begin has to come before the stroker sends any edge, and Render after the last one.
    converter->Begin(1, uint16_t(side), uint16_t(side));
    CStroker stroker(converter.get(), KRSharedBezierFlattener(), &s, Identity(),
                     CPixelRect(0, 0, side, side));
    stroker.Stroke();
    EXPECT_TRUE(converter->Render(&image, &KRCoverageImage::Collect));
    EXPECT_EQ(image.faults, 0);
    return image;
}

// Byte order is not numeric order, but it is the same for both lists, which is all that comparing
// them as sets needs. Directions and duplicates still count.
std::vector<KRRecordedEdge> Sorted(std::vector<KRRecordedEdge> edges)
{
    std::sort(edges.begin(), edges.end(), [](const KRRecordedEdge& a, const KRRecordedEdge& b) {
        return std::memcmp(&a, &b, sizeof a) < 0;
    });
    return edges;
}

// Matches exactly, with no tolerance, so an expected point has to round to the same 16.16 value as
// the stroker's.
bool HasPoint(const KREdgeRecorder& r, const CFixedPoint& p)
{
    for (const KRRecordedEdge& e : r.edges)
        if ((e.x1 == p.x && e.y1 == p.y) || (e.x2 == p.x && e.y2 == p.y))
            return true;
    return false;
}

TEST(CStroker, OneButtSegmentGivesExactlyTheFourEdgesOfItsSides)
{
    struct TCase {
        const char* name;
        CFixedPoint p0, p1;
        double width;
        std::vector<KRRecordedEdge> edges;
        double area;
    };
    // Half of width 4 puts the sides of the level segment at y 8 and 12, and 20 x 4 gives the area
    // 80. Running leftwards yields the same four directed edges in another order. The slanted one
    // is 50 long and 10 wide, so its area is 500.
    const TCase cases[] = {
        {"rightwards",
         CStrokerP(10, 10),
         CStrokerP(30, 10),
         4,
         {E(10, 12, 10, 8), E(10, 8, 30, 8), E(30, 8, 30, 12), E(30, 12, 10, 12)},
         80},
        {"leftwards",
         CStrokerP(30, 10),
         CStrokerP(10, 10),
         4,
         {E(30, 8, 30, 12), E(30, 12, 10, 12), E(10, 12, 10, 8), E(10, 8, 30, 8)},
         80},
        // Direction (30, 40), length 50: the normal is (4, -3) at half width 5.
        {"slanted",
         CStrokerP(10, 10),
         CStrokerP(40, 50),
         10,
         {E(6, 13, 14, 7), E(14, 7, 44, 47), E(44, 47, 36, 53), E(36, 53, 6, 13)},
         500},
    };
    for (const TCase& c : cases) {
        TStyle style;
        style.width = c.width;
        const auto r = Stroke({c.p0, c.p1}, false, style);
        // Sorted, because the test fixes which edges appear and which way they run, not the one
        // the stroker starts with.
        EXPECT_EQ(Sorted(r->edges), Sorted(c.edges)) << c.name;
        // Clockwise on the screen whichever way the path runs.
        EXPECT_NEAR(r->SignedArea(), c.area, 1e-6) << c.name;
    }
}

TEST(CStroker, SquareCapsReachHalfTheWidthPastBothEnds)
{
    TStyle style;
    // Half the width is 2, so the ends move from x 10 and 30 to 8 and 32 while the sides stay at y
    // 8 and 12.
    style.lineStyle = KRLineCapSquare;
    const auto r = Stroke({CStrokerP(10, 10), CStrokerP(30, 10)}, false, style);
    EXPECT_EQ(Sorted(r->edges),
              Sorted({E(8, 12, 8, 8), E(8, 8, 32, 8), E(32, 8, 32, 12), E(32, 12, 8, 12)}));
}

// Whole pixels from the stroked end points.
double Distance(const KRRecordedEdge& e, bool second, double x, double y)
{
    const double px = (second ? e.x2 : e.x1) / 65536.0, py = (second ? e.y2 : e.y1) / 65536.0;
    return std::hypot(px - x, py - y);
}

TEST(CStroker, RoundCapsTakeTheAngleStepOfTheWidth)
{
    struct TCase {
        double width;
        int stepsPerCap; // round(pi / (2 pi / n)), n = trunc(2 pi sqrt(width / 2)) in 8..100
    };
    // Width 2 gives trunc(6.28) = 6 steps a turn, raised to 8, so 4 a cap; width 0.5 gives 3, also
    // raised to 8. Width 50 gives 31, and 15.5 rounds to 16. Width 20000 gives 628, cut to 100, so
    // 50.
    const TCase cases[] = {{2, 4}, {0.5, 4}, {50, 16}, {20000, 50}};
    for (const TCase& c : cases) {
        TStyle style;
        style.width = c.width;
        style.lineStyle = KRLineCapRound;
        const double h = c.width / 2;
        const auto r = Stroke({CStrokerP(10, 10), CStrokerP(30, 10)}, false, style);
        // Each cap: its arc points and its two ends; the two sides between them.
        EXPECT_EQ(r->edges.size(), size_t(2 * c.stepsPerCap + 2)) << c.width;
        EXPECT_TRUE(r->ClosesIntoLoops()) << c.width;
        for (const KRRecordedEdge& e : r->edges)
            for (bool second : {false, true}) {
                // A cap's points lie on the outer side of their own end, so the other end is never
                // nearer. The smaller distance is therefore the radius, whichever cap the point
                // belongs to.
                const double d0 = Distance(e, second, 10, 10), d1 = Distance(e, second, 30, 10);
                EXPECT_NEAR(std::min(d0, d1), h, 1e-4) << c.width;
            }
        // Two half polygons of stepsPerCap steps each.
        const double caps = c.stepsPerCap * h * h * std::sin(kCStrokerPi / c.stepsPerCap);
        // The tolerance is relative because the areas range from about 10 to hundreds of millions.
        EXPECT_NEAR(r->SignedArea(), 20 * c.width + caps, 1e-3 * (20 * c.width + caps)) << c.width;
    }
}

TEST(CStroker, RoundJoinsHaveArcPointsOnlyForTurnsOfAStepOrMore)
{
    TStyle style;
    style.width = 2; // 8 steps a turn
    style.lineStyle = KRLineJoinRound << 4;
    // A right angle: two steps, one arc point at 45 degrees on the outer side.
    const auto corner =
        Stroke({CStrokerP(10, 10), CStrokerP(30, 10), CStrokerP(30, 30)}, false, style);
    // The outer offsets of the two segments are (30, 9) and (31, 10). The point between them lies
    // at radius 1 and 45 degrees, about (30.71, 9.29).
    EXPECT_TRUE(HasPoint(*corner, CStrokerP(30 + std::sqrt(0.5), 10 - std::sqrt(0.5))));
    EXPECT_TRUE(HasPoint(*corner, CStrokerP(30, 9)));
    EXPECT_TRUE(HasPoint(*corner, CStrokerP(31, 10)));
    EXPECT_TRUE(corner->ClosesIntoLoops());
    // A turn of 20 degrees is below one step: the arc is the chord, as a bevel.
    const double a = 20 * kCStrokerPi / 180;
    const std::vector<CFixedPoint> bend = {CStrokerP(10, 10), CStrokerP(30, 10),
                                           CStrokerP(30 + 20 * std::cos(a), 10 + 20 * std::sin(a))};
    const auto round = Stroke(bend, false, style);
    style.lineStyle = KRLineJoinBevel << 4;
    const auto bevel = Stroke(bend, false, style);
    // Equal counts show that the round join added the single chord from one offset to the other,
    // as the bevel does.
    EXPECT_EQ(round->edges.size(), bevel->edges.size());
}

TEST(CStroker, ARoundJoinAfterTurnsTooSmallForAnArcStillFindsItsAngles)
{
    TStyle style;
    style.width = 2; // 8 steps a turn
    style.lineStyle = KRLineJoinRound << 4;
    // A turn of about 6 degrees (no arc point), then one of about 84 degrees: two steps,
    // one arc point half-way between the directions of (20, 2) and (0, 28).
    const auto r = Stroke(
        {CStrokerP(10, 10), CStrokerP(30, 10), CStrokerP(50, 12), CStrokerP(50, 40)}, false, style);
    // The second segment points about 5.7 degrees below the horizontal and the third straight
    // down, so the turn is about 84.3 degrees. Divided by 45 that rounds to two steps.
    const double from = std::atan2(2.0, 20.0), turn = kCStrokerPi / 2 - from;
    // The outer side is a quarter turn back from the direction of travel, and the arc point is
    // half the turn further on: 5.7 - 90 + 42.1 is about -42.1 degrees. The radius is 1, so cosine
    // and sine serve as the offset unscaled, giving about (50.74, 11.33).
    const double a = from - kCStrokerPi / 2 + turn / 2;
    const CFixedPoint arc = KRFixedSum(
        CStrokerP(50, 12), CFixedPoint(KRRoundToFixed(std::cos(a)), KRRoundToFixed(std::sin(a))));
    EXPECT_TRUE(HasPoint(*r, arc));
    EXPECT_TRUE(r->ClosesIntoLoops());
    // The butt caps' edges (one at the start, three at the end), a minus edge and two plus
    // edges at the small turn, and at the large one a minus edge and three plus edges.
    EXPECT_EQ(r->edges.size(), size_t(1 + 3 + (1 + 2) + (1 + 3)));
}

TEST(CStroker, ARightAngleBevelsAtTheDefaultLimitAndMitresAtOneAndAHalf)
{
    const std::vector<CFixedPoint> corner = {CStrokerP(10, 10), CStrokerP(30, 10),
                                             CStrokerP(30, 30)};
    TStyle style; // miter joins, limit 1.0: sqrt(2) is above it
    const auto bevelled = Stroke(corner, false, style);
    // A bevel keeps both outer offsets of the corner, (30, 8) and (32, 10), and joins them
    // directly.
    EXPECT_TRUE(HasPoint(*bevelled, CStrokerP(30, 8)));
    EXPECT_TRUE(HasPoint(*bevelled, CStrokerP(32, 10)));
    EXPECT_FALSE(HasPoint(*bevelled, CStrokerP(32, 8)));
    EXPECT_TRUE(bevelled->ClosesIntoLoops());
    // This is 1.5 in 16.16, just above the ratio of 1.414 that a right angle needs.
    style.miterLimit = 0x18000;
    const auto mitred = Stroke(corner, false, style);
    EXPECT_TRUE(HasPoint(*mitred, CStrokerP(32, 8)));
    // With a mitre the side runs straight on to (32, 8), so the first bevel point is no longer the
    // end of an edge.
    EXPECT_FALSE(HasPoint(*mitred, CStrokerP(30, 8)));
    EXPECT_TRUE(HasPoint(*mitred, CStrokerP(28, 12))) << "the inner corner";
    EXPECT_TRUE(mitred->ClosesIntoLoops());
    // Two bars of 22 x 4 sharing the corner's 4 x 4.
    EXPECT_NEAR(mitred->SignedArea(), 2 * 22 * 4 - 4 * 4, 1e-6);
}

TEST(CStroker, AClosedTriangleHasThreeJoinsAndNoCaps)
{
    // The sides are 40, 50 and 30 long. The second list visits the same corners the other way
    // round, and the expected numbers do not depend on the direction.
    const std::vector<CFixedPoint> clockwise = {CStrokerP(10, 10), CStrokerP(50, 10),
                                                CStrokerP(10, 40)};
    const std::vector<CFixedPoint> anticlockwise = {CStrokerP(10, 10), CStrokerP(10, 40),
                                                    CStrokerP(50, 10)};
    for (const auto& points : {clockwise, anticlockwise}) {
        TStyle style;
        style.lineStyle = KRLineCapSquare; // caps that must not appear; miter joins
        // The sharpest corner, at (50, 10), is about 36.9 degrees and needs a ratio of about 3.16,
        // so a limit of 10 mitres all three.
        style.miterLimit = 10 * KRFixedOne;
        const auto mitred = Stroke(points, true, style);
        // Two triangles, the offset ones outside and inside.
        EXPECT_EQ(mitred->edges.size(), 6u);
        EXPECT_TRUE(mitred->ClosesIntoLoops());
        // Their areas differ by the width times the perimeter (40 + 30 + 50).
        EXPECT_NEAR(mitred->SignedArea(), 4 * 120, 1e-3);
        style.miterLimit = KRFixedOne;
        const auto bevelled = Stroke(points, true, style);
        // At limit 1.0 each of the three corners gets one bevel edge on its outer side, on top of
        // the six sides.
        EXPECT_EQ(bevelled->edges.size(), 9u);
        EXPECT_TRUE(bevelled->ClosesIntoLoops());
    }
}

TEST(CStroker, RepeatedPointsAndUnknownKindsChangeNothing)
{
    const auto plain =
        Stroke({CStrokerP(10, 10), CStrokerP(30, 10), CStrokerP(30, 30), CStrokerP(5, 40)}, false);
    // Repeats at the start, in the middle and at the end. A zero-length piece has no direction, so
    // it must be passed over without adding a join or moving a cap.
    const auto repeated =
        Stroke({CStrokerP(10, 10), CStrokerP(10, 10), CStrokerP(30, 10), CStrokerP(30, 10),
                CStrokerP(30, 30), CStrokerP(5, 40), CStrokerP(5, 40)},
               false);
    // Compared unsorted: even the order of the edges must stay the same.
    EXPECT_EQ(repeated->edges, plain->edges);
    TStyle unknown;
    // Puts 7 in both halves, which is none of the kinds 0, 1 and 2 used elsewhere.
    unknown.lineStyle = 0x77; // as butt and miter
    const auto other =
        Stroke({CStrokerP(10, 10), CStrokerP(30, 10), CStrokerP(30, 30), CStrokerP(5, 40)}, false,
               unknown);
    EXPECT_EQ(other->edges, plain->edges);
}

TEST(CStroker, EveryEdgeSetClosesIntoLoops)
{
    std::vector<std::unique_ptr<CShape>> shapes;
    auto curve = std::make_unique<CShape>();
    curve->BeginPath();
    curve->MoveTo(CStrokerP(20, 20));
    curve->CurveTo(CStrokerP(80, -10), CStrokerP(120, 90), CStrokerP(60, 60));
    curve->LineTo(CStrokerP(60, 61)); // a short piece
    // The path goes left along y 61 and then right along the same line, a half turn at which the
    // two offset sides change places.
    curve->LineTo(CStrokerP(20, 61)); // and back over itself
    curve->LineTo(CStrokerP(90, 61));
    shapes.push_back(std::move(curve));
    auto oval = std::make_unique<CShape>();
    oval->flags = 0;
    oval->SetOval(CFixedRect(CStrokerP(20, 30).x, CStrokerP(20, 30).y, CStrokerP(150, 90).x,
                             CStrokerP(150, 90).y));
    shapes.push_back(std::move(oval));
    // A closed five-point path that crosses itself and has sharp corners turning through large
    // angles.
    shapes.emplace_back(Path({CStrokerP(100, 10), CStrokerP(110, 60), CStrokerP(60, 30),
                              CStrokerP(140, 30), CStrokerP(90, 60)},
                             true));
    for (auto& s : shapes)
        for (uint8_t cap : {0, 1, 2})
            for (uint8_t join : {0, 1, 2})
                for (double width : {1.0, 3.0, 12.0}) {
                    TStyle style;
                    style.width = width;
                    style.lineStyle = uint8_t(cap | join << 4);
                    // A limit of 3 allows moderate corners to be mitred, while sharper ones fall
                    // back to a bevel.
                    style.miterLimit = 3 * KRFixedOne;
                    Style(*s, style);
                    const auto r = Stroke(*s);
                    EXPECT_FALSE(r->edges.empty());
                    // A loop left open would spill coverage along a row when filled, so this must
                    // hold for each of the 27 styles on each of the three shapes.
                    EXPECT_TRUE(r->ClosesIntoLoops())
                        << int(cap) << " " << int(join) << " " << width;
                }
}

TEST(CStroker, EdgesAreInDevicePixelsFromTheRectanglesCorner)
{
    CFixedMatrix m;
    // Doubles both axes and then moves x by 1, so the end points (10, 10) and (20, 10) map to (21,
    // 20) and (41, 20).
    m.Set(2 * KRFixedOne, 0, 0, 2 * KRFixedOne, CStrokerP(1, 1).x, 0);
    std::unique_ptr<CShape> s(Path({CStrokerP(10, 10), CStrokerP(20, 10)}, false));
    // Top 3, left 5: (10, 10) maps to (21, 20), then (16, 17) from the corner; the
    // width is in device pixels.
    const auto r = Stroke(*s, m, CPixelRect(3, 5, 100, 100));
    // Taking off left 5 and top 3 puts the segment at y 17 from x 16 to 36. Its sides are at 15
    // and 19, 4 apart; had the matrix scaled the width they would be 8 apart, at 13 and 21.
    EXPECT_EQ(Sorted(r->edges),
              Sorted({E(16, 19, 16, 15), E(16, 15, 36, 15), E(36, 15, 36, 19), E(36, 19, 16, 19)}));
}

TEST(CStroker, ContoursWithoutASecondPointEmitNothing)
{
    // Its four segments all run from the origin to the origin, so none has a direction to offset
    // from.
    CShape quad;
    quad.SetDegenerateQuad();
    EXPECT_TRUE(Stroke(quad)->edges.empty());
    std::unique_ptr<CShape> lone(Path({CStrokerP(5, 5)}, true));
    EXPECT_TRUE(Stroke(*lone)->edges.empty());
    // Three knots but only one distinct point; being closed does not give it a join.
    std::unique_ptr<CShape> same(Path({CStrokerP(5, 5), CStrokerP(5, 5), CStrokerP(5, 5)}, true));
    EXPECT_TRUE(Stroke(*same)->edges.empty());
    std::unique_ptr<CShape> dot(Path({CStrokerP(5, 5), CStrokerP(5, 5)}, false));
    EXPECT_TRUE(Stroke(*dot)->edges.empty());
}

TEST(CStroker, AParentWithoutRecordsStillHasItsChildrenStroked)
{
    const std::vector<CFixedPoint> points = {CStrokerP(10, 10), CStrokerP(30, 10),
                                             CStrokerP(30, 30)};
    // The same triangle with no parent gives the edges to expect below.
    std::unique_ptr<CShape> alone(Path(points, true));
    const std::vector<KRRecordedEdge> want = Stroke(*alone)->edges;
    ASSERT_FALSE(want.empty());

    CShape fresh;  // never built
    CShape begun;  // records, no knot
    CShape failed; // its first allocation refused
    begun.BeginPath();
    // Makes the next allocation fail, so this parent ends up with the outOfMemory flag set and no
    // records.
    KRMemFailAllocationAt(1);
    failed.BeginPath();
    KRMemStopFailingAllocations();
    ASSERT_EQ(failed.records, nullptr);
    for (CShape* parent : {&fresh, &begun, &failed}) {
        Style(*parent, TStyle());
        // The parent takes the child over, so each one needs a triangle of its own.
        parent->AddChild(Path(points, true));
        // Equality, order included, shows both that the child was reached and that the parent
        // itself added no edge.
        EXPECT_EQ(Stroke(*parent)->edges, want);
    }
}

TEST(CStroker, AFullRecordArrayIsReadNoFurtherThanItsLastKnot)
{
    const TFaultReporter faults("CStroker");
    TGuardedPage page;
    ASSERT_TRUE(page.Ready());
    // Multiples of the growth step of 30, so capacity equals count and an open path has no spare
    // record after its last knot.
    for (int knots : {30, 60}) {
        std::vector<CFixedPoint> points;
        for (int i = 0; i < knots; ++i)
            points.push_back(CStrokerP(10 + i * 3, 10 + (i % 2) * 5));
        std::unique_ptr<CShape> s(Path(points, false));
        ASSERT_EQ(s->capacity, knots);
        ASSERT_EQ(s->count, knots);
        const auto want = Stroke(*s)->edges;
        // The same knots against the no-access page above.
        const size_t bytes = sizeof(CCurvePoint) * knots;
        ASSERT_LE(bytes, page.Size());
        // Kept so that the array can be compared with the copy and put back before the shape is
        // destroyed.
        CCurvePoint* own = s->records;
        // The last knot ends right where the no-access page begins, so reading even one record too
        // many faults instead of passing unnoticed.
        CCurvePoint* guarded = reinterpret_cast<CCurvePoint*>(page.EndingAtGuard(bytes));
        std::memcpy(guarded, own, bytes);
        s->records = guarded;
        EXPECT_EQ(Stroke(*s)->edges, want) << knots;
        CShape* copy = s->Clone();
        ASSERT_NE(copy, nullptr);
        // An open path has no closing record, so Clone must copy exactly count records from the
        // guarded array.
        EXPECT_EQ(std::memcmp(copy->records, own, bytes), 0);
        delete copy;
        s->flags |= KRShapeStroked;
        s->ComputeBounds();
        EXPECT_FALSE(s->bounds.IsEmpty());
        // Writes to the guarded array, so own keeps the old positions from here on.
        s->Offset(CStrokerP(1, 1));
        // After the move the fourth and fifth knots are at (20, 16) and (23, 11). The point is
        // about 1.5 from the line between them, within the half width of 2.
        EXPECT_TRUE(s->ContainsPoint(CStrokerP(20, 13)));
        // Gives the shape its own array again before the unique_ptr frees it; otherwise it would
        // try to free memory belonging to the page.
        s->records = own;
    }
}

TEST(CStroker, AFourPixelButtStrokeAlongARowCoversItExactly)
{
    std::unique_ptr<CShape> s(Path({CStrokerP(5, 10), CStrokerP(30, 10)}, false));
    const KRCoverageImage image = RenderStroke(*s, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // Half-open ranges, since a pixel covers x to x + 1: the stroke from y 8 to 12 fills
            // rows 8 to 11, and x 5 to 30 fills columns 5 to 29.
            const bool inside = x >= 5 && x < 30 && y >= 8 && y < 12;
            ASSERT_EQ(image.At(x, y), inside ? 0x10000 : 0) << x << "," << y;
        }
}

TEST(CStroker, AClosedSquaresStrokeIsARingEitherWayRound)
{
    for (bool reversed : {false, true}) {
        std::vector<CFixedPoint> points = {CStrokerP(10, 10), CStrokerP(30, 10), CStrokerP(30, 30),
                                           CStrokerP(10, 30)};
        if (reversed)
            std::reverse(points.begin(), points.end());
        TStyle style;
        // Above the 1.414 of a right angle, so the outer corners are mitred. At the default limit
        // they would be bevelled and the corner pixels of the ring not fully covered.
        style.miterLimit = 2 * KRFixedOne;
        std::unique_ptr<CShape> s(Path(points, true, style));
        const KRCoverageImage image = RenderStroke(*s, 40);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                // Half the width is 2, so the square from 10 to 30 gives an outer edge from 8 to
                // 32 and a hole from 12 to 28.
                const bool outer = x >= 8 && x < 32 && y >= 8 && y < 32;
                const bool hole = x >= 12 && x < 28 && y >= 12 && y < 28;
                ASSERT_EQ(image.At(x, y), outer && !hole ? 0x10000 : 0)
                    << x << "," << y << (reversed ? " reversed" : "");
            }
    }
}

TEST(CStroker, ARectangleOrOvalSetOnANewShapeStrokesClosed)
{
    // A new shape is marked open; setting a rectangle or an oval makes it closed, so
    // it is stroked without caps and without a line back to its start.
    const CFixedRect r(CStrokerP(10, 12).x, CStrokerP(10, 12).y, CStrokerP(44, 40).x,
                       CStrokerP(44, 40).y);
    for (bool oval : {false, true}) {
        // If the path were still treated as open, the cap kinds would change the picture near its
        // start, so all three are tried.
        for (uint8_t cap : {KRLineCapButt, KRLineCapRound, KRLineCapSquare}) {
            SCOPED_TRACE(testing::Message()
                         << (oval ? "oval" : "rectangle") << ", cap " << int(cap));
            // One shape starts with the open flag and the other without it; after SetOval or
            // SetRect nothing in the picture may tell them apart.
            CShape fresh, closed;
            closed.flags = 0;
            for (CShape* s : {&fresh, &closed}) {
                if (oval)
                    s->SetOval(r);
                else
                    s->SetRect(r);
                Style(*s, {4, uint8_t(cap | KRLineJoinMiter << 4), 2 * KRFixedOne});
            }
            EXPECT_FALSE(fresh.IsOpen());
            const KRCoverageImage a = RenderStroke(fresh, 60), b = RenderStroke(closed, 60);
            EXPECT_EQ(a.values, b.values);
            // Both shapes are centred on x 27, so the oval's topmost point and the rectangle's top
            // side both pass here. With width 4 the stroke covers y 10 to 14.
            EXPECT_EQ(a.At(27, 12), 0x10000) << "on the top side";
            // Row 26 is half-way between 12 and 40, far from the stroke, so coverage here would
            // mean the inside had been filled.
            EXPECT_EQ(a.At(27, 26), 0) << "inside";
        }
    }
}

TEST(CStroker, AStrokedCircleCoversItsRingEitherWayRound)
{
    for (bool reversed : {false, true}) {
        CShape circle;
        circle.flags = 0;
        circle.SetOval(CFixedRect(CStrokerP(10, 10).x, CStrokerP(10, 10).y, CStrokerP(50, 50).x,
                                  CStrokerP(50, 50).y));
        // Runs the same curve the other way, which swaps the roles of the stroke's inner and outer
        // sides.
        if (reversed)
            circle.Reverse();
        circle.strokeWidth = 4 * KRFixedOne;
        circle.lineStyle = KRLineJoinRound << 4;
        const KRCoverageImage image = RenderStroke(circle, 60);
        double area = 0;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 60; ++x) {
                const int64_t v = image.At(x, y);
                // Where the pieces of the stroke overlap, coverage must neither add up past a full
                // pixel nor cancel below zero.
                ASSERT_GE(v, 0) << x << "," << y;
                ASSERT_LE(v, 0x10000) << x << "," << y;
                // Turns 16.16 coverage into pixels, so partly covered ones count by their share.
                // The expected total is 160 pi, about 503, and one percent leaves room for
                // flattening.
                area += v / 65536.0;
            }
        // The ring between radii 18 and 22; the centre is left empty.
        EXPECT_NEAR(area, kCStrokerPi * (22 * 22 - 18 * 18),
                    0.01 * kCStrokerPi * (22 * 22 - 18 * 18))
            << reversed;
        EXPECT_EQ(image.At(30, 30), 0);
        // This pixel lies between about 19 and 20 from the centre, well inside the ring from 18 to
        // 22, so it must be fully covered.
        EXPECT_EQ(image.At(30, 10), 0x10000);
    }
}

} // namespace
