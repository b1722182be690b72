// Kerning tables: the kerning of a character pair of one font as a fraction of the em.
#pragma once

#include <cstdint>

#include "KRArray.h"

struct KRFontDescription;

class TKRKerning {
public:
    TKRKerning() = default;
    virtual ~TKRKerning();
    TKRKerning(const TKRKerning&) = delete;
    TKRKerning& operator=(const TKRKerning&) = delete;

    // The pair's amount plus the font's kerning offset; the offset alone for (0, 0)
    // and for a pair the font does not kern.
    virtual float GetKerning(uint16_t first, uint16_t second) = 0;
};

// One kerning pair of the em-sized font: the amount is in 1/2048 em.
struct KRKerningPair {
    uint16_t first;
    uint16_t second;
    int32_t amount;
};

// Reads every kerning pair of the em-sized font into pairs (emptied first); false when
// none could be read.
using KRKerningPairReader = bool (*)(const KRFontDescription& font,
                                     TKRValueArray<KRKerningPair>& pairs);
bool KRReadSystemKerningPairs(const KRFontDescription& font, TKRValueArray<KRKerningPair>& pairs);
// Installs the reader kerning tables load their pairs with (null: the system's) and
// answers the one installed before (null when it was the system's).
KRKerningPairReader KRSetKerningPairReader(KRKerningPairReader reader);

// A new kerning table for the font, which reads its pairs on the first request for a
// pair; null when memory runs out.
TKRKerning* KRNewKerning(const KRFontDescription& font);
