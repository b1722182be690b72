/*
 * Tests a scalable image: slices of a source bitmap that are laid out again for new bounds, tiled
 * to fill them, hit-tested by function bits and read from or written to 'Body' text. The fixture
 * opens a resource file with two bitmaps and several bodies and creates an empty image, and the
 * tests load a body or read text into it. Most layout numbers follow from the 100 x 20 frame: a
 * load gives the natural size, SetBounds moves the slice edges by the difference, and Draw and
 * HitTest work on the slices where they then lie.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRErrors.h"
#include "parts/KFLeafPart.h"
#include "parts/KFScalableImage.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace kfscalableimagetest {

using namespace kruimage;

// Token text as a resource's bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Builds the text of one slice. Slice("90,0,100,20", "0100", 4) gives a slice with SRig 1, the
// other three sticks 0 and Func 4. The sticks are read by index, so the string must hold at least
// four characters. The chain starts from a std::string so that each stick is appended as a
// character; adding one to a bare literal would move a pointer instead.
std::string Slice(const char* rect, const char* sticks, int function)
{
    // sticks: four characters for left, right, top and bottom, '1' or '0'.
    return std::string("Slce {\r\nRect ") + rect + "\r\nCstr {\r\nSLft " + sticks[0] + "\r\nSRig " +
           sticks[1] + "\r\nSTop " + sticks[2] + "\r\nSBot " + sticks[3] + "\r\n}\r\nFunc " +
           std::to_string(function) + "\r\n}\r\n";
}

// A frame of 100 x 20: a left corner, a middle that stretches, a right corner that
// moves, a background of function 0 that stretches both ways and a right zone that
// overlaps the corner.
const std::string kFrame = "Body {\r\nBImg {\r\nImag 1\r\n}\r\nAImg {\r\nImag 2\r\n}\r\n" +
                           Slice("0,0,10,20", "0000", 1) + Slice("10,0,90,20", "1100", 2) +
                           Slice("90,0,100,20", "0100", 4) + Slice("0,0,100,20", "1111", 0) +
                           Slice("80,0,100,20", "0100", 8) + "}\r\n";

// Records what is invalidated in it.
class InvalidationPart : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<InvalidationPart>& out)
    {
        TKRCountedPtrOut<InvalidationPart>(&out).AdoptNew(new InvalidationPart);
    }
    // The call is not passed on to the base class, so the list holds just what the image under
    // test asked for, in the order of the calls.
    void InvalidateRect(const TKRRect& rect) override { rects.push_back(rect); }
    std::vector<TKRRect> rects;
};

class ScalableImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 1, GreyImage(100, 20, 60));
        b.Add(FourCC("UImg"), 2, GreyImage(100, 20, 200));
        b.Add(FourCC("Body"), 300, Text(kFrame));
        // A slice without width beside one that draws.
        b.Add(FourCC("Body"), 301,
              Text("Body {\r\nBImg {\r\nImag 1\r\n}\r\n" + Slice("10,0,10,20", "1100", 1) +
                   Slice("0,5,100,5", "0000", 1) + Slice("0,0,4,4", "0000", 1) + "}\r\n"));
        // Slices only: the state images stay as they were.
        b.Add(FourCC("Body"), 302, Text("Body {\r\n" + Slice("0,0,5,5", "0000", 3) + "}\r\n"));
        // A number that does not read.
        b.Add(FourCC("Body"), 303, Text("Body {\r\nTLof x\r\n}\r\n"));
        fImages.Open(b);
        // No body is loaded here, so each test starts from an empty image and picks its own
        // content.
        TKFScalableImage::Create(fImage);
        ASSERT_NE(fImage.Get(), nullptr);
    }

    std::vector<TKRRect> Laid()
    {
        std::vector<TKRRect> out;
        for (uint32_t i = 0; i < fImage->CountSlices(); ++i)
            out.push_back(fImage->GetSlice(i).GetBounds());
        return out;
    }

    // The "[source] -> [destination]" of every image drawn into the context.
    std::vector<std::string> Tiles(KRRecordingContext& context)
    {
        std::vector<std::string> out;
        for (const std::string& call : context.CallsNamed("DrawOffscreenMasked")) {
            // DrawOffscreenMasked(ptr, [src], [dst], [clip], ...)
            const size_t a = call.find('[');
            // Each search starts where the previous one ended, so the first bracket pair is the
            // source and the second the destination; the clip that follows is left out. The + 1 in
            // the lengths below keeps the closing bracket, giving text such as "[0 0 10 20] -> [0
            // 0 10 20]".
            const size_t b = call.find(']', a);
            const size_t c = call.find('[', b);
            const size_t d = call.find(']', c);
            out.push_back(call.substr(a, b - a + 1) + " -> " + call.substr(c, d - c + 1));
        }
        return out;
    }

    KRUIImageFile fImages;
    TKRCountedPtr<TKFScalableImage> fImage;
};

TEST_F(ScalableImage, ANewImageIsEmpty)
{
    EXPECT_EQ(fImage->GetResourceID(), -1);
    EXPECT_EQ(fImage->GetState(), 0);
    EXPECT_EQ(fImage->CountSlices(), 0u);
    // The rectangle starts with other values, so the zeros checked below must have been written by
    // GetBounds.
    TKRRect bounds(1, 1, 1, 1);
    fImage->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 0, 0));
    const TKFScalableImageSlice slice;
    EXPECT_EQ(slice.GetImageOverride(), -1);
    EXPECT_EQ(slice.GetFunction(), 0);
}

TEST_F(ScalableImage, LoadingTakesTheNaturalBoundsAndResetsTheSlices)
{
    fImage->LoadFromResource(300);
    EXPECT_EQ(fImage->GetResourceID(), 300);
    TKRRect bounds;
    fImage->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 100, 20));
    ASSERT_EQ(fImage->CountSlices(), 5u);
    EXPECT_EQ(Laid(), (std::vector<TKRRect>{TKRRect(0, 0, 10, 20), TKRRect(10, 0, 90, 20),
                                            TKRRect(90, 0, 100, 20), TKRRect(0, 0, 100, 20),
                                            TKRRect(80, 0, 100, 20)}));
}

TEST_F(ScalableImage, ThreeHundredPixelsStretchTheMiddleAndMoveTheRightCorner)
{
    fImage->LoadFromResource(300);
    // The width grows by 200. The middle sticks on both sides, so its left edge stays at 10 and
    // its right edge goes to 90 + 200 = 290. The corner and the zone stick on the right only and
    // move whole, to 290 and 280.
    EXPECT_TRUE(fImage->SetBounds(TKRRect(0, 0, 300, 20)));
    EXPECT_EQ(Laid(), (std::vector<TKRRect>{TKRRect(0, 0, 10, 20), TKRRect(10, 0, 290, 20),
                                            TKRRect(290, 0, 300, 20), TKRRect(0, 0, 300, 20),
                                            TKRRect(280, 0, 300, 20)}));
    KRRecordingContext context;
    // The middle is now 280 wide while its source is 80 wide, so it takes three full tiles and a
    // last one of 280 - 3 * 80 = 40, cut from the source as 10 to 50. The corners keep their size
    // and need one tile each.
    fImage->Draw(&context, TKRRect(0, 0, 300, 20));
    // Slice order; the background (function 0) draws nothing.
    EXPECT_EQ(Tiles(context), (std::vector<std::string>{
                                  "[0 0 10 20] -> [0 0 10 20]",
                                  "[10 0 90 20] -> [10 0 90 20]",
                                  "[10 0 90 20] -> [90 0 170 20]",
                                  "[10 0 90 20] -> [170 0 250 20]",
                                  "[10 0 50 20] -> [250 0 290 20]",
                                  "[90 0 100 20] -> [290 0 300 20]",
                                  "[80 0 100 20] -> [280 0 300 20]",
                              }));

    // Moved: everything follows the top-left corner; a clip cuts tiles on both sides.
    EXPECT_TRUE(fImage->SetBounds(TKRRect(5, 7, 305, 27)));
    EXPECT_EQ(fImage->GetSlice(1).GetBounds(), TKRRect(15, 7, 295, 27));
    EXPECT_EQ(fImage->GetSlice(2).GetBounds(), TKRRect(295, 7, 305, 27));
    KRRecordingContext clipped;
    // The middle starts at 15, so its tiles begin at 15, 95, 175 and 255. The clip from 100 to 200
    // takes 5 pixels off the left of the second tile, hence source 15, and leaves 25 pixels of the
    // third, hence source 10 to 35. Vertically, 10 - 7 = 3 is the first source row.
    fImage->Draw(&clipped, TKRRect(100, 10, 200, 20));
    EXPECT_EQ(Tiles(clipped), (std::vector<std::string>{
                                  "[15 3 90 13] -> [100 10 175 20]",
                                  "[10 3 35 13] -> [175 10 200 20]",
                              }));
}

TEST_F(ScalableImage, TheCurrentBoundsAnswerFalseAndLayNothingOut)
{
    fImage->LoadFromResource(300);
    EXPECT_FALSE(fImage->SetBounds(TKRRect(0, 0, 100, 20)));
    // The slice is moved by hand as a marker. A new layout would put it back at 10,0,90,20, so
    // finding it unmoved after the next call shows that equal bounds return before any layout.
    fImage->GetSlice(1).SetBounds(TKRRect(1, 2, 3, 4));
    EXPECT_FALSE(fImage->SetBounds(TKRRect(0, 0, 100, 20)));
    EXPECT_EQ(fImage->GetSlice(1).GetBounds(), TKRRect(1, 2, 3, 4));
    EXPECT_TRUE(fImage->SetBounds(TKRRect(0, 0, 100, 21)));
    // Inverted bounds keep their corner and no negative size.
    EXPECT_TRUE(fImage->SetBounds(TKRRect(50, 40, 20, 10)));
    TKRRect bounds;
    fImage->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(50, 40, 50, 40));
}

TEST_F(ScalableImage, HitTestsOrTheFunctionsAndNeverReportFunctionZero)
{
    fImage->LoadFromResource(300);
    // At this width the middle covers 10 to 290, the zone 280 to 300 and the corner 290 to 300. So
    // x = 285 gives 2 | 8 = 10 and x = 295 gives 4 | 8 = 12. Right and bottom edges are exclusive,
    // which is why 300 and y = 20 hit nothing. The background lies under the inner points too, but
    // adds no bit.
    fImage->SetBounds(TKRRect(0, 0, 300, 20));
    struct Case {
        TKRPoint point;
        uint16_t mask;
    };
    const Case cases[] = {
        {TKRPoint(0, 0), 1},   {TKRPoint(9, 19), 1},   {TKRPoint(10, 0), 2},
        {TKRPoint(279, 5), 2}, {TKRPoint(285, 5), 10}, {TKRPoint(295, 5), 12},
        {TKRPoint(300, 5), 0}, {TKRPoint(5, 20), 0},   {TKRPoint(-1, 5), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fImage->HitTest(c.point), c.mask) << c.point.x << "," << c.point.y;
}

TEST_F(ScalableImage, SliceImagesFollowTheFunctionMask)
{
    fImage->LoadFromResource(300);
    // A slice is chosen when its function shares a bit with the mask. The mask 4 | 1 = 5 picks the
    // two corners, with functions 1 and 4, and passes over the middle (2) and the zone (8).
    fImage->SetSliceImageForFunction(4 | 1, 3);
    std::vector<int32_t> overrides;
    for (uint32_t i = 0; i < fImage->CountSlices(); ++i)
        overrides.push_back(fImage->GetSlice(i).GetImageOverride());
    EXPECT_EQ(overrides, (std::vector<int32_t>{3, -1, 3, -1, -1}));
    // State image 3 holds nothing: those slices draw nothing.
    KRRecordingContext context;
    fImage->Draw(&context, TKRRect(0, 0, 100, 20));
    EXPECT_EQ(Tiles(context), (std::vector<std::string>{"[10 0 90 20] -> [10 0 90 20]",
                                                        "[80 0 100 20] -> [80 0 100 20]"}));
    fImage->SetSliceImageForFunction(0xFFFF, -1);
    EXPECT_EQ(fImage->GetSlice(0).GetImageOverride(), -1);
    EXPECT_EQ(fImage->GetSlice(3).GetImageOverride(), -1) << "function 0 shares no bit";
}

TEST_F(ScalableImage, ResizingInvalidatesTheSlicesBeforeAndAfterUnlessBelowNaturalSize)
{
    fImage->LoadFromResource(300);
    TKRCountedPtr<InvalidationPart> part;
    InvalidationPart::Create(part);

    // Both rectangles measure 100 x 20, and it is the size that decides, not the position.
    fImage->ResizeAndInvalidate(TKRRect(0, 0, 100, 20), TKRRect(7, 7, 107, 27), part->AsPart());
    EXPECT_TRUE(part->rects.empty()) << "a move alone changes nothing";

    // The first five rectangles are the slices at the old width and the next five those at the new
    // one. With 50 more pixels the middle ends at 140 and the zone starts at 130. The left corner
    // is reported twice although it does not move.
    fImage->ResizeAndInvalidate(TKRRect(0, 0, 100, 20), TKRRect(0, 0, 150, 20), part->AsPart());
    EXPECT_EQ(part->rects,
              (std::vector<TKRRect>{TKRRect(0, 0, 10, 20), TKRRect(10, 0, 90, 20),
                                    TKRRect(90, 0, 100, 20), TKRRect(0, 0, 100, 20),
                                    TKRRect(80, 0, 100, 20), TKRRect(0, 0, 10, 20),
                                    TKRRect(10, 0, 140, 20), TKRRect(140, 0, 150, 20),
                                    TKRRect(0, 0, 150, 20), TKRRect(130, 0, 150, 20)}));

    part->rects.clear();
    // A width of 60 is below the natural 100, so nothing is invalidated, yet the slices are still
    // laid out: the right corner lands at 90 - 40 = 50.
    fImage->ResizeAndInvalidate(TKRRect(0, 0, 150, 20), TKRRect(0, 0, 60, 20), part->AsPart());
    EXPECT_TRUE(part->rects.empty());
    TKRRect bounds;
    fImage->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 60, 20)) << "still resized";
    EXPECT_EQ(fImage->GetSlice(2).GetBounds(), TKRRect(50, 0, 60, 20));

    // Without a part only the bounds change.
    fImage->ResizeAndInvalidate(TKRRect(0, 0, 60, 20), TKRRect(0, 0, 200, 30), nullptr);
    fImage->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 200, 30));
}

TEST_F(ScalableImage, AnIdLoadsOnceAndAMissingOneIsNotLookedForAgain)
{
    fImage->LoadFromResource(300);
    // The sixth slice exists only in memory, so it would be lost if the load of the same id read
    // the body again.
    fImage->AddSlice(
        TKFScalableImageSlice(TKRRect(0, 0, 1, 1), TKRRect(0, 0, 1, 1), TKFConstraints(), 1));
    fImage->LoadFromResource(300);
    EXPECT_EQ(fImage->CountSlices(), 6u) << "the resource was not read again";

    // The id is stored even though no such body exists. That stored id is what makes the later
    // load of 999 return without looking, although a body 999 can be found by then.
    fImage->LoadFromResource(999);
    EXPECT_EQ(fImage->GetResourceID(), 999);
    EXPECT_EQ(fImage->CountSlices(), 6u) << "a missing resource keeps the slices";
    ResourceFileBuilder later;
    later.Add(FourCC("Body"), 999, Text("Body {\r\n}\r\n"));
    fImages.Open(later, "later.rsrc");
    fImage->LoadFromResource(999);
    EXPECT_EQ(fImage->CountSlices(), 6u) << "not retried";
}

TEST_F(ScalableImage, WhatTheResourceDoesNotNameKeepsItsValue)
{
    fImage->LoadFromResource(300);
    // The offset is set by hand because body 302 names no offset; a load that reset the image
    // first would bring it back to another value. The bounds also stay 100 x 20, although the one
    // slice left is 5 x 5.
    fImage->SetTopLeftOffset(TKRPoint(3, 4));
    fImage->LoadFromResource(302);
    ASSERT_EQ(fImage->CountSlices(), 1u) << "slices replaced";
    EXPECT_EQ(fImage->GetSlice(0).GetBounds(), TKRRect(0, 0, 5, 5));
    EXPECT_EQ(fImage->GetStateImage(0).GetImageID(), 1);
    EXPECT_EQ(fImage->GetTopLeftOffset(), TKRPoint(3, 4));
    TKRRect bounds;
    fImage->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 100, 20));
}

TEST_F(ScalableImage, AReadErrorIsRaisedAndTheIdNotStored)
{
    fImage->LoadFromResource(300);
    // Unlike a missing body, one that fails to read leaves the previous id in place, so a later
    // load of 303 is not taken for one already done.
    const RaisedError raised = Raised([&] { fImage->LoadFromResource(303); });
    EXPECT_NE(raised.code, 0);
    EXPECT_EQ(fImage->GetResourceID(), 300);
}

TEST_F(ScalableImage, ASliceWithoutWidthOrHeightDrawsNothing)
{
    fImage->LoadFromResource(301);
    // The extra 100 pixels stretch the first slice to 10 to 110, so its destination has a width
    // while its source still has none. Tiling with a source step of 0 would never advance, so the
    // source size has to be checked as well as the destination.
    fImage->SetBounds(TKRRect(0, 0, 200, 20));
    KRRecordingContext context;
    fImage->Draw(&context, TKRRect(0, 0, 200, 20));
    EXPECT_EQ(Tiles(context), (std::vector<std::string>{"[0 0 4 4] -> [0 0 4 4]"}));
}

TEST_F(ScalableImage, OffsetsConvertBetweenWindowAndArtwork)
{
    fImage->SetTopLeftOffset(TKRPoint(3, 4));
    fImage->SetBottomRightOffset(TKRPoint(-5, -6));
    TKRRect rect(10, 20, 110, 120);
    // Subtracting the negative bottom-right offset moves those edges outward: 110 - (-5) = 115 and
    // 120 - (-6) = 126, while the top-left goes to 10 - 3 = 7 and 20 - 4 = 16. AddOffsets is the
    // exact inverse.
    fImage->SubtractOffsets(rect);
    EXPECT_EQ(rect, TKRRect(7, 16, 115, 126));
    fImage->AddOffsets(rect);
    EXPECT_EQ(rect, TKRRect(10, 20, 110, 120));
}

// The 'Body' block as the format's tables lay it out: the offsets, the four state
// blocks, then the slices, each 'Rect' (left, top, right, bottom), 'Cstr', 'Func'.
const char kGoldenBody[] = "Body {\r\n"
                           "TLof 3,-4\r\n"
                           "BRof -5,6\r\n"
                           "BImg {\r\nImag 1\r\n}\r\n"
                           "AImg {\r\nImag 77\r\n}\r\n"
                           "OImg {\r\n}\r\n"
                           "CImg {\r\n}\r\n"
                           "Slce {\r\nRect 1,2,30,40\r\nCstr {\r\nSLft 1\r\nSRig 0\r\nSTop 0\r\n"
                           "SBot 1\r\n}\r\nFunc -1\r\n}\r\n"
                           "Slce {\r\nRect -3,0,0,7\r\nCstr {\r\nSLft 0\r\nSRig 1\r\nSTop 1\r\n"
                           "SBot 0\r\n}\r\nFunc 16\r\n}\r\n"
                           "}\r\n";

TEST_F(ScalableImage, BodyTextRoundTripsByteForByte)
{
    TextInput in(kGoldenBody);
    KRReadStreamBasedToken(*fImage, *in);
    EXPECT_EQ(fImage->GetTopLeftOffset(), TKRPoint(3, -4));
    EXPECT_EQ(fImage->GetBottomRightOffset(), TKRPoint(-5, 6));
    // The fixture's file holds no bitmap 77, yet the id has to survive, or writing the image back
    // would lose it.
    EXPECT_EQ(fImage->GetStateImage(1).GetImageID(), 77) << "pending, kept";
    ASSERT_EQ(fImage->CountSlices(), 2u);
    const TKFScalableImageSlice& first = fImage->GetSlice(0);
    EXPECT_EQ(first.GetSource(), TKRRect(1, 2, 30, 40));
    // The text holds -1, which in 16 unsigned bits is 65535. Writing has to turn it back into -1
    // for the final comparison to hold.
    EXPECT_EQ(first.GetFunction(), 0xFFFF) << "read signed, kept unsigned";
    EXPECT_TRUE(first.GetConstraints().stickLeft && first.GetConstraints().stickBottom);
    EXPECT_FALSE(first.GetConstraints().stickTop || first.GetConstraints().stickRight);

    TKRstrstream out(KRTranscoderUTF8);
    fImage->WriteBlock(out);
    EXPECT_EQ(WrittenText(out), kGoldenBody);
}

TEST_F(ScalableImage, UnknownKeysAreSkipped)
{
    // One unknown key has a block as its value and the other a plain number, placed before and
    // after the slice. The whole value must be consumed, or the next key would be read from the
    // wrong place.
    TextInput in("Body {\r\nZZZZ { a b }\r\n" + Slice("0,0,1,1", "0000", 2) + "Wxyz 5\r\n}\r\n");
    KRReadStreamBasedToken(*fImage, *in);
    ASSERT_EQ(fImage->CountSlices(), 1u);
    EXPECT_EQ(fImage->GetSlice(0).GetFunction(), 2);
}

} // namespace kfscalableimagetest
