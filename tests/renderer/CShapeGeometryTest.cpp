// Bounds, moves, reversal, orientation, area and point containment of shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CShape.h"
#include "support/KRShapeTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

CFixedPoint CShapeGeometryP(double x, double y) { return KRFixedAt(x, y); }

// Turns a 16.16 value into pixels: 98304 / 65536.0 = 1.5. The double divisor keeps the fraction.
double CShapeGeometryPx(int32_t v) { return v / 65536.0; }

CShape* CShapeGeometryPolyline(const std::vector<CFixedPoint>& points, bool closed)
{
    return KRNewPolyline(points, closed);
}

CFixedRect CShapeGeometryRect(double l, double t, double r, double b)
{
    return CFixedRect(CShapeGeometryP(l, t).x, CShapeGeometryP(l, t).y, CShapeGeometryP(r, b).x,
                      CShapeGeometryP(r, b).y);
}

// The tolerance of 1e-4 pixel is about 6.5 fixed units, enough for the rounding of a few steps.
void ExpectBounds(const CFixedRect& b, double l, double t, double r, double bottom,
                  const char* what)
{
    EXPECT_NEAR(CShapeGeometryPx(b.left), l, 1e-4) << what;
    EXPECT_NEAR(CShapeGeometryPx(b.top), t, 1e-4) << what;
    EXPECT_NEAR(CShapeGeometryPx(b.right), r, 1e-4) << what;
    EXPECT_NEAR(CShapeGeometryPx(b.bottom), bottom, 1e-4) << what;
}

// The loop includes index count, the copy of the first knot that closes the path. So b must hold
// at least a.count + 1 records, as Records returns them; its size is not checked.
bool SameRecords(const CShape& a, const std::vector<CCurvePoint>& b)
{
    for (int i = 0; i <= a.count; ++i) {
        const CCurvePoint& k = a.records[i];
        if (k.kind != b[i].kind || !k.point.Equal(b[i].point) ||
            !k.outHandle.Equal(b[i].outHandle) || !k.inHandle.Equal(b[i].inHandle))
            return false;
    }
    return true;
}

// Copies the closing record too, so it fits closed paths. The tests copy the records of open paths
// by hand.
std::vector<CCurvePoint> Records(const CShape& s)
{
    return std::vector<CCurvePoint>(s.records, s.records + s.count + 1);
}

TEST(CShapeBounds, FollowTheCurveNotItsHandles)
{
    CShape s;
    s.BeginPath();
    s.MoveTo(CShapeGeometryP(0, 0));
    s.CurveTo(CShapeGeometryP(0, 100), CShapeGeometryP(100, 100), CShapeGeometryP(100, 0));
    s.EndPath();
    // The curve's lowest point is 75 at t = 1/2; the handles reach 100.
    EXPECT_NEAR(CShapeGeometryPx(s.bounds.bottom), 75.0, 0.01);
    // The curve's bottom is passed as its own expectation, since it was checked above with a wider
    // tolerance of 0.01; this call settles the other three sides.
    ExpectBounds(s.bounds, 0, 0, 100, CShapeGeometryPx(s.bounds.bottom), "curve");

    CFixedRect box;
    KRGetSegmentBounds(s.records[0], s.records[1], box);
    ExpectBounds(box, 0, 0, 100, 100, "the control polygon's box does include them");
}

TEST(CShapeBounds, UniteTheChildrenAndStayEmptyWithoutRecords)
{
    CShape parent;
    // The comma runs ComputeBounds before the bounds are read, and the inner parentheses keep the
    // macro from seeing two arguments.
    EXPECT_TRUE((parent.ComputeBounds(), parent.bounds.IsEmpty()));
    parent.flags |= KRShapeStroked;
    parent.ComputeBounds();
    EXPECT_TRUE(parent.bounds.IsEmpty()) << "a stroke of nothing";

    CShape* child = CShapeGeometryPolyline(
        {CShapeGeometryP(10, 10), CShapeGeometryP(20, 10), CShapeGeometryP(20, 30)}, true);
    CShape* grandchild = CShapeGeometryPolyline(
        {CShapeGeometryP(-5, 15), CShapeGeometryP(0, 16), CShapeGeometryP(-1, 40)}, true);
    child->AddChild(grandchild);
    parent.AddChild(child);
    // Clears the stroke flag set above, so that no stroke width widens the union checked next.
    parent.flags = 0;
    parent.ComputeBounds();
    ExpectBounds(grandchild->bounds, -5, 15, 0, 40, "grandchild");
    ExpectBounds(child->bounds, -5, 10, 20, 40, "child with its child");
    // The parent has no records, so its bounds come from the child alone. The child's own box, 10
    // to 20 by 10 to 30, grows by the grandchild's to left min(10, -5) = -5 and bottom max(30, 40)
    // = 40.
    ExpectBounds(parent.bounds, -5, 10, 20, 40, "parent of them");
}

// Where the outer offset lines of the corner at b (from a, to c) meet, at distance h.
CFixedPoint MiterTip(double ax, double ay, double bx, double by, double cx, double cy, double h)
{
    // Divides by the length, so neighbouring corner points must not coincide.
    auto unit = [](double x, double y, double& ux, double& uy) {
        const double l = std::hypot(x, y);
        ux = x / l;
        uy = y / l;
    };
    double ux, uy, vx, vy;
    unit(bx - ax, by - ay, ux, uy);
    unit(cx - bx, cy - by, vx, vy);
    // The outer side of a clockwise (on the screen) turn is to the left of travel.
    const double n1x = uy * h, n1y = -ux * h, n2x = vy * h, n2y = -vx * h;
    // b + n1 + s u = b + n2 - r v: solve for s.
    const double dx = n2x - n1x, dy = n2y - n1y;
    // The determinant is 0 when the two edges are parallel, so a, b and c must not lie on one
    // line. For (0, 5), (0, 0), (20, 0) and h = 2, n1 is (-2, 0), n2 is (0, -2), det is -1 and s
    // is 2, which puts the tip at (-2, -2).
    const double det = ux * -vy - uy * -vx;
    const double s = (dx * -vy - dy * -vx) / det;
    return CShapeGeometryP(bx + n1x + s * ux, by + n1y + s * uy);
}

TEST(CShapeBounds, StrokesAddHalfTheWidthSquareCapsAndMiterTips)
{
    struct TCase {
        const char* name;
        bool closed;
        uint8_t lineStyle;
        int32_t miterLimit;
        double l, t, r, b;
    };
    // A thin triangle, clockwise on the screen, stroked 4 wide; with a limit of 10 all
    // three corners have their miter tips, the sharp one at (20, 0) far out.
    const CFixedPoint tips[3] = {MiterTip(0, 5, 0, 0, 20, 0, 2), MiterTip(0, 0, 20, 0, 0, 5, 2),
                                 MiterTip(20, 0, 0, 5, 0, 0, 2)};
    // Starts from the box of the points, 0 to 20 by 0 to 5, widened by half the stroke width, 2,
    // on each side. The tips then stretch it where they reach further.
    CFixedRect mitered(CShapeGeometryP(-2, -2).x, CShapeGeometryP(-2, -2).y,
                       CShapeGeometryP(22, 7).x, CShapeGeometryP(22, 7).y);
    for (const CFixedPoint& tip : tips)
        KRExtendBounds(mitered, tip);
    // The table varies one thing at a time. Open square caps widen the box by 3 instead of 2, a
    // closed path has no caps to count, and a miter tip counts only within the limit. The sharp
    // corner's tip lies about 8.2 half widths from the corner: beyond a limit of 1, within one of
    // 10.
    const TCase cases[] = {
        {"open, butt", false, 0x00, KRFixedOne, -2, -2, 22, 7},
        {"open, square caps", false, 0x02, KRFixedOne, -3, -3, 23, 8},
        {"open, round caps", false, 0x01, KRFixedOne, -2, -2, 22, 7},
        {"closed, square caps do not count", true, 0x12, KRFixedOne, -2, -2, 22, 7},
        {"miter beyond the limit of 1.0", true, 0x00, KRFixedOne, -2, -2, 22, 7},
        {"miter within a limit of 10", true, 0x00, 10 * KRFixedOne, CShapeGeometryPx(mitered.left),
         CShapeGeometryPx(mitered.top), CShapeGeometryPx(mitered.right),
         CShapeGeometryPx(mitered.bottom)},
        {"bevel joins", true, 0x20, 10 * KRFixedOne, -2, -2, 22, 7},
    };
    for (const TCase& c : cases) {
        CShape* s = CShapeGeometryPolyline(
            {CShapeGeometryP(0, 0), CShapeGeometryP(20, 0), CShapeGeometryP(0, 5)}, c.closed);
        // Flag, width, style and limit must be set before ComputeBounds, which reads them for the
        // stroke.
        s->flags |= KRShapeStroked;
        s->strokeWidth = 4 * KRFixedOne;
        s->lineStyle = c.lineStyle;
        s->miterLimit = c.miterLimit;
        s->ComputeBounds();
        EXPECT_NEAR(CShapeGeometryPx(s->bounds.left), c.l, 2e-4) << c.name;
        EXPECT_NEAR(CShapeGeometryPx(s->bounds.top), c.t, 2e-4) << c.name;
        EXPECT_NEAR(CShapeGeometryPx(s->bounds.right), c.r, 2e-4) << c.name;
        EXPECT_NEAR(CShapeGeometryPx(s->bounds.bottom), c.b, 2e-4) << c.name;
        delete s;
    }
    // Checks the reference itself: the tips must reach past the plain sides at 22 and 7, or the
    // miter row would prove no more than the bevel row.
    EXPECT_GT(CShapeGeometryPx(mitered.right), 36.0);
    EXPECT_GT(CShapeGeometryPx(mitered.bottom), 7.5);
}

TEST(CShapeGeometry, OffsetMovesEveryPointAndHandleOfTheTree)
{
    CShape root;
    root.BeginPath();
    root.MoveTo(CShapeGeometryP(0, 0));
    root.CurveTo(CShapeGeometryP(5, -5), CShapeGeometryP(10, -5), CShapeGeometryP(15, 0));
    root.LineTo(CShapeGeometryP(15, 10));
    root.EndPath();
    CShape* open = CShapeGeometryPolyline(
        {CShapeGeometryP(2, 2), CShapeGeometryP(8, 3), CShapeGeometryP(4, 7)}, false);
    root.AddChild(open);
    root.flags |= KRShapeStroked;
    root.lineStyle = 0x00; // miter joins read the handles of every knot
    root.miterLimit = 4 * KRFixedOne;
    root.ComputeBounds();
    // These are copies of the records, as Offset changes the records in place.
    const std::vector<CCurvePoint> rootBefore = Records(root);
    // Takes count records, without a closing one, since the path is open.
    const std::vector<CCurvePoint> openBefore(open->records, open->records + open->count);
    const CFixedRect bounds = root.bounds;
    const CFixedRect childBounds = open->bounds;

    // Both parts are exact in 16.16, 3.5 * 65536 = 229376 and -1.25 * 65536 = -81920, so the moves
    // are compared without a tolerance.
    const CFixedPoint v = CShapeGeometryP(3.5, -1.25);
    root.Offset(v);
    auto moved = [&](const CFixedPoint& a, const CFixedPoint& b) {
        return b.x == a.x + v.x && b.y == a.y + v.y;
    };
    // Runs through index count, so the closing copy of the first knot must move as well; the loop
    // for the open path stops before it.
    for (int i = 0; i <= root.count; ++i) {
        EXPECT_TRUE(moved(rootBefore[i].point, root.records[i].point)) << i;
        EXPECT_TRUE(moved(rootBefore[i].outHandle, root.records[i].outHandle)) << i;
        EXPECT_TRUE(moved(rootBefore[i].inHandle, root.records[i].inHandle)) << i;
    }
    for (int i = 0; i < open->count; ++i) {
        EXPECT_TRUE(moved(openBefore[i].point, open->records[i].point)) << i;
        EXPECT_TRUE(moved(openBefore[i].outHandle, open->records[i].outHandle)) << i;
        EXPECT_TRUE(moved(openBefore[i].inHandle, open->records[i].inHandle)) << i;
    }
    EXPECT_EQ(root.bounds.left, bounds.left + v.x);
    EXPECT_EQ(root.bounds.bottom, bounds.bottom + v.y);
    EXPECT_EQ(open->bounds.left, childBounds.left + v.x) << "the child's bounds move too";
    EXPECT_EQ(open->bounds.top, childBounds.top + v.y);
    // Recomputed after the move, the bounds are the moved ones: no handle was left
    // behind to pull a miter tip out.
    root.ComputeBounds();
    EXPECT_EQ(root.bounds.left, bounds.left + v.x);
    EXPECT_EQ(root.bounds.top, bounds.top + v.y);
    EXPECT_EQ(root.bounds.right, bounds.right + v.x);
    EXPECT_EQ(root.bounds.bottom, bounds.bottom + v.y);

    CShape empty;
    empty.Offset(v);
    // Moving must not turn the bounds of a shape without records into a real rectangle.
    EXPECT_TRUE(empty.bounds.IsEmpty());
}

TEST(CShapeGeometry, ForEachPointSeesEveryPointAndRecomputesTheBounds)
{
    CShape root;
    root.SetRect(CShapeGeometryRect(1, 2, 5, 4));
    root.flags = 0;
    root.AddChild(CShapeGeometryPolyline(
        {CShapeGeometryP(2, 2), CShapeGeometryP(3, 3), CShapeGeometryP(2, 3)}, true));
    int seen = 0;
    // The lambda captures nothing, so the counter reaches it through the user pointer.
    struct TDouble {
        int* seen;
    } user = {&seen};
    root.ForEachPoint(&user, [](void* u, CFixedPoint* p) {
        ++*static_cast<TDouble*>(u)->seen;
        p->x *= 2;
        p->y *= 2;
    });
    // Each knot is seen three times, for its point and its two handles: 3 * (4 + 3) = 21 for the
    // rectangle and the triangle. The closing copies are not visited.
    EXPECT_EQ(seen, 3 * (4 + 3));
    // The rectangle, 1 to 5 by 2 to 4, becomes 2 to 10 by 4 to 8. The doubled triangle, 4 to 6
    // both ways, lies inside it.
    ExpectBounds(root.bounds, 2, 4, 10, 8, "doubled");
    EXPECT_TRUE(root.records[4].point.Equal(root.records[0].point)) << "closing knot re-copied";
}

TEST(CShapeGeometry, ReverseKeepsBoundsFlipsOrientationAndTwiceRestores)
{
    std::vector<CShape*> shapes;
    CShape* rect = new CShape;
    rect->flags = 0;
    rect->SetRect(CShapeGeometryRect(0, 0, 8, 5));
    shapes.push_back(rect);
    CShape* oval = new CShape;
    oval->flags = 0;
    oval->SetOval(CShapeGeometryRect(-3, -2, 9, 4));
    shapes.push_back(oval);
    CShape* mixed = new CShape;
    mixed->BeginPath();
    mixed->MoveTo(CShapeGeometryP(0, 0));
    mixed->CurveTo(CShapeGeometryP(4, -3), CShapeGeometryP(9, -1), CShapeGeometryP(10, 2));
    mixed->LineTo(CShapeGeometryP(6, 8));
    mixed->CurveTo(CShapeGeometryP(3, 9), CShapeGeometryP(1, 7), CShapeGeometryP(-1, 4));
    mixed->EndPath();
    shapes.push_back(mixed);
    for (CShape* s : shapes) {
        const std::vector<CCurvePoint> before = Records(*s);
        const int orientation = s->GetOrientation();
        const float area = s->GetArea();
        const CFixedRect bounds = s->bounds;
        s->Reverse();
        // Orientation is 0 or 1, so 1 minus the old value is the opposite one. The area keeps its
        // sign and, within a thousandth, its size.
        EXPECT_EQ(s->GetOrientation(), 1 - orientation);
        EXPECT_NEAR(s->GetArea(), area, area * 1e-3);
        s->ComputeBounds();
        // Flattening the other way round may land a few units apart.
        EXPECT_NEAR(s->bounds.left, bounds.left, 16);
        EXPECT_NEAR(s->bounds.top, bounds.top, 16);
        EXPECT_NEAR(s->bounds.right, bounds.right, 16);
        EXPECT_NEAR(s->bounds.bottom, bounds.bottom, 16);
        // Reversing has to keep the last record equal to the first, or the path would no longer
        // close on itself.
        EXPECT_TRUE(s->records[s->count].point.Equal(s->records[0].point));
        s->Reverse();
        EXPECT_TRUE(SameRecords(*s, before));
        delete s;
    }
    // Open paths and single segments stay as they are.
    CShape* open = CShapeGeometryPolyline(
        {CShapeGeometryP(0, 0), CShapeGeometryP(4, 0), CShapeGeometryP(4, 4)}, false);
    const std::vector<CCurvePoint> openBefore(open->records, open->records + 3);
    open->Reverse();
    // Had the path been reversed, its first point would now be (4, 4) instead of (0, 0).
    EXPECT_TRUE(open->records[0].point.Equal(openBefore[0].point));
    delete open;
}

TEST(CShapeGeometry, OrientationAndAreaOfARectangle)
{
    CShape s;
    s.flags = 0;
    s.SetRect(CShapeGeometryRect(1, 1, 4, 3)); // top-left, top-right, bottom-right, bottom-left
    EXPECT_EQ(s.GetOrientation(), 0);
    EXPECT_FLOAT_EQ(s.GetArea(), 6.0f);
    CShape oval;
    oval.flags = 0;
    oval.SetOval(CShapeGeometryRect(0, 0, 200, 100));
    // The half axes are 100 and 50, so the area is about 15708. Half a percent, about 79, is
    // allowed.
    EXPECT_NEAR(oval.GetArea(), kPi * 100 * 50, kPi * 100 * 50 * 5e-3);
    CShape none;
    EXPECT_EQ(none.GetOrientation(), 1) << "a sum of 0";
    EXPECT_EQ(none.GetArea(), 0.0f);
}

TEST(CShapeGeometry, SetOrientationAlternatesDownTheTree)
{
    CShape root;
    root.flags = 0;
    root.SetRect(CShapeGeometryRect(0, 0, 100, 100));
    CShape* child = new CShape;
    child->flags = 0;
    child->SetRect(CShapeGeometryRect(10, 10, 90, 90));
    CShape* grandchild = new CShape;
    grandchild->flags = 0;
    grandchild->SetRect(CShapeGeometryRect(20, 20, 80, 80));
    child->AddChild(grandchild);
    root.AddChild(child);
    // SetRect leaves all three shapes at 0. Asking for 1 flips the root and the grandchild; asking
    // for 0 next flips all three, so every level is turned at least once.
    for (int wanted : {1, 0}) {
        root.SetOrientation(wanted);
        EXPECT_EQ(root.GetOrientation(), wanted);
        EXPECT_EQ(child->GetOrientation(), 1 - wanted);
        EXPECT_EQ(grandchild->GetOrientation(), wanted);
    }
    CShape* open = CShapeGeometryPolyline(
        {CShapeGeometryP(0, 0), CShapeGeometryP(9, 0), CShapeGeometryP(9, 9)}, false);
    const int before = open->GetOrientation();
    // Asks for the opposite of what the path has, so that doing nothing is the only way to pass.
    open->SetOrientation(1 - before);
    EXPECT_EQ(open->GetOrientation(), before) << "an open path is left alone";
    delete open;
}

TEST(CShapeContains, SidesOfARectangle)
{
    struct TCase {
        double x, y;
        bool inside;
        const char* where;
    };
    // Left and bottom sides belong to the shape, right and top sides do not: a point is inside
    // when 0 <= x < 10 and 0 < y <= 10. Two rectangles that share a side thus never both claim a
    // point on it.
    const TCase cases[] = {
        {5, 5, true, "centre"},           {0, 5, true, "left side"},
        {5, 10, true, "bottom side"},     {10, 5, false, "right side"},
        {5, 0, false, "top side"},        {0, 10, true, "bottom-left corner"},
        {0, 0, false, "top-left corner"}, {10, 10, false, "bottom-right corner"},
        {-0.001, 5, false, "just left"},  {9.999, 9.999, true, "just inside"},
        {5, 10.001, false, "just below"}, {20, 5, false, "far right"},
    };
    for (bool reversed : {false, true}) {
        for (uint32_t rule : {0u, KRShapeEvenOdd}) {
            CShape s;
            s.flags = rule;
            s.SetRect(CShapeGeometryRect(0, 0, 10, 10));
            // Reversal only changes the sign of the winding; it must not move a side from inside
            // to outside.
            if (reversed)
                s.Reverse();
            for (const TCase& c : cases)
                EXPECT_EQ(s.ContainsPoint(CShapeGeometryP(c.x, c.y)), c.inside)
                    << c.where << (reversed ? ", reversed" : "") << (rule ? ", even-odd" : "");
        }
    }
}

TEST(CShapeContains, FillRulesOpenPathsHolesAndEmptyShapes)
{
    // One outline around the same square twice.
    CShape* twice = CShapeGeometryPolyline(
        {CShapeGeometryP(0, 0), CShapeGeometryP(10, 0), CShapeGeometryP(10, 10),
         CShapeGeometryP(0, 10), CShapeGeometryP(0, 0), CShapeGeometryP(10, 0),
         CShapeGeometryP(10, 10), CShapeGeometryP(0, 10), CShapeGeometryP(0, 0)},
        true);
    // The outline passes around the point twice in the same direction. Nonzero sees a winding of 2
    // and fills; even-odd sees an even number and does not.
    EXPECT_TRUE(twice->ContainsPoint(CShapeGeometryP(5, 5))) << "nonzero: winding 2";
    twice->flags |= KRShapeEvenOdd;
    EXPECT_FALSE(twice->ContainsPoint(CShapeGeometryP(5, 5))) << "even-odd: two crossings";
    delete twice;

    // An open path counts as closed by a straight edge.
    CShape* open = CShapeGeometryPolyline(
        {CShapeGeometryP(0, 0), CShapeGeometryP(10, 0), CShapeGeometryP(0, 10)}, false);
    EXPECT_TRUE(open->ContainsPoint(CShapeGeometryP(2, 2)));
    EXPECT_FALSE(open->ContainsPoint(CShapeGeometryP(8, 8)));
    delete open;

    // Only the own outline counts: a point in a hole child is inside.
    CShape outer;
    outer.flags = 0;
    outer.SetRect(CShapeGeometryRect(0, 0, 30, 30));
    CShape* hole = new CShape;
    hole->flags = 0;
    hole->SetRect(CShapeGeometryRect(10, 10, 20, 20));
    outer.AddChild(hole);
    // Gives the hole the opposite direction to the outer square. If children were counted, the
    // windings at (15, 15) would cancel and the point would be outside.
    outer.SetOrientation(0);
    EXPECT_TRUE(outer.ContainsPoint(CShapeGeometryP(15, 15)));
    EXPECT_TRUE(hole->ContainsPoint(CShapeGeometryP(15, 15)));
    EXPECT_TRUE(hole->LiesInside(outer));
    EXPECT_FALSE(outer.LiesInside(*hole));

    CShape none;
    EXPECT_FALSE(none.ContainsPoint(CShapeGeometryP(0, 0)));
    CShape begun;
    begun.BeginPath();
    EXPECT_FALSE(begun.ContainsPoint(CShapeGeometryP(0, 0)));
}

TEST(CShapeContains, RayCrossingsOfSingleEdges)
{
    struct TCase {
        const char* name;
        CFixedPoint t, a, b; // the edge runs from b to a
        int32_t crossing;
    };
    // The ray runs to the right from t, and an edge counts +1 going up the screen and -1 going
    // down. An edge owns its lower end but not its upper one, so a corner between two edges that
    // run the same way is counted once. A point on the edge gives 0. These two choices produce the
    // side rules of the rectangle above.
    const TCase cases[] = {
        {"horizontal", CShapeGeometryP(0, 5), CShapeGeometryP(9, 5), CShapeGeometryP(3, 5), 0},
        {"right of the point, going up", CShapeGeometryP(0, 5), CShapeGeometryP(9, 0),
         CShapeGeometryP(9, 10), 1},
        {"right of the point, going down", CShapeGeometryP(0, 5), CShapeGeometryP(9, 10),
         CShapeGeometryP(9, 0), -1},
        {"left of the point", CShapeGeometryP(10, 5), CShapeGeometryP(9, 0), CShapeGeometryP(9, 10),
         0},
        {"upper end on the ray", CShapeGeometryP(0, 0), CShapeGeometryP(9, 0),
         CShapeGeometryP(9, 10), 0},
        {"lower end on the ray", CShapeGeometryP(0, 10), CShapeGeometryP(9, 0),
         CShapeGeometryP(9, 10), 1},
        {"above the point", CShapeGeometryP(0, 20), CShapeGeometryP(9, 0), CShapeGeometryP(9, 10),
         0},
        {"through the point", CShapeGeometryP(5, 5), CShapeGeometryP(0, 0), CShapeGeometryP(10, 10),
         0},
        {"slanted, the point left of it", CShapeGeometryP(4, 5), CShapeGeometryP(0, 0),
         CShapeGeometryP(10, 10), 1},
        {"slanted, the point right of it", CShapeGeometryP(6, 5), CShapeGeometryP(0, 0),
         CShapeGeometryP(10, 10), 0},
        // Beyond 170 units the cross product is taken in floating point; one unit
        // either side of the edge still decides.
        {"far, a unit left", CFixedPoint(-1, 0), CShapeGeometryP(-300, -300),
         CShapeGeometryP(300, 300), 1},
        {"far, a unit right", CFixedPoint(1, 0), CShapeGeometryP(-300, -300),
         CShapeGeometryP(300, 300), 0},
        {"far, on it", CFixedPoint(0, 0), CShapeGeometryP(-300, -300), CShapeGeometryP(300, 300),
         0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(KRRayCrossing(c.t, c.a, c.b), c.crossing) << c.name;
}

} // namespace
