// The knob: values on its circle, the rounding to 16 bits, the pointer's angle unwrapped
// around the current value (also far from zero and for a circle of radius 0 or less),
// the regions and the circle laid out from the knob image, its frame, and its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KFSliderTestSupport.h"
#include "KRGraphicContext.h"
#include "support/KRMemoryOffscreen.h"

namespace kfcircularslidertest {

using namespace kfslider;

constexpr float kPi = 3.14159265f;

// Sets the current value last, after a range wide enough (-1000 to 1000) that the values passed
// here are not clamped. PointToValue depends on that current value, because it picks the turn
// nearest to it.
TKRCountedPtr<TKFCircularSliderPart> Knob(int32_t radius, const TKRPoint& centre, float current)
{
    TKRCountedPtr<TKFCircularSliderPart> knob = Circular();
    knob->SetRange(-1000.0f, 1000.0f, true);
    knob->SetRadius(radius);
    knob->SetCentre(centre);
    knob->SetThumbValues(1, &current, 1, false, false, false);
    return knob;
}

// Ties go away from zero (2.5 gives 3, -2.5 gives -3), values past the 16-bit limits stop at 32767
// or -32768, and NaN gives 0 instead of reaching an undefined conversion.
TEST(CircularSlider, RoundingToSixteenBitsTakesHalvesAwayFromZero)
{
    const struct {
        float value;
        int16_t rounded;
    } cases[] = {
        {2.5f, 3},         {-2.5f, -3},         {0.0f, 0},
        {2.4f, 2},         {-2.6f, -3},         {-0.4f, 0},
        {40000.0f, 32767}, {-40000.0f, -32768}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(KFRoundToShort(c.value), c.rounded) << c.value;
}

// The angle drawn is the zero offset plus the value, and screen y grows downwards, so a quarter
// turn goes up. With centre (50, 50) and radius 40, 1.5708 lands on (50, 10). A zero of -kPi/2
// with a value of kPi/2 adds up to angle 0 and lands on (90, 50).
TEST(CircularSlider, ValuesLieOnTheCircleCounterClockwiseFromTheZeroOffset)
{
    const struct {
        float zero, value;
        TKRPoint at;
    } cases[] = {
        {0, 0, {90, 50}},
        {0, 1.5708f, {50, 10}},
        {0, kPi, {10, 50}},
        {0, 4.712389f, {50, 90}},
        {0, 2 * kPi, {90, 50}},
        {kPi / 2, 0, {50, 10}},
        {-kPi / 2, kPi / 2, {90, 50}},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFCircularSliderPart> knob = Knob(40, TKRPoint(50, 50), 0);
        knob->SetZero(c.zero);
        EXPECT_EQ(knob->ValueToPoint(c.value), c.at) << c.zero << " + " << c.value;
    }
}

// A direction fixes the value only up to whole turns, so the one nearest the current value is
// wanted. With 6.0 current and the pointer at 0.2, the plain 0.2 is 5.8 away while 0.2 + 6.283 =
// 6.483 is only 0.483 away. With 12.5 current and the pointer at 0, two full turns (12.566) win.
TEST(CircularSlider, ThePointersAngleIsTakenWithinATurnOfTheCurrentValue)
{
    const struct {
        float current;
        float angle;
        float expected;
    } cases[] = {
        {6.0f, 0.2f, 0.2f + 6.2831855f},  {0.0f, -0.1f, -0.1f},
        {0.0f, 1.5708f, 1.5708f},         {0.0f, 3.0f, 3.0f},
        {-6.0f, 0.2f, 0.2f - 6.2831855f}, {12.5f, 0.0f, 12.566371f},
        {7.0f, 1.0f, 7.2831855f},         {1.0f, -3.0f, -3.0f + 6.2831855f},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFCircularSliderPart> knob = Knob(400, TKRPoint(500, 500), c.current);
        // The pointer sits 1000 pixels out although the radius is 400: only its direction counts.
        // The long distance also keeps the error of whole pixels below 0.001 radians, inside the
        // tolerance of 0.002.
        const TKRPoint point(500 + static_cast<int32_t>(std::lround(1000 * std::cos(c.angle))),
                             500 - static_cast<int32_t>(std::lround(1000 * std::sin(c.angle))));
        EXPECT_NEAR(knob->PointToValue(point), c.expected, 0.002f)
            << "current " << c.current << " pointer at " << c.angle;
    }
    // The zero offset is taken off; a drag below the minimum then stops at it.
    TKRCountedPtr<TKFCircularSliderPart> knob = Knob(40, TKRPoint(50, 50), 0.0f);
    knob->SetZero(1.0f);
    // (50, 10) is straight above the centre, angle 1.5708, and the offset of 1 leaves 0.5708.
    EXPECT_NEAR(knob->PointToValue(TKRPoint(50, 10)), 1.5708f - 1.0f, 0.001f);
    knob->SetRange(0.0f, 100.0f, false);
    knob->SetZero(0.0f);
    // Four pixels below the horizontal at 40 pixels out is an angle of about -0.0997. PointToValue
    // returns it unclamped, and it is SetThumbValues that stops it at the range's minimum of 0.
    float below = knob->PointToValue(TKRPoint(90, 54));
    EXPECT_LT(below, 0.0f);
    knob->SetThumbValues(1, &below, 1, false, false, false);
    EXPECT_EQ(knob->GetValueAt(1), 0.0f);
}

TEST(CircularSlider, AValueFarFromZeroIsUnwrappedAtOnceOrKept)
{
    // 2^26 and beyond: a float no longer moves by a turn.
    for (float current : {67108864.0f, 1.0e8f, 3.0e38f}) {
        // Built without Knob, whose range of 1000 either way would not hold these values. The
        // limits here lie just inside what a float can represent.
        TKRCountedPtr<TKFCircularSliderPart> knob = Circular();
        knob->SetRange(-3.4e38f, 3.4e38f, true);
        knob->SetRadius(40);
        knob->SetCentre(TKRPoint(50, 50));
        knob->SetThumbValues(1, &current, 1, false, false, false);
        const float value = knob->PointToValue(TKRPoint(50, 10));
        // Neighbouring floats are 8 apart at 2^26 and at 1e8, so the bound allows one step. At
        // 3e38 they are much further apart, so the value has to come back unchanged. The
        // comparison sits inside EXPECT_TRUE so that a NaN fails it as well.
        EXPECT_TRUE(std::fabs(value - current) <= 8.0f) << current << " gave " << value;
    }
    // Far, but not too far for floats: the result lies within a turn of the value.
    TKRCountedPtr<TKFCircularSliderPart> knob = Knob(40, TKRPoint(50, 50), 0.0f);
    // The range is widened before the value is set, as the helper's limit of 1000 would cut
    // 100000.3 short.
    knob->SetRange(-1.0e6f, 1.0e6f, false);
    float current = 100000.3f;
    knob->SetThumbValues(1, &current, 1, false, false, false);
    const float value = knob->PointToValue(TKRPoint(90, 50));
    EXPECT_LT(std::fabs(value - current), 6.2831855f);
    // Angle 0 means a whole number of turns: near 100000.3 those are about 99996.9 and 100003.2.
    // Floats of this size are about 0.008 apart, hence the tolerance of 0.02, and the remainder is
    // taken in double so that it adds no error of its own.
    EXPECT_NEAR(std::remainder(static_cast<double>(value), 2 * 3.14159265358979), 0.0, 0.02)
        << "pointing at angle 0";
}

// The angle comes from the pointer's offset from the centre, so it exists without a radius: (60,
// 40) is 10 right and 10 up, kPi / 4. At the centre itself there is no direction, and the test
// asks only that the result is a number.
TEST(CircularSlider, ACircleOfRadiusZeroOrBelowStillGivesTheAngleOfItsSign)
{
    TKRCountedPtr<TKFCircularSliderPart> flat = Knob(0, TKRPoint(50, 50), 0.0f);
    EXPECT_NEAR(flat->PointToValue(TKRPoint(60, 40)), kPi / 4, 1e-5f);
    EXPECT_FALSE(std::isnan(flat->PointToValue(TKRPoint(50, 50))));
    // A negative radius turns the circle through its centre; values and points still
    // agree.
    TKRCountedPtr<TKFCircularSliderPart> inverted = Knob(-40, TKRPoint(50, 50), 0.0f);
    const float value = inverted->PointToValue(TKRPoint(60, 40));
    // The negative radius adds half a turn to kPi / 4, which gives -3 kPi / 4 or 5 kPi / 4, and
    // the first is nearer to the current 0. Going back, -40 times the cosine of about -0.707 adds
    // 28 to x and the sine takes 28 from y, so the point is (78, 22), on the pointer's side.
    EXPECT_NEAR(value, -3 * kPi / 4, 1e-5f) << "within a turn of 0, the nearer";
    EXPECT_EQ(inverted->ValueToPoint(value), TKRPoint(78, 22));
}

class KnobLayout : public ::testing::Test {
protected:
    // A knob takes its size from the image, so a test calls this before it creates a knob that
    // should find artwork. Shared resources are released first so that images of another size from
    // an earlier test are not reused. Without thumbs the file holds the knob's disc alone.
    void Open(int32_t w, int32_t h, bool thumbs)
    {
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        if (thumbs) {
            AddSliderArtwork(b, w, h);
        } else {
            b.Add(FourCC("UImg"), 13090, Disc(w, h, kKnobColour));
        }
        fFile = KROpenResourceImage(fFolder / "knob.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);
    }
    // Shared resources are let go before the file they were read from is deleted. A test that did
    // not call Open deletes a null pointer, which does nothing.
    void TearDown() override
    {
        KRReleaseAllSharedResources();
        delete fFile;
        KRStartResourceFiles();
    }
    KRTempFolder fFolder;
    TKRResourceFile* fFile = nullptr;
};

TEST_F(KnobLayout, TheRegionsComeFromTheKnobImageAndThePartTakesTheirSize)
{
    Open(100, 80, true);
    TKRCountedPtr<TKFCircularSliderPart> knob = Circular();
    EXPECT_EQ(knob->GetWidestHalfWidth(), 6);
    knob->SetTextLayout(KFSliderTextsAbove);
    knob->SetBounds(TKRRect(10, 20, 300, 300), false, false);
    EXPECT_EQ(knob->GetTitleRegion(), TKRRect(0, 0, 100, 16));
    // The image's 80 rows start at 25, below the title's 16, and the value's 16 rows follow at
    // 105, which makes the height 121.
    EXPECT_EQ(knob->GetTrackRegion(), TKRRect(0, 25, 100, 105));
    EXPECT_EQ(knob->GetValueRegion(), TKRRect(30, 105, 70, 121));
    EXPECT_EQ(knob->GetEditRegion(), TKRRect(30, 105, 70, 121));
    TKRRect frame;
    knob->GetBoundsInParent(frame);
    EXPECT_EQ(frame, TKRRect(10, 20, 110, 141)) << "100 x 121, the corner kept";
    // The centre is half the image less 1 across and less 2 down: 50 - 1 and 25 + 40 - 2. The
    // radius is half the shorter side less the widest half width and 2 more: 40 - 6 - 2 = 32.
    EXPECT_EQ(knob->GetCentre(), TKRPoint(49, 63));
    EXPECT_EQ(knob->GetRadius(), 32);

    knob->SetTextLayout(KFSliderNoTexts);
    // Without the texts the track moves up by 25 and the centre follows it from 63 to 38. The
    // radius stays, since it depends on the image and the thumbs alone.
    knob->LayoutRegions();
    EXPECT_EQ(knob->GetTrackRegion(), TKRRect(0, 0, 100, 80));
    EXPECT_EQ(knob->GetTitleRegion(), TKRRect(0, 0, 0, 0));
    knob->GetBoundsInParent(frame);
    EXPECT_EQ(frame, TKRRect(10, 20, 110, 100));
    EXPECT_EQ(knob->GetCentre(), TKRPoint(49, 38));
    EXPECT_EQ(knob->GetRadius(), 32);
}

// Without the knob image (as the extractor reads a tree) the record's size stays, with
// the regions laid out over it; with the image the size is the image's.
TEST_F(KnobLayout, WithoutItsImageAKnobKeepsTheSizeItsRecordGives)
{
    const struct {
        const char* layout;
        TKRRect track;
    } cases[] = {
        {"DiPa 1", TKRRect(0, 0, 160, 90)},
        {"DiPa 0", TKRRect(0, 25, 160, 74)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::string record =
            KFPartRecord("TKFCircularSliderPart",
                         std::string("CiSl {\r\nPPsT 10,20\r\nPSzT 160,90\r\nCInN 1\r\n") +
                             c.layout + "\r\n}\r\n");
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
        ASSERT_TRUE(read);
        auto* knob = static_cast<TKFCircularSliderPart*>(read.Get());
        TKRRect frame;
        knob->GetBoundsInParent(frame);
        EXPECT_EQ(frame, TKRRect(10, 20, 170, 110));
        // With the texts, the track gets what they leave of the record's height of 90: it starts
        // at 25 and stops at 74, 16 above the bottom. Without them it fills the part.
        EXPECT_EQ(knob->GetTrackRegion(), c.track);
        const std::string written = KFWrittenRecord(read);
        EXPECT_NE(written.find("PSzT 160,90\r\n"), std::string::npos) << written;
        // Reading the written record and writing it again must give the same text, so the size
        // does not drift from one save to the next.
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
    }
    // Opened only after the loop, which needs the image to be absent. Now the record's 160 x 90
    // gives way to 100 x 121, the image plus the rows for the texts.
    Open(100, 80, true);
    TKRCountedPtr<TKFLeafPart> drawn = KFReadPartRecord(KFPartRecord(
        "TKFCircularSliderPart", "CiSl {\r\nPSzT 160,90\r\nCInN 1\r\nDiPa 0\r\n}\r\n"));
    ASSERT_TRUE(drawn);
    TKRRect frame;
    drawn->GetBoundsInParent(frame);
    EXPECT_EQ(frame, TKRRect(0, 0, 100, 121));
}

TEST_F(KnobLayout, ThumbsNarrowerThanFourLeaveFourPixelsAndTwo)
{
    Open(41, 60, false);
    TKRCountedPtr<TKFCircularSliderPart> knob = Circular();
    EXPECT_EQ(knob->GetWidestHalfWidth(), 0) << "no thumb artwork";
    knob->SetTextLayout(KFSliderNoTexts);
    knob->SetBounds(TKRRect(0, 0, 1, 1), false, false);
    EXPECT_EQ(knob->GetTrackRegion(), TKRRect(0, 0, 41, 60));
    EXPECT_EQ(knob->GetCentre(), TKRPoint(19, 28));
    // Half of the shorter side, 41, is 20. The missing thumb artwork has half width 0, so the
    // minimum of 4 is taken off instead, then the 2.
    EXPECT_EQ(knob->GetRadius(), 20 - 4 - 2);
}

TEST_F(KnobLayout, TheKnobAndItsThumbInAMemoryOffscreen)
{
    Open(64, 64, true);
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        TKRCountedPtr<TKFCircularSliderPart> knob = Circular();
        knob->SetTextLayout(KFSliderNoTexts);
        knob->SetBounds(TKRRect(0, 0, 1, 1), false, false);
        ASSERT_EQ(knob->GetCentre(), TKRPoint(31, 30));
        ASSERT_EQ(knob->GetRadius(), 24);
        float zero = 0.0f;
        knob->SetThumbValues(1, &zero, 1, false, false, false);
        knob->SetEnabled(enabled);
        KRMemoryOffscreen target(64, 64);
        target.Fill32(0xFF000000u);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        ASSERT_NE(context.Get(), nullptr);
        knob->DrawContent(context, TKRRect(0, 0, 64, 64));
        // The alpha byte is masked off, so the untouched opaque black compares as 0.
        auto at = [&](int32_t x, int32_t y) { return target.Pixel32(x, y) & 0xFFFFFF; };
        EXPECT_EQ(at(31, 30), kKnobColour.Pixel());
        // Value 0 lies at 31 + 24 = 55 on the centre's row, so this pixel is the middle of the
        // thumb. Its colour tells the enabled state, while the knob's own pixel is expected to be
        // the same in both passes.
        EXPECT_EQ(at(55, 30), (enabled ? kKnobThumbColour : kKnobThumbOffColour).Pixel());
        EXPECT_EQ(at(1, 1), 0u) << "outside the disc";
        EXPECT_EQ(knob->GetThumbRect(1), TKRRect(49, 24, 61, 36));
    }
}

} // namespace kfcircularslidertest
