#include "KRToken.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRTokenInternal.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"

namespace {

// Shared by every stream without a 'Tokn' context; set up before main runs.
TKRTokenState gDefaultTokenState = {1, 0, 0, 0, 0, 1};

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EndsWord(char c) { return IsWhite(c) || c == '#' || c == '{' || c == '}' || c == '"'; }

// Any state other than clear ends the text: a stream whose reads fail without
// reaching its end must not keep a reader going.
bool ReadByte(TKRiostream& stream, char& c)
{
    stream.GetByte(c);
    return stream.IsClear();
}

// The token text: at most 255 bytes are kept, the rest of a long token is dropped.
class TokenText {
public:
    explicit TokenText(char* buffer) : fBuffer(buffer) { fBuffer[0] = 0; }
    void Store(char c)
    {
        if (fLength < KRTokenBufferSize - 1)
            fBuffer[fLength++] = c;
    }
    TKRTokenRead Done(TKRTokenKind kind)
    {
        fBuffer[fLength] = 0;
        return TKRTokenRead{0, kind, fLength};
    }
    TKRTokenRead EndOfStream()
    {
        fBuffer[0] = 0;
        return TKRTokenRead{KRErrEndOfFile, TKRTokenKind::Word, 0};
    }

private:
    char* fBuffer;
    int32_t fLength = 0;
};

[[noreturn]] void ThrowAt(KRErr code, int32_t line)
{
    throw TKRException(code, KRTokenSourcePath, line);
}

void SkipValue(TKRiostream& stream, int32_t nesting, int32_t line)
{
    char token[KRTokenBufferSize];
    bool first = true;
    for (;;) {
        TKRTokenRead read = KRReadTokenOrThrow(stream, token, line);
        if (read.kind == TKRTokenKind::BeginBlock) {
            ++nesting;
        } else if (read.kind == TKRTokenKind::EndBlock) {
            if (first && nesting == 0) {
                // The key had no value: the brace closes the enclosing block.
                stream.PutBack('}');
                return;
            }
            --nesting;
        }
        first = false;
        if (nesting <= 0)
            return;
    }
}

void WriteLineEnd(TKRiostream& stream) { stream.ApplyOutputManipulator(KRStreamEndLine); }

} // namespace

// ---- byte buffer

TKRTokenBytes::~TKRTokenBytes() { KRFree(fBytes); }

void TKRTokenBytes::Append(char c)
{
    if (fLength == fCapacity) {
        if (fCapacity > INT32_MAX / 2)
            KR_THROW(KRErrOutOfMemory);
        int32_t grown = fCapacity == 0 ? 64 : fCapacity * 2;
        void* bigger = KRReallocate(fBytes, static_cast<size_t>(grown));
        if (bigger == nullptr)
            KR_THROW(KRErrOutOfMemory);
        fBytes = static_cast<char*>(bigger);
        fCapacity = grown;
    }
    fBytes[fLength++] = c;
}

// ---- state

TKRTokenState* KRGetTokenState(TKRiostream& stream)
{
    void* state = stream.GetContextData(KRTokenStateKey);
    return state != nullptr ? static_cast<TKRTokenState*>(state) : &gDefaultTokenState;
}

TKRTokenState* KRAttachTokenState(TKRiostream& stream)
{
    const TKRTokenState initial = {1, 0, 0, 0, 0, 1};
    return static_cast<TKRTokenState*>(
        stream.SetContextData(KRTokenStateKey, &initial, sizeof initial));
}

void KRSetTokenUserValue(TKRiostream& stream, uint32_t value)
{
    KRGetTokenState(stream)->userValue = value;
}

uint32_t KRGetTokenUserValue(TKRiostream& stream) { return KRGetTokenState(stream)->userValue; }

// ---- quoted strings

void KRWriteEscapedBytes(TKRiostream& stream, const char* bytes, uint32_t count)
{
    uint32_t run = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] == '"' || bytes[i] == 0 || KRIsTokenEscape(bytes[i])) {
            stream.Write(bytes + run, static_cast<int32_t>(i - run));
            stream.Write("\\", 1);
            run = i;
        }
    }
    stream.Write(bytes + run, static_cast<int32_t>(count - run));
}

// ---- reading tokens

bool KRSkipBinaryBlock(TKRiostream& stream)
{
    uint32_t length = 0;
    KRReadHexLong(stream, length);
    if (length != 0xFFFFFFFFu) {
        // The separator byte and the data; a length beyond the data is the end.
        int64_t skip = static_cast<int64_t>(length) + 1;
        if (skip > INT32_MAX)
            return false;
        stream.Seek(static_cast<int32_t>(skip), 1);
        if (stream.Failed())
            return false;
    }
    char c = 0;
    do {
        if (!ReadByte(stream, c))
            return false;
    } while (c != '$');
    return true;
}

TKRTokenRead KRReadTokenWithKind(TKRiostream& stream, char* token, bool keepRaw)
{
    TokenText text(token);
    char c = 0;
    if (!ReadByte(stream, c))
        return text.EndOfStream();
    // White space and comments; a comment may stand before any token.
    for (;;) {
        while (IsWhite(c))
            if (!ReadByte(stream, c))
                return text.EndOfStream();
        if (c != '#')
            break;
        if (keepRaw)
            text.Store(c);
        do {
            if (!ReadByte(stream, c))
                return text.EndOfStream();
            if (keepRaw)
                text.Store(c);
        } while (c != '\r' && c != '\n');
        if (!ReadByte(stream, c))
            return text.EndOfStream();
    }

    switch (c) {
    case '"':
        if (keepRaw)
            text.Store(c);
        for (;;) {
            if (!ReadByte(stream, c))
                return text.EndOfStream();
            if (KRIsTokenEscape(c)) {
                if (keepRaw)
                    text.Store(c);
                if (!ReadByte(stream, c))
                    return text.EndOfStream();
            } else if (c == '"') {
                if (keepRaw)
                    text.Store(c);
                return text.Done(TKRTokenKind::String);
            }
            text.Store(c);
        }
    case '$':
        if (!KRSkipBinaryBlock(stream))
            return text.EndOfStream();
        return text.Done(TKRTokenKind::Binary);
    case '{':
        text.Store(c);
        return text.Done(TKRTokenKind::BeginBlock);
    case '}':
        text.Store(c);
        return text.Done(TKRTokenKind::EndBlock);
    default:
        for (;;) {
            text.Store(c);
            if (!ReadByte(stream, c))
                return text.EndOfStream();
            if (EndsWord(c)) {
                stream.PutBack(c);
                return text.Done(TKRTokenKind::Word);
            }
        }
    }
}

TKRTokenRead KRReadTokenOrThrow(TKRiostream& stream, char* token, int32_t line)
{
    TKRTokenRead read = KRReadTokenWithKind(stream, token, false);
    if (read.result != 0)
        ThrowAt(read.result, line);
    return read;
}

KRErr KRReadRawToken(TKRiostream& stream, char* token, bool keepRaw)
{
    return KRReadTokenWithKind(stream, token, keepRaw).result;
}

// ---- keys

uint32_t KRKeyFromString(const char* text)
{
    uint32_t key = 0;
    int32_t i = 0;
    for (; text != nullptr && i < 4 && text[i] != 0; ++i) {
        uint8_t byte = text[i] == '\'' ? 0 : static_cast<uint8_t>(text[i]);
        key = (key << 8) | byte;
    }
    for (; i < 4; ++i)
        key = (key << 8) | 0x20;
    return key;
}

namespace {

bool HasApostropheByte(uint32_t key)
{
    for (int32_t shift = 24; shift >= 0; shift -= 8)
        if (((key >> shift) & 0xFF) == '\'')
            return true;
    return false;
}

// The key's bytes from the high byte down, a zero byte as an apostrophe; with trim
// the text ends at the first space. Answers the length; dropsBytes tells whether
// the trim left out a byte that is not a space.
int32_t KeyText(uint32_t key, bool trim, char* text, bool* dropsBytes)
{
    int32_t n = 0;
    *dropsBytes = false;
    for (int32_t shift = 24; shift >= 0; shift -= 8) {
        char byte = static_cast<char>((key >> shift) & 0xFF);
        if (trim && byte == ' ') {
            for (int32_t rest = shift - 8; rest >= 0; rest -= 8)
                if (((key >> rest) & 0xFF) != ' ')
                    *dropsBytes = true;
            break;
        }
        text[n++] = byte == 0 ? '\'' : byte;
    }
    return n;
}

// Whether the tokenizer reads the text back as one word holding exactly these bytes.
bool IsWholeWord(const char* text, int32_t length)
{
    if (length == 0 || text[0] == '$')
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (EndsWord(text[i]))
            return false;
    return true;
}

} // namespace

void KRRequireWritableKey(uint32_t key)
{
    // An apostrophe reads back as a zero byte in every form of a key.
    if (HasApostropheByte(key))
        KR_THROW(KRErrBadParameter);
}

void KRWriteKey(TKRiostream& stream, uint32_t key, bool trim)
{
    KRRequireWritableKey(key);
    char text[4];
    bool dropsBytes = false;
    const int32_t n = KeyText(key, trim, text, &dropsBytes);
    if (!dropsBytes && IsWholeWord(text, n)) {
        stream.Write(text, n);
        return;
    }
    // A key that is no word of its own (a comment sign, a brace, white space inside
    // it, nothing at all) goes in quotes: a quoted string is a token too, and its text
    // is the key's. Trailing spaces come back from the padding.
    char all[4];
    int32_t length = KeyText(key, false, all, &dropsBytes);
    while (length > 0 && all[length - 1] == ' ')
        --length;
    stream.Write("\"", 1);
    KRWriteEscapedBytes(stream, all, static_cast<uint32_t>(length));
    stream.Write("\"", 1);
}

// ---- blocks

bool KRIsBeginBlock(const char* token) { return token != nullptr && token[0] == '{'; }

bool KRIsEndBlock(const char* token) { return token != nullptr && token[0] == '}'; }

void KRReadBeginBlock(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    if (KRReadTokenOrThrow(stream, token, KRTokenLineReadBeginBlock).kind !=
        TKRTokenKind::BeginBlock)
        KRThrowTokenFormatError();
}

void KRReadEndBlock(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    if (KRReadTokenOrThrow(stream, token, KRTokenLineReadEndBlock).kind != TKRTokenKind::EndBlock)
        KRThrowTokenFormatError();
}

void KRWriteIndent(TKRiostream& stream)
{
    const TKRTokenState* state = KRGetTokenState(stream);
    if (!state->indent)
        return;
    for (int32_t i = 0; i < state->depth; ++i)
        stream.Write(" ", 1);
}

TKRiostreamContext* KRWriteBeginBlock(TKRiostream& stream, uint32_t key, bool wantMark)
{
    KRRequireWritableKey(key);
    KRWriteIndent(stream);
    KRWriteKey(stream, key, true);
    TKRiostreamContext* mark = wantMark ? stream.GetContext() : nullptr;
    TKRTokenState* state = KRGetTokenState(stream);
    stream.Write(state->compact ? "{" : " {", state->compact ? 1 : 2);
    WriteLineEnd(stream);
    if (state->indent)
        ++state->depth;
    return mark;
}

void KRWriteAnonymousBeginBlock(TKRiostream& stream)
{
    TKRTokenState* state = KRGetTokenState(stream);
    stream.Write(state->compact ? "{" : " {", state->compact ? 1 : 2);
    WriteLineEnd(stream);
    if (state->indent)
        ++state->depth;
}

void KRWriteEndBlock(TKRiostream& stream)
{
    KRWriteIndent(stream);
    stream.Write("}", 1);
    WriteLineEnd(stream);
    TKRTokenState* state = KRGetTokenState(stream);
    if (state->indent)
        --state->depth;
}

// ---- skipping and capturing

void KRSkipTokenValue(TKRiostream& stream) { SkipValue(stream, 0, KRTokenLineSkipValue); }

void KRSkipTokenBlockRest(TKRiostream& stream, bool insideBlock)
{
    SkipValue(stream, insideBlock ? 1 : 0, KRTokenLineSkipBlockRest);
}

void KRReadBlockAsText(TKRiostream& stream, uint8_t** text, int32_t* length)
{
    TKRTokenBytes captured;
    int32_t nesting = 0;
    for (;;) {
        char c = 0;
        if (!ReadByte(stream, c))
            ThrowAt(KRErrEndOfFile, KRTokenLineCaptureFirstByte);
        for (;;) {
            if (IsWhite(c)) {
                captured.Append(c);
                if (!ReadByte(stream, c))
                    ThrowAt(KRErrEndOfFile, KRTokenLineCaptureWhiteSpace);
            } else if (c == '#') {
                do {
                    if (!ReadByte(stream, c))
                        ThrowAt(KRErrEndOfFile, KRTokenLineCaptureComment);
                } while (c != '\r' && c != '\n');
                do {
                    if (!ReadByte(stream, c))
                        ThrowAt(KRErrEndOfFile, KRTokenLineCaptureAfterComment);
                } while (IsWhite(c));
                // The comment parted what stands around it, as white space does: a
                // word before it must not run into the token after it.
                if (captured.GetLength() == 0 ||
                    !IsWhite(captured.GetBytes()[captured.GetLength() - 1]))
                    captured.Append(' ');
            } else {
                break;
            }
        }
        if (c == '"') {
            captured.Append(c);
            for (;;) {
                if (!ReadByte(stream, c))
                    ThrowAt(KRErrEndOfFile, KRTokenLineCaptureString);
                captured.Append(c);
                if (KRIsTokenEscape(c)) {
                    if (!ReadByte(stream, c))
                        ThrowAt(KRErrEndOfFile, KRTokenLineCaptureString);
                    captured.Append(c);
                } else if (c == '"') {
                    break;
                }
            }
        } else if (c == '$') {
            if (!KRSkipBinaryBlock(stream))
                ThrowAt(KRErrEndOfFile, KRTokenLineCaptureBinary);
        } else if (c == '{') {
            captured.Append(c);
            ++nesting;
        } else if (c == '}') {
            if (nesting == 0) {
                // No value before the end of the enclosing block: nothing to capture.
                stream.PutBack(c);
                captured.Clear();
                break;
            }
            captured.Append(c);
            --nesting;
        } else {
            for (;;) {
                captured.Append(c);
                if (!ReadByte(stream, c))
                    ThrowAt(KRErrEndOfFile, KRTokenLineCaptureWord);
                if (EndsWord(c)) {
                    stream.PutBack(c);
                    break;
                }
            }
        }
        if (nesting <= 0)
            break;
    }
    if (captured.GetLength() == 0)
        return;
    uint8_t* block = static_cast<uint8_t*>(KRAllocate(static_cast<size_t>(captured.GetLength())));
    if (block == nullptr)
        KR_THROW(KRErrOutOfMemory);
    std::memcpy(block, captured.GetBytes(), static_cast<size_t>(captured.GetLength()));
    *text = block;
    *length = captured.GetLength();
}

// ---- copying blocks

namespace {

// A string is written back quoted and escaped, so the copy reads as the same token
// even when the original text was cut at 255 bytes.
void WriteQuotedCopy(TKRstrstream& copy, const char* text, int32_t length)
{
    copy.Write("\"", 1);
    KRWriteEscapedBytes(copy, text, static_cast<uint32_t>(length));
    copy.Write("\"", 1);
}

// Iterative, so a deeply nested text cannot exhaust the stack.
void CopyBlockTokens(TKRiostream& stream, TKRstrstream& copy)
{
    char token[KRTokenBufferSize];
    int32_t depth = 1;
    bool first = true;
    for (;;) {
        TKRTokenRead read =
            KRReadTokenOrThrow(stream, token, first ? KRTokenLineCopyFirst : KRTokenLineCopyNext);
        first = false;
        switch (read.kind) {
        case TKRTokenKind::EndBlock:
            if (--depth == 0)
                return;
            copy.Write("}", 1);
            break;
        case TKRTokenKind::BeginBlock:
            copy.Write("{ ", 2);
            ++depth;
            first = true;
            break;
        case TKRTokenKind::String:
            WriteQuotedCopy(copy, token, read.length);
            copy.Write(" ", 1);
            break;
        case TKRTokenKind::Word:
            copy.Write(token, read.length);
            copy.Write(" ", 1);
            break;
        case TKRTokenKind::Binary:
            // Its data was skipped; there is nothing to copy.
            break;
        }
    }
}

} // namespace

int32_t KRReadBlockIntoStream(TKRiostream& stream, TKRstrstream& copy, int32_t* length)
{
    char token[KRTokenBufferSize];
    if (KRReadTokenOrThrow(stream, token, KRTokenLineReadIntoStream).kind !=
        TKRTokenKind::BeginBlock)
        KRThrowTokenFormatError();
    CopyBlockTokens(stream, copy);
    int32_t position = copy.Tell();
    if (length != nullptr)
        *length = position;
    return position;
}

void KRWriteBlockFromStream(TKRiostream& stream, uint32_t key, TKRstrstream& copy)
{
    KRWriteBeginBlock(stream, key, false);
    int32_t length = copy.MeasureLength();
    if (length > 0 && copy.GetStart() != nullptr)
        stream.Write(copy.GetStart(), length);
    KRWriteEndBlock(stream);
}

// ---- errors

void KRThrowTokenFormatError() { throw TKRException(KRErrBadFormat); }

void KRThrowTokenEndOfStream() { throw TKRException(KRErrEndOfFile); }
