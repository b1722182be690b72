// The slider's typed values, the messages it takes, its keys and the property records
// of part editors.
#include <cmath>
#include <cstring>

#include "KRException.h"
#include "controls/KFBasicSliderPart.h"
#include "parts/KFPropertyRecord.h"
#include "parts/KFValueRecords.h"

namespace {

// The key codes the slider steps with.
enum : int16_t {
    kKeyHome = 1,
    kKeyEnd = 4,
    kKeyPageUp = 11,
    kKeyPageDown = 12,
    kKeyLeft = 28,
    kKeyRight = 29,
};

// A page key moves the thumb by a tenth of the range, and Shift makes an arrow key go ten steps.
constexpr float kPageFraction = 0.1f;
constexpr float kShiftSteps = 10.0f;
// One whole unit of a 16.16 fixed-point number, the form in which 32-bit integers carry values of
// the hundredths display.
constexpr float kFixedOne = 65536.0f;

int32_t Truncated(float value) { return KFSliderTruncate(value); }

// The bound-value records begin with a 32-bit type, which is copied out before the record's real
// type is known. The data must not be 0; HandleMessage checks that first.
uint32_t TypeOf(intptr_t data)
{
    uint32_t type = 0;
    std::memcpy(&type, reinterpret_cast<const void*>(data), sizeof type);
    return type;
}

} // namespace

// Cuts toward zero and holds the result within 32 bits. Casting a NaN or an out-of-range float to
// an integer is undefined in C++, so those cases are settled before the cast.
int32_t KFSliderTruncate(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds up to 2147483648, so the test catches just the values that
    // do not fit. The next lower float, 2147483520, still goes through the cast.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// ---- typed values

void TKFSlider::GetValue(void* value, uint32_t type)
{
    if (!value) {
        TKFNodePart::GetValue(value, type);
        return;
    }
    const float first = ValueAt(1);
    switch (type) {
    case KFValueTypeInt16:
        *static_cast<int16_t*>(value) = static_cast<int16_t>(Truncated(first));
        return;
    // In the hundredths display a value of 0.5 goes out as 0.5 * 65536 = 32768; cut to a plain
    // integer it would be 0. ThumbValuesOf divides by the same number.
    case KFValueTypeInt32:
        *static_cast<int32_t*>(value) =
            Truncated(GetDisplayType() == KFSliderDisplayHundredths ? first * kFixedOne : first);
        return;
    case KFValueTypeReal32:
        *static_cast<float*>(value) = first;
        return;
    case KFValueTypeVector2: {
        float* out = static_cast<float*>(value);
        out[0] = first;
        out[1] = ValueAt(2);
        return;
    }
    case KFValueTypeVector3: {
        float* out = static_cast<float*>(value);
        out[0] = first;
        // The three places are always filled: one thumb gives thumb, minimum, maximum; two give
        // both thumbs and the maximum; three or more give the first three thumbs.
        if (fThumbCount <= 1) {
            out[1] = GetMinimum();
            out[2] = GetMaximum();
        } else {
            out[1] = ValueAt(2);
            out[2] = fThumbCount == 2 ? GetMaximum() : ValueAt(3);
        }
        return;
    }
    case KFValueTypeMultiReal32: {
        auto* range = static_cast<TKFRealRangeValue*>(value);
        range->minimum = GetMinimum();
        range->maximum = GetMaximum();
        return;
    }
    case KFValueTypeMultiInt32: {
        auto* range = static_cast<TKFIntegerRangeValue*>(value);
        range->minimum = Truncated(GetMinimum());
        range->maximum = Truncated(GetMaximum());
        return;
    }
    default:
        TKFNodePart::GetValue(value, type);
        return;
    }
}

// Turns a typed value into thumb values and their count, without changing the slider. It returns
// false for a type that holds no thumb values, and the callers then turn to the node part.
bool TKFSlider::ThumbValuesOf(const void* value, uint32_t type, float (&values)[3], int32_t& count)
{
    count = 1;
    switch (type) {
    case KFValueTypeInt16:
        values[0] = static_cast<float>(*static_cast<const int16_t*>(value));
        return true;
    case KFValueTypeInt32: {
        const float whole = static_cast<float>(*static_cast<const int32_t*>(value));
        // The reverse of GetValue: 32768 comes back as 0.5.
        values[0] = GetDisplayType() == KFSliderDisplayHundredths ? whole / kFixedOne : whole;
        return true;
    }
    case KFValueTypeReal32:
        values[0] = *static_cast<const float*>(value);
        return true;
    case KFValueTypeVector2:
    case KFValueTypeVector3: {
        const int32_t most = type == KFValueTypeVector2 ? 2 : 3;
        // No more numbers are taken than there are thumbs. A three-number vector on a one-thumb
        // slider gives only its first, so the minimum and maximum that GetValue puts in the other
        // places are not mistaken for thumbs.
        count = fThumbCount < most ? fThumbCount : most;
        std::memcpy(values, value, sizeof(float) * static_cast<size_t>(count < 0 ? 0 : count));
        return true;
    }
    default:
        return false;
    }
}

// Sets the limits if the type is one of the two range records. The result says only whether the
// type was a range, not whether the limits changed.
bool TKFSlider::SetRangeOf(const void* value, uint32_t type)
{
    if (type == KFValueTypeMultiReal32) {
        const auto* range = static_cast<const TKFRealRangeValue*>(value);
        SetRange(range->minimum, range->maximum, true);
        return true;
    }
    if (type == KFValueTypeMultiInt32) {
        const auto* range = static_cast<const TKFIntegerRangeValue*>(value);
        SetRange(static_cast<float>(range->minimum), static_cast<float>(range->maximum), true);
        return true;
    }
    return false;
}

// Tries the value as a range, then as thumb values, and leaves the rest to the node part. A range
// asks for a redraw at most; it returns before the notify flag is used.
void TKFSlider::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value) {
        TKFNodePart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    if (SetRangeOf(value, type)) {
        if (invalidate)
            Invalidate();
        return;
    }
    float values[3] = {0.0f, 0.0f, 0.0f};
    int32_t count = 1;
    if (!ThumbValuesOf(value, type, values, count)) {
        TKFNodePart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // Typed values start at thumb 1 whichever thumb is current, which matches GetValue. Keys, the
    // field and bound values go to the current thumb instead.
    SetThumbValues(1, values, count, invalidate, notify, notify);
}

// Stores without redrawing or notifying and returns true only if thumb values really changed. A
// range is applied here too, but the answer is false.
bool TKFSlider::StoreValue(const void* value, uint32_t type)
{
    if (!value)
        return TKFNodePart::StoreValue(value, type);
    if (SetRangeOf(value, type))
        return false;
    float values[3] = {0.0f, 0.0f, 0.0f};
    int32_t count = 1;
    if (!ThumbValuesOf(value, type, values, count))
        return TKFNodePart::StoreValue(value, type);
    // The placing works on fValues itself, so a copy is needed to compare with afterwards.
    // Comparing the stored results, not the input, also gives the right answer if the placing
    // alters a number.
    TKRArray<float> before;
    for (uint32_t i = 0; i < fValues.GetCount(); ++i)
        before.Append(fValues[i]);
    const int32_t current = fCurrent;
    const int32_t thumbs = fThumbCount;
    if (!PlaceThumbValues(1, values, count))
        return false;
    // The array sizes are compared first. If they differ, changed is already true and the loop
    // below does not run, so it cannot index past the end of the copy.
    bool changed =
        current != fCurrent || thumbs != fThumbCount || before.GetCount() != fValues.GetCount();
    for (uint32_t i = 0; !changed && i < fValues.GetCount(); ++i)
        changed = before[i] != fValues[i];
    if (!changed)
        return false;
    // Only marks the thumb layout as out of date, since this path draws nothing itself.
    fLayoutNeeded = 1;
    // An open field would otherwise go on showing the old number.
    if (fField)
        fField->SetValueAsReal32(ToDisplayValue(GetCurrentValue()), false);
    return true;
}

void TKFSlider::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    // The range types are not thumb values, so they go to the node part with everything else not
    // listed here.
    if (type != KFValueTypeInt16 && type != KFValueTypeInt32 && type != KFValueTypeReal32 &&
        type != KFValueTypeVector2 && type != KFValueTypeVector3) {
        TKFNodePart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
    if (notify) {
        // Members store the value divided by the data scale, and TakeBoundValue multiplies by it.
        // With a scale of 100, 50 goes out as 0.5 and 0.5 comes back as 50. Only the current
        // thumb's value is sent.
        TKFRealValue record = {KFValueTypeReal32, GetCurrentValue() / GetPartInfo().dataScale};
        UpdateMembers(AsResponder(), &record, nullptr);
        BroadcastValueChanged();
    }
}

// ---- messages

uint8_t TKFSlider::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The field is a child that also sends value-changed messages. It must be recognised before
    // the general case below, which would drop its message for carrying no data.
    if (code == KFPartMessageValueChanged && fField && sender == fField->AsResponder())
        return CommitField();
    if (code == KFPartMessageValueChanged || code == KFPartMessageAutoUpdateValue) {
        // The slider's own notice and a child's carry no value: they go on unread.
        const bool own = code == KFPartMessageValueChanged && sender == AsResponder();
        // Without data there is no record to read, and TypeOf would follow a null pointer.
        if (data && !own) {
            TakeBoundValue(data);
            Invalidate();
        }
        return 0;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

// Takes the number typed into the field back into value units and gives it to the current thumb.
// The caller has checked that the field exists.
uint8_t TKFSlider::CommitField()
{
    float value = FromDisplayValue(fField->GetValueAsReal32());
    // All three flags are off, because this method sends its own message and redraws itself.
    SetThumbValues(fCurrent, &value, 1, false, false, false);
    // The message names the slider as its sender and carries no data, so the receivers see the
    // slider and not its inner field.
    KFPassMessageToNext(AsResponder(), KFPartMessageValueChanged, AsResponder(), 0);
    Invalidate();
    return 1;
}

// Takes a value or a range coming from the binding. The thumb is set with the notify flags off, so
// a value that came from the data is not announced back to it. HandleMessage redraws afterwards,
// and a type not listed here changes nothing.
void TKFSlider::TakeBoundValue(intptr_t data)
{
    const float scale = GetPartInfo().dataScale;
    switch (TypeOf(data)) {
    case KFValueTypeInt32: {
        // The data member's integer in value units: no rounding step is added.
        float v = static_cast<float>(reinterpret_cast<const TKFTypedValue*>(data)->value) * scale;
        SetThumbValues(fCurrent, &v, 1, false, false, false);
        return;
    }
    case KFValueTypeReal32: {
        float v = reinterpret_cast<const TKFRealValue*>(data)->value * scale;
        SetThumbValues(fCurrent, &v, 1, false, false, false);
        return;
    }
    case KFValueTypeCurvePointsInt: {
        const auto* range = reinterpret_cast<const TKFBoundIntegerRangeValue*>(data);
        SetRange(static_cast<float>(range->minimum), static_cast<float>(range->maximum), false);
        // New limits can leave thumbs outside them, so the thumbs are clamped after the range is
        // set, not before.
        ClampThumbValues();
        return;
    }
    case KFValueTypeCurvePointsReal: {
        const auto* range = reinterpret_cast<const TKFRealRangeValue*>(data);
        SetRange(range->minimum, range->maximum, false);
        ClampThumbValues();
        return;
    }
    default:
        return;
    }
}

// ---- keys

bool TKFSlider::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!event)
        return TKFNodePart::HandleCommandKey(event);
    // Arrow keys follow the snap value. Without one they move by one unit as displayed, converted
    // to value units, so the shown number changes by 1.
    const float step = fSnap != 0.0f ? fSnap : FromDisplayValue(1.0f);
    // Shift affects only the arrow keys: a snap of 0.25 becomes a step of 2.5.
    const float times = event->modifiers.shift ? kShiftSteps : 1.0f;
    const float v = GetCurrentValue();
    const float lo = GetMinimum();
    const float hi = GetMaximum();
    float value;
    switch (event->character) {
    case kKeyHome:
        value = lo;
        break;
    case kKeyEnd:
        value = hi;
        break;
    case kKeyPageUp:
        // On a range from 0 to 200 this is a step of 20, whatever the snap value is.
        value = v + (hi - lo) * kPageFraction;
        break;
    case kKeyPageDown:
        value = v - (hi - lo) * kPageFraction;
        break;
    case kKeyLeft:
        value = v - step * times;
        break;
    case kKeyRight:
        value = v + step * times;
        break;
    default:
        // A key the slider does not step with leaves before the value is set, so value is never
        // used unassigned.
        return TKFNodePart::HandleCommandKey(event);
    }
    // All flags are on here: a key press is the user's change, so it is redrawn and announced.
    SetThumbValues(fCurrent, &value, 1, true, true, true);
    return true;
}

// ---- property records

void TKFSlider::ReadCustomData(const TKFPropertyRecord& record)
{
    const void* value = record.GetValue();
    if (!value)
        return;
    // These read the record only when called, that is after the key has settled which type the
    // value has.
    auto f = [&] { return *record.ValueAs<float>(); };
    auto b = [&] { return *record.ValueAs<uint8_t>(); };
    auto l = [&] { return *record.ValueAs<int32_t>(); };
    switch (record.GetKey()) {
    case KFCode("MinV"):
        // Either limit is set together with the present other one, since SetRange takes both.
        SetRange(f(), GetMaximum(), true);
        return;
    case KFCode("MAxV"):
        SetRange(GetMinimum(), f(), true);
        return;
    case KFCode("CurV"):
        // Goes straight to the current thumb's entry, without the redraw or notify flags that
        // SetThumbValues takes.
        SetValueAt(fCurrent, f());
        return;
    case KFCode("DiOn"):
        fDisplayOnly = b();
        return;
    case KFCode("AdRe"):
        fAddRemove = b();
        return;
    case KFCode("AlOv"):
        fAllowOverlap = b();
        return;
    case KFCode("DBaT"):
        SetBoundsAreThumbs(b() != 0);
        return;
    case KFCode("DiPa"):
        SetTextLayout(l());
        return;
    case KFCode("DiTy"):
        fDisplayType = l();
        return;
    case KFCode("NbDc"):
        SetDecimals(l());
        return;
    case KFCode("ValF"):
        fFactor = f();
        return;
    case KFCode("ThI1"):
    case KFCode("ThI2"):
    case KFCode("ThI3"):
        fThumbImageIDs[record.GetKey() - KFCode("ThI1")] = *record.ValueAs<int16_t>();
        return;
    case KFCode("SlTi"):
        SetSliderTitle(*record.ValueAs<TKRString>());
        return;
    case KFCode("NbTh"):
        SetThumbCount(l());
        // Marks the count as known, as reading the token does, so a 'Vals' read later is spread
        // over this count.
        fThumbCountRead = 1;
        return;
    case KFCode("SnpV"):
        SetSnapValue(f());
        return;
    default:
        return;
    }
}

// The counterpart of ReadCustomData: each key writes the same type that is read there, and the two
// must stay in step. The storage belongs to the record and must already have the right size; an
// unknown key leaves it untouched.
void TKFSlider::WriteCustomData(const TKFPropertyRecord& record)
{
    void* storage = record.GetStorage();
    if (!storage)
        return;
    auto f = [&](float v) { *record.StorageAs<float>() = v; };
    auto b = [&](uint8_t v) { *record.StorageAs<uint8_t>() = v; };
    auto l = [&](int32_t v) { *record.StorageAs<int32_t>() = v; };
    switch (record.GetKey()) {
    case KFCode("MinV"):
        f(GetMinimum());
        return;
    case KFCode("MAxV"):
        f(GetMaximum());
        return;
    case KFCode("CurV"):
        f(GetCurrentValue());
        return;
    case KFCode("DiOn"):
        b(fDisplayOnly);
        return;
    case KFCode("AdRe"):
        b(fAddRemove);
        return;
    case KFCode("AlOv"):
        b(fAllowOverlap);
        return;
    case KFCode("DBaT"):
        b(fBoundsAreThumbs);
        return;
    case KFCode("DiPa"):
        l(fTextLayout);
        return;
    case KFCode("DiTy"):
        l(fDisplayType);
        return;
    case KFCode("NbDc"):
        l(fDecimals);
        return;
    case KFCode("ValF"):
        f(fFactor);
        return;
    case KFCode("ThI1"):
    case KFCode("ThI2"):
    case KFCode("ThI3"):
        *record.StorageAs<int16_t>() = fThumbImageIDs[record.GetKey() - KFCode("ThI1")];
        return;
    case KFCode("SlTi"):
        *record.StorageAs<TKRString>() = fTitle;
        return;
    case KFCode("NbTh"):
        l(GetThumbCount());
        return;
    case KFCode("SnpV"):
        f(GetSnapValue());
        return;
    default:
        return;
    }
}
