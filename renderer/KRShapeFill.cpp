/*
 * Draws shape trees, strokes, ellipses, rectangles and quadrilaterals into pixel maps with partial
 * coverage at their borders. A drawing routine packs colour, opacity and mode into a record and
 * goes through RenderRoad, which cuts the bounds down to a work rectangle R, begins the converter,
 * has an edge producer feed it and then lets it render. The converter hands coverage back span by
 * span to a writer, along with the record, whose target by then points to a view on R. Edges, span
 * positions and that view all count from R's top-left corner, so the shift must be made alike in
 * each producer.
 */
#include "KRShapeFill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CBezierFlattener.h"
#include "CScanConverterBase.h"
#include "CShape.h"
#include "CStroker.h"
#include "KRBlendSpan16.h"
#include "KRBlendSpan32.h"
#include "KRColorRGB16.h"
#include "KRFixedMath.h"
#include "KRRendererMemory.h"

namespace {

// In 16.16, and applied to points already transformed, so it is measured in target pixels whatever
// the scale. KRAddEllipseEdges does not use it but writes its own 0.25.
constexpr int32_t kCurveTolerance = 0x4000; // a quarter pixel
constexpr double kPi = 3.14159265358979323846;

// R's top-left corner in 16.16. Callers negate it to get the shift that turns target coordinates
// into coordinates relative to R.
CFixedPoint Corner(const CPixelRect& r)
{
    CFixedPoint p;
    p.FromPixel(r.left, r.top);
    return p;
}

// Steps 1 to 4 of the common road: false when nothing is to be drawn. The clip is
// met with the target's own rectangle too, so no road writes past the map.
template <class T>
bool WorkRect(CFixedRect bounds, const CFixedMatrix& transform, int32_t strokeWidth,
              const CPixelMap<T>& target, const CPixelRect& clip, CPixelRect& R)
{
    if (bounds.IsEmpty())
        return false;
    // bounds is a copy, so neither this nor the growth below reaches the caller's rectangle.
    transform.TransformRect(bounds);
    if (strokeWidth != 0) {
        // A negative inset grows the box by half the width on each side: a width of 0x20000 gives
        // -0x10000, one pixel. It comes after the transform, so the matrix does not scale it.
        const int32_t half = -(strokeWidth / 2);
        bounds.Inset(half, half);
    }
    bounds.RoundOut(R);
    // An inverted rectangle counts as width and height 0, so it ends here and never reaches the
    // unsigned casts in Start.
    if (KRFixedRectHeight(R) <= 0 || (R.IsInverted() ? 0 : R.right - R.left) <= 0)
        return false;
    // The clip is copied because it is narrowed below; the map's rectangle is built with the
    // height before the width.
    CPixelRect limit = clip;
    // The map, as far as 16.16 reaches whole pixels: the converter's grid then stays
    // within its 16-bit rows and columns.
    const CPixelRect whole(0, 0, std::min(target.height, KRFixedPixelMax),
                           std::min(target.width, KRFixedPixelMax));
    // Disjointness is tested before each of the two intersections, so IntersectWith is reached
    // only for rectangles that were not found apart.
    if (limit.IsDisjoint(whole))
        return false;
    limit.IntersectWith(whole);
    if (R.IsDisjoint(limit))
        return false;
    R.IntersectWith(limit);
    return true;
}

// 0 selects even-odd, 1 nonzero winding. In a shape tree only the root's flag is asked; strokes,
// rectangles, ellipses and quadrilaterals pass 1 themselves.
uint8_t FillRule(const CShape* shape) { return (shape->flags & KRShapeEvenOdd) ? 0 : 1; }

bool Start(CScanConverterBase* converter, uint8_t rule, const CPixelRect& R)
{
    // The casts lose nothing: WorkRect has kept R within 0 to 32767 both ways and has met it with
    // the map before this call.
    return converter->Begin(rule, static_cast<uint16_t>(R.right - R.left),
                            static_cast<uint16_t>(R.bottom - R.top));
}

// A point's record holds both handles of the segment that leaves it: outHandle is the first
// control point, inHandle the second, the one next to b. When each lies exactly on an end, the
// curve cannot leave the chord, so one edge replaces the flattening. One unit of 16.16 away
// already makes it a curve.
bool IsStraight(const CCurvePoint& a, const CCurvePoint& b)
{
    auto same = [](const CFixedPoint& p, const CFixedPoint& q) { return p.x == q.x && p.y == q.y; };
    auto onEnd = [&](const CFixedPoint& h) { return same(h, a.point) || same(h, b.point); };
    return onEnd(a.outHandle) && onEnd(a.inHandle);
}

void AddOutlineEdges(CScanConverterBase* converter, CBezierFlattener* flattener,
                     const CShape& shape, const CFixedMatrix& moved, int32_t height)
{
    // A shape without points of its own adds nothing here, but AddTreeEdges still goes on to its
    // children.
    if (!shape.records || shape.count < 1)
        return;
    // An open shape of 4 points has 3 segments. A closed one has 4 and reads records[4] as the end
    // of the last, so its array must hold one record past the count.
    const int16_t segments = static_cast<int16_t>(shape.count - (shape.IsOpen() ? 1 : 0));
    for (int16_t i = 0; i < segments; ++i) {
        const CCurvePoint& a = shape.records[i];
        const CCurvePoint& b = shape.records[i + 1];
        // Neighbouring segments transform the same point in the same way, so the end of one equals
        // the start of the next to the last bit and no gap opens between them.
        const CFixedPoint p0 = moved.TransformPoint(a.point);
        const CFixedPoint p3 = moved.TransformPoint(b.point);
        // Tested on the untransformed points: handles that equal an end there also equal it after
        // the transform, whereas rounding could make distinct points meet.
        if (IsStraight(a, b)) {
            converter->AddEdge(p0.x, p0.y, p3.x, p3.y);
            continue;
        }
        CCurvePoint ta{a.kind, p0, moved.TransformPoint(a.outHandle),
                       moved.TransformPoint(a.inHandle)};
        // Both control points travel in ta. The handles of tb are set to its end point so that
        // they cannot widen the box.
        CCurvePoint tb{b.kind, p3, p3, p3};
        CFixedRect box;
        KRGetSegmentBounds(ta, tb, box);
        CPixelRect ib;
        box.RoundOut(ib);
        // Coordinates are relative to R here, so its rows are 0 to height - 1, and a curve wholly
        // above or below them touches none. There is no such test for left and right, because a
        // curve beside R still changes the winding of the pixels in its rows.
        if (ib.bottom <= 0 || ib.top >= height)
            continue;
        if (!flattener)
            continue;
        flattener->Flatten(p0, ta.outHandle, ta.inHandle, p3, kCurveTolerance);
        const CFixedPoint* points = nullptr;
        // n points make n - 1 edges, and none for n below 2. The flattener is shared, so its
        // points are used up before the next segment is flattened.
        const int16_t n = flattener->GetPoints(points);
        for (int16_t k = 1; k < n; ++k)
            converter->AddEdge(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y);
    }
    // A fill needs a closed outline, so an open shape gets a straight edge from its last point
    // back to its first. With a single point this edge has no length.
    if (shape.IsOpen()) {
        const CFixedPoint last = moved.TransformPoint(shape.records[shape.count - 1].point);
        const CFixedPoint first = moved.TransformPoint(shape.records[0].point);
        converter->AddEdge(last.x, last.y, first.x, first.y);
    }
}

void AddTreeEdges(CScanConverterBase* converter, CBezierFlattener* flattener, CShape* shape,
                  const CFixedMatrix& moved, int32_t height)
{
    // The whole tree goes into one converter pass, so children combine with their parent under the
    // one rule: with even-odd, a child inside its parent cuts a hole. The children use the same
    // matrix as the root.
    AddOutlineEdges(converter, flattener, *shape, moved, height);
    // The list is circular and its head sits in the shape itself, so the walk ends when it comes
    // back to that head.
    for (CQueue* link = shape->children.First(); link != &shape->children; link = link->next)
        AddTreeEdges(converter, flattener, CShape::FromLink(link), moved, height);
}

CBezierFlattener* SharedFlattener()
{
    // The shared one is made on first use (depth 9) and raises when memory runs out.
    return KRSharedBezierFlattener();
}

// The common road of every routine: the work rectangle R; prepare (the shared
// flattener, a row buffer; false gives up) before the view on R; the converter begun on
// R; the edges; then the rows through the writer into the view.
template <class T, class Record, class Prepare, class AddEdges>
void RenderRoad(CScanConverterBase* converter, const CFixedRect& bounds, int32_t strokeWidth,
                const CFixedMatrix& transform, CPixelMap<T>& target, const CPixelRect& clip,
                uint8_t rule, Record& record, KRSpanCallback writer, Prepare prepare,
                AddEdges addEdges)
{
    CPixelRect R;
    // The order matters: WorkRect fills R, which prepare reads to size its buffer, and prepare is
    // not run at all when nothing would show.
    if (!converter || !WorkRect(bounds, transform, strokeWidth, target, clip, R) || !prepare(R))
        return;
    // Row 0, column 0 of the view is R's top-left corner, which matches the edges and lets the
    // writers use the converter's x and y as they come.
    CPixelMap<T> view(target, TKRPoint(0, 0), R);
    if (!Start(converter, rule, R))
        return;
    addEdges(R);
    // The view is local to this call, so record.target is valid only while Render runs. That is
    // why callers build their records with a null target and must not paint through them
    // afterwards.
    record.target = &view;
    converter->Render(&record, writer);
}

// For the roads that have no curves to flatten and no buffer to allocate.
bool NothingToPrepare(const CPixelRect&) { return true; }

template <class T, class Record>
void FillShape(CScanConverterBase* converter, CShape* shape, const CFixedMatrix& transform,
               CPixelMap<T>& target, const CPixelRect& clip, Record& record, KRSpanCallback writer)
{
    if (!shape)
        return;
    // Shared by the two lambdas through their captures: the prepare step sets it and the edge step
    // reads it later.
    CBezierFlattener* flattener = nullptr;
    RenderRoad(
        converter, shape->bounds, 0, transform, target, clip, FillRule(shape), record, writer,
        [&](const CPixelRect&) {
            // Fetched before the converter begins, so an error raised here leaves no pass half
            // done.
            flattener = SharedFlattener();
            return true;
        },
        [&](const CPixelRect& R) { KRAddShapeEdges(converter, flattener, shape, transform, R); });
}

template <class T, class Record>
void StrokeShape(CScanConverterBase* converter, CShape* shape, const CFixedMatrix& transform,
                 CPixelMap<T>& target, const CPixelRect& clip, Record& record,
                 KRSpanCallback writer)
{
    if (!shape)
        return;
    CBezierFlattener* flattener = nullptr;
    // The rule is 1 whatever the shape's flags: pieces of a stroke that overlap with the same
    // winding merge, where even-odd would cut holes. The stroke width only widens the work
    // rectangle here.
    RenderRoad(
        converter, shape->bounds, shape->strokeWidth, transform, target, clip, 1, record, writer,
        [&](const CPixelRect&) {
            flattener = SharedFlattener();
            return true;
        },
        [&](const CPixelRect& R) {
            // The stroker gets the unshifted transform together with R, as KRAddShapeEdges does,
            // so the move to R's corner is left to it.
            CStroker stroker(converter, flattener, shape, transform, R);
            stroker.Stroke();
        });
}

template <class T, class Record>
void FillQuad(CScanConverterBase* converter, const CFixedRect& bounds, const CFixedPoint* p,
              const CFixedMatrix& transform, CPixelMap<T>& target, const CPixelRect& clip,
              Record& record, KRSpanCallback writer)
{
    // Only bounds decides R, and the points are not checked against it. It must enclose them
    // before the transform, or the part outside is cut off.
    RenderRoad(converter, bounds, 0, transform, target, clip, 1, record, writer, NothingToPrepare,
               [&](const CPixelRect& R) {
                   // The shift goes into a copy, as the caller's matrix has to stay as it is for
                   // the next call.
                   CFixedMatrix moved = transform;
                   moved.Translate(Corner(R).Negated());
                   CFixedPoint q[4];
                   for (int i = 0; i < 4; ++i)
                       q[i] = moved.TransformPoint(p[i]);
                   // Either way round: the converter's coverage does not depend on it.
                   for (int i = 0; i < 4; ++i)
                       converter->AddEdge(q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y);
               });
}

// Restores a shape's opacities however the call under it ends.
class TKROpacityGuard {
public:
    // Needs a shape that is not null and that outlives the guard. Only this shape's two opacities
    // are saved and set to full, not those of its children.
    explicit TKROpacityGuard(CShape* shape)
        : fShape(shape), fFill(shape->fillOpacity), fStroke(shape->strokeOpacity)
    {
        shape->fillOpacity = KRFixedOne;
        shape->strokeOpacity = KRFixedOne;
    }
    ~TKROpacityGuard()
    {
        fShape->fillOpacity = fFill;
        fShape->strokeOpacity = fStroke;
    }
    // A copy would write the saved values back a second time, perhaps over newer ones.
    TKROpacityGuard(const TKROpacityGuard&) = delete;
    TKROpacityGuard& operator=(const TKROpacityGuard&) = delete;

private:
    CShape* fShape;
    int32_t fFill;
    int32_t fStroke;
};

// Coverage runs from 0 to 0x10000 and so reads the same in both types, and C++ allows an object to
// be read through the signed form of its own type.
const int32_t* Signed(const uint32_t* coverage)
{
    return reinterpret_cast<const int32_t*>(coverage);
}

} // namespace

// ---- edge producers

void KRAddShapeEdges(CScanConverterBase* converter, CBezierFlattener* flattener, CShape* shape,
                     const CFixedMatrix& transform, const CPixelRect& R)
{
    if (!converter || !shape)
        return;
    // With R.left at 10 the shift is -0xA0000 in x, so a point that the transform puts at 12.5 is
    // fed to the converter at 2.5.
    CFixedMatrix moved = transform;
    moved.Translate(Corner(R).Negated());
    AddTreeEdges(converter, flattener, shape, moved, R.bottom - R.top);
}

void KRAddEllipseEdges(CScanConverterBase* converter, const CFixedRect& rect,
                       const CFixedMatrix& transform, const CPixelRect& R)
{
    if (!converter || rect.IsEmpty())
        return;
    CFixedRect t = rect;
    // The transform acts on the rectangle, not on the points of the curve, so the ellipse keeps
    // its axes parallel to the pixel grid even under a matrix that turns.
    transform.TransformRect(t);
    CPixelRect ib;
    t.RoundOut(ib);
    // This comes before the shift, while t and R are both still in target coordinates.
    if (ib.top >= R.bottom || ib.bottom < R.top)
        return;
    t.Offset(Corner(R).Negated());
    // The difference can reach 2^32 - 1, which needs 64 bits; half of it, 2^31 - 1, just fits back
    // into 32.
    const int32_t rx = static_cast<int32_t>((static_cast<int64_t>(t.right) - t.left) / 2);
    const int32_t ry = static_cast<int32_t>((static_cast<int64_t>(t.bottom) - t.top) / 2);
    const double r = (rx > ry ? rx : ry) / 65536.0;
    // The angle per step is sqrt(0.5 / r), with r the larger radius in pixels. For r = 100 that is
    // 0.0707, giving 88 steps, and each chord then strays from the arc by about r * step^2 / 8,
    // some 0.06 pixel.
    const double exact = 2.0 * kPi / std::sqrt(2.0 * 0.25 / r);
    // A negative radius makes the root NaN, and casting that to an integer is undefined, so it is
    // caught first. Radius 0 gives 0 steps and is raised to 8 below. The cap of 300 takes hold
    // from a radius of about 1140 pixels.
    int32_t n = std::isnan(exact) ? 8 : (exact >= 300.0 ? 300 : static_cast<int32_t>(exact));
    if (n < 8)
        n = 8;
    const float step = static_cast<float>(2.0 * kPi / n);
    // The sum is made in double, since two 16.16 values near the end of the range would overflow
    // 32 bits.
    const float cx = static_cast<float>((static_cast<double>(t.left) + t.right) / 65536.0 * 0.5);
    const float cy = static_cast<float>((static_cast<double>(t.top) + t.bottom) / 65536.0 * 0.5);
    const float frx = static_cast<float>(rx / 65536.0);
    const float fry = static_cast<float>(ry / 65536.0);
    float a = 0.0f;
    CFixedPoint previous;
    // Emits n - 1 edges, as the first round only sets the starting point.
    for (int32_t i = 0; i < n; ++i, a += step) {
        const float px = frx * std::cos(a) + cx;
        const float py = fry * std::sin(a) + cy;
        const CFixedPoint p(KRRoundToFixed(px), KRRoundToFixed(py));
        if (i > 0)
            converter->AddEdge(previous.x, previous.y, p.x, p.y);
        previous = p;
    }
    // The angle is a running float sum and does not come back exactly to a full turn. The last
    // edge therefore aims at the point for angle 0, worked out from the same terms as the first,
    // so that the outline closes without a gap.
    const CFixedPoint last(KRRoundToFixed(cx + frx), KRRoundToFixed(cy));
    converter->AddEdge(previous.x, previous.y, last.x, last.y);
}

