#include "controls/KFCircularSliderPart.h"

#include <cmath>

#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "KRUIImage.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Texts above and below the knob: a title row of 16, the knob 25 down, the value text
// 40 wide and 16 high under it.
constexpr int32_t kTitleHeight = 16;
constexpr int32_t kKnobTop = 25;
constexpr int32_t kValueHalfWidth = 20;
constexpr int32_t kValueHeight = 16;
constexpr int32_t kSmallestThumbExtent = 4;

TKRRect Unioned(const TKRRect* rects, int count)
{
    TKRRect u = rects[0];
    for (int i = 1; i < count; ++i)
        u.Union(rects[i]);
    return u;
}

} // namespace

int16_t KFRoundToShort(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 32767.0f)
        return INT16_MAX;
    if (value <= -32768.0f)
        return INT16_MIN;
    if (value > 0.0f)
        return static_cast<int16_t>(static_cast<int32_t>(value + 0.5f));
    return static_cast<int16_t>(-static_cast<int32_t>(0.5f - value));
}

const char TKFCircularSliderPart::kClassName[] = "TKFCircularSliderPart";

// ---- construction

TKFCircularSliderPart::TKFCircularSliderPart() : fRadius(0), fCentre(0, 0), fZero(0.0f)
{
    InitSlider(1, 0.0f, 100.0f, 0.0f, KFSliderDisplayFactor, 0);
    ResetCircularDefaults();
}

TKFCircularSliderPart::~TKFCircularSliderPart() = default;

void TKFCircularSliderPart::Create(TKRCountedPtr<TKFCircularSliderPart>& out)
{
    TKRCountedPtrOut<TKFCircularSliderPart>(&out).AdoptNew(new TKFCircularSliderPart);
}

const char* TKFCircularSliderPart::GetClassName() { return kClassName; }

void TKFCircularSliderPart::ResetImageIDs()
{
    SetThumbImageID(0, KFCircularSliderThumbBody);
    SetThumbImageID(1, KFCircularSliderMiddleThumbBody);
    SetThumbImageID(2, KFCircularSliderThumbBody);
    fKnob.SetImageID(KFCircularSliderKnobImage, KRNoTintIndex, 1.0f, 1.0f);
}

void TKFCircularSliderPart::ResetCircularDefaults()
{
    fZero = 0.0f;
    ResetImageIDs();
    LayoutThumbs();
    LayoutKnob();
}

// ---- geometry

TKRPoint TKFCircularSliderPart::ValueToPoint(float value)
{
    const float radius = static_cast<int16_t>(fRadius);
    const float angle = fZero + value;
    return TKRPoint(fCentre.x + KFRoundToShort(radius * std::cos(angle)),
                    fCentre.y + KFRoundToShort(-radius * std::sin(angle)));
}

float TKFCircularSliderPart::PointToValue(const TKRPoint& point)
{
    const float dx = static_cast<int16_t>(point.x - fCentre.x);
    const float dy = static_cast<int16_t>(point.y - fCentre.y);
    // The radius scales both sides alike: only its sign turns the angle, and a knob too
    // small for its thumbs (radius 0) still has one.
    const float sign = static_cast<int16_t>(fRadius) < 0 ? -1.0f : 1.0f;
    const float angle = std::atan2(-sign * dy, sign * dx) - fZero;
    const float current = GetCurrentValue();
    // Within (current - 2 pi, current] in one step; where floats cannot tell such an
    // angle from the current value, the value stays.
    const double turns = std::ceil((static_cast<double>(angle) - current) / kTwoPi);
    const float below = static_cast<float>(static_cast<double>(angle) - turns * kTwoPi);
    if (!(below <= current && below > current - kTwoPi))
        return current;
    const float above = below + kTwoPi;
    return std::fabs(above - current) <= std::fabs(below - current) ? above : below;
}

TKRPoint TKFCircularSliderPart::GetThumbOffset(int32_t) { return TKRPoint(0, 0); }

void TKFCircularSliderPart::LayoutRegions()
{
    TKRRect image;
    fKnob.GetImageBounds(image);
    int32_t w = image.right - image.left;
    int32_t h = image.bottom - image.top;
    // Without its artwork (the extractor, a program lacking the image) the knob lays out
    // over the size it has, which its record gave it: a size taken from a missing image
    // would be none, and the record would lose its own.
    const bool hasImage = w > 0 || h > 0;
    if (!hasImage) {
        TKRPoint size;
        GetSize(size);
        const int32_t texts = GetTextLayout() == KFSliderNoTexts ? 0 : kKnobTop + kValueHeight;
        w = size.x;
        h = size.y > texts ? size.y - texts : 0;
    }
    TKRRect regions[4];
    if (GetTextLayout() == KFSliderNoTexts) {
        regions[0] = regions[2] = regions[3] = TKRRect(0, 0, 0, 0);
        regions[1] = TKRRect(0, 0, w, h);
    } else {
        regions[0] = TKRRect(0, 0, w, kTitleHeight);
        regions[1] = TKRRect(0, kKnobTop, w, h + kKnobTop);
        regions[2] = TKRRect(w / 2 - kValueHalfWidth, h + kKnobTop, w / 2 + kValueHalfWidth,
                             h + kKnobTop + kValueHeight);
        regions[3] = regions[2];
    }
    SetRegions(regions[0], regions[1], regions[2], regions[3]);
    if (hasImage) {
        const TKRRect all = Unioned(regions, 4);
        SetSize(TKRPoint(all.right - all.left, all.bottom - all.top), true, true);
    }
    LayoutKnob();
}

void TKFCircularSliderPart::LayoutKnob()
{
    TKRRect track = GetTrackRegion();
    if (track == g_KRInvertedRect)
        track = TKRRect(0, 0, 0, 0);
    fCentre =
        TKRPoint(((track.left + track.right) >> 1) - 1, ((track.top + track.bottom) >> 1) - 2);
    const int32_t w = track.right - track.left;
    const int32_t h = track.bottom - track.top;
    const int32_t half = static_cast<int32_t>((w < h ? w : h) * 0.5);
    const int32_t extent = GetWidestHalfWidth();
    fRadius = half - (extent > kSmallestThumbExtent ? extent : kSmallestThumbExtent) - 2;
}

// ---- drawing, the frame, sub-parts

void TKFCircularSliderPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFSlider::DrawContent(context, update);
    if (!context)
        return;
    fKnob.Draw(context, GetTrackRegion(), &update);
    DrawThumbs(context, update);
}

void TKFCircularSliderPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect current;
    GetBoundsInParent(current);
    if (current == bounds)
        return;
    TKFSlider::SetBounds(bounds, invalidate, notify);
    LayoutRegions();
}

void TKFCircularSliderPart::ReadSubParts(TKRiostream& stream)
{
    // The program's own artwork, whatever the record named.
    ResetImageIDs();
    TKFSlider::ReadSubParts(stream);
}

// ---- the 'CiSl' section

uint32_t TKFCircularSliderPart::GetSectionKey() { return KFCode("CiSl"); }

void TKFCircularSliderPart::WriteTokens(TKRiostream& stream)
{
    KRWriteFloatToken(stream, KFCode("Zero"), fZero);
    TKFSlider::WriteTokens(stream);
}

void TKFCircularSliderPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == KFCode("Zero")) {
        fZero = KRReadTokenFloat(stream);
        return;
    }
    TKFSlider::ReadToken(key, stream);
}
