/*
 * Builds a plane's normal and in-plane axes, then measures, projects and intersects with them. The
 * distance formulas never divide by the normal's length: they lean on it being unit, which both
 * ways of setting the plane arrange for usable input.
 */
#include "KRPlane.h"

#include <cmath>

#include "KRVectorOps.h"

using namespace KRGeometryDetail;

namespace {

constexpr float kTinyLength = 6.103515625e-05f; // 2^-14

} // namespace

TKRPlane::TKRPlane(const TKRVector3f& normal, float distance) : fDistance(distance)
{
    normal.GetNormalized(fNormal);
    // A normal along y leaves a cross product too short to normalise, hence the fallback. N = z
    // gives U = x and V = y.
    fUAxis = Cross(TKRVector3f::kUnitY, fNormal);
    if (!fUAxis.Normalize(kTinyLength))
        fUAxis = TKRVector3f::kUnitZ;
    fVAxis = Cross(fNormal, fUAxis);
}

void TKRPlane::SetFromPointAndAxes(const TKRVector3f& point, const TKRVector3f& u,
                                   const TKRVector3f& v)
{
    fUAxis = u;
    fUAxis.Normalize(0.0f);
    fVAxis = v;
    fVAxis.Normalize(0.0f);
    fNormal = Cross(fUAxis, fVAxis);
    fNormal.Normalize(0.0f);
    fDistance = -point.Dot(fNormal);
}

float TKRPlane::SignedDistance(const TKRVector3f& p) const
{
    return p.x * fNormal.x + fDistance + p.y * fNormal.y + p.z * fNormal.z;
}

// With N = z, d = -2 and p.z = 5 the distance is 3, so d becomes -5 and p lies on the plane.
void TKRPlane::MoveThrough(const TKRVector3f& p) { fDistance = fDistance - SignedDistance(p); }

TKRVector3f& TKRPlane::ProjectPoint(const TKRVector3f& p, TKRVector3f& out) const
{
    out = Sum(p, fNormal * -SignedDistance(p));
    return out;
}

bool TKRPlane::IntersectLine(const TKRVector3f& p, const TKRVector3f& direction,
                             TKRVector3f& out) const
{
    const float denominator = direction.Dot(fNormal);
    // Negated so that a denominator that is not a number is refused too.
    if (!(std::fabs(denominator) > kTinyLength)) {
        out = p;
        return false;
    }
    const float k = (p.Dot(fNormal) + fDistance) / denominator;
    out = Difference(p, direction * k);
    return true;
}

bool TKRPlane::operator==(const TKRPlane& other) const
{
    return fNormal.x == other.fNormal.x && fNormal.y == other.fNormal.y &&
           fNormal.z == other.fNormal.z && fDistance == other.fDistance;
}

void TKRPlane::ToPlaneCoordinates(const TKRVector3f& p, TKRVector2f& out) const
{
    out.Set(p.Dot(fUAxis), p.Dot(fVAxis));
}

void TKRPlane::FromPlaneCoordinates(const TKRVector2f& c, TKRVector3f& out) const
{
    // fDistance is not added, so the point lies on the parallel plane through the origin.
    out = Sum(fUAxis * c.x, fVAxis * c.y);
}
