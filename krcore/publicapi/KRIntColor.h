// Four signed integer channels, all treated alike.
#pragma once

#include <cstdint>

struct TKRIntColor {
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t alpha;

    // Each channel a × (1 − t) + b × t, rounded half up by truncating after adding 0.5.
    void Lerp(const TKRIntColor& a, const TKRIntColor& b, float t);
    void Bilerp(const float weights[2], const TKRIntColor& a, const TKRIntColor& b,
                const TKRIntColor& c, const TKRIntColor& d);
};
