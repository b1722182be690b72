// KRDrawGradient: the parameter block it hands to the context, the effect it chooses,
// a context without a target and a context that raises.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "KRException.h"
#include "KRGradientEffects.h"
#include "KRGradientFill.h"
#include "KRMemMgrInternal.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPixelTestSupport.h"
#include "support/KRRecordingContext.h"

namespace {

// Keeps what each effect call was given, then runs it.
class TCapturingContext : public KRRecordingContext {
public:
    // Each block is stored as a copy, so it can be read after the call even when the caller's
    // block lived on its stack.
    std::vector<TKRGradientEffectParams> blocks;
    std::vector<KRPixelEffectRoutine> routines;
    bool raise = false;

    void ApplyPixelEffect(TKRPixelFX* engine, const TKRRect& clipRect, const TKRRect& dstRect,
                          KRPixelEffectRoutine routine, TKRPixelEffectParams* params) override
    {
        // The downcast holds only because gradient effects alone are run through this context.
        // Another effect's parameters would be read as the wrong type.
        blocks.push_back(*static_cast<TKRGradientEffectParams*>(params));
        routines.push_back(routine);
        KRRecordingContext::ApplyPixelEffect(engine, clipRect, dstRect, routine, params);
        // Raising comes after the base call, so the pixels have changed and the call is recorded
        // by the time the caller sees the exception.
        if (raise)
            KR_THROW(KRErrBadParameter);
    }
};

// The context keeps a plain pointer to target. target is declared first and so destroyed last, and
// the destructor detaches it before either member goes.
struct TFill {
    KRMemoryOffscreen target;
    TKRCountedPtr<TCapturingContext> context;
    TFill() : target(8, 6)
    {
        // This grey is the value Unchanged() compares with, so a test that draws before that check
        // has to fill the target again.
        target.Fill32(0xFF808080);
        *context.GetCell() = new TCapturingContext;
        context->SetTargetOffscreen(&target);
    }
    ~TFill() { context->DetachTargetOffscreen(); }
    bool Unchanged() const
    {
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (target.Pixel32(x, y) != 0xFF808080u)
                    return false;
        return true;
    }
};

class GradientFill : public krpixeltest::TKRBothLoops {};
KR_BOTH_LOOPS(GradientFill);

const TKRRect kClip(0, 0, 8, 6), kRect(0, 0, 8, 6);
// The low bytes tell truncation from rounding: 0xABCD must give 0xAB, not 0xAC, and 0x00FF must
// give 0x00, not 0x01.
const TKRColorRGB16 kFirst(0x1234, 0xABCD, 0xFFFF), kSecond(0xFF00, 0x00FF, 0x8000);

TEST_P(GradientFill, WeightsAreTheSharesTimes256TruncatedAndColoursTheHighBytes)
{
    // 0.9 * 256 = 230.4 gives 230, and -0.999 * 256 = -255.744 gives -255, so the cut is toward
    // zero and not downward. 1/512 gives 0.5, hence 0. The share 2.0 gives 512, so nothing is
    // clamped to 256.
    const struct {
        float start, end;
        int32_t startWeight, endWeight;
    } cases[] = {
        {0.0f, 1.0f, 0, 256},         {0.0f, 0.9f, 0, 230},       {-0.5f, 0.25f, -128, 64},
        {0.999f, -0.999f, 255, -255}, {2.0f, 1.0f / 512, 512, 0},
    };
    for (const auto& c : cases) {
        TFill fill;
        KRDrawGradient(fill.context, kClip, kRect, kFirst, kSecond, c.start, c.end, false);
        ASSERT_EQ(fill.context->blocks.size(), 1u);
        const TKRGradientEffectParams& p = fill.context->blocks[0];
        EXPECT_EQ(p.startWeight, c.startWeight) << c.start;
        EXPECT_EQ(p.endWeight, c.endWeight) << c.end;
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, with the top byte zero:
        // 0x12, 0xAB, 0xFF.
        EXPECT_EQ(p.firstColour, 0x0012ABFFu);
        EXPECT_EQ(p.secondColour, 0x00FF0080u);
    }
}

TEST_P(GradientFill, TheVerticalFlagChoosesTheVerticalEffect)
{
    for (const bool vertical : {false, true}) {
        TFill fill;
        KRDrawGradient(fill.context, kClip, kRect, TKRColorRGB16(0, 0, 0),
                       TKRColorRGB16(0, 0, 0xFFFF), 0.0f, 0.0f, vertical);
        ASSERT_EQ(fill.context->routines.size(), 1u);
        EXPECT_TRUE(
            fill.context->routines[0] ==
            (vertical ? static_cast<KRPixelEffectRoutine>(&TKRPixelFX::VerticalGradientEffect)
                      : static_cast<KRPixelEffectRoutine>(&TKRPixelFX::HorizontalGradientEffect)));
        // Blue grows down the rows or along them; the other way it stays.
        const KRMemoryOffscreen& t = fill.target;
        EXPECT_EQ(t.Pixel32(0, 0), 0u);
        EXPECT_EQ(t.Pixel32(vertical ? 5 : 0, vertical ? 0 : 5), 0u);
        // Index 5 is the last of the 6 rows but only the sixth of the 8 columns, so the bound
        // stays well under 255 to hold for both directions.
        EXPECT_GT(t.Pixel32(vertical ? 0 : 5, vertical ? 5 : 0), 150u);
    }
}

TEST_P(GradientFill, NoTargetNoContextNoDrawing)
{
    TFill fill;
    fill.context->DetachTargetOffscreen();
    KRDrawGradient(fill.context, kClip, kRect, kFirst, kSecond, 0.0f, 0.0f, true);
    EXPECT_TRUE(fill.Unchanged());
    // A null context has to be accepted quietly; the test passes here simply by returning.
    KRDrawGradient(nullptr, kClip, kRect, kFirst, kSecond, 0.0f, 0.0f, true);
    // The target is attached again so that the next call is stopped by its clip and not by a
    // missing target.
    fill.context->SetTargetOffscreen(&fill.target);
    // A clip that misses the rectangle leaves it too.
    KRDrawGradient(fill.context, TKRRect(20, 20, 30, 30), kRect, kFirst, kSecond, 0.0f, 0.0f,
                   false);
    EXPECT_TRUE(fill.Unchanged());
}

// What the context raises reaches the caller, and the fill itself allocates nothing that
// the unwinding could leave behind.
TEST_P(GradientFill, WhatTheContextRaisesPassesThrough)
{
    TFill fill;
    fill.context->raise = true;
    // Both returns must have the same type for the lambda's deduced result, hence KRErr(0), which
    // stands for "nothing was raised".
    auto raisedCode = [&](auto call) {
        try {
            call();
        } catch (const TKRException& e) {
            return e.GetCode();
        }
        return KRErr(0);
    };
    // This is the yardstick: the same effect run on the context without KRDrawGradient, with the
    // engine and the block on the stack.
    auto direct = [&] {
        TKRPixelFX engine;
        TKRGradientEffectParams params;
        fill.context->ApplyPixelEffect(&engine, kClip, kRect, &TKRPixelFX::VerticalGradientEffect,
                                       &params);
    };
    auto filled = [&] {
        KRDrawGradient(fill.context, kClip, kRect, kFirst, kSecond, 0.0f, 0.0f, true);
    };
    // Allocations of one call, the context's records at the capacity they had.
    auto allocations = [&](auto call) {
        // Clearing a vector keeps its capacity, so once warmed up the push_back calls add no
        // allocations to the count.
        fill.context->ClearCalls();
        fill.context->blocks.clear();
        fill.context->routines.clear();
        KRMemFailAllocationAt(0);
        raisedCode(call);
        const uint32_t n = KRMemCountedAllocations();
        KRMemStopFailingAllocations();
        return n;
    };
    // The first two runs only let the records grow to their working size, so their counts are
    // dropped.
    allocations(direct);
    allocations(filled);
    const uint32_t byTheContext = allocations(direct);
    // The direct runs may have drawn on the target, so it goes back to grey before the run whose
    // drawing is checked.
    fill.target.Fill32(0xFF808080);
    const uint32_t byTheFill = allocations(filled);
    EXPECT_FALSE(fill.Unchanged()); // the effect ran before the context raised
    EXPECT_EQ(raisedCode(direct), KRErrBadParameter);
    EXPECT_EQ(raisedCode(filled), KRErrBadParameter);
    // Both counts include what recording and raising cost, so equal counts mean KRDrawGradient
    // added no allocation of its own.
    EXPECT_EQ(byTheFill, byTheContext);
}

} // namespace
