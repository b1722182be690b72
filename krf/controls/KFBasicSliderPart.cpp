// The slider base: construction, its interface, the thumbs and their images, the
// display types and the one setter of thumb values. The number field is here too.
#include "controls/KFBasicSliderPart.h"

#include <cmath>

#include "KRException.h"
#include "KRGlobals.h"
#include "parts/KFValueRecords.h"

namespace {

// The two states that DrawThumbs hands to a thumb image before drawing it.
constexpr int32_t kEnabledState = 1;
constexpr int32_t kDisabledState = 0;

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// A multiple of the step, half away from zero.
float Snapped(float value, float snap)
{
    // Trunc drops the fraction toward zero, so the half is added with the sign of the value: with
    // a step of 5, 7.5 gives trunc(2.0) * 5 = 10 and -7.5 gives -10. Multiples count from zero,
    // not from the range minimum, and the step must not be 0; PlaceThumbValues tests that first.
    if (value >= 0.0f)
        return std::trunc(value / snap + 0.5f) * snap;
    return std::trunc(value / snap - 0.5f) * snap;
}

// Turns the false answer of an array that could not grow into an exception, so the callers need no
// failure path of their own.
void Grow(bool done, int32_t line)
{
    if (!done)
        KRThrow(KRErrOutOfMemory, KFBasicSliderPartSourcePath, line);
}

} // namespace

// ---- the number field

TSliderEditText::TSliderEditText(TKFSlider* slider) : fSlider(slider) {}

TSliderEditText::~TSliderEditText() = default;

void TSliderEditText::Create(TKRCountedPtr<TSliderEditText>& out, TKFSlider* slider)
{
    TKRCountedPtrOut<TSliderEditText>(&out).AdoptNew(new TSliderEditText(slider));
}

void TSliderEditText::RequestBringToFront(bool flag)
{
    Invalidate();
    TKFEditTextPart::RequestBringToFront(flag);
    // The slider pointer is null once Disconnect has run; the field then redraws only itself.
    if (TKFSlider* slider = fSlider.Get())
        if (KFGetFirstResponderPtr() != slider->AsResponder())
            slider->Invalidate();
}

// Field and slider hold counted pointers to each other. Clearing this one breaks the cycle, which
// would otherwise keep both alive.
void TSliderEditText::Disconnect() { fSlider = nullptr; }

// ---- construction

TKFSlider::TKFSlider()
    : fLayoutNeeded(0), fDisplayOnly(0), fAddRemove(0), fAllowOverlap(0), fBoundsAreThumbs(0),
      fThumbCount(1), fCurrent(1), fFirstSelectable(1), fLastSelectable(1), fWidestHalfWidth(0),
      fTitleRegion(g_KRInvertedRect), fTrackRegion(g_KRInvertedRect),
      fValueRegion(g_KRInvertedRect), fEditRegion(g_KRInvertedRect), fThumbImageIDs{0, 0, 0},
      fSnap(0.0f), fDisplayType(0), fDecimals(0), fTextLayout(0), fTextLayoutRead(0),
      fThumbCountRead(0), fSeparatorX(0), fFactor(1.0f), fTPId(0), fTPIdRead(0)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    // The sizes need a value before InitSlider runs: its call to SetThumbCount copies slot 0 into
    // the later slots before InitSlider clears all three.
    for (TKRPoint& half : fHalfSizes)
        half = TKRPoint(0, 0);
    // The subclass is not built yet, so virtual calls made from here do not reach its overrides.
    // InitSlider must therefore stay clear of the pure virtuals such as ValueToPoint. The slider
    // starts with the values 0, 100, 100: one thumb, at the maximum.
    InitSlider(1, 0.0f, 100.0f, 0.0f, KFSliderDisplayFactor, 0);
}

TKFSlider::~TKFSlider() { fField = nullptr; }

KRErr TKFSlider::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

uint32_t TKFSlider::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFSlider::Release() { return TKFNodePart::Release(); }

void TKFSlider::InitSlider(int32_t count, float minimum, float maximum, float snap,
                           int32_t displayType, int32_t decimals)
{
    // Two entries more than thumbs, for the range ends: 3 thumbs need 5 entries, and a count of 0
    // is treated as 1 and needs 3.
    const uint32_t entries = static_cast<uint32_t>((count < 1 ? 1 : count) + 2);
    Grow(fValues.SetCount(entries), __LINE__);
    Grow(fThumbImages.SetCount(entries), __LINE__);
    Grow(fThumbRects.SetCount(entries), __LINE__);
    fCurrent = 1;
    fDisplayType = displayType;
    fTextLayout = KFSliderTextsAbove;
    fDisplayOnly = fAddRemove = fAllowOverlap = fBoundsAreThumbs = 0;
    fTextLayoutRead = fThumbCountRead = 0;
    // The IDs are cleared before SetThumbCount, because its LayoutThumbs would otherwise load
    // images for the old ones.
    for (int16_t& id : fThumbImageIDs)
        id = 0;

    // SetThumbCount reads the old count from this field, so it is reset to 1 first and the entries
    // from 2 on are filled afresh.
    fThumbCount = 1;
    SetThumbCount(count);

    fSnap = snap;
    // This must follow SetThumbCount: the maximum goes into entry n + 1, and n is only right from
    // there on.
    SetRange(minimum, maximum, true);

    for (TKRPoint& half : fHalfSizes)
        half = TKRPoint(0, 0);
    fDecimals = decimals < 0 ? 0 : decimals;
    fTitleRegion = fTrackRegion = fValueRegion = fEditRegion = g_KRInvertedRect;
    fWidestHalfWidth = 0;
    for (uint32_t i = 0; i < fThumbRects.GetCount(); ++i)
        fThumbRects[i] = TKRRect(0, 0, 0, 0);

    fLayoutNeeded = 1;
    Invalidate();
    SetCursorID(-1);
    fSeparatorX = 0;
    SetAcceptsFirstResponder(true);
    fFactor = 1.0f;
}

// ---- the value array

float TKFSlider::ValueAt(int32_t index) const
{
    const uint32_t count = fValues.GetCount();
    // Tested first because the count is unsigned: on an empty array, count - 1 below would wrap
    // around.
    if (count == 0)
        return 0.0f;
    if (index < 0)
        return fValues[0];
    if (static_cast<uint32_t>(index) >= count)
        return fValues[count - 1];
    return fValues[static_cast<uint32_t>(index)];
}

// Unlike ValueAt, an index outside the array is ignored rather than moved to the nearer end, so a
// stray write cannot change the range. The value itself is not checked against neighbours or
// range.
void TKFSlider::SetValueAt(int32_t index, float value)
{
    if (index >= 0 && static_cast<uint32_t>(index) < fValues.GetCount())
        fValues[static_cast<uint32_t>(index)] = value;
}

// With 3 thumbs the pair is 1 to 3, or 0 to 4 when the range ends are selectable. It must be run
// after a change of the count or of the flag, since layout, drawing and PlaceThumbValues rely on
// the stored pair.
void TKFSlider::RecountSelectable()
{
    fFirstSelectable = fBoundsAreThumbs ? 0 : 1;
    fLastSelectable = fBoundsAreThumbs ? fThumbCount + 1 : fThumbCount;
}

void TKFSlider::SetBoundsAreThumbs(bool flag)
{
    fBoundsAreThumbs = flag;
    RecountSelectable();
    // When the flag is switched off while a range end is current, the first thumb takes over.
    if (fCurrent < fFirstSelectable || fCurrent > fLastSelectable)
        fCurrent = fFirstSelectable;
    // Image slots are counted from the first selectable entry, so the flag shifts them: thumb 1
    // uses slot 1 when the ends are selectable and slot 0 when not.
    LayoutThumbs();
}

// ---- IKFSliderPart

void TKFSlider::SetSliderTitle(const TKRString& title) { fTitle = title; }

void TKFSlider::SetRange(float minimum, float maximum, bool resetThumbs)
{
    if (maximum < minimum) {
        const float swap = minimum;
        minimum = maximum;
        maximum = swap;
    }
    SetValueAt(0, minimum);
    // Without a reset the loop runs once, for the maximum in entry n + 1. The thumbs then keep
    // their values even if they now lie outside the range; ClampThumbValues is the step that
    // brings them in.
    for (int32_t i = resetThumbs ? 1 : fThumbCount + 1; i <= fThumbCount + 1; ++i)
        SetValueAt(i, maximum);
    fLayoutNeeded = 1;
}

float TKFSlider::GetSnapValue() { return fSnap; }

// NaN fails both comparisons and so also stores 0.
void TKFSlider::SetSnapValue(float snap) { fSnap = snap >= 0.0f && snap <= 100.0f ? snap : 0.0f; }

int32_t TKFSlider::GetThumbCount() { return fThumbCount; }

void TKFSlider::InsertThumb(int32_t index, float value)
{
    // Index n + 1 is allowed because the thumb then goes in just before the maximum: 0, 50, 100
    // with 70 inserted at 2 becomes 0, 50, 70, 100. The value is neither ordered nor clamped here;
    // that is left to the caller.
    if (index < 1 || index > fThumbCount + 1)
        return;
    const uint32_t at = static_cast<uint32_t>(index);
    // Values, images and rectangles share one index, so the three arrays must be changed together.
    Grow(fValues.InsertAt(at, value), __LINE__);
    Grow(fThumbImages.InsertAt(at, nullptr), __LINE__);
    Grow(fThumbRects.InsertAt(at, TKRRect(0, 0, 0, 0)), __LINE__);
    fCurrent = index;
    fThumbCount = static_cast<int32_t>(fValues.GetCount()) - 2;
    RecountSelectable();
    fLayoutNeeded = 1;
    LayoutThumbs();
}

int32_t TKFSlider::RemoveThumb(int32_t index)
{
    if (index < 1 || index > fThumbCount)
        return fLastSelectable;
    const uint32_t at = static_cast<uint32_t>(index);
    fValues.RemoveElements(at, 1);
    fThumbImages.RemoveElements(at, 1);
    fThumbRects.RemoveElements(at, 1);
    fCurrent = index - 1;
    fThumbCount -= 1;
    RecountSelectable();
    fLayoutNeeded = 1;
    return fLastSelectable;
}

IKFPart* TKFSlider::GetPart() { return AsPart(); }

// ---- thumbs

void TKFSlider::SetThumbCount(int32_t count)
{
    if (count < 1)
        count = 1;
    const int32_t old = fThumbCount;
    // The maximum is read before the resize, because its entry may be cut off or become a thumb.
    const float last = ValueAt(old + 1);
    const uint32_t entries = static_cast<uint32_t>(count) + 2;
    const uint32_t before = fValues.GetCount();
    Grow(fValues.SetCount(entries), __LINE__);
    Grow(fThumbImages.SetCount(entries), __LINE__);
    Grow(fThumbRects.SetCount(entries), __LINE__);
    for (uint32_t i = before; i < entries; ++i) {
        fThumbImages.SetElem(i, nullptr);
        fThumbRects[i] = TKRRect(0, 0, 0, 0);
    }
    // The new thumbs start at the maximum, without image or rectangle.
    for (uint32_t i = static_cast<uint32_t>(old + 1); i < entries; ++i) {
        fValues[i] = last;
        fThumbImages.SetElem(i, nullptr);
        fThumbRects[i] = TKRRect(0, 0, 0, 0);
    }
    // New slots take the size of the last slot there was.
    if (old >= 1)
        for (int32_t slot = old; slot < 3; ++slot)
            fHalfSizes[slot] = fHalfSizes[old - 1];
    // Needed when the count shrinks, as the loop above then has nothing to fill: 0, 20, 60, 100
    // cut to one thumb leaves 0, 20, 60, and this line turns the 60 back into 100.
    fValues[entries - 1] = last;
    fThumbCount = count;
    RecountSelectable();
    fCurrent = fFirstSelectable;
    fLayoutNeeded = 1;
    LayoutThumbs();
}

void TKFSlider::LayoutThumbs()
{
    // Measured afresh, so that a wide image no longer in use does not count.
    fWidestHalfWidth = 0;
    for (int32_t i = fFirstSelectable; i <= fLastSelectable; ++i) {
        if (i < 0 || static_cast<uint32_t>(i) >= fThumbImages.GetCount())
            break;
        // The first two selectable entries have slots of their own; the third and all later ones
        // share slot 2.
        const int32_t slot = Min(i - fFirstSelectable, 2);
        const int16_t id = fThumbImageIDs[slot];
        // An ID of 0 names no image: the entry keeps the image and half size it already had.
        if (id == 0)
            continue;
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        if (!image)
            KRThrow(KRErrBadParameter, KFBasicSliderPartSourcePath, KFSliderLineThumbImage);
        image->LoadFromResource(id);
        fThumbImages.SetElem(static_cast<uint32_t>(i), image);
        TKRRect bounds;
        image->GetNaturalBounds(bounds);
        // PlaceThumb builds the rectangle around a centre, so halves are stored: an image 16 wide
        // and 20 high gives 8 and 10.
        fHalfSizes[slot] =
            TKRPoint((bounds.right - bounds.left) / 2, (bounds.bottom - bounds.top) / 2);
        if (fHalfSizes[slot].x > fWidestHalfWidth)
            fWidestHalfWidth = fHalfSizes[slot].x;
    }
}

void TKFSlider::ClampThumbValues()
{
    // Every thumb: a range that changes by message must not leave the later ones out.
    const float minimum = GetMinimum();
    const float maximum = GetMaximum();
    for (int32_t i = 1; i <= fThumbCount; ++i) {
        const float v = ValueAt(i);
        if (v < minimum)
            SetValueAt(i, minimum);
        else if (v > maximum)
            SetValueAt(i, maximum);
    }
}

void TKFSlider::SelectThumb(int32_t index)
{
    // Entries 0 and n + 1 are accepted too, whether or not the range ends are selectable.
    if (index < 0 || static_cast<uint32_t>(index) >= fValues.GetCount())
        return;
    fCurrent = index;
    if (fField)
        fField->SetValueAsReal32(ToDisplayValue(ValueAt(index)), false);
}

void TKFSlider::PlaceThumb(int32_t index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= fThumbImages.GetCount())
        return;
    TKFScalableImage* image = fThumbImages[static_cast<uint32_t>(index)];
    if (!image)
        return;
    // The subclass supplies both points. With a point of (50, 20), an offset of (0, 4) and a half
    // size of (8, 10), the centre is (50, 24) and the rectangle runs from (42, 14) to (58, 34).
    const TKRPoint offset = GetThumbOffset(index);
    const TKRPoint point = ValueToPoint(ValueAt(index));
    const TKRPoint centre(point.x + offset.x, point.y + offset.y);
    const int32_t slot = Min(index - fFirstSelectable < 0 ? 0 : index - fFirstSelectable, 2);
    const TKRPoint& half = fHalfSizes[slot];
    const TKRRect rect(centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y);
    fThumbRects[static_cast<uint32_t>(index)] = rect;
    image->SetBounds(rect);
}

void TKFSlider::DrawThumbs(IKRGraphicContext* context, const TKRRect& update)
{
    const int32_t state = IsEnabled() ? kEnabledState : kDisabledState;
    auto draw = [&](int32_t i) {
        // Placing at drawing time lets the rectangle follow the current value without the setters
        // having to move images.
        PlaceThumb(i);
        if (i < 0 || static_cast<uint32_t>(i) >= fThumbImages.GetCount())
            return;
        if (TKFScalableImage* image = fThumbImages[static_cast<uint32_t>(i)]) {
            image->SetState(state);
            image->Draw(context, update);
        }
    };
    for (int32_t i = fFirstSelectable; i <= fLastSelectable; ++i)
        if (i != fCurrent)
            draw(i);
    // The current index can lie outside the selectable entries, for example at 0 after
    // RemoveThumb(1); nothing is then drawn on top.
    if (fCurrent >= fFirstSelectable && fCurrent <= fLastSelectable)
        draw(fCurrent);
}

int16_t TKFSlider::GetThumbImageID(int32_t slot) const
{
    return slot >= 0 && slot < 3 ? fThumbImageIDs[slot] : 0;
}

