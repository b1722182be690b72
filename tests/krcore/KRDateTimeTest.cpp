// Calendar arithmetic, the conversions through the system and the locale's formats.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "KRDateTime.h"
#include "KRDynamicString.h"
#include "KRString.h"

namespace {

// Narrows plain ints, so cases can state out-of-range values such as -1 or 398 without casts. The
// day of week may be left out where it plays no part.
TKRDateFields Fields(int y, int mo, int d, int h, int mi, int s, int dow = 0)
{
    return TKRDateFields{int16_t(y),  int16_t(mo), int16_t(d),  int16_t(h),
                         int16_t(mi), int16_t(s),  int16_t(dow)};
}

// Comparing texts rather than single fields makes a failure show the whole date at once. Values in
// the int16_t range take at most 52 characters, which fits the buffer.
std::string Text(const TKRDateFields& f)
{
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d dow %d", f.year, f.month, f.day,
             f.hour, f.minute, f.second, f.dayOfWeek);
    return text;
}

// The system's own day of week, 1 = Sunday, through a file time and back.
int SystemDayOfWeek(int year, int month, int day)
{
    // The day of week is left at 0 on the way in; the system ignores it there and works it out on
    // the way back.
    SYSTEMTIME in = {};
    in.wYear = WORD(year);
    in.wMonth = WORD(month);
    in.wDay = WORD(day);
    FILETIME fileTime;
    SYSTEMTIME out;
    if (!SystemTimeToFileTime(&in, &fileTime) || !FileTimeToSystemTime(&fileTime, &out))
        return -1;
    // The system counts from 0 for Sunday. The failure value -1 lies outside 1 to 7 and so matches
    // no valid answer.
    return out.wDayOfWeek + 1;
}

TEST(Calendar, DayOfWeekOfKnownDates)
{
    // Saturday, Thursday, Monday, Sunday and Thursday. The last follows a February of 28 days,
    // since 1900 is no leap year.
    struct {
        int year, month, day, expected;
    } const cases[] = {
        {2000, 1, 1, 7}, {2024, 2, 29, 5}, {1601, 1, 1, 2}, {2023, 12, 31, 1}, {1900, 3, 1, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRDayOfWeek(c.year, c.month, c.day), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(Calendar, DayOfWeekAgreesWithTheSystemOnEveryFirstOfTheMonth)
{
    // Counts all mismatches but prints only the first five, so a broken formula does not flood the
    // log with up to 9600 lines. 1601 is the first year a file time can hold.
    int wrong = 0;
    for (int year = 1601; year <= 2400; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int system = SystemDayOfWeek(year, month, 1);
            if (KRDayOfWeek(year, month, 1) != system && ++wrong <= 5)
                ADD_FAILURE() << year << "-" << month << ": system " << system;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The last days of February too, where the leap rule shows.
    for (int year : {1700, 1900, 2000, 2023, 2024, 2100, 2400})
        EXPECT_EQ(KRDayOfWeek(year, 2, KRDaysInMonth(year, 2)),
                  SystemDayOfWeek(year, 2, KRDaysInMonth(year, 2)))
            << year;
}

TEST(Calendar, LeapYearsAndMonthLengths)
{
    // Century years are leap years only when 400 divides them, so 1900 and 2100 fail where 2000
    // passes.
    struct {
        int year;
        bool leap;
    } const years[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}};
    for (const auto& c : years)
        EXPECT_EQ(KRIsLeapYear(c.year), c.leap) << c.year;

    // Months 0 and 13 are accepted and give 31 days, the same length as the December and January
    // they would stand for.
    struct {
        int year, month, days;
    } const months[] = {{1900, 2, 28},  {2000, 2, 29}, {2023, 9, 30},  {2023, 1, 31},
                        {2023, 4, 30},  {2023, 6, 30}, {2023, 11, 30}, {2023, 12, 31},
                        {2023, 13, 31}, {2023, 0, 31}};
    for (const auto& c : months)
        EXPECT_EQ(KRDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(Calendar, NormalizeCarriesIntoTheLargerFields)
{
    // The day of week is carried along untouched: the first case moves from a Sunday to a Monday
    // and still expects 1. In the hours case 49 hours are two days and one hour, so 28 February
    // 2023 becomes 2 March at 1 o'clock.
    struct {
        const char* name;
        TKRDateFields in, expected;
    } const cases[] = {
        {"second 60 at the year's end", Fields(2023, 12, 31, 23, 59, 60, 1),
         Fields(2024, 1, 1, 0, 0, 0, 1)},
        {"day 0 of March in a leap year", Fields(2024, 3, 0, 12, 0, 0, 4),
         Fields(2024, 2, 29, 12, 0, 0, 4)},
        {"day 0 of January", Fields(2024, 1, 0, 0, 0, 0, 2), Fields(2023, 12, 31, 0, 0, 0, 2)},
        {"second -1 borrows through to the day", Fields(2024, 3, 1, 0, 0, -1, 6),
         Fields(2024, 2, 29, 23, 59, 59, 6)},
        {"hours past a day", Fields(2023, 2, 28, 49, 0, 0, 3), Fields(2023, 3, 2, 1, 0, 0, 3)},
        // The rest of December 2023 and all of 2024 later.
        {"many days forward across years", Fields(2023, 12, 1 + 31 + 366, 0, 0, 0, 5),
         Fields(2025, 1, 1, 0, 0, 0, 5)},
        {"negative days across a year", Fields(2024, 1, -365, 0, 0, 0, 7),
         Fields(2022, 12, 31, 0, 0, 0, 7)},
        {"in range stays", Fields(2024, 6, 15, 10, 30, 45, 7), Fields(2024, 6, 15, 10, 30, 45, 7)},
    };
    for (const auto& c : cases) {
        // Normalize changes its object in place, so it works on a copy of the constant case.
        TKRDateFields f = c.in;
        f.Normalize();
        EXPECT_EQ(Text(f), Text(c.expected)) << c.name;
    }
}

TEST(DateTime, FieldsRoundTripAndTheDayOfWeekIsTheDates)
{
    TKRDateTime time = {0, 0};
    // The day of week passed in is a wrong 3. Reading back gives 7, Saturday, so the value is
    // derived from the date and the input ignored.
    time.SetFromFields(Fields(2000, 1, 1, 0, 0, 0, 3));
    TKRDateFields f = Fields(0, 0, 0, 0, 0, 0, 0);
    time.GetFields(f);
    EXPECT_EQ(Text(f), Text(Fields(2000, 1, 1, 0, 0, 0, 7)));

    time.SetFromFields(Fields(2023, 12, 31, 13, 5, 9, 1));
    time.GetFields(f);
    EXPECT_EQ(Text(f), Text(Fields(2023, 12, 31, 13, 5, 9, 1)));
    // The file-time form: 100-ns intervals since 1601, upper half first, no zone moved.
    SYSTEMTIME system = {2023, 12, 0, 31, 13, 5, 9, 0};
    FILETIME fileTime;
    ASSERT_TRUE(SystemTimeToFileTime(&system, &fileTime));
    EXPECT_EQ(time.high, fileTime.dwHighDateTime);
    EXPECT_EQ(time.low, fileTime.dwLowDateTime);

    // Starts from nonzero halves, so the zeros below prove that they were written.
    TKRDateTime epoch = {9, 9};
    epoch.SetFromFields(Fields(1601, 1, 1, 0, 0, 0, 2));
    EXPECT_EQ(epoch.high, 0u);
    EXPECT_EQ(epoch.low, 0u);
}

// Widened before the shift, which would otherwise push the upper half out of 32 bits. High 1 and
// low 2 give 4294967298.
uint64_t Ticks(uint32_t high, uint32_t low) { return uint64_t(high) << 32 | low; }

TEST(DateTime, SetToNowTakesTheLocalTime)
{
    SYSTEMTIME local;
    FILETIME before, after;
    // The clock is read on both sides of the call, and equality is allowed because all three
    // readings may fall in the same millisecond.
    GetLocalTime(&local);
    ASSERT_TRUE(SystemTimeToFileTime(&local, &before));
    TKRDateTime now = {0, 0};
    now.SetToNow();
    GetLocalTime(&local);
    ASSERT_TRUE(SystemTimeToFileTime(&local, &after));
    const uint64_t t = Ticks(now.high, now.low);
    EXPECT_GE(t, Ticks(before.dwHighDateTime, before.dwLowDateTime));
    EXPECT_LE(t, Ticks(after.dwHighDateTime, after.dwLowDateTime));
}

std::string Utf8(const WCHAR* units)
{
    char bytes[128];
    // The length -1 converts the terminator as well, so the buffer is a complete C string. At most
    // three bytes per unit, 32 units need 96 of the 128.
    const int n = WideCharToMultiByte(CP_UTF8, 0, units, -1, bytes, sizeof bytes, nullptr, nullptr);
    return n > 0 ? std::string(bytes) : std::string("(unconvertible)");
}

// Takes the stored length instead of stopping at a NUL, so a stray terminator inside the text
// would make the comparison fail.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

struct TFormatCase {
    const char* name;
    TKRDateFields fields;
};

TEST(DateTime, FormatsAreTheSystemsOwn)
{
    const TFormatCase cases[] = {
        {"afternoon", Fields(2023, 12, 31, 13, 5, 9)},
        {"midnight", Fields(2024, 2, 29, 0, 0, 0)},
        {"late", Fields(1999, 7, 4, 23, 59, 58)},
    };
    // The expected text comes from the system with the same flags, so the test holds in whatever
    // locale it runs.
    for (const auto& c : cases) {
        TKRDateTime time = {0, 0};
        time.SetFromFields(c.fields);
        SYSTEMTIME system = {};
        // FILETIME puts the lower half first, the reverse of TKRDateTime.
        const FILETIME fileTime = {time.low, time.high};
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &system));
        WCHAR units[32];
        TKRDynamicString text;

        ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &system, nullptr, units, 32), 0);
        time.FormatTime(text, true);
        EXPECT_EQ(Text(text), Utf8(units)) << c.name;

        ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &system, nullptr, units, 32),
                  0);
        time.FormatTime(text, false);
        EXPECT_EQ(Text(text), Utf8(units)) << c.name;

        ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &system, nullptr, units, 32), 0);
        time.FormatDate(text);
        EXPECT_EQ(Text(text), Utf8(units)) << c.name;
    }
}

