/*
 * Walks a shape tree depth first and sends the two sides of each outline's stroke to the converter
 * as edges. Stroke takes width, arc step, cap, join and miter limit from the root; StrokeShape
 * then resets the per-outline state and recurses into the children. StrokeOutline flattens the
 * curves and feeds the points to LineTo, which keeps the current piece and the one before it so
 * that Join can build the corner between them. AddPlus and AddMinus chain the points of each side
 * through its last point, so the order of these calls decides which edges come out.
 */
#include "CStroker.h"

#include <algorithm>
#include <cmath>

#include "CBezierFlattener.h"
#include "CScanConverterBase.h"
#include "CShape.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnit = 1.0 / 65536.0;
// Curves are flattened to a quarter pixel.
constexpr int32_t kTolerance = 0x4000;

// Applied to a negated offset it gives the negated normal, which is how the round caps swap the
// two sides.
CFixedPoint QuarterTurn(const CFixedPoint& v) { return CFixedPoint(v.y, -v.x); }

CFixedPoint Plus(const CFixedPoint& p, const CFixedPoint& v) { return KRFixedSum(p, v); }
CFixedPoint Minus(const CFixedPoint& p, const CFixedPoint& v) { return KRFixedDifference(p, v); }

} // namespace

CStroker::CStroker(CScanConverterBase* converter, CBezierFlattener* flattener, CShape* shape,
                   const CFixedMatrix& transform, const CPixelRect& device)
    : fConverter(converter), fFlattener(flattener), fShape(shape), fTransform(transform),
      fDevice(device), fMinus{0, {0, 0}, {0, 0}}, fPlus{0, {0, 0}, {0, 0}}, fCurrent(0, 0),
      fPrevious(0, 0), fLength(0), fPreviousLength(0), fDirection(0, 0), fPreviousDirection(0, 0),
      fOffset(0, 0), fPreviousOffset(0, 0), fNormal(0, 0), fPreviousNormal(0, 0), fAngle(0.0),
      fPreviousAngle(0.0), fContourStart(0, 0), fPointsSeen(0), fAngleStep(2.0 * kPi / 8.0),
      fHalfWidth(0.0), fOpen(true), fCap(0), fJoin(0), fMiterLimit(KRFixedOne), fAngleKnown(false),
      fPreviousAngleKnown(false), fSmallTurn(0.0)
{
}

void CStroker::Stroke()
{
    fHalfWidth = (fShape->strokeWidth / 2) * kUnit;
    // trunc(2 pi sqrt(half width)) steps a turn, 8 to 100; no width gives 8.
    const double n = 2.0 * kPi * std::sqrt(fHalfWidth);
    // Half width 4 gives n = 12.57, so 12 steps of 30 degrees. A negative width makes n NaN, which
    // fails the first test and gives 8 as well.
    const double steps = n >= 8.0 ? (n <= 100.0 ? std::trunc(n) : 100.0) : 8.0;
    fAngleStep = 2.0 * kPi / steps;
    // A step is at most 45 degrees, so 1.4 steps are at most 63: the tangent stays positive and
    // grows with the turn, as the comparison in Join needs.
    fSmallTurn = std::tan(1.4 * fAngleStep);
    fCap = fShape->CapKind();
    fJoin = fShape->JoinKind();
    fMiterLimit = fShape->miterLimit;
    StrokeShape(fShape);
}

void CStroker::StrokeShape(CShape* shape)
{
    // The start knot counts as the first point. With both side counts at 0 the next points open
    // new chains instead of being tied by an edge to the outline stroked before.
    fPointsSeen = 1;
    fMinus.count = 0;
    fPlus.count = 0;
    fOpen = shape->IsOpen();
    StrokeOutline(*shape);
    for (CQueue* link = shape->children.First(); link != &shape->children; link = link->next)
        StrokeShape(CShape::FromLink(link));
}

void CStroker::StrokeOutline(const CShape& shape)
{
    // A shape without knots (new, failed, or a parent whose outlines are its
    // children) has nothing of its own to stroke.
    if (!shape.records || shape.count < 1 || !fFlattener)
        return;
    CFixedMatrix t = fTransform;
    CFixedPoint corner;
    corner.FromPixel(fDevice.left, fDevice.top);
    // Moves the copy only, so that fTransform serves every outline of the tree unchanged.
    t.Translate(corner.Negated());
    fCurrent = t.TransformPoint(shape.records[0].point);
    for (int16_t i = 0; i < shape.count; ++i) {
        const CCurvePoint& record = shape.records[i];
        // Only a segment has a next knot: an open path's array may end after record i.
        if (!record.StartsSegment())
            continue;
        fFlattener->Flatten(t.TransformPoint(record.point), t.TransformPoint(record.outHandle),
                            t.TransformPoint(record.inHandle),
                            t.TransformPoint(shape.records[i + 1].point), kTolerance);
        const CFixedPoint* points = nullptr;
        const int16_t n = fFlattener->GetPoints(points);
        for (int16_t k = 1; k < n; ++k)
            LineTo(points[k]);
    }
    // A contour that never reached a second distinct point has nothing to stroke.
    if (fPointsSeen < 2)
        return;
    if (fOpen) {
        EndCap();
        return;
    }
    // Runs the first piece again to get the join at the start knot. In a square A B C D the
    // contour start is B: corners B, C and D were joined as the pieces after them arrived, A is
    // joined here, and the two calls below close the sides from A to B.
    LineTo(fContourStart);
    AddPlus(fPlus.first);
    AddMinus(fMinus.first);
}

// Needs a d other than zero, which LineTo ensures by dropping repeated points; fLength is then at
// least one 16.16 unit and can be divided by. With d = (3, 4) and half width 10 the scale is 2,
// the offset (6, 8) and the normal (8, -6).
void CStroker::SetPiece(const CFixedPoint& d)
{
    fDirection = d;
    const double dx = d.x * kUnit;
    const double dy = d.y * kUnit;
    fLength = KRRoundToFixed(std::sqrt(dx * dx + dy * dy));
    const double scale = fHalfWidth / (fLength * kUnit);
    fOffset = CFixedPoint(KRRoundToFixed(dx * scale), KRRoundToFixed(dy * scale));
    fNormal = QuarterTurn(fOffset);
    fAngleKnown = false;
}

double CStroker::Angle()
{
    if (!fAngleKnown) {
        fAngle = std::atan2(fDirection.y * kUnit, fDirection.x * kUnit);
        fAngleKnown = true;
    }
    return fAngle;
}

double CStroker::PreviousAngle()
{
    if (!fPreviousAngleKnown) {
        fPreviousAngle = std::atan2(fPreviousDirection.y * kUnit, fPreviousDirection.x * kUnit);
        fPreviousAngleKnown = true;
    }
    return fPreviousAngle;
}

void CStroker::ShiftPiece()
{
    fPreviousDirection = fDirection;
    fPreviousLength = fLength;
    fPreviousAngle = fAngle;
    // The flag moves with the value, so an angle not yet worked out is computed later from
    // fPreviousDirection and a stale one is not used.
    fPreviousAngleKnown = fAngleKnown;
    fPreviousOffset = fOffset;
    fPreviousNormal = fNormal;
}

void CStroker::LineTo(const CFixedPoint& q)
{
    if (q.Equal(fCurrent))
        return;
    fPrevious = fCurrent;
    fCurrent = q;
    // Stops at the top, since a wrapped count would reach 2 again and treat a piece in mid-contour
    // as the first.
    if (fPointsSeen != 0xFFFF)
        ++fPointsSeen;
    const CFixedPoint d = Minus(fCurrent, fPrevious);
    if (fPointsSeen == 2) {
        SetPiece(d);
        if (fOpen)
            StartCap();
        else
            fContourStart = fCurrent; // the first piece is stroked when the contour closes
        return;
    }
    // Must come before SetPiece, which overwrites the values saved here. Join then turns around
    // fPrevious, the corner the two pieces share.
    ShiftPiece();
    SetPiece(d);
    Join();
}

// Both sides start at the same point, p + normal, and the minus side then crosses to p - normal.
// The cap is therefore part of the minus chain and leaves no gap between the sides.
void CStroker::StartCap()
{
    CFixedPoint p = fPrevious;
    if (fCap == KRLineCapSquare)
        p = Minus(p, fOffset);
    AddPlus(Plus(p, fNormal));
    if (fCap == KRLineCapRound) {
        // Poses as a piece arriving from the opposite direction: the previous normal becomes
        // -normal, so ArcMinus starts at p + normal and sweeps half a turn to p - normal.
        fPreviousAngle = Angle() + kPi;
        fPreviousAngleKnown = true;
        fPreviousOffset = fOffset.Negated();
        fPreviousNormal = QuarterTurn(fPreviousOffset);
        ArcMinus();
        return;
    }
    AddMinus(Plus(p, fNormal));
    AddMinus(Minus(p, fNormal));
}

void CStroker::EndCap()
{
    // The arc is centred on fPrevious, which has to be the end point here and not the start of the
    // last piece.
    fPrevious = fCurrent;
    CFixedPoint p = fCurrent;
    if (fCap == KRLineCapRound) {
        AddPlus(Plus(p, fNormal));
        // Angle() has to run before the subtraction, because it may only now fill fAngle. The
        // known flag stays set, so ArcMinus reads the turned angle.
        fPreviousAngle = Angle();
        fPreviousAngleKnown = true;
        fAngle -= kPi;
        fPreviousOffset = fOffset;
        fOffset = fOffset.Negated();
        fPreviousNormal = QuarterTurn(fPreviousOffset);
        fNormal = QuarterTurn(fOffset);
        ArcMinus();
        return;
    }
    if (fCap == KRLineCapSquare)
        p = Plus(p, fOffset);
    AddPlus(Plus(p, fNormal));
    // The plus side crosses over to p - normal, where the minus side ends too, which closes the
    // outline.
    AddPlus(Minus(p, fNormal));
    AddMinus(Minus(p, fNormal));
}

void CStroker::Join()
{
    const CFixedPoint& p0 = fPrevious;
    const double ax = fPreviousDirection.x * kUnit, ay = fPreviousDirection.y * kUnit;
    const double bx = fDirection.x * kUnit, by = fDirection.y * kUnit;
    const double cross = ax * by - ay * bx;
    // Collinear pieces would divide by zero below; each side takes just the new piece's offset
    // point.
    if (cross == 0.0) {
        AddMinus(Minus(p0, fNormal));
        AddPlus(Plus(p0, fNormal));
        return;
    }
    // t = -tan(half the turn); m is the bisector offset: p0 - m the plus side's miter
    // point, p0 + m the minus side's. t <= 0 turns the plus side outwards.
    const double t = (ax * bx + ay * by - (fPreviousLength * kUnit) * (fLength * kUnit)) / cross;
    const double nx = fPreviousOffset.x * kUnit, ny = fPreviousOffset.y * kUnit;
    // A piece (10, 0) followed by (0, 10) at half width 2 gives t = -1 and m = (-2, 2): the plus
    // miter is p0 + (2, -2), the minus one p0 + (-2, 2).
    const CFixedPoint m(KRRoundToFixed(t * nx - ny), KRRoundToFixed(t * ny + nx));
    const bool plusOutside = t <= 0.0;
    if (fJoin == KRLineJoinRound) {
        // A turn well below one and a half steps has no arc point: its arc is the chord
        // between the two normals, known without the angles.
        const double dot = ax * bx + ay * by;
        // Compares |tan(turn)| with the limit without dividing; dot > 0 keeps out turns of 90
        // degrees and more, whose tangent would mislead. At 12 steps the limit is 42 degrees.
        const bool chord = dot > 0.0 && std::fabs(cross) < fSmallTurn * dot;
        if (plusOutside) {
            AddMinus(Plus(p0, m));
            if (chord) {
                AddPlus(Plus(p0, fPreviousNormal));
                AddPlus(Plus(p0, fNormal));
            } else {
                ArcPlus();
            }
        } else {
            AddPlus(Minus(p0, m));
            if (chord) {
                AddMinus(Minus(p0, fPreviousNormal));
                AddMinus(Minus(p0, fNormal));
            } else {
                ArcMinus();
            }
        }
        return;
    }
    if (fJoin == KRLineJoinBevel) {
        if (plusOutside) {
            AddPlus(Plus(p0, fPreviousNormal));
            AddPlus(Plus(p0, fNormal));
            AddMinus(Plus(p0, m));
        } else {
            AddMinus(Minus(p0, fPreviousNormal));
            AddMinus(Minus(p0, fNormal));
            AddPlus(Minus(p0, m));
        }
        return;
    }
    // Miter, and every join kind not known.
    const bool bevelled = KRRoundToFixed(std::sqrt(t * t + 1.0)) > fMiterLimit;
    if (plusOutside) {
        if (bevelled) {
            AddPlus(Plus(p0, fPreviousNormal));
            AddPlus(Plus(p0, fNormal));
        } else {
            AddPlus(Minus(p0, m));
        }
        AddMinus(Plus(p0, m));
    } else {
        if (bevelled) {
            AddMinus(Minus(p0, fPreviousNormal));
            AddMinus(Minus(p0, fNormal));
        } else {
            AddMinus(Plus(p0, m));
        }
        AddPlus(Minus(p0, m));
    }
}

CFixedPoint CStroker::Around(double angle) const
{
    return Plus(fPrevious, CFixedPoint(KRRoundToFixed(std::cos(angle) * fHalfWidth),
                                       KRRoundToFixed(std::sin(angle) * fHalfWidth)));
}

// Sweeps with falling angles; a minus point lies a quarter turn above its direction's angle. From
// direction 90 to 0 degrees at 30 a step there are 3 steps, with inner points at 150 and 120
// between the exact normals at 180 and 90.
void CStroker::ArcMinus()
{
    AddMinus(Minus(fPrevious, fPreviousNormal));
    const double angle = Angle();
    double from = PreviousAngle() - 2.0 * kPi;
    while (from < angle)
        from += 2.0 * kPi;
    const double turn = from - angle;
    // At least one step, so a turn that rounds to none does not divide by zero.
    const long steps = std::max(1L, std::lround(turn / fAngleStep));
    const double delta = turn / static_cast<double>(steps);
    double a = from + kPi / 2.0 - delta;
    for (long k = 1; k < steps; ++k, a -= delta)
        AddMinus(Around(a));
    AddMinus(Minus(fPrevious, fNormal));
}

void CStroker::ArcPlus()
{
    AddPlus(Plus(fPrevious, fPreviousNormal));
    const double angle = Angle();
    double from = PreviousAngle() + 2.0 * kPi;
    // Brings the start to the last equivalent angle not above the end. From 170 to -170 degrees it
    // goes 530, 170, -190, which leaves the short turn of 20.
    while (angle < from)
        from -= 2.0 * kPi;
    const double turn = angle - from;
    const long steps = std::max(1L, std::lround(turn / fAngleStep));
    const double delta = turn / static_cast<double>(steps);
    double a = from - kPi / 2.0 + delta;
    for (long k = 1; k < steps; ++k, a += delta)
        AddPlus(Around(a));
    AddPlus(Plus(fPrevious, fNormal));
}

void CStroker::AddMinus(const CFixedPoint& q)
{
    if (fMinus.count == 0)
        fMinus.first = q;
    else
        fConverter->AddEdge(q.x, q.y, fMinus.last.x, fMinus.last.y);
    // A count wrapped to 0 would lose an edge and replace the first point that closing the contour
    // needs.
    if (fMinus.count != 0xFFFF)
        ++fMinus.count;
    fMinus.last = q;
}

void CStroker::AddPlus(const CFixedPoint& q)
{
    if (fPlus.count == 0)
        fPlus.first = q;
    else
        fConverter->AddEdge(fPlus.last.x, fPlus.last.y, q.x, q.y);
    if (fPlus.count != 0xFFFF)
        ++fPlus.count;
    fPlus.last = q;
}
