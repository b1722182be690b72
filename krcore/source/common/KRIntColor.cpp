/*
 * Blends integer colours channel by channel, alpha included, between two colours here and among
 * four through a shared helper.
 */
#include "KRIntColor.h"

#include "KRColorChannels.h"

namespace {

int32_t LerpChannel(int32_t a, int32_t b, float t)
{
    // Adding 0.5 before the truncation rounds non-negative results to the nearest integer: 10 and
    // 21 at 0.5 give 15.5, stored as 16.
    return static_cast<int32_t>(static_cast<float>(a) * (1.0f - t) + static_cast<float>(b) * t +
                                0.5f);
}

} // namespace

void TKRIntColor::Lerp(const TKRIntColor& a, const TKRIntColor& b, float t)
{
    red = LerpChannel(a.red, b.red, t);
    green = LerpChannel(a.green, b.green, t);
    blue = LerpChannel(a.blue, b.blue, t);
    alpha = LerpChannel(a.alpha, b.alpha, t);
}

void TKRIntColor::Bilerp(const float weights[2], const TKRIntColor& a, const TKRIntColor& b,
                         const TKRIntColor& c, const TKRIntColor& d)
{
    krcolor::TwoWayLerp(*this, weights, a, b, c, d);
}
