// The anti-aliased context's text on the fonts the set-up installs (DejaVu and
// Liberation), against the Windows context, and the measuring context through the
// platform's factories.
#include <gtest/gtest.h>

#include <cmath>

#include "CFont.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "TKRAAGraphicContext.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRSystemFace.h"

namespace {

const TKRDynamicString kPangram("The quick brown fox jumps over the lazy dog");

TEST(AARealFonts, WidthsFollowTheFontAndAgreeWithTheWindowsContext)
{
    KRShutDownAARenderer(); // a registry of an earlier font list goes
    KRMemoryOffscreen offscreen(8, 8);
    TKRCountedPtr<TKRGraphicContext> aa;
    KRNewAAGraphicContext(&offscreen, &aa);
    TKRCountedPtr<TKRGraphicContext> windows;
    KRGetScreenGraphicContext(&windows);
    ASSERT_NE(windows.Get(), nullptr);
    float widths[2] = {0, 0}, platformWidths[2] = {0, 0};
    const char* families[2] = {"DejaVu Sans", "Liberation Sans"};
    for (int i = 0; i < 2; ++i) {
        const TKRTextStyle style(TKRString63(families[i]), 100, 0);
        aa->SetTextStyle(style);
        windows->SetTextStyle(style);
        CFont* font = static_cast<TKRAAGraphicContext*>(aa.Get())->GetGlyphFont();
        ASSERT_NE(font, nullptr);
        TKRString255 name;
        font->GetPlatformFont()->GetName(name);
        EXPECT_STREQ(name.GetCString(), families[i]);
        widths[i] = aa->GetTextWidthF(kPangram);
        const float platform = static_cast<float>(windows->GetTextWidth(kPangram));
        platformWidths[i] = platform;
        EXPECT_NEAR(widths[i], platform, platform * 0.01f) << families[i];
    }
    // The families differ here exactly when the system's mapper tells them apart: with
    // the character set every font is made with, Wine maps both to one face.
    const bool differ = std::fabs(widths[0] - widths[1]) > widths[1] * 0.02f;
    const bool platformDiffers =
        std::fabs(platformWidths[0] - platformWidths[1]) > platformWidths[1] * 0.02f;
    EXPECT_EQ(differ, platformDiffers);
    aa = nullptr;
    KRShutDownAARenderer();
}

TEST(AARealFonts, TheMeasuringContextMeasuresWithRealFonts)
{
    KR_SKIP_UNLESS_SYSTEM_FACE("Liberation Sans");
    KRShutDownAARenderer();
    const KRGraphicsFactories* before = KRSetGraphicsFactories(nullptr);
    ASSERT_TRUE(KRGetMeasuringContext());
    const TKRTextStyle style(TKRString63("Liberation Sans"), 12, 0);
    const uint32_t four = KRMeasureTextWidthWithStyle(TKRString15("abcd"), style);
    const uint32_t eight = KRMeasureTextWidthWithStyle(TKRString15("abcdabcd"), style);
    EXPECT_GT(four, 8u);
    EXPECT_LT(four, 48u);
    EXPECT_NEAR(double(eight), 2.0 * four, 2.0);
    const TKRTextStyle larger(TKRString63("Liberation Sans"), 24, 0);
    EXPECT_GT(KRMeasureTextWidthWithStyle(TKRString15("abcd"), larger), four + 4);
    // A paragraph wraps to more lines in a narrower width.
    const TKRDynamicString paragraph("one two three four five six seven eight nine ten");
    const uint32_t wide = KRMeasureTextBounds(paragraph, style, 400, 0);
    const uint32_t narrow = KRMeasureTextBounds(paragraph, style, 60, 0);
    EXPECT_GT(wide, 0u);
    EXPECT_GE(narrow, 3 * wide);
    KRShutDownAARenderer();
    KRSetGraphicsFactories(before);
}

} // namespace
