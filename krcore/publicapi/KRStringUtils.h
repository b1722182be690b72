// The functions around TKRString that are not about storing text: the decimal
// separator, number text, the ANSI code page, parameters in message texts and the
// 8-bit string hash.
#pragma once

#include <cstdint>

#include "KRString.h"

// Where the user's decimal separator comes from. The platform's setting by default;
// tests install their own to pin '.' or ','. Installing a source forgets the cached
// separator. Returns the source it replaces (null for the platform's).
using KRDecimalSeparatorSource = uint8_t (*)();
KRDecimalSeparatorSource KRSetDecimalSeparatorSource(KRDecimalSeparatorSource source);
// The low byte of the setting's first character; '.' when it is empty.
uint8_t KRGetDecimalSeparator();
// As KRGetDecimalSeparator, read once and kept.
uint8_t KRGetDecimalSeparatorCached();

// Replaces every byte equal to from by to; null or from == to changes nothing.
void KRReplaceChar(char* buffer, uint8_t from, uint8_t to);
// Adds one to the number at the end of the text ("x19" gives "x20", "999" "1000").
void KRIncrementNumberText(TKRString& text);
// Removes the zeros after the last '.' or ',' (and the separator when only zeros
// followed it).
void KRTrimTrailingZeros(TKRString& text);

// The platform's ANSI code page.
bool KRInitCodePageInfo();
uint16_t KRAnsiCharSize(uint8_t byte);
uint16_t KRGetAnsiChar(const char* pointer);
uint32_t KRCountAnsiChars(const char* text);
const char* KRAnsiAdvance(const char* pointer, uint32_t count);
const char* KRAnsiBackUp(const char* start, const char* pointer, uint32_t count);

// Replaces every "^index" in text by value.
void KRReplaceParam(TKRString& text, const TKRString& value, int32_t index);
void KRReplaceParam0(TKRString& text, const TKRString& value);

// The hash of the part-class registry's 256 buckets.
uint8_t KRStringHash8(const TKRString& text);
