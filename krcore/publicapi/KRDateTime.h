// Dates and times: a local time in the system's file-time form, its calendar fields, the
// calendar arithmetic on those fields and the user's way of writing them.
#pragma once

#include <cstdint>

class TKRString;

// Fields may stand outside their ranges; Normalize brings them back.
struct TKRDateFields {
    int16_t year;      // the full year, such as 2024
    int16_t month;     // 1..12
    int16_t day;       // 1..31
    int16_t hour;      // 0..23
    int16_t minute;    // 0..59
    int16_t second;    // 0..59
    int16_t dayOfWeek; // 1 = Sunday .. 7 = Saturday

    // Overflows of second, minute, hour and day carry into the next larger field;
    // dayOfWeek is left as it is.
    void Normalize();
};

// 100-nanosecond intervals since 1 January 1601, local time, upper half first. No
// operation converts between time zones: the value is local already.
struct TKRDateTime {
    uint32_t high;
    uint32_t low;

    void SetToNow();
    // Milliseconds 0. Fields the system cannot convert leave the value as it was.
    void SetFromFields(const TKRDateFields& fields);
    // dayOfWeek is the date's own, whatever the fields it was set from said.
    void GetFields(TKRDateFields& fields) const;
    // The user's locale's time of day and short date; empty when the system refuses.
    void FormatTime(TKRString& out, bool withSeconds) const;
    void FormatDate(TKRString& out) const;
};

// Whole months of days move into month and whole years of months into year until day
// lies within its month; month is expected in 1..12.
void KRNormalizeDays(int16_t& year, int16_t& month, int16_t& day);
// 1 (Sunday) .. 7 (Saturday).
int16_t KRDayOfWeek(int32_t year, int32_t month, int32_t day);
bool KRIsLeapYear(int32_t year);
// Any month value but 2, 4, 6, 9 and 11 has 31 days.
int16_t KRDaysInMonth(int32_t year, int32_t month);
