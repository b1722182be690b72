// The text as a value: conversions through the unit table, the typed accessors, the
// four-character codes, the range and its alert, bound values and the spin control's
// calls.
#include <cmath>
#include <cstring>
#include <memory>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRStringUtils.h"
#include "controls/KFEditTextPart.h"
#include "parts/KFValueRecords.h"
#include "windows/KFAlert.h"

namespace {

constexpr uint16_t kQuote = 39;

// The alert of a rejected value: layout 0, the caution icon, the layout's own buttons.
constexpr int32_t kRangeAlertLayout = 0;
constexpr int32_t kRangeAlertSeverity = 2;
constexpr int16_t kRangeMessageItem = 1;
constexpr int16_t kIntegerWordItem = 2;
constexpr int16_t kRealWordItem = 3;
constexpr int16_t kUnknownUnitItem = 4;
// The text of a mixed value in its list.
constexpr int16_t kMixedValueItem = 1;

// Points per unit, for the units 2 to 11.
float PointsPerUnit(int32_t unit, int32_t resolution)
{
    const float r = static_cast<float>(resolution);
    // At resolution 72 unit 2 gives 12 points, unit 3 gives 72 and unit 4 gives 864.
    float f = r;
    switch (unit) {
    case 2:
        f = static_cast<float>(r / 6.0);
        break;
    case 3:
        break;
    case 4:
        f = static_cast<float>(r * 12.0);
        break;
    case 5:
        f = static_cast<float>(r * 63360.0);
        break;
    case 6:
        f = static_cast<float>(r / 25.4);
        break;
    case 7:
        f = static_cast<float>(r / 2.54);
        break;
    case 8:
        // The quotient is rounded to float before it is multiplied; folding both steps into one
        // could change the last bit of the result.
        f = static_cast<float>(r / 2.54);
        f = static_cast<float>(f * 100.0);
        break;
    case 9:
        f = static_cast<float>(r / 2.54);
        f = static_cast<float>(f * 100000.0);
        break;
    // Units 10 and 11 have fixed factors that ignore the resolution.
    case 10:
        f = 570.239990234375f;
        break;
    default:
        f = 5184.0f;
        break;
    }
    return f;
}

// Units per point, for the units 2 to 11.
float UnitsPerPoint(int32_t unit, int32_t resolution)
{
    const float r = static_cast<float>(resolution);
    // These factors are the inverses of those in PointsPerUnit. A change in one table needs the
    // same change in the other, or a value converted to points and back would not return to
    // itself.
    switch (unit) {
    case 2:
        return static_cast<float>(6.0 / r);
    case 3:
        return static_cast<float>(1.0 / r);
    case 4:
        return static_cast<float>(1.0 / (12.0 * r));
    case 5:
        return static_cast<float>(1.0 / (5280.0 * 12.0 * r));
    case 6:
        return static_cast<float>(25.4 / r);
    case 7:
        return static_cast<float>(2.54 / r);
    case 8:
        return static_cast<float>(0.0254 / r);
    case 9:
        return static_cast<float>(2.54e-5 / r);
    case 10:
        return 0.0017536475788801908f;
    default:
        return 0.00019290123600512743f;
    }
}

// Units outside 2 to 11, among them 0 and 1, have no factor, and the conversions return their
// values unchanged.
bool IsTableUnit(int32_t unit) { return unit >= 2 && unit <= 11; }

// Toward zero; a value past the 32-bit range holds at its end and NaN gives 0, since the
// text is the user's and may hold any number.
int32_t Truncate(float value)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(value))
        return 0;
    // The upper test includes its limit because 2147483648 no longer fits, while -2147483648 does
    // and so passes the lower one.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }

// The parameter strings of a range alert, deleted with the list.
class TParameterList {
public:
    TParameterList() = default;
    ~TParameterList()
    {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            delete list[i];
    }
    // A copy would delete the same strings a second time.
    TParameterList(const TParameterList&) = delete;
    TParameterList& operator=(const TParameterList&) = delete;

    TKRArray<TKRString*> list;
};

// The string stays with its unique_ptr until the append has succeeded, so the throw does not leak
// it. The line is the caller's, so that the exception tells which parameter failed.
void AppendParameter(TKRArray<TKRString*>& parameters, std::unique_ptr<TKRString> text,
                     int32_t line)
{
    if (!parameters.Append(text.get()))
        KRThrow(KRErrOutOfMemory, KFEditTextPartSourcePath, line);
    text.release();
}

std::unique_ptr<TKRString> ListString(int16_t index)
{
    std::unique_ptr<TKRString> text(new TKRDynamicString);
    // A missing string becomes an empty one, so the parameters after it keep their positions in
    // the alert.
    if (KRGetIndexedStringCurrent(*text, KFEditTextRangeAlertList, index) != KRNoErr)
        text->SetText("", 0);
    return text;
}

// The buttons every range alert shows: the layout's own.
const TKRArray<TKRString*>& StandardButtons()
{
    static const TKRArray<TKRString*> none;
    return none;
}

// Clears the part's alert flag however the alert ends.
class TAlertShowing {
public:
    // While the flag is set Validate returns true at once, so a validation that arrives during the
    // alert does not open another. The flag is held by reference and the part must outlive this
    // object.
    explicit TAlertShowing(uint8_t& flag) : fFlag(flag) { fFlag = 1; }
    ~TAlertShowing() { fFlag = 0; }
    TAlertShowing(const TAlertShowing&) = delete;
    TAlertShowing& operator=(const TAlertShowing&) = delete;

private:
    uint8_t& fFlag;
};

} // namespace

// ---- range tests and conversions

bool KFInRangeInt(int32_t value, int32_t low, int32_t high, int32_t* nearest)
{
    // The nearest bound is written only for a value out of range, so a caller that wants the value
    // itself otherwise must preset it, as ClampToRange does. For 12 in 0 to 10 it is 10.
    if (low <= value && value <= high)
        return true;
    if (nearest)
        *nearest = value < low ? low : high;
    return false;
}

bool KFInRangeFloat(float value, float low, float high, float* nearest)
{
    // NaN counts as in range, as it has no nearest bound.
    if (std::isnan(value) || (low <= value && value <= high))
        return true;
    if (nearest)
        *nearest = value < low ? low : high;
    return false;
}

float KFConvertToPoints(float value, int32_t unit, int32_t resolution)
{
    if (!IsTableUnit(unit))
        return value;
    const float factor = PointsPerUnit(unit, resolution);
    return value * factor;
}

// Rounding is to a thousandth, with halves going up: 1.23456 becomes 1.235. It removes the small
// errors left by the factors, which matters to callers that truncate the result afterwards.
float KFConvertFromPoints(float value, int32_t unit, bool round, int32_t resolution)
{
    if (!IsTableUnit(unit))
        return value;
    const float factor = UnitsPerPoint(unit, resolution);
    float v = value * factor;
    if (round) {
        const float scaled = static_cast<float>(std::floor(v * 1000.0f + 0.5f));
        v = scaled / 1000.0f;
    }
    return v;
}

float KFFixedToFloat(int32_t value)
{
    // The shift rounds down and the low 16 bits are then added as a positive fraction, which is
    // right for negative values too: -0.5 is stored as -32768 and gives -1 + 0.5.
    const int32_t whole = value >> 16;
    return static_cast<float>(whole) + static_cast<float>((value & 0xFFFF) / 65536.0);
}

int32_t KFFloatToFixed(float value)
{
    const double scaled = static_cast<double>(value) * 65536.0;
    // Past the 16.16 range the value holds at its end; NaN gives 0.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0)
        return INT32_MAX;
    // Truncation is toward zero, so anything above -2147483649 still lands on -2147483648 and
    // fits; hence the limit one lower than the smallest integer.
    if (scaled <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// ---- units

void TKFEditTextPart::GetUnitName(int32_t unit, TKRString& name)
{
    // The list counts from 1, so unit 0 reads item 1 and unit 10 reads item 11. A failed read
    // gives an empty name, which SplitUnit passes over.
    if (KRGetIndexedStringCurrent(name, KFEditTextUnitNameList, unit + 1) != KRNoErr)
        name.SetText("", 0);
}

// Cuts the text where its leading run of digits, signs, separators and blanks ends, and looks for
// a unit name right there. With a point as separator, "12.5 xy" stops at index 5, and if "xy" is a
// unit's name the number becomes "12.5 ". Without a name the display unit applies.
void TKFEditTextPart::SplitUnit(TKRString& number, int32_t& unit)
{
    unit = fInfo.displayUnit;
    number = fText;
    const uint32_t count = fText.GetCharCount();
    if (count == 0)
        return;
    const uint16_t separator = KRGetDecimalSeparator();
    uint32_t run = 0;
    for (; run < count; ++run) {
        const uint16_t c = fText.GetCharAt(static_cast<int32_t>(run));
        if (!IsDigit(c) && c != '+' && c != '-' && c != separator && c != ' ')
            break;
    }
    if (run == count) {
        fUnrecognisedUnit = 0;
        return;
    }
    // Set in advance and cleared on a match. If no name fits, the flag stays for Validate to find,
    // and number keeps the whole text.
    fUnrecognisedUnit = 1;
    TKRString255 name;
    for (int32_t candidate = 1; candidate <= 10; ++candidate) {
        GetUnitName(candidate, name);
        // An empty name must not be searched for, as it could match anywhere.
        if (name.IsEmpty())
            continue;
        // The name has to begin exactly where the number run ends; what follows the name is not
        // looked at. The first candidate that fits wins.
        if (fText.Find(name, 0) == static_cast<int32_t>(run)) {
            number.TruncateChars(run);
            unit = candidate;
            fUnrecognisedUnit = 0;
            return;
        }
    }
}

// Goes from the typed unit through points to the value's unit; a value unit of 0 leaves points. At
// resolution 72, "2" in unit 3 gives 144.
float TKFEditTextPart::ParseRealValue()
{
    if (fText.IsEmpty())
        return 0.0f;
    // Without units the text shows the value times the multiplier: with a multiplier of 100, "50"
    // is the value 0.5.
    if (!fInfo.units)
        return fText.ToFloat() / fInfo.multiplier;
    TKRDynamicString number;
    int32_t unit = 0;
    SplitUnit(number, unit);
    float v = KFConvertToPoints(number.ToFloat(), unit, fInfo.resolution);
    if (fInfo.valueUnit != 0)
        v = KFConvertFromPoints(v, fInfo.valueUnit, false, fInfo.resolution);
    return v;
}

// ---- IKFPart values

void TKFEditTextPart::GetValue(void* value, uint32_t type)
{
    if (!value)
        return;
    switch (type) {
    case KFValueTypeInt32:
    case KFValueTypeInt16: {
        int32_t v = 0;
        if (fText.IsEmpty()) {
            v = 0;
        } else if (fInfo.units) {
            TKRDynamicString number;
            int32_t unit = 0;
            SplitUnit(number, unit);
            float x = KFConvertToPoints(number.ToFloat(), unit, fInfo.resolution);
            // Rounding comes before the truncation below, or a result such as 2.9999998 would turn
            // into 2 instead of 3.
            if (fInfo.valueUnit != 0)
                x = KFConvertFromPoints(x, fInfo.valueUnit, true, fInfo.resolution);
            v = Truncate(x);
        } else {
            v = fText.ToInteger();
        }
        // A 16-bit reader gets the low half of the number: 70000 is read as 4464.
        if (type == KFValueTypeInt16)
            *static_cast<int16_t*>(value) = static_cast<int16_t>(v & 0xFFFF);
        else
            *static_cast<int32_t*>(value) = v;
        return;
    }
    // As long as nothing has been edited the value set last is returned, not the text. A value of
    // 1.23456 shown with two decimals thus comes back whole.
    case KFValueTypeReal32:
        *static_cast<float*>(value) = fPendingEdits == 0 ? fCachedValue : ParseRealValue();
        return;
    // These types carry the limits of the field, not its value; SetRangeOf is the writing side.
    case KFValueTypeMultiInt32:
    case KFValueTypeCurvePointsInt: {
        auto* range = static_cast<TKFIntegerRangeValue*>(value);
        range->minimum = Truncate(fInfo.minimum);
        range->maximum = Truncate(fInfo.maximum);
        return;
    }
    case KFValueTypeMultiReal32:
    case KFValueTypeCurvePointsReal: {
        auto* range = static_cast<TKFRealRangeValue*>(value);
        range->minimum = fInfo.minimum;
        range->maximum = fInfo.maximum;
        return;
    }
    case KFValueTypeString:
        *static_cast<TKRString*>(value) = fText;
        return;
    default:
        TKFLeafPart::GetValue(value, type);
        return;
    }
}

// Besides making the text it records a number in fCachedValue, even when the caller then finds the
// text unchanged. A string leaves the cache alone, and false means a type that has no text form
// here.
bool TKFEditTextPart::MakeValueText(const void* value, uint32_t type, TKRString& text)
{
    switch (type) {
    case KFValueTypeInt32:
    case KFValueTypeBool:
    case KFValueTypeInt16: {
        int32_t v = 0;
        if (type == KFValueTypeInt32)
            v = *static_cast<const int32_t*>(value);
        else if (type == KFValueTypeBool)
            v = *static_cast<const uint8_t*>(value);
        else
            v = *static_cast<const int16_t*>(value);
        // A float holds whole numbers exactly up to 16777216, so a larger integer may be cached
        // rounded; without units the text is still made from the exact integer.
        fCachedValue = static_cast<float>(v);
        if (fInfo.units) {
            float x = static_cast<float>(v);
            if (fInfo.valueUnit != 0)
                x = KFConvertToPoints(x, fInfo.valueUnit, fInfo.resolution);
            // The text gets whole units only: 100 points at resolution 72 are 1.389 of unit 3 and
            // show as 1.
            x = KFConvertFromPoints(x, fInfo.displayUnit, true, fInfo.resolution);
            text.SetInteger(Truncate(x));
        } else {
            text.SetInteger(v);
        }
        return true;
    }
    case KFValueTypeReal32: {
        const float v = *static_cast<const float*>(value);
        fCachedValue = v;
        const uint8_t decimals = static_cast<uint8_t>(fInfo.decimals);
        if (fInfo.units) {
            float x = v;
            if (fInfo.valueUnit != 0)
                x = KFConvertToPoints(x, fInfo.valueUnit, fInfo.resolution);
            x = KFConvertFromPoints(x, fInfo.displayUnit, false, fInfo.resolution);
            text.SetFloat(x, decimals);
            // SplitUnit counts the blank as part of the number run, so the name is found again
            // when this text is parsed.
            if (fInfo.showUnit) {
                TKRString255 name;
                GetUnitName(fInfo.displayUnit, name);
                text.AppendChar(' ');
                text.Append(name);
            }
        } else {
            text.SetFloat(fCachedValue * fInfo.multiplier, decimals);
        }
        return true;
    }
    case KFValueTypeString:
        text = *static_cast<const TKRString*>(value);
        return true;
    default:
        return false;
    }
}

// A range is diverted first and never reaches the text. Types without a text form go to the base
// class, and the rest replace the text and tell the bound members if it differs.
void TKFEditTextPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value)
        return;
    if (SetRangeOf(value, type))
        return;
    TKRDynamicString text;
    const bool setsText = MakeValueText(value, type, text);
    if (!setsText)
        TKFLeafPart::ApplyValue(value, type, invalidate, notify);
    if (fMultiLine)
        ClearHistory();
    if (!setsText)
        return;
    // Equal text sends no notice and redraws nothing, but a field that was never laid out still
    // gets its layout.
    if (text == fText) {
        if (!fLaidOut)
            FitToText();
        return;
    }
    ShowText(text);
    // The qualified call runs this class's version even where a subclass overrides it.
    TKFEditTextPart::ValueChanged(type, invalidate, notify);
}

// Follows the same steps as ApplyValue but does not call ValueChanged. The result tells whether
// the text was replaced, so a range or an equal text gives false.
bool TKFEditTextPart::StoreValue(const void* value, uint32_t type)
{
    if (!value)
        return false;
    if (SetRangeOf(value, type))
        return false;
    TKRDynamicString text;
    const bool setsText = MakeValueText(value, type, text);
    if (fMultiLine)
        ClearHistory();
    if (!setsText)
        return TKFLeafPart::StoreValue(value, type);
    if (text == fText) {
        if (!fLaidOut)
            FitToText();
        return false;
    }
    ShowText(text);
    return true;
}

void TKFEditTextPart::ValueChanged(uint32_t, bool invalidate, bool)
{
    // A value set sends no message 5: the field's editing does.
    if (invalidate)
        Invalidate();
    // Whatever type was set, the members receive the text. The record points at fText itself and
    // lives only for this call.
    TKFStringValue record = {KFValueTypeString, &fText};
    UpdateMembers(this, &record, nullptr);
}

// True means that the value was a range and has been used up, so callers stop there. The field's
// present value is not checked against the new limits.
bool TKFEditTextPart::SetRangeOf(const void* value, uint32_t type)
{
    switch (type) {
    case KFValueTypeMultiInt32:
    case KFValueTypeCurvePointsInt: {
        const auto* range = static_cast<const TKFIntegerRangeValue*>(value);
        SetRange(static_cast<float>(range->minimum), static_cast<float>(range->maximum));
        return true;
    }
    case KFValueTypeMultiReal32:
    case KFValueTypeCurvePointsReal: {
        const auto* range = static_cast<const TKFRealRangeValue*>(value);
        SetRange(range->minimum, range->maximum);
        return true;
    }
    default:
        return false;
    }
}

void TKFEditTextPart::ShowText(const TKRString& text)
{
    fText = text;
    // From here on a real value is read from fCachedValue and no longer parsed from the text,
    // until an edit is pending again.
    fPendingEdits = 0;
    fUnrecognisedUnit = 0;
    // The lines are broken anew for the new text before the part is fitted to it.
    BreakLines(1);
    FitToText();
    if (IsFirstResponder())
        SelectAll(false);
    else
        // The old selection may lie past the end of the new text; a field that is not
        // editing shows no caret for it and scrolls nowhere.
        LimitSelection();
}

// ---- the mixed value

void TKFEditTextPart::SetMixedValue()
{
    TKFLeafPart::SetMixedValue();
    ShowMixedText();
}

void TKFEditTextPart::EndMultipleValuePass(uint32_t type)
{
    // The state is read before the base class ends the pass, since the running flag may be gone
    // afterwards.
    const uint8_t state = GetMultipleValueState();
    const bool running = (state & KFMultipleValueTakesPart) && (state & KFMultipleValueMode) &&
                         (state & KFMultipleValuePassRunning);
    TKFLeafPart::EndMultipleValuePass(type);
    // A pass that turned the field mixed shows it so.
    if (running && IsMixedValue())
        ShowMixedText();
}

void TKFEditTextPart::ShowMixedText()
{
    TKRDynamicString text;
    // If the string cannot be read the field is shown empty.
    if (KRGetIndexedStringCurrent(text, KFMixedValueStringList, kMixedValueItem) != KRNoErr)
        text.SetLength(0);
    ShowText(text);
    Invalidate();
}

// ---- typed accessors

int32_t TKFEditTextPart::GetValueAsInt32()
{
    // Codes have their own reading. GetFourCharValue falls back on GetValue and not on this
    // method, which would send it round in a circle.
    if (fInfo.textKind == KFEditTextKindFourChar)
        return GetFourCharValue();
    int32_t v = 0;
    GetValue(&v, KFValueTypeInt32);
    return v;
}

float TKFEditTextPart::GetValueAsReal32()
{
    float v = 0.0f;
    GetValue(&v, KFValueTypeReal32);
    return v;
}

void TKFEditTextPart::GetValueAsString(TKRString& text) { GetValue(&text, KFValueTypeString); }

void TKFEditTextPart::SetValueAsInt32(int32_t value, bool notify)
{
    // SetFourCharValue likewise ends in SetValue, never back here.
    if (fInfo.textKind == KFEditTextKindFourChar) {
        SetFourCharValue(value, notify);
        return;
    }
    SetValue(&value, KFValueTypeInt32, true, notify);
}

void TKFEditTextPart::SetValueAsReal32(float value, bool notify)
{
    SetValue(&value, KFValueTypeReal32, true, notify);
}

void TKFEditTextPart::SetValueAsString(const TKRString& text, bool notify)
{
    SetValue(&text, KFValueTypeString, true, notify);
}

// The value is read under the old unit and written back under the new one, so the quantity stays
// and the text changes. At resolution 72 with values in points, 2 in unit 3 is 144 and becomes 12
// in unit 2. Reading after the change would take the old number for the new unit.
void TKFEditTextPart::SetUnit(int32_t unit)
{
    if (fInfo.units && fInfo.textKind == KFEditTextKindInteger) {
        const int32_t v = GetValueAsInt32();
        fInfo.displayUnit = unit;
        SetValueAsInt32(v, true);
    } else if (fInfo.units && fInfo.textKind == KFEditTextKindReal) {
        const float v = GetValueAsReal32();
        fInfo.displayUnit = unit;
        SetValueAsReal32(v, true);
    } else {
        fInfo.displayUnit = unit;
    }
}

void TKFEditTextPart::SetRange(float minimum, float maximum)
{
    fInfo.minimum = minimum;
    fInfo.maximum = maximum;
}

void TKFEditTextPart::SetSpacing(float spacing)
{
    if (spacing == fInfo.spacing)
        return;
    fInfo.spacing = spacing;
    Invalidate();
}

int32_t TKFEditTextPart::ClampToRange(int32_t value)
{
    if (!fInfo.rangeCheck)
        return value;
    // The limits are cut to whole numbers first: with a range of 0.5 to 9.9 the value 12 becomes
    // 9.
    const int32_t low = Truncate(fInfo.minimum);
    const int32_t high = Truncate(fInfo.maximum);
    int32_t nearest = value;
    KFInRangeInt(value, low, high, &nearest);
    return nearest;
}

float TKFEditTextPart::ClampToRangeF(float value)
{
    if (!fInfo.rangeCheck)
        return value;
    // Preset because KFInRangeFloat writes nothing for a value in range or for NaN, which both
    // come back unchanged.
    float nearest = value;
    KFInRangeFloat(value, fInfo.minimum, fInfo.maximum, &nearest);
    return nearest;
}

// ---- four-character codes

void TKFEditTextPart::GetQuotedFourCharText(TKRString& quoted)
{
    quoted.SetText("", 0);
    if (fInfo.textKind != KFEditTextKindFourChar)
        return;
    const uint32_t count = fText.GetCharCount();
    // Up to ten digits are taken as a plain number and stay unquoted, enough for 2147483647. Empty
    // text passes this test too and gives an empty result.
    bool digits = count <= 10;
    for (uint32_t i = 0; digits && i < count; ++i)
        digits = IsDigit(fText.GetCharAt(static_cast<int32_t>(i)));
    if (digits) {
        quoted = fText;
        return;
    }
    // Inside the quotes of a text that has them: a short code quoted once is not quoted
    // again with its closing quote inside, so the text stays as it is at each commit.
    const bool opens = fText.GetCharAt(0) == kQuote;
    const uint32_t first = opens ? 1 : 0;
    uint32_t end = count;
    // Two characters are needed so that a lone quote is not taken for its own closing one.
    if (opens && count >= 2 && fText.GetCharAt(static_cast<int32_t>(count - 1)) == kQuote)
        end = count - 1;
    // At most four characters are kept: ABCDEF becomes 'ABCD'.
    if (end > first + 4)
        end = first + 4;
    TKRDynamicString code;
    if (first < end)
        code = TKRDynamicString(fText, first, end - first);
    quoted.AppendChar(kQuote);
    quoted.Append(code);
    quoted.AppendChar(kQuote);
}

int32_t TKFEditTextPart::GetFourCharValue()
{
    TKRDynamicString quoted;
    GetQuotedFourCharText(quoted);
    // No opening quote means that the text was digits or empty, so it is read as a number.
    if (quoted.GetCharAt(0) != kQuote || quoted.IsEmpty()) {
        int32_t v = 0;
        GetValue(&v, KFValueTypeInt32);
        return v;
    }
    // Five characters are the opening quote and the four of the code. Each step shifts by 8 bits,
    // so after the fifth the quote has left the 32 bits: 'ABCD' gives 0x41424344.
    const uint32_t count = quoted.GetCharCount() < 5 ? quoted.GetCharCount() : 5;
    uint32_t v = 0;
    for (uint32_t i = 0; i < count; ++i)
        v = (v << 8) + quoted.GetCharAt(static_cast<int32_t>(i));
    return static_cast<int32_t>(v);
}

// Takes the bytes from the highest down, so 0x53545220 shows as 'STR ' in quotes. If any byte
// cannot be shown the whole code is set as a number instead: 5 starts with a zero byte and shows
// as 5.
void TKFEditTextPart::SetFourCharValue(int32_t code, bool notify)
{
    const uint32_t bits = static_cast<uint32_t>(code);
    TKRDynamicString text;
    text.AppendChar(kQuote);
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t byte = static_cast<uint8_t>(bits >> shift);
        // Codes end in blanks ('STR ', 'rsr '): only the first byte must be no blank.
        const uint8_t lowest = shift == 24 ? 33 : 32;
        if (byte < lowest || byte > 127) {
            SetValue(&code, KFValueTypeInt32, true, notify);
            return;
        }
        text.AppendChar(byte);
    }
    text.AppendChar(kQuote);
    // An equal text is not set again, so no notice goes out for it.
    if (text != fText)
        SetValue(&text, KFValueTypeString, true, notify);
}

void TKFEditTextPart::SetFourCharText(const TKRString& text, bool notify)
{
    if (text == fText)
        return;
    TKRDynamicString code;
    if (text.GetCharAt(0) != kQuote || text.IsEmpty())
        code.AppendChar(kQuote);
    code.Append(text);
    // Five characters are the opening quote and four of the code; the closing quote follows the
    // cut, so that ABCDEF gives 'ABCD'.
    code.TruncateChars(5);
    code.AppendChar(kQuote);
    SetValue(&code, KFValueTypeString, true, notify);
}

// ---- the range

bool TKFEditTextPart::CheckRange(TKRString& message, TKRArray<TKRString*>& parameters,
                                 float* nearest)
{
    // True means out of range, and then the message and its parameters are filled in. Whatever the
    // result, a cached value outside the limits is also replaced by the nearest one. Text and code
    // fields have no range.
    const uint32_t kind = fInfo.textKind;
    if (kind != KFEditTextKindInteger && kind != KFEditTextKindReal)
        return false;
    const int32_t low = Truncate(fInfo.minimum);
    const int32_t high = Truncate(fInfo.maximum);
    bool inRange = true;
    float bound = 0.0f;
    if (kind == KFEditTextKindInteger) {
        int32_t nearer = 0;
        inRange = KFInRangeInt(GetValueAsInt32(), low, high, &nearer);
        bound = static_cast<float>(nearer);
    } else {
        // The limits are given as the user sees them, while the value is without the multiplier.
        // With a multiplier of 100, a maximum of 100 is compared as 1.
        inRange = KFInRangeFloat(GetValueAsReal32(), fInfo.minimum / fInfo.multiplier,
                                 fInfo.maximum / fInfo.multiplier, &bound);
    }
    if (!inRange) {
        if (KRGetIndexedStringCurrent(message, KFEditTextRangeAlertList, kRangeMessageItem) !=
            KRNoErr)
            message.SetText("", 0);
        // The message gets four parameters in a fixed order: the word for the kind, minimum,
        // maximum and unit name. The unit name is appended even when empty.
        AppendParameter(
            parameters,
            ListString(kind == KFEditTextKindInteger ? kIntegerWordItem : kRealWordItem), __LINE__);
        std::unique_ptr<TKRString> minimum(new TKRDynamicString);
        std::unique_ptr<TKRString> maximum(new TKRDynamicString);
        if (kind == KFEditTextKindInteger) {
            minimum->SetInteger(low);
            maximum->SetInteger(high);
        } else {
            // Three digits more than the field shows, so that a limit finer than the display is
            // not hidden by rounding.
            const uint8_t digits = static_cast<uint8_t>(fInfo.decimals + 3);
            minimum->SetDouble(fInfo.minimum, digits);
            maximum->SetDouble(fInfo.maximum, digits);
        }
        AppendParameter(parameters, std::move(minimum), __LINE__);
        AppendParameter(parameters, std::move(maximum), __LINE__);
        std::unique_ptr<TKRString> unitName(new TKRDynamicString);
        if (fInfo.units)
            GetUnitName(fInfo.displayUnit, *unitName);
        AppendParameter(parameters, std::move(unitName), __LINE__);
        if (nearest)
            *nearest = bound;
    }
    TOwnValueScope own(*this);
    if (kind == KFEditTextKindInteger) {
        int32_t nearer = 0;
        // This tests the value set last, not the typed text. Typed text out of range over a good
        // cached value is reported but left as it stands.
        if (!KFInRangeInt(Truncate(fCachedValue), low, high, &nearer))
            SetValueAsInt32(nearer, true);
    } else {
        float nearer = 0.0f;
        // Here the cached value is scaled up instead of the limits down, and the bound is divided
        // again for storing: 1.5 with a multiplier of 100 is 150, and a maximum of 100 stores 1.
        if (!KFInRangeFloat(fCachedValue * fInfo.multiplier, fInfo.minimum, fInfo.maximum, &nearer))
            SetValueAsReal32(nearer / fInfo.multiplier, true);
    }
    return !inRange;
}

// True means that the text may stand. The range is checked first, then the unit; a range failure
// ends the check before the unit is looked at.
bool TKFEditTextPart::Validate(bool showAlert)
{
    if (fAlertShowing)
        return true;
    if (fInfo.rangeCheck) {
        TKRDynamicString message;
        TParameterList parameters;
        float nearest = 0.0f;
        if (CheckRange(message, parameters.list, &nearest)) {
            if (showAlert) {
                // The alert can take the focus, so whether the field had it is noted beforehand
                // and the focus is taken back afterwards.
                const bool wasFirst = IsFirstResponder();
                {
                    // The block ends before the focus is restored, so the flag is clear again by
                    // then.
                    TAlertShowing showing(fAlertShowing);
                    KFShowAlertWithButtons(kRangeAlertLayout, kRangeAlertSeverity,
                                           StandardButtons(), parameters.list, message);
                }
                if (wasFirst && !IsFirstResponder()) {
                    BecomeFirstResponder();
                    Invalidate();
                }
                if (IsFirstResponder())
                    HookSlot25(1);
            }
            return false;
        }
    }
    // The result is dropped: the call is made because parsing edited text in a field with units
    // sets or clears fUnrecognisedUnit.
    GetValueAsReal32();
    if (!fUnrecognisedUnit)
        return true;
    fUnrecognisedUnit = 0;
    {
        TOwnValueScope own(*this);
        // Writes the last value set over the text whose unit was not understood, without
        // notifying.
        SetValueAsReal32(fCachedValue, false);
    }
    TKRDynamicString message;
    if (KRGetIndexedStringCurrent(message, KFEditTextRangeAlertList, kUnknownUnitItem) == KRNoErr) {
        TParameterList none;
        KFShowAlertWithButtons(kRangeAlertLayout, kRangeAlertSeverity, StandardButtons(), none.list,
                               message);
    }
    return false;
}

// ---- messages and bound values

uint8_t TKFEditTextPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageAutoUpdateValue && code != KFPartMessageEnableFamily)
        return TKFLeafPart::HandleMessage(code, sender, data);
    if (!data)
        return 0;
    if (code == KFPartMessageAutoUpdateValue) {
        uint32_t type = 0;
        // Each value record begins with its type word, which must be known before the data is read
        // as one of the record layouts.
        std::memcpy(&type, reinterpret_cast<const void*>(data), sizeof type);
        // PublishValue divides by this same scale: with a scale of 100 a member's 0.5 arrives here
        // as 50 and 50 goes out as 0.5.
        const float scale = GetPartInfo().dataScale;
        bool accepted = false;
        float v = 0.0f;
        bool number = false;
        if (type == KFValueTypeInt32) {
            v = static_cast<float>(reinterpret_cast<const TKFTypedValue*>(data)->value);
            number = true;
        } else if (type == KFValueTypeReal32) {
            v = reinterpret_cast<const TKFRealValue*>(data)->value;
            number = true;
        }
        {
            // A bound member's value is the field's own input.
            TOwnValueScope own(*this);
            switch (fInfo.textKind) {
            case KFEditTextKindText:
                if (type == KFValueTypeString) {
                    const TKRString* text = reinterpret_cast<const TKFStringValue*>(data)->text;
                    if (text) {
                        SetValueAsString(*text, true);
                        accepted = true;
                    }
                }
                break;
            case KFEditTextKindInteger:
                if (number) {
                    // The half makes the truncation round a positive number to the nearest: 2.6
                    // becomes 3.1 and then 3.
                    SetValueAsInt32(Truncate(v * scale + 0.5f), true);
                    accepted = true;
                }
                break;
            case KFEditTextKindReal:
                if (number) {
                    SetValueAsReal32(v * scale, true);
                    accepted = true;
                }
                break;
            default:
                break;
            }
        }
        // The broadcast waits until the own-value scope has ended, and is skipped when the
        // record's type did not suit the field.
        if (accepted)
            BroadcastValueChanged();
    }
    // The first word against the enable field, then the flag byte after it.
    int32_t field = 0;
    std::memcpy(&field, reinterpret_cast<const void*>(data), sizeof field);
    if (field == GetPartInfo().enableFamily) {
        const uint8_t enabled = reinterpret_cast<const uint8_t*>(data)[sizeof field];
        SetEnabled(enabled != 0);
    }
    return 0;
}

bool TKFEditTextPart::HasBoundMembers() const
{
    return GetMemberIDs().GetCount() > 0 || GetProceduralMembers().GetCount() > 0 ||
           GetMembers().GetCount() > 0;
}

void TKFEditTextPart::PublishValue()
{
    const float scale = GetPartInfo().dataScale;
    switch (fInfo.textKind) {
    case KFEditTextKindText: {
        TKFStringValue record = {KFValueTypeString, &fText};
        UpdateMembers(this, &record, nullptr);
        return;
    }
    case KFEditTextKindInteger: {
        // The half is added after the division, so 250 at a scale of 100 is 2.5, then 3.0, and
        // goes out as 3.
        const float v = static_cast<float>(GetValueAsInt32()) / scale + 0.5f;
        TKFTypedValue record = {KFValueTypeInt32, Truncate(v)};
        UpdateMembers(this, &record, nullptr);
        return;
    }
    case KFEditTextKindReal: {
        TKFRealValue record = {KFValueTypeReal32, GetValueAsReal32() / scale};
        UpdateMembers(this, &record, nullptr);
        return;
    }
    // Other kinds, four-character codes among them, publish nothing here.
    default:
        return;
    }
}

// ---- the spin control's side

void TKFEditTextPart::GetSpinValue(float& value)
{
    // The spin control steps the number the user sees, so neither the unit nor the multiplier is
    // applied: "2" in unit 3 gives 2 and not 144.
    if (fText.IsEmpty()) {
        value = 0.0f;
    } else if (fInfo.units) {
        TKRDynamicString number;
        int32_t unit = 0;
        SplitUnit(number, unit);
        value = number.ToFloat();
    } else {
        value = fText.ToFloat();
    }
}

void TKFEditTextPart::SetSpinValue(float value)
{
    // Turns the displayed number back into a value, through the display unit or by taking out the
    // multiplier: with a multiplier of 100, 51 is stored as 0.51.
    float v = value;
    if (fInfo.units) {
        v = KFConvertToPoints(v, fInfo.displayUnit, fInfo.resolution);
        if (fInfo.valueUnit != 0)
            v = KFConvertFromPoints(v, fInfo.valueUnit, true, fInfo.resolution);
    } else {
        v = v / fInfo.multiplier;
    }
    {
        TOwnValueScope own(*this);
        if (fInfo.textKind == KFEditTextKindInteger) {
            const int32_t whole = Truncate(v);
            // No notice is sent for a single step; FinishSpin broadcasts once at the end.
            SetValue(&whole, KFValueTypeInt32, true, false);
        } else {
            SetValue(&v, KFValueTypeReal32, true, false);
        }
    }
    // With false no range alert interrupts the spinning, but CheckRange still brings a step past a
    // limit back to that limit.
    Validate(false);
    RedrawNow();
}

void TKFEditTextPart::FinishSpin(bool changed)
{
    if (changed)
        BroadcastValueChanged();
}
