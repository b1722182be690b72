/*
 * Builds the two conversion tables of a gamma and keeps them in the linked list headed by
 * gGammaTables. The list owns the tables, so callers must not delete them, and freeing the list
 * ends every pointer handed out before.
 */
#include "sharedimplementation/GammaTables.h"

#include <cmath>

TKRGammaLookupTable::TKRGammaLookupTable(float gammaValue) : TKRGammaTable(gammaValue)
{
    const double inverse = 1.0 / static_cast<double>(gammaValue);
    // Fractions are cut off, not rounded: at gamma 2 the sample 4096 is a quarter, its root is
    // 0.5, and 127.5 becomes 127.
    for (int32_t v = 0; v < 16384; ++v)
        to8[v] = static_cast<uint8_t>(static_cast<int32_t>(255.0 * std::pow(v / 16384.0, inverse)));
    for (int32_t v = 16384; v < 32768; ++v)
        to8[v] = 255;
    for (int32_t v = 32768; v < 65536; ++v)
        to8[v] = 0;
    for (int32_t v = 0; v < 256; ++v)
        to16[v] = static_cast<uint16_t>(
            static_cast<int32_t>(16384.0 * std::pow(v / 255.0, static_cast<double>(gammaValue))));
}

TKRGammaLookupTable* KRGetGammaTable(float gamma)
{
    int32_t count = 0;
    TKRGammaTable* last = nullptr;
    for (TKRGammaTable* table = gGammaTables; table; table = table->next) {
        if (table->gamma == gamma) {
            // The table must leave its old place before its next pointer is overwritten, or the
            // tables behind it would be lost.
            table->Unlink();
            table->next = gGammaTables;
            gGammaTables = table;
            return static_cast<TKRGammaLookupTable*>(table);
        }
        last = table;
        ++count;
    }
    if (count >= KRGammaTableLimit && last) {
        last->Unlink();
        delete static_cast<TKRGammaLookupTable*>(last);
    }
    TKRGammaLookupTable* made = new TKRGammaLookupTable(gamma);
    made->next = gGammaTables;
    gGammaTables = made;
    return made;
}

int32_t KRCountGammaTables()
{
    int32_t count = 0;
    for (TKRGammaTable* table = gGammaTables; table; table = table->next)
        ++count;
    return count;
}

void KRFreeGammaTables()
{
    while (gGammaTables) {
        TKRGammaTable* table = gGammaTables;
        // The loop ends only because unlinking the first table moves the head on.
        table->Unlink();
        delete static_cast<TKRGammaLookupTable*>(table);
    }
}
