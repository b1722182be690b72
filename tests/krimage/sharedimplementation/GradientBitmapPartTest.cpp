// The gradient strip: the cursor's limits (a strip of no width included), the columns
// painted from the gradient, and the cursor column's ramps byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "GradientTestSupport.h"
#include "sharedimplementation/GradientBitmapPart.h"
#include "support/KRRecordingContext.h"

namespace gradientbitmapparttest {

// Draws the gradient strip through a recording context and reads the pixels back from its
// offscreen. Tests size the strip, add stops to the target that serves as its gradient source, set
// the cursor column and then compare pixels. The cursor column shows grey ramps in place of the
// gradient, so colour checks keep the cursor away from the columns they look at. Pixels are
// compared as 0x00RRGGBB.
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;

class GradientStrip : public testing::Test {
protected:
    void SetUp() override
    {
        GradientTarget::Create(fTarget);
        TGradientBitmapPart::Create(fStrip);
        fStrip->SetGradientSource(fTarget.Get());
    }
    void Size(int32_t w, int32_t h) { fStrip->SetBounds(TKRRect(0, 0, w, h), false, false); }
    // The call list is copied out because the context dies here; the returned buffer belongs to
    // the strip and outlives it.
    const TKRPixelBufferInfo& Draw()
    {
        KRRecordingContext context;
        fStrip->DrawContent(&context, TKRRect(0, 0, 1000, 1000));
        calls = context.Calls();
        return *fStrip->GetOffscreen();
    }
    std::vector<uint32_t> Column(const TKRPixelBufferInfo& map, int32_t x)
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < map.height; ++y)
            out.push_back(*map.GetPixelAddress32(x, y));
        return out;
    }
    static std::vector<uint32_t> Greys(const std::vector<int>& values)
    {
        std::vector<uint32_t> out;
        for (int v : values)
            out.push_back((uint32_t(v) << 16) | (uint32_t(v) << 8) | uint32_t(v));
        return out;
    }

    TKRCountedPtr<GradientTarget> fTarget;
    TKRCountedPtr<TGradientBitmapPart> fStrip;
    std::vector<std::string> calls;
};

TEST_F(GradientStrip, TheCursorStaysOnTheStripsColumns)
{
    Size(100, 10);
    struct {
        int32_t x, stored;
        float position;
    } const cases[] = {{150, 99, 0.99f}, {-5, 0, 0.0f}, {40, 40, 0.4f}, {99, 99, 0.99f}};
    for (const auto& c : cases) {
        fStrip->SetCursorX(c.x);
        EXPECT_EQ(fStrip->GetCursorX(), c.stored) << c.x;
        EXPECT_FLOAT_EQ(fStrip->GetCursorPosition(), c.position) << c.x;
    }
    // 0.255 x 100 is cut to column 25; 1.0 would be column 100 and is held at 99, the last one.
    fStrip->SetCursorPosition(0.255f);
    EXPECT_EQ(fStrip->GetCursorX(), 25);
    fStrip->SetCursorPosition(1.0f);
    EXPECT_EQ(fStrip->GetCursorX(), 99);
}

TEST_F(GradientStrip, AStripOfNoWidthKeepsItsCursorAtZero)
{
    // With width 0 the position must come out as 0 without a division by the width.
    Size(0, 10);
    fStrip->SetCursorX(5);
    EXPECT_EQ(fStrip->GetCursorX(), 0);
    EXPECT_EQ(fStrip->GetCursorPosition(), 0.0f);
    fStrip->SetCursorPosition(0.5f);
    EXPECT_EQ(fStrip->GetCursorX(), 0);
}

TEST_F(GradientStrip, OneStopPaintsEveryColumn)
{
    Size(100, 10);
    fTarget->Add(0.5f, 1.0f, 0.0f, 0.0f);
    fStrip->SetCursorX(99);
    const TKRPixelBufferInfo& map = Draw();
    EXPECT_EQ(map.width, 100);
    EXPECT_EQ(map.height, 10);
    for (int32_t x = 0; x < 99; ++x)
        for (int32_t y = 0; y < 10; ++y)
            ASSERT_EQ(*map.GetPixelAddress32(x, y), kRed) << x << "," << y;
    // Drawn whole and opaque (no owner).
    EXPECT_EQ(calls.front(), "SetTransparency(0)");
}

TEST_F(GradientStrip, StopsInsideTheStripPaintBothEndsInTheirColours)
{
    Size(100, 4);
    // The later stop goes in first, so the painting cannot rely on the target's order.
    fTarget->Add(0.8f, 0.0f, 0.0f, 1.0f);
    fTarget->Add(0.2f, 1.0f, 0.0f, 0.0f);
    fStrip->SetCursorX(50);
    const TKRPixelBufferInfo& map = Draw();
    for (int32_t x = 0; x <= 20; ++x)
        EXPECT_EQ(Column(map, x), std::vector<uint32_t>(4, kRed)) << x;
    for (int32_t x = 80; x < 100; ++x)
        EXPECT_EQ(Column(map, x), std::vector<uint32_t>(4, kBlue)) << x;
    // Between them the red falls and the blue rises.
    const uint32_t middle = *map.GetPixelAddress32(35, 0);
    // Column 35 is a quarter of the way from 0.2 to 0.8: red 0.75 x 255 = 191.25 and blue 63.75,
    // both cut.
    EXPECT_EQ(middle >> 16, 191u);
    EXPECT_EQ(middle & 0xFF, 63u);
}

TEST_F(GradientStrip, TheCursorColumnIsOneRampOnAStopAndTwoElsewhere)
{
    Size(100, 10);
    fTarget->Add(0.5f, 1.0f, 0.0f, 0.0f);
    // With 10 rows the single ramp is 255 x (1 - y / 10), cut, so row 1 is 229. The double ramp
    // falls over five rows, 51 at a time, and climbs again from row 5.
    struct {
        int32_t x;
        std::vector<int> greys;
    } const cases[] = {
        // 0.52 lies within 0.03 of the stop: one ramp from white.
        {52, {255, 229, 204, 178, 153, 127, 102, 76, 51, 25}},
        // 0.40 does not: two ramps meeting in black at the middle row.
        {40, {255, 204, 153, 102, 51, 0, 51, 102, 153, 204}},
    };
    for (const auto& c : cases) {
        fStrip->SetCursorX(c.x);
        EXPECT_EQ(Column(Draw(), c.x), Greys(c.greys)) << c.x;
    }
}

TEST_F(GradientStrip, AStripOneRowHighDrawsTheOneRamp)
{
    // The cursor at 0.10 is far from the stop and would call for two ramps, but half of one row
    // leaves no rows for either, so the single ramp gives white.
    Size(100, 1);
    fTarget->Add(0.9f, 1.0f, 0.0f, 0.0f);
    fStrip->SetCursorX(10);
    EXPECT_EQ(Column(Draw(), 10), Greys({255}));
}

} // namespace gradientbitmapparttest
