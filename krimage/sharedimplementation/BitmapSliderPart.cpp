/*
 * Draws and lays out a slider whose rail is a 32-bit pixel buffer that other code paints. Bounds
 * determine the regions, the regions determine the two track ends, and the conversions between
 * values and points read only those ends and the range. The buffer is derived from the same track
 * region, but lazily: either a draw or GetRailBitmap builds it. SetBounds lays the regions out
 * again and discards the buffer, so a pointer from GetRailBitmap must be fetched and painted again
 * after that.
 */
#include "sharedimplementation/BitmapSliderPart.h"

#include <cmath>
#include <new>

#include "KRException.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRMemMgr.h"
#include "KRPixelFX.h"

namespace {

constexpr int32_t kRailOnlyLayout = 1;
constexpr int32_t kTitleWidth = 16;
constexpr int32_t kValueWidth = 40;
// The bitmap inside the rail, and the frame around the bitmap.
constexpr int32_t kInsetLeft = 8, kInsetTop = 1, kInsetRight = 10, kInsetBottom = 4;
constexpr int32_t kFrameOutset = 3;
// The thumbs' line inside the rail.
constexpr int32_t kTrackStartInset = 8, kTrackEndInset = 10, kTrackBottomInset = 2;
// Lines the build failures are reported at.
constexpr int32_t kNoFrameLine = 158, kNoMemoryLine = 160, kNoMapLine = 162;
// 'in16' is the real value scaled to the integer's range.
constexpr float kInt16Scale = 32767.0f;

} // namespace

const char TBitmapSliderPart::kClassName[] = "TBitmapSliderPart";

TBitmapSliderPart::TBitmapSliderPart() : fRailPixels(nullptr), fRailBitmapBuilt(0)
{
    InitSlider(1, 0.0f, 1.0f, 0.0f, GetDisplayType(), GetDecimals());
    ResetLinearDefaults(KFSliderScaleLinear);
    LayoutThumbs();
    // A new range puts the thumb at an end; the slider starts at 0.
    float zero = 0.0f;
    TKFSlider::SetThumbValues(1, &zero, 1, false, false, false);
}

// The pixels are a raw allocation that the map does not own, so they have to be freed by hand
// here.
TBitmapSliderPart::~TBitmapSliderPart() { DropRailBitmap(); }

void TBitmapSliderPart::Create(TKRCountedPtr<TBitmapSliderPart>& out)
{
    TKRCountedPtrOut<TBitmapSliderPart>(&out).AdoptNew(new TBitmapSliderPart);
}

KRErr TBitmapSliderPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IBitmapSliderPart)
        return TKFLinearSliderPart::QueryInterface(id, slot);
    // Checked only for this interface; a null slot with another id is left to the base class.
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IBitmapSliderPart>(
        static_cast<TKRCountedPtr<IBitmapSliderPart>*>(slot)->GetCell(), AsBitmapSliderPart());
    return KRNoErr;
}

// Both bases declare the counting methods, so one override sends them to a single count, whichever
// interface holds the reference.
uint32_t TBitmapSliderPart::AddRef() { return TKFLinearSliderPart::AddRef(); }

uint32_t TBitmapSliderPart::Release() { return TKFLinearSliderPart::Release(); }

const char* TBitmapSliderPart::GetClassName() { return kClassName; }

// ---- geometry

TKRPoint TBitmapSliderPart::GetThumbOffset(int32_t) { return TKRPoint(0, 0); }

void TBitmapSliderPart::LayoutRegions()
{
    TKRPoint size;
    GetSize(size);
    const int32_t w = size.x, h = size.y;
    if (GetTextLayout() == kRailOnlyLayout) {
        // The inverted rectangle marks a region as absent; LayoutRail tests the track region for
        // the same mark.
        SetRegions(g_KRInvertedRect, TKRRect(0, 0, w, h), g_KRInvertedRect, g_KRInvertedRect);
    } else {
        // At 200 by 20 the title spans x 0 to 16, the rail 16 to 160 and the value 160 to 200.
        const TKRRect value(w - kValueWidth, 0, w, h);
        SetRegions(TKRRect(0, 0, kTitleWidth, h), TKRRect(kTitleWidth, 0, w - kValueWidth, h),
                   value, value);
    }
    // Must follow SetRegions, because it reads the track region back.
    LayoutRail();
}

