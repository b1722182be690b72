// The linear slider's geometry: the four scales on a rail from x 20 to x 220, a custom
// display range, thumbs side by side, the regions for texts above, beside and none, the
// rail between the thumb images, the rail images' rectangles, the value text, and its
// pixels in a 32-bit memory offscreen, enabled and disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFSliderTestSupport.h"
#include "KRGraphicContext.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace kflinearslidertest {

using namespace kfslider;
using V = std::vector<float>;

// A slider whose rail runs from x 20 to x 220: texts beside a track from 3 to 57.5
// percent of 400 pixels (12 to 230), thumbs that may overlap (no thumb widths taken).
TKRCountedPtr<TKFLinearSliderPart> OnTheRail(int32_t scale)
{
    // The rail starts 8 pixels inside the track region and ends 10 before its right edge: 12 + 8
    // is 20 and 230 - 10 is 220. Its height of 15 is the middle of the 30-pixel bounds.
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    slider->SetAllowOverlap(true);
    slider->SetTextLayout(KFSliderTextsBeside);
    slider->SetTrackExtent(3.0f, 57.5f);
    slider->SetScale(scale);
    // The bounds come after all the other settings, and the tests read the rail straight after
    // this without calling LayoutRail.
    slider->SetBounds(TKRRect(0, 0, 400, 30), false, false);
    return slider;
}

TEST(LinearSlider, TheRailRunsFromTwentyToTwoHundredTwenty)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = OnTheRail(0);
    EXPECT_EQ(slider->GetTrackRegion(), TKRRect(12, 0, 230, 30));
    EXPECT_EQ(slider->GetRailStart(), TKRPoint(20, 15));
    EXPECT_EQ(slider->GetRailEnd(), TKRPoint(220, 15));
    EXPECT_EQ(slider->GetTrackSize(), TKRPoint(218, 30));
}

// Checks both directions against fixed pairs. Values and points beyond the ends are held to the
// ends, so -5 gives x 20 and x 300 gives 100.
TEST(LinearSlider, ValuesAndPositionsOnTheFourScales)
{
    // On the 200-pixel rail, scale 0 is even: 25 lies 50 pixels in, at 70. Value 50 lies 23 pixels
    // in on scale 3 but 176 on scale 1. Scale 2 keeps 50 in the middle and squeezes both outer
    // quarters: 25 is 26 pixels from the start and 75 is 27 from the end.
    const struct {
        int32_t scale;
        float value;
        int32_t x;
    } toPoint[] = {
        {0, 50, 120}, {0, 0, 20},  {0, 100, 220}, {0, 25, 70},  {0, -5, 20},   {0, 150, 220},
        {3, 50, 43},  {3, 0, 20},  {3, 150, 220}, {1, 50, 196}, {1, 0, 20},    {1, 100, 220},
        {2, 50, 120}, {2, 25, 46}, {2, 75, 193},  {2, 0, 20},   {2, 100, 220},
    };
    for (const auto& c : toPoint) {
        TKRCountedPtr<TKFLinearSliderPart> slider = OnTheRail(c.scale);
        EXPECT_EQ(slider->ValueToPoint(c.value), TKRPoint(c.x, 15))
            << "scale " << c.scale << " value " << c.value;
    }
    // A whole pixel cannot hold the exact value on the curved scales, so those points may be off
    // by 1. A tolerance of 0 demands the exact value.
    const struct {
        int32_t scale;
        int32_t x;
        float value;
        float tolerance;
    } toValue[] = {
        {0, 70, 25, 0},   {0, 10, 0, 0},  {0, 300, 100, 0}, {0, 120, 50, 0}, {0, 20, 0, 0},
        {0, 220, 100, 0}, {3, 43, 50, 1}, {1, 196, 50, 1},  {2, 120, 50, 0}, {2, 46, 25, 1},
        {2, 193, 75, 1},  {3, 5, 0, 0},   {2, 221, 100, 0},
    };
    for (const auto& c : toValue) {
        TKRCountedPtr<TKFLinearSliderPart> slider = OnTheRail(c.scale);
        // A new slider for every case, so no scale or layout carries over from the one before.
        EXPECT_NEAR(slider->PointToValue(TKRPoint(c.x, 15)), c.value, c.tolerance)
            << "scale " << c.scale << " x " << c.x;
    }
}

// Walks the range in steps of 5 and requires that x never goes back or passes the rail's end, and
// that each point reads back to within 2 of its value.
TEST(LinearSlider, TheCentreScaleStaysOnTheRailWhereverItStarts)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = OnTheRail(KFSliderScaleCentre);
    int32_t before = slider->GetRailStart().x;
    // Steps of 5 are exact in a float, so the loop does reach 100.
    for (float v = 0.0f; v <= 100.0f; v += 5.0f) {
        const int32_t x = slider->ValueToPoint(v).x;
        // Equal positions are allowed, as two neighbouring values may fall on the same pixel.
        EXPECT_GE(x, before) << v;
        EXPECT_LE(x, 220) << v;
        EXPECT_NEAR(slider->PointToValue(TKRPoint(x, 15)), v, 2.0f) << v;
        before = x;
    }
}

// With no length between the ends there is no fraction to compute, so the minimum has to come back
// on all four scales. A rail whose end lies before its start must behave the same way.
TEST(LinearSlider, ARailWithoutLengthReadsEveryPointAsTheMinimum)
{
    for (int32_t scale = 0; scale <= 3; ++scale) {
        TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
        slider->SetAllowOverlap(true);
        slider->SetTextLayout(KFSliderNoTexts);
        slider->SetScale(scale);
        // A minimum of 10 tells the right answer apart from a plain zero.
        slider->SetRange(10.0f, 90.0f, true);
        slider->SetBounds(TKRRect(0, 0, 18, 20), false, false);
        ASSERT_EQ(slider->GetRailStart().x, slider->GetRailEnd().x) << "8 in, 10 before 18";
        // Points before the rail, on it, just after it and far beyond.
        for (int32_t x : {0, 8, 9, 40})
            EXPECT_EQ(slider->PointToValue(TKRPoint(x, 10)), 10.0f) << scale << " at " << x;
        // At a width of 10 the rail would start at 8 and end at 0, so it runs backwards.
        slider->SetBounds(TKRRect(0, 0, 10, 20), false, false);
        ASSERT_LT(slider->GetRailEnd().x, slider->GetRailStart().x);
        EXPECT_EQ(slider->PointToValue(TKRPoint(50, 10)), 10.0f) << scale;
    }
}

// Showing 20 to 40 on 200 pixels makes one unit 10 pixels, so 30 falls on 120. Values outside the
// display range stay at the rail's ends, and points outside the rail read as 20 or 40.
TEST(LinearSlider, ACustomDisplayRangeMapsItsEndsToTheRailsEnds)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = OnTheRail(KFSliderScaleLinear);
    slider->SetDisplayRange(20.0f, 40.0f);
    slider->SetCustomRange(true);
    const struct {
        float value;
        int32_t x;
    } cases[] = {{10, 20}, {20, 20}, {30, 120}, {40, 220}, {50, 220}};
    for (const auto& c : cases)
        EXPECT_EQ(slider->ValueToPoint(c.value).x, c.x) << c.value;
    EXPECT_EQ(slider->PointToValue(TKRPoint(120, 15)), 30.0f);
    EXPECT_EQ(slider->PointToValue(TKRPoint(300, 15)), 40.0f);
    EXPECT_EQ(slider->PointToValue(TKRPoint(0, 15)), 20.0f);
    // Without the flag the range is the slider's.
    slider->SetCustomRange(false);
    // Over the full range of 0 to 100 one unit is 2 pixels: 20 + 60 is 80. The display range is
    // still set, but it no longer counts.
    EXPECT_EQ(slider->ValueToPoint(30.0f).x, 80);
    // An empty range of the slider puts every value at the rail's start.
    slider->SetRange(5.0f, 5.0f, true);
    // A range of 5 to 5 has no width to divide by, so even 50 has to give the start and not an
    // undefined position.
    EXPECT_EQ(slider->ValueToPoint(5.0f).x, 20);
    EXPECT_EQ(slider->ValueToPoint(50.0f).x, 20);
}

