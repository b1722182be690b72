/*
 * Does the arithmetic of one curve point and of the cubic segment that leaves it, and turns the
 * point into tokens and back. A point holds no link to its neighbours, so the segment functions
 * take them as arguments and build the control polygon from the handles of both ends.
 * PrepareSegment fills the sample cache in a fixed order: SampleSegment cuts the segment with
 * SplitSegment into flat pieces, MeasureSegment adds up their lengths, and ComputeSampleNormals
 * reads both. ParameterAtDistance searches that cache, so moving either end makes its answers
 * stale until PrepareSegment runs again. The up vectors are separate: ComputeUpVectors fills them
 * and UpVectorAt blends them.
 */
#include "KRCurveData.h"

#include "KRCurveGeometry.h"
#include "KRException.h"
#include "KRToken.h"
#include "KRTokenInternal.h"
#include "KRVectorOps.h"
#include "KRVectorText.h"

using namespace KRGeometryDetail;

namespace {

// Compared with the sum for both handles: with one handle along the chord, the other may lean
// about 0.1 radian (1 - cos 0.1 is about 0.005).
constexpr float kFlatEnough = 0.005f;
constexpr int32_t kMaxSampleDepth = 11;
constexpr float kTinyLength = 6.103515625e-05f; // 2^-14
constexpr int32_t kMaxDistanceSteps = 51;
// A bracket as wide as the whole segment falls below this after 14 halvings (2^-14 is about
// 0.00006), well before the step limit.
constexpr float kDistanceParameterTolerance = 9.999999747378752e-05f;
constexpr float kOneThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

// The handle h (from start towards end) against the chord: 1 - cos of their angle.
float HandleBend(const TKRVector3f& chord, bool chordDegenerate, TKRVector3f h)
{
    const float length = h.Length();
    // With neither a chord nor a handle there is nothing to bend, so a point-like end does not
    // force further halving.
    if (chordDegenerate && length <= kTinyLength)
        return 0;
    // A handle too short to normalise keeps its tiny dot product and so counts as about 1. The
    // same holds for a long handle on a degenerate chord, which is how a loop that ends where it
    // starts still gets halved.
    if (length > kTinyLength)
        h /= length;
    return 1 - chord.Dot(h);
}

// A value the text ends inside raises the end-of-stream error; other faults keep the
// token format error.
template <class Read> void ReadPointValue(TKRiostream& stream, Read read)
{
    try {
        read();
    } catch (const TKRException& e) {
        // The token layer reports a cut value as a format error; being at the end of the stream
        // tells the two cases apart.
        if (e.GetCode() == KRErrBadFormat && stream.AtEnd())
            KRThrowTokenEndOfStream();
        throw;
    }
}

// Direction first, length last: the layout ReadTokens expects for 'prev' and 'next'.
void WriteHandle(TKRiostream& stream, uint32_t key, const TKRVector3f& direction, float length)
{
    const float values[] = {direction.x, direction.y, direction.z, length};
    KRWriteFloatArrayToken(stream, key, 4, values);
}

} // namespace

TKRCurveData::TKRCurveData()
{
    // Gives UpVectorAt usable directions even before ComputeUpVectors has run.
    for (TKRVector3f& up : fUp)
        up = TKRVector3f::kUnitZ;
}

TKRCurveData::~TKRCurveData() = default;

void TKRCurveData::CopyFrom(const TKRCurveData& other)
{
    if (&other == this)
        return;
    // Fields are assigned directly instead of through the setters, whose coupling could turn or
    // resize a handle just copied.
    fKey = other.fKey;
    fLocation = other.fLocation;
    fSegmentLength = other.fSegmentLength;
    fKind = other.fKind;
    fNextDirection = other.fNextDirection;
    fNextLength = other.fNextLength;
    fPrevDirection = other.fPrevDirection;
    fPrevLength = other.fPrevLength;
    fSamplePositions = other.fSamplePositions;
    fSampleNormals = other.fSampleNormals;
}

TKRCurveData* TKRCurveData::Clone() const
{
    TKRCurveData* copy = new TKRCurveData;
    copy->CopyFrom(*this);
    return copy;
}

TKRVector3f TKRCurveData::GetPrevControl() const
{
    return Sum(fLocation, fPrevDirection * fPrevLength);
}

TKRVector3f TKRCurveData::GetNextControl() const
{
    return Sum(fLocation, fNextDirection * fNextLength);
}

void TKRCurveData::SetNextDirection(const TKRVector3f& direction)
{
    fNextDirection = direction;
    // The opposite field is written directly; if the two direction setters called each other, they
    // would never return.
    if (fKind == kSmoothPoint || fKind == kSymmetricPoint)
        fPrevDirection = Negated(direction);
}

void TKRCurveData::SetPrevDirection(const TKRVector3f& direction)
{
    fPrevDirection = direction;
    if (fKind == kSmoothPoint || fKind == kSymmetricPoint)
        fNextDirection = Negated(direction);
}

void TKRCurveData::SetNextLength(float length)
{
    fNextLength = length;
    if (fKind == kSymmetricPoint)
        fPrevLength = length;
}

void TKRCurveData::SetPrevLength(float length)
{
    fPrevLength = length;
    if (fKind == kSymmetricPoint)
        fNextLength = length;
}

void TKRCurveData::SetNextControl(const TKRVector3f& control)
{
    TKRVector3f d = Difference(control, fLocation);
    // A zero offset has no direction, so the old one is kept. Going through SetNextLength lets a
    // symmetric point shorten its other handle too.
    if (d.IsEqual(TKRVector3f::kZero, 0)) {
        SetNextLength(0);
        return;
    }
    // The length has to be taken before d is normalised. From location (1, 0, 0), control (4, 4,
    // 0) gives d = (3, 4, 0), length 5 and direction (0.6, 0.8, 0); a symmetric point then gets
    // (-0.6, -0.8, 0) and 5 for its incoming handle.
    fNextLength = d.Length();
    d.Normalize(0.0f);
    fNextDirection = d;
    if (fKind == kSmoothPoint || fKind == kSymmetricPoint)
        fPrevDirection = Negated(fNextDirection);
    if (fKind == kSymmetricPoint)
        fPrevLength = fNextLength;
}

void TKRCurveData::SetPrevControl(const TKRVector3f& control)
{
    TKRVector3f d = Difference(control, fLocation);
    if (d.IsEqual(TKRVector3f::kZero, 0)) {
        SetPrevLength(0);
        return;
    }
    fPrevLength = d.Length();
    d.Normalize(0.0f);
    fPrevDirection = d;
    if (fKind == kSmoothPoint || fKind == kSymmetricPoint)
        fNextDirection = Negated(fPrevDirection);
    if (fKind == kSymmetricPoint)
        fNextLength = fPrevLength;
}

// The incoming handle wins: the outgoing one is turned opposite to it, and both lengths stay as
// they are.
void TKRCurveData::MakeSmooth()
{
    fKind = kSmoothPoint;
    SetNextDirection(Negated(fPrevDirection));
}

// The incoming handle decides direction and length: lengths 2 (incoming) and 5 (outgoing) both
// become 2.
void TKRCurveData::MakeSymmetric()
{
    fKind = kSymmetricPoint;
    SetNextDirection(Negated(fPrevDirection));
    SetNextLength(fPrevLength);
}

// Neither handle moves; the change shows when one is next edited, as the other no longer follows.
void TKRCurveData::MakeCorner() { fKind = kCornerPoint; }

// The directions survive, so a later MakeSmooth still has one to turn round, but the lengths stay
// 0 until they are set again.
void TKRCurveData::MakeLinear()
{
    fKind = kLinearPoint;
    SetPrevLength(0);
    SetNextLength(0);
}

// Not its own inverse for each kind: a symmetric point toggled twice ends up smooth, a linear one
// ends up a corner.
void TKRCurveData::ToggleCorner()
{
    if (fKind == kCornerPoint || fKind == kLinearPoint)
        MakeSmooth();
    else if (fKind == kSmoothPoint || fKind == kSymmetricPoint)
        MakeCorner();
}

// A smooth point toggled twice ends up a corner, because the former kind is not remembered.
void TKRCurveData::ToggleSymmetric()
{
    if (fKind == kCornerPoint || fKind == kSmoothPoint || fKind == kLinearPoint)
        MakeSymmetric();
    else if (fKind == kSymmetricPoint)
        MakeCorner();
}

// ---- segment arithmetic

TKRVector3f TKRCurveData::PositionAt(float t, const TKRCurveData& next) const
{
    const TKRVector3f p0 = fLocation, p1 = GetNextControl();
    const TKRVector3f p2 = next.GetPrevControl(), p3 = next.fLocation;
    // Repeated interpolation (de Casteljau) with the same steps as SplitSegment, so the position
    // at t is where a split at t puts its middle point.
    const TKRVector3f p01 = Lerp(p0, p1, t), p12 = Lerp(p1, p2, t), p23 = Lerp(p2, p3, t);
    return Lerp(Lerp(p01, p12, t), Lerp(p12, p23, t), t);
}

TKRVector3f TKRCurveData::Velocity(float t, const TKRCurveData* next) const
{
    if (next == nullptr)
        return Difference(fLocation, GetPrevControl());
    const TKRVector3f p0 = fLocation, p1 = GetNextControl();
    const TKRVector3f p2 = next->GetPrevControl(), p3 = next->fLocation;
    const float s = 1 - t;
    // The weights are s², 2st and t². At t = 0 just p1 - p0 remains, the outgoing handle, so a
    // handle of length 0 gives a zero velocity there.
    TKRVector3f v = Difference(p1, p0) * (s * s);
    v += Difference(p2, p1) * (2 * s * t);
    v += Difference(p3, p2) * (t * t);
    return v;
}

TKRVector3f TKRCurveData::Acceleration(float t, const TKRCurveData& next) const
{
    const TKRVector3f p0 = fLocation, p1 = GetNextControl();
    const TKRVector3f p2 = next.GetPrevControl(), p3 = next.fLocation;
    const float s = 1 - t;
    // The second differences of the control polygon at its two ends; the result runs linearly from
    // the first to the second.
    const TKRVector3f first = Sum(Difference(p0, p1 * 2.0f), p2);
    const TKRVector3f second = Sum(Difference(p1, p2 * 2.0f), p3);
    return Sum(first * s, second * t);
}

TKRVector3f TKRCurveData::NormalAcceleration(float t, const TKRCurveData& next) const
{
    const TKRVector3f acceleration = Acceleration(t, next);
    TKRVector3f u = Velocity(t, &next);
    // The dot product below gives the length of the part along the velocity just when u has unit
    // length.
    u.Normalize(0.0f);
    return Difference(acceleration, u * u.Dot(acceleration));
}

float TKRCurveData::SegmentBend(const TKRCurveData& next) const
{
    TKRVector3f chord = Difference(next.fLocation, fLocation);
    const float length = chord.Length();
    const bool degenerate = length < kTinyLength;
    // A degenerate chord is left undivided, since dividing by a length near 0 would blow it up;
    // HandleBend is told of it instead.
    if (!degenerate)
        chord /= length;
    float bend = HandleBend(chord, degenerate, Difference(GetNextControl(), fLocation));
    // The incoming handle is taken from the control towards the end point, so that it runs the
    // same way as the chord. Two handles square to the chord give 1 + 1 = 2; two pointing straight
    // back give 4.
    bend += HandleBend(chord, degenerate, Difference(next.fLocation, next.GetPrevControl()));
    return bend;
}

void TKRCurveData::SplitSegment(float t, const TKRCurveData& next, TKRCurveData& left,
                                TKRCurveData& middle, TKRCurveData& right) const
{
    // Corner while the handles are set, so no coupling interferes.
    const int32_t startKind = fKind, endKind = next.fKind;
    // The middle point remains a corner afterwards; left and right get their kinds back at the
    // end.
    left.fKind = middle.fKind = right.fKind = kCornerPoint;

    const TKRVector3f p0 = fLocation, p1 = GetNextControl();
    const TKRVector3f p2 = next.GetPrevControl(), p3 = next.fLocation;
    left.fLocation = p0;
    left.SetPrevDirection(fPrevDirection);
    left.SetPrevLength(fPrevLength);
    right.fLocation = p3;
    right.SetNextDirection(next.fNextDirection);
    right.SetNextLength(next.fNextLength);

    left.fKey = fKey;
    right.fKey = next.fKey;
    // The key runs linearly with the parameter: keys 10 and 20 split at t = 0.25 give 12.5.
    middle.fKey = next.fKey * t + (1 - t) * fKey;

    // The points of each interpolation round are the new controls: q0 and r0 belong to the left
    // half, r1 and q2 to the right half, and the last interpolation is the shared location.
    // Controls at x = 0, 1, 2, 3 split at 0.5 give q = 0.5, 1.5, 2.5, then r = 1, 2, then 1.5.
    const TKRVector3f q0 = Lerp(p0, p1, t), q1 = Lerp(p1, p2, t), q2 = Lerp(p2, p3, t);
    left.SetNextControl(q0);
    right.SetPrevControl(q2);
    const TKRVector3f r0 = Lerp(q0, q1, t), r1 = Lerp(q1, q2, t);
    middle.fLocation = Lerp(r0, r1, t);
    middle.SetPrevControl(r0);
    middle.SetNextControl(r1);

    left.fKind = startKind;
    right.fKind = endKind;
    // With the kinds restored, storing the incoming direction again makes a smooth or symmetric
    // point's outgoing one its exact opposite. Lengths are left alone: evening them out for a
    // symmetric point would change the shape the split has to keep.
    left.SetPrevDirection(left.fPrevDirection);
    right.SetPrevDirection(right.fPrevDirection);
}

// ---- samples

void TKRCurveData::SampleSegment(const TKRCurveData& next, int32_t depth, float t0, float t1)
{
    fSamplePositions.SetCount(0);
    fSampleParameters.SetCount(0);
    // Both tests matter: the bend ends the recursion on flat pieces, the depth ends it where a
    // piece stays bent, as at an end whose handle has length 0.
    if (SegmentBend(next) >= kFlatEnough && depth < kMaxSampleDepth) {
        TKRCurveData left, middle, right;
        SplitSegment(0.5f, next, left, middle, right);
        // The parameters refer to the undivided segment, not to the half: the piece from 0.25 to
        // 0.5 is cut at 0.375.
        const float tm = t1 * 0.5f + (1 - 0.5f) * t0;
        left.SampleSegment(middle, depth + 1, t0, tm);
        middle.SampleSegment(right, depth + 1, tm, t1);
        // Each half filled its own scratch point. Joining left before middle keeps positions and
        // parameters ascending and paired by index.
        fSamplePositions = left.fSamplePositions;
        fSampleParameters = left.fSampleParameters;
        for (uint32_t i = 0; i < middle.fSamplePositions.GetCount(); ++i) {
            fSamplePositions.Append(middle.fSamplePositions[i]);
            fSampleParameters.Append(middle.fSampleParameters[i]);
        }
        return;
    }
    // A flat piece adds just its start; its end is the start of the following piece or next's
    // location. A segment that is flat at once therefore has one sample, at parameter t0.
    fSamplePositions.Append(fLocation);
    fSampleParameters.Append(t0);
}

void TKRCurveData::MeasureSegment(const TKRCurveData& next)
{
    fCumulativeLengths.SetCount(0);
    fSegmentLength = 0;
    fDistanceScale = 1;
    const uint32_t count = fSamplePositions.GetCount();
    for (uint32_t i = 1; i < count; ++i) {
        fSegmentLength += fSamplePositions[i].Distance(fSamplePositions[i - 1]);
        // Entry i is the distance to sample i + 1, so there is one entry fewer than samples.
        // Samples at x = 0, 3, 7 with next at 12 give the entries 3 and 7 and the length 12.
        fCumulativeLengths.Append(fSegmentLength);
    }
    // The stretch from the last sample to next counts in the segment length but gets no entry,
    // which is why ParameterAtDistance treats it apart.
    if (count > 0)
        fSegmentLength += next.fLocation.Distance(fSamplePositions[count - 1]);
}

// A segment of length 0 evaluates every sample at parameter 0.
void TKRCurveData::ComputeSampleNormals(const TKRCurveData& next, const TKRCurveData* previous)
{
    fSampleNormals.SetCount(0);
    TKRVector3f carried = TKRVector3f::kZero;
    const uint32_t count = fSamplePositions.GetCount();
    // A segment with a single sample is flat, so it gets one zero normal.
    if (count < 2) {
        fSampleNormals.Append(TKRVector3f::kZero);
        return;
    }
    float walked = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            walked += fSamplePositions[i].Distance(fSamplePositions[i - 1]);
        // The fraction of the measured length walked so far serves as the parameter, so
        // MeasureSegment has to have run on these samples.
        const float t = fSegmentLength != 0 ? walked / fSegmentLength : 0.0f;
        TKRVector3f a = NormalAcceleration(t, next);
        if (i == 0) {
            if (previous != nullptr) {
                carried = previous->NormalAcceleration(1.0f, *this);
                const uint32_t stored = previous->fSampleNormals.GetCount();
                // Turned to the side of the last normal stored for the previous segment, so that
                // the averaging at the join does not mix opposite sides. This reads the previous
                // point's cache, so that point should be prepared first.
                if (stored > 0 && carried.Dot(previous->fSampleNormals[stored - 1]) < 0)
                    carried.Negate();
            }
            a = Sum(a, carried) / 2.0f;
        }
        fSampleNormals.Append(a);
        carried = a;
    }
}

void TKRCurveData::PrepareSegment(const TKRCurveData& next, const TKRCurveData* previous)
{
    // The order matters: lengths are measured over the new samples, and the normals need both
    // samples and segment length.
    SampleSegment(next, 0, 0.0f, 1.0f);
    MeasureSegment(next);
    ComputeSampleNormals(next, previous);
}

// Coincident bracket positions give the estimate 0. A point whose samples were copied
// without their lengths and parameters brackets the whole segment.
float TKRCurveData::ParameterAtDistance(float d, const TKRCurveData& next) const
{
    const uint32_t lengths = fCumulativeLengths.GetCount();
    const uint32_t parameters = fSampleParameters.GetCount();
    const uint32_t positions = fSamplePositions.GetCount();
    float previous = 0;
    bool found = false;
    uint32_t i = 0;
    for (; i < lengths; ++i) {
        // Finds the piece between samples i and i + 1, with previous the distance to sample i.
        // With entries 3 and 7, d = 5 stops at i = 1 with 2 left to go; d = 9 passes both and
        // falls to the stretch after the last sample.
        if (fCumulativeLengths[i] >= d && previous <= d) {
            found = i + 1 < parameters && i + 1 < positions;
            break;
        }
        previous = fCumulativeLengths[i];
    }
    float lo, hi;
    TKRVector3f from, to;
    if (found) {
        lo = fSampleParameters[i];
        hi = fSampleParameters[i + 1];
        from = fSamplePositions[i];
        to = fSamplePositions[i + 1];
    } else {
        lo = parameters > 0 ? fSampleParameters[parameters - 1] : 0.0f;
        hi = 1.0f;
        from = positions > 0 ? fSamplePositions[positions - 1] : fLocation;
        to = next.fLocation;
    }
    const float remaining = d - previous;
    const float chord = from.Distance(to);
    float mid = lo;
    for (int32_t step = 1; step <= kMaxDistanceSteps; ++step) {
        mid = (lo + hi) * 0.5f;
        const TKRVector3f p = PositionAt(mid, next);
        const float da = p.Distance(from), db = p.Distance(to);
        const float sum = da + db;
        // Approximates the distance walked within the piece by sharing its chord in the ratio of
        // the distances to both ends: chord 4 with da = 1 and db = 3 gives 1. This avoids
        // measuring the arc at each step.
        const float estimate = sum != 0 ? da * chord / sum : 0.0f;
        // Leaving before the bracket is narrowed again keeps mid at the centre of the last one.
        if (hi - lo < kDistanceParameterTolerance || step == kMaxDistanceSteps)
            break;
        if (remaining < estimate)
            hi = mid;
        else
            lo = mid;
    }
    return mid;
}

// ---- up vectors

TKRVector3f TKRCurveData::UpVectorAt(float t, const TKRCurveData& next) const
{
    // The up vectors at the four places of the control polygon.
    const TKRVector3f* ups[] = {&fUp[3], &fUp[2], &next.fUp[1], &next.fUp[0]};
    int32_t third = 0;
    float start = 0;
    if (t >= kTwoThirds) {
        third = 2;
        start = kTwoThirds;
    } else if (t >= kOneThird) {
        third = 1;
        start = kOneThird;
    }
    // Rescales the third to 0..1: t = 0.5 lies in the middle third at about 0.5, so the up vectors
    // of the two handles count equally.
    const float local = (t - start) * 3.0f;
    const TKRVector3f tangent = Velocity(t, &next);
    const TKRVector3f position = PositionAt(t, next);
    TKRVector3f from, to;
    // Both ends are made perpendicular to the same tangent before blending, so their mix is
    // perpendicular to it too.
    KRProjectDirection(from, tangent, position, *ups[third]);
    KRProjectDirection(to, tangent, position, *ups[third + 1]);
    TKRVector3f mix = Sum(from * (1 - local), to * local);
    // The result is not a unit vector: two equal unit directions blend to length 0.5.
    mix *= 0.5f;
    return mix;
}

void TKRCurveData::ComputeUpVectors(const TKRCurveData* next, const TKRCurveData* previous, bool)
{
    const TKRVector3f incoming = Velocity(0, nullptr);
    const TKRVector3f outgoing = next != nullptr ? Velocity(0, next) : incoming;
    // Handle tangents are taken on the curve at one and two thirds, the places UpVectorAt assigns
    // to the handles; without a neighbour, the tangent at the point stands in.
    const TKRVector3f atPrevHandle =
        previous != nullptr ? previous->Velocity(kTwoThirds, this) : incoming;
    const TKRVector3f atNextHandle = next != nullptr ? Velocity(kOneThird, next) : outgoing;

    TKRVector3f tangent = next != nullptr ? outgoing : incoming;
    // The cross product of the unit tangent with z has the sine of their angle as its length. When
    // that is nearly 0, projecting z across the tangent would leave almost nothing to normalise,
    // hence the other axis.
    const bool vertical =
        tangent.Normalize(0.0f) && Cross(tangent, TKRVector3f::kUnitZ).Length() <= kTinyLength;
    const TKRVector3f& reference = vertical ? TKRVector3f::kUnitX : TKRVector3f::kUnitZ;

    KRProjectDirection(fUp[0], incoming, fLocation, reference);
    KRProjectDirection(fUp[1], atPrevHandle, GetPrevControl(), reference);
    KRProjectDirection(fUp[2], atNextHandle, GetNextControl(), reference);
    KRProjectDirection(fUp[3], outgoing, fLocation, reference);
}

// ---- token form

int32_t TKRCurveData::WriteTokens(TKRiostream& stream) const
{
    // Writes just the three entries: the braces ReadTokens wants around them, the key and the kind
    // are not written here.
    KRWriteVector3Token(stream, KRCurveLocationKey, fLocation);
    if (stream.Failed())
        return KRErrFailed;
    WriteHandle(stream, KRCurvePrevKey, fPrevDirection, fPrevLength);
    if (stream.Failed())
        return KRErrFailed;
    WriteHandle(stream, KRCurveNextKey, fNextDirection, fNextLength);
    if (stream.Failed())
        return KRErrFailed;
    return 0;
}

// Entries take effect as they are read, so an error raised inside the block leaves the earlier
// ones in place.
int32_t TKRCurveData::ReadTokens(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    const TKRTokenRead first = KRReadTokenWithKind(stream, token, false);
    if (first.result != 0 || first.kind != TKRTokenKind::BeginBlock)
        return 1;
    bool havePrevControl = false, haveNextControl = false;
    TKRVector3f prevControl, nextControl;
    for (;;) {
        const TKRTokenRead read = KRReadTokenWithKind(stream, token, false);
        if (read.result != 0)
            throw TKRException(read.result);
        if (read.kind == TKRTokenKind::BeginBlock)
            KRThrowTokenFormatError();
        if (read.kind == TKRTokenKind::EndBlock)
            break;
        float values[4] = {};
        switch (KRKeyFromString(token)) {
        case KRCurveLocationKey:
            ReadPointValue(stream, [&] { KRReadFloatArrayToken(stream, 3, values); });
            fLocation.Set(values[0], values[1], values[2]);
            break;
        case KRCurvePrevKey:
            ReadPointValue(stream, [&] { KRReadFloatArrayToken(stream, 4, values); });
            // The setters apply the coupling of the point's current kind. On a smooth point, the
            // later of 'prev' and 'next' therefore sets both directions.
            SetPrevDirection(TKRVector3f(values[0], values[1], values[2]));
            SetPrevLength(values[3]);
            break;
        case KRCurveNextKey:
            ReadPointValue(stream, [&] { KRReadFloatArrayToken(stream, 4, values); });
            SetNextDirection(TKRVector3f(values[0], values[1], values[2]));
            SetNextLength(values[3]);
            break;
        case KRCurvePrevControlKey:
            ReadPointValue(stream, [&] { KRReadVector3Token(stream, prevControl); });
            havePrevControl = true;
            break;
        case KRCurveNextControlKey:
            ReadPointValue(stream, [&] { KRReadVector3Token(stream, nextControl); });
            haveNextControl = true;
            break;
        default:
            KRSkipTokenValue(stream);
            break;
        }
        // Absolute control points stay where they were given, whatever follows them.
        if (havePrevControl)
            SetPrevControl(prevControl);
        // Applied again after each entry because handles are relative to the location. With 'loca'
        // at 0 and 'nctl' at x = 3 the length is 3; a later 'loca' at x = 1 makes it 2 and the
        // control stays at 3. Coming second, 'nctl' decides the shared direction of a smooth
        // point.
        if (haveNextControl)
            SetNextControl(nextControl);
    }
    return 0;
}
