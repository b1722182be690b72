/*
 * Keeps UTF-8 text in a buffer obtained through GetBuffer, together with its length in bytes and
 * its count of characters. Character indexes are turned into byte offsets by CharOffset, which
 * walks the text from its start. Changes of length go through SetLength, which may cut the request
 * to the capacity or, in a dynamic string, move the buffer; code that calls it must then look at
 * fByteLength and, after growth, at GetBuffer again. Text that was cut is shortened to whole
 * characters, closed with a NUL and counted anew. Casing, comparing and transcoding build on these
 * operations.
 */
#include "KRString.h"

#include <cstring>
#include <string>

#include "KRArray.h"
#include "KRException.h"
#include "KRMemFill.h"
#include "KRPlatform.h"
#include "KRTranscoder.h"

namespace {

inline const uint8_t* Bytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }

// Decodes the sequence at p; bytes at or beyond available, or after a 0 byte, are
// read as 0, so a sequence cut short never reads outside the text.
uint16_t DecodeBounded(const uint8_t* p, uint32_t available)
{
    if (available == 0)
        return 0;
    uint8_t b[4] = {p[0], 0, 0, 0};
    const uint32_t length = KRUTF8SequenceLength(b[0]);
    // Stopping after a 0 byte lets a C string be decoded with available set to 4 without reading
    // past its NUL.
    for (uint32_t i = 1; i < length && i < available && b[i - 1] != 0; ++i)
        b[i] = p[i];
    switch (length) {
    case 1:
        return b[0];
    case 2:
        // The lead byte gives the high bits and each further byte six more: C3 A9 gives 3 << 6 |
        // 0x29 = 0xE9.
        return static_cast<uint16_t>((b[0] & 0x1F) << 6 | (b[1] & 0x3F));
    case 3:
        return static_cast<uint16_t>((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
    case 4:
        // The result has 16 bits, so the lead byte is left out and the top bits fall away: F0 9F
        // 98 80, which is U+1F600, gives 0xF600.
        return static_cast<uint16_t>((b[1] & 0x3F) << 12 | (b[2] & 0x3F) << 6 | (b[3] & 0x3F));
    default:
        return 0;
    }
}

// Bytes of the sequence starting at p that lie inside the text; at least 1.
uint32_t SequenceExtent(const uint8_t* p, uint32_t available)
{
    // A byte that starts no sequence counts as one byte, so a loop that steps by the result keeps
    // moving.
    uint32_t length = KRUTF8SequenceLength(p[0]);
    if (length == 0)
        length = 1;
    return length < available ? length : available;
}

// The longest prefix of the first length bytes that ends on a character boundary
// and is at most limit bytes long.
uint32_t WholeCharsWithin(const char* text, uint32_t length, uint32_t limit)
{
    if (length <= limit)
        return length;
    // Back up from the cut to the start of the character it falls in.
    uint32_t cut = limit;
    // The byte at cut exists because length is above limit. For 'a' C3 A9 and limit 2 the byte at
    // 2 is a continuation, so the cut moves back to 1.
    while (cut > 0 && !KRIsUTF8LeadByte(Bytes(text)[cut]))
        --cut;
    return cut;
}

} // namespace

// Drops a last character whose bytes were cut off. Three bytes back are enough, as a four-byte
// sequence with all its bytes present is whole. For 'a' E2 82 the lead byte lies 2 back but needs
// 3 bytes, so the result is 1.
uint32_t KRWholeCharLength(const char* text, uint32_t length)
{
    for (uint32_t back = 1; back <= 3 && back <= length; ++back) {
        const uint8_t byte = Bytes(text)[length - back];
        if (KRIsUTF8LeadByte(byte))
            return KRUTF8SequenceLength(byte) > back ? length - back : length;
    }
    return length;
}

// Gives 0 for a byte that cannot start a character: continuation bytes, 0xC0 and 0xC1, which would
// only start overlong forms, and those from 0xF5 up, beyond the Unicode range.
uint32_t KRUTF8SequenceLength(uint8_t byte)
{
    if (byte < 0x80)
        return 1;
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 0;
}

uint32_t KRCountUTF8Chars(const char* text)
{
    if (!text)
        return 0;
    uint32_t count = 0;
    for (const uint8_t* p = Bytes(text); *p; ++p)
        if (KRIsUTF8LeadByte(*p))
            ++count;
    return count;
}

// Returns the offset of the NUL when the text has no more than index characters, and 0 for a
// negative index or null text.
uint32_t KRUTF8CharOffset(const char* text, int32_t index)
{
    if (!text || index < 0)
        return 0;
    const uint8_t* p = Bytes(text);
    uint32_t seen = 0;
    for (uint32_t offset = 0;; ++offset) {
        if (p[offset] == 0)
            return offset;
        if (KRIsUTF8LeadByte(p[offset])) {
            if (seen == static_cast<uint32_t>(index))
                return offset;
            ++seen;
        }
    }
}

uint16_t KRDecodeUTF8Char(const char* pointer)
{
    // The pointer must lead to text that ends in a NUL; DecodeBounded stops there even if fewer
    // than 4 bytes are left.
    return pointer ? DecodeBounded(Bytes(pointer), 4) : 0;
}

// Writes 1 to 3 bytes and no NUL, so out needs room for three. Each unit is encoded on its own,
// surrogates included.
uint32_t KREncodeUTF8Char(uint16_t unit, char* out)
{
    if (unit < 0x80) {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<char>(0xC0 | unit >> 6);
        out[1] = static_cast<char>(0x80 | (unit & 0x3F));
        return 2;
    }
    // Splits the unit into 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
    out[0] = static_cast<char>(0xE0 | unit >> 12);
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return 3;
}

// ---------------------------------------------------------------------------------

TKRString::TKRString() : fCharCount(0), fByteLength(0), fCapacity(0) {}

// Takes over the numbers only. The bytes live in the buffer behind GetBuffer, which this class
// does not own.
TKRString::TKRString(const TKRString& other)
    : TKRObject0(), fCharCount(other.fCharCount), fByteLength(other.fByteLength),
      fCapacity(other.fCapacity)
{
}

TKRString::~TKRString() = default;

// Counts up to length or the first NUL, whichever comes first, so fCharCount does not include
// characters behind an embedded NUL.
uint32_t TKRString::CountChars(const char* buffer, uint32_t length)
{
    uint32_t count = 0;
    const uint8_t* p = Bytes(buffer);
    uint32_t i = 0;
    // Most texts are ASCII: four bytes below 0x80, none of them NUL, are four
    // characters. The first word that is not goes byte by byte from there.
    for (; i + 4 <= length; i += 4) {
        uint32_t word;
        // Copied instead of read through a cast pointer, since p + i need not be aligned.
        std::memcpy(&word, p + i, 4);
        // Sets the top bit of a byte that is 0. A borrow can also mark a byte above a zero one,
        // which does no harm as the word is rejected anyway.
        const uint32_t nul = (word - 0x01010101u) & ~word;
        if (((word | nul) & 0x80808080u) != 0)
            break;
        count += 4;
    }
    for (; i < length && p[i]; ++i)
        if (KRIsUTF8LeadByte(p[i]))
            ++count;
    return count;
}

// Gives 0 for a negative index and fByteLength for one at or past the end, so the result can be
// used as an end offset.
uint32_t TKRString::CharOffset(int32_t index) const
{
    if (index < 0)
        return 0;
    const uint8_t* p = Bytes(GetCString());
    uint32_t seen = 0;
    for (uint32_t offset = 0; offset < fByteLength; ++offset) {
        if (KRIsUTF8LeadByte(p[offset])) {
            if (seen == static_cast<uint32_t>(index))
                return offset;
            ++seen;
        }
    }
    return fByteLength;
}

// Tells whether a source lies in this string's own buffer, the place of the closing NUL included.
// Must be asked before a SetLength that may move the buffer.
bool TKRString::Overlaps(const char* bytes) const
{
    const char* buffer = const_cast<TKRString*>(this)->GetBuffer();
    return bytes && buffer && bytes >= buffer && bytes <= buffer + fCapacity;
}

void TKRString::SubstringBytes(const TKRString& source, uint32_t first, uint32_t count,
                               uint32_t* offset, uint32_t* length)
{
    *offset = 0;
    *length = 0;
    // A start past the last character gives an empty range at offset 0.
    if (first >= source.fCharCount)
        return;
    const uint32_t start = source.CharOffset(static_cast<int32_t>(first));
    uint32_t end = source.fByteLength;
    // A count of 0 means the rest of the text. The sum is taken in 64 bits, so a first of 2 with a
    // count of 0xFFFFFFFF does not wrap to 1.
    if (count != 0 && uint64_t(first) + count < source.fCharCount)
        end = source.CharOffset(static_cast<int32_t>(first + count));
    *offset = start;
    *length = end - start;
}

// The capacity leaves out the closing NUL, so the buffer must hold capacity + 1 bytes. It is
// stored first because SetLength, called through SetText, limits the text by it.
void TKRString::InitBuffer(char* buffer, uint32_t capacity, const char* bytes, uint32_t length)
{
    fCapacity = capacity;
    if (!bytes || length == 0) {
        if (buffer)
            KRFillMemory32(0, buffer, static_cast<int32_t>(capacity) + 1);
        fCharCount = 0;
        fByteLength = 0;
        return;
    }
    SetText(bytes, length);
}

// Gives an empty string where there is no buffer, so callers can compare and copy without testing
// for null.
const char* TKRString::GetCString() const
{
    const char* buffer = const_cast<TKRString*>(this)->GetBuffer();
    return buffer ? buffer : "";
}

// ---------------------------------------------------------------------------------
// Setting

void TKRString::SetText(const char* bytes, uint32_t length)
{
    // A source inside our own buffer must survive a reallocation by SetLength.
    uint32_t sourceOffset = 0;
    const bool own = Overlaps(bytes);
    if (own)
        sourceOffset = static_cast<uint32_t>(bytes - GetBuffer());
    // Sets fByteLength to what the string can hold, which for a fixed buffer may be less than
    // length.
    SetLength(length);
    char* buffer = GetBuffer();
    if (!buffer) {
        fCharCount = 0;
        return;
    }
    // With null bytes only the length is set: the buffer keeps its content, which is then closed
    // and counted.
    if (bytes) {
        // The offset is applied to the buffer as it is now, because SetLength may have moved it.
        // The ranges can overlap, hence memmove.
        const char* source = own ? buffer + sourceOffset : bytes;
        if (source != buffer)
            std::memmove(buffer, source, fByteLength);
        // The text was cut, perhaps inside a character, so an incomplete last character is
        // dropped.
        if (fByteLength < length)
            SetLength(KRWholeCharLength(buffer, fByteLength));
    }
    buffer[fByteLength] = 0;
    fCharCount = CountChars(buffer, fByteLength);
}

void TKRString::SetCString(const char* text)
{
    if (text)
        SetText(text, static_cast<uint32_t>(std::strlen(text)));
}

// The first byte holds the length, so at most 255 bytes follow; they need no NUL.
void TKRString::SetLengthPrefixed(const uint8_t* bytes)
{
    if (bytes)
        SetText(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
}

void TKRString::SetUTF16(const uint16_t* units)
{
    if (!units)
        return;
    // The first pass adds up the encoded sizes so that the length is set once: units 0x41, 0xE9
    // and 0x20AC need 1 + 2 + 3 = 6 bytes.
    uint32_t sum = 0;
    for (const uint16_t* u = units; *u; ++u)
        sum += *u < 0x80 ? 1 : *u < 0x800 ? 2 : 3;
    // An empty source, like a null one, leaves the old text in place.
    if (sum == 0)
        return;
    SetLength(sum);
    char* buffer = GetBuffer();
    if (!buffer)
        return;
    const uint32_t room = fByteLength;
    uint32_t written = 0, characters = 0;
    char encoded[3];
    for (const uint16_t* u = units; *u; ++u) {
        const uint32_t n = KREncodeUTF8Char(*u, encoded);
        // Stops before a character that does not fit whole, so no partial sequence is left at the
        // end.
        if (written + n > room)
            break;
        std::memcpy(buffer + written, encoded, n);
        written += n;
        ++characters;
    }
    fCharCount = characters;
    if (written < room)
        SetLength(written);
    buffer[fByteLength] = 0;
}

void TKRString::SetNumberOrCode(uint32_t value, bool forceCode)
{
    // Small values become decimal digits, larger ones the four characters of their bytes, highest
    // first: 0x54455854 gives TEXT.
    if (!forceCode && value < 0x21212122) {
        SetInteger(static_cast<int32_t>(value));
        return;
    }
    const char bytes[5] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value), 0};
    // A forced code keeps all four bytes, zeros included. Otherwise the text ends at the first
    // zero byte, for which the fifth byte of the array is the last stop.
    SetText(bytes, forceCode ? 4 : static_cast<uint32_t>(std::strlen(bytes)));
}

void TKRString::SetInteger(int32_t value)
{
    // The longest value, -2147483648, takes 11 characters. The digits come out lowest first, so
    // they are stored from the back.
    char digits[12];
    char* p = digits + sizeof digits;
    // The magnitude as unsigned covers -2147483648 too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : uint32_t(value);
    // The loop body runs at least once, so 0 gives one digit.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    SetText(p, static_cast<uint32_t>(digits + sizeof digits - p));
}

// Packs the low bytes of the first four characters, the first one highest. GetCharAt gives 0 past
// the end, so the text AB becomes 0x41420000.
uint32_t TKRString::GetCode() const
{
    uint32_t code = 0;
    for (int32_t i = 0; i < 4; ++i)
        code = code << 8 | (GetCharAt(i) & 0xFF);
    return code;
}

// ---------------------------------------------------------------------------------
// Virtual operations of the base

TKRString& TKRString::operator=(const TKRString& other)
{
    if (&other != this)
        SetText(other.GetCString(), other.fByteLength);
    return *this;
}

TKRString& TKRString::AppendChar(uint16_t character)
{
    const uint32_t old = fByteLength;
    SetLength(old + 1);
    char* buffer = GetBuffer();
    // In a full fixed string the length did not grow, and then neither the bytes nor the count may
    // change.
    if (buffer && fByteLength > old) {
        buffer[old] = static_cast<char>(character & 0xFF);
        buffer[old + 1] = 0;
        ++fCharCount;
    }
    return *this;
}

TKRString& TKRString::Append(const TKRString& other)
{
    const uint32_t n = other.fByteLength;
    if (n == 0)
        return *this;
    const uint32_t old = fByteLength;
    // When a string is appended to itself, SetLength may move the bytes the source pointer refers
    // to, so the source is taken again from the new buffer. n was read earlier because
    // other.fByteLength changes as well.
    const bool self = &other == this;
    const char* source = other.GetCString();
    SetLength(old + n);
    char* buffer = GetBuffer();
    if (!buffer)
        return *this;
    if (self)
        source = buffer;
    // The room actually gained: with 10 bytes in a capacity of 12, an append of 5 copies 2.
    const uint32_t copied = fByteLength - old < n ? fByteLength - old : n;
    std::memmove(buffer + old, source, copied);
    if (copied < n)
        SetLength(KRWholeCharLength(buffer, fByteLength));
    buffer[fByteLength] = 0;
    fCharCount = CountChars(buffer, fByteLength);
    return *this;
}

// The four orderings go through KRCompareIgnoreCase, while == compares bytes. Two strings can
// therefore be unequal though neither is less than the other.
bool TKRString::operator<(const TKRString& other) const
{
    return static_cast<int16_t>(KRCompareIgnoreCase(*this, other)) < 0;
}

bool TKRString::operator>(const TKRString& other) const
{
    return static_cast<int16_t>(KRCompareIgnoreCase(*this, other)) > 0;
}

bool TKRString::operator<=(const TKRString& other) const
{
    return static_cast<int16_t>(KRCompareIgnoreCase(*this, other)) <= 0;
}

bool TKRString::operator>=(const TKRString& other) const
{
    return static_cast<int16_t>(KRCompareIgnoreCase(*this, other)) >= 0;
}

bool TKRString::operator==(const TKRString& other) const
{
    // Compares by length and not up to a NUL, so bytes behind an embedded NUL count too, unlike in
    // Compare.
    return fByteLength == other.fByteLength &&
           std::memcmp(GetCString(), other.GetCString(), fByteLength) == 0;
}

bool TKRString::operator!=(const TKRString& other) const { return !(*this == other); }

void TKRString::Insert(const TKRString& text, int32_t index)
{
    if (text.fCharCount == 0 || index < 0 || uint32_t(index) > fCharCount)
        return;
    if (&text == this) {
        // Inserting a string into itself inserts a copy of its old text.
        const TKRDynamicString copy(text);
        // The copy is a different object, so this call does not come back here.
        Insert(copy, index);
        return;
    }
    char* buffer = GetBuffer();
    if (!buffer)
        return;
    const uint32_t p = index == 0 ? 0 : CharOffset(index);
    const uint32_t n = text.fByteLength;
    const uint32_t length = fByteLength;
    const char* source = text.GetCString();
    uint32_t newLength;
    // Everything fits: the tail moves up by n before the new text is written over its old place.
    if (uint64_t(length) + n <= fCapacity) {
        std::memmove(buffer + p + n, buffer + p, length - p);
        std::memcpy(buffer + p, source, n);
        fCharCount += text.fCharCount;
        newLength = length + n;
    } else {
        // The new text alone reaches past the capacity, so it is cut and the whole tail is lost.
        if (uint64_t(p) + n > fCapacity) {
            std::memcpy(buffer + p, source, fCapacity - p);
        } else {
            // Only as much of the tail moves as still fits. In a capacity of 8, XYZ inserted into
            // abcdef at 2 moves cde and gives abXYZcde. As length + n exceeds the capacity,
            // nothing behind the old text is read.
            std::memmove(buffer + p + n, buffer + p, fCapacity - (p + n));
            std::memcpy(buffer + p, source, n);
        }
        // The cut at the capacity may split a character, so the end is moved back and the
        // characters are counted again.
        newLength = KRWholeCharLength(buffer, fCapacity);
        buffer[newLength] = 0;
        fCharCount = CountChars(buffer, newLength);
    }
    SetLength(newLength);
    buffer[fByteLength] = 0;
}

// Limits the length to the capacity and does nothing else. Writing the closing NUL and updating
// fCharCount is left to the caller.
void TKRString::SetLength(uint32_t byteLength)
{
    fByteLength = byteLength < fCapacity ? byteLength : fCapacity;
}

void TKRString::SetCapacity(uint32_t) {}

// ---------------------------------------------------------------------------------
// Measuring, cutting and deleting

uint32_t TKRString::GetByteCount(int32_t first, int32_t count) const
{
    if (count <= 0)
        return 0;
    const uint32_t start = CharOffset(first);
    // A negative first counts as 0, and the 64-bit sum cannot overflow. For the bytes 'a' C3 A9
    // 'b', first 1 and count 1 span the offsets 1 to 3, so the result is 2.
    const int64_t last = int64_t(first < 0 ? 0 : first) + count;
    const uint32_t end =
        last >= int64_t(fCharCount) ? fByteLength : CharOffset(static_cast<int32_t>(last));
    return end > start ? end - start : 0;
}

void TKRString::TruncateChars(uint32_t count)
{
    char* buffer = GetBuffer();
    if (!buffer || count >= fCharCount)
        return;
    // The offset has to be found before the length shrinks. Only whole characters go, so the new
    // count is known without a recount.
    const uint32_t offset = CharOffset(static_cast<int32_t>(count));
    SetLength(offset);
    buffer[fByteLength] = 0;
    fCharCount = count;
}

void TKRString::Extract(int32_t first, int32_t count)
{
    char* buffer = GetBuffer();
    if (!buffer)
        return;
    if (first < 0)
        first = 0;
    // Both ends start at the end of the text, so a first past the last character or a count below
    // 1 leaves an empty string.
    uint32_t start = fByteLength, end = fByteLength;
    if (uint32_t(first) < fCharCount && count > 0) {
        start = CharOffset(first);
        const int64_t last = int64_t(first) + count;
        if (last < int64_t(fCharCount))
            end = CharOffset(static_cast<int32_t>(last));
    }
    const uint32_t kept = end - start;
    std::memmove(buffer, buffer + start, kept);
    SetLength(kept);
    buffer[fByteLength] = 0;
    fCharCount = CountChars(buffer, fByteLength);
}

bool TKRString::Delete(int32_t index, int32_t count)
{
    char* buffer = GetBuffer();
    if (!buffer || index < 0 || count < 1 || uint32_t(index) >= fCharCount)
        return false;
    // Limits the count to the characters left, which also keeps index + count from overflowing
    // below.
    if (uint32_t(count) > fCharCount - index)
        count = static_cast<int32_t>(fCharCount - index);
    const uint32_t start = CharOffset(index);
    const uint32_t end = CharOffset(index + count);
    const uint32_t length = fByteLength;
    // Both offsets were taken from the old text, and the bytes must be moved before SetLength
    // shortens it.
    std::memmove(buffer + start, buffer + end, length - end);
    fCharCount -= count;
    SetLength(length - (end - start));
    buffer[fByteLength] = 0;
    return true;
}

bool TKRString::DeleteBytes(int32_t offset, int32_t count)
{
    char* buffer = GetBuffer();
    if (!buffer || offset < 0 || count < 1 || uint32_t(offset) >= fByteLength)
        return false;
    if (uint32_t(count) > fByteLength - offset)
        count = static_cast<int32_t>(fByteLength - offset);
    const uint32_t length = fByteLength;
    std::memmove(buffer + offset, buffer + offset + count, length - offset - count);
    SetLength(length - count);
    buffer[fByteLength] = 0;
    // A range of bytes can begin or end inside a character, so the count cannot be derived from it
    // and is taken anew.
    fCharCount = CountChars(buffer, fByteLength);
    return true;
}

// ---------------------------------------------------------------------------------
// Searching

int32_t TKRString::FindAtOffset(const TKRString& needle, uint32_t from) const
{
    const uint8_t* text = Bytes(GetCString());
    const char* pattern = needle.GetCString();
    const uint32_t n = needle.fByteLength;
    // An empty needle matches at the first character start, the end included.
    for (uint32_t offset = from; offset <= fByteLength; ++offset) {
        // A match may begin only at the start of a character; FindBytes has no such limit.
        if (offset < fByteLength && !KRIsUTF8LeadByte(text[offset]))
            continue;
        // Later offsets leave even less room, so the search can end here.
        if (uint64_t(offset) + n > fByteLength)
            return -1;
        if (std::memcmp(text + offset, pattern, n) == 0)
            return static_cast<int32_t>(offset);
    }
    return -1;
}

int32_t TKRString::Find(const TKRString& needle, int32_t start) const
{
    if (start < 0 || uint32_t(start) >= fCharCount)
        return -1;
    // Turns the character index into an offset, searches by bytes, and below turns the match back
    // into an index by counting the characters passed.
    const uint32_t from = CharOffset(start);
    const int32_t offset = FindAtOffset(needle, from);
    if (offset < 0)
        return -1;
    // Character index of the match: start plus the character starts passed.
    const uint8_t* text = Bytes(GetCString());
    int32_t index = start;
    for (uint32_t i = from; i < uint32_t(offset); ++i)
        if (KRIsUTF8LeadByte(text[i]))
            ++index;
    return index;
}

int32_t TKRString::FindBytes(const TKRString& needle, int32_t offset) const
{
    // An offset equal to the length is allowed, so an empty needle matches at the end of the text.
    if (offset < 0 || uint32_t(offset) > fByteLength)
        return -1;
    const uint8_t* text = Bytes(GetCString());
    const uint8_t* pattern = Bytes(needle.GetCString());
    // The needle ends at its NUL, as a C string.
    uint32_t n = 0;
    while (n < needle.fByteLength && pattern[n])
        ++n;
    for (uint32_t o = offset; o + n <= fByteLength; ++o) {
        uint32_t i = 0;
        // The test for a zero byte in the text keeps a match from running across an embedded NUL.
        while (i < n && text[o + i] && text[o + i] == pattern[i])
            ++i;
        if (i == n)
            return static_cast<int32_t>(o);
    }
    return -1;
}

int32_t TKRString::ReplaceAll(const TKRString& pattern, const TKRString& replacement, int32_t start)
{
    // An empty pattern would match at the same position again and again, so it has to be refused
    // here.
    if (pattern.fByteLength == 0 || start < 0 || uint32_t(start) >= fCharCount)
        return 0;
    const char* text = GetCString();
    uint32_t position = CharOffset(start);
    // The result is built apart from this string, which stays unchanged until the end. Inserted
    // text is not searched again, and the pattern or the replacement may be this very string.
    TKRDynamicString result(text, position);
    int32_t replaced = 0;
    for (;;) {
        const int32_t found = FindAtOffset(pattern, position);
        if (found < 0)
            break;
        result.AppendBytes(text + position, uint32_t(found) - position);
        result.AppendBytes(replacement.GetCString(), replacement.fByteLength);
        // The search goes on behind the match, so matches do not overlap: in aaa the pattern aa is
        // found once and the last a is kept.
        position = uint32_t(found) + pattern.fByteLength;
        ++replaced;
    }
    // Without a match the string is not assigned at all; otherwise the rest behind the last match
    // is added first.
    if (replaced) {
        result.AppendBytes(text + position, fByteLength - position);
        *this = result;
    }
    return replaced;
}

int32_t TKRString::FindChar(uint16_t character, int32_t start) const
{
    if (start < 0 || uint32_t(start) >= fCharCount)
        return -1;
    const uint8_t* text = Bytes(GetCString());
    int32_t index = start;
    for (uint32_t p = CharOffset(start); p < fByteLength;) {
        const uint32_t length = KRUTF8SequenceLength(text[p]);
        // A byte that starts no character ends the search, since there is no length to step by.
        if (length == 0)
            return -1;
        // Both sides are 16-bit units, so a four-byte character is compared by its low 16 bits.
        if (DecodeBounded(text + p, fByteLength - p) == character)
            return index;
        ++index;
        p += length;
    }
    return -1;
}

int32_t TKRString::FindByte(uint8_t byte, int32_t offset) const
{
    if (offset < 0 || uint32_t(offset) >= fByteLength)
        return -1;
    const uint8_t* text = Bytes(GetCString());
    for (uint32_t o = offset; o < fByteLength; ++o)
        if (text[o] == byte)
            return static_cast<int32_t>(o);
    return -1;
}

int32_t TKRString::FindCharBackward(uint16_t character, int32_t start) const
{
    if (start < 0 || uint32_t(start) >= fCharCount)
        return -1;
    const uint8_t* text = Bytes(GetCString());
    int32_t index = start;
    // The offset is signed and 64 bits wide so that the loop can pass below 0 and end. The search
    // includes the character at start.
    for (int64_t o = CharOffset(start); o >= 0; --o) {
        if (!KRIsUTF8LeadByte(text[o]))
            continue;
        if (DecodeBounded(text + o, fByteLength - uint32_t(o)) == character)
            return index;
        --index;
    }
    return -1;
}

// ---------------------------------------------------------------------------------
// Characters and bytes

void TKRString::SetCharAt(uint16_t character, int32_t index)
{
    if (index < 0)
        index = 0;
    char* buffer = GetBuffer();
    if (!buffer || uint32_t(index) >= fCharCount)
        return;
    const uint32_t p = CharOffset(index);
    const uint32_t length = fByteLength;
    // Old and new character may differ in size; the three cases below handle an equal, a smaller
    // and a larger one.
    const uint32_t oldSize = SequenceExtent(Bytes(buffer) + p, length - p);
    char encoded[3];
    const uint32_t newSize = KREncodeUTF8Char(character, encoded);
    const uint32_t tail = length - (p + oldSize);
    if (newSize == oldSize) {
        std::memcpy(buffer + p, encoded, newSize);
        return;
    }
    if (newSize < oldSize) {
        // The tail closes up behind the new size first. The new bytes end before the old ones did,
        // so they cannot touch it.
        std::memmove(buffer + p + newSize, buffer + p + oldSize, tail);
        std::memcpy(buffer + p, encoded, newSize);
        SetLength(length - (oldSize - newSize));
        buffer[fByteLength] = 0;
        return;
    }
    const uint32_t wanted = length + (newSize - oldSize);
    SetLength(wanted); // a dynamic string grows here
    buffer = GetBuffer();
    if (!buffer)
        return;
    const uint32_t room = fByteLength;
    if (p + newSize < room) {
        // The tail must move before the larger character is written over its first bytes. With
        // abcd in a capacity of 4, setting index 1 to 0xE9 moves only the c, giving 'a' C3 A9 'c';
        // the d is lost.
        const uint32_t moved = room - (p + newSize) < tail ? room - (p + newSize) : tail;
        std::memmove(buffer + p + newSize, buffer + p + oldSize, moved);
    }
    const uint32_t written = room - p < newSize ? room - p : newSize;
    std::memcpy(buffer + p, encoded, written);
    // Only a text that was cut needs a recount; otherwise one character took the place of one.
    if (room < wanted) {
        SetLength(KRWholeCharLength(buffer, room));
        buffer[fByteLength] = 0;
        fCharCount = CountChars(buffer, fByteLength);
    } else {
        buffer[room] = 0;
    }
}

uint16_t TKRString::GetCharAt(int32_t index) const
{
    if (index < 0)
        index = 0;
    // Returns 0 past the end, which cannot be told apart from a stored zero character.
    if (uint32_t(index) >= fCharCount)
        return 0;
    const uint32_t p = CharOffset(index);
    return DecodeBounded(Bytes(GetCString()) + p, fByteLength - p);
}

void TKRString::SetByteAt(uint8_t byte, int32_t offset)
{
    if (offset < 0)
        offset = 0;
    char* buffer = GetBuffer();
    if (!buffer)
        return;
    // At offset fByteLength the closing NUL is written, whatever byte was passed. Offsets beyond
    // that are ignored.
    if (uint32_t(offset) < fByteLength)
        buffer[offset] = static_cast<char>(byte);
    else if (uint32_t(offset) == fByteLength)
        buffer[offset] = 0;
}

uint8_t TKRString::GetByteAt(int32_t offset) const
{
    if (offset < 0)
        offset = 0;
    if (uint32_t(offset) >= fByteLength)
        return 0;
    return Bytes(GetCString())[offset];
}

// ---------------------------------------------------------------------------------
// Copies out

void TKRString::CopyToCString(char* destination, uint32_t destinationSize) const
{
    if (!destination || destinationSize == 0)
        return;
    const char* text = GetCString();
    // One byte is kept for the NUL, and a character that does not fit whole is left out.
    const uint32_t n = WholeCharsWithin(text, fByteLength, destinationSize - 1);
    std::memcpy(destination, text, n);
    destination[n] = 0;
}

void TKRString::CopyToLengthPrefixed(uint8_t* destination, uint32_t destinationSize) const
{
    if (!destination || destinationSize == 0)
        return;
    uint32_t limit = destinationSize - 1;
    // The length goes into a single byte, so 255 is the most that can be stored however large the
    // destination is. No NUL is added.
    if (limit > 255)
        limit = 255;
    const char* text = GetCString();
    const uint32_t n = WholeCharsWithin(text, fByteLength, limit);
    destination[0] = static_cast<uint8_t>(n);
    std::memcpy(destination + 1, text, n);
}

void TKRString::CopyToUTF16(uint16_t* destination, uint32_t destinationUnits) const
{
    if (!destination || destinationUnits == 0)
        return;
    const uint8_t* text = Bytes(GetCString());
    uint32_t written = 0;
    // written + 1 keeps a place for the closing zero, so a destination of one unit receives just
    // that. The copy also stops at an embedded NUL.
    for (uint32_t p = 0; p < fByteLength && text[p] && written + 1 < destinationUnits;) {
        if (!KRIsUTF8LeadByte(text[p])) {
            ++p; // a byte that starts no character gives no unit
            continue;
        }
        destination[written++] = DecodeBounded(text + p, fByteLength - p);
        p += SequenceExtent(text + p, fByteLength - p);
    }
    destination[written] = 0;
}

// ---------------------------------------------------------------------------------
// Case and comparison

bool TKRString::EqualsIgnoreCase(const TKRString& other) const
{
    // Up to 1023 bytes fit the fixed strings uncut; longer text would be shortened there and could
    // compare equal by mistake. The casing works on copies, so neither operand changes.
    if (fByteLength <= 1023 && other.fByteLength <= 1023) {
        TKRString1023 a(*this), b(other);
        KRMakeUpperCase(&a);
        KRMakeUpperCase(&b);
        return a == b;
    }
    TKRDynamicString a(*this), b(other);
    KRMakeUpperCase(&a);
    KRMakeUpperCase(&b);
    return a == b;
}

// Compares as C strings, so anything behind an embedded NUL is ignored.
int32_t TKRString::Compare(const TKRString& other) const
{
    return std::strcmp(GetCString(), other.GetCString());
}

void TKRString::MakeUpper() { KRMakeUpperCase(this); }

void TKRString::MakeLower() { KRMakeLowerCase(this); }

void TKRString::CapitalizeFirst()
{
    KRMakeLowerCase(this);
    char* buffer = GetBuffer();
    // Only an ASCII letter is raised. A text that starts with a multi-byte character stays in
    // lower case throughout.
    if (buffer && fByteLength > 0 && buffer[0] >= 'a' && buffer[0] <= 'z')
        buffer[0] = static_cast<char>(buffer[0] - 'a' + 'A');
}

int32_t KRCompareIgnoreCase(const TKRString& a, const TKRString& b)
{
    return KRPlatformCompareIgnoreCase(a.GetCString(), b.GetCString());
}

namespace {

// The ANSI casing would take the bytes of a multi-byte sequence for characters of
// the code page and break the sequence: runs of ASCII bytes go to it, and each
// multi-byte character is cased as a UTF-16 unit, kept when its other case encodes
// to the same number of bytes.
void MapCase(TKRString* text, bool upper)
{
    if (!text)
        return;
    char* buffer = text->GetBuffer();
    if (!buffer)
        return;
    const uint32_t length = text->GetByteLength();
    uint32_t p = 0;
    while (p < length) {
        uint32_t run = p;
        // The run also ends at a zero byte, which is then stepped over singly further down, so
        // text behind an embedded NUL is cased as well.
        while (run < length && static_cast<uint8_t>(buffer[run]) < 0x80 && buffer[run] != 0)
            ++run;
        if (run > p) {
            if (upper)
                KRPlatformUpperCaseAnsi(buffer + p, run - p);
            else
                KRPlatformLowerCaseAnsi(buffer + p, run - p);
            p = run;
            continue;
        }
        const uint8_t* at = Bytes(buffer) + p;
        const uint32_t size = KRUTF8SequenceLength(*at);
        // A four-byte character does not fit one UTF-16 unit, so it is passed over unchanged. The
        // check against length keeps the following loop inside the text.
        bool whole = size >= 2 && size <= 3 && p + size <= length;
        for (uint32_t i = 1; whole && i < size; ++i)
            whole = (at[i] & 0xC0) == 0x80;
        if (whole) {
            const uint16_t unit = DecodeBounded(at, size);
            const uint16_t cased =
                upper ? KRPlatformUpperCaseUnit(unit) : KRPlatformLowerCaseUnit(unit);
            char encoded[3];
            // The text is changed in place, so a case form of another size would shift the tail.
            // Keeping the size means that byte length, character count and closing NUL all stay
            // valid.
            if (cased != unit && KREncodeUTF8Char(cased, encoded) == size)
                std::memcpy(buffer + p, encoded, size);
            p += size;
        } else {
            ++p;
        }
    }
}

} // namespace

void KRMakeUpperCase(TKRString* text) { MapCase(text, true); }

void KRMakeLowerCase(TKRString* text) { MapCase(text, false); }

// ---------------------------------------------------------------------------------

TKRString1023 KRStringConcat(const TKRString& a, const TKRString& b)
{
    // The result is a fixed string: what does not fit is cut by Append at a character boundary.
    TKRString1023 result(a);
    result.Append(b);
    return result;
}

// ---------------------------------------------------------------------------------

namespace {

// A failed append throws, so a unit is never dropped unnoticed.
void AppendUnit(TKRArray<uint16_t>& units, uint16_t unit)
{
    if (!units.Append(unit))
        KR_THROW(KRErrOutOfMemory);
}

// The units of count bytes through the transcoder. A zero byte, and the end, is fed as
// the NUL that closes an open sequence, and again until the zero unit comes: the units
// hold a zero where the bytes do and end with one.
void DecodeUnits(const char* bytes, uint32_t count, ITranscoder* transcoder,
                 TKRArray<uint16_t>& units)
{
    // Runs one round past the last byte to feed the closing NUL. With a transcoder that gives one
    // unit per byte, 'A' 0 'B' and a count of 3 give the units 'A', 0, 'B', 0.
    for (uint32_t i = 0;; ++i) {
        const uint8_t b = i < count ? static_cast<uint8_t>(bytes[i]) : 0;
        if (b != 0) {
            const uint16_t unit = transcoder->DecodeByte(b);
            // The byte only began or continued a sequence; its unit comes with a later byte.
            if (unit != KRIncompleteSequence)
                AppendUnit(units, unit);
            continue;
        }
        uint16_t unit = 0;
        do {
            unit = transcoder->DecodeByte(0);
            if (unit != KRIncompleteSequence)
                AppendUnit(units, unit);
        } while (unit != 0);
        if (i >= count)
            return;
    }
}

} // namespace

void TKRString::SetEncodedText(const char* bytes, ITranscoder* transcoder)
{
    if (!bytes || !transcoder)
        return;
    TKRArray<uint16_t> units;
    // The bytes end at their first NUL, so the only zero unit from a zero byte is the closing one,
    // where SetUTF16 stops reading.
    DecodeUnits(bytes, static_cast<uint32_t>(std::strlen(bytes)), transcoder, units);
    SetUTF16(units.GetStorage());
}

// Here the length is given and zero bytes belong to the text. SetUTF16 would stop at the first of
// them, so the units are encoded into a separate string and stored through SetText.
void TKRString::SetEncodedText(const char* bytes, uint32_t length, ITranscoder* transcoder)
{
    if ((!bytes && length != 0) || !transcoder)
        return;
    TKRArray<uint16_t> units;
    DecodeUnits(bytes, length, transcoder, units);
    // Every unit but the closing zero, a zero unit as the zero byte it came from.
    std::string utf8;
    utf8.reserve(units.GetCount());
    // i + 1 leaves out the last unit, the zero that DecodeUnits adds for the end. For a length of
    // 0 nothing remains, and SetText then empties the string.
    for (uint32_t i = 0; i + 1 < units.GetCount(); ++i) {
        char encoded[3];
        utf8.append(encoded, KREncodeUTF8Char(units[i], encoded));
    }
    SetText(utf8.data(), static_cast<uint32_t>(utf8.size()));
}
