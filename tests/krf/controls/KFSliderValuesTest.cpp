// The slider's value model: a new slider, the range, the snap step, the thumb count,
// inserting and removing thumbs, the one setter of thumb values (snapping, neighbours,
// the range ends, inserting, the range ends made selectable), the display types, the
// typed values and the array setter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "KFSliderTestSupport.h"
#include "KRException.h"

namespace kfslidervaluestest {

using namespace kfslider;
using V = std::vector<float>;

// The value list runs minimum, thumbs from low index to high, maximum, so a slider with n thumbs
// holds n + 2 values and its thumbs sit at indexes 1 to n. With one thumb the list is {0, 100,
// 100}: index 1 is the thumb, index 2 the maximum, and both happen to be 100.
TEST(SliderValues, ANewSliderOfEachKindHoldsOneThumbAtTheMaximumOfZeroToHundred)
{
    TKRCountedPtr<BareSlider> bare = BareSlider::Make();
    TKRCountedPtr<TKFLinearSliderPart> linear = Linear();
    TKRCountedPtr<TKFCircularSliderPart> knob = Circular();
    // The loop works through the base pointer, so these defaults must hold for the bare, the
    // linear and the circular slider alike; the kinds differ only in the checks after the loop.
    for (TKFSlider* slider :
         {static_cast<TKFSlider*>(bare.Get()), static_cast<TKFSlider*>(linear.Get()),
          static_cast<TKFSlider*>(knob.Get())}) {
        SCOPED_TRACE(slider->GetClassName());
        EXPECT_EQ(Values(slider), V({0, 100, 100}));
        EXPECT_EQ(slider->GetThumbCount(), 1);
        EXPECT_EQ(slider->GetCurrentIndex(), 1);
        EXPECT_EQ(slider->GetFirstSelectable(), 1);
        EXPECT_EQ(slider->GetLastSelectable(), 1);
        EXPECT_EQ(slider->GetSnapValue(), 0.0f);
        EXPECT_EQ(slider->GetDisplayType(), 0);
        EXPECT_EQ(slider->GetDecimals(), 0);
        EXPECT_EQ(slider->GetTextLayout(), KFSliderTextsAbove);
        EXPECT_EQ(slider->GetFactor(), 1.0f);
        EXPECT_FALSE(slider->IsDisplayOnly() || slider->IsAddRemove() || slider->AllowsOverlap() ||
                     slider->AreBoundsThumbs());
        EXPECT_FALSE(slider->IsTextLayoutRead() || slider->IsThumbCountRead());
        EXPECT_TRUE(slider->AcceptsFirstResponder());
        EXPECT_EQ(slider->GetPartInfo().cursorID, -1);
        EXPECT_EQ(slider->GetField(), nullptr);
        EXPECT_TRUE(slider->IsLayoutNeeded());
        EXPECT_EQ(slider->GetPart(), slider->AsPart());
    }
    // The base answers the node part's name; no region is laid out before a frame.
    EXPECT_STREQ(bare->GetClassName(), "TKFNodePart");
    EXPECT_EQ(bare->GetTrackRegion(), g_KRInvertedRect);
    EXPECT_EQ(bare->GetValueRegion(), g_KRInvertedRect);
    // The base has no thumb image. The linear slider answers 10011 even for index 2, its maximum,
    // while the knob keeps 10011 for its one thumb and uses 13092 for the two range ends around
    // it.
    EXPECT_EQ(bare->GetThumbImageID(0), 0);
    EXPECT_EQ(linear->GetThumbImageID(2), 10011);
    EXPECT_EQ(knob->GetThumbImageID(0), 13092);
    EXPECT_EQ(knob->GetThumbImageID(1), 10011);
    EXPECT_EQ(knob->GetThumbImageID(2), 13092);
    EXPECT_EQ(static_cast<IKFSliderPart*>(linear.Get())->GetPart(), linear->AsPart());
}

TEST(SliderValues, TheRangeSwapsAReversedPairAndMovesTheThumbsOnlyWhenAsked)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    // The pair is swapped to 20..80 before it is stored, and the flag then takes the thumb from
    // 100 to the new maximum, 80.
    slider->SetRange(80.0f, 20.0f, true);
    EXPECT_EQ(Values(slider), V({20, 80, 80}));
    SetAll(slider, {0, 30, 60, 100});
    // Without the flag only the first and last values change, so a thumb may lie outside the
    // range: 60 stays above the new maximum of 50.
    slider->SetRange(-10.0f, 50.0f, false);
    EXPECT_EQ(Values(slider), V({-10, 30, 60, 50})) << "the thumbs stay where they were";
    // The flag does not clamp. The thumb at 30 already fits in -10..50, yet it goes to 50 like the
    // one at 60: the thumbs are sent to the maximum, and their old positions are lost.
    slider->SetRange(-10.0f, 50.0f, true);
    EXPECT_EQ(Values(slider), V({-10, 50, 50, 50}));
}

TEST(SliderValues, ASnapStepOutsideZeroToHundredIsStoredAsZero)
{
    // Both ends of the accepted span, 0 and 100, are stored as given. NaN compares false with
    // everything, so a check that only looks for values below 0 or above 100 would let it through.
    const struct {
        float given, stored;
    } cases[] = {{5.0f, 5.0f},     {0.5f, 0.5f},
                 {100.0f, 100.0f}, {0.0f, 0.0f},
                 {150.0f, 0.0f},   {-1.0f, 0.0f},
                 {100.5f, 0.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    for (const auto& c : cases) {
        // Starting from 7 shows that a refused step is replaced by 0; if the setter merely ignored
        // it, 7 would remain.
        slider->SetSnapValue(7.0f);
        slider->SetSnapValue(c.given);
        EXPECT_EQ(slider->GetSnapValue(), c.stored) << c.given;
    }
}

TEST(SliderValues, TheThumbCountIsAtLeastOneAndNewThumbsTakeTheMaximum)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    slider->SetRange(0.0f, 100.0f, false);
    float forty = 40.0f;
    slider->SetThumbValues(1, &forty, 1, false, false, false);
    // Growing keeps the thumbs already there and adds the new ones before the maximum: 40 stays at
    // index 1, and indexes 2 and 3 get 100.
    slider->SetThumbCount(3);
    EXPECT_EQ(Values(slider), V({0, 40, 100, 100, 100}));
    EXPECT_EQ(slider->GetThumbCount(), 3);
    EXPECT_EQ(slider->GetCurrentIndex(), 1);
    EXPECT_EQ(slider->GetLastSelectable(), 3);
    slider->SetThumbCount(2);
    EXPECT_EQ(Values(slider), V({0, 40, 100, 100}));
    for (int32_t count : {-5, 0}) {
        slider->SetThumbCount(count);
        EXPECT_EQ(slider->GetThumbCount(), 1) << count;
        // Counts below one become one, which leaves three values: the minimum, one thumb and the
        // maximum, now at index 2.
        EXPECT_EQ(slider->CountValues(), 3u) << count;
        EXPECT_EQ(slider->GetValueAt(2), 100.0f);
    }
    // With the range ends selectable the first and last indexes take them in.
    slider->SetBoundsAreThumbs(true);
    // Two thumbs make four values, so the selectable indexes are 0 to 3 instead of 1 to 2, and the
    // current index falls on the first of them, the minimum.
    slider->SetThumbCount(2);
    EXPECT_EQ(slider->GetFirstSelectable(), 0);
    EXPECT_EQ(slider->GetCurrentIndex(), 0);
    EXPECT_EQ(slider->GetLastSelectable(), 3);
}

TEST(SliderValues, InsertingMakesTheThumbCurrentAndRemovingLeavesTheOneBefore)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    // The new value goes in front of what was at the index, so the thumb at 100 moves from index 1
    // to 2.
    slider->InsertThumb(1, 10.0f);
    EXPECT_EQ(Values(slider), V({0, 10, 100, 100}));
    EXPECT_EQ(slider->GetThumbCount(), 2);
    EXPECT_EQ(slider->GetCurrentIndex(), 1);
    EXPECT_EQ(slider->GetLastSelectable(), 2);
    // Index 3 holds the maximum here, which makes it the last place a thumb can go in. Nothing is
    // sorted or clamped: 70 ends up behind the thumb at 100, so keeping the order is up to the
    // caller.
    slider->InsertThumb(3, 70.0f);
    EXPECT_EQ(Values(slider), V({0, 10, 100, 70, 100})) << "inserted as given";
    EXPECT_EQ(slider->GetCurrentIndex(), 3);
    // The result is the number of thumbs left, not the index; the two only happen to agree in
    // these two calls. The current index becomes the one before the removed thumb, so removing
    // thumb 1 leaves it at 0, the minimum's place.
    EXPECT_EQ(slider->RemoveThumb(2), 2);
    EXPECT_EQ(Values(slider), V({0, 10, 70, 100}));
    EXPECT_EQ(slider->GetCurrentIndex(), 1);
    EXPECT_EQ(slider->RemoveThumb(1), 1);
    EXPECT_EQ(slider->GetCurrentIndex(), 0);
    EXPECT_EQ(Values(slider), V({0, 70, 100}));
    // Never the range ends, nothing past them.
    for (int32_t index : {0, 3, -1, 50})
        slider->InsertThumb(index, 5.0f);
    // With values {0, 70, 100} index 2 is the maximum. A refused removal still answers the thumb
    // count, 1, whatever index was asked for.
    for (int32_t index : {0, 2, -1})
        EXPECT_EQ(slider->RemoveThumb(index), 1);
    EXPECT_EQ(Values(slider), V({0, 70, 100}));
    EXPECT_EQ(slider->GetThumbCount(), 1);
}

TEST(SliderValues, SnappingRoundsHalfAwayFromZeroAndRewritesTheCallersValues)
{
    // With a step of 5 the value is divided, rounded and multiplied back: 12.4 / 5 = 2.48 gives 2,
    // so 10; 12.5 / 5 = 2.5 gives 3, so 15; and -12.5 gives -3, so -15.
    const struct {
        float given, snapped;
    } cases[] = {{12.4f, 10.0f},   {12.5f, 15.0f}, {-12.5f, -15.0f},
                 {-12.4f, -10.0f}, {2.4f, 0.0f},   {97.6f, 100.0f}};
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    // The range has to reach below zero, or the negative cases would stop at the minimum and say
    // nothing about rounding.
    slider->SetRange(-100.0f, 100.0f, true);
    slider->SetSnapValue(5.0f);
    for (const auto& c : cases) {
        float value = c.given;
        slider->SetThumbValues(1, &value, 1, false, false, false);
        // The setter writes the snapped value back through the pointer, so a caller that still
        // needs the unsnapped value must keep a copy.
        EXPECT_EQ(value, c.snapped) << c.given;
        EXPECT_EQ(slider->GetValueAt(1), c.snapped) << c.given;
    }
}

TEST(SliderValues, NeighboursStopAThumbUnlessTheyMayOverlapAndTheRangeStopsItAlways)
{
    // Each case starts from thumbs at 20 and 60 in 0..100. Thumb 1 sent to 80 stops at 60, its
    // neighbour; with overlap allowed it passes to 80, and the list is then out of order. Sent to
    // -5 it stops at 0 either way.
    const struct {
        int32_t thumb;
        float value;
        bool overlap;
        V expected;
    } cases[] = {
        {1, 80, false, {0, 60, 60, 100}},   {2, 10, false, {0, 20, 20, 100}},
        {1, 80, true, {0, 80, 60, 100}},    {2, 10, true, {0, 20, 10, 100}},
        {1, -5, false, {0, 0, 60, 100}},    {1, -5, true, {0, 0, 60, 100}},
        {2, 150, false, {0, 20, 100, 100}}, {2, 150, true, {0, 20, 100, 100}},
        {1, 40, false, {0, 40, 60, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.thumb << " to " << c.value << " overlap " << c.overlap);
        TKRCountedPtr<BareSlider> slider = BareSlider::Make();
        SetAll(slider, {0, 20, 60, 100});
        slider->SetAllowOverlap(c.overlap);
        float value = c.value;
        slider->SetThumbValues(c.thumb, &value, 1, false, false, false);
        EXPECT_EQ(Values(slider), c.expected);
        // The current index is 2 because the array setter leaves the last thumb it inserted
        // current, and it stays 2 even when thumb 1 is the one moved.
        EXPECT_EQ(slider->GetCurrentIndex(), 2) << "the setter leaves the current thumb";
    }
    // Two at once keep their order too: the second stops at the first.
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    SetAll(slider, {0, 20, 60, 100});
    float both[2] = {70.0f, 30.0f};
    // The first value is not held back by the old 60 of thumb 2, since that thumb is replaced in
    // the same call: thumb 1 takes 70, and then 30 for thumb 2 is raised to 70.
    slider->SetThumbValues(1, both, 2, false, false, false);
    EXPECT_EQ(Values(slider), V({0, 70, 70, 100}));
}

TEST(SliderValues, FirstIndexMinusOneInsertsOthersOutsideTheSelectableRangeDoNothing)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    SetAll(slider, {0, 20, 60, 100});
    float fifty = 50.0f;
    // Unlike InsertThumb, this way in finds the place by value: 50 goes between 20 and 60, at
    // index 2, and becomes current.
    slider->SetThumbValues(-1, &fifty, 1, false, false, false);
    EXPECT_EQ(Values(slider), V({0, 20, 50, 60, 100}));
    EXPECT_EQ(slider->GetCurrentIndex(), 2);
    float past = 99.0f;
    slider->SetThumbValues(-1, &past, 1, false, false, false);
    EXPECT_EQ(Values(slider), V({0, 20, 50, 60, 99, 100})) << "after every thumb";
    EXPECT_EQ(slider->GetCurrentIndex(), 4);

    const std::vector<float> before = Values(slider);
    float v[2] = {1.0f, 2.0f};
    // Six values put the four thumbs at indexes 1 to 4, so 0 and 5 are the range ends, 6 is past
    // the list, and -2 has no meaning of its own as -1 does.
    for (int32_t first : {0, 5, 6, -2}) {
        slider->SetThumbValues(first, v, 1, false, false, false);
        EXPECT_EQ(Values(slider), before) << first;
    }
    // Index 4 alone would be valid, but two values would reach index 5, the maximum. The whole run
    // is refused, so thumb 4 does not take the 1 either.
    slider->SetThumbValues(4, v, 2, false, false, false);
    EXPECT_EQ(Values(slider), before) << "a run past the last thumb";

    // A range end made selectable only becomes current.
    slider->SetBoundsAreThumbs(true);
    // The 30 is never stored: the setter only selects a range end, and a new minimum or maximum
    // has to come through the range or array setters.
    float end = 30.0f;
    slider->SetThumbValues(5, &end, 1, false, false, false);
    EXPECT_EQ(slider->GetCurrentIndex(), 5);
    EXPECT_EQ(Values(slider), before);
    slider->SetThumbValues(0, &end, 1, false, false, false);
    EXPECT_EQ(slider->GetCurrentIndex(), 0);
    EXPECT_EQ(Values(slider), before);
}

TEST(SliderValues, TheSetterRedrawsUpdatesTheBoundPartsAndNotifiesAsAsked)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    TKRCountedPtr<Log> log = Log::Make();
    slider->SetNextResponder(log.Get());
    TKRCountedPtr<Member> member = Member::Make();
    slider->AddProceduralMember(member);
    // Bound parts receive the value divided by this scale, 30 / 4 = 7.5, while the slider itself
    // keeps 30.
    slider->GetPartInfo().dataScale = 4.0f;
    float value = 30.0f;
    slider->SetThumbValues(1, &value, 1, false, false, false);
    EXPECT_TRUE(log->heard.empty());
    EXPECT_TRUE(member->values.empty());
    // The second flag reaches the bound parts and the third sends the message up the responder
    // chain. They are independent: the log holds a single message after both calls, the one from
    // the third flag.
    slider->SetThumbValues(1, &value, 1, false, true, false);
    ASSERT_EQ(member->values.size(), 1u);
    EXPECT_EQ(member->types[0], KFValueTypeReal32);
    EXPECT_EQ(member->values[0], 7.5f) << "the value over the data scale";
    slider->SetThumbValues(1, &value, 1, false, false, true);
    EXPECT_EQ(log->heard, std::vector<Heard>({Plain(5)}));
    EXPECT_EQ(log->senders[0], slider->AsResponder());
    slider->Disconnect();
}

TEST(SliderValues, DisplayTypesConvertBothWaysAndPercentagesTakeTheRangeAcrossZero)
{
    // Type 3 treats the two sides of zero separately when the range crosses it: in -50..100, -25
    // is half way to -50 and shows -50, while 25 is a quarter of 100 and shows 25. A range on one
    // side of zero is measured from its minimum: 15 in 10..20 shows 50. Type 7 falls back to the
    // plain factor, as type 0 does: 3 * 0.5 = 1.5.
    const struct {
        int32_t type;
        float lo, hi, factor, value, shown;
    } cases[] = {
        {3, -50, 100, 1, -25, -50}, {3, -50, 100, 1, 25, 25},   {3, -50, 100, 1, 0, 0},
        {3, 10, 20, 1, 15, 50},     {3, -20, -10, 1, -15, 50},  {3, 0, 200, 1, 50, 25},
        {1, 0, 1, 1, 0.5f, 50},     {2, 0, 7, 1, 1, 57.29578f}, {0, 0, 100, 2, 3, 6},
        {0, 0, 100, 1, 3, 3},       {7, 0, 100, 0.5f, 3, 1.5f},
    };
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " over " << c.lo << ".." << c.hi
                                        << " value " << c.value);
        slider->SetRange(c.lo, c.hi, true);
        slider->SetDisplayType(c.type);
        slider->SetFactor(c.factor);
        EXPECT_FLOAT_EQ(slider->ToDisplayValue(c.value), c.shown);
        EXPECT_FLOAT_EQ(slider->FromDisplayValue(c.shown), c.value);
    }
    // An empty range shows 0 percent, not a division by zero.
    slider->SetRange(10.0f, 10.0f, true);
    slider->SetDisplayType(KFSliderDisplayPercent);
    EXPECT_EQ(slider->ToDisplayValue(10.0f), 0.0f);
    // With no width, any percentage leads back to the minimum: 10 + 50% of 0 is 10.
    EXPECT_EQ(slider->FromDisplayValue(50.0f), 10.0f);
}

