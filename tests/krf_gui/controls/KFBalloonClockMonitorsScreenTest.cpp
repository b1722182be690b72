// Balloons, a clock, a monitor chooser and a text pop-up whose menu is open, in a
// floating windoid over a desktop made as a program makes it: balloons titled, with
// room for a check box and disabled; the clock on a dark strip; the chooser showing two
// monitors of the test's; and the pop-up's popped part standing in the desktop's top
// layer in the pop-up's place, the menu over it. A picture of the screen is kept under
// the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <algorithm>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "controls/KFBalloonPart.h"
#include "controls/KFClockPart.h"
#include "controls/KFMonitorChooserPart.h"
#include "controls/KFPoppedPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "parts/KFLayerPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFMenuArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFTextPopupResources.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace kfballoonclockmonitorsscreentest {

using namespace kfscreen;

constexpr uint32_t kGround = 0xF0EEE8;
constexpr uint32_t kStrip = 0x305070;
const TKRRect kDesktopOnScreen(40, 40, 680, 520);

uint32_t Of(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

TKRRect OnScreen(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

uint32_t Brightness(uint32_t pixel)
{
    return Channel(pixel, 0) + Channel(pixel, 8) + Channel(pixel, 16);
}

class BalloonsOnScreen : public ApplicationTest {};

TEST_F(BalloonsOnScreen, BalloonsAClockTwoMonitorsAndAPoppedPopup)
{
    ResourceFileBuilder b;
    KFAddDesktopArtwork(b);
    KFAddMenuArtwork(b);
    kfpopup::AddPopupResources(b);
    OpenResources(b);
    const int32_t width = GetSystemMetrics(SM_CXSCREEN);
    const int32_t height = GetSystemMetrics(SM_CYSCREEN);
    // Two monitors: the left three fifths of the screen, and a lower, smaller one.
    KFScopedMonitors monitors{TKRRect(0, 0, width * 3 / 5, height),
                              TKRRect(width * 3 / 5, height / 5, width, height * 4 / 5)};

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    TKRWindowInfo panelInfo;
    panelInfo.bounds = TKRRect(40, 60, 450, 330);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
    ground->SetBounds(TKRRect(0, 0, 410, 270), false, false);
    panel->AddContentPart(ground, false);

    auto balloon = [&](const TKRRect& bounds, const char* title, bool checkBox) {
        TKRCountedPtr<TKFBalloonPart> part;
        TKFBalloonPart::Create(part);
        part->SetBounds(bounds, false, false);
        part->SetTitle(TKRString63(title));
        part->SetCheckBoxIndent(checkBox);
        panel->AddContentPart(part, false);
        return part;
    };
    auto titled = balloon(TKRRect(10, 10, 190, 90), "Group", false);
    auto checked = balloon(TKRRect(200, 10, 400, 90), "Options", true);
    auto disabled = balloon(TKRRect(10, 100, 190, 180), "Disabled", false);
    disabled->SetEnabled(false);
    auto untitled = balloon(TKRRect(10, 190, 190, 220), "", false);

    TKRCountedPtr<ColourPart> strip;
    TKRCountedPtrOut<ColourPart>(&strip).AdoptNew(new ColourPart(kStrip));
    strip->SetBounds(TKRRect(200, 100, 400, 140), false, false);
    panel->AddContentPart(strip, false);
    TKRCountedPtr<TKFClockPart> clock;
    TKFClockPart::Create(clock);
    clock->SetBounds(TKRRect(250, 108, 350, 132), false, false);
    panel->AddContentPart(clock, false);

    TKRCountedPtr<TKFMonitorChooserPart> chooser;
    TKFMonitorChooserPart::Create(chooser);
    chooser->SetBounds(TKRRect(200, 150, 320, 210), false, false);
    panel->AddContentPart(chooser, false);

    TKRCountedPtr<TKFTextPopupPart> popup;
    TKFTextPopupPart::Create(popup);
    popup->SetBounds(TKRRect(200, 230, 400, 254), false, false);
    popup->SetTitle(TKRString63("Open:"));
    popup->SetMenuID(kfpopup::kColoursMenu);
    popup->SetSelectedItem(kfpopup::kGreenAt, false);
    panel->AddContentPart(popup, false);
    panel->RefreshKind();
    panel->Show(true, true);

    TKFFlagPair result;
    popup->DispatchMouseDown(result, TKRPoint(150, 12), nullptr);
    ASSERT_TRUE(result.IsHandled());
    app->DropQueued();
    TKFPoppedPart* popped = popup->GetPoppedPart();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped->GetParentLeafPtr(), desktop->GetLayer(KFLayerMenu));
    EXPECT_FALSE(popup->IsShown());

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    const RECT screen = {0, 0, width, height};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\balloons-clock-monitors.bmp", screen));

    // The balloons' dark edge: on the untitled one's top, 8 down on a titled one's left.
    const uint32_t dark = Of(KFSchemeColor(KFCode("BkCl")));
    TKRRect r = OnScreen(untitled);
    uint32_t pixel = KRScreenPixel(r.left + 40, r.top);
    EXPECT_TRUE(NearScaled(pixel, dark, 1.0)) << "untitled top: " << std::hex << pixel;
    r = OnScreen(titled);
    pixel = KRScreenPixel(r.left, r.top + 30);
    EXPECT_TRUE(NearScaled(pixel, dark, 1.0)) << "titled left: " << std::hex << pixel;
    pixel = KRScreenPixel(r.left + 4, r.top);
    EXPECT_TRUE(NearScaled(pixel, kGround, 1.0))
        << "above a titled top edge: " << std::hex << pixel;
    // The chooser's first monitor selected, in the scheme's 'BkCl', below its bar.
    r = OnScreen(chooser);
    pixel = KRScreenPixel(r.left + 10, r.top + 20);
    EXPECT_TRUE(NearScaled(pixel, Of(KFSchemeColor(KFCode("BkCl"))), 1.0))
        << "selected monitor: " << std::hex << pixel;
    // The clock: white text brighter than the strip, its halo darker.
    r = OnScreen(clock);
    uint32_t brightest = 0, darkest = 3 * 255;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t level = Brightness(KRScreenPixel(x, y));
            brightest = std::max(brightest, level);
            darkest = std::min(darkest, level);
        }
    EXPECT_GT(brightest, Brightness(kStrip) + 150) << "the time";
    EXPECT_LT(darkest, Brightness(kStrip)) << "its halo";
    // The pop-up's face, drawn by its popped part, at the left of its menu area, clear
    // of the item's text and of the menu that opened 10 pixels in.
    TKRRect title, menu;
    popup->GetRects(title, menu);
    r = OnScreen(popped);
    pixel = KRScreenPixel(r.left + menu.left + 3, r.bottom - 2);
    EXPECT_TRUE(NearScaled(pixel, kfpopup::kFaceNormal.Pixel(), 1.0))
        << "popped face: " << std::hex << pixel;
    (void)checked;

    desktop->GetMenuLayerPtr()->CloseMenusExcept(nullptr);
    EXPECT_EQ(popup->GetPoppedPart(), nullptr);
    EXPECT_TRUE(popup->IsShown());
    panel->Close();
    panel = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfballoonclockmonitorsscreentest
