// Text pop-ups on the screen, in a floating windoid over a desktop made as a program makes
// it: titled and untitled, disabled, with a divider and an icon item chosen, an icon
// pop-up beside them, and one whose menu a click has opened over the desktop. The
// artwork is the test's own (flat faces, the arrow, the icon); a picture of the screen is
// kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "controls/KFIconPopupPart.h"
#include "controls/KFTextPopupPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "parts/KFLayerPart.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFMenuArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFTextPopupResources.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace kfpopupsscreentest {

using namespace kfscreen;

constexpr uint32_t kGround = 0xF0EEE8;
const TKRRect kDesktopOnScreen(40, 40, 680, 520);

uint32_t Pixel(const kfpopup::Colour& c) { return c.Pixel(); }

class PopupsOnScreen : public ApplicationTest {};

TEST_F(PopupsOnScreen, TitledUntitledDisabledDividerIconAndAnOpenMenu)
{
    ResourceFileBuilder b;
    KFAddDesktopArtwork(b);
    KFAddMenuArtwork(b);
    kfpopup::AddPopupResources(b);
    OpenResources(b);
    KFScopedMonitors monitors{
        TKRRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    TKRWindowInfo panelInfo;
    panelInfo.bounds = TKRRect(40, 60, 480, 290);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
    ground->SetBounds(TKRRect(0, 0, 440, 230), false, false);
    panel->AddContentPart(ground, false);

    // Two columns of pop-ups 200 x 24, 40 apart.
    auto popup = [&](int column, int row, const char* title, int16_t menu, int16_t chosen) {
        TKRCountedPtr<TKFTextPopupPart> part;
        TKFTextPopupPart::Create(part);
        part->SetBounds(
            TKRRect(10 + 220 * column, 12 + 40 * row, 210 + 220 * column, 36 + 40 * row), false,
            false);
        part->SetTitle(TKRString63(title));
        part->SetMenuID(menu);
        part->SetSelectedItem(chosen, false);
        panel->AddContentPart(part, false);
        return part;
    };
    auto titled = popup(0, 0, "Colour:", kfpopup::kColoursMenu, kfpopup::kGreenAt);
    auto untitled = popup(0, 1, "", kfpopup::kSizesMenu, 1);
    auto disabled = popup(0, 2, "Tint:", kfpopup::kColoursMenu, kfpopup::kBlueAt);
    disabled->SetEnabled(false);
    auto divider = popup(1, 0, "Rule:", kfpopup::kColoursMenu, kfpopup::kDividerAt);
    auto icon = popup(1, 1, "Mark:", kfpopup::kColoursMenu, kfpopup::kIconAt);
    auto open = popup(1, 3, "Open:", kfpopup::kColoursMenu, kfpopup::kRedAt);
    TKRCountedPtr<TKFIconPopupPart> iconPopup;
    TKFIconPopupPart::Create(iconPopup);
    iconPopup->SetBounds(TKRRect(10, 132, 22, 144), false, false);
    iconPopup->SetIconID(kfpopup::kIconID);
    iconPopup->SetMenuID(kfpopup::kSizesMenu);
    panel->AddContentPart(iconPopup, false);
    panel->RefreshKind();
    panel->Show(true, true);

    // The click on the last pop-up's menu area opens its menu in the desktop's top layer.
    TKFFlagPair result;
    open->DispatchMouseDown(result, TKRPoint(150, 12), nullptr);
    ASSERT_TRUE(result.IsHandled());
    app->DropQueued();
    TKRCountedPtr<TKFMenuPart> menu;
    open->GetMenu()->GetMenuPart(menu);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->IsShown());
    EXPECT_EQ(desktop->GetMenuLayerPtr()->CountOpenMenus(), 1u);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\popups.bmp", screen));

    // Near the right of each menu area, clear of the arrow: the face of its look.
    auto faceAt = [](TKFTextPopupPart* part) {
        TKRRect r;
        part->GetLocalBounds(r);
        part->LocalToScreenRect(r);
        return KRScreenPixel(r.right - 3, r.bottom - 2);
    };
    uint32_t pixel = faceAt(titled);
    EXPECT_TRUE(NearScaled(pixel, Pixel(kfpopup::kFaceNormal), 1.0)) << std::hex << pixel;
    pixel = faceAt(disabled);
    EXPECT_TRUE(NearScaled(pixel, Pixel(kfpopup::kFaceDisabled), 1.0)) << std::hex << pixel;
    // The icon item's icon, opaque, at the item's corner.
    TKRRect iconItem;
    icon->GetLocalBounds(iconItem);
    icon->LocalToScreenRect(iconItem);
    const TKRRect title = [&] {
        TKRRect t, m;
        icon->GetRects(t, m);
        icon->LocalToScreenRect(m);
        return m;
    }();
    pixel = KRScreenPixel(title.left + 6 + 6, iconItem.top + 2 + 6);
    EXPECT_TRUE(NearScaled(pixel, Pixel(kfpopup::kIcon), 1.0))
        << "icon item: " << std::hex << pixel;
    // The open menu stands on the menu artwork's background, below the click.
    TKRRect client;
    menu->GetClientRect(client);
    pixel = KRScreenPixel(client.right - 4, (client.top + client.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, 0xE1E1E1, 1.0)) << "open menu: " << std::hex << pixel;
    (void)untitled;
    (void)divider;

    desktop->GetMenuLayerPtr()->CloseMenusExcept(nullptr);
    EXPECT_FALSE(open->IsMenuShowing());
    panel->Close();
    panel = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfpopupsscreentest
