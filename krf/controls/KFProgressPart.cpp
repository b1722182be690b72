/*
 * Draws a value as a bar of two images laid over the same rectangle, the filled one clipped to the
 * value's share, and keeps many small updates cheap. Values come in through SetValue, SetCurrent
 * or SetRange and are stored at once; DrawContent turns the stored value into a fraction with
 * fScale. Nothing is drawn before PrepareImages has run: the first DrawContent calls it when there
 * is no show delay, otherwise CheckShowDelay does, so a delayed bar depends on its owner calling
 * that. SetCurrent measures each step against fShownValue, the value it last sent to the window.
 */
#include "controls/KFProgressPart.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "KRResourceFile.h"
#include "KRTextStyle.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFValueRecords.h"

namespace {

// A value this close below a greater maximum is the final one and draws at once.
constexpr float kFinalValueMargin = 9.999999747378752e-05f;
// A rising bar redraws after more than this many ticks, for this share of its range.
constexpr uint32_t kRedrawTicks = 15;
// This is 0.001 as a float holds it: on a range of 0 to 100 a rise has to reach about 0.1.
constexpr float kRedrawShare = 0.0010000000474974513f;
// Above this fraction a percentage reads 100.
constexpr float kFullFraction = 0.9980000257492065f;
constexpr int32_t kTextMargin = 2;

// The value text: standard style 2 in black, right-aligned and centred vertically.
constexpr int32_t kTextStyle = 2;
constexpr uint32_t kTextAlignment = 4;
constexpr uint32_t kTextFlags = 4;

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

} // namespace

const char TKFProgressPart::kClassName[] = "TKFProgressPart";

// The show delay counts from this moment. fLastRedrawTime copies fStartTime, which works because
// the class declares fStartTime first. The scale is 0 until ComputeScale runs, so a fraction taken
// before that is 0.
TKFProgressPart::TKFProgressPart()
    : fMinimum(0.0f), fMaximum(100.0f), fCurrent(0.0f), fShownValue(0.0f), fScale(0.0f),
      fShowValueText(0), fShowAsPercentage(0), fVertical(0), fFillColor(0, 0, 0xFFFF),
      fEmptyColor(0xFFFF, 0xFFFF, 0xFFFF), fTextWidth(0), fBackgroundHalfHeight(0),
      fFillHalfHeight(0), fStartTime(KRCurrentTick()), fLastRedrawTime(fStartTime), fShowDelay(0),
      fPrepared(0)
{
}

TKFProgressPart::~TKFProgressPart()
{
    fBackground = nullptr;
    fFill = nullptr;
}

void TKFProgressPart::Create(TKRCountedPtr<TKFProgressPart>& out)
{
    TKRCountedPtrOut<TKFProgressPart>(&out).AdoptNew(new TKFProgressPart);
}

const char* TKFProgressPart::GetClassName() { return kClassName; }

// ---- range and value

void TKFProgressPart::ComputeScale()
{
    // The test keeps an empty range from dividing by zero. For 0 to 50 the scale is 0.02, and a
    // value of 20 then gives the fraction 0.4.
    fScale = fMaximum != fMinimum ? 1.0f / (fMaximum - fMinimum) : 0.0f;
}

// Not throttled, unlike SetCurrent, and fShownValue stays as it was. Passing the values already
// held asks for no redraw.
void TKFProgressPart::SetRange(float minimum, float maximum, float current)
{
    bool rangeChanged = false;
    bool changed = false;
    if (minimum != fMinimum) {
        fMinimum = minimum;
        rangeChanged = true;
    }
    if (maximum != fMaximum) {
        fMaximum = maximum;
        rangeChanged = true;
    }
    if (current != fCurrent) {
        fCurrent = current;
        changed = true;
    }
    if (rangeChanged)
        ComputeScale();
    if (rangeChanged || changed)
        Invalidate();
}

void TKFProgressPart::SetCurrent(float value)
{
    // Stored before any test, so that a bar still waiting for its delay knows how far the work has
    // come; CheckShowDelay starts the range there.
    fCurrent = value;
    if (!fPrepared || !IsShown() || fShownValue == fCurrent)
        return;
    const uint32_t now = KRCurrentTick();
    bool redraw;
    // The first half of the final-value test stops the shortcut once the maximum itself has been
    // shown. Otherwise both limits must be met, time and share; the unsigned tick difference stays
    // right when the counter wraps.
    if (fCurrent < fShownValue ||
        (fMaximum > fShownValue && fMaximum - fCurrent <= kFinalValueMargin))
        redraw = true;
    else
        redraw = now - fLastRedrawTime > kRedrawTicks &&
                 (fCurrent - fShownValue) * fScale >= kRedrawShare;
    if (!redraw)
        return;
    // Both marks move only with a redraw, so skipped steps add up. On 0 to 100, steps of 0.04 give
    // shares of 0.0004, 0.0008 and 0.0012, and the third is large enough if the ticks have passed
    // too.
    fShownValue = fCurrent;
    fLastRedrawTime = now;
    Invalidate();
    // Straight to the window: the work that reports keeps the event loop waiting.
    RedrawNow();
}

void TKFProgressPart::SetColors(const TKRColorRGB16& fill, const TKRColorRGB16& empty)
{
    fFillColor = fill;
    fEmptyColor = empty;
    if (IsShown())
        Invalidate();
}

void TKFProgressPart::SetTextOptions(bool showValueText, bool showAsPercentage)
{
    fShowValueText = showValueText;
    fShowAsPercentage = showAsPercentage;
    if (IsShown())
        Invalidate();
}

bool TKFProgressPart::CheckShowDelay()
{
    // More than the delay has to pass: with 60 set, 60 ticks still answer false and 61 prepare the
    // part. A bar prepared earlier, by drawing or by this method, also answers false.
    if (fPrepared || KRCurrentTick() - fStartTime <= fShowDelay)
        return false;
    PrepareImages();
    // What was done before the bar appeared is left out: it starts empty.
    fMinimum = fMaximum > fCurrent ? fCurrent : fMaximum - 0.001f;
    // PrepareImages took the scale from the old minimum, so it is worked out again. With 0 to 100
    // and 40 reached, the range becomes 40 to 100 and a later 70 draws half full.
    ComputeScale();
    return true;
}

// ---- preparation

void TKFProgressPart::LoadImage(TKRCountedPtr<TKFScalableImage>& image, int16_t body,
                                int32_t& halfHeight, int32_t line)
{
    TKFScalableImage::Create(image);
    if (!image)
        KRThrow(KRErrBadParameter, KFProgressPartSourcePath, line);
    image->LoadFromResource(body);
    // Stays 0 when the image has no slice or its state index is out of range; the rectangle built
    // from it in DrawContent then has no height.
    halfHeight = 0;
    if (image->CountSlices() == 0)
        return;
    // An override of -1 means the slice has no state of its own and follows the image's.
    const int32_t index = image->GetSlice(0).GetImageOverride() == -1
                              ? image->GetState()
                              : image->GetSlice(0).GetImageOverride();
    if (index < 0 || index >= TKFScalableImage::kStateCount)
        return;
    TKRRect bounds;
    image->GetStateImage(index).GetImageBounds(bounds);
    halfHeight = Height(bounds) / 2;
}

void TKFProgressPart::PrepareImages()
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    // The range may have come from a record, which sets no scale, so it is worked out here before
    // the first fraction is taken.
    ComputeScale();
    TKRDynamicString suffix;
    if (KRGetIndexedStringCurrent(suffix, KFProgressSuffixList, 1) == KRNoErr)
        fPercentSuffix = suffix;
    else
        fPercentSuffix.SetCString("");
    // Decided once, here: a later change of size does not alter it, and a square part counts as
    // horizontal.
    fVertical = Width(bounds) < Height(bounds);
    TKRDynamicString widest;
    // The room for text is measured on 100 with its suffix, so the bar's length does not shift as
    // the text changes.
    widest.SetFloat(100.0f, 1);
    widest.Append(fPercentSuffix);
    fTextWidth =
        static_cast<int32_t>(KRMeasureTextWidthWithStyle(widest, GetPartInfo().textStyle)) +
        kTextMargin;
    LoadImage(fBackground, KFProgressBackgroundBody, fBackgroundHalfHeight, __LINE__);
    LoadImage(fFill, KFProgressFillBody, fFillHalfHeight, __LINE__);
    fPrepared = 1;
}

// ---- drawing

void TKFProgressPart::MakeValueText(float fraction)
{
    // A fraction of 0.5 reads 50 and the suffix, while 0.999 already reads 100. Without
    // percentages the text is the current value itself, whatever the range.
    if (fShowAsPercentage) {
        if (fraction <= kFullFraction)
            fValueText.SetFloat(fraction * 100.0f, 1);
        else
            fValueText.SetInteger(100);
        fValueText.Append(fPercentSuffix);
    } else {
        fValueText.SetTwoDecimals(fCurrent);
    }
}

void TKFProgressPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // With a delay set, drawing never prepares the part, and the test below leaves the place empty
    // until CheckShowDelay has.
    if (fShowDelay == 0 && !fPrepared)
        PrepareImages();
    if (!IsShown() || !fPrepared || !context)
        return;
    TKRSaveColors savedColors(context);
    TKRSaveFont savedFont(context);

    const float fraction = (fCurrent - fMinimum) * fScale;
    TKRRect bar;
    GetLocalBounds(bar);
    if (fShowValueText) {
        MakeValueText(fraction);
        TKRRect strip = bar;
        // The text takes its width from the bar's right end: 200 wide with a text width of 40
        // leaves a bar of 160. When the text needs the full width or more, it gets the whole part
        // and the bar shrinks to nothing.
        if (fTextWidth < Width(bar)) {
            strip.left = bar.right - fTextWidth;
            bar.right -= fTextWidth;
        } else {
            bar.right = bar.left;
        }
        if (const TKRTextStyle* style = KRGetStandardTextStyle(kTextStyle))
            context->SetTextStyle(*style);
        context->SetTextColor(TKRColorRGB16(0, 0, 0));
        context->DrawTextInRect(strip, fValueText, kTextAlignment, kTextFlags);
    }

    // A bar taller than wide measures its length on its height; it is laid out and
    // clipped from the left all the same.
    const float length = static_cast<float>(fVertical ? Height(bar) : Width(bar));
    // Taken from the length left after the text: a fraction of 0.25 on 160 fills 40.
    const int32_t filled = static_cast<int32_t>(fraction * length);
    const int32_t centre = (bar.bottom - bar.top) / 2;
    const TKRRect laid(bar.left, centre - fBackgroundHalfHeight, bar.right,
                       centre + fBackgroundHalfHeight);
    if (fBackground) {
        fBackground->SetBounds(laid);
        fBackground->Draw(context, update);
    }
    if (fFill) {
        // The fill gets the bounds of the whole bar, not of the filled part, so its artwork keeps
        // its shape while only the clip's right edge moves.
        fFill->SetBounds(laid);
        TKRRect clip(bar.left, centre - fFillHalfHeight, bar.left + filled,
                     centre + fFillHalfHeight);
        if (clip.Intersect(update, true))
            fFill->Draw(context, clip);
    }
}

// ---- values

void TKFProgressPart::GetValue(void* value, uint32_t type)
{
    if (value && type == KFValueTypeReal32) {
        *static_cast<float*>(value) = fCurrent;
        return;
    }
    if (value && type == KFValueTypeMultiReal32) {
        auto* range = static_cast<TKFRealRangeValue*>(value);
        range->minimum = fMinimum;
        range->maximum = fMaximum;
        return;
    }
    TKFLeafPart::GetValue(value, type);
}

void TKFProgressPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    // Neither flag is used for the two types handled here: SetCurrent and SetRange decide on the
    // redraw themselves, and no change is reported.
    if (value && type == KFValueTypeReal32) {
        SetCurrent(*static_cast<const float*>(value));
        return;
    }
    if (value && type == KFValueTypeMultiReal32) {
        const auto* range = static_cast<const TKFRealRangeValue*>(value);
        // The current value is fitted before the range is stored: 80 with a new range of 0 to 50
        // becomes 50. A plain 're32' is not limited this way.
        float current = fCurrent;
        if (current < range->minimum)
            current = range->minimum;
        if (current > range->maximum)
            current = range->maximum;
        SetRange(range->minimum, range->maximum, current);
        return;
    }
    TKFLeafPart::SetValue(value, type, invalidate, notify);
}

// ---- the 'Prog' section

uint32_t TKFProgressPart::GetSectionKey() { return KFCode("Prog"); }

void TKFProgressPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    // Each token fills a field of its own and none is checked against another, so their order in
    // the record does not matter.
    switch (key) {
    case KFCode("MinT"):
        fMinimum = KRReadTokenFloat(stream);
        return;
    case KFCode("MaxT"):
        fMaximum = KRReadTokenFloat(stream);
        return;
    case KFCode("CurT"):
        fCurrent = KRReadTokenFloat(stream);
        return;
    case KFCode("FilC"):
        KRReadRGBColorToken(stream, fFillColor);
        return;
    case KFCode("EmpC"):
        KRReadRGBColorToken(stream, fEmptyColor);
        return;
    case KFCode("ShwV"):
        fShowValueText = KRReadTokenBool(stream);
        return;
    case KFCode("ShwP"):
        fShowAsPercentage = KRReadTokenBool(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFProgressPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteRGBColorToken(stream, KFCode("FilC"), fFillColor);
    KRWriteRGBColorToken(stream, KFCode("EmpC"), fEmptyColor);
    KRWriteFloatToken(stream, KFCode("CurT"), fCurrent);
    KRWriteFloatToken(stream, KFCode("MinT"), fMinimum);
    KRWriteFloatToken(stream, KFCode("MaxT"), fMaximum);
    KRWriteBoolToken(stream, KFCode("ShwV"), fShowValueText != 0);
    KRWriteBoolToken(stream, KFCode("ShwP"), fShowAsPercentage != 0);
}
