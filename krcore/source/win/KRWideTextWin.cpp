/*
 * Converts text between UTF-16 and UTF-8 in two passes: the first asks the system for the length,
 * the second fills a string of that size. Null or empty input, or a length that cannot be had,
 * gives an empty string. The block form counts up to the first null unit or the end of the block
 * and hands that count on.
 */
#include <windows.h>

#include "KRWideTextWin.h"

std::string KRUTF8FromUTF16(const wchar_t* units, std::size_t count)
{
    if (!units || count == 0)
        return std::string();
    const int length = static_cast<int>(count);
    const int n = WideCharToMultiByte(CP_UTF8, 0, units, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units, length, &text[0], n, nullptr, nullptr);
    return text;
}

std::string KRUTF8FromUTF16Block(const wchar_t* units, std::size_t bytes)
{
    if (!units)
        return std::string();
    const std::size_t capacity = bytes / sizeof(wchar_t);
    std::size_t count = 0;
    while (count < capacity && units[count] != 0)
        ++count;
    return KRUTF8FromUTF16(units, count);
}

std::wstring KRUTF16FromUTF8(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], n);
    // The length of -1 counted the terminator too: "abc" gives 4 units, of which 3 stay.
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}
