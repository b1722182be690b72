// The main frame with a document window on the screen: a picture of it is kept under
// the build folder, and two of its pixels are checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"
#include "support/KRScreenshot.h"

namespace {

constexpr UINT_PTR kTicks = 50;

struct Painter {
    int ticks = 0;
    bool done = false;
    bool running = false;
};

// Paints as the framework's windows do: the standard background over the content.
void PaintAndCount(TKREvent* event, void* userData)
{
    auto* painter = static_cast<Painter*>(userData);
    if (event->kind == 22 && event->window) {
        auto* window = static_cast<TKRPlatformWindow*>(event->window);
        TKRRect area, content;
        window->BeginPaint(area);
        window->GetContentBounds(content);
        window->DrawStandardBackground(content);
        window->EndPaint();
    }
    auto* platform = dynamic_cast<TWIN_KRPlatformEvent*>(event);
    if (platform && platform->record.message == WM_TIMER && platform->record.wParam == kTicks) {
        // Painted again while the X server maps the windows.
        if (++painter->ticks < 10)
            RedrawWindow(platform->record.hwnd, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        painter->done = painter->ticks == 20;
    }
}

int CALLBACK NoteFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool HasFont(const wchar_t* face)
{
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, NoteFont, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

TEST(MainFrameOnScreen, TheFrameShowsItsClientAndADocument)
{
    TKRString255 title("Main frame");
    EXPECT_EQ(KRCreateMainFrameWindow(title, false, nullptr, false), nullptr);
    HWND frame = KRGetMainFrameWindow();
    ASSERT_NE(frame, nullptr);
    // An earlier test of the program may have made the frame under its own title.
    SetWindowTextW(frame, L"Main frame");
    MoveWindow(frame, 40, 40, 720, 520, TRUE);
    HWND client = KRGetMDIClient();
    ASSERT_NE(client, nullptr);

    TKRWindowInfo info;
    info.kind = KRWindowKindDocument;
    info.title = "Document";
    info.bounds = TKRRect(60, 70, 360, 270);
    info.initiallyVisible = 1;
    std::unique_ptr<TKRPlatformWindow> document(KRNewPlatformWindow(info));
    ASSERT_TRUE(document && document->IsCreated());
    ASSERT_TRUE(document->IsVisible());

    // The X server maps the windows a while after they are shown.
    Painter painter;
    SetTimer(frame, kTicks, 100, nullptr);
    KRRunEventLoopUntil(PaintAndCount, &painter, &painter.done, &painter.running, nullptr);
    KillTimer(frame, kTicks);

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\mdi-frame.bmp", screen));

    // The document's top right pixels start the hatching: shadow, highlight, face.
    TKRRect content;
    document->GetContentBounds(content);
    TKRPoint corner(content.right - 1, content.top);
    document->LocalToScreenPoint(corner);
    EXPECT_EQ(KRScreenPixel(corner.x, corner.y), KRPixelFromColorRef(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(KRScreenPixel(corner.x, corner.y + 1),
              KRPixelFromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(KRScreenPixel(corner.x, corner.y + 2),
              KRPixelFromColorRef(GetSysColor(COLOR_BTNFACE)));

    // A point of the client area beside the document: its class's button face.
    RECT area;
    GetClientRect(client, &area);
    POINT beside = {area.right - 20, area.bottom - 20};
    ClientToScreen(client, &beside);
    EXPECT_EQ(KRScreenPixel(beside.x, beside.y), KRPixelFromColorRef(GetSysColor(COLOR_BTNFACE)))
        << "client";

    // The frames are drawn, not left to a window manager, and the system draws their
    // buttons in its symbol font (without it they read "0 1 r").
    for (HWND window : {frame, static_cast<HWND>(document->GetNativeHandle())}) {
        RECT outer;
        GetWindowRect(window, &outer);
        const uint32_t caption =
            KRScreenPixel(outer.left + 40, outer.top + GetSystemMetrics(SM_CYFRAME) + 1);
        EXPECT_TRUE(caption == KRPixelFromColorRef(GetSysColor(COLOR_ACTIVECAPTION)) ||
                    caption == KRPixelFromColorRef(GetSysColor(COLOR_INACTIVECAPTION)))
            << "caption: " << std::hex << caption;
    }
    EXPECT_TRUE(HasFont(L"Marlett"));

    document.reset();
    DestroyWindow(frame);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
