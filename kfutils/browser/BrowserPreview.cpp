/*
 * Keeps a small picture of 32-bit pixels, 64 by 64 or 86 by 64, fills it from a pixel map or from
 * a stream block, and draws it scaled into a cell. SetLayout allocates the buffer, so the code
 * that fills pixels calls it first; UpdatePixelInfo has to follow before Draw, which works from
 * the description and not from the layout alone. Reading accepts two plane forms and two text
 * forms, while writing produces only the plane forms.
 */
#include "browser/BrowserPreview.h"

#include <new>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRMemFill.h"
#include "KRPackedBytes.h"
#include "KRPixelFX.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "browser/BrowserDB.h"

namespace {

constexpr uint32_t kSquarePlanesKey = KFCode("RLEB");
constexpr uint32_t kWidePlanesKey = KFCode("TVPr");
constexpr uint32_t kBitsKey = KFCode("Bits");
constexpr uint32_t kLineKey = KFCode("Line");

// Rows 0 to 63 take 'Line' tokens; one more starts over without a row.
constexpr int32_t kLastLineRow = KFBrowserPreviewHeight - 1;

// An unknown layout, such as the initial -1, has width 0; it then has no bytes and gets no buffer.
int32_t WidthOf(int32_t layout)
{
    if (layout == KFBrowserLayoutSquare)
        return KFBrowserPreviewSquareWidth;
    if (layout == KFBrowserLayoutWide)
        return KFBrowserPreviewWideWidth;
    return 0;
}

// Square gives 64 * 64 = 4096 pixels, wide 86 * 64 = 5504; at four bytes each that is 16384 and
// 22016 bytes.
int32_t PixelCountOf(int32_t layout) { return WidthOf(layout) * KFBrowserPreviewHeight; }

} // namespace

void KFBrowserDecodeSixBitText(const TKRString& text, uint8_t* destination, int32_t count)
{
    if (count <= 0 || !destination)
        return;
    // Rounded up to whole groups. One wide row of 344 bytes takes 115 groups, or 460 characters,
    // which decode to 345 bytes; the last one is dropped by the copy at the end.
    const int32_t groups = (count + 2) / 3;
    const int32_t length = static_cast<int32_t>(text.GetByteLength());
    // Padded with zero bytes so that short text can be read in whole groups; characters beyond the
    // last group are ignored. A missing character has the value (0 - 32) & 63 = 32, so a wholly
    // missing group decodes to the bytes 0x82, 0x08 and 0x20.
    std::vector<uint8_t> input(static_cast<size_t>(length > 4 * groups ? length : 4 * groups), 0);
    for (int32_t i = 0; i < length; ++i)
        input[static_cast<size_t>(i)] = static_cast<uint8_t>(text.GetCString()[i]);
    // Two spare bytes are enough for the last group to be written whole, even when count ends
    // inside it.
    std::vector<uint8_t> output(static_cast<size_t>(count + 2), 0);
    for (int32_t g = 0; g < groups; ++g) {
        uint32_t value = 0;
        // The first character gives the highest six bits. Four '!' characters have the value 1
        // each and build 0x041041, stored as 0x04, 0x10, 0x41.
        for (int32_t k = 0; k < 4; ++k)
            value = (value << 6) | ((input[static_cast<size_t>(4 * g + k)] - 32u) & 63u);
        output[static_cast<size_t>(3 * g)] = static_cast<uint8_t>(value >> 16);
        output[static_cast<size_t>(3 * g + 1)] = static_cast<uint8_t>(value >> 8);
        output[static_cast<size_t>(3 * g + 2)] = static_cast<uint8_t>(value);
    }
    KRCopyMemory(destination, output.data(), count);
}

TBrowserPreview::TBrowserPreview() : fPixels(nullptr), fPixelInfo(), fLinesRead(0), fLayout(-1)
{
    fPixelInfo.valid = 0;
}

TBrowserPreview::~TBrowserPreview() { FreePixels(); }

// fPixelInfo keeps the old address after this, so it must not be used until UpdatePixelInfo has
// run again.
void TBrowserPreview::FreePixels()
{
    delete[] fPixels;
    fPixels = nullptr;
}

int32_t TBrowserPreview::GetWidth() const { return WidthOf(fLayout); }

int32_t TBrowserPreview::GetByteCount() const { return 4 * PixelCountOf(fLayout); }

void TBrowserPreview::SetLayout(int32_t layout)
{
    // The same layout keeps the buffer and its contents. Repeated 'Line' tokens rely on this: each
    // sets the wide layout again, and the rows read before must survive.
    if (layout != fLayout)
        FreePixels();
    // Set before GetByteCount, which works from fLayout.
    fLayout = layout;
    const int32_t bytes = GetByteCount();
    if (fPixels || bytes == 0)
        return;
    // A failed allocation returns null here and is raised as a KRErrOutOfMemory exception instead
    // of std::bad_alloc.
    fPixels = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    if (!fPixels)
        KRThrow(KRErrOutOfMemory, KFBrowserPreviewSourcePath, KFBrowserPreviewLineNoPixels);
    KRFillMemory32(0xFFFFFFFF, fPixels, bytes);
}

void TBrowserPreview::UpdatePixelInfo()
{
    const int32_t width = GetWidth();
    const int32_t height = width ? KFBrowserPreviewHeight : 0;
    // A row takes width * 4 bytes without padding: 256 for square, 344 for wide. The row offsets
    // used for 'Line' tokens depend on this.
    fPixelInfo = TKRPixelBufferInfo(fPixels, static_cast<uint32_t>(width * 4), width, height, 32,
                                    32, 4, true, 0);
}

