// A piecewise cubic Bezier curve: an ordered list of points it owns. Used as a function
// curve y = f(x) in the plane z = 0 (points ordered by x) and as a path along which
// distances are measured (points ordered by key). Each point caches samples of the
// segment that leaves it; PrepareSegments renews them after every change.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCurveData.h"

constexpr uint32_t KRCurveAlignmentKey = 0x616C676E; // 'algn'

class TKRCurve {
public:
    TKRCurve();
    TKRCurve(const TKRCurve&) = delete;
    TKRCurve& operator=(const TKRCurve&) = delete;
    ~TKRCurve();

    // Alignment 'algn', factor 0.5, linear flag 0 and no points.
    void Clear();
    void DeleteAllPoints();
    // The settings and independent copies of the other curve's points.
    void CopyFrom(const TKRCurve& other);
    void CopyPointsFrom(const TKRCurve& other);

    uint32_t GetAlignment() const { return fAlignment; }
    void SetAlignment(uint32_t code) { fAlignment = code; }
    float GetFactor() const { return fFactor; }
    void SetFactor(float factor) { fFactor = factor; }
    bool IsLinear() const { return fLinear != 0; }
    void SetLinear(bool linear) { fLinear = linear ? 1 : 0; }

    uint32_t CountPoints() const { return fPoints.GetCount(); }
    TKRCurveData* GetPoint(uint32_t i) const
    {
        return i < fPoints.GetCount() ? fPoints[i] : nullptr;
    }

    // A copy of the point goes in by key; a point with an equal key takes its values
    // instead. Answers the index of the point that holds them.
    int32_t InsertPoint(const TKRCurveData& point);
    // Takes the point out of the list and destroys it; false (nothing changed) for an
    // index outside the points. The neighbours' samples are the caller's to renew.
    bool RemovePointAt(uint32_t index);
    uint32_t CountSamples() const;
    // Samples every segment; the last point keeps no samples.
    void PrepareSegments();
    void ComputeUpVectors();

    // The segment whose keys enclose d and the parameter at distance d - a's key on it;
    // none found: a = the last point, b = none, the result 0.
    float FindSegmentAtKey(float d, TKRCurveData*& a, TKRCurveData*& b, int32_t& index) const;
    TKRVector3f PositionAtKey(float d) const;

    // The first pair of points whose x enclose x and the fraction of x between them (0
    // for points of equal x); none found: a = b = none, index -1, the result 0.
    float FindSegmentAtX(float x, TKRCurveData*& a, TKRCurveData*& b, int32_t& index) const;
    // The segment parameter at x: the fraction in linear mode, else by bisection to 0.001.
    float ParameterAtX(float x, TKRCurveData*& a, TKRCurveData*& b, int32_t& index) const;
    // y at x; outside the points' x range (or with fewer than two points) the y of the
    // nearer end point, 0 for an empty curve.
    float ValueAtX(float x) const;
    // A new point on the curve at x, the shape kept; answers its index, or -1 (nothing
    // changed) when x lies outside the points' x range.
    int32_t InsertPointAtX(float x);

private:
    TKRArray<TKRCurveData*> fPoints;
    uint32_t fAlignment = KRCurveAlignmentKey;
    float fFactor = 0.5f;
    uint8_t fLinear = 0;
};

// Walks the cached sample positions of a whole curve, then its last point.
class TKRCurveSampler {
public:
    explicit TKRCurveSampler(const TKRCurve& curve);

    bool IsValid() const { return fValid != 0; }
    TKRVector3f Current(float& distance) const;
    TKRVector3f Next(float& distance);

private:
    // The first point from index on that holds samples, made current; false when none.
    bool EnterPointFrom(uint32_t index);
    // The walk is over: the curve's last point is the final position.
    void Finish();

    const TKRCurve& fCurve;
    const TKRCurveData* fPoint = nullptr;
    uint32_t fPointIndex = 0;
    uint32_t fSampleIndex = 0;
    float fDistance = 0;
    TKRVector3f fPosition{0, 0, 0};
    uint8_t fValid = 0;
    uint8_t fDone = 0;
};
