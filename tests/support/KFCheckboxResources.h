// The interface images of check boxes and radio parts, for tests: flat-colour 'UImg'
// 10000 (check box off), 10001 (check box on), 10002 (radio off) and 10003 (radio on),
// each 12 x 12 in a colour of its own.
#pragma once

#include <cstdint>

#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"

namespace kfcheckbox {

struct Colour {
    uint8_t red, green, blue;
    uint32_t Pixel() const { return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue; }
};

constexpr int16_t kFirstImageID = 10000;
constexpr int32_t kImageSize = 12;
// Indexed by id - 10000.
constexpr Colour kImageColours[4] = {
    {0xE0, 0x40, 0x30}, {0x30, 0xB0, 0x50}, {0x40, 0x60, 0xD0}, {0xD0, 0xB0, 0x20}};

inline uint32_t ImagePixel(int16_t id) { return kImageColours[id - kFirstImageID].Pixel(); }

inline void AddCheckboxImages(ResourceFileBuilder& b)
{
    for (int i = 0; i < 4; ++i) {
        const Colour& c = kImageColours[i];
        b.Add(FourCC("UImg"), int16_t(kFirstImageID + i),
              kruimage::FlatImage(kImageSize, kImageSize, c.red, c.green, c.blue));
    }
}

} // namespace kfcheckbox
