// Degree arc tangents and sines, scaling by powers of two, Catmull-Rom interpolation,
// and TKRAngle: a plane rotation kept as its cosine and sine with a count of whole
// turns, so that angles beyond ±180° survive composition.
#pragma once

#include <cstdint>

constexpr float KRDegreesPerRadian = 57.29578f;
constexpr float KRRadiansPerDegreeF = 0.017453292f;

// x 2^n: a table read for -32 <= n <= 32, the power function beyond.
float KRScaleByPowerOfTwo(float x, int16_t n);
// Fills the table of 2^-32 ... 2^32 and answers 1. Runs during static initialisation;
// KRScaleByPowerOfTwo also builds the table when an earlier initialiser calls it first.
int32_t KRBuildPowerOfTwoTable();

// atan2 (y, x) in degrees, (-180, 180], each step rounded to float.
void KRAtan2Degrees(float y, float x, float* out);
void KRSinCosDegrees(float degrees, float* sine, float* cosine);

// The Catmull-Rom spline between p1 (u = 0) and p2 (u = 1); u is not clamped.
float KRCatmullRom4(float u, float p0, float p1, float p2, float p3);
// The curve through values[1] ... values[count - 2] as t runs over [0, 1] (t clamped);
// with fewer than four values the identity: t itself.
float KRCatmullRomCurve(float t, int32_t count, const float* values);

class TKRAngle {
public:
    TKRAngle() = default;
    TKRAngle(float cosine, float sine, int32_t turns) : fCosine(cosine), fSine(sine), fTurns(turns)
    {
    }

    void SetSinCos(float sine, float cosine)
    {
        fSine = sine;
        fCosine = cosine;
    }
    void GetSinCos(float* sine, float* cosine) const
    {
        *sine = fSine;
        *cosine = fCosine;
    }
    void SetDegrees(float degrees);
    float GetDegrees() const;

    float Cosine() const { return fCosine; }
    float Sine() const { return fSine; }
    int32_t Turns() const { return fTurns; }

    // Rotates by other and counts a turn when the sum passes ±180°; other's own turns
    // are not added.
    TKRAngle& operator*=(const TKRAngle& other);
    // The sum within one turn (turns 0).
    TKRAngle operator*(const TKRAngle& other) const;
    // The same pair into out's cosine and sine; out's turns stay.
    void TimesInto(const TKRAngle& other, TKRAngle& out) const;

    TKRAngle Negated() const;
    TKRAngle Doubled() const;
    // In (-90°, 90°] for an angle in (-180°, 180°].
    TKRAngle Halved() const;
    // Back to a unit pair; the zero pair gives the zero angle (1, 0).
    TKRAngle Normalized() const;

private:
    float fCosine = 1.0f;
    float fSine = 0.0f;
    int32_t fTurns = 0;
};

// a - b, turns subtracted too.
TKRAngle operator-(const TKRAngle& a, const TKRAngle& b);
