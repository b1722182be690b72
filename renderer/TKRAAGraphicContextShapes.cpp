// The anti-aliased context's frames and fills of rectangles, rounded rectangles, ovals
// and polygons, and the path builders that put their geometry into a shape.
#include <algorithm>
#include <cmath>
#include <vector>

#include "CFixedMatrix.h"
#include "CScanConverterBase.h"
#include "CShape.h"
#include "KRFixedMath.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRPolygon.h"
#include "KRRegion.h"
#include "KRShapeFill.h"
#include "TKRAAGraphicContext.h"

namespace {

constexpr double kArc = 0.5522847498307935;

// k x d, rounded to the nearest 1/65536 on its own.
int32_t ArcTerm(int32_t d) { return static_cast<int32_t>(std::lround(kArc * d)); }

CPixelRect ToPixelRect(const TKRRect& r) { return CPixelRect(r.top, r.left, r.bottom, r.right); }

TKRRect Moved(const TKRRect& r, const TKRPoint& by)
{
    TKRRect m = r;
    m.Offset(by.x, by.y);
    return m;
}

} // namespace

// ---- path builders

void KRAddRectPath(CShape& shape, const CFixedRect& r)
{
    shape.BeginPath();
    shape.MoveTo(CFixedPoint(r.left, r.top));
    shape.LineTo(CFixedPoint(r.right, r.top));
    shape.LineTo(CFixedPoint(r.right, r.bottom));
    shape.LineTo(CFixedPoint(r.left, r.bottom));
    shape.EndPath();
}

namespace {

// A quarter ellipse from the path's last point `from` to `to` whose tangents meet at the
// corner: each handle k of the way from its end point towards the corner, each axis's
// term rounded on its own (an axis the two share adds 0).
void AddQuarterArc(CShape& shape, const CFixedPoint& from, const CFixedPoint& corner,
                   const CFixedPoint& to)
{
    shape.CurveTo(
        CFixedPoint(from.x + ArcTerm(corner.x - from.x), from.y + ArcTerm(corner.y - from.y)),
        CFixedPoint(to.x + ArcTerm(corner.x - to.x), to.y + ArcTerm(corner.y - to.y)), to);
}

} // namespace

void KRAddRoundRectPath(CShape& shape, const CFixedRect& rect, int32_t radius)
{
    const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom, p = radius;
    shape.BeginPath();
    shape.MoveTo(CFixedPoint(l + p, t));
    shape.LineTo(CFixedPoint(r - p, t));
    AddQuarterArc(shape, CFixedPoint(r - p, t), CFixedPoint(r, t), CFixedPoint(r, t + p));
    shape.LineTo(CFixedPoint(r, b - p));
    AddQuarterArc(shape, CFixedPoint(r, b - p), CFixedPoint(r, b), CFixedPoint(r - p, b));
    shape.LineTo(CFixedPoint(l + p, b));
    AddQuarterArc(shape, CFixedPoint(l + p, b), CFixedPoint(l, b), CFixedPoint(l, b - p));
    shape.LineTo(CFixedPoint(l, t + p));
    AddQuarterArc(shape, CFixedPoint(l, t + p), CFixedPoint(l, t), CFixedPoint(l + p, t));
    shape.EndPath();
}

void KRAddOvalPath(CShape& shape, const CFixedRect& rect)
{
    const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const CFixedPoint T((l + r) >> 1, t), Rm(r, (t + b) >> 1), B((l + r) >> 1, b),
        L(l, (t + b) >> 1);
    shape.BeginPath();
    shape.MoveTo(T);
    AddQuarterArc(shape, T, CFixedPoint(r, t), Rm);
    AddQuarterArc(shape, Rm, CFixedPoint(r, b), B);
    AddQuarterArc(shape, B, CFixedPoint(l, b), L);
    AddQuarterArc(shape, L, CFixedPoint(l, t), T);
    shape.EndPath();
}

namespace {

// A point on a pixel centre in 16.16, held in 64 bits so that no coordinate wraps.
struct TWidePoint {
    int64_t x, y;
    bool operator==(const TWidePoint& o) const { return x == o.x && y == o.y; }
};

int64_t WideCenter(int64_t v) { return v * KRFixedOne + KRFixedOne / 2; }

// One side of the clip: keeps the points with the coordinate on the inner side of the
// bound, putting in where each edge crosses it.
void ClipToSide(std::vector<TWidePoint>& points, int64_t TWidePoint::*along,
                int64_t TWidePoint::*across, int64_t bound, bool keepBelow)
{
    if (points.empty())
        return;
    auto inside = [&](const TWidePoint& p) {
        return keepBelow ? p.*along <= bound : p.*along >= bound;
    };
    std::vector<TWidePoint> kept;
    kept.reserve(points.size() + 4);
    TWidePoint previous = points.back();
    for (const TWidePoint& p : points) {
        if (inside(p) != inside(previous)) {
            // The crossing in doubles: the 64-bit products could overflow, and a
            // double's error here stays far below a 16.16 unit.
            const double t = static_cast<double>(bound - previous.*along) /
                             static_cast<double>(p.*along - previous.*along);
            TWidePoint crossing{};
            crossing.*along = bound;
            crossing.*across = previous.*across +
                               std::llround(t * static_cast<double>(p.*across - previous.*across));
            kept.push_back(crossing);
        }
        if (inside(p))
            kept.push_back(p);
        previous = p;
    }
    points.swap(kept);
}

} // namespace

void KRAddPolygonPath(const TKRPolygon& polygon, CShape& shape, const TKRPoint& offset,
                      const TKRRect& limit)
{
    const int32_t n = polygon.GetPointCount();
    const TKRPoint* points = polygon.GetPoints();
    std::vector<TWidePoint> outline;
    for (int32_t i = 0; i < n && points; ++i)
        outline.push_back({WideCenter(int64_t(points[i].x) + offset.x),
                           WideCenter(int64_t(points[i].y) + offset.y)});
    // Clipped before anything becomes 16.16: the limit holds what 16.16 can, and the
    // sides the clip adds lie outside the target by the caller's margin.
    const int64_t left = WideCenter(std::max(limit.left, KRFixedPixelMin));
    const int64_t top = WideCenter(std::max(limit.top, KRFixedPixelMin));
    const int64_t right = WideCenter(std::min(limit.right, KRFixedPixelMax));
    const int64_t bottom = WideCenter(std::min(limit.bottom, KRFixedPixelMax));
    const bool within = left <= right && top <= bottom &&
                        std::all_of(outline.begin(), outline.end(), [&](const TWidePoint& p) {
                            return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
                        });
    if (!within) {
        if (left > right || top > bottom)
            outline.clear();
        ClipToSide(outline, &TWidePoint::x, &TWidePoint::y, left, false);
        ClipToSide(outline, &TWidePoint::x, &TWidePoint::y, right, true);
        ClipToSide(outline, &TWidePoint::y, &TWidePoint::x, top, false);
        ClipToSide(outline, &TWidePoint::y, &TWidePoint::x, bottom, true);
        // Points the clip put twice (a corner, an edge along a side) would be empty edges.
        outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
        if (outline.size() > 1 && outline.front() == outline.back())
            outline.pop_back();
    }

    shape.BeginPath();
    for (size_t i = 0; i < outline.size(); ++i) {
        const CFixedPoint p(static_cast<int32_t>(outline[i].x), static_cast<int32_t>(outline[i].y));
        if (i == 0)
            shape.MoveTo(p);
        else
            shape.LineTo(p);
    }
    shape.EndPath();
    // Clockwise whatever the order of the points, as the path builders promise.
    shape.SetOrientation(0);
}

