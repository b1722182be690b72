// Shapes for the renderer's tests: points in pixels and polylines built through the
// path builders.
#pragma once

#include <cmath>
#include <vector>

#include "CShape.h"

// (x, y) pixels in 16.16, rounded.
inline CFixedPoint KRFixedAt(double x, double y)
{
    return CFixedPoint(static_cast<int32_t>(std::lround(x * 65536)),
                       static_cast<int32_t>(std::lround(y * 65536)));
}

// MoveTo the first point, LineTo the others; closed through EndPath, else open with
// its bounds computed. The caller owns the shape.
inline CShape* KRNewPolyline(const std::vector<CFixedPoint>& points, bool closed)
{
    CShape* s = new CShape;
    s->BeginPath();
    s->MoveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        s->LineTo(points[i]);
    if (closed)
        s->EndPath();
    else
        s->ComputeBounds();
    return s;
}
