// Labels, buttons, lines, rects and frames in a framework window on the screen: labels
// of each alignment and orientation, enabled and disabled; text and dialog buttons
// normal, focused, pressed and disabled; an icon button; the decoration parts. A
// picture of the screen is kept under the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRSharedResource.h"
#include "controls/KFFramePart.h"
#include "controls/KFIconButtonPart.h"
#include "controls/KFLinePart.h"
#include "controls/KFRectPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFButtonResources.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindow.h"

namespace kfbuttonpartsscreentest {

template <class T> TKRCountedPtr<T> Add(TKFNodePart* parent, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    parent->AddChild(part);
    part->SetBounds(bounds, false, false);
    return part;
}

TKRCountedPtr<TKFStaticTextPart> Label(TKFNodePart* parent, const TKRRect& bounds,
                                       const char* title, uint32_t justification)
{
    TKRCountedPtr<TKFStaticTextPart> label = Add<TKFStaticTextPart>(parent, bounds);
    label->SetTitle(TKRString63(title));
    label->SetJustification(justification);
    return label;
}

template <class T>
TKRCountedPtr<T> Button(TKFNodePart* parent, const TKRRect& bounds, const char* title)
{
    TKRCountedPtr<T> button = Add<T>(parent, bounds);
    button->SetTitle(TKRString63(title));
    return button;
}

uint32_t Pixel(const kfbutton::Colour& c) { return c.Pixel(); }

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

TEST(ButtonPartsOnScreen, LabelsButtonsAndDecorationsShowTheirLooks)
{
    kfbutton::ResourceFile resources;
    ASSERT_TRUE(resources.IsOpen());

    // A window as a program makes it: it draws through an anti-aliased back buffer of
    // its own, which turns the upward and downward labels and fades the disabled ones.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFWindow"), 0, &made, true);
    ASSERT_TRUE(made);
    auto* window = static_cast<TKFWindow*>(made.Get());
    window->SetSize(TKRPoint(460, 300), false, false);
    // The window's back buffer is not erased: a frame fills the whole area first.
    Add<TKFFramePart>(window, TKRRect(0, 0, 460, 300))
        ->SetFillRole(KRColorRoleFromCode(KFCode("BkLi")));

    Label(window, TKRRect(10, 10, 150, 30), "Left", 1);
    Label(window, TKRRect(160, 10, 300, 30), "Centred", 2);
    Label(window, TKRRect(310, 10, 450, 30), "Right", 4);
    Label(window, TKRRect(10, 40, 30, 140), "Upward", 2)->SetOrientation(true, false);
    Label(window, TKRRect(40, 40, 60, 140), "Downward", 2)->SetOrientation(false, true);
    Label(window, TKRRect(310, 40, 450, 60), "Disabled", 2)->SetEnabled(false);

    Button<TKFTextButtonPart>(window, TKRRect(80, 70, 180, 94), "Normal");
    TKRCountedPtr<TKFTextButtonPart> focused =
        Button<TKFTextButtonPart>(window, TKRRect(200, 70, 300, 94), "Focused");
    TKRCountedPtr<TKFDialogButtonPart> pressed =
        Button<TKFDialogButtonPart>(window, TKRRect(320, 70, 420, 94), "Pressed");
    Button<TKFDialogButtonPart>(window, TKRRect(80, 104, 180, 128), "Off")->SetEnabled(false);
    TKRCountedPtr<TKFIconButtonPart> icon =
        Add<TKFIconButtonPart>(window, TKRRect(200, 104, 216, 120));
    icon->SetIcons(kfbutton::kIconIDs, false);
    icon->SetOn(true);

    Add<TKFLinePart>(window, TKRRect(80, 140, 280, 144));
    Add<TKFLinePart>(window, TKRRect(290, 140, 294, 200));
    Add<TKFRectPart>(window, TKRRect(300, 140, 350, 180));
    Add<TKFRectPart>(window, TKRRect(360, 140, 410, 180))->SetSunken(false);
    TKRCountedPtr<TKFRectPart> thick = Add<TKFRectPart>(window, TKRRect(300, 190, 350, 230));
    thick->SetThickBorder(true);
    thick->SetThickness(4);
    TKRCountedPtr<TKFFramePart> filled = Add<TKFFramePart>(window, TKRRect(80, 160, 180, 210));
    filled->SetFillRole(KRColorRoleFromCode(KFCode("BkVD")));
    TKRCountedPtr<TKFFramePart> sides = Add<TKFFramePart>(window, TKRRect(190, 160, 280, 210));
    sides->SetFrameKind(5);
    Label(sides, TKRRect(5, 15, 85, 35), "In a frame", 2);
    TKRCountedPtr<TKFFramePart> shadowed = Add<TKFFramePart>(window, TKRRect(80, 230, 280, 270));
    shadowed->SetShadow(1);
    shadowed->SetFrameWidth(2);

    window->Show(true, true);
    KFSetFirstResponder(focused->AsResponder());

    KFWindowPump pump;
    pump.windows = {window};
    HWND handle = static_cast<HWND>(window->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    // The pressed look stays on the screen until the button is drawn again. The system
    // shows what was drawn into the window while it waits for messages.
    pressed->DrawHilite(true);
    GdiFlush();
    for (int i = 0; i < 5; ++i)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);

    const RECT area = {0, 0, 640, 480};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\button-parts.bmp", area));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    auto pixel = [&](int x, int y) { return KRScreenPixel(origin.x + x, origin.y + y); };
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"normal face", 85, 82, Pixel(kfbutton::kFaceColours[1])},
        {"focus ring", 200, 82, Pixel(kfbutton::kFocusColour)},
        {"focused face", 205, 82, Pixel(kfbutton::kFaceColours[1])},
        {"pressed face", 325, 82, Pixel(kfbutton::kFaceColours[3])},
        {"disabled face", 85, 116, Pixel(kfbutton::kFaceColours[0])},
        {"icon on", 208, 112, Pixel(kfbutton::kIconColours[0])},
        {"line", 150, 142, Pixel(KFSchemeColor(KFCode("BkCl")))},
        {"line's light side", 150, 143, Pixel(KFSchemeColor(KFCode("BkVL")))},
        {"frame fill", 130, 185, Pixel(KFSchemeColor(KFCode("BkVD")))},
        {"frame side", 80, 185, 0x000000},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(KRNearColor(pixel(p.x, p.y), p.colour))
            << p.what << ": " << std::hex << pixel(p.x, p.y) << " for " << p.colour;

    // Each enabled label drew its text: some pixels of its rectangle (every other one
    // read) differ from its corner's.
    for (const TKRRect& r : {TKRRect(10, 10, 150, 30), TKRRect(160, 10, 300, 30),
                             TKRRect(310, 10, 450, 30), TKRRect(10, 40, 30, 140)}) {
        const uint32_t corner = pixel(r.left, r.top);
        int inked = 0;
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2)
                inked += pixel(x, y) != corner;
        EXPECT_GT(inked, 3) << r.left << "," << r.top;
    }
    // The turned labels run along their height: ink in more rows than a line is high.
    for (const TKRRect& r : {TKRRect(10, 40, 30, 140), TKRRect(40, 40, 60, 140)}) {
        const uint32_t corner = pixel(r.left, r.top);
        int rows = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            bool inked = false;
            for (int x = r.left; x < r.right && !inked; ++x)
                inked = pixel(x, y) != corner;
            rows += inked;
        }
        EXPECT_GT(rows, 30) << "turned label at " << r.left;
    }

    KFSetFirstResponder(nullptr);
    window->Close();
    made = nullptr;
    focused = nullptr;
    pressed = nullptr;
    icon = nullptr;
    thick = nullptr;
    filled = nullptr;
    sides = nullptr;
    shadowed = nullptr;
    KRReleaseAllSharedResources();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfbuttonpartsscreentest
