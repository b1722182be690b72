/*
 * Writes and reads the values of a token text, where an entry is an indented key, a value and a
 * line end. A writer checks and puts out the key through BeginEntry or BeginStringEntry, sends the
 * value through a typed stream operation and closes with EndEntry. A reader takes just the value,
 * so the caller has read the key with KRReadTokenKey first and must know the type and, for a list,
 * the count. Malformed text found here is thrown as an exception, not returned as a code. Larger
 * data goes as hexadecimal pairs, raw bytes or six-bit characters, the last with a state word the
 * caller keeps between calls.
 */
#include "KRTokenValues.h"

#include <cstring>

#include "KRException.h"
#include "KRTokenInternal.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// These four bytes end a key when it is read back, so KRIsReadableTokenCode refuses them inside a
// code.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Upper-case digits only; -1 for any other byte.
int32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower-case "a" to "f" end up here too: ReadHexPair makes them a format error, while
    // KRReadHexLong passes over them.
    return -1;
}

// Opens an entry whose value follows after one space. The key is checked before the first byte
// goes out.
void BeginEntry(TKRiostream& stream, uint32_t key)
{
    KRRequireWritableKey(key);
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    stream.Write(" ", 1);
}

// The string writers leave the space out in compact token text.
void BeginStringEntry(TKRiostream& stream, uint32_t key)
{
    KRRequireWritableKey(key);
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    if (!KRGetTokenState(stream)->compact)
        stream.Write(" ", 1);
}

void EndEntry(TKRiostream& stream) { stream.ApplyOutputManipulator(KRStreamEndLine); }

// Between two list values exactly one byte, and it must be a comma.
void ReadComma(TKRiostream& stream)
{
    // Starts as zero, so a read that stores nothing can't leave a comma here.
    char c = 0;
    stream.Read(&c, 1);
    if (stream.GetLastCount() != 1 || c != ',')
        KRThrowTokenFormatError();
}

// The next byte, or the end-of-stream exception.
char NextByte(TKRiostream& stream)
{
    char c = 0;
    stream.GetByte(c);
    // The status is tested after the read, so a byte is handed on only if its own read succeeded.
    if (!stream.IsClear())
        KRThrowTokenEndOfStream();
    return c;
}

// A null pointer is accepted with a count of zero or less, because the loops that follow then
// touch nothing.
void RequireValues(const void* values, int32_t count)
{
    if (count > 0 && values == nullptr)
        KR_THROW(KRErrBadParameter);
}

// Passes over the bytes up to and including the first `mark`.
void SkipPast(TKRiostream& stream, char mark)
{
    // NextByte does the work in the condition. If the mark never comes, its end-of-stream
    // exception ends the loop.
    while (NextByte(stream) != mark) {
    }
}

// The typed operations of the stream, as template arguments.
template <class T> using TWriteOperation = TKRiostream& (TKRiostream::*)(T);
template <class T> using TReadOperation = TKRiostream& (TKRiostream::*)(T&);

// The stream method is a template argument, so its parameter type has to match T or the call does
// not compile.
template <class T, TWriteOperation<T> Write>
void WriteEntry(TKRiostream& stream, uint32_t key, T value)
{
    BeginEntry(stream, key);
    (stream.*Write)(value);
    EndEntry(stream);
}

template <class T, TReadOperation<T> Read> T ReadValue(TKRiostream& stream)
{
    // Zero is what the caller gets if the stream operation stores nothing.
    T value = 0;
    (stream.*Read)(value);
    return value;
}

// Values with a comma between each two.
template <class T, TWriteOperation<T> Write>
void WriteList(TKRiostream& stream, int32_t count, const T* values)
{
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            stream.Write(",", 1);
        (stream.*Write)(values[i]);
    }
}

// Checks the pointer before BeginEntry, so a null list throws with nothing written. The count is
// not written, and a count of zero leaves an entry of just key, space and line end.
template <class T, TWriteOperation<T> Write>
void WriteListEntry(TKRiostream& stream, uint32_t key, int32_t count, const T* values)
{
    RequireValues(values, count);
    BeginEntry(stream, key);
    WriteList<T, Write>(stream, count, values);
    EndEntry(stream);
}

// Stores straight into the caller's array: if the comma before the third value is missing, the
// first two values are already in place when the exception leaves.
template <class T, TReadOperation<T> Read>
void ReadList(TKRiostream& stream, int32_t count, T* values)
{
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            ReadComma(stream);
        (stream.*Read)(values[i]);
    }
}

// Hexadecimal pairs go out in runs of at most 64 bytes, one write a run.
constexpr int32_t kHexRunLength = 64;

// The length of the run that starts at offset: a total of 150 gives 64 at 0, 64 at 64 and 22 at
// 128.
int32_t HexRunAt(int32_t total, int32_t offset)
{
    return total - offset < kHexRunLength ? total - offset : kHexRunLength;
}

// The buffer has room for 128 characters, so count must not exceed kHexRunLength; the callers get
// it from HexRunAt.
void WriteHexRun(TKRiostream& stream, const uint8_t* bytes, int32_t count)
{
    char pairs[2 * kHexRunLength];
    for (int32_t i = 0; i < count; ++i) {
        pairs[2 * i] = kHexDigits[bytes[i] >> 4];
        pairs[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
    stream.Write(pairs, 2 * count);
}

// One byte from two digits, each the character that `next` gives.
template <class NextChar> uint8_t ReadHexPair(NextChar next)
{
    // The loop fixes the order of the two calls, which the operands of one expression would not
    // have. "4F" gives 4, then 15, and (4 << 4) | 15 is 0x4F.
    int32_t pair[2];
    for (int32_t half = 0; half < 2; ++half) {
        pair[half] = HexValue(next());
        if (pair[half] < 0)
            KRThrowTokenFormatError();
    }
    return static_cast<uint8_t>((pair[0] << 4) | pair[1]);
}

// The decoded text, zero bytes and all, replaces the string's; with no transcoder it
// stays as it was.
void SetDecoded(TKRiostream& stream, TKRString& value, const char* bytes, int32_t length)
{
    if (ITranscoder* transcoder = stream.GetTranscoder())
        value.SetEncodedText(bytes, static_cast<uint32_t>(length), transcoder);
}

} // namespace

// ---- writers

void KRWriteCharToken(TKRiostream& stream, uint32_t key, char value)
{
    WriteEntry<char, &TKRiostream::WriteChar>(stream, key, value);
}

void KRWriteUCharToken(TKRiostream& stream, uint32_t key, uint8_t value)
{
    WriteEntry<uint8_t, &TKRiostream::WriteUChar>(stream, key, value);
}

void KRWriteShortToken(TKRiostream& stream, uint32_t key, int16_t value)
{
    WriteEntry<int16_t, &TKRiostream::WriteShort>(stream, key, value);
}

void KRWriteUShortToken(TKRiostream& stream, uint32_t key, uint16_t value)
{
    WriteEntry<uint16_t, &TKRiostream::WriteUShort>(stream, key, value);
}

void KRWriteLongToken(TKRiostream& stream, uint32_t key, int32_t value)
{
    WriteEntry<int32_t, &TKRiostream::WriteLong>(stream, key, value);
}

void KRWriteULongToken(TKRiostream& stream, uint32_t key, uint32_t value)
{
    WriteEntry<uint32_t, &TKRiostream::WriteULong>(stream, key, value);
}

void KRWriteUIntToken(TKRiostream& stream, uint32_t key, uint32_t value)
{
    KRWriteULongToken(stream, key, value);
}

void KRWriteBoolToken(TKRiostream& stream, uint32_t key, bool value)
{
    // KRReadTokenBool reads this number back as a long and takes any value but 0 as true.
    KRWriteLongToken(stream, key, value ? 1 : 0);
}

void KRWriteFloatToken(TKRiostream& stream, uint32_t key, float value)
{
    WriteEntry<float, &TKRiostream::WriteFloat>(stream, key, value);
}

void KRWriteDoubleToken(TKRiostream& stream, uint32_t key, double value)
{
    WriteEntry<double, &TKRiostream::WriteDouble>(stream, key, value);
}

// Tells whether KRReadTokenKey would give the same code back from the text that KRWriteTokenCode
// makes of it.
bool KRIsReadableTokenCode(uint32_t code)
{
    int32_t length = 4;
    // Spaces at the end are padding: 0x41422020 comes out with length 2. The length is tested
    // first, since a length of 0 would shift by 32, which is undefined for 32 bits.
    while (length > 0 && ((code >> (32 - 8 * length)) & 0xFF) == ' ')
        --length;
    // Four spaces would be written as no bytes at all, leaving nothing to read back.
    if (length == 0)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        const char byte = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        // In the text an apostrophe stands for a zero byte, white space ends the key, and a comma
        // ends it too unless it is the first byte, which the reader takes untested.
        if (byte == '\'' || IsWhite(byte) || (i > 0 && byte == ','))
            return false;
    }
    return true;
}

void KRRequireReadableTokenCode(uint32_t code)
{
    if (!KRIsReadableTokenCode(code))
        KR_THROW(KRErrBadParameter);
}

// After the check, spaces can stand only at the end, so stopping at the first one loses nothing
// and at least one byte goes out. 0x41004220 is written as A'B.
void KRWriteTokenCode(TKRiostream& stream, uint32_t code)
{
    KRRequireReadableTokenCode(code);
    char text[4];
    int32_t length = 0;
    for (int32_t shift = 24; shift >= 0; shift -= 8) {
        const char byte = static_cast<char>((code >> shift) & 0xFF);
        if (byte == ' ')
            break;
        text[length++] = byte == 0 ? '\'' : byte;
    }
    stream.Write(text, length);
}

void KRWriteKeyToken(TKRiostream& stream, uint32_t key, uint32_t value)
{
    // KRWriteTokenCode makes the same check, but by then the key would be out and a refused value
    // would leave half an entry.
    KRRequireReadableTokenCode(value);
    BeginEntry(stream, key);
    KRWriteTokenCode(stream, value);
    EndEntry(stream);
}

void KRWritePointToken(TKRiostream& stream, uint32_t key, const TKRPoint& value)
{
    const int32_t values[] = {value.x, value.y};
    WriteListEntry<int32_t, &TKRiostream::WriteLong>(stream, key, 2, values);
}

void KRWriteRectToken(TKRiostream& stream, uint32_t key, const TKRRect& value)
{
    // KRReadTokenRect relies on this order: top, left, bottom, right.
    const int32_t values[] = {value.top, value.left, value.bottom, value.right};
    WriteListEntry<int32_t, &TKRiostream::WriteLong>(stream, key, 4, values);
}

void KRWriteShortArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const int16_t* values)
{
    WriteListEntry<int16_t, &TKRiostream::WriteShort>(stream, key, count, values);
}

void KRWriteLongArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const int32_t* values)
{
    WriteListEntry<int32_t, &TKRiostream::WriteLong>(stream, key, count, values);
}

void KRWriteFloatArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const float* values)
{
    // Key 0 selects a bare form: a space and the list, with neither key nor line end, so the
    // values continue a line that the caller has begun and must finish.
    if (key != 0) {
        WriteListEntry<float, &TKRiostream::WriteFloat>(stream, key, count, values);
        return;
    }
    RequireValues(values, count);
    stream.Write(" ", 1);
    WriteList<float, &TKRiostream::WriteFloat>(stream, count, values);
}

void KRWriteFiveFloatToken(TKRiostream& stream, uint32_t key, const float* values)
{
    KRWriteFloatArrayToken(stream, key, 5, values);
}

// Finishes a line that is already begun: a space, the value and the line end, with no key. It can
// follow a float list written with key 0.
void KRWriteLongValueLine(TKRiostream& stream, int32_t value)
{
    stream.Write(" ", 1);
    stream.WriteLong(value);
    EndEntry(stream);
}

void KRWriteStringToken(TKRiostream& stream, uint32_t key, const TKRString& value, bool convert)
{
    BeginStringEntry(stream, key);
    if (convert) {
        // The value is const, so the conversion goes into a copy that lives until the text is
        // written.
        TKRDynamicString converted;
        value.CopyTransliterated(converted);
        stream.WriteStringValue(converted);
    } else {
        stream.WriteStringValue(value);
    }
    EndEntry(stream);
}

void KRWriteStringToken(TKRiostream& stream, uint32_t key, const char* value, bool convert)
{
    KRWriteStringToken(stream, key, TKRDynamicString(value), convert);
}

void KRWriteFileRefToken(TKRiostream& stream, uint32_t key, const char* path)
{
    BeginStringEntry(stream, key);
    // A null path is written as an empty one.
    stream.WriteFileRef(path != nullptr ? path : "");
    EndEntry(stream);
}

// Writes neither key nor line end, so it can stand inside a larger entry; KRWriteQuotedToken adds
// both.
void KRWriteQuotedText(TKRiostream& stream, const TKRString& value, bool convert)
{
    TKRDynamicString converted;
    const TKRString* text = &value;
    if (convert) {
        value.CopyTransliterated(converted);
        text = &converted;
    }
    stream.Write("\"", 1);
    // KRReadQuotedString stops at the first quote without an escape before it, so the text goes
    // through the escaping writer and not straight to Write.
    KRWriteEscapedBytes(stream, text->GetCString(), text->GetByteLength());
    stream.Write("\"", 1);
}

void KRWriteQuotedToken(TKRiostream& stream, uint32_t key, const TKRString& value, bool convert)
{
    BeginStringEntry(stream, key);
    KRWriteQuotedText(stream, value, convert);
    EndEntry(stream);
}

void KRWriteQuotedStringToken(TKRiostream& stream, uint32_t key, const TKRString255& value,
                              bool convert)
{
    KRWriteQuotedToken(stream, key, value, convert);
}

// ---- readers

char KRReadTokenChar(TKRiostream& stream)
{
    return ReadValue<char, &TKRiostream::ReadChar>(stream);
}

uint8_t KRReadTokenUChar(TKRiostream& stream)
{
    return ReadValue<uint8_t, &TKRiostream::ReadUChar>(stream);
}

int16_t KRReadTokenShort(TKRiostream& stream)
{
    return ReadValue<int16_t, &TKRiostream::ReadShort>(stream);
}

uint16_t KRReadTokenUShort(TKRiostream& stream)
{
    return ReadValue<uint16_t, &TKRiostream::ReadUShort>(stream);
}

int32_t KRReadTokenLong(TKRiostream& stream)
{
    return ReadValue<int32_t, &TKRiostream::ReadLong>(stream);
}

uint32_t KRReadTokenULong(TKRiostream& stream)
{
    return ReadValue<uint32_t, &TKRiostream::ReadULong>(stream);
}

uint32_t KRReadTokenUInt(TKRiostream& stream) { return KRReadTokenULong(stream); }

float KRReadTokenFloat(TKRiostream& stream)
{
    return ReadValue<float, &TKRiostream::ReadFloat>(stream);
}

double KRReadTokenDouble(TKRiostream& stream)
{
    return ReadValue<double, &TKRiostream::ReadDouble>(stream);
}

bool KRReadTokenBool(TKRiostream& stream) { return KRReadTokenLong(stream) != 0; }

// Skips white space, takes up to four bytes and fills a shorter key with spaces on the right: A'B
// and a space give 0x41004220. The white space that ends a short key is consumed, but after four
// bytes the next byte stays in the stream. If the stream ends before the first byte, NextByte
// throws.
uint32_t KRReadTokenKey(TKRiostream& stream)
{
    char text[5] = {};
    char c = NextByte(stream);
    while (IsWhite(c))
        c = NextByte(stream);
    int32_t n = 0;
    text[n++] = c;
    while (n < 4) {
        stream.GetByte(c);
        // Once there is a first byte, the end of the stream just ends the key instead of throwing.
        if (!stream.IsClear() || IsWhite(c))
            break;
        if (c == ',') {
            // The comma is not part of the key, so it stays in the stream for whatever is read
            // next.
            stream.PutBack(c);
            break;
        }
        text[n++] = c;
    }
    // From the bytes read, not as a C string: a zero byte is a zero of the key, as the
    // apostrophe the writer puts for it, and not its end (a key of only a zero byte
    // would come out as four spaces, which no writer can write).
    uint32_t key = 0;
    for (int32_t i = 0; i < 4; ++i)
        key = (key << 8) | (i >= n ? 0x20u : text[i] == '\'' ? 0u : uint8_t(text[i]));
    return key;
}

TKRPoint KRReadTokenPoint(TKRiostream& stream)
{
    int32_t values[2] = {};
    ReadList<int32_t, &TKRiostream::ReadLong>(stream, 2, values);
    return TKRPoint(values[0], values[1]);
}

TKRRect KRReadTokenRect(TKRiostream& stream)
{
    // top, left, bottom, right
    int32_t values[4] = {};
    ReadList<int32_t, &TKRiostream::ReadLong>(stream, 4, values);
    // The text has top before left, the constructor call left before top: 10,20,30,40 is passed on
    // as 20, 10, 40, 30.
    return TKRRect(values[1], values[0], values[3], values[2]);
}

// The count must be the one used for writing. With a smaller one, the rest of the list stays in
// the stream, in front of whatever is read next.
void KRReadTokenShortArray(TKRiostream& stream, int32_t count, int16_t* values)
{
    RequireValues(values, count);
    ReadList<int16_t, &TKRiostream::ReadShort>(stream, count, values);
}

void KRReadTokenLongArray(TKRiostream& stream, int32_t count, int32_t* values)
{
    RequireValues(values, count);
    ReadList<int32_t, &TKRiostream::ReadLong>(stream, count, values);
}

void KRReadTokenFloatArray(TKRiostream& stream, int32_t count, float* values)
{
    RequireValues(values, count);
    ReadList<float, &TKRiostream::ReadFloat>(stream, count, values);
}

TKRString255 KRReadTokenFileRef(TKRiostream& stream)
{
    char path[KRTokenBufferSize];
    // Leaves an empty path if the stream stores nothing in the buffer.
    path[0] = 0;
    stream.ReadFileRef(path, sizeof path);
    return TKRString255(path);
}

TKRString255 KRReadTokenWord(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    const TKRTokenRead read = KRReadTokenOrThrow(stream, token, KRTokenLineReadWord);
    // With no transcoder this is returned just as it was constructed.
    TKRString255 value;
    SetDecoded(stream, value, token, read.length);
    return value;
}

// Returns the caller's own string, not a copy. The token is read first, so an exception from that
// step leaves the string untouched.
TKRString& KRReadTokenWordInto(TKRiostream& stream, TKRString& value)
{
    char token[KRTokenBufferSize];
    const TKRTokenRead read = KRReadTokenOrThrow(stream, token, KRTokenLineReadWordInto);
    SetDecoded(stream, value, token, read.length);
    return value;
}

TKRString255 KRReadTokenString(TKRiostream& stream)
{
    TKRString255 value;
    stream.ReadStringValue(value);
    return value;
}

TKRString& KRReadTokenStringInto(TKRiostream& stream, TKRString& value)
{
    return stream.ReadStringValueInto(value);
}

TKRString& KRReadQuotedString(TKRiostream& stream, TKRString& value, bool transliterate)
{
    // Whatever stands before the opening quote is passed over without a check.
    SkipPast(stream, '"');
    TKRTokenBytes text;
    for (;;) {
        // The byte after an escape is taken as it is, so an escaped quote becomes text and does
        // not end the loop.
        char c = NextByte(stream);
        if (KRIsTokenEscape(c))
            c = NextByte(stream);
        else if (c == '"')
            break;
        text.Append(c);
    }
    // Decoding waits for the closing quote, so a character of several bytes is passed on whole,
    // and a text that is cut off leaves value unchanged.
    SetDecoded(stream, value, text.GetBytes(), text.GetLength());
    if (transliterate)
        value.TransliterateIfNeeded();
    return value;
}

// ---- hexadecimal and binary data

void KRReadHexLong(TKRiostream& stream, uint32_t& value)
{
    // Collects eight digits and passes over bytes that are none: "0000 012C" gives 300. The result
    // reaches value after the eighth digit, so an exception before that leaves value as it was.
    uint32_t result = 0;
    int32_t digits = 0;
    while (digits < 8) {
        char c = NextByte(stream);
        if (c == '$') {
            // A "$" here means that the number broke off. It goes back before the throw, so a
            // caller that catches the exception can still find the mark.
            stream.PutBack(c);
            KRThrowTokenFormatError();
        }
        int32_t digit = HexValue(c);
        if (digit < 0)
            continue;
        result = (result << 4) | static_cast<uint32_t>(digit);
        ++digits;
    }
    value = result;
}

// Puts out the highest digit first and keeps leading zeros, as KRReadHexLong counts on eight
// digits: 300 becomes "0000012C".
void KRWriteHexDigits(TKRiostream& stream, uint32_t value)
{
    char digits[8];
    for (int32_t i = 0; i < 8; ++i)
        digits[i] = kHexDigits[(value >> (28 - 4 * i)) & 0xF];
    stream.Write(digits, 8);
}

// For a length of 300 the value begins with "$0000012C" and a carriage return. The entry stays
// open: the caller writes the data next and then calls KRWriteBinaryEnd for the closing "$" and
// the line end.
void KRWriteBinaryHeader(TKRiostream& stream, uint32_t key, uint32_t length)
{
    BeginEntry(stream, key);
    stream.Write("$", 1);
    KRWriteHexDigits(stream, length);
    stream.Write("\r", 1);
    KRGetTokenState(stream)->binaryMark = 0;
}

void KRWriteBinaryEnd(TKRiostream& stream)
{
    stream.Write("$", 1);
    EndEntry(stream);
}

void KRReadBinaryHeader(TKRiostream& stream, uint32_t& length)
{
    SkipPast(stream, '$');
    KRReadHexLong(stream, length);
    // Takes the carriage return after the length, so that the next read starts with the data.
    NextByte(stream);
}

// Stops at the first "$". The data must have been read to its end before, since raw data can
// contain that byte itself.
void KRReadBinaryEnd(TKRiostream& stream) { SkipPast(stream, '$'); }

// 150 bytes make three lines of 128, 128 and 44 digits, the first under the caller's key and the
// others under KRHexLinesMoreKey. A length of zero writes no line, not even the key.
void KRWriteHexLines(TKRiostream& stream, uint32_t key, int32_t length, const uint8_t* bytes)
{
    RequireValues(bytes, length);
    for (int32_t offset = 0; offset < length; offset += kHexRunLength) {
        BeginEntry(stream, offset == 0 ? key : KRHexLinesMoreKey);
        WriteHexRun(stream, bytes + offset, HexRunAt(length, offset));
        EndEntry(stream);
    }
}

// The caller has read the first key already and passes the length used for writing, because
// HexRunAt must divide it into the same lines again.
void KRReadHexLines(TKRiostream& stream, int32_t length, uint8_t* bytes)
{
    RequireValues(bytes, length);
    char token[KRTokenBufferSize];
    int32_t done = 0;
    while (done < length) {
        TKRTokenRead read = KRReadTokenOrThrow(stream, token, KRTokenLineHexLines);
        // Each line is counted from its own start; digits beyond those its bytes need are ignored.
        int32_t at = 0;
        auto next = [&] {
            while (at < read.length && (token[at] == '\r' || token[at] == '\n'))
                ++at;
            // A line with fewer digits than its bytes need is malformed.
            if (at >= read.length)
                KRThrowTokenFormatError();
            return token[at++];
        };
        int32_t n = HexRunAt(length, done);
        for (int32_t i = 0; i < n; ++i)
            bytes[done + i] = ReadHexPair(next);
        done += n;
        // A further key is read only while bytes are still to come, so after the last line the
        // next entry's key is left for the caller.
        if (done < length && KRReadTokenKey(stream) != KRHexLinesMoreKey)
            KRThrowTokenFormatError();
    }
}

// Writes the data alone, with no key or line end, so it fits between KRWriteBinaryHeader and
// KRWriteBinaryEnd. The text doesn't tell which form was used, so KRReadBytes needs the same raw.
void KRWriteBytes(TKRiostream& stream, const uint8_t* bytes, int32_t count, bool raw)
{
    RequireValues(bytes, count);
    if (count <= 0)
        return;
    if (raw) {
        stream.Write(bytes, count);
        return;
    }
    for (int32_t offset = 0; offset < count; offset += kHexRunLength)
        WriteHexRun(stream, bytes + offset, HexRunAt(count, offset));
}

void KRReadBytes(TKRiostream& stream, uint8_t* bytes, int32_t count, bool raw)
{
    RequireValues(bytes, count);
    if (count <= 0)
        return;
    if (raw) {
        stream.Read(bytes, count);
        // When this throws, the bytes that did arrive are already in the caller's buffer.
        if (stream.GetLastCount() != count)
            KRThrowTokenEndOfStream();
        return;
    }
    // Line ends are passed over even between the two digits of a pair. Any other byte that is no
    // digit reaches ReadHexPair and becomes a format error.
    auto next = [&] {
        char c = NextByte(stream);
        while (c == '\r' || c == '\n')
            c = NextByte(stream);
        return c;
    };
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = ReadHexPair(next);
}

// ---- six-bit characters

