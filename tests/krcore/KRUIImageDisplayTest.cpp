#include <gtest/gtest.h>

#include <string>

#include "KRTokenValues.h"
#include "KRUIImageDisplay.h"
#include "support/KRFakeUIImages.h"
#include "support/KRRecordingContext.h"
#include "support/StreamTestSupport.h"

namespace {

std::string Written(TKRUIImageDisplay& display)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(display, out, 0x496D6754); // 'ImgT'
    return WrittenText(out);
}

void Read(TKRUIImageDisplay& display, const std::string& body)
{
    TextInput in("{\r\n" + body + "}\r\n");
    display.ReadBlock(*in);
}

TEST(UIImageDisplay, ANewDisplayIsEmptyAndWritesAnEmptyBlock)
{
    TKRUIImageDisplay display;
    EXPECT_FALSE(display.HasImage());
    EXPECT_EQ(display.GetImageID(), 0);
    EXPECT_EQ(display.GetAlternateImageID(), 0);
    EXPECT_EQ(display.GetColor(), TKRColorRGB16(0, 0, 0));
    EXPECT_EQ(Written(display), "ImgT {\r\n}\r\n");
    Read(display, "Imag 0\r\nHitT 0\r\nTrns 0\r\nChop 0\r\n");
    EXPECT_FALSE(display.HasImage());
    EXPECT_FALSE(display.IsImagePending());
    EXPECT_EQ(Written(display), "ImgT {\r\n}\r\n");
}

// Without interface images nothing is found: the ids stay and are written back.
TEST(UIImageDisplay, MissingImagesKeepTheirIds)
{
    TKRUIImageDisplay display;
    Read(display, "Imag 300\r\nHitT -7\r\nTrns 0.5\r\nChop 3\r\n");
    EXPECT_FALSE(display.HasImage());
    EXPECT_TRUE(display.IsImagePending());
    EXPECT_EQ(display.GetImageID(), 300);
    EXPECT_EQ(display.GetAlternateImageID(), -7);
    EXPECT_EQ(Written(display), "ImgT {\r\nImag 300\r\nHitT -7\r\nTrns 0.5\r\nChop 3\r\n}\r\n");
    // Nothing to draw, and no context is needed for it.
    display.Draw(nullptr, TKRRect(0, 0, 10, 10), nullptr);
    display.DrawInRect(nullptr, TKRRect(0, 0, 10, 10), TKRRect(0, 0, 10, 10), nullptr);
    EXPECT_EQ(display.GetOpacityAt(TKRPoint(0, 0)), 0);
}

TEST(UIImageDisplay, ImagesComeFromTheSourceByTheirIds)
{
    KRFakeUIImageSource source;
    KRFakeUIImage* image = source.Add(12, 20, 10);
    TKRUIImageDisplay display;
    Read(display, "Imag 12\r\n");
    ASSERT_EQ(display.GetImage(), image);
    EXPECT_EQ(source.lastScale, 1.0f);
    EXPECT_EQ(source.lastBrightness, 1.0f);
    EXPECT_EQ(source.lastTint, 0xFFFFFFFFu);
    TKRRect bounds;
    display.GetImageBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 20, 10));
    // The same id again, at another scale: the image stays and nothing is looked up.
    display.SetImageID(12, 2, 3.0f, 0.5f);
    EXPECT_EQ(display.GetImage(), image);
    EXPECT_EQ(source.lookups.size(), 1u);
    display.SetImageID(0, 0, 1.0f, 1.0f);
    EXPECT_FALSE(display.HasImage());
    EXPECT_EQ(image->GetRefCount(), 1u);
}

TEST(UIImageDisplay, APendingImageIsLookedForAgainWhenDrawn)
{
    KRFakeUIImageSource source;
    TKRUIImageDisplay display;
    display.SetImageID(40, 0xFFFFFFFF, 1.0f, 1.0f);
    EXPECT_TRUE(display.IsImagePending());
    KRFakeUIImage* image = source.Add(40, 8, 8);
    KRRecordingContext context;
    // The whole-image draw does not look again; the rectangle draw does.
    display.Draw(&context, TKRRect(0, 0, 8, 8), nullptr);
    EXPECT_FALSE(display.HasImage());
    display.SetMode(4);
    display.SetTransparency(0.25f);
    display.SetColor(TKRColorRGB16(1, 2, 3));
    const TKRRect clip(1, 1, 4, 4);
    display.DrawInRect(&context, TKRRect(0, 0, 16, 16), TKRRect(0, 0, 8, 8), &clip);
    EXPECT_EQ(display.GetImage(), image);
    EXPECT_FALSE(display.IsImagePending());
    ASSERT_EQ(image->drawings.size(), 1u);
    const KRFakeUIImage::Drawing& d = image->drawings[0];
    EXPECT_EQ(d.dest, TKRRect(0, 0, 16, 16));
    EXPECT_EQ(d.src, TKRRect(0, 0, 8, 8));
    EXPECT_TRUE(d.clipped);
    EXPECT_EQ(d.clip, clip);
    EXPECT_EQ(d.mode, 4u);
    EXPECT_EQ(d.transparency, 0.25f);
    EXPECT_EQ(d.color, TKRColorRGB16(1, 2, 3));
    // The whole image: its bounds are the source.
    display.Draw(&context, TKRRect(5, 5, 13, 13), nullptr);
    ASSERT_EQ(image->drawings.size(), 2u);
    EXPECT_EQ(image->drawings[1].src, TKRRect(0, 0, 8, 8));
    EXPECT_FALSE(image->drawings[1].clipped);
    // An image and no context.
    EXPECT_EQ(Raised([&] { display.Draw(nullptr, TKRRect(0, 0, 8, 8), nullptr); }).code,
              KRErrBadParameter);
}

TEST(UIImageDisplay, TheAlternateImageDecidesHits)
{
    KRFakeUIImageSource source;
    source.Add(1, 4, 4);
    KRFakeUIImage* alternate = source.Add(2, 4, 4);
    alternate->SetOpacity(1, 1, 0);
    TKRUIImageDisplay display;
    display.SetImageID(1, 0xFFFFFFFF, 1.0f, 1.0f);
    EXPECT_EQ(display.GetOpacityAt(TKRPoint(1, 1)), 255);
    display.SetAlternateImageID(2);
    EXPECT_EQ(display.GetOpacityAt(TKRPoint(1, 1)), 0);
    EXPECT_EQ(display.GetOpacityAt(TKRPoint(2, 2)), 255);
    EXPECT_EQ(Written(display), "ImgT {\r\nImag 1\r\nHitT 2\r\n}\r\n");
}

TEST(UIImageDisplay, CopiesShareTheImagesAndCompareEqual)
{
    KRFakeUIImageSource source;
    KRFakeUIImage* image = source.Add(3, 2, 2);
    TKRUIImageDisplay display;
    display.SetImageID(3, 0xFFFFFFFF, 1.0f, 1.0f);
    const uint32_t count = image->GetRefCount();
    TKRUIImageDisplay copy(display);
    EXPECT_EQ(image->GetRefCount(), count + 1);
    EXPECT_TRUE(copy.Equals(display));
    copy.SetColor(TKRColorRGB16(9, 9, 9)); // not compared
    EXPECT_TRUE(copy.Equals(display));
    copy.SetMode(1);
    EXPECT_FALSE(copy.Equals(display));
    copy = display;
    EXPECT_TRUE(copy.Equals(display));
    copy.SetTransparency(0.5f);
    EXPECT_FALSE(copy.Equals(display));
    TKRUIImageDisplay other;
    EXPECT_FALSE(other.Equals(display));
}

} // namespace