void KRAddLinePath(CShape& shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    shape.BeginPath();
    shape.flags |= KRShapeOpen;
    shape.MoveTo(CFixedPoint(KRFixedPixelCenter(x1), KRFixedPixelCenter(y1)));
    shape.LineTo(CFixedPoint(KRFixedPixelCenter(x2), KRFixedPixelCenter(y2)));
    shape.ComputeBounds();
}

// ---- the shape road

TKRRect TKRAAGraphicContext::PathLimit() const
{
    // Past the clip by more than a stroke of the pen reaches (half its width, twice
    // that at a miter), and never past what 16.16 holds.
    const int64_t margin = std::min<int64_t>(2 * int64_t(fPenWidth) + 2, KRFixedPixelMax);
    const TKRRect clip = MapClip();
    auto held = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, KRFixedPixelMin, KRFixedPixelMax));
    };
    return TKRRect(held(clip.left - margin), held(clip.top - margin), held(clip.right + margin),
                   held(clip.bottom + margin));
}

bool TKRAAGraphicContext::PrepareRectShape(CShape& shape, const TKRRect& rect,
                                           const TKRColorRGB16& colour, TKRRect& item,
                                           CFixedRect& fixed, bool stroke, TKRRect& work)
{
    const TKRRect device(rect.left + fOrigin.x, rect.top + fOrigin.y, rect.right + fOrigin.x,
                         rect.bottom + fOrigin.y);
    const TKRRect limit = MapClip();
    // A rectangle 16.16 cannot hold would wrap to the other side of the map.
    if (!device.Intersects(limit) || !KRFitsFixedPixels(device))
        return false;
    work = device;
    if (stroke) {
        const int32_t w = static_cast<int32_t>(fPenWidth);
        work = TKRRect(device.left - w, device.top - w, device.right + w, device.bottom + w);
    }
    work.Intersect(limit, true);
    item = work;
    KRRectToFixedCenters(device, fixed);
    if (stroke) {
        shape.strokeColor = KRColorToPixel32(colour);
        shape.lineStyle = KRLineCapSquare | (KRLineJoinMiter << 4);
        shape.strokeWidth = static_cast<int32_t>(fPenWidth << 16);
        shape.strokeOpacity = FixedOpacity();
        // Right-angle corners stay square (their miter ratio is 1.41).
        shape.miterLimit = 0x20000;
    } else {
        shape.fillColor = KRColorToPixel32(colour);
        shape.fillOpacity = FixedOpacity();
    }
    return true;
}

void TKRAAGraphicContext::StrokeShapeInClip(CShape& shape, const TKRRect& work)
{
    DrawShapeInClip(shape, work, KRStrokeShape32);
}

void TKRAAGraphicContext::FillShapeInClip(CShape& shape, const TKRRect& work)
{
    DrawShapeInClip(shape, work, KRFillShape32);
}

// The clip loop of the shape road: the routine once per clip rectangle met with work.
void TKRAAGraphicContext::DrawShapeInClip(CShape& shape, const TKRRect& work,
                                          KRShapeRoutine32 routine)
{
    TKRRect fallback = fClipRect;
    TKRRegionIterator walk(fClipRegion, &fallback);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        TKRRect x = *r;
        if (!x.Intersect(work, true))
            continue;
        routine(KRSharedScanConverter(), &shape, fBlendMode, *fTransform, *fPixelMap,
                ToPixelRect(x));
    }
}

// The shape road of every rectangle, oval and polygon: prepared as a stroke in the pen
// or a fill, the path built on the prepared 16.16 rectangle, then the clip loop.
template <class Build>
void TKRAAGraphicContext::DrawPreparedShape(const TKRRect& rect, const TKRColorRGB16& colour,
                                            bool stroke, Build build)
{
    CShape shape;
    TKRRect item(0, 0, 0, 0), work(0, 0, 0, 0);
    CFixedRect fixed;
    if (!PrepareRectShape(shape, rect, colour, item, fixed, stroke, work))
        return;
    build(shape, fixed);
    if (stroke)
        StrokeShapeInClip(shape, work);
    else
        FillShapeInClip(shape, work);
}

// The polygon's bounds cut at the path limit, as its path will be; false when nothing
// of it is left.
bool TKRAAGraphicContext::PolygonBounds(const TKRPolygon& polygon, TKRRect& bounds) const
{
    polygon.GetBounds(bounds);
    bounds = Moved(bounds, fOrigin);
    if (!bounds.Intersect(PathLimit(), true))
        return false;
    bounds.Offset(-fOrigin.x, -fOrigin.y);
    return true;
}

// ---- operations

void TKRAAGraphicContext::FrameRect(const TKRRect& rect)
{
    if (fPenWidth == 1) {
        if (FastLineRoad()) {
            // Each frame pixel once (a span leaves out its far end), so a frame drawn
            // below full opacity has one value all round.
            const int32_t l = rect.left + fOrigin.x, t = rect.top + fOrigin.y;
            const int32_t r = rect.right + fOrigin.x, b = rect.bottom + fOrigin.y;
            if (r > l && b > t) {
                if (r - l == 1) {
                    DrawFastLine(TKRPoint(l, t), TKRPoint(l, b));
                } else if (b - t == 1) {
                    DrawFastLine(TKRPoint(l, t), TKRPoint(r, t));
                } else {
                    DrawFastLine(TKRPoint(l, t), TKRPoint(r - 1, t));
                    DrawFastLine(TKRPoint(r - 1, t), TKRPoint(r - 1, b - 1));
                    DrawFastLine(TKRPoint(r, b - 1), TKRPoint(l + 1, b - 1));
                    DrawFastLine(TKRPoint(l, b), TKRPoint(l, t + 1));
                }
            }
            fPenPosition = TKRPoint(rect.left, rect.top);
            return;
        }
        MoveTo(rect.left, rect.top);
        LineTo(rect.right - 1, rect.top);
        LineTo(rect.right - 1, rect.bottom - 1);
        LineTo(rect.left, rect.bottom - 1);
        LineTo(rect.left, rect.top);
        return;
    }
    // A rectangle's outline cut at the path limit strokes the same on the map, and then
    // fits 16.16.
    TKRRect cut = Moved(rect, fOrigin);
    if (!KRFitsFixedPixels(cut) && !cut.Intersect(PathLimit(), true))
        return;
    cut.Offset(-fOrigin.x, -fOrigin.y);
    DrawPreparedShape(cut, fPenColor, true,
                      [](CShape& shape, const CFixedRect& fixed) { KRAddRectPath(shape, fixed); });
}

void TKRAAGraphicContext::FrameRoundRect(const TKRRect& rect, int32_t radius)
{
    if (rect.right - rect.left < 2 * radius || rect.bottom - rect.top < 2 * radius) {
        FrameRect(rect);
        return;
    }
    DrawPreparedShape(rect, fPenColor, true, [radius](CShape& shape, const CFixedRect& fixed) {
        KRAddRoundRectPath(shape, fixed, KRFixedPixelCenter(static_cast<int16_t>(radius)));
    });
}

void TKRAAGraphicContext::FillRoundRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour,
                                                 int32_t radius)
{
    if (rect.right - rect.left < 2 * radius || rect.bottom - rect.top < 2 * radius) {
        FillRectWithColor(rect, colour);
        return;
    }
    DrawPreparedShape(rect, colour, false, [radius](CShape& shape, const CFixedRect& fixed) {
        KRAddRoundRectPath(shape, fixed, KRFixedPixelCenter(static_cast<int16_t>(radius)));
    });
}

void TKRAAGraphicContext::PaintRoundRect(const TKRRect& rect, int32_t radius)
{
    FillRoundRectWithColor(rect, fFillColor, radius);
}

void TKRAAGraphicContext::FrameOval(const TKRRect& rect)
{
    if (rect.IsEmpty())
        return;
    DrawPreparedShape(rect, fPenColor, true,
                      [](CShape& shape, const CFixedRect& fixed) { KRAddOvalPath(shape, fixed); });
}

