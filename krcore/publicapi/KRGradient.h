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

    // A tolerance of exactly 0 asks for equal colours and positions.
    bool Equals(const TKRGradientStop& other, float tolerance) const;
    // The colours interpolated; the position too, kept to 0..1.
    void Lerp(const TKRGradientStop& a, const TKRGradientStop& b, float t);
    void Bilerp(const float weights[2], const TKRGradientStop& a, const TKRGradientStop& b,
                const TKRGradientStop& c, const TKRGradientStop& d);
};

class TKRGradient {
public:
    // Without the empty flag: dark blue at 0.0 to light cyan at 1.0.
    explicit TKRGradient(bool empty);

    uint32_t GetStopCount() const { return fStops.GetCount(); }
    // Stop n into out; false (out unchanged) for an n outside the stops.
    bool GetStop(uint32_t n, TKRGradientStop& out) const;
    TKRClassArray<TKRGradientStop>& GetStops() { return fStops; }

    // The colour at x: between the nearest stops below and above it, the colour of the
    // first or last stop beyond them; opaque black without stops.
    void Evaluate(float x, TKRFloatColor& out) const;
    // Built apart before it replaces the stops, so a or b may be this gradient.
    void Blend(const TKRGradient& a, const TKRGradient& b, float t);
    void Bilerp(const float weights[2], const TKRGradient& a, const TKRGradient& b,
                const TKRGradient& c, const TKRGradient& d);
    // As many stops, each of other's matched by one of these (one may match several).
    bool Equals(const TKRGradient& other, float tolerance) const;
    // The first stop equal to the given one, or -1.
    int32_t FindMatchingStop(const TKRGradientStop& stop, float tolerance) const;
    // The nearest stop within the tolerance, the earlier on a tie; -1 when none lies
    // closer than 1.
    int32_t FindStopNear(float x, float tolerance) const;
    // The new stop's index, or -1 (nothing added) when its position is taken.
    int32_t AddStop(const TKRGradientStop& stop);
    int32_t AddStop(const TKRFloatColor& colour, float position);
    int32_t AddStop(float red, float green, float blue, float alpha, float position);
    // False for an index outside the stops and for the last stop left.
    bool RemoveStop(uint32_t index);
    // An index outside the stops changes nothing.
    void SetStopColor(uint32_t index, const TKRFloatColor& colour);
    // Steps of 0.001 back toward where the stop came from until no other stop holds
    // the position, turning at 0 and 1. An index outside the stops changes nothing.
    void MoveStop(uint32_t index, float x);

private:
    TKRClassArray<TKRGradientStop> fStops;
};
