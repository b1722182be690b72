// The library's colour constants. Samples are signed 2.14 fixed point: full intensity
// is 16384, half intensity 8192 and zero 0; white, grey and black are built from them
// wherever the library needs one.
#pragma once

#include <cstdint>

constexpr int16_t kKRColorOne = 16384;
constexpr int16_t kKRColorHalf = 8192;
constexpr int16_t kKRColorZero = 0;
