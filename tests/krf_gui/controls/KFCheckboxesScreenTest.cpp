// Check boxes unchecked, checked, disabled and focused, radios in a cluster and a
// disabled one, overlay image controls unpressed, pressed with 'OfWP' and disabled, and
// image controls with text in three looks, in a framework window on the screen. A
// picture of the screen is kept under the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFFramePart.h"
#include "controls/KFImageControlTextPart.h"
#include "controls/KFOverlayImageControlPart.h"
#include "controls/KFRadioCluster.h"
#include "controls/KFRadioPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFCheckboxResources.h"
#include "support/KFWindowPump.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFWindow.h"

namespace kfcheckboxesscreentest {

using namespace kruimage;

struct Colour {
    uint8_t r, g, b;
    uint32_t Pixel() const { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
};

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// The check box and radio images with a border of 3 in their colour and a transparent
// middle, where the focus background shows.
Bytes Ring(const kfcheckbox::Colour& c)
{
    const int n = kfcheckbox::kImageSize;
    return RawImage(n, n, 4, [c, n](int plane, int x, int y) -> uint8_t {
        const bool border = x < 3 || y < 3 || x >= n - 3 || y >= n - 3;
        if (plane == 3)
            return border ? 0 : 255; // 255 - alpha
        return plane == 0 ? c.red : plane == 1 ? c.green : c.blue;
    });
}

// The overlay and text controls' state images, and the overlay: a red square in the
// middle of a clear 40 x 30.
constexpr Colour kUnpressed = {0x50, 0x90, 0xC0};
constexpr Colour kPressed = {0x20, 0x40, 0x80};
constexpr Colour kRed = {0xE0, 0x20, 0x20};
constexpr int16_t kUnpressedID = 20;
constexpr int16_t kPressedID = 21;
constexpr int16_t kOverlayID = 40;

Bytes Flat(int w, int h, const Colour& c) { return FlatImage(w, h, c.r, c.g, c.b); }

Bytes Square()
{
    return RawImage(40, 30, 4, [](int plane, int x, int y) -> uint8_t {
        const bool inside = x >= 10 && x < 30 && y >= 8 && y < 22;
        if (plane == 3)
            return inside ? 0 : 255;
        return plane == 0 ? kRed.r : plane == 1 ? kRed.g : kRed.b;
    });
}

template <class T> TKRCountedPtr<T> Add(TKFNodePart* parent, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    parent->AddChild(part);
    part->SetBounds(bounds, false, false);
    return part;
}

TKRCountedPtr<TKFCheckboxPart> Box(TKFNodePart* parent, int x, int y, const char* title,
                                   bool checked, bool enabled)
{
    TKRCountedPtr<TKFCheckboxPart> box =
        Add<TKFCheckboxPart>(parent, TKRRect(x, y, x + 105, y + 20));
    box->SetTitle(TKRString63(title));
    box->SetChecked(checked, false);
    box->SetEnabled(enabled);
    return box;
}

TKRCountedPtr<TKFRadioPart> Radio(TKFNodePart* parent, int x, int y, int32_t id, const char* title)
{
    TKRCountedPtr<TKFRadioPart> radio = Add<TKFRadioPart>(parent, TKRRect(x, y, x + 100, y + 20));
    radio->SetPartID(id);
    radio->SetTitle(TKRString63(title));
    return radio;
}

template <class T> TKRCountedPtr<T> Control(TKFNodePart* parent, const TKRRect& bounds)
{
    TKRCountedPtr<T> control = Add<T>(parent, bounds);
    control->SetStateImage(KFImageStateUnpressed, kUnpressedID);
    control->SetStateImage(KFImageStatePressed, kPressedID);
    return control;
}

TEST(CheckboxesOnScreen, BoxesRadiosAndImageControlsShowTheirLooks)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    for (int i = 0; i < 4; ++i)
        b.Add(FourCC("UImg"), int16_t(kfcheckbox::kFirstImageID + i),
              Ring(kfcheckbox::kImageColours[i]));
    b.Add(FourCC("UImg"), kUnpressedID, Flat(80, 30, kUnpressed));
    b.Add(FourCC("UImg"), kPressedID, Flat(80, 30, kPressed));
    b.Add(FourCC("UImg"), kOverlayID, Square());
    TKRResourceFile* file = KROpenResourceImage(tmp / "checkboxes.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    // A window as a program makes it: it draws through an anti-aliased back buffer of
    // its own, which fades the titles of disabled boxes.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFWindow"), 0, &made, true);
    ASSERT_TRUE(made);
    auto* window = static_cast<TKFWindow*>(made.Get());
    window->SetSize(TKRPoint(460, 300), false, false);
    Add<TKFFramePart>(window, TKRRect(0, 0, 460, 300))
        ->SetFillRole(KRColorRoleFromCode(KFCode("BkLi")));

    Box(window, 10, 10, "Unchecked", false, true);
    Box(window, 120, 10, "Checked", true, true);
    Box(window, 230, 10, "Disabled", false, false);
    TKRCountedPtr<TKFCheckboxPart> focused = Box(window, 340, 10, "Focused", false, true);
    Box(window, 10, 40, "Disabled on", true, false);

    TKRCountedPtr<TKFRadioCluster> cluster =
        Add<TKFRadioCluster>(window, TKRRect(10, 70, 210, 145));
    const int32_t ids[3] = {KFCode("sml "), KFCode("med "), KFCode("lrg ")};
    Radio(cluster, 0, 0, ids[0], "Small");
    Radio(cluster, 0, 25, ids[1], "Medium");
    Radio(cluster, 0, 50, ids[2], "Large");
    int32_t chosen = ids[1];
    cluster->SetValue(&chosen, KFValueTypeInt32, true, false);
    TKRCountedPtr<TKFRadioPart> off = Radio(window, 230, 70, KFCode("off "), "Disabled");
    off->SetChecked(true);
    off->SetEnabled(false);

    const int32_t overlayStates[3] = {KFImageStateUnpressed, KFImageStatePressed,
                                      KFImageStateDisabled};
    for (int i = 0; i < 3; ++i) {
        TKRCountedPtr<TKFOverlayImageControlPart> overlay = Control<TKFOverlayImageControlPart>(
            window, TKRRect(10 + 60 * i, 160, 50 + 60 * i, 190));
        overlay->SetOverlayImageID(KFImageStateUnpressed, kOverlayID);
        overlay->SetOffsetsWhenPressed(true);
        // The overlays of the other states are filled in from it.
        overlay->UpdateStateImage();
        overlay->SetStateValue(overlayStates[i], true, false);
    }
    for (int i = 0; i < 3; ++i) {
        TKRCountedPtr<TKFImageControlTextPart> text =
            Control<TKFImageControlTextPart>(window, TKRRect(10 + 90 * i, 210, 90 + 90 * i, 240));
        text->SetTitle(TKRString63(i == 0 ? "Up" : i == 1 ? "Down" : "Off"));
        text->SetUnpressedTextColor(KFFillAttributes(0xFFFF, 0xFFFF, 0xFFFF, 0));
        text->SetPressedTextColor(KFFillAttributes(0xFFFF, 0xFFFF, 0x0000, 0));
        text->SetStateValue(i == 1 ? KFImageStatePressed : KFImageStateUnpressed, true, false);
        text->SetEnabled(i != 2);
    }

    window->Show(true, true);
    KFSetFirstResponder(focused->AsResponder());

    KFWindowPump pump;
    pump.windows = {window};
    HWND handle = static_cast<HWND>(window->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT area = {0, 0, 640, 480};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\checkboxes.bmp", area));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    auto pixel = [&](int x, int y) { return KRScreenPixel(origin.x + x, origin.y + y); };
    using kfcheckbox::ImagePixel;
    // A box 20 high puts its 12 x 12 image at (0, 4); its border is 3 wide.
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"unchecked box", 10 + 1, 10 + 5, ImagePixel(10000)},
        {"checked box", 120 + 1, 10 + 5, ImagePixel(10001)},
        {"focused box", 340 + 1, 10 + 5, ImagePixel(10000)},
        {"focus background", 340 + 6, 10 + 10, Pixel(KFSchemeRoleColor(18))},
        {"small, not chosen", 10 + 1, 70 + 5, ImagePixel(10002)},
        {"medium, chosen", 10 + 1, 70 + 25 + 5, ImagePixel(10003)},
        {"large, not chosen", 10 + 1, 70 + 50 + 5, ImagePixel(10002)},
        {"unpressed overlay", 10 + 20, 160 + 15, kRed.Pixel()},
        {"unpressed image", 10 + 2, 160 + 2, kUnpressed.Pixel()},
        {"unpressed overlay's corner", 10 + 10, 160 + 8, kRed.Pixel()},
        {"pressed image", 70 + 2, 160 + 2, kPressed.Pixel()},
        {"pressed overlay moved off its corner", 70 + 10, 160 + 8, kPressed.Pixel()},
        {"pressed overlay moved down and right", 70 + 30, 160 + 22, kRed.Pixel()},
        {"text control unpressed", 10 + 2, 210 + 2, kUnpressed.Pixel()},
        {"text control pressed", 100 + 2, 210 + 2, kPressed.Pixel()},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(KRNearColor(pixel(p.x, p.y), p.colour))
            << p.what << ": " << std::hex << pixel(p.x, p.y) << " for " << p.colour;
    // The unfocused box's middle is not the focus colour. The disabled overlay control is
    // faded (a disabled box asks the context for transparency, which only the
    // anti-aliased context applies).
    EXPECT_FALSE(KRNearColor(pixel(10 + 6, 10 + 10), Pixel(KFSchemeRoleColor(18))));
    EXPECT_FALSE(KRNearColor(pixel(130 + 20, 160 + 15), kRed.Pixel(), 16))
        << std::hex << pixel(130 + 20, 160 + 15);
    EXPECT_FALSE(KRNearColor(pixel(130 + 2, 160 + 2), kUnpressed.Pixel(), 16))
        << std::hex << pixel(130 + 2, 160 + 2);

    // Each title drew: some pixels right of the box's image differ from the first one.
    for (const TKRRect& r : {TKRRect(10 + 14, 12, 115, 28), TKRRect(10 + 14, 72, 110, 88),
                             TKRRect(10 + 20, 212, 70, 238)}) {
        const uint32_t corner = pixel(r.left, r.top);
        int inked = 0;
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2)
                inked += pixel(x, y) != corner;
        EXPECT_GT(inked, 3) << r.left << "," << r.top;
    }

    KFSetFirstResponder(nullptr);
    window->Close();
    made = nullptr;
    focused = nullptr;
    cluster = nullptr;
    off = nullptr;
    KRReleaseAllSharedResources();
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfcheckboxesscreentest
