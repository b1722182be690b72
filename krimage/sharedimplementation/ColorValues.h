// The image library's colour values: an RGB colour of three signed 2.14 channels
// (16384 is full intensity; the float colour of the core is another type) and a colour
// in an output device's space, laid out as the component modules share it.
#pragma once

#include <cstdint>

#include "sharedimplementation/ColorConstants.h"

struct KRColorRGB {
    int16_t red = 0;
    int16_t green = 0;
    int16_t blue = 0;
};

// 16 channel values, how many of them hold the colour, one spare byte: 34 bytes.
struct KRDeviceColor {
    uint16_t channels[16] = {};
    uint8_t count = 0;
    uint8_t spare = 0;
};
static_assert(sizeof(KRColorRGB) == 6, "three 16-bit channels");
static_assert(sizeof(KRDeviceColor) == 34, "the layout the component modules share");