// Only the ID is stored; the image itself is loaded by the next LayoutThumbs.
void TKFSlider::SetThumbImageID(int32_t slot, int16_t id)
{
    if (slot >= 0 && slot < 3)
        fThumbImageIDs[slot] = id;
}

TKFScalableImage* TKFSlider::GetThumbImage(int32_t index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= fThumbImages.GetCount())
        return nullptr;
    return fThumbImages[static_cast<uint32_t>(index)];
}

// The rectangle dates from the last PlaceThumb of this entry and is empty before the first one.
TKRRect TKFSlider::GetThumbRect(int32_t index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= fThumbRects.GetCount())
        return TKRRect(0, 0, 0, 0);
    return fThumbRects[static_cast<uint32_t>(index)];
}

TKRPoint TKFSlider::GetThumbHalfSize(int32_t slot) const
{
    if (slot < 0)
        slot = 0;
    if (slot < 3)
        return fHalfSizes[slot];
    return TKRPoint(fWidestHalfWidth, 0);
}

// Only stores the rectangles: the field is not moved and no redraw is asked for.
void TKFSlider::SetRegions(const TKRRect& title, const TKRRect& track, const TKRRect& value,
                           const TKRRect& edit)
{
    fTitleRegion = title;
    fTrackRegion = track;
    fValueRegion = value;
    fEditRegion = edit;
}

// ---- the slider's own operations

void TKFSlider::SetAllValues(const TKRArray<float>* values)
{
    if (!values || values->GetCount() < 2)
        KRThrow(KRErrBadParameter, KFBasicSliderPartSourcePath, KFSliderLineNoValues);
    // A copy: the caller's array may be one the removals below change.
    TKRArray<float> copy;
    Grow(copy.SetCount(values->GetCount()), __LINE__);
    for (uint32_t i = 0; i < values->GetCount(); ++i)
        copy[i] = (*values)[i];
    // Thumb 1 is removed until only the two range ends are left; the later thumbs move down by one
    // at each turn.
    while (fThumbCount > 0)
        RemoveThumb(1);
    const uint32_t last = copy.GetCount() - 1;
    // The index is n + 1 at each turn, so InsertThumb accepts it and the order of the array is
    // kept. From 0, 30, 60, 100 it inserts 30 at 1 and 60 at 2, and the last thumb inserted stays
    // current.
    for (uint32_t i = 1; i < last; ++i)
        InsertThumb(static_cast<int32_t>(i), copy[i]);
    // The ends are written once the count is final, since entry n + 1 moves with each insertion.
    // Clamping comes last because it needs the new range.
    SetValueAt(0, copy[0]);
    SetValueAt(fThumbCount + 1, copy[last]);
    ClampThumbValues();
}

float TKFSlider::ToDisplayValue(float value)
{
    switch (fDisplayType) {
    case KFSliderDisplayHundredths:
        return value * 100.0f;
    case KFSliderDisplayDegrees:
        return value * KFSliderDegreesPerRadian;
    case KFSliderDisplayPercent: {
        const float lo = GetMinimum();
        const float hi = GetMaximum();
        // A range on one side of zero is measured from its minimum: in 20 to 60, the value 30
        // shows as 25 percent.
        if ((lo >= 0.0f && hi >= 0.0f) || (lo <= 0.0f && hi <= 0.0f)) {
            // An empty range is 0 percent of itself, not a division by zero.
            if (hi == lo)
                return 0.0f;
            return (value - lo) * 100.0f / (hi - lo);
        }
        // A range across zero scales each side by its own end, so zero shows as 0: in -50 to 200,
        // -25 shows as -50 percent and 100 as 50 percent. Neither divisor can be zero here, as the
        // minimum is below zero and the maximum above it.
        if (value < 0.0f)
            return value * 100.0f / -lo;
        return value * 100.0f / hi;
    }
    default:
        return value * fFactor;
    }
}

