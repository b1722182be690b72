// 'CICN' resources for tests, laid out byte by byte from the format's table: the header
// (a word not used, width, height, channel count, big-endian), then the red, green,
// blue and mask planes, one byte per pixel each (mask 0 opaque, 255 transparent).
#pragma once

#include <cstdint>
#include <vector>

#include "support/ResourceFileBuilder.h"

struct TIconPlanes {
    int32_t width, height, channels;
    std::vector<uint8_t> red, green, blue, mask;
};

// The first word is not read as the icon's; an icon meant for import as an interface
// image keeps it 0, which reads there as the flags.
inline std::vector<uint8_t> IconBytes(const TIconPlanes& p, uint32_t firstWord = 0xDEADBEEF)
{
    std::vector<uint8_t> bytes(16);
    PutBE32(bytes, 0, firstWord);
    PutBE32(bytes, 4, uint32_t(p.width));
    PutBE32(bytes, 8, uint32_t(p.height));
    PutBE32(bytes, 12, uint32_t(p.channels));
    for (const auto* plane : {&p.red, &p.green, &p.blue, &p.mask})
        bytes.insert(bytes.end(), plane->begin(), plane->end());
    return bytes;
}

// An opaque icon of one colour.
inline std::vector<uint8_t> FlatIconBytes(int32_t width, int32_t height, uint8_t red, uint8_t green,
                                          uint8_t blue)
{
    const size_t n = size_t(width) * size_t(height);
    return IconBytes({width, height, 4, std::vector<uint8_t>(n, red),
                      std::vector<uint8_t>(n, green), std::vector<uint8_t>(n, blue),
                      std::vector<uint8_t>(n, 0)});
}
