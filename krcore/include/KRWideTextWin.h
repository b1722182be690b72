// The Windows layer's conversions between the core's UTF-8 text and the system's
// UTF-16.
#pragma once

#include <cstddef>
#include <string>

// Exactly count units, NULs included; invalid units become U+FFFD.
std::string KRUTF8FromUTF16(const wchar_t* units, std::size_t count);
// A block of UTF-16 that need not hold a NUL, as other programs' clipboard text: up
// to its first NUL and never past its last whole unit.
std::string KRUTF8FromUTF16Block(const wchar_t* units, std::size_t bytes);
// Up to the NUL; null gives the empty text.
std::wstring KRUTF16FromUTF8(const char* text);
