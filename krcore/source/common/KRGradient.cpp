#include "KRGradient.h"

TKRGradient::TKRGradient(bool empty)
{
    if (!empty) {
        fStops.Append(TKRGradientStop({0.0f, 0.0f, 0.6f, 1.0f}, 0.0f));
        fStops.Append(TKRGradientStop({0.4f, 1.0f, 1.0f, 1.0f}, 1.0f));
    }
}

bool TKRGradient::GetStop(uint32_t n, TKRGradientStop& out) const
{
    if (n >= fStops.GetCount())
        return false;
    out.colour = fStops[n].colour;
    out.position = fStops[n].position;
    return true;
}
