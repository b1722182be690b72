// The pixel-effect engine's blur: repeated [1 2 1] / 4 passes whose tap distance halves
// from the radius down to 1, along every row and then every column of a rectangle.
// Line values are unsigned 16-bit, 8.8 fixed point (a pixel value v enters as v << 8);
// each line is extended at both ends by margin copies of its end pixels.
#pragma once

#include <cstdint>

#include "KRPixelEffects.h"
#include "KRPixelFX.h"

// A blur's work record: one line buffer for the longer side of a map with its margins,
// reused over several blurs. Made by TKRPixelFX::InitGauss, freed by FreeGauss.
struct TKRGaussInfo {
    uint32_t valid = 0;
    int32_t maxRadius = 0; // the rounded-up radius the record was made for
    int32_t radius = 0;    // of the next blur
    int32_t margin = 0;    // edge values added on each side of a line
    uint32_t bufferBytes = 0;
    void* buffer = nullptr; // owned: (longer side + 2 maxRadius + 1) x 8 bytes
    uint8_t horizontal = 0;
    uint8_t vertical = 0;

    TKRGaussInfo() = default;
    // The buffer has one owner.
    TKRGaussInfo(const TKRGaussInfo&) = delete;
    TKRGaussInfo& operator=(const TKRGaussInfo&) = delete;
};

// Strides margin, then (s + 1) >> 1 while above 1, ending with 1; each pass takes the
// line's first and last values as they were before it. A margin of 0 changes nothing.
void KRBinomialSmoothLine(uint16_t* line, int32_t count, int32_t margin);
// Elements p[0], p[stride], ...: each (previous + 2 x itself + next) >> 2 from the values
// before the pass, before and after standing in beyond the two ends.
void KRBinomialPass(uint16_t* first, int32_t count, int32_t stride, uint16_t before,
                    uint16_t after);
// The same on elements of four 16-bit lanes, each tap by KRBinomialTap64.
void KRBinomialSmoothLine64(TKRSample16x4* line, int32_t count, int32_t margin);
void KRBinomialPass64(TKRSample16x4* first, int32_t count, int32_t stride,
                      const TKRSample16x4& before, const TKRSample16x4& after);
