// Copies of small runs of floats, and the second half of a pair record.
#pragma once

#include <cstdint>
#include <cstring>

inline float* KRCopyFloat3(const float* source, float* destination)
{
    std::memcpy(destination, source, 3 * sizeof(float));
    return destination;
}

inline float* KRCopyFloat5(const float* source, float* destination)
{
    std::memcpy(destination, source, 5 * sizeof(float));
    return destination;
}

// The second half of a pair record starts after its first two 32-bit words.
inline void* KRGetSecondHalf(void* pair) { return static_cast<uint8_t*>(pair) + 8; }
