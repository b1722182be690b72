/*
 * Tests a part that shows a scalable image chosen by the id of a 'Body' resource. The fixture
 * opens a resource file with one grey bitmap and two equal bodies, then gives a recording subclass
 * of the part the bitmap's size of 40 x 10. The tests change id, bounds and orientation, draw the
 * part, and write and read its record, checking the image it holds and the rectangles it
 * invalidates. The file has to be open before an id is set, because setting an id loads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parts/KFPartRegistry.h"
#include "parts/KFScalableImagePart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace kfscalableimageparttest {

using namespace kruimage;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A 40 x 10 frame: corners that stay and move, a middle that stretches.
const char kBody[] =
    "Body {\r\nBImg {\r\nImag 1\r\n}\r\n"
    "Slce {\r\nRect 0,0,5,10\r\nFunc 1\r\n}\r\n"
    "Slce {\r\nRect 5,0,35,10\r\nCstr {\r\nSLft 1\r\nSRig 1\r\n}\r\nFunc 2\r\n}\r\n"
    "Slce {\r\nRect 35,0,40,10\r\nCstr {\r\nSRig 1\r\n}\r\nFunc 4\r\n}\r\n"
    "}\r\n";

// Records what is invalidated in it.
class RecordingImagePart : public TKFScalableImagePart {
public:
    static void Create(TKRCountedPtr<RecordingImagePart>& out)
    {
        TKRCountedPtrOut<RecordingImagePart>(&out).AdoptNew(new RecordingImagePart);
    }
    void InvalidateRect(const TKRRect& rect) override
    {
        rects.push_back(rect);
        TKFScalableImagePart::InvalidateRect(rect);
    }
    std::vector<TKRRect> rects;
};

class ScalableImagePart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 1, GreyImage(40, 10, 90));
        b.Add(FourCC("Body"), 500, Text(kBody));
        b.Add(FourCC("Body"), 501, Text(kBody));
        fImages.Open(b);
        RecordingImagePart::Create(fPart);
        fPart->SetBounds(TKRRect(0, 0, 40, 10), false, false);
    }

    // The local counted pointer gives up its reference on return, so the raw pointer stays valid
    // only as long as the part holds the image. Tests compare it to see whether the part kept the
    // same object.
    TKFScalableImage* Image()
    {
        TKRCountedPtr<TKFScalableImage> image;
        fPart->GetImage(image);
        return image.Get();
    }

    KRUIImageFile fImages;
    TKRCountedPtr<RecordingImagePart> fPart;
};

TEST_F(ScalableImagePart, IdZeroLoadsNothingAndTheSameIdChangesNothing)
{
    EXPECT_EQ(fPart->GetImageID(), 0);
    fPart->LoadImage();
    EXPECT_EQ(Image(), nullptr);
    fPart->SetImageID(0);
    EXPECT_EQ(Image(), nullptr);

    fPart->SetImageID(500);
    TKFScalableImage* first = Image();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetResourceID(), 500);
    EXPECT_EQ(first->CountSlices(), 3u);
    fPart->SetImageID(500);
    EXPECT_EQ(Image(), first);

    // A missing 'Body' still leaves an empty image, which is not made again.
    fPart->SetImageID(999);
    TKFScalableImage* missing = Image();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->CountSlices(), 0u);
    fPart->LoadImage();
    EXPECT_EQ(Image(), missing);

    // An image set by hand keeps the id; clearing drops both.
    TKRCountedPtr<TKFScalableImage> own;
    TKFScalableImage::Create(own);
    fPart->SetImage(own);
    EXPECT_EQ(Image(), own.Get());
    EXPECT_EQ(fPart->GetImageID(), 999);
    fPart->ClearImage();
    EXPECT_EQ(Image(), nullptr);
    EXPECT_EQ(fPart->GetImageID(), 0);
}

TEST_F(ScalableImagePart, TheImageFollowsTheSizeAndInvalidatesOnlyWhenAsked)
{
    fPart->SetImageID(500);
    TKFScalableImage* image = Image();
    ASSERT_NE(image, nullptr);

    // The notify-only path: resized, no slice invalidated.
    fPart->rects.clear();
    fPart->SetBounds(TKRRect(0, 0, 100, 10), false, true);
    TKRRect bounds;
    image->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 100, 10));
    // The right corner sticks to the right edge and moves by the 60 added pixels: 35 + 60 = 95 and
    // 40 + 60 = 100.
    EXPECT_EQ(image->GetSlice(2).GetBounds(), TKRRect(95, 0, 100, 10));
    EXPECT_TRUE(fPart->rects.empty());

    // With the invalidate flag the slices before and after are invalidated.
    fPart->rects.clear();
    // Before this call the width is 100 and the middle spans 5 to 95; afterwards the width is 120
    // and the middle ends at 120 - 5 = 115. The search below ignores order and accepts further
    // rectangles, such as the left corner, which does not move.
    fPart->SetBounds(TKRRect(0, 0, 120, 10), true, true);
    for (const TKRRect& slice : {TKRRect(5, 0, 95, 10), TKRRect(95, 0, 100, 10),
                                 TKRRect(5, 0, 115, 10), TKRRect(115, 0, 120, 10)})
        EXPECT_NE(std::find(fPart->rects.begin(), fPart->rects.end(), slice), fPart->rects.end())
            << slice.left << " " << slice.right;

    // A move keeps the image where it is in the part.
    fPart->SetBounds(TKRRect(30, 30, 150, 40), true, true);
    image->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 120, 10));
}

TEST_F(ScalableImagePart, SwappingRefitsTheImageToTheLocalBounds)
{
    fPart->SetImageID(500);
    TKFScalableImage* image = Image();
    ASSERT_NE(image, nullptr);
    // Bounds that do not match the part are forced on the image first, so the final comparison can
    // hold only if the swap fitted it again.
    image->SetBounds(TKRRect(0, 0, 7, 7));
    fPart->SwapOrientation();
    TKRRect local;
    fPart->GetLocalBounds(local);
    TKRRect bounds;
    image->GetBounds(bounds);
    EXPECT_EQ(bounds, local);
}

TEST_F(ScalableImagePart, DrawsTheImageUnderTheUpdateRectangle)
{
    KRRecordingContext context;
    fPart->DrawContent(&context, TKRRect(0, 0, 40, 10));
    EXPECT_EQ(context.Count("DrawOffscreenMasked"), 0) << "no image";
    fPart->SetImageID(500);
    fPart->DrawContent(&context, TKRRect(0, 0, 40, 10));
    EXPECT_EQ(context.Count("DrawOffscreenMasked"), 3);
    context.ClearCalls();
    // The rectangle ends at 5, where the middle slice begins. Right edges are exclusive, so the
    // left corner alone is drawn.
    fPart->DrawContent(&context, TKRRect(0, 0, 5, 10));
    EXPECT_EQ(context.Count("DrawOffscreenMasked"), 1);
}

TEST_F(ScalableImagePart, TheRecordHoldsTheIdAfterTheNodesTokensAndRoundTrips)
{
    TKRCountedPtr<TKFScalableImagePart> part;
    TKFScalableImagePart::Create(part);
    part->SetBounds(TKRRect(0, 0, 80, 10), false, false);
    part->SetImageID(500);
    part->SetPartVersion(1); // as a part that was read
    // The leaf tokens come from the part itself, so what is fixed here is the class name, the
    // section key and the tokens that follow, with the id last.
    const std::string expected = KFPartRecord(
        "TKFScalableImagePart",
        "SIPt {\r\n" + KFLeafTokens(part) +
            "ImgT {\r\n}\r\ntile 0\r\nDynS 0\r\nOtoF 0\r\nCInN 1\r\nImag 500\r\n}\r\n");
    const std::string written = KFWrittenRecord(part);
    EXPECT_EQ(written, expected);

    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    // The cast below is unchecked, so a record that came back as another class has to stop the
    // test here.
    ASSERT_STREQ(back->GetClassName(), "TKFScalableImagePart");
    auto* backPart = static_cast<TKFScalableImagePart*>(back.Get());
    EXPECT_EQ(backPart->GetImageID(), 500);
    TKRCountedPtr<TKFScalableImage> image;
    backPart->GetImage(image);
    ASSERT_TRUE(image) << "made once the record was read";
    TKRRect bounds;
    image->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 80, 10)) << "fitted to the part";
    EXPECT_EQ(KFWrittenRecord(back), written);
}

TEST_F(ScalableImagePart, ReadingANewIdDropsTheImage)
{
    fPart->SetImageID(500);
    ASSERT_NE(Image(), nullptr);
    // ReadBlock gets the block from its opening brace, without the key in front. It stores the id
    // and leaves loading for later, unlike SetImageID.
    TextInput in("{\r\nImag 501\r\n}\r\n");
    fPart->ReadBlock(*in);
    EXPECT_EQ(fPart->GetImageID(), 501);
    EXPECT_EQ(Image(), nullptr) << "made again after the children";
}

TEST(ScalableImagePartRegistry, IsRegisteredUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateDefaultPart(TKRString255("TKFScalableImagePart"), 0, &part, true);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFScalableImagePart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("SIPt"));
}

} // namespace kfscalableimageparttest
