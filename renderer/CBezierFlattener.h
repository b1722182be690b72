// Adaptive flattening of one cubic into chords, on a preallocated explicit stack: a
// piece is halved while its midpoint lies at least the tolerance away from its chord
// and the stack has room, and each piece kept gives two points, its midpoint and its
// end. The first piece is always halved, so a curve gives at least five points; depth
// d allows 2^(d-1) pieces, 2^d + 1 points (513 at depth 9).
#pragma once

#include <cstdint>

#include "CFixedPoint.h"

class CBezierFlattener {
public:
    CBezierFlattener() = default;
    ~CBezierFlattener();
    CBezierFlattener(const CBezierFlattener&) = delete;
    CBezierFlattener& operator=(const CBezierFlattener&) = delete;

    // Sizes the buffers for depth levels (1 to 14, so the count fits 16 bits). The
    // buffers are kept when the depth is unchanged; false, with no buffers left, when
    // memory is short, and false for a depth outside the range.
    bool SetDepth(int16_t depth);
    // The points from p0 to p3, p0 and p3 included; a straight segment gives exactly
    // its two ends. Answers the count: 0 without buffers.
    int16_t Flatten(const CFixedPoint& p0, const CFixedPoint& p1, const CFixedPoint& p2,
                    const CFixedPoint& p3, int32_t tolerance);
    // The points of the last call, valid until the next.
    int16_t GetPoints(const CFixedPoint*& points) const
    {
        points = fPoints;
        return fCount;
    }
    int16_t Depth() const { return fDepth; }

private:
    struct CFrame {
        int16_t state; // 1 new, 2 right half pending, 3 done
        CFixedPoint p0, p1, p2, p3;
        CFixedPoint m, r1, r2; // the midpoint and the right half's handles
        int32_t flatness;
    };

    void FreeBuffers();

    CFixedPoint* fPoints = nullptr;
    CFrame* fStack = nullptr;
    int16_t fCount = 0;
    int16_t fDepth = -1;
};

// The flattener shapes and the fill and stroke routines share: depth 9, made on first
// use and kept. Null while it cannot be made; one that could not get its buffers tries
// again at the next call.
CBezierFlattener* KRSharedBezierFlattener();
