// The anti-aliased context's text on scripted outlines and fonts measuring ascent 12,
// descent 3 and leading 0: the glyph font and its fallbacks, widths, wrapped heights,
// and where baseline, rectangle and vertical text put their ink.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CFont.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "support/KRAAContextTestSupport.h"
#include "support/KRScriptedFonts.h"
#include "support/KRScriptedOutlines.h"

namespace {

using namespace KRAATest;

constexpr uint32_t kRedPixel = 0xFFFF0000u;

KRScriptedGlyph Advance(float ems)
{
    KRScriptedGlyph g;
    g.advance = ems;
    return g;
}

// At 12 pixels: 'A' a 6 pixel block standing on the baseline and 6 on; '.' 3 and 3; 'M'
// 12 and 12; ' ' and 'E' advance 6 and 12 without ink; 'X' advances 12.2; code 2 12.
std::map<uint16_t, KRScriptedGlyph> TextGlyphs()
{
    return {{'A', KRScriptedGlyph::Square(0.0f, 0.0f, 0.5f, 0.5f)},
            {'.', KRScriptedGlyph::Square(0.0f, 0.0f, 0.25f, 0.25f)},
            {'M', KRScriptedGlyph::Square(0.0f, 0.0f, 1.0f, 1.0f)},
            {' ', Advance(0.5f)},
            {'E', Advance(1.0f)},
            {'X', Advance(12.2f / 12.0f)},
            {2, Advance(1.0f)}};
}

// A row of the 60 pixel wide target: '#' in the given [from, to) spans, '.' elsewhere.
std::string Ink(std::initializer_list<std::pair<int, int>> spans)
{
    std::string row(60, '.');
    for (const auto& s : spans)
        for (int x = s.first; x < s.second; ++x)
            row[size_t(x)] = '#';
    return row;
}

TKRTextStyle AATextStyle(const char* family = "Fake Sans", uint16_t size = 12)
{
    return TKRTextStyle(TKRString63(family), size, 0);
}

struct AAText : AAContext {
    KRFakeFonts fonts;
    KRScriptedOutlines outlines{TextGlyphs()};

    void SetUp() override
    {
        AAContext::SetUp();
        context->SetTextStyle(AATextStyle());
        context->SetTextColor(kRed);
        context->SetBackColor(kGreen);
    }
    void TearDown() override
    {
        AAContext::TearDown();
        KRShutDownAARenderer(); // the registry holds this test's fonts
    }
    // Pixels other than black lie exactly in r (caller coordinates are pixels).
    void ExpectInkExactly(const TKRRect& r, uint32_t colour = kRedPixel)
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                ASSERT_EQ(At(x, y) & 0xFFFFFFu, colour & 0xFFFFFFu) << x << "," << y;
        EXPECT_EQ(Changed(), (r.right - r.left) * (r.bottom - r.top));
    }
    // The columns of row y that are not black.
    std::string Row(int32_t y)
    {
        std::string s;
        for (int32_t x = 0; x < 60; ++x)
            s += At(x, y) == kBlack ? '.' : '#';
        return s;
    }
};

TEST_F(AAText, AnEqualStyleKeepsTheGlyphFont)
{
    CFont* font = context->GetGlyphFont();
    ASSERT_NE(font, nullptr);
    const int finds = fonts.FindCalls();
    context->SetTextStyle(AATextStyle());
    EXPECT_EQ(context->GetGlyphFont(), font);
    EXPECT_EQ(fonts.FindCalls(), finds);
    KRScriptedFace serif;
    serif.name = "Fake Serif";
    KRAddScriptedFaces(fonts.List(), {serif}, "");
    context->SetTextStyle(AATextStyle("Fake Serif"));
    CFont* other = context->GetGlyphFont();
    EXPECT_NE(other, font);
    EXPECT_GT(fonts.FindCalls(), finds);
    EXPECT_EQ(context->GetTextSize(), 12);
}

TEST_F(AAText, AnUnknownFamilyDrawsInArialWhenListed)
{
    KRScriptedFace arial;
    arial.name = "Arial";
    KRAddScriptedFaces(fonts.List(), {arial}, "");
    context->SetTextStyle(AATextStyle("Nowhere"));
    context->DrawTextAt(10, 30, TKRString15("A"), 0);
    ExpectInkExactly(TKRRect(10, 24, 16, 30));
    EXPECT_EQ(outlines.GetFamilies(), std::set<std::string>{"Arial"});
}

TEST_F(AAText, AnUnknownFamilyWithoutArialDrawsInTheDefaultFont)
{
    context->SetTextStyle(AATextStyle("Nowhere"));
    EXPECT_EQ(context->GetTextWidth(TKRString15("AA")), 12u);
    context->DrawTextAt(10, 30, TKRString15("A"), 0);
    ExpectInkExactly(TKRRect(10, 24, 16, 30));
    EXPECT_EQ(outlines.GetFamilies(), std::set<std::string>{"Fake Sans"});
}

TEST_F(AAText, AListWithoutFontsMeasuresAndDrawsNothing)
{
    KRSetFontList(new TFontList);
    EXPECT_EQ(context->GetGlyphFont(), nullptr);
    EXPECT_EQ(context->GetTextWidth(TKRString15("AAA")), 0u);
    context->DrawTextAt(10, 30, TKRString15("AAA"), 0);
    context->DrawTextInRect(TKRRect(0, 0, 60, 50), TKRString15("AAA"), 1, 1);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(AAText, WidthsRoundUpToWholePixels)
{
    const struct {
        const char* text;
        float widthF;
        uint32_t width;
    } cases[] = {
        {"E", 12.0f, 12},
        {"EE", 24.0f, 24},
        {"EEE", 36.0f, 37}, // from 32 pixels on, 0.999999 rounds a whole width up too
        {"X", 12.19995f, 13},
        {"AA", 12.0f, 12},
        {"A.", 9.0f, 9},
        {"A\x02", 18.0f, 18}, // codes 2 and 3 count though they never advance the pen
        {"", 0.0f, 0},
        {"A\xE2\x82\xAC", 6.0f, 6}, // a character without an outline adds nothing
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(context->GetTextWidthF(TKRDynamicString(c.text)), c.widthF, 1e-4f) << c.text;
        EXPECT_EQ(context->GetTextWidth(TKRDynamicString(c.text)), c.width) << c.text;
    }
    context->SetTextStyle(AATextStyle("Fake Sans", 24));
    EXPECT_EQ(context->GetTextWidth(TKRString15("AA")), 24u);
}

TEST_F(AAText, WrappedHeights)
{
    const struct {
        const char* text;
        uint32_t width;
        uint32_t flags;
        uint32_t height;
    } cases[] = {
        {"MM", 10, 0, 45},      // each wider than the width: the first line stays empty
        {"MMMMMMMM", 1, 2, 15}, // one line whatever the text
        {"AA AA", 20, 0, 30},   // the second word goes to the next line
        {"AA AA", 30, 0, 15},
        {"A\rA", 100, 0, 30},            // the line break
        {"A\nA", 100, 0, 15},            // a line feed is no line break
        {"A\x02\x03\x02\x03", 6, 0, 15}, // codes 2 and 3 are never measured
        {"", 10, 0, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(context->GetTextBounds(TKRDynamicString(c.text), AATextStyle(), c.width, c.flags),
                  c.height)
            << c.text << " in " << c.width;
}

TEST_F(AAText, WrappedHeightsAreMeasuredInTheGivenStyleWhichGoesAgain)
{
    // 'A' is 12 pixels wide at 24: two lines; at the context's own 12 one.
    EXPECT_EQ(context->GetTextBounds(TKRString15("AA"), AATextStyle("Fake Sans", 24), 20, 0), 30u);
    TKRTextStyle now;
    context->GetTextStyle(now);
    EXPECT_TRUE(now.Equals(AATextStyle()));
    EXPECT_EQ(context->GetTextWidth(TKRString15("A")), 6u);
    EXPECT_EQ(context->GetTextBounds(TKRString15("AA"), AATextStyle(), 20, 0), 15u);
}

TEST_F(AAText, BaselineTextAndItsErasedRectangle)
{
    context->DrawTextAt(10, 30, TKRString15("A"), 0);
    ExpectInkExactly(TKRRect(10, 24, 16, 30));
    offscreen.Fill32(kBlack);
    // Text without ink: only the erased rectangle, from the truncated corners.
    context->DrawTextAt(10.7f, 30.4f, TKRString15("EE"), 1);
    ExpectInkExactly(TKRRect(10, 18, 34, 33), 0xFF00FF00u);
    // A line break goes down a line step and back; code 10 and 2 do not draw.
    offscreen.Fill32(kBlack);
    context->DrawTextAt(10, 20,
                        TKRDynamicString("\x02"
                                         "A\rA"),
                        0);
    EXPECT_EQ(Row(17), Ink({{10, 16}}));
    EXPECT_EQ(Row(32), Ink({{10, 16}}));
    EXPECT_EQ(Changed(), 72);
}

TEST_F(AAText, BaselineTextKeepsToTheClipRegion)
{
    SetTwoRectangleRegion(TKRRect(0, 0, 20, 50), TKRRect(30, 0, 60, 50));
    context->DrawTextAt(5, 30, TKRString15("AAAAAAAA"), 0);
    EXPECT_EQ(Row(27), Ink({{5, 20}, {30, 53}}));
}

TEST_F(AAText, ShortenedAndClippedLinesAlignedToTheEnd)
{
    // "AAAA." ends at the rectangle's right edge; without the truncation bits the
    // whole text starts left of the rectangle and is clipped to it.
    offscreen.Fill32(kBlack);
    context->DrawTextInRect(TKRRect(10, 10, 40, 25), TKRString15("AAAAAAAA"), 4 | KRTruncateEnd, 2);
    EXPECT_EQ(Row(17), Ink({{13, 37}}));
    EXPECT_EQ(Row(21), Ink({{13, 40}}));
    offscreen.Fill32(kBlack);
    context->DrawTextInRect(TKRRect(10, 10, 40, 25), TKRString15("AAAAAAAA"), 4, 2);
    // Rounded up in single precision, the 48 pixels measure 49: the text ends at 39.
    EXPECT_EQ(context->GetTextWidth(TKRString15("AAAAAAAA")), 49u);
    EXPECT_EQ(Row(17), Ink({{10, 39}}));
    EXPECT_EQ(Row(21), Ink({{10, 39}}));
}

TEST_F(AAText, TwoClipRectanglesEraseOnceAndDrawInBoth)
{
    context->SetTransparency(0.5f);
    context->EraseRect(TKRRect(59, 49, 60, 50));
    const uint32_t erasedOnce = At(59, 49);
    SetTwoRectangleRegion(TKRRect(0, 0, 25, 50), TKRRect(35, 0, 60, 50));
    context->DrawTextInRect(TKRRect(5, 10, 55, 30), TKRString15("AAAAAAAA"), 1, 1 | 2);
    EXPECT_EQ(At(6, 12), erasedOnce);
    EXPECT_EQ(At(50, 28), erasedOnce);
    EXPECT_EQ(At(30, 12), kBlack);
    EXPECT_NE(At(6, 20), erasedOnce);
    EXPECT_NE(At(40, 20), erasedOnce);
    EXPECT_EQ(At(6, 20), At(40, 20));
    EXPECT_EQ(At(30, 20), kBlack);
}

TEST_F(AAText, LinesOfARectangle)
{
    const struct {
        const char* text;
        uint32_t alignment, flags;
        TKRRect rect;
        std::vector<std::pair<int32_t, std::string>> rows;
    } cases[] = {
        // Code 13 starts a line, code 10 does not (it has no glyph: it advances 0).
        {"A\rA", 1, 0, TKRRect(10, 10, 40, 50), {{21, Ink({{10, 16}})}, {36, Ink({{10, 16}})}}},
        {"A\nA", 1, 0, TKRRect(10, 10, 40, 50), {{21, Ink({{10, 22}})}, {36, Ink({})}}},
        // Centred along and across: one line, then two.
        {"AA", 2, 2 | 4, TKRRect(10, 10, 40, 35), {{21, Ink({{19, 31}})}, {20, Ink({})}}},
        {"A\rAA",
         2,
         4,
         TKRRect(10, 10, 40, 50),
         {{26, Ink({{22, 28}})}, {41, Ink({{19, 31}})}, {20, Ink({})}}},
        // A word that does not fit goes to the next line.
        {"AAAA AA", 1, 0, TKRRect(10, 10, 50, 50), {{21, Ink({{10, 34}})}, {36, Ink({{10, 22}})}}},
        // The spaces where the line wraps are not drawn on the next.
        {"AAA  A", 1, 0, TKRRect(10, 10, 28, 50), {{21, Ink({{10, 28}})}, {36, Ink({{10, 16}})}}},
        // Wrapped lines are aligned each by its own width, the space at the wrap not
        // counted.
        {"AAAA AA", 4, 0, TKRRect(10, 10, 50, 50), {{21, Ink({{26, 50}})}, {36, Ink({{38, 50}})}}},
        {"AAAA AA", 2, 0, TKRRect(10, 10, 50, 50), {{21, Ink({{18, 42}})}, {36, Ink({{24, 36}})}}},
        // A word of half the width or more is broken inside.
        {"A MMM",
         1,
         0,
         TKRRect(10, 10, 40, 50),
         {{21, Ink({{10, 16}, {22, 34}})}, {15, Ink({{22, 34}})}, {30, Ink({{10, 34}})}}},
    };
    for (const auto& c : cases) {
        offscreen.Fill32(kBlack);
        context->DrawTextInRect(c.rect, TKRDynamicString(c.text), c.alignment, c.flags);
        for (const auto& r : c.rows)
            EXPECT_EQ(Row(r.first), r.second) << c.text << " row " << r.first;
    }
}

TEST_F(AAText, VerticalTextInk)
{
    const struct {
        uint32_t flags;
        bool inRect;
        TKRRect ink;
    } cases[] = {
        {16, false, TKRRect(26, 13, 32, 25)}, // turned one way: up from the baseline point
        {32, false, TKRRect(23, 25, 29, 37)}, // the other way: down
        {16 | 2, true, TKRRect(16, 38, 22, 50)},
        {32 | 2, true, TKRRect(28, 10, 34, 22)},
    };
    for (const auto& c : cases) {
        offscreen.Fill32(kBlack);
        if (c.inRect)
            context->DrawTextInRect(TKRRect(10, 10, 40, 50), TKRString15("AA"), 1, c.flags);
        else
            context->DrawTextAt(20, 25, TKRString15("AA"), c.flags);
        SCOPED_TRACE(c.flags);
        ExpectInkExactly(c.ink);
    }
}

TEST(AABareText, TextBeyondABareMapLeavesTheGuards)
{
    KRFakeFonts fonts;
    KRScriptedOutlines outlines{TextGlyphs()};
    constexpr int32_t kW = 16, kH = 12, kMargin = 6, kStride = kW + 2 * kMargin;
    constexpr uint32_t kGuard = 0x5A5A5A5Au;
    std::vector<uint32_t> block(size_t(kStride) * (kH + 2 * kMargin), kGuard);
    TKRPixelBufferInfo info{};
    info.base = &block[size_t(kMargin) * kStride + kMargin];
    info.rowBytes = kStride * 4;
    info.rowStep = kStride * 4;
    info.width = kW;
    info.height = kH;
    info.depth = 32;
    info.bytesPerPixel = 4;
    info.topDown = 1;
    info.valid = 1;
    {
        TKRAAGraphicContext context(&info);
        context.SetTextStyle(AATextStyle("Fake Sans", 40));
        TKRRegion region;
        region.SetRect(TKRRect(-100, -100, 100, 100));
        context.SetClipRegion(&region);
        context.DrawTextAt(-20, 30, TKRString15("MMM"), 0);
        context.DrawTextInRect(TKRRect(-50, -50, 80, 80), TKRString15("M M M"), 1, 0);
        context.DrawTextAt(-5, -5, TKRString15("MM"), 16);
    }
    KRShutDownAARenderer();
    int inside = 0;
    for (int32_t y = 0; y < kH + 2 * kMargin; ++y)
        for (int32_t x = 0; x < kStride; ++x) {
            const bool inMap = x >= kMargin && x < kMargin + kW && y >= kMargin && y < kMargin + kH;
            if (inMap)
                inside += block[size_t(y) * kStride + x] != kGuard;
            else
                ASSERT_EQ(block[size_t(y) * kStride + x], kGuard) << x << "," << y;
        }
    EXPECT_GT(inside, 0);
}

// ---- the measuring context

const KRGraphicsFactories kMeasuringFactories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                                 KRNewInstalledAAContext};

TEST_F(AAText, TheMeasuringContextMeasuresAsAContext)
{
    KRReleaseMeasuringContext();
    const KRGraphicsFactories* before = KRSetGraphicsFactories(&kMeasuringFactories);
    const TKRTextStyle large = AATextStyle("Fake Sans", 24);
    const TKRDynamicString text("AA. M");
    context->SetTextStyle(large);
    const uint32_t expected = context->GetTextWidth(text);
    EXPECT_EQ(context->GetTextWidthF(text), 66.0f);
    EXPECT_EQ(KRMeasureTextWidthWithStyle(text, large), expected);
    EXPECT_EQ(KRMeasureTextBounds(TKRString15("MM"), AATextStyle(), 10, 0), 45u);
    EXPECT_EQ(KRGetTextHeightWithStyle(AATextStyle()), 15u);
    // Shutting the renderer down takes the measuring context; the next measurement
    // makes it again.
    KRShutDownAARenderer();
    EXPECT_EQ(KRMeasureTextWidthWithStyle(text, large), expected);
    KRReleaseMeasuringContext();
    KRSetGraphicsFactories(before);
}

} // namespace
