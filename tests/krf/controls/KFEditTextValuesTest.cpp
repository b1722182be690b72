// The edit text's value: the unit table and the range tests, the text each value type
// shows and the value each text reads as, with units, multipliers and four-character
// codes; the range and unit alerts; bound values in and out; the spin control's calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "KFEditTextTestSupport.h"
#include "parts/KFValueRecords.h"
#include "support/KFRecordingAlertPresenter.h"

namespace kfedittextvaluestest {

using namespace kfedittexttest;

// A NaN fails each ordered comparison, so neither "below the low bound" nor "above the high bound"
// holds for it. The range test and the fixed-point conversion below each have a row or line for
// it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The code a new four-character field shows (built, as its text holds a trigraph).
const std::string kUnknownCode = "'" + std::string(4, '?') + "'";

// Each row runs both ways, so a wrong factor shows even if the two functions agree with each
// other. Units 3, 2, 4, 5 and 11 are multiples of the resolution: 1.5 at unit 3 and 300 to the
// inch is 450. Unit 10 is a fixed 570.24 points, which the resolution does not touch, and numbers
// outside the table pass through unchanged.
TEST(EditTextUnits, TheTableConvertsToAndFromPoints)
{
    const struct {
        int32_t unit;
        int32_t resolution;
        float value;
        float points;
    } cases[] = {
        {3, 72, 2.0f, 144.0f},     // inches
        {2, 72, 1.0f, 12.0f},      // a sixth of an inch
        {4, 72, 1.0f, 864.0f},     // twelve inches
        {5, 72, 1.0f, 4561920.0f}, // 63360 inches
        {3, 300, 1.5f, 450.0f},    // the resolution scales
        {10, 72, 1.0f, 570.24f},   // a factor of its own
        {10, 300, 2.0f, 1140.48f}, // whatever the resolution
        {11, 72, 1.0f, 5184.0f},   //
        {0, 72, 3.5f, 3.5f},       // points
        {1, 72, 3.5f, 3.5f},       // unchanged too
        {12, 72, 3.5f, 3.5f},      // beyond the table
        {-1, 72, 3.5f, 3.5f},      //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // The way to points is compared exactly, the way back only to within a few float steps,
        // since a division need not return the very float it began with.
        EXPECT_EQ(KFConvertToPoints(c.value, c.unit, c.resolution), c.points);
        const float back = KFConvertFromPoints(c.points, c.unit, true, c.resolution);
        EXPECT_FLOAT_EQ(back, c.value);
    }
    // Rounding keeps three decimals; without it the float quotient stays.
    EXPECT_EQ(KFConvertFromPoints(1.0f, 3, true, 72), 0.014f);
    // 1 / 72 is 0.013888..., which rounds to 0.014 above. The expected quotient here is divided in
    // double and narrowed once, so the function has to give that same float.
    EXPECT_EQ(KFConvertFromPoints(1.0f, 3, false, 72), static_cast<float>(1.0 / 72.0));
    EXPECT_EQ(KFConvertFromPoints(100.0f, 2, true, 72), 8.333f);
    EXPECT_EQ(KFConvertFromPoints(5184.0f, 11, true, 72), 1.0f);
    // Rounding goes to the nearest step for negative values too: -0.01389 becomes -0.014, where
    // cutting off would give -0.013.
    EXPECT_EQ(KFConvertFromPoints(-1.0f, 3, true, 72), -0.014f);
    EXPECT_EQ(KFConvertFromPoints(3.25f, 0, true, 72), 3.25f) << "no unit, no rounding";
}

// The bounds belong to the range, and the nearer one is written only when the value lies outside.
// The callers preset the output with a number that is no bound, -99 or -9, so a write on an
// in-range value would be noticed.
TEST(EditTextUnits, RangeTestsAnswerTheNearerBoundAndTakeNaN)
{
    const struct {
        int32_t value, low, high;
        bool in;
        int32_t nearest;
    } integers[] = {
        {5, 0, 10, true, -99}, {0, 0, 10, true, -99},  {10, 0, 10, true, -99},
        {-1, 0, 10, false, 0}, {11, 0, 10, false, 10}, {INT32_MIN, -5, 5, false, -5},
    };
    for (const auto& c : integers) {
        SCOPED_TRACE(c.value);
        // Preset anew for each row, or a bound written by an earlier row could pass for this row's
        // answer.
        int32_t nearest = -99;
        EXPECT_EQ(KFInRangeInt(c.value, c.low, c.high, &nearest), c.in);
        EXPECT_EQ(nearest, c.nearest);
        // The output pointer is optional; the answer must be the same without it.
        EXPECT_EQ(KFInRangeInt(c.value, c.low, c.high, nullptr), c.in);
    }
    // The NaN row counts as in range and leaves the output alone, so callers cannot rely on this
    // test to keep a NaN out.
    const struct {
        float value, low, high;
        bool in;
        float nearest;
    } reals[] = {
        {0.5f, 0.0f, 1.0f, true, -9.0f},  {1.0f, 0.0f, 1.0f, true, -9.0f},
        {1.25f, 0.0f, 1.0f, false, 1.0f}, {-0.25f, 0.0f, 1.0f, false, 0.0f},
        {kNaN, 0.0f, 1.0f, true, -9.0f},
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.value);
        float nearest = -9.0f;
        EXPECT_EQ(KFInRangeFloat(c.value, c.low, c.high, &nearest), c.in);
        EXPECT_EQ(nearest, c.nearest);
    }
}

// The fixed numbers have 16 bits after the point: 0x00018000 is 98304, and 98304 / 65536 is 1.5.
// The rows are all exact in a float, so both directions can be compared without a tolerance.
TEST(EditTextUnits, FixedPointAndFloats)
{
    const struct {
        int32_t fixed;
        float value;
    } cases[] = {
        {0x00010000, 1.0f},         {0x00018000, 1.5f}, {-0x00018000, -1.5f},
        {0x00000001, 1.0f / 65536}, {0, 0.0f},          {-0x00010000, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixed);
        EXPECT_EQ(KFFixedToFloat(c.fixed), c.value);
        EXPECT_EQ(KFFloatToFixed(c.value), c.fixed);
    }
    // Toward zero, both ways.
    EXPECT_EQ(KFFloatToFixed(1.99999f / 65536), 1);
    // Rounding down would give -2 here; cutting toward zero gives -1, the mirror of the positive
    // case.
    EXPECT_EQ(KFFloatToFixed(-1.99999f / 65536), -1);
    // The low half counts up from the arithmetic shift: -1 is -1 + 65535/65536.
    EXPECT_EQ(KFFixedToFloat(-1), -1.0f / 65536);
    // Past the range the value holds at its end.
    EXPECT_EQ(KFFloatToFixed(1.0e9f), INT32_MAX);
    // 1.0e9 times 65536 is about 6.6e13, far past 32 bits. In C++ a cast of a float that does not
    // fit the integer type is undefined, so the limit has to be applied before the cast.
    EXPECT_EQ(KFFloatToFixed(-1.0e9f), INT32_MIN);
    // A NaN slips past limits made of comparisons and its cast is undefined as well, so it needs
    // an answer of its own, which is 0.
    EXPECT_EQ(KFFloatToFixed(kNaN), 0);
}

// Adds nothing to the shared fixture; it gives the value tests a suite name of their own.
class EditTextValues : public EditTextTest {};

// Reading skips the thousands comma and stops at the first character that is no part of the
// number, so "12abc" is 12. Writing goes the other way and accepts 32-bit, 16-bit and boolean
// sources by their type code.
TEST_F(EditTextValues, IntegersReadTheTextAndShowTheirDecimalForm)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindInteger);
    field->SetValueAsString(TKRDynamicString(""), false);
    EXPECT_EQ(field->GetValueAsInt32(), 0) << "an empty text";
    const struct {
        const char* text;
        int32_t value;
        // What a 16-bit read gives: the low half of the 32-bit value. 70000 - 65536 is 4464, so a
        // large number wraps here instead of stopping at the end of the range.
        int16_t low;
    } reads[] = {
        {"1,234", 1234, 1234},
        {"-17", -17, -17},
        {"70000", 70000, 4464},
        {"12abc", 12, 12},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.text);
        field->SetValueAsString(TKRDynamicString(c.text), false);
        EXPECT_EQ(field->GetValueAsInt32(), c.value);
        int16_t low = 0;
        // The type code tells the field how wide the output is, so the variable and the code must
        // match.
        field->GetValue(&low, KFValueTypeInt16);
        EXPECT_EQ(low, c.low);
    }
    field->SetValueAsInt32(-5, false);
    EXPECT_EQ(FieldText(field), "-5");
    EXPECT_EQ(field->GetCachedValue(), -5.0f);
    // A boolean is handed over as a single byte, hence the uint8_t and not an int.
    const uint8_t on = 1;
    field->SetValue(&on, KFValueTypeBool, true, false);
    EXPECT_EQ(FieldText(field), "1");
    const int16_t small = -300;
    field->SetValue(&small, KFValueTypeInt16, true, false);
    EXPECT_EQ(FieldText(field), "-300");
}

// A real field keeps the float it was given beside the text. As long as no edit is pending, reads
// return that float and not the rounded text; after typing, the text is what counts.
TEST_F(EditTextValues, ARealIsTheValueSetUntilTheTextIsEdited)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindReal);
    field->SetValueAsReal32(1.25f, false);
    EXPECT_EQ(FieldText(field), "1.25");
    EXPECT_EQ(field->GetValueAsReal32(), 1.25f);
    // Shown with two decimals, read back exactly.
    field->SetValueAsReal32(1.2345f, false);
    EXPECT_EQ(FieldText(field), "1.23");
    // Parsing the text would give 1.23, so this holds only if the read comes from the kept float.
    EXPECT_EQ(field->GetValueAsReal32(), 1.2345f);

    // With a multiplier the text is the value times it; an edit reads it back divided.
    TEditTextInfo info;
    field->GetTextInfo(info);
    info.multiplier = 2.0f;
    info.decimals = 1;
    field->SetTextInfo(info);
    field->SetValueAsReal32(1.5f, false);
    // 1.5 times the multiplier 2 is 3, shown with the one decimal asked for.
    EXPECT_EQ(FieldText(field), "3.0");
    field->SelectAll(false);
    Type(field, "9");
    EXPECT_EQ(field->GetPendingEdits(), 1u);
    // The typed 9 is a shown number, so the value is 9 / 2. Reading it does not store it, as the
    // cached value on the next line is still 1.5.
    EXPECT_EQ(field->GetValueAsReal32(), 4.5f);
    EXPECT_EQ(field->GetCachedValue(), 1.5f) << "kept until the commit";
    field->SetValueAsString(TKRDynamicString(""), false);
    // Setting a text clears the pending edit, so the read falls back to the cached 1.5 although
    // the field is now empty.
    EXPECT_EQ(field->GetValueAsReal32(), 1.5f) << "a set value leaves nothing pending";
}

