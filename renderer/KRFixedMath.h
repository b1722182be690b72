// 16.16 fixed-point arithmetic (0x10000 = 1.0) and the float-to-integer roundings of
// the renderer. Products of two 16.16 values are formed in 64 bits and truncated toward
// zero; "rounded" conversions go to nearest, ties to even.
#pragma once

#include <cstdint>

constexpr int32_t KRFixedOne = 0x10000;

// trunc(a b / 65536): the 16.16 product.
inline int32_t KRFixedMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<int64_t>(a) * b / 65536);
}

// A value in units as 16.16, rounded to nearest: the low 32 bits of the value plus
// 1.5 x 2^36 as a double, whose last mantissa bit is then worth 2^-16. Exact where the
// result fits 32 bits; beyond that it wraps (up to about 2^35 units).
int32_t KRRoundToFixed(double units);

// a / b x 65536, rounded: the 16.16 quotient of two values of equal scale.
int32_t KRFixedDiv(int32_t a, int32_t b);
int32_t KRFixedRatio16(int16_t a, int16_t b);
// The 2.30 product, quotient (0 for b = 0) and square root.
int32_t KRFixedMul30(int32_t a, int32_t b);
int32_t KRFixedDiv30(int32_t a, int32_t b);
int32_t KRFixedSqrt30(int32_t a);

// Float to signed 16-bit: floor, ceiling and floor of the value plus one half. The
// plain floor and ceiling truncate and correct; the other four go through a rounded
// 16.16 conversion and correct, so both rounding forms agree.
int16_t KRFloorShort(float v);
int16_t KRCeilShort(float v);
int16_t KRFloorShortFixed(float v);
int16_t KRCeilShortFixed(float v);
int16_t KRRoundShort(float v);
int16_t KRRoundShortFixed(float v);

// trunc(sqrt(x x + y y)), x and y taken as plain integers (16.16 in, 16.16 out).
int32_t KRVectorLength(int32_t x, int32_t y);
// sqrt(x x + y y) x 256 as a rounded 16.16 value.
int32_t KRVectorLength256(int32_t x, int32_t y);
// About 1 / sqrt(x) for x > 0.
double KRInverseSqrtRefined(double x);
int32_t KRRendererConstant32();
