// Free geometric functions beside the Bezier segments: angles from trigonometric
// values, line and plane intersections, closest points, point-to-segment distances and
// a triangle intersection test. Single precision except the triangle test. Nothing is
// reported: an exactly zero denominator answers false instead of dividing.
#pragma once

#include <cstdint>

#include "KRVector.h"

// acos and asin of x clamped to [-1, 1] (NaN passes).
float KRAngleFromCos(float x);
float KRAngleFromSin(float x);
float KRAngleFromTan(float x);
// atan2 (y, x); on the y axis (x == 0) +pi/2 for y >= 0, else -pi/2.
float KRAngleFromSlope(float y, float x);

// The line through p0 and p1 against the plane through q with normal n. hit = p0 + (p1
// - p0) t is written whenever the line is not parallel; the ray form answers true only
// for t >= 0, the segment form only for 0 <= t <= 1.
bool KRIntersectLinePlane(const TKRVector3f& p0, const TKRVector3f& p1, const TKRVector3f& q,
                          const TKRVector3f& n, TKRVector3f& hit);
bool KRIntersectRayPlane(const TKRVector3f& p0, const TKRVector3f& p1, const TKRVector3f& q,
                         const TKRVector3f& n, TKRVector3f& hit);
bool KRIntersectSegmentPlane(const TKRVector3f& p0, const TKRVector3f& p1, const TKRVector3f& q,
                             const TKRVector3f& n, TKRVector3f& hit);
// The line through p along d, by its moment p × d; false when n · d == 0.
bool KRIntersectLinePlaneByMoment(const TKRVector3f& p, const TKRVector3f& d, const TKRVector3f& n,
                                  const TKRVector3f& q, TKRVector3f& hit);

// The closest points of the lines p + d s and q + e u, and their distance. Parallel
// lines (a zero determinant) give p itself on the first line.
float KRClosestPointsOfLines(const TKRVector3f& p, const TKRVector3f& d, const TKRVector3f& q,
                             const TKRVector3f& e, TKRVector3f& onFirst, TKRVector3f& onSecond,
                             bool& parallel);
// The foot of x on the line p + d s (d not zero) and x's distance from it.
float KRDistancePointLine(const TKRVector3f& x, const TKRVector3f& p, const TKRVector3f& d,
                          TKRVector3f& foot);
// x projected on the plane through q with unit normal n; answers the projection's own
// length (its distance from the origin), not x's distance from the plane.
float KRProjectPointOnPlane(const TKRVector3f& x, const TKRVector3f& q, const TKRVector3f& n,
                            TKRVector3f& projection);

// The angle from v to w, signed by the side of the reference normal r that v × w lies
// on: in degrees, or as its sine and cosine.
void KRSignedAngleBetween(const TKRVector3f& v, const TKRVector3f& w, const TKRVector3f& r,
                          float& degrees);
void KRSinCosBetween(const TKRVector3f& v, const TKRVector3f& w, const TKRVector3f& r, float& sine,
                     float& cosine);

// True when every point lies within 2^-14 (as |(p1 - p0) × (pi - p0)|) of the line of
// the first two; fewer than three points are straight.
bool KRIsPolylineStraight(const TKRVector3f* points, int32_t count);

// Separating axes in double precision; a degenerate triangle intersects nothing.
bool KRTrianglesIntersect(const TKRVector3d (&a)[3], const TKRVector3d (&b)[3]);

// Squared distance from c to the segment a-b, with the parameter of the nearest point
// (0 for a segment shorter than the square root of 1e-5).
float KRSegmentPointDistance3(const TKRVector3f& a, const TKRVector3f& b, const TKRVector3f& c,
                              float& t);
float KRSegmentPointDistance2(const TKRVector2f& a, const TKRVector2f& b, const TKRVector2f& c,
                              float& t);

// The unit direction from p towards p + o projected on the plane through p normal to
// the axis a.
void KRProjectDirection(TKRVector3f& direction, const TKRVector3f& a, const TKRVector3f& p,
                        const TKRVector3f& o);