bool TBrowserPreview::SetFromPixelMap(const TKRPixelBufferInfo& map, const uint8_t* mask,
                                      bool useMask)
{
    // Only equality of the sides counts, not the size: a 32 by 32 map becomes square, a 100 by 50
    // map becomes wide and is scaled to 86 by 64.
    SetLayout(map.width != map.height ? KFBrowserLayoutWide : KFBrowserLayoutSquare);
    UpdatePixelInfo();
    TKRPixelFX engine;
    const TKRRect whole(0, 0, fPixelInfo.width, fPixelInfo.height);
    const TKRRect source(0, 0, map.width, map.height);
    const bool moved = engine.TransferPixels(&fPixelInfo, &whole, &map, &source, true, false);
    // The mask has one byte for each pixel of the map, so it fits the preview only when both have
    // the same size. A map that was scaled is left unmasked.
    if (moved && useMask && mask && map.width == fPixelInfo.width &&
        map.height == fPixelInfo.height) {
        for (int32_t y = 0; y < map.height; ++y)
            for (int32_t x = 0; x < map.width; ++x)
                if (mask[y * map.width + x] == 0)
                    *fPixelInfo.GetPixelAddress32(x, y) = 0xFFFFFFFF;
    }
    return moved;
}

void TBrowserPreview::Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t displayLayout,
                           uint32_t flags, const TKRRect* clip)
{
    if (!context || !IsComplete())
        return;
    TKRRect source(0, 0, fPixelInfo.width, fPixelInfo.height);
    if (fLayout == KFBrowserLayoutWide && displayLayout != KFBrowserLayoutWide) {
        // Columns 11 to 74 remain, 86 - 2 * 11 = 64 of them, so the middle fills a square cell
        // without being squeezed.
        source.left = KFBrowserPreviewWideMargin;
        source.right = fPixelInfo.width - KFBrowserPreviewWideMargin;
    }
    TKRPixelFX engine;
    context->DrawOffscreenMasked(&fPixelInfo, source, rect, clip ? *clip : rect, &engine,
                                 (flags & KFBrowserPreviewSmooth) != 0,
                                 (flags & KFBrowserPreviewBlend) != 0);
}

// ---- the 'Prev' block

void TBrowserPreview::ReadBlock(TKRiostream& stream)
{
    TKRStreamBased::ReadBlock(stream);
    // The text tokens fill only the buffer, so the description is brought up to date once the
    // block has been read.
    UpdatePixelInfo();
}

void TBrowserPreview::ReadPlanes(TKRiostream& stream, int32_t layout)
{
    SetLayout(layout);
    UpdatePixelInfo();
    KRReadBeginBlock(stream);
    const int32_t count = PixelCountOf(layout);
    for (int32_t plane = 0; plane < 4; ++plane) {
        // The planes are interleaved: plane 0 fills bytes 0, 4, 8 and so on, plane 1 bytes 1, 5,
        // 9. WriteTokens has to keep the same plane order, count and step.
        KRReadBytesPacked(fPixels + plane, stream, count, 4, KRByteModeSixBit);
        // A plane cut short leaves its bytes unread: the rest is not this block.
        if (stream.Failed())
            KR_THROW(KRErrBadFormat);
    }
    KRReadEndBlock(stream);
}

void TBrowserPreview::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == kSquarePlanesKey) {
        ReadPlanes(stream, KFBrowserLayoutSquare);
    } else if (key == kWidePlanesKey) {
        ReadPlanes(stream, KFBrowserLayoutWide);
    } else if (key == kBitsKey) {
        SetLayout(KFBrowserLayoutWide);
        TKRDynamicString text;
        KRReadQuotedString(stream, text, false);
        KFBrowserDecodeSixBitText(text, fPixels, GetByteCount());
    } else if (key == kLineKey) {
        SetLayout(KFBrowserLayoutWide);
        TKRDynamicString text;
        KRReadQuotedString(stream, text, false);
        // Each token fills the next 344-byte row; the last, row 63, starts at byte 21672 of 22016.
        // The 65th token only sets the count back to 0 and its text is not used, so a 66th would
        // write row 0 again.
        if (fLinesRead <= kLastLineRow) {
            const int32_t rowBytes = 4 * KFBrowserPreviewWideWidth;
            KFBrowserDecodeSixBitText(text, fPixels + fLinesRead * rowBytes, rowBytes);
            ++fLinesRead;
        } else {
            fLinesRead = 0;
        }
    } else {
        TKRStreamBased::ReadToken(key, stream);
    }
}

// A picture read from 'Bits' or 'Line' is written as 'TVPr', since those forms set the wide
// layout. Without pixels only the base class's tokens are written.
void TBrowserPreview::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    if (!fPixels || (fLayout != KFBrowserLayoutSquare && fLayout != KFBrowserLayoutWide))
        return;
    KRWriteBeginBlock(stream, fLayout == KFBrowserLayoutSquare ? kSquarePlanesKey : kWidePlanesKey,
                      false);
    const int32_t count = PixelCountOf(fLayout);
    for (int32_t plane = 0; plane < 4; ++plane)
        KRWriteBytesPacked(fPixels + plane, stream, count, 4, KRByteModeSixBit, false);
    KRWriteEndBlock(stream);
}
