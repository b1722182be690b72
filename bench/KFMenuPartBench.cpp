// A pull-down of 50 items (every second one with a 16 x 16 icon, which each measure
// copies from its record again) opened from nothing: the menu part made, its items
// made and measured and laid out, popped up and placed (OpenMenuPart and PopUp), its
// update request drawing it at once into the desktop's back buffer, a memory
// offscreen. Beside it the 50 titles alone drawn by DrawTextInRect into the same
// offscreen in the menu's text style. Medians of 5 runs of 20 each, interleaved.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "windows/KFDesktopWindow.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "KRBenchTiming.h"
#include "KRException.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRTextStyle.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "support/KFFakePlatformWindow.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 1000;
constexpr int kItems = 50;
constexpr int kRuns = 5;
constexpr int kOpenings = 20;

using krbench::Median;
using krbench::Now;

// The desktop's back buffer is a platform context on a memory offscreen.
class BenchDesktop : public TKFDesktopWindow {
public:
    explicit BenchDesktop(TKRPlatformWindow* window) : TKFDesktopWindow(window, 0) {}
    std::unique_ptr<TKROffscreen> buffer;
    TKRCountedPtr<TKRGraphicContext> bufferContext;

protected:
    void SetUpBackBuffer(const TKRRect& bounds, TKRCountedPtr<IKRGraphicContext>& out) override
    {
        buffer.reset(KRNewOffscreen(bounds.right - bounds.left, bounds.bottom - bounds.top, 32, 0,
                                    0, true, true));
        KRMakeGraphicContext(buffer.get(), &bufferContext);
        out = bufferContext.Get();
    }
};

TKRCountedPtr<TKFMenu> Item(const std::string& name, int32_t command)
{
    TKRMenuItemInfo description;
    description.name.SetText(name.data(), uint32_t(name.size()));
    description.command = command;
    TKRCountedPtr<TKFMenu> item;
    TKFMenuBar::CreateFromItem(description, item);
    return item;
}

} // namespace

int Run()
{
    KRAddMonitorRect(TKRRect(0, 0, kWidth, kHeight), true);
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, kWidth, kHeight);
    // The screen is a memory offscreen too; the figures never reach it.
    std::unique_ptr<TKROffscreen> screenPixels(KRNewOffscreen(kWidth, kHeight, 32, 0, 0, true, true));
    TKRCountedPtr<TKRGraphicContext> screen;
    KRMakeGraphicContext(screenPixels.get(), &screen);
    auto* platform = new KFFakePlatformWindow(info);
    platform->screen = screen.Get();
    TKRCountedPtr<BenchDesktop> desktop;
    TKRCountedPtrOut<BenchDesktop>(&desktop).AdoptNew(new BenchDesktop(platform));
    KFSetDesktopWindow(desktop);
    desktop->RequestBackBuffer(true);
    TKRRect everything;
    everything.SetUnionStart();
    desktop->InvalidateRect(TKRRect(0, 0, kWidth, kHeight));
    desktop->RedrawPendingRegion(false, false, everything); // makes the back buffer
    IKRGraphicContext* buffer = desktop->bufferContext.Get();
    if (!buffer) {
        std::printf("no back buffer\n");
        return 1;
    }

    // The icon: a 16 x 16 image of its own pixels.
    std::unique_ptr<TKROffscreen> iconPixels(KRNewOffscreen(16, 16, 32, 0, 0, true, true));
    TKRCountedPtr<TKRUIImage> iconImage;
    KRNewUIImageFromDescription(iconPixels.get(), false, &iconImage, 0);
    TKRUIImageDisplay icon;
    icon.SetImage(iconImage.Get());

    TKRCountedPtr<TKFMenu> menu = Item("Menu", -1);
    std::vector<TKRDynamicString> titles;
    for (int i = 0; i < kItems; ++i) {
        const std::string title = "Menu command number " + std::to_string(i + 1);
        TKRCountedPtr<TKFMenu> item = Item(title, 2000 + i);
        if (i % 2 == 0)
            item->SetIcon(icon);
        menu->AppendItem(item.Get());
        titles.emplace_back(title.c_str());
    }
    TKRTextStyle style = *KRGetStandardTextStyle(2);
    style.SetSize(10);

    std::vector<double> opening, text;
    TKRRect shown(0, 0, 0, 0);
    for (int run = 0; run < kRuns; ++run) {
        double t0 = Now();
        for (int i = 0; i < kOpenings; ++i) {
            menu->CloseMenuPart(false);
            menu->PopUp(nullptr, TKRPoint(20, 20), nullptr, nullptr, 2, false, false);
            TKRCountedPtr<TKFMenuPart> part;
            menu->GetMenuPart(part);
            part->GetClientRect(shown);
            desktop->RedrawPendingRegion(false, false, everything);
        }
        opening.push_back((Now() - t0) / kOpenings);
        t0 = Now();
        for (int i = 0; i < kOpenings; ++i) {
            buffer->SetTextStyle(style);
            for (int n = 0; n < kItems; ++n) {
                const int32_t y = 24 + n * 16;
                buffer->DrawTextInRect(TKRRect(30, y, 300, y + 16), titles[size_t(n)], 1, 6);
            }
        }
        text.push_back((Now() - t0) / kOpenings);
    }
    menu->CloseMenuPart(false);
    const double o = Median(opening), t = Median(text);
    std::printf("pull-down of %d items (%d with icons), shown %d x %d\n", kItems, kItems / 2,
                int(shown.right - shown.left), int(shown.bottom - shown.top));
    std::printf("opening (made, measured, placed, drawn into the back buffer): %.3f ms\n",
                o * 1000.0);
    std::printf("its %d titles by DrawTextInRect: %.3f ms\n", kItems, t * 1000.0);
    std::printf("ratio opening / titles: %.1f x\n", o / t);
    KFSetDesktopWindow(nullptr);
    desktop->Close();
    return 0;
}

int main()
{
    KRInitPlatform();
    try {
        return Run();
    } catch (const TKRException& e) {
        std::printf("failed: 0x%08X at %s line %d\n", unsigned(e.GetCode()), e.GetSourceFile(),
                    int(e.GetLine()));
        return 1;
    }
}
