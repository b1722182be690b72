// The gamma tables that convert samples between bit depths: per gamma value a table
// from a 2.14 sample (as 16 bits) to 8 bits and one from 8 bits back. They are kept in
// the most-recently-used list of TKRGammaTable (at most ten): a look-up that finds a
// table moves it to the front; one that builds a table into a full list first destroys
// the least recently used.
#pragma once

#include <cstdint>

#include "sharedimplementation/ImageSupport.h"

constexpr int32_t KRGammaTableLimit = 10;

class TKRGammaLookupTable : public TKRGammaTable {
public:
    // Both tables for the gamma: 0..16383 give (int)(255 x (v / 16384)^(1 / g)),
    // 16384..32767 give 255 and the negative samples 32768..65535 give 0; the 8-bit v
    // gives (int)(16384 x (v / 255)^g).
    explicit TKRGammaLookupTable(float gamma);

    uint8_t to8[65536];
    uint16_t to16[256];
};

// The table of the gamma (compared exactly), made when missing. The table stays valid
// until KRGammaTableLimit other gammas have been asked for.
TKRGammaLookupTable* KRGetGammaTable(float gamma);
// How many tables the list holds, and every one destroyed.
int32_t KRCountGammaTables();
void KRFreeGammaTables();
