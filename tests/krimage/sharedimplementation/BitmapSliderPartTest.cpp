// The bitmap slider: its areas and track, the rail bitmap built on demand inside the
// frame and dropped by a new size, the failure without the frame image, thumbs at one
// value in one place, and 'in16' through the real value.
#include <gtest/gtest.h>

#include "KRException.h"
#include "sharedimplementation/BitmapSliderPart.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"

namespace bitmapsliderparttest {

// Checks the slider's geometry, its rail bitmap, its values and its drawing against worked pixel
// numbers. The fixture opens a resource file with a flat 8 by 8 frame image before it creates the
// slider, since building the rail bitmap needs that image. Tests that look at areas or pixels set
// the size first, because the regions, the track and the bitmap rectangle all follow from the
// bounds and the text layout. The test outside the fixture opens resources without the frame image
// to reach the failing build.
class BitmapSlider : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), KRBitmapSliderFrameImageID, kruimage::FlatImage(8, 8, 40, 80, 120));
        fImages.Open(b);
        TBitmapSliderPart::Create(fSlider);
    }

    void Size(int32_t w, int32_t h) { fSlider->SetBounds(TKRRect(0, 0, w, h), false, false); }

    KRUIImageFile fImages;
    TKRCountedPtr<TBitmapSliderPart> fSlider;
};

TEST_F(BitmapSlider, StartsWithOneThumbAtZeroOnZeroToOne)
{
    EXPECT_EQ(fSlider->GetThumbCount(), 1);
    EXPECT_EQ(fSlider->GetMinimum(), 0.0f);
    EXPECT_EQ(fSlider->GetMaximum(), 1.0f);
    EXPECT_EQ(fSlider->GetThumbValue(1), 0.0f);
    EXPECT_STREQ(fSlider->GetClassName(), "TBitmapSliderPart");
    TKRCountedPtr<IBitmapSliderPart> bitmap;
    EXPECT_EQ(fSlider->QueryInterface(IID_IBitmapSliderPart, &bitmap), KRNoErr);
    EXPECT_EQ(bitmap.Get(), fSlider->AsBitmapSliderPart());
}

TEST_F(BitmapSlider, AreasAndTrackFollowTheStyle)
{
    // In layout 0 the title takes 16 pixels on the left and the value 40 on the right, so a width
    // of 200 leaves a rail from 16 to 160. The track starts 8 inside the rail and ends 10 before
    // its right edge: 24 to 150. At width 60 the rail is only 16 to 20, and the same insets put
    // the end, 10, to the left of the start, 24. Layout 1 gives the rail the whole width, so the
    // track runs from 8 to 190.
    struct {
        int32_t layout, w, h;
        TKRRect rail;
        TKRPoint start, end;
    } const cases[] = {
        {0, 200, 20, TKRRect(16, 0, 160, 20), TKRPoint(24, 18), TKRPoint(150, 18)},
        {0, 60, 20, TKRRect(16, 0, 20, 20), TKRPoint(24, 18), TKRPoint(10, 18)},
        {1, 200, 20, TKRRect(0, 0, 200, 20), TKRPoint(8, 18), TKRPoint(190, 18)},
    };
    for (const auto& c : cases) {
        fSlider->SetTextLayout(c.layout);
        // The detour over a height one greater makes the next call a real change of bounds in
        // every row, so the areas are worked out for the layout just set.
        Size(c.w, c.h + 1);
        Size(c.w, c.h);
        EXPECT_EQ(fSlider->GetTrackRegion(), c.rail) << c.layout << " " << c.w;
        EXPECT_EQ(fSlider->GetTrackStart(), c.start);
        EXPECT_EQ(fSlider->GetTrackEnd(), c.end);
        if (c.layout == 0) {
            EXPECT_EQ(fSlider->GetTitleRegion(), TKRRect(0, 0, 16, c.h));
            EXPECT_EQ(fSlider->GetValueRegion(), TKRRect(c.w - 40, 0, c.w, c.h));
        } else {
            EXPECT_TRUE(fSlider->GetTitleRegion().IsEmpty());
            EXPECT_TRUE(fSlider->GetValueRegion().IsEmpty());
        }
    }
}

TEST_F(BitmapSlider, ARailOfNoAreaBuildsNothingAndThrowsNothing)
{
    Size(60, 20);
    EXPECT_EQ(fSlider->GetRailBitmap(), nullptr);
    EXPECT_FALSE(fSlider->IsRailBitmapBuilt());
    // The right edge, 10, lies left of the left edge, 24. Such an inverted rectangle counts as
    // having no area, and the caller gets null instead of an exception.
    EXPECT_EQ(fSlider->GetBitmapRect(), TKRRect(24, 1, 10, 16));
}

