// Packed hue, saturation and lightness: hue in bits 24-31 (1/256 of a turn, blue 0, red
// 85, green 171), saturation in 16-23, lightness in 8-15, and in bits 0-7 the top byte
// of the pixel it came from. Computed in double precision; pure.
#pragma once

#include <cstdint>

uint32_t KRRGBToHSL(uint32_t pixel);
uint32_t KRHSLToRGB(uint32_t hsl);
