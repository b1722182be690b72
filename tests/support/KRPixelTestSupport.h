// Reference formulas of the pixel-effect engine, written channel by channel, and a
// fixture that runs a test once with the packed loops off and once with them on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "KRMemFill.h"

namespace krpixeltest {

inline uint32_t Ch(uint32_t p, int c) { return (p >> (8 * c)) & 0xFFu; }

inline int64_t FloorDiv256(int64_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// floor((b (256 - w) + a w) / 256) on the channels in mask (bit c for channel c); the
// other channels of b stay.
inline uint32_t Lerp(uint32_t a, uint32_t b, int64_t w, unsigned channels = 0xF)
{
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        const int64_t v = (channels >> c) & 1
                              ? FloorDiv256(int64_t(Ch(b, c)) * (256 - w) + int64_t(Ch(a, c)) * w)
                              : Ch(b, c);
        r |= static_cast<uint32_t>(v) << (8 * c);
    }
    return r;
}

// The mix rule: 0 keeps b, 255 and more give a.
inline uint32_t MixRule(uint32_t a, uint32_t b, int64_t w)
{
    return w <= 0 ? b : (w >= 255 ? a : Lerp(a, b, w));
}
// The packed rule: the formula at every weight.
inline uint32_t PackedRule(uint32_t a, uint32_t b, int64_t w) { return Lerp(a, b, w); }
inline uint32_t Mix(uint32_t a, uint32_t b, int64_t w, bool packed)
{
    return packed ? PackedRule(a, b, w) : MixRule(a, b, w);
}
// Red, green and blue by the mix rule, b's alpha kept.
inline uint32_t ColourMix(uint32_t a, uint32_t b, int64_t w)
{
    if (w <= 0)
        return b;
    if (w >= 255)
        return (b & 0xFF000000u) | (a & 0x00FFFFFFu);
    return Lerp(a, b, w, 0x7);
}

// Whether the x87 registers are all free, as every routine must leave them: packed code
// that ends without EMMS leaves them taken, and floating-point work after it reads
// garbage (a NaN that clamps to 0, say). They are freed afterwards, so that one such
// routine does not spoil the tests after it.
inline bool FloatRegistersFree()
{
    uint32_t environment[7];
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    __asm__ volatile("fldenv %0" : : "m"(environment));
    __asm__ volatile("emms");
    return (environment[2] & 0xFFFFu) == 0xFFFFu;
}

// Transparency that gives exactly the opacity t.
inline float TransparencyFor(int32_t t) { return float(256 - t) / 256.0f; }

// Runs each test of a suite derived from it once plain, once packed (both processor
// flags set), and puts the flags back afterwards; either way the test must leave the
// floating-point registers free.
class TKRBothLoops : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        fMMX = KRProcessorHasMMX();
        fKind3 = KRProcessorIsKind3();
        KRSetProcessorHasMMX(GetParam());
        KRSetProcessorKind3(GetParam());
    }
    void TearDown() override
    {
        EXPECT_TRUE(FloatRegistersFree()) << "a loop left the MMX state behind";
        KRSetProcessorHasMMX(fMMX);
        KRSetProcessorKind3(fKind3);
    }
    bool Packed() const { return GetParam(); }

private:
    bool fMMX = false;
    bool fKind3 = false;
};

inline const char* LoopsName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Packed" : "Plain";
}

} // namespace krpixeltest

#define KR_BOTH_LOOPS(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Loops, Suite, ::testing::Values(false, true), krpixeltest::LoopsName)
