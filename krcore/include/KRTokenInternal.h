// The tokenizer with the kind of each token: the block readers must tell a brace from
// a quoted string whose text starts with one, and need the length of a text that may
// hold zero bytes.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRiostream.h"

enum class TKRTokenKind : uint8_t { Word, String, BeginBlock, EndBlock, Binary };

struct TKRTokenRead {
    KRErr result; // 0 or KRErrEndOfFile; a damaged binary length raises instead
    TKRTokenKind kind;
    int32_t length; // text bytes in the buffer
};

// The two bytes that make the next byte of a quoted string literal.
inline bool KRIsTokenEscape(char c) { return c == '\\' || c == 1; }

// The text of a quoted string, without its quotes, as the tokenizer reads it back: a
// backslash before each quote, escape byte and zero byte (which would end the text for
// a reader of zero-terminated text), every other byte as it is.
void KRWriteEscapedBytes(TKRiostream& stream, const char* bytes, uint32_t count);

// As KRReadRawToken, with the kind and length of the token; raises as it does.
TKRTokenRead KRReadTokenWithKind(TKRiostream& stream, char* token, bool keepRaw);

// Reads one token and raises its error with the token source path and the line.
TKRTokenRead KRReadTokenOrThrow(TKRiostream& stream, char* token, int32_t line);

// After "$": the length, the data and the closing "$". False when the stream ends
// after the length; a length that cannot be read raises (see KRReadRawToken).
bool KRSkipBinaryBlock(TKRiostream& stream);

// A growing byte buffer from the memory manager, freed unless copied out.
class TKRTokenBytes {
public:
    TKRTokenBytes() = default;
    TKRTokenBytes(const TKRTokenBytes&) = delete;
    TKRTokenBytes& operator=(const TKRTokenBytes&) = delete;
    ~TKRTokenBytes();

    void Append(char c);
    void Clear() { fLength = 0; }
    int32_t GetLength() const { return fLength; }
    const char* GetBytes() const { return fBytes; }

private:
    char* fBytes = nullptr;
    int32_t fLength = 0;
    int32_t fCapacity = 0;
};
