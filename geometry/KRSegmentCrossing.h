// The crossing of two line segments in the plane (x and y; a z value rides along as a
// depth): a record that keeps its intermediate quantities, and a one-shot function.
#pragma once

#include <cstdint>

#include "KRVector.h"

struct TKRSegmentCrossing {
    TKRVector3f a0, a1; // segment A, filled by the caller
    TKRVector3f b0, b1; // segment B, filled by the caller
    float denominator;  // positive after a successful test
    float numeratorA;
    float numeratorB;
    float ua; // the crossing's parameter on A (0 at a0), written by Solve
    float ub;
    float za; // the depth interpolated at ua, written by SolveWithDepth
    float zb;

    // Both parameters within [0, 1] (touching ends count); parallel, collinear and
    // zero-length segments do not cross. On false the parameters and depths stay.
    bool Crosses();
    bool Solve();
    bool SolveWithDepth();
};

static_assert(sizeof(TKRSegmentCrossing) == 19 * sizeof(float), "the record is 19 floats");

// Whether segment P0-P1 crosses segment Q0-Q1 (both parameters in the closed interval
// [0, 1]). out receives the crossing, kept on P0-P1 (P0 or P1 beyond its ends); for
// parallel segments out is P0 and the answer false. With strict, a segment that misses
// answers false at once and out is not written.
bool KRIntersectSegments2(const TKRVector2f& p0, const TKRVector2f& p1, const TKRVector2f& q0,
                          const TKRVector2f& q1, TKRVector2f& out, uint8_t strict);
