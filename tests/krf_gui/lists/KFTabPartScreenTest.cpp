// Tab parts on the screen: named tabs along the top and along the left, each showing
// its current page, and icon tabs with their name part beside them, one tab hovered, in
// a back-buffered framework window. A picture of the screen is kept under the build
// folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>

#include "KRColorScheme.h"
#include "KROffscreen.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "TKRAAGraphicContext.h"
#include "controls/KFFramePart.h"
#include "core/KFCode.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFTabArtwork.h"
#include "support/KFWindowPump.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFWindow.h"

namespace kftabpartscreentest {

using namespace kruimage;

// The tab artwork's grey levels, and the pages' and icons' colours.
constexpr uint8_t kNormalGrey = 150;
constexpr uint8_t kSelectedGrey = 235;
constexpr uint32_t kPageColours[3] = {0xC04040, 0x40A060, 0x4060C0};
constexpr uint32_t kIconColours[4] = {0xE0A020, 0x20A0E0, 0xA020E0, 0x20C060};
constexpr int16_t kFirstIconID = 600;

uint8_t Part8(uint32_t colour, int plane) { return uint8_t(colour >> (16 - 8 * plane)); }

// A page that fills itself with one colour.
class ColourPage : public TKFLeafPart {
public:
    explicit ColourPage(uint32_t colour) : fColour(colour) {}
    void DrawContent(IKRGraphicContext* context, const TKRRect&) override
    {
        TKRRect bounds;
        GetLocalBounds(bounds);
        context->FillRectWithColor(bounds, TKRColorRGB16(Part8(fColour, 0) * 0x101,
                                                         Part8(fColour, 1) * 0x101,
                                                         Part8(fColour, 2) * 0x101));
    }

private:
    uint32_t fColour;
};

// A tab part at the bounds, its strip along the top and its host under it.
TKRCountedPtr<TKFTabPart> TabPart(TKFNodePart* parent, const TKRRect& bounds,
                                  int32_t strip = KFTabStripThickness)
{
    TKRCountedPtr<TKFTabPart> part;
    TKFTabPart::Create(part);
    parent->AddChild(part);
    part->SetBounds(bounds, false, false);
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    TKRCountedPtr<TKFTabArea> area;
    TKFTabArea::Create(area);
    area->SetPartID(KFTabAreaID);
    area->SetBounds(TKRRect(0, 0, width, strip), false, false);
    TKRCountedPtr<TKFNodePart> host;
    TKFNodePart::Create(host);
    host->SetPartID(KFTabHostID);
    host->SetBounds(TKRRect(0, strip, width, height), false, false);
    part->AddChild(area);
    part->AddChild(host);
    part->BindHostAndTabArea();
    return part;
}

void AddPages(TKFTabPart* part, const std::vector<const char*>& names)
{
    for (size_t i = 0; i < names.size(); ++i) {
        TKRCountedPtr<ColourPage> page;
        TKRCountedPtrOut<ColourPage>(&page).AdoptNew(new ColourPage(kPageColours[i % 3]));
        page->SetSize(TKRPoint(10, 10), false, false);
        part->AddTab(page->AsPart(), TKRString63(names[i]), 0, true, true, false, false);
    }
}

TEST(TabPartsOnScreen, NamedTabsOnTwoSidesAndIconTabsWithTheirName)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    KFAddTabArtwork(b, 20, kNormalGrey, kSelectedGrey);
    for (int i = 0; i < 4; ++i)
        b.Add(FourCC("UImg"), int16_t(kFirstIconID + i),
              FlatImage(24, 24, Part8(kIconColours[i], 0), Part8(kIconColours[i], 1),
                        Part8(kIconColours[i], 2)));
    TKRResourceFile* file = KROpenResourceImage(tmp / "tabs.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    // The back-buffered window of the image parts' screen test, by its registered name.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TestBufferedWindow"), 0, &made, true);
    ASSERT_TRUE(made);
    auto* window = static_cast<TKFWindow*>(made.Get());
    window->SetSize(TKRPoint(560, 330), false, false);
    TKRCountedPtr<TKFFramePart> background;
    TKFFramePart::Create(background);
    window->AddChild(background);
    background->SetBounds(TKRRect(0, 0, 560, 330), false, false);
    background->SetFillRole(KRColorRoleFromCode(KFCode("BkLi")));

    // Named tabs along the top, the second current.
    TKRCountedPtr<TKFTabPart> top = TabPart(window, TKRRect(10, 10, 270, 150));
    AddPages(top, {"General", "Colours", "Advanced"});
    top->SetCurrentTab(2);
    // Along the left, the first current.
    TKRCountedPtr<TKFTabPart> left = TabPart(window, TKRRect(290, 10, 550, 150));
    left->SetTabSide(KFTabSideLeft);
    AddPages(left, {"One", "Two", "Three"});
    left->SetCurrentTab(1);
    // Icon tabs with their name beside them, the first current and the third hovered; the
    // strip is as high as the icons.
    TKRCountedPtr<TKFTabPart> icons = TabPart(window, TKRRect(10, 170, 400, 320), 28);
    icons->SetNameBesideIcons(true);
    icons->SetIconTabs(true);
    const char* iconNames[4] = {"Brush", "Pencil", "Eraser", "Bucket"};
    for (int i = 0; i < 4; ++i) {
        TKRCountedPtr<ColourPage> page;
        TKRCountedPtrOut<ColourPage>(&page).AdoptNew(new ColourPage(kPageColours[i % 3]));
        icons->AddTab(page->AsPart(), TKRString63(iconNames[i]), int16_t(kFirstIconID + i), true,
                      true, false, false);
    }
    icons->SetCurrentTab(1);
    const TKRRect hovered = icons->GetTabAt(2)->GetRect();
    icons->GetTabArea()->MouseMoved(
        TKRPoint((hovered.left + hovered.right) / 2, (hovered.top + hovered.bottom) / 2), nullptr);
    ASSERT_TRUE(icons->GetTabAt(2)->IsHovered());
    EXPECT_STREQ(icons->GetNamePart()->GetTitle().GetCString(), "Eraser");

    window->Show(true, true);
    KFWindowPump pump;
    pump.windows = {window};
    HWND handle = static_cast<HWND>(window->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // Drawn again by the anti-aliased context, which measured the names and turns the
    // text of tabs along a side, then copied onto the window.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(560, 330, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        window->DrawInContext(context, TKRRect(0, 0, 560, 330));
    }
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, 560, 330, bufferDC, 0, 0, SRCCOPY);
    buffer->EndDrawing();
    ReleaseDC(handle, windowDC);
    GdiFlush();
    // The system shows a window's drawing while it pumps its messages.
    for (int i = 0; i < 10; ++i) {
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pending);
        Sleep(30);
    }

    const RECT area = {0, 0, 640, 480};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\tab-parts.bmp", area));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    auto pixel = [&](int x, int y) { return KRScreenPixel(origin.x + x, origin.y + y); };
    const uint32_t normal = kNormalGrey * 0x010101u, selected = kSelectedGrey * 0x010101u;
    const TKRRect topSecond = top->GetTabAt(1)->GetRect();
    const TKRRect leftSecond = left->GetTabAt(1)->GetRect();
    const TKRRect iconFirst = icons->GetTabAt(0)->GetRect();
    const TKRRect iconFourth = icons->GetTabAt(3)->GetRect();
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"top: the first tab's artwork", 10 + 2, 10 + 2, normal},
        {"top: the current tab's artwork", 10 + topSecond.left + 8, 10 + 2, selected},
        {"top: the current page", 10 + 130, 30 + 60, kPageColours[1]},
        {"left: the current tab's artwork", 290 + 2, 10 + 2, selected},
        {"left: the second tab's artwork", 290 + 2, 10 + leftSecond.bottom - 3, normal},
        {"left: the current page", 310 + 100, 10 + 60, kPageColours[0]},
        {"icons: the current icon", 10 + (iconFirst.left + iconFirst.right) / 2,
         170 + (iconFirst.top + iconFirst.bottom) / 2, kIconColours[0]},
        {"icons: the hovered icon", 10 + (hovered.left + hovered.right) / 2,
         170 + (hovered.top + hovered.bottom) / 2, kIconColours[2]},
        {"icons: the current page", 10 + 200, 198 + 80, kPageColours[0]},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(KRNearColor(pixel(p.x, p.y), p.colour, 12))
            << p.what << ": " << std::hex << pixel(p.x, p.y) << " for " << p.colour;
    // A resting icon shows through, lighter than its own colour.
    const uint32_t resting = pixel(10 + (iconFourth.left + iconFourth.right) / 2,
                                   170 + (iconFourth.top + iconFourth.bottom) / 2);
    EXPECT_FALSE(KRNearColor(resting, kIconColours[3], 12)) << std::hex << resting;

    // The names drew: the name part and each named tab hold pixels of another colour.
    const TKRRect name = [&] {
        TKRRect r;
        icons->GetNamePart()->GetBoundsInParent(r);
        r.Offset(10, 170);
        return r;
    }();
    for (const TKRRect& r : {name, TKRRect(10 + 4, 10 + 6, 10 + 40, 10 + 18),
                             TKRRect(290 + 5, 10 + 8, 290 + 18, 10 + 40)}) {
        const uint32_t corner = pixel(r.left, r.top);
        int inked = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                inked += !KRNearColor(pixel(x, y), corner, 24);
        EXPECT_GT(inked, 5) << r.left << "," << r.top;
    }

    window->Close();
    made = nullptr;
    top = nullptr;
    left = nullptr;
    icons = nullptr;
    background = nullptr;
    KRReleaseAllSharedResources();
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kftabpartscreentest
