// The clipboard's text, images and private flavours, opened for the program's main
// window. Blocks written by other programs are read only within their size.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KRClipboard.h"
#include "KRClipboardImageWin.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "KRString.h"
#include "KRWideTextWin.h"
#include "TWIN_KRPlatformEvent.h"

namespace {

// Closes the clipboard on every way out, exceptions among them.
class OpenClipboardFor {
public:
    // Opening fails while another window holds the clipboard, so users of this class must ask
    // IsOpen before going on.
    OpenClipboardFor() : fOpen(OpenClipboard(KRGetMainFrameWindow()) != 0) {}
    ~OpenClipboardFor()
    {
        if (fOpen)
            CloseClipboard();
    }
    // A copy would close the clipboard a second time.
    OpenClipboardFor(const OpenClipboardFor&) = delete;
    OpenClipboardFor& operator=(const OpenClipboardFor&) = delete;
    bool IsOpen() const { return fOpen; }

private:
    bool fOpen;
};

// A clipboard block locked while it lives, with the size the system gives it.
class LockedBlock {
public:
    // A null handle, or one that cannot be locked, gives null bytes and size 0. The block itself
    // belongs to the clipboard and is only unlocked here. Declare this after OpenClipboardFor, so
    // that it is unlocked before the clipboard closes.
    explicit LockedBlock(HANDLE block)
        : fBlock(block), fBytes(block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr),
          fSize(fBytes ? GlobalSize(block) : 0)
    {
    }
    ~LockedBlock()
    {
        if (fBytes)
            GlobalUnlock(fBlock);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    const uint8_t* Bytes() const { return fBytes; }
    std::size_t Size() const { return fSize; }

private:
    HANDLE fBlock;
    // Must stay ahead of fSize: members are initialised in this order, and fSize is worked out
    // from fBytes.
    const uint8_t* fBytes;
    std::size_t fSize;
};

// Emptying an open clipboard changes its owner, so the writers ask for it after EmptyClipboard and
// the readers while the clipboard is open.
KRClipboardOwner CurrentOwner() { return GetClipboardOwner(); }

// A movable, shareable block holding the bytes; null when none can be made.
HGLOBAL NewBlock(const void* bytes, std::size_t size, bool zeroFill = false)
{
    // The clipboard wants movable memory. A movable block of size 0 would be created as discarded
    // and could not be locked, hence at least one byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | (zeroFill ? GMEM_ZEROINIT : 0), size ? size : 1);
    if (!block)
        return nullptr;
    void* at = GlobalLock(block);
    if (!at) {
        GlobalFree(block);
        return nullptr;
    }
    if (bytes && size)
        std::memcpy(at, bytes, size);
    GlobalUnlock(block);
    return block;
}

// The clipboard takes the block; when it does not, it is freed here.
bool HandOver(UINT format, HANDLE block)
{
    // After success the system owns the block, and the program must no longer change or free it.
    if (SetClipboardData(format, block))
        return true;
    // A bitmap is a GDI object and not global memory, so it needs its own way of being freed.
    // Another format holding a GDI handle would need a case here too.
    if (format == CF_BITMAP)
        DeleteObject(block);
    else
        GlobalFree(block);
    return false;
}

// Offscreens larger than this are not made from another program's data.
constexpr uint64_t kMaxImageBytes = 0x40000000;

std::unique_ptr<TKROffscreen> NewImage(int64_t width, int64_t height)
{
    // The signs are tested before the conversion to unsigned. At four bytes a pixel, 16384 by
    // 16384 comes to exactly the limit and is still accepted.
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * height * 4 > kMaxImageBytes)
        return nullptr;
    std::unique_ptr<TKROffscreen> image(KRNewOffscreen(
        static_cast<int32_t>(width), static_cast<int32_t>(height), 32, 0, 0, true, true));
    // The callers store four bytes for each pixel straight into the image, so any other depth or
    // missing bits must be refused.
    if (!image || !image->GetBits() || image->GetDepth() != 32)
        return nullptr;
    return image;
}

uint8_t* ImageRow(TKROffscreen& image, int32_t y)
{
    // y counts from the top of the picture. In a bottom-up image of height 10, y = 0 is stored row
    // 9.
    const int32_t row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
    return static_cast<uint8_t*>(image.GetBits()) +
           static_cast<std::size_t>(row) * image.GetRowBytes();
}

// For example 15 becomes 16, and 16 stays 16.
uint64_t RoundUp4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

// A device-independent bitmap of 8, 24 or 32 bits, uncompressed, every part of it
// inside the block; null otherwise.
std::unique_ptr<TKROffscreen> ImageFromDIB(const uint8_t* bytes, std::size_t size)
{
    if (!bytes || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    // Copied out because KRNewImageFromDIB accepts bytes at any address, which need not be aligned
    // for the structure.
    std::memcpy(&header, bytes, sizeof header);
    // Longer header versions pass as long as they lie within the block; the pixels are then found
    // through biSize, not through the size of this structure.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biPlanes != 1 ||
        header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0)
        return nullptr;
    const int64_t width = header.biWidth;
    const bool bottomUp = header.biHeight > 0;
    // A negative height means the rows are stored from the top. It is widened before the sign
    // changes, since the lowest 32-bit value has no positive counterpart.
    const int64_t height = bottomUp ? int64_t(header.biHeight) : -int64_t(header.biHeight);
    const uint32_t bits = header.biBitCount;
    if (bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    uint64_t colours = 0;
    if (bits == 8) {
        // A count of 0 stands for the full table of 256 colours.
        colours = header.biClrUsed ? header.biClrUsed : 256;
        if (colours > 256)
            return nullptr;
    }
    // With a 40-byte header and 256 colours of four bytes each, the pixels start at 1064.
    const uint64_t start = RoundUp4(uint64_t(header.biSize) + 4 * colours);
    // Rows are padded to four bytes: five pixels of 24 bits take 15 bytes and occupy 16.
    const uint64_t rowBytes = RoundUp4(uint64_t(bits / 8) * uint64_t(width));
    // The first test has to come first, because size - start would wrap around if start were
    // larger.
    if (start > size || rowBytes * uint64_t(height) > size - start)
        return nullptr;
    std::unique_ptr<TKROffscreen> image = NewImage(width, height);
    if (!image)
        return nullptr;
    const uint8_t* pixels = bytes + start;
    if (bits == 8) {
        // The colour table is applied by the system's own transfer.
        KRDeviceContext device = image->BeginDrawing();
        if (!device)
            return nullptr;
        // Gets the block's own header, so the system takes both the colour table and the row order
        // from there.
        const int copied = StretchDIBits(
            static_cast<HDC>(device), 0, 0, int(width), int(height), 0, 0, int(width), int(height),
            pixels, reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS, SRCCOPY);
        image->EndDrawing();
        // GDI may hold drawing back in a batch; flushing makes sure it has reached the image's
        // bits before anyone reads them.
        GdiFlush();
        return copied > 0 ? std::move(image) : nullptr;
    }
    const uint32_t step = bits / 8;
    for (int64_t y = 0; y < height; ++y) {
        // For a bottom-up source the top row is the last one stored, so y = 0 reads row height -
        // 1.
        const uint8_t* in = pixels + rowBytes * uint64_t(bottomUp ? height - 1 - y : y);
        uint8_t* out = ImageRow(*image, static_cast<int32_t>(y));
        for (int64_t x = 0; x < width; ++x, in += step, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            // A 24-bit source has no fourth byte; the image then keeps the one it was created
            // with.
            if (step == 4)
                out[3] = in[3];
        }
    }
    return image;
}

std::unique_ptr<TKROffscreen> ImageFromBitmap(HBITMAP bitmap)
{
    BITMAP description;
    // GetObjectW returns the full size of this structure only for a bitmap handle, so other
    // handles are refused here.
    if (!bitmap || GetObjectW(bitmap, sizeof description, &description) != sizeof description)
        return nullptr;
    std::unique_ptr<TKROffscreen> image = NewImage(description.bmWidth, description.bmHeight);
    if (!image)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    // The negative height asks for rows from the top, so row y of the buffer matches ImageRow's y.
    info.bmiHeader.biHeight = -description.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::size_t rowBytes = std::size_t(description.bmWidth) * 4;
    // The rows pass through this buffer because the image may be stored bottom-up or with a
    // different row size. Rows of 32-bit pixels need no padding.
    std::vector<uint8_t> rows(rowBytes * std::size_t(description.bmHeight));
    HDC screen = GetDC(nullptr);
    const int got = GetDIBits(screen, bitmap, 0, UINT(description.bmHeight), rows.data(), &info,
                              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (got != description.bmHeight)
        return nullptr;
    for (int32_t y = 0; y < description.bmHeight; ++y)
        std::memcpy(ImageRow(*image, y), rows.data() + rowBytes * std::size_t(y), rowBytes);
    return image;
}

std::unique_ptr<TKROffscreen> ImageFromMetafile(HENHMETAFILE metafile)
{
    ENHMETAHEADER header;
    // As with the bitmap, a result other than the full header size means the handle cannot be
    // used.
    if (!metafile || GetEnhMetaFileHeader(metafile, sizeof header, &header) != sizeof header)
        return nullptr;
    const RECTL& b = header.rclBounds;
    std::unique_ptr<TKROffscreen> image =
        NewImage(int64_t(b.right) - b.left, int64_t(b.bottom) - b.top);
    if (!image)
        return nullptr;
    KRDeviceContext device = image->BeginDrawing();
    if (!device)
        return nullptr;
    const RECT into = {b.left, b.top, b.right, b.bottom};
    PlayEnhMetaFile(static_cast<HDC>(device), metafile, &into);
    image->EndDrawing();
    GdiFlush();
    return image;
}

// The table of private formats, filled as flavours are registered; kept for the run.
std::vector<std::pair<uint32_t, UINT>>& PrivateFormats()
{
    // Handed out by reference, so KRGetClipboardFormat adds to the same table that
    // KRFindClipboardFormat searches.
    static std::vector<std::pair<uint32_t, UINT>> table;
    return table;
}

constexpr uint32_t kText = 0x74657874;  // 'text'
constexpr uint32_t kImage = 0x696D6167; // 'imag'

} // namespace

TKROffscreen* KRNewImageFromDIB(const uint8_t* bytes, std::size_t size)
{
    // The caller owns the image from here on; null means the bytes were refused.
    return ImageFromDIB(bytes, size).release();
}

KRErr KRGetClipboardOwner(KRClipboardOwner& owner)
{
    owner = CurrentOwner();
    return 0;
}

// The system offers this format for 8-bit text too, so one test covers both. The clipboard need
// not be open for it.
bool KRClipboardHasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }

bool KRClipboardHasImage()
{
    // The system derives CF_DIB from a bitmap, and the older metafile form from an enhanced one,
    // so these two tests cover the formats KRReadClipboardImage tries.
    return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_METAFILEPICT);
}

KRErr KRChooseClipboardFlavor(const TKRArray<uint32_t>& flavors, uint32_t& flavor)
{
    // The caller's order decides: the first text or image entry wins. The clipboard is not
    // consulted, and flavor stays unchanged when there is no match.
    for (uint32_t i = 0; i < flavors.GetCount(); ++i) {
        if (flavors[i] == kText || flavors[i] == kImage) {
            flavor = flavors[i];
            return 0;
        }
    }
    return KRErrClipboard;
}

KRErr KRReadClipboardText(TKRString& text, KRClipboardOwner& owner)
{
    OpenClipboardFor clipboard;
    if (!clipboard.IsOpen())
        return KRErrClipboard;
    owner = CurrentOwner();
    // Text is exchanged as UTF-16, so other programs' characters arrive whole; the
    // system converts the 8-bit forms.
    LockedBlock block(GetClipboardData(CF_UNICODETEXT));
    if (!block.Bytes())
        return KRErrClipboard;
    // The block's size in bytes goes along with the pointer, so the conversion does not have to
    // rely on a terminator.
    const std::string utf8 =
        KRUTF8FromUTF16Block(reinterpret_cast<const wchar_t*>(block.Bytes()), block.Size());
    text.SetText(utf8.data(), static_cast<uint32_t>(utf8.size()));
    return 0;
}

