/*
 * Keeps a curve as points ordered by key and answers queries by key or by x, while the sampler
 * walks the stored sample positions. The array holds raw pointers that the curve owns, so each
 * removal is paired with a delete. A query first finds the segment between two neighbours and then
 * asks its start point for the parameter or position. InsertPoint and RemovePointAt do not refresh
 * the samples; PrepareSegments must run after them before sampling.
 */
#include "KRCurve.h"

#include <cmath>
#include <memory>

#include "KRVectorOps.h"

namespace {

constexpr float kValueTolerance = 0.001f;
constexpr int32_t kMaxHalvings = 64;

} // namespace

TKRCurve::TKRCurve() { Clear(); }

TKRCurve::~TKRCurve() { DeleteAllPoints(); }

void TKRCurve::Clear()
{
    fAlignment = KRCurveAlignmentKey;
    fFactor = 0.5f;
    fLinear = 0;
    DeleteAllPoints();
}

void TKRCurve::DeleteAllPoints()
{
    for (uint32_t i = 0; i < fPoints.GetCount(); ++i)
        delete fPoints[i];
    fPoints.SetCount(0);
}

void TKRCurve::CopyFrom(const TKRCurve& other)
{
    if (&other == this)
        return;
    fAlignment = other.fAlignment;
    fFactor = other.fFactor;
    fLinear = other.fLinear;
    CopyPointsFrom(other);
}

// The copies are made first, so a failure leaves this curve as it was.
void TKRCurve::CopyPointsFrom(const TKRCurve& other)
{
    if (&other == this)
        return;
    TKRArray<TKRCurveData*> copies;
    try {
        for (uint32_t i = 0; i < other.fPoints.GetCount(); ++i) {
            // The clone stays with the smart pointer until the array has taken it, so an exception
            // in Append cannot leak it.
            std::unique_ptr<TKRCurveData> copy(other.fPoints[i]->Clone());
            if (copies.Append(copy.get()))
                copy.release();
        }
    } catch (...) {
        // The array does not delete what its pointers refer to, so the clones made so far are
        // freed here.
        for (uint32_t i = 0; i < copies.GetCount(); ++i)
            delete copies[i];
        throw;
    }
    DeleteAllPoints();
    fPoints.Swap(copies);
}

int32_t TKRCurve::InsertPoint(const TKRCurveData& point)
{
    const float key = point.GetKey();
    uint32_t at = fPoints.GetCount();
    for (uint32_t i = 0; i < fPoints.GetCount(); ++i) {
        TKRCurveData* p = fPoints[i];
        // An equal key overwrites the existing point, so the count stays and keys remain distinct.
        // Otherwise the point goes before the first larger key: 15 among 0, 10, 20 lands at index
        // 2.
        if (p->GetKey() == key) {
            p->CopyFrom(point);
            return static_cast<int32_t>(i);
        }
        if (p->GetKey() > key && (i == 0 || fPoints[i - 1]->GetKey() < key)) {
            at = i;
            break;
        }
    }
    std::unique_ptr<TKRCurveData> copy(point.Clone());
    // Ownership passes only on success; on failure the smart pointer frees the clone and the curve
    // is unchanged.
    if (!fPoints.InsertAt(at, copy.get()))
        return -1;
    copy.release();
    return static_cast<int32_t>(at);
}

bool TKRCurve::RemovePointAt(uint32_t index)
{
    if (index >= fPoints.GetCount())
        return false;
    TKRCurveData* point = fPoints[index];
    fPoints.RemoveElements(index, 1);
    delete point;
    return true;
}

uint32_t TKRCurve::CountSamples() const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < fPoints.GetCount(); ++i)
        count += fPoints[i]->GetSamplePositions().GetCount();
    return count;
}

void TKRCurve::PrepareSegments()
{
    const uint32_t count = fPoints.GetCount();
    // Each segment belongs to its start point, i - 1, which also receives the point before it, or
    // null for the first segment.
    for (uint32_t i = 1; i < count; ++i)
        fPoints[i - 1]->PrepareSegment(*fPoints[i], i >= 2 ? fPoints[i - 2] : nullptr);
    // The last point starts no segment. Samples left from a time when it had a successor would
    // otherwise still be counted and walked.
    if (count > 0)
        fPoints[count - 1]->ClearSamplePositions();
}

void TKRCurve::ComputeUpVectors()
{
    const uint32_t count = fPoints.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const TKRCurveData* next = i + 1 < count ? fPoints[i + 1] : nullptr;
        const TKRCurveData* previous = i > 0 ? fPoints[i - 1] : nullptr;
        fPoints[i]->ComputeUpVectors(next, previous, fLinear != 0);
    }
}

float TKRCurve::FindSegmentAtKey(float d, TKRCurveData*& a, TKRCurveData*& b, int32_t& index) const
{
    const uint32_t count = fPoints.GetCount();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        // Both ends are inclusive, so a shared key belongs to the earlier segment: with keys 0,
        // 10, 20, d = 10 is the end of segment 0. A d outside every segment, below the first key
        // too, yields the last point and a null b.
        if (fPoints[i]->GetKey() <= d && d <= fPoints[i + 1]->GetKey()) {
            a = fPoints[i];
            b = fPoints[i + 1];
            index = static_cast<int32_t>(i);
            return a->ParameterAtDistance(d - a->GetKey(), *b);
        }
    }
    a = count > 0 ? fPoints[count - 1] : nullptr;
    b = nullptr;
    index = static_cast<int32_t>(count) - 1;
    return 0;
}

TKRVector3f TKRCurve::PositionAtKey(float d) const
{
    TKRCurveData* a = nullptr;
    TKRCurveData* b = nullptr;
    int32_t index = 0;
    const float t = FindSegmentAtKey(d, a, b, index);
    if (b != nullptr)
        return a->PositionAt(t, *b);
    return a != nullptr ? a->GetLocation() : TKRVector3f::kZero;
}

float TKRCurve::FindSegmentAtX(float x, TKRCurveData*& a, TKRCurveData*& b, int32_t& index) const
{
    const uint32_t count = fPoints.GetCount();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const float ax = fPoints[i]->GetLocation().x;
        const float bx = fPoints[i + 1]->GetLocation().x;
        // Only a segment whose x does not decrease from a to b can match. The fraction assumes a
        // straight line, and ParameterAtX uses it only when the curve is linear.
        if (ax <= x && x <= bx) {
            a = fPoints[i];
            b = fPoints[i + 1];
            index = static_cast<int32_t>(i);
            return bx != ax ? (x - ax) / (bx - ax) : 0.0f;
        }
    }
    a = b = nullptr;
    index = -1;
    return 0;
}

// Bisection on x (t): ends at the tolerance, when lo and hi stop changing, or after 64
// halvings, with the last t.
float TKRCurve::ParameterAtX(float x, TKRCurveData*& a, TKRCurveData*& b, int32_t& index) const
{
    const float fraction = FindSegmentAtX(x, a, b, index);
    if (a == nullptr || fLinear)
        return fraction;
    // A point's own x is its own parameter exactly.
    if (x == a->GetLocation().x)
        return 0;
    if (x == b->GetLocation().x)
        return 1;
    float lo = 0, hi = 1, error = 1, t = 0;
    // Halving relies on x rising with t: if t = 0.5 gives x = 3 and 4 is wanted, lo becomes 0.5
    // and 0.75 is tried next. The starting error of 1 only lets the loop begin.
    for (int32_t n = 0; error > kValueTolerance && n < kMaxHalvings; ++n) {
        t = (lo + hi) / 2;
        error = a->PositionAt(t, *b).x - x;
        const float oldLo = lo, oldHi = hi;
        if (error < 0) {
            error = -error;
            lo = t;
        } else {
            hi = t;
        }
        if (lo == oldLo && hi == oldHi)
            break;
    }
    return t;
}

float TKRCurve::ValueAtX(float x) const
{
    const uint32_t count = fPoints.GetCount();
    if (count == 0)
        return 0;
    TKRCurveData* a = nullptr;
    TKRCurveData* b = nullptr;
    int32_t index = 0;
    const float t = ParameterAtX(x, a, b, index);
    if (a == nullptr) {
        const TKRVector3f& first = fPoints[0]->GetLocation();
        const TKRVector3f& last = fPoints[count - 1]->GetLocation();
        // An x that no segment covers takes the y of whichever end point is nearer in x, the first
        // on a tie.
        return std::fabs(x - first.x) <= std::fabs(x - last.x) ? first.y : last.y;
    }
    if (fLinear)
        return KRGeometryDetail::Lerp(a->GetLocation(), b->GetLocation(), t).y;
    return a->PositionAt(t, *b).y;
}

int32_t TKRCurve::InsertPointAtX(float x)
{
    TKRCurveData* a = nullptr;
    TKRCurveData* b = nullptr;
    int32_t index = 0;
    const float t = ParameterAtX(x, a, b, index);
    if (a == nullptr)
        return -1;
    const uint32_t at = static_cast<uint32_t>(index);
    if (fLinear) {
        std::unique_ptr<TKRCurveData> point(new TKRCurveData);
        point->SetKey(b->GetKey() * t + (1 - t) * a->GetKey());
        point->SetLocation(KRGeometryDetail::Lerp(a->GetLocation(), b->GetLocation(), t));
        point->SetPrevControl(b->GetLocation());
        point->SetNextControl(a->GetLocation());
        if (!fPoints.InsertAt(at + 1, point.get()))
            return -1;
        point.release();
    } else {
        std::unique_ptr<TKRCurveData> left(new TKRCurveData);
        std::unique_ptr<TKRCurveData> middle(new TKRCurveData);
        std::unique_ptr<TKRCurveData> right(new TKRCurveData);
        // The split reads a and b and fills three new points that replace them, so both must live
        // until it is done.
        a->SplitSegment(t, *b, *left, *middle, *right);
        // Room for the one more entry first, so the array cannot fail half-way.
        const uint32_t count = fPoints.GetCount();
        if (fPoints.GetCapacity() <= count && !fPoints.SetCapacity(count + 1))
            return -1;
        fPoints.RemoveElements(at, 2);
        delete a;
        delete b;
        // Inserting at one fixed index pushes earlier entries back, so right goes in first to end
        // as left, middle, right.
        fPoints.InsertAt(at, right.release());
        fPoints.InsertAt(at, middle.release());
        fPoints.InsertAt(at, left.release());
    }
    // The new point changes its neighbours' segments, so their samples are rebuilt before the
    // index is returned.
    PrepareSegments();
    return index + 1;
}

// ---- sampler

TKRCurveSampler::TKRCurveSampler(const TKRCurve& curve) : fCurve(curve)
{
    // Finish subtracts one from the point count, so an empty curve must leave before it can be
    // called.
    if (curve.CountPoints() == 0)
        return;
    fValid = 1;
    if (!EnterPointFrom(0))
        Finish();
}

bool TKRCurveSampler::EnterPointFrom(uint32_t index)
{
    for (uint32_t i = index; i < fCurve.CountPoints(); ++i) {
        const TKRCurveData* point = fCurve.GetPoint(i);
        if (point->GetSamplePositions().GetCount() == 0)
            continue;
        fPoint = point;
        fPointIndex = i;
        fSampleIndex = 0;
        fPosition = point->GetSamplePositions()[0];
        // The distance restarts from the point's key, so rounding in the summed steps does not
        // carry over from one segment to the next.
        fDistance = point->GetKey();
        return true;
    }
    return false;
}

void TKRCurveSampler::Finish()
{
    fDone = 1;
    // The end of the curve is no stored sample, so the last point's location is delivered once as
    // a final step. The distance keeps the sum reached so far.
    fPoint = fCurve.GetPoint(fCurve.CountPoints() - 1);
    fPosition = fPoint->GetLocation();
}

TKRVector3f TKRCurveSampler::Current(float& distance) const
{
    distance = fDistance;
    return fPosition;
}

TKRVector3f TKRCurveSampler::Next(float& distance)
{
    // A call after that final step clears fValid and repeats the last position, which is how a
    // loop learns to stop.
    if (fDone || !fValid) {
        fValid = 0;
    } else if (fSampleIndex + 1 < fPoint->GetSamplePositions().GetCount()) {
        const TKRVector3f& next = fPoint->GetSamplePositions()[++fSampleIndex];
        // The step is measured from the old fPosition, so it has to come before the assignment
        // below.
        fDistance += next.Distance(fPosition) * fPoint->GetDistanceScale();
        fPosition = next;
    } else if (!EnterPointFrom(fPointIndex + 1)) {
        Finish();
    }
    distance = fDistance;
    return fPosition;
}