void KRAddRectEdges(CScanConverterBase* converter, const CFixedRect& rect,
                    const CFixedMatrix& transform, const CPixelRect& R)
{
    if (!converter || rect.IsEmpty())
        return;
    CFixedRect t = rect;
    // As with the ellipse, only the rectangle is transformed and its sides stay parallel to the
    // grid. For a turned rectangle, KRFillQuad32 transforms each corner by itself.
    transform.TransformRect(t);
    CPixelRect ib;
    t.RoundOut(ib);
    if (ib.bottom <= R.top || ib.top >= R.bottom)
        return;
    t.Offset(Corner(R).Negated());
    // The four edges run round in one direction, each starting where the last one ended, so the
    // winding inside is the same throughout.
    converter->AddEdge(t.left, t.top, t.right, t.top);
    converter->AddEdge(t.right, t.top, t.right, t.bottom);
    converter->AddEdge(t.right, t.bottom, t.left, t.bottom);
    converter->AddEdge(t.left, t.bottom, t.left, t.top);
}

// ---- the routines

void KRFillShape32(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                   const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                   const CPixelRect& clip)
{
    // FillShape tests for null as well, but the record below already reads the shape.
    if (!shape)
        return;
    KRSpanColor32Record record{nullptr, shape->fillColor, shape->fillOpacity, mode};
    FillShape(converter, shape, transform, target, clip, record, KRSpanColor32);
}

