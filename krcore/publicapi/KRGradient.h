// Colour gradients: stops of a colour and a position along the gradient, kept by value
// in a class array.
#pragma once

#include "KRClassArray.h"
#include "KRFloatColor.h"

struct TKRGradientStop {
    TKRFloatColor colour;
    float position;

    // The colour is not part of a stop's default; it is set to zero so that it is never
    // read unset.
    TKRGradientStop() : colour{0.0f, 0.0f, 0.0f, 0.0f}, position(0.0f) {}
    TKRGradientStop(const TKRFloatColor& c, float p) : colour(c), position(p) {}
    TKRGradientStop(const TKRGradientStop&) = default;
    TKRGradientStop& operator=(const TKRGradientStop& source)
    {
        colour = source.colour;
        position = source.position;
        return *this;
    }
};

class TKRGradient {
public:
    // Without the empty flag: dark blue at 0.0 to light cyan at 1.0.
    explicit TKRGradient(bool empty);

    uint32_t GetStopCount() const { return fStops.GetCount(); }
    // Stop n into out; false (out unchanged) for an n outside the stops.
    bool GetStop(uint32_t n, TKRGradientStop& out) const;
    TKRClassArray<TKRGradientStop>& GetStops() { return fStops; }

private:
    TKRClassArray<TKRGradientStop> fStops;
};
