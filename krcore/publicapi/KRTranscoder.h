// Conversion between a byte encoding and 16-bit text units: one byte in and one
// unit out (or 0xFFFF while the unit is not complete), one unit in and its bytes out.
// Transcoders are counted objects; the counts change atomically, the rest of a
// transcoder serves one conversion at a time.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

// Encoding kinds.
enum : int32_t {
    KRTranscoderWindows1252 = 0,
    KRTranscoderMacRoman = 1,
    KRTranscoderUTF8 = 2,
    KRTranscoderJapanese = 3,
    KRTranscoderWindows1252Too = 4,
};

// DecodeByte's answer while more bytes are needed, or for a byte that makes no unit.
constexpr uint16_t KRIncompleteSequence = 0xFFFF;

// {83EA30CF-7D91-4914-AAB4-9E656C01273E}, the words as the identifier lies in memory.
extern const KRInterfaceId g_KRTranscoderInterfaceID;

class ITranscoder : public IKRUnknown {
public:
    virtual uint16_t DecodeByte(uint8_t byte) = 0;
    // The unit's bytes in the transcoder's own array, valid until the next call.
    virtual const TKRArray<uint8_t>& EncodeChar(uint16_t unit) = 0;
    virtual int32_t GetEncodingKind() const = 0;
    // The NUL-terminated bytes that begin a text file of the encoding, or null.
    virtual const char* GetSignature() const = 0;

protected:
    ~ITranscoder() = default;
};

// Each empties the pointer, then hands it a new transcoder's first reference.
void KRNewAnsiTranscoder(TKRCountedPtr<ITranscoder>* transcoder);
void KRNewMacTranscoder(TKRCountedPtr<ITranscoder>* transcoder);
void KRNewUTF8Transcoder(TKRCountedPtr<ITranscoder>* transcoder);
void KRNewJpnTranscoder(TKRCountedPtr<ITranscoder>* transcoder);

// Kinds 0 and 4 Windows-1252, 1 Mac OS Roman, 2 UTF-8, 3 Japanese; any other kind
// leaves the pointer as it is.
void KRNewTranscoder(TKRCountedPtr<ITranscoder>* transcoder, int32_t kind);
