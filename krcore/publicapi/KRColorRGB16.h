// A colour of three 16-bit channels.
#pragma once

#include <cstdint>

struct TKRColorRGB16 {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