void KRFillShape16(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                   const CFixedMatrix& transform, CPixelMap<uint16_t>& target,
                   const CPixelRect& clip)
{
    if (!shape)
        return;
    // The colour is reduced once here rather than for each span.
    KRSpanColor16Record record{nullptr, KRPixel32To16(shape->fillColor), shape->fillOpacity, mode};
    FillShape(converter, shape, transform, target, clip, record, KRSpanColor16);
}

void KRFillShapeMask8(CScanConverterBase* converter, CShape* shape, const CFixedMatrix& transform,
                      CPixelMap<uint8_t>& target, const CPixelRect& clip)
{
    if (!shape)
        return;
    // Must follow the null test, as the constructor reads the shape; it lasts until after
    // FillShape has returned or thrown.
    TKROpacityGuard full(shape);
    KRSpanCoverageRecord record{nullptr, KRFixedOne};
    FillShape(converter, shape, transform, target, clip, record, KRSpanCoverage8);
}

void KRStrokeShape32(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                     const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                     const CPixelRect& clip)
{
    if (!shape)
        return;
    // The stroke has its own colour and opacity, independent of the fill's.
    KRSpanColor32Record record{nullptr, shape->strokeColor, shape->strokeOpacity, mode};
    StrokeShape(converter, shape, transform, target, clip, record, KRSpanColor32);
}

void KRStrokeShape16(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                     const CFixedMatrix& transform, CPixelMap<uint16_t>& target,
                     const CPixelRect& clip)
{
    if (!shape)
        return;
    KRSpanColor16Record record{nullptr, KRPixel32To16(shape->strokeColor), shape->strokeOpacity,
                               mode};
    StrokeShape(converter, shape, transform, target, clip, record, KRSpanColor16);
}

void KRFillShapeOverMask32(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                           const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                           const CPixelRect& clip, const CPixelMap<uint8_t>* mask,
                           const CPixelRect& maskRect, uint32_t secondColor, int32_t weight,
                           KRBlendMode maskMode)
{
    if (!shape)
        return;
    // Declared outside RenderRoad so that the row buffer outlives the rendering and is released on
    // a normal return and on an exception alike. The block is still null if the road stops before
    // the allocation.
    struct TFree {
        void* block = nullptr;
        ~TFree() { KRRendererFree(block); }
    } freeBuffer;
    KRSpanColorOverMaskRecord record{nullptr,  shape->fillColor, shape->fillOpacity, mode,
                                     mask,     maskRect,         secondColor,        weight,
                                     maskMode, nullptr};
    CBezierFlattener* flattener = nullptr;
    RenderRoad(
        converter, shape->bounds, 0, transform, target, clip, FillRule(shape), record,
        KRSpanColorOverMask32,
        [&](const CPixelRect& R) {
            flattener = SharedFlattener();
            // One row of R at 4 bytes a pixel, at most 32767 * 4 = 131068 bytes. A span lies
            // within a row, so the writer can reuse the buffer from index 0 each time.
            record.buffer = static_cast<uint32_t*>(KRRendererAlloc((R.right - R.left) * 4));
            freeBuffer.block = record.buffer;
            // Without a buffer the road stops before the converter begins, and nothing is drawn.
            return record.buffer != nullptr;
        },
        [&](const CPixelRect& R) { KRAddShapeEdges(converter, flattener, shape, transform, R); });
}

void KRFillRectFixed32(CScanConverterBase* converter, const CFixedRect& rect, uint32_t color,
                       int32_t opacity, KRBlendMode mode, const CFixedMatrix& transform,
                       CPixelMap<uint32_t>& target, const CPixelRect& clip)
{
    KRSpanColor32Record record{nullptr, color, opacity, mode};
    RenderRoad(converter, rect, 0, transform, target, clip, 1, record, KRSpanColor32,
               NothingToPrepare,
               [&](const CPixelRect& R) { KRAddRectEdges(converter, rect, transform, R); });
}

void KRFrameRectFixed32(CScanConverterBase* converter, const CFixedRect& rect,
                        const CFixedMatrix& boundsTransform, int32_t bandWidth, int32_t bandHeight,
                        uint32_t color, int32_t opacity, KRBlendMode mode,
                        const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                        const CPixelRect& clip)
{
    if (rect.IsEmpty())
        return;
    const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // The bands lie inside the rectangle: with left 0, right 10 and a band width of 2, the side
    // bands cover 0 to 2 and 8 to 10.
    const CFixedRect bands[4] = {
        CFixedRect(l, t, r, t + bandHeight), CFixedRect(l, b - bandHeight, r, b),
        CFixedRect(l, t, l + bandWidth, b), CFixedRect(r - bandWidth, t, r, b)};
    for (const CFixedRect& band : bands) {
        CFixedPoint c[4];
        // The corners come back in ring order, which the quadrilateral needs.
        KRRectCorners(band, c[0], c[1], c[2], c[3]);
        CFixedRect box;
        box.SetEmpty();
        for (const CFixedPoint& p : c)
            KRExtendBounds(box, boundsTransform.TransformPoint(p));
        // The box goes through transform again inside this call, just as the corners do, so
        // boundsTransform has to leave it in the corners' own space and around them.
        KRFillQuad32(converter, box, c[0], c[1], c[2], c[3], color, opacity, mode, transform,
                     target, clip);
    }
}

void KRFillEllipse32(CScanConverterBase* converter, const CFixedRect& rect, uint32_t color,
                     int32_t opacity, KRBlendMode mode, const CFixedMatrix& transform,
                     CPixelMap<uint32_t>& target, const CPixelRect& clip)
{
    KRSpanColor32Record record{nullptr, color, opacity, mode};
    RenderRoad(converter, rect, 0, transform, target, clip, 1, record, KRSpanColor32,
               NothingToPrepare,
               [&](const CPixelRect& R) { KRAddEllipseEdges(converter, rect, transform, R); });
}

void KRFillQuad32(CScanConverterBase* converter, const CFixedRect& bounds, const CFixedPoint& p1,
                  const CFixedPoint& p2, const CFixedPoint& p3, const CFixedPoint& p4,
                  uint32_t color, int32_t opacity, KRBlendMode mode, const CFixedMatrix& transform,
                  CPixelMap<uint32_t>& target, const CPixelRect& clip)
{
    // The points are joined in this order and the fourth back to the first. Swapping two
    // neighbours would give a crossed outline instead of the quadrilateral.
    const CFixedPoint p[4] = {p1, p2, p3, p4};
    KRSpanColor32Record record{nullptr, color, opacity, mode};
    FillQuad(converter, bounds, p, transform, target, clip, record, KRSpanColor32);
}

void KRFillQuadMask8(CScanConverterBase* converter, const CFixedRect& bounds, const CFixedPoint& p1,
                     const CFixedPoint& p2, const CFixedPoint& p3, const CFixedPoint& p4,
                     int32_t opacity, const CFixedMatrix& transform, CPixelMap<uint8_t>& target,
                     const CPixelRect& clip)
{
    const CFixedPoint p[4] = {p1, p2, p3, p4};
    KRSpanCoverageRecord record{nullptr, opacity};
    FillQuad(converter, bounds, p, transform, target, clip, record, KRSpanCoverage8);
}

// Takes the road of KRFillQuadMask8, but its writer lowers the top byte of 32-bit pixels and
// leaves the lower 24 bits alone.
void KRClearQuadCoverage32(CScanConverterBase* converter, const CFixedRect& bounds,
                           const CFixedPoint& p1, const CFixedPoint& p2, const CFixedPoint& p3,
                           const CFixedPoint& p4, int32_t opacity, const CFixedMatrix& transform,
                           CPixelMap<uint32_t>& target, const CPixelRect& clip)
{
    const CFixedPoint p[4] = {p1, p2, p3, p4};
    KRSpanClearCoverageRecord record{nullptr, opacity};
    FillQuad(converter, bounds, p, transform, target, clip, record, KRSpanClearCoverage32);
}

