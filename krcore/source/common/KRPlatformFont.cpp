/*
 * Translates between numeric font weights and face bits, and turns float sizes into integers.
 * Weights without a bit of their own are marked KRFaceOtherWeight, and the number is then read
 * from the font description.
 */
#include "KRPlatformFont.h"

#include <cmath>

#include "KRKerning.h"

int32_t KRWeightFromFace(uint16_t face)
{
    static const struct {
        uint16_t bit;
        int32_t weight;
    } table[] = {{KRFaceWeight100, 100}, {KRFaceWeight200, 200}, {KRFaceWeight500, 500},
                 {KRFaceWeight600, 600}, {KRFaceBold, 700},      {KRFaceWeight800, 800},
                 {KRFaceWeight900, 900}};
    int32_t weight = 400;
    // If several bits are set the last match wins, and the table ascends, so bold with the 500 bit
    // gives 700.
    for (const auto& entry : table) {
        if (face & entry.bit)
            weight = entry.weight;
    }
    return weight;
}

uint16_t KRFaceFromWeight(uint32_t weight)
{
    switch (weight) {
    case 100:
        return KRFaceWeight100;
    case 200:
        return KRFaceWeight200;
    case 400:
        return 0;
    case 500:
        return KRFaceWeight500;
    case 600:
        return KRFaceWeight600;
    case 700:
        return KRFaceBold;
    case 800:
        return KRFaceWeight800;
    case 900:
        return KRFaceWeight900;
    default:
        return KRFaceOtherWeight;
    }
}

int32_t KREmFontWeight(const KRFontDescription& font)
{
    if (font.face & KRFaceOtherWeight)
        return static_cast<int32_t>(font.weight);
    return (font.face & KRFaceBold) ? 700 : 400;
}

int32_t KRTruncateFontSize(float size)
{
    // NaN and out-of-range values are handled first because converting them to int32_t is
    // undefined in C++.
    if (std::isnan(size))
        return 0;
    if (size >= 2147483520.0f) // the largest float below 2^31
        return INT32_MAX;
    if (size <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(size); // truncates toward zero
}

TKRKerning::~TKRKerning() = default;
