// A scroll part on the screen: content of four coloured quarters, larger than the view,
// with both scroll bars, in a window controller's frame, scrolled by the wheel and by a
// bar. A picture of the screen is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KREventLoop.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "TKRAAGraphicContext.h"
#include "lists/KFScrollPart.h"
#include "lists/KFScrollbarPart.h"
#include "lists/KFWindowControllerPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KFWindowPump.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "windows/KFWindow.h"

namespace kfscrollpartscreentest {

// Content of 600 x 400 in four quarters.
class QuarterPart : public TKFLeafPart {
public:
    static constexpr uint32_t kColours[4] = {0xC02020, 0x20A040, 0x2040C0, 0xE0C020};
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (!context)
            return;
        for (int i = 0; i < 4; ++i) {
            TKRRect quarter((i % 2) * 300, (i / 2) * 200, (i % 2) * 300 + 300, (i / 2) * 200 + 200);
            if (!quarter.Intersect(update, true))
                continue;
            const uint32_t c = kColours[i];
            context->FillRectWithColor(quarter, TKRColorRGB16(((c >> 16) & 0xFF) * 0x101,
                                                              ((c >> 8) & 0xFF) * 0x101,
                                                              (c & 0xFF) * 0x101));
        }
    }
};

// A window of 260 x 200 at (120, 120) on the screen, its title in 'WInf'.
std::string WindowRecord()
{
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 120,120\r\nPSzT 260,200\r\nCInN 1\r\nWInf {\r\nWndT 2\r\n"
           "Titl \"Scrolling\"\r\nBnds 120,120,320,380\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

// The frame: a dark drag area over the whole window with a light title strip on top,
// where the window's name is drawn in the context's black.
constexpr int kTitleHeight = 20;
const std::string kFrame = KFBodyText(20, KFBodySlice("0,0,260,200", "1111", 0x01) +
                                              KFBodySlice("0,0,260,20", "1110", 0x20));

template <class T> TKRCountedPtr<T> Read(const char* className, const std::string& section)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(KFPartRecord(className, section));
    return TKRCountedPtr<T>(static_cast<T*>(part.Get()));
}

TEST(ScrollPartOnScreen, ContentLargerThanTheViewScrolledInAControllerFrame)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    KFAddScrollbarArtwork(b, 1, 200, 60);
    b.Add(FourCC("UImg"), 20, kruimage::RawImage(260, 200, 3, [](int, int, int y) {
              return uint8_t(y < kTitleHeight ? 200 : 48);
          }));
    b.Add(FourCC("Body"), 600, KFResourceText(kFrame));
    TKRResourceFile* file = KROpenResourceImage(tmp / "scrolling.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* frameWindow = static_cast<TKFWindow*>(made.Get());
    frameWindow->SetName(TKRString255("Scrolling"));

    // The controller over the whole window; the view and its bars inside its frame.
    auto controller = Read<TKFWindowControllerPart>(
        "TKFWindowControllerPart", "SIPt {\r\nPSzT 260,200\r\nImag 600\r\nCInN 1\r\n}\r\n");
    auto scroll = Read<TKFScrollPart>("TKFScrollPart", "Scrl {\r\nPPsT 10,30\r\n"
                                                       "PSzT 200,120\r\nCInN 1\r\n}\r\n");
    auto vertical =
        Read<TKFScrollbarPart>("TKFScrollbarPart", "SBar {\r\nPPsT 214,30\r\nPSzT 16,120\r\n}\r\n");
    auto horizontal = Read<TKFScrollbarPart>(
        "TKFScrollbarPart", "SBar {\r\nPPsT 10,154\r\nPSzT 200,16\r\nVert 0\r\n}\r\n");
    ASSERT_TRUE(controller && scroll && vertical && horizontal);
    TKRCountedPtr<QuarterPart> content;
    TKRCountedPtrOut<QuarterPart>(&content).AdoptNew(new QuarterPart);
    content->SetBounds(TKRRect(0, 0, 600, 400), false, false);
    scroll->AddChild(content);
    for (TKFScrollbarPart* bar : {vertical.Get(), horizontal.Get()}) {
        scroll->AddProceduralMember(bar);
        bar->AddProceduralMember(scroll);
    }
    controller->AddChild(scroll);
    controller->AddChild(vertical);
    controller->AddChild(horizontal);
    frameWindow->AddChild(controller);
    frameWindow->Show(true, true);
    scroll->UpdateScrollBars();

    // Down by the wheel (three notches), across by the bar.
    TKFTypedValue wheel = {KFValueTypeInt32, -360};
    scroll->HandleMessage(KFPartMessageWheel, nullptr, reinterpret_cast<intptr_t>(&wheel));
    horizontal->SetValueAndNotify(320);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(320, 120));
    EXPECT_EQ(vertical->GetIntValue(), 120);

    KFWindowPump pump;
    pump.windows = {frameWindow};
    HWND handle = static_cast<HWND>(frameWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // The window's parts drawn as a back buffer would hold them (images blend into a
    // context's pixels, which a context on the screen has none of), then copied onto the
    // window.
    // Xvfb runs no window manager to activate the window; the bars draw their thumbs
    // only in an active one.
    frameWindow->SetActiveState(true);
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(260, 200, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        frameWindow->DrawInContext(context, TKRRect(0, 0, 260, 200));
    }
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, 260, 200, bufferDC, 0, 0, SRCCOPY);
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

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\scroll-part.bmp", screen));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    auto at = [&](int x, int y) { return KRScreenPixel(origin.x + x, origin.y + y); };
    // The view's top left shows content (320, 120): the second quarter; its bottom
    // right content (519, 239): the fourth.
    EXPECT_TRUE(KRNearColor(at(12, 32), QuarterPart::kColours[1])) << std::hex << at(12, 32);
    EXPECT_TRUE(KRNearColor(at(208, 148), QuarterPart::kColours[3])) << std::hex << at(208, 148);
    // The frame around the view, and the bars' thumbs where their values put them: the
    // vertical one, 80 x 120 / 400 = 24 long, at 20 + 120 x (80 - 24) / 280 = 44; the
    // horizontal one, 160 x 200 / 600 = 53 long, at 20 + 320 x (160 - 53) / 400 = 105.
    EXPECT_EQ(vertical->GetThumbLength(), 24);
    EXPECT_EQ(vertical->GetThumbPosition(), 44);
    EXPECT_EQ(horizontal->GetThumbPosition(), 105);
    EXPECT_TRUE(KRNearColor(at(5, 100), 0x303030)) << std::hex << at(5, 100);
    EXPECT_TRUE(KRNearColor(at(5, 10), 0xC8C8C8)) << "title strip: " << std::hex << at(5, 10);
    // The name drew in the strip: some of its pixels are dark.
    int dark = 0;
    for (int y = 2; y < kTitleHeight - 2; ++y)
        for (int x = 80; x < 180; ++x)
            dark += (at(x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 10) << "the window's name on its title strip";
    EXPECT_TRUE(KRNearColor(at(222, 30 + 44 + 5), 0x3C3C3C)) << std::hex << at(222, 79);
    EXPECT_TRUE(KRNearColor(at(10 + 105 + 5, 162), 0x3C3C3C)) << std::hex << at(120, 162);
    EXPECT_TRUE(KRNearColor(at(222, 30 + 100), 0xC8C8C8)) << std::hex << at(222, 130);

    frameWindow->Close();
    made = nullptr;
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfscrollpartscreentest
