#include "KRStringUtils.h"

#include <cstdio>
#include <cstring>

#include "KRDynamicString.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRScopedBlock.h"

namespace {

// While this is null, the separator comes from the platform setting.
KRDecimalSeparatorSource gSeparatorSource = nullptr;
uint8_t gCachedSeparator = 0; // 0: not read yet

inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

inline bool IsBlank(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A block for length + 1 bytes: the local one when it is big enough.
class TScratch {
public:
    TScratch(char* local, std::size_t localSize, std::size_t needed)
        : fOwned(needed <= localSize ? 0 : needed),
          fBlock(fOwned.Get() ? fOwned.Bytes() : reinterpret_cast<uint8_t*>(local))
    {
    }
    char* Get() const { return reinterpret_cast<char*>(fBlock); }

private:
    // Must stay declared ahead of fBlock: members are initialised in declaration order, and
    // fBlock's initialiser reads fOwned.
    TKRScopedBlock fOwned;
    uint8_t* fBlock;
};

// Formats one number with a printf format and the decimal separator in place of '.'.
// The text takes the room it needs, whatever the precision: a value of 1e308 with 255
// decimals is some 570 bytes.
void SetFormatted(TKRString& text, const char* format, double value)
{
    char local[264];
    // snprintf returns the full length without the NUL even when the output is cut, so this call
    // both formats short text and measures long text.
    const int needed = std::snprintf(local, sizeof local, format, value);
    // A formatting error leaves the text as it was.
    if (needed < 0)
        return;
    TScratch scratch(local, sizeof local, std::size_t(needed) + 1);
    // A block other than the local one means the first output was cut, so the number is formatted
    // again at full size.
    if (scratch.Get() != local)
        std::snprintf(scratch.Get(), std::size_t(needed) + 1, format, value);
    const uint8_t separator = KRGetDecimalSeparatorCached();
    if (separator != '.')
        KRReplaceChar(scratch.Get(), '.', separator);
    text.SetText(scratch.Get(), static_cast<uint32_t>(needed));
}

} // namespace

// ---------------------------------------------------------------------------------
// The decimal separator

KRDecimalSeparatorSource KRSetDecimalSeparatorSource(KRDecimalSeparatorSource source)
{
    KRDecimalSeparatorSource old = gSeparatorSource;
    gSeparatorSource = source;
    // Without this reset the cached readers would go on using the old source's separator.
    gCachedSeparator = 0;
    return old;
}

uint8_t KRGetDecimalSeparator()
{
    const uint8_t separator = gSeparatorSource
                                  ? gSeparatorSource()
                                  : static_cast<uint8_t>(KRPlatformReadDecimalSetting() & 0xFF);
    // Turning 0 into '.' also keeps 0 free as the cache's mark for "not read yet".
    return separator ? separator : '.';
}

// A change in the platform setting is not noticed here until KRSetDecimalSeparatorSource clears
// the cache.
uint8_t KRGetDecimalSeparatorCached()
{
    if (gCachedSeparator == 0)
        gCachedSeparator = KRGetDecimalSeparator();
    return gCachedSeparator;
}

// ---------------------------------------------------------------------------------
// Number members of TKRString

void TKRString::SetFloat(float value, uint8_t decimals)
{
    char format[16];
    // Passing '%' as a character builds the format in two stages: 2 decimals give "%.2f". The
    // longest result, "%.255f", fits easily.
    std::snprintf(format, sizeof format, "%c.%uf", '%', unsigned(decimals));
    SetFormatted(*this, format, value);
}

void TKRString::SetDouble(double value, uint8_t digits)
{
    char format[16];
    // With G the precision counts significant digits, not decimals: 1234.5 with 3 digits becomes
    // "1.23E+03".
    std::snprintf(format, sizeof format, "%c.%uG", '%', unsigned(digits));
    SetFormatted(*this, format, value);
}

void TKRString::SetTwoDecimals(double value) { SetFormatted(*this, "%.2f", value); }

float TKRString::ToFloat() const
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(GetCString());
    const uint8_t* end = p + fByteLength;
    if (p == end)
        return 0;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        if (++p == end)
            return 0;
    }
    const uint8_t separator = KRGetDecimalSeparator();
    // A double holds every whole part a float can tell apart; 32 bits would wrap.
    double whole = 0;
    for (; p < end; ++p) {
        if (IsDigit(*p))
            whole = whole * 10 + (*p - '0');
        else if (!(*p == ',' && separator != ','))
            break;
    }
    float result = static_cast<float>(whole);
    if (p < end && *p == separator) {
        ++p;
        uint32_t numerator = 0, divisor = 1;
        // Nine positions at most: the numerator and divisor stay inside 32 bits.
        for (int position = 0; p < end && position < 9; ++p, ++position) {
            if (IsDigit(*p)) {
                numerator = numerator * 10 + (*p - '0');
                // The divisor grows with each digit, zeros included, so "1.05" yields 5 / 100. A
                // skipped comma uses up a position but scales nothing.
                divisor *= 10;
            } else if (!(*p == ',' && separator != ',')) {
                break;
            }
        }
        if (numerator)
            result += static_cast<float>(numerator) / static_cast<float>(divisor);
    }
    return negative ? -result : result;
}

int32_t TKRString::ToInteger() const
{
    // The C library's atoi rules over the text without its commas; a value beyond
    // the 32-bit range is held at the nearest end of the range.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(GetCString());
    const uint8_t* end = p + fByteLength;
    auto skipCommas = [&] {
        while (p < end && *p == ',')
            ++p;
    };
    skipCommas();
    while (p < end && IsBlank(*p)) {
        ++p;
        skipCommas();
    }
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (skipCommas(); p < end && IsDigit(*p); ++p, skipCommas()) {
        value = value * 10 + (*p - '0');
        // Holding the value at 2^31 after each digit keeps any number of digits inside 64 bits.
        // The limit is one above the positive maximum so that -2147483648 comes out exactly;
        // positive values are lowered below.
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<int32_t>(value);
}

// Scans a copy, because the separator is overwritten and the text itself must not change. Commas
// are not skipped here: with '.' as separator, "1,234.5" gives 1.
double TKRString::ToDouble() const
{
    char local[64];
    TScratch scratch(local, sizeof local, std::size_t(fByteLength) + 1);
    std::memcpy(scratch.Get(), GetCString(), fByteLength);
    scratch.Get()[fByteLength] = 0;
    const uint8_t separator = KRGetDecimalSeparatorCached();
    if (separator != '.')
        KRReplaceChar(scratch.Get(), separator, '.');
    double value = 0;
    if (std::sscanf(scratch.Get(), "%lf", &value) != 1)
        return 0;
    return value;
}

// Checks the characters only, not their order: "1-2" and an empty text pass, while "1E5" and
// blanks fail.
bool TKRString::IsNumber() const
{
    const uint8_t separator = KRGetDecimalSeparatorCached();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(GetCString());
    for (uint32_t i = 0; i < fByteLength; ++i)
        if (!IsDigit(p[i]) && p[i] != '-' && p[i] != '+' && p[i] != separator)
            return false;
    return true;
}

void KRReplaceChar(char* buffer, uint8_t from, uint8_t to)
{
    if (!buffer || from == to)
        return;
    for (char* p = buffer; *p; ++p)
        if (static_cast<uint8_t>(*p) == from)
            *p = static_cast<char>(to);
}

// Adds one from the right, in place, passing over anything that isn't a digit: "1,999" becomes
// "2,000".
void KRIncrementNumberText(TKRString& text)
{
    char* buffer = text.GetBuffer();
    const uint32_t length = text.GetByteLength();
    if (!buffer || length == 0)
        return;
    // Digits are single bytes: walking bytes backwards walks the characters.
    for (uint32_t i = length; i-- > 0;) {
        if (buffer[i] == '9') {
            buffer[i] = '0';
        } else if (buffer[i] >= '0' && buffer[i] <= '8') {
            ++buffer[i];
            return;
        }
    }
    // Reached only when no digit absorbed the carry: "999" is "000" by now and becomes "1000".
    text.Insert(TKRString15("1"), 0);
}

void KRTrimTrailingZeros(TKRString& text)
{
    char* buffer = text.GetBuffer();
    const uint32_t length = text.GetByteLength();
    if (!buffer)
        return;
    // The full length stands for "not found", since no index can reach it.
    uint32_t separator = length;
    for (uint32_t i = length; i-- > 0;) {
        if (buffer[i] == '.' || buffer[i] == ',') {
            separator = i;
            break;
        }
    }
    if (separator == length)
        return;
    uint32_t zeros = 0;
    while (zeros < 1000 && length - zeros > separator + 1 && buffer[length - zeros - 1] == '0')
        ++zeros;
    // When only the separator is left, it goes too: "2.00" becomes "2", while "1.50" becomes
    // "1.5".
    const uint32_t kept = length - zeros == separator + 1 ? separator : length - zeros;
    text.SetText(nullptr, kept); // keeps the bytes, stores the NUL and recounts
}

// ---------------------------------------------------------------------------------
// The ANSI code page

bool KRInitCodePageInfo() { return false; }

uint16_t KRAnsiCharSize(uint8_t byte) { return KRPlatformIsDBCSLeadByte(byte) ? 2 : 1; }

// A double-byte character is returned with its lead byte in the high half, so bytes 0x81 0x40 give
// 0x8140 where 0x81 is a lead byte.
uint16_t KRGetAnsiChar(const char* pointer)
{
    if (!pointer)
        return 0;
    const uint8_t lead = static_cast<uint8_t>(pointer[0]);
    if (lead && KRPlatformIsDBCSLeadByte(lead))
        return static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(pointer[1]));
    return lead;
}

uint32_t KRCountAnsiChars(const char* text)
{
    uint32_t count = 0;
    for (const char* p = text; p && *p;) {
        const char* next = KRCharNext(p);
        // A step that doesn't move would otherwise loop for ever.
        if (next == p)
            break;
        p = next;
        ++count;
    }
    return count;
}

