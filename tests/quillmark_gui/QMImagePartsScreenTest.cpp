// The image library's picture parts on the screen, in a desktop made the way the
// program makes it: colour bars in an image part, an empty image part's checkerboard,
// and a print preview with its page, image and margins. A picture of the screen is
// kept under the build folder.
#include "QMEditorScreenSupport.h"

#include <functional>

#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImagePart.h"
#include "sharedimplementation/LibraryResampler.h"
#include "sharedimplementation/PrintPreviewPart.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindoidPart.h"

using namespace qmscreen;

namespace {

constexpr int16_t kFull = 16384;

// An RGB image of 16-bit channels whose samples the function gives.
TKRCountedPtr<TKRImage> Image(int32_t width, int32_t height,
                              const std::function<int16_t(int, int32_t)>& sample)
{
    TKRCountedPtr<TKRImage> image;
    TKRImage::Create(image);
    image->Layout(0, 0, width, height, TKRTileFormat::Make(6, 6, 16), 1, nullptr, nullptr);
    for (uint32_t c = 0; c < 3; ++c) {
        TKRCountedPtr<IKRImageChannel> channel;
        image->GetChannel(c, &channel);
        TKRChannelData data;
        channel->LockRect(TKRRect(0, 0, width, height), KRLockRectWrite | KRLockRectCopy, data);
        for (int32_t y = 0; y < height; ++y) {
            auto* row =
                reinterpret_cast<int16_t*>(static_cast<uint8_t*>(data.data) + data.rowBytes * y);
            for (int32_t x = 0; x < width; ++x)
                row[x] = sample(int(c), x);
        }
        channel->CommitRect(data, true);
    }
    return image;
}

// Red, green, blue and white bars of 40 pixels.
int16_t Bar(int c, int32_t x)
{
    const int bar = x / 40;
    return (bar == 3 || bar == c) ? kFull : 0;
}

} // namespace

TEST(ImagePartsOnScreen, ColourBarsACheckerboardAndAPrintPreview)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));
    IKRImageResampler* resampler = KRSetImageResampler(KRGetLibraryResampler());

    TKRWindowInfo info;
    info.bounds = TKRRect(60, 60, 60 + 620, 60 + 360);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, info, KFWindoidKindFloating);

    TKRCountedPtr<TImagePart> bars;
    TImagePart::Create(bars);
    bars->SetKeepSize(true);
    bars->SetBounds(TKRRect(10, 10, 10 + 200, 10 + 80), false, false);
    bars->UseDefaultTransform();
    bars->SetImage(Image(160, 60, Bar), false, nullptr);
    panel->AddContentPart(bars, false);

    TKRCountedPtr<TImagePart> empty;
    TImagePart::Create(empty);
    empty->SetBounds(TKRRect(10, 110, 10 + 200, 110 + 120), false, false);
    panel->AddContentPart(empty, false);

    TKRCountedPtr<TPrintPreviewPart> preview;
    TPrintPreviewPart::Create(preview);
    preview->SetBounds(TKRRect(220, 10, 220 + 300, 10 + 340), false, false);
    panel->AddContentPart(preview, false);
    TKRCountedPtr<TImagePart> picture;
    TImagePart::Create(picture);
    picture->SetKeepSize(true);
    picture->UseDefaultTransform();
    preview->SetImagePart(picture);
    preview->SetPage(TKRRect(0, 0, 5100, 6600));
    preview->SetSourceImage(Image(160, 120, Bar));
    preview->SetShowMargins(true);
    preview->SetImageRect(TKRRect(600, 900, 4500, 3825));

    panel->RefreshKind();
    panel->Show(true, false);
    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\image-parts.bmp", screen));

    // The bars stand centred: red from 20 pixels in, white last.
    TKRPoint red(20 + 5, 40), white(20 + 125, 40), outside(5, 40);
    bars->LocalToScreenPoint(red);
    bars->LocalToScreenPoint(white);
    bars->LocalToScreenPoint(outside);
    EXPECT_EQ(KRScreenPixel(red.x, red.y) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(KRScreenPixel(white.x, white.y) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(KRScreenPixel(outside.x, outside.y) & 0xFFFFFF, 0xFF0000u);
    // White, then grey 16 pixels on.
    TKRPoint square(2, 2), next(18, 2);
    empty->LocalToScreenPoint(square);
    empty->LocalToScreenPoint(next);
    EXPECT_EQ(KRScreenPixel(square.x, square.y) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(KRScreenPixel(next.x, next.y) & 0xFFFFFF, 0x808080u);
    // The page is white against the grey around it.
    const TKRRect page = preview->GetPage();
    TKRPoint onPage(page.left + 3, page.bottom - 3), around(page.left - 3, page.bottom - 3);
    preview->LocalToScreenPoint(onPage);
    preview->LocalToScreenPoint(around);
    EXPECT_EQ(KRScreenPixel(onPage.x, onPage.y) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(KRScreenPixel(around.x, around.y) & 0xFFFFFF, 0x808080u);
    // The picture on it, rendered through the resampler: red at its left.
    const TKRRect image = preview->GetImageTrack().rect;
    TKRPoint inImage(image.left + 4, (image.top + image.bottom) / 2);
    preview->LocalToScreenPoint(inImage);
    const uint32_t shown = KRScreenPixel(inImage.x, inImage.y);
    EXPECT_GT(shown >> 16 & 0xFF, 0xC0u) << std::hex << shown;
    EXPECT_LT(shown & 0xFF, 0x40u) << std::hex << shown;

    panel->Close();
    panel = nullptr;
    KRSetImageResampler(resampler);
    KRSetDefaultDisplayTransform(nullptr);
    StopEditorScreen(app, desktop);
}
