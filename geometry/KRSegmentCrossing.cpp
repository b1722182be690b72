/*
 * Finds where two segments cross in x and y by cross products. Crosses leaves numerators and
 * denominator in the record, Solve divides them into the fractions ua and ub, and SolveWithDepth
 * uses those to interpolate z on each segment separately. A failed test leaves the fractions and
 * depths as they were. The free function repeats the test without the record.
 */
#include "KRSegmentCrossing.h"

bool TKRSegmentCrossing::Crosses()
{
    const float b10x = b0.x - b1.x, b10y = b0.y - b1.y;
    const float a01x = a1.x - a0.x, a01y = a1.y - a0.y;
    const float a0b0x = b0.x - a0.x, a0b0y = b0.y - a0.y;
    denominator = b10y * a01x - b10x * a01y;
    numeratorA = b10y * a0b0x - b10x * a0b0y;
    numeratorB = a0b0y * a01x - a0b0x * a01y;
    if (denominator == 0)
        return false;
    // A positive denominator lets the range 0 to 1 be tested without dividing. For (0,0)-(4,0) and
    // (1,-1)-(1,1) the values -8, -2, -4 become 8, 2, 4, so ua is 0.25 and ub 0.5.
    if (denominator < 0) {
        denominator = -denominator;
        numeratorA = -numeratorA;
        numeratorB = -numeratorB;
    }
    if (numeratorA < 0 || numeratorB < 0)
        return false;
    return !(numeratorA > denominator || numeratorB > denominator);
}

bool TKRSegmentCrossing::Solve()
{
    if (!Crosses())
        return false;
    ua = numeratorA / denominator;
    ub = numeratorB / denominator;
    return true;
}

bool TKRSegmentCrossing::SolveWithDepth()
{
    if (!Solve())
        return false;
    za = a0.z + (a1.z - a0.z) * ua;
    zb = b0.z + (b1.z - b0.z) * ub;
    return true;
}

// The closed test of the record on both sides, and the point kept on P0-P1.
bool KRIntersectSegments2(const TKRVector2f& p0, const TKRVector2f& p1, const TKRVector2f& q0,
                          const TKRVector2f& q1, TKRVector2f& out, uint8_t strict)
{
    const float ux = q0.x - q1.x, uy = q0.y - q1.y;
    const float vx = p1.x - p0.x, vy = p1.y - p0.y;
    float d = uy * vx - ux * vy;
    if (d == 0) {
        out = p0;
        return false;
    }
    const float rx = q0.x - p0.x, ry = q0.y - p0.y;
    float nA = uy * rx - ux * ry;
    const bool negated = d < 0;
    if (negated) {
        d = -d;
        nA = -nA;
    }
    bool ok = true;
    if (nA < 0 || nA > d) {
        ok = false;
        if (strict != 0)
            return false;
    }
    float nB = ry * vx - rx * vy;
    if (negated)
        nB = -nB;
    if (nB < 0 || nB > d) {
        ok = false;
        if (strict != 0)
            return false;
    }
    // Reached on a miss only when strict is 0; a strict miss has left out untouched, except for
    // parallel lines, which set it to p0.
    if (nA < 0) {
        out = p0;
    } else if (nA > d) {
        out = p1;
    } else {
        const float f = nA / d;
        out.Set(p0.x + vx * f, p0.y + vy * f);
    }
    return ok;
}
