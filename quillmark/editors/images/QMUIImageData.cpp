/*
 * Turns an image resource, a 16-byte header followed by byte planes, into a 32-bit offscreen and
 * back, and holds the pixel helpers that both directions rest on. Parsing checks the header, then
 * the length of the data, and allocates only after both have passed. The planes lie one after
 * another, red, green, blue and then mask, and a mask byte is 255 minus the alpha. The helpers
 * reach pixels through QMPixelRow, which hides the row order, and the copy and fill helpers clip
 * first, so callers may pass rectangles that stick out.
 */
#include "editors/images/QMUIImageData.h"

#include <cstring>

#include "KRByteSwapStream.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "KRPackedBytes.h"
#include "KRstrstream.h"

namespace {

// Four 32-bit fields: flags, width, height and channel count, at offsets 0, 4, 8 and 12.
constexpr uint32_t kHeaderBytes = 16;

// Built byte by byte, so neither the machine's byte order nor the alignment of the data matters:
// 00 00 01 00 gives 256.
uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Whether the PackBits stream in the bytes holds count bytes before the bytes end. A
// run may go past count (the reader cuts it), never past the data.
bool PackedStreamHolds(const uint8_t* data, uint32_t size, uint32_t count)
{
    uint32_t offset = 0;
    // 64 bits wide, so the last run added cannot wrap the sum when count is near the 32-bit limit.
    uint64_t decoded = 0;
    while (decoded < count) {
        if (offset >= size)
            return false;
        const uint32_t header = data[offset++];
        // From 128 up the next byte is repeated 257 - header times, so 0xFE means 3 copies; below
        // 128, header + 1 literal bytes follow, so 0x02 means 3 of them.
        if (header >= 128) {
            if (offset >= size)
                return false;
            ++offset;
            decoded += 257 - header;
        } else {
            const uint32_t n = header + 1;
            // Compared with what remains rather than as offset + n, which could wrap. The offset
            // is at most size here, so the subtraction does not go below 0.
            if (n > size - offset)
                return false;
            offset += n;
            decoded += n;
        }
    }
    return true;
}

// Frees a byte buffer however the scope ends.
struct TOwnedBytes {
    explicit TOwnedBytes(uint32_t count) : bytes(static_cast<uint8_t*>(KRAllocate(count))) {}
    ~TOwnedBytes() { KRFree(bytes); }
    // Two owners would free the same buffer twice.
    TOwnedBytes(const TOwnedBytes&) = delete;
    TOwnedBytes& operator=(const TOwnedBytes&) = delete;
    uint8_t* bytes;
};

} // namespace

TKROffscreen* QMParseUIImage(const void* bytes, uint32_t size, int32_t& saveForm)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (!data || size < kHeaderBytes)
        return nullptr;
    const uint32_t flags = BigEndian32(data);
    const int32_t width = int32_t(BigEndian32(data + 4));
    const int32_t height = int32_t(BigEndian32(data + 8));
    const int32_t channels = int32_t(BigEndian32(data + 12));
    if (width <= 0 || height <= 0 || channels <= 0)
        return nullptr;
    const bool maskOnly = (flags & QMUIImageMaskOnlyFlag) != 0;
    if (maskOnly ? channels != 1 : (channels != 3 && channels != 4))
        return nullptr;
    // Widened before multiplying: 65536 by 65536 would come out as 0 in 32 bits and pass the size
    // check. Even the largest sides times 4 channels stay below 2^64.
    const uint64_t planeBytes = uint64_t(width) * uint64_t(height);
    const uint64_t total = planeBytes * uint64_t(channels);
    // The packed reader counts in signed 32 bits.
    if (total > 0x7FFFFFFFu)
        return nullptr;
    const uint8_t* body = data + kHeaderBytes;
    const uint32_t bodySize = size - kHeaderBytes;
    const bool packed = (flags & QMUIImagePackedFlag) != 0;
    if (packed ? !PackedStreamHolds(body, bodySize, uint32_t(total)) : total > bodySize)
        return nullptr;

    TOwnedBytes planes{uint32_t(total)};
    if (packed) {
        TKRstrstreamFromBuffer stream(const_cast<uint8_t*>(body), int32_t(bodySize), 0, 1);
        KRReadBytesPacked(planes.bytes, stream, int32_t(total), 1, KRByteModeRaw);
    } else {
        std::memcpy(planes.bytes, body, size_t(total));
    }

    TKROffscreen* offscreen = QMNewPixelOffscreen(width, height);
    if (!offscreen)
        return nullptr;
    const uint8_t* p0 = planes.bytes;
    const uint8_t* p1 = p0 + planeBytes;
    const uint8_t* p2 = p1 + planeBytes;
    const uint8_t* p3 = channels == 4 ? p2 + planeBytes : nullptr;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = QMPixelRow(offscreen, y);
        const size_t at = size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = at + size_t(x);
            if (maskOnly) {
                // The colour bytes stay 0, so a mask-only image is black with its mask in the
                // alpha.
                row[x] = uint32_t(255 - p0[i]) << 24;
                continue;
            }
            // A stored mask of 191 gives alpha 64; with three channels there is no mask plane and
            // the pixel is opaque.
            const uint32_t alpha = p3 ? 255u - p3[i] : 255u;
            row[x] = (alpha << 24) | (uint32_t(p0[i]) << 16) | (uint32_t(p1[i]) << 8) | p2[i];
        }
    }
    saveForm = maskOnly ? QMUIImageSaveMaskOnly : QMUIImageSaveColour;
    return offscreen;
}

void* QMWriteUIImage(TKROffscreen* composite, int32_t saveForm, uint32_t& size)
{
    size = 0;
    if (!composite || !QMPixelRow(composite, 0))
        return nullptr;
    const int32_t width = composite->GetWidth();
    const int32_t height = composite->GetHeight();
    const uint32_t n = uint32_t(width) * uint32_t(height);
    const bool maskOnly = saveForm == QMUIImageSaveMaskOnly;
    // Room for four planes is taken up front, since whether a mask exists is known only after the
    // pass over the pixels. The mask plane comes last, so lowering the count is enough to drop it.
    uint32_t channels = maskOnly ? 1 : 4;
    TOwnedBytes planes{n * channels};
    bool anyMask = false;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = QMPixelRow(composite, y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t i = uint32_t(y) * uint32_t(width) + uint32_t(x);
            const uint32_t pixel = row[x];
            const uint8_t mask = uint8_t(255 - (pixel >> 24));
            if (maskOnly) {
                planes.bytes[i] = mask;
                continue;
            }
            // The planes start at 0, n, 2n and 3n: with n = 6, pixel 1 goes to bytes 1, 7, 13 and
            // 19.
            planes.bytes[i] = uint8_t(pixel >> 16);
            planes.bytes[n + i] = uint8_t(pixel >> 8);
            planes.bytes[2 * n + i] = uint8_t(pixel);
            planes.bytes[3 * n + i] = mask;
            anyMask = anyMask || mask != 0;
        }
    }
    // Without a mask the fourth plane reads back as three channels do.
    if (!maskOnly && !anyMask)
        channels = 3;

    TKRByteSwapStream stream;
    stream.WriteULong(maskOnly ? QMUIImagePackedFlag | QMUIImageMaskOnlyFlag : QMUIImagePackedFlag);
    stream.WriteLong(width);
    stream.WriteLong(height);
    stream.WriteULong(channels);
    KRWriteBytesPacked(planes.bytes, stream, int32_t(n * channels), 1, KRByteModeRaw, false);
    if (stream.Failed())
        return nullptr;
    size = uint32_t(stream.GetOffset());
    return stream.DetachBuffer();
}

// ---- pixels

TKROffscreen* QMNewPixelOffscreen(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    TKROffscreen* offscreen = KRNewOffscreen(width, height, 32, 0, 0, true, true);
    // An offscreen whose pixels cannot be reached counts as a failure, so callers need to test for
    // null alone.
    if (offscreen && !QMPixelRow(offscreen, 0)) {
        delete offscreen;
        return nullptr;
    }
    return offscreen;
}

uint32_t* QMPixelRow(TKROffscreen* offscreen, int32_t y)
{
    if (!offscreen || !offscreen->HasDevice() || !offscreen->GetBits() ||
        offscreen->GetBytesPerPixel() != 4 || y < 0 || y >= offscreen->GetHeight())
        return nullptr;
    // y counts from the top whichever way the rows are stored: in a bottom-up offscreen of height
    // 10, y 0 is stored row 9.
    const int32_t row = offscreen->IsTopDown() ? y : offscreen->GetHeight() - 1 - y;
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(offscreen->GetBits()) +
                                       size_t(row) * offscreen->GetRowBytes());
}

TKRRect QMPixelBounds(TKROffscreen* offscreen)
{
    return offscreen ? TKRRect(0, 0, offscreen->GetWidth(), offscreen->GetHeight())
                     : TKRRect(0, 0, 0, 0);
}

void QMFillPixels(TKROffscreen* offscreen, uint32_t pixel)
{
    QMFillPixelRect(offscreen, QMPixelBounds(offscreen), pixel);
}

void QMFillPixelRect(TKROffscreen* offscreen, const TKRRect& rect, uint32_t pixel)
{
    TKRRect r = rect;
    if (!r.Intersect(QMPixelBounds(offscreen), true))
        return;
    for (int32_t y = r.top; y < r.bottom; ++y)
        if (uint32_t* row = QMPixelRow(offscreen, y))
            for (int32_t x = r.left; x < r.right; ++x)
                row[x] = pixel;
}

void QMCopyPixels(TKROffscreen* source, const TKRRect& sourceRect, TKROffscreen* destination,
                  const TKRPoint& at)
{
    TKRRect src = sourceRect;
    if (!src.Intersect(QMPixelBounds(source), true))
        return;
    // The part of the source that lands inside the destination.
    const int32_t dx = at.x - sourceRect.left;
    const int32_t dy = at.y - sourceRect.top;
    // The offsets come from the rectangle as passed, not as clipped. With left -2 and at.x 0, dx
    // is 2: the clipped source starts at column 0 and lands at column 2, so the pixels keep their
    // place.
    TKRRect landing(src.left + dx, src.top + dy, src.right + dx, src.bottom + dy);
    if (!landing.Intersect(QMPixelBounds(destination), true))
        return;
    for (int32_t y = landing.top; y < landing.bottom; ++y) {
        const uint32_t* from = QMPixelRow(source, y - dy);
        uint32_t* to = QMPixelRow(destination, y);
        if (!from || !to)
            continue;
        // Taking dx off again leads back to the source column; memmove permits both to lie in the
        // same row.
        std::memmove(to + landing.left, from + (landing.left - dx),
                     size_t(landing.right - landing.left) * 4);
    }
}

TKROffscreen* QMCopyPixelRect(TKROffscreen* source, const TKRRect& rect)
{
    // The copy has the full size asked for; where the rectangle reaches past the source, nothing
    // is copied into it. An empty or inverted rectangle gives null.
    TKROffscreen* copy = QMNewPixelOffscreen(rect.right - rect.left, rect.bottom - rect.top);
    if (copy)
        QMCopyPixels(source, rect, copy, TKRPoint(0, 0));
    return copy;
}
