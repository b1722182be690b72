/*
 * Geometry helpers for angles, lines, planes, segments and triangles, plus the direction
 * projection that the up vectors of curve points are built on. The functions keep no state: they
 * answer a flag, an angle or a length and put points and parameters into reference arguments.
 * Line, ray and segment tests against a plane share LinePlaneParameter and differ in the range of
 * t they accept. The triangle test looks for an axis that separates the two, and works in double
 * precision.
 */
#include "KRCurveGeometry.h"

#include <cmath>
#include <initializer_list>

#include "KRAngle.h"
#include "KRVectorOps.h"

using namespace KRGeometryDetail;

namespace {

constexpr float kStraightTolerance = 6.103515625e-05f; // 2^-14

// Rounding can push a computed cosine to something like 1.0000001, for which acos and asin would
// give NaN.
float ClampedUnit(float x)
{
    if (x > 1)
        return 1;
    if (x < -1)
        return -1;
    return x;
}

// The plane parameter of the line p0-p1, or false for a line parallel to the plane.
bool LinePlaneParameter(const TKRVector3f& p0, const TKRVector3f& p1, const TKRVector3f& q,
                        const TKRVector3f& n, TKRVector3f& hit, float& t)
{
    const TKRVector3f along = Difference(p1, p0);
    const float denominator = n.Dot(along);
    // An exact test: a line parallel to the plane, even one lying in it, or two equal points leave
    // hit and t untouched.
    if (denominator == 0)
        return false;
    // In units of p1 - p0: from z = 4 to z = 2 against the plane z = 0, t = -4 / -2 = 2. The hit
    // lies beyond p1, so the line and ray tests accept it and the segment test does not.
    t = n.Dot(Difference(q, p0)) / denominator;
    hit = Sum(p0, along * t);
    return true;
}

template <class V> float SegmentPointDistance(const V& a, const V& b, const V& c, float& t)
{
    V ab = b;
    ab -= a;
    V ac = c;
    ac -= a;
    const float abLength = ab.LengthSquared();
    // A segment shorter than about 0.003 is treated as the point a, which also keeps the division
    // by abLength away from 0.
    if (abLength < 0.00001f || ac.Dot(ab) <= 0) {
        t = 0;
        return ac.LengthSquared();
    }
    V bc = c;
    bc -= b;
    if (bc.Dot(ab) >= 0) {
        t = 1;
        return bc.LengthSquared();
    }
    // Reached when the foot lies strictly inside. For a = (0, 0), b = (4, 0), c = (1, 2): t = 4 /
    // 16 = 0.25, the nearest point is (1, 0) and the squared distance is 4.
    t = ac.Dot(ab) / abLength;
    V nearest = a;
    nearest += ab * t;
    nearest -= c;
    return nearest.LengthSquared();
}

// Interval of the projections of {first, first + e0, first + e1} on the axis.
struct TInterval {
    double low, high;
};

TInterval Projected(double first, double e0, double e1)
{
    const double a = first, b = first + e0, c = first + e1;
    TInterval r{a, a};
    for (double v : {b, c}) {
        if (v < r.low)
            r.low = v;
        if (v > r.high)
            r.high = v;
    }
    return r;
}

// Both triangles relative to the first one's first corner: e and f hold their edges, d leads from
// that corner to the second triangle's first corner. Entries 0 and 1 start at the own first
// corner, which is what Projected needs.
struct TTriangles {
    TKRVector3d e[3], f[3], d;

    bool Separates(const TKRVector3d& axis) const
    {
        const TInterval a = Projected(0, axis.Dot(e[0]), axis.Dot(e[1]));
        const double offset = axis.Dot(d);
        const TInterval b = Projected(offset, axis.Dot(f[0]), axis.Dot(f[1]));
        // Strict comparisons: triangles that merely touch on an axis are not separated by it.
        return b.high < a.low || a.high < b.low;
    }
};

TKRVector3d Cross3d(const TKRVector3d& a, const TKRVector3d& b)
{
    TKRVector3d r;
    KRCross(r, a, b);
    return r;
}

TKRVector3d Minus3d(const TKRVector3d& a, const TKRVector3d& b)
{
    TKRVector3d r = a;
    r -= b;
    return r;
}

} // namespace

float KRAngleFromCos(float x) { return std::acos(ClampedUnit(x)); }

float KRAngleFromSin(float x) { return std::asin(ClampedUnit(x)); }

float KRAngleFromTan(float x) { return std::atan(x); }

float KRAngleFromSlope(float y, float x)
{
    // y = 0 also answers KRAngle90 here, where atan2(0, 0) would give 0.
    if (x == 0)
        return y >= 0 ? KRAngle90 : -KRAngle90;
    return std::atan2(y, x);
}

bool KRIntersectLinePlane(const TKRVector3f& p0, const TKRVector3f& p1, const TKRVector3f& q,
                          const TKRVector3f& n, TKRVector3f& hit)
{
    float t = 0;
    return LinePlaneParameter(p0, p1, q, n, hit, t);
}

bool KRIntersectRayPlane(const TKRVector3f& p0, const TKRVector3f& p1, const TKRVector3f& q,
                         const TKRVector3f& n, TKRVector3f& hit)
{
    float t = 0;
    // hit is written before t is checked, so it changes even when the plane lies behind p0 and the
    // answer is false.
    return LinePlaneParameter(p0, p1, q, n, hit, t) && t >= 0;
}

bool KRIntersectSegmentPlane(const TKRVector3f& p0, const TKRVector3f& p1, const TKRVector3f& q,
                             const TKRVector3f& n, TKRVector3f& hit)
{
    float t = 0;
    // Both end points belong to the segment.
    return LinePlaneParameter(p0, p1, q, n, hit, t) && t >= 0 && t <= 1;
}

bool KRIntersectLinePlaneByMoment(const TKRVector3f& p, const TKRVector3f& d, const TKRVector3f& n,
                                  const TKRVector3f& q, TKRVector3f& hit)
{
    const float nd = n.Dot(d);
    if (nd == 0)
        return false;
    const TKRVector3f moment = Cross(p, d);
    const float k = n.Dot(q);
    // Since n x (p x d) = p (n.d) - d (n.p), this equals p + d (n.q - n.p) / (n.d), the same point
    // LinePlaneParameter would find for p and p + d.
    hit = Sum(d * k, Cross(n, moment)) / nd;
    return true;
}

// A zero determinant with b == 0 means a zero direction: the second line's own point.
float KRClosestPointsOfLines(const TKRVector3f& p, const TKRVector3f& d, const TKRVector3f& q,
                             const TKRVector3f& e, TKRVector3f& onFirst, TKRVector3f& onSecond,
                             bool& parallel)
{
    const float a = d.Dot(d), b = d.Dot(e), c = e.Dot(e);
    const TKRVector3f w = Difference(p, q);
    const float f = d.Dot(w), g = e.Dot(w);
    // Equals the squared length of d x e, so it is 0 for parallel lines.
    const float den = a * c - b * b;
    if (den != 0) {
        const float s = (b * g - c * f) / den;
        const float u = (a * g - b * f) / den;
        onFirst = Sum(p, d * s);
        onSecond = Sum(q, e * u);
        parallel = false;
    } else {
        // Among parallel lines, p is kept and u picks the point of the second line that lies
        // square across from it.
        const float u = b != 0 ? f / b : 0.0f;
        onFirst = p;
        onSecond = Sum(q, e * u);
        parallel = true;
    }
    return Difference(onFirst, onSecond).Length();
}

float KRDistancePointLine(const TKRVector3f& x, const TKRVector3f& p, const TKRVector3f& d,
                          TKRVector3f& foot)
{
    // Dividing by d.d lets d have any length except 0.
    const float s = Difference(x, p).Dot(d) / d.Dot(d);
    foot = Sum(p, d * s);
    return Difference(x, foot).Length();
}

float KRProjectPointOnPlane(const TKRVector3f& x, const TKRVector3f& q, const TKRVector3f& n,
                            TKRVector3f& projection)
{
    // n has to be a unit vector, or the step back to the plane gets the wrong length. The result
    // is the length of the projected point's own vector, not the distance from x to the plane.
    projection = Difference(x, n * Difference(x, q).Dot(n));
    return projection.Length();
}

