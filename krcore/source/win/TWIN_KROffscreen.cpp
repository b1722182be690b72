/*
 * Keeps an image in memory and copies it to and from device contexts. CreateBitmap makes one block
 * with the header, the colour table or masks and, unless a DIB section is asked for, the pixels.
 * That choice runs through the rest: BeginDrawing needs a section, SetRowOrder refuses one, and
 * CopyToDevice and CopyFromDC have a path for each. While drawing is open the section sits in the
 * drawing context, so those copies take it out first and put it back afterwards. After the bitmap
 * or its row order changes, SyncPixelMap is called to bring the pixel fields into line with the
 * header.
 */
#include "TWIN_KROffscreen.h"

#include <vfw.h>

#include <cstdlib>
#include <cstring>

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRMemMgr.h"
#include "KRRunTimeLibraryWin.h"

namespace {

// Counts DIB sections from their creation in CreateBitmap to their deletion in ReleaseBitmap;
// pixel blocks are not counted.
int32_t g_liveSections = 0;

// DrawDib is bound when blit mode 1 is first asked for and kept for the run.
using DrawDibOpenProc = HDRAWDIB(WINAPI*)();
using DrawDibDrawProc = BOOL(WINAPI*)(HDRAWDIB, HDC, int, int, int, int, LPBITMAPINFOHEADER, LPVOID,
                                      int, int, int, int, UINT);
HDRAWDIB g_drawDib = nullptr;
DrawDibDrawProc g_drawDibDraw = nullptr;

bool OpenDrawDib()
{
    if (g_drawDib)
        return true;
    HMODULE library = KRLoadSystemLibrary(L"msvfw32.dll");
    if (!library)
        return false;
    auto open = reinterpret_cast<DrawDibOpenProc>(KRGetProcAddress(library, "DrawDibOpen"));
    auto draw = reinterpret_cast<DrawDibDrawProc>(KRGetProcAddress(library, "DrawDibDraw"));
    if (!open || !draw)
        return false;
    g_drawDib = open();
    g_drawDibDraw = draw;
    return g_drawDib != nullptr;
}

uint32_t ScreenDepth()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits > 0 ? static_cast<uint32_t>(bits) : 0;
}

// Depths whose header, colour table and rows this offscreen lays out itself.
bool IsSupportedDepth(uint32_t depth)
{
    return depth == 1 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// The trial of one channel (bit position 0 red, 8 green, 16 blue of a colour value):
// the first of two adjacent bits, from the top, that does not survive gives the width.
int32_t ChannelWidth(HDC dc, int shift)
{
    // A failed read is not taken for a lost bit. With a channel that keeps bits 7 to 3, 0x0C still
    // returns bit 3 but 0x06 comes back as 0 at i = 5, so the width is 5. A channel that keeps
    // even 0x01 is 8 bits wide.
    static const uint8_t kValues[] = {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x01};
    for (int32_t i = 0; i < 8; ++i) {
        SetPixel(dc, 0, 0, static_cast<COLORREF>(kValues[i]) << shift);
        const COLORREF back = GetPixel(dc, 0, 0);
        if (back != CLR_INVALID && ((back >> shift) & 0xFF) == 0)
            return i; // 7 minus the position of the value's higher bit
    }
    return 8;
}

} // namespace

// Combinations outside the table become 5-5-5, masks included. The masks are stacked with blue at
// the bottom: 5-6-5 gives 0xF800, 0x07E0 and 0x001F, and 5-5-5 gives 0x7C00, 0x03E0 and 0x001F.
KR16BitLayout KRMake16BitLayout(int32_t red, int32_t green, int32_t blue)
{
    struct Known {
        int32_t r, g, b;
        uint32_t kind;
    };
    static const Known kKnown[] = {{5, 5, 5, KRPixelKind555},
                                   {5, 6, 5, KRPixelKind565},
                                   {6, 5, 5, KRPixelKind655},
                                   {5, 5, 6, KRPixelKind556}};
    uint32_t kind = KRPixelKind555;
    bool known = false;
    for (const Known& k : kKnown)
        if (k.r == red && k.g == green && k.b == blue) {
            kind = k.kind;
            known = true;
        }
    if (!known)
        red = green = blue = 5;
    KR16BitLayout layout;
    layout.redMask = ((1u << red) - 1) << (blue + green);
    layout.greenMask = ((1u << green) - 1) << blue;
    layout.blueMask = (1u << blue) - 1;
    layout.pixelKind = kind;
    return layout;
}

void KRMeasureChannelWidths(HDC dc, int32_t& red, int32_t& green, int32_t& blue)
{
    red = ChannelWidth(dc, 0);
    green = ChannelWidth(dc, 8);
    blue = ChannelWidth(dc, 16);
}

bool KRGetScreen16BitLayout(int32_t& red, int32_t& green, int32_t& blue)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    // The trial runs on a bitmap compatible with the screen, so it shows the screen's format
    // without drawing on the screen.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
    HDC memory = CreateCompatibleDC(screen);
    bool measured = false;
    if (bitmap && memory) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        KRMeasureChannelWidths(memory, red, green, blue);
        SelectObject(memory, previous);
        measured = true;
    }
    if (memory)
        DeleteDC(memory);
    if (bitmap)
        DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return measured;
}

bool KRComputeOffscreenSizes(int32_t width, int32_t height, uint32_t depth, uint32_t& rowBytes,
                             uint32_t& imageBytes)
{
    // The sizes can come from part records: a product that wraps would make a small
    // block that the rows then run far past.
    if (width < 1 || height < 1 || depth == 0 || depth > 32)
        return false;
    // Rows are padded to a multiple of 4 bytes, as Windows bitmaps need. Ten pixels at 24 bits are
    // 240 bits; (240 + 31) / 32 is 8, so the row takes 32 bytes, 2 more than its pixels, and three
    // rows make 96.
    const uint64_t row = (static_cast<uint64_t>(width) * depth + 31) / 32 * 4;
    const uint64_t image = row * static_cast<uint64_t>(height);
    if (row > INT32_MAX || image > INT32_MAX)
        return false;
    rowBytes = static_cast<uint32_t>(row);
    imageBytes = static_cast<uint32_t>(image);
    return true;
}

int32_t KRGetLiveOffscreenSections() { return g_liveSections; }

// ---- construction

TWIN_KROffscreen::TWIN_KROffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                                   int32_t originY, bool topDown, bool section)
    : TKROffscreen(width, height, depth, originX, originY, topDown, section),
      fPreviousObject(nullptr), fInfoBlock(nullptr), fBitmapInfo(nullptr), fHeader(nullptr),
      fColourTable(nullptr), fPixels(nullptr), fSection(nullptr), fSavedViewportOrigin{0, 0}
{
    Construct(width, height, depth, topDown, section);
}

TWIN_KROffscreen::TWIN_KROffscreen(const TKROffscreen& other)
    : TKROffscreen(other), fPreviousObject(nullptr), fInfoBlock(nullptr), fBitmapInfo(nullptr),
      fHeader(nullptr), fColourTable(nullptr), fPixels(nullptr),
      fSection(nullptr), fSavedViewportOrigin{0, 0}
{
    // The bitmap made here has the other offscreen's shape but not its pixels, which
    // KRNewOffscreenFromDescription puts in afterwards. It is backed by a section even when the
    // source keeps its pixels in a block.
    Construct(other.GetWidth(), other.GetHeight(), other.GetDepth(), other.IsTopDown(), true);
}

void TWIN_KROffscreen::Construct(int32_t width, int32_t height, uint32_t depth, bool topDown,
                                 bool section)
{
    // fHasDevice becomes 1 only once a bitmap exists. A refused size or depth does not throw: the
    // object is left without a device, and drawing and copying then answer null or false.
    fHasDevice = 0;
    ResetFields();
    if (CreateBitmap(width, height, depth, topDown, section)) {
        SyncPixelMap(); // reads the bitmap's description first
        fHasDevice = 1;
    }
}

TWIN_KROffscreen::~TWIN_KROffscreen()
{
    CloseDrawingDC();
    ReleaseBitmap();
    ClearPixelFields();
    fHasDevice = 0;
}

// The drawing context has to be closed before this, since a bitmap must not be deleted while it is
// selected. fHeader, fBitmapInfo and fColourTable point into fInfoBlock, as fPixels does without a
// section, so they are cleared along with it.
void TWIN_KROffscreen::ReleaseBitmap()
{
    if (fSection) {
        DeleteObject(fSection);
        --g_liveSections;
    }
    KRFree(fInfoBlock);
    fPreviousObject = nullptr;
    fInfoBlock = nullptr;
    fBitmapInfo = nullptr;
    fHeader = nullptr;
    fColourTable = nullptr;
    fPixels = nullptr;
    fSection = nullptr;
    fSavedViewportOrigin = POINT{0, 0};
}

void TWIN_KROffscreen::ClearPixelInfo()
{
    CloseDrawingDC();
    ReleaseBitmap();
    TKROffscreen::ClearPixelInfo();
    fHasDevice = 0;
}

bool TWIN_KROffscreen::CreateBitmap(int32_t width, int32_t height, uint32_t depth, bool topDown,
                                    bool section)
{
    CloseDrawingDC();
    ReleaseBitmap();
    bool bitFields = false;
    KR16BitLayout layout = {};
    // Depth 0 asks for the screen's own depth. If that is 16, the channel layout is measured and
    // stored as masks; a caller who asks for 16 outright gets BI_RGB, which Windows reads as
    // 5-5-5.
    if (depth == 0) {
        depth = ScreenDepth();
        if (depth == 16) {
            int32_t r = 5, g = 5, b = 5;
            if (!KRGetScreen16BitLayout(r, g, b))
                r = g = b = 5;
            layout = KRMake16BitLayout(r, g, b);
            bitFields = true;
        }
    }
    uint32_t rowBytes = 0, imageBytes = 0;
    if (!IsSupportedDepth(depth) ||
        !KRComputeOffscreenSizes(width, height, depth, rowBytes, imageBytes))
        return false;
    const uint32_t colours = depth == 1 ? 2 : depth == 8 ? 256 : 0;
    const uint32_t tableBytes = bitFields ? 3 * sizeof(uint32_t) : colours * sizeof(RGBQUAD);
    // Without a section the pixels follow the header and table in the same block. At depth 8 the
    // table is 256 entries of 4 bytes, 1024 in all; three masks take 12. The sum is 64 bits wide
    // so that the limit check sees the true size.
    const uint64_t blockBytes =
        sizeof(BITMAPINFOHEADER) + uint64_t(tableBytes) + (section ? 0 : uint64_t(imageBytes));
    if (blockBytes > INT32_MAX)
        return false;
    try {
        fInfoBlock = static_cast<uint8_t*>(KRAllocateZeroed(static_cast<size_t>(blockBytes), 1));
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        fInfoBlock = nullptr;
    }
    if (!fInfoBlock)
        return false;

    fBitmapInfo = reinterpret_cast<BITMAPINFO*>(fInfoBlock);
    fHeader = &fBitmapInfo->bmiHeader;
    fHeader->biSize = sizeof(BITMAPINFOHEADER);
    fHeader->biWidth = width;
    fHeader->biHeight = topDown ? -height : height;
    fHeader->biPlanes = 1;
    fHeader->biBitCount = static_cast<WORD>(depth);
    fHeader->biCompression = bitFields ? BI_BITFIELDS : BI_RGB;
    fHeader->biClrUsed = colours;
    uint8_t* after = fInfoBlock + sizeof(BITMAPINFOHEADER);
    fColourTable = reinterpret_cast<RGBQUAD*>(after);
    if (bitFields) {
        const uint32_t masks[3] = {layout.redMask, layout.greenMask, layout.blueMask};
        std::memcpy(after, masks, sizeof masks);
        fPixelKind = layout.pixelKind;
    }
    // A grey ramp in reverse: entry i is n - 1 - i.
    for (uint32_t i = 0; i < colours; ++i) {
        const BYTE grey = static_cast<BYTE>(colours - 1 - i);
        fColourTable[i] = RGBQUAD{grey, grey, grey, 0};
    }

    if (!section) {
        fPixels = after + tableBytes;
        return true;
    }
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    fSection =
        screen ? CreateDIBSection(screen, fBitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!fSection || !bits) {
        if (fSection)
            DeleteObject(fSection);
        // Cleared before ReleaseBitmap, which would otherwise delete the section a second time and
        // lower g_liveSections for one that was never counted.
        fSection = nullptr;
        ReleaseBitmap();
        return false;
    }
    ++g_liveSections;
    fPixels = bits;
    std::memset(fPixels, 0, imageBytes);
    return true;
}

const uint32_t* TWIN_KROffscreen::GetMasks() const
{
    if (!fHeader || fHeader->biCompression != BI_BITFIELDS)
        return nullptr;
    return reinterpret_cast<const uint32_t*>(fInfoBlock + sizeof(BITMAPINFOHEADER));
}

void TWIN_KROffscreen::ReadBitmapInfo()
{
    if (!fHeader)
        return;
    fWidth = fHeader->biWidth;
    fHeight = std::abs(fHeader->biHeight);
    fBits = fPixels;
    fDepth = fHeader->biBitCount;
    // The same rounding as in KRComputeOffscreenSizes. The slack is the padding at the end of a
    // row, 2 bytes for ten pixels at 24 bits.
    fRowBytes = (static_cast<uint32_t>(fWidth) * fDepth + 31) / 32 * 4;
    fRowSlack = fRowBytes - static_cast<uint32_t>(fWidth) * fDepth / 8;
    fBytesPerPixel = fDepth / 8;
    fTopDown = fHeader->biHeight < 1 ? 1 : 0;
}

// ---- drawing

KRDeviceContext TWIN_KROffscreen::BeginDrawing()
{
    // Nested calls share one context, which goes when the outermost EndDrawing brings the count to
    // 0. A null answer leaves the count at 0, so there is nothing to end.
    if (fDrawingNest > 0) {
        ++fDrawingNest;
        return fDrawingDevice;
    }
    if (!fHasDevice || !fSection)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    fPreviousObject = SelectObject(dc, fSection);
    // The origin is negated: with an origin of (100, 50), a point drawn at (100, 50) lands on
    // pixel (0, 0).
    SetViewportOrgEx(dc, -fOriginX, -fOriginY, &fSavedViewportOrigin);
    fDrawingDevice = dc;
    fDrawingNest = 1;
    return dc;
}

void TWIN_KROffscreen::EndDrawing()
{
    if (fDrawingNest <= 0)
        return;
    if (--fDrawingNest == 0)
        CloseDrawingDC();
}

// Closes the context whatever the nesting depth, so that the bitmap can be replaced or deleted.
// The previous object is selected back before DeleteDC, which releases the section from the
// context.
void TWIN_KROffscreen::CloseDrawingDC()
{
    HDC dc = GetDrawingDC();
    fDrawingNest = 0;
    if (!dc)
        return;
    SetViewportOrgEx(dc, fSavedViewportOrigin.x, fSavedViewportOrigin.y, nullptr);
    SelectObject(dc, fPreviousObject);
    DeleteDC(dc);
    fDrawingDevice = nullptr;
    fPreviousObject = nullptr;
}

void TWIN_KROffscreen::SetDrawingOrigin(int32_t x, int32_t y)
{
    fOriginX = x;
    fOriginY = y;
    if (HDC dc = GetDrawingDC())
        SetViewportOrgEx(dc, -x, -y, nullptr);
}

bool TWIN_KROffscreen::SetBlitMode(uint32_t mode)
{
    if (mode == KRBlitModeVideo && (fTopDown || !OpenDrawDib()))
        return false;
    fBlitMode = mode;
    return true;
}

bool TWIN_KROffscreen::CopyToDevice(KRDeviceContext device, const TKRRect& dstRect,
                                    const TKRRect& srcRect)
{
    if (!fHasDevice || !device || !fHeader)
        return false;
    HDC target = static_cast<HDC>(device);
    const int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    if (fBlitMode == KRBlitModeVideo) {
        // Tested again although SetBlitMode did so, since SetRowOrder may have turned the rows
        // after the mode was set.
        if (fTopDown || !OpenDrawDib())
            return false;
        return g_drawDibDraw(g_drawDib, target, dstRect.left, dstRect.top, dw, dh, fHeader, fPixels,
                             srcRect.left, srcRect.top, sw, sh, 0) != 0;
    }
    if (!fSection) {
        // GDI counts the source's y from the bottom row, whatever the row order.
        const int sy = fHeight - srcRect.bottom;
        // With a height of 100 and a source from 10 to 30, sy is 70. Both 0 and GDI_ERROR count as
        // not copied.
        const int lines = StretchDIBits(target, dstRect.left, dstRect.top, dw, dh, srcRect.left, sy,
                                        sw, sh, fPixels, fBitmapInfo, DIB_RGB_COLORS, SRCCOPY);
        return lines != 0 && lines != static_cast<int>(GDI_ERROR);
    }
    // GDI may still hold batched drawing for the section; the flush finishes it before the bitmap
    // moves to another context.
    GdiFlush();
    // A bitmap can be selected into one context at a time.
    HDC drawing = GetDrawingDC();
    if (drawing)
        SelectObject(drawing, fPreviousObject);
    bool copied = false;
    if (HDC memory = CreateCompatibleDC(target)) {
        HGDIOBJ previous = SelectObject(memory, fSection);
        if (dw == sw && dh == sh)
            copied = BitBlt(target, dstRect.left, dstRect.top, dw, dh, memory, srcRect.left,
                            srcRect.top, SRCCOPY) != 0;
        else
            copied = StretchBlt(target, dstRect.left, dstRect.top, dw, dh, memory, srcRect.left,
                                srcRect.top, sw, sh, SRCCOPY) != 0;
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    if (drawing)
        SelectObject(drawing, fSection);
    return copied;
}

// ---- pixels

uint8_t* TWIN_KROffscreen::PixelAt(int32_t x, int32_t y) const
{
    // Points outside the image give null, and GetPixel and SetPixel then do nothing. In a
    // bottom-up image the top row comes last in memory: with a height of 4, y = 0 is row 3.
    if (!fHasDevice || !fPixels || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return nullptr;
    const int32_t row = fTopDown ? y : fHeight - 1 - y;
    return static_cast<uint8_t*>(fPixels) + static_cast<size_t>(row) * fRowBytes +
           static_cast<size_t>(x) * fBytesPerPixel;
}

void TWIN_KROffscreen::GetPixel(int32_t x, int32_t y, TKRPixelColor& colour)
{
    // Other depths, and points outside the image, leave colour as it was. The bytes lie blue,
    // green, red, and a 24-bit pixel, which has no alpha, is reported with 255.
    if (fBytesPerPixel != 3 && fBytesPerPixel != 4)
        return;
    const uint8_t* p = PixelAt(x, y);
    if (!p)
        return;
    colour.blue = p[0];
    colour.green = p[1];
    colour.red = p[2];
    colour.alpha = fBytesPerPixel == 4 ? p[3] : 255;
}

void TWIN_KROffscreen::SetPixel(int32_t x, int32_t y, const TKRPixelColor& colour)
{
    if (fBytesPerPixel != 4)
        return;
    uint8_t* p = PixelAt(x, y);
    if (!p)
        return;
    p[0] = static_cast<uint8_t>(colour.blue >> 8);
    p[1] = static_cast<uint8_t>(colour.green >> 8);
    p[2] = static_cast<uint8_t>(colour.red >> 8);
    p[3] = static_cast<uint8_t>(colour.alpha >> 8);
}

// ---- copies into the offscreen

bool TWIN_KROffscreen::CopyFromDC(HDC dc, const TKRRect& srcRect, const TKRRect& dstRect)
{
    if (!fHasDevice || !dc || !fHeader)
        return false;
    const int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    bool copied = false;
    // A section can be the target of StretchBlt directly. As in CopyToDevice, an open drawing
    // context has to let go of it first and gets it back at the end.
    if (memory && fSection) {
        HDC drawing = GetDrawingDC();
        if (drawing)
            SelectObject(drawing, fPreviousObject);
        HGDIOBJ previous = SelectObject(memory, fSection);
        copied = StretchBlt(memory, dstRect.left, dstRect.top, dw, dh, dc, srcRect.left,
                            srcRect.top, sw, sh, SRCCOPY) != 0;
        GdiFlush();
        SelectObject(memory, previous);
        if (drawing)
            SelectObject(drawing, fSection);
    } else if (memory) {
        // The block's pixels go through a bitmap of the whole offscreen, so those
        // outside the destination stay as they were.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, fWidth, fHeight);
        if (bitmap && SetDIBits(screen, bitmap, 0, static_cast<UINT>(fHeight), fPixels, fBitmapInfo,
                                DIB_RGB_COLORS) != 0) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            copied = StretchBlt(memory, dstRect.left, dstRect.top, dw, dh, dc, srcRect.left,
                                srcRect.top, sw, sh, SRCCOPY) != 0;
            // GetDIBits needs the bitmap out of any context, so it is deselected before the pixels
            // are read back.
            SelectObject(memory, previous);
            // GetDIBits writes into the header and colour table it is given: a copy
            // keeps the offscreen's own.
            const size_t infoBytes =
                static_cast<size_t>(static_cast<uint8_t*>(fPixels) - fInfoBlock);
            void* info = KRAllocate(infoBytes);
            std::memcpy(info, fInfoBlock, infoBytes);
            copied = copied && GetDIBits(screen, bitmap, 0, static_cast<UINT>(fHeight), fPixels,
                                         static_cast<BITMAPINFO*>(info), DIB_RGB_COLORS) != 0;
            KRFree(info);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
    if (screen)
        ReleaseDC(nullptr, screen);
    return copied;
}

bool TWIN_KROffscreen::CopyFromContext(IKRGraphicContext* context, const TKRRect& srcRect,
                                       const TKRRect& dstRect)
{
    if (!context)
        return false;
    HDC dc = static_cast<HDC>(context->GetPlatformHandle());
    if (!dc)
        return false;
    TKRPoint origin(0, 0);
    context->GetOrigin(origin);
    // The caller's rectangle is shifted by the context's origin, because CopyFromDC hands its
    // coordinates straight to GDI.
    TKRRect source = srcRect;
    source += origin;
    return CopyFromDC(dc, source, dstRect);
}

bool TWIN_KROffscreen::CopyFromContextWhole(IKRGraphicContext* context, const TKRRect& srcRect)
{
    TKRRect whole(0, 0, 0, 0);
    return CopyFromContext(context, srcRect, GetRect(whole));
}

bool TWIN_KROffscreen::SetRowOrder(bool topDown)
{
    // Answers false for a section, for an offscreen without pixels and also when the rows already
    // run the requested way, so false does not have to mean a failure.
    if (!fHasDevice || fSection || !fHeader || !fPixels || (fTopDown != 0) == topDown)
        return false;
    uint8_t* temporary = nullptr;
    try {
        temporary = static_cast<uint8_t*>(KRAllocate(fRowBytes));
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return false;
    }
    auto* rows = static_cast<uint8_t*>(fPixels);
    // Rows are swapped from the outside in through one spare row. With five rows, 0 trades with 4
    // and 1 with 3, and row 2 stays.
    for (int32_t i = 0, j = fHeight - 1; i < j; ++i, --j) {
        uint8_t* a = rows + static_cast<size_t>(i) * fRowBytes;
        uint8_t* b = rows + static_cast<size_t>(j) * fRowBytes;
        std::memcpy(temporary, a, fRowBytes);
        std::memcpy(a, b, fRowBytes);
        std::memcpy(b, temporary, fRowBytes);
    }
    KRFree(temporary);
    // The sign of biHeight states the row order. It changes together with the rows, so the image
    // looks the same, and SyncPixelMap then brings fTopDown into line.
    fHeader->biHeight = -fHeader->biHeight;
    SyncPixelMap();
    return true;
}

// ---- factories

TKROffscreen* KRNewOffscreen(int32_t width, int32_t height, uint32_t depth, int32_t originX,
                             int32_t originY, bool topDown, bool section)
{
    // Null stands for an out-of-memory exception during construction. A bitmap that CreateBitmap
    // could not make, even for lack of memory, still gives an object, one without a device, which
    // callers have to check for.
    try {
        return new TWIN_KROffscreen(width, height, depth, originX, originY, topDown, section);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return nullptr;
    }
}

TKROffscreen* KRNewOffscreenFromDescription(TKROffscreen* source)
{
    if (!source)
        return nullptr;
    TWIN_KROffscreen* offscreen = nullptr;
    try {
        offscreen = new TWIN_KROffscreen(*source);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return nullptr;
    }
    if (source->HasDevice()) {
        // The copy's drawing origin would move the pixels: they go in at (0, 0).
        offscreen->SetDrawingOrigin(0, 0);
        source->CopyToOffscreen(offscreen);
        offscreen->SetDrawingOrigin(source->GetDrawingOriginX(), source->GetDrawingOriginY());
    }
    return offscreen;
}