void TKRAAGraphicContext::FillOvalWithColor(const TKRRect& rect, const TKRColorRGB16& colour)
{
    if (rect.IsEmpty() || !fPixelMap)
        return;
    TKRRect device = rect;
    device.Offset(fOrigin.x, fOrigin.y);
    // An oval 16.16 cannot hold would wrap to the other side of the map.
    if (!KRFitsFixedPixels(device))
        return;
    CFixedRect fixed;
    KRRectToFixedCenters(device, fixed);
    CScanConverterBase* converter = KRSharedScanConverter();
    if (!converter)
        return; // the renderer is shut down
    KRSpanColor32Record record{nullptr, KRColorToPixel32(colour), FixedOpacity(), fBlendMode};
    // Region rectangles meet the clip rectangle and the map too, as far as 16.16 reaches
    // (the converter's grid is 16-bit).
    TKRRect limit = MapClip();
    limit.Intersect(TKRRect(0, 0, KRFixedPixelMax, KRFixedPixelMax), true);
    TKRRect fallback = fClipRect;
    TKRRegionIterator walk(fClipRegion, &fallback);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        TKRRect item = *r;
        if (!item.Intersect(device, true) || !item.Intersect(limit, true))
            continue;
        const CPixelRect R = ToPixelRect(item);
        CPixelMap<uint32_t> view(*fPixelMap, TKRPoint(0, 0), R);
        if (!converter->Begin(1, static_cast<uint16_t>(R.right - R.left),
                              static_cast<uint16_t>(R.bottom - R.top)))
            continue;
        KRAddEllipseEdges(converter, fixed, *fTransform, R);
        record.target = &view;
        converter->Render(&record, KRSpanColor32);
    }
}

void TKRAAGraphicContext::PaintOval(const TKRRect& rect) { FillOvalWithColor(rect, fFillColor); }

void TKRAAGraphicContext::FramePolygon(const TKRPolygon& polygon)
{
    const int32_t n = polygon.GetPointCount();
    const TKRPoint* points = polygon.GetPoints();
    if (fPenWidth == 1) {
        if (FastLineRoad()) {
            if (n < 1 || !points)
                return;
            auto at = [&](int32_t i) {
                return TKRPoint(points[i].x + fOrigin.x, points[i].y + fOrigin.y);
            };
            for (int32_t i = 0; i + 1 < n; ++i)
                DrawFastLine(at(i), at(i + 1));
            DrawFastLine(at(0), at(n - 1));
            return;
        }
        TKRPoint saved(0, 0);
        if (TKRGraphicContext* platform = PreparePlatform(saved)) {
            TKRRect fallback = fClipRect;
            TKRRegionIterator walk(fClipRegion, &fallback);
            for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
                if (!r)
                    break;
                platform->ResetClip();
                platform->ClipToRect(*r);
                platform->FramePolygon(polygon);
            }
            platform->SetOrigin(saved);
        }
        return;
    }
    TKRRect bounds(0, 0, 0, 0);
    if (!PolygonBounds(polygon, bounds))
        return;
    DrawPreparedShape(bounds, fPenColor, true, [&](CShape& shape, const CFixedRect&) {
        KRAddPolygonPath(polygon, shape, fOrigin, PathLimit());
    });
}

void TKRAAGraphicContext::FillPolygonWithColor(const TKRPolygon& polygon,
                                               const TKRColorRGB16& colour)
{
    TKRRect bounds(0, 0, 0, 0);
    if (!PolygonBounds(polygon, bounds))
        return;
    DrawPreparedShape(bounds, colour, false, [&](CShape& shape, const CFixedRect&) {
        KRAddPolygonPath(polygon, shape, fOrigin, PathLimit());
    });
}

void TKRAAGraphicContext::PaintPolygon(const TKRPolygon& polygon)
{
    FillPolygonWithColor(polygon, fFillColor);
}
