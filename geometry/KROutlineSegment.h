// Segments of two-dimensional outlines: lines, quadratic and cubic Bezier segments in
// 16.16 fixed point and in float, with their control-point bounds, their halves, a
// flatness test by angles and three flatteners that hand the end point of every flat
// piece, in order, to a caller's function (the start point is never handed on: the
// caller has it already).
#pragma once

#include <cstdint>

#include "KRRect.h"

enum KRSegmentKind : int32_t {
    kLineSegment = 1,  // p0, p1
    kQuadSegment = 2,  // p0, control p1, p2
    kCubicSegment = 3, // p0, controls p1 and p2, p3
};

// Points in 16.16 fixed point (65536 is 1.0).
struct TKRFixedSegment {
    int32_t kind;
    TKRPoint p[4];
};

struct TKRFloatSegment {
    int32_t kind;
    TKRFloatPoint p[4];
};

static_assert(sizeof(TKRFixedSegment) == 36 && sizeof(TKRFloatSegment) == 36,
              "a segment is 36 bytes");

// Called with the end point of a piece as floats (coordinate / 65536).
using KRSegmentPointProc = int32_t (*)(float* x, float* y);

// The box of the control points in use. The fixed form starts from 0x7FFFFFFF and
// 0x80000001 (a kind outside 1 to 3 keeps those), the float form from p0.
void KRFixedSegmentBounds(const TKRFixedSegment& s, int32_t& minx, int32_t& maxx, int32_t& miny,
                          int32_t& maxy);
void KRFloatSegmentBounds(const TKRFloatSegment& s, float& minx, float& maxx, float& miny,
                          float& maxy);

// The floor of (a + b) / 2 without overflow.
int32_t KRFixedMidpoint(int32_t a, int32_t b);

// The two halves at parameter 1/2, of the source's kind; another kind copies only the
// kind. left and right may be the source.
void KRSplitFixedSegment(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right);
void KRSplitFixedLine(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right);
void KRSplitFixedQuad(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right);
void KRSplitFixedCubic(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right);
void KRSplitFloatSegment(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right);
void KRSplitFloatLine(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right);
void KRSplitFloatQuad(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right);
void KRSplitFloatCubic(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right);

// Whether the directions from point 0 to point 1 and to point 2 differ by at most
// about 5° (cos 5° as 65287/65536); a zero vector is aligned with anything.
bool KRFixedAnglesAligned(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A line; a quadratic or a cubic whose controls follow the chord.
bool KRIsFixedSegmentFlat(const TKRFixedSegment& s);

// Halves until a piece is at most 4.0 in size; nothing at all for control points
// beyond ±12288.0.
void KRFlattenFixedSegment(const TKRFixedSegment& s, KRSegmentPointProc emit);
// Halves pieces that are larger than 4/65536 and not flat, at most depth times (a
// negative depth counts as 0). Answers the last call's result.
int32_t KRFlattenFixedSegmentToDepth(const TKRFixedSegment& s, int32_t depth,
                                     KRSegmentPointProc emit);
// Halves pieces larger than the minimum size, at most depth times (a negative depth
// counts as 0). Answers the last call's result.
int32_t KRSubdivideFixedSegment(const TKRFixedSegment& s, int32_t minimumSize, int32_t depth,
                                KRSegmentPointProc emit);
