#include "KRTokenValues.h"

#include <cstring>

#include "KRException.h"
#include "KRTokenInternal.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsEscape(char c) { return c == '\\' || c == 1; }

// Upper-case digits only; -1 for any other byte.
int32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void BeginEntry(TKRiostream& stream, uint32_t key)
{
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    stream.Write(" ", 1);
}

// The string writers leave the space out in compact token text.
void BeginStringEntry(TKRiostream& stream, uint32_t key)
{
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    if (!KRGetTokenState(stream)->compact)
        stream.Write(" ", 1);
}

void EndEntry(TKRiostream& stream) { stream.ApplyOutputManipulator(KRStreamEndLine); }

// Between two list values exactly one byte, and it must be a comma.
void ReadComma(TKRiostream& stream)
{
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
    if (!stream.IsClear())
        KRThrowTokenEndOfStream();
    return c;
}

void RequireValues(const void* values, int32_t count)
{
    if (count > 0 && values == nullptr)
        KR_THROW(KRErrBadParameter);
}

// The decoded text replaces the string's; with no transcoder it stays as it was.
void SetDecoded(TKRiostream& stream, TKRString& value, const char* bytes)
{
    ITranscoder* transcoder = stream.GetTranscoder();
    if (transcoder == nullptr)
        return;
    value.SetText("", 0);
    value.SetEncodedText(bytes, transcoder);
}

void WriteQuotedBytes(TKRiostream& stream, const TKRString& value, bool convert)
{
    TKRDynamicString converted;
    const TKRString* text = &value;
    if (convert) {
        value.CopyTransliterated(converted);
        text = &converted;
    }
    const char* bytes = text->GetCString();
    uint32_t length = text->GetByteLength();
    stream.Write("\"", 1);
    uint32_t run = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (bytes[i] == '"' || bytes[i] == '\\') {
            stream.Write(bytes + run, static_cast<int32_t>(i - run));
            stream.Write("\\", 1);
            run = i;
        }
    }
    stream.Write(bytes + run, static_cast<int32_t>(length - run));
    stream.Write("\"", 1);
}

} // namespace

// ---- writers

void KRWriteCharToken(TKRiostream& stream, uint32_t key, char value)
{
    BeginEntry(stream, key);
    stream.WriteChar(value);
    EndEntry(stream);
}

void KRWriteUCharToken(TKRiostream& stream, uint32_t key, uint8_t value)
{
    BeginEntry(stream, key);
    stream.WriteUChar(value);
    EndEntry(stream);
}

void KRWriteShortToken(TKRiostream& stream, uint32_t key, int16_t value)
{
    BeginEntry(stream, key);
    stream.WriteShort(value);
    EndEntry(stream);
}

void KRWriteUShortToken(TKRiostream& stream, uint32_t key, uint16_t value)
{
    BeginEntry(stream, key);
    stream.WriteUShort(value);
    EndEntry(stream);
}

void KRWriteLongToken(TKRiostream& stream, uint32_t key, int32_t value)
{
    BeginEntry(stream, key);
    stream.WriteLong(value);
    EndEntry(stream);
}

void KRWriteULongToken(TKRiostream& stream, uint32_t key, uint32_t value)
{
    BeginEntry(stream, key);
    stream.WriteULong(value);
    EndEntry(stream);
}

void KRWriteUIntToken(TKRiostream& stream, uint32_t key, uint32_t value)
{
    KRWriteULongToken(stream, key, value);
}

void KRWriteBoolToken(TKRiostream& stream, uint32_t key, bool value)
{
    KRWriteLongToken(stream, key, value ? 1 : 0);
}

void KRWriteFloatToken(TKRiostream& stream, uint32_t key, float value)
{
    BeginEntry(stream, key);
    stream.WriteFloat(value);
    EndEntry(stream);
}

void KRWriteDoubleToken(TKRiostream& stream, uint32_t key, double value)
{
    BeginEntry(stream, key);
    stream.WriteDouble(value);
    EndEntry(stream);
}

void KRWriteKeyToken(TKRiostream& stream, uint32_t key, uint32_t value)
{
    BeginEntry(stream, key);
    KRWriteKey(stream, value, true);
    EndEntry(stream);
}

void KRWritePointToken(TKRiostream& stream, uint32_t key, const TKRPoint& value)
{
    BeginEntry(stream, key);
    stream.WriteLong(value.x);
    stream.Write(",", 1);
    stream.WriteLong(value.y);
    EndEntry(stream);
}

void KRWriteRectToken(TKRiostream& stream, uint32_t key, const TKRRect& value)
{
    BeginEntry(stream, key);
    stream.WriteLong(value.top);
    stream.Write(",", 1);
    stream.WriteLong(value.left);
    stream.Write(",", 1);
    stream.WriteLong(value.bottom);
    stream.Write(",", 1);
    stream.WriteLong(value.right);
    EndEntry(stream);
}

void KRWriteShortArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const int16_t* values)
{
    RequireValues(values, count);
    BeginEntry(stream, key);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            stream.Write(",", 1);
        stream.WriteShort(values[i]);
    }
    EndEntry(stream);
}

void KRWriteLongArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const int32_t* values)
{
    RequireValues(values, count);
    BeginEntry(stream, key);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            stream.Write(",", 1);
        stream.WriteLong(values[i]);
    }
    EndEntry(stream);
}

void KRWriteFloatArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const float* values)
{
    RequireValues(values, count);
    if (key != 0)
        BeginEntry(stream, key);
    else
        stream.Write(" ", 1);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            stream.Write(",", 1);
        stream.WriteFloat(values[i]);
    }
    if (key != 0)
        EndEntry(stream);
}

void KRWriteFiveFloatToken(TKRiostream& stream, uint32_t key, const float* values)
{
    KRWriteFloatArrayToken(stream, key, 5, values);
}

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
    stream.WriteFileRef(path != nullptr ? path : "");
    EndEntry(stream);
}

void KRWriteQuotedToken(TKRiostream& stream, uint32_t key, const TKRString& value, bool convert)
{
    BeginStringEntry(stream, key);
    WriteQuotedBytes(stream, value, convert);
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
    char value = 0;
    stream.ReadChar(value);
    return value;
}

uint8_t KRReadTokenUChar(TKRiostream& stream)
{
    uint8_t value = 0;
    stream.ReadUChar(value);
    return value;
}

int16_t KRReadTokenShort(TKRiostream& stream)
{
    int16_t value = 0;
    stream.ReadShort(value);
    return value;
}

uint16_t KRReadTokenUShort(TKRiostream& stream)
{
    uint16_t value = 0;
    stream.ReadUShort(value);
    return value;
}

int32_t KRReadTokenLong(TKRiostream& stream)
{
    int32_t value = 0;
    stream.ReadLong(value);
    return value;
}

uint32_t KRReadTokenULong(TKRiostream& stream)
{
    uint32_t value = 0;
    stream.ReadULong(value);
    return value;
}

uint32_t KRReadTokenUInt(TKRiostream& stream) { return KRReadTokenULong(stream); }

float KRReadTokenFloat(TKRiostream& stream)
{
    float value = 0;
    stream.ReadFloat(value);
    return value;
}

double KRReadTokenDouble(TKRiostream& stream)
{
    double value = 0;
    stream.ReadDouble(value);
    return value;
}

bool KRReadTokenBool(TKRiostream& stream) { return KRReadTokenLong(stream) != 0; }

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
        if (!stream.IsClear() || IsWhite(c))
            break;
        if (c == ',') {
            stream.PutBack(c);
            break;
        }
        text[n++] = c;
    }
    return KRKeyFromString(text);
}

TKRPoint KRReadTokenPoint(TKRiostream& stream)
{
    TKRPoint point(0, 0);
    stream.ReadLong(point.x);
    ReadComma(stream);
    stream.ReadLong(point.y);
    return point;
}

TKRRect KRReadTokenRect(TKRiostream& stream)
{
    TKRRect rect(0, 0, 0, 0);
    stream.ReadLong(rect.top);
    ReadComma(stream);
    stream.ReadLong(rect.left);
    ReadComma(stream);
    stream.ReadLong(rect.bottom);
    ReadComma(stream);
    stream.ReadLong(rect.right);
    return rect;
}

void KRReadTokenShortArray(TKRiostream& stream, int32_t count, int16_t* values)
{
    RequireValues(values, count);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            ReadComma(stream);
        stream.ReadShort(values[i]);
    }
}

void KRReadTokenLongArray(TKRiostream& stream, int32_t count, int32_t* values)
{
    RequireValues(values, count);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            ReadComma(stream);
        stream.ReadLong(values[i]);
    }
}

void KRReadTokenFloatArray(TKRiostream& stream, int32_t count, float* values)
{
    RequireValues(values, count);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            ReadComma(stream);
        stream.ReadFloat(values[i]);
    }
}

TKRString255 KRReadTokenFileRef(TKRiostream& stream)
{
    char path[KRTokenBufferSize];
    path[0] = 0;
    stream.ReadFileRef(path, sizeof path);
    return TKRString255(path);
}

TKRString255 KRReadTokenWord(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    KRReadTokenOrThrow(stream, token, KRTokenLineReadWord);
    TKRString255 value;
    value.SetEncodedText(token, stream.GetTranscoder());
    return value;
}

TKRString& KRReadTokenWordInto(TKRiostream& stream, TKRString& value)
{
    char token[KRTokenBufferSize];
    KRReadTokenOrThrow(stream, token, KRTokenLineReadWordInto);
    SetDecoded(stream, value, token);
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
    while (NextByte(stream) != '"') {
    }
    TKRTokenBytes text;
    for (;;) {
        char c = NextByte(stream);
        if (IsEscape(c))
            c = NextByte(stream);
        else if (c == '"')
            break;
        text.Append(c);
    }
    text.Append(0);
    SetDecoded(stream, value, text.GetBytes());
    if (transliterate)
        value.TransliterateIfNeeded();
    return value;
}

// ---- hexadecimal and binary data

void KRReadHexLong(TKRiostream& stream, uint32_t& value)
{
    uint32_t result = 0;
    int32_t digits = 0;
    while (digits < 8) {
        char c = NextByte(stream);
        if (c == '$') {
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

void KRWriteHexDigits(TKRiostream& stream, uint32_t value)
{
    char digits[8];
    for (int32_t i = 0; i < 8; ++i)
        digits[i] = kHexDigits[(value >> (28 - 4 * i)) & 0xF];
    stream.Write(digits, 8);
}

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
    while (NextByte(stream) != '$') {
    }
    KRReadHexLong(stream, length);
    NextByte(stream);
}

void KRReadBinaryEnd(TKRiostream& stream)
{
    while (NextByte(stream) != '$') {
    }
}

void KRWriteHexLines(TKRiostream& stream, uint32_t key, int32_t length, const uint8_t* bytes)
{
    RequireValues(bytes, length);
    char line[128];
    for (int32_t offset = 0; offset < length; offset += 64) {
        int32_t n = length - offset < 64 ? length - offset : 64;
        for (int32_t i = 0; i < n; ++i) {
            line[2 * i] = kHexDigits[bytes[offset + i] >> 4];
            line[2 * i + 1] = kHexDigits[bytes[offset + i] & 0xF];
        }
        BeginEntry(stream, offset == 0 ? key : KRHexLinesMoreKey);
        stream.Write(line, 2 * n);
        EndEntry(stream);
    }
}

void KRReadHexLines(TKRiostream& stream, int32_t length, uint8_t* bytes)
{
    RequireValues(bytes, length);
    char token[KRTokenBufferSize];
    int32_t done = 0;
    while (done < length) {
        TKRTokenRead read = KRReadTokenOrThrow(stream, token, KRTokenLineHexLines);
        int32_t n = length - done < 64 ? length - done : 64;
        int32_t at = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t pair[2];
            for (int32_t half = 0; half < 2; ++half) {
                while (at < read.length && (token[at] == '\r' || token[at] == '\n'))
                    ++at;
                // A line with fewer digits than its bytes need is malformed.
                if (at >= read.length)
                    KRThrowTokenFormatError();
                pair[half] = HexValue(token[at++]);
                if (pair[half] < 0)
                    KRThrowTokenFormatError();
            }
            bytes[done + i] = static_cast<uint8_t>((pair[0] << 4) | pair[1]);
        }
        done += n;
        if (done < length && KRReadTokenKey(stream) != KRHexLinesMoreKey)
            KRThrowTokenFormatError();
    }
}

void KRWriteBytes(TKRiostream& stream, const uint8_t* bytes, int32_t count, bool raw)
{
    RequireValues(bytes, count);
    if (count <= 0)
        return;
    if (raw) {
        stream.Write(bytes, count);
        return;
    }
    char pairs[128];
    for (int32_t offset = 0; offset < count; offset += 64) {
        int32_t n = count - offset < 64 ? count - offset : 64;
        for (int32_t i = 0; i < n; ++i) {
            pairs[2 * i] = kHexDigits[bytes[offset + i] >> 4];
            pairs[2 * i + 1] = kHexDigits[bytes[offset + i] & 0xF];
        }
        stream.Write(pairs, 2 * n);
    }
}

void KRReadBytes(TKRiostream& stream, uint8_t* bytes, int32_t count, bool raw)
{
    RequireValues(bytes, count);
    if (count <= 0)
        return;
    if (raw) {
        stream.Read(bytes, count);
        if (stream.GetLastCount() != count)
            KRThrowTokenEndOfStream();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t pair[2];
        for (int32_t half = 0; half < 2; ++half) {
            char c = NextByte(stream);
            while (c == '\r' || c == '\n')
                c = NextByte(stream);
            pair[half] = HexValue(c);
            if (pair[half] < 0)
                KRThrowTokenFormatError();
        }
        bytes[i] = static_cast<uint8_t>((pair[0] << 4) | pair[1]);
    }
}

// ---- six-bit characters

namespace {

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
        if (c == '{' || c == '}')
            throw TKRException(KRErrBadParameter, KRTokenSourcePath, KRTokenLineSixBit);
        if (c >= '0' && c <= 'o')
            return static_cast<uint32_t>(c - '0');
    }
}

} // namespace

void KRResetSixBitState(uint32_t& state) { state = 0; }

void KRWriteSixBitBytes(TKRiostream& stream, const uint8_t* bytes, int32_t count, uint32_t& state)
{
    RequireValues(bytes, count);
    uint8_t group[3] = {static_cast<uint8_t>(state >> 8), static_cast<uint8_t>(state >> 16), 0};
    int32_t pending = static_cast<int32_t>(state & 0xFF);
    if (pending > 2)
        pending = 0;
    char chars[4];
    for (int32_t i = 0; i < count; ++i) {
        group[pending++] = bytes[i];
        if (pending == 3) {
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

void KRReadSixBitBytes(TKRiostream& stream, uint8_t* bytes, int32_t count, uint32_t& state)
{
    RequireValues(bytes, count);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t phase = state & 0xFF;
        uint32_t held = ((state >> 8) & 0xFF) - '0';
        uint32_t byte;
        if (phase == 1) {
            uint32_t next = ReadSixBitChar(stream);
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
