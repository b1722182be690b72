// The library's colour constants. Samples are signed 2.14 fixed point: full intensity
// is 16384, half intensity 8192 and zero 0; each constant is its fraction of full
// intensity rounded to the nearest integer.
#pragma once

#include <cstdint>

namespace krcolorconstants {

// num / den of full intensity, rounded half away from zero.
constexpr int16_t Fraction(int32_t num, int32_t den)
{
    const int64_t scaled = int64_t(num) * 16384 * 2 / den;
    return static_cast<int16_t>(scaled >= 0 ? (scaled + 1) / 2 : -((-scaled + 1) / 2));
}

} // namespace krcolorconstants

constexpr int16_t kKRColorMinimum = krcolorconstants::Fraction(-2, 1);
constexpr int16_t kKRColorZero = 0;
constexpr int16_t kKRColorTwelfth = krcolorconstants::Fraction(1, 12);
constexpr int16_t kKRColorSixth = krcolorconstants::Fraction(1, 6);
constexpr int16_t kKRColorQuarter = krcolorconstants::Fraction(1, 4);
constexpr int16_t kKRColorThird = krcolorconstants::Fraction(1, 3);
constexpr int16_t kKRColorHalf = krcolorconstants::Fraction(1, 2);
constexpr int16_t kKRColorTwoThirds = krcolorconstants::Fraction(2, 3);
constexpr int16_t kKRColorThreeQuarters = krcolorconstants::Fraction(3, 4);
constexpr int16_t kKRColorOne = krcolorconstants::Fraction(1, 1);
