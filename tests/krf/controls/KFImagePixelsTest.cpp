// Real pixels in a 32-bit memory offscreen: a nine-slice frame of flat colours at
// three sizes, and the seven looks of image controls.
#include <gtest/gtest.h>

#include <string>

#include "KROffscreen.h"
#include "controls/KFImageControlPart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFScalableImage.h"
#include "support/KFPartTestSupport.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"

namespace kfimagepixelstest {

using namespace kruimage;

// One byte for each character, with no terminating zero.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The red, green and blue of cell (column, row) of the frame's 3 x 3 grid.
uint8_t Channel(int plane, int column, int row)
{
    // Cells are numbered row by row from 0 to 8.
    const int cell = row * 3 + column;
    // Cell 4, the middle, gives 90, 120, 60 and cell 8 gives 170, 40, 80. No two cells share a
    // value in any plane, so a slice drawn in the wrong place shows at once.
    return uint8_t(plane == 0 ? 20 * cell + 10 : plane == 1 ? 200 - 20 * cell : 40 + 5 * cell);
}

// A pixel as the offscreen holds an opaque colour.
uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// The four characters of sticks are the left, right, top and bottom flags, in that order. "0100"
// sticks to the right only, as the top right corner does, and "1100" to both sides, which
// stretches the top edge across.
std::string Slice(const char* rect, const char* sticks)
{
    return std::string("Slce {\r\nRect ") + rect + "\r\nCstr {\r\nSLft " + sticks[0] + "\r\nSRig " +
           sticks[1] + "\r\nSTop " + sticks[2] + "\r\nSBot " + sticks[3] +
           "\r\n}\r\nFunc 1\r\n}\r\n";
}

// 30 x 30 artwork cut into nine 10 x 10 cells: corners stay or move, edges stretch
// along their side, the middle both ways.
const std::string kNineSlices =
    "Body {\r\nBImg {\r\nImag 1\r\n}\r\n" + Slice("0,0,10,10", "0000") +
    Slice("10,0,20,10", "1100") + Slice("20,0,30,10", "0100") + Slice("0,10,10,20", "0011") +
    Slice("10,10,20,20", "1111") + Slice("20,10,30,20", "0111") + Slice("0,20,10,30", "0001") +
    Slice("10,20,20,30", "1101") + Slice("20,20,30,30", "0101") + "}\r\n";

// Puts all the artwork into one resource file, so the tests can refer to it by id.
class Pixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        // Dividing by 10 turns a pixel into its cell: x 25, y 4 falls in column 2, row 0, which is
        // cell 2 with the colour 50, 160, 50.
        b.Add(FourCC("UImg"), 1,
              RawImage(30, 30, 3, [](int p, int x, int y) { return Channel(p, x / 10, y / 10); }));
        b.Add(FourCC("Body"), 100, Text(kNineSlices));
        // Images 20 to 26 in greys from 20 to 200, 30 apart, one for each state. The looks test
        // repeats this formula, so the two have to change together.
        for (int s = 0; s < KFImageStateCount; ++s)
            b.Add(FourCC("UImg"), int16_t(20 + s), GreyImage(8, 6, uint8_t(20 + 30 * s)));
        // Images 10 and 11 are the unpressed and pressed ones that the record in the looks test
        // names.
        b.Add(FourCC("UImg"), 10, GreyImage(8, 6, 200));
        b.Add(FourCC("UImg"), 11, GreyImage(8, 6, 100));
        fImages.Open(b);
    }
    KRUIImageFile fImages;
};

// One image is drawn at its natural size and then at two larger ones, and every pixel of the
// target is compared, margin included.
TEST_F(Pixels, ANineSliceFrameKeepsItsCornersAtEverySize)
{
    TKRCountedPtr<TKFScalableImage> image;
    TKFScalableImage::Create(image);
    image->LoadFromResource(100);
    for (const TKRPoint size : {TKRPoint(30, 30), TKRPoint(57, 41), TKRPoint(100, 75)}) {
        // Two spare pixels on each side show any drawing outside the bounds.
        KRMemoryOffscreen target(size.x + 4, size.y + 4);
        const uint32_t background = 0xFF123456u;
        target.Fill32(background);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        ASSERT_NE(context.Get(), nullptr);
        const TKRRect bounds(2, 2, 2 + size.x, 2 + size.y);
        image->SetBounds(bounds);
        image->Draw(context, TKRRect(0, 0, size.x + 4, size.y + 4));
        int wrong = 0;
        for (int32_t y = 0; y < size.y + 4; ++y) {
            for (int32_t x = 0; x < size.x + 4; ++x) {
                uint32_t expected = background;
                if (bounds.Contains(TKRPoint(x, y))) {
                    const int lx = x - 2;
                    const int ly = y - 2;
                    // The outer cells keep 10 pixels at any size. At a width of 57 the left column
                    // covers 0 to 9, the middle 10 to 46 and the right 47 to 56.
                    const int column = lx < 10 ? 0 : lx >= size.x - 10 ? 2 : 1;
                    const int row = ly < 10 ? 0 : ly >= size.y - 10 ? 2 : 1;
                    expected = Opaque(Channel(0, column, row), Channel(1, column, row),
                                      Channel(2, column, row));
                }
                // Counts every wrong pixel but reports only the first three, so a broken frame
                // does not flood the output.
                if (target.Pixel32(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << size.x << "x" << size.y << " at " << x << "," << y << ": "
                                  << std::hex << target.Pixel32(x, y) << " not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0) << size.x << "x" << size.y;
    }
}

// The colour of the control's look at its middle, drawn over the background.
uint32_t LookOf(TKFImageControlPart* control, int32_t state, uint32_t background)
{
    // The target is as large as the control's bounds, so pixel 4,3 lies in the middle of its
    // image. The control keeps the state it is given here.
    KRMemoryOffscreen target(8, 6);
    target.Fill32(background);
    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&target, &context);
    control->SetState(state);
    control->DrawContent(context, TKRRect(0, 0, 8, 6));
    return target.Pixel32(4, 3);
}

TEST_F(Pixels, SevenLooksOfTheirOwnAndSevenFilledFromTwo)
{
    TKRCountedPtr<TKFImageControlPart> own;
    TKFImageControlPart::Create(own);
    own->SetBounds(TKRRect(0, 0, 8, 6), false, false);
    for (int s = 0; s < KFImageStateCount; ++s)
        own->SetStateImage(s, int16_t(20 + s));
    // Without transparency the disabled look shows its exact grey, and the loop can treat it like
    // the other six.
    own->SetStateTransparency(KFImageStateDisabled, 0.0f);
    for (int s = 0; s < KFImageStateCount; ++s) {
        const uint8_t grey = uint8_t(20 + 30 * s);
        EXPECT_EQ(LookOf(own, s, 0xFF000000u), Opaque(grey, grey, grey)) << s;
    }

    // Names only the unpressed and pressed images; the other five looks have to be filled from
    // these two.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(
        "PCls {\r\nClsN \"TKFImageControlPart\"\r\nRClN \"TKFImageControlPart\"\r\nImgB {\r\n"
        "PSzT 8,6\r\nUnpr {\r\nImag 10\r\n}\r\nPrsd {\r\nImag 11\r\n}\r\n}\r\n}\r\n");
    ASSERT_TRUE(read);
    auto* two = static_cast<TKFImageControlPart*>(read.Get());
    const uint32_t unpressed = Opaque(200, 200, 200);
    const uint32_t pressed = Opaque(100, 100, 100);
    // States 1, 4 and 5 take the pressed image. The last entry is only a filler, since the loop
    // stops before the disabled state.
    const uint32_t expected[KFImageStateCount] = {unpressed, pressed, unpressed, unpressed,
                                                  pressed,   pressed, 0};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(LookOf(two, s, 0xFF000000u), expected[s]) << s;
    // Disabled: the unpressed image at half transparency, between it and the background.
    const uint32_t disabled = LookOf(two, KFImageStateDisabled, 0xFF000000u);
    // Half of grey 200 over black is about 100. The limits leave room for rounding but exclude
    // both the full image and the bare background.
    const uint32_t red = (disabled >> 16) & 0xFF;
    EXPECT_GT(red, 80u);
    EXPECT_LT(red, 120u);
    EXPECT_EQ(disabled & 0xFF, red) << "still grey";
}

} // namespace kfimagepixelstest
