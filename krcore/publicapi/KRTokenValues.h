// Typed token values: the writers lay out a whole entry line (indentation, key, a
// space, the value, CR LF); the readers are called after the key was read and take
// only the value, leaving the line end in the stream. Numbers are the stream's own
// text forms. Also the encodings that carry bytes inside token text: binary blocks,
// hexadecimal lines, hexadecimal pairs and six-bit characters.
#pragma once

#include <cstdint>

#include "KRRect.h"
#include "KRString.h"
#include "KRToken.h"
#include "KRiostream.h"

// ---- writers of an entry

void KRWriteCharToken(TKRiostream& stream, uint32_t key, char value);
void KRWriteUCharToken(TKRiostream& stream, uint32_t key, uint8_t value);
void KRWriteShortToken(TKRiostream& stream, uint32_t key, int16_t value);
void KRWriteUShortToken(TKRiostream& stream, uint32_t key, uint16_t value);
void KRWriteLongToken(TKRiostream& stream, uint32_t key, int32_t value);
void KRWriteULongToken(TKRiostream& stream, uint32_t key, uint32_t value);
void KRWriteUIntToken(TKRiostream& stream, uint32_t key, uint32_t value);
// 1 for any true value.
void KRWriteBoolToken(TKRiostream& stream, uint32_t key, bool value);
void KRWriteFloatToken(TKRiostream& stream, uint32_t key, float value);
void KRWriteDoubleToken(TKRiostream& stream, uint32_t key, double value);
// The value's key text, trimmed at its first space. A code that KRReadTokenKey
// cannot read back raises KRErrBadParameter before anything is written.
void KRWriteKeyToken(TKRiostream& stream, uint32_t key, uint32_t value);
// x,y
void KRWritePointToken(TKRiostream& stream, uint32_t key, const TKRPoint& value);
// top,left,bottom,right
void KRWriteRectToken(TKRiostream& stream, uint32_t key, const TKRRect& value);
void KRWriteShortArrayToken(TKRiostream& stream, uint32_t key, int32_t count,
                            const int16_t* values);
void KRWriteLongArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const int32_t* values);
// With key 0: a space and the values only (no indentation, key or line end), so the
// caller can continue the line.
void KRWriteFloatArrayToken(TKRiostream& stream, uint32_t key, int32_t count, const float* values);
void KRWriteFiveFloatToken(TKRiostream& stream, uint32_t key, const float* values);
// A further value line: a space, the number and the line end.
void KRWriteLongValueLine(TKRiostream& stream, int32_t value);

// The string through the stream's WriteStringValue, which a stream may replace to keep
// its strings elsewhere.
void KRWriteStringToken(TKRiostream& stream, uint32_t key, const TKRString& value, bool convert);
void KRWriteStringToken(TKRiostream& stream, uint32_t key, const char* value, bool convert);
// The text of the stream's WriteFileRef for the path.
void KRWriteFileRefToken(TKRiostream& stream, uint32_t key, const char* path);
// The string's UTF-8 bytes in quotes, a backslash before each quote, backslash and
// byte 0x01 (the readers' escapes); no transcoder, so the text always stays in the
// token text.
// The quoted form alone, for a caller that writes the rest of the line itself.
void KRWriteQuotedText(TKRiostream& stream, const TKRString& value, bool convert);
void KRWriteQuotedToken(TKRiostream& stream, uint32_t key, const TKRString& value, bool convert);
void KRWriteQuotedStringToken(TKRiostream& stream, uint32_t key, const TKRString255& value,
                              bool convert);

// ---- readers of a value

char KRReadTokenChar(TKRiostream& stream);
uint8_t KRReadTokenUChar(TKRiostream& stream);
int16_t KRReadTokenShort(TKRiostream& stream);
uint16_t KRReadTokenUShort(TKRiostream& stream);
int32_t KRReadTokenLong(TKRiostream& stream);
uint32_t KRReadTokenULong(TKRiostream& stream);
uint32_t KRReadTokenUInt(TKRiostream& stream);
float KRReadTokenFloat(TKRiostream& stream);
double KRReadTokenDouble(TKRiostream& stream);
// Any non-zero number is true.
bool KRReadTokenBool(TKRiostream& stream);
// Up to four bytes after white space, ended by white space (consumed) or "," (left).
uint32_t KRReadTokenKey(TKRiostream& stream);
// Whether KRReadTokenKey reads the code's trimmed text back as the same code: some
// byte is not a space, the bytes up to the trailing spaces hold no white space, no
// apostrophe (it reads as a zero byte) and, after the first, no comma. Codes in
// values and token arrays have no other form: the writers refuse the rest.
bool KRIsReadableTokenCode(uint32_t code);
// Raises KRErrBadParameter for a code that is not readable.
void KRRequireReadableTokenCode(uint32_t code);
// The code's text trimmed at its first space, a zero byte as an apostrophe: what
// KRReadTokenKey reads. A code that is not readable raises first.
void KRWriteTokenCode(TKRiostream& stream, uint32_t code);
TKRPoint KRReadTokenPoint(TKRiostream& stream);
TKRRect KRReadTokenRect(TKRiostream& stream);
void KRReadTokenShortArray(TKRiostream& stream, int32_t count, int16_t* values);
void KRReadTokenLongArray(TKRiostream& stream, int32_t count, int32_t* values);
void KRReadTokenFloatArray(TKRiostream& stream, int32_t count, float* values);

// The reference as the stream's ReadFileRef reads it.
TKRString255 KRReadTokenFileRef(TKRiostream& stream);
// One token (a quoted string loses its quotes), through the stream's transcoder.
TKRString255 KRReadTokenWord(TKRiostream& stream);
TKRString& KRReadTokenWordInto(TKRiostream& stream, TKRString& value);
// Through the stream's ReadStringValue (one token, cut at 255 bytes) and
// ReadStringValueInto (a quoted string of any length), which a stream may replace.
TKRString255 KRReadTokenString(TKRiostream& stream);
TKRString& KRReadTokenStringInto(TKRiostream& stream, TKRString& value);
// A quoted string of any length: the bytes up to the first double quote are passed
// over, then the quoted text is decoded through the transcoder.
TKRString& KRReadQuotedString(TKRiostream& stream, TKRString& value, bool transliterate);

// ---- hexadecimal and binary data

// Eight upper-case hexadecimal digits, high nibble first; other bytes between them
// are passed over, a "$" is put back and raises KRErrBadFormat.
void KRReadHexLong(TKRiostream& stream, uint32_t& value);
void KRWriteHexDigits(TKRiostream& stream, uint32_t value);
// A binary block: the header (indentation, key, space, "$", length, CR), then exactly
// length bytes that the caller writes, then "$" and the line end.
void KRWriteBinaryHeader(TKRiostream& stream, uint32_t key, uint32_t length);
void KRWriteBinaryEnd(TKRiostream& stream);
void KRReadBinaryHeader(TKRiostream& stream, uint32_t& length);
void KRReadBinaryEnd(TKRiostream& stream);

// Lines of at most 64 bytes as hexadecimal pairs, the first under the key and every
// further one under 'MORE'. The reader is called after the first key was read.
void KRWriteHexLines(TKRiostream& stream, uint32_t key, int32_t length, const uint8_t* bytes);
void KRReadHexLines(TKRiostream& stream, int32_t length, uint8_t* bytes);
constexpr uint32_t KRHexLinesMoreKey = 0x4D4F5245; // 'MORE'

// Hexadecimal pairs with nothing between bytes, or with raw the bytes unchanged.
void KRWriteBytes(TKRiostream& stream, const uint8_t* bytes, int32_t count, bool raw);
void KRReadBytes(TKRiostream& stream, uint8_t* bytes, int32_t count, bool raw);

// Six-bit characters: three bytes as four characters from "0" to "o". The state word
// carries an unfinished group from one call to the next.
void KRResetSixBitState(uint32_t& state);
void KRWriteSixBitBytes(TKRiostream& stream, const uint8_t* bytes, int32_t count, uint32_t& state);
void KRFlushSixBitState(TKRiostream& stream, uint32_t& state);
void KRReadSixBitBytes(TKRiostream& stream, uint8_t* bytes, int32_t count, uint32_t& state);
