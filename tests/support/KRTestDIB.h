// A 32-bit top-down DIB section selected into a memory device context, for tests that
// draw with GDI headless and read the bits back. Pixels are 0x00RRGGBB.
#pragma once

#include <windows.h>

#include <cstdint>

class KRTestDIB {
public:
    // Every pixel starts as fill.
    KRTestDIB(int32_t width, int32_t height, uint32_t fill = 0x00FFFFFF);
    ~KRTestDIB();
    KRTestDIB(const KRTestDIB&) = delete;
    KRTestDIB& operator=(const KRTestDIB&) = delete;

    bool IsValid() const { return fBits != nullptr; }
    HDC GetDC() const { return fDC; }
    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }

    // The colour bytes of (x, y); GDI's drawing is flushed first. 0xFFFFFFFF outside.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t value);
    void Fill(uint32_t value);
    // Pixels of the rectangle (or of the whole bitmap) whose colour is value, or is not.
    int32_t Count(uint32_t value, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    int32_t CountAll(uint32_t value) const { return Count(value, 0, 0, fWidth, fHeight); }
    int32_t CountOther(uint32_t value, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) const;
    // The bounding box of the pixels that differ from value; false when none does.
    bool InkBounds(uint32_t value, RECT& box) const;

private:
    uint32_t Raw(int32_t x, int32_t y) const;

    int32_t fWidth;
    int32_t fHeight;
    HDC fDC = nullptr;
    HBITMAP fBitmap = nullptr;
    HGDIOBJ fPrevious = nullptr;
    uint32_t* fBits = nullptr;
};
