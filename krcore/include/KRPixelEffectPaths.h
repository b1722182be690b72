// The two forms of the packed pixel routines: plain integer code and MMX. The public
// routines pick one by the processor-feature flag; tests run both.
#pragma once

#include <cstdint>

#include "KRPixelEffects.h"

#define KR_PIXEL_PATH_DECLARATIONS                                                                 \
    void FilterPixel121(TKRSample16x4& out, const TKRSample16x4& a, const TKRSample16x4& b,        \
                        const TKRSample16x4& c);                                                   \
    void BlendPixel(uint32_t* destination, uint32_t source, int32_t weight);                       \
    void BlendRow(uint32_t* destination, const uint32_t* source, int32_t count);                   \
    void BlendRowOpacity(uint32_t* destination, const uint32_t* source, int32_t count,             \
                         int32_t opacity);                                                         \
    void StretchRow(const uint32_t* upper, const uint32_t* lower, int32_t fy, int32_t position,    \
                    int32_t step, uint32_t* output, int32_t count);

namespace KRPixelPlain {
KR_PIXEL_PATH_DECLARATIONS
}
namespace KRPixelMMX {
KR_PIXEL_PATH_DECLARATIONS
}

#undef KR_PIXEL_PATH_DECLARATIONS
