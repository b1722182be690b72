// The system's text services behind the string code.
#include <windows.h>

#include "KRPlatform.h"

// The sign of the result gives the order under the user's locale, not by byte value; 0 means equal
// apart from case.
int32_t KRPlatformCompareIgnoreCase(const char* a, const char* b)
{
    return lstrcmpiA(a ? a : "", b ? b : "");
}

void KRPlatformUpperCaseAnsi(char* text, uint32_t count)
{
    // The text is changed in place and count is in bytes, so no ending NUL is needed.
    if (text && count)
        CharUpperBuffA(text, count);
}

void KRPlatformLowerCaseAnsi(char* text, uint32_t count)
{
    if (text && count)
        CharLowerBuffA(text, count);
}

uint16_t KRPlatformUpperCaseUnit(uint16_t unit)
{
    // Zero would reach CharUpperW as a null pointer, so it is answered here.
    if (unit == 0)
        return 0;
    // A pointer whose high word is 0 makes CharUpperW convert one character.
    return static_cast<uint16_t>(
        reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(unit)))));
}

uint16_t KRPlatformLowerCaseUnit(uint16_t unit)
{
    if (unit == 0)
        return 0;
    return static_cast<uint16_t>(
        reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t(unit)))));
}

bool KRPlatformIsDBCSLeadByte(uint8_t byte) { return IsDBCSLeadByte(byte) != 0; }

uint16_t KRPlatformReadDecimalSetting()
{
    wchar_t value[8] = {};
    // The default is used when the setting is missing. Only the first unit is returned, so a
    // setting of "," gives 0x2C.
    GetProfileStringW(L"intl", L"sDecimal", L".", value, 8);
    return static_cast<uint16_t>(value[0]);
}

// A double-byte character is stepped over whole, and at the ending NUL the pointer stays where it
// is.
const char* KRCharNext(const char* pointer) { return pointer ? CharNextA(pointer) : nullptr; }

const char* KRCharPrev(const char* start, const char* pointer)
{
    // The start is needed because a trail byte cannot be told from a single-byte character by
    // looking backwards alone.
    return start && pointer ? CharPrevA(start, pointer) : pointer;
}
