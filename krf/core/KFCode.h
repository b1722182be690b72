// Four-character codes (token keys, type codes, flavours) written as their text.
#pragma once

#include <cstdint>

// The four characters, high byte first: KFCode("Part") is 0x50617274.
constexpr uint32_t KFCode(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}
