// The functions around TKRString that are not about storing text: the decimal
// separator, number text, the ANSI code page, parameters in message texts and the
// 8-bit string hash, and UTF-16 copies of strings.
#pragma once

#include <cstdint>

#include "KRArray.h"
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
// Replaces "^i" by element i for every element that is not null.
void KRSubstituteParams(TKRString& text, const TKRArray<TKRString*>& params);

// The hash of the part-class registry's 256 buckets.
uint8_t KRStringHash8(const TKRString& text);

// The UTF-16 form of a string for the platform's wide-character calls: one unit per
// character and a terminating 0, so the count is the character count + 1. The empty
// form holds nothing at all (count 0).
class TKRUTF16Text : public TKRArray<uint16_t> {
public:
    TKRUTF16Text() = default;
    explicit TKRUTF16Text(const TKRString& text) { Set(text); }
    // A null text reads as the empty text.
    explicit TKRUTF16Text(const char* text);
    TKRUTF16Text(const TKRUTF16Text&) = delete;

    TKRUTF16Text& operator=(const TKRString& text)
    {
        Set(text);
        return *this;
    }
    void Set(const TKRString& text);
};
