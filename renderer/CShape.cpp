#include "CShape.h"

#include <cstring>
#include <new>

namespace {

constexpr int16_t kRecordStep = 30;
constexpr int16_t kMaxRecords = 32767;

// Records come from the core's memory manager without raising: a path that cannot grow
// keeps what it has and says so in its flags.
CCurvePoint* NewRecords(int32_t n)
{
    return static_cast<CCurvePoint*>(::operator new(sizeof(CCurvePoint) * n, std::nothrow));
}

void FreeRecords(CCurvePoint* records) { ::operator delete(records); }

CCurvePoint StraightKnot(const CFixedPoint& p, const CFixedPoint& next)
{
    CCurvePoint k;
    k.kind = KRCurveKindSegment;
    k.point = p;
    k.outHandle = p;
    k.inHandle = next;
    return k;
}

// trunc(29374 knot / 65536) + trunc(36162 corner / 65536): 36162/65536 of the way from
// the knot to the corner, which puts the curve's midpoint on the ellipse.
int32_t OvalHandle(int32_t knot, int32_t corner)
{
    return static_cast<int32_t>(static_cast<int64_t>(29374) * knot / 65536 +
                                static_cast<int64_t>(36162) * corner / 65536);
}

CFixedPoint OvalHandle(const CFixedPoint& knot, const CFixedPoint& corner)
{
    return CFixedPoint(OvalHandle(knot.x, corner.x), OvalHandle(knot.y, corner.y));
}

} // namespace

void CShapeApplyParams::Init(uint16_t newOptions)
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    options = newOptions;
    tolerance = KRFixedOne;
}

CShape::CShape() : records(nullptr) { Init(); }

CShape::~CShape()
{
    DestroyChildren();
    FreeRecords(records);
    Unlink();
}

void CShape::DestroyChildren()
{
    while (!children.IsEmpty()) {
        CQueue* child = children.First();
        child->Unlink();
        delete child;
    }
}

void CShape::Init()
{
    DestroyChildren();
    FreeRecords(records);
    records = nullptr;
    capacity = 0;
    count = 0;
    flags = KRShapeOpen;
    lineStyle = 0;
    fillColor = 0;
    strokeColor = 0;
    strokeWidth = KRFixedOne;
    miterLimit = KRFixedOne;
    bounds.SetEmpty();
    fillOpacity = KRFixedOne;
    strokeOpacity = KRFixedOne;
}

bool CShape::ResizeRecords(int16_t newCapacity)
{
    CCurvePoint* fresh = NewRecords(newCapacity);
    if (!fresh)
        return false;
    if (records) {
        const int16_t kept = capacity < newCapacity ? capacity : newCapacity;
        std::memcpy(fresh, records, sizeof(CCurvePoint) * kept);
        FreeRecords(records);
    }
    records = fresh;
    capacity = newCapacity;
    return true;
}

void CShape::BeginPath()
{
    flags &= KRShapeOutOfMemory;
    FreeRecords(records);
    records = nullptr;
    capacity = 0;
    count = 0;
    if (!ResizeRecords(kRecordStep))
        flags |= KRShapeOutOfMemory;
}

bool CShape::GrowRecords()
{
    const int32_t wanted = capacity + kRecordStep;
    const int16_t newCapacity = static_cast<int16_t>(wanted < kMaxRecords ? wanted : kMaxRecords);
    if (newCapacity <= capacity || !ResizeRecords(newCapacity)) {
        flags |= KRShapeOutOfMemory;
        return false;
    }
    return true;
}

// Past KRShapeMaxKnots the 16-bit count and capacity would wrap and later knots land
// at negative indexes: such a path is treated as out of memory.
bool CShape::MakeRoomForKnot()
{
    if (flags & KRShapeOutOfMemory)
        return false;
    if (count >= KRShapeMaxKnots) {
        flags |= KRShapeOutOfMemory;
        return false;
    }
    return count < capacity || GrowRecords();
}

void CShape::AppendKnot(const CFixedPoint& p)
{
    CCurvePoint& k = records[count++];
    k.kind = 0;
    k.point = p;
    k.outHandle = p;
    k.inHandle = p;
}

void CShape::MoveTo(const CFixedPoint& p)
{
    if (!MakeRoomForKnot())
        return;
    flags |= KRShapeOpen;
    AppendKnot(p);
}

// The last knot, if any, starts a segment to p; a null out-handle keeps the one on
// the knot (a straight segment).
void CShape::AppendSegment(const CFixedPoint* outHandle, const CFixedPoint& inHandle,
                           const CFixedPoint& p)
{
    if (!MakeRoomForKnot())
        return;
    flags |= KRShapeOpen;
    if (count > 0) {
        CCurvePoint& last = records[count - 1];
        last.kind = KRCurveKindSegment;
        if (outHandle)
            last.outHandle = *outHandle;
        last.inHandle = inHandle;
    }
    AppendKnot(p);
}

void CShape::LineTo(const CFixedPoint& p) { AppendSegment(nullptr, p, p); }

void CShape::CurveTo(const CFixedPoint& c1, const CFixedPoint& c2, const CFixedPoint& p)
{
    AppendSegment(&c1, c2, p);
}

void CShape::ClosePath()
{
    if (!IsOpen() || !records || count < 1)
        return;
    const bool repeated = records[count - 1].point.Equal(records[0].point);
    const int16_t segments = repeated ? static_cast<int16_t>(count - 1) : count;
    // A full array has no room for the closing knot: it must exist before anything
    // changes, or the path stays open.
    if (segments + 1 > capacity && !ResizeRecords(static_cast<int16_t>(segments + 1))) {
        flags |= KRShapeOutOfMemory;
        return;
    }
    flags &= ~KRShapeOpen;
    if (!repeated) {
        CCurvePoint& last = records[count - 1];
        last.kind = KRCurveKindSegment;
        last.inHandle = records[0].point;
    }
    count = segments;
    TrimRecords();
    records[count] = records[0];
}

bool CShape::TrimRecords()
{
    const int16_t wanted = static_cast<int16_t>(count + 1);
    if (capacity != wanted)
        ResizeRecords(wanted); // a failed shrink keeps the larger array
    return capacity >= wanted;
}

void CShape::EndPath()
{
    if (IsOpen())
        ClosePath();
    ComputeBounds();
}

// Room for segments + 1 records, count set; the records themselves are the caller's.
bool CShape::SetClosedRecords(int16_t segments)
{
    if (capacity < segments + 1 && !ResizeRecords(static_cast<int16_t>(segments + 1))) {
        flags |= KRShapeOutOfMemory;
        return false;
    }
    count = segments;
    return true;
}

void CShape::SetRect(const CFixedRect& r)
{
    if (!SetClosedRecords(4))
        return;
    const CFixedPoint corners[5] = {r.TopLeft(), r.TopRight(), r.BottomRight(), r.BottomLeft(),
                                    r.TopLeft()};
    for (int i = 0; i < 4; ++i)
        records[i] = StraightKnot(corners[i], corners[i + 1]);
    records[4] = records[0];
    // A closed outline: left open, it would be stroked with caps and a line back.
    flags &= ~KRShapeOpen;
    ComputeBounds();
}

void CShape::SetOval(const CFixedRect& r)
{
    if (!SetClosedRecords(4))
        return;
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(r.left) + r.right) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(r.top) + r.bottom) / 2);
    const CFixedPoint knots[5] = {CFixedPoint(cx, r.bottom), CFixedPoint(r.right, cy),
                                  CFixedPoint(cx, r.top), CFixedPoint(r.left, cy),
                                  CFixedPoint(cx, r.bottom)};
    const CFixedPoint corners[4] = {r.BottomRight(), r.TopRight(), r.TopLeft(), r.BottomLeft()};
    for (int i = 0; i < 4; ++i) {
        CCurvePoint& k = records[i];
        k.kind = KRCurveKindSegment;
        k.point = knots[i];
        k.outHandle = OvalHandle(knots[i], corners[i]);
        k.inHandle = OvalHandle(knots[i + 1], corners[i]);
    }
    records[4] = records[0];
    // Closed, as the rectangle, and so turned clockwise too.
    flags &= ~KRShapeOpen;
    SetOrientation(0);
    ComputeBounds();
}

void CShape::SetDegenerateQuad()
{
    if (!SetClosedRecords(4))
        return;
    const CFixedPoint zero(0, 0);
    for (int i = 0; i < 5; ++i)
        records[i] = StraightKnot(zero, zero);
    flags &= ~KRShapeOpen;
    ComputeBounds();
}

CShape* CShape::Clone() const
{
    CShape* copy = new (std::nothrow) CShape;
    if (!copy)
        return nullptr;
    copy->flags = flags;
    copy->lineStyle = lineStyle;
    copy->fillColor = fillColor;
    copy->strokeColor = strokeColor;
    copy->strokeWidth = strokeWidth;
    copy->miterLimit = miterLimit;
    copy->bounds = bounds;
    copy->fillOpacity = fillOpacity;
    copy->strokeOpacity = strokeOpacity;
    if (records) {
        copy->records = NewRecords(capacity);
        if (!copy->records) {
            delete copy;
            return nullptr;
        }
        copy->capacity = capacity;
        copy->count = count;
        // An open path's array may end right after its last knot.
        const int32_t held = count + 1 < capacity ? count + 1 : capacity;
        std::memcpy(copy->records, records, sizeof(CCurvePoint) * held);
    }
    for (CQueue* link = children.First(); link != &children; link = link->next) {
        CShape* child = FromLink(link)->Clone();
        if (!child) {
            delete copy;
            return nullptr;
        }
        copy->AddChild(child);
    }
    return copy;
}
