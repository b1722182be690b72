// The per-channel steps the float colour types share.
#pragma once

#include <cmath>
#include <cstdint>

namespace krcolor {

inline bool ChannelEquals(float a, float b, float tolerance)
{
    return tolerance == 0.0f ? a == b : std::fabs(a - b) <= tolerance;
}

inline bool InUnitRange(float c) { return c >= 0.0f && c <= 1.0f; }

inline float Clamped(float c) { return c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c; }

// 255 × c truncated toward zero; outside 0..1 the integer's low eight bits.
inline uint8_t ByteOf(float c) { return static_cast<uint8_t>(static_cast<int32_t>(255.0f * c)); }

inline float LerpChannel(float a, float b, float t) { return a + (b - a) * t; }

// a with b and c with d by weights[0], then the two results by weights[1], for any type
// with a Lerp (a, b, t) that sets it.
template <class T>
void TwoWayLerp(T& out, const float weights[2], const T& a, const T& b, const T& c, const T& d)
{
    T first, second;
    first.Lerp(a, b, weights[0]);
    second.Lerp(c, d, weights[0]);
    out.Lerp(first, second, weights[1]);
}

} // namespace krcolor
