/*
 * Checks an image part against a fake window and a recording drawing context. The fixture places
 * the part in the window, hands the window the context and opens an image file built in memory; a
 * test then reads part text, sets images or sends clicks and compares what was recorded. Drawings
 * gather in fContext and invalidations in fWindow->invalidated, and both keep growing, so a test
 * clears them where it wants to count from zero. Image ids resolve against the file that the
 * fixture opens, and an id that is not in it stays pending.
 */
#include <gtest/gtest.h>

#include <string>

#include "KRTokenHandlers.h"
#include "parts/KFImagePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace kfimageparttest {

using namespace kruimage;

// An image part that records its clicks.
class ClickImagePart : public TKFImagePart {
public:
    static void Create(TKRCountedPtr<ClickImagePart>& out)
    {
        TKRCountedPtrOut<ClickImagePart>(&out).AdoptNew(new ClickImagePart);
    }
    // The part works out hit from the pixel under the click before it calls this. The value
    // returned here decides the result of the mouse down: with true the flags read 3, with false
    // 0.
    bool ImageClicked(bool hit, const TKRPoint& point, TKRPlatformEvent*) override
    {
        ++clicks;
        lastHit = hit;
        lastPoint = point;
        return answer;
    }
    int clicks = 0;
    bool lastHit = false;
    // Starts at a point that no test clicks, so a recorded click cannot be confused with the
    // initial value.
    TKRPoint lastPoint = TKRPoint(-1, -1);
    bool answer = true;
};

class ImagePart : public ::testing::Test {
protected:
    void SetUp() override
    {
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        ClickImagePart::Create(fPart);
        fPart->SetParent(fWindow);
        // In the window the part spans 10..110 by 20..70, so it is 100 x 50 in its own
        // coordinates. The 50 x 25 images are therefore drawn at twice their size, and a click's
        // coordinates are halved to find the pixel.
        fPart->SetBounds(TKRRect(10, 20, 110, 70), false, false);
        fWindow->passOrder = {fPart.Get()};
        fWindow->MarkVisibilityStale();
        Bytes full;
        for (int run = 0; run < 10; ++run)
            Repeat(full, 129, 0);
        // A 50 x 25 mask (its colour reaches the context), grey images, and two with a
        // transparent pixel, at (5, 5) and at (5, 2).
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 128, MaskImage(50, 25, full));
        b.Add(FourCC("UImg"), 5, GreyImage(10, 10, 60));
        b.Add(FourCC("UImg"), 7, GreyImage(32, 32, 60));
        // The function gives the value of plane p at (x, y). Plane 3 holds the transparency: 255
        // at (5, 5) makes that one pixel see-through, and 0 leaves the others opaque.
        b.Add(FourCC("UImg"), 3, RawImage(50, 25, 4, [](int p, int x, int y) {
                  return uint8_t(p == 3 && x == 5 && y == 5 ? 255 : 0);
              }));
        b.Add(FourCC("UImg"), 2, RawImage(20, 10, 4, [](int p, int x, int y) {
                  return uint8_t(p == 3 && x == 5 && y == 2 ? 255 : 0);
              }));
        fImages.Open(b);
    }

    // The drawings of the images that reached the context.
    std::vector<std::string> MaskDrawings()
    {
        // A mask is drawn with a colour and the other images through the masked offscreen call, so
        // an image that took the wrong path would show up as a missing entry in one of these two
        // lists.
        return fContext->CallsNamed("DrawPixelMapWithColor");
    }
    std::vector<std::string> ImageDrawings() { return fContext->CallsNamed("DrawOffscreenMasked"); }

    // Members are destroyed in reverse order, so the part, the context and the window are released
    // before the image file goes.
    KRUIImageFile fImages;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<ClickImagePart> fPart;
};

TEST_F(ImagePart, ARecordWithoutColourDrawsWhiteAndWritesNoColour)
{
    TextInput in("Imag {\r\nImgT {\r\nImag 128\r\n}\r\ntile 0\r\n}\r\n");
    KFReadPart(fPart, *in);
    EXPECT_EQ(fPart->GetImageColor(), TKRColorRGB16(65535, 65535, 65535));
    fContext->ClearCalls();
    fPart->DrawInContext(fContext, TKRRect(0, 0, 100, 50));
    // White, scaled into the part's bounds, clipped to the update.
    EXPECT_EQ(MaskDrawings(), std::vector<std::string>{"DrawPixelMapWithColor(ptr, [0 0 50 25], "
                                                       "[0 0 100 50], rgb(ffff,ffff,ffff), ptr, "
                                                       "[0 0 100 50])"});

    TKRstrstream out(KRTranscoderUTF8);
    KFWritePart(fPart, out);
    const std::string written = WrittenText(out);
    EXPECT_EQ(written.find("gcol"), std::string::npos) << written;
    EXPECT_NE(written.find("ImgT {\r\nImag 128\r\n}\r\ntile 0\r\n}\r\n"), std::string::npos)
        << written;

    // Another colour is written and tints the drawing.
    fPart->SetImageColor(TKRColorRGB16(65535, 0, 0));
    TKRstrstream red(KRTranscoderUTF8);
    KFWritePart(fPart, red);
    // The expected colour text comes from the token writer itself, so the check is about its
    // place: after the tile entry and before the closing brace.
    TKRstrstream colour(KRTranscoderUTF8);
    KRWriteRGBColorToken(colour, KFCode("gcol"), TKRColorRGB16(65535, 0, 0));
    EXPECT_NE(WrittenText(red).find("tile 0\r\n" + WrittenText(colour) + "}\r\n"),
              std::string::npos)
        << WrittenText(red);
    // The calls were not cleared after the first drawing, so this one is entry 1. The smaller
    // update narrows the clip to 10 x 10 while the destination stays the whole part.
    fPart->DrawInContext(fContext, TKRRect(0, 0, 10, 10));
    ASSERT_EQ(MaskDrawings().size(), 2u);
    EXPECT_EQ(MaskDrawings()[1], "DrawPixelMapWithColor(ptr, [0 0 50 25], [0 0 100 50], "
                                 "rgb(ffff,0000,0000), ptr, [0 0 10 10])");
}

TEST_F(ImagePart, APendingImageIdRoundTripsUnchanged)
{
    // Neither 300 nor 301 is in the fixture's file, so the part has to hold on to the bare ids to
    // write them back.
    const std::string section = "Imag {\r\nImgT {\r\nImag 300\r\nHitT 301\r\n}\r\ntile 1\r\n}\r\n";
    TextInput in(section);
    KFReadPart(fPart, *in);
    EXPECT_EQ(fPart->GetImageID(), 300);
    EXPECT_EQ(fPart->GetAlternateImageID(), 301);
    EXPECT_TRUE(fPart->IsTiled());
    TKRstrstream out(KRTranscoderUTF8);
    KFWritePart(fPart, out);
    const std::string written = WrittenText(out);
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test that the text begins with the section.
    EXPECT_EQ(written.rfind("Imag {\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("PVrs 1\r\nImgT {\r\nImag 300\r\nHitT 301\r\n}\r\ntile 1\r\n}\r\n"),
              std::string::npos)
        << written;
    // Nothing to draw without the image.
    fPart->DrawInContext(fContext, TKRRect(0, 0, 100, 50));
    EXPECT_EQ(fContext->Count("FrameRect"), 0);
}

// A display whose image is still pending is taken, not mistaken for the empty one the
// part has: the part keeps the id, invalidates and writes the id back; an empty display
// after it is a change again.
TEST_F(ImagePart, ADisplayWithAPendingImageIsTakenAndKeepsItsId)
{
    TKRUIImageDisplay display;
    display.SetImageID(400, 0xFFFFFFFF, 1.0f, 1.0f);
    display.SetAlternateImageID(401);
    // The case depends on the id being unresolved; with a loaded image the rest of the test would
    // pass without touching the pending path.
    ASSERT_TRUE(display.IsImagePending());
    fWindow->invalidated.clear();
    fPart->SetImageDisplay(display);
    EXPECT_EQ(fPart->GetImageID(), 400);
    EXPECT_EQ(fPart->GetAlternateImageID(), 401);
    EXPECT_EQ(fWindow->invalidated.size(), 1u);
    TKRstrstream out(KRTranscoderUTF8);
    KFWritePart(fPart, out);
    const std::string written = WrittenText(out);
    EXPECT_NE(written.find("ImgT {\r\nImag 400\r\nHitT 401\r\n}\r\n"), std::string::npos)
        << written;

    // The list is not cleared in between: the pending display added the first entry, and going
    // back to an empty display adds the second.
    fPart->SetImageDisplay(TKRUIImageDisplay());
    EXPECT_EQ(fPart->GetImageID(), 0);
    EXPECT_EQ(fWindow->invalidated.size(), 2u);
}

TEST_F(ImagePart, TheSameImageAgainOnlySetsTheWholeInvalidation)
{
    fPart->SetImageID(5);
    // Kept to show that setting the same id again leaves the same image object in place.
    TKRUIImage* image = fPart->GetImageDisplay().GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(fWindow->invalidated.size(), 1u);
    // Set to 0 by hand so that the next call can be seen to turn it back to 1, although it
    // invalidates nothing.
    fPart->GetPartInfo().invalidatesWhole = 0;
    fWindow->invalidated.clear();
    fPart->SetImageID(5);
    EXPECT_EQ(fPart->GetImageDisplay().GetImage(), image);
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_EQ(fPart->GetPartInfo().invalidatesWhole, 1);

    // A tiled part keeps its option.
    fPart->GetPartInfo().invalidatesWhole = 0;
    fPart->SetTiled(true);
    fPart->SetImageID(5);
    EXPECT_EQ(fPart->GetPartInfo().invalidatesWhole, 0);
    // Only changes invalidate.
    fPart->SetImageMode(0);
    // Mode 0, scale 0 and no alternate image are what the part already has, so none of the three
    // setters invalidates.
    fPart->SetImageScale(0.0f);
    fPart->SetAlternateImageID(0);
    EXPECT_TRUE(fWindow->invalidated.empty());
    fPart->SetImageMode(2);
    fPart->SetImageScale(0.5f);
    fPart->SetAlternateImageID(9);
    // One entry each for the mode, the scale and the alternate image. An equal display then adds
    // none, and the same display with mode 7 adds the fourth.
    EXPECT_EQ(fWindow->invalidated.size(), 3u);
    TKRUIImageDisplay same(fPart->GetImageDisplay());
    fPart->SetImageDisplay(same);
    EXPECT_EQ(fWindow->invalidated.size(), 3u);
    same.SetMode(7);
    fPart->SetImageDisplay(same);
    EXPECT_EQ(fWindow->invalidated.size(), 4u);
    EXPECT_EQ(fPart->GetImageMode(), 7u);
}

TEST_F(ImagePart, TilesStartAtTheLocalOriginAndAreClippedToTheUpdate)
{
    fPart->SetImageID(7);
    fPart->SetTiled(true);
    fContext->ClearCalls();
    // Columns start at 0, 32, 64 and 96, the last because 96 is still below 100. Its destination
    // runs on to 128 and the clip ends it at 100. One row is enough, as the update is 20 high and
    // a tile 32.
    fPart->DrawContent(fContext, TKRRect(0, 0, 100, 20));
    // Source, destination and clip of each tile.
    auto tile = [](const char* dest, const char* clip) {
        return std::string("DrawOffscreenMasked(ptr, [0 0 32 32], ") + dest + ", " + clip +
               ", ptr, false, false)";
    };
    EXPECT_EQ(ImageDrawings(), (std::vector<std::string>{
                                   tile("[0 0 32 32]", "[0 0 32 20]"),
                                   tile("[32 0 64 32]", "[32 0 64 20]"),
                                   tile("[64 0 96 32]", "[64 0 96 20]"),
                                   tile("[96 0 128 32]", "[96 0 100 20]"),
                               }));

    // An update in the middle: only the tiles it touches.
    fContext->ClearCalls();
    // The grid stays anchored at the origin: x = 40 falls in the tile that starts at 32, x = 70 in
    // the one at 64, and y = 40..50 lies within the row 32..64. The clip cuts off what is outside
    // the update.
    fPart->DrawContent(fContext, TKRRect(40, 40, 70, 50));
    EXPECT_EQ(ImageDrawings(), (std::vector<std::string>{
                                   tile("[32 32 64 64]", "[40 40 64 50]"),
                                   tile("[64 32 96 64]", "[64 40 70 50]"),
                               }));
}

TEST_F(ImagePart, ClicksOnTheImage)
{
    fPart->SetImageID(3);
    fPart->SetWebLink(TKRString255("http://example.invalid/"));
    TKFFlagPair result;
    // x = 150 is past the part's width of 100, so the click is left unhandled and ImageClicked is
    // not called.
    fPart->HandleMouseDown(result, TKRPoint(150, 10), nullptr);
    EXPECT_FALSE(result.IsHandled());
    EXPECT_EQ(fPart->clicks, 0);

    fPart->HandleMouseDown(result, TKRPoint(10, 10), nullptr); // (5, 5) in the image
    EXPECT_EQ(result.GetBits(), 3u);
    EXPECT_EQ(fPart->clicks, 1);
    EXPECT_FALSE(fPart->lastHit);
    EXPECT_EQ(fPart->lastPoint, TKRPoint(10, 10));
    fPart->answer = false;
    // (12, 12) maps to the opaque pixel (6, 6), so this is a hit. The same result object still
    // holds 3 from the click before, and the refusal has to bring it back to 0.
    fPart->HandleMouseDown(result, TKRPoint(12, 12), nullptr);
    EXPECT_EQ(result.GetBits(), 0u);
    EXPECT_TRUE(fPart->lastHit);
}

TEST_F(ImagePart, PointsMapByTheRatioOfTheSizes)
{
    // The main image has no size: the alternate image's decides.
    TKRCountedPtr<TKRUIImage> empty;
    KRNewUIImageFromDescription(nullptr, false, &empty, 0xFFFFFFFF);
    ASSERT_NE(empty.Get(), nullptr);
    TKRUIImageDisplay display(fPart->GetImageDisplay());
    display.SetImage(empty);
    fPart->SetImageDisplay(display);
    fPart->SetBounds(TKRRect(0, 0, 40, 20), false, false);
    // Image 2 is 20 x 10 in a part of 40 x 20, so coordinates are halved and rounded down: (10, 5)
    // gives (5, 2), the transparent pixel. At x = 40 the column is 20, one past the last column,
    // 19.
    fPart->SetAlternateImageID(2);
    EXPECT_FALSE(fPart->IsPointInImage(TKRPoint(10, 5))); // (5, 2)
    EXPECT_TRUE(fPart->IsPointInImage(TKRPoint(12, 5)));  // (6, 2)
    EXPECT_FALSE(fPart->IsPointInImage(TKRPoint(40, 5))); // (20, 2): outside
    EXPECT_TRUE(fPart->HasCursorAt(TKRPoint(12, 5), nullptr));

    // A part without width or height answers false.
    for (const TKRRect& bounds : {TKRRect(0, 0, 0, 20), TKRRect(0, 0, 40, 0)}) {
        // The mapping scales by image size over part size, and a side of zero has no such ratio,
        // so even (0, 0) has to be answered without it.
        fPart->SetBounds(bounds, false, false);
        EXPECT_FALSE(fPart->IsPointInImage(TKRPoint(0, 0)));
        EXPECT_FALSE(fPart->IsPointInImage(TKRPoint(3, 3)));
    }
    // Without an image the leaf part's cursor rule holds.
    TKRCountedPtr<TKFImagePart> plain;
    TKFImagePart::Create(plain);
    plain->SetSize(TKRPoint(10, 10), false, false);
    EXPECT_FALSE(plain->IsPointInImage(TKRPoint(1, 1)));
    // No image and no cursor id means no cursor; once an id is set, the answer is true although no
    // image point was hit.
    EXPECT_FALSE(plain->HasCursorAt(TKRPoint(1, 1), nullptr));
    plain->SetCursorID(4);
    EXPECT_TRUE(plain->HasCursorAt(TKRPoint(1, 1), nullptr));
}

TEST_F(ImagePart, TheImagePartIsRegistered)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFImagePart"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    // ClsN is spelled in lower case and RClN in the registered spelling; the part that is made
    // reports the registered one.
    TextInput in("PCls {\r\nClsN \"tkfimagepart\"\r\nRClN \"TKFImagePart\"\r\n"
                 "Imag {\r\nPIDT 4\r\ntile 1\r\n}\r\n}\r\n");
    KFReadPartFromStream(*in, part);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFImagePart");
    EXPECT_EQ(part->GetPartID(), 4);
    // static_cast checks nothing at run time; it is valid here because the stream named the class
    // TKFImagePart.
    EXPECT_TRUE(static_cast<TKFImagePart*>(part.Get())->IsTiled());
    EXPECT_EQ(part->GetSectionKey(), KFCode("Imag"));
}

} // namespace kfimageparttest
