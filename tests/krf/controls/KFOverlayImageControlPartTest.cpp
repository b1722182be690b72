// The overlay image control: its record (only what differs from 'UnpO'), the overlays
// filled in after reading with pending ids kept as the record's own, the per-state
// accessors, and real pixels in a memory offscreen: every state's overlay, "Disabled" at
// half transparency, the pressed shift of 'OfWP' and the tiled grid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KFCheckboxTestSupport.h"
#include "KROffscreen.h"
#include "controls/KFOverlayImageControlPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRUIImageBytes.h"
#include "support/StreamTestSupport.h"

namespace kfoverlayimagecontrolparttest {

using namespace kfcheckboxtest;
using namespace kruimage;

// The seven state images without any image, in the order the part writes them. That is not the
// order of the state numbers: by the ids tested below, 0 is unpressed, 1 pressed, 2 mouse over, 3
// unpressed highlighted, 4 pressed mouse over, 5 pressed highlighted and 6 disabled, while the
// record runs 0, 2, 3, 1, 4, 5, 6. The overlay sections follow the same order.
const char kEmptyLooks[] = "Unpr {\r\n}\r\nMOvr {\r\n}\r\nUPHl {\r\n}\r\nPrsd {\r\n}\r\n"
                           "PMOv {\r\n}\r\nPHil {\r\n}\r\nDisa {\r\n}\r\n";

// Wraps the tokens in an 'ImgO' section and reads it as a part of this class. Callers assert the
// result before they use it, so a failed read ends the test there.
TKRCountedPtr<TKFOverlayImageControlPart> ReadOverlay(const std::string& tokens)
{
    return ReadAs<TKFOverlayImageControlPart>("TKFOverlayImageControlPart",
                                              "ImgO {\r\n" + tokens + "}\r\n");
}

// A section that holds nothing but an image id: Block("UnpO", 300) gives "UnpO {\r\nImag
// 300\r\n}\r\n". The same text serves as input and as expected output, so it has to match the
// writer's line ends exactly.
std::string Block(const char* key, int id)
{
    return std::string(key) + " {\r\nImag " + std::to_string(id) + "\r\n}\r\n";
}

TEST(OverlayRecord, ADefaultPartWritesTheImageControlsTokensAndAnEmptyUnpressedOverlay)
{
    TKRCountedPtr<TKFOverlayImageControlPart> part;
    TKFOverlayImageControlPart::Create(part);
    EXPECT_STREQ(part->GetClassName(), "TKFOverlayImageControlPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("ImgO"));
    EXPECT_FALSE(part->OffsetsWhenPressed());
    // 'UnpO' is written even when empty, because it is what the other overlays are compared with.
    // The other six equal it here and are left out, and so is 'OfWP', which is off.
    EXPECT_EQ(KFWrittenRecord(part),
              "PCls {\r\nClsN \"TKFOverlayImageControlPart\"\r\nPExt ''''\r\nRClN "
              "\"TKFOverlayImageControlPart\"\r\nImgO {\r\nPInT {\r\nCrID -1\r\n}\r\nPPsT "
              "0,0\r\nPSzT 0,0\r\nTarg 0\r\nPVrs 0\r\n" +
                  std::string(kEmptyLooks) + "UnpO {\r\n}\r\n}\r\n}\r\n");
}

// No file holds the ids below 1000: they stay pending, as in the extractor.
TEST(OverlayRecord, OverlaysThatNameAnImageKeepItAndOnlyTheOthersAreFilled)
{
    // The ids are in the order of the state numbers, while the written text is in the order of the
    // record.
    struct Case {
        const char* name;
        std::string tokens;
        int16_t ids[KFImageStateCount];
        std::string written; // after the image control's tokens
    };
    // Filling goes in two ways. An unnamed pressed look (4 or 5) takes the pressed overlay, and
    // the remaining states take the unpressed one. In the second case 'PrsO' 301 therefore spreads
    // to 4 and 5, and since 301 differs from the unpressed 300, 'PMOO' and 'PHiO' are written
    // although the record read had neither. In the fourth case there is nothing to fill from, so
    // the unnamed states stay 0.
    const Case cases[] = {
        {"only 'UnpO'",
         Block("UnpO", 300),
         {300, 300, 300, 300, 300, 300, 300},
         Block("UnpO", 300)},
        {"a record's own pressed and disabled overlays",
         Block("DisO", 302) + Block("UnpO", 300) + Block("PrsO", 301),
         {300, 301, 300, 300, 301, 301, 302},
         Block("UnpO", 300) + Block("PrsO", 301) + Block("PMOO", 301) + Block("PHiO", 301) +
             Block("DisO", 302)},
        {"every state its own",
         Block("UnpO", 400) + Block("PrsO", 401) + Block("MOvO", 402) + Block("UPHO", 403) +
             Block("PMOO", 404) + Block("PHiO", 405) + Block("DisO", 406),
         {400, 401, 402, 403, 404, 405, 406},
         Block("UnpO", 400) + Block("MOvO", 402) + Block("UPHO", 403) + Block("PrsO", 401) +
             Block("PMOO", 404) + Block("PHiO", 405) + Block("DisO", 406)},
        {"no unpressed overlay",
         Block("MOvO", 500),
         {0, 0, 500, 0, 0, 0, 0},
         "UnpO {\r\n}\r\n" + Block("MOvO", 500)},
        {"an own overlay like the unpressed one is not written",
         Block("UnpO", 300) + Block("UPHO", 300) + "OfWP 1\r\n",
         {300, 300, 300, 300, 300, 300, 300},
         Block("UnpO", 300) + "OfWP 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFOverlayImageControlPart> part = ReadOverlay(c.tokens);
        ASSERT_TRUE(part);
        for (int32_t s = 0; s < KFImageStateCount; ++s)
            EXPECT_EQ(part->GetOverlayImageID(s), c.ids[s]) << s;
        EXPECT_EQ(part->GetOverlayHitImageID(1), 0) << "hit images are never filled";
        const std::string written = KFWrittenRecord(part);
        // The leaf's own tokens come from the part itself, so that this comparison rests on the
        // state images and overlays alone.
        EXPECT_EQ(written, KFPartRecord("TKFOverlayImageControlPart",
                                        "ImgO {\r\n" + KFLeafTokens(part) + kEmptyLooks +
                                            c.written + "}\r\n"));
        // The second reading finds filled overlays as named ones, or fills them again from the
        // same source. Either way the ids come out equal, so writing is stable after one pass.
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written) << "byte for byte";
    }
}

TEST(OverlayRecord, TheFilledDisabledOverlayIsHalfTransparentAndHitImagesStay)
{
    // The unpressed overlay carries a hit image and the pressed one a transparency. Both are
    // values that filling must not copy along with the id.
    TKRCountedPtr<TKFOverlayImageControlPart> part = ReadOverlay(
        "UnpO {\r\nImag 300\r\nHitT 310\r\n}\r\nPrsO {\r\nImag 301\r\nTrns 0.25\r\n}\r\n"
        "OfWP 0\r\n");
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->OffsetsWhenPressed());
    // No 'DisO' was read, so state 6 was filled and got its half transparency from the filling,
    // not from any token.
    EXPECT_EQ(part->GetOverlayTransparency(6), 0.5f);
    EXPECT_EQ(part->GetOverlayTransparency(2), 0.0f);
    EXPECT_EQ(part->GetOverlayTransparency(4), 0.0f) << "the id alone is taken";
    EXPECT_EQ(part->GetOverlayHitImageID(0), 310);
    for (int32_t s = 1; s < KFImageStateCount; ++s)
        EXPECT_EQ(part->GetOverlayHitImageID(s), 0) << s;
    // An 'OfWP' of 0 is the default, so it is dropped on writing even though the record named it.
    EXPECT_EQ(KFWrittenRecord(part).find("OfWP"), std::string::npos);
}

TEST(OverlayAccessors, SettersInvalidateFillNothingAndRefuseStatesOutsideTheSeven)
{
    TKRCountedPtr<TKFOverlayImageControlPart> part;
    TKFOverlayImageControlPart::Create(part);
    // Storing an id touches that one state. State 2 stays 0 until something else runs the filling,
    // as SetStateImage does further down.
    part->SetOverlayImageID(0, 300);
    EXPECT_EQ(part->GetOverlayImageID(0), 300);
    EXPECT_EQ(part->GetOverlayImageID(2), 0) << "not filled";
    part->SetOverlayHitImageID(3, 310);
    part->SetOverlayTransparency(4, 0.75f);
    part->SetOverlayChop(5, 9);
    EXPECT_EQ(part->GetOverlayHitImageID(3), 310);
    EXPECT_EQ(part->GetOverlayTransparency(4), 0.75f);
    EXPECT_EQ(part->GetOverlayChop(5), 9u);
    // A whole display replaces the state's overlay in one call, and its image id then reads back
    // through the display getter.
    TKRUIImageDisplay display;
    display.SetImageID(320, KRNoTintIndex, 1.0f, 1.0f);
    part->SetOverlayImageDisplay(6, display);
    EXPECT_EQ(part->GetOverlayImageDisplay(6).GetImageID(), 320);
    // The state image's setter fills the overlays too, as reading does.
    part->SetStateImage(0, 301);
    // State 2 had no overlay of its own, so it now takes the 300 set for state 0 above.
    EXPECT_EQ(part->GetOverlayImageID(2), 300);

    // The values on either side of the valid range 0 to 6, and one far beyond it.
    for (int32_t state : {-1, 7, 1000}) {
        SCOPED_TRACE(state);
        // Raised runs the call and hands back the error it raised, so getters and setters can be
        // held to the same code and source in one loop.
        const std::vector<RaisedError> raised = {
            Raised([&] { part->SetOverlayImageID(state, 1); }),
            Raised([&] { part->SetOverlayHitImageID(state, 1); }),
            Raised([&] { part->SetOverlayTransparency(state, 0.5f); }),
            Raised([&] { part->SetOverlayChop(state, 1); }),
            Raised([&] { part->SetOverlayImageDisplay(state, display); }),
            Raised([&] { part->GetOverlayImageID(state); }),
            Raised([&] { part->GetOverlayHitImageID(state); }),
            Raised([&] { part->GetOverlayTransparency(state); }),
            Raised([&] { part->GetOverlayChop(state); }),
            Raised([&] { part->GetOverlayImageDisplay(state); }),
        };
        for (const RaisedError& r : raised) {
            EXPECT_EQ(r.code, KRErrBadParameter);
            EXPECT_EQ(r.source, "krf/KFOverlayImageControlPart");
        }
    }
}

// ---- pixels

// An 8 x 6 state image of grey 200 and overlays whose left half is opaque: red (40) or
// the full height of it, green (41), and a 4 x 2 tile opaque in its first column only
// (42).
constexpr uint8_t kGrey = 200;
// The colour planes hold one value in every pixel, so the shape comes from plane 3 alone. With
// opaqueColumns 4, column 3 gets 0 and is opaque, and column 4 gets 255 and is fully transparent.
Bytes LeftHalf(int32_t w, int32_t h, int32_t opaqueColumns, uint8_t r, uint8_t g, uint8_t b)
{
    return RawImage(w, h, 4, [=](int plane, int x, int) -> uint8_t {
        if (plane == 3)
            return x < opaqueColumns ? 0 : 255; // 255 - alpha
        return plane == 0 ? r : plane == 1 ? g : b;
    });
}

// Packs the channels as 0xAARRGGBB with full alpha, the layout the offscreen's pixels are compared
// in: Opaque(255, 0, 0) is 0xFFFF0000.
uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Within 2 in each channel: an image with alpha blends its opaque pixels to 254.
::testing::AssertionResult Near(uint32_t pixel, uint32_t expected)
{
    // Blue, green and red in turn; the alpha byte is not compared. The channels are taken as int
    // so that the difference can go below zero: 254 against 255 passes, 252 against 255 does not.
    for (int shift : {0, 8, 16}) {
        const int a = int((pixel >> shift) & 0xFF);
        const int b = int((expected >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2)
            return ::testing::AssertionFailure()
                   << std::hex << pixel << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Holds the image file open for the whole test, since the parts find their images by id when they
// draw.
class OverlayPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 20, GreyImage(8, 6, kGrey));
        b.Add(FourCC("UImg"), 40, LeftHalf(8, 6, 4, 255, 0, 0));
        b.Add(FourCC("UImg"), 41, LeftHalf(8, 6, 4, 0, 255, 0));
        b.Add(FourCC("UImg"), 42, LeftHalf(4, 2, 1, 255, 0, 0));
        fImages.Open(b);
    }
    // The part drawn in the state over black.
    std::vector<uint32_t> Draw(TKFOverlayImageControlPart* part, int32_t state)
    {
        KRMemoryOffscreen target(8, 6);
        // Opaque black gives the half transparent "Disabled" look a known ground to blend with.
        target.Fill32(0xFF000000u);
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(&target, &context);
        // An ASSERT needs a function that returns void, so this check can report a missing context
        // but not leave the function.
        EXPECT_NE(context.Get(), nullptr);
        part->SetState(state);
        // The state is set first, because drawing picks the images by the current state. The part
        // needs no window for this.
        part->DrawContent(context, TKRRect(0, 0, 8, 6));
        std::vector<uint32_t> pixels;
        // Row by row, so the pixel at x, y is found at y * 8 + x.
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                pixels.push_back(target.Pixel32(x, y));
        return pixels;
    }
    TKRCountedPtr<TKFOverlayImageControlPart> Read(const std::string& tokens)
    {
        // The part has the size of the state image and of the offscreen, so part, image and target
        // columns coincide. Naming 'Unpr' alone is enough for the grey to show in the other states
        // too.
        return ReadOverlay("PSzT 8,6\r\nUnpr {\r\nImag 20\r\n}\r\n" + tokens);
    }
    KRUIImageFile fImages;
};

TEST_F(OverlayPixels, EveryStateShowsTheUnpressedOverlayAndDisabledAtHalf)
{
    TKRCountedPtr<TKFOverlayImageControlPart> part = Read("UnpO {\r\nImag 40\r\n}\r\n");
    ASSERT_TRUE(part);
    for (int32_t s = 0; s < 6; ++s) {
        const std::vector<uint32_t> pixels = Draw(part, s);
        // Row 3, column 1 lies in the opaque left half of the overlay and column 6 in its
        // transparent right half. The right half can be compared exactly, as the overlay leaves
        // the grey there untouched.
        EXPECT_TRUE(Near(pixels[3 * 8 + 1], Opaque(255, 0, 0))) << s << " overlay";
        EXPECT_EQ(pixels[3 * 8 + 6], Opaque(kGrey, kGrey, kGrey)) << s << " state image";
    }
    // Disabled: the grey at half over black, the red at half over that.
    const std::vector<uint32_t> disabled = Draw(part, KFImageStateDisabled);
    const auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    // 200 at half over black is 100. The red channel under the overlay is then (255 + 100) / 2 =
    // 177, and green and blue, which the red image lacks, fall to 100 / 2 = 50.
    const int grey = kGrey / 2;
    EXPECT_NEAR(channel(disabled[3 * 8 + 6], 16), grey, 2);
    EXPECT_NEAR(channel(disabled[3 * 8 + 1], 16), (255 + grey) / 2, 3);
    EXPECT_NEAR(channel(disabled[3 * 8 + 1], 8), grey / 2, 3);
    EXPECT_EQ(channel(disabled[3 * 8 + 1], 8), channel(disabled[3 * 8 + 1], 0));
}

TEST_F(OverlayPixels, EachStateShowsItsOwnOverlay)
{
    TKRCountedPtr<TKFOverlayImageControlPart> part =
        Read("UnpO {\r\nImag 40\r\n}\r\nPrsO {\r\nImag 41\r\n}\r\n");
    ASSERT_TRUE(part);
    // The three pressed looks 1, 4 and 5 show the green of 'PrsO'. The loop ends before
    // "Disabled", whose half transparency would not match a full colour.
    const bool green[KFImageStateCount] = {false, true, false, false, true, true, false};
    for (int32_t s = 0; s < 6; ++s)
        EXPECT_TRUE(
            Near(Draw(part, s)[3 * 8 + 1], green[s] ? Opaque(0, 255, 0) : Opaque(255, 0, 0)))
            << s;
}

TEST_F(OverlayPixels, OffsetWhenPressedMovesTheOverlayOnePixelInThePressedLooks)
{
    for (bool offsets : {true, false}) {
        TKRCountedPtr<TKFOverlayImageControlPart> part =
            Read(std::string("UnpO {\r\nImag 40\r\n}\r\n") + (offsets ? "OfWP 1\r\n" : ""));
        ASSERT_TRUE(part);
        for (int32_t s = 0; s < KFImageStateCount; ++s) {
            // "Disabled" is drawn at half, so the full red and grey expected below do not apply to
            // it.
            if (s == KFImageStateDisabled)
                continue;
            const bool shifted = offsets && (s == 1 || s == 4 || s == 5);
            SCOPED_TRACE(std::to_string(s) + (offsets ? " with 'OfWP'" : ""));
            const std::vector<uint32_t> pixels = Draw(part, s);
            const uint32_t red = Opaque(255, 0, 0);
            const uint32_t grey = Opaque(kGrey, kGrey, kGrey);
            // Unshifted the red covers columns 0 to 3 of every row; shifted, 1 to 4 of
            // rows 1 to 5.
            EXPECT_TRUE(Near(pixels[3 * 8 + 0], shifted ? grey : red));
            // Columns 0 and 4 of row 3 show the shift to the right, and row 0 shows the shift
            // down. Row 5, column 1 is red in both cases, so the overlay must still reach the
            // bottom row after moving.
            EXPECT_TRUE(Near(pixels[3 * 8 + 4], shifted ? red : grey));
            EXPECT_TRUE(Near(pixels[0 * 8 + 2], shifted ? grey : red));
            EXPECT_TRUE(Near(pixels[5 * 8 + 1], red));
        }
    }
}

TEST_F(OverlayPixels, ATiledOverlayFillsTheGridAndIsNotShifted)
{
    TKRCountedPtr<TKFOverlayImageControlPart> part =
        Read("tile 1\r\nOfWP 1\r\nUnpO {\r\nImag 42\r\n}\r\n");
    ASSERT_TRUE(part);
    ASSERT_TRUE(part->IsTiled());
    // State 0 is the plain look; 1 and 4 are pressed looks, where 'OfWP' would move an overlay
    // that is not tiled.
    for (int32_t s : {0, 1, 4}) {
        SCOPED_TRACE(s);
        const std::vector<uint32_t> pixels = Draw(part, s);
        // The 4 x 2 tile fits twice across and three times down. Its opaque first column lands on
        // columns 0 and 4 of every row; a shift would put it on 1 and 5.
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_TRUE(Near(pixels[size_t(y * 8 + x)],
                                 x % 4 == 0 ? Opaque(255, 0, 0) : Opaque(kGrey, kGrey, kGrey)))
                    << x << "," << y;
    }
    // An overlay without an image draws nothing over the state image.
    part->SetOverlayImageID(0, 0);
    const std::vector<uint32_t> bare = Draw(part, 0);
    for (uint32_t p : bare)
        EXPECT_EQ(p, Opaque(kGrey, kGrey, kGrey));
}

// A name of its own for the suite; the window and Add come from ControlWindow.
class OverlayInWindow : public ControlWindow {};

TEST_F(OverlayInWindow, EachSetterRedrawsThePart)
{
    TKRCountedPtr<TKFOverlayImageControlPart> part =
        Add<TKFOverlayImageControlPart>(TKRRect(30, 20, 70, 50));
    TKRUIImageDisplay display;
    // The calls hold the part and the display by reference, and run one after another on the same
    // part in the loop below.
    const std::vector<std::function<void()>> setters = {
        [&] { part->SetOverlayImageID(2, 10000); },
        [&] { part->SetOverlayHitImageID(2, 10001); },
        [&] { part->SetOverlayTransparency(2, 0.25f); },
        [&] { part->SetOverlayChop(2, 3); },
        [&] { part->SetOverlayImageDisplay(2, display); },
        [&] { part->SetOffsetsWhenPressed(true); },
    };
    for (size_t i = 0; i < setters.size(); ++i) {
        // Cleared before each call, so that neither adding the part nor the setter before can pass
        // for this one's redraw.
        fWindow->invalidated.clear();
        setters[i]();
        // This has to stop the test when nothing was invalidated, because back() on an empty list
        // is undefined.
        ASSERT_FALSE(fWindow->invalidated.empty()) << i;
        EXPECT_EQ(Rect(fWindow->invalidated.back()), Rect(TKRRect(30, 20, 70, 50))) << i;
    }
}

TEST(OverlayRegistry, IsRegisteredUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateDefaultPart(TKRString255("TKFOverlayImageControlPart"), 0, &part, true);
    ASSERT_TRUE(part);
    // Creation by name returns a pointer to the base class, so the cast is what shows that the
    // name led to this class.
    EXPECT_NE(dynamic_cast<TKFOverlayImageControlPart*>(part.Get()), nullptr);
}

} // namespace kfoverlayimagecontrolparttest
