// An oriented plane p · N + d = 0 with two unit axes U and V lying in it, so that
// points convert to and from plane coordinates (measured from the origin, not from a
// point of the plane).
#pragma once

#include "KRVector.h"

class TKRPlane {
public:
    // N = the normal made unit (a zero normal stays zero), U = y × N (z when N is
    // parallel to y or zero), V = N × U.
    TKRPlane(const TKRVector3f& normal, float distance);

    // The axes made unit (not perpendicular), N = U × V, and the plane moved through the
    // point.
    void SetFromPointAndAxes(const TKRVector3f& point, const TKRVector3f& u, const TKRVector3f& v);

    const TKRVector3f& GetNormal() const { return fNormal; }
    const TKRVector3f& GetUAxis() const { return fUAxis; }
    const TKRVector3f& GetVAxis() const { return fVAxis; }
    float GetDistance() const { return fDistance; }

    float SignedDistance(const TKRVector3f& p) const;
    void MoveThrough(const TKRVector3f& p);
    TKRVector3f& ProjectPoint(const TKRVector3f& p, TKRVector3f& out) const;
    // Where p + s direction meets the plane; a line within 2^-14 of parallel (or a zero
    // direction) gives false with out = p.
    bool IntersectLine(const TKRVector3f& p, const TKRVector3f& direction, TKRVector3f& out) const;
    // The normal and the distance; the in-plane axes are not compared.
    bool operator==(const TKRPlane& other) const;
    void ToPlaneCoordinates(const TKRVector3f& p, TKRVector2f& out) const;
    void FromPlaneCoordinates(const TKRVector2f& c, TKRVector3f& out) const;

private:
    TKRVector3f fNormal;
    TKRVector3f fUAxis;
    TKRVector3f fVAxis;
    float fDistance;
};
