// The system's clock, calendar conversions and the user's time and date formats.
#include <windows.h>

#include "KRDateTime.h"
#include "KRString.h"

namespace {

// The two halves form FILETIME's 64-bit count of 100-nanosecond steps since 1601.
FILETIME FileTimeOf(const TKRDateTime& time)
{
    FILETIME fileTime;
    fileTime.dwHighDateTime = time.high;
    fileTime.dwLowDateTime = time.low;
    return fileTime;
}

// The system's answer of at most 31 units, or the empty string.
template <class Format> void SetFormatted(const TKRDateTime& time, TKRString& out, Format format)
{
    // Cleared first, so both early returns leave an empty string and not the old text.
    out.SetText("", 0);
    const FILETIME fileTime = FileTimeOf(time);
    SYSTEMTIME system;
    if (!FileTimeToSystemTime(&fileTime, &system))
        return;
    WCHAR units[32];
    // Zero also means that the text and its NUL did not fit in 32 units.
    if (format(system, units, 32) == 0)
        return;
    // SetUTF16 gets no length, so the buffer must end in a NUL.
    units[31] = 0;
    out.SetUTF16(reinterpret_cast<const uint16_t*>(units));
}

} // namespace

// Stores local time, not UTC, so the fields and formats below need no zone conversion. If the
// conversion fails, the old value stays.
void TKRDateTime::SetToNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME fileTime;
    if (SystemTimeToFileTime(&now, &fileTime)) {
        high = fileTime.dwHighDateTime;
        low = fileTime.dwLowDateTime;
    }
}

// Fields that form no real date, such as month 13, make the conversion fail, and the old value
// stays. The day of the week has no part in the conversion.
void TKRDateTime::SetFromFields(const TKRDateFields& fields)
{
    SYSTEMTIME system;
    system.wYear = static_cast<WORD>(fields.year);
    system.wMonth = static_cast<WORD>(fields.month);
    system.wDayOfWeek = static_cast<WORD>(fields.dayOfWeek - 1);
    system.wDay = static_cast<WORD>(fields.day);
    system.wHour = static_cast<WORD>(fields.hour);
    system.wMinute = static_cast<WORD>(fields.minute);
    system.wSecond = static_cast<WORD>(fields.second);
    system.wMilliseconds = 0;
    FILETIME fileTime;
    if (SystemTimeToFileTime(&system, &fileTime)) {
        high = fileTime.dwHighDateTime;
        low = fileTime.dwLowDateTime;
    }
}

// Leaves the caller's fields untouched when the value cannot be converted.
void TKRDateTime::GetFields(TKRDateFields& fields) const
{
    const FILETIME fileTime = FileTimeOf(*this);
    SYSTEMTIME system;
    if (!FileTimeToSystemTime(&fileTime, &system))
        return;
    fields.year = static_cast<int16_t>(system.wYear);
    fields.month = static_cast<int16_t>(system.wMonth);
    fields.day = static_cast<int16_t>(system.wDay);
    fields.hour = static_cast<int16_t>(system.wHour);
    fields.minute = static_cast<int16_t>(system.wMinute);
    fields.second = static_cast<int16_t>(system.wSecond);
    // The system counts from Sunday as 0; here Sunday is 1 and Saturday 7.
    fields.dayOfWeek = static_cast<int16_t>(system.wDayOfWeek + 1);
}

void TKRDateTime::FormatTime(TKRString& out, bool withSeconds) const
{
    const DWORD flags = withSeconds ? 0 : TIME_NOSECONDS;
    SetFormatted(*this, out, [flags](const SYSTEMTIME& system, WCHAR* units, int count) {
        return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &system, nullptr, units, count);
    });
}

void TKRDateTime::FormatDate(TKRString& out) const
{
    // No picture and no flags give the user's short date format.
    SetFormatted(*this, out, [](const SYSTEMTIME& system, WCHAR* units, int count) {
        return GetDateFormatW(LOCALE_USER_DEFAULT, 0, &system, nullptr, units, count);
    });
}