TEST(SliderValues, TypedValuesOfOneTwoAndThreeThumbs)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    SetAll(slider, {-10, 37.9f, 90});
    int16_t i16 = 0;
    slider->GetValue(&i16, KFValueTypeInt16);
    // The fraction is cut off, not rounded: 37.9 gives 37.
    EXPECT_EQ(i16, 37);
    int32_t i32 = 0;
    slider->GetValue(&i32, KFValueTypeInt32);
    EXPECT_EQ(i32, 37);
    float r = 0;
    slider->GetValue(&r, KFValueTypeReal32);
    EXPECT_EQ(r, 37.9f);
    float v2[2] = {0, 0};
    slider->GetValue(v2, KFValueTypeVector2);
    // The pair is read from indexes 1 and 2, so with a single thumb the second number is the
    // maximum.
    EXPECT_EQ(V(v2, v2 + 2), V({37.9f, 90}));
    float v3[3] = {0, 0, 0};
    slider->GetValue(v3, KFValueTypeVector3);
    EXPECT_EQ(V(v3, v3 + 3), V({37.9f, -10, 90})) << "one thumb: thumb, minimum, maximum";
    // A 'vec3' set on one thumb changes only the thumb.
    const float three[3] = {20, 5, 6};
    // Reading gives the minimum and maximum as the second and third numbers, but writing ignores
    // them: 5 and 6 are dropped and the range stays -10..90.
    slider->SetValue(three, KFValueTypeVector3, false, false);
    EXPECT_EQ(Values(slider), V({-10, 20, 90}));

    SetAll(slider, {0, 10, 20, 100});
    slider->GetValue(v3, KFValueTypeVector3);
    EXPECT_EQ(V(v3, v3 + 3), V({10, 20, 100})) << "two thumbs: both, the maximum";
    const float two[2] = {30, 40};
    slider->SetValue(two, KFValueTypeVector2, false, false);
    EXPECT_EQ(Values(slider), V({0, 30, 40, 100}));
    SetAll(slider, {0, 10, 20, 30, 40, 100});
    slider->GetValue(v3, KFValueTypeVector3);
    EXPECT_EQ(V(v3, v3 + 3), V({10, 20, 30}));
    const float set3[3] = {11, 21, 31};
    slider->SetValue(set3, KFValueTypeVector3, false, false);
    // Three numbers cover thumbs 1 to 3 only; the fourth thumb keeps its 40.
    EXPECT_EQ(Values(slider), V({0, 11, 21, 31, 40, 100}));

    // The ranges: the first word is the caller's.
    TKFRealRangeValue range = {0xDEADBEEF, 0, 0};
    slider->GetValue(&range, KFValueTypeMultiReal32);
    EXPECT_EQ(range.type, 0xDEADBEEFu);
    EXPECT_EQ(range.minimum, 0.0f);
    EXPECT_EQ(range.maximum, 100.0f);
    const TKFRealRangeValue newRange = {0, -5.5f, 55.5f};
    // Setting the range as a typed value also sends the thumbs to the new maximum, as SetRange
    // does with its flag: 11, 21, 31 and 40 all become 55.5.
    slider->SetValue(&newRange, KFValueTypeMultiReal32, false, false);
    EXPECT_EQ(Values(slider), V({-5.5f, 55.5f, 55.5f, 55.5f, 55.5f, 55.5f}));
    TKFIntegerRangeValue ints = {1, 2, 0, 0};
    slider->GetValue(&ints, KFValueTypeMultiInt32);
    EXPECT_EQ(ints.type, 1u);
    EXPECT_EQ(ints.unused, 2u);
    // Cutting off goes toward zero on both sides, so -5.5 reads as -5 and 55.5 as 55.
    EXPECT_EQ(ints.minimum, -5);
    EXPECT_EQ(ints.maximum, 55);
    const TKFIntegerRangeValue intRange = {0, 0, 70, 30};
    // The reversed pair 70 and 30 is put in order here too.
    slider->SetValue(&intRange, KFValueTypeMultiInt32, false, false);
    EXPECT_EQ(slider->GetMinimum(), 30.0f);
    EXPECT_EQ(slider->GetMaximum(), 70.0f);
    slider->Disconnect();
}

TEST(SliderValues, HundredthsAreSixteenSixteenFixedPointAsIntegers)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    slider->SetDisplayType(KFSliderDisplayHundredths);
    slider->SetRange(0.0f, 2.0f, true);
    float half = 0.5f;
    slider->SetThumbValues(1, &half, 1, false, false, false);
    int32_t fixed = 0;
    slider->GetValue(&fixed, KFValueTypeInt32);
    // 0.5 * 65536 = 32768; on the way back, 65536 / 65536 = 1.0. A caller that passes plain
    // integers with this display type would set values close to zero.
    EXPECT_EQ(fixed, 32768);
    const int32_t one = 65536;
    slider->SetValue(&one, KFValueTypeInt32, false, false);
    EXPECT_EQ(slider->GetValueAt(1), 1.0f);
    // Other types and the 16-bit integer take the value as it is.
    const int16_t whole = 2;
    slider->SetValue(&whole, KFValueTypeInt16, false, false);
    // The 2 is stored as 2.0, not 2 / 65536, so the width of the integer decides how it is read.
    EXPECT_EQ(slider->GetValueAt(1), 2.0f);
}