void TBitmapSliderPart::LayoutRail()
{
    TKRRect rail = GetTrackRegion();
    // An absent rail becomes an empty one at the origin. The track then runs from x 8 to x -10,
    // and an end left of the start makes PointToValue answer the minimum.
    if (rail == g_KRInvertedRect)
        rail = TKRRect(0, 0, 0, 0);
    const int32_t y = rail.bottom - kTrackBottomInset;
    fTrackStart = TKRPoint(rail.left + kTrackStartInset, y);
    fTrackEnd = TKRPoint(rail.right - kTrackEndInset, y);
}

TKRPoint TBitmapSliderPart::ValueToPoint(float value)
{
    const float lo = GetMinimum(), hi = GetMaximum();
    // Catches an empty range before the division below, and NaN before it could reach the integer
    // cast.
    if (hi <= lo || std::isnan(value) || value <= lo)
        return fTrackStart;
    if (value >= hi)
        return fTrackEnd;
    const float fraction = (value - lo) / (hi - lo);
    // For a track from x 24 to 150 and a range of 0 to 1, the value 0.5 gives 24 + 63 = 87. The
    // cast drops fractions of a pixel.
    return TKRPoint(fTrackStart.x + static_cast<int32_t>(
                                        static_cast<float>(fTrackEnd.x - fTrackStart.x) * fraction),
                    fTrackStart.y);
}

float TBitmapSliderPart::PointToValue(const TKRPoint& point)
{
    const float lo = GetMinimum(), hi = GetMaximum();
    // A track without length reads every point as the minimum.
    if (fTrackEnd.x <= fTrackStart.x || point.x <= fTrackStart.x)
        return lo;
    if (point.x >= fTrackEnd.x)
        return hi;
    // Inverse of ValueToPoint, using x alone: 87 on a track from 24 to 150 gives 63 / 126, half
    // the range.
    return lo + (hi - lo) * static_cast<float>(point.x - fTrackStart.x) /
                    static_cast<float>(fTrackEnd.x - fTrackStart.x);
}

// ---- the bitmap

void TBitmapSliderPart::BuildRailBitmap()
{
    const TKRRect rail = GetTrackRegion();
    // The left and right insets equal the track's, so the bitmap spans exactly the thumbs' travel.
    // A rail of 16,0 to 160,20 gives a bitmap of 24,1 to 150,16.
    TKRRect r(rail.left + kInsetLeft, rail.top + kInsetTop, rail.right - kInsetRight,
              rail.bottom - kInsetBottom);
    // Stored even when empty. The built flag then stays 0, so the next draw or request tries
    // again.
    fBitmapRect = r;
    if (r.IsEmpty())
        return;
    TKRCountedPtr<TKRUIImage> frame;
    KRGetUIImageByID(KRBitmapSliderFrameImageID, &frame, 1.0f, 1.0f, 0);
    if (!frame)
        KRThrow(KRErrBadParameter, KRBitmapSliderPartSourcePath, kNoFrameLine);
    fFrameImage = frame;
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    void* pixels = nullptr;
    // A throwing allocation is turned into a null pointer, so both kinds of failure are reported
    // by the one throw below.
    try {
        pixels = KRAllocate(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    } catch (const TKRException&) {
        pixels = nullptr;
    }
    if (!pixels)
        KRThrow(KRErrBadParameter, KRBitmapSliderPartSourcePath, kNoMemoryLine);
    std::unique_ptr<TKRPixelBufferInfo> map(new (std::nothrow) TKRPixelBufferInfo(
        pixels, static_cast<uint32_t>(width * 4), width, height, 32, 32, 4, true, 0));
    // Until the members are set below, nothing else owns the pixels, so they are freed before
    // throwing. A failed build leaves the flag at 0 and no bitmap behind.
    if (!map || !map->valid) {
        KRFree(pixels);
        KRThrow(KRErrBadParameter, KRBitmapSliderPartSourcePath, kNoMapLine);
    }
    fRailPixels = pixels;
    fRailBitmap = std::move(map);
    fRailBitmapBuilt = 1;
}

void TBitmapSliderPart::DropRailBitmap()
{
    // The map goes first because it points into the pixels. Clearing the pointer and the flag
    // makes a second call harmless.
    fRailBitmap.reset();
    if (fRailPixels)
        KRFree(fRailPixels);
    fRailPixels = nullptr;
    fRailBitmapBuilt = 0;
}

void TBitmapSliderPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // The title and value texts; the rail is this part's own.
    TKFSlider::DrawContent(context, update);
    if (!context)
        return;
    if (IsShown()) {
        if (!fRailBitmapBuilt)
            BuildRailBitmap();
        // The frame image is kept when the bitmap is dropped, so the image alone does not show
        // that fBitmapRect is current.
        if (fFrameImage && fRailBitmapBuilt) {
            TKRRect frame = fBitmapRect;
            // A negative inset grows the rectangle: 24,1 to 150,16 becomes 21,-2 to 153,19.
            frame.Inset(-kFrameOutset, -kFrameOutset);
            fFrameImage->Draw(context, frame, fFrameImage->GetBounds(), 0, nullptr, nullptr,
                              nullptr);
        }
        if (fRailBitmap) {
            const TKRRect whole(0, 0, fRailBitmap->width, fRailBitmap->height);
            TKRPixelFX engine;
            context->DrawOffscreenMasked(fRailBitmap.get(), whole, fBitmapRect, update, &engine,
                                         false, false);
        }
    }
    // Last, so that the thumbs lie over the bitmap, and outside the IsShown test.
    DrawThumbs(context, update);
}

void TBitmapSliderPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // The base must take the new bounds first, since LayoutRegions asks for the size.
    TKFLinearSliderPart::SetBounds(bounds, invalidate, notify);
    LayoutRegions();
    if (fRailBitmapBuilt)
        DropRailBitmap();
}

void TBitmapSliderPart::GetValue(void* value, uint32_t type)
{
    if (type != KFValueTypeInt16 || !value) {
        TKFLinearSliderPart::GetValue(value, type);
        return;
    }
    float real = 0.0f;
    // Reads the value as a float and scales it: 1.0 gives 32767, and 0.5 gives 16383.5, which
    // lround takes to 16384.
    TKFLinearSliderPart::GetValue(&real, KFValueTypeReal32);
    *static_cast<int16_t*>(value) = static_cast<int16_t>(std::lround(real * kInt16Scale));
}

void TBitmapSliderPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeInt16 || !value) {
        TKFLinearSliderPart::SetValue(value, type, invalidate, notify);
        return;
    }
    const float real = static_cast<float>(*static_cast<const int16_t*>(value)) / kInt16Scale;
    TKFLinearSliderPart::SetValue(&real, KFValueTypeReal32, invalidate, notify);
}

// ---- IBitmapSliderPart

TKRPixelBufferInfo* TBitmapSliderPart::GetRailBitmap()
{
    // Building can throw, and so can this call. The part keeps ownership of the returned map.
    if (!fRailBitmapBuilt)
        BuildRailBitmap();
    return fRailBitmap.get();
}

int32_t TBitmapSliderPart::GetCurrentThumb() { return GetCurrentIndex(); }

float TBitmapSliderPart::GetThumbValue(int32_t index) { return GetValueAt(index); }

void TBitmapSliderPart::GetThumbValues(TKRArray<float>& values)
{
    values.SetCount(0);
    const int32_t n = static_cast<int32_t>(CountValues());
    for (int32_t i = 0; i < n; ++i)
        values.Append(GetValueAt(i));
}

void TBitmapSliderPart::SetThumbValues(const TKRArray<float>* values) { SetAllValues(values); }

void TBitmapSliderPart::Draw(IKRGraphicContext* context, const TKRRect& update)
{
    DrawContent(context, update);
}
