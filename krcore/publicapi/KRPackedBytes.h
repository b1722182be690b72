// Byte data over any stream in one of three encodings, plain or PackBits-packed.
// Mode 0 is hexadecimal text, 1 raw bytes, 2 six-bit text (with a state word that
// carries an unfinished group between calls); other modes read and write nothing.
// PackBits: a header h of 0 to 127 is followed by h + 1 literal bytes, 128 to 255 by
// one byte repeated 257 - h times.
#pragma once

#include <cstdint>

class TKRiostream;

enum : int32_t {
    KRByteModeHex = 0,
    KRByteModeRaw = 1,
    KRByteModeSixBit = 2,
};

void KRReadBytesEncoded(TKRiostream& stream, uint8_t* buffer, int32_t count, int32_t mode,
                        uint32_t& state);
void KRWriteBytesEncoded(TKRiostream& stream, const uint8_t* bytes, int32_t count, int32_t mode,
                         uint32_t& state);

// Decodes count bytes into destination, stride bytes apart. Never stores more than
// count bytes; the bytes of a literal run cut short are still consumed. An early end
// of the stream raises or leaves the stream's error state for the caller to check.
void KRReadBytesPacked(uint8_t* destination, TKRiostream& stream, int32_t count, int32_t stride,
                       int32_t mode);
// Packs count bytes taken stride bytes apart: literal runs of at most 127 bytes,
// repeats of at most 128. Inverted headers are 256 - n for a literal run and n - 1
// for a repeat (the reader takes normal headers only). In six-bit text a line feed
// goes out before every 400th byte and at the end.
void KRWriteBytesPacked(const uint8_t* source, TKRiostream& stream, int32_t count, int32_t stride,
                        int32_t mode, bool invertedHeaders);