TEST(SliderValues, TypedValuesNotifyAsTold)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    TKRCountedPtr<Log> log = Log::Make();
    slider->SetNextResponder(log.Get());
    TKRCountedPtr<Member> member = Member::Make();
    slider->AddProceduralMember(member);
    const float value = 12.0f;
    slider->SetValue(&value, KFValueTypeReal32, false, false);
    EXPECT_TRUE(log->heard.empty());
    EXPECT_TRUE(member->values.empty());
    // Here one flag drives both: the message goes up and the bound part gets the value, where
    // SetThumbValues has a flag for each.
    slider->SetValue(&value, KFValueTypeReal32, false, true);
    EXPECT_EQ(log->Codes(), std::vector<uint32_t>({5}));
    EXPECT_EQ(member->values, V({12.0f}));
    // Types the slider does not know are the node part's: nothing changes.
    const uint8_t on = 1;
    slider->SetValue(&on, KFValueTypeBool, false, true);
    EXPECT_EQ(Values(slider), V({0, 12, 100}));
    slider->Disconnect();
}

TEST(SliderValues, TheArraySetterRebuildsTheThumbsAndRaisesWithoutAnArray)
{
    TKRCountedPtr<BareSlider> slider = BareSlider::Make();
    SetAll(slider, {0, 30, 70, 100});
    EXPECT_EQ(Values(slider), V({0, 30, 70, 100}));
    EXPECT_EQ(slider->GetThumbCount(), 2);
    EXPECT_EQ(slider->GetCurrentIndex(), 2) << "the last inserted";
    // Thumbs outside the new range come back inside it, each of them.
    SetAll(slider, {10, 5, 50, 20, 40});
    // The array's first and last entries become the range, 10..40. The 5 rises to 10 and the 50
    // falls to 40, but 20 stays behind 40: thumbs are clamped to the range, not against each
    // other.
    EXPECT_EQ(Values(slider), V({10, 10, 40, 20, 40}));
    // Two entries are enough for a range and leave no thumbs at all, although SetThumbCount never
    // goes below one.
    SetAll(slider, {0, 100});
    EXPECT_EQ(slider->GetThumbCount(), 0);

    // -1 stands for a null pointer, 0 and 1 for arrays too short to hold both a minimum and a
    // maximum.
    for (int entries : {-1, 0, 1}) {
        TKRArray<float> shortArray;
        for (int i = 0; i < entries; ++i)
            shortArray.Append(1.0f);
        // Starting from no error makes a call that raises nothing fail the check below.
        KRErr code = KRNoErr;
        int32_t line = 0;
        std::string source;
        try {
            slider->SetAllValues(entries < 0 ? nullptr : &shortArray);
        } catch (const TKRException& e) {
            code = e.GetCode();
            line = e.GetLine();
            // Building a std::string from a null pointer is undefined, so a missing source name
            // becomes an empty text.
            source = e.GetSourceFile() ? e.GetSourceFile() : "";
        }
        EXPECT_EQ(code, KRErrBadParameter) << entries;
        EXPECT_EQ(source, "krf/KFBasicSliderPart");
        EXPECT_EQ(line, 278);
    }
    // The refusal comes before anything is changed, so the values set before the loop survive all
    // three calls.
    EXPECT_EQ(Values(slider), V({0, 100}));
}

TEST(SliderValues, ATitleSetThroughTheInterfaceIsTheSlidersAndLaysTheLinearSliderOut)
{
    TKRCountedPtr<TKFLinearSliderPart> slider = Linear();
    // The track has no place until the slider has bounds, so they must be set before the track is
    // first read for comparison.
    slider->SetBounds(TKRRect(0, 0, 200, 40), false, false);
    slider->SetTextLayout(KFSliderTextsBeside);
    const TKRRect before = slider->GetTrackRegion();
    IKFSliderPart* side = slider->AsSliderPart();
    // The title goes in through the interface and is read back from the slider, so both must use
    // the same title. With the texts beside the track, a longer one takes room from its left end,
    // and the layout has to be redone at once for the next read to see it.
    side->SetSliderTitle(TKRDynamicString("A fairly long title"));
    EXPECT_EQ(Text(slider->GetTitle()), "A fairly long title");
    EXPECT_NE(slider->GetTrackRegion(), before) << "the track moved right of the title";
    EXPECT_GT(slider->GetTrackRegion().left, before.left);
}

} // namespace kfslidervaluestest
