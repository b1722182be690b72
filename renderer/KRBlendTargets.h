// Modes 1 to 17 of the 32-bit blenders: the blend target of one pixel from the
// destination and the source, mixed by the weight. A solid colour prepares its source
// once per span; an image prepares each source pixel.
#pragma once

#include <cstdint>

#include "KRBlendMode.h"

namespace KRBlend {

inline bool IsTargetMode(int mode) { return mode >= kBlendColorHSL && mode <= kBlendValue; }

struct CModeSource {
    uint32_t pixel;
    uint32_t converted; // the HSL word for modes 1 and 4, the HSV word for 14 to 17
    int32_t luminance;  // mode 3
};

CModeSource PrepareSource32(int mode, uint32_t s);

// Mode 15 leaves every pixel of a grey source alone.
inline bool SourceDrawsNothing(int mode, const CModeSource& s)
{
    return mode == kBlendSaturation && ((s.converted >> 16) & 0xFF) == 0;
}

// The new destination pixel. Dissolve advances the renderer's random state once.
uint32_t BlendTarget32(int mode, uint32_t d, const CModeSource& s, int32_t w);

template <class Coverage>
void BlendTargetsOfColor(int mode, int32_t opacity, uint32_t* dst, uint32_t color,
                         const Coverage& cov, int count)
{
    const CModeSource s = PrepareSource32(mode, color);
    if (SourceDrawsNothing(mode, s))
        return;
    for (int i = 0; i < count; ++i)
        dst[i] = BlendTarget32(mode, dst[i], s, cov.Weight(i, opacity));
}

template <class Coverage>
void BlendTargetsOfImage(int mode, int32_t opacity, uint32_t* dst, const uint32_t* src,
                         const Coverage& cov, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = BlendTarget32(mode, dst[i], PrepareSource32(mode, src[i]), cov.Weight(i, opacity));
}

} // namespace KRBlend
