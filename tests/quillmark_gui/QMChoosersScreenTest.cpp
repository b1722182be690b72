// The component choosers on the screen: an expanded single chooser with its preset
// panel from the program's data and a multiple chooser of two entries, in a floating
// windoid over a desktop made as a program makes it. The desktop, popup, button and
// header artwork is the test's own. A picture of the screen is kept under the build
// folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "QMChoosersScene.h"
#include "support/KFDesktopScreen.h"
#include "support/KFTestDesktop.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

using namespace kfscreen;

constexpr uint32_t kGround = 0xF0EEE8;
// The remove picture's colour in the program's data.
constexpr uint32_t kRemoveColour = 0xAA3C32;
const TKRRect kDesktopOnScreen(20, 20, 780, 700);
constexpr int32_t kPanelWidth = 360;

TEST(ChoosersOnScreen, ASingleChooserWithPresetsAndAMultipleChooserOfTwo)
{
    QMChoosersScene scene;
    scene.Start();
    KFScopedMonitors monitors{
        TKRRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    TKRWindowInfo panelInfo;
    panelInfo.bounds = TKRRect(40, 30, 40 + kPanelWidth, 30 + 400);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
    ground->SetBounds(TKRRect(0, 0, kPanelWidth, 400), false, false);
    panel->AddContentPart(ground, false);

    scene.Fill(panel.Get());
    panel->RefreshKind();
    panel->Show(true, false);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\choosers.bmp", screen));

    EXPECT_EQ(scene.CountSingleComponents(), 1);
    EXPECT_TRUE(scene.PresetPanelShown());
    EXPECT_EQ(scene.CountEntries(), 2);
    // The choosers reach the panel's right edge and stay inside it.
    EXPECT_EQ(scene.RightmostEdge(), kPanelWidth);
    // Each of them, the multiple chooser's entries too: none stops short of it.
    EXPECT_EQ(scene.ShortestReach(), kPanelWidth);
    // The remove picture stands in the multiple chooser's header.
    const TKRRect remove = scene.RemoveAreaOnScreen();
    const uint32_t pixel =
        KRScreenPixel((remove.left + remove.right) / 2, (remove.top + remove.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, kRemoveColour, 1.0)) << std::hex << pixel;

    panel->Close();
    panel = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    scene.Stop();
}

} // namespace
