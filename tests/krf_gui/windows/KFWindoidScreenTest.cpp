// Windoids on the screen, in a desktop made the way a program makes it: a maximized
// document, a floating panel and a minimized dialogoid. A picture of the screen is
// kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "parts/KFLayerPart.h"
#include "support/KFDesktopScreen.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidscreentest {

using namespace kfscreen;

// Three plainly different colours, written 0xRRGGBB, so that one screen pixel tells which windoid
// lies on top at that point.
constexpr uint32_t kDocumentColour = 0x2060C0;
constexpr uint32_t kFloatingColour = 0x40C040;
constexpr uint32_t kDialogColour = 0xC02020;
// Left, top, right, bottom in screen pixels: a desktop of 640 x 480 with its corner at (40, 40).
// The windoids' rectangles below are given inside this desktop.
const TKRRect kDesktopOnScreen(40, 40, 680, 520);

// A shown windoid of the kind at the desktop rectangle, filled with the colour, under
// its title.
TKRCountedPtr<TKFWindoidPart> ColourWindoid(int32_t kind, const TKRRect& bounds, uint32_t rgb,
                                            const char* title)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    info.title = TKRString255(title);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, kind);
    TKRCountedPtr<ColourPart> fill;
    TKRCountedPtrOut<ColourPart>(&fill).AdoptNew(new ColourPart(rgb));
    // The fill lies in the windoid's own coordinates, so the rectangle is moved to the origin:
    // (20, 20, 260, 200) becomes (0, 0, 240, 180).
    fill->SetBounds(TKRRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top), false,
                    false);
    // It grows and shrinks with the content.
    TKFConstraints sides;
    // Tied to all four sides, the fill follows the later change of display state. With a fixed 240
    // x 180 fill, the pixel read near the maximized document's bottom right corner would miss it.
    sides.stickLeft = sides.stickTop = sides.stickRight = sides.stickBottom = 1;
    fill->SetConstraints(sides);
    windoid->AddChild(fill);
    windoid->RefreshKind();
    windoid->Show(true, true);
    return windoid;
}

TEST(WindoidsOnScreen, AMaximizedDocumentAFloatingPanelAndAMinimizedDialogoid)
{
    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    // The desktop has to come before the windoids: ColourWindoid names no desktop when it creates
    // one, so the check below makes sure that this desktop is the one in force.
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);
    ASSERT_EQ(KFGetDesktopWindow(), desktop.Get());
    auto document = ColourWindoid(KFWindoidKindDocument, TKRRect(20, 20, 260, 200), kDocumentColour,
                                  "Document");
    auto floating =
        ColourWindoid(KFWindoidKindFloating, TKRRect(300, 40, 440, 160), kFloatingColour, "Panel");
    auto dialog =
        ColourWindoid(KFWindoidKindDialog, TKRRect(180, 220, 420, 360), kDialogColour, "Dialog");
    // Both states are set after the windoids are shown at their normal sizes, 240 x 180 and 240 x
    // 140. The layers are checked afterwards, so they must follow the kind and not the display
    // state.
    document->SetDisplayState(KFWindoidStateMaximized);
    dialog->SetDisplayState(KFWindoidStateMinimized);
    EXPECT_EQ(desktop->FindWindoidLayer(document), KFLayerDocument);
    EXPECT_EQ(desktop->FindWindoidLayer(floating), KFLayerFloating);
    EXPECT_EQ(desktop->FindWindoidLayer(dialog), KFLayerDialog);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    // With no callback given, the timer puts WM_TIMER in the queue about every 100 ms, which keeps
    // the loop turning when there is no input.
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // The picture is taken before the sizes and pixels are checked, so it is there to look at when
    // one of those checks fails.
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\windoids.bmp", screen));

    TKRRect area;
    document->GetClientRect(area);
    // 240 and 180 are the width and height the document was created with; a maximized one must
    // exceed both.
    EXPECT_GT(area.right - area.left, 240) << "maximized into the document area";
    EXPECT_GT(area.bottom - area.top, 180);
    TKRRect panel;
    floating->GetClientRect(panel);
    TKRRect small;
    // The whole minimized part is measured here, not its client area, and its bounds are local
    // until they are turned into screen coordinates.
    dialog->GetLocalBounds(small);
    dialog->LocalToScreenRect(small);
    EXPECT_EQ(small.right - small.left, 64);
    EXPECT_EQ(small.bottom - small.top, 64);

    uint32_t pixel = KRScreenPixel(area.right - 10, area.bottom - 10);
    EXPECT_TRUE(NearScaled(pixel, kDocumentColour, 1.0)) << "document: " << std::hex << pixel;
    pixel = KRScreenPixel((panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, kFloatingColour, 1.0)) << "floating: " << std::hex << pixel;
    // Half of the 64 pixel width across and 10 up from the lower edge, a point inside the tile.
    // The next probe, 20 below that edge, must already show the document behind.
    pixel = KRScreenPixel(small.left + 32, small.bottom - 10);
    EXPECT_TRUE(NearScaled(pixel, kDialogColour, 1.0)) << "minimized dialog: " << std::hex << pixel;
    pixel = KRScreenPixel(small.left + 32, small.bottom + 20);
    EXPECT_TRUE(NearScaled(pixel, kDocumentColour, 1.0))
        << "below the minimized dialog, the document: " << std::hex << pixel;

    document->Close();
    floating->Close();
    dialog->Close();
    document = floating = dialog = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    // Messages still queued for this thread are thrown away, so that they do not reach a later
    // test in the same process.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfwindoidscreentest
