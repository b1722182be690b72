// Blend modes and the arithmetic that every span blender shares. A 32-bit pixel holds
// blue in bits 0-7, green in 8-15, red in 16-23 and a top byte in 24-31 whose meaning
// depends on the blender (accumulated coverage in modes 19 to 21, transparency in the
// transparency variants). Weights, coverage and opacity are 16.16 (0x10000 = whole).
#pragma once

#include <cstdint>

enum KRBlendMode : int16_t {
    kBlendNormal = 0,
    kBlendColorHSL = 1,
    kBlendInvert = 2,
    kBlendLighterColor = 3,
    kBlendLightnessToHue = 4,
    kBlendDissolve = 5,
    kBlendMultiply = 6,
    kBlendScreen = 7,
    kBlendOverlay = 8,
    kBlendSoftLight = 9,
    kBlendHardLight = 10,
    kBlendDarken = 11,
    kBlendLighten = 12,
    kBlendDifference = 13,
    kBlendHue = 14,
    kBlendSaturation = 15,
    kBlendColor = 16,
    kBlendValue = 17,
    kBlendNone = 18,
    kBlendNormalAccumulate = 19,
    kBlendSetCoverage = 20,
    kBlendAccumulateCoverage = 21,
};

// w >= 0x10000 gives s whole, w < 1 gives d; otherwise each colour channel moves from d
// toward s in Q15 with rounding, and the top byte is d's.
uint32_t KRMixPixel32(uint32_t d, uint32_t s, int32_t w);

// Packed hue, saturation, value: hue in bits 24-31 (blue 0, red 85, green 171),
// saturation 16-23, value 8-15, the pixel's top byte in 0-7.
uint32_t KRRGBToHSV(uint32_t pixel);
uint32_t KRHSVToRGB(uint32_t hsv);
