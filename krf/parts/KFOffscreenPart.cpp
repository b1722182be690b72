/*
 * Shows a pixel buffer inside a part and maps screen points back to its pixels. GetImageRect is
 * the one place that decides where the buffer appears; both DrawContent and ScreenToImagePoint use
 * it, so a click lands on the pixel that was drawn there. The buffer comes from CreateOffscreen
 * and is absent until then, and each method that needs it checks for that.
 */
#include "parts/KFOffscreenPart.h"

#include "KRCheckerboard.h"
#include "KRGlobals.h"
#include "KRPixelFX.h"
#include "KRTokenValues.h"
#include "parts/KFPartGlobals.h"

namespace {

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

// Truncated toward zero and kept to the 32-bit range, which a float near the limits
// can round beyond.
int32_t TruncateToInt32(float value)
{
    // The negated test also catches NaN, which fails every comparison and so gives INT32_MIN. The
    // upper bound is 2 to the power 31 because a float cannot hold INT32_MAX exactly.
    if (!(value > -2147483648.0f))
        return INT32_MIN;
    if (!(value < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

} // namespace

const char TKFOffscreenPart::kClassName[] = "TKFOffscreenPart";

TKFOffscreenPart::TKFOffscreenPart() : fKeepAspectRatio(1) {}

void TKFOffscreenPart::Create(TKRCountedPtr<TKFOffscreenPart>& out)
{
    TKRCountedPtrOut<TKFOffscreenPart>(&out).AdoptNew(new TKFOffscreenPart);
}

TKFOffscreenPart::~TKFOffscreenPart() = default;

KRErr TKFOffscreenPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFOffscreenPartInterfaceID)
        return TKFLeafPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKFOffscreenPart>(
        static_cast<TKRCountedPtr<IKFOffscreenPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

// Both base classes declare the counting methods; sending them to the leaf part gives references
// taken through either side one common count.
uint32_t TKFOffscreenPart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TKFOffscreenPart::Release() { return TKFLeafPart::Release(); }

const char* TKFOffscreenPart::GetClassName() { return kClassName; }

// ---- the buffer

TKROffscreen* TKFOffscreenPart::CreateOffscreen(int32_t width, int32_t height, uint32_t depth)
{
    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    TKROffscreen* made = factories.newOffscreen
                             ? factories.newOffscreen(width, height, depth, 0, 0, true, true)
                             : nullptr;
    // A failed creation still replaces the old buffer: the part is left without one.
    fOffscreen = made;
    // The caller gets a borrowed pointer, which the next CreateOffscreen or DisposeOffscreen makes
    // stale.
    return fOffscreen.Get();
}

void TKFOffscreenPart::DisposeOffscreen() { fOffscreen = nullptr; }

void TKFOffscreenPart::FillWithCheckerboard()
{
    if (!fOffscreen)
        return;
    TKRRect whole;
    fOffscreen->GetRect(whole);
    KRFillCheckerboard(fOffscreen.Get(), whole, TKRPoint(0, 0), false);
}

// ---- geometry

void TKFOffscreenPart::GetImageRect(TKRRect& rect)
{
    if (!fOffscreen) {
        rect = g_KRInvertedRect;
        return;
    }
    TKRPoint size;
    GetSize(size);
    const TKRRect r(0, 0, size.x, size.y);
    if (!fKeepAspectRatio) {
        rect = r;
        return;
    }
    // A size below 1 counts as 1, so the scale divisions never divide by zero.
    const int32_t w = fOffscreen->GetWidth() < 1 ? 1 : fOffscreen->GetWidth();
    const int32_t h = fOffscreen->GetHeight() < 1 ? 1 : fOffscreen->GetHeight();
    const float sx = static_cast<float>(Width(r)) / static_cast<float>(w);
    const float sy = static_cast<float>(Height(r)) / static_cast<float>(h);
    // The smaller scale makes the whole buffer fit. A 50 by 50 buffer in a 200 by 100 part has
    // scales 4 and 2; 2 wins, the image is 100 by 100, and half the spare width puts it at left
    // 50, top 0.
    const float s = sx < sy ? sx : sy;
    const int32_t fittedWidth = TruncateToInt32(s * static_cast<float>(w));
    const int32_t fittedHeight = TruncateToInt32(s * static_cast<float>(h));
    rect.left = r.left + (Width(r) - fittedWidth) / 2;
    rect.top = r.top + (Height(r) - fittedHeight) / 2;
    rect.right = rect.left + fittedWidth;
    rect.bottom = rect.top + fittedHeight;
}

bool TKFOffscreenPart::ScreenToImagePoint(TKRPoint& point)
{
    if (!fOffscreen)
        return false;
    AsPart()->ScreenToLocalPoint(point);
    TKRRect r;
    GetImageRect(r);
    if (!r.Contains(point)) {
        point = TKRPoint(0, 0);
        return false;
    }
    // In 64 bits: the product of an offset and a buffer size may not fit 32.
    const int64_t dx = int64_t(point.x) - r.left;
    const int64_t dy = int64_t(point.y) - r.top;
    const int64_t rw = int64_t(r.right) - r.left;
    const int64_t rh = int64_t(r.bottom) - r.top;
    // The offset is scaled by buffer size over image size and rounded down. With a 50 by 50 buffer
    // shown at (50, 0) to (150, 100), local point (75, 50) gives x = 25 * 50 / 100 = 12 and y =
    // 25. An image without width or height gives 0 instead of a division by zero.
    point.x = rw < 1 ? 0 : static_cast<int32_t>(dx * fOffscreen->GetWidth() / rw);
    point.y = rh < 1 ? 0 : static_cast<int32_t>(dy * fOffscreen->GetHeight() / rh);
    return true;
}

// ---- drawing

void TKFOffscreenPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (fOffscreen) {
        // Unsigned subtraction stays defined for edges so far apart that a signed difference would
        // overflow. An update 0 or 1 pixel wide or high draws nothing.
        const uint32_t updateWidth =
            static_cast<uint32_t>(update.right) - static_cast<uint32_t>(update.left);
        const uint32_t updateHeight =
            static_cast<uint32_t>(update.bottom) - static_cast<uint32_t>(update.top);
        if (updateWidth <= 1 || updateHeight <= 1)
            return;
        TKRRect source;
        fOffscreen->GetRect(source);
        TKRRect image;
        GetImageRect(image);
        TKRPixelFX engine;
        context->DrawOffscreenMasked(fOffscreen->GetPixelMapConst(), source, image, update, &engine,
                                     false, false);
        return;
    }
    // Starts as null so that a context which supplies no pixel map is noticed below and nothing is
    // painted.
    const TKRPixelBufferInfo* map = nullptr;
    context->GetTargetPixelMap(map);
    if (!map)
        return;
    // The squares stay anchored at the part's local origin.
    TKRPoint origin;
    context->GetOrigin(origin);
    TKRRect target = update;
    // The checkerboard is written straight into the target's pixels, so the local update must
    // first be moved by the origin: with origin (40, 30), an update from (0, 0) to (16, 16)
    // becomes (40, 30) to (56, 46).
    target += origin;
    KRFillCheckerboard(*map, target, origin, false);
}

// ---- the 'Ofsc' section

uint32_t TKFOffscreenPart::GetSectionKey() { return KFCode("Ofsc"); }

void TKFOffscreenPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    // A section without this token leaves the flag as it was, which is on for a newly made part.
    if (key == KFCode("KpAR")) {
        fKeepAspectRatio = KRReadTokenBool(stream);
        return;
    }
    TKFLeafPart::ReadToken(key, stream);
}

void TKFOffscreenPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteBoolToken(stream, KFCode("KpAR"), fKeepAspectRatio != 0);
}
