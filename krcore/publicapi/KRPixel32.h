// A 32-bit pixel as it lies in memory: blue, green, red, alpha, so that the four bytes
// read as a little-endian number are 0xAARRGGBB.
#pragma once

#include <cstdint>

struct TKRFloatColor;

struct TKRPixel32 {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;

    // a and b are 0xAARRGGBB values; equal ones are copied as they are.
    void SetLerp(uint32_t a, uint32_t b, float t);
    // a with b and c with d by weights[0], then the two results by weights[1].
    void SetBilerp(const float weights[2], uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Each byte times the float nearest 1/255, so 255 gives exactly 1.
    void ToFloatColor(TKRFloatColor& out) const;

    uint32_t GetValue() const
    {
        return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    }
};

// The float nearest 1/255.
constexpr float KROneOver255 = 0.003921569f;

// The pixel's alpha byte moved towards the colour's by weight/256 of the distance
// (signed arithmetic, so a fall rounds down); its colour bytes stay. Weight 0 answers
// the pixel, 255 or more the colour's alpha outright.
uint32_t KRBlendPixelAlpha(const uint32_t& colour, const uint32_t& pixel, int32_t weight);
