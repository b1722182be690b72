// A word of 32 independent flag bits; single bits are tested by reading the word.
#pragma once

#include <cstdint>

struct TKRFlags32 {
    uint32_t bits = 0;

    // Bit numbers outside 0 to 31 change nothing.
    TKRFlags32& Set(int32_t bit, bool on)
    {
        if (bit >= 0 && bit < 32) {
            const uint32_t mask = uint32_t(1) << bit;
            bits = on ? (bits | mask) : (bits & ~mask);
        }
        return *this;
    }
};
