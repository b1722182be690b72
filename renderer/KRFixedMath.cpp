/*
 * Turns floating-point values into 16.16 fixed point or 16-bit integers, and multiplies, divides
 * and takes roots in fixed point. KRRoundToFixed is the shared core: the 16.16 divisions, the
 * rounding through FixedFloor and KRVectorLength256 all rest on it. The plain floor and ceiling go
 * through Truncated instead, then step by one where truncation went the wrong way. The functions
 * here keep no state of their own.
 */
#include "KRFixedMath.h"

#include <cmath>
#include <cstring>

#include "KRFastSqrt.h"

namespace {

constexpr double kFixedRoundingBias = 103079215104.0; // 1.5 x 2^36
constexpr double kSqrtThreshold = 1e-38;

double FastSqrt(double x) { return KRFastSqrt(x, kSqrtThreshold, 0.5f, 3.0f); }

// Truncation toward zero; INT32_MIN where the value does not fit, as the processor's
// conversion answers.
int32_t Truncated(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// value >> 16 of the rounded 16.16 form, moved by one where the rounding crossed a
// whole number.
int32_t FixedFloor(float v)
{
    int32_t n = KRRoundToFixed(v) >> 16;
    // A value just under a whole number can round up to it: 0.999999 becomes 0x10000 and n = 1,
    // which this takes back to 0.
    if (static_cast<double>(n) > v)
        --n;
    return n;
}

} // namespace

int32_t KRRoundToFixed(double units)
{
    // Near 1.5 x 2^36 the last mantissa bit of a double is worth 2^-16, so the addition itself
    // rounds to 16.16 and the low 32 bits are the answer: 1.5 gives 0x18000. The extra half lets
    // negative values borrow without changing the exponent. Results beyond 32 bits wrap.
    const double biased = units + kFixedRoundingBias;
    uint64_t bits;
    std::memcpy(&bits, &biased, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

int32_t KRFixedDiv(int32_t a, int32_t b)
{
    return KRRoundToFixed(static_cast<double>(a) / static_cast<double>(b));
}

int32_t KRFixedRatio16(int16_t a, int16_t b) { return KRFixedDiv(a, b); }

int32_t KRFixedMul30(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<int64_t>(a) * b / (int64_t(1) << 30));
}

int32_t KRFixedDiv30(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(a) * (int64_t(1) << 30) / b);
}

int32_t KRFixedSqrt30(int32_t a)
{
    // The root of a value scaled by 2^30 is scaled by 2^15, so another 2^15 restores the format:
    // 0x40000000 (1.0) gives 32768 * 32768, again 1.0. The input is read as unsigned.
    return static_cast<int32_t>(std::sqrt(static_cast<double>(static_cast<uint32_t>(a))) * 32768.0);
}

int16_t KRFloorShort(float v)
{
    int32_t n = Truncated(v);
    if (static_cast<double>(n) > v)
        --n;
    return static_cast<int16_t>(n);
}

int16_t KRCeilShort(float v)
{
    int32_t n = Truncated(v);
    if (static_cast<double>(n) < v)
        ++n;
    return static_cast<int16_t>(n);
}

int16_t KRFloorShortFixed(float v) { return static_cast<int16_t>(FixedFloor(v)); }

int16_t KRCeilShortFixed(float v)
{
    const uint32_t fixed = static_cast<uint32_t>(KRRoundToFixed(v));
    int32_t n = static_cast<int32_t>(fixed + 0xFFFFu) >> 16;
    if (static_cast<double>(n) < v)
        ++n;
    return static_cast<int16_t>(n);
}

int16_t KRRoundShort(float v) { return static_cast<int16_t>(FixedFloor(v + 0.5f)); }

int16_t KRRoundShortFixed(float v) { return KRRoundShort(v); }

int32_t KRVectorLength(int32_t x, int32_t y)
{
    const double dx = x;
    const double dy = y;
    return Truncated(FastSqrt(dx * dx + dy * dy));
}

int32_t KRVectorLength256(int32_t x, int32_t y)
{
    const double dx = x;
    const double dy = y;
    // The result is 256 times the length in 16.16, so lengths must stay below 128 to fit.
    return KRRoundToFixed(FastSqrt(dx * dx + dy * dy) * 256.0);
}

double KRInverseSqrtRefined(double x) { return KRFastInvSqrt(x, 0.0, 0.5f, 3.0f); }

int32_t KRRendererConstant32() { return 32; }
