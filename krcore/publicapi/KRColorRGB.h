// A colour of three floating-point channels from 0 to 1.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"

struct TKRFloatColor;
struct TKRPixel32;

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

    // Each channel a + (b − a) × t; t is not limited.
    void Lerp(const TKRColorRGB& a, const TKRColorRGB& b, float t);
    // a with b and c with d by weights[0], then the two results by weights[1].
    void Bilerp(const float weights[2], const TKRColorRGB& a, const TKRColorRGB& b,
                const TKRColorRGB& c, const TKRColorRGB& d);
    // A tolerance of exactly 0 asks for equal channels, any other for channels at most
    // that far apart.
    bool Equals(const TKRColorRGB& other, float tolerance) const;
    bool IsInUnitRange() const;
    void Clamp();
    // 255 × each channel, truncated, of a clamped copy; the alpha byte as given.
    void ToPixel(TKRPixel32& out, uint8_t alpha) const;
    // For channels already in 0..1; others keep the low eight bits of the integer.
    void ToPixelUnclamped(TKRPixel32& out, uint8_t alpha) const;
    void ToFloatColor(TKRFloatColor& out, float alpha) const;

    // Hue, lightness and saturation, each 0..1; a grey has hue and saturation 0.
    void ToHSL(float& hue, float& lightness, float& saturation) const;
    void SetHSL(float hue, float lightness, float saturation);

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
