// Gradients and alpha ramps of the pixel-effect engine: the parameter blocks of the
// effects that a graphic context runs over its clip, the integer stepper the drawing
// routines share and the colour interpolation at a clip's edges.
#pragma once

#include <cstdint>

#include "KRGraphicContext.h"
#include "KRPixelFX.h"

// TKRPixelFX::VerticalGradientEffect and HorizontalGradientEffect. The weights are the
// existing pixel's share at the two edges of the effect rectangle, the colours
// 0x00RRGGBB.
struct TKRGradientEffectParams : TKRPixelEffectParams {
    int32_t startWeight = 0;
    int32_t endWeight = 0;
    uint32_t firstColour = 0;
    uint32_t secondColour = 0;
};

// TKRPixelFX::AlphaRampEffect: the source pixels under the effect rectangle, from the
// source rectangle's top-left on, are mixed towards the colour and written to the target.
struct TKRAlphaRampParams : TKRPixelEffectParams {
    const TKRPixelBufferInfo* source = nullptr;
    TKRRect sourceRect = TKRRect(0, 0, 0, 0);
    int32_t startWeight = 0;
    int32_t endWeight = 0;
    uint32_t colour = 0;
};

// Moves a value from u0 towards u1 over n steps without dividing in the loop: Value()
// is u0 at first, and after k calls of Advance u0 + k q + floor((2 |r| k + n) / 2n)
// (towards u1), q and r the truncated quotient and remainder of (u1 - u0) / n.
class TKRLineStepper {
public:
    // Starts at step first (0 <= first < n) as if Advance had been called first times.
    TKRLineStepper(int32_t u0, int32_t u1, int64_t n, int64_t first = 0);

    int32_t Value() const { return static_cast<int32_t>(fValue); }
    void Advance()
    {
        if (fError < 0) {
            fValue += fSmall;
            fError += fIncrement;
        } else {
            fValue += fBig;
            fError += fIncrement - 2 * fCount;
        }
    }

private:
    int64_t fValue;
    int64_t fSmall;     // q
    int64_t fBig;       // q + 1 towards u1
    int64_t fIncrement; // 2 |r|
    int64_t fCount;     // n
    int64_t fError;
};

// trunc(first + (second - first) (position - origin) factor), in double precision.
int32_t KRInterpolateChannel(int32_t second, int32_t first, int32_t position, int32_t origin,
                             float factor);
// The same on the masked red, green and blue of two 0x00RRGGBB colours; alpha 0.
uint32_t KRInterpolateColor(uint32_t first, uint32_t second, int32_t position, int32_t origin,
                            float factor);
