// The desktop window on the screen: options 0x7 (gradient over a tiled image, edge
// strips, dimming), windoids in the document, floating and dialog layers, and the
// dialog as the modal part. Everything below the dialog layer lies under a veil that
// halves its pixels; the dialog does not. A picture of the screen is kept under the
// build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "core/KFCode.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace kfdesktopscreentest {

using namespace kfscreen;

constexpr uint32_t kDocumentColour = 0x2060C0;
constexpr uint32_t kFloatingColour = 0x40C040;
constexpr uint32_t kDialogColour = 0xC02020;
const TKRRect kDesktopOnScreen(40, 40, 680, 520);

// A shown windoid of the kind at the desktop rectangle, filled with the colour.
TKRCountedPtr<TKFWindoidPart> ColourWindoid(TKFDesktopWindow* desktop, int32_t kind,
                                            const TKRRect& bounds, uint32_t rgb)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, kind);
    TKRCountedPtr<ColourPart> fill;
    TKRCountedPtrOut<ColourPart>(&fill).AdoptNew(new ColourPart(rgb));
    fill->SetBounds(TKRRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top), false,
                    false);
    windoid->AddChild(fill);
    desktop->AddWindoid(kind, windoid);
    windoid->SetShown(true, true);
    return windoid;
}

TEST(DesktopOnScreen, AModalDialogVeilsTheLayersBelowIt)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    KFAddDesktopArtwork(b);
    TKRResourceFile* file = KROpenResourceImage(tmp / "desktop.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    TKFDesktopWindow::Create(KRNewPlatformWindow(info), desktop, 0x7);
    ASSERT_TRUE(desktop);
    auto document =
        ColourWindoid(desktop, KFWindoidKindDocument, TKRRect(20, 20, 260, 200), kDocumentColour);
    auto floating =
        ColourWindoid(desktop, KFWindoidKindFloating, TKRRect(300, 40, 440, 160), kFloatingColour);
    auto dialog =
        ColourWindoid(desktop, KFWindoidKindDialog, TKRRect(180, 220, 420, 360), kDialogColour);
    desktop->SetModalDialogoid(dialog);
    desktop->Show(true, true);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\desktop-modal.bmp", screen));

    TKRRect client;
    desktop->GetClientRect(client);
    auto at = [&](int32_t x, int32_t y) { return KRScreenPixel(client.left + x, client.top + y); };
    uint32_t pixel = at(60, 60);
    EXPECT_TRUE(NearScaled(pixel, kDocumentColour, 0.5)) << "document: " << std::hex << pixel;
    pixel = at(360, 100);
    EXPECT_TRUE(NearScaled(pixel, kFloatingColour, 0.5)) << "floating: " << std::hex << pixel;
    pixel = at(300, 300);
    EXPECT_TRUE(NearScaled(pixel, kDialogColour, 1.0)) << "dialog: " << std::hex << pixel;
    pixel = at(5, 300);
    const uint32_t strip = KFDesktopArtwork().stripLevel * 0x010101u;
    EXPECT_TRUE(NearScaled(pixel, strip, 0.5)) << "left strip: " << std::hex << pixel;

    desktop->LeaveModalState();
    desktop->Close();
    document = floating = dialog = nullptr;
    desktop = nullptr;
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfdesktopscreentest
