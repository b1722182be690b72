/*
 * Loads a colour icon from a resource and draws it at its own size. The constructor opens the
 * resource and Read turns its separate red, green, blue and mask planes into interleaved 32-bit
 * pixels. Draw places the icon's bounds and leaves the work to DrawInRect, which composes the
 * pixels in a temporary offscreen and blends that into the context. Drawing depends on fPixels,
 * which stays null when loading fails.
 */
#include "KRColorIcon.h"

#include <cstring>
#include <memory>
#include <new>

#include "KRByteSwapStream.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRRect.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"

namespace {

// Four 32-bit values: one that is skipped, then width, height and channel count.
constexpr int32_t kHeaderBytes = 16;

// c halfway to white, rounded down.
uint8_t Dimmed(uint8_t c) { return static_cast<uint8_t>(c + (255 - c) / 2); }

} // namespace

TKRColorIcon::TKRColorIcon(int16_t resourceId)
    : fWidth(0), fHeight(0), fPixels(nullptr), fHasMask(0), fLoaded(0)
{
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KRColorIconResourceType, resourceId, handle, true) != KRNoErr || !handle)
        return;
    try {
        TKRResourceStream stream(handle, 1);
        fLoaded = Read(stream) == KRNoErr;
    } catch (...) {
        // The stream's scope has ended by now, so the handle is released after its reader is gone,
        // on this path as on the normal one.
        handle->Release();
        throw;
    }
    handle->Release();
}

TKRColorIcon::~TKRColorIcon() { delete[] fPixels; }

KRErr TKRColorIcon::Read(TKRByteSwapStream& stream)
{
    // Dropping the old pixels first means that a failed Read leaves a null pointer, which
    // DrawInRect takes as nothing to draw.
    delete[] fPixels;
    fPixels = nullptr;
    if (stream.GetLength() - stream.GetOffset() < kHeaderBytes)
        return KRErrBadFormat;
    int32_t unused = 0, width = 0, height = 0, channels = 0;
    stream.ReadLong(unused);
    stream.ReadLong(width);
    stream.ReadLong(height);
    stream.ReadLong(channels);
    const bool hasMask = channels > 3;

    // The header is not trusted: the four planes must fit 32 bits and the resource.
    if (width < 0 || height < 0)
        return KRErrBadFormat;
    const uint64_t area = uint64_t(uint32_t(width)) * uint32_t(height);
    // The product is formed in 64 bits so it cannot wrap: 20000 by 30000 needs 2,400,000,000
    // bytes, above the 2,147,483,647 limit, and is refused.
    if (area * 4 > uint64_t(INT32_MAX))
        return KRErrBadFormat;
    const int32_t planeBytes = static_cast<int32_t>(area);
    const int32_t byteCount = planeBytes * 4;
    if (stream.GetLength() - stream.GetOffset() < byteCount)
        return KRErrBadFormat;

    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[byteCount ? byteCount : 1]);
    std::unique_ptr<uint8_t[]> planes(new (std::nothrow) uint8_t[byteCount ? byteCount : 1]);
    if (!pixels || !planes)
        return KRErrOutOfMemory;
    stream.Read(planes.get(), byteCount);

    const uint8_t* red = planes.get();
    const uint8_t* green = red + planeBytes;
    const uint8_t* blue = green + planeBytes;
    const uint8_t* mask = blue + planeBytes;
    uint8_t* out = pixels.get();
    for (int32_t i = 0; i < planeBytes; ++i, out += 4) {
        out[0] = blue[i];
        out[1] = green[i];
        out[2] = red[i];
        // The mask runs opposite to alpha: mask 0 gives 255, opaque, and mask 255 gives 0, which
        // drawing skips. With three channels the fourth plane must still be present, but its
        // values are ignored.
        out[3] = hasMask ? static_cast<uint8_t>(255 - mask[i]) : 255;
    }
    // Members change only after all checks and the conversion have succeeded.
    fWidth = width;
    fHeight = height;
    fHasMask = hasMask;
    fPixels = pixels.release();
    return KRNoErr;
}

void TKRColorIcon::GetBounds(TKRRect& bounds) const { bounds = TKRRect(0, 0, fWidth, fHeight); }

void TKRColorIcon::Draw(IKRGraphicContext* context, int32_t x, int32_t y, bool dimmed)
{
    TKRRect bounds;
    GetBounds(bounds);
    bounds.Offset(x, y);
    DrawInRect(context, bounds, dimmed);
}

void TKRColorIcon::DrawInRect(IKRGraphicContext* context, const TKRRect& rect, bool dimmed)
{
    TKRRect bounds;
    GetBounds(bounds);
    // There is no scaling: a rectangle of any other size draws nothing.
    if (!context || !fPixels || !rect.SameSize(bounds))
        return;
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    if (!factories.newOffscreen)
        return;
    std::unique_ptr<TKROffscreen> offscreen(
        factories.newOffscreen(fWidth, fHeight, 32, 0, 0, true, true));
    if (!offscreen || !offscreen->GetBits())
        return;
    TKRSaveColors saved(context);
    TKRRect offscreenBounds;
    offscreen->GetBounds(offscreenBounds);
    // What the context shows now stays visible through the transparent pixels.
    if (fHasMask)
        context->CopyOffscreen(offscreen.get(), rect, offscreenBounds);

    auto* bits = static_cast<uint8_t*>(offscreen->GetBits());
    const uint8_t* in = fPixels;
    for (int32_t y = 0; y < fHeight; ++y) {
        // Offscreen rows are found through their row size, while the icon's pixels follow each
        // other without gaps.
        uint8_t* out = bits + y * offscreen->GetRowBytes();
        for (int32_t x = 0; x < fWidth; ++x, in += 4, out += 4) {
            if (fHasMask && in[3] == 0)
                continue;
            if (dimmed) {
                // Halfway to white: 200 becomes 200 + 55 / 2 = 227.
                out[0] = Dimmed(in[0]);
                out[1] = Dimmed(in[1]);
                out[2] = Dimmed(in[2]);
            } else {
                std::memcpy(out, in, 4);
            }
        }
    }
    // A top-down offscreen refuses it; the ordinary copy then stays in use.
    offscreen->SetBlitMode(KRBlitModeVideo);
    context->DrawOffscreenBlended(offscreen.get(), offscreenBounds, rect, TKRRect(0, 0, 0, 0),
                                  nullptr, false, false);
}
