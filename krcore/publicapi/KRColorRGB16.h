// A colour of three 16-bit channels, red, green, blue; 0xFFFF is full intensity.
#pragma once

#include <cstdint>

struct TKRColorRGB16 {
    uint16_t red;
    uint16_t green;
    uint16_t blue;

    // Leaves the channels unset: tables of colours are filled after they are made.
    TKRColorRGB16() {}
    constexpr TKRColorRGB16(uint16_t r, uint16_t g, uint16_t b) : red(r), green(g), blue(b) {}
    bool operator==(const TKRColorRGB16& o) const
    {
        return red == o.red && green == o.green && blue == o.blue;
    }
    bool operator!=(const TKRColorRGB16& o) const { return !(*this == o); }
};
