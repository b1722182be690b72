// The image part: the checkerboard while it has no image, colour bars drawn straight
// from an RGB image through a gamma 1.0 default transform and centred, an RGBA image
// through the pixel-conversion service, the fit scale through a recording resampler,
// keeping its size or taking the shown image's, and the repaints its image asks for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRCheckerboard.h"
#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ChangeRecord.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImagePart.h"
#include "sharedimplementation/ImageResampler.h"
#include "sharedimplementation/PixelConversionService.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace imageparttest {

using namespace imagetest;

// Draws an image part into a memory offscreen filled with a marker colour, so untouched pixels
// show as plainly as wrong ones. The fixture installs a default display transform of gamma 1.0,
// builds 16-bit RGB or RGBA images from a sample function and computes expected colours with the
// same transform or conversion service, so the tests judge placement and routing rather than
// colour arithmetic. A recording resampler and a part that records its repaints serve where the
// request itself is what counts.
constexpr uint32_t kMarker = 0x12345678;
// Full scale of a 16-bit sample; Converted turns it into 255 in a colour channel.
constexpr int16_t kFull = 16384;

// A context drawing into a memory offscreen prefilled with the marker.
struct Target {
    KRMemoryOffscreen offscreen;
    TKRCountedPtr<KRRecordingContext> context;
    Target(int32_t width, int32_t height) : offscreen(width, height)
    {
        offscreen.Fill32(kMarker);
        *context.GetCell() = new KRRecordingContext;
        context->SetTargetOffscreen(&offscreen);
    }
    // Something else may still hold a reference to the counted context, so it lets go of the
    // offscreen before that is destroyed.
    ~Target() { context->DetachTargetOffscreen(); }
};

// Keeps what it was asked and answers an image of the destination's size.
class RecordingResampler : public IKRImageResampler {
public:
    // Keeps a plain pointer, so the tile store behind the client must outlive the resampler.
    explicit RecordingResampler(TKRTileStoreClient* c) : client(c) {}
    void GetTileFormat(TKRTileFormat& out) override { out = Format16(); }
    KRErr ResampleChannel(IKRImageChannel*, const TKRRect& s, const TKRRect& d, int32_t m, int32_t,
                          bool r, TKRCountedPtr<IKRImage>* out) override
    {
        // The request is recorded before the status is looked at, so a test can examine a call
        // that was made to fail.
        source = s;
        destination = d;
        mode = m;
        reducing = r;
        if (status != KRNoErr)
            return status;
        TKRCountedPtr<TKRImage> image;
        TKRImage::Create(image);
        // The answer has the size of the destination but unwritten samples, enough for tests that
        // look at geometry.
        image->Layout(d.left, d.top, d.right, d.bottom, Format16(), 1, nullptr, client);
        *out = image.Get();
        return KRNoErr;
    }
    KRErr ResampleChannels(IKRImage*, const uint16_t*, uint32_t, const TKRRect&, const TKRRect&,
                           int32_t, int32_t, bool, TKRCountedPtr<IKRImage>*) override
    {
        return KRErrNotImplemented;
    }
    TKRTileStoreClient* client;
    TKRRect source, destination;
    int32_t mode = -1;
    bool reducing = false;
    KRErr status = KRNoErr;
};

// Keeps the rectangles it is asked to repaint.
class InvalidationPart : public TImagePart {
public:
    void InvalidateRect(const TKRRect& rect) override { invalidated.push_back(rect); }
    std::vector<TKRRect> invalidated;
};

class ImagePart : public testing::Test {
protected:
    void SetUp() override
    {
        TKRColorTransform::Create(transform);
        transform->SetGamma(1.0f);
        KRSetDefaultDisplayTransform(transform);
        TImagePart::Create(part);
    }
    void TearDown() override
    {
        // The part goes first, while the transform it may draw with is still installed; the
        // globals are then cleared so that nothing leaks into the next test.
        part = nullptr;
        KRSetImageResampler(nullptr);
        KRSetDefaultDisplayTransform(nullptr);
    }
    // An image of the mode (1 RGB, 17 RGBA) whose channels' samples the function gives.
    TKRCountedPtr<TKRImage> Image(int32_t width, int32_t height, int32_t mode,
                                  const std::function<int16_t(int, int32_t)>& sample)
    {
        TKRCountedPtr<TKRImage> image;
        TKRImage::Create(image);
        image->Layout(0, 0, width, height, Format16(), mode, nullptr, store.client);
        const int channels = mode == 17 ? 4 : 3;
        for (int c = 0; c < channels; ++c) {
            TKRCountedPtr<IKRImageChannel> channel;
            EXPECT_EQ(image->GetChannel(uint32_t(c), &channel), KRNoErr);
            // ASSERT cannot be used in a function that returns a value, so the failure is noted
            // and the null channel skipped. The sample depends on x alone, which makes vertical
            // bars.
            if (channel)
                WriteSamples(channel, TKRRect(0, 0, width, height),
                             [&](int32_t x, int32_t) { return sample(c, x); });
        }
        return image;
    }
    // Four bars of 25 pixels: red, green, blue, white.
    static int16_t Bar(int c, int32_t x)
    {
        // Pixel 30 lies in bar 1, so channel 1 gets 16384 and the others 0: green. Bar 3 is full
        // in the three channels. From x = 100 on no bar matches and the result is black.
        const int bar = x / 25;
        return (bar == 3 || bar == c) ? kFull : 0;
    }
    // What the transform makes of one colour.
    uint32_t Converted(int16_t red, int16_t green, int16_t blue)
    {
        // One pixel is put through the fixture's transform as three 1 x 1 planes of 16 bits, with
        // 2-byte rows, into a 32-bit pixel on the stack.
        int16_t planes[3] = {red, green, blue};
        TKRColorBlockSource block;
        block.format = KRBlockFormatPlanes16;
        for (int c = 0; c < 3; ++c) {
            TKRPixelBufferInfo& p = block.planes[c];
            p.base = &planes[c];
            p.rowBytes = 2;
            p.rowStep = 2;
            p.width = 1;
            p.height = 1;
            p.depth = 16;
            p.topDown = 1;
            p.valid = 1;
        }
        uint32_t pixel = 0;
        TKRPixelBufferInfo out = {};
        out.base = &pixel;
        out.rowBytes = 4;
        out.rowStep = 4;
        out.width = 1;
        out.height = 1;
        out.depth = 32;
        out.topDown = 1;
        out.valid = 1;
        EXPECT_EQ(transform->ConvertBlock(block, out, TKRRect(0, 0, 1, 1)), KRNoErr);
        return pixel;
    }

    TestStore store;
    TKRCountedPtr<TKRColorTransform> transform;
    TKRCountedPtr<TImagePart> part;
};

TEST_F(ImagePart, WithoutAnImageTheCheckerboardFillsExactlyTheUpdate)
{
    Target target(60, 50);
    // The origin shifts the part's (0, 0) to offscreen pixel (5, 3), so the loops subtract it to
    // get local coordinates.
    target.context->SetOrigin(TKRPoint(5, 3));
    part->SetBounds(TKRRect(0, 0, 50, 40), false, false);
    const TKRRect update(2, 4, 37, 33);
    part->DrawContent(target.context, update);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const int32_t lx = x - 5, ly = y - 3;
            const bool inside = update.Contains(TKRPoint(lx, ly));
            // Shifting by 2 and testing for 4 picks the 16s bit of the coordinate, so squares are
            // 16 pixels wide. In the top row of squares lx = 16 gives 4 and is grey, and lx = 32
            // gives 8 and is white again.
            const uint32_t want = !inside ? kMarker
                                          : ((((lx >> 2) ^ (ly >> 2)) & 4) ? KRCheckerboardGrey
                                                                           : KRCheckerboardWhite);
            ASSERT_EQ(target.offscreen.Pixel32(x, y), want) << x << "," << y;
        }
    // White at the local origin, a square further on grey.
    part->DrawContent(target.context, TKRRect(0, 0, 40, 40));
    EXPECT_EQ(target.offscreen.Pixel32(5, 3), KRCheckerboardWhite);
    EXPECT_EQ(target.offscreen.Pixel32(5 + 16, 3), KRCheckerboardGrey);
    // A context without a target offscreen gets nothing drawn, and nothing fails.
    TKRCountedPtr<KRRecordingContext> bare;
    *bare.GetCell() = new KRRecordingContext;
    part->DrawContent(bare, TKRRect(0, 0, 40, 40));
    for (const std::string& call : bare->Calls())
        EXPECT_EQ(call.find("Draw"), std::string::npos) << call;
}

TEST_F(ImagePart, ColourBarsAreDrawnStraightFromTheImageCentredInTheWiderPart)
{
    TKRCountedPtr<TKRImage> bars = Image(100, 20, 1, Bar);
    // Must come before SetImage, or the part would take the image's 100 x 20 and there would be
    // nothing to centre.
    part->SetKeepSize(true);
    part->SetBounds(TKRRect(0, 0, 151, 40), false, false);
    part->SetImage(bars, false, nullptr);
    EXPECT_TRUE(part->IsDirect());
    const uint32_t colours[4] = {Converted(kFull, 0, 0), Converted(0, kFull, 0),
                                 Converted(0, 0, kFull), Converted(kFull, kFull, kFull)};
    EXPECT_EQ(colours[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(colours[3] & 0xFFFFFF, 0xFFFFFFu);
    // The whole part, then only its right half: the tiles under a partial update are
    // drawn where the image stands.
    for (const TKRRect update : {TKRRect(0, 0, 151, 40), TKRRect(75, 0, 151, 40)}) {
        SCOPED_TRACE(update.left);
        // A new target per update brings back the marker, so pixels of the full drawing cannot
        // pass for those of the partial one.
        Target target(151, 40);
        part->DrawContent(target.context, update);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 151; ++x) {
                // (151 - 100) / 2 is cut to 25 and (40 - 20) / 2 is 10, so the image covers
                // columns 25 to 124 and rows 10 to 29.
                const bool onImage = x >= 25 && x < 125 && y >= 10 && y < 30;
                const bool drawn = onImage && update.Contains(TKRPoint(x, y));
                const uint32_t want = drawn ? colours[(x - 25) / 25] : kMarker;
                ASSERT_EQ(target.offscreen.Pixel32(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(ImagePart, AnRGBAImageGoesThroughThePixelConversionService)
{
    // Opaque bars but a half-transparent last one.
    TKRCountedPtr<TKRImage> image = Image(100, 20, 17, [](int c, int32_t x) {
        return c == 3 ? int16_t(x < 75 ? kFull : kFull / 2) : Bar(c, x);
    });
    part->UseDefaultTransform();
    part->SetImage(image, false, nullptr);
    TKRPoint size;
    part->GetSize(size);
    EXPECT_EQ(size, TKRPoint(100, 20)) << "the part takes the shown image's size";
    Target target(100, 20);
    part->DrawContent(target.context, TKRRect(0, 0, 100, 20));
    // One column from each opaque bar. The expected pixel comes from handing the service four
    // single samples as 1 x 1 tiles, to compare with what the part drew.
    for (int32_t x : {0, 30, 60}) {
        int16_t red = Bar(0, x), green = Bar(1, x), blue = Bar(2, x), alpha = kFull;
        TKRTileHandle planes[4] = {{TKRRect(), &red, 2, nullptr},
                                   {TKRRect(), &green, 2, nullptr},
                                   {TKRRect(), &blue, 2, nullptr},
                                   {TKRRect(), &alpha, 2, nullptr}};
        TKRTileHandle* tiles[4] = {&planes[0], &planes[1], &planes[2], &planes[3]};
        uint32_t pixel = 0;
        TKRPixelBufferInfo out = {};
        out.base = &pixel;
        out.rowBytes = 4;
        out.rowStep = 4;
        out.width = 1;
        out.height = 1;
        out.depth = 32;
        out.topDown = 1;
        out.valid = 1;
        ASSERT_EQ(KRGetPixelConversionService()->RGBAToPixels(tiles, 16, TKRRect(0, 0, 1, 1), out),
                  KRNoErr);
        EXPECT_EQ(target.offscreen.Pixel32(x, 10), pixel) << x;
    }
    // The half-transparent bar reached the target blended, not as the marker.
    EXPECT_NE(target.offscreen.Pixel32(90, 10), kMarker);
}

TEST_F(ImagePart, TheFitScaleAsksTheResamplerAndThePartTakesTheShownSize)
{
    RecordingResampler resampler(store.client);
    KRSetImageResampler(&resampler);
    TKRCountedPtr<TKRImage> wide = Image(200, 100, 1, Bar);
    const TKRRect box(0, 0, 100, 100);
    part->UseDefaultTransform();
    part->SetImage(wide, true, &box);
    // The smaller of 100 / 200 and 100 / 100 wins, so the whole image fits the box and becomes 100
    // x 50.
    EXPECT_FLOAT_EQ(part->GetScale(), 0.5f);
    EXPECT_EQ(resampler.source, TKRRect(0, 0, 200, 100));
    EXPECT_EQ(resampler.destination, TKRRect(0, 0, 100, 50));
    EXPECT_EQ(resampler.mode, 1) << "the reducing mode";
    EXPECT_TRUE(resampler.reducing);
    EXPECT_FALSE(part->IsDirect());
    TKRPoint size;
    part->GetSize(size);
    EXPECT_EQ(size, TKRPoint(100, 50));

    // Kept size: the part stays as it was; a failing resampler shows nothing.
    TImagePart::Create(part);
    part->SetKeepSize(true);
    part->SetBounds(TKRRect(0, 0, 30, 30), false, false);
    part->UseDefaultTransform();
    resampler.status = KRErrNotImplemented;
    const TKRRect big(0, 0, 400, 400);
    part->SetImage(wide, true, &big);
    // 400 / 200 = 2 is taken rather than 400 / 100 = 4. The scale is reported even though the
    // resampler failed; it is the shown image that is missing.
    EXPECT_FLOAT_EQ(part->GetScale(), 2.0f);
    EXPECT_EQ(resampler.mode, 0) << "the enlarging mode";
    EXPECT_FALSE(resampler.reducing);
    EXPECT_EQ(part->GetShownImage(), nullptr);
    part->GetSize(size);
    EXPECT_EQ(size, TKRPoint(30, 30));
}

TEST_F(ImagePart, AContentChangeRepaintsItsRectangleOrTheWholePartAndAttributesNothing)
{
    TKRCountedPtr<InvalidationPart> watched;
    TKRCountedPtrOut<InvalidationPart>(&watched).AdoptNew(new InvalidationPart);
    // The part is 60 x 40 but does not stand at the origin; the whole-part repaint is expected as
    // (0, 0, 60, 40), in its own coordinates.
    watched->SetBounds(TKRRect(10, 10, 70, 50), false, false);
    TKRCountedPtr<TKRChangeRecord> record;
    TKRChangeRecord::Create(record, TKRRect(3, 4, 9, 12), nullptr, 1);
    // A content change without a record repaints the part as a whole, and with one just the
    // record's rectangle. Bounds and visibility changes ask for no repaint; the bounds case shows
    // that a record makes no difference there.
    struct {
        uint32_t kind;
        IKRUnknown* data;
        std::vector<TKRRect> repainted;
    } const cases[] = {
        {KRChangeContent, nullptr, {TKRRect(0, 0, 60, 40)}},
        {KRChangeContent, static_cast<IKRChangeRecord*>(record.Get()), {TKRRect(3, 4, 9, 12)}},
        {KRChangeBounds, static_cast<IKRChangeRecord*>(record.Get()), {}},
        {KRChangeVisible, nullptr, {}},
    };
    for (const auto& c : cases) {
        watched->invalidated.clear();
        watched->ChannelChanged(nullptr, c.kind, c.data);
        EXPECT_EQ(watched->invalidated, c.repainted) << c.kind;
    }
}

TEST_F(ImagePart, ItAnswersTheViewAndReadsItsLeafRecord)
{
    TKRCountedPtr<IKRImageView> view;
    EXPECT_EQ(part->QueryInterface(IID_IKRImageView, &view), KRNoErr);
    ASSERT_NE(view, nullptr);
    TKRCountedPtr<TKRImage> bars = Image(100, 20, 1, Bar);
    view->SetImage(bars, false, nullptr);
    EXPECT_EQ(part->GetImage(), bars.Get());
    EXPECT_EQ(part->GetTargetMode(), 2);
    EXPECT_STREQ(part->GetClassName(), "TImagePart");
    // Clearing the image must drop the shown one too, or the part would go on drawing it.
    view->SetImage(nullptr, false, nullptr);
    EXPECT_EQ(part->GetImage(), nullptr);
    EXPECT_EQ(part->GetShownImage(), nullptr);
}

TEST_F(ImagePart, AnImageOfScreenPixelsIsShownAsItIs)
{
    TKRCountedPtr<TKRImage> pixels;
    TKRImage::Create(pixels);
    pixels->Layout(0, 0, 30, 10, TKRTileFormat::Make(7, 7, 32), 1, nullptr, store.client);
    TKRCountedPtr<IKRImageChannel> channel;
    ASSERT_EQ(pixels->GetChannel(0, &channel), KRNoErr);
    TKRChannelData data;
    ASSERT_GE(channel->LockRect(TKRRect(0, 0, 30, 10), KRLockRectWrite | KRLockRectCopy, data), 0);
    // rowBytes counts bytes, so the row is found on a byte pointer before the cast to 32-bit
    // pixels. The largest parts, 29 x 8 = 232 and 9 x 20 = 180, stay within their bytes.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 30; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.data) + data.rowBytes * y)[x] =
                0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 20);
    ASSERT_EQ(channel->CommitRect(data, true), KRNoErr);
    // No transform is needed for pixels.
    part->SetImage(pixels, false, nullptr);
    // The shown image is the very object that was set, so no converted copy was made.
    EXPECT_EQ(part->GetShownImage(), pixels.Get());
    EXPECT_FALSE(part->IsDirect());
    Target target(30, 10);
    part->DrawContent(target.context, TKRRect(0, 0, 30, 10));
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(target.offscreen.Pixel32(x, y),
                      0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 20))
                << x << "," << y;
}

} // namespace imageparttest
