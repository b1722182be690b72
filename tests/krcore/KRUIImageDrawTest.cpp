// Interface images: the tint routines and the table's re-tinting, the three drawing
// roads, drawing into pixel maps, opacity by depth and shadows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRBlurredMask.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRUIImage.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestPixelMap.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace kruiimagedrawtest {

using namespace kruimage;

// A missing pixel map gives a marker value instead of a null dereference, so the comparison fails
// with a readable number.
uint32_t PixelAt(TKRUIImage* image, int32_t x, int32_t y)
{
    TKRPixelBufferInfo* map = image->GetPixelMap();
    return map ? *map->GetPixelAddress32(x, y) : 0xDEADBEEF;
}

// Asks at scale 1 and brightness 1, leaving any {S} or {T} in the resource name free to decide.
// The result is null if the load fails.
TKRCountedPtr<TKRUIImage> Load(int16_t id, uint32_t tint = KRNoTintIndex)
{
    TKRCountedPtr<TKRUIImage> image;
    KRGetUIImageByID(id, &image, 1.0f, 1.0f, tint);
    return image;
}

TEST(ImageTints, LuminanceAndMultiply)
{
    const uint32_t red = 0xFFFF0000;
    // The tint routines take the new colour first and the pixel second. The alpha of the result
    // comes from the pixel, here 0x80, not from the colour.
    EXPECT_EQ(KRTintByLuminance(red, 0x80000000), 0x80000000u) << "level 0: black";
    EXPECT_EQ(KRTintByLuminance(red, 0x40FFFFFF), 0x40FFFFFFu) << "level 255: white";
    EXPECT_EQ(KRTintByLuminance(red, 0xFF3A3A3A), 0xFFFC0000u) << "level 58: nearly red";
    // The level is read from the lowest byte: 0x10 spreads to the three channels and alpha 0x12
    // stays.
    EXPECT_EQ(KRTintByLuminance(0xFFFFFFFF, 0x12000010), 0x12101010u) << "white keeps the grey";
    const uint32_t colour = 0xFFC86432; // (200, 100, 50)
    // Level 128 is about half: 200 * 128 / 255 = 100 (0x64), 100 gives 50 (0x32) and 50 gives 25
    // (0x19), fractions dropped.
    EXPECT_EQ(KRTintByMultiply(colour, 0x7F808080), 0x7F643219u);
    // The factor for 255 is a hair below 1, so each channel truncates one lower.
    EXPECT_EQ(KRTintByMultiply(colour, 0xFF0000FF), 0xFFC76331u);
    EXPECT_EQ(KRTintByMultiply(colour, 0xFFFFFF00), 0xFF000000u) << "the level is blue";
}

// Entries this test adds go again, vacated slots reading as unset.
class ImageTable : public ::testing::Test {
protected:
    // The colour table is global and outlives the test, so its length is noted here and the tests
    // work from that index upwards.
    void SetUp() override { fBase = g_KRUIImageColors.GetCount(); }
    // Cuts the table back to its noted length; otherwise a later test would find colours set where
    // it expects unset entries.
    void TearDown() override
    {
        g_KRUIImageColors.RemoveElements(fBase, g_KRUIImageColors.GetCount() - fBase);
    }
    KRUIImageFile fImages;
    uint32_t fBase = 0;
};

TEST_F(ImageTable, SettingAColourRetintsTheImagesOfItsIndexFromTheirFiles)
{
    // Five places past the end, so that setting the colour must also create the entries between,
    // which have to read as unset.
    const uint32_t index = fBase + 5;
    // A "{T}n" in the resource name ties the image to table entry n; image 3 goes without it as
    // the control.
    const std::string tint = "{T}" + std::to_string(index);
    ResourceFileBuilder b;
    b.AddNamed(FourCC("UImg"), 1, tint, GreyImage(2, 2, 58));
    // "{TChp}1" selects the multiplying routine, while the images without it are tinted by
    // luminance.
    b.AddNamed(FourCC("UImg"), 2, tint + " {TChp}1", GreyImage(2, 2, 128));
    b.Add(FourCC("UImg"), 3, GreyImage(2, 2, 58));
    b.AddNamed(FourCC("UImg"), 4, tint,
               RawImage(1, 1, 4, [](int p, int, int) { return uint8_t(p == 3 ? 100 : 58); }));
    fImages.Open(b);
    TKRCountedPtr<TKRUIImage> luminance = Load(1), multiply = Load(2), plain = Load(3),
                              alpha = Load(4);
    ASSERT_TRUE(luminance && multiply && plain && alpha);
    EXPECT_FALSE(luminance->IsTinted()) << "entry not set yet";
    EXPECT_EQ(PixelAt(luminance, 0, 0), 0xFF3A3A3Au);

    // Table colours have 16 bits a channel and the tint uses the high byte: 200 << 8 becomes 200
    // again, so orange acts as 0xFFC86432.
    const TKRColorRGB16 red(0xFFFF, 0, 0), orange(200 << 8, 100 << 8, 50 << 8);
    // The images are already loaded and held, so this call has to find them and tint their pixels
    // in place.
    KRSetUIImageColor(index, &red);
    ASSERT_EQ(g_KRUIImageColors.GetCount(), index + 1);
    for (uint32_t i = fBase; i < index; ++i)
        EXPECT_EQ(KRGetUIImageColor(i), nullptr) << i;
    EXPECT_TRUE(luminance->IsTinted());
    EXPECT_EQ(PixelAt(luminance, 1, 1), 0xFFFC0000u);
    // Plane 3 holds 100, so alpha is 255 - 100 = 155 (0x9B); the tint changes the colour channels
    // and leaves it.
    EXPECT_EQ(PixelAt(alpha, 0, 0), 0x9BFC0000u) << "alpha kept";
    EXPECT_EQ(PixelAt(plain, 0, 0), 0xFF3A3A3Au) << "another index";

    // A second colour replaces the first: read again, then tinted once.
    KRSetUIImageColor(index, &orange);
    // The expectation starts from the untouched grey 0xFF3A3A3A. Tinting the already red pixels
    // would give another value, because their lowest byte is 0 and would be taken as the level.
    EXPECT_EQ(PixelAt(luminance, 0, 0), KRTintByLuminance(0xFFC86432, 0xFF3A3A3A));
    EXPECT_EQ(PixelAt(multiply, 0, 0), 0xFF643219u);
    // Holders keep their pointer across a change of colour: the image is updated, not replaced in
    // the cache.
    EXPECT_EQ(luminance.Get(), Load(1).Get()) << "the same object";

    // An image loaded now takes the table's colour as it is read.
    const TKRColorRGB16* entry = KRGetUIImageColor(index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry, orange);
}

TEST_F(ImageTable, AReadThatFailsLeavesATintedImageAsItWas)
{
    const uint32_t index = fBase;
    // The name also asks for half size, so the failed read is tried on an image whose pixels were
    // rescaled: 15 x 9 gives 7.5 x 4.5, rounded to 8 x 5.
    const std::string name = "{T}" + std::to_string(index) + " {S}0.5";
    ResourceFileBuilder b;
    b.AddNamed(FourCC("UImg"), 1, name, GreyImage(15, 9, 58));
    TKRResourceFile* file = fImages.Open(b, "tinted.rsrc");
    TKRCountedPtr<TKRUIImage> image = Load(1);
    ASSERT_NE(image.Get(), nullptr);
    const TKRColorRGB16 red(0xFFFF, 0, 0), blue(0, 0, 0xFFFF);
    KRSetUIImageColor(index, &red);
    ASSERT_TRUE(image->IsTinted());
    ASSERT_EQ(image->GetBounds(), TKRRect(0, 0, 8, 5));
    // The last pixel is sampled, since a read that wrote its result before noticing the missing
    // byte would have changed it or the bounds.
    const uint32_t before = PixelAt(image, 7, 4);

    // The file now holds a 'UImg' 1 whose body is cut short.
    fImages.Close(file);
    ResourceFileBuilder cut;
    Bytes bytes = GreyImage(15, 9, 58);
    // One byte short is enough: the size announced by the header no longer fits the data, so the
    // read is refused.
    bytes.resize(bytes.size() - 1);
    cut.AddNamed(FourCC("UImg"), 1, name, bytes);
    // Written to the same path, because re-tinting goes back to the file the image came from.
    ASSERT_TRUE(KRWriteWholeFile(
        fImages.Path("tinted.rsrc"),
        std::string(reinterpret_cast<const char*>(cut.Build().data()), cut.Build().size())));
    // The new colour needs fresh pixels and the read for them fails. The image must keep its old
    // pixels, bounds and offscreen instead of ending up half replaced.
    KRSetUIImageColor(index, &blue);
    EXPECT_TRUE(image->IsLoaded());
    EXPECT_TRUE(image->IsTinted());
    EXPECT_EQ(image->GetBounds(), TKRRect(0, 0, 8, 5));
    EXPECT_EQ(PixelAt(image, 7, 4), before) << "still the red pixels";
    EXPECT_NE(image->GetOffscreen(), nullptr);
}

// Records what the engine held when each transfer was asked for.
class EngineContext : public KRRecordingContext {
public:
    void DrawOffscreenMasked(const TKRPixelBufferInfo* source, const TKRRect& srcRect,
                             const TKRRect& dstRect, const TKRRect& clipRect, TKRPixelFX* engine,
                             bool blitFlag, bool effectFlag) override
    {
        // Noted before the base class records the call, so entry n of both vectors belongs to the
        // nth recorded transfer.
        Keep(engine);
        KRRecordingContext::DrawOffscreenMasked(source, srcRect, dstRect, clipRect, engine,
                                                blitFlag, effectFlag);
    }
    void DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect, const TKRRect& dstRect,
                              const TKRRect& clipRect, TKRPixelFX* engine, bool blitFlag,
                              bool effectFlag) override
    {
        Keep(engine);
        KRRecordingContext::DrawOffscreenBlended(source, srcRect, dstRect, clipRect, engine,
                                                 blitFlag, effectFlag);
    }
    void DrawPixelMapWithColor(const TKRPackedMask* source, const TKRRect& srcRect,
                               const TKRRect& dstRect, const TKRColorRGB16& colour,
                               TKRPixelFX* engine, const TKRRect& clipRect) override
    {
        Keep(engine);
        KRRecordingContext::DrawPixelMapWithColor(source, srcRect, dstRect, colour, engine,
                                                  clipRect);
    }
    std::vector<KRPixelRoutine> routines;
    std::vector<float> transparencies;

private:
    // Copies the two values instead of the pointer, so they can be checked after Draw has
    // returned, whatever became of the engine. The engine must not be null.
    void Keep(TKRPixelFX* engine)
    {
        routines.push_back(engine->pixelRoutine);
        transparencies.push_back(engine->transparency);
    }
};

class ImageDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bytes runs;
        Repeat(runs, 12, 0);
        ResourceFileBuilder b;
        // Plane 3 steps by column, 255, 127, 0, giving alphas 0, 128 and 255; column 3 is opaque
        // like column 2. The rows are alike, so any row may be compared.
        b.Add(FourCC("UImg"), 1, RawImage(4, 3, 4, [](int p, int x, int) {
                  return uint8_t(p == 3 ? (x == 0 ? 255 : x == 1 ? 127 : 0) : 40 * (p + 1));
              }));
        // Twelve bytes for 4 x 3 pixels. In a mask, 0 means full ink, as the test that draws it in
        // green shows.
        b.Add(FourCC("UImg"), 2, MaskImage(4, 3, runs));
        // Rescaling to 4 x 4 moves the pixels into an offscreen, which gives this image a
        // different drawing road from image 1.
        b.AddNamed(FourCC("UImg"), 3, "{S}2", GreyImage(2, 2, 99));
        b.Add(FourCC("UImg"), 4, GreyImage(10, 10, 255));
        fImages.Open(b);
    }
    KRUIImageFile fImages;
};

TEST_F(ImageDrawing, TheThreeRoadsReachTheContextWithTheirArguments)
{
    // One image for each kind of storage: a pixel buffer, a packed mask and an offscreen. The
    // storage decides which context method Draw calls.
    TKRCountedPtr<TKRUIImage> buffer = Load(1), mask = Load(2), offscreen = Load(3);
    ASSERT_TRUE(buffer && mask && offscreen);
    ASSERT_NE(offscreen->GetOffscreen(), nullptr);
    EngineContext context;
    const TKRRect src(0, 0, 4, 3), dest(10, 10, 18, 16), clip(11, 11, 15, 15);
    const float half = 0.5f;
    buffer->Draw(&context, dest, src, 4, &half, &clip, nullptr);
    // Without a colour the mask is inked in black, and without a clip the context receives the
    // all-zero rectangle.
    mask->Draw(&context, dest, src, 2, &half, nullptr, nullptr);
    const TKRColorRGB16 colour(0x1234, 0x5678, 0x9ABC);
    mask->Draw(&context, dest, src, 0, &half, &clip, &colour);
    // A colour is passed but does not appear in the recorded call: only the mask road hands one
    // on.
    offscreen->Draw(&context, dest, TKRRect(0, 0, 4, 4), 11, &half, nullptr, &colour);
    EXPECT_EQ(context.Calls(),
              (std::vector<std::string>{
                  "DrawOffscreenMasked(ptr, [0 0 4 3], [10 10 18 16], [11 11 15 15], ptr, false, "
                  "true)",
                  "DrawPixelMapWithColor(ptr, [0 0 4 3], [10 10 18 16], rgb(0000,0000,0000), ptr, "
                  "[0 0 0 0])",
                  "DrawPixelMapWithColor(ptr, [0 0 4 3], [10 10 18 16], rgb(1234,5678,9abc), ptr, "
                  "[11 11 15 15])",
                  "DrawOffscreenBlended(ptr, [0 0 4 4], [10 10 18 16], [0 0 0 0], ptr, false, "
                  "false)",
              }));
    // Modes 4 and 2 put their own routine into the engine, while modes 0 and 11 leave it null. The
    // next check makes sure the comparison with mode 4 is not null against null.
    EXPECT_EQ(context.routines, (std::vector<KRPixelRoutine>{
                                    KRGetPixelRoutine(4), KRGetPixelRoutine(2), nullptr, nullptr}));
    EXPECT_NE(context.routines[0], nullptr);
    EXPECT_EQ(context.transparencies, std::vector<float>(4, 0.5f));

    const RaisedError raised =
        Raised([&] { buffer->Draw(nullptr, dest, src, 0, &half, nullptr, nullptr); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, "krcore/source/common/KRUIImage");
    EXPECT_EQ(raised.line, 818);
    // No storage: nothing.
    TKRCountedPtr<TKRUIImage> empty;
    // A null description still yields an image object, one with no pixels, so Draw has to cope
    // with finding no storage.
    KRNewUIImageFromDescription(nullptr, true, &empty, KRNoTintIndex);
    ASSERT_NE(empty.Get(), nullptr);
    context.ClearCalls();
    empty->Draw(&context, dest, src, 0, &half, nullptr, nullptr);
    EXPECT_TRUE(context.Calls().empty());
}

TEST_F(ImageDrawing, AlphaFollowsTheEnginesMixOverABackground)
{
    TKRCountedPtr<TKRUIImage> image = Load(1);
    ASSERT_NE(image.Get(), nullptr);
    EXPECT_EQ(PixelAt(image, 0, 0) >> 24, 0u);
    EXPECT_EQ(PixelAt(image, 1, 0) >> 24, 128u);
    EXPECT_EQ(PixelAt(image, 2, 0) >> 24, 255u);
    // A real context over memory is used here, because the recording one keeps the calls but shows
    // no blended pixels.
    KRMemoryOffscreen target(4, 3);
    target.Fill32(0xFF0A141E);
    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&target, &context);
    ASSERT_NE(context.Get(), nullptr);
    // The parameter is a transparency, so 0 means the image is drawn at full strength.
    const float opaque = 0.0f;
    const TKRRect whole(0, 0, 4, 3);
    image->Draw(context, whole, image->GetBounds(), 0, &opaque, &whole, nullptr);
    std::vector<uint32_t> expected(4, 0xFF0A141E);
    std::vector<uint32_t> source(4);
    for (int x = 0; x < 4; ++x)
        source[size_t(x)] = PixelAt(image, x, 0);
    // The expected row comes from the engine's own blend, which writes over the background in
    // place. This ties drawing to that routine instead of repeating its rounding by hand.
    TKRPixelFX::BlendRowBySourceAlpha(expected.data(), source.data(), 4);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(target.Pixel32(x, 2), expected[size_t(x)]) << x;
    EXPECT_EQ(target.Pixel32(0, 1), 0xFF0A141Eu) << "alpha 0 leaves the background";
    EXPECT_NE(target.Pixel32(1, 1), 0xFF0A141Eu);

    // Straight into a pixel map, clipped, the clip opened again afterwards.
    TKRTestPixelMap map(4, 3, 32, false, 4);
    map.Fill([](int32_t, int32_t) { return 0xFF0A141Eu; });
    // Covers columns 0 and 1, so the opaque pixel in column 2 must not land.
    const TKRRect clip(0, 0, 2, 3);
    image->DrawIntoPixelMap(map.Info(), TKRRect(0, 0, 4, 3), 0, &opaque, &clip, nullptr);
    EXPECT_TRUE(map.OutsideIntact());
    EXPECT_EQ(map.Get(1, 1), expected[1]);
    EXPECT_EQ(map.Get(2, 1), 0xFF0A141Eu) << "outside the clip";
    // Aims at (2, 0), which the clip before shut out, and passes no clip itself. The pixel can
    // change only if the earlier call gave the map its full area back.
    image->DrawRectIntoPixelMap(map.Info(), TKRRect(2, 0, 3, 1), TKRRect(2, 0, 3, 1), 0, &opaque,
                                nullptr, nullptr);
    EXPECT_EQ(map.Get(2, 0), expected[2]) << "the clip was opened again";

    TKRCountedPtr<TKRUIImage> mask = Load(2);
    TKRTestPixelMap inked(4, 3, 32);
    const TKRColorRGB16 green(0, 0xFFFF, 0);
    mask->DrawIntoPixelMap(inked.Info(), TKRRect(0, 0, 4, 3), 0, &opaque, nullptr, &green);
    // The alpha byte is masked off, so just the ink's colour channels are compared.
    EXPECT_EQ(inked.Get(3, 2) & 0x00FFFFFFu, 0x00FF00u) << "coverage 255 in the colour";
}

TEST_F(ImageDrawing, WithoutAClipAColourImageDrawsWhole)
{
    // The all-zero clip a null clip becomes is no clip: the whole image lands, at the
    // context's origin, and nothing beside it.
    TKRCountedPtr<TKRUIImage> image = Load(1);
    ASSERT_NE(image.Get(), nullptr);
    ASSERT_NE(image->GetPixelMap(), nullptr);
    const uint32_t background = 0xFF0A141E;
    // Larger than the 4 x 3 image on each side of where it lands, so a stray pixel left, right,
    // above or below would show.
    KRMemoryOffscreen target(7, 6);
    target.Fill32(background);
    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&target, &context);
    ASSERT_NE(context.Get(), nullptr);
    // Shifts the drawing to columns 2 to 5 and rows 1 to 3, the range the loop below tests for.
    context->SetOrigin(TKRPoint(2, 1));
    const float opaque = 0.0f;
    image->Draw(context, TKRRect(0, 0, 4, 3), image->GetBounds(), 0, &opaque, nullptr, nullptr);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            uint32_t expected = background;
            if (x >= 2 && x < 6 && y >= 1 && y < 4) {
                const uint32_t source = PixelAt(image, x - 2, y - 1);
                TKRPixelFX::BlendRowBySourceAlpha(&expected, &source, 1);
            }
            EXPECT_EQ(target.Pixel32(x, y), expected) << x << "," << y;
        }
    }
    // Guards against an empty drawing: (4, 2) receives image pixel (2, 1), which is opaque and
    // differs from the background.
    EXPECT_NE(target.Pixel32(4, 2), background);
}

TEST(ImageOpacity, ByDepthInsideThePixelMemoryOnly)
{
    TKRTestPixelMap deep(3, 2, 32);
    // At 32 bits the opacity is the top byte itself, 0x7F, even though the colour is black.
    deep.Set(1, 1, 0x7F000000);
    EXPECT_EQ(KRGetPixelMapOpacity(*deep.Info(), TKRPoint(1, 1)), 0x7F);
    EXPECT_EQ(KRGetPixelMapOpacity(*deep.Info(), TKRPoint(3, 1)), 0) << "x = width";
    EXPECT_EQ(KRGetPixelMapOpacity(*deep.Info(), TKRPoint(0, 2)), 0) << "y = height";
    TKRTestPixelMap grey(3, 2, 8, false, 1);
    grey.Set(2, 0, 200);
    EXPECT_EQ(KRGetPixelMapOpacity(*grey.Info(), TKRPoint(2, 0)), 200);
    TKRTestPixelMap sixteen(2, 1, 16);
    sixteen.Set(1, 0, 0x0100);
    // At 16 bits there is no alpha to return: a non-zero pixel answers 1 and a zero pixel 0.
    EXPECT_EQ(KRGetPixelMapOpacity(*sixteen.Info(), TKRPoint(1, 0)), 1);
    EXPECT_EQ(KRGetPixelMapOpacity(*sixteen.Info(), TKRPoint(0, 0)), 0);

    // 24 bits, unpadded: the byte after the last pixel is a guard byte (non-zero) and
    // must not decide; before it, the next pixel's first byte does.
    TKRTestPixelMap wide(2, 2, 24);
    wide.Set(0, 1, 0x000000);
    wide.Set(1, 1, 0x0000FF); // its own first byte only
    // The pixel's first byte does not count. Its second and third do, and so does the byte after
    // them when it still lies inside the pixel memory.
    EXPECT_EQ(KRGetPixelMapOpacity(*wide.Info(), TKRPoint(1, 1)), 0);
    wide.Set(1, 1, 0x00FF00);
    EXPECT_EQ(KRGetPixelMapOpacity(*wide.Info(), TKRPoint(1, 1)), 1);
    wide.Set(1, 1, 0x0000FF);
    EXPECT_EQ(KRGetPixelMapOpacity(*wide.Info(), TKRPoint(0, 1)), 1) << "the next pixel's byte";

    // Bits: the high bits of the byte holding the pixel decide.
    uint8_t bits[2] = {0x08, 0x80}; // low bits never count
    // The byte looked at is x * depth / 8: at 4 bits x 2 reaches 0x80 and answers 1, while x 0
    // finds the high half of 0x08 empty. Depth 3 is not supported and answers 0.
    const struct {
        uint32_t depth;
        int32_t x;
        uint8_t answer;
    } cases[] = {{4, 0, 0}, {4, 2, 1}, {2, 3, 0}, {2, 4, 1}, {1, 7, 0}, {1, 8, 1}, {3, 0, 0}};
    for (const auto& c : cases) {
        TKRPixelBufferInfo map(bits, 2, 16, 1, c.depth, c.depth, 0, true, 0);
        EXPECT_EQ(KRGetPixelMapOpacity(map, TKRPoint(c.x, 0)), c.answer)
            << c.depth << " bits, x " << c.x;
    }
}

TEST_F(ImageDrawing, OpacityOfImagesAndShadows)
{
    TKRCountedPtr<TKRUIImage> image = Load(1), mask = Load(2), scaled = Load(3);
    // Starts at a value none of the answers uses, so a call that left it alone would be noticed.
    uint8_t opacity = 9;
    image->GetOpacityAt(TKRPoint(1, 2), opacity);
    EXPECT_EQ(opacity, 128);
    image->GetOpacityAt(TKRPoint(4, 0), opacity);
    EXPECT_EQ(opacity, 0);
    // A mask answers 0 even where its ink is full, so it does not take hits by itself.
    mask->GetOpacityAt(TKRPoint(1, 1), opacity);
    EXPECT_EQ(opacity, 0);
    scaled->GetOpacityAt(TKRPoint(3, 3), opacity);
    EXPECT_EQ(opacity, 255) << "through the offscreen's map";

    TKRCountedPtr<TKRUIImage> square = Load(4);
    const TKRColorRGB16 colour(0x4000, 0x8000, 0xC000);
    // The caller owns the returned offscreen, and the blurred mask below as well; both are deleted
    // at the end.
    TKROffscreen* shadow = square->MakeShadowOffscreen(2, 2, &colour);
    ASSERT_NE(shadow, nullptr);
    // The blur needs room around the shape: 10 grows by 8 to 18, which puts (9, 9) at the middle
    // of the square.
    EXPECT_EQ(shadow->GetWidth(), 18);
    EXPECT_EQ(shadow->GetHeight(), 18);
    TKROffscreen* mask8 = KRCreateBlurredMask(square->GetPixelMap(), nullptr, 2, 2);
    ASSERT_NE(mask8, nullptr);
    // The cast is unchecked and relies on offscreens made in this test being KRMemoryOffscreen
    // objects.
    auto* pixels = static_cast<KRMemoryOffscreen*>(shadow);
    EXPECT_EQ(pixels->Pixel32(9, 9) & 0x00FFFFFFu, 0x4080C0u);
    EXPECT_EQ(pixels->Pixel32(0, 0) >> 24, 0u) << "the border's edge";
    EXPECT_GT(pixels->Pixel32(9, 9) >> 24, pixels->Pixel32(2, 9) >> 24);
    // Steps 9 rows down and 9 bytes across, as the blurred mask has one byte to a pixel. The
    // shadow's alpha must follow that coverage within 1.
    const uint8_t* centre = static_cast<const uint8_t*>(mask8->GetPixelMapConst()->base) +
                            9 * mask8->GetPixelMapConst()->rowBytes + 9;
    EXPECT_NEAR(double(pixels->Pixel32(9, 9) >> 24), double(*centre), 1.0);
    delete mask8;
    delete shadow;
    EXPECT_EQ(mask->MakeShadowOffscreen(2, 2, &colour), nullptr);
}

TEST_F(ImageDrawing, AHitTestLeavesARescaledImageOnItsOffscreensRoad)
{
    TKRCountedPtr<TKRUIImage> scaled = Load(3);
    ASSERT_NE(scaled.Get(), nullptr);
    ASSERT_NE(scaled->GetOffscreen(), nullptr);
    EngineContext context;
    const TKRRect dest(0, 0, 4, 4), clip(1, 1, 3, 3);
    const float opaque = 0.0f;
    scaled->Draw(&context, dest, scaled->GetBounds(), 0, &opaque, &clip, nullptr);
    const std::vector<std::string> before = context.Calls();
    ASSERT_EQ(before.size(), 1u);
    // With start 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(before[0].rfind("DrawOffscreenBlended(", 0), 0u) << before[0];

    uint8_t opacity = 0;
    scaled->GetOpacityAt(TKRPoint(3, 3), opacity);
    EXPECT_EQ(opacity, 255);
    // The hit test reads through the offscreen's own map. Had it left a separate buffer in the
    // image, the next Draw could take the masked road instead.
    EXPECT_EQ(scaled->GetPixelMap(), scaled->GetOffscreen()->GetPixelMap());
    context.ClearCalls();
    scaled->Draw(&context, dest, scaled->GetBounds(), 0, &opaque, &clip, nullptr);
    EXPECT_EQ(context.Calls(), before) << "the same drawing after the hit test";
}

TEST_F(ImageTable, AnImageFromAnOffscreenDescriptionIsUncachedAndTinted)
{
    const uint32_t index = fBase;
    const TKRColorRGB16 red(0xFFFF, 0, 0);
    // Set before the image exists, so the tint has to be applied while it is being made, not by a
    // later change of the table.
    KRSetUIImageColor(index, &red);
    // A platform offscreen, whose pixels the platform copy can read.
    std::unique_ptr<TKROffscreen> description(KRNewOffscreen(3, 2, 32, 0, 0, true, true));
    ASSERT_NE(description.get(), nullptr);
    TKRPixelBufferInfo* pixels = description->GetPixelMap();
    ASSERT_TRUE(pixels && pixels->valid);
    // The grey level 58 is the one whose red tint is known from the tests above: 0xFC0000.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            *pixels->GetPixelAddress32(x, y) = 0xFF3A3A3A;
    TKRCountedPtr<TKRUIImage> image;
    KRNewUIImageFromDescription(description.get(), true, &image, index);
    ASSERT_NE(image.Get(), nullptr);
    EXPECT_TRUE(image->IsLoaded());
    EXPECT_EQ(image->GetResourceID(), 0);
    // It comes from no resource, so id and type are both 0 and no file could supply its pixels
    // again.
    EXPECT_EQ(image->GetResourceType(), 0u);
    EXPECT_EQ(image->GetBounds(), TKRRect(0, 0, 3, 2));
    EXPECT_TRUE(image->HasAlpha());
    EXPECT_EQ(KRFindSharedResourceList(KRUIImageType), nullptr) << "not cached";
    ASSERT_NE(image->GetOffscreen(), nullptr);
    EXPECT_NE(image->GetOffscreen(), description.get()) << "a copy";
    EXPECT_EQ(PixelAt(image, 2, 1) & 0x00FFFFFFu, 0xFC0000u) << "tinted as after a read";
    // The tint went to the image's copy; the caller's offscreen keeps its grey.
    EXPECT_EQ(*pixels->GetPixelAddress32(2, 1), 0xFF3A3A3Au);
}

} // namespace kruiimagedrawtest
