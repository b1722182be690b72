/*
 * Converts between degrees and sine-cosine pairs, scales by powers of two, interpolates with
 * Catmull-Rom cubics and composes plane rotations. TKRAngle composes by the addition formulas on
 * its stored pair, so trigonometric functions are needed only when degrees go in or come out. The
 * compound product and the difference carry turn counts on; the results of the other operators
 * start at zero turns.
 */
#include "KRAngle.h"

#include <cmath>

namespace {

constexpr int32_t kTableLow = -32;
constexpr int32_t kTableHigh = 32;

// Zero-initialised before any dynamic initialiser runs, so the flag tells whether the
// table is ready whatever order the initialisers run in.
float g_powersOfTwo[kTableHigh - kTableLow + 1];
int32_t g_powersOfTwoBuilt;

// The value itself is not read; initialising it is what runs the builder during start-up.
const int32_t g_powersOfTwoAtStartUp = KRBuildPowerOfTwoTable();

float Clamped(float v, float low, float high)
{
    if (v < low)
        return low;
    if (v > high)
        return high;
    return v;
}

} // namespace

int32_t KRBuildPowerOfTwoTable()
{
    for (int32_t n = kTableLow; n <= kTableHigh; ++n)
        g_powersOfTwo[n - kTableLow] = static_cast<float>(std::pow(2.0, n));
    g_powersOfTwoBuilt = 1;
    return 1;
}

float KRScaleByPowerOfTwo(float x, int16_t n)
{
    if (n >= kTableLow && n <= kTableHigh) {
        if (g_powersOfTwoBuilt == 0)
            KRBuildPowerOfTwoTable();
        return g_powersOfTwo[n - kTableLow] * x;
    }
    // The product is formed in double, so a power beyond float range can still give a float
    // result: 2^-20 scaled by n = 140 gives 2^120.
    return static_cast<float>(std::pow(2.0, static_cast<int32_t>(n)) * x);
}

void KRAtan2Degrees(float y, float x, float* out)
{
    const float radians = static_cast<float>(std::atan2(static_cast<double>(y), x));
    *out = radians * KRDegreesPerRadian;
}

void KRSinCosDegrees(float degrees, float* sine, float* cosine)
{
    const float r = degrees * KRRadiansPerDegreeF;
    *sine = static_cast<float>(std::sin(static_cast<double>(r)));
    *cosine = static_cast<float>(std::cos(static_cast<double>(r)));
}

float KRCatmullRom4(float u, float p0, float p1, float p2, float p3)
{
    const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
    const float b = 1.0f * p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c = -0.5f * p0 + 0.5f * p2;
    const float d = p1;
    // At u = 0 only d = p1 remains. At u = 1 the coefficients of p0, p1 and p3 sum to zero and
    // that of p2 to one.
    return ((a * u + b) * u + c) * u + d;
}

float KRCatmullRomCurve(float t, int32_t count, const float* values)
{
    if (count < 4)
        return t;
    t = Clamped(t, 0.0f, 1.0f);
    const int32_t segments = count - 3;
    const float scaled = t * static_cast<float>(segments);
    int32_t i = static_cast<int32_t>(scaled);
    // Six values make 3 segments, so t = 0.5 gives 1.5, hence i = 1 and u = 0.5. At t = 1 the
    // index would be 3 and the read would pass the array; i = 2 with u = 1 reaches the same end
    // point.
    if (i >= segments)
        i = segments - 1;
    const float u = scaled - static_cast<float>(i);
    return KRCatmullRom4(u, values[i], values[i + 1], values[i + 2], values[i + 3]);
}

void TKRAngle::SetDegrees(float degrees)
{
    float sine = 0;
    float cosine = 0;
    KRSinCosDegrees(degrees, &sine, &cosine);
    SetSinCos(sine, cosine);
}

// Whole turns in 64 bits: no count of turns wraps.
float TKRAngle::GetDegrees() const
{
    float degrees = 0;
    KRAtan2Degrees(fSine, fCosine, &degrees);
    return degrees + static_cast<float>(static_cast<int64_t>(fTurns) * 360);
}

TKRAngle& TKRAngle::operator*=(const TKRAngle& other)
{
    const float c1 = fCosine, s1 = fSine, c2 = other.fCosine, s2 = other.fSine;
    const float nc = c1 * c2 - s1 * s2;
    const float ns = c1 * s2 + s1 * c2;
    // Two angles in the upper half plane whose sum has a negative sine have passed 180°: 120° +
    // 120° gives the pair of -120° and one turn more, 240° in all. Sines of opposite sign cannot
    // pass it.
    if (s1 >= 0 && s2 >= 0 && ns < 0)
        ++fTurns;
    else if (s1 < 0 && s2 < 0 && ns >= 0)
        --fTurns;
    fCosine = nc;
    fSine = ns;
    return *this;
}

TKRAngle TKRAngle::operator*(const TKRAngle& other) const
{
    TKRAngle result;
    TimesInto(other, result);
    return result;
}

void TKRAngle::TimesInto(const TKRAngle& other, TKRAngle& out) const
{
    const float c1 = fCosine, s1 = fSine, c2 = other.fCosine, s2 = other.fSine;
    // The four locals let out be either operand.
    out.fCosine = c1 * c2 - s1 * s2;
    out.fSine = c1 * s2 + s1 * c2;
}

TKRAngle TKRAngle::Negated() const { return TKRAngle(fCosine, -fSine, 0); }

TKRAngle TKRAngle::Doubled() const
{
    return TKRAngle(fCosine * fCosine - fSine * fSine, 2 * fSine * fCosine, 0);
}

TKRAngle TKRAngle::Halved() const
{
    // Rounding can push a cosine slightly past ±1, which would put a negative number under a
    // square root. The half angle takes its sign from the sine: (0, -1), which is -90°, becomes
    // -45°.
    const float c = Clamped(fCosine, -1.0f, 1.0f);
    const float sh = Clamped(std::sqrt((1 - c) * 0.5f), -1.0f, 1.0f);
    const float ch = Clamped(std::sqrt((c + 1) * 0.5f), -1.0f, 1.0f);
    return TKRAngle(ch, fSine >= 0 ? sh : -sh, 0);
}

TKRAngle TKRAngle::Normalized() const
{
    if (fSine == 0 && fCosine == 0)
        return TKRAngle();
    const float length = std::sqrt(fSine * fSine + fCosine * fCosine);
    if (length == 0) {
        // Squares too small for a float: the direction is still there in double.
        const double wide =
            std::sqrt(static_cast<double>(fSine) * fSine + static_cast<double>(fCosine) * fCosine);
        return TKRAngle(static_cast<float>(fCosine / wide), static_cast<float>(fSine / wide), 0);
    }
    return TKRAngle(fCosine / length, fSine / length, 0);
}

TKRAngle operator-(const TKRAngle& a, const TKRAngle& b)
{
    return TKRAngle(a.Cosine() * b.Cosine() + a.Sine() * b.Sine(),
                    a.Sine() * b.Cosine() - a.Cosine() * b.Sine(), a.Turns() - b.Turns());
}
