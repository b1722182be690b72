/*
 * Exercises an image display that holds two image ids, a mode, a transparency and a colour. An id
 * reaches it from block text or a setter and is looked up among the open resource files; if
 * nothing is found the id stays and the display counts as pending. The plain tests run with no
 * resource file, so they see ids and text alone, while those on the fixture build small 'UImg'
 * files and check loading, drawing calls, hits and copies. Drawing goes to a recording context
 * whose calls are compared as text, so the order and formatting of the arguments matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTokenValues.h"
#include "KRUIImageDisplay.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace kruiimagedisplaytest {

// Writes through a UTF-8 memory stream under a fixed block name, so the expected strings can be
// compared byte for byte, "\r\n" line ends included.
std::string Written(TKRUIImageDisplay& display)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(display, out, 0x496D6754); // 'ImgT'
    return WrittenText(out);
}

// The block name is left out because ReadBlock starts at the opening brace. Each line of the body
// must bring its own "\r\n", or the closing brace would run into the last value.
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
    // Zeros given explicitly must count the same as absent fields: id 0 means no image, so nothing
    // becomes pending and the block is written empty again.
    Read(display, "Imag 0\r\nHitT 0\r\nTrns 0\r\nChop 0\r\n");
    EXPECT_FALSE(display.HasImage());
    EXPECT_FALSE(display.IsImagePending());
    EXPECT_EQ(Written(display), "ImgT {\r\n}\r\n");
}

// Without interface images nothing is found: the ids stay and are written back.
// A transparency is held as it is written: one too small for the text reads as none,
// so what is written reads back and is written the same.
TEST(UIImageDisplay, ATransparencyIsHeldAsItIsWritten)
{
    // The text carries six decimals: 0.0000004 rounds to 0 and its line is dropped, while
    // 0.0000006 rounds up to 0.000001.
    const struct {
        const char* read;
        const char* written;
    } cases[] = {
        {"Trns 0.000000000000000000001\r\n", "ImgT {\r\n}\r\n"},
        {"Trns 0.0000004\r\n", "ImgT {\r\n}\r\n"},
        {"Trns 0.0000006\r\n", "ImgT {\r\nTrns 0.000001\r\n}\r\n"},
        {"Trns 0.25\r\n", "ImgT {\r\nTrns 0.25\r\n}\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        TKRUIImageDisplay display;
        Read(display, c.read);
        const std::string written = Written(display);
        EXPECT_EQ(written, c.written);
        TKRUIImageDisplay again;
        // Strips the 8 characters of "ImgT {\r\n" in front and the 3 of "}\r\n" behind, because
        // Read adds its own braces. An empty block of 11 characters leaves an empty body.
        Read(again, written.substr(8, written.size() - 8 - 3));
        EXPECT_EQ(Written(again), written);
        EXPECT_EQ(again.GetTransparency(), display.GetTransparency());
    }
}

TEST(UIImageDisplay, MissingImagesKeepTheirIds)
{
    TKRUIImageDisplay display;
    // Ids are signed, so -7 must survive the round trip just as 300 does.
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

using namespace kruimage;

// Opaque grey images, one of which (id 2) is transparent at (1, 1), and a mask (40).
class DisplayImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 12, GreyImage(20, 10, 128));
        b.Add(FourCC("UImg"), 1, GreyImage(4, 4, 200));
        // Plane 3 holds transparency, not opacity: 255 at (1, 1) makes that pixel clear and 0
        // elsewhere keeps the rest opaque.
        b.Add(FourCC("UImg"), 2, RawImage(4, 4, 4, [](int p, int x, int y) {
                  return uint8_t(p == 3 && x == 1 && y == 1 ? 255 : 0);
              }));
        b.Add(FourCC("UImg"), 3, GreyImage(2, 2, 7));
        fFile = fImages.Open(b);
    }
    // A mask of 8 x 8 in a file opened later.
    void OpenMaskFile()
    {
        Bytes runs;
        // The 64 bytes are 8 x 8, one for each mask pixel.
        Repeat(runs, 64, 0);
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 40, MaskImage(8, 8, runs));
        fImages.Open(b, "mask.rsrc");
    }

    KRUIImageFile fImages;
    TKRResourceFile* fFile = nullptr;
};

TEST_F(DisplayImages, ImagesAreLoadedByTheirIds)
{
    TKRUIImageDisplay display;
    Read(display, "Imag 12\r\n");
    TKRUIImage* image = display.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetResourceID(), 12);
    // Reading from text gives no scale, brightness or tint, so the neutral values are expected:
    // 1.0, 1.0 and the index that stands for no tint.
    EXPECT_EQ(image->GetRequestedScale(), 1.0f);
    EXPECT_EQ(image->GetBrightness(), 1.0f);
    EXPECT_EQ(image->GetTintIndex(), 0xFFFFFFFFu);
    TKRRect bounds;
    display.GetImageBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 20, 10));
    // The same id again, at another scale: the image stays.
    display.SetImageID(12, 2, 3.0f, 0.5f);
    EXPECT_EQ(display.GetImage(), image);
    display.GetImageBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 20, 10));
    // Id 0 lets go of the image. The raw pointer can still be used on the next lines because the
    // cache keeps its own reference.
    display.SetImageID(0, 0, 1.0f, 1.0f);
    EXPECT_FALSE(display.HasImage());
    EXPECT_EQ(image->GetRefCount(), 1u) << "only the cache holds it";
}

TEST_F(DisplayImages, APendingImageIsLookedForAgainWhenDrawn)
{
    TKRUIImageDisplay display;
    // Id 40 lives in the mask file, which is not open yet, so the lookup fails and the id waits.
    display.SetImageID(40, 0xFFFFFFFF, 1.0f, 1.0f);
    EXPECT_TRUE(display.IsImagePending());
    OpenMaskFile();
    KRRecordingContext context;
    // The whole-image draw does not look again; the rectangle draw does.
    display.Draw(&context, TKRRect(0, 0, 8, 8), nullptr);
    EXPECT_FALSE(display.HasImage());
    display.SetMode(4);
    display.SetTransparency(0.25f);
    display.SetColor(TKRColorRGB16(1, 2, 3));
    const TKRRect clip(1, 1, 4, 4);
    // The destination comes before the source here, whereas the recorded call lists the source
    // first: [0 0 8 8] is stretched to [0 0 16 16].
    display.DrawInRect(&context, TKRRect(0, 0, 16, 16), TKRRect(0, 0, 8, 8), &clip);
    ASSERT_TRUE(display.HasImage());
    EXPECT_EQ(display.GetImage()->GetResourceID(), 40);
    EXPECT_FALSE(display.IsImagePending());
    EXPECT_EQ(context.CallsNamed("DrawPixelMapWithColor"),
              std::vector<std::string>{"DrawPixelMapWithColor(ptr, [0 0 8 8], [0 0 16 16], "
                                       "rgb(0001,0002,0003), ptr, [1 1 4 4])"});
    // The whole image: its bounds are the source, and no clip is the all-zero one.
    display.Draw(&context, TKRRect(5, 5, 13, 13), nullptr);
    EXPECT_EQ(context.CallsNamed("DrawPixelMapWithColor").back(),
              "DrawPixelMapWithColor(ptr, [0 0 8 8], [5 5 13 13], rgb(0001,0002,0003), ptr, "
              "[0 0 0 0])");
    // An image and no context: the image raises.
    const RaisedError raised = Raised([&] { display.Draw(nullptr, TKRRect(0, 0, 8, 8), nullptr); });
    // Code, source and line are all compared, so moving the raising statement within its source
    // file means changing the number here too.
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, "krcore/source/common/KRUIImage");
    EXPECT_EQ(raised.line, 818);
}

TEST_F(DisplayImages, TheAlternateImageDecidesHits)
{
    TKRUIImageDisplay display;
    display.SetImageID(1, 0xFFFFFFFF, 1.0f, 1.0f);
    // With no alternate set, the main image answers the hit. Once image 2 is the alternate, its
    // clear pixel at (1, 1) gives 0 although image 1 is opaque there.
    EXPECT_EQ(display.GetOpacityAt(TKRPoint(1, 1)), 255);
    display.SetAlternateImageID(2);
    EXPECT_EQ(display.GetOpacityAt(TKRPoint(1, 1)), 0);
    EXPECT_EQ(display.GetOpacityAt(TKRPoint(2, 2)), 255);
    EXPECT_EQ(Written(display), "ImgT {\r\nImag 1\r\nHitT 2\r\n}\r\n");
}

TEST_F(DisplayImages, CopiesShareTheImagesAndCompareEqual)
{
    TKRUIImageDisplay display;
    display.SetImageID(3, 0xFFFFFFFF, 1.0f, 1.0f);
    TKRUIImage* image = display.GetImage();
    ASSERT_NE(image, nullptr);
    // Taken as a baseline because the cache and the display already hold references; the copy must
    // add exactly one.
    const uint32_t count = image->GetRefCount();
    TKRUIImageDisplay copy(display);
    EXPECT_EQ(image->GetRefCount(), count + 1);
    EXPECT_TRUE(copy.Equals(display));
    copy.SetColor(TKRColorRGB16(9, 9, 9)); // not compared
    EXPECT_TRUE(copy.Equals(display));
    copy.SetMode(1);
    EXPECT_FALSE(copy.Equals(display));
    // Assignment must bring the mode back as well, or the displays would still differ after
    // SetMode(1).
    copy = display;
    EXPECT_TRUE(copy.Equals(display));
    copy.SetTransparency(0.5f);
    EXPECT_FALSE(copy.Equals(display));
    TKRUIImageDisplay other;
    EXPECT_FALSE(other.Equals(display));
}

// An id still waiting for its image is part of what a display shows: it differs from
// an empty display and from another pending id, in either slot.
TEST(UIImageDisplay, PendingIdsTakePartInEquality)
{
    // No resource file is opened in this test, so a non-zero id given here stays pending.
    auto pending = [](int16_t image, int16_t alternate) {
        TKRUIImageDisplay display;
        display.SetImageID(image, 0xFFFFFFFF, 1.0f, 1.0f);
        display.SetAlternateImageID(alternate);
        return display;
    };
    const struct {
        const char* name;
        TKRUIImageDisplay a;
        TKRUIImageDisplay b;
        bool equal;
    } cases[] = {
        {"both empty", TKRUIImageDisplay(), TKRUIImageDisplay(), true},
        {"pending image and empty", pending(300, 0), TKRUIImageDisplay(), false},
        {"pending alternate and empty", pending(0, 301), TKRUIImageDisplay(), false},
        {"two pending ids", pending(300, 0), pending(302, 0), false},
        {"two pending alternates", pending(0, 301), pending(0, 303), false},
        {"the same pending ids", pending(300, 301), pending(300, 301), true},
        {"pending image or pending alternate", pending(300, 0), pending(0, 300), false},
    };
    for (const auto& c : cases) {
        // The pending state speaks for the main slot alone: pending(0, 301) does not count as
        // pending though its alternate was not found. That is why equality has to look at the ids
        // themselves.
        ASSERT_EQ(c.a.IsImagePending(), c.a.GetImageID() != 0) << c.name;
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.name;
        // Compared both ways round, since a check that looked at one side's pending ids alone
        // could pass in one direction.
        EXPECT_EQ(c.b.Equals(c.a), c.equal) << c.name;
    }
    // A pending id emptied again equals an empty display.
    TKRUIImageDisplay emptied = pending(300, 301);
    emptied.SetImageID(0, 0xFFFFFFFF, 1.0f, 1.0f);
    emptied.SetAlternateImageID(0);
    EXPECT_TRUE(emptied.Equals(TKRUIImageDisplay()));
}

} // namespace kruiimagedisplaytest