float TKFSlider::FromDisplayValue(float display)
{
    switch (fDisplayType) {
    case KFSliderDisplayHundredths:
        return display / 100.0f;
    case KFSliderDisplayDegrees:
        return display / KFSliderDegreesPerRadian;
    case KFSliderDisplayPercent: {
        const float lo = GetMinimum();
        const float hi = GetMaximum();
        // The inverse of the percentage from the minimum: in 20 to 60, 25 percent gives 40 * 25 /
        // 100 + 20 = 30. An empty range gives its minimum.
        if ((lo >= 0.0f && hi >= 0.0f) || (lo <= 0.0f && hi <= 0.0f))
            return (hi - lo) * display / 100.0f + lo;
        // Both factors are negative, so dividing by -100 restores the sign: -50 percent in -50 to
        // 200 gives -25.
        if (display < 0.0f)
            return display * lo / -100.0f;
        return display * hi / 100.0f;
    }
    default:
        return display / fFactor;
    }
}

bool TKFSlider::PlaceThumbValues(int32_t first, float* values, int32_t count)
{
    if (!values || count < 1)
        return false;
    // Tested before snapping, so a refused call leaves the caller's values as they were.
    if (first != -1 && (first < fFirstSelectable || first + count - 1 > fLastSelectable))
        return false;
    // Snapping comes before the limits, so that a range end that is no multiple of the step still
    // holds: in 0 to 98 with a step of 5, 98 snaps to 100 and is then stopped at 98.
    if (fSnap != 0.0f)
        for (int32_t k = 0; k < count; ++k)
            values[k] = Snapped(values[k], fSnap);

    if (first == -1) {
        // The new thumb goes before the first one that is not smaller, or before the maximum if
        // there is none: 40 put into 0, 20, 60, 100 gets index 2.
        int32_t at = fThumbCount + 1;
        for (int32_t i = 1; i <= fThumbCount; ++i)
            if (ValueAt(i) >= values[0]) {
                at = i;
                break;
            }
        InsertThumb(at, values[0]);
    } else if (first < 1 || first > fThumbCount) {
        // A range end made selectable: it becomes current and keeps its value.
        fCurrent = first;
    } else {
        const float minimum = GetMinimum();
        const float maximum = GetMaximum();
        for (int32_t i = first; i <= first + count - 1 && i <= fThumbCount; ++i) {
            float v = values[i - first];
            // Going upward, the left neighbour already has its new value. Overlap waives this
            // limit between thumbs only; for thumb 1 the neighbour is the minimum, which still
            // holds.
            if (v < ValueAt(i - 1) && !(fAllowOverlap && i > 1))
                v = ValueAt(i - 1);
            if (v < minimum)
                v = minimum;
            if (v > maximum)
                v = maximum;
            SetValueAt(i, v);
        }
        // The second pass goes downward, so a limit on the right carries over to the thumbs before
        // it. Setting thumbs 1 and 2 of 0, 20, 50, 60, 100 to 80 and 90 first stores both; then
        // thumb 2 falls to 60, and thumb 1 to 60 after it.
        for (int32_t i = first + count; i >= first + 1; --i) {
            // When the named entries reach n + 1, the first turn would treat the maximum as a
            // thumb.
            if (i - 1 > fThumbCount)
                continue;
            if (ValueAt(i - 1) > ValueAt(i) && !(fAllowOverlap && i <= fThumbCount))
                SetValueAt(i - 1, ValueAt(i));
        }
    }
    return true;
}

void TKFSlider::SetThumbValues(int32_t first, float* values, int32_t count, bool redraw,
                               bool updateData, bool notify)
{
    if (!PlaceThumbValues(first, values, count))
        return;
    fLayoutNeeded = 1;
    if (redraw)
        Invalidate();
    if (updateData) {
        // The value passed on is that of the current thumb. Storing into existing thumbs does not
        // change which one is current, so it need not be the thumb named by first.
        TKFRealValue record = {KFValueTypeReal32, GetCurrentValue() / GetPartInfo().dataScale};
        UpdateMembers(AsResponder(), &record, nullptr);
    }
    if (fField)
        fField->SetValueAsReal32(ToDisplayValue(GetCurrentValue()), false);
    // Told last, so that listeners find the thumbs, the bound data and the field already up to
    // date.
    if (notify)
        BroadcastValueChanged();
}
