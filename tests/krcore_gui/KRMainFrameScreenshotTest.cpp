// The main frame with a document window on the screen: a picture of it is kept under
// the build folder, and two of its pixels are checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"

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

// The screen as a bottom-up 24-bit bitmap file.
bool SaveScreen(const std::wstring& path, int width, int height)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const DWORD rowBytes = ((width * 3 + 3) / 4) * 4;
        const DWORD imageBytes = rowBytes * height;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageBytes;
        info.bmiHeader.biSizeImage = imageBytes;
        if (FILE* f = _wfopen(path.c_str(), L"wb")) {
            saved = std::fwrite(&file, sizeof file, 1, f) == 1 &&
                    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f) == 1 &&
                    std::fwrite(bits, 1, imageBytes, f) == imageBytes;
            saved = std::fclose(f) == 0 && saved;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

std::wstring ScreenshotFolder()
{
    wchar_t program[1024];
    const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
    std::wstring folder(program, n);
    folder = folder.substr(0, folder.rfind(L'\\')); // build\tests
    folder = folder.substr(0, folder.rfind(L'\\')); // build
    return folder + L"\\screenshots";
}

COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST(MainFrameOnScreen, TheFrameShowsItsClientAndADocument)
{
    TKRString255 title("Main frame");
    EXPECT_EQ(KRCreateMainFrameWindow(title, false, nullptr, false), nullptr);
    HWND frame = KRGetMainFrameWindow();
    ASSERT_NE(frame, nullptr);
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

    const std::wstring folder = ScreenshotFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(SaveScreen(folder + L"\\mdi-frame.bmp", GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN)));

    // The document's top right pixels start the hatching: shadow, highlight, face.
    TKRRect content;
    document->GetContentBounds(content);
    TKRPoint corner(content.right - 1, content.top);
    document->LocalToScreenPoint(corner);
    EXPECT_EQ(ScreenPixel(corner.x, corner.y), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(ScreenPixel(corner.x, corner.y + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(ScreenPixel(corner.x, corner.y + 2), GetSysColor(COLOR_BTNFACE));

    // A point of the client area beside the document: its class's button face.
    RECT area;
    GetClientRect(client, &area);
    POINT beside = {area.right - 20, area.bottom - 20};
    ClientToScreen(client, &beside);
    EXPECT_EQ(ScreenPixel(beside.x, beside.y), GetSysColor(COLOR_BTNFACE)) << "client";

    document.reset();
    DestroyWindow(frame);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
