#include "KRFastSqrt.h"

#include <cstdint>
#include <cstring>

double KRFastInvSqrt(double x, double, float h, float k)
{
    // Halving the biased exponent in the upper word gives about sqrt(x).
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t upper = static_cast<uint32_t>(bits >> 32);
    bits = (static_cast<uint64_t>((upper >> 1) + 0x1FF80000u) << 32) | (bits & 0xFFFFFFFFu);
    double guess;
    std::memcpy(&guess, &bits, sizeof guess);

    // One rational step turns the root guess y into an inverse-root guess:
    // (3y^2 + x) / ((3x + y^2) y) is 1 / sqrt(x) when y is sqrt(x).
    const float y = static_cast<float>(guess);
    const float y2 = y * y;
    const float xf = static_cast<float>(x);
    const long double kl = k;
    double r = static_cast<double>((kl * y2 + xf) / ((kl * xf + y2) * y));
    for (int i = 0; i < 2; ++i)
        r = h * r * (k - x * r * r);
    return r;
}

double KRFastSqrt(double x, double threshold, float h, float k)
{
    if (threshold > x)
        return 0.0;
    return KRFastInvSqrt(x, 0.0, h, k) * x;
}
