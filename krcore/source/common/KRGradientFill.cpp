/*
 * Turns colours of 16 bits per channel and fractional weights into a TKRGradientEffectParams block
 * and has the context apply the vertical or horizontal gradient effect with it.
 */
#include "KRGradientFill.h"

#include "KRGradientEffects.h"
#include "KRPixelFX.h"

namespace {

// trunc(share x 256), the product in float, held to 32 bits (a NaN gives 0).
int32_t Weight(float share)
{
    // A share of 0.5 becomes 128. Values beyond 0..256 pass through here; the effects hold them
    // while drawing.
    const float v = share * 256.0f;
    if (!(v == v))
        return 0;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// 0x00RRGGBB from the high bytes of the channels.
uint32_t Packed(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

} // namespace

void KRDrawGradient(IKRGraphicContext* context, const TKRRect& clip, const TKRRect& rect,
                    const TKRColorRGB16& first, const TKRColorRGB16& second, float start, float end,
                    bool vertical)
{
    if (!context)
        return;
    TKRGradientEffectParams params;
    params.startWeight = Weight(start);
    params.endWeight = Weight(end);
    params.firstColour = Packed(first);
    params.secondColour = Packed(second);
    TKRPixelFX engine;
    const KRPixelEffectRoutine effect =
        vertical ? &TKRPixelFX::VerticalGradientEffect : &TKRPixelFX::HorizontalGradientEffect;
    // engine and params live on this stack frame, so the effect has to be finished when the call
    // returns.
    context->ApplyPixelEffect(&engine, clip, rect, effect, &params);
}
