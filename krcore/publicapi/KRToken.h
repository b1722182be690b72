// Token text: the system's persistent text form. A token file is a sequence of
// entries, each a four-character key and a value: one word on the key's line (a
// number, a list, a quoted string, a key) or a block in braces holding more entries.
// This header holds the tokenizer, keys, blocks, the per-stream token state, skipping
// and the capture of whole values as text; the typed values are in KRTokenValues.h.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRiostream.h"

class TKRstrstream;

// Every exception raised with a source names this module and a line of its own.
constexpr const char* KRTokenSourcePath = "krcore/source/common/KRToken";

// Lines named by the readers that turn a tokenizer result into an exception.
enum : int32_t {
    KRTokenLineSkipValue = 416,
    KRTokenLineSkipBlockRest = 437,
    KRTokenLineReadBeginBlock = 493,
    KRTokenLineReadEndBlock = 504,
    KRTokenLineReadWord = 516,
    KRTokenLineReadWordInto = 575,
    KRTokenLineCaptureFirstByte = 285,
    KRTokenLineCaptureWhiteSpace = 293,
    KRTokenLineCaptureString = 305,
    KRTokenLineCaptureBinary = 344,
    KRTokenLineCaptureComment = 358,
    KRTokenLineCaptureAfterComment = 365,
    KRTokenLineCaptureWord = 387,
    KRTokenLineCopyFirst = 1519,
    KRTokenLineCopyNext = 1529,
    KRTokenLineReadIntoStream = 1541,
    KRTokenLineHexLines = 1626,
    KRTokenLineSixBit = 1948,
};

// A token is at most 255 bytes of text and a terminating zero.
constexpr int32_t KRTokenBufferSize = 256;

constexpr uint32_t KRTokenStateKey = 0x546F6B6E;     // 'Tokn'
constexpr uint32_t KRTokenWildcardKey = 0x2A2A2A2A;  // '****'
constexpr uint32_t KRTokenNoSectionKey = 0x40404040; // '@@@@'

// Reader and writer state a stream keeps as its 'Tokn' context.
struct TKRTokenState {
    uint8_t reserved; // 1 when made; not read by the token code
    uint8_t compact;  // no space between a key and its "{" or its string value
    uint8_t indent;   // one space per open block before every entry line
    int32_t depth;    // open blocks written, kept while indent is set
    uint32_t binaryMark;
    uint32_t userValue;
};

// The stream's 'Tokn' context, or the process-wide default state shared by every
// stream that has none.
TKRTokenState* KRGetTokenState(TKRiostream& stream);
// Attaches a fresh state under 'Tokn', replacing one that was there.
TKRTokenState* KRAttachTokenState(TKRiostream& stream);
void KRSetTokenUserValue(TKRiostream& stream, uint32_t value);
uint32_t KRGetTokenUserValue(TKRiostream& stream);

// Reads the next token into a buffer of KRTokenBufferSize bytes. Answers 0, or
// KRErrEndOfFile when the stream ends first (the buffer then holds no token). With
// keepRaw the quotes, escape bytes and comments stay in the text. A binary block
// whose length cannot be read raises TKRException with no source file instead:
// KRErrBadFormat when a "$" stands before its eighth digit (the "$" is put back),
// KRErrEndOfFile when the stream ends among the digits.
KRErr KRReadRawToken(TKRiostream& stream, char* token, bool keepRaw);

// The first four bytes, high byte first; an apostrophe stands for a zero byte and a
// short text is filled with spaces.
uint32_t KRKeyFromString(const char* text);

bool KRIsBeginBlock(const char* token);
bool KRIsEndBlock(const char* token);
// Require the next token to be "{" / "}".
void KRReadBeginBlock(TKRiostream& stream);
void KRReadEndBlock(TKRiostream& stream);

// A zero byte is written as an apostrophe; with trim the key ends at its first space.
// A key whose text would not read back as one word (a "#", brace, quote or white
// space in it, a leading "$", bytes after a space, an empty text) is written as a
// quoted string holding its bytes up to the trailing spaces; the token readers take
// its text as the key. A key holding an apostrophe byte, which every form reads back
// as a zero byte, raises KRErrBadParameter and nothing is written.
void KRWriteKey(TKRiostream& stream, uint32_t key, bool trim);
// Raises KRErrBadParameter for a key that KRWriteKey refuses. The entry writers call
// it before their indentation, so a refused entry leaves nothing behind.
void KRRequireWritableKey(uint32_t key);
void KRWriteIndent(TKRiostream& stream);
// The opening line of a block. With wantMark the stream's context is taken just
// after the key and handed to the caller, who owns it (null when the stream has none).
TKRiostreamContext* KRWriteBeginBlock(TKRiostream& stream, uint32_t key, bool wantMark);
void KRWriteAnonymousBeginBlock(TKRiostream& stream);
void KRWriteEndBlock(TKRiostream& stream);

// Consumes the value of an entry whose key was just read: one token, or a block up to
// its matching brace. A "}" met where the value should be is left for the block's
// reader: the key had no value.
void KRSkipTokenValue(TKRiostream& stream);
// With insideBlock the "{" was read already and the rest of the block is consumed.
void KRSkipTokenBlockRest(TKRiostream& stream, bool insideBlock);

// Captures the next value (white space before it included, comments and binary
// blocks left out) in a block from the memory manager that the caller frees with
// KRFree. A comment left out parts the tokens around it as white space does: one
// space stands for it unless white space came just before it. When nothing was
// captured neither output is touched.
void KRReadBlockAsText(TKRiostream& stream, uint8_t** text, int32_t* length);

// Requires "{", then copies the block's tokens, each followed by a space, into the
// memory stream (the closing brace of the block is not copied). Answers the memory
// stream's position after the copy, also through length when it is not null.
int32_t KRReadBlockIntoStream(TKRiostream& stream, TKRstrstream& copy, int32_t* length);
// Writes such a copy back as a block under the key.
void KRWriteBlockFromStream(TKRiostream& stream, uint32_t key, TKRstrstream& copy);

[[noreturn]] void KRThrowTokenFormatError();
[[noreturn]] void KRThrowTokenEndOfStream();
