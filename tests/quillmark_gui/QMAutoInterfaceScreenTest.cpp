// The automatic interface on the screen: a component whose class brings no interface,
// shown with the controls built from its parameter map (text, integer and real fields,
// a check box, a colour, a gradient, two vectors, a chooser and a list of choosers) in
// a floating windoid over a desktop made as a program makes it. A picture of the screen
// is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "QMAutoInterfaceScene.h"
#include "support/KFDesktopScreen.h"
#include "support/KFTestDesktop.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

using namespace kfscreen;

constexpr uint32_t kGround = 0xF0EEE8;
const TKRRect kDesktopOnScreen(20, 20, 780, 700);

TEST(AutomaticInterfaceOnScreen, EveryControlKindOfAParameterMap)
{
    QMAutoInterfaceScene scene;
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
    panelInfo.bounds = TKRRect(40, 30, 40 + 420, 30 + 600);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
    ground->SetBounds(TKRRect(0, 0, 420, 600), false, false);
    panel->AddContentPart(ground, false);

    EXPECT_TRUE(scene.Fill(panel.Get()));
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
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\automatic-interface.bmp", screen));

    EXPECT_EQ(scene.CountControls(), 10);
    // The integer field is drawn where it stands, not in the ground's colour.
    const TKRRect field = scene.CountFieldOnScreen();
    const uint32_t pixel = KRScreenPixel(field.left + 3, (field.top + field.bottom) / 2);
    EXPECT_FALSE(NearScaled(pixel, kGround, 1.0)) << std::hex << pixel;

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
