// The graphic context base: its fresh state, the composed text operations over the
// recording context and the fake fonts (7 pixels a character, ascent 12, descent 3),
// font information and its cache, the clip region's store, the savers and the
// measuring functions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFont.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRInterfaceDefaults.h"
#include "KROffscreen.h"
#include "KRRegion.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedFonts.h"

namespace krgraphiccontexttest {

using Rec = KRRecordingContext;

// A recording context held by a counted pointer, as factories hand them out.
TKRCountedPtr<KRRecordingContext> NewContext()
{
    // A pointer written through GetCell is taken over with the reference the object was born with,
    // so the count stays at 1, as FreshState checks.
    TKRCountedPtr<KRRecordingContext> context;
    *context.GetCell() = new KRRecordingContext;
    return context;
}

std::string Text(const TKRString& text) { return std::string(text.GetCString()); }

const TKRColorRGB16 kRed(0xFFFF, 0, 0);
const TKRColorRGB16 kBlack(0, 0, 0);

TEST(GraphicContext, FreshState)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    // Calls qualified with TKRGraphicContext:: below skip virtual dispatch and reach the base's
    // own body instead of the recording context's override.
    TKRGraphicContext& base = *context;
    EXPECT_EQ(context->GetRefCount(), 1u);
    const TKRColorRGB16 grey(0xDDDD, 0xDDDD, 0xDDDD);
    // The outputs start with values the getters should not return, so a getter that writes nothing
    // fails its case.
    TKRColorRGB16 colour(1, 2, 3);
    uint32_t mode = 0, pattern = 9, width = 0;
    TKRTextStyle style(TKRString15("x"), 1, 1);
    TKRPoint origin(5, 5);
    TKRRect untouched(1, 2, 3, 4);
    // Each lambda calls a getter and then compares, joined by the comma operator. The cases share
    // the output variables, so each getter has to run right before its own comparison.
    const struct {
        const char* what;
        std::function<bool()> holds;
    } cases[] = {
        {"fill", [&] { return base.GetFillColor(colour), colour == grey; }},
        {"background", [&] { return base.GetBackColor(colour), colour == grey; }},
        {"pen",
         [&] {
             base.GetPen(mode, pattern, width, colour);
             return mode == 4 && pattern == 0 && width == 1 && colour == kBlack;
         }},
        {"pen colour", [&] { return base.GetPenColor(colour), colour == kBlack; }},
        {"text colour", [&] { return base.GetTextColor(colour), colour == kBlack; }},
        {"text style",
         [&] {
             base.GetTextStyle(style);
             return style.GetStandardStyle() == 2 && !style.IsResolved() && style.size == 65535 &&
                    style.face == 0 && style.fontName.IsEmpty();
         }},
        {"origin", [&] { return base.GetOrigin(origin), origin == TKRPoint(0, 0); }},
        {"target", [&] { return base.GetTargetOffscreen() == nullptr; }},
        {"clip region", [&] { return base.GetClipRegion(false) == nullptr; }},
        {"transparency", [&] { return base.TKRGraphicContext::GetTransparency() == 0.0f; }},
        {"platform handle", [&] { return base.TKRGraphicContext::GetPlatformHandle() == nullptr; }},
        {"text width",
         [&] { return base.TKRGraphicContext::GetTextWidth(TKRString15("ab")) == 0; }},
        {"text bounds",
         [&] {
             return base.TKRGraphicContext::GetTextBounds(TKRString15("ab"), style, 10, 0) == 0;
         }},
        {"pixel colour", [&] { return !base.TKRGraphicContext::GetPixelColor(colour, 0, 0); }},
        {"clip bounds",
         [&] {
             // The base writes nothing, so the rectangle keeps the values it came with; a caller
             // must set it beforehand.
             base.TKRGraphicContext::GetClipBounds(untouched);
             return untouched == TKRRect(1, 2, 3, 4);
         }},
        {"interface",
         [&] {
             int slot = 0;
             return base.QueryInterface(g_KRTranscoderInterfaceID, &slot) == KRErrNoInterface &&
                    slot == 0;
         }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds()) << c.what;
    // The base's SetPen stores nothing; a context's own stores through StorePenState.
    base.TKRGraphicContext::SetPen(3, 2, 5, kRed);
    base.GetPen(mode, pattern, width, colour);
    EXPECT_EQ(mode, 4u);
    // The colour arrives as three separate channels after mode, pattern and width, and GetPen
    // hands it back as one colour.
    base.StorePenState(3, 2, 5, 1, 2, 3);
    base.GetPen(mode, pattern, width, colour);
    EXPECT_EQ(mode, 3u);
    EXPECT_EQ(pattern, 2u);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(colour, TKRColorRGB16(1, 2, 3));
}

// A concrete context that replaces InvertRect only: the pixels it inverts are a row of
// bytes.
class InvertingContext : public TKRGraphicContext {
public:
    uint8_t pixels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    void InvertRect(const TKRRect& rect) override
    {
        // The right edge is excluded, and the bounds check keeps a rectangle wider than the row
        // from writing outside pixels.
        for (int32_t x = rect.left; x < rect.right; ++x)
            if (x >= 0 && x < 8)
                pixels[x] ^= 0xFF;
    }
};

TEST(GraphicContext, HighlightInvertsThroughInvertRect)
{
    TKRCountedPtr<InvertingContext> context;
    *context.GetCell() = new InvertingContext;
    // The rectangle covers x = 2, 3 and 4. Inverting twice would cancel out, so the expected bytes
    // also show that InvertRect did not run a second time.
    context->HighlightRect(TKRRect(2, 0, 5, 1));
    const uint8_t expected[8] = {0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(context->pixels[i], expected[i]) << i;
}

TEST(GraphicContext, TheReservedSlotAfterTextBoundsIsAbstractInTheBase)
{
    TKRCountedPtr<InvertingContext> context;
    *context.GetCell() = new InvertingContext;
    // The try block is there to read the exception's code, which EXPECT_THROW would not check.
    try {
        context->ReservedAfterTextBounds(0);
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrPureVirtualCall);
    }
    // Concrete contexts replace it with nothing.
    TKRCountedPtr<KRRecordingContext> recording = NewContext();
    recording->ReservedAfterTextBounds(7);
    EXPECT_EQ(recording->Calls(), std::vector<std::string>{"ReservedAfterTextBounds(7)"});
}

TEST(GraphicContext, DefaultPenAndTransparentFill)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    // A transparency other than the default makes it visible that the fill puts back the caller's
    // value and does not simply reset it.
    context->SetTransparency(0.25f);
    context->ClearCalls();
    context->SetDefaultPen();
    context->FillRectWithTransparency(TKRRect(1, 2, 3, 4), kRed, 0.5f);
    // SetDefaultPen also makes the text colour black. The transparent fill is composed of four
    // steps: read the current transparency, set 0.5, fill, and set 0.25 again.
    const std::vector<std::string> expected = {
        "SetDefaultPen()",
        "SetTextColor(rgb(0000,0000,0000))",
        "SetPen(4, 0, 1, rgb(0000,0000,0000))",
        "FillRectWithTransparency([1 2 3 4], rgb(ffff,0000,0000), 0.5)",
        "GetTransparency()",
        "SetTransparency(0.5)",
        "FillRectWithColor([1 2 3 4], rgb(ffff,0000,0000))",
        "SetTransparency(0.25)",
    };
    EXPECT_EQ(context->Calls(), expected);
}

TEST(GraphicContext, FloatWidthsAreTheUnsignedWidth)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    EXPECT_EQ(context->GetTextWidthF(TKRString15("abc")), 21.0f);
    context->charWidth = -1; // 0xFFFFFFFF for one character
    // Neither side can hold 4294967295 exactly as a float: the literal and the converted width
    // both round to 4294967296, so they compare equal.
    EXPECT_EQ(context->GetTextWidthF(TKRString15("a")), 4294967295.0f);
}

// ---- truncation

struct TruncateCase {
    const char* text;
    // The limit is a signed 16-bit value, and the measured text width is narrowed to the same size
    // before the two are compared.
    int16_t maxWidth;
    uint32_t flags;
    const char* result;
};

TEST(GraphicContext, Truncation)
{
    // The mark's width comes off the limit first. For "abcdefgh" at 30 that leaves 30 - 7 = 23,
    // room for three characters of 7. In the case of "abc" at 21, 14 is left and "ab" fits
    // exactly. At 5 the remainder is negative, yet one character is kept. The ellipsis is three
    // bytes long but is measured as one character.
    const TruncateCase cases[] = {
        {"abcdefgh", 30, 0, "abcdefgh"},           // no place to cut: unchanged
        {"abcdefgh", 30, 0x01, "abcdefgh"},        // other bits do not count
        {"abc", 22, 0x20, "abc"},                  // narrower
        {"abc", 21, 0x20, "ab."},                  // exactly as wide: shortened
        {"abcdefgh", 30, 0x20, "abc."},            // the end, with a full stop
        {"abcdefgh", 30, 0x10, "ab\xE2\x80\xA6h"}, // the middle, with the ellipsis
        {"abcdefgh", 30, 0x40,
         "\xE2\x80\xA6"
         "fgh"},
        {"abcdefgh", 30, 0x30, ".fgh"}, // another mix keeps index 0 and the stop
        {"abcdef", 5, 0x20, "a."},      // one character always stays
        {"abcdef", 5, 0x10, "a\xE2\x80\xA6"},
        {"abcdef", 5, 0x40,
         "\xE2\x80\xA6"
         "f"},
        {"", 0, 0x20, "."},
        {"abcdefgh", 30, 0x12, "ab\xE2\x80\xA6h"}, // the alignment word's low bits stay out
    };
    for (const auto& c : cases) {
        TKRCountedPtr<KRRecordingContext> context = NewContext();
        TKRDynamicString text(c.text);
        context->TruncateText(text, c.maxWidth, c.flags);
        EXPECT_EQ(Text(text), c.result) << c.text << " " << c.maxWidth << " " << c.flags;
    }
}

TEST(GraphicContext, TruncationMeasuresTheMarkOnceAndComparesSixteenBitWidths)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    TKRDynamicString text("abcdefgh");
    context->TruncateText(text, 30, 0x20);
    // The text, the mark, then the text after each cut.
    const std::vector<std::string> widths = context->CallsNamed("GetTextWidth");
    // Eight characters are cut to three, which takes five cuts with one measurement after each.
    // With the full text and the mark that makes seven.
    ASSERT_EQ(widths.size(), 7u);
    EXPECT_EQ(widths[0], "GetTextWidth(\"abcdefgh\")");
    EXPECT_EQ(widths[1], "GetTextWidth(\".\")");
    EXPECT_EQ(widths[6], "GetTextWidth(\"abc\")");

    // 40000 pixels read as a signed 16-bit width is negative, so narrower than 100.
    context->charWidth = 20000;
    TKRDynamicString wide("ab");
    context->TruncateText(wide, 100, 0x20);
    EXPECT_EQ(Text(wide), "ab");
}

TEST(GraphicContext, TruncationInAStyleRestoresTheContextsStyle)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    const TKRTextStyle own(TKRString63("Own"), 9, 0), other(TKRString63("Other"), 20, 1);
    context->SetTextStyle(own);
    context->SetTextColor(kRed);
    context->ClearCalls();
    TKRDynamicString text("abcdefgh");
    // The limit is applied in the other style, but the caller's style must be back in place when
    // the call returns.
    context->TruncateTextWithStyle(text, 30, 0x20, other);
    EXPECT_EQ(Text(text), "abc.");
    const std::vector<std::string> styles = context->CallsNamed("SetTextStyle");
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0], "SetTextStyle(" + Rec::Text(other) + ")");
    EXPECT_EQ(styles[1], "SetTextStyle(" + Rec::Text(own) + ")");
    // The colour is set just once, when the saved state is put back; choosing the other style does
    // not touch it.
    EXPECT_EQ(context->CallsNamed("SetTextColor"),
              std::vector<std::string>{"SetTextColor(rgb(ffff,0000,0000))"});
    TKRTextStyle after;
    context->GetTextStyle(after);
    EXPECT_TRUE(after.Equals(own));
}

// ---- hit-testing

TEST(GraphicContext, CharacterIndexAtAnOffset)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    // Character edges lie at 0, 7, 14, 21 and so on, and the nearest one wins: 10 is 3 from 7 and
    // 4 from 14, giving 1, while 11 gives 2. The index never passes the last character, so 1000
    // gives 3 for four characters, and empty text gives 0.
    const struct {
        int32_t offset;
        const char* text;
        int32_t index;
    } cases[] = {
        {-5, "abcd", 0}, {0, "abcd", 0},  {3, "abcd", 0},  {4, "abcd", 1}, // nearer 7 than 0
        {10, "abcd", 1}, {11, "abcd", 2}, {14, "abcd", 2}, {20, "abcd", 3}, {1000, "abcd", 3},
        {1000, "", 0},   {5, "", 0},      {-1, "a", 0},    {1000, "a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(context->GetCharIndexAtOffset(c.offset, TKRString63(c.text)), c.index)
            << c.offset << " " << c.text;
    // The prefixes are measured in the style given, and the loop stops past the offset.
    context->ClearCalls();
    const TKRTextStyle style(TKRString63("S"), 9, 0);
    // The prefixes measure 0, 7 and 14. 14 is past 8, so the loop ends there, and 8 is nearer to
    // 7, which is index 1. The rest of the text is never measured.
    EXPECT_EQ(context->GetCharIndexAtOffsetWithStyle(8, TKRString63("abcdef"), style), 1);
    const std::vector<std::string> measured = context->CallsNamed("GetTextWidthWithStyle");
    ASSERT_EQ(measured.size(), 3u);
    EXPECT_EQ(measured[0], "GetTextWidthWithStyle(\"\", " + Rec::Text(style) + ")");
    EXPECT_EQ(measured[2], "GetTextWidthWithStyle(\"ab\", " + Rec::Text(style) + ")");
}

// ---- font information

class FontInfo : public testing::Test {
protected:
    void SetUp() override
    {
        // The table of standard styles is shared by the whole process, so it is copied before the
        // defaults below change it, and TearDown puts it back for the tests that follow.
        for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
            fSaved[i] = g_KRStandardTextStyles[i];
        TKRInterfaceDefaults defaults(true); // standard styles of families the list lacks
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
            g_KRStandardTextStyles[i] = fSaved[i];
    }
    static std::string Info(const TKRFontInfo& info)
    {
        // The order is ascent, descent, widest character, leading, so the fake fonts read as "12 3
        // 7 0".
        return std::to_string(info.ascent) + " " + std::to_string(info.descent) + " " +
               std::to_string(info.widMax) + " " + std::to_string(info.leading);
    }

    TKRTextStyle fSaved[KRStandardTextStyleCount];
};

TEST_F(FontInfo, AStandardStyleIsComputedOnceForTheWholeRun)
{
    KRFakeFonts fonts;
    TKRCountedPtr<KRRecordingContext> first = NewContext(), second = NewContext();
    TKRFontInfo info;
    first->GetFontInfo(info); // the default style follows standard style 2
    EXPECT_EQ(Info(info), "12 3 7 0");
    EXPECT_EQ(fonts.FindCalls(), 1);
    // Asked at the standard style's size; the font's own size is kept.
    EXPECT_EQ(fonts.Metrics().GetLastFont().size, 10.0f);
    EXPECT_EQ(fonts.List().GetEntry(0)->GetSize(), 72.0f);
    first->GetFontInfo(info);
    second->GetFontInfo(info);
    // Two contexts have asked three times with a single font lookup, so the result belongs to the
    // standard style and not to the context that asked first.
    EXPECT_EQ(fonts.FindCalls(), 1);

    TKRTextStyle italic;
    italic.SetStandardStyle(5);
    second->SetTextStyle(italic);
    second->GetFontInfo(info);
    first->SetTextStyle(italic);
    first->GetFontInfo(info);
    // Setting a standard style again does not discard its shared result. A style of its own
    // behaves differently, as the next test shows.
    second->SetTextStyle(italic);
    second->GetFontInfo(info);
    EXPECT_EQ(Info(info), "12 3 7 0");
    // One lookup was for style 2 and one for style 5, since each standard style has its own entry.
    EXPECT_EQ(fonts.FindCalls(), 2);
    EXPECT_EQ(fonts.Metrics().GetLastFont().size, 8.0f);
}

TEST_F(FontInfo, AStyleOfItsOwnIsComputedAgainAfterEachSetTextStyle)
{
    KRFakeFonts fonts;
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    const TKRTextStyle own(TKRString63("Fake Sans"), 20, 0);
    context->SetTextStyle(own);
    TKRFontInfo info;
    context->GetFontInfo(info);
    context->GetFontInfo(info);
    EXPECT_EQ(Info(info), "12 3 7 0");
    // The second request is answered from what the context kept, without another lookup.
    EXPECT_EQ(fonts.FindCalls(), 1);
    EXPECT_EQ(fonts.Metrics().GetLastFont().size, 20.0f);
    // Setting a style drops the kept result even when the new style equals the old one, so the
    // next request looks the font up again.
    context->SetTextStyle(own);
    context->GetFontInfo(info);
    EXPECT_EQ(fonts.FindCalls(), 2);
    // The style form runs in a style scope and leaves the context's own style.
    context->ClearCalls();
    TKRTextStyle standard;
    context->GetFontInfoWithStyle(standard, info);
    // The scope reads the style and the colour, sets the given style, asks, and then writes both
    // back.
    EXPECT_EQ(context->Names(), "GetFontInfoWithStyle GetTextStyle GetTextColor SetTextStyle "
                                "GetFontInfo SetTextStyle SetTextColor");
    TKRTextStyle after;
    context->GetTextStyle(after);
    EXPECT_TRUE(after.Equals(own));
}

// Without fonts nothing is marked computed, so the entry is computed once fonts exist
// instead of answering zero metrics for the whole run.
TEST_F(FontInfo, WithoutFontsAtFirstTheEntryIsComputedOnceFontsExist)
{
    KRFakeFonts fonts(false);
    // The cache outlives a single test. The default style follows entry 2, so that entry is
    // cleared to make zeros the expected answer.
    g_KRStandardFontInfoCache.info[2] = TKRFontInfo(); // what an earlier test left
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    TKRFontInfo info;
    context->GetFontInfo(info);
    EXPECT_EQ(Info(info), "0 0 0 0");
    context->GetFontInfo(info);
    // Both requests tried to find a font, which shows that the failure was not remembered. The
    // metrics were never asked because there was no font to ask about.
    EXPECT_EQ(fonts.FindCalls(), 2);
    EXPECT_EQ(fonts.Metrics().GetCallCount(), 0);
    fonts.AddFonts();
    context->GetFontInfo(info);
    context->GetFontInfo(info);
    EXPECT_EQ(Info(info), "12 3 7 0");
    // The third request finds a font and fills the entry; the fourth is answered from the cache,
    // so there are three lookups but just one metrics call.
    EXPECT_EQ(fonts.FindCalls(), 3);
    EXPECT_EQ(fonts.Metrics().GetCallCount(), 1);
}

TEST_F(FontInfo, AFailedMetricsReadIsNotKept)
{
    KRFakeFonts fonts;
    fonts.Metrics().SetAnswer(KRErrBadFormat);
    // Ones are easy to recognise and differ from both zero and the real metrics, so the check
    // below can tell where the answer came from.
    g_KRStandardFontInfoCache.info[2] = TKRFontInfo{1, 1, 1, 1};
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    TKRFontInfo info;
    // 99 does not survive: even after a failed read the caller's record is overwritten with
    // whatever the cache entry holds.
    info.ascent = 99;
    context->GetFontInfo(info);
    EXPECT_EQ(Info(info), "1 1 1 1"); // the entry as it was
    const TKRTextStyle own(TKRString63("Fake Sans"), 20, 0);
    context->SetTextStyle(own);
    context->GetFontInfo(info);
    fonts.Metrics().SetAnswer(KRNoErr);
    // No SetTextStyle is needed before this retry, because the failed read was not marked as
    // computed for the context's own style either.
    context->GetFontInfo(info);
    EXPECT_EQ(Info(info), "12 3 7 0");
    // Back on the default style, whose read failed at the start, so it is read now instead of
    // giving the ones again.
    context->SetTextStyle(TKRTextStyle());
    context->GetFontInfo(info);
    EXPECT_EQ(Info(info), "12 3 7 0");
    // The four calls are a failed and a successful read for each of the two styles.
    EXPECT_EQ(fonts.Metrics().GetCallCount(), 4);
}

TEST_F(FontInfo, ComputingLeavesTheRecordWhenNothingIsRead)
{
    KRFakeFonts fonts(false);
    TKRFontInfo info;
    info.ascent = 5;
    info.widMax = 6;
    // Failure is reported through the return value alone, so a caller can keep earlier metrics in
    // the same record.
    EXPECT_FALSE(KRComputeFontInfo(TKRTextStyle(), info));
    EXPECT_EQ(info.ascent, 5);
    EXPECT_EQ(info.widMax, 6);
    fonts.AddFonts();
    // A family the list lacks gets the default font's metrics.
    EXPECT_TRUE(KRComputeFontInfo(TKRTextStyle(TKRString63("Missing"), 14, 1), info));
    EXPECT_EQ(Info(info), "12 3 7 0");
    EXPECT_STREQ(fonts.Metrics().GetLastFont().name.GetCString(), "Fake Sans");
    EXPECT_EQ(fonts.Metrics().GetLastFont().size, 14.0f);
}

TEST_F(FontInfo, TextAtABaselinePoint)
{
    KRFakeFonts fonts;
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    // The baseline point becomes a rectangle: the left is 10.7 cut to 10, the right 10.7 + 3 * 7 =
    // 31.7 cut to 31, and the top 20.9 - 12 = 8.9 cut to 8. The bottom is the top plus ascent and
    // descent, 8 + 15 = 23. The last argument is passed on unchanged.
    context->DrawTextAt(10.7f, 20.9f, TKRString15("abc"), 5);
    EXPECT_EQ(context->CallsNamed("DrawTextInRect"),
              std::vector<std::string>{"DrawTextInRect([10 8 31 23], \"abc\", 1, 5)"});
    // Truncating toward zero below zero too.
    context->ClearCalls();
    // Cutting happens after the sums: the right is -3.5 + 7 = 3.5, hence 3, and the top is 5.5 -
    // 12 = -6.5, hence -6. Cutting the point first would give 4 and -7. The bottom is -6 + 15 = 9,
    // from the top already cut.
    context->DrawTextAt(-3.5f, 5.5f, TKRString15("a"), 0);
    EXPECT_EQ(context->CallsNamed("DrawTextInRect"),
              std::vector<std::string>{"DrawTextInRect([-3 -6 3 9], \"a\", 1, 0)"});
}

// ---- the clip region

TKRRegion* RegionOf(const TKRRect& rect)
{
    // The caller owns the returned region and must delete it or hand it to a context that adopts
    // it.
    TKRRegion* region = new TKRRegion;
    region->SetRect(rect);
    return region;
}

TKRRect BoundsOf(const TKRRegion* region)
{
    TKRRect bounds(0, 0, 0, 0);
    region->GetBounds(bounds);
    return bounds;
}

TEST(GraphicContext, TheClipRegionsStore)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    // SetClipRegion copies, so the test still owns this region and the unique_ptr deletes it.
    std::unique_ptr<TKRRegion> mine(RegionOf(TKRRect(0, 0, 10, 10)));
    context->SetClipRegion(mine.get());
    // With false the stored pointer itself comes back. It belongs to the context, must not be
    // deleted, and may be gone after the next change of the clip region.
    TKRRegion* stored = context->GetClipRegion(false);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, mine.get()); // a copy
    EXPECT_EQ(BoundsOf(stored), TKRRect(0, 0, 10, 10));

    // Releasing the old region before copying the new one would read freed memory here, as both
    // are the same object.
    context->SetClipRegion(stored); // the stored region itself: nothing changes
    EXPECT_EQ(context->GetClipRegion(false), stored);
    EXPECT_EQ(BoundsOf(stored), TKRRect(0, 0, 10, 10));

    // With true the caller receives a copy of its own, which is why it goes into a unique_ptr.
    std::unique_ptr<TKRRegion> copy(context->GetClipRegion(true));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), stored);
    EXPECT_EQ(BoundsOf(copy.get()), TKRRect(0, 0, 10, 10));

    TKRRegion* adopted = RegionOf(TKRRect(1, 1, 2, 2));
    context->AdoptClipRegion(adopted); // the context owns it now
    EXPECT_EQ(context->GetClipRegion(false), adopted);
    // Adopting the region already held must not delete it first, or the context would be left with
    // a dangling pointer.
    context->AdoptClipRegion(adopted);
    EXPECT_EQ(BoundsOf(context->GetClipRegion(false)), TKRRect(1, 1, 2, 2));

    context->SetClipRegion(nullptr);
    EXPECT_EQ(context->GetClipRegion(false), nullptr);
    // Asking for a copy when there is no region gives null, so callers have to check the result.
    EXPECT_EQ(context->GetClipRegion(true), nullptr);
    context->AdoptClipRegion(RegionOf(TKRRect(3, 3, 4, 4))); // deleted with the context
}

// ---- savers

TEST(GraphicContext, SaversPutBackWhatTheyTookInOrder)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    const TKRTextStyle style(TKRString63("Kept"), 11, 2);
    // Each property gets a value different from the one set inside the scope below, so every
    // restored value can be told from a leftover.
    context->SetTextStyle(style);
    context->SetTextColor(kRed);
    context->SetPen(3, 1, 2, TKRColorRGB16(1, 2, 3));
    context->SetTransparency(0.5f);
    context->SetFillColor(TKRColorRGB16(4, 5, 6));
    context->SetBackColor(TKRColorRGB16(7, 8, 9));
    context->SetOrigin(TKRPoint(5, 6));
    context->ClipToRect(TKRRect(0, 0, 50, 40));
    context->ClearCalls();
    {
        // The savers are destroyed in reverse order of declaration: clip, colours, pen, then font.
        // The expected calls at the end follow that order.
        TKRSaveFont font(context);
        TKRSavePen pen(context);
        TKRSaveColors colours(context);
        TKRSaveOriginAndClip clip(context);
        // Constructing a saver only reads. Style and colour belong to the font saver, pen and
        // transparency to the pen saver, the next three to the colour saver, and the rest to the
        // origin and clip saver.
        EXPECT_EQ(context->Names(), "GetTextStyle GetTextColor GetPen GetTransparency "
                                    "GetFillColor GetBackColor GetPenColor GetOrigin "
                                    "GetClipBounds GetClipRegion");
        context->ClearCalls();
        context->SetTextStyle(TKRTextStyle());
        context->SetTextColor(kBlack);
        context->SetPen(4, 0, 9, kBlack);
        context->SetTransparency(0.0f);
        context->SetFillColor(kBlack);
        context->SetBackColor(kBlack);
        context->SetOrigin(TKRPoint(0, 0));
        context->ResetClip();
        // The changes above are dropped from the record, so what remains afterwards comes from the
        // destructors alone.
        context->ClearCalls();
    }
    // No clip region was stored, so the clip is rebuilt by resetting it and clipping to the saved
    // bounds. The pen colour is written by the colour saver and again by the pen saver; the pen
    // saver was declared earlier, so it runs later and its value stands.
    const std::vector<std::string> expected = {
        "SetOrigin((5 6))",
        "ResetClip()",
        "ClipToRect([0 0 50 40])",
        "SetFillColor(rgb(0004,0005,0006))",
        "SetBackColor(rgb(0007,0008,0009))",
        "SetPenColor(rgb(0001,0002,0003))",
        "SetPen(3, 1, 2, rgb(0001,0002,0003))",
        "SetTransparency(0.5)",
        "SetTextStyle(" + Rec::Text(style) + ")",
        "SetTextColor(rgb(ffff,0000,0000))",
    };
    EXPECT_EQ(context->Calls(), expected);
    TKRRect clip(0, 0, 0, 0);
    context->GetClipBounds(clip);
    EXPECT_EQ(clip, TKRRect(0, 0, 50, 40));
}

TEST(GraphicContext, TheOriginAndClipSaverHandsItsRegionBack)
{
    TKRCountedPtr<KRRecordingContext> context = NewContext();
    std::unique_ptr<TKRRegion> region(RegionOf(TKRRect(2, 2, 8, 8)));
    context->SetClipRegion(region.get());
    {
        TKRSaveOriginAndClip saved(context);
        // Clearing the region inside the scope would leave the saver with a dead pointer if it had
        // kept the stored one, so it depends on a copy.
        context->SetClipRegion(nullptr);
        context->ClearCalls();
    }
    const std::vector<std::string> calls = context->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], "ResetClip()");
    // With a region saved, the context adopts it in place of the ClipToRect call seen in the test
    // above. Ownership moves to the context, so the saver must not delete it as well.
    EXPECT_EQ(calls[2], "AdoptClipRegion(ptr)");
    ASSERT_NE(context->GetClipRegion(false), nullptr);
    EXPECT_EQ(BoundsOf(context->GetClipRegion(false)), TKRRect(2, 2, 8, 8));
}

// ---- contexts on offscreens and the measuring context

// The core makes no anti-aliased context itself: a recording one plays it here.
void NewRecordingAAContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    // The maker reports failure by leaving the cell empty, so the target is set only when a
    // context was made.
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
}

const KRGraphicsFactories kTestFactories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                            NewRecordingAAContext};
// A null member means that this kind of object cannot be made; callers have to cope with it and
// not call through it.
const KRGraphicsFactories kNoFactories = {nullptr, nullptr, nullptr};

class Factories : public testing::Test {
protected:
    void SetUp() override
    {
        // The measuring context is kept between calls, so one made with the previous factories
        // would otherwise be reused and these tests would measure with it.
        KRReleaseMeasuringContext();
        fBefore = KRSetGraphicsFactories(&kTestFactories);
    }
    void TearDown() override
    {
        // Released before the factories change back, so that no recording context made here is
        // left for later tests.
        KRReleaseMeasuringContext();
        KRSetGraphicsFactories(fBefore);
    }

    const KRGraphicsFactories* fBefore = nullptr;
};

TEST_F(Factories, AContextOnAnOffscreenBorrowsItsDevice)
{
    // The offscreen is declared before the context and so outlives it; the context ends the
    // drawing on it when it is destroyed.
    KRMemoryOffscreen offscreen(4, 4);
    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&offscreen, &context);
    ASSERT_NE(context.Get(), nullptr);
    EXPECT_EQ(context->GetTargetOffscreen(), &offscreen);
    EXPECT_EQ(context->GetPlatformHandle(), static_cast<KRDeviceContext>(&offscreen));
    EXPECT_EQ(offscreen.beginCount, 1);
    EXPECT_EQ(offscreen.GetDrawingNestCount(), 1);
    // Dropping the last reference destroys the context, which gives the device back: one begin is
    // matched by one end and the nesting returns to 0.
    context = nullptr;
    EXPECT_EQ(offscreen.endCount, 1);
    EXPECT_EQ(offscreen.GetDrawingNestCount(), 0);

    // A detached context gives nothing back.
    KRMakeGraphicContext(&offscreen, &context);
    context->DetachTargetOffscreen();
    context = nullptr;
    // Still 1 from the first context: detaching cut the second one's link, so its destruction has
    // no offscreen to end drawing on.
    EXPECT_EQ(offscreen.endCount, 1);
}

TEST_F(Factories, AnOffscreenWithoutADeviceLeavesTheCell)
{
    TKRCountedPtr<TKRGraphicContext> context;
    *context.GetCell() = new KRRecordingContext;
    TKRGraphicContext* before = context.Get();
    KRMemoryOffscreen noDevice(4, 4, 32, false);
    ASSERT_FALSE(noDevice.HasDevice());
    KRMakeGraphicContext(&noDevice, &context);
    EXPECT_EQ(context.Get(), before);
    // The missing device is noticed before drawing begins, so there is nothing to undo.
    EXPECT_EQ(noDevice.beginCount, 0);
    // Without a factory for contexts on devices no context is made either.
    KRSetGraphicsFactories(&kNoFactories);
    KRMemoryOffscreen withDevice(4, 4);
    KRMakeGraphicContext(&withDevice, &context);
    EXPECT_EQ(context.Get(), before);
    // However far the attempt got, the offscreen must not be left in a drawing state when no
    // context exists to end it.
    EXPECT_EQ(withDevice.GetDrawingNestCount(), 0);
}

TEST_F(Factories, MeasuringWithoutAContextOfOnesOwn)
{
    KRFakeFonts fonts;
    const TKRTextStyle style(TKRString63("Fake Sans"), 12, 0);
    // Four characters of 7 pixels give 28.
    EXPECT_EQ(KRMeasureTextWidthWithStyle(TKRString15("abcd"), style), 28u);
    KRRecordingContext* measuring = KRLastRecordingDeviceContext();
    ASSERT_NE(measuring, nullptr);
    const std::vector<std::string> calls = measuring->Calls();
    // The style is set but not put back. The shared context keeps the last style used, so each
    // measurement has to set its own first.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetTextStyle(" + Rec::Text(style) + ")");
    EXPECT_EQ(calls[1], "GetTextWidth(\"abcd\")");
    const TKROffscreen* offscreen = measuring->GetTargetOffscreen();
    ASSERT_NE(offscreen, nullptr);
    // The context stands on a small offscreen of its own, which supplies a device to measure with;
    // the widths do not depend on its size.
    EXPECT_EQ(offscreen->GetWidth(), 5);
    EXPECT_EQ(offscreen->GetHeight(), 5);
    EXPECT_EQ(offscreen->GetDepth(), 32u);
    EXPECT_TRUE(offscreen->IsTopDown());

    // The height is ascent plus descent, 12 + 3, and the fake fonts have no leading to show
    // whether it would count.
    EXPECT_EQ(KRGetTextHeightWithStyle(style), 15u);
    TKRFontInfo info;
    KRGetFontInfoWithStyle(style, info);
    EXPECT_EQ(info.ascent, 12);
    EXPECT_EQ(info.widMax, 7);
    // The recording context returns this preset number, which shows that the answer and the two
    // trailing arguments pass through unchanged.
    measuring->textBoundsAnswer = 45;
    EXPECT_EQ(KRMeasureTextBounds(TKRString15("ab"), style, 7, 0), 45u);
    EXPECT_EQ(measuring->CallsNamed("GetTextBounds"),
              std::vector<std::string>{"GetTextBounds(\"ab\", " + Rec::Text(style) + ", 7, 0)"});
    // One context for all of them.
    EXPECT_EQ(KRLastRecordingDeviceContext(), measuring);
}

TEST_F(Factories, TheMeasuringContextIsTheFactoriesAntiAliasedOne)
{
    // Without the member none is made, though the other two could make a context.
    const KRGraphicsFactories noAntiAliased = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                               nullptr};
    // The two remaining factories are real, so a false answer shows that the measuring context
    // does not fall back on the plain device context.
    KRSetGraphicsFactories(&noAntiAliased);
    EXPECT_FALSE(KRGetMeasuringContext());
    // Made through the installed maker; none is installed in the core alone.
    const KRGraphicsFactories installed = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                           KRNewInstalledAAContext};
    KRSetGraphicsFactories(&installed);
    EXPECT_FALSE(KRGetMeasuringContext());
    KRSetAAContextMaker(NewRecordingAAContext);
    // The earlier failures were not remembered: as soon as a maker is installed the next request
    // succeeds.
    EXPECT_TRUE(KRGetMeasuringContext());
    // TearDown restores the factories but not the installed maker, so the test has to remove it
    // itself.
    KRSetAAContextMaker(nullptr);
}

TEST_F(Factories, NoMeasuringContextMeasuresNothing)
{
    KRSetGraphicsFactories(&kNoFactories);
    const TKRTextStyle style(TKRString63("Fake Sans"), 12, 0);
    EXPECT_FALSE(KRGetMeasuringContext());
    // Without a context the measurements give 0 and do not raise, so a caller cannot tell this
    // from empty text by the number alone.
    EXPECT_EQ(KRMeasureTextWidthWithStyle(TKRString15("abcd"), style), 0u);
    EXPECT_EQ(KRMeasureTextBounds(TKRString15("abcd"), style, 10, 0), 0u);
    EXPECT_EQ(KRGetTextHeightWithStyle(style), 0u);
    TKRFontInfo info;
    // The marker value must survive: the record is left as it was and is not cleared, so callers
    // should initialise it before asking.
    info.ascent = 33;
    KRGetFontInfoWithStyle(style, info);
    EXPECT_EQ(info.ascent, 33);
}

} // namespace krgraphiccontexttest
