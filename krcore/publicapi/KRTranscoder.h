// Conversion between a stream's byte encoding and 16-bit text units.
#pragma once

#include <cstdint>

#include "KRObject.h"

// The bytes of one encoded character: count, then the bytes (at most 3).
struct TKREncodedChar {
    uint8_t count;
    uint8_t bytes[4];
};

// Encodings a stream can carry.
enum : int32_t {
    KRTranscoderWindows1252 = 0,
    KRTranscoderMacRoman = 1,
    KRTranscoderUTF8 = 2,
    KRTranscoderJapanese = 3,
    KRTranscoderWindows1252Too = 4,
};

class ITranscoder : public TKRObject {
public:
    virtual ~ITranscoder();
    // One UTF-16 unit, or 0xFFFF while a multi-byte sequence is incomplete.
    virtual uint16_t DecodeByte(uint8_t byte) = 0;
    // The encoded bytes of a unit; the result lives until the next call.
    virtual const TKREncodedChar& EncodeChar(uint16_t unit) = 0;
    // The NUL-terminated byte-order signature, or null.
    virtual const char* GetSignature() const;
    virtual int32_t GetKind() const = 0;
};

constexpr uint16_t KRIncompleteSequence = 0xFFFF;

// Replaces *transcoder (deleting the old one) by a new one of the kind; an unknown
// kind leaves it unchanged and answers false.
bool KRNewTranscoder(ITranscoder** transcoder, int32_t kind);
