// The image part drawing a 2048 x 2048 RGB image straight from its samples through a
// gamma 1.0 display transform, beside the same pixels drawn from one 32-bit offscreen
// (TKROffscreen::DrawInContext), both into a Windows context on a 32-bit offscreen; one
// run each. Aim: within 3 times.
#include <cstdio>
#include <cstring>
#include <memory>

#include "KRBenchTiming.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "KRThreadLocal.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImagePart.h"

namespace {

// Fills a three-channel image with computed samples, has a TImagePart draw it once into the target
// offscreen's context, then draws a second offscreen through that same context. The second drawing
// gets its pixels from the first: the target's rows are copied across between the two timings, so
// the part has to run first. Each time covers the draw call alone. A missing object, a part that
// took another path or a missing pixel map ends the run with exit code 1.
constexpr int32_t kSide = 2048;

// Returns a null pointer when a channel is missing or its lock fails; main tests for that together
// with the offscreens and the context.
TKRCountedPtr<TKRImage> MakeImage()
{
    TKRCountedPtr<TKRImage> image;
    TKRImage::Create(image);
    image->Layout(0, 0, kSide, kSide, TKRTileFormat::Make(7, 7, 16), 1, nullptr, nullptr);
    for (uint32_t c = 0; c < 3; ++c) {
        TKRCountedPtr<IKRImageChannel> channel;
        image->GetChannel(c, &channel);
        TKRChannelData data;
        if (!channel || channel->LockRect(TKRRect(0, 0, kSide, kSide),
                                          KRLockRectWrite | KRLockRectCopy, data) < 0)
            return TKRCountedPtr<TKRImage>();
        for (int32_t y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<int16_t*>(static_cast<uint8_t*>(data.data) +
                                                   static_cast<ptrdiff_t>(data.rowBytes) * y);
            // The mask keeps samples within 0 to 16383, and each channel has its own slopes. In
            // channel 2 at y = 0, x = 682 gives 682 * 3 * 8 = 16368, while x = 683 gives 16392,
            // which wraps to 8.
            for (int32_t x = 0; x < kSide; ++x)
                row[x] = static_cast<int16_t>(((x * (c + 1) + y * (3 - c)) * 8) & 0x3FFF);
        }
        channel->CommitRect(data, true);
    }
    return image;
}

} // namespace

int main()
{
    KRInitPlatform();
    KRInitMultiprocessing(false);
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    transform->SetGamma(1.0f);
    KRSetDefaultDisplayTransform(transform);
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> target(platform.newOffscreen(kSide, kSide, 32, 0, 0, true, true));
    std::unique_ptr<TKROffscreen> source(platform.newOffscreen(kSide, kSide, 32, 0, 0, true, true));
    TKRCountedPtr<TKRGraphicContext> context;
    if (target)
        KRMakeGraphicContext(target.get(), &context);
    TKRCountedPtr<TKRImage> image = MakeImage();
    if (!target || !source || !context || !image) {
        std::printf("no offscreens, context or image\n");
        return 1;
    }
    const TKRRect whole(0, 0, kSide, kSide);
    double part = 0, offscreen = 0;
    {
        TKRCountedPtr<TImagePart> shown;
        TImagePart::Create(shown);
        shown->SetKeepSize(true);
        shown->SetBounds(whole, false, false);
        shown->UseDefaultTransform();
        shown->SetImage(image, false, nullptr);
        const double start = krbench::Now();
        shown->DrawContent(context, whole);
        part = krbench::Now() - start;
        // Can only be asked once the part has drawn; a time from another path would not be the
        // figure printed below.
        if (!shown->IsDirect()) {
            std::printf("the part did not draw straight from the image\n");
            return 1;
        }
    }
    // The same pixels, taken from what the part drew.
    const TKRPixelBufferInfo* from = target->GetPixelMapConst();
    const TKRPixelBufferInfo* to = source->GetPixelMapConst();
    if (!from || !to) {
        std::printf("no pixel maps\n");
        return 1;
    }
    // Going through GetPixelAddress32 for each row means the two maps need not share a row stride;
    // one row is 2048 * 4 = 8192 bytes.
    for (int32_t y = 0; y < kSide; ++y)
        std::memcpy(to->GetPixelAddress32(0, y), from->GetPixelAddress32(0, y), size_t(kSide) * 4);
    {
        const double start = krbench::Now();
        source->DrawInContext(context, whole, whole);
        offscreen = krbench::Now() - start;
    }
    std::printf("image part, 2048 x 2048 RGB straight through the transform: %.3f s\n", part);
    std::printf("one 32-bit offscreen of the same pixels, DrawInContext:     %.3f s\n", offscreen);
    const double ratio = offscreen > 0 ? part / offscreen : 0.0;
    std::printf("ratio: %.2f (%s 3)\n", ratio, ratio <= 3.0 ? "within" : "over");
    // Lets go of the context while its target still exists; the offscreens are freed when main
    // returns.
    context = nullptr;
    KRSetDefaultDisplayTransform(nullptr);
    return 0;
}
