// Windoid adornments on the screen: a floating panel with its title bar, close box, side
// bar, resize box and drop shadow, and a dialog windoid with its frame, a button bar of
// two buttons and a mini drawer. A picture of the screen is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "support/KFButtonResources.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidadornmentsscreentest {

using namespace kfscreen;

constexpr uint32_t kPanelColour = 0x40C040;
constexpr uint32_t kDialogColour = 0xE0D0B0;
constexpr uint32_t kBackdropColour = 0xD8D8F0;
const TKRRect kDesktopOnScreen(40, 40, 680, 520);

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

uint32_t SchemePixel(const char (&role)[5])
{
    return Pixel(TKFWindoidAdornment::SchemeColour(KFCode(role)));
}

TKRRect ScreenRect(TKFLeafPart* part)
{
    TKRRect rect;
    part->GetLocalBounds(rect);
    part->LocalToScreenRect(rect);
    return rect;
}

// Darker than the background in every channel, as a shadow over it is.
bool Darker(uint32_t pixel, uint32_t background)
{
    for (int shift : {0, 8, 16})
        if (int(Channel(pixel, shift)) >= int(Channel(background, shift)))
            return false;
    return true;
}

// A close box of 16 x 16: a light cross on a grey square.
kruimage::Bytes CloseBox(uint8_t level)
{
    return kruimage::RawImage(16, 16, 3, [level](int, int x, int y) {
        const bool cross = x >= 4 && x < 12 && (x == y || x + 1 == y || x == 15 - y || x == 14 - y);
        return uint8_t(cross ? 0xE0 : level);
    });
}

// The desktop's tile, the close box's images and the drawer's handles beside the
// buttons' faces.
class Resources {
public:
    Resources()
    {
        using namespace kruimage;
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        // The application asks for the desktop's gradient over its tile.
        KFAddDesktopArtwork(b);
        kfbutton::AddButtonResources(b);
        b.Add(FourCC("UImg"), TKFTitleBarAdornment::kCloseImageID, CloseBox(90));
        b.Add(FourCC("UImg"), TKFTitleBarAdornment::kPressedCloseImageID, CloseBox(40));
        b.Add(FourCC("UImg"), TKFMiniDrawerAdornment::kUprightHandleID,
              FlatImage(10, 30, 0x60, 0x60, 0x60));
        b.Add(FourCC("UImg"), TKFMiniDrawerAdornment::kHorizontalHandleID,
              FlatImage(30, 10, 0x60, 0x60, 0x60));
        fFile = KROpenResourceImage(fFolder / "adornments.rsrc", b.Build());
    }
    ~Resources()
    {
        KRReleaseAllSharedResources();
        delete fFile;
        KRStartResourceFiles();
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
    bool IsOpen() const { return fFile != nullptr; }

private:
    KRTempFolder fFolder;
    TKRResourceFile* fFile = nullptr;
};

// A shown windoid of the kind, its content filled with the colour.
TKRCountedPtr<TKFWindoidPart> Windoid(int32_t kind, const TKRRect& bounds, uint32_t rgb,
                                      const char* title, bool closeBox, bool resizable)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    info.title = TKRString255(title);
    info.closeBox = closeBox;
    info.resizable = resizable;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, kind);
    TKRCountedPtr<ColourPart> fill;
    TKRCountedPtrOut<ColourPart>(&fill).AdoptNew(new ColourPart(rgb));
    fill->SetBounds(TKRRect(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top), false,
                    false);
    windoid->AddChild(fill);
    windoid->RefreshKind();
    windoid->Show(true, true);
    return windoid;
}

TEST(WindoidAdornmentsOnScreen, AFloatingPanelWithItsShadowAndADialogWithButtonsAndADrawer)
{
    Resources resources;
    ASSERT_TRUE(resources.IsOpen());
    // The shadow is drawn only while an application wants window shadows.
    TKRCountedPtr<TKFApplication> application;
    TKRCountedPtrOut<TKFApplication>(&application).AdoptNew(new TKFApplication);
    ASSERT_EQ(KFGetApplication(), application.Get());
    ASSERT_TRUE(application->GetDisplayOptions().windowShow);

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    // A light document behind both, for the shadow to fall on.
    auto backdrop = Windoid(KFWindoidKindDocument, TKRRect(50, 70, 620, 460), kBackdropColour,
                            "Backdrop", false, false);
    auto panel = Windoid(KFWindoidKindFloating, TKRRect(80, 100, 300, 260), kPanelColour, "Panel",
                         true, true);
    panel->SetHasSideBar(true);
    // Attached as the docker attaches it, at the back, and placed with the rest.
    TKRCountedPtr<TKFShadowAdornment> shadow;
    panel->GetShadow(shadow);
    ASSERT_TRUE(shadow);
    panel->AddContentPartAt(shadow, panel, false);
    panel->FitToChildren(true);

    auto dialog = Windoid(KFWindoidKindDialog, TKRRect(380, 90, 600, 290), kDialogColour, "Dialog",
                          true, false);
    ASSERT_TRUE(dialog->HasFrame());
    TKRCountedPtr<TKFButtonBarAdornment> bar;
    TKFButtonBarAdornment::Create(bar);
    dialog->AddContentPartAt(bar, dialog, false);
    bar->AddButton(TKRString255("OK"), KFCode("OkBt"), 100);
    bar->AddButton(TKRString255("Cancel"), KFCode("CaBt"), 100);
    TKRCountedPtr<TKFMiniDrawerAdornment> drawer;
    TKFMiniDrawerAdornment::Create(drawer);
    drawer->SetSide(TKFMiniDrawerAdornment::kSideRight);
    drawer->SetAtFarEnd(true);
    dialog->AddContentPartAt(drawer, dialog, false);
    dialog->LayoutAdornments();

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\windoid-adornments.bmp", screen));

    // The panel: its content, the side bar's tab left of it and the shadow below it.
    TKRRect client;
    panel->GetClientRect(client);
    TKRRect behind;
    backdrop->GetClientRect(behind);
    const uint32_t background = KRScreenPixel(behind.left + 10, behind.bottom - 10);
    ASSERT_TRUE(NearScaled(background, kBackdropColour, 1.0)) << std::hex << background;
    uint32_t pixel =
        KRScreenPixel((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, kPanelColour, 1.0)) << "panel: " << std::hex << pixel;
    pixel = KRScreenPixel(client.left - 6, client.top + 30);
    EXPECT_TRUE(KRNearColor(pixel, SchemePixel("MjAc")) || KRNearColor(pixel, SchemePixel("MALi")))
        << "side bar: " << std::hex << pixel;
    pixel = KRScreenPixel((client.left + client.right) / 2, client.bottom + 4);
    EXPECT_TRUE(Darker(pixel, background))
        << "shadow: " << std::hex << pixel << " over " << background;
    pixel = KRScreenPixel(client.right + 40, client.top + 40);
    EXPECT_TRUE(KRNearColor(pixel, background)) << "no shadow far right: " << std::hex << pixel;

    // The dialog: the bar under its frame, a button's face, and the drawer's tab.
    dialog->GetClientRect(client);
    const TKRRect barRect = ScreenRect(bar);
    EXPECT_EQ(barRect.top, client.bottom) << "straight under the content";
    pixel = KRScreenPixel(barRect.left + 4, barRect.top + 4);
    EXPECT_TRUE(KRNearColor(pixel, SchemePixel("BkLi"))) << "bar: " << std::hex << pixel;
    TKFNodePart* buttons = bar->GetButtonNode();
    ASSERT_EQ(buttons->GetChildCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const TKRRect face = ScreenRect(buttons->GetChildren()[uint32_t(i)]);
        pixel = KRScreenPixel(face.left + 5, (face.top + face.bottom) / 2);
        EXPECT_TRUE(NearScaled(pixel, kfbutton::kFaceColours[1].Pixel(), 1.0))
            << "button " << i << ": " << std::hex << pixel;
    }
    TKRRect tab = drawer->GetTabRect();
    dialog->LocalToScreenRect(tab);
    EXPECT_EQ(tab.left, client.right);
    EXPECT_EQ(tab.bottom, client.bottom - 30);
    pixel = KRScreenPixel(tab.left + 6, tab.top + 12);
    EXPECT_TRUE(KRNearColor(pixel, SchemePixel("CtCl"))) << "drawer: " << std::hex << pixel;

    panel->Close();
    dialog->Close();
    backdrop->Close();
    panel = dialog = backdrop = nullptr;
    shadow = nullptr;
    bar = nullptr;
    drawer = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    application->Close();
    application = nullptr;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfwindoidadornmentsscreentest
