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

} // namespace krcolor