KRErr KRWriteClipboardText(const TKRString& text, KRClipboardOwner& owner)
{
    OpenClipboardFor clipboard;
    if (!clipboard.IsOpen())
        return KRErrClipboard;
    // Emptying discards the old content and makes the window that opened the clipboard its owner,
    // which has to happen before data is set.
    EmptyClipboard();
    owner = CurrentOwner();
    const std::wstring units = KRUTF16FromUTF8(text.GetCString());
    // One unit more for the terminator: "ab" takes three units, or six bytes.
    HGLOBAL block = NewBlock(units.c_str(), (units.size() + 1) * sizeof(wchar_t));
    if (!block)
        return KRErrOutOfMemory;
    HandOver(CF_UNICODETEXT, block);
    return 0;
}

KRErr KRReadClipboardImage(TKROffscreen*& image, KRClipboardOwner& owner)
{
    // Cleared first, so image is null on each failing return.
    image = nullptr;
    OpenClipboardFor clipboard;
    if (!clipboard.IsOpen())
        return KRErrClipboard;
    owner = CurrentOwner();
    // The formats are tried in turn, and the next one also gets its chance when the one before was
    // present but refused, for instance a compressed bitmap.
    std::unique_ptr<TKROffscreen> read;
    if (IsClipboardFormatAvailable(CF_DIB)) {
        LockedBlock block(GetClipboardData(CF_DIB));
        read = ImageFromDIB(block.Bytes(), block.Size());
    }
    if (!read && IsClipboardFormatAvailable(CF_BITMAP))
        read = ImageFromBitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
    if (!read && IsClipboardFormatAvailable(CF_ENHMETAFILE))
        read = ImageFromMetafile(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)));
    if (!read)
        return KRErrClipboard;
    // The caller receives the image and has to delete it.
    image = read.release();
    return 0;
}

KRErr KRWriteClipboardImage(TKROffscreen* image, KRClipboardOwner& owner)
{
    // Four bytes a pixel are read from it.
    if (!image || image->GetDepth() != 32 || !image->GetBits())
        return KRErrBadParameter;
    TKRRect bounds;
    image->GetBounds(bounds);
    const int64_t width = int64_t(bounds.right) - bounds.left;
    const int64_t height = int64_t(bounds.bottom) - bounds.top;
    // Rows and pixels are read from the image's first ones on, so bounds larger than the image
    // would read beyond its memory.
    if (width <= 0 || height <= 0 || width > image->GetWidth() || height > image->GetHeight() ||
        uint64_t(width) * uint64_t(height) * 4 > kMaxImageBytes)
        return KRErrBadParameter;
    // The checks on the image come before this, so a refused image leaves the clipboard's old
    // content in place.
    OpenClipboardFor clipboard;
    if (!clipboard.IsOpen())
        return KRErrClipboard;
    EmptyClipboard();
    owner = CurrentOwner();

    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::size_t pixelBytes = rowBytes * std::size_t(height);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = LONG(width);
    // A positive height declares the rows as stored from the bottom up, which is the order the
    // copy below produces.
    header.biHeight = LONG(height);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(pixelBytes);
    // 3780 pixels a metre is about 96 to the inch: 3780 times 0.0254 is 96.01.
    header.biXPelsPerMeter = 3780;
    header.biYPelsPerMeter = 3780;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof header + pixelBytes);
    if (dib) {
        auto* at = static_cast<uint8_t*>(GlobalLock(dib));
        if (at) {
            std::memcpy(at, &header, sizeof header);
            // The image's top row goes to the end of the block: with height 3, row 0 lands in
            // place 2.
            for (int32_t y = 0; y < int32_t(height); ++y)
                std::memcpy(at + sizeof header + rowBytes * std::size_t(height - 1 - y),
                            ImageRow(*image, y), rowBytes);
            GlobalUnlock(dib);
        } else {
            GlobalFree(dib);
            // Failing here is not final, because the bitmap alone can still be offered.
            dib = nullptr;
        }
    }
    std::vector<uint8_t> topDown(pixelBytes);
    for (int32_t y = 0; y < int32_t(height); ++y)
        std::memcpy(topDown.data() + rowBytes * std::size_t(y), ImageRow(*image, y), rowBytes);
    BITMAPINFO info = {};
    info.bmiHeader = header;
    // This copy of the pixels runs from the top, and the negative height says so.
    info.bmiHeader.biHeight = -LONG(height);
    // The bitmap is made to suit the screen's format, whatever the source depth.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, topDown.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (!bitmap && !dib)
        return KRErrOutOfMemory;
    EmptyClipboard();
    if (bitmap)
        HandOver(CF_BITMAP, bitmap);
    if (dib)
        HandOver(CF_DIB, dib);
    return 0;
}

bool KRFindClipboardFormat(uint32_t flavor, uint32_t& format)
{
    // On a miss format is left alone, and nothing is registered.
    for (const auto& entry : PrivateFormats()) {
        if (entry.first == flavor) {
            format = entry.second;
            return true;
        }
    }
    return false;
}

uint32_t KRGetClipboardFormat(uint32_t flavor)
{
    uint32_t format = 0;
    if (KRFindClipboardFormat(flavor, format))
        return format;
    wchar_t name[] = L"KRClip_????";
    // The flavour's four bytes replace the question marks, highest first, so 0x74657874 gives
    // "KRClip_text". The cast to uint8_t keeps just one byte of each shifted value.
    for (int i = 0; i < 4; ++i)
        name[7 + i] = wchar_t(uint8_t(flavor >> (24 - 8 * i)));
    // Windows returns the same number for the same name in other programs of the session, so two
    // running copies can exchange the data. A failure gives 0, which is not stored, so the next
    // call tries again.
    format = RegisterClipboardFormatW(name);
    if (format)
        PrivateFormats().push_back({flavor, UINT(format)});
    return format;
}

KRErr KRReadClipboardData(uint32_t flavor, void*& data, uint32_t& size, KRClipboardOwner& owner)
{
    data = nullptr;
    size = 0;
    uint32_t format = 0;
    OpenClipboardFor clipboard;
    if (!clipboard.IsOpen())
        return KRErrClipboard;
    owner = CurrentOwner();
    // Only looks the flavour up: one that was not registered through KRGetClipboardFormat in this
    // run cannot be read.
    if (!KRFindClipboardFormat(flavor, format))
        return KRErrClipboard;
    LockedBlock block(GetClipboardData(format));
    if (!block.Bytes() || block.Size() > UINT32_MAX)
        return KRErrClipboard;
    // The block is the clipboard's and must not be used after closing, so the caller gets a copy
    // and releases it with KRFree. An empty block still gives a pointer that is not null.
    void* copy = KRAllocate(block.Size() ? block.Size() : 1);
    if (!copy)
        return KRErrOutOfMemory;
    std::memcpy(copy, block.Bytes(), block.Size());
    data = copy;
    // This is the size the system reports for the block, which may be larger than the size that
    // was written.
    size = static_cast<uint32_t>(block.Size());
    return 0;
}

KRErr KRWriteClipboardData(uint32_t flavor, const void* data, uint32_t size,
                           KRClipboardOwner& owner)
{
    OpenClipboardFor clipboard;
    if (!clipboard.IsOpen())
        return KRErrClipboard;
    // The clipboard is emptied on each call, so a second flavour written this way replaces the
    // first and does not join it.
    EmptyClipboard();
    owner = CurrentOwner();
    const uint32_t format = KRGetClipboardFormat(flavor);
    if (!format)
        return KRErrClipboard;
    HGLOBAL block = NewBlock(data, size);
    if (!block)
        return KRErrOutOfMemory;
    HandOver(format, block);
    return 0;
}
