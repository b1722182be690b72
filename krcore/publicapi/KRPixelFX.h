// The pixel-effect engine's row resamplers. The engine's other members join this class
// with the graphics code.
#pragma once

#include <cstdint>

class TKRPixelFX {
public:
    // Writes count pixels interpolated between the upper and the lower row at the 16.16
    // positions position, position + step, ...; the last column stands in for its
    // right neighbour.
    static void StretchRowBilinear(uint32_t* output, const uint32_t* upper, const uint32_t* lower,
                                   int32_t position, int32_t sourceWidth, int32_t count,
                                   int32_t verticalFraction, int32_t step);
    // The same, each result r blended over the output pixel by KRBlendPixel with r's alpha.
    static void StretchRowBilinearOver(uint32_t* output, const uint32_t* upper,
                                       const uint32_t* lower, int32_t position, int32_t sourceWidth,
                                       int32_t count, int32_t verticalFraction, int32_t step);
};

// The names the graphics code uses.
inline void KRScaleRowBilinear(uint32_t* out, const uint32_t* upper, const uint32_t* lower,
                               int32_t start, int32_t width, int32_t count, int32_t fy,
                               int32_t step)
{
    TKRPixelFX::StretchRowBilinear(out, upper, lower, start, width, count, fy, step);
}
inline void KRScaleRowBilinearBlend(uint32_t* out, const uint32_t* upper, const uint32_t* lower,
                                    int32_t start, int32_t width, int32_t count, int32_t fy,
                                    int32_t step)
{
    TKRPixelFX::StretchRowBilinearOver(out, upper, lower, start, width, count, fy, step);
}
