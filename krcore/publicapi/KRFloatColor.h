// The four-float colour of the gradient code, components in the order red, green, blue,
// alpha.
#pragma once

struct TKRPixel32;

struct TKRFloatColor {
    float red;
    float green;
    float blue;
    float alpha;

    TKRFloatColor() = default;
    TKRFloatColor(const TKRFloatColor&) = default;
    TKRFloatColor& operator=(const TKRFloatColor& source)
    {
        red = source.red;
        green = source.green;
        blue = source.blue;
        alpha = source.alpha;
        return *this;
    }
    // All four components, alpha included.
    void Scale(float factor)
    {
        red *= factor;
        green *= factor;
        blue *= factor;
        alpha *= factor;
    }

    // Each channel a + (b − a) × t; t is not limited.
    void Lerp(const TKRFloatColor& a, const TKRFloatColor& b, float t);
    // a with b and c with d by weights[0], then the two results by weights[1].
    void Bilerp(const float weights[2], const TKRFloatColor& a, const TKRFloatColor& b,
                const TKRFloatColor& c, const TKRFloatColor& d);
    // A tolerance of exactly 0 asks for equal channels, any other for channels at most
    // that far apart.
    bool Equals(const TKRFloatColor& other, float tolerance) const;
    bool IsInUnitRange() const;
    void Clamp();
    // 255 × each channel, truncated, of a clamped copy.
    void ToPixel(TKRPixel32& out) const;
    // For channels already in 0..1; others keep the low eight bits of the integer.
    void ToPixelUnclamped(TKRPixel32& out) const;
};
