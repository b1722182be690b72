// A tool tip and a back-buffer window over a desktop on the screen. The tip is shown
// under a part by the tip behaviour; the back-buffer window is placed over a windoid,
// copies the desktop's back buffer and hands the presses it gets to the desktop.
// Pictures of the screen are kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "core/KFCode.h"
#include "support/KFToolTipResources.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRScriptedInput.h"
#include "support/KRTempFolder.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFToolTipBehavior.h"
#include "windows/KFToolTipWindow.h"
#include "windows/KFWindoidPart.h"
#include "windows/ShowBackBufferWindow.h"

namespace kftooltipandbackbufferscreentest {

// Drives a tool tip and a back-buffer window through a real event loop and checks them by screen
// pixels and by the presses that arrive. The fixture puts a desktop on the screen with one
// windoid, filled by a part that logs its presses. Tests move time on with RunFor, which runs
// Route until a number of ticks has passed; Route hands events to their windows and counts ticks
// in the shared Pump. The first test steers the tip with scripted time and pointer positions. The
// second posts mouse messages to the back-buffer window and looks for them in the part's log.
const TKRRect kDesktopOnScreen(40, 40, 680, 520);
// The part's middle lies far enough inside the desktop for a tip of the greatest
// width to stand centred under it, whatever font measures the tip's text.
const TKRRect kWindoidBounds(20, 20, 460, 200);

// A part that fills itself with one colour and logs the presses that reach it.
class PressPart : public TKFLeafPart {
public:
    // Keeps a reference to the caller's log, not a copy, so the log must outlive the part.
    explicit PressPart(std::vector<std::string>& log) : fLog(log) {}
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (context)
            context->FillRectWithColor(update, TKRColorRGB16(0x2020, 0x6060, 0xC0C0));
    }
    // A left press is answered through the flag pair, while right and middle presses are answered
    // by the return value. All three are logged in the same form.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*) override
    {
        Note("left", point);
        result = TKFFlagPair(true, true);
    }
    bool HandleContextClick(const TKRPoint& point, TKRPlatformEvent*) override
    {
        Note("right", point);
        return true;
    }
    bool HandleMiddleClick(const TKRPoint& point, TKRPlatformEvent*) override
    {
        Note("middle", point);
        return true;
    }

private:
    // Writes entries such as "left 50,60", in the part's own coordinates. The press test builds
    // the same text, so the format has to match there.
    void Note(const char* what, const TKRPoint& point)
    {
        fLog.push_back(std::string(what) + " " + std::to_string(point.x) + "," +
                       std::to_string(point.y));
    }
    std::vector<std::string>& fLog;
};

// One Pump serves a whole test: the tick count keeps growing and RunFor moves the limit ahead of
// it. The desktop must be set before the first run, since Route redraws through it without a
// check.
struct Pump {
    int ticks = 0;
    int until = 20;
    bool done = false;
    bool running = false;
    TKFDesktopWindow* desktop = nullptr;
    IShowBackBufferWindow* backBuffer = nullptr;
    // Set to true before each press, so that finding false afterwards proves the back-buffer
    // window's handler ran and declined the event.
    bool backBufferAnswer = true;
};

// Window events to their framework window (the back-buffer window's too, as the
// application routes them); every tick redraws what is pending.
void Route(TKREvent* event, void* userData)
{
    auto* pump = static_cast<Pump*>(userData);
    auto* platform = static_cast<TKRPlatformWindow*>(event->window);
    // An event whose window has no framework window is not dispatched, but it still reaches the
    // tick count below.
    if (IMyKFWindow* window = KFFindWindowOfPlatformWindow(platform)) {
        // The answer is kept just for kinds 1 to 3 on the back-buffer window; other events there,
        // such as ticks, must not overwrite it.
        const bool answer = window->HandlePlatformEvent(static_cast<TKRPlatformEvent*>(event));
        if (pump->backBuffer && platform == pump->backBuffer->GetPlatformWindow() &&
            event->kind >= 1 && event->kind <= 3)
            pump->backBufferAnswer = answer;
    }
    if (event->kind == 0) {
        // Ticks 1 to 9 redraw the whole desktop. The count is never reset, so this happens at the
        // start of a test and not in each run.
        if (++pump->ticks < 10)
            pump->desktop->Invalidate();
        KFInvalidateAllWindows();
        pump->done = pump->ticks >= pump->until;
    }
}

// The limit is relative to the ticks already counted: after a run of 20, a run of 5 stops at 25.
// The done flag has to be cleared first, because the previous run left it true and the loop stops
// on it.
void RunFor(Pump& pump, int ticks)
{
    pump.done = false;
    pump.until = pump.ticks + ticks;
    HWND handle = static_cast<HWND>(pump.desktop->GetPlatformWindowPtr()->GetNativeHandle());
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
}

// Adds the backslash itself, so names are passed without one.
void SaveScreen(const wchar_t* name)
{
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\" + name, screen));
}

// Pixels are 0xRRGGBB: a shift of 16 gives red, 8 green and 0 blue.
uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

class OnScreen : public testing::Test {
protected:
    // The resource file with the tip's window record is opened first, so the record is there when
    // a tip is made. The desktop is built through its class with options 0, then registered by
    // hand as the desktop window, which TearDown undoes.
    void SetUp() override
    {
        KRStartResourceFiles();
        ResourceFileBuilder b;
        KFAddToolTipWindow(b, KFToolTipWindowRecord());
        file = KROpenResourceImage(tmp / "tips.rsrc", b.Build());
        ASSERT_NE(file, nullptr);
        TKRWindowInfo info;
        info.kind = KRWindowKindDialog;
        info.bounds = kDesktopOnScreen;
        TKFDesktopWindow::Create(KRNewPlatformWindow(info), desktop, 0);
        ASSERT_TRUE(desktop);
        KFSetDesktopWindow(desktop);
        TKRWindowInfo windoidInfo;
        windoidInfo.bounds = kWindoidBounds;
        TKFWindoidPart::Create(windoid, windoidInfo, KFWindoidKindDocument);
        TKRCountedPtrOut<PressPart>(&part).AdoptNew(new PressPart(log));
        // 440 by 180 is exactly the size of the windoid's bounds, 20 to 460 by 20 to 200.
        part->SetBounds(TKRRect(0, 0, 440, 180), false, false);
        windoid->AddChild(part);
        desktop->AddWindoid(KFWindoidKindDocument, windoid);
        windoid->SetShown(true, true);
        desktop->Show(true, true);
        pump.desktop = desktop;
    }
    // The desktop is unregistered before it is closed, and checked because SetUp can stop before
    // making it. The parts are released before the resource file is deleted, and leftover messages
    // are discarded so they do not reach the next test.
    void TearDown() override
    {
        KFSetDesktopWindow(nullptr);
        if (desktop)
            desktop->Close();
        part = nullptr;
        windoid = nullptr;
        desktop = nullptr;
        delete file;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    KRTempFolder tmp;
    TKRResourceFile* file = nullptr;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKRCountedPtr<PressPart> part;
    std::vector<std::string> log;
    Pump pump;
};

TEST_F(OnScreen, ATipUnderAPart)
{
    RunFor(pump, 5);
    TKRRect partOnScreen;
    part->GetLocalBounds(partOnScreen);
    part->LocalToScreenRect(partOnScreen);
    {
        // The block ends the behaviour and the scripted input before TearDown starts. The
        // behaviour is declared later, so it is destroyed first, while the scripted input still
        // stands.
        KRScriptedInput input;
        input.now = 100;
        input.positions = {TKRPoint(partOnScreen.left + 10, partOnScreen.top + 10)};
        TKFToolTipBehavior behavior;
        // With no point given for either coordinate, the tip takes its place from the part, which
        // the checks below confirm.
        behavior.ShowToolTip(TKRDynamicString("A tip under the part"), 100, part,
                             TKRPoint(KFToolTipNoPoint, KFToolTipNoPoint));
        // The clock jumps from 100 to 131 without waiting, and the idle call is what gives the
        // behaviour the chance to act on it.
        input.now = 131;
        behavior.HandleIdle(1);
        ASSERT_TRUE(behavior.IsTipShown());
        RunFor(pump, 10);
        SaveScreen(L"tooltip.bmp");
        TKRRect tip;
        behavior.GetTipWindow()->GetClientRect(tip);
        // Twice the centre is compared instead of the centre, which avoids rounding: a part from
        // 100 to 540 and a tip from 250 to 390 both add up to 640. The height is compared with the
        // record's, but the width is not, because it depends on the font.
        EXPECT_GE(tip.top, partOnScreen.bottom) << "below the part";
        EXPECT_EQ(tip.left + tip.right, partOnScreen.left + partOnScreen.right)
            << "centred under it";
        EXPECT_EQ(tip.bottom - tip.top, kToolTipClient.bottom - kToolTipClient.top);
        EXPECT_EQ(desktop->FindWindoidLayer(behavior.GetTipWindow()), KFLayerMenu);
        // Its background just inside its left edge, where no text lies.
        const uint32_t fill = KRScreenPixel(tip.left + 2, (tip.top + tip.bottom) / 2);
        // Packs the three fill bytes into one 0xRRGGBB value, the form screen pixels come in.
        const uint32_t expected =
            (uint32_t(kToolTipFill[0]) << 16) | (uint32_t(kToolTipFill[1]) << 8) | kToolTipFill[2];
        EXPECT_TRUE(KRNearColor(fill, expected)) << std::hex << fill;
    }
}

TEST_F(OnScreen, ABackBufferWindowOverTheDesktopShowsTheBufferAndPassesPresses)
{
    // Twenty ticks go well past the nine that redraw the desktop, so its buffer has settled before
    // anything is copied from it.
    RunFor(pump, 20);
    TKRRect client;
    desktop->GetClientRect(client);
    // A rectangle of 120 by 80 that lies wholly over the windoid, so the presses posted later have
    // the logging part beneath them.
    const TKRRect shown(client.left + 60, client.top + 60, client.left + 180, client.top + 140);
    TKRWindowInfo info;
    info.kind = KRWindowKindFloating;
    info.bounds = shown;
    TKRCountedPtr<IShowBackBufferWindow> window;
    TShowBackBufferWindow::Create(window, info);
    ASSERT_NE(window->GetPlatformWindow(), nullptr);
    // From here on Route records this window's answers. The pointer does not own the window.
    pump.backBuffer = window.Get();
    window->SetBufferBounds(shown);
    window->Show(true, false);
    window->BringToTop();
    RunFor(pump, 5);
    window->CopyFromBuffer();
    RunFor(pump, 2);
    // Copied again after the loop has run and directly before the picture, with no events handled
    // in between that could paint over it.
    window->CopyFromBuffer();
    SaveScreen(L"back-buffer.bmp");

    // The window's frame lies over the rectangle; its client area starts inside it.
    TKRRect windowOnScreen;
    window->GetPlatformWindow()->GetClientRect(windowOnScreen);
    TKRColorRGB16 under;
    desktop->GetPixelColorAt(TKRPoint(shown.left, shown.top), under);
    const uint32_t pixel = KRScreenPixel(windowOnScreen.left, windowOnScreen.top);
    // The desktop reports 16 bits a channel and the screen 8, so the high byte is taken: 0x6060
    // becomes 0x60.
    const int expected[3] = {under.red >> 8, under.green >> 8, under.blue >> 8};
    const int got[3] = {int(Channel(pixel, 16)), int(Channel(pixel, 8)), int(Channel(pixel, 0))};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], expected[i], 8) << "channel " << i << " of " << std::hex << pixel;

    HWND handle = static_cast<HWND>(window->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    // (10, 20) in the window; the part under that screen point is to get the press.
    const LPARAM at = MAKELPARAM(10, 20);
    // Mouse messages carry client coordinates, so the point is counted from the client corner and
    // not from the frame's rectangle.
    TKRPoint inPart(windowOnScreen.left + 10, windowOnScreen.top + 20);
    part->ScreenToLocalPoint(inPart);
    const std::string where = std::to_string(inPart.x) + "," + std::to_string(inPart.y);
    for (UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        PostMessageW(handle, message, 0, at);
        // Setting this after posting is early enough, because a posted message is not handled
        // until the loop runs.
        pump.backBufferAnswer = true;
        RunFor(pump, 2);
        EXPECT_FALSE(pump.backBufferAnswer) << "its handler never takes a press";
        // In the Windows numbering each button's release follows its press by one, so this posts
        // the matching release. It is handled in the next run, which is why one more run follows
        // the loop.
        PostMessageW(handle, message + 1, 0, at);
    }
    RunFor(pump, 2);
    // Compares the whole log, so a press that is lost, doubled, out of order or shifted by a pixel
    // fails, and so does a release that gets logged.
    EXPECT_EQ(log,
              std::vector<std::string>({"left " + where, "right " + where, "middle " + where}));
    // Cleared before the window is released, so the Pump is not left holding a pointer to a window
    // that is gone.
    pump.backBuffer = nullptr;
    window = nullptr;
}

} // namespace kftooltipandbackbufferscreentest
