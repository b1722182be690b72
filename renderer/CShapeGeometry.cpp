// Bounds, the miter allowance, moves, reversal, orientation and area of shapes.
#include <cmath>

#include "CShape.h"

namespace {

// Turns raw 16.16 values into units as doubles.
constexpr double kUnit = 1.0 / 65536.0;

// ---- Bounds: each shape's flattened outline, children united into their parent.

struct TBoundsWalk {
    CShape* current;
};

void BoundsPre(void* user, CShape* shape)
{
    // One pointer is enough for the whole tree: a shape's points all arrive before its first
    // child's pre call replaces it.
    static_cast<TBoundsWalk*>(user)->current = shape;
    shape->bounds.SetEmpty();
}

int16_t BoundsPoint(void* user, CFixedPoint point, CCurvePoint*)
{
    KRExtendBounds(static_cast<TBoundsWalk*>(user)->current->bounds, point);
    return 0;
}

// The child's subtree is finished by now, so its bounds already hold its own children and the
// union carries them upwards.
void BoundsAfterChild(void*, CShape* child, CShape* parent) { parent->bounds.Union(child->bounds); }

// ---- Miter tips, on the knots of the whole tree.

struct TMiterWalk {
    CShape* root;
    const CCurvePoint* previous;
};

void MiterBegin(void* user, CShape* shape, CCurvePoint*)
{
    // The segment arriving at knot 0 of a closed path starts at the last knot, so the walk begins
    // with that one as previous.
    static_cast<TMiterWalk*>(user)->previous =
        shape->count > 0 ? &shape->records[shape->count - 1] : nullptr;
}

void ExtendByMiter(CShape& root, const CFixedPoint& point, const CFixedPoint& in,
                   const CFixedPoint& out)
{
    const double inX = in.x * kUnit, inY = in.y * kUnit;
    const double outX = out.x * kUnit, outY = out.y * kUnit;
    const double cross = inX * outY - inY * outX;
    // Straight runs, exact reversals and zero-length directions have no tip. Past this test
    // inLength is nonzero, so the division below is defined.
    if (cross == 0.0)
        return;
    const double inLength = std::sqrt(inX * inX + inY * inY);
    const double outLength = std::sqrt(outX * outX + outY * outY);
    // t is minus the tangent of half the turning angle, and sqrt(t * t + 1) the ratio of miter
    // length to half the width. For in (1,0) and out (0,1), t is -1 and the ratio about 1.414; a
    // miterLimit below that drops the tip.
    const double t = (inX * outX + inY * outY - inLength * outLength) / cross;
    if (KRRoundToFixed(std::sqrt(t * t + 1.0)) > root.miterLimit)
        return;
    const double k = root.strokeWidth * kUnit / (2.0 * inLength);
    // m reaches from the knot to one corner of the join, and the sign of t picks the outer side.
    // With in (1,0), out (0,1) and width 2.0, m is (-1,1) and the tip is point - m, at (+1,-1)
    // from the knot.
    const CFixedPoint m(KRRoundToFixed(k * (-inY + t * inX)), KRRoundToFixed(k * (inX + t * inY)));
    KRExtendBounds(root.bounds, t > 0 ? KRFixedSum(point, m) : KRFixedDifference(point, m));
}

int16_t MiterKnot(void* user, CCurvePoint* record, CFixedPoint* inHandle, CFixedPoint* point,
                  CFixedPoint* outHandle)
{
    TMiterWalk& walk = *static_cast<TMiterWalk*>(user);
    const CCurvePoint* previous = walk.previous;
    // Moved on before the early returns, so the next knot sees its true predecessor even when this
    // one adds no tip.
    walk.previous = record;
    if (!inHandle || !previous)
        return 0;
    const bool inOnPoint = inHandle->Equal(*point);
    const bool outOnPoint = outHandle->Equal(*point);
    if (!record->IsSmooth() && !(inOnPoint && outOnPoint))
        return 0;
    // A handle on its knot gives no direction, so the segment's other handle stands in. For lines
    // (0,0), (10,0), (10,10) the middle knot gets in (10,0) and out (0,10). The last knot of an
    // open path gets a zero out vector and so no tip.
    const CFixedPoint in = KRFixedDifference(*point, inOnPoint ? previous->outHandle : *inHandle);
    const CFixedPoint out = KRFixedDifference(outOnPoint ? record->inHandle : *outHandle, *point);
    ExtendByMiter(*walk.root, *point, in, out);
    return 0;
}

// ---- Moves.

struct TOffsetWalk {
    CFixedPoint v;
};

int16_t OffsetKnot(void* user, CCurvePoint*, CFixedPoint* inHandle, CFixedPoint* point,
                   CFixedPoint* outHandle)
{
    const CFixedPoint& v = static_cast<TOffsetWalk*>(user)->v;
    // Each in-handle moves with the knot it arrives at, so none moves twice; knot 0 of an open
    // path has none.
    if (inHandle)
        inHandle->Add(v);
    point->Add(v);
    outHandle->Add(v);
    return 0;
}

int16_t OffsetEnd(void* user, CShape* shape)
{
    // Every shape's bounds move, not only the root's: a child's would be stale.
    shape->bounds.Offset(static_cast<TOffsetWalk*>(user)->v);
    if (!shape->HasOutline())
        return 0;
    // The walk stops at knot count - 1, so the closing copy has not moved yet.
    if (shape->IsOpen())
        // No knot hands on the last knot's in-handle: it moves here.
        shape->records[shape->count - 1].inHandle.Add(static_cast<TOffsetWalk*>(user)->v);
    else
        shape->records[shape->count] = shape->records[0];
    return 0;
}

// ---- Orientation: sum of dx times the summed heights over the first knot.

struct TOrientationWalk {
    double sum;
    double x;
    double y;
    double y0;
};

int16_t OrientationMoveTo(void* user, CFixedPoint point, CCurvePoint*)
{
    TOrientationWalk& walk = *static_cast<TOrientationWalk*>(user);
    walk.x = point.x;
    walk.y = point.y;
    walk.y0 = point.y;
    return 0;
}

int16_t OrientationLineTo(void* user, CFixedPoint point, CCurvePoint*)
{
    TOrientationWalk& walk = *static_cast<TOrientationWalk*>(user);
    // Each edge adds twice its signed area over the height of the first knot. A 10 by 10 square
    // run (0,0), (10,0), (10,10), (0,10) and back sums to -10 * (10 + 10) = -200, which is
    // clockwise on the screen.
    walk.sum += ((point.x - walk.x) * kUnit) * (((point.y - walk.y0) + (walk.y - walk.y0)) * kUnit);
    walk.x = point.x;
    walk.y = point.y;
    return 0;
}

double OrientationSum(CShape& shape)
{
    CShapeApplyParams params;
    params.Init(KRApplyPoints | KRApplySkipChildren);
    params.moveTo = OrientationMoveTo;
    params.lineTo = OrientationLineTo;
    TOrientationWalk walk = {0.0, 0.0, 0.0, 0.0};
    shape.Apply(params, &walk);
    return walk.sum;
}

void ForEachInTree(CShape& shape, void* user, void (*fn)(void*, CFixedPoint*))
{
    if (shape.HasOutline()) {
        for (int16_t i = 0; i < shape.count; ++i) {
            CCurvePoint& k = shape.records[i];
            fn(user, &k.point);
            fn(user, &k.outHandle);
            fn(user, &k.inHandle);
        }
        // fn may have changed knot 0, and the closing record is not handed to it, so the copy is
        // renewed.
        if (!shape.IsOpen())
            shape.records[shape.count] = shape.records[0];
    }
    for (CQueue* link = shape.children.First(); link != &shape.children; link = link->next)
        ForEachInTree(*CShape::FromLink(link), user, fn);
}

} // namespace

void CShape::ComputeBounds()
{
    CShapeApplyParams params;
    params.Init(KRApplyPoints);
    params.pre = BoundsPre;
    params.moveTo = BoundsPoint;
    params.lineTo = BoundsPoint;
    params.afterChild = BoundsAfterChild;
    TBoundsWalk walk = {this};
    Apply(params, &walk);
    // Only the shape the call is made on gets the stroke allowance; its children keep their plain
    // outline boxes.
    if (!(flags & KRShapeStroked))
        return;
    int32_t half = strokeWidth / 2;
    // A square cap's corner lies about 1.414 half widths from the end knot, and 1.5 covers it:
    // width 4.0 gives 3.0 instead of 2.0.
    if (IsOpen() && CapKind() == KRLineCapSquare)
        half += half / 2;
    bounds.Inset(-half, -half);
    // Tips come after the widening, since they are final positions and must not be widened again.
    if (JoinKind() == KRLineJoinMiter)
        ExtendBoundsByMiters();
}

// Leaves KRApplyPoints unset so that begin runs for each outline. Tips of children go into this
// shape's bounds too, and the box only grows.
void CShape::ExtendBoundsByMiters()
{
    CShapeApplyParams params;
    params.Init(KRApplyKnots);
    params.begin = MiterBegin;
    params.knot = MiterKnot;
    TMiterWalk walk = {this, nullptr};
    Apply(params, &walk);
}

void CShape::Offset(const CFixedPoint& v)
{
    CShapeApplyParams params;
    params.Init(KRApplyKnots);
    params.knot = OffsetKnot;
    params.end = OffsetEnd;
    // The walk holds its own copy of v, so v may refer to a point of this very shape.
    TOffsetWalk walk = {v};
    Apply(params, &walk);
}

void CShape::ForEachPoint(void* user, void (*fn)(void* user, CFixedPoint* point))
{
    ForEachInTree(*this, user, fn);
    // fn may move points in any way, so the bounds of the whole tree are computed anew.
    ComputeBounds();
}

void CShape::Reverse()
{
    // Reversal relies on the closing record, so open paths are left as they are.
    if (IsOpen() || !records || count < 2)
        return;
    for (int16_t i = 0, j = static_cast<int16_t>(count - 1); i < j; ++i, --j) {
        const CCurvePoint t = records[i];
        records[i] = records[j];
        records[j] = t;
    }
    // Segment j now runs the old segment that ended at knot j backwards: its handles
    // are those of the next record, swapped.
    const CFixedPoint firstOut = records[0].outHandle;
    const CFixedPoint firstIn = records[0].inHandle;
    // Going upwards reads each record before it is overwritten. Knots A B C D are now D C B A, and
    // the segment from D to C takes the handles stored with C.
    for (int16_t j = 0; j < count - 1; ++j) {
        records[j].outHandle = records[j + 1].inHandle;
        records[j].inHandle = records[j + 1].outHandle;
    }
    // The last segment, A to D, needs the handles D held, which the loop has overwritten; hence
    // the two saved values.
    records[count - 1].outHandle = firstIn;
    records[count - 1].inHandle = firstOut;
    records[count] = records[0];
}

// A sum of exactly zero, as from a shape without outline, gives 1.
int CShape::GetOrientation() { return OrientationSum(*this) >= 0.0 ? 1 : 0; }

void CShape::SetOrientation(int wanted)
{
    // Returns before the children, so nothing below an open shape is turned.
    if (IsOpen())
        return;
    if (GetOrientation() != wanted)
        Reverse();
    // Each level turns against its parent: with 0 wanted here, holes get 1 and shapes inside them
    // 0.
    for (CQueue* link = children.First(); link != &children; link = link->next)
        FromLink(link)->SetOrientation(1 - wanted);
}

// The sum is twice the area, so -200 gives 100. Children are not subtracted.
float CShape::GetArea() { return static_cast<float>(std::fabs(OrientationSum(*this)) / 2.0); }
