// The fill and stroke routines: a shape tree, ellipse, rectangle or quadrilateral in
// 16.16 is transformed, bounded, clipped, fed as edges to a scan converter relative to
// the work rectangle R, and each coverage row is blended into a target map. Every
// routine also keeps R inside the target map itself.
#pragma once

#include <cstdint>

#include "CFixedMatrix.h"
#include "CFixedRect.h"
#include "CPixelMap.h"
#include "CPixelRect.h"
#include "KRBlendMode.h"

class CBezierFlattener;
class CScanConverterBase;
class CShape;

void KRFillShape32(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                   const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                   const CPixelRect& clip);
void KRFillShape16(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                   const CFixedMatrix& transform, CPixelMap<uint16_t>& target,
                   const CPixelRect& clip);
// Coverage at full opacity; the shape's opacities are back afterwards, also when a
// routine under it throws.
void KRFillShapeMask8(CScanConverterBase* converter, CShape* shape, const CFixedMatrix& transform,
                      CPixelMap<uint8_t>& target, const CPixelRect& clip);
void KRStrokeShape32(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                     const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                     const CPixelRect& clip);
void KRStrokeShape16(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                     const CFixedMatrix& transform, CPixelMap<uint16_t>& target,
                     const CPixelRect& clip);
// maskRect is in the target's coordinates of R's view, that is relative to R.
void KRFillShapeOverMask32(CScanConverterBase* converter, CShape* shape, KRBlendMode mode,
                           const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                           const CPixelRect& clip, const CPixelMap<uint8_t>* mask,
                           const CPixelRect& maskRect, uint32_t secondColor, int32_t weight,
                           KRBlendMode maskMode);
void KRFillRectFixed32(CScanConverterBase* converter, const CFixedRect& rect, uint32_t color,
                       int32_t opacity, KRBlendMode mode, const CFixedMatrix& transform,
                       CPixelMap<uint32_t>& target, const CPixelRect& clip);
void KRFrameRectFixed32(CScanConverterBase* converter, const CFixedRect& rect,
                        const CFixedMatrix& boundsTransform, int32_t bandWidth, int32_t bandHeight,
                        uint32_t color, int32_t opacity, KRBlendMode mode,
                        const CFixedMatrix& transform, CPixelMap<uint32_t>& target,
                        const CPixelRect& clip);
void KRFillEllipse32(CScanConverterBase* converter, const CFixedRect& rect, uint32_t color,
                     int32_t opacity, KRBlendMode mode, const CFixedMatrix& transform,
                     CPixelMap<uint32_t>& target, const CPixelRect& clip);
void KRFillQuad32(CScanConverterBase* converter, const CFixedRect& bounds, const CFixedPoint& p1,
                  const CFixedPoint& p2, const CFixedPoint& p3, const CFixedPoint& p4,
                  uint32_t color, int32_t opacity, KRBlendMode mode, const CFixedMatrix& transform,
                  CPixelMap<uint32_t>& target, const CPixelRect& clip);
void KRFillQuadMask8(CScanConverterBase* converter, const CFixedRect& bounds, const CFixedPoint& p1,
                     const CFixedPoint& p2, const CFixedPoint& p3, const CFixedPoint& p4,
                     int32_t opacity, const CFixedMatrix& transform, CPixelMap<uint8_t>& target,
                     const CPixelRect& clip);
void KRClearQuadCoverage32(CScanConverterBase* converter, const CFixedRect& bounds,
                           const CFixedPoint& p1, const CFixedPoint& p2, const CFixedPoint& p3,
                           const CFixedPoint& p4, int32_t opacity, const CFixedMatrix& transform,
                           CPixelMap<uint32_t>& target, const CPixelRect& clip);

// Edge producers; R is the work rectangle the edges are made relative to.
void KRAddShapeEdges(CScanConverterBase* converter, CBezierFlattener* flattener, CShape* shape,
                     const CFixedMatrix& transform, const CPixelRect& R);
void KRAddEllipseEdges(CScanConverterBase* converter, const CFixedRect& rect,
                       const CFixedMatrix& transform, const CPixelRect& R);
void KRAddRectEdges(CScanConverterBase* converter, const CFixedRect& rect,
                    const CFixedMatrix& transform, const CPixelRect& R);

// Span writers and their records.
struct KRSpanColor32Record {
    CPixelMap<uint32_t>* target;
    uint32_t color;
    int32_t opacity;
    KRBlendMode mode;
};
struct KRSpanColor16Record {
    CPixelMap<uint16_t>* target;
    uint16_t color;
    int32_t opacity;
    KRBlendMode mode;
};
struct KRSpanCoverageRecord {
    CPixelMap<uint8_t>* target;
    int32_t opacity;
};
struct KRSpanClearCoverageRecord {
    CPixelMap<uint32_t>* target;
    int32_t opacity;
};
struct KRSpanColorOverMaskRecord {
    CPixelMap<uint32_t>* target;
    uint32_t color;
    int32_t opacity;
    KRBlendMode mode;
    const CPixelMap<uint8_t>* mask;
    CPixelRect maskRect;
    uint32_t secondColor;
    int32_t weight;
    KRBlendMode maskMode;
    uint32_t* buffer;
};
void KRSpanColor32(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage);
void KRSpanColor16(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage);
void KRSpanCoverage8(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage);
void KRSpanClearCoverage32(void* user, int16_t y, int32_t x, int32_t count,
                           const uint32_t* coverage);
void KRSpanColorOverMask32(void* user, int16_t y, int32_t x, int32_t count,
                           const uint32_t* coverage);

// Small routines.
int32_t KRFixedRectHeight(const CPixelRect& r);
void KRRectCorners(const CFixedRect& r, CFixedPoint& topLeft, CFixedPoint& topRight,
                   CFixedPoint& bottomRight, CFixedPoint& bottomLeft);
struct TKRColorRGB16;
uint32_t KRColorToPixel32(const TKRColorRGB16& colour);
uint16_t KRPixel32To16(uint32_t pixel);
void KRAccumulateCoverage8(int32_t opacity, uint8_t* bytes, const int32_t* coverage, int32_t count);
uint8_t KRAddCoverage(uint8_t d, int32_t a);
void KRClearCoverage32(int32_t opacity, uint32_t* pixels, const int32_t* coverage, int32_t count);
// The whole pixels 16.16 holds, and the widest grid the scan converter takes.
constexpr int32_t KRFixedPixelMin = -32768;
constexpr int32_t KRFixedPixelMax = 32767;
// Whether every edge of the rectangle is a whole pixel 16.16 holds.
inline bool KRFitsFixedPixels(const TKRRect& r)
{
    auto fits = [](int32_t v) { return v >= KRFixedPixelMin && v <= KRFixedPixelMax; };
    return fits(r.left) && fits(r.top) && fits(r.right) && fits(r.bottom);
}
// The centre of whole pixel v in 16.16, and a rectangle's edges on pixel centres (an
// empty rectangle gives the empty bounds). A pixel beyond the range is held at its end
// rather than wrapped to the other side: callers clip what they draw first.
inline int32_t KRFixedPixelCenter(int32_t v)
{
    const int32_t held = v < KRFixedPixelMin   ? KRFixedPixelMin
                         : v > KRFixedPixelMax ? KRFixedPixelMax
                                               : v;
    return static_cast<int32_t>((static_cast<uint32_t>(held) << 16) | 0x8000u);
}
void KRRectToFixedCenters(const TKRRect& r, CFixedRect& out);
