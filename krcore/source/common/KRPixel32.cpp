/*
 * Interpolates 32-bit pixels with alpha in the top byte, in float for whole pixels and in integers
 * for alpha alone. SetBilerp is built from three SetLerp calls, so its intermediate results are
 * already rounded to bytes.
 */
#include "KRPixel32.h"

#include "KRFloatColor.h"

namespace {

uint8_t LerpByte(uint32_t a, uint32_t b, int shift, float u, float t)
{
    const float ca = static_cast<float>((a >> shift) & 0xFF);
    const float cb = static_cast<float>((b >> shift) & 0xFF);
    // Adding 0.5 before truncation rounds to nearest: 10 and 20 at t = 0.25 give 12.5, stored as
    // 13. There is no clamp, so t has to stay within 0 to 1.
    return static_cast<uint8_t>(static_cast<int32_t>(ca * u + cb * t + 0.5f));
}

} // namespace

void TKRPixel32::SetLerp(uint32_t a, uint32_t b, float t)
{
    // Equal pixels are copied as they are, without float work.
    if (a == b) {
        alpha = uint8_t(a >> 24);
        red = uint8_t(a >> 16);
        green = uint8_t(a >> 8);
        blue = uint8_t(a);
        return;
    }
    const float u = 1.0f - t;
    alpha = LerpByte(a, b, 24, u, t);
    red = LerpByte(a, b, 16, u, t);
    green = LerpByte(a, b, 8, u, t);
    blue = LerpByte(a, b, 0, u, t);
}

void TKRPixel32::SetBilerp(const float weights[2], uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    TKRPixel32 first, second;
    // weights[0] mixes within each pair, weights[1] between the two results.
    first.SetLerp(a, b, weights[0]);
    second.SetLerp(c, d, weights[0]);
    SetLerp(first.GetValue(), second.GetValue(), weights[1]);
}

void TKRPixel32::ToFloatColor(TKRFloatColor& out) const
{
    out.red = red * KROneOver255;
    out.green = green * KROneOver255;
    out.blue = blue * KROneOver255;
    out.alpha = alpha * KROneOver255;
}

// Returns pixel with its alpha moved toward that of colour; red, green and blue stay.
uint32_t KRBlendPixelAlpha(const uint32_t& colour, const uint32_t& pixel, int32_t weight)
{
    if (weight == 0)
        return pixel;
    // 255 already counts as full weight, though the shift below divides by 256.
    if (weight >= 255)
        return (pixel & 0x00FFFFFFu) | (colour & 0xFF000000u);
    const int32_t from = static_cast<int32_t>(pixel >> 24);
    const int32_t to = static_cast<int32_t>(colour >> 24);
    // An arithmetic shift of the signed product: the same as a division rounding down.
    const int32_t product = (to - from) * weight;
    // Rounds down for falling alpha too: from 1 to 0 at weight 1 the product is -1 and the step
    // -(256 >> 8) = -1.
    const int32_t step = product >= 0 ? product >> 8 : -((-product + 255) >> 8);
    const uint32_t alpha = static_cast<uint32_t>(from + step) & 0xFFu;
    return (pixel & 0x00FFFFFFu) | (alpha << 24);
}
