// Sums, differences and scaled copies of three-vectors as new values, for the geometry
// code's own formulas (the vector type itself offers only the compound forms).
#pragma once

#include "KRVector.h"

namespace KRGeometryDetail {

inline TKRVector3f Sum(const TKRVector3f& a, const TKRVector3f& b)
{
    TKRVector3f r = a;
    r += b;
    return r;
}

inline TKRVector3f Difference(const TKRVector3f& a, const TKRVector3f& b)
{
    TKRVector3f r = a;
    r -= b;
    return r;
}

inline TKRVector3f Negated(const TKRVector3f& a) { return TKRVector3f(-a.x, -a.y, -a.z); }

inline TKRVector3f Cross(const TKRVector3f& a, const TKRVector3f& b)
{
    TKRVector3f r;
    KRCross(r, a, b);
    return r;
}

inline TKRVector3f Lerp(const TKRVector3f& a, const TKRVector3f& b, float t)
{
    TKRVector3f r;
    KRLerp(r, a, b, t);
    return r;
}

} // namespace KRGeometryDetail