// With units on and no value unit set, the value is in points and the text in the display unit: 72
// points show as "1.00 in". A unit name typed after the number takes the place of the display unit
// for reading.
TEST_F(EditTextValues, WithUnitsTheTextCarriesTheDisplayUnit)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindReal);
    TEditTextInfo info;
    field->GetTextInfo(info);
    info.units = 1;
    info.displayUnit = 3;
    field->SetTextInfo(info);
    field->SetValueAsReal32(72.0f, false);
    EXPECT_EQ(FieldText(field), "1.00 in");
    EXPECT_EQ(field->GetValueAsReal32(), 72.0f);
    EXPECT_EQ(field->GetValueAsInt32(), 72);

    // What is typed is read in the display unit, or in the unit its name gives.
    const struct {
        const char* typed;
        // Worked from the unit table: 1 ft is 864 points, 6 pc is 6 * 12 = 72, and -0.5 in is -36.
        // A leading plus sign is accepted, so "+3" is 3 * 72 = 216.
        int32_t points;
    } cases[] = {
        {"2", 144}, {"1 ft", 864}, {"6 pc", 72}, {"-0.5 in", -36}, {"+3", 216},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SelectAll(false);
        Type(field, c.typed);
        // Typed text is left as typed; reading the value does not reformat it.
        EXPECT_EQ(FieldText(field), c.typed);
        EXPECT_EQ(field->GetValueAsInt32(), c.points);
        EXPECT_EQ(field->GetValueAsReal32(), static_cast<float>(c.points));
        EXPECT_FALSE(field->HasUnrecognisedUnit());
    }
    field->SelectAll(false);
    Type(field, "3 zz");
    EXPECT_EQ(field->GetValueAsInt32(), 216) << "an unknown suffix reads in the display unit";
    // The number is still usable, 3 * 72, so this flag is the one sign that the suffix was not
    // understood. Validate acts on it.
    EXPECT_TRUE(field->HasUnrecognisedUnit());

    // Without the unit's name; integers never show it.
    info.showUnit = 0;
    field->SetTextInfo(info);
    field->SetValueAsReal32(36.0f, false);
    EXPECT_EQ(FieldText(field), "0.50");
    TKRCountedPtr<TKFEditTextPart> whole = Field(KFEditTextKindInteger);
    // The settings were read from the real field, so the kind has to be put right first, or
    // SetTextInfo would turn this field into a real one.
    info.textKind = KFEditTextKindInteger;
    whole->SetTextInfo(info);
    whole->SetValueAsInt32(144, false);
    EXPECT_EQ(FieldText(whole), "2");
    EXPECT_EQ(whole->GetValueAsInt32(), 144);
    // An integer shown in its unit is rounded to three decimals, then truncated.
    whole->SetValueAsInt32(100, false);
    // 100 / 72 is 1.38889, rounded to 1.389 and cut to 1.
    EXPECT_EQ(FieldText(whole), "1");
}

// Typed inches are multiplied by 72 to get points, so quite short texts leave the 32-bit range.
// 99999999 inches are about 7.2e9 points, and the result stops at the nearer end instead of
// wrapping.
TEST_F(EditTextValues, ANumberTypedPastTheIntegerRangeHoldsAtItsEnd)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindInteger);
    TEditTextInfo info;
    field->GetTextInfo(info);
    info.units = 1;
    info.displayUnit = 3;
    field->SetTextInfo(info);
    // In inches, read in points.
    const struct {
        const char* typed;
        // The last row stays just inside the range and shows that the number passes through a
        // float. 29826161 needs more than 24 bits and becomes 29826160; times 72 that is
        // 2147483520, the largest float below 2^31. Exact integer arithmetic would give
        // 2147483592.
        int32_t value;
    } cases[] = {
        {"99999999", INT32_MAX},
        {"-99999999", INT32_MIN},
        {"29826161", 2147483520},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SelectAll(false);
        Type(field, c.typed);
        EXPECT_EQ(field->GetValueAsInt32(), c.value);
    }
    // A bound part gets the value so too, whatever the data scale.
    field->GetPartInfo().dataScale = 0.0f;
    TKRCountedPtr<TKFEditTextPart> member = Field(KFEditTextKindInteger);
    field->AddProceduralMember(member);
    field->SelectAll(false);
    Type(field, "5");
    EXPECT_EQ(member->GetValueAsInt32(), INT32_MAX) << "5 / 0 is past the range";
    field->Disconnect();
}

// Two conversions meet in points: the value unit on one side, the display unit on the other.
// Typing 12 in sixths of an inch is 144 points, which reads as 2 inches.
TEST_F(EditTextValues, AValueUnitIsConvertedThroughPoints)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindReal);
    TEditTextInfo info;
    field->GetTextInfo(info);
    info.units = 1;
    info.displayUnit = 2; // a sixth of an inch on screen
    info.valueUnit = 3;   // inches in the value
    field->SetTextInfo(info);
    field->SetValueAsReal32(0.5f, false);
    EXPECT_EQ(FieldText(field), "3.00 pc") << "half an inch: 36 points, three sixths";
    field->SelectAll(false);
    Type(field, "12");
    EXPECT_EQ(field->GetValueAsReal32(), 2.0f);
    // The integer reading rounds to three decimals of the value unit before it
    // truncates: 5.9975 sixths of an inch are 0.99958 inch, which reads as 1.
    field->SelectAll(false);
    Type(field, "5.9975");
    // 5.9975 * 12 is 71.97 points, and 71.97 / 72 is 0.99958. Cutting that directly would give 0;
    // rounding to 1.000 first gives 1. The real reading is not rounded and stays below 1.
    EXPECT_EQ(field->GetValueAsInt32(), 1);
    EXPECT_LT(field->GetValueAsReal32(), 1.0f);

    // The unit changes, the value stays.
    field->SetValueAsReal32(1.0f, false);
    field->SetUnit(4);
    // One inch is 72 points, and 72 / 864 is 0.0833, shown with two decimals. The value comes back
    // as exactly 1 because it is not read from this shortened text.
    EXPECT_EQ(FieldText(field), "0.08 ft");
    EXPECT_EQ(field->GetValueAsReal32(), 1.0f);
    EXPECT_EQ(field->GetInfo().displayUnit, 4);
}

// A range can be set and read through the same SetValue and GetValue as the value itself, in an
// integer or a real record. Either form can be read after the other was set, with real bounds cut
// toward zero for the integer record: -1.5 becomes -1 and 99.5 becomes 99.
TEST_F(EditTextValues, RangeRecordsChangeOnlyTheRange)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindInteger);
    field->SetValueAsString(TKRDynamicString("12"), false);
    // The first word is deliberately not the type passed to SetValue, so the argument, and not the
    // record, must decide how the rest is read.
    const TKFRealRangeValue reals = {0xAAAAAAAA, -1.5f, 99.5f};
    field->SetValue(&reals, KFValueTypeMultiReal32, true, true);
    EXPECT_EQ(FieldText(field), "12");
    // The first two words hold marks that have to survive: GetValue fills in the bounds and leaves
    // the caller's header as it was.
    TKFIntegerRangeValue read = {0x11111111, 0x22222222, 0, 0};
    field->GetValue(&read, KFValueTypeMultiInt32);
    EXPECT_EQ(read.type, 0x11111111u);
    EXPECT_EQ(read.unused, 0x22222222u) << "the second word is the caller's";
    EXPECT_EQ(read.minimum, -1);
    EXPECT_EQ(read.maximum, 99);

    // The integer record has a spare word between the type and the bounds, which the real record
    // lacks. The odd value in it must not end up as a bound.
    const TKFIntegerRangeValue integers = {KFValueTypeCurvePointsInt, 0xFFFFFFFF, 3, 7};
    field->SetValue(&integers, KFValueTypeCurvePointsInt, true, true);
    TKFRealRangeValue back = {0x33333333, 0.0f, 0.0f};
    field->GetValue(&back, KFValueTypeCurvePointsReal);
    EXPECT_EQ(back.type, 0x33333333u);
    EXPECT_EQ(back.minimum, 3.0f);
    EXPECT_EQ(back.maximum, 7.0f);
    EXPECT_EQ(FieldText(field), "12");

    // A type the field does not know changes nothing and fills nothing.
    const float pair[3] = {1.0f, 2.0f, 3.0f};
    field->SetValue(pair, KFValueTypeVector2, true, true);
    EXPECT_EQ(FieldText(field), "12");
    // Filled with a number that is not in the source array, so a write by GetValue would show in
    // the first element.
    float untouched[3] = {9.0f, 9.0f, 9.0f};
    field->GetValue(untouched, KFValueTypeVector2);
    EXPECT_EQ(untouched[0], 9.0f);
}

// A code is four bytes packed into 32 bits, first character highest. The tests cover three ways
// in: a free text, a number, and a text set as a code, the last of which is quoted and cut to four
// characters at once.
TEST_F(EditTextValues, FourCharacterCodesShowQuotedAndReadTheirCharacters)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindFourChar);
    EXPECT_EQ(FieldText(field), kUnknownCode);
    // With six characters, quotes included, the value is the four between the quotes, so 'a'bc'
    // gives 61 27 62 63. With fewer, the quotes are packed too and the bytes sit at the low end:
    // 'a' gives 00 27 61 27. Ten digits are taken as a plain number; eleven are not, and the first
    // four become the code.
    const struct {
        const char* text;
        const char* quoted;
        uint32_t value;
    } cases[] = {
        {"TEXT", "'TEXT'", 0x54455854},
        {"'TEXT'", "'TEXT'", 0x54455854},
        {"TEXTS", "'TEXT'", 0x54455854},
        // A shorter code keeps both quotes in its value.
        {"ab", "'ab'", 0x27616227},
        {"'a", "'a'", 0x00276127},
        // Quoted already, it stays: its closing quote is not taken for a character.
        {"'ab'", "'ab'", 0x27616227},
        {"'a'bc'", "'a'bc'", 0x61276263},
        {"'", "''", 0x00002727},
        {"1234567890", "1234567890", 1234567890},
        {"12345678901", "'1234'", 0x31323334},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        field->SetValueAsString(TKRDynamicString(c.text), false);
        TKRDynamicString quoted;
        field->GetQuotedFourCharText(quoted);
        EXPECT_EQ(Text(quoted), c.quoted);
        // Compared unsigned, so the expected codes can be written as plain hexadecimal bytes.
        EXPECT_EQ(static_cast<uint32_t>(field->GetValueAsInt32()), c.value);
    }

    // A code shows as its characters when its first byte is 33 to 127 and each later one
    // 32 to 127 (codes end in blanks: 'STR ', 'rsr '); otherwise as its number. The
    // character form reads back as the code.
    const struct {
        // Rows that fall back to a number each break the rule in one byte: a blank in first place,
        // a first byte of 0x80, a zero byte in third place. 0x80414243 has its top bit set, so its
        // number is shown as negative. The last row has 127, the highest byte still shown as a
        // character.
        uint32_t code;
        const char* shown;
    } codes[] = {
        {0x54455854, "'TEXT'"},    {0x73747220, "'str '"},      {0x53545220, "'STR '"},
        {0x72737220, "'rsr '"},    {0x61202020, "'a   '"},      {0x61206220, "'a b '"},
        {0x20616263, "543253091"}, {0x80414243, "-2143206845"}, {0x41420043, "1094844483"},
        {0x4142437F, "'ABC\x7F'"},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.shown);
        field->SetFourCharValue(static_cast<int32_t>(c.code), false);
        EXPECT_EQ(FieldText(field), c.shown);
        // The quote tells the character form from the number form; only the character form is read
        // back here.
        if (c.shown[0] == '\'') {
            EXPECT_EQ(static_cast<uint32_t>(field->GetFourCharValue()), c.code);
        }
    }
    // On a field of this kind the general integer setter takes the same form as SetFourCharValue,
    // trailing blank included.
    field->SetValueAsInt32(static_cast<int32_t>(0x73747220), false);
    EXPECT_EQ(FieldText(field), "'str '");
    EXPECT_EQ(field->GetValueAsInt32(), 0x73747220);

    const struct {
        const char* given;
        // A missing quote is added on either side and an existing opening quote is not doubled:
        // 'xy gains its closing quote, and abcdef is cut to abcd before it is quoted.
        const char* shown;
    } texts[] = {{"ab", "'ab'"}, {"abcdef", "'abcd'"}, {"'xy", "'xy'"}, {"'wxyz", "'wxyz'"}};
    for (const auto& c : texts) {
        SCOPED_TRACE(c.given);
        field->SetFourCharText(TKRDynamicString(c.given), false);
        EXPECT_EQ(FieldText(field), c.shown);
    }

    // Other kinds have no quoted form.
    TKRCountedPtr<TKFEditTextPart> text = Field();
    text->SetValueAsString(TKRDynamicString("TEXT"), false);
    // Starts out non-empty to prove that the output is cleared and not merely left alone.
    TKRDynamicString quoted("x");
    text->GetQuotedFourCharText(quoted);
    EXPECT_EQ(Text(quoted), "");
}

// A change to integer, real or code puts in that kind's starting text, and the unknown kind 7
// leaves it empty. A change to text keeps what is there, as 2 to 0 shows, and so does setting the
// same kind again. The kind itself is stored as given, even 7.
TEST_F(EditTextValues, ANewKindResetsTheTextAndTheSameKindKeepsIt)
{
    const struct {
        uint32_t from;
        uint32_t to;
        std::string shown;
    } cases[] = {
        {0, 1, "0"}, {0, 2, "0.00"}, {0, 3, kUnknownCode},
        {1, 7, ""},  {1, 1, "kept"}, {2, 0, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        TKRCountedPtr<TKFEditTextPart> field = Field(c.from);
        field->SetValueAsString(TKRDynamicString("kept"), false);
        TEditTextInfo info;
        field->GetTextInfo(info);
        info.textKind = c.to;
        field->SetTextInfo(info);
        EXPECT_EQ(FieldText(field), c.shown);
        EXPECT_EQ(field->GetTextKind(), c.to);
    }
}

// Bound parts are updated directly, while the chain of responders stays silent. Compare the values
// that come in from a bound part, which do send message 5.
TEST_F(EditTextValues, ANewTextGoesToTheBoundPartsButSendsNoMessage)
{
    TKRCountedPtr<TKFEditTextPart> field = Field();
    TKRCountedPtr<TKFEditTextPart> member = Field();
    TKRCountedPtr<ChainLog> chain = ChainLog::Make();
    field->SetNextResponder(chain.Get());
    field->AddProceduralMember(member);
    field->SetValueAsString(TKRDynamicString("shared"), true);
    EXPECT_EQ(FieldText(member), "shared");
    EXPECT_EQ(chain->messages, std::vector<std::string>{}) << "SetValue sends no 5";
    // The same text again goes nowhere.
    member->SetValueAsString(TKRDynamicString("own"), false);
    field->SetValueAsString(TKRDynamicString("shared"), true);
    // The member was given a text of its own in between, so a second publication would have
    // overwritten it. The field compares with its present text and stops there.
    EXPECT_EQ(FieldText(member), "own");
    field->Disconnect();
    member->Disconnect();
}

// The selection 2 to 9 fits the 13 characters of the first text but not the 3 of the second. Its
// ends are pulled in to 3 while the start stays at 2, so the next key replaces just the "c".
TEST_F(EditTextValues, ANewShorterTextKeepsTheSelectionInsideIt)
{
    TKRCountedPtr<TKFEditTextPart> field = Field();
    field->SetValueAsString(TKRDynamicString("a longer text"), false);
    field->SetSelection(2, 9, 9, false);
    field->SetValueAsString(TKRDynamicString("abc"), false);
    EXPECT_EQ(SelectionOf(field), (Selection{2, 3, 3}));
    // Typing replaces what is left of the selection, inside the text.
    Type(field, "Z");
    EXPECT_EQ(FieldText(field), "abZ");
}

// A real field from 0 to 10 with the multiplier 2, and an integer one from 1 to 9.
class EditTextRange : public EditTextTest {
protected:
    // Builds a field of the kind with range checking on. The bounds apply to the shown number, not
    // to the value: with the multiplier 2, a value of 6 shows as 12 and is outside 0 to 10. With
    // units, they are read in inches.
    TKRCountedPtr<TKFEditTextPart> RangedField(uint32_t kind, float low, float high,
                                               float multiplier, bool units = false)
    {
        TKRCountedPtr<TKFEditTextPart> field = Field(kind);
        TEditTextInfo info;
        // The present settings are read first, so what is not changed below, such as the decimals,
        // keeps the field's own setting.
        field->GetTextInfo(info);
        info.rangeCheck = 1;
        info.minimum = low;
        info.maximum = high;
        info.multiplier = multiplier;
        info.units = units;
        info.displayUnit = units ? 3 : 0;
        field->SetTextInfo(info);
        return field;
    }
    // GoogleTest makes a new fixture for each test, so the list of recorded alerts starts empty
    // each time.
    KFRecordingAlertPresenter alerts;
};

TEST_F(EditTextRange, ARealOutOfItsRangeIsAlertedAndClamped)
{
    TKRCountedPtr<TKFEditTextPart> field = RangedField(KFEditTextKindReal, 0.0f, 10.0f, 2.0f);
    field->SetValueAsReal32(5.0f, false);
    // 5 times 2 is 10, exactly the upper bound, which still belongs to the range.
    EXPECT_TRUE(field->Validate(true));
    EXPECT_TRUE(alerts.alerts.empty());

    field->SetValueAsReal32(6.0f, false);
    EXPECT_EQ(FieldText(field), "12.00");
    EXPECT_FALSE(field->Validate(true));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    // This field has no unit, so the message's last parameter is empty and a blank is left before
    // the full stop.
    EXPECT_EQ(alerts.alerts[0].message, "The number must lie between 0 and 10 .");
    EXPECT_EQ(alerts.alerts[0].layoutKind, 0);
    EXPECT_TRUE(alerts.alerts[0].hasSeverity);
    EXPECT_EQ(alerts.alerts[0].severity, 2);
    EXPECT_TRUE(alerts.alerts[0].titles.empty()) << "the layout's own buttons";
    // The shown number is brought to the bound 10, and the value follows as 10 / 2. The call that
    // does this still answers false; only the next one accepts.
    EXPECT_EQ(field->GetValueAsReal32(), 5.0f);
    EXPECT_EQ(FieldText(field), "10.00");
    EXPECT_TRUE(field->Validate(true)) << "clamped, it is in range";

    // The message's parameters one by one, with the unit's name and decimals + 3
    // significant digits.
    TKRCountedPtr<TKFEditTextPart> inches =
        RangedField(KFEditTextKindReal, 0.125f, 2.3456789f, 1.0f, true);
    inches->SetValueAsReal32(400.0f, false);
    TKRDynamicString message;
    TKRArray<TKRString*> parameters;
    float nearest = 0.0f;
    // True means out of range here, the reverse of Validate. 400 points are 5.56 inches, above the
    // upper bound.
    EXPECT_TRUE(inches->CheckRange(message, parameters, &nearest));
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < parameters.GetCount(); ++i) {
        texts.push_back(Text(*parameters[i]));
        // CheckRange hands over new strings that the caller must delete, so each text is copied
        // out first.
        delete parameters[i];
    }
    // Two decimals plus 3 make five significant digits, so 2.3456789 is written as 2.3457. The
    // bound returned as nearest keeps its full precision.
    EXPECT_EQ(texts, (std::vector<std::string>{"number", "0.125", "2.3457", "in"}));
    // The message comes back as the unfilled pattern; the parameters are still to be put in.
    EXPECT_EQ(Text(message), kfedittext::RangeAlertStrings()[0]);
    EXPECT_EQ(nearest, 2.3456789f);
}

// What happens after a rejection depends on where the number came from. A typed 12 stays in the
// field, whereas -3 set by the program is replaced by the bound. The alert flag decides only
// whether the user is told. The real bounds 1.9 and 9.9 count as 1 and 9.
TEST_F(EditTextRange, AnIntegerTypedOutOfRangeIsRejectedWithOrWithoutTheAlert)
{
    TKRCountedPtr<TKFEditTextPart> field = RangedField(KFEditTextKindInteger, 1.9f, 9.9f, 1.0f);
    field->SetValueAsInt32(4, false);
    field->SelectAll(false);
    Type(field, "12");
    EXPECT_FALSE(field->Validate(false));
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_FALSE(field->Validate(true));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "The whole number must lie between 1 and 9 .");
    // The typed text stays for the user to mend; the value set before is in range.
    EXPECT_EQ(FieldText(field), "12");
    TKRDynamicString message;
    TKRArray<TKRString*> parameters;
    // The typed 12 is what gets tested, as the 4 set before would pass. The pointer for the nearer
    // bound may be null.
    EXPECT_TRUE(field->CheckRange(message, parameters, nullptr));
    for (uint32_t i = 0; i < parameters.GetCount(); ++i)
        delete parameters[i];

    // A value set out of range is clamped to the nearer truncated bound.
    field->SetValueAsInt32(-3, false);
    EXPECT_FALSE(field->Validate(false));
    EXPECT_EQ(FieldText(field), "1");

    // Texts and codes are always in range; without 'Rang' nothing is tested.
    TKRCountedPtr<TKFEditTextPart> text = RangedField(KFEditTextKindText, 1.0f, 2.0f, 1.0f);
    text->SetValueAsString(TKRDynamicString("500"), false);
    EXPECT_TRUE(text->Validate(true));
    TKRCountedPtr<TKFEditTextPart> open = Field(KFEditTextKindInteger);
    open->SetValueAsInt32(500, false);
    EXPECT_TRUE(open->Validate(true));
    // Still the one alert from above: neither the text field nor the field without a range added
    // another.
    EXPECT_EQ(alerts.alerts.size(), 1u);
}

// The integer form cuts the bounds before comparing and the real form does not, so the same field
// answers 1 for 0 but 1.9 for 0.5. Without range checking both hand their argument back.
TEST_F(EditTextRange, ClampingFollowsTheRangeOnlyWhileItIsChecked)
{
    TKRCountedPtr<TKFEditTextPart> field = RangedField(KFEditTextKindInteger, 1.9f, 9.9f, 1.0f);
    EXPECT_EQ(field->ClampToRange(0), 1);
    EXPECT_EQ(field->ClampToRange(5), 5);
    EXPECT_EQ(field->ClampToRange(10), 9);
    EXPECT_EQ(field->ClampToRangeF(0.5f), 1.9f);
    EXPECT_EQ(field->ClampToRangeF(9.95f), 9.9f);
    TKRCountedPtr<TKFEditTextPart> open = Field(KFEditTextKindInteger);
    EXPECT_EQ(open->ClampToRange(1000), 1000);
    EXPECT_EQ(open->ClampToRangeF(-1000.0f), -1000.0f);
}

// Calls Validate again from inside the alert, as a modal loop's focus change would.
class ReenteringPresenter : public IKFAlertPresenter {
public:
    // Installs itself and keeps the presenter it replaces. The field is held by a plain pointer,
    // so it must outlive this object.
    explicit ReenteringPresenter(TKFEditTextPart* field)
        : fField(field), fPrevious(KFSetAlertPresenter(this))
    {
    }
    // Puts the former presenter back. Locals are destroyed in reverse order, so one created inside
    // the scope of another hands back to the right one.
    ~ReenteringPresenter() { KFSetAlertPresenter(fPrevious); }
    int32_t PresentAlert(const TKFAlertRequest&) override
    {
        // Counted before the nested call, so an alert shown from inside an alert would raise the
        // count too.
        ++shown;
        innerAnswers.push_back(fField->Validate(true));
        return 0;
    }
    int shown = 0;
    std::vector<bool> innerAnswers;

private:
    TKFEditTextPart* fField;
    IKFAlertPresenter* fPrevious;
};

// While the alert is up, a second Validate answers true at once, although the 8 is still past 5.
// Were the number tested again there, the presenter would call Validate and Validate the presenter
// without end.
TEST_F(EditTextRange, AValidationDuringItsOwnAlertAcceptsAndShowsNoSecond)
{
    TKRCountedPtr<TKFEditTextPart> field = RangedField(KFEditTextKindInteger, 0.0f, 5.0f, 1.0f);
    field->SetValueAsInt32(2, false);
    field->SelectAll(false);
    Type(field, "8");
    ReenteringPresenter presenter(field);
    EXPECT_FALSE(field->Validate(true));
    EXPECT_EQ(presenter.shown, 1);
    EXPECT_EQ(presenter.innerAnswers, std::vector<bool>{true});
    // The guard is down again afterwards.
    EXPECT_FALSE(field->Validate(true));
    // Two calls, two alerts: the second outer call is tested and alerted in full again.
    EXPECT_EQ(presenter.shown, 2);
}

// The 2 itself lies between 0 and 1000, so the rejection can only come from the unknown "yd".
// Unlike a typed number out of range, the text is not left to be mended: it is written anew from
// the last value set, 36 points.
TEST_F(EditTextRange, AnUnknownUnitIsAlertedAndTheValueShownAgain)
{
    TKRCountedPtr<TKFEditTextPart> field =
        RangedField(KFEditTextKindReal, 0.0f, 1000.0f, 1.0f, true);
    field->SetValueAsReal32(36.0f, false);
    EXPECT_EQ(FieldText(field), "0.50 in");
    field->SelectAll(false);
    Type(field, "2 yd");
    // Shown whatever the flag says.
    EXPECT_FALSE(field->Validate(false));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, kfedittext::RangeAlertStrings()[3]);
    EXPECT_EQ(alerts.alerts[0].severity, 2);
    EXPECT_EQ(FieldText(field), "0.50 in");
    EXPECT_FALSE(field->HasUnrecognisedUnit());
    EXPECT_TRUE(field->Validate(true));
}

// Uses no fixture, because it needs a resource file made without the lists. It therefore has to
// set up its own alert presenter as well.
TEST(EditTextRangeLists, WithoutTheListsTheUnitAlertIsLeftOutButTheValueStillRejected)
{
    kfedittext::ResourceFile resources(false);
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindReal);
    TEditTextInfo info;
    field->GetTextInfo(info);
    info.units = 1;
    field->SetTextInfo(info);
    field->SetValueAsReal32(3.0f, false);
    // No unit names: the name after the number is empty.
    EXPECT_EQ(FieldText(field), "3.00 ");
    field->SelectAll(false);
    Type(field, "4 in");
    // With no names to compare against, "in" is unknown as well. The alert has no text to show and
    // is skipped, but the value is rejected and shown again all the same.
    EXPECT_FALSE(field->Validate(true));
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(FieldText(field), "3.00 ");
}

// A member that records each bound value it is handed.
class BoundRecorder : public TKFLeafPart {
public:
    static TKRCountedPtr<BoundRecorder> Make()
    {
        TKRCountedPtr<BoundRecorder> r;
        TKRCountedPtrOut<BoundRecorder>(&r).AdoptNew(new BoundRecorder);
        return r;
    }
    using TKFLeafPart::HandleMessage;
    // Takes the update message and passes the others to the base class. The using line above keeps
    // the base's other overloads visible, which this override would otherwise hide.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFPartMessageAutoUpdateValue)
            return TKFLeafPart::HandleMessage(code, sender, data);
        uint32_t type = 0;
        // The records share a first word that gives their type, so it is read before the pointer
        // is cast to one of them.
        std::memcpy(&type, reinterpret_cast<const void*>(data), 4);
        // The code for a string ends in a blank and another is added here, so entries read "str
        // ab" with two. Reals are written with six decimals, as in "re32 1.500000".
        std::string entry = Code(type) + " ";
        if (type == KFValueTypeString)
            entry += Text(*reinterpret_cast<const TKFStringValue*>(data)->text);
        else if (type == KFValueTypeInt32)
            entry += std::to_string(reinterpret_cast<const TKFTypedValue*>(data)->value);
        else if (type == KFValueTypeReal32)
            entry += std::to_string(reinterpret_cast<const TKFRealValue*>(data)->value);
        values.push_back(entry);
        return 0;
    }
    static std::string Code(uint32_t c)
    {
        // Highest byte first; each cast to char keeps the low eight bits of what was shifted down.
        return std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
    }
    std::vector<std::string> values;
};

// Publication follows each key and not the end of the edit: typing "ab" gives "a" and then "ab".
// The first entry of the number and code rows comes from the change of kind, which publishes its
// starting text. A key in a code field publishes nothing more.
TEST_F(EditTextValues, AHandledKeyPublishesTheValueByKind)
{
    const struct {
        uint32_t kind;
        const char* typed;
        // For the integer, 7 / 2 + 0.5 is 4.0, so 4 goes out; a real is divided but not rounded,
        // and 3 / 2 goes out as 1.5.
        std::vector<std::string> published;
    } cases[] = {
        {KFEditTextKindText, "ab", {"str  a", "str  ab"}},
        // The data scale divides on the way out: 7 / 2 + 0.5, truncated.
        {KFEditTextKindInteger, "7", {"str  0", "in32 4"}},
        {KFEditTextKindReal, "3", {"str  0.00", "re32 1.500000"}},
        {KFEditTextKindFourChar, "x", {"str  " + kUnknownCode}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TKRCountedPtr<TKFEditTextPart> field;
        TKFEditTextPart::Create(field);
        field->GetPartInfo().dataScale = 2.0f;
        TKRCountedPtr<BoundRecorder> member = BoundRecorder::Make();
        // Bound before the kind is set, so that the starting text of the new kind is recorded too.
        field->AddProceduralMember(member);
        TEditTextInfo info;
        info.textKind = c.kind;
        field->SetTextInfo(info);
        if (c.kind == KFEditTextKindText)
            field->SetValueAsString(TKRDynamicString("zz"), false);
        field->SelectAll(false);
        Type(field, c.typed);
        std::vector<std::string> published = member->values;
        // The text row's own "zz" is published like a key's text and is dropped here to leave the
        // typed ones.
        if (c.kind == KFEditTextKindText)
            published.erase(published.begin()); // "zz"
        EXPECT_EQ(published, c.published);
        field->Disconnect();
    }
}

// On the way in the data scale multiplies, the reverse of publishing. A real for an integer field
// is scaled before it is rounded: 2.4 * 2 is 4.8, which gives 5. A record that does not suit the
// kind leaves the text as it was and sends no message.
TEST_F(EditTextValues, BoundValuesComeInByKindEachFollowedByOneChange)
{
    const struct {
        const char* name;
        uint32_t kind;
        uint32_t type;
        int32_t integer;
        float real;
        const char* shown;
        bool accepted;
    } cases[] = {
        {"text takes text", 0, KFValueTypeString, 0, 0.0f, "bound", true},
        {"text takes no number", 0, KFValueTypeInt32, 3, 0.0f, "before", false},
        {"an integer scales: 3 to 6", 1, KFValueTypeInt32, 3, 0.0f, "6", true},
        {"an integer rounds a real: 2.4 to 5", 1, KFValueTypeReal32, 0, 2.4f, "5", true},
        {"an integer takes no text", 1, KFValueTypeString, 0, 0.0f, "before", false},
        {"a real scales a real", 2, KFValueTypeReal32, 0, 1.5f, "3.00", true},
        {"a real scales an integer", 2, KFValueTypeInt32, 4, 0.0f, "8.00", true},
        {"a code takes nothing", 3, KFValueTypeInt32, 0x41424344, 0.0f, "before", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFEditTextPart> field = Field(c.kind);
        field->GetPartInfo().dataScale = 2.0f;
        field->SetValueAsString(TKRDynamicString("before"), false);
        TKRCountedPtr<ChainLog> chain = ChainLog::Make();
        field->SetNextResponder(chain.Get());
        // The record holds only a pointer to the string, so the string needs a name and must live
        // until the message has been handled.
        const TKRDynamicString bound("bound");
        TKFStringValue text = {c.type, &bound};
        TKFTypedValue integer = {c.type, c.integer};
        TKFRealValue real = {c.type, c.real};
        // The message carries one address; the type in the record's first word has to match the
        // record it points to.
        const void* record = &integer;
        if (c.type == KFValueTypeString)
            record = &text;
        else if (c.type == KFValueTypeReal32)
            record = &real;
        // The answer is 0 whether the value was taken or not, so the text and the chain are what
        // tell the cases apart. The cast gives the null sender its type for the choice of
        // overload.
        EXPECT_EQ(field->HandleMessage(KFPartMessageAutoUpdateValue,
                                       static_cast<TKFResponder*>(nullptr),
                                       reinterpret_cast<intptr_t>(record)),
                  0);
        EXPECT_EQ(FieldText(field), c.shown);
        EXPECT_EQ(chain->messages,
                  c.accepted ? std::vector<std::string>{"5"} : std::vector<std::string>{});
    }
}

// A record enables or disables the field only if its first word equals the field's enableFamily;
// its second word then gives the state. A disabled field also refuses to become first responder.
TEST_F(EditTextValues, TheEnableFieldEnablesFromMessagesOneAndFifteen)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindInteger);
    field->GetPartInfo().enableFamily = 77;
    KFEnableFamilyRecord off = {77, 0};
    field->HandleMessage(KFPartMessageEnableFamily, static_cast<TKFResponder*>(nullptr),
                         reinterpret_cast<intptr_t>(&off));
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_FALSE(field->AcceptsFirstResponder()) << "only while enabled";
    KFEnableFamilyRecord other = {78, 1};
    field->HandleMessage(KFPartMessageEnableFamily, static_cast<TKFResponder*>(nullptr),
                         reinterpret_cast<intptr_t>(&other));
    EXPECT_FALSE(field->IsEnabled()) << "another family";
    KFEnableFamilyRecord on = {77, 1};
    field->HandleMessage(KFPartMessageEnableFamily, static_cast<TKFResponder*>(nullptr),
                         reinterpret_cast<intptr_t>(&on));
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_TRUE(field->AcceptsFirstResponder());

    // Message 15 compares its first word too, here a type code named as the field.
    field->GetPartInfo().enableFamily = static_cast<int32_t>(KFValueTypeInt32);
    TKFTypedValue zero = {KFValueTypeInt32, 0};
    field->HandleMessage(KFPartMessageAutoUpdateValue, static_cast<TKFResponder*>(nullptr),
                         reinterpret_cast<intptr_t>(&zero));
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_EQ(FieldText(field), "0");
}

// The spin control works with the number on screen and not with the value behind it. 108 points
// are read as 1.5, and setting 2 stores 144 points. For the integer field the multiplier is
// divided out, so 10 / 4 is cut to 2.
TEST_F(EditTextValues, TheSpinControlReadsTheShownNumberAndSetsTheValue)
{
    TKRCountedPtr<TKFEditTextPart> field = Field(KFEditTextKindReal);
    TEditTextInfo info;
    field->GetTextInfo(info);
    info.units = 1;
    info.displayUnit = 3;
    field->SetTextInfo(info);
    field->SetValueAsReal32(108.0f, false);
    float shown = 0.0f;
    field->GetSpinValue(shown);
    EXPECT_EQ(shown, 1.5f);
    field->SetSpinValue(2.0f);
    EXPECT_EQ(FieldText(field), "2.00 in");
    EXPECT_EQ(field->GetValueAsReal32(), 144.0f);

    TKRCountedPtr<TKFEditTextPart> whole = Field(KFEditTextKindInteger);
    // Reloads the settings from this field, or the real field's kind and units would be carried
    // over.
    whole->GetTextInfo(info);
    info.multiplier = 4.0f;
    whole->SetTextInfo(info);
    whole->SetValueAsString(TKRDynamicString(""), false);
    whole->GetSpinValue(shown);
    // The variable still held 1.5 from the first field, so an empty text must really write 0.
    EXPECT_EQ(shown, 0.0f);
    whole->SetSpinValue(10.0f);
    EXPECT_EQ(FieldText(whole), "2") << "10 / 4, truncated";

    // Attached only now, so that the log holds what FinishSpin sends and nothing from the calls
    // before it.
    TKRCountedPtr<ChainLog> chain = ChainLog::Make();
    whole->SetNextResponder(chain.Get());
    whole->FinishSpin(false);
    EXPECT_TRUE(chain->messages.empty());
    whole->FinishSpin(true);
    EXPECT_EQ(chain->messages, std::vector<std::string>{"5"});
}

} // namespace kfedittextvaluestest