// Each end is replaced on its own: -5 to 50 becomes 0 to 50, and 20 to 140 becomes 20 to 100. A
// reversed pair such as 50 and 30 loses both ends and gives the full 0 to 100.
TEST(LinearSlider, TheDisplayRangeFallsBackToTheRangeForEndsOutsideItOrAReversedPair)
{
    const struct {
        float a, b, lo, hi;
    } cases[] = {
        {50, 30, 0, 100}, {-5, 50, 0, 50}, {20, 140, 20, 100}, {10, 90, 10, 90}, {-1, 101, 0, 100}};
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    for (const auto& c : cases) {
        slider->SetDisplayRange(c.a, c.b);
        // Both start at -1, a result no case expects, so an output left unwritten fails.
        float lo = -1, hi = -1;
        slider->GetDisplayRange(lo, hi);
        EXPECT_EQ(lo, c.lo) << c.a << ", " << c.b;
        EXPECT_EQ(hi, c.hi) << c.a << ", " << c.b;
    }
}

// Adds nothing to its base; it gives the tests below the artwork fixture, which the plain tests
// above do without.
class LinearSliderArt : public SliderTest {};

// Offsets depend on a thumb's index and on how many there are. They move the drawn thumb and leave
// its value alone.
TEST_F(LinearSliderArt, ThumbsAtOneValueSitSideBySideUnlessTheyMayOverlap)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    ASSERT_EQ(slider->GetThumbHalfSize(0), TKRPoint(6, 8)) << "the artwork's thumb";
    EXPECT_EQ(slider->GetThumbOffset(1), TKRPoint(0, 0)) << "a single thumb";
    // The first and last numbers are the range, those between them the thumbs. Two thumbs 12 wide
    // at one value move to -7 and 6, so their centres are 13 pixels apart and they do not cover
    // each other.
    SetAll(slider, {0, 50, 50, 100});
    EXPECT_EQ(slider->GetThumbOffset(1), TKRPoint(-7, 0));
    EXPECT_EQ(slider->GetThumbOffset(2), TKRPoint(6, 0));
    // With three thumbs the middle one stays on the value and the outer ones move aside, to -13
    // and 12.
    SetAll(slider, {0, 50, 50, 50, 100});
    EXPECT_EQ(slider->GetThumbOffset(1), TKRPoint(-13, 0));
    EXPECT_EQ(slider->GetThumbOffset(2), TKRPoint(0, 0));
    EXPECT_EQ(slider->GetThumbOffset(3), TKRPoint(12, 0));
    // The vertical offset goes into y alone, and it remains when overlapping is allowed and the
    // sideways offsets drop to 0.
    slider->SetThumbVerticalOffset(3);
    EXPECT_EQ(slider->GetThumbOffset(3), TKRPoint(12, 3));
    slider->SetAllowOverlap(true);
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(slider->GetThumbOffset(i), TKRPoint(0, 3)) << i;
}

// The fixed margins are 8 on the left and 10 on the right, and each thumb adds its half width of 6
// at both ends. One thumb gives 14 and 184, two give 20 and 178, and with overlap only the margins
// remain: 8 and 190.
TEST_F(LinearSliderArt, TheRailLeavesRoomForTheThumbsAtItsEnds)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    slider->SetTextLayout(KFSliderNoTexts);
    slider->SetBounds(TKRRect(0, 0, 200, 20), false, false);
    EXPECT_EQ(slider->GetRailStart(), TKRPoint(14, 10));
    EXPECT_EQ(slider->GetRailEnd(), TKRPoint(184, 10));
    SetAll(slider, {0, 30, 60, 100});
    // The thumbs changed after the bounds were set, so the test lays the rail out again before
    // reading it.
    slider->LayoutRail();
    EXPECT_EQ(slider->GetRailStart(), TKRPoint(20, 10));
    EXPECT_EQ(slider->GetRailEnd(), TKRPoint(178, 10));
    slider->SetAllowOverlap(true);
    slider->LayoutRail();
    EXPECT_EQ(slider->GetRailStart(), TKRPoint(8, 10));
    EXPECT_EQ(slider->GetRailEnd(), TKRPoint(190, 10));
}

// Regions are in the part's own coordinates. With texts above, the title row is 15 high, and the
// value and edit regions end 5 pixels before the right edge.
TEST_F(LinearSliderArt, RegionsForTextsAboveAndNone)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    slider->SetBounds(TKRRect(0, 0, 200, 40), false, false);
    EXPECT_EQ(slider->GetTitleRegion(), TKRRect(0, 0, 200, 15));
    EXPECT_EQ(slider->GetValueRegion(), TKRRect(0, 0, 195, 15));
    // The edit region is 40 wide here: 195 - 40 is 155.
    EXPECT_EQ(slider->GetEditRegion(), TKRRect(155, 0, 195, 15));
    EXPECT_EQ(slider->GetTrackRegion(), TKRRect(0, 15, 200, 30));
    // A value width of 300 would put the left edge at -105; it has to stop at 0.
    slider->SetValueWidth(300);
    slider->SetBounds(TKRRect(0, 0, 200, 41), false, false);
    EXPECT_EQ(slider->GetEditRegion(), TKRRect(0, 0, 195, 15)) << "never left of the part";

    // Only 10 high: the title row takes it all and the track is empty, so the rail
    // images keep their own bounds.
    TKRCountedPtr<TKFLinearSliderPart> flat = Linear();
    flat->SetBounds(TKRRect(0, 0, 200, 10), false, false);
    EXPECT_EQ(flat->GetTitleRegion(), TKRRect(0, 0, 200, 10));
    EXPECT_TRUE(flat->GetTrackRegion().IsEmpty());
    TKRRect background;
    ASSERT_NE(flat->GetRailImage(0), nullptr);
    flat->GetRailImage(0)->GetBounds(background);
    EXPECT_EQ(background, TKRRect(0, 0, 8, 8));

    TKRCountedPtr<TKFLinearSliderPart> bare = Linear();
    bare->SetTextLayout(KFSliderNoTexts);
    // The part sits at 5,5, yet its track region starts at 0,0 and takes the whole 100 by 20.
    bare->SetBounds(TKRRect(5, 5, 105, 25), false, false);
    EXPECT_EQ(bare->GetTrackRegion(), TKRRect(0, 0, 100, 20));
    // A region that does not exist is the inverted rectangle, not one of zeros, so the comparison
    // has to be with that constant.
    EXPECT_EQ(bare->GetTitleRegion(), g_KRInvertedRect);
    EXPECT_EQ(bare->GetValueRegion(), g_KRInvertedRect);
    EXPECT_EQ(bare->GetEditRegion(), g_KRInvertedRect);
}

// The expected regions are built from measured font sizes, because line heights and title widths
// depend on the font in use.
TEST_F(LinearSliderArt, RegionsForTextsBesideTheTrack)
{
    const TKRTextStyle style = Linear()->GetPartInfo().textStyle;
    TKRFontInfo font;
    KRGetFontInfoWithStyle(style, font);
    const int32_t lh = font.ascent + font.descent;
    // Two lines of text with the font's leading between them.
    const int32_t th = font.leading + 2 * lh;
    ASSERT_GT(lh, 0) << "no font to measure with";
    const TKRDynamicString title("Volume");
    const int32_t tw = static_cast<int32_t>(KRMeasureTextWidthWithStyle(title, style));
    ASSERT_GT(tw, 25) << "the title must be wider than the thumbs' room";
    // Four pixels more than two lines, so a two-line block starts at 2. With a line of 12 and a
    // leading of 2, th is 26, h is 30 and a single line starts at 9.
    const int32_t h = th + 4;
    const int32_t vt = (h - lh) / 2;
    const int32_t block = (h - th) / 2;
    // Lays out a new slider of the given width. Any thumb count other than 2 keeps the single
    // thumb that Linear() starts with.
    auto laid = [&](int32_t width, int32_t thumbs) {
        TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
        slider->SetSliderTitle(title);
        slider->SetTextLayout(KFSliderTextsBeside);
        if (thumbs == 2)
            SetAll(slider, {0, 20, 80, 100});
        slider->SetBounds(TKRRect(0, 0, width, h), false, false);
        return slider;
    };
    // Room enough: the title, the track, the value text in a row.
    TKRCountedPtr<TKFLinearSliderPart> wide = laid(tw + 300, 1);
    EXPECT_EQ(wide->GetTitleRegion(), TKRRect(0, vt, tw, vt + lh));
    // The value column takes 40 pixels at the right: tw + 300 - 40 is tw + 260, where the track
    // ends. The value text starts 2 pixels further in and sits 1 pixel higher than the title.
    EXPECT_EQ(wide->GetTrackRegion(), TKRRect(tw, 0, tw + 260, h));
    EXPECT_EQ(wide->GetValueRegion(), TKRRect(tw + 262, vt - 1, tw + 300, vt + lh - 1));
    EXPECT_EQ(wide->GetEditRegion(), TKRRect(tw + 260, vt - 1, tw + 300, vt + lh));
    // A track shorter than one and a half titles: the title takes two lines, half wide.
    const int32_t half = tw / 2 + 1;
    // Less the title and the value column, this width leaves a track of tw, which is shorter than
    // one and a half titles. The title then shrinks to half its width plus 1, and the track gains
    // the rest.
    TKRCountedPtr<TKFLinearSliderPart> narrow = laid(tw + 40 + tw, 1);
    EXPECT_EQ(narrow->GetTitleRegion(), TKRRect(0, block, half, block + th));
    EXPECT_EQ(narrow->GetTrackRegion(), TKRRect(half, 0, 2 * tw, h));
    // No room for the thumbs even so: the track takes the whole width.
    TKRCountedPtr<TKFLinearSliderPart> tiny = laid(tw / 2 + 40 + 20, 1);
    // Even with the half title only 19 pixels would be left, so the track gives up its neighbours
    // and runs from 1 to one pixel before the right edge.
    EXPECT_EQ(tiny->GetTrackRegion(), TKRRect(1, 0, tw / 2 + 59, h));
    // Two thumbs: the value text takes two lines.
    TKRCountedPtr<TKFLinearSliderPart> pair = laid(tw + 300, 2);
    EXPECT_EQ(pair->GetValueRegion(), TKRRect(tw + 262, block - 1, tw + 300, block + th - 1));
    // A track extent of its own: the title takes two lines when it does not fit.
    TKRCountedPtr<TKFLinearSliderPart> given = Linear();
    given->SetSliderTitle(title);
    given->SetTextLayout(KFSliderTextsBeside);
    given->SetTrackExtent(1.0f, 50.0f);
    given->SetBounds(TKRRect(0, 0, 200, h), false, false);
    // 1 and 50 percent of 200 are 2 and 100. The title gets just the 2 pixels before the track, so
    // it falls back to two lines.
    EXPECT_EQ(given->GetTrackRegion(), TKRRect(2, 0, 100, h));
    EXPECT_EQ(given->GetTitleRegion(), TKRRect(0, block, 2, block + th));
}

// Image 0 is the background across the whole width. The others divide the stretch from 14 to 184
// at the thumbs, one more image than there are thumbs.
TEST_F(LinearSliderArt, TheRailImagesRunFromTheEdgesToTheThumbsAndBetweenThem)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    slider->SetBounds(TKRRect(0, 0, 200, 40), false, false);
    float fifty = 50.0f;
    slider->SetThumbValues(1, &fifty, 1, false, false, false);
    // The rail comes first, as the images are placed from its ends and from the thumbs on it.
    slider->LayoutRail();
    slider->LayoutRailImages();
    ASSERT_EQ(slider->GetRailHalfHeight(0), 4);
    ASSERT_EQ(slider->GetRailHalfHeight(2), 2);
    auto bounds = [&](int32_t i) {
        TKRRect r;
        slider->GetRailImage(i)->GetBounds(r);
        return r;
    };
    EXPECT_EQ(slider->ValueToPoint(50.0f), TKRPoint(99, 22));
    // The track region of 15 to 30 has its middle at 22. The background reaches 4 pixels to either
    // side of it and the inner images 2, which gives 18 to 26 and 20 to 24.
    EXPECT_EQ(bounds(0), TKRRect(0, 18, 200, 26));
    EXPECT_EQ(bounds(1), TKRRect(14, 20, 99, 24));
    EXPECT_EQ(bounds(2), TKRRect(99, 20, 184, 24));

    SetAll(slider, {0, 30, 60, 100});
    slider->LayoutRail();
    slider->LayoutRailImages();
    // The images meet at the shifted thumbs, not at the bare values: on a rail from 20 to 178 the
    // value 30 lies at 67, and the offset of -7 makes it 60.
    EXPECT_EQ(bounds(1), TKRRect(14, 20, 60, 24));
    EXPECT_EQ(bounds(2), TKRRect(60, 20, 120, 24));
    EXPECT_EQ(bounds(3), TKRRect(120, 20, 184, 24));
}

TEST_F(LinearSliderArt, TheValueTextShowsTheCurrentValueOrBothOfTwoWithOneUnit)
{
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    // Type 0 shows the value itself, type 1 a fraction as a percentage, type 2 turns 1 radian into
    // 57 degrees, and type 3 gives the place in the range, so 15 between 10 and 20 is 50 percent.
    // Two thumbs are joined by the separator and share one unit at the end.
    const struct {
        std::vector<float> values;
        int32_t type;
        int32_t decimals;
        std::string text;
    } cases[] = {
        {{0, 42, 100}, 0, 0, "42"},
        {{0, 42.25f, 100}, 0, 2, "42.25"},
        {{0, 0.5f, 1}, 1, 1, "50.0" + PercentSign()},
        {{0, 1, 3}, 2, 0, "57" + DegreeSign()},
        {{10, 15, 20}, 3, 0, "50" + PercentSign()},
        {{0, 10, 60, 100}, 0, 0, "10" + Separator() + "60"},
        {{0, 0.1f, 0.6f, 1}, 1, 0, "10" + Separator() + "60" + PercentSign()},
        {{0, 10, 20, 30, 100}, 0, 0, "10"},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
        slider->SetBounds(TKRRect(0, 0, 200, 40), false, false);
        SetAll(slider, c.values);
        slider->SetDisplayType(c.type);
        slider->SetDecimals(c.decimals);
        // Matters for three thumbs, where only the selected one's value is shown; for two, both
        // appear whichever is selected.
        slider->SelectThumb(1);
        TKRDynamicString text;
        slider->BuildValueText(text, context);
        EXPECT_EQ(Text(text), c.text) << c.text;
    }
    // The separator's middle: the value text's right, less the second value and half the
    // separator, 7 pixels a character.
    TKRCountedPtr<TKFLinearSliderPart> pair = Linear();
    pair->SetBounds(TKRRect(0, 0, 200, 40), false, false);
    SetAll(pair, {0, 10, 60, 100});
    TKRDynamicString text;
    // Called for its side effect: building the text of two values also stores where the separator
    // lies.
    pair->BuildValueText(text, context);
    // The text ends at 195, the second value "60" takes 14 pixels and half the separator 10, so
    // its middle is at 171.
    EXPECT_EQ(pair->GetSeparatorX(), 195 - 14 - 10);
}

TEST_F(LinearSliderArt, TheTitleAndTheValueTextAreDrawnInTheirRegionsUnlessThereAreNoTexts)
{
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    slider->SetBounds(TKRRect(0, 0, 200, 40), false, false);
    slider->SetSliderTitle(TKRDynamicString("Level"));
    slider->DrawContent(context, TKRRect(0, 0, 200, 40));
    // Fixes the order as well as the rectangles: the title first, then the value.
    EXPECT_EQ(context->CallsNamed("DrawTextInRect"),
              std::vector<std::string>({"DrawTextInRect([0 0 200 15], \"Level\", 1, 4)",
                                        "DrawTextInRect([0 0 195 15], \"100\", 4, 4)"}));
    EXPECT_EQ(context->CallsNamed("SetTextColor").front(), "SetTextColor(rgb(0000,0000,0000))");
    // The context's transparency has to be 0 once the drawing is done.
    EXPECT_EQ(context->GetTransparency(), 0.0f);
    // Empties the log, so the count below covers only the drawing without texts.
    context->ClearCalls();
    slider->SetTextLayout(KFSliderNoTexts);
    slider->DrawContent(context, TKRRect(0, 0, 200, 40));
    EXPECT_EQ(context->Count("DrawTextInRect"), 0);
}

// The slider's pixels: the rail's parts and the thumb in the artwork's colours, the
// disabled looks without them.
TEST_F(LinearSliderArt, ItsRailAndThumbInAMemoryOffscreen)
{
    // The enabled pass expects a colour of its own for each rail part, the disabled pass one
    // colour for the whole rail and another for the thumbs.
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
        slider->SetTextLayout(KFSliderNoTexts);
        slider->SetBounds(TKRRect(0, 0, 200, 30), false, false);
        // The thumbs change after the bounds and no LayoutRail call follows. The positions below
        // still need the rail for two thumbs, and the last check requires that no layout is
        // pending after the drawing.
        SetAll(slider, {0, 30, 60, 100});
        slider->SetEnabled(enabled);
        KRMemoryOffscreen target(200, 30);
        target.Fill32(0xFF000000u);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        ASSERT_NE(context.Get(), nullptr);
        slider->DrawContent(context, TKRRect(0, 0, 200, 30));
        // Masks off the alpha byte and compares the colour alone.
        auto at = [&](int32_t x, int32_t y) { return target.Pixel32(x, y) & 0xFFFFFF; };
        const int32_t y = 15;
        // Thumbs at 60 - 1 - 6 and 120 - 6 on a rail from 20 to 178.
        const int32_t first = slider->ValueToPoint(30.0f).x + slider->GetThumbOffset(1).x;
        // The rail is 158 pixels long: 30 lies at 67, less 7 is 60, and 60 lies at 114, plus 6 is
        // 120.
        const int32_t second = slider->ValueToPoint(60.0f).x + slider->GetThumbOffset(2).x;
        EXPECT_EQ(first, 60);
        EXPECT_EQ(second, 120);
        const uint32_t thumb = (enabled ? kThumbColour : kThumbOffColour).Pixel();
        EXPECT_EQ(at(first, y), thumb);
        EXPECT_EQ(at(second, y), thumb);
        // The samples at 90, 40 and 150 keep clear of both thumbs, which reach only 6 pixels to
        // either side of 60 and 120.
        EXPECT_EQ(at(90, y), (enabled ? kInnerColour : kRailOffColour).Pixel()) << "between";
        EXPECT_EQ(at(40, y), (enabled ? kOuterColour : kRailOffColour).Pixel()) << "left";
        EXPECT_EQ(at(150, y), (enabled ? kOuterColour : kRailOffColour).Pixel()) << "right";
        // Three pixels above the middle is outside the inner images, which reach 2, but inside the
        // background, which reaches 4.
        EXPECT_EQ(at(40, y - 3), (enabled ? kBackgroundColour : kRailOffColour).Pixel());
        // Row 2 is above the background image too, so the black fill must still be there.
        EXPECT_EQ(at(40, 2), 0u) << "above the rail";
        EXPECT_FALSE(slider->IsLayoutNeeded());
    }
}

} // namespace kflinearslidertest
