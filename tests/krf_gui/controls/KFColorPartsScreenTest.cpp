// Colour parts with and without their arrow, pressed and disabled, gradient parts both
// ways, translucent solid colour parts over stripes and colour gradient buttons in a
// framework window on the screen. A picture of the screen is kept under the build
// folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KREventLoop.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFGradientPart.h"
#include "controls/KFSolidColorPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFColorPartResources.h"
#include "support/KFDesktopScreen.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindow.h"

namespace kfcolorpartsscreentest {

using kfscreen::ColourPart;

constexpr int32_t kWidth = 460;
constexpr int32_t kHeight = 300;
constexpr uint32_t kGround = 0xD8D8D0;
constexpr uint32_t kStripes[2] = {0x202020, 0xF0F0F0};

// A window of 460 x 300 at (120, 120) on the screen.
std::string WindowRecord()
{
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 120,120\r\nPSzT 460,300\r\nCInN 1\r\nWInf {\r\nWndT 2\r\n"
           "Titl \"Colours\"\r\nBnds 120,120,420,580\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

template <class T> TKRCountedPtr<T> Add(TKFNodePart* parent, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetBounds(bounds, false, false);
    parent->AddChild(part);
    return part;
}

TKRClassArray<TKRGradientStop> Stops(std::initializer_list<TKRGradientStop> list)
{
    TKRClassArray<TKRGradientStop> stops;
    for (const TKRGradientStop& s : list)
        stops.Append(s);
    return stops;
}

int Channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

class ColorPartsOnScreen : public ApplicationTest {};

TEST_F(ColorPartsOnScreen, SwatchesGradientsTranslucentFillsAndGradientButtons)
{
    ResourceFileBuilder b;
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    kfcolour::AddArrowImage(b);
    OpenResources(b);

    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* frameWindow = static_cast<TKFWindow*>(made.Get());
    frameWindow->AddChild([] {
        TKRCountedPtr<ColourPart> ground;
        TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
        ground->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
        return TKRCountedPtr<TKFLeafPart>(ground.Get());
    }());

    // Swatches of 90 x 24 at y 10: with the arrow, without, pressed, disabled.
    const TKRColorRGB16 swatch(0x2000, 0x9000, 0xE000);
    TKRCountedPtr<TKFColorPart> colours[4];
    for (int i = 0; i < 4; ++i) {
        colours[i] = Add<TKFColorPart>(frameWindow, TKRRect(10 + 110 * i, 10, 100 + 110 * i, 34));
        colours[i]->SetColor(swatch);
    }
    colours[1]->SetPopupSwatch(false);
    colours[2]->SetPressedLook(true);
    colours[3]->SetEnabled(false);

    // Gradients of 200 x 50 at y 50: red to blue across, a scheme colour to black down.
    Add<TKFGradientPart>(frameWindow, TKRRect(10, 50, 210, 100))
        ->SetGradient(KFFillAttributes(0xFFFF, 0, 0), KFFillAttributes(0, 0, 0xFFFF), 0, 0, false);
    Add<TKFGradientPart>(frameWindow, TKRRect(230, 50, 430, 100))
        ->SetGradient(KFFillAttributes(0, 0, 0, 18), KFFillAttributes(0, 0, 0), 0, 0, true);

    // Stripes of 20 at y 120 under two solid parts: red at half, green at a quarter.
    for (int i = 0; i < 20; ++i) {
        TKRCountedPtr<ColourPart> stripe;
        TKRCountedPtrOut<ColourPart>(&stripe).AdoptNew(new ColourPart(kStripes[i % 2]));
        stripe->SetBounds(TKRRect(10 + 20 * i, 120, 30 + 20 * i, 180), false, false);
        frameWindow->AddChild(stripe);
    }
    TKRCountedPtr<TKFSolidColorPart> half =
        Add<TKFSolidColorPart>(frameWindow, TKRRect(20, 130, 200, 170));
    half->SetFillColor(KFFillAttributes(0xFFFF, 0, 0));
    half->SetTransparency(0.5f);
    TKRCountedPtr<TKFSolidColorPart> quarter =
        Add<TKFSolidColorPart>(frameWindow, TKRRect(230, 130, 400, 170));
    quarter->SetFillColor(KFFillAttributes(0, 0xFFFF, 0));
    quarter->SetTransparency(0.75f);

    // Gradient buttons of 128 x 30 at y 200: four colours, two, none.
    const TKRFloatColor red = {1, 0, 0, 1}, yellow = {1, 1, 0, 1}, blue = {0, 0, 1, 1},
                        black = {0, 0, 0, 1}, white = {1, 1, 1, 1};
    Add<TKFColorGradientPart>(frameWindow, TKRRect(10, 200, 138, 230))
        ->SetGradient(Stops({TKRGradientStop(red, 0.0f), TKRGradientStop(yellow, 0.25f),
                             TKRGradientStop(white, 0.5f), TKRGradientStop(blue, 1.0f)}),
                      false, false);
    Add<TKFColorGradientPart>(frameWindow, TKRRect(160, 200, 288, 230))
        ->SetGradient(Stops({TKRGradientStop(black, 0.0f), TKRGradientStop(white, 1.0f)}), false,
                      false);
    Add<TKFColorGradientPart>(frameWindow, TKRRect(310, 200, 438, 230));
    frameWindow->Show(true, true);

    KFWindowPump pump;
    pump.windows = {frameWindow};
    HWND handle = static_cast<HWND>(frameWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // Drawn as a back buffer would hold it (transparency and images need a context's
    // pixels), then copied onto the window.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(
        platform.newOffscreen(kWidth, kHeight, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        frameWindow->DrawInContext(context, TKRRect(0, 0, kWidth, kHeight));
    }
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, kWidth, kHeight, bufferDC, 0, 0, SRCCOPY);
    buffer->EndDrawing();
    ReleaseDC(handle, windowDC);
    GdiFlush();
    for (int i = 0; i < 10; ++i) {
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pending);
        Sleep(30);
    }

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\colour-parts.bmp", screen));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    auto at = [&](int x, int y) { return KRScreenPixel(origin.x + x, origin.y + y); };
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"the well with an arrow", 40, 22, Pixel(swatch)},
        {"its arrow", 100 - 4, 34 - 3, kfcolour::kArrowColour.Pixel()},
        {"the well without one reaches the edge", 120 + 85, 22, Pixel(swatch)},
        {"the pressed well", 230 + 40, 22, Pixel(swatch)},
        {"the disabled well, filled light", 340 + 40, 22, Pixel(KFSchemeColor(KFCode("BkVL")))},
        {"across: red at the left", 11, 75, 0xFF0000},
        {"across: blue at the right", 208, 75, 0x0000FF},
        {"down: the scheme colour at the top", 330, 50, Pixel(KFSchemeRoleColor(18))},
        {"down: black at the bottom", 330, 99, 0x000000},
        {"a button's first stop", 12, 215, 0xFF0000},
        {"a button's yellow a quarter in", 10 + 32, 215, 0xFFFF00},
        {"a button's white halfway", 10 + 64, 215, 0xFFFFFF},
        {"an empty button shows the window behind", 310 + 64, 215, kGround},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(KRNearColor(at(p.x, p.y), p.colour, 24))
            << p.what << ": " << std::hex << at(p.x, p.y) << " for " << p.colour;
    // The arrowless swatch has no arrow; the disabled and pressed wells keep their size.
    EXPECT_FALSE(KRNearColor(at(120 + 90 - 4, 34 - 3), kfcolour::kArrowColour.Pixel()));
    // Half red over dark and light stripes: red between the stripe and full red, and the
    // stripes still tell apart; a quarter green leaves the stripes nearer themselves.
    const uint32_t overDark = at(25, 150), overLight = at(35, 150);
    EXPECT_NEAR(Channel(overDark, 16), (0x20 + 0xFF) / 2, 12) << std::hex << overDark;
    EXPECT_NEAR(Channel(overLight, 8), 0xF0 / 2, 12) << std::hex << overLight;
    EXPECT_GT(Channel(overLight, 8), Channel(overDark, 8) + 60);
    const uint32_t quarterDark = at(255, 150);
    EXPECT_NEAR(Channel(quarterDark, 8), int(0x20 * 0.75 + 0xFF * 0.25), 12)
        << std::hex << quarterDark;
    EXPECT_TRUE(KRNearColor(at(205, 150), kStripes[1])) << "beside the fills";

    frameWindow->Close();
    made = nullptr;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfcolorpartsscreentest
