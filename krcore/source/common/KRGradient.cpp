/*
 * Keeps a gradient as an unsorted list of stops, a colour at a position, and works out the colours
 * in between. New stops go to the end, so searches scan the list and must not rely on its order.
 * AddStop and MoveStop ask FindStopNear whether a position is free, which keeps two stops off the
 * same place. Blend samples one gradient at the stops of the other through Evaluate, and Bilerp is
 * three such blends.
 */
#include "KRGradient.h"

#include <cmath>

#include "KRColorChannels.h"

bool TKRGradientStop::Equals(const TKRGradientStop& other, float tolerance) const
{
    if (tolerance == 0.0f)
        return colour.Equals(other.colour, 0.0f) && position == other.position;
    return colour.Equals(other.colour, tolerance) &&
           std::fabs(position - other.position) <= tolerance;
}

void TKRGradientStop::Lerp(const TKRGradientStop& a, const TKRGradientStop& b, float t)
{
    // The position is held to 0..1 because t may lie outside it: 0.2 to 0.8 with t = 2 gives 1.4,
    // stored as 1.
    const float p = a.position + (b.position - a.position) * t;
    colour.Lerp(a.colour, b.colour, t);
    position = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
}

void TKRGradientStop::Bilerp(const float weights[2], const TKRGradientStop& a,
                             const TKRGradientStop& b, const TKRGradientStop& c,
                             const TKRGradientStop& d)
{
    krcolor::TwoWayLerp(*this, weights, a, b, c, d);
}

TKRGradient::TKRGradient(bool empty)
{
    if (!empty) {
        fStops.Append(TKRGradientStop({0.0f, 0.0f, 0.6f, 1.0f}, 0.0f));
        fStops.Append(TKRGradientStop({0.4f, 1.0f, 1.0f, 1.0f}, 1.0f));
    }
}

bool TKRGradient::GetStop(uint32_t n, TKRGradientStop& out) const
{
    // On a bad index, out keeps what it held.
    if (n >= fStops.GetCount())
        return false;
    out.colour = fStops[n].colour;
    out.position = fStops[n].position;
    return true;
}

void TKRGradient::Evaluate(float x, TKRFloatColor& out) const
{
    const uint32_t count = fStops.GetCount();
    if (count == 0) {
        out = TKRFloatColor{0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    // The stops are in the order they were added, so both ends are searched for.
    uint32_t lower = 0, upper = 0;
    for (uint32_t i = 1; i < count; ++i) {
        const float p = fStops[i].position;
        const float l = fStops[lower].position;
        // lower becomes the highest stop not above x, or the lowest stop of all if x lies before
        // them; upper mirrors this. With stops at 0.8, 0.2, 0.5 and x = 0.6, lower goes 0.8, 0.2,
        // 0.5 while upper stays at 0.8, so the mix is 0.1 / 0.3.
        if (x < l ? p < l : (l <= p && p <= x))
            lower = i;
        const float u = fStops[upper].position;
        if (x > u ? p > u : (x <= p && p <= u))
            upper = i;
    }
    const float l = fStops[lower].position;
    const float u = fStops[upper].position;
    // Equal for a single stop, for x on a stop and for x beyond either end, where the end colour
    // holds. It also keeps the division below from a zero divisor.
    if (l == u) {
        out = fStops[lower].colour;
        return;
    }
    out.Lerp(fStops[lower].colour, fStops[upper].colour, (x - l) / (u - l));
}

void TKRGradient::Blend(const TKRGradient& a, const TKRGradient& b, float t)
{
    // Built apart from this gradient, which may itself be a or b: both are still read until the
    // swap at the end.
    TKRGradient result(true);
    TKRFloatColor there, mixed;
    for (uint32_t i = 0; i < a.fStops.GetCount(); ++i) {
        const TKRGradientStop& s = a.fStops[i];
        b.Evaluate(s.position, there);
        mixed.Lerp(s.colour, there, t);
        result.AddStop(mixed, s.position);
    }
    for (uint32_t i = 0; i < b.fStops.GetCount(); ++i) {
        const TKRGradientStop& s = b.fStops[i];
        // The first loop already mixed both gradients at this position, so a second stop there
        // would add nothing.
        if (result.FindStopNear(s.position, 0.00001f) >= 0)
            continue;
        a.Evaluate(s.position, there);
        if (there.Equals(s.colour, 0.0f))
            continue;
        mixed.Lerp(there, s.colour, t);
        result.AddStop(mixed, s.position);
    }
    fStops.Swap(result.fStops);
}

void TKRGradient::Bilerp(const float weights[2], const TKRGradient& a, const TKRGradient& b,
                         const TKRGradient& c, const TKRGradient& d)
{
    TKRGradient first(true), second(true);
    first.Blend(a, b, weights[0]);
    second.Blend(c, d, weights[0]);
    Blend(first, second, weights[1]);
}

bool TKRGradient::Equals(const TKRGradient& other, float tolerance) const
{
    if (fStops.GetCount() != other.fStops.GetCount())
        return false;
    // Matched by value, not by index: the same stops added in another order are equal.
    for (uint32_t i = 0; i < other.fStops.GetCount(); ++i)
        if (FindMatchingStop(other.fStops[i], tolerance) < 0)
            return false;
    return true;
}

int32_t TKRGradient::FindMatchingStop(const TKRGradientStop& stop, float tolerance) const
{
    for (uint32_t i = 0; i < fStops.GetCount(); ++i)
        if (fStops[i].Equals(stop, tolerance))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TKRGradient::FindStopNear(float x, float tolerance) const
{
    // The nearest stop wins, the first one on a tie. Starting at 1, a stop at a distance of 1 or
    // more is not found, whatever the tolerance.
    float best = 1.0f;
    int32_t found = -1;
    for (uint32_t i = 0; i < fStops.GetCount(); ++i) {
        const float d = std::fabs(fStops[i].position - x);
        if (d <= tolerance && d < best) {
            found = static_cast<int32_t>(i);
            best = d;
        }
    }
    return found;
}

int32_t TKRGradient::AddStop(const TKRGradientStop& stop)
{
    if (FindStopNear(stop.position, 0.0f) >= 0 || !fStops.Append(stop))
        return -1;
    return static_cast<int32_t>(fStops.GetCount() - 1);
}

int32_t TKRGradient::AddStop(const TKRFloatColor& colour, float position)
{
    return AddStop(TKRGradientStop(colour, position));
}

int32_t TKRGradient::AddStop(float red, float green, float blue, float alpha, float position)
{
    return AddStop(TKRGradientStop({red, green, blue, alpha}, position));
}

bool TKRGradient::RemoveStop(uint32_t index)
{
    // The last stop cannot be removed.
    if (index >= fStops.GetCount() || fStops.GetCount() < 2)
        return false;
    fStops.RemoveElements(index, 1);
    return true;
}

void TKRGradient::SetStopColor(uint32_t index, const TKRFloatColor& colour)
{
    if (index < fStops.GetCount())
        fStops[index].colour = colour;
}

void TKRGradient::MoveStop(uint32_t index, float x)
{
    if (index >= fStops.GetCount() || x == fStops[index].position)
        return;
    // A taken position is left in the direction the stop came from: moved from 0.2 to an occupied
    // 0.5, it tries 0.499 next.
    float step = x > fStops[index].position ? -0.001f : 0.001f;
    float p = x;
    // Turned at both ends, the walk has passed every position once; past that it would
    // go round for ever where all of them are taken.
    int turns = 0;
    // The moved stop still counts at its old position.
    while (FindStopNear(p, 0.0f) >= 0) {
        if (turns == 2)
            return;
        p = p + step;
        // The end itself is tried before the walk goes back the other way.
        if (p < 0.0f) {
            p = 0.0f;
            step = -step;
            ++turns;
        }
        if (p > 1.0f) {
            p = 1.0f;
            step = -step;
            ++turns;
        }
    }
    fStops[index].position = p;
}
