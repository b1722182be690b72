/*
 * Halves, measures and flattens line, quadratic and cubic pieces. The exported split functions
 * forward to templates shared by the fixed and float forms, where the overloaded Midpoint picks
 * the arithmetic. Each flattener calls itself on the left half before the right, so end points
 * reach the callback in path order; the callback's result never stops the walk.
 */
#include "KROutlineSegment.h"

#include "KRVector.h"

namespace {

constexpr int32_t kRangeLimit = 0x30000000; // 12288.0
constexpr int64_t kFlatSize = 0x40000;      // 4.0
constexpr int64_t kDepthFlatSize = 4;       // 4/65536

// Two separate tests, not an else-if: on the inverted starting box of KRFixedSegmentBounds the
// first value must set both ends.
void Include(int32_t v, int32_t& low, int32_t& high)
{
    if (v < low)
        low = v;
    if (v > high)
        high = v;
}

void Include(float v, float& low, float& high)
{
    if (v < low)
        low = v;
    if (v > high)
        high = v;
}

TKRPoint Midpoint(const TKRPoint& a, const TKRPoint& b)
{
    return TKRPoint(KRFixedMidpoint(a.x, b.x), KRFixedMidpoint(a.y, b.y));
}

TKRFloatPoint Midpoint(const TKRFloatPoint& a, const TKRFloatPoint& b)
{
    return TKRFloatPoint((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

template <class S> void SplitLine(const S& s, S& left, S& right)
{
    // Copied first because left or right may be s itself, and writing left.p[1] would spoil the
    // end point still to be read.
    const S source = s;
    const auto m = Midpoint(source.p[0], source.p[1]);
    left.kind = right.kind = source.kind;
    left.p[0] = source.p[0];
    left.p[1] = m;
    right.p[0] = m;
    right.p[1] = source.p[1];
}

// Repeated midpoints (de Casteljau) give the curve point c and the controls of both halves. With x
// of 0, 8, 8: l1 is 4, r1 is 8 and c is 6, so the halves are 0, 4, 6 and 6, 8, 8. Their p[3] is
// not written.
template <class S> void SplitQuad(const S& s, S& left, S& right)
{
    const S source = s;
    const auto l1 = Midpoint(source.p[0], source.p[1]);
    const auto r1 = Midpoint(source.p[1], source.p[2]);
    const auto c = Midpoint(l1, r1);
    left.kind = right.kind = source.kind;
    left.p[0] = source.p[0];
    left.p[1] = l1;
    left.p[2] = c;
    right.p[0] = c;
    right.p[1] = r1;
    right.p[2] = source.p[2];
}

// Three rounds of midpoints, one more than for a quadratic. Both halves take the same c, so
// rounding cannot open a gap between them.
template <class S> void SplitCubic(const S& s, S& left, S& right)
{
    const S source = s;
    const auto l1 = Midpoint(source.p[0], source.p[1]);
    const auto h = Midpoint(source.p[1], source.p[2]);
    const auto r2 = Midpoint(source.p[2], source.p[3]);
    const auto l2 = Midpoint(l1, h);
    const auto r1 = Midpoint(h, r2);
    const auto c = Midpoint(l2, r1);
    left.kind = right.kind = source.kind;
    left.p[0] = source.p[0];
    left.p[1] = l1;
    left.p[2] = l2;
    left.p[3] = c;
    right.p[0] = c;
    right.p[1] = r1;
    right.p[2] = r2;
    right.p[3] = source.p[3];
}

template <class S> void SplitSegment(const S& s, S& left, S& right)
{
    switch (s.kind) {
    case kLineSegment:
        SplitLine(s, left, right);
        break;
    case kQuadSegment:
        SplitQuad(s, left, right);
        break;
    case kCubicSegment:
        SplitCubic(s, left, right);
        break;
    default:
        left.kind = right.kind = s.kind;
        break;
    }
}

// The larger side of the fixed box, wide enough for any 32-bit coordinates.
int64_t SegmentSize(const TKRFixedSegment& s)
{
    int32_t minx = 0, maxx = 0, miny = 0, maxy = 0;
    KRFixedSegmentBounds(s, minx, maxx, miny, maxy);
    // Widened before subtracting: another kind keeps the inverted box, and 0x80000001 - 0x7FFFFFFF
    // is -4294967294. That size is below every limit, so the flatteners emit such a segment
    // unsplit.
    const int64_t w = static_cast<int64_t>(maxx) - minx;
    const int64_t h = static_cast<int64_t>(maxy) - miny;
    return w > h ? w : h;
}

// The end point by kind (another kind: the cubic's), handed on as floats.
int32_t Emit(const TKRFixedSegment& s, KRSegmentPointProc emit)
{
    const int32_t last = s.kind == kLineSegment ? 1 : (s.kind == kQuadSegment ? 2 : 3);
    float x = static_cast<float>(s.p[last].x / 65536.0);
    float y = static_cast<float>(s.p[last].y / 65536.0);
    return emit(&x, &y);
}

// The 32-bit difference b - a, wrapping instead of overflowing.
float FixedDifference(int32_t b, int32_t a)
{
    return static_cast<float>(
        static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)));
}

} // namespace

void KRFixedSegmentBounds(const TKRFixedSegment& s, int32_t& minx, int32_t& maxx, int32_t& miny,
                          int32_t& maxy)
{
    minx = miny = 0x7FFFFFFF;
    maxx = maxy = static_cast<int32_t>(0x80000001u);
    if (s.kind < kLineSegment || s.kind > kCubicSegment)
        return;
    if (s.kind == kCubicSegment) {
        Include(s.p[3].x, minx, maxx);
        Include(s.p[3].y, miny, maxy);
    }
    if (s.kind >= kQuadSegment) {
        Include(s.p[2].x, minx, maxx);
        Include(s.p[2].y, miny, maxy);
    }
    for (int32_t i = 1; i >= 0; --i) {
        Include(s.p[i].x, minx, maxx);
        Include(s.p[i].y, miny, maxy);
    }
}

void KRFloatSegmentBounds(const TKRFloatSegment& s, float& minx, float& maxx, float& miny,
                          float& maxy)
{
    minx = maxx = s.p[0].x;
    miny = maxy = s.p[0].y;
    if (s.kind < kLineSegment || s.kind > kCubicSegment)
        return;
    if (s.kind == kCubicSegment) {
        Include(s.p[3].x, minx, maxx);
        Include(s.p[3].y, miny, maxy);
    }
    if (s.kind >= kQuadSegment) {
        Include(s.p[2].x, minx, maxx);
        Include(s.p[2].y, miny, maxy);
    }
    Include(s.p[1].x, minx, maxx);
    Include(s.p[1].y, miny, maxy);
}

// Halving first keeps the sum within 32 bits, and a & b & 1 restores the unit lost when both are
// odd: 3 and 5 give 1 + 2 + 1 = 4, 3 and 4 give 1 + 2 + 0 = 3. Relies on >> rounding negative
// values down.
int32_t KRFixedMidpoint(int32_t a, int32_t b) { return (a >> 1) + (b >> 1) + (a & b & 1); }

void KRSplitFixedSegment(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right)
{
    SplitSegment(s, left, right);
}

void KRSplitFixedLine(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right)
{
    SplitLine(s, left, right);
}

void KRSplitFixedQuad(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right)
{
    SplitQuad(s, left, right);
}

void KRSplitFixedCubic(const TKRFixedSegment& s, TKRFixedSegment& left, TKRFixedSegment& right)
{
    SplitCubic(s, left, right);
}

void KRSplitFloatSegment(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right)
{
    SplitSegment(s, left, right);
}

void KRSplitFloatLine(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right)
{
    SplitLine(s, left, right);
}

void KRSplitFloatQuad(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right)
{
    SplitQuad(s, left, right);
}

void KRSplitFloatCubic(const TKRFloatSegment& s, TKRFloatSegment& left, TKRFloatSegment& right)
{
    SplitCubic(s, left, right);
}

// Compares the dot product with cos 5° times both lengths, so no arc cosine is needed. (1, 0)
// against (20, 1) has limit 19.95 and dot 20, aligned; against (10, 1) the limit 10.01 exceeds 10,
// not aligned. Differences must stay below 32768.0 on each axis, or they wrap and change sign.
bool KRFixedAnglesAligned(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const TKRVector2f v1(FixedDifference(x1, x0) / 65536, FixedDifference(y1, y0) / 65536);
    const TKRVector2f v2(FixedDifference(x2, x0) / 65536, FixedDifference(y2, y0) / 65536);
    const float dot = v1.Dot(v2);
    if (dot < 0)
        return false;
    const float k = 65287.0f / 65536.0f;
    const float limit = v1.Length() * k * v2.Length();
    if (limit == 0)
        return true;
    return limit <= dot;
}

bool KRIsFixedSegmentFlat(const TKRFixedSegment& s)
{
    const TKRPoint* p = s.p;
    switch (s.kind) {
    case kLineSegment:
        return true;
    case kQuadSegment:
        return KRFixedAnglesAligned(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
    case kCubicSegment:
        // Checked from both ends: p1 against the chord seen from p0, then p2 against it seen from
        // p3. Only directions count, so a control in line but past the far end still passes.
        return KRFixedAnglesAligned(p[0].x, p[0].y, p[1].x, p[1].y, p[3].x, p[3].y) &&
               KRFixedAnglesAligned(p[3].x, p[3].y, p[0].x, p[0].y, p[2].x, p[2].y);
    default:
        return false;
    }
}

// Needs no depth, as halving shrinks the box to the limit. A quadratic with evenly spaced points,
// 16.0 wide, goes 16, 8, 4 and emits four end points.
void KRFlattenFixedSegment(const TKRFixedSegment& s, KRSegmentPointProc emit)
{
    if (s.kind == kLineSegment) {
        Emit(s, emit);
        return;
    }
    int32_t minx = 0, maxx = 0, miny = 0, maxy = 0;
    KRFixedSegmentBounds(s, minx, maxx, miny, maxy);
    // Lines have returned already, so their range is not checked. Midpoints stay between their
    // inputs, so once a curve passes here none of its halves is rejected.
    if (minx < -kRangeLimit || miny < -kRangeLimit || maxx > kRangeLimit || maxy > kRangeLimit)
        return;
    if (SegmentSize(s) > kFlatSize) {
        TKRFixedSegment left, right;
        KRSplitFixedSegment(s, left, right);
        KRFlattenFixedSegment(left, emit);
        KRFlattenFixedSegment(right, emit);
        return;
    }
    Emit(s, emit);
}

int32_t KRFlattenFixedSegmentToDepth(const TKRFixedSegment& s, int32_t depth,
                                     KRSegmentPointProc emit)
{
    if (s.kind == kLineSegment || depth <= 0)
        return Emit(s, emit);
    // A split needs both: a flat piece is emitted however large, a tiny one however bent. A depth
    // of 3 gives at most 8 points.
    if (SegmentSize(s) > kDepthFlatSize && !KRIsFixedSegmentFlat(s)) {
        TKRFixedSegment left, right;
        KRSplitFixedSegment(s, left, right);
        KRFlattenFixedSegmentToDepth(left, depth - 1, emit);
        return KRFlattenFixedSegmentToDepth(right, depth - 1, emit);
    }
    return Emit(s, emit);
}

// The minimum is in 16.16 units, so 65536 stops at 1.0. With a negative minimum only depth ends
// the halving of a curve, as its box size is at least 0.
int32_t KRSubdivideFixedSegment(const TKRFixedSegment& s, int32_t minimumSize, int32_t depth,
                                KRSegmentPointProc emit)
{
    if (s.kind != kLineSegment && SegmentSize(s) > minimumSize && depth > 0) {
        TKRFixedSegment left, right;
        KRSplitFixedSegment(s, left, right);
        KRSubdivideFixedSegment(left, minimumSize, depth - 1, emit);
        return KRSubdivideFixedSegment(right, minimumSize, depth - 1, emit);
    }
    return Emit(s, emit);
}
