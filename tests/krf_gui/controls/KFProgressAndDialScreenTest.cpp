// On the screen: a progress window of three rows at the top of a desktop, and beside it
// a window of bars with and without their text, dials as a needle, as a half disc and
// disabled, and a spin control. A picture of the screen is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "controls/KFDialPart.h"
#include "controls/KFFramePart.h"
#include "controls/KFProgressPart.h"
#include "controls/KFSpinControl.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFDesktopScreen.h"
#include "support/KFProgressResources.h"
#include "support/KRScreenshot.h"
#include "support/KRScriptedInput.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFProgressWindow.h"
#include "windows/KFWindow.h"

namespace {

using kfscreen::Colour16;
using kfscreen::NearScaled;

const TKRRect kDesktopOnScreen(40, 40, 680, 300);
const TKRRect kPanelOnScreen(700, 40, 980, 230);
constexpr uint32_t kNeedleColour = 0xD02020;

// Window events to their framework window; every tick redraws what is pending, the first
// ticks the desktop and the panel whole, as the X server maps them a while after they
// are shown.
struct Pump {
    int ticks = 0;
    bool done = false;
    bool running = false;
    TKFDesktopWindow* desktop = nullptr;
    TKFWindow* panel = nullptr;
};

void Route(TKREvent* event, void* userData)
{
    auto* pump = static_cast<Pump*>(userData);
    if (IMyKFWindow* window =
            KFFindWindowOfPlatformWindow(static_cast<TKRPlatformWindow*>(event->window)))
        window->HandlePlatformEvent(static_cast<TKRPlatformEvent*>(event));
    if (event->kind == 0) {
        if (++pump->ticks < 10) {
            pump->desktop->Invalidate();
            pump->panel->Invalidate();
        }
        KFInvalidateAllWindows();
        pump->done = pump->ticks >= 20;
    }
}

template <class T> TKRCountedPtr<T> Add(TKFNodePart* parent, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    parent->AddChild(part);
    part->SetBounds(bounds, false, false);
    return part;
}

TKRCountedPtr<TKFProgressPart> Bar(TKFNodePart* parent, int32_t y, float value, bool text,
                                   bool percent)
{
    TKRCountedPtr<TKFProgressPart> bar = Add<TKFProgressPart>(parent, TKRRect(20, y, 260, y + 16));
    bar->SetTextOptions(text, percent);
    bar->SetRange(0.0f, 100.0f, value);
    return bar;
}

TKRCountedPtr<TKFDialPart> Dial(TKFNodePart* parent, int32_t x, double degrees, bool needle)
{
    TKRCountedPtr<TKFDialPart> dial = Add<TKFDialPart>(parent, TKRRect(x, 130, x + 32, 162));
    dial->SetColor(Colour16(kNeedleColour));
    dial->SetDrawsNeedle(needle);
    dial->SetAngleDegrees(degrees);
    return dial;
}

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

TKRPoint ScreenPoint(TKFLeafPart* part, int32_t x, int32_t y)
{
    TKRPoint p(x, y);
    part->LocalToScreenPoint(p);
    return p;
}

TEST(ProgressAndDialOnScreen, AProgressWindowOfThreeRowsAndAPanelOfBarsDialsAndASpinControl)
{
    kfprogress::ResourceFile resources;
    ASSERT_TRUE(resources.IsOpen());
    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    // The three rows appear once their delay has run out, on a clock of the test's.
    TKRCountedPtr<TKFProgressWindow> progress;
    std::vector<TKRCountedPtr<IKFPart>> rows(3);
    {
        KRScriptedInput clock;
        clock.now = 1;
        TKFProgressWindow::Create(progress);
        const char* titles[3] = {"Copying files", "Indexing", "Saving"};
        for (int i = 0; i < 3; ++i)
            progress->AddProgress(TKRDynamicString(titles[i]), rows[i], 100.0f);
        clock.now += 16;
        const float values[3] = {25.0f, 60.0f, 100.0f};
        for (int i = 0; i < 3; ++i)
            progress->SetProgressValue(values[i], rows[i]);
    }
    ASSERT_TRUE(progress->IsShown());

    // The panel: images are drawn only into an offscreen, and the anti-aliased context
    // of the desktop paints no pie; the back-buffered window of the image parts' screen
    // test, by its registered name, draws through the platform's context.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TestBufferedWindow"), 0, &made, true);
    ASSERT_TRUE(made);
    auto* panel = static_cast<TKFWindow*>(made.Get());
    panel->SetSize(TKRPoint(280, 190), false, false);
    Add<TKFFramePart>(panel, TKRRect(0, 0, 280, 190))
        ->SetFillRole(KRColorRoleFromCode(KFCode("BkLi")));
    TKRCountedPtr<TKFProgressPart> plain = Bar(panel, 20, 40.0f, false, false);
    TKRCountedPtr<TKFProgressPart> percent = Bar(panel, 50, 75.0f, true, true);
    TKRCountedPtr<TKFProgressPart> valued = Bar(panel, 80, 33.3f, true, false);
    TKRCountedPtr<TKFDialPart> needle = Dial(panel, 20, 45.0, true);
    TKRCountedPtr<TKFDialPart> disc = Dial(panel, 70, 120.0, false);
    TKRCountedPtr<TKFDialPart> off = Dial(panel, 120, 270.0, true);
    off->SetEnabled(false);
    TKRCountedPtr<TKFStaticTextPart> label =
        Add<TKFStaticTextPart>(panel, TKRRect(170, 136, 228, 156));
    label->SetTitle(TKRDynamicString("Spin"));
    TKRCountedPtr<TKFSpinControl> spin;
    TKFSpinControl::Create(spin);
    panel->AddChild(spin);
    spin->SetPosition(TKRPoint(232, 136), false, false);
    panel->Show(true, true);
    panel->SetPlatformBounds(kPanelOnScreen, true, true);

    Pump pump;
    pump.desktop = desktop;
    pump.panel = panel;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT area = {0, 0, 1040, 560};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\progress-dial-spin.bmp", area));

    auto at = [](const TKRPoint& p) { return KRScreenPixel(p.x, p.y); };
    const uint32_t filled = kfprogress::kFillColour.Pixel();
    const uint32_t empty = kfprogress::kEmptyColour.Pixel();
    // Each row's bar: filled from its left, empty before its text, except the full one.
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TKFProgressPart* bar = progress->GetProgressPart(i);
        TKRRect bounds;
        bar->GetLocalBounds(bounds);
        const int32_t length = bounds.right - bar->GetTextWidth();
        EXPECT_TRUE(NearScaled(at(ScreenPoint(bar, 2, 8)), filled, 1.0))
            << std::hex << at(ScreenPoint(bar, 2, 8));
        const uint32_t end = at(ScreenPoint(bar, length - 2, 8));
        EXPECT_TRUE(NearScaled(end, i == 2 ? filled : empty, 1.0)) << std::hex << end;
    }
    // The window's artwork shows around its rows.
    EXPECT_TRUE(NearScaled(at(ScreenPoint(progress, 2, 2)), kfprogress::kWindowColour.Pixel(), 1.0))
        << std::hex << at(ScreenPoint(progress, 2, 2));

    // The bar without text is filled over 40 percent of its 240 columns: 96.
    EXPECT_TRUE(NearScaled(at(ScreenPoint(plain, 90, 8)), filled, 1.0));
    EXPECT_TRUE(NearScaled(at(ScreenPoint(plain, 100, 8)), empty, 1.0));
    EXPECT_TRUE(NearScaled(at(ScreenPoint(plain, 236, 8)), empty, 1.0));
    // A needle at 45 degrees, a half disc turned back from 120 degrees, a grey needle.
    EXPECT_TRUE(NearScaled(at(ScreenPoint(needle, 23, 9)), kNeedleColour, 1.0))
        << std::hex << at(ScreenPoint(needle, 23, 9));
    EXPECT_TRUE(NearScaled(at(ScreenPoint(disc, 16 + 6, 16 - 4)), kNeedleColour, 1.0))
        << std::hex << at(ScreenPoint(disc, 22, 12));
    const uint32_t grey = at(ScreenPoint(off, 6, 16));
    EXPECT_TRUE(NearScaled(grey, Pixel(KFSchemeColor(KFCode("CtVL"))), 1.0)) << std::hex << grey;
    // The spin control's two arrows.
    EXPECT_TRUE(NearScaled(at(ScreenPoint(spin, 5, 3)), kfprogress::kUpColour.Pixel(), 1.0));
    EXPECT_TRUE(NearScaled(at(ScreenPoint(spin, 5, 17)), kfprogress::kDownColour.Pixel(), 1.0));

    panel->Close();
    made = nullptr;
    progress->Close();
    progress = nullptr;
    rows.clear();
    plain = percent = valued = nullptr;
    needle = disc = off = nullptr;
    label = nullptr;
    spin = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