const char* KRAnsiAdvance(const char* pointer, uint32_t count)
{
    while (pointer && count--)
        pointer = KRCharNext(pointer);
    return pointer;
}

const char* KRAnsiBackUp(const char* start, const char* pointer, uint32_t count)
{
    while (pointer && count--)
        pointer = KRCharPrev(start, pointer);
    return pointer;
}

// ---------------------------------------------------------------------------------
// Parameters, hash and line ends

void KRReplaceParam(TKRString& text, const TKRString& value, int32_t index)
{
    TKRString15 digits;
    digits.SetInteger(index);
    TKRString15 placeholder("^");
    placeholder.Append(digits);
    // Counted in characters, the unit in which the search position is advanced as well.
    const int32_t length = static_cast<int32_t>(placeholder.GetCharCount());
    // The search goes on after the inserted value, so a value that holds the
    // placeholder itself is inserted once.
    for (int32_t at = text.Find(placeholder, 0); at >= 0;) {
        text.Delete(at, length);
        text.Insert(value, at);
        at = text.Find(placeholder, at + static_cast<int32_t>(value.GetCharCount()));
    }
}

void KRReplaceParam0(TKRString& text, const TKRString& value) { KRReplaceParam(text, value, 0); }

// Entry i replaces "^i", and null entries leave their placeholder standing. Passes run in
// ascending order, so a value containing a higher placeholder has it filled later: "^0" with
// values "^1" and "x" ends as "x".
void KRSubstituteParams(TKRString& text, const TKRArray<TKRString*>& params)
{
    const uint32_t count = params.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        if (const TKRString* value = params[i])
            KRReplaceParam(text, *value, static_cast<int32_t>(i));
}

TKRUTF16Text::TKRUTF16Text(const char* text)
{
    const TKRDynamicString copy(text ? text : "");
    Set(copy);
}

void TKRUTF16Text::Set(const TKRString& text)
{
    const uint32_t count = text.GetCharCount() + 1;
    // If the storage can't be sized, nothing is copied.
    if (!SetCount(count))
        return;
    text.CopyToUTF16(GetStorage(), count);
}

// Shifts each character by its position modulo 8, folds the low 16 bits into one byte and XORs the
// results, so order matters: "AB" gives 0x41 ^ 0x84 = 0xC5, "BA" gives 0xC0. An empty text gives
// 0.
uint8_t KRStringHash8(const TKRString& text)
{
    uint32_t h = 0;
    const int32_t count = static_cast<int32_t>(text.GetCharCount());
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t x = (uint32_t(text.GetCharAt(i)) << (i % 8)) & 0xFFFF;
        h ^= (x & 0xFF) | ((x >> 8) & 0xFF);
    }
    return static_cast<uint8_t>(h & 0xFF);
}

// Mode 0 writes CR, mode 1 writes LF and any other mode writes CR LF. Mixed input is accepted, and
// a CR LF pair counts as one line end.
void TKRString::ConvertLineEnds(int32_t mode)
{
    char* buffer = GetBuffer();
    if (!buffer)
        return;
    const uint32_t length = fByteLength;
    if (mode == 0 || mode == 1) {
        const char end = mode == 0 ? '\r' : '\n';
        // Rewriting in place works because the output never outgrows the input, so w can't pass r.
        uint32_t w = 0;
        for (uint32_t r = 0; r < length;) {
            const char c = buffer[r++];
            if (c == '\r') {
                if (r < length && buffer[r] == '\n')
                    ++r;
                buffer[w++] = end;
            } else if (c == '\n') {
                buffer[w++] = end;
            } else {
                buffer[w++] = c;
            }
        }
        // The length must be set first, since the NUL and the recount below both use it.
        SetLength(w);
        buffer[fByteLength] = 0;
        fCharCount = CountChars(buffer, fByteLength);
        return;
    }
    // Measures the result first, as lone line ends grow: "a\rb\n" goes from 4 bytes to 6.
    uint64_t needed = 0;
    for (uint32_t r = 0; r < length; ++r) {
        if (buffer[r] == '\r' && r + 1 < length && buffer[r + 1] == '\n') {
            needed += 2;
            ++r;
        } else {
            needed += buffer[r] == '\r' || buffer[r] == '\n' ? 2 : 1;
        }
    }
    TKRDynamicString result(nullptr, static_cast<uint32_t>(needed));
    uint32_t run = 0; // start of the text since the last line end
    for (uint32_t r = 0; r < length; ++r) {
        if (buffer[r] != '\r' && buffer[r] != '\n')
            continue;
        result.AppendBytes(buffer + run, r - run);
        if (buffer[r] == '\r' && r + 1 < length && buffer[r + 1] == '\n')
            ++r;
        result.AppendBytes("\r\n", 2);
        run = r + 1;
    }
    // Copies what follows the last line end. The text is replaced only afterwards, because buffer
    // is read until here.
    result.AppendBytes(buffer + run, length - run);
    *this = result;
}
