// Turns a shape tree's outlines into the outline of their stroke, edge by edge into a
// scan converter: two offset polylines at half the stroke width, joined at corners
// and capped at the ends of open paths.
//
// The plus side is current + normal, the minus side current - normal, with the normal
// the offset turned a quarter, (offset.y, -offset.x). Plus edges run from its last
// point to each new one, minus edges from each new point back to its last, so the plus
// side forwards and the minus side backwards form one closed outline.
//
// Width, caps, joins and miter limit are the root's; each outline says whether it is
// open. One stroker serves one stroke: begin the converter, Stroke, render.
#pragma once

#include <cstdint>

#include "CFixedMatrix.h"
#include "CFixedPoint.h"
#include "CPixelRect.h"

class CBezierFlattener;
class CScanConverterBase;
class CShape;

class CStroker {
public:
    // Edges go out in device pixels relative to the device rectangle's top-left corner.
    CStroker(CScanConverterBase* converter, CBezierFlattener* flattener, CShape* shape,
             const CFixedMatrix& transform, const CPixelRect& device);
    CStroker(const CStroker&) = delete;
    CStroker& operator=(const CStroker&) = delete;

    void Stroke();
    // The shape's own outline, then each child's tree in order.
    void StrokeShape(CShape* shape);
    // Extends the current contour by one straight piece.
    void LineTo(const CFixedPoint& q);
    // A round join or cap around the previous point, from the previous direction to
    // the current one, on one side.
    void ArcMinus();
    void ArcPlus();
    void AddMinus(const CFixedPoint& q);
    void AddPlus(const CFixedPoint& q);

private:
    struct CSide {
        uint16_t count;
        CFixedPoint first;
        CFixedPoint last;
    };

    // Direction, length, offset, normal (and angle for round pieces) of p - previous.
    void SetPiece(const CFixedPoint& d);
    void ShiftPiece();
    void StartCap();
    void EndCap();
    void Join();
    void StrokeOutline(const CShape& shape);
    CFixedPoint Around(double angle) const;
    // The directions' angles, worked out only when an arc needs them.
    double Angle();
    double PreviousAngle();

    CScanConverterBase* fConverter;
    CBezierFlattener* fFlattener;
    CShape* fShape;
    CFixedMatrix fTransform;
    CPixelRect fDevice;
    CSide fMinus;
    CSide fPlus;
    CFixedPoint fCurrent;
    CFixedPoint fPrevious;
    int32_t fLength;
    int32_t fPreviousLength;
    CFixedPoint fDirection;
    CFixedPoint fPreviousDirection;
    CFixedPoint fOffset;
    CFixedPoint fPreviousOffset;
    CFixedPoint fNormal;
    CFixedPoint fPreviousNormal;
    double fAngle;
    double fPreviousAngle;
    CFixedPoint fContourStart;
    uint16_t fPointsSeen;
    double fAngleStep;
    double fHalfWidth;
    // Of the outline being stroked, and the root's stroke attributes.
    bool fOpen;
    uint8_t fCap;
    uint8_t fJoin;
    int32_t fMiterLimit;
    bool fAngleKnown;
    bool fPreviousAngleKnown;
    // tan(1.4 angle steps): a join turning less has no arc point.
    double fSmallTurn;
};
