/*
 * Turns a cubic into a run of points by halving it depth first on a stack allocated beforehand, so
 * flattening itself allocates nothing. SetDepth has to succeed before Flatten can give points.
 * Each round splits the top frame at its middle, then either pushes the left half or writes out
 * the piece and climbs to a frame whose right half is pending. Left before right keeps the points
 * in curve order.
 */
#include "CBezierFlattener.h"

#include <new>

namespace {

constexpr int16_t kSharedDepth = 9;
constexpr int16_t kMaxDepth = 14;

// floor((a + b) / 2), which a 32-bit sum could overflow.
int32_t Half(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) >> 1);
}

CFixedPoint Mid(const CFixedPoint& p, const CFixedPoint& q)
{
    return CFixedPoint(Half(p.x, q.x), Half(p.y, q.y));
}

// |cross(unit chord, m - p0)|: the distance of the midpoint from the chord.
int32_t Flatness(const CFixedPoint& p0, const CFixedPoint& p3, const CFixedPoint& m)
{
    // The chord is made a unit vector so that the cross product is a distance in 16.16. With p0 =
    // (0, 0), p3 = (4.0, 0) and m = (2.0, 0.5) the answer is 0x8000, half a pixel.
    CFixedPoint d = KRFixedDifference(p3, p0);
    d.Normalize();
    const CFixedPoint v = KRFixedDifference(m, p0);
    int64_t c = (static_cast<int64_t>(d.x) * v.y - static_cast<int64_t>(d.y) * v.x) / 65536;
    if (c < 0)
        c = -c;
    return c > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(c);
}

} // namespace

CBezierFlattener::~CBezierFlattener() { FreeBuffers(); }

void CBezierFlattener::FreeBuffers()
{
    delete[] fPoints;
    delete[] fStack;
    fPoints = nullptr;
    fStack = nullptr;
    fCount = 0;
}

bool CBezierFlattener::SetDepth(int16_t depth)
{
    if (depth < 1 || depth > kMaxDepth)
        return false;
    // fDepth keeps its value after a failed allocation, so fPoints is tested too; otherwise a
    // retry at the same depth would report success without buffers.
    if (depth == fDepth && fPoints)
        return true;
    FreeBuffers();
    fDepth = depth;
    fPoints = new (std::nothrow) CFixedPoint[(1 << depth) + 6];
    fStack = new (std::nothrow) CFrame[depth];
    if (!fPoints || !fStack) {
        FreeBuffers();
        return false;
    }
    return true;
}

int16_t CBezierFlattener::Flatten(const CFixedPoint& p0, const CFixedPoint& p1,
                                  const CFixedPoint& p2, const CFixedPoint& p3, int32_t tolerance)
{
    fCount = 0;
    if (!fPoints || !fStack)
        return 0;
    const bool firstOnStart = p1.Equal(p0);
    const bool secondOnEnd = p2.Equal(p3);
    // Handles lying on the ends make the curve a straight segment, which needs no halving.
    if ((firstOnStart && (secondOnEnd || p2.Equal(p0))) || (secondOnEnd && p1.Equal(p3))) {
        fPoints[0] = p0;
        fPoints[1] = p3;
        fCount = 2;
        return fCount;
    }
    int16_t n = 0;
    fPoints[n++] = p0;
    int top = 0;
    fStack[0].state = 1;
    fStack[0].p0 = p0;
    fStack[0].p1 = p1;
    fStack[0].p2 = p2;
    fStack[0].p3 = p3;
    for (;;) {
        CFrame& f = fStack[top];
        const CFixedPoint m01 = Mid(f.p0, f.p1);
        const CFixedPoint m12 = Mid(f.p1, f.p2);
        const CFixedPoint m23 = Mid(f.p2, f.p3);
        const CFixedPoint m012 = Mid(m01, m12);
        const CFixedPoint m123 = Mid(m12, m23);
        f.m = Mid(m012, m123);
        f.r1 = m123;
        f.r2 = m23;
        // The first frame takes the tolerance itself as its flatness, which passes the >= test
        // below whatever the curve's shape. An S-curve whose midpoint falls on its chord would
        // otherwise stop at once.
        f.flatness = top == 0 ? tolerance : Flatness(f.p0, f.p3, f.m);
        if (f.flatness >= tolerance && top + 1 < fDepth) {
            f.state = 2;
            CFrame& left = fStack[++top];
            left.state = 1;
            left.p0 = f.p0;
            left.p1 = m01;
            left.p2 = m012;
            left.p3 = f.m;
            continue;
        }
        // The piece's start is not written: it is p0 or the end of the piece before.
        fPoints[n++] = f.m;
        fPoints[n++] = f.p3;
        // Up to the nearest frame whose right half is still to do.
        for (;;) {
            if (top == 0) {
                fCount = n;
                return fCount;
            }
            CFrame& below = fStack[--top];
            // State 2 means the left half is finished; a frame in state 3 has both halves done and
            // is passed over. The right half reuses the left one's slot, while m, r1, r2 and p3
            // stay intact in the frame below.
            if (below.state == 2) {
                below.state = 3;
                CFrame& right = fStack[++top];
                right.state = 1;
                right.p0 = below.m;
                right.p1 = below.r1;
                right.p2 = below.r2;
                right.p3 = below.p3;
                break;
            }
        }
    }
}

CBezierFlattener* KRSharedBezierFlattener()
{
    // Drawing runs on one thread: no lock.
    static CBezierFlattener* shared = nullptr;
    if (!shared)
        shared = new (std::nothrow) CBezierFlattener;
    if (shared)
        shared->SetDepth(kSharedDepth);
    return shared;
}