namespace {

// Six bits give 0 to 63, so the characters run from "0" (48) to "o" (111).
char SixBitChar(uint32_t value, int32_t shift)
{
    return static_cast<char>(((value >> shift) & 0x3F) + '0');
}

// The next character's six bits; characters outside "0" to "o" are passed over.
uint32_t ReadSixBitChar(TKRiostream& stream)
{
    for (;;) {
        char c = 0;
        stream.ReadChar(c);
        if (!stream.IsClear())
            KRThrowTokenEndOfStream();
        // Both braces lie above "o", so without this test the range check below would pass over
        // them.
        if (c == '{' || c == '}')
            throw TKRException(KRErrBadParameter, KRTokenSourcePath, KRTokenLineSixBit);
        if (c >= '0' && c <= 'o')
            return static_cast<uint32_t>(c - '0');
    }
}

} // namespace

// Zero means that nothing is held, for writing and reading alike. The two directions lay out the
// other values differently, so a state in use for one must not be handed to the other.
void KRResetSixBitState(uint32_t& state) { state = 0; }

// Turns three bytes into four characters. The low byte of the state counts the bytes held over
// from the last call (0 to 2) and the next two bytes keep them, so data may come in pieces of any
// size. After the last piece KRFlushSixBitState must write what is held.
void KRWriteSixBitBytes(TKRiostream& stream, const uint8_t* bytes, int32_t count, uint32_t& state)
{
    RequireValues(bytes, count);
    uint8_t group[3] = {static_cast<uint8_t>(state >> 8), static_cast<uint8_t>(state >> 16), 0};
    int32_t pending = static_cast<int32_t>(state & 0xFF);
    // A larger count would index past the end of group, so such a state is taken as empty.
    if (pending > 2)
        pending = 0;
    char chars[4];
    for (int32_t i = 0; i < count; ++i) {
        group[pending++] = bytes[i];
        if (pending == 3) {
            // The first byte takes the lowest bits, and the lowest six bits go out first: 0x41,
            // 0x42, 0x43 make 0x434241, whose parts 1, 9, 52 and 16 are written as "19d@".
            uint32_t value = group[0] | (group[1] << 8) | (group[2] << 16);
            for (int32_t k = 0; k < 4; ++k)
                chars[k] = SixBitChar(value, 6 * k);
            stream.Write(chars, 4);
            pending = 0;
        }
    }
    state = static_cast<uint32_t>(pending);
    if (pending > 0)
        state |= static_cast<uint32_t>(group[0]) << 8;
    if (pending > 1)
        state |= static_cast<uint32_t>(group[1]) << 16;
}

// One held byte needs two characters and two need three; the unused high bits are zero. A held
// 0x41 goes out as "11". After a multiple of three bytes nothing is written.
void KRFlushSixBitState(TKRiostream& stream, uint32_t& state)
{
    int32_t pending = static_cast<int32_t>(state & 0xFF);
    if (pending == 1 || pending == 2) {
        uint32_t value = (state >> 8) & (pending == 1 ? 0xFF : 0xFFFF);
        char chars[3];
        for (int32_t k = 0; k <= pending; ++k)
            chars[k] = SixBitChar(value, 6 * k);
        stream.Write(chars, pending + 1);
    }
    state = 0;
}

// Undoes KRWriteSixBitBytes byte by byte. The low byte of the state is the position in the group
// of three, the next one the last character read, whose upper bits belong to the following byte.
// After a run whose length is no multiple of three, the state must be reset before another run
// starts.
void KRReadSixBitBytes(TKRiostream& stream, uint8_t* bytes, int32_t count, uint32_t& state)
{
    RequireValues(bytes, count);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t phase = state & 0xFF;
        // At the start of a group nothing is held and this may wrap round, but that branch doesn't
        // use it.
        uint32_t held = ((state >> 8) & 0xFF) - '0';
        uint32_t byte;
        if (phase == 1) {
            uint32_t next = ReadSixBitChar(stream);
            // In "19d@" the held "9" is 9 and "d" is 52: 9 >> 2 is 2, (52 & 0xF) << 4 is 0x40,
            // together 0x42.
            byte = (held >> 2) | ((next & 0xF) << 4);
            state = 2 | ((next + '0') << 8);
        } else if (phase == 2) {
            uint32_t next = ReadSixBitChar(stream);
            byte = (held >> 4) | (next << 2);
            state = 0;
        } else {
            uint32_t first = ReadSixBitChar(stream);
            uint32_t second = ReadSixBitChar(stream);
            byte = first | ((second & 3) << 6);
            state = 1 | ((second + '0') << 8);
        }
        bytes[i] = static_cast<uint8_t>(byte);
    }
}
