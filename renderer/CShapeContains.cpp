// Point containment by counting the crossings of a ray towards +x.
#include "CShape.h"

namespace {

// Differences up to this size (170 units) keep each 16.16 product within 32 bits.
constexpr int32_t kExactRange = 0x00AA0000;

// Takes 64-bit differences, since two 32-bit coordinates can lie further apart than 32 bits hold.
bool InExactRange(int64_t d) { return d >= -kExactRange && d <= kExactRange; }

// State of one containment walk; current is the end of the last edge, from which the next one
// starts.
struct TContainsWalk {
    CFixedPoint test;
    CFixedPoint current;
    int32_t crossings;
    bool evenOdd;
};

int16_t ContainsMoveTo(void* user, CFixedPoint point, CCurvePoint*)
{
    TContainsWalk& walk = *static_cast<TContainsWalk*>(user);
    walk.crossings = 0;
    walk.current = point;
    return 0;
}

int16_t ContainsLineTo(void* user, CFixedPoint point, CCurvePoint*)
{
    TContainsWalk& walk = *static_cast<TContainsWalk*>(user);
    const int32_t c = KRRayCrossing(walk.test, point, walk.current);
    // Even-odd counts every crossing as 1, nonzero keeps the direction. Two nested loops turning
    // the same way give 2 under both rules: outside for even-odd, inside for nonzero.
    walk.crossings += walk.evenOdd && c < 0 ? -c : c;
    walk.current = point;
    return 0;
}

// 1 reports the point outside, which stops the walk.
int16_t ContainsEnd(void* user, CShape*)
{
    const TContainsWalk& walk = *static_cast<TContainsWalk*>(user);
    const bool outside = walk.evenOdd ? walk.crossings % 2 == 0 : walk.crossings == 0;
    return outside ? 1 : 0;
}

} // namespace

int32_t KRRayCrossing(const CFixedPoint& t, const CFixedPoint& a, const CFixedPoint& b)
{
    if (a.y == b.y)
        return 0;
    // From here a is the lower end (larger y), b the upper one.
    const int32_t sign = b.y > a.y ? 1 : -1;
    const CFixedPoint lower = b.y > a.y ? b : a;
    const CFixedPoint upper = b.y > a.y ? a : b;
    // Edges wholly to the left of t, or wholly below or above its height, cannot meet the ray.
    if ((lower.x < t.x && upper.x < t.x) || upper.y > t.y || lower.y < t.y)
        return 0;
    // Where an outline passes down through a corner at t's height, only the edge above the corner
    // counts, so the corner is not counted twice.
    if (lower.x > t.x && upper.x > t.x)
        return upper.y == t.y ? 0 : sign;
    // The cross product is taken from the lower end and is positive when t lies left of the edge.
    // For lower (10,10), upper (0,0) and t (4,5) it is 60 - 50 = 10, a crossing; for t (6,5) it is
    // 40 - 50 = -10, none. Only the sign is used, so the two branches may scale differently.
    const int64_t tx = static_cast<int64_t>(t.x) - lower.x;
    const int64_t ty = static_cast<int64_t>(t.y) - lower.y;
    const int64_t ex = static_cast<int64_t>(upper.x) - lower.x;
    const int64_t ey = static_cast<int64_t>(upper.y) - lower.y;
    double c;
    if (InExactRange(tx) && InExactRange(ty) && InExactRange(ex) && InExactRange(ey))
        c = static_cast<double>(tx * ey / 65536 - ty * ex / 65536);
    else
        c = static_cast<double>(tx) * static_cast<double>(ey) -
            static_cast<double>(ty) * static_cast<double>(ex);
    if (c <= 0.0 || upper.y == t.y)
        return 0;
    return sign;
}

// A cubic stays within the hull of its four control points, so this box encloses the curve without
// flattening it.
void KRGetSegmentBounds(const CCurvePoint& record, const CCurvePoint& next, CFixedRect& out)
{
    out.SetEmpty();
    KRExtendBounds(out, record.point);
    KRExtendBounds(out, record.outHandle);
    KRExtendBounds(out, record.inHandle);
    KRExtendBounds(out, next.point);
}

bool CShape::ContainsPoint(const CFixedPoint& p)
{
    CShapeApplyParams params;
    params.Init(KRApplyStop | KRApplyInvert | KRApplyPoints | KRApplySkipChildren |
                KRApplyCloseOpen);
    params.moveTo = ContainsMoveTo;
    params.lineTo = ContainsLineTo;
    params.end = ContainsEnd;
    // Crossings start at 0 because a shape without outline gets no moveTo; end then finds it
    // outside.
    TContainsWalk walk = {p, p, 0, (flags & KRShapeEvenOdd) != 0};
    // ContainsEnd stops the walk for an outside point, which inverted gives 0; an inside point
    // lets it finish with 1.
    return Apply(params, &walk) == 1;
}

// Tests the knots only, not the curves between them, and an empty outline counts as inside. A
// rectangle does not lie inside an identical one, since its top corners count as outside.
bool CShape::LiesInside(CShape& other)
{
    if (!HasOutline())
        return true;
    for (int16_t i = 0; i < count; ++i)
        if (!other.ContainsPoint(records[i].point))
            return false;
    return true;
}
