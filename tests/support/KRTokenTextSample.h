// Seeded token text as documents hold it: blocks of keyed numbers, rectangles, points,
// flags and quoted names, written by the core's token writers. Used where compressed
// or streamed text should look like the real thing.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "KRRect.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"

namespace krsample {

constexpr uint32_t Code(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// At least the given number of bytes of whole blocks.
inline std::string TokenText(std::size_t bytes, uint32_t seed)
{
    static const char* const kWords[] = {"Layer",  "Group",   "Caf\xC3\xA9", "Shadow", "Title",
                                         "Button", "Palette", "Preview",     "Grid",   "Guide",
                                         "Ruler",  "Text",    "Image",       "Frame",  "Mask"};
    std::mt19937 random(seed);
    auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
    TKRstrstream out(KRTranscoderUTF8);
    for (int32_t i = 0; std::size_t(out.GetOffset()) < bytes; ++i) {
        KRWriteBeginBlock(out, Code("Item"), false);
        KRWriteLongToken(out, Code("Indx"), i);
        std::string name = std::string(kWords[below(15)]) + " " + std::to_string(below(1000));
        KRWriteStringToken(out, Code("Name"), name.c_str(), false);
        const int32_t left = int32_t(below(2000)), top = int32_t(below(2000));
        KRWriteRectToken(out, Code("Rect"),
                         TKRRect{left, top, left + int32_t(below(640)), top + int32_t(below(480))});
        KRWritePointToken(out, Code("Orig"), TKRPoint{int32_t(below(100)), int32_t(below(100))});
        KRWriteBoolToken(out, Code("Visi"), below(4) != 0);
        KRWriteFloatToken(out, Code("Opac"), float(below(1001)) / 1000.0f);
        if (below(3) == 0) {
            KRWriteBeginBlock(out, Code("Styl"), false);
            KRWriteULongToken(out, Code("Colr"), random());
            KRWriteShortToken(out, Code("Size"), int16_t(9 + below(40)));
            KRWriteKeyToken(out, Code("Font"), Code("Helv"));
            KRWriteEndBlock(out);
        }
        KRWriteEndBlock(out);
    }
    return std::string(reinterpret_cast<const char*>(out.GetStart()), std::size_t(out.GetOffset()));
}

} // namespace krsample
