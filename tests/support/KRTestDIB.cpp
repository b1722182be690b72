/*
 * Makes a bitmap whose pixels GDI and the test reach through the same memory. Raw does the bounds
 * check and the masking for every read, while the public methods flush GDI's batched drawing
 * before they touch the bits. A failed construction leaves fBits null, and writes then do nothing.
 */
#include "KRTestDIB.h"

KRTestDIB::KRTestDIB(int32_t width, int32_t height, uint32_t fill) : fWidth(width), fHeight(height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts row 0 first in memory; 32-bit rows need no padding, so y * fWidth + x
    // finds a pixel.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    fBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    fDC = CreateCompatibleDC(nullptr);
    if (fBitmap && fDC && bits) {
        fPrevious = SelectObject(fDC, fBitmap);
        fBits = static_cast<uint32_t*>(bits);
        Fill(fill);
    }
}

KRTestDIB::~KRTestDIB()
{
    // A bitmap still selected into a device context cannot be deleted, so the previous one goes
    // back first.
    if (fDC) {
        if (fPrevious)
            SelectObject(fDC, fPrevious);
        DeleteDC(fDC);
    }
    if (fBitmap)
        DeleteObject(fBitmap);
}

uint32_t KRTestDIB::Raw(int32_t x, int32_t y) const
{
    // Masked pixels have a zero top byte, so this value never equals a real one.
    if (!fBits || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return 0xFFFFFFFF;
    return fBits[y * fWidth + x] & 0x00FFFFFF;
}

uint32_t KRTestDIB::Pixel(int32_t x, int32_t y) const
{
    GdiFlush();
    return Raw(x, y);
}

void KRTestDIB::SetPixel(int32_t x, int32_t y, uint32_t value)
{
    if (!fBits || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return;
    // Drawing still batched would otherwise land later, over this pixel.
    GdiFlush();
    fBits[y * fWidth + x] = value;
}

void KRTestDIB::Fill(uint32_t value)
{
    if (!fBits)
        return;
    GdiFlush();
    for (int32_t i = 0; i < fWidth * fHeight; ++i)
        fBits[i] = value;
}

int32_t KRTestDIB::Count(uint32_t value, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) const
{
    GdiFlush();
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (Raw(x, y) == value)
                ++n;
    return n;
}

int32_t KRTestDIB::CountOther(uint32_t value, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) const
{
    return (right - left) * (bottom - top) - Count(value, left, top, right, bottom);
}

bool KRTestDIB::InkBounds(uint32_t value, RECT& box) const
{
    GdiFlush();
    bool any = false;
    // Starts inside out so the first differing pixel sets all four sides; a lone one at (3, 2)
    // gives {3, 2, 4, 3}, right and bottom exclusive.
    box = RECT{fWidth, fHeight, 0, 0};
    for (int32_t y = 0; y < fHeight; ++y)
        for (int32_t x = 0; x < fWidth; ++x)
            if (Raw(x, y) != value) {
                any = true;
                if (x < box.left)
                    box.left = x;
                if (y < box.top)
                    box.top = y;
                if (x + 1 > box.right)
                    box.right = x + 1;
                if (y + 1 > box.bottom)
                    box.bottom = y + 1;
            }
    return any;
}
