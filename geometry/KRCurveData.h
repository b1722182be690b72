// One point of a piecewise cubic Bezier curve: a location, two handles (a unit
// direction and a length each) coupled by the point's kind, and a cache of samples of
// the segment that leaves the point. The segment from A to B has the control polygon
// A's location, A's outgoing control, B's incoming control, B's location; t runs from
// 0 at A to 1 at B.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRVector.h"
#include "KRiostream.h"

enum KRCurvePointKind : int32_t {
    kCornerPoint = 0,    // directions and lengths independent
    kSmoothPoint = 1,    // directions opposite, lengths independent
    kSymmetricPoint = 2, // directions opposite, lengths equal
    kLinearPoint = 3,    // both lengths 0 when chosen, no coupling afterwards
};

// Token keys of a point.
constexpr uint32_t KRCurveLocationKey = 0x6C6F6361;    // 'loca'
constexpr uint32_t KRCurvePrevKey = 0x70726576;        // 'prev'
constexpr uint32_t KRCurveNextKey = 0x6E657874;        // 'next'
constexpr uint32_t KRCurvePrevControlKey = 0x7063746C; // 'pctl'
constexpr uint32_t KRCurveNextControlKey = 0x6E63746C; // 'nctl'

class TKRCurveData {
public:
    TKRCurveData();
    TKRCurveData(const TKRCurveData&) = delete;
    TKRCurveData& operator=(const TKRCurveData&) = delete;
    ~TKRCurveData();

    // Key, location, segment length, kind, both handles, the sample positions and the
    // sample normals; not the lengths, parameters or up vectors.
    void CopyFrom(const TKRCurveData& other);
    // A new point (the caller owns it) that CopyFrom made like this one.
    TKRCurveData* Clone() const;

    float GetKey() const { return fKey; }
    void SetKey(float key) { fKey = key; }
    const TKRVector3f& GetLocation() const { return fLocation; }
    void SetLocation(const TKRVector3f& location) { fLocation = location; }
    int32_t GetKind() const { return fKind; }
    float GetSegmentLength() const { return fSegmentLength; }
    float GetDistanceScale() const { return fDistanceScale; }
    void SetDistanceScale(float scale) { fDistanceScale = scale; }
    const TKRVector3f& GetPrevDirection() const { return fPrevDirection; }
    const TKRVector3f& GetNextDirection() const { return fNextDirection; }
    float GetPrevLength() const { return fPrevLength; }
    float GetNextLength() const { return fNextLength; }
    const TKRValueArray<TKRVector3f>& GetSamplePositions() const { return fSamplePositions; }
    const TKRValueArray<float>& GetCumulativeLengths() const { return fCumulativeLengths; }
    const TKRValueArray<float>& GetSampleParameters() const { return fSampleParameters; }
    const TKRValueArray<TKRVector3f>& GetSampleNormals() const { return fSampleNormals; }
    // The up vectors, in the order of the control polygon: 0 at the point for the
    // incoming segment, 1 at the incoming handle, 2 at the outgoing handle, 3 at the
    // point for the outgoing segment.
    const TKRVector3f& GetUpVector(int32_t i) const { return fUp[i & 3]; }
    void ClearSamplePositions() { fSamplePositions.SetCount(0); }

    TKRVector3f GetPrevControl() const;
    TKRVector3f GetNextControl() const;

    // The direction is stored as given (callers normalise); a smooth or symmetric point
    // turns the other handle the opposite way.
    void SetNextDirection(const TKRVector3f& direction);
    void SetPrevDirection(const TKRVector3f& direction);
    // A symmetric point gives the other handle the same length.
    void SetNextLength(float length);
    void SetPrevLength(float length);
    // The handle ends at the point given; the location itself only sets the length to 0.
    void SetNextControl(const TKRVector3f& control);
    void SetPrevControl(const TKRVector3f& control);

    void MakeSmooth();
    void MakeSymmetric();
    void MakeCorner();
    void MakeLinear();
    void ToggleCorner();
    void ToggleSymmetric();

    // ---- the segment from this point to next

    TKRVector3f PositionAt(float t, const TKRCurveData& next) const;
    // The first derivative divided by 3; with no next point the incoming handle turned
    // round (location - incoming control).
    TKRVector3f Velocity(float t, const TKRCurveData* next) const;
    // The second derivative divided by 6.
    TKRVector3f Acceleration(float t, const TKRCurveData& next) const;
    // The acceleration without its part along the velocity.
    TKRVector3f NormalAcceleration(float t, const TKRCurveData& next) const;
    // 0 for handles along the chord; each handle adds 1 - cos of its angle to the chord.
    float SegmentBend(const TKRCurveData& next) const;
    // Fresh points left, middle and right describe the same curve as two segments.
    void SplitSegment(float t, const TKRCurveData& next, TKRCurveData& left, TKRCurveData& middle,
                      TKRCurveData& right) const;

    // Halves the segment until it is flat (bend below 0.005) or 11 levels deep: at most
    // 2048 samples, each the start of a flat piece with its parameter.
    void SampleSegment(const TKRCurveData& next, int32_t depth, float t0, float t1);
    // Segment length and cumulative lengths over the samples, to next's location.
    void MeasureSegment(const TKRCurveData& next);
    // The normal acceleration at each sample, the first averaged with the previous
    // segment's last (or halved when there is none).
    void ComputeSampleNormals(const TKRCurveData& next, const TKRCurveData* previous);
    void PrepareSegment(const TKRCurveData& next, const TKRCurveData* previous);
    // The parameter at arc distance d from this point, by bisection within the sample
    // bracket that holds d.
    float ParameterAtDistance(float d, const TKRCurveData& next) const;

    // The up vector at t, blended from the up vectors at the ends of the third of the
    // control polygon that t lies in, each made perpendicular to the tangent at t.
    TKRVector3f UpVectorAt(float t, const TKRCurveData& next) const;
    // Fills the four up vectors: the world z (the world x when the point's tangent is
    // nearly vertical) made perpendicular to the tangent at each of the four places.
    // Each point chooses on its own, so a closed path needs nothing further.
    void ComputeUpVectors(const TKRCurveData* next, const TKRCurveData* previous, bool closed);

    // ---- token form

    // 'loca', 'prev' and 'next'; 0, or KRErrFailed at the first entry the stream failed.
    int32_t WriteTokens(TKRiostream& stream) const;
    // A block "{" ... "}"; 1 (the point unchanged) when the first token is no "{".
    // Unknown keys are skipped; bad or cut values raise the token layer's errors.
    int32_t ReadTokens(TKRiostream& stream);

private:
    float fKey = 0;
    TKRVector3f fLocation{0, 0, 0};
    float fSegmentLength = 0;
    float fDistanceScale = 1;
    int32_t fKind = kSmoothPoint;
    TKRValueArray<TKRVector3f> fSamplePositions;
    TKRValueArray<float> fCumulativeLengths;
    TKRValueArray<float> fSampleParameters;
    TKRValueArray<TKRVector3f> fSampleNormals;
    TKRVector3f fUp[4];
    TKRVector3f fPrevDirection{-1, 0, 0};
    TKRVector3f fNextDirection{1, 0, 0};
    float fPrevLength = 1;
    float fNextLength = 1;
};
