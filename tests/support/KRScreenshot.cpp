/*
 * Copies pixels out of GDI device contexts, as bitmap files or single colours. Saving a screen
 * area borrows the desktop's context and passes it to the device version, which blits into a
 * memory bitmap and writes the file from its bits.
 */
#include "KRScreenshot.h"

#include <cstdio>

std::wstring KRScreenshotFolder()
{
    wchar_t program[1024];
    const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
    std::wstring folder(program, n);
    folder = folder.substr(0, folder.rfind(L'\\')); // build\tests
    folder = folder.substr(0, folder.rfind(L'\\')); // build
    folder += L"\\screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool KRSaveDeviceRect(const std::wstring& path, HDC screen, const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0 || !screen)
        return false;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height stores the bottom row first, the file's own order, so the bits can be
    // written unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        // GDI may batch the blit; it must be finished before the bits are read directly.
        GdiFlush();
        // Rows are padded to four bytes: width 5 gives 15 bytes, rounded up to 16, so height 2
        // needs 32.
        const DWORD imageBytes = static_cast<DWORD>(((width * 3 + 3) / 4) * 4 * height);
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageBytes;
        info.bmiHeader.biSizeImage = imageBytes;
        if (FILE* f = _wfopen(path.c_str(), L"wb")) {
            saved = std::fwrite(&file, sizeof file, 1, f) == 1 &&
                    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f) == 1 &&
                    std::fwrite(bits, 1, imageBytes, f) == imageBytes;
            // Closing comes first so that it happens even after a failed write; an error while
            // flushing also counts.
            saved = std::fclose(f) == 0 && saved;
        }
        // A bitmap still selected into a context cannot be deleted.
        SelectObject(memory, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    return saved;
}

bool KRSaveScreenRect(const std::wstring& path, const RECT& area)
{
    HDC screen = GetDC(nullptr);
    const bool saved = KRSaveDeviceRect(path, screen, area);
    ReleaseDC(nullptr, screen);
    return saved;
}

uint32_t KRScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    if (c == CLR_INVALID)
        return 0xFFFFFFFF;
    return KRPixelFromColorRef(c);
}
