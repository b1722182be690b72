/*
 * Brings date fields back into range and answers calendar questions by the Gregorian leap-year
 * rule. Normalize carries from seconds up to days, and KRNormalizeDays then moves whole months,
 * asking KRDaysInMonth for each length.
 */
#include "KRDateTime.h"

namespace {

// Whole ranges of field move into next, one at a time.
void Carry(int16_t& field, int16_t& next, int16_t range)
{
    while (field < 0) {
        field += range;
        next -= 1;
    }
    while (field >= range) {
        field -= range;
        next += 1;
    }
}

} // namespace

void TKRDateFields::Normalize()
{
    // Smallest unit first, since each carry can push the next field out of range: 23:59:60 on 31
    // December becomes 0:00:00 on 1 January.
    Carry(second, minute, 60);
    Carry(minute, hour, 60);
    Carry(hour, day, 24);
    KRNormalizeDays(year, month, day);
}

void KRNormalizeDays(int16_t& year, int16_t& month, int16_t& day)
{
    if (day >= 1) {
        for (int16_t count = KRDaysInMonth(year, month); day > count;
             count = KRDaysInMonth(year, month)) {
            day -= count;
            month += 1;
            if (month > 12) {
                month -= 12;
                year += 1;
            }
        }
        return;
    }
    // Step back first, then add the length of the month entered: 0 March 2024 becomes 29 February.
    while (day < 1) {
        if (month == 1) {
            year -= 1;
            month = 12;
        } else {
            month -= 1;
        }
        day += KRDaysInMonth(year, month);
    }
}

int16_t KRDayOfWeek(int32_t year, int32_t month, int32_t day)
{
    // The year taken to start in March, so that a leap day ends it.
    const int32_t y = month < 3 ? year - 1 : year;
    const int32_t m = month < 3 ? month + 10 : month - 2;
    // The result is 1 for Sunday to 7 for Saturday. For 1 January 2000, y is 1999 and m is 11, so
    // v is 1 + 1999 + 499 - 19 + 4 + 28 = 2512, which leaves 6 and returns 7.
    const int32_t v = day + y + y / 4 - y / 100 + y / 400 + (m * 31) / 12;
    return static_cast<int16_t>(v % 7 + 1);
}

bool KRIsLeapYear(int32_t year)
{
    if (year % 4 != 0)
        return false;
    if (year % 100 != 0)
        return true;
    return year % 400 == 0;
}

int16_t KRDaysInMonth(int32_t year, int32_t month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return KRIsLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}
