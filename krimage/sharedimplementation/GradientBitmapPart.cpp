/*
 * Draws a gradient with an editing cursor into a pixel buffer and turns mouse presses into cursor
 * moves. Each drawing reads the stops from the source part again, evaluates one colour per column,
 * paints grey ramps over the cursor's column and hands the buffer to the context. A press posts an
 * action that calls the owning picker, which calls back into SetCursorX. The strip holds counted
 * references to its source and owner until Disconnect drops them.
 */
#include "sharedimplementation/GradientBitmapPart.h"

#include "KRGradient.h"
#include "KRGraphicContext.h"
#include "KRPixelFX.h"
#include "sharedimplementation/GradientPickerPart.h"

namespace {

// Measured in gradient positions, so on a strip of 200 columns it spans 6 columns to either side.
constexpr float kStopTolerance = 0.03f;
constexpr float kDisabledTransparency = 0.4f;

uint32_t Byte(float component)
{
    // The fraction is cut off, so 0.5 gives 127; components outside 0.0 to 1.0 end at 0 or 255.
    const int32_t v = static_cast<int32_t>(component * 255.0f);
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Blue, green, red, 0 in memory.
uint32_t Grey(int32_t v)
{
    const uint32_t g = static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    return (g << 16) | (g << 8) | g;
}

} // namespace

const char TGradientBitmapPart::kClassName[] = "TGradientBitmapPart";

TGradientBitmapPart::TGradientBitmapPart() : fMap(), fMade(false), fCursorX(0) {}

TGradientBitmapPart::~TGradientBitmapPart() = default;

void TGradientBitmapPart::Create(TKRCountedPtr<TGradientBitmapPart>& out)
{
    TKRCountedPtrOut<TGradientBitmapPart>(&out).AdoptNew(new TGradientBitmapPart);
}

KRErr TGradientBitmapPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IGradientBitmapPart)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is filled as a counted pointer to the class itself, not to the interface, so the
    // caller has to pass one of that type.
    KRAssignCountedRef<TGradientBitmapPart>(
        static_cast<TKRCountedPtr<TGradientBitmapPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TGradientBitmapPart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TGradientBitmapPart::Release() { return TKFNodePart::Release(); }

const char* TGradientBitmapPart::GetClassName() { return kClassName; }

void TGradientBitmapPart::SetGradientSource(IKFPart* source) { fGradientSource = source; }

void TGradientBitmapPart::SetOwner(TGradientPickerPart* owner) { fOwner = owner; }

int32_t TGradientBitmapPart::Width()
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    return bounds.right - bounds.left;
}

float TGradientBitmapPart::GetCursorPosition()
{
    const int32_t width = Width();
    // A strip of no width has its cursor at the start.
    if (width <= 0)
        return 0.0f;
    const float x = static_cast<float>(fCursorX) / static_cast<float>(width);
    // The column may lie past the end when the strip has become narrower since it was set, hence
    // the upper limit.
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

void TGradientBitmapPart::SetCursorX(int32_t x)
{
    const int32_t last = Width() - 1;
    // On 200 columns an x of 250 becomes 199. The column is stored before the owner is told,
    // because the colour picker then reads the colour at the new position.
    fCursorX = last < 0 ? 0 : (x < 0 ? 0 : (x > last ? last : x));
    if (fOwner)
        fOwner->RetargetColorPicker();
    DrawNow(false, nullptr);
}

void TGradientBitmapPart::SetCursorPosition(float position)
{
    // On 200 columns 0.25 gives column 50, while 1.0 gives 200, which SetCursorX limits to 199.
    // Reading the position back then gives 0.995.
    SetCursorX(static_cast<int32_t>(static_cast<float>(Width()) * position));
}

void TGradientBitmapPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFNodePart::DrawContent(context, update);
    if (!context)
        return;
    TKRRect bounds;
    GetLocalBounds(bounds);
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (!fMade) {
        if (width <= 0 || height <= 0)
            return;
        // The first size is kept.
        fPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        // The map is built on the vector's own memory, so the vector must not be resized while the
        // map is in use.
        fMap = TKRPixelBufferInfo(fPixels.data(), static_cast<uint32_t>(width * 4), width, height,
                                  32, 32, 4, true, 0);
        fMade = true;
    }
    const int32_t w = fMap.width, h = fMap.height;
    TKRGradient gradient(true);
    if (fGradientSource) {
        fGradientSource->GetValue(&gradient.GetStops(), KFValueTypeGradient);
        for (int32_t c = 0; c < w; ++c) {
            TKRFloatColor colour;
            // Dividing by the width puts the last of 200 columns at 0.995, the same scale that
            // GetCursorPosition uses.
            gradient.Evaluate(static_cast<float>(c) / static_cast<float>(w), colour);
            const uint32_t pixel =
                (Byte(colour.red) << 16) | (Byte(colour.green) << 8) | Byte(colour.blue);
            for (int32_t row = 0; row < h; ++row)
                *fMap.GetPixelAddress32(c, row) = pixel;
        }
    }
    // The cursor follows the part's present width but the buffer keeps its first size, so a column
    // beyond the buffer is not drawn.
    if (fCursorX < w) {
        const float x = GetCursorPosition();
        const int32_t half = static_cast<int32_t>(static_cast<float>(h) * 0.5f);
        // Two ramps need two rows: a lower strip draws the one ramp.
        const bool oneRamp = gradient.FindStopNear(x, kStopTolerance) != -1 || half == 0;
        // Near a stop the column fades once from white: 10 rows give 255, 229 and so on down to
        // 25. Elsewhere it fades twice, with half at 5: 255, 204, 153, 102, 51, then 0, 51, 102,
        // 153, 204.
        for (int32_t row = 0; row < h; ++row) {
            int32_t grey;
            if (oneRamp)
                grey = (h * 255 - 255 * row) / h;
            else if (row < half)
                grey = (half * 255 - 255 * row) / half;
            else
                grey = (255 * (row - half)) / half;
            *fMap.GetPixelAddress32(fCursorX, row) = Grey(grey);
        }
    }
    context->SetTransparency(fOwner && !fOwner->IsEnabled() ? kDisabledTransparency : 0.0f);
    const TKRRect whole(0, 0, w, h);
    TKRPixelFX engine;
    context->DrawOffscreenMasked(&fMap, whole, whole, whole, &engine, false, false);
}

void TGradientBitmapPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                          TKRPlatformEvent*)
{
    // The action takes its own counted reference to the owner, so the picker stays reachable if
    // the strip is disconnected during the drag.
    PostAction(new TGradientBitmapMouseAction(this, fOwner.Get(), point));
    result = TKFFlagPair(true, true);
}

uint8_t TGradientBitmapPart::HandleMessage(uint32_t, TKFResponder*, intptr_t) { return 0; }

void TGradientBitmapPart::Disconnect()
{
    fGradientSource = nullptr;
    fOwner = nullptr;
    // The map goes together with the pixels it points into. With fMade false, GetOffscreen answers
    // null and the next drawing allocates at the size the strip has then.
    fPixels.clear();
    fMap = TKRPixelBufferInfo();
    fMade = false;
    TKFNodePart::Disconnect();
}

// ---- tracking

TGradientBitmapMouseAction::TGradientBitmapMouseAction(TGradientBitmapPart* part,
                                                       TGradientPickerPart* owner,
                                                       const TKRPoint& point)
    : TKFMouseAction(0, part, false, false, part, part, nullptr, &point, false), fOwner(owner)
{
}

TGradientBitmapMouseAction::~TGradientBitmapMouseAction() = default;

TKFMouseAction* TGradientBitmapMouseAction::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint&,
                                                       TKRPoint& current, bool moved)
{
    // A strip outside a picker has no cursor to move.
    if (!fOwner)
        return phase == kEnd ? nullptr : this;
    switch (phase) {
    case kBegin:
        // The move goes through the picker and not straight to the strip, so that the position
        // field is updated as well.
        fOwner->MoveCursorToPixel(first.x);
        return this;
    case kContinue:
        if (moved)
            fOwner->MoveCursorToPixel(current.x);
        return this;
    default:
        return nullptr;
    }
}
