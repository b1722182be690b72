// The renderer's path: an outline of cubic Bezier segments in 16.16, optionally the
// root of a tree of further outlines (a glyph's holes), with the attributes a fill or
// a stroke reads. Straight pieces are cubics whose handles lie on their ends, so every
// consumer handles one kind of segment.
//
// Open path: knots 0 .. count - 1, the last without segment. Closed path: count
// segments, knots 0 .. count - 1 all starting one, and records[count] an exact copy of
// records[0]; whatever moves knots copies it again.
#pragma once

#include <cstdint>

#include "CFixedPoint.h"
#include "CFixedRect.h"
#include "CQueue.h"

// Bits 16-19 of a knot's kind: the segment kind.
constexpr uint32_t KRCurveKindMask = 0x000F0000;
constexpr uint32_t KRCurveKindSegment = 0x00010000;
// A smooth knot; read by the miter allowance, set by no builder.
constexpr uint32_t KRCurveSmooth = 0x00100000;

struct CCurvePoint {
    uint32_t kind;
    CFixedPoint point;
    // The segment starting here is point, outHandle, inHandle, next point.
    CFixedPoint outHandle;
    CFixedPoint inHandle;

    bool StartsSegment() const { return (kind & KRCurveKindMask) == KRCurveKindSegment; }
    bool IsSmooth() const { return (kind & KRCurveSmooth) != 0; }
};
static_assert(sizeof(CCurvePoint) == 28, "a knot is seven words");

constexpr uint32_t KRShapeOpen = 0x01;
constexpr uint32_t KRShapeStroked = 0x04;
constexpr uint32_t KRShapeEvenOdd = 0x08;
constexpr uint32_t KRShapeOutOfMemory = 0x10;

// The low nibble of lineStyle.
constexpr uint8_t KRLineCapButt = 0;
constexpr uint8_t KRLineCapRound = 1;
constexpr uint8_t KRLineCapSquare = 2;
// The high nibble.
constexpr uint8_t KRLineJoinMiter = 0;
constexpr uint8_t KRLineJoinRound = 1;
constexpr uint8_t KRLineJoinBevel = 2;

// Knots a path holds at most: a closed path's count + 1 records must fit the 16-bit
// capacity.
constexpr int16_t KRShapeMaxKnots = 32766;

class CShape;

// Traversal options.
constexpr uint16_t KRApplyStop = 0x01;         // a nonzero callback result stops
constexpr uint16_t KRApplyInvert = 0x02;       // the result inverted
constexpr uint16_t KRApplyKnots = 0x04;        // knots to the knot callback
constexpr uint16_t KRApplyPoints = 0x08;       // flattened points to moveTo and lineTo
constexpr uint16_t KRApplySkipChildren = 0x20; // the shape's own outline only
constexpr uint16_t KRApplyCloseOpen = 0x40;    // an open path's closing edge delivered

struct CShapeApplyParams {
    uint16_t options;
    void (*pre)(void* user, CShape* shape);
    void (*afterChild)(void* user, CShape* child, CShape* parent);
    // The start of an outline when no move-to is delivered.
    void (*begin)(void* user, CShape* shape, CCurvePoint* first);
    int16_t (*end)(void* user, CShape* shape);
    // inHandle is null for knot 0 of an open path. The pointers reach into the records.
    int16_t (*knot)(void* user, CCurvePoint* record, CFixedPoint* inHandle, CFixedPoint* point,
                    CFixedPoint* outHandle);
    // Points arrive as copies: a callback cannot disturb the records through them.
    int16_t (*moveTo)(void* user, CFixedPoint point, CCurvePoint* first);
    int16_t (*lineTo)(void* user, CFixedPoint point, CCurvePoint* record);
    void (*post)(void* user, CShape* shape);
    int32_t tolerance;
    int16_t stopIndex;
    CShape* stopShape;

    // Clears the block, sets the options and a tolerance of 1.0.
    void Init(uint16_t newOptions);
};

class CShape : public CQueue {
public:
    CShape();
    // Destroys the children, frees the records and leaves the parent's list.
    ~CShape() override;

    // The defaults: no records, no children, open, widths and opacities 1.0, empty
    // bounds. Frees what the shape held.
    void Init();

    // Building. A failed allocation sets KRShapeOutOfMemory, after which MoveTo, LineTo
    // and CurveTo add nothing; the path built so far stays usable.
    void BeginPath();
    void MoveTo(const CFixedPoint& p);
    void LineTo(const CFixedPoint& p);
    void CurveTo(const CFixedPoint& c1, const CFixedPoint& c2, const CFixedPoint& p);
    // 30 more records (up to the 16-bit limit); false, with KRShapeOutOfMemory, when
    // they are not had.
    bool GrowRecords();
    // Makes an open path with knots closed: a last knot on the first is dropped,
    // otherwise a straight segment closes the path.
    void ClosePath();
    // The records shrink to count + 1; false when the array cannot hold count + 1.
    bool TrimRecords();
    void EndPath();
    // Closed-path records (count 4): the open flag is cleared, the others stay.
    void SetRect(const CFixedRect& r);
    void SetOval(const CFixedRect& r);
    void SetDegenerateQuad();
    // A deep copy, or null (with nothing left allocated) when memory is short.
    CShape* Clone() const;
    // The shape takes child, putting it after the children it has.
    void AddChild(CShape* child) { children.Append(child); }
    static CShape* FromLink(CQueue* link) { return static_cast<CShape*>(link); }

    // Traversal; see CShapeApply.cpp for the order of the callbacks.
    int16_t Apply(CShapeApplyParams& params, void* user);
    int16_t ApplyToOutline(CShapeApplyParams& params, void* user);

    // Bounds of the flattened outlines of the tree, with the stroke allowance on a
    // stroked root.
    void ComputeBounds();
    void ExtendBoundsByMiters();
    // Every point and handle of the tree and every bounds move by v.
    void Offset(const CFixedPoint& v);
    // fn sees point, outHandle and inHandle of every knot of the tree.
    void ForEachPoint(void* user, void (*fn)(void* user, CFixedPoint* point));
    void Reverse();
    // 1 when the own outline's signed area sum is >= 0 (counter-clockwise on the
    // screen), else 0.
    int GetOrientation();
    void SetOrientation(int wanted);
    float GetArea();
    // The shape's own outline under its fill rule; children do not count.
    bool ContainsPoint(const CFixedPoint& p);
    bool LiesInside(CShape& other);

    bool IsOpen() const { return (flags & KRShapeOpen) != 0; }
    uint8_t CapKind() const { return lineStyle & 0x0F; }
    uint8_t JoinKind() const { return static_cast<uint8_t>(lineStyle >> 4); }
    // Something to walk: not while count is 0 (a path just begun, whose first record
    // holds nothing yet, or a lone move-to closed).
    bool HasOutline() const { return records && count > 0; }

    CCurvePoint* records;
    int16_t capacity;
    int16_t count;
    uint32_t flags;
    uint8_t lineStyle;
    uint32_t fillColor;
    uint32_t strokeColor;
    int32_t strokeWidth;
    // Ratio of the miter length to half the stroke width.
    int32_t miterLimit;
    CQueue children;
    CFixedRect bounds;
    int32_t fillOpacity;
    int32_t strokeOpacity;

private:
    bool ResizeRecords(int16_t newCapacity);
    bool MakeRoomForKnot();
    void AppendKnot(const CFixedPoint& p);
    void AppendSegment(const CFixedPoint* outHandle, const CFixedPoint& inHandle,
                       const CFixedPoint& p);
    bool SetClosedRecords(int16_t segments);
    void DestroyChildren();
    void CopyClosingKnot()
    {
        if (!IsOpen() && records)
            records[count] = records[0];
    }
};

// The box of a segment's control polygon: point, handles and the next knot.
void KRGetSegmentBounds(const CCurvePoint& record, const CCurvePoint& next, CFixedRect& out);
// What the edge from b (current) to a (new) adds to the winding of t, seen along a ray
// from t towards +x: -1, 0 or +1. The upper end on the ray and edges through t count
// nothing, so points on left and bottom sides are inside, right and top ones outside.
int32_t KRRayCrossing(const CFixedPoint& t, const CFixedPoint& a, const CFixedPoint& b);
