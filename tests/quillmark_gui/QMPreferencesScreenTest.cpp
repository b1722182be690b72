// The preferences dialog on the screen, showing a colour page: the category pop-up, and a
// page with a row of eight swatches of the scheme's colours, over a desktop made as a
// program makes it. The dialog and its page are the test's own; the program's data gives
// the buttons' titles. A picture of the screen is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KRColorScheme.h"
#include "KREventLoop.h"
#include "KRFile.h"
#include "KRGlobals.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "QMPreferencesScreenDialog.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"

namespace {

using namespace kfscreen;

const TKRRect kDesktopOnScreen(20, 20, 780, 580);

class PreferencesOnScreen : public ApplicationTest {
protected:
    KFScopedEditorBuild editor{true};
};

TEST_F(PreferencesOnScreen, TheDialogShowsAColourPage)
{
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    path->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile data(path, false, false);
    ASSERT_EQ(data.GetOpenError(), KRNoErr) << QM_DATA_FILE;
    ResourceFileBuilder b;
    KFAddDesktopArtwork(b);
    QMAddPreferencesScreenResources(b);
    OpenResources(b);
    KFScopedMonitors monitors{
        TKRRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    QMShownPreferences shown;
    ASSERT_TRUE(shown.Open(*app));

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\preferences-colours.bmp", screen));

    // Each swatch shows its role's colour in its middle.
    TKFLeafPart* swatches = shown.Swatches();
    TKRRect r;
    swatches->GetLocalBounds(r);
    swatches->LocalToScreenRect(r);
    for (int32_t i = 0; i < QMScreenSwatches; ++i) {
        const TKRColorRGB16& role = g_KRColorScheme.GetRoleColor(QMScreenFirstRole + i);
        const uint32_t expected =
            (uint32_t(role.red >> 8) << 16) | (uint32_t(role.green >> 8) << 8) | (role.blue >> 8);
        const uint32_t pixel = KRScreenPixel(
            r.left + QMScreenSwatchWidth * i + QMScreenSwatchWidth / 2, (r.top + r.bottom) / 2);
        EXPECT_TRUE(NearScaled(pixel, expected, 1.0)) << i << ": " << std::hex << pixel;
    }
    // The three pixels past the last swatch are not the last swatch's colour.
    const TKRColorRGB16& last =
        g_KRColorScheme.GetRoleColor(QMScreenFirstRole + QMScreenSwatches - 1);
    const uint32_t lastColour =
        (uint32_t(last.red >> 8) << 16) | (uint32_t(last.green >> 8) << 8) | (last.blue >> 8);
    EXPECT_FALSE(NearScaled(KRScreenPixel(r.right - 2, (r.top + r.bottom) / 2), lastColour, 1.0));

    shown.Close();
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
