// The library's resampler: its tile format, constant pictures staying constant in both
// modes, a ramp kept in order, three listed channels as one colour, the refusals, and
// the image part scaled through it.
#include <gtest/gtest.h>

#include <vector>

#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImagePart.h"
#include "sharedimplementation/LibraryResampler.h"

namespace libraryresamplertest {

using namespace imagetest;

// Sends small pictures of known samples through the resampler that KRGetLibraryResampler returns
// and checks the 32-bit pixels that come back. Grey fills three 16-bit planes in the fixture's
// tile store, First picks the channel to scale, and Pixels flattens a result so that the tests can
// compare whole words or single bytes. A sample of 16384 is the full value here and is expected
// back as byte 255. The last test also replaces the global resampler and default display
// transform, and has to put both back.
constexpr int16_t kFull = 16384;

// Copies channel 0 out as 32-bit words, row after row with no gaps, so the pixel at x, y of a
// picture w wide lies at index x + y * w. Without a channel the expectation fails and the list
// comes back empty.
std::vector<uint32_t> Pixels(IKRImage* image)
{
    TKRRect bounds;
    image->GetBounds(bounds);
    TKRCountedPtr<IKRImageChannel> channel;
    EXPECT_EQ(image->GetChannel(0, &channel), KRNoErr);
    std::vector<uint32_t> pixels;
    if (!channel)
        return pixels;
    TKRChannelData data;
    EXPECT_GE(channel->LockRect(bounds, KRLockRectRead | KRLockRectCopy, data), 0);
    for (int32_t y = 0; y < bounds.bottom - bounds.top; ++y) {
        // Rows are stepped in bytes by rowBytes, not by the width, because locked rows may lie
        // further apart than their pixels need.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.data) +
                                                            data.rowBytes * y);
        pixels.insert(pixels.end(), row, row + (bounds.right - bounds.left));
    }
    // Passing false marks a lock that was only read; WriteSamples passes true after it has changed
    // the samples.
    channel->CommitRect(data, false);
    return pixels;
}

class LibraryResampler : public testing::Test {
protected:
    // A grey image of three 16-bit channels (mode 1) whose samples the function gives.
    TKRCountedPtr<TKRImage> Grey(int32_t width, int32_t height, const SampleAt& sample,
                                 const SampleAt& green = nullptr, const SampleAt& blue = nullptr)
    {
        TKRCountedPtr<TKRImage> image;
        TKRImage::Create(image);
        // The tiles come from the fixture's store, which outlives the images because those are
        // locals of the test bodies.
        image->Layout(0, 0, width, height, Format16(), 1, nullptr, store.client);
        // A plane without a function of its own repeats the first one's samples, which is what
        // makes the picture grey.
        const SampleAt planes[3] = {sample, green ? green : sample, blue ? blue : sample};
        for (uint32_t c = 0; c < 3; ++c) {
            TKRCountedPtr<IKRImageChannel> channel;
            EXPECT_EQ(image->GetChannel(c, &channel), KRNoErr);
            WriteSamples(channel, TKRRect(0, 0, width, height), planes[c]);
        }
        return image;
    }
    // Returns a bare pointer that only keep holds here, so keep has to outlive the call the
    // pointer is passed to.
    static IKRImageChannel* First(IKRImage* image, TKRCountedPtr<IKRImageChannel>& keep)
    {
        image->GetChannel(0, &keep);
        return keep.Get();
    }
    TestStore store;
    TKRLibraryResampler* resampler = KRGetLibraryResampler();
};

TEST_F(LibraryResampler, ConstantPicturesStayConstantInEitherModeAndRampsInOrder)
{
    TKRTileFormat format;
    resampler->GetTileFormat(format);
    EXPECT_EQ(format.bitsPerSample, 32);
    TKRCountedPtr<TKRImage> full = Grey(40, 30, [](int32_t, int32_t) { return kFull; });
    // The ramp ends at 63 * 256 = 16128, just below kFull, so the cast to int16_t loses nothing.
    TKRCountedPtr<TKRImage> ramp = Grey(64, 8, [](int32_t x, int32_t) { return int16_t(x * 256); });
    // Each mode shrinks 40 x 30 to half and then enlarges it to 80 x 45, twice as wide but one and
    // a half times as high, so the two axes also get different scales.
    struct {
        int32_t mode;
        TKRRect destination;
    } const cases[] = {{0, TKRRect(0, 0, 20, 15)},
                       {1, TKRRect(0, 0, 20, 15)},
                       {0, TKRRect(0, 0, 80, 45)},
                       {1, TKRRect(0, 0, 80, 45)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TKRCountedPtr<IKRImageChannel> channel;
        TKRCountedPtr<IKRImage> out;
        ASSERT_EQ(resampler->ResampleChannel(First(full, channel), TKRRect(0, 0, 40, 30),
                                             c.destination, c.mode, 0, c.destination.right < 40,
                                             &out),
                  KRNoErr);
        TKRRect bounds;
        out->GetBounds(bounds);
        EXPECT_EQ(bounds, c.destination);
        for (uint32_t pixel : Pixels(out))
            ASSERT_EQ(pixel, 0xFFFFFFFFu);
        ASSERT_EQ(resampler->ResampleChannel(First(ramp, channel), TKRRect(0, 0, 64, 8),
                                             TKRRect(0, 0, 32, 4), c.mode, 0, true, &out),
                  KRNoErr);
        const std::vector<uint32_t> row = Pixels(out);
        ASSERT_EQ(row.size(), 32u * 4);
        // Only the first of the four rows is compared. Neighbours may be equal, so the check of
        // the last pixel against the first is what rules out a flat result.
        for (size_t x = 1; x < 32; ++x)
            EXPECT_GE(row[x] & 0xFF, row[x - 1] & 0xFF) << x;
        EXPECT_LT(row[0] & 0xFF, row[31] & 0xFF);
    }
}

TEST_F(LibraryResampler, ThreeListedChannelsMakeOneColourAndBadRequestsAreRefused)
{
    TKRCountedPtr<TKRImage> image = Grey(
        10, 10, [](int32_t, int32_t) { return kFull; },
        [](int32_t, int32_t) { return int16_t(kFull / 2); },
        [](int32_t, int32_t) { return int16_t(0); });
    const uint16_t rgb[3] = {0, 1, 2};
    TKRCountedPtr<IKRImage> out;
    ASSERT_EQ(resampler->ResampleChannels(image, rgb, 3, TKRRect(0, 0, 10, 10), TKRRect(0, 0, 5, 5),
                                          1, 2, true, &out),
              KRNoErr);
    // Full, half and zero arrive as the bytes FF, 80 and 00 below a top byte of FF: 8192 of 16384
    // is half, 127.5 of 255, which is expected as 0x80.
    for (uint32_t pixel : Pixels(out))
        ASSERT_EQ(pixel, 0xFFFF8000u);
    TKRCountedPtr<IKRImageChannel> channel;
    // Each row breaks one rule and keeps the rest valid, so a refusal can be put down to that
    // rule: no width, no height, a right edge of 11 on a picture 10 wide, a width of 40000.
    struct {
        const char* what;
        TKRRect source, destination;
    } const refused[] = {
        {"empty source", TKRRect(0, 0, 0, 10), TKRRect(0, 0, 5, 5)},
        {"empty destination", TKRRect(0, 0, 10, 10), TKRRect(0, 0, 5, 0)},
        {"source past the bounds", TKRRect(0, 0, 11, 10), TKRRect(0, 0, 5, 5)},
        {"destination too wide", TKRRect(0, 0, 10, 10), TKRRect(0, 0, 40000, 5)},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(resampler->ResampleChannel(First(image, channel), r.source, r.destination, 0, 0,
                                             false, &out),
                  KRErrBadParameter)
            << r.what;
    }
    // The list is the one accepted above; only the count of 2 makes this request bad.
    EXPECT_EQ(resampler->ResampleChannels(image, rgb, 2, TKRRect(0, 0, 10, 10), TKRRect(0, 0, 5, 5),
                                          0, 0, false, &out),
              KRErrBadParameter);
    // Index 9 has no channel in a picture of three.
    const uint16_t missing[3] = {0, 1, 9};
    EXPECT_EQ(resampler->ResampleChannels(image, missing, 3, TKRRect(0, 0, 10, 10),
                                          TKRRect(0, 0, 5, 5), 0, 0, false, &out),
              KRErrBadParameter);
    EXPECT_EQ(resampler->ResampleChannel(nullptr, TKRRect(0, 0, 10, 10), TKRRect(0, 0, 5, 5), 0, 0,
                                         false, &out),
              KRErrBadParameter);
}

TEST_F(LibraryResampler, TheImagePartShowsAHalvedImageThroughIt)
{
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    transform->SetGamma(1.0f);
    // The default transform and the resampler are both global, so later tests would see these if
    // they were not put back at the end.
    KRSetDefaultDisplayTransform(transform);
    IKRImageResampler* before = KRSetImageResampler(resampler);
    TKRCountedPtr<TKRImage> wide = Grey(200, 100, [](int32_t, int32_t) { return kFull; });
    TKRCountedPtr<TImagePart> part;
    TImagePart::Create(part);
    part->UseDefaultTransform();
    // The box allows 100 / 200 = 0.5 across and 100 / 100 = 1 down; the smaller scale decides,
    // giving 100 x 50.
    const TKRRect box(0, 0, 100, 100);
    part->SetImage(wide, true, &box);
    ASSERT_NE(part->GetShownImage(), nullptr);
    TKRRect bounds;
    part->GetShownImage()->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 100, 50));
    const std::vector<uint32_t> pixels = Pixels(part->GetShownImage());
    ASSERT_EQ(pixels.size(), 100u * 50);
    // The mask drops the top byte, leaving the three colour bytes to compare.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu);
    // Index 99 + 49 * 100 = 4999 is the last of the 5000 pixels, the bottom right corner.
    EXPECT_EQ(pixels[99 + 49 * 100] & 0xFFFFFF, 0xFFFFFFu);
    // The part is let go while the resampler and transform it was set up with are still in place.
    part = nullptr;
    KRSetImageResampler(before);
    KRSetDefaultDisplayTransform(nullptr);
}

} // namespace libraryresamplertest