void KRSinCosBetween(const TKRVector3f& v, const TKRVector3f& w, const TKRVector3f& r, float& sine,
                     float& cosine)
{
    const TKRVector3f c = Cross(v, w);
    TKRVector3f vn, wn;
    const float lv = v.GetNormalized(vn);
    const float lw = w.GetNormalized(wn);
    cosine = vn.Dot(wn);
    // The length of a cross product is never negative, so the sign has to come from r: v = x and w
    // = y give sine 1 for r = z and -1 for r = -z. Neither v nor w may be zero, as their lengths
    // divide.
    sine = c.Length() / (lv * lw);
    if (r.Dot(c) < 0)
        sine = -sine;
}

void KRSignedAngleBetween(const TKRVector3f& v, const TKRVector3f& w, const TKRVector3f& r,
                          float& degrees)
{
    float sine = 0, cosine = 0;
    KRSinCosBetween(v, w, r, sine, cosine);
    // Sine and cosine together tell all four quadrants apart, which neither could alone.
    KRAtan2Degrees(sine, cosine, &degrees);
}

bool KRIsPolylineStraight(const TKRVector3f* points, int32_t count)
{
    if (count < 3)
        return true;
    const TKRVector3f first = Difference(points[1], points[0]);
    for (int32_t i = 2; i < count; ++i) {
        // The cross product grows with both lengths, so the tolerance limits an area, not an
        // angle.
        if (Cross(first, Difference(points[i], points[0])).Length() > kStraightTolerance)
            return false;
    }
    return true;
}

bool KRTrianglesIntersect(const TKRVector3d (&a)[3], const TKRVector3d (&b)[3])
{
    TTriangles t;
    t.e[0] = Minus3d(a[1], a[0]);
    t.e[1] = Minus3d(a[2], a[0]);
    t.e[2] = Minus3d(a[2], a[1]);
    t.f[0] = Minus3d(b[1], b[0]);
    t.f[1] = Minus3d(b[2], b[0]);
    t.f[2] = Minus3d(b[2], b[1]);
    t.d = Minus3d(b[0], a[0]);
    const TKRVector3d n = Cross3d(t.e[0], t.e[1]);
    const TKRVector3d m = Cross3d(t.f[0], t.f[1]);
    // A triangle without area has no normal to test with and counts as meeting nothing.
    if (n.IsEqual(TKRVector3d::kZero, 0) || m.IsEqual(TKRVector3d::kZero, 0))
        return false;
    if (t.Separates(n) || t.Separates(m))
        return false;
    // Parallel planes that get this far coincide, as a gap between them would have shown along n.
    // Crossing edges of both triangles would then yield just that normal again, so axes within the
    // plane are needed.
    if (Cross3d(n, m).LengthSquared() <= 0) {
        // Coplanar: the edge normals within the common plane.
        for (int32_t i = 0; i < 3; ++i) {
            if (t.Separates(Cross3d(n, t.e[i])) || t.Separates(Cross3d(m, t.f[i])))
                return false;
        }
        return true;
    }
    // For triangles in different planes, the nine edge pairs complete the set of axes; if none
    // shows a gap, the triangles meet.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            if (t.Separates(Cross3d(t.e[i], t.f[j])))
                return false;
    return true;
}

// Answers the squared distance, as does the 2D form; t is limited to 0..1.
float KRSegmentPointDistance3(const TKRVector3f& a, const TKRVector3f& b, const TKRVector3f& c,
                              float& t)
{
    return SegmentPointDistance(a, b, c, t);
}

float KRSegmentPointDistance2(const TKRVector2f& a, const TKRVector2f& b, const TKRVector2f& c,
                              float& t)
{
    return SegmentPointDistance(a, b, c, t);
}

void KRProjectDirection(TKRVector3f& direction, const TKRVector3f& a, const TKRVector3f& p,
                        const TKRVector3f& o)
{
    TKRVector3f axis = a;
    axis.Normalize(0.0f);
    TKRVector3f x;
    // Projecting p + o onto the plane through p and taking p away again leaves the part of o
    // square to a: a = (0, 0, 2) and o = (3, 0, 5) give (3, 0, 0), normalised to (1, 0, 0). An o
    // parallel to a leaves no direction.
    KRProjectPointOnPlane(Sum(p, o), p, axis, x);
    direction = Difference(x, p);
    direction.Normalize(0.0f);
}
