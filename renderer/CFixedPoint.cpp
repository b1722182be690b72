/*
 * Scales points by a reciprocal and finds unit vectors and reciprocal lengths, using a fast
 * inverse square root computed in double.
 */
#include "CFixedPoint.h"

#include "KRFastSqrt.h"

namespace {

int32_t AxisUnit(int32_t v) { return v < 0 ? -KRFixedOne : KRFixedOne; }

} // namespace

CFixedPoint CFixedPoint::Divided(int32_t f) const
{
    if (f == 0)
        return *this;
    return Scaled(KRFixedDiv(KRFixedOne, f));
}

void CFixedPoint::Normalize()
{
    if (x == 0) {
        if (y != 0)
            y = AxisUnit(y);
        return;
    }
    if (y == 0) {
        x = AxisUnit(x);
        return;
    }
    const double dx = x;
    const double dy = y;
    // The raw 16.16 values serve unscaled, since the factor 65536 cancels in dx / length.
    const double inverse = KRFastInvSqrt(dx * dx + dy * dy, 0.0, 0.5f, 3.0f);
    x = KRRoundToFixed(dx * inverse);
    y = KRRoundToFixed(dy * inverse);
}

int32_t CFixedPoint::GetInverseLength(CFixedPoint& direction) const
{
    direction = *this;
    direction.Normalize();
    if (x == 0 && y == 0)
        return 0;
    const double dx = x;
    const double dy = y;
    // Length in pixels is sqrt(...) / 65536, so its reciprocal in 8.24 is 2^40 / sqrt(...).
    const double inverse = KRFastInvSqrt(dx * dx + dy * dy, 0.0, 0.5f, 3.0f) * 1099511627776.0;
    // Lengths of about 512 raw units, 1/128 pixel, or less reach the 8.24 limit of 128 and are
    // clamped; one pixel gives 0x1000000.
    if (inverse >= 2147483647.0)
        return 0x7FFFFFFF;
    return static_cast<int32_t>(inverse + 0.5);
}