// ---- span writers

namespace {

// The one rule of the span writers: a record at opacity 0 draws nothing; otherwise the
// record's target row takes the span, through a colour blender or a coverage routine.
template <class Record> const Record* Painting(void* user)
{
    // The cast is unchecked: the record given to RenderRoad must be of the very type its writer
    // names here, and the compiler cannot see a mismatch through void*.
    const auto* r = static_cast<const Record*>(user);
    return r->opacity == 0 ? nullptr : r;
}

// Record type and blender are template arguments, so each writer calls its blender directly. The
// narrowing of count fits because a span is no wider than R, at most 32767.
template <class Record, auto Blend>
void WriteColorSpan(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
{
    if (const Record* r = Painting<Record>(user))
        Blend(r->mode, r->opacity, r->target->Row(y) + x, r->color, Signed(coverage),
              static_cast<int16_t>(count));
}

template <class Record, auto Accumulate>
void WriteCoverageSpan(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
{
    if (const Record* r = Painting<Record>(user))
        Accumulate(r->opacity, r->target->Row(y) + x, Signed(coverage), count);
}

} // namespace

void KRSpanColor32(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
{
    WriteColorSpan<KRSpanColor32Record, KRBlendSpan32Color>(user, y, x, count, coverage);
}

void KRSpanColor16(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
{
    WriteColorSpan<KRSpanColor16Record, KRBlendSpan16Color>(user, y, x, count, coverage);
}

void KRSpanCoverage8(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
{
    WriteCoverageSpan<KRSpanCoverageRecord, KRAccumulateCoverage8>(user, y, x, count, coverage);
}

void KRSpanClearCoverage32(void* user, int16_t y, int32_t x, int32_t count,
                           const uint32_t* coverage)
{
    WriteCoverageSpan<KRSpanClearCoverageRecord, KRClearCoverage32>(user, y, x, count, coverage);
}

void KRSpanColorOverMask32(void* user, int16_t y, int32_t x, int32_t count,
                           const uint32_t* coverage)
{
    const KRSpanColorOverMaskRecord* painting = Painting<KRSpanColorOverMaskRecord>(user);
    if (!painting || count <= 0)
        return;
    const KRSpanColorOverMaskRecord& r = *painting;
    // The buffer starts at the span's own x, so buffer[i] belongs to target column x + i.
    for (int32_t i = 0; i < count; ++i)
        r.buffer[i] = KRMixPixel32(r.color, r.secondColor, r.weight);
    const CPixelRect& m = r.maskRect;
    // The last test keeps the row inside the mask when maskRect is taller than the mask itself.
    if (r.mask && y >= m.top && y < m.bottom && x < m.right && x + count > m.left &&
        y - m.top < r.mask->height) {
        // Example: x = 5, count = 10, maskRect from 8 to 20 and a mask 4 wide give from = 8 and to
        // = 15, then cut to 12. Four pixels are blended, from buffer[3] and from the mask row's
        // first byte.
        const int32_t from = x > m.left ? x : m.left;
        int32_t to = x + count < m.right ? x + count : m.right;
        if (to - m.left > r.mask->width)
            to = m.left + r.mask->width;
        // The cut to the mask's width can leave nothing: a span starting at 20 over a mask that
        // covers 10 to 14 has to = 14.
        if (to > from)
            KRBlendSpan32ColorMask8(r.maskMode, KRFixedOne, r.buffer + (from - x), r.color,
                                    r.mask->Row(y - m.top) + (from - m.left),
                                    static_cast<int16_t>(to - from));
    }
    // Coverage and the record's opacity enter only here, once for the finished row; the mask step
    // above worked at full opacity.
    KRBlendSpan32Image(r.mode, r.opacity, r.target->Row(y) + x, r.buffer, Signed(coverage),
                       static_cast<int16_t>(count));
}

// ---- small routines

int32_t KRFixedRectHeight(const CPixelRect& r)
{
    // 32 bits: a height of 32768 rows (all that 16.16 spans) is no negative one.
    return r.IsInverted() ? 0 : r.bottom - r.top;
}

// Goes round the rectangle, so consecutive corners share a side.
void KRRectCorners(const CFixedRect& r, CFixedPoint& topLeft, CFixedPoint& topRight,
                   CFixedPoint& bottomRight, CFixedPoint& bottomLeft)
{
    topLeft = r.TopLeft();
    topRight = r.TopRight();
    bottomRight = r.BottomRight();
    bottomLeft = r.BottomLeft();
}

uint32_t KRColorToPixel32(const TKRColorRGB16& colour)
{
    // Keeps the high byte of each 16-bit channel, cut off rather than rounded: 0x80FF gives 0x80.
    // The top byte is always 0xFF.
    return 0xFF000000u | (static_cast<uint32_t>(colour.red >> 8) << 16) |
           (static_cast<uint32_t>(colour.green >> 8) << 8) | (colour.blue >> 8);
}

uint16_t KRPixel32To16(uint32_t pixel)
{
    // One bit from the top byte, then five each of red, green and blue, low bits dropped.
    // 0xFFFF8040 gives 0x8000 + 0x7C00 + 0x200 + 8 = 0xFE08. A top byte below 0x80 leaves bit 15
    // clear.
    return static_cast<uint16_t>(((pixel >> 24) & 0x80u) << 8 | ((pixel >> 16) & 0xF8u) << 7 |
                                 ((pixel >> 8) & 0xF8u) << 2 | (pixel & 0xFFu) >> 3);
}

uint8_t KRAddCoverage(uint8_t d, int32_t a)
{
    if (a >= KRFixedOne)
        return 255;
    if (a < 1)
        return d;
    // Moves d towards 255 by the share a of what is left, rounded to nearest: d = 100 and a =
    // 0x8000 add 78 and give 178. Adding coverage this way never lowers d.
    const int32_t v = d + (((255 - d) * (a >> 1) + 16384) >> 15);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

namespace {

// Coverage c (16.16) at the opacity added to the coverage byte d: the one rule of the
// mask's accumulation and of the removal from 32-bit top bytes. Opacity 0 is the
// callers' to skip.
uint8_t AccumulatedCoverage(uint8_t d, int32_t c, int32_t opacity)
{
    // Full opacity uses all 16 bits of c; the path below halves both factors and so drops their
    // lowest bits.
    if (opacity == KRFixedOne) {
        if (c <= 0)
            return d;
        if (c >= KRFixedOne)
            return 255;
        const int64_t v = d + ((static_cast<int64_t>(255 - d) * c + 32768) >> 16);
        return static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    // Two factors of at most 2^15 make 2^30, and the shift by 14 brings that back to 16.16: full
    // coverage at opacity 0x8000 gives 0x8000.
    const int64_t a = (static_cast<int64_t>(c >> 1) * (opacity >> 1)) >> 14;
    return KRAddCoverage(d, a > KRFixedOne ? KRFixedOne : static_cast<int32_t>(a));
}

} // namespace

void KRAccumulateCoverage8(int32_t opacity, uint8_t* bytes, const int32_t* coverage, int32_t count)
{
    // For direct callers; the span writers have already dropped opacity 0 in Painting.
    if (opacity == 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = AccumulatedCoverage(bytes[i], coverage[i], opacity);
}

void KRClearCoverage32(int32_t opacity, uint32_t* pixels, const int32_t* coverage, int32_t count)
{
    if (opacity == 0)
        return;
    // The top byte holds 255 - the coverage.
    for (int32_t i = 0; i < count; ++i) {
        // Working on the complement lets the mask's adding rule remove instead. A top byte of 200
        // gives u = 55; coverage 0x8000 at full opacity raises it to 155, so 100 is stored. Full
        // coverage at full opacity stores 0.
        const uint8_t u = static_cast<uint8_t>(255 - (pixels[i] >> 24));
        const uint8_t result = AccumulatedCoverage(u, coverage[i], opacity);
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(255 - result) << 24);
    }
}

void KRRectToFixedCenters(const TKRRect& r, CFixedRect& out)
{
    // Without this, an empty rectangle would be turned into real edges instead of the empty bounds
    // that the drawing routines stop at.
    if (r.IsEmpty()) {
        out.SetEmpty();
        return;
    }
    // All four edges move by the same half pixel, so the size is kept within the 16.16 range: 3 to
    // 5 becomes 3.5 to 5.5, that is 0x38000 to 0x58000.
    out = CFixedRect(KRFixedPixelCenter(r.left), KRFixedPixelCenter(r.top),
                     KRFixedPixelCenter(r.right), KRFixedPixelCenter(r.bottom));
}
