// The component tree explorer on the screen: a canvas of two layers in the tree pane,
// the first layer selected, and in the area its header with the large preview, its own
// interface and its fill and mask slots as rows, in a floating windoid over a desktop
// made as a program makes it. A picture of the screen is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "QMComponentExplorerScene.h"
#include "support/KFDesktopScreen.h"
#include "support/KFTestDesktop.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

using namespace kfscreen;

constexpr uint32_t kGround = 0xF0EEE8;
const TKRRect kDesktopOnScreen(20, 20, 780, 700);

void PumpFor(TKFDesktopWindow* desktop)
{
    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
}

TEST(ComponentExplorerOnScreen, ASelectedLayerWithItsInterfaceAndSlotRows)
{
    QMComponentExplorerScene scene;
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
    panelInfo.bounds = TKRRect(40, 30, 40 + 580, 30 + 420);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
    ground->SetBounds(TKRRect(0, 0, 580, 420), false, false);
    panel->AddContentPart(ground, false);

    scene.Fill(panel.Get());
    panel->RefreshKind();
    panel->Show(true, false);
    ASSERT_NE(desktop->GetPlatformWindowPtr()->GetNativeHandle(), nullptr);

    // The first drawing asks for the previews, the worker makes them, the second shows
    // them.
    PumpFor(desktop.Get());
    scene.RunPreviews();
    PumpFor(desktop.Get());
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\componentexplorer.bmp", screen));

    EXPECT_EQ(scene.AreaRowCount(), 2) << "the fill and the mask slot";
    EXPECT_FALSE(scene.InterfaceOnScreen().IsEmpty()) << "the layer's own interface";
    EXPECT_EQ(scene.FilledSlotInterfaces(), 1) << "the solid colour's interface in its row";
    const TKRRect preview = scene.LargePreviewOnScreen();
    const uint32_t pixel =
        KRScreenPixel((preview.left + preview.right) / 2, (preview.top + preview.bottom) / 2);
    EXPECT_TRUE(KRNearColor(pixel, scene.LayerColour(), 12))
        << "the renderer's large preview: " << std::hex << pixel;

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
