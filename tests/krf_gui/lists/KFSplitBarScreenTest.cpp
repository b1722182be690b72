// A window split by a horizontal bar with the fixture's rail and grip, after a scripted
// drag has moved the bar down, beside a stacking column with tree lines on a dark
// ground. A picture of the screen is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KREventLoop.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "lists/KFSplitBarPart.h"
#include "lists/KFStackingPart.h"
#include "support/KFDesktopScreen.h"
#include "support/KFPartTestSupport.h"
#include "support/KFSplitBarArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "support/KRScriptedInput.h"
#include "windows/KFWindow.h"

namespace kfsplitbarscreentest {

using kfscreen::ColourPart;

constexpr uint32_t kUpper = 0xC04030;
constexpr uint32_t kLower = 0x30A050;
constexpr uint32_t kGround = 0x202838;
constexpr uint32_t kRows[3] = {0xD0C040, 0x40A0D0, 0xB060C0};

// A node part that fills itself with one colour under its children.
class GroundPart : public TKFNodePart {
public:
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (context)
            context->FillRectWithColor(update, kfscreen::Colour16(kGround));
    }
};

template <class T> TKRCountedPtr<T> Colour(uint32_t rgb, const TKRRect& bounds, int32_t id = 0)
{
    TKRCountedPtr<T> part;
    TKRCountedPtrOut<T>(&part).AdoptNew(new T(rgb));
    part->SetBounds(bounds, false, false);
    part->SetPartID(id);
    return part;
}

// A window of 320 x 240 at (120, 120) on the screen.
std::string WindowRecord()
{
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 120,120\r\nPSzT 320,240\r\nCInN 1\r\nWInf {\r\nWndT 2\r\n"
           "Titl \"Splitting\"\r\nBnds 120,120,360,440\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

uint32_t Brightest(uint32_t a, uint32_t b, uint32_t c)
{
    auto level = [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    uint32_t best = a;
    for (uint32_t p : {b, c})
        if (level(p) > level(best))
            best = p;
    return best;
}

class SplitBarOnScreen : public ApplicationTest {};

TEST_F(SplitBarOnScreen, AWindowSplitByADraggedBarBesideAStackWithTreeLines)
{
    ResourceFileBuilder b;
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    KFSplitBarArtwork art;
    art.gripWidth = 24;
    KFAddSplitBarArtwork(b, art);
    OpenResources(b);

    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* frameWindow = static_cast<TKFWindow*>(made.Get());
    frameWindow->SetName(TKRString255("Splitting"));

    // The split: 180 x 220 at (10, 10), the bar 6 high at 80.
    TKRCountedPtr<TKFNodePart> split;
    TKFNodePart::Create(split);
    split->SetBounds(TKRRect(10, 10, 190, 230), false, false);
    split->AddChild(Colour<ColourPart>(kUpper, TKRRect(0, 0, 180, 80), KFCode("spl1")));
    TKRCountedPtr<TKFLeafPart> read =
        KFReadPartRecord(KFPartRecord("TKFSplitBarPart", "Part {\r\n}\r\n"));
    ASSERT_TRUE(read);
    TKRCountedPtr<TKFSplitBarPart> bar(static_cast<TKFSplitBarPart*>(read.Get()));
    bar->SetBounds(TKRRect(0, 80, 180, 86), false, false);
    split->AddChild(bar);
    split->AddChild(Colour<ColourPart>(kLower, TKRRect(0, 86, 180, 220), KFCode("spl2")));
    frameWindow->AddChild(split);

    // The column: on a dark ground of 110 x 220 at (200, 10), margin 12, spacing 4.
    TKRCountedPtr<GroundPart> ground;
    TKRCountedPtrOut<GroundPart>(&ground).AdoptNew(new GroundPart);
    ground->SetBounds(TKRRect(200, 10, 310, 230), false, false);
    TKRCountedPtr<TKFLeafPart> column = KFReadPartRecord(
        KFPartRecord("TKFStackingPart", "Node {\r\nLMar 12\r\nVSpc 4\r\nTree 1\r\n}\r\n"));
    ASSERT_TRUE(column);
    auto* stack = static_cast<TKFStackingPart*>(column.Get());
    const int32_t heights[3] = {30, 40, 24};
    for (int i = 0; i < 3; ++i)
        stack->AddChild(Colour<ColourPart>(kRows[i], TKRRect(0, 0, 80, heights[i])));
    ground->AddChild(stack);
    frameWindow->AddChild(ground);
    frameWindow->Show(true, true);

    // Pressed 2 below the bar's top and dragged 50 down, the button held for two polls.
    {
        KRScriptedInput input;
        TKRPoint to(90, 132);
        split->LocalToScreenPoint(to);
        input.positions = {TKRPoint(to.x, to.y - 25), to};
        input.buttons = {true, true};
        TKFFlagPair result;
        bar->HandleMouseDown(result, TKRPoint(90, 2), nullptr);
        ASSERT_EQ(app->fDeferredActions.GetCount(), 1u);
        TKREvent* event = app->fDeferredActions[0];
        app->fDeferredActions.RemoveElements(0, 1);
        static_cast<TKFAction*>(event)->Dispatch();
    }
    TKRRect barBounds;
    bar->GetBoundsInParent(barBounds);
    ASSERT_EQ(barBounds, TKRRect(0, 130, 180, 136));

    KFWindowPump pump;
    pump.windows = {frameWindow};
    HWND handle = static_cast<HWND>(frameWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // Drawn as a back buffer would hold it (images blend into a context's pixels), then
    // copied onto the window.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(320, 240, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        frameWindow->DrawInContext(context, TKRRect(0, 0, 320, 240));
    }
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, 320, 240, bufferDC, 0, 0, SRCCOPY);
    buffer->EndDrawing();
    ReleaseDC(handle, windowDC);
    GdiFlush();
    for (int i = 0; i < 10; ++i) {
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pending);
        Sleep(30);
    }

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\split-bar-and-stack.bmp", screen));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    auto at = [&](int x, int y) { return KRScreenPixel(origin.x + x, origin.y + y); };
    // The upper part reaches down to the bar's new top, where the old bar was.
    EXPECT_TRUE(KRNearColor(at(40, 10 + 83), kUpper)) << std::hex << at(40, 93);
    EXPECT_TRUE(KRNearColor(at(40, 10 + 128), kUpper)) << std::hex << at(40, 138);
    EXPECT_TRUE(KRNearColor(at(40, 10 + 140), kLower)) << std::hex << at(40, 150);
    // The rail across the bar (rows 1 to 4), the grip of 24 in its middle.
    const uint32_t rail = (uint32_t(art.rail[0]) << 16) | (art.rail[1] << 8) | art.rail[2];
    const uint32_t grip = (uint32_t(art.grip[0]) << 16) | (art.grip[1] << 8) | art.grip[2];
    EXPECT_TRUE(KRNearColor(at(40, 10 + 132), rail)) << std::hex << at(40, 142);
    EXPECT_TRUE(KRNearColor(at(10 + 90, 10 + 132), grip)) << std::hex << at(100, 142);
    EXPECT_TRUE(KRNearColor(at(10 + 70, 10 + 132), rail)) << std::hex << at(80, 142);

    // The column's rows at the margin, 4 apart: tops 0, 34 and 78.
    EXPECT_TRUE(KRNearColor(at(200 + 40, 10 + 15), kRows[0])) << std::hex << at(240, 25);
    EXPECT_TRUE(KRNearColor(at(200 + 40, 10 + 50), kRows[1])) << std::hex << at(240, 60);
    EXPECT_TRUE(KRNearColor(at(200 + 40, 10 + 90), kRows[2])) << std::hex << at(240, 100);
    EXPECT_TRUE(KRNearColor(at(200 + 40, 10 + 32), kGround)) << std::hex << at(240, 42);
    // The tree line near x 1 and a tick 5 below each top; ground between the ticks.
    auto lit = [&](int x, int y) {
        const uint32_t p = Brightest(at(x - 1, y), at(x, y), at(x + 1, y));
        return ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) > 0xA0;
    };
    EXPECT_TRUE(lit(201, 10 + 60)) << "the line";
    EXPECT_TRUE(lit(204, 10 + 34 + 5)) << "the second row's tick";
    EXPECT_FALSE(lit(204, 10 + 60)) << "no tick between the rows";
    EXPECT_FALSE(lit(209, 10 + 34 + 5)) << "the tick ends at the indentation";

    frameWindow->Close();
    made = nullptr;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfsplitbarscreentest
