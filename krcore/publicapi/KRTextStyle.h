// The text-style record: a standard style to follow, or its own face, size and font.
#pragma once

#include <cstdint>

#include "KRFixedString.h"

struct TKRTextStyle {
    int32_t standardStyle = 2; // -1: the style's own values
    uint8_t inherited = 0;
    uint16_t face = 0;     // style bits
    uint16_t size = 65535; // unset
    uint16_t reserved = 0; // the word after the size
    TKRString255 fontName;
};
