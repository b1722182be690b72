// The four-float colour of the gradient code, components in the order red, green, blue,
// alpha.
#pragma once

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
};
