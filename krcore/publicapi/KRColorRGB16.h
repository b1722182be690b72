// A colour of three 16-bit channels, red, green, blue; 0xFFFF is full intensity.
#pragma once

#include <cstdint>

struct TKRColorRGB16 {
    uint16_t red;
    uint16_t green;
    uint16_t blue;

    constexpr TKRColorRGB16() : red(0), green(0), blue(0) {}
    constexpr TKRColorRGB16(uint16_t r, uint16_t g, uint16_t b) : red(r), green(g), blue(b) {}
    TKRColorRGB16& Set(uint16_t r, uint16_t g, uint16_t b)
    {
        red = r;
        green = g;
        blue = b;
        return *this;
    }
    bool operator==(const TKRColorRGB16& o) const
    {
        return red == o.red && green == o.green && blue == o.blue;
    }
    bool operator!=(const TKRColorRGB16& o) const { return !(*this == o); }
};

template <class T> class TKRArray;

// The process-wide table of colours that colour references name by index; empty until
// filled.
TKRArray<TKRColorRGB16>& KRProcessColorTable();

// A colour of its own channels, or of an entry of the process table.
struct TKRColorRef {
    TKRColorRGB16 color;
    uint32_t index = 0;

    // Index 0 gives the own channels, as does an index at or past the table's end
    // (position 0 is never selected by an index).
    TKRColorRGB16& GetRGB16(TKRColorRGB16& out) const;
};
