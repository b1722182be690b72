// A colour of three floating-point channels from 0 to 1.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"

struct TKRColorRGB {
    float red;
    float green;
    float blue;

    // Each channel times 65535 (white's channel), truncated; kept to 0..65535, so that a
    // channel outside 0..1 (or not a number) cannot overflow the 16 bits.
    TKRColorRGB16& ToRGB16(TKRColorRGB16& out) const
    {
        out.red = ToChannel16(red);
        out.green = ToChannel16(green);
        out.blue = ToChannel16(blue);
        return out;
    }
    void FromRGB16(const TKRColorRGB16& colour)
    {
        red = static_cast<float>(colour.red) / 65535.0f;
        green = static_cast<float>(colour.green) / 65535.0f;
        blue = static_cast<float>(colour.blue) / 65535.0f;
    }

    static uint16_t ToChannel16(float channel)
    {
        const float scaled = channel * 65535.0f;
        if (!(scaled > 0.0f))
            return 0;
        if (scaled >= 65535.0f)
            return 65535;
        return static_cast<uint16_t>(scaled);
    }
};