TEST_F(BitmapSlider, TheBitmapIsBuiltInsideTheRailAndANewSizeHandsOutANewOne)
{
    Size(200, 20);
    TKRPixelBufferInfo* map = fSlider->GetRailBitmap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(fSlider->IsRailBitmapBuilt());
    EXPECT_EQ(fSlider->GetBitmapRect(), TKRRect(24, 1, 150, 16));
    // The buffer has the size of the bitmap rectangle: 150 - 24 = 126 wide and 16 - 1 = 15 high.
    // At 32 bits a row is 126 * 4 = 504 bytes, without padding.
    EXPECT_EQ(map->width, 126);
    EXPECT_EQ(map->height, 15);
    EXPECT_EQ(map->depth, 32u);
    EXPECT_EQ(map->rowBytes, 126u * 4);
    // Asked again at one size: the same buffer.
    EXPECT_EQ(fSlider->GetRailBitmap(), map);

    // At width 300 the rail ends at 260 and the bitmap at 250, so the new width is 250 - 24 = 226.
    // The new buffer is told by its size and not by its address, which an allocator may hand out
    // again.
    Size(300, 30);
    EXPECT_FALSE(fSlider->IsRailBitmapBuilt());
    TKRPixelBufferInfo* again = fSlider->GetRailBitmap();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, 226);
    EXPECT_EQ(again->height, 25);
}

TEST(BitmapSliderWithoutFrame, TheBuildThrowsAtLine158AndBuildsNothing)
{
    KRUIImageFile images;
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 1, kruimage::FlatImage(2, 2, 0, 0, 0));
    images.Open(b);
    TKRCountedPtr<TBitmapSliderPart> slider;
    TBitmapSliderPart::Create(slider);
    // The rail has an area at this size, so the build gets as far as needing the frame image
    // instead of stopping early with null.
    slider->SetBounds(TKRRect(0, 0, 200, 20), false, false);
    try {
        slider->GetRailBitmap();
        ADD_FAILURE() << "built without the frame image";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_EQ(e.GetLine(), 158);
        EXPECT_STREQ(e.GetSourceFile(), "krimage/sharedimplementation/BitmapSliderPart");
    }
    // The failed build must leave no half-made bitmap that a later call would take for a finished
    // one.
    EXPECT_FALSE(slider->IsRailBitmapBuilt());
}

TEST_F(BitmapSlider, ThumbsOfOneValueSitInOnePlace)
{
    Size(200, 20);
    fSlider->SetThumbCount(3);
    float values[3] = {0.25f, 0.25f, 0.25f};
    fSlider->SetThumbValues(1, values, 3, false, false, false);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(fSlider->GetThumbOffset(i), TKRPoint(0, 0));
        // The track is 150 - 24 = 126 long; a quarter of it is 31.5, which comes out as 31. Equal
        // values are not spread apart, so all three thumbs share the point 55, 18.
        EXPECT_EQ(fSlider->ValueToPoint(fSlider->GetThumbValue(i)), TKRPoint(24 + 31, 18)) << i;
    }
    EXPECT_EQ(fSlider->ValueToPoint(0.0f), TKRPoint(24, 18));
    EXPECT_EQ(fSlider->ValueToPoint(1.0f), TKRPoint(150, 18));
    EXPECT_EQ(fSlider->PointToValue(TKRPoint(150, 0)), 1.0f);
    // The way back: (87 - 24) / 126 = 0.5. The y of the point, 0 here, lies off the track and does
    // not matter.
    EXPECT_EQ(fSlider->PointToValue(TKRPoint(87, 0)), 0.5f);
}

TEST_F(BitmapSlider, Int16IsTheRealValueTimes32767AndBack)
{
    struct {
        int16_t in16;
        float real;
    } const cases[] = {{0, 0.0f}, {32767, 1.0f}, {16384, 16384.0f / 32767.0f}};
    for (const auto& c : cases) {
        fSlider->SetValue(&c.in16, KFValueTypeInt16, false, false);
        // Starts at a value no case expects, so a getter that writes nothing fails even in the row
        // for 0.
        float real = -1.0f;
        fSlider->GetValue(&real, KFValueTypeReal32);
        EXPECT_FLOAT_EQ(real, c.real) << c.in16;
        int16_t back = -1;
        fSlider->GetValue(&back, KFValueTypeInt16);
        EXPECT_EQ(back, c.in16);
    }
    const float half = 0.5f;
    fSlider->SetValue(&half, KFValueTypeReal32, false, false);
    int16_t in16 = 0;
    fSlider->GetValue(&in16, KFValueTypeInt16);
    // Rounded, not truncated: 16383.5 gives 16384.
    EXPECT_EQ(in16, 16384);
}

TEST_F(BitmapSlider, DrawingBuildsTheBitmapAndDrawsItInsideTheRail)
{
    fSlider->SetTextLayout(1);
    Size(200, 20);
    EXPECT_FALSE(fSlider->IsRailBitmapBuilt());
    KRRecordingContext context;
    fSlider->DrawContent(&context, TKRRect(0, 0, 200, 20));
    EXPECT_TRUE(fSlider->IsRailBitmapBuilt());
    // The rail-only style: the bitmap is the whole part moved in.
    EXPECT_EQ(fSlider->GetBitmapRect(), TKRRect(8, 1, 190, 16));
    const std::vector<std::string> drawn = context.CallsNamed("DrawOffscreenMasked");
    // back() on an empty vector is undefined, so the test must stop here if nothing was drawn.
    ASSERT_FALSE(drawn.empty());
    // The source is the whole bitmap in its own coordinates, 190 - 8 = 182 by 16 - 1 = 15, and the
    // target has the same size, so it is drawn without scaling.
    EXPECT_NE(drawn.back().find("[0 0 182 15], [8 1 190 16]"), std::string::npos) << drawn.back();
}

} // namespace bitmapsliderparttest