TEST(DateTime, WithoutSecondsTheTextHasNone)
{
    TKRDateTime time = {0, 0};
    // 47 appears in no other field, so finding it means the seconds were printed.
    time.SetFromFields(Fields(2023, 12, 31, 13, 5, 47));
    TKRDynamicString with, without;
    time.FormatTime(with, true);
    time.FormatTime(without, false);
    EXPECT_NE(Text(with).find("47"), std::string::npos) << Text(with);
    EXPECT_EQ(Text(without).find("47"), std::string::npos) << Text(without);
    // An empty text would also lack the 47.
    EXPECT_FALSE(without.IsEmpty());
}

TEST(DateTime, EnglishUnitedStatesForms)
{
    // The literal texts hold only for this locale, so others skip; the comparison with the system
    // above covers them.
    if (LANGIDFROMLCID(GetUserDefaultLCID()) != 0x0409)
        GTEST_SKIP() << "the user's locale is not en-US";
    TKRDateTime time = {0, 0};
    time.SetFromFields(Fields(2023, 12, 31, 13, 5, 9));
    TKRDynamicString text;
    time.FormatTime(text, true);
    EXPECT_EQ(Text(text), "1:05:09 PM");
    time.FormatTime(text, false);
    EXPECT_EQ(Text(text), "1:05 PM");
    time.FormatDate(text);
    EXPECT_EQ(Text(text), "12/31/2023");
}

TEST(DateTime, ATimeTheSystemRefusesFormatsEmpty)
{
    // Above the largest file time the system converts.
    const TKRDateTime refused = {0x80000000u, 0};
    TKRDynamicString text;
    // Old contents show that a refused time empties the text and does not merely leave it alone.
    text.SetCString("stale");
    refused.FormatTime(text, true);
    EXPECT_TRUE(text.IsEmpty());
    text.SetCString("stale");
    refused.FormatDate(text);
    EXPECT_TRUE(text.IsEmpty());
    // Seven different values, so that any field touched by the refused call would show.
    TKRDateFields f = Fields(1, 2, 3, 4, 5, 6, 7);
    refused.GetFields(f);
    EXPECT_EQ(Text(f), Text(Fields(1, 2, 3, 4, 5, 6, 7))) << "fields left as they were";

    // Fields the system cannot convert leave the value as it was.
    TKRDateTime kept = {5, 6};
    // Month 13 is not carried into the next year here; a caller with fields out of range has to
    // normalize them first.
    kept.SetFromFields(Fields(2023, 13, 1, 0, 0, 0, 1));
    EXPECT_EQ(kept.high, 5u);
    EXPECT_EQ(kept.low, 6u);
}

} // namespace
