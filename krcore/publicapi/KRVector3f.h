// The three-float vector: the inline members the part code and curve geometry call.
#pragma once

#include <cmath>

struct TKRVector3f {
    float x;
    float y;
    float z;

    // Kept in double precision, not rounded to float.
    double GetSquaredLength() const
    {
        const double dx = x;
        const double dy = y;
        const double dz = z;
        return (dx * dx + dy * dy) + dz * dz;
    }

    TKRVector3f& operator*=(const float& factor)
    {
        x = x * factor;
        y = y * factor;
        z = z * factor;
        return *this;
    }

    // Scales by the rounded reciprocal of the rounded length; results depend on that
    // order of rounding.
    bool Normalize(const float& epsilon)
    {
        const float length = static_cast<float>(std::sqrt(GetSquaredLength()));
        if (!(length > epsilon))
            return false;
        const float factor = 1.0f / length;
        *this *= factor;
        return true;
    }
};
