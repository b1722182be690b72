// The component tree on the screen: a list of two components with the program's row
// artwork and popup boxes, the first expanded with its interface embedded right of the
// divider, the second marked for a drop, in a floating windoid over a desktop made as a
// program makes it. A picture of the screen is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "QMComponentTreeScene.h"
#include "support/KFDesktopScreen.h"
#include "support/KFTestDesktop.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

using namespace kfscreen;

constexpr uint32_t kGround = 0xF0EEE8;
const TKRRect kDesktopOnScreen(20, 20, 780, 700);

TEST(ComponentTreeOnScreen, RowsAnEmbeddedInterfaceAndADropMark)
{
    QMComponentTreeScene scene;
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
    panelInfo.bounds = TKRRect(40, 30, 40 + 360, 30 + 320);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
    ground->SetBounds(TKRRect(0, 0, 360, 320), false, false);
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
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\componenttree.bmp", screen));

    // The popup boxes are as wide as the program's 'ctpw' says: the divider follows.
    EXPECT_EQ(scene.Divider(), 16 + 10 + 58 + 5 + 120 + 10);
    const TKRRect ui = scene.InterfaceOnScreen();
    ASSERT_FALSE(ui.IsEmpty()) << "the expanded element shows its interface";
    // The replacement mark over the tree's background across the whole row: left of
    // its expander, and on both sides of the divider.
    const TKRRect row = scene.MarkedRowOnScreen();
    const int32_t divider = scene.DividerOnScreen().left;
    for (int32_t x : {row.left + 2, divider - 10, divider + 10}) {
        const uint32_t pixel = KRScreenPixel(x, (row.top + row.bottom) / 2);
        EXPECT_TRUE(KRNearColor(pixel, scene.MarkColour(), 12))
            << x - row.left << ": " << std::hex << pixel << " " << scene.MarkColour();
    }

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
